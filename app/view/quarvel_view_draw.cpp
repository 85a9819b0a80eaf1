/*
 * Runs interactive boundary drawing in the view: it turns mouse, keyboard and menu input into
 * steps on the document's polyline input, as plain vertices, arcs or circles. Mode events enter
 * through ModeDrawPolyline, which moves a preview, fixes points, or passes typed text to
 * draw_enter; menu commands check a guard and then change the same input. The input holds the real
 * progress and the document's mode_state mirrors it, so steps that can change the input's mode
 * must refresh that copy before the prompt is shown. Piezometric lines take the same path, wrapped
 * in a step that assigns materials and can be rolled back.
 */
#include "app/view/quarvel_view.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <numbers>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/dialog_providers.h"
#include "app/main_frame.h"
#include "app/product_app.h"
#include "app/product_resources.h"
#include "app/quarvel_doc.h"
#include "app/view/mode_table.h"
#include "framework/cad/drawing/entity_manager.h"
#include "framework/cad/interaction/event.h"
#include "framework/core/circle_arc.h"
#include "framework/core/point_list.h"
#include "framework/entities/pick_query.h"
#include "framework/entities/polyline_input.h"
#include "framework/entities/view_mapper.h"
#include "mesh/generator/staged_values.h"
#include "model/objects/groundwater/piezometric_line.h"
#include "model/objects/settings/model_kinds.h"
#include "model/objects/settings/project_settings.h"
#include "plat/command.h"
#include "plat/message_box.h"

namespace {

// The sub-states of the drawing modes, one per entry state of the input.
constexpr int kLineEntry = 12;
constexpr int kFirstConstruction = 13;
constexpr int kSecondConstruction = 14;
constexpr int kHiddenCursor = 50005;
constexpr int kArrowCursor = 50006;
constexpr int kHitClient = 1;
// The arc forms: three points on the arc; start, centre and end; start,
// centre and sweep.
constexpr int kArcThreePoints = 0;
constexpr int kArcCentreEnd = 1;
constexpr int kArcCentreSweep = 2;

// Maps the input's own mode to the document's sub-state. Anything other than the two arc modes
// counts as line entry, so a newly added input mode would be handled as plain vertex entry until
// it gets a case here.
int SubStateOf(int input_mode) {
    switch (input_mode) {
    case kInputModeArcStarted: return kFirstConstruction;
    case kInputModeArcPointFixed: return kSecondConstruction;
    default: return kLineEntry;
    }
}

// This is a range test, so it depends on the order of the InteractiveMode enumerators: a mode
// placed between these two bounds is treated as a drawing mode.
bool IsDrawingMode(int mode) {
    return mode >= static_cast<int>(InteractiveMode::AddDischargeSection) &&
           mode <= static_cast<int>(InteractiveMode::AddExternal);
}

// Strips blanks and tabs only. Text made up of nothing else comes back empty, which draw_enter
// reads as a bare Enter. For " 12,5 " the first kept index is 1 and the last is 4, so four
// characters from index 1 are returned.
std::string Trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return std::string();
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// The letter must be passed in lower case, because only the text is folded. The cast keeps
// negative char values out of tolower, where they would be undefined behaviour.
bool IsLetter(const std::string& text, char letter) {
    return text.size() == 1 && std::tolower(static_cast<unsigned char>(text[0])) == letter;
}

// Sums the straight distances between neighbouring points. An empty or single-point run gives 0,
// since the loop starts at the second point.
double RunLength(const CPointList& run) {
    double length = 0.0;
    for (std::size_t i = 1; i < run.get_count(); ++i)
        length += std::hypot(run[i].x - run[i - 1].x, run[i].y - run[i - 1].y);
    return length;
}

// The segments the figure of the input's record would have with its
// construction points: the record's count, or the length of the 20-step
// figure over the approximate segment length (at least 2). Counts beyond
// the limit come back as one more than the limit.
long FigureSegments(const GKT_PolylineInput& input, const DPoint& first, const DPoint& second) {
    // One past the limit is enough for callers to see an excess, because they only compare the
    // result with the limit.
    constexpr long kOver = CQuarvelView::kMaxFigureSegments + 1;
    const GKT_ArcOptions& options = input.get_arc_options();
    if (!options.by_length) return options.segment_count <= 0 ? 20 : std::min<long>(options.segment_count, kOver);
    // Written as a negated comparison so that a NaN length is caught along with zero and negative
    // ones, before it is used as a divisor.
    if (!(options.segment_length > 0.0)) return 20;
    CPointList run;
    const DPoint start = input.get_arc_point(0);
    if (options.circle) {
        // The first point is the centre. Construction 0 needs no second point: it takes the one
        // lying a radius to the left. The opposite point b closes the run a, b, a into a full
        // turn. With centre (5, 5) and radius 2, a is (3, 5) and b is (7, 5).
        DPoint a = second;
        if (options.circle_construction == 0) a = {first.x - options.radius, first.y};
        const DPoint b{2.0 * first.x - a.x, 2.0 * first.y - a.y};
        ArcThrough3Points(a, b, a, 20, run);
    } else if (options.arc_construction == kArcCentreEnd) {
        ArcFromCenterAndEndpoints(start, second, first, 20, run, options.counter_clockwise);
    } else if (options.arc_construction == kArcCentreSweep) {
        ArcFromCenterStartSweep(start, first, options.sweep, 20, run);
    } else {
        ArcThrough3Points(start, first, second, 20, run);
    }
    // The measured length is that of the 20 chords, so it comes out slightly below the true curve
    // length.
    const double ratio = RunLength(run) / options.segment_length;
    if (std::isnan(ratio)) return 20;
    // This test must come before the cast, since converting an infinite or huge ratio to long is
    // undefined. The NaN case has already left by the line above.
    if (!(ratio < double(kOver))) return kOver;
    // The fraction is dropped: a length of 31 with segments of 5 gives 6.2 and so 6 segments,
    // while a ratio of 0.4 is raised to 2.
    return std::max(2L, static_cast<long>(ratio));
}

}  // namespace

