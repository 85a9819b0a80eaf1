// The question before a boundary edit throws the mesh and the
// discretizations away, and the switch of the mesh's infinite elements.
#include "app/quarvel_doc.h"

#include <string>

#include "app/dialog_providers.h"
#include "app/product_app.h"
#include "framework/cad/view/app_services.h"
#include "framework/core/registry.h"
#include "model/meshes/stage_mesh.h"
#include "model/objects/settings/project_settings.h"

namespace {

constexpr char kAskResetMeshName[] = "Ask Reset Mesh";
constexpr char kResetQuestion[] =
    "Before editing or adding any boundary (with exception of Piezo Lines) the mesh and discretizations have to be "
    "reset.\n\n\n";
constexpr char kResetMeshQuestion[] = "Reset mesh and continue?";
constexpr char kResetDiscretizationsQuestion[] = "Reset discretizations and continue?";

}  // namespace

bool CQuarvelDoc::ConfirmResetMesh() {
    const bool meshed = stage_mesh_ != nullptr;
    const bool discretized = settings_ && settings_->IsDiscretized();
    if (!meshed && !discretized) return true;
    // A program without the dialog cannot ask: the edit goes on, and its
    // reset is one undo step as when the user said yes.
    const auto& ask = app_ ? app_->dialogs().analysis.reset_mesh : nullptr;
    if (ask && IsResetMeshPromptOn()) {
        const std::string message =
            meshed ? std::string(kResetQuestion) + kResetMeshQuestion : std::string(kResetDiscretizationsQuestion);
        bool dont_show = false;
        const bool ok = ask(message, dont_show);
        if (dont_show) SetResetMeshPromptOn(false);
        if (!ok) return false;
    }
    ResetMeshAndDiscretization(false, false);
    CommitEdit(meshed ? "Reset mesh and discretizations" : "Reset discretizations");
    return true;
}

bool CQuarvelDoc::IsResetMeshPromptOn() const {
    const plat::RegistryStore* store = services().store;
    if (!store || !app_) return true;
    GKT_Registry registry(*store);
    if (!registry.open_key(app_->get_registry_key(GKT_KEY_PROMPTS), false, plat::KEY_READ)) return true;
    return registry.read_int(kAskResetMeshName, 1) != 0;
}

void CQuarvelDoc::SetResetMeshPromptOn(bool on) {
    const plat::RegistryStore* store = services().store;
    if (!store || !app_) return;
    GKT_Registry registry(*store);
    if (registry.open_key(app_->get_registry_key(GKT_KEY_PROMPTS), true, plat::KEY_ALL_ACCESS))
        registry.write_int(kAskResetMeshName, on ? 1 : 0);
}

void CQuarvelDoc::AddInfiniteElements() {
    if (stage_mesh_) stage_mesh_->SetInfiniteElements(1);
}

void CQuarvelDoc::RemoveInfiniteElements() {
    if (stage_mesh_) stage_mesh_->SetInfiniteElements(0);
}
