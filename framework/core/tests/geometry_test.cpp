/*
 * Pins down the plane geometry helpers: tolerances, point and segment tests, intersections,
 * distances, products, rotations and angles. Rows sit just inside and just outside each threshold
 * under test, so a changed factor or a missing floor shows up as a failed row. The functions
 * return a code or a flag and write results through reference or pointer arguments, which the
 * tests often prefill with a sentinel to see whether they were written. The meaning of a tolerance
 * argument of 0 differs between functions, so it has to be checked per function. The last test
 * measures that the functions meant for inner loops do not allocate.
 */
#include "framework/core/geometry.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <new>
#include <numbers>

#include "framework/core/point_list.h"
#include "platform/testing/allocation_counter.h"

namespace {

// Prefilled into output arguments. It equals none of the expected results, so finding it
// afterwards proves that the function did not write there.
constexpr double kUntouched = -12345.0;

}  // namespace

// The tolerance is 1e-9 times the largest magnitude among the four values, with that magnitude
// taken as at least 1. So -2 gives 2e-9 and 1e6 gives 1e-3, while values below one stay at 1e-9.
// NaN compares false with everything, so the order of operands in the maximum decides whether it
// would get through; the last row requires that it does not.
TEST(Geometry, RelativeToleranceHasAFloorOf1e9) {
    struct Case {
        const char* name;
        double a, b, c, d;
        double tol;
    };
    const Case cases[] = {
        {"all zero", 0, 0, 0, 0, 1e-9},
        {"below one", 0.5, -0.25, 0, 0.75, 1e-9},
        {"exactly one", 1, 0, 0, 0, 1e-9},
        {"negative largest", 0, -2, 1, 0, 2e-9},
        {"last argument", 0, 0, 0, 1e6, 1e-3},
        {"nan does not poison the floor", std::nan(""), 0, 0, 0, 1e-9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_DOUBLE_EQ(RelativeTolerance4(c.a, c.b, c.c, c.d), c.tol);
    }
}

// An empty list gives the floor. In the three-point list the largest magnitude is a negative x in
// the middle, -3e3, so looking at the ends alone or forgetting the absolute value would miss the
// 3e-6.
TEST(Geometry, PointsToleranceCoversEveryPoint) {
    EXPECT_EQ(PointsTolerance(CPointList{}), 1e-9);
    EXPECT_EQ(PointsTolerance(CPointList{{0.1, 0.2}}), 1e-9);
    EXPECT_DOUBLE_EQ(PointsTolerance(CPointList{{1, 2}, {-3e3, 4}, {5, 6}}), 3e-6);
}

// A positive tolerance is used as given, a negative one of any size selects the relative
// tolerance, and 0 makes even identical points differ, because the comparison is strict. The axes
// are compared separately: (0.09, -0.09) is about 0.127 from the origin, yet it coincides with it
// at 0.1. At 1e3 the relative tolerance is 1e-6, which is why 0.99e-6 passes and 1.01e-6 fails.
TEST(Geometry, CoordsCoincideByGivenOrRelativeTolerance) {
    struct Case {
        const char* name;
        double x1, y1, x2, y2, tol;
        bool coincide;
    };
    const Case cases[] = {
        {"tolerance 0 never", 1, 1, 1, 1, 0.0, false},
        {"given, inside", 0, 0, 0.09, -0.09, 0.1, true},
        {"given, strict", 0, 0, 0.1, 0, 0.1, false},
        {"relative at origin, inside", 0, 0, 0.9e-9, 0, -1, true},
        {"relative at origin, outside", 0, 0, 1.1e-9, 0, -1, false},
        {"relative at 1e3, inside", 1e3, 0, 1e3 + 0.99e-6, 0, -1, true},
        {"relative at 1e3, outside", 1e3, 0, 1e3 + 1.01e-6, 0, -1, false},
        {"relative uses y too", 0, -1e3, 0.99e-6, -1e3, -1, true},
        {"any negative value", 0, 0, 0.9e-9, 0, -50, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CoordsCoincide(c.x1, c.y1, c.x2, c.y2, c.tol), c.coincide);
        // The point form has to agree with the coordinate form on the same row.
        EXPECT_EQ(PointsCoincide({c.x1, c.y1}, {c.x2, c.y2}, c.tol), c.coincide);
    }
}

// Here a tolerance of 0 asks for the derived one, unlike in CoordsCoincide, where 0 refuses
// everything. The derived value scales down with the segment: the 100-long one allows 1e-5 and the
// 1e-3-long one allows 1e-10. A zero segment at the origin therefore gets a tolerance of 0 and
// accepts nothing, not even its own point.
TEST(Geometry, IsPointOnSegmentUsesARelativeToleranceWithoutFloor) {
    struct Case {
        const char* name;
        double px, py, x1, y1, x2, y2, tol;
        bool on;
        double t;  // kUntouched: t stays unwritten
    };
    // The parameter t is the position along the segment, 0 at its start and 1 at its end, so (25,
    // 0) on the segment from 100 to 0 has t = 0.75. A segment that is a single point can still
    // accept the point through a given tolerance, but it has no direction to measure along, so t
    // stays unwritten although the result is true.
    const Case cases[] = {
        {"middle", 50, 0, 0, 0, 100, 0, 0, true, 0.5},
        {"just inside sideways", 50, 0.99e-5, 0, 0, 100, 0, 0, true, 0.5},
        {"just outside sideways", 50, 1.01e-5, 0, 0, 100, 0, 0, false, kUntouched},
        {"1e-9 beyond the end", 100 + 1e-9, 0, 0, 0, 100, 0, 0, true, 1 + 1e-11},
        {"just before the start", -0.99e-5, 0, 0, 0, 100, 0, 0, true, -0.99e-7},
        {"too far before the start", -1.01e-5, 0, 0, 0, 100, 0, 0, false, kUntouched},
        {"vertical segment takes t from y", 0, 2.5, 0, 0, 0, 10, 0, true, 0.25},
        {"reversed segment", 25, 0, 100, 0, 0, 0, 0, true, 0.75},
        {"diagonal", 1, 1, 0, 0, 2, 2, 0, true, 0.5},
        {"diagonal, off", 1, 1.001, 0, 0, 2, 2, 0, false, kUntouched},
        {"small segment, no 1e-9 floor", 5e-4, 5e-10, 0, 0, 1e-3, 0, 0, false, kUntouched},
        {"small segment, inside its own tolerance", 5e-4, 0.5e-10, 0, 0, 1e-3, 0, 0, true, 0.5},
        {"zero segment at origin accepts nothing", 0, 0, 0, 0, 0, 0, 0, false, kUntouched},
        {"point segment with a tolerance", 1, 1, 1, 1, 1, 1, 1e-6, true, kUntouched},
        {"given tolerance", 0.5, 0.09, 0, 0, 1, 0, 0.1, true, 0.5},
        {"nan point", std::nan(""), 0, 0, 0, 1, 0, 0, false, kUntouched},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        double t = kUntouched;
        EXPECT_EQ(IsPointOnSegmentXY(c.px, c.py, c.x1, c.y1, c.x2, c.y2, &t, c.tol), c.on);
        // An unwritten t still holds exactly the sentinel, so this one comparison serves both
        // kinds of row.
        EXPECT_NEAR(t, c.t, 1e-12);
        // Null is allowed for t when the caller wants just the answer.
        EXPECT_EQ(IsPointOnSegment({c.px, c.py}, {c.x1, c.y1}, {c.x2, c.y2}, nullptr, c.tol), c.on);
    }
    // A point accepted past the end keeps its true parameter and is not clamped to 1. Callers must
    // not take a true result to mean that t lies within 0 to 1.
    double t = 0;
    ASSERT_TRUE(IsPointOnSegmentXY(100 + 1e-9, 0, 0, 0, 100, 0, &t));
    EXPECT_GT(t, 1.0);
}

// Here t is the position of the meeting point on the first line and u its position on the second.
// The code reports both-segments when the two lie within 0 to 1. In the second row the lines meet
// at (2, 0) with t = 2 and u = 0.5, and in the third t = 0.5 and u = -0.5; either one out of range
// is enough for kLinesMeetOutside, and the point is still written.
TEST(Geometry, IntersectLinesClassifiesAndSnapsToEndPoints) {
    struct Case {
        const char* name;
        double x1, y1, x2, y2, x3, y3, x4, y4, tol;
        int code;
        double xi, yi, t, u;
    };
    // In the last row the lines cross at x = 1.05, which is 0.05 past the first segment's end and
    // within the given 0.1. So t becomes 1, the point becomes (1, 0), and u stays 0.5 because the
    // second segment is crossed in its middle.
    const Case cases[] = {
        {"crossing", 0, 0, 2, 2, 0, 2, 2, 0, 0, kLinesMeetOnBoth, 1, 1, 0.5, 0.5},
        {"outside the second", 0, 0, 1, 0, 2, -1, 2, 1, 0, kLinesMeetOutside, 2, 0, 2, 0.5},
        {"outside the first", 0, 0, 1, 0, 0.5, 1, 0.5, 3, 0, kLinesMeetOutside, 0.5, 0, 0.5, -0.5},
        {"T: end of second on first", 0, 0, 2, 0, 1, 0, 1, 1, 0, kLinesMeetOnBoth, 1, 0, 0.5, 0},
        {"vertical second takes u from y", 0, 0, 4, 4, 1, 0, 1, 2, 0, kLinesMeetOnBoth, 1, 1, 0.25, 0.5},
        {"given tolerance snaps", 0, 0, 1, 0, 1.05, -1, 1.05, 1, 0.1, kLinesMeetOnBoth, 1, 0, 1, 0.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        double xi = kUntouched, yi = kUntouched, t = kUntouched, u = kUntouched;
        EXPECT_EQ(IntersectLines(c.x1, c.y1, c.x2, c.y2, c.x3, c.y3, c.x4, c.y4, xi, yi, t, c.tol, &u),
                  c.code);
        EXPECT_NEAR(xi, c.xi, 1e-12);
        EXPECT_NEAR(yi, c.yi, 1e-12);
        EXPECT_NEAR(t, c.t, 1e-12);
        EXPECT_NEAR(u, c.u, 1e-12);
    }
}

// Exact comparison is intended. A point computed as start plus t times direction can be off in the
// last bit, and then chained segments would no longer share identical corners. Once a parameter
// snaps, the end's own coordinates must be returned.
TEST(Geometry, IntersectLinesAtASharedEndGivesThatPointBitForBit) {
    const DPoint a{0.1, 0.2};
    const DPoint shared{0.7, 0.3};
    const DPoint b{1.3, -0.9};
    // Left uninitialised, so the ASSERT on the code has to come before the reads: for parallel
    // lines the function does not write them.
    double xi, yi, t, u;
    ASSERT_EQ(IntersectLines(a.x, a.y, shared.x, shared.y, shared.x, shared.y, b.x, b.y, xi, yi, t, 0,
                             &u),
              kLinesMeetOnBoth);
    EXPECT_EQ(t, 1.0);
    EXPECT_EQ(u, 0.0);
    EXPECT_EQ(xi, shared.x);
    EXPECT_EQ(yi, shared.y);

    // Second segment reversed: u snaps to 1 instead.
    ASSERT_EQ(IntersectLines(a.x, a.y, shared.x, shared.y, b.x, b.y, shared.x, shared.y, xi, yi, t, 0,
                             &u),
              kLinesMeetOnBoth);
    EXPECT_EQ(u, 1.0);
    EXPECT_EQ(xi, shared.x);
    EXPECT_EQ(yi, shared.y);
}

TEST(Geometry, IntersectLinesSnapsAnIntersectionWithinTheRelativeToleranceOfAnEnd) {
    // The lines meet 1e-10 beyond the end of the first segment: the end itself.
    double xi, yi, t;
    // The optional u pointer is left out here. The largest coordinate is just above 1, so the
    // tolerance is about 1e-9 and a miss of 1e-10 snaps to the end.
    EXPECT_EQ(IntersectLines(0, 0, 1, 0, 1 + 1e-10, -1, 1 + 1e-10, 1, xi, yi, t, 0), kLinesMeetOnBoth);
    EXPECT_EQ(t, 1.0);
    EXPECT_EQ(xi, 1.0);
    // 1e-8 beyond is outside the 1e-9 tolerance.
    EXPECT_EQ(IntersectLines(0, 0, 1, 0, 1 + 1e-8, -1, 1 + 1e-8, 1, xi, yi, t, 0), kLinesMeetOutside);
    // Outside the tolerance t keeps its computed value and is not pulled back to 1.
    EXPECT_GT(t, 1.0);
}

// In the threshold rows the first direction is (1, 0) and the second (1, e), so the determinant is
// simply e. That makes 0.9e-11 parallel and 1.1e-11 not. A given tolerance of 1e-3 moves the limit
// to 1e-5 by the same factor of 0.01. A negative tolerance must still treat a determinant of
// exactly zero as parallel, since the function would otherwise divide by it. Collinear segments
// count as parallel even when they overlap; SegmentsOverlap is the test for those.
TEST(Geometry, IntersectLinesParallelThresholdsLeaveOutputsUntouched) {
    struct Case {
        const char* name;
        double x1, y1, x2, y2, x3, y3, x4, y4, tol;
        bool parallel;
    };
    // The direction tolerance is 1e-9 x the largest component (1 here) and the
    // determinant must reach 0.01 of it: 1e-11.
    const Case cases[] = {
        {"parallel", 0, 0, 1, 0, 0, 1, 1, 1, 0, true},
        {"collinear overlapping", 0, 0, 2, 0, 1, 0, 3, 0, 0, true},
        {"collinear touching", 0, 0, 1, 0, 1, 0, 2, 0, 0, true},
        {"just below the threshold", 0, 0, 1, 0, 0, 1, 1, 1 + 0.9e-11, 0, true},
        {"just above the threshold", 0, 0, 1, 0, 0, 1, 1, 1 + 1.1e-11, 0, false},
        {"given tolerance, below", 0, 0, 1, 0, 0, 1, 1, 1 + 0.9e-5, 1e-3, true},
        {"given tolerance, above", 0, 0, 1, 0, 0, 1, 1, 1 + 1.1e-5, 1e-3, false},
        {"two points", 1, 1, 1, 1, 2, 2, 2, 2, 0, true},
        {"exact zero with a negative tolerance", 0, 0, 1, 0, 0, 1, 1, 1, -1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        double xi = kUntouched, yi = kUntouched, t = kUntouched, u = kUntouched;
        const int code =
            IntersectLines(c.x1, c.y1, c.x2, c.y2, c.x3, c.y3, c.x4, c.y4, xi, yi, t, c.tol, &u);
        // Compares only parallel against not parallel. Nearly parallel lines meet very far away,
        // around x = -9e10 for the 1.1e-11 row, so the exact point is not a useful check.
        EXPECT_EQ(code == kLinesParallel, c.parallel);
        if (c.parallel) {
            EXPECT_EQ(xi, kUntouched);
            EXPECT_EQ(yi, kUntouched);
            EXPECT_EQ(t, kUntouched);
            EXPECT_EQ(u, kUntouched);
        }
    }
}

// The code carries two answers at once: whether the meeting point is ahead of or behind the ray's
// origin, and whether it lies on the segment. The position on the ray is not returned as a number,
// just u on the segment. A segment from (5, 1) to (5, 3) has to be extended back by half its
// length to reach y = 0, so u = -0.5. A segment passing through the origin itself counts as ahead.
TEST(Geometry, IntersectRayWithSegmentTellsAheadFromBehind) {
    struct Case {
        const char* name;
        double x3, y3, x4, y4;
        int code;
        double xi, yi, u;
    };
    // The ray starts at the origin and points along +x.
    const Case cases[] = {
        {"ahead, on", 5, -1, 5, 1, kRayAheadOnSegment, 5, 0, 0.5},
        {"ahead, outside", 5, 1, 5, 3, kRayAheadOutside, 5, 0, -0.5},
        {"behind, on", -5, -1, -5, 1, kRayBehindOnSegment, -5, 0, 0.5},
        {"behind, outside", -5, 1, -5, 3, kRayBehindOutside, -5, 0, -0.5},
        {"segment end on the ray", 5, 0, 5, 2, kRayAheadOnSegment, 5, 0, 0},
        {"segment end reached last", 7, 2, 7, 0, kRayAheadOnSegment, 7, 0, 1},
        {"origin on the segment", 0, -1, 0, 1, kRayAheadOnSegment, 0, 0, 0.5},
        {"slanted segment", 1, -1, 3, 1, kRayAheadOnSegment, 2, 0, 0.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        double xi = kUntouched, yi = kUntouched, u = kUntouched;
        EXPECT_EQ(IntersectRayWithSegment(0, 0, 1, 0, c.x3, c.y3, c.x4, c.y4, xi, yi, u, 0), c.code);
        EXPECT_NEAR(xi, c.xi, 1e-12);
        EXPECT_NEAR(yi, c.yi, 1e-12);
        EXPECT_NEAR(u, c.u, 1e-12);
    }
}

// The determinant equals eps here, so 0.9e-9 is parallel and 1.1e-9 is not. IntersectLines would
// treat 0.9e-9 as a crossing because its limit for these sizes is 1e-11, so the two functions can
// disagree about the same pair of lines.
TEST(Geometry, IntersectRayWithSegmentParallelThresholdHasNoFactor) {
    // Direction tolerance 1e-9 (largest component 1), compared without 0.01.
    const struct {
        double eps;
        bool parallel;
    } cases[] = {{0, true}, {0.9e-9, true}, {1.1e-9, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.eps);
        double xi = kUntouched, yi = kUntouched, u = kUntouched;
        const int code = IntersectRayWithSegment(0, 0, 1, 0, 0, 1, 1, 1 + c.eps, xi, yi, u, 0);
        EXPECT_EQ(code == kRayParallel, c.parallel);
        if (c.parallel) {
            EXPECT_EQ(u, kUntouched);
        }
    }
}

// Mode 0 accepts a crossing in the interior of both segments. Mode 1 also accepts a T, where the
// end of one segment lies inside the other, whichever segment is passed first. Two segments that
// share just an end are refused in both modes, and so are collinear ones that overlap.
TEST(Geometry, SegmentsCrossModesDifferAtTouches) {
    struct Case {
        const char* name;
        double x1, y1, x2, y2, x3, y3, x4, y4;
        bool mode0, mode1;
    };
    const Case cases[] = {
        {"proper crossing", 0, 0, 2, 2, 0, 2, 2, 0, true, true},
        {"T", 0, 0, 2, 0, 1, 0, 1, 1, false, true},
        {"T, stem first", 1, 1, 1, 0, 0, 0, 2, 0, false, true},
        {"shared end only", 0, 0, 1, 0, 1, 0, 2, 1, false, false},
        {"apart", 0, 0, 1, 0, 0, 1, 1, 2, false, false},
        {"lines meet outside", 0, 0, 1, 0, 2, -1, 2, 1, false, false},
        {"collinear overlapping", 0, 0, 2, 0, 1, 0, 3, 0, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SegmentsCross(c.x1, c.y1, c.x2, c.y2, c.x3, c.y3, c.x4, c.y4, 0), c.mode0);
        EXPECT_EQ(SegmentsCross(c.x1, c.y1, c.x2, c.y2, c.x3, c.y3, c.x4, c.y4, 1), c.mode1);
        // A mode other than 0 and 1 gives false, even for the proper crossing.
        EXPECT_FALSE(SegmentsCross(c.x1, c.y1, c.x2, c.y2, c.x3, c.y3, c.x4, c.y4, 2));
    }
}

TEST(Geometry, SegmentsIntersectLooseAcceptsTheLooseParameterRange) {
    // The first segment runs (0, 0)-(1, 1); the second crosses its line at
    // parameter t through an anti-diagonal long enough to pass the box test.
    auto crossing_at = [](double t) {
        // Both ends of the second segment have x + y = s, so it meets the line y = x at (t, t).
        // For t = 0.5, s is 1 and the segment runs from (-0.5, 1.5) to (2.5, -1.5) through (0.5,
        // 0.5).
        const double s = 2 * t;  // x + y = s
        return SegmentsIntersectLoose(0, 0, 1, 1, s - 1.5, 1.5, s + 1.5, -1.5);
    };
    // The allowed range is not symmetric: about 1e-6 before the start but 1e-7 beyond the end. The
    // boxes overlap in all five rows, so a refusal has to come from the parameter check.
    const struct {
        const char* name;
        double t;
        bool accepted;
    } cases[] = {
        {"inside", 0.5, true},
        {"just before the start", -0.9e-6, true},
        {"too far before the start", -1.1e-6, false},
        {"just beyond the end", 1 + 0.9e-7, true},
        {"too far beyond the end", 1 + 1.1e-7, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(crossing_at(c.t), c.accepted);
    }
    // Shared length does not count as an intersection: these two have the stretch from 1 to 2 in
    // common and are still refused.
    EXPECT_FALSE(SegmentsIntersectLoose(0, 0, 2, 0, 1, 0, 3, 0)) << "collinear overlapping";
    EXPECT_FALSE(SegmentsIntersectLoose(0, 0, 2, 2, 1, 0, 3, 2)) << "parallel, boxes overlapping";
    // The boxes span x from 0 to 1 and from 2 to 3, so they share nothing.
    EXPECT_FALSE(SegmentsIntersectLoose(0, 0, 1, 1, 2, 0, 3, -5)) << "boxes apart";
}

// The common stretch must be longer than the relative tolerance, about 1e-9 at these sizes. Moving
// the second start back by 1e-10 still counts as end to end, while 1e-6 is a real overlap. The
// direction of either segment does not matter.
TEST(Geometry, SegmentsOverlapNeedsMoreThanASharedEnd) {
    struct Case {
        const char* name;
        DPoint a1, a2, b1, b2;
        bool overlap;
    };
    const Case cases[] = {
        {"end to end", {0, 0}, {1, 0}, {1, 0}, {2, 0}, false},
        {"partly overlapping", {0, 0}, {2, 0}, {1, 0}, {3, 0}, true},
        {"shared end, overlapping beyond", {0, 0}, {2, 0}, {0, 0}, {1, 0}, true},
        {"identical", {0, 0}, {2, 0}, {0, 0}, {2, 0}, true},
        {"identical reversed", {0, 0}, {2, 0}, {2, 0}, {0, 0}, true},
        {"contained", {0, 0}, {4, 0}, {1, 0}, {2, 0}, true},
        {"reversed overlapping", {0, 0}, {2, 0}, {3, 0}, {1, 0}, true},
        {"collinear with a gap", {0, 0}, {1, 0}, {2, 0}, {3, 0}, false},
        {"parallel offset", {0, 0}, {2, 0}, {0, 1e-3}, {2, 1e-3}, false},
        {"crossing", {0, 0}, {2, 2}, {0, 2}, {2, 0}, false},
        {"diagonal overlapping", {0, 0}, {2, 2}, {1, 1}, {3, 3}, true},
        {"end to end, vertical", {0, 0}, {0, 1}, {0, 1}, {0, 2}, false},
        {"end to end within the tolerance", {0, 0}, {1, 0}, {1 - 1e-10, 0}, {2, 0}, false},
        {"overlapping beyond the tolerance", {0, 0}, {1, 0}, {1 - 1e-6, 0}, {2, 0}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SegmentsOverlap(c.a1, c.a2, c.b1, c.b2), c.overlap);
        // Swapping the segments must not change the answer.
        EXPECT_EQ(SegmentsOverlap(c.b1, c.b2, c.a1, c.a2), c.overlap);
    }
}

// The return code names the part of the segment that is nearest, and nx, ny receive that point.
// From (-3, 4) the nearest point is the start at distance 5. A foot that falls exactly on the
// start reports the start and not the interior, and a zero-length segment does the same.
TEST(Geometry, DistancePointToSegmentNamesTheNearestPart) {
    struct Case {
        const char* name;
        double x1, y1, x2, y2, px, py;
        int code;
        double distance, nx, ny;
    };
    const Case cases[] = {
        {"before the start", 0, 0, 4, 0, -3, 4, kNearestStart, 5, 0, 0},
        {"above the start", 0, 0, 4, 0, 0, 2, kNearestStart, 2, 0, 0},
        {"interior", 0, 0, 4, 0, 1, 3, kNearestInterior, 3, 1, 0},
        {"beyond the end", 0, 0, 4, 0, 7, -4, kNearestEnd, 5, 4, 0},
        {"zero length", 1, 1, 1, 1, 4, 5, kNearestStart, 5, 1, 1},
        {"diagonal", 0, 0, 2, 2, 2, 0, kNearestInterior, std::sqrt(2.0), 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        double d = kUntouched, nx = kUntouched, ny = kUntouched;
        // The segment comes first and the point last, the reverse of IsPointOnSegmentXY. All
        // arguments are doubles, so mixing up the order compiles without complaint.
        EXPECT_EQ(DistancePointToSegment(c.x1, c.y1, c.x2, c.y2, c.px, c.py, d, nx, ny), c.code);
        EXPECT_NEAR(d, c.distance, 1e-12);
        EXPECT_NEAR(nx, c.nx, 1e-12);
        EXPECT_NEAR(ny, c.ny, 1e-12);
    }
}

// DistancePointToLine measures to the infinite line: (5, 3) is 3 from the x axis, although it is 5
// from the end of the segment. If the two line points coincide there is no direction, and the
// result is the distance to that point, here 5 from the offsets 3 and 4.
TEST(Geometry, DistancesToLinesAndPoints) {
    EXPECT_DOUBLE_EQ(Distance2D(1, 1, 4, 5), 5);
    EXPECT_NEAR(DistancePointToLine(0, 0, 1, 0, 5, 3), 3, 1e-12) << "beyond the line points";
    EXPECT_NEAR(DistancePointToLine(0, 0, 1, 1, 1, 0), std::sqrt(0.5), 1e-12);
    EXPECT_NEAR(DistancePointToLine(2, 2, 2, 2, 5, 6), 5, 1e-12) << "coincident line points";
}

// The vertex is the middle pair of coordinates. In the third case the arms from (1, 1) are (1, -1)
// and (1, 1), whose dot product is 0. DBL_MAX lies outside the range of a cosine and signals that
// there is no angle, so callers must test for it before calling acos. It is returned for short
// arms as well as zero ones: two arms of 1e-5 multiply to 1e-10.
TEST(Geometry, CosAngleAtVertex) {
    EXPECT_NEAR(CosAngleAtVertex(1, 0, 0, 0, 0, 5), 0, 1e-15);
    EXPECT_NEAR(CosAngleAtVertex(-1, 0, 0, 0, 3, 0), -1, 1e-15);
    EXPECT_NEAR(CosAngleAtVertex(2, 0, 1, 1, 2, 2), 0, 1e-15);
    EXPECT_EQ(CosAngleAtVertex(0, 0, 0, 0, 1, 0), DBL_MAX) << "zero-length arm";
    EXPECT_EQ(CosAngleAtVertex(1e-5, 0, 0, 0, 1e-5, 0), DBL_MAX) << "product of lengths 1e-10";
}

TEST(Geometry, ProductsOfVectors) {
    EXPECT_EQ(CrossProduct2D(1, 2, 3, 4), 1 * 4 - 2 * 3);
    EXPECT_EQ(DotProduct2D(1, 2, 3, 4), 1 * 3 + 2 * 4);
    double x, y, z;
    CrossProduct3D(1, 0, 0, 0, 1, 0, x, y, z);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    EXPECT_EQ(z, 1);
    CrossProduct3DVec(0, 0, 1, 1, 0, 0, x, y, z);  // z x x = y
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 1);
    EXPECT_EQ(z, 0);
    // The normal (-dy, dx) of a segment direction (dx, dy) = (3, 4).
    CrossProduct3D(0, 0, 1, 3, 4, 0, x, y, z);
    // This is the direction turned a quarter turn counter-clockwise, so it points to the left of
    // the segment.
    EXPECT_EQ(x, -4);
    EXPECT_EQ(y, 3);
}

// The last argument of RotatePoint selects the unit: 0 for degrees, 1 for radians. The point is
// changed in place and also returned, so callers who need the old position must copy it first.
// Turning (2, 1) by 90 degrees about (1, 1) gives (1, 2).
TEST(Geometry, RotationsAreCounterClockwise) {
    DPoint p{2, 1};
    const DPoint r = RotatePoint(p, 90, 1, 1, 0);
    EXPECT_NEAR(p.x, 1, 1e-15);
    EXPECT_NEAR(p.y, 2, 1e-15);
    EXPECT_EQ(r.x, p.x);
    DPoint q{1, 0};
    RotatePoint(q, std::numbers::pi, 0, 0, 1);
    EXPECT_NEAR(q.x, -1, 1e-15);
    EXPECT_NEAR(q.y, 0, 1e-15);
    double x, y;
    // RotateVector has no unit argument and takes radians; its result goes to separate outputs.
    RotateVector(1, 0, std::numbers::pi / 2, x, y);
    EXPECT_NEAR(x, 0, 1e-15);
    EXPECT_NEAR(y, 1, 1e-15);
}

// The result lies in the half-open range from 0 up to but not including a full turn, in degrees
// for mode 0 and radians for mode 1. For (1, -1e-300) the angle is a tiny negative number, and
// adding 360 to it rounds to exactly 360, so a check after the addition is needed to bring it back
// to 0.
TEST(Geometry, VectorAngleLiesInOneFullTurn) {
    struct Case {
        DPoint v;
        double degrees;
    };
    const Case cases[] = {
        {{1, 0}, 0}, {{0, 1}, 90}, {{-1, 0}, 180}, {{0, -1}, 270}, {{1, -1}, 315}, {{1, -0.0}, 0},
        {{1, -1e-300}, 0},  // rounds to a full turn, which is the direction 0
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.degrees);
        const double deg = VectorAngle(c.v, 0);
        EXPECT_NEAR(deg, c.degrees, 1e-12);
        EXPECT_GE(deg, 0.0);
        EXPECT_LT(deg, 360.0);
        EXPECT_NEAR(VectorAngle(c.v, 1), c.degrees * std::numbers::pi / 180, 1e-12);
    }
}

// Mode 0 works in degrees, mode 1 in radians, and another mode leaves the angle alone. Doubles
// near 360 are about 5.7e-14 apart, so -1e-14 plus 360 rounds to 360 and must end up as 0.
// Subtracting turns one by one would not finish for 1e300, since 1e300 - 360 is still 1e300.
TEST(Geometry, NormalizeAngleByMode) {
    struct Case {
        const char* name;
        int mode;
        double in, out;
    };
    const Case cases[] = {
        {"negative degrees", 0, -30, 330},
        {"two turns", 0, 720, 0},
        {"one turn", 0, 360, 0},
        {"inside", 0, 359.5, 359.5},
        {"minus two turns", 0, -720, 0},
        {"tiny negative", 0, -1e-14, 0},
        {"radians", 1, -std::numbers::pi / 2, 1.5 * std::numbers::pi},
        {"radians, over", 1, 7.0, 7.0 - 6.283185307179586},
        {"other mode", 2, -30, -30},
        {"huge degrees end in range", 0, 1e300, std::fmod(1e300, 360.0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        double a = c.in;
        NormalizeAngle(c.mode, a);
        EXPECT_NEAR(a, c.out, 1e-12);
    }
    // Infinity has no remainder (fmod would give NaN), so it has to be returned unchanged.
    double inf = INFINITY;
    NormalizeAngle(0, inf);  // must return, not loop forever
    EXPECT_EQ(inf, INFINITY);
}

TEST(Geometry, NormalizeVector2DLeavesTinyVectorsAlone) {
    double x = 3, y = 4;
    NormalizeVector2D(x, y);
    EXPECT_DOUBLE_EQ(x, 0.6);
    EXPECT_DOUBLE_EQ(y, 0.8);
    // Below some small length the vector is left as it is instead of being scaled to length 1, so
    // callers cannot rely on a unit vector coming back. The zero vector would otherwise become NaN
    // through 0 / 0.
    x = 1e-39;
    y = 0;
    NormalizeVector2D(x, y);
    EXPECT_EQ(x, 1e-39);
    x = 0;
    NormalizeVector2D(x, y);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
}

TEST(Geometry, InnerLoopFunctionsAllocateNothing) {
    // Built before the counting starts, because the list itself allocates.
    const CPointList square{{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    {
        const long probe = plat::fake::allocation_count();
        // Kept through a volatile pointer, so that no optimiser drops it.
        CPointList* volatile probe_list = new CPointList{{0, 0}};
        const long seen = plat::fake::allocation_count();
        delete probe_list;
        // Without this check a counter that is not hooked up would make the comparison at the end
        // pass for the wrong reason.
        ASSERT_GT(seen, probe) << "the counter must see allocations";
    }
    // Keep assertions and new lists out of the stretch from here to the second reading, since
    // their own allocations would be counted too.
    const long before = plat::fake::allocation_count();
    double xi, yi, t, u, d, nx, ny;
    // Collects the results so that the calls have a use; the final check reads it, which keeps the
    // optimiser from discarding them.
    int sink = 0;
    sink += DPoint{0, 0}.is_equal(DPoint{1e-9, 0});
    sink += CoordsCoincide(0, 0, 1e-10, 0, -1);
    sink += static_cast<int>(RelativeTolerance4(1, 2, 3, 4) > 0);
    sink += static_cast<int>(PointsTolerance(square) > 0);
    sink += IsPointOnSegmentXY(0.5, 0, 0, 0, 1, 0, &t, 0);
    sink += IntersectLines(0, 0, 2, 2, 0, 2, 2, 0, xi, yi, t, 0, &u);
    sink += IntersectRayWithSegment(0, 0, 1, 0, 5, -1, 5, 1, xi, yi, u, 0);
    sink += SegmentsCross(0, 0, 2, 2, 0, 2, 2, 0, 1);
    sink += SegmentsIntersectLoose(0, 0, 2, 2, 0, 2, 2, 0);
    sink += SegmentsOverlap({0, 0}, {2, 0}, {1, 0}, {3, 0});
    sink += DistancePointToSegment(0, 0, 1, 0, 0.5, 1, d, nx, ny);
    EXPECT_EQ(plat::fake::allocation_count(), before);
    EXPECT_GT(sink, 0);
}
