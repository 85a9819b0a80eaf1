/*
 * Checks how the rectangle, circle and axes tools keep, drag, pick, store and draw a box given by
 * two opposite corners. The geometry tests compare points in world units; picking and pixel tests
 * go through a canvas that puts world (x, y) at pixel (10 x, 200 - 10 y), so expected positions
 * can be worked out by hand. Drawing is judged by counting pixels of a colour within a rectangle,
 * with slack for line ends and text. The last test reads the label texts back from a recording
 * device context instead. Tools are built anew within each test, so no tool state passes between
 * them.
 */
#include "model/objects/tools/box_tools.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "framework/entities/view_mapper.h"
#include "model/objects/tools/tests/tool_canvas.h"
#include "platform/testing/recording_dc.h"
#include "plat/gdi.h"
#include "plat/text.h"

namespace {

using tool_test::Canvas;

constexpr plat::Colour kWhite = plat::rgb(255, 255, 255);
// Equal to the default line colour of CMeasureProperties, so tests that leave line_colour alone
// can count outlines with it.
constexpr plat::Colour kNavy = plat::rgb(0, 0, 128);
constexpr plat::Colour kRed = plat::rgb(255, 0, 0);
constexpr plat::Colour kGreen = plat::rgb(0, 160, 0);

// The pictures are for viewing and no expectation reads them. The error code keeps a folder that
// cannot be created from throwing and ending the test.
void save_png(const Canvas& canvas, const std::string& name) {
    const std::filesystem::path folder = std::filesystem::path(QUARVEL_BINARY_DIR) / "test-images";
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    canvas.image.write_png(folder / (name + ".png"));
}

// The corners may come in either order on both axes; several tests depend on which of them is the
// first. The extents are recomputed afterwards to match the new points.
void set_box(CMeasure_Rectangle& box, DPoint a, DPoint b) {
    box.SetFirstPoint(a.x, a.y);
    box.SetSecondPoint(b.x, b.y);
    box.recalc_extents();
}

// The first corner is (0, 0) in these cases, so second also gives the signed side lengths.
struct CornerCase {
    DPoint second;
    bool square;
    DPoint expected;
};

// The shorter side grows to the longer one in its own direction: (-3, 1) becomes (-3, 3) and (2,
// -5) becomes (5, -5). A side of length zero has no sign and counts as positive, so (0, 3) becomes
// (3, 3).
TEST(BoxTools, SquareConstraintTakesTheLargerSideAndKeepsTheSigns) {
    const CornerCase cases[] = {
        {{4, 2}, false, {4, 2}},  {{4, 2}, true, {4, 4}},   {{-3, 1}, true, {-3, 3}},
        {{2, -5}, true, {5, -5}}, {{-2, -6}, true, {-6, -6}}, {{0, 3}, true, {3, 3}},
    };
    for (const CornerCase& c : cases) {
        CMeasure_Rectangle box;
        set_box(box, {0, 0}, c.second);
        box.SetSquare(c.square);
        EXPECT_EQ(box.GetBoxCorner().x, c.expected.x) << c.second.x << "," << c.second.y;
        EXPECT_EQ(box.GetBoxCorner().y, c.expected.y) << c.second.x << "," << c.second.y;
    }
}

// Handles are numbered round the box from the first corner along x: even numbers are corners, odd
// ones the middles of sides, and 4 is the second corner. The drag and cursor tests below depend on
// this order.
TEST(BoxTools, NewRectangleAndItsHandlesGoRoundTheBox) {
    CMeasure_Rectangle fresh;
    EXPECT_EQ(fresh.GetToolCode(), kToolRectangle);
    EXPECT_FALSE(fresh.GetFilled());
    EXPECT_EQ(fresh.GetPickedHandle(), kBoxWholeHandle);
    ASSERT_EQ(fresh.get_vertex_count(), 2);
    EXPECT_TRUE(fresh.GetFirstPoint().is_equal(DPoint{0, 0}));
    EXPECT_TRUE(fresh.GetSecondPoint().is_equal(DPoint{1, 0}));

    CMeasure_Rectangle box;
    set_box(box, {0, 0}, {4, 2});
    const DPoint expected[8] = {{0, 0}, {2, 0}, {4, 0}, {4, 1}, {4, 2}, {2, 2}, {0, 2}, {0, 1}};
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(box.GetHandlePoint(i).x, expected[i].x) << i;
        EXPECT_EQ(box.GetHandlePoint(i).y, expected[i].y) << i;
    }
    // With Shift held the handles follow the square box.
    box.SetSquare(true);
    // Handle 5 is the middle of the side through the second corner, which the constraint moves
    // from y = 2 to y = 4.
    EXPECT_EQ(box.GetHandlePoint(5).y, 4.0);
    // Makes the constrained box permanent: the second point takes the square's corner and the flag
    // is cleared.
    box.NormalizeBox();
    EXPECT_FALSE(box.GetSquare());
    EXPECT_TRUE(box.GetSecondPoint().is_equal(DPoint{4, 4}));
}

