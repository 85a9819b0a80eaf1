/*
 * Draws liner lines on an in-memory canvas and checks the pixels: one that the shifted line must
 * cover, and the total painted.
 */
#include <gtest/gtest.h>

#include "model/objects/boundaries/offset_liner_line.h"
#include "model/objects/tools/tests/tool_canvas.h"

TEST(OffsetLinerLine, MovesTheLineByWholeWidthsToEitherSide) {
    struct Case {
        const char* name;
        plat::Point a, b;
        int side;
        plat::Point pixel;  // a pixel the line must cover
    };
    // Pixel y grows downwards, so side 1, the left of a rightward line, gives 100 - 4 = 96.
    const Case cases[] = {
        {"centre", {20, 100}, {180, 100}, 0, {100, 100}},
        {"left of a rightward line is up", {20, 100}, {180, 100}, 1, {100, 96}},
        {"right of a rightward line is down", {20, 100}, {180, 100}, -1, {100, 104}},
        {"left of a downward line is right", {100, 20}, {100, 180}, 1, {104, 100}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tool_test::Canvas canvas;
        canvas.dc.SelectObject(plat::Pen{plat::PS_SOLID, 1, 0});
        DrawOffsetLinerLine(canvas.dc, c.a, c.b, 4, c.side);
        EXPECT_EQ(canvas.image.pixel(c.pixel.x, c.pixel.y) & 0xFFFFFF, 0u);
        // From 20 to 180 is 160 pixels with the end pixel left out; a second line at the unshifted
        // place would raise the count.
        EXPECT_EQ(canvas.not_white(canvas.image.bounds()), 160);
    }
    // Coinciding points draw in place, without a direction to offset along:
    // the pen ends on the point itself.
    tool_test::Canvas canvas;
    DrawOffsetLinerLine(canvas.dc, {50, 50}, {50, 50}, 4, 1);
    EXPECT_EQ(canvas.dc.GetCurrentPosition().x, 50);
    EXPECT_EQ(canvas.dc.GetCurrentPosition().y, 50);
}
