/*
 * Tests GKT_Event by itself, with no state machine: an event is built, changed through its setters
 * and read back. The first tests fix what each constructor fills in, the middle ones how answers
 * and requests are recorded, and the last ones the exchange with trackers in both directions. Many
 * expected values are written as plain numbers, so a changed constant fails here even if the code
 * still agrees with itself.
 */
#include "framework/cad/interaction/event.h"

#include <gtest/gtest.h>

#include "framework/entities/view_mapper.h"
#include "plat/window.h"

namespace {

TEST(Event, CodeConstructorSetsTheDefaults) {
    GKT_Event e(PROMPT_LINE_PREFIX, GKT_RESULT_NONE);
    EXPECT_EQ(e.get_code(), 416);
    EXPECT_EQ(e.get_result(), 0);
    EXPECT_EQ(e.get_key(), 0);
    EXPECT_EQ(e.get_wheel_delta(), 0);
    EXPECT_EQ(e.get_flags(), 0u);
    // The largest int stands for a missing device point, which leaves (0, 0) usable as a real
    // position.
    EXPECT_EQ(e.get_device_point(), (plat::Point{2147483647, 2147483647}));
    EXPECT_FALSE(e.has_world_point());
    // The defaults ask for nothing: dispatching an event that no handler touched changes neither
    // state nor substate.
    EXPECT_EQ(e.get_requested_state(), GKT_S_STAY);
    EXPECT_EQ(e.get_requested_substate(), GKT_SS_KEEP);
    EXPECT_FALSE(e.is_handled());
    EXPECT_EQ(e.get_cursor(), 50000);
    EXPECT_TRUE(e.is_replace());
    EXPECT_FALSE(e.is_repeat());
    EXPECT_EQ(e.get_repeat_count(), 0);
    EXPECT_TRUE(e.get_prompt_text().empty());
    EXPECT_EQ(e.get_prompt_id(), 0);
    EXPECT_EQ(e.get_window(), nullptr);
    EXPECT_EQ(e.get_mapper(), nullptr);
    EXPECT_EQ(e.get_client_dc(), nullptr);
}

TEST(Event, InputConstructorsCarryTheirFields) {
    plat::Wnd view;
    // A second window, so that mixing up the cursor's window with the view would show.
    plat::Wnd other;
    GKT_ViewMapper mapper;

    GKT_Event key(&view, &mapper, KEY_DOWN, 37);
    EXPECT_EQ(key.get_key(), 37);
    EXPECT_EQ(key.get_window(), &view);
    EXPECT_EQ(key.get_mapper(), &mapper);
    // The input constructors take no result; this is the one they set themselves.
    EXPECT_EQ(key.get_result(), GKT_RESULT_RETURN);

    GKT_Event mouse(&view, &mapper, LEFT_BUTTON_DOWN, plat::MK_LBUTTON | plat::MK_SHIFT, 12, 34);
    EXPECT_EQ(mouse.get_device_point(), (plat::Point{12, 34}));
    EXPECT_TRUE(mouse.has_flags(plat::MK_LBUTTON));
    EXPECT_TRUE(mouse.has_flags(plat::MK_LBUTTON | plat::MK_SHIFT));
    // One matching bit is not enough: has_flags wants all the bits it is given.
    EXPECT_FALSE(mouse.has_flags(plat::MK_LBUTTON | plat::MK_CONTROL));

    GKT_Event cursor(&view, &mapper, SET_CURSOR, &other, 1, 512);
    EXPECT_EQ(cursor.get_cursor_window(), &other);
    EXPECT_EQ(cursor.get_hit_test(), 1);
    EXPECT_EQ(cursor.get_mouse_message(), 512);
    EXPECT_EQ(cursor.get_device_point().x, GKT_Event::kNoPoint);
}

TEST(Event, WheelDeltaReadsAsSigned16Bits) {
    struct Case {
        int raw;
        int expected;
    };
    // Only the low 16 bits count, read as signed: 0xFF88 is 65416, and 65416 - 65536 = -120. In
    // 0x10078 the bit above them is dropped, which leaves 0x78 = 120.
    for (const Case c : {Case{120, 120}, Case{-240, -240}, Case{0xFF88, -120}, Case{0x10078, 120}}) {
        GKT_Event e(nullptr, nullptr, MOUSE_WHEEL, 0u, 5, 6, c.raw);
        EXPECT_EQ(e.get_wheel_delta(), c.expected) << c.raw;
    }
}

TEST(Event, AnswersMarkTheEventHandled) {
    GKT_Event text(PROMPT_LINE_PREFIX, 0);
    text.set_prompt_text("Enter point");
    EXPECT_TRUE(text.is_handled());
    EXPECT_EQ(text.get_prompt_text(), "Enter point");

    GKT_Event menu(CONTEXT_MENU, 1);
    menu.set_prompt(22026, "Cancel");
    EXPECT_TRUE(menu.is_handled());
    EXPECT_EQ(menu.get_prompt_id(), 22026);
    EXPECT_EQ(menu.get_prompt_text(), "Cancel");

    GKT_Event cursor(SET_CURSOR, 1);
    cursor.set_cursor(50006);
    EXPECT_TRUE(cursor.is_handled());
    EXPECT_EQ(cursor.get_cursor(), 50006);
    // Withdrawing the mark passes the event on to the parent state but keeps the cursor chosen so
    // far.
    cursor.set_handled(false);
    EXPECT_FALSE(cursor.is_handled());
    EXPECT_EQ(cursor.get_cursor(), 50006);
}

TEST(Event, RequestsStoreStateSubstateAndReplaceFlag) {
    GKT_Event e(LEFT_BUTTON_DOWN, 1);
    e.go_to_state(10007, GKT_SS_KEEP);
    EXPECT_TRUE(e.is_handled());
    // A cleared replace flag makes the machine lay the new state over the current one instead of
    // unwinding the stack first.
    EXPECT_FALSE(e.is_replace());
    EXPECT_EQ(e.get_requested_state(), 10007);

    e.stay_with_substate(GKT_SS_SECOND);
    // The later request wins completely: the flag is set again and the state asked for above is
    // forgotten.
    EXPECT_TRUE(e.is_replace());
    EXPECT_EQ(e.get_requested_state(), GKT_S_STAY);
    EXPECT_EQ(e.get_requested_substate(), GKT_SS_SECOND);

    e.finish_to_idle(GKT_RESULT_COMPLETED);
    EXPECT_EQ(e.get_result(), 2);
    EXPECT_EQ(e.get_requested_state(), GKT_S_IDLE);
    EXPECT_EQ(e.get_requested_substate(), GKT_SS_FIRST);

    // The call returns the new count, so a handler can tell how often it has already asked.
    EXPECT_EQ(e.request_repeat(), 1);
    EXPECT_EQ(e.request_repeat(), 2);
    EXPECT_TRUE(e.is_repeat());
    // Sets each request to something other than its default, so that the reset below has something
    // to clear.
    e.go_to_state(10007, GKT_SS_NEXT);
    e.reset_request();
    EXPECT_FALSE(e.is_handled());
    EXPECT_FALSE(e.is_repeat());
    EXPECT_TRUE(e.is_replace());
    EXPECT_EQ(e.get_requested_state(), GKT_S_STAY);
    EXPECT_EQ(e.get_requested_substate(), GKT_SS_KEEP);
    // The count has to survive the reset, as the machine's limit on repeats relies on it growing
    // from pass to pass. The result survives too.
    EXPECT_EQ(e.get_repeat_count(), 2);
    EXPECT_EQ(e.get_result(), 2);
}

TEST(Event, WorldPointIsDefinedWhenNeitherCoordinateIsMax) {
    GKT_Event e(MOUSE_MOVE, 1);
    // One coordinate at DBL_MAX is enough to make the point undefined, the same rule
    // parse_coordinates applies to its reference.
    e.set_world_point({1.5, DBL_MAX});
    EXPECT_FALSE(e.has_world_point());
    e.set_world_point({1.5, -2.0});
    EXPECT_TRUE(e.has_world_point());
    EXPECT_EQ(e.get_world_point().y, -2.0);
}

TEST(Event, FillsATrackerEvent) {
    plat::Wnd view;
    GKT_ViewMapper mapper;
    GKT_Event key(&view, &mapper, KEY_DOWN, 39);
    const GKT_TrackerEvent k = key.to_tracker_event();
    // The code is translated into the tracker's own set, while key, window and mapper are passed
    // through unchanged.
    EXPECT_EQ(k.code, GKT_TRACK_KEY_DOWN);
    EXPECT_EQ(k.key, 39);
    EXPECT_EQ(k.window, &view);
    EXPECT_EQ(k.mapper, &mapper);

    GKT_Event mouse(&view, &mapper, MIDDLE_BUTTON_DOWN, plat::MK_MBUTTON, 7, 8);
    const GKT_TrackerEvent m = mouse.to_tracker_event();
    EXPECT_EQ(m.code, GKT_TRACK_MIDDLE_BUTTON_DOWN);
    EXPECT_EQ(m.point, (plat::Point{7, 8}));
}

TEST(Event, AppliesATrackerAnswer) {
    struct Case {
        const char* what;
        GKT_TrackerAnswer answer;
        bool handled;
        int state;
        int substate;
    };
    // The first two rows carry the same numbers and differ only in the taken flag, which shows
    // that the flag decides the handled mark. In the last row 20004 moves only the substate, to
    // GKT_SS_SECOND, and the state stays.
    const Case cases[] = {
        {"not taken", {false, 10001, 20001}, false, GKT_S_STAY, GKT_SS_KEEP},
        {"taken", {true, 10001, 20001}, true, GKT_S_STAY, GKT_SS_KEEP},
        {"back to base", {true, 10003, 20002}, true, GKT_S_IDLE, GKT_SS_FIRST},
        {"pop", {true, 10002, 20001}, true, GKT_S_POP, GKT_SS_KEEP},
        {"next corner", {true, 10001, 20004}, true, GKT_S_STAY, GKT_SS_SECOND},
    };
    for (const Case& c : cases) {
        GKT_Event e(LEFT_BUTTON_DOWN, 1);
        e.apply(c.answer);
        EXPECT_EQ(e.is_handled(), c.handled) << c.what;
        EXPECT_EQ(e.get_requested_state(), c.state) << c.what;
        EXPECT_EQ(e.get_requested_substate(), c.substate) << c.what;
        // Replace must remain set: the machine carries out GKT_S_POP only through
        // apply_transition, and without the flag it would push that value as a state.
        EXPECT_TRUE(e.is_replace()) << c.what;
    }

    GKT_Event marked(LEFT_BUTTON_DOWN, 1);
    marked.set_handled(true);
    // Applying a default answer must not take back a mark set earlier by a handler.
    marked.apply(GKT_TrackerAnswer{});
    EXPECT_TRUE(marked.is_handled());
}

}  // namespace
