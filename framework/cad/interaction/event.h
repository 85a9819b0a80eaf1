#pragma once

#include <cfloat>
#include <cstdint>
#include <string>

#include "framework/core/dpoint.h"
#include "framework/entities/view_mapper.h"
#include "plat/types.h"

namespace plat {
class Dc;
class Wnd;
}  // namespace plat

// Event codes. 300, 303, 304, 305, 310, 403, 404 and 406 are reserved: the
// framework sends none of them.
enum : int {
    DEL_KEY = 300,
    ESCAPE_KEY = 301,
    ENTER_KEY = 302,
    ASTERIX_KEY = 303,
    UNDO_KEY = 304,
    EQUIVALENT_TO_ENTER_KEY = 305,
    LEFT_ARROW_KEY = 306,
    RIGHT_ARROW_KEY = 307,
    UP_ARROW_KEY = 308,
    DOWN_ARROW_KEY = 309,
    CLOSE_KEY = 310,
    LEFT_BUTTON_DOUBLE_DOWN = 400,
    LEFT_BUTTON_DOWN = 401,
    LEFT_BUTTON_UP = 402,
    RIGHT_BUTTON_DOWN = 403,
    RIGHT_BUTTON_UP = 404,
    MOUSE_MOVE = 405,
    MIDDLE_BUTTON_DOUBLEDOWN = 406,
    MIDDLE_BUTTON_DOWN = 407,
    MIDDLE_BUTTON_UP = 408,
    MOUSE_WHEEL = 409,
    KEY_DOWN = 410,
    KEY_UP = 411,
    SET_CURSOR = 412,
    ENTERING_STATE = 413,
    LEAVING_STATE = 414,
    MOUSE_HOVER_POINT = 415,
    PROMPT_LINE_PREFIX = 416,
    PROMPT_LINE_SUFFIX = 417,
    ACTION_NAME = 418,
    CONTEXT_MENU = 419,
};

// The trackers below this library number their events alike.
static_assert(int(ESCAPE_KEY) == int(GKT_TRACK_ESCAPE_KEY));
static_assert(int(ENTER_KEY) == int(GKT_TRACK_ENTER_KEY));
static_assert(int(LEFT_ARROW_KEY) == int(GKT_TRACK_LEFT_ARROW_KEY));
static_assert(int(DOWN_ARROW_KEY) == int(GKT_TRACK_DOWN_ARROW_KEY));
static_assert(int(LEFT_BUTTON_DOWN) == int(GKT_TRACK_LEFT_BUTTON_DOWN));
static_assert(int(LEFT_BUTTON_UP) == int(GKT_TRACK_LEFT_BUTTON_UP));
static_assert(int(MOUSE_MOVE) == int(GKT_TRACK_MOUSE_MOVE));
static_assert(int(MIDDLE_BUTTON_DOWN) == int(GKT_TRACK_MIDDLE_BUTTON_DOWN));
static_assert(int(MIDDLE_BUTTON_UP) == int(GKT_TRACK_MIDDLE_BUTTON_UP));
static_assert(int(KEY_DOWN) == int(GKT_TRACK_KEY_DOWN));

// Pseudo state ids.
enum : int {
    GKT_S_ROOT = 10000,
    GKT_S_STAY = 10001,
    GKT_S_POP = 10002,
    GKT_S_IDLE = 10003,
};

// Sub-states. 20003 is not used.
enum : int {
    GKT_SS_NONE = 20000,
    GKT_SS_KEEP = 20001,
    GKT_SS_FIRST = 20002,
    GKT_SS_SECOND = 20004,
    GKT_SS_NEXT = 20005,
};

// Result values carried into pops and leaving events; 0 in entering events.
enum : int {
    GKT_RESULT_NONE = 0,
    GKT_RESULT_RETURN = 1,
    GKT_RESULT_COMPLETED = 2,
    GKT_RESULT_CANCELLED = 3,
};

// Cursor id of an event nobody chose a cursor for.
inline constexpr int GKT_CURSOR_NONE_CHOSEN = 50000;

// One input event or question for the interaction state machine. Events are
// stack objects of the sender and live for one dispatch. The view and the
// mapper are not owned.
class GKT_Event {
public:
    static constexpr int kNoPoint = 2147483647;

