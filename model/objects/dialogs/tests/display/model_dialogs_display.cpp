// The two model-object dialogs shown by the wx runner and used once through
// the display server: a value typed and OK in the segment dialog, and in the
// water pressure grid a row typed into the table with the keyboard, Escape
// ending a cell's edit, a table pasted from the desktop's clipboard and OK.
// Their screenshots go to the review images.
#include <unistd.h>

#include <cstdio>
#include <initializer_list>
#include <string>

#include "framework/cad/drawing/entity_manager.h"
#include "framework/core/units.h"
#include "model/objects/dialogs/segment_discretization_dialog.h"
#include "model/objects/dialogs/water_pressure_grid_dialog.h"
#include "plat/clipboard.h"
#include "plat/system_clipboard.h"
#include "platform/src/wx/dialog_runner.h"
#include "platform/src/wx/wx_clipboard.h"
#include "platform/src/wx/wx_test_window.h"
#include "platform/testing/display_checks.h"
#include "platform/testing/image_probe.h"
#include "platform/testing/screen_capture.h"
#include "platform/testing/temp_folder.h"

namespace {

using plat::fake::check;

// The screen while the dialog shows, kept for review.
void shoot(const char* name) {
    // What was asked to be drawn is on the screen before xwd reads it.
    plat::wx::wait_for_frames();
    TempFolder folder("dialogs-display");
    std::string error;
    const std::optional<plat::Image> screen = plat::fake::capture_screen(folder.path(), &error);
    check(screen.has_value(), "the screen can be read");
    if (!screen) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return;
    }
    screen->write_png(plat::fake::review_image_path(name));
}

plat::Point screen_of(plat::Dialog& dialog, plat::Point client) {
    return dialog.dialog_host()->client_to_screen(client);
}

void segment_dialog() {
    CSegmentDiscretizationDialog dialog;
    plat::set_wx_dialog_script([&](plat::WxDialogUser& user) {
        check(user.widget_text(CSegmentDiscretizationDialog::IDC_FACTOR) == "2", "the factor shows 2");
        user.type(CSegmentDiscretizationDialog::IDC_FACTOR, "0");
        user.click(plat::IDOK);
        check(!dialog.ended(), "a factor of 0 keeps the dialog open");
        user.type(CSegmentDiscretizationDialog::IDC_FACTOR, "3.5");
        shoot("segment_discretization_dialog.png");
        user.click(plat::IDOK);
        if (!dialog.ended()) user.click(plat::IDCANCEL);
    });
    check(dialog.DoModal() == plat::IDOK, "OK ends the segment dialog");
    check(dialog.m_factor == 3.5 && dialog.m_mode == CSegmentDiscretizationDialog::kModeFactor,
          "the typed factor comes back");
}

// The border dragged out: the grid takes the new room, its columns refitted;
// Import and Export keep to the bottom left, OK and Cancel to the bottom right.
void resize_water_pressure_dialog(CWaterPressureGridDialog& dialog, plat::WxDialogUser& user) {
    using Dlg = CWaterPressureGridDialog;
    const plat::Size start = user.window_client_size();
    const plat::Rect grid = user.widget_rect(Dlg::IDC_GRID);
    const plat::Rect import = user.widget_rect(Dlg::IDC_IMPORT);
    const plat::Rect ok = user.widget_rect(plat::IDOK);
    check(user.resize({start.cx + 160, start.cy + 120}), "the dialog is resizable");
    plat::wx::pump_until([&] { return user.window_client_size().cx > start.cx; }, 500);
    plat::wx::wait_for_frames();
    const plat::Size now = user.window_client_size();
    const int dx = now.cx - start.cx, dy = now.cy - start.cy;
    std::fprintf(stderr, "water pressure dialog resized from %dx%d to %dx%d\n", start.cx, start.cy, now.cx, now.cy);
    check(dx > 0 && dy > 0, "the window takes a larger size");
    const plat::Rect grown = user.widget_rect(Dlg::IDC_GRID);
    check(grown == dialog.GetDlgItem(Dlg::IDC_GRID)->rect(), "the grid's widget lies where the dialog put it");
    check(grown.left == grid.left && grown.top == grid.top && grown.width() == grid.width() + dx &&
              grown.height() == grid.height() + dy,
          "the grid grows with the dialog");
    const plat::Rect moved_import = user.widget_rect(Dlg::IDC_IMPORT);
    check(moved_import.left == import.left && moved_import.top == import.top + dy, "Import keeps to the bottom left");
    const plat::Rect moved_ok = user.widget_rect(plat::IDOK);
    check(moved_ok.left == ok.left + dx && moved_ok.top == ok.top + dy, "OK keeps to the bottom right");
    CNumericGrid& table = dialog.grid_control();
    int columns = 0;
    for (int c = 0; c < table.GetColumnCount(); ++c) columns += table.GetColumnWidth(c);
    check(columns == grown.width() - 1, "the columns are refitted to the grid's width");
    shoot("water_pressure_grid_dialog_resized.png");
    // Dragged smaller than it opened: it keeps its first size.
    user.resize({start.cx - 100, start.cy - 100});
    plat::wx::wait_for_frames();
    const plat::Size least = user.window_client_size();
    check(least.cx >= start.cx && least.cy >= start.cy, "the dialog is never smaller than it opened");
    check(dialog.GetDlgItem(Dlg::IDC_GRID)->rect() == grid, "the grid is back at its first size");
}

