/*
 * Keeps a stack of states and routes events through it. dispatch_event offers an event to the top
 * state and then up its chain of parents, and only afterwards carries out what the handlers
 * requested in the event: a transition, a substate, a repeat. Transitions and prompt refreshes
 * dispatch events of their own, so these methods call each other recursively and share one stack.
 * Anything read from the stack before a dispatch may be out of date after it. The derived machine
 * adds the table of parents and names and the link to the prompt bar.
 */
#include "framework/cad/interaction/state_machine.h"

#include <array>
#include <cstddef>

#include "framework/cad/interaction/prompt_bar.h"
#include "plat/text.h"

namespace {

constexpr int kMaxRepeats = 11;  // passes of one event in all: the first and ten repeats

// Names of the codes 300..310 and 400..417, in order.
constexpr std::array<const char*, 11> kKeyNames = {
    "DEL_KEY",        "ESCAPE_KEY",      "ENTER_KEY",     "ASTERIX_KEY",     "UNDO_KEY",  "EQUIVALENT_TO_ENTER_KEY",
    "LEFT_ARROW_KEY", "RIGHT_ARROW_KEY", "UP_ARROW_KEY", "DOWN_ARROW_KEY", "CLOSE_KEY",
};
constexpr std::array<const char*, 18> kMouseNames = {
    "LEFT_BUTTON_DOUBLE_DOWN",
    "LEFT_BUTTON_DOWN",
    "LEFT_BUTTON_UP",
    "RIGHT_BUTTON_DOWN",
    "RIGHT_BUTTON_UP",
    "MOUSE_MOVE",
    "MIDDLE_BUTTON_DOUBLEDOWN",
    "MIDDLE_BUTTON_DOWN",
    "MIDDLE_BUTTON_UP",
    "MOUSE_WHEEL",
    "KEY_DOWN",
    "KEY_UP",
    "SET_CURSOR",
    "ENTERING_STATE",
    "LEAVING_STATE",
    "MOUSE_HOVER_POINT",
    "PROMPT_LINE_PREFIX",
    "PROMPT_LINE_SUFFIX",
};

struct StateRow {
    const char* name;  // null: renders as the number
    int parent;
};

constexpr int kFirstTableState = GKT_S_IDLE;
// A row is found by state id minus the first id, so rows must follow the ids without a gap:
// GKT_S_ZOOM_WINDOW is 10005 and sits at index 2, GKT_S_TOOLS_ERASER is 10037 and sits at index
// 34. Parent chains must lead to idle or root, because an unhandled event climbs until it meets
// one of them.
constexpr std::array<StateRow, 35> kStateTable = {{
    {"GKT_S_IDLE", GKT_S_ROOT},
    {nullptr, GKT_S_ROOT},
    {"GKT_S_ZOOM_WINDOW", GKT_S_IDLE},
    {"GKT_S_ZOOM_MOUSE", GKT_S_IDLE},
    {"GKT_S_PAN", GKT_S_IDLE},
    {"GKT_S_VERTEX_ADD", GKT_S_IDLE},
    {"GKT_S_VERTEX_MOVE", GKT_S_VERTEX_DELETE},
    {"GKT_S_VERTEX_DELETE", GKT_S_IDLE},
    {"GKT_S_ADD_POINT", GKT_S_IDLE},
    {"GKT_S_ADD_LINE", GKT_S_ADD_POINT},
    {"GKT_S_ADD_POLYLINE", GKT_S_ADD_POINT},
    {"GKT_S_ADD_POLYGON", GKT_S_ADD_POLYLINE},
    {"GKT_S_ENTITY_DELETE", GKT_S_IDLE},
    {"GKT_S_ENTITY_MOVE", GKT_S_ENTITY_DELETE},
    {"GKT_S_ENTITY_ROTATE", GKT_S_ENTITY_DELETE},
    {"GKT_S_ENTITY_SCALE", GKT_S_ENTITY_DELETE},
    {"GKT_S_ENTITY_COPY", GKT_S_ENTITY_DELETE},
    {"GKT_S_ADD_TOOLS_TEXT_BOX", GKT_S_ADD_POINT},
    {"GKT_S_ADD_TOOLS_WATER_LEVEL", GKT_S_ADD_POINT},
    {"GKT_S_ADD_TOOLS_CONTOUR_LABEL", GKT_S_ADD_POINT},
    {"GKT_S_ADD_TOOLS_LOAD_IMAGE", GKT_S_ADD_POINT},
    {"GKT_S_ADD_TOOLS_LINE", GKT_S_ADD_LINE},
    {"GKT_S_ADD_TOOLS_ARROW", GKT_S_ADD_LINE},
    {"GKT_S_ADD_TOOLS_MEASURE", GKT_S_ADD_LINE},
    {"GKT_S_ADD_TOOLS_RECT", GKT_S_ADD_LINE},
    {"GKT_S_ADD_TOOLS_CIRCLE", GKT_S_ADD_TOOLS_RECT},
    {"GKT_S_ADD_TOOLS_AXES", GKT_S_ADD_LINE},
    {"GKT_S_ADD_TOOLS_PENCIL", GKT_S_ADD_TOOLS_POLYLINE},
    {"GKT_S_ADD_TOOLS_POLYLINE", GKT_S_ADD_POLYLINE},
    {"GKT_S_ADD_TOOLS_POLYGON", GKT_S_ADD_TOOLS_POLYLINE},
    {"GKT_S_ADD_TOOLS_DIM_ANGLE", GKT_S_ADD_TOOLS_POLYLINE},
    {"GKT_S_ADD_TOOLS_DIM_LENGTH", GKT_S_ADD_TOOLS_POLYLINE},
    {"GKT_S_ADD_TOOLS_DIM_WIDTH", GKT_S_ADD_TOOLS_DIM_LENGTH},
    {"GKT_S_ADD_TOOLS_DIM_HEIGHT", GKT_S_ADD_TOOLS_DIM_LENGTH},
    {"GKT_S_TOOLS_ERASER", GKT_S_ROOT},
}};

// Null for an id outside the table, such as a state added by a derived machine; the callers then
// fall back to the root or to the number.
const StateRow* find_state_row(int state) {
    const long index = long(state) - kFirstTableState;
    if (index < 0 || index >= long(kStateTable.size())) return nullptr;
    return &kStateTable[std::size_t(index)];
}

}  // namespace

