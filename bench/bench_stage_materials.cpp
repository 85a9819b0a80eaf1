/*
 * Times three operations on a triangle mesh of a tunnel: the contiguity check over the stages,
 * giving a region a material, and collecting the side loads. Each benchmark builds its own
 * StagedTunnel before its timed loop, so meshing and excavation are not part of the figures. A
 * model that failed to mesh is reported as an error and the loop then runs no iterations. Checks
 * after two of the loops turn a wrong result into an error instead of a plausible time.
 */
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "bench/tunnel_model.h"
#include "framework/core/dpoint.h"
#include "mesh/generator/edge_load.h"
#include "mesh/generator/mesh.h"
#include "mesh/generator/mesh_options.h"
#include "mesh/generator/staged_values.h"

namespace {

using tunnel_model::kCentreX;
using tunnel_model::kCentreY;
using tunnel_model::kRadius;
using tunnel_model::MakeTunnel;
using tunnel_model::Tunnel;

constexpr int kStages = 300;
// The opening goes from the centre outwards over these stages.
constexpr int kFirstExcavation = 10, kExcavationStages = 10;
// Later than the last ring's stage, 10 + 9 = 19, and within kStages, so at this stage the whole
// opening is already gone.
constexpr int kIsolationStage = 150;
// The mesher benchmark's spacing gives about 176k triangles.
constexpr double kBaseSpacing = 0.37, kBaseThousands = 176.0;

// The mean of the corner nodes; the division by 3 holds for elements with exactly three corners.
DPoint Centroid(const QXMesh& mesh, const CMeshElement* e) {
    DPoint c{0, 0};
    for (const int n : e->corners) {
        c.x += mesh.GetNode(n)->x() / 3.0;
        c.y += mesh.GetNode(n)->y() / 3.0;
    }
    return c;
}

// The elements form a ring through next, so the walk ends on coming back to the head, and the test
// sits at the bottom so that the head itself is visited. Elements flagged outside are passed over
// but still walked through. next is read after the visit, so a visitor must leave the links
// intact.
template <class F>
void ForEachModelTriangle(QXMesh& mesh, F&& visit) {
    CMeshElement* const head = mesh.GetFirstElement();
    CMeshElement* e = head;
    if (e == nullptr) return;
    do {
        if (!e->outside) visit(e);
        e = e->next;
    } while (e != head);
}

// The element whose centroid is nearest the point.
CMeshElement* NearestElement(QXMesh& mesh, DPoint p) {
    CMeshElement* best = nullptr;
    double best_d = 0.0;
    ForEachModelTriangle(mesh, [&](CMeshElement* e) {
        const DPoint c = Centroid(mesh, e);
        const double d = std::hypot(c.x - p.x, c.y - p.y);
        // The comparison is strict, so of two equally near elements the first in the ring is kept.
        // With no model triangle the result stays null.
        if (best == nullptr || d < best_d) best = e, best_d = d;
    });
    return best;
}

// The tunnel meshed at about the thousands of triangles asked for, with
// kStages stages: the opening excavated in rings over kExcavationStages
// stages and three elements cut off from the rest at kIsolationStage.
struct StagedTunnel {
    std::unique_ptr<QXMesh> mesh = std::make_unique<QXMesh>();
    Tunnel tunnel;
    int triangles = 0;
    // Set last in the constructor, so it stays false when meshing fails and tells the benchmarks
    // whether the mesh may be used.
    bool made = false;

    explicit StagedTunnel(double thousands) {
        // The triangle count goes with the inverse square of the spacing. For 44 thousand the
        // factor is sqrt(176 / 44) = 2, giving a spacing of 0.74.
        tunnel = MakeTunnel(kBaseSpacing * std::sqrt(kBaseThousands / thousands));
        mesh->AddExcavationBoundaryPoints(tunnel.opening);
        mesh->SetExternalBoundaryPoints(tunnel.outer, true);
        if (!mesh->GenerateMesh(kMeshTypeGraded, 0, 0.0, false)) return;
        ForEachModelTriangle(*mesh, [&](CMeshElement* e) {
            ++triangles;
            const DPoint c = Centroid(*mesh, e);
            const double r = std::hypot(c.x - kCentreX, c.y - kCentreY);
            if (r >= kRadius) return;
            // The ring is the tenth of the radius in which the centroid lies: at 0.35 of the
            // radius it is 3, so material 0 starts at stage 13. The min holds the index to the
            // last ring, 9.
            const int ring = std::min(kExcavationStages - 1, int(r / kRadius * kExcavationStages));
            e->materials.SetFrom(kFirstExcavation + ring, 0);
        });
        for (const DPoint p : {DPoint{15, 15}, DPoint{85, 45}, DPoint{20, 50}}) Isolate(NearestElement(*mesh, p));
        made = true;
    }

