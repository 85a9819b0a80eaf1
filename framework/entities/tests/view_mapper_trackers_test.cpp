/*
 * Exercises the mouse and key trackers of a view mapper against a fake window host: rubber band,
 * zoom box, pan drag and zoom drag. A tracker is fed button, move and key codes with device
 * positions, and the tests then read three things: the mapper's world window, the window's drag
 * frame, and the capture and repaint requests recorded by the host. A drag begins with a button
 * press, and its state stays in the mapper between calls, so the order of calls within a test
 * matters. Some trackers are also driven through event objects, whose answers say whether the
 * event was handled and which state comes next.
 */
#include "framework/entities/view_mapper.h"

#include <gtest/gtest.h>

#include "plat/image.h"
#include "platform/testing/fake_window_host.h"

namespace {

// An 800 x 600 view showing (0, 150)-(200, 0): 4 pixels per unit.
class ViewMapperTrackersTest : public ::testing::Test {
protected:
    // The world origin is the top left corner and world y grows upwards, so device (x, y) is world
    // (x / 4, 150 - y / 4). Both the view and the world window are 4:3, which gives the two axes
    // the same scale. The expected numbers in the tests rest on this.
    void SetUp() override {
        mapper.attach(&window, nullptr, nullptr, nullptr, "View");
        mapper.fit_to_window(&window, nullptr);
        mapper.set_world_origin(0.0, 150.0);
        mapper.set_world_size(200.0, 150.0);
    }

    void expect_window(DPoint origin, DPoint size) {
        EXPECT_NEAR(mapper.get_world_origin().x, origin.x, 1e-9);
        EXPECT_NEAR(mapper.get_world_origin().y, origin.y, 1e-9);
        EXPECT_NEAR(mapper.get_world_size().x, size.x, 1e-9);
        EXPECT_NEAR(mapper.get_world_size().y, size.y, 1e-9);
    }
    void expect_unchanged() { expect_window({0.0, 150.0}, {200.0, 150.0}); }

    // One matching request is enough, wherever it stands among those recorded since the last
    // clear_invalidations().
    bool erased_all() const {
        for (const FakeWindowHost::Invalidation& i : host.invalidations())
            if (i.whole && i.erase) return true;
        return false;
    }

    // Points the event at the fixture's own window and mapper, because the static trackers find
    // the mapper through the event. Key steps can leave the position at (0, 0).
    GKT_TrackerEvent event(int code, int x = 0, int y = 0, int key = 0) {
        GKT_TrackerEvent e;
        e.code = code;
        e.key = key;
        e.point = {x, y};
        e.window = &window;
        e.mapper = &mapper;
        return e;
    }

