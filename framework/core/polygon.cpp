#include "framework/core/polygon.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <vector>

#include "framework/core/geometry.h"
#include "framework/core/point_list.h"

namespace {

constexpr double kTwoPi = 6.283185307179586;

// The count without a last point that repeats the first.
std::size_t open_count(const CPointList& points) {
    const std::size_t n = points.get_count();
    if (n >= 2 && points[0].is_equal(points[n - 1])) return n - 1;
    return n;
}

int direction_code(double dx, double dy) {
    if (dx > 0.0) return -1;
    if (dx < 0.0) return 1;
    if (dy > 0.0) return -1;
    if (dy < 0.0) return 1;
    return 0;
}

// The running state of the convexity walk: direction changes and turn sign.
struct ConvexityWalk {
    double prevX;
    double prevY;
    int curDir;
    int changes = 0;
    int sign = 0;

    void direction_step(double dx, double dy) {
        const int code = direction_code(dx, dy);
        if (code == -curDir) ++changes;
        curDir = code;
    }
    // False when the turn contradicts the earlier ones.
    bool turn(double dx, double dy) {
        const double cross = prevX * dy - prevY * dx;
        if ((cross > 0.0 && sign == -1) || (cross < 0.0 && sign == 1)) return false;
        if (cross > 0.0) sign = 1;
        if (cross < 0.0) sign = -1;
        prevX = dx;
        prevY = dy;
        return true;
    }
};

bool differs(const DPoint& a, const DPoint& b) { return a.x != b.x || a.y != b.y; }

// The box test that opens IsPointOnSegmentXY, inlined so that the edges far
// from the point cost no call.
inline bool near_edge_box(double px, double py, const DPoint& s, const DPoint& e, double tol) {
    const double minY = s.y < e.y ? s.y : e.y;
    const double maxY = s.y < e.y ? e.y : s.y;
    const double minX = s.x < e.x ? s.x : e.x;
    const double maxX = s.x < e.x ? e.x : s.x;
    if (tol == 0.0) {
        const double ax = -minX > maxX ? -minX : maxX;
        const double ay = -minY > maxY ? -minY : maxY;
        tol = 1e-7 * (ax > ay ? ax : ay);
    }
    return py >= minY - tol && py <= maxY + tol && px >= minX - tol && px <= maxX + tol;
}

// Whether edge i (from point i to the next, the last to the first) flips the
// crossing count of a ray from (px, py) towards smaller x.
bool EdgeFlipsCrossing(double px, double py, std::size_t count, const DPoint* points, std::size_t i) {
    const std::size_t endIndex = i + 1 == count ? 0 : i + 1;
    const DPoint& s = points[i];
    const DPoint& e = points[endIndex];
    if (py == e.y && e.x < px) {
        if (s.y == py) return s.x > px;
        // The boundary passes through the ray's height at this vertex only
        // when it leaves to the other side of py than it came from.
        std::size_t k = endIndex;
        for (std::size_t step = 0; step < count; ++step) {
            k = k + 1 == count ? 0 : k + 1;
            const double ny = points[k].y;
            if (ny != py) return (s.y < py && py < ny) || (s.y > py && py > ny);
        }
        return false;
    }
    const DPoint& a = s.y > e.y ? s : e;
    const DPoint& b = s.y > e.y ? e : s;
    if (b.y < py && py < a.y) {
        const double xc = a.x - (a.x - b.x) * (a.y - py) / (a.y - b.y);
        return xc < px;
    }
    return false;
}

}  // namespace

