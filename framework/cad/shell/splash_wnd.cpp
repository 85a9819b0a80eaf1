#include "framework/cad/shell/splash_wnd.h"

#include "plat/gdi.h"
#include "plat/resources.h"
#include "plat/toolkit.h"

GKT_SplashWnd::GKT_SplashWnd(const plat::ResourceChain& resources, unsigned bitmap_id, int duration_ms)
    : resources_(resources), bitmap_id_(bitmap_id), duration_(duration_ms) {}

GKT_SplashWnd::~GKT_SplashWnd() { close(); }

bool GKT_SplashWnd::show() {
    if (shown_) return true;
    plat::Loaded<plat::Image> loaded = resources_.load_bitmap(bitmap_id_);
    if (!loaded || loaded.value->empty()) return false;
    plat::Toolkit* const kit = plat::toolkit();
    if (!kit) return false;
    bitmap_ = std::move(*loaded.value);

    const plat::Size screen = kit->screen_size();
    const int w = bitmap_.width();
    const int h = bitmap_.height();
    const plat::Rect rect{(screen.cx - w) / 2, (screen.cy - h) / 2, (screen.cx - w) / 2 + w,
                          (screen.cy - h) / 2 + h};
    plat::WindowHost* const popup = kit->create_popup(*this, rect);
    if (!popup) return false;
    if (host() != popup) attach_host(popup);
    toolkit_ = kit;
    shown_ = true;
    Invalidate(false);
    UpdateWindow();
    SetTimer(kTimerId, duration_);
    return true;
}

void GKT_SplashWnd::close() {
    if (!shown_) return;
    shown_ = false;
    closed_ = true;
    KillTimer(kTimerId);
    // The toolkit may have gone first at shutdown; then there is no window left.
    if (toolkit_ && plat::toolkit() == toolkit_) toolkit_->destroy_popup(*this);
    toolkit_ = nullptr;
    attach_host(nullptr);
}

void GKT_SplashWnd::on_paint(plat::Dc& dc) {
    if (bitmap_.empty()) return;
    const plat::Rect client = GetClientRect();
    dc.BitBlt(0, 0, client.right - client.left, client.bottom - client.top, bitmap_, 0, 0);
}

void GKT_SplashWnd::on_timer(int id) {
    if (id == kTimerId) close();
}

void GKT_SplashWnd::on_key(const plat::KeyInput& key) {
    if (key.down && close_on_input_) close();
}

void GKT_SplashWnd::on_mouse(const plat::MouseInput& mouse) {
    using Kind = plat::MouseInput::Kind;
    if (!close_on_input_) return;
    if (mouse.kind == Kind::left_down || mouse.kind == Kind::right_down || mouse.kind == Kind::middle_down) close();
}
