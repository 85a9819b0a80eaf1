/*
 * Draws line, node and arrow shapes and gives their outlines for hit tests and their bounds, all
 * in device coordinates. realize has to run first and again when the context's scale or the
 * colours change: it maps the colours and builds the pens, brushes, font and sizes that the other
 * methods read. Within a style, draw, build_outline and get_bounds take their positions from one
 * shared helper (ends, marker_rect or geometry), which keeps what is picked in step with what is
 * seen. Each of them casts the shape to its own type and ignores a shape of another kind.
 */
#include "framework/entities/shape_styles.h"

#include <algorithm>
#include <cmath>

#include "framework/core/formatting.h"
#include "framework/core/geometry.h"
#include "framework/entities/draw_context.h"
#include "framework/entities/view_mapper.h"

namespace {

// Values at or below this are not used as divisors.
const double tiny = 1.1754943508222875e-38;

// The legs' ratio to a full leg.
double leg_scale(double s, double m, double other, int use_reference, double reference) {
    // The factor stays s when there is nothing usable to divide by, so two equal magnitudes, even
    // two zeros, both get full legs. With s 1, magnitudes 5 and 10 and no reference, the legs get
    // 5 / 10 = 0.5 and 10 / 10 = 1; with a reference of 20 they get 0.25 and 0.5.
    double r = s;
    if (use_reference) {
        if (reference > tiny) r = s * m / reference;
    } else if (m != other) {
        const double big = std::max(std::fabs(m), std::fabs(other));
        if (big > tiny) r = s * m / big;
    }
    return std::fabs(r);
}

// Widens r and never shrinks it, so the result depends on what the caller put there first: {0, 0,
// 0, 0} grown by (50, 60) becomes {0, 0, 50, 60}, with the origin still in it.
void grow(plat::Rect& r, plat::Point p) {
    r.left = std::min(r.left, p.x);
    r.top = std::min(r.top, p.y);
    r.right = std::max(r.right, p.x);
    r.bottom = std::max(r.bottom, p.y);
}

void grow(plat::Rect& r, const plat::Rect& b) {
    r.left = std::min(r.left, b.left);
    r.top = std::min(r.top, b.top);
    r.right = std::max(r.right, b.right);
    r.bottom = std::max(r.bottom, b.bottom);
}

// Restores the pen and brush a style selected.
class DcObjects {
public:
    // pen_ and brush_ receive what SelectObject hands back, the objects selected before, and not
    // the new ones.
    DcObjects(plat::Dc& dc, const plat::Pen& pen, const plat::Brush& brush)
        : dc_(dc), pen_(dc.SelectObject(pen)), brush_(dc.SelectObject(brush)) {}
    // Runs on a return from inside a switch case too, and puts back the earlier brush even if the
    // case selected another one meanwhile.
    ~DcObjects() {
        dc_.SelectObject(brush_);
        dc_.SelectObject(pen_);
    }
    DcObjects(const DcObjects&) = delete;
    DcObjects& operator=(const DcObjects&) = delete;

private:
    plat::Dc& dc_;
    plat::Pen pen_;
    plat::Brush brush_;
};

void line(plat::Dc& dc, int x1, int y1, int x2, int y2) {
    dc.MoveTo(x1, y1);
    dc.LineTo(x2, y2);
}

}  // namespace

void GKT_LineShape::reset() { *this = GKT_LineShape(); }
// The sign is dropped, so the sense of a leg has to come from its direction.
void GKT_LineShape::set_start_magnitude(double v) { start_magnitude_ = std::fabs(v); }
void GKT_LineShape::set_end_magnitude(double v) { end_magnitude_ = std::fabs(v); }

// This and end_scale pass the magnitudes in opposite order, so without a reference the larger end
// gets the full scale and the smaller one its share.
double GKT_LineShape::start_scale() const {
    return leg_scale(scale, start_magnitude_, end_magnitude_, use_reference, reference);
}

