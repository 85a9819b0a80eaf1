/*
 * Drives plat::Wnd both without a host and attached to a FakeWindowHost, and checks what each call
 * leaves behind. Many tests call the window and then read what the host recorded, such as
 * captures, invalidations and shown menus. The clock tests go the other way: input and time are
 * pushed into the host, and the window's handlers log what arrives. The last two tests need no
 * window; they swap the global queries for mouse buttons and keys and put the earlier ones back,
 * since later tests would otherwise still run theirs.
 */
#include "plat/window.h"

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "plat/image.h"
#include "plat/menu.h"
#include "platform/testing/fake_window_host.h"

namespace {

class PaintRecorder : public plat::Wnd {
public:
    // Compares addresses, so seen turns true only if get_paint_dc() gives the very DC that was
    // passed in, not merely some DC.
    void on_paint(plat::Dc& dc) override { seen = get_paint_dc() == &dc; }
    bool seen = false;
};

TEST(Window, WithoutAHostAnswersEmptyAndDoesNothing) {
    plat::Wnd w;
    EXPECT_TRUE(w.GetClientRect().is_empty());
    EXPECT_FALSE(w.HasCapture());
    // A capture asked for without a host is dropped, not remembered: HasCapture() is still false
    // two lines on.
    w.SetCapture();
    w.Invalidate();
    EXPECT_FALSE(w.HasCapture());
    // With no host there is no offset to add, so the point comes back unchanged.
    EXPECT_EQ(w.ClientToScreen({3, 4}), (plat::Point{3, 4}));
}

TEST(Window, HostAnswersForTheWindow) {
    plat::Wnd w;
    FakeWindowHost host({640, 480}, &w);
    host.set_screen_offset({100, 50});
    EXPECT_EQ(w.GetClientRect(), (plat::Rect{0, 0, 640, 480}));
    // The offset is added on the way out, 3 + 100 = 103 and 4 + 50 = 54, and taken off again by
    // ScreenToClient().
    EXPECT_EQ(w.ClientToScreen({3, 4}), (plat::Point{103, 54}));
    EXPECT_EQ(w.ScreenToClient({103, 54}), (plat::Point{3, 4}));
    w.SetCapture();
    EXPECT_TRUE(w.HasCapture());
    w.ReleaseCapture();
    // The second release finds nothing captured and must not reach the host, which is why
    // release_count() stays at 1.
    w.ReleaseCapture();
    EXPECT_FALSE(w.HasCapture());
    EXPECT_EQ(host.capture_count(), 1);
    EXPECT_EQ(host.release_count(), 1);
    w.SetCursor(23064);
    EXPECT_EQ(host.cursor(), 23064);

    w.Invalidate(false);
    w.InvalidateRect({1, 2, 3, 4}, true);
    // After the rectangle come two flags: whether the whole window was meant, and whether to
    // erase. Invalidate(false) therefore gives the full client rectangle with true, false, and
    // InvalidateRect(..., true) gives its own rectangle with false, true.
    const std::vector<FakeWindowHost::Invalidation> expected = {{{0, 0, 640, 480}, true, false},
                                                               {{1, 2, 3, 4}, false, true}};
    EXPECT_EQ(host.invalidations(), expected);
}

TEST(Window, MovingTheDragFrameInvalidatesOldAndNewWithoutErasing) {
    plat::Wnd w;
    FakeWindowHost host({200, 200}, &w);
    w.move_drag_frame({10, 10, 50, 40}, {1, 1});
    w.move_drag_frame({20, 20, 60, 60}, {1, 1});
    // An empty rectangle takes the frame away. The place it last stood on has to be invalidated
    // too, or its outline would stay on screen.
    w.move_drag_frame({}, {});
    EXPECT_FALSE(w.drag_frame().has_frame());
    EXPECT_TRUE(host.covers({10, 10, 50, 40}));
    EXPECT_TRUE(host.covers({20, 20, 60, 60}));
    // A corner that neither frame touched must stay valid; invalidating the whole window would
    // pass the two checks above but fail here.
    EXPECT_FALSE(host.covers({0, 0, 5, 5}));
    for (const auto& i : host.invalidations()) EXPECT_FALSE(i.erase);
}

TEST(Window, PaintDcIsKnownOnlyDuringThePaint) {
    PaintRecorder w;
    plat::Image image(10, 10);
    plat::CairoDc dc(image);
    // paint() makes the DC known for the length of on_paint() and clears it afterwards, so no
    // pointer to a finished paint's DC is left behind.
    w.paint(dc);
    EXPECT_TRUE(w.seen);
    EXPECT_EQ(w.get_paint_dc(), nullptr);
}

TEST(Window, HostDetachesOnDestruction) {
    plat::Wnd w;
    {
        // The inner scope ends the host before the window. The window outlives it and must not
        // keep a pointer to it.
        FakeWindowHost host({10, 10}, &w);
        EXPECT_EQ(w.host(), &host);
    }
    EXPECT_EQ(w.host(), nullptr);
}

}  // namespace

