// The bolt commands of the model view (Add Bolt with its spot-bolt mode,
// Delete Bolts, Move Bolt Ends), the zooms, the toggles of the field-stress
// symbol, the ruler and the ground-elevation labels, the drawing aids, the
// selection filter, and the commands that open Display Options and Assign
// Properties.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "app/dialog_providers.h"
#include "app/main_frame.h"
#include "app/product_app.h"
#include "app/product_resources.h"
#include "app/quarvel_doc.h"
#include "app/view/mode_pick_filter.h"
#include "app/view/mode_table.h"
#include "app/view/quarvel_view.h"
#include "framework/cad/drawing/entity_manager.h"
#include "framework/cad/interaction/event.h"
#include "framework/cad/view/framework_ids.h"
#include "framework/entities/entity.h"
#include "framework/entities/entity_filter.h"
#include "framework/entities/polyline_input.h"
#include "framework/entities/view_mapper.h"
#include "model/meshes/material_mesh.h"
#include "model/objects/loads/bolt.h"
#include "model/objects/settings/field_stress_painter.h"
#include "model/objects/settings/ground_elevation_labels.h"
#include "model/objects/settings/model_kinds.h"
#include "model/objects/settings/project_settings.h"
#include "model/objects/tools/ruler.h"
#include "plat/command.h"
#include "plat/docview.h"

namespace {

using Mode = InteractiveMode;

constexpr double kZoomIn = 0.9;
// The drawing mode's line entry, where each bolt starts.
constexpr int kLineEntry = 12;
// Every boundary kind, piezometric lines included.
constexpr int kAnyBoundary = 0;
// The pick phase of a selection operation.
constexpr int kPickPhase = 2;

bool HasEntityOfType(CQuarvelDoc* doc, int type) {
    if (!doc) return false;
    const auto& entities = doc->get_entity_manager().entities();
    return std::any_of(entities.begin(), entities.end(), [type](const CEntity* e) { return e->get_type_code() == type; });
}

int StageCount(const CQuarvelDoc& doc) { return doc.GetSettings() ? doc.GetSettings()->analysis().GetStageCount() : 1; }

bool IsAxisymmetric(const CQuarvelDoc* doc) {
    return doc && doc->GetSettings() &&
           doc->GetSettings()->analysis().GetAnalysisType() == CAnalysisSettings::kAxisymmetric;
}

bool HasGravityFieldStress(const CQuarvelDoc* doc) {
    return doc && doc->GetSettings() &&
           doc->GetSettings()->loading().field_stress_type == CLoadingSettings::kGravityFieldStress;
}

// The kinds the running mode may pick that the model holds.
std::vector<int> PickableKindsPresent(CQuarvelDoc& doc, Mode mode) {
    std::vector<int> kinds;
    for (const int kind : CQuarvelDoc::GetPickableKinds(mode))
        if (doc.get_entity_manager().has_entity_of_kind(kind)) kinds.push_back(kind);
    return kinds;
}

}  // namespace

