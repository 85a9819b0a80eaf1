/*
 * Shows a combo box's rows in a borderless pop-up and blocks in a nested event loop until the user
 * picks or cancels. The caller's entry point builds the window, runs it and destroys it; inside,
 * mouse handlers and a program-wide event filter either move the hot row or call finish(), which
 * stores the result and exits the loop. A file-wide pointer marks the list whose loop is running,
 * which keeps a second from opening and lets its screen rectangle be queried.
 */
#include "wx_popup_list.h"

#include <wx/wx.h>
#include <wx/display.h>
#include <wx/evtloop.h>
#include <wx/popupwin.h>

#include <dlfcn.h>

#include <algorithm>

#include "plat/popup_list.h"
#include "wx_keys.h"
#include "wx_panel_host.h"
#include "wx_test_window.h"

namespace plat::wx {
namespace {

// The toolkit's grab of its input for a window over a modal dialog, which
// would otherwise take every event meant for the list. GTK's calls are
// looked up in the running toolkit, which wx does not wrap.
void grab_toolkit_input(wxWindow& window, bool grab) {
#ifdef __WXGTK__
    using Call = void (*)(void*);
    // Looked up once, on the first call. A symbol the process lacks gives null, and the call is
    // then skipped.
    static const auto add = reinterpret_cast<Call>(::dlsym(RTLD_DEFAULT, "gtk_grab_add"));
    static const auto remove = reinterpret_cast<Call>(::dlsym(RTLD_DEFAULT, "gtk_grab_remove"));
    if (Call call = grab ? add : remove; call && window.GetHandle()) call(window.GetHandle());
#else
    (void)window;
    (void)grab;
#endif
}

class PopupListWindow;
// Non-null only while run() is inside its event loop.
PopupListWindow* open_list = nullptr;

class PopupListWindow : public wxPopupWindow, public wxEventFilter {
public:
    PopupListWindow(wxWindow* owner, const PopupList& list)
        : wxPopupWindow(owner, wxBORDER_NONE), host_(this), list_(list), hot_(list.selection) {
        top_ = popup_list_scroll_to(list_, 0, hot_);
        const Size size = popup_list_size(list_);
        SetClientSize(size.cx, size.cy);
        // With this style wx leaves the background alone, so the paint handler's bitmap covers the
        // window without a flash of erasing.
        SetBackgroundStyle(wxBG_STYLE_PAINT);
        Bind(wxEVT_PAINT, [this](wxPaintEvent&) {
            wxPaintDC dc(this);
            dc.DrawBitmap(wx_bitmap_of(paint_popup_list(list_, top_, hot_), false), 0, 0);
            painted_ = true;
        });
        Bind(wxEVT_MOTION, [this](wxMouseEvent& e) {
            // Off the rows the hot row stays as it was.
            const int at = popup_list_item_at(list_, top_, {e.GetX(), e.GetY()});
            if (at >= 0) set_hot(at);
        });
        // The button goes down on the control and comes up over a row, or
        // is pressed and released on the row.
        Bind(wxEVT_LEFT_UP, [this](wxMouseEvent& e) {
            const int at = popup_list_item_at(list_, top_, {e.GetX(), e.GetY()});
            if (at >= 0) finish({at, 0});
        });
        // A press outside the list cancels it.
        const auto outside = [this](wxMouseEvent& e) {
            // The captured mouse reports presses made elsewhere in this window's coordinates, so
            // they fall outside the client rectangle.
            if (!GetClientRect().Contains(e.GetPosition())) finish({-1, 0});
        };
        Bind(wxEVT_LEFT_DOWN, outside);
        Bind(wxEVT_RIGHT_DOWN, outside);
        Bind(wxEVT_MIDDLE_DOWN, outside);
        Bind(wxEVT_MOUSEWHEEL, [this](wxMouseEvent& e) {
            // Three rows a notch: a rotation of -240 with a delta of 120 gives -2, so top_ grows
            // by 6. The hot row is left alone.
            const int notches = e.GetWheelRotation() / std::max(1, e.GetWheelDelta());
            top_ = popup_list_scroll_to(list_, std::max(0, top_ - notches * 3), -1);
            Refresh(false);
        });
        Bind(wxEVT_MOUSE_CAPTURE_LOST, [this](wxMouseCaptureLostEvent&) { finish({-1, 0}); });
    }

