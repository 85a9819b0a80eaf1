// The pick step shared by the pick modes, the delete modes and the moves.
#include "app/view/quarvel_view.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <map>
#include <string>
#include <vector>

#include "app/main_frame.h"
#include "app/quarvel_doc.h"
#include "app/view/mode_pick_filter.h"
#include "app/view/mode_table.h"
#include "framework/cad/drawing/entity_manager.h"
#include "framework/cad/interaction/event.h"
#include "framework/entities/entity.h"
#include "framework/entities/entity_filter.h"
#include "framework/entities/poly_line.h"
#include "framework/entities/view_mapper.h"
#include "model/meshes/stage_mesh.h"
#include "model/objects/settings/model_kinds.h"
#include "plat/message_box.h"
#include "plat/text.h"

namespace {

// Turns mouse and Enter events into picks, deletions and moves for several view modes. Mouse
// events reach PickByWindow, which lets TrackPickWindow grow a rubber band and, on release,
// applies the finished window or click through the current mode's filter. The delete handlers act
// on that selection at Enter. HandleMoveEvent instead steps doc->mode_state from pick (2) to from
// point (3) to destination (4). In the last phase the real geometry is displaced, with
// move_origin_ and move_last_ recording where it started and where it stands, so finish_move must
// commit before CancelOperation resets the document.
constexpr int kPickPhase = 2;
constexpr int kFromPoint = 3;
constexpr int kToPoint = 4;
constexpr int kPickCursor = 50003;
constexpr int kHiddenCursor = 50005;
constexpr const char kSamePointsMessage[] = "Move origin and destination points cannot be the same";

// Whether anything carries the selection the filter's sort picks.
bool HasSelection(GKT_EntityManager& manager, const CEntityFilter& filter) {
    // A vertex filter leaves its result on vertices, so the entities' selected state would say
    // nothing about it.
    if (filter.get_mode() == kFilterVertexSelection)
        return manager.count_selected_vertices(kAnyDrawOrder, kAnyType, kAnyGroup) > 0;
    return manager.count_marked(kStateSelected) > 0;
}

// The prompt of the destination step, by the move kind.
const char* DestinationPrompt(int move_kind) {
    switch (move_kind) {
    case 2: return "Enter relative coordinates to move to [esc=quit]:";
    case 3: return "Enter distance and angle to move by [esc=quit]:";
    default: return "Move to point [esc=quit]:";
    }
}

// The pick of a delete mode: the mouse goes to the pick step, and the pick
// cursor shows in the pick phase (the request is taken in any sub-state).
bool TakeDeletePick(CQuarvelView& view, GKT_Event& event, int state) {
    switch (event.get_code()) {
    case kModeButtonDown:
    case kModeButtonUp:
    // The event counts as taken whether or not the pick changed anything, so the result is
    // dropped.
    case kModeMove: view.PickByWindow(event); return true;
    case kModeCursor:
        if (state == kPickPhase) event.set_cursor(kPickCursor);
        return true;
    default: return false;
    }
}

// The squared distance from p to the segment a-b.
double SegmentDistance2(const DPoint& p, const DPoint& a, const DPoint& b) {
    // Projects p on the line through a and b, limits the projection to the segment and measures
    // from there. With a = (0,0), b = (10,0) and p = (13,4), t is 1.3, is cut to 1, and the result
    // is 9 + 16 = 25.
    const double dx = b.x - a.x, dy = b.y - a.y, length2 = dx * dx + dy * dy;
    // Coincident end points give a zero length; t is then 0 and the distance is taken to a,
    // without a division by zero.
    double t = length2 > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / length2 : 0.0;
    t = std::clamp(t, 0.0, 1.0);
    const double ex = a.x + t * dx - p.x, ey = a.y + t * dy - p.y;
    return ex * ex + ey * ey;
}

// A click of the segment pick toggles the segment under the pointer (the
// nearest within the pick box's reach), with the segments of other
// boundaries lying on it, and nothing else: a box that touched the
// neighbours of a short segment toggled them too. The vertex whose mark is
// a segment's is the one it ends at.
bool ToggleSegmentAt(GKT_EntityManager& manager, const CEntityFilter& filter, const DPoint& at, double reach) {
    struct Hit {
        CPolyLine* line;
        int vertex;
        DPoint a, b;
    };
    std::vector<Hit> hits;
    // Distances are compared squared, so the limit is squared as well; a segment at exactly the
    // reach still counts.
    double best = reach * reach;
    for (CEntity* entity : manager.entities()) {
        auto* line = dynamic_cast<CPolyLine*>(entity);
        if (!line || !entity->is_active() || !entity->is_visible() || !filter.has_type(entity->get_type_code()))
            continue;
        const int n = line->get_vertex_count();
        // Segment k runs from the vertex before k to k. A closed line of 4 vertices has segments 0
        // to 3, segment 0 joining vertex 3 to vertex 0; an open one starts at 1 and has three.
        // Fewer than two vertices give none.
        for (int k = line->is_closed() ? 0 : 1; k < n && n >= 2; ++k) {
            if (!line->is_segment_visible(k)) continue;
            const DPoint a = line->get_vertex_point((k + n - 1) % n), b = line->get_vertex_point(k);
            const double d = SegmentDistance2(at, a, b);
            // A tie with the best so far is kept, since segments of different boundaries can lie
            // on each other.
            if (d > best) continue;
            if (d < best) {
                // Strictly nearer: what was kept lies farther.
                std::erase_if(hits, [&](const Hit& h) { return SegmentDistance2(at, h.a, h.b) > d; });
                best = d;
            }
            hits.push_back({line, k, a, b});
        }
    }
    if (hits.empty()) return false;
    // The nearest segment and those lying on it, whichever way they run.
    const Hit& nearest = hits.front();
    // Equal distance is not enough: two segments meeting at a corner are equally far from a click
    // just beyond it. Both end points must match, in either order.
    const auto same = [&](const Hit& h) {
        return (h.a.is_equal(nearest.a) && h.b.is_equal(nearest.b)) ||
               (h.a.is_equal(nearest.b) && h.b.is_equal(nearest.a));
    };
    for (const Hit& h : hits)
        if (same(h)) h.line->set_segment_marked(h.vertex, h.line->is_segment_marked(h.vertex) ? 0 : 1);
    return true;
}

}  // namespace