void CQuarvelView::add_utility_commands() {
    const auto* dialogs = app_ ? &app_->dialogs() : nullptr;

    // Add Bolt waits, greyed, for its dialog.
    on_command(QV_CMD_ADD_BOLT, [this] { OnAddBolt(); });
    on_update(QV_CMD_ADD_BOLT, [this, dialogs](plat::CmdUI& ui) {
        const CQuarvelDoc* doc = document();
        ui.Enable(dialogs && dialogs->properties.add_bolt && doc && !IsAxisymmetric(doc) &&
                  HasBoundaryOfKinds(kAnyBoundary));
        ui.SetCheck(GetMode() == Mode::AddBolt);
    });
    // Cancel before the first bolt is in, Done Adding Bolts after.
    on_update(QV_CMD_CANCEL_ADDING_BOLTS,
              [this](plat::CmdUI& ui) { ui.Enable(GetMode() == Mode::AddBolt && spot_bolt_count_ <= 0); });
    on_update(QV_CMD_DONE_ADDING_BOLTS,
              [this](plat::CmdUI& ui) { ui.Enable(GetMode() == Mode::AddBolt && spot_bolt_count_ > 0); });

    // Delete Bolts and Move Bolt Ends toggle their modes; deleting leaves
    // the boundaries' geometry as it is.
    for (const auto& [id, mode, geometry] : {std::tuple{QV_CMD_DELETE_BOLTS, Mode::DeleteBolts, false},
                                             std::tuple{QV_CMD_MOVE_BOLT_ENDS, Mode::MoveBoltEnds, true}}) {
        on_command(id, [this, mode = mode, geometry = geometry] {
            if (!end_for_node_command(mode)) return;
            document()->mode = static_cast<int>(mode);
            StartBoundaryPick(geometry);
        });
        on_update(id, [this, mode = mode](plat::CmdUI& ui) {
            ui.Enable(HasEntityOfType(document(), kTypeBolt));
            ui.SetCheck(GetMode() == mode);
        });
    }
    // A bolt's menu: the bolt the right click picked, deleted at once.
    on_command(QV_CMD_DELETE_BOLT_HERE, [this] {
        CQuarvelDoc* doc = document();
        CMainFrame* frame = main_frame();
        if (!doc || !frame || !GetContextObject()) return;
        doc->mode = static_cast<int>(Mode::DeleteBolts);
        StartBoundaryPick(false);
        frame->OnFinishOperation();
    });
    on_update(QV_CMD_DELETE_BOLT_HERE, [this](plat::CmdUI& ui) { ui.Enable(GetContextObject() != nullptr); });

    const auto always = [](plat::CmdUI& ui) { ui.Enable(true); };
    on_command(QV_CMD_ZOOM_ALL, [this] { OnZoomAll(); });
    on_command(QV_CMD_ZOOM_IN, [this] { OnZoomIn(); });
    on_command(QV_CMD_ZOOM_OUT, [this] { OnZoomOut(); });
    on_command(QV_CMD_ZOOM_EXCAVATION, [this] { OnZoomExcavation(); });
    on_update(QV_CMD_ZOOM_ALL, always);
    // The mapper ignores zooms while its fixed scale is on, and zooms in no
    // further than its finest scale: the items are greyed then.
    on_update(QV_CMD_ZOOM_IN, [this](plat::CmdUI& ui) {
        const GKT_ViewMapper& mapper = *get_mapper();
        ui.Enable(!mapper.is_fixed_scale() && mapper.can_zoom_in());
    });
    on_update(QV_CMD_ZOOM_OUT, [this](plat::CmdUI& ui) { ui.Enable(!get_mapper()->is_fixed_scale()); });
    on_update(QV_CMD_ZOOM_EXCAVATION,
              [this](plat::CmdUI& ui) { ui.Enable(HasEntityOfType(document(), kTypeExcavation)); });

    // The symbols of the field stress, the ruler and the ground elevations:
    // each command inverts its symbol's visibility, checked while it shows;
    // prepare readies the symbol first.
    const auto symbol_toggle = [this](unsigned id, CEntity* (*symbol_of)(CQuarvelDoc&),
                                      void (*prepare)(CQuarvelDoc&)) {
        on_command(id, [this, symbol_of, prepare] {
            CQuarvelDoc* doc = document();
            CEntity* symbol = doc ? symbol_of(*doc) : nullptr;
            if (!symbol) return;
            if (prepare) prepare(*doc);
            symbol->set_visible(!symbol->is_visible());
            doc->UpdateAllViews(nullptr, 0, nullptr);
        });
        on_update(id, [this, symbol_of](plat::CmdUI& ui) {
            CQuarvelDoc* doc = document();
            const CEntity* symbol = doc ? symbol_of(*doc) : nullptr;
            ui.Enable(symbol != nullptr);
            ui.SetCheck(symbol && symbol->is_visible());
        });
    };
    // The field-stress symbol takes the current settings.
    symbol_toggle(
        QV_CMD_STRESS_BLOCK, [](CQuarvelDoc& doc) -> CEntity* { return doc.GetStressBlock(); },
        [](CQuarvelDoc& doc) {
            if (doc.GetSettings()) doc.GetStressBlock()->SetFieldStress(&doc.GetSettings()->loading());
        });
    symbol_toggle(QV_CMD_RULER, [](CQuarvelDoc& doc) -> CEntity* { return doc.GetRuler(); }, nullptr);
    // The labels show elevations of the gravity field stress only.
    symbol_toggle(
        QV_CMD_GROUND_LEVEL,
        [](CQuarvelDoc& doc) -> CEntity* { return HasGravityFieldStress(&doc) ? doc.GetGroundElevation() : nullptr; },
        nullptr);

    // The framework's drawing-aid dialogs; typing then goes to the command line.
    const auto focus_prompt = [this] {
        if (CMainFrame* frame = main_frame()) frame->FocusPromptBar();
    };
    on_command(QV_CMD_GRID_SETTINGS, [this, focus_prompt] {
        if (CQuarvelDoc* doc = document()) doc->drawing_aid_dialog(0);
        focus_prompt();
    });
    on_command(QV_CMD_SNAP_SETTINGS, [this, focus_prompt] {
        if (CQuarvelDoc* doc = document()) doc->drawing_aid_dialog(1);
        focus_prompt();
    });
    on_command(QV_CMD_LIMITS, [this, focus_prompt] {
        settings_dialog(GKT_DIALOG_LIMITS);
        focus_prompt();
    });
    for (const unsigned id : {QV_CMD_GRID_SETTINGS, QV_CMD_SNAP_SETTINGS, QV_CMD_LIMITS}) on_update(id, always);

    // The selection filter, greyed while its dialog is missing.
    on_command(QV_CMD_SELECTION_FILTER, [this] { OnSelectionFilter(); });
    on_command(QV_CMD_SELECTION_FILTER_HERE, [this] { OnSelectionFilter(); });
    const auto several_kinds = [this, dialogs] {
        const CQuarvelDoc* doc = document();
        return dialogs && dialogs->analysis.selection_filter && doc &&
               CQuarvelDoc::GetPickableKinds(GetMode()).size() > 1;
    };
    on_update(QV_CMD_SELECTION_FILTER, [this, several_kinds](plat::CmdUI& ui) {
        ui.Enable(several_kinds() && document()->mode_state == kPickPhase);
    });
    on_update(QV_CMD_SELECTION_FILTER_HERE, [several_kinds](plat::CmdUI& ui) { ui.Enable(several_kinds()); });

    // The roll-ups wait, greyed, for their windows.
    on_command(QV_CMD_DISPLAY_OPTIONS, [this] { OnDisplayOptions(); });
    on_update(QV_CMD_DISPLAY_OPTIONS,
              [dialogs](plat::CmdUI& ui) { ui.Enable(dialogs && dialogs->services.display_options); });
    on_command(QV_CMD_ASSIGN_PROPERTIES, [this] {
        CQuarvelDoc* doc = document();
        CMainFrame* frame = main_frame();
        if (!doc || !frame) return;
        // A second Assign Properties closes the roll-up.
        const bool open = frame->rollup(RollupKind::assign) != nullptr;
        frame->OnCancelOperation();
        if (open) return;
        doc->mode = static_cast<int>(Mode::AssignOpen);
        frame->OpenAssignRollup(*doc);
    });
    on_update(QV_CMD_ASSIGN_PROPERTIES, [this, dialogs](plat::CmdUI& ui) {
        const CQuarvelDoc* doc = document();
        const CMainFrame* frame = main_frame();
        ui.Enable(dialogs && dialogs->properties.assign && doc && doc->GetMaterialMesh());
        ui.SetCheck(frame && frame->rollup(RollupKind::assign) != nullptr);
    });
}