    PopupListResult run(Point screen) {
        Size size = popup_list_size(list_);
        int y = screen.y;
        // A point on no display falls back to the first one.
        const int at = wxDisplay::GetFromPoint(wxPoint(screen.x, screen.y));
        const wxRect area = wxDisplay(at == wxNOT_FOUND ? 0u : unsigned(at)).GetGeometry();
        // Where the screen ends below, the list opens above the control.
        if (y + size.cy > area.GetBottom() + 1 && screen.y - list_.control_height - size.cy >= area.GetTop())
            y = screen.y - list_.control_height - size.cy;
        // The inner max keeps the upper bound from dropping below the lower, which std::clamp
        // requires; a list wider than the display starts at its left edge.
        const int x = std::clamp(screen.x, area.GetLeft(), std::max(area.GetLeft(), area.GetRight() + 1 - size.cx));
        Move(x, y);
        Show();
        Raise();
        Update();
        grab_toolkit_input(*this, true);
        // The mouse and the keys, once the server has mapped the window.
        host_.set_keyboard_with_mouse(true);
        host_.set_capture();
        // The keys, wherever the toolkit sends them, are the list's.
        wxEvtHandler::AddFilter(this);
        open_list = this;
        {
            // Runs inside the caller's own handler; the activator puts the previous loop back
            // afterwards. loop_ is cleared before the loop dies, so a late finish() cannot reach
            // it.
            wxGUIEventLoop loop;
            loop_ = &loop;
            wxEventLoopActivator active(&loop);
            loop.Run();
            loop_ = nullptr;
        }
        open_list = nullptr;
        wxEvtHandler::RemoveFilter(this);
        host_.release();
        grab_toolkit_input(*this, false);
        Hide();
        return result_;
    }

    bool painted() const { return painted_; }

    int FilterEvent(wxEvent& event) override {
        const wxEventType type = event.GetEventType();
        if (type == wxEVT_CHAR_HOOK || type == wxEVT_KEY_DOWN) {
            // Keys arriving after the choice are still swallowed, but no longer change anything.
            if (!done_) key(vk_of_wx_key(static_cast<wxKeyEvent&>(event).GetKeyCode()));
            return Event_Processed;
        }
        if (type == wxEVT_KEY_UP || type == wxEVT_CHAR) return Event_Processed;

        return Event_Skip;
    }

private:
    // The result's second field tells the caller which key closed the list; mouse choices and
    // cancels leave it 0.
    void key(int vk) {
        switch (vk) {
            case VK_RETURN: finish({hot_, VK_RETURN}); return;
            case VK_TAB:
            case VK_ESCAPE: finish({-1, vk}); return;
            default: break;
        }
        const int to = popup_list_step(list_, hot_, vk);
        if (to >= 0) set_hot(to);
    }

    void set_hot(int index) {
        if (index == hot_) return;
        hot_ = index;
        top_ = popup_list_scroll_to(list_, top_, hot_);
        Refresh(false);
    }

    void finish(PopupListResult result) {
        // The first outcome wins: a capture loss during the teardown cannot overwrite a row
        // already chosen.
        if (done_) return;
        done_ = true;
        result_ = result;
        if (loop_) loop_->Exit();
    }

    WxPanelHost host_;
    PopupList list_;
    int top_ = 0;
    int hot_ = -1;
    bool done_ = false;
    bool painted_ = false;
    PopupListResult result_;
    wxGUIEventLoop* loop_ = nullptr;
};

}  // namespace

PopupListResult track_wx_popup_list(wxWindow* owner, const PopupList& list, Point screen) {
    if (!owner || list.count <= 0 || open_list) return {};
    auto* window = new PopupListWindow(owner, list);
    // The result is copied out because the window must not be touched after Destroy().
    const PopupListResult result = window->run(screen);
    window->Destroy();
    return result;
}

// Stays empty until the first paint has run. Right and bottom are exclusive.
Rect open_popup_list_rect() {
    if (!open_list || !open_list->IsShown() || !open_list->painted()) return {};
    const wxRect r = open_list->GetScreenRect();
    return {r.x, r.y, r.x + r.width, r.y + r.height};
}

}  // namespace plat::wx
