/*
 * Drives a GKT_PolylineInput the way clicks and mouse moves would, then checks the resulting
 * vertices, modes, label texts and pixels. Outside arc input the last vertex is the rubber one
 * that follows the mouse, so n fixed vertices normally give a count of n + 1. Arcs and circles go
 * through set_arc_input, begin_arc and update_arc in that order, and a completed one returns the
 * input to line mode. Drawing tests render into an in-memory image and count pixels in rectangles
 * that only the expected line or label should touch.
 */
#include "framework/entities/polyline_input.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "framework/core/units.h"
#include "framework/entities/hook_table.h"
#include "framework/entities/tests/render_canvas.h"
#include "framework/entities/view_mapper.h"
#include "plat/gdi.h"
#include "plat/image.h"

namespace {

using entity_test::Canvas;

std::vector<DPoint> points_of(const CPolyLine& line) {
    std::vector<DPoint> out;
    for (int i = 0; i < line.get_vertex_count(); ++i) out.push_back(line.get_vertex_point(i));
    return out;
}

// The size check returns from this helper at once, so the loop never indexes past the shorter
// list. The calling test still carries on after such a failure.
void expect_points(const CPolyLine& line, const std::vector<DPoint>& expected) {
    const std::vector<DPoint> actual = points_of(line);
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_NEAR(actual[i].x, expected[i].x, 1e-9) << "vertex " << i;
        EXPECT_NEAR(actual[i].y, expected[i].y, 1e-9) << "vertex " << i;
    }
}

// A fresh input with the fixed vertices entered one click at a time.
void enter(GKT_PolylineInput& input, const std::vector<DPoint>& clicks) {
    // Starting from reset lets a test call enter again on the same input without vertices left
    // over from the previous run.
    input.reset();
    for (const DPoint& p : clicks) input.add_vertex(p);
}

TEST(PolylineInput, StartsHiddenInProgressAndResetShowsOneRubberVertex) {
    GKT_PolylineInput input;
    EXPECT_FALSE(input.is_visible());
    EXPECT_TRUE(input.is_in_progress());
    EXPECT_EQ(input.get_vertex_count(), 0);
    EXPECT_TRUE(IsUndefinedPoint(input.get_last_fixed()));

    input.reset();
    EXPECT_TRUE(input.is_visible());
    EXPECT_TRUE(input.is_line_mode());
    expect_points(input, {{0, 0}});
    EXPECT_FALSE(input.can_undo());
    EXPECT_FALSE(input.can_start_arc());
}

TEST(PolylineInput, RubberVertexFollowsTheMouseAndClicksFixIt) {
    GKT_PolylineInput input;
    enter(input, {{1, 1}});
    // The click fixes the rubber vertex at (1, 1) and appends a new one on the same spot, so the
    // point appears twice until the mouse moves.
    expect_points(input, {{1, 1}, {1, 1}});
    input.move_rubber_vertex({4, 2});
    expect_points(input, {{1, 1}, {4, 2}});
    input.move_rubber_vertex({5, 3});
    expect_points(input, {{1, 1}, {5, 3}});
    input.add_vertex({5, 3});
    expect_points(input, {{1, 1}, {5, 3}, {5, 3}});
    EXPECT_NEAR(input.get_last_fixed().x, 5.0, 0.0);
    EXPECT_TRUE(input.can_start_arc());

    // A click on the last fixed vertex adds nothing and records no step.
    const int snapshots = input.get_snapshot_count();
    // The offset of 1e-12 shows that the comparison with the last fixed vertex has a tolerance. A
    // double click with tiny jitter must not produce a zero-length segment.
    input.add_vertex({5, 3 + 1e-12});
    EXPECT_EQ(input.get_vertex_count(), 3);
    EXPECT_EQ(input.get_snapshot_count(), snapshots);
}

