/*
 * Generates an external boundary around the excavations of a drawing. A box, a ten-point circle or
 * a convex hull serves as template; OffsetAndAppend then moves its sides by the expansion factor
 * times the smaller extent and appends the moved corners as vertices. The box and circle run
 * counterclockwise, the direction in which a positive offset goes outward. A failing step returns
 * false with a message before any vertex is added.
 */
#include "model/objects/boundaries/bound_external.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <numbers>
#include <vector>

#include "framework/cad/drawing/entity_manager.h"
#include "framework/core/geometry.h"
#include "framework/core/polygon.h"
#include "framework/entities/view_mapper.h"
#include "model/objects/boundaries/bound_excavation.h"
#include "model/objects/boundaries/boundary_common.h"
#include "model/objects/settings/model_kinds.h"

namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;

// atan2 in [0, 2 pi); -1 for a direction too short to have one.
double direction_angle(double x, double y) {
    // The limit is absolute, in model units. Real angles are not negative, so a caller can test
    // for -1 by its sign.
    if (std::fabs(x) < 1e-9 && std::fabs(y) < 1e-9) return -1.0;
    double a = std::atan2(y, x);
    if (a < 0.0) a += kTwoPi;
    return a;
}

// The pointers are borrowed from the manager's entities. Excavations without vertices are left
// out, so they cannot disturb the extents or the hull.
std::vector<const CBound_Excavation*> excavations_of(GKT_EntityManager& manager) {
    std::vector<const CBound_Excavation*> out;
    for (CEntity* e : manager.entities()) {
        if (e->get_type_code() != kTypeExcavation) continue;
        if (const auto* x = dynamic_cast<const CBound_Excavation*>(e); x && x->get_vertex_count() > 0)
            out.push_back(x);
    }
    return out;
}

}  // namespace

bool OffsetPolygonByBisectors(const CPointList& points, double d, CPointList& out) {
    const std::size_t n = points.get_count();
    // Emptied before points is read, so out must be a different list. After a false result it may
    // hold the corners done so far and should not be used.
    out.remove_all();
    if (n < 3) return false;
    out.set_expected_count(n);
    for (std::size_t i = 0; i < n; ++i) {
        const DPoint p = points[i];
        const DPoint a = points[i == 0 ? n - 1 : i - 1];
        const DPoint b = points[i + 1 == n ? 0 : i + 1];
        // Directions relative to the corner: exact far from the origin too.
        const double bx = b.x - p.x, by = b.y - p.y;
        const double ax = a.x - p.x, ay = a.y - p.y;
        const double an = direction_angle(bx, by);
        const double ap = direction_angle(ax, ay);
        if (an < 0.0 || ap < 0.0) return false;
        const double length = std::hypot(ax, ay);
        const double dx = ax / length, dy = ay / length;
        // This is the angle swept clockwise from the previous side to the next, which is the inner
        // angle of a counterclockwise polygon. Going back half of it and adding pi turns the
        // bisector outward.
        const double h = an - ap >= 0.0 ? kTwoPi - (an - ap) : ap - an;
        double phi = ap - h / 2.0 + std::numbers::pi;
        if (phi < 0.0) phi += kTwoPi;
        if (phi > kTwoPi) phi -= kTwoPi;
        const double ux = std::cos(phi), uy = std::sin(phi);
        // c is the sine of half the corner angle, so d / c moves both sides by exactly d. At
        // corner (1, 1) of a counterclockwise unit square, phi is pi/4, c is 0.707 and s is 1.414
        // d, giving (1 + d, 1 + d). A zero c would divide by zero, so d is used as it is.
        const double c = ux * -dy + uy * dx;
        const double s = c == 0.0 ? d : d / c;
        out.append({p.x + s * ux, p.y + s * uy});
    }
    return true;
}

CBound_External::CBound_External() {
    SetBoundaryAppearance(*this, kTypeExternal, 0x800080, true);
    template_.set_expected_count(10);
    template_.set_size(4);
}

CBound_External::CBound_External(void*) : CBound_External() {}