double GKT_LineShape::end_scale() const {
    return leg_scale(scale, end_magnitude_, start_magnitude_, use_reference, reference);
}

bool GKT_LineShape::has_varying_ends() const {
    if (start_magnitude_ != end_magnitude_) return true;
    const DPoint& a = start_direction;
    const DPoint& b = end_direction;
    // The tolerance grows with the largest component but not below 1e-9. Components up to 1 differ
    // from 2e-9 on; with a component of 500, t is 5e-7 and they differ from 1e-6 on. The
    // magnitudes above are compared exactly.
    double t = 1e-9;
    for (double c : {a.x, a.y, b.x, b.y}) t = std::max(t, 1e-9 * std::fabs(c));
    return std::fabs(a.x - b.x) >= 2 * t || std::fabs(a.y - b.y) >= 2 * t;
}

void GKT_NodeShape::reset() { *this = GKT_NodeShape(); }
void GKT_ArrowShape::reset() { *this = GKT_ArrowShape(); }

void GKT_ShapeOutline::add_segment(double x1, double y1, double x2, double y2) {
    segments_.push_back({x1, y1, x2, y2});
}

void GKT_ShapeOutline::add_box(double x1, double y1, double x2, double y2) {
    // Sorted here because hits_rect tests boxes without ordering their corners; for segments it
    // does the ordering itself.
    boxes_.push_back({std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)});
}

// Touching counts as a hit. The rectangle is used as given, so it must have left <= right and top
// <= bottom.
bool GKT_ShapeOutline::hits_rect(const plat::Rect& rect) const {
    const double l = rect.left, t = rect.top, r = rect.right, b = rect.bottom;
    auto overlaps = [&](double x1, double y1, double x2, double y2) {
        return x1 <= r && x2 >= l && y1 <= b && y2 >= t;
    };
    auto inside = [&](double x, double y) { return x >= l && x <= r && y >= t && y <= b; };
    for (const Seg& s : segments_) {
        if (!overlaps(std::min(s.x1, s.x2), std::min(s.y1, s.y2), std::max(s.x1, s.x2), std::max(s.y1, s.y2)))
            continue;
        if (inside(s.x1, s.y1) || inside(s.x2, s.y2)) return true;
        // Needed for a segment that passes right through: from (-5,5) to (15,5) both ends lie
        // outside a rectangle from 0 to 10, yet it crosses the left and right edges.
        if (SegmentsCross(s.x1, s.y1, s.x2, s.y2, l, t, r, t, 0) || SegmentsCross(s.x1, s.y1, s.x2, s.y2, r, t, r, b, 0) ||
            SegmentsCross(s.x1, s.y1, s.x2, s.y2, r, b, l, b, 0) || SegmentsCross(s.x1, s.y1, s.x2, s.y2, l, b, l, t, 0))
            return true;
    }
    for (const Box& x : boxes_)
        if (overlaps(x.x1, x.y1, x.x2, x.y2)) return true;
    return false;
}

GKT_ShapeStyle::GKT_ShapeStyle(std::string name) : name_(std::move(name)) {}
GKT_ShapeStyle::~GKT_ShapeStyle() = default;

void GKT_ShapeStyle::realize(GKT_DrawContext& context) {
    // Dropped first, so that a font from an earlier realize does not survive when labels are now
    // off or too small.
    font_ = plat::Font{};
    font_made_ = false;
    const GKT_ViewMapper* mapper = context.get_mapper();
    mapped_pen_colour_ = mapper ? mapper->map_colour(pen_colour_, false) : pen_colour_;
    mapped_fill_colour_ = mapper ? mapper->map_colour(fill_colour_, false) : fill_colour_;
    if (labels_on_ && mapper != nullptr && context.get_dc() != nullptr) {
        // Ten times the scaled font size, rounded. A symbol scale of 0.5 with size 12 gives 60 and
        // a font; with size 8 it gives 40, and the labels are left out.
        const int n = int(mapper->get_symbol_scale() * font_size_ * 10.0 + 0.5);
        if (n >= 50) {
            font_ = plat::point_font(n, "Arial", *context.get_dc());
            font_made_ = true;
        }
    }
    label_offset_x_ = 0.08 * context.get_px();
    label_offset_y_ = 0.08 * context.get_py();
}

