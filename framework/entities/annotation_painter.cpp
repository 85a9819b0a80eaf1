/*
 * Turns each world point into a device anchor through the mapper and builds the symbol around it
 * from two pixel sizes, size_along_ and size_across_. set_arrow_size must have run before a symbol
 * is drawn; draw_arrow_at and draw_water_level_marker call it themselves, and the sizes stay for
 * later calls. The arrow variants all end in draw_arrow. Labels take a second path: create_font
 * stores a font or suppresses text, then the drawing methods select that font, measure the text
 * and let align_text find its corner. Rotated labels also pass that corner through
 * RotateDevicePoint.
 */
#include "framework/entities/annotation_painter.h"

#include <cmath>
#include <vector>

#include "framework/core/geometry.h"
#include "framework/entities/dc_state.h"
#include "framework/entities/view_mapper.h"

namespace {

constexpr double kHalfPi = 1.5707963267948966;
constexpr double kPi = 3.141592653589793;
constexpr double kDegToRad = 0.017453292519943295;
constexpr double kRadToDeg = 57.29577951308232;
constexpr plat::Colour kWhite = 0xFFFFFF;

// Truncation toward zero that saturates instead of overflowing: sizes stay at
// their "not set" maximum until set_arrow_size, and products of it must not wrap.
int trunc_int(double v) {
    // NaN is the one value unequal to itself; it has to go first because it would pass both range
    // checks below and reach a cast with no defined result.
    if (!(v == v)) return 0;
    if (v >= 2147483647.0) return 2147483647;
    if (v <= -2147483648.0) return -2147483647 - 1;
    return int(v);
}

// DT_CALCRECT only computes the rectangle and draws nothing. The result depends on the font
// selected in the DC, so callers select theirs first.
plat::Size measure(plat::Dc& dc, std::string_view text) {
    plat::Rect r{0, 0, 0, 0};
    dc.DrawText(text, r, plat::DT_CALCRECT | plat::DT_NOCLIP);
    return {r.right - r.left, r.bottom - r.top};
}

// The flags a shorthand code stands for; the flags themselves otherwise.
int flags_of(int alignment) {
    switch (alignment) {
        case CAnnotationPainter::kCodeAbove: return 0x220;
        case CAnnotationPainter::kCodeBelow: return 0xA0;
        case CAnnotationPainter::kCodeRightOf: return 0x110;
        case CAnnotationPainter::kCodeLeftOf: return 0x140;
        case CAnnotationPainter::kCodeCentred: return 0x120;
        case CAnnotationPainter::kCodeNone: return 0;
        default: return alignment;
    }
}

}  // namespace

CAnnotationPainter::CAnnotationPainter() { set_head_angle(10.0); }

CAnnotationPainter::~CAnnotationPainter() = default;

// Caps the scale at 1 and multiplies inches by dots per inch. With 96 dpi, 0.25 inch and a scale
// of 0.5 the size is 12 pixels; a scale of 3 gives 24, the same as a scale of 1.
void CAnnotationPainter::set_arrow_size(const plat::Dc& dc, double symbol_scale,
                                        double along_inches, double across_inches) {
    const double s = symbol_scale < 1.0 ? symbol_scale : 1.0;
    size_along_ = trunc_int(along_inches * (dc.GetDeviceCaps(plat::LOGPIXELSX) * s));
    size_across_ = trunc_int(across_inches * (s * dc.GetDeviceCaps(plat::LOGPIXELSY)));
}

// Caches the sine and cosine that draw_arrow reads, so the angle must change through here for the
// head to follow. The constructor calls it because the two cached members have no initial value of
// their own.
void CAnnotationPainter::set_head_angle(double degrees) {
    head_angle_ = degrees;
    head_sin_ = std::sin(degrees * kDegToRad);
    head_cos_ = std::cos(degrees * kDegToRad);
}

// Only stores the pixels; align_text applies them. Positive values push a label away from its
// point, whichever side it stands on.
void CAnnotationPainter::set_label_offset(bool enabled, int dx, int dy) {
    offset_enabled_ = enabled;
    offset_x_ = dx;
    offset_y_ = dy;
}

