// The commands that discretize and mesh the model and take both away again;
// each is one undo step named by what it did.
#include <string>

#include "app/main_frame.h"
#include "app/mesh_command_progress.h"
#include "app/product_resources.h"
#include "app/quarvel_doc.h"
#include "app/view/quarvel_view.h"
#include "framework/cad/drawing/entity_manager.h"
#include "mesh/generator/mesh_options.h"
#include "model/objects/settings/model_kinds.h"
#include "model/objects/settings/project_settings.h"
#include "plat/command.h"

namespace {

bool is_discretized(const CQuarvelDoc& doc) { return doc.GetSettings() && doc.GetSettings()->IsDiscretized(); }

}  // namespace

bool CQuarvelView::CanDiscretize(CQuarvelDoc& doc) {
    const CProjectSettings* settings = doc.GetSettings();
    if (!settings || settings->IsDiscretized()) return false;
    int excavations = 0, externals = 0, others = 0;
    for (CEntity* e : doc.get_entity_manager().entities()) {
        switch (e->get_type_code()) {
        case kTypeExcavation: ++excavations; break;
        case kTypeExternal: ++externals; break;
        case kTypeStage:
        case kTypeMaterial:
        case kTypeJoint:
        case kTypeStructuralInterface: ++others; break;
        default: break;
        }
    }
    // The radial mesher builds its own external boundary.
    if (settings->model_data().mesh_type == kSettingsMeshRadial)
        return excavations == 1 && externals == 0 && others == 0;
    return externals > 0;
}

void CQuarvelView::add_mesh_commands() {
    const auto begin = [this]() -> CQuarvelDoc* {
        if (CMainFrame* frame = main_frame()) frame->OnCancelOperation();
        return document();
    };
    on_command(QV_CMD_DISCRETIZE, [begin] {
        CQuarvelDoc* doc = begin();
        if (doc && doc->Discretize()) doc->CommitEdit("Discretize all boundaries");
    });
    on_command(QV_CMD_DISCRETIZE_AND_MESH, [begin] {
        CQuarvelDoc* doc = begin();
        if (!doc) return;
        CMeshCommandProgress progress;
        doc->DiscretizeAndMeshModel(progress);
    });
    on_command(QV_CMD_MESH, [begin] {
        CQuarvelDoc* doc = begin();
        if (!doc) return;
        CMeshCommandProgress progress;
        doc->MeshModel(progress);
    });
    on_command(QV_CMD_REMOVE_MESH, [begin] {
        CQuarvelDoc* doc = begin();
        if (!doc) return;
        const bool meshed = doc->GetStageMesh() != nullptr;
        const bool discretized = is_discretized(*doc);
        doc->ResetMeshAndDiscretization(false, true);
        if (meshed && discretized)
            doc->CommitEdit("Reset mesh and discretizations");
        else if (meshed)
            doc->CommitEdit("Reset mesh");
        else if (discretized)
            doc->CommitEdit("Reset discretizations");
    });
    for (const unsigned id : {QV_CMD_DISCRETIZE, QV_CMD_DISCRETIZE_AND_MESH})
        on_update(id, [this](plat::CmdUI& ui) {
            CQuarvelDoc* doc = document();
            ui.Enable(doc && CanDiscretize(*doc));
        });
    on_update(QV_CMD_MESH, [this](plat::CmdUI& ui) {
        CQuarvelDoc* doc = document();
        ui.Enable(doc && is_discretized(*doc) && !doc->GetStageMesh());
    });
    on_update(QV_CMD_REMOVE_MESH, [this](plat::CmdUI& ui) {
        CQuarvelDoc* doc = document();
        ui.Enable(doc && is_discretized(*doc));
    });
}