int ClassifyPolygonConvexity(std::size_t count, const DPoint* points) {
    if (count < 3) return kPolygonConvexDegenerate;
    const DPoint& first = points[0];
    std::size_t i = 1;
    while (i < count && !differs(points[i], first)) ++i;
    if (i == count) return kPolygonConvexDegenerate;
    const DPoint& second = points[i];

    ConvexityWalk walk{second.x - first.x, second.y - first.y, 0};
    walk.curDir = direction_code(walk.prevX, walk.prevY);
    const DPoint* last = &second;
    for (++i; i < count; ++i) {
        const DPoint& p = points[i];
        if (!differs(p, *last)) continue;
        const double dx = p.x - last->x;
        const double dy = p.y - last->y;
        walk.direction_step(dx, dy);
        if (!walk.turn(dx, dy)) return kPolygonNotConvex;
        last = &p;
    }

    const double cx = first.x - last->x;
    const double cy = first.y - last->y;
    if (cx != 0.0 || cy != 0.0) walk.direction_step(cx, cy);
    if (!walk.turn(cx, cy)) return kPolygonNotConvex;

    const double sx = second.x - first.x;
    const double sy = second.y - first.y;
    walk.direction_step(sx, sy);
    if (!walk.turn(sx, sy)) return kPolygonNotConvex;

    if (walk.changes > 2) return walk.sign == 0 ? kPolygonNotConvexDegenerate : kPolygonNotConvex;
    if (walk.sign > 0) return kPolygonConvexLeft;
    if (walk.sign < 0) return kPolygonConvexRight;
    return kPolygonConvexDegenerate;
}

int ClassifyPolygon(const CPointList& points) {
    return ClassifyPolygonConvexity(open_count(points), points.data());
}

bool PointInPolygonRaw(double px, double py, std::size_t count, const DPoint* points, int edgeMode,
                       double tol) {
    bool inside = false;
    for (std::size_t i = 0; i < count; ++i) {
        const DPoint& s = points[i];
        const DPoint& e = points[i + 1 == count ? 0 : i + 1];
        if (edgeMode != kEdgeNoTest && near_edge_box(px, py, s, e, tol) &&
            IsPointOnSegmentXY(px, py, s.x, s.y, e.x, e.y, nullptr, tol)) {
            return edgeMode == kEdgeInside;
        }
        if (EdgeFlipsCrossing(px, py, count, points, i)) inside = !inside;
    }
    return inside;
}

bool PointInPolygon(double px, double py, const CPointList& polygon, int edgeMode, double tol) {
    const std::size_t n = open_count(polygon);
    if (n < 3) return false;
    return PointInPolygonRaw(px, py, n, polygon.data(), edgeMode, tol);
}

bool PointInTriangleXY(double ax, double ay, double bx, double by, double cx, double cy, double px,
                       double py, int edgeMode) {
    if ((cx - bx) * (py - by) - (cy - by) * (px - bx) > 0.0 &&
        (ax - cx) * (py - cy) - (ay - cy) * (px - cx) > 0.0 &&
        (bx - ax) * (py - ay) - (by - ay) * (px - ax) > 0.0) {
        return true;
    }
    if (edgeMode == kEdgeNoTest) return false;
    if (IsPointOnSegmentXY(px, py, ax, ay, bx, by, nullptr, 0.0) ||
        IsPointOnSegmentXY(px, py, bx, by, cx, cy, nullptr, 0.0) ||
        IsPointOnSegmentXY(px, py, cx, cy, ax, ay, nullptr, 0.0)) {
        return edgeMode == kEdgeInside;
    }
    return false;
}

bool PointInTriangle(const DPoint& a, const DPoint& b, const DPoint& c, const DPoint& p,
                     int edgeMode) {
    return PointInTriangleXY(a.x, a.y, b.x, b.y, c.x, c.y, p.x, p.y, edgeMode);
}

bool PolygonAreaRaw(const DPoint* points, std::size_t count, double& area) {
    if (count < 3) {
        area = 0.0;
        return false;
    }
    // Heights over the first point: far from the origin the sums of absolute
    // heights would swamp the small area between them.
    const double y0 = points[0].y;
    double sum = 0.0;
    for (std::size_t i = 0; i < count; ++i) {
        const DPoint& a = points[i];
        const DPoint& b = points[i + 1 == count ? 0 : i + 1];
        sum += (b.x - a.x) * ((a.y - y0) + (b.y - y0));
    }
    area = std::fabs(sum) / 2.0;
    return true;
}

