#include "framework/cad/interaction/state_machine.h"

#include <algorithm>
#include <array>
#include <utility>

#include "framework/cad/drawing/drawing_tool_list.h"
#include "framework/cad/drawing/entity_manager.h"
#include "framework/cad/interaction/prompt_bar.h"
#include "framework/entities/pick_query.h"
#include "framework/entities/polyline_input.h"
#include "framework/entities/view_mapper.h"
#include "plat/docview.h"
#include "plat/window.h"

// The handlers of the framework's states. Each reacts to its own events and
// leaves the rest unhandled, so that they climb to the parent state.

namespace {

// Stored with the snapping query and not consulted.
constexpr double kSnapDistanceLimit = 1000.0;
// A dragged band at least this wide or high selects by its own window.
constexpr int kBandWindowPixels = 7;
// Guards a walk up a parent chain that a derived table might make circular.
constexpr int kMaxChainLength = 64;

constexpr int kShiftKey = plat::VK_SHIFT;
constexpr int kEnterKey = plat::VK_RETURN;

// Which of a finished entry's vertices must lie apart for its tool to show
// anything: a line-like tool whose points coincide is an invisible entity.
enum class Extent {
    own,        // the tool's IsDegenerate decides (points, boxes)
    first_two,  // lines, arrows, measures, dimensions: drawn from points 0 to 1
    all,        // polylines, polygons, pencil strokes
};

struct ToolState {
    int state;
    const char* item_type;    // null: the state makes no tool of its own
    int dimension_style;      // 0: the tool's own
    const char* action_name;  // null: the state answers no name
    Extent extent;
};

// A new text box starts with an empty text: the user gives it one in its
// properties.
constexpr std::array<ToolState, 16> kToolStates = {{
    {GKT_S_ADD_TOOLS_TEXT_BOX, "Text Box", 0, "Text Box", Extent::own},
    {GKT_S_ADD_TOOLS_WATER_LEVEL, "Water Level", 0, "Water Level", Extent::own},
    {GKT_S_ADD_TOOLS_LINE, "Line", 0, "Line", Extent::first_two},
    {GKT_S_ADD_TOOLS_ARROW, "Arrow", 0, "Arrow", Extent::first_two},
    {GKT_S_ADD_TOOLS_MEASURE, "Measure", 0, "Measure", Extent::first_two},
    {GKT_S_ADD_TOOLS_RECT, "Rectangle", 0, "Rectangle", Extent::own},
    {GKT_S_ADD_TOOLS_CIRCLE, "Circle", 0, "Circle", Extent::own},
    {GKT_S_ADD_TOOLS_AXES, "Axes", 0, "Axes", Extent::own},
    {GKT_S_ADD_TOOLS_PENCIL, nullptr, 0, nullptr, Extent::all},
    {GKT_S_ADD_TOOLS_POLYLINE, "PolyLine", 0, nullptr, Extent::all},
    {GKT_S_ADD_TOOLS_POLYGON, "PolyGon", 0, nullptr, Extent::all},
    {GKT_S_ADD_TOOLS_DIM_ANGLE, "Dimension Angle", 0, "Dimension Angle", Extent::first_two},
    {GKT_S_ADD_TOOLS_DIM_LENGTH, "Dimension Length", 12101, "Dimension Length", Extent::first_two},
    {GKT_S_ADD_TOOLS_DIM_WIDTH, "Dimension Length", 12102, "Dimension Width", Extent::first_two},
    {GKT_S_ADD_TOOLS_DIM_HEIGHT, "Dimension Length", 12103, "Dimension Height", Extent::first_two},
    {GKT_S_ADD_TOOLS_LOAD_IMAGE, "Bitmap", 0, "Image", Extent::own},
}};

const ToolState* find_tool_state(int state) {
    for (const ToolState& row : kToolStates)
        if (row.state == state) return &row;
    return nullptr;
}

// The entry's vertices that must lie apart all lie at its first point.
bool spans_nothing(const CPolyLine& entry, Extent extent) {
    if (extent == Extent::own) return false;
    const int count = entry.get_vertex_count();
    const int spanning = extent == Extent::first_two ? std::min(2, count) : count;
    if (spanning == 0) return true;
    const DPoint first = entry.get_vertex_point(0);
    for (int i = 1; i < spanning; ++i)
        if (!entry.get_vertex_point(i).is_equal(first)) return false;
    return true;
}

GKT_DrawingTool* tool_of(CPolyLine* target) { return dynamic_cast<GKT_DrawingTool*>(target); }

// Why the entry, finished as it stands, would give a tool that shows nothing;
// empty when the tool shows something. The tool is given the entry's
// vertices to judge them, as the polyline input gives them when it draws.
std::string why_nothing_shows(GKT_PolylineInput& input, int state) {
    const ToolState* row = find_tool_state(state);
    if (!row) return {};
    if (spans_nothing(input, row->extent)) return "The points must differ";
    CPolyLine* target = input.get_target();
    GKT_DrawingTool* tool = tool_of(target);
    if (!tool || row->extent != Extent::own) return {};
    target->remove_all_vertices();
    for (int i = 0; i < input.get_vertex_count(); ++i) target->append_vertex(input.get_vertex(i));
    return tool->IsDegenerate() ? "The corners must differ in x and in y" : std::string();
}

// The vertices before the rubber-band vertex.
int fixed_vertex_count(const GKT_PolylineInput& input) {
    const int n = input.get_vertex_count();
    return n >= 2 ? n - 1 : 0;
}

// The sub-state that belongs to a count of fixed vertices.
int substate_for(int fixed) {
    if (fixed <= 0) return GKT_SS_FIRST;
    return fixed == 1 ? GKT_SS_SECOND : GKT_SS_NEXT;
}

}  // namespace

