#include "framework/cad/controls/tips_dialog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/testing/scripted_dialog_runner.h"

using plat::ControlKind;
using plat::DialogTemplate;
using plat::fake::DialogDriver;
using plat::fake::ScriptedDialogRunner;

namespace {

enum : int {
    IDD_TIPS = 4200,
    IDC_LABEL = 10,
    IDC_EDIT = 11,
    IDC_GROUP = 12,
    IDC_INSIDE = 13,
    IDC_BUTTON = 14,
    IDC_LIST = 15,
};

DialogTemplate tips_template(unsigned style = 0, unsigned ex_style = 0) {
    DialogTemplate t;
    t.id = IDD_TIPS;
    t.caption = "Tips";
    t.size = {200, 150};
    t.style |= style;
    t.ex_style = ex_style;
    t.add(ControlKind::static_text, IDC_LABEL, "Spacing:", 5, 5, 40, 10);
    t.add(ControlKind::edit, IDC_EDIT, "", 50, 5, 40, 12);
    t.add(ControlKind::group_box, IDC_GROUP, "Options", 5, 25, 120, 50);
    t.add(ControlKind::check_box, IDC_INSIDE, "Inside", 12, 40, 60, 10);
    t.add(ControlKind::push_button, IDC_BUTTON, "More", 130, 5, 50, 14);
    t.add(ControlKind::list_view, IDC_LIST, "", 5, 80, 150, 50);
    t.add(ControlKind::default_push_button, plat::IDOK, "OK", 130, 130, 50, 14);
    return t;
}

class TipsDialog : public CTipsDialog {
public:
    explicit TipsDialog(unsigned style = 0, unsigned ex_style = 0) : CTipsDialog(tips_template(style, ex_style)) {
        early = m_tips.AddTip(IDC_EDIT, "too early");
    }
    bool OnInitDialog() override {
        CTipsDialog::OnInitDialog();
        m_tips.AddTip(IDC_LABEL, "The grid spacing");
        m_tips.AddTip(IDC_EDIT, "Distance between grid lines");
        m_tips.AddTip(IDC_GROUP, "What the grid shows");
        m_tips.AddTip(IDC_INSIDE, "Only inside the limits");
        m_tips.AddTip(IDC_BUTTON, "More options");
        return true;
    }
    void WinHelp(unsigned long data, unsigned command) override {
        classic.push_back(data);
        (void)command;
    }
    bool OnNcActivate(bool active) override {
        nc_activations.push_back(active);
        return true;
    }
    int early = -1;
    std::vector<unsigned long> classic;
    std::vector<bool> nc_activations;
};

// Runs the dialog with the script and returns after it ends.
template <typename Dialog>
void run(Dialog& dialog, ScriptedDialogRunner::Script script) {
    ScriptedDialogRunner runner;
    runner.expect(IDD_TIPS, std::move(script));
    dialog.DoModal();
}

plat::Point point_in(const plat::DlgItem* item, int dx, int dy) {
    return {item->rect().left + dx, item->rect().top + dy};
}

TEST(TipsDialog, HasItsRunTimeClass) {
    TipsDialog dialog;
    EXPECT_STREQ(dialog.GetRuntimeClass()->name, "CTipsDialog");
    EXPECT_TRUE(dialog.IsKindOf(&plat::Dialog::class_info));
    EXPECT_EQ(plat::ClassInfo::CreateObject("CTipsDialog"), nullptr);
    EXPECT_NE(plat::ClassInfo::CreateObject("CTipsPropertyPage"), nullptr);
}

TEST(TipsDialog, TipsShowOverTheirControlsAndNotBeforeTheTooltipExists) {
    TipsDialog dialog;
    run(dialog, [&](DialogDriver& d) {
        EXPECT_EQ(dialog.early, 0);
        const CTipsToolTipCtrl& tip = dialog.m_tips.tooltip();
        EXPECT_EQ(tip.GetMaxTipWidth(), 0x7FFF);
        EXPECT_EQ(tip.GetDelayTime(plat::TTDT_INITIAL), 250);
        EXPECT_EQ(tip.GetDelayTime(plat::TTDT_AUTOPOP), 10000);
        struct Case {
            const char* name;
            int id;
            std::string tip;
        };
        const Case cases[] = {
            {"edit", IDC_EDIT, "Distance between grid lines"},
            {"static", IDC_LABEL, "The grid spacing"},
            {"check box inside the group", IDC_INSIDE, "Only inside the limits"},
            {"push button", IDC_BUTTON, "More options"},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            d.move_to(d.centre_of(c.id));
            EXPECT_EQ(d.tip(), c.tip);
        }
        // The group box's tip lives on its caption line only.
        const plat::DlgItem* group = d.item(IDC_GROUP);
        d.move_to(point_in(group, 60, 3));
        EXPECT_EQ(d.tip(), "What the grid shows");
        d.move_to(point_in(group, 150, 30));
        EXPECT_EQ(d.tip(), "");
        // Kinds and tool ids of the records: rectangles count from 1.
        const auto& records = dialog.m_tips.tips();
        ASSERT_EQ(records.size(), 5u);
        EXPECT_EQ(records[0].kind, TipRecord::static_text);
        EXPECT_EQ(records[0].tool_id, 1u);
        EXPECT_EQ(records[1].kind, TipRecord::control);
        EXPECT_EQ(records[1].tool_id, d.item(IDC_EDIT)->GetSafeHwnd());
        EXPECT_EQ(records[2].kind, TipRecord::group_box);
        EXPECT_EQ(records[2].tool_id, 2u);
    });
}

TEST(TipsDialog, RegisteringAgainReplacesTheTip) {
    TipsDialog dialog;
    run(dialog, [&](DialogDriver& d) {
        const int tools = dialog.m_tips.tooltip().GetToolCount();
        EXPECT_EQ(dialog.m_tips.AddTip(IDC_BUTTON, "Newer"), 1);
        EXPECT_EQ(dialog.m_tips.tooltip().GetToolCount(), tools);
        d.move_to(d.centre_of(IDC_BUTTON));
        EXPECT_EQ(d.tip(), "Newer");

        // A static keeps its record; its new text shows, and after a move the
        // refreshed rectangle follows it.
        EXPECT_EQ(dialog.m_tips.AddTip(IDC_LABEL, "Renamed"), 1);
        plat::DlgItem* label = d.item(IDC_LABEL);
        label->MoveWindow({275, 100, 299, 115});
        dialog.m_tips.RefreshTips();
        d.move_to({280, 105});
        EXPECT_EQ(d.tip(), "Renamed");
        EXPECT_EQ(dialog.m_tips.tooltip().GetToolCount(), tools);
    });
}

TEST(TipsDialog, DisabledControlsShowTheirTipsThroughTheRelay) {
    TipsDialog dialog;
    run(dialog, [&](DialogDriver& d) {
        d.item(IDC_EDIT)->EnableWindow(false);
        d.item(IDC_BUTTON)->EnableWindow(false);
        d.move_to(d.centre_of(IDC_EDIT));
        EXPECT_EQ(d.tip(), "Distance between grid lines");
        d.move_to(d.centre_of(IDC_BUTTON));
        EXPECT_EQ(d.tip(), "More options");
        dialog.m_tips.set_relay_disabled(false);
        d.move_to(d.centre_of(IDC_EDIT));
        EXPECT_EQ(d.tip(), "");
    });
}

TEST(TipsDialog, RectangleTipsAreReplacedOrRemovedByTheirRectangle) {
    TipsDialog dialog;
    run(dialog, [&](DialogDriver& d) {
        const plat::Rect free_area{200, 40, 290, 60};
        EXPECT_EQ(dialog.m_tips.AddRectTip(free_area, "Free"), 1);
        EXPECT_EQ(dialog.m_tips.tips().back().tool_id, 3u);
        d.move_to({210, 50});
        EXPECT_EQ(d.tip(), "Free");
        EXPECT_EQ(dialog.m_tips.AddRectTip(free_area, "Again"), 1);
        d.move_to({211, 50});
        EXPECT_EQ(d.tip(), "Again");
        EXPECT_EQ(dialog.m_tips.AddRectTip(free_area, ""), 1);
        d.move_to({212, 50});
        EXPECT_EQ(d.tip(), "");
        EXPECT_EQ(dialog.m_tips.AddRectTip(free_area, ""), 0);

        EXPECT_EQ(dialog.m_tips.AddTips("Same", IDC_EDIT, IDC_BUTTON, 0, IDC_LABEL), 1);
        EXPECT_EQ(dialog.m_tips.AddTips("Same", IDC_EDIT, 9999, 0), 0);
        d.move_to(d.centre_of(IDC_BUTTON));
        EXPECT_EQ(d.tip(), "Same");
        d.move_to(d.centre_of(IDC_LABEL));
        EXPECT_EQ(d.tip(), "The grid spacing");

        dialog.m_tips.RemoveAll();
        EXPECT_TRUE(dialog.m_tips.tips().empty());
        EXPECT_EQ(dialog.m_tips.tooltip().GetToolCount(), 0);
    });
}

struct HelpCase {
    const char* name;
    unsigned style;
    unsigned ex_style;
    bool shown;
};

TEST(TipsDialog, ContextHelpOpensTheDialogsTopicOnlyWithAHelpStyle) {
    const HelpCase cases[] = {
        {"no help style", 0, 0, false},
        {"DS_CONTEXTHELP", plat::DS_CONTEXTHELP, 0, true},
        {"WS_EX_CONTEXTHELP", 0, plat::WS_EX_CONTEXTHELP, true},
    };
    for (const HelpCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<unsigned long> app_help;
        plat::WinHelpHandler previous =
            plat::set_win_help_handler([&](unsigned long data, unsigned) { app_help.push_back(data); });
        CTipsManager::SetHtmlHelpMode(true);
        TipsDialog dialog(c.style, c.ex_style);
        run(dialog, [&](DialogDriver& d) {
            d.help(IDC_EDIT);
            d.help_button();
            EXPECT_FALSE(d.dialog().in_context_help_mode());
            EXPECT_EQ(d.host().cursor_log().empty(), !c.shown);
        });
        plat::set_win_help_handler(std::move(previous));
        const std::vector<unsigned long> expected =
            c.shown ? std::vector<unsigned long>{0x20000 + IDD_TIPS, 0x20000 + IDD_TIPS} : std::vector<unsigned long>{};
        EXPECT_EQ(app_help, expected);
        EXPECT_TRUE(dialog.classic.empty());
        EXPECT_EQ(dialog.nc_activations.size(), c.shown ? 4u : 0u);
    }
}

TEST(TipsDialog, ClassicHelpGoesToTheDialogsOwnWinHelp) {
    CTipsManager::SetHtmlHelpMode(false);
    TipsDialog dialog(plat::DS_CONTEXTHELP);
    run(dialog, [&](DialogDriver& d) { d.help_button(); });
    CTipsManager::SetHtmlHelpMode(true);
    EXPECT_EQ(dialog.classic, (std::vector<unsigned long>{0x20000 + IDD_TIPS}));
    EXPECT_TRUE(dialog.nc_activations.empty());
}

TEST(TipsDialog, OtherSystemCommandsAndMenuHelpAreLeftToTheDialog) {
    TipsDialog dialog(plat::DS_CONTEXTHELP);
    EXPECT_EQ(dialog.m_tips.OnSysCommandHelp(0xF060, 0, IDD_TIPS), 0);
    plat::HelpInfo menu;
    menu.context_type = plat::HELPINFO_MENUITEM;
    EXPECT_EQ(dialog.m_tips.OnHelpInfo(menu, IDD_TIPS), 0);
}

class PageWithTips : public CTipsPropertyPage {
public:
    PageWithTips() : CTipsPropertyPage(tips_template(plat::DS_CONTEXTHELP)) {}
};

TEST(TipsPropertySheet, HelpGoesToTheActiveTipsPage) {
    std::vector<unsigned long> app_help;
    plat::WinHelpHandler previous =
        plat::set_win_help_handler([&](unsigned long data, unsigned) { app_help.push_back(data); });
    CTipsManager::SetHtmlHelpMode(true);
    PageWithTips page;
    plat::PropertyPage plain(tips_template());
    CTipsPropertySheet sheet("Sheet");
    sheet.AddPage(&page);
    sheet.AddPage(&plain);
    sheet.OnSysCommand(plat::SC_CONTEXTHELP, 0);
    EXPECT_FALSE(sheet.in_context_help_mode());
    sheet.SetActivePage(1);
    sheet.OnSysCommand(plat::SC_CONTEXTHELP, 0);
    EXPECT_TRUE(sheet.in_context_help_mode());
    plat::set_win_help_handler(std::move(previous));
    EXPECT_EQ(app_help, (std::vector<unsigned long>{0x20000 + IDD_TIPS}));
}

class ListDialog : public CTipsDialog {
public:
    ListDialog() : CTipsDialog(tips_template()) {}
    bool OnInitDialog() override {
        CTipsDialog::OnInitDialog();
        m_tips.AddTip(IDC_EDIT, "Distance between grid lines");
        list.SubclassDlgItem(IDC_LIST, this);
        plat::DlgItem* l = GetDlgItem(IDC_LIST);
        l->set_list_metrics(20, 16);
        l->InsertColumn(0, "Name", 80);
        l->InsertColumn(1, "Value", 60);
        for (int row = 0; row < 3; ++row) l->InsertItem(row, "row " + std::to_string(row));
        list.SetCellTip(0, 1, "first value");
        list.SetCellTip(1, 0, std::string(120, 'n'));
        list.SetCellTip(2, 1, "third value");
        return true;
    }
    CTipsListCtrl list;
};

TEST(TipsListCtrl, EachCellShowsItsOwnTip) {
    ListDialog dialog;
    run(dialog, [&](DialogDriver& d) {
        const plat::DlgItem* l = d.item(IDC_LIST);
        const auto cell = [&](int row, int x) { return point_in(l, x, 20 + row * 16 + 8); };
        d.move_to(cell(0, 100));
        EXPECT_EQ(d.tip(), "first value");
        d.move_to(cell(1, 10));
        EXPECT_EQ(d.tip(), std::string(79, 'n'));
        d.move_to(cell(0, 10));
        EXPECT_EQ(d.tip(), "");  // no text stored
        d.move_to(cell(0, 180));
        EXPECT_EQ(d.tip(), "");  // right of the last column
        d.move_to(cell(0, 100));
        d.move_to(d.centre_of(IDC_EDIT));
        EXPECT_EQ(d.tip(), "Distance between grid lines");

        // Deleting a row drops its tips; the rows below keep their old numbers.
        EXPECT_TRUE(dialog.list.DeleteItem(0));
        EXPECT_EQ(dialog.list.GetCellTip(0, 1), "");
        EXPECT_EQ(dialog.list.GetCellTip(2, 1), "third value");
        EXPECT_TRUE(dialog.list.DeleteAllItems());
        EXPECT_EQ(dialog.list.GetCellTip(2, 1), "");

        ToolTipTextRequest whole;
        whole.flags = plat::TTF_IDISHWND;
        whole.id_from = dialog.list.GetSafeHwnd();
        EXPECT_FALSE(dialog.list.OnToolNeedText(whole));
        EXPECT_EQ(whole.result, -1);
    });
}

}  // namespace