    // Internal events (entering, leaving, prompt questions, action name).
    GKT_Event(int code, int result);
    // Keyboard.
    GKT_Event(plat::Wnd* view, GKT_ViewMapper* mapper, int code, int key);
    // Mouse.
    GKT_Event(plat::Wnd* view, GKT_ViewMapper* mapper, int code, unsigned flags, int x, int y);
    // Wheel: the point is the screen position the platform reports.
    GKT_Event(plat::Wnd* view, GKT_ViewMapper* mapper, int code, unsigned flags, int x, int y, int delta);
    // Set cursor.
    GKT_Event(plat::Wnd* view, GKT_ViewMapper* mapper, int code, plat::Wnd* window, int hit_test, int mouse_message);
    virtual ~GKT_Event();
    GKT_Event(const GKT_Event&) = delete;
    GKT_Event& operator=(const GKT_Event&) = delete;

    int get_code() const { return code_; }
    int get_key() const { return key_; }
    // Read as a signed 16-bit value, as the platform packs it.
    int get_wheel_delta() const { return static_cast<std::int16_t>(wheel_delta_ & 0xFFFF); }
    unsigned get_flags() const { return flags_; }
    // True when every bit of the mask is set.
    bool has_flags(unsigned mask) const { return (flags_ & mask) == mask; }
    plat::Point get_device_point() const { return device_point_; }
    DPoint get_world_point() const { return world_point_; }
    bool has_world_point() const { return world_point_.x != DBL_MAX && world_point_.y != DBL_MAX; }
    plat::Wnd* get_window() const { return view_; }
    GKT_ViewMapper* get_mapper() const { return mapper_; }
    // The device for rubber-band drawing: the view's paint device while it
    // paints, otherwise the mapper's; null when there is neither.
    plat::Dc* get_client_dc();
    plat::Wnd* get_cursor_window() const { return cursor_window_; }
    int get_hit_test() const { return hit_test_; }
    int get_mouse_message() const { return mouse_message_; }
    int get_result() const { return result_; }
    void set_result(int result) { result_ = result; }
    const std::string& get_prompt_text() const { return prompt_text_; }
    int get_prompt_id() const { return prompt_id_; }
    bool is_handled() const { return handled_; }
    int get_cursor() const { return cursor_id_; }

    // Answers; each marks the event handled.
    void set_prompt_text(std::string text);
    void set_prompt(int id, std::string text);
    void set_cursor(int id);
    // A handler may take the mark back so that the parent state handles the
    // event too, after a transition request was stored.
    void set_handled(bool handled) { handled_ = handled; }

    // Requests; each marks the event handled.
    void set_transition(int state, int substate);
    void stay_with_substate(int substate) { set_transition(GKT_S_STAY, substate); }
    // Pushes the state on top of the current one quietly (no events).
    void go_to_state(int state, int substate);
    void finish_to_idle(int result);
    // Returns the incremented repeat count.
    int request_repeat();

    void set_world_point(const DPoint& point) { world_point_ = point; }
    // Clears the request; the repeat count stays.
    void reset_request();

    int get_requested_state() const { return requested_state_; }
    int get_requested_substate() const { return requested_substate_; }
    bool is_replace() const { return replace_; }
    bool is_repeat() const { return repeat_; }
    int get_repeat_count() const { return repeat_count_; }

    // The bridge to the mapper's trackers.
    GKT_TrackerEvent to_tracker_event() const;
    // A transition or sub-state in the answer becomes the event's request; a
    // handled answer marks the event. An unhandled answer takes no mark back.
    void apply(const GKT_TrackerAnswer& answer);

private:
    int key_ = 0;
    int wheel_delta_ = 0;
    unsigned flags_ = 0;
    plat::Point device_point_{kNoPoint, kNoPoint};
    plat::Wnd* cursor_window_ = nullptr;
    int hit_test_ = 0;
    int mouse_message_ = 0;
    int requested_state_ = GKT_S_STAY;
    int requested_substate_ = GKT_SS_KEEP;
    int code_ = 0;
    bool handled_ = false;
    int cursor_id_ = GKT_CURSOR_NONE_CHOSEN;
    bool replace_ = true;
    bool repeat_ = false;
    DPoint world_point_{DBL_MAX, DBL_MAX};
    int result_ = GKT_RESULT_RETURN;
    std::string prompt_text_;
    int prompt_id_ = 0;
    plat::Wnd* view_ = nullptr;
    GKT_ViewMapper* mapper_ = nullptr;
    int repeat_count_ = 0;
};
