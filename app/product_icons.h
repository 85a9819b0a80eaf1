#pragma once

#include <optional>
#include <span>

#include "framework/cad/controls/framework_icons.h"
#include "plat/image.h"

// The 16 x 15 button image of a command (the resources' mask colour where
// it is transparent): the product's own drawings, then the framework's for
// its commands; none for a command without an image.
std::optional<plat::Image> QuarvelButtonImage(unsigned command);

// The program's own 32 x 32 cursors with their hot spots (the framework's
// cursors come from the framework's resources).
std::span<const GKT_PixelMap> QuarvelCursorImages();
