#pragma once

#include <functional>
#include <memory>

#include "plat/types.h"

// What only the GUI toolkit can make: top-level frame windows and pop-up
// windows. The wx adapter installs its toolkit while the shell runs; tests
// install a fake one. Without a toolkit nothing can be made.
namespace plat {

class FrameHost;
class WindowHost;
class Wnd;

class Toolkit {
public:
    virtual ~Toolkit() = default;

    // A new top-level frame window, hidden until the frame shows it. The host
    // belongs to the toolkit, which deletes it some time after destroy().
    // Null when no window could be made.
    virtual FrameHost* create_frame_host() = 0;

    // A borderless, top-most pop-up window at rect (screen coordinates),
    // shown at once, that feeds wnd its paint, mouse, key and timer messages.
    // Owned by the toolkit until destroy_popup(wnd). Null on failure.
    virtual WindowHost* create_popup(Wnd& wnd, const Rect& rect) = 0;
    virtual void destroy_popup(Wnd& wnd) = 0;

    // The size of the screen that shows the main window.
    virtual Size screen_size() const = 0;
};

// Null when none is installed. Not owned; returns the previous one.
Toolkit* toolkit();
Toolkit* set_toolkit(Toolkit* toolkit);

}  // namespace plat
