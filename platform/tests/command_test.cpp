/*
 * Tests how commands and their user interface states find a handler, and how keys are turned into
 * command ids. Handlers are registered on targets by id, and a message goes from one target to the
 * next until one takes it. route_command runs the handler, route_update fills a CmdUI with the
 * state to show, and execute_command asks for that state first and runs nothing that is disabled.
 * The accelerator table at the end is separate from the targets and gives only the id, 0 when
 * nothing matches.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "plat/command.h"
#include "plat/types.h"

namespace {

using plat::AccelEntry;
using plat::CmdTarget;
using plat::CmdUI;

// A target that hands on what it does not handle, like a view to its document.
class ChainTarget : public CmdTarget {
public:
    // A null next ends the chain, so a message that gets there comes back unhandled.
    explicit ChainTarget(CmdTarget* next = nullptr) : next_(next) {}
    bool OnCmdMsg(unsigned id, int code, CmdUI* ui, plat::CmdHandlerInfo* info) override {
        // The target's own handlers come first, and true stops the route. Asking next_ first would
        // let the application take a command from the view.
        if (CmdTarget::OnCmdMsg(id, code, ui, info)) return true;
        return next_ && next_->OnCmdMsg(id, code, ui, info);
    }

private:
    // Not owned. The tests declare the far end of the chain first, so that it outlives the targets
    // that point to it.
    CmdTarget* next_;
};

TEST(CmdTarget, FindsHandlersByIdAndRangeAndLaterEntriesReplaceEarlierOnes) {
    CmdTarget target;
    std::vector<std::string> calls;
    target.on_command(100, [&] { calls.push_back("base 100"); });
    target.on_command(100, [&] { calls.push_back("derived 100"); });
    target.on_command_range(200, 209, [&](unsigned id) { calls.push_back("range " + std::to_string(id)); });
    target.on_command_range(205, 206, [&](unsigned id) { calls.push_back("inner " + std::to_string(id)); });

    // Id 205 lies in both ranges and the one registered later gets it; 209 lies only in the outer
    // range and 210 in neither.
    EXPECT_TRUE(plat::route_command(target, 100));
    EXPECT_TRUE(plat::route_command(target, 200));
    EXPECT_TRUE(plat::route_command(target, 205));
    EXPECT_TRUE(plat::route_command(target, 209));
    EXPECT_FALSE(plat::route_command(target, 210));
    EXPECT_EQ(calls, (std::vector<std::string>{"derived 100", "range 200", "inner 205", "range 209"}));
    EXPECT_TRUE(target.has_command_handler(207));
    EXPECT_FALSE(target.has_update_handler(100));
}

TEST(CmdTarget, CommandsTravelTheChainUntilOneIsHandled) {
    ChainTarget app;
    ChainTarget frame(&app);
    ChainTarget view(&frame);
    std::vector<std::string> calls;
    view.on_command(1, [&] { calls.push_back("view 1"); });
    frame.on_command(1, [&] { calls.push_back("frame 1"); });
    app.on_command(2, [&] { calls.push_back("app 2"); });
    // An extended handler may decline, and the command goes on.
    view.on_command_ex(2, [&](unsigned) {
        calls.push_back("view declines 2");
        return false;
    });

    // Id 1 stops at the view, so the frame's handler for it never runs. Id 2 is declined by the
    // view, finds nothing in the frame and ends at the application. Id 3 has no handler and gives
    // false.
    EXPECT_TRUE(plat::route_command(view, 1));
    EXPECT_TRUE(plat::route_command(view, 2));
    EXPECT_FALSE(plat::route_command(view, 3));
    EXPECT_EQ(calls, (std::vector<std::string>{"view 1", "view declines 2", "app 2"}));
}

TEST(CmdTarget, AHandlerMayReplaceItselfWhileItRuns) {
    CmdTarget target;
    int first = 0, second = 0;
    // The handler registers its successor under its own id while it is still running, so the
    // target has to keep the running function alive until it returns.
    target.on_command(7, [&] {
        ++first;
        target.on_command(7, [&] { ++second; });
    });
    target.on_update(7, [&](CmdUI& ui) {
        target.on_update(7, [](CmdUI& again) { again.SetCheck(); });
        ui.Enable(false);
    });
    // The first call runs the old handler, which installs the new one, and the second call runs
    // the new one, so each counter ends at 1.
    plat::route_command(target, 7);
    plat::route_command(target, 7);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 1);
    CmdUI ui(7);
    // The first update runs the old handler, which disables the item, and the second runs its
    // replacement, which sets the check mark.
    plat::route_update(target, ui);
    EXPECT_FALSE(ui.enabled());
    plat::route_update(target, ui);
    EXPECT_EQ(ui.check(), CmdUI::checked);
}

TEST(RouteUpdate, FollowsTheClassLibrarysEnableRule) {
    ChainTarget app;
    ChainTarget view(&app);
    view.on_update(10, [](CmdUI& ui) { ui.Enable(false); });
    app.on_command(10, [] {});
    app.on_command(11, [] {});
    view.on_update(12, [](CmdUI& ui) { ui.SetCheck(); });  // says nothing of enabling
    app.on_update(13, [](CmdUI& ui) { ui.Enable(true); });
    view.on_update(14, [](CmdUI& ui) { ui.SetCheck(); });
    app.on_command(14, [] {});

    // The field answered is what route_update returns, and it is not the same as enabled: a
    // command handler alone enables the item and still gives false.
    struct Case {
        const char* name;
        unsigned id;
        bool disable_if_no_handler;
        bool answered;
        bool enabled;
    };
    // Ids 12 and 14 both have an update handler that only sets the check mark. Id 12 ends disabled
    // because no target has a command handler for it, and id 14 stays enabled because the
    // application has one. Id 15 has no handler, so there the disable_if_no_handler argument alone
    // decides.
    const Case cases[] = {
        {"update handler disables despite a command handler", 10, true, true, false},
        {"command handler alone enables", 11, true, false, true},
        {"update handler that only checks, no command handler", 12, true, true, false},
        {"update handler enables without a command handler", 13, true, true, true},
        {"update handler that only checks, command handler later", 14, true, true, true},
        {"nothing anywhere disables", 15, true, false, false},
        {"nothing anywhere, status pane rule", 15, false, false, true},
        {"separator is left alone", 0, true, true, true},
        {"invalid id is left alone", 0xFFFF, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Routing leaves its result in the CmdUI, so each case needs a new one.
        CmdUI ui(c.id);
        EXPECT_EQ(plat::route_update(view, ui, c.disable_if_no_handler), c.answered);
        EXPECT_EQ(ui.enabled(), c.enabled);
    }
}

TEST(RouteUpdate, AnUpdateHandlerCanLetTheNextTargetAnswerToo) {
    ChainTarget app;
    ChainTarget view(&app);
    view.on_update(20, [](CmdUI& ui) {
        ui.SetText("from view");
        // Without this call the view's answer would end the route and the application's handler
        // would not get to disable the item. The text set by the view stays.
        ui.ContinueRouting();
    });
    app.on_update(20, [](CmdUI& ui) { ui.Enable(false); });
    CmdUI ui(20);
    EXPECT_TRUE(plat::route_update(view, ui));
    EXPECT_EQ(ui.text(), "from view");
    EXPECT_FALSE(ui.enabled());
}

TEST(ExecuteCommand, ADisabledCommandDoesNotRun) {
    ChainTarget app;
    ChainTarget view(&app);
    int undo = 0, save = 0;
    bool can_undo = false;
    view.on_command(57643, [&] { ++undo; });
    view.on_update(57643, [&](CmdUI& ui) { ui.Enable(can_undo); });
    app.on_command(57603, [&] { ++save; });

    // The update handler reads can_undo each time the command is executed, so the same command is
    // refused now and runs once the variable is true.
    EXPECT_FALSE(plat::execute_command(view, 57643));
    can_undo = true;
    EXPECT_TRUE(plat::execute_command(view, 57643));
    // Saving has no update handler; its command handler alone counts as enabled. Id 99 has neither
    // and does not run.
    EXPECT_TRUE(plat::execute_command(view, 57603));
    EXPECT_FALSE(plat::execute_command(view, 99));
    EXPECT_EQ(undo, 1);
    EXPECT_EQ(save, 1);
}

TEST(AccelTable, MatchesKeysWithExactModifiersInTableOrder) {
    constexpr unsigned char V = AccelEntry::FVIRTKEY;
    // Entries with FVIRTKEY answer find_key and those without it answer find_char. The modifiers
    // must match exactly: Ctrl+Alt+S finds nothing, because no entry for S has both, and Ctrl+S
    // gives 57603, the first of its two entries.
    const plat::AccelTable table({
        {V | AccelEntry::FCONTROL, 'S', 57603},
        {V | AccelEntry::FCONTROL | AccelEntry::FSHIFT, 'S', 57604},
        {V, plat::VK_F1, 57670},
        {V | AccelEntry::FALT, plat::VK_BACK, 57643},
        {V | AccelEntry::FCONTROL, 'Z', 57643},
        {V | AccelEntry::FCONTROL, 'S', 1},  // shadowed by the first entry
        {0, 'x', 500},                       // a character entry
    });
    struct Case {
        const char* name;
        int vk;
        bool down;
        plat::KeyModifiers modifiers;
        unsigned command;
    };
    const Case cases[] = {
        {"ctrl+s", 'S', true, AccelEntry::FCONTROL, 57603},
        {"ctrl+shift+s", 'S', true, AccelEntry::FCONTROL | AccelEntry::FSHIFT, 57604},
        {"s alone", 'S', true, 0, 0},
        {"alt+ctrl+s", 'S', true, AccelEntry::FCONTROL | AccelEntry::FALT, 0},
        {"f1", plat::VK_F1, true, 0, 57670},
        {"shift+f1", plat::VK_F1, true, AccelEntry::FSHIFT, 0},
        {"key going up", 'S', false, AccelEntry::FCONTROL, 0},
        {"character entries are not keys", 'x', true, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(table.find_key(c.vk, c.down, c.modifiers), c.command);
    }
    // Characters are compared with regard to case, and the second argument has to be false for
    // this entry, which has no modifier flags.
    EXPECT_EQ(table.find_char('x', false), 500u);
    EXPECT_EQ(table.find_char('X', false), 0u);
    EXPECT_EQ(table.find_char('x', true), 0u);

    const std::vector<AccelEntry> undo = table.entries_for(57643);
    // One command may have several keys. They come in table order, Alt+Backspace before Ctrl+Z.
    ASSERT_EQ(undo.size(), 2u);
    EXPECT_EQ(undo[0].key, plat::VK_BACK);
    EXPECT_EQ(undo[1].key, 'Z');
    EXPECT_TRUE(table.entries_for(4242).empty());
}

}  // namespace