void water_pressure_dialog() {
    GKT_EntityManager manager;
    CWaterPressureGridDialog dialog(kUnitsMetricKPa, &manager, kWaterPorePressure, 9.81);
    plat::set_wx_dialog_script([&](plat::WxDialogUser& user) {
        CNumericGrid& table = dialog.grid_control();
        plat::wx::wait_for_frames();
        // Click into the first value cell and type a row.
        const plat::Rect grid = dialog.GetDlgItem(CWaterPressureGridDialog::IDC_GRID)->rect();
        const int x = grid.left + table.ColumnLeft(1) + 10;
        const int y = grid.top + table.band_height() + table.GetRowHeight() + table.GetRowHeight() / 2;
        plat::wx::move_mouse(screen_of(dialog, {x, y}));
        plat::wx::press_left();
        plat::wx::release_left();
        for (int vk : std::initializer_list<int>{'1', '2', plat::VK_TAB, '3', '4', plat::VK_TAB, '5', plat::VK_RETURN}) plat::wx::press_key(vk);
        plat::wx::wait_for_frames();
        check(table.GetItemText(1, 1) == "12", "a typed x reaches the cell");
        check(table.GetItemText(1, 3) == "5", "Tab moves on to the value column");
        // Escape in an open cell edit ends the edit, not the dialog.
        plat::wx::press_key('9');
        check(table.in_place_edit() && !table.in_place_edit()->ended(), "typing opens the cell's edit");
        plat::wx::press_key(plat::VK_ESCAPE);
        plat::wx::wait_for_frames();
        check(!dialog.ended(), "Escape in a cell's edit leaves the dialog open");
        check(table.in_place_edit() && table.in_place_edit()->ended(), "Escape ends the cell's edit");
        check(table.GetItemText(2, 3) == "9", "the edit ended by Escape keeps its text");
        table.SetItemText(2, 3, "");
        // A table from the desktop's clipboard, pasted with the band's button.
        plat::wx::wx_clipboard()->put_text("100\t200\t0.5\r\n1e+06\t2e+06\t2500000\r\n");
        table.SetFocusCell(2, 1);
        const plat::Rect paste = table.band_button(ID_GRID_PASTE)->rect;
        plat::wx::move_mouse(screen_of(dialog, {grid.left + paste.left + 8, grid.top + paste.top + 8}));
        plat::wx::press_left();
        plat::wx::release_left();
        plat::wx::wait_for_frames();
        check(table.GetItemText(3, 3) == "2500000", "the band's Paste reads the desktop's clipboard");
        shoot("water_pressure_grid_dialog.png");
        resize_water_pressure_dialog(dialog, user);
        user.click(plat::IDOK);
        if (!dialog.ended()) user.click(plat::IDCANCEL);
    });
    check(dialog.DoModal() == plat::IDOK, "OK ends the water pressure dialog");
    const CEnt_WaterPressureGrid* grid = dialog.result_grid();
    check(grid && grid->GetPointCount() == 3, "the typed and pasted rows make the grid");
    if (grid && grid->GetPointCount() == 3) {
        check(grid->points()[0].x == 12 && grid->points()[0].y == 34 && grid->points()[0].value == 5,
              "the typed row is the first point");
        check(grid->points()[2].value == 2500000, "the pasted rows follow");
    }
}

int run() {
    // The program's clipboard is the desktop's, as the running program has it.
    plat::Clipboard* previous = plat::set_system_clipboard(plat::wx::wx_clipboard());
    segment_dialog();
    water_pressure_dialog();
    plat::set_system_clipboard(previous);
    return plat::fake::failed_checks() == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    alarm(90);  // an unattended run must never hang
    const int code = plat::run_with_wx_dialogs(argc, argv, run);
    std::fprintf(stderr, "model dialogs display test: %s\n", code == 0 ? "passed" : "failed");
    return code;
}