// The base versions do nothing, so a style that does not override them paints nothing, adds no
// outline and leaves the rectangle as it was.
void GKT_ShapeStyle::draw(GKT_DrawContext&, const GKT_Shape&) {}
void GKT_ShapeStyle::build_outline(GKT_DrawContext&, const GKT_Shape&, GKT_ShapeOutline&) {}
void GKT_ShapeStyle::get_bounds(GKT_DrawContext&, const GKT_Shape&, plat::Rect&) {}

// Sets the mapped colours as well, so labels change at once; pens and brushes made by a derived
// realize keep the old colours until it runs again.
void GKT_ShapeStyle::set_colours(plat::Colour pen, plat::Colour fill) {
    pen_colour_ = mapped_pen_colour_ = pen;
    fill_colour_ = mapped_fill_colour_ = fill;
}

std::string GKT_ShapeStyle::value_text(double value) const { return FormatNumber(value, decimals_, true); }

GKT_ShapeStyle::LabelState GKT_ShapeStyle::begin_label(plat::Dc& dc, bool highlighted) const {
    // The braces are evaluated from left to right, and each call hands back the old setting while
    // it makes the new one. Callers come here only when font_made_ is set, and must pass the state
    // to end_label.
    LabelState old{dc.SelectObject(font_), dc.SetTextColor(highlighted ? mapped_fill_colour_ : mapped_pen_colour_),
                   dc.SetBkMode(plat::OPAQUE)};
    return old;
}

void GKT_ShapeStyle::end_label(plat::Dc& dc, const LabelState& state) {
    dc.SetTextColor(state.text_colour);
    dc.SetBkMode(state.bk_mode);
    dc.SelectObject(state.font);
}

GKT_LineStyle::GKT_LineStyle(std::string name) : GKT_ShapeStyle(std::move(name)) {}

void GKT_LineStyle::realize(GKT_DrawContext& context) {
    // The base goes first, because the pens and brushes below use the colours it maps.
    GKT_ShapeStyle::realize(context);
    b1_ = plat::Brush::solid(mapped_pen_colour_);
    b2_ = plat::Brush::solid(plat::rgb(255, 255, 255));
    const int w = context.get_device_width(1);
    p1_ = plat::Pen{plat::PS_SOLID, w, mapped_pen_colour_};
    p2_ = plat::Pen{plat::PS_DOT, w, mapped_fill_colour_};
    p3_ = plat::Pen{plat::PS_SOLID, w, mapped_pen_colour_};
    // The length of a full leg in device units, kept per axis because the two resolutions can
    // differ: 0.5 inches at 96 is 48.
    leg_x_ = context.get_px() * leg_inches_;
    leg_y_ = context.get_py() * leg_inches_;
}

// Fills e with the two shape points, a0 and b0, and the far ends of their legs, a1 and b1. On
// false e is not filled and must not be read. One zero scale is allowed, as a load may taper to
// nothing at one end; two zeros mean there is nothing to show.
bool GKT_LineStyle::ends(GKT_DrawContext& context, const GKT_LineShape& shape, Ends& e) const {
    const double a = shape.start_scale(), b = shape.end_scale();
    if (a == 0.0 && b == 0.0) return false;
    const GKT_ViewMapper* mapper = context.get_mapper();
    if (mapper == nullptr) return false;
    e.leg_ax = leg_x_ * a;
    e.leg_ay = leg_y_ * a;
    e.leg_bx = leg_x_ * b;
    e.leg_by = leg_y_ * b;
    e.a0 = mapper->world_to_device(shape.start);
    e.b0 = mapper->world_to_device(shape.end);
    const DPoint& da = shape.start_direction;
    const DPoint& db = shape.end_direction;
    e.a1 = GKT_DrawContext::offset_point(e.a0, da.x, da.y, e.leg_ax, e.leg_ay);
    e.b1 = GKT_DrawContext::offset_point(e.b0, db.x, db.y, e.leg_bx, e.leg_by);
    return true;
}