// The point a handle is dragged to, and the two corners expected afterwards for a box that starts
// as (0, 0) to (4, 2).
struct DragCase {
    int handle;
    DPoint to;
    DPoint first;
    DPoint second;
};

// A handle in the middle of a side moves one coordinate and ignores the other: handle 1 dragged to
// (9, -1) changes the first y and drops the 9. Corners 2 and 6 take one coordinate from each
// stored point, so handle 2 sets the first y and the second x.
TEST(BoxTools, DraggingEachHandleMovesItsCornerCoordinates) {
    const DragCase cases[] = {
        {0, {-1, -1}, {-1, -1}, {4, 2}}, {1, {9, -1}, {0, -1}, {4, 2}}, {2, {5, -1}, {0, -1}, {5, 2}},
        {3, {5, 9}, {0, 0}, {5, 2}},     {4, {6, 3}, {0, 0}, {6, 3}},   {5, {9, 3}, {0, 0}, {4, 3}},
        {6, {-1, 3}, {-1, 0}, {4, 3}},   {7, {-1, 9}, {-1, 0}, {4, 2}},
    };
    for (const DragCase& c : cases) {
        CMeasure_Rectangle box;
        set_box(box, {0, 0}, {4, 2});
        // Picks the handle directly, so the drag is tested without a mapper or pick tolerance.
        box.SetPickedHandle(c.handle);
        EXPECT_EQ(box.drag_grip_to(c.to.x, c.to.y), 0);
        EXPECT_TRUE(box.GetFirstPoint().is_equal(c.first)) << "handle " << c.handle;
        EXPECT_TRUE(box.GetSecondPoint().is_equal(c.second)) << "handle " << c.handle;
    }
}

// The offset is measured from the drag origin (1, 1) and applied to the backup, so the last
// position (4, 3) moves the box by (3, 2). Adding up the steps from the current corners would give
// (5, 3) for the first corner instead.
TEST(BoxTools, WholeBoxDragMovesFromTheBackupByTheDragOffset) {
    CMeasure_Rectangle box;
    set_box(box, {0, 0}, {4, 2});
    box.backup_geometry();
    box.SetPickedHandle(kBoxWholeHandle);
    EXPECT_EQ(box.drag_grip_to(5, 5), -1);  // no drag origin yet
    box.set_drag_origin(1, 1);
    box.drag_grip_to(3, 2);
    box.drag_grip_to(4, 3);  // each step starts again from the backup
    EXPECT_TRUE(box.GetFirstPoint().is_equal(DPoint{3, 2}));
    EXPECT_TRUE(box.GetSecondPoint().is_equal(DPoint{7, 4}));
}