void GKT_StateMachine::handle_event(GKT_Event& event) {
    const int state = current_state();
    switch (state) {
    case GKT_S_IDLE: handle_idle(event); break;
    case GKT_S_ZOOM_WINDOW: handle_zoom_window(event); break;
    case GKT_S_ZOOM_MOUSE: handle_zoom_mouse(event); break;
    case GKT_S_PAN: handle_pan(event); break;
    case GKT_S_VERTEX_ADD: handle_vertex_add(event); break;
    case GKT_S_VERTEX_MOVE: handle_vertex_move(event); break;
    case GKT_S_VERTEX_DELETE: handle_selection(event, false); break;
    case GKT_S_ADD_POINT: handle_add_point(event); break;
    case GKT_S_ADD_LINE: handle_add_line(event); break;
    case GKT_S_ADD_POLYLINE: handle_add_polyline(event); break;
    case GKT_S_ADD_POLYGON: handle_add_polygon(event); break;
    case GKT_S_ENTITY_DELETE: handle_selection(event, true); break;
    default:
        if (find_tool_state(state)) handle_tool_state(event);
        break;
    }
}

DPoint GKT_StateMachine::get_snapped_point(GKT_Event& event) {
    if (event.has_world_point()) return event.get_world_point();
    const plat::Point device = event.get_device_point();
    GKT_PickQuery query(event.get_mapper(), device.x, device.y);
    // Selected entities, such as those being dragged, offer no snap points.
    query.set_all_entities(false);
    query.set_include_anchors(true);
    query.set_show_marker(true);
    query.set_distance_limit(true, kSnapDistanceLimit);
    GKT_PolylineInput* input = get_context().get_polyline_input();
    if (input && input->is_visible() && input->get_anchor_count() > 0) query.add_candidate(input->get_anchor(0));
    GKT_EntityManager* manager = get_context().get_entity_manager();
    DPoint point = UndefinedPoint();
    if (manager)
        point = manager->snap_point(&query);
    else if (event.get_mapper())
        point = event.get_mapper()->device_to_world(device);
    event.set_world_point(point);
    return point;
}

bool GKT_StateMachine::point_input(GKT_Event& event, const DPoint& reference) {
    switch (event.get_code()) {
    case ENTER_KEY:
        event.set_handled(true);
        return typed_point(event, reference);
    case LEFT_BUTTON_DOWN:
    case MOUSE_MOVE:
        event.set_world_point(get_snapped_point(event));
        event.set_handled(true);
        // Without a mapper there is no point to take: an undefined one would
        // become a vertex at the largest double.
        return event.has_world_point();
    default:
        return false;
    }
}

bool GKT_StateMachine::typed_point(GKT_Event& event, const DPoint& reference) {
    if (event.get_code() != ENTER_KEY || !prompt_bar_) return false;
    DPoint point;
    if (!prompt_bar_->parse_point(point, reference)) return false;
    event.set_world_point(point);
    return true;
}

