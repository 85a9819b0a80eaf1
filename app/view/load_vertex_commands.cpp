// Distributed loads put on picked boundary segments, the picked loads
// deleted or edited, and vertices inserted into the boundaries by a click
// or a typed point.
#include <string>
#include <unordered_set>
#include <vector>

#include "app/dialog_providers.h"
#include "app/interface_view.h"
#include "app/main_frame.h"
#include "app/product_app.h"
#include "app/product_resources.h"
#include "app/quarvel_doc.h"
#include "app/view/mode_pick_filter.h"
#include "app/view/mode_table.h"
#include "app/view/quarvel_view.h"
#include "framework/cad/drawing/entity_manager.h"
#include "framework/cad/interaction/event.h"
#include "framework/core/units.h"
#include "framework/entities/entity.h"
#include "framework/entities/entity_filter.h"
#include "framework/entities/point_entity.h"
#include "framework/entities/poly_line.h"
#include "framework/entities/view_mapper.h"
#include "model/meshes/stage_mesh.h"
#include "model/objects/loads/traction_group.h"
#include "model/objects/loads/traction_group_placement.h"
#include "model/objects/settings/model_kinds.h"
#include "model/objects/settings/project_settings.h"
#include "plat/command.h"
#include "plat/message_box.h"

namespace {

using M = InteractiveMode;

constexpr const char kVertexFormMessage[] = "Please enter command line coordinates in the form x, y (e.g. 2.5, 10.4)";
constexpr const char kNotOnBoundaryMessage[] =
    "The new vertex is not on any boundary.\nPlease enter a point on the boundary.";

// Groups the three mouse codes so that ModeEditDeleteLoad can send presses, releases and moves
// down the window-pick path, and leave Enter and the other codes to the rest of the handler.
bool IsMouseEvent(int code) { return code == kModeButtonDown || code == kModeButtonUp || code == kModeMove; }

// Sums over every entity whatever its kind. A total of zero is how load_segment_event knows that
// Enter has nothing to act on.
int MarkedSegments(CQuarvelDoc& doc) {
    int count = 0;
    for (CEntity* e : doc.get_entity_manager().entities()) count += e->count_marked_segments();
    return count;
}

// The picked loads in the list's order.
std::vector<CQuarvel_TractionGroup*> SelectedGroups(CQuarvelDoc& doc) {
    // The list holds plain pointers to the document's entities, so it must not be used once one of
    // those loads has been deleted.
    std::vector<CQuarvel_TractionGroup*> groups;
    for (CEntity* e : doc.get_entity_manager().entities())
        if (e->get_type_code() == kTypeTractionGroup && e->test_state_flag(kStateSelected))
            if (auto* group = dynamic_cast<CQuarvel_TractionGroup*>(e)) groups.push_back(group);
    return groups;
}

bool HasTractionGroup(CQuarvelDoc& doc) { return doc.get_entity_manager().has_entity_of_kind(kTypeTractionGroup); }

// The load the edit dialog shows after a pick: the one shown stays while
// it is picked; a load newly picked takes its place; failing both, the
// first picked.
int EditedGroupAfterPick(int edited, const std::vector<CQuarvel_TractionGroup*>& before,
                         const std::vector<CQuarvel_TractionGroup*>& after) {
    // Say loads 4 and 7 are picked and 4 is shown. Picking 9 as well returns 9; unpicking 7
    // returns 4; unpicking 4 instead leaves it unkept, finds nothing new and returns 7, the front
    // of the list.
    bool kept = false;
    for (const CQuarvel_TractionGroup* group : after) kept = kept || group->GetGroupId() == edited;
    if (!kept) edited = -1;
    // New picks are recognised by address, not by group id, so both lists must be taken around a
    // single pick while the entities stay alive. If one window adds several loads, the first in
    // list order wins.
    const std::unordered_set<const CQuarvel_TractionGroup*> picked_before(before.begin(), before.end());
    for (const CQuarvel_TractionGroup* group : after)
        if (!picked_before.count(group)) return group->GetGroupId();
    // With nothing picked any more, edited has been set to -1 above and is returned as it is,
    // meaning that no load is shown.
    if (edited == -1 && !after.empty()) return after.front()->GetGroupId();
    return edited;
}

}  // namespace

