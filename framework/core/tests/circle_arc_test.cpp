#include "framework/core/circle_arc.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "framework/core/point_list.h"

namespace {

constexpr double kPi = std::numbers::pi;

DPoint on_unit_circle(double degrees) {
    return DPoint{std::cos(degrees * kPi / 180), std::sin(degrees * kPi / 180)};
}

void expect_near(const DPoint& actual, const DPoint& expected, double tol = 1e-12) {
    EXPECT_NEAR(actual.x, expected.x, tol);
    EXPECT_NEAR(actual.y, expected.y, tol);
}

void expect_exact(const DPoint& actual, const DPoint& expected) {
    EXPECT_EQ(actual.x, expected.x);
    EXPECT_EQ(actual.y, expected.y);
}

}  // namespace

TEST(CircleArc, CircleFrom3Points) {
    struct Case {
        const char* name;
        double x1, y1, x2, y2, x3, y3;
        bool found;
        double cx, cy, r;
    };
    const Case cases[] = {
        {"horizontal first chord", 0, 0, 2, 0, 1, 1, true, 1, 0, 1},
        {"vertical first chord", 0, 0, 0, 2, 1, 1, true, 0, 1, 1},
        {"vertical first chord, away from the origin", 3, -1, 3, 5, 6, 2, true, 3, 2, 3},
        {"vertical second chord", 0, 0, 2, 0, 2, 2, true, 1, 1, std::sqrt(2.0)},
        {"far from the origin", 1e6, 1e6, 1e6 + 2, 1e6, 1e6 + 1, 1e6 + 1, true, 1e6 + 1, 1e6, 1},
        {"collinear", 0, 0, 1, 1, 2, 2, false, 0, 0, 0},
        {"collinear, vertical", 0, 0, 0, 1, 0, 2, false, 0, 0, 0},
        {"two points equal", 1, 1, 1, 1, 2, 3, false, 0, 0, 0},
        {"within the 1e-9 floor", 0, 0, 2e-5, 0, 1e-5, 1e-5, false, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        double cx = -7, cy = -7, r = -7;
        EXPECT_EQ(CircleFrom3Points(c.x1, c.y1, c.x2, c.y2, c.x3, c.y3, cx, cy, r), c.found);
        EXPECT_NEAR(cx, c.cx, 1e-9);
        EXPECT_NEAR(cy, c.cy, 1e-9);
        EXPECT_NEAR(r, c.r, 1e-9);
    }
}

TEST(CircleArc, ArcCenterFrom3PointsHasNoToleranceFloor) {
    DPoint centre{-7, -7};
    // A circle of radius 1e-5 is below the floor of CircleFrom3Points only.
    ASSERT_TRUE(ArcCenterFrom3Points({0, 0}, {2e-5, 0}, {1e-5, 1e-5}, centre, false));
    expect_near(centre, {1e-5, 0}, 1e-15);
    ASSERT_TRUE(ArcCenterFrom3Points({0, 0}, {0, 2}, {1, 1}, centre, false)) << "vertical first chord";
    expect_near(centre, {0, 1});
    ASSERT_TRUE(ArcCenterFrom3Points({0, 0}, {0, 2}, {1, 1}, centre, true));
    expect_near(centre, {0, 1});
    EXPECT_FALSE(ArcCenterFrom3Points({0, 0}, {1, 1}, {2, 2}, centre, false));
    expect_exact(centre, {0, 0});
}

TEST(CircleArc, ArcThrough3PointsRunsInTheSensePassingTheMiddle) {
    CPointList out{{9, 9}};
    ArcThrough3Points({1, 0}, {0, 1}, {-1, 0}, 4, out);
    ASSERT_EQ(out.get_count(), 6u) << "n + 2 points";
    for (int i = 0; i <= 4; ++i) expect_near(out[i], on_unit_circle(45.0 * i));
    expect_exact(out[0], {1, 0});
    expect_exact(out[5], {-1, 0});

    ArcThrough3Points({-1, 0}, {0, 1}, {1, 0}, 4, out);
    ASSERT_EQ(out.get_count(), 6u);
    for (int i = 0; i <= 4; ++i) expect_near(out[i], on_unit_circle(180.0 - 45.0 * i));
    expect_exact(out[5], {1, 0});

    // Clockwise through the vertical first chord: 270 down to 0 via 90.
    ArcThrough3Points({0, -1}, {0, 1}, {1, 0}, 6, out);
    ASSERT_EQ(out.get_count(), 8u);
    for (int i = 0; i <= 6; ++i) expect_near(out[i], on_unit_circle(270.0 - 45.0 * i));

    ArcThrough3Points({1, 0}, {0, 1}, {-1, 0}, 0, out);
    EXPECT_EQ(out.get_count(), 22u) << "n <= 0 means 20";
}

TEST(CircleArc, ArcThrough3PointsHandlesDegeneratePoints) {
    struct Case {
        const char* name;
        DPoint p0, p1, p2;
        int n;
        std::vector<DPoint> expected;
    };
    const Case cases[] = {
        {"collinear, vertical", {0, 0}, {0, 1}, {0, 2}, 4, {{0, 0}, {0, 0.5}, {0, 1}, {0, 1.5}, {0, 2}}},
        {"collinear, one step", {0, 0}, {1, 0}, {3, 0}, 1, {{0, 0}, {1, 0}, {3, 0}}},
        {"collinear, odd n", {0, 0}, {2, 0}, {4, 0}, 5, {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}}},
        {"start is end: full circle", {1, 0}, {-1, 0}, {1, 0}, 4, {{1, 0}, {0, 1}, {-1, 0}, {0, -1}, {1, 0}}},
        {"start is middle: half circle from the end", {0, 0}, {0, 0}, {2, 0}, 2, {{2, 0}, {1, 1}, {0, 0}}},
        {"middle is end: half circle from the start", {0, 0}, {2, 0}, {2, 0}, 2, {{0, 0}, {1, -1}, {2, 0}}},
        {"all equal", {3, 4}, {3, 4}, {3, 4}, 8, {{3, 4}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CPointList out{{9, 9}, {9, 9}};
        ArcThrough3Points(c.p0, c.p1, c.p2, c.n, out);
        ASSERT_EQ(out.get_count(), c.expected.size());
        for (std::size_t i = 0; i < c.expected.size(); ++i) expect_near(out[i], c.expected[i]);
    }
}

TEST(CircleArc, ArcFromCenterRadiusAnglesRunsCounterClockwise) {
    CPointList out;
    ArcFromCenterRadiusAngles({0, 0}, 1, 350, 10, 4, out);
    ASSERT_EQ(out.get_count(), 6u);
    for (int i = 0; i <= 4; ++i) expect_near(out[i], on_unit_circle(350 + 5.0 * i));
    expect_near(out[5], on_unit_circle(10));

    ArcFromCenterRadiusAngles({2, 3}, 2, 30, 30, 8, out);
    ASSERT_EQ(out.get_count(), 9u) << "a full circle of n + 1 points";
    const DPoint start{2 + 2 * std::cos(kPi / 6), 3 + 2 * std::sin(kPi / 6)};
    expect_near(out[0], start);
    expect_near(out[8], start);
    expect_near(out[4], {2 - 2 * std::cos(kPi / 6), 3 - 2 * std::sin(kPi / 6)});

    ArcFromCenterRadiusAngles({0, 0}, 1, 90, 0, 6, out);
    ASSERT_EQ(out.get_count(), 8u);
    expect_near(out[3], on_unit_circle(225));  // the long way round

    ArcFromCenterRadiusAngles({0, 0}, 1, -7200, 90, 2, out);
    expect_near(out[1], on_unit_circle(45));  // whole turns before the start
}

TEST(CircleArc, ArcFromBulgeFollowsTheDxfSense) {
    struct Case {
        const char* name;
        double bulge;
        DPoint middle;
    };
    const Case cases[] = {
        {"positive: counter-clockwise, below the chord", 1, {1, -1}},
        {"negative: clockwise, above the chord", -1, {1, 1}},
        {"zero: the chord", 0, {1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CPointList out;
        ArcFromBulge({0, 0}, {2, 0}, c.bulge, 4, out);
        ASSERT_GE(out.get_count(), 5u);
        expect_near(out[2], c.middle);
        expect_exact(out[0], {0, 0});
        expect_exact(out[out.get_count() - 1], {2, 0});
    }
    // A quarter turn: bulge tan(22.5 degrees), chord from (1, 0) to (0, 1).
    CPointList out;
    ArcFromBulge({1, 0}, {0, 1}, std::tan(kPi / 8), 2, out);
    ASSERT_EQ(out.get_count(), 4u);
    expect_near(out[1], on_unit_circle(45));
}

TEST(CircleArc, ArcFromCenterAndEndpointsTurnsAsAsked) {
    CPointList out;
    // The end point sets only the direction: the arc stays on the start's circle.
    ArcFromCenterAndEndpoints({1, 0}, {0, 2}, {0, 0}, 4, out, true);
    ASSERT_EQ(out.get_count(), 6u);
    expect_near(out[0], {1, 0});
    expect_near(out[2], on_unit_circle(45));
    expect_near(out[5], {0, 1});

    ArcFromCenterAndEndpoints({1, 0}, {0, 2}, {0, 0}, 4, out, false);
    ASSERT_EQ(out.get_count(), 6u);
    expect_near(out[0], {1, 0});
    expect_near(out[3], on_unit_circle(225));  // clockwise through the lower half
    expect_near(out[5], {0, 1});
}

TEST(CircleArc, ArcFromCenterStartSweepBySign) {
    struct Case {
        const char* name;
        double sweep;
        std::size_t count;
        DPoint last;
        DPoint second;
    };
    const Case cases[] = {
        {"counter-clockwise", 90, 6, on_unit_circle(90), on_unit_circle(22.5)},
        {"clockwise", -90, 6, on_unit_circle(-90), on_unit_circle(0)},
        {"full turn", 360, 5, on_unit_circle(0), on_unit_circle(90)},
        {"two turns", 720, 5, on_unit_circle(0), on_unit_circle(90)},
        {"clockwise beyond a half turn", -270, 6, on_unit_circle(90), on_unit_circle(0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CPointList out;
        ArcFromCenterStartSweep({1, 0}, {0, 0}, c.sweep, 4, out);
        ASSERT_EQ(out.get_count(), c.count);
        expect_near(out[0], {1, 0});
        expect_near(out[1], c.second);
        expect_near(out[c.count - 1], c.last);
    }
    CPointList out;
    ArcFromCenterStartSweep({1, 0}, {0, 0}, -270, 6, out);
    expect_near(out[5], on_unit_circle(180));  // passes the far side
}

TEST(CircleArc, SegmentLengthFormsChooseTheStepCount) {
    // A quarter circle of radius 10 is about 15.7 long.
    const DPoint start{10, 0};
    const DPoint middle{10 * std::cos(kPi / 4), 10 * std::sin(kPi / 4)};
    const DPoint end{0, 10};
    const DPoint centre{0, 0};
    struct Case {
        const char* name;
        double segmentLength;
        int steps;
    };
    const Case cases[] = {
        {"one unit", 1, 15},
        {"longer than the arc", 100, 2},
        {"exactly half", 15.7 / 2, 2},
        {"zero keeps the default", 0, 20},
        {"negative keeps the default", -1, 20},
        {"nan keeps the default", std::nan(""), 20},
        {"tiny is capped", 1e-12, kMaxArcSteps},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::size_t expected = static_cast<std::size_t>(c.steps) + 2;
        CPointList out{{9, 9}};
        ArcThrough3PointsBySegmentLength(start, middle, end, c.segmentLength, out);
        EXPECT_EQ(out.get_count(), expected);
        expect_exact(out[0], start);
        ArcFromCenterAndEndpointsBySegmentLength(start, end, centre, c.segmentLength, out, true);
        EXPECT_EQ(out.get_count(), expected);
        ArcFromCenterStartSweepBySegmentLength(start, centre, 90, c.segmentLength, out);
        EXPECT_EQ(out.get_count(), expected);
        expect_near(out[out.get_count() - 1], end, 1e-9);
    }
}
