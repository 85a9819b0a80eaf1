/*
 * Carries one input or question to a handler and the handler's answer back to the sender. The
 * constructors fill in the input for each kind of event; the setters record prompt, cursor or
 * state request and mark the event handled. to_tracker_event() and apply() translate between this
 * event and the mapper's trackers.
 */
#include "framework/cad/interaction/event.h"

#include <utility>

#include "plat/gdi.h"
#include "plat/window.h"

// View and mapper stay null here, so get_client_dc() returns null for such an event.
GKT_Event::GKT_Event(int code, int result) : code_(code), result_(result) {}

// The device point keeps kNoPoint in both coordinates, since a key has no position.
GKT_Event::GKT_Event(plat::Wnd* view, GKT_ViewMapper* mapper, int code, int key)
    : key_(key), code_(code), view_(view), mapper_(mapper) {}

GKT_Event::GKT_Event(plat::Wnd* view, GKT_ViewMapper* mapper, int code, unsigned flags, int x, int y)
    : flags_(flags), device_point_{x, y}, code_(code), view_(view), mapper_(mapper) {}

GKT_Event::GKT_Event(plat::Wnd* view, GKT_ViewMapper* mapper, int code, unsigned flags, int x, int y, int delta)
    : wheel_delta_(delta), flags_(flags), device_point_{x, y}, code_(code), view_(view), mapper_(mapper) {}

GKT_Event::GKT_Event(plat::Wnd* view, GKT_ViewMapper* mapper, int code, plat::Wnd* window, int hit_test,
                     int mouse_message)
    : cursor_window_(window),
      hit_test_(hit_test),
      mouse_message_(mouse_message),
      code_(code),
      view_(view),
      mapper_(mapper) {}

GKT_Event::~GKT_Event() = default;

plat::Dc* GKT_Event::get_client_dc() {
    // The platform draws only inside a paint; outside one the mapper's device
    // is the only one there is.
    if (view_ && view_->get_paint_dc()) return view_->get_paint_dc();
    return mapper_ ? mapper_->get_dc() : nullptr;
}

void GKT_Event::set_prompt_text(std::string text) {
    prompt_text_ = std::move(text);
    handled_ = true;
}

void GKT_Event::set_prompt(int id, std::string text) {
    prompt_id_ = id;
    prompt_text_ = std::move(text);
    handled_ = true;
}

void GKT_Event::set_cursor(int id) {
    cursor_id_ = id;
    handled_ = true;
}

// Sets replace_ to true, which tells this request from the push stored by go_to_state(); a later
// request overwrites an earlier one.
void GKT_Event::set_transition(int state, int substate) {
    requested_state_ = state;
    requested_substate_ = substate;
    replace_ = true;
    handled_ = true;
}

void GKT_Event::go_to_state(int state, int substate) {
    requested_state_ = state;
    requested_substate_ = substate;
    replace_ = false;
    handled_ = true;
}

// The result is stored beside the request, so it can be read after the transition is taken up.
void GKT_Event::finish_to_idle(int result) {
    result_ = result;
    set_transition(GKT_S_IDLE, GKT_SS_FIRST);
}

// reset_request() clears the flag but not the count, so a second call after a reset returns 2,
// which lets a caller limit its repeats.
int GKT_Event::request_repeat() {
    repeat_ = true;
    return ++repeat_count_;
}

// Returns the request to its initial values; result, prompt and cursor keep what a handler wrote.
void GKT_Event::reset_request() {
    replace_ = true;
    handled_ = false;
    repeat_ = false;
    requested_state_ = GKT_S_STAY;
    requested_substate_ = GKT_SS_KEEP;
}

// Flags and wheel delta are not passed on; a mouse event hands over key 0.
GKT_TrackerEvent GKT_Event::to_tracker_event() const {
    GKT_TrackerEvent event;
    event.code = code_;
    event.key = key_;
    event.point = device_point_;
    event.window = view_;
    event.mapper = mapper_;
    return event;
}

void GKT_Event::apply(const GKT_TrackerAnswer& answer) {
    // A sub-state alone is enough for a request; the answer's state is then passed on unchanged.
    if (answer.wants_transition() || answer.substate != GKT_SS_KEEP) {
        set_transition(answer.state, answer.substate);
    } else if (answer.handled) {
        handled_ = true;
    }
}