void CQuarvelView::add_drawing_commands() {
    // Binds a command to its action and its enabled state to the matching guard. The actions test
    // their guard again themselves, because draw_enter also calls several of them directly for
    // typed letters, where no greyed menu item stands in the way.
    const auto guarded = [this](unsigned id, void (CQuarvelView::*action)(), bool (CQuarvelView::*guard)() const) {
        on_command(id, [this, action] { (this->*action)(); });
        on_update(id, [this, guard](plat::CmdUI& ui) { ui.Enable((this->*guard)()); });
    };
    guarded(QV_CMD_DRAW_ARC, &CQuarvelView::OnDrawArc, &CQuarvelView::CanDrawArc);
    guarded(QV_CMD_DRAW_CIRCLE, &CQuarvelView::OnDrawCircle, &CQuarvelView::CanDrawCircle);
    guarded(QV_CMD_CLOSE_BOUNDARY, &CQuarvelView::OnCloseDrawnBoundary, &CQuarvelView::CanCloseDrawnBoundary);
    guarded(QV_CMD_DRAW_DONE, &CQuarvelView::OnDrawDone, &CQuarvelView::CanFinishDrawing);
    guarded(QV_CMD_REVERSE_ARC, &CQuarvelView::OnReverseArcDirection, &CQuarvelView::CanReverseArcDirection);
    guarded(QV_CMD_MIRROR_AND_CLOSE, &CQuarvelView::OnMirrorAndClose, &CQuarvelView::CanMirrorAndClose);
    guarded(QV_CMD_UNDO_VERTEX, &CQuarvelView::OnUndoDrawnVertex, &CQuarvelView::CanUndoDrawnVertex);
    // The table opens in any drawing; only the program's coordinate table
    // is needed.
    on_command(QV_CMD_COORDINATE_TABLE, [this] { OnDrawCoordinateTable(); });
    on_update(QV_CMD_COORDINATE_TABLE,
              [this](plat::CmdUI& ui) { ui.Enable(app_ && app_->dialogs().analysis.enter_coordinates); });
    add_boundary_commands();
}

