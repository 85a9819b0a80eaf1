#include "model/objects/boundaries/liner_segment.h"

#include <gtest/gtest.h>

#include <vector>

#include "framework/core/units.h"
#include "framework/entities/view_mapper.h"
#include "model/objects/settings/display_options.h"
#include "platform/testing/recording_dc.h"

namespace {

// World (x, y) in metres on pixel (10 x, 200 - 10 y), the view's options in hook 0.
struct LinerView {
    RecordingDc dc{{200, 200}};
    GKT_Units units{kUnitsMetricMPa};
    GKT_ViewMapper mapper;
    CModelDisplayOptions options;

    explicit LinerView(bool with_options = true) {
        mapper.attach(nullptr, &units, nullptr, nullptr, "Test");
        mapper.set_world_origin(0.0, 20.0);
        mapper.set_world_size(20.0, 20.0);
        mapper.set_device_origin(0, 0);
        mapper.set_device_size(200, 200);
        mapper.set_dc(&dc);
        if (with_options) mapper.set_hook(&options, 0, true);
    }

    std::vector<int> Line() const {
        const auto& calls = dc.calls();
        const std::size_t move = dc.index_of("MoveTo");
        const std::size_t line = dc.index_of("LineTo", move);
        if (line >= calls.size()) return {};
        return {calls[move].args[0], calls[move].args[1], calls[line].args[0], calls[line].args[1]};
    }
};

TEST(LinerSegment, LiesBesideItsEdgeAndLabelsApartByItsOffsetFactor) {
    struct Case {
        const char* name;
        DPoint p1, p2;
        bool shorten, reverse, interface, options;
        int offset, pen_width;
        std::vector<int> line;  // start x, y, end x, y
        plat::Point label;
    };
    const Case cases[] = {
        // Half the pen's width beside the edge, to the left of its direction;
        // pulled in by a fifth at both ends; labelled at its middle.
        {"a liner", {0, 10}, {20, 10}, true, false, false, true, 1, 7, {40, 97, 160, 97}, {100, 97}},
        {"reversed", {0, 10}, {20, 10}, true, true, false, true, 1, 7, {160, 103, 40, 103}, {100, 103}},
        {"upward", {10, 0}, {10, 20}, false, false, false, true, 1, 7, {97, 200, 97, 0}, {97, 100}},
        {"unshortened", {0, 10}, {20, 10}, false, false, false, true, 1, 4, {0, 98, 200, 98}, {100, 98}},
        // Interface layers: 1.05 pen widths apart, the labels at different places.
        {"interface line", {0, 10}, {20, 10}, false, false, true, true, 0, 7, {0, 100, 200, 100}, {100, 100}},
        {"interface side 1", {0, 10}, {20, 10}, false, false, true, true, 1, 7, {0, 93, 200, 93}, {150, 93}},
        {"interface side -1", {0, 10}, {20, 10}, false, false, true, true, -1, 7, {0, 107, 200, 107}, {50, 107}},
        // 2 x 1.4 x 1.5 x 5 falls just short of 21 pixels.
        {"interface side 2", {0, 10}, {20, 10}, false, false, true, true, 2, 10, {0, 80, 200, 80}, {50, 80}},
        // Without the view's options nothing moves.
        {"no options", {0, 10}, {20, 10}, false, false, false, false, 1, 7, {0, 100, 200, 100}, {100, 100}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LinerView view(c.options);
        view.dc.SelectObject(plat::Pen{plat::PS_SOLID | plat::PS_GEOMETRIC | plat::PS_ENDCAP_FLAT, c.pen_width, 0});
        plat::Point label{-1, -1};
        DrawLinerSegment(view.dc, view.mapper, c.p1, c.p2, c.shorten, false, c.offset, c.reverse, c.interface, &label);
        EXPECT_EQ(view.Line(), c.line);
        EXPECT_EQ(label.x, c.label.x);
        EXPECT_EQ(label.y, c.label.y);
        EXPECT_TRUE(view.dc.find("Ellipse").empty());
    }
}

TEST(LinerSegment, OrientationMarksAMinusOnTheLeftAndAPlusOnTheRight) {
    LinerView view;
    view.dc.SelectObject(plat::Pen{plat::PS_SOLID, 7, 0});
    DrawLinerSegment(view.dc, view.mapper, {0, 10}, {20, 10}, true, true, 1, false, false, nullptr);
    const auto ellipses = view.dc.find("Ellipse");
    ASSERT_EQ(ellipses.size(), 2u);
    const auto& minus = view.dc.calls()[ellipses[0]];
    const auto& plus = view.dc.calls()[ellipses[1]];
    EXPECT_EQ(minus.colour, plat::rgb(128, 0, 0));
    EXPECT_EQ(plus.colour, plat::rgb(0, 128, 0));
    // Both at the middle, the minus above (the left of the liner's way), the
    // plus below, nearer.
    const int minus_y = (minus.args[1] + minus.args[3]) / 2, plus_y = (plus.args[1] + plus.args[3]) / 2;
    EXPECT_EQ((minus.args[0] + minus.args[2]) / 2, 100);
    EXPECT_EQ((plus.args[0] + plus.args[2]) / 2, 100);
    EXPECT_LT(minus_y, 100);
    EXPECT_GT(plus_y, 100);
    EXPECT_GT(100 - minus_y, plus_y - 100);
    // One minus bar, a plus with both bars; the caller's pen is back.
    EXPECT_EQ(view.dc.GetPen().width, 7);
    EXPECT_EQ(view.dc.GetBrush(), plat::Brush{});
}

}  // namespace
