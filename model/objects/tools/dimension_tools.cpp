/*
 * Computes and draws the two dimension tools: one measures the distance between two points, the
 * other the angle between two arms. Free functions hold the geometry in world units, and the tool
 * classes keep the picked points as polyline vertices and feed them to those functions. For a
 * length, vertices 0 and 1 are the measured ends and vertex 3 places the dimension line, from
 * which draw derives vertices 2 and 4. For an angle, vertex 1 is the apex between vertices 0 and
 * 2, and the arc is kept between draws and shared with picking. Each draw measures the label
 * first, because its box decides where lines break and whether the arrows go outside.
 */
#include "model/objects/tools/dimension_tools.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "framework/core/formatting.h"
#include "framework/core/units.h"
#include "framework/entities/draw_context.h"
#include "framework/entities/stylized_pen.h"
#include "framework/entities/view_mapper.h"
#include "model/objects/tools/label_painter.h"

namespace {

// Only these two styles get a branch of their own in the geometry below; any other style value is
// treated as aligned.
constexpr int kStyleWidth = kDimHorizontal;
constexpr int kStyleHeight = kDimVertical;
constexpr double kPi = 3.14159265358979323846;

// The unit normal of p0 -> p1, (dx, dy) crossed with the z axis, normalised
// only when that is safe; the raw vector otherwise.
DPoint line_normal(const DPoint& p0, const DPoint& p1) {
    const double dx = p1.x - p0.x;
    const double dy = p1.y - p0.y;
    // (dx, dy, 0) x (0, 0, 1) = (dy, -dx, 0): the right-hand normal.
    double nx = dy;
    double ny = -dx;
    const double length = std::sqrt(nx * nx + ny * ny);
    // A near-zero length would make the division blow up, so coincident points yield a vector of
    // practically no length instead of a unit normal.
    if (length > FLT_MIN) {
        nx /= length;
        ny /= length;
    }
    // Turned to the left of p0 -> p1, where a positive offset lies.
    return {-nx, -ny};
}

// Brings an angle into one turn from 0. fmod keeps the sign of its argument, so -pi/2 stays
// negative and needs the added turn to become 3pi/2.
double normal_angle(double a) {
    a = std::fmod(a, 2.0 * kPi);
    if (a < 0.0) a += 2.0 * kPi;
    return a;
}

}  // namespace

// Signed distance from p0 to the dimension line: along y for horizontal, along x for vertical, and
// perpendicular to p0 -> p1 for aligned. Aligned is positive to the left: p0 (0,0), p1 (4,0), v3
// (1,3) gives cross 12 over length 4, so 3. This sign must agree with line_normal, which turns the
// offset back into a position.
double DimensionOffset(int style, const DPoint& p0, const DPoint& p1, const DPoint& v3) {
    if (style == kStyleWidth) return v3.y - p0.y;
    if (style == kStyleHeight) return v3.x - p0.x;
    // Coincident ends have no direction, and the division by their distance below would be by
    // zero.
    if (p0.is_equal(p1)) return 0.0;
    const double dx = p1.x - p0.x;
    const double dy = p1.y - p0.y;
    const double cross = dx * (v3.y - p0.y) - dy * (v3.x - p0.x);
    return cross / std::sqrt(dx * dx + dy * dy);
}

// Slides the given point along the dimension line to the middle of the measured span, so only its
// distance from the span matters. Aligned with p0 (0,0), p1 (4,0) and point (1,3) gives v3 (2,3).
// Returns false and leaves v3 untouched when aligned ends coincide.
bool DimensionPointFor(int style, const DPoint& p0, const DPoint& p1, const DPoint& point, DPoint& v3) {
    const DPoint mid{(p0.x + p1.x) / 2.0, (p0.y + p1.y) / 2.0};
    if (style == kStyleWidth) {
        v3 = {mid.x, point.y};
        return true;
    }
    if (style == kStyleHeight) {
        v3 = {point.x, mid.y};
        return true;
    }
    if (p0.is_equal(p1)) return false;
    const double offset = DimensionOffset(style, p0, p1, point);
    const DPoint n = line_normal(p0, p1);
    v3 = {mid.x + n.x * offset, mid.y + n.y * offset};
    return true;
}

// Builds the line with v4 on p0's side and v2 on p1's side; callers rely on that pairing for
// extension lines and arrows. For p0 (0,0), p1 (4,3) and offset 5, horizontal gives value 4 from
// (0,5) to (4,5), vertical gives value 3 from (5,0) to (5,3), and aligned gives value 5 from
// (-3,4) to (1,7).
CDimensionLine DimensionLineFor(int style, const DPoint& p0, const DPoint& p1, double offset) {
    CDimensionLine line;
    if (style == kStyleWidth) {
        line.value = std::fabs(p0.x - p1.x);
        line.v4 = {p0.x, p0.y + offset};
        // Uses p0.y, not p1.y, so the line stays level when the ends differ in height.
        line.v2 = {p1.x, p0.y + offset};
        // The direction runs across the dimension line, not along it; draw uses it for the end
        // strokes.
        line.direction = {0.0, 1.0};
    } else if (style == kStyleHeight) {
        line.value = std::fabs(p0.y - p1.y);
        line.v4 = {p0.x + offset, p0.y};
        line.v2 = {p0.x + offset, p1.y};
        line.direction = {1.0, 0.0};
    } else {
        line.value = std::hypot(p1.x - p0.x, p1.y - p0.y);
        const DPoint n = line_normal(p0, p1);
        line.v4 = {p0.x + n.x * offset, p0.y + n.y * offset};
        line.v2 = {p1.x + n.x * offset, p1.y + n.y * offset};
        line.direction = n;
    }
    return line;
}

