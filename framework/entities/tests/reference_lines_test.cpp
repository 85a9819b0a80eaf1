/*
 * Checks how GKT_ReferenceLines turns added points and lines into construction lines, snaps to
 * them and draws them. Points and lines are only collected at first; rebuild clips their
 * cross-hairs and extensions to the window, and the nearest queries answer from that result, not
 * from the collected entries. Each test therefore adds, then rebuilds or draws, then asks. DBL_MAX
 * as a coordinate stands for no point found.
 */
#include "framework/entities/reference_lines.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

#include "framework/entities/pick_query.h"
#include "framework/entities/view_mapper.h"
#include "plat/gdi.h"
#include "plat/image.h"
#include "plat/window.h"
#include "platform/testing/fake_window_host.h"

namespace {

// A colour keeps red in its low byte, so 0x0000FF is red.
constexpr plat::Colour kWhite = 0xFFFFFF;
constexpr plat::Colour kRed = 0x0000FF;

// A 200 x 100 pixel window showing world x 0..20 and y 0..10, 10 pixels a unit.
class ReferenceLinesTest : public ::testing::Test {
protected:
    ReferenceLinesTest() : host_({200, 100}, &window_) {
        mapper_.set_window(&window_);
        mapper_.set_device_origin(0, 0);
        mapper_.set_device_size(200, 100);
        mapper_.set_world_origin(0.0, 10.0);
        mapper_.set_world_size(20.0, 10.0);
    }

    // Needed after each change, because added or cleared entries have no effect on the
    // construction lines until then.
    void rebuild() { lines_.rebuild(mapper_, window_.GetClientRect()); }

    // The window comes before the host, whose constructor is given its address.
    plat::Wnd window_;
    FakeWindowHost host_;
    GKT_ViewMapper mapper_;
    GKT_ReferenceLines lines_;
};

// The ends are compared in order, so a segment with the right ends but the opposite direction
// fails.
void expect_segment(const GKT_ReferenceLines::Segment& s, DPoint a, DPoint b) {
    EXPECT_NEAR(s.start.x, a.x, 1e-9);
    EXPECT_NEAR(s.start.y, a.y, 1e-9);
    EXPECT_NEAR(s.end.x, b.x, 1e-9);
    EXPECT_NEAR(s.end.y, b.y, 1e-9);
}

}  // namespace

TEST_F(ReferenceLinesTest, PointBecomesCrossHairThatSnapsToItself) {
    lines_.add_point(5.0, 4.0);
    rebuild();
    ASSERT_EQ(lines_.construction_lines().size(), 2u);
    expect_segment(lines_.construction_lines()[0], {5, 10}, {5, 0});
    expect_segment(lines_.construction_lines()[1], {0, 4}, {20, 4});
    const DPoint snapped = lines_.nearest_point(5.3, 3.8);
    EXPECT_DOUBLE_EQ(snapped.x, 5.0);
    EXPECT_DOUBLE_EQ(snapped.y, 4.0);
}

TEST_F(ReferenceLinesTest, LineInsideWindowIsExtendedFromBothEndsOnly) {
    // y = 3 + (x - 8) / 2 meets the bottom edge at x = 2 and the right edge at y = 9.
    lines_.add_line(8.0, 3.0, 12.0, 5.0);
    rebuild();
    const auto& c = lines_.construction_lines();
    ASSERT_EQ(c.size(), 2u);
    // The order of the two extensions is left open, so each is recognised by where it starts. Both
    // run from the window edge towards the line's own end.
    bool from_bottom = false, from_right = false;
    for (const auto& s : c) {
        if (std::abs(s.start.y) < 1e-9) {
            from_bottom = true;
            expect_segment(s, {2, 0}, {8, 3});
        } else {
            from_right = true;
            expect_segment(s, {20, 9}, {12, 5});
        }
    }
    EXPECT_TRUE(from_bottom && from_right);
    // Between its ends the line itself is no construction line.
    DPoint start{-1, -1}, end{-1, -1};
    EXPECT_EQ(lines_.nearest_intersection({10.0, 4.2}, start, end, nullptr).x, DBL_MAX);
    EXPECT_EQ(start.x, -1.0);
}