void GKT_LineStyle::draw(GKT_DrawContext& context, const GKT_Shape& base) {
    const auto* shape = dynamic_cast<const GKT_LineShape*>(&base);
    plat::Dc* dc = context.get_dc();
    Ends e;
    if (shape == nullptr || dc == nullptr || !ends(context, *shape, e)) return;
    const DPoint& da = shape->start_direction;
    const DPoint& db = shape->end_direction;
    const plat::Pen& pen = pen_for(base);
    const plat::Brush& brush = brush_for(base);
    context.draw_arrow(e.a0.x, e.a0.y, da.x, da.y, e.leg_ax, e.leg_ay, true, p3_, pen, brush);
    context.draw_arrow(e.b0.x, e.b0.y, db.x, db.y, e.leg_bx, e.leg_by, true, p3_, pen, brush);
    {
        const plat::Pen old = dc->SelectObject(pen);
        line(*dc, e.a1.x, e.a1.y, e.b1.x, e.b1.y);
        dc->SelectObject(old);
    }
    if (!font_made_) return;
    const LabelState old = begin_label(*dc, base.is_highlighted());
    // Equal ends share one label in the middle of the joining line; otherwise each leg carries its
    // own.
    if (!shape->has_varying_ends()) {
        context.draw_label(value_text(shape->start_magnitude()), (e.a1.x + e.b1.x) / 2, (e.a1.y + e.b1.y) / 2, da.x,
                           da.y, label_offset_x_, label_offset_y_);
    } else {
        const double hx = context.get_arrow_length_x(), hy = context.get_arrow_length_y();
        const double head2 = hx * hx + hy * hy;
        // Squared lengths are compared, which saves the roots: a leg of 3 by 4 gives 25, below the
        // 100 of a head of 6 by 8, so its label moves out to the head's length.
        auto label = [&](double value, plat::Point end, plat::Point tail, const DPoint& d, double lx, double ly) {
            // A leg shorter than its head would put the label over the head.
            const plat::Point at =
                lx * lx + ly * ly < head2 ? GKT_DrawContext::offset_point(end, d.x, d.y, hx, hy) : tail;
            context.draw_label(value_text(value), at.x, at.y, d.x, d.y, label_offset_x_, label_offset_y_);
        };
        label(shape->start_magnitude(), e.a0, e.a1, da, e.leg_ax, e.leg_ay);
        label(shape->end_magnitude(), e.b0, e.b1, db, e.leg_bx, e.leg_by);
    }
    end_label(*dc, old);
}

// Adds the two legs and the line joining them, the same strokes as draw, but needs no device
// context. Heads and labels are not part of it.
void GKT_LineStyle::build_outline(GKT_DrawContext& context, const GKT_Shape& base, GKT_ShapeOutline& outline) {
    const auto* shape = dynamic_cast<const GKT_LineShape*>(&base);
    Ends e;
    if (shape == nullptr || !ends(context, *shape, e)) return;
    outline.add_segment(e.a0.x, e.a0.y, e.a1.x, e.a1.y);
    outline.add_segment(e.b0.x, e.b0.y, e.b1.x, e.b1.y);
    outline.add_segment(e.a1.x, e.a1.y, e.b1.x, e.b1.y);
}

void GKT_LineStyle::get_bounds(GKT_DrawContext& context, const GKT_Shape& base, plat::Rect& rect) {
    const auto* shape = dynamic_cast<const GKT_LineShape*>(&base);
    Ends e;
    if (shape == nullptr || !ends(context, *shape, e)) return;
    for (plat::Point p : {e.a0, e.b0, e.a1, e.b1}) grow(rect, p);
}