TEST(PolylineInput, FixPointAndEditsOfTheLastVertices) {
    GKT_PolylineInput input;
    // No reset comes first: fix_point has to cope with an input that has no vertices yet, and
    // still leaves a fixed vertex plus a rubber one.
    input.fix_point({1, 0});
    expect_points(input, {{1, 0}, {1, 0}});
    input.fix_point({2, 0});
    expect_points(input, {{1, 0}, {2, 0}, {2, 0}});
    input.move_rubber_vertex({3, 3});
    // The rubber position (3, 3) is given up: the vertex being entered is fixed on the first point
    // (1, 0), and the new rubber vertex starts there too.
    input.fix_at_first();
    expect_points(input, {{1, 0}, {2, 0}, {1, 0}, {1, 0}});
    input.remove_last_fixed();
    expect_points(input, {{1, 0}, {2, 0}, {1, 0}});
    input.move_rubber_vertex({9, 9});
    // The rubber vertex goes back onto the vertex before it, so (9, 9) becomes (2, 0) and the
    // count stays at 3.
    input.replace_last_vertex();
    expect_points(input, {{1, 0}, {2, 0}, {2, 0}});
    // Unlike add_vertex, none of these edits records a snapshot, so there is nothing to undo after
    // them.
    EXPECT_EQ(input.get_snapshot_count(), 0);

    GKT_PolylineInput empty;
    // With no vertices at all, each of these calls must leave the input empty instead of reaching
    // for a last element.
    empty.set_last_vertex({1, 1});
    empty.remove_last_fixed();
    empty.replace_last_vertex();
    EXPECT_EQ(empty.get_vertex_count(), 0);
}

TEST(PolylineInput, UndoStepsBackOneClickAtATime) {
    GKT_PolylineInput input;
    enter(input, {{1, 1}});
    ASSERT_TRUE(input.can_undo());
    // undo_step returns the mode that is in force after the step, here line mode with only the
    // rubber vertex left.
    EXPECT_EQ(input.undo_step(), kInputModeLine);
    expect_points(input, {{0, 0}});

    enter(input, {{1, 1}, {2, 2}, {3, 1}});
    input.move_rubber_vertex({7, 7});
    // Moving the rubber vertex to (7, 7) is not a step of its own. The first undo takes back the
    // click on (3, 1) and puts the rubber vertex on (2, 2), the last vertex still fixed.
    input.undo_step();
    expect_points(input, {{1, 1}, {2, 2}, {2, 2}});
    input.undo_step();
    expect_points(input, {{1, 1}, {1, 1}});
    input.undo_step();
    expect_points(input, {{0, 0}});
    EXPECT_FALSE(input.can_undo());
    // With the history used up, another undo is harmless: it reports line mode and leaves the
    // vertices as they are.
    EXPECT_EQ(input.undo_step(), kInputModeLine);
    expect_points(input, {{0, 0}});
}

TEST(PolylineInput, ClosingByMeetingTheFirstPoint) {
    GKT_PolylineInput input;
    input.reset();
    // The second argument says whether closing applies already. With true is_closed answers true,
    // while set_closed(true, false) further down leaves it false.
    input.set_closed(true, true);
    EXPECT_TRUE(input.is_closed());
    EXPECT_TRUE(input.get_apply_closed());
    for (DPoint p : {DPoint{0, 0}, DPoint{4, 0}, DPoint{4, 3}}) input.add_vertex(p);
    EXPECT_TRUE(input.can_finish());
    EXPECT_FALSE(input.meets_first());
    input.add_vertex({0, 0});
    EXPECT_TRUE(input.meets_first());
    // The vertices still end on the first point, but in lines-only mode that does not count as
    // meeting it.
    input.set_lines_only(true);
    EXPECT_FALSE(input.meets_first());
    input.set_lines_only(false);

    // An open input finishes one vertex earlier than a closed one.
    GKT_PolylineInput open;
    enter(open, {{0, 0}, {1, 0}});
    EXPECT_TRUE(open.can_finish());
    // Two fixed vertices are enough for an open line but not for a closed one, which could finish
    // above with three.
    open.set_closed(true, false);
    EXPECT_FALSE(open.can_finish());
    EXPECT_FALSE(open.is_closed());
    EXPECT_FALSE(open.get_apply_closed());
    open.close_once(true);
    EXPECT_FALSE(open.is_closed());  // the closed-input flag was already set
    // close_once takes effect only while the closed-input flag is clear, so the flag has to be
    // dropped before the second call can close the line.
    open.clear_closed();
    open.close_once(true);
    EXPECT_TRUE(open.is_closed());
    EXPECT_TRUE(open.is_closed_input());
}

