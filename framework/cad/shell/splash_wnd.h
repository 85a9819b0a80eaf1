#pragma once

#include "plat/image.h"
#include "plat/window.h"

namespace plat {
class ResourceChain;
class Toolkit;
}  // namespace plat

// A bitmap resource shown centred on the screen in a borderless top-most
// pop-up, for a given time or until the user presses a key or a mouse button.
class GKT_SplashWnd : public plat::Wnd {
public:
    static constexpr int kTimerId = 1;

    // Creates no window; the chain is not owned and must outlive show().
    GKT_SplashWnd(const plat::ResourceChain& resources, unsigned bitmap_id, int duration_ms);
    // Closes the pop-up when it still shows.
    ~GKT_SplashWnd() override;

    // Loads the bitmap, shows it centred on the toolkit's screen and starts
    // the timer. False, showing nothing, when the bitmap cannot be loaded or
    // there is no toolkit or pop-up.
    bool show();
    // The timer goes and the pop-up with it; nothing when it is not shown.
    void close();

    // On by default; off, only the timer closes the splash.
    void set_close_on_input(bool on) { close_on_input_ = on; }

    bool is_shown() const { return shown_; }
    // True once a shown splash has closed.
    bool is_closed() const { return closed_; }
    const plat::Image& bitmap() const { return bitmap_; }
    int duration() const { return duration_; }

    void on_paint(plat::Dc& dc) override;
    void on_timer(int id) override;
    void on_key(const plat::KeyInput& key) override;
    void on_mouse(const plat::MouseInput& mouse) override;

private:
    const plat::ResourceChain& resources_;
    unsigned bitmap_id_;
    int duration_;
    plat::Image bitmap_;
    plat::Toolkit* toolkit_ = nullptr;
    bool shown_ = false;
    bool closed_ = false;
    bool close_on_input_ = true;
};
