#pragma once

#include "plat/types.h"

// A top-level window whose placement is saved and restored, in the system's terms.
namespace plat {

// Placement flags.
enum : int {
    WPF_SETMINPOSITION = 0x1,
    WPF_RESTORETOMAXIMIZED = 0x2,
};

struct WindowPlacement {
    int flags = 0;
    int show_cmd = SW_SHOWNORMAL;
    Rect normal;  // the restored window in screen pixels
    friend bool operator==(const WindowPlacement&, const WindowPlacement&) = default;
};

class WindowPlacementTarget {
public:
    virtual ~WindowPlacementTarget() = default;
    virtual WindowPlacement placement() const = 0;
    virtual void set_placement(const WindowPlacement& placement) = 0;
    virtual Size primary_screen_size() const = 0;
    virtual Size icon_size() const = 0;
};

}  // namespace plat
