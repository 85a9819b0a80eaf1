/*
 * Checks plane geometry on point lists: convexity, containment, area, centroid, length, convex
 * hull, interpolation, shrinking and self-intersection. Several functions come in two forms, one
 * taking a list and a raw one taking a pointer and a count, and the two can differ in how they
 * treat failure. Most tests run a table of named cases, often with the same outline closed or
 * reversed, because neither a repeated first point nor the direction should change answers that do
 * not depend on them. The last test checks that functions meant for inner loops allocate no
 * memory.
 */
#include "framework/core/polygon.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "framework/core/point_list.h"
#include "platform/testing/allocation_counter.h"

namespace {

// Counter-clockwise, with side and area 1 and without a repeated first point; the expected values
// below rely on all of this.
const CPointList kSquare{{0, 0}, {1, 0}, {1, 1}, {0, 1}};

// Works on a copy and turns a counter-clockwise outline into a clockwise one with the same shape.
CPointList reversed(const CPointList& list) {
    CPointList r = list;
    std::reverse(r.begin(), r.end());
    return r;
}

// Repeats the first point at the end. The list must not be empty, as its element 0 is read.
CPointList closed(const CPointList& list) {
    CPointList r = list;
    r.append(list[0]);
    return r;
}

}  // namespace

// The result tells the direction of a convex outline, and keeps lists without area apart as
// degenerate. Among these, 0, 1, 2 on a line changes direction twice on the way round and counts
// as convex, while 0, 2, 1, 3 changes four times and does not. The reflex corner is put first in
// two cases so that the turn across the end of the list is examined too.
TEST(Polygon, ClassifiesConvexity) {
    struct Case {
        const char* name;
        CPointList points;
        int expected;
    };
    const Case cases[] = {
        {"square, counter-clockwise", kSquare, kPolygonConvexLeft},
        {"square, clockwise", reversed(kSquare), kPolygonConvexRight},
        {"square, closing point repeated", closed(kSquare), kPolygonConvexLeft},
        {"square, clockwise, closing point repeated", closed(reversed(kSquare)), kPolygonConvexRight},
        {"closing point within the tolerance", {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {1e-10, 0}},
         kPolygonConvexLeft},
        {"square with a repeated vertex", {{0, 0}, {1, 0}, {1, 0}, {1, 1}, {0, 1}}, kPolygonConvexLeft},
        {"square with a straight vertex", {{0, 0}, {0.5, 0}, {1, 0}, {1, 1}, {0, 1}}, kPolygonConvexLeft},
        {"triangle", {{0, 0}, {4, 1}, {1, 3}}, kPolygonConvexLeft},
        {"bow-tie", {{0, 0}, {1, 1}, {1, 0}, {0, 1}}, kPolygonNotConvex},
        {"L shape", {{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}}, kPolygonNotConvex},
        {"reflex first vertex", {{1, 0.8}, {2, 0}, {1, 2}, {0, 0}}, kPolygonNotConvex},
        {"reflex first vertex, closed", {{1, 0.8}, {2, 0}, {1, 2}, {0, 0}, {1, 0.8}}, kPolygonNotConvex},
        {"three collinear points", {{0, 0}, {1, 0}, {2, 0}}, kPolygonConvexDegenerate},
        {"collinear, doubling back", {{0, 0}, {2, 0}, {1, 0}, {3, 0}}, kPolygonNotConvexDegenerate},
        {"all points equal", {{1, 1}, {1, 1}, {1, 1}}, kPolygonConvexDegenerate},
        {"two points", {{0, 0}, {1, 0}}, kPolygonConvexDegenerate},
        {"empty", {}, kPolygonConvexDegenerate},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ClassifyPolygon(c.points), c.expected);
    }
    // The form with a count and a pointer must agree with the list form.
    EXPECT_EQ(ClassifyPolygonConvexity(kSquare.get_count(), kSquare.data()), kPolygonConvexLeft);
}

