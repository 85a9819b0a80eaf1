// The model view drawing a meshed model of about 100,000 elements and 10
// stages in a full-HD window: the analysis mesh and the material mesh with
// their fills, the boundaries, zoomed out to the whole model and in to a
// tenth of it, the first paint (the off-screen cache made anew) and a
// repaint. The peer is the framework's CAD view painting the same document
// (the same meshes shown) in the same run: the model view's ratio to it is
// the cost of its pass (stage, switches, visibility put back) over the
// framework's drawing. A pan step is one move of a pan drag through the
// mapper's tracker, as the Pan mode sends it, and the repaint it asks for.
// A repaint with every vertex of every boundary labelled with its
// coordinates stands beside the plain repaint of the same view.
#include <memory>
#include <string>

#include <benchmark/benchmark.h>

#include "app/quarvel_doc.h"
#include "app/view/quarvel_view.h"
#include "bench/meshed_tunnel_document.h"
#include "bench/tunnel_model.h"
#include "framework/cad/drawing/entity_manager.h"
#include "framework/cad/view/view_cad.h"
#include "framework/entities/poly_line.h"
#include "framework/entities/view_mapper.h"
#include "model/meshes/stage_mesh.h"
#include "plat/gdi.h"
#include "plat/image.h"
#include "plat/window.h"
#include "platform/testing/fake_window_host.h"

