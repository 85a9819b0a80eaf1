#pragma once

#include <memory>
#include <string>
#include <vector>

#include "framework/cad/drawing/context.h"
#include "framework/cad/interaction/event.h"
#include "framework/core/dpoint.h"
#include "framework/entities/entity_filter.h"
#include "plat/types.h"

class CPolyLine;
class GKT_PromptBar;

// Where the machine shows the current state's prompt; the main window's
// prompt line implements it.
class GKT_PromptSink {
public:
    virtual ~GKT_PromptSink();
    virtual void set_prompt(const std::string& text) = 0;
};

// The framework's state ids. Their parents are the state table of
// GKT_StateMachine::parent_state.
enum : int {
    GKT_S_ZOOM_WINDOW = 10005,
    GKT_S_ZOOM_MOUSE = 10006,
    GKT_S_PAN = 10007,
    GKT_S_VERTEX_ADD = 10008,
    GKT_S_VERTEX_MOVE = 10009,
    GKT_S_VERTEX_DELETE = 10010,
    GKT_S_ADD_POINT = 10011,
    GKT_S_ADD_LINE = 10012,
    GKT_S_ADD_POLYLINE = 10013,
    GKT_S_ADD_POLYGON = 10014,
    GKT_S_ENTITY_DELETE = 10015,
    GKT_S_ENTITY_MOVE = 10016,
    GKT_S_ENTITY_ROTATE = 10017,
    GKT_S_ENTITY_SCALE = 10018,
    GKT_S_ENTITY_COPY = 10019,
    GKT_S_ADD_TOOLS_TEXT_BOX = 10020,
    GKT_S_ADD_TOOLS_WATER_LEVEL = 10021,
    GKT_S_ADD_TOOLS_CONTOUR_LABEL = 10022,
    GKT_S_ADD_TOOLS_LOAD_IMAGE = 10023,
    GKT_S_ADD_TOOLS_LINE = 10024,
    GKT_S_ADD_TOOLS_ARROW = 10025,
    GKT_S_ADD_TOOLS_MEASURE = 10026,
    GKT_S_ADD_TOOLS_RECT = 10027,
    GKT_S_ADD_TOOLS_CIRCLE = 10028,
    GKT_S_ADD_TOOLS_AXES = 10029,
    GKT_S_ADD_TOOLS_PENCIL = 10030,
    GKT_S_ADD_TOOLS_POLYLINE = 10031,
    GKT_S_ADD_TOOLS_POLYGON = 10032,
    GKT_S_ADD_TOOLS_DIM_ANGLE = 10033,
    GKT_S_ADD_TOOLS_DIM_LENGTH = 10034,
    GKT_S_ADD_TOOLS_DIM_WIDTH = 10035,
    GKT_S_ADD_TOOLS_DIM_HEIGHT = 10036,
    GKT_S_TOOLS_ERASER = 10037,
};

// Cursors the framework's states choose (the CAD view loads them).
enum : int {
    GKT_CURSOR_ZOOM_WINDOW = 50001,
    GKT_CURSOR_ZOOM_MOUSE = 50002,
    GKT_CURSOR_SELECT = 50003,
    GKT_CURSOR_PAN = 50004,
    GKT_CURSOR_HIDDEN = 50005,
    GKT_CURSOR_ARROW = 50006,
};

// The framework's menu whose pop-ups the states name as their context menus.
inline constexpr int GKT_IDR_STATE_MENU = 22026;

// What the drawing states ask of the tool they enter, beyond its polyline.
// The annotation tools lie above this library and implement it.
class GKT_DrawingTool {
public:
    virtual ~GKT_DrawingTool();
    // While set the tool draws itself as still being entered.
    virtual void SetInProgress(bool flag) = 0;
    // While set the box tools keep their box square.
    virtual void SetSquare(bool flag) = 0;
    // The dimension style codes 12101 aligned, 12102 width, 12103 height.
    virtual void SetDimensionStyle(int style) = 0;
    // Asks the user for what the tool shows before it is placed (an image
    // tool its picture). False when the user declined: nothing is placed.
    virtual bool ChooseContent() { return true; }
    // The content's size in screen pixels; 0 by 0 without content.
    virtual plat::Size GetContentPixelSize() const { return {0, 0}; }
    // A finished entry that would show nothing (a box of no width or no
    // height): the drawing state discards it rather than place it. The
    // states of the line-like tools also discard, whatever the tool answers,
    // an entry whose points coincide (a line of no length, a polyline
    // folded onto one point).
    virtual bool IsDegenerate() const { return false; }
};

// One entry of the state stack. The default entry is (events on, root, none).
struct GKT_StateEntry {
    bool events = true;  // the state gets entering and leaving events
    int state = GKT_S_ROOT;
    int substate = GKT_SS_NONE;
    friend bool operator==(const GKT_StateEntry&, const GKT_StateEntry&) = default;
};

