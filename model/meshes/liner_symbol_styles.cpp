/*
 * Prepares and draws two symbols for liner nodes in device pixels. The realize methods turn the
 * inch constants into pixel sizes and build the pen and brush from the style colour; the draw
 * methods only read these members, so realize has to come first. The hinge style takes its sizes
 * from the moment style and puts its own pen and brush in place. Each draw maps the node from
 * world to device, and draws nothing for a shape of another type or without a device context or
 * mapper.
 */
#include "model/meshes/liner_symbol_styles.h"

#include <cmath>
#include <string>

#include "framework/core/formatting.h"
#include "framework/entities/dc_state.h"
#include "framework/entities/draw_context.h"
#include "framework/entities/view_mapper.h"

namespace {

// In inches: the arc's radius, the dot's and the hinge's outer circle's.
constexpr double kArcInches = 0.09;
constexpr double kDotInches = 0.03;
constexpr double kRingInches = 0.06;
// How far the outline and the fill move toward black and white.
constexpr int kBlendPercent = 55;
// The arrow at the arc's top, in arrow lengths of the context.
constexpr double kArrowPart = 0.66;
// The label's distance from the node, in arc radii.
constexpr double kLabelDistance = 1.3;
constexpr double kDiagonal = 0.7071;

// Rounds a size that is not negative to the nearest whole pixel: 3.4 gives 3 and 3.6 gives 4.
int Half(double size) { return int(std::trunc(size + 0.5)); }

// The ellipse of the half sizes round the point.
void EllipseAround(plat::Dc& dc, plat::Point p, int h, int v) {
    // GDI leaves out the right and bottom edges of the box, so the 1 added at left and top keeps
    // the ellipse centred: h = 3 covers p.x - 2 to p.x + 2.
    dc.Ellipse(p.x - h + 1, p.y - v + 1, p.x + h, p.y + v);
}

}  // namespace

CMomentSymbolStyle::CMomentSymbolStyle(std::string name) : GKT_ShapeStyle(std::move(name)) {}

void CMomentSymbolStyle::realize(GKT_DrawContext& context) {
    GKT_ShapeStyle::realize(context);
    // Read only after the base class has realized, so that the blends start from the colour mapped
    // for this context.
    const plat::Colour colour = mapped_pen_colour_;
    pen_ = plat::Pen{plat::PS_SOLID, context.get_device_width(1),
                     GKT_ViewMapper::BlendColours(colour, plat::rgb(0, 0, 0), kBlendPercent)};
    brush_ = plat::Brush::solid(GKT_ViewMapper::BlendColours(colour, plat::rgb(255, 255, 255), kBlendPercent));
    const double dx = context.get_px(), dy = context.get_py();
    arc_x_ = kArcInches * dx;
    arc_y_ = kArcInches * dy;
    dot_x_ = kDotInches * dx;
    dot_y_ = kDotInches * dy;
    ring_x_ = kRingInches * dx;
    ring_y_ = kRingInches * dy;
}

void CMomentSymbolStyle::draw(GKT_DrawContext& context, const GKT_Shape& shape) {
    const auto* moment = dynamic_cast<const CMomentSymbolShape*>(&shape);
    plat::Dc* dc = context.get_dc();
    const GKT_ViewMapper* mapper = context.get_mapper();
    if (moment == nullptr || dc == nullptr || mapper == nullptr) return;
    const plat::Point p = mapper->world_to_device(moment->point);
    const int rx = Half(arc_x_), ry = Half(arc_y_);
    const bool positive = moment->moment >= 0.0;
    GKT_DcState state(*dc);
    dc->SelectObject(brush_);
    dc->SelectObject(pen_);
    EllipseAround(*dc, p, Half(dot_x_), Half(dot_y_));
    const plat::Point bottom{p.x, p.y + ry};
    const plat::Point top{p.x, p.y - ry + 1};
    const plat::Rect box{p.x - rx + 1, p.y - ry + 1, p.x + rx, p.y + ry};
    // Counter-clockwise on the screen: from the bottom the right half, from the top the left.
    if (positive) {
        dc->Arc(box, bottom, top);
    } else {
        dc->Arc(box, top, bottom);
    }
    // An arrow length of 15 gives w = trunc(9.9) = 9. The arrow is placed w pixels from the node's
    // x, on the side the half circle leaves open.
    const int w = int(std::trunc(kArrowPart * context.get_arrow_length_x()));
    context.draw_arrow(positive ? p.x - w : p.x + w, top.y, positive ? 1.0 : -1.0, 0.0, w, w, false, pen_, pen_,
                       brush_);
    if (!labels_on()) return;
    dc->SetBkMode(plat::OPAQUE);
    dc->SetTextColor(mapped_pen_colour_);
    if (has_font()) dc->SelectObject(font());
    // The label goes out diagonally on the half circle's side; with rx = 10 its distance is 13
    // pixels, just beyond the arc.
    context.draw_label("M = " + FormatNumber(moment->moment, 3, true), p.x, p.y, positive ? kDiagonal : -kDiagonal,
                       kDiagonal, kLabelDistance * rx, kLabelDistance * ry);
}

CHingeSymbolStyle::CHingeSymbolStyle(std::string name) : CMomentSymbolStyle(std::move(name)) {}

void CHingeSymbolStyle::realize(GKT_DrawContext& context) {
    CMomentSymbolStyle::realize(context);
    // The base call is needed for the sizes, but it also sets the blended pen and brush, so these
    // two must be replaced after it.
    pen_ = plat::Pen{plat::PS_SOLID, context.get_device_width(1), mapped_pen_colour_};
    brush_ = plat::Brush::solid(mapped_pen_colour_);
}

void CHingeSymbolStyle::draw(GKT_DrawContext& context, const GKT_Shape& shape) {
    const auto* hinge = dynamic_cast<const CHingeSymbolShape*>(&shape);
    plat::Dc* dc = context.get_dc();
    const GKT_ViewMapper* mapper = context.get_mapper();
    if (hinge == nullptr || dc == nullptr || mapper == nullptr) return;
    const plat::Point p = mapper->world_to_device(hinge->point);
    GKT_DcState state(*dc);
    dc->SelectObject(pen_);
    // The ring goes first: its white fill would cover the dot if the order were turned round.
    dc->SelectObject(plat::stock_brush(plat::WHITE_BRUSH));
    EllipseAround(*dc, p, Half(ring_x_), Half(ring_y_));
    dc->SelectObject(brush_);
    EllipseAround(*dc, p, Half(dot_x_), Half(dot_y_));
}
