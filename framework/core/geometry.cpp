/*
 * Answers how points, segments, lines and rays in the plane lie to each other, and does the angle
 * and vector arithmetic that goes with it. The intersection functions solve for parameters along
 * both lines with a determinant, then snap them to exactly 0 or 1 near an end, and the strict
 * crossing test relies on those exact values. The overlap test instead counts which ends lie on
 * the other segment. Tolerances mostly grow with the coordinates, and several functions take a
 * tolerance of 0 as a request to derive one. Nothing is kept between calls; results come back by
 * value or through reference parameters.
 */
#include "framework/core/geometry.h"

#include <cfloat>
#include <cmath>
#include <cstddef>

#include "framework/core/point_list.h"

namespace {

// The parameter of (px, py) along the segment from (x3, y3) with direction
// (d2x, d2y), from the x component when it is usable, else from the y one; 0 for
// a degenerate segment.
double param_along(double px, double py, double x3, double y3, double d2x, double d2y, double tol) {
    if (std::fabs(d2x) > tol) return (px - x3) / d2x;
    if (std::fabs(d2y) > tol) return (py - y3) / d2y;
    return 0.0;
}

constexpr double kTwoPi = 6.283185307179586;
constexpr double kDegToRad = 0.017453292519943295;
constexpr double kRadToDeg = 57.29577951308232;

// A NaN in v fails the comparison and leaves the maximum so far unchanged.
double max_abs(double m, double v) {
    const double a = std::fabs(v);
    return a > m ? a : m;
}

// Relative for large coordinates and absolute for small ones: 5000000 gives 0.005, while anything
// up to 1 gives 1e-9. The result is never 0, so it can be passed on without being taken as a
// request to derive a tolerance.
double floor_tolerance(double largest) {
    const double tol = 1e-9 * largest;
    return tol > 1e-9 ? tol : 1e-9;
}

// An empty set of points gives the floor, 1e-9.
double points_tolerance(const DPoint* points, std::size_t count) {
    double m = 0.0;
    for (std::size_t i = 0; i < count; ++i) {
        m = max_abs(m, points[i].x);
        m = max_abs(m, points[i].y);
    }
    return floor_tolerance(m);
}

// 1e-9 x the largest direction component, 1e-9 when that product is exactly 0.
double direction_tolerance(double ax, double ay, double bx, double by) {
    double m = std::fabs(ax);
    m = max_abs(m, ay);
    m = max_abs(m, bx);
    m = max_abs(m, by);
    const double tol = 1e-9 * m;
    return tol == 0.0 ? 1e-9 : tol;
}

// Brings the angle into [0, period) by whole periods; a remainder first where
// repeated steps would not move the value any more.
void wrap_angle(double& angle, double period) {
    // Infinity would keep the loops below running forever, as adding or subtracting a period does
    // not change it.
    if (!std::isfinite(angle)) return;
    // fmod keeps the sign, so a negative remainder still needs the first loop: -450 with period
    // 360 ends at 270. The loops must stay in this order, because a tiny negative angle plus the
    // period can round to the period itself, which the second loop brings to 0.
    if (std::fabs(angle) > 64.0 * period) angle = std::fmod(angle, period);
    while (angle < 0.0) angle += period;
    while (angle >= period) angle -= period;
}

}  // namespace

double PointsTolerance(const CPointList& points) {
    return points_tolerance(points.data(), points.get_count());
}