// Binds the load and vertex commands to their handlers and sets when each one is greyed or
// checked. The handlers capture this view by pointer, so the bindings must not outlive it.
void CQuarvelView::add_load_vertex_commands() {
    on_command(QV_CMD_ADD_UNIFORM_LOAD, [this] { OnAddUniformLoad(); });
    on_command(QV_CMD_ADD_PONDED_WATER_LOAD, [this] { OnAddPondedWaterLoad(); });
    on_command(QV_CMD_DELETE_DISTRIBUTED_LOAD, [this] { OnDeleteDistributedLoad(); });
    on_command(QV_CMD_EDIT_DISTRIBUTED_LOAD, [this] { OnEditDistributedLoad(); });
    on_command(QV_CMD_DELETE_LOADS_HERE, [this] { OnDeletePickedLoads(); });
    on_command(QV_CMD_EDIT_LOADS_HERE, [this] { OnEditPickedLoads(); });
    on_command(QV_CMD_ADD_VERTICES, [this] { OnAddVertices(); });

    // The load dialog comes with the dialogs' library; until then the
    // commands that open it are greyed.
    const auto dialogs = [this]() -> const CAnalysisDialogs* { return app_ ? &app_->dialogs().analysis : nullptr; };
    // The list of pairs is gone once the loop ends, so the update handler keeps its own copy of
    // mode.
    for (const auto& [id, mode] : {std::pair{QV_CMD_ADD_UNIFORM_LOAD, M::AddUniformLoad},
                                   std::pair{QV_CMD_ADD_PONDED_WATER_LOAD, M::AddPondedWaterLoad}})
        on_update(id, [this, dialogs, mode](plat::CmdUI& ui) {
            CQuarvelDoc* doc = document();
            ui.Enable(doc && doc->GetStageMesh() && dialogs() && dialogs()->add_load);
            ui.SetCheck(GetMode() == mode);
        });
    on_update(QV_CMD_DELETE_DISTRIBUTED_LOAD, [this](plat::CmdUI& ui) {
        CQuarvelDoc* doc = document();
        const M mode = GetMode();
        // Nodal forces alone are enough to enable deletion, even when the document has no traction
        // group.
        const bool loads =
            doc && (HasTractionGroup(*doc) || (doc->GetSettings() && doc->GetSettings()->HasNodalForces()));
        ui.Enable(doc && doc->GetStageMesh() && mode != M::AddTriangularLoad && mode != M::AddUniformLoad && loads);
        ui.SetCheck(mode == M::DeleteDistributedLoad);
    });
    on_update(QV_CMD_EDIT_DISTRIBUTED_LOAD, [this, dialogs](plat::CmdUI& ui) {
        CQuarvelDoc* doc = document();
        const M mode = GetMode();
        // Unlike deletion, editing needs a traction group and the edit dialog; nodal forces alone
        // leave it greyed. It is also greyed while ponded water is being added.
        ui.Enable(doc && doc->GetStageMesh() && mode != M::AddTriangularLoad && mode != M::AddUniformLoad &&
                  mode != M::AddPondedWaterLoad && HasTractionGroup(*doc) && dialogs() && dialogs()->edit_load);
        ui.SetCheck(mode == M::EditDistributedLoad);
    });
    on_update(QV_CMD_DELETE_LOADS_HERE, [](plat::CmdUI& ui) { ui.Enable(true); });
    on_update(QV_CMD_EDIT_LOADS_HERE, [dialogs](plat::CmdUI& ui) { ui.Enable(dialogs() && dialogs()->edit_load); });
    on_update(QV_CMD_ADD_VERTICES, [this](plat::CmdUI& ui) {
        ui.Enable(HasBoundaryOfKinds(0));
        ui.SetCheck(GetMode() == M::AddVertices);
    });
}

// Both ways into a load mode, start_load_mode and start_load_pick, call this so that the loads are
// drawn while the user works on them.
void CQuarvelView::show_load_options() {
    options_.groundwater_conditions = false;
    options_.distributed_loads = true;
    options_.boundary_condition_values = true;
    Invalidate(true);
}

void CQuarvelView::OnAddUniformLoad() { start_load_mode(M::AddUniformLoad); }

void CQuarvelView::OnAddPondedWaterLoad() { start_load_mode(M::AddPondedWaterLoad); }

