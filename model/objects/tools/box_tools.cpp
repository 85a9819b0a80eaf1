/*
 * Implements box-shaped drawing tools: a rectangle, an ellipse or arc, and a frame with scales
 * along its sides. Vertices 0 and 1 are opposite corners in world units, in any order, and the
 * shape is worked out from them on demand. Drawing and picking take the second corner from
 * GetBoxCorner, which applies the square constraint, and not from vertex 1. In an edit, hit_grip
 * stores the picked handle and drag_grip_to then acts on it, so the hit test has to come first.
 * The circle and the axes reuse the rectangle's corners, handles and dragging.
 */
#include "model/objects/tools/box_tools.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <string>

#include "framework/core/dense_solvers.h"
#include "framework/entities/view_mapper.h"
#include "model/objects/tools/label_painter.h"
#include "model/objects/tools/line_tools.h"
#include "model/objects/tools/ruler.h"
#include "plat/gdi.h"
#include "plat/text.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
// Pixels added around the box for a repaint, as the pen's width and the handle markers reach
// outside it.
constexpr int kRedrawMargin = 38;
constexpr int kHandleMarkerHalf = 3;

// World y runs up and device y down, and a box may be drawn in any direction, so the mapped
// corners must be sorted before use as a rectangle.
plat::Rect normalised(plat::Point a, plat::Point b) {
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

plat::Rect inflated(plat::Rect r, int dx, int dy) { return {r.left - dx, r.top - dy, r.right + dx, r.bottom + dy}; }

// All four edges count as inside, the right and bottom ones too.
bool rect_holds(const plat::Rect& r, plat::Point p) {
    return p.x >= r.left && p.x <= r.right && p.y >= r.top && p.y <= r.bottom;
}

// The window's corners as world values: top is the largest y, bottom the smallest.
struct WorldWindow {
    // The order matters: intersects_window fills this by position from its own top, left, bottom,
    // right.
    double top, left, bottom, right;
    bool holds(double x, double y) const { return x >= left && x <= right && y >= bottom && y <= top; }
};

}  // namespace

// ---------------------------------------------------------------------------
// CMeasure_Rectangle

CMeasure_Rectangle::CMeasure_Rectangle() {
    m_tool_code = kToolRectangle;
    m_short_type_name = "Rectangle";
    m_is_filled = false;
    remove_all_vertices();
    // Both vertices exist from the start, so methods that need two corners work at once. The box
    // has no height yet: with m_square off, IsDegenerate is true until a corner moves.
    set_vertex_at_grow(0, 0.0, 0.0, kVertexFlagsFromPoint, -1);
    set_vertex_at_grow(1, 1.0, 0.0, kVertexFlagsFromPoint, -1);
}

CMeasure_Rectangle::~CMeasure_Rectangle() = default;

void CMeasure_Rectangle::set_grip_edit(bool editing) {
    CMeasure::set_grip_edit(editing);
    // Without this the next edit could begin with a handle left over from the last one.
    if (!editing) m_picked_handle = kBoxWholeHandle;
}

// The corner opposite vertex 0 as drawn. With m_square on, the longer side is used both ways and
// each direction keeps its sign: from (0, 0) to (3, -5) the side is 5 and the corner (5, -5). A
// zero difference counts as positive. The stored vertex does not change. With one vertex that
// vertex is returned, with none the origin.
DPoint CMeasure_Rectangle::GetBoxCorner() const {
    if (get_vertex_count() < 2) return get_vertex_count() ? get_vertex_point(0) : DPoint{0.0, 0.0};
    const DPoint a = get_vertex_point(0);
    const DPoint b = get_vertex_point(1);
    if (!m_square) return b;
    const double dx = b.x - a.x;
    const double dy = b.y - a.y;
    const double side = std::max(std::fabs(dx), std::fabs(dy));
    return {a.x + (dx < 0.0 ? -side : side), a.y + (dy < 0.0 ? -side : side)};
}

