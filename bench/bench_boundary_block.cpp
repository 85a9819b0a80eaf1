#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cmath>
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "framework/cad/drawing/entity_manager.h"
#include "framework/core/file_section.h"
#include "framework/core/point_list.h"
#include "framework/entities/poly_line.h"
#include "model/objects/boundaries/bound_external.h"
#include "model/objects/boundaries/boundary_sets.h"
#include "model/objects/lists/boundary_list.h"

// A boundary block of one external boundary of N vertices, as a DXF import
// or a coordinate table gives it, written and read; the time per vertex
// should not grow with N.
//
// Each size is timed warm, over several runs, with the allocator keeping what
// it frees as a long-running modeler's heap does: a million vertices hold
// some 400 MB, which the system would otherwise hand out afresh, page by
// page, on every run, while the small sizes reuse their memory.

namespace {

[[maybe_unused]] const bool kWarmHeap = [] {
    mallopt(M_MMAP_THRESHOLD, 1 << 30);
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    return true;
}();

constexpr double kPi = 3.14159265358979323846;

// A circle of n vertices at real-world coordinates.
CPointList circle(int n) {
    CPointList points;
    for (int k = 0; k < n; ++k) {
        const double a = 2 * kPi * k / n;
        points.append({512345.678 + 1000 * std::cos(a), 4512325.5 + 1000 * std::sin(a)});
    }
    return points;
}

struct Block {
    GKT_EntityManager manager;
    std::string body;  // the block's lines after its opening line
};

std::string write_block(CBoundaryList& list) {
    GKT_FileSection section(false, "boundaries");
    list.SetStageCount(1);
    if (!list.TransferKeyed(section)) return {};
    GKT_TextFile file;
    file.open_memory_write();
    section.exchange_with_file(file);
    return file.written_text();
}

Block& block(int n) {
    static std::map<int, std::unique_ptr<Block>> blocks;
    std::unique_ptr<Block>& b = blocks[n];
    if (!b) {
        b = std::make_unique<Block>();
        SetUpModelFilterSlots(b->manager);
        auto* external = new CBound_External;
        external->set_vertex_list(circle(n));
        b->manager.add_entity(external, false);
        CBoundaryList list;
        list.CollectFromEntityManager(b->manager);
        const std::string text = write_block(list);
        b->body = text.substr(text.find('\n') + 1);
    }
    return *b;
}

void per_vertex(benchmark::State& state, int n) {
    state.counters["vertices"] = n;
    state.counters["per vertex"] =
        benchmark::Counter(n, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_SetVertexList(benchmark::State& state) {
    const int n = int(state.range(0));
    const CPointList points = circle(n);
    for (auto _ : state) {
        CBound_External external;
        external.set_vertex_list(points);
        benchmark::DoNotOptimize(external.get_vertex_count());
    }
    per_vertex(state, n);
}

// The peer: a plain polyline, without the boundary's per-vertex data.
void BM_PlainPolyLineVertexList(benchmark::State& state) {
    const int n = int(state.range(0));
    const CPointList points = circle(n);
    for (auto _ : state) {
        CPolyLine line;
        line.set_vertex_list(points);
        benchmark::DoNotOptimize(line.get_vertex_count());
    }
    per_vertex(state, n);
}

void BM_WriteBoundaryBlock(benchmark::State& state) {
    const int n = int(state.range(0));
    Block& b = block(n);
    CBoundaryList list;
    list.CollectFromEntityManager(b.manager);
    for (auto _ : state) {
        const std::string text = write_block(list);
        benchmark::DoNotOptimize(text.data());
    }
    per_vertex(state, n);
}

void BM_ReadBoundaryBlock(benchmark::State& state) {
    const int n = int(state.range(0));
    Block& b = block(n);
    for (auto _ : state) {
        auto list = std::make_unique<CBoundaryList>();
        list->SetStageCount(1);
        GKT_TextFile file;
        file.open_text(b.body);
        GKT_FileSection section(true, "boundaries");
        section.exchange_with_file(file);
        if (!list->TransferKeyed(section) || list->GetCount() != 1) state.SkipWithError("the block could not be read");
        state.PauseTiming();
        list.reset();
        state.ResumeTiming();
    }
    per_vertex(state, n);
}

}  // namespace

BENCHMARK(BM_SetVertexList)->Arg(10000)->Arg(100000)->Arg(1000000)->MinTime(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainPolyLineVertexList)->Arg(10000)->Arg(100000)->Arg(1000000)->MinTime(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteBoundaryBlock)->Arg(10000)->Arg(100000)->Arg(1000000)->MinTime(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadBoundaryBlock)->Arg(10000)->Arg(100000)->Arg(1000000)->MinTime(2)->Unit(benchmark::kMillisecond);