    // The window is declared before the host because the host is constructed with its address; it
    // is also destroyed after the host and the mapper.
    plat::Wnd window;
    FakeWindowHost host{{800, 600}, &window};
    GKT_ViewMapper mapper;
};

constexpr int DOWN = GKT_TRACK_LEFT_BUTTON_DOWN, UP = GKT_TRACK_LEFT_BUTTON_UP, MOVE = GKT_TRACK_MOUSE_MOVE;
// These codes go straight to the mapper's own trackers. The event forms get GKT_TRACK_KEY_DOWN
// instead, with key 13 for Enter or 27 for Escape.
constexpr int ESC = GKT_TRACK_ESCAPE_KEY, ENTER = GKT_TRACK_ENTER_KEY;

TEST_F(ViewMapperTrackersTest, RubberBandClickGivesThePoint) {
    EXPECT_EQ(mapper.track_rubber_band(DOWN, &window, 100, 80), GKT_ViewMapper::kNoRect);
    EXPECT_EQ(mapper.track_rubber_band(MOVE, &window, 112, 68), GKT_ViewMapper::kNoRect);  // 12: no drag yet
    EXPECT_FALSE(mapper.is_rubber_band_dragging());
    EXPECT_FALSE(host.has_capture());
    // Without a drag the release gives an empty rectangle at the press position (100, 80), not at
    // the release position (112, 68).
    EXPECT_EQ(mapper.track_rubber_band(UP, &window, 112, 68), (plat::Rect{100, 80, 100, 80}));
    EXPECT_EQ(mapper.track_rubber_band(MOVE, &window, 300, 300), GKT_ViewMapper::kNoRect);
}

TEST_F(ViewMapperTrackersTest, RubberBandDragGivesTheNormalisedRectangle) {
    mapper.track_rubber_band(DOWN, &window, 200, 150);
    mapper.track_rubber_band(MOVE, &window, 187, 150);  // 13 pixels: the drag starts
    EXPECT_TRUE(mapper.is_rubber_band_dragging());
    EXPECT_TRUE(host.has_capture());
    // The move that starts the drag draws nothing yet; the frame appears with the next move.
    EXPECT_FALSE(window.drag_frame().has_frame());

    mapper.track_rubber_band(MOVE, &window, 120, 100);
    EXPECT_EQ(window.drag_frame().frame(), (plat::Rect{120, 100, 200, 150}));
    EXPECT_TRUE(host.covers({120, 100, 200, 150}));
    // Cleared so that the old frame's area counts as covered only if the next move asks for it
    // again.
    host.clear_invalidations();
    mapper.track_rubber_band(MOVE, &window, 140, 90);
    // Old and new frames are repainted without erasing.
    EXPECT_TRUE(host.covers({120, 100, 200, 150}));
    EXPECT_TRUE(host.covers({140, 90, 200, 150}));
    // This has to be checked before the button goes up, since the release asks for a full repaint
    // with erasing.
    for (const auto& i : host.invalidations()) EXPECT_FALSE(i.erase);

    EXPECT_EQ(mapper.track_rubber_band(UP, &window, 140, 90), (plat::Rect{140, 90, 200, 150}));
    EXPECT_FALSE(host.has_capture());
    EXPECT_FALSE(window.drag_frame().has_frame());
    EXPECT_TRUE(erased_all());
}

TEST_F(ViewMapperTrackersTest, RubberBandEscapeDropsTheDrag) {
    mapper.track_rubber_band(DOWN, &window, 200, 150);
    mapper.track_rubber_band(MOVE, &window, 250, 200);
    mapper.track_rubber_band(MOVE, &window, 260, 210);
    EXPECT_EQ(mapper.track_rubber_band(ESC, &window, 0, 0), GKT_ViewMapper::kNoRect);
    EXPECT_FALSE(host.has_capture());
    EXPECT_FALSE(window.drag_frame().has_frame());
    EXPECT_TRUE(host.covers({200, 150, 260, 210}));
    // Escape has already ended the tracking, so the release that follows must not report a
    // rectangle or a click.
    EXPECT_EQ(mapper.track_rubber_band(UP, &window, 260, 210), GKT_ViewMapper::kNoRect);
}

TEST_F(ViewMapperTrackersTest, ZoomBoxShowsTheBoxOfTheTwoCorners) {
    EXPECT_FALSE(mapper.track_zoom_box(DOWN, &window, 100, 100, nullptr));
    EXPECT_TRUE(mapper.is_zoom_box_tracking());
    EXPECT_TRUE(host.has_capture());
    EXPECT_FALSE(mapper.track_zoom_box(MOVE, &window, 300, 250, nullptr));
    EXPECT_EQ(window.drag_frame().frame(), (plat::Rect{100, 100, 300, 250}));

    // The second corner is a second press, not a release. The call returns true once the zoom is
    // done, and false while a corner is still awaited.
    EXPECT_TRUE(mapper.track_zoom_box(DOWN, &window, 300, 250, nullptr));
    EXPECT_FALSE(mapper.is_zoom_box_tracking());
    EXPECT_FALSE(host.has_capture());
    EXPECT_FALSE(window.drag_frame().has_frame());
    EXPECT_TRUE(erased_all());
    // Device (100, 100)-(300, 250) was world (25, 125)-(75, 87.5).
    const DPoint tl = mapper.device_to_world(0, 0), br = mapper.device_to_world(800, 600);
    EXPECT_NEAR(tl.x, 25.0, 1e-9);
    EXPECT_NEAR(tl.y, 125.0, 1e-9);
    EXPECT_NEAR(br.x, 75.0, 1e-9);
    EXPECT_NEAR(br.y, 87.5, 1e-9);
}

TEST_F(ViewMapperTrackersTest, ZoomBoxNeedsSixPixelsEachWay) {
    mapper.track_zoom_box(DOWN, &window, 100, 100, nullptr);
    struct Case {
        const char* name;
        int x, y;
    };
    // The distance must be reached on both axes: (105, 300) is 200 pixels away in y but only 5 in
    // x. A refused corner keeps the first corner and the tracking alive.
    const Case refused[] = {{"same point", 100, 100}, {"5 in x", 105, 300}, {"5 in y", 300, 95}};
    for (const Case& c : refused) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(mapper.track_zoom_box(DOWN, &window, c.x, c.y, nullptr));
        EXPECT_TRUE(mapper.is_zoom_box_tracking());
        expect_unchanged();
    }
    // Enter takes a corner like a click; the corners come in any order.
    EXPECT_TRUE(mapper.track_zoom_box(ENTER, &window, 92, 94, nullptr));
    EXPECT_NEAR(mapper.device_to_world(0, 0).x, 23.0, 1e-9);
    EXPECT_NEAR(mapper.device_to_world(800, 600).y, 125.0, 1e-9);
}