// Finds where the dimension line enters and leaves the label box: first on the v4 side, second on
// the v2 side. The half sizes are in world units.
void DimensionLabelGap(int style, const CDimensionLine& line, const DPoint& centre, double half_w,
                       double half_h, DPoint& first, DPoint& second) {
    double ux = line.v2.x - line.v4.x;
    double uy = line.v2.y - line.v4.y;
    const double length = std::sqrt(ux * ux + uy * uy);
    if (length > FLT_MIN) {
        ux /= length;
        uy /= length;
    }
    DPoint c = centre;
    double t = 0.0;
    if (style == kStyleWidth || style == kStyleHeight) {
        // Horizontal and vertical styles ignore the given centre and open the gap around the
        // middle of the line.
        c = {(line.v4.x + line.v2.x) / 2.0, (line.v4.y + line.v2.y) / 2.0};
        t = style == kStyleWidth ? half_w : half_h;
    } else {
        // The nearer of the box's sides that the line leaves through.
        const double tx = std::fabs(ux) > 0.0 ? half_w / std::fabs(ux) : DBL_MAX;
        // With unit direction (0.6, 0.8) and half sizes 3 by 2, the sides are reached after 5 and
        // 2.5, so the line leaves through the top at 2.5. A zero component never reaches its side,
        // hence DBL_MAX.
        const double ty = std::fabs(uy) > 0.0 ? half_h / std::fabs(uy) : DBL_MAX;
        t = std::min(tx, ty);
        // Both components are zero for a line without length; the gap then shrinks to the centre
        // point.
        if (t == DBL_MAX) t = 0.0;
    }
    first = {c.x - ux * t, c.y - uy * t};
    second = {c.x + ux * t, c.y + uy * t};
}

// Fills arc with the sweep between the arms as evenly spaced points, running counter-clockwise
// from start to end. Returns false, with arc unchanged, when an arm has no length and thus no
// direction.
bool ComputeAngleArc(const DPoint& a, const DPoint& apex, const DPoint& b, CAngleArc& arc) {
    const double la = std::hypot(a.x - apex.x, a.y - apex.y);
    const double lb = std::hypot(b.x - apex.x, b.y - apex.y);
    if (!(la > 0.0) || !(lb > 0.0)) return false;
    // Three quarters of the shorter arm keeps both ends of the arc on the arms: arms of 4 and 10
    // give radius 3.
    arc.radius = 0.75 * std::min(la, lb);
    const double first = normal_angle(std::atan2(a.y - apex.y, a.x - apex.x));
    double second = normal_angle(std::atan2(b.y - apex.y, b.x - apex.x));
    // Puts second at or after first, so d is the counter-clockwise sweep from the first arm to the
    // second.
    if (second < first) second += 2.0 * kPi;
    const double d = second - first;
    if (d > 0.0 && d <= kPi) {
        arc.start = first;
        arc.end = second;
        arc.bisector = first + d / 2.0;
        arc.first_arm_at_start = true;
    } else {
        // With d above pi the smaller angle lies on the other side, so the arc runs from the
        // second arm on to the first. Arms at 10 and 350 degrees give d = 340, start 350, end 370
        // and bisector 10 + 170 + 180 = 360.
        arc.start = second;
        arc.end = second + 2.0 * kPi - d;
        arc.bisector = first + d / 2.0 + kPi;
        arc.first_arm_at_start = false;
    }
    arc.points.remove_all();
    // One interval fewer than points, so the first and last points land exactly on the two arms,
    // up to rounding.
    const double step = (arc.end - arc.start) / (kAngleArcPoints - 1);
    for (int i = 0; i < kAngleArcPoints; ++i) {
        const double angle = arc.start + step * i;
        arc.points.append({apex.x + arc.radius * std::cos(angle), apex.y + arc.radius * std::sin(angle)});
    }
    return true;
}

// The unsigned angle in degrees from the dot product, 0 to 180, whichever arm comes first. Arms
// towards (1,0) and (0,1) give acos(0), so 90. An arm of zero length gives 0.
double AngleBetweenArms(const DPoint& a, const DPoint& apex, const DPoint& b) {
    const double ax = a.x - apex.x;
    const double ay = a.y - apex.y;
    const double bx = b.x - apex.x;
    const double by = b.y - apex.y;
    const double lengths = std::sqrt(ax * ax + ay * ay) * std::sqrt(bx * bx + by * by);
    if (!(lengths > 0.0)) return 0.0;
    // Rounding can push the quotient slightly past 1 for parallel arms, and acos would then return
    // NaN.
    const double c = std::clamp((ax * bx + ay * by) / lengths, -1.0, 1.0);
    return std::acos(c) * 180.0 / kPi;
}

// The suffix is added as it stands, so a caller that wants a space before the unit must include
// it.
std::string FormatDimensionValue(double value, int decimals, bool with_unit, const std::string& suffix) {
    std::string text = FormatFixed(decimals, value);
    if (with_unit) text += suffix;
    return text;
}