// The box covers pixels 50 to 150 both ways. A pick near a side takes the whole box, a pick on a
// handle takes that handle, and the empty interior is not picked unless the box is hatched.
TEST(BoxTools, UnfilledBoxIsPickedOnItsSidesAndAHatchedOneAnywhereInside) {
    Canvas canvas;  // world (x, y) at pixel (10 x, 200 - 10 y)
    CMeasure_Rectangle box;
    set_box(box, {5, 5}, {15, 15});
    // on_side is 2 pixels right of the left side, within the pick tolerance. Because y is flipped,
    // the pixel corner (50, 150) is the first corner (5, 5), and middle_top lies on the side of
    // the second corner, hence handle 5 below.
    const plat::Point inside{100, 100}, on_side{52, 80}, outside{20, 20}, corner{50, 150}, middle_top{100, 50};

    EXPECT_FALSE(box.hit_grip(&canvas.mapper, inside));
    EXPECT_EQ(box.get_grip_cursor(&canvas.mapper, inside), CEntity::kArrowCursor);
    EXPECT_TRUE(box.hit_grip(&canvas.mapper, on_side));
    EXPECT_EQ(box.GetPickedHandle(), kBoxWholeHandle);
    EXPECT_EQ(box.get_grip_cursor(&canvas.mapper, on_side), plat::IDC_SIZEALL);
    EXPECT_FALSE(box.hit_grip(&canvas.mapper, outside));
    EXPECT_TRUE(box.hit_grip(&canvas.mapper, corner));
    EXPECT_EQ(box.GetPickedHandle(), 0);
    EXPECT_TRUE(box.hit_grip(&canvas.mapper, middle_top));
    EXPECT_EQ(box.GetPickedHandle(), 5);
    // Without a mapper the point is given in world units; the centre of an unfilled box is still
    // no hit.
    EXPECT_FALSE(box.contains_point(nullptr, 10, 10, true));

    CMeasure_Rectangle hatched;
    set_box(hatched, {5, 5}, {15, 15});
    CMeasureProperties p;
    // ApplyProperties sets the corners too, so the record has to repeat them; otherwise its
    // default points would replace the box.
    p.first_point = {5, 5};
    p.second_point = {15, 15};
    p.is_hatched_interior = 0x101;  // only the low byte counts
    hatched.ApplyProperties(p);
    EXPECT_TRUE(hatched.IsAreaPickable());
    EXPECT_TRUE(hatched.hit_grip(&canvas.mapper, inside));
    EXPECT_EQ(hatched.get_grip_cursor(&canvas.mapper, inside), plat::IDC_SIZEALL);
    // The point lies exactly on the right side, which counts as inside.
    EXPECT_TRUE(hatched.contains_point(nullptr, 15, 10, true));
}

// The cursor has to follow a corner's place on screen, not its number: handle 0 is at the upper
// left in the first box and at the lower left in the second, so its diagonal changes.
TEST(BoxTools, HandleCursorsFollowTheSidesAndDiagonals) {
    Canvas canvas;
    CMeasure_Rectangle box;
    set_box(box, {5, 15}, {15, 5});  // first corner top-left on screen: dx and dy differ in sign
    const int expected[8] = {plat::IDC_SIZENWSE, plat::IDC_SIZENS, plat::IDC_SIZENESW, plat::IDC_SIZEWE,
                             plat::IDC_SIZENWSE, plat::IDC_SIZENS, plat::IDC_SIZENESW, plat::IDC_SIZEWE};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(box.get_grip_cursor(&canvas.mapper, canvas.mapper.world_to_device(box.GetHandlePoint(i))),
                  expected[i])
            << i;
    set_box(box, {5, 5}, {15, 15});
    EXPECT_EQ(box.get_grip_cursor(&canvas.mapper, canvas.mapper.world_to_device(box.GetHandlePoint(0))),
              plat::IDC_SIZENESW);
    // A box so small that two handles are near shows the move cursor and picks the whole box.
    set_box(box, {5, 5}, {5.5, 5.5});
    const plat::Point p = canvas.mapper.world_to_device(DPoint{5, 5});
    EXPECT_EQ(box.get_grip_cursor(&canvas.mapper, p), plat::IDC_SIZEALL);
    EXPECT_TRUE(box.hit_grip(&canvas.mapper, p));
    EXPECT_EQ(box.GetPickedHandle(), kBoxWholeHandle);
}