// Asks for the load's values first and lets the user pick segments afterwards; load_segment_event
// applies the values on Enter. Choosing the command of the mode already running only ends that
// mode.
void CQuarvelView::start_load_mode(InteractiveMode mode) {
    CQuarvelDoc* doc = document();
    CMainFrame* frame = main_frame();
    if (!doc || !frame || !app_) return;
    // Has to be read before the cancel, which ends the running mode; after it, a second click on
    // the same command would look like a first one and start the mode again.
    const bool running = GetMode() == mode;
    frame->OnCancelOperation();
    const auto& dialog = app_->dialogs().analysis.add_load;
    CProjectSettings* settings = doc->GetSettings();
    if (running || !dialog || !settings) return;
    show_load_options();
    const bool ponded = mode == M::AddPondedWaterLoad;
    // This is a reference into the tool settings: the dialog opens with the values used last, and
    // load_segment_event reads the same object when Enter comes. Both kind flags are set before
    // the dialog runs, so they stay changed even if it is cancelled.
    CDistributedLoad& current = doc->GetToolSettings().distributed_load;
    current.triangular = 0;
    current.is_groundwater = ponded ? 1 : 0;
    CAnalysisDialogs::LoadAdd add;
    add.unit_system = doc->get_units().get_system();
    add.stage_count = settings->analysis().GetStageCount();
    add.ponded_water = ponded;
    add.load = current;
    // The dialog works on the load held in add, so cancelling it keeps the earlier values and
    // starts no mode.
    if (!dialog(add)) return;
    current = add.load;
    doc->mode = static_cast<int>(mode);
    BeginPickPhase();
}

bool CQuarvelView::ModeUniformLoad(GKT_Event& event) { return load_segment_event(event, false); }

bool CQuarvelView::ModePondedWaterLoad(GKT_Event& event) { return load_segment_event(event, true); }

// Serves both add modes. Every event but Enter goes on building the segment selection; Enter puts
// the stored load on all marked segments as one edit and ends the mode.
bool CQuarvelView::load_segment_event(GKT_Event& event, bool ponded) {
    if (event.get_code() != kModeEnter) return take_segment_pick(event);
    CQuarvelDoc* doc = document();
    CProjectSettings* settings = doc->GetSettings();
    // Enter with nothing marked is consumed without ending the mode, so the user can go on
    // picking.
    if (!settings || MarkedSegments(*doc) == 0) return true;
    const CDistributedLoad& load = doc->GetToolSettings().distributed_load;
    GKT_EntityManager& manager = doc->get_entity_manager();
    if (ponded)
        AddPondedWaterLoadToMarkedSegments(load, manager, kSlotBoundariesExceptJoints, *settings, doc->GetStageMesh());
    else
        AddUniformLoadToMarkedSegments(load, manager, kSlotBoundariesExceptJoints, *settings, doc->GetStageMesh());
    // The order matters: the flag is up when the edit is committed, and the commit is done before
    // the cancel resets the operation.
    doc->GetChangeFlags().loads = 1;
    doc->CommitEdit(ponded ? "Add Ponded Water Load" : "Add Uniform Load");
    doc->CancelOperation();
    return true;
}

void CQuarvelView::OnDeleteDistributedLoad() { start_load_pick(M::DeleteDistributedLoad); }

void CQuarvelView::OnEditDistributedLoad() { start_load_pick(M::EditDistributedLoad); }

// Common start of the delete and edit modes, which differ only in what Enter does with the picked
// loads. It works as a toggle like start_load_mode, but shows no dialog before the pick.
void CQuarvelView::start_load_pick(InteractiveMode mode) {
    CQuarvelDoc* doc = document();
    CMainFrame* frame = main_frame();
    if (!doc || !frame) return;
    const bool running = GetMode() == mode;
    frame->OnCancelOperation();
    if (running) return;
    show_load_options();
    // The loads answer the data filter's pick as whole groups.
    filters()[kDataFilter].set_data_value(1);
    // No load is shown yet, so the first pick decides it through EditedGroupAfterPick and an id
    // from an earlier run cannot carry over.
    doc->GetToolSettings().edited_group = -1;
    doc->mode = static_cast<int>(mode);
    BeginPickPhase();
}

// Runs both the delete and the edit mode. Mouse events change the selection, Enter acts on it, and
// the mode table answers whatever is left.
bool CQuarvelView::ModeEditDeleteLoad(GKT_Event& event) {
    CQuarvelDoc* doc = document();
    const int code = event.get_code();
    const bool edit = GetMode() == M::EditDistributedLoad;
    if (IsMouseEvent(code)) {
        const bool follow_edited = code == kModeButtonUp && edit;
        // The selection must be copied before PickByWindow changes it, or no load could be told as
        // newly picked. Only a button release in edit mode needs the copy; other mouse events skip
        // the scan.
        const std::vector<CQuarvel_TractionGroup*> before =
            follow_edited ? SelectedGroups(*doc) : std::vector<CQuarvel_TractionGroup*>();
        if (PickByWindow(event) && follow_edited) {
            // Taken by reference, so the assignment below updates the tool settings themselves.
            int& edited = doc->GetToolSettings().edited_group;
            edited = EditedGroupAfterPick(edited, before, SelectedGroups(*doc));
        }
        return true;
    }
    if (code != kModeEnter) return AnswerFromModeTable(GetMode(), doc->mode_state, event);
    // Enter without a picked load is consumed and the mode goes on.
    if (SelectedGroups(*doc).empty()) return true;
    // Editing ends the mode whatever comes of it. Deletion ends it only when it reports success;
    // otherwise the mode stays open for another try.
    if (edit) {
        doc->EditDistributedLoads();
        doc->CancelOperation();
    } else if (doc->DeleteDistributedLoads()) {
        doc->CancelOperation();
    }
    return true;
}

