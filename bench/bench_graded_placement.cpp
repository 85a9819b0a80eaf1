// Graded node placement around a circular excavation of radius 10 with N
// vertices inside a box of 140 with 10 m segments, from 1,000 to 100,000
// vertices: the placement alone and the whole generation, per boundary
// vertex and as a ratio to the 1,000-vertex figure of the same run.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "framework/core/dpoint.h"
#include "mesh/generator/mesh.h"
#include "mesh/generator/mesh_options.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

void EnterCircle(QXMesh& mesh, int vertices) {
    std::vector<DPoint> circle, box;
    for (int i = 0; i < vertices; ++i) {
        const double a = 2.0 * kPi * i / vertices;
        circle.push_back({10.0 * std::cos(a), 10.0 * std::sin(a)});
    }
    const DPoint corners[4] = {{-70, -70}, {70, -70}, {70, 70}, {-70, 70}};
    for (int side = 0; side < 4; ++side) {
        const DPoint a = corners[side], b = corners[(side + 1) % 4];
        for (int k = 0; k < 14; ++k) box.push_back({a.x + (b.x - a.x) * k / 14, a.y + (b.y - a.y) * k / 14});
    }
    mesh.AddExcavationBoundaryPoints(circle);
    mesh.SetExternalBoundaryPoints(box, true);
}

// The seconds per vertex of the smallest size, per kind, for the ratios.
std::map<std::string, double>& Smallest() {
    static std::map<std::string, double> figures;
    return figures;
}

void Report(benchmark::State& state, const std::string& kind, double seconds, int vertices, int nodes) {
    const double per_vertex = seconds / vertices;
    if (vertices == 1000) Smallest()[kind] = per_vertex;
    state.counters["vertices"] = vertices;
    state.counters["nodes"] = nodes;
    state.counters["us_per_vertex"] = 1e6 * per_vertex;
    const auto found = Smallest().find(kind);
    if (found != Smallest().end()) state.counters["per_vertex_to_1k"] = per_vertex / found->second;
}

// Times what `run` does to a fresh mesh holding the circle and the box.
template <class Run>
void TimeOnCircle(benchmark::State& state, const std::string& kind, Run&& run) {
    const int vertices = int(state.range(0));
    double seconds = 0.0;
    int nodes = 0;
    for (auto _ : state) {
        auto mesh = std::make_unique<QXMesh>();
        EnterCircle(*mesh, vertices);
        const auto start = std::chrono::steady_clock::now();
        run(*mesh);
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(seconds);
        nodes = mesh->GetNodeCount();
    }
    Report(state, kind, seconds, vertices, nodes);
}

void BM_GradedPlacement(benchmark::State& state) {
    TimeOnCircle(state, "placement", [](QXMesh& mesh) { mesh.InsertGradedNodes(nullptr); });
}

void BM_GradedGeneration(benchmark::State& state) {
    TimeOnCircle(state, "generation", [&](QXMesh& mesh) {
        if (!mesh.GenerateMesh(kMeshTypeGraded, 0, 0.0, false)) state.SkipWithError(mesh.GetErrorText().c_str());
    });
}

}  // namespace

BENCHMARK(BM_GradedPlacement)
    ->Arg(1000)->Arg(10000)->Arg(100000)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GradedGeneration)
    ->Arg(1000)->Arg(10000)->Arg(100000)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
