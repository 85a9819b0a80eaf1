// Mesh Setup: the command that opens and closes its window, and the two
// modes in which the user picks and draws discretization regions while the
// window is open.
#include <vector>

#include "app/main_frame.h"
#include "app/mesh_setup_window.h"
#include "app/product_app.h"
#include "app/product_resources.h"
#include "app/quarvel_doc.h"
#include "app/view/mode_table.h"
#include "app/view/quarvel_view.h"
#include "framework/cad/drawing/entity_manager.h"
#include "framework/cad/interaction/event.h"
#include "framework/entities/view_mapper.h"
#include "model/meshes/material_mesh.h"
#include "model/objects/boundaries/discretization.h"
#include "model/objects/settings/model_kinds.h"
#include "plat/command.h"

namespace {

bool mesh_setup_running(const CQuarvelDoc& doc) {
    return doc.mode >= static_cast<int>(InteractiveMode::MeshSetupOpen) &&
           doc.mode <= static_cast<int>(InteractiveMode::MeshSetupNewRegion);
}

CMeshSetupWindow* mesh_setup_window(CMainFrame* frame) {
    return frame ? dynamic_cast<CMeshSetupWindow*>(frame->rollup(RollupKind::mesh_setup)) : nullptr;
}

bool is_mouse(const GKT_Event& event) {
    const int code = event.get_code();
    return code == kModeButtonDown || code == kModeButtonUp || code == kModeMove;
}

}  // namespace

void CQuarvelView::add_mesh_setup_commands() {
    on_command(QV_CMD_MESH_SETUP, [this] {
        CQuarvelDoc* doc = document();
        CMainFrame* frame = main_frame();
        if (!doc || !frame) return;
        // A second Mesh Setup closes the window: the cancel does.
        const bool open = mesh_setup_running(*doc);
        frame->OnCancelOperation();
        if (open) return;
        if (CEnt_Discretization* regions = doc->GetDiscretization(); regions && regions->GetRegionCount() == 0)
            doc->SetAutomaticDiscretization(*regions);
        doc->mode = static_cast<int>(InteractiveMode::MeshSetupOpen);
        doc->mode_state = 0;
        frame->OpenMeshSetupRollup(*doc);
        if (!frame->rollup(RollupKind::mesh_setup)) doc->mode = 0;
        RefreshCursor();
    });
    on_update(QV_CMD_MESH_SETUP, [this](plat::CmdUI& ui) {
        CQuarvelDoc* doc = document();
        GKT_EntityManager* manager = doc ? &doc->get_entity_manager() : nullptr;
        const bool boundary = manager && (manager->has_entity(kDrawOrderBoundary, kTypeExternal, kAnyGroup) ||
                                          manager->has_entity(kDrawOrderBoundary, kTypeExcavation, kAnyGroup));
        // Greyed while no window is there to open.
        ui.Enable(boundary && app_ && app_->dialogs().analysis.mesh_setup);
        ui.SetCheck(doc && mesh_setup_running(*doc));
    });
}

bool CQuarvelView::ModeMeshSetupPickRegions(GKT_Event& event) {
    CQuarvelDoc* doc = document();
    if (!is_mouse(event)) return AnswerFromModeTable(GetMode(), doc->mode_state, event);
    PickWindow window;
    if (!TrackPickWindow(event, window)) return true;
    if (window.click) {
        double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        get_mapper()->get_pick_rect(event.get_device_point(), x1, y1, x2, y2);
        window.corner1 = {x1, y1};
        window.corner2 = {x2, y2};
    }
    if (CEnt_Discretization* regions = doc->GetDiscretization())
        regions->ToggleRegionsInBox(window.corner1, window.corner2);
    if (CMeshSetupWindow* setup = mesh_setup_window(main_frame())) setup->SyncSelectionFromModel();
    doc->UpdateAllViews(nullptr, 0, nullptr);
    return true;
}

bool CQuarvelView::ModeMeshSetupNewRegion(GKT_Event& event) {
    CQuarvelDoc* doc = document();
    if (!is_mouse(event)) return AnswerFromModeTable(GetMode(), doc->mode_state, event);
    PickWindow window;
    if (!TrackPickWindow(event, window)) return true;
    CEnt_Discretization* regions = doc->GetDiscretization();
    CMeshSetupWindow* setup = mesh_setup_window(main_frame());
    if (!regions || !setup) return true;
    double length = -1.0;
    setup->ValidateLastRowCell(length);
    bool added = false;
    if (window.click) {
        // A click takes the outline of the material region under it.
        const CMaterialMesh* materials = doc->GetMaterialMesh();
        std::vector<DPoint> outline;
        if (materials && materials->FindRegionAt(get_mapper()->device_to_world(event.get_device_point()), outline)) {
            CPointList points;
            for (const DPoint& p : outline) points.append(p);
            added = regions->AddRegion(points, length, -1.0);
        }
    } else {
        added = regions->AddRectangleRegion(window.corner1, window.corner2, length, -1.0);
    }
    if (!added) return true;
    setup->AddRegionRow();
    doc->mode = static_cast<int>(InteractiveMode::MeshSetupPickRegions);
    RefreshCursor();
    doc->UpdateAllViews(nullptr, 0, nullptr);
    return true;
}