void CAnnotationPainter::set_barbs(bool left, bool right) {
    draw_left_barb_ = left;
    draw_right_barb_ = right;
}

// Lays the arrow out flat in units of the two sizes, then rotates it into device space. t[0] and
// t[1] are the shaft ends, t[2] and t[4] the barbs, t[3] the notch. With the default lengths and
// angle, both sizes 100, anchor (50,50) and direction +x, the shaft ends at (250,50), the barbs
// are (69,53) and (69,46) and the notch is (65,50).
plat::Point CAnnotationPainter::draw_arrow(plat::Dc& dc, const DPoint& point, double sine,
                                           double cosine, const GKT_ViewMapper& mapper,
                                           plat::Colour colour) {
    const double L = shaft_length_;
    const double k = barb_length_;
    const double m = notch_position_;
    const double c = head_cos_;
    const double s = head_sin_;
    DPoint t[5];
    t[0] = {0.0, 0.0};
    t[1] = {L, 0.0};
    if (head_at_origin_) {
        t[2] = {k * c, k * s};
        t[3] = {m, 0.0};
        t[4] = {k * c, -k * s};
    } else {
        // The same head mirrored to the far end: distances are measured back from L, so the barbs
        // still trail behind the tip.
        t[2] = {L - k * c, k * s};
        t[3] = {L - m, 0.0};
        t[4] = {L - k * c, -k * s};
    }
    // A barb that is switched off is dropped onto the shaft line instead of being removed. The
    // polygon keeps four points and shows half a head.
    if (!draw_right_barb_) t[2].y = 0.0;
    if (!draw_left_barb_) t[4].y = 0.0;

    const plat::Point anchor = mapper.world_to_device(point);
    const double along = size_along_;
    const double across = size_across_;
    plat::Point d[5];
    for (int i = 0; i < 5; ++i) {
        // Device y grows downward, so the along term is subtracted in y. For the same reason a
        // positive t.y lies to the right of the direction on screen, which makes t[2] the right
        // barb.
        d[i].x = trunc_int(anchor.x + sine * across * t[i].y + cosine * along * t[i].x);
        d[i].y = trunc_int(anchor.y + cosine * across * t[i].y - sine * along * t[i].x);
    }
    // This is the shaft's far end even when the head sits at the anchor, so callers can place a
    // label there in both cases.
    last_tip_ = d[1];

    const plat::Colour mapped = mapper.map_colour(colour, false);
    GKT_DcState state(dc);
    dc.SelectObject(plat::Brush::solid(hollow_ ? kWhite : mapped));
    dc.SelectObject(plat::Pen{hollow_ ? plat::PS_DOT : plat::PS_SOLID, 1, mapped});
    dc.MoveTo(d[0]);
    dc.LineTo(d[1]);
    // A hollow arrow dots only its shaft; without this second pen the head's outline would be
    // dotted too.
    dc.SelectObject(plat::Pen{plat::PS_SOLID, 1, mapped});
    const plat::Point head[4] = {head_at_origin_ ? d[0] : d[1], d[2], d[3], d[4]};
    dc.Polygon(head, 4);
    return last_tip_;
}

plat::Point CAnnotationPainter::draw_arrow_angle(plat::Dc& dc, const DPoint& point, double radians,
                                                 const GKT_ViewMapper& mapper, plat::Colour colour) {
    return draw_arrow(dc, point, std::sin(radians), std::cos(radians), mapper, colour);
}

// The sizes set here remain in the painter and also apply to the symbols drawn after it.
plat::Point CAnnotationPainter::draw_arrow_at(plat::Dc& dc, const DPoint& point, double radians,
                                              const GKT_ViewMapper& mapper, plat::Colour colour,
                                              double symbol_scale, double along_inches,
                                              double across_inches) {
    set_arrow_size(dc, symbol_scale, along_inches, across_inches);
    return draw_arrow_angle(dc, point, radians, mapper, colour);
}

