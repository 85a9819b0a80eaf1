/*
 * Renders drawing grids into a small image and counts or probes pixels to pin down which nodes and
 * lines appear. A helper fixes the scale and corner of the view, another builds a grid in a known
 * colour, and a third paints it over the visible window. The tests cover the defaults, the
 * accepted styles, the smallest cell that is still drawn, where lines begin and end, spacings that
 * cannot be drawn, and the pen being put back.
 */
#include "framework/entities/drawing_grid.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "framework/entities/view_mapper.h"
#include "plat/gdi.h"
#include "plat/image.h"

namespace {

// Grid pixels are found by exact colour, so the grid colour has to differ from the background.
constexpr plat::Colour kWhite = 0xFFFFFF;
constexpr plat::Colour kBlue = 0xFF0000;

// A 200 x 100 pixel view at `pixels` per world unit with (left, top) at the corner.
void set_view(GKT_ViewMapper& mapper, double pixels, double left, double top) {
    mapper.set_device_origin(0, 0);
    mapper.set_device_size(200, 100);
    // The corner is the top left and y points up. World sizes follow from the scale: at 10 pixels
    // a unit the view is 20 units wide and 10 high. A scale of 0 would divide by zero.
    mapper.set_world_origin(left, top);
    mapper.set_world_size(200.0 / pixels, 100.0 / pixels);
}

// Counts exact matches, so a pixel blended with the background would not be counted.
int count_colour(const plat::Image& image, plat::Colour colour) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) == colour) ++n;
    return n;
}

// Draws the grid over the mapper's whole visible window.
plat::Image render(const GKT_DrawingGrid& grid, GKT_ViewMapper& mapper) {
    plat::Image image(200, 100, kWhite);
    plat::CairoDc dc(image);
    const auto w = mapper.get_visible_window();
    // The window is passed as left, top, right, bottom in world units, so top is the larger y.
    grid.draw(dc, mapper, w.left, w.top, w.right, w.bottom);
    return image;
}

// Spacing stays at the default of one unit in x and y, which makes the pixels per unit of the view
// the cell size as well.
GKT_DrawingGrid blue_grid(int style) {
    GKT_DrawingGrid grid;
    grid.set_colour(kBlue);
    grid.set_style(style);
    return grid;
}

}  // namespace

TEST(DrawingGrid, StartsAsDotsOfOneUnit) {
    GKT_DrawingGrid grid;
    EXPECT_TRUE(grid.is_enabled());
    EXPECT_EQ(grid.get_style(), GKT_DrawingGrid::kDots);
    EXPECT_EQ(grid.get_x_spacing(), 1.0);
    EXPECT_EQ(grid.get_y_spacing(), 1.0);
    EXPECT_EQ(grid.get_colour(), 0u);
}

TEST(DrawingGrid, SetStyleAcceptsOnlyLinesDotsAndCrosses) {
    GKT_DrawingGrid grid;
    // 7 and 11 are one step outside the accepted codes, whose ends 8 and 10 are checked below. A
    // refused code leaves the previous style in place.
    for (int style : {7, 11, 0, -8}) {
        grid.set_style(style);
        EXPECT_EQ(grid.get_style(), GKT_DrawingGrid::kDots) << style;
    }
    grid.set_style(GKT_DrawingGrid::kLines);
    EXPECT_EQ(grid.get_style(), 8);
    grid.set_style(GKT_DrawingGrid::kCrosses);
    EXPECT_EQ(grid.get_style(), 10);
}

TEST(DrawingGrid, GridDenserThanSixPixelsIsNotDrawn) {
    struct Case {
        double pixels_per_cell;
        bool drawn;
    };
    // The limit is inclusive: a cell of exactly 6 pixels is still drawn.
    const Case cases[] = {{4.0, false}, {5.0, false}, {6.0, true}, {10.0, true}};
    for (int style : {GKT_DrawingGrid::kLines, GKT_DrawingGrid::kDots, GKT_DrawingGrid::kCrosses}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << "style " << style << ", cell " << c.pixels_per_cell);
            GKT_ViewMapper mapper;
            // With top at 100 / pixels the world window starts at y = 0 at the bottom, so nodes
            // fall on whole units from the lower left corner.
            set_view(mapper, c.pixels_per_cell, 0.0, 100.0 / c.pixels_per_cell);
            const plat::Image image = render(blue_grid(style), mapper);
            // 200 is the count for the sparsest drawn case, dots at 10 pixels: 200 / 10 columns
            // times 100 / 10 rows. Lines, crosses and tighter cells give more.
            if (c.drawn)
                EXPECT_GE(count_colour(image, kBlue), 200);
            else
                EXPECT_EQ(count_colour(image, kBlue), 0);
        }
    }
}

TEST(DrawingGrid, DenseCellInOneAxisAloneHidesTheGrid) {
    GKT_ViewMapper mapper;
    set_view(mapper, 10.0, 0.0, 10.0);
    GKT_DrawingGrid grid = blue_grid(GKT_DrawingGrid::kDots);
    // The x cell is wide enough, so it is the 5 pixel y cell that suppresses the grid.
    grid.set_spacing(1.0, 0.5);  // 10 x 5 pixels
    EXPECT_EQ(count_colour(render(grid, mapper), kBlue), 0);
    grid.set_spacing(1.0, 0.6);  // 10 x 6 pixels
    EXPECT_GT(count_colour(render(grid, mapper), kBlue), 0);
}