std::unique_ptr<CPolyLine> GKT_StateMachine::create_tool(int state) {
    const ToolState* row = find_tool_state(state);
    if (!row || !row->item_type) return nullptr;
    const GKT_DrawingToolFactory factory = GKT_DrawingToolList::find_factory(row->item_type);
    if (!factory) return nullptr;
    std::unique_ptr<CEntity> entity = factory();
    auto* polyline = dynamic_cast<CPolyLine*>(entity.get());
    if (!polyline) return nullptr;
    entity.release();
    std::unique_ptr<CPolyLine> tool(polyline);
    if (row->dimension_style != 0) {
        if (GKT_DrawingTool* drawing_tool = tool_of(tool.get())) drawing_tool->SetDimensionStyle(row->dimension_style);
    }
    return tool;
}

int GKT_StateMachine::evented_state() const {
    const std::vector<GKT_StateEntry>& stack = get_stack();
    for (auto it = stack.rbegin(); it != stack.rend(); ++it)
        if (it->events) return it->state;
    return current_state();
}

void GKT_StateMachine::redraw() {
    if (plat::Document* document = get_context().get_document()) document->UpdateAllViews(nullptr, 0, nullptr);
}

DPoint GKT_StateMachine::reference_point() const {
    const GKT_PolylineInput* input = get_context().get_polyline_input();
    return input ? input->get_last_fixed() : UndefinedPoint();
}

int GKT_StateMachine::completed_minimum(int state) const {
    for (int i = 0; i < kMaxChainLength && state != GKT_S_ROOT && state != GKT_S_IDLE; ++i) {
        switch (state) {
        case GKT_S_ADD_TOOLS_POLYGON:
        case GKT_S_ADD_TOOLS_DIM_ANGLE:
        case GKT_S_ADD_TOOLS_DIM_LENGTH: return 3;
        default: break;
        }
        state = parent_state(state);
    }
    return 2;
}

std::string GKT_StateMachine::completed_tool_name(int state) const {
    const char* item_type = nullptr;
    for (int i = 0; i < kMaxChainLength && state != GKT_S_ROOT && state != GKT_S_IDLE; ++i) {
        if (const ToolState* row = find_tool_state(state)) {
            if (row->action_name) return row->action_name;
            if (!item_type) item_type = row->item_type;
        }
        state = parent_state(state);
    }
    // The polyline tools answer no name of their own; their undo step is
    // named after the tool made.
    return item_type ? item_type : std::string();
}

void GKT_StateMachine::handle_idle(GKT_Event& event) {
    switch (event.get_code()) {
    case LEFT_BUTTON_DOWN: event.set_handled(true); break;
    case MIDDLE_BUTTON_DOWN:
        // Pan on top of whatever is current, and let it have this same
        // press, so that panning starts at once; its end returns there.
        event.go_to_state(GKT_S_PAN, GKT_SS_KEEP);
        event.request_repeat();
        break;
    case MOUSE_WHEEL: {
        // The wheel's event carries the screen point.
        plat::Point point = event.get_device_point();
        if (plat::Wnd* view = event.get_window()) point = view->ScreenToClient(point);
        if (GKT_ViewMapper* mapper = event.get_mapper())
            mapper->zoom_by_wheel(event.get_window(), event.get_flags(), event.get_wheel_delta(), point.x, point.y,
                                  nullptr);
        if (plat::Wnd* view = event.get_window()) view->Invalidate(true);
        event.set_handled(true);
        break;
    }
    case KEY_DOWN:
        if (event.get_key() >= plat::VK_LEFT && event.get_key() <= plat::VK_DOWN)
            event.apply(GKT_ViewMapper::track_pan(event.to_tracker_event()));
        break;
    case SET_CURSOR: event.set_cursor(GKT_CURSOR_ARROW); break;
    case ACTION_NAME:
        if (!completed_action_.empty()) event.set_prompt_text(std::exchange(completed_action_, std::string()));
        break;
    default: break;
    }
}

