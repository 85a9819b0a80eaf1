// Reading an older-format Vantle2D file of boundary segments in rings of
// 100 at real-world coordinates, stored ring after ring as a program writes
// them, from 10,000 to 100,000 segments, beside reading the same numbers
// with fscanf; the chaining alone on the same segments, on each ring's
// segments shuffled (every step a search), and on segments shuffled across
// the whole file (every search far in memory from the last).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "bench/temp_folder.h"
#include "exchange/vantle/vantle_file.h"

namespace fs = std::filesystem;

namespace {

constexpr double kX0 = 500000.0, kY0 = 4500000.0;
constexpr int kRing = 100;  // segments of an excavation

TempFolder& Folder() {
    static TempFolder folder("bench_vantle");
    return folder;
}

// Rings of kRing segments, 20 m across, on a grid 30 m apart.
enum class Order { stored, within_rings, across_rings };

std::vector<CVantleFile::OldSegment> Segments(int count, Order order = Order::stored) {
    std::mt19937 random(7);
    std::vector<CVantleFile::OldSegment> segments;
    for (int r = 0; r * kRing < count; ++r) {
        const double cx = kX0 + 30.0 * (r % 40), cy = kY0 + 30.0 * (r / 40);
        for (int k = 0; k < kRing; ++k) {
            const double a0 = 2 * std::numbers::pi * k / kRing, a1 = 2 * std::numbers::pi * ((k + 1) % kRing) / kRing;
            CVantleFile::OldSegment s;
            s.kind = 1;
            s.start = {cx + 10 * std::cos(a0), cy + 10 * std::sin(a0)};
            s.end = {cx + 10 * std::cos(a1), cy + 10 * std::sin(a1)};
            s.pressure = k % 10 == 0 ? 1.0 : 0.0;
            segments.push_back(s);
        }
        if (order == Order::within_rings) std::shuffle(segments.end() - kRing, segments.end(), random);
    }
    if (order == Order::across_rings) std::shuffle(segments.begin(), segments.end(), random);
    return segments;
}

fs::path WriteFile(int count) {
    const fs::path path = Folder().path / ("old" + std::to_string(count) + ".vnt");
    if (fs::exists(path)) return path;
    std::FILE* f = std::fopen(path.c_str(), "w");
    std::fprintf(f, "bench\nolder format\n%d 3 1 1 0 0 0 0 0\n", count);
    int index = 1;
    for (const CVantleFile::OldSegment& s : Segments(count))
        std::fprintf(f, "%d 1 0 %.17g %.17g %.17g %.17g 0 0 0 0 0 %.17g\n", index++, s.start.x, s.start.y, s.end.x,
                     s.end.y, s.pressure);
    std::fprintf(f, "0 0\n20000 0.25\n100 0 30\n10 4 0 0\n");
    std::fclose(f);
    return path;
}

void BM_ReadOldFormat(benchmark::State& state) {
    const int count = int(state.range(0));
    const fs::path path = WriteFile(count);
    for (auto _ : state) {
        CVantleFile file;
        if (!file.Open(path) || file.excavations.size() != std::size_t(count / kRing))
            state.SkipWithError("read failed");
        benchmark::DoNotOptimize(file.excavations.data());
    }
    state.SetItemsProcessed(state.iterations() * count);
}

// The peer: the same file's numbers read with fscanf, nothing kept.
void BM_FscanfOldFormat(benchmark::State& state) {
    const int count = int(state.range(0));
    const fs::path path = WriteFile(count);
    for (auto _ : state) {
        std::FILE* f = std::fopen(path.c_str(), "r");
        char line[256];
        (void)!std::fgets(line, sizeof line, f);
        (void)!std::fgets(line, sizeof line, f);
        double value = 0.0, sum = 0.0;
        while (std::fscanf(f, "%lg", &value) == 1) sum += value;
        std::fclose(f);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * count);
}

void Chain(benchmark::State& state, Order order) {
    const int count = int(state.range(0));
    const std::vector<CVantleFile::OldSegment> segments = Segments(count, order);
    for (auto _ : state) {
        CVantleFile file;
        file.ChainBoundarySegments(segments);
        if (file.excavations.size() != std::size_t(count / kRing)) state.SkipWithError("chaining failed");
        benchmark::DoNotOptimize(file.excavations.data());
    }
    state.SetItemsProcessed(state.iterations() * count);
}

void BM_ChainBoundarySegments(benchmark::State& state) { Chain(state, Order::stored); }
void BM_ChainShuffledInRings(benchmark::State& state) { Chain(state, Order::within_rings); }
void BM_ChainShuffledSegments(benchmark::State& state) { Chain(state, Order::across_rings); }

}  // namespace

BENCHMARK(BM_ReadOldFormat)->Arg(10000)->Arg(30000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FscanfOldFormat)->Arg(10000)->Arg(30000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ChainBoundarySegments)->Arg(10000)->Arg(30000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ChainShuffledInRings)->Arg(10000)->Arg(30000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ChainShuffledSegments)->Arg(10000)->Arg(30000)->Arg(100000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
