#include "wx_panel_host.h"

#include <wx/wx.h>

#include <algorithm>

#include "plat/image.h"
#include "plat/resources.h"
#include "wx_window_host.h"

namespace plat::wx {

WxPanelHost::~WxPanelHost() { release(); }

void WxPanelHost::release() {
    stop_timers();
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

void WxPanelHost::set_capture() {
    if (window_ && !window_->HasCapture()) window_->CaptureMouse();
}

void WxPanelHost::release_capture() {
    if (window_ && window_->HasCapture()) window_->ReleaseMouse();
}

bool WxPanelHost::has_capture() const { return window_ && window_->HasCapture(); }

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