// While the grip is edited the constraint is just a flag; ending the edit must write the square's
// corner (4, 4) into the second point.
TEST(BoxTools, CircleWithCircleSwitchSnapsToItsSquareBoxWhenTheGripIsReleased) {
    CMeasure_Circle circle;
    set_box(circle, {0, 0}, {4, 2});
    CMeasureProperties p;
    p.first_point = {0, 0};
    p.second_point = {4, 2};
    p.is_circle = 1;
    circle.ApplyProperties(p);
    circle.SetSquare(true);
    circle.set_grip_edit(true);
    circle.set_grip_edit(false);
    EXPECT_TRUE(circle.GetSecondPoint().is_equal(DPoint{4, 4}));

    // Has neither the circle switch nor the constraint, so ending the edit leaves its box as it
    // was.
    CMeasure_Circle ellipse;
    set_box(ellipse, {0, 0}, {4, 2});
    ellipse.set_grip_edit(true);
    ellipse.set_grip_edit(false);
    EXPECT_TRUE(ellipse.GetSecondPoint().is_equal(DPoint{4, 2}));
}

// The ellipse has its centre at (2, 1) and half-axes 2 and 1. The point (3.9, 1.9) gives 0.95² +
// 0.9² = 1.71, above 1 and so outside, although it lies within the box.
TEST(BoxTools, CirclePicksInsideTheEllipseOnlyAndMeetsWindowsOnItsOutline) {
    CMeasure_Circle circle;
    CMeasureProperties p;
    p.first_point = {0, 0};
    p.second_point = {4, 2};
    p.is_filled = 1;
    circle.ApplyProperties(p);
    EXPECT_TRUE(circle.contains_point(nullptr, 2, 1, true));
    EXPECT_TRUE(circle.contains_point(nullptr, 4, 1, true));    // on the ellipse
    EXPECT_FALSE(circle.contains_point(nullptr, 3.9, 1.9, true));  // in the box, outside the ellipse

    // Window (top, left, bottom, right): over the rightmost point, inside only, far away.
    EXPECT_TRUE(circle.intersects_window(1.2, 3.8, 0.8, 4.2, nullptr, nullptr));
    // The window lies wholly in the interior. Window selection goes by the outline, so it misses
    // even though the ellipse is filled.
    EXPECT_FALSE(circle.intersects_window(1.1, 1.9, 0.9, 2.1, nullptr, nullptr));
    EXPECT_FALSE(circle.intersects_window(9, 8, 7, 9, nullptr, nullptr));
    // A wide window across the centre line meets both sides of the ellipse.
    EXPECT_TRUE(circle.intersects_window(1.1, -1, 0.9, 5, nullptr, nullptr));

    // A box without width encloses no ellipse: a point on its line is not inside, even with the
    // fill switched on.
    CMeasure_Circle degenerate;
    set_box(degenerate, {1, 1}, {1, 3});
    CMeasureProperties q;
    q.first_point = {1, 1};
    q.second_point = {1, 3};
    q.is_filled = 1;
    degenerate.ApplyProperties(q);
    EXPECT_FALSE(degenerate.contains_point(nullptr, 1, 2, true));
}