// Offers the point drawn last as a snap target. The final entry of the vertex list is the moving
// one that follows the cursor, so line entry needs at least two entries before a fixed vertex
// exists. During an arc its start is offered instead, except while the third point of a
// three-point arc is awaited.
void CQuarvelView::add_snap_candidates(GKT_PickQuery& query) {
    CQuarvelDoc* doc = document();
    const GKT_PolylineInput* input = doc ? doc->GetBoundaryInput() : nullptr;
    if (!input || !input->is_visible()) return;
    if (input->is_line_mode()) {
        if (input->get_vertex_count() >= 2) query.add_candidate(input->get_last_fixed());
    } else if (input->is_arc_input() && !(input->get_arc_options().arc_construction == kArcThreePoints &&
                                          input->get_mode() == kInputModeArcPointFixed)) {
        query.add_candidate(input->get_vertex_point(input->get_arc_start()));
    }
}

// Call this after any step that may change the input's mode and before the prompt is built,
// because the prompt and the event handling look at mode_state and not at the input's mode.
void CQuarvelView::sync_draw_sub_state() {
    CQuarvelDoc* doc = document();
    if (doc && doc->GetBoundaryInput()) doc->mode_state = SubStateOf(doc->GetBoundaryInput()->get_mode());
}

// Besides having enough to finish, the input must be back in line mode, so a half-built arc or
// circle cannot be taken as done.
bool CQuarvelView::CanFinishDrawing() const {
    const CQuarvelDoc* doc = document();
    const GKT_PolylineInput* input = doc ? doc->GetBoundaryInput() : nullptr;
    return input && IsDrawingMode(doc->mode) && input->can_finish() && input->is_line_mode();
}

// Closing is possible between vertices, or while a three-point arc awaits its last point. In the
// second case draw_enter supplies the line's first vertex as that point.
bool CQuarvelView::CanCloseDrawnBoundary() const {
    const CQuarvelDoc* doc = document();
    const GKT_PolylineInput* input = doc ? doc->GetBoundaryInput() : nullptr;
    if (!input || !IsDrawingMode(doc->mode) || !input->is_closed_input() || !input->can_finish()) return false;
    if (doc->mode_state == kLineEntry) return true;
    return doc->mode_state == kSecondConstruction && input->is_arc_input() &&
           input->get_arc_options().arc_construction == kArcThreePoints;
}

// Arc and Circle need their options dialogs; without them both stay greyed.
bool CQuarvelView::CanDrawArc() const {
    const CQuarvelDoc* doc = document();
    const GKT_PolylineInput* input = doc ? doc->GetBoundaryInput() : nullptr;
    return input && IsDrawingMode(doc->mode) && app_ && app_->dialogs().services.arc_options &&
           input->can_start_arc();
}

// Unlike an arc, which must also pass can_start_arc, a circle only needs arcs to be allowed.
// StartArcOrCircle keeps the same distinction.
bool CQuarvelView::CanDrawCircle() const {
    const CQuarvelDoc* doc = document();
    const GKT_PolylineInput* input = doc ? doc->GetBoundaryInput() : nullptr;
    return input && IsDrawingMode(doc->mode) && app_ && app_->dialogs().services.arc_options &&
           input->arcs_allowed();
}

bool CQuarvelView::CanReverseArcDirection() const {
    const CQuarvelDoc* doc = document();
    const GKT_PolylineInput* input = doc ? doc->GetBoundaryInput() : nullptr;
    return input && IsDrawingMode(doc->mode) && input->is_arc_input() &&
           input->get_arc_options().arc_construction == kArcCentreEnd;
}

// Mirroring needs a line: not while the last fixed vertex lies on the first.
bool CQuarvelView::CanMirrorAndClose() const {
    const CQuarvelDoc* doc = document();
    const GKT_PolylineInput* input = doc ? doc->GetBoundaryInput() : nullptr;
    // Four entries mean three fixed vertices plus the moving one.
    if (!input || !IsDrawingMode(doc->mode) || input->is_lines_only() || input->get_vertex_count() < 4 ||
        !input->is_line_mode())
        return false;
    if (input->get_target() && input->get_target()->get_type_code() == kTypePiezometricLine) return false;
    return !input->get_last_fixed().is_equal(input->get_vertex_point(0));
}

bool CQuarvelView::CanUndoDrawnVertex() const {
    const CQuarvelDoc* doc = document();
    const GKT_PolylineInput* input = doc ? doc->GetBoundaryInput() : nullptr;
    return input && IsDrawingMode(doc->mode) && input->can_undo();
}

