#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include "bench/allocation_counter.h"
#include "bench/tunnel_model.h"
#include "mesh/generator/mesh.h"
#include "mesh/fixtures/mesh_point_sets.h"

#if defined(QUARVEL_HAVE_CGAL)
#include <CGAL/Delaunay_triangulation_2.h>
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#endif

namespace {
using allocation_counter::g_current;
using allocation_counter::g_peak;

// The tunnel's points also at map coordinates, (4.2e5, 6.1e6) from the origin.
enum PointSet { kJitteredGrid, kUniformRandom, kTunnel, kTunnelFar };

const std::vector<DPoint>& Points(PointSet set, int count) {
    static std::map<std::pair<int, int>, std::vector<DPoint>> cache;
    std::vector<DPoint>& points = cache[{int(set), count}];
    if (points.empty()) {
        switch (set) {
            case kJitteredGrid:
                points = mesh_point_sets::JitteredGrid(count);
                break;
            case kUniformRandom:
                points = mesh_point_sets::UniformRandom(count);
                break;
            case kTunnel:
                points = mesh_point_sets::Tunnel(count);
                break;
            case kTunnelFar:
                points = tunnel_model::Moved(mesh_point_sets::Tunnel(count), tunnel_model::kFarX, tunnel_model::kFarY);
                break;
        }
    }
    return points;
}

double Seconds(std::chrono::steady_clock::time_point from) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
}

#if defined(QUARVEL_HAVE_CGAL)
using Kernel = CGAL::Exact_predicates_inexact_constructions_kernel;
using Delaunay = CGAL::Delaunay_triangulation_2<Kernel>;

// CGAL inserting the same points, as a range (it sorts them spatially itself).
double CgalSeconds(const std::vector<DPoint>& points) {
    std::vector<Kernel::Point_2> input;
    input.reserve(points.size());
    for (const DPoint& p : points) input.emplace_back(p.x, p.y);
    Delaunay triangulation;
    const auto start = std::chrono::steady_clock::now();
    triangulation.insert(input.begin(), input.end());
    const double seconds = Seconds(start);
    benchmark::DoNotOptimize(triangulation.number_of_faces());
    return seconds;
}
#endif

// QXMesh::Triangulate of the point set: time and memory per triangle, and the
// ratio of its time to CGAL's for the same points.
void BM_Triangulate(benchmark::State& state, PointSet set) {
    const std::vector<DPoint>& points = Points(set, int(state.range(0)));
    double ours = 0.0, theirs = 0.0;
    long long triangles = 0, held = 0, peak = 0;
    for (auto _ : state) {
        const long long base = g_current;
        auto mesh = std::make_unique<QXMesh>();
        for (const DPoint& p : points) mesh->AddNode(p.x, p.y, false, false);
        mesh->PlaceBoundingNodes();
        g_peak = g_current.load();
        const auto start = std::chrono::steady_clock::now();
        mesh->Triangulate(nullptr);
        const double seconds = Seconds(start);
        state.SetIterationTime(seconds);
        ours += seconds;
        triangles = mesh->GetTriangleCount();
        held = g_current - base;
        peak = g_peak - base;
        mesh.reset();
#if defined(QUARVEL_HAVE_CGAL)
        theirs += CgalSeconds(points);
#endif
    }
    const double iterations = double(state.iterations());
    state.counters["nodes"] = double(points.size());
    state.counters["triangles"] = double(triangles);
    state.counters["ns_per_tri"] = 1e9 * ours / iterations / double(triangles);
    state.counters["B_per_tri_held"] = double(held) / double(triangles);
    state.counters["B_per_tri_peak"] = double(peak) / double(triangles);
    if (theirs > 0.0) {
        state.counters["cgal_ns_per_tri"] = 1e9 * theirs / iterations / double(triangles);
        state.counters["ratio_to_cgal"] = ours / theirs;
    }
}

#if !defined(QUARVEL_HAVE_CGAL)
const bool kNoPeer = [] {
    std::fprintf(stderr, "bench_triangulation: CGAL is not installed (scripts/install-deps --bench); "
                         "the comparison is skipped\n");
    return true;
}();
#endif

}  // namespace

BENCHMARK_CAPTURE(BM_Triangulate, jittered_grid, kJitteredGrid)
    ->Arg(10000)->Arg(100000)->Arg(1000000)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Triangulate, uniform_random, kUniformRandom)
    ->Arg(10000)->Arg(100000)->Arg(1000000)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Triangulate, tunnel, kTunnel)
    ->Arg(10000)->Arg(100000)->Arg(1000000)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Triangulate, tunnel_far, kTunnelFar)
    ->Arg(10000)->Arg(100000)->Arg(1000000)->UseManualTime()->Unit(benchmark::kMillisecond);
