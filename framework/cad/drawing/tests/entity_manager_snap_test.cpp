/*
 * Checks how the entity manager turns a pointer position into a snapped drawing point, and how the
 * snap, grid, tracking, ortho and data tip settings steer that. The first fixture ties a fake
 * window, a mapper and a change recorder to one manager. A test sets options, passes a device
 * point through a pick query or a hover call, then reads the returned point, the snap marker, the
 * reference lines or the recorded hints. The loops that change settings put back their starting
 * state first, because the rows of a table share that manager. The second fixture gives a
 * temporary registry store to managers made inside the tests.
 */
#include "framework/cad/drawing/entity_manager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "framework/cad/drawing/tests/box_entity.h"
#include "framework/core/registry.h"
#include "framework/entities/pick_query.h"
#include "framework/entities/view_mapper.h"
#include "plat/gdi.h"
#include "plat/image.h"
#include "plat/registry_store.h"
#include "plat/window.h"
#include "platform/testing/fake_window_host.h"

namespace {

// Device (x, y) is world (x / 10, 100 - y / 10): one world unit is 10 pixels.
class EntityManagerSnapTest : public ::testing::Test {
protected:
    // The host and the mapper are tied to the same window, so the marker, hover and invalidation
    // checks can compare against its address. The recorder is attached before a test acts, so
    // views.hints holds what the manager has announced since then.
    EntityManagerSnapTest() : host({1000, 1000}, &window) {
        manager.set_document(&views);
        SetUpMapper(mapper);
        mapper.set_window(&window);
    }

    // The manager takes ownership, so the returned pointer is good only while the box is in the
    // drawing. The corners (10, 10) and (20, 20) are device (100, 900) and (200, 800), which the
    // pixel positions in the tests are measured from.
    BoxEntity* add_box() {
        auto* e = new BoxEntity(10, 10, 20, 20);
        manager.add_entity(e, false);
        return e;
    }

