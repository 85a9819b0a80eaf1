/*
 * Drives a roll-up window that holds property pages under tabs and checks switching, refusal to
 * leave a page, rolling, closing, reopening and help. The fixture adds two pages to the sheet
 * before any window exists, and each test then creates the window and works it through the fake
 * mouse and tab strip. The pages count how often they are left and entered, and a help handler
 * records the topics asked for, so results are read from those as well as from the sheet. Place
 * and rolled state go to a registry store in a temporary folder.
 */
#include "framework/cad/controls/rollup_propsheet.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/cad/controls/rollup_caption.h"
#include "framework/cad/controls/rollup_dialog.h"
#include "framework/core/registry.h"
#include "plat/docview.h"
#include "plat/registry_store.h"
#include "platform/testing/fake_frame_host.h"
#include "platform/testing/fake_toolkit.h"
#include "platform/testing/scripted_dialog_runner.h"
#include "platform/testing/temp_folder.h"

namespace {

using Kind = plat::MouseInput::Kind;
using Sheet = CModeless_Rollup_PropSheet;

constexpr const char* kName = "Loads";
// The page ids return in the help test, where the expected topic is HID_BASE_RESOURCE plus the
// page's id.
enum : int { IDD_FORCES = 10901, IDD_SPRINGS = 10902, IDC_VALUE = 1001 };

// A page with one number, which it refuses to leave while told to.
class NumberPage : public CTipsPropertyPage {
public:
    NumberPage(int id, const char* caption, int width, int height) : CTipsPropertyPage(make(id, caption, width, height)) {}
    // Static, because it runs while the base class is being constructed, before the page's own
    // members exist.
    static plat::DialogTemplate make(int id, const char* caption, int width, int height) {
        plat::DialogTemplate t;
        t.id = id;
        t.caption = caption;
        t.size = {width, height};
        t.style |= plat::DS_CONTEXTHELP;
        t.add(plat::ControlKind::edit, IDC_VALUE, "", 10, 10, 40, 12);
        return t;
    }
    // Returning false vetoes the switch. The counter goes up before the answer, so refused
    // attempts to leave count as well.
    bool OnKillActive() override {
        ++left;
        return !refuse;
    }
    bool OnSetActive() override {
        ++entered;
        return true;
    }
    bool refuse = false;
    int left = 0, entered = 0;
};

class RollupPropSheetTest : public testing::Test {
protected:
    RollupPropSheetTest() : store(folder.path()) {
        SetRollupRegistryStore(&store);
        SetRollupRegistryRoot("Software\\Orvexa\\Quarvel 6.0\\Model\\Rollup\\");
        frame_host.set_window_rect({100, 100, 1100, 800});
        frame.attach_frame_host(&frame_host);
        // The handler captures this fixture, so the previous one is kept and must be put back
        // before the fixture goes.
        previous_help = plat::set_win_help_handler([this](unsigned long data, unsigned) { helped.push_back(data); });
        sheet.AddPage(&forces);
        sheet.AddPage(&springs);
    }
    ~RollupPropSheetTest() override {
        // The window goes first, while the pages, the frame host and the registry store it may
        // still use are in place.
        sheet.DestroyWindow();
        plat::set_win_help_handler(std::move(previous_help));
        frame.attach_frame_host(nullptr);
        SetRollupRegistryStore(nullptr);
    }
    // Looked up at each call, because closing and reopening the sheet gives it another window.
    // There must be a window when this is called.
    plat::fake::DialogDriver driver() { return runner.driver_of(*sheet.window()); }
    plat::Point centre(CRollupCaption::Button button) {
        const plat::Rect r = sheet.rollup_caption()->ButtonRect(button);
        return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    }
    void click(plat::Point at) {
        driver().mouse(Kind::move, at);
        driver().mouse(Kind::left_down, at);
        driver().mouse(Kind::left_up, at);
    }
    // A page without a window counts as hidden, and its visibility is then not asked for.
    bool shown(const NumberPage& page) const { return page.has_window() && page.IsWindowVisible(); }

