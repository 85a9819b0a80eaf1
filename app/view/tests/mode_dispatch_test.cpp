// The interactive modes: the mode table, the dispatcher's rules and how the
// view routes its input through the running mode.
#include "app/view/mode_table.h"

#include <cfloat>
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "app/product_resources.h"
#include "app/view/tests/view_fixture.h"
#include "framework/cad/interaction/event.h"
#include "framework/cad/view/frame_services.h"
#include "framework/cad/view/view_cad.h"
#include "framework/entities/point_entity.h"
#include "model/objects/boundaries/bound_external.h"
#include "model/objects/boundaries/tests/boundary_fixtures.h"
#include "platform/testing/fake_window_host.h"
#include "plat/command.h"
#include "plat/resources.h"

namespace {

constexpr double kX0 = 500000.0, kY0 = 4500000.0;

// What a mode answered: the request's text or cursor, or nothing.
struct Answer {
    bool taken = false;
    std::string text;
    int cursor = 0;
};

class ModeDispatchTest : public ModelViewFixture {
protected:
    ModeDispatchTest() : ModelViewFixture("mode_dispatch") {}

    std::string prompt_text() {
        const auto* label = toolkit.frames().at(0)->dialog_bar(QV_IDD_PROMPT_BAR)->control(QV_IDC_PROMPT_LABEL);
        return label ? label->text : std::string("no label");
    }
    void set_mode(int code, int sub_state = 0) {
        doc().mode = code;
        doc().mode_state = sub_state;
    }
    Answer ask(int code) {
        GKT_Event event(code, 0);
        Answer answer;
        answer.taken = view().DispatchModeEvent(event);
        answer.text = event.get_prompt_text();
        answer.cursor = event.get_cursor();
        return answer;
    }
    FakeWindowHost& host() const { return *dynamic_cast<FakeWindowHost*>(view().host()); }
    // 100 by 60 units from the model's corner, drawn between (360, 216)
    // and (440, 264) in the window of show_window.
    CQuarvelMeshablePoly& enter_external() {
        return EnterBoundary(manager(), std::make_unique<CBound_External>(),
                             {{kX0, kY0}, {kX0 + 100, kY0}, {kX0 + 100, kY0 + 60}, {kX0, kY0 + 60}});
    }
    // 1000 by 720 units over the view's 800 by 576 pixels.
    void show_window() {
        mapper().set_world_origin(kX0 - 450, kY0 + 330);
        mapper().set_world_size(1000.0, 720.0);
    }
};

class RecordedCoordinates : public GKT_FrameServices {
public:
    void set_coordinates_text(const std::string& text) override { shown.push_back(text); }
    std::vector<std::string> shown;
};

// The modes whose handlers are built, over the sub-states they may be in.
TEST_F(ModeDispatchTest, BuiltHandlersAnswerTheirRequestsInEverySubState) {
    const Answer none;
    struct Case {
        int mode;
        Answer cursor, prompt, options, popup;
    };
    const Case cases[] = {
        {0, {true, "", 50006}, {true, "", 50000}, {true, "", 50000}, none},
        {40, {true, "", 50006}, none, none, {true, "Default", 50000}},
        {41, {true, "", 50006}, none, none, {true, "Default", 50000}},
        {42, {true, "", 23064}, none, none, {true, "Default", 50000}},
        {43, {true, "", 50006}, none, none, {true, "Default", 50000}},
        {79, {true, "", 50004}, {true, "Pan with mouse (hold left mouse button down)", 50000},
         {true, "enter,esc=done", 50000}, {true, "Done", 50000}},
        {81, {true, "", 50002},
         {true, "Move mouse up or down (while holding down button) to zoom in and out", 50000},
         {true, "enter/esc = quit", 50000}, {true, "Done", 50000}},
    };
    for (const Case& c : cases)
        for (const int sub_state : {0, 2, 3, 10, 11}) {
            SCOPED_TRACE("mode " + std::to_string(c.mode) + " sub-state " + std::to_string(sub_state));
            set_mode(c.mode, sub_state);
            const Answer cursor = ask(kModeCursor), prompt = ask(kModePrompt), options = ask(kModeOptions),
                         popup = ask(kModePopup);
            EXPECT_EQ(cursor.taken, c.cursor.taken);
            EXPECT_EQ(cursor.cursor, c.cursor.taken ? c.cursor.cursor : 50000);
            EXPECT_EQ(prompt.taken, c.prompt.taken);
            EXPECT_EQ(prompt.text, c.prompt.text);
            EXPECT_EQ(options.taken, c.options.taken);
            EXPECT_EQ(options.text, c.options.text);
            EXPECT_EQ(popup.taken, c.popup.taken);
            EXPECT_EQ(popup.text, c.popup.text);
            // The idle and tool-window modes leave clicks, moves, Escape,
            // Enter and entering to the caller; the region modes take the
            // mouse.
            if (c.mode >= 79) continue;
            if (c.mode == 41 || c.mode == 42) {
                for (const int other : {kModeEscape, kModeEnter, kModeEntering}) EXPECT_FALSE(ask(other).taken) << other;
                continue;
            }
            for (const int other : {kModeButtonDown, kModeButtonUp, kModeMove, kModeEscape, kModeEnter, kModeEntering})
                EXPECT_FALSE(ask(other).taken) << other;
        }

    // The modes whose prompt follows the sub-state: the prompt line shown,
    // the cursor and the pop-up.
    struct Step {
        int mode, sub_state;
        const char* line;
        int cursor;
    };
    const Step steps[] = {
        {32, 10, "Pick 1st point on the image [esc=cancel]", 50005},
        {32, 11, "Pick 2nd point on the image [esc=cancel]", 50005},
        {33, 10, "Pick 1st point on the image [esc=cancel]", 50005},
        {33, 11, "Pick 2nd point on the image [esc=cancel]", 50005},
        {80, 10, "Enter first corner of window [esc = quit]", 50001},
        {80, 11, "Enter second corner of window [esc = quit]", 50001},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE("mode " + std::to_string(step.mode) + " sub-state " + std::to_string(step.sub_state));
        set_mode(step.mode, step.sub_state);
        view().ShowModePrompt();
        EXPECT_EQ(prompt_text(), step.line);
        EXPECT_EQ(ask(kModeCursor).cursor, step.cursor);
        EXPECT_EQ(ask(kModePopup).text, "CancelOnly");
    }
    set_mode(0);
}

// The rows whose handlers come later are in the table and take nothing, so
// the framework gets all their input; the test lists them as awaiting.
TEST_F(ModeDispatchTest, RowsAwaitingTheirHandlersTakeNoEvent) {
    const std::set<int> built{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23,
                              24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43, 44, 45,
                              46, 47, 48, 49, 50, 51, 52, 53, 54, 55, 56, 57, 58, 59, 60, 61, 62, 63, 64, 65, 66, 67,
                              68, 69, 70, 71, 72, 73, 74, 75, 76, 77, 78, 79, 80, 81, 82, 83, 84};
    std::set<std::string> awaiting;
    for (const ModeRow& row : ModeRows()) {
        const int code = static_cast<int>(row.code);
        EXPECT_EQ(row.handler != nullptr, built.count(code) == 1) << row.name;
        if (row.handler) continue;
        awaiting.insert(row.handler_name);
        set_mode(code, 2);
        for (const int event : {kModeCursor, kModePrompt, kModeOptions, kModePopup, kModeButtonDown, kModeEscape})
            EXPECT_FALSE(ask(event).taken) << row.name << " " << event;
    }
    std::string list;
    for (const std::string& name : awaiting) list += name + " ";
    RecordProperty("awaiting", list);
}

// Spot checks of the table's rows beyond the built handlers, where a step
// of a sub-state and the mode's common step combine.
TEST_F(ModeDispatchTest, TheTableCombinesASubStatesStepWithTheModesCommonStep) {
    struct Case {
        InteractiveMode mode;
        int sub_state;
        const char* prompt;
        const char* options;
        const char* popup;
        int cursor;
    };
    const Case cases[] = {
        {InteractiveMode::Pan, 0, "Pan with mouse (hold left mouse button down)", "enter,esc=done", "Done", 50004},
        {InteractiveMode::ZoomWindow, 10, "Enter first corner of window", "esc = quit", "CancelOnly", 50001},
        {InteractiveMode::ZoomWindow, 11, "Enter second corner of window", "esc = quit", "CancelOnly", 50001},
        {InteractiveMode::DeleteBoundaries, 2, "Select boundary(s) to delete", "enter=done, esc=cancel",
         "Selection_All", 50003},
        // Outside the pick phase a pick mode names neither pop-up nor cursor.
        {InteractiveMode::DeleteBoundaries, 0, "Select boundary(s) to delete", "enter=done, esc=cancel", nullptr, 0},
        {InteractiveMode::MoveVertices, 3, "Move from point [@=relative, esc=quit]:", "", "FullSnap", 50005},
        {InteractiveMode::Rotate, 5, "Enter rotation origin point", "enter=done, esc=cancel", "FullSnap", 50005},
        {InteractiveMode::Scale, 8, "Enter scaling factors in x and y directions (x,y)", "enter=done, esc=cancel",
         "CancelOnly", 50006},
        {InteractiveMode::LinearTotalHead, 2, "Pick starting vertex", "esc=cancel", "CancelOnly", 50003},
        {InteractiveMode::LinearTotalHead, 0, "Pick ending vertex", "esc=cancel", "CancelOnly", 50006},
        {InteractiveMode::MeshSetupNewRegion, 0, nullptr, nullptr, "Default", 23064},
        {InteractiveMode::ManualMappedMesh, 0, "Click inside a triangular or quadrilateral region to map mesh it",
         "esc=cancel", "CancelOnly", 16005},
    };
    const auto same = [](const char* a, const char* b) {
        return (a == nullptr) == (b == nullptr) && (!a || std::string(a) == b);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(FindModeRow(static_cast<int>(c.mode))->name + (" " + std::to_string(c.sub_state)));
        const ModeAnswers a = LookupModeAnswers(c.mode, c.sub_state);
        EXPECT_TRUE(same(a.prompt, c.prompt));
        EXPECT_TRUE(same(a.options, c.options));
        EXPECT_TRUE(same(a.popup, c.popup));
        EXPECT_EQ(a.cursor, c.cursor);
    }
    EXPECT_EQ(FindModeRow(-1), nullptr);
    EXPECT_EQ(FindModeRow(85), nullptr);
}

// A code left outside the modes takes nothing and ends like any other mode.
TEST_F(ModeDispatchTest, ACodeOutsideTheModesTakesNothing) {
    for (const int code : {-1, 85, 1000}) {
        set_mode(code);
        for (const int event : {kModeCursor, kModePrompt, kModeOptions, kModePopup, kModeButtonDown, kModeEnter})
            EXPECT_FALSE(ask(event).taken) << code << " " << event;
        view().on_key({plat::VK_ESCAPE, true, 1});
        EXPECT_EQ(doc().mode, 0) << code;
    }
}

// Escape and Enter pressed in the view reach the running mode through the
// main frame; what the mode leaves gets the frame's defaults.
TEST_F(ModeDispatchTest, EscapeAndEnterInTheViewReachTheModeBeforeTheFramework) {
    // Escape left by the mode: the full reset ends it.
    set_mode(static_cast<int>(InteractiveMode::MeshSetupPickRegions), 3);
    frame().SetPromptText("Pick regions");
    view().on_key({plat::VK_ESCAPE, true, 1});
    EXPECT_EQ(doc().mode, 0);
    EXPECT_EQ(doc().mode_state, 0);

    // Enter left by the mode: the command line keeps its text.
    set_mode(static_cast<int>(InteractiveMode::AssignOpen));
    frame().SetCommandText("12, 3");
    view().on_key({plat::VK_RETURN, true, 1});
    EXPECT_EQ(frame().GetCommandText(), "12, 3");
    EXPECT_EQ(doc().mode, static_cast<int>(InteractiveMode::AssignOpen));
    // A key going up ends nothing.
    view().on_key({plat::VK_ESCAPE, false, 1});
    EXPECT_EQ(doc().mode, static_cast<int>(InteractiveMode::AssignOpen));
}

TEST_F(ModeDispatchTest, ThePromptLineShowsNoBracketsForEmptyOptions) {
    for (const int mode : {0, 40}) {
        set_mode(mode);
        frame().SetPromptText("left over");
        view().ShowModePrompt();
        EXPECT_EQ(prompt_text(), "") << mode;
    }
}

// The cursor of the running mode; the framework's where the mode names none.
TEST_F(ModeDispatchTest, TheCursorComesFromTheModeThenTheFramework) {
    set_mode(static_cast<int>(InteractiveMode::AssignOpen));
    EXPECT_TRUE(view().on_set_cursor(plat::HTCLIENT, 0));
    EXPECT_EQ(host().cursor(), int(plat::IDC_ARROW));
    // A program cursor that is not among the resources leaves the cursor be.
    EXPECT_FALSE(view().set_cursor_by_id(16004));
    EXPECT_FALSE(view().set_cursor_by_id(0));
    EXPECT_EQ(host().cursor(), int(plat::IDC_ARROW));
    EXPECT_TRUE(view().set_cursor_by_id(50005));
    EXPECT_EQ(host().cursor(), 50005);
}

// The status bar shows the point the running mode means: the point it gave
// the move, else the point it reported, else the mouse's as the mapper has
// it. A point reported at an earlier move does not stay.
TEST_F(ModeDispatchTest, TheStatusBarShowsTheModesPointThenTheReportedOneThenTheMouse) {
    show_window();
    enter_external();
    RecordedCoordinates recorded;
    view().set_frame_services(&recorded);
    struct Case {
        const char* name;
        std::function<void()> start;
        plat::Point mouse;
        const char* shown;
        bool reports;
    };
    const Case cases[] = {
        {"idle: the mouse", [&] { set_mode(0); }, {80, 40}, "499650.000,  4500280.000", false},
        {"a region pick: the mouse", [&] { set_mode(41); }, {80, 40}, "499650.000,  4500280.000", false},
        // 3 pixels from the corner, which the origin snaps to.
        {"a rotation's origin: the snapped point it reports",
         [&] { set_mode(static_cast<int>(InteractiveMode::Rotate), 5); }, {362, 266}, "500000.000,  4500000.000",
         true},
        {"adding vertices: the boundary point nearest to the mouse", [&] { run(QV_CMD_ADD_VERTICES); }, {400, 267},
         "500050.000,  4500000.000", true},
        {"drawing: the vertex the move snaps to",
         [&] {
             run(QV_CMD_ADD_EXCAVATION);
             click_at({400, 240});
         },
         {402, 242}, "500050.000,  4500030.000", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        view().on_key({plat::VK_ESCAPE, true, 1});
        c.start();
        recorded.shown.clear();
        frame().reported_point = {1.0, 2.0};
        host().send_mouse({plat::MouseInput::Kind::move, c.mouse, 0});
        ASSERT_FALSE(recorded.shown.empty());
        EXPECT_EQ(recorded.shown.back(), c.shown);
        EXPECT_EQ(frame().reported_point.x != DBL_MAX, c.reports);
    }
    view().on_key({plat::VK_ESCAPE, true, 1});
    view().set_frame_services(nullptr);
}

// Events out of order, in modes with and without handlers and outside the
// modes: nothing is taken, nothing breaks, the mode stays.
TEST_F(ModeDispatchTest, EventsOutOfOrderAreLeftToTheFramework) {
    using Kind = plat::MouseInput::Kind;
    const std::vector<plat::MouseInput> sequence{
        {Kind::left_up, {100, 100}, 0},
        {Kind::move, {120, 110}, plat::MK_LBUTTON},
        {Kind::left_down, {120, 110}, plat::MK_LBUTTON},
        {Kind::left_down, {130, 110}, plat::MK_LBUTTON},
        {Kind::right_down, {130, 110}, plat::MK_RBUTTON},
        {Kind::left_up, {130, 110}, 0},
        {Kind::left_up, {130, 110}, 0},
    };
    const std::pair<int, int> modes[] = {{0, 2}, {40, 2}, {59, 2}, {85, 2}, {-7, 2}, {79, 0}, {80, 10}, {81, 0}};
    for (const auto& [mode, sub_state] : modes) {
        SCOPED_TRACE(mode);
        show_window();
        set_mode(mode, sub_state);
        const std::size_t entities = manager().entities().size();
        for (const plat::MouseInput& input : sequence) host().send_mouse(input);
        view().on_set_cursor(plat::HTCLIENT, 0);
        EXPECT_EQ(doc().mode, mode);
        EXPECT_EQ(manager().entities().size(), entities);
        view().on_key({plat::VK_ESCAPE, true, 1});
        EXPECT_FALSE(host().has_capture());
    }
}

// Double clicks, wheel turns and keys stay with the framework even in a mode
// that takes every mouse event: they neither reach it nor break its drag.
TEST_F(ModeDispatchTest, DoubleClicksWheelAndKeysNeverReachARunningMode) {
    set_mode(static_cast<int>(InteractiveMode::Pan));
    struct Case {
        int code;
        bool after_press;  // sent during a drag begun at (100, 100)
        bool taken;
        bool view_follows;  // a following move to (130, 80) drags the view
    };
    const Case cases[] = {
        {kModeDoubleClick, true, false, true}, {kModeWheel, true, false, true},
        {kModeKeyDown, true, false, true},     {kModeKeyUp, true, false, true},
        {kModeButtonDown, false, true, true},  {kModeButtonUp, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        show_window();
        const DPoint pressed = mapper().device_to_world(100, 100);
        if (c.after_press) {
            GKT_Event press(&view(), &mapper(), kModeButtonDown, plat::MK_LBUTTON, 100, 100);
            ASSERT_TRUE(view().DispatchModeEvent(press));
        }
        GKT_Event event(&view(), &mapper(), c.code, plat::MK_LBUTTON, 100, 100);
        EXPECT_EQ(view().DispatchModeEvent(event), c.taken);
        GKT_Event move(&view(), &mapper(), kModeMove, plat::MK_LBUTTON, 130, 80);
        ASSERT_TRUE(view().DispatchModeEvent(move));
        GKT_Event release(&view(), &mapper(), kModeButtonUp, 0u, 130, 80);
        ASSERT_TRUE(view().DispatchModeEvent(release));
        const DPoint under = mapper().device_to_world(c.view_follows ? 130 : 100, c.view_follows ? 80 : 100);
        EXPECT_NEAR(under.x, pressed.x, 1e-6);
        EXPECT_NEAR(under.y, pressed.y, 1e-6);
        EXPECT_EQ(doc().mode, static_cast<int>(InteractiveMode::Pan));
    }
    set_mode(0);
}

// The "Default" pop-up of the mode menu, asked for alone or taken by a mode
// whose pop-up is missing; nothing when the menu itself is missing.
TEST_F(ModeDispatchTest, TheDefaultPopUpComesFromTheModeMenu) {
    plat::ResourceTable table("modes");
    table.add_menu(kModeMenu, {{plat::menu_popup("Other", {plat::menu_command(QV_CMD_ZOOM_ALL, "All")}),
                                plat::menu_popup("Default", {plat::menu_command(QV_CMD_HOME_PAGE, "Home"),
                                                             plat::menu_command(QV_CMD_FIELD_STRESS, "Stress")})}});
    plat::ResourceChain chain;
    chain.append(&table);
    plat::ResourceChain empty;
    struct Case {
        const char* name;
        int mode;  // 0: the operation alone
        const plat::ResourceChain* resources;
        bool found;
    };
    const Case cases[] = {{"alone", 0, &chain, true},
                          {"mode 40 names it", 40, &chain, true},
                          {"a mode without its handler", 59, &chain, true},
                          {"no mode menu", 0, &empty, false},
                          {"no mode menu in a mode", 40, &empty, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        set_mode(c.mode, 2);
        GKT_QXContextMenu menu(c.resources);
        const plat::Menu* popup = c.mode ? view().build_context_menu(menu, 10, 10) : view().DefaultPopup(menu);
        ASSERT_EQ(popup != nullptr, c.found);
        if (!popup) continue;
        ASSERT_EQ(popup->item_count(), 2);
        EXPECT_EQ(popup->item_at(0)->id, QV_CMD_HOME_PAGE);
        EXPECT_EQ(popup->item_at(1)->id, QV_CMD_FIELD_STRESS);
    }
    set_mode(0);
}

// The pop-ups' Done commands are Enter for the running mode, the Cancel
// commands Escape.
TEST_F(ModeDispatchTest, DoneAndCancelCommandsFinishOrEndTheRunningMode) {
    const int assign = static_cast<int>(InteractiveMode::AssignOpen);
    const int bolts = static_cast<int>(InteractiveMode::AddBolt);
    struct Case {
        unsigned command;
        int mode;
        bool ends;
        const char* text_after;
    };
    const Case cases[] = {
        {QV_CMD_DONE_SELECTION_NODES, assign, false, "7, 8"},
        {QV_CMD_DONE_SELECTION_RESTRAINTS, assign, false, "7, 8"},
        {QV_CMD_DONE, assign, false, "7, 8"},
        {QV_CMD_DONE_SELECTION_PICK, assign, false, "7, 8"},
        {QV_CMD_DONE_EMPTY_COMMAND, assign, false, ""},
        {QV_CMD_CANCEL_OPERATION, assign, true, ""},
        {QV_CMD_CANCEL_ADDING_BOLTS, bolts, true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        set_mode(c.mode);
        frame().SetCommandText("7, 8");
        plat::execute_command(view(), c.command);
        EXPECT_EQ(doc().mode, c.ends ? 0 : c.mode);
        EXPECT_EQ(frame().GetCommandText(), c.text_after);
    }
    // Done is always there; Add Bolt's Cancel only while that mode runs, and
    // Done Adding Bolts once a bolt is in (the spot-bolt test enters some).
    for (const int mode : {0, static_cast<int>(InteractiveMode::AddBolt)}) {
        set_mode(mode);
        for (const unsigned command : {QV_CMD_DONE, QV_CMD_CANCEL_ADDING_BOLTS, QV_CMD_DONE_ADDING_BOLTS}) {
            plat::CmdUI ui(command);
            plat::route_update(view(), ui);
            EXPECT_EQ(ui.enabled(), command == QV_CMD_DONE || (mode != 0 && command == QV_CMD_CANCEL_ADDING_BOLTS))
                << mode << " " << command;
        }
    }
}

// Pan (F10): the prompt with its options, a left drag moves the drawing
// by the drag, Enter ends the mode; the command again ends it too.
TEST_F(ModeDispatchTest, PanDragsTheViewAndEndsOnEnter) {
    using Kind = plat::MouseInput::Kind;
    show_window();
    plat::execute_command(view(), QV_CMD_PAN);
    EXPECT_EQ(doc().mode, static_cast<int>(InteractiveMode::Pan));
    EXPECT_EQ(prompt_text(), "Pan with mouse (hold left mouse button down) [enter,esc=done]");
    plat::CmdUI ui(QV_CMD_PAN);
    plat::route_update(view(), ui);
    EXPECT_EQ(ui.check(), plat::CmdUI::checked);

    const DPoint before = mapper().device_to_world(100, 100);
    host().send_mouse({Kind::left_down, {100, 100}, plat::MK_LBUTTON});
    host().send_mouse({Kind::move, {140, 80}, plat::MK_LBUTTON});
    host().send_mouse({Kind::left_up, {140, 80}, 0});
    // What lay under the press lies under the release.
    const DPoint after = mapper().device_to_world(140, 80);
    EXPECT_NEAR(after.x, before.x, 1e-6);
    EXPECT_NEAR(after.y, before.y, 1e-6);

    view().on_key({plat::VK_RETURN, true, 1});
    EXPECT_EQ(doc().mode, 0);
    plat::execute_command(view(), QV_CMD_PAN);
    plat::execute_command(view(), QV_CMD_PAN);
    EXPECT_EQ(doc().mode, 0);
}

// Zoom Window: a drag or two clicks at least 6 pixels apart in both
// directions, or typed corners; the mode ends when the window is zoomed to.
TEST_F(ModeDispatchTest, ZoomWindowTakesADragTwoClicksOrTypedCorners) {
    using Kind = plat::MouseInput::Kind;
    const auto enter_mode = [this] {
        show_window();
        plat::execute_command(view(), QV_CMD_ZOOM_WINDOW);
        ASSERT_EQ(doc().mode, static_cast<int>(InteractiveMode::ZoomWindow));
        ASSERT_EQ(doc().mode_state, 10);
    };
    const double whole = 1000.0;

    enter_mode();
    EXPECT_EQ(prompt_text(), "Enter first corner of window [esc = quit]");
    EXPECT_EQ(ask(kModeCursor).cursor, 50001);
    EXPECT_EQ(ask(kModePopup).text, "CancelOnly");
    host().send_mouse({Kind::left_down, {100, 100}, plat::MK_LBUTTON});
    EXPECT_EQ(prompt_text(), "Enter second corner of window [esc = quit]");
    host().send_mouse({Kind::move, {300, 250}, plat::MK_LBUTTON});
    host().send_mouse({Kind::left_up, {300, 250}, 0});
    EXPECT_EQ(doc().mode, 0);
    EXPECT_LT(mapper().get_world_size().x, whole / 2) << "the drag's window fills the view";

    // Two clicks; a second one nearer than 6 pixels in y keeps waiting.
    enter_mode();
    for (const plat::Point p : {plat::Point{100, 100}, plat::Point{300, 104}}) {
        host().send_mouse({Kind::left_down, p, plat::MK_LBUTTON});
        host().send_mouse({Kind::left_up, p, 0});
    }
    EXPECT_EQ(doc().mode_state, 11);
    host().send_mouse({Kind::left_down, {300, 250}, plat::MK_LBUTTON});
    EXPECT_EQ(doc().mode, 0);

    // Typed corners near the model; text that is no plain pair is refused.
    enter_mode();
    for (const char* refused : {"@1,2", "1", "a,b", "1e999,0"}) {
        frame().SetCommandText(refused);
        view().on_key({plat::VK_RETURN, true, 1});
        EXPECT_EQ(doc().mode_state, 10) << refused;
    }
    frame().SetCommandText("499600, 4500300");
    view().on_key({plat::VK_RETURN, true, 1});
    EXPECT_EQ(doc().mode_state, 11);
    frame().SetCommandText("499700 4500200");
    view().on_key({plat::VK_RETURN, true, 1});
    EXPECT_EQ(doc().mode, 0);
    const DPoint centre = mapper().device_to_world(400, 288);
    EXPECT_NEAR(centre.x, 499650.0, 5.0);
    EXPECT_NEAR(centre.y, 4500250.0, 5.0);

    // Escape in the middle of a drag ends the mode and lets go of the mouse,
    // and so does the command used again.
    for (const bool again : {false, true}) {
        SCOPED_TRACE(again ? "the command again" : "Escape");
        enter_mode();
        host().send_mouse({Kind::left_down, {100, 100}, plat::MK_LBUTTON});
        if (again)
            plat::execute_command(view(), QV_CMD_ZOOM_WINDOW);
        else
            view().on_key({plat::VK_ESCAPE, true, 1});
        EXPECT_EQ(doc().mode, 0);
        EXPECT_FALSE(host().has_capture());
        EXPECT_NEAR(mapper().get_world_size().x, whole, 1e-6);
    }
}

// Zoom Window chosen in the middle of a move ends the move, whose edit is
// put back; the zoom does not return to it.
TEST_F(ModeDispatchTest, ZoomWindowDuringAMoveEndsTheMove) {
    enter_external();
    set_mode(static_cast<int>(InteractiveMode::MoveBoundaries));
    view().StartBoundaryPick(true);
    doc().mode_state = 4;
    manager().remove_entity(doc().GetExternalBoundary());
    plat::execute_command(view(), QV_CMD_ZOOM_WINDOW);
    EXPECT_EQ(doc().mode, static_cast<int>(InteractiveMode::ZoomWindow));
    EXPECT_FALSE(doc().HasInterruptedMode());
    EXPECT_NE(doc().GetExternalBoundary(), nullptr);
    view().on_key({plat::VK_ESCAPE, true, 1});
    EXPECT_EQ(doc().mode, 0);
}

// Zoom Mouse: dragging up zooms in, down zooms out; Enter ends the mode,
// and so does Escape through the general reset.
TEST_F(ModeDispatchTest, ZoomMouseZoomsByTheDragAndEndsOnEnterOrEscape) {
    using Kind = plat::MouseInput::Kind;
    show_window();
    for (const int key : {plat::VK_RETURN, plat::VK_ESCAPE}) {
        SCOPED_TRACE(key);
        plat::execute_command(view(), QV_CMD_ZOOM_MOUSE);
        EXPECT_EQ(doc().mode, static_cast<int>(InteractiveMode::ZoomMouse));
        EXPECT_EQ(prompt_text(),
                  "Move mouse up or down (while holding down button) to zoom in and out [enter/esc = quit]");
        const double before = mapper().get_world_size().x;
        host().send_mouse({Kind::left_down, {400, 300}, plat::MK_LBUTTON});
        host().send_mouse({Kind::move, {400, 200}, plat::MK_LBUTTON});
        host().send_mouse({Kind::left_up, {400, 200}, 0});
        const double up = mapper().get_world_size().x;
        EXPECT_LT(up, before);
        host().send_mouse({Kind::left_down, {400, 200}, plat::MK_LBUTTON});
        host().send_mouse({Kind::move, {400, 350}, plat::MK_LBUTTON});
        host().send_mouse({Kind::left_up, {400, 350}, 0});
        EXPECT_GT(mapper().get_world_size().x, up);
        view().on_key({key, true, 1});
        EXPECT_EQ(doc().mode, 0);
        EXPECT_FALSE(host().has_capture());
    }
    // A second use of the command ends the mode.
    plat::execute_command(view(), QV_CMD_ZOOM_MOUSE);
    plat::execute_command(view(), QV_CMD_ZOOM_MOUSE);
    EXPECT_EQ(doc().mode, 0);
}

// The middle button interrupts the running mode and returns to it: on its
// release, or on Escape during the pan; a second Escape then ends the mode.
TEST_F(ModeDispatchTest, TheMiddleButtonPanReturnsToTheInterruptedMode) {
    using Kind = plat::MouseInput::Kind;
    show_window();
    const int regions = static_cast<int>(InteractiveMode::MeshSetupPickRegions);
    set_mode(regions, 3);
    host().send_mouse({Kind::middle_down, {100, 100}, plat::MK_MBUTTON});
    EXPECT_EQ(doc().mode, static_cast<int>(InteractiveMode::Pan));
    EXPECT_TRUE(doc().HasInterruptedMode());
    // A second press changes nothing.
    host().send_mouse({Kind::middle_down, {110, 100}, plat::MK_MBUTTON});
    EXPECT_EQ(doc().saved_mode, regions);
    const DPoint before = mapper().device_to_world(100, 100);
    host().send_mouse({Kind::move, {130, 120}, plat::MK_MBUTTON});
    host().send_mouse({Kind::middle_up, {130, 120}, 0});
    EXPECT_NEAR(mapper().device_to_world(130, 120).x, before.x, 1e-6);
    EXPECT_EQ(doc().mode, regions);
    EXPECT_EQ(doc().mode_state, 3);
    EXPECT_FALSE(doc().HasInterruptedMode());
    // A release without a saved mode changes nothing.
    host().send_mouse({Kind::middle_up, {130, 120}, 0});
    EXPECT_EQ(doc().mode, regions);

    host().send_mouse({Kind::middle_down, {100, 100}, plat::MK_MBUTTON});
    view().on_key({plat::VK_ESCAPE, true, 1});
    EXPECT_EQ(doc().mode, regions);
    EXPECT_EQ(doc().mode_state, 3);
    EXPECT_FALSE(doc().HasInterruptedMode());
    view().on_key({plat::VK_ESCAPE, true, 1});
    EXPECT_EQ(doc().mode, 0);
    // Over Zoom Window's second corner, Escape returns to that corner with
    // its prompt; the next Escape ends Zoom Window.
    plat::execute_command(view(), QV_CMD_ZOOM_WINDOW);
    host().send_mouse({Kind::left_down, {100, 100}, plat::MK_LBUTTON});
    host().send_mouse({Kind::left_up, {100, 100}, 0});
    host().send_mouse({Kind::middle_down, {200, 200}, plat::MK_MBUTTON});
    ASSERT_EQ(doc().mode, static_cast<int>(InteractiveMode::Pan));
    view().on_key({plat::VK_ESCAPE, true, 1});
    EXPECT_EQ(doc().mode, static_cast<int>(InteractiveMode::ZoomWindow));
    EXPECT_EQ(doc().mode_state, 11);
    EXPECT_EQ(prompt_text(), "Enter second corner of window [esc = quit]");
    view().on_key({plat::VK_ESCAPE, true, 1});
    EXPECT_EQ(doc().mode, 0);
    EXPECT_EQ(prompt_text(), "");
    EXPECT_FALSE(host().has_capture());

    // The mouse lost to another window, the focus gone or the release
    // missed: the interrupted mode returns all the same.
    const std::vector<std::function<void()>> losses{
        [&] { host().send_capture_lost(); },
        [&] { view().on_kill_focus(); },
        [&] { host().send_mouse({Kind::move, {150, 120}, 0}); },
    };
    for (std::size_t i = 0; i < losses.size(); ++i) {
        set_mode(regions, 3);
        host().send_mouse({Kind::middle_down, {100, 100}, plat::MK_MBUTTON});
        ASSERT_EQ(doc().mode, static_cast<int>(InteractiveMode::Pan));
        losses[i]();
        EXPECT_EQ(doc().mode, regions) << i;
        EXPECT_EQ(doc().mode_state, 3) << i;
        EXPECT_FALSE(doc().HasInterruptedMode()) << i;
        EXPECT_FALSE(host().has_capture()) << i;
    }

    // Pan chosen during a mode ends it: nothing is saved to return to.
    set_mode(regions, 3);
    plat::execute_command(view(), QV_CMD_PAN);
    EXPECT_FALSE(doc().HasInterruptedMode());
    view().on_key({plat::VK_ESCAPE, true, 1});
    EXPECT_EQ(doc().mode, 0);
}

// The view hands the keyboard to the command line when it gains the focus.
// A click's focus stays while its buttons are held, as the drag it starts
// would end with the focus, and the command line takes the keyboard at the
// release; a right press hands it over at once.
TEST_F(ModeDispatchTest, TypingReachesTheCommandLineOnceAClickIsReleased) {
    using Kind = plat::MouseInput::Kind;
    FakeDialogBar& bar = *toolkit.frames().at(0)->dialog_bar(QV_IDD_PROMPT_BAR);
    const int edit = int(QV_IDC_COMMAND_EDIT);
    bar.set_focus(0);
    host().send_set_focus(false);
    EXPECT_EQ(bar.focus(), edit);

    const int pan = static_cast<int>(InteractiveMode::Pan), zoom = static_cast<int>(InteractiveMode::ZoomWindow),
              regions = static_cast<int>(InteractiveMode::MeshSetupPickRegions);
    const unsigned left = plat::MK_LBUTTON, middle = plat::MK_MBUTTON, right = plat::MK_RBUTTON;
    struct Step {
        plat::MouseInput input;
        int mode, sub_state;
        int focus;  // the prompt bar's focused control after the step
    };
    struct Case {
        const char* name;
        int mode, sub_state;
        std::vector<Step> steps;
    };
    const Case cases[] = {
        {"a drag in Pan",
         pan,
         0,
         {{{Kind::left_down, {100, 100}, left}, pan, 0, 0},
          {{Kind::move, {140, 80}, left}, pan, 0, 0},
          {{Kind::left_up, {140, 80}, 0}, pan, 0, edit}}},
        {"a middle-button pan over a region pick",
         regions,
         3,
         {{{Kind::middle_down, {100, 100}, middle}, pan, 0, 0},
          {{Kind::move, {130, 120}, middle}, pan, 0, 0},
          {{Kind::middle_up, {130, 120}, 0}, regions, 3, edit}}},
        // The first corner's prompt takes the keyboard; the middle press
        // gives it back to the view until the left release ends the drag.
        {"a middle-button pan during a zoom-window drag",
         zoom,
         10,
         {{{Kind::left_down, {100, 100}, left}, zoom, 11, edit},
          {{Kind::middle_down, {150, 150}, left | middle}, pan, 0, 0},
          {{Kind::move, {170, 160}, left | middle}, pan, 0, 0},
          {{Kind::middle_up, {170, 160}, left}, zoom, 11, 0},
          {{Kind::move, {300, 250}, left}, zoom, 11, 0},
          {{Kind::left_up, {300, 250}, 0}, 0, 0, edit}}},
        {"a right click",
         0,
         0,
         {{{Kind::right_down, {100, 100}, right}, 0, 0, edit}, {{Kind::right_up, {100, 100}, 0}, 0, 0, edit}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        show_window();
        set_mode(c.mode, c.sub_state);
        bar.set_focus(edit);
        for (std::size_t i = 0; i < c.steps.size(); ++i) {
            const Step& step = c.steps[i];
            const Kind kind = step.input.kind;
            // A press in the view gives it the keyboard before the view sees
            // the press.
            if ((kind == Kind::left_down || kind == Kind::middle_down || kind == Kind::right_down) &&
                bar.focus() != 0) {
                bar.set_focus(0);
                host().send_set_focus(true);
            }
            host().send_mouse(step.input);
            EXPECT_EQ(doc().mode, step.mode) << "step " << i;
            EXPECT_EQ(doc().mode_state, step.sub_state) << "step " << i;
            EXPECT_EQ(bar.focus(), step.focus) << "step " << i;
        }
        EXPECT_FALSE(doc().HasInterruptedMode());
        EXPECT_FALSE(host().has_capture());
    }
    set_mode(0);
}

// Done Selection follows the pick filter of the running mode: there while
// what the filter picks holds something (selected objects, marked segments,
// selected vertices, attached data); a mode that picks nothing leaves the
// item as it was.
TEST_F(ModeDispatchTest, DoneSelectionFollowsThePickFilterOfTheRunningMode) {
    CQuarvelMeshablePoly& external = enter_external();
    const auto update = [this] {
        plat::CmdUI ui(QV_CMD_DONE_SELECTION_PICK);
        plat::route_update(view(), ui, false);
        return ui;
    };
    struct Case {
        const char* name;
        InteractiveMode mode;
        std::function<void()> pick;
    };
    const Case cases[] = {
        {"objects", InteractiveMode::DeleteBoundaries,
         [&] { manager().apply_mark_to_entity(&external, kOpSet, kStateSelected); }},
        {"segments", InteractiveMode::AddUniformLoad, [&] { external.set_segment_marked(1, 1); }},
        {"vertices", InteractiveMode::DeleteVertices, [&] { external.set_vertex_flags(2, 1, 0); }},
        {"attached data", InteractiveMode::DeleteDistributedLoad, [&] { external.set_vertex_data_link(0, 0); }},
    };
    const auto clear_picks = [&] {
        manager().apply_mark_to_entity(&external, kOpClear, kStateSelected);
        manager().clear_all_vertex_marks();
        manager().deselect_all_vertices();
        manager().detach_all_vertex_data();
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        set_mode(static_cast<int>(c.mode), 2);
        clear_picks();
        for (const Case& other : cases)
            if (&other != &c) other.pick();
        const plat::CmdUI unpicked = update();
        EXPECT_TRUE(unpicked.enable_changed());
        EXPECT_FALSE(unpicked.enabled());
        c.pick();
        EXPECT_TRUE(update().enabled());
    }
    set_mode(static_cast<int>(InteractiveMode::Pan));
    for (const bool picked : {false, true}) {
        clear_picks();
        if (picked)
            for (const Case& c : cases) c.pick();
        EXPECT_FALSE(update().enable_changed()) << picked;
    }
    clear_picks();
    set_mode(0);
}

// While a pop-up menu is up the cursor is the arrow, whatever the mode
// names; once it is gone the mode's cursor is back.
TEST_F(ModeDispatchTest, TheCursorIsTheArrowWhileAMenuIsUp) {
    plat::execute_command(view(), QV_CMD_ZOOM_WINDOW);
    ASSERT_TRUE(view().on_set_cursor(plat::HTCLIENT, 0));
    const int mode_cursor = host().cursor();
    ASSERT_NE(mode_cursor, int(plat::IDC_ARROW));
    int during = 0;
    host().while_menu_up([&] {
        EXPECT_TRUE(view().on_set_cursor(plat::HTCLIENT, 0));
        during = host().cursor();
    });
    view().show_context_menu(200, 200);
    host().while_menu_up(nullptr);
    ASSERT_EQ(host().shown_menus().size(), 1u);
    EXPECT_EQ(during, int(plat::IDC_ARROW));
    EXPECT_FALSE(view().menu_up());
    EXPECT_EQ(doc().mode, static_cast<int>(InteractiveMode::ZoomWindow));
    view().on_set_cursor(plat::HTCLIENT, 0);
    EXPECT_EQ(host().cursor(), mode_cursor);
    view().on_key({plat::VK_ESCAPE, true, 1});
}

// A pick phase keeps the selection of what the mode may pick, so that
// Enter can finish at once; Done Selection is there only while the mode's
// filter holds something. A boundary pick puts the boundaries back on
// Escape.
TEST_F(ModeDispatchTest, APickPhaseKeepsThePickableSelectionAndEscapePutsTheBoundariesBack) {
    CQuarvelMeshablePoly& external = enter_external();
    const auto done_enabled = [this] {
        plat::CmdUI ui(QV_CMD_DONE_SELECTION_PICK);
        plat::route_update(view(), ui);
        return ui.enabled();
    };
    set_mode(static_cast<int>(InteractiveMode::DeleteBoundaries));
    view().StartBoundaryPick(true);
    EXPECT_EQ(doc().mode_state, 2);
    EXPECT_EQ(doc().GetChangeFlags().rebuildRegions, 1);
    EXPECT_EQ(prompt_text(), "Select boundary(s) to delete [enter=done, esc=cancel]");
    EXPECT_FALSE(done_enabled());
    manager().apply_mark_to_entity(&external, kOpSet, kStateSelected);
    EXPECT_TRUE(done_enabled());
    view().BeginPickPhase();
    EXPECT_TRUE(external.test_state_flag(kStateSelected));

    // An edit the mode began, then Escape.
    manager().remove_entity(&external);
    ASSERT_EQ(doc().GetExternalBoundary(), nullptr);
    view().on_key({plat::VK_ESCAPE, true, 1});
    EXPECT_EQ(doc().mode, 0);
    ASSERT_NE(doc().GetExternalBoundary(), nullptr);
}

// Rotating and scaling leave their origin marker out of the snap.
TEST_F(ModeDispatchTest, TheOriginMarkerIsTheSnapFilterWhileRotatingOrScaling) {
    ASSERT_NE(doc().GetReferenceMarker(), nullptr);
    for (const InteractiveMode mode : {InteractiveMode::Idle, InteractiveMode::Rotate, InteractiveMode::Scale,
                                       InteractiveMode::MoveBoundaries}) {
        set_mode(static_cast<int>(mode));
        const bool filtered = mode == InteractiveMode::Rotate || mode == InteractiveMode::Scale;
        EXPECT_EQ(view().snap_filter(), filtered ? static_cast<CEntity*>(doc().GetReferenceMarker()) : nullptr);
        EXPECT_EQ(view().mode_running(), mode != InteractiveMode::Idle);
    }
}

}  // namespace