std::string CBound_External::get_type_name(bool plural) const {
    return plural ? "External boundaries" : "External boundary";
}

void CBound_External::get_data_tip_text(const DPoint& point, int option, GKT_ViewMapper* mapper,
                                        std::string& text) const {
    std::string base;
    CQuarvelMeshablePoly::get_data_tip_text(point, option, mapper, base);
    BoundaryDataTip(base, *this, text);
}

bool CBound_External::query_capability(const CEntityCapabilityRequest* request, GKT_ViewMapper* mapper,
                                       int capability_id) const {
    // These three are decided by whether the pick window at the last mouse position meets the
    // boundary, and the base class is not asked. Id 112 also needs the grips to be enabled.
    if (capability_id == 110 || capability_id == 111 || capability_id == 112) {
        if (capability_id == 112 && !grips_enabled()) return false;
        if (!mapper) return false;
        const plat::Point mouse = mapper->get_last_mouse();
        DPoint a, b;
        mapper->get_pick_window(mouse.x, mouse.y, a, b);
        // The two window corners may come in either order, so they are sorted into top, left,
        // bottom and right.
        return intersects_window(std::max(a.y, b.y), std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x),
                                 mapper, nullptr);
    }
    return CQuarvelMeshablePoly::query_capability(request, mapper, capability_id);
}

void CBound_External::copy_from(const CEntity* source) {
    CQuarvelMeshablePoly::copy_from(source);
    const auto* s = dynamic_cast<const CBound_External*>(source);
    if (!s || s == this) return;
    // Besides the vertices handled by the base class, a copy keeps the factor and template of the
    // source.
    expansion_factor_ = s->expansion_factor_;
    template_ = s->template_;
    number_ = s->number_;
}

bool CBound_External::BoxTemplate(GKT_EntityManager& manager, CPointList& points, std::string& error) const {
    const std::vector<const CBound_Excavation*> excavations = excavations_of(manager);
    if (excavations.empty()) {
        error = "An external boundary can only be generated around excavation boundaries.";
        return false;
    }
    // Starting from the reversed extremes lets the first excavation set all four limits.
    double xmin = DBL_MAX, xmax = -DBL_MAX, ymin = DBL_MAX, ymax = -DBL_MAX;
    for (const CBound_Excavation* x : excavations) {
        xmin = std::min(xmin, x->get_left());
        xmax = std::max(xmax, x->get_right());
        ymin = std::min(ymin, x->get_bottom());
        ymax = std::max(ymax, x->get_top());
    }
    // Written as negated comparisons so that a NaN extent fails too. A single flat excavation is
    // refused because its height is 0.
    if (!(xmax - xmin > 0.0) || !(ymax - ymin > 0.0) || !std::isfinite(xmax - xmin) || !std::isfinite(ymax - ymin)) {
        error = "The excavation boundaries have no area to generate an external boundary around.";
        return false;
    }
    points.remove_all();
    // Counterclockwise from the lower right. CreateCircle relies on entries 0 and 2 being opposite
    // corners.
    points.append({xmax, ymin});
    points.append({xmax, ymax});
    points.append({xmin, ymax});
    points.append({xmin, ymin});
    return true;
}

bool CBound_External::OffsetAndAppend(const CPointList& points, std::string& error) {
    double xmin = DBL_MAX, xmax = -DBL_MAX, ymin = DBL_MAX, ymax = -DBL_MAX;
    for (std::size_t i = 0; i < points.get_count(); ++i) {
        xmin = std::min(xmin, points[i].x);
        xmax = std::max(xmax, points[i].x);
        ymin = std::min(ymin, points[i].y);
        ymax = std::max(ymax, points[i].y);
    }
    // With a factor of 2, a box of 10 by 4 gives d = 8 and grows to 26 by 20. A negative factor
    // would move the sides inward.
    const double d = expansion_factor_ * std::min(xmax - xmin, ymax - ymin);
    if (!std::isfinite(d)) {
        error = "The expansion factor must be a finite number.";
        return false;
    }
    // The modulo compares the last point with the first as well, since the side between them is
    // part of the polygon.
    for (std::size_t i = 0; i < points.get_count(); ++i) {
        if (points[i].is_equal(points[(i + 1) % points.get_count()])) {
            error = "The template of the external boundary has coinciding points.";
            return false;
        }
    }
    CPointList moved;
    if (!OffsetPolygonByBisectors(points, d, moved)) {
        error = "The template of the external boundary has coinciding points.";
        return false;
    }
    // Keeps the points as they were before the offset, and only once the offset has worked, so a
    // failure leaves the former template in place.
    template_ = points;
    for (std::size_t i = 0; i < moved.get_count(); ++i) {
        CPolyVertex v;
        v.x = moved[i].x;
        v.y = moved[i].y;
        v.set_flag_word(kVertexFlagsFromPoint);
        v.data_index = -1;
        // The vertices go behind any that the boundary already has; nothing is cleared here.
        append_vertex(v);
    }
    return true;
}

