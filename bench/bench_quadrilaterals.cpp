/*
 * Times two steps on a meshed rectangle with a round opening: turning its triangles into
 * quadrilaterals, and rebuilding it for another element type. Both benchmarks build a fresh mesh
 * per iteration with the benchmark clock paused, run the step, then pause again to gather the
 * shape figures and free the mesh. The step is also timed with a steady clock, whose total feeds
 * the per-triangle and ratio counters. Shape figures and triangle counts come from the last
 * iteration, while times are averaged over the iterations.
 */
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include "framework/core/dpoint.h"
#include "mesh/generator/mesh.h"
#include "mesh/generator/mesh_options.h"

// The quadrilateral conversion and the regeneration for an element type on
// the mesher benchmark's tunnel model: a 100 x 60 rectangle with a circular
// opening of radius 5 at its centre, at a spacing of 0.37 about 176k
// triangles.
namespace {

constexpr double kPi = 3.14159265358979323846;
// This spacing and the triangle count below form one calibration pair for SpacingFor, so changing
// one without the other shifts the sizes of the conversion runs.
constexpr double kSpacing = 0.37;
constexpr double kTrianglesAtSpacing = 176000.0;

void AddTunnel(QXMesh& mesh, double spacing) {
    // The rectangle counter-clockwise from the lower left, corner to corner.
    const DPoint corner[5] = {{0, 0}, {100, 0}, {100, 60}, {0, 60}, {0, 0}};
    std::vector<DPoint> outline, opening;
    for (int side = 0; side < 4; ++side) {
        const DPoint from = corner[side], to = corner[side + 1];
        // The sides run parallel to the axes, so one of the two terms is zero and the sum is the
        // true length.
        const double length = std::fabs(to.x - from.x) + std::fabs(to.y - from.y);
        // At 0.37 the long side gets lround(270.27) = 270 steps and the short one lround(162.16) =
        // 162. The lower bound of 1 keeps a side's starting corner even when the spacing exceeds
        // its length.
        const int steps = std::max(1, int(std::lround(length / spacing)));
        // The loop stops short of the side's end, because that corner is the first point of the
        // next side. The outline therefore has no repeated points and does not repeat its start at
        // the close.
        for (int k = 0; k < steps; ++k) {
            const double t = double(k) / steps;
            outline.push_back({from.x + t * (to.x - from.x), from.y + t * (to.y - from.y)});
        }
    }
    // The circumference of 31.42 at 0.37 gives 85 points. At least 8 are kept so that a coarse
    // spacing still leaves a recognisable round opening.
    const int around = std::max(8, int(std::lround(2.0 * kPi * 5.0 / spacing)));
    for (int k = 0; k < around; ++k) {
        const double a = 2.0 * kPi * k / around;
        opening.push_back({50.0 + 5.0 * std::cos(a), 30.0 + 5.0 * std::sin(a)});
    }
    mesh.AddExcavationBoundaryPoints(opening);
    mesh.SetExternalBoundaryPoints(outline, true);
}

// The spacing that gives about the number of triangles.
double SpacingFor(double triangles) { return kSpacing * std::sqrt(kTrianglesAtSpacing / triangles); }

// Faces inside the model: quadrilaterals, triangles, and the quadrilaterals'
// smallest and largest corner angles in degrees.
struct ShapeFigures {
    long quads = 0, triangles = 0;
    // The starting values are reversed so that the first measured angles replace them; they mean
    // nothing while quads is zero.
    double smallest = 180.0, largest = 0.0;
    double share() const { return quads + triangles == 0 ? 0.0 : double(quads) / double(quads + triangles); }
};

// Walks the circular element list once from its first element, skipping those marked outside. An
// empty mesh returns zero counts.
ShapeFigures Shapes(const QXMesh& mesh) {
    ShapeFigures f;
    const CMeshElement* first = mesh.GetFirstElement();
    if (first == nullptr) return f;
    auto at = [&](int n) { return DPoint{mesh.GetNode(n)->x(), mesh.GetNode(n)->y()}; };
    const CMeshElement* e = first;
    do {
        if (!e->outside) {
            // Pairing 0 counts as a triangle and -1 as a quadrilateral; an element with another
            // value is passed over uncounted.
            if (e->pairing == 0) {
                ++f.triangles;
            } else if (e->pairing == -1) {
                ++f.quads;
                // The element holds three of the quadrilateral's corners and its predecessor in
                // the list supplies the fourth, so this depends on the list order being intact.
                const int q[4] = {e->corners[0], e->corners[1], e->corners[2], e->prev->corners[1]};
                for (int i = 0; i < 4; ++i) {
                    const DPoint v = at(q[i]), a = at(q[(i + 1) % 4]), b = at(q[(i + 3) % 4]);
                    // The angle turns from the direction of the next corner to that of the
                    // previous one, which is the interior angle when the corners run
                    // counter-clockwise. In a unit square at (1,1), the next corner (0,1) lies at
                    // 180 degrees and the previous (1,0) at -90; the difference of -270 becomes 90
                    // after adding 360.
                    double d = (std::atan2(b.y - v.y, b.x - v.x) - std::atan2(a.y - v.y, a.x - v.x)) * 180.0 / kPi;
                    if (d < 0.0) d += 360.0;
                    f.smallest = std::min(f.smallest, d);
                    f.largest = std::max(f.largest, d);
                }
            }
        }
        e = e->next;
    } while (e != first);
    return f;
}

// Expects seconds as the mean for one iteration, since it is divided by the triangles of a single
// mesh.
void Report(benchmark::State& state, const ShapeFigures& f, int triangles_in, double seconds) {
    state.counters["triangles_in"] = triangles_in;
    state.counters["quads"] = double(f.quads);
    state.counters["triangles_left"] = double(f.triangles);
    state.counters["quad_share_pct"] = 100.0 * f.share();
    // Without quadrilaterals the starting values 180 and 0 would appear as measured angles.
    if (f.quads > 0) {
        state.counters["min_angle_deg"] = f.smallest;
        state.counters["max_angle_deg"] = f.largest;
    }
    state.counters["ns_per_triangle"] = triangles_in > 0 ? seconds * 1e9 / triangles_in : 0.0;
}

double Seconds(std::chrono::steady_clock::time_point from) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
}

