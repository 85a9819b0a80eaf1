// The commands and modes that add and delete line loads, springs, liner
// moments and hinges at picked mesh nodes, and stretch picked bolt ends.
#include <algorithm>

#include "app/dialog_providers.h"
#include "app/product_app.h"
#include "app/product_resources.h"
#include "app/quarvel_doc.h"
#include "app/view/mode_table.h"
#include "app/view/quarvel_view.h"
#include "framework/cad/drawing/entity_manager.h"
#include "framework/cad/interaction/event.h"
#include "framework/entities/poly_line.h"
#include "framework/entities/view_mapper.h"
#include "mesh/generator/coincident_point_index.h"
#include "model/meshes/stage_mesh.h"
#include "model/objects/settings/model_kinds.h"
#include "model/objects/settings/project_settings.h"
#include "plat/command.h"

namespace {

using Mode = InteractiveMode;

bool IsNodeLoadMode(Mode mode) { return mode >= Mode::AddLineLoad && mode <= Mode::DeleteSpring; }
bool IsLinerNodeMode(Mode mode) { return mode >= Mode::AddLinerMoment && mode <= Mode::DeleteLinerHinge; }

int StageCount(const CQuarvelDoc& doc) { return doc.GetSettings() ? doc.GetSettings()->analysis().GetStageCount() : 1; }

bool HasLinerElements(const CQuarvelDoc* doc) {
    return doc && doc->GetStageMesh() && doc->GetStageMesh()->GetLinerElementCount() > 0;
}

// Loads normal to the boundary or at an angle to it need the boundary's
// direction at the node.
bool LoadNeedsBoundary(const CDistributedLoad& load) {
    return load.type == CDistributedLoad::kNormal || load.type == CDistributedLoad::kLocalAngle;
}

bool BoundaryOnly(Mode mode, const CToolSettings& tools) {
    switch (mode) {
    case Mode::AddLineLoad: return LoadNeedsBoundary(tools.nodal_force.load) || tools.nodal_force.pick == 0;
    case Mode::DeleteLineLoad: return tools.nodal_force.pick == 0;
    case Mode::AddSpring:
    case Mode::DeleteSpring: return tools.spring.pick == 0;
    default: return true;
    }
}

bool HasSelectedBoltEnd(CQuarvelDoc& doc) {
    for (CEntity* e : doc.get_entity_manager().entities()) {
        if (e->get_type_code() != kTypeBolt) continue;
        const auto* bolt = dynamic_cast<const CPolyLine*>(e);
        if (!bolt) continue;
        for (int v = 0; v < bolt->get_vertex_count(); ++v)
            if (bolt->is_vertex_selected(v)) return true;
    }
    return false;
}

bool HasBolt(CQuarvelDoc* doc) {
    if (!doc) return false;
    const auto& entities = doc->get_entity_manager().entities();
    return std::any_of(entities.begin(), entities.end(),
                       [](const CEntity* e) { return e->get_type_code() == kTypeBolt; });
}

// The positions of the end nodes of the liners not on a joint's faces, for
// one lookup per selected node.
CCoincidentPointIndex LinerEndIndex(const CStageMesh& mesh) {
    CCoincidentPointIndex ends;
    for (int i = 0; i < mesh.GetLinerElementCount(); ++i) {
        const CMeshLinerElement* liner = mesh.GetLinerElement(i);
        if (liner->joint_attached != 0 || liner->joint_side != 0) continue;
        for (const int end : {liner->first_node, liner->last_node})
            if (const CMeshNode* node = mesh.GetNode(end)) ends.Add({node->x(), node->y()}, end);
    }
    return ends;
}

}  // namespace

void CQuarvelView::pick_mesh_nodes(GKT_Event& event, bool boundary_only, bool liner_ends_only) {
    CQuarvelDoc* doc = document();
    CStageMesh* mesh = doc ? doc->GetStageMesh() : nullptr;
    PickWindow window;
    if (!mesh || !TrackPickWindow(event, window)) return;
    if (window.click) {
        double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        get_mapper()->get_pick_rect(event.get_device_point(), x1, y1, x2, y2);
        window.corner1 = {x1, y1};
        window.corner2 = {x2, y2};
    }
    const double left = std::min(window.corner1.x, window.corner2.x);
    const double right = std::max(window.corner1.x, window.corner2.x);
    const double bottom = std::min(window.corner1.y, window.corner2.y);
    const double top = std::max(window.corner1.y, window.corner2.y);
    const int added = mesh->SelectNodesInRect(left, top, right, bottom, boundary_only);
    if (liner_ends_only && mesh->HasSelectedNodes()) {
        CCoincidentPointIndex ends = LinerEndIndex(*mesh);
        mesh->DeselectNodesIf([&](int node) {
            const CMeshNode* n = mesh->GetNode(node);
            return !n || ends.Find({n->x(), n->y()}) < 0;
        });
    }
    if (added > 0) doc->UpdateAllViews(nullptr, 0, nullptr);
}