namespace {

constexpr int kStages = 10;
constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

using MeshedModel = bench_document::MeshedTunnelDocument;
using bench_document::kX0;
using bench_document::kY0;

MeshedModel& Model() {
    static MeshedModel model(100.0, kStages, "bench_model_view");
    return model;
}

// The whole model in view, and a window of 12 units across the opening.
constexpr double kZoomedOut = 130.0, kZoomedIn = 12.0;

// A view of the model on the bench's window, showing world_width units
// across the model's centre at the stage.
template <class View>
struct Shown {
    Shown(MeshedModel& model, double world_width) : model(model) {
        view.attach_host(&host);
        model.doc->AddView(&view);
        view.OnInitialUpdate();
        const double cx = kX0 + tunnel_model::kCentreX, cy = kY0 + tunnel_model::kCentreY;
        const double height = world_width * kHeight / kWidth;
        view.get_mapper()->set_visible_window(cx - world_width / 2, cy - height / 2, cx + world_width / 2,
                                              cy + height / 2);
        // The model view shows the material mesh only in place of the
        // analysis mesh: the peer draws the same.
        model.doc->GetMaterialMesh()->set_visible(false);
    }
    ~Shown() {
        model.doc->RemoveView(&view);
        view.attach_host(nullptr);
    }
    MeshedModel& model;
    FakeWindowHost host{plat::Size{kWidth, kHeight}};
    View view;
};

// The model, or null with the benchmark skipped when it could not be made.
MeshedModel* ReadyModel(benchmark::State& state) {
    MeshedModel& model = Model();
    if (!model.error.empty()) {
        state.SkipWithError(model.error.c_str());
        return nullptr;
    }
    state.counters["elements"] = model.elements;
    return &model;
}

template <class View>
void PaintWhole(Shown<View>& shown, plat::Image& screen) {
    plat::CairoDc dc(screen);
    dc.IntersectClipRect(0, 0, kWidth, kHeight);
    shown.view.paint(dc);
    benchmark::ClobberMemory();
}

template <class View>
void Paint(benchmark::State& state, double world_width, bool first) {
    MeshedModel* model = ReadyModel(state);
    if (!model) return;
    Shown<View> shown(*model, world_width);
    plat::Image screen(kWidth, kHeight);
    GKT_EntityManager& manager = model->doc->get_entity_manager();
    for (auto _ : state) {
        // A first paint makes the shared off-screen cache anew.
        if (first) manager.set_draw_cache_mode(kBufferStale);
        PaintWhole(shown, screen);
    }
}

// One pan drag held over the whole model: each step moves the cursor by a
// few pixels (back and forth, so the model stays in view) and repaints.
template <class View>
void PanStep(benchmark::State& state, double world_width) {
    MeshedModel* model = ReadyModel(state);
    if (!model) return;
    Shown<View> shown(*model, world_width);
    plat::Image screen(kWidth, kHeight);
    GKT_ViewMapper* mapper = shown.view.get_mapper();
    constexpr int kX = kWidth / 2, kY = kHeight / 2, kStep = 7;
    mapper->track_pan_drag(GKT_TRACK_LEFT_BUTTON_DOWN, &shown.view, kX, kY);
    int step = 0;
    for (auto _ : state) {
        const int dx = (++step & 1) ? kStep : 0;
        mapper->track_pan_drag(GKT_TRACK_MOUSE_MOVE, &shown.view, kX + dx, kY + dx);
        PaintWhole(shown, screen);
    }
    mapper->track_pan_drag(GKT_TRACK_LEFT_BUTTON_UP, &shown.view, kX, kY);
}

// Every boundary's vertices labelled, as Show All of Show Coordinates does.
void RepaintLabelled(benchmark::State& state, double world_width) {
    MeshedModel* model = ReadyModel(state);
    if (!model) return;
    Shown<CQuarvelView> shown(*model, world_width);
    plat::Image screen(kWidth, kHeight);
    GKT_EntityManager& manager = model->doc->get_entity_manager();
    int labelled = 0;
    for (CEntity* e : manager.entities())
        if (dynamic_cast<CPolyLine*>(e)) {
            e->set_show_vertex_coords(true);
            labelled += dynamic_cast<CPolyLine*>(e)->get_vertex_count();
        }
    state.counters["labels"] = labelled;
    manager.set_draw_cache_mode(kBufferStale);
    for (auto _ : state) PaintWhole(shown, screen);
    for (CEntity* e : manager.entities()) e->set_show_vertex_coords(false);
    manager.set_draw_cache_mode(kBufferStale);
}

void BM_ModelView_ZoomedOut_Repaint(benchmark::State& s) { Paint<CQuarvelView>(s, kZoomedOut, false); }
void BM_ModelView_ZoomedOut_RepaintAllLabelled(benchmark::State& s) { RepaintLabelled(s, kZoomedOut); }
void BM_CadView_ZoomedOut_Repaint(benchmark::State& s) { Paint<GKT_ViewCAD>(s, kZoomedOut, false); }
void BM_ModelView_ZoomedOut_FirstPaint(benchmark::State& s) { Paint<CQuarvelView>(s, kZoomedOut, true); }
void BM_CadView_ZoomedOut_FirstPaint(benchmark::State& s) { Paint<GKT_ViewCAD>(s, kZoomedOut, true); }
void BM_ModelView_ZoomedIn_Repaint(benchmark::State& s) { Paint<CQuarvelView>(s, kZoomedIn, false); }
void BM_CadView_ZoomedIn_Repaint(benchmark::State& s) { Paint<GKT_ViewCAD>(s, kZoomedIn, false); }
void BM_ModelView_ZoomedIn_FirstPaint(benchmark::State& s) { Paint<CQuarvelView>(s, kZoomedIn, true); }
void BM_CadView_ZoomedIn_FirstPaint(benchmark::State& s) { Paint<GKT_ViewCAD>(s, kZoomedIn, true); }
void BM_ModelView_ZoomedOut_PanStep(benchmark::State& s) { PanStep<CQuarvelView>(s, kZoomedOut); }
void BM_CadView_ZoomedOut_PanStep(benchmark::State& s) { PanStep<GKT_ViewCAD>(s, kZoomedOut); }

BENCHMARK(BM_ModelView_ZoomedOut_Repaint)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ModelView_ZoomedOut_RepaintAllLabelled)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CadView_ZoomedOut_Repaint)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ModelView_ZoomedOut_FirstPaint)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CadView_ZoomedOut_FirstPaint)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ModelView_ZoomedIn_Repaint)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CadView_ZoomedIn_Repaint)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ModelView_ZoomedIn_FirstPaint)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CadView_ZoomedIn_FirstPaint)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ModelView_ZoomedOut_PanStep)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CadView_ZoomedOut_PanStep)->Unit(benchmark::kMillisecond);

}  // namespace
