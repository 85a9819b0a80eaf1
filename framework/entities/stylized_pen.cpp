/*
 * Builds pens from a style, width and colour, choosing between a plain and a geometric pen; the
 * constructor turns a refusal by create into an exception.
 */
#include "framework/entities/stylized_pen.h"

GKT_StylizedPen::GKT_StylizedPen(int style, int width, plat::Colour colour) {
    if (!create(style, width, colour))
        throw GKT_ResourceException("cannot make a pen of style " + std::to_string(style) + " and width " +
                                    std::to_string(width));
}

bool GKT_StylizedPen::create(int style, int width, plat::Colour colour) {
    if (style < plat::PS_SOLID || style > plat::PS_INSIDEFRAME || width < 0) return false;
    plat::Pen& p = *this;
    // PS_DASH stays plain at width 1 and becomes geometric at 2.
    if (style == plat::PS_SOLID || width < 2)
        p = plat::Pen{style, width, colour};
    else
        p = plat::Pen{style | plat::PS_GEOMETRIC | plat::PS_ENDCAP_SQUARE, width, colour};
    return true;
}
