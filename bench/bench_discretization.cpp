/*
 * Times the stages that lead from model boundaries to a finished mesh: validating, discretizing,
 * filling the mesher and generating. A small tunnel model goes through all of them, while a raster
 * of 2,000 boundaries shows how validation and discretization grow with the vertex count. The
 * boundaries live in an entity manager, which the stages share. Regions must be added before
 * Discretize, and the mesher benchmarks discretize before they call AddBoundariesToMesh.
 * Preparation that should not count is done before the loop or while the timer is paused.
 */
#include <cmath>
#include <memory>
#include <string>

#include <benchmark/benchmark.h>

#include "framework/cad/drawing/entity_manager.h"
#include "mesh/generator/mesh.h"
#include "mesh/generator/mesh_options.h"
#include "model/objects/boundaries/bound_excavation.h"
#include "model/objects/boundaries/bound_external.h"
#include "model/objects/boundaries/bound_joint_mat_helper.h"
#include "model/objects/boundaries/boundary_sets.h"
#include "model/objects/boundaries/discretization.h"
#include "model/objects/boundaries/discretize_steps.h"
#include "model/objects/settings/model_kinds.h"
#include "model/objects/settings/project_settings.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// The line is added to the manager while still empty and filled through the returned pointer.
// Nothing here deletes it, so callers must not use the pointer beyond the manager's life.
template <class T>
T* add_line(GKT_EntityManager& manager) {
    auto* line = new T;
    manager.add_entity(line, false);
    return line;
}

// The vertices run counterclockwise and the first is not repeated at the end. With n = 4 and r = 5
// around the origin they are (5, 0), (0, 5), (-5, 0) and (0, -5). The extents are recomputed once,
// after the last point.
void add_circle(CPolyLine& line, double cx, double cy, double r, int n) {
    for (int k = 0; k < n; ++k) line.append_point(cx + r * std::cos(2 * kPi * k / n), cy + r * std::sin(2 * kPi * k / n));
    line.recalc_extents();
}

void add_rectangle(CPolyLine& line, double left, double bottom, double right, double top) {
    // Only the first corner spells out std::pair; the others take their type from it. The order is
    // counterclockwise from the bottom left.
    for (auto [x, y] : {std::pair{left, bottom}, {right, bottom}, {right, top}, {left, top}}) line.append_point(x, y);
    line.recalc_extents();
}

// A manager with its filter slots set up and the project settings added. The raw settings pointer
// is kept because ValidateBoundaries takes the settings as a separate argument.
struct ModelFixture {
    std::unique_ptr<GKT_EntityManager> manager = std::make_unique<GKT_EntityManager>();
    CProjectSettings* settings = new CProjectSettings;
    ModelFixture() {
        SetUpModelFilterSlots(*manager);
        manager->add_entity(settings, false);
    }
};

// The tunnel: a 100 x 60 rectangle with a circular opening of radius 5.
std::unique_ptr<ModelFixture> tunnel_model() {
    auto model = std::make_unique<ModelFixture>();
    add_rectangle(*add_line<CBound_External>(*model->manager), -50, -30, 50, 30);
    // With 72 vertices each side spans 5 degrees and is about 0.436 long, a little more than the
    // element length of 0.37 used below.
    add_circle(*add_line<CBound_Excavation>(*model->manager), 0, 0, 5, 72);
    return model;
}

// 2,000 boundaries on a 40 x 25 raster of cells 10 wide: per cell a circular
// excavation and a material line above it, each with `per` vertices, inside
// one external boundary.
std::unique_ptr<ModelFixture> large_model(int per) {
    auto model = std::make_unique<ModelFixture>();
    // The cells cover 0 to 400 by 0 to 250, so the external boundary keeps a margin of 10 on every
    // side.
    add_rectangle(*add_line<CBound_External>(*model->manager), -10, -10, 410, 260);
    for (int i = 0; i < 40; ++i) {
        for (int j = 0; j < 25; ++j) {
            // Within its cell the circle reaches from 1 to 7 in height and the material line lies
            // at 8.5 to 8.7, running from 1 to 9 across. Nothing touches its neighbours or crosses
            // a cell border.
            const double cx = i * 10.0 + 5, cy = j * 10.0 + 4;
            add_circle(*add_line<CBound_Excavation>(*model->manager), cx, cy, 3, per);
            auto* line = add_line<CBound_Material>(*model->manager);
            // Five vertices get the offsets -4, -2, 0, 2 and 4, the odd ones raised by 0.2 so that
            // the line is not straight. The division by per - 1 requires at least two vertices.
            for (int k = 0; k < per; ++k)
                line->append_point(cx - 4 + 8.0 * k / (per - 1), cy + 4.5 + (k % 2 ? 0.2 : 0.0));
            line->recalc_extents();
        }
    }
    return model;
}

// The tunnel with the excavation's region at element length 0.37, graded
// out to the external boundary.
struct DiscretizedTunnel {
    // The model must be declared before disc: members are initialized in this order, and disc
    // takes the model's manager. Destruction runs in reverse, so the manager outlives disc.
    std::unique_ptr<ModelFixture> model = tunnel_model();
    CEnt_Discretization disc{model->manager.get()};
    DiscretizedTunnel() { disc.AddRegionsFromBoundaries(kTypeExcavation, 0.37, 10.0); }
};

