#pragma once

#include "plat/image.h"
#include "plat/types.h"

// How the buttons put their icons into an off-screen image: the icon's
// pixels where its mask (white where transparent; empty: none) is opaque.
void BlitMaskedIcon(plat::Image& into, const plat::Image& colour, const plat::Image& mask, plat::Point at);
// The toolkit's disabled look: the icon's dark pixels embossed, once in the
// 3-D highlight one pixel down and right, then in button shadow in place.
void BlitDisabledIcon(plat::Image& into, const plat::Image& colour, const plat::Image& mask, plat::Point at);