bool CBound_External::CreateBox(GKT_EntityManager& manager, std::string& error) {
    CPointList box;
    return BoxTemplate(manager, box, error) && OffsetAndAppend(box, error);
}

bool CBound_External::CreateCircle(GKT_EntityManager& manager, std::string& error) {
    CPointList box;
    if (!BoxTemplate(manager, box, error)) return false;
    const DPoint centre{(box[0].x + box[2].x) / 2.0, (box[0].y + box[2].y) / 2.0};
    // Half the diagonal takes the circle through the corners of the box: a box of 6 by 8 gives a
    // radius of 5.
    const double radius = std::hypot(box[2].x - box[0].x, box[2].y - box[0].y) / 2.0;
    CPointList circle;
    circle.set_expected_count(10);
    for (int k = 0; k < 10; ++k) {
        // Steps of 36 degrees from 0 to 324; the start is not repeated, as coinciding neighbours
        // would be refused. The offset uses the extents of these ten points: for radius 5 they are
        // 10 by about 9.51, so d is 9.51 times the factor.
        const double angle = k * 0.2 * std::numbers::pi;
        circle.append({centre.x + radius * std::cos(angle), centre.y + radius * std::sin(angle)});
    }
    return OffsetAndAppend(circle, error);
}

bool CBound_External::CreateHull(GKT_EntityManager& manager, std::string& error) {
    const std::vector<const CBound_Excavation*> excavations = excavations_of(manager);
    if (excavations.empty()) {
        error = "An external boundary can only be generated around excavation boundaries.";
        return false;
    }
    // Every vertex once: sorted by x, a point repeats an earlier one only
    // within the tolerance's reach of its x.
    std::vector<DPoint> all;
    for (const CBound_Excavation* x : excavations) {
        for (int i = 0; i < x->get_vertex_count(); ++i) all.push_back(x->get_vertex_point(i));
    }
    std::sort(all.begin(), all.end(), [](const DPoint& a, const DPoint& b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
    CPointList unique;
    for (const DPoint& p : all) {
        bool repeat = false;
        // Looks back from the nearest x. Once one kept point lies further left than the tolerance,
        // the search ends, which depends on the sorting above.
        for (std::size_t k = unique.get_count(); k-- > 0;) {
            const DPoint& q = unique[k];
            if (p.x - q.x >= RelativeTolerance4(p.x, p.y, q.x, q.y)) break;
            if (CoordsCoincide(p.x, p.y, q.x, q.y, -1.0)) {
                repeat = true;
                break;
            }
        }
        if (!repeat) unique.append(p);
    }
    CPointList hull_points;
    std::vector<std::size_t> hull;
    // Two distinct points, or points on one line that give no third hull corner, enclose no area
    // and end in the error.
    if (unique.get_count() > 2 && ConvexHull(unique, hull) && hull.size() > 2) {
        // The indices refer to the reduced list, not to all. The hull order is passed on as it is,
        // and it decides whether the offset goes outward.
        for (std::size_t i : hull) hull_points.append(unique[i]);
    } else {
        error = "The excavation boundaries have no area to generate a hull around.";
        return false;
    }
    return OffsetAndAppend(hull_points, error);
}