// Gives null when there is no document; StartVertexMove and OnCloseMenu take a null result as
// nothing to act on.
CEntity* CQuarvelView::GetContextObject() const {
    CQuarvelDoc* doc = document();
    return doc ? FirstEditableEntity(doc->get_entity_manager()) : nullptr;
}

// Feeds the mouse events to the mapper's rubber band and fills window only when the button comes
// up on a finished band. False means there is no window yet, and the caller must not read it.
bool CQuarvelView::TrackPickWindow(GKT_Event& event, PickWindow& window) {
    const plat::Point point = event.get_device_point();
    GKT_ViewMapper& mapper = *get_mapper();
    switch (event.get_code()) {
    case kModeButtonDown: mapper.track_rubber_band(kModeButtonDown, this, point.x, point.y); return false;
    case kModeMove:
        if (event.get_flags() & plat::MK_LBUTTON) mapper.track_rubber_band(kModeMove, this, point.x, point.y);
        return false;
    case kModeButtonUp: {
        const plat::Rect band = mapper.track_rubber_band(kModeButtonUp, this, point.x, point.y);
        if (band == GKT_ViewMapper::kNoRect) return false;
        window.device = band;
        window.corner1 = mapper.device_to_world(band.left, band.top);
        window.corner2 = mapper.device_to_world(band.right, band.bottom);
        // A band with neither width nor height is a click; a drag along one axis, say 40 by 0,
        // still counts as a window.
        window.click = band.width() == 0 && band.height() == 0;
        return true;
    }
    default: return false;
    }
}

