/*
 * Checks dimension geometry, first as free functions on bare points and then through the length
 * and angle tools built on them. The geometry tests feed hand-worked tables to the functions and
 * compare offsets, line ends, label gaps and arcs within a small tolerance. The tool tests place
 * points in entry order with enter(), then look at labels, vertices after grip drags, and records
 * written and read back. The drawing tests paint on a canvas and count coloured pixels in small
 * windows, where x maps to column 10x and y to row 200 - 10y. Each test builds its own tools and
 * canvas, so none depends on another having run.
 */
#include "model/objects/tools/dimension_tools.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "model/objects/tools/tests/tool_canvas.h"

namespace {

using tool_test::Canvas;

// The drawing tests look for navy in dimension lines, measured lines, arms and arcs, and for grey
// in extension lines.
constexpr plat::Colour kNavy = plat::rgb(0, 0, 128);
constexpr plat::Colour kGrey = plat::rgb(192, 192, 192);
constexpr double kPi = 3.14159265358979323846;

// A dimension as the entry leaves it: both points, then the dimension point.
void enter(CMeasure_DimLength& dim, DPoint p0, DPoint p1, DPoint at) {
    dim.SetFirstPoint(p0.x, p0.y);
    dim.SetSecondPoint(p1.x, p1.y);
    dim.SetDimensionPoint(at.x, at.y);
}

// The apex goes in between the two arm ends, as the second point. Swapping it with an arm end
// would measure a different angle.
void enter(CMeasure_DimAngle& dim, DPoint a, DPoint apex, DPoint b) {
    dim.SetFirstPoint(a.x, a.y);
    dim.SetSecondPoint(apex.x, apex.y);
    dim.set_vertex(2, b.x, b.y);
}

}  // namespace