// Tests the box as drawn: with m_square on, (0, 0) to (4, 0) becomes 4 by 4 and is not degenerate.
bool CMeasure_Rectangle::IsDegenerate() const {
    if (get_vertex_count() < 2) return true;
    const DPoint a = get_vertex_point(0);
    const DPoint b = GetBoxCorner();
    return a.x == b.x || a.y == b.y;
}

// Handles run round the box from vertex 0: even numbers are corners, odd ones the middles of
// sides, and 4 lies opposite 0. For (0, 0) and (4, 2), handle 2 is (4, 0), 3 is (4, 1) and 6 is
// (0, 2). The numbers follow the vertices and not the screen, so handle 0 may be any corner of the
// drawn box.
DPoint CMeasure_Rectangle::GetHandlePoint(int index) const {
    const DPoint a = get_vertex_count() ? get_vertex_point(0) : DPoint{0.0, 0.0};
    const DPoint b = GetBoxCorner();
    const double mx = (a.x + b.x) / 2.0;
    const double my = (a.y + b.y) / 2.0;
    switch (index) {
        case 1: return {mx, a.y};
        case 2: return {b.x, a.y};
        case 3: return {b.x, my};
        case 4: return b;
        case 5: return {mx, b.y};
        case 6: return {a.x, b.y};
        case 7: return {a.x, my};
        default: return a;
    }
}

// Without fill or hatching only the outline can be picked, and clicks in the interior go through.
bool CMeasure_Rectangle::IsAreaPickable() const { return m_is_filled || m_is_hatched_interior; }

plat::Rect CMeasure_Rectangle::GetDeviceBox(const GKT_ViewMapper& mapper) const {
    return normalised(mapper.world_to_device(GetHandlePoint(0)), mapper.world_to_device(GetBoxCorner()));
}

// Returns how many handles lie near p and puts the lowest of them in first, or kBoxWholeHandle if
// there is none. Several are near at once when the box is small on the screen.
int CMeasure_Rectangle::NearHandles(const GKT_ViewMapper& mapper, plat::Point p, int& first) const {
    int count = 0;
    first = kBoxWholeHandle;
    for (int i = 0; i < 8; ++i) {
        if (!mapper.is_near(GetHandlePoint(i), p.x, p.y)) continue;
        if (count++ == 0) first = i;
    }
    return count;
}

// Each side is a band reaching k pixels to both sides of its line and past its ends. If k were 4,
// in a box from 100 to 200 both ways the point (150, 103) would meet the top side and (150, 150)
// none.
bool CMeasure_Rectangle::PickWindowMeetsSides(const GKT_ViewMapper& mapper, plat::Point p) const {
    const plat::Rect box = GetDeviceBox(mapper);
    const int k = GKT_ViewMapper::kPickPixels;
    const bool in_x = p.x >= box.left - k && p.x <= box.right + k;
    const bool in_y = p.y >= box.top - k && p.y <= box.bottom + k;
    return (in_x && (std::abs(p.y - box.top) <= k || std::abs(p.y - box.bottom) <= k)) ||
           (in_y && (std::abs(p.x - box.left) <= k || std::abs(p.x - box.right) <= k));
}

bool CMeasure_Rectangle::DeviceBoxHolds(const GKT_ViewMapper& mapper, plat::Point p) const {
    return rect_holds(GetDeviceBox(mapper), p);
}

bool CMeasure_Rectangle::hit_grip(GKT_ViewMapper* mapper, plat::Point p) {
    if (!mapper || get_vertex_count() < 2) return false;
    int first = kBoxWholeHandle;
    const int near = NearHandles(*mapper, p, first);
    if (near > 0) {
        // With several handles in reach the choice is unclear, so the drag moves the whole box.
        // That also lets a tiny box be moved at all.
        m_picked_handle = near == 1 ? first : kBoxWholeHandle;
        return true;
    }
    // Set even on a miss, so a handle from an earlier click cannot steer the next drag.
    m_picked_handle = kBoxWholeHandle;
    return PickWindowMeetsSides(*mapper, p) || (IsAreaPickable() && DeviceBoxHolds(*mapper, p));
}