GKT_PromptSink::~GKT_PromptSink() = default;

GKT_DrawingTool::~GKT_DrawingTool() = default;

GKT_StateMachineBase::GKT_StateMachineBase(GKT_Context* root_context) {
    context_.set_parent(root_context);
    stack_.reserve(10);
    // Put on directly, because push_state does nothing on an empty stack. This entry stays at the
    // bottom for the machine's whole life.
    stack_.push_back({false, GKT_S_IDLE, GKT_SS_FIRST});
}

GKT_StateMachineBase::~GKT_StateMachineBase() = default;

// With root as the parent of every state, an unhandled event climbs a single step and stops.
int GKT_StateMachineBase::parent_state(int) const { return GKT_S_ROOT; }

void GKT_StateMachineBase::substate_changing(const GKT_StateEntry&, int) {}

std::string GKT_StateMachineBase::state_name(int state) const { return plat::format_c("%d", state); }

std::string GKT_StateMachineBase::event_name(int code) const {
    // The range tests are the only bounds check, so each array needs one name per code. Code 416
    // takes index 16, "PROMPT_LINE_PREFIX".
    if (code >= DEL_KEY && code <= CLOSE_KEY) return kKeyNames[std::size_t(code - DEL_KEY)];
    if (code >= LEFT_BUTTON_DOUBLE_DOWN && code <= PROMPT_LINE_SUFFIX)
        return kMouseNames[std::size_t(code - LEFT_BUTTON_DOUBLE_DOWN)];
    return plat::format_c("%d", code);
}

int GKT_StateMachineBase::current_state() const { return stack_.empty() ? GKT_S_ROOT : stack_.back().state; }

int GKT_StateMachineBase::current_substate() const {
    return stack_.empty() ? GKT_SS_NONE : stack_.back().substate;
}

void GKT_StateMachineBase::push_state(int state, bool with_events) {
    if (stack_.empty()) return;
    if (with_events) {
        // Sent while the old state is still on top, so that it handles its own leaving; the
        // entering event waits until the new entry is in place.
        GKT_Event leaving(LEAVING_STATE, GKT_RESULT_CANCELLED);
        dispatch_event(leaving);
    }
    // The leaving handlers may have moved the stack: inherit from what is below now.
    stack_.push_back({with_events, state, stack_.back().substate});
    if (with_events) {
        GKT_Event entering(ENTERING_STATE, GKT_RESULT_NONE);
        dispatch_event(entering);
        refresh_prompt();
    }
}

void GKT_StateMachineBase::pop_state(int result) {
    if (stack_.size() <= 1) return;
    // Copied, because the dispatch below may change the stack and the entry with it.
    const bool events = stack_.back().events;
    if (events) {
        GKT_Event leaving(LEAVING_STATE, result);
        dispatch_event(leaving);
        // Checked again since a leaving handler may itself have unwound the stack; popping now
        // would remove the base entry.
        if (stack_.size() <= 1) return;
    }
    stack_.pop_back();
    if (events) {
        GKT_Event entering(ENTERING_STATE, GKT_RESULT_NONE);
        dispatch_event(entering);
        refresh_prompt();
    }
}

