#pragma once

#include <functional>

#include "plat/gdi.h"
#include "plat/types.h"

// A window in the system's terms: typed handlers for what the toolkit reports,
// and the services the code asks of a window (client rectangle, invalid areas,
// mouse capture, cursor, coordinate conversion, timers, hover, focus, pop-up
// menus and lists), all answered by the WindowHost that puts it on screen, or by a fake
// one in tests.
namespace plat {

class Menu;

// A control's drop-down list: the items, drawn by the control, one below the
// other in a frame of the list's own that may reach beyond the control's
// window. Shown by WindowHost::track_popup_list.
struct PopupList {
    int count = 0;
    int item_height = 16;
    // The frame's width in pixels.
    int width = 0;
    // The most rows shown; a longer list scrolls.
    int max_visible = 30;
    // The item shown chosen as the list opens (-1: none).
    int selection = -1;
    // The height of the control the list drops from: where the screen ends
    // below it, the list opens above it instead.
    int control_height = 0;
    // Draws one item into its rectangle; hot: the item under the mouse or
    // moved to by the keys.
    std::function<void(Dc& dc, int index, const Rect& rect, bool hot)> draw_item;
};

// How a drop-down list closed: the item chosen (-1: none) and the key that
// closed it (VK_RETURN, VK_TAB, VK_ESCAPE; 0 for the mouse).
struct PopupListResult {
    int chosen = -1;
    int key = 0;
    friend bool operator==(const PopupListResult&, const PopupListResult&) = default;
};

// Hit-test codes of a set-cursor request.
enum : int { HTNOWHERE = 0, HTCLIENT = 1 };

// The system's default hover time: a hover is reported once the mouse has
// rested this long after a hover request.
inline constexpr int kDefaultHoverTimeMs = 400;

// A mouse message: its kind, the client point and the MK_* flags of the
// buttons and modifier keys held.
struct MouseInput {
    enum class Kind : int {
        move,
        left_down,
        left_up,
        left_double,
        right_down,
        right_up,
        middle_down,
        middle_up,
        middle_double,
    };
    Kind kind = Kind::move;
    Point point;
    unsigned flags = 0;
};

// A key: the VK_* code and whether it went down or up.
struct KeyInput {
    int vk = 0;
    bool down = true;
    int repeat = 1;
};

// A wheel turn: 120 per notch, positive away from the user. The system reads
// the screen point; the client point is given too.
struct WheelInput {
    int delta = 0;
    unsigned flags = 0;
    Point point;
    Point screen;
};

// The mouse buttons held down now, as MK_LBUTTON, MK_RBUTTON and MK_MBUTTON,
// whatever window the mouse is over. The toolkit adapter installs the query
// (tests install their own); without one no button is down.
using MouseButtonQuery = std::function<unsigned()>;
// Installs the query (empty: none) and returns the previous one.
MouseButtonQuery set_mouse_button_query(MouseButtonQuery query);
unsigned mouse_buttons_down();

// Whether a key (a VK code) is held down now. The mouse buttons' codes
// VK_LBUTTON, VK_RBUTTON and VK_MBUTTON are answered by the button query,
// every other key by the keyboard's query, which the toolkit adapter
// installs (tests install their own); without one no key is down.
using KeyStateQuery = std::function<bool(int vk)>;
// Installs the query (empty: none) and returns the previous one.
KeyStateQuery set_key_state_query(KeyStateQuery query);
bool key_down(int vk);

// A window's scroll bars: SB_HORZ and SB_VERT.
enum class ScrollBar : int { horizontal = 0, vertical = 1 };

// What a scroll bar shows: positions run from 0 to range - page. A bar
// whose page covers its range is hidden.
struct ScrollState {
    int range = 0;
    int page = 0;
    int position = 0;
    friend bool operator==(const ScrollState&, const ScrollState&) = default;
};

// What a window needs of its place on screen. Implemented by the toolkit
// adapter and, in tests, by platform/testing/fake_window_host.h.
class WindowHost {
public:
    virtual ~WindowHost() = default;

    virtual Rect client_rect() const = 0;
    // rect null: the whole client area.
    virtual void invalidate(const Rect* rect, bool erase) = 0;
    virtual void set_capture() = 0;
    virtual void release_capture() = 0;
    virtual bool has_capture() const = 0;
    virtual void set_cursor(int cursor_id) = 0;
    virtual Point client_to_screen(Point p) const = 0;
    virtual Point screen_to_client(Point p) const = 0;

    // A timer of the window: on_timer(id) every ms milliseconds until it is
    // killed. Setting an id that runs restarts it with the new period.
    virtual void set_timer(int id, int ms) = 0;
    virtual void kill_timer(int id) = 0;
    // One on_hover once the mouse has rested over the window for the default
    // hover time; on_leave when it leaves the window first.
    virtual void request_hover() = 0;
    virtual void set_focus() = 0;
    virtual bool has_focus() const = 0;
    // Whether the top-level window holding this one is the active window.
    virtual bool is_top_level_active() const = 0;
    // Paints what is invalid now instead of on the next idle.
    virtual void update_now() = 0;
    // Shows the pop-up at a screen point and waits for the user: the command
    // id chosen, 0 when the menu was cancelled.
    virtual int track_popup_menu(const Menu& popup, Point screen) = 0;
    // Shows a drop-down list with its top-left corner at a screen point (or
    // above the point's row when the screen ends below) and waits for the
    // user. A host without lists answers that none was chosen.
    virtual PopupListResult track_popup_list(const PopupList& /*list*/, Point /*screen*/) { return {}; }
    // Shows a scroll bar of a window made with scroll bars; a host without
    // them ignores it.
    virtual void set_scroll_bar(ScrollBar /*bar*/, const ScrollState& /*state*/) {}
    // A tip near the mouse that follows it while it shows (the lines of text
    // on the background colour); a host without tips ignores it.
    virtual void show_tip(const std::string& /*text*/, Colour /*background*/) {}
    virtual void hide_tip() {}
};

// A window. Without a host it has an empty client area, never the capture,
// and its requests do nothing.
class Wnd {
public:
    Wnd() = default;
    virtual ~Wnd() = default;
    Wnd(const Wnd&) = delete;
    Wnd& operator=(const Wnd&) = delete;

