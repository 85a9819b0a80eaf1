#include "platform/testing/fake_window_host.h"

#include <algorithm>
#include <limits>

FakeWindowHost::FakeWindowHost(plat::Size client, plat::Wnd* window) : client_(client), window_(window) {
    if (window_) window_->attach_host(this);
}

FakeWindowHost::~FakeWindowHost() {
    if (window_ && window_->host() == this) window_->attach_host(nullptr);
}

void FakeWindowHost::invalidate(const plat::Rect* rect, bool erase) {
    if (rect)
        log_.push_back({*rect, false, erase});
    else
        log_.push_back({client_rect(), true, erase});
}

void FakeWindowHost::set_capture() {
    captured_ = true;
    ++captures_;
}

void FakeWindowHost::release_capture() {
    if (captured_) ++releases_;
    captured_ = false;
}

plat::Point FakeWindowHost::client_to_screen(plat::Point p) const {
    return {p.x + screen_offset_.x, p.y + screen_offset_.y};
}

plat::Point FakeWindowHost::screen_to_client(plat::Point p) const {
    return {p.x - screen_offset_.x, p.y - screen_offset_.y};
}

bool FakeWindowHost::covers(const plat::Rect& rect) const {
    if (rect.is_empty()) return true;
    // Pixel by pixel is plenty for the small frames tests check.
    for (int y = rect.top; y < rect.bottom; ++y)
        for (int x = rect.left; x < rect.right; ++x) {
            const bool hit = std::any_of(log_.begin(), log_.end(),
                                         [&](const Invalidation& i) { return i.rect.contains({x, y}); });
            if (!hit) return false;
        }
    return true;
}

void FakeWindowHost::set_timer(int id, int ms) {
    constexpr int kShortestPeriod = 10;
    Timer& timer = timers_[id];
    timer.period = std::max(ms, kShortestPeriod);
    timer.due = now_ + timer.period;
    timer.order = next_order_++;
}

void FakeWindowHost::kill_timer(int id) { timers_.erase(id); }

void FakeWindowHost::request_hover() {
    hover_pending_ = true;
    leave_tracked_ = true;
    hover_due_ = now_ + plat::kDefaultHoverTimeMs;
    hover_order_ = next_order_++;
}

void FakeWindowHost::advance(int ms) {
    const std::int64_t end = now_ + std::max(ms, 0);
    for (;;) {
        // The next event due: the earliest time, then the earliest scheduled.
        std::int64_t due = std::numeric_limits<std::int64_t>::max();
        std::uint64_t order = std::numeric_limits<std::uint64_t>::max();
        int timer_id = 0;
        bool hover = false;
        for (const auto& [id, timer] : timers_) {
            if (timer.due < due || (timer.due == due && timer.order < order)) {
                due = timer.due;
                order = timer.order;
                timer_id = id;
                hover = false;
            }
        }
        if (hover_pending_ && (hover_due_ < due || (hover_due_ == due && hover_order_ < order))) {
            due = hover_due_;
            hover = true;
        }
        if (due > end) break;
        now_ = due;
        if (hover) {
            hover_pending_ = false;
            if (window_) window_->on_hover(mouse_point_, mouse_flags_);
        } else {
            Timer& timer = timers_[timer_id];
            timer.due += timer.period;
            timer.order = next_order_++;
            if (window_) window_->on_timer(timer_id);
        }
    }
    now_ = end;
}

void FakeWindowHost::send_mouse(const plat::MouseInput& input) {
    const bool moved = !(input.point == mouse_point_);
    mouse_point_ = input.point;
    mouse_flags_ = input.flags;
    if (hover_pending_ && moved) {
        hover_due_ = now_ + plat::kDefaultHoverTimeMs;
        hover_order_ = next_order_++;
    }
    if (window_) window_->on_mouse(input);
}

void FakeWindowHost::send_leave() {
    if (!leave_tracked_) return;
    leave_tracked_ = false;
    hover_pending_ = false;
    if (window_) window_->on_leave();
}

void FakeWindowHost::send_capture_lost() {
    if (!captured_) return;
    captured_ = false;
    if (window_) window_->on_capture_lost();
}

void FakeWindowHost::send_set_focus(bool by_click) {
    focused_ = true;
    if (window_) window_->on_set_focus(by_click);
}

int FakeWindowHost::track_popup_menu(const plat::Menu& popup, plat::Point screen) {
    if (menu_up_hook_) menu_up_hook_();
    int answer = 0;
    if (!popup_answers_.empty()) {
        const int scripted = popup_answers_.front();
        popup_answers_.pop_front();
        if (scripted > 0 && popup.can_choose(unsigned(scripted))) answer = scripted;
    }
    shown_menus_.push_back({popup, screen, answer});
    return answer;
}