namespace {

// Records what the host delivers, with the host's clock at the time.
class EventRecorder : public plat::Wnd {
public:
    // Takes a reference to the pointer, not the pointer's value, because the host whose clock it
    // names is built after this window.
    explicit EventRecorder(const FakeWindowHost* const& clock) : clock_(clock) {}

    void on_timer(int id) override {
        log.push_back("timer " + std::to_string(id) + " at " + std::to_string(clock_->now()));
        // Runs after the entry is logged, so a timer that its own hook kills still shows the
        // firing that led to it.
        if (on_timer_hook) on_timer_hook(id);
    }
    void on_hover(plat::Point p, unsigned flags) override {
        log.push_back("hover " + std::to_string(p.x) + "," + std::to_string(p.y) + " flags " + std::to_string(flags) +
                      " at " + std::to_string(clock_->now()));
    }
    void on_leave() override { log.push_back("leave"); }
    void on_mouse(const plat::MouseInput& input) override {
        log.push_back("mouse " + std::to_string(input.point.x) + "," + std::to_string(input.point.y));
    }

    std::vector<std::string> log;
    std::function<void(int)> on_timer_hook;

private:
    // Follows the fixture's pointer at the time of each event. It has to be set before a timer or
    // hover arrives, as those two handlers read the clock through it; on_leave() and on_mouse() do
    // not.
    const FakeWindowHost* const& clock_;
};

// Member order matters here: the window binds to clock, the host takes the window's address, and
// only then can the constructor body point clock at the host. Destruction runs backwards, so the
// host goes while the window still exists.
struct HostFixture {
    const FakeWindowHost* clock = nullptr;
    EventRecorder window{clock};
    FakeWindowHost host{{100, 100}, &window};
    HostFixture() { clock = &host; }
};

TEST(FakeWindowHostClock, TimersFireInTimeOrderUntilKilled) {
    HostFixture f;
    f.window.SetTimer(7, 30);
    f.window.SetTimer(3, 20);
    // A period of 2 is raised to 10, as the log shows: timer 9 fires at 10 and 20.
    f.window.SetTimer(9, 2);  // runs at the shortest period
    f.host.advance(25);
    // At 25 timer 9 is next due at 30. Killing it now removes that firing, and only timers 7 and 3
    // are left in the log from there on.
    f.window.KillTimer(9);
    f.host.advance(35);
    // At a common time the one scheduled first goes first: a timer that has
    // fired is scheduled anew then.
    EXPECT_EQ(f.window.log, (std::vector<std::string>{"timer 9 at 10", "timer 3 at 20", "timer 9 at 20",
                                                      "timer 7 at 30", "timer 3 at 40", "timer 7 at 60",
                                                      "timer 3 at 60"}));
    EXPECT_EQ(f.host.now(), 60);
    EXPECT_TRUE(f.host.timer_running(3));
    EXPECT_FALSE(f.host.timer_running(9));
}

TEST(FakeWindowHostClock, SettingARunningTimerRestartsItAndHandlersMayKillTimers) {
    HostFixture f;
    f.window.SetTimer(1, 50);
    f.host.advance(40);
    f.window.SetTimer(1, 50);  // due again 50 ms from now
    f.window.SetTimer(2, 15);
    // Kills the timer from inside its own handler. Without that, timer 2 would fire again at 70,
    // 85 and so on; the log shows it once, at 55.
    f.window.on_timer_hook = [&](int id) {
        if (id == 2) f.window.KillTimer(2);
    };
    // The clock runs from 40 to 140 and a timer due exactly at the end still fires. Timer 1 was
    // set anew at 40, so it comes at 90 and 140, not at 50.
    f.host.advance(100);
    EXPECT_EQ(f.window.log, (std::vector<std::string>{"timer 2 at 55", "timer 1 at 90", "timer 1 at 140"}));
}

TEST(FakeWindowHostClock, HoverComesOnceAfterTheMouseRests) {
    HostFixture f;
    f.host.send_mouse({plat::MouseInput::Kind::move, {10, 20}, plat::MK_SHIFT});
    f.window.TrackMouseHover();
    EXPECT_TRUE(f.host.hover_pending());
    f.host.advance(300);
    // Moving restarts the wait; a message at the same point does not.
    f.host.send_mouse({plat::MouseInput::Kind::move, {12, 22}, plat::MK_SHIFT});
    f.host.advance(300);
    f.host.send_mouse({plat::MouseInput::Kind::left_down, {12, 22}, plat::MK_LBUTTON});
    f.host.advance(100);
    // The hover came at 700, which is 300 (the last real move) plus the default wait of 400.
    // Another full wait at rest must bring no second one, since a request is used up by its hover.
    f.host.advance(plat::kDefaultHoverTimeMs);
    // The flags are those of the latest message, not of the move that started the wait: MK_LBUTTON
    // is 1, while the move carried MK_SHIFT.
    EXPECT_EQ(f.window.log, (std::vector<std::string>{"mouse 10,20", "mouse 12,22", "mouse 12,22",
                                                      "hover 12,22 flags 1 at 700"}));
    EXPECT_FALSE(f.host.hover_pending());
    // Leaving after a request is reported once, whether or not the hover came.
    f.host.send_leave();
    f.host.send_leave();
    EXPECT_EQ(f.window.log.back(), "leave");
    // Three mouse messages, one hover and one leave; the second send_leave() added nothing.
    EXPECT_EQ(f.window.log.size(), 5u);
}

TEST(FakeWindowHostClock, LeavingBeforeTheHoverCancelsIt) {
    HostFixture f;
    f.window.SetTimer(4, 100);
    f.window.TrackMouseHover();
    f.host.advance(100);  // the timer scheduled first fires first at a common time
    f.host.send_leave();
    f.host.advance(1000);
    // Timer 4 goes on firing through the last 1000 ms, so the log is longer than two lines and
    // only its start is compared exactly.
    ASSERT_GE(f.window.log.size(), 2u);
    EXPECT_EQ(f.window.log[0], "timer 4 at 100");
    EXPECT_EQ(f.window.log[1], "leave");
    for (const std::string& line : f.window.log) EXPECT_EQ(line.find("hover"), std::string::npos) << line;
}

TEST(FakeWindowHost, FocusActiveWindowAndUpdates) {
    plat::Wnd w;
    EXPECT_FALSE(w.HasFocus());
    EXPECT_FALSE(w.IsTopLevelActive()) << "without a host nothing is active";
    FakeWindowHost host({10, 10}, &w);
    EXPECT_FALSE(w.HasFocus());
    w.SetFocus();
    EXPECT_TRUE(w.HasFocus());
    // Focus and the active top-level window are separate states: losing the first leaves the
    // second true.
    host.set_focused(false);
    EXPECT_FALSE(w.HasFocus());
    EXPECT_TRUE(w.IsTopLevelActive());
    host.set_top_level_active(false);
    EXPECT_FALSE(w.IsTopLevelActive());
    w.UpdateWindow();
    w.UpdateWindow();
    // Each UpdateWindow() reaches the host; two in a row are not merged into one.
    EXPECT_EQ(host.update_count(), 2);
}

TEST(FakeWindowHost, PopupMenusAnswerTheScriptWhereTheUserCouldChoose) {
    plat::Wnd w;
    plat::Menu menu;
    menu.append(plat::MF_STRING, 33051, "&Done");
    menu.append(plat::MF_GRAYED, 33052, "&Cancel");
    EXPECT_EQ(w.TrackPopupMenu(menu, {1, 2}), 0) << "no host: nothing chosen";

    FakeWindowHost host({10, 10}, &w);
    // Answers are used up one per menu, in this order, even when the user could not have chosen
    // them. So the second menu takes 33052 and the third takes 99, both giving 0, and the fourth
    // finds the script empty.
    host.answer_popup(33051);
    host.answer_popup(33052);  // greyed: the user cannot choose it
    host.answer_popup(99);     // not in the menu
    EXPECT_EQ(w.TrackPopupMenu(menu, {300, 200}), 33051);
    EXPECT_EQ(w.TrackPopupMenu(menu, {301, 201}), 0);
    EXPECT_EQ(w.TrackPopupMenu(menu, {302, 202}), 0);
    EXPECT_EQ(w.TrackPopupMenu(menu, {303, 203}), 0) << "an empty script cancels";
    // Four menus and not five: the call made before there was a host was never shown.
    ASSERT_EQ(host.shown_menus().size(), 4u);
    EXPECT_EQ(host.shown_menus()[0].screen, (plat::Point{300, 200}));
    EXPECT_EQ(host.shown_menus()[0].answer, 33051);
    EXPECT_EQ(host.shown_menus()[0].menu.item_count(), 2);
    EXPECT_EQ(host.shown_menus()[3].screen, (plat::Point{303, 203}));
}

TEST(Window, NewHandlersDoNothingByDefault) {
    plat::Wnd w;
    // False means the window did not set a cursor itself.
    EXPECT_FALSE(w.on_set_cursor(plat::HTCLIENT, int(plat::MouseInput::Kind::move)));
    w.on_context_menu({1, 1});
    w.on_timer(1);
    w.on_hover({1, 1}, 0);
    w.on_leave();
    w.SetTimer(1, 10);
    w.KillTimer(1);
    w.TrackMouseHover();
    w.SetFocus();
    w.UpdateWindow();
    EXPECT_FALSE(w.HasFocus());
}

}  // namespace

