/*
 * Plays mouse input, colour changes and activation against a roll-up dialog on a fake toolkit, and
 * checks what its caption band does with them. A fixture points the roll-up code at a registry
 * store in a temporary folder and gives the frame a fixed rectangle before a dialog opens over it.
 * Closing writes the window's place and rolled state under its name and the next opening reads
 * them, so a test can close and reopen, or write the key first and see where the window lands. The
 * mouse goes through a driver, while the results are read from the dialog, its caption and the
 * key.
 */
#include "framework/cad/controls/rollup_dialog.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "framework/core/registry.h"
#include "plat/docview.h"
#include "plat/registry_store.h"
#include "platform/testing/fake_frame_host.h"
#include "platform/testing/fake_toolkit.h"
#include "platform/testing/scripted_dialog_runner.h"
#include "platform/testing/temp_folder.h"

namespace {

using Kind = plat::MouseInput::Kind;

constexpr const char* kName = "Mesh Setup";

// Positions and sizes are in dialog units. The button at 10, 10 measuring 50 by 14 covers 10, 10
// to 60, 24, the rectangle that the first test converts to pixels to find how far the band pushed
// it down.
plat::DialogTemplate rollup_template(unsigned ex_style = 0) {
    plat::DialogTemplate t;
    t.id = 10030;
    t.caption = "Mesh Setup";
    t.size = {120, 90};
    t.ex_style = ex_style;
    t.add(plat::ControlKind::push_button, 1001, "&Mesh", 10, 10, 50, 14);
    return t;
}

class RollupTest : public testing::Test {
protected:
    RollupTest() : store(folder.path()) {
        SetRollupRegistryStore(&store);
        // The root ends in a backslash because key() appends the dialog's name to it directly.
        SetRollupRegistryRoot("Software\\Orvexa\\Quarvel 6.0\\Model\\Rollup\\");
        frame_host.set_window_rect(kParent);
        frame.attach_frame_host(&frame_host);
    }
    // The frame and the roll-up code were handed pointers to members of this fixture, so both are
    // taken back before those members are destroyed.
    ~RollupTest() override {
        frame.attach_frame_host(nullptr);
        SetRollupRegistryStore(nullptr);
    }

    // Each dialog opened here has the same name and so shares one registry key, which is what lets
    // a second opening find the place of the first. The check is an EXPECT because a fatal
    // assertion cannot be used in a function that returns a value; after a failed creation the
    // dialog is still returned.
    std::unique_ptr<CModeless_Rollup_Dialog> open(unsigned ex_style = 0) {
        auto dialog = std::make_unique<CModeless_Rollup_Dialog>(kName);
        EXPECT_TRUE(dialog->CreateRollup(rollup_template(ex_style), &frame));
        return dialog;
    }
    plat::fake::DialogDriver driver(CModeless_Rollup_Dialog& dialog) { return runner.driver_of(dialog); }
    plat::Point centre(CModeless_Rollup_Dialog& dialog, CRollupCaption::Button button) {
        const plat::Rect r = dialog.caption().ButtonRect(button);
        return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    }
    // The mouse comes to the button, then clicks it.
    void click(CModeless_Rollup_Dialog& dialog, plat::Point at) {
        driver(dialog).mouse(Kind::move, at);
        driver(dialog).mouse(Kind::left_down, at);
        driver(dialog).mouse(Kind::left_up, at);
    }
    // Serves both to read what a closed dialog saved and to write values before a dialog has
    // opened, hence the full access.
    GKT_Registry key() {
        GKT_Registry registry(store);
        registry.open_key(GetRollupRegistryRoot() + kName, true, plat::KEY_ALL_ACCESS);
        return registry;
    }

