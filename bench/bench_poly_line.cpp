#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "framework/entities/poly_line.h"
#include "plat/archive.h"

namespace {

constexpr int kVertices = 100000;
constexpr int kQueries = 10000;

// A closed outline with a wavy radius, so that rays and searches meet many edges.
void wavy_outline(CPolyLine& line, int vertices) {
    for (int i = 0; i < vertices; ++i) {
        const double a = 6.283185307179586 * i / vertices;
        const double r = 100.0 + 10.0 * std::sin(37.0 * a);
        line.append_point(r * std::cos(a), r * std::sin(a));
    }
    line.set_closed(true);
}

std::vector<DPoint> random_points(int count, double extent, unsigned seed) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> d(-extent, extent);
    std::vector<DPoint> points(static_cast<std::size_t>(count));
    for (DPoint& p : points) p = DPoint{d(rng), d(rng)};
    return points;
}

// Drops what the polyline caches about its geometry, as any edit does.
void touch(CPolyLine& line) { line.get_vertex_ptr(0); }

void BM_PolyLineArea(benchmark::State& state) {
    CPolyLine line;
    wavy_outline(line, kVertices);
    for (auto _ : state) benchmark::DoNotOptimize(line.get_area());
    state.SetItemsProcessed(state.iterations() * kVertices);
}
BENCHMARK(BM_PolyLineArea)->Unit(benchmark::kMicrosecond);

// 10,000 containment tests; with the argument 1 every batch first drops the
// index, so that its build is part of the figure.
void BM_PolyLineContains10k(benchmark::State& state) {
    CPolyLine line;
    wavy_outline(line, kVertices);
    const std::vector<DPoint> queries = random_points(kQueries, 115.0, 1);
    for (auto _ : state) {
        if (state.range(0)) touch(line);
        int inside = 0;
        for (const DPoint& p : queries) inside += line.contains_point(nullptr, p.x, p.y, true);
        benchmark::DoNotOptimize(inside);
    }
    state.SetItemsProcessed(state.iterations() * kQueries);
}
BENCHMARK(BM_PolyLineContains10k)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Points within two units of the outline: what snapping and picking ask.
std::vector<DPoint> points_near_outline(int count, unsigned seed) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> angle(0.0, 6.283185307179586);
    std::uniform_real_distribution<double> offset(-2.0, 2.0);
    std::vector<DPoint> points(static_cast<std::size_t>(count));
    for (DPoint& p : points) {
        const double a = angle(rng);
        const double r = 100.0 + 10.0 * std::sin(37.0 * a) + offset(rng);
        p = DPoint{r * std::cos(a), r * std::sin(a)};
    }
    return points;
}

// Argument 0: points spread over the whole box (most far from the outline);
// 1: the same after every batch drops the index; 2: points near the outline.
void BM_PolyLineNearestSegment10k(benchmark::State& state) {
    CPolyLine line;
    wavy_outline(line, kVertices);
    const std::vector<DPoint> queries =
        state.range(0) == 2 ? points_near_outline(kQueries, 2) : random_points(kQueries, 115.0, 2);
    for (auto _ : state) {
        if (state.range(0) == 1) touch(line);
        int sum = 0;
        for (const DPoint& p : queries) sum += line.get_segment_index_at(p.x, p.y);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kQueries);
}
BENCHMARK(BM_PolyLineNearestSegment10k)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

void BM_PolyLineNearestOnSegments10k(benchmark::State& state) {
    CPolyLine line;
    wavy_outline(line, kVertices);
    const std::vector<DPoint> queries = points_near_outline(kQueries, 3);
    for (auto _ : state) {
        double sum = 0.0;
        for (const DPoint& p : queries) {
            bool at_vertex = false;
            int index = -1;
            sum += line.get_nearest_on_segments(p.x, p.y, at_vertex, index).x;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kQueries);
}
BENCHMARK(BM_PolyLineNearestOnSegments10k)->Unit(benchmark::kMillisecond);

void BM_PolyLineCrossesItself(benchmark::State& state) {
    CPolyLine line;
    wavy_outline(line, kVertices);
    for (auto _ : state) {
        touch(line);
        benchmark::DoNotOptimize(line.crosses_itself());
    }
}
BENCHMARK(BM_PolyLineCrossesItself)->Unit(benchmark::kMillisecond);

void BM_PolyLineArchiveWrite(benchmark::State& state) {
    CPolyLine line;
    wavy_outline(line, kVertices);
    std::vector<std::uint8_t> bytes;
    for (auto _ : state) {
        bytes.clear();
        plat::Archive archive(plat::Archive::Mode::store, bytes);
        line.Serialize(archive);
        benchmark::DoNotOptimize(bytes.data());
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(bytes.size()));
}
BENCHMARK(BM_PolyLineArchiveWrite)->Unit(benchmark::kMillisecond);

void BM_PolyLineArchiveRead(benchmark::State& state) {
    CPolyLine line;
    wavy_outline(line, kVertices);
    std::vector<std::uint8_t> bytes;
    {
        plat::Archive archive(plat::Archive::Mode::store, bytes);
        line.Serialize(archive);
    }
    for (auto _ : state) {
        CPolyLine read;
        plat::Archive archive(plat::Archive::Mode::load, bytes);
        read.Serialize(archive);
        benchmark::DoNotOptimize(read.get_vertex_count());
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(bytes.size()));
}
BENCHMARK(BM_PolyLineArchiveRead)->Unit(benchmark::kMillisecond);

}  // namespace
