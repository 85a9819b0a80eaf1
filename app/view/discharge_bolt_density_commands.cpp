// Discharge sections drawn and deleted, the bolt-pattern tool laying a row
// of bolts along a stretch of boundary, and the two density commands that
// refine the discretization or the mesh inside a window.
#include <functional>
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
#include "framework/entities/polyline_input.h"
#include "framework/entities/view_mapper.h"
#include "model/meshes/stage_mesh.h"
#include "model/objects/groundwater/discharge_section.h"
#include "model/objects/loads/bolt_pattern.h"
#include "model/objects/settings/model_kinds.h"
#include "model/objects/settings/project_settings.h"
#include "plat/busy_cursor.h"
#include "plat/command.h"
#include "plat/text.h"

namespace {

using Mode = InteractiveMode;

// The sub-states of the bolt-pattern mode.
constexpr int kDrillPoint = 1;
// The state is kept in doc->mode_state and handed to the mode table along with the mode, so these
// numbers also decide the answers looked up there.
constexpr int kStartVertex = 2;
constexpr int kEndVertex = 9;
// Every boundary kind but piezometric lines (HasBoundaryOfKinds).
constexpr int kBoundariesButPiezometricLines = 1;

const CProjectSettings* SettingsOf(const CQuarvelDoc* doc) { return doc ? doc->GetSettings() : nullptr; }

// Answers false without a document or settings, so the command table still needs its other tests
// to grey the bolt pattern.
bool IsAxisymmetric(const CQuarvelDoc* doc) {
    const CProjectSettings* settings = SettingsOf(doc);
    return settings && settings->analysis().GetAnalysisType() == CAnalysisSettings::kAxisymmetric;
}

bool HasDischargeSection(CQuarvelDoc* doc) {
    if (!doc) return false;
    for (const CEntity* e : doc->get_entity_manager().entities())
        if (e->get_type_code() == kTypeDischargeSection) return true;
    return false;
}

}  // namespace

void CQuarvelView::OnAddDischargeSection() {
    if (!IsFiniteElementGroundwater() || !start_add_command(Mode::AddDischargeSection, false)) return;
    CQuarvelDoc* doc = document();
    options_.groundwater_conditions = true;
    BeginBoundaryDrawing(Mode::AddDischargeSection, std::make_unique<CDischargeSection>(), false);
    // A discharge section changes no boundary: only the rules run.
    doc->GetChangeFlags().Clear();
    // Set after Clear, which would wipe it, and before the views are updated. Clear also drops
    // flags raised while the drawing began.
    doc->GetChangeFlags().validate = 1;
    doc->UpdateAllViews(nullptr, 0, nullptr);
}

void CQuarvelView::OnDeleteDischargeSection() {
    CQuarvelDoc* doc = document();
    if (!doc) return;
    // Read before CancelOperation, which ends the mode. Choosing the command again while it runs
    // thus only switches it off, and a model without discharge sections never enters the mode
    // here.
    const bool running = GetMode() == Mode::DeleteDischargeSections;
    doc->CancelOperation();
    if (running || !HasDischargeSection(doc)) return;
    options_.groundwater_conditions = true;
    doc->mode = static_cast<int>(Mode::DeleteDischargeSections);
    StartBoundaryPick(false);
    doc->UpdateAllViews(nullptr, 0, nullptr);
}

// Deletes without interactive picking: the delete mode is entered with the context object already
// chosen and finished at once through the frame. Without a frame or a context object the mode is
// not touched.
void CQuarvelView::OnDeletePickedDischargeSection() {
    CQuarvelDoc* doc = document();
    CMainFrame* frame = main_frame();
    if (!doc || !frame || !GetContextObject()) return;
    doc->mode = static_cast<int>(Mode::DeleteDischargeSections);
    StartBoundaryPick(false);
    frame->OnFinishOperation();
}