// Handles one mode event and returns true when it was consumed, or false when there is no input or
// the code is unknown. The sub-state is read once on entry; fix_draw_point reads the document's
// value for itself.
bool CQuarvelView::ModeDrawPolyline(GKT_Event& event) {
    CQuarvelDoc* doc = document();
    GKT_PolylineInput* input = doc ? doc->GetBoundaryInput() : nullptr;
    if (!input) return false;
    const int state = doc->mode_state;
    switch (event.get_code()) {
    case kModePrompt: {
        const bool history = input->can_undo();
        std::string text;
        // Only choices that are usable now are listed. With no history, no arc or circle available
        // and nothing to finish, the text is "Enter vertex [t=table, esc=cancel] :".
        if (state == kLineEntry) {
            text = "Enter vertex [";
            if (history) text += "@=relative, ";
            text += "t=table, ";
            if (CanDrawArc()) text += "a=arc, ";
            if (CanDrawCircle()) text += "i=circle, ";
            if (history) text += "u=undo, ";
            if (input->can_finish()) text += input->is_closed_input() ? "c=close, " : "enter=done, ";
            text += "esc=cancel] :";
        } else if (state == kFirstConstruction || state == kSecondConstruction) {
            const bool first = state == kFirstConstruction;
            const int method = input->get_arc_options().arc_construction;
            const char* what = input->is_circle_input() ? (first ? "circle center" : "point on circle")
                               : method == kArcThreePoints ? (first ? "second arc point" : "third arc point")
                                                           : (first ? "arc center" : "end point on the arc");
            text = std::string("Enter ") + what + " [";
            if (input->is_arc_input() && method == kArcCentreEnd) text += "r=reverse arc direction, ";
            if (history) text += "u=undo, ";
            text += "esc=cancel]:";
        }
        event.set_prompt_text(text);
        return true;
    }
    case kModeOptions: event.set_prompt_text(std::string()); return true;
    case kModePopup:
        event.set_prompt(kModeMenu, input->is_arc_input()      ? "DrawArc"
                                    : input->is_circle_input() ? "DrawCircle"
                                                               : "DrawVertex");
        return true;
    case kModeCursor: event.set_cursor(event.get_hit_test() == kHitClient ? kHiddenCursor : kArrowCursor); return true;
    case kModeMove: {
        const plat::Point device = event.get_device_point();
        // Snaps with the same flags as the button press below, so the preview follows the point a
        // click would fix.
        const DPoint point = GetSnappedPoint(device, false, true);
        if (state == kLineEntry) {
            input->move_rubber_vertex(point);
        } else if (state == kFirstConstruction) {
            // The second point is not known yet, so the cursor stands in for both. A figure over
            // the limit is not built, which keeps the previous preview and avoids a huge point
            // list on a mouse move. Passing false marks the point as a preview, true as fixed.
            if (FigureSegments(*input, point, point) <= kMaxFigureSegments) input->begin_arc(point, false);
        } else if (state == kSecondConstruction) {
            if (FigureSegments(*input, input->get_arc_point(1), point) <= kMaxFigureSegments)
                input->update_arc(point, false);
        }
        GKT_EntityManager& manager = doc->get_entity_manager();
        if (manager.get_option(kOptionTracking)) manager.track_snap_marker(this, device.x, device.y, false);
        event.set_world_point(point);
        doc->UpdateAllViews(nullptr, 0, nullptr);
        return true;
    }
    case kModeButtonDown: {
        const DPoint point = GetSnappedPoint(event.get_device_point(), false, true);
        event.set_world_point(point);
        // The prompt and views are refreshed before finishing, because finish_drawing ends the
        // operation. The returned flag only says that the point asks for an end; can_finish has
        // the final word.
        const bool finish = fix_draw_point(point);
        after_draw_step();
        if (finish && input->can_finish()) finish_drawing();
        return true;
    }
    case kModeEnter: {
        CMainFrame* frame = main_frame();
        // Without a main frame the text is empty, which counts as a bare Enter.
        draw_enter(frame ? frame->GetCommandText() : std::string());
        return true;
    }
    case kModeEscape:
        // The input is detached from its target and its snapshots are dropped before the mode is
        // zeroed and the frame is told, so the frame's cancel handling runs with the drawing mode
        // already left.
        input->set_target(nullptr);
        input->clear_snapshots();
        doc->mode = doc->mode_state = 0;
        if (CMainFrame* frame = main_frame()) frame->OnCancelOperation();
        return true;
    default: return false;
    }
}

