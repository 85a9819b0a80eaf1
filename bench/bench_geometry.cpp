#include <benchmark/benchmark.h>

#include <cmath>
#include <cstddef>
#include <random>
#include <vector>

#include "framework/core/geometry.h"
#include "framework/core/point_list.h"
#include "framework/core/polygon.h"

namespace {

// A star-shaped outline with a wavy radius, so that the ray crosses many edges.
CPointList wavy_polygon(std::size_t vertices) {
    CPointList polygon;
    polygon.set_expected_count(vertices);
    for (std::size_t i = 0; i < vertices; ++i) {
        const double a = 6.283185307179586 * static_cast<double>(i) / static_cast<double>(vertices);
        const double r = 100.0 + 10.0 * std::sin(37.0 * a);
        polygon.append(DPoint{r * std::cos(a), r * std::sin(a)});
    }
    return polygon;
}

std::vector<DPoint> random_points(std::size_t count, double extent, unsigned seed) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> d(-extent, extent);
    std::vector<DPoint> points(count);
    for (DPoint& p : points) p = DPoint{d(rng), d(rng)};
    return points;
}

// Queries per second against a 10,000-vertex polygon; the argument is the edge mode.
void BM_PointInPolygon10k(benchmark::State& state) {
    const CPointList polygon = wavy_polygon(10000);
    const std::vector<DPoint> queries = random_points(1024, 115.0, 1);
    const int edgeMode = static_cast<int>(state.range(0));
    std::size_t i = 0;
    for (auto _ : state) {
        const DPoint& q = queries[i++ & 1023];
        benchmark::DoNotOptimize(PointInPolygon(q.x, q.y, polygon, edgeMode, 0.0));
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}
BENCHMARK(BM_PointInPolygon10k)->Arg(0)->Arg(1);

// Segment pairs of random ends in a square: about a fifth of them cross.
void BM_IntersectLines(benchmark::State& state) {
    const std::vector<DPoint> ends = random_points(4 * 4096, 50.0, 2);
    std::size_t i = 0;
    double xi, yi, t, u;
    for (auto _ : state) {
        const DPoint* p = &ends[4 * (i++ & 4095)];
        benchmark::DoNotOptimize(IntersectLines(p[0].x, p[0].y, p[1].x, p[1].y, p[2].x, p[2].y, p[3].x,
                                                p[3].y, xi, yi, t, 0.0, &u));
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}
BENCHMARK(BM_IntersectLines);

void BM_SegmentsCross(benchmark::State& state) {
    const std::vector<DPoint> ends = random_points(4 * 4096, 50.0, 3);
    std::size_t i = 0;
    for (auto _ : state) {
        const DPoint* p = &ends[4 * (i++ & 4095)];
        benchmark::DoNotOptimize(SegmentsCross(p[0].x, p[0].y, p[1].x, p[1].y, p[2].x, p[2].y, p[3].x,
                                               p[3].y, 1));
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}
BENCHMARK(BM_SegmentsCross);

}  // namespace