// Runs the setup in a fixed order: cancel what is running, ask for parameters, start the tool, and
// only then set the mode. Each early return after the cancel therefore leaves no half-started
// pattern mode behind.
void CQuarvelView::OnAddBoltPattern() {
    CQuarvelDoc* doc = document();
    if (!doc) return;
    const bool running = GetMode() == Mode::AddBoltPattern;
    doc->CancelOperation();
    CProjectSettings* settings = doc->GetSettings();
    CEnt_QuarvelBoltPattern* tool = doc->GetBoltPattern();
    const auto* ask = app_ ? &app_->dialogs().properties.add_bolt_pattern : nullptr;
    if (running || !settings || !tool || !ask || !*ask) return;
    options_.groundwater_conditions = false;
    CBoltPatternParams& params = doc->GetToolSettings().bolt_pattern;
    const int stages = settings->analysis().GetStageCount();
    CPropertyDialogs::BoltPattern dialog{&doc->get_units(), settings->model_data().bolts, stages, params};
    // The dialog opens on the parameters accepted last, except that the install stage follows the
    // current stage.
    dialog.params.install_stage = GetCurrentStage();
    if (!(*ask)(dialog)) return;
    // Stored before Start, so parameters the tool refuses are still there when the dialog opens
    // again.
    params = dialog.params;
    // Without removal the stage count is used as the removal stage: in a model of 5 stages
    // remove_stage becomes 5, whatever the dialog left there.
    if (!params.remove) params.remove_stage = stages;
    // The tool says why it refuses the parameters.
    if (!tool->Start(params, settings, doc->get_entity_manager())) return;
    doc->mode = static_cast<int>(Mode::AddBoltPattern);
    doc->GetChangeFlags().validate = 1;
    // Taken before the first pick, because Escape relies on it to restore the boundaries.
    doc->TakeBoundarySnapshot();
    // A drill-point pattern first needs that point; other kinds go straight to picking the start
    // vertex.
    if (params.kind == CBoltPatternParams::kDrillPoint) {
        doc->mode_state = kDrillPoint;
        RefreshCursor();
        ShowModePrompt();
    } else {
        BeginPickPhase();
    }
    doc->UpdateAllViews(nullptr, 0, nullptr);
}

// Serves the menu command and the typed f. Only the end-vertex state of a pattern of kind kNormal
// can be flipped, and the kind is tested here because the Enter path checks the state alone.
void CQuarvelView::OnFlipBoltPatternAngle() {
    CQuarvelDoc* doc = document();
    CEnt_QuarvelBoltPattern* tool = doc ? doc->GetBoltPattern() : nullptr;
    if (!tool || GetMode() != Mode::AddBoltPattern || doc->mode_state != kEndVertex ||
        tool->GetParams().kind != CBoltPatternParams::kNormal)
        return;
    tool->ToggleFlip();
    RefreshCursor();
    doc->UpdateAllViews(nullptr, 0, nullptr);
}

// The drill point follows the snapped mouse; a click fixes it and the start
// vertex is picked next.
void CQuarvelView::bolt_pattern_point(GKT_Event& event) {
    CQuarvelDoc* doc = document();
    GKT_EntityManager& manager = doc->get_entity_manager();
    const plat::Point device = event.get_device_point();
    const DPoint point = GetSnappedPoint(device, false, true);
    if (event.get_code() == kModeMove && manager.get_option(kOptionTracking))
        manager.track_snap_marker(this, device.x, device.y, false);
    event.set_world_point(point);
    // Set on moves and clicks alike, so the pattern follows the mouse; a click then only has to
    // move on, with the point already placed where it was made.
    doc->GetBoltPattern()->SetDrillPoint(point);
    if (event.get_code() == kModeButtonDown) {
        manager.reset_snap_marker();
        manager.reset_snap_state();
        BeginPickPhase();
    }
    doc->UpdateAllViews(nullptr, 0, nullptr);
}

