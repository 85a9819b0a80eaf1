/*
 * Plays scripted users against the water pressure grid dialog, with a real entity manager, real
 * files and recorded file and message dialogs. The tests build a Model holding one grid, usually
 * hand it over with SetGrid, queue a script and call DoModal, which runs it. Answers for the file
 * dialogs are queued beforehand and used up in the order of the script's clicks. Afterwards the
 * tests look into the manager through only_grid, because OK replaces the grid entity while Cancel
 * must leave the old one in place.
 */
#include "model/objects/dialogs/water_pressure_grid_dialog.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "framework/cad/drawing/entity_manager.h"
#include "framework/core/units.h"
#include "platform/testing/allocation_counter.h"
#include "platform/testing/common_dialog_recorder.h"
#include "platform/testing/message_box_recorder.h"
#include "platform/testing/scripted_dialog_runner.h"
#include "platform/testing/temp_folder.h"

using plat::fake::CommonDialogRecorder;
using plat::fake::DialogDriver;
using plat::fake::MessageBoxRecorder;
using plat::fake::ScriptedDialogRunner;
using Dlg = CWaterPressureGridDialog;

namespace {

// Built from the source directory, so the tests find their data whatever the working directory is.
const std::filesystem::path kData = std::filesystem::path(QUARVEL_SOURCE_DIR) / "model/objects/groundwater/tests/data/water_pressure";

// Reads in binary mode so that "\r\n" reaches the comparisons unchanged. A file that cannot be
// opened gives an empty string, the same as an empty file.
std::string read_all(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Returns nullptr when the manager holds no grid. A second grid is reported as a test failure, and
// the later one is returned.
CEnt_WaterPressureGrid* only_grid(const GKT_EntityManager& manager) {
    CEnt_WaterPressureGrid* found = nullptr;
    for (CEntity* e : manager.entities())
        if (auto* grid = dynamic_cast<CEnt_WaterPressureGrid*>(e)) {
            // EXPECT rather than ASSERT, since gtest's ASSERT macros return without a value and so
            // do not compile in a function that returns one.
            EXPECT_EQ(found, nullptr) << "a second grid";
            found = grid;
        }
    return found;
}

// A manager with a single one-point grid: x 1, y 2, value 3. The grid pointer is good for
// comparison after a Cancel; after an OK that replaced the grid, look the new one up with
// only_grid.
struct Model {
    GKT_EntityManager manager;
    CEnt_WaterPressureGrid* grid = nullptr;
    Model() {
        grid = new CEnt_WaterPressureGrid();
        grid->SetPoint(0, 1, 2, 3);
        manager.add_entity(grid);
    }
};

TEST(WaterPressureGridDialog, TitlesTheColumnsByKindAndUnits) {
    struct Case {
        int units;
        int kind;
        std::string value_title;
    };
    // Both heads are lengths and take the length unit, while pore pressure takes the pressure
    // unit, so the two kPa rows differ in their unit.
    const Case cases[] = {
        {kUnitsMetricMPa, kWaterTotalHead, "Total Head (m)"},
        {kUnitsMetricKPa, kWaterPressureHead, "Pressure Head (m)"},
        {kUnitsMetricKPa, kWaterPorePressure, "Pore Pressure (kPa)"},
        {kUnitsImperialPsf, kWaterPorePressure, "Pore Pressure (psf)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value_title);
        Model model;
        Dlg dialog(c.units, &model.manager, c.kind, 9.81);
        dialog.SetGrid(model.grid);
        ScriptedDialogRunner runner;
        runner.expect(Dlg::IDD, [&](DialogDriver& d) {
            CNumericGrid& table = dialog.grid_control();
            EXPECT_EQ(table.GetItemText(0, 0), "Point");
            EXPECT_EQ(table.GetItemText(0, 3), c.value_title);
            // Row 0 holds the titles, so 301 rows leave 300 for points although the model has only
            // one. Point i of the grid is shown in row i + 1.
            EXPECT_EQ(table.GetRowCount(), 301);
            EXPECT_EQ(table.GetItemText(1, 1), "1");
            EXPECT_EQ(table.GetItemText(1, 3), "3");
            // The band's buttons show their tips.
            const plat::Rect grid = d.item(Dlg::IDC_GRID)->rect();
            const CRowEditGrid::BandButton* append = table.band_button(ID_GRID_APPEND);
            // The button's rectangle is relative to the table, so the table's own corner is added
            // to get a point in the dialog.
            d.move_to({grid.left + append->rect.left + 5, grid.top + append->rect.top + 5});
            // The tip appears only after the mouse has rested, so the test clock is moved on by a
            // second.
            d.advance(1000);
            EXPECT_EQ(d.tip(), "Append Rows");
        });
        EXPECT_EQ(dialog.DoModal(), plat::IDCANCEL);
        // Compares the pointer, not the content: a Cancel must not even swap in an equal copy.
        EXPECT_EQ(only_grid(model.manager), model.grid);
    }
    GKT_Units imperial(kUnitsImperialPsf);
    EXPECT_EQ("X (" + imperial.length_unit(kUnitWord) + ")", "X (ft)");
}

TEST(WaterPressureGridDialog, ImportThenOkReplacesTheGrid) {
    Model model;
    CommonDialogRecorder files;
    files.answer_files({kData / "slope.kgw"});
    MessageBoxRecorder boxes;
    // The unit weight of 5 must not show in the result. The values expected below are 1.5 * 9.81 =
    // 14.715, so for this file the dialog's figure does not enter the conversion.
    Dlg dialog(kUnitsMetricKPa, &model.manager, kWaterPorePressure, 5);
    dialog.SetGrid(model.grid);
    ScriptedDialogRunner runner;
    runner.expect(Dlg::IDD, [&](DialogDriver& d) {
        d.click(Dlg::IDC_IMPORT);
        // Row 2 is the second point, the one read back as points()[1] after OK.
        EXPECT_EQ(dialog.grid_control().GetItemText(2, 3), "14.715");
        d.click(plat::IDOK);
    });
    EXPECT_EQ(dialog.DoModal(), plat::IDOK);
    EXPECT_TRUE(boxes.boxes().empty());
    ASSERT_EQ(files.file_requests().size(), 1u);
    EXPECT_EQ(files.file_requests()[0].filter, Dlg::kImportFilter);
    EXPECT_EQ(files.file_requests()[0].default_extension, "pwp");
    CEnt_WaterPressureGrid* grid = only_grid(model.manager);
    ASSERT_NE(grid, nullptr);
    // result_grid must be the entity that is now in the manager, not the one given to SetGrid.
    EXPECT_EQ(grid, dialog.result_grid());
    ASSERT_EQ(grid->GetPointCount(), 3);
    EXPECT_DOUBLE_EQ(grid->points()[1].value, 1.5 * 9.81);
    EXPECT_DOUBLE_EQ(grid->get_right(), 10);
}

TEST(WaterPressureGridDialog, AFailedOrCancelledImportChangesNothing) {
    Model model;
    CommonDialogRecorder files;
    // Two answers for two clicks: the first file is refused, the second is read.
    files.answer_files({kData / "mismatch.kgw"});
    files.answer_files({kData / "header_and_blanks.pwp"});
    MessageBoxRecorder boxes;
    Dlg dialog(kUnitsMetricKPa, &model.manager, kWaterPressureHead, 9.81);
    dialog.SetGrid(model.grid);
    ScriptedDialogRunner runner;
    runner.expect(Dlg::IDD, [&](DialogDriver& d) {
        d.click(Dlg::IDC_IMPORT);
        // After the refused file the table still shows the model's one point and a blank second
        // row.
        EXPECT_EQ(dialog.grid_control().GetItemText(1, 1), "1");
        EXPECT_EQ(dialog.grid_control().GetItemText(2, 1), "");
        d.click(Dlg::IDC_IMPORT);
        // The second import does fill the table, so the Cancel that follows has something to
        // discard.
        EXPECT_EQ(dialog.grid_control().GetItemText(4, 3), "9");
        d.click(plat::IDCANCEL);
    });
    EXPECT_EQ(dialog.DoModal(), plat::IDCANCEL);
    // One box for two imports: the good file is read without a message.
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].text,
              "Could not read file. File is either corrupted \nor does not have groundwater analysis results.");
    EXPECT_EQ(only_grid(model.manager), model.grid);
    EXPECT_EQ(model.grid->GetPointCount(), 1);
}

TEST(WaterPressureGridDialog, TypesIntoTheTable) {
    Model model;
    Dlg dialog(kUnitsMetricKPa, &model.manager, kWaterTotalHead, 9.81);
    dialog.SetGrid(model.grid);
    ScriptedDialogRunner runner;
    runner.expect(Dlg::IDD, [&](DialogDriver& d) {
        CNumericGrid& table = dialog.grid_control();
        table.SetFocusCell(1, 3);
        d.chars(Dlg::IDC_GRID, "42.5");
        d.key(Dlg::IDC_GRID, plat::VK_RETURN);
        EXPECT_EQ(table.GetItemText(1, 3), "42.5");
        // Return finishes the edit and moves down one row in the same column.
        EXPECT_EQ(table.GetFocusCell(), (plat::CellId{2, 3}));
        table.SetFocusCell(2, 1);
        d.chars(Dlg::IDC_GRID, "7");
        d.key(Dlg::IDC_GRID, plat::VK_TAB);
        d.chars(Dlg::IDC_GRID, "8");
        // Tab moves to the next column, so 7, 8 and 9 land in x, y and value of row 2.
        d.key(Dlg::IDC_GRID, plat::VK_TAB);
        d.chars(Dlg::IDC_GRID, "9");
        // Moves off the last cell before OK is clicked, as Tab did for the two before it.
        d.key(Dlg::IDC_GRID, plat::VK_DOWN);
        d.click(plat::IDOK);
    });
    EXPECT_EQ(dialog.DoModal(), plat::IDOK);
    CEnt_WaterPressureGrid* grid = only_grid(model.manager);
    ASSERT_NE(grid, nullptr);
    // The 298 blank rows below the two filled ones yield no points.
    ASSERT_EQ(grid->GetPointCount(), 2);
    EXPECT_EQ(grid->points()[0].value, 42.5);
    EXPECT_EQ(grid->points()[1].x, 7);
    EXPECT_EQ(grid->points()[1].value, 9);
}

TEST(WaterPressureGridDialog, EscapeEndsACellEditBeforeItCancels) {
    Model model;
    Dlg dialog(kUnitsMetricKPa, &model.manager, kWaterTotalHead, 9.81);
    dialog.SetGrid(model.grid);
    ScriptedDialogRunner runner;
    runner.expect(Dlg::IDD, [&](DialogDriver& d) {
        CNumericGrid& table = dialog.grid_control();
        d.focus(Dlg::IDC_GRID);
        table.SetFocusCell(2, 1);
        d.chars(Dlg::IDC_GRID, "7");
        // Inside the script an ASSERT leaves only this lambda; the code after DoModal still runs.
        ASSERT_NE(table.in_place_edit(), nullptr);
        d.escape();
        EXPECT_FALSE(d.dialog().ended()) << "the first Escape only ends the cell's edit";
        // The edit object still exists after the Escape and only reports itself as ended, so a
        // check for nullptr would not tell whether a cell is being edited.
        EXPECT_TRUE(table.in_place_edit()->ended());
        // The first Escape keeps the typed text instead of restoring the blank cell.
        EXPECT_EQ(table.GetItemText(2, 1), "7");
        d.escape();
        EXPECT_TRUE(d.dialog().ended()) << "without an edit Escape cancels";
    });
    EXPECT_EQ(dialog.DoModal(), plat::IDCANCEL);
    EXPECT_EQ(model.grid->GetPointCount(), 1);
}

TEST(WaterPressureGridDialog, ScrollsToTheFocusCell) {
    Model model;
    Dlg dialog(kUnitsMetricKPa, &model.manager, kWaterTotalHead, 9.81);
    ScriptedDialogRunner runner;
    runner.expect(Dlg::IDD, [&](DialogDriver& d) {
        CNumericGrid& table = dialog.grid_control();
        const int shown = table.visible_rows();
        // The number of rows in view depends on the control's size, so the expectations below are
        // written in terms of shown. A few rows are needed for them to mean anything.
        ASSERT_GT(shown, 3);
        EXPECT_EQ(table.first_visible_row(), 1);
        table.SetFocusCell(1, 1);
        for (int i = 0; i < shown + 5; ++i) d.key(Dlg::IDC_GRID, plat::VK_DOWN);
        // Starting at row 1, shown + 5 steps down end at row shown + 6. With 10 rows in view that
        // is row 16, and rows 7 to 16 are visible.
        EXPECT_EQ(table.GetFocusCell().row, shown + 6);
        EXPECT_EQ(table.first_visible_row(), 7);
        d.key(Dlg::IDC_GRID, plat::VK_NEXT);
        // Page Down moves the focus by one full view: from row 16 to 26 when 10 rows are shown.
        EXPECT_EQ(table.GetFocusCell().row, 2 * shown + 6);
        // One wheel notch is 120. A hundred notches up go far past the top, so the view must stop
        // at row 1, just under the titles.
        table.on_wheel(plat::WheelInput{120 * 100, 0, {}, {}});
        EXPECT_EQ(table.first_visible_row(), 1);
        table.on_wheel(plat::WheelInput{-120 * 1000, 0, {}, {}});
        // At the bottom the last row is the last one in view. With 301 rows and 10 shown, the
        // first is 291 and the last 300.
        EXPECT_EQ(table.first_visible_row(), table.GetRowCount() - shown);
        // An error in a hidden row brings it into view.
        table.SetItemText(150, 1, "x");
        // With y and value filled in, the "x" is the only fault in this row.
        table.SetItemText(150, 2, "1");
        table.SetItemText(150, 3, "1");
        // Valid numbers in rows 1 to 149 make row 150 the first place where the check can fail.
        for (int r = 1; r < 150; ++r)
            for (int c = 1; c <= 3; ++c) table.SetItemText(r, c, "1");
        d.click(plat::IDOK);
        // The view was at the bottom and row 150 lay above it, so scrolling up stops as soon as
        // that row is the top one.
        EXPECT_EQ(table.first_visible_row(), 150);
        // The refused OK left the dialog open, so the script has to close it.
        d.click(plat::IDCANCEL);
    });
    // Has to exist before DoModal, since the refused OK raises its message while the script runs.
    MessageBoxRecorder boxes;
    EXPECT_EQ(dialog.DoModal(), plat::IDCANCEL);
}

TEST(WaterPressureGridDialog, OkWithAnEmptyTableRemovesTheGrid) {
    Model model;
    Dlg dialog(kUnitsMetricKPa, &model.manager, kWaterTotalHead, 9.81);
    dialog.SetGrid(model.grid);
    ScriptedDialogRunner runner;
    runner.expect(Dlg::IDD, [&](DialogDriver& d) {
        dialog.grid_control().SelectAllCells();
        // Blanks every point cell, which OK takes as a wish for no grid at all, not as an input
        // error.
        dialog.grid_control().CutText();
        d.click(plat::IDOK);
    });
    EXPECT_EQ(dialog.DoModal(), plat::IDOK);
    EXPECT_EQ(only_grid(model.manager), nullptr);
    EXPECT_EQ(dialog.result_grid(), nullptr);
}

TEST(WaterPressureGridDialog, ABadCellKeepsTheDialogOpen) {
    Model model;
    MessageBoxRecorder boxes;
    Dlg dialog(kUnitsMetricKPa, &model.manager, kWaterTotalHead, 9.81);
    dialog.SetGrid(model.grid);
    ScriptedDialogRunner runner;
    runner.expect(Dlg::IDD, [&](DialogDriver& d) {
        // A plain conversion would read "-0" as zero, but the table refuses it as a number.
        dialog.grid_control().SetItemText(1, 2, "-0");
        d.click(plat::IDOK);
        EXPECT_FALSE(d.dialog().ended());
        // The focus moves to the offending cell, here row 1 and column 2, the y value.
        EXPECT_EQ(dialog.grid_control().GetFocusCell(), (plat::CellId{1, 2}));
    });
    dialog.DoModal();
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].text, "Please enter a number");
    EXPECT_EQ(boxes.boxes()[0].caption, "Input Error");
    EXPECT_EQ(only_grid(model.manager), model.grid);
}

