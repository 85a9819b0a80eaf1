// The groundwater boundary conditions of a finite-element groundwater model:
// the Set Boundary Conditions roll-up's picking modes, the right-click
// condition commands with their value typed on the command line, and the
// switch between the stress and the groundwater conditions on the drawing.
#include <string>

#include "app/dialog_providers.h"
#include "app/groundwater_conditions_window.h"
#include "app/main_frame.h"
#include "app/product_app.h"
#include "app/product_resources.h"
#include "app/quarvel_doc.h"
#include "app/view/mode_table.h"
#include "app/view/quarvel_view.h"
#include "framework/cad/controls/dialog_utils.h"
#include "framework/cad/drawing/entity_iterators.h"
#include "framework/cad/drawing/entity_manager.h"
#include "framework/cad/interaction/event.h"
#include "framework/core/formatting.h"
#include "framework/core/units.h"
#include "framework/entities/poly_line.h"
#include "mesh/generator/groundwater_bc.h"
#include "mesh/model/stage_mesh.h"
#include "model/objects/settings/model_kinds.h"
#include "model/objects/settings/project_settings.h"
#include "plat/command.h"
#include "plat/message_box.h"

namespace {

using Mode = InteractiveMode;

// What the pick prompt says each condition kind does.
const char* ActionText(int kind) {
    static const char* const kActions[] = {
        "remove Groundwater BC", "set Total Head",          "set Zero Pressure",        "set Unknown BC",
        "set Nodal Flow",        "set Normal Infiltration", "set Vertical Infiltration"};
    return kind >= kGroundwaterNone && kind <= kGroundwaterVerticalInfiltration ? kActions[kind] : nullptr;
}

// The last value typed for a kind that takes one; null for the others.
double* LastValueOf(CToolSettings::GroundwaterTool& tool) {
    switch (tool.type) {
    case kGroundwaterTotalHead: return &tool.total_head;
    case kGroundwaterNodalFlow: return &tool.nodal_flow;
    case kGroundwaterNormalInfiltration:
    case kGroundwaterVerticalInfiltration: return &tool.infiltration;
    default: return nullptr;
    }
}

// The name of a kind's value and its unit; false for a kind without one.
bool ValueNameAndUnit(int kind, const GKT_Units& units, std::string& name, std::string& unit) {
    switch (kind) {
    case kGroundwaterTotalHead:
        name = "Total Head";
        unit = units.length_label(kUnitWord);
        return true;
    case kGroundwaterNodalFlow:
        name = "Nodal Flow";
        unit = units.flow_rate_label(kUnitWord);
        return true;
    case kGroundwaterNormalInfiltration:
    case kGroundwaterVerticalInfiltration:
        name = kind == kGroundwaterNormalInfiltration ? "Normal Infiltration" : "Vertical Infiltration";
        unit = units.flux_label(kUnitWord);
        return true;
    default: return false;
    }
}

// The picked boundary vertices and marked boundary segments.
struct BoundaryPicks {
    int vertices = 0;
    int segments = 0;
};

BoundaryPicks CountBoundaryPicks(GKT_EntityManager& manager) {
    BoundaryPicks picks;
    CFilterSlotIterator slot(manager, kSlotAllBoundaries);
    for (CEntity* e = slot.First(); e; e = slot.Next()) {
        const auto* line = dynamic_cast<const CPolyLine*>(e);
        if (!line) continue;
        for (int i = 0; i < line->get_vertex_count(); ++i) {
            if (line->is_vertex_selected(i)) ++picks.vertices;
            // Segment i ends at vertex i; segment 0 closes a closed line.
            if ((i > 0 || line->is_closed()) && line->is_segment_marked(i)) ++picks.segments;
        }
    }
    return picks;
}

}  // namespace

bool CQuarvelView::HasMesh() const {
    const CQuarvelDoc* doc = document();
    return doc && doc->GetStageMesh();
}

bool CQuarvelView::IsFiniteElementGroundwater() const {
    const CQuarvelDoc* doc = document();
    const CProjectSettings* settings = doc ? doc->GetSettings() : nullptr;
    return settings && settings->groundwater().method == CGroundwaterSettings::kFiniteElement &&
           settings->analysis().GetAnalysisType() != CAnalysisSettings::kAxisymmetric;
}

bool CQuarvelView::ShowsGroundwaterConditions() const {
    const CQuarvelDoc* doc = document();
    const CProjectSettings* settings = doc ? doc->GetSettings() : nullptr;
    return settings && settings->groundwater().method == CGroundwaterSettings::kFiniteElement &&
           options_.groundwater_conditions;
}