bool PolygonArea(const CPointList& polygon, double& area) {
    const std::size_t n = open_count(polygon);
    if (n < 3) return false;
    return PolygonAreaRaw(polygon.data(), n, area);
}

int PolygonCentroidRaw(const DPoint* points, std::size_t count, double& cx, double& cy,
                       double& area) {
    if (count < 3) return kCentroidTooFewPoints;
    // Summed relative to the first point: cross products of absolute
    // coordinates near 10^6 are some 10^12 and cancel to noise.
    const double ox = points[0].x;
    const double oy = points[0].y;
    double a2 = 0.0;
    double sx = 0.0;
    double sy = 0.0;
    for (std::size_t i = 0; i < count; ++i) {
        const DPoint& pj = points[i == 0 ? count - 1 : i - 1];
        const DPoint& pi = points[i];
        const double xj = pj.x - ox;
        const double yj = pj.y - oy;
        const double xi = pi.x - ox;
        const double yi = pi.y - oy;
        const double cross = xj * yi - xi * yj;
        a2 += cross;
        sx += (xi + xj) * cross;
        sy += (yi + yj) * cross;
    }
    area = std::fabs(a2) / 2.0;
    if (a2 == 0.0) return kCentroidZeroArea;
    cx = ox + sx / (3.0 * a2);
    cy = oy + sy / (3.0 * a2);
    return kCentroidDone;
}

int PolygonCentroid(const CPointList& polygon, DPoint* centroid, double* area) {
    double cx = 0.0;
    double cy = 0.0;
    double a = 0.0;
    const int result = PolygonCentroidRaw(polygon.data(), polygon.get_count(), cx, cy, a);
    if (result == kCentroidTooFewPoints) return result;
    if (area) *area = a;
    if (result == kCentroidDone && centroid) *centroid = DPoint{cx, cy};
    return result;
}

double PathLengthRaw(const DPoint* points, std::size_t segments) {
    double length = 0.0;
    for (std::size_t i = 0; i < segments; ++i) {
        length += Distance2D(points[i].x, points[i].y, points[i + 1].x, points[i + 1].y);
    }
    return length;
}

double PolylineLength(const CPointList& points, bool closed) {
    const std::size_t n = points.get_count();
    if (n < 2) return 0.0;
    double length = PathLengthRaw(points.data(), n - 1);
    if (closed) length += Distance2D(points[n - 1].x, points[n - 1].y, points[0].x, points[0].y);
    return length;
}

namespace {

// a + b as the rounded sum and its rounding error, exactly.
void two_sum(double a, double b, double& sum, double& error) {
    sum = a + b;
    const double bv = sum - a;
    error = (a - (sum - bv)) + (b - bv);
}

// The sign of (a - c) x (b - c): +1 when a, b, c turn counter-clockwise, -1
// clockwise, 0 on one line. The plain product decides when it clears its
// rounding bound; otherwise the six products are summed exactly (each split
// into its rounded value and error by a fused multiply-add) and the largest
// part of that sum gives the sign.
int orientation(const DPoint& a, const DPoint& b, const DPoint& c) {
    const double left = (a.x - c.x) * (b.y - c.y);
    const double right = (a.y - c.y) * (b.x - c.x);
    const double det = left - right;
    // (3 + 16 eps) eps with eps = 2^-53: the bound of the plain evaluation.
    const double bound = 3.3306690738754716e-16 * (std::fabs(left) + std::fabs(right));
    if (det > bound) return 1;
    if (-det > bound) return -1;
    if (left == 0.0 && right == 0.0) return 0;
    const double factors[6][2] = {{a.x, b.y}, {-a.x, c.y}, {-c.x, b.y}, {-a.y, b.x}, {a.y, c.x}, {c.y, b.x}};
    // A nonoverlapping expansion, smallest part first.
    double parts[12];
    int n = 0;
    for (const auto& f : factors) {
        const double product = f[0] * f[1];
        const double terms[2] = {std::fma(f[0], f[1], -product), product};
        for (double q : terms) {
            for (int i = 0; i < n; ++i) {
                double sum, error;
                two_sum(q, parts[i], sum, error);
                parts[i] = error;
                q = sum;
            }
            parts[n++] = q;
        }
    }
    for (int i = n; i-- > 0;)
        if (parts[i] != 0.0) return parts[i] > 0.0 ? 1 : -1;
    return 0;
}

// p lies in the box of a and b; for a point on the line through them, on the segment.
bool in_box(const DPoint& a, const DPoint& b, const DPoint& p) {
    return std::min(a.x, b.x) <= p.x && p.x <= std::max(a.x, b.x) && std::min(a.y, b.y) <= p.y &&
           p.y <= std::max(a.y, b.y);
}

// The closed segments a-b and c-d have a point in common.
bool segments_meet(const DPoint& a, const DPoint& b, const DPoint& c, const DPoint& d) {
    const int o1 = orientation(a, b, c), o2 = orientation(a, b, d);
    const int o3 = orientation(c, d, a), o4 = orientation(c, d, b);
    if (o1 * o2 < 0 && o3 * o4 < 0) return true;
    return (o1 == 0 && in_box(a, b, c)) || (o2 == 0 && in_box(a, b, d)) || (o3 == 0 && in_box(c, d, a)) ||
           (o4 == 0 && in_box(c, d, b));
}

}  // namespace