TEST(PolylineInput, TargetReceivesTheFixedVerticesAndIsGivenUp) {
    GKT_PolylineInput input;
    EXPECT_EQ(input.take_target(), nullptr);
    input.set_target(std::make_unique<CPolyLine>());
    enter(input, {{0, 0}, {2, 0}, {2, 2}});
    input.move_rubber_vertex({5, 5});
    // Ownership moves to the caller, which is why later calls answer null. The target gets the
    // three fixed vertices but not the rubber vertex at (5, 5).
    std::unique_ptr<CPolyLine> target = input.take_target();
    ASSERT_NE(target, nullptr);
    expect_points(*target, {{0, 0}, {2, 0}, {2, 2}});
    EXPECT_EQ(input.get_target(), nullptr);
    EXPECT_EQ(input.take_target(), nullptr);
}

TEST(PolylineInput, ArcThroughThreePoints) {
    GKT_PolylineInput input;
    enter(input, {{0, 0}});
    GKT_ArcOptions options;
    options.segment_count = 4;
    // Entering arc mode drops the rubber vertex, leaving just (0, 0). The arc starts at that
    // vertex, index 0, which is also the only anchor.
    input.set_arc_input(options);
    EXPECT_TRUE(input.is_arc_input());
    EXPECT_FALSE(input.is_circle_input());
    EXPECT_EQ(input.get_arc_start(), 0);
    expect_points(input, {{0, 0}});
    ASSERT_EQ(input.get_anchor_count(), 1);
    EXPECT_NEAR(input.get_anchor(0).x, 0.0, 0.0);

    input.begin_arc({1, 1}, true);
    EXPECT_EQ(input.get_mode(), kInputModeArcPointFixed);
    EXPECT_EQ(input.get_anchor_count(), 0);  // three-point arcs snap to nothing here
    // With false the end point is only previewed and the mode stays; the same call with true
    // completes the arc.
    input.update_arc({2, 0}, false);
    EXPECT_EQ(input.get_mode(), kInputModeArcPointFixed);
    input.update_arc({2, 0}, true);
    EXPECT_TRUE(input.is_line_mode());
    EXPECT_EQ(input.get_arc_start(), -1);

    // Start, four steps ending at the end point, and the new rubber vertex.
    ASSERT_EQ(input.get_vertex_count(), 6);
    // The circle through (0, 0), (1, 1) and (2, 0) has centre (1, 0) and radius 1. Four steps of
    // 45 degrees over the upper half put vertex 2 at the top, (1, 1).
    for (int i = 0; i < 5; ++i) {
        const DPoint p = input.get_vertex_point(i);
        EXPECT_NEAR(std::hypot(p.x - 1.0, p.y), 1.0, 1e-9) << i;
        EXPECT_GE(p.y, -1e-9) << i;
        EXPECT_EQ(input.get_vertex(i).get_flag_word(), kVertexFlagsFromPoint);
    }
    EXPECT_NEAR(input.get_vertex_point(2).y, 1.0, 1e-9);
    EXPECT_NEAR(input.get_last_fixed().x, 2.0, 1e-9);
    EXPECT_NEAR(input.get_vertex_point(5).x, 2.0, 1e-9);

    // Three calls led here, so three undos lead back: first the end point, then the point on the
    // arc, then arc mode itself, which brings the rubber vertex back.
    EXPECT_EQ(input.undo_step(), kInputModeArcPointFixed);
    EXPECT_EQ(input.get_arc_start(), 0);
    EXPECT_EQ(input.undo_step(), kInputModeArcStarted);
    expect_points(input, {{0, 0}});
    EXPECT_EQ(input.undo_step(), kInputModeLine);
    expect_points(input, {{0, 0}, {0, 0}});
}