    // 1000 wide and 700 high: the divisors for the saved relative centre in the first test.
    static constexpr plat::Rect kParent{100, 100, 1100, 800};
    // Declared before the store, whose constructor needs the folder's path. Members are destroyed
    // in reverse order, so the folder also outlives the store.
    TempFolder folder;
    plat::RegistryStore store;
    // On this screen the last pixel column is 1919 and the last row 1079, the edges expected for
    // windows pushed back onto it.
    plat::fake::FakeToolkit toolkit{{1920, 1080}};
    plat::fake::ScriptedDialogRunner runner;
    FakeFrameHost frame_host;
    plat::FrameWnd frame;
};

TEST_F(RollupTest, ThePlaceAndTheRolledStateComeBackAtTheNextOpen) {
    auto dialog = open();
    // Taken while the window is rolled down: the height is needed again for the saved centre and
    // for the check after rolling down.
    const plat::Size size = dialog->client_size();
    // The band sits above the template's controls, which moved below it.
    EXPECT_EQ(dialog->GetDlgItem(1001)->rect().top,
              dialog->caption().BandHeight() + dialog->dialog_to_pixels({10, 10, 60, 24}).top);
    // Dragged by the band, then rolled up by its button.
    const plat::Rect before = dialog->GetClientScreenRect();
    // The points are relative to the window, so going from 20, 10 to 60, 40 must shift it by 40
    // and 30.
    driver(*dialog).mouse(Kind::left_down, {20, 10});
    driver(*dialog).mouse(Kind::move, {60, 40});
    // Let go where the pointer is: the band's own place, now that it moved.
    driver(*dialog).mouse(Kind::left_up, {20, 10});
    const plat::Rect moved = dialog->GetClientScreenRect();
    EXPECT_EQ(moved.left, before.left + 40);
    EXPECT_EQ(moved.top, before.top + 30);
    click(*dialog, centre(*dialog, CRollupCaption::roll));
    ASSERT_TRUE(dialog->caption().IsRolledUp());
    EXPECT_EQ(dialog->client_size().cy, dialog->caption().BandHeight());
    EXPECT_EQ(dialog->caption().RollTip(), "Roll Down");
    click(*dialog, centre(*dialog, CRollupCaption::close));
    EXPECT_FALSE(dialog->has_window());
    // The default passed is 0, so a value that was not written fails the check.
    EXPECT_EQ(key().read_int("saved barstate", 0), 1);
    EXPECT_EQ(key().read_int("rolled up", 0), 1);
    // The centre is kept relative to the parent, with the full height.
    EXPECT_NEAR(key().read_double("relative_x", 0), (moved.left + size.cx / 2 - kParent.left) / 1000.0, 0.002);
    EXPECT_NEAR(key().read_double("relative_y", 0), (moved.top + size.cy / 2 - kParent.top) / 700.0, 0.003);

    // The new dialog opens before the assignment deletes the old one, which is harmless to the
    // saved state because the old window was already closed above.
    dialog = open();
    EXPECT_TRUE(dialog->caption().IsRolledUp());
    const plat::Rect again = dialog->GetClientScreenRect();
    // The place went through a fraction of the parent's size and back to whole pixels, so one
    // pixel of rounding is allowed.
    EXPECT_NEAR(again.left, moved.left, 1);
    EXPECT_NEAR(again.top, moved.top, 1);
    // Rolled down it has its former height again.
    driver(*dialog).mouse(Kind::left_double, {30, 10});
    EXPECT_FALSE(dialog->caption().IsRolledUp());
    EXPECT_EQ(dialog->client_size(), size);
    EXPECT_EQ(dialog->caption().RollTip(), "Roll Up");
}

TEST_F(RollupTest, ARestoredWindowStaysOnTheScreen) {
    // The position is a centre given as a fraction of the parent. For x = 2.0 the centre is 100 +
    // 1000 * 2 = 2100, beyond the screen, so the right edge must be 1919. For y = 3.0 it is 100 +
    // 700 * 3 = 2200, so the bottom must be 1079. For -1.0 the centre is at -900, -600 and the
    // window must start at 0, 0.
    struct Case {
        double x, y;
        bool right_edge, bottom_edge;
        // A value of -1 means no fixed expectation: the window must then be centred on the saved
        // point.
        int left, top;  // when not at an edge
    };
    const Case cases[] = {
        {0.5, 0.5, false, false, -1, -1},
        {2.0, 0.5, true, false, -1, -1},
        {0.5, 3.0, false, true, -1, -1},
        {-1.0, -1.0, false, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
        // Both fractions are written before the dialog opens, because the place is read during
        // creation.
        GKT_Registry registry = key();
        registry.write_double("relative_x", c.x);
        registry.write_double("relative_y", c.y);
        auto dialog = open();
        const plat::Rect r = dialog->GetClientScreenRect();
        const int centre_x = kParent.left + int(kParent.width() * c.x);
        const int centre_y = kParent.top + int(kParent.height() * c.y);
        if (c.right_edge) {
            EXPECT_EQ(r.right, 1919);
        } else if (c.left >= 0) {
            EXPECT_EQ(r.left, c.left);
        } else {
            EXPECT_EQ(r.left, centre_x - r.width() / 2);
        }
        if (c.bottom_edge) {
            EXPECT_EQ(r.bottom, 1079);
        } else if (c.top >= 0) {
            EXPECT_EQ(r.top, c.top);
        } else {
            EXPECT_EQ(r.top, centre_y - r.height() / 2);
        }
        // Without a saved rolled state the window opens rolled down.
        EXPECT_FALSE(dialog->caption().IsRolledUp());
        dialog.reset();
    }
}

TEST_F(RollupTest, TheCaptionButtonsFollowTheMouse) {
    auto dialog = open();
    CRollupCaption& caption = dialog->caption();
    // Without the context-help style there is no Help button.
    EXPECT_FALSE(caption.HasHelpButton());
    EXPECT_EQ(caption.ButtonRect(CRollupCaption::help), plat::Rect{});
    EXPECT_EQ(caption.CloseTip(), "Close");
    // Pressed on Roll and released outside: nothing but the press is undone.
    driver(*dialog).mouse(Kind::move, centre(*dialog, CRollupCaption::roll));
    EXPECT_TRUE(caption.IsHot(CRollupCaption::roll));
    driver(*dialog).mouse(Kind::left_down, centre(*dialog, CRollupCaption::roll));
    EXPECT_TRUE(caption.IsPressed());
    driver(*dialog).mouse(Kind::left_up, {20, 10});
    EXPECT_FALSE(caption.IsPressed());
    EXPECT_FALSE(caption.IsRolledUp());
    driver(*dialog).mouse(Kind::move, {20, 10});
    EXPECT_FALSE(caption.IsHot(CRollupCaption::roll));
    // Hot tracking: the timer clears the button once the cursor has left it.
    driver(*dialog).mouse(Kind::move, centre(*dialog, CRollupCaption::close));
    ASSERT_TRUE(caption.IsHot(CRollupCaption::close));
    plat::DlgItem* band = dialog->GetDlgItem(CRollupCaption::kBandId);
    ASSERT_NE(band, nullptr);
    EXPECT_TRUE(driver(*dialog).host().timer_running(*band, CRollupCaption::close));
    // The cursor is still on the button at this tick, so the button stays hot.
    driver(*dialog).advance(CRollupCaption::kHotTimerMs);
    EXPECT_TRUE(caption.IsHot(CRollupCaption::close));
    // The cursor goes away without a mouse message, so the next timer tick is what must notice it.
    driver(*dialog).host().set_cursor_pos({-50, -50});
    driver(*dialog).advance(CRollupCaption::kHotTimerMs);
    EXPECT_FALSE(caption.IsHot(CRollupCaption::close));
    EXPECT_FALSE(caption.IsHot(CRollupCaption::roll));
    EXPECT_FALSE(driver(*dialog).host().timer_running(*band, CRollupCaption::close));
    dialog.reset();

    // The context-help style brings the Help button and its tip; pressing it
    // asks the window's help.
    struct HelpedRollup : CModeless_Rollup_Dialog {
        HelpedRollup() : CModeless_Rollup_Dialog(kName) {}
        bool OnHelpInfo(const plat::HelpInfo& info) override {
            // Adds one for a request that concerns a window and names this one; a request of
            // another kind leaves the count alone and fails the check below.
            helps += info.context_type == plat::HELPINFO_WINDOW && info.item == GetSafeHwnd();
            return true;
        }
        int helps = 0;
    };
    auto helped = std::make_unique<HelpedRollup>();
    // Created directly, since open() would build the plain dialog without the counting override.
    ASSERT_TRUE(helped->CreateRollup(rollup_template(plat::WS_EX_CONTEXTHELP), &frame));
    click(*helped, centre(*helped, CRollupCaption::help));
    EXPECT_EQ(helped->helps, 1);
    EXPECT_TRUE(helped->caption().HasHelpButton());
    EXPECT_GT(helped->caption().ButtonRect(CRollupCaption::help).width(), 0);
    EXPECT_EQ(helped->caption().HelpTip(), "Help");
    bool tip_found = false;
    // Text and rectangle must match in the same tip, so a Help tip lying over another button does
    // not count.
    for (const TipRecord& tip : helped->m_tips.tips())
        tip_found = tip_found || (tip.text == "Help" && tip.rect == helped->caption().ButtonRect(CRollupCaption::help));
    EXPECT_TRUE(tip_found);
}

TEST_F(RollupTest, NewSystemColoursAndActivationRepaintTheCaption) {
    auto dialog = open();
    const plat::Colour face = plat::GetSysColor(plat::COLOR_BTNFACE);
    // One pixel inside the caption's frame, where the face colour is expected.
    const plat::Point inside{dialog->caption().metrics().frame_width + 1, dialog->caption().metrics().frame_height + 1};
    EXPECT_EQ(driver(*dialog).paint(CRollupCaption::kBandId).pixel(inside.x, inside.y), face);
    const plat::Colour red = plat::rgb(200, 0, 0);
    plat::set_sys_color(plat::COLOR_BTNFACE, red);
    dialog->sys_colour_change();
    // Painted while red is still in force; the old colour is put back before the picture is
    // examined.
    const plat::Image after = driver(*dialog).paint(CRollupCaption::kBandId);
    plat::set_sys_color(plat::COLOR_BTNFACE, face);
    EXPECT_EQ(after.pixel(inside.x, inside.y), red);
    // The window's activation goes to the caption (the bold caption font).
    dialog->user_activate(false);
    EXPECT_FALSE(dialog->caption().IsActive());
    dialog->user_activate(true);
    EXPECT_TRUE(dialog->caption().IsActive());
}

}  // namespace