// Repeats the tests of hit_grip in the same order without storing a handle, so the cursor shows
// what a press would do. A change to one belongs in the other.
int CMeasure_Rectangle::get_grip_cursor(GKT_ViewMapper* mapper, plat::Point p) const {
    if (!mapper || get_vertex_count() < 2) return kArrowCursor;
    int first = kBoxWholeHandle;
    const int near = NearHandles(*mapper, p, first);
    if (near > 1) return plat::IDC_SIZEALL;
    if (near == 1) {
        const DPoint a = GetHandlePoint(0);
        const DPoint b = GetBoxCorner();
        // Tells which way the diagonal through handles 0 and 4 runs. From (0, 0) to (4, 2) the
        // product is 8 and it rises to the right; from (0, 2) to (4, 0) it is -8 and it falls.
        // Handles 2 and 6 lie on the other diagonal and get the opposite cursor.
        const bool signs_differ = (b.x - a.x) * (b.y - a.y) < 0.0;
        switch (first) {
            case 1:
            case 5: return plat::IDC_SIZENS;
            case 3:
            case 7: return plat::IDC_SIZEWE;
            case 0:
            case 4: return signs_differ ? plat::IDC_SIZENWSE : plat::IDC_SIZENESW;
            default: return signs_differ ? plat::IDC_SIZENESW : plat::IDC_SIZENWSE;
        }
    }
    if (PickWindowMeetsSides(*mapper, p) || (IsAreaPickable() && DeviceBoxHolds(*mapper, p)))
        return plat::IDC_SIZEALL;
    return kArrowCursor;
}

// Returns 0 when the box was changed and -1 when it was not: too few vertices, no drag origin or
// an unknown handle.
int CMeasure_Rectangle::drag_grip_to(double x, double y) {
    if (get_vertex_count() < 2) return -1;
    if (m_picked_handle == kBoxWholeHandle) {
        const DPoint origin = get_drag_origin();
        if (IsUndefinedPoint(origin)) return -1;
        // The offset is measured from the start of the drag, so it must be applied to the geometry
        // saved then. From origin 5, moves to 6 and 8 shift the box by 3 in all; without the
        // restore they would add up to 1 + 3 = 4.
        if (is_backup_valid()) restore_geometry();
        translate(x - origin.x, y - origin.y);
        return 0;
    }
    // Dragging a handle works on the corners as drawn.
    const DPoint b = GetBoxCorner();
    // The handles belong to the squared corner, so that corner is stored before one of its
    // coordinates is kept. m_square stays on, and the result is squared again when drawn.
    if (m_square) set_vertex(1, b.x, b.y);
    const DPoint a = get_vertex_point(0);
    // Each handle changes just the coordinates it lies on. With (0, 0) and (4, 2), dragging handle
    // 2 to (5, 1) gives (0, 1) and (5, 2). Both corners were copied beforehand, so the cases with
    // two calls do not read a value already changed. A handle may cross the opposite side; the
    // corners are not reordered.
    switch (m_picked_handle) {
        case 0: set_vertex(0, x, y); break;
        case 1: set_vertex(0, a.x, y); break;
        case 2: set_vertex(1, x, b.y); set_vertex(0, a.x, y); break;
        case 3: set_vertex(1, x, b.y); break;
        case 4: set_vertex(1, x, y); break;
        case 5: set_vertex(1, b.x, y); break;
        case 6: set_vertex(1, b.x, y); set_vertex(0, x, a.y); break;
        case 7: set_vertex(0, x, a.y); break;
        default: return -1;
    }
    recalc_extents();
    return 0;
}

// Without a mapper or a second vertex there is no device box, and the base class decides.
void CMeasure_Rectangle::get_redraw_rect(plat::Rect& rect, GKT_ViewMapper* mapper, plat::Wnd* window) const {
    if (!mapper || get_vertex_count() < 2) {
        CMeasure::get_redraw_rect(rect, mapper, window);
        return;
    }
    rect = inflated(GetDeviceBox(*mapper), kRedrawMargin, kRedrawMargin);
}