namespace {

TEST(MouseButtons, AreAskedOfTheInstalledQuery) {
    EXPECT_EQ(plat::mouse_buttons_down(), 0u) << "no query: no button is down";
    unsigned held = plat::MK_MBUTTON | plat::MK_SHIFT;
    // The query reads held by reference, so the change below is seen without installing it again.
    // It has to be taken out before held goes out of scope.
    const plat::MouseButtonQuery previous = plat::set_mouse_button_query([&held] { return held; });
    EXPECT_EQ(plat::mouse_buttons_down(), plat::MK_MBUTTON) << "only the buttons";
    held = plat::MK_LBUTTON;
    EXPECT_EQ(plat::mouse_buttons_down(), plat::MK_LBUTTON);
    plat::set_mouse_button_query(previous);
    EXPECT_EQ(plat::mouse_buttons_down(), 0u);
}

TEST(KeyState, AsksTheKeyboardForKeysAndTheButtonsForButtons) {
    EXPECT_FALSE(plat::key_down(plat::VK_SHIFT)) << "no query: no key is down";
    std::vector<int> asked;
    const plat::KeyStateQuery previous_keys = plat::set_key_state_query([&asked](int vk) {
        // Logs each key the query is asked for, so that the check below can prove button codes
        // never reach it.
        asked.push_back(vk);
        return vk == plat::VK_SHIFT;
    });
    const plat::MouseButtonQuery previous_buttons =
        plat::set_mouse_button_query([] { return unsigned{plat::MK_MBUTTON}; });
    EXPECT_TRUE(plat::key_down(plat::VK_SHIFT));
    EXPECT_FALSE(plat::key_down(plat::VK_CONTROL));
    EXPECT_TRUE(plat::key_down(plat::VK_MBUTTON));
    EXPECT_FALSE(plat::key_down(plat::VK_LBUTTON));
    EXPECT_EQ(asked, (std::vector<int>{plat::VK_SHIFT, plat::VK_CONTROL})) << "the keyboard is not asked for buttons";
    plat::set_mouse_button_query(previous_buttons);
    // The installed query refers to the local vector asked and must not stay installed past this
    // test.
    plat::set_key_state_query(previous_keys);
    EXPECT_FALSE(plat::key_down(plat::VK_SHIFT));
}

}  // namespace
