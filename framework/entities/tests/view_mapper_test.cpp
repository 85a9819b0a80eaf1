/*
 * Checks the mapping between world coordinates, with y up, and device pixels, with y down, and the
 * operations that move or scale the visible window. The mapper keeps a device window and a world
 * window; one scale, the smaller of the two axes, follows from them. Zooming, resizing, printing
 * and fixed scales change these windows, and the tests read the effect back through the windows or
 * by converting points. Linking the views is a setting shared by all mappers, so it also reaches
 * other attached views. Further tests cover picking, paper units, symbol scale, hooks and drawing
 * through a device context.
 */
#include "framework/entities/view_mapper.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <functional>
#include <string>

#include "framework/core/point_list.h"
#include "framework/core/units.h"
#include "plat/image.h"
#include "platform/testing/fake_window_host.h"

namespace {

// 800 x 600 pixels from (0, 0); a world window 200 wide from (0, 150): 4 pixels per unit.
class ViewMapperTest : public ::testing::Test {
protected:
    // fit_to_window takes the device size from the host's client area, and the world window is set
    // after it. At 800 / 200 = 600 / 150 = 4 both axes agree, so the visible window is exactly x 0
    // to 200 and y 0 to 150, with its centre at (100, 75).
    void SetUp() override {
        mapper.attach(&window, &metric, nullptr, &doc_hooks, "View");
        mapper.fit_to_window(&window, nullptr);
        mapper.set_world_origin(0.0, 150.0);
        mapper.set_world_size(200.0, 150.0);
    }
    // Linked views are a class-wide setting, so a test that turned them on would otherwise change
    // the behaviour of the tests after it.
    void TearDown() override { mapper.set_linked_views(false); }

    void expect_window(const GKT_ViewMapper& m, DPoint origin, DPoint size) {
        EXPECT_NEAR(m.get_world_origin().x, origin.x, 1e-9);
        EXPECT_NEAR(m.get_world_origin().y, origin.y, 1e-9);
        EXPECT_NEAR(m.get_world_size().x, size.x, 1e-9);
        EXPECT_NEAR(m.get_world_size().y, size.y, 1e-9);
    }