// Writes a record, reads it into a fresh tool and writes that again: equal lines show that the
// stored values survive. A value that is not written at all would not show up this way, which is
// why getters are checked afterwards. The settings differ from the defaults where possible, such
// as hatch style 4 instead of 2, so that a field lost on reading is noticed.
TEST(BoxTools, RecordsReadBackEqual) {
    CMeasure_Rectangle rect;
    CMeasureProperties p;
    p.first_point = {1.25, -2};
    p.second_point = {7, 3.5};
    p.is_hatched_interior = 1;
    p.hatch_style_index = 4;
    p.fill_colour = plat::rgb(10, 20, 30);
    p.line_colour = plat::rgb(200, 100, 50);
    p.line_weight = 3;
    rect.ApplyProperties(p);
    rect.SetLabelOptions(0, false, false);

    CMeasure_Circle arc;
    CMeasureProperties q = p;
    q.is_arc = 1;
    q.arc_begin = 30;
    // A start and an end other than 0 and 360, one of them with a fraction, so that neither a
    // default nor a whole number can stand in for them.
    q.arc_end = 120.5;
    arc.ApplyProperties(q);

    CMeasure_Axes axes;
    CMeasureProperties r = p;
    r.axis_top = 1;
    r.axis_right = 1;
    r.axis_left = 0;
    r.axis_global_coords = 0;
    axes.ApplyProperties(r);
    axes.SetAxisSpacing(0.5, 2.5, true);

    CMeasure_Rectangle rect_back;
    CMeasure_Circle arc_back;
    CMeasure_Axes axes_back;
    const std::vector<std::string> rect_lines = tool_test::write_record(rect);
    const std::vector<std::string> arc_lines = tool_test::write_record(arc);
    const std::vector<std::string> axes_lines = tool_test::write_record(axes);
    ASSERT_TRUE(tool_test::read_record(rect_back, rect_lines));
    ASSERT_TRUE(tool_test::read_record(arc_back, arc_lines));
    ASSERT_TRUE(tool_test::read_record(axes_back, axes_lines));
    EXPECT_EQ(tool_test::write_record(rect_back), rect_lines);
    EXPECT_EQ(tool_test::write_record(arc_back), arc_lines);
    EXPECT_EQ(tool_test::write_record(axes_back), axes_lines);

    EXPECT_TRUE(rect_back.GetSecondPoint().is_equal(DPoint{7, 3.5}));
    EXPECT_EQ(rect_back.GetHatchStyleIndex(), 4);
    EXPECT_TRUE(rect_back.IsAreaPickable());
    EXPECT_EQ(rect_back.get_line_colour(), plat::rgb(200, 100, 50));
    EXPECT_TRUE(arc_back.IsArc());
    EXPECT_EQ(arc_back.GetArcEnd(), 120.5);
    EXPECT_TRUE(axes_back.GetAxisTop());
    EXPECT_FALSE(axes_back.GetAxisLeft());
    EXPECT_FALSE(axes_back.GetAxisGlobalCoords());
    EXPECT_TRUE(axes_back.GetAxisSpacingFixed());
    EXPECT_EQ(axes_back.GetYAxisSpacing(), 2.5);
    // The first line of a record names the item type.
    EXPECT_NE(rect_lines.front().find("Rectangle"), std::string::npos);
    EXPECT_NE(axes_lines.front().find("Axes"), std::string::npos);
}

// The fill is counted 5 pixels inside the sides, clear of the outline, and must cover that area
// completely. The outline counts ask for more than 90 of about 100 pixels, which leaves room at
// the corners.
TEST(BoxToolsDraw, FilledRectangleShowsItsFillInsideItsOutline) {
    Canvas canvas;
    CMeasure_Rectangle rect;
    CMeasureProperties p;
    p.first_point = {5, 15};
    p.second_point = {15, 5};  // pixels (50, 50) .. (150, 150)
    p.is_filled = 1;
    p.fill_colour = kRed;
    p.line_colour = kNavy;
    rect.ApplyProperties(p);
    rect.draw(canvas.dc, &canvas.mapper);
    save_png(canvas, "rectangle");
    EXPECT_EQ(canvas.count(kRed, {55, 55, 145, 145}), 90 * 90);
    EXPECT_GT(canvas.count(kNavy, {48, 48, 53, 152}), 90);    // left side
    EXPECT_GT(canvas.count(kNavy, {48, 147, 152, 152}), 90);  // bottom side
    // Nothing may be drawn beyond the left and right sides, again with 5 pixels to spare.
    EXPECT_EQ(canvas.not_white({0, 0, 45, 200}), 0);
    EXPECT_EQ(canvas.not_white({155, 0, 200, 200}), 0);
}

// The sides are 6 and 3, so the constraint moves the lower side from y = 15 to y = 12, pixel row
// 80. Drawing has to use the constrained box although NormalizeBox was not called.
TEST(BoxToolsDraw, HatchedRectangleLeavesGapsAndSquareEntryDrawsASquare) {
    Canvas canvas;
    CMeasure_Rectangle rect;
    CMeasureProperties p;
    p.first_point = {2, 18};
    p.second_point = {8, 15};
    p.is_hatched_interior = 1;
    p.hatch_style_index = plat::HS_CROSS;
    p.fill_colour = kGreen;
    rect.ApplyProperties(p);
    rect.SetSquare(true);  // the box becomes (2, 18) .. (8, 12)
    rect.draw(canvas.dc, &canvas.mapper);
    const plat::Rect inner{25, 25, 75, 75};
    const int green = canvas.count(kGreen, inner);
    EXPECT_GT(green, 100);
    // A solid fill would give 2500 pixels; fewer than half of that shows the gaps of the hatch.
    EXPECT_LT(green, 50 * 50 / 2);
    EXPECT_GT(canvas.count(kNavy, {18, 77, 82, 82}), 50);  // the square's bottom at y 12
}

