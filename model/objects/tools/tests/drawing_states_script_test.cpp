#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "framework/cad/interaction/tests/state_script.h"
#include "model/objects/tools/box_tools.h"
#include "model/objects/tools/dimension_tools.h"
#include "model/objects/tools/line_tools.h"
#include "model/objects/tools/measure.h"
#include "model/objects/tools/text_tool.h"
#include "plat/image.h"
#include "platform/testing/image_probe.h"

// The framework's drawing states driven by input messages, with the real
// annotation tools as their targets.

namespace {

using cad_test::SamePoint;
using cad_test::SamePoints;
using cad_test::StateScript;

std::vector<DPoint> vertices_of(const CPolyLine& line) {
    std::vector<DPoint> points;
    for (int i = 0; i < line.get_vertex_count(); ++i) points.push_back(line.get_vertex_point(i));
    return points;
}

std::vector<CMeasure*> tools_of(StateScript& s) {
    std::vector<CMeasure*> tools;
    for (CEntity* e : s.drawn_entities())
        if (auto* tool = dynamic_cast<CMeasure*>(e)) tools.push_back(tool);
    return tools;
}

// The one tool of the tool code, or null when there is none or more than one.
template <typename Tool = CMeasure>
Tool* only(StateScript& s, int tool_code) {
    CMeasure* found = nullptr;
    for (CMeasure* tool : tools_of(s)) {
        if (tool->GetToolCode() != tool_code) continue;
        if (found) return nullptr;
        found = tool;
    }
    return dynamic_cast<Tool*>(found);
}

// Line, polyline with a pan in the middle, circle, angle dimension (its arc),
// length dimension and a square rectangle, then a tool cancelled by Escape,
// with the default drawing aids (snap, ortho, tracking on; no grid). The
// points stay clear of each other's snapping distance unless a snap is meant.
TEST(DrawingStatesScript, DrawsEveryKindOfToolAndUndoesThemOneByOne) {
    StateScript s;
    std::vector<std::string> prompts;
    const auto step = [&] { prompts.push_back(s.prompt()); };

    s.doc().start_tool_state(GKT_S_ADD_TOOLS_LINE);
    step();
    s.click_world(10, 10);
    step();
    s.click_world(30, 25);
    step();

    s.doc().start_tool_state(GKT_S_ADD_TOOLS_POLYLINE);
    step();
    s.click_world(40, 10);
    s.click_world(55, 14);
    step();
    // Pan by the middle button: the view moves 2 units, the entry goes on.
    s.mouse(MIDDLE_BUTTON_DOWN, 400, 300, plat::MK_MBUTTON);
    s.move(380, 300, plat::MK_MBUTTON);
    s.mouse(MIDDLE_BUTTON_UP, 380, 300);
    EXPECT_EQ(s.state(), GKT_S_ADD_TOOLS_POLYLINE);
    EXPECT_TRUE(SamePoint(s.mapper.get_world_origin(), {2.0, 60.0}));
    EXPECT_TRUE(SamePoints(s.fixed_vertices(), {{40, 10}, {55, 14}}));
    s.click_world(50, 30);
    s.type("u");  // one step back inside the input
    EXPECT_TRUE(SamePoints(s.fixed_vertices(), {{40, 10}, {55, 14}}));
    s.click_world(47, 27);
    // A click 2 pixels beside the first vertex snaps onto it.
    s.click(s.device_x(40) + 2, s.device_y(10) - 1);
    EXPECT_EQ(s.entities().snap_marker_code(), kSnapMarkEntityPoint);
    step();
    s.type("");  // Enter with nothing typed: done
    step();

    s.doc().start_tool_state(GKT_S_ADD_TOOLS_CIRCLE);
    s.click_world(15, 40);
    s.click_world(25, 52);
    step();

    s.doc().start_tool_state(GKT_S_ADD_TOOLS_DIM_ANGLE);
    s.click_world(62, 46);
    s.click_world(70, 38);
    s.click_world(66, 55);
    step();

    s.doc().start_tool_state(GKT_S_ADD_TOOLS_DIM_LENGTH);
    step();
    s.click_world(5, 30);
    s.click_world(25, 34);
    step();
    s.click_world(14, 37);
    step();

    s.doc().start_tool_state(GKT_S_ADD_TOOLS_RECT);
    s.click_world(62, 10);
    s.key(KEY_DOWN, plat::VK_SHIFT);
    s.click_world(72, 16);
    s.key(KEY_UP, plat::VK_SHIFT);
    step();

    s.doc().start_tool_state(GKT_S_ADD_TOOLS_ARROW);
    s.click_world(5, 5);
    step();
    s.escape();
    step();

    EXPECT_EQ(prompts, (std::vector<std::string>{
                           "Enter First Vertex [esc,enter=done]",
                           "Enter Second Vertex [esc,enter=done]",
                           "",
                           "Enter Vertex [esc=quit]",
                           "Enter Vertex [esc=quit]",
                           "Enter Vertex [esc=quit]",
                           "",
                           "",
                           "",
                           "Enter Vertex [esc=quit]",
                           "Enter Vertex [esc=quit]",
                           "",
                           "",
                           "Enter Second Vertex [esc,enter=done]",
                           "",
                       }));
    EXPECT_EQ(s.state(), GKT_S_IDLE);

    // The finished tools are document entities, and nothing else was added.
    ASSERT_EQ(tools_of(s).size(), 6u);
    EXPECT_EQ(s.entities().filter_list_count(0), 6);
    for (CMeasure* tool : tools_of(s)) EXPECT_FALSE(tool->IsInProgress()) << tool->GetShortTypeName();

    ASSERT_NE(only(s, kToolLine), nullptr);
    EXPECT_TRUE(SamePoints(vertices_of(*only(s, kToolLine)), {{10, 10}, {30, 25}}));
    CMeasure* polyline = only(s, kToolPolyLine);
    ASSERT_NE(polyline, nullptr);
    EXPECT_TRUE(SamePoints(vertices_of(*polyline), {{40, 10}, {55, 14}, {47, 27}, {40, 10}}));
    ASSERT_NE(only(s, kToolCircle), nullptr);
    EXPECT_TRUE(SamePoints(vertices_of(*only(s, kToolCircle)), {{15, 40}, {25, 52}}));

    auto* angle = only<CMeasure_DimAngle>(s, kToolDimAngle);
    ASSERT_NE(angle, nullptr);
    const double arm1 = std::atan2(46.0 - 38.0, 62.0 - 70.0), arm2 = std::atan2(55.0 - 38.0, 66.0 - 70.0);
    EXPECT_NEAR(angle->GetMeasuredAngle(), std::abs(arm1 - arm2) * 180.0 / M_PI, 1e-9);

    auto* length = only<CMeasure_DimLength>(s, kToolDimLength);
    ASSERT_NE(length, nullptr);
    EXPECT_EQ(length->GetDimensionStyle(), kDimAligned);
    ASSERT_GE(length->get_vertex_count(), 4) << "the third point placed the dimension line";
    EXPECT_NEAR(length->GetMeasuredValue(), std::hypot(20.0, 4.0), 1e-9);
    // (14, 37) lies left of the direction (5, 30) -> (25, 34).
    const double offset = ((25.0 - 5.0) * (37.0 - 30.0) - (34.0 - 30.0) * (14.0 - 5.0)) / std::hypot(20.0, 4.0);
    EXPECT_NEAR(length->GetDimensionOffset(), offset, 1e-9);

    auto* box = only<CMeasure_Rectangle>(s, kToolRectangle);
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(SamePoints(vertices_of(*box), {{62, 10}, {72, 20}})) << "the square corner is kept";
    EXPECT_FALSE(box->GetSquare());

    EXPECT_EQ(s.undo_names, (std::vector<std::string>{"Line", "PolyLine", "Circle", "Dimension Angle",
                                                      "Dimension Length", "Rectangle"}));

    // Each undo step takes one tool away; a redo brings the square back.
    for (int left = 5; left >= 0; --left) {
        s.doc().undo_redo(1, true);
        EXPECT_EQ(tools_of(s).size(), std::size_t(left));
    }
    for (int i = 0; i < 6; ++i) s.doc().undo_redo(1, false);
    ASSERT_EQ(tools_of(s).size(), 6u);
    auto* again = only<CMeasure_Rectangle>(s, kToolRectangle);
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(SamePoints(vertices_of(*again), {{62, 10}, {72, 20}}));
    ASSERT_NE(only<CMeasure_DimLength>(s, kToolDimLength), nullptr);
    EXPECT_NEAR(only<CMeasure_DimLength>(s, kToolDimLength)->GetDimensionOffset(), offset, 1e-9);

    // The document's polyline input was made anew with the entities; the
    // states keep working with it.
    s.doc().start_tool_state(GKT_S_ADD_TOOLS_LINE);
    s.click_world(5, 55);
    s.click_world(20, 58);
    EXPECT_EQ(tools_of(s).size(), 7u);
}

TEST(DrawingStatesScript, NewTextBoxHasAnEmptyText) {
    StateScript s;
    s.doc().start_tool_state(GKT_S_ADD_TOOLS_TEXT_BOX);
    s.click_world(30, 30);
    auto* text = only<CMeasure_TextBox>(s, kToolTextBox);
    ASSERT_NE(text, nullptr);
    EXPECT_TRUE(text->GetText().empty());
    EXPECT_EQ(s.undo_names, (std::vector<std::string>{"Text Box"}));
}

// A box tool whose corners share a height or a width would be an invisible
// entity with an undo entry of its own: its second corner is refused, the
// prompt says why, and the next corner that makes a box places it. Held
// Shift makes such a box square, which is placed at once.
TEST(DrawingStatesScript, BoxToolsOfNoWidthOrHeightAreNotPlaced) {
    struct Case {
        const char* name;
        int state;
        DPoint second;
        bool square;
        bool placed;
    };
    const Case cases[] = {
        {"circle at one height", GKT_S_ADD_TOOLS_CIRCLE, {30, 20}, false, false},
        {"circle at one width", GKT_S_ADD_TOOLS_CIRCLE, {10, 40}, false, false},
        {"circle with a height", GKT_S_ADD_TOOLS_CIRCLE, {30, 35}, false, true},
        {"square circle at one height", GKT_S_ADD_TOOLS_CIRCLE, {30, 20}, true, true},
        {"rectangle at one height", GKT_S_ADD_TOOLS_RECT, {30, 20}, false, false},
        {"axes at one width", GKT_S_ADD_TOOLS_AXES, {10, 40}, false, false},
        {"axes with a box", GKT_S_ADD_TOOLS_AXES, {30, 35}, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StateScript s;
        s.entities().set_option(kOptionSnap, kActionOff, false);
        s.doc().start_tool_state(c.state);
        s.click_world(10, 20);
        if (c.square) s.key(KEY_DOWN, plat::VK_SHIFT);
        s.click_world(c.second.x, c.second.y);
        if (c.square) s.key(KEY_UP, plat::VK_SHIFT);
        EXPECT_EQ(tools_of(s).size(), c.placed ? 1u : 0u);
        EXPECT_EQ(s.undo_names.size(), c.placed ? 1u : 0u);
        if (c.placed) {
            EXPECT_EQ(s.state(), GKT_S_IDLE);
            continue;
        }
        EXPECT_EQ(s.state(), c.state);
        EXPECT_EQ(s.prompt(), "The corners must differ in x and in y: Enter Second Vertex [esc,enter=done]");
        s.click_world(30, 35);
        EXPECT_EQ(s.state(), GKT_S_IDLE);
        ASSERT_EQ(tools_of(s).size(), 1u);
        EXPECT_TRUE(SamePoints(vertices_of(*tools_of(s)[0]), {{10, 20}, {30, 35}}));
    }
}

// Ortho, on by default, is an aid: the second point aligns with the line's
// first one only within the 12-pixel snapping distance, and runs diagonally
// farther away.
TEST(DrawingStatesScript, OrthoAlignsWithTheFirstPointOnlyNearby) {
    struct Case {
        int dx, dy;  // pixels from the point straight right of (or above) the first
        bool vertical;
        bool aligned;
    };
    const Case cases[] = {
        {0, 11, false, true}, {0, -11, false, true}, {0, 12, false, false},
        {11, 0, true, true},  {12, 0, true, false},  {0, 60, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.dx << ", " << c.dy << (c.vertical ? " vertical" : ""));
        StateScript s;
        ASSERT_TRUE(s.entities().get_option(kOptionOrtho));
        s.doc().start_tool_state(GKT_S_ADD_TOOLS_LINE);
        s.click_world(10, 20);
        const int x = c.vertical ? s.device_x(10) + c.dx : s.device_x(50);
        const int y = c.vertical ? s.device_y(45) : s.device_y(20) - c.dy;
        s.click(x, y);
        auto* line = only(s, kToolLine);
        ASSERT_NE(line, nullptr);
        const DPoint end = line->get_vertex_point(1);
        const double off = c.vertical ? end.x - 10 : end.y - 20;
        if (c.aligned)
            EXPECT_NEAR(off, 0.0, 1e-9);
        else
            EXPECT_GT(std::abs(off), 1.0);
    }
}

TEST(DrawingStatesScript, WidthAndHeightDimensionsTakeTheirStyles) {
    struct Case {
        int state;
        int style;
        std::string name;
    };
    for (const Case& c : {Case{GKT_S_ADD_TOOLS_DIM_WIDTH, kDimHorizontal, "Dimension Width"},
                          Case{GKT_S_ADD_TOOLS_DIM_HEIGHT, kDimVertical, "Dimension Height"}}) {
        SCOPED_TRACE(c.name);
        StateScript s;
        s.doc().start_tool_state(c.state);
        s.click_world(10, 10);
        s.click_world(30, 25);
        s.click_world(17, 40);
        auto* tool = only<CMeasure_DimLength>(s, kToolDimLength);
        ASSERT_NE(tool, nullptr);
        EXPECT_EQ(tool->GetDimensionStyle(), c.style);
        EXPECT_NEAR(tool->GetMeasuredValue(), c.style == kDimHorizontal ? 20.0 : 15.0, 1e-9);
        EXPECT_EQ(s.undo_names, (std::vector<std::string>{c.name}));
    }
}

// The input draws its target, which shows itself as still being entered.
class DrawingStatesPreviewTest : public ::testing::Test {
protected:
    DrawingStatesPreviewTest() {
        s.entities().set_option(kOptionSnap, kActionOff, false);
        s.entities().set_option(kOptionOrtho, kActionOff, false);
        s.mapper.set_dc(&dc);
    }
    void paint_input() {
        dc.FillSolidRect(plat::Rect{0, 0, 800, 600}, plat::rgb(255, 255, 255));
        s.input().draw(dc, &s.mapper);
    }
    int marks_near(int x, int y) const {
        return plat::fake::count_not_colour(image, plat::rgb(255, 255, 255), {x - 2, y - 2, x + 3, y + 3});
    }

    StateScript s;
    plat::Image image{800, 600, plat::rgb(255, 255, 255)};
    plat::CairoDc dc{image};
};

TEST_F(DrawingStatesPreviewTest, PolygonIsOpenWhileEnteredAndClosedWhenDone) {
    s.doc().start_tool_state(GKT_S_ADD_TOOLS_POLYGON);
    s.click_world(10, 10);
    s.click_world(30, 10);
    s.click_world(30, 30);
    s.move(s.device_x(30), s.device_y(30));
    paint_input();
    // The closing edge (30, 30) - (10, 10) passes through (20, 20).
    EXPECT_EQ(marks_near(200, 400), 0) << "no closing edge while entered";
    EXPECT_GT(marks_near(300, 500), 0) << "the entered edges show";
    s.type("");
    auto* polygon = only<CMeasure_PolyGon>(s, kToolPolyGon);
    ASSERT_NE(polygon, nullptr);
    EXPECT_FALSE(polygon->IsInProgress());
    dc.FillSolidRect(plat::Rect{0, 0, 800, 600}, plat::rgb(255, 255, 255));
    polygon->draw(dc, &s.mapper);
    EXPECT_GT(marks_near(200, 400), 0) << "closed once finished";
}

TEST_F(DrawingStatesPreviewTest, LengthDimensionFollowsTheThirdPointWhileEntered) {
    s.doc().start_tool_state(GKT_S_ADD_TOOLS_DIM_LENGTH);
    s.click_world(10, 10);
    s.click_world(30, 10);
    s.move(s.device_x(20), s.device_y(20));
    paint_input();
    auto* tool = dynamic_cast<CMeasure_DimLength*>(s.input().get_target());
    ASSERT_NE(tool, nullptr);
    EXPECT_NEAR(tool->GetDimensionOffset(), 10.0, 1e-9);
    // The dimension line runs at y = 20, beside the measured points.
    EXPECT_GT(marks_near(s.device_x(12), s.device_y(20)), 0);
}

}  // namespace