GKT_NodeStyle::GKT_NodeStyle(std::string name) : GKT_ShapeStyle(std::move(name)) {}

void GKT_NodeStyle::realize(GKT_DrawContext& context) {
    GKT_ShapeStyle::realize(context);
    w_ = plat::Brush::solid(plat::rgb(255, 255, 255));
    b1_ = plat::Brush::solid(mapped_pen_colour_);
    b2_ = plat::Brush::solid(mapped_fill_colour_);
    const int w = context.get_device_width(1);
    p1_ = plat::Pen{plat::PS_SOLID, w, mapped_pen_colour_};
    p2_ = plat::Pen{plat::PS_DOT, w, mapped_fill_colour_};
    radius_x_ = 0.059 * context.get_px();
    radius_y_ = 0.059 * context.get_py();
    const plat::Dc* dc = context.get_dc();
    // A printer's inset follows its resolution, for example 9.45 at 600, where the fixed 2 pixels
    // of the screen would be hardly visible.
    if (dc != nullptr && dc->IsPrinting()) {
        inset_x_ = 0.01575 * context.get_px();
        inset_y_ = 0.01575 * context.get_py();
    } else {
        inset_x_ = inset_y_ = 2.0;
    }
    marker_font_ = plat::Font{};
    marker_font_.face = "Arial";
    marker_font_.height = int(radius_x_ * 2.4);
    marker_font_.width = int(radius_y_ * 1.2);
    marker_font_.weight = plat::FW_BOLD;
    arm_x_ = radius_x_ * 2.0 / 3.0;
    arm_y_ = radius_y_ * 2.0 / 3.0;
}

plat::Rect GKT_NodeStyle::marker_rect(GKT_DrawContext& context, const GKT_NodeShape& shape) const {
    const GKT_ViewMapper* mapper = context.get_mapper();
    const plat::Point c = mapper ? mapper->world_to_device(shape.point) : plat::Point{};
    const int rx = int(radius_x_), ry = int(radius_y_);
    // Right and bottom are exclusive, so the extra 1 keeps the marker centred: with c.x at 100 and
    // rx 5 it runs from 95 to 106 and covers 95 to 105.
    return {c.x - rx, c.y - ry, c.x + rx + 1, c.y + ry + 1};
}

