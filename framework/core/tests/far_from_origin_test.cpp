// Models sit at real-world coordinates: every geometry function must answer
// near 10^6 as it answers at the origin. Each shape is placed at the offset
// first and then moved back by the same offset, which is exact, so both runs
// see the same shape and may differ only by the last rounding of the answer.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "framework/core/circle_arc.h"
#include "framework/core/geometry.h"
#include "framework/core/point_list.h"
#include "framework/core/polygon.h"

namespace {

constexpr double kPi = std::numbers::pi;

struct Offset {
    double x, y;
};

const Offset kOffsets[] = {{512345.678, 4512345.678}, {1e6, 1e6}, {-987654.321, 1234567.89}};

// A shape given at the origin, as it lands at the offset, and that moved back.
struct Placed {
    std::vector<DPoint> far;
    std::vector<DPoint> near;
};

Placed place(const std::vector<DPoint>& shape, const Offset& o) {
    Placed p;
    for (const DPoint& s : shape) {
        const DPoint f{o.x + s.x, o.y + s.y};
        p.far.push_back(f);
        p.near.push_back(DPoint{f.x - o.x, f.y - o.y});
    }
    return p;
}

CPointList list_of(const std::vector<DPoint>& points) {
    CPointList list;
    for (const DPoint& p : points) list.append(p);
    return list;
}

// A regular polygon of n corners on a circle of radius r about (cx, cy).
std::vector<DPoint> regular(int n, double r, double cx = 0.0, double cy = 0.0, double turn = 0.0) {
    std::vector<DPoint> points;
    for (int i = 0; i < n; ++i) {
        const double a = turn + 2.0 * kPi * i / n;
        points.push_back(DPoint{cx + r * std::cos(a), cy + r * std::sin(a)});
    }
    return points;
}

// What one function answers about a shape: positions relative to the shape's
// offset (given as the offset to subtract), lengths, areas and parameters as they are.
using Answers = std::vector<double>;
using Run = std::function<Answers(const std::vector<DPoint>& points, const Offset& origin)>;

struct Case {
    const char* name;
    std::vector<DPoint> shape;
    Run run;
};

Answers centroid(const std::vector<DPoint>& pts, const Offset& o) {
    DPoint c{-1, -1};
    double area = -1;
    const int result = PolygonCentroid(list_of(pts), &c, &area);
    return {double(result), c.x - o.x, c.y - o.y, area};
}

Answers centroid_raw(const std::vector<DPoint>& pts, const Offset& o) {
    double cx = -1, cy = -1, area = -1;
    const int result = PolygonCentroidRaw(pts.data(), pts.size(), cx, cy, area);
    return {double(result), cx - o.x, cy - o.y, area};
}

Answers area(const std::vector<DPoint>& pts, const Offset&) {
    double a = -1;
    const bool ok = PolygonArea(list_of(pts), a);
    return {double(ok), a};
}

Answers circle_from_3(const std::vector<DPoint>& p, const Offset& o) {
    double cx = 0, cy = 0, r = 0;
    const bool ok = CircleFrom3Points(p[0].x, p[0].y, p[1].x, p[1].y, p[2].x, p[2].y, cx, cy, r);
    return {double(ok), cx - o.x, cy - o.y, r};
}

Answers arc_centre(const std::vector<DPoint>& p, const Offset& o) {
    Answers out;
    for (bool reversed : {false, true}) {
        DPoint c;
        const bool ok = ArcCenterFrom3Points(p[0], p[1], p[2], c, reversed);
        out.insert(out.end(), {double(ok), c.x - o.x, c.y - o.y});
    }
    return out;
}

Answers arc_through_3(const std::vector<DPoint>& p, const Offset& o) {
    CPointList arc;
    ArcThrough3Points(p[0], p[1], p[2], 12, arc);
    Answers out{double(arc.get_count())};
    for (const DPoint& q : arc) out.insert(out.end(), {q.x - o.x, q.y - o.y});
    return out;
}

Answers arc_from_centre(const std::vector<DPoint>& p, const Offset& o) {
    CPointList arc;
    ArcFromCenterAndEndpoints(p[0], p[1], p[2], 8, arc, true);
    Answers out{double(arc.get_count())};
    for (const DPoint& q : arc) out.insert(out.end(), {q.x - o.x, q.y - o.y});
    return out;
}

Answers intersect_lines(const std::vector<DPoint>& p, const Offset& o) {
    double xi = 0, yi = 0, t = 0, u = 0;
    const int code = IntersectLines(p[0].x, p[0].y, p[1].x, p[1].y, p[2].x, p[2].y, p[3].x, p[3].y, xi, yi, t, 0.0, &u);
    return {double(code), xi - o.x, yi - o.y, t, u};
}

Answers intersect_ray(const std::vector<DPoint>& p, const Offset& o) {
    double xi = 0, yi = 0, u = 0;
    const int code = IntersectRayWithSegment(p[0].x, p[0].y, p[1].x - p[0].x, p[1].y - p[0].y, p[2].x, p[2].y,
                                             p[3].x, p[3].y, xi, yi, u, 0.0);
    return {double(code), xi - o.x, yi - o.y, u};
}

Answers projection(const std::vector<DPoint>& p, const Offset& o) {
    double d = 0, nx = 0, ny = 0;
    const int code = DistancePointToSegment(p[0].x, p[0].y, p[1].x, p[1].y, p[2].x, p[2].y, d, nx, ny);
    const double line = DistancePointToLine(p[0].x, p[0].y, p[1].x, p[1].y, p[2].x, p[2].y);
    return {double(code), d, nx - o.x, ny - o.y, line};
}

Answers interpolation(const std::vector<DPoint>& p, const Offset&) {
    const double x[3] = {p[0].x, p[1].x, p[2].x};
    const double y[3] = {p[0].y, p[1].y, p[2].y};
    const double values[3] = {10.0, 12.5, 11.0};
    double v = -1;
    const bool ok = InterpolateOnTriangle(x, y, values, p[3].x, p[3].y, v);
    return {double(ok), v};
}

Answers orientation(const std::vector<DPoint>& pts, const Offset&) {
    return {double(ClassifyPolygonConvexity(pts.size(), pts.data()))};
}

// Positions to a tenth of a micrometre; the old sums were off by centimetres to metres.
constexpr double kAgreement = 1e-7;

void expect_same_answers(const Case& c) {
    for (const Offset& o : kOffsets) {
        SCOPED_TRACE(std::string(c.name) + " at (" + std::to_string(o.x) + ", " + std::to_string(o.y) + ")");
        const Placed p = place(c.shape, o);
        const Answers at_origin = c.run(p.near, Offset{0, 0});
        const Answers far = c.run(p.far, o);
        ASSERT_EQ(far.size(), at_origin.size());
        for (std::size_t i = 0; i < far.size(); ++i) EXPECT_NEAR(far[i], at_origin[i], kAgreement) << "answer " << i;
    }
}

}  // namespace