    // Members are destroyed in reverse order: the manager goes before the recorder it was given,
    // and the mapper and host before the window they point to. Keep the window first, since the
    // host is built from its address.
    plat::Wnd window;
    FakeWindowHost host;
    ChangeRecorder views;
    GKT_EntityManager manager;
    GKT_ViewMapper mapper;
};

// Compares with a tolerance because the points come out of a pixel to world conversion with
// tenths, which binary floating point cannot hold exactly. On failure both points are printed.
testing::AssertionResult Near(const DPoint& a, const DPoint& b) {
    if (std::abs(a.x - b.x) < 1e-9 && std::abs(a.y - b.y) < 1e-9) return testing::AssertionSuccess();
    return testing::AssertionFailure() << "(" << a.x << ", " << a.y << ") is not (" << b.x << ", " << b.y << ")";
}

// The rows fix the precedence: a vertex comes before an edge and before a grid node, a grid node
// replaces an alignment, and the bare cursor is what remains when nothing is near.
TEST_F(EntityManagerSnapTest, SnapPointCases) {
    struct Case {
        const char* name;
        // 33 turns snapping on and 29 turns it off. Alignment with the candidates still works at
        // 29 as long as ortho is on.
        int snap_mode;
        bool ortho;
        bool grid;
        double spacing;
        bool box;
        // Reference points in world units. With ortho on, {30, 60} pulls a cursor at (50.3, 60.5)
        // to y = 60. A point close to the cursor in both axes is passed over, as {50, 50} is for
        // (50.3, 50.3).
        std::vector<DPoint> candidates;
        plat::Point device;
        DPoint expected;
        int code;
    };
    // The pixel limit is per axis: {111, 889} is world (11.1, 11.1), 11 pixels from the vertex
    // both ways, and snaps; at {112, 889} the x distance is 12, so the point drops to the bottom
    // edge at (11.2, 10). Marker codes add up when two rules apply: 16 for an edge plus 4 for an
    // alignment gives 20, where x = 10 comes from the left edge and y = 15 from the reference
    // point {40, 15}. A free cursor with an alignment gives 1 + 4 = 5.
    const Case cases[] = {
        {"vertex 11 pixels away in both axes", 33, false, false, 1, true, {}, {111, 889}, {10, 10}, 8},
        {"12 pixels in one axis falls back to the edge", 33, false, false, 1, true, {}, {112, 889}, {11.2, 10}, 16},
        {"nearest point on an edge", 33, false, false, 1, true, {}, {150, 905}, {15, 10}, 16},
        {"far from everything", 33, false, false, 1, true, {}, {500, 500}, {50, 50}, 1},
        {"snap off keeps the cursor", 29, false, false, 1, true, {}, {111, 889}, {11.1, 11.1}, 1},
        {"grid node", 33, false, true, 1, false, {}, {503, 497}, {50, 50}, 2},
        {"grid halfway goes to the lower node", 33, false, true, 2, false, {}, {510, 490}, {50, 50}, 2},
        {"entity point before grid", 33, false, true, 1, true, {}, {103, 897}, {10, 10}, 8},
        {"grid replaces an alignment", 33, true, true, 1, false, {{30, 60}}, {503, 400}, {50, 60}, 2},
        {"horizontal alignment", 29, true, false, 1, false, {{30, 60}}, {503, 395}, {50.3, 60}, 5},
        {"vertical alignment", 29, true, false, 1, false, {{30, 60}}, {305, 700}, {30, 30}, 5},
        {"corner of two reference points", 29, true, false, 1, false, {{30, 60}, {70, 20}}, {303, 797}, {30, 20}, 5},
        {"no alignment with a reference point at the cursor", 29, true, false, 1, false, {{50, 50}}, {503, 497},
         {50.3, 50.3}, 1},
        {"alignment meets the snapped edge", 33, true, false, 1, true, {{40, 15}}, {105, 847}, {10, 15}, 20},
        {"vertex snap ends alignment", 33, true, false, 1, true, {{40, 10}}, {103, 898}, {10, 10}, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A box left over from the row before could win over the grid nodes and alignments
        // expected in the next one, so the drawing is emptied and each setting is made anew.
        manager.delete_all();
        manager.set_snap_mode(c.snap_mode);
        manager.set_option(kOptionOrtho, c.ortho ? kActionOn : kActionOff, false);
        manager.set_grid(c.grid ? kGridShown : kGridHidden, false);
        manager.set_grid_spacing(c.spacing, c.spacing);
        if (c.box) add_box();
        GKT_PickQuery query(&mapper, c.device.x, c.device.y);
        query.set_show_marker(true);
        for (const DPoint& p : c.candidates) query.add_candidate(p);
        EXPECT_TRUE(Near(manager.snap_point(&query), c.expected));
        EXPECT_EQ(manager.snap_marker_code(), c.code);
        // The marker sits on the snapped point, not on the cursor, and keeps the window of the
        // query's mapper.
        EXPECT_TRUE(Near(manager.snap_marker_point(), c.expected));
        EXPECT_EQ(manager.snap_marker_window(), &window);
    }
}

// Without a query, or without a mapper to turn pixels into world units, the answer is an undefined
// point. Callers have to test for it with IsUndefinedPoint before using the coordinates.
TEST_F(EntityManagerSnapTest, SnapPointWithoutQueryOrMapper) {
    EXPECT_TRUE(IsUndefinedPoint(manager.snap_point(nullptr)));
    GKT_PickQuery query(nullptr, 10, 10);
    EXPECT_TRUE(IsUndefinedPoint(manager.snap_point(&query)));
}

TEST_F(EntityManagerSnapTest, MarkerOnlyWhenAsked) {
    add_box();
    manager.set_snap_mode(kSnapOn);
    GKT_PickQuery query(&mapper, 101, 899);
    EXPECT_TRUE(Near(manager.snap_point(&query), {10, 10}));
    // The point is snapped to the vertex all the same. Only the marker depends on set_show_marker,
    // so a plain query leaves the code at 0.
    EXPECT_EQ(manager.snap_marker_code(), 0);
}

TEST_F(EntityManagerSnapTest, SelectedEntitiesSnapOnlyWithAllEntities) {
    BoxEntity* box = add_box();
    box->set_state_flag(kStateSelected);
    manager.set_snap_mode(kSnapOn);
    // The grid is shown by default with a spacing of 1, which puts a node at (10, 10) too. Unless
    // it is hidden, the first call would snap there and not show that the selected box was passed
    // over.
    manager.set_grid(kGridHidden, false);
    GKT_PickQuery query(&mapper, 101, 899);
    EXPECT_TRUE(Near(manager.snap_point(&query), {10.1, 10.1}));
    // The same query is used again. With this switch on, the selected box counts too, and its
    // vertex 1 pixel away wins.
    query.set_all_entities(true);
    EXPECT_TRUE(Near(manager.snap_point(&query), {10, 10}));
    EXPECT_EQ(mapper.get_snap_state(), 1);
}

TEST_F(EntityManagerSnapTest, AnchorsOfEditedEntitiesBecomeReferencePoints) {
    BoxEntity* box = add_box();
    // The anchor takes the place of a candidate added by hand: the pointer at (50.3, 60.5) is
    // drawn to y = 60 while x stays as it is.
    box->anchors = {{30, 60}};
    box->selected_vertices = 1;
    manager.set_option(kOptionOrtho, kActionOn, false);
    GKT_PickQuery query(&mapper, 503, 395);
    query.set_include_anchors(true);
    EXPECT_TRUE(Near(manager.snap_point(&query), {50.3, 60}));
    // snap_point itself put the anchor into the query, so a query that includes anchors is changed
    // by the call.
    EXPECT_EQ(query.get_candidate_count(), 1);
}

TEST_F(EntityManagerSnapTest, ReferenceLineCrossingsSnap) {
    manager.set_option(kOptionTracking, kActionOn, false);
    manager.set_snap_mode(kSnapOn);
    manager.set_grid(kGridHidden, false);
    manager.reference_lines().add_point(30, 60);
    manager.reference_lines().add_point(70, 20);
    // The crossing looked for is the column through the first point and the row through the
    // second, x = 30 and y = 20, with the pointer 3 pixels away at (30.3, 20.3). The lines are
    // built after both points are in, for the mapper and client rectangle given here.
    manager.reference_lines().rebuild(mapper, window.GetClientRect());
    GKT_PickQuery query(&mapper, 303, 797);
    query.set_show_marker(true);
    EXPECT_TRUE(Near(manager.snap_point(&query), {30, 20}));
    EXPECT_EQ(manager.snap_marker_code(), kSnapMarkEntityPoint);
}

TEST_F(EntityManagerSnapTest, NearestEntityPointLimits) {
    BoxEntity* box = add_box();
    auto* other = new BoxEntity(30, 30, 40, 40, 100, 8);
    manager.add_entity(other, false);
    // From here the near corner of the second box, (30, 30), is about 1.4 units away and the
    // corner (20, 20) of the first about 12.7. That is far beyond the 11 pixels of snap_point, yet
    // it is still found: this search has no such limit.
    const DPoint at{29, 29};
    struct Case {
        const char* name;
        bool selected_only, skip_selected;
        int type;
        CEntity* excluded;
        CEntity* found;
    };
    box->set_state_flag(kStateSelected);
    // Type 22 matches any type, and the 21 and 20 in the call below do the same for group and draw
    // order. The first box has type 7 and is selected, the second has type 8 and is not, so
    // skipping selected entities of type 7 leaves nothing.
    const Case cases[] = {
        {"nearest of all", false, false, 22, nullptr, other},
        {"other excluded", false, false, 22, other, box},
        {"selected only", true, false, 22, nullptr, box},
        {"skip selected", false, true, 7, nullptr, nullptr},
        {"by type", false, false, 7, nullptr, box},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DPoint out;
        EXPECT_EQ(manager.nearest_entity_point(&mapper, at, out, c.selected_only, c.type, 21, 20, c.skip_selected,
                                               c.excluded, nullptr, nullptr, nullptr, nullptr),
                  c.found);
    }
    // A hidden entity drops out of the search, so the farther box is the answer although the other
    // corner is closer.
    other->hide();
    DPoint out;
    EXPECT_EQ(manager.nearest_entity_point_any(&mapper, at, out, nullptr, nullptr), box);
    EXPECT_TRUE(Near(out, {20, 20}));
}

TEST_F(EntityManagerSnapTest, SnapModeCases) {
    struct Case {
        int start;
        bool toggle;
        int argument;
        int expected;
    };
    // An argument of 32 asks for the next mode. With the toggle off it goes round 29, 30, 31 and
    // back to 29, and 33 stays put; with the toggle on it swaps 29 and 33 and leaves 30 and 31
    // alone. The arguments 28 and 34 lie outside the range and are ignored.
    const Case cases[] = {
        {29, false, 32, 30}, {30, false, 32, 31}, {31, false, 32, 29}, {33, false, 32, 33},
        {29, true, 32, 33},  {33, true, 32, 29},  {30, true, 32, 30},  {31, true, 32, 31},
        {33, false, 28, 33}, {33, false, 34, 33}, {30, false, 29, 29}, {29, false, 31, 31},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.start << (c.toggle ? " toggle " : " cycle ") << c.argument);
        // The start mode is set with the toggle off, so that the toggle under test bears on the
        // second call alone.
        manager.set_grid_snap_toggle(false);
        manager.set_snap_mode(c.start);
        manager.set_grid_snap_toggle(c.toggle);
        manager.set_snap_mode(c.argument);
        EXPECT_EQ(manager.get_snap_mode(), c.expected);
    }
}

TEST_F(EntityManagerSnapTest, LeavingSnapOnResetsTheMarker) {
    manager.set_snap_mode(kSnapOn);
    manager.set_snap_marker({1, 2}, &window, 8);
    // Switching snap off also resets a marker that was already set, so no figure stays behind at a
    // point that is no longer snapped to.
    manager.set_option(kOptionSnap, kActionOff, false);
    EXPECT_EQ(manager.snap_marker_code(), 0);
    EXPECT_FALSE(manager.get_option(kOptionSnap));
    manager.set_option(kOptionSnap, kActionOn, false);
    EXPECT_TRUE(manager.get_option(kOptionSnap));
}

TEST_F(EntityManagerSnapTest, DataTipModeCases) {
    struct Case {
        const char* name;
        int excluded;
        bool developer;
        int start;
        int argument;
        int expected;
    };
    // An argument of 115 asks for the next mode: 116 (off), 117, 118, 119, then 114 if developer
    // tips are allowed, and back to 116. An excluded mode is stepped over, so with 118 excluded
    // 117 goes to 119, and setting it directly is refused.
    const Case cases[] = {
        {"plain set", -1, false, 116, 118, 118},
        {"outside the range", -1, false, 117, 120, 117},
        {"excluded is refused", 118, false, 117, 118, 117},
        {"next from off", -1, false, 116, 115, 117},
        {"next from value is off", -1, false, 119, 115, 116},
        {"next from value is developer when allowed", -1, true, 119, 115, 114},
        {"next from developer is off", -1, true, 114, 115, 116},
        {"next skips the excluded", 118, false, 117, 115, 119},
        {"next skips excluded value", 119, false, 118, 115, 116},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The exclusion of the row before has to be lifted first. The last row starts at 118 right
        // after a row that excluded 118, and that start would be refused.
        manager.set_excluded_data_tip_mode(-1);
        manager.set_data_tip_mode(c.start, false);
        manager.set_excluded_data_tip_mode(c.excluded);
        manager.set_developer_tips_allowed(c.developer);
        // The setter returns the mode that was in force before the call, also when it refuses the
        // new one.
        EXPECT_EQ(manager.set_data_tip_mode(c.argument, false), c.start);
        EXPECT_EQ(manager.get_data_tip_mode(), c.expected);
    }
}

TEST_F(EntityManagerSnapTest, OrthoActions) {
    struct Case {
        bool start;
        int action;
        bool expected;
    };
    // 170 switches on, 171 off and 172 toggles. The unknown action 99 is not ignored: an option
    // that was on ends up off.
    const Case cases[] = {{false, 170, true}, {true, 171, false}, {true, 172, false},
                          {false, 172, true}, {true, 99, false}};
    for (const Case& c : cases) {
        manager.set_option(kOptionOrtho, c.start ? kActionOn : kActionOff, false);
        manager.set_option(kOptionOrtho, c.action, false);
        EXPECT_EQ(manager.get_option(kOptionOrtho), c.expected) << c.action;
    }
}

TEST_F(EntityManagerSnapTest, TrackingOffClearsReferencesAndMarker) {
    manager.set_option(kOptionTracking, kActionOn, false);
    EXPECT_TRUE(manager.reference_lines_enabled());
    manager.reference_lines().add_point(1, 2);
    manager.reference_lines().add_line(0, 0, 5, 5);
    manager.set_snap_marker({1, 2}, &window, 8);
    // Drops the hints of the setup, so that the list checked below holds just those of switching
    // off.
    views.clear();
    manager.set_option(kOptionTracking, kActionToggle, false);
    EXPECT_FALSE(manager.get_option(kOptionTracking));
    EXPECT_FALSE(manager.reference_lines_enabled());
    EXPECT_TRUE(manager.reference_lines().points().empty());
    EXPECT_TRUE(manager.reference_lines().lines().empty());
    EXPECT_EQ(manager.snap_marker_code(), 0);
    // Clearing the points, the lines and the marker makes one announcement in total, with a null
    // hint.
    EXPECT_EQ(views.hints, (std::vector<plat::Object*>{nullptr}));
}

TEST_F(EntityManagerSnapTest, GridSettersAnnounceRealChanges) {
    EXPECT_EQ(manager.grid_code(), kGridShown);
    // These calls repeat the current value or ask for something unknown such as grid code 99.
    // Neither may reach the views, as each hint costs a redraw.
    manager.set_grid(kGridShown, false);
    manager.set_grid(99, false);
    manager.set_grid_spacing(1, 1);
    manager.set_grid_style(9);
    manager.set_grid_colour(0);
    EXPECT_TRUE(views.hints.empty());
    manager.set_grid(kGridToggle, false);
    EXPECT_EQ(manager.grid_code(), kGridHidden);
    manager.set_option(kOptionGrid, kActionOn, false);
    EXPECT_TRUE(manager.get_option(kOptionGrid));
    manager.set_grid_spacing(2, 1);
    manager.set_grid_style(8);
    manager.set_grid_colour(0xFF);
    // One hint for each real change: the toggle, the option, the spacing, the style and the
    // colour. A spacing that differs in one direction alone counts as a change.
    EXPECT_EQ(views.hints.size(), 5u);
    double x = 0, y = 0;
    manager.get_grid_spacing(x, y);
    EXPECT_EQ(x, 2);
    EXPECT_EQ(y, 1);
    EXPECT_EQ(manager.get_grid_style(), 8);
}

TEST_F(EntityManagerSnapTest, OsnapHoverGathersPointsAndLines) {
    add_box();
    EXPECT_FALSE(manager.osnap_hover(&mapper, 103, 897, nullptr, nullptr));  // tracking off
    manager.set_option(kOptionTracking, kActionOn, false);
    // World (10.3, 10.3) is within reach of the vertex (10, 10), and the vertex itself is stored,
    // not the pointer position.
    EXPECT_TRUE(manager.osnap_hover(&mapper, 103, 897, nullptr, nullptr));
    ASSERT_EQ(manager.reference_lines().points().size(), 1u);
    EXPECT_TRUE(Near(manager.reference_lines().points()[0], {10, 10}));
    // World (15, 9.5) is near the bottom edge but far from both its ends, so a line is stored.
    // Both its ends have y = 10, the height of that edge.
    EXPECT_TRUE(manager.osnap_hover(&mapper, 150, 905, nullptr, nullptr));
    ASSERT_EQ(manager.reference_lines().lines().size(), 1u);
    EXPECT_EQ(manager.reference_lines().lines()[0].start.y, 10);
    EXPECT_EQ(manager.reference_lines().lines()[0].end.y, 10);
    // Resting on empty space adds nothing and returns false, but it does not switch tracking off.
    EXPECT_FALSE(manager.osnap_hover(&mapper, 600, 300, nullptr, nullptr));
    EXPECT_TRUE(manager.reference_lines_enabled());
    EXPECT_FALSE(manager.get_segment_snapping());
}

// The guides by the pointer: the two through a vertex rested on, the one
// the pointer follows away from it, none elsewhere; resting again adds no
// second copy.
TEST_F(EntityManagerSnapTest, GuideLinesAreThoseByThePointer) {
    add_box();
    manager.set_option(kOptionTracking, kActionOn, false);
    EXPECT_TRUE(manager.guide_lines_at(mapper, {100, 900}).empty()) << "nothing rested on yet";
    ASSERT_TRUE(manager.osnap_hover(&mapper, 103, 897, nullptr, nullptr));
    // A second rest on the same vertex from another pixel. Both snap to (10, 10), so the points
    // list must not grow.
    ASSERT_TRUE(manager.osnap_hover(&mapper, 101, 899, nullptr, nullptr));
    EXPECT_EQ(manager.reference_lines().points().size(), 1u);
    // Counts the dotted lines alone, as the overlay may hold lines of other styles that are not
    // guides.
    const auto guides = [&](plat::Point at) {
        int dotted = 0;
        for (const plat::OverlayLine& line : manager.guide_lines_at(mapper, at)) dotted += line.style == plat::PS_DOT;
        return dotted;
    };
    EXPECT_EQ(guides({100, 900}), 2) << "on the vertex: its row and its column";
    // The vertex is at device (100, 900), so the pointer is 1 pixel off its row here and 1 pixel
    // off its column in the next check. A guide is followed when near, not just when hit exactly.
    EXPECT_EQ(guides({600, 901}), 1) << "along its row";
    EXPECT_EQ(guides({101, 300}), 1) << "along its column";
    EXPECT_EQ(guides({600, 300}), 0) << "away from both";
    manager.set_option(kOptionTracking, kActionOff, false);
    EXPECT_TRUE(manager.guide_lines_at(mapper, {100, 900}).empty()) << "tracking off";
}

TEST_F(EntityManagerSnapTest, TrackSnapMarkerInvalidatesAndAsksForHover) {
    int hovers = 0;
    manager.set_hover_request([&](plat::Wnd* w) { hovers += w == &window; });
    manager.track_snap_marker(&window, 50, 60, true);
    EXPECT_TRUE(host.invalidations().empty());
    manager.set_option(kOptionTracking, kActionOn, false);
    manager.track_snap_marker(&window, 50, 60, true);
    ASSERT_EQ(host.invalidations().size(), 1u);
    // The rectangle reaches 20 pixels to each side of the pointer: 50 - 20 = 30, 60 - 20 = 40, 50
    // + 20 = 70, 60 + 20 = 80.
    EXPECT_EQ(host.invalidations()[0].rect, (plat::Rect{30, 40, 70, 80}));
    EXPECT_TRUE(host.invalidations()[0].erase);
    manager.track_snap_marker(&window, 50, 60, false);
    EXPECT_EQ(host.invalidations().size(), 1u);
    // The callback counts a request only when it names this window. Three calls made two hover
    // requests but one invalidation, so the two do not go hand in hand.
    EXPECT_EQ(hovers, 2);
}

// Counts each pixel that is not pure white, whatever its colour, so 0 means that nothing was drawn
// on a new image.
int dark_pixels(const plat::Image& image) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) n += image.pixel(x, y) != plat::rgb(255, 255, 255);
    return n;
}