bool IsPointOnSegmentXY(double px, double py, double x1, double y1, double x2, double y2,
                        double* t, double tol) {
    if (tol == 0.0) {
        double m = std::fabs(x1);
        m = max_abs(m, x2);
        m = max_abs(m, y1);
        m = max_abs(m, y2);
        tol = 1e-7 * m;
    }
    const double minX = x1 < x2 ? x1 : x2;
    const double maxX = x1 < x2 ? x2 : x1;
    const double minY = y1 < y2 ? y1 : y2;
    const double maxY = y1 < y2 ? y2 : y1;
    // Written as negations so that a NaN coordinate is rejected too.
    if (!(px >= minX - tol && px <= maxX + tol && py >= minY - tol && py <= maxY + tol)) {
        return false;
    }
    double s;
    // The parameter comes from x if the segment is wide enough, else from y, so a vertical segment
    // never divides by a width near zero.
    if (maxX - minX > tol) {
        s = (px - x1) / (x2 - x1);
    } else if (maxY - minY > tol) {
        s = (py - y1) / (y2 - y1);
    } else {
        // Both extents are within the tolerance, so the segment counts as a single point. No
        // parameter exists, and t keeps the caller's value.
        return std::fabs(px - minX) < tol && std::fabs(py - minY) < tol;
    }
    // Lying in the widened box is not enough, so the point at s is rebuilt and compared. On
    // (0,0)-(10,5) the point (4,2) gives s = 0.4 and is met exactly, while (4,4) also gives 0.4
    // but misses in y. Because the box is widened, s may lie slightly outside 0 to 1.
    if (std::fabs((1.0 - s) * x1 + s * x2 - px) < tol &&
        std::fabs((1.0 - s) * y1 + s * y2 - py) < tol) {
        if (t) *t = s;
        return true;
    }
    return false;
}

bool IsPointOnSegment(const DPoint& p, const DPoint& a, const DPoint& b, double* t, double tol) {
    return IsPointOnSegmentXY(p.x, p.y, a.x, a.y, b.x, b.y, t, tol);
}

int IntersectLines(double x1, double y1, double x2, double y2, double x3, double y3, double x4,
                   double y4, double& xi, double& yi, double& t, double tol, double* u) {
    const double d1x = x2 - x1;
    const double d1y = y2 - y1;
    const double d2x = x4 - x3;
    const double d2y = y4 - y3;
    const double wx = x3 - x1;
    const double wy = y3 - y1;
    // The cross product of the two directions, which is 0 for parallel lines. For (0,0)-(4,0) and
    // (2,-1)-(2,3) it is 16, tt becomes 8 / 16 = 0.5, the point is (2,0) and uu, taken from y, is
    // 0.25.
    const double det = d2y * d1x - d2x * d1y;

    const double parallelTol = tol != 0.0 ? tol : direction_tolerance(d1x, d1y, d2x, d2y);
    // An exact zero is parallel whatever the caller's tolerance: a negative one
    // would otherwise divide by zero.
    if (det == 0.0 || std::fabs(det) < 0.01 * parallelTol) return kLinesParallel;

    double tt = (wx * d2y - wy * d2x) / det;
    const double px = x1 + tt * d1x;
    const double py = y1 + tt * d1y;
    double uu = param_along(px, py, x3, y3, d2x, d2y, parallelTol);

    double snap = tol;
    if (snap == 0.0) {
        const double a = RelativeTolerance4(x1, y1, x2, y2);
        const double b = RelativeTolerance4(x3, y3, x4, y4);
        snap = a > b ? a : b;
    }
    // Snapping comes before the range test, so a meeting at an end that rounding put at
    // 1.0000000001 still counts as on the segment. Where both ends of one segment lie within the
    // snap distance, the later line wins and the parameter is 1.
    if (CoordsCoincide(x1, y1, px, py, snap)) tt = 0.0;
    if (CoordsCoincide(x2, y2, px, py, snap)) tt = 1.0;
    if (CoordsCoincide(x3, y3, px, py, snap)) uu = 0.0;
    if (CoordsCoincide(x4, y4, px, py, snap)) uu = 1.0;

    t = tt;
    if (u) *u = uu;
    xi = px;
    yi = py;
    // The parameters and the point are already stored here, so a caller can use the meeting of the
    // extended lines too. The negated test sends NaN parameters this way as well.
    if (!(tt >= 0.0 && tt <= 1.0 && uu >= 0.0 && uu <= 1.0)) return kLinesMeetOutside;

    // The exact end replaces the computed point, so lines meeting at a vertex get its coordinates
    // without rounding error. The first segment's ends take precedence over the second's.
    if (tt == 0.0) {
        xi = x1;
        yi = y1;
    } else if (tt == 1.0) {
        xi = x2;
        yi = y2;
    } else if (uu == 0.0) {
        xi = x3;
        yi = y3;
    } else if (uu == 1.0) {
        xi = x4;
        yi = y4;
    }
    return kLinesMeetOnBoth;
}

