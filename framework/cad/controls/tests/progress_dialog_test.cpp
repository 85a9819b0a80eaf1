/*
 * Checks the progress window of a long operation: its percentage, its delayed appearance, the
 * locking of the other windows, and the message pump that the operation calls between its steps.
 * The fixture puts a main window and a tool window beside it and replaces the pump by a fake one,
 * whose now is the clock and whose queue holds the waiting messages as functions. A queued
 * function that returns false stands for the request to quit, and PumpMessages then answers 0
 * instead of 1. Cancelling is reported through the caller's flag, not through that answer.
 */
#include "framework/cad/controls/progress_dialog.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

#include "plat/dialog.h"
#include "plat/docview.h"
#include "plat/message_pump.h"
#include "platform/testing/fake_frame_host.h"
#include "platform/testing/fake_message_pump.h"
#include "platform/testing/scripted_dialog_runner.h"

namespace {

TEST(ProgressDialog, PercentIsTruncatedAndClamped) {
    struct Case {
        int done, total, percent;
    };
    // Fractions are cut off, so 2 of 3 gives 66 and not 67, and the result is held within 0 to
    // 100. A total of 0 gives 0 instead of a division, and -1 of -3 is a plain third.
    const Case cases[] = {
        {0, 10, 0}, {1, 3, 33}, {2, 3, 66}, {10, 10, 100}, {15, 10, 100}, {-5, 10, 0}, {5, 0, 0}, {-1, -3, 33},
    };
    CProgressDialog dialog;
    // -1 means that no progress has been set yet.
    EXPECT_EQ(dialog.GetPercent(), -1);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.done << " of " << c.total);
        EXPECT_EQ(dialog.SetProgress(c.done, c.total, "Creating Mesh ..."), 0);
        EXPECT_EQ(dialog.GetPercent(), c.percent);
        EXPECT_EQ(dialog.GetStatusText(), "Creating Mesh ...");
    }
    EXPECT_EQ(dialog.PumpMessages(), 1);
}

using FakePump = plat::fake::FakeMessagePump;

// A tool window beside the main window (a roll-up) whose button counts its presses.
class ToolWindow : public plat::Dialog {
public:
    static constexpr int kButton = 1001;
    ToolWindow() {
        plat::DialogTemplate t;
        t.id = 10991;
        t.caption = "Tool";
        t.size = {100, 40};
        t.add(plat::ControlKind::push_button, kButton, "&Mesh", 5, 5, 50, 14);
        CreateIndirect(t, nullptr);
    }
    bool OnCommand(int id, int code) override {
        if (id != kButton) return plat::Dialog::OnCommand(id, code);
        ++presses;
        return true;
    }
    int presses = 0;
};

class ProgressWindowTest : public testing::Test {
protected:
    ProgressWindowTest() {
        frame.attach_frame_host(&frame_host);
        frame.on_command(kCommand, [this] { ++commands; });
        pump.main = &frame;
    }
    ~ProgressWindowTest() override { frame.attach_frame_host(nullptr); }

    // The window's own flag and the state its host was given have to agree, so a change that
    // reaches only one of them fails the test.
    bool main_enabled() const { return frame.IsWindowEnabled() && frame_host.window_enabled(); }
    bool tool_enabled() const { return tool.IsWindowEnabled() && runner.host_of(tool)->window_enabled(); }
    bool window_visible(const CProgressDialog& dialog) const {
        return dialog.GetWindow() != nullptr && dialog.GetWindow()->IsWindowVisible();
    }

    static constexpr unsigned kCommand = 44077;
    // Members are built in this order and destroyed in reverse, so runner exists before tool
    // creates its window and is still there when tool goes.
    plat::fake::ScriptedDialogRunner runner;
    FakeFrameHost frame_host;
    plat::FrameWnd frame;
    FakePump pump;
    ToolWindow tool;
    int commands = 0;
};