void CQuarvelView::OnAddBolt() {
    CQuarvelDoc* doc = document();
    CMainFrame* frame = main_frame();
    const auto* ask = app_ ? &app_->dialogs().properties.add_bolt : nullptr;
    if (!doc || !frame) return;
    const bool running = GetMode() == Mode::AddBolt;
    frame->OnCancelOperation();
    if (running || !ask || !*ask) return;
    options_.groundwater_conditions = false;

    CBoltPatternParams& bolt = doc->GetToolSettings().single_bolt;
    const int stages = StageCount(*doc);
    CPropertyDialogs::AddBolt dialog;
    if (const CProjectSettings* settings = doc->GetSettings()) dialog.bolts = settings->model_data().bolts;
    dialog.stage_count = stages;
    dialog.property_index = bolt.property_index;
    dialog.install_stage = GetCurrentStage();
    dialog.remove_stage = bolt.remove_stage;
    dialog.remove = bolt.remove != 0;
    if (!(*ask)(dialog)) return;
    if (dialog.property_index < 0 || dialog.property_index >= int(dialog.bolts.size())) return;
    bolt.property_index = dialog.property_index;
    bolt.install_stage = std::clamp(dialog.install_stage, 0, stages - 1);
    bolt.remove = dialog.remove ? 1 : 0;
    // Without the switch the bolt is never removed, whatever the stages become.
    bolt.remove_stage = dialog.remove ? std::clamp(dialog.remove_stage, 0, kStageCount) : CSupport_Bolts::kNeverRemoved;
    bolt.bolt_type = dialog.bolts[std::size_t(dialog.property_index)].bolt_type;

    spot_bolt_count_ = -1;
    doc->mode = static_cast<int>(Mode::AddBolt);
    GKT_Event entering(kModeEntering, 0);
    DispatchModeEvent(entering);
}