    // Every other element at the element's corners excavated from the stage.
    void Isolate(CMeshElement* kept) {
        ForEachModelTriangle(*mesh, [&](CMeshElement* e) {
            if (e == kept) return;
            // Sharing a single node is enough to be excavated, so the kept element touches no
            // remaining neighbour even at a corner.
            for (const int c : e->corners) {
                if (std::find(kept->corners.begin(), kept->corners.end(), c) != kept->corners.end()) {
                    e->materials.SetFrom(kIsolationStage, 0);
                    return;
                }
            }
        });
    }
};

// This does not return from the caller: the timed loop is skipped but the code after it still
// runs, which is why later steps test made again.
void SkipUnlessMade(benchmark::State& state, const StagedTunnel& model) {
    if (!model.made) state.SkipWithError("the model did not mesh");
}

// Every stage flooded: the time per element and stage stays flat as the
// mesh grows.
void BM_ContiguityCheck(benchmark::State& state) {
    StagedTunnel model(double(state.range(0)));
    SkipUnlessMade(state, model);
    std::string message;
    for (auto _ : state) {
        message.clear();
        benchmark::DoNotOptimize(model.mesh->ContiguityCheck(kStages, false, message));
    }
    // Four regions are the three isolated elements and the rest of the ground.
    if (model.made && model.mesh->GetContiguityRegions(kIsolationStage).size() != 4) {
        state.SkipWithError("the isolated elements were not found");
    }
    state.counters["triangles"] = model.triangles;
    // The rate counts triangles times stages per iteration, and kInvert turns it into seconds for
    // one of them. With 20,000 triangles an iteration covers 6 million, so 60 ms would show as 10
    // ns.
    state.counters["per_element_stage"] =
        benchmark::Counter(double(model.triangles) * kStages,
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ContiguityCheck)->Arg(20)->Arg(50)->Arg(100)->Arg(200)->Unit(benchmark::kMillisecond);

// The region outside the opening given a material from a stage on.
void BM_AssignRegionMaterial(benchmark::State& state) {
    StagedTunnel model(double(state.range(0)));
    SkipUnlessMade(state, model);
    int material = 2, assigned = 0;
    for (auto _ : state) {
        assigned = model.mesh->AssignRegionMaterialAt(1.0, 1.0, material, 5, true);
        // Each pass therefore asks for a different material from the pass before.
        material = 5 - material;  // 2 and 3 in turn
    }
    state.counters["triangles"] = model.triangles;
    state.counters["assigned"] = assigned;
    // Uses the count from the last iteration for all of them, so it rests on every pass assigning
    // the same number of elements.
    state.counters["per_element"] = benchmark::Counter(
        double(assigned), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_AssignRegionMaterial)->Arg(20)->Arg(200)->Unit(benchmark::kMillisecond);

// A load on every external segment, halved at stage 20, collected for the
// solver input.
void BM_CollectElementSideLoads(benchmark::State& state) {
    StagedTunnel model(double(state.range(0)));
    SkipUnlessMade(state, model);
    QXMesh& mesh = *model.mesh;
    const std::vector<DPoint>& outer = model.tunnel.outer;
    CStagedValues<double> factors(1.0);
    factors.Set(20, true, 0.5);
    // The modulo joins the last point back to the first to close the outline. Testing made here
    // keeps node lookups away from a mesh that was not generated.
    for (std::size_t i = 0; model.made && i < outer.size(); ++i) {
        const DPoint a = outer[i], b = outer[(i + 1) % outer.size()];
        mesh.SetEdgeLoads(mesh.FindNodeAt(a.x, a.y, kFirstMeshNode, -1.0),
                          mesh.FindNodeAt(b.x, b.y, kFirstMeshNode, -1.0), factors, factors, 0.0, -10.0, kStages,
                          false);
    }
    // Done once before the loop, so its cost stays out of the timing.
    mesh.BuildElementArray();
    std::vector<CElementSideLoad> loads;
    int count = 0;
    for (auto _ : state) {
        count = mesh.CollectElementSideLoads(loads);
        benchmark::DoNotOptimize(loads.data());
    }
    // One collected load is expected for each segment of the outer boundary.
    if (model.made && count != int(outer.size())) state.SkipWithError("a loaded segment was not collected");
    state.counters["triangles"] = model.triangles;
    state.counters["loaded_edges"] = count;
}
BENCHMARK(BM_CollectElementSideLoads)->Arg(20)->Arg(200)->Unit(benchmark::kMillisecond);

}  // namespace