TEST(WaterPressureGridDialog, ExportsAndReportsAFileThatCannotBeWritten) {
    TempFolder folder;
    Model model;
    CommonDialogRecorder files;
    // Given without an extension; the file is expected as out.pwp below.
    files.answer_files({folder / "out"}, 1);
    // A target in a "folder" that is a file cannot be created.
    std::ofstream(folder / "locked", std::ios::binary) << "1 1 1\r\n";
    files.answer_files({folder / "locked" / "old.pwp"}, 1);
    files.cancel_next_file();
    MessageBoxRecorder boxes;
    Dlg dialog(kUnitsMetricKPa, &model.manager, kWaterTotalHead, 9.81);
    dialog.SetGrid(model.grid);
    // The export suggests the document's path without its extension, so dam.fea gives dam.
    dialog.SetDocumentPath(folder / "dam.fea");
    ScriptedDialogRunner runner;
    runner.expect(Dlg::IDD, [&](DialogDriver& d) {
        dialog.grid_control().SetFocusCell(1, 1);
        // Tabs separate cells and "\r\n" separates rows. The paste starts at the focus cell and
        // overwrites the model's point in row 1.
        dialog.grid_control().PasteText("0.1\t0\t2500000\r\n5\t6\t7");
        // Three clicks use up the three queued answers in order: a good path, an impossible one
        // and a cancel.
        d.click(Dlg::IDC_EXPORT);
        d.click(Dlg::IDC_EXPORT);
        d.click(Dlg::IDC_EXPORT);
        d.click(plat::IDCANCEL);
    });
    dialog.DoModal();
    ASSERT_GE(files.file_requests().size(), 1u);
    EXPECT_EQ(files.file_requests()[0].file_name, (folder / "dam").string());
    EXPECT_EQ(files.file_requests()[0].filter, Dlg::kExportFilter);
    // The file holds the pasted cells, not the model's point. 2500000 is written out in full,
    // where "%g" would give 2.5e+06.
    EXPECT_EQ(read_all(folder / "out.pwp"), "0.1 0 2500000\r\n5 6 7\r\n");
    EXPECT_EQ(read_all(folder / "locked"), "1 1 1\r\n");
    // The failed export is reported; the cancelled one is not.
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_NE(boxes.boxes()[0].text, "");
    EXPECT_EQ(files.file_requests().size(), 3u);
    // The model's grid is untouched by an export.
    EXPECT_EQ(model.grid->GetPointCount(), 1);
}

