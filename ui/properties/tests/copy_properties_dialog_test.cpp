#include "ui/properties/copy_properties_dialog.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/testing/image_probe.h"
#include "platform/testing/message_box_recorder.h"
#include "platform/testing/scripted_dialog_runner.h"

using plat::fake::DialogDriver;
using plat::fake::MessageBoxRecorder;
using plat::fake::ScriptedDialogRunner;

namespace {

using Dialog = CCopyPropertiesDialog;

std::vector<std::string> names_of(int count, const std::string& kind) {
    std::vector<std::string> names;
    for (int i = 1; i <= count; ++i) names.push_back(kind + " " + std::to_string(i));
    return names;
}

std::vector<plat::Colour> colours_of(int count) {
    std::vector<plat::Colour> colours;
    for (int i = 0; i < count; ++i) colours.push_back(plat::rgb(40 * i, 255 - 40 * i, 128));
    return colours;
}

TEST(CopyPropertiesDialog, ChosenRowsMapBackPastTheMissingSourceRow) {
    struct Click {
        int row;
        unsigned flags;
    };
    struct Case {
        const char* what;
        int count;
        int source;
        std::vector<Click> clicks;
        std::vector<std::uint8_t> targets;
    };
    const std::vector<Case> cases = {
        {"the last two of six, the third the source", 6, 2, {{3, 0}, {4, plat::MK_SHIFT}}, {0, 0, 0, 0, 1, 1}},
        {"rows before the source keep their numbers", 6, 2, {{0, 0}, {1, plat::MK_CONTROL}}, {1, 1, 0, 0, 0, 0}},
        {"around the source", 6, 2, {{1, 0}, {2, plat::MK_SHIFT}}, {0, 1, 0, 1, 0, 0}},
        {"the first the source", 3, 0, {{0, 0}, {1, plat::MK_CONTROL}}, {0, 1, 1}},
        {"Ctrl takes a row off again", 4, 3, {{0, 0}, {2, plat::MK_CONTROL}, {0, plat::MK_CONTROL}}, {0, 0, 1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScriptedDialogRunner runner;
        Dialog dialog("Material", "material");
        dialog.SetNames(names_of(c.count, "Material"), colours_of(c.count), c.source);
        runner.expect(Dialog::IDD, [&](DialogDriver& d) {
            for (const Click& click : c.clicks) ASSERT_TRUE(d.click_row(Dialog::IDC_LIST, click.row, click.flags));
            d.click(plat::IDOK);
        });
        MessageBoxRecorder boxes;
        EXPECT_EQ(dialog.DoModal(), plat::IDOK);
        EXPECT_TRUE(boxes.boxes().empty());
        std::vector<std::uint8_t> targets;
        dialog.GetTargets(targets);
        EXPECT_EQ(targets, c.targets);
    }
}

TEST(CopyPropertiesDialog, ShowsTheKindsWordsAndEveryNameButTheSources) {
    ScriptedDialogRunner runner;
    Dialog dialog("Joint", "joint");
    const std::vector<plat::Colour> colours = colours_of(4);
    dialog.SetNames(names_of(4, "Joint"), colours, 1);
    std::vector<std::string> rows;
    std::string column, tip;
    int images = 0;
    plat::Image swatch;
    runner.expect(Dialog::IDD, [&](DialogDriver& d) {
        plat::DlgItem* list = d.item(Dialog::IDC_LIST);
        for (int r = 0; r < list->GetItemCount(); ++r) rows.push_back(list->GetItemText(r, 0));
        column = list->columns().at(0).heading;
        EXPECT_EQ(list->GetColumnWidth(0), list->rect().width() - plat::GetSystemMetrics(plat::SM_CXVSCROLL) - 2);
        EXPECT_EQ(list->GetItemImage(1), 2) << "each row keeps its own swatch";
        images = dialog.swatches().GetImageCount();
        d.move_to(d.centre_of(Dialog::IDC_TO_LABEL));
        d.advance(1000);
        tip = d.tip();
        swatch = d.paint(Dialog::IDC_SWATCH);
        d.click(plat::IDCANCEL);
    });
    EXPECT_EQ(dialog.DoModal(), plat::IDCANCEL);
    const auto& shown = runner.shown().at(0);
    EXPECT_EQ(shown.caption, "Copy Joint Properties");
    EXPECT_EQ(shown.init_item(Dialog::IDC_HINT)->text, "* Use Ctrl and Shift keys to select multiple joints");
    EXPECT_EQ(shown.init_item(Dialog::IDC_FROM)->text, "Joint 2");
    EXPECT_EQ(rows, (std::vector<std::string>{"Joint 1", "Joint 3", "Joint 4"}));
    EXPECT_EQ(column, "Joint Name");
    EXPECT_EQ(images, 4);
    EXPECT_EQ(tip, "Select joint(s) to copy properties to\nHold Ctrl or Shift key to select multiple joints");
    EXPECT_GT(plat::fake::count_colour(swatch, colours[1], swatch.bounds()), 40) << "the source's swatch";
    std::vector<std::uint8_t> targets;
    dialog.GetTargets(targets);
    EXPECT_EQ(targets, (std::vector<std::uint8_t>{0, 0, 0, 0})) << "Cancel chooses nothing";
}

TEST(CopyPropertiesDialog, OkWithoutAChoiceAsksForOneAndStaysOpen) {
    for (const int count : {1, 5}) {
        SCOPED_TRACE(count);
        ScriptedDialogRunner runner;
        Dialog dialog("Joint", "joint");
        dialog.SetNames(names_of(count, "Joint"), colours_of(count), 0);
        bool open_after_ok = false;
        int list_rows = -1;
        bool list_focused = false;
        MessageBoxRecorder boxes;
        runner.expect(Dialog::IDD, [&](DialogDriver& d) {
            list_rows = d.item(Dialog::IDC_LIST)->GetItemCount();
            d.focus(plat::IDOK);
            d.click(plat::IDOK);
            open_after_ok = !d.dialog().ended();
            list_focused = d.dialog().GetFocus() == d.item(Dialog::IDC_LIST);
            d.click(plat::IDCANCEL);
        });
        EXPECT_EQ(dialog.DoModal(), plat::IDCANCEL);
        EXPECT_EQ(list_rows, count - 1) << "a table of one leaves the list empty";
        EXPECT_TRUE(open_after_ok);
        EXPECT_TRUE(list_focused);
        ASSERT_EQ(boxes.boxes().size(), 1u);
        EXPECT_EQ(boxes.boxes()[0].text, "Please select joint name(s) from the list to copy properties to");
        std::vector<std::uint8_t> targets;
        dialog.GetTargets(targets);
        EXPECT_EQ(targets, std::vector<std::uint8_t>(std::size_t(count), 0));
    }
}

TEST(CopyAsDialog, RefusesOnlyANameTakenExactly) {
    struct Case {
        const char* what;
        std::vector<std::string> taken;
        std::string typed;
        bool accepted;
    };
    const Case cases[] = {
        {"a taken name", {"Sand", "Clay (Copy)"}, "Clay (Copy)", false},
        {"another letter case", {"Sand", "Clay (Copy)"}, "clay (copy)", true},
        {"a new name", {"Sand"}, "Clay (Copy)", true},
        {"empty when no name is", {"Sand"}, "", true},
        {"empty when one name is", {"Sand", ""}, "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScriptedDialogRunner runner;
        CCopyAsDialog dialog;
        dialog.m_name = "Clay (Copy)";
        dialog.m_taken = c.taken;
        bool edit_focused = false;
        runner.expect(CCopyAsDialog::IDD, [&](DialogDriver& d) {
            d.type(CCopyAsDialog::IDC_NAME, c.typed);
            d.click(plat::IDOK);
            if (d.dialog().ended()) return;
            edit_focused = d.dialog().GetFocus() == d.item(CCopyAsDialog::IDC_NAME);
            d.click(plat::IDCANCEL);
        });
        MessageBoxRecorder boxes;
        EXPECT_EQ(dialog.DoModal(), c.accepted ? plat::IDOK : plat::IDCANCEL);
        EXPECT_EQ(boxes.boxes().size(), c.accepted ? 0u : 1u);
        if (c.accepted) {
            EXPECT_EQ(dialog.m_name, c.typed);
        } else {
            EXPECT_EQ(boxes.boxes()[0].text, "This name has already been used\nPlease choose another name");
            EXPECT_TRUE(edit_focused);
        }
        EXPECT_EQ(runner.shown().at(0).caption, "Copy As...");
    }
}

}  // namespace