bool CQuarvelView::ModeNodeLoadsSprings(GKT_Event& event) {
    CQuarvelDoc* doc = document();
    const Mode mode = GetMode();
    switch (event.get_code()) {
    case kModeButtonDown:
    case kModeButtonUp:
    case kModeMove: pick_mesh_nodes(event, BoundaryOnly(mode, doc->GetToolSettings()), false); return true;
    case kModeEnter: {
        const CStageMesh* mesh = doc->GetStageMesh();
        if (!mesh || !mesh->HasSelectedNodes()) return true;
        // The operations commit and end the mode.
        if (mode == Mode::AddLineLoad || mode == Mode::DeleteLineLoad)
            doc->ApplyNodalForces(mode == Mode::DeleteLineLoad);
        else
            doc->ApplyNodalSprings(mode == Mode::DeleteSpring);
        return true;
    }
    default: return AnswerFromModeTable(mode, doc->mode_state, event);
    }
}

bool CQuarvelView::ModeLinerMomentsHinges(GKT_Event& event) {
    CQuarvelDoc* doc = document();
    const Mode mode = GetMode();
    switch (event.get_code()) {
    case kModeButtonDown:
    case kModeButtonUp:
    case kModeMove: pick_mesh_nodes(event, true, true); return true;
    case kModeEnter: {
        const CStageMesh* mesh = doc->GetStageMesh();
        if (!mesh || !mesh->HasSelectedNodes()) return true;
        const bool moments = mode == Mode::AddLinerMoment || mode == Mode::DeleteLinerMoment;
        doc->ApplyLinerHingesMoments(moments, mode == Mode::DeleteLinerMoment || mode == Mode::DeleteLinerHinge);
        return true;
    }
    default: return AnswerFromModeTable(mode, doc->mode_state, event);
    }
}

bool CQuarvelView::ModeStretchBolts(GKT_Event& event) {
    CQuarvelDoc* doc = document();
    switch (event.get_code()) {
    case kModeButtonDown:
    case kModeButtonUp:
    case kModeMove:
        if (PickByWindow(event)) doc->UpdateAllViews(nullptr, 0, nullptr);
        return true;
    case kModeEnter:
        if (!HasSelectedBoltEnd(*doc)) return true;
        doc->StretchBolts();
        doc->CancelOperation();
        return true;
    default: return AnswerFromModeTable(GetMode(), doc->mode_state, event);
    }
}

bool CQuarvelView::end_for_node_command(InteractiveMode mode) {
    CQuarvelDoc* doc = document();
    if (!doc) return false;
    const bool running = GetMode() == mode;
    doc->CancelOperation();
    return !running;
}

void CQuarvelView::enter_node_mode(InteractiveMode mode) {
    CQuarvelDoc* doc = document();
    if (!doc) return;
    doc->mode = static_cast<int>(mode);
    doc->mode_state = 0;
    if (IsNodeLoadMode(mode)) options_.line_loads_and_springs = true;
    if (IsLinerNodeMode(mode)) options_.liner_moments_and_hinges = true;
    options_.boundary_condition_values = true;
    options_.groundwater_conditions = false;
    ShowModePrompt();
    RefreshCursor();
    doc->UpdateAllViews(nullptr, 0, nullptr);
}

void CQuarvelView::OnAddLineLoad() {
    if (!end_for_node_command(Mode::AddLineLoad) || !app_) return;
    CQuarvelDoc& doc = *document();
    const auto& ask = app_->dialogs().analysis.add_line_load;
    if (!ask) return;
    CToolSettings::NodalForceTool& tool = doc.GetToolSettings().nodal_force;
    CAnalysisDialogs::LineLoad dialog{&doc.get_units(), StageCount(doc), tool.load};
    if (!ask(dialog)) return;
    tool.load = dialog.load;
    if (LoadNeedsBoundary(tool.load)) tool.pick = 0;
    enter_node_mode(Mode::AddLineLoad);
}

void CQuarvelView::OnDeleteLineLoad() {
    if (end_for_node_command(Mode::DeleteLineLoad)) enter_node_mode(Mode::DeleteLineLoad);
}

