#pragma once

#include <optional>

#include "plat/types.h"

// What the display test programs share: checks that count their failures
// and say which on stderr, and the screen's pixels as the display shows them.
namespace plat::fake {

void check(bool ok, const char* what);
int failed_checks();

// One pixel of the screen, read with xwd; nothing when the screen cannot be
// read or the point lies off it.
std::optional<Colour> screen_pixel(Point at);

}  // namespace plat::fake