// Fill wins when both fill and hatching are on. The null brush leaves what lies under the box
// visible.
plat::Brush CMeasure_Rectangle::MakeBoxBrush(const GKT_ViewMapper& mapper) const {
    if (m_is_filled) return plat::Brush::solid(mapper.map_colour(m_fill_colour));
    if (m_is_hatched_interior) return plat::Brush::hatched(m_hatch_style_index, mapper.map_colour(m_fill_colour));
    return plat::Brush::null();
}

// Without an exterior line the null pen keeps the outline from being drawn while the brush still
// fills. A style outside the range PS_SOLID to PS_INSIDEFRAME is drawn solid.
plat::Pen CMeasure_Rectangle::MakeBoxPen(const plat::Dc& dc, const GKT_ViewMapper& mapper) const {
    if (!m_is_exterior_line) return plat::stock_pen(plat::NULL_PEN);
    const int style = m_pen_line_style >= plat::PS_SOLID && m_pen_line_style <= plat::PS_INSIDEFRAME
                          ? m_pen_line_style
                          : plat::PS_SOLID;
    return plat::Pen{style, mapper.scale_to_device(dc, m_line_weight), mapper.map_colour(MeasureToolColour(*this))};
}

void CMeasure_Rectangle::DrawHandleMarkers(plat::Dc& dc, const GKT_ViewMapper& mapper) const {
    if (!get_grip_edit()) return;
    for (int i = 0; i < 8; ++i) {
        const plat::Point p = mapper.world_to_device(GetHandlePoint(i));
        draw_square_marker(dc, p.x, p.y, kHandleMarkerHalf);
    }
}

void CMeasure_Rectangle::draw(plat::Dc& dc, GKT_ViewMapper* mapper) {
    if (!mapper || IsHidden() || get_vertex_count() < 2) return;
    // In transparent mode the gaps of a hatch or a dashed pen show what is beneath instead of the
    // background colour.
    const int old_mode = dc.SetBkMode(plat::TRANSPARENT);
    const plat::Brush old_brush = dc.SelectObject(MakeBoxBrush(*mapper));
    const plat::Pen old_pen = dc.SelectObject(MakeBoxPen(dc, *mapper));
    const plat::Point a = mapper->world_to_device(GetHandlePoint(0));
    const plat::Point b = mapper->world_to_device(GetBoxCorner());
    dc.Rectangle(a.x, a.y, b.x, b.y);
    dc.SelectObject(old_pen);
    dc.SelectObject(old_brush);
    dc.SetBkMode(old_mode);
    // Comes after the caller's pen and brush are back, so the markers do not take on those of the
    // box.
    DrawHandleMarkers(dc, *mapper);
}

bool CMeasure_Rectangle::contains_point(GKT_Context*, double x, double y, bool) const {
    if (!IsAreaPickable() || get_vertex_count() < 2) return false;
    const DPoint a = GetHandlePoint(0);
    const DPoint b = GetBoxCorner();
    return x >= std::min(a.x, b.x) && x <= std::max(a.x, b.x) && y >= std::min(a.y, b.y) && y <= std::max(a.y, b.y);
}

bool CMeasure_Rectangle::intersects_window(double top, double left, double bottom, double right, GKT_ViewMapper*,
                                           plat::Wnd*) const {
    if (get_vertex_count() < 2) return false;
    const DPoint a = GetHandlePoint(0);
    const DPoint b = GetBoxCorner();
    const double x0 = std::min(a.x, b.x), x1 = std::max(a.x, b.x);
    const double y0 = std::min(a.y, b.y), y1 = std::max(a.y, b.y);
    // Edges that only touch count as meeting. World y runs up, so the window lies below the box
    // when its top is less than y0.
    if (right < x0 || left > x1 || top < y0 || bottom > y1) return false;
    if (IsAreaPickable()) return true;
    // An outline only: a window strictly inside the box misses it.
    return !(left > x0 && right < x1 && bottom > y0 && top < y1);
}