bool CQuarvelView::has_groundwater_selection(int selection_mode) {
    CQuarvelDoc* doc = document();
    if (!doc) return false;
    if (selection_mode == 2) return doc->GetStageMesh() && doc->GetStageMesh()->HasSelectedNodes();
    const BoundaryPicks picks = CountBoundaryPicks(doc->get_entity_manager());
    return selection_mode == 1 ? picks.vertices > 0 : picks.segments > 0;
}

void CQuarvelView::OnSetBoundaryConditions() {
    CQuarvelDoc* doc = document();
    CMainFrame* frame = main_frame();
    if (!doc || !frame) return;
    const bool open = frame->rollup(RollupKind::groundwater_conditions) != nullptr;
    // The general reset closes an open roll-up.
    doc->CancelOperation();
    if (open || !app_ || !app_->dialogs().analysis.groundwater_conditions) return;
    options_.groundwater_conditions = true;
    options_.boundary_condition_values = true;
    BeginGroundwaterConditionPick(false);
    frame->OpenGroundwaterConditionsRollup(*doc);
}

void CQuarvelView::OnShowBoundaryConditions() {
    options_.groundwater_conditions = !options_.groundwater_conditions;
    if (CQuarvelDoc* doc = document()) doc->UpdateAllViews(nullptr, 0, nullptr);
}

void CQuarvelView::BeginGroundwaterConditionPick(bool clear) {
    CQuarvelDoc* doc = document();
    if (!doc) return;
    if (clear) {
        GKT_EntityManager& manager = doc->get_entity_manager();
        manager.clear_all_vertex_marks();
        manager.deselect_all_vertices();
        if (CStageMesh* mesh = doc->GetStageMesh()) mesh->ClearNodeSelection();
    }
    switch (doc->GetToolSettings().groundwater.selection_mode) {
    case 2:
        doc->mode = static_cast<int>(Mode::GroundwaterByNodes);
        doc->mode_state = 0;
        ShowModePrompt();
        RefreshCursor();
        break;
    case 1:
        doc->mode = static_cast<int>(Mode::GroundwaterByVertices);
        BeginPickPhase();
        break;
    default:
        doc->mode = static_cast<int>(Mode::GroundwaterBySegments);
        BeginPickPhase();
        break;
    }
    doc->UpdateAllViews(nullptr, 0, nullptr);
}

bool CQuarvelView::ModeGroundwaterConditions(GKT_Event& event) {
    CQuarvelDoc* doc = document();
    const Mode mode = GetMode();
    CToolSettings::GroundwaterTool& tool = doc->GetToolSettings().groundwater;
    switch (event.get_code()) {
    case kModeEnter: {
        CMainFrame* frame = main_frame();
        auto* window = frame ? dynamic_cast<CGroundwaterConditionsWindow*>(
                                   frame->rollup(RollupKind::groundwater_conditions))
                             : nullptr;
        if (!window || !window->StoreSettings()) return true;
        tool.stage = GetCurrentStage();
        // The mode stays for the next condition.
        if (has_groundwater_selection(tool.selection_mode)) doc->SetGroundwaterCondition();
        return true;
    }
    case kModeButtonDown:
    case kModeButtonUp:
    case kModeMove:
        if (mode == Mode::GroundwaterByNodes) {
            pick_mesh_nodes(event, true, false);
            return true;
        }
        if (PickByWindow(event)) {
            doc->SelectMeshNodesFromBoundaries();
            doc->UpdateAllViews(nullptr, 0, nullptr);
        }
        return true;
    case kModePrompt: {
        const char* action = ActionText(tool.type);
        if (!action) return false;
        event.set_prompt_text(ModePromptWith(mode, doc->mode_state, {action}));
        return true;
    }
    default: return AnswerFromModeTable(mode, doc->mode_state, event);
    }
}

void CQuarvelView::BeginGroundwaterConditionValue(int kind) {
    CQuarvelDoc* doc = document();
    if (!doc) return;
    const BoundaryPicks picks = CountBoundaryPicks(doc->get_entity_manager());
    if ((picks.vertices > 0) == (picks.segments > 0)) {
        doc->CancelOperation();
        return;
    }
    CToolSettings::GroundwaterTool& tool = doc->GetToolSettings().groundwater;
    tool.selection_mode = picks.vertices > 0 ? 1 : 0;
    tool.type = kind;
    doc->mode = static_cast<int>(Mode::GroundwaterConditionValue);
    doc->mode_state = 0;
    GKT_Event entering(kModeEntering, 0);
    if (!DispatchModeEvent(entering)) doc->CancelOperation();
}