void GKT_StateMachine::handle_zoom_window(GKT_Event& event) {
    switch (event.get_code()) {
    case ESCAPE_KEY:
    case LEFT_BUTTON_DOWN:
    case MOUSE_MOVE:
    case KEY_DOWN:
        if (GKT_ViewMapper* mapper = event.get_mapper()) {
            const plat::Rect no_margins{};
            event.apply(mapper->track_zoom_window(event.to_tracker_event(), &no_margins));
        } else if (event.get_code() == ESCAPE_KEY) {
            // An Escape from the prompt line comes without the view's mapper.
            event.set_transition(GKT_S_IDLE, GKT_SS_KEEP);
        }
        break;
    case SET_CURSOR: event.set_cursor(GKT_CURSOR_ZOOM_WINDOW); break;
    case PROMPT_LINE_PREFIX: event.set_prompt_text("Enter Window Corner"); break;
    case PROMPT_LINE_SUFFIX: event.set_prompt_text("esc=quit"); break;
    case CONTEXT_MENU: event.set_prompt(GKT_IDR_STATE_MENU, "Cancel"); break;
    default: break;
    }
}

void GKT_StateMachine::handle_zoom_mouse(GKT_Event& event) {
    switch (event.get_code()) {
    case MOUSE_WHEEL:
        // With the left button down the drag zooms; without it the idle state does.
        if (event.has_flags(plat::MK_LBUTTON)) event.set_handled(true);
        break;
    case SET_CURSOR: event.set_cursor(GKT_CURSOR_ZOOM_MOUSE); break;
    case PROMPT_LINE_PREFIX: event.set_prompt_text("Move the mouse up or down to zoom in and out"); break;
    case PROMPT_LINE_SUFFIX: event.set_prompt_text("esc,enter=done"); break;
    case CONTEXT_MENU: event.set_prompt(GKT_IDR_STATE_MENU, "Done"); break;
    default:
        if (!event.get_mapper() && (event.get_code() == ESCAPE_KEY || event.get_code() == ENTER_KEY))
            event.set_transition(GKT_S_IDLE, GKT_SS_KEEP);
        else
            event.apply(GKT_ViewMapper::track_zoom_drag(event.to_tracker_event()));
        break;
    }
}

void GKT_StateMachine::handle_pan(GKT_Event& event) {
    switch (event.get_code()) {
    case SET_CURSOR: event.set_cursor(GKT_CURSOR_PAN); break;
    case PROMPT_LINE_PREFIX:
        event.set_prompt_text("Move the mouse while keeping the primary mouse button pressed");
        break;
    case PROMPT_LINE_SUFFIX: event.set_prompt_text("esc=done"); break;
    case CONTEXT_MENU: event.set_prompt(GKT_IDR_STATE_MENU, "Done"); break;
    default:
        if (event.get_code() == MIDDLE_BUTTON_DOWN) {
            // The pan cursor shows at once, not on the next move.
            if (plat::Wnd* view = event.get_window())
                view->on_set_cursor(plat::HTCLIENT, int(plat::MouseInput::Kind::middle_down));
        }
        if (!event.get_mapper() && (event.get_code() == ESCAPE_KEY || event.get_code() == ENTER_KEY))
            event.set_transition(GKT_S_IDLE, GKT_SS_KEEP);
        else
            event.apply(GKT_ViewMapper::track_pan(event.to_tracker_event()));
        break;
    }
}

void GKT_StateMachine::handle_vertex_add(GKT_Event& event) {
    switch (event.get_code()) {
    case ESCAPE_KEY: event.finish_to_idle(GKT_RESULT_CANCELLED); break;
    case ACTION_NAME: event.set_prompt_text("Add Vertices"); break;
    case CONTEXT_MENU: {
        const int triples = get_filter().get_triple_count();
        if (triples == 1)
            event.set_prompt(GKT_IDR_STATE_MENU, "DoneSnapCancel");
        else if (triples >= 2)
            event.set_prompt(GKT_IDR_STATE_MENU, "DoneSnapFilterCancel");
        break;
    }
    default: break;
    }
}

void GKT_StateMachine::handle_vertex_move(GKT_Event& event) {
    if (event.get_code() == ACTION_NAME) event.set_prompt_text("Move Vertices");
}