void CMeasure_Rectangle::ApplyProperties(CMeasureProperties& p) {
    SetHatchStyleIndex(p.hatch_style_index);
    m_is_filled = MeasureSwitch(p.is_filled);
    m_is_hatched_interior = MeasureSwitch(p.is_hatched_interior);
    m_fill_colour = p.fill_colour;
    m_line_weight = p.line_weight;
    set_line_colour(p.line_colour);
    SetFirstPoint(p.first_point.x, p.first_point.y);
    SetSecondPoint(p.second_point.x, p.second_point.y);
    // Last, because the extents depend on both points set just above.
    recalc_extents();
}

// The box has no label, so only the exterior line flag is used.
void CMeasure_Rectangle::SetLabelOptions(int, bool, bool exterior_line) { m_is_exterior_line = exterior_line; }

// Turns the box as drawn into a plain one. The squared corner must be stored before m_square is
// cleared, or the box would jump back to the raw vertex: (3, -5) from the origin is stored as (5,
// -5).
void CMeasure_Rectangle::NormalizeBox() {
    if (get_vertex_count() >= 2) {
        const DPoint b = GetBoxCorner();
        set_vertex(1, b.x, b.y);
    }
    m_square = false;
    m_is_circle = false;
    recalc_extents();
}

void CMeasure_Rectangle::SetInProgress(bool flag) {
    // The square constraint holds only while the box is being drawn. When that ends the squared
    // corner is stored and the constraint dropped, so later handle drags can change width and
    // height separately.
    if (!flag && m_square && get_vertex_count() >= 2) {
        const DPoint b = GetBoxCorner();
        set_vertex(1, b.x, b.y);
        m_square = false;
        recalc_extents();
    }
    CMeasure::SetInProgress(flag);
}

// ---------------------------------------------------------------------------
// CMeasure_Circle

CMeasure_Circle::CMeasure_Circle() {
    m_tool_code = kToolCircle;
    m_short_type_name = "Circle";
}

CMeasure_Circle::~CMeasure_Circle() = default;

void CMeasure_Circle::set_grip_edit(bool editing) {
    // Leaving the edit stores the corner as drawn, so vertex 1 agrees with the circle seen. Unlike
    // in NormalizeBox, the flags stay as they are.
    if (!editing && m_is_circle && get_vertex_count() >= 2) {
        const DPoint b = GetBoxCorner();
        set_vertex(1, b.x, b.y);
        recalc_extents();
    }
    CMeasure_Rectangle::set_grip_edit(editing);
}

void CMeasure_Circle::draw(plat::Dc& dc, GKT_ViewMapper* mapper) {
    if (!mapper || IsHidden() || get_vertex_count() < 2) return;
    const int old_mode = dc.SetBkMode(plat::TRANSPARENT);
    const plat::Brush old_brush = dc.SelectObject(MakeBoxBrush(*mapper));
    const plat::Pen old_pen = dc.SelectObject(MakeBoxPen(dc, *mapper));
    const DPoint a = GetHandlePoint(0);
    const DPoint b = GetBoxCorner();
    const plat::Rect box = normalised(mapper->world_to_device(a), mapper->world_to_device(b));
    if (m_is_arc) {
        const DPoint c{(a.x + b.x) / 2.0, (a.y + b.y) / 2.0};
        // Arc takes its ends as directions from the centre, so the two points need only lie clear
        // of the ellipse. Half the diagonal times 1.2 does that: a box 4 by 2 centred on (2, 1)
        // gives 1.2 * 2.236 = 2.683, and an angle of 0 degrees the point (4.683, 1).
        const double r = 1.2 * std::max(std::hypot(a.x - c.x, a.y - c.y), std::hypot(b.x - c.x, b.y - c.y));
        // Angles are kept in degrees and measured in world axes, from the x axis towards positive
        // y.
        const double ab = m_arc_begin * kPi / 180.0;
        const double ae = m_arc_end * kPi / 180.0;
        const plat::Point start = mapper->world_to_device(c.x + r * std::cos(ab), c.y + r * std::sin(ab));
        const plat::Point end = mapper->world_to_device(c.x + r * std::cos(ae), c.y + r * std::sin(ae));
        dc.Arc(box, start, end);
    } else {
        dc.Ellipse(box);
    }
    dc.SelectObject(old_pen);
    dc.SelectObject(old_brush);
    dc.SetBkMode(old_mode);
    DrawHandleMarkers(dc, *mapper);
}