void CQuarvelView::OnAddSpring() {
    if (!end_for_node_command(Mode::AddSpring) || !app_) return;
    CQuarvelDoc& doc = *document();
    const auto& ask = app_->dialogs().analysis.add_spring;
    if (!ask) return;
    CToolSettings::SpringTool& tool = doc.GetToolSettings().spring;
    CAnalysisDialogs::Spring dialog{&doc.get_units(), tool.fx, tool.fy, tool.kx, tool.ky, StageCount(doc),
                                    GetCurrentStage(), tool.remove_stage, tool.remove != 0};
    if (!ask(dialog)) return;
    tool.fx = dialog.fx;
    tool.fy = dialog.fy;
    tool.kx = dialog.kx;
    tool.ky = dialog.ky;
    tool.install_stage = dialog.install_stage;
    tool.remove_stage = dialog.remove_stage;
    tool.remove = dialog.remove ? 1 : 0;
    enter_node_mode(Mode::AddSpring);
}

void CQuarvelView::OnDeleteSpring() {
    if (end_for_node_command(Mode::DeleteSpring)) enter_node_mode(Mode::DeleteSpring);
}

void CQuarvelView::OnAddLinerMoment() {
    if (!end_for_node_command(Mode::AddLinerMoment) || !app_) return;
    CQuarvelDoc& doc = *document();
    const auto& ask = app_->dialogs().properties.add_liner_moment;
    if (!ask) return;
    CPropertyDialogs::LinerMoment dialog{StageCount(doc), doc.GetToolSettings().moment, &doc.get_units()};
    if (!ask(dialog)) return;
    doc.GetToolSettings().moment = dialog.moment;
    enter_node_mode(Mode::AddLinerMoment);
}

void CQuarvelView::OnDeleteLinerMoment() {
    if (end_for_node_command(Mode::DeleteLinerMoment)) enter_node_mode(Mode::DeleteLinerMoment);
}

void CQuarvelView::OnAddLinerHinge() {
    if (!end_for_node_command(Mode::AddLinerHinge)) return;
    CQuarvelDoc& doc = *document();
    CLinerHinge& hinge = doc.GetToolSettings().hinge;
    const int stages = StageCount(doc);
    // The dialog's "never removed" is the stage past the last; the mesh's
    // hinge record says it with no remove stage.
    if (stages <= 1) {
        hinge.install_stage = 0;
        hinge.remove_stage = -1;
        hinge.is_removed = 0;
    } else {
        const auto* ask = app_ ? &app_->dialogs().properties.add_liner_hinge : nullptr;
        if (!ask || !*ask) return;
        CPropertyDialogs::LinerHinge dialog{stages, GetCurrentStage(),
                                            hinge.is_removed ? hinge.remove_stage : kStageCount,
                                            hinge.is_removed != 0};
        if (!(*ask)(dialog)) return;
        hinge.install_stage = dialog.install_stage;
        hinge.is_removed = dialog.remove ? 1 : 0;
        hinge.remove_stage = dialog.remove ? dialog.remove_stage : -1;
    }
    enter_node_mode(Mode::AddLinerHinge);
}

void CQuarvelView::OnDeleteLinerHinge() {
    if (end_for_node_command(Mode::DeleteLinerHinge)) enter_node_mode(Mode::DeleteLinerHinge);
}

void CQuarvelView::OnStretchBolts() {
    CQuarvelDoc* doc = document();
    if (!doc) return;
    const bool running = GetMode() == Mode::StretchBolts;
    doc->CancelOperation();
    if (running) return;
    doc->mode = static_cast<int>(Mode::StretchBolts);
    StartBoundaryPick(true);
}

void CQuarvelView::OnPickByAnyNode() {
    CQuarvelDoc* doc = document();
    if (!doc) return;
    doc->GetToolSettings().nodal_force.pick = 1;
    doc->GetToolSettings().spring.pick = 1;
}

void CQuarvelView::OnPickByBoundaryNodes() {
    CQuarvelDoc* doc = document();
    if (!doc) return;
    doc->GetToolSettings().nodal_force.pick = 0;
    doc->GetToolSettings().spring.pick = 0;
    if (CStageMesh* mesh = doc->GetStageMesh())
        mesh->DeselectNodesIf([mesh](int node) { return !mesh->IsBoundaryNode(node); });
    doc->UpdateAllViews(nullptr, 0, nullptr);
}