// Both shapes share one canvas without touching: the ellipse ends at pixel row 100 and the arc
// begins at row 120.
TEST(BoxToolsDraw, EllipseFillsItsBoxButNotTheCornersAndAQuarterArcStaysInItsQuadrant) {
    Canvas canvas;
    CMeasure_Circle ellipse;
    CMeasureProperties p;
    p.first_point = {2, 18};
    p.second_point = {18, 10};  // pixels (20, 20) .. (180, 100)
    p.is_filled = 1;
    p.fill_colour = kRed;
    ellipse.ApplyProperties(p);
    ellipse.draw(canvas.dc, &canvas.mapper);

    CMeasure_Circle arc;
    CMeasureProperties q;
    q.first_point = {6, 8};
    q.second_point = {14, 0};  // centre (10, 4): pixel (100, 160)
    q.is_arc = 1;
    q.arc_begin = 0;
    q.arc_end = 90;
    q.line_colour = kGreen;
    arc.ApplyProperties(q);
    arc.draw(canvas.dc, &canvas.mapper);
    save_png(canvas, "circle");

    // A block of 20 by 20 pixels round the ellipse's centre (100, 60), completely filled.
    EXPECT_EQ(canvas.count(kRed, {90, 50, 110, 70}), 400);
    // The inner corner (35, 30) of this block gives (65 / 80)² + (30 / 40)² = 1.22, so the whole
    // block is outside the ellipse.
    EXPECT_EQ(canvas.count(kRed, {20, 20, 35, 30}), 0);
    EXPECT_EQ(canvas.count(kRed, {165, 90, 180, 100}), 0);
    // Counter-clockwise from +x to +y: only the upper right quarter on screen.
    EXPECT_GT(canvas.count(kGreen, {100, 120, 145, 161}), 30);
    EXPECT_EQ(canvas.count(kGreen, {55, 120, 99, 200}), 0);
    EXPECT_EQ(canvas.count(kGreen, {100, 163, 200, 200}), 0);
}

// Axis lines are navy and labels black, so lines and texts can be counted separately even where
// they lie close together.
TEST(BoxToolsDraw, AxesDrawTheirChosenSidesWithTickLabels) {
    Canvas canvas;
    CMeasure_Axes axes;
    CMeasureProperties p;
    p.first_point = {2, 18};
    p.second_point = {18, 4};  // pixels (20, 20) .. (180, 160): two intervals each way
    p.axis_left = 1;
    p.axis_bottom = 1;
    p.line_colour = kNavy;
    axes.ApplyProperties(p);
    axes.draw(canvas.dc, &canvas.mapper);
    save_png(canvas, "axes");
    EXPECT_GT(canvas.count(kNavy, {18, 30, 23, 150}), 110);    // the left axis
    EXPECT_GT(canvas.count(kNavy, {30, 158, 170, 163}), 130);  // the bottom axis
    EXPECT_EQ(canvas.count(kNavy, {30, 17, 170, 23}), 0);      // no top axis
    EXPECT_EQ(canvas.count(kNavy, {177, 30, 183, 150}), 0);    // no right axis
    EXPECT_GT(canvas.count(0, {0, 20, 18, 160}), 5);           // the label "10" left of the box
    EXPECT_GT(canvas.count(0, {20, 163, 180, 200}), 5);        // and below it
    EXPECT_EQ(canvas.not_white({40, 40, 160, 140}), 0);        // nothing in the middle

    // The world box stays 10 units wide in the calls below, so the count follows the device size:
    // 100 pixels at 96 dpi are 1.04 inches and give one interval, 400 are 4.17 inches and give
    // five, 200 are 2.08 inches and give two.
    axes.SetFirstPoint(5, 15);
    axes.SetSecondPoint(15, 5);
    CMeasure_Axes::Scale xs, ys;
    axes.ComputeScales(100, 100, 96, 96, xs, ys);
    EXPECT_EQ(xs.count, 1);
    axes.ComputeScales(400, 200, 96, 96, xs, ys);
    EXPECT_EQ(xs.count, 5);
    EXPECT_EQ(ys.count, 2);
    // With fixed spacing the scale starts at a multiple of the step, before the box's lower edge
    // at 5.
    axes.SetAxisSpacing(2, 4, true);
    axes.ComputeScales(400, 200, 96, 96, xs, ys);
    EXPECT_EQ(xs.step, 2.0);
    EXPECT_EQ(xs.start, 2.0);  // 2 * (trunc(5 / 2) - 1)
    EXPECT_EQ(ys.start, 0.0);  // 4 * (trunc(5 / 4) - 1)
}