TEST(FarFromOrigin, EveryGeometryFunctionAnswersAsAtTheOrigin) {
    // A 25 m pentagon, a thin sliver and an L-shaped region.
    const std::vector<DPoint> pentagon = regular(5, 12.5, 3.0, -2.0, 0.3);
    const std::vector<DPoint> sliver{{0, 0}, {40, 0.01}, {80, 0}, {40, 0.02}};
    const std::vector<DPoint> ell{{0, 0}, {30, 0}, {30, 5}, {5, 5}, {5, 20}, {0, 20}};
    const Case cases[] = {
        {"centroid of a pentagon", pentagon, centroid},
        {"centroid of a sliver", sliver, centroid},
        {"centroid of an L, raw", ell, centroid_raw},
        {"area of a sliver", sliver, area},
        {"area of an L", ell, area},
        {"convexity", pentagon, orientation},
        {"circle through three points", regular(3, 0.7, 0.2, 0.1, 0.4), circle_from_3},
        {"circle through a shallow arc", {{0, 0}, {0.5, 0.1}, {1, 0}}, circle_from_3},
        {"arc centre", {{0, 0}, {1.5, 0.4}, {3, 0}}, arc_centre},
        {"arc through three points", {{0, 0}, {1.5, 0.4}, {3, 0}}, arc_through_3},
        {"arc from centre and end points", {{2, 0}, {0, 2}, {0, 0}}, arc_from_centre},
        {"segments crossing", {{0, 0}, {10, 3}, {2, 5}, {7, -4}}, intersect_lines},
        {"nearly parallel segments", {{0, 0}, {100, 0.1}, {0, 0.05}, {100, 0.04}}, intersect_lines},
        {"ray against a segment", {{0, 0}, {1, 0.5}, {6, -3}, {4, 8}}, intersect_ray},
        {"projection onto a segment", {{0, 0}, {20, 5}, {7, 9}}, projection},
        {"projection beyond the end", {{0, 0}, {20, 5}, {27, 2}}, projection},
        {"interpolation on a small triangle", {{0, 0}, {0.05, 0.01}, {0.02, 0.06}, {0.025, 0.02}}, interpolation},
    };
    for (const Case& c : cases) expect_same_answers(c);
}

// The centroid places region labels and material markers: it must lie where
// it lies at the origin for any polygon, not only for friendly ones.
TEST(FarFromOrigin, CentroidsOfRandomPolygonsNearAMillion) {
    std::mt19937 random(18);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    int off = 0;
    double worst = 0.0;
    for (int k = 0; k < 800; ++k) {
        // A star-shaped polygon of 3 to 12 corners, 2 to 60 m across.
        const int n = 3 + int(unit(random) * 10);
        const double size = 1.0 + unit(random) * 29.0;
        std::vector<double> angles;
        for (int i = 0; i < n; ++i) angles.push_back(unit(random) * 2.0 * kPi);
        std::sort(angles.begin(), angles.end());
        std::vector<DPoint> shape;
        for (double a : angles) {
            const double r = size * (0.3 + 0.7 * unit(random));
            shape.push_back(DPoint{r * std::cos(a), r * std::sin(a)});
        }
        const Offset o{1e6 * (0.5 + unit(random)), 1e6 * (0.5 + 4.0 * unit(random))};
        const Placed p = place(shape, o);
        const Answers far = centroid(p.far, o);
        const Answers at_origin = centroid(p.near, Offset{0, 0});
        if (at_origin[0] != kCentroidDone) continue;
        const double miss = std::hypot(far[1] - at_origin[1], far[2] - at_origin[2]);
        worst = std::max(worst, miss / size);
        if (miss > 1e-9 * size + 1e-8) ++off;
    }
    EXPECT_EQ(off, 0) << "the worst was off by " << worst << " of its size";
}
