/*
 * Checks how a tree of layout cells divides a rectangle into pixel rectangles, converts its units,
 * copies and resets itself, stores its page settings and renders bands into its leaves. Sizes are
 * worked out first, then placed as child rectangles, then shrunk by the inner margin; rendering
 * combines all three. Rendering runs over the same tree twice, once to measure and once to draw,
 * and both passes must hand a band the same rectangle. The registry tests use a folder of their
 * own, wiped before and after each test.
 */
#include "framework/cad/print/page_layout.h"

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "framework/cad/print/print_settings.h"
#include "framework/core/registry.h"
#include "plat/print.h"
#include "plat/registry_store.h"
#include "platform/testing/recording_dc.h"

namespace {

namespace fs = std::filesystem;
using plat::Rect;

// The band defaults to -1, the number a reset cell has, because the size tests need no band.
GKT_LayoutCell leaf(int mode, double size, int band = -1) { return GKT_LayoutCell(band, mode, size); }

// The unit is set before the children are added, because a child takes its parent's unit when it
// is added. Setting it afterwards without recursion would leave the children with their old unit,
// and absolute sizes would be measured wrongly.
GKT_LayoutCell split(int direction, bool inches, const std::vector<GKT_LayoutCell>& children) {
    GKT_LayoutCell cell;
    cell.make_split(direction, GKT_LayoutCell::size_share, -1.0);
    cell.set_units(inches, false, false);
    for (const GKT_LayoutCell& c : children) cell.add_child(c);
    return cell;
}

TEST(LayoutCell, SplitsItsExtentAmongItsChildren) {
    constexpr int abs = GKT_LayoutCell::size_absolute, pct = GKT_LayoutCell::size_percent,
                  share = GKT_LayoutCell::size_share;
    struct Case {
        const char* name;
        GKT_LayoutCell cell;
        Rect rect;
        std::vector<int> sizes;
    };
    // Absolute and percent cells take their size in order from what is left, then the shares
    // divide the rest. In the first case 50 mm at 100 dpi is 196.85, cut to 196; 20 percent of
    // 1000 is 200; the remaining 604 gives two shares of 302. In the second, each cell asks for 60
    // of 100, but the later one finds only 40 left.
    const Case cases[] = {
        {"absolute millimetres, percent and shares",
         split(0, false, {leaf(abs, 50), leaf(pct, 20), leaf(share, -1), leaf(share, -1)}), {0, 0, 1000, 50},
         {196, 200, 302, 302}},
        {"percent of the whole extent, not of the rest", split(0, true, {leaf(pct, 60), leaf(pct, 60)}),
         {0, 0, 100, 10}, {60, 40}},
        {"shares hand out the remainder from the first", split(0, true, {leaf(share, 0), leaf(share, 0), leaf(share, 0)}),
         {0, 0, 10, 10}, {4, 3, 3}},
        {"absolute sizes beyond the extent are cut", split(0, true, {leaf(abs, 0.5), leaf(abs, 2), leaf(abs, 1)}),
         {0, 0, 120, 10}, {50, 70, 0}},
        {"nothing left for shares", split(0, true, {leaf(pct, 100), leaf(share, -1)}), {0, 0, 80, 10}, {80, 0}},
        {"stacked cells divide the height in inches", split(1, true, {leaf(abs, 0.25), leaf(share, -1)}),
         {0, 0, 10, 100}, {50, 50}},
        {"an absolute cell never given a size takes nothing", split(0, true, {leaf(abs, -1), leaf(share, -1)}),
         {0, 0, 30, 10}, {0, 30}},
        {"an empty extent", split(0, true, {leaf(abs, 1), leaf(share, -1)}), {5, 5, 5, 20}, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Stacked cells measure along y: a different resolution there shows it.
        EXPECT_EQ(c.cell.child_sizes(c.rect, 100, c.cell.get_direction() == 0 ? 300 : 200), c.sizes);
    }
}

// A child ends at its start plus its size minus one, and the next begins one pixel after that.
TEST(LayoutCell, PlacesChildrenOnePixelApart) {
    const GKT_LayoutCell across = split(0, true, {leaf(GKT_LayoutCell::size_absolute, 0.3), leaf(GKT_LayoutCell::size_absolute, 0),
                                                  leaf(GKT_LayoutCell::size_share, -1)});
    // The sizes are 30, 0 and 70. The first cell runs from 10 to 39 and the next starts at 40. A
    // cell of size 0 therefore ends at 39, before its own start, and moves its neighbour by
    // nothing.
    EXPECT_EQ(across.child_rects({10, 20, 110, 60}, 100, 100),
              (std::vector<Rect>{{10, 20, 39, 60}, {40, 20, 39, 60}, {40, 20, 109, 60}}));
    const GKT_LayoutCell stacked = split(1, true, {leaf(GKT_LayoutCell::size_share, -1), leaf(GKT_LayoutCell::size_share, -1)});
    // Eleven pixels split into shares of 6 and 5, giving 0 to 5 and 6 to 10.
    EXPECT_EQ(stacked.child_rects({0, 0, 50, 11}, 100, 100), (std::vector<Rect>{{0, 0, 50, 5}, {0, 6, 50, 10}}));
}

TEST(LayoutCell, InnerRectTakesTheMarginOffEverySide) {
    struct Case {
        const char* name;
        bool inches;
        double margin;
        Rect expected;
    };
    // The margin is turned into pixels separately for each axis: 0.1 inch is 10 across at 100 dpi
    // and 30 down at 300 dpi. 2 mm is 7.87 and 23.6, cut to 7 and 23. At 0.6 inch, 60 pixels from
    // each side of 100 would cross over, and the result is an empty rectangle instead of an
    // inverted one.
    const Case cases[] = {
        {"inches", true, 0.1, {10, 30, 90, 170}},
        {"millimetres, cut to whole pixels", false, 2.0, {7, 23, 93, 177}},
        {"no margin", true, 0.0, {0, 0, 100, 200}},
        {"turned inside out", true, 0.6, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GKT_LayoutCell cell;
        cell.set_units(c.inches, false, false);
        cell.set_inner_margin(c.margin);
        EXPECT_EQ(cell.inner_rect({0, 0, 100, 200}, 100, 300), c.expected);
    }
}

// Compares with a tolerance, because dividing millimetres by 25.4 need not give an exact binary
// fraction.
void expect_margins(const GKT_PageLayout& profile, const GKT_PageMargins& expected) {
    const GKT_PageMargins m = profile.get_margins();
    EXPECT_NEAR(m.left, expected.left, 1e-12);
    EXPECT_NEAR(m.top, expected.top, 1e-12);
    EXPECT_NEAR(m.right, expected.right, 1e-12);
    EXPECT_NEAR(m.bottom, expected.bottom, 1e-12);
}

TEST(LayoutCell, UnitChangesConvertLengthsOnlyWhenAsked) {
    GKT_PageLayout profile(0, "Report");
    profile.set_units(false, false, false);
    profile.set_margins(25.4, 12.7, 0, 50.8);
    profile.add_child(GKT_LayoutCell(1, GKT_LayoutCell::size_absolute, 25.4));
    profile.add_child(GKT_LayoutCell(2, GKT_LayoutCell::size_percent, 40));
    // Set through the profile, since add_child stores its own copy of the cell.
    profile.child(1).set_inner_margin(2.54);
    EXPECT_FALSE(profile.child(0).is_inches()) << "a child takes its parent's unit";

    // Converts margins, absolute sizes and inner margins down the tree: 25.4 mm becomes 1 inch and
    // 2.54 mm becomes 0.1. The 40 is a percentage, not a length, so dividing it would change the
    // layout.
    profile.set_units(true, true, true);
    expect_margins(profile, {1.0, 0.5, 0, 2.0});
    EXPECT_DOUBLE_EQ(profile.child(0).get_size(), 1.0);
    EXPECT_DOUBLE_EQ(profile.child(1).get_size(), 40) << "a percentage stays";
    EXPECT_DOUBLE_EQ(profile.child(1).get_inner_margin(), 0.1);
    EXPECT_TRUE(profile.child(1).is_inches());

    // Without conversion only the flag changes; without recursion only the root's.
    profile.set_units(false, false, false);
    expect_margins(profile, {1.0, 0.5, 0, 2.0});
    EXPECT_TRUE(profile.child(0).is_inches());
    EXPECT_FALSE(profile.is_inches());
}

TEST(LayoutCell, CopiesAreDeepAndResetGivesTheDefaults) {
    GKT_PageLayout profile(1, "Tree");
    GKT_LayoutCell row = split(0, true, {leaf(GKT_LayoutCell::size_share, -1, 3)});
    profile.add_child(row);
    GKT_PageLayout copy = profile;
    // Changes a grandchild, so a copy that shared anything below the first level would alter the
    // original as well.
    copy.child(0).child(0).set_band(9);
    EXPECT_EQ(profile.children()[0].children()[0].get_band(), 3);

    profile.set_margins(1, 2, 3, 4);
    profile.set_portrait(true);
    profile.set_border(true);
    // A page profile stays a split cell after reset, unlike the plain cell further down, which
    // turns back into a leaf.
    profile.reset();
    EXPECT_TRUE(profile.is_split());
    EXPECT_EQ(profile.get_direction(), 0);
    EXPECT_EQ(profile.get_name(), "");
    EXPECT_EQ(profile.get_margins(), GKT_PageMargins{});
    EXPECT_FALSE(profile.is_portrait());
    EXPECT_FALSE(profile.get_border());
    EXPECT_TRUE(profile.is_inches());
    EXPECT_EQ(profile.children().size(), 1u) << "reset keeps the children";

    GKT_LayoutCell cell(4, GKT_LayoutCell::size_absolute, 2);
    cell.make_split(1, GKT_LayoutCell::size_percent, 10);
    cell.reset();
    EXPECT_FALSE(cell.is_split());
    EXPECT_EQ(cell.get_band(), -1);
    EXPECT_EQ(cell.get_size_mode(), GKT_LayoutCell::size_share);
    EXPECT_DOUBLE_EQ(cell.get_size(), -1.0);
}

// Gives each test an empty registry store. The root is declared before the store because members
// are built in that order and the store is opened on it.
class PageLayoutRegistryTest : public ::testing::Test {
protected:
    PageLayoutRegistryTest()
        : root(fs::path(::testing::TempDir()) / ("page_layout_" + std::to_string(::getpid()))), store(root) {
        fs::remove_all(root);
    }
    ~PageLayoutRegistryTest() override { fs::remove_all(root); }
    fs::path root;
    plat::RegistryStore store;
    const std::string key = "Software\\Orvexa\\Test\\Print Settings";
};

TEST_F(PageLayoutRegistryTest, KeepsEverythingButTheCellTree) {
    GKT_PageLayout written(0, "Landscape A4");
    written.set_border(true);
    written.set_units(false, false, false);
    written.set_portrait(true);
    written.set_margins(10, 20, 30, 40);
    written.add_child(GKT_LayoutCell(1, GKT_LayoutCell::size_share, -1));
    ASSERT_TRUE(written.serialize_registry(store, true, key));

    // The name must match the written one, since it forms the last part of the key. The margins
    // start at other values so that the read has something to replace.
    GKT_PageLayout read(0, "Landscape A4");
    read.set_margins(1, 1, 1, 1);
    ASSERT_TRUE(read.serialize_registry(store, false, key));
    EXPECT_TRUE(read.get_border());
    EXPECT_FALSE(read.is_inches());
    EXPECT_TRUE(read.is_portrait());
    // The numbers come back exactly as written, in millimetres, because the unit is stored along
    // with them.
    EXPECT_EQ(read.get_margins(), (GKT_PageMargins{10, 20, 30, 40}));
    EXPECT_TRUE(read.children().empty());

    GKT_Registry registry(store);
    ASSERT_TRUE(registry.open_key(key + "\\Landscape A4", false, plat::KEY_ALL_ACCESS));
    EXPECT_EQ(registry.read_int("Print Borders", -1), 1);
    EXPECT_DOUBLE_EQ(registry.read_double("Margin Bottom", 0), 40);

    // Missing values keep what the profile has; a missing key says false.
    ASSERT_TRUE(registry.delete_value("Margin Top"));
    // With "Margin Top" deleted, the top keeps its 7 while the other three sides come from the
    // registry.
    GKT_PageLayout partial(0, "Landscape A4");
    partial.set_margins(7, 7, 7, 7);
    ASSERT_TRUE(partial.serialize_registry(store, false, key));
    EXPECT_EQ(partial.get_margins(), (GKT_PageMargins{10, 7, 30, 40}));
    GKT_PageLayout missing(0, "Nowhere");
    missing.set_margins(5, 5, 5, 5);
    EXPECT_FALSE(missing.serialize_registry(store, false, key));
    EXPECT_EQ(missing.get_margins(), (GKT_PageMargins{5, 5, 5, 5}));
}

// Logs what the layout asks of it.
class LogBand : public GKT_PrintBand {
public:
    explicit LogBand(int number) { set_band_number(number); }
    void measure(plat::Dc&, const Rect& cell, plat::PrintInfo&, GKT_PrintSettings&) override { measured.push_back(cell); }
    void draw(plat::Dc& dc, const Rect& rect, plat::PrintInfo&, GKT_PrintSettings&) override {
        drawn.push_back(rect);
        Rect clip;
        dc.GetClipBox(clip);
        clips.push_back(clip);
    }
    // Logs the rectangle and then lets the base class draw, so that the frame's lines also reach
    // the recording context.
    void draw_frame(plat::Dc& dc, const Rect& rect) override {
        framed.push_back(rect);
        GKT_PrintBand::draw_frame(dc, rect);
    }
    std::vector<Rect> measured, drawn, clips, framed;
};

TEST(LayoutCell, RendersLeavesIntoTheirInnerRectangles) {
    plat::PageSetup printer;
    printer.dpi = 100;
    GKT_PrintSettings settings;
    settings.set_printer(&printer);
    LogBand header(1), body(2);
    settings.set_band(&header);
    settings.add_band(&body);

    // Of the 451 pixels in height, the header takes 50 at 100 dpi, and the shares divide 401 into
    // 201 and 200. The body cell thus runs from 50 to 250. No band has number 7, so the last leaf
    // takes up room without calling anyone.
    GKT_LayoutCell page = split(1, true, {leaf(GKT_LayoutCell::size_absolute, 0.5, 1), leaf(GKT_LayoutCell::size_share, -1, 2),
                                          leaf(GKT_LayoutCell::size_share, -1, 7)});
    // At 100 dpi this is 10 pixels, which makes the body's cell {0, 50, 400, 250} into {10, 60,
    // 390, 240}.
    page.child(1).set_inner_margin(0.1);
    page.child(1).set_border(true);
    page.set_border(true);
    RecordingDc dc({1000, 1000}, 100);
    plat::PrintInfo info;

    // The second argument picks the pass: true measures, false draws.
    page.render(dc, true, {0, 0, 400, 451}, info, settings);
    EXPECT_EQ(header.measured, (std::vector<Rect>{{0, 0, 400, 49}}));
    // The measuring pass sees the rectangle the band will draw into.
    EXPECT_EQ(body.measured, (std::vector<Rect>{{10, 60, 390, 240}}));
    EXPECT_TRUE(dc.find("LineTo").empty()) << "measuring draws no frames";

    page.render(dc, false, {0, 0, 400, 451}, info, settings);
    EXPECT_EQ(body.drawn, (std::vector<Rect>{{10, 60, 390, 240}}));
    EXPECT_EQ(body.clips, body.drawn) << "drawing is clipped to the inner rectangle";
    // The frame goes round the whole cell, outside the inner margin, while the band draws inside
    // it.
    EXPECT_EQ(body.framed, (std::vector<Rect>{{0, 50, 400, 250}}));
    EXPECT_TRUE(header.framed.empty());
    // The leaf's frame, then the split cell's frame after each of its three children.
    EXPECT_EQ(dc.find("LineTo").size(), 4u + 3 * 4u);
    // The frame runs from the top-right corner down, left, up and back.
    const std::size_t leaf_frame = dc.find("MoveTo")[1];
    // The first MoveTo belongs to the split cell's frame after the borderless header, so the
    // second one starts the body's frame.
    EXPECT_EQ(dc.calls()[leaf_frame].args, (std::vector<int>{400, 50}));
    std::vector<std::vector<int>> corners;
    for (std::size_t i = leaf_frame + 1; corners.size() < 4; ++i)
        if (dc.calls()[i].name == "LineTo") corners.push_back(dc.calls()[i].args);
    EXPECT_EQ(corners, (std::vector<std::vector<int>>{{400, 250}, {0, 250}, {0, 50}, {400, 50}}));

    // An empty rectangle renders nothing.
    header.drawn.clear();
    // The log was cleared because the drawing pass above had already filled it. A width of 0 is
    // enough to stop the render, whatever the height.
    page.render(dc, false, {0, 0, 0, 451}, info, settings);
    EXPECT_TRUE(header.drawn.empty());
}

}  // namespace
