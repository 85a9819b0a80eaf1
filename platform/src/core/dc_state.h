#pragma once

#include "plat/gdi.h"
#include "plat/types.h"

namespace plat::detail {

// What a recording Dc holds between its calls, as a new GDI device context
// starts: the selected objects, the modes and colours, the current position
// and the clip box.
struct DcState {
    Pen pen;
    Brush brush = Brush::solid(rgb(255, 255, 255));
    Font font;
    Colour text = 0;
    Colour bk = rgb(255, 255, 255);
    int bk_mode = OPAQUE;
    int rop = R2_COPYPEN;
    int fill_mode = ALTERNATE;
    unsigned align = TA_LEFT | TA_TOP;
    Point cp;
    Rect clip;
};

}  // namespace plat::detail
