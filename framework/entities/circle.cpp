/*
 * Keeps a circle as a world-space centre and radius and answers drawing, picking and tip requests
 * from them. The hit tests work on the centre and radius, while draw takes its rectangle from the
 * entity's box, so set_circle and translate change the pair first and then call recalc_extents.
 * Serialize and copy_from let CEntity handle the shared attributes before they touch the circle's
 * own values.
 */
#include "framework/entities/circle.h"

#include <algorithm>
#include <cmath>

#include "framework/entities/stylized_pen.h"
#include "framework/entities/view_mapper.h"
#include "plat/archive.h"
#include "plat/gdi.h"
#include "plat/text.h"

namespace {

// The finite test also rejects NaN and infinity; zero is allowed, which is the radius of a new
// circle.
bool is_usable_radius(double r) { return std::isfinite(r) && r >= 0.0; }

}  // namespace

CCircle::CCircle() {
    set_type_code(kEntityTypeCircle);
    set_line_style(plat::PS_SOLID);
    set_line_width(1);
    set_line_colour(plat::rgb(0, 0, 255));
}

void CCircle::Serialize(plat::Archive& archive) {
    if (archive.IsStoring()) {
        CEntity::Serialize(archive);
        archive << centre_.x << centre_.y << radius_;
        return;
    }
    // By the time the radius proves bad, the base call has already overwritten the shared
    // attributes. This copy of the base part lets the catch block put them back, while centre and
    // radius are read into locals and stored only once they pass.
    const CEntity before(*this);
    CEntity::Serialize(archive);
    DPoint centre;
    double radius = 0.0;
    try {
        archive >> centre.x >> centre.y >> radius;
        if (!is_usable_radius(radius))
            throw plat::ArchiveException(plat::ArchiveException::Cause::bad_format,
                                         plat::format_c("circle record at byte %llu: radius %g is not a "
                                                        "non-negative number",
                                                        static_cast<unsigned long long>(archive.position() - 8),
                                                        radius));
    } catch (...) {
        CEntity::operator=(before);
        throw;
    }
    centre_ = centre;
    radius_ = radius;
}

void CCircle::draw(plat::Dc& dc, GKT_ViewMapper* mapper) {
    // An undefined box maps to the whole clamped device plane: the fill would
    // cover the view.
    if (mapper == nullptr || has_undefined_extents()) return;
    GKT_StylizedPen pen;
    if (!pen.create(get_line_style(), get_line_width(), get_line_colour())) return;
    // The previous pen goes back before the local pen is destroyed at the end of the function, as
    // a pen must not be deleted while selected.
    const plat::Pen old = dc.SelectObject(pen.pen());
    const plat::Point a = mapper->world_to_device(get_left(), get_top());
    const plat::Point b = mapper->world_to_device(get_right(), get_bottom());
    dc.Ellipse(a.x, a.y, b.x, b.y);
    dc.SelectObject(old);
}

void CCircle::get_data_tip_text(const DPoint& point, int, GKT_ViewMapper*, std::string& text) const {
    if (!contains_point(nullptr, point.x, point.y, false)) {
        text.clear();
        return;
    }
    const double distance = std::hypot(point.x - centre_.x, point.y - centre_.y);
    text = plat::format_c("%.3f Distance from Center\nRadius:%.3f", distance, radius_);
}

bool CCircle::contains_point(GKT_Context*, double x, double y, bool) const {
    const double dx = x - centre_.x;
    const double dy = y - centre_.y;
    return dx * dx + dy * dy <= radius_ * radius_;
}

bool CCircle::intersects_window(double top, double left, double bottom, double right, GKT_ViewMapper*,
                                plat::Wnd*) const {
    // Top is above bottom in world units, so both differences are positive. A window 4 wide and 2
    // high gives f = 1; with radius 5 it hits when its centre lies 4 to 6 from the circle's
    // centre. Squares are compared to avoid a root.
    const double f = std::min((top - bottom) * 0.5, (right - left) * 0.5);
    const double dx = (left + right) * 0.5 - centre_.x;
    const double dy = (top + bottom) * 0.5 - centre_.y;
    const double d2 = dx * dx + dy * dy;
    const double inner = radius_ - f;
    const double outer = radius_ + f;
    return inner * inner <= d2 && d2 <= outer * outer;
}

bool CCircle::translate(double dx, double dy) {
    if (dx == 0.0 && dy == 0.0) return false;
    centre_.x += dx;
    centre_.y += dy;
    recalc_extents();
    return true;
}

void CCircle::copy_from(const CEntity* source) {
    CEntity::copy_from(source);
    // A source of another type, or null, fails the cast and contributes nothing beyond the base
    // call.
    const auto* circle = dynamic_cast<const CCircle*>(source);
    if (circle == nullptr || circle == this) return;
    centre_ = circle->centre_;
    radius_ = circle->radius_;
}

void CCircle::recalc_extents() {
    // The order is left, top, right, bottom with y growing upward: centre (2, 3) and radius 1 give
    // 1, 4, 3, 2.
    set_extents(centre_.x - radius_, centre_.y + radius_, centre_.x + radius_, centre_.y - radius_);
}

bool CCircle::set_circle(const DPoint& centre, double radius) {
    if (!is_usable_radius(radius)) return false;
    if (centre.x == centre_.x && centre.y == centre_.y && radius == radius_) return false;
    centre_ = centre;
    radius_ = radius;
    recalc_extents();
    return true;
}
