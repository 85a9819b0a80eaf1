/*
 * Exercises the line-like drawing tools through their common base, mostly by running one table of
 * cases over several tools. A tool is built, given its vertices by set_points, and then either
 * asked for its texts, record and picks or drawn on a fresh canvas whose pixels are counted. The
 * expected rectangles follow from the canvas scale: world (x, y) falls on pixel (10x, 200 - 10y).
 * Draw tests pair a region that must show ink with one that must stay white, so misplaced drawing
 * fails too.
 */
#include "model/objects/tools/line_tools.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "model/objects/tools/tests/tool_canvas.h"

namespace {

using tool_test::Canvas;

// Navy is what a tool draws with when no line colour has been set; the water level tool starts out
// blue instead.
constexpr plat::Colour kNavy = plat::rgb(0, 0, 128);
constexpr plat::Colour kBlue = plat::rgb(0, 0, 255);

// Replaces the tool's whole vertex list with the given points, in order. Vertices that a
// constructor put there do not remain.
void set_points(CMeasure& tool, std::initializer_list<DPoint> points) {
    CPointList list;
    for (const DPoint& p : points) list.append(p);
    tool.set_vertex_list(list);
}

// A polyline whose record switched its outline off.
class HiddenOutline : public CMeasure_PolyLine {
public:
    // The flag is set from a subclass because it is a member of the tool that the tests cannot
    // reach from outside.
    HiddenOutline() { m_is_exterior_line = false; }
};

}  // namespace

TEST(LineTools, ComposeDimensionLabelByTextFlag) {
    struct Case {
        int flag;
        const char* label;
    };
    // The two parts are joined with nothing between them, so a separator such as the "=" has to be
    // part of the text itself.
    const Case cases[] = {{kDimTextThenValue, "H=2.50"}, {kDimValueOnly, "2.50"}, {kDimValueThenText, "2.50H="},
                          {kDimTextOnly, "H="}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flag);
        // The value is passed before the text, whichever order the flag asks for in the result.
        EXPECT_EQ(ComposeDimensionLabel(c.flag, "2.50", "H="), c.label);
    }
}