void GKT_StateMachine::handle_selection(GKT_Event& event, bool whole_entities) {
    CEntityFilter& filter = get_filter();
    GKT_EntityManager* manager = get_context().get_entity_manager();
    GKT_ViewMapper* mapper = event.get_mapper();
    const plat::Point point = event.get_device_point();
    switch (event.get_code()) {
    case ENTERING_STATE:
        filter.set_vertex_operation(kOpToggle);
        filter.set_window_mode(kWindowMeets);
        filter.set_mode(whole_entities ? kFilterWholeEntities : kFilterVertexSelection);
        prepare_selection_filter(filter);
        event.set_handled(true);
        break;
    case LEFT_BUTTON_DOWN:
    case MOUSE_MOVE:
        if (mapper) mapper->track_rubber_band(event.get_code(), event.get_window(), point.x, point.y);
        event.set_handled(true);
        break;
    case LEFT_BUTTON_UP: {
        event.set_handled(true);
        if (!mapper) break;
        const plat::Rect band = mapper->track_rubber_band(event.get_code(), event.get_window(), point.x, point.y);
        // A release without its press selects nothing.
        if (band == GKT_ViewMapper::kNoRect) break;
        DPoint first, second;
        if (band.width() >= kBandWindowPixels || band.height() >= kBandWindowPixels) {
            first = mapper->device_to_world(band.left, band.top);
            second = mapper->device_to_world(band.right, band.bottom);
        } else {
            mapper->get_pick_rect(point, first.x, first.y, second.x, second.y);
        }
        filter.set_window(first, second);
        filter.set_view(mapper, event.get_window());
        if (manager && manager->apply_selection(filter)) redraw();
        break;
    }
    case ESCAPE_KEY:
        if (manager) {
            if (whole_entities)
                manager->clear_mark(kStateSelected);
            else
                manager->deselect_all_vertices();
        }
        redraw();
        event.finish_to_idle(GKT_RESULT_CANCELLED);
        break;
    case SET_CURSOR: event.set_cursor(GKT_CURSOR_SELECT); break;
    case ACTION_NAME: event.set_prompt_text(whole_entities ? "Delete Entity" : "Delete Vertices"); break;
    case CONTEXT_MENU: {
        const int triples = filter.get_triple_count();
        if (triples == 1)
            event.set_prompt(GKT_IDR_STATE_MENU, "DoneCancel");
        else if (triples >= 2)
            event.set_prompt(GKT_IDR_STATE_MENU, "DoneFilterCancel");
        break;
    }
    default: break;
    }
}

void GKT_StateMachine::handle_add_point(GKT_Event& event) {
    GKT_PolylineInput* input = get_context().get_polyline_input();
    GKT_EntityManager* manager = get_context().get_entity_manager();
    const plat::Point point = event.get_device_point();
    switch (event.get_code()) {
    case ENTERING_STATE:
        completed_action_.clear();
        refused_point_.clear();
        if (input) {
            input->remove_all_vertices();
            input->set_visible(true);
            if (GKT_DrawingTool* tool = tool_of(input->get_target())) tool->SetInProgress(true);
        }
        if (prompt_bar_) prompt_bar_->focus_input();
        break;
    case LEAVING_STATE: {
        std::unique_ptr<CPolyLine> target = input ? input->take_target() : nullptr;
        // A finished tool that would show nothing is dropped like a cancelled one.
        GKT_DrawingTool* tool = tool_of(target.get());
        const ToolState* row = find_tool_state(evented_state());
        if (tool && (tool->IsDegenerate() || (row && spans_nothing(*target, row->extent)))) target.reset();
        if (target && event.get_result() == GKT_RESULT_COMPLETED && manager) {
            if (tool) tool->SetInProgress(false);
            completed_action_ = completed_tool_name(evented_state());
            manager->add_entity(target.release(), true);
        }
        target.reset();
        if (input) {
            input->set_visible(false);
            input->remove_all_vertices();
            input->clear_closed();
        }
        redraw();
        if (manager) {
            manager->reset_snap_marker();
            manager->reset_snap_state();
        }
        break;
    }
    case ENTER_KEY:
    case LEFT_BUTTON_DOWN:
        if (current_substate() == GKT_SS_FIRST && input && point_input(event, reference_point())) {
            input->fix_point(event.get_world_point());
            redraw();
            event.finish_to_idle(GKT_RESULT_COMPLETED);
        }
        break;
    case MOUSE_MOVE:
        if (manager && event.get_window()) manager->track_snap_marker(event.get_window(), point.x, point.y, true);
        if (current_substate() == GKT_SS_FIRST && input && point_input(event, reference_point())) {
            input->set_last_vertex(event.get_world_point());
            redraw();
        }
        event.set_handled(true);
        break;
    case MOUSE_HOVER_POINT:
        // The view draws the guides of what it took over its picture.
        if (manager && event.get_mapper()) manager->osnap_hover(event.get_mapper(), point.x, point.y, nullptr, nullptr);
        event.set_handled(true);
        break;
    case ESCAPE_KEY: event.finish_to_idle(GKT_RESULT_CANCELLED); break;
    case SET_CURSOR: event.set_cursor(GKT_CURSOR_HIDDEN); break;
    case PROMPT_LINE_PREFIX: event.set_prompt_text("Enter Point"); break;
    case PROMPT_LINE_SUFFIX: event.set_prompt_text("esc,enter=done"); break;
    default: break;
    }
}