// Uses only the direction from p1 to p2; their distance does not change the arrow's length. A step
// of (3,4) has length 5 and gives sine 0.8 and cosine 0.6.
plat::Point CAnnotationPainter::draw_arrow_between(plat::Dc& dc, const DPoint& p1,
                                                   const DPoint& p2, const GKT_ViewMapper& mapper,
                                                   plat::Colour colour) {
    const double dx = p2.x - p1.x;
    const double dy = p2.y - p1.y;
    const double length = std::sqrt(dx * dx + dy * dy);
    // Written as a negation so that a NaN length is caught as well. Zero, NaN and infinite lengths
    // all fall back to +x, as dividing by them would give no usable direction.
    if (!(length > 0.0) || !std::isfinite(length)) return draw_arrow(dc, p1, 0.0, 1.0, mapper, colour);
    return draw_arrow(dc, p1, dy / length, dx / length, mapper, colour);
}

// Places eight points relative to the anchor: 0 to 2 the triangle, 3 to 6 the ends of the two
// lines, 7 the label's anchor. With H = 20 and p.y = 100 the triangle spans y 74 to 94, the lines
// lie at 108 and 116, and the label's anchor is at 60.
void CAnnotationPainter::draw_water_level_marker(plat::Dc& dc, const DPoint& point,
                                                 GKT_ViewMapper& mapper, plat::Colour colour,
                                                 double symbol_degrees, double label_degrees,
                                                 std::string_view text, double symbol_scale,
                                                 double along_inches, double across_inches) {
    set_arrow_size(dc, symbol_scale, along_inches, across_inches);
    const plat::Point p = mapper.world_to_device(point);
    const int W = size_along_;
    const int H = size_across_;
    const int u = p.x - W / 2;
    // Adding W to the left edge, instead of W / 2 to the centre, keeps the full width when W is
    // odd.
    const int r = u + W;
    const int triangle_top = trunc_int(p.y - H - 0.3 * H);
    plat::Point pts[8] = {
        {p.x, trunc_int(p.y - 0.3 * H)},
        {u, triangle_top},
        {r, triangle_top},
        {u - W / 3, trunc_int(p.y - H + 1.4 * H)},
        {r + W / 3, trunc_int(p.y - H + 1.4 * H)},
        {u - W / 20, trunc_int(p.y - H + 1.8 * H)},
        {r + W / 20, trunc_int(p.y - H + 1.8 * H)},
        {p.x, trunc_int(p.y - 2.0 * H)},
    };
    // The rotation is done in world space about the original point, then mapped back. It includes
    // pts[7], so the label's anchor turns with the symbol while the text's own angle comes from
    // label_degrees alone.
    if (symbol_degrees != 0.0) {
        for (plat::Point& q : pts) {
            DPoint w = mapper.device_to_world(q);
            RotatePoint(w, symbol_degrees, point.x, point.y, 0);
            q = mapper.world_to_device(w);
        }
    }

    const plat::Colour mapped = mapper.map_colour(colour, false);
    {
        GKT_DcState state(dc);
        dc.SelectObject(plat::Pen{plat::PS_SOLID, mapper.scale_to_device(dc, 1), mapped});
        dc.FillPolygonRgn(pts, 3, plat::ALTERNATE, plat::Brush::solid(mapped));
        // The region fill has no outline, so the triangle is drawn again with the pen; the null
        // brush keeps that second pass from filling it.
        dc.SelectObject(plat::Brush::null());
        dc.Polygon(pts, 3);
        dc.MoveTo(pts[3]);
        dc.LineTo(pts[4]);
        dc.MoveTo(pts[5]);
        dc.LineTo(pts[6]);
    }
    if (text.empty()) return;
    // Replaces the painter's label font, and may suppress text, for later calls too. The text's
    // height follows the mapper's symbol scale; the symbol_scale argument sizes only the marker.
    create_font(dc, 10, mapper.get_symbol_scale(), 0, plat::FW_NORMAL, "Arial", false);
    // 544 is 0x220, kAlignCentre with kAlignBottom, so the text sits centred above its anchor.
    // kAlignUpright is not among the flags, so the text is not turned over at any angle.
    draw_rotated_text(dc, pts[7], text, label_degrees * kDegToRad, 544, colour, plat::TRANSPARENT,
                      mapper);
}

