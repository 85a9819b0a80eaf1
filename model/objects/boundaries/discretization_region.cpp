/*
 * Measures and checks one control region from its outline, which is read as closed: the side from
 * the last point back to the first counts in both the distance and the perimeter. Containment
 * works out its tolerance from the outline's extent at each call, and the distance asks for
 * containment first, so that a point within tolerance of a side is at distance 0. The centroid is
 * the one stored result; after a change of the polygon it stays as it was until ComputeCentroid
 * runs again.
 */
#include "model/objects/boundaries/discretization_region.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "framework/core/geometry.h"
#include "framework/core/polygon.h"
#include "model/objects/settings/model_kinds.h"

namespace {

double side_tolerance(const CPointList& polygon) {
    if (polygon.is_empty()) return 1e-9;
    double left = polygon[0].x, right = left, bottom = polygon[0].y, top = bottom;
    for (const DPoint& p : polygon) {
        left = std::min(left, p.x);
        right = std::max(right, p.x);
        bottom = std::min(bottom, p.y);
        top = std::max(top, p.y);
    }
    return RegionSideTolerance(right - left, top - bottom);
}

}  // namespace

double RegionSideTolerance(double width, double height) {
    // An outline 50 wide and 20 high gets 1e-7 * 50 = 5e-6. The floor keeps the tolerance above
    // zero when all points coincide.
    const double tol = 1e-7 * std::max(width, height);
    return tol > 1e-12 ? tol : 1e-12;
}

std::string CDiscretizationRegion::GetTypeName() const {
    if (kind == kTypeExcavation) return "Excavation";
    if (kind == kTypeExternal) return "External";
    return "User defined";
}

void CDiscretizationRegion::ComputeCentroid() {
    if (polygon.is_empty()) {
        centroid = {DBL_MAX, DBL_MAX};
        return;
    }
    // Relative to the first point: the centroid formula squares coordinates.
    const DPoint origin = polygon[0];
    // Near 500000 the squares are about 2.5e11, where neighbouring doubles lie some 3e-5 apart, so
    // small outlines would lose their digits.
    CPointList local;
    local.set_expected_count(polygon.get_count());
    for (const DPoint& p : polygon) local.append({p.x - origin.x, p.y - origin.y});
    double cx = 0.0, cy = 0.0, area = 0.0;
    if (PolygonCentroidRaw(local.data(), local.get_count(), cx, cy, area) == kCentroidDone) {
        centroid = {origin.x + cx, origin.y + cy};
    } else {
        centroid = origin;
    }
}

bool CDiscretizationRegion::Contains(const DPoint& p) const {
    return PointInPolygon(p.x, p.y, polygon, kEdgeInside, side_tolerance(polygon));
}

double CDiscretizationRegion::DistanceTo(const DPoint& p) const {
    if (Contains(p)) return 0.0;
    const std::size_t n = polygon.get_count();
    double best = DBL_MAX;
    for (std::size_t i = 0; i < n; ++i) {
        const DPoint& a = polygon[i];
        // Of four points, i = 3 pairs point 3 with point 0, the closing side.
        const DPoint& b = polygon[i + 1 == n ? 0 : i + 1];
        double d = 0.0, nx = 0.0, ny = 0.0;
        DistancePointToSegment(a.x, a.y, b.x, b.y, p.x, p.y, d, nx, ny);
        best = std::min(best, d);
    }
    return best;
}

double CDiscretizationRegion::ClosedPolygonPerimeter() const {
    return polygon.get_count() < 3 ? 0.0 : PolylineLength(polygon, true);
}

int CDiscretizationRegion::ElementCountForLength(double length) const {
    // A perimeter of 100 and a length of 8 give 12.5 + 0.5, so 13 elements.
    const double count = ClosedPolygonPerimeter() / length + 0.5;
    // The negated test also catches a quotient that is not a number, as 0 / 0 gives. The upper
    // bound keeps the conversion to int defined: a length of 0 under a positive perimeter gives
    // infinity and answers 0.
    if (!(count >= 0.0) || count >= 2147483647.0) return 0;
    return int(count);
}

double CDiscretizationRegion::ElementLengthForCount(int count) const {
    return ClosedPolygonPerimeter() / count;
}

std::string CDiscretizationRegion::Validate() const {
    if (!(std::isfinite(element_length) && element_length > 0.0)) {
        return "Element Length value must be greater than zero.";
    }
    if (!(std::isfinite(gradation) && gradation > 0.0)) return "Gradation Factor value must be greater than zero.";
    if (polygon.get_count() < 3) return "A discretization region needs at least three points.";
    for (const DPoint& p : polygon) {
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) return "A discretization region has a point that is not a number.";
    }
    // Reached with finite coordinates only; it refuses points that all lie in one place, which
    // pass the count test above.
    if (!(ClosedPolygonPerimeter() > 0.0)) return "A discretization region needs at least three distinct points.";
    return {};
}