// Returns true when the selection changed, not when the event was used, so presses and moves give
// false. The mode handlers call it for its effect and decide for themselves what to report.
bool CQuarvelView::PickByWindow(GKT_Event& event) {
    const int code = event.get_code();
    if (code != kModeButtonDown && code != kModeButtonUp && code != kModeMove) return false;
    CQuarvelDoc* doc = document();
    CEntityFilter* filter = doc ? GetModePickFilter(*this, GetMode()) : nullptr;
    if (!filter) return false;
    PickWindow window;
    if (!TrackPickWindow(event, window)) return false;
    GKT_ViewMapper& mapper = *get_mapper();
    // A click's band is a single point, so the pick box around the pointer replaces it. World
    // corners and device rectangle change together because the filter is given both.
    if (window.click) {
        const plat::Point point = event.get_device_point();
        double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        mapper.get_pick_rect(point, x1, y1, x2, y2);
        window.corner1 = {x1, y1};
        window.corner2 = {x2, y2};
        window.device = mapper.get_pick_box(point.x, point.y);
    }
    GKT_EntityManager& manager = doc->get_entity_manager();
    // A segment click leaves the filter's window alone: ToggleSegmentAt chooses by distance, and
    // the filter only says which types it may touch.
    if (window.click && filter->get_mode() == kFilterSegmentMarks) {
        const DPoint at = event.has_world_point()
                              ? event.get_world_point()
                              : mapper.device_to_world_d(event.get_device_point().x, event.get_device_point().y);
        // Half the world width of the pick box: corners at x = 10.0 and 10.6 give 0.3. The
        // absolute value makes their order irrelevant.
        const double reach = std::abs(window.corner2.x - window.corner1.x) / 2;
        const bool changed = ToggleSegmentAt(manager, *filter, at, reach);
        if (changed) doc->UpdateAllViews(nullptr, 0, nullptr);
        return changed;
    }
    filter->set_window(window.corner1, window.corner2);
    filter->set_device_rect(window.device);
    // A click selects what the small box touches, whatever the window mode.
    const int window_mode = filter->get_window_mode();
    if (window.click && window_mode == kWindowInside) filter->set_window_mode(kWindowMeets);
    // What a window takes of each kind, for the status bar to say.
    std::map<int, int> before;
    // The marks are counted before the filter runs, because apply_selection tells only whether
    // something changed, not how much.
    if (!window.click && filter->get_mode() == kFilterSegmentMarks)
        for (CEntity* entity : manager.entities()) before[entity->get_type_code()] += entity->count_marked_segments();
    bool changed = manager.apply_selection(*filter);
    if (!window.click && filter->get_mode() == kFilterSegmentMarks) ReportWindowPick(manager, before);
    // While a boundary is set here, a vertex pick is confined to it: vertices selected on other
    // boundaries of the filter's types are cleared again afterwards. The restriction is ignored
    // once the manager no longer contains that boundary.
    CEntity* only = vertex_pick_boundary_;
    if (only && filter->get_mode() == kFilterVertexSelection && manager.contains(only))
        for (CEntity* entity : manager.entities())
            if (entity != only && filter->has_type(entity->get_type_code()) && entity->clear_vertex_selection())
                changed = true;
    // The filter outlives this pick, so the window mode replaced for a click has to be put back,
    // or later windows would no longer follow the user's choice.
    filter->set_window_mode(window_mode);
    if (changed) doc->UpdateAllViews(nullptr, 0, nullptr);
    return changed;
}

// Compares the marked segments of each type with the counts taken before the pick. Going from 3 to
// 5 is reported as 2 segments; a type that gained none is left out, and if none gained the status
// bar keeps its text.
void CQuarvelView::ReportWindowPick(GKT_EntityManager& manager, const std::map<int, int>& before) {
    std::map<int, int> now;
    std::map<int, std::string> names;
    for (CEntity* entity : manager.entities()) {
        now[entity->get_type_code()] += entity->count_marked_segments();
        names.emplace(entity->get_type_code(), entity->get_type_name(false));
    }
    std::string parts;
    for (const auto& [type, count] : now) {
        const auto was = before.find(type);
        const int taken = count - (was == before.end() ? 0 : was->second);
        if (taken <= 0) continue;
        parts += (parts.empty() ? "" : ", ") + std::to_string(taken) + " " + plat::lower_ascii(names[type]) +
                 (taken == 1 ? " segment" : " segments");
    }
    CMainFrame* frame = main_frame();
    if (!frame || parts.empty()) return;
    frame->set_message_text("The window picked " + parts);
}

