// The CAD view painting a drawing of 100,000 lines in a full-HD window,
// through the paint path of the toolkit adapter: a Dc on a cairo image
// surface with the screen's size, clipped to the invalid area, and the
// application's shared off-screen buffer. Then the model view of a meshed
// model of about 100,000 elements: a click on "Element Numbers" in the
// Display Options roll-up (its Apply) and the repaint it asks for, against
// the plain repaint and the same switch set in the view's options directly,
// in the same run.
#include <string>

#include <benchmark/benchmark.h>

#include "app/view/quarvel_view.h"
#include "bench/meshed_tunnel_document.h"
#include "platform/testing/fake_window_host.h"
#include "platform/testing/scripted_dialog_runner.h"
#include "ui/controls/display_options_dialog.h"

#include "framework/cad/document/cad_doc.h"
#include "framework/cad/drawing/entity_manager.h"
#include "framework/cad/drawing/offscreen_buffer.h"
#include "framework/cad/view/view_cad.h"
#include "framework/entities/line.h"
#include "bench/temp_folder.h"
#include "framework/entities/view_mapper.h"
#include "plat/gdi.h"
#include "plat/image.h"
#include "plat/registry_store.h"
#include "plat/window.h"

namespace {

constexpr int kEntities = 100000;
constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

// A full-HD client area and nothing else of a screen.
class BenchHost : public plat::WindowHost {
public:
    plat::Rect client_rect() const override { return {0, 0, kWidth, kHeight}; }
    void invalidate(const plat::Rect*, bool) override {}
    void set_capture() override { captured_ = true; }
    void release_capture() override { captured_ = false; }
    bool has_capture() const override { return captured_; }
    void set_cursor(int) override {}
    plat::Point client_to_screen(plat::Point p) const override { return p; }
    plat::Point screen_to_client(plat::Point p) const override { return p; }
    void set_timer(int, int) override {}
    void kill_timer(int) override {}
    void request_hover() override {}
    void set_focus() override {}
    bool has_focus() const override { return true; }
    bool is_top_level_active() const override { return true; }
    void update_now() override {}
    int track_popup_menu(const plat::Menu&, plat::Point) override { return 0; }

private:
    bool captured_ = false;
};

// A document of short lines over a 1000 x 1000 world square, shown by a CAD
// view with world_side units across.
struct Scene {
    explicit Scene(double world_side) : store(temp.path / "registry") {
        settings.temp_folder = temp.path / "undo";
        settings.recovery_key = "Software\\Orvexa\\Bench\\";
        settings.settings_key = "Software\\Orvexa\\Bench\\Preferences";
        services.undo_settings = &settings;
        services.store = &store;
        services.shared_buffer = &buffer;
        doc = std::make_unique<GKT_Doc>(services);
        doc->OnNewDocument();
        GKT_EntityManager& manager = doc->get_entity_manager();
        const int side = 317;
        for (int i = 0; i < kEntities; ++i) {
            const double x = (i % side) * 1000.0 / side;
            const double y = (i / side) * 1000.0 / side;
            auto* line = new CLine;
            line->set_points(x, y, x + 2.5, y + 1.5);
            manager.add_entity(line, false);
        }
        view.attach_host(&host);
        doc->AddView(&view);
        view.OnInitialUpdate();
        view.get_mapper()->set_visible_window(0.0, 0.0, world_side, world_side * kHeight / kWidth);
        view.get_mapper()->set_vertex_label_flag(false);
    }
    ~Scene() {
        doc->RemoveView(&view);
        view.attach_host(nullptr);
    }