TEST(PolylineInput, ArcByCentreAndSweepIsCompleteAfterOneClick) {
    GKT_PolylineInput input;
    enter(input, {{2, 0}});
    GKT_ArcOptions options;
    options.arc_construction = 2;
    // The click gives the centre (0, 0) and the fixed vertex (2, 0) gives radius 2. A sweep of 90
    // degrees in two segments turns 45 degrees at a time, through (1.414, 1.414) to (0, 2), with
    // no end point left to ask for.
    options.sweep = 90.0;
    options.segment_count = 2;
    input.set_arc_input(options);
    input.begin_arc({0, 0}, true);
    EXPECT_TRUE(input.is_line_mode());
    expect_points(input, {{2, 0}, {std::sqrt(2.0), std::sqrt(2.0)}, {0, 2}, {0, 2}});
}

TEST(PolylineInput, ArcNeedsAFixedVertex) {
    GKT_PolylineInput input;
    input.reset();
    // After reset there is only the rubber vertex, so an arc has nowhere to start. The request is
    // ignored and the input stays in line mode.
    input.set_arc_input(GKT_ArcOptions{});
    EXPECT_TRUE(input.is_line_mode());
    expect_points(input, {{0, 0}});
}

TEST(PolylineInput, FullCircleEnteredByItsPoints) {
    struct Case {
        int construction;
        std::vector<DPoint> clicks;
        DPoint centre;
        double radius;
    };
    // The options' radius of 2 decides the first case only. In the second the clicks are 3 and 4
    // apart along the axes, which gives radius 5.
    const Case cases[] = {
        {0, {{5, 5}}, {5, 5}, 2.0},          // centre and the options' radius: one click
        {1, {{1, 1}, {4, 5}}, {1, 1}, 5.0},  // centre and a point on the circle
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.construction);
        GKT_PolylineInput input;
        enter(input, {{9, 9}});
        GKT_ArcOptions options;
        options.circle = true;
        options.circle_construction = c.construction;
        options.radius = 2.0;
        options.segment_count = 8;
        input.set_arc_input(options);
        EXPECT_TRUE(input.is_circle_input());
        // A circle does not continue from an earlier vertex: the fixed (9, 9) is discarded, so
        // there is no anchor and no point to snap to.
        EXPECT_EQ(input.get_vertex_count(), 0);
        EXPECT_EQ(input.get_anchor_count(), 0);
        EXPECT_TRUE(IsUndefinedPoint(input.get_nearest_point_in_view(nullptr, 0, 0)));
        input.begin_arc(c.clicks[0], true);
        if (c.clicks.size() > 1) {
            EXPECT_EQ(input.get_mode(), kInputModeArcPointFixed);
            input.update_arc(c.clicks[1], true);
        }
        EXPECT_TRUE(input.is_line_mode());
        // Eight segments closed on themselves need nine points, the first one repeated at the end.
        ASSERT_GE(input.get_vertex_count(), 9);
        for (int i = 0; i < input.get_vertex_count(); ++i) {
            const DPoint p = input.get_vertex_point(i);
            EXPECT_NEAR(std::hypot(p.x - c.centre.x, p.y - c.centre.y), c.radius, 1e-9) << i;
        }
        // Closed on itself, with the rubber vertex on the last point.
        const int last = input.get_last_index();
        EXPECT_TRUE(input.get_vertex_point(0).is_equal(input.get_vertex_point(last - 1)));
        EXPECT_TRUE(input.get_vertex_point(last).is_equal(input.get_vertex_point(last - 1)));
    }
}

