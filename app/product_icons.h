#pragma once

#include <optional>

#include "plat/image.h"

// The 16 x 15 button image of a command (the resources' mask colour where
// it is transparent): the product's own drawings, then the framework's for
// its commands; none for a command without an image.
std::optional<plat::Image> QuarvelButtonImage(unsigned command);