TEST_F(EntityManagerSnapTest, SnapMarkerFigures) {
    // World (5, 95) is device (50, 50).
    struct Case {
        const char* name;
        int code;
        plat::Point dark;
        plat::Point light;
    };
    // Each figure is told by one pixel it must cover and one it must leave white. For the diagonal
    // cross the white one is straight above the centre, where the upright cross has its arm; for
    // the circles it is the centre itself.
    const Case cases[] = {
        {"cross", 1, {50, 36}, {60, 60}},
        {"diagonal cross", 16, {58, 58}, {50, 40}},
        {"large circle", 8, {50, 37}, {50, 50}},
        {"small circle", 2, {42, 50}, {50, 50}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        plat::Image image(100, 100);
        plat::CairoDc dc(image);
        manager.set_snap_marker({5, 95}, &window, c.code);
        manager.draw_snap_marker(dc, &mapper);
        EXPECT_NE(image.pixel(c.dark.x, c.dark.y), plat::rgb(255, 255, 255));
        EXPECT_EQ(image.pixel(c.light.x, c.light.y), plat::rgb(255, 255, 255));
    }
    plat::Image image(100, 100);
    plat::CairoDc dc(image);
    // The figure of code 4 does not surround the marker point: the pixel checked is 15 to the
    // right of (50, 50) and 13 below it.
    manager.set_snap_marker({5, 95}, &window, 4);
    manager.draw_snap_marker(dc, &mapper);
    EXPECT_EQ(image.pixel(65, 63), plat::rgb(255, 0, 0));  // top edge of the square, in red
}

TEST_F(EntityManagerSnapTest, SnapMarkerNotDrawn) {
    plat::Image image(100, 100);
    plat::CairoDc dc(image);
    bool middle = true;
    // The lambda holds the variable by reference, so changing it later changes what the manager
    // sees.
    manager.set_middle_button_query([&] { return middle; });
    manager.set_snap_marker({5, 95}, &window, 1);
    manager.draw_snap_marker(dc, &mapper);
    EXPECT_EQ(dark_pixels(image), 0);
    // While the middle button is down the marker is held back, not dropped, and can be drawn again
    // afterwards.
    EXPECT_EQ(manager.snap_marker_code(), 1);
    // A marker of another window is dropped.
    middle = false;
    plat::Wnd other;
    manager.set_snap_marker({5, 95}, &other, 1);
    manager.draw_snap_marker(dc, &mapper);
    EXPECT_EQ(dark_pixels(image), 0);
    EXPECT_EQ(manager.snap_marker_code(), 0);
}

// With a spacing of 2, device (10, 990) is world (1, 1), halfway between nodes 0 and 2, and goes
// to 0; (30, 970) is (3, 3) and goes to 2, so ties go down and not to an even multiple. One pixel
// further, at 1.1 or 3.1, the upper node wins.
TEST_F(EntityManagerSnapTest, GridNodeHalfwayGoesDown) {
    manager.set_grid_spacing(2, 2);
    struct Case {
        int x, y;
        DPoint node;
    };
    // Device (x, y) is world (x / 10, 100 - y / 10).
    const Case cases[] = {{10, 990, {0, 0}}, {11, 989, {2, 2}}, {30, 970, {2, 2}}, {31, 969, {4, 4}}};
    for (const Case& c : cases) EXPECT_TRUE(Near(manager.grid_node(c.x, c.y, &mapper), c.node)) << c.x;
}

// The folder carries the name of the running test, so tests do not share stored values. It is
// removed before the test as well as after, in case an aborted run left one behind.
class EntityManagerOptionsTest : public ::testing::Test {
protected:
    EntityManagerOptionsTest()
        : folder(std::filesystem::path(testing::TempDir()) /
                 ("em_options_" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()))),
          store(folder) {
        std::filesystem::remove_all(folder);
    }
    ~EntityManagerOptionsTest() override { std::filesystem::remove_all(folder); }

    // The folder must stay declared before the store, which is constructed from it.
    std::filesystem::path folder;
    plat::RegistryStore store;
    const std::string key = "Software\\Orvexa\\Test\\Snap";
};