void GKT_NodeStyle::draw(GKT_DrawContext& context, const GKT_Shape& base) {
    const auto* shape = dynamic_cast<const GKT_NodeShape*>(&base);
    plat::Dc* dc = context.get_dc();
    if (shape == nullptr || dc == nullptr || context.get_mapper() == nullptr) return;
    // Relies on ring being the lowest kind and cross the highest; a kind added outside that range
    // would not be drawn.
    if (shape->kind < GKT_NodeShape::ring || shape->kind > GKT_NodeShape::cross) return;
    const plat::Point c = context.get_mapper()->world_to_device(shape->point);
    const int rx = int(radius_x_), ry = int(radius_y_);
    plat::Rect r = marker_rect(context, *shape);
    const plat::Pen& pen = base.is_highlighted() ? p2_ : p1_;
    const plat::Brush& brush = base.is_highlighted() ? b2_ : b1_;
    auto inset = [&] {
        const int ix = int(inset_x_), iy = int(inset_y_);
        return plat::Rect{r.left + ix, r.top + iy, r.right - ix, r.bottom - iy};
    };
    switch (shape->kind) {
        case GKT_NodeShape::ring: {
            // The white disc goes down first and the smaller filled one on top, which leaves a
            // white ring inside the outline.
            DcObjects objects(*dc, pen, w_);
            dc->Ellipse(r);
            dc->SelectObject(brush);
            dc->Ellipse(inset());
            break;
        }
        case GKT_NodeShape::half_filled: {
            DcObjects objects(*dc, pen, w_);
            dc->Ellipse(r);
            dc->SelectObject(brush);
            const plat::Rect in = inset();
            // Cut along the horizontal through the centre, so one half is filled and the other
            // keeps the white of the ellipse below.
            dc->Chord(in, {in.left, c.y + 1}, {in.right, c.y + 1});
            // Returns instead of breaking, as query does, so these two kinds get no value label.
            return;
        }
        case GKT_NodeShape::query: {
            DcObjects objects(*dc, pen, brush);
            const int bk = dc->SetBkMode(plat::TRANSPARENT);
            const plat::Colour text = dc->SetTextColor(plat::rgb(255, 255, 255));
            const plat::Font font = dc->SelectObject(marker_font_);
            dc->Ellipse(r);
            // Only the text moves up a pixel, since the circle is already drawn.
            if (!dc->IsPrinting()) {
                --r.top;
                --r.bottom;
            }
            dc->DrawText("?", r, plat::DT_CENTER | plat::DT_VCENTER);
            dc->SelectObject(font);
            dc->SetTextColor(text);
            dc->SetBkMode(bk);
            return;
        }
        case GKT_NodeShape::cross: {
            DcObjects objects(*dc, pen, w_);
            dc->Ellipse(r);
            const int ax = int(arm_x_), ay = int(arm_y_);
            // The start is one pixel short because LineTo omits its end: with c.x at 100 and ax 3
            // it goes from 102 towards 97 and covers 98 to 102, even on both sides.
            line(*dc, c.x + ax - 1, c.y, c.x - ax, c.y);
            line(*dc, c.x, c.y - ay + 1, c.x, c.y + ay);
            // Lies one pixel above the marker rectangle, clear of the circle.
            if (shape->bar) line(*dc, c.x + rx - 1, c.y - ry - 1, c.x - rx, c.y - ry - 1);
            break;
        }
        default: return;
    }
    if (!font_made_) return;
    const LabelState old = begin_label(*dc, base.is_highlighted());
    const std::string text = value_text(shape->value);
    plat::Rect t{0, 0, 0, 0};
    // Only measures: DT_CALCRECT sizes t and draws nothing.
    dc->DrawText(text, t, plat::DT_CALCRECT | plat::DT_NOCLIP);
    const int w = t.right - t.left, h = t.bottom - t.top;
    const int bottom = c.y - int(label_offset_y_);
    // Adding w to the left edge keeps the full width when w is odd: 21 gives c.x - 10 to c.x + 11,
    // where c.x + w / 2 would lose a pixel.
    t = {c.x - w / 2, bottom - h, c.x - w / 2 + w, bottom};
    dc->DrawText(text, t, plat::DT_NOCLIP);
    end_label(*dc, old);
}

void GKT_NodeStyle::build_outline(GKT_DrawContext& context, const GKT_Shape& base, GKT_ShapeOutline& outline) {
    const auto* shape = dynamic_cast<const GKT_NodeShape*>(&base);
    if (shape == nullptr) return;
    const plat::Rect r = marker_rect(context, *shape);
    outline.add_box(r.left, r.top, r.right, r.bottom);
}

void GKT_NodeStyle::get_bounds(GKT_DrawContext& context, const GKT_Shape& base, plat::Rect& rect) {
    const auto* shape = dynamic_cast<const GKT_NodeShape*>(&base);
    if (shape == nullptr) return;
    grow(rect, marker_rect(context, *shape));
}

// Set in the constructor, before GKT_LineStyle::realize turns leg_inches_ into leg_x_ and leg_y_.
GKT_ArrowStyle::GKT_ArrowStyle(std::string name) : GKT_LineStyle(std::move(name)) { leg_inches_ = 0.5; }

void GKT_ArrowStyle::realize(GKT_DrawContext& context) {
    GKT_LineStyle::realize(context);
    bar_x_ = 0.04 * context.get_px();
    bar_y_ = 0.04 * context.get_py();
}