bool PolylineSelfIntersects(std::size_t count, const DPoint* points, bool closed) {
    if (count < 3) return false;
    struct Segment {
        DPoint a, b;
        double left, right;
    };
    std::vector<Segment> segments;
    segments.reserve(count);
    const auto add = [&](const DPoint& a, const DPoint& b) {
        if (a.x != b.x || a.y != b.y) segments.push_back({a, b, std::min(a.x, b.x), std::max(a.x, b.x)});
    };
    for (std::size_t k = 0; k + 1 < count; ++k) add(points[k], points[k + 1]);
    if (closed) add(points[count - 1], points[0]);
    const DPoint& first = points[0];
    const DPoint& last = points[count - 1];
    const bool ring = closed || (first.x == last.x && first.y == last.y);
    const std::size_t m = segments.size();
    const auto neighbours = [&](std::size_t i, std::size_t j) {
        if (i > j) std::swap(i, j);
        return j == i + 1 || (ring && i == 0 && j == m - 1);
    };
    // A sweep along x: each segment meets only those that start before it ends.
    std::vector<std::size_t> order(m);
    std::iota(order.begin(), order.end(), std::size_t(0));
    std::sort(order.begin(), order.end(),
              [&](std::size_t i, std::size_t j) { return segments[i].left < segments[j].left; });
    for (std::size_t u = 0; u < m; ++u) {
        const Segment& s = segments[order[u]];
        const double bottom = std::min(s.a.y, s.b.y), top = std::max(s.a.y, s.b.y);
        for (std::size_t v = u + 1; v < m && segments[order[v]].left <= s.right; ++v) {
            const Segment& t = segments[order[v]];
            if (std::max(t.a.y, t.b.y) < bottom || std::min(t.a.y, t.b.y) > top) continue;
            if (!neighbours(order[u], order[v]) && segments_meet(s.a, s.b, t.a, t.b)) return true;
        }
    }
    return false;
}

bool PolylineSelfIntersects(const CPointList& points, bool closed) {
    return PolylineSelfIntersects(points.get_count(), points.data(), closed);
}

