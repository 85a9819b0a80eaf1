/*
 * Draws arrows, support and spring symbols, water level markers and text into an in-memory image
 * and checks them mostly by reading pixels back. The fixture ties image, device context, mapper
 * and painter together, and ink reduces the pixels of one colour to a box and a count that the
 * tests compare with expected device coordinates. Where earlier ink would disturb a later check,
 * the image is filled again first. Alignment and rotation arithmetic is tested without an image,
 * and a recording device context catches the position and escapement of rotated text.
 */
#include "framework/entities/annotation_painter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "framework/entities/view_mapper.h"
#include "plat/gdi.h"
#include "plat/image.h"

namespace {

constexpr double kPi = 3.141592653589793;
constexpr plat::Colour kWhite = 0xFFFFFF;
// Colours hold blue in the high byte and red in the low one, so 0xFF0000 is blue here, not red.
constexpr plat::Colour kBlue = 0xFF0000;
constexpr plat::Colour kRed = 0x0000FF;

struct Box {
    // The edges start inverted, so the first pixel found sets all four of them. Until then width
    // and height are meaningless, which is why tests check empty or count first where a missing
    // drawing could slip through.
    int left = 1 << 30, top = 1 << 30, right = -(1 << 30), bottom = -(1 << 30);
    int count = 0;
    bool empty() const { return count == 0; }
    // Both edges are inclusive, hence the + 1: ink from column 138 to 161 is 24 wide.
    int width() const { return right - left + 1; }
    int height() const { return bottom - top + 1; }
};

// Pixels inclusive: the box of every pixel of the colour (or of every
// non-white pixel when colour is kWhite).
Box ink(const plat::Image& image, plat::Colour colour = kWhite, plat::Rect area = {0, 0, 1 << 20, 1 << 20}) {
    Box b;
    // The area is half-open, unlike the returned box: {0, 159, 300, 160} scans row 159 alone.
    // Clamping to the image lets the default area stand for the whole of it.
    for (int y = std::max(0, area.top); y < std::min(image.height(), area.bottom); ++y)
        for (int x = std::max(0, area.left); x < std::min(image.width(), area.right); ++x) {
            const plat::Colour c = image.pixel(x, y);
            // kWhite reverses the test and counts whatever is not white. Any other colour must
            // match exactly, so a shade blended at an edge counts under kWhite but not under
            // kBlue.
            if (colour == kWhite ? c == kWhite : c != colour) continue;
            b.left = std::min(b.left, x);
            b.right = std::max(b.right, x);
            b.top = std::min(b.top, y);
            b.bottom = std::max(b.bottom, y);
            ++b.count;
        }
    return b;
}

// A 300 x 300 pixel view, one pixel a world unit: world (x, y) is device (x, 300 - y).
class AnnotationPainterTest : public ::testing::Test {
protected:
    AnnotationPainterTest() : image_(300, 300, kWhite), dc_(image_) {
        mapper_.set_device_origin(0, 0);
        mapper_.set_device_size(300, 300);
        // The world origin belongs to the top-left device corner, so world y 300 is row 0 and y
        // falls as rows go down.
        mapper_.set_world_origin(0.0, 300.0);
        mapper_.set_world_size(300.0, 300.0);
        mapper_.set_dc(&dc_);
    }

    // Non-white pixels across the direction (device dx, dy) at `along`
    // pixels from `from`, within 12 pixels either side.
    int width_across(plat::Point from, double dx, double dy, double along) const {
        // Samples 25 points on the line perpendicular to (dx, dy). For an arrow to the right, (1,
        // 0), with along 6 from (150, 150), that is column 156, rows 138 to 162. There is no
        // bounds check, so the caller has to keep the samples inside the image.
        int n = 0;
        for (int s = -12; s <= 12; ++s) {
            const int x = int(std::lround(from.x + dx * along - dy * s));
            const int y = int(std::lround(from.y + dy * along + dx * s));
            if (image_.pixel(x, y) != kWhite) ++n;
        }
        return n;
    }

    // The order of these members matters: dc_ is constructed on image_, and mapper_ holds a
    // pointer to dc_, so each must outlive the ones after it.
    plat::Image image_;
    plat::CairoDc dc_;
    GKT_ViewMapper mapper_;
    CAnnotationPainter painter_;
};

const DPoint kCentre{150.0, 150.0};  // device (150, 150)

}  // namespace

TEST_F(AnnotationPainterTest, ArrowSizeCapsTheSymbolScaleAtOne) {
    struct Case {
        double scale;
        int along, across;
    };
    // At 96 dpi, 0.5 and 0.25 inches are 48 and 24 pixels. Scale 2.0 gives the same sizes as 1.0,
    // while 0.5 halves them to 24 and 12.
    const Case cases[] = {{1.0, 48, 24}, {2.0, 48, 24}, {0.5, 24, 12}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scale);
        painter_.set_arrow_size(dc_, c.scale, 0.5, 0.25);
        EXPECT_EQ(painter_.get_size_along(), c.along);
        EXPECT_EQ(painter_.get_size_across(), c.across);
    }
}