namespace {

constexpr int kGripMarkerHalf = 3;
// Leader length as a multiple of the label box: its height for lengths, its width for angles. A
// box 20 pixels high gives a leader of 24.
constexpr double kLeaderFactor = 1.2;
const char* const kDegreeSign = "\xC2\xB0";

// Strict comparisons: a point exactly on an edge is outside, and an all-zero box holds nothing.
struct WorldBox {
    double left, bottom, right, top;
    bool holds(const DPoint& p) const { return p.x > left && p.x < right && p.y > bottom && p.y < top; }
};

// Device y and world y run in opposite directions, so the device top is not simply the smaller
// world y; taking min and max orders the corners either way.
WorldBox world_box_of(const GKT_ViewMapper& mapper, const plat::Rect& r) {
    const DPoint a = mapper.device_to_world(r.left, r.top);
    const DPoint b = mapper.device_to_world(r.right, r.bottom);
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

// The on-screen direction (radians, y up) from a to b.
double device_angle(const GKT_ViewMapper& mapper, const DPoint& a, const DPoint& b) {
    // Measured after mapping to pixels, so the angle matches what is seen even if the axes scale
    // differently. From (10,50) to (10,20) it is atan2(30, 0), straight up. Points that share a
    // pixel give 0.
    const plat::Point da = mapper.world_to_device(a);
    const plat::Point db = mapper.world_to_device(b);
    return std::atan2(double(da.y - db.y), double(db.x - da.x));
}

// An arrow head of the dimension tools at p along radians, with a leader line
// of leader pixels along the same direction when leader > 0.
// colour is unmapped: the painter maps it.
void draw_dimension_arrow(CAnnotationPainter& painter, plat::Dc& dc, GKT_ViewMapper& mapper, const DPoint& p,
                          double radians, plat::Colour colour, int leader) {
    painter.draw_arrow_at(dc, p, radians, mapper, colour, mapper.get_symbol_scale(),
                          CMeasure::kArrowAlongInches * CMeasure_DimLength::kArrowFactor,
                          CMeasure::kArrowAcrossInches * CMeasure_DimLength::kArrowFactor);
    if (leader <= 0) return;
    const plat::Point d = mapper.world_to_device(p);
    dc.MoveTo(d);
    // The sine is subtracted because device y grows downwards while radians counts with y up.
    dc.LineTo(int(std::lround(d.x + leader * std::cos(radians))), int(std::lround(d.y - leader * std::sin(radians))));
}

void draw_world_line(plat::Dc& dc, const GKT_ViewMapper& mapper, const DPoint& a, const DPoint& b) {
    dc.MoveTo(mapper.world_to_device(a));
    dc.LineTo(mapper.world_to_device(b));
}

plat::Pen stylized_pen(int style, int width, plat::Colour colour) {
    GKT_StylizedPen pen;
    // Falls back to a plain solid pen of the same width and colour when the style cannot be
    // created.
    if (!pen.create(style, width, colour)) pen.create(plat::PS_SOLID, width, colour);
    return pen.pen();
}

// Draws the label box and text as the dimension tools show it.
void draw_dimension_label(const CMeasure& tool, CLabelPainter& painter, plat::Dc& dc, GKT_ViewMapper& mapper,
                          const std::string& label, const DPoint& at, bool filled, plat::Colour fill) {
    // An outlined label is filled even when filled is off. Both colours arrive unmapped and are
    // mapped here, and the painter must already have been set up with PrepareMeasureLabelPainter.
    painter.SetNoFill(!(filled || tool.GetTextOutline()));
    painter.SetNoBorder(!tool.GetTextOutline());
    painter.DrawLabel(dc, mapper, label, at, 0, mapper.map_colour(tool.GetTextColor()), mapper.map_colour(fill),
                      CAnnotationPainter::kCodeCentred);
}

// Tests in device pixels, with the edges of the pick box counting as hits.
bool pick_box_holds(const GKT_ViewMapper& mapper, const DPoint& vertex, plat::Point device_point) {
    const plat::Rect box = mapper.get_pick_box(device_point.x, device_point.y);
    const plat::Point v = mapper.world_to_device(vertex);
    return v.x >= box.left && v.x <= box.right && v.y >= box.top && v.y <= box.bottom;
}

bool pick_window_meets(const CEntity& entity, GKT_ViewMapper* mapper, plat::Point device_point) {
    DPoint a, b;
    // The two corners are sorted before the call, because intersects_window takes them as top,
    // left, bottom, right with world y up.
    mapper->get_pick_window(device_point.x, device_point.y, a, b);
    return entity.intersects_window(std::max(a.y, b.y), std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x),
                                    mapper, nullptr);
}

// The cursor that follows a line's direction on screen (world y up).
int diagonal_cursor(const DPoint& a, const DPoint& b) {
    // Equal signs mean the line rises to the right. Level and upright lines give a product of 0
    // and take the other diagonal.
    return (b.x - a.x) * (b.y - a.y) > 0.0 ? plat::IDC_SIZENESW : plat::IDC_SIZENWSE;
}

}  // namespace

CMeasure_DimLength::CMeasure_DimLength(int style) {
    m_tool_code = kToolDimLength;
    m_short_type_name = "DimLength";
    m_arrow_at_head = true;
    m_arrow_at_tail = true;
    set_closed(true);
    m_num_decimal_places = 3;
    m_is_filled = true;
    m_fill_colour = plat::rgb(255, 255, 255);
    m_is_behind_text_line = true;
    m_is_extension_line = true;
    m_is_dimension_primary_line = true;
    m_is_exterior_line = false;
    SetDimensionStyle(style);
}

CMeasure_DimLength::~CMeasure_DimLength() = default;

// Pads with points at the origin and leaves existing vertices alone. The padding has no meaning of
// its own, so each new vertex needs its real value before it is used.
void CMeasure_DimLength::ensure_vertices(int count) {
    while (get_vertex_count() < count) append_point(0.0, 0.0);
}