void GKT_StateMachine::handle_add_line(GKT_Event& event) {
    GKT_PolylineInput* input = get_context().get_polyline_input();
    const int substate = current_substate();
    const bool entering_points = substate == GKT_SS_FIRST || substate == GKT_SS_SECOND;
    switch (event.get_code()) {
    case ENTER_KEY:
    case LEFT_BUTTON_DOWN:
        if (entering_points && input && point_input(event, reference_point())) {
            input->fix_point(event.get_world_point());
            // A second point that would leave nothing to show is refused, and
            // the prompt says why: the entry waits for another.
            refused_point_ = substate == GKT_SS_SECOND ? why_nothing_shows(*input, evented_state()) : std::string();
            if (!refused_point_.empty()) input->remove_last_fixed();
            redraw();
            if (substate == GKT_SS_FIRST || !refused_point_.empty())
                event.stay_with_substate(GKT_SS_SECOND);
            else
                event.finish_to_idle(GKT_RESULT_COMPLETED);
        }
        break;
    case MOUSE_MOVE:
        if (entering_points && input && point_input(event, reference_point())) {
            input->set_last_vertex(event.get_world_point());
            redraw();
        }
        break;
    case PROMPT_LINE_PREFIX:
        if (substate == GKT_SS_FIRST)
            event.set_prompt_text("Enter First Vertex");
        else if (substate == GKT_SS_SECOND)
            event.set_prompt_text(refused_point_.empty() ? std::string("Enter Second Vertex")
                                                         : refused_point_ + ": Enter Second Vertex");
        break;
    default: break;
    }
}

void GKT_StateMachine::handle_add_polyline(GKT_Event& event) {
    GKT_PolylineInput* input = get_context().get_polyline_input();
    const int substate = current_substate();
    switch (event.get_code()) {
    case ENTERING_STATE:
        // Open, unless a more specific state decided first.
        if (input) input->close_once(false);
        break;
    case ENTER_KEY:
    case LEFT_BUTTON_DOWN:
        if (!input) break;
        if (point_input(event, reference_point())) {
            input->fix_point(event.get_world_point());
            redraw();
            // In 20005 no request: a dimension tool may have asked to finish.
            if (substate == GKT_SS_FIRST)
                event.stay_with_substate(GKT_SS_SECOND);
            else if (substate == GKT_SS_SECOND)
                event.stay_with_substate(GKT_SS_NEXT);
            break;
        }
        if (event.get_code() != ENTER_KEY || !prompt_bar_) break;
        if (prompt_bar_->take_keyword("u")) {
            input->remove_last_fixed();
            redraw();
            // The sub-state keeps counting the fixed vertices, so that a
            // dimension cannot finish on fewer than three.
            event.stay_with_substate(substate_for(fixed_vertex_count(*input)));
        } else if (fixed_vertex_count(*input) >= completed_minimum(evented_state()) && prompt_bar_->take_keyword("c")) {
            input->fix_at_first();
            redraw();
            event.finish_to_idle(GKT_RESULT_COMPLETED);
        }
        break;
    case MOUSE_MOVE:
        if ((substate == GKT_SS_FIRST || substate == GKT_SS_SECOND || substate == GKT_SS_NEXT) && input &&
            point_input(event, reference_point())) {
            input->set_last_vertex(event.get_world_point());
            redraw();
        }
        break;
    case PROMPT_LINE_PREFIX: event.set_prompt_text("Enter Vertex"); break;
    case PROMPT_LINE_SUFFIX: event.set_prompt_text("esc=quit"); break;
    default: break;
    }
}