void CQuarvelView::prepare_spot_bolt() {
    CQuarvelDoc* doc = document();
    GKT_PolylineInput* input = doc ? doc->GetBoundaryInput() : nullptr;
    if (!input) return;
    ++spot_bolt_count_;
    const CBoltPatternParams& tool = doc->GetToolSettings().single_bolt;
    auto bolt = std::make_unique<CSupport_Bolts>();
    bolt->SetPropertyIndex(tool.property_index);
    bolt->SetInstallStage(tool.install_stage);
    bolt->SetRemoveStage(tool.remove_stage);
    input->set_target(std::move(bolt));
    input->set_closed(false, false);
    input->set_lines_only(true);
    input->reset();
    doc->mode = static_cast<int>(Mode::AddBolt);
    doc->mode_state = kLineEntry;
    doc->GetChangeFlags().validate = 1;
    doc->TakeBoundarySnapshot();
    ShowModePrompt();
    RefreshCursor();
}

bool CQuarvelView::ModeAddSpotBolts(GKT_Event& event) {
    CQuarvelDoc* doc = document();
    if (!doc) return false;
    const int code = event.get_code();
    if (code == kModePopup) {
        event.set_prompt(kModeMenu, "AddSpotBolt");
        return true;
    }
    if (code == kModeEnter && spot_bolt_count_ > 0) {
        CMainFrame* frame = main_frame();
        if (!frame || frame->GetCommandText().find_first_not_of(" \t") == std::string::npos) {
            doc->CancelOperation();
            return true;
        }
    }
    bool taken = code == kModeEntering ? false : ModeDrawPolyline(event);
    // The drawing mode commits each bolt and ends; the next one follows.
    if (code == kModeEntering || (doc->mode == 0 && code != kModeEscape)) {
        prepare_spot_bolt();
        taken = true;
    }
    return taken;
}

void CQuarvelView::OnZoomAll() {
    if (!document()) return;
    FitZoomAll();
    Invalidate(true);
}

void CQuarvelView::FitZoomAll() {
    CQuarvelDoc* doc = document();
    if (!doc) return;
    if (fit_pending()) ZoomToExtents();
    GKT_ViewMapper& mapper = *get_mapper();
    GKT_ExtentsQuery query;
    DPoint top_left, bottom_right;
    doc->get_entity_manager().compute_extents(&mapper, query, top_left, bottom_right);
    const plat::Rect ruler = GetRulerMargins();
    query.grow_margins(ruler.left, ruler.top, ruler.right, ruler.bottom);
    plat::Rect margins;
    query.get_margins(margins.left, margins.top, margins.right, margins.bottom);
    mapper.zoom_to_window(top_left.x, top_left.y, bottom_right.x, bottom_right.y, this, &margins, true);
}

void CQuarvelView::OnZoomIn() {
    get_mapper()->zoom_by_factor(this, kZoomIn, nullptr);
    Invalidate(true);
}

void CQuarvelView::OnZoomOut() {
    get_mapper()->zoom_by_factor(this, kZoomStep, nullptr);
    Invalidate(true);
}

void CQuarvelView::OnZoomExcavation() {
    CQuarvelDoc* doc = document();
    if (!doc) return;
    GKT_ViewMapper& mapper = *get_mapper();
    GKT_ExtentsQuery query;
    query.set_mapper(&mapper);
    bool any = false;
    for (CEntity* e : doc->get_entity_manager().entities())
        if (e->get_type_code() == kTypeExcavation) {
            e->add_to_extents(query);
            any = true;
        }
    double left = 0, top = 0, right = 0, bottom = 0;
    query.get_box(left, top, right, bottom);
    if (!any || !(left <= right && bottom <= top)) {
        OnZoomAll();
        return;
    }
    mapper.zoom_to_window(left, top, right, bottom, this, nullptr, false);
    for (int i = 0; i < 3; ++i) OnZoomOut();
}

void CQuarvelView::OnSelectionFilter() {
    CQuarvelDoc* doc = document();
    const auto* ask = app_ ? &app_->dialogs().analysis.selection_filter : nullptr;
    if (!doc || !ask || !*ask) return;
    const Mode mode = GetMode();
    const CEntityFilter* filter = GetModePickFilter(*this, mode);
    if (!filter) return;
    CAnalysisDialogs::SelectionFilter dialog;
    for (const int kind : PickableKindsPresent(*doc, mode))
        dialog.kinds.push_back({kind, CQuarvelDoc::TypeNameOfKind(kind, false), filter->has_type(kind)});
    if (dialog.kinds.empty() || !(*ask)(dialog)) return;
    std::vector<int> kinds;
    for (const auto& kind : dialog.kinds)
        if (kind.selectable) kinds.push_back(kind.code);
    FilterSelection(*this, mode, kinds);
    doc->UpdateAllViews(nullptr, 0, nullptr);
}
