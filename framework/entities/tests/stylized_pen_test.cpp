/*
 * Checks how a pen's style, width and colour are settled and what the pen then draws. The first
 * tests look at the pen's fields and at refused arguments. The others select the pen into a
 * Scene's device context, draw a level line through the mapper and count coloured pixels, across
 * the line for its width and along it for dashes and gaps.
 */
#include "framework/entities/stylized_pen.h"

#include <gtest/gtest.h>

#include <vector>

#include "framework/entities/draw_context.h"
#include "framework/entities/view_mapper.h"
#include "plat/gdi.h"
#include "plat/image.h"

namespace {

const plat::Colour white = plat::rgb(255, 255, 255);
const plat::Colour green = plat::rgb(0, 150, 0);

struct Scene {
    // The scale is 1 with y pointing up, so the level lines drawn at mid-height fall on the same
    // row in world and device terms.
    Scene(int w, int h, int dpi, bool printing) : image(w, h), dc(image, dpi) {
        dc.set_printing(printing);
        mapper.set_world_origin(0, h);
        mapper.set_world_size(w, h);
        mapper.set_device_origin(0, 0);
        mapper.set_device_size(w, h);
        mapper.set_dc(&dc);
    }
    plat::Image image;
    plat::CairoDc dc;
    GKT_ViewMapper mapper;
};

// Lengths of the runs of the colour down column x.
int column_run(const plat::Image& image, int x, plat::Colour c) {
    // Matching pixels are added up over the whole column, so the result is a line's width only
    // while a single line crosses that column.
    int n = 0;
    for (int y = 0; y < image.height(); ++y) n += image.pixel(x, y) == c;
    return n;
}

TEST(StylizedPen, WideDashedPensBecomeGeometricWithSquareEnds) {
    struct Case {
        const char* name;
        int style, width;
        int expected_style;
    };
    // Only a dashed pen wider than one pixel changes its style; a solid one stays as it is at any
    // width. The last row gives the combined flags as a number: 0x10000 + 0x100 + 3.
    const Case cases[] = {
        {"solid wide", plat::PS_SOLID, 5, plat::PS_SOLID},
        {"dash cosmetic", plat::PS_DASH, 1, plat::PS_DASH},
        {"dot zero width", plat::PS_DOT, 0, plat::PS_DOT},
        {"dash wide", plat::PS_DASH, 2, plat::PS_DASH | plat::PS_GEOMETRIC | plat::PS_ENDCAP_SQUARE},
        {"dash-dot wide", plat::PS_DASHDOT, 4, 0x10103},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const GKT_StylizedPen pen(c.style, c.width, green);
        EXPECT_EQ(pen.style, c.expected_style);
        EXPECT_EQ(pen.width, c.width);
        EXPECT_EQ(pen.colour, green);
    }
    EXPECT_STREQ(GKT_StylizedPen().GetRuntimeClass()->name, "GKT_StylizedPen");
}

TEST(StylizedPen, RefusesPensItCannotMake) {
    GKT_StylizedPen pen(plat::PS_DASH, 3, green);
    // create reports a bad style or a negative width by returning false and keeps the pen as it
    // was. A constructor has no result to return, so it throws instead.
    EXPECT_FALSE(pen.create(9, 3, green));
    EXPECT_FALSE(pen.create(plat::PS_SOLID, -1, green));
    EXPECT_EQ(pen.width, 3);  // unchanged
    EXPECT_THROW(GKT_StylizedPen(17, 1, green), GKT_ResourceException);
}

TEST(StylizedPen, LineWidthsKeepTheirSizeOnPaper) {
    // Three screen pixels: 3 on the screen, 3 * 600 / 96 = 18.75 -> 19 on paper.
    struct Case {
        int dpi;
        bool printing;
        int width;
    };
    for (const Case& k : {Case{96, false, 3}, Case{600, true, 19}}) {
        SCOPED_TRACE(k.dpi);
        Scene s(100, 100, k.dpi, k.printing);
        const int w = s.mapper.get_draw_context().get_device_width(3);
        EXPECT_EQ(w, k.width);
        const GKT_StylizedPen pen(plat::PS_SOLID, w, green);
        s.dc.SelectObject(pen);
        s.mapper.draw_segment({10, 50}, {90, 50});
        EXPECT_EQ(column_run(s.image, 50, green), k.width);
        EXPECT_EQ(s.image.pixel(50, 10), white);
    }
}

TEST(StylizedPen, WideDashedLineKeepsItsGaps) {
    Scene s(300, 60, 96, false);
    const GKT_StylizedPen pen(plat::PS_DASH, 4, green);
    s.dc.SelectObject(pen);
    s.mapper.draw_segment({20, 30}, {280, 30});
    // Along the middle row: dashes of the pen's colour and white gaps.
    std::vector<int> dashes, gaps;
    // A run is stored when the colour changes. The test for run > 0 keeps an empty first run out
    // when the line starts with a dash, and the run still open at the end is not stored, so a dash
    // cut off there is not measured.
    int run = 0;
    bool on = false;
    for (int x = 20; x < 280; ++x) {
        const bool p = s.image.pixel(x, 30) == green;
        if (p != on && run > 0) (on ? dashes : gaps).push_back(run), run = 0;
        on = p;
        ++run;
    }
    ASSERT_GE(dashes.size(), 5u);
    ASSERT_GE(gaps.size(), 5u);
    // Square ends lengthen each dash by half the pen's width on both sides, which eats into the
    // gaps; at least 2 pixels must remain.
    for (int g : gaps) EXPECT_GE(g, 2);
    // Every dash is as wide as the pen.
    int dash_x = 20;
    while (s.image.pixel(dash_x, 30) != green) ++dash_x;
    // One pixel past the first green one, away from the dash's edge. The search above ends because
    // dashes were already asserted to exist.
    EXPECT_EQ(column_run(s.image, dash_x + 1, green), 4);
}

}  // namespace