    TempFolder temp{"bench_view_paint"};
    plat::RegistryStore store;
    GKT_UndoSettings settings;
    GKT_DocServices services;
    GKT_OffscreenBuffer buffer;
    std::unique_ptr<GKT_Doc> doc;
    BenchHost host;
    GKT_ViewCAD view;
};

long ink_of(const plat::Image& screen) {
    long ink = 0;
    for (int y = 0; y < screen.height(); ++y)
        for (int x = 0; x < screen.width(); ++x) ink += screen.pixel(x, y) != plat::rgb(255, 255, 255);
    return ink;
}

void paint_bench(benchmark::State& state, double world_side) {
    Scene scene(world_side);
    plat::Image screen(kWidth, kHeight);
    for (auto _ : state) {
        // What the adapter makes for each paint event.
        plat::CairoDc dc(screen);
        dc.IntersectClipRect(0, 0, kWidth, kHeight);
        scene.view.paint(dc);
        benchmark::ClobberMemory();
    }
    state.counters["entities"] = kEntities;
    state.counters["ink_pixels"] = double(ink_of(screen));
}

// Zoomed out: every line in view.
void BM_ViewPaint100kZoomedOut(benchmark::State& state) { paint_bench(state, 1780.0); }
BENCHMARK(BM_ViewPaint100kZoomedOut)->Unit(benchmark::kMillisecond);

// Zoomed in: culling leaves about one line in a hundred.
void BM_ViewPaint100kZoomedIn(benchmark::State& state) { paint_bench(state, 100.0); }
BENCHMARK(BM_ViewPaint100kZoomedIn)->Unit(benchmark::kMillisecond);

// A zoom window's frame moving over the whole drawing: each move repaints
// the frame's old and new areas from the drawing kept at its start.
void BM_ViewPaint100kTrackerFrame(benchmark::State& state) {
    Scene scene(1780.0);
    plat::Image screen(kWidth, kHeight);
    int step = 0;
    for (auto _ : state) {
        const int x = 100 + step++ % 200;
        scene.view.drag_frame().set_frame({x, 100, x + 800, 700}, {1, 1});
        // The invalid areas of the move: the old frame and the new one.
        plat::CairoDc dc(screen);
        dc.IntersectClipRect(x - 1, 100, x + 801, 700);
        scene.view.paint(dc);
        benchmark::ClobberMemory();
    }
    state.counters["ink_pixels"] = double(ink_of(screen));
}
BENCHMARK(BM_ViewPaint100kTrackerFrame)->Unit(benchmark::kMillisecond);

// The meshed model in the model view, zoomed out to the whole of it, with
// the Display Options roll-up pointed at the view.
struct MeshedScene {
    MeshedScene() : model(100.0, 2, "bench_view_paint_mesh") {
        if (!model.error.empty()) return;
        view.attach_host(&host);
        model.doc->AddView(&view);
        view.OnInitialUpdate();
        const double cx = bench_document::kX0 + tunnel_model::kCentreX;
        const double cy = bench_document::kY0 + tunnel_model::kCentreY;
        const double w = 130.0, h = w * kHeight / kWidth;
        view.get_mapper()->set_visible_window(cx - w / 2, cy - h / 2, cx + w / 2, cy + h / 2);
        if (!rollup.Create()) return;
        rollup.SetTarget(&view.options(), &view);
        rollup.LoadFromTarget();
        box = rollup.GetDlgItem(CDisplayOptionsDialog::IDC_ELEMENT_NUMBERS);
    }
    ~MeshedScene() {
        rollup.DestroyWindow();
        if (model.doc) model.doc->RemoveView(&view);
        view.attach_host(nullptr);
    }
    void paint(plat::Image& screen) {
        plat::CairoDc dc(screen);
        dc.IntersectClipRect(0, 0, kWidth, kHeight);
        view.paint(dc);
        benchmark::ClobberMemory();
    }

    bench_document::MeshedTunnelDocument model;
    FakeWindowHost host{plat::Size{kWidth, kHeight}};
    CQuarvelView view;
    plat::fake::ScriptedDialogRunner runner;
    CDisplayOptionsDialog rollup{nullptr, nullptr};
    plat::DlgItem* box = nullptr;
};

// How the switch changes between paints: not at all, through the roll-up's
// box, or in the options directly; or the drawing made anew each time, with
// the numbers off or on.
enum class Toggle { none, roll_up, options, redraw, redraw_numbered };

void mesh_bench(benchmark::State& state, Toggle toggle) {
    MeshedScene scene;
    if (!scene.model.error.empty() || !scene.box) {
        state.SkipWithError(scene.model.error.empty() ? "the roll-up could not be made" : scene.model.error.c_str());
        return;
    }
    plat::Image screen(kWidth, kHeight);
    scene.view.options().element_numbers = toggle == Toggle::redraw_numbered;
    scene.paint(screen);
    GKT_EntityManager& manager = scene.model.doc->get_entity_manager();
    int numbered = 0;
    for (auto _ : state) {
        if (toggle == Toggle::roll_up) scene.rollup.user_click(*scene.box);
        if (toggle == Toggle::options) {
            scene.view.options().element_numbers = !scene.view.options().element_numbers;
            scene.view.Invalidate(true);
        }
        if (toggle == Toggle::redraw || toggle == Toggle::redraw_numbered) manager.set_draw_cache_mode(kBufferStale);
        scene.paint(screen);
        numbered += scene.view.options().element_numbers ? 1 : 0;
    }
    state.counters["elements"] = scene.model.elements;
    state.counters["numbered_paints"] = numbered;
}

void BM_MeshView100kRepaint(benchmark::State& state) { mesh_bench(state, Toggle::none); }
BENCHMARK(BM_MeshView100kRepaint)->Unit(benchmark::kMillisecond);

void BM_MeshView100kRedraw(benchmark::State& state) { mesh_bench(state, Toggle::redraw); }
BENCHMARK(BM_MeshView100kRedraw)->Unit(benchmark::kMillisecond);

void BM_MeshView100kRedrawNumbered(benchmark::State& state) { mesh_bench(state, Toggle::redraw_numbered); }
BENCHMARK(BM_MeshView100kRedrawNumbered)->Unit(benchmark::kMillisecond)->Iterations(2);

// An even count of toggles: as many paints with the numbers as without.
void BM_MeshView100kElementNumbersByApply(benchmark::State& state) { mesh_bench(state, Toggle::roll_up); }
BENCHMARK(BM_MeshView100kElementNumbersByApply)->Unit(benchmark::kMillisecond)->Iterations(4);

void BM_MeshView100kElementNumbersSetDirectly(benchmark::State& state) { mesh_bench(state, Toggle::options); }
BENCHMARK(BM_MeshView100kElementNumbersSetDirectly)->Unit(benchmark::kMillisecond)->Iterations(4);

}  // namespace