    // The host is not owned; null detaches.
    void attach_host(WindowHost* host) { host_ = host; }
    WindowHost* host() const { return host_; }

    Rect GetClientRect() const { return host_ ? host_->client_rect() : Rect{}; }
    // What a window invalidates is stale in the kept picture of its drag
    // frame too; the drag frame's own areas are not.
    void Invalidate(bool erase = true) {
        drag_frame_.mark_all_stale();
        if (host_) host_->invalidate(nullptr, erase);
    }
    void InvalidateRect(const Rect& rect, bool erase = true) {
        drag_frame_.mark_stale(rect);
        if (host_) host_->invalidate(&rect, erase);
    }
    void SetCapture() {
        if (host_) host_->set_capture();
    }
    void ReleaseCapture() {
        if (host_) host_->release_capture();
    }
    // True when this window holds the mouse capture.
    bool HasCapture() const { return host_ && host_->has_capture(); }
    void SetCursor(int cursor_id) {
        if (host_) host_->set_cursor(cursor_id);
    }
    Point ClientToScreen(Point p) const { return host_ ? host_->client_to_screen(p) : p; }
    Point ScreenToClient(Point p) const { return host_ ? host_->screen_to_client(p) : p; }
    void SetTimer(int id, int ms) {
        if (host_) host_->set_timer(id, ms);
    }
    void KillTimer(int id) {
        if (host_) host_->kill_timer(id);
    }
    void TrackMouseHover() {
        if (host_) host_->request_hover();
    }
    void SetFocus() {
        if (host_) host_->set_focus();
    }
    bool HasFocus() const { return host_ && host_->has_focus(); }
    bool IsTopLevelActive() const { return host_ && host_->is_top_level_active(); }
    void UpdateWindow() {
        if (host_) host_->update_now();
    }
    // 0 without a host: nothing was chosen.
    int TrackPopupMenu(const Menu& popup, Point screen) { return host_ ? host_->track_popup_menu(popup, screen) : 0; }
    PopupListResult TrackPopupList(const PopupList& list, Point screen) {
        return host_ ? host_->track_popup_list(list, screen) : PopupListResult{};
    }
    void SetScrollBar(ScrollBar bar, const ScrollState& state) {
        if (host_) host_->set_scroll_bar(bar, state);
    }
    // Asked once, when the host is made: a window with scroll bars gets both,
    // each shown while its range exceeds its page.
    virtual bool has_scroll_bars() const { return false; }

    // The frame of the window's trackers, drawn by the paint over what it
    // painted (no drawing outside paint).
    DragFrame& drag_frame() { return drag_frame_; }
    const DragFrame& drag_frame() const { return drag_frame_; }

    // Moves the drag frame and invalidates, without erasing, what it covered
    // and what it covers now.
    void move_drag_frame(const Rect& rect, Size border) {
        drag_frame_.set_frame(rect, border);
        invalidate_drag_frame();
    }
    // Hands the areas the drag frame changed to the host.
    void invalidate_drag_frame() {
        for (const Rect& r : drag_frame_.take_invalid())
            if (host_) host_->invalidate(&r, false);
    }

    // The host's paint: on_paint with the window's Dc, which get_paint_dc
    // answers while it runs (null outside a paint).
    void paint(Dc& dc) {
        Dc* const outer = paint_dc_;
        paint_dc_ = &dc;
        on_paint(dc);
        paint_dc_ = outer;
    }
    Dc* get_paint_dc() const { return paint_dc_; }

    virtual void on_paint(Dc&) {}
    virtual void on_size(Size) {}
    virtual void on_mouse(const MouseInput&) {}
    virtual void on_key(const KeyInput&) {}
    virtual void on_wheel(const WheelInput&) {}
    // The cursor is asked for: hit_test is the HT* code of the point, and
    // mouse_message the MouseInput::Kind (as int) of the message that caused
    // the request, -1 for none. True when the window set a cursor; false
    // leaves the cursor to the host's default.
    virtual bool on_set_cursor(int /*hit_test*/, int /*mouse_message*/) { return false; }
    // A context-menu request at a screen point (right button up or the menu key).
    virtual void on_context_menu(Point /*screen*/) {}
    // The user moved a scroll bar (its arrows, trough or thumb) to position.
    virtual void on_scroll(ScrollBar /*bar*/, int /*position*/) {}
    virtual void on_timer(int /*id*/) {}
    // The window gained the keyboard focus; by_click when a button press in
    // it gave the focus (the press goes on to the window next).
    virtual void on_set_focus(bool /*by_click*/) {}
    // The window lost the keyboard focus. Called from the toolkit's event:
    // a window that goes away because of it must not delete itself here.
    virtual void on_kill_focus() {}
    // Another window took the mouse capture from this one (a grab, a menu):
    // no button release will come.
    virtual void on_capture_lost() {}
    // The mouse rested after a hover request: the client point and MK_* flags.
    virtual void on_hover(Point /*client*/, unsigned /*flags*/) {}
    // The mouse left the window after a hover request.
    virtual void on_leave() {}

private:
    WindowHost* host_ = nullptr;
    Dc* paint_dc_ = nullptr;
    DragFrame drag_frame_;
};

}  // namespace plat