// The ellipse equation about the box's centre, with the outline counted as inside. For half axes 2
// and 1, an offset of (1, 0.5) gives 0.25 + 0.25 = 0.5 and is inside, while the box corner (2, 1)
// gives 2 and is not.
bool CMeasure_Circle::EllipseHolds(double x, double y) const {
    if (get_vertex_count() < 2) return false;
    const DPoint a = GetHandlePoint(0);
    const DPoint b = GetBoxCorner();
    const double rx = std::fabs(b.x - a.x) / 2.0;
    const double ry = std::fabs(b.y - a.y) / 2.0;
    // A flat box holds no point; the test also prevents a division by zero below.
    if (rx < FLT_MIN || ry < FLT_MIN) return false;
    const double ox = x - (a.x + b.x) / 2.0;
    const double oy = y - (a.y + b.y) / 2.0;
    return ox * ox / (rx * rx) + oy * oy / (ry * ry) <= 1.0;
}

bool CMeasure_Circle::contains_point(GKT_Context*, double x, double y, bool) const {
    return IsAreaPickable() && EllipseHolds(x, y);
}

bool CMeasure_Circle::intersects_window(double top, double left, double bottom, double right, GKT_ViewMapper*,
                                        plat::Wnd*) const {
    if (get_vertex_count() < 2) return false;
    const int inside = int(EllipseHolds(left, top)) + int(EllipseHolds(right, top)) + int(EllipseHolds(left, bottom)) +
                       int(EllipseHolds(right, bottom));
    // With one to three window corners inside, the outline must cross the window. None or all four
    // leave the question open for the tests that follow.
    if (inside > 0 && inside < 4) return true;
    const WorldWindow w{top, left, bottom, right};
    const DPoint a = GetHandlePoint(0);
    const DPoint b = GetBoxCorner();
    // A window around box corner 0 or 4 counts as a hit, even though the ellipse does not reach
    // that corner.
    if (w.holds(a.x, a.y) || w.holds(b.x, b.y)) return true;
    // A window that crosses the box along either centre line cuts the ellipse.
    const double cx = (a.x + b.x) / 2.0, cy = (a.y + b.y) / 2.0;
    const double x0 = std::min(a.x, b.x), x1 = std::max(a.x, b.x);
    const double y0 = std::min(a.y, b.y), y1 = std::max(a.y, b.y);
    // True when the window holds the lowest or highest point of the ellipse; the next line does
    // the same for its left and right ends. This catches windows whose corners all lie outside.
    if (left <= cx && right >= cx && ((bottom <= y0 && top >= y0) || (bottom <= y1 && top >= y1))) return true;
    if (bottom <= cy && top >= cy && ((left <= x0 && right >= x0) || (left <= x1 && right >= x1))) return true;
    // In an edit the corner handles are drawn, so a window around one of them finds the circle.
    // Handles 2 and 6 are what this adds to the corner test above.
    if (get_grip_edit())
        for (int i : {0, 2, 4, 6}) {
            const DPoint h = GetHandlePoint(i);
            if (w.holds(h.x, h.y)) return true;
        }
    return false;
}

void CMeasure_Circle::ApplyProperties(CMeasureProperties& p) {
    CMeasure_Rectangle::ApplyProperties(p);
    m_arc_begin = p.arc_begin;
    m_arc_end = p.arc_end;
    m_is_circle = MeasureSwitch(p.is_circle);
    m_is_arc = MeasureSwitch(p.is_arc);
}

// ---------------------------------------------------------------------------
// CMeasure_Axes

CMeasure_Axes::CMeasure_Axes() {
    m_tool_code = kToolAxes;
    m_short_type_name = "Axes";
    // A new frame shows scales on the left and bottom only.
    m_axis_left = true;
    m_axis_bottom = true;
}

CMeasure_Axes::~CMeasure_Axes() = default;