TEST(PolylineInput, MirrorAndCloseReflectsAboutTheFirstToLastLine) {
    GKT_PolylineInput input;
    enter(input, {{0, 0}, {1, 1}, {2, 0}});
    ASSERT_TRUE(input.can_close());
    // The mirror line runs from (0, 0) to (2, 0), so (1, 1) is reflected to (1, -1). The first
    // point is then added again to close the shape, followed by the rubber vertex.
    input.close_input();
    expect_points(input, {{0, 0}, {1, 1}, {2, 0}, {1, -1}, {0, 0}, {0, 0}});
    // Mirrored vertices are visible but carry the data index -1.
    EXPECT_EQ(input.get_vertex(3).data_index, -1);
    EXPECT_EQ(input.get_vertex(3).visible, 1);

    // Several vertices end up in reverse order after the last fixed one.
    enter(input, {{0, 0}, {1, 2}, {3, 3}, {4, 0}});
    input.close_input();
    expect_points(input, {{0, 0}, {1, 2}, {3, 3}, {4, 0}, {3, -3}, {1, -2}, {0, 0}, {0, 0}});

    GKT_PolylineInput lines;
    enter(lines, {{0, 0}, {1, 1}, {2, 0}});
    lines.set_lines_only(true);
    // In lines-only mode nothing is mirrored or added: three fixed vertices and the rubber one
    // remain.
    lines.close_input();
    EXPECT_EQ(lines.get_vertex_count(), 4);
}

TEST(PolylineInput, NearestPointSkipsTheVertexBeingEntered) {
    GKT_PolylineInput input;
    enter(input, {{0, 0}, {4, 0}});
    input.move_rubber_vertex({4, 4});
    Canvas canvas;
    // The cursor is 0.1 from the rubber vertex at (4, 4), which would win if it took part, and the
    // input would then snap to itself.
    const DPoint near = input.get_nearest_point_in_view(&canvas.mapper, 4.0, 3.9);
    EXPECT_FALSE(near.is_equal({4, 4}));
    for (int i = 0; i < input.get_vertex_count(); ++i) EXPECT_FALSE(input.is_vertex_selected(i));
}

// A 400 x 400 pixel view of world 0..20, 20 pixels a unit, in Metric MPa.
struct LabelView {
    plat::Image image{400, 400, plat::rgb(255, 255, 255)};
    plat::CairoDc dc{image};
    // The image, device context and units stand before the mapper that is given their addresses or
    // draws through them, so they are built first and destroyed last.
    GKT_Units units{kUnitsMetricMPa};
    GKT_ViewMapper mapper;

    LabelView() {
        mapper.attach(nullptr, &units, nullptr, nullptr, "View");
        // The origin is the top left corner, since world y grows upwards while pixel rows grow
        // downwards: (x, y) lands on pixel (20 x, 400 - 20 y).
        mapper.set_world_origin(0.0, 20.0);
        mapper.set_world_size(20.0, 20.0);
        mapper.set_device_origin(0, 0);
        mapper.set_device_size(400, 400);
        mapper.set_dc(&dc);
    }
    std::vector<std::string> texts(GKT_PolylineInput& input) {
        plat::Font font;
        font.height = -11;
        dc.SelectObject(font);
        std::vector<std::string> out;
        for (const auto& label : input.layout_input_labels(dc, &mapper).labels) out.push_back(label.text);
        return out;
    }
};