// The offset is not stored but worked out again from vertex 3, which makes that vertex the sole
// record of where the line lies.
double CMeasure_DimLength::GetDimensionOffset() const {
    if (get_vertex_count() < 4) return 0.0;
    return DimensionOffset(m_dimension_style, get_vertex_point(0), get_vertex_point(1), get_vertex_point(3));
}

double CMeasure_DimLength::GetMeasuredValue() const {
    if (get_vertex_count() < 2) return 0.0;
    // The measured value does not depend on the offset, so 0 serves and vertex 3 need not exist
    // yet.
    return DimensionLineFor(m_dimension_style, get_vertex_point(0), get_vertex_point(1), 0.0).value;
}

std::string CMeasure_DimLength::GetLabel(const GKT_ViewMapper* mapper) const {
    const GKT_Units* units = mapper ? mapper->get_units() : nullptr;
    std::string unit;
    if (units) {
        // The space separates number and unit. Without a mapper or its units the suffix stays
        // empty and the label shows the bare number.
        unit = " ";
        unit += units->length_label(kUnitWord);
    }
    return ComposeLabel(FormatDimensionValue(GetMeasuredValue(), m_num_decimal_places, m_is_dimension_units, unit));
}

void CMeasure_DimLength::SetDimensionPoint(double x, double y) {
    if (get_vertex_count() < 2) return;
    DPoint v3;
    // Checked before the vertex list grows, so a rejected point leaves the vertices as they were.
    if (!DimensionPointFor(m_dimension_style, get_vertex_point(0), get_vertex_point(1), {x, y}, v3)) return;
    // Starting from two or three vertices this also creates vertex 2 or leaves the entered point
    // there; draw later overwrites it with the end of the dimension line.
    ensure_vertices(4);
    set_vertex(3, v3.x, v3.y);
}

void CMeasure_DimLength::place_entered_point() {
    // Exactly three vertices means the third is still the raw entered point. Once
    // SetDimensionPoint has stored vertex 3 the count is four or more, so repeated calls do
    // nothing.
    if (get_vertex_count() != 3) return;
    const DPoint entered = get_vertex_point(2);
    SetDimensionPoint(entered.x, entered.y);
}

void CMeasure_DimLength::SetInProgress(bool flag) {
    // Must happen before entry ends: GetDimensionOffset reads vertex 3, and a third point left at
    // index 2 would be ignored.
    if (!flag) place_entered_point();
    CMeasure::SetInProgress(flag);
}

// Re-centres vertex 3 after an end has moved; the new ends are read from the tool, the old ones
// come from the caller. Horizontal and vertical keep the line at its old y or x, while aligned
// keeps its signed distance. Ends (0,0) and (4,0) with v3 (2,3) have offset 3; moving the second
// end to (0,4) puts v3 at (-3,2).
void CMeasure_DimLength::replace_dimension_point(const DPoint& old0, const DPoint& old1, const DPoint& old3) {
    if (get_vertex_count() < 4) return;
    const DPoint p0 = get_vertex_point(0);
    const DPoint p1 = get_vertex_point(1);
    const DPoint mid{(p0.x + p1.x) / 2.0, (p0.y + p1.y) / 2.0};
    if (m_dimension_style == kDimHorizontal) {
        set_vertex(3, mid.x, old3.y);
    } else if (m_dimension_style == kDimVertical) {
        set_vertex(3, old3.x, mid.y);
    } else {
        const double offset = DimensionOffset(kDimAligned, old0, old1, old3);
        const CDimensionLine line = DimensionLineFor(kDimAligned, p0, p1, offset);
        set_vertex(3, (line.v4.x + line.v2.x) / 2.0, (line.v4.y + line.v2.y) / 2.0);
    }
}

// Dragging vertex 3 slides only the dimension line and bypasses the base class. Dragging an end
// goes through CPolyLine, after which vertex 3 is set again to suit the new span.
int CMeasure_DimLength::drag_grip_to(double x, double y) {
    const int picked = get_picked_grip();
    if (picked == 3 && get_vertex_count() >= 4) {
        SetDimensionPoint(x, y);
        return 0;
    }
    if (get_vertex_count() < 2) return CPolyLine::drag_grip_to(x, y);
    // Copies taken before the base class moves anything; the old offset cannot be worked out
    // afterwards.
    const DPoint old0 = get_vertex_point(0);
    const DPoint old1 = get_vertex_point(1);
    const DPoint old3 = get_vertex_count() >= 4 ? get_vertex_point(3) : DPoint{};
    const int result = CPolyLine::drag_grip_to(x, y);
    if (picked == kPickedWholePolyline) return result;  // every vertex moved alike
    replace_dimension_point(old0, old1, old3);
    return result;
}

bool CMeasure_DimLength::hit_grip(GKT_ViewMapper* mapper, plat::Point device_point) {
    if (!mapper) return false;
    // Vertices 2 and 4 are left out because draw derives them. The ends and the line handle are
    // tried before the whole tool, since a click on an end usually meets the line as well. A miss
    // leaves the earlier picked grip in place.
    for (int i : {0, 1, 3}) {
        if (i < get_vertex_count() && pick_box_holds(*mapper, get_vertex_point(i), device_point)) {
            set_picked_grip(i);
            return true;
        }
    }
    if (::pick_window_meets(*this, mapper, device_point)) {
        set_picked_grip(kPickedWholePolyline);
        return true;
    }
    return false;
}