// Collects boundaries until Enter, then deletes them and ends the operation. With nothing selected
// Enter is still consumed, and the mode goes on waiting.
bool CQuarvelView::ModeDelete(GKT_Event& event) {
    CQuarvelDoc* doc = document();
    const int state = doc->mode_state;
    if (TakeDeletePick(*this, event, state)) return true;
    switch (event.get_code()) {
    case kModeEnter:
        if (doc->get_entity_manager().count_marked(kStateSelected) > 0) {
            doc->DeleteSelectedBoundaries();
            doc->CancelOperation();
        }
        return true;
    case kModePrompt:
    case kModePopup:
        // Outside the pick phase, prompt and popup requests go unanswered, while the events of the
        // default case still reach the mode table.
        return state == kPickPhase && AnswerFromModeTable(GetMode(), state, event);
    default: return AnswerFromModeTable(GetMode(), state, event);
    }
}

// Follows the pattern of ModeDelete, but on vertices, and the document may turn the selection
// down. Neither the deletion nor the reset runs then, so the user can pick again and press Enter
// once more.
bool CQuarvelView::ModeDeleteVertices(GKT_Event& event) {
    CQuarvelDoc* doc = document();
    const int state = doc->mode_state;
    if (TakeDeletePick(*this, event, state)) return true;
    switch (event.get_code()) {
    case kModeEnter:
        if (doc->get_entity_manager().count_selected_vertices(kAnyDrawOrder, kAnyType, kAnyGroup) == 0) return true;
        // A refusal has said why; the mode waits for another selection.
        if (!doc->CheckVertexDeletion()) return true;
        doc->DeleteSelectedVertices();
        doc->CancelOperation();
        return true;
    // Drops the single-boundary restriction that PickByWindow applies; false leaves the key for
    // the caller to handle.
    case kModeEscape: vertex_pick_boundary_ = nullptr; return false;
    default: return AnswerFromModeTable(GetMode(), state, event);
    }
}

// These move modes share one handler. Whether vertices or whole boundaries move follows from the
// current mode's filter, not from which of these methods was called.
bool CQuarvelView::ModeMoveBoundaries(GKT_Event& event) { return HandleMoveEvent(event); }

bool CQuarvelView::ModeMoveBoltVertices(GKT_Event& event) { return HandleMoveEvent(event); }

bool CQuarvelView::ModeMoveBoundaryVertices(GKT_Event& event) { return HandleMoveEvent(event); }

bool CQuarvelView::ModeMoveDischargeVertices(GKT_Event& event) { return HandleMoveEvent(event); }

// Starts the destination phase. Both points are set alike so that the first preview step is
// measured from the origin. The phase changes before the prompt is requested, because
// HandleMoveEvent chooses the text by it.
void CQuarvelView::set_move_origin(const DPoint& origin) {
    CQuarvelDoc* doc = document();
    move_origin_ = move_last_ = origin;
    doc->mode_state = kToPoint;
    RefreshCursor();
    ShowModePrompt();
    doc->UpdateAllViews(nullptr, 0, nullptr);
}

// Shifts the selected geometry itself by the step since the last call, so the steps add up to the
// whole displacement. From x = 10, pointer positions 12 and 15 shift it by 2 and then 3, 5 in all.
// move_last_ must change together with the geometry, or the next step would be wrong.
void CQuarvelView::move_preview_to(const DPoint& point, bool vertex_move) {
    GKT_EntityManager& manager = document()->get_entity_manager();
    const double dx = point.x - move_last_.x, dy = point.y - move_last_.y;
    if (vertex_move)
        manager.move_selected_vertices(dx, dy);
    else
        manager.translate_selected(dx, dy);
    move_last_ = point;
}

