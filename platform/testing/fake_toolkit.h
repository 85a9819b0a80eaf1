#pragma once

#include <memory>
#include <vector>

#include "platform/testing/fake_frame_host.h"
#include "platform/testing/fake_window_host.h"
#include "plat/toolkit.h"

namespace plat::fake {

// A toolkit without a display: frame hosts are FakeFrameHosts and pop-ups
// FakeWindowHosts on the manual clock. Installs itself while it lives and
// puts the previous toolkit back when it goes. Hosts stay alive until the
// toolkit goes, so that a window may close itself from inside a handler the
// host is running.
class FakeToolkit : public Toolkit {
public:
    struct Popup;

    explicit FakeToolkit(Size screen = {1920, 1080});
    ~FakeToolkit() override;
    FakeToolkit(const FakeToolkit&) = delete;
    FakeToolkit& operator=(const FakeToolkit&) = delete;

    FrameHost* create_frame_host() override;
    // The pop-up's window is attached to a FakeWindowHost of the rect's size.
    WindowHost* create_popup(Wnd& wnd, const Rect& rect) override;
    void destroy_popup(Wnd& wnd) override;
    Size screen_size() const override { return screen_; }

    void set_screen_size(Size size) { screen_ = size; }
    // Makes the next pop-ups and frames fail.
    void fail_popups(bool fail) { fail_popups_ = fail; }
    void fail_frames(bool fail) { fail_frames_ = fail; }

    // Every pop-up made, in order, destroyed ones included.
    std::size_t popup_count() const { return popups_.size(); }
    const Rect& popup_rect(std::size_t index) const;
    bool popup_destroyed(std::size_t index) const;
    // The host of the pop-up; its clock drives the pop-up's timers.
    FakeWindowHost& popup_host(std::size_t index);
    // The pop-ups not destroyed yet.
    std::size_t open_popups() const;

    const std::vector<std::unique_ptr<FakeFrameHost>>& frames() const { return frames_; }

private:
    Size screen_;
    Toolkit* previous_ = nullptr;
    bool fail_popups_ = false;
    bool fail_frames_ = false;
    std::vector<std::unique_ptr<Popup>> popups_;
    std::vector<std::unique_ptr<FakeFrameHost>> frames_;
};

}  // namespace plat::fake