TEST(MeasureTool, LabelTextAndTurn) {
    struct Case {
        DPoint to;
        const char* label;
        int escapement;
    };
    // For (3, 4) the length is the root of 9 + 16, so 5.000, and the angle 53.13 is shown as 53.1.
    // Straight down reads 270.0 and not -90, as angles run from 0 up to 360.
    const Case cases[] = {
        {{3, 4}, "L=5.000 Angle=53.1", 0},    // more vertical: horizontal text
        {{4, 3}, "L=5.000 Angle=36.9", 900},  // more horizontal: turned text
        {{0, -2}, "L=2.000 Angle=270.0", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        CMeasure_Measure tool;
        set_points(tool, {{0, 0}, c.to});
        EXPECT_EQ(MeasureLabelText(tool.GetLength(), tool.GetAngle()), c.label);
        // The escapement is in tenths of a degree, so 900 is a quarter turn. It depends on which
        // of the two distances is larger: 4 across and 3 up turns the text, 3 across and 4 up does
        // not.
        EXPECT_EQ(tool.LabelEscapement(), c.escapement);
    }
}

TEST(LineTools, ConstructorsSetCodesAndDefaults) {
    struct Case {
        std::unique_ptr<CMeasure> tool;
        int code;
        const char* short_name;
    };
    // A plain array can hold these rows although unique_ptr cannot be copied; an initializer_list
    // would need copies.
    Case cases[] = {
        {std::make_unique<CMeasure_Arrow>(), kToolArrow, "Arrow"},
        {std::make_unique<CMeasure_Measure>(), kToolMeasure, "Measure"},
        {std::make_unique<CMeasure_Line>(), kToolLine, "Line"},
        {std::make_unique<CMeasure_PolyLine>(), kToolPolyLine, "PolyLine"},
        {std::make_unique<CMeasure_Pencil>(), kToolPencil, "Pencil"},
        {std::make_unique<CMeasure_PolyGon>(), kToolPolyGon, "PolyGon"},
        {std::make_unique<CMeasure_WaterPt>(), kToolWaterLevel, "WaterPt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.short_name);
        EXPECT_EQ(c.tool->GetToolCode(), c.code);
        EXPECT_EQ(c.tool->GetShortTypeName(), c.short_name);
        // The polygon is the one tool here that closes itself; the other six must say they are
        // open.
        EXPECT_EQ(c.tool->is_closed(), c.code == kToolPolyGon);
    }
    EXPECT_EQ(CMeasure_WaterPt().get_line_colour(), kBlue);
}

TEST(LineTools, RecordsReadBackEqual) {
    struct Case {
        std::unique_ptr<CMeasure> tool;
        std::unique_ptr<CMeasure> copy;
    };
    // Each row pairs a tool to be written with a fresh one of the same type, which must take over
    // everything from the record.
    Case cases[7];
    cases[0] = {std::make_unique<CMeasure_Arrow>(), std::make_unique<CMeasure_Arrow>()};
    cases[1] = {std::make_unique<CMeasure_Measure>(), std::make_unique<CMeasure_Measure>()};
    cases[2] = {std::make_unique<CMeasure_Line>(), std::make_unique<CMeasure_Line>()};
    cases[3] = {std::make_unique<CMeasure_PolyLine>(), std::make_unique<CMeasure_PolyLine>()};
    cases[4] = {std::make_unique<CMeasure_Pencil>(), std::make_unique<CMeasure_Pencil>()};
    cases[5] = {std::make_unique<CMeasure_PolyGon>(), std::make_unique<CMeasure_PolyGon>()};
    cases[6] = {std::make_unique<CMeasure_WaterPt>(), std::make_unique<CMeasure_WaterPt>()};
    for (Case& c : cases) {
        SCOPED_TRACE(c.tool->GetShortTypeName());
        // Three vertices go even to tools that are drawn from two, to show that the record keeps
        // the whole list. Fractions and a negative value are included.
        set_points(*c.tool, {{1.5, 2}, {7, -3.25}, {4, 4}});
        c.tool->SetLabelOptions(30, true, false);
        c.tool->set_line_colour(plat::rgb(200, 10, 10));
        const std::vector<std::string> written = tool_test::write_record(*c.tool);
        ASSERT_TRUE(tool_test::read_record(*c.copy, written));
        EXPECT_EQ(c.copy->get_vertex_count(), 3);
        EXPECT_EQ(c.copy->get_line_colour(), plat::rgb(200, 10, 10));
        // Writing the copy again compares the complete record, so a stored setting lost in reading
        // shows up even though no line here names it.
        EXPECT_EQ(tool_test::write_record(*c.copy), written);
    }
}

TEST(LineTools, DataTipsGiveLengthAndArea) {
    Canvas canvas;
    CMeasure_PolyLine line;
    // The two legs measure 5 and 6, which gives the 11.000 below.
    set_points(line, {{0, 0}, {3, 4}, {3, 10}});
    std::string tip;
    line.get_data_tip_text({0, 0}, 0, &canvas.mapper, tip);
    EXPECT_EQ(tip, "Length of Polyline\n11.000 m");

    CMeasure_PolyGon polygon;
    // A rectangle of 4 by 2.5, so an area of 10. The tip string still holds the polyline's text,
    // which must be replaced and not added to.
    set_points(polygon, {{0, 0}, {4, 0}, {4, 2.5}, {0, 2.5}});
    polygon.get_data_tip_text({0, 0}, 0, &canvas.mapper, tip);
    EXPECT_EQ(tip, "Area of Polygon\n10.000 m2");

    CPointList points;
    ASSERT_TRUE(polygon.get_points(nullptr, points));
    // Four vertices come back as five points: the first is repeated at the end to close the
    // outline.
    ASSERT_EQ(points.get_count(), 5u);
    EXPECT_EQ(points[4].x, 0.0);
    EXPECT_EQ(points[4].y, 0.0);
}

TEST(LineTools, PolygonPicksItsInsideOnlyWhenFilled) {
    Canvas canvas;
    CMeasure_PolyGon polygon;
    set_points(polygon, {{2, 2}, {12, 2}, {12, 12}, {2, 12}});
    // The centre of the square is 5 units, or 50 pixels, from each edge, so a pick here can only
    // come from the interior.
    const plat::Point inside = canvas.mapper.world_to_device(DPoint{7, 7});
    EXPECT_FALSE(polygon.hit_grip(&canvas.mapper, inside));
    CMeasureProperties properties;
    // Applying properties carries two points as well, so the polygon's own first two vertices are
    // repeated to keep its shape.
    properties.first_point = {2, 2};
    properties.second_point = {12, 2};
    // 0x100 is not zero, but its low byte is, so the polygon still counts as unfilled.
    properties.is_filled = 0x100;  // only the low byte counts
    polygon.ApplyProperties(properties);
    EXPECT_FALSE(polygon.hit_grip(&canvas.mapper, inside));
    properties.is_filled = 1;
    polygon.ApplyProperties(properties);
    ASSERT_TRUE(polygon.hit_grip(&canvas.mapper, inside));
    // A pick of the inside takes the whole figure and not one vertex, and the cursor changes to
    // the one for moving.
    EXPECT_EQ(polygon.get_picked_grip(), kPickedWholePolyline);
    EXPECT_EQ(polygon.get_grip_cursor(&canvas.mapper, inside), plat::IDC_SIZEALL);
}

TEST(LineToolsDraw, ArrowWithOnePointDrawsItsHeadAtMinus45Degrees) {
    Canvas canvas;
    CMeasure_Arrow arrow;
    // With a single vertex there is no direction to take from a second point, so the head falls
    // back on a fixed angle.
    set_points(arrow, {{10, 10}});
    arrow.draw(canvas.dc, &canvas.mapper);
    // The head runs from (100, 100) down and to the right on screen.
    EXPECT_GT(canvas.count(kNavy, {100, 100, 125, 125}), 10);
    // Columns and rows 98 and 99 are left out of the blank areas, which leaves room for the pen's
    // width around the tip.
    EXPECT_EQ(canvas.not_white({0, 0, 98, 200}), 0);
    EXPECT_EQ(canvas.not_white({0, 0, 200, 98}), 0);
}

TEST(LineToolsDraw, EachToolAsSeen) {
    struct Case {
        const char* name;
        std::unique_ptr<CMeasure> tool;
        std::initializer_list<DPoint> points;
        plat::Rect ink;     // where the tool must show
        plat::Rect blank;   // where it must not
    };
    // The arrow's points (2, 10) and (18, 10) become pixels (20, 100) and (180, 100). Its ink
    // rectangle covers columns 40 to 159, which keeps clear of both ends and so checks the shaft.
    Case cases[] = {
        {"arrow", std::make_unique<CMeasure_Arrow>(), {{2, 10}, {18, 10}}, {40, 99, 160, 102}, {0, 0, 200, 80}},
        {"measure", std::make_unique<CMeasure_Measure>(), {{2, 4}, {18, 4}}, {40, 159, 160, 162}, {0, 0, 200, 40}},
        {"line", std::make_unique<CMeasure_Line>(), {{2, 2}, {18, 18}}, {60, 60, 140, 140}, {0, 0, 80, 80}},
        {"polyline", std::make_unique<CMeasure_PolyLine>(), {{2, 2}, {10, 18}, {18, 2}}, {90, 20, 110, 40},
         {0, 0, 40, 40}},
        {"pencil", std::make_unique<CMeasure_Pencil>(), {{2, 10}, {4, 11}, {6, 10}, {8, 11}}, {20, 85, 80, 101},
         {100, 0, 200, 200}},
        {"polygon", std::make_unique<CMeasure_PolyGon>(), {{4, 4}, {16, 4}, {16, 16}, {4, 16}}, {39, 39, 161, 42},
         {0, 0, 30, 30}},
        {"water_level", std::make_unique<CMeasure_WaterPt>(), {{10, 10}}, {85, 75, 115, 100}, {0, 120, 200, 200}},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new canvas for each tool keeps ink from one case out of the next one's blank area.
        Canvas canvas;
        set_points(*c.tool, c.points);
        c.tool->draw(canvas.dc, &canvas.mapper);
        // Saved before the counts are checked, so the picture is there when a case fails.
        canvas.save(std::string("tool_") + c.name);
        EXPECT_GT(canvas.not_white(c.ink), 20);
        EXPECT_EQ(canvas.not_white(c.blank), 0);
    }
}

TEST(LineToolsDraw, MeasureShowsItsLabelAndHiddenPolylineOnlyGrips) {
    Canvas canvas;
    CMeasure_Measure measure;
    // The midpoint of these two points is world (5.5, 4), so the label starts at pixel (55, 160).
    set_points(measure, {{4, 2}, {7, 6}});
    measure.draw(canvas.dc, &canvas.mapper);
    // Black text from the midpoint (55, 160) rightwards and down.
    EXPECT_GT(canvas.count(plat::rgb(0, 0, 0), {55, 160, 200, 180}), 20);

    Canvas second;
    HiddenOutline line;
    set_points(line, {{2, 2}, {18, 2}});
    line.draw(second.dc, &second.mapper);
    // With the outline off and no grip editing, drawing must leave the canvas fully white.
    EXPECT_EQ(second.not_white(second.image.bounds()), 0);
    line.set_grip_edit(true);
    line.draw(second.dc, &second.mapper);
    // The first vertex falls on pixel (20, 180), and this rectangle frames its grip.
    EXPECT_GT(second.not_white({15, 175, 26, 186}), 0);
    // The stretch between the two vertices stays blank, so grip editing does not bring the hidden
    // outline back.
    EXPECT_EQ(second.not_white({40, 170, 160, 190}), 0);
}

TEST(LineToolsDraw, PolygonFillAndHatch) {
    Canvas filled;
    CMeasure_PolyGon polygon;
    set_points(polygon, {{4, 4}, {16, 4}, {16, 16}, {4, 16}});
    CMeasureProperties properties;
    properties.first_point = {4, 4};
    properties.second_point = {16, 4};
    properties.is_filled = 1;
    properties.fill_colour = plat::rgb(0, 200, 0);
    polygon.ApplyProperties(properties);
    polygon.draw(filled.dc, &filled.mapper);
    // The rectangle holds 10000 pixels well inside the outline; more than 9000 green ones mean a
    // solid fill.
    EXPECT_GT(filled.count(plat::rgb(0, 200, 0), {50, 50, 150, 150}), 9000);

    // A second canvas is needed here, as the green of the first fill would otherwise be counted as
    // hatch.
    Canvas hatched;
    properties.is_filled = 0;
    properties.is_hatched_interior = 1;
    properties.hatch_style_index = plat::HS_HORIZONTAL;
    polygon.ApplyProperties(properties);
    polygon.draw(hatched.dc, &hatched.mapper);
    const int green = hatched.count(plat::rgb(0, 200, 0), {50, 50, 150, 150});
    // The hatch uses the fill colour although filling is off. Between 500 and 5000 of 10000 pixels
    // means lines are there but with gaps between them.
    EXPECT_GT(green, 500);
    EXPECT_LT(green, 5000);
}

TEST(LineTools, WaterLevelPicksItsSymbol) {
    Canvas canvas;
    CMeasure_WaterPt water;
    set_points(water, {{10, 10}});
    water.draw(canvas.dc, &canvas.mapper);
    // One point was given, yet after drawing the tool holds two at the same place.
    EXPECT_EQ(water.get_vertex_count(), 2);
    EXPECT_TRUE(water.get_vertex_point(1).is_equal(water.get_vertex_point(0)));
    plat::Rect box;
    ASSERT_TRUE(water.SymbolBox(canvas.mapper, box));
    const plat::Point centre{(box.left + box.right) / 2, (box.top + box.bottom) / 2};
    // The same spot is tested in both systems: contains_point takes world coordinates, while
    // hit_grip takes device pixels.
    const DPoint world = canvas.mapper.device_to_world(centre);
    EXPECT_TRUE(water.contains_point(nullptr, world.x, world.y, true));
    // World (2, 2) is pixel (20, 180), well away from the symbol drawn near (100, 100).
    EXPECT_FALSE(water.contains_point(nullptr, 2, 2, true));
    EXPECT_TRUE(water.hit_grip(&canvas.mapper, centre));
    EXPECT_EQ(water.get_grip_cursor(&canvas.mapper, {5, 5}), CEntity::kArrowCursor);
    EXPECT_EQ(water.get_anchor_count(), 1);
}
