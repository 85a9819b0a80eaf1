// Deleting every other vertex of a long polyline through the document, at
// 10,000 and 100,000 vertices: the whole edit with its undo step, beside the
// undo step alone of the halved line and a copy of the full vertex list (the
// baselines), and beside deleting the vertices one by one (the peer it
// replaces). Equal time per vertex at both sizes shows the edit is linear.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "app/interactive_mode.h"
#include "app/quarvel_doc.h"
#include "bench/temp_folder.h"
#include "framework/cad/document/undo_manager.h"
#include "framework/cad/drawing/entity_manager.h"
#include "framework/core/point_list.h"
#include "model/objects/groundwater/piezometric_line.h"

namespace {

// The origin of the real-world models.
constexpr double kX0 = 500000.0, kY0 = 4500000.0;

// A document holding one piezometric line of n vertices, 5 cm apart.
struct LongLine {
    explicit LongLine(int n) : count(n), folder("quarvel_bench_edits") {
        SetUndoTempFolderAndSettingsKey(undo, folder.path, std::string());
        services.undo_settings = &undo;
        doc = std::make_unique<CQuarvelDoc>(services);
        doc->mode = int(InteractiveMode::DeleteVertices);
        line = new CPiezometricLineEntity;
        doc->get_entity_manager().add_entity(line, false);
        Refill();
    }

    // The full line again with every other vertex selected.
    void Refill() {
        if (line->get_vertex_count() != count) {
            line->remove_all_vertices();
            for (int i = 0; i < count; ++i) line->append_point(kX0 + 0.05 * i, kY0 + (i % 2) * 0.05);
        }
        for (int i = 1; i < count; i += 2) line->set_vertex_flags(i, 1, 0);
    }

    int count;
    TempFolder folder;
    GKT_UndoSettings undo;
    GKT_DocServices services;
    std::unique_ptr<CQuarvelDoc> doc;
    CPiezometricLineEntity* line = nullptr;
};

void PerVertex(benchmark::State& state, int n) {
    state.counters["per_vertex"] =
        benchmark::Counter(double(n), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_DeleteSelectedVertices(benchmark::State& state) {
    LongLine model(int(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        model.Refill();
        state.ResumeTiming();
        if (!model.doc->DeleteSelectedVertices()) state.SkipWithError("nothing deleted");
    }
    PerVertex(state, model.count);
}

// Baseline: the edit's undo step alone, on the line as the edit leaves it.
void BM_UndoStepAlone(benchmark::State& state) {
    LongLine model(int(state.range(0)));
    model.doc->DeleteSelectedVertices();
    for (auto _ : state) {
        model.doc->GetChangeFlags().Clear();
        benchmark::DoNotOptimize(model.doc->CommitEdit("Edit"));
    }
    PerVertex(state, model.count);
}

// Baseline: one copy of the vertex list.
void BM_CopyVertexList(benchmark::State& state) {
    LongLine model(int(state.range(0)));
    CPointList points;
    for (auto _ : state) {
        model.line->get_vertex_list(points);
        benchmark::DoNotOptimize(points.data());
    }
    PerVertex(state, model.count);
}

// Peer: the selected vertices deleted one at a time, last first.
void BM_DeleteOneByOne(benchmark::State& state) {
    LongLine model(int(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        model.Refill();
        state.ResumeTiming();
        for (int i = model.count - 1; i >= 0; --i)
            if (model.line->is_vertex_selected(i)) model.line->delete_vertex(i);
    }
    PerVertex(state, model.count);
}

}  // namespace

BENCHMARK(BM_DeleteSelectedVertices)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UndoStepAlone)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CopyVertexList)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DeleteOneByOne)->Arg(10000)->Arg(30000)->Unit(benchmark::kMillisecond);