// Fixes one point in the current sub-state and returns whether the drawing should now end. A
// lines-only input ends as soon as it can finish, other lines when they meet their first vertex. A
// figure over the segment limit changes nothing, shows the warning and returns false. The caller
// must have made sure that a document and its input exist.
bool CQuarvelView::fix_draw_point(const DPoint& point) {
    CQuarvelDoc* doc = document();
    GKT_PolylineInput* input = doc->GetBoundaryInput();
    switch (doc->mode_state) {
    case kLineEntry:
        input->add_vertex(point);
        return input->is_lines_only() ? input->can_finish() : input->meets_first();
    case kFirstConstruction: {
        // The input builds the figure from the first point on, complete or not.
        if (FigureSegments(*input, point, point) > kMaxFigureSegments) break;
        // Read before the call, because begin_arc may complete the figure and take the input back
        // to line entry.
        const bool circle = input->get_arc_options().circle;
        input->begin_arc(point, true);
        sync_draw_sub_state();
        // Some figures need only this one point. If the sub-state is still a construction one, a
        // second point is awaited and nothing can end yet.
        if (doc->mode_state != kLineEntry) return false;
        return circle || input->meets_first();
    }
    case kSecondConstruction: {
        if (FigureSegments(*input, input->get_arc_point(1), point) > kMaxFigureSegments) break;
        const bool circle = input->get_arc_options().circle;
        input->update_arc(point, true);
        sync_draw_sub_state();
        // A circle ends the drawing by itself, whereas an arc does so only when its end lands on
        // the first vertex.
        return circle || input->meets_first();
    }
    default: return false;
    }
    // Reached only through the two breaks above, with the input still as it was, so the user can
    // pick another point or cancel.
    plat::message_box("The " + std::string(input->is_circle_input() ? "circle" : "arc") +
                          " would have more than " + std::to_string(kMaxFigureSegments) +
                          " segments.\nPlease choose a longer segment length or fewer segments.",
                      std::string(), plat::MB_OK | plat::MB_ICONWARNING);
    return false;
}

// Expects mode_state to be up to date, since the prompt depends on it.
void CQuarvelView::after_draw_step() {
    CQuarvelDoc* doc = document();
    ShowModePrompt();
    doc->UpdateAllViews(nullptr, 0, nullptr);
    if (doc->mode_state == kLineEntry) RefreshCursor();
}

void CQuarvelView::finish_drawing() {
    CQuarvelDoc* doc = document();
    GKT_PolylineInput* input = doc->GetBoundaryInput();
    if (!input || !input->can_finish()) return;
    // The boundary is added first, while the input still holds the points, and the operation is
    // ended afterwards.
    doc->AddDrawnBoundary();
    doc->CancelOperation();
}