TEST(PolylineInput, LiveLabelTexts) {
    struct Case {
        const char* what;
        std::vector<DPoint> fixed;
        DPoint rubber;
        bool dimensions;
        bool coordinates;
        std::vector<std::string> texts;
    };
    // From (1, 1) to (5, 4) is 4 across and 3 up: length 5 and slope atan(3/4) = 36.9 degrees.
    // Once there is an earlier segment, the angle between the two is labelled as well, 180 degrees
    // for a straight continuation. A segment of 0.5 units covers just 10 pixels, so its dimensions
    // are left out while its coordinates stay.
    const Case cases[] = {
        {"length and slope", {{1, 1}}, {5, 4}, true, false, {"L = 5m", "36.9\xC2\xB0"}},
        {"coordinates only", {{1, 1}}, {5, 4}, false, true, {"(5, 4)"}},
        {"rounded coordinates", {{1, 1}}, {2.34567, 1.2}, false, true, {"(2.346, 1.2)"}},
        {"rounded slope", {{1, 1}}, {7, 2}, true, false, {"L = 6.08m", "9.5\xC2\xB0"}},
        {"straight continuation", {{1, 1}, {5, 1}}, {9, 1}, true, false, {"L = 4m", "180\xC2\xB0"}},
        {"right turn", {{1, 1}, {5, 1}}, {5, 5}, true, false, {"L = 4m", "90\xC2\xB0", "90\xC2\xB0"}},
        {"acute turn", {{1, 1}, {9, 1}}, {1, 9}, true, false,
         {"L = 11.31m", "45\xC2\xB0", "45\xC2\xB0"}},
        {"too short on screen", {{1, 1}}, {1.5, 1}, true, true, {"(1.5, 1)"}},
        {"no fixed vertex", {}, {3, 3}, true, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LabelView view;
        GKT_PolylineInput input;
        enter(input, c.fixed);
        // enter leaves a rubber vertex even without clicks. Removing it makes the input really
        // empty, so moving the rubber vertex and laying out labels are tested without any vertex.
        if (c.fixed.empty()) input.remove_all_vertices();
        input.move_rubber_vertex(c.rubber);
        input.set_show_dimensions(c.dimensions);
        input.set_show_coordinates(c.coordinates);
        EXPECT_EQ(view.texts(input), c.texts);
    }
}

TEST(PolylineInput, ArcAndCircleLabelTexts) {
    LabelView view;
    GKT_PolylineInput input;
    input.set_show_dimensions(true);
    input.set_show_coordinates(true);
    enter(input, {{1, 1}});
    GKT_ArcOptions options;
    input.set_arc_input(options);
    input.begin_arc({3, 3}, true);
    // The arc from (1, 1) over (3, 3) to (5, 1) has centre (3, 1) and radius 2. Passing false
    // keeps it a preview, so the end point can be moved again below.
    input.update_arc({5, 1}, false);
    EXPECT_EQ(view.texts(input),
              (std::vector<std::string>{"(3, 1)", "r = 2 m", "angle = 180\xC2\xB0"}));
    // The arc starts at 180 degrees and runs clockwise over the top. Ending at -45 degrees sweeps
    // 180 + 45 = 225, and ending at +45 degrees below sweeps 180 - 45 = 135.
    input.update_arc({3 + std::sqrt(2.0), 1 - std::sqrt(2.0)}, false);
    EXPECT_EQ(view.texts(input)[2], "angle = 225\xC2\xB0");
    input.update_arc({3 + std::sqrt(2.0), 1 + std::sqrt(2.0)}, false);
    EXPECT_EQ(view.texts(input)[2], "angle = 135\xC2\xB0");

    GKT_PolylineInput circle;
    circle.set_show_dimensions(true);
    circle.reset();
    options.circle = true;
    options.circle_construction = 1;
    // Unlike an arc, a circle is accepted without a fixed vertex. Its labels are the centre and
    // the radius, with no angle.
    circle.set_arc_input(options);
    circle.begin_arc({10, 10}, true);
    circle.update_arc({13, 14}, false);
    EXPECT_EQ(view.texts(circle), (std::vector<std::string>{"(10, 10)", "r = 5 m"}));
}

TEST(PolylineInput, DrawsTheRubberBandThroughTheMapper) {
    Canvas canvas;
    GKT_PolylineInput input;
    // Markers are switched off so that the pixel counts reflect the line alone.
    input.set_show_vertex_markers(false);
    enter(input, {{1, 1}});
    input.move_rubber_vertex({8, 1});
    input.draw(canvas.dc, &canvas.mapper);
    // World y 1 is pixel row 90; the band runs from x 10 to 80.
    EXPECT_GT(canvas.not_white({20, 88, 70, 93}), 40);
    EXPECT_EQ(canvas.not_white({0, 0, 100, 80}), 0);

    input.move_rubber_vertex({1, 8});
    // A fresh canvas is needed because the first still holds the old band. The new one runs up
    // pixel column 10, from row 90 to row 20.
    Canvas moved;
    input.draw(moved.dc, &moved.mapper);
    EXPECT_EQ(moved.not_white({20, 88, 70, 93}), 0);
    EXPECT_GT(moved.not_white({8, 20, 13, 80}), 40);
}

// Answers the input colour query with red and leaves queries with other ids untouched, so they
// stay unanswered.
struct RedHook : GKT_ViewOptionsBase {
    void answer_query(GKT_HookQuery& query) override {
        if (query.query_id != kInputColourQuery) return;
        query.colour = plat::rgb(255, 0, 0);
        query.answered = true;
    }
};

TEST(PolylineInput, HookChoosesTheColourOfItsOwnLine) {
    Canvas canvas;
    RedHook hook;
    canvas.mapper.own_hooks().set_slot(&hook, 0);
    GKT_PolylineInput input;
    input.set_show_vertex_markers(false);
    enter(input, {{1, 5}});
    input.move_rubber_vertex({9, 5});
    input.draw(canvas.dc, &canvas.mapper);
    // World y 5 is pixel row 50 and the line spans x 10 to 90, so the 60 pixel wide strip must be
    // mostly pure red.
    EXPECT_GT(canvas.count(plat::rgb(255, 0, 0), {20, 48, 80, 53}), 40);
}

TEST(PolylineInput, TargetDrawsTheInputOpenUntilClosingApplies) {
    // Returns the number of drawn pixels in a square crossed by the closing diagonal only; the two
    // entered sides run along row 90 and column 80, outside it.
    auto draw_closing = [](bool apply) {
        Canvas canvas;
        GKT_PolylineInput input;
        auto target = std::make_unique<CPolyLine>();
        target->set_show_vertex_markers(false);
        target->set_closed(true);
        input.set_target(std::move(target));
        input.set_closed(true, apply);
        enter(input, {{1, 1}, {8, 1}, {8, 8}});
        input.draw(canvas.dc, &canvas.mapper);
        // Even when the line is drawn open, the target's own closed flag must still be set
        // afterwards.
        EXPECT_TRUE(input.get_target()->is_closed());
        // The closing segment runs from the rubber vertex (8, 8) to (1, 1).
        return canvas.not_white({30, 40, 60, 70});
    };
    EXPECT_EQ(draw_closing(false), 0);
    EXPECT_GT(draw_closing(true), 10);
}

TEST(PolylineInput, LabelsAreDrawnInLightGrey) {
    // The count without labels serves as the baseline, so the second check can put the large rise
    // down to the label text.
    auto grey_pixels = [](bool dimensions) {
        LabelView view;
        GKT_PolylineInput input;
        input.set_show_vertex_markers(false);
        input.set_show_dimensions(dimensions);
        enter(input, {{2, 2}});
        input.move_rubber_vertex({14, 11});
        input.draw(view.dc, &view.mapper);
        int n = 0;
        for (int y = 0; y < 400; ++y) {
            for (int x = 0; x < 400; ++x) {
                const plat::Colour c = view.image.pixel(x, y);
                const int r = int(c & 0xFF);
                // Equal channels mean grey. The range from 0x91 to 0xEF leaves out both the white
                // background and the dark core of the line.
                if (r > 0x90 && r < 0xF0 && int(c >> 8 & 0xFF) == r && int(c >> 16 & 0xFF) == r) ++n;
            }
        }
        return n;
    };
    EXPECT_LT(grey_pixels(false), 20);  // the line's own edge shading
    EXPECT_GT(grey_pixels(true), 200);
}

}  // namespace