void CMeasure_Axes::get_redraw_rect(plat::Rect& rect, GKT_ViewMapper* mapper, plat::Wnd* window) const {
    CMeasure_Rectangle::get_redraw_rect(rect, mapper, window);
    // Leaves room for ticks and labels outside the frame. With the rectangle's margin of 38 the
    // total is 266 pixels to each side and 114 above and below.
    if (mapper && get_vertex_count() >= 2) rect = inflated(rect, 228, 76);
}

// Copies the shared settings itself instead of calling the rectangle's version, so a property
// added there has to be added here as well.
void CMeasure_Axes::ApplyProperties(CMeasureProperties& p) {
    m_axis_top = MeasureSwitch(p.axis_top);
    m_axis_global_coords = MeasureSwitch(p.axis_global_coords);
    m_axis_bottom = MeasureSwitch(p.axis_bottom);
    m_axis_left = MeasureSwitch(p.axis_left);
    m_axis_right = MeasureSwitch(p.axis_right);
    m_is_filled = MeasureSwitch(p.is_filled);
    m_is_hatched_interior = MeasureSwitch(p.is_hatched_interior);
    SetHatchStyleIndex(p.hatch_style_index);
    m_line_weight = p.line_weight;
    m_fill_colour = p.fill_colour;
    set_line_colour(p.line_colour);
    SetFirstPoint(p.first_point.x, p.first_point.y);
    SetSecondPoint(p.second_point.x, p.second_point.y);
    recalc_extents();
}

// The spacings are stored in either case, but ComputeScales uses them only when fixed is true.
void CMeasure_Axes::SetAxisSpacing(double x_spacing, double y_spacing, bool fixed) {
    m_x_axis_spacing = x_spacing;
    m_y_axis_spacing = y_spacing;
    m_is_axis_spacing = fixed;
}

// Works out where each scale starts, its step and its number of intervals. Automatic scales take a
// rounded range; fixed spacing replaces start and step and leaves count as it was.
void CMeasure_Axes::ComputeScales(int device_width, int device_height, int dpi_x, int dpi_y, Scale& xs,
                                  Scale& ys) const {
    const DPoint a = GetHandlePoint(0);
    const DPoint b = GetBoxCorner();
    double x0 = std::min(a.x, b.x), x1 = std::max(a.x, b.x);
    double y0 = std::min(a.y, b.y), y1 = std::max(a.y, b.y);
    // NiceAxisRange changes the range it is given, so the true lower corner is kept for fixed
    // spacing.
    const double box_x0 = x0, box_y0 = y0;
    // About 1.4 intervals per inch on the device: 480 pixels at 96 dpi are 5 inches and ask for 7.
    // The lower limits of 1 prevent a division by zero and an empty scale.
    xs.count = std::max(1, int(double(device_width) / std::max(1, dpi_x) * 1.4));
    ys.count = std::max(1, int(double(device_height) / std::max(1, dpi_y) * 1.4));
    NiceAxisRange(x0, x1, xs.step, xs.count);
    NiceAxisRange(y0, y1, ys.step, ys.count);
    xs.start = x0;
    ys.start = y0;
    xs.relative = ys.relative = false;
    if (!m_is_axis_spacing) return;
    xs.step = m_x_axis_spacing;
    ys.step = m_y_axis_spacing;
    if (m_axis_global_coords) {
        // Starts on a whole multiple of the step, below the box. With step 5, a left edge at 12
        // gives 5 * (2 - 1) = 5. The extra step is needed for negative values, which trunc rounds
        // up: -12 gives 5 * (-2 - 1) = -15, where -10 would already lie inside. A step of zero or
        // less keeps the rounded start.
        if (xs.step > 0.0) xs.start = xs.step * (std::trunc(box_x0 / xs.step) - 1.0);
        if (ys.step > 0.0) ys.start = ys.step * (std::trunc(box_y0 / ys.step) - 1.0);
    } else {
        // Local coordinates: the scale starts at the box's own corner, and relative tells
        // DrawScale so.
        xs.start = box_x0;
        ys.start = box_y0;
        xs.relative = ys.relative = true;
    }
}

