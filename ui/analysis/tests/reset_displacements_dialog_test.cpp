#include "ui/analysis/reset_displacements_dialog.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/testing/message_box_recorder.h"
#include "platform/testing/scripted_dialog_runner.h"

namespace {

using Dlg = CResetDisplacementsDialog;
using Request = CAnalysisDialogs::ResetDisplacements;
using plat::fake::DialogDriver;
using plat::fake::MessageBoxRecorder;
using plat::fake::ScriptedDialogRunner;

Dlg& dialog_of(DialogDriver& d) { return dynamic_cast<Dlg&>(d.dialog()); }
bool enabled(DialogDriver& d, int id) { return d.item(id)->IsWindowEnabled(); }
std::vector<std::string> rows(DialogDriver& d) {
    std::vector<std::string> out;
    CGridCtrl& grid = dialog_of(d).grid();
    for (int r = 1; r < grid.GetRowCount(); ++r) out.push_back(grid.GetItemText(r, 0));
    return out;
}

class ResetDisplacementsTest : public testing::Test {
protected:
    bool run(Request& request, const std::function<void(DialogDriver&)>& script) {
        ScriptedDialogRunner runner;
        runner.expect(Dlg::IDD, script);
        const bool ok = RunResetDisplacementsDialog(request, nullptr);
        EXPECT_EQ(runner.pending_scripts(), 0u);
        return ok;
    }
    MessageBoxRecorder boxes_;
};

// The box starts ticked over the stored stages; Add continues from the last
// row and stops at the last stage; Delete takes the chosen row; unticking
// and OK clears the list.
TEST_F(ResetDisplacementsTest, RowsFollowTheButtonsAndTheBox) {
    Request r{4, {1, 2}};
    EXPECT_TRUE(run(r, [](DialogDriver& d) {
        EXPECT_EQ(d.dialog().GetWindowText(), "Reset All Displacements");
        EXPECT_TRUE(d.dialog().IsDlgButtonChecked(Dlg::IDC_RESET));
        EXPECT_EQ(dialog_of(d).grid().GetItemText(0, 0), "Stage");
        EXPECT_EQ(rows(d), (std::vector<std::string>{"1", "2"}));
        d.click(Dlg::IDC_ADD);
        d.click(Dlg::IDC_ADD);
        EXPECT_EQ(rows(d), (std::vector<std::string>{"1", "2", "3", "4"}));
        EXPECT_FALSE(enabled(d, Dlg::IDC_ADD)) << "the last row holds the last stage";
        dialog_of(d).grid().SetFocusCell(2, 0);
        dialog_of(d).grid().ClearSelection();
        d.click(Dlg::IDC_DELETE);
        EXPECT_EQ(rows(d), (std::vector<std::string>{"1", "3", "4"}));
        EXPECT_EQ(dialog_of(d).grid().GetFocusCell().row, 2) << "the row now at the deleted place";
        d.click(plat::IDOK);
    }));
    EXPECT_EQ(r.stages, (std::vector<int>{1, 3, 4}));

    EXPECT_TRUE(run(r, [](DialogDriver& d) {
        d.click(Dlg::IDC_RESET);
        EXPECT_FALSE(enabled(d, Dlg::IDC_GRID));
        EXPECT_FALSE(enabled(d, Dlg::IDC_ADD));
        EXPECT_FALSE(enabled(d, Dlg::IDC_DELETE));
        d.click(plat::IDOK);
    }));
    EXPECT_TRUE(r.stages.empty()) << "unticked, the list is cleared";

    EXPECT_TRUE(run(r, [](DialogDriver& d) {
        EXPECT_FALSE(d.dialog().IsDlgButtonChecked(Dlg::IDC_RESET));
        EXPECT_FALSE(enabled(d, Dlg::IDC_ADD)) << "nothing stored: Add waits for the box";
        d.click(Dlg::IDC_RESET);
        EXPECT_EQ(rows(d), (std::vector<std::string>{"1"})) << "ticking an empty list adds stage 1";
        EXPECT_TRUE(enabled(d, Dlg::IDC_DELETE));
        d.click(Dlg::IDC_DELETE);
        EXPECT_FALSE(d.dialog().IsDlgButtonChecked(Dlg::IDC_RESET)) << "the last row gone unticks the box";
        d.click(plat::IDOK);
    }));
    EXPECT_TRUE(r.stages.empty());
}

// Rows that are no stage of the model, or not after the row before, keep
// the dialog open with the grid's report on that row; nothing is stored.
TEST_F(ResetDisplacementsTest, StagesOutOfRangeOrOrderAreRefusedOnTheirRow) {
    const std::string range = "Incorrect stage number in row %\nMake sure that stage numbers are in the range [1,5]";
    const std::string order = "Incorrect stage number in row 3\nStage numbers cannot repeat and must be in order";
    struct Case {
        const char* name;
        std::vector<std::string> typed;
        int row;
        std::string message;
    };
    const auto in_row = [&](int row) {
        std::string m = range;
        m.replace(m.find('%'), 1, std::to_string(row));
        return m;
    };
    const Case cases[] = {
        {"2, 5, 5", {"2", "5", "5"}, 3, order},
        {"2, 5, 3", {"2", "5", "3"}, 3, order},
        {"stage 0", {"0"}, 1, in_row(1)},
        {"past the last", {"1", "6"}, 2, in_row(2)},
        {"no whole number", {"1", "2.5"}, 2, in_row(2)},
        {"text", {"abc"}, 1, in_row(1)},
        {"empty", {"1", ""}, 2, in_row(2)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        boxes_.clear();
        Request r{5, {1}};
        int focus_row = 0;
        bool open = false;
        EXPECT_FALSE(run(r, [&](DialogDriver& d) {
            CGridCtrl& grid = dialog_of(d).grid();
            while (grid.GetRowCount() - 1 < int(c.typed.size())) d.click(Dlg::IDC_ADD);
            for (std::size_t i = 0; i < c.typed.size(); ++i) grid.SetItemText(int(i) + 1, 0, c.typed[i]);
            d.click(plat::IDOK);
            open = !d.dialog().ended();
            focus_row = grid.GetFocusCell().row;
            d.click(plat::IDCANCEL);
        }));
        EXPECT_TRUE(open);
        EXPECT_EQ(focus_row, c.row);
        ASSERT_EQ(boxes_.boxes().size(), 1u);
        EXPECT_EQ(boxes_.boxes()[0].text, c.message);
        EXPECT_EQ(boxes_.boxes()[0].caption, "Input Error");
        EXPECT_EQ(r.stages, (std::vector<int>{1}));
    }
}

TEST_F(ResetDisplacementsTest, AStageInEveryRowOfALongModel) {
    Request r{300, {}};
    EXPECT_TRUE(run(r, [](DialogDriver& d) {
        d.click(Dlg::IDC_RESET);
        for (int i = 1; i < 300; ++i) d.click(Dlg::IDC_ADD);
        EXPECT_FALSE(enabled(d, Dlg::IDC_ADD));
        d.click(plat::IDOK);
    }));
    ASSERT_EQ(r.stages.size(), 300u);
    EXPECT_EQ(r.stages.front(), 1);
    EXPECT_EQ(r.stages.back(), 300);
}

}  // namespace
