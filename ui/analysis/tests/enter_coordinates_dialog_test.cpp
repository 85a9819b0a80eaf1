/*
 * Plays a user's session in the coordinate entry dialog and checks the table on screen, the points
 * handed back and the files written. Each test sets modes and points on a dialog, queues a script
 * with the runner, then calls DoModal, which plays the script while the dialog is open. The script
 * clicks, types into the grid and must end with a click that closes the dialog, OK or Cancel.
 * Recorders for file choosers and message boxes supply answers and keep what was asked, so they
 * are set up before DoModal and read after it. Points come back through GetPoints once the dialog
 * has closed.
 */
#include "ui/analysis/enter_coordinates_dialog.h"

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include <unistd.h>

#include "framework/core/point_list.h"
#include "platform/testing/common_dialog_recorder.h"
#include "platform/testing/file_call_faults.h"
#include "platform/testing/message_box_recorder.h"
#include "platform/testing/scripted_dialog_runner.h"
#include "platform/testing/temp_folder.h"

namespace {

using Dlg = CEnterCoordinatesDialog;
using plat::fake::CommonDialogRecorder;
using plat::fake::DialogDriver;
using plat::fake::MessageBoxRecorder;
using plat::fake::ScriptedDialogRunner;

// Binary mode puts the line ends on the disk exactly as the test spells them, which the CR LF case
// depends on. The stream closes on return, so the dialog finds the whole text. An existing file is
// replaced.
void write_file(const std::filesystem::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
}

// Reads without translating line ends, so a comparison can tell CR LF from LF. A file that cannot
// be opened gives an empty string, which then fails the comparison instead of stopping the test.
std::string read_all(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Points compared to the last bit.
using XY = std::pair<double, double>;
// Pairs compare with the plain == of double, without tolerance, and GoogleTest can print them when
// a check fails. The order of the points counts too.
std::vector<XY> as_points(const CPointList& list) {
    std::vector<XY> out;
    for (const DPoint& p : list) out.emplace_back(p.x, p.y);
    return out;
}

// The data rows of the grid that hold something.
int filled_rows(CRowEditGrid& grid) {
    int rows = 0;
    // Row 0 holds the headings, so counting starts at 1. Text in either value column is enough, so
    // a row with only its X typed counts as filled.
    for (int r = 1; r < grid.GetRowCount(); ++r)
        if (!grid.GetItemText(r, 1).empty() || !grid.GetItemText(r, 2).empty()) ++rows;
    return rows;
}

// A file imported into a table that held one typed point, then OK: the
// table shows exactly the points read and hands them back.
TEST(EnterCoordinatesDialog, ImportsTheLinesThatGiveTwoNumbers) {
    struct Case {
        const char* name;
        std::string file;
        bool two_points;
        std::vector<XY> expected;
    };
    // 1,048,576 sevens. The case puts an x in front, so the line as a whole gives no number; a
    // reader that cut long lines into pieces would lose the x and see a piece made of digits
    // alone.
    const std::string megabyte(1 << 20, '7');
    // The separator is settled by the first line that gives a pair, not by the first line of the
    // file. With "1 2" first, "3,4" gives nothing while "5\t6" is read, so a tab counts as a
    // blank. "1 ,2" gives no pair and settles nothing, which is why "3,4" after it is still read
    // by its comma. 1e999 is too large for a double and drops its line, as nan and inf do.
    const Case cases[] = {
        {"a header of two words is skipped", "X,Y\n1,2\n3,4\n", false, {{1, 2}, {3, 4}}},
        {"the first pair fixes the blank separator", "1 2\n3,4\n5\t6\n", false, {{1, 2}, {5, 6}}},
        {"the first pair fixes the comma", "1,2\n3 4\n5,6\n", false, {{1, 2}, {5, 6}}},
        {"blanks after the comma are read", "1, 2\n", false, {{1, 2}}},
        {"blanks before the comma are not", "1 ,2\n3,4\n", false, {{3, 4}}},
        {"single numbers import nothing", "1\n2\n3\n", false, {}},
        {"two-point mode stops at two", "1,1\n2,2\n3,3\n4,4\n5,5\n6,6\n7,7\n8,8\n9,9\n10,10\n", true,
         {{1, 1}, {2, 2}}},
        {"CR LF line ends", "1,2\r\n3,4\r\n", false, {{1, 2}, {3, 4}}},
        {"a megabyte line is one line", "x" + megabyte + "\n8,9\n", false, {{8, 9}}},
        {"values that are not finite are skipped", "nan,1\n1e999,2\n2,inf\n5,6\n", false, {{5, 6}}},
        {"real-world coordinates to the last digit", "512345.678,4500000.125\n512345.6789012345,0.1\n", false,
         {{512345.678, 4500000.125}, {512345.6789012345, 0.1}}},
    };
    TempFolder folder("coordinates");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        write_file(folder / "points.txt", c.file);
        CommonDialogRecorder files;
        files.answer_files({folder / "points.txt"});
        MessageBoxRecorder boxes;
        Dlg dialog;
        dialog.SetTwoPointMode(c.two_points);
        // This point appears in none of the expected lists, so an import that appended to the
        // table would show up. Where the file gives no points the table must end up empty, with
        // this point gone as well.
        dialog.SetPoints({{100, 200}});
        ScriptedDialogRunner runner;
        runner.expect(Dlg::IDD, [&](DialogDriver& d) {
            EXPECT_TRUE(d.click(Dlg::IDC_IMPORT));
            CRowEditGrid& grid = dialog.grid_control();
            // The added 1 is the heading row: two points read leave 3 rows, and a file without any
            // pair leaves 1. The dialog opens with more rows than this, so the import has to
            // shrink the table.
            EXPECT_EQ(grid.GetRowCount(), int(c.expected.size()) + 1) << "no padding rows after an import";
            if (c.two_points) {
                // A line has exactly two ends, so an import must not bring back the buttons that
                // would add rows.
                EXPECT_FALSE(grid.band_button(ID_GRID_INSERT)->enabled);
                EXPECT_FALSE(grid.band_button(ID_GRID_APPEND)->enabled);
            }
            d.click(plat::IDOK);
        });
        EXPECT_EQ(dialog.DoModal(), plat::IDOK);
        EXPECT_TRUE(boxes.boxes().empty());
        // Stops the test here if the chooser was not opened exactly once, since the lines below
        // index the first request.
        ASSERT_EQ(files.file_requests().size(), 1u);
        EXPECT_FALSE(files.file_requests()[0].save);
        EXPECT_EQ(files.file_requests()[0].filter, Dlg::kImportFilter);
        EXPECT_EQ(files.file_requests()[0].default_extension, "txt");
        CPointList got;
        dialog.GetPoints(got);
        EXPECT_EQ(as_points(got), c.expected);
    }
}

// Typed cells as OK reads them: the list ends at the first empty row, a
// half-filled row or a text that is not a number keeps the dialog open with
// the grid's message, and in edit mode a boundary keeps its minimum points.
TEST(EnterCoordinatesDialog, OkReadsTheTableUpToItsFirstEmptyRow) {
    // Grid coordinates: rows count from 1 below the headings, column 1 is X and column 2 is Y.
    struct Cell {
        int row, col;
        const char* text;
    };
    struct Case {
        const char* name;
        std::vector<Cell> cells;
        bool edit;
        bool closed;
        std::string message;  // empty: the dialog closes with OK
        std::vector<XY> expected;
    };
    // In the first case row 4 is left empty, so the 9, 9 in row 5 is never reached. The number
    // rules are the grid's own and stricter than strtod, which would take "-0" and ".0". The
    // closed flag picks the minimum, three points for a polygon and two for a polyline, and the
    // minimum binds in edit mode alone: outside it an empty table passes with OK.
    const Case cases[] = {
        {"rows after an empty row are ignored",
         {{1, 1, "1"}, {1, 2, "2"}, {2, 1, "3"}, {2, 2, "4"}, {3, 1, "5"}, {3, 2, "6"}, {5, 1, "9"}, {5, 2, "9"}},
         false, false, "", {{1, 2}, {3, 4}, {5, 6}}},
        {"0 and 0.0 are numbers", {{1, 1, "0"}, {1, 2, "0.0"}}, false, false, "", {{0, 0}}},
        {"-0 is not", {{1, 1, "-0"}, {1, 2, "1"}}, false, false, "Please enter a number", {}},
        {".0 is not", {{1, 1, "1"}, {1, 2, ".0"}}, false, false, "Please enter a number", {}},
        {"1e999 is not", {{1, 1, "1e999"}, {1, 2, "1"}}, false, false, "Please enter a number", {}},
        {"nan is not", {{1, 1, "nan"}, {1, 2, "1"}}, false, false, "Please enter a number", {}},
        {"a row with one empty cell", {{1, 1, "1"}}, false, false, "Please enter a value", {}},
        {"no points outside edit mode", {}, false, false, "", {}},
        {"a polygon needs three", {{1, 1, "1"}, {1, 2, "1"}, {2, 1, "2"}, {2, 2, "2"}}, true, true,
         "Please define at least 3 points for polygon boundary", {}},
        {"a polygon of three", {{1, 1, "1"}, {1, 2, "1"}, {2, 1, "2"}, {2, 2, "2"}, {3, 1, "3"}, {3, 2, "1"}}, true,
         true, "", {{1, 1}, {2, 2}, {3, 1}}},
        {"a polyline needs two", {{1, 1, "1"}, {1, 2, "1"}}, true, false,
         "Please define at least 2 points for polyline boundary", {}},
        {"a polyline of two", {{1, 1, "1"}, {1, 2, "1"}, {2, 1, "4"}, {2, 2, "5"}}, true, false, "",
         {{1, 1}, {4, 5}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MessageBoxRecorder boxes;
        Dlg dialog;
        dialog.SetEditMode(c.edit);
        dialog.SetClosed(c.closed);
        ScriptedDialogRunner runner;
        // Declared outside the script because the script sets it during DoModal and the checks
        // after DoModal read it.
        bool still_open = false;
        runner.expect(Dlg::IDD, [&](DialogDriver& d) {
            for (const Cell& cell : c.cells) dialog.grid_control().SetItemText(cell.row, cell.col, cell.text);
            d.click(plat::IDOK);
            // The click is handled before it returns, so a refused OK shows here as a dialog that
            // has not ended. The script must then cancel, or DoModal would have no way to finish.
            still_open = !d.dialog().ended();
            if (still_open) {
                // The rounding turns cells into rows: one cell gives (1 + 1) / 2 = 1, two give 3 /
                // 2 = 1 and four give 5 / 2 = 2. It holds because the refused cases fill their
                // rows from the top and leave at most one half-filled.
                EXPECT_EQ(filled_rows(dialog.grid_control()), int(c.cells.size() + 1) / 2) << "the grid unchanged";
                d.click(plat::IDCANCEL);
            }
        });
        const int result = dialog.DoModal();
        if (c.message.empty()) {
            EXPECT_EQ(result, plat::IDOK);
            EXPECT_TRUE(boxes.boxes().empty());
            CPointList got;
            dialog.GetPoints(got);
            EXPECT_EQ(as_points(got), c.expected);
        } else {
            EXPECT_TRUE(still_open);
            EXPECT_EQ(result, plat::IDCANCEL);
            ASSERT_EQ(boxes.boxes().size(), 1u);
            EXPECT_EQ(boxes.boxes()[0].text, c.message);
            // A search backwards from position 0 can match only at the start, so this asks whether
            // the message begins with those words. The grid's messages do and carry a caption; the
            // boundary messages come with an empty one.
            const bool from_grid = c.message.rfind("Please enter", 0) == 0;
            EXPECT_EQ(boxes.boxes()[0].caption, from_grid ? "Input Error" : "");
            if (!from_grid) EXPECT_EQ(boxes.boxes()[0].flags, unsigned(plat::MB_OK)) << "a plain box";
        }
    }
}

// The caption, the rows shown and the cell the user types into first.
TEST(EnterCoordinatesDialog, OpensOnTheFirstEmptyRow) {
    struct Case {
        const char* name;
        int points;
        bool two_points;
        bool edit;
        const char* caption;
        int rows;        // data rows shown
        int focus_row;   // 0: not asked for
    };
    // The table shows at least 100 data rows, so three points leave row 4 as the first empty one,
    // while 150 points leave none and the focus falls on row 150. A line has two rows whatever is
    // given; with both filled the focus goes to row 1, not to the last row.
    const Case cases[] = {
        {"an empty table", 0, false, false, "Enter Coordinates", 100, 1},
        {"three points drawn", 3, false, false, "Enter Coordinates", 100, 4},
        {"more points than the minimum: the last row", 150, false, false, "Enter Coordinates", 150, 150},
        {"a line, nothing given", 0, true, false, "Enter Coordinates", 2, 1},
        {"a line, its start given", 1, true, false, "Enter Coordinates", 2, 2},
        {"a line, both ends given", 2, true, false, "Enter Coordinates", 2, 1},
        {"a boundary edited", 4, false, true, "Edit Boundary Coordinates", 100, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CPointList given;
        // 12.25 is exact in binary, so the text expected in the Y column does not hang on
        // rounding.
        for (int i = 0; i < c.points; ++i) given.append({10.0 + i, 12.25});
        Dlg dialog;
        dialog.SetTwoPointMode(c.two_points);
        dialog.SetEditMode(c.edit);
        dialog.SetPoints(given);
        ScriptedDialogRunner runner;
        runner.expect(Dlg::IDD, [&](DialogDriver& d) {
            CRowEditGrid& grid = dialog.grid_control();
            EXPECT_EQ(d.dialog().GetWindowText(), c.caption);
            EXPECT_EQ(grid.GetItemText(0, 0), "Point");
            EXPECT_EQ(grid.GetItemText(0, 1), "X");
            EXPECT_EQ(grid.GetItemText(0, 2), "Y");
            EXPECT_EQ(grid.GetRowCount(), c.rows + 1);
            if (c.points > 0) EXPECT_EQ(grid.GetItemText(1, 2), "12.25");
            if (c.focus_row > 0) EXPECT_EQ(grid.GetFocusCell(), (plat::CellId{c.focus_row, 1}));
            EXPECT_EQ(grid.band_button(ID_GRID_APPEND)->enabled, !c.two_points);
            // Made wider, the value columns share the grid's width.
            const plat::Size client = d.dialog().client_size();
            d.resize({client.cx + 200, client.cy + 50});
            // Measured after the resize, as the grid is expected to have followed the dialog.
            const int width = d.item(Dlg::IDC_GRID)->rect().width();
            EXPECT_EQ(grid.GetColumnWidth(0) + grid.GetColumnWidth(1) + grid.GetColumnWidth(2), width - 1);
            // When the width left for X and Y is odd, one column gets the extra pixel, so a
            // difference of 1 is allowed.
            EXPECT_LE(std::abs(grid.GetColumnWidth(1) - grid.GetColumnWidth(2)), 1);
            d.click(plat::IDCANCEL);
        });
        EXPECT_EQ(dialog.DoModal(), plat::IDCANCEL);
    }
}

// What OK hands back of vertices nobody touched is what was given, to the
// last bit, even beyond the decimals the grid shows; a typed change of a
// millimetre at real-world coordinates comes back as typed.
TEST(EnterCoordinatesDialog, UntouchedCellsKeepTheirValues) {
    // 0.1 + 0.2 is 0.30000000000000004 and needs 17 digits, 1/3 has no finite decimal form, and
    // 1e-300 would become 0 with any fixed number of decimals. Reading the cells' text back would
    // lose such values.
    const CPointList given{{0.1 + 0.2, 1.0 / 3.0}, {512345.678, 4500000.001}, {1e-300, -2.5}};
    Dlg dialog;
    dialog.SetEditMode(true);
    dialog.SetPoints(given);
    ScriptedDialogRunner runner;
    runner.expect(Dlg::IDD, [&](DialogDriver& d) {
        // Only the Y of the second point is typed over; the X in the same row must keep its value,
        // so changes are tracked by cell and not by row.
        dialog.grid_control().SetItemText(2, 2, "4500000.002");
        d.click(plat::IDOK);
    });
    EXPECT_EQ(dialog.DoModal(), plat::IDOK);
    CPointList got;
    dialog.GetPoints(got);
    EXPECT_EQ(as_points(got), (std::vector<XY>{{0.1 + 0.2, 1.0 / 3.0}, {512345.678, 4500000.002}, {1e-300, -2.5}}));
}

// The export writes every digit that tells a double apart, so that the
// file reads back to the same points; it asks under the table's own name.
TEST(EnterCoordinatesDialog, ExportReadsBackToTheSameDoubles) {
    TempFolder folder("coordinates");
    const std::filesystem::path path = folder / "boundary.txt";
    const CPointList given{{512345.678, 0.5}, {0.1, 1e-300}, {-4500000.0625, 123456.789}};
    CommonDialogRecorder files;
    // Answers are used in the order they are queued: the first serves the export, the second the
    // import of the same file.
    files.answer_files({path});
    files.answer_files({path});
    Dlg dialog;
    dialog.SetPoints(given);
    ScriptedDialogRunner runner;
    runner.expect(Dlg::IDD, [&](DialogDriver& d) {
        d.click(Dlg::IDC_EXPORT);
        // The import replaces the table with what the file says, so the points checked at the end
        // were parsed from the text and are not the doubles given at the start.
        d.click(Dlg::IDC_IMPORT);
        d.click(plat::IDOK);
    });
    EXPECT_EQ(dialog.DoModal(), plat::IDOK);
    // Each number appears in the short form that still reads back exactly, with an exponent where
    // that is shorter, and the last line also ends in CR LF.
    EXPECT_EQ(read_all(path), "512345.678,0.5\r\n0.1,1e-300\r\n-4500000.0625,123456.789\r\n");
    ASSERT_EQ(files.file_requests().size(), 2u);
    const plat::FileDialogRequest& save = files.file_requests()[0];
    EXPECT_TRUE(save.save);
    EXPECT_EQ(save.file_name, "Boundary Coordinates");
    EXPECT_EQ(save.filter, Dlg::kExportFilter);
    EXPECT_EQ(save.default_extension, "txt");
    CPointList got;
    dialog.GetPoints(got);
    EXPECT_EQ(as_points(got), as_points(given));
}

// A file that cannot be read or written says so and leaves the table and
// the file on the disk as they were; a table that cannot be read is not
// exported at all.
TEST(EnterCoordinatesDialog, FailedFilesLeaveTableAndDiskAsTheyWere) {
    TempFolder folder("coordinates");
    const std::filesystem::path kept = folder / "kept.txt";
    // Written once, before all cases. The check at the end of each case therefore covers that case
    // and those before it.
    write_file(kept, "1,2\r\n");
    // The before step runs in the open dialog just ahead of the button and may be empty. An empty
    // message stands for a text worded by the system, and an errno of 0 means that no rename is
    // made to fail.
    struct Case {
        const char* name;
        int button;
        std::filesystem::path path;
        std::function<void(Dlg&)> before;
        std::string message;
        int fail_rename_errno;
    };
    // The read-only case is added last because its change of permissions stays in force, and a
    // later export to the same file would fail for the wrong reason. The owner may still read the
    // file, so the final comparison works.
    std::vector<Case> cases = {
        {"a missing file", Dlg::IDC_IMPORT, folder / "missing.txt", nullptr, "Could not open file", 0},
        {"a folder", Dlg::IDC_IMPORT, folder.path(), nullptr, "Could not open file", 0},
        {"a folder that does not exist", Dlg::IDC_EXPORT, folder / "none" / "out.txt", nullptr,
         "Could not open file for writing!", 0},
        {"a disk that is full", Dlg::IDC_EXPORT, kept, nullptr, "", ENOSPC},
        {"a cell that is not a number", Dlg::IDC_EXPORT, kept,
         [](Dlg& d) { d.grid_control().SetItemText(2, 1, "x"); }, "Please enter a number", 0},
    };
    // Root may write any file.
    if (::geteuid() != 0)
        cases.push_back({"a read-only file", Dlg::IDC_EXPORT, kept,
                         [&kept](Dlg&) { std::filesystem::permissions(kept, std::filesystem::perms::owner_read); },
                         "Could not open file for writing!", 0});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        plat::fake::FileCallFaults faults(folder.path());
        // An export onto an existing file that fails at the rename must leave the old text in
        // place, so the new text may not be written into the target directly.
        if (c.fail_rename_errno) faults.fail(plat::fake::FileCall::rename, 0, c.fail_rename_errno);
        CommonDialogRecorder files;
        files.answer_files({c.path});
        MessageBoxRecorder boxes;
        Dlg dialog;
        dialog.SetPoints({{10, 20}, {30, 40}});
        ScriptedDialogRunner runner;
        runner.expect(Dlg::IDD, [&](DialogDriver& d) {
            // A std::function made from nullptr is empty, and calling it would throw.
            if (c.before) c.before(dialog);
            d.click(c.button);
            EXPECT_EQ(dialog.grid_control().GetItemText(1, 1), "10");
            // 100 data rows and the headings. A completed import would have cut the table down to
            // the points read, so the full count shows that a failed one left it alone.
            EXPECT_EQ(dialog.grid_control().GetRowCount(), 101);
            d.click(plat::IDCANCEL);
        });
        EXPECT_EQ(dialog.DoModal(), plat::IDCANCEL);
        ASSERT_EQ(boxes.boxes().size(), 1u);
        // The wording of a full disk comes from the system, so only one word of it is looked for.
        if (c.message.empty())
            EXPECT_NE(boxes.boxes()[0].text.find("space"), std::string::npos) << boxes.boxes()[0].text;
        else
            EXPECT_EQ(boxes.boxes()[0].text, c.message);
        EXPECT_EQ(read_all(kept), "1,2\r\n");
        // The table is read before the file is asked for, so a bad cell stops the export with no
        // chooser opened.
        EXPECT_EQ(files.file_requests().size(), c.message == "Please enter a number" ? 0u : 1u);
    }
}

}  // namespace