// CreateQuadrilaterals on the generated triangles, as the driver runs it;
// the argument is the number of triangles aimed at, and the generation of
// the same triangles is timed beside it for the ratio.
void BM_CreateQuadrilaterals(benchmark::State& state) {
    // The triangle count grows with the inverse square of the spacing: 10000 gives 0.37 *
    // sqrt(17.6), about 1.55, and 1000000 gives about 0.155.
    const double spacing = SpacingFor(double(state.range(0)));
    ShapeFigures figures;
    int triangles_in = 0;
    double conversion = 0.0, generation = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        auto mesh = std::make_unique<QXMesh>();
        AddTunnel(*mesh, spacing);
        // The benchmark clock is paused here, so generation needs its own measurement.
        const auto generating = std::chrono::steady_clock::now();
        if (!mesh->GenerateMesh(kMeshTypeGraded, 0, 1.0, false)) state.SkipWithError("the tunnel was not meshed");
        generation += Seconds(generating);
        // Taken before the conversion, as the per-triangle time refers to the input mesh.
        triangles_in = mesh->GetElementCount();
        state.ResumeTiming();
        const auto converting = std::chrono::steady_clock::now();
        // The measured conversion covers all four calls, including the edge queueing and both
        // marking passes.
        mesh->QueueAllEdges();
        mesh->CreateQuadrilaterals(nullptr);
        mesh->MarkExcavatedElements();
        mesh->MarkOutsideElements();
        conversion += Seconds(converting);
        state.PauseTiming();
        figures = Shapes(*mesh);
        // Freed while the clock is paused, so that tearing down a large mesh does not count as
        // conversion.
        mesh.reset();
        state.ResumeTiming();
    }
    const double n = double(state.iterations());
    Report(state, figures, triangles_in, conversion / n);
    state.counters["generation_s"] = generation / n;
    // Both totals cover the same iterations, so their ratio equals the ratio of the means.
    state.counters["ratio_to_generation"] = generation > 0.0 ? conversion / generation : 0.0;
}
// The argument 176000 yields exactly kSpacing, the same model that Regenerate uses. The fixed two
// iterations bound the run time, untimed generation included.
BENCHMARK(BM_CreateQuadrilaterals)
    ->Arg(10000)
    ->Arg(100000)
    ->Arg(176000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);

// The tunnel's triangles rebuilt for another element type.
void Regenerate(benchmark::State& state, int type) {
    ShapeFigures figures;
    int triangles_in = 0, nodes = 0;
    double seconds = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        auto mesh = std::make_unique<QXMesh>();
        AddTunnel(*mesh, kSpacing);
        if (!mesh->GenerateMesh(kMeshTypeGraded, 0, 1.0, false)) state.SkipWithError("the tunnel was not meshed");
        triangles_in = mesh->GetElementCount();
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        if (!mesh->RegenerateForElementType(type)) state.SkipWithError(mesh->GetErrorText().c_str());
        seconds += Seconds(start);
        state.PauseTiming();
        figures = Shapes(*mesh);
        // Read after the rebuild, unlike triangles_in, so the counter shows the node count of the
        // new element type.
        nodes = mesh->GetNodeCount();
        mesh.reset();
        state.ResumeTiming();
    }
    Report(state, figures, triangles_in, seconds / double(state.iterations()));
    state.counters["nodes"] = nodes;
}
void BM_RegenerateT3ToQ8(benchmark::State& state) { Regenerate(state, kMeshElementQ8); }
void BM_RegenerateT3ToT6(benchmark::State& state) { Regenerate(state, kMeshElementT6); }
BENCHMARK(BM_RegenerateT3ToQ8)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_RegenerateT3ToT6)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