void CMeasure_Axes::draw(plat::Dc& dc, GKT_ViewMapper* mapper) {
    if (!mapper || IsHidden() || get_vertex_count() < 2) return;
    const plat::Rect box = GetDeviceBox(*mapper);
    Scale xs, ys;
    ComputeScales(box.right - box.left, box.bottom - box.top, dc.GetDeviceCaps(plat::LOGPIXELSX),
                  dc.GetDeviceCaps(plat::LOGPIXELSY), xs, ys);
    const plat::Colour colour = mapper->map_colour(MeasureToolColour(*this));
    const plat::Pen old_pen = dc.SelectObject(plat::Pen{plat::PS_SOLID, mapper->scale_to_device(dc, m_line_weight), colour});
    struct Side {
        bool on;
        plat::Point from, to;
    };
    // The order must match the enum below, whose values are compared with the index into this
    // array.
    const Side sides[4] = {
        {m_axis_top, {box.left, box.top}, {box.right, box.top}},
        {m_axis_left, {box.left, box.top}, {box.left, box.bottom}},
        {m_axis_right, {box.right, box.top}, {box.right, box.bottom}},
        {m_axis_bottom, {box.left, box.bottom}, {box.right, box.bottom}},
    };
    // Fixed spacing counts its own intervals (codes 12105..12108).
    const int horizontal_code = !m_is_axis_spacing ? CEnt_Ruler::kScaleHorizontal
                                : m_axis_global_coords ? CEnt_Ruler::kScaleHorizontalAuto2
                                                       : CEnt_Ruler::kScaleHorizontalAuto;
    const int vertical_code = !m_is_axis_spacing ? CEnt_Ruler::kScaleVertical
                              : m_axis_global_coords ? CEnt_Ruler::kScaleVerticalAuto2
                                                     : CEnt_Ruler::kScaleVerticalAuto;
    // Switched on just for the scales; the earlier state is put back after the loop, since the
    // mapper is shared with other drawing.
    const bool previous_scale = mapper->set_unit_symbol_scale(true);
    const CEnt_Ruler ruler;
    enum { kTop, kLeft, kRight, kBottom };
    for (int i = 0; i < 4; ++i) {
        const Side& side = sides[i];
        if (!side.on) continue;
        dc.MoveTo(side.from.x, side.from.y);
        dc.LineTo(side.to.x, side.to.y);
        const bool horizontal = i == kTop || i == kBottom;
        // Mapped back from the sorted device corners, so from and to run left to right or top to
        // bottom however the box was drawn.
        const DPoint from = mapper->device_to_world(side.from);
        const DPoint to = mapper->device_to_world(side.to);
        CLabelPainter painter;
        // The scale runs along the side: the other coordinate is the side's.
        ruler.DrawScale(dc, *mapper, horizontal ? xs.count : ys.count, horizontal ? xs.start : from.x,
                        horizontal ? from.y : ys.start, horizontal ? xs.step : 0.0,
                        horizontal ? 0.0 : ys.step, from, to, horizontal ? horizontal_code : vertical_code, painter,
                        i != kTop, i == kRight, horizontal ? xs.relative : ys.relative, i == kTop || i == kLeft,
                        m_text_colour);
        // Selected afresh so that the next side's line does not depend on the pen DrawScale leaves
        // behind.
        dc.SelectObject(plat::Pen{plat::PS_SOLID, mapper->scale_to_device(dc, m_line_weight), colour});
    }
    mapper->set_unit_symbol_scale(previous_scale);
    // Sides that are switched off are dotted during an edit, so the whole box can be seen and
    // gripped.
    if (get_grip_edit()) {
        dc.SelectObject(plat::Pen{plat::PS_DOT, 1, colour});
        for (const Side& side : sides) {
            if (side.on) continue;
            dc.MoveTo(side.from.x, side.from.y);
            dc.LineTo(side.to.x, side.to.y);
        }
    }
    // This is the caller's pen, kept from the first SelectObject; the pens chosen since then were
    // not saved.
    dc.SelectObject(old_pen);
    DrawHandleMarkers(dc, *mapper);
}