TEST_F(ProgressWindowTest, HiddenForItsDelayUnlessShownAtOnce) {
    struct Case {
        bool show_now;
        std::uint32_t start, elapsed;
        bool shown;
    };
    // The window stays hidden up to and including 1500 ms and shows at 1501. In the wrapped row
    // now becomes 0x100, which is below the start; the window is expected there although just
    // 0x200 = 512 ms have passed.
    const Case cases[] = {
        {false, 1000, 0, false},
        {false, 1000, 1500, false},
        {false, 1000, 1501, true},
        // The tick count wrapped past its end since the start.
        {false, 0xFFFFFF00u, 0x200, true},
        {true, 1000, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "show now " << c.show_now << ", " << c.elapsed << " ms");
        pump.now = c.start;
        // The arguments after the title are the cancel flag, whether Cancel is offered, whether
        // the main window stays disabled afterwards, and whether to show at once. The delay counts
        // from this point, so the clock has to be set first.
        CProgressDialog dialog("Progress", nullptr, false, false, c.show_now);
        ASSERT_NE(dialog.GetWindow(), nullptr);
        EXPECT_EQ(dialog.IsShown(), c.show_now);
        EXPECT_EQ(window_visible(dialog), c.show_now);
        pump.now = c.start + c.elapsed;
        EXPECT_EQ(dialog.PumpMessages(), 1);
        EXPECT_EQ(dialog.IsShown(), c.shown);
        EXPECT_EQ(window_visible(dialog), c.shown);
    }
}

TEST_F(ProgressWindowTest, TheBarAndTextFollowTheProgressUntilClosed) {
    CProgressDialog dialog("Creating Mesh ...", nullptr, false, false, true);
    plat::Dialog* window = dialog.GetWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->GetWindowText(), "Creating Mesh ...");
    EXPECT_FALSE(window->GetDlgItem(plat::IDCANCEL)->IsWindowVisible());
    dialog.SetProgress(1, 3, "Stage 1");
    EXPECT_EQ(window->GetDlgItemText(CProgressDialog::kStatusTextId), "Stage 1");
    EXPECT_EQ(dialog.GetPercent(), 33);
    dialog.Close();
    EXPECT_EQ(dialog.GetWindow(), nullptr);
    // Progress that arrives after Close is dropped: percentage and text keep the values of stage
    // 1.
    dialog.SetProgress(3, 3, "Stage 3");
    EXPECT_EQ(dialog.GetPercent(), 33);
    EXPECT_EQ(dialog.GetStatusText(), "Stage 1");
}

// While the window exists nothing the user does to the main window or to a
// tool window reaches the document; the cancel flag is the only way in.
TEST_F(ProgressWindowTest, NoOtherWindowTakesInputWhileTheWindowExists) {
    ASSERT_TRUE(tool_enabled());
    int cancelled = 0;
    {
        CProgressDialog dialog("Contiguous mesh check ...", &cancelled, true, false, false);
        // The other windows are locked as soon as the window exists, although it was not asked to
        // show yet.
        EXPECT_FALSE(main_enabled());
        EXPECT_FALSE(tool_enabled());
        EXPECT_TRUE(dialog.GetWindow()->IsWindowEnabled()) << "its own Cancel stays";
        // Queued, so that the attempts run inside PumpMessages, where a user's input would arrive
        // during an operation. They cover a command, closing the main window, and a click, Enter
        // and close on the tool window.
        pump.queue.push_back([&] {
            frame.on_frame_command(kCommand);
            frame.on_frame_close();
            runner.driver_of(tool).click(ToolWindow::kButton);
            runner.driver_of(tool).enter();
            runner.driver_of(tool).close();
            return true;
        });
        EXPECT_EQ(dialog.PumpMessages(), 1);
        EXPECT_EQ(commands, 0);
        EXPECT_EQ(tool.presses, 0);
        EXPECT_TRUE(tool.has_window());
        EXPECT_FALSE(frame_host.destroyed());
        ASSERT_TRUE(dialog.GetWindow()->GetDlgItem(plat::IDCANCEL)->IsWindowVisible());
        // Escape counts as Cancel: it sets the caller's flag, closes the window and unlocks the
        // others at once, without waiting for the end of the scope.
        runner.driver_of(*dialog.GetWindow()).escape();
        EXPECT_EQ(cancelled, 1);
        EXPECT_FALSE(dialog.IsOpen());
        EXPECT_TRUE(main_enabled());
        EXPECT_TRUE(tool_enabled());
        dialog.SetProgress(5, 10, "later");
        // No progress was set before the cancel, and what comes after it is ignored, so the value
        // is still -1.
        EXPECT_EQ(dialog.GetPercent(), -1);
    }
    // The same command and click now get through, which shows that the zeros above came from the
    // lock and not from missing handlers.
    frame.on_frame_command(kCommand);
    EXPECT_EQ(commands, 1);
    runner.driver_of(tool).click(ToolWindow::kButton);
    EXPECT_EQ(tool.presses, 1);
    // Without Cancel the flag stays; a window that is to keep the main
    // window disabled leaves it so, and the tool windows not.
    cancelled = 0;
    {
        CProgressDialog dialog("Creating Mesh ...", &cancelled, false, true, true);
        runner.driver_of(*dialog.GetWindow()).escape();
        EXPECT_EQ(cancelled, 0);
        EXPECT_TRUE(dialog.IsOpen());
    }
    EXPECT_FALSE(main_enabled());
    EXPECT_TRUE(tool_enabled());
    // The last window left the main window disabled, so it is enabled by hand before the next case
    // starts.
    frame.EnableWindow(true);
    // A tool window the operation closes is not touched again; one made
    // during it was never disabled.
    {
        CProgressDialog dialog("Progress", nullptr, false, false, true);
        auto late = std::make_unique<ToolWindow>();
        // The tool window was disabled when the progress window opened and is gone before Close
        // puts the states back, so Close has to leave it out.
        tool.DestroyWindow();
        dialog.Close();
        EXPECT_TRUE(late->IsWindowEnabled());
    }
    EXPECT_FALSE(tool.has_window());
}

