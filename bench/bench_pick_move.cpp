// Picking and moving boundaries in the model view, over a model of 2,000
// excavations of 50 vertices (100,000 vertices) in a full-HD window: a
// window pick over a quarter of the model through the view's pick step, and
// one step of a move's preview with 10,000 selected vertices, the vertices
// moved through the entity manager and the view repainted. The baseline is
// the repaint of the same view alone, in the same run; the pick's other
// peer is the entity manager's selection alone, without the tracking. The
// copy of 1,000 picked excavations through the copy mode's Enter stands
// beside the copies made alone, outside the model.
#include <memory>
#include <vector>

#include <benchmark/benchmark.h>

#include "app/interactive_mode.h"
#include "app/quarvel_doc.h"
#include "app/view/quarvel_view.h"
#include "bench/boundary_grid_document.h"
#include "framework/cad/drawing/entity_manager.h"
#include "framework/cad/interaction/event.h"
#include "framework/entities/entity_filter.h"
#include "model/objects/boundaries/bound_excavation.h"
#include "framework/entities/view_mapper.h"
#include "plat/gdi.h"
#include "plat/image.h"
#include "plat/window.h"
#include "platform/testing/fake_window_host.h"

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr int kColumns = 50, kRows = 40, kVerticesEach = 50;

using Grid = bench_document::BoundaryGridDocument;

Grid& Model() {
    static Grid grid(kColumns, kRows, kVerticesEach, "bench_pick_move");
    return grid;
}

// The model view over the whole grid in a mode, its pick phase begun.
struct Shown {
    Shown(Grid& grid, InteractiveMode mode) : grid(grid) {
        view.attach_host(&host);
        grid.doc->AddView(&view);
        view.OnInitialUpdate();
        DPoint lower_left, upper_right;
        Grid::CellBox(0, 0, kColumns, kRows, lower_left, upper_right);
        view.get_mapper()->zoom_to_window(lower_left.x, upper_right.y, upper_right.x, lower_left.y, &view, nullptr,
                                          true);
        grid.doc->mode = int(mode);
        view.BeginPickPhase();
    }
    ~Shown() {
        grid.doc->get_entity_manager().clear_mark(kStateSelected);
        grid.doc->get_entity_manager().deselect_all_vertices();
        grid.doc->mode = grid.doc->mode_state = 0;
        grid.doc->RemoveView(&view);
        view.attach_host(nullptr);
    }
    void paint() {
        plat::CairoDc dc(screen);
        dc.IntersectClipRect(0, 0, kWidth, kHeight);
        view.paint(dc);
        benchmark::ClobberMemory();
    }
    void send(int code, plat::Point p, unsigned flags) {
        GKT_Event event(&view, view.get_mapper(), code, flags, p.x, p.y);
        view.DispatchModeEvent(event);
    }
    plat::Point device(const DPoint& p) { return view.get_mapper()->world_to_device(p); }

    Grid& grid;
    FakeWindowHost host{plat::Size{kWidth, kHeight}};
    CQuarvelView view;
    plat::Image screen{kWidth, kHeight};
};

// The corners of a window over a quarter of the grid: 500 excavations.
void QuarterWindow(DPoint& lower_left, DPoint& upper_right) {
    Grid::CellBox(0, 0, kColumns / 2, kRows / 2, lower_left, upper_right);
}

// Baseline: the view repainted, nothing else; and without the vertex
// markers, a share of every boundary's drawing.
void Repaint(benchmark::State& state, bool vertex_markers) {
    Shown shown(Model(), InteractiveMode::DeleteBoundaries);
    shown.view.options().show_boundary_vertices = vertex_markers;
    shown.view.options().vertex_display_changed = true;
    for (auto _ : state) shown.paint();
    shown.view.options().show_boundary_vertices = true;
    shown.view.options().vertex_display_changed = true;
    shown.paint();
}
void BM_Repaint(benchmark::State& state) { Repaint(state, true); }
void BM_RepaintWithoutVertexMarkers(benchmark::State& state) { Repaint(state, false); }

// One window pick in the delete mode: press, drag, release through the
// mode's handler; every other pick deselects what the one before picked.
void BM_WindowPick(benchmark::State& state) {
    Shown shown(Model(), InteractiveMode::DeleteBoundaries);
    DPoint lower_left, upper_right;
    QuarterWindow(lower_left, upper_right);
    const plat::Point a = shown.device(lower_left), b = shown.device(upper_right);
    const plat::Point middle{(a.x + b.x) / 2, (a.y + b.y) / 2};
    const auto pick = [&] {
        shown.send(401, a, plat::MK_LBUTTON);
        shown.send(405, middle, plat::MK_LBUTTON);
        shown.send(405, b, plat::MK_LBUTTON);
        shown.send(402, b, 0);
    };
    pick();
    state.counters["picked"] = double(shown.grid.doc->get_entity_manager().count_marked(kStateSelected));
    for (auto _ : state) pick();
}

