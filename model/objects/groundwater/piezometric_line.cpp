/*
 * Draws a piezometric line with two numbered water-level symbols that stand on the line, towards
 * its two ends, and turn with its slope. Their points and angles are cached: extend_extents marks
 * the cache as due, and LayOutLabels refills it when the extents are recalculated, a label is
 * asked for or the line is drawn. A change to the vertices or to number_ therefore has to be
 * followed by a new layout before the labels are right again.
 */
#include "model/objects/groundwater/piezometric_line.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "framework/entities/annotation_painter.h"
#include "framework/entities/dc_state.h"
#include "framework/entities/view_mapper.h"
#include "model/objects/settings/display_options.h"
#include "model/objects/settings/model_kinds.h"
#include "model/objects/settings/point_query_capability.h"
#include "plat/text.h"

namespace {

constexpr double kPi = std::numbers::pi;

// The water-level symbol in symbol units: a triangle pointing down at the
// level, two lines below it, and the anchor of the number text.
constexpr DPoint kSymbol[8] = {{0, 0.2},    {0.3, 0.8},    {-0.3, 0.8}, {-0.45, -0.25},
                               {0.45, -0.25}, {-0.3, -0.45}, {0.3, -0.45}, {0, 1.1}};

// Blue sits in the high byte and red in the low byte, the order of a Windows COLORREF.
constexpr plat::Colour kBlue = 0xFF0000;
constexpr plat::Colour kRed = 0x0000FF;

// Into [-pi/2, pi/2], near flat made flat and near vertical made vertical.
double LabelAngle(double angle) {
    // A half turn keeps the number from standing on its head: a segment drawn leftward at 150
    // degrees gets a label at -30.
    if (angle > kPi / 2) angle -= kPi;
    if (angle < -kPi / 2) angle += kPi;
    // The snapping range is 11.25 degrees, so a slope of 8 becomes 0, and one of 80 or -80 becomes
    // 90 or -90 below.
    if (std::fabs(angle) < kPi / 16) return 0.0;
    if (angle > -kPi / 2 && angle < -7 * kPi / 16) return -kPi / 2;
    if (angle > kPi / 2 - kPi / 16 && angle < kPi / 2) return kPi / 2;
    return angle;
}

}  // namespace

CPiezometricLineEntity::CPiezometricLineEntity() : painter_(std::make_unique<CAnnotationPainter>()) {
    set_type_code(kTypePiezometricLine);
    set_draw_order(kDrawOrderBoundary);
    set_group_code(kGroupStageBoundary);
    enable_grips(true);
    set_line_colour(kBlue);
    set_line_width(2);
    set_highlight_colour(kRed);
    set_marks_drawn_apart(true);
}

CPiezometricLineEntity::~CPiezometricLineEntity() = default;

std::string CPiezometricLineEntity::get_type_name(bool plural) const {
    return plural ? "Piezometric lines" : "Piezometric line";
}

void CPiezometricLineEntity::get_redraw_rect(plat::Rect& rect, GKT_ViewMapper* mapper, plat::Wnd* window) const {
    // Without a mapper or a vertex there is no device position to start the box from.
    if (!mapper || get_vertex_count() == 0) {
        CPolyLine::get_redraw_rect(rect, mapper, window);
        return;
    }
    const plat::Point first = mapper->world_to_device(get_vertex_point(0));
    rect = {first.x, first.y, first.x, first.y};
    for (int i = 1; i < get_vertex_count(); ++i) {
        const plat::Point p = mapper->world_to_device(get_vertex_point(i));
        rect.left = std::min(rect.left, p.x);
        rect.right = std::max(rect.right, p.x);
        rect.top = std::min(rect.top, p.y);
        rect.bottom = std::max(rect.bottom, p.y);
    }
    // Room for the labels, which stand above the line.
    rect.left -= 15;
    rect.right += 15;
    rect.bottom += 15;
    rect.top -= 50;
}

DPoint CPiezometricLineEntity::GetLabelPoint(int i) const {
    if (layout_due_) LayOutLabels();
    // The mask maps every index onto one of the two labels, so 2 gives label 0 again.
    return label_point_[i & 1];
}

double CPiezometricLineEntity::GetLabelAngle(int i) const {
    if (layout_due_) LayOutLabels();
    return label_angle_[i & 1];
}

void CPiezometricLineEntity::LayOutLabels() const {
    // Cleared even when there are too few vertices to lay out; the old label values then stay
    // until extend_extents marks the layout as due again.
    layout_due_ = false;
    if (get_vertex_count() < 2) return;
    const double x0 = get_vertex_point(0).x;
    const double x1 = get_vertex_point(get_last_index()).x;
    const double xmin = std::min(x0, x1), xmax = std::max(x0, x1);
    const bool leftward = x0 > x1;
    // Each number moves its labels inwards so that lines' labels stand apart.
    const double e = (number_ - 1) * 0.015;
    // For a line from x 0 to 60, number 1 puts its labels at 10 and 50, number 3 at 11.8 and 48.2.
    const double targets[2] = {xmin + (1.0 / 6 + e) * (xmax - xmin), xmin + (5.0 / 6 - e) * (xmax - xmin)};
    for (int t = 0; t < 2; ++t) {
        const double x = targets[t];
        // The fallback when no segment holds the target x, as on a vertical line: first vertex,
        // level label.
        label_point_[t] = get_vertex_point(0);
        label_angle_[t] = 0.0;
        for (int i = 1; i < get_vertex_count(); ++i) {
            const DPoint p = get_vertex_point(i - 1), v = get_vertex_point(i);
            // One end of the interval is open, so a vertex shared by two segments counts for one
            // of them. Vertical segments never match, which keeps the division below from being by
            // zero, and neither do segments that run back against the line's overall direction.
            const bool holds = leftward ? (v.x < x && x <= p.x) : (p.x < x && x <= v.x);
            if (!holds) continue;
            // From (0, 10) to (40, 20) with x = 10, f is 0.25 and the label stands at y 12.5.
            const double f = (x - p.x) / (v.x - p.x);
            label_point_[t] = {x, p.y + f * (v.y - p.y)};
            label_angle_[t] = LabelAngle(std::atan2(v.y - p.y, v.x - p.x));
            break;
        }
    }
}