    TempFolder folder;
    plat::RegistryStore store;
    plat::fake::FakeToolkit toolkit{{1920, 1080}};
    plat::fake::ScriptedDialogRunner runner;
    FakeFrameHost frame_host;
    plat::FrameWnd frame;
    plat::WinHelpHandler previous_help;
    std::vector<unsigned long> helped;
    // Both pages are declared before the sheet that is given their addresses, so they are
    // destroyed after it.
    NumberPage forces{IDD_FORCES, "Forces", 120, 60};
    NumberPage springs{IDD_SPRINGS, "Springs", 160, 90};
    Sheet sheet{"Loads", kName};
};

// One tab per page, the pages inside the strip below the caption's band; a
// tab shows its page alone, and a page that cannot be left keeps its tab.
TEST_F(RollupPropSheetTest, TabsShowTheirPagesAndARefusingPageKeepsItsTab) {
    ASSERT_TRUE(sheet.CreateRollup(&frame));
    CModeless_Rollup_Dialog& window = *sheet.window();
    plat::DlgItem* tabs = window.GetDlgItem(Sheet::IDC_TABS);
    ASSERT_EQ(tabs->GetItemCount(), 2);
    EXPECT_EQ(tabs->GetItemText(0, 0), "Forces");
    EXPECT_EQ(tabs->GetItemText(1, 0), "Springs");
    EXPECT_EQ(window.GetWindowText(), "Loads");
    EXPECT_GE(tabs->rect().top, sheet.rollup_caption()->BandHeight()) << "the band above the strip";
    EXPECT_TRUE(shown(forces));
    EXPECT_FALSE(shown(springs));
    // The frame holds the larger page whole.
    const plat::Rect frame_rect = window.GetDlgItem(Sheet::IDC_PAGE_FRAME)->rect();
    // 160 by 90 dialog units is the Springs page; Forces, at 120 by 60, is smaller both ways.
    EXPECT_GE(frame_rect.width(), window.dialog_to_pixels({0, 0, 160, 90}).width());
    EXPECT_GE(frame_rect.height(), window.dialog_to_pixels({0, 0, 160, 90}).height());

    ASSERT_TRUE(driver().click_tab(Sheet::IDC_TABS, 1));
    EXPECT_EQ(sheet.GetActivePage(), &springs);
    EXPECT_EQ(forces.left, 1);
    EXPECT_EQ(springs.entered, 1);
    EXPECT_FALSE(shown(forces));
    EXPECT_TRUE(shown(springs));

    // The refusal must hold on both routes, a click on the tab and a direct call of SelectPage,
    // and the strip's selection must agree with the page still shown.
    springs.refuse = true;
    driver().click_tab(Sheet::IDC_TABS, 0);
    EXPECT_EQ(sheet.GetActivePage(), &springs);
    EXPECT_EQ(tabs->GetCurSel(), 1) << "the tab goes back";
    EXPECT_TRUE(shown(springs));
    EXPECT_FALSE(sheet.SelectPage(0));
    springs.refuse = false;
    EXPECT_TRUE(sheet.SelectPage(0));
    EXPECT_EQ(tabs->GetCurSel(), 0);
    EXPECT_TRUE(shown(forces));
    EXPECT_FALSE(shown(springs));
}

// The roll-ups' caption: Close destroys the window and keeps its place and
// rolled state for the next opening; Roll Up leaves the band alone.
TEST_F(RollupPropSheetTest, TheCaptionRollsClosesAndKeepsThePlace) {
    ASSERT_TRUE(sheet.CreateRollup(&frame));
    // The size before rolling up; the reopened window must return to it although it was closed
    // while only the band was showing.
    const plat::Size size = sheet.window()->client_size();
    click(centre(CRollupCaption::roll));
    ASSERT_TRUE(sheet.rollup_caption()->IsRolledUp());
    EXPECT_EQ(sheet.window()->client_size().cy, sheet.rollup_caption()->BandHeight());
    click(centre(CRollupCaption::close));
    EXPECT_FALSE(sheet.has_window());
    EXPECT_FALSE(forces.has_window()) << "the pages go with the window";
    GKT_Registry key(store);
    ASSERT_TRUE(key.open_key(GetRollupRegistryRoot() + kName, false, plat::KEY_READ));
    EXPECT_EQ(key.read_int("rolled up", 0), 1);

    // The same sheet opens again with the pages it already has, so closing must leave it fit for
    // another creation.
    ASSERT_TRUE(sheet.CreateRollup(&frame));
    EXPECT_TRUE(sheet.rollup_caption()->IsRolledUp());
    driver().mouse(Kind::left_double, {30, 8});
    EXPECT_FALSE(sheet.rollup_caption()->IsRolledUp());
    EXPECT_EQ(sheet.window()->client_size(), size);
    EXPECT_TRUE(shown(forces));
}

// Help on the sheet (F1, the caption's Help button) opens the active page's
// topic; without pages there is no sheet to show.
TEST_F(RollupPropSheetTest, HelpIsTheActivePagesAndAnEmptySheetShowsNothing) {
    // The second argument brings the caption's Help button, which this test needs for its click.
    ASSERT_TRUE(sheet.CreateRollup(&frame, true));
    EXPECT_TRUE(sheet.rollup_caption()->HasHelpButton());
    // Asked while Forces is active, then again by the button once Springs is: the recorded topics
    // must come in that order.
    driver().help();
    ASSERT_TRUE(sheet.SelectPage(1));
    click(centre(CRollupCaption::help));
    EXPECT_EQ(helped, (std::vector<unsigned long>{plat::HID_BASE_RESOURCE + IDD_FORCES,
                                                  plat::HID_BASE_RESOURCE + IDD_SPRINGS}));
    EXPECT_FALSE(sheet.CreateRollup(&frame)) << "one window at a time";

    // No page is added, so creation must fail and leave no window behind.
    Sheet empty("Nothing");
    EXPECT_FALSE(empty.CreateRollup(&frame));
    EXPECT_FALSE(empty.has_window());
}

}  // namespace