TEST_F(ViewMapperTrackersTest, ZoomBoxEscapeLeavesTheViewAsItWasWithoutTrace) {
    // What the last full paint showed: a blue square on white.
    plat::Image scene(800, 600);
    {
        plat::CairoDc dc(scene);
        dc.FillSolidRect({150, 150, 250, 250}, plat::rgb(0, 0, 255));
    }
    // The kept picture is what paint() later puts back under the frame, so the frame can be
    // removed without drawing the scene again.
    window.drag_frame().keep_paint(scene);

    mapper.track_zoom_box(DOWN, &window, 100, 100, nullptr);
    mapper.track_zoom_box(MOVE, &window, 200, 200, nullptr);
    mapper.track_zoom_box(MOVE, &window, 300, 260, nullptr);
    {
        plat::Image shown(800, 600);
        plat::CairoDc dc(shown);
        window.drag_frame().paint(dc);
        // The point lies on x = 100, between the frame's top and bottom and outside the blue
        // square, so only the frame can make it differ.
        EXPECT_NE(shown.pixel(100, 180), scene.pixel(100, 180));  // the frame's left edge
    }

    host.clear_invalidations();
    EXPECT_TRUE(mapper.track_zoom_box(ESC, &window, 0, 0, nullptr));
    EXPECT_FALSE(mapper.is_zoom_box_tracking());
    EXPECT_FALSE(host.has_capture());
    expect_unchanged();
    EXPECT_TRUE(host.covers({100, 100, 300, 260}));

    // Filled with a colour the scene doesn't contain, so a sampled pixel that paint() leaves
    // untouched shows up as a difference.
    plat::Image shown(800, 600, plat::rgb(1, 2, 3));
    plat::CairoDc dc(shown);
    window.drag_frame().paint(dc);
    for (int y = 0; y < 600; y += 2)
        for (int x = 0; x < 800; x += 2) ASSERT_EQ(shown.pixel(x, y), scene.pixel(x, y)) << x << "," << y;

    // Not tracking: Escape is answered and changes nothing.
    EXPECT_TRUE(mapper.track_zoom_box(ESC, &window, 0, 0, nullptr));
}

TEST_F(ViewMapperTrackersTest, ZoomWindowStateReadsTheEvent) {
    struct Step {
        GKT_TrackerEvent e;
        bool handled;
        int state;
    };
    // The steps share one mapper and run in order. The release after the first press isn't handled
    // and sets no corner, so the box stays open until Enter supplies (300, 250).
    const Step steps[] = {
        {event(DOWN, 100, 100), true, 10001},
        {event(MOVE, 200, 200), true, 10001},
        {event(GKT_TRACK_KEY_DOWN, 0, 0, 'A'), false, 10001},
        {event(UP, 300, 250), false, 10001},
        {event(GKT_TRACK_KEY_DOWN, 300, 250, 13), true, 10003},  // Enter: the second corner
    };
    for (const Step& s : steps) {
        const GKT_TrackerAnswer a = mapper.track_zoom_window(s.e, nullptr);
        EXPECT_EQ(a.handled, s.handled) << s.e.code;
        EXPECT_EQ(a.state, s.state) << s.e.code;
    }
    EXPECT_NEAR(mapper.device_to_world(0, 0).x, 25.0, 1e-9);

    // The zoom is already finished here, yet Escape is still handled and gives the same state as
    // Enter did.
    const GKT_TrackerAnswer esc = mapper.track_zoom_window(event(GKT_TRACK_KEY_DOWN, 0, 0, 27), nullptr);
    EXPECT_TRUE(esc.handled);
    EXPECT_EQ(esc.state, 10003);
    EXPECT_EQ(esc.substate, 20001);
}