void GKT_StateMachine::handle_add_polygon(GKT_Event& event) {
    // The entering event reaches this state before its parent, so the
    // polygon's decision wins over the polyline's.
    if (event.get_code() != ENTERING_STATE) return;
    if (GKT_PolylineInput* input = get_context().get_polyline_input()) input->close_once(true);
}

void GKT_StateMachine::handle_tool_state(GKT_Event& event) {
    const int state = current_state();
    const ToolState* row = find_tool_state(state);
    GKT_PolylineInput* input = get_context().get_polyline_input();
    const int code = event.get_code();
    if (code == ENTERING_STATE) {
        // The ancestors then prepare the input, so the event stays unhandled.
        if (input && !input->get_target()) {
            if (std::unique_ptr<CPolyLine> tool = create_tool(state)) input->set_target(std::move(tool));
        }
        return;
    }
    if (code == ACTION_NAME) {
        if (row->action_name) event.set_prompt_text(row->action_name);
        return;
    }
    // The click places the picture, then the user chooses it: the prompt
    // says so, which a point's would not.
    if (state == GKT_S_ADD_TOOLS_LOAD_IMAGE && code == PROMPT_LINE_PREFIX) {
        event.set_prompt_text("Enter the upper left corner of the picture, then choose the picture");
        return;
    }
    if (state == GKT_S_ADD_TOOLS_LOAD_IMAGE && code == PROMPT_LINE_SUFFIX) {
        event.set_prompt_text("esc=cancel");
        return;
    }
    switch (state) {
    case GKT_S_ADD_TOOLS_RECT:
        if ((code == KEY_DOWN || code == KEY_UP) && event.get_key() == kShiftKey) {
            if (GKT_DrawingTool* tool = input ? tool_of(input->get_target()) : nullptr) {
                tool->SetSquare(code == KEY_DOWN);
                redraw();
            }
            event.set_handled(true);
        }
        break;
    case GKT_S_ADD_TOOLS_PENCIL:
        if (code == MOUSE_MOVE && event.has_flags(plat::MK_LBUTTON) && input &&
            point_input(event, reference_point())) {
            input->fix_point(event.get_world_point());
            redraw();
            event.stay_with_substate(GKT_SS_NEXT);
        }
        break;
    case GKT_S_ADD_TOOLS_POLYLINE:
        if ((code == ENTER_KEY && (!prompt_bar_ || prompt_bar_->is_input_empty())) ||
            (code == KEY_DOWN && event.get_key() == kEnterKey)) {
            // Done with too few vertices for the tool: nothing to keep.
            const bool enough = input && fixed_vertex_count(*input) >= completed_minimum(evented_state());
            event.finish_to_idle(enough ? GKT_RESULT_COMPLETED : GKT_RESULT_CANCELLED);
        }
        break;
    case GKT_S_ADD_TOOLS_LOAD_IMAGE:
        // The click gives the picture's upper-left corner; then the user
        // chooses the picture, which is placed at its size on screen.
        if ((code == LEFT_BUTTON_DOWN || code == ENTER_KEY) && current_substate() == GKT_SS_FIRST) {
            GKT_DrawingTool* tool = input ? tool_of(input->get_target()) : nullptr;
            if (!tool || !point_input(event, reference_point())) break;
            event.set_handled(true);
            const DPoint corner = event.get_world_point();
            if (!tool->ChooseContent()) {
                event.finish_to_idle(GKT_RESULT_CANCELLED);
                break;
            }
            const plat::Size size = tool->GetContentPixelSize();
            DPoint opposite{corner.x + size.cx, corner.y - size.cy};
            if (const GKT_ViewMapper* mapper = event.get_mapper()) {
                const plat::Point at = mapper->world_to_device(corner);
                opposite = mapper->device_to_world(plat::Point{at.x + size.cx, at.y + size.cy});
            }
            input->fix_point(corner);
            input->fix_point(opposite);
            redraw();
            event.finish_to_idle(GKT_RESULT_COMPLETED);
        }
        break;
    case GKT_S_ADD_TOOLS_DIM_ANGLE:
    case GKT_S_ADD_TOOLS_DIM_LENGTH:
        if (code == LEFT_BUTTON_DOWN && current_substate() == GKT_SS_NEXT) {
            // Taking the mark back lets the polyline state fix this third point too.
            event.finish_to_idle(GKT_RESULT_COMPLETED);
            event.set_handled(false);
        }
        break;
    default: break;
    }
}