// Covers the triangle and both lines but not the label. It reads the current sizes, so they must
// be set first. With H = 20 the box runs from 26 pixels above the point to 16 below it.
plat::Rect CAnnotationPainter::get_water_level_marker_box(const DPoint& point,
                                                          const GKT_ViewMapper& mapper) const {
    const plat::Point p = mapper.world_to_device(point);
    const int W = size_along_;
    const int H = size_across_;
    return {p.x - W / 2 - W / 3, p.y - H - trunc_int(0.3 * H), p.x - W / 2 + W + W / 3,
            p.y - H + trunc_int(1.8 * H)};
}

// The circle touches the point on one side and the ground line on the other. A side outside 0 to 3
// draws nothing.
void CAnnotationPainter::draw_side_circle_symbol(plat::Dc& dc, const DPoint& point,
                                                 const GKT_ViewMapper& mapper, int side,
                                                 plat::Colour colour) {
    if (side < kSideBelow || side > kSideLeft) return;
    const plat::Point p = mapper.world_to_device(point);
    const int W = size_along_;
    const int H = size_across_;
    GKT_DcState state(dc);
    dc.SelectObject(plat::Pen{plat::PS_SOLID, 1, mapper.map_colour(colour, false)});
    switch (side) {
        case kSideBelow:
            // The ground line is about twice the circle's width. Halving drops the odd pixel, so
            // with W = 9 it runs from p.x - 8 to p.x + 9.
            dc.MoveTo(p.x - 2 * (W / 2), p.y + H);
            dc.LineTo(p.x - W / 2 + W + W / 2, p.y + H);
            dc.Ellipse(p.x - W / 2, p.y, p.x - W / 2 + W, p.y + H);
            break;
        case kSideAbove:
            dc.MoveTo(p.x - 2 * (W / 2), p.y - H);
            dc.LineTo(p.x - W / 2 + W + W / 2, p.y - H);
            dc.Ellipse(p.x - W / 2, p.y - H, p.x - W / 2 + W, p.y);
            break;
        case kSideRight:
            dc.MoveTo(p.x + W, p.y - 2 * (H / 2));
            dc.LineTo(p.x + W, p.y + H - H / 2 + H / 2);
            dc.Ellipse(p.x, p.y - H / 2, p.x + W, p.y + H - H / 2);
            break;
        case kSideLeft:
            dc.MoveTo(p.x - W, p.y - 2 * (H / 2));
            dc.LineTo(p.x - W, p.y + H - H / 2 + H / 2);
            dc.Ellipse(p.x - W, p.y - H / 2, p.x, p.y + H - H / 2);
            break;
    }
}

void CAnnotationPainter::draw_side_line_symbol(plat::Dc& dc, const DPoint& point,
                                               const GKT_ViewMapper& mapper, int side,
                                               plat::Colour colour) {
    if (side < kSideBelow || side > kSideLeft) return;
    const plat::Point p = mapper.world_to_device(point);
    const int W = size_along_;
    const int H = size_across_;
    GKT_DcState state(dc);
    dc.SelectObject(plat::Pen{plat::PS_SOLID, 1, mapper.map_colour(colour, false)});
    if (side == kSideBelow || side == kSideAbove) {
        const int y = side == kSideBelow ? p.y + H : p.y - H;
        // The apex is the node itself and the base lies on the ground line, which continues half a
        // width past it at both ends.
        const plat::Point triangle[3] = {p, {p.x - W / 2, y}, {p.x - W / 2 + W, y}};
        dc.Polygon(triangle, 3);
        dc.MoveTo(p.x - W / 2 - W / 2, y);
        dc.LineTo(p.x - W / 2 + W + W / 2, y);
    } else {
        const int x = side == kSideRight ? p.x + W : p.x - W;
        const plat::Point triangle[3] = {p, {x, p.y - H / 2}, {x, p.y + H - H / 2}};
        dc.Polygon(triangle, 3);
        dc.MoveTo(x, p.y - H / 2 - H / 2);
        dc.LineTo(x, p.y + H - H / 2 + H / 2);
    }
}