void BM_TunnelValidate(benchmark::State& state) {
    for (auto _ : state) {
        // Each iteration validates a freshly built model, with the building kept off the clock.
        state.PauseTiming();
        auto model = tunnel_model();
        std::string message;
        state.ResumeTiming();
        benchmark::DoNotOptimize(ValidateBoundaries(*model->manager, model->settings, true, message));
    }
}
BENCHMARK(BM_TunnelValidate)->Unit(benchmark::kMicrosecond);

void BM_TunnelDiscretize(benchmark::State& state) {
    DiscretizedTunnel t;
    // The regions were added once by the constructor, so each iteration repeats only the
    // discretization of the same tunnel. The point counter is read after the loop and describes
    // the last run.
    for (auto _ : state) benchmark::DoNotOptimize(t.disc.Discretize());
    state.counters["points"] = t.disc.CountBoundaryElements(kTypeExcavation) + t.disc.CountBoundaryElements(kTypeExternal);
}
BENCHMARK(BM_TunnelDiscretize)->Unit(benchmark::kMicrosecond);

// The document's steps with the default regions (75 nodes on the excavation).
void BM_TunnelDefaultSteps(benchmark::State& state) {
    auto model = tunnel_model();
    // Both entities live across the iterations, so only the first run meets them newly made.
    CEnt_Discretization entity(model->manager.get());
    CEnt_Discretization store(model->manager.get());
    std::string status;
    for (auto _ : state) benchmark::DoNotOptimize(Discretize(*model->manager, entity, store, CModelData{}, status));
    state.SetLabel(status);
}
BENCHMARK(BM_TunnelDefaultSteps)->Unit(benchmark::kMicrosecond);

void BM_TunnelMesherInput(benchmark::State& state) {
    DiscretizedTunnel t;
    t.disc.Discretize();
    for (auto _ : state) {
        QXMesh mesh;
        AddBoundariesToMesh(*t.model->manager, mesh, true);
        benchmark::DoNotOptimize(mesh.GetNodeCount());
    }
}
BENCHMARK(BM_TunnelMesherInput)->Unit(benchmark::kMicrosecond);

void BM_TunnelGenerate(benchmark::State& state) {
    DiscretizedTunnel t;
    t.disc.Discretize();
    int elements = 0;
    for (auto _ : state) {
        // GenerateMesh needs a filled mesh that has not been generated yet, so a new one is
        // prepared in each iteration while the timer stands still.
        state.PauseTiming();
        auto mesh = std::make_unique<QXMesh>();
        AddBoundariesToMesh(*t.model->manager, *mesh, true);
        state.ResumeTiming();
        if (!mesh->GenerateMesh(kMeshTypeGraded, 0, 0.0, false)) state.SkipWithError(mesh->GetErrorText().c_str());
        elements = mesh->GetElementCount();
    }
    state.counters["elements"] = elements;
}
BENCHMARK(BM_TunnelGenerate)->Unit(benchmark::kMillisecond);

void BM_LargeValidate(benchmark::State& state) {
    const int per = int(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        auto model = large_model(per);
        std::string message;
        state.ResumeTiming();
        if (!ValidateBoundaries(*model->manager, model->settings, true, message)) state.SkipWithError(message.c_str());
    }
    // The 1,000 cells hold two boundaries of per vertices each, so 15 gives 30,000. The external
    // boundary's four corners are left out.
    state.counters["vertices"] = 2000.0 * per;
    state.counters["per_vertex"] =
        benchmark::Counter(2000.0 * per, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_LargeValidate)->Arg(5)->Arg(15)->Arg(50)->Unit(benchmark::kMillisecond);

// One region per excavation, its element length a fifteenth of the excavation's
// segments: about fifteen points per excavation segment, graded between.
void BM_LargeDiscretize(benchmark::State& state) {
    const int per = int(state.range(0));
    auto model = large_model(per);
    CEnt_Discretization disc(model->manager.get());
    // The circumference of a circle of radius 3 is divided by its segments and then by 15. The
    // length is about 0.251 at 5 vertices and 0.025 at 50, so the number of points grows with the
    // vertices.
    disc.AddRegionsFromBoundaries(kTypeExcavation, 2 * kPi * 3 / per / 15, 10.0);
    double points = 0;
    for (auto _ : state) {
        if (!disc.Discretize()) state.SkipWithError(disc.GetErrorText().c_str());
        state.PauseTiming();
        // Reset in each iteration, so the counter holds the points of one run and not a sum over
        // all of them.
        points = 0;
        for (int kind : {kTypeExcavation, kTypeExternal, kTypeMaterial}) points += disc.CountBoundaryElements(kind);
        state.ResumeTiming();
    }
    state.counters["vertices"] = 2000.0 * per;
    state.counters["points"] = points;
    state.counters["per_point"] =
        benchmark::Counter(points, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_LargeDiscretize)->Arg(5)->Arg(15)->Arg(50)->Unit(benchmark::kMillisecond);

}  // namespace