GKT_ArrowStyle::Geometry GKT_ArrowStyle::geometry(GKT_DrawContext& context, const GKT_ArrowShape& shape) const {
    Geometry g;
    DPoint d{shape.end.x - shape.start.x, shape.end.y - shape.start.y};
    const double len = std::sqrt(d.x * d.x + d.y * d.y);
    // A segment without length keeps its near-zero direction and is not divided; its normal is
    // then near zero too, unless the shape is vertical.
    if (len > tiny) d = {d.x / len, d.y / len};
    // From (0,0) to (10,0) d is (1,0) and n is (0,-1); a negative value turns n to (0,1), which
    // puts the tail on the other side. A vertical shape ignores the slope of the segment.
    DPoint n = shape.vertical ? DPoint{0.0, 1.0} : DPoint{d.y, -d.x};
    if (shape.value < 0) n = {-n.x, -n.y};
    g.direction = d;
    g.normal = n;
    const GKT_ViewMapper* mapper = context.get_mapper();
    g.middle = mapper ? mapper->world_to_device(
                            DPoint{(shape.start.x + shape.end.x) / 2, (shape.start.y + shape.end.y) / 2})
                      : plat::Point{};
    g.tail = GKT_DrawContext::offset_point(g.middle, n.x, n.y, leg_x_, leg_y_);
    return g;
}

void GKT_ArrowStyle::draw(GKT_DrawContext& context, const GKT_Shape& base) {
    const auto* shape = dynamic_cast<const GKT_ArrowShape*>(&base);
    plat::Dc* dc = context.get_dc();
    if (shape == nullptr || dc == nullptr || context.get_mapper() == nullptr) return;
    const Geometry g = geometry(context, *shape);
    const plat::Pen& pen = pen_for(base);
    const plat::Brush& brush = brush_for(base);
    context.draw_arrow(g.middle.x, g.middle.y, g.normal.x, g.normal.y, leg_x_, leg_y_, true, p3_, pen, brush);
    if (shape->bar) {
        // d is a world direction: its y flips on the device, or the bar would
        // be mirrored across slanted segments.
        const double ex = g.direction.x * bar_x_, ey = -g.direction.y * bar_y_;
        const plat::Pen old = dc->SelectObject(pen);
        // Adding 0.5 rounds to the nearest pixel. For a tail at (100,50), direction (0.6,0.8) and
        // bar sizes of 4, ex is 2.4 and ey -3.2, so the bar runs from (98,53) to (102,47).
        line(*dc, int(g.tail.x - ex + 0.5), int(g.tail.y - ey + 0.5), int(g.tail.x + ex + 0.5),
             int(g.tail.y + ey + 0.5));
        dc->SelectObject(old);
    }
    if (!font_made_) return;
    const LabelState old = begin_label(*dc, base.is_highlighted());
    // Shown without its sign, which the side of the arrow already tells.
    context.draw_label(value_text(std::fabs(shape->value)), g.tail.x, g.tail.y, g.normal.x, g.normal.y,
                       label_offset_x_, label_offset_y_);
    end_label(*dc, old);
}

void GKT_ArrowStyle::build_outline(GKT_DrawContext& context, const GKT_Shape& base, GKT_ShapeOutline& outline) {
    const auto* shape = dynamic_cast<const GKT_ArrowShape*>(&base);
    if (shape == nullptr || context.get_mapper() == nullptr) return;
    const Geometry g = geometry(context, *shape);
    // Only the shaft can be hit; the bar and the label are left out.
    outline.add_segment(g.middle.x, g.middle.y, g.tail.x, g.tail.y);
}

void GKT_ArrowStyle::get_bounds(GKT_DrawContext& context, const GKT_Shape& base, plat::Rect& rect) {
    const auto* shape = dynamic_cast<const GKT_ArrowShape*>(&base);
    // Without a mapper geometry would answer a default point, and growing by it would falsify the
    // bounds.
    if (shape == nullptr || context.get_mapper() == nullptr) return;
    const Geometry g = geometry(context, *shape);
    grow(rect, g.middle);
    grow(rect, g.tail);
}