void CAnnotationPainter::draw_spring_symbol(plat::Dc& dc, const DPoint& point,
                                            const GKT_ViewMapper& mapper, int quadrant,
                                            bool horizontal, bool vertical, plat::Colour colour) {
    const plat::Point p = mapper.world_to_device(point);
    const int W = size_along_;
    const int H = size_across_;
    {
        GKT_DcState state(dc);
        dc.SelectObject(plat::Pen{plat::PS_SOLID, 1, mapper.map_colour(colour, false)});
        if (vertical) {
            const int w = W / 2;
            int h = H / 2;
            // Quadrants 0 and 3 send this spring down the screen, 1 and 2 up. With H = 20 in
            // quadrant 0, h is -10 and the corners lie 5, 15, 25 and 35 pixels below the node; the
            // last segment stays at 35 and closes the spring with a bar across it.
            if (quadrant == 0 || quadrant == 3) h = -h;
            const int y1 = p.y - h / 2 - h;
            const plat::Point zigzag[6] = {
                p, {p.x, p.y - h / 2}, {p.x + w, y1}, {p.x - w, y1 - h}, {p.x + w, y1 - 2 * h},
                {p.x - w, y1 - 2 * h},
            };
            dc.Polyline(zigzag, 6);
        }
        if (horizontal) {
            int l = W / 2;
            // Here quadrants 1 and 2 point right and 0 and 3 left, since a positive l is
            // subtracted from p.x.
            if (quadrant == 1 || quadrant == 2) l = -l;
            const int r = H / 2;
            const int x1 = p.x - l / 2 - l;
            const plat::Point zigzag[6] = {
                p, {p.x - l / 2, p.y}, {x1, p.y - r}, {x1 - l, p.y + r}, {x1 - 2 * l, p.y - r},
                {x1 - 2 * l, p.y + r},
            };
            dc.Polyline(zigzag, 6);
        }
    }
    // Drawn last so that its white disc covers the start of the springs at the node. Its outline
    // has a fixed colour and ignores the colour argument.
    draw_circle_symbol(dc, point, mapper, true, 255, kWhite, plat::PS_SOLID);
}

void CAnnotationPainter::draw_circle_symbol(plat::Dc& dc, const DPoint& point,
                                            const GKT_ViewMapper& mapper, bool filled,
                                            plat::Colour pen_colour, plat::Colour fill_colour,
                                            int pen_style) {
    const plat::Point p = mapper.world_to_device(point);
    const int W = size_along_;
    const int H = size_across_;
    GKT_DcState state(dc);
    dc.SelectObject(plat::Pen{pen_style, 1, mapper.map_colour(pen_colour, false)});
    dc.SelectObject(plat::Brush::solid(filled ? fill_colour : kWhite));
    dc.Ellipse(p.x - W / 2, p.y - H / 2, p.x - W / 2 + W, p.y - H / 2 + H);
}

// The height is negative because a font height below zero means character height, not cell height.
// At 96 dpi, 10 points give 960 / -72 = -13; a scale of 0.5 makes that -6, which is accepted,
// while 0.4 makes it -5 and suppresses text until a larger font is made or clear_text_suppressed
// is called.
void CAnnotationPainter::create_font(const plat::Dc& dc, int points, double symbol_scale,
                                     int escapement, int weight, const std::string& face,
                                     bool italic) {
    const double s = symbol_scale < 1.0 ? symbol_scale : 1.0;
    const int height = trunc_int(double(points * dc.GetDeviceCaps(plat::LOGPIXELSY) / -72) * s);
    if (height >= -5) {
        text_suppressed_ = true;
        return;
    }
    plat::Font font;
    font.face = face;
    font.height = height;
    font.width = 0;
    font.escapement = escapement;
    font.orientation = escapement;
    font.weight = weight;
    font.italic = italic;
    label_font_ = font;
    font_made_ = true;
    text_suppressed_ = false;
}