// Peer: the entity manager applying the same window without the view.
void BM_ApplySelectionAlone(benchmark::State& state) {
    Shown shown(Model(), InteractiveMode::DeleteBoundaries);
    DPoint lower_left, upper_right;
    QuarterWindow(lower_left, upper_right);
    CEntityFilter& filter = shown.view.filters()[0];
    filter.set_window(lower_left, upper_right);
    GKT_EntityManager& manager = shown.grid.doc->get_entity_manager();
    for (auto _ : state) benchmark::DoNotOptimize(manager.apply_selection(filter));
}

// One mouse move of a vertex move's destination step with 10,000 selected
// vertices (200 excavations), back and forth by a few pixels: the preview
// moves them and the view is repainted.
void MovePreview(benchmark::State& state, bool repaint) {
    Grid& grid = Model();
    Shown shown(grid, InteractiveMode::MoveVertices);
    int selected = 0;
    for (CBound_Excavation* excavation : grid.excavations) {
        if (selected >= 10000) break;
        for (int i = 0; i < excavation->get_vertex_count(); ++i) excavation->get_vertex_ptr(i)->selected = 1;
        selected += excavation->get_vertex_count();
    }
    // The from-point clicked at the centre: the destination step follows.
    const plat::Point centre{kWidth / 2, kHeight / 2};
    grid.doc->mode_state = 3;
    shown.send(401, centre, plat::MK_LBUTTON);
    if (grid.doc->mode_state != 4) state.SkipWithError("the move did not reach its destination step");
    int step = 0;
    for (auto _ : state) {
        const int dx = (++step & 1) ? 7 : 0;
        shown.send(405, {centre.x + dx, centre.y + dx}, 0);
        if (repaint) shown.paint();
    }
    state.counters["selected_vertices"] = double(selected);
}

void BM_MovePreviewStep(benchmark::State& state) { MovePreview(state, true); }
// The step without its repaint: the snap, the move and the invalidation.
void BM_MovePreviewWithoutRepaint(benchmark::State& state) { MovePreview(state, false); }

constexpr int kCopied = 1000;

// The Enter of the copy mode over 1,000 picked excavations: each copied
// with its vertices, added to the model and selected in its source's place,
// then the move of the copies begun. The copies go again between runs.
void BM_CopyBoundaries(benchmark::State& state) {
    Grid& grid = Model();
    Shown shown(grid, InteractiveMode::CopyBoundaries);
    GKT_EntityManager& manager = grid.doc->get_entity_manager();
    const std::vector<CBound_Excavation*> sources(grid.excavations.begin(), grid.excavations.begin() + kCopied);
    for (auto _ : state) {
        state.PauseTiming();
        for (CBound_Excavation* source : sources) manager.apply_mark_to_entity(source, kOpSet, kStateSelected);
        grid.doc->mode_state = 2;
        state.ResumeTiming();
        GKT_Event enter(302, 0);
        shown.view.DispatchModeEvent(enter);
        state.PauseTiming();
        if (manager.count_marked(kStateSelected) != kCopied) state.SkipWithError("the copies are not the selection");
        std::vector<CEntity*> copies;
        for (CEntity* e : manager.entities())
            if (e->test_state_flag(kStateSelected)) copies.push_back(e);
        for (CEntity* copy : copies) manager.remove_entity(copy, false);
        state.ResumeTiming();
    }
    state.counters["copied"] = kCopied;
}

// Baseline: the same 1,000 copies made alone, each a new excavation with
// the source's vertices, not added to the model.
void BM_CopiesAlone(benchmark::State& state) {
    Grid& grid = Model();
    for (auto _ : state) {
        std::vector<std::unique_ptr<CBound_Excavation>> copies;
        copies.reserve(kCopied);
        for (int i = 0; i < kCopied; ++i) {
            copies.push_back(std::make_unique<CBound_Excavation>());
            copies.back()->copy_from(grid.excavations[std::size_t(i)]);
        }
        benchmark::DoNotOptimize(copies.data());
        // The copy step's runs remove their copies untimed too.
        state.PauseTiming();
        copies.clear();
        state.ResumeTiming();
    }
}

}  // namespace

BENCHMARK(BM_Repaint)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RepaintWithoutVertexMarkers)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WindowPick)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ApplySelectionAlone)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MovePreviewStep)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MovePreviewWithoutRepaint)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CopyBoundaries)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CopiesAlone)->Unit(benchmark::kMillisecond);
