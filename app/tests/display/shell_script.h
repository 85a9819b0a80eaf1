#pragma once

// What the display tests of the running program share: the screen, the
// pixels of a window on it, the menu bar's commands and a second start.
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "plat/frame_host.h"
#include "plat/image.h"
#include "plat/types.h"
#include "plat/window.h"
#include "platform/src/wx/wx_frame_testing.h"
#include "platform/src/wx/wx_test_window.h"
#include "platform/testing/screen_capture.h"

extern char** environ;

namespace shell_script {

namespace fs = std::filesystem;

inline std::optional<plat::Image> screen(const fs::path& scratch) {
    const fs::path folder = scratch / "capture";
    fs::create_directories(folder);
    std::string error;
    std::optional<plat::Image> image = plat::fake::capture_screen(folder, &error);
    if (!image) std::fprintf(stderr, "screen capture: %s\n", error.c_str());
    return image;
}

// Pixels of the colour inside the rectangle (screen coordinates).
inline int count_colour(const plat::Image& image, const plat::Rect& r, plat::Colour colour) {
    int n = 0;
    for (int y = std::max(0, r.top); y < std::min(image.height(), r.bottom); ++y)
        for (int x = std::max(0, r.left); x < std::min(image.width(), r.right); ++x)
            if (image.pixel(x, y) == colour) ++n;
    return n;
}

// Pixels darker than mid grey inside the rectangle: lines drawn on the white view.
inline int count_dark(const plat::Image& image, const plat::Rect& r) {
    int n = 0;
    for (int y = std::max(0, r.top); y < std::min(image.height(), r.bottom); ++y)
        for (int x = std::max(0, r.left); x < std::min(image.width(), r.right); ++x) {
            const plat::Colour c = image.pixel(x, y);
            if ((c & 0xFF) + ((c >> 8) & 0xFF) + ((c >> 16) & 0xFF) < 200) ++n;
        }
    return n;
}

inline plat::Rect screen_rect(const plat::Wnd& wnd) {
    const plat::Rect c = wnd.GetClientRect();
    const plat::Point tl = wnd.ClientToScreen({0, 0});
    return {tl.x, tl.y, tl.x + c.width(), tl.y + c.height()};
}

// Starts the program as a second instance would be, and waits for it.
inline int run_second_start(const fs::path& program, const std::string& file) {
    std::vector<char*> argv{const_cast<char*>(program.c_str()), const_cast<char*>(file.c_str()), nullptr};
    pid_t pid = 0;
    if (::posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0) return -1;
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The command as the menu bar sends it, handled before the script goes on.
inline void command(plat::FrameHost& host, unsigned id) {
    plat::wx::send_menu_command(host, id);
    plat::wx::pump_events(150);
}

// A click as the user makes it.
inline void click(plat::Point at) {
    plat::wx::move_mouse(at);
    plat::wx::press_left();
    plat::wx::release_left();
}

}  // namespace shell_script