// The font must be selected before measuring, or the alignment would use the size of another font.
// The colour is taken as given; draw_text_at maps it first.
void CAnnotationPainter::draw_text(plat::Dc& dc, plat::Point point, std::string_view text,
                                   int alignment, plat::Colour colour, int background_mode) {
    if (text_suppressed_) return;
    GKT_DcState state(dc);
    if (font_made_) dc.SelectObject(label_font_);
    dc.SetTextColor(colour);
    dc.SetBkMode(background_mode);
    const plat::Size size = measure(dc, text);
    align_text(point, size.cx, size.cy, alignment);
    plat::Rect rect{point.x, point.y, point.x + size.cx, point.y + size.cy};
    dc.DrawText(text, rect, plat::DT_NOCLIP);
}

void CAnnotationPainter::draw_text_at(plat::Dc& dc, const DPoint& point,
                                      const GKT_ViewMapper& mapper, std::string_view text,
                                      int alignment, plat::Colour colour, int background_mode) {
    draw_text(dc, mapper.world_to_device(point), text, alignment, mapper.map_colour(colour, false),
              background_mode);
}

// Aligns the block as a whole, then draws it line by line. The escapement only steers the step
// between lines; the glyphs turn through the label font, so create_font needs the same value.
void CAnnotationPainter::draw_text_boxed(plat::Dc& dc, plat::Point point, int escapement,
                                         std::string_view text, int alignment, plat::Colour colour,
                                         int background_mode) {
    if (text_suppressed_) return;
    GKT_DcState state(dc);
    if (font_made_) dc.SelectObject(label_font_);
    dc.SetTextColor(colour);
    dc.SetBkMode(background_mode);
    const plat::Size size = measure(dc, text);
    align_text(point, size.cx, size.cy, alignment);
    const int line_height = measure(dc, "X").cy;
    const double phi = escapement * kDegToRad * 0.1;
    // At an escapement of 900 the step is one line height to the right and none down, which is
    // where the next line of text reading upward belongs.
    const double step_x = std::sin(phi) * line_height;
    const double step_y = std::cos(phi) * line_height;
    std::size_t begin = 0;
    // The test allows begin to equal the size, so a final line break still yields its empty last
    // line; the break below ends the loop once the text is used up.
    for (int i = 0; begin <= text.size(); ++i) {
        std::size_t end = text.find('\n', begin);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(begin, end - begin);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        // Multiplying by the line number before truncating keeps rounding errors from adding up
        // over many lines.
        const int dx = trunc_int(i * step_x);
        const int dy = trunc_int(i * step_y);
        plat::Rect rect{point.x + dx, point.y + dy, point.x + size.cx + dx, point.y + size.cy + dy};
        dc.DrawText(line, rect, plat::DT_NOCLIP);
        if (end == text.size()) break;
        begin = end + 1;
    }
}

void CAnnotationPainter::draw_rotated_text(plat::Dc& dc, plat::Point anchor, std::string_view text,
                                           double radians, int alignment, plat::Colour colour,
                                           int background_mode, GKT_ViewMapper& mapper) {
    if (text_suppressed_ || !std::isfinite(radians)) return;
    GKT_DcState state(dc);
    if (font_made_) dc.SelectObject(label_font_);
    const plat::Size size = measure(dc, text);
    // Aligning a point at the origin gives the corner's offset from the anchor. The label offset
    // is part of it, so it is rotated along with the text.
    plat::Point corner{0, 0};
    align_text(corner, size.cx, size.cy, alignment);

    double angle = radians;
    NormalizeAngle(1, angle);
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    plat::Point top_left;
    plat::Point opposite;
    RotateDevicePoint(top_left, corner.x, corner.y, anchor.x, anchor.y, 1.0, c, s);
    RotateDevicePoint(opposite, corner.x + size.cx - 1, corner.y + size.cy - 1, anchor.x, anchor.y,
                      1.0, c, s);
    plat::Point start = top_left;
    // Strictly between 90 and 270 degrees the text would be upside down, so it starts at the
    // opposite corner and turns back by 180, covering the same box. At 180 degrees, with a 40 by
    // 10 text, left and top flags and anchor (100,100), it starts at (61,91) and reads normally.
    if ((alignment & kAlignUpright) && angle > kHalfPi && angle < kHalfPi + kPi) {
        start = opposite;
        angle -= kPi;
    }

    // Changes a copy of the selected font, so label_font_ keeps its own escapement. This has to
    // follow the measuring, which needs the font as it was. An angle of 0.5 radians becomes 286
    // tenths of a degree.
    plat::Font font = dc.GetFont();
    font.escapement = font.orientation = trunc_int(kRadToDeg * angle * 10.0);
    dc.SetTextColor(colour);
    dc.SetBkMode(background_mode);
    dc.SelectObject(font);
    dc.SetTextAlign(plat::TA_LEFT | plat::TA_TOP);
    GKT_PrintDCGuard guard(mapper);
    dc.TextOut(start.x, start.y, text);
}