TEST_F(ViewMapperTrackersTest, PanDragKeepsTheGrabbedPointUnderTheCursor) {
    EXPECT_FALSE(mapper.track_pan_drag(DOWN, &window, 400, 300));
    EXPECT_TRUE(host.has_capture());
    host.clear_invalidations();
    EXPECT_FALSE(mapper.track_pan_drag(MOVE, &window, 440, 320));
    // 40 pixels right and 20 down are 10 and 5 units. The origin moves the opposite way in x, 0 -
    // 10, and up in y, 150 + 5, so that world (100, 75) follows the cursor.
    expect_window({-10.0, 155.0}, {200.0, 150.0});
    EXPECT_EQ(mapper.world_to_device({100.0, 75.0}), (plat::Point{440, 320}));
    ASSERT_FALSE(host.invalidations().empty());
    EXPECT_FALSE(host.invalidations().back().erase);

    mapper.track_pan_drag(MOVE, &window, 360, 300);
    expect_window({10.0, 150.0}, {200.0, 150.0});
    EXPECT_FALSE(mapper.track_pan_drag(UP, &window, 360, 300));
    EXPECT_FALSE(mapper.is_panning());
    EXPECT_FALSE(host.has_capture());
    // After the release a move must no longer pan.
    mapper.track_pan_drag(MOVE, &window, 0, 0);
    expect_window({10.0, 150.0}, {200.0, 150.0});
}

TEST_F(ViewMapperTrackersTest, PanEscapeDuringADragPutsTheViewBack) {
    // The middle button starts a pan drag just as the left one does.
    mapper.track_pan_drag(GKT_TRACK_MIDDLE_BUTTON_DOWN, &window, 400, 300);
    mapper.track_pan_drag(MOVE, &window, 500, 100);
    EXPECT_TRUE(mapper.track_pan_drag(ESC, &window, 500, 100));
    expect_unchanged();
    EXPECT_FALSE(host.has_capture());
    EXPECT_FALSE(mapper.is_panning());
}

TEST_F(ViewMapperTrackersTest, PanStateTakesArrowKeysAndEndsOnEnterEscapeOrMiddleUp) {
    struct Step {
        const char* name;
        GKT_TrackerEvent e;
        bool handled;
        int state;
        DPoint origin;
    };
    // Each step starts from the view the previous one left. An arrow key shifts by a twentieth of
    // the world window: 200 / 20 = 10 units across, 150 / 20 = 7.5 up or down. Enter and Escape
    // come after the middle button is up, so there is no drag to undo and the origin stays at -5.
    const Step steps[] = {
        {"left arrow: drawing moves left", event(GKT_TRACK_KEY_DOWN, 0, 0, 37), true, 10001, {10.0, 150.0}},
        {"right arrow", event(GKT_TRACK_KEY_DOWN, 0, 0, 39), true, 10001, {0.0, 150.0}},
        {"up arrow: drawing moves up", event(GKT_TRACK_KEY_DOWN, 0, 0, 38), true, 10001, {0.0, 142.5}},
        {"down arrow", event(GKT_TRACK_KEY_DOWN, 0, 0, 40), true, 10001, {0.0, 150.0}},
        {"another key", event(GKT_TRACK_KEY_DOWN, 0, 0, 'P'), false, 10001, {0.0, 150.0}},
        {"middle down", event(GKT_TRACK_MIDDLE_BUTTON_DOWN, 400, 300), true, 10001, {0.0, 150.0}},
        {"move", event(MOVE, 420, 300), true, 10001, {-5.0, 150.0}},
        {"middle up pops the pan state", event(GKT_TRACK_MIDDLE_BUTTON_UP, 420, 300), true, 10002, {-5.0, 150.0}},
        {"Enter returns to the base", event(GKT_TRACK_KEY_DOWN, 0, 0, 13), true, 10003, {-5.0, 150.0}},
        {"Escape returns to the base", event(GKT_TRACK_KEY_DOWN, 0, 0, 27), true, 10003, {-5.0, 150.0}},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        const GKT_TrackerAnswer a = GKT_ViewMapper::track_pan(s.e);
        EXPECT_EQ(a.handled, s.handled);
        EXPECT_EQ(a.state, s.state);
        EXPECT_NEAR(mapper.get_world_origin().x, s.origin.x, 1e-9);
        EXPECT_NEAR(mapper.get_world_origin().y, s.origin.y, 1e-9);
    }
    EXPECT_FALSE(host.has_capture());
}

