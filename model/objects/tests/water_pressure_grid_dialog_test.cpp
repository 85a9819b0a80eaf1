/*
 * Runs the water pressure grid dialog through scripted sessions and checks the table, the files
 * and the manager's grid afterwards. A test hands its script to ScriptedDialogRunner::expect
 * before calling DoModal, because the script plays while DoModal runs; checks on the outcome
 * follow once it has returned. The recorders stand in for file choosers and message boxes, so
 * their answers are queued in the order in which the script will ask for them. Table row 0 holds
 * the titles, which puts point i of a grid in row i + 1.
 */
#include "model/objects/water_pressure_grid_dialog.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "framework/cad/drawing/entity_manager.h"
#include "framework/core/units.h"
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

const std::filesystem::path kData = std::filesystem::path(QUARVEL_SOURCE_DIR) / "model/objects/tests/data/water_pressure";

// Binary mode keeps "\r\n" as it is on disk, which the export test compares. A file that cannot be
// opened reads as an empty string.
std::string read_all(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Null when the manager holds no grid. A second grid is recorded as a failure but the search goes
// on, so the last one found is returned.
CEnt_WaterPressureGrid* only_grid(const GKT_EntityManager& manager) {
    CEnt_WaterPressureGrid* found = nullptr;
    for (CEntity* e : manager.entities())
        if (auto* grid = dynamic_cast<CEnt_WaterPressureGrid*>(e)) {
            EXPECT_EQ(found, nullptr) << "a second grid";
            found = grid;
        }
    return found;
}

// A manager with one grid of the single point (1, 2) and value 3. Tests whose OK succeeds look the
// grid up again with only_grid instead of relying on the pointer kept here.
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
    const Case cases[] = {
        {kUnitsMetricMPa, kWaterTotalHead, "Total Head (m)"},
        {kUnitsMetricKPa, kWaterPressureHead, "Pressure Head (m)"},
        {kUnitsMetricKPa, kWaterPorePressure, "Pore Pressure (kPa)"},
        {kUnitsImperialPsf, kWaterPorePressure, "Pore Pressure (psf)"},
    };
    for (const Case& c : cases) {
        // Names the case in a failure message, since all cases share the same checks.
        SCOPED_TRACE(c.value_title);
        Model model;
        Dlg dialog(c.units, &model.manager, c.kind, 9.81);
        dialog.SetGrid(model.grid);
        ScriptedDialogRunner runner;
        runner.expect(Dlg::IDD, [&](DialogDriver& d) {
            CNumericGrid& table = dialog.grid_control();
            EXPECT_EQ(table.GetItemText(0, 0), "Point");
            EXPECT_EQ(table.GetItemText(0, 3), c.value_title);
            // The title row and 300 rows for points.
            EXPECT_EQ(table.GetRowCount(), 301);
            EXPECT_EQ(table.GetItemText(1, 1), "1");
            EXPECT_EQ(table.GetItemText(1, 3), "3");
            // The band's buttons show their tips.
            const plat::Rect grid = d.item(Dlg::IDC_GRID)->rect();
            // The button's rectangle is relative to the table, so the table's own corner is added;
            // 5 pixels more puts the pointer inside the button.
            const CRowEditGrid::BandButton* append = table.band_button(ID_GRID_APPEND);
            d.move_to({grid.left + append->rect.left + 5, grid.top + append->rect.top + 5});
            d.advance(1000);
            EXPECT_EQ(d.tip(), "Append Rows");
        });
        // The script ends without pressing a button, and that counts as a cancel.
        EXPECT_EQ(dialog.DoModal(), plat::IDCANCEL);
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
    Dlg dialog(kUnitsMetricKPa, &model.manager, kWaterPorePressure, 5);
    dialog.SetGrid(model.grid);
    ScriptedDialogRunner runner;
    runner.expect(Dlg::IDD, [&](DialogDriver& d) {
        d.click(Dlg::IDC_IMPORT);
        // Row 2 is the second point: 1.5 * 9.81 = 14.715. The dialog was built with 5 as its last
        // argument, so the check also shows that the value is not scaled by it.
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
    // The grid now in the manager is the very object the dialog reports, not a copy of it.
    EXPECT_EQ(grid, dialog.result_grid());
    ASSERT_EQ(grid->GetPointCount(), 3);
    EXPECT_DOUBLE_EQ(grid->points()[1].value, 1.5 * 9.81);
    EXPECT_DOUBLE_EQ(grid->get_right(), 10);
}

TEST(WaterPressureGridDialog, AFailedOrCancelledImportChangesNothing) {
    Model model;
    CommonDialogRecorder files;
    // The answers are used in turn: the first click on Import gets the file that fails, the second
    // the one that loads.
    files.answer_files({kData / "mismatch.kgw"});
    files.answer_files({kData / "header_and_blanks.pwp"});
    MessageBoxRecorder boxes;
    Dlg dialog(kUnitsMetricKPa, &model.manager, kWaterPressureHead, 9.81);
    dialog.SetGrid(model.grid);
    ScriptedDialogRunner runner;
    runner.expect(Dlg::IDD, [&](DialogDriver& d) {
        d.click(Dlg::IDC_IMPORT);
        // After the failed import the table still shows the model's point in row 1 and nothing in
        // row 2.
        EXPECT_EQ(dialog.grid_control().GetItemText(1, 1), "1");
        EXPECT_EQ(dialog.grid_control().GetItemText(2, 1), "");
        d.click(Dlg::IDC_IMPORT);
        EXPECT_EQ(dialog.grid_control().GetItemText(4, 3), "9");
        d.click(plat::IDCANCEL);
    });
    EXPECT_EQ(dialog.DoModal(), plat::IDCANCEL);
    // One box for two imports: the one that loads reports nothing.
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].text,
              "Could not read file. File is either corrupted \nor does not have groundwater analysis results.");
    EXPECT_EQ(only_grid(model.manager), model.grid);
    // The second import had filled the table down to row 4, yet cancelling leaves the model's
    // single point.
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
        // Return stores the text and moves down one row in the same column.
        EXPECT_EQ(table.GetFocusCell(), (plat::CellId{2, 3}));
        // Tab moves to the right, so 7, 8 and 9 land in columns 1 to 3 of row 2. The last cell is
        // left with Down, which must store its text as well.
        table.SetFocusCell(2, 1);
        d.chars(Dlg::IDC_GRID, "7");
        d.key(Dlg::IDC_GRID, plat::VK_TAB);
        d.chars(Dlg::IDC_GRID, "8");
        d.key(Dlg::IDC_GRID, plat::VK_TAB);
        d.chars(Dlg::IDC_GRID, "9");
        d.key(Dlg::IDC_GRID, plat::VK_DOWN);
        d.click(plat::IDOK);
    });
    EXPECT_EQ(dialog.DoModal(), plat::IDOK);
    CEnt_WaterPressureGrid* grid = only_grid(model.manager);
    ASSERT_NE(grid, nullptr);
    // Row 1 came from the model and row 2 was typed; the empty rows below do not become points.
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
        // Stops only the script when it fails, as an ASSERT returns from the lambda and not from
        // the test.
        ASSERT_NE(table.in_place_edit(), nullptr);
        d.escape();
        EXPECT_FALSE(d.dialog().ended()) << "the first Escape only ends the cell's edit";
        EXPECT_TRUE(table.in_place_edit()->ended());
        // Ending the edit with Escape keeps the typed text in the cell; only the second Escape, by
        // cancelling the dialog, discards it.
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
        ASSERT_GT(shown, 3);
        EXPECT_EQ(table.first_visible_row(), 1);
        table.SetFocusCell(1, 1);
        // With 20 rows shown, 25 steps down from row 1 reach row 26. The table scrolls just far
        // enough to keep it as the last visible row, so rows 7 to 26 show.
        for (int i = 0; i < shown + 5; ++i) d.key(Dlg::IDC_GRID, plat::VK_DOWN);
        EXPECT_EQ(table.GetFocusCell().row, shown + 6);
        EXPECT_EQ(table.first_visible_row(), 7);
        // A page is as many rows as are visible: from row 26 to row 46 when 20 are shown.
        d.key(Dlg::IDC_GRID, plat::VK_NEXT);
        EXPECT_EQ(table.GetFocusCell().row, 2 * shown + 6);
        // A wheel notch is 120. Both turns are far longer than the table, to check that scrolling
        // stops at row 1 and at the last full page.
        table.on_wheel(plat::WheelInput{120 * 100, 0, {}, {}});
        EXPECT_EQ(table.first_visible_row(), 1);
        table.on_wheel(plat::WheelInput{-120 * 1000, 0, {}, {}});
        EXPECT_EQ(table.first_visible_row(), table.GetRowCount() - shown);
        // An error in a hidden row brings it into view.
        table.SetItemText(150, 1, "x");
        table.SetItemText(150, 2, "1");
        table.SetItemText(150, 3, "1");
        // The rows above are made valid so that the "x" in row 150 is the first error. The wheel
        // left the view at the end of the table, so showing that row means scrolling up, which
        // puts it at the top.
        for (int r = 1; r < 150; ++r)
            for (int c = 1; c <= 3; ++c) table.SetItemText(r, c, "1");
        d.click(plat::IDOK);
        EXPECT_EQ(table.first_visible_row(), 150);
        // OK was refused because of the bad cell, so the dialog is still open and has to be closed
        // here.
        d.click(plat::IDCANCEL);
    });
    // Declared before DoModal, which is when the script runs and the error box appears.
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
        dialog.grid_control().CutText();
        d.click(plat::IDOK);
    });
    EXPECT_EQ(dialog.DoModal(), plat::IDOK);
    // An empty table is valid input: OK takes the old grid out of the manager and puts none in its
    // place.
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
        // "-0" is refused like text that is no number, and the focus goes to the cell at fault.
        dialog.grid_control().SetItemText(1, 2, "-0");
        d.click(plat::IDOK);
        EXPECT_FALSE(d.dialog().ended());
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
    // The chosen name has no extension; the export adds it, as the file is read back below as
    // out.pwp.
    files.answer_files({folder / "out"}, 1);
    // A target in a "folder" that is a file cannot be created.
    std::ofstream(folder / "locked", std::ios::binary) << "1 1 1\r\n";
    files.answer_files({folder / "locked" / "old.pwp"}, 1);
    files.cancel_next_file();
    MessageBoxRecorder boxes;
    Dlg dialog(kUnitsMetricKPa, &model.manager, kWaterTotalHead, 9.81);
    dialog.SetGrid(model.grid);
    dialog.SetDocumentPath(folder / "dam.fea");
    ScriptedDialogRunner runner;
    runner.expect(Dlg::IDD, [&](DialogDriver& d) {
        dialog.grid_control().SetFocusCell(1, 1);
        // Tabs part the columns and line ends the rows. The paste starts at the focus cell, so it
        // overwrites row 1 and fills row 2.
        dialog.grid_control().PasteText("0.1\t0\t2500000\r\n5\t6\t7");
        d.click(Dlg::IDC_EXPORT);
        d.click(Dlg::IDC_EXPORT);
        d.click(Dlg::IDC_EXPORT);
        d.click(plat::IDCANCEL);
    });
    dialog.DoModal();
    ASSERT_GE(files.file_requests().size(), 1u);
    // The suggested name is the document's path without its extension.
    EXPECT_EQ(files.file_requests()[0].file_name, (folder / "dam").string());
    EXPECT_EQ(files.file_requests()[0].filter, Dlg::kExportFilter);
    // Numbers are written in short form, so 2500000 comes out as 2.5e+06.
    EXPECT_EQ(read_all(folder / "out.pwp"), "0.1 0 2.5e+06\r\n5 6 7\r\n");
    EXPECT_EQ(read_all(folder / "locked"), "1 1 1\r\n");
    // The failed export is reported; the cancelled one is not.
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_NE(boxes.boxes()[0].text, "");
    EXPECT_EQ(files.file_requests().size(), 3u);
    // The model's grid is untouched by an export.
    EXPECT_EQ(model.grid->GetPointCount(), 1);
}

}  // namespace