void CQuarvelView::OnUpdateDoneNodeSelection(plat::CmdUI& ui) {
    CQuarvelDoc* doc = document();
    ui.Enable(doc && doc->GetStageMesh() && doc->GetStageMesh()->HasSelectedNodes());
}

void CQuarvelView::add_node_load_commands() {
    const auto mesh_of = [this]() -> CStageMesh* {
        CQuarvelDoc* doc = document();
        return doc ? doc->GetStageMesh() : nullptr;
    };
    const auto settings_report = [this](bool (CProjectSettings::*has)() const) {
        CQuarvelDoc* doc = document();
        return doc && doc->GetSettings() && (doc->GetSettings()->*has)();
    };
    const auto analysis = [this]() -> const CAnalysisDialogs* { return app_ ? &app_->dialogs().analysis : nullptr; };
    const auto properties = [this]() -> const CPropertyDialogs* {
        return app_ ? &app_->dialogs().properties : nullptr;
    };
    const struct {
        unsigned id;
        Mode mode;
        void (CQuarvelView::*run)();
        std::function<bool()> enabled;
    } commands[] = {
        {QV_CMD_ADD_LINE_LOAD, Mode::AddLineLoad, &CQuarvelView::OnAddLineLoad,
         [=] { return mesh_of() && analysis() && bool(analysis()->add_line_load); }},
        {QV_CMD_DELETE_LINE_LOAD, Mode::DeleteLineLoad, &CQuarvelView::OnDeleteLineLoad,
         [=] { return mesh_of() && settings_report(&CProjectSettings::HasNodalForces); }},
        {QV_CMD_ADD_SPRING, Mode::AddSpring, &CQuarvelView::OnAddSpring,
         [=] { return mesh_of() && analysis() && bool(analysis()->add_spring); }},
        {QV_CMD_DELETE_SPRING, Mode::DeleteSpring, &CQuarvelView::OnDeleteSpring,
         [=] { return mesh_of() && settings_report(&CProjectSettings::HasNodalSprings); }},
        {QV_CMD_ADD_LINER_MOMENT, Mode::AddLinerMoment, &CQuarvelView::OnAddLinerMoment,
         [=] { return HasLinerElements(document()) && properties() && bool(properties()->add_liner_moment); }},
        {QV_CMD_DELETE_LINER_MOMENT, Mode::DeleteLinerMoment, &CQuarvelView::OnDeleteLinerMoment,
         [=] { return mesh_of() && mesh_of()->HasLinerMoments(); }},
        // Several stages need the dialog for the hinge's staging.
        {QV_CMD_ADD_LINER_HINGE, Mode::AddLinerHinge, &CQuarvelView::OnAddLinerHinge,
         [=] {
             return HasLinerElements(document()) &&
                    (StageCount(*document()) <= 1 || (properties() && bool(properties()->add_liner_hinge)));
         }},
        {QV_CMD_DELETE_LINER_HINGE, Mode::DeleteLinerHinge, &CQuarvelView::OnDeleteLinerHinge,
         [=] { return mesh_of() && mesh_of()->HasLinerHinges(); }},
        {QV_CMD_STRETCH_BOLTS, Mode::StretchBolts, &CQuarvelView::OnStretchBolts,
         [=] { return HasBolt(document()) && analysis() && bool(analysis()->stretch_bolts); }},
    };
    for (const auto& command : commands)
        add_mode_command(command.id, command.mode, [this, run = command.run] { (this->*run)(); }, command.enabled);
    on_command(QV_CMD_PICK_ANY_NODE, [this] { OnPickByAnyNode(); });
    on_update(QV_CMD_PICK_ANY_NODE, [this](plat::CmdUI& ui) {
        CQuarvelDoc* doc = document();
        if (!doc) return ui.Enable(false);
        const CToolSettings& tools = doc->GetToolSettings();
        ui.Enable(GetMode() != Mode::AddLineLoad || !LoadNeedsBoundary(tools.nodal_force.load));
        ui.SetRadio(tools.spring.pick != 0);
    });
    on_command(QV_CMD_PICK_BOUNDARY_NODES, [this] { OnPickByBoundaryNodes(); });
    on_update(QV_CMD_PICK_BOUNDARY_NODES, [this](plat::CmdUI& ui) {
        CQuarvelDoc* doc = document();
        ui.Enable(true);
        ui.SetRadio(doc && doc->GetToolSettings().spring.pick == 0);
    });
    on_update(QV_CMD_DONE_SELECTION_NODES, [this](plat::CmdUI& ui) { OnUpdateDoneNodeSelection(ui); });
}
