#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "plat/dialog.h"
#include "plat/image_list.h"
#include "platform/testing/image_probe.h"
#include "platform/testing/scripted_dialog_runner.h"

using namespace plat;
using plat::fake::DialogDriver;
using plat::fake::ScriptedDialogRunner;

namespace {

enum : int { IDD_PAGES = 3300, IDC_TABS = 1101, IDC_FIRST_CHECK = 1102, IDC_SECOND_EDIT = 1103 };

// A dialog in the way the program uses a tab strip: the pages' controls are
// siblings laid over the strip (the strip comes first, so it is the one the
// mouse would find first), and the dialog shows the page of the selected
// tab when told the selection changed.
class PagesDialog : public Dialog {
public:
    PagesDialog() : Dialog(make()) {}

    bool OnInitDialog() override {
        DlgItem* tabs = GetDlgItem(IDC_TABS);
        tabs->InsertItem(0, "General");
        tabs->InsertItem(1, "Stress Analysis");
        tabs->InsertItem(2, "Groundwater ");
        tabs->SetCurSel(start);
        show_page();
        return Dialog::OnInitDialog();
    }

    bool OnNotify(NotifyMessage& message, long& result) override {
        if (message.id_from != IDC_TABS) return false;
        log.push_back({message.code, GetDlgItem(IDC_TABS)->GetCurSel()});
        if (message.code == TCN_SELCHANGING && refuse) result = 1;
        if (message.code == TCN_SELCHANGE) show_page();
        return true;
    }

    void show_page() {
        const int page = GetDlgItem(IDC_TABS)->GetCurSel();
        GetDlgItem(IDC_FIRST_CHECK)->ShowWindow(page == 0 ? SW_SHOW : SW_HIDE);
        GetDlgItem(IDC_SECOND_EDIT)->ShowWindow(page == 1 ? SW_SHOW : SW_HIDE);
    }

