/*
 * Keeps one process-wide count of failed checks, and reads a screen pixel by capturing the whole
 * screen through a temporary folder.
 */
#include "platform/testing/display_checks.h"

#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "platform/testing/screen_capture.h"

namespace plat::fake {
namespace {
int failures = 0;
}  // namespace

void check(bool ok, const char* what) {
    if (!ok) {
        ++failures;
        std::fprintf(stderr, "FAILED: %s\n", what);
    }
}

int failed_checks() { return failures; }

std::optional<Colour> screen_pixel(Point at) {
    char pattern[] = "/tmp/display-check-XXXXXX";
    // mkdtemp writes the final name into pattern, hence a writable array.
    if (!::mkdtemp(pattern)) return std::nullopt;
    const std::filesystem::path folder(pattern);
    std::string error;
    std::optional<Image> screen = capture_screen(folder, &error);
    std::error_code ec;
    // Done before the result is tested, so a failed capture is cleaned up too; with ec a removal
    // error doesn't throw.
    std::filesystem::remove_all(folder, ec);
    if (!screen) {
        std::fprintf(stderr, "screen capture: %s\n", error.c_str());
        return std::nullopt;
    }
    if (at.x < 0 || at.y < 0 || at.x >= screen->width() || at.y >= screen->height()) return std::nullopt;
    return screen->pixel(at.x, at.y);
}

}  // namespace plat::fake
