#pragma once

#include <wx/window.h>
#include <wx/timer.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "plat/resources.h"
#include "plat/types.h"
#include "plat/window.h"
#include "drag_end.h"
#include "wx_panel_host.h"

class wxPopupWindow;
class wxStaticText;

// The wx window that puts a plat::Wnd on screen: it paints the window through
// the paint DC's cairo context, hands mouse, wheel and key input on in the
// system's terms (VK codes, MK flags), runs its timers and hover, shows its
// cursors and pop-up menus, and a tip near the mouse for the window's data
// tips. For the adapter's frames, which make one for each view.
namespace plat::wx {

// The cursor id that hides the pointer (the framework's "no cursor").
inline constexpr int kHiddenCursor = 50005;

// Gives the image and hot spot of a cursor that is no stock cursor (the
// program's cursor resources); nothing for an id it does not know. Cursor
// images have no alpha: pixels of the resources' mask colour are transparent.
using CursorProvider = std::function<std::optional<Cursor>(int cursor_id)>;
// Process-wide; installed by the program before its windows ask for cursors.
void set_cursor_provider(CursorProvider provider);

// The wx cursor of a cursor id (stock, or from the provider); the default for an unknown id.
const wxCursor& wx_cursor_of(int cursor_id);

class WxWindowHost : public wxWindow, public WindowHost {
public:
    // Attaches itself to window, which must outlive it or be detached first.
    WxWindowHost(wxWindow* parent, Wnd& window, wxWindowID id = wxID_ANY);
    ~WxWindowHost() override;

    // Null once detached.
    Wnd* hosted() const { return window_; }
    // Lets go of the hosted window: nothing reaches it any more.
    void detach();

    Rect client_rect() const override { return services_.client_rect(); }
    void invalidate(const Rect* rect, bool erase) override { services_.invalidate(rect, erase); }
    void set_capture() override { services_.set_capture(); }
    void release_capture() override { services_.release_capture(); }
    bool has_capture() const override { return services_.has_capture(); }
    // A pop-up's: while it holds the mouse the keys are its own too.
    void take_keyboard_with_mouse() { services_.set_keyboard_with_mouse(true); }
    void set_cursor(int cursor_id) override;
    Point client_to_screen(Point p) const override { return services_.client_to_screen(p); }
    Point screen_to_client(Point p) const override { return services_.screen_to_client(p); }
    void set_timer(int id, int ms) override { services_.set_timer(id, ms); }
    void kill_timer(int id) override { services_.kill_timer(id); }
    void request_hover() override;
    void set_focus() override { services_.set_focus(); }
    bool has_focus() const override { return services_.has_focus(); }
    bool is_top_level_active() const override { return services_.is_top_level_active(); }
    void update_now() override { services_.update_now(); }
    int track_popup_menu(const Menu& popup, Point screen) override { return services_.track_popup_menu(popup, screen); }
    void set_scroll_bar(ScrollBar bar, const ScrollState& state) override;

    // The tip near the mouse; it follows the mouse while it shows.
    void show_tip(const std::string& text, Colour background) override;
    void hide_tip() override;
    bool tip_shown() const;
    std::string tip_text() const;
    // Where the tip shows on the screen; empty while it is hidden.
    Rect tip_screen_rect() const;

    // The cursor last set (0: the default).
    int cursor_id() const { return cursor_id_; }

private:
    void on_paint(wxPaintEvent& event);
    void on_size(wxSizeEvent& event);
    void on_mouse(wxMouseEvent& event);
    // One input of the mouse, as the window is told it.
    void take_mouse(const MouseInput& input);
    void on_wheel(wxMouseEvent& event);
    void on_scroll(wxScrollWinEvent& event);
    void on_key(wxKeyEvent& event);
    void on_leave(wxMouseEvent& event);
    void on_context_menu(wxContextMenuEvent& event);
    void on_hover_timer(wxTimerEvent& event);
    void place_tip();

    Wnd* window_;
    int cursor_id_ = 0;
    // Rectangles, capture, focus, timers and menus of this window, as any panel has them.
    WxPanelHost services_;
    wxTimer hover_timer_;
    bool hover_pending_ = false;
    bool leave_tracked_ = false;
    Point mouse_;
    unsigned mouse_flags_ = 0;
    // A button went down in the window and has not come up: a focus gained
    // now came from the click.
    bool button_held_ = false;
    DragEnd drag_end_;
    wxPopupWindow* tip_ = nullptr;
    wxStaticText* tip_label_ = nullptr;
};

}  // namespace plat::wx