bool CQuarvelView::ModeGroundwaterConditionValue(GKT_Event& event) {
    CQuarvelDoc* doc = document();
    CMainFrame* frame = main_frame();
    CToolSettings::GroundwaterTool& tool = doc->GetToolSettings().groundwater;
    double* last = LastValueOf(tool);
    switch (event.get_code()) {
    case kModeEntering:
        // Whatever the roll-up shows: from this stage on, never a seepage face.
        tool.seepage_face = 0;
        tool.later_stages = 1;
        tool.stage = GetCurrentStage();
        if (last) {
            // As a dialog shows a stored value: Enter applies it unchanged.
            if (frame) frame->SetCommandText(FormatRoundTrip(*last, kShownDigits));
            ShowModePrompt();
            return true;
        }
        if (tool.type != kGroundwaterNone && tool.type != kGroundwaterZeroPressure && tool.type != kGroundwaterUnknown)
            return false;
        doc->SetGroundwaterCondition();
        doc->CancelOperation();
        return true;
    case kModePrompt: {
        std::string name, unit;
        if (!ValueNameAndUnit(tool.type, doc->get_units(), name, unit)) return false;
        event.set_prompt_text(ModePromptWith(GetMode(), doc->mode_state, {name, unit}));
        return true;
    }
    case kModeEnter: {
        if (!last) {
            doc->CancelOperation();
            return true;
        }
        const std::string text = frame ? frame->GetCommandText() : std::string();
        double value = 0.0;
        if (!ParseDouble(text, value)) {
            std::string name, unit;
            ValueNameAndUnit(tool.type, doc->get_units(), name, unit);
            plat::message_box("The " + name + " value must be a number.", std::string(),
                              plat::MB_OK | plat::MB_ICONWARNING);
            // Not taken: the text stays on the command line to be put right.
            return false;
        }
        tool.value = *last = value;
        tool.stage = GetCurrentStage();
        if (has_groundwater_selection(tool.selection_mode)) doc->SetGroundwaterCondition();
        doc->CancelOperation();
        return true;
    }
    default: return AnswerFromModeTable(GetMode(), doc->mode_state, event);
    }
}

void CQuarvelView::add_groundwater_commands() {
    on_command(QV_CMD_SET_GROUNDWATER_CONDITIONS, [this] { OnSetBoundaryConditions(); });
    on_update(QV_CMD_SET_GROUNDWATER_CONDITIONS, [this](plat::CmdUI& ui) {
        CMainFrame* frame = main_frame();
        ui.Enable(IsFiniteElementGroundwater() && HasMesh() && app_ &&
                  bool(app_->dialogs().analysis.groundwater_conditions));
        ui.SetCheck(frame && frame->rollup(RollupKind::groundwater_conditions) != nullptr);
    });
    on_command(QV_CMD_SHOW_GROUNDWATER_CONDITIONS, [this] { OnShowBoundaryConditions(); });
    on_update(QV_CMD_SHOW_GROUNDWATER_CONDITIONS, [this](plat::CmdUI& ui) {
        // Every boundary kind but piezometric lines.
        ui.Enable(IsFiniteElementGroundwater() && HasBoundaryOfKinds(1));
        ui.SetCheck(options_.groundwater_conditions);
    });
    const struct {
        unsigned id;
        int kind;
    } conditions[] = {
        {QV_CMD_SET_TOTAL_HEAD, kGroundwaterTotalHead},
        {QV_CMD_SET_ZERO_PRESSURE, kGroundwaterZeroPressure},
        {QV_CMD_SET_UNKNOWN, kGroundwaterUnknown},
        {QV_CMD_SET_NODAL_FLOW, kGroundwaterNodalFlow},
        {QV_CMD_SET_NORMAL_INFILTRATION, kGroundwaterNormalInfiltration},
        {QV_CMD_SET_VERTICAL_INFILTRATION, kGroundwaterVerticalInfiltration},
        {QV_CMD_REMOVE_CONDITION, kGroundwaterNone},
    };
    for (const auto& condition : conditions) {
        on_command(condition.id, [this, kind = condition.kind] { BeginGroundwaterConditionValue(kind); });
        on_update(condition.id, [](plat::CmdUI& ui) { ui.Enable(true); });
    }
}