int CMeasure_DimLength::get_grip_cursor(GKT_ViewMapper* mapper, plat::Point device_point) const {
    if (!mapper) return kArrowCursor;
    const int n = get_vertex_count();
    if (n >= 4 && pick_box_holds(*mapper, get_vertex_point(3), device_point)) {
        // A horizontal dimension line can only move up and down, a vertical one only sideways, and
        // the cursor shows that.
        if (m_dimension_style == kDimHorizontal) return plat::IDC_SIZENS;
        if (m_dimension_style == kDimVertical) return plat::IDC_SIZEWE;
        return diagonal_cursor(get_vertex_point(0), get_vertex_point(1));
    }
    for (int i : {0, 1}) {
        if (i < n && pick_box_holds(*mapper, get_vertex_point(i), device_point))
            return n == 2 ? diagonal_cursor(get_vertex_point(0), get_vertex_point(1)) : int(plat::IDC_SIZENESW);
    }
    return ::pick_window_meets(*this, mapper, device_point) ? int(plat::IDC_SIZEALL) : kArrowCursor;
}

// While one end is dragged, the other end is the single anchor. The condition matches the one in
// get_anchor and the two must stay in step.
int CMeasure_DimLength::get_anchor_count() const {
    const int picked = get_picked_grip();
    return (picked == 0 || picked == 1) && get_vertex_count() >= 2 ? 1 : 0;
}

DPoint CMeasure_DimLength::get_anchor(int) const {
    const int picked = get_picked_grip();
    if ((picked != 0 && picked != 1) || get_vertex_count() < 2) return UndefinedPoint();
    return get_vertex_point(picked == 0 ? 1 : 0);
}

// Arrows, leaders and the label can reach beyond the vertices, so the base rectangle is widened on
// all four sides.
void CMeasure_DimLength::get_redraw_rect(plat::Rect& rect, GKT_ViewMapper* mapper, plat::Wnd* window) const {
    CMeasure::get_redraw_rect(rect, mapper, window);
    rect.left -= kRedrawMargin;
    rect.top -= kRedrawMargin;
    rect.right += kRedrawMargin;
    rect.bottom += kRedrawMargin;
}

// The constructor closes the polyline, yet the tool has no interior to pick; hits come from its
// grips and lines.
bool CMeasure_DimLength::contains_point(GKT_Context*, double, double, bool) const { return false; }

void CMeasure_DimLength::SetExtraPoints(const CPointList& points, bool extension_line, bool primary_line,
                                        int dimension_style) {
    // Points are stored from vertex 2 on, so points[0] becomes vertex 2 and points[1] becomes
    // vertex 3, the one that positions the line. The measured ends are not touched.
    for (std::size_t i = 0; i < points.get_count(); ++i)
        set_vertex_at_grow(int(i) + 2, points[i].x, points[i].y, kVertexFlagsFromPoint, -1);
    m_is_extension_line = extension_line;
    m_is_dimension_primary_line = primary_line;
    SetDimensionStyle(dimension_style);
}

void CMeasure_DimLength::SetDimensionOptions(int convert_to_inches, int decimals, bool swap_arrows,
                                             bool behind_text_line) {
    m_convert_to_inches = convert_to_inches;
    m_num_decimal_places = decimals;
    m_swap_arrows = swap_arrows;
    m_is_behind_text_line = behind_text_line;
}