// The three flags are the answers for no edge test, edge counted as inside and edge counted as
// outside. The last argument of 0 selects a built-in tolerance, which the last two cases bracket:
// 0.9e-7 off the edge is still on it, 1.1e-7 is not.
TEST(Polygon, PointInSquareByEdgeMode) {
    struct Case {
        const char* name;
        double px, py;
        bool mode0, mode1, mode2;
    };
    const Case cases[] = {
        {"centre", 0.5, 0.5, true, true, true},
        {"outside", 1.5, 0.5, false, false, false},
        {"left edge", 0, 0.5, false, true, false},
        {"right edge", 1, 0.5, false, true, false},
        {"top edge", 0.5, 1, false, true, false},
        {"corner", 0, 0, false, true, false},
        {"just inside the on-edge tolerance", 1 + 0.9e-7, 0.5, false, true, false},
        {"beyond the on-edge tolerance", 1 + 1.1e-7, 0.5, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Open, closed and clockwise versions of the square must give the same answers.
        for (const CPointList& square : {kSquare, closed(kSquare), reversed(kSquare)}) {
            // With mode 0 a point on the boundary gets whatever the count
            // gives; only interior and exterior points are checked there.
            if (!c.mode1 || c.mode2) {
                // Reached for exterior points, where mode1 is false, and interior points, where
                // mode2 is true. A boundary point has mode1 true and mode2 false and is skipped.
                EXPECT_EQ(PointInPolygon(c.px, c.py, square, kEdgeNoTest, 0), c.mode0);
            }
            EXPECT_EQ(PointInPolygon(c.px, c.py, square, kEdgeInside, 0), c.mode1);
            EXPECT_EQ(PointInPolygon(c.px, c.py, square, kEdgeOutside, 0), c.mode2);
        }
    }
}

// A vertex exactly at the height of the ray must count as a crossing only if the boundary goes
// from one side to the other there. Counting it wrongly flips the parity, and with it the answer.
TEST(Polygon, PointInPolygonCountsVerticesOnTheRayOnlyWhenTheBoundaryPasses) {
    struct Case {
        const char* name;
        CPointList polygon;
        double px, py;
        bool inside;
    };
    // Rectangles 6 x 4 with a feature at the ray's height y = 1 left of the point.
    const CPointList touchingV{{0, 0}, {6, 0}, {6, 4}, {2, 4}, {1, 1}, {0, 4}};
    // The boundary comes from (0, 4) above the ray to (-1, 1) and goes on to (0, 0) below it, so
    // this vertex is one crossing.
    const CPointList passingVertex{{0, 0}, {6, 0}, {6, 4}, {0, 4}, {-1, 1}};
    // The edge from (-1, 1) to (0, 1) lies on the ray. Its neighbours are above and below, so the
    // edge as a whole counts as one crossing.
    const CPointList horizontalStep{{0, 0}, {6, 0}, {6, 4}, {-1, 4}, {-1, 1}, {0, 1}};
    // Here both neighbours of the edge on the ray lie above it, so it adds nothing; the single
    // crossing for the point at x = 3 is the side at x = -3.
    const CPointList horizontalTouch{{0, 0}, {6, 0}, {6, 4}, {0, 4}, {-1, 1}, {-2, 1}, {-3, 3}, {-3, 0}};
    const Case cases[] = {
        {"V touching the ray, inside", touchingV, 3, 1, true},
        {"V touching the ray, outside", touchingV, 7, 1, false},
        {"boundary passing a vertex, inside", passingVertex, 3, 1, true},
        {"boundary passing a vertex, outside", passingVertex, 7, 1, false},
        {"horizontal edge passed, inside", horizontalStep, 3, 1, true},
        {"horizontal edge passed, outside", horizontalStep, 7, 1, false},
        {"horizontal edge touched, inside", horizontalTouch, 3, 1, true},
        {"horizontal edge touched, outside", horizontalTouch, 7, 1, false},
        {"left of everything", horizontalStep, -2, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PointInPolygon(c.px, c.py, c.polygon, kEdgeNoTest, 0), c.inside);
        // Walking the outline backwards swaps the start and end of every edge, which must not
        // change how vertices on the ray are counted.
        EXPECT_EQ(PointInPolygon(c.px, c.py, reversed(c.polygon), kEdgeNoTest, 0), c.inside)
            << "reversed";
        EXPECT_EQ(PointInPolygonRaw(c.px, c.py, c.polygon.get_count(), c.polygon.data(), kEdgeNoTest, 0),
                  c.inside);
    }
}

TEST(Polygon, PointInPolygonRefusesDegenerateLists) {
    // Without the closing point only two points remain, so the answer is false even though (0.5,
    // 0) lies on the segment between them.
    const CPointList twoAndRepeat{{0, 0}, {1, 0}, {0, 0}};
    EXPECT_FALSE(PointInPolygon(0.5, 0, twoAndRepeat, kEdgeInside, 0));
    EXPECT_FALSE(PointInPolygon(0, 0, CPointList{}, kEdgeInside, 0));
    // With a count of zero the pointer is allowed to be null.
    EXPECT_FALSE(PointInPolygonRaw(0, 0, 0, nullptr, kEdgeInside, 0));
}

TEST(Polygon, PointInPolygonHonoursAGivenEdgeTolerance) {
    // The point is 1e-3 outside the left side. A tolerance of 1e-2 puts it on the edge, so the
    // mode decides; with 1e-4 it is plainly outside.
    EXPECT_TRUE(PointInPolygon(-1e-3, 0.5, kSquare, kEdgeInside, 1e-2));
    EXPECT_FALSE(PointInPolygon(-1e-3, 0.5, kSquare, kEdgeOutside, 1e-2));
    EXPECT_FALSE(PointInPolygon(-1e-3, 0.5, kSquare, kEdgeInside, 1e-4));
}

// Unlike the polygon test, a point on the boundary has a definite answer here without an edge
// test: it is not inside.
TEST(Polygon, PointInTriangleNeedsCounterClockwiseCorners) {
    struct Case {
        const char* name;
        double px, py;
        bool mode0, mode1, mode2;
    };
    const Case cases[] = {
        {"interior", 0.2, 0.2, true, true, true},
        {"outside", 1, 1, false, false, false},
        {"on an edge", 0.5, 0, false, true, false},
        {"on the hypotenuse", 0.5, 0.5, false, true, false},
        {"corner", 0, 0, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PointInTriangleXY(0, 0, 1, 0, 0, 1, c.px, c.py, kEdgeNoTest), c.mode0);
        EXPECT_EQ(PointInTriangleXY(0, 0, 1, 0, 0, 1, c.px, c.py, kEdgeInside), c.mode1);
        EXPECT_EQ(PointInTriangle({0, 0}, {1, 0}, {0, 1}, {c.px, c.py}, kEdgeOutside), c.mode2);
    }
    // With the corners in clockwise order even an interior point is refused, so callers must
    // orient the triangle first. Only the edge test below still accepts a point.
    EXPECT_FALSE(PointInTriangleXY(0, 0, 0, 1, 1, 0, 0.2, 0.2, kEdgeNoTest)) << "clockwise";
    EXPECT_TRUE(PointInTriangleXY(0, 0, 0, 1, 1, 0, 0.5, 0, kEdgeInside)) << "clockwise, on edge";
}

// The area is positive for either direction. A collinear triple succeeds with area 0, whereas
// fewer than three points after dropping the closing one is a failure.
TEST(Polygon, AreaDropsTheClosingPoint) {
    struct Case {
        const char* name;
        CPointList points;
        bool ok;
        double area;  // -1: untouched
    };
    const Case cases[] = {
        {"square", kSquare, true, 1},
        {"square, closed", closed(kSquare), true, 1},
        {"square, clockwise", reversed(kSquare), true, 1},
        {"triangle", {{0, 0}, {3, 0}, {0, 3}}, true, 4.5},
        {"collinear", {{0, 0}, {1, 0}, {2, 0}}, true, 0},
        {"two points and a repeat", {{0, 0}, {1, 0}, {0, 0}}, false, -1},
        {"two points", {{0, 0}, {1, 0}}, false, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The start value -1 shows whether the output was written: on failure the list form leaves
        // it alone.
        double area = -1;
        EXPECT_EQ(PolygonArea(c.points, area), c.ok);
        EXPECT_DOUBLE_EQ(area, c.area);
    }
    double area = -1;
    // Two points are too few here as well, but the raw form overwrites the output before it
    // reports failure.
    EXPECT_FALSE(PolygonAreaRaw(kSquare.data(), 2, area));
    EXPECT_EQ(area, 0.0) << "the raw form zeroes its area";
}

// The closing point is not removed here; it only adds an edge of length zero, so the closed square
// gives the same centroid and area. With zero area the area is written but the centroid stays
// untouched, and with too few points both stay untouched.
TEST(Polygon, CentroidUsesEveryPoint) {
    struct Case {
        const char* name;
        CPointList points;
        int result;
        DPoint centroid;  // (-1, -1): untouched
        double area;      // -1: untouched
    };
    const Case cases[] = {
        {"square", kSquare, kCentroidDone, {0.5, 0.5}, 1},
        {"square, closed", closed(kSquare), kCentroidDone, {0.5, 0.5}, 1},
        {"square, clockwise", reversed(kSquare), kCentroidDone, {0.5, 0.5}, 1},
        {"triangle", {{0, 0}, {3, 0}, {0, 3}}, kCentroidDone, {1, 1}, 4.5},
        {"collinear", {{0, 0}, {1, 1}, {2, 2}}, kCentroidZeroArea, {-1, -1}, 0},
        {"two points", {{0, 0}, {1, 1}}, kCentroidTooFewPoints, {-1, -1}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DPoint centroid{-1, -1};
        double area = -1;
        EXPECT_EQ(PolygonCentroid(c.points, &centroid, &area), c.result);
        EXPECT_NEAR(centroid.x, c.centroid.x, 1e-12);
        EXPECT_NEAR(centroid.y, c.centroid.y, 1e-12);
        EXPECT_NEAR(area, c.area, 1e-12);
        // Both output pointers default to null, and the result code must not depend on whether
        // they are given.
        EXPECT_EQ(PolygonCentroid(c.points), c.result) << "outputs are optional";
    }
    double cx = -1, cy = -1, area = -1;
    EXPECT_EQ(PolygonCentroidRaw(kSquare.data(), 4, cx, cy, area), kCentroidDone);
    EXPECT_DOUBLE_EQ(cx, 0.5);
    EXPECT_DOUBLE_EQ(area, 1);
}

TEST(Polygon, Lengths) {
    const CPointList path{{0, 0}, {3, 4}, {3, 0}};
    // The second argument counts segments, not points: 2 covers all three points, 5 + 4 = 9.
    EXPECT_DOUBLE_EQ(PathLengthRaw(path.data(), 2), 9);
    EXPECT_DOUBLE_EQ(PathLengthRaw(path.data(), 0), 0);
    EXPECT_DOUBLE_EQ(PolylineLength(path, false), 9);
    // Closing adds the segment from (3, 0) back to the origin, 9 + 3 = 12.
    EXPECT_DOUBLE_EQ(PolylineLength(path, true), 12);
    // A closed pair of points is measured there and back, 2 + 2 = 4.
    EXPECT_DOUBLE_EQ(PolylineLength(CPointList{{0, 0}, {0, 2}}, true), 4);
    EXPECT_DOUBLE_EQ(PolylineLength(CPointList{{1, 1}}, true), 0);
    EXPECT_DOUBLE_EQ(PolylineLength(CPointList{}, false), 0);
}

// The hull is returned as indices into the input. Of several points with the largest x the one
// with the larger y is the start, so the square begins at index 2, (1, 1), and not at index 1. The
// same vector is reused from call to call, so each successful call must replace its content.
TEST(Polygon, ConvexHullRunsCounterClockwiseFromTheRightmostPoint) {
    std::vector<std::size_t> hull;
    const CPointList squareAndCentre{{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0.5, 0.5}};
    ASSERT_TRUE(ConvexHull(squareAndCentre, hull));
    EXPECT_EQ(hull, (std::vector<std::size_t>{2, 3, 0, 1}));

    const CPointList scattered{{0, 0}, {4, 1}, {2, 2}, {1, 3}, {3, -2}, {4, 1}, {1, 1}};
    ASSERT_TRUE(ConvexHull(scattered, hull));
    // The points at index 1 and 5 are equal; the lower index is the start and the other does not
    // appear. Points 2 and 6 are interior.
    EXPECT_EQ(hull, (std::vector<std::size_t>{1, 3, 0, 4})) << "the duplicate of the start is skipped";

    const CPointList closedSquare{{1, 1}, {0, 1}, {0, 0}, {1, 0}, {1, 1}};
    ASSERT_TRUE(ConvexHull(closedSquare, hull));
    EXPECT_EQ(hull, (std::vector<std::size_t>{0, 1, 2, 3})) << "a closing copy of the start";

    EXPECT_TRUE(ConvexHull(CPointList{{0, 0}, {1, 0}}, hull));
    // Two distinct points are enough and give both, starting with the one on the right.
    EXPECT_EQ(hull, (std::vector<std::size_t>{1, 0}));
    EXPECT_FALSE(ConvexHull(CPointList{{0, 0}}, hull));
    EXPECT_FALSE(ConvexHull(CPointList{{2, 2}, {2, 2}}, hull)) << "no direction to go";
}

// Acceptance depends on the interpolated value, not on the position: it may pass the corner values
// by one percent of their size. For corners 10 to 30 the band runs from 9.9 to 30.3, so 30.2 at
// (0, 1.01) is accepted although the point is outside the triangle, and 30.4 at (0, 1.02) is
// refused.
TEST(Polygon, InterpolateOnTriangleAcceptsOnePercentBeyondTheCornerValues) {
    const double x[3] = {0, 1, 0};
    const double y[3] = {0, 0, 1};
    const double rising[3] = {10, 20, 30};  // v = 10 + 10x + 20y
    // With negative values the band must widen away from zero at the low end and towards it at the
    // high end, from -30.3 to -9.9. Scaling the smallest value by 0.99 would narrow it instead and
    // refuse the corner of -30.
    const double suction[3] = {-10, -20, -30};  // v = -10 - 10x - 20y
    const double mixed[3] = {-10, 5, 20};
    const double zero[3] = {0, 0, 0};
    struct Case {
        const char* name;
        const double* values;
        double px, py;
        bool ok;
        double value;
    };
    const Case cases[] = {
        {"interior", rising, 0.25, 0.25, true, 17.5},
        {"corner", rising, 0, 1, true, 30},
        {"just above the largest", rising, 0, 1.01, true, 30.2},
        {"beyond 1.01 x the largest", rising, 0, 1.02, false, 0},
        {"far outside", rising, 2, 2, false, 0},
        {"just below the smallest", rising, -0.005, 0, true, 9.95},
        {"below 0.99 x the smallest", rising, -0.02, 0, false, 0},
        {"suction, least negative corner", suction, 0, 0, true, -10},
        {"suction, most negative corner", suction, 0, 1, true, -30},
        {"suction, interior", suction, 0.25, 0.25, true, -17.5},
        {"suction, just beyond the least negative", suction, -0.005, 0, true, -9.95},
        {"suction, too far above", suction, -0.02, 0, false, 0},
        {"suction, too far below", suction, 0, 1.02, false, 0},
        {"mixed signs, negative corner", mixed, 0, 0, true, -10},
        {"all zero", zero, 0.3, 0.3, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts at -1 because a refusal is expected to write 0, not to leave the output as it
        // was.
        double value = -1;
        EXPECT_EQ(InterpolateOnTriangle(x, y, c.values, c.px, c.py, value), c.ok);
        EXPECT_NEAR(value, c.value, 1e-9);
    }
    const double collinearX[3] = {0, 1, 2};
    const double collinearY[3] = {0, 1, 2};
    double value = -1;
    // Corners on one line have no area to divide by, so the call fails and sets the value to 0.
    EXPECT_FALSE(InterpolateOnTriangle(collinearX, collinearY, rising, 1, 1, value));
    EXPECT_EQ(value, 0.0);
    const double tinyX[3] = {0, 3e-5, 0};
    const double tinyY[3] = {0, 0, 3e-5};  // doubled area 9e-10
    // The point is a corner of the triangle, so only the tiny area can be the reason for the
    // refusal.
    EXPECT_FALSE(InterpolateOnTriangle(tinyX, tinyY, rising, 0, 0, value));
}

TEST(Polygon, ShrinkOutlines) {
    DPoint a{0, 0}, b{10, 0};
    // For a segment the factor is the share cut off at each end: 0.2 of length 10 moves the ends
    // to 2 and 8. For the shapes below it is the scale that remains.
    ShrinkSegment(a, b, 0.2);
    EXPECT_DOUBLE_EQ(a.x, 2);
    EXPECT_DOUBLE_EQ(b.x, 8);

    DPoint tri[3] = {{0, 0}, {3, 0}, {0, 3}};
    // The corners are changed in place and the same pointer is returned. The centre is (1, 1), so
    // the corner at 0 moves to 1 + 0.8 * (0 - 1) = 0.2.
    EXPECT_EQ(ShrinkTriangle(tri, 0.8), tri);
    EXPECT_DOUBLE_EQ(tri[0].x, 0.2);
    EXPECT_DOUBLE_EQ(tri[0].y, 0.2);
    EXPECT_DOUBLE_EQ(tri[1].x, 1 + 0.8 * 2);

    // Midside nodes scale about the mean of the corners, not of all nodes.
    DPoint tri6[6] = {{0, 0}, {3, 0}, {0, 3}, {1.5, 0}, {1.5, 1.5}, {0, 1.5}};
    ShrinkTriangle6(tri6, 0.5);
    // The node (1.5, 0) moves halfway to the centre (1, 1), giving 1.25 and 0.5.
    EXPECT_DOUBLE_EQ(tri6[3].x, 1.25);
    EXPECT_DOUBLE_EQ(tri6[3].y, 0.5);

    DPoint quad[4] = {{0, 0}, {2, 0}, {2, 2}, {0, 2}};
    EXPECT_EQ(ShrinkQuad(quad, 0.5), quad);
    EXPECT_DOUBLE_EQ(quad[2].x, 1.5);
    EXPECT_DOUBLE_EQ(quad[0].y, 0.5);

    // The four corners come first, then the midside nodes. Node 4 at (1, 0) moves halfway to the
    // centre (1, 1) and ends at (1, 0.5).
    DPoint quad8[8] = {{0, 0}, {2, 0}, {2, 2}, {0, 2}, {1, 0}, {2, 1}, {1, 2}, {0, 1}};
    ShrinkQuad8(quad8, 0.5);
    EXPECT_DOUBLE_EQ(quad8[4].x, 1);
    EXPECT_DOUBLE_EQ(quad8[4].y, 0.5);
    EXPECT_DOUBLE_EQ(quad8[5].x, 1.5);

    DPoint same[3] = {{0, 0}, {3, 0}, {0, 3}};
    // A factor of 1 must leave the outline as it is.
    ShrinkTriangle(same, 1);
    EXPECT_EQ(same[1].x, 3);
}

// Two segments that are not neighbours meet: crossing, touching or lying on
// each other, decided exactly, at the origin as near real-world coordinates.
TEST(Polygon, PolylineSelfIntersectsWhenSegmentsThatAreNotNeighboursMeet) {
    // The gap between 1 and the next double. An end this far above a segment on y = 0 does not
    // touch it, so any tolerance in the decision would give the wrong answer.
    const double tiny = std::nextafter(1.0, 2.0) - 1.0;
    const struct {
        const char* name;
        CPointList points;
        bool closed;
        bool meets;
    } cases[] = {
        {"figure eight", {{0, 0}, {2, 2}, {2, 0}, {0, 2}}, false, true},
        {"doubling back over its neighbour", {{0, 0}, {2, 0}, {1, 0}}, false, false},
        {"L", {{0, 0}, {2, 0}, {2, 3}}, false, false},
        {"closed square", kSquare, true, false},
        {"square whose last point is its first", closed(kSquare), false, false},
        {"closing segment crossing", {{0, 0}, {2, 0}, {2, 2}, {1, -1}}, true, true},
        {"an end on a later segment", {{0, 0}, {4, 0}, {4, 2}, {2, 2}, {2, 0}}, false, true},
        {"back to an inner vertex", {{0, 0}, {2, 0}, {2, 2}, {1, 1}, {2, 0}}, false, true},
        {"collinear pieces overlapping", {{0, 0}, {4, 0}, {4, 1}, {1, 1}, {1, 0}, {3, 0}}, false, true},
        {"a repeated vertex", {{0, 0}, {2, 0}, {2, 0}, {2, 2}}, false, false},
        {"one ulp short of touching", {{0, 0}, {2, 0}, {2, 2}, {1, tiny}}, false, false},
        {"one ulp short, far from the origin",
         {{512345.5, 4500000.25}, {512345.75, 4500000.25}, {512345.75, 4500000.5},
          {512345.625, std::nextafter(4500000.25, 5e6)}},
         false, false},
        {"two points", {{0, 0}, {1, 1}}, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PolylineSelfIntersects(c.points, c.closed), c.meets);
        // Repeats each case scaled by 0.05 and moved to large coordinates, where few digits are
        // left for the shape itself.
        CPointList far = c.points;
        for (DPoint& p : far) p = {p.x * 0.05 + 512345.5, p.y * 0.05 + 4500000.25};
        // The cases with a gap of one unit are left out, because rounding at this size would
        // swallow the gap and change the expected answer.
        if (std::string(c.name).find("ulp") == std::string::npos)
            EXPECT_EQ(PolylineSelfIntersects(far, c.closed), c.meets);
    }
    // A path whose last segment ends a few units of the last place away from
    // its first segment: it meets it exactly when its end lies on or beyond it.
    const double u = std::ldexp(1.0, -53);
    for (int j = 0; j < 12; ++j)
        for (int k = 0; k < 12; ++k) {
            const DPoint end{0.5 + k * u, 0.5 + j * u};
            // The first segment lies on the line y = x and the last comes from (30, 0) below it.
            // For j = 3 and k = 3 the end is on the line and meets it; for j = 3 and k = 4 it
            // stops just short.
            EXPECT_EQ(PolylineSelfIntersects({{-12, -12}, {24, 24}, {30, 0}, end}, false), j >= k)
                << j << " " << k;
        }
    // Many segments along a staircase: none meets but its neighbours.
    CPointList stairs;
    // The integer division raises y only at every second point, so level steps alternate with
    // rising ones and the path never turns back.
    for (int i = 0; i < 20000; ++i) stairs.append({500000.0 + i * 0.05, 4500000.0 + (i / 2) * 0.05});
    EXPECT_FALSE(PolylineSelfIntersects(stairs, false));
    stairs.append({500500.0, 4500500.0});
    // Drops vertically at x = 500500 from above the staircase to below it, so it must cross the
    // path near its middle.
    stairs.append({500500.0, 4499000.0});
    EXPECT_TRUE(PolylineSelfIntersects(stairs, false));
}

TEST(Polygon, InnerLoopFunctionsAllocateNothing) {
    // Built before counting starts, as the list itself needs memory. It keeps its closing point,
    // so functions that ignore that point must do so without copying the list.
    const CPointList square = closed(kSquare);
    const double x[3] = {0, 1, 0}, y[3] = {0, 0, 1}, v[3] = {1, 2, 3};
    {
        // Makes one allocation on purpose first, because a counter that never moved would let the
        // real check pass without proving anything.
        const long probe = plat::fake::allocation_count();
        // Kept through a volatile pointer, so that no optimiser drops it.
        CPointList* volatile probe_list = new CPointList{{0, 0}};
        const long seen = plat::fake::allocation_count();
        delete probe_list;
        ASSERT_GT(seen, probe) << "the counter must see allocations";
    }
    // Read after the probe, so that the probe's own allocation is not counted.
    const long before = plat::fake::allocation_count();
    double area, cx, cy, value;
    DPoint centroid;
    // Gathers the results so that the calls have a visible use and are not optimised away.
    int sink = 0;
    sink += ClassifyPolygon(square);
    sink += ClassifyPolygonConvexity(square.get_count(), square.data());
    sink += PointInPolygon(0.5, 0.5, square, kEdgeInside, 0);
    sink += PointInPolygonRaw(0.5, 0.5, square.get_count(), square.data(), kEdgeNoTest, 0);
    sink += PointInTriangleXY(0, 0, 1, 0, 0, 1, 0.5, 0, kEdgeInside);
    sink += PolygonArea(square, area);
    sink += PolygonAreaRaw(square.data(), square.get_count(), area);
    sink += PolygonCentroid(square, &centroid, &area);
    sink += PolygonCentroidRaw(square.data(), square.get_count(), cx, cy, area);
    sink += InterpolateOnTriangle(x, y, v, 0.2, 0.2, value);
    sink += static_cast<int>(PolylineLength(square, true) > 0);
    EXPECT_EQ(plat::fake::allocation_count(), before);
    EXPECT_GT(sink, 0);
}
