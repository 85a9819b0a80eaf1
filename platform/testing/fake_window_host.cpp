#include "platform/testing/fake_window_host.h"

#include <algorithm>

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
