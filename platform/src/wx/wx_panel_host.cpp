#include "wx_panel_host.h"

#include <wx/wx.h>

#include <dlfcn.h>

#include <algorithm>

#include "plat/image.h"
#include "plat/resources.h"
#include "wx_window_host.h"

namespace plat::wx {

WxPanelHost::~WxPanelHost() { release(); }

namespace {

// The window may be on screen, so that a grab of the mouse can succeed: its
// drawing surface exists and GDK counts its top level shown. Under a window
// manager wx shows a new top-level only once the manager has answered, and
// the manager maps it later still: a grab asked before fails (and wx keeps a
// window whose grab failed on its capture stack, a crash once the window is
// gone). GDK's calls are looked up in the running toolkit, which wx does not
// wrap.
bool can_take_mouse(const wxWindow& window) {
#ifdef __WXGTK3__
    using Toplevel = void* (*)(void*);
    using State = int (*)(void*);
    static const auto toplevel = reinterpret_cast<Toplevel>(::dlsym(RTLD_DEFAULT, "gdk_window_get_toplevel"));
    static const auto state = reinterpret_cast<State>(::dlsym(RTLD_DEFAULT, "gdk_window_get_state"));
    constexpr int kWithdrawn = 1 << 0;  // GDK_WINDOW_STATE_WITHDRAWN: not mapped by the server
    void* surface = window.GTKGetDrawingWindow();
    if (!surface) return false;
    void* top = toplevel ? toplevel(surface) : nullptr;
    return !top || !state || (state(top) & kWithdrawn) == 0;
#else
    return window.IsShownOnScreen();
#endif
}

// The keyboard of the window's seat, grabbed for the window's drawing
// surface or let go.
enum class KeyboardGrab { held, not_viewable, refused };

KeyboardGrab grab_keyboard(wxWindow& window, bool grab) {
#ifdef __WXGTK3__
    using Display = void* (*)(void*);
    using Seat = void* (*)(void*);
    using Grab = int (*)(void*, void*, int, int, int, void*, unsigned);
    using Ungrab = void (*)(void*, unsigned);
    static const auto display_of = reinterpret_cast<Display>(::dlsym(RTLD_DEFAULT, "gdk_window_get_display"));
    static const auto seat_of = reinterpret_cast<Seat>(::dlsym(RTLD_DEFAULT, "gdk_display_get_default_seat"));
    static const auto keyboard_of = reinterpret_cast<Seat>(::dlsym(RTLD_DEFAULT, "gdk_seat_get_keyboard"));
    static const auto device_grab = reinterpret_cast<Grab>(::dlsym(RTLD_DEFAULT, "gdk_device_grab"));
    static const auto device_ungrab = reinterpret_cast<Ungrab>(::dlsym(RTLD_DEFAULT, "gdk_device_ungrab"));
    if (!display_of || !seat_of || !keyboard_of || !device_grab || !device_ungrab) return KeyboardGrab::refused;
    void* surface = window.GTKGetDrawingWindow();
    void* display = surface ? display_of(surface) : nullptr;
    void* seat = display ? seat_of(display) : nullptr;
    void* keyboard = seat ? keyboard_of(seat) : nullptr;
    if (!keyboard) return KeyboardGrab::refused;
    constexpr unsigned kNow = 0;  // GDK_CURRENT_TIME
    if (!grab) {
        device_ungrab(keyboard, kNow);
        return KeyboardGrab::refused;
    }
    constexpr int kOwnershipNone = 0;                // GDK_OWNERSHIP_NONE
    constexpr int kKeys = (1 << 10) | (1 << 11);     // GDK_KEY_PRESS_MASK | GDK_KEY_RELEASE_MASK
    constexpr int kSuccess = 0, kNotViewable = 3;    // GDK_GRAB_SUCCESS, GDK_GRAB_NOT_VIEWABLE
    switch (device_grab(keyboard, surface, kOwnershipNone, 0, kKeys, nullptr, kNow)) {
        case kSuccess: return KeyboardGrab::held;
        case kNotViewable: return KeyboardGrab::not_viewable;
        default: return KeyboardGrab::refused;
    }
#else
    (void)window;
    (void)grab;
    return KeyboardGrab::refused;
#endif
}

}  // namespace

void WxPanelHost::release() {
    stop_timers();
    capture_pending_ = false;
    if (window_ && idle_bound_) window_->Unbind(wxEVT_IDLE, &WxPanelHost::on_idle, this);
    idle_bound_ = false;
    let_go_of_keyboard();
    if (window_ && window_->HasCapture()) window_->ReleaseMouse();
    window_ = nullptr;
    target_ = nullptr;
}

void WxPanelHost::stop_timers() {
    for (auto& [id, timer] : timers_) timer->Stop();
}

Rect WxPanelHost::client_rect() const {
    if (!window_) return {};
    const wxSize s = window_->GetClientSize();
    return {0, 0, std::max(0, s.x), std::max(0, s.y)};
}

void WxPanelHost::invalidate(const Rect* rect, bool) {
    // The paint fills every pixel it repaints, so erasing is never needed.
    if (!window_) return;
    if (rect)
        window_->RefreshRect(wxRect(rect->left, rect->top, rect->width(), rect->height()), false);
    else
        window_->Refresh(false);
}

bool WxPanelHost::take_capture() {
    // wx sends no frame its keys while a window holds the mouse: a pop-up
    // that holds it takes them too, wherever the window manager left the
    // focus. The server refuses a grab for a window it has not mapped yet,
    // though GDK counts it shown: then the mouse waits as well.
    if (keyboard_with_mouse_ && !keyboard_grabbed_) {
        const KeyboardGrab grab = grab_keyboard(*window_, true);
        if (grab == KeyboardGrab::not_viewable) return false;
        keyboard_grabbed_ = grab == KeyboardGrab::held;
    }
    capture_pending_ = false;
    if (!window_->HasCapture()) window_->CaptureMouse();
    return true;
}

void WxPanelHost::let_go_of_keyboard() {
    if (keyboard_grabbed_ && window_) grab_keyboard(*window_, false);
    keyboard_grabbed_ = false;
}

void WxPanelHost::set_capture() {
    if (!window_ || window_->HasCapture()) return;
    if (can_take_mouse(*window_) && take_capture()) return;
    capture_pending_ = true;
    if (!idle_bound_) {
        idle_bound_ = true;
        window_->Bind(wxEVT_IDLE, &WxPanelHost::on_idle, this);
    }
}

void WxPanelHost::on_idle(wxIdleEvent& event) {
    event.Skip();
    if (!capture_pending_ || !window_) return;
    if (!can_take_mouse(*window_) || !take_capture()) event.RequestMore();
}

void WxPanelHost::release_capture() {
    capture_pending_ = false;
    let_go_of_keyboard();
    if (window_ && window_->HasCapture()) window_->ReleaseMouse();
}

bool WxPanelHost::has_capture() const { return window_ && (capture_pending_ || window_->HasCapture()); }

void WxPanelHost::set_cursor(int cursor_id) {
    if (window_) window_->SetCursor(wx_cursor_of(cursor_id));
}

Point WxPanelHost::client_to_screen(Point p) const {
    if (!window_) return p;
    const wxPoint s = window_->ClientToScreen(wxPoint(p.x, p.y));
    return {s.x, s.y};
}

Point WxPanelHost::screen_to_client(Point p) const {
    if (!window_) return p;
    const wxPoint c = window_->ScreenToClient(wxPoint(p.x, p.y));
    return {c.x, c.y};
}

void WxPanelHost::set_timer(int id, int ms) {
    if (!window_) return;
    retired_.clear();
    std::unique_ptr<wxTimer>& timer = timers_[id];
    if (!timer) {
        timer = std::make_unique<wxTimer>();
        timer->Bind(wxEVT_TIMER, [this, id](wxTimerEvent&) {
            if (target_) target_->on_timer(id);
        });
    }
    // The system's timers run at 10 ms at the most.
    timer->Start(std::max(10, ms));
}

void WxPanelHost::kill_timer(int id) {
    const auto it = timers_.find(id);
    if (it == timers_.end()) return;
    // The timer may be the one whose event is being handled: it goes later.
    it->second->Stop();
    retired_.push_back(std::move(it->second));
    timers_.erase(it);
}

void WxPanelHost::set_focus() {
    if (window_) window_->SetFocus();
}

bool WxPanelHost::has_focus() const { return window_ && window_->HasFocus(); }

bool WxPanelHost::is_top_level_active() const {
    if (!window_) return false;
    auto* frame = dynamic_cast<wxTopLevelWindow*>(wxGetTopLevelParent(window_));
    return frame && frame->IsActive();
}

void WxPanelHost::update_now() {
    if (window_) window_->Update();
}

int WxPanelHost::track_popup_menu(const Menu& popup, Point screen) {
    return window_ ? track_wx_popup_menu(window_, popup, screen) : 0;
}

wxImage wx_image_of(const Image& image, bool masked) {
    if (image.empty()) return wxImage();
    wxImage picture(image.width(), image.height());
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const Colour c = image.pixel(x, y);
            picture.SetRGB(x, y, red_of(c), green_of(c), blue_of(c));
        }
    if (masked)
        picture.SetMaskColour(red_of(kResourceMaskColour), green_of(kResourceMaskColour),
                              blue_of(kResourceMaskColour));
    return picture;
}

wxBitmap wx_bitmap_of(const Image& image, bool masked) {
    return image.empty() ? wxBitmap() : wxBitmap(wx_image_of(image, masked));
}

void destroy_later(wxWindow* window) {
    if (!window || !wxTheApp || wxTheApp->IsScheduledForDestruction(window)) return;
    window->Hide();
    wxTheApp->ScheduleForDestruction(window);
}

}  // namespace plat::wx
