// A right click of the idle model view over a model of 2,000 excavations of
// 50 vertices (100,000 vertices) in a full-HD window, up to the menu the
// user would see: the object menu loaded, the object under the mouse found,
// its vertex, segment or whole picked and its pop-up chosen; what the click
// picked is dropped again between runs. The baseline is the entity
// manager's lookup of the object under the mouse alone, in the same run;
// the right click must stay within 50 ms.
#include <string>

#include <benchmark/benchmark.h>

#include "app/product_resources.h"
#include "app/quarvel_doc.h"
#include "app/view/quarvel_view.h"
#include "bench/boundary_grid_document.h"
#include "framework/cad/controls/qx_menu.h"
#include "framework/cad/drawing/entity_manager.h"
#include "framework/cad/view/view_cad.h"
#include "framework/entities/view_mapper.h"
#include "model/objects/settings/project_settings.h"
#include "plat/resources.h"
#include "platform/testing/fake_window_host.h"

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr int kColumns = 50, kRows = 40, kVerticesEach = 50;

using Grid = bench_document::BoundaryGridDocument;

Grid& Model() {
    static Grid grid(kColumns, kRows, kVerticesEach, "bench_object_menus");
    return grid;
}

const plat::ResourceChain& Resources() {
    static const plat::ResourceChain chain = [] {
        plat::ResourceChain made;
        RegisterQuarvelResources(made);
        return made;
    }();
    return chain;
}

// The idle model view over 20 by 11 cells round the middle of the grid, so
// that a right click meets one excavation; the whole model is searched all
// the same.
struct Shown {
    explicit Shown(Grid& grid) : grid(grid) {
        view.attach_host(&host);
        view.set_resources(&Resources());
        grid.doc->AddView(&view);
        view.OnInitialUpdate();
        DPoint lower_left, upper_right;
        Grid::CellBox(kColumns / 2 - 10, kRows / 2 - 5, 20, 11, lower_left, upper_right);
        view.get_mapper()->zoom_to_window(lower_left.x, upper_right.y, upper_right.x, lower_left.y, &view, nullptr,
                                          true);
    }
    ~Shown() {
        drop_pick();
        grid.doc->GetSettings()->SetDiscretized(false);
        grid.doc->RemoveView(&view);
        view.attach_host(nullptr);
    }
    // What the menu's dismissal drops.
    void drop_pick() {
        GKT_EntityManager& manager = grid.doc->get_entity_manager();
        manager.clear_mark(kStateSelected);
        manager.deselect_all_vertices();
        manager.clear_all_vertex_marks();
        ClearEntityEditFlags(manager);
    }
    // The right click's work up to the pop-up: its name.
    std::string right_click(plat::Point at) {
        GKT_QXContextMenu menu(&Resources());
        menu.LoadMenu(QV_IDR_CONTEXT_MENU);
        QXMenu* popup = nullptr;
        std::string name;
        GKT_EntityManager& manager = grid.doc->get_entity_manager();
        if (CEntity* entity = manager.context_entity_at(view.get_mapper(), at.x, at.y, kAnyGroup)) {
            const int pick = view.PickForContextMenu(*entity, at);
            if (pick != CQuarvelView::kPickNothing) view.ChooseObjectMenu(menu.menu(), pick, popup, name);
        }
        return name;
    }
    plat::Point device(const DPoint& p) { return view.get_mapper()->world_to_device(p); }

    Grid& grid;
    FakeWindowHost host{plat::Size{kWidth, kHeight}};
    CQuarvelView view;
};

// An excavation in the middle of the grid: its first vertex; and the
// corner of its cell, between four excavations.
DPoint MiddleVertex(const Grid& grid) {
    return grid.excavations[std::size_t(kRows / 2 * kColumns + kColumns / 2)]->get_vertex_point(0);
}
DPoint MiddleCorner(const Grid&) {
    DPoint lower_left, upper_right;
    Grid::CellBox(kColumns / 2, kRows / 2, 1, 1, lower_left, upper_right);
    return lower_left;
}

void RightClick(benchmark::State& state, bool discretized, bool at_vertex, const char* expected) {
    Grid& grid = Model();
    Shown shown(grid);
    grid.doc->GetSettings()->SetDiscretized(discretized);
    const plat::Point at = shown.device(at_vertex ? MiddleVertex(grid) : MiddleCorner(grid));
    const std::string chosen = shown.right_click(at);
    if (chosen != expected) state.SkipWithError(("the right click chose \"" + chosen + "\"").c_str());
    shown.drop_pick();
    for (auto _ : state) {
        benchmark::DoNotOptimize(shown.right_click(at));
        state.PauseTiming();
        shown.drop_pick();
        state.ResumeTiming();
    }
    state.counters["vertices"] = double(kColumns * kRows * kVerticesEach);
}

// The vertex picked; discretized, the segment there; between the
// excavations nothing, for the mode menu's Default pop-up.
void BM_RightClickOnAVertex(benchmark::State& state) {
    RightClick(state, false, true, "EEMSJ_boundaries_vertex_nomesh");
}
void BM_RightClickOnADiscretizedSide(benchmark::State& state) {
    RightClick(state, true, true, "EEMSJ_boundaries_segment_disc");
}
void BM_RightClickBetweenTheExcavations(benchmark::State& state) { RightClick(state, false, false, ""); }

// Baseline: the lookup of the object under the mouse alone.
void BM_ObjectUnderTheMouseAlone(benchmark::State& state) {
    Grid& grid = Model();
    Shown shown(grid);
    const plat::Point at = shown.device(MiddleVertex(grid));
    GKT_EntityManager& manager = grid.doc->get_entity_manager();
    for (auto _ : state) {
        benchmark::DoNotOptimize(manager.context_entity_at(shown.view.get_mapper(), at.x, at.y, kAnyGroup));
        state.PauseTiming();
        ClearEntityEditFlags(manager);
        state.ResumeTiming();
    }
}

}  // namespace

BENCHMARK(BM_RightClickOnAVertex)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RightClickOnADiscretizedSide)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RightClickBetweenTheExcavations)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ObjectUnderTheMouseAlone)->Unit(benchmark::kMillisecond);