// Interprets the command text. Single letters are tried first, then empty text, and what remains
// is parsed as a point. Letters that run a command return at once and leave the checks to that
// command's guard; the other branches set finish and meet at the last line.
void CQuarvelView::draw_enter(const std::string& typed) {
    CQuarvelDoc* doc = document();
    GKT_PolylineInput* input = doc->GetBoundaryInput();
    const std::string text = Trimmed(typed);
    const int state = doc->mode_state;
    bool finish = false;
    if (IsLetter(text, 'c')) {
        if (state == kLineEntry) {
            finish = true;
        } else if (state == kSecondConstruction && input->is_arc_input() &&
                   input->get_arc_options().arc_construction == kArcThreePoints && CanCloseDrawnBoundary()) {
            // The first vertex becomes the third arc point. A false result alone is no failure, as
            // the arc may be fixed without asking for an end; only when the sub-state has also
            // stayed in construction was the point refused.
            if (!fix_draw_point(input->get_vertex_point(0)) && doc->mode_state != kLineEntry) return;
            ShowEntity(*input);
            after_draw_step();
            finish = true;
        } else {
            return;
        }
    } else if (IsLetter(text, 'm')) {
        OnMirrorAndClose();
        return;
    } else if (IsLetter(text, 'u')) {
        OnUndoDrawnVertex();
        return;
    } else if (IsLetter(text, 'a')) {
        OnDrawArc();
        return;
    } else if (IsLetter(text, 'i')) {
        OnDrawCircle();
        return;
    } else if (IsLetter(text, 't')) {
        OnDrawCoordinateTable();
        return;
    } else if (IsLetter(text, 'r')) {
        OnReverseArcDirection();
        return;
    } else if (text.empty()) {
        // A bare Enter ends line entry but is ignored while a figure still awaits a point.
        if (state != kLineEntry) return;
        finish = true;
    } else {
        // Relative forms need a fixed vertex to start from, and a figure's
        // construction points are absolute.
        const bool relative = state == kLineEntry && input->get_vertex_count() > 1;
        TypedPointKind kind = TypedPointKind::absolute;
        DPoint numbers;
        // With a null kind pointer the result can only be used as absolute, as kind keeps its
        // initial value. Text that does not parse is dropped without changing the input.
        if (!ParseTypedPoint(text, numbers, relative ? &kind : nullptr)) return;
        DPoint point = numbers;
        const DPoint from = relative ? input->get_last_fixed() : DPoint{};
        // Numbers (3, -2) typed after a last vertex at (10, 5) give (13, 3).
        if (kind == TypedPointKind::relative) point = {from.x + numbers.x, from.y + numbers.y};
        if (kind == TypedPointKind::distance_angle) {
            // Here x is the distance and y the angle in degrees, measured counter-clockwise from
            // the positive x axis. From (10, 5), distance 4 at 90 degrees gives (10, 9).
            const double a = numbers.y * std::numbers::pi / 180.0;
            point = {from.x + numbers.x * std::cos(a), from.y + numbers.x * std::sin(a)};
        }
        finish = fix_draw_point(point);
        // The sub-state is the one from before the point was fixed. Two entries are the vertex
        // just placed plus the moving one.
        if (state == kLineEntry && input->get_vertex_count() == 2 && !HasBoundaryOfKinds(0)) {
            // The first vertex of an empty model: the window moves to it, at
            // the same zoom, only when it lies outside.
            GKT_ViewMapper& mapper = *get_mapper();
            const GKT_ViewMapper::WorldBox shown = mapper.get_visible_window();
            if (point.x < shown.left || point.x > shown.right || point.y < shown.bottom || point.y > shown.top) {
                const DPoint origin = mapper.get_world_origin();
                // Shifts the origin by the distance from the window's centre to the point. With a
                // window from 0 to 100 and a point at 180, the origin's x grows by 130.
                mapper.set_world_origin(origin.x + point.x - 0.5 * (shown.left + shown.right),
                                        origin.y + point.y - 0.5 * (shown.bottom + shown.top));
                Invalidate(true);
            }
        } else {
            ShowEntity(*input);
        }
        after_draw_step();
    }
    // The one exit that finishes, for the close letter, the bare Enter and a point that completes
    // the line. If the input cannot finish, drawing simply goes on.
    if (finish && input->can_finish()) finish_drawing();
}

void CQuarvelView::OnCloseDrawnBoundary() {
    CMainFrame* frame = main_frame();
    if (!CanCloseDrawnBoundary() || !frame) return;
    // Closing goes through the command line so that the menu item follows the same path as a typed
    // letter, including any handling wrapped around the Enter event. The text is cleared
    // afterwards so it is not read again by the next Enter.
    frame->SetCommandText("c");
    DispatchModeEvent(kModeEnter);
    frame->SetCommandText(std::string());
}

void CQuarvelView::OnDrawDone() {
    CMainFrame* frame = main_frame();
    if (!CanFinishDrawing() || !frame) return;
    // Half-typed text is cleared first, because only an Enter with empty text means done;
    // left-over text would be read as a letter or a point.
    frame->SetCommandText(std::string());
    frame->OnFinishOperation();
}

void CQuarvelView::OnMirrorAndClose() {
    CMainFrame* frame = main_frame();
    if (!CanMirrorAndClose() || !frame) return;
    // This changes the input itself, so the guard has to pass before it, and finishing follows
    // directly.
    document()->GetBoundaryInput()->close_input();
    frame->SetCommandText(std::string());
    frame->OnFinishOperation();
}