// Brings the preview to the exact destination, then refuses a move of no length or commits it. The
// commit calls are passed no offset, since the selection already stands at its destination.
void CQuarvelView::finish_move(const DPoint& destination, bool vertex_move) {
    CQuarvelDoc* doc = document();
    move_preview_to(destination, vertex_move);
    // The tolerance grows with the largest coordinate and does not drop below 1e-9. If that
    // coordinate is 5000, it is 5e-6, and a move counts as none when x and y both change by less
    // than 1e-5.
    const double tol = std::max({1e-9, 1e-9 * std::fabs(move_last_.x), 1e-9 * std::fabs(move_last_.y),
                                 1e-9 * std::fabs(move_origin_.x), 1e-9 * std::fabs(move_origin_.y)});
    if (std::fabs(move_last_.x - move_origin_.x) < 2 * tol && std::fabs(move_last_.y - move_origin_.y) < 2 * tol) {
        plat::message_box(kSamePointsMessage, std::string(), plat::MB_OK | plat::MB_ICONINFORMATION);
        // The reset puts the snapshot back, and the preview with it.
        doc->CancelOperation();
        return;
    }
    // A boundary moved out of the external one is reported and the move
    // refused, rather than the boundary deleted by the commit.
    doc->GetChangeFlags().reportOnly = 1;
    if (vertex_move)
        doc->MoveSelectedVertices();
    else
        doc->CopyMoveBoundaries();
    doc->CancelOperation();
}

bool CQuarvelView::HandleMoveEvent(GKT_Event& event) {
    CQuarvelDoc* doc = document();
    const CEntityFilter* filter = doc ? GetModePickFilter(*this, GetMode()) : nullptr;
    if (!filter) return false;
    const bool vertex_move = filter->get_mode() == kFilterVertexSelection;
    GKT_EntityManager& manager = doc->get_entity_manager();
    CMainFrame* frame = main_frame();
    const int state = doc->mode_state;
    const bool picking = state == kPickPhase;
    const plat::Point point = event.get_device_point();
    switch (event.get_code()) {
    case kModeEnter: {
        if (picking) {
            if (!HasSelection(manager, *filter)) return true;
            // The cursor position serves as a provisional origin, so that an offset typed at the
            // from-point step has something to count from.
            move_origin_ = move_last_ = GetCursorWorldPoint();
            doc->mode_state = kFromPoint;
            RefreshCursor();
            ShowModePrompt();
            return true;
        }
        if (state != kFromPoint && state != kToPoint) return false;
        const std::string text = frame ? frame->GetCommandText() : std::string();
        if (text.empty()) return true;
        const int move_kind = doc->move_input_kind();
        DPoint typed;
        TypedPointKind form = TypedPointKind::absolute;
        // With kind 1 the parser reports which form was typed. Otherwise the kind fixes how the
        // two numbers are read: 2 as offsets, the rest as distance and angle.
        if (move_kind == 1) {
            if (!ParseTypedPoint(text, typed, &form)) return true;
        } else {
            if (!ParseTypedPoint(text, typed, nullptr)) return true;
            form = move_kind == 2 ? TypedPointKind::relative : TypedPointKind::distance_angle;
        }
        // An absolute point typed at this step is the origin. A relative or distance entry already
        // states the whole displacement, so it goes straight on to finish_move.
        if (form == TypedPointKind::absolute && state == kFromPoint) {
            set_move_origin(typed);
            return true;
        }
        DPoint destination = typed;
        if (form == TypedPointKind::relative) destination = {move_origin_.x + typed.x, move_origin_.y + typed.y};
        if (form == TypedPointKind::distance_angle) {
            // The angle is in degrees from the x axis towards y: from (0,0), a distance of 10 at
            // 30 degrees gives about (8.66, 5).
            const double angle = typed.y * std::numbers::pi / 180.0;
            destination = {move_origin_.x + typed.x * std::cos(angle), move_origin_.y + typed.x * std::sin(angle)};
        }
        finish_move(destination, vertex_move);
        return true;
    }
    case kModeButtonDown:
        if (picking) {
            PickByWindow(event);
            return true;
        }
        if (state == kFromPoint) {
            set_move_origin(GetSnappedPoint(point, true, true));
            return true;
        }
        if (state == kToPoint) {
            finish_move(GetSnappedPoint(point, false, true), vertex_move);
            return true;
        }
        return false;
    case kModeButtonUp:
        if (!picking) return false;
        PickByWindow(event);
        return true;
    case kModeMove: {
        if (picking) {
            PickByWindow(event);
            return true;
        }
        if (state != kFromPoint && state != kToPoint) return false;
        manager.reset_snap_marker();
        // The snap arguments match those of a click in the same phase, so the previewed point and
        // the one taken follow the same rules.
        const DPoint snapped = GetSnappedPoint(point, state == kFromPoint, true);
        if (frame) frame->reported_point = snapped;
        if (state == kToPoint) move_preview_to(snapped, vertex_move);
        doc->UpdateAllViews(nullptr, 0, nullptr);
        if (manager.get_option(kOptionTracking)) manager.track_snap_marker(this, point.x, point.y, true);
        return true;
    }
    case kModeCursor:
        event.set_cursor(picking ? kPickCursor : kHiddenCursor);
        return true;
    case kModeOptions: event.set_prompt_text(std::string()); return true;
    case kModePrompt:
        if (state == kToPoint) {
            event.set_prompt_text(DestinationPrompt(doc->move_input_kind()));
            return true;
        }
        [[fallthrough]];
    case kModePopup:
        // The copy mode moves through these steps too: the move's own texts
        // after its pick.
        return AnswerFromModeTable(picking ? GetMode() : InteractiveMode::MoveBoundaries, state, event);
    case kModeEscape: vertex_pick_boundary_ = nullptr; return false;
    default: return false;
    }
}

