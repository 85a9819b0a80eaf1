/*
 * Checks where a piezometric line puts its two labels, at what angle, and what it draws, copies
 * and reports. A helper builds a line from vertices and a number; the tests then read label points
 * and angles, or draw on a tool canvas and count coloured pixels. The layout rests on both the
 * line's number and its x-range, so the cases vary both.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <string>

#include "model/objects/settings/display_options.h"
#include "model/objects/groundwater/piezometric_line.h"
#include "model/objects/settings/project_settings.h"
#include "model/objects/tools/tests/tool_canvas.h"

namespace {

constexpr double kPi = std::numbers::pi;

// The caller owns the line. The label places depend on the number as well as the vertices, so both
// are set before the extents are recalculated.
std::unique_ptr<CPiezometricLineEntity> MakeLine(const CPointList& points, int number) {
    auto line = std::make_unique<CPiezometricLineEntity>();
    line->SetNumber(number);
    line->set_vertex_list(points);
    line->recalc_extents();
    return line;
}

}  // namespace

TEST(PiezometricLineEntity, LabelsMoveInwardsWithTheLineNumber) {
    struct Case {
        const char* name;
        CPointList points;
        int number;
        double x0, x1;  // the two label x values
    };
    const Case cases[] = {
        {"line 1", {{0, 0}, {60, 0}}, 1, 10.0, 50.0},
        {"line 11", {{0, 0}, {60, 0}}, 11, 60 * (1.0 / 6 + 0.15), 60 * (5.0 / 6 - 0.15)},
        {"leftward line 1", {{60, 0}, {0, 0}}, 1, 10.0, 50.0},
        // At real-world coordinates the same shares of the x-range.
        {"far from the origin", {{1e6, 5e5}, {1e6 + 60, 5e5}}, 1, 1e6 + 10.0, 1e6 + 50.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto line = MakeLine(c.points, c.number);
        EXPECT_NEAR(line->GetLabelPoint(0).x, c.x0, 1e-6);
        EXPECT_NEAR(line->GetLabelPoint(1).x, c.x1, 1e-6);
        EXPECT_NEAR(line->GetLabelPoint(0).y, c.points[0].y, 1e-6);
    }
}

TEST(PiezometricLineEntity, LabelAnglesSnapFlatAndUpright) {
    auto sloped = [](double degrees) {
        const double r = degrees * kPi / 180;
        return CPointList{{0, 0}, {100 * std::cos(r), 100 * std::sin(r)}};
    };
    struct Case {
        const char* name;
        CPointList points;
        double angle;
        double y0;  // the first label's height
    };
    // Snapping changes the angle but not the place: the 5 degree line keeps its label on the
    // slope, at about 1.45. The leftward line is 57.7 high at x = 0, so label 0, at the smaller x,
    // sits at 5/6 of that, about 48.1. An exactly vertical line has no x-range to share out and
    // gets angle 0, not pi / 2.
    const Case cases[] = {
        {"5 degrees drawn upright", sloped(5), 0.0, 100 * std::sin(5 * kPi / 180) / 6},
        {"80 degrees drawn vertical", sloped(80), kPi / 2, 100 * std::sin(80 * kPi / 180) / 6},
        {"-80 degrees drawn vertical", sloped(-80), -kPi / 2, -100 * std::sin(80 * kPi / 180) / 6},
        {"30 degrees kept", sloped(30), 30 * kPi / 180, 50.0 / 6},
        {"leftward 30 degrees kept", {{100, 0}, {0, 100 * std::tan(30 * kPi / 180)}}, -30 * kPi / 180,
         100 * std::tan(30 * kPi / 180) * 5 / 6},
        {"vertical line: at its first vertex", {{5, 0}, {5, 10}, {5, 20}}, 0.0, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto line = MakeLine(c.points, 1);
        EXPECT_NEAR(line->GetLabelAngle(0), c.angle, 1e-12);
        EXPECT_NEAR(line->GetLabelPoint(0).y, c.y0, 1e-9);
    }
    const auto vertical = MakeLine({{5, 0}, {5, 10}}, 1);
    EXPECT_TRUE(vertical->GetLabelPoint(1).is_equal({5, 0}));
}

TEST(PiezometricLineEntity, OneVertexLineHasNoLayoutAndDrawsSafely) {
    auto line = MakeLine({{3, 4}}, 2);
    EXPECT_TRUE(line->GetLabelPoint(0).is_equal({0, 0}));
    tool_test::Canvas canvas;
    line->draw(canvas.dc, &canvas.mapper);
    plat::Rect rect;
    line->get_redraw_rect(rect, &canvas.mapper, nullptr);
    // The canvas has 10 pixels a unit with y upwards, so vertex (3, 4) is at device (30, 160). The
    // rectangle reaches 50 pixels above it and 15 below and to the left.
    EXPECT_EQ(rect.top, 200 - 40 - 50);
    EXPECT_EQ(rect.bottom, 200 - 40 + 15);
    EXPECT_EQ(rect.left, 30 - 15);
}

TEST(PiezometricLineEntity, CopyKeepsNumberAndLayoutAndTipNamesTheNumber) {
    const auto line = MakeLine({{0, 0}, {60, 0}}, 3);
    CPiezometricLineEntity copy;
    copy.copy_from(line.get());
    EXPECT_EQ(copy.GetNumber(), 3);
    EXPECT_TRUE(copy.GetLabelPoint(1).is_equal(line->GetLabelPoint(1)));
    EXPECT_EQ(copy.get_vertex_count(), 2);
    tool_test::Canvas canvas;
    std::string tip;
    copy.get_data_tip_text({30, 0}, 0, &canvas.mapper, tip);
    EXPECT_EQ(tip, "Piezometric line 3");
    EXPECT_EQ(copy.get_type_name(true), "Piezometric lines");
    EXPECT_EQ(copy.get_type_code(), 1014);
    EXPECT_TRUE(copy.query_capability(nullptr, nullptr, 111));
}

TEST(PiezometricLineEntity, DrawsBothSymbolsInBlueOrRedWhenSelected) {
    auto line = MakeLine({{0, 5}, {18, 5}}, 1);
    CModelDisplayOptions options;
    tool_test::Canvas canvas;
    canvas.mapper.set_hook(&options, 0, true);
    line->draw(canvas.dc, &canvas.mapper);
    EXPECT_EQ(line->get_line_width(), options.boundary_line_width);
    // The symbols stand above the line near x = 3 and x = 15 (device 30 and 150).
    const plat::Colour blue = plat::rgb(0, 0, 255);
    EXPECT_GT(canvas.count(blue, {20, 110, 40, 150}), 20);
    EXPECT_GT(canvas.count(blue, {140, 110, 160, 150}), 20);
    canvas.save("piezometric_line");

    tool_test::Canvas selected;
    line->set_state_flag(kStateSelected);
    line->draw(selected.dc, &selected.mapper);
    // The rectangle ends 10 pixels above the line at device y 150, so the red counted is the
    // symbol's and not the line's. This canvas has no display options hooked in.
    EXPECT_GT(selected.count(plat::rgb(255, 0, 0), {20, 110, 40, 140}), 20);
}

TEST(PiezometricLineEntity, AppendedVerticesMoveTheLabels) {
    CPiezometricLineEntity line;
    line.SetNumber(1);
    line.append_point(0, 0);
    line.append_point(60, 0);
    EXPECT_NEAR(line.GetLabelPoint(1).x, 50, 1e-9);
    // The range is now 120, so label 1 moves to x = 100. That is 40 along the new segment from
    // (60, 0) to (120, 60), hence y = 40 at 45 degrees. The test never calls recalc_extents:
    // appending has to keep the layout current.
    line.append_point(120, 60);
    EXPECT_NEAR(line.GetLabelPoint(1).x, 100, 1e-9);
    EXPECT_NEAR(line.GetLabelPoint(1).y, 40, 1e-9);
    EXPECT_NEAR(line.GetLabelAngle(1), std::atan(1.0), 1e-12);
}
