/*
 * Tests the rectangle shown while dragging and the overlay lines that DragFrame draws over a kept
 * picture of the window, along with the bands a frame is made of and the inverting rectangle of
 * CairoDc. Most tests change the frame or the overlay, ask take_invalid which areas need
 * repainting, and compare a repainted window with the original scene. take_invalid and take_stale
 * empty what they report, so each call tells what changed since the one before.
 */
#include "plat/gdi.h"

#include <gtest/gtest.h>

#include <vector>

using namespace plat;

namespace {

// Neighbouring pixels differ in colour, so a picture put back one pixel off does not pass as the
// original.
Image scene() {
    Image img(80, 60);
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 80; ++x) img.set_pixel(x, y, rgb(x * 3, y * 4, (x + y) * 2));
    return img;
}

// What the window shows after a tracker-only repaint.
Image repaint(const DragFrame& frame) {
    // Starts black, so that a pixel the frame did not fill from the kept picture shows up in the
    // comparison.
    Image window(80, 60, rgb(0, 0, 0));
    CairoDc dc(window);
    frame.paint(dc);
    return window;
}

// Counts the pixels that are the exact inverse of the original and fails the test for a pixel that
// is neither inverted nor unchanged. Flipping all 24 colour bits never gives the same colour back,
// so no pixel can count as both.
int inverted(const Image& shown, const Image& original) {
    int n = 0;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x) {
            if (shown.pixel(x, y) == (original.pixel(x, y) ^ 0xffffffu))
                ++n;
            else
                EXPECT_EQ(shown.pixel(x, y), original.pixel(x, y)) << x << "," << y;
        }
    return n;
}

}  // namespace

TEST(DragFrame, BandsCoverTheFrameOnce) {
    const std::vector<Rect> bands = drag_frame_bands({10, 10, 30, 25}, {2, 3});
    ASSERT_EQ(bands.size(), 4u);
    int area = 0;
    for (const Rect& b : bands) area += b.width() * b.height();
    // The rectangle is 20 by 15. Bands 2 wide at the sides and 3 high at top and bottom leave 16
    // by 9 inside, so the frame covers 300 - 144 = 156 pixels.
    EXPECT_EQ(area, 20 * 15 - 16 * 9);
    for (std::size_t i = 0; i < bands.size(); ++i)
        for (std::size_t j = i + 1; j < bands.size(); ++j) {
            const Rect& a = bands[i];
            const Rect& b = bands[j];
            // No two bands may overlap: a pixel inverted twice would look untouched and leave a
            // hole in the frame.
            EXPECT_TRUE(a.right <= b.left || b.right <= a.left || a.bottom <= b.top || b.bottom <= a.top);
        }
    // A frame thicker than its rectangle is the whole rectangle.
    EXPECT_EQ(drag_frame_bands({0, 0, 3, 3}, {2, 2}), (std::vector<Rect>{{0, 0, 3, 3}}));
    // A rectangle without width has no frame at all.
    EXPECT_TRUE(drag_frame_bands({5, 5, 5, 9}, {1, 1}).empty());
}

TEST(DragFrame, MovingFrameInvalidatesOldAndNewAndClearingLeavesNoTrace) {
    const Image painted = scene();
    DragFrame frame;
    frame.keep_paint(painted);
    EXPECT_TRUE(repaint(frame).same_pixels(painted));

    const Rect first{10, 10, 40, 30};
    frame.set_frame(first, {1, 1});
    EXPECT_EQ(frame.take_invalid(), (std::vector<Rect>{first}));
    // A border of one pixel: 600 - 504 = 96 inverted pixels.
    EXPECT_EQ(inverted(repaint(frame), painted), 30 * 20 - 28 * 18);

    const Rect second{20, 15, 70, 50};
    frame.DrawDragRect(second, {2, 2}, &first, {1, 1});
    // The old place needs a repaint to lose its frame and the new one to gain it, in that order.
    EXPECT_EQ(frame.take_invalid(), (std::vector<Rect>{first, second}));
    EXPECT_TRUE(frame.take_invalid().empty());
    const Image shown = repaint(frame);
    EXPECT_EQ(inverted(shown, painted), 50 * 35 - 46 * 31);
    EXPECT_EQ(shown.pixel(10, 10), painted.pixel(10, 10)) << "the old frame is gone";

    frame.set_frame(second, {2, 2});
    EXPECT_TRUE(frame.take_invalid().empty()) << "an unchanged frame repaints nothing";

    frame.clear();
    EXPECT_FALSE(frame.has_frame());
    // Clearing leaves the place of the last frame to be repainted, though no frame is held any
    // more.
    EXPECT_EQ(frame.take_invalid(), (std::vector<Rect>{second}));
    EXPECT_TRUE(repaint(frame).same_pixels(painted));
}