TEST(DrawingGrid, LinesStartOneNodeOutsideAndStopAtTheWindow) {
    // 10 pixels a unit, world x -2 at the left edge: x = k draws at 10 (k + 2).
    GKT_ViewMapper mapper;
    set_view(mapper, 10.0, -2.0, 10.0);
    plat::Image image(200, 100, kWhite);
    plat::CairoDc dc(image);
    // Draws a part of the view, unlike render: left 0.2, top 8, right 5.7, bottom 2. The first
    // node at or before 0.2 is 0, and one more step out gives -1; the top goes from 8 to 9 in the
    // same way.
    blue_grid(GKT_DrawingGrid::kLines).draw(dc, mapper, 0.2, 8.0, 5.7, 2.0);

    // Vertical lines from x = -1 to 5, from y = 9 (device 10) down to y = 2 (device 80).
    for (int x = -1; x <= 5; ++x) EXPECT_EQ(image.pixel(10 * (x + 2), 45), kBlue) << x;
    EXPECT_NE(image.pixel(0, 45), kBlue);   // x = -2
    EXPECT_NE(image.pixel(80, 45), kBlue);  // x = 6
    EXPECT_EQ(image.pixel(10, 10), kBlue);
    EXPECT_NE(image.pixel(15, 85), kBlue);
    // Horizontal lines from x = -1 to the right edge 5.7 (device 77).
    EXPECT_EQ(image.pixel(12, 50), kBlue);
    EXPECT_EQ(image.pixel(76, 50), kBlue);
    EXPECT_NE(image.pixel(78, 50), kBlue);
    EXPECT_NE(image.pixel(5, 50), kBlue);
}

TEST(DrawingGrid, DotsAndCrossesAtEveryNode) {
    struct Case {
        const char* name;
        int style;
        // The array has room for a cross; blue_count tells how many entries are filled, and the
        // loop stops there.
        plat::Point blue[5];
        int blue_count;
        plat::Point white[4];
    };
    // The node (1, 5) lies at device (30, 50).
    const Case cases[] = {
        {"dot", GKT_DrawingGrid::kDots, {{30, 50}}, 1, {{29, 50}, {31, 50}, {30, 49}, {30, 51}}},
        {"cross",
         GKT_DrawingGrid::kCrosses,
         {{30, 50}, {29, 50}, {31, 50}, {30, 49}, {30, 51}},
         5,
         {{28, 50}, {32, 50}, {30, 47}, {31, 51}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GKT_ViewMapper mapper;
        // World x = 1 is 10 * (1 + 2) = 30 and y = 5 is 10 * (10 - 5) = 50.
        set_view(mapper, 10.0, -2.0, 10.0);
        const plat::Image image = render(blue_grid(c.style), mapper);
        for (int i = 0; i < c.blue_count; ++i)
            EXPECT_EQ(image.pixel(c.blue[i].x, c.blue[i].y), kBlue) << i;
        for (const plat::Point& p : c.white) EXPECT_EQ(image.pixel(p.x, p.y), kWhite);
        // One figure per node: 20 columns by 10 rows in view.
        EXPECT_EQ(count_colour(image, kBlue) / c.blue_count, 200);
    }
}

TEST(DrawingGrid, DisabledOrBrokenSpacingDrawsNothing) {
    GKT_ViewMapper mapper;
    set_view(mapper, 10.0, 0.0, 10.0);
    GKT_DrawingGrid disabled = blue_grid(GKT_DrawingGrid::kLines);
    disabled.set_enabled(false);
    EXPECT_EQ(count_colour(render(disabled, mapper), kBlue), 0);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // One bad axis is enough to draw nothing. NaN needs its own case because ordered comparisons
    // with it are false, so a plain "too small" test would let it through.
    const double spacings[][2] = {{0.0, 1.0}, {1.0, 0.0}, {-1.0, 1.0}, {nan, 1.0}, {1.0, INFINITY}};
    for (const auto& s : spacings) {
        GKT_DrawingGrid grid = blue_grid(GKT_DrawingGrid::kDots);
        grid.set_spacing(s[0], s[1]);
        EXPECT_EQ(count_colour(render(grid, mapper), kBlue), 0) << s[0] << " " << s[1];
    }
}

TEST(DrawingGrid, LeavesThePenAsItWas) {
    GKT_ViewMapper mapper;
    set_view(mapper, 10.0, 0.0, 10.0);
    plat::Image image(200, 100, kWhite);
    plat::CairoDc dc(image);
    // Style, width and colour are all set to unusual values, so a pen put back incompletely would
    // compare unequal.
    const plat::Pen pen{plat::PS_DASH, 3, 0x00FF00};
    dc.SelectObject(pen);
    blue_grid(GKT_DrawingGrid::kCrosses).draw(dc, mapper, 0.0, 10.0, 20.0, 0.0);
    EXPECT_EQ(dc.GetPen(), pen);
}