// Not a pure paint call: it stores an entered point, rewrites vertices 2 and 4 and updates
// m_arrows_outside. The early returns come before the dc is changed, and both later exits restore
// its pen and background mode.
void CMeasure_DimLength::draw(plat::Dc& dc, GKT_ViewMapper* mapper) {
    m_arrows_outside = false;
    // While entered, the rubber-band point shows where the dimension line goes.
    if (IsInProgress()) place_entered_point();
    if (IsHidden() || !mapper || get_vertex_count() < 2) return;
    const DPoint p0 = get_vertex_point(0);
    const DPoint p1 = get_vertex_point(1);
    if (p0.is_equal(p1)) return;
    // Both forms are needed: the arrow painter maps the colour itself, while pens take the mapped
    // one.
    const plat::Colour tool_colour = MeasureToolColour(*this);
    const plat::Colour colour = mapper->map_colour(tool_colour);
    const int old_mode = dc.SetBkMode(plat::TRANSPARENT);
    const plat::Pen old_pen = dc.GetPen();
    const int line_width = mapper->get_draw_context().get_device_width(m_line_weight);
    // Without vertex 3 there is no dimension line yet, so just the measured line is drawn.
    if (get_vertex_count() < 4) {
        dc.SelectObject(stylized_pen(m_pen_line_style, line_width, colour));
        draw_world_line(dc, *mapper, p0, p1);
        dc.SelectObject(old_pen);
        dc.SetBkMode(old_mode);
        return;
    }

    const CDimensionLine line = DimensionLineFor(m_dimension_style, p0, p1, GetDimensionOffset());
    // Vertices 2 and 4 are refreshed from 0, 1 and 3 at each full draw, so values set on them
    // elsewhere do not last.
    ensure_vertices(5);
    set_vertex(2, line.v2.x, line.v2.y);
    set_vertex(4, line.v4.x, line.v4.y);
    const DPoint v3 = get_vertex_point(3);
    const std::string label = GetLabel(mapper);

    const plat::Pen solid{plat::PS_SOLID, mapper->get_draw_context().get_device_width(1), colour};
    dc.SelectObject(solid);
    CLabelPainter painter;
    PrepareMeasureLabelPainter(*this, painter);
    plat::Rect box;
    // An empty label or a failed measurement counts as no label: the dimension line is then drawn
    // unbroken and no text follows.
    const bool has_label = !label.empty() && painter.GetLabelBox(dc, *mapper, label, v3, 0,
                                                                 CAnnotationPainter::kCodeCentred, box);
    int leader = 0;
    if (has_label) {
        const WorldBox wb = world_box_of(*mapper, box);
        const double half_w = (wb.right - wb.left) / 2.0;
        const double half_h = (wb.top - wb.bottom) / 2.0;
        DPoint gap1, gap2;
        DimensionLabelGap(m_dimension_style, line, v3, half_w, half_h, gap1, gap2);
        const double room = std::hypot(gap1.x - line.v4.x, gap1.y - line.v4.y);
        if (2.0 * half_h > room) {
            m_arrows_outside = true;
            leader = int(kLeaderFactor * (box.bottom - box.top));
        } else if (m_is_behind_text_line) {
            draw_world_line(dc, *mapper, line.v4, gap1);
            draw_world_line(dc, *mapper, gap2, line.v2);
        }
    } else if (m_is_behind_text_line) {
        draw_world_line(dc, *mapper, line.v4, line.v2);
    }

    if (m_is_extension_line) {
        dc.SelectObject(plat::Pen{plat::PS_DOT, mapper->get_draw_context().get_device_width(1),
                                  mapper->map_colour(plat::rgb(192, 192, 192))});
        // Each measured end joins the line end built from it: p1 with v2, p0 with v4.
        draw_world_line(dc, *mapper, p1, line.v2);
        draw_world_line(dc, *mapper, p0, line.v4);
    }
    if (m_is_dimension_primary_line) {
        dc.SelectObject(stylized_pen(m_pen_line_style, line_width, colour));
        draw_world_line(dc, *mapper, p0, p1);
    }

    // The extension and primary line blocks may have selected their own pens, so the solid one is
    // selected again for the strokes and leaders.
    dc.SelectObject(solid);
    const DPoint mm = mapper->mm_to_world(&dc, 2.0, 2.0);
    // Strokes cross each line end by e to either side. The absolute values drop the sign that a
    // flipped axis gives the conversion.
    const DPoint e{line.direction.x * std::fabs(mm.x), line.direction.y * std::fabs(mm.y)};
    for (const DPoint& end : {line.v4, line.v2})
        draw_world_line(dc, *mapper, {end.x - e.x, end.y - e.y}, {end.x + e.x, end.y + e.y});

    // Half a turn makes each arrow point away from the other end instead of towards it.
    const double turn = m_arrows_outside ? kPi : 0.0;
    // Leaders replace the dropped dimension line, so they appear only when that line is switched
    // on.
    const int leader_length = m_arrows_outside && m_is_behind_text_line ? leader : 0;
    if (m_arrow_at_tail)
        draw_dimension_arrow(m_painter, dc, *mapper, line.v2, device_angle(*mapper, line.v2, line.v4) + turn, tool_colour,
                             leader_length);
    if (m_arrow_at_head)
        draw_dimension_arrow(m_painter, dc, *mapper, line.v4, device_angle(*mapper, line.v4, line.v2) + turn, tool_colour,
                             leader_length);

    // Drawn after the lines, so that a filled label covers what runs beneath it.
    if (has_label)
        draw_dimension_label(*this, painter, dc, *mapper, label,
                             {(line.v2.x + line.v4.x) / 2.0, (line.v2.y + line.v4.y) / 2.0}, m_is_filled,
                             m_fill_colour);

    if (get_grip_edit()) {
        // The same three vertices that hit_grip offers.
        for (const DPoint& p : {v3, p0, p1}) {
            const plat::Point d = mapper->world_to_device(p);
            CEntity::draw_square_marker(dc, d.x, d.y, kGripMarkerHalf);
        }
    }
    dc.SelectObject(old_pen);
    dc.SetBkMode(old_mode);
}

CMeasure_DimAngle::CMeasure_DimAngle() {
    m_tool_code = kToolDimAngle;
    m_short_type_name = "DimAngle";
    m_arrow_at_head = false;
    m_arrow_at_tail = false;
    m_is_dimension_units = true;
    m_num_decimal_places = 0;
    m_is_behind_text_line = true;
    m_is_dimension_primary_line = true;
    m_is_exterior_line = false;
    m_is_filled = true;
    m_fill_colour = plat::rgb(255, 255, 255);
    // Vertex 2 exists from the start but is marked undefined, so the count alone does not tell
    // whether the second arm has been placed. Code that reads it must test IsUndefinedPoint.
    set_vertex_at_grow(2, kUndefinedCoord, kUndefinedCoord, kVertexFlagsFromPoint, -1);
}

CMeasure_DimAngle::~CMeasure_DimAngle() = default;

double CMeasure_DimAngle::GetMeasuredAngle() const {
    if (get_vertex_count() < 3 || IsUndefinedPoint(get_vertex_point(2))) return 0.0;
    return AngleBetweenArms(get_vertex_point(0), get_vertex_point(1), get_vertex_point(2));
}

// The degree sign follows the number directly, without the space that a length unit gets.
std::string CMeasure_DimAngle::GetLabel() const {
    return ComposeLabel(FormatDimensionValue(GetMeasuredAngle(), m_num_decimal_places, m_is_dimension_units,
                                             kDegreeSign));
}