TEST(WaterPressureGridDialog, ResizingGrowsTheTableAndKeepsTheButtonsAtTheirEdges) {
    Model model;
    Dlg dialog(kUnitsMetricKPa, &model.manager, kWaterTotalHead, 9.81);
    dialog.SetGrid(model.grid);
    ScriptedDialogRunner runner;
    runner.expect(Dlg::IDD, [&](DialogDriver& d) {
        CNumericGrid& table = dialog.grid_control();
        // start and moves below follow this order: index 0 is the table and index 3 the OK button.
        const int ids[] = {Dlg::IDC_GRID, Dlg::IDC_IMPORT, Dlg::IDC_EXPORT, plat::IDOK, plat::IDCANCEL};
        std::vector<plat::Rect> start;
        for (int id : ids) start.push_back(d.item(id)->rect());
        // Includes column 0, the one with the point numbers, since it takes its share of the
        // table's width.
        const auto columns_width = [&] {
            int sum = 0;
            for (int c = 0; c < table.GetColumnCount(); ++c) sum += table.GetColumnWidth(c);
            return sum;
        };
        // Opened, the columns fill the table.
        EXPECT_EQ(columns_width(), start[0].width() - 1);
        const int first_value_width = table.GetColumnWidth(1);
        const int shown = table.visible_rows();

        // The client size at opening is also the lower limit that the later shrink is checked
        // against.
        const plat::Size least = dialog.client_size();
        d.resize({least.cx + 200, least.cy + 150});
        // The table takes the new room; Import and Export keep to the bottom
        // left, OK and Cancel to the bottom right.
        const plat::Rect moves[] = {{0, 0, 200, 150}, {0, 150, 0, 150}, {0, 150, 0, 150}, {200, 150, 200, 150},
                                    {200, 150, 200, 150}};
        // Each entry of moves holds the shifts of left, top, right and bottom. The table's {0, 0,
        // 200, 150} stretches it, while OK's {200, 150, 200, 150} moves it without a change of
        // size.
        for (std::size_t i = 0; i < std::size(ids); ++i) {
            SCOPED_TRACE(ids[i]);
            const plat::Rect s = start[i], m = moves[i];
            EXPECT_EQ(d.item(ids[i])->rect(),
                      (plat::Rect{s.left + m.left, s.top + m.top, s.right + m.right, s.bottom + m.bottom}));
        }
        EXPECT_EQ(columns_width(), start[0].width() + 200 - 1) << "the columns are refitted";
        EXPECT_GT(table.GetColumnWidth(1), first_value_width);
        EXPECT_GT(table.visible_rows(), shown);

        // Never smaller than the template.
        d.resize({50, 50});
        EXPECT_EQ(dialog.client_size(), least);
        // Back at the smallest size every checked rectangle equals its start, so no rounding error
        // is left over from growing and shrinking.
        EXPECT_EQ(d.item(Dlg::IDC_GRID)->rect(), start[0]);
        EXPECT_EQ(d.item(plat::IDOK)->rect(), start[3]);
        EXPECT_EQ(columns_width(), start[0].width() - 1);

        // A click on a column title refits the columns after a change of theirs.
        table.SetColumnWidth(2, 5);
        const plat::Rect grid = d.item(Dlg::IDC_GRID)->rect();
        // The title row lies directly below the button band. The point is 3 pixels into column 3
        // and halfway down that row, so the click is not on the column that was narrowed.
        d.mouse(plat::MouseInput::Kind::left_down,
                {grid.left + table.ColumnLeft(3) + 3, grid.top + table.band_height() + table.GetRowHeight() / 2});
        d.mouse(plat::MouseInput::Kind::left_up,
                {grid.left + table.ColumnLeft(3) + 3, grid.top + table.band_height() + table.GetRowHeight() / 2});
        EXPECT_EQ(columns_width(), start[0].width() - 1);
        // The narrowed column gets its title's width back, so the refit does more than hand out
        // the free space.
        EXPECT_GT(table.GetColumnWidth(2), 5);
        d.click(plat::IDCANCEL);
    });
    EXPECT_EQ(dialog.DoModal(), plat::IDCANCEL);
}

