#include "framework/cad/controls/do_modal.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "framework/cad/controls/image_button.h"
#include "plat/dialog.h"
#include "platform/testing/message_box_recorder.h"
#include "plat/print.h"
#include "platform/testing/scripted_dialog_runner.h"

using plat::fake::DialogDriver;
using plat::fake::MessageBoxRecorder;
using plat::fake::ScriptedDialogRunner;

namespace {

// The controls of the dialogs, by their template ids.
enum : int {
    IDC_TEXT1 = 1001,
    IDC_ICON = 1005,
    IDC_SHOW = 1010,
    IDC_SPACING_X = 1011,
    IDC_SPACING_Y = 1012,
    IDC_STYLE = 1013,
    IDC_COLOUR = 1015,
    IDC_SNAP = 1020,
    IDC_TRACKING = 1021,
    IDC_ORTHO = 1022,
    IDC_SCALE = 1030,
    IDC_FIXED = 1031,
    IDC_CURRENT = 1033,
    IDC_MIN_X = 1050,
    IDC_MIN_Y = 1051,
    IDC_MAX_X = 1052,
    IDC_MAX_Y = 1053,
    IDC_RESTORE = 1061,
    IDC_PAPER_A3 = 1082,
    IDC_PAPER_LETTER = 1083,
    IDC_LANDSCAPE = 1092,
    IDC_PROMPT = 1070,
    IDC_GROUP = 1071,
    IDC_SELECT_ALL = 1072,
    IDC_FIRST_ITEM = 1100,
};

struct Grid {
    bool shown = true;
    double x = 5, y = 2.5;
    long style = 8;
    unsigned long colour = plat::rgb(200, 200, 200);
    int show() { return CDoModal::grid_dialog(shown, x, y, style, colour); }
};

TEST(DoModal, GridOkAppliesWhatTheUserChanged) {
    ScriptedDialogRunner runner;
    CDoModal::ColourChooser previous = CDoModal::SetColourChooser([](plat::Colour& c) {
        c = plat::rgb(0, 0, 255);
        return true;
    });
    runner.expect(CDoModal::IDD_GRID, [](DialogDriver& d) {
        EXPECT_EQ(d.dialog().GetDlgItemText(IDC_SPACING_X), "5");
        EXPECT_EQ(d.dialog().GetDlgItemText(IDC_SPACING_Y), "2.5");
        EXPECT_EQ(d.dialog().GetDlgItem(IDC_STYLE)->GetCurSel(), 0);
        d.click(IDC_SHOW);
        d.type(IDC_SPACING_X, "0.5");
        d.type(IDC_SPACING_Y, "1e3");
        d.select(IDC_STYLE, "Crosses");
        d.click(IDC_COLOUR);
        d.click(plat::IDOK);
    });
    Grid grid;
    EXPECT_EQ(grid.show(), 1);
    CDoModal::SetColourChooser(std::move(previous));
    EXPECT_FALSE(grid.shown);
    EXPECT_DOUBLE_EQ(grid.x, 0.5);
    EXPECT_DOUBLE_EQ(grid.y, 1000);
    EXPECT_EQ(grid.style, 10);
    EXPECT_EQ(grid.colour, plat::rgb(0, 0, 255));
    EXPECT_EQ(runner.shown().at(0).caption, "Grid Settings");
}

TEST(DoModal, CancelLeavesEveryArgumentAsItWas) {
    ScriptedDialogRunner runner;
    runner.expect(CDoModal::IDD_GRID, [](DialogDriver& d) {
        d.type(IDC_SPACING_X, "9");
        d.click(IDC_SHOW);
        d.click(plat::IDCANCEL);
    });
    runner.expect(CDoModal::IDD_SNAP, [](DialogDriver& d) {
        d.click(IDC_SNAP);
        d.click(IDC_ORTHO);
        d.close();
    });
    runner.expect(CDoModal::IDD_LIMITS, [](DialogDriver& d) {
        d.type(IDC_MIN_X, "-50");
        d.click(plat::IDCANCEL);
    });
    Grid grid;
    EXPECT_EQ(grid.show(), plat::IDCANCEL);
    EXPECT_TRUE(grid.shown);
    EXPECT_EQ(grid.x, 5);
    int snap = 1, tracking = 0, ortho = 1;
    EXPECT_EQ(CDoModal::snap_dialog(snap, tracking, ortho), plat::IDCANCEL);
    EXPECT_EQ(snap, 1);
    EXPECT_EQ(ortho, 1);
    double x0 = 0, y0 = 0, x1 = 10, y1 = 20;
    EXPECT_EQ(CDoModal::limits_dialog(x0, y0, x1, y1), plat::IDCANCEL);
    EXPECT_EQ(x0, 0);
}

TEST(DoModal, BadNumbersAreRefusedAndTheDialogStaysOpen) {
    struct Case {
        const char* name;
        int dialog;
        int control;
        std::string text;
        std::string message;
    };
    const Case cases[] = {
        {"grid spacing not a number", CDoModal::IDD_GRID, IDC_SPACING_X, "five", "\"Spacing X\" needs a number."},
        {"grid spacing zero", CDoModal::IDD_GRID, IDC_SPACING_Y, "0",
         "Please enter a number between 1e-06 and 1000000000."},
        {"scale negative", CDoModal::IDD_SCALE, IDC_SCALE, "-100",
         "Please enter a number between 1e-06 and 1000000000000."},
        {"limits crossed in x", CDoModal::IDD_LIMITS, IDC_MIN_X, "11",
         "The largest x must be greater than the smallest x."},
        {"limits equal in y", CDoModal::IDD_LIMITS, IDC_MAX_Y, "0",
         "The largest y must be greater than the smallest y."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MessageBoxRecorder boxes;
        ScriptedDialogRunner runner;
        bool stayed_open = false;
        int focus = 0;
        runner.expect(c.dialog, [&](DialogDriver& d) {
            d.type(c.control, c.text);
            d.click(plat::IDOK);
            stayed_open = !d.dialog().ended();
            focus = d.dialog().GetFocus() ? d.dialog().GetFocus()->GetDlgCtrlID() : 0;
            d.click(plat::IDCANCEL);
        });
        int result = 0;
        if (c.dialog == CDoModal::IDD_GRID) {
            Grid grid;
            result = grid.show();
            EXPECT_EQ(grid.x, 5);
        } else if (c.dialog == CDoModal::IDD_SCALE) {
            double value = 100, current = 100;
            int fixed = 0;
            result = CDoModal::scale_dialog(true, value, current, fixed);
            EXPECT_EQ(value, 100);
        } else {
            double x0 = 0, y0 = 0, x1 = 10, y1 = 20;
            result = CDoModal::limits_dialog(x0, y0, x1, y1);
            EXPECT_EQ(x1, 10);
        }
        EXPECT_EQ(result, plat::IDCANCEL);
        EXPECT_TRUE(stayed_open);
        ASSERT_EQ(boxes.boxes().size(), 1u);
        EXPECT_EQ(boxes.boxes()[0].text, c.message);
        const bool on_largest = c.dialog == CDoModal::IDD_LIMITS;
        EXPECT_EQ(focus, on_largest ? (c.control == IDC_MIN_X ? IDC_MAX_X : IDC_MAX_Y) : c.control);
    }
}

TEST(DoModal, GridKeepsAStyleItDoesNotListAndNeedsAChooserForColours) {
    ScriptedDialogRunner runner;
    runner.expect(CDoModal::IDD_GRID, [](DialogDriver& d) {
        EXPECT_EQ(d.dialog().GetDlgItem(IDC_STYLE)->GetCurSel(), -1);
        EXPECT_FALSE(d.dialog().GetDlgItem(IDC_COLOUR)->IsWindowEnabled());
        d.click(plat::IDOK);
    });
    Grid grid;
    grid.style = 3;
    EXPECT_EQ(grid.show(), 1);
    EXPECT_EQ(grid.style, 3);
}

TEST(DoModal, SnapScaleAndLimitsApplyOnOk) {
    ScriptedDialogRunner runner;
    runner.expect(CDoModal::IDD_SNAP, [](DialogDriver& d) {
        EXPECT_EQ(d.dialog().IsDlgButtonChecked(IDC_SNAP), 1);
        EXPECT_EQ(d.dialog().IsDlgButtonChecked(IDC_TRACKING), 0);
        d.click(IDC_SNAP);
        d.click(IDC_TRACKING);
        d.click(plat::IDOK);
    });
    runner.expect(CDoModal::IDD_SCALE, [](DialogDriver& d) {
        EXPECT_EQ(d.dialog().GetDlgItemText(IDC_CURRENT), "Current scale 1 : 250");
        d.type(IDC_SCALE, "500");
        d.click(IDC_FIXED);
        d.click(plat::IDOK);
    });
    runner.expect(CDoModal::IDD_LIMITS, [](DialogDriver& d) {
        d.type(IDC_MIN_X, "-5");
        d.type(IDC_MAX_Y, "40.5");
        d.click(plat::IDOK);
    });
    int snap = 7, tracking = 0, ortho = 1;
    EXPECT_EQ(CDoModal::snap_dialog(snap, tracking, ortho), 1);
    EXPECT_EQ(snap, 0);
    EXPECT_EQ(tracking, 1);
    EXPECT_EQ(ortho, 1);
    double value = 250, current = 250;
    int fixed = 0;
    EXPECT_EQ(CDoModal::scale_dialog(true, value, current, fixed), 1);
    EXPECT_EQ(value, 500);
    EXPECT_EQ(current, 250);
    EXPECT_EQ(fixed, 1);
    double x0 = 0, y0 = 0, x1 = 10, y1 = 20;
    EXPECT_EQ(CDoModal::limits_dialog(x0, y0, x1, y1), 1);
    EXPECT_EQ(x0, -5);
    EXPECT_EQ(y1, 40.5);
}

// A value with every digit of a double shows them all, and an OK that
// touched nothing keeps it.
TEST(DoModal, UntouchedLimitsKeepEveryDigit) {
    ScriptedDialogRunner runner;
    runner.expect(CDoModal::IDD_LIMITS, [](DialogDriver& d) {
        EXPECT_EQ(d.dialog().GetDlgItemText(IDC_MIN_X), "4500000.123456789");
        EXPECT_EQ(d.dialog().GetDlgItemText(IDC_MIN_Y), "0.30000000000000004");
        EXPECT_EQ(d.dialog().GetDlgItemText(IDC_MAX_Y), "3.3333333333333335");
        d.click(plat::IDOK);
    });
    double x0 = 4500000.123456789, y0 = 0.1 + 0.2, x1 = 4500010, y1 = 10.0 / 3.0;
    EXPECT_EQ(CDoModal::limits_dialog(x0, y0, x1, y1), 1);
    EXPECT_EQ(x0, 4500000.123456789);
    EXPECT_EQ(y0, 0.1 + 0.2);
    EXPECT_EQ(y1, 10.0 / 3.0);
}

TEST(DoModal, DefaultsTellWhetherToRestore) {
    ScriptedDialogRunner runner;
    runner.expect(CDoModal::IDD_DEFAULTS, [](DialogDriver& d) {
        d.click(IDC_RESTORE);
        d.click(plat::IDOK);
    });
    runner.expect(CDoModal::IDD_DEFAULTS, [](DialogDriver& d) { d.click(plat::IDOK); });
    runner.expect(CDoModal::IDD_DEFAULTS, [](DialogDriver& d) {
        d.click(IDC_RESTORE);
        d.click(plat::IDCANCEL);
    });
    bool restore = false;
    EXPECT_EQ(CDoModal::defaults_dialog("Set defaults for Chart layout", restore), 1);
    EXPECT_TRUE(restore);
    EXPECT_EQ(runner.shown().at(0).caption, "Set defaults for Chart layout");
    EXPECT_EQ(CDoModal::defaults_dialog(static_cast<plat::Wnd*>(nullptr), restore), 1);
    EXPECT_TRUE(restore);
    restore = false;
    EXPECT_EQ(CDoModal::defaults_dialog("Defaults", restore), plat::IDCANCEL);
    EXPECT_FALSE(restore);
}

TEST(DoModal, PrintSetupChoosesPaperAndOrientation) {
    ScriptedDialogRunner runner;
    runner.expect(CDoModal::IDD_PRINT_SETUP, [](DialogDriver& d) {
        d.click(IDC_PAPER_A3);
        d.click(IDC_LANDSCAPE);
        d.click(plat::IDOK);
    });
    runner.expect(CDoModal::IDD_PRINT_SETUP, [](DialogDriver& d) {
        d.click(IDC_PAPER_LETTER);
        d.click(plat::IDCANCEL);
    });
    // A sheet the dialog does not offer stays unless another is chosen.
    runner.expect(CDoModal::IDD_PRINT_SETUP, [](DialogDriver& d) { d.click(plat::IDOK); });
    plat::PageSetup setup;
    ASSERT_EQ(CDoModal::print_setup_dialog(setup), plat::IDOK);
    EXPECT_EQ(setup.paper.name, "A3");
    EXPECT_DOUBLE_EQ(setup.paper.height_mm, 420.0);
    EXPECT_EQ(setup.orientation, plat::DMORIENT_LANDSCAPE);
    EXPECT_EQ(CDoModal::print_setup_dialog(setup), plat::IDCANCEL);
    EXPECT_EQ(setup.paper.name, "A3");
    setup.paper = {"B5", 176.0, 250.0};
    ASSERT_EQ(CDoModal::print_setup_dialog(setup), plat::IDOK);
    EXPECT_EQ(setup.paper.name, "B5");
    EXPECT_EQ(setup.orientation, plat::DMORIENT_LANDSCAPE);
}

CGKT_ListDataArray extensions() {
    CGKT_ListDataArray list;
    list.items = {{"bin", 1, false, false}, {"fea", 2, true, true}, {"log", 3, false, false}};
    return list;
}

TEST(DoModal, SelectionFilterWritesTheChecksBackOnOk) {
    ScriptedDialogRunner runner;
    runner.expect_caption("Select File Extensions", [](DialogDriver& d) {
        EXPECT_EQ(d.dialog().GetDlgItemText(IDC_PROMPT), "Check the file(s) you want to open in Wordpad");
        EXPECT_EQ(d.dialog().GetDlgItemText(IDC_GROUP), "Available Extensions for the Active Document");
        EXPECT_EQ(d.dialog().GetDlgItemText(IDC_FIRST_ITEM + 2), "log");
        EXPECT_EQ(d.dialog().IsDlgButtonChecked(IDC_FIRST_ITEM + 1), 1);
        d.click(IDC_FIRST_ITEM + 2);
        d.click(IDC_FIRST_ITEM + 1);
        d.click(plat::IDOK);
    });
    runner.expect(CDoModal::IDD_SELECTION_FILTER, [](DialogDriver& d) {
        d.click(IDC_SELECT_ALL);
        d.click(plat::IDCANCEL);
    });
    CGKT_ListDataArray list = extensions();
    EXPECT_EQ(CDoModal::selection_filter(list, "Select File Extensions", "Check the file(s) you want to open in Wordpad",
                                         "Available Extensions for the Active Document"),
              1);
    EXPECT_FALSE(list.items[0].checked);
    EXPECT_FALSE(list.items[1].checked);
    EXPECT_TRUE(list.items[1].second);
    EXPECT_TRUE(list.items[2].checked);
    CGKT_ListDataArray untouched = extensions();
    EXPECT_EQ(CDoModal::selection_filter(untouched, "t", "p", "c"), plat::IDCANCEL);
    EXPECT_FALSE(untouched.items[0].checked);
}

TEST(DoModal, SelectionFilterLaysOutLongListsInColumns) {
    ScriptedDialogRunner runner;
    runner.expect(CDoModal::IDD_SELECTION_FILTER, [](DialogDriver& d) {
        const plat::Rect first = d.item(IDC_FIRST_ITEM)->rect();
        const plat::Rect thirteenth = d.item(IDC_FIRST_ITEM + 12)->rect();
        EXPECT_GT(thirteenth.left, first.right);
        EXPECT_EQ(thirteenth.top, first.top);
        d.click(IDC_SELECT_ALL);
        d.click(plat::IDOK);
    });
    CGKT_ListDataArray list;
    for (int i = 0; i < 30; ++i) list.items.emplace_back("e" + std::to_string(i), i + 1, false, false);
    EXPECT_EQ(CDoModal::selection_filter(list, "t", "p", "c"), 1);
    for (const CGKT_ListData& item : list.items) EXPECT_TRUE(item.checked);
}

TEST(DoModal, AboutAndSupportShowTheirTexts) {
    CImageButton::Resources resources;
    resources.load_icon = [](int id) -> CButtonIconPtr {
        if (id != 6000) return nullptr;
        auto icon = std::make_shared<CButtonIcon>();
        icon->colour = plat::Image(32, 32, plat::rgb(255, 0, 0));
        icon->mask = plat::Image(32, 32, plat::rgb(0, 0, 0));
        icon->hot_spot = {16, 16};
        return icon;
    };
    CImageButton::SetResources(resources);
    ScriptedDialogRunner runner;
    runner.expect(CDoModal::IDD_ABOUT, [](DialogDriver& d) {
        const plat::Image icon = d.paint(IDC_ICON);
        EXPECT_EQ(icon.pixel(icon.width() / 2, icon.height() / 2), plat::rgb(255, 0, 0));
        d.enter();
    });
    EXPECT_EQ(CDoModal::about_dialog("About Quarvel", "Version: 6.001", "Build date: Jan 02 2025 10:00:00",
                                     "Copyright © 2001-2025 Orvexa", 6000),
              1);
    CImageButton::SetResources({});
    const auto& about = runner.shown().at(0);
    EXPECT_EQ(about.caption, "About Quarvel");
    EXPECT_EQ(about.init_item(IDC_TEXT1)->text, "Version: 6.001");
    EXPECT_EQ(about.init_item(IDC_TEXT1 + 2)->text, "Copyright © 2001-2025 Orvexa");

    EXPECT_EQ(CDoModal::tech_support_dialog("Quarvel Modeler", "Version: 6.001"), plat::IDCANCEL);
    EXPECT_EQ(runner.shown().at(1).init_item(IDC_TEXT1)->text, "Quarvel Modeler");
    EXPECT_EQ(CDoModal::ruler_dialog(true, 1, 0, 1.0, false), plat::IDCANCEL);
}

TEST(DoModal, GridSnapAndLimitsOpenTheirHelpTopics) {
    std::vector<unsigned long> contexts;
    plat::WinHelpHandler previous =
        plat::set_win_help_handler([&](unsigned long data, unsigned) { contexts.push_back(data); });
    ScriptedDialogRunner runner;
    for (const int id : {int(CDoModal::IDD_GRID), int(CDoModal::IDD_SNAP), int(CDoModal::IDD_LIMITS)})
        runner.expect(id, [](DialogDriver& d) { d.help(); });
    Grid grid;
    grid.show();
    int a = 0, b = 0, c = 0;
    CDoModal::snap_dialog(a, b, c);
    double x0 = 0, y0 = 0, x1 = 1, y1 = 1;
    CDoModal::limits_dialog(x0, y0, x1, y1);
    plat::set_win_help_handler(std::move(previous));
    EXPECT_EQ(contexts, (std::vector<unsigned long>{0x20000 + 22017, 0x20000 + 22018, 0x20000 + 22015}));
}

}  // namespace