// The axes' own scales at real-world coordinates: every label reads back as
// the value of its tick, in plain notation.
TEST(BoxToolsDraw, AxesLabelsFarFromTheOriginReadBackAsTheirTicks) {
    struct Case {
        DPoint first, second;  // the axes' corners
        double margin;         // of the view around them
    };
    // The first box has whole corners; the second has fractions, so its ticks cannot simply be
    // counted from the corner.
    const Case cases[] = {
        {{512300, 4512390}, {512400, 4512330}, 10},
        {{512345.678, 4500060.25}, {512445.678, 4500000.25}, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.first.x);
        RecordingDc dc({1200, 900}, 96);
        GKT_ViewMapper mapper;
        // The box is 100 wide, so with the margins the view is 120 by 90. That has the same
        // proportions as 1200 by 900 pixels and gives 10 pixels per unit on both axes.
        const double width = c.second.x - c.first.x + 2 * c.margin, height = width * 0.75;
        // The world origin is the view's upper left corner, hence the margin is added to the
        // larger y, which is that of the first point.
        mapper.set_world_origin(c.first.x - c.margin, c.first.y + c.margin);
        mapper.set_world_size(width, height);
        mapper.set_device_origin(0, 0);
        mapper.set_device_size(1200, 900);
        mapper.set_dc(&dc);
        CMeasure_Axes axes;
        CMeasureProperties p;
        p.first_point = c.first;
        p.second_point = c.second;
        p.axis_left = 1;
        p.axis_bottom = 1;
        axes.ApplyProperties(p);
        axes.draw(dc, &mapper);
        const plat::Rect box = axes.GetDeviceBox(mapper);
        CMeasure_Axes::Scale xs, ys;
        // Computes the scales again from the device box the tool drew into, so start and step are
        // those behind the labels.
        axes.ComputeScales(box.right - box.left, box.bottom - box.top, 96, 96, xs, ys);
        int along_x = 0, along_y = 0;
        for (const std::string& text : dc.texts()) {
            SCOPED_TRACE(text);
            const char* end = nullptr;
            const double v = plat::parse_double(text.c_str(), &end);
            // The number has to use up the whole text; leftover characters would mean the label is
            // more than a plain value.
            ASSERT_EQ(*end, '\0');
            EXPECT_EQ(text.find('e'), std::string::npos);
            // A y label lies within the box's heights, an x label within its widths.
            const bool is_y = v > 4e6;
            // The x values lie near 5.1e5 and the y values near 4.5e6, so the size alone tells
            // which axis a label belongs to.
            const CMeasure_Axes::Scale& s = is_y ? ys : xs;
            // The label's distance from the start in steps. It must be a whole number; a label
            // rounded to too few digits would fall between two ticks.
            const double k = (v - s.start) / s.step;
            EXPECT_NEAR(k, std::round(k), 1e-6);
            ++(is_y ? along_y : along_x);
        }
        // Without these counts the loop would also pass if no labels had been drawn.
        EXPECT_GE(along_x, 2);
        EXPECT_GE(along_y, 2);
    }
}

}  // namespace
