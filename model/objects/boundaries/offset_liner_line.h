#pragma once

#include "plat/types.h"

namespace plat {
class Dc;
}

// Draws the device line a-b with the current pen, moved sideways by side
// (-1, 0 or +1) times width pixels: to the left of a -> b on screen for +1.
// The layers of an expanded structural interface are drawn this way.
void DrawOffsetLinerLine(plat::Dc& dc, plat::Point a, plat::Point b, int width, int side);