// Rebuilds the stored arc only when its start, end, radius or centre has changed. True means the
// arc is usable, whether or not it was rebuilt; false leaves the earlier arc in place.
bool CMeasure_DimAngle::UpdateArc() {
    if (get_vertex_count() < 3 || IsUndefinedPoint(get_vertex_point(2))) return false;
    CAngleArc arc;
    arc.points.set_expected_count(kAngleArcPoints);
    if (!ComputeAngleArc(get_vertex_point(0), get_vertex_point(1), get_vertex_point(2), arc)) return false;
    const DPoint apex = get_vertex_point(1);
    if (arc.start == m_arc_start && arc.end == m_arc_end && arc.radius == m_arc_radius && apex.x == m_arc_centre_x &&
        apex.y == m_arc_centre_y)
        return true;
    m_arc = std::move(arc);
    // Read from m_arc, since arc has just been moved from.
    m_arc_start = m_arc.start;
    m_arc_end = m_arc.end;
    m_arc_radius = m_arc.radius;
    m_arc_centre_x = apex.x;
    m_arc_centre_y = apex.y;
    return true;
}

// Tests the chords of the stored arc without refreshing it, so picking sees the arc as the latest
// UpdateArc left it. A radius of kUndefinedCoord marks that there is none.
bool CMeasure_DimAngle::arc_meets_window(double top, double left, double bottom, double right) const {
    if (m_arc_radius == kUndefinedCoord) return false;
    for (std::size_t i = 1; i < m_arc.points.get_count(); ++i) {
        const DPoint& a = m_arc.points[i - 1];
        const DPoint& b = m_arc.points[i];
        if (SegmentMeetsBox(a.x, a.y, b.x, b.y, left, bottom, right, top)) return true;
    }
    return false;
}

bool CMeasure_DimAngle::intersects_window(double top, double left, double bottom, double right,
                                          GKT_ViewMapper* mapper, plat::Wnd* window) const {
    if (arc_meets_window(top, left, bottom, right)) return true;
    // Until the second arm is placed only the first can be tested; the undefined coordinates must
    // not enter the base test as a real point.
    if (get_vertex_count() >= 3 && IsUndefinedPoint(get_vertex_point(2))) {
        const DPoint a = get_vertex_point(0);
        const DPoint b = get_vertex_point(1);
        return SegmentMeetsBox(a.x, a.y, b.x, b.y, left, bottom, right, top);
    }
    return CMeasure::intersects_window(top, left, bottom, right, mapper, window);
}

int CMeasure_DimAngle::get_grip_cursor(GKT_ViewMapper* mapper, plat::Point device_point) const {
    if (mapper) {
        DPoint a, b;
        mapper->get_pick_window(device_point.x, device_point.y, a, b);
        if (arc_meets_window(std::max(a.y, b.y), std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x)))
            return plat::IDC_SIZEALL;
    }
    return CMeasure::get_grip_cursor(mapper, device_point);
}

bool CMeasure_DimAngle::hit_grip(GKT_ViewMapper* mapper, plat::Point device_point) {
    if (mapper) {
        DPoint a, b;
        mapper->get_pick_window(device_point.x, device_point.y, a, b);
        // The arc is tried before the vertices, and a hit on it picks the whole tool.
        if (arc_meets_window(std::max(a.y, b.y), std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x))) {
            set_picked_grip(kPickedWholePolyline);
            return true;
        }
    }
    return CPolyLine::hit_grip(mapper, device_point);
}

void CMeasure_DimAngle::get_redraw_rect(plat::Rect& rect, GKT_ViewMapper* mapper, plat::Wnd*) const {
    rect = {0, 0, 0, 0};
    if (!mapper || get_vertex_count() < 2) return;
    int left = INT32_MAX, top = INT32_MAX, right = INT32_MIN, bottom = INT32_MIN;
    for (int i = 0; i < std::min(3, get_vertex_count()); ++i) {
        // An undefined vertex would stretch the rectangle to a meaningless coordinate.
        if (IsUndefinedPoint(get_vertex_point(i))) continue;
        const plat::Point p = mapper->world_to_device(get_vertex_point(i));
        left = std::min(left, p.x);
        right = std::max(right, p.x);
        top = std::min(top, p.y);
        bottom = std::max(bottom, p.y);
    }
    // The margin is in pixels and grows by the size of a sample label, because the real one is
    // centred on the arc and can stick out past the vertices. A sample of 60 by 16 gives margins
    // of 98 and 54; without a dc the fixed part remains.
    int grow_x = 38;
    int grow_y = 38;
    if (plat::Dc* dc = mapper->get_dc()) {
        CLabelPainter painter;
        PrepareMeasureLabelPainter(*this, painter);
        plat::Rect sample;
        if (painter.GetLabelBox(*dc, *mapper, "188.80", get_vertex_point(1), 0, CAnnotationPainter::kCodeCentred,
                                sample)) {
            grow_x += sample.right - sample.left;
            grow_y += sample.bottom - sample.top;
        }
    }
    rect = {left - grow_x, top - grow_y, right + grow_x, bottom + grow_y};
}

// points[0] becomes vertex 2, the end of the second arm. The extension line and style arguments
// have no use for an angle.
void CMeasure_DimAngle::SetExtraPoints(const CPointList& points, bool, bool primary_line, int) {
    for (std::size_t i = 0; i < points.get_count(); ++i)
        set_vertex_at_grow(int(i) + 2, points[i].x, points[i].y, kVertexFlagsFromPoint, -1);
    m_is_dimension_primary_line = primary_line;
}