TEST_F(ProgressWindowTest, AnOperationEndingByAnExceptionClosesTheWindow) {
    const plat::Dialog* window = nullptr;
    try {
        CProgressDialog dialog("Creating Mesh ...", nullptr, false, false, true);
        window = dialog.GetWindow();
        ASSERT_NE(runner.host_of(*window), nullptr);
        ASSERT_FALSE(main_enabled());
        // Unwinding destroys the dialog before the handler is entered, so its destructor has to
        // unlock the windows without a call of Close.
        throw std::runtime_error("mesher failed");
    } catch (const std::runtime_error&) {
    }
    EXPECT_TRUE(main_enabled());
    EXPECT_TRUE(tool_enabled());
    EXPECT_EQ(runner.host_of(*window), nullptr);
    frame.on_frame_command(kCommand);
    EXPECT_EQ(commands, 1);
    // A second window over a main window that was disabled already leaves it so.
    frame.EnableWindow(false);
    { CProgressDialog inner("Progress", nullptr, false, false, true); }
    EXPECT_FALSE(main_enabled());
    frame.EnableWindow(true);
}

TEST_F(ProgressWindowTest, PumpingIsBoundedAndPutsTheEndBack) {
    CProgressDialog dialog("Progress", nullptr, false, false, true);
    // An idle handler that always wants more gets a bounded share.
    pump.idle_wants_more = true;
    EXPECT_EQ(dialog.PumpMessages(), 1);
    EXPECT_EQ(pump.idle_rounds, CProgressDialog::kIdleRoundsPerPump);
    int dispatched = 0;
    // The comma counts the message and then returns true, which tells the pump to go on. The quit
    // request stands between two such messages, so the pump must stop after the first and leave
    // the third waiting.
    pump.queue.push_back([&] { return ++dispatched, true; });
    pump.queue.push_back([] { return false; });
    pump.queue.push_back([&] { return ++dispatched, true; });
    EXPECT_EQ(dialog.PumpMessages(), 0);
    EXPECT_EQ(dispatched, 1);
    EXPECT_EQ(pump.quits_put_back, 1);
    // The request is back in the queue, after what was waiting.
    ASSERT_EQ(pump.queue.size(), 2u);
    // Calling the last entry gives false, which identifies it as the quit request; the
    // undispatched message is in front of it.
    EXPECT_FALSE(pump.queue.back()());
}

// A Cancel clicked while the idle work ran is handled before the pump
// returns: the operation sees it before it goes on.
TEST_F(ProgressWindowTest, ACancelThatComesDuringTheIdleWorkIsHandledInThePump) {
    int cancelled = 0;
    CProgressDialog dialog("Creating Mesh ...", &cancelled, true, false, true);
    pump.on_idle = [&] {
        // Limited to the first idle round, because each further round would queue another click.
        if (pump.idle_rounds == 1)
            pump.queue.push_back([&] {
                // The window may be closed by the time the message runs, and GetWindow is null
                // then.
                if (plat::Dialog* window = dialog.GetWindow()) runner.driver_of(*window).click(plat::IDCANCEL);
                return true;
            });
    };
    // The answer is 1 in spite of the cancel, since 0 is for the quit request; the operation has
    // to look at its flag.
    EXPECT_EQ(dialog.PumpMessages(), 1);
    EXPECT_EQ(cancelled, 1);
    EXPECT_FALSE(dialog.IsOpen());
    EXPECT_TRUE(pump.queue.empty());
}

}  // namespace