// Drives the pattern from state to state: drill point, start vertex, end vertex. A true result
// means the event is dealt with; Escape returns false, so the general handling still runs after
// the tool's own Cancel.
bool CQuarvelView::ModeAddBoltPattern(GKT_Event& event) {
    CQuarvelDoc* doc = document();
    CEnt_QuarvelBoltPattern* tool = doc->GetBoltPattern();
    const int state = doc->mode_state;
    if (!tool) return AnswerFromModeTable(GetMode(), state, event);
    GKT_EntityManager& manager = doc->get_entity_manager();
    switch (event.get_code()) {
    case kModeButtonDown:
    case kModeButtonUp:
    case kModeMove:
        if (state == kDrillPoint) {
            bolt_pattern_point(event);
        } else if (state == kStartVertex) {
            // TakeStartVertex runs only once the pick is complete, and a refusal keeps this state,
            // so the user can pick again.
            if (PickByWindow(event) && tool->TakeStartVertex(manager, kSlotAllBoundaries)) {
                doc->mode_state = kEndVertex;
                RefreshCursor();
                ShowModePrompt();
            }
        } else if (state == kEndVertex) {
            DPoint point = get_mapper()->device_to_world(event.get_device_point());
            tool->OnMouseMove(point, get_mapper());
            event.set_world_point(point);
            // A stretch without bolts leaves the mode waiting for another end.
            if (event.get_code() == kModeButtonDown && tool->Commit(manager)) {
                // Recorded first, so that CancelOperation, used here just to leave the mode, finds
                // the edit already committed.
                doc->CommitEdit(CEnt_QuarvelBoltPattern::GetActionName());
                doc->CancelOperation();
            }
            doc->UpdateAllViews(nullptr, 0, nullptr);
        }
        return true;
    case kModeEnter: {
        CMainFrame* frame = main_frame();
        const std::string text = frame ? frame->GetCommandText() : std::string();
        if (state == kDrillPoint) {
            // Absolute coordinates only; a typed point counts as a click there.
            DPoint typed;
            // Text that does not parse is swallowed and the state stays, so the user can type
            // again.
            if (!ParseTypedPoint(text, typed, nullptr)) return true;
            tool->SetDrillPoint(typed);
            manager.reset_snap_marker();
            manager.reset_snap_state();
            BeginPickPhase();
            doc->UpdateAllViews(nullptr, 0, nullptr);
        } else if (state == kEndVertex && plat::equal_ignoring_ascii_case(text, "f")) {
            OnFlipBoltPatternAngle();
        }
        return true;
    }
    case kModeEscape:
        // The general reset puts the boundaries back from the snapshot.
        tool->Cancel();
        return false;
    case kModeOptions:
        if (state == kEndVertex && tool->GetParams().kind == CBoltPatternParams::kNormal) {
            // Puts the flip key in front of the table's own options, as it applies only to this
            // kind of pattern.
            event.set_prompt_text(std::string("f=flip angle, ") + LookupModeAnswers(GetMode(), state).options);
            return true;
        }
        return AnswerFromModeTable(GetMode(), state, event);
    default: return AnswerFromModeTable(GetMode(), state, event);
    }
}

void CQuarvelView::OnIncreaseDiscretizationDensity() {
    CQuarvelDoc* doc = document();
    if (!doc || !doc->GetSettings() || !doc->GetSettings()->IsDiscretized()) return;
    toggle_mode(Mode::IncreaseDiscretizationDensity, 0);
}

void CQuarvelView::OnIncreaseElementDensity() {
    if (HasMesh()) toggle_mode(Mode::IncreaseElementDensity, 0);
}