// Acts at once on the loads already picked, without entering a mode. The operation is reset
// whatever the deletion returns, unlike Enter in the delete mode.
void CQuarvelView::OnDeletePickedLoads() {
    CQuarvelDoc* doc = document();
    if (!doc) return;
    doc->DeleteDistributedLoads();
    doc->CancelOperation();
}

void CQuarvelView::OnEditPickedLoads() {
    CQuarvelDoc* doc = document();
    if (!doc) return;
    // Drops an id left by an earlier edit mode, since that load need not be among those picked
    // now.
    doc->GetToolSettings().edited_group = -1;
    doc->EditDistributedLoads();
    doc->CancelOperation();
}

void CQuarvelView::OnAddVertices() {
    CQuarvelDoc* doc = document();
    CMainFrame* frame = main_frame();
    if (!doc || !frame) return;
    const bool running = GetMode() == M::AddVertices;
    frame->OnCancelOperation();
    // The question about the mesh comes only when the mode is about to start, not when the command
    // switches it off. A refusal leaves no mode running, as the cancel has already been done.
    if (running || !doc->ConfirmResetMesh()) return;
    // Tells Escape whether there is anything to commit: cleared here, raised by each insertion in
    // ModeAddVertex.
    doc->added_vertex = false;
    doc->GetChangeFlags().Clear();
    doc->GetChangeFlags().MarkGeometryEdited();
    // Must come before the first insertion, so that the snapshot holds the boundaries as they were
    // when the mode began.
    doc->TakeBoundarySnapshot();
    doc->mode = static_cast<int>(M::AddVertices);
    doc->mode_state = 0;
    if (C2DPoint* marker = doc->GetReferenceMarker()) {
        // The reset of every operation shrinks the marker away.
        marker->set_marker_size(C2DPoint::kDefaultMarkerSize);
        marker->activate();
    }
    FilterSelection(*this, M::AddVertices, CQuarvelDoc::GetPickableKinds(M::AddVertices));
    ShowModePrompt();
    RefreshCursor();
}

// Works in two passes: the first finds the nearest point over all boundaries the mode's filter
// accepts, the second puts a vertex there on each boundary that passes through it. With insert
// false it only measures. The entity stays null when no boundary qualifies, and inserted tells
// whether at least one vertex went in.
CQuarvelView::NearestBoundary CQuarvelView::NearestBoundaryPoint(const DPoint& world, bool exact, bool insert) {
    NearestBoundary nearest;
    CQuarvelDoc* doc = document();
    const CEntityFilter* filter = GetModePickFilter(*this, GetMode());
    if (!doc || !filter) return nearest;
    struct Candidate {
        CPolyLine* line;
        DPoint point;
        bool at_vertex;
        int index;
    };
    // Each boundary's own nearest point is kept, not just the winner's, because boundaries can
    // share a stretch and each of them then needs the new vertex.
    std::vector<Candidate> candidates;
    double best = DBL_MAX;
    for (CEntity* e : doc->get_entity_manager().entities()) {
        auto* line = dynamic_cast<CPolyLine*>(e);
        if (!line || !filter->has_type(e->get_type_code()) || line->get_vertex_count() == 0) continue;
        Candidate c{line, UndefinedPoint(), true, -1};
        c.point = line->get_nearest_on_segments(world.x, world.y, c.at_vertex, c.index);
        candidates.push_back(c);
        // An undefined point has no usable distance and must not win. If world itself is
        // undefined, no entity is ever set and nothing is inserted.
        if (IsUndefinedPoint(world) || IsUndefinedPoint(c.point)) continue;
        const double dx = c.point.x - world.x, dy = c.point.y - world.y;
        // Squared distances rank the same as true ones, so no root is needed. For world (2, 3),
        // the points (2, 0) and (6, 3) give 9 and 16, and the first wins. On a tie the earlier
        // entity is kept.
        const double d2 = dx * dx + dy * dy;
        if (d2 < best) {
            best = d2;
            nearest.point = c.point;
            nearest.entity = line;
        }
    }
    // With exact set, the given point must itself lie on the boundary within the tolerance;
    // otherwise the nearest point is still returned, but nothing is inserted.
    if (!insert || !nearest.entity || (exact && !world.is_equal(nearest.point))) return nearest;
    // A boundary holds the point when its own nearest point is that point
    // within the coordinate tolerance: inside a segment, it gets the vertex;
    // at a vertex of its own, it has one there already.
    for (const Candidate& c : candidates) {
        if (c.at_vertex || c.index < 0 || !c.point.is_equal(nearest.point)) continue;
        CPolyVertex vertex;
        vertex.x = nearest.point.x;
        vertex.y = nearest.point.y;
        vertex.set_flag_word(kVertexFlagsFromPoint);
        vertex.data_index = -1;
        // The closing segment 0 runs from the last vertex.
        const int at = c.index == 0 ? c.line->get_vertex_count() : c.index;
        if (c.line->insert_vertex(at, vertex)) nearest.inserted = true;
    }
    return nearest;
}

