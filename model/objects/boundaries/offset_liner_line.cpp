#include "model/objects/boundaries/offset_liner_line.h"

#include <cmath>

#include "plat/gdi.h"

void DrawOffsetLinerLine(plat::Dc& dc, plat::Point a, plat::Point b, int width, int side) {
    int dx = 0, dy = 0;
    const double ux = b.x - a.x, uy = b.y - a.y;
    const double length = std::hypot(ux, uy);
    if (side != 0 && length > 0.0) {
        // The screen's left of a -> b is (uy, -ux) with y growing downwards.
        const double shift = double(side) * width / length;
        dx = int(std::lround(uy * shift));
        dy = int(std::lround(-ux * shift));
    }
    dc.MoveTo(a.x + dx, a.y + dy);
    dc.LineTo(b.x + dx, b.y + dy);
}