TEST_F(AnnotationPainterTest, ArrowsPointTheWayTheLoadActs) {
    // 48-pixel arrow units: a shaft of 96 pixels, barbs reaching 8 pixels
    // along and about 5 across at a head angle of 30 degrees.
    struct Case {
        const char* name;
        double angle;
        bool head_at_origin;
    };
    // The angle is the direction of the shaft away from the given point, counter-clockwise in
    // world terms. The flag decides which end of that shaft carries the head, so pi/2 with the
    // head at the origin is an arrow pointing down.
    const Case cases[] = {
        {"shaft above, head down on the point", kPi / 2, true},
        {"shaft to the right, head on the point", 0.0, true},
        {"shaft below, head up on the point", 3 * kPi / 2, true},
        {"shaft to the left, head on the point", kPi, true},
        {"head at the far end, pointing up", kPi / 2, false},
        {"head at the far end, pointing left", kPi, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        image_.fill(kWhite);
        CAnnotationPainter painter;
        painter.set_head_angle(30.0);
        painter.set_head_at_origin(c.head_at_origin);
        const plat::Point tip = painter.draw_arrow_at(dc_, kCentre, c.angle, mapper_, kBlue, 1.0, 0.5, 0.5);
        // Device direction of the world direction (y flips).
        const double dx = std::cos(c.angle), dy = -std::sin(c.angle);
        // The returned point is the far end of the shaft, 96 pixels out, even when the head sits
        // at the other end.
        EXPECT_NEAR(tip.x, 150 + 96 * dx, 1.0);
        EXPECT_NEAR(tip.y, 150 + 96 * dy, 1.0);
        EXPECT_EQ(painter.get_last_tip(), tip);

        const plat::Point anchor{150, 150};
        // Distances 6 and 90 both lie 6 pixels inside an end of the 96-pixel shaft, within the
        // 8-pixel reach of a head. There a 30-degree head is about 6 * tan 30 = 3.5 pixels wide on
        // either side, enough for the limit of 5, while the bare shaft stays at 2 or less.
        const int near_anchor = width_across(anchor, dx, dy, 6);
        const int mid_shaft = width_across(anchor, dx, dy, 48);
        const int near_tip = width_across(anchor, dx, dy, 90);
        EXPECT_LE(mid_shaft, 2);
        if (c.head_at_origin) {
            EXPECT_GE(near_anchor, 5);
            EXPECT_LE(near_tip, 2);
        } else {
            EXPECT_LE(near_anchor, 2);
            EXPECT_GE(near_tip, 5);
        }
        // Nothing behind the anchor or beyond the far end.
        EXPECT_EQ(width_across(anchor, dx, dy, -4), 0);
        EXPECT_EQ(width_across(anchor, dx, dy, 100), 0);
    }
}

TEST_F(AnnotationPainterTest, HalfHeadKeepsOnlyTheRightBarb) {
    painter_.set_head_angle(30.0);
    painter_.set_barbs(false, true);
    // Pointing east: looking along it, right is down on the screen.
    painter_.draw_arrow_at(dc_, kCentre, 0.0, mapper_, kBlue, 1.0, 0.5, 0.5);
    // The two areas leave out the shaft's own rows around y 150, so only barb pixels can count:
    // rows 152 to 155 below it, rows 140 to 148 above.
    EXPECT_GT(ink(image_, kBlue, {150, 152, 160, 156}).count, 0);
    EXPECT_EQ(ink(image_, kBlue, {150, 140, 160, 149}).count, 0);
}

TEST_F(AnnotationPainterTest, HollowArrowHasWhiteHeadAndDottedShaft) {
    painter_.set_head_angle(30.0);
    painter_.set_hollow(true);
    painter_.draw_arrow_at(dc_, kCentre, 0.0, mapper_, kBlue, 1.0, 0.5, 0.5);
    // 6 pixels along and 2 below the axis, where the head reaches about 3.5 pixels to the side, so
    // the sample misses the outline.
    EXPECT_EQ(image_.pixel(156, 152), kWhite);  // inside the head
    EXPECT_GT(ink(image_, kBlue, {145, 140, 160, 160}).count, 6);  // its outline
    int gaps = 0;
    for (int x = 170; x < 240; ++x)
        if (image_.pixel(x, 150) == kWhite) ++gaps;
    EXPECT_GT(gaps, 10);

    image_.fill(kWhite);
    painter_.set_hollow(false);
    painter_.draw_arrow(dc_, kCentre, 0.0, 1.0, mapper_, kBlue);
    EXPECT_EQ(image_.pixel(156, 152), kBlue);
    // 70 is the full number of columns from 170 to 239 on row 150, so a single gap in the solid
    // shaft fails the test.
    EXPECT_EQ(ink(image_, kWhite, {170, 150, 240, 151}).count, 70);
}

TEST_F(AnnotationPainterTest, ArrowBetweenPointsFollowsThemAndDefaultsToPlusX) {
    painter_.set_arrow_size(dc_, 1.0, 0.5, 0.5);
    // Coinciding points give no direction, and the arrow falls back to plus x: 150 + 96 = 246. The
    // second call goes up the screen to 150 - 96 = 54; its length comes from the arrow size, not
    // from the 20 units between the points.
    EXPECT_EQ(painter_.draw_arrow_between(dc_, kCentre, kCentre, mapper_, kBlue), (plat::Point{246, 150}));
    EXPECT_EQ(painter_.draw_arrow_between(dc_, kCentre, {150.0, 170.0}, mapper_, kBlue),
              (plat::Point{150, 54}));
}

TEST_F(AnnotationPainterTest, ColoursPassThroughTheColourMode) {
    mapper_.set_colour_mode(GKT_COLOUR_BLACK_AND_WHITE);
    painter_.draw_arrow_at(dc_, kCentre, 0.0, mapper_, kRed, 1.0, 0.5, 0.5);
    // Black and white mode turns red into black, colour 0. The shaft alone is about 96 pixels
    // long, which carries the count past 90.
    EXPECT_EQ(ink(image_, kRed).count, 0);
    EXPECT_GT(ink(image_, 0).count, 90);
}

TEST_F(AnnotationPainterTest, SupportSymbolsSitOnTheirSide) {
    // 24-pixel symbols at device (150, 150).
    struct Case {
        const char* name;
        bool roller;
        int side;
        // Only the four edges are given and compared; count stays 0 in these expected boxes.
        Box box;  // left, top, right, bottom of the ink
    };
    // The symbol reaches 24 pixels away from the node and 24 to either side of it: below, that is
    // rows 150 to 174 and columns 126 to 173. The sides run 0 below, 1 right, 2 above, 3 left.
    const Case cases[] = {
        {"roller below", true, 0, {126, 150, 173, 174}},
        {"roller right", true, 1, {150, 126, 174, 173}},
        {"roller above", true, 2, {126, 126, 173, 149}},
        {"roller left", true, 3, {126, 126, 149, 173}},
        {"hinge below", false, 0, {126, 150, 173, 174}},
        {"hinge right", false, 1, {150, 126, 174, 173}},
        {"hinge above", false, 2, {126, 126, 173, 150}},
        {"hinge left", false, 3, {126, 126, 150, 173}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        image_.fill(kWhite);
        painter_.set_arrow_size(dc_, 1.0, 0.25, 0.25);
        if (c.roller)
            painter_.draw_side_circle_symbol(dc_, kCentre, mapper_, c.side, kBlue);
        else
            painter_.draw_side_line_symbol(dc_, kCentre, mapper_, c.side, kBlue);
        const Box b = ink(image_, kBlue);
        EXPECT_NEAR(b.left, c.box.left, 1);
        EXPECT_NEAR(b.top, c.box.top, 1);
        EXPECT_NEAR(b.right, c.box.right, 1);
        EXPECT_NEAR(b.bottom, c.box.bottom, 1);
        // Two pixels off the node a roller's circle is already wide, a hinge's
        // triangle still narrow.
        const bool vertical = c.side == 0 || c.side == 2;
        // Sides 0 and 1 lie towards growing device coordinates, 2 and 3 towards falling ones, so
        // the step always goes into the symbol.
        const int step = c.side == 0 || c.side == 1 ? 2 : -2;
        // The probe is one pixel thick: for side 0 it is row 152, columns 126 to 174. The extent
        // measured in it runs from the first to the last blue pixel, so an outline gives the same
        // width as a filled shape.
        const plat::Rect probe = vertical ? plat::Rect{126, 150 + step, 175, 151 + step}
                                          : plat::Rect{150 + step, 126, 151 + step, 175};
        const Box cut = ink(image_, kBlue, probe);
        const int across = vertical ? cut.width() : cut.height();
        if (c.roller)
            EXPECT_GE(across, 8);
        else
            EXPECT_LE(across, 4);
    }
}

TEST_F(AnnotationPainterTest, SupportSymbolOfUnknownSideDrawsNothing) {
    painter_.set_arrow_size(dc_, 1.0, 0.25, 0.25);
    // 4 and -1 are the values just outside the valid sides 0 to 3.
    painter_.draw_side_circle_symbol(dc_, kCentre, mapper_, 4, kBlue);
    painter_.draw_side_line_symbol(dc_, kCentre, mapper_, -1, kBlue);
    EXPECT_TRUE(ink(image_).empty());
}

TEST_F(AnnotationPainterTest, SpringsRunAwayFromTheNodeByQuadrant) {
    struct Case {
        const char* name;
        int quadrant;
        bool horizontal, vertical;
        plat::Rect side;  // where the spring lies, beyond the node circle
    };
    // The quadrant is read differently for each axis: a vertical spring goes up for 1 and down for
    // 0, a horizontal one left for 0 and right for 2. The areas begin just outside the node
    // square, columns and rows 137 to 162.
    const Case cases[] = {
        {"vertical, quadrant 1: up", 1, false, true, {0, 0, 300, 137}},
        {"vertical, quadrant 0: down", 0, false, true, {0, 163, 300, 300}},
        {"horizontal, quadrant 0: left", 0, true, false, {0, 0, 137, 300}},
        {"horizontal, quadrant 2: right", 2, true, false, {163, 0, 300, 300}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        image_.fill(kWhite);
        painter_.set_arrow_size(dc_, 1.0, 0.25, 0.25);
        painter_.draw_spring_symbol(dc_, kCentre, mapper_, c.quadrant, c.horizontal, c.vertical, kBlue);
        const Box spring = ink(image_, kBlue);
        const Box beyond = ink(image_, kBlue, c.side);
        EXPECT_GT(beyond.count, 20);
        // Blue ink outside the node square must all lie on the expected side. A spring that also
        // ran the opposite way would raise the total but not beyond.count.
        EXPECT_EQ(beyond.count, spring.count - ink(image_, kBlue, {137, 137, 163, 163}).count);
        // Three zigzag legs reach 12 pixels either side of the axis.
        if (c.vertical)
            EXPECT_EQ(spring.width(), 25);
        else
            EXPECT_EQ(spring.height(), 25);
        // The node circle in red on white.
        const Box node = ink(image_, kRed);
        EXPECT_NEAR(node.left, 138, 1);
        EXPECT_NEAR(node.right, 161, 1);
        EXPECT_EQ(image_.pixel(150, 150), kWhite);
    }
}

TEST_F(AnnotationPainterTest, CircleSymbolFillsOnlyWhenAsked) {
    painter_.set_arrow_size(dc_, 1.0, 0.25, 0.25);
    painter_.draw_circle_symbol(dc_, kCentre, mapper_, true, kBlue, kRed, plat::PS_SOLID);
    EXPECT_EQ(image_.pixel(150, 150), kRed);
    const Box b = ink(image_, kBlue);
    // The circle is 24 pixels across, 0.25 inch at 96 dpi, so its box starts at 150 - 12 = 138.
    EXPECT_EQ(b.left, 138);
    EXPECT_EQ(b.top, 138);
    // A green ground shows the difference between a white interior and an untouched one: without
    // the fill colour the circle still paints its inside white.
    image_.fill(0x00FF00);
    painter_.draw_circle_symbol(dc_, kCentre, mapper_, false, kBlue, kRed, plat::PS_SOLID);
    EXPECT_EQ(image_.pixel(150, 150), kWhite);
}

TEST_F(AnnotationPainterTest, WaterLevelMarkerHangsOverTheLevelWithItsLabelAbove) {
    // W = H = 24 at device (150, 150).
    painter_.draw_water_level_marker(dc_, kCentre, mapper_, kBlue, 0.0, 0.0, "WL", 1.0, 0.25, 0.25);
    // Filled triangle from y 118 down to its tip at 142, above the level.
    EXPECT_EQ(image_.pixel(150, 125), kBlue);
    EXPECT_EQ(image_.pixel(140, 119), kBlue);
    // The tip ends at 142, so the centre column is clear from there down to the long line at 159,
    // the marked point included.
    EXPECT_EQ(image_.pixel(150, 146), kWhite);
    EXPECT_EQ(image_.pixel(150, 150), kWhite);
    // The long line at y 159 and the short one at y 169.
    EXPECT_EQ(ink(image_, kBlue, {0, 159, 300, 160}).width(), 40);
    EXPECT_EQ(ink(image_, kBlue, {0, 169, 300, 170}).width(), 26);
    EXPECT_TRUE(ink(image_, kWhite, {0, 171, 300, 300}).empty());
    // The label: centred on x 150 with its bottom at y 102.
    const Box label = ink(image_, kBlue, {0, 0, 300, 110});
    ASSERT_FALSE(label.empty());
    EXPECT_LE(label.bottom, 102);
    EXPECT_GE(label.top, 102 - 20);
    EXPECT_NEAR((label.left + label.right) / 2.0, 150.0, 2.0);
    // Wider than high, so the label is not turned.
    EXPECT_GT(label.width(), label.height());

    // The box of the unrotated marker.
    const plat::Rect box = painter_.get_water_level_marker_box(kCentre, mapper_);
    // The edges agree with the ink above: 170 - 130 is the long line's 40 pixels, and 169 is the
    // row of the short line.
    EXPECT_EQ(box, (plat::Rect{130, 119, 170, 169}));
}

// Of the two angles, in degrees, the first turns the symbol and the second the label. A half turn
// about (150, 150) maps row y to 300 - y: the long line goes from 159 to 141, the label's anchor
// from 102 to 198.
TEST_F(AnnotationPainterTest, WaterLevelMarkerTurnsWithItsSymbolRotation) {
    painter_.draw_water_level_marker(dc_, kCentre, mapper_, kBlue, 180.0, 90.0, "WL", 1.0, 0.25, 0.25);
    // The triangle now below the point, the lines above it.
    EXPECT_EQ(image_.pixel(150, 175), kBlue);
    EXPECT_EQ(image_.pixel(150, 125), kWhite);
    EXPECT_EQ(ink(image_, kBlue, {0, 141, 300, 142}).width(), 40);
    // The label, turned by 90 degrees, reads upwards centred on its anchor
    // (150, 198) below the marker, its foot towards the anchor's right.
    const Box label = ink(image_, kBlue, {0, 185, 300, 300});
    ASSERT_FALSE(label.empty());
    EXPECT_GT(label.height(), label.width());
    EXPECT_LE(label.right, 151);
    EXPECT_NEAR((label.top + label.bottom) / 2.0, 198.0, 2.0);
}

TEST_F(AnnotationPainterTest, WaterLevelMarkerWithoutTextDrawsNoLabel) {
    painter_.draw_water_level_marker(dc_, kCentre, mapper_, kBlue, 0.0, 0.0, "", 1.0, 0.25, 0.25);
    // Rows 0 to 116 lie above the triangle's top at 118, so only a label could leave ink there.
    // The second check makes sure the marker itself was drawn.
    EXPECT_TRUE(ink(image_, kWhite, {0, 0, 300, 117}).empty());
    EXPECT_FALSE(ink(image_).empty());
}

TEST_F(AnnotationPainterTest, FontHeightFollowsPointsResolutionAndScale) {
    struct Case {
        double scale;
        bool suppressed;
        int height;
    };
    // 10 points at 96 dpi: 960 / -72 = -13 pixels before the scale.
    const Case cases[] = {{1.0, false, -13}, {2.0, false, -13}, {0.5, false, -6}, {0.4, true, -6}};
    // One painter serves all the cases, and their order matters: the suppressed case relies on the
    // font left by the 0.5 one.
    CAnnotationPainter painter;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scale);
        painter.create_font(dc_, 10, c.scale, 0, plat::FW_NORMAL, "Arial", false);
        EXPECT_EQ(painter.is_text_suppressed(), c.suppressed);
        EXPECT_EQ(painter.get_label_font().height, c.height);  // a suppressed font keeps the old one
    }
    // Escapement is in tenths of a degree, so 450 is 45 degrees. A successful call also has to
    // lift the suppression left by the last case.
    painter.create_font(dc_, 10, 1.0, 450, plat::FW_BOLD, "Arial", true);
    EXPECT_FALSE(painter.is_text_suppressed());
    EXPECT_EQ(painter.get_label_font().escapement, 450);
    EXPECT_EQ(painter.get_label_font().orientation, 450);
    EXPECT_EQ(painter.get_label_font().weight, plat::FW_BOLD);
    EXPECT_TRUE(painter.get_label_font().italic);
}

TEST_F(AnnotationPainterTest, SuppressedTextDrawsNothing) {
    painter_.create_font(dc_, 10, 0.4, 0, plat::FW_NORMAL, "Arial", false);
    painter_.draw_text(dc_, {150, 150}, "Label", 4, kBlue, plat::TRANSPARENT);
    painter_.draw_text_boxed(dc_, {150, 150}, 0, "Label", 4, kBlue, plat::TRANSPARENT);
    painter_.draw_rotated_text(dc_, {150, 150}, "Label", 1.0, 4, kBlue, plat::TRANSPARENT, mapper_);
    EXPECT_TRUE(ink(image_).empty());
}

TEST(AnnotationPainter, AlignTextMovesThePointToTheTopLeftCorner) {
    struct Case {
        const char* name;
        int alignment;
        bool offset;
        plat::Point expected;
    };
    // A 20 x 10 text at (100, 100); the offset is (3, 4).
    const Case cases[] = {
        {"0 centred above", 0, false, {90, 90}},
        {"1 centred below", 1, false, {90, 100}},
        {"2 right of the point", 2, false, {102, 95}},
        {"3 left of the point", 3, false, {78, 95}},
        {"4 centred on the point", 4, false, {90, 95}},
        {"5 top-left corner", 5, false, {100, 100}},
        {"left and top edges", 0x90, false, {100, 100}},
        {"right edge, bottom", 0x240, false, {78, 90}},
        {"centre wins over right", 0x60, false, {90, 100}},
        {"0 with offset: up", 0, true, {90, 86}},
        {"1 with offset: down", 1, true, {90, 104}},
        {"2 with offset: right", 2, true, {105, 95}},
        {"3 with offset: left", 3, true, {75, 95}},
        {"4 with offset: none", 4, true, {90, 95}},
        {"5 never offset", 5, true, {100, 100}},
        {"flags with offset", 0x210, true, {103, 86}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CAnnotationPainter painter;
        painter.set_label_offset(c.offset, 3, 4);
        plat::Point p{100, 100};
        painter.align_text(p, 20, 10, c.alignment);
        EXPECT_EQ(p, c.expected);
    }
}

TEST_F(AnnotationPainterTest, LabelOffsetShiftsTheDrawnTextByItsPixels) {
    painter_.create_font(dc_, 10, 1.0, 0, plat::FW_NORMAL, "Arial", false);
    struct Case {
        const char* name;
        int alignment;
        int dx, dy;
    };
    // The offset acts only along the axis on which the text was moved off the point: x for code 2,
    // upwards for code 0, not at all for code 5.
    const Case cases[] = {{"right of the point", 2, 3, 0}, {"above", 0, 0, -3}, {"no alignment", 5, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        image_.fill(kWhite);
        painter_.set_label_offset(false, 0, 0);
        painter_.draw_text(dc_, {150, 150}, "Hg", c.alignment, kBlue, plat::TRANSPARENT);
        const Box plain = ink(image_, kBlue);
        image_.fill(kWhite);
        painter_.set_label_offset(true, 3, 3);
        painter_.draw_text(dc_, {150, 150}, "Hg", c.alignment, kBlue, plat::TRANSPARENT);
        const Box moved = ink(image_, kBlue);
        ASSERT_FALSE(plain.empty());
        EXPECT_EQ(moved.left - plain.left, c.dx);
        EXPECT_EQ(moved.top - plain.top, c.dy);
        // An equal count shows that the same glyph pixels moved and none were clipped or redrawn
        // differently.
        EXPECT_EQ(moved.count, plain.count);
    }
    // Right of the point: 2 pixels away and centred on its row.
    image_.fill(kWhite);
    painter_.set_label_offset(false, 0, 0);
    painter_.draw_text(dc_, {150, 150}, "Hg", 2, kBlue, plat::TRANSPARENT);
    const Box right = ink(image_, kBlue);
    // 152 is the point plus the 2-pixel gap; the room up to 155 allows for blank columns before
    // the first glyph.
    EXPECT_GE(right.left, 152);
    EXPECT_LE(right.left, 155);
    EXPECT_LT(right.top, 150);
    EXPECT_GT(right.bottom, 150);
}

TEST_F(AnnotationPainterTest, TextAtWorldPointUsesTheMappedColour) {
    painter_.create_font(dc_, 10, 1.0, 0, plat::FW_NORMAL, "Arial", false);
    mapper_.set_colour_mode(GKT_COLOUR_BLACK_AND_WHITE);
    painter_.draw_text_at(dc_, kCentre, mapper_, "Hg", 4, kRed, plat::TRANSPARENT);
    EXPECT_EQ(ink(image_, kRed).count, 0);
    EXPECT_GT(ink(image_, 0).count, 10);
}

TEST(AnnotationPainter, AlignmentForAngleByCompassSector) {
    struct Case {
        double angle;
        int flags;
    };
    // Eight sectors of 45 degrees are centred on the compass directions, and text goes on the far
    // side of the point: angle 0 gives 0x110, left edge and middle. A boundary belongs to the next
    // sector, so pi/8 gives 0x210 and a hair less still 0x110. Negative angles and those past a
    // full turn wrap: -pi/2 acts as 3 pi/2.
    const Case cases[] = {
        {0.0, 0x110},          {kPi / 2, 0x220},      {kPi, 0x140},
        {3 * kPi / 2, 0xA0},   {kPi / 4, 0x210},      {3 * kPi / 4, 0x240},
        {5 * kPi / 4, 0xC0},   {7 * kPi / 4, 0x90},   {kPi / 8, 0x210},
        {kPi / 8 - 1e-9, 0x110}, {-kPi / 2, 0xA0},    {2 * kPi, 0x110},
        {15 * kPi / 8 + 1e-9, 0x110}, {4 * kPi + kPi / 2, 0x220},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.angle);
        EXPECT_EQ(CAnnotationPainter::alignment_for_angle(c.angle), c.flags);
    }
}

TEST(AnnotationPainter, RotateDevicePointRoundsByAddingAHalf) {
    struct Case {
        int x, y, cx, cy;
        double scale, cosine, sine;
        plat::Point expected;
    };
    const double r = std::sqrt(0.5);
    // With y down, x becomes cx + scale * (x * cosine + y * sine) and y becomes cy + scale * (y *
    // cosine - x * sine). Adding a half and truncating is not symmetrical about zero: 3.54 gives
    // 4, but -3.54 gives -3.
    const Case cases[] = {
        {10, 0, 100, 100, 1.0, 0.0, 1.0, {100, 90}},   // a quarter turn counter-clockwise on screen
        {0, 10, 100, 100, 1.0, 0.0, 1.0, {110, 100}},
        {5, 0, 0, 0, 1.0, r, r, {4, -3}},              // 3.54 -> 4, -3.54 -> -3
        {3, 0, 0, 0, -0.9, 1.0, 0.0, {-2, 0}},         // -2.7 + 0.5 truncates to -2
    };
    for (const Case& c : cases) {
        plat::Point out;
        RotateDevicePoint(out, c.x, c.y, c.cx, c.cy, c.scale, c.cosine, c.sine);
        EXPECT_EQ(out, c.expected);
    }
    DPoint d;
    // The same rotation without rounding: x = 10 + 2 * 1 = 12, y = 20 + 2 * (-2) = 16.
    CAnnotationPainter::rotate_offset(d, 2.0, 1.0, 10.0, 20.0, 2.0, 0.0, 1.0);
    EXPECT_DOUBLE_EQ(d.x, 12.0);
    EXPECT_DOUBLE_EQ(d.y, 16.0);
}

namespace {

// Records where and at which escapement the text goes.
class TextRecordingDc : public plat::CairoDc {
public:
    using plat::CairoDc::CairoDc;
    struct Call {
        plat::Point at;
        int escapement;
        std::string text;
    };
    bool TextOut(int x, int y, std::string_view text) override {
        // The escapement is read from the font selected at this moment, because the painter puts
        // the old font back after drawing. The call is then forwarded, so the text is still drawn.
        calls.push_back({{x, y}, GetFont().escapement, std::string(text)});
        return plat::CairoDc::TextOut(x, y, text);
    }
    std::vector<Call> calls;
};

}  // namespace

TEST(AnnotationPainter, RotatedTextStaysUprightWhenAsked) {
    plat::Image image(300, 300, kWhite);
    TextRecordingDc dc(image);
    GKT_ViewMapper mapper;
    CAnnotationPainter painter;
    painter.create_font(dc, 10, 1.0, 0, plat::FW_NORMAL, "Arial", false);
    // The label font must be selected before measuring, or w and h would belong to another font
    // and the expected corners below would be wrong. DT_CALCRECT only fills in the rectangle,
    // which starts at zero, so its right and bottom are the text's size.
    dc.SelectObject(painter.get_label_font());
    plat::Rect r{0, 0, 0, 0};
    dc.DrawText("Label", r, plat::DT_CALCRECT | plat::DT_NOCLIP);
    const int w = r.right, h = r.bottom;

    // 0x420 is the centre bit 0x20 with the upright flag 0x400; the second call leaves out the
    // flag.
    painter.draw_rotated_text(dc, {150, 150}, "Label", 3.0, 0x420, kBlue, plat::TRANSPARENT, mapper);
    painter.draw_rotated_text(dc, {150, 150}, "Label", 3.0, 0x20, kBlue, plat::TRANSPARENT, mapper);
    ASSERT_EQ(dc.calls.size(), 2u);
    // Upright: 3 - pi, from the far corner of the text turned by 3 radians.
    EXPECT_EQ(dc.calls[0].escapement, -81);
    plat::Point far_corner;
    // The unturned text spans -w/2 to -w/2 + w - 1 across and 0 to h - 1 down from the anchor.
    // Turned back by pi, it has to start from the opposite corner to cover the same box.
    RotateDevicePoint(far_corner, -w / 2 + w - 1, h - 1, 150, 150, 1.0, std::cos(3.0), std::sin(3.0));
    EXPECT_EQ(dc.calls[0].at, far_corner);
    // Without the flag the text is upside down, from its own top-left corner.
    EXPECT_EQ(dc.calls[1].escapement, 1718);
    plat::Point top_left;
    RotateDevicePoint(top_left, -(w / 2), 0, 150, 150, 1.0, std::cos(3.0), std::sin(3.0));
    EXPECT_EQ(dc.calls[1].at, top_left);
}

TEST_F(AnnotationPainterTest, UprightTextAtHalfTurnLooksLikeUnturnedText) {
    painter_.create_font(dc_, 10, 1.0, 0, plat::FW_NORMAL, "Arial", false);
    painter_.draw_rotated_text(dc_, {150, 150}, "Rf", 0.0, 0x120, kBlue, plat::TRANSPARENT, mapper_);
    const plat::Image level = image_;
    image_.fill(kWhite);
    // 0x520 is 0x120, centred both ways, plus the upright flag. Half a turn then comes back to the
    // level drawing.
    painter_.draw_rotated_text(dc_, {150, 150}, "Rf", kPi, 0x520, kBlue, plat::TRANSPARENT, mapper_);
    const plat::Image upright = image_;
    image_.fill(kWhite);
    painter_.draw_rotated_text(dc_, {150, 150}, "Rf", kPi, 0x120, kBlue, plat::TRANSPARENT, mapper_);
    const plat::Image upside_down = image_;

    const Box a = ink(level, kBlue), b = ink(upright, kBlue), c = ink(upside_down, kBlue);
    ASSERT_FALSE(a.empty());
    // The same glyphs, shifted by at most a pixel; upside down they differ.
    auto mismatches = [&](const plat::Image& other, const Box& ob) {
        int n = 0;
        for (int y = a.top; y <= a.bottom; ++y)
            for (int x = a.left; x <= a.right; ++x)
                if ((level.pixel(x, y) == kBlue) != (other.pixel(x - a.left + ob.left, y - a.top + ob.top) == kBlue))
                    ++n;
        return n;
    };
    EXPECT_LE(std::abs(b.left - a.left), 1);
    EXPECT_LE(std::abs(b.top - a.top), 1);
    EXPECT_EQ(mismatches(upright, b), 0);
    EXPECT_GT(mismatches(upside_down, c), a.count / 4);
}

TEST_F(AnnotationPainterTest, RotatedTextAtQuarterTurnReadsUpwardsFromTheAnchor) {
    painter_.create_font(dc_, 10, 1.0, 0, plat::FW_NORMAL, "Arial", false);
    // 0x110 puts the text's left edge, middle height, on the anchor. After a quarter turn that
    // edge is the lower end, so the ink rises from row 150 and is centred on column 150.
    painter_.draw_rotated_text(dc_, {150, 150}, "Label", kPi / 2, 0x110, kBlue, plat::TRANSPARENT, mapper_);
    const Box b = ink(image_, kBlue);
    ASSERT_FALSE(b.empty());
    EXPECT_GT(b.height(), 2 * b.width());
    EXPECT_LE(b.bottom, 150);
    EXPECT_NEAR((b.left + b.right) / 2.0, 150.0, 3.0);
}

TEST_F(AnnotationPainterTest, BoxedTextStacksItsLinesAlongTheFont) {
    painter_.create_font(dc_, 10, 1.0, 0, plat::FW_NORMAL, "Arial", false);
    // The first call breaks its lines with a carriage return and line feed, the later one with a
    // line feed alone; both have to give two lines.
    painter_.draw_text_boxed(dc_, {50, 50}, 0, "Ab\r\nCd", 5, kBlue, plat::TRANSPARENT);
    // Code 5 puts the top-left corner at (50, 50), and row 66 splits the first line from the
    // second.
    const Box first = ink(image_, kBlue, {0, 0, 300, 50 + 16});
    const Box second = ink(image_, kBlue, {0, 50 + 16, 300, 300});
    ASSERT_FALSE(first.empty());
    ASSERT_FALSE(second.empty());
    EXPECT_GE(second.top - first.top, 12);
    EXPECT_NEAR(second.left, first.left, 2);

    // With the font turned a quarter, the second line moves right.
    image_.fill(kWhite);
    painter_.create_font(dc_, 10, 1.0, 900, plat::FW_NORMAL, "Arial", false);
    // The escapement of 900, 90 degrees, goes both to the font and to this call. Text now reads
    // upwards, so the lines share their bottom edge instead of their left one.
    painter_.draw_text_boxed(dc_, {100, 200}, 900, "Ab\nCd", 5, kBlue, plat::TRANSPARENT);
    const Box turned_first = ink(image_, kBlue, {0, 0, 100 + 16, 300});
    const Box turned_second = ink(image_, kBlue, {100 + 16, 0, 300, 300});
    ASSERT_FALSE(turned_first.empty());
    ASSERT_FALSE(turned_second.empty());
    EXPECT_GT(turned_first.height(), turned_first.width());
    EXPECT_NEAR(turned_second.bottom, turned_first.bottom, 2);
}

TEST_F(AnnotationPainterTest, EveryOperationRestoresTheDeviceContext) {
    // Values unlike the ones the painter draws with, so that a pen, brush, font or colour left
    // selected shows up in the comparisons at the end.
    const plat::Pen pen{plat::PS_DASH, 2, 0x123456};
    const plat::Brush brush = plat::Brush::hatched(plat::HS_CROSS, 0x00FF00);
    plat::Font font;
    font.face = "Arial";
    font.height = -20;
    dc_.SelectObject(pen);
    dc_.SelectObject(brush);
    dc_.SelectObject(font);
    dc_.SetTextColor(0x00AA00);
    dc_.SetBkMode(plat::OPAQUE);
    painter_.create_font(dc_, 10, 1.0, 0, plat::FW_NORMAL, "Arial", false);
    painter_.set_arrow_size(dc_, 1.0, 0.25, 0.25);
    painter_.draw_arrow_angle(dc_, kCentre, 1.0, mapper_, kBlue);
    painter_.draw_water_level_marker(dc_, kCentre, mapper_, kBlue, 30.0, 10.0, "WL", 1.0, 0.25, 0.25);
    // Covers sides 0 to 3 of both supports, and the same numbers as spring quadrants with both
    // axes on.
    for (int side = 0; side < 4; ++side) {
        painter_.draw_side_circle_symbol(dc_, kCentre, mapper_, side, kBlue);
        painter_.draw_side_line_symbol(dc_, kCentre, mapper_, side, kBlue);
        painter_.draw_spring_symbol(dc_, kCentre, mapper_, side, true, true, kBlue);
    }
    painter_.draw_text(dc_, {10, 10}, "a", 0, kBlue, plat::TRANSPARENT);
    painter_.draw_text_boxed(dc_, {10, 10}, 0, "a\nb", 0, kBlue, plat::TRANSPARENT);
    painter_.draw_rotated_text(dc_, {10, 10}, "a", 1.0, 0x420, kBlue, plat::TRANSPARENT, mapper_);
    EXPECT_EQ(dc_.GetPen(), pen);
    EXPECT_EQ(dc_.GetBrush(), brush);
    EXPECT_EQ(dc_.GetFont(), font);
    EXPECT_EQ(dc_.GetTextColor(), 0x00AA00u);
    // The text calls asked for TRANSPARENT, so OPAQUE here means that the mode was put back.
    EXPECT_EQ(dc_.GetBkMode(), plat::OPAQUE);
}