    // The mapper is given the addresses of the members before it. Being declared last it is
    // destroyed first, while they still exist.
    plat::Wnd window;
    FakeWindowHost host{{800, 600}, &window};
    GKT_Units metric{2};
    GKT_HookTable doc_hooks;
    GKT_ViewMapper mapper;
};

TEST(ViewMapper, BothAxesTakeTheSmallerScale) {
    GKT_ViewMapper m;
    m.set_device_origin(0, 0);
    m.set_device_size(800, 600);
    m.set_world_origin(0.0, 100.0);
    m.set_world_size(200.0, 100.0);
    // The axes would allow 4 and 6 pixels per unit, and 4 is used for both. So y = 50 lies (100 -
    // 50) * 4 = 200 pixels down.
    EXPECT_EQ(m.world_to_device({100.0, 50.0}), (plat::Point{400, 200}));
    // The visible window is 200 wide and 150 high.
    const DPoint far_corner = m.device_to_world(800, 600);
    EXPECT_DOUBLE_EQ(far_corner.x, 200.0);
    EXPECT_DOUBLE_EQ(far_corner.y, -50.0);
}

TEST_F(ViewMapperTest, WorldToDeviceTruncatesAndClamps) {
    struct Case {
        const char* name;
        DPoint world;
        plat::Point device;
    };
    // The fraction is dropped towards zero: 0.3 * 4 = 1.2 gives 1 and -1.2 gives -1. Results are
    // limited to 300000 either way, and the limit has to come before the conversion, as turning a
    // double beyond the range of int into an int is undefined in C++. An undefined point of
    // DBL_MAX therefore still gives a usable, far-off pixel.
    const Case cases[] = {
        {"origin", {0.0, 150.0}, {0, 0}},
        {"centre", {100.0, 75.0}, {400, 300}},
        {"truncates toward zero, positive", {0.3, 149.8}, {1, 0}},
        {"truncates toward zero, negative", {-0.3, 150.2}, {-1, 0}},
        {"a million units right and down", {1e6, -1e6}, {300000, 300000}},
        {"a million units left and up", {-1e6, 1e6}, {-300000, -300000}},
        {"beyond int range", {1e300, -1e300}, {300000, 300000}},
        {"undefined point", {DBL_MAX, DBL_MAX}, {300000, -300000}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(mapper.world_to_device(c.world), c.device);
    }
}

TEST(ViewMapper, TruncationIsTowardZeroAtAnyFactor) {
    GKT_ViewMapper m;
    m.set_device_origin(0, 0);
    m.set_device_size(300, 300);
    m.set_world_origin(0.0, 0.0);
    m.set_world_size(100.0, 100.0);
    // At 3 pixels per unit, 2.7 gives 2 and -2.7 gives -2; rounding to the nearest or downwards
    // would give -3.
    EXPECT_EQ(m.world_to_device({0.9, 0.0}).x, 2);
    EXPECT_EQ(m.world_to_device({-0.9, 0.0}).x, -2);
}

TEST_F(ViewMapperTest, DeviceToWorldIsTheInverseWithoutRounding) {
    struct Case {
        plat::Point device;
        DPoint world;
    };
    // At 4 pixels per unit the world values are whole quarters, which a double holds exactly.
    // Otherwise the way back could fall just short of a pixel and be cut to the one before.
    const Case cases[] = {{{0, 0}, {0.0, 150.0}}, {{800, 600}, {200.0, 0.0}}, {{2, 3}, {0.5, 149.25}},
                          {{-40, 700}, {-10.0, -25.0}}};
    for (const Case& c : cases) {
        const DPoint w = mapper.device_to_world(c.device);
        EXPECT_DOUBLE_EQ(w.x, c.world.x);
        EXPECT_DOUBLE_EQ(w.y, c.world.y);
        EXPECT_EQ(mapper.world_to_device(w), c.device);
    }
    // The variant for doubles takes parts of a pixel: 0.5 / 4 = 0.125.
    const DPoint half = mapper.device_to_world_d(0.5, 0.5);
    EXPECT_DOUBLE_EQ(half.x, 0.125);
    EXPECT_DOUBLE_EQ(half.y, 149.875);
}

TEST(ViewMapper, ZeroSizesAreIgnoredButCountTowardsReady) {
    GKT_ViewMapper m;
    EXPECT_FALSE(m.is_ready());
    m.set_device_origin(0, 0);
    m.set_device_size(100, 100);
    m.set_world_origin(0.0, 10.0);
    m.set_world_size(10.0, 10.0);
    EXPECT_TRUE(m.is_ready());
    // One zero side is enough to refuse the pair: neither the 5 here nor the 50 in the next call
    // is taken over. The old sizes keep the scale at 10, so no division by zero can follow.
    m.set_world_size(0.0, 5.0);
    m.set_device_size(0, 50);
    EXPECT_EQ(m.get_world_size().x, 10.0);
    EXPECT_EQ(m.get_device_size(), (plat::Size{100, 100}));
    EXPECT_EQ(m.world_to_device({5.0, 5.0}), (plat::Point{50, 50}));
    EXPECT_TRUE(m.is_ready());
}

TEST_F(ViewMapperTest, VisibleWindowTakesCornersInAnyOrder) {
    mapper.set_visible_window(10.0, 0.0, 0.0, 5.0);
    expect_window(mapper, {0.0, 5.0}, {10.0, 5.0});
    const GKT_ViewMapper::WorldBox b = mapper.get_visible_window();
    EXPECT_EQ(b.left, 0.0);
    EXPECT_EQ(b.top, 5.0);
    EXPECT_EQ(b.right, 10.0);
    EXPECT_EQ(b.bottom, 0.0);
}

TEST_F(ViewMapperTest, PickBoxAndNearness) {
    // The box reaches 6 pixels to each side. In world terms its left edge is 94 / 4 = 23.5 and its
    // top 150 - 44 / 4 = 139.
    EXPECT_EQ(mapper.get_pick_box(100, 50), (plat::Rect{94, 44, 106, 56}));
    DPoint c1, c2;
    mapper.get_pick_window(100, 50, c1, c2);
    EXPECT_DOUBLE_EQ(c1.x, 23.5);
    EXPECT_DOUBLE_EQ(c1.y, 139.0);
    EXPECT_DOUBLE_EQ(c2.x, 26.5);
    EXPECT_DOUBLE_EQ(c2.y, 136.0);

    const DPoint p{25.0, 137.5};  // device (100, 50)
    struct Case {
        const char* name;
        int x, y;
        bool near;
    };
    // Each axis is tested by itself and the distance must be below 12. That makes a square: 11 in
    // both axes is near, although its diagonal is about 15.6 pixels.
    const Case cases[] = {
        {"same pixel", 100, 50, true},
        {"11 in both axes", 111, 39, true},
        {"exactly 12 in x", 112, 50, false},
        {"exactly 12 in y", 100, 38, false},
        {"-11 in x", 89, 50, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(mapper.is_near(p, c.x, c.y), c.near);
        EXPECT_EQ(mapper.are_near(p, mapper.device_to_world(c.x, c.y)), c.near);
    }
    // The diagonal of the 12-pixel square, 3 units a side here.
    EXPECT_DOUBLE_EQ(mapper.get_near_distance(), std::hypot(3.0, 3.0));
    EXPECT_DOUBLE_EQ(mapper.pixels_to_world_x(4), 1.0);
    EXPECT_DOUBLE_EQ(mapper.pixels_to_world_x(-8), -2.0);
}

TEST_F(ViewMapperTest, ClipWorldRectGrowsTheClipBoxBy38Pixels) {
    plat::Image image(800, 600);
    plat::CairoDc dc(image);
    // The clip box grows by 38 on each side to (2, 2)-(438, 338). At 4 pixels per unit the left
    // edge is then 0.5 and the bottom 150 - 338 / 4 = 65.5.
    dc.IntersectClipRect(40, 40, 400, 300);
    DPoint a, b;
    mapper.get_clip_world_rect(a, b, dc);
    EXPECT_DOUBLE_EQ(a.x, 0.5);
    EXPECT_DOUBLE_EQ(a.y, 149.5);
    EXPECT_DOUBLE_EQ(b.x, 109.5);
    EXPECT_DOUBLE_EQ(b.y, 65.5);
}

TEST(ViewMapper, BoxInsideWindowIsInclusiveOnEverySide) {
    struct Case {
        const char* name;
        double left, top, right, bottom;
        bool inside;
    };
    // Window: x 0..10, y 0..10.
    const Case cases[] = {
        {"inside", 1, 9, 9, 1, true},
        {"on every edge", 0, 10, 10, 0, true},
        {"bottom below the window, top inside", 1, 9, 9, -1, false},
        {"right beyond", 1, 9, 11, 1, false},
        {"left beyond", -0.5, 9, 9, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both boxes are given as left, top, right, bottom with y up, so the top is the larger
        // value. The window's four come last.
        EXPECT_EQ(GKT_ViewMapper::BoxInsideWindow(c.left, c.top, c.right, c.bottom, 0, 10, 10, 0), c.inside);
    }
}

TEST(ViewMapper, LabelModeAcceptsOnlyTheDataTipModes) {
    GKT_ViewMapper m;
    EXPECT_EQ(m.get_label_mode(), 118);
    // The rows run in order on one mapper, so an unaccepted mode shows the mode before it: 115
    // leaves the default of 118, and 120 and 0 leave the 119 set just above them.
    const struct {
        int mode;
        int expected;
    } cases[] = {{115, 118}, {114, 114}, {116, 116}, {119, 119}, {120, 119}, {0, 119}};
    for (const auto& c : cases) {
        m.set_label_mode(c.mode);
        EXPECT_EQ(m.get_label_mode(), c.expected) << c.mode;
    }
    // The setter returns the layer it replaces, here the default of 20, so a caller can put it
    // back.
    EXPECT_EQ(m.set_draw_layer(7), 20);
    EXPECT_EQ(m.get_draw_layer(), 7);
    EXPECT_EQ(m.get_last_mouse(), (plat::Point{0x7FFFFFFF, 0x7FFFFFFF}));
}

TEST(ViewMapper, ClientRectLessMarginsSkipsMarginsThatDoNotFit) {
    plat::Wnd w;
    FakeWindowHost h({100, 80}, &w);
    struct Case {
        const char* name;
        plat::Rect margins;
        plat::Rect expected;
    };
    // A margin that is wider than what remains is skipped by itself and the others still apply.
    // The order decides which one: left goes before right, but bottom before top. In the last row
    // the bottom margin leaves 60, so the top margin of 70 is dropped; taken the other way round,
    // the bottom one would be.
    const Case cases[] = {
        {"all fit", {10, 5, 20, 15}, {10, 5, 80, 65}},
        {"left wider than the client", {150, 0, 10, 0}, {0, 0, 90, 80}},
        {"right wider than what left leaves", {60, 0, 50, 0}, {60, 0, 100, 80}},
        {"top wider than what bottom leaves", {0, 70, 0, 20}, {0, 0, 100, 60}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(GKT_ViewMapper::get_client_rect_less_margins(&w, &c.margins), c.expected);
    }
}

TEST_F(ViewMapperTest, ZoomByFactorScalesAboutTheClientCentre) {
    struct Case {
        const char* name;
        double factor;
        DPoint origin, size;
    };
    // The factor applies to the world size, so values below 1 zoom in. With 0.9 the window becomes
    // 180 x 135, and keeping the centre at (100, 75) puts the origin at (100 - 90, 75 + 67.5).
    const Case cases[] = {
        {"zoom in", 0.9, {10.0, 142.5}, {180.0, 135.0}},
        {"zoom out", 1.0 / 0.9, {-100.0 / 9.0, 75.0 + 75.0 / 0.9}, {200.0 / 0.9, 150.0 / 0.9}},
        {"unchanged", 1.0, {0.0, 150.0}, {200.0, 150.0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The window is put back for each row, since a zoom builds on the one before.
        mapper.set_world_origin(0.0, 150.0);
        mapper.set_world_size(200.0, 150.0);
        mapper.zoom_by_factor(&window, c.factor, nullptr);
        expect_window(mapper, c.origin, c.size);
        const DPoint centre = mapper.device_to_world(400, 300);
        EXPECT_NEAR(centre.x, 100.0, 1e-9);
        EXPECT_NEAR(centre.y, 75.0, 1e-9);
    }
}

// Zoom In, the wheel, the zoom drag and a zoom box stop where neighbouring
// pixels would lose world points of their own, near the origin and at
// real-world coordinates, and keep what was at the centre there.
TEST_F(ViewMapperTest, ZoomingInStopsWhilePixelsKeepTheirOwnWorldPoints) {
    struct Road {
        const char* name;
        std::function<void(GKT_ViewMapper&)> zoom_in;
    };
    // Ways of zooming in of different strength: 0.9 a step, ten wheel notches at once (0.9 to the
    // tenth, about 0.35), and a box of 20 x 10 pixels, whose width of 20 out of 800 makes each
    // step 40 times. The stop has to hold for small steps and for ones that jump far past it.
    const Road roads[] = {
        {"Zoom In", [this](GKT_ViewMapper& m) { m.zoom_by_factor(&window, 0.9, nullptr); }},
        // The wheel about the middle pixel, where the other roads zoom.
        {"wheel", [this](GKT_ViewMapper& m) { m.zoom_by_wheel(&window, 0, 1200, 400, 300, nullptr); }},
        {"zoom box",
         [this](GKT_ViewMapper& m) {
             const DPoint a = m.device_to_world(390, 295), b = m.device_to_world(410, 305);
             m.zoom_to_window(a.x, a.y, b.x, b.y, &window, nullptr, false);
         }},
    };
    // Doubles get coarser with size: near 4500000 neighbours are about 9.3e-10 apart. The finest
    // scale thus depends on the place, and the test asks the mapper for it instead of using a
    // constant.
    for (const DPoint centre : {DPoint{100.0, 75.0}, DPoint{500000.25, 4500000.75}}) {
        for (const Road& road : roads) {
            SCOPED_TRACE(std::string(road.name) + " at " + std::to_string(centre.x));
            mapper.set_world_origin(centre.x - 100.0, centre.y + 75.0);
            mapper.set_world_size(200.0, 150.0);
            EXPECT_TRUE(mapper.can_zoom_in());
            // Far more steps than are needed to reach the limit, so the later ones have to leave
            // the window in place.
            for (int i = 0; i < 1000; ++i) road.zoom_in(mapper);
            const double finest = mapper.finest_world_per_pixel();
            EXPECT_NEAR(mapper.get_world_size().x / 800.0, finest, finest * 1e-6);
            EXPECT_FALSE(mapper.can_zoom_in());
            const DPoint middle = mapper.device_to_world_d(400.0, 300.0);
            EXPECT_NEAR(middle.x, centre.x, 1e6 * finest);
            EXPECT_NEAR(middle.y, centre.y, 1e6 * finest);
            // Each pixel keeps its own world point, and maps back to itself.
            for (int x = 0; x < 800; x += 7) {
                // The middle of a pixel is used because conversion cuts the fraction off: a tiny
                // error at a pixel's edge could land in the neighbour, while here it has half a
                // pixel to spare.
                const DPoint w = mapper.device_to_world_d(x + 0.5, 300.5);
                EXPECT_LT(w.x, mapper.device_to_world_d(x + 1.5, 300.5).x);
                EXPECT_EQ(mapper.world_to_device(w), (plat::Point{x, 300}));
            }
            // One step out must free the zoom again, so the limit does not trap the view.
            mapper.zoom_by_factor(&window, 1.0 / 0.9, nullptr);
            EXPECT_TRUE(mapper.can_zoom_in());
        }
    }
}

TEST_F(ViewMapperTest, ZoomWithMarginsWidensToTheLeftAndDown) {
    const plat::Rect margins{40, 0, 0, 30};
    // Factor 1.0 leaves only the effect of the margins. A unit step is 190 / 800 = 0.2375 per
    // pixel, so the left edge moves to 10 - 40 * 0.2375 = 0.5 and the height becomes 142.5 + 30 *
    // 0.2375 = 149.625.
    mapper.zoom_client_by_factor(&window, 1.0, &margins);
    // The client beside the margins shows (10, 150)-(200, 7.5); the window
    // grows by 40 and 30 pixels at 190 / 800 units a pixel.
    expect_window(mapper, {0.5, 150.0}, {199.5, 149.625});
}

TEST_F(ViewMapperTest, WheelZoomsByPowersOfNinePerTenth) {
    struct Case {
        int delta;
        double scale;
    };
    // A notch is 120, and the scale is 0.9 to the power of delta / 120: -240 gives 1 / 0.81. The
    // last row has 120 in its low 16 bits and must act as a single notch.
    const Case cases[] = {{120, 0.9}, {-120, 1.0 / 0.9}, {-240, 1.0 / 0.81}, {240, 0.81}, {0, 1.0},
                          // Taken as a signed 16-bit value.
                          {65536 + 120, 0.9}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.delta);
        mapper.set_world_origin(0.0, 150.0);
        mapper.set_world_size(200.0, 150.0);
        mapper.zoom_by_wheel(&window, 0, c.delta, 10, 10, nullptr);
        EXPECT_NEAR(mapper.get_world_size().x, 200.0 * c.scale, 1e-9);
        EXPECT_NEAR(mapper.get_world_size().y, 150.0 * c.scale, 1e-9);
    }
}

// The world point under the pointer stays there, at the origin and far out.
TEST_F(ViewMapperTest, WheelZoomsAboutThePointer) {
    struct Case {
        const char* name;
        DPoint origin;
        int delta;
        plat::Point pointer;
    };
    const Case cases[] = {
        {"in, at the origin", {0.0, 150.0}, 120, {100, 500}},
        {"out, at the origin", {0.0, 150.0}, -360, {700, 50}},
        {"in, far out", {500000.0, 4500150.0}, 240, {123, 456}},
        {"at the centre", {0.0, 150.0}, 120, {400, 300}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        mapper.set_world_origin(c.origin);
        mapper.set_world_size(200.0, 150.0);
        // The point under the pointer is read before and after the zoom without rounding, as a
        // whole pixel would hide a small drift. The tolerance of 1e-7 leaves room for the coarser
        // doubles at coordinates in the millions.
        const DPoint under = mapper.device_to_world_d(c.pointer.x, c.pointer.y);
        mapper.zoom_by_wheel(&window, 0, c.delta, c.pointer.x, c.pointer.y, nullptr);
        const DPoint after = mapper.device_to_world_d(c.pointer.x, c.pointer.y);
        EXPECT_NEAR(after.x, under.x, 1e-7);
        EXPECT_NEAR(after.y, under.y, 1e-7);
        EXPECT_NEAR(mapper.get_world_size().x, 200.0 * std::pow(0.9, c.delta / 120.0), 1e-9);
    }
}

TEST_F(ViewMapperTest, FixedScaleLocksZooming) {
    // With a fixed scale, both the factor zoom and the wheel must leave origin and size untouched.
    mapper.set_fixed_scale(true);
    mapper.zoom_by_factor(&window, 0.5, nullptr);
    mapper.zoom_by_wheel(&window, 0, 120, 0, 0, nullptr);
    expect_window(mapper, {0.0, 150.0}, {200.0, 150.0});
}

TEST_F(ViewMapperTest, ZoomIsRefusedInATinyClientArea) {
    // Only the width is tiny; one side is enough for the zoom to be refused.
    host.set_client_size({4, 600});
    mapper.zoom_by_factor(&window, 0.5, nullptr);
    expect_window(mapper, {0.0, 150.0}, {200.0, 150.0});
}

TEST_F(ViewMapperTest, ZoomToWindowCentresTheBox) {
    struct Case {
        const char* name;
        double left, top, right, bottom;
        DPoint centre;
        double visible_width;
    };
    // The tighter axis sets the scale. The tall box allows 800 / 10 = 80 and 600 / 300 = 2, so 800
    // / 2 = 400 units are visible. A box without width is taken as 20 wide: 600 / 50 = 12 is then
    // below 800 / 20 = 40, which shows 800 / 12 = 66.7 units.
    const Case cases[] = {
        {"wide box", 50, 100, 150, 50, {100, 75}, 100.0},
        {"tall box", 0, 300, 10, 0, {5, 150}, 400.0},
        {"no width: 20 units wide, centred on x", 100, 100, 100, 50, {100, 75}, 200.0 / 3.0},
        {"no height", 0, 40, 80, 40, {40, 40}, 80.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        mapper.zoom_to_window(c.left, c.top, c.right, c.bottom, &window, nullptr, false);
        const DPoint centre = mapper.device_to_world(400, 300);
        EXPECT_NEAR(centre.x, c.centre.x, 1e-9);
        EXPECT_NEAR(centre.y, c.centre.y, 1e-9);
        EXPECT_NEAR(mapper.device_to_world(800, 0).x - mapper.device_to_world(0, 0).x, c.visible_width, 1e-9);
    }
}

TEST_F(ViewMapperTest, ZoomToWindowKeepsTheBoxBesideTheMargins) {
    // The margins are converted at the scale before they widen the window,
    // so they hold to within a few pixels.
    const plat::Rect margins{50, 20, 30, 40};
    // The margins leave 720 x 540 pixels. For a box of 100 x 100 the height is the tighter side,
    // about 5.4 pixels per unit, so there is room to spare in the width, where the box is centred.
    mapper.zoom_to_window(0, 100, 100, 0, &window, &margins, false);
    const plat::Point tl = mapper.world_to_device({0.0, 100.0});
    const plat::Point br = mapper.world_to_device({100.0, 0.0});
    EXPECT_GE(tl.x, 50 - 4);
    EXPECT_GE(tl.y, 20 - 4);
    EXPECT_LE(br.x, 800 - 30 + 4);
    EXPECT_LE(br.y, 600 - 40 + 4);
    // Centred in the width beside the margins, 50 to 770.
    EXPECT_NEAR(tl.x + br.x, 50 + 770, 4);
}

TEST_F(ViewMapperTest, ZoomAllLeavesABorder) {
    // With the last argument true the box fills 90 per cent of the window: 200 units become 200 /
    // 0.9 = 222.2, half of the extra on each side, and the centre stays.
    mapper.zoom_to_window(0, 150, 200, 0, &window, nullptr, true);
    EXPECT_NEAR(mapper.get_world_size().x, 200.0 / 0.9, 1e-9);
    const DPoint centre = mapper.device_to_world(400, 300);
    EXPECT_NEAR(centre.x, 100.0, 1e-9);
    EXPECT_NEAR(centre.y, 75.0, 1e-9);
}

TEST_F(ViewMapperTest, ResizingKeepsTheCentreUnlessViewsAreLinked) {
    // Half the height: the scale follows the height, and the centre stays.
    mapper.set_device_size_keep_centre(800, 300);
    const DPoint centre = mapper.device_to_world_d(400.0, 150.0);
    EXPECT_NEAR(centre.x, 100.0, 1e-9);
    EXPECT_NEAR(centre.y, 75.0, 1e-9);
    // The scale drops to min(800 / 200, 300 / 150) = 2, so 400 units are visible across and the
    // left edge moves to 100 - 200 = -100. The stored world size does not change.
    expect_window(mapper, {-100.0, 150.0}, {200.0, 150.0});

    // With linked views a resize leaves the world window alone, since moving it to keep one view's
    // centre would break the window the views share.
    mapper.set_linked_views(true);
    mapper.set_device_size_keep_centre(800, 600);
    expect_window(mapper, {-100.0, 150.0}, {200.0, 150.0});
}

TEST_F(ViewMapperTest, LinkedViewsCopyTheWindowToViewsOfTheSameMetricClass) {
    // The test depends on these unit classes, so they are asserted before any result is compared:
    // two different metric systems, and one that is not metric.
    ASSERT_TRUE(metric.is_metric());
    GKT_Units other_metric{8};
    GKT_Units imperial{3};
    ASSERT_TRUE(other_metric.is_metric());
    ASSERT_FALSE(imperial.is_metric());

    plat::Wnd w2, w3, w4;
    FakeWindowHost h2({400, 300}, &w2), h3({800, 600}, &w3), h4({800, 600}, &w4);
    GKT_ViewMapper same, foreign, unattached;
    same.attach(&w2, &other_metric, nullptr, nullptr, "Second");
    foreign.attach(&w3, &imperial, nullptr, nullptr, "Third");
    unattached.attach(&w4, nullptr, nullptr, nullptr, "No units");
    // Each view starts from a window unlike the fixture's, so that a copy and the lack of one can
    // both be seen.
    for (GKT_ViewMapper* m : {&same, &foreign, &unattached}) {
        m->fit_to_window(m->get_window(), nullptr);
        m->set_world_origin(-5.0, 5.0);
        m->set_world_size(10.0, 10.0);
    }

    // Not linked: nothing is copied.
    mapper.zoom_by_factor(&window, 0.5, nullptr);
    expect_window(same, {-5.0, 5.0}, {10.0, 10.0});

    // Set before linking: turning the link on copies the window and the scale value at once,
    // without waiting for the next zoom.
    mapper.set_scale_value(250.0);
    mapper.set_linked_views(true);
    EXPECT_TRUE(GKT_ViewMapper::GetLinkedViews());
    expect_window(same, mapper.get_world_origin(), mapper.get_world_size());
    EXPECT_EQ(same.get_scale_value(), 250.0);
    // The receiving view is redrawn over its whole client area, 400 x 300 here.
    EXPECT_EQ(h2.invalidations().back(), (FakeWindowHost::Invalidation{{0, 0, 400, 300}, true, true}));

    mapper.zoom_by_factor(&window, 0.5, nullptr);
    expect_window(same, mapper.get_world_origin(), mapper.get_world_size());
    // The copy keeps the other view's device window: its own factors follow.
    EXPECT_EQ(same.world_to_device(mapper.get_world_origin()), (plat::Point{0, 0}));
    // A view with other units, or with none, keeps its own window, and the host of the imperial
    // view saw no redraw either.
    expect_window(foreign, {-5.0, 5.0}, {10.0, 10.0});
    expect_window(unattached, {-5.0, 5.0}, {10.0, 10.0});
    EXPECT_TRUE(h3.invalidations().empty());
}

TEST(ViewMapper, LiveListFollowsConstructionAndDestruction) {
    // The list is shared by the whole process, so counts are taken relative to what is already
    // there. A new mapper is appended at the end, and destroying one removes it and leaves the
    // others in order.
    const std::size_t before = GKT_ViewMapper::live_mappers().size();
    auto a = std::make_unique<GKT_ViewMapper>();
    auto b = std::make_unique<GKT_ViewMapper>();
    ASSERT_EQ(GKT_ViewMapper::live_mappers().size(), before + 2);
    EXPECT_EQ(GKT_ViewMapper::live_mappers().back(), b.get());
    a.reset();
    ASSERT_EQ(GKT_ViewMapper::live_mappers().size(), before + 1);
    EXPECT_EQ(GKT_ViewMapper::live_mappers().back(), b.get());
    b.reset();
    EXPECT_EQ(GKT_ViewMapper::live_mappers().size(), before);
}

TEST_F(ViewMapperTest, PrintingTakesThePageAndRestoresTheView) {
    plat::Image page(1600, 1200);
    plat::CairoDc printer(page, 600);
    printer.set_printing(true);
    // The page takes the place of the client area as device window, at 1600 / 200 = 8 pixels per
    // unit, and the centre is kept. The view's own windows have to be remembered here for
    // restore_view.
    mapper.fit_print_window(printer);
    EXPECT_EQ(mapper.get_device_size(), (plat::Size{1600, 1200}));
    const DPoint centre = mapper.device_to_world_d(800.0, 600.0);
    EXPECT_NEAR(centre.x, 100.0, 1e-9);
    EXPECT_NEAR(centre.y, 75.0, 1e-9);

    mapper.restore_view();
    expect_window(mapper, {0.0, 150.0}, {200.0, 150.0});
    EXPECT_EQ(mapper.get_device_size(), (plat::Size{800, 600}));
    EXPECT_EQ(mapper.get_device_origin(), (plat::Point{0, 0}));
    // The scale must be back as well as the sizes: at 4 pixels per unit the centre is again at
    // (400, 300).
    EXPECT_EQ(mapper.world_to_device({100.0, 75.0}), (plat::Point{400, 300}));
}

TEST_F(ViewMapperTest, FixedScaleIsWorldUnitsPerPaperUnit) {
    plat::Image image(10, 10);
    plat::CairoDc dc(image, 96);
    struct Case {
        const char* name;
        bool fixed, metric;
        double scale;
        DPoint size;
    };
    // The scale value is the number of world units on one paper unit, 1000 mm or 12 inches. In
    // inches 800 pixels are 800 / 1152 of a paper unit, times 12 units gives 800 / 96 = 8.33. The
    // origin stays where it is.
    const Case cases[] = {
        {"off: nothing", false, true, 10.0, {200.0, 150.0}},
        // 1000 mm are 3779 pixels at 96 dpi.
        {"per 1000 mm", true, true, 10.0, {800.0 / 3779 * 10.0, 600.0 / 3779 * 10.0}},
        {"per 12 inches", true, false, 12.0, {800.0 / 96, 600.0 / 96}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Restored for each row, because applying the scale overwrites the world size.
        mapper.set_world_size(200.0, 150.0);
        mapper.set_fixed_scale(c.fixed);
        mapper.set_metric_scale_units(c.metric);
        mapper.set_scale_value(c.scale);
        mapper.apply_fixed_scale(dc);
        expect_window(mapper, {0.0, 150.0}, c.size);
    }
}

TEST_F(ViewMapperTest, PaperUnitsThroughTheDevicesResolution) {
    plat::Image image(10, 10);
    plat::CairoDc dc(image, 96);
    // Without a device context the answer is 10 x 10 pixels whatever was asked. With one, the
    // fraction is cut: 0.26 * 96 = 24.96 gives 24, and 1000 mm give 3779.
    EXPECT_EQ(GKT_ViewMapper::inches_to_pixels(nullptr, 3.0, 7.0), (plat::Size{10, 10}));
    EXPECT_EQ(GKT_ViewMapper::inches_to_pixels(&dc, 1.5, 0.26), (plat::Size{144, 24}));
    EXPECT_EQ(GKT_ViewMapper::mm_to_pixels(&dc, 1000.0, 50.0), (plat::Size{3779, 188}));

    // 4 pixels per unit.
    const DPoint inch = mapper.inches_to_world(&dc, 1.0, 2.0);
    EXPECT_DOUBLE_EQ(inch.x, 24.0);
    EXPECT_DOUBLE_EQ(inch.y, 48.0);
    // One paper unit in world terms: 1000 mm are 3779 pixels, or 944.75 units at 4 pixels each. In
    // inches it is 12 * 96 / 4 = 288.
    const DPoint paper = mapper.get_paper_unit_size(&dc);
    EXPECT_DOUBLE_EQ(paper.x, 3779 / 4.0);
    mapper.set_metric_scale_units(false);
    EXPECT_DOUBLE_EQ(mapper.get_paper_unit_size(&dc).y, 12 * 96 / 4.0);
    // The fallback of 10 pixels applies here too: 10 / 4 = 2.5.
    EXPECT_DOUBLE_EQ(mapper.mm_to_world(nullptr, 1.0, 1.0).x, 2.5);
}

TEST_F(ViewMapperTest, SymbolScaleIsCappedAtOne) {
    struct Case {
        const char* name;
        double stored;
        bool fixed;
        double expected;
    };
    // Values below 1 are used as stored and larger ones are held at 1. Fixed symbols ignore the
    // stored value and give 1.
    const Case cases[] = {{"default", 1.0, false, 1.0},
                          {"smaller", 0.25, false, 0.25},
                          {"larger is capped", 3.0, false, 1.0},
                          {"fixed symbols", 0.25, true, 1.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        mapper.set_symbol_scale(c.stored);
        mapper.set_unit_symbol_scale(c.fixed);
        EXPECT_DOUBLE_EQ(mapper.get_symbol_scale(), c.expected);
    }
    // The setter returns the previous flag, which is true from the last row.
    EXPECT_TRUE(mapper.set_unit_symbol_scale(false));
}

TEST_F(ViewMapperTest, SymbolsShrinkWithAModelSmallerThanTheWindow) {
    mapper.set_symbol_scale(1.0);
    // The window shows 200 x 150; a model of 50 x 15 gives max(0.25, 0.1).
    mapper.fit_symbol_factor(0, 15, 50, 0, &window, nullptr);
    EXPECT_DOUBLE_EQ(mapper.get_symbol_scale(), 0.25);
    mapper.fit_symbol_factor(0, 1500, 50, 0, &window, nullptr);
    EXPECT_DOUBLE_EQ(mapper.get_symbol_scale(), 1.0);
    host.set_client_size({3, 3});
    mapper.fit_symbol_factor(0, 15, 50, 0, &window, nullptr);
    EXPECT_DOUBLE_EQ(mapper.get_symbol_scale(), 1.0);
}

class ClaimingHook : public GKT_ViewOptionsBase {
public:
    explicit ClaimingHook(int answer) : answer_(answer) {}
    // Each hook answers with a number of its own, so the value left in the query tells which hook
    // was reached.
    void answer_query(GKT_HookQuery& q) override {
        q.value = answer_;
        q.answered = true;
    }

private:
    int answer_;
};

TEST_F(ViewMapperTest, HooksComeFromTheOwnTableFirst) {
    ClaimingHook view_hook(1), doc_hook(2), late(3);
    // The last argument chooses the mapper's own table (true) or the document's (false). Slot 0 is
    // filled in both and the own table wins; slot 1 exists only in the document's and is found
    // there.
    mapper.set_hook(&view_hook, 0, true);
    mapper.set_hook(&doc_hook, 0, false);
    mapper.set_hook(&doc_hook, 1, false);
    mapper.set_hook(&late, 1, false);  // a taken slot keeps its hook
    EXPECT_EQ(mapper.get_hook(0), &view_hook);
    EXPECT_EQ(mapper.get_hook(1), &doc_hook);
    EXPECT_EQ(doc_hooks.get_slot(1), &doc_hook);
    EXPECT_EQ(mapper.get_hook(2), nullptr);
    GKT_HookQuery q(0, 1);
    EXPECT_TRUE(mapper.any_hook_claims(q));
    EXPECT_EQ(q.value, 1);

    // This mapper was not attached, so it has no document table: no hook answers, and storing into
    // the missing table does nothing.
    GKT_ViewMapper bare;
    GKT_HookQuery none(0, 1);
    EXPECT_FALSE(bare.any_hook_claims(none));
    bare.set_hook(&late, 4, false);  // no document table: nothing to store into
    EXPECT_EQ(bare.get_hook(4), nullptr);
}

TEST_F(ViewMapperTest, SetDcPreparesTheDrawContext) {
    EXPECT_EQ(mapper.get_dc(), nullptr);
    plat::Image image(800, 600);
    plat::CairoDc dc(image);
    mapper.set_dc(&dc);
    // The mapper passes the context on to its draw context, which also points back to this mapper;
    // shapes drawn through either one use the same mapping.
    EXPECT_EQ(mapper.get_dc(), &dc);
    EXPECT_EQ(mapper.get_draw_context().get_dc(), &dc);
    EXPECT_EQ(mapper.get_draw_context().get_mapper(), &mapper);
    mapper.set_dc(nullptr);
    EXPECT_EQ(mapper.get_dc(), nullptr);
}

TEST_F(ViewMapperTest, DrawsWorldShapesWhereTheyMap) {
    const plat::Colour white = plat::rgb(255, 255, 255), black = 0;
    plat::Image image(800, 600, white);
    plat::CairoDc dc(image);
    mapper.set_dc(&dc);
    dc.SelectObject(plat::Brush::solid(black));
    CPointList triangle{{10.0, 140.0}, {30.0, 140.0}, {10.0, 120.0}};  // device (40, 40) (120, 40) (40, 120)
    mapper.draw_polygon(triangle);
    // Both pixels lie in the triangle's bounding box. The slanted side runs where x + y = 160, so
    // (50, 50) is inside and (110, 110) outside, which a filled box would not show.
    EXPECT_EQ(image.pixel(50, 50), black);
    EXPECT_EQ(image.pixel(110, 110), white);

    // The order is left, top, right, bottom with y up, so the top, 100, comes before the smaller
    // bottom, 90.
    const double box[4] = {100.0, 100.0, 110.0, 90.0};  // device (400, 200)-(440, 240)
    mapper.draw_world_box(box, 0.0);
    EXPECT_EQ(image.pixel(420, 220), black);
    EXPECT_EQ(image.pixel(445, 220), white);

    mapper.draw_symbol({150.0, 25.0}, plat::rgb(255, 0, 0), 1);  // device (600, 500)
    // Seven pixels to the right of the centre and seven above it, both in the colour passed in.
    EXPECT_EQ(image.pixel(607, 500), plat::rgb(255, 0, 0));
    EXPECT_EQ(image.pixel(600, 493), plat::rgb(255, 0, 0));
    // Drawing a symbol must leave the default pen selected, so its colour does not reach later
    // drawing.
    EXPECT_EQ(dc.GetPen(), plat::Pen{});
    // The context is local and goes out of scope before the fixture's mapper, which would
    // otherwise be left with its address.
    mapper.set_dc(nullptr);
}

}  // namespace
