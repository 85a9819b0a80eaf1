// The restraint and displacement modes: boundary segments, vertices or
// boundary nodes of the mesh picked, then Enter restrains, frees or
// displaces their nodes; the right-click restraints and the stages after
// which all displacements are reset.
#include <cstdint>
#include <string>
#include <utility>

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
#include "model/meshes/stage_mesh.h"
#include "model/objects/boundaries/meshable_poly.h"
#include "model/objects/settings/project_settings.h"
#include "plat/command.h"

namespace {

using Mode = InteractiveMode;

// The restraint tool's pick modes.
constexpr int kPickSegments = 0;
constexpr int kPickVertices = 1;
constexpr int kPickNodes = 2;

// Both range tests rely on the enumeration keeping each family's segment, vertex and node modes
// together, with no other mode between them.
bool IsRestrainMode(Mode mode) { return mode >= Mode::RestrainBySegments && mode <= Mode::RestrainByNodes; }
bool IsDisplaceMode(Mode mode) { return mode >= Mode::DisplaceBySegments && mode <= Mode::DisplaceByNodes; }

// "Select boundary vertices to restrain in X,Y directions"; empty for a
// pick mode or direction the tool does not have.
std::string RestraintPrompt(int pick_mode, int direction, bool restrain) {
    // Indexed by pick mode, so the order must follow the kPick constants.
    static const char* const kKinds[] = {"segments", "vertices", "nodes"};
    // Indexed by direction: 1 is X, 2 is Y, 3 is both. The empty entry 0 is not reached, as
    // freeing returns earlier. Pick mode 2 with direction 1 and restrain false gives "Select
    // boundary nodes to set displacement in X direction".
    static const char* const kDirections[] = {"", " in X direction", " in Y direction", " in X,Y directions"};
    if (pick_mode < kPickSegments || pick_mode > kPickNodes || direction < 0 || direction > 3) return {};
    const std::string prompt = std::string("Select boundary ") + kKinds[pick_mode];
    if (direction == 0) return prompt + " to free";
    return prompt + (restrain ? " to restrain" : " to set displacement") + kDirections[direction];
}

}  // namespace

// Each pick mode keeps its picks in a different place: marks on segments, selection flags on
// vertices, or selected nodes in the stage mesh. Only the place of the current pick mode is looked
// at, so leftovers of another kind do not count.
bool CQuarvelView::has_restraint_selection() const {
    CQuarvelDoc* doc = document();
    if (!doc) return false;
    const GKT_EntityManager& manager = doc->get_entity_manager();
    switch (doc->GetToolSettings().restraint.pick_mode) {
    case kPickSegments: return manager.count_marked_vertices(kAnyDrawOrder, kAnyType, kAnyGroup) > 0;
    case kPickVertices: return manager.count_selected_vertices(kAnyDrawOrder, kAnyType, kAnyGroup) > 0;
    case kPickNodes: return doc->GetStageMesh() && doc->GetStageMesh()->HasSelectedNodes();
    default: return false;
    }
}

// Serves the restraining and the displacing modes alike; tool.option tells them apart, 1 for
// restraining or freeing and 0 for displacing. The document is used without a test, so the view
// must have one when an event arrives. The return value says whether the event was taken.
bool CQuarvelView::ModeRestraints(GKT_Event& event) {
    CQuarvelDoc* doc = document();
    CToolSettings::RestraintTool& tool = doc->GetToolSettings().restraint;
    switch (event.get_code()) {
    case kModeEnter:
        // Enter with nothing picked is still taken, and the mode goes on waiting for picks.
        if (!has_restraint_selection()) return true;
        // The stage is read at Enter, not when the mode starts, so a stage switched to during
        // picking is the one that counts.
        tool.stage = GetCurrentStage();
        // A refusal keeps the mode with its picks.
        if (doc->ApplyRestraints()) doc->CancelOperation();
        return true;
    case kModeButtonDown:
    case kModeButtonUp:
    case kModeMove:
        if (tool.pick_mode == kPickNodes) {
            pick_mesh_nodes(event, true, false);
        } else if (PickByWindow(event)) {
            // Segments and vertices are picked on the boundaries, so a completed pick is carried
            // over to the mesh nodes and the views redrawn. Picking nodes works on the mesh
            // directly and skips this step.
            doc->SelectMeshNodesFromBoundaries();
            doc->UpdateAllViews(nullptr, 0, nullptr);
        }
        return true;
    case kModePrompt: {
        const std::string prompt = RestraintPrompt(tool.pick_mode, tool.restraint, tool.option == 1);
        if (prompt.empty()) return false;
        event.set_prompt_text(prompt);
        return true;
    }
    // Events not handled above get their answer from the mode table, by the current mode and its
    // state.
    default: return AnswerFromModeTable(GetMode(), doc->mode_state, event);
    }
}

// Starts picking in the mode that lies pick_mode places after first, so first must be the segment
// mode of its family. With RestrainBySegments and kPickNodes (2) the result is two places on,
// RestrainByNodes. A pick mode out of range changes nothing.
void CQuarvelView::enter_restraint_pick(InteractiveMode first) {
    CQuarvelDoc* doc = document();
    if (!doc) return;
    const int pick_mode = doc->GetToolSettings().restraint.pick_mode;
    if (pick_mode < kPickSegments || pick_mode > kPickNodes) return;
    doc->mode = static_cast<int>(first) + pick_mode;
    // The mode must be set before the pick phase begins, since the phase belongs to the mode then
    // current.
    if (pick_mode != kPickNodes) return BeginPickPhase();
    // Nodes are picked in the mesh, through no filter.
    doc->mode_state = 0;
    ShowModePrompt();
    RefreshCursor();
}

void CQuarvelView::EnterRestraintMode() { enter_restraint_pick(Mode::RestrainBySegments); }

void CQuarvelView::EnterDisplacementMode() { enter_restraint_pick(Mode::DisplaceBySegments); }

// Starts the running restraint or displacement mode again after its pick mode has changed; in any
// other mode it does nothing.
void CQuarvelView::RestartRestraintMode() {
    CQuarvelDoc* doc = document();
    CMainFrame* frame = main_frame();
    // Read before the cancel below, which ends the mode.
    const Mode mode = GetMode();
    if (!doc || !frame || !(IsRestrainMode(mode) || IsDisplaceMode(mode))) return;
    // The cancel drops the old pick mode's selection.
    frame->OnCancelOperation();
    // The mode is gone by now, but the option stays in the tool settings and tells which family to
    // enter again.
    if (doc->GetToolSettings().restraint.option == 1)
        EnterRestraintMode();
    else
        EnterDisplacementMode();
}

// Choosing the current pick mode again returns early and so keeps the picks made. A new one is
// stored before the restart, which reads it from the settings; outside the restraint modes only
// the setting changes.
void CQuarvelView::set_restraint_pick_mode(int pick_mode) {
    CQuarvelDoc* doc = document();
    if (!doc) return;
    int& current = doc->GetToolSettings().restraint.pick_mode;
    if (current == pick_mode) return;
    current = pick_mode;
    RestartRestraintMode();
}

void CQuarvelView::OnRestraintPickSegments() { set_restraint_pick_mode(kPickSegments); }

void CQuarvelView::OnRestraintPickVertices() { set_restraint_pick_mode(kPickVertices); }

void CQuarvelView::OnRestraintPickNodes() { set_restraint_pick_mode(kPickNodes); }

void CQuarvelView::OnRestraintCommand(int direction) {
    CQuarvelDoc* doc = document();
    CMainFrame* frame = main_frame();
    if (!doc || !frame || direction < 0 || direction > 3) return;
    CToolSettings::RestraintTool& tool = doc->GetToolSettings().restraint;
    // Taken before the cancel, which would hide the answer. The command of the running direction
    // only ends the mode, while another direction, such as Y while X runs, cancels and starts
    // afresh.
    const bool running = IsRestrainMode(GetMode()) && tool.restraint == direction;
    frame->OnCancelOperation();
    if (running || !doc->GetStageMesh()) return;
    options_.groundwater_conditions = false;
    options_.restraints = true;
    Invalidate(true);
    tool.option = 1;
    tool.restraint = direction;
    EnterRestraintMode();
}

// Works as a toggle like the restraint commands, but asks for the displacement before picking
// starts. The values wait in the tool settings until Enter applies them to the picked nodes.
void CQuarvelView::OnSetDisplacement() {
    CQuarvelDoc* doc = document();
    CMainFrame* frame = main_frame();
    if (!doc || !frame) return;
    // Must be known before the cancel, or a second use of the command would open the dialog again
    // instead of just ending the mode.
    const bool running = IsDisplaceMode(GetMode());
    frame->OnCancelOperation();
    // Points at the application's dialog function, so two things are tested below: that there is
    // an application, and that the function has been set.
    const auto* ask = app_ ? &app_->dialogs().analysis.nodal_displacement : nullptr;
    if (running || !ask || !*ask || !doc->GetStageMesh()) return;
    options_.groundwater_conditions = false;
    options_.restraints = true;
    options_.boundary_condition_values = true;
    Invalidate(true);
    CToolSettings::RestraintTool& tool = doc->GetToolSettings().restraint;
    CAnalysisDialogs::NodalDisplacement dialog;
    dialog.unit_system = doc->get_units().get_system();
    // A document without settings counts as having one stage.
    dialog.stage_count = doc->GetSettings() ? doc->GetSettings()->analysis().GetStageCount() : 1;
    dialog.direction = tool.restraint;
    dialog.x = tool.dx;
    dialog.y = tool.dy;
    dialog.staged = tool.staged != 0;
    dialog.staging = tool.displacement;
    // The tool settings are written only after OK, so a cancelled dialog keeps the earlier
    // direction and values for the next time.
    if (!(*ask)(dialog)) return;
    const int direction = dialog.direction;
    tool.option = 0;
    tool.restraint = direction;
    // A direction not chosen moves by nothing.
    tool.dx = direction == 1 || direction == 3 ? dialog.x : 0.0;
    // With direction 1, x 0.5 and y 0.2, dx becomes 0.5 and dy 0.
    tool.dy = direction == 2 || direction == 3 ? dialog.y : 0.0;
    tool.staged = dialog.staged ? 1 : 0;
    tool.displacement = dialog.staging;
    // Set after the staging is copied, because the copy brings its own staged flag and would
    // overwrite this one.
    tool.displacement.staged = std::uint8_t(tool.staged);
    EnterDisplacementMode();
}

// Restrains or frees what was right-clicked, at once and without entering a mode. A selected
// vertex takes precedence over marked segments.
void CQuarvelView::ApplyRestraintHere(int direction) {
    CQuarvelDoc* doc = document();
    if (!doc) return;
    const auto* boundary = dynamic_cast<const CQuarvelMeshablePoly*>(GetContextObject());
    const bool vertex = boundary && boundary->count_selected_vertices() > 0;
    if (boundary && (vertex || boundary->count_marked_segments() > 0) && direction >= 0 && direction <= 3) {
        CToolSettings::RestraintTool& tool = doc->GetToolSettings().restraint;
        tool.stage = GetCurrentStage();
        tool.option = 1;
        tool.restraint = direction;
        // The pick mode is borrowed for this one call and put back afterwards, so the user's
        // choice for the picking modes survives a right-click.
        const int pick_mode = std::exchange(tool.pick_mode, vertex ? kPickVertices : kPickSegments);
        doc->ApplyRestraints();
        tool.pick_mode = pick_mode;
    }
    // Reached even when nothing was applied, so the operation ends either way.
    doc->CancelOperation();
}

void CQuarvelView::OnResetAllDisplacements() {
    CQuarvelDoc* doc = document();
    CMainFrame* frame = main_frame();
    CProjectSettings* settings = doc ? doc->GetSettings() : nullptr;
    const auto* ask = app_ ? &app_->dialogs().analysis.reset_displacements : nullptr;
    if (!settings || !frame || !ask || !*ask) return;
    frame->OnCancelOperation();
    CAnalysisSettings& analysis = settings->analysis();
    // The dialog starts from the stages now set; they are replaced, and an undo step made, only
    // after OK.
    CAnalysisDialogs::ResetDisplacements dialog{analysis.GetStageCount(), analysis.GetDisplacementResetStages()};
    if (!(*ask)(dialog)) return;
    analysis.SetDisplacementResetStages(std::move(dialog.stages));
    doc->CommitEdit("Reset Displacements");
}

void CQuarvelView::add_restraint_commands() {
    // The helper lambdas are captured by value in the handlers because these locals end with this
    // function. They look the document up at each call, so the state of a command follows the
    // current document and mesh.
    const auto has_mesh = [this] {
        CQuarvelDoc* doc = document();
        return doc && doc->GetStageMesh();
    };
    const auto tool = [this]() -> const CToolSettings::RestraintTool* {
        CQuarvelDoc* doc = document();
        return doc ? &doc->GetToolSettings().restraint : nullptr;
    };
    // The dialogs come with the dialogs' library; until then their
    // commands are greyed.
    const auto analysis = [this]() -> const CAnalysisDialogs* { return app_ ? &app_->dialogs().analysis : nullptr; };

    const std::pair<unsigned, int> directions[] = {
        {QV_CMD_FREE, 0}, {QV_CMD_RESTRAIN_X, 1}, {QV_CMD_RESTRAIN_Y, 2}, {QV_CMD_RESTRAIN_XY, 3}};
    for (const auto& [id, direction] : directions) {
        // The init-capture copies the direction out of the structured binding, giving each handler
        // its own value after the loop has ended.
        on_command(id, [this, direction = direction] { OnRestraintCommand(direction); });
        on_update(id, [this, has_mesh, tool, direction = direction](plat::CmdUI& ui) {
            ui.Enable(has_mesh());
            ui.SetCheck(IsRestrainMode(GetMode()) && tool()->restraint == direction && tool()->option == 1);
        });
    }
    on_command(QV_CMD_SET_DISPLACEMENT, [this] { OnSetDisplacement(); });
    on_update(QV_CMD_SET_DISPLACEMENT, [this, has_mesh, tool, analysis](plat::CmdUI& ui) {
        ui.Enable(has_mesh() && analysis() && analysis()->nodal_displacement);
        // The option is 0 only for displacements, as OnSetDisplacement leaves it.
        ui.SetCheck(IsDisplaceMode(GetMode()) && tool()->option == 0);
    });

    const std::pair<unsigned, void (CQuarvelView::*)()> picks[] = {
        {QV_CMD_RESTRAINT_PICK_SEGMENTS, &CQuarvelView::OnRestraintPickSegments},
        {QV_CMD_RESTRAINT_PICK_VERTICES, &CQuarvelView::OnRestraintPickVertices},
        {QV_CMD_RESTRAINT_PICK_NODES, &CQuarvelView::OnRestraintPickNodes},
    };
    // The pick mode doubles as the index into picks, so the table must keep the order of the kPick
    // constants.
    for (int pick = kPickSegments; pick <= kPickNodes; ++pick) {
        const auto& [id, run] = picks[pick];
        on_command(id, [this, run = run] { (this->*run)(); });
        on_update(id, [tool, pick](plat::CmdUI& ui) {
            // Needs a document but no mesh, so the pick mode can be chosen before any restraint
            // mode runs.
            ui.Enable(tool() != nullptr);
            ui.SetRadio(tool() && tool()->pick_mode == pick);
        });
    }
    // The same test as at Enter, so the item is enabled exactly when Enter would apply something.
    on_update(QV_CMD_DONE_SELECTION_RESTRAINTS, [this](plat::CmdUI& ui) { ui.Enable(has_restraint_selection()); });

    const std::pair<unsigned, int> here[] = {{QV_CMD_FREE_RESTRAINT_HERE, 0},
                                             {QV_CMD_RESTRAIN_X_HERE, 1},
                                             {QV_CMD_RESTRAIN_Y_HERE, 2},
                                             {QV_CMD_RESTRAIN_XY_HERE, 3}};
    for (const auto& [id, direction] : here) {
        on_command(id, [this, direction = direction] { ApplyRestraintHere(direction); });
        on_update(id, [this, has_mesh](plat::CmdUI& ui) {
            // Only the kind of object is tested here; ApplyRestraintHere itself checks for a
            // selected vertex or a marked segment.
            ui.Enable(has_mesh() && dynamic_cast<const CQuarvelMeshablePoly*>(GetContextObject()));
        });
    }

    on_command(QV_CMD_RESET_DISPLACEMENTS, [this] { OnResetAllDisplacements(); });
    on_update(QV_CMD_RESET_DISPLACEMENTS, [this, analysis](plat::CmdUI& ui) {
        CQuarvelDoc* doc = document();
        ui.Enable(doc && doc->GetSettings() && analysis() && analysis()->reset_displacements);
    });
}
