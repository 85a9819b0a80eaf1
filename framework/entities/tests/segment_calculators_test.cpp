/*
 * Checks two calculators against tables of hand-worked segments. The intersection takes two
 * segments and is solved by compute before its point is read; the projection takes a segment and a
 * point and is read directly after its setters. Each table row runs on a fresh object, so nothing
 * carries over between rows. Separate tests reuse one object to show that a changed input replaces
 * the earlier result.
 */
#include "framework/entities/segment_calculators.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

TEST(SegmentIntersection, CasesByCodePointAndParameter) {
    struct Case {
        const char* name;
        double a[4];
        double b[4];
        int code;
        bool valid;
        double x, y, t;
    };
    // Code 1 means that the point lies on both segments, ends included; 2 that the lines meet
    // outside at least one of them; 0 that they are parallel. t runs along the first segment: in
    // the third row the lines meet at x = 6 on a segment 4 long, so t = 6 / 4 = 1.5.
    const Case cases[] = {
        {"crossing inside both", {0, 0, 4, 0}, {1, -1, 1, 1}, 1, true, 1, 0, 0.25},
        {"second segment stops short", {0, 0, 4, 0}, {3, 1, 3, 2}, 2, false, 3, 0, 0.75},
        {"beyond the first segment", {0, 0, 4, 0}, {6, -1, 6, 1}, 2, false, 6, 0, 1.5},
        {"shared end point", {0, 0, 2, 2}, {2, 2, 4, 0}, 1, true, 2, 2, 1.0},
        {"end on the other's interior", {0, 0, 4, 0}, {2, 0, 2, 3}, 1, true, 2, 0, 0.5},
        {"parallel", {0, 0, 4, 0}, {0, 1, 4, 1}, 0, false, DBL_MAX, DBL_MAX, DBL_MAX},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CSegmentIntersection meet;
        meet.set_first_segment(c.a[0], c.a[1], c.a[2], c.a[3]);
        meet.set_second_segment(DPoint{c.b[0], c.b[1]}, DPoint{c.b[2], c.b[3]});
        // No row expects -1 or 0.0, so an output that compute left unwritten would show up, in the
        // parallel case too.
        int code = -1;
        double t = 0.0;
        EXPECT_EQ(meet.compute(&code, &t), c.valid);
        EXPECT_EQ(meet.is_valid(), c.valid);
        EXPECT_EQ(code, c.code);
        EXPECT_DOUBLE_EQ(t, c.t);
        EXPECT_DOUBLE_EQ(meet.get_x(), c.x);
        EXPECT_DOUBLE_EQ(meet.get_y(), c.y);
    }
}

TEST(SegmentIntersection, ParallelPairForgetsTheEarlierPoint) {
    CSegmentIntersection meet;
    meet.set_first_segment(0, 0, 4, 0);
    meet.set_second_segment(1, -1, 1, 1);
    ASSERT_TRUE(meet.compute());
    // Only the second segment is replaced. If the result were not reset, the point (1, 0) of the
    // first compute would still be read.
    meet.set_second_segment(0, 1, 4, 1);
    EXPECT_FALSE(meet.compute());
    EXPECT_EQ(meet.get_point().x, DBL_MAX);
}

TEST(SegmentIntersection, UnsetSegmentsAreNotValid) {
    CSegmentIntersection meet;
    EXPECT_FALSE(meet.compute());
    EXPECT_FALSE(meet.is_valid());
}

TEST(SegmentProjection, CasesByStatus) {
    struct Case {
        const char* name;
        double seg[4];
        double p[2];
        int status;
        double distance;
        double nx, ny;
    };
    // Status 2 needs the foot strictly between the ends: a foot exactly on the start gives 1, one
    // exactly on the end gives 3. A segment of no length counts as its start, so (5, 6) is
    // hypot(3, 4) = 5 away from (2, 2).
    const Case cases[] = {
        {"foot inside", {0, 0, 10, 0}, {4, 3}, 2, 3.0, 4, 0},
        {"before the start", {0, 0, 10, 0}, {-3, 4}, 1, 5.0, 0, 0},
        {"on the start's normal", {0, 0, 10, 0}, {0, 2}, 1, 2.0, 0, 0},
        {"beyond the end", {0, 0, 10, 0}, {13, 4}, 3, 5.0, 10, 0},
        {"level with the end", {0, 0, 10, 0}, {10, 1}, 3, 1.0, 10, 0},
        {"zero-length segment", {2, 2, 2, 2}, {5, 6}, 1, 5.0, 2, 2},
        {"slanted segment", {0, 0, 4, 4}, {0, 4}, 2, std::sqrt(8.0), 2, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CSegmentProjection projection;
        projection.set_segment(c.seg[0], c.seg[1], c.seg[2], c.seg[3]);
        projection.set_point(c.p[0], c.p[1]);
        EXPECT_EQ(projection.get_status(), c.status);
        EXPECT_EQ(projection.is_inside(), c.status == 2);
        EXPECT_NEAR(projection.get_distance(), c.distance, 1e-12);
        EXPECT_NEAR(projection.get_nearest().x, c.nx, 1e-12);
        EXPECT_NEAR(projection.get_nearest().y, c.ny, 1e-12);
    }
}

TEST(SegmentProjection, RecomputesAfterEveryChange) {
    CSegmentProjection projection;
    projection.set_segment(0, 0, 10, 0);
    projection.set_point(5, 2);
    EXPECT_TRUE(projection.is_inside());
    // (12, 0) is on the segment's line but past its end at 10. Lengthening the segment to 20
    // brings the same point inside, without setting the point again.
    projection.set_point(12, 0);
    EXPECT_EQ(projection.get_status(), CSegmentProjection::kBeyondEnd);
    projection.set_segment(DPoint{0, 0}, DPoint{20, 0});
    EXPECT_TRUE(projection.is_inside());
    EXPECT_DOUBLE_EQ(projection.get_distance(), 0.0);
}