void CMeasure_DimAngle::SetDimensionOptions(int, int decimals, bool swap_arrows, bool behind_text_line) {
    m_swap_arrows = swap_arrows;
    m_num_decimal_places = decimals;
    m_is_behind_text_line = behind_text_line;
}

// Draws the arms first, then the arc with its arrows, and the label over them. With the second arm
// undefined, or of zero length so that UpdateArc fails, the arc, arrows and label are left out.
void CMeasure_DimAngle::draw(plat::Dc& dc, GKT_ViewMapper* mapper) {
    m_arrows_outside = false;
    if (IsHidden() || !mapper || get_vertex_count() < 3) return;
    const DPoint a = get_vertex_point(0);
    const DPoint apex = get_vertex_point(1);
    if (a.is_equal(apex)) return;
    const DPoint b = get_vertex_point(2);
    const bool has_second = !IsUndefinedPoint(b);
    const plat::Colour tool_colour = MeasureToolColour(*this);
    const plat::Colour colour = mapper->map_colour(tool_colour);
    const int old_mode = dc.SetBkMode(plat::TRANSPARENT);
    const plat::Pen old_pen = dc.GetPen();

    if (m_is_dimension_primary_line) {
        dc.SelectObject(
            stylized_pen(m_pen_line_style, mapper->get_draw_context().get_device_width(m_line_weight), colour));
        draw_world_line(dc, *mapper, apex, a);
        if (has_second) draw_world_line(dc, *mapper, apex, b);
    }

    if (has_second && UpdateArc()) {
        const std::string label = GetLabel();
        // The label sits in the middle of the arc, on the bisector.
        const DPoint at{apex.x + m_arc.radius * std::cos(m_arc.bisector), apex.y + m_arc.radius * std::sin(m_arc.bisector)};
        CLabelPainter painter;
        PrepareMeasureLabelPainter(*this, painter);
        plat::Rect box;
        const bool has_label =
            !label.empty() && painter.GetLabelBox(dc, *mapper, label, at, 0, CAnnotationPainter::kCodeCentred, box);
        const WorldBox wb = has_label ? world_box_of(*mapper, box) : WorldBox{0.0, 0.0, 0.0, 0.0};
        auto segment_visible = [&](std::size_t i) {
            // A segment is dropped when either of its ends lies inside the label box, which leaves
            // the gap for the text.
            return !has_label || (!wb.holds(m_arc.points[i - 1]) && !wb.holds(m_arc.points[i]));
        };
        double visible = 0.0;
        for (std::size_t i = 1; i < m_arc.points.get_count(); ++i)
            if (segment_visible(i))
                visible += std::hypot(m_arc.points[i].x - m_arc.points[i - 1].x,
                                      m_arc.points[i].y - m_arc.points[i - 1].y);
        int leader = 0;
        // Compares the arc length left beside the label with 1.6 label widths. A label 5 wide
        // needs 8: with 7 visible the arrows go outside and the arc is not drawn, with 9 they stay
        // inside.
        if (has_label && 1.6 * (wb.right - wb.left) > visible) {
            m_arrows_outside = true;
            leader = int(kLeaderFactor * (box.right - box.left));
        } else if (m_is_behind_text_line) {
            dc.SelectObject(plat::Pen{plat::PS_DOT, mapper->get_draw_context().get_device_width(1), colour});
            for (std::size_t i = 1; i < m_arc.points.get_count(); ++i)
                if (segment_visible(i)) draw_world_line(dc, *mapper, m_arc.points[i - 1], m_arc.points[i]);
        }

        dc.SelectObject(plat::Pen{plat::PS_SOLID, mapper->get_draw_context().get_device_width(1), colour});
        const std::size_t last = m_arc.points.get_count() - 1;
        const DPoint& start = m_arc.points[0];
        // The neighbouring point gives the direction of the arc at its end, which the arrow
        // follows.
        const DPoint& start_in = m_arc.points[1];
        const DPoint& end = m_arc.points[last];
        const DPoint& end_in = m_arc.points[last - 1];
        const double turn = m_arrows_outside ? kPi : 0.0;
        const int leader_length = m_arrows_outside && m_is_behind_text_line ? leader : 0;
        // Keeps the head arrow on the arm of vertex 0 and the tail arrow on that of vertex 2,
        // whichever arm the counter-clockwise arc starts from.
        const bool first_at_start = m_arc.first_arm_at_start;
        if (m_arrow_at_head) {
            const DPoint& p = first_at_start ? start : end;
            const DPoint& q = first_at_start ? start_in : end_in;
            draw_dimension_arrow(m_painter, dc, *mapper, p, device_angle(*mapper, p, q) + turn, tool_colour, leader_length);
        }
        if (m_arrow_at_tail) {
            const DPoint& p = first_at_start ? end : start;
            const DPoint& q = first_at_start ? end_in : start_in;
            draw_dimension_arrow(m_painter, dc, *mapper, p, device_angle(*mapper, p, q) + turn, tool_colour, leader_length);
        }
        if (has_label) draw_dimension_label(*this, painter, dc, *mapper, label, at, m_is_filled, m_fill_colour);
    }

    if (get_grip_edit()) {
        // The check at the top guarantees three vertices, but the third may still be undefined and
        // then gets no marker.
        for (int i = 0; i < 3; ++i) {
            if (IsUndefinedPoint(get_vertex_point(i))) continue;
            const plat::Point d = mapper->world_to_device(get_vertex_point(i));
            CEntity::draw_square_marker(dc, d.x, d.y, kGripMarkerHalf);
        }
    }
    dc.SelectObject(old_pen);
    dc.SetBkMode(old_mode);
}