// One handler serves both density modes and reads GetMode to pick the operation. That must happen
// before CancelOperation, which ends the mode after a single window.
bool CQuarvelView::ModeIncreaseDensity(GKT_Event& event) {
    CQuarvelDoc* doc = document();
    switch (event.get_code()) {
    case kModeButtonDown:
    case kModeButtonUp:
    case kModeMove: {
        PickWindow window;
        // Only a dragged window refines; a click does nothing.
        if (!TrackPickWindow(event, window) || window.click) return true;
        {
            plat::BusyCursor busy;
            if (GetMode() == Mode::IncreaseDiscretizationDensity)
                doc->IncreaseDiscretizationDensity(window.corner1, window.corner2);
            else
                doc->IncreaseElementDensity(window.corner1, window.corner2);
        }
        doc->CancelOperation();
        return true;
    }
    case kModeEnter: return true;
    default: return AnswerFromModeTable(GetMode(), doc->mode_state, event);
    }
}

// Ties each mode command to its handler and its enabling rule through one table. The two commands
// that act on a picked section or inside the running pattern mode are registered separately, as
// they start no lasting mode.
void CQuarvelView::add_discharge_bolt_density_commands() {
    const struct {
        unsigned id;
        Mode mode;
        void (CQuarvelView::*run)();
        std::function<bool()> enabled;
    } commands[] = {
        {QV_CMD_ADD_DISCHARGE_SECTION, Mode::AddDischargeSection, &CQuarvelView::OnAddDischargeSection,
         [this] { return IsFiniteElementGroundwater(); }},
        {QV_CMD_DELETE_DISCHARGE_SECTION, Mode::DeleteDischargeSections, &CQuarvelView::OnDeleteDischargeSection,
         [this] { return HasDischargeSection(document()); }},
        // Greyed until the program has the pattern's dialog.
        {QV_CMD_ADD_BOLT_PATTERN, Mode::AddBoltPattern, &CQuarvelView::OnAddBoltPattern,
         [this] {
             return !IsAxisymmetric(document()) && HasBoundaryOfKinds(kBoundariesButPiezometricLines) && app_ &&
                    bool(app_->dialogs().properties.add_bolt_pattern);
         }},
        {QV_CMD_INCREASE_DISCRETIZATION_DENSITY, Mode::IncreaseDiscretizationDensity,
         &CQuarvelView::OnIncreaseDiscretizationDensity,
         [this] {
             const CProjectSettings* settings = SettingsOf(document());
             return settings && settings->IsDiscretized() && HasBoundaryOfKinds(kBoundariesButPiezometricLines);
         }},
        {QV_CMD_INCREASE_ELEMENT_DENSITY, Mode::IncreaseElementDensity, &CQuarvelView::OnIncreaseElementDensity,
         [this] { return HasMesh(); }},
    };
    // run is copied into the handler because the command table is local to this function.
    for (const auto& command : commands)
        add_mode_command(command.id, command.mode, [this, run = command.run] { (this->*run)(); }, command.enabled);
    on_command(QV_CMD_DELETE_DISCHARGE_HERE, [this] { OnDeletePickedDischargeSection(); });
    // Always enabled, since the handler itself returns when nothing is picked.
    on_update(QV_CMD_DELETE_DISCHARGE_HERE, [](plat::CmdUI& ui) { ui.Enable(true); });
    on_command(QV_CMD_FLIP_PATTERN_ANGLE, [this] { OnFlipBoltPatternAngle(); });
    on_update(QV_CMD_FLIP_PATTERN_ANGLE, [this](plat::CmdUI& ui) {
        CQuarvelDoc* doc = document();
        const CEnt_QuarvelBoltPattern* tool = doc ? doc->GetBoltPattern() : nullptr;
        // Repeats the handler's conditions, so the item is enabled exactly when a flip would take
        // effect. The check mark depends only on the tool's flip value.
        ui.Enable(tool && GetMode() == Mode::AddBoltPattern && doc->mode_state == kEndVertex &&
                  tool->GetParams().kind == CBoltPatternParams::kNormal);
        ui.SetCheck(tool && tool->GetParams().flip != 0);
    });
}