void GKT_StateMachineBase::apply_transition(int state, int result) {
    if (state == GKT_S_STAY) return;
    if (state == GKT_S_POP) {
        pop_state(result);
        return;
    }
    // Read before unwinding, which changes it. With GKT_S_PAN current, a request for GKT_S_PAN
    // only ends it, while GKT_S_ZOOM_WINDOW ends it and is then pushed. Each entry with events
    // hears of its leaving on the way down.
    const int was_current = current_state();
    while (stack_.size() > 1) pop_state(result);
    if (state != GKT_S_IDLE && state != was_current) push_state(state, true);
}

void GKT_StateMachineBase::set_substate(int substate) {
    // This return also ends a recursion: refresh_prompt dispatches two events, and each comes back
    // here with GKT_SS_KEEP unless a handler asked for a substate.
    if (substate == GKT_SS_KEEP || stack_.empty()) return;
    // Called before the write, so the hook sees the old substate in the entry and the new one as
    // its argument.
    substate_changing(stack_.back(), substate);
    stack_.back().substate = substate;
    refresh_prompt();
}

void GKT_StateMachineBase::offer(GKT_Event& event) {
    handle_event(event);
    if (event.is_handled()) return;
    const int state = current_state();
    if (state == GKT_S_IDLE || state == GKT_S_ROOT) return;

    // Putting the parent on top makes current_state answer with the state whose handler is
    // running. An event unhandled in GKT_S_ADD_LINE goes on to GKT_S_ADD_POINT and then to idle,
    // with two temporary entries that are removed in reverse order.
    push_state(parent_state(state), false);
    // Removes the temporary entry also while a throw unwinds. A handler that
    // started a state re-entrantly has already replaced the stack, temporary
    // entry included; then there is nothing to remove, and popping would end
    // the state just started.
    struct TemporaryEntry {
        GKT_StateMachineBase& machine;
        std::size_t depth;
        int state;
        ~TemporaryEntry() {
            const auto& stack = machine.stack_;
            // With events off, pop_state dispatches nothing, so no handler runs from this
            // destructor.
            if (stack.size() == depth && stack.back().state == state && !stack.back().events)
                machine.pop_state(GKT_RESULT_RETURN);
        }
    } temporary{*this, stack_.size(), stack_.back().state};
    offer(event);
}

bool GKT_StateMachineBase::dispatch_event(GKT_Event& event) {
    for (;;) {
        offer(event);
        // By now the temporary entries are gone, so the request acts on the real state and not on
        // a parent that answered for it.
        if (event.is_replace()) {
            apply_transition(event.get_requested_state(), event.get_result());
        } else if (event.get_requested_state() != GKT_S_STAY) {
            // Laid over the current state without leaving or entering events; a later pop uncovers
            // that state again.
            push_state(event.get_requested_state(), false);
        }
        // Must follow the transition, so that the substate lands on the state just entered.
        set_substate(event.get_requested_substate());
        if (!event.is_repeat() || event.get_repeat_count() >= kMaxRepeats) return false;
        // Clears the requests and the handled mark but not the repeat count. A handler that asks
        // once in each pass is therefore stopped after pass 11.
        event.reset_request();
    }
}

void GKT_StateMachineBase::refresh_prompt() {
    GKT_Event prefix(PROMPT_LINE_PREFIX, GKT_RESULT_NONE);
    dispatch_event(prefix);
    GKT_Event suffix(PROMPT_LINE_SUFFIX, GKT_RESULT_NONE);
    dispatch_event(suffix);
    std::string text = prefix.get_prompt_text();
    // A prefix "Enter point" with a suffix "Undo" shows as "Enter point [Undo]"; without a suffix
    // the brackets are left out.
    if (!suffix.get_prompt_text().empty()) text += " [" + suffix.get_prompt_text() + "]";
    if (prompt_sink_) prompt_sink_->set_prompt(text);
}

GKT_StateMachine::GKT_StateMachine(GKT_Context* root_context) : GKT_StateMachineBase(root_context) {}

GKT_StateMachine::~GKT_StateMachine() = default;

int GKT_StateMachine::parent_state(int state) const {
    const StateRow* row = find_state_row(state);
    return row ? row->parent : GKT_S_ROOT;
}

std::string GKT_StateMachine::state_name(int state) const {
    const StateRow* row = find_state_row(state);
    if (row && row->name) return row->name;
    return plat::format_c("%d", state);
}

void GKT_StateMachine::prepare_selection_filter(CEntityFilter&) {}

void GKT_StateMachine::set_prompt_bar(GKT_PromptBar* bar) {
    // The bar is kept twice, here as the source of typed text and in the base as the sink for
    // prompts. Both must change together, and null clears both.
    prompt_bar_ = bar;
    set_prompt_sink(bar);
}
