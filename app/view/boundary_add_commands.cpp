#include <memory>
#include <utility>

#include "app/dialog_providers.h"
#include "app/main_frame.h"
#include "app/product_app.h"
#include "app/product_resources.h"
#include "app/quarvel_doc.h"
#include "app/view/quarvel_view.h"
#include "framework/cad/drawing/entity_manager.h"
#include "framework/entities/polyline_input.h"
#include "model/objects/boundaries/bound_excavation.h"
#include "model/objects/boundaries/bound_external.h"
#include "model/objects/boundaries/bound_joint_mat_helper.h"
#include "model/objects/settings/model_kinds.h"
#include "model/objects/settings/project_settings.h"
#include "plat/command.h"

namespace {

bool IsRadialMesh(const CQuarvelDoc* doc) {
    const CProjectSettings* settings = doc ? doc->GetSettings() : nullptr;
    return settings && settings->model_data().mesh_type == kSettingsMeshRadial;
}

bool HasExcavation(CQuarvelDoc& doc) {
    for (const CEntity* e : doc.get_entity_manager().entities())
        if (e->get_type_code() == kTypeExcavation) return true;
    return false;
}

}  // namespace

// Add Joint, Add Structural Interface and Add Piezometric Line open their
// dialogs first; without handlers they stay greyed until those come.
void CQuarvelView::add_boundary_commands() {
    using M = InteractiveMode;
    const auto checked = [this](unsigned id, M mode, auto enabled) {
        on_update(id, [this, mode, enabled](plat::CmdUI& ui) {
            ui.Enable(enabled());
            ui.SetCheck(GetMode() == mode);
        });
    };
    on_command(QV_CMD_ADD_EXCAVATION, [this] { OnAddExcavation(); });
    on_command(QV_CMD_ADD_EXTERNAL, [this] { OnAddExternal(); });
    on_command(QV_CMD_ADD_MATERIAL, [this] { OnAddMaterial(); });
    on_command(QV_CMD_ADD_STAGE, [this] { OnAddStage(); });
    checked(QV_CMD_ADD_EXCAVATION, M::AddExcavation, [] { return true; });
    checked(QV_CMD_ADD_EXTERNAL, M::AddExternal, [this] { return document() && !document()->GetExternalBoundary(); });
    checked(QV_CMD_ADD_MATERIAL, M::AddMaterialBoundary, [this] { return !IsRadialMesh(document()); });
    checked(QV_CMD_ADD_STAGE, M::AddStage, [this] { return !IsRadialMesh(document()); });
}

bool CQuarvelView::start_add_command(InteractiveMode mode, bool ask_reset) {
    CQuarvelDoc* doc = document();
    if (!doc) return false;
    const bool running = GetMode() == mode;
    doc->CancelOperation();
    if (running) return false;
    return !ask_reset || doc->ConfirmResetMesh();
}

void CQuarvelView::BeginBoundaryDrawing(InteractiveMode mode, std::unique_ptr<CPolyLine> boundary, bool closed) {
    CQuarvelDoc* doc = document();
    GKT_PolylineInput* input = doc ? doc->GetBoundaryInput() : nullptr;
    if (!input) return;
    input->set_target(std::move(boundary));
    input->set_closed(closed, false);
    input->set_lines_only(false);
    input->reset();
    doc->mode = static_cast<int>(mode);
    doc->mode_state = 12;
    doc->GetChangeFlags().MarkGeometryEdited();
    doc->TakeBoundarySnapshot();
    ShowModePrompt();
    RefreshCursor();
}

void CQuarvelView::OnAddExcavation() {
    if (!start_add_command(InteractiveMode::AddExcavation, true)) return;
    BeginBoundaryDrawing(InteractiveMode::AddExcavation, std::make_unique<CBound_Excavation>(), true);
}

void CQuarvelView::OnAddMaterial() {
    if (IsRadialMesh(document()) || !start_add_command(InteractiveMode::AddMaterialBoundary, true)) return;
    BeginBoundaryDrawing(InteractiveMode::AddMaterialBoundary, std::make_unique<CBound_Material>(), false);
}

void CQuarvelView::OnAddStage() {
    if (IsRadialMesh(document()) || !start_add_command(InteractiveMode::AddStage, true)) return;
    BeginBoundaryDrawing(InteractiveMode::AddStage, std::make_unique<CBound_Stage>(), false);
}

// Around excavations the dialog chooses a shape built at once or drawing;
// without excavations, or without the dialog, the boundary is drawn.
void CQuarvelView::OnAddExternal() {
    CQuarvelDoc* doc = document();
    if (!doc || (GetMode() != InteractiveMode::AddExternal && doc->GetExternalBoundary())) return;
    if (!start_add_command(InteractiveMode::AddExternal, false)) return;
    CProjectSettings* settings = doc->GetSettings();
    const auto* ask = app_ ? &app_->dialogs().analysis.create_external : nullptr;
    const bool around = ask && *ask && settings && HasExcavation(*doc);
    CAnalysisDialogs::CreateExternal choice;
    if (around) {
        choice.expansion_factor = settings->model_data().expansion_factor;
        if (!(*ask)(choice)) return;
    }
    doc->GetChangeFlags().MarkGeometryEdited();
    doc->TakeBoundarySnapshot();
    auto external = std::make_unique<CBound_External>();
    if (around) {
        external->SetCreationType(choice.type);
        settings->model_data().expansion_factor = choice.expansion_factor;
        external->SetExpansionFactor(choice.expansion_factor);
        if (choice.type != CBound_External::kCreateUserDefined) {
            if (IsRadialMesh(doc)) settings->model_data().mesh_type = kSettingsMeshGraded;
            if (doc->AddExternalBoundary(std::move(external), choice.type)) plat::execute_command(*this, QV_CMD_ZOOM_ALL);
            doc->UpdateAllViews(nullptr, 0, nullptr);
            return;
        }
    }
    BeginBoundaryDrawing(InteractiveMode::AddExternal, std::move(external), true);
}