// The interaction state machine of one document: a stack of states whose top
// is current. An event the current state leaves unhandled is offered to its
// parent, then to the grandparent, up to the base state. Dispatch is
// re-entrant: transitions send entering, leaving and prompt events, and a
// handler may send further events or start states; each nested dispatch
// completes before the outer one continues. The stack never becomes empty.
//
// An exception from a handler leaves the stack as it was before the offer and
// propagates to the sender, which must not let it reach the event loop.
class GKT_StateMachineBase {
public:
    // root_context: the document's context (not owned; may be null in tests).
    explicit GKT_StateMachineBase(GKT_Context* root_context);
    virtual ~GKT_StateMachineBase();
    GKT_StateMachineBase(const GKT_StateMachineBase&) = delete;
    GKT_StateMachineBase& operator=(const GKT_StateMachineBase&) = delete;

    virtual int parent_state(int state) const;
    virtual void handle_event(GKT_Event& event) = 0;
    virtual void substate_changing(const GKT_StateEntry& entry, int new_substate);
    virtual std::string state_name(int state) const;
    virtual std::string event_name(int code) const;

    int current_state() const;
    int current_substate() const;
    const std::vector<GKT_StateEntry>& get_stack() const { return stack_; }

    // The entry point of commands: choosing the current state's command again
    // ends it.
    void start_state(int state) { apply_transition(state, GKT_RESULT_CANCELLED); }
    void apply_transition(int state, int result);
    void push_state(int state, bool with_events);
    void pop_state(int result);
    void set_substate(int substate);

    // The only way events enter the machine. Always false.
    bool dispatch_event(GKT_Event& event);
    // Asks the current state for its prompt and options and shows them.
    void refresh_prompt();

    // Not owned; null: no prompt line.
    void set_prompt_sink(GKT_PromptSink* sink) { prompt_sink_ = sink; }
    GKT_PromptSink* get_prompt_sink() const { return prompt_sink_; }

    GKT_Context& get_context() { return context_; }
    const GKT_Context& get_context() const { return context_; }
    CEntityFilter& get_filter() { return filter_; }
    const CEntityFilter& get_filter() const { return filter_; }

private:
    void offer(GKT_Event& event);

    GKT_Context context_;
    CEntityFilter filter_;
    std::vector<GKT_StateEntry> stack_;
    GKT_PromptSink* prompt_sink_ = nullptr;
};

// The framework's machine: its state table and the handlers of its zoom,
// pan, selection and drawing states. Product machines derive from it and take
// their own states before passing the framework's here.
//
// The drawing states enter points into the document's polyline input. The
// tool states make their tool through the drawing-tool list's factories (by
// item type) and give it to the input as its target; a completed tool is added
// to the entity manager, a cancelled one deleted.
class GKT_StateMachine : public GKT_StateMachineBase {
public:
    explicit GKT_StateMachine(GKT_Context* root_context);
    ~GKT_StateMachine() override;

    int parent_state(int state) const override;
    void handle_event(GKT_Event& event) override;
    std::string state_name(int state) const override;

    // The event's world point, worked out once: snapped by the entity manager
    // from the device point unless the event already has one.
    virtual DPoint get_snapped_point(GKT_Event& event);
    // Called by the selection states after they configured the filter.
    virtual void prepare_selection_filter(CEntityFilter& filter);

    // Enter (a typed point), a click or a move (the snapped point): true when
    // the event now carries a defined world point. Enter, clicks and moves are
    // marked handled whatever the answer.
    bool point_input(GKT_Event& event, const DPoint& reference);
    // Enter only: the prompt line's typed text parsed against the reference
    // (relative and polar input fall back to absolute without one).
    bool typed_point(GKT_Event& event, const DPoint& reference);

    // The prompt line: the states' prompts go to it and typed coordinates and
    // keywords come from it. Not owned; null: no prompt line.
    void set_prompt_bar(GKT_PromptBar* bar);
    GKT_PromptBar* get_prompt_bar() const { return prompt_bar_; }

protected:
    void handle_idle(GKT_Event& event);
    void handle_zoom_window(GKT_Event& event);
    void handle_zoom_mouse(GKT_Event& event);
    void handle_pan(GKT_Event& event);
    void handle_vertex_add(GKT_Event& event);
    void handle_vertex_move(GKT_Event& event);
    // VERTEX_DELETE and ENTITY_DELETE.
    void handle_selection(GKT_Event& event, bool whole_entities);
    void handle_add_point(GKT_Event& event);
    void handle_add_line(GKT_Event& event);
    void handle_add_polyline(GKT_Event& event);
    void handle_add_polygon(GKT_Event& event);
    // TEXT_BOX to DIM_HEIGHT.
    void handle_tool_state(GKT_Event& event);

    // A new tool for a tool state; null for a state that makes none, or when
    // no tool class registered the item type.
    virtual std::unique_ptr<CPolyLine> create_tool(int state);

private:
    // The state of the top entry that came with events: the real current
    // state while a parent handles an event on a temporary entry.
    int evented_state() const;
    // Repaints every view of the document.
    void redraw();
    // The point that typed relative and polar input refer to.
    DPoint reference_point() const;
    // The fixed vertices a polyline tool of the state needs to be kept.
    int completed_minimum(int state) const;
    // The undo name of a tool completed in the state.
    std::string completed_tool_name(int state) const;

    GKT_PromptBar* prompt_bar_ = nullptr;
    // The undo name of the tool completed last, answered once by the idle
    // state when the view asks for the name of the completed action.
    std::string completed_action_;
    // Why the second point of a two-point tool was refused, shown before its
    // prompt until a point is taken.
    std::string refused_point_;
};
