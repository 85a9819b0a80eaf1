#include "platform/testing/fake_toolkit.h"

#include <cassert>

namespace plat::fake {

namespace {

// Hands what the host reports to the pop-up's window while it is open; the
// host keeps the relay, so a host outliving the window never reaches it.
class Relay : public Wnd {
public:
    Wnd* target = nullptr;

    void on_paint(Dc& dc) override {
        if (target) target->paint(dc);
    }
    void on_size(Size size) override {
        if (target) target->on_size(size);
    }
    void on_mouse(const MouseInput& input) override {
        if (target) target->on_mouse(input);
    }
    void on_key(const KeyInput& key) override {
        if (target) target->on_key(key);
    }
    void on_timer(int id) override {
        if (target) target->on_timer(id);
    }
    void on_hover(Point client, unsigned flags) override {
        if (target) target->on_hover(client, flags);
    }
    void on_leave() override {
        if (target) target->on_leave();
    }
};

}  // namespace

struct FakeToolkit::Popup {
    Popup(Wnd& wnd, const Rect& r) : rect(r), host(Size{r.right - r.left, r.bottom - r.top}, &relay) {
        relay.target = &wnd;
    }
    Rect rect;
    bool destroyed = false;
    Relay relay;
    FakeWindowHost host;
};

FakeToolkit::FakeToolkit(Size screen) : screen_(screen) { previous_ = set_toolkit(this); }

FakeToolkit::~FakeToolkit() {
    for (auto& popup : popups_) {
        if (popup->relay.target && popup->relay.target->host() == &popup->host)
            popup->relay.target->attach_host(nullptr);
        popup->relay.target = nullptr;
    }
    set_toolkit(previous_);
}

FrameHost* FakeToolkit::create_frame_host() {
    if (fail_frames_) return nullptr;
    frames_.push_back(std::make_unique<FakeFrameHost>());
    return frames_.back().get();
}

WindowHost* FakeToolkit::create_popup(Wnd& wnd, const Rect& rect) {
    if (fail_popups_) return nullptr;
    popups_.push_back(std::make_unique<Popup>(wnd, rect));
    wnd.attach_host(&popups_.back()->host);
    return &popups_.back()->host;
}

void FakeToolkit::destroy_popup(Wnd& wnd) {
    for (auto& popup : popups_) {
        if (popup->destroyed || popup->relay.target != &wnd) continue;
        popup->destroyed = true;
        popup->relay.target = nullptr;
        if (wnd.host() == &popup->host) wnd.attach_host(nullptr);
    }
}

const Rect& FakeToolkit::popup_rect(std::size_t index) const {
    assert(index < popups_.size());
    return popups_[index]->rect;
}

bool FakeToolkit::popup_destroyed(std::size_t index) const {
    assert(index < popups_.size());
    return popups_[index]->destroyed;
}

FakeWindowHost& FakeToolkit::popup_host(std::size_t index) {
    assert(index < popups_.size());
    return popups_[index]->host;
}

std::size_t FakeToolkit::open_popups() const {
    std::size_t n = 0;
    for (const auto& popup : popups_) n += popup->destroyed ? 0 : 1;
    return n;
}

}  // namespace plat::fake