// The shorthand codes are compared as whole values, so kAlignUpright can be combined with flags
// but not with a code: 0x404 matches no case and no placing flag, and the point stays put.
// kCodeLeftOf with width 30 moves x from 100 to 68, leaving the right edge at 98.
void CAnnotationPainter::align_text(plat::Point& point, int width, int height,
                                    int alignment) const {
    switch (alignment) {
        case kCodeAbove:
            point.x += -width / 2;
            point.y -= height;
            break;
        case kCodeBelow:
            point.x += -width / 2;
            break;
        case kCodeRightOf:
            point.x += 2;
            point.y += -height / 2;
            break;
        case kCodeLeftOf:
            point.x -= width + 2;
            point.y += -height / 2;
            break;
        case kCodeCentred:
            point.x += -width / 2;
            point.y += -height / 2;
            break;
        case kCodeNone:
            // Returns at once so that the label offset below is skipped too.
            return;
        default:
            if (alignment & kAlignCentre)
                point.x -= width / 2;
            else if (alignment & kAlignRight)
                point.x -= width + 2;
            if (alignment & kAlignMiddle)
                point.y -= height / 2;
            else if (alignment & kAlignBottom)
                point.y -= height;
            break;
    }
    if (!offset_enabled_) return;
    // Codes are turned into flags so both forms share one offset rule. Centred and middle
    // directions get no shift: kCodeAbove becomes 0x220 and moves only up.
    const int flags = flags_of(alignment);
    if (flags & kAlignRight)
        point.x -= offset_x_;
    else if (flags & kAlignLeft)
        point.x += offset_x_;
    if (flags & kAlignBottom)
        point.y -= offset_y_;
    else if (flags & kAlignTop)
        point.y += offset_y_;
}

// Picks the flags that put the label on the far side of the point. 50 degrees gives (50 + 22.5) /
// 45 = 1.61, sector 1, and 0x210: the label's lower left corner is at the point.
int CAnnotationPainter::alignment_for_angle(double radians) {
    static constexpr int kSectors[8] = {0x110, 0x210, 0x220, 0x240, 0x140, 0xC0, 0xA0, 0x90};
    if (!std::isfinite(radians)) return kSectors[0];
    NormalizeAngle(1, radians);
    // Sectors of pi/4 centred on the compass directions; a border belongs to
    // the sector counter-clockwise of it.
    int sector = int(std::floor((radians + kPi / 8.0) / (kPi / 4.0)));
    // The remainder folds sector 8 back to 0, as for 350 degrees, where 372.5 / 45 is 8.27. Adding
    // 8 keeps the index in range for a negative sector as well.
    return kSectors[((sector % 8) + 8) % 8];
}

// Turns counter-clockwise as seen on a screen whose y grows downward: (10,0) at 90 degrees lands
// 10 above the centre.
void CAnnotationPainter::rotate_offset(DPoint& out, double x, double y, double cx, double cy,
                                       double scale, double cosine, double sine) {
    out.x = cx + scale * (x * cosine + y * sine);
    out.y = cy + scale * (y * cosine - x * sine);
}

void RotateDevicePoint(plat::Point& out, int x, int y, int cx, int cy, double scale, double cosine,
                       double sine) {
    DPoint d;
    CAnnotationPainter::rotate_offset(d, x, y, cx, cy, scale, cosine, sine);
    out.x = trunc_int(d.x + 0.5);
    out.y = trunc_int(d.y + 0.5);
}