int IntersectRayWithSegment(double x0, double y0, double dx, double dy, double x3, double y3,
                            double x4, double y4, double& xi, double& yi, double& u, double tol) {
    const double d2x = x4 - x3;
    const double d2y = y4 - y3;
    const double wx = x3 - x0;
    const double wy = y3 - y0;
    const double det = d2y * dx - d2x * dy;

    const double parallelTol = tol != 0.0 ? tol : direction_tolerance(dx, dy, d2x, d2y);
    // As with two lines, a parallel result leaves xi, yi and u unwritten.
    if (det == 0.0 || std::fabs(det) < parallelTol) return kRayParallel;

    // s counts multiples of (dx, dy), so it is a distance only when that direction has length 1.
    double s = (wx * d2y - wy * d2x) / det;
    const double px = x0 + s * dx;
    const double py = y0 + s * dy;
    double uu = param_along(px, py, x3, y3, d2x, d2y, parallelTol);

    double snap = tol;
    if (snap == 0.0) {
        double m = std::fabs(x0);
        m = max_abs(m, y0);
        m = max_abs(m, x3);
        m = max_abs(m, y3);
        m = max_abs(m, x4);
        m = max_abs(m, y4);
        snap = floor_tolerance(m);
    }
    if (CoordsCoincide(x0, y0, px, py, snap)) s = 0.0;
    if (CoordsCoincide(x3, y3, px, py, snap)) uu = 0.0;
    if (CoordsCoincide(x4, y4, px, py, snap)) uu = 1.0;

    u = uu;
    xi = px;
    yi = py;
    // A hit snapped to the ray's origin has s = 0 and, with a positive snap, counts as ahead.
    const bool ahead = s > -snap;
    if (uu >= 0.0 && uu <= 1.0) {
        if (uu == 0.0) {
            xi = x3;
            yi = y3;
        } else if (uu == 1.0) {
            xi = x4;
            yi = y4;
        }
        return ahead ? kRayAheadOnSegment : kRayBehindOnSegment;
    }
    return ahead ? kRayAheadOutside : kRayBehindOutside;
}

bool SegmentsCross(double x1, double y1, double x2, double y2, double x3, double y3, double x4,
                   double y4, int mode) {
    double xi, yi, t, u;
    // The parameters are read only after this code, since a parallel pair leaves them unset.
    // Collinear segments therefore never cross here, even if they overlap; SegmentsOverlap covers
    // that case.
    if (IntersectLines(x1, y1, x2, y2, x3, y3, x4, y4, xi, yi, t, 0.0, &u) != kLinesMeetOnBoth) {
        return false;
    }
    const bool tInside = t > 0.0 && t < 1.0;
    const bool uInside = u > 0.0 && u < 1.0;
    switch (mode) {
    // Mode 0 wants the crossing strictly inside both segments. (0,0)-(4,0) and (2,0)-(2,3) meet at
    // t = 0.5 and u = 0, so mode 0 says no and mode 1 says yes. Two segments that only share a
    // corner fail both modes.
    case 0:
        return tInside && uInside;
    case 1:
        // Code 1 already puts both parameters in [0, 1].
        return tInside || uInside;
    default:
        return false;
    }
}

bool SegmentsIntersectLoose(double x1, double y1, double x2, double y2, double x3, double y3,
                            double x4, double y4) {
    // Quick rejection when both ends of one segment lie beyond both ends of the other on the same
    // side. The comparisons are strict, so touching boundaries go on to the full test.
    if ((x1 < x3 && x1 < x4 && x2 < x3 && x2 < x4) || (x1 > x3 && x1 > x4 && x2 > x3 && x2 > x4) ||
        (y1 < y3 && y1 < y4 && y2 < y3 && y2 < y4) || (y1 > y3 && y1 > y4 && y2 > y3 && y2 > y4)) {
        return false;
    }
    const double d1x = x2 - x1;
    const double d1y = y2 - y1;
    const double d2x = x4 - x3;
    const double d2y = y4 - y3;
    const double wx = x3 - x1;
    const double wy = y3 - y1;
    const double det = d2y * d1x - d2x * d1y;
    if (det == 0.0) return false;
    const double t = (wx * d2y - wy * d2x) / det;
    const double u = (wx * d1y - wy * d1x) / det;
    // The slack is a share of each segment's length: at length 100 it reaches 0.0001 before the
    // start and 0.00001 past the end.
    constexpr double lo = -1e-6;
    constexpr double hi = 1.0000001;
    return t >= lo && t <= hi && u >= lo && u <= hi;
}

