#include "plat/gdi.h"

#include <gtest/gtest.h>

#include <vector>

using namespace plat;

namespace {

Image scene() {
    Image img(80, 60);
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 80; ++x) img.set_pixel(x, y, rgb(x * 3, y * 4, (x + y) * 2));
    return img;
}

// What the window shows after a tracker-only repaint.
Image repaint(const DragFrame& frame) {
    Image window(80, 60, rgb(0, 0, 0));
    CairoDc dc(window);
    frame.paint(dc);
    return window;
}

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
    EXPECT_EQ(area, 20 * 15 - 16 * 9);
    for (std::size_t i = 0; i < bands.size(); ++i)
        for (std::size_t j = i + 1; j < bands.size(); ++j) {
            const Rect& a = bands[i];
            const Rect& b = bands[j];
            EXPECT_TRUE(a.right <= b.left || b.right <= a.left || a.bottom <= b.top || b.bottom <= a.top);
        }
    // A frame thicker than its rectangle is the whole rectangle.
    EXPECT_EQ(drag_frame_bands({0, 0, 3, 3}, {2, 2}), (std::vector<Rect>{{0, 0, 3, 3}}));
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
    EXPECT_EQ(inverted(repaint(frame), painted), 30 * 20 - 28 * 18);

    const Rect second{20, 15, 70, 50};
    frame.DrawDragRect(second, {2, 2}, &first, {1, 1});
    EXPECT_EQ(frame.take_invalid(), (std::vector<Rect>{first, second}));
    EXPECT_TRUE(frame.take_invalid().empty());
    const Image shown = repaint(frame);
    EXPECT_EQ(inverted(shown, painted), 50 * 35 - 46 * 31);
    EXPECT_EQ(shown.pixel(10, 10), painted.pixel(10, 10)) << "the old frame is gone";

    frame.set_frame(second, {2, 2});
    EXPECT_TRUE(frame.take_invalid().empty()) << "an unchanged frame repaints nothing";

    frame.clear();
    EXPECT_FALSE(frame.has_frame());
    EXPECT_EQ(frame.take_invalid(), (std::vector<Rect>{second}));
    EXPECT_TRUE(repaint(frame).same_pixels(painted));
}

TEST(DragFrame, ImmediateDragRectsUndoThemselves) {
    const Image painted = scene();
    Image img = painted;
    CairoDc dc(img);
    const Rect a{5, 5, 30, 30}, b{8, 12, 60, 50};
    dc.DrawDragRect(a, {1, 1}, nullptr, {});
    EXPECT_EQ(inverted(img, painted), 25 * 25 - 23 * 23);
    dc.DrawDragRect(b, {1, 1}, &a, {1, 1});
    EXPECT_EQ(inverted(img, painted), 52 * 38 - 50 * 36);
    dc.DrawDragRect({}, {}, &b, {1, 1});
    EXPECT_TRUE(img.same_pixels(painted));
}