// A hundred thousand points through the dialog's own import and export: the
// values come back as written, and neither the reading, the table's filling
// nor the writing allocates once per point. The times are printed, not checked.
TEST(WaterPressureGridDialog, ImportsAndExportsAHundredThousandPoints) {
    constexpr int kPoints = 100000;
    TempFolder folder;
    std::string lines;
    // Whole, half and quarter numbers are exact in binary and need no more than the six digits of
    // "%g", so they can come back character for character. The largest values are 99999, 499.5 and
    // 899.75.
    for (int i = 0; i < kPoints; ++i) {
        char line[96];
        std::snprintf(line, sizeof line, "%d %g %g\r\n", i, (i % 1000) * 0.5, (i % 4000) * 0.25 - 100);
        lines += line;
    }
    // The title line is left out of lines, because the export is expected to write points only.
    // The temporary stream closes the file at the end of this statement, before the import opens
    // it.
    std::ofstream(folder / "big.pwp", std::ios::binary) << "x y head\r\n" << lines;
    Model model;
    CommonDialogRecorder files;
    files.answer_files({folder / "big.pwp"});
    files.answer_files({folder / "copy.pwp"});
    MessageBoxRecorder boxes;
    Dlg dialog(kUnitsMetricKPa, &model.manager, kWaterTotalHead, 9.81);
    dialog.SetGrid(model.grid);
    ScriptedDialogRunner runner;
    runner.expect(Dlg::IDD, [&](DialogDriver& d) {
        CNumericGrid& table = dialog.grid_control();
        using Clock = std::chrono::steady_clock;
        const auto t0 = Clock::now();
        // The counter is read right next to each click, so the two differences cover the import
        // and the export separately.
        const long a0 = plat::fake::allocation_count();
        d.click(Dlg::IDC_IMPORT);
        const long a1 = plat::fake::allocation_count();
        const auto t1 = Clock::now();
        d.click(Dlg::IDC_EXPORT);
        const long a2 = plat::fake::allocation_count();
        const auto t2 = Clock::now();
        const auto ms = [](auto from, auto to) {
            return static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(to - from).count());
        };
        std::fprintf(stderr, "%d points: import and fill %ld ms (%ld allocations), read back and export %ld ms (%ld allocations)\n",
                     kPoints, ms(t0, t1), a1 - a0, ms(t1, t2), a2 - a1);
        // The limit is 10000 allocations for 100000 points. Growing buffers stay well below it,
        // while one string per row would exceed it tenfold.
        EXPECT_LT(a1 - a0, kPoints / 10);
        EXPECT_LT(a2 - a1, kPoints / 10);
        // Beyond the 300 rows of a small grid the table grows with the data: one row per point and
        // the title row.
        EXPECT_EQ(table.GetRowCount(), kPoints + 1);
        EXPECT_EQ(table.GetItemText(kPoints, 0), std::to_string(kPoints));
        // Row r shows point r - 1, whose x is its index, so the last row reads 99999.
        EXPECT_EQ(table.GetItemText(kPoints, 1), std::to_string(kPoints - 1));
        // OK refuses more than kMaxPoints points, so kPoints must not exceed that limit.
        d.click(plat::IDOK);
    });
    EXPECT_EQ(dialog.DoModal(), plat::IDOK);
    EXPECT_TRUE(boxes.boxes().empty());
    EXPECT_EQ(read_all(folder / "copy.pwp"), lines);
    CEnt_WaterPressureGrid* grid = only_grid(model.manager);
    ASSERT_NE(grid, nullptr);
    ASSERT_EQ(grid->GetPointCount(), kPoints);
    EXPECT_EQ(grid->points()[kPoints - 1].x, kPoints - 1);
    // 99999 % 4000 is 3999, and 3999 * 0.25 - 100 gives 899.75.
    EXPECT_EQ(grid->points()[kPoints - 1].value, ((kPoints - 1) % 4000) * 0.25 - 100);
    EXPECT_EQ(grid->get_right(), kPoints - 1);
}

}  // namespace