TEST(DimensionGeometry, OffsetSignAndStyles) {
    struct Case {
        const char* name;
        int style;
        DPoint p0, p1, v3;
        // Signed distance of v3 from the measured line, positive to the left of p0->p1 for the
        // aligned style. For (0,0)->(3,4) and (-4,3) the cross product is 3*3 - 4*(-4) = 25, and
        // dividing by the length 5 gives 5. Coinciding points have no direction and must give 0
        // rather than a division by zero.
        double offset;
    };
    const Case cases[] = {
        {"aligned, left of p0->p1", kDimAligned, {0, 0}, {4, 0}, {2, 3}, 3.0},
        {"aligned, right of p0->p1", kDimAligned, {0, 0}, {4, 0}, {2, -3}, -3.0},
        {"aligned, reversed points flip the sign", kDimAligned, {4, 0}, {0, 0}, {2, 3}, -3.0},
        {"aligned, slanted", kDimAligned, {0, 0}, {3, 4}, {-4, 3}, 5.0},
        {"aligned, coinciding points", kDimAligned, {1, 1}, {1, 1}, {5, 5}, 0.0},
        {"width: y of v3 less y of p0", kDimHorizontal, {0, 1}, {4, 7}, {9, -2}, -3.0},
        {"height: x of v3 less x of p0", kDimVertical, {2, 1}, {4, 7}, {9, -2}, 7.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(DimensionOffset(c.style, c.p0, c.p1, c.v3), c.offset, 1e-12);
    }
}

TEST(DimensionGeometry, DimensionPointAndLineEnds) {
    struct Case {
        const char* name;
        int style;
        DPoint p0, p1, given;
        // The expected v3 is the middle of the dimension line, v4 its end beside p0 and v2 its end
        // beside p1. The given point decides only how far away the line lies: for (0,0)->(0,6) and
        // (5,-9) the offset is -5, so v3 lands at (5,3) and the -9 has no effect.
        DPoint v3, v4, v2;
        double value;
    };
    const Case cases[] = {
        {"aligned: midpoint plus normal times offset", kDimAligned, {0, 0}, {4, 0}, {7, 2}, {2, 2}, {0, 2}, {4, 2}, 4.0},
        {"aligned below", kDimAligned, {0, 0}, {0, 6}, {5, -9}, {5, 3}, {5, 0}, {5, 6}, 6.0},
        {"width keeps the point's y", kDimHorizontal, {1, 1}, {5, 3}, {9, 6}, {3, 6}, {1, 6}, {5, 6}, 4.0},
        {"height keeps the point's x", kDimVertical, {1, 1}, {5, 4}, {-2, 9}, {-2, 2.5}, {-2, 1}, {-2, 4}, 3.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DPoint v3;
        ASSERT_TRUE(DimensionPointFor(c.style, c.p0, c.p1, c.given, v3));
        EXPECT_NEAR(v3.x, c.v3.x, 1e-12);
        EXPECT_NEAR(v3.y, c.v3.y, 1e-12);
        // The offset is taken back from the computed v3, not from the table, so this also checks
        // that point and offset agree with each other.
        const CDimensionLine line = DimensionLineFor(c.style, c.p0, c.p1, DimensionOffset(c.style, c.p0, c.p1, v3));
        EXPECT_NEAR(line.value, c.value, 1e-12);
        EXPECT_NEAR(line.v4.x, c.v4.x, 1e-12);
        EXPECT_NEAR(line.v4.y, c.v4.y, 1e-12);
        EXPECT_NEAR(line.v2.x, c.v2.x, 1e-12);
        EXPECT_NEAR(line.v2.y, c.v2.y, 1e-12);
    }
    DPoint untouched{7, 7};
    // Coinciding points give an aligned dimension no direction to offset along. The call reports
    // failure and must leave the caller's point as it was.
    EXPECT_FALSE(DimensionPointFor(kDimAligned, {1, 1}, {1, 1}, {3, 3}, untouched));
    EXPECT_EQ(untouched.x, 7.0);
}

TEST(DimensionGeometry, LabelGapFollowsTheLabelBox) {
    // A horizontal aligned line through a box 2 wide and 1 high: the gap is its width.
    const CDimensionLine flat = DimensionLineFor(kDimAligned, {0, 0}, {10, 0}, 2.0);
    DPoint a, b;
    // The box is passed as half sizes around its centre, so half width 1 about x = 5 gives a gap
    // from 4 to 6.
    DimensionLabelGap(kDimAligned, flat, {5, 2}, 1.0, 0.5, a, b);
    EXPECT_NEAR(a.x, 4.0, 1e-12);
    EXPECT_NEAR(b.x, 6.0, 1e-12);
    // At 45 degrees the box's height limits the gap first.
    const CDimensionLine slant = DimensionLineFor(kDimAligned, {0, 0}, {10, 10}, 0.0);
    // Along the diagonal x and y grow alike, so the half height 0.5 is reached before the half
    // width 1. The gap ends at 4.5 and 5.5 on both axes.
    DimensionLabelGap(kDimAligned, slant, {5, 5}, 1.0, 0.5, a, b);
    EXPECT_NEAR(a.x, 4.5, 1e-12);
    EXPECT_NEAR(a.y, 4.5, 1e-12);
    EXPECT_NEAR(b.y, 5.5, 1e-12);
    // A height dimension leaves half the label's height on each side.
    const CDimensionLine upright = DimensionLineFor(kDimVertical, {0, 0}, {3, 8}, 5.0);
    DimensionLabelGap(kDimVertical, upright, {5, 4}, 1.0, 0.5, a, b);
    EXPECT_NEAR(a.y, 3.5, 1e-12);
    EXPECT_NEAR(b.y, 4.5, 1e-12);
}

TEST(DimensionGeometry, AngleArcs) {
    struct Case {
        const char* name;
        DPoint a, apex, b;
        double start, end, bisector, angle;
        // The arc runs counter-clockwise from start to end whichever arm was entered first.
        // Swapping the arms keeps the same angles and only turns this flag.
        bool first_at_start;
    };
    const Case cases[] = {
        {"quarter, counter-clockwise from the first arm", {4, 0}, {0, 0}, {0, 2}, 0.0, kPi / 2, kPi / 4, 90.0, true},
        {"quarter, clockwise from the first arm", {0, 2}, {0, 0}, {4, 0}, 0.0, kPi / 2, kPi / 4, 90.0, false},
        {"half turn", {1, 0}, {0, 0}, {-1, 0}, 0.0, kPi, kPi / 2, 180.0, true},
        {"same direction: full circle", {2, 0}, {0, 0}, {5, 0}, 0.0, 2 * kPi, kPi, 0.0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CAngleArc arc;
        ASSERT_TRUE(ComputeAngleArc(c.a, c.apex, c.b, arc));
        // Directions that differ by a whole turn are the same, so start and bisector are compared
        // modulo 2*pi.
        EXPECT_NEAR(std::remainder(arc.start - c.start, 2 * kPi), 0.0, 1e-12);
        // The sweep is compared without that reduction, since otherwise a full circle would pass
        // for an empty arc.
        EXPECT_NEAR(arc.end - arc.start, c.end - c.start, 1e-12);
        EXPECT_NEAR(std::remainder(arc.bisector - c.bisector, 2 * kPi), 0.0, 1e-12);
        EXPECT_EQ(arc.first_arm_at_start, c.first_at_start);
        ASSERT_EQ(arc.points.get_count(), std::size_t(kAngleArcPoints));
        // The radius is three quarters of the shorter arm: arms of 4 and 2 give 1.5. Measuring the
        // arms from the origin works because every case has its apex there; a case with another
        // apex would need the difference.
        const double r = 0.75 * std::min(std::hypot(c.a.x, c.a.y), std::hypot(c.b.x, c.b.y));
        EXPECT_NEAR(arc.radius, r, 1e-12);
        for (std::size_t i = 0; i < arc.points.get_count(); ++i)
            EXPECT_NEAR(std::hypot(arc.points[i].x, arc.points[i].y), r, 1e-9);
        // For arms in the same direction the measured angle is 0 although the arc sweeps a full
        // circle, so the angle can't be taken from the sweep.
        EXPECT_NEAR(AngleBetweenArms(c.a, c.apex, c.b), c.angle, 1e-9);
    }
    CAngleArc arc;
    // An arm of no length has no direction, so there is no arc.
    EXPECT_FALSE(ComputeAngleArc({0, 0}, {0, 0}, {1, 0}, arc));
}

TEST(DimLength, ConstructionAndStyleSetter) {
    CMeasure_DimLength dim(kDimVertical);
    EXPECT_EQ(dim.GetToolCode(), kToolDimLength);
    EXPECT_EQ(dim.GetShortTypeName(), "DimLength");
    EXPECT_EQ(dim.GetDimensionStyle(), kDimVertical);
    EXPECT_EQ(dim.GetNumDecimalPlaces(), 3);
    EXPECT_TRUE(dim.GetFilled());
    EXPECT_EQ(dim.GetFillColor(), plat::rgb(255, 255, 255));
    EXPECT_TRUE(dim.is_closed());
    // A value the setter doesn't accept leaves the earlier style in place.
    dim.SetDimensionStyle(12104);
    EXPECT_EQ(dim.GetDimensionStyle(), kDimVertical);
    EXPECT_EQ(CMeasure_DimLength().GetDimensionStyle(), kDimAligned);
}

TEST(DimLength, LabelComposesValueUnitsAndText) {
    Canvas canvas;
    CMeasure_DimLength dim;
    // The measured length is hypot(3, 4) = 5, and every label below is made from it.
    enter(dim, {0, 0}, {3, 4}, {0, 9});
    dim.SetText("W=");
    struct Case {
        const char* name;
        int flag;
        int decimals;
        bool units;
        const char* label;
    };
    const Case cases[] = {
        {"value only", kDimValueOnly, 3, false, "5.000"},
        {"value with the length unit", kDimValueOnly, 1, true, "5.0 m"},
        {"text directly before the value", kDimTextThenValue, 2, false, "W=5.00"},
        {"text after the value", kDimValueThenText, 0, true, "5 mW="},
        {"text only", kDimTextOnly, 3, true, "W="},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dim.SetLabelOptions(c.flag, c.units, false);
        dim.SetNumDecimalPlaces(c.decimals);
        EXPECT_EQ(dim.GetLabel(&canvas.mapper), c.label);
    }
    // Declared before the mapper that receives its address, so it is destroyed after it.
    GKT_Units imperial(kUnitsImperialKsf);
    GKT_ViewMapper feet;
    feet.attach(nullptr, &imperial, nullptr, nullptr, "Feet");
    dim.SetLabelOptions(kDimValueOnly, true, false);
    dim.SetNumDecimalPlaces(2);
    // The number stays 5.00, so changing the units changes the unit name and doesn't convert the
    // value.
    EXPECT_EQ(dim.GetLabel(&feet), "5.00 ft");
}

TEST(DimLength, CoincidingPointsThenDraggingApart) {
    CMeasure_DimLength dim;
    dim.SetFirstPoint(2, 2);
    dim.SetSecondPoint(2, 2);
    // Vertex 3 holds the dimension point. With coinciding measured points its offset stays 0,
    // however far away the point is given.
    dim.set_vertex_at_grow(3, 5, 5, kVertexFlagsFromPoint, -1);
    EXPECT_EQ(dim.GetDimensionOffset(), 0.0);
    Canvas canvas;
    dim.draw(canvas.dc, &canvas.mapper);
    EXPECT_EQ(canvas.not_white(canvas.image.bounds()), 0);

    dim.set_picked_grip(1);
    // Once the points differ, the dimension point is worked out again from the kept offset 0,
    // which puts it on the midpoint of (2,2) and (6,2).
    dim.drag_grip_to(6, 2);
    EXPECT_NEAR(dim.get_vertex_point(3).x, 4.0, 1e-12);
    EXPECT_NEAR(dim.get_vertex_point(3).y, 2.0, 1e-12);
    EXPECT_NEAR(dim.GetDimensionOffset(), 0.0, 1e-12);
}

TEST(DimLength, GripDragsKeepTheDimensionLine) {
    CMeasure_DimLength aligned;
    enter(aligned, {0, 0}, {4, 0}, {1, 2});
    aligned.set_picked_grip(1);
    // The direction now points up, so left is towards negative x: midpoint (0,2) moved by 2 gives
    // (-2,2).
    aligned.drag_grip_to(0, 4);  // now vertical: the offset keeps its side
    EXPECT_NEAR(aligned.GetDimensionOffset(), 2.0, 1e-12);
    EXPECT_NEAR(aligned.get_vertex_point(3).x, -2.0, 1e-12);
    EXPECT_NEAR(aligned.get_vertex_point(3).y, 2.0, 1e-12);

    CMeasure_DimLength height(kDimVertical);
    enter(height, {0, 0}, {0, 6}, {3, 1});
    height.set_picked_grip(3);
    // Only x follows the mouse for a height dimension; y returns to the middle of the measured
    // span, (0 + 6) / 2 = 3.
    height.drag_grip_to(8, 15);
    EXPECT_NEAR(height.get_vertex_point(3).x, 8.0, 1e-12);
    EXPECT_NEAR(height.get_vertex_point(3).y, 3.0, 1e-12);

    CMeasure_DimLength width(kDimHorizontal);
    enter(width, {0, 0}, {6, 0}, {1, 3});
    width.set_picked_grip(0);
    // A width dimension keeps the line's y, not its distance from the first point: y stays 3 while
    // the offset shrinks from 3 to 2. The centre moves to (2 + 6) / 2 = 4.
    width.drag_grip_to(2, 1);
    EXPECT_NEAR(width.get_vertex_point(3).x, 4.0, 1e-12);
    EXPECT_NEAR(width.get_vertex_point(3).y, 3.0, 1e-12);
    // While one measured point is dragged, the other is the single anchor.
    EXPECT_EQ(width.get_anchor_count(), 1);
    EXPECT_NEAR(width.get_anchor(0).x, 6.0, 1e-12);
}

TEST(DimLength, HitGripPicksMeasuredPointsThenTheDimensionPoint) {
    Canvas canvas;
    CMeasure_DimLength dim;
    enter(dim, {2, 2}, {12, 2}, {7, 6});
    ASSERT_TRUE(dim.hit_grip(&canvas.mapper, canvas.mapper.world_to_device(DPoint{7, 6})));
    EXPECT_EQ(dim.get_picked_grip(), 3);
    EXPECT_EQ(dim.get_grip_cursor(&canvas.mapper, canvas.mapper.world_to_device(DPoint{7, 6})), plat::IDC_SIZENWSE);
    ASSERT_TRUE(dim.hit_grip(&canvas.mapper, canvas.mapper.world_to_device(DPoint{12, 2})));
    EXPECT_EQ(dim.get_picked_grip(), 1);
    EXPECT_FALSE(dim.hit_grip(&canvas.mapper, canvas.mapper.world_to_device(DPoint{18, 18})));
    // Hit testing accepts a null mapper and then reports no hit.
    EXPECT_FALSE(dim.contains_point(nullptr, 7, 4, true));
}

TEST(DimLength, RecordReadsBackEqual) {
    CMeasure_DimLength dim(kDimHorizontal);
    enter(dim, {1, 2}, {7.5, 2.25}, {0, 6});
    dim.SetText("span ");
    dim.SetLabelOptions(kDimTextThenValue, true, false);
    dim.SetDimensionOptions(0, 2, true, false);
    const std::vector<std::string> written = tool_test::write_record(dim);
    ASSERT_FALSE(written.empty());
    CMeasure_DimLength copy;  // the list's factory makes an aligned one
    ASSERT_TRUE(tool_test::read_record(copy, written));
    EXPECT_EQ(copy.GetDimensionStyle(), kDimHorizontal);
    EXPECT_EQ(copy.GetText(), "span ");
    EXPECT_EQ(copy.get_vertex_count(), dim.get_vertex_count());
    // Writing the copy again and comparing the lines covers everything the record holds, without
    // naming each field here.
    EXPECT_EQ(tool_test::write_record(copy), written);
}

TEST(DimAngle, RecordReadsBackEqual) {
    CMeasure_DimAngle dim;
    enter(dim, {6, 2}, {2, 2}, {2, 9});
    const std::vector<std::string> written = tool_test::write_record(dim);
    CMeasure_DimAngle copy;
    ASSERT_TRUE(tool_test::read_record(copy, written));
    EXPECT_EQ(copy.GetLabel(), "90\xC2\xB0");
    EXPECT_EQ(tool_test::write_record(copy), written);
}

TEST(DimLength, DrawsDimensionLineExtensionLinesAndLabel) {
    Canvas canvas;
    CMeasure_DimLength dim;
    enter(dim, {3, 4}, {17, 4}, {10, 10});
    dim.draw(canvas.dc, &canvas.mapper);
    canvas.save("dimension_length");
    EXPECT_FALSE(dim.ArrowsWentOutside());
    // The dimension line at y = 10 (pixel row 100) left and right of the label.
    EXPECT_GT(canvas.count(kNavy, {40, 99, 70, 102}), 20);
    // The windows are left, top, right, bottom. The counts are lower bounds, leaving room for
    // arrowheads and line smoothing.
    EXPECT_GT(canvas.count(kNavy, {130, 99, 160, 102}), 20);
    // The measured line itself at y = 4 (row 160).
    EXPECT_GT(canvas.count(kNavy, {40, 159, 160, 162}), 100);
    // Dotted grey extension lines at x = 3 and 17 between the two rows.
    EXPECT_GT(canvas.count(kGrey, {29, 110, 32, 155}), 10);
    EXPECT_GT(canvas.count(kGrey, {169, 110, 172, 155}), 10);
    // The label "14.000": black text in a white box around (100, 100).
    EXPECT_GT(canvas.count(plat::rgb(0, 0, 0), {80, 90, 120, 110}), 20);
    // The dimension line must be interrupted behind the label, so no navy may show at its centre.
    EXPECT_EQ(canvas.count(kNavy, {92, 97, 108, 103}), 0);
}

TEST(DimLength, LongLabelOnShortLinePutsArrowsOutside) {
    Canvas canvas;
    CMeasure_DimLength dim(kDimVertical);
    // The span of 1.5 units is just 15 pixels, far too short for this label and the arrows. The
    // given point supplies only x = 12, column 120; its y has no effect.
    enter(dim, {5, 9}, {5, 10.5}, {12, 0});
    dim.SetText("clearance to the crown ");
    dim.SetLabelOptions(kDimTextThenValue, false, false);
    dim.draw(canvas.dc, &canvas.mapper);
    canvas.save("dimension_height_outside");
    EXPECT_TRUE(dim.ArrowsWentOutside());
    // Leader lines run on from both ends, beyond the measured span (rows 95..110).
    EXPECT_GT(canvas.count(kNavy, {118, 60, 122, 90}), 10);
    EXPECT_GT(canvas.count(kNavy, {118, 115, 122, 145}), 10);
}

TEST(DimAngle, DrawsArmsArcAndLabel) {
    Canvas canvas;
    CMeasure_DimAngle dim;
    // Both arms are 16 long, so the arc's radius is 0.75 * 16 = 12.
    enter(dim, {18, 2}, {2, 2}, {2, 18});
    dim.SetNumDecimalPlaces(1);
    dim.draw(canvas.dc, &canvas.mapper);
    canvas.save("dimension_angle");
    EXPECT_EQ(dim.GetLabel(), "90.0\xC2\xB0");
    ASSERT_EQ(dim.GetArc().points.get_count(), std::size_t(kAngleArcPoints));
    EXPECT_NEAR(dim.GetArc().radius, 12.0, 1e-12);
    // Both arms, and the dotted arc of radius 12 crossing the diagonal near (10.5, 10.5)
    // is hidden by the label there, but visible near its ends.
    EXPECT_GT(canvas.count(kNavy, {30, 178, 170, 181}), 100);
    EXPECT_GT(canvas.count(kNavy, {19, 20, 22, 170}), 100);
    // The arc meets the horizontal arm at x = 14, column 140, and this window lies just above that
    // end.
    EXPECT_GT(canvas.count(kNavy, {135, 150, 142, 178}), 3);
    // The label sits where the bisector crosses the arc: 2 + 12 * cos(45 degrees) is about 10.5,
    // so column 105 and row 95.
    EXPECT_GT(canvas.count(plat::rgb(0, 0, 0), {80, 80, 125, 110}), 15);
}

TEST(DimAngle, SameDirectionArmsDrawAFullCircleLabelledZero) {
    Canvas canvas;
    CMeasure_DimAngle dim;
    // Arms of 8 and 6 in one direction: the shorter gives the radius 0.75 * 6 = 4.5.
    enter(dim, {18, 10}, {10, 10}, {16, 10});
    dim.draw(canvas.dc, &canvas.mapper);
    EXPECT_EQ(dim.GetLabel(), "0\xC2\xB0");
    EXPECT_NEAR(dim.GetArc().end - dim.GetArc().start, 2 * kPi, 1e-12);
    // The circle of radius 4.5 passes over the apex at y = 14.5 (row 55); the
    // label sits on its far side from the arms, at x = 5.5.
    EXPECT_GT(canvas.count(kNavy, {80, 53, 120, 58}), 5);
    // The lowest point of the circle, y = 5.5 or row 145, shows that the arc goes all the way
    // round.
    EXPECT_GT(canvas.count(kNavy, {80, 142, 120, 147}), 5);
    EXPECT_GT(canvas.count(plat::rgb(0, 0, 0), {40, 90, 70, 110}), 5);
}
