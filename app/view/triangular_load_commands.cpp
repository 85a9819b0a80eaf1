// A triangular distributed load placed by two vertex picks: the load from
// the load dialog goes into a traction group of its own, which follows the
// mouse from the start vertex and takes the boundary segments up to the end
// vertex; Escape deletes it.
#include <memory>
#include <string>

#include "app/dialog_providers.h"
#include "app/main_frame.h"
#include "app/product_app.h"
#include "app/product_resources.h"
#include "app/quarvel_doc.h"
#include "app/view/mode_table.h"
#include "app/view/quarvel_view.h"
#include "framework/cad/drawing/entity_manager.h"
#include "framework/cad/interaction/event.h"
#include "framework/core/units.h"
#include "framework/entities/view_mapper.h"
#include "model/meshes/stage_mesh.h"
#include "model/objects/loads/traction_group.h"
#include "model/objects/settings/model_kinds.h"
#include "model/objects/settings/project_settings.h"
#include "plat/command.h"
#include "plat/text.h"

namespace {

using M = InteractiveMode;

constexpr int kPickPhase = 2;
constexpr int kEndVertex = 9;

// The load types whose direction turns round.
bool HasFlip(int type) {
    return type == CDistributedLoad::kNormal || type == CDistributedLoad::kVertical ||
           type == CDistributedLoad::kHorizontal || type == CDistributedLoad::kLocalAngle;
}

}  // namespace

void CQuarvelView::add_triangular_load_commands() {
    on_command(QV_CMD_ADD_TRIANGULAR_LOAD, [this] { OnAddTriangularLoad(); });
    on_update(QV_CMD_ADD_TRIANGULAR_LOAD, [this](plat::CmdUI& ui) {
        CQuarvelDoc* doc = document();
        ui.Enable(doc && doc->GetStageMesh() && app_ && app_->dialogs().analysis.add_load);
        ui.SetCheck(GetMode() == M::AddTriangularLoad);
    });
    on_command(QV_CMD_FLIP_LOAD_ANGLE, [this] { OnFlipAngle(); });
    on_update(QV_CMD_FLIP_LOAD_ANGLE, [this](plat::CmdUI& ui) {
        CDistributedLoad load;
        const bool can = CanFlipTriangularLoad(load);
        ui.Enable(can);
        ui.SetCheck(can && load.flip_angle != 0);
    });
}

void CQuarvelView::OnAddTriangularLoad() {
    CQuarvelDoc* doc = document();
    if (!app_ || !end_for_node_command(M::AddTriangularLoad)) return;
    const auto& dialog = app_->dialogs().analysis.add_load;
    CProjectSettings* settings = doc->GetSettings();
    if (!dialog || !settings || !doc->GetStageMesh()) return;
    show_load_options();
    CDistributedLoad& current = doc->GetToolSettings().distributed_load;
    current.triangular = 1;
    current.is_groundwater = 0;
    current.is_staged = 0;
    CAnalysisDialogs::LoadAdd add;
    add.unit_system = doc->get_units().get_system();
    add.stage_count = settings->analysis().GetStageCount();
    add.load = current;
    if (!dialog(add)) return;
    current = add.load;
    auto group = std::make_unique<CQuarvel_TractionGroup>();
    group->SetLoad(*settings, current);
    temporary_group_ = group.get();
    // Not yet the model's: the views hear of it once it is placed.
    doc->get_entity_manager().add_entity(group.release(), false);
    doc->mode = static_cast<int>(M::AddTriangularLoad);
    BeginPickPhase();
}

void CQuarvelView::remove_temporary_group() {
    CQuarvelDoc* doc = document();
    CQuarvel_TractionGroup* group = temporary_group_;
    temporary_group_ = nullptr;
    if (!doc || !group) return;
    CProjectSettings* settings = doc->GetSettings();
    if (settings) settings->DistributedLoadTable().erase(group->GetGroupId());
    doc->get_entity_manager().remove_entity(group, false);
}

bool CQuarvelView::CanFlipTriangularLoad(CDistributedLoad& load) const {
    const CQuarvelDoc* doc = document();
    const CProjectSettings* settings = doc ? doc->GetSettings() : nullptr;
    if (!settings || !temporary_group_ || GetMode() != M::AddTriangularLoad || doc->mode_state != kEndVertex)
        return false;
    const CDistributedLoad* record = settings->FindDistributedLoad(temporary_group_->GetGroupId());
    if (!record || !HasFlip(record->type)) return false;
    load = *record;
    return true;
}

void CQuarvelView::OnFlipAngle() {
    CDistributedLoad load;
    if (!CanFlipTriangularLoad(load)) return;
    load.flip_angle = load.flip_angle ? 0 : 1;
    CQuarvelDoc* doc = document();
    doc->GetSettings()->SetDistributedLoad(temporary_group_->GetGroupId(), load);
    ShowModePrompt();
    doc->UpdateAllViews(nullptr, 0, nullptr);
}

bool CQuarvelView::ModeTriangularLoad(GKT_Event& event) {
    CQuarvelDoc* doc = document();
    CProjectSettings* settings = doc->GetSettings();
    CMainFrame* frame = main_frame();
    const int code = event.get_code();
    const int state = doc->mode_state;
    switch (code) {
    case kModeButtonDown:
    case kModeButtonUp:
    case kModeMove: {
        if (!temporary_group_ || !settings) return true;
        if (state == kPickPhase) {
            if (PickByWindow(event) &&
                temporary_group_->StartTracking(doc->get_entity_manager(), kSlotBoundariesExceptJoints)) {
                doc->mode_state = kEndVertex;
                ShowModePrompt();
            }
        } else if (state == kEndVertex) {
            // A typed end vertex comes with its point; a click gives a pixel's.
            DPoint point = event.has_world_point() ? event.get_world_point()
                                                   : get_mapper()->device_to_world(event.get_device_point());
            temporary_group_->OnMouseMove(point, *settings, get_mapper());
            if (code == kModeButtonDown &&
                temporary_group_->FinishTracking(*settings, doc->get_entity_manager(), doc->GetStageMesh())) {
                // The group is the model's from here on.
                temporary_group_ = nullptr;
                doc->GetChangeFlags().Clear();
                doc->GetChangeFlags().loads = 1;
                doc->CommitEdit(CQuarvel_TractionGroup::GetActionName());
                if (frame) frame->OnCancelOperation();
            }
        }
        doc->UpdateAllViews(nullptr, 0, nullptr);
        return true;
    }
    case kModeEnter: {
        const std::string typed = frame ? frame->GetCommandText() : std::string();
        CDistributedLoad load;
        if (plat::equal_ignoring_ascii_case(typed, "f") && CanFlipTriangularLoad(load)) OnFlipAngle();
        return true;
    }
    case kModeEscape:
        // The main frame's reset follows.
        remove_temporary_group();
        return false;
    case kModeOptions: {
        CDistributedLoad load;
        event.set_prompt_text(CanFlipTriangularLoad(load) ? "f=flip angle, esc=cancel" : "esc=cancel");
        return true;
    }
    default: return AnswerFromModeTable(GetMode(), state, event);
    }
}