void CQuarvelView::OnUndoDrawnVertex() {
    if (!CanUndoDrawnVertex()) return;
    CQuarvelDoc* doc = document();
    // undo_step returns the mode the input went back to, which may be in the middle of an arc, so
    // the sub-state is derived from it and not assumed to be line entry.
    doc->mode_state = SubStateOf(doc->GetBoundaryInput()->undo_step());
    ShowModePrompt();
    doc->get_entity_manager().reset_snap_marker();
    doc->get_entity_manager().reset_snap_state();
    RefreshCursor();
    doc->UpdateAllViews(nullptr, 0, nullptr);
}

void CQuarvelView::OnReverseArcDirection() {
    if (!CanReverseArcDirection()) return;
    CQuarvelDoc* doc = document();
    GKT_PolylineInput* input = doc->GetBoundaryInput();
    // The options are copied, flipped and set again through the input. The tool settings and the
    // last used options keep their direction, so the flip applies to the current figure only.
    GKT_ArcOptions options = input->get_arc_options();
    options.counter_clockwise = !options.counter_clockwise;
    input->set_arc_options(options);
    RefreshCursor();
    doc->UpdateAllViews(nullptr, 0, nullptr);
}

// Prefers the options last used in the program, then the document's tool settings, then the
// defaults when there is no document.
GKT_ArcOptions CQuarvelView::ArcOptionsToStartFrom() const {
    if (app_ && app_->last_arc_options()) return *app_->last_arc_options();
    const CQuarvelDoc* doc = document();
    return doc ? doc->GetToolSettings().arc : GKT_ArcOptions{};
}

void CQuarvelView::OnDrawArc() {
    if (!CanDrawArc()) return;
    CQuarvelDoc* doc = document();
    doc->GetBoundaryInput()->replace_last_vertex();
    GKT_ArcOptions options = ArcOptionsToStartFrom();
    // The starting options may come from a circle, so the kind is forced here whatever was used
    // last.
    options.circle = false;
    doc->get_entity_manager().reset_snap_marker();
    doc->get_entity_manager().reset_snap_state();
    doc->UpdateAllViews(nullptr, 0, nullptr);
    // The dialog edits the options in place. When it returns false they are discarded and neither
    // the tool settings nor the last used options change.
    if (app_->dialogs().services.arc_options(options, false)) StartArcOrCircle(options);
    RefreshCursor();
}

void CQuarvelView::OnDrawCircle() {
    if (!CanDrawCircle()) return;
    CQuarvelDoc* doc = document();
    GKT_ArcOptions options = ArcOptionsToStartFrom();
    options.circle = true;
    doc->get_entity_manager().reset_snap_marker();
    doc->get_entity_manager().reset_snap_state();
    doc->UpdateAllViews(nullptr, 0, nullptr);
    if (app_->dialogs().services.arc_options(options, true)) StartArcOrCircle(options);
    RefreshCursor();
}

// Checks the conditions again, then stores the options as the next starting point and switches the
// input over. A false return means that nothing was changed. The sub-state is synchronised before
// the prompt, which depends on it.
bool CQuarvelView::StartArcOrCircle(const GKT_ArcOptions& options) {
    CQuarvelDoc* doc = document();
    GKT_PolylineInput* input = doc ? doc->GetBoundaryInput() : nullptr;
    if (!input || !IsDrawingMode(doc->mode) || !input->arcs_allowed()) return false;
    if (!options.circle && !input->can_start_arc()) return false;
    doc->GetToolSettings().arc = options;
    if (app_) app_->set_last_arc_options(options);
    input->set_arc_input(options);
    sync_draw_sub_state();
    doc->UpdateAllViews(nullptr, 0, nullptr);
    ShowModePrompt();
    return true;
}

