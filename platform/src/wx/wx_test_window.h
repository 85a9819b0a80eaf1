#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "plat/image.h"
#include "plat/types.h"
#include "plat/window.h"

namespace plat {
class Dialog;
}

// For display tests, which include no wx header: a top-level window whose
// client area is one hosted plat::Wnd, the event loop, and input made by the
// display server as a user's would be. Everything here runs inside a wx
// program (plat::run_with_wx_dialogs).
namespace plat::wx {

class TestWindow {
public:
    // Made and shown at once; the window must outlive it.
    TestWindow(Wnd& window, const std::string& title, Size client);
    // Destroys the window if close has not.
    ~TestWindow();
    TestWindow(const TestWindow&) = delete;
    TestWindow& operator=(const TestWindow&) = delete;

    WindowHost& host();
    // The hosted window's client origin on the screen.
    Point client_origin() const;
    // The data tip of the hosted window.
    void show_tip(const std::string& text, Colour background);
    void hide_tip();
    bool tip_shown() const;
    std::string tip_text() const;
    // Closes and destroys the window; the hosted window is detached.
    void close();
    bool closed() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// Handles events for the time given.
void pump_events(int ms);
// Handles events until done answers true, or the time runs out (several times
// the time given, for loaded machines); the last answer.
bool pump_until(const std::function<bool()>& done, int timeout_ms);
// Handles the events that are waiting now, and those they post, without waiting for more.
void pump_pending();
// Calls tick from the event loop every few milliseconds until it answers
// true or the time runs out, also while a call holds the loop in a loop of
// its own (an open drop-down list) that handles no posted calls. Returns at once.
void tick_until(std::function<bool()> tick, int timeout_ms);

// Handles events until every top-level window on the screen has drawn a
// frame begun after this call (the toolkit's frame clock has painted it) and
// the display server has drawn what they sent: whatever was asked to be
// drawn before, a window's repaint after a command included, is then on the
// screen, for this program and for another client reading it. False when a
// window drew none in time.
bool wait_for_frames(int timeout_ms = 2000);

// The screen's pixels inside the rectangle (screen coordinates, clipped to
// the screen) as the display server shows them, read in the program's own
// connection; empty when nothing of it lies on the screen.
Image read_screen(const Rect& rect);

// A window of the program holds the mouse: the toolkit's grab has been
// taken, not only asked for.
bool mouse_held();

// From now on no two presses make a double click, however fast and near
// each other a script makes them: a script's second drag from the point
// its first began at is a drag, not a double click with a drag after it.
// A double click is made only by double_click_left.
void presses_never_double();
// A double click of the left button where the mouse is, as the toolkit's
// usual double-click time takes it, whatever presses_never_double set.
void double_click_left();

// Input through the display server (XTest), as a user makes it. Each call
// handles events until the server has delivered it and the program has
// handled it (a move too, which the toolkit holds back until a frame).
void move_mouse(Point screen);
void press_left();
void release_left();
void press_middle();
void release_middle();
// A right click; a pop-up menu that it opens holds the event loop until it closes.
void click_right();
// A left click with Shift, Ctrl and Alt (FSHIFT, FCONTROL, FALT of
// AccelEntry) held.
void click_left_with(unsigned char modifiers);
// The mouse through the points as quickly as a hand moves it: all of them
// reach the server before the program handles the first.
void move_mouse_along(const std::vector<Point>& path);
// The mouse input handed to the window as the toolkit hands it on (the
// point in the window's client coordinates, the flags those after it),
// such as a release whose move the toolkit lost. The host must be one of
// the wx toolkit's.
void hand_mouse_to(WindowHost& host, const MouseInput& input);
// A left press, the moves through the points and the release, all reaching
// the server before the program handles the press: a flick of the hand.
void flick_left_along(const std::vector<Point>& path);
// Whether a pop-up menu is open and holds the keyboard, so that keys pressed
// now go to it.
bool popup_menu_open();
// An item of the pop-up menu open now as the user sees it: its label without
// mnemonic marks and the accelerator's text, whether it can be chosen, and
// its check mark.
struct PopupItem {
    std::string label;
    bool enabled = true;
    bool checked = false;
};
// The items of the pop-up menu open now, separators left out; empty when
// none is open.
std::vector<PopupItem> open_popup_items();
// The screen rectangle of the drop-down list of an owner-drawn combo box open
// now (it holds the event loop until it closes), once it has painted; empty
// when none is.
Rect open_popup_list_rect();
// The screen rectangle of the toolkit's message box shown now, with its
// frame; empty when none shows, or the display server does not show it yet
// (dialog_on_screen).
Rect shown_message_box();
// The screen rectangles of the items of the pop-up menu open now (the
// toolkit's own, as a choice list's), as open_popup_items lists them.
std::vector<Rect> open_popup_item_rects();
// Whether the display server shows the dialog's window: it has mapped it,
// which a window manager does only once it has placed it. Until then the
// toolkit counts the window shown, but its controls are not yet where they
// will be, and a click at one reaches whatever lies there now.
bool dialog_on_screen(const Dialog& dialog);
// The screen rectangle of the data tip a window of the toolkit's shows now;
// empty when none shows (or the host is none of the toolkit's windows).
Rect shown_tip_rect(const WindowHost& host);
// The mouse wheel turned by notches through the display server: positive
// away from the user.
void turn_wheel(int notches);
// VK codes of the keys that have a wx key code.
void press_key(int vk);
// The key with Shift, Ctrl and Alt (FSHIFT, FCONTROL, FALT of AccelEntry) held.
void press_key(int vk, unsigned char modifiers);
// The text typed key by key into what has the keyboard focus, with Shift
// for the characters that need it.
void type_text(const std::string& text);

}  // namespace plat::wx