// Starts a vertex move on the context object with no pick phase, opening directly at the
// destination step. Does nothing unless that object is a polyline.
void CQuarvelView::StartVertexMove(int move_kind) {
    CQuarvelDoc* doc = document();
    auto* line = dynamic_cast<CPolyLine*>(GetContextObject());
    if (!doc || !line) return;
    // The first selected vertex becomes the reference; with none selected, the cursor's world
    // point stays.
    DPoint reference = GetCursorWorldPoint();
    for (int i = 0; i < line->get_vertex_count(); ++i)
        if (line->is_vertex_selected(i)) {
            reference = {line->get_vertex_ptr(i)->x, line->get_vertex_ptr(i)->y};
            break;
        }
    InteractiveMode mode = InteractiveMode::MoveVertices;
    switch (line->get_type_code()) {
    case kTypeBolt: mode = InteractiveMode::MoveBoltEnds; break;
    case kTypeDischargeSection: mode = InteractiveMode::MoveDischargeVertices; break;
    case kTypeSSRSearchArea: mode = InteractiveMode::MoveSSRCorner; break;
    default: break;
    }
    doc->mode = static_cast<int>(mode);
    StartBoundaryPick(mode != InteractiveMode::MoveSSRCorner);
    if (mode == InteractiveMode::MoveSSRCorner) doc->GetChangeFlags().searchArea = 1;
    doc->set_move_input_kind(move_kind);
    // Comes last because it sets the phase to kToPoint and asks for the prompt, which depends on
    // the mode and input kind set above.
    set_move_origin(reference);
}

// Clears the entities' selected state, the vertex marks and selection with their attached data,
// and the mesh's node selection. The mode is left as it is.
void CQuarvelView::OnClearSelection() {
    CQuarvelDoc* doc = document();
    if (!doc) return;
    GKT_EntityManager& manager = doc->get_entity_manager();
    for (CEntity* entity : manager.entities())
        if (entity->test_state_flag(kStateSelected)) manager.apply_mark_to_entity(entity, kOpClear, kStateSelected);
    manager.clear_all_vertex_marks();
    manager.deselect_all_vertices();
    manager.detach_all_vertex_data();
    if (CStageMesh* mesh = doc->GetStageMesh()) mesh->ClearNodeSelection();
    doc->UpdateAllViews(nullptr, 0, nullptr);
}

// Alters the filter of the current mode, if it has one, so the choice holds for later windows;
// clicks do not depend on it.
void CQuarvelView::OnSelectInsideOrCrossing() {
    if (CEntityFilter* filter = GetModePickFilter(*this, GetMode())) filter->set_window_mode(kWindowMeets);
}

void CQuarvelView::OnSelectInsideOnly() {
    if (CEntityFilter* filter = GetModePickFilter(*this, GetMode())) filter->set_window_mode(kWindowInside);
}

// A menu command that started a mode leaves GetMode other than Idle, and a reset here would end
// that mode at once. So the reset runs only if the menu closed on an object with no mode begun.
void CQuarvelView::OnCloseMenu() {
    CQuarvelDoc* doc = document();
    if (doc && GetMode() == InteractiveMode::Idle && GetContextObject()) doc->CancelOperation();
}
