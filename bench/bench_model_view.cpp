// The model view drawing a meshed model of about 100,000 elements and 10
// stages in a full-HD window: the analysis mesh and the material mesh with
// their fills, the boundaries, zoomed out to the whole model and in to a
// tenth of it, the first paint (the off-screen cache made anew) and a
// repaint. The peer is the framework's CAD view painting the same document
// (the same meshes shown) in the same run: the model view's ratio to it is
// the cost of its pass (stage, switches, visibility put back) over the
// framework's drawing.
#include <memory>
#include <string>

#include <benchmark/benchmark.h>

#include "app/quarvel_doc.h"
#include "app/view/quarvel_view.h"
#include "bench/temp_folder.h"
#include "bench/tunnel_model.h"
#include "framework/cad/drawing/entity_manager.h"
#include "framework/cad/drawing/offscreen_buffer.h"
#include "framework/cad/view/view_cad.h"
#include "framework/entities/view_mapper.h"
#include "mesh/model/material_mesh.h"
#include "mesh/model/stage_mesh.h"
#include "model/objects/boundaries/bound_excavation.h"
#include "model/objects/boundaries/bound_external.h"
#include "model/objects/boundaries/tests/boundary_fixtures.h"
#include "plat/gdi.h"
#include "plat/image.h"
#include "plat/registry_store.h"
#include "plat/window.h"
#include "platform/testing/fake_window_host.h"

namespace {

constexpr int kStages = 10;
constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
// The origin of the real-world models.
constexpr double kX0 = 500000.0, kY0 = 4500000.0;

// The tunnel at real-world coordinates with its boundaries and both meshes:
// every region of material 1, the opening excavated from stage 5 on.
struct MeshedModel {
    MeshedModel() : store(temp.path / "registry") {
        undo.temp_folder = temp.path / "undo";
        undo.recovery_key = "Software\\Orvexa\\Bench\\";
        undo.settings_key = "Software\\Orvexa\\Bench\\Preferences";
        services.undo_settings = &undo;
        services.store = &store;
        services.shared_buffer = &buffer;
        doc = std::make_unique<CQuarvelDoc>(services);
        doc->OnNewDocument();
        doc->GetSettings()->analysis().SetNumStages(kStages);
        GKT_EntityManager& manager = doc->get_entity_manager();
        const double spacing = tunnel_model::SpacingForThousands(100.0);
        const tunnel_model::Tunnel tunnel = tunnel_model::Moved(tunnel_model::MakeTunnel(spacing), kX0, kY0);
        EnterBoundary(manager, std::make_unique<CBound_External>(), tunnel.outer);
        EnterBoundary(manager, std::make_unique<CBound_Excavation>(), tunnel.opening);

        auto materials = std::make_unique<CMaterialMesh>();
        auto analysis = std::make_unique<CStageMesh>(&manager);
        if (!tunnel_model::MeshTunnel(*materials, spacing, false, kX0, kY0) ||
            !tunnel_model::MeshTunnel(*analysis, spacing, false, kX0, kY0)) {
            error = "the tunnel could not be meshed";
            return;
        }
        const auto region = [&](double x, double y, int material, int stage) {
            materials->AssignMaterialToRegions(kX0 + x - 0.01, kY0 + y + 0.01, kX0 + x + 0.01, kY0 + y - 0.01, true,
                                               material, stage, true);
        };
        region(20.0, 15.0, 1, 0);
        region(20.0, 55.0, 2, 0);
        region(tunnel_model::kCentreX, tunnel_model::kCentreY, 1, 0);
        region(tunnel_model::kCentreX, tunnel_model::kCentreY, 0, 5);
        analysis->CopyMaterialsFrom(materials.get());
        elements = analysis->GetElementCount();
        CStageMesh* stage_mesh = analysis.get();
        manager.add_entity(analysis.release(), false);
        doc->TakeMeshes(stage_mesh, std::move(materials), nullptr);
        manager.sort_by_draw_order();
    }

    TempFolder temp{"bench_model_view"};
    plat::RegistryStore store;
    GKT_UndoSettings undo;
    GKT_DocServices services;
    GKT_OffscreenBuffer buffer;
    std::unique_ptr<CQuarvelDoc> doc;
    int elements = 0;
    std::string error;
};

MeshedModel& Model() {
    static MeshedModel model;
    return model;
}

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
    }
    ~Shown() {
        model.doc->RemoveView(&view);
        view.attach_host(nullptr);
    }
    MeshedModel& model;
    FakeWindowHost host{plat::Size{kWidth, kHeight}};
    View view;
};

template <class View>
void Paint(benchmark::State& state, double world_width, bool first) {
    MeshedModel& model = Model();
    if (!model.error.empty()) {
        state.SkipWithError(model.error.c_str());
        return;
    }
    Shown<View> shown(model, world_width);
    plat::Image screen(kWidth, kHeight);
    GKT_EntityManager& manager = model.doc->get_entity_manager();
    // The model view shows the material mesh only in place of the analysis
    // mesh: the peer draws the same.
    model.doc->GetMaterialMesh()->set_visible(false);
    for (auto _ : state) {
        // A first paint makes the shared off-screen cache anew.
        if (first) manager.set_draw_cache_mode(kBufferStale);
        plat::CairoDc dc(screen);
        dc.IntersectClipRect(0, 0, kWidth, kHeight);
        shown.view.paint(dc);
        benchmark::ClobberMemory();
    }
    state.counters["elements"] = model.elements;
}

// The whole model in view, and a window of 12 units across the opening.
constexpr double kZoomedOut = 130.0, kZoomedIn = 12.0;

void BM_ModelView_ZoomedOut_Repaint(benchmark::State& s) { Paint<CQuarvelView>(s, kZoomedOut, false); }
void BM_CadView_ZoomedOut_Repaint(benchmark::State& s) { Paint<GKT_ViewCAD>(s, kZoomedOut, false); }
void BM_ModelView_ZoomedOut_FirstPaint(benchmark::State& s) { Paint<CQuarvelView>(s, kZoomedOut, true); }
void BM_CadView_ZoomedOut_FirstPaint(benchmark::State& s) { Paint<GKT_ViewCAD>(s, kZoomedOut, true); }
void BM_ModelView_ZoomedIn_Repaint(benchmark::State& s) { Paint<CQuarvelView>(s, kZoomedIn, false); }
void BM_CadView_ZoomedIn_Repaint(benchmark::State& s) { Paint<GKT_ViewCAD>(s, kZoomedIn, false); }
void BM_ModelView_ZoomedIn_FirstPaint(benchmark::State& s) { Paint<CQuarvelView>(s, kZoomedIn, true); }
void BM_CadView_ZoomedIn_FirstPaint(benchmark::State& s) { Paint<GKT_ViewCAD>(s, kZoomedIn, true); }

BENCHMARK(BM_ModelView_ZoomedOut_Repaint)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CadView_ZoomedOut_Repaint)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ModelView_ZoomedOut_FirstPaint)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CadView_ZoomedOut_FirstPaint)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ModelView_ZoomedIn_Repaint)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CadView_ZoomedIn_Repaint)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ModelView_ZoomedIn_FirstPaint)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CadView_ZoomedIn_FirstPaint)->Unit(benchmark::kMillisecond);

}  // namespace
