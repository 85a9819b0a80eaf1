#include "framework/cad/controls/icon_drawing.h"

#include "plat/dialog.h"

namespace {

constexpr plat::Colour kWhite = plat::rgb(255, 255, 255);

bool opaque(const plat::Image& mask, int x, int y) { return mask.empty() || mask.pixel(x, y) != kWhite; }

}  // namespace

void BlitMaskedIcon(plat::Image& into, const plat::Image& colour, const plat::Image& mask, plat::Point at) {
    for (int y = 0; y < colour.height(); ++y)
        for (int x = 0; x < colour.width(); ++x)
            if (opaque(mask, x, y)) into.set_pixel(at.x + x, at.y + y, colour.pixel(x, y));
}

void BlitDisabledIcon(plat::Image& into, const plat::Image& colour, const plat::Image& mask, plat::Point at) {
    const auto dark = [&](int x, int y) {
        if (!opaque(mask, x, y)) return false;
        const plat::Colour c = colour.pixel(x, y);
        return (plat::red_of(c) * 299 + plat::green_of(c) * 587 + plat::blue_of(c) * 114) / 1000 < 192;
    };
    const plat::Colour light = plat::GetSysColor(plat::COLOR_BTNHIGHLIGHT);
    const plat::Colour shadow = plat::GetSysColor(plat::COLOR_BTNSHADOW);
    for (int y = 0; y < colour.height(); ++y)
        for (int x = 0; x < colour.width(); ++x)
            if (dark(x, y)) into.set_pixel(at.x + x + 1, at.y + y + 1, light);
    for (int y = 0; y < colour.height(); ++y)
        for (int x = 0; x < colour.width(); ++x)
            if (dark(x, y)) into.set_pixel(at.x + x, at.y + y, shadow);
}