    struct Notified {
        int code;
        int selection;  // when it was sent
        friend bool operator==(const Notified&, const Notified&) = default;
    };
    int start = 0;
    bool refuse = false;
    std::vector<Notified> log;

private:
    static DialogTemplate make() {
        DialogTemplate t;
        t.id = IDD_PAGES;
        t.caption = "Pages";
        t.size = {220, 150};
        t.add(ControlKind::tab, IDC_TABS, "", 5, 5, 210, 110);
        t.add(ControlKind::check_box, IDC_FIRST_CHECK, "Tensile", 15, 40, 80, 10);
        t.add(ControlKind::edit, IDC_SECOND_EDIT, "", 15, 40, 80, 12);
        t.add(ControlKind::default_push_button, IDOK, "OK", 110, 125, 50, 14);
        t.add(ControlKind::push_button, IDCANCEL, "Cancel", 165, 125, 50, 14);
        return t;
    }
};

using Notified = PagesDialog::Notified;

TEST(TabControl, TheUsersChangeAsksTheDialogThenTellsIt) {
    struct Case {
        const char* what;
        int start;
        bool refuse;
        std::function<void(DialogDriver&)> act;
        int selected;
        std::vector<Notified> log;
    };
    const std::vector<Case> cases = {
        {"a click on another tab", 0, false, [](DialogDriver& d) { d.click_tab(IDC_TABS, 1); }, 1,
         {{TCN_SELCHANGING, 0}, {TCN_SELCHANGE, 1}}},
        {"a click by the tab's text", 0, false, [](DialogDriver& d) { d.click_tab(IDC_TABS, "groundwater "); }, 2,
         {{TCN_SELCHANGING, 0}, {TCN_SELCHANGE, 2}}},
        {"a refused change", 1, true, [](DialogDriver& d) { d.click_tab(IDC_TABS, 0); }, 1,
         {{TCN_SELCHANGING, 1}}},
        {"a click on the selected tab", 1, false, [](DialogDriver& d) { d.click_tab(IDC_TABS, 1); }, 1, {}},
        {"Ctrl+Tab", 0, false, [](DialogDriver& d) { d.next_tab(); }, 1, {{TCN_SELCHANGING, 0}, {TCN_SELCHANGE, 1}}},
        {"Ctrl+Tab on the last tab wraps", 2, false, [](DialogDriver& d) { d.next_tab(); }, 0,
         {{TCN_SELCHANGING, 2}, {TCN_SELCHANGE, 0}}},
        {"Ctrl+Shift+Tab on the first tab wraps", 0, false, [](DialogDriver& d) { d.next_tab(true); }, 2,
         {{TCN_SELCHANGING, 0}, {TCN_SELCHANGE, 2}}},
        {"a refused Ctrl+Tab", 0, true, [](DialogDriver& d) { d.next_tab(); }, 0, {{TCN_SELCHANGING, 0}}},
        {"a click on the page area", 0, false,
         [](DialogDriver& d) {
             const Rect strip = d.item(IDC_TABS)->rect();
             d.mouse(MouseInput::Kind::left_down, {strip.right - 10, strip.bottom - 10}, MK_LBUTTON);
             d.mouse(MouseInput::Kind::left_up, {strip.right - 10, strip.bottom - 10});
         },
         0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScriptedDialogRunner runner;
        PagesDialog dialog;
        dialog.start = c.start;
        dialog.refuse = c.refuse;
        runner.expect(IDD_PAGES, [&](DialogDriver& d) {
            c.act(d);
            d.click(IDOK);
        });
        EXPECT_EQ(dialog.DoModal(), IDOK);
        EXPECT_EQ(dialog.log, c.log);
        const auto* tabs = runner.shown()[0].end_item(IDC_TABS);
        ASSERT_NE(tabs, nullptr);
        EXPECT_EQ(tabs->selection, c.selected);
        EXPECT_EQ(tabs->items, (std::vector<std::string>{"General", "Stress Analysis", "Groundwater "}));
        // The page shown is the selected tab's.
        EXPECT_EQ(runner.shown()[0].end_item(IDC_FIRST_CHECK)->visible, c.selected == 0);
        EXPECT_EQ(runner.shown()[0].end_item(IDC_SECOND_EDIT)->visible, c.selected == 1);
    }
}

TEST(TabControl, ThePagesControlsOverTheStripTakeTheirOwnClicks) {
    ScriptedDialogRunner runner;
    PagesDialog dialog;
    int check = -1;
    runner.expect(IDD_PAGES, [&](DialogDriver& d) {
        EXPECT_TRUE(d.click(IDC_FIRST_CHECK));
        check = d.item(IDC_FIRST_CHECK)->GetCheck();
        d.click(IDOK);
    });
    dialog.DoModal();
    EXPECT_EQ(check, BST_CHECKED);
    EXPECT_TRUE(dialog.log.empty());
}

TEST(TabControl, ADisabledOrHiddenStripTakesNoChange) {
    for (const bool hide : {false, true}) {
        SCOPED_TRACE(hide ? "hidden" : "disabled");
        ScriptedDialogRunner runner;
        PagesDialog dialog;
        bool stepped = true;
        runner.expect(IDD_PAGES, [&](DialogDriver& d) {
            if (hide)
                d.item(IDC_TABS)->ShowWindow(SW_HIDE);
            else
                d.item(IDC_TABS)->EnableWindow(false);
            EXPECT_FALSE(d.click_tab(IDC_TABS, 1));
            Rect tab;
            d.item(IDC_TABS)->GetItemRect(1, tab);
            const Point at{d.item(IDC_TABS)->rect().left + tab.left + 3, d.item(IDC_TABS)->rect().top + tab.top + 3};
            d.mouse(MouseInput::Kind::left_down, at, MK_LBUTTON);
            d.mouse(MouseInput::Kind::left_up, at);
            stepped = d.next_tab();
        });
        dialog.DoModal();
        EXPECT_FALSE(stepped);
        EXPECT_TRUE(dialog.log.empty());
        EXPECT_EQ(runner.shown()[0].end_item(IDC_TABS)->selection, 0);
    }
}

TEST(TabControl, TheProgramsChangesKeepASelectedTabWithoutNotifying) {
    ScriptedDialogRunner runner;
    PagesDialog dialog;
    runner.expect(IDD_PAGES, [&](DialogDriver& d) {
        DlgItem& tabs = *d.item(IDC_TABS);
        EXPECT_EQ(tabs.GetItemCount(), 3);
        EXPECT_EQ(tabs.SetCurSel(2), 0) << "answers the previous selection";
        EXPECT_EQ(tabs.SetCurSel(3), -1);
        EXPECT_EQ(tabs.SetCurSel(-1), -1);
        EXPECT_EQ(tabs.GetCurSel(), 2) << "an index out of range changes nothing";
        tabs.InsertItem(0, "Summary");
        EXPECT_EQ(tabs.GetCurSel(), 3) << "a tab inserted before the selected one moves it";
        tabs.DeleteItem(3);
        EXPECT_EQ(tabs.GetCurSel(), 2) << "the last tab gone: the one before it";
        tabs.DeleteItem(0);
        EXPECT_EQ(tabs.GetCurSel(), 1);
        EXPECT_EQ(tabs.GetItemText(1, 0), "Stress Analysis");
        tabs.DeleteAllItems();
        EXPECT_EQ(tabs.GetCurSel(), -1);
        tabs.InsertItem(0, "Only");
        EXPECT_EQ(tabs.GetCurSel(), 0) << "the first tab inserted is selected";
        d.click(IDOK);
    });
    dialog.DoModal();
    EXPECT_TRUE(dialog.log.empty());
}

TEST(TabControl, TabsLieInOneRowAndTheSelectedOneOpensThePagesFrame) {
    ScriptedDialogRunner runner;
    PagesDialog dialog;
    dialog.start = 1;
    Image painted;
    std::vector<Rect> tabs(3);
    Rect page;
    runner.expect(IDD_PAGES, [&](DialogDriver& d) {
        for (int i = 0; i < 3; ++i) EXPECT_TRUE(d.item(IDC_TABS)->GetItemRect(i, tabs[static_cast<std::size_t>(i)]));
        EXPECT_FALSE(d.item(IDC_TABS)->GetItemRect(3, page));
        page = d.item(IDC_TABS)->page_rect();
        painted = d.paint(IDC_TABS);
        d.click(IDOK);
    });
    dialog.DoModal();
    ASSERT_FALSE(painted.empty());
    EXPECT_EQ(tabs[0].right, tabs[1].left);
    EXPECT_EQ(tabs[1].right, tabs[2].left);
    EXPECT_GT(tabs[1].width(), tabs[0].width()) << "a longer text gives a wider tab";
    EXPECT_GT(page.top, tabs[0].bottom);
    const int frame_top = tabs[0].bottom;
    const Colour light = GetSysColor(COLOR_BTNHIGHLIGHT);
    const auto middle = [](const Rect& r) { return (r.left + r.right) / 2; };
    EXPECT_EQ(painted.pixel(middle(tabs[0]), frame_top), light) << "the frame runs below an unselected tab";
    EXPECT_EQ(painted.pixel(middle(tabs[1]), frame_top), GetSysColor(COLOR_BTNFACE)) << "and opens below the selected";
    EXPECT_EQ(painted.pixel(middle(tabs[1]), 0), light) << "the selected tab stands higher";
    EXPECT_NE(painted.pixel(middle(tabs[0]), 0), light);
    for (const Rect& tab : tabs)
        EXPECT_GT(fake::count_colour(painted, GetSysColor(COLOR_BTNTEXT), tab), 0) << "each tab shows its text";
}

// Tabs that stand for records: each carries the record's index as its data
// and an image of the attached list before its text, which widens it.
TEST(TabControl, TabsCarryDataAndAnImageBeforeTheirText) {
    ScriptedDialogRunner runner;
    PagesDialog dialog;
    ImageList images;
    images.Create(24, 16, ImageList::ILC_COLOR16 | ImageList::ILC_MASK, 0, 1);
    images.Add(Image(24, 16, rgb(0, 0, 255)), rgb(255, 255, 255));
    Rect plain, with_image;
    Image painted;
    long data = 0;
    runner.expect(IDD_PAGES, [&](DialogDriver& d) {
        DlgItem& tabs = *d.item(IDC_TABS);
        tabs.GetItemRect(0, plain);
        tabs.SetImageList(&images);
        EXPECT_EQ(tabs.GetImageList(), &images);
        EXPECT_TRUE(tabs.SetItemImage(0, 0));
        EXPECT_FALSE(tabs.SetItemImage(7, 0));
        tabs.GetItemRect(0, with_image);
        tabs.SetItemData(2, 17);
        tabs.InsertItem(0, "First", 0);
        data = tabs.GetItemData(3);
        EXPECT_EQ(tabs.GetItemImage(0), 0);
        EXPECT_EQ(tabs.GetItemImage(2), -1);
        tabs.SetCurSel(2);
        painted = d.paint(IDC_TABS);
        d.click(IDOK);
    });
    dialog.DoModal();
    EXPECT_EQ(data, 17) << "the data moved with its tab";
    EXPECT_EQ(with_image.width(), plain.width() + 24 + 3);
    EXPECT_GT(with_image.bottom, plain.bottom) << "the strip is as high as the images";
    Rect first, second;
    ASSERT_FALSE(painted.empty());
    // The first two tabs show the image; the third has none.
    int blue = 0;
    for (int y = 0; y < painted.height(); ++y)
        for (int x = 0; x < painted.width(); ++x) blue += painted.pixel(x, y) == rgb(0, 0, 255);
    EXPECT_EQ(blue, 2 * 24 * 16);
}

}  // namespace
