// The Show Coordinates roll-up over a model of 2,000 excavations of 50
// vertices (100,000 vertices) in a full-HD model view: the checks read from
// the model, every row's check written into the objects (all rows on, then
// all off), and a window pick over a quarter of the model that toggles the
// labels of 500 excavations. Peers in the same run: one plain pass over the
// entities reading each one's label flag (the floor of a refresh), the
// same counts made row by row with a scan of the entities each, and the
// entity manager's selection of the same window alone.
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "app/view/quarvel_view.h"
#include "bench/boundary_grid_document.h"
#include "framework/cad/drawing/entity_manager.h"
#include "framework/cad/interaction/event.h"
#include "framework/entities/entity_filter.h"
#include "framework/entities/mark_pool.h"
#include "framework/entities/view_mapper.h"
#include "plat/docview.h"
#include "platform/testing/fake_window_host.h"
#include "platform/testing/scripted_dialog_runner.h"
#include "ui/analysis/pick_list_rollup.h"
#include "ui/analysis/show_coordinates_dialog.h"

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr int kColumns = 50, kRows = 40, kVerticesEach = 50;

using Grid = bench_document::BoundaryGridDocument;

Grid& Model() {
    static Grid grid(kColumns, kRows, kVerticesEach, "bench_show_coordinates");
    return grid;
}

// The roll-up's generic layer over one model view of the grid, with the
// model's ten kinds.
class BenchRollup : public CPickListRollup {
public:
    BenchRollup(plat::View& view, GKT_EntityManager& manager) : CPickListRollup(std::string()), view_(view),
                                                                   manager_(manager) {}
    void FillKinds() override {
        for (const auto& kind : CShowCoordinatesDialog::kKinds) {
            m_kindNames.emplace_back(kind.name);
            m_kindCodes.push_back(kind.code);
        }
    }
    ViewContext GetActiveViewContext() const override {
        return {&view_, dynamic_cast<GKT_ViewCAD&>(view_).get_mapper(), &manager_};
    }
    void GetDocumentViewContexts(std::vector<plat::View*>& views,
                                 std::vector<GKT_ViewMapper*>& mappers) const override {
        views = {&view_};
        mappers = {dynamic_cast<GKT_ViewCAD&>(view_).get_mapper()};
    }
    std::string GetSettingsKey() const override { return "Software\\Orvexa\\Bench\\Coordinates"; }
    void BringToFront() override {}
    void Destroy() override { DestroyWindow(); }
    void CancelInput(bool) override {}

private:
    plat::View& view_;
    GKT_EntityManager& manager_;
};

struct Shown {
    explicit Shown(Grid& grid) : grid(grid), rollup(view, grid.doc->get_entity_manager()) {
        view.attach_host(&host);
        grid.doc->AddView(&view);
        view.OnInitialUpdate();
        DPoint lower_left, upper_right;
        Grid::CellBox(0, 0, kColumns, kRows, lower_left, upper_right);
        view.get_mapper()->zoom_to_window(lower_left.x, upper_right.y, upper_right.x, lower_left.y, &view, nullptr,
                                          true);
        rollup.CreateRollup(CPickListRollup::make_template(CShowCoordinatesDialog::IDD, "Show Coordinates"),
                            nullptr);
    }
    ~Shown() {
        rollup.DestroyWindow();
        for (CEntity* e : grid.doc->get_entity_manager().entities()) e->set_show_vertex_coords(false);
        grid.doc->RemoveView(&view);
        view.attach_host(nullptr);
    }
    void send(int code, plat::Point p, unsigned flags) {
        GKT_Event event(&view, view.get_mapper(), code, flags, p.x, p.y);
        rollup.HandlePick(event, grid.doc->get_entity_manager());
    }
    plat::Point device(const DPoint& p) { return view.get_mapper()->world_to_device(p); }

    Grid& grid;
    plat::fake::ScriptedDialogRunner runner;
    FakeWindowHost host{plat::Size{kWidth, kHeight}};
    CQuarvelView view;
    BenchRollup rollup;
};

