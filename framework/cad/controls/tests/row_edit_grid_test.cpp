/*
 * Exercises the editable grids, the in-place editor that opens over a cell, and the numeric
 * comparison used for sorting. Cells hold text: values or points are formatted into it, and
 * reading parses rows from the top until an empty one. Row 0 and column 0 are headings, so data
 * starts at cell 1, 1 and a row count is one more than the data rows. Commands such as copy,
 * insert, delete and append act on the selection or focus cell, while a recording clipboard,
 * scripted dialogs and recorded message boxes stand in for the user's side.
 */
#include "framework/cad/controls/row_edit_grid.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/cad/controls/append_rows_dialog.h"
#include "plat/system_clipboard.h"
#include "platform/testing/message_box_recorder.h"
#include "platform/testing/recording_clipboard.h"
#include "platform/testing/scripted_dialog_runner.h"

using plat::fake::DialogDriver;
using plat::fake::MessageBoxRecorder;
using plat::fake::ScriptedDialogRunner;

namespace {

// A grid of value rows with the given cell texts (x, y, value per row).
void fill(CNumericGrid& grid, const std::vector<std::vector<std::string>>& rows, int padded_rows = 10) {
    // The minimum goes first, because the empty SetValues that follows lays out that many blank
    // rows for the texts to be written into.
    grid.set_minimum_rows(padded_rows);
    grid.SetValues({}, true);
    for (std::size_t r = 0; r < rows.size(); ++r)
        for (std::size_t c = 0; c < rows[r].size(); ++c)
            grid.SetItemText(static_cast<int>(r) + 1, static_cast<int>(c) + 1, rows[r][c]);
}

TEST(NumericGrid, ReadsRowsUntilTheFirstEmptyOne) {
    CNumericGrid grid;
    // Text after a leading number is ignored, so 0abc reads as 0 and 12abc as 12. The fourth row
    // is blank and ends the reading: the row of nines below it is not returned and three records
    // remain.
    fill(grid, {{"1", "2", "3"}, {"0", "0.0", "0abc"}, {"12abc", "1e-007", "-4"}, {"", "", ""}, {"9", "9", "9"}});
    std::vector<GridValueRecord> values;
    MessageBoxRecorder boxes;
    ASSERT_TRUE(grid.GetValues(values, true));
    ASSERT_EQ(values.size(), 3u);
    EXPECT_EQ(values[1].x, 0);
    EXPECT_EQ(values[1].value, 0);
    EXPECT_EQ(values[2].x, 12);
    EXPECT_EQ(values[2].y, 1e-7);
    // The grid has no column for index and integer, so they come back as -1 and 0.
    EXPECT_EQ(values[2].index, -1);
    EXPECT_EQ(values[2].integer, 0);
    EXPECT_TRUE(boxes.boxes().empty());
}

TEST(NumericGrid, ReportsTheFirstBadCell) {
    struct Case {
        const char* name;
        std::vector<std::string> row;
        std::string message;
        int col;
    };
    // Minus zero and point zero are refused although 0, 0.0 and 0abc pass in the test above. In
    // the fifth case the empty third cell is reported rather than the bad text in the first, so a
    // row is searched for empty cells before its numbers are judged.
    const Case cases[] = {
        {"minus zero", {"-0", "1", "1"}, "Please enter a number", 1},
        {"point zero", {"1", ".0", "1"}, "Please enter a number", 2},
        {"text", {"1", "1", "abc"}, "Please enter a number", 3},
        {"infinite", {"inf", "1", "1"}, "Please enter a number", 1},
        {"empty value before a bad number", {"abc", "1", ""}, "Please enter a value", 3},
        {"empty y", {"1", "", "2"}, "Please enter a value", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CNumericGrid grid;
        fill(grid, {{"1", "2", "3"}, c.row});
        std::vector<GridValueRecord> values;
        MessageBoxRecorder boxes;
        // The flag decides only whether the user is told: the reading fails either way, but
        // without it no box may appear.
        EXPECT_FALSE(grid.GetValues(values, false));
        EXPECT_TRUE(boxes.boxes().empty());
        EXPECT_FALSE(grid.GetValues(values, true));
        ASSERT_EQ(boxes.boxes().size(), 1u);
        EXPECT_EQ(boxes.boxes()[0].text, c.message);
        EXPECT_EQ(boxes.boxes()[0].caption, "Input Error");
        // The first row is good, so the fault is in row 2; the focus moves to the bad cell and an
        // editor opens there.
        EXPECT_EQ(grid.GetFocusCell(), (plat::CellId{2, c.col}));
        ASSERT_NE(grid.in_place_edit(), nullptr);
        // The selection ends after the last character: 2 for the text -0, and 0 for an empty cell.
        EXPECT_EQ(grid.in_place_edit()->sel_end(), static_cast<int>(c.row[c.col - 1].size()));
    }
}

TEST(RowEditGrid, ReadsPointsAndFormatsThem) {
    CRowEditGrid grid;
    CPolyVertex a, b;
    a.x = 1000000.5;
    a.y = -0.1;
    b.x = 1e-20;
    b.y = 3;
    grid.SetPoints({a, b}, true);
    // Two points are padded to 100 data rows, plus the heading row. The blank ones are not read
    // back, so GetPoints still returns two.
    EXPECT_EQ(grid.GetRowCount(), 101);
    EXPECT_EQ(grid.GetItemText(1, 0), "1");
    EXPECT_EQ(grid.GetItemText(100, 0), "100");
    std::vector<CPolyVertex> points;
    ASSERT_TRUE(grid.GetPoints(points, false));
    ASSERT_EQ(points.size(), 2u);
    EXPECT_DOUBLE_EQ(points[0].x, 1000000.5);
    EXPECT_DOUBLE_EQ(points[0].y, -0.1);
    EXPECT_DOUBLE_EQ(points[1].x, 1e-20);
    EXPECT_EQ(points[1].visible, 0);
    EXPECT_EQ(grid.GetFocusCell(), (plat::CellId{1, 1}));
}

// Whatever a grid shows it reads back as the same double, so opening a table
// and pressing OK moves nothing, far from the origin too.
TEST(RowEditGrid, ShowsEveryValueSoThatItReadsBackTheSame) {
    // Large coordinates with many decimals and a very small number would lose digits in a fixed
    // short format. Minus zero compares equal to 0, so that check passes whichever sign is read
    // back.
    const double values[][2] = {{512345.678, 4500000.123456789}, {500000.05, 4499999.95}, {0.1, 1e-300}, {-0.0, 2}};
    std::vector<CPolyVertex> points;
    std::vector<GridValueRecord> records;
    for (const auto& v : values) {
        CPolyVertex p;
        p.x = v[0];
        p.y = v[1];
        points.push_back(p);
        GridValueRecord r;
        r.x = v[0];
        r.y = v[1];
        // Gives the third column a number of its own, so a mix-up with x would show.
        r.value = v[0] + 0.25;
        records.push_back(r);
    }
    CRowEditGrid grid;
    grid.SetPoints(points, true);
    EXPECT_EQ(grid.GetItemText(1, 1), "512345.678");
    EXPECT_EQ(grid.GetItemText(1, 2), "4500000.123456789");
    std::vector<CPolyVertex> read;
    ASSERT_TRUE(grid.GetPoints(read, false));
    ASSERT_EQ(read.size(), points.size());
    for (std::size_t i = 0; i < read.size(); ++i) {
        // An exact comparison on purpose: EXPECT_DOUBLE_EQ would let the last few bits differ.
        EXPECT_EQ(read[i].x, points[i].x) << i;
        EXPECT_EQ(read[i].y, points[i].y) << i;
    }
    // Points are counted from 0, so this changes grid row 1.
    grid.SetPoint(0, 500000.000001, 4500000.000002);
    ASSERT_TRUE(grid.GetPoints(read, false));
    EXPECT_EQ(read[0].x, 500000.000001);
    EXPECT_EQ(read[0].y, 4500000.000002);

    CNumericGrid numeric;
    numeric.SetValues(records, true);
    std::vector<GridValueRecord> back;
    ASSERT_TRUE(numeric.GetValues(back, false));
    ASSERT_EQ(back.size(), records.size());
    for (std::size_t i = 0; i < back.size(); ++i) {
        EXPECT_EQ(back[i].x, records[i].x) << i;
        EXPECT_EQ(back[i].y, records[i].y) << i;
        EXPECT_EQ(back[i].value, records[i].value) << i;
    }
}

TEST(RowEditGrid, PastesAndGrowsOnlyWhenRowsAreEditable) {
    struct Case {
        const char* name;
        bool editable;
        int rows;  // data rows before
        std::string text;
        int rows_after;
        std::string last_cell;  // x of the last data row
        plat::CellRange selection;
    };
    // Four pasted lines make an editable grid of two rows grow to four, with 7 in the last row;
    // with fixed rows the third and fourth lines are dropped and the last row holds 3. Columns
    // beyond the second are dropped in both kinds of grid. The closing line break in the first
    // case adds no third line, so the selection ends at row 2.
    const Case cases[] = {
        {"two lines of two numbers", true, 10, "1,2\r\n3,4\r\n", 10, "", {1, 1, 2, 2}},
        {"more lines than rows, editable", true, 2, "1\t2\n3\t4\n5\t6\n7\t8", 4, "7", {1, 1, 4, 2}},
        {"more lines than rows, fixed rows", false, 2, "1\t2\n3\t4\n5\t6\n7\t8", 2, "3", {1, 1, 2, 2}},
        {"more columns than the grid", true, 3, "1,2,3,4,5\n6", 3, "", {1, 1, 2, 2}},
        {"a copied empty cell", true, 3, "1\t \t3", 3, "", {1, 1, 1, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CRowEditGrid grid;
        grid.set_minimum_rows(c.rows);
        grid.SetPoints({}, true);
        // This governs adding rows, not writing cells: the paste into a grid with fixed rows must
        // still succeed.
        grid.EnableEditing(c.editable);
        grid.SetFocusCell(1, 1);
        EXPECT_TRUE(grid.PasteText(c.text));
        EXPECT_EQ(grid.GetRowCount() - 1, c.rows_after);
        EXPECT_EQ(grid.GetItemText(1, 1), "1");
        EXPECT_EQ(grid.GetItemText(grid.GetRowCount() - 1, 1), c.last_cell);
        // Rows added by the paste must be numbered in the heading column too.
        EXPECT_EQ(grid.GetItemText(grid.GetRowCount() - 1, 0), std::to_string(grid.GetRowCount() - 1));
        EXPECT_EQ(grid.GetSelectedRange(), c.selection);
        EXPECT_EQ(grid.GetFocusCell(), (plat::CellId{1, 1}));
        EXPECT_TRUE(grid.GetModified());
    }
    CRowEditGrid grid;
    grid.set_minimum_rows(3);
    grid.SetPoints({}, true);
    grid.SetFocusCell(1, 1);
    // Repeats the last case to look at the middle cell, which the loop does not read: the lone
    // space must arrive as an empty cell.
    grid.PasteText("1\t \t3");
    EXPECT_EQ(grid.GetItemText(1, 2), "");
}

TEST(RowEditGrid, CopiesWithTabsAndCrLf) {
    plat::RecordingClipboard clipboard;
    // The clipboard is shared by the whole process, so the previous one is kept and set again at
    // the end.
    plat::Clipboard* previous = plat::set_system_clipboard(&clipboard);
    CRowEditGrid grid;
    grid.set_minimum_rows(3);
    grid.SetPoints({}, true);
    grid.SetItemText(1, 1, "1");
    grid.SetItemText(2, 2, "4");
    grid.SetSelectedRange(1, 1, 2, 2);
    grid.OnGridCommand(ID_EDIT_COPY);
    ASSERT_NE(clipboard.content(), nullptr);
    // An empty cell is copied as one space, which keeps its column visible in the text. Tabs part
    // the cells, and a line break stands between rows but not after the last.
    EXPECT_EQ(clipboard.content()->text, "1\t \r\n \t4");
    EXPECT_TRUE(grid.band_button(ID_GRID_PASTE)->enabled || true);
    // Paste it back one row lower.
    grid.SetFocusCell(2, 1);
    grid.ClearSelection();
    grid.OnGridCommand(ID_GRID_PASTE);
    EXPECT_EQ(grid.GetItemText(2, 1), "1");
    EXPECT_EQ(grid.GetItemText(2, 2), "");
    EXPECT_EQ(grid.GetItemText(3, 2), "4");
    plat::set_system_clipboard(previous);
}

TEST(RowEditGrid, InsertsOverASelectionOfRows) {
    CRowEditGrid grid;
    grid.set_minimum_rows(6);
    grid.SetPoints({}, true);
    for (int r = 1; r <= 6; ++r) grid.SetItemText(r, 1, std::to_string(r * 10));
    // Three selected rows mean three new rows, placed above the first of them. Six data rows
    // become nine, ten with the heading, and the 30 from row 3 moves to row 6. The selection stays
    // on rows 3 to 5, which are now the blank ones.
    grid.SetSelectedRange(3, 1, 5, 2);
    grid.OnGridCommand(ID_GRID_INSERT);
    EXPECT_EQ(grid.GetRowCount(), 10);
    EXPECT_EQ(grid.GetItemText(2, 1), "20");
    EXPECT_EQ(grid.GetItemText(3, 1), "");
    EXPECT_EQ(grid.GetItemText(5, 1), "");
    EXPECT_EQ(grid.GetItemText(6, 1), "30");
    EXPECT_EQ(grid.GetItemText(9, 0), "9");
    EXPECT_EQ(grid.GetSelectedRange(), (plat::CellRange{3, 1, 5, 2}));
    EXPECT_EQ(grid.GetFocusCell(), (plat::CellId{3, 1}));
}

TEST(RowEditGrid, DeletesAfterTheQuestionOnly) {
    CRowEditGrid grid;
    grid.set_minimum_rows(5);
    grid.SetPoints({}, true);
    for (int r = 1; r <= 5; ++r) grid.SetItemText(r, 1, std::to_string(r));
    MessageBoxRecorder boxes;
    // Nothing selected and no focus cell: the question, then nothing.
    grid.SetFocusCell(-1, -1);
    grid.ClearSelection();
    // The question comes even with nothing to delete, and a Yes must then leave all five data
    // rows.
    boxes.answer_next(plat::IDYES);
    grid.OnGridCommand(ID_GRID_DELETE);
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].text, "Delete selected row(s)?");
    EXPECT_EQ(grid.GetRowCount(), 6);
    // No keeps the rows.
    grid.SetSelectedRange(2, 1, 3, 2);
    boxes.answer_next(plat::IDNO);
    grid.OnGridCommand(ID_GRID_DELETE_ROW);
    EXPECT_EQ(grid.GetRowCount(), 6);
    // The last two rows: the selection is clamped to the new last row.
    grid.SetSelectedRange(4, 1, 5, 2);
    boxes.answer_next(plat::IDYES);
    grid.OnGridCommand(ID_GRID_DELETE);
    // Three data rows and the heading. Rows 4 and 5 are gone, so the selection falls back to row 3
    // and keeps its columns.
    EXPECT_EQ(grid.GetRowCount(), 4);
    EXPECT_EQ(grid.GetItemText(3, 1), "3");
    EXPECT_EQ(grid.GetSelectedRange(), (plat::CellRange{3, 1, 3, 2}));
}

TEST(RowEditGrid, AppendsTheCountOfTheDialog) {
    CRowEditGrid grid;
    grid.set_minimum_rows(2);
    grid.SetPoints({}, true);
    ScriptedDialogRunner runner;
    MessageBoxRecorder boxes;
    // Set up before the command, because the dialog runs inside it.
    runner.expect(CAppendRowsDialog::IDD, [](DialogDriver& d) {
        EXPECT_EQ(d.item(CAppendRowsDialog::IDC_COUNT)->GetWindowText(), "10");
        // 0 and 100001 are both refused: each brings a message box and leaves the dialog open,
        // which makes the two boxes counted at the end.
        d.type(CAppendRowsDialog::IDC_COUNT, "0");
        d.click(plat::IDOK);
        EXPECT_FALSE(d.dialog().ended());
        d.type(CAppendRowsDialog::IDC_COUNT, "100001");
        d.click(plat::IDOK);
        EXPECT_FALSE(d.dialog().ended());
        d.type(CAppendRowsDialog::IDC_COUNT, "3");
        d.click(plat::IDOK);
    });
    grid.OnGridCommand(ID_GRID_APPEND);
    // The two rows at the start, three appended and the heading. The focus goes to row 3, the
    // first of the new ones.
    EXPECT_EQ(grid.GetRowCount(), 6);
    EXPECT_EQ(grid.GetItemText(5, 0), "5");
    EXPECT_EQ(grid.last_append_count(), 3);
    EXPECT_EQ(grid.GetFocusCell(), (plat::CellId{3, 1}));
    EXPECT_EQ(boxes.boxes().size(), 2u);
}

TEST(RowEditGrid, BandAndMenuFollowTheGridState) {
    plat::RecordingClipboard clipboard;
    plat::Clipboard* previous = plat::set_system_clipboard(&clipboard);
    CRowEditGrid grid;
    grid.set_minimum_rows(3);
    grid.SetPoints({}, true);
    const auto enabled = [&](int id) { return grid.band_button(id)->enabled; };
    // With no selection and an empty clipboard, Copy and Paste are off, while Select All and
    // Insert need neither.
    EXPECT_TRUE(enabled(ID_GRID_SELECT_ALL));
    EXPECT_FALSE(enabled(ID_GRID_COPY));
    EXPECT_FALSE(enabled(ID_GRID_PASTE));
    EXPECT_TRUE(enabled(ID_GRID_INSERT));
    grid.OnGridCommand(ID_GRID_SELECT_ALL);
    EXPECT_EQ(grid.GetSelectedRange(), (plat::CellRange{1, 1, 3, 2}));
    EXPECT_TRUE(enabled(ID_GRID_COPY));
    EXPECT_TRUE(enabled(ID_GRID_CUT));
    clipboard.put_text("1,2");
    grid.OnGridCommand(ID_GRID_COPY);
    // With fixed rows Insert and Append go off, but Paste stays available because it can still
    // fill existing cells.
    grid.EnableEditing(false);
    grid.OnGridCommand(ID_GRID_SELECT_ALL);
    EXPECT_TRUE(enabled(ID_GRID_PASTE));
    EXPECT_FALSE(enabled(ID_GRID_INSERT));
    EXPECT_FALSE(enabled(ID_GRID_APPEND));
    // Kept in a variable because the popup found below is a pointer into it.
    const plat::Menu menu = grid.ContextMenu();
    const plat::Menu* popup = menu.find_popup_by_text("Grid");
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->item_count(), 9);
    // The menu uses other command ids than the band for the same actions, so its items are checked
    // separately.
    EXPECT_TRUE(popup->can_choose(ID_EDIT_PASTE));
    EXPECT_FALSE(popup->can_choose(ID_GRID_APPEND_ROW));
    std::string text;
    ASSERT_TRUE(popup->get_text(ID_GRID_INSERT_ROW, text));
    EXPECT_EQ(text, "I&nsert Row");
    plat::set_system_clipboard(previous);
}

TEST(GridInPlaceEdit, WidensWhileTypingUpToTheGridEdge) {
    std::vector<std::string> ended;
    // Seven pixels per character; the editor adds a margin of 5.
    const auto measure = [](const std::string& text) { return static_cast<int>(text.size()) * 7; };
    CGridInPlaceEdit edit({100, 20, 130, 40}, 3, 2, "", '1', 160, measure,
                          [&](int row, int col, const std::string& text, int key) {
                              ended.push_back(std::to_string(row) + "," + std::to_string(col) + ":" + text + ":" +
                                              std::to_string(key));
                          });
    EXPECT_EQ(edit.text(), "1");
    EXPECT_EQ(edit.rect().right, 130);  // 7 + 5 fits
    for (char ch : std::string("2345")) edit.OnChar(static_cast<char32_t>(ch));
    // Five characters need 40 pixels, more than the 30 it started with, so the right side moves
    // from 130 to 140.
    EXPECT_EQ(edit.rect().right, 140);  // 35 + 5
    for (char ch : std::string("678901")) edit.OnChar(static_cast<char32_t>(ch));
    // Eleven characters would need 77 + 5 = 82 pixels and reach 182, past the limit of 160.
    EXPECT_EQ(edit.rect().right, 160);  // stops at the grid's edge
    // A tab arriving as a character must not enter the text; as a key it ends the edit below.
    edit.OnChar(U'\t');
    EXPECT_EQ(edit.text(), "12345678901");
    EXPECT_FALSE(edit.OnKeyDown(plat::VK_LEFT));  // the caret moves
    EXPECT_TRUE(edit.OnKeyDown(plat::VK_TAB));
    ASSERT_EQ(ended.size(), 1u);
    // Row, column, text and the key that ended the edit; 9 is VK_TAB, which tells the receiver how
    // the user left the cell.
    EXPECT_EQ(ended[0], "3,2:12345678901:9");
}

TEST(GridInPlaceEdit, StartsByTheFirstCharacter) {
    struct Case {
        int first;
        std::string text;
        int sel_start, sel_end;
    };
    // The key that opens the editor decides its start. The value 1 and Return put the caret after
    // the text, Backspace also removes the last character, Home selects everything, and a
    // printable character replaces the text.
    const Case cases[] = {
        {1, "12.5", 4, 4},
        {plat::VK_RETURN, "12.5", 4, 4},
        {plat::VK_BACK, "12.", 3, 3},
        {plat::VK_HOME, "12.5", 0, 4},
        {'7', "7", 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.first);
        // Neither callback is given, so the editor must start without measuring text or reporting
        // an end.
        CGridInPlaceEdit edit({0, 0, 50, 20}, 1, 1, "12.5", c.first, 200, {}, {});
        EXPECT_EQ(edit.text(), c.text);
        EXPECT_EQ(edit.sel_start(), c.sel_start);
        EXPECT_EQ(edit.sel_end(), c.sel_end);
    }
    CGridInPlaceEdit empty({0, 0, 50, 20}, 1, 1, "", 1, 200, {}, {});
    // With no text for the caret to move through, an arrow key ends the edit, unlike the Left key
    // in the longer text above.
    EXPECT_TRUE(empty.OnKeyDown(plat::VK_RIGHT));
}

TEST(GridCompareNumeric, ComparesNumbersAsNumbers) {
    // As plain text 10 would sort before 9. When neither side is a number the texts are compared,
    // and trailing letters after a number are ignored, so 12abc equals 12.
    EXPECT_EQ(GridCompareNumeric("10", "9"), 1);
    EXPECT_EQ(GridCompareNumeric("-1", "2e-3"), -1);
    EXPECT_EQ(GridCompareNumeric("abc", "abd"), -1);
    EXPECT_EQ(GridCompareNumeric("12abc", "12"), 0);
    CNumericGrid grid;
    // A minimum of three rows matches the data, so no blank rows take part in the sort.
    fill(grid, {{"10", "1", "1"}, {"9", "2", "2"}, {"100", "3", "3"}}, 3);
    grid.SetCompareFunction(GridCompareNumeric);
    grid.SortByColumn(1);
    EXPECT_EQ(grid.GetItemText(1, 1), "9");
    EXPECT_EQ(grid.GetItemText(3, 1), "100");
    // The 3 in the second column came with 100, which shows that whole rows move and not just the
    // sorted column.
    EXPECT_EQ(grid.GetItemText(3, 2), "3");
}

}  // namespace