TEST_F(EntityManagerOptionsTest, SavedOptionsReadBack) {
    {
        // The inner scope destroys the first manager before anything is read, so the values
        // checked below can come from the store alone. The last argument of the setters, true
        // here, is what makes them save.
        GKT_EntityManager manager;
        manager.set_registry_store(&store);
        manager.set_registry_key(key);
        manager.set_option(kOptionSnap, kActionOn, true);
        manager.set_option(kOptionOrtho, kActionOn, true);
        manager.set_option(kOptionTracking, kActionOff, true);
        manager.set_grid(kGridHidden, true);
        manager.set_data_tip_mode(kDataTipMin, true);
    }
    GKT_Registry registry(store);
    ASSERT_TRUE(registry.open_key(key, false, plat::KEY_ALL_ACCESS));
    EXPECT_EQ(registry.read_int("db_Snap", -1), 1);
    EXPECT_EQ(registry.read_int("db_Grid", -1), 0);
    EXPECT_EQ(registry.read_string("DataTipState", ""), "Min");

    GKT_EntityManager manager;
    manager.set_registry_store(&store);
    manager.set_registry_key(key);
    for (int option : {kOptionSnap, kOptionOrtho, kOptionTracking, kOptionGrid, kOptionDataTip})
        manager.load_options(option);
    // Snap is off and the grid on in a new manager, so these two results show that load_options
    // replaced the defaults.
    EXPECT_TRUE(manager.get_option(kOptionSnap));
    EXPECT_TRUE(manager.get_option(kOptionOrtho));
    EXPECT_FALSE(manager.get_option(kOptionTracking));
    EXPECT_FALSE(manager.get_option(kOptionGrid));
    EXPECT_EQ(manager.get_data_tip_mode(), kDataTipMin);
}

