#pragma once

#include <wx/window.h>
#include <wx/timer.h>

#include <map>
#include <memory>
#include <vector>

#include "plat/window.h"

class wxBitmap;
class wxImage;

// Window services over a wx window that paints itself or holds others (a
// frame's client, a notebook page): rectangles, capture, cursor, focus,
// timers and pop-up menus. The Wnd that hears the timers is given later,
// since the frame learns of it only once it is attached.
namespace plat::wx {

class WxPanelHost : public WindowHost {
public:
    explicit WxPanelHost(wxWindow* window) : window_(window) {}
    ~WxPanelHost() override;

    void set_target(Wnd* target) { target_ = target; }
    wxWindow* wx_window() const { return window_; }
    // Lets go of the wx window (it is going away) and stops the timers.
    void release();
    // Stops the timers; set_timer starts one again.
    void stop_timers();

    Rect client_rect() const override;
    void invalidate(const Rect* rect, bool erase) override;
    // A window not yet on screen (a new pop-up under a window manager) takes
    // the mouse once it is; until then it counts as holding it.
    void set_capture() override;
    void release_capture() override;
    bool has_capture() const override;
    void set_cursor(int cursor_id) override;
    Point client_to_screen(Point p) const override;
    Point screen_to_client(Point p) const override;
    void set_timer(int id, int ms) override;
    void kill_timer(int id) override;
    void request_hover() override {}
    void set_focus() override;
    bool has_focus() const override;
    bool is_top_level_active() const override;
    void update_now() override;
    int track_popup_menu(const Menu& popup, Point screen) override;

    // Whether holding the mouse also takes the keyboard (a pop-up's).
    void set_keyboard_with_mouse(bool with) { keyboard_with_mouse_ = with; }

private:
    // Takes the mouse (and the keyboard with it); false: not yet possible.
    bool take_capture();
    void let_go_of_keyboard();
    // Takes the mouse asked for before the window was on screen, once it is.
    void on_idle(wxIdleEvent& event);

    wxWindow* window_;
    Wnd* target_ = nullptr;
    bool capture_pending_ = false;
    bool idle_bound_ = false;
    bool keyboard_with_mouse_ = false;
    bool keyboard_grabbed_ = false;
    std::map<int, std::unique_ptr<wxTimer>> timers_;
    std::vector<std::unique_ptr<wxTimer>> retired_;
};

// The wx image of an image; masked: pixels of the resources' mask colour are transparent.
wxImage wx_image_of(const Image& image, bool masked);
// The same as a bitmap.
wxBitmap wx_bitmap_of(const Image& image, bool masked);

// Shows the menu as a pop-up of window at a screen point: the command
// chosen, 0 when cancelled.
int track_wx_popup_menu(wxWindow* window, const Menu& popup, Point screen);

// Deletes a child window on the next idle, after the handler that may be
// running inside it; parents scheduled later go after their children.
void destroy_later(wxWindow* window);

}  // namespace plat::wx
