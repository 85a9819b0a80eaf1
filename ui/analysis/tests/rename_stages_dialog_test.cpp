#include "ui/analysis/rename_stages_dialog.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/testing/message_box_recorder.h"
#include "platform/testing/recording_clipboard.h"
#include "platform/testing/scripted_dialog_runner.h"
#include "plat/system_clipboard.h"
#include "plat/text.h"

namespace {

using Dlg = CRenameStagesDialog;
using plat::fake::DialogDriver;
using plat::fake::MessageBoxRecorder;
using plat::fake::ScriptedDialogRunner;
using Names = std::vector<std::string>;

Names default_names(int count) {
    Names names;
    for (int i = 1; i <= count; ++i) names.push_back(plat::format_c("Stage %d", i));
    return names;
}

// The grid as it opens: one row per stage under the "Stage" and "Name"
// titles, the numbers fixed, the current stage's name focused and in view;
// made larger, the names take the grid's whole width.
TEST(RenameStagesDialog, OpensOnTheCurrentStagesName) {
    struct Case {
        const char* name;
        int stages;
        int current;
        int focus_row;
    };
    const Case cases[] = {
        {"one stage: two rows, the single name focused", 1, 0, 1},
        {"the third of five", 5, 2, 3},
        {"the last of 300, scrolled to", 300, 299, 300},
        {"a stage beyond the list: the last name", 3, 7, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Dlg dialog(c.current);
        dialog.m_names = default_names(c.stages);
        dialog.m_names[0] = "Excavate";
        ScriptedDialogRunner runner;
        runner.expect(Dlg::IDD, [&](DialogDriver& d) {
            CStageNameGrid& grid = dialog.grid_control();
            EXPECT_EQ(d.dialog().GetWindowText(), "Rename Stages");
            EXPECT_EQ(grid.GetRowCount(), c.stages + 1);
            EXPECT_EQ(grid.GetColumnCount(), 2);
            EXPECT_EQ(grid.GetFixedRowCount(), 1);
            EXPECT_EQ(grid.GetFixedColumnCount(), 1);
            EXPECT_EQ(grid.GetItemText(0, 0), "Stage");
            EXPECT_EQ(grid.GetItemText(0, 1), "Name");
            EXPECT_EQ(grid.GetItemText(1, 0), "1");
            EXPECT_EQ(grid.GetItemText(1, 1), "Excavate");
            EXPECT_EQ(grid.GetItemText(c.stages, 0), std::to_string(c.stages));
            EXPECT_EQ(grid.GetFocusCell(), (plat::CellId{c.focus_row, 1}));
            EXPECT_GE(c.focus_row, grid.first_visible_row());
            EXPECT_LT(c.focus_row, grid.first_visible_row() + grid.visible_rows());
            // Rows are the stages': the grid's row commands are off.
            EXPECT_FALSE(grid.band_button(ID_GRID_INSERT)->enabled);
            EXPECT_FALSE(grid.band_button(ID_GRID_DELETE)->enabled);
            EXPECT_FALSE(grid.band_button(ID_GRID_APPEND)->enabled);
            const std::string reset_text = "Sets selected row(s) back to the default names\ne.g. \"Stage 1\"";
            const plat::WindowHandle reset = d.item(Dlg::IDC_RESET)->GetSafeHwnd();
            bool reset_tip = false;
            for (const TipRecord& tip : dialog.m_tips.tips())
                reset_tip = reset_tip || (tip.window == reset && tip.text == reset_text);
            EXPECT_TRUE(reset_tip);

            const plat::Rect grid_before = d.item(Dlg::IDC_GRID)->rect();
            const plat::Rect reset_before = d.item(Dlg::IDC_RESET)->rect();
            const plat::Rect ok_before = d.item(plat::IDOK)->rect();
            const plat::Size client = d.dialog().client_size();
            d.resize({client.cx + 200, client.cy + 60});
            const plat::Rect grid_after = d.item(Dlg::IDC_GRID)->rect();
            EXPECT_EQ(grid_after.width(), grid_before.width() + 200);
            EXPECT_EQ(grid_after.height(), grid_before.height() + 60);
            EXPECT_EQ(d.item(Dlg::IDC_RESET)->rect().left, reset_before.left);
            EXPECT_EQ(d.item(Dlg::IDC_RESET)->rect().top, reset_before.top + 60);
            EXPECT_EQ(d.item(plat::IDOK)->rect().left, ok_before.left + 200);
            EXPECT_EQ(grid.GetColumnWidth(0) + grid.GetColumnWidth(1), grid_after.width() - 1);
            d.click(plat::IDCANCEL);
        });
        EXPECT_EQ(dialog.DoModal(), plat::IDCANCEL);
        EXPECT_EQ(runner.pending_scripts(), 0u);
    }
}

// OK stores each name without its line breaks; a name that is empty, or
// nothing but line breaks, keeps the dialog open at the first such row
// with the message, its cell focused and open for editing.
TEST(RenameStagesDialog, OkStoresOneLineNamesAndRefusesEmptyOnes) {
    struct Cell {
        int row;
        std::string text;
    };
    struct Case {
        const char* name;
        std::vector<Cell> cells;
        std::string message;  // empty: the dialog closes with OK
        int error_row;
        Names expected;
    };
    const std::string long_name(300, 'x');
    const Case cases[] = {
        {"untouched", {}, "", 0, {"Stage 1", "Stage 2", "Stage 3"}},
        {"line breaks removed", {{2, "Ex\r\ncav\nate\r"}}, "", 0, {"Stage 1", "Excavate", "Stage 3"}},
        {"only line breaks is empty", {{2, "\r\n\n"}}, "Please enter a name for stage 2", 2, {}},
        {"an empty name", {{1, ""}}, "Please enter a name for stage 1", 1, {}},
        {"the first empty row is reported", {{3, ""}, {2, ""}}, "Please enter a name for stage 2", 2, {}},
        {"300 characters kept whole", {{1, long_name}}, "", 0, {long_name, "Stage 2", "Stage 3"}},
        {"two stages may share a name", {{1, "Dig"}, {3, "Dig"}}, "", 0, {"Dig", "Stage 2", "Dig"}},
        {"blanks are a name", {{3, " "}}, "", 0, {"Stage 1", "Stage 2", " "}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MessageBoxRecorder boxes;
        Dlg dialog(0);
        dialog.m_names = default_names(3);
        ScriptedDialogRunner runner;
        runner.expect(Dlg::IDD, [&](DialogDriver& d) {
            CStageNameGrid& grid = dialog.grid_control();
            for (const Cell& cell : c.cells) grid.SetItemText(cell.row, 1, cell.text);
            d.click(plat::IDOK);
            if (c.message.empty()) return;
            EXPECT_FALSE(d.host().ended()) << "the dialog stays open";
            ASSERT_EQ(boxes.boxes().size(), 1u);
            EXPECT_EQ(boxes.boxes()[0].text, c.message);
            EXPECT_EQ(boxes.boxes()[0].caption, "Input Error");
            EXPECT_EQ(grid.GetFocusCell(), (plat::CellId{c.error_row, 1}));
            ASSERT_NE(grid.in_place_edit(), nullptr);
            EXPECT_FALSE(grid.in_place_edit()->ended());
            d.click(plat::IDCANCEL);
        });
        const int result = dialog.DoModal();
        if (c.message.empty()) {
            EXPECT_EQ(result, plat::IDOK);
            EXPECT_TRUE(boxes.boxes().empty());
            EXPECT_EQ(dialog.m_names, c.expected);
        } else {
            EXPECT_EQ(result, plat::IDCANCEL);
        }
    }
}

// A name typed into the focused cell as the user types it comes back on OK.
TEST(RenameStagesDialog, TypedNameComesBack) {
    Dlg dialog(1);
    dialog.m_names = default_names(3);
    ScriptedDialogRunner runner;
    runner.expect(Dlg::IDD, [&](DialogDriver& d) {
        EXPECT_TRUE(d.chars(Dlg::IDC_GRID, "Excavate"));
        d.click(plat::IDOK);
    });
    EXPECT_EQ(dialog.DoModal(), plat::IDOK);
    EXPECT_EQ(dialog.m_names, (Names{"Stage 1", "Excavate", "Stage 3"}));
}

// Reset gives the selected rows their default names, each by its own
// number; without a selection it says what to do and changes nothing.
TEST(RenameStagesDialog, ResetSetsTheSelectedRowsBack) {
    struct Case {
        const char* name;
        plat::CellRange selection;
        std::string message;
        Names expected;
    };
    const Case cases[] = {
        {"nothing selected",
         {},
         "Select row(s) in the grid\nto set back to the default name",
         {"A", "B", "C", "D", "E"}},
        {"rows 2 to 4", {2, 1, 4, 1}, "", {"A", "Stage 2", "Stage 3", "Stage 4", "E"}},
        {"one cell of the numbers", {5, 0, 5, 0}, "", {"A", "B", "C", "D", "Stage 5"}},
        {"everything, the titles kept", {0, 0, 5, 1}, "", {"Stage 1", "Stage 2", "Stage 3", "Stage 4", "Stage 5"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MessageBoxRecorder boxes;
        Dlg dialog(0);
        dialog.m_names = {"A", "B", "C", "D", "E"};
        ScriptedDialogRunner runner;
        runner.expect(Dlg::IDD, [&](DialogDriver& d) {
            CStageNameGrid& grid = dialog.grid_control();
            if (c.selection.valid()) grid.SetSelectedRange(c.selection);
            EXPECT_TRUE(d.click(Dlg::IDC_RESET));
            EXPECT_FALSE(d.host().ended());
            EXPECT_EQ(grid.GetItemText(0, 1), "Name");
            EXPECT_EQ(grid.GetItemText(0, 0), "Stage");
            if (c.message.empty()) {
                EXPECT_TRUE(boxes.boxes().empty());
            } else {
                ASSERT_EQ(boxes.boxes().size(), 1u);
                EXPECT_EQ(boxes.boxes()[0].text, c.message);
            }
            d.click(plat::IDOK);
        });
        EXPECT_EQ(dialog.DoModal(), plat::IDOK);
        EXPECT_EQ(dialog.m_names, c.expected);
    }
}

// The provider hands the names in and out; Cancel leaves the request as it was.
TEST(RenameStagesDialog, ProviderCarriesTheNames) {
    for (const int button : {plat::IDOK, plat::IDCANCEL}) {
        SCOPED_TRACE(button);
        CAnalysisDialogs::RenameStages request;
        request.current_stage = 1;
        request.names = default_names(2);
        ScriptedDialogRunner runner;
        runner.expect(Dlg::IDD, [&](DialogDriver& d) {
            auto& dialog = dynamic_cast<Dlg&>(d.dialog());
            EXPECT_EQ(dialog.grid_control().GetFocusCell(), (plat::CellId{2, 1}));
            dialog.grid_control().SetItemText(2, 1, "Support");
            d.click(button);
        });
        EXPECT_EQ(RunRenameStagesDialog(request, nullptr), button == plat::IDOK);
        EXPECT_EQ(request.names, button == plat::IDOK ? Names({"Stage 1", "Support"}) : default_names(2));
    }
}

// Names pasted into the grid fill one row a line from the focus cell down,
// commas and all, and stop at the last stage: the rows stay the stages'.
TEST(RenameStagesDialog, PastedLinesAreNames) {
    struct Case {
        const char* name;
        std::string text;
        int focus_row;
        Names expected;
    };
    const Case cases[] = {
        {"a comma is part of a name", "Dig, phase 2", 2, {"A", "Dig, phase 2", "C"}},
        {"one name a line, CR LF or LF", "Dig\r\nLine\nBolt", 1, {"Dig", "Line", "Bolt"}},
        {"lines beyond the last stage are dropped", "X\nY\nZ", 2, {"A", "X", "Y"}},
        {"a tab ends the name", "Dig\tmore\r\nLine", 1, {"Dig", "Line", "C"}},
        {"a last line end adds nothing", "Dig\r\n", 1, {"Dig", "B", "C"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        plat::RecordingClipboard clipboard;
        plat::Clipboard* previous = plat::set_system_clipboard(&clipboard);
        clipboard.put_text(c.text);
        Dlg dialog(c.focus_row - 1);
        dialog.m_names = {"A", "B", "C"};
        ScriptedDialogRunner runner;
        runner.expect(Dlg::IDD, [&](DialogDriver& d) {
            CStageNameGrid& grid = dialog.grid_control();
            EXPECT_TRUE(grid.OnGridCommand(ID_GRID_PASTE));
            EXPECT_EQ(grid.GetRowCount(), 4);
            d.click(plat::IDOK);
        });
        EXPECT_EQ(dialog.DoModal(), plat::IDOK);
        EXPECT_EQ(dialog.m_names, c.expected);
        plat::set_system_clipboard(previous);
    }
}

// Rows chosen with the mouse, as Reset then sees them: a click on a name or
// on a stage number, Shift and a click, a drag across the names.
TEST(RenameStagesDialog, MouseChoosesTheRowsReset) {
    using Kind = plat::MouseInput::Kind;
    struct Press {
        Kind kind;
        int row;
        bool on_number;
        unsigned flags;
    };
    struct Case {
        const char* name;
        std::vector<Press> presses;
        Names expected;
    };
    const Case cases[] = {
        {"a click on a name", {{Kind::left_down, 3, false, 0}, {Kind::left_up, 3, false, 0}},
         {"A", "B", "Stage 3", "D", "E"}},
        {"a click on a stage number", {{Kind::left_down, 2, true, 0}, {Kind::left_up, 2, true, 0}},
         {"A", "Stage 2", "C", "D", "E"}},
        {"Shift and a click",
         {{Kind::left_down, 4, false, 0}, {Kind::left_up, 4, false, 0}, {Kind::left_down, 2, false, plat::MK_SHIFT}},
         {"A", "Stage 2", "Stage 3", "Stage 4", "E"}},
        {"a drag down the names",
         {{Kind::left_down, 2, false, 0},
          {Kind::move, 3, false, plat::MK_LBUTTON},
          {Kind::move, 5, false, plat::MK_LBUTTON},
          {Kind::left_up, 5, false, 0}},
         {"A", "Stage 2", "Stage 3", "Stage 4", "Stage 5"}},
        {"a move after the button went up chooses nothing more",
         {{Kind::left_down, 1, false, 0}, {Kind::left_up, 1, false, 0}, {Kind::move, 4, false, 0}},
         {"Stage 1", "B", "C", "D", "E"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Dlg dialog(0);
        dialog.m_names = {"A", "B", "C", "D", "E"};
        ScriptedDialogRunner runner;
        runner.expect(Dlg::IDD, [&](DialogDriver& d) {
            CStageNameGrid& grid = dialog.grid_control();
            const plat::Rect at = d.item(Dlg::IDC_GRID)->rect();
            for (const Press& p : c.presses) {
                const int x = p.on_number ? grid.GetColumnWidth(0) / 2 : grid.GetColumnWidth(0) + 10;
                const int y = grid.band_height() + grid.GetRowHeight() * p.row + grid.GetRowHeight() / 2;
                d.mouse(p.kind, {at.left + x, at.top + y}, p.flags);
            }
            EXPECT_TRUE(d.click(Dlg::IDC_RESET));
            d.click(plat::IDOK);
        });
        EXPECT_EQ(dialog.DoModal(), plat::IDOK);
        EXPECT_EQ(dialog.m_names, c.expected);
    }
}

}  // namespace