TEST_F(ReferenceLinesTest, LineAcrossTheWholeWindowNeedsNoExtension) {
    // Both ends lie outside the window, at x -5 and 25, so no visible stretch is left to extend.
    lines_.add_line(-5.0, 5.0, 25.0, 5.0);
    rebuild();
    EXPECT_TRUE(lines_.construction_lines().empty());
}

TEST_F(ReferenceLinesTest, CrossingsOfPointsAndExtendedLines) {
    lines_.add_point(2.0, 7.0);
    lines_.add_line(8.0, 3.0, 12.0, 5.0);
    rebuild();
    struct Case {
        const char* name;
        DPoint near;
        DPoint expected;
    };
    // The right extension reaches y = 7 where 3 + (x - 8) / 2 = 7, at x = 16. The left one begins
    // at (2, 0), exactly on the vertical hair through x = 2.
    const Case cases[] = {
        {"cross-hair centre", {2.4, 6.7}, {2, 7}},
        {"horizontal hair meets the right extension", {16.3, 6.8}, {16, 7}},
        {"left extension starts on the vertical hair", {2.2, 0.4}, {2, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const DPoint p = lines_.nearest_point(c.near.x, c.near.y);
        EXPECT_NEAR(p.x, c.expected.x, 1e-9);
        EXPECT_NEAR(p.y, c.expected.y, 1e-9);
    }
    // An undefined coordinate as input gives an undefined point back.
    EXPECT_EQ(lines_.nearest_point(DBL_MAX, 1.0).x, DBL_MAX);
}

TEST_F(ReferenceLinesTest, NearestIntersectionIsTheFootOnTheNearestLine) {
    lines_.add_point(2.0, 7.0);
    rebuild();
    DPoint start, end;
    // The query point is 0.5 from the horizontal hair and about 4.1 from the vertical one, so the
    // foot keeps its x and takes y = 7. The ends of the chosen line come back through start and
    // end.
    const DPoint foot = lines_.nearest_intersection({6.12345, 6.5}, start, end, nullptr);
    EXPECT_DOUBLE_EQ(foot.x, 6.12345);
    EXPECT_DOUBLE_EQ(foot.y, 7.0);
    expect_segment({start, end}, {0, 7}, {20, 7});

    // A rounding query rounds along the line only: x on a horizontal one.
    GKT_PickQuery query(&mapper_, 0, 0);
    query.set_distance_limit(true, 1000.0);
    const DPoint rounded = lines_.nearest_intersection({6.12345, 6.5}, start, end, &query);
    EXPECT_NEAR(rounded.x, 6.123, 1e-12);
    EXPECT_DOUBLE_EQ(rounded.y, 7.0);
    // Here the vertical hair is nearer, 0.3 away, so y is rounded to three decimals and x stays
    // exactly 2.
    const DPoint on_vertical = lines_.nearest_intersection({2.3, 3.45678}, start, end, &query);
    EXPECT_DOUBLE_EQ(on_vertical.x, 2.0);
    EXPECT_NEAR(on_vertical.y, 3.457, 1e-12);
}

TEST_F(ReferenceLinesTest, UndefinedCoordinatesAreIgnoredButAccepted) {
    // One coordinate at or beyond the range of a float is enough to drop the whole entry, yet the
    // call still answers true.
    EXPECT_TRUE(lines_.add_point(3.4028235e38, 1.0));
    EXPECT_TRUE(lines_.add_point(1.0, DBL_MAX));
    EXPECT_TRUE(lines_.add_line(0.0, 0.0, 1.0, 3.5e38));
    EXPECT_TRUE(lines_.points().empty());
    EXPECT_TRUE(lines_.lines().empty());
    EXPECT_TRUE(lines_.add_point(1.0, 2.0));
    EXPECT_EQ(lines_.points().size(), 1u);
}

TEST_F(ReferenceLinesTest, ClearKeepsTheLastDrawUntilTheNextOne) {
    lines_.add_point(5.0, 4.0);
    rebuild();
    lines_.clear();
    EXPECT_TRUE(lines_.points().empty());
    EXPECT_EQ(lines_.construction_lines().size(), 2u);
    // Snapping still finds the crossing although the list of points is already empty.
    EXPECT_EQ(lines_.nearest_point(5.0, 4.0).x, 5.0);
    rebuild();
    EXPECT_TRUE(lines_.construction_lines().empty());
    EXPECT_EQ(lines_.nearest_point(5.0, 4.0).x, DBL_MAX);
}

TEST_F(ReferenceLinesTest, EnabledFlagAnswersTheOldOneAndSettingIsKept) {
    EXPECT_FALSE(lines_.is_enabled());
    // The return value is the state before the call: false first, then true.
    EXPECT_FALSE(lines_.set_enabled(true));
    EXPECT_TRUE(lines_.set_enabled(false));
    EXPECT_EQ(lines_.get_setting(), 20);
    lines_.set_setting(7);
    EXPECT_EQ(lines_.get_setting(), 7);
}

TEST_F(ReferenceLinesTest, DrawsDottedRedHairsAndABlackPlusAtTheCrossing) {
    lines_.add_point(5.0, 4.0);  // device (50, 60)
    plat::Image image(200, 100, kWhite);
    plat::CairoDc dc(image);
    const plat::Pen pen_before = dc.GetPen();
    const int mode_before = dc.GetBkMode();
    // No rebuild comes first, since draw computes the construction lines itself. It must also hand
    // the device context back with its pen and background mode unchanged.
    EXPECT_EQ(lines_.draw(dc, mapper_), 1);
    EXPECT_EQ(dc.GetPen(), pen_before);
    EXPECT_EQ(dc.GetBkMode(), mode_before);

    // The plus: arms of 3 pixels each way.
    for (int d = -3; d <= 3; ++d) {
        EXPECT_EQ(image.pixel(50 + d, 60), 0u) << d;
        EXPECT_EQ(image.pixel(50, 60 + d), 0u) << d;
    }
    // One pixel past the arms, 4 from the centre, must no longer be black, which fixes the size of
    // the plus.
    EXPECT_NE(image.pixel(54, 60), 0u);
    EXPECT_NE(image.pixel(50, 56), 0u);

    // The hairs: dotted, so red and white alternate along them.
    int red_column = 0, white_column = 0, red_row = 0;
    // Rows 0 to 49 lie above the plus, so only the dotted hair can colour this column.
    for (int y = 0; y < 50; ++y) {
        if (image.pixel(50, y) == kRed) ++red_column;
        if (image.pixel(50, y) == kWhite) ++white_column;
    }
    for (int x = 100; x < 200; ++x)
        if (image.pixel(x, 60) == kRed) ++red_row;
    EXPECT_GT(red_column, 10);
    EXPECT_GT(white_column, 10);
    EXPECT_GT(red_row, 20);
    // Nothing elsewhere.
    EXPECT_EQ(image.pixel(120, 20), kWhite);
}

TEST_F(ReferenceLinesTest, DrawWithoutWindowDoesNothing) {
    lines_.add_point(5.0, 4.0);
    // Without a window there is no client area to clip to: draw answers 0, builds no lines and
    // leaves the image untouched.
    mapper_.set_window(nullptr);
    plat::Image image(200, 100, kWhite);
    plat::CairoDc dc(image);
    EXPECT_EQ(lines_.draw(dc, mapper_), 0);
    EXPECT_TRUE(lines_.construction_lines().empty());
    EXPECT_TRUE(image.same_pixels(plat::Image(200, 100, kWhite)));
}