TEST_F(EntityManagerOptionsTest, StoredValueReadsAsMaxWhenValueIsExcluded) {
    GKT_Registry registry(store);
    ASSERT_TRUE(registry.open_key(key, true, plat::KEY_ALL_ACCESS));
    // Written straight to the store, since a manager that excludes this mode would refuse to set
    // it.
    registry.write_string("DataTipState", "Value");
    GKT_EntityManager manager;
    manager.set_registry_store(&store);
    manager.set_registry_key(key);
    manager.set_excluded_data_tip_mode(kDataTipValue);
    manager.load_options(kOptionDataTip);
    EXPECT_EQ(manager.get_data_tip_mode(), kDataTipMax);
    // A text that names no mode is no error: the mode is still Max afterwards.
    registry.write_string("DataTipState", "Sideways");
    manager.load_options(kOptionDataTip);
    EXPECT_EQ(manager.get_data_tip_mode(), kDataTipMax);
}

TEST_F(EntityManagerOptionsTest, LoadWithoutKeyChangesNothingAndCreatesNothing) {
    GKT_EntityManager manager;
    manager.set_registry_store(&store);
    manager.load_options(kOptionSnap);  // empty key text
    manager.set_registry_key(key);
    // The key text is set now but the key is not in the store. Loading must keep the defaults,
    // snap off, grid on and data tips off, and must not create the key as a side effect.
    for (int option : {kOptionSnap, kOptionOrtho, kOptionGrid, kOptionDataTip}) manager.load_options(option);
    EXPECT_FALSE(store.key_exists(plat::HKEY_CURRENT_USER, key));
    EXPECT_FALSE(manager.get_option(kOptionSnap));
    EXPECT_TRUE(manager.get_option(kOptionGrid));
    EXPECT_EQ(manager.get_data_tip_mode(), kDataTipOff);
    // Tracking is stored as db_OSnap, easily confused with db_Snap, which belongs to the snap
    // option. An unknown option gives an empty name.
    EXPECT_EQ(GKT_EntityManager::option_registry_name(kOptionTracking), "db_OSnap");
    EXPECT_EQ(GKT_EntityManager::option_registry_name(999), "");
}

}  // namespace