void CQuarvelView::OnDrawCoordinateTable() {
    CQuarvelDoc* doc = document();
    GKT_PolylineInput* input = doc ? doc->GetBoundaryInput() : nullptr;
    if (!input || !IsDrawingMode(doc->mode) || doc->mode_state != kLineEntry || !app_ ||
        !app_->dialogs().analysis.enter_coordinates)
        return;
    CAnalysisDialogs::CoordinateTable table;
    table.closed = input->is_closed_input();
    table.two_points = input->is_lines_only();
    // Stops one short of the end to leave out the moving vertex, so the table shows fixed points
    // only.
    for (int i = 0; i + 1 < input->get_vertex_count(); ++i) table.points.append(input->get_vertex_point(i));
    // Cancelling leaves the drawing as it was, since the input is reset only after this point.
    if (!app_->dialogs().analysis.enter_coordinates(table)) return;
    // The table's points in one step, a point equal to the one before it
    // left out as a click would leave it: a long table costs one copy of
    // the vertices, not one per row.
    input->reset();
    CPointList points;
    points.set_expected_count(table.points.get_count() + 1);
    for (const DPoint& p : table.points)
        if (points.is_empty() || !p.is_equal(points[points.get_count() - 1])) points.append(p);
    const std::size_t count = points.get_count();
    if (count > 0) {
        // The last point is repeated to serve as the moving vertex. Table rows A, B, B, C become
        // A, B, C, C, while count stays at 3.
        points.append(points[count - 1]);
        input->set_vertex_list(points);
        input->push_snapshot(kInputModeLine);
    }
    // Tests the entered points without the repeated one. A closed outline must have its first
    // point entered again as its last, so A, B, C, A closes and A, B, C leaves the drawing open
    // for more vertices.
    const bool closes = input->is_closed_input() && count >= 3 && points[0].is_equal(points[count - 1]);
    const bool two_points = input->is_lines_only() && count == 2;
    if (closes || two_points) {
        finish_drawing();
        return;
    }
    doc->get_entity_manager().reset_snap_marker();
    doc->get_entity_manager().reset_snap_state();
    ShowModePrompt();
    RefreshCursor();
    ShowEntity(*input);
    doc->UpdateAllViews(nullptr, 0, nullptr);
}

// The line's finishing Enter first asks which materials take it; the
// assignment is undone unless the line is added, so that none outlives a
// line that was not.
bool CQuarvelView::ModeDrawPiezoLine(GKT_Event& event) {
    CQuarvelDoc* doc = document();
    CProjectSettings* settings = doc ? doc->GetSettings() : nullptr;
    GKT_PolylineInput* input = doc ? doc->GetBoundaryInput() : nullptr;
    CMainFrame* frame = main_frame();
    // Filled only for an Enter that can finish the line. It holds a full copy of the materials and
    // doubles as the sign that something may have to be restored.
    std::optional<std::vector<CMaterialProperties>> kept;
    if (settings && input && frame && event.get_code() == kModeEnter && frame->GetCommandText().empty() &&
        input->is_line_mode() && input->can_finish()) {
        std::vector<CMaterialProperties>& materials = settings->model_data().materials;
        kept = materials;
        const auto* line = dynamic_cast<const CPiezometricLineEntity*>(input->get_target());
        const auto& ask = app_ ? app_->dialogs().analysis.assign_piezo : nullptr;
        // The dialog is given the copy, not the live materials, and reports its choice through the
        // ticks. The copy must stay in place until the dialog has returned.
        CAnalysisDialogs::AssignPiezo request{&*kept, {}};
        // Without a line, a dialog or a confirmation the materials stay as they are, and the Enter
        // still goes on to finish the line.
        if (line && ask && ask(request))
            for (std::size_t i = 0; i < materials.size() && i < request.ticks.size(); ++i) {
                // Materials left unticked keep the assignment they had.
                if (!request.ticks[i]) continue;
                // The line for every stage, as the model file writes each stage's.
                materials[i].staged_piezo = 0;
                for (int stage = 0; stage < kStageCount; ++stage)
                    materials[i].SetStagePiezoNumber(stage, line->GetNumber());
            }
    }
    // The assignment is already in place here, so the line is added with its materials set.
    const bool taken = ModeDrawPolyline(event);
    // Finishing ends the operation, so a mode of 0 after a consumed event is taken to mean that
    // the line was added. In any other case the saved materials are moved back.
    if (kept && !(taken && doc->mode == 0)) settings->model_data().materials = std::move(*kept);
    return taken;
}