bool ConvexHull(const CPointList& points, std::vector<std::size_t>& hull) {
    const std::size_t n = points.get_count();
    if (n < 2) return false;
    std::size_t start = 0;
    for (std::size_t i = 1; i < n; ++i) {
        const DPoint& p = points[i];
        const DPoint& s = points[start];
        if (p.x > s.x || (p.x == s.x && p.y > s.y)) start = i;
    }

    hull.clear();
    hull.push_back(start);
    std::vector<bool> taken(n, false);
    taken[start] = true;
    double prevAngle = 0.0;
    std::size_t current = start;
    bool firstScan = true;
    for (;;) {
        const DPoint& c = points[current];
        bool found = false;
        std::size_t best = 0;
        double bestAngle = 0.0;
        for (std::size_t j = 0; j < n; ++j) {
            // An exact copy of the current point has no direction; taking it
            // would end the hull at the start's copy.
            if (taken[j] || !differs(points[j], c)) continue;
            double angle = std::atan2(points[j].y - c.y, points[j].x - c.x);
            if (angle < 0.0) angle += kTwoPi;
            if (angle < prevAngle) angle += kTwoPi;
            if (!found || angle < bestAngle) {
                found = true;
                best = j;
                bestAngle = angle;
            }
        }
        // The start may close the hull, but only once it has been left.
        if (firstScan) {
            taken[start] = false;
            firstScan = false;
        }
        if (!found) return false;
        if (hull.size() > n) return false;
        if (best == start) return true;
        hull.push_back(best);
        taken[best] = true;
        prevAngle = bestAngle;
        current = best;
    }
}

bool InterpolateOnTriangle(const double x[3], const double y[3], const double values[3], double px,
                           double py, double& value) {
    // Corners relative to the first: sums of absolute coordinates near 10^6
    // would leave few digits for a small triangle.
    double a = 0.0;
    double b = 0.0;
    double c = 0.0;
    for (int i = 0; i < 3; ++i) {
        const int j = (i + 1) % 3;
        const double xi = x[i] - x[0], xj = x[j] - x[0];
        const double yi = y[i] - y[0], yj = y[j] - y[0];
        c += (values[i] + values[j]) * (yi - yj);
        b += (values[i] - values[j]) * (xi + xj);
        a += (xi - xj) * (yi + yj);
    }
    if (std::fabs(a) <= 1e-9) {
        value = 0.0;
        return false;
    }
    const double v = values[0] - (c * (px - x[0]) + b * (py - y[0])) / a;

    // The 1% margin grows away from the corner values whatever their sign, so
    // that negative (suction) values accept their own corners.
    double lo = values[0];
    double hi = values[0];
    for (int i = 1; i < 3; ++i) {
        if (values[i] < lo) lo = values[i];
        if (values[i] > hi) hi = values[i];
    }
    if (v > hi + 0.01 * std::fabs(hi) || v < lo - 0.01 * std::fabs(lo)) {
        value = 0.0;
        return false;
    }
    value = v;
    return true;
}

void ShrinkSegment(DPoint& a, DPoint& b, double f) {
    const DPoint from = a;
    const double dx = b.x - a.x;
    const double dy = b.y - a.y;
    a = DPoint{from.x + f * dx, from.y + f * dy};
    b = DPoint{from.x + (1.0 - f) * dx, from.y + (1.0 - f) * dy};
}

namespace {

// Scales all nodes by f about the mean of the first `corners` of them.
void scale_about_corner_mean(DPoint* points, int corners, int nodes, double f) {
    double mx = 0.0;
    double my = 0.0;
    for (int i = 0; i < corners; ++i) {
        mx += points[i].x;
        my += points[i].y;
    }
    mx /= corners;
    my /= corners;
    for (int i = 0; i < nodes; ++i) {
        points[i].x = mx + f * (points[i].x - mx);
        points[i].y = my + f * (points[i].y - my);
    }
}

}  // namespace

DPoint* ShrinkTriangle(DPoint* points, double f) {
    scale_about_corner_mean(points, 3, 3, f);
    return points;
}

void ShrinkTriangle6(DPoint* points, double f) { scale_about_corner_mean(points, 3, 6, f); }

void ShrinkQuad8(DPoint* points, double f) { scale_about_corner_mean(points, 4, 8, f); }

DPoint* ShrinkQuad(DPoint* points, double f) {
    scale_about_corner_mean(points, 4, 4, f);
    return points;
}
