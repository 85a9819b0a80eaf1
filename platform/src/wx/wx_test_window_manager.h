#pragma once

#include <memory>

// For display tests: the part of a window manager that a frame's first show
// under wx depends on, for a display that has no manager (a bare Xvfb).
namespace plat::wx {

// While it lives, the display's root says that a manager answers requests
// for the size of a window's decorations, and this one answers each as a
// manager does: with a configure event for the window, then, a moment
// later, the decorations' size (none). Programs started meanwhile show their
// frames as under a manager. On a display that has a manager already it
// does nothing (active() is false). Works on a connection and a thread of
// its own, so that it answers while the program's own thread is busy.
class WindowManagerStandIn {
public:
    WindowManagerStandIn();
    ~WindowManagerStandIn();
    WindowManagerStandIn(const WindowManagerStandIn&) = delete;
    WindowManagerStandIn& operator=(const WindowManagerStandIn&) = delete;

    bool active() const;
    // Requests answered so far.
    int answered() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace plat::wx
