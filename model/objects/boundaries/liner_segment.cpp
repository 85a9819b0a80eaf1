/*
 * Places one liner segment in device coordinates, moved sideways by its layer offset, and draws it
 * with an optional label point and orientation marks. The placement takes its width from the pen
 * selected in the dc, so the caller must select the liner's pen first. The normal is computed
 * after the ends are swapped for reverse, so reversing a segment turns over the side of the shift
 * and of both marks. The line is drawn before the marks select their own pens and brush.
 */
#include "model/objects/boundaries/liner_segment.h"

#include <cfloat>
#include <cmath>

#include "framework/core/polygon.h"
#include "framework/entities/dc_state.h"
#include "framework/entities/draw_context.h"
#include "framework/entities/view_mapper.h"
#include "plat/gdi.h"

namespace {

// Liners are drawn pulled in from their end nodes by this part of their
// length at each end, so that liners meeting at a node stay apart.
constexpr double kLinerShrink = 0.2;
// The orientation marks, in large symbol radii from the middle.
constexpr double kMinusMarkOffset = 2.9;
constexpr double kPlusMarkOffset = 1.65;
constexpr double kInterfacePlusMarkOffset = 2.9;
constexpr plat::Colour kMinusMarkColour = plat::rgb(128, 0, 0);
constexpr plat::Colour kPlusMarkColour = plat::rgb(0, 128, 0);

// Where along the line the label goes, by the offset factor modulo 3.
constexpr double kLabelPlace[3] = {0.25, 0.5, 0.75};
// Turned by one place against the plain table: an interface layer at factor 0 has its label in the
// middle, as a plain liner has at factor 1.
constexpr double kInterfaceLabelPlace[3] = {0.5, 0.75, 0.25};

}  // namespace

CLinerSegmentPlacement PlaceLinerSegment(const GKT_ViewMapper& mapper, DPoint p1, DPoint p2, bool shorten, int offset,
                                         bool reverse, bool interface, int pen_width) {
    DPoint a = reverse ? p2 : p1;
    DPoint b = reverse ? p1 : p2;
    if (shorten) ShrinkSegment(a, b, kLinerShrink);
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double length = std::hypot(dx, dy);
    CLinerSegmentPlacement placed;
    // The direction turned a quarter counter-clockwise: from (0, 0) to (10, 0) it is (0, 1). A
    // segment without length is not divided by its length; its normal is zero, and so is its
    // shift.
    placed.normal = length > FLT_MIN ? DPoint{-dy / length, dx / length} : DPoint{-dy, dx};
    placed.start = mapper.world_to_device(a);
    placed.end = mapper.world_to_device(b);
    if (mapper.get_hook(0) != nullptr) {
        // In pen widths: a plain liner's centre half a width beside the edge
        // at factor 1, interface layers 1.05 widths apart.
        const double w = interface ? offset * 1.4 * 1.5 : (offset - 1) * 1.5 + 1.0;
        // With a pen 4 wide, plain factors 1 and 2 shift by 2 and 5, which is 0.75 widths apart;
        // interface factor 1 shifts by 4.2.
        const double shift = pen_width * 0.5 * w;
        const int ox = int(std::trunc(shift * placed.normal.x));
        // Negated because device y runs downwards. Truncation goes towards zero, so opposite
        // normals give shifts of equal size.
        const int oy = -int(std::trunc(shift * placed.normal.y));
        placed.start = {placed.start.x + ox, placed.start.y + oy};
        placed.end = {placed.end.x + ox, placed.end.y + oy};
    }
    return placed;
}

void DrawLinerSegment(plat::Dc& dc, GKT_ViewMapper& mapper, const DPoint& p1, const DPoint& p2, bool shorten,
                      bool orientation, int offset, bool reverse, bool interface, plat::Point* label_point) {
    const CLinerSegmentPlacement placed =
        PlaceLinerSegment(mapper, p1, p2, shorten, offset, reverse, interface, dc.GetPen().width);
    dc.MoveTo(placed.start);
    dc.LineTo(placed.end);
    if (label_point != nullptr) {
        const double* places = interface ? kInterfaceLabelPlace : kLabelPlace;
        // The remainder of a negative offset is negative in C++; adding 3 brings it back into the
        // table: -1 gives 2.
        const double k = places[((offset % 3) + 3) % 3];
        *label_point = {placed.start.x + int(std::trunc(k * (placed.end.x - placed.start.x))),
                        placed.start.y + int(std::trunc(k * (placed.end.y - placed.start.y)))};
    }
    // The label point is already set here, so it does not depend on the marks.
    if (!orientation) return;
    GKT_DrawContext& context = mapper.get_draw_context();
    if (!context.get_dc()) context.prepare(dc, mapper);
    GKT_DcState state(dc);
    const int width = context.get_device_width(1);
    dc.SelectObject(plat::stock_brush(plat::WHITE_BRUSH));
    GKT_Symbol mark;
    // The middle of the segment as passed in, without shrinking or layer shift, so the marks stay
    // put whatever the layer.
    mark.position = {(p1.x + p2.x) / 2.0, (p1.y + p2.y) / 2.0};
    mark.kind = GKT_Symbol::circle_minus;
    mark.offset_factor = kMinusMarkOffset;
    mark.direction = placed.normal;
    dc.SelectObject(plat::Pen{plat::PS_SOLID, width, mapper.map_colour(kMinusMarkColour)});
    context.draw_symbol(mark);
    mark.kind = GKT_Symbol::circle_plus;
    mark.offset_factor = interface ? kInterfacePlusMarkOffset : kPlusMarkOffset;
    // The plus goes to the side opposite the minus.
    mark.direction = {-placed.normal.x, -placed.normal.y};
    dc.SelectObject(plat::Pen{plat::PS_SOLID, width, mapper.map_colour(kPlusMarkColour)});
    context.draw_symbol(mark);
}