TEST_F(ViewMapperTrackersTest, ZoomDragUpZoomsInAndDownZoomsOut) {
    struct Case {
        const char* name;
        int y;
        double scale;
    };
    // Half the height of drag gives a factor of 3.
    const Case cases[] = {{"up 150", 150, 0.5}, {"up 300", 0, 1.0 / 3.0}, {"down 150", 450, 2.0}, {"none", 300, 1.0}};
    mapper.zoom_drag(DOWN, &window, 400, 300);
    EXPECT_TRUE(host.has_capture());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(mapper.zoom_drag(MOVE, &window, 400, c.y));
        EXPECT_NEAR(mapper.get_world_size().x, 200.0 * c.scale, 1e-9);
        // The press was at the middle of the view, world (100, 75), and that point must stay in
        // place at every scale.
        const DPoint centre = mapper.device_to_world(400, 300);
        EXPECT_NEAR(centre.x, 100.0, 1e-9);
        EXPECT_NEAR(centre.y, 75.0, 1e-9);
    }
    mapper.zoom_drag(MOVE, &window, 400, 150);
    EXPECT_FALSE(mapper.zoom_drag(UP, &window, 400, 150));
    EXPECT_FALSE(host.has_capture());
    EXPECT_FALSE(mapper.zoom_drag(MOVE, &window, 400, 0));
    EXPECT_NEAR(mapper.get_world_size().x, 100.0, 1e-9);
}

TEST_F(ViewMapperTrackersTest, ZoomDragEscapeGivesBackTheStartingView) {
    mapper.zoom_drag(DOWN, &window, 400, 300);
    mapper.zoom_drag(MOVE, &window, 400, 100);
    // The event form works on the same drag state in the mapper, so it can end a drag that
    // zoom_drag() began.
    const GKT_TrackerAnswer a = GKT_ViewMapper::track_zoom_drag(event(GKT_TRACK_KEY_DOWN, 400, 100, 27));
    EXPECT_TRUE(a.handled);
    EXPECT_EQ(a.state, 10003);
    expect_unchanged();
    EXPECT_FALSE(host.has_capture());
    EXPECT_FALSE(mapper.is_zoom_dragging());

    // Enter keeps the zoom.
    mapper.zoom_drag(DOWN, &window, 400, 300);
    mapper.zoom_drag(MOVE, &window, 400, 150);
    EXPECT_TRUE(mapper.zoom_drag(ENTER, &window, 400, 150));
    EXPECT_NEAR(mapper.get_world_size().x, 100.0, 1e-9);
}

TEST_F(ViewMapperTrackersTest, ZoomDragDoesNothingInAWindowUnder11PixelsHigh) {
    host.set_client_size({800, 10});
    mapper.zoom_drag(DOWN, &window, 400, 5);
    // With a height of 600 these 5 pixels would already zoom by about 1.03, so an unchanged view
    // shows that the small height is what counts.
    mapper.zoom_drag(MOVE, &window, 400, 0);
    expect_unchanged();
}

// One mapper can have all four trackers active at once, and a single end_tracking() call must
// clear them and release the capture. None of the steps before it alters the world window, so the
// final check shows that the later move no longer pans.
TEST_F(ViewMapperTrackersTest, EndTrackingStopsEveryTracker) {
    mapper.track_rubber_band(DOWN, &window, 0, 0);
    mapper.track_rubber_band(MOVE, &window, 50, 50);
    mapper.track_zoom_box(DOWN, &window, 10, 10, nullptr);
    mapper.track_zoom_box(MOVE, &window, 100, 100, nullptr);
    mapper.track_pan_drag(DOWN, &window, 10, 10);
    mapper.zoom_drag(DOWN, &window, 10, 10);
    ASSERT_TRUE(host.has_capture());
    mapper.end_tracking(&window);
    EXPECT_FALSE(host.has_capture());
    EXPECT_FALSE(mapper.is_rubber_band_dragging());
    EXPECT_FALSE(mapper.is_zoom_box_tracking());
    EXPECT_FALSE(mapper.is_panning());
    EXPECT_FALSE(mapper.is_zoom_dragging());
    EXPECT_FALSE(window.drag_frame().has_frame());
    mapper.track_pan_drag(MOVE, &window, 300, 300);
    expect_unchanged();
}

TEST_F(ViewMapperTrackersTest, TrackersWithoutAWindowChangeNothing) {
    EXPECT_FALSE(mapper.track_zoom_box(DOWN, nullptr, 10, 10, nullptr));
    EXPECT_FALSE(mapper.is_zoom_box_tracking());
    GKT_TrackerEvent e = event(DOWN, 10, 10);
    e.window = nullptr;
    // The event is still answered as handled, although without a window no tracking starts.
    EXPECT_TRUE(mapper.track_zoom_window(e, nullptr).handled);
    EXPECT_FALSE(mapper.is_zoom_box_tracking());
    EXPECT_FALSE(mapper.zoom_drag(DOWN, nullptr, 10, 10));
    EXPECT_FALSE(mapper.is_zoom_dragging());
}

}  // namespace