bool SegmentsOverlap(const DPoint& a1, const DPoint& a2, const DPoint& b1, const DPoint& b2) {
    const double d1x = a2.x - a1.x;
    const double d1y = a2.y - a1.y;
    const double d2x = b2.x - b1.x;
    const double d2y = b2.y - b1.y;
    const double cross = d2y * d1x - d2x * d1y;
    // Only nearly parallel segments can overlap. The negation makes a NaN cross product return
    // false too.
    if (!(std::fabs(cross) < RelativeTolerance4(d1x, d1y, d2x, d2y))) return false;

    const DPoint ends[4] = {a1, a2, b1, b2};
    const double tol = points_tolerance(ends, 4);
    const double aMinX = std::fmin(a1.x, a2.x) - tol, aMaxX = std::fmax(a1.x, a2.x) + tol;
    const double aMinY = std::fmin(a1.y, a2.y) - tol, aMaxY = std::fmax(a1.y, a2.y) + tol;
    const double bMinX = std::fmin(b1.x, b2.x) - tol, bMaxX = std::fmax(b1.x, b2.x) + tol;
    const double bMinY = std::fmin(b1.y, b2.y) - tol, bMaxY = std::fmax(b1.y, b2.y) + tol;
    if (!(aMinX <= bMaxX && bMinX <= aMaxX && aMinY <= bMaxY && bMinY <= aMaxY)) return false;

    // Counts how many of the four ends lie on the other segment; a real overlap gives at least
    // two. (0,0)-(4,0) and (2,0)-(6,0) give exactly two, one end from each.
    int k = 0;
    if (IsPointOnSegment(b1, a1, a2, nullptr, tol)) ++k;
    if (IsPointOnSegment(b2, a1, a2, nullptr, tol)) ++k;
    if (IsPointOnSegment(a1, b1, b2, nullptr, tol)) ++k;
    if (IsPointOnSegment(a2, b1, b2, nullptr, tol)) ++k;
    if (k < 2) return false;

    // A shared end counts twice, once for each segment, without any common length. (0,0)-(4,0) and
    // (4,0)-(8,0) reach two that way and do not overlap, whereas (0,0)-(4,0) and (0,0)-(2,0) reach
    // three and do.
    if (a1.is_equal(b1) || a1.is_equal(b2) || a2.is_equal(b1) || a2.is_equal(b2)) return k > 2;
    return true;
}

double Distance2D(double x1, double y1, double x2, double y2) {
    const double dx = x2 - x1;
    const double dy = y2 - y1;
    return std::sqrt(dx * dx + dy * dy);
}

double DistancePointToLine(double x1, double y1, double x2, double y2, double px, double py) {
    const double length = Distance2D(x1, y1, x2, y2);
    const double wx = px - x1;
    const double wy = py - y1;
    const double w2 = wx * wx + wy * wy;
    if (length == 0.0) return std::sqrt(w2);
    const double proj = (wx * (x2 - x1) + wy * (y2 - y1)) / length;
    // Pythagoras with the projection on the line, which is not limited to the two points. For
    // (0,0)-(10,0) and the point (3,4) this is sqrt(25 - 9) = 4. The absolute value keeps a
    // difference that rounding made slightly negative from giving NaN.
    return std::sqrt(std::fabs(w2 - proj * proj));
}