// Handles moves, clicks and typed points while vertices are being added. Vertices go into the
// boundaries at once, but the commit waits for the end of the mode, so one run makes a single
// edit.
bool CQuarvelView::ModeAddVertex(GKT_Event& event) {
    CQuarvelDoc* doc = document();
    CMainFrame* frame = main_frame();
    const auto inserted = [&] {
        doc->added_vertex = true;
        doc->SetModifiedFlag(true);
        doc->UpdateAllViews(nullptr, 0, nullptr);
    };
    switch (event.get_code()) {
    case kModeMove: {
        const DPoint world = get_mapper()->device_to_world(event.get_device_point());
        const NearestBoundary nearest = NearestBoundaryPoint(world, false, false);
        if (!nearest.entity) return true;
        if (C2DPoint* marker = doc->GetReferenceMarker()) {
            // Only where the marker was and is now is drawn again, in every
            // view: a move never redraws the whole model.
            const auto repaint = [&] {
                // Each view has its own mapper, so the marker's rectangle is worked out per view.
                // It depends on where the marker is at that moment, hence one call before
                // set_point to clear the old place and one after it to draw the new.
                for (plat::View* v : doc->GetViews())
                    if (auto* model_view = dynamic_cast<CQuarvelView*>(v)) {
                        plat::Rect covered{};
                        marker->get_redraw_rect(covered, model_view->get_mapper(), model_view);
                        model_view->InvalidateRect(covered, false);
                    }
            };
            repaint();
            marker->set_point(nearest.point.x, nearest.point.y);
            repaint();
        }
        // The frame and the event both get the point on the boundary instead of the raw cursor
        // position, so the coordinates reported are those a click would use.
        if (frame) frame->reported_point = nearest.point;
        event.set_world_point(nearest.point);
        return true;
    }
    // No distance limit: a click anywhere inserts on the nearest boundary.
    case kModeButtonDown: {
        const DPoint world = get_mapper()->device_to_world(event.get_device_point());
        if (NearestBoundaryPoint(world, false, true).inserted) inserted();
        return true;
    }
    case kModeButtonUp: return true;
    case kModeEnter: {
        // Without a frame the text is empty, so Enter then simply ends the mode.
        const std::string text = frame ? frame->GetCommandText() : std::string();
        // An empty line ends the mode: the end commits.
        if (text.empty()) {
            doc->CancelOperation();
            return true;
        }
        DPoint typed;
        if (!ParsePlainPointText(text, typed)) {
            plat::message_box(kVertexFormMessage, std::string(), plat::MB_OK | plat::MB_ICONINFORMATION);
            return true;
        }
        // A typed point is held to the boundary, where a click would snap to it.
        if (!NearestBoundaryPoint(typed, true, true).inserted) {
            plat::message_box(kNotOnBoundaryMessage, std::string(), plat::MB_OK | plat::MB_ICONINFORMATION);
            return true;
        }
        // The command line is cleared only after success, so refused coordinates stay there to be
        // corrected.
        if (frame) frame->SetCommandText(std::string());
        inserted();
        return true;
    }
    // Escape and Enter both end the mode keeping the vertices; the general
    // reset follows.
    case kModeEscape:
        // A run without insertions commits nothing. The flag is lowered before the commit, so the
        // same vertices cannot be committed a second time.
        if (doc->added_vertex) {
            doc->added_vertex = false;
            doc->CommitEdit("Add Vertex");
        }
        return false;
    default: return AnswerFromModeTable(M::AddVertices, doc->mode_state, event);
    }
}
