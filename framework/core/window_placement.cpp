#include "framework/core/window_placement.h"

#include <array>
#include <cstdint>

#include "framework/core/registry.h"

namespace {

constexpr std::array<const char*, 6> kNames = {"flags", "showCmd", "x1", "y1", "x2", "y2"};

}  // namespace

GKT_WindowPlacement::GKT_WindowPlacement(const plat::RegistryStore& store) : store_(&store) {}

GKT_WindowPlacement::~GKT_WindowPlacement() = default;

void GKT_WindowPlacement::save() {
    if (!window_) return;
    const plat::WindowPlacement p = window_->placement();
    if (p.show_cmd == plat::SW_SHOWMINIMIZED) return;
    GKT_Registry registry(*store_);
    if (!registry.open_key(key_path_, true, plat::KEY_ALL_ACCESS)) return;
    const std::array<long, 6> values = {p.flags, p.show_cmd, p.normal.left, p.normal.top, p.normal.right,
                                        p.normal.bottom};
    for (std::size_t i = 0; i < kNames.size(); ++i) registry.write_long(kNames[i], values[i]);
}

bool GKT_WindowPlacement::restore() {
    if (!window_) return false;
    plat::WindowPlacement p = window_->placement();
    GKT_Registry registry(*store_);
    if (!registry.open_key(key_path_, false, plat::KEY_ALL_ACCESS)) return false;
    // A value counts as missing only when it is not there: -1 is a real edge of a
    // window one pixel past the left or top of the screen.
    std::array<long, 6> values{};
    for (std::size_t i = 0; i < kNames.size(); ++i) {
        const long a = registry.read_long(kNames[i], -1);
        if (a == -1 && registry.read_long(kNames[i], 0) != -1) return false;
        values[i] = a;
    }
    p.flags = static_cast<int>(values[0]);
    p.show_cmd = static_cast<int>(values[1]);
    p.normal = plat::Rect{static_cast<int>(values[2]), static_cast<int>(values[3]), static_cast<int>(values[4]),
                          static_cast<int>(values[5])};
    // Keep a grip of the window on the primary screen; the far edges stay where they were.
    const plat::Size screen = window_->primary_screen_size();
    const plat::Size icon = window_->icon_size();
    if (p.normal.left >= screen.cx - icon.cx) p.normal.left = screen.cx - icon.cx;
    if (p.normal.top >= screen.cy - icon.cy) p.normal.top = screen.cy - icon.cy;
    window_->set_placement(p);
    return true;
}