int DistancePointToSegment(double x1, double y1, double x2, double y2, double px, double py,
                           double& distance, double& nearestX, double& nearestY) {
    // Equal ends must be handled first, as the unit direction below divides by the length.
    if (x1 == x2 && y1 == y2) {
        distance = Distance2D(x1, y1, px, py);
        nearestX = x1;
        nearestY = y1;
        return kNearestStart;
    }
    const double length = Distance2D(x1, y1, x2, y2);
    const double ux = (x2 - x1) / length;
    const double uy = (y2 - y1) / length;
    const double wx = px - x1;
    const double wy = py - y1;
    const double proj = wx * ux + wy * uy;
    // A projection exactly on an end is reported as that end, so the interior code means strictly
    // between the two.
    if (proj <= 0.0) {
        distance = Distance2D(x1, y1, px, py);
        nearestX = x1;
        nearestY = y1;
        return kNearestStart;
    }
    if (proj >= length) {
        distance = Distance2D(x2, y2, px, py);
        nearestX = x2;
        nearestY = y2;
        return kNearestEnd;
    }
    nearestX = x1 + ux * proj;
    nearestY = y1 + uy * proj;
    distance = std::sqrt(std::fabs(wx * wx + wy * wy - proj * proj));
    return kNearestInterior;
}

double CosAngleAtVertex(double x1, double y1, double x2, double y2, double x3, double y3) {
    const double ax = x1 - x2;
    const double ay = y1 - y2;
    const double bx = x3 - x2;
    const double by = y3 - y2;
    const double lengths = std::sqrt(ax * ax + ay * ay) * std::sqrt(bx * bx + by * by);
    // DBL_MAX is no possible cosine and marks that an arm is too short to have a direction;
    // callers must test for it before taking an arc cosine. The limit applies to the product of
    // both lengths, not to each one.
    if (lengths <= 1e-9) return DBL_MAX;
    return (ax * bx + ay * by) / lengths;
}

// The inputs are taken by value, so the results may be written to the same variables they came
// from.
void CrossProduct3D(double ax, double ay, double az, double bx, double by, double bz, double& cx,
                    double& cy, double& cz) {
    cx = ay * bz - az * by;
    cy = az * bx - ax * bz;
    cz = ax * by - ay * bx;
}

void CrossProduct3DVec(double ax, double ay, double az, double bx, double by, double bz,
                       double& cx, double& cy, double& cz) {
    CrossProduct3D(ax, ay, az, bx, by, bz, cx, cy, cz);
}

// Changes the caller's point and also returns a copy of it. A positive angle turns the x axis
// towards the y axis: (1,0) by 90 degrees about the origin goes to (0,1), up to rounding.
DPoint RotatePoint(DPoint& point, double angle, double cx, double cy, int radians) {
    const double a = radians != 0 ? angle : angle * kDegToRad;
    const double c = std::cos(a);
    const double s = std::sin(a);
    // Both offsets are taken before point.x is overwritten, since the new y needs the old x.
    const double dx = point.x - cx;
    const double dy = point.y - cy;
    point.x = cx + dx * c - dy * s;
    point.y = cy + dx * s + dy * c;
    return point;
}

void RotateVector(double x, double y, double angleRadians, double& xr, double& yr) {
    const double c = std::cos(angleRadians);
    const double s = std::sin(angleRadians);
    xr = x * c - y * s;
    yr = x * s + y * c;
}

double VectorAngle(const DPoint& vector, int radians) {
    double a = std::atan2(vector.y, vector.x) + 0.0;  // + 0.0 turns -0 into 0
    // atan2 gives -pi to pi, and the lower half is moved up by a full turn: (0,-1) gives -pi/2,
    // then 3 pi/2, or 270 degrees.
    if (a < 0.0) a += kTwoPi;
    // A tiny negative angle rounds up to 2 pi itself, which is the direction 0.
    if (a >= kTwoPi) a = 0.0;
    return radians != 0 ? a : a * kRadToDeg;
}

// Mode 0 is degrees and mode 1 radians; with any other mode the angle stays as it is.
void NormalizeAngle(int mode, double& angle) {
    if (mode == 0) {
        wrap_angle(angle, 360.0);
    } else if (mode == 1) {
        wrap_angle(angle, kTwoPi);
    }
}

void NormalizeVector2D(double& x, double& y) {
    const double length = std::sqrt(x * x + y * y);
    // A vector this short, the zero vector included, is left unchanged, so callers cannot count on
    // a length of 1 afterwards.
    if (length > static_cast<double>(FLT_MIN)) {
        x /= length;
        y /= length;
    }
}