TEST(DragFrame, ImmediateDragRectsUndoThemselves) {
    const Image painted = scene();
    Image img = painted;
    CairoDc dc(img);
    const Rect a{5, 5, 30, 30}, b{8, 12, 60, 50};
    // No earlier rectangle is given, so this call just draws.
    dc.DrawDragRect(a, {1, 1}, nullptr, {});
    EXPECT_EQ(inverted(img, painted), 25 * 25 - 23 * 23);
    // Inverting the old frame a second time removes it, so the caller must pass the same rectangle
    // and thickness as before. What is left is the new frame alone, 1976 - 1800 = 176 pixels.
    dc.DrawDragRect(b, {1, 1}, &a, {1, 1});
    EXPECT_EQ(inverted(img, painted), 52 * 38 - 50 * 36);
    // An empty new rectangle draws nothing, so the call merely takes the last frame away.
    dc.DrawDragRect({}, {}, &b, {1, 1});
    EXPECT_TRUE(img.same_pixels(painted));
}

// Overlay lines come and go over the kept picture: each change invalidates
// the old and the new lines' pixels only, and the picture shows again where
// a line was.
TEST(DragFrame, OverlayLinesShowOverTheKeptPictureAndLeaveNoTrace) {
    const Image painted = scene();
    DragFrame frame;
    frame.keep_paint(painted);
    const Colour red = rgb(255, 0, 0);
    const OverlayLine across{{0, 20}, {79, 20}, red, PS_SOLID};
    frame.set_overlay({across});
    EXPECT_TRUE(frame.has_overlay());
    const std::vector<Rect> first = frame.take_invalid();
    ASSERT_EQ(first.size(), 1u);
    EXPECT_LE(first[0].height(), 3) << "a thin strip, not the window";
    Image shown = repaint(frame);
    int on_line = 0;
    // Red in the scene stops at 79 * 3 = 237, so a pure red pixel can come only from the line. The
    // lower bound of 75 out of 78 leaves some room at the ends.
    for (int x = 1; x < 79; ++x) on_line += shown.pixel(x, 20) == red;
    EXPECT_GE(on_line, 75);
    EXPECT_EQ(shown.pixel(40, 30), painted.pixel(40, 30));

    frame.set_overlay({across});
    EXPECT_TRUE(frame.take_invalid().empty()) << "the same lines repaint nothing";

    const OverlayLine down{{40, 0}, {40, 59}, red, PS_DOT};
    frame.set_overlay({down});
    EXPECT_EQ(frame.take_invalid().size(), 2u) << "the old line's pixels and the new one's";
    shown = repaint(frame);
    EXPECT_EQ(shown.pixel(20, 20), painted.pixel(20, 20)) << "the old line is gone";

    frame.set_overlay({});
    EXPECT_FALSE(frame.has_overlay());
    EXPECT_EQ(frame.take_invalid().size(), 1u);
    EXPECT_TRUE(repaint(frame).same_pixels(painted));
}

// What the window invalidates besides is stale for the view to draw again.
TEST(DragFrame, InvalidatedAreasAreStaleOnce) {
    DragFrame frame;
    // Starts true to show that take_stale sets the flag itself, even when there is nothing to
    // report.
    bool all = true;
    EXPECT_TRUE(frame.take_stale(all).empty());
    EXPECT_FALSE(all);
    frame.mark_stale({1, 2, 3, 4});
    frame.mark_stale({5, 6, 7, 8});
    EXPECT_EQ(frame.take_stale(all), (std::vector<Rect>{{1, 2, 3, 4}, {5, 6, 7, 8}}));
    EXPECT_FALSE(all);
    frame.mark_all_stale();
    // When everything is stale the flag says so and the list stays empty; a caller that looks at
    // the list alone would miss it.
    EXPECT_TRUE(frame.take_stale(all).empty());
    EXPECT_TRUE(all);
    frame.take_stale(all);
    EXPECT_FALSE(all);
}
