#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

#include "framework/core/file_section.h"
#include "mesh/generator/mesh.h"
#include "mesh/fixtures/mesh_point_sets.h"

// The radial mesh around a circular tunnel and the staged-restraints section
// of a large mesh: both must stay linear in the number of nodes.
namespace {

// Points on the tunnel's circle: the mesh grows with their square.
void BM_RadialMesh(benchmark::State& state) {
    const int points = int(state.range(0));
    int triangles = 0;
    for (auto _ : state) {
        QXMesh mesh;
        mesh.AddExcavationBoundaryPoints(mesh_point_sets::Circle(4.2e5, 6.1e6, 5.0, points));
        std::string error;
        if (!mesh.GenerateRadialMesh(5.0, 0, error)) state.SkipWithError(error.c_str());
        triangles = mesh.GetTriangleCount();
        benchmark::DoNotOptimize(triangles);
    }
    state.counters["triangles"] = triangles;
    state.counters["ns_per_triangle"] = benchmark::Counter(double(triangles) * double(state.iterations()),
                                                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_RadialMesh)->Arg(100)->Arg(300)->Arg(900)->Unit(benchmark::kMillisecond);

// Every node staged; the section written with 300 stages and read back.
void BM_StagedRestraintsSection(benchmark::State& state) {
    const int nodes = int(state.range(0));
    QXMesh mesh;
    CStagedRestraint staging;
    staging.factor1.Set(10, true, 0.5);
    staging.free1.Set(200, true, 1);
    staging.staged = 1;
    for (int i = 0; i < nodes; ++i) {
        const int n = mesh.AddNode(i % 1000, i / 1000, false, false);
        mesh.SetNodeRestraintStaged(n, kRestraintX, 0.01, 0.0, staging);
    }
    for (auto _ : state) {
        GKT_FileSection written(false, "staged restraints");
        mesh.SerializeStagedRestraints(written, 300);
        GKT_FileSection read(false, "staged restraints");
        read.reset(true, written.start_text(), written.end_text());
        GKT_TextFile file;
        std::string text;
        for (const std::string& line : written.lines()) text += line + "\n";
        file.open_text(text + written.end_text() + ":\n");
        read.exchange_with_file(file);
        benchmark::DoNotOptimize(mesh.SerializeStagedRestraints(read, 300));
    }
    state.counters["nodes"] = nodes;
}
BENCHMARK(BM_StagedRestraintsSection)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace
