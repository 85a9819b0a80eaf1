// The commands that pick boundaries or their vertices to delete or move
// them, in their menu forms and in the forms of an object's menu, and the
// commands of the selection pop-up.
#include "app/view/quarvel_view.h"

#include "app/main_frame.h"
#include "app/product_resources.h"
#include "app/quarvel_doc.h"
#include "app/view/mode_pick_filter.h"
#include "framework/cad/drawing/entity_manager.h"
#include "framework/entities/entity.h"
#include "framework/entities/entity_filter.h"
#include "framework/entities/poly_line.h"
#include "plat/command.h"

namespace {

using Mode = InteractiveMode;

// The menu's edit commands and the mode each runs.
struct EditCommand {
    unsigned id;
    Mode mode;
};
// add_pick_commands gives each row both its handler and its update state, so a new toggling edit
// command needs only a row here.
constexpr EditCommand kToggleCommands[] = {
    {QV_CMD_DELETE_BOUNDARIES, Mode::DeleteBoundaries},
    {QV_CMD_MOVE_BOUNDARIES, Mode::MoveBoundaries},
    {QV_CMD_MOVE_VERTICES, Mode::MoveVertices},
    {QV_CMD_DELETE_VERTICES, Mode::DeleteVertices},
};
// Every boundary kind, piezometric lines included.
constexpr int kAnyBoundary = 0;

}  // namespace

// Two families of commands share the same modes. The menu forms toggle a mode and leave the user
// to pick; the forms ending in HERE work on the context object or on what is already selected.
void CQuarvelView::add_pick_commands() {
    for (const EditCommand& command : kToggleCommands) {
        // The mode is copied into the lambda because the handler runs long after this loop has
        // ended.
        on_command(command.id, [this, mode = command.mode] { start_edit_pick(mode); });
        on_update(command.id, [this, mode = command.mode](plat::CmdUI& ui) {
            ui.Enable(HasBoundaryOfKinds(kAnyBoundary));
            ui.SetCheck(GetMode() == mode);
        });
    }
    on_command(QV_CMD_DELETE_BOUNDARY_HERE, [this] { start_context_pick(Mode::DeleteBoundaries); });
    on_command(QV_CMD_MOVE_BOUNDARY_HERE, [this] { start_context_pick(Mode::MoveBoundaries); });
    on_command(QV_CMD_MOVE_VERTICES_HERE, [this] { start_boundary_vertex_pick(Mode::MoveVertices); });
    on_command(QV_CMD_DELETE_VERTICES_HERE, [this] { start_boundary_vertex_pick(Mode::DeleteVertices); });
    // The selected vertices are counted again here, so the handler does nothing without one even
    // if it is reached while the menu item is greyed.
    on_command(QV_CMD_DELETE_VERTEX_HERE, [this] {
        CQuarvelDoc* doc = document();
        if (doc && doc->get_entity_manager().count_selected_vertices(kAnyDrawOrder, kAnyType, kAnyGroup) > 0)
            start_context_pick(Mode::DeleteVertices);
    });
    for (const unsigned id : {QV_CMD_DELETE_BOUNDARY_HERE, QV_CMD_MOVE_BOUNDARY_HERE, QV_CMD_MOVE_VERTICES_HERE,
                              QV_CMD_DELETE_VERTICES_HERE, QV_CMD_MOVE_TO, QV_CMD_MOVE_RELATIVE,
                              QV_CMD_MOVE_BY_DISTANCE_ANGLE})
        on_update(id, [this](plat::CmdUI& ui) { OnUpdateContextObjectCommand(ui); });
    // Needs both a context object and at least one selected vertex, so it cannot share the simpler
    // update handler above.
    on_update(QV_CMD_DELETE_VERTEX_HERE, [this](plat::CmdUI& ui) {
        CQuarvelDoc* doc = document();
        ui.Enable(doc && GetContextObject() &&
                  doc->get_entity_manager().count_selected_vertices(kAnyDrawOrder, kAnyType, kAnyGroup) > 0);
    });
    on_command(QV_CMD_MOVE_TO, [this] { OnMoveTo(); });
    on_command(QV_CMD_MOVE_RELATIVE, [this] { OnMoveRelative(); });
    on_command(QV_CMD_MOVE_BY_DISTANCE_ANGLE, [this] { OnMoveByDistanceAngle(); });

    on_command(QV_CMD_CLEAR_SELECTION, [this] { OnClearSelection(); });
    on_update(QV_CMD_CLEAR_SELECTION, [](plat::CmdUI& ui) { ui.Enable(true); });
    on_command(QV_CMD_SELECT_INSIDE_OR_CROSSING, [this] { OnSelectInsideOrCrossing(); });
    on_command(QV_CMD_SELECT_INSIDE_ONLY, [this] { OnSelectInsideOnly(); });
    // Both pairs must have the same type for the braced list to compile; the casts to int also let
    // window_mode be compared with the filter's value.
    for (const auto& [id, window_mode] : {std::pair{QV_CMD_SELECT_INSIDE_OR_CROSSING, int(kWindowMeets)},
                                          std::pair{QV_CMD_SELECT_INSIDE_ONLY, int(kWindowInside)}})
        on_update(id, [this, window_mode](plat::CmdUI& ui) {
            const CEntityFilter* filter = GetModePickFilter(*this, GetMode());
            // A selection window only has meaning here for filters that take whole entities or
            // segment marks. In other modes, or with no filter, both items are greyed and neither
            // shows its radio mark.
            const bool windowed = filter && (filter->get_mode() == kFilterWholeEntities ||
                                             filter->get_mode() == kFilterSegmentMarks);
            ui.Enable(windowed);
            ui.SetRadio(windowed && filter->get_window_mode() == window_mode);
        });
    on_command(QV_CMD_CLOSE_MENU, [this] { OnCloseMenu(); });
    on_update(QV_CMD_CLOSE_MENU, [](plat::CmdUI& ui) { ui.Enable(true); });
}

void CQuarvelView::OnMoveTo() { StartVertexMove(1); }

void CQuarvelView::OnMoveRelative() { StartVertexMove(2); }

void CQuarvelView::OnMoveByDistanceAngle() { StartVertexMove(3); }

void CQuarvelView::OnUpdateContextObjectCommand(plat::CmdUI& ui) { ui.Enable(GetContextObject() != nullptr); }

// Toggles a menu edit mode. With MoveVertices running, choosing it again only cancels; choosing
// DeleteVertices cancels it, asks about the mesh and then starts the new pick. A refused reset
// leaves the earlier operation cancelled.
void CQuarvelView::start_edit_pick(InteractiveMode mode) {
    CQuarvelDoc* doc = document();
    CMainFrame* frame = main_frame();
    if (!doc || !frame) return;
    // Must be read before the cancel, which may change the mode.
    const bool running = GetMode() == mode;
    frame->OnCancelOperation();
    if (running || !doc->ConfirmResetMesh()) return;
    // StartBoundaryPick is not passed the mode, so it has to be on the document first.
    doc->mode = static_cast<int>(mode);
    StartBoundaryPick(true);
}

// Starts the pick and finishes it in the same call, so the operation acts on the existing
// selection without waiting for the user to pick. Unlike start_edit_pick, it neither cancels a
// running operation nor asks about the mesh itself.
void CQuarvelView::start_context_pick(InteractiveMode mode) {
    CQuarvelDoc* doc = document();
    CMainFrame* frame = main_frame();
    if (!doc || !frame) return;
    doc->mode = static_cast<int>(mode);
    StartBoundaryPick(true);
    frame->OnFinishOperation();
}

void CQuarvelView::start_boundary_vertex_pick(InteractiveMode mode) {
    CQuarvelDoc* doc = document();
    if (!doc) return;
    CEntity* object = GetContextObject();
    // The cast gives null for a missing object as well as for one that is not a polyline, so both
    // cases cancel here and the code below has a valid object.
    if (!dynamic_cast<CPolyLine*>(object)) {
        doc->CancelOperation();
        return;
    }
    GKT_EntityManager& manager = doc->get_entity_manager();
    // The boundary's own selected state is cleared before the vertex pick begins, and the views
    // are redrawn to show it. The local pointer still identifies the boundary afterwards.
    manager.apply_mark_to_entity(object, kOpClear, kStateSelected);
    doc->UpdateAllViews(nullptr, 0, nullptr);
    doc->mode = static_cast<int>(mode);
    StartBoundaryPick(true);
    // Set after the pick has started, with the object fetched at the top. The pick is left open,
    // unlike in start_context_pick, because the user still has to choose vertices.
    SetVertexPickBoundary(object);
}