void CPiezometricLineEntity::extend_extents(const CPolyVertex& vertex) {
    layout_due_ = true;
    CPolyLine::extend_extents(vertex);
}

void CPiezometricLineEntity::recalc_extents() {
    // Done whatever layout_due_ says, so a recalculation of the extents refreshes the labels too.
    LayOutLabels();
    CPolyLine::recalc_extents();
}

// Uses the cached point and angle as they are, so the caller must have brought the layout up to
// date.
void CPiezometricLineEntity::draw_symbol(plat::Dc& dc, GKT_ViewMapper& mapper, int i, plat::Colour colour) {
    const double scale = mapper.get_symbol_scale();
    const plat::Size unit = GKT_ViewMapper::mm_to_pixels(&dc, 5.0, 5.0);
    const double sx = unit.cx * scale, sy = unit.cy * scale;
    const double c = std::cos(label_angle_[i]), s = std::sin(label_angle_[i]);
    const plat::Point origin = mapper.world_to_device(label_point_[i]);
    plat::Point pts[8];
    for (int k = 0; k < 8; ++k) {
        const double x = kSymbol[k].x, y = kSymbol[k].y;
        // Turns the symbol point by the label angle, then scales it to pixels. Device y grows
        // downwards, hence the minus: at angle 0 and 20 pixels per unit, the text anchor at 1.1
        // lies 22 pixels above the line.
        pts[k] = {origin.x + int(std::lround(sx * (x * c - y * s))), origin.y - int(std::lround(sy * (x * s + y * c)))};
    }
    // The counts and offsets follow the order of kSymbol: 0 to 2 the triangle, 3 and 4 then 5 and
    // 6 the lines, 7 the text.
    dc.Polygon(pts, 3);
    dc.Polyline(pts + 3, 2);
    dc.Polyline(pts + 5, 2);
    // The font takes its angle in tenths of a degree, so pi/6 becomes 300, while the text call
    // below takes radians.
    painter_->create_font(dc, 10, scale, int(std::lround(label_angle_[i] * 1800.0 / kPi)), plat::FW_NORMAL, "Arial",
                          false);
    painter_->draw_rotated_text(dc, pts[7], plat::format_c("%i", number_), label_angle_[i],
                                CAnnotationPainter::kAlignCentre | CAnnotationPainter::kAlignBottom, colour,
                                plat::TRANSPARENT, mapper);
}

void CPiezometricLineEntity::draw(plat::Dc& dc, GKT_ViewMapper* mapper) {
    // Replaces the width set in the constructor on each draw for which display options are found.
    if (const CModelDisplayOptions* options = CModelDisplayOptions::Of(mapper))
        set_line_width(options->boundary_line_width);
    if (mapper && label_shown_ && get_vertex_count() >= 2) {
        if (layout_due_) LayOutLabels();
        GKT_DcState state(dc);
        const plat::Colour colour = mapper->map_colour(test_state_flag(kStateSelected) ? kRed : kBlue);
        dc.SelectObject(plat::Pen{plat::PS_SOLID, mapper->scale_to_device(dc, 1), colour});
        dc.SelectObject(plat::Brush::solid(colour));
        for (int i = 0; i < 2; ++i) draw_symbol(dc, *mapper, i, colour);
    }
    // Drawn last, so the line lies over its symbols, and drawn even when the labels are hidden or
    // there is no mapper.
    CPolyLine::draw(dc, mapper);
}

void CPiezometricLineEntity::get_data_tip_text(const DPoint& point, int option, GKT_ViewMapper* mapper,
                                               std::string& text) const {
    CPolyLine::get_data_tip_text(point, option, mapper, text);
    if (text.empty()) text = plat::format_c("%s %d", get_type_name(false).c_str(), number_);
}

bool CPiezometricLineEntity::query_capability(const CEntityCapabilityRequest*, GKT_ViewMapper*,
                                              int capability_id) const {
    // A capability the helper gives no answer for is refused without asking CPolyLine.
    return PointQueryCapability(*this, capability_id, true).value_or(false);
}

void CPiezometricLineEntity::copy_from(const CEntity* source) {
    CPolyLine::copy_from(source);
    const auto* s = dynamic_cast<const CPiezometricLineEntity*>(source);
    if (!s || s == this) return;
    label_shown_ = s->label_shown_;
    number_ = s->number_;
    for (int i = 0; i < 2; ++i) {
        // Read through the getters, so a source whose layout is still due is laid out first.
        label_point_[i] = s->GetLabelPoint(i);
        label_angle_[i] = s->GetLabelAngle(i);
    }
    // Cleared last, because copying the base part may have marked the layout as due, and the
    // copied labels already fit the copied vertices and number.
    layout_due_ = false;
}