// A window over a quarter of the grid: 500 excavations.
void QuarterWindow(DPoint& lower_left, DPoint& upper_right) {
    Grid::CellBox(0, 0, kColumns / 2, kRows / 2, lower_left, upper_right);
}

void BM_RefreshFromModel(benchmark::State& state) {
    Shown shown(Model());
    // Half the excavations labelled: the row is indeterminate.
    for (std::size_t i = 0; i < shown.grid.excavations.size(); i += 2)
        shown.grid.excavations[i]->set_show_vertex_coords(true);
    for (auto _ : state) shown.rollup.RefreshFromModel();
    state.counters["rows"] = shown.rollup.KindList().GetCount();
}

// Peer: one pass over the entities reading each one's flag, nothing more.
void BM_EntityPassAlone(benchmark::State& state) {
    Shown shown(Model());
    const std::vector<CEntity*>& all = shown.grid.doc->get_entity_manager().entities();
    for (auto _ : state) {
        int labelled = 0;
        for (const CEntity* e : all) labelled += e->get_show_vertex_coords() ? 1 : 0;
        benchmark::DoNotOptimize(labelled);
    }
}

// Peer: the same counts row by row, each row scanning every entity.
void BM_CountsRowByRow(benchmark::State& state) {
    Shown shown(Model());
    const std::vector<CEntity*>& all = shown.grid.doc->get_entity_manager().entities();
    for (auto _ : state)
        for (const auto& kind : CShowCoordinatesDialog::kKinds) {
            int labelled = 0, plain = 0;
            for (const CEntity* e : all)
                if (e->get_type_code() == kind.code) ++(e->get_show_vertex_coords() ? labelled : plain);
            benchmark::DoNotOptimize(labelled + plain);
        }
}

// Every row checked, then every row cleared, written into the objects.
void BM_ApplyKindChecks(benchmark::State& state) {
    Shown shown(Model());
    plat::CheckListBox& list = shown.rollup.KindList();
    int check = plat::BST_CHECKED;
    for (auto _ : state) {
        for (int row = 0; row < list.GetCount(); ++row) list.SetCheck(row, check);
        shown.rollup.ApplyKindChecks();
        check = check == plat::BST_CHECKED ? plat::BST_UNCHECKED : plat::BST_CHECKED;
    }
    state.counters["rows"] = list.GetCount();
}

// A window pick over a quarter of the grid: press, drag and release through
// the roll-up's pick handler, which toggles 500 excavations each time.
void BM_WindowPickToggles(benchmark::State& state) {
    Shown shown(Model());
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
    int toggled = 0;
    for (const CEntity* e : shown.grid.excavations) toggled += e->get_show_vertex_coords() ? 1 : 0;
    state.counters["toggled"] = toggled;
    for (auto _ : state) pick();
}

// Peer: the entity manager marking the same window alone.
void BM_ApplySelectionAlone(benchmark::State& state) {
    Shown shown(Model());
    DPoint lower_left, upper_right;
    QuarterWindow(lower_left, upper_right);
    CEntityMark mark;
    CEntityFilter filter;
    filter.set_mode(kFilterWholeEntities);
    filter.set_window_mode(kWindowMeets);
    filter.set_vertex_operation(kOpToggle);
    filter.set_state_code(mark.get_id());
    filter.set_view(shown.view.get_mapper(), &shown.view);
    filter.set_window(lower_left, upper_right);
    for (const auto& kind : CShowCoordinatesDialog::kKinds) filter.add_type(kind.code);
    GKT_EntityManager& manager = shown.grid.doc->get_entity_manager();
    for (auto _ : state) benchmark::DoNotOptimize(manager.apply_selection(filter));
    manager.clear_mark(mark.get_id());
}

BENCHMARK(BM_RefreshFromModel)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EntityPassAlone)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CountsRowByRow)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ApplyKindChecks)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WindowPickToggles)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ApplySelectionAlone)->Unit(benchmark::kMillisecond);

}  // namespace
