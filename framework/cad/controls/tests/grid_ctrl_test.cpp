#include "framework/cad/controls/grid_ctrl.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "plat/system_clipboard.h"
#include "platform/testing/held_keys.h"
#include "platform/testing/image_probe.h"
#include "platform/testing/recording_clipboard.h"
#include "platform/testing/scripted_dialog_runner.h"

using plat::fake::DialogDriver;
using plat::fake::ScriptedDialogRunner;

namespace {

enum : int { IDD_TABLE = 4430, IDC_GRID = 20 };

// The code, row and column of a notification.
using Notified = std::array<int, 3>;

// A dialog holding one grid: a two-line header row, a shaded stage column
// and factor cells, every notification logged.
class TableDialog : public plat::Dialog {
public:
    TableDialog() : plat::Dialog(make()) {}

    bool OnInitDialog() override {
        grid.SubclassDlgItem(IDC_GRID, this);
        grid.SetColumnCount(3);
        grid.SetRowCount(4);
        grid.SetFixedRowCount(1);
        grid.SetItemText(0, 0, "Stage");
        grid.SetItemText(0, 1, "Normal\nStiffness");
        grid.SetItemText(0, 2, "Shear\nStiffness");
        for (int r = 1; r < 4; ++r) {
            grid.SetItemText(r, 0, std::to_string(r));
            grid.SetItemBkColour(r, 0, 0xFFF0E0);
            grid.SetItemText(r, 1, "1");
            grid.SetItemText(r, 2, "0.5");
            for (int c = 0; c < 3; ++c) grid.SetItemFormat(r, c, plat::GF_CENTER);
        }
        grid.SetItemState(3, 2, plat::GVIS_READONLY);
        grid.AutoSizeColumns();
        grid.AutoSizeRows();
        return plat::Dialog::OnInitDialog();
    }

    bool OnNotify(plat::NotifyMessage& message, long&) override {
        if (message.id_from == IDC_GRID) log.push_back({message.code, message.pos, message.delta});
        return true;
    }

    CGridCtrl grid;
    std::vector<Notified> log;

private:
    static plat::DialogTemplate make() {
        plat::DialogTemplate t;
        t.id = IDD_TABLE;
        t.size = {200, 120};
        t.add(plat::ControlKind::custom, IDC_GRID, "", 5, 5, 190, 80, plat::WS_TABSTOP).class_name = "MFCGridCtrl";
        t.add(plat::ControlKind::default_push_button, plat::IDOK, "OK", 145, 100, 50, 14);
        return t;
    }
};

// A point inside the cell, in the dialog's client area.
plat::Point in_cell(DialogDriver& d, const CGridCtrl& grid, int row, int col) {
    const plat::Rect cell = grid.CellRect(row, col);
    const plat::Rect at = d.item(IDC_GRID)->rect();
    return {at.left + (cell.left + cell.right) / 2, at.top + (cell.top + cell.bottom) / 2};
}

void click(DialogDriver& d, const CGridCtrl& grid, int row, int col, unsigned flags = 0) {
    const plat::Point p = in_cell(d, grid, row, col);
    d.mouse(plat::MouseInput::Kind::left_down, p, flags | plat::MK_LBUTTON);
    d.mouse(plat::MouseInput::Kind::left_up, p, flags);
}

TEST(GridCtrl, SizesToItsTextsAndDrawsEachCellsColour) {
    ScriptedDialogRunner runner;
    TableDialog dialog;
    plat::Image shown;
    runner.expect(IDD_TABLE, [&](DialogDriver& d) {
        shown = d.paint(IDC_GRID);
        d.click(plat::IDOK);
    });
    dialog.DoModal();
    const CGridCtrl& grid = dialog.grid;
    const plat::Size two_lines = grid.TextExtent("Normal\nStiffness");
    EXPECT_EQ(two_lines.cy, 2 * grid.TextExtent("Normal").cy);
    EXPECT_EQ(grid.GetColumnWidth(1), two_lines.cx + 2 * CGridCtrl::kCellMargin + 1)
        << "the widest line of the header decides";
    EXPECT_GT(grid.GetRowHeight(0), grid.GetRowHeight(1)) << "the two-line header is higher";
    EXPECT_EQ(grid.GetRowHeight(1), grid.GetRowHeight());
    const plat::Rect stage = grid.CellRect(2, 0);
    EXPECT_GT(plat::fake::count_colour(shown, 0xFFF0E0, stage), stage.width() * stage.height() / 2);
    const plat::Rect factor = grid.CellRect(2, 1);
    EXPECT_EQ(plat::fake::count_colour(shown, 0xFFF0E0, factor), 0);
    EXPECT_GT(plat::fake::count_colour(shown, plat::GetSysColor(plat::COLOR_WINDOWTEXT), factor), 0);
    // Both header lines show: ink in the upper and the lower half.
    const plat::Rect header = grid.CellRect(0, 1);
    const plat::Colour face = plat::GetSysColor(plat::COLOR_BTNFACE);
    const int middle = (header.top + header.bottom) / 2;
    EXPECT_GT(plat::fake::count_not_colour(shown, face, {header.left + 2, header.top + 2, header.right - 2, middle}), 0);
    EXPECT_GT(plat::fake::count_not_colour(shown, face, {header.left + 2, middle, header.right - 2, header.bottom - 2}),
              0);
}

// A grid given a font of its own draws, measures and edits its cells in it.
TEST(GridCtrl, AGivenFontDrawsAndSizesTheCells) {
    ScriptedDialogRunner runner;
    TableDialog dialog;
    plat::Image plain, large;
    plat::Rect plain_cell, large_cell;
    int plain_width = 0, large_width = 0;
    runner.expect(IDD_TABLE, [&](DialogDriver& d) {
        CGridCtrl& grid = dialog.grid;
        plain = d.paint(IDC_GRID);
        plain_cell = grid.CellRect(2, 1);
        plain_width = grid.TextExtent("Stage").cx;
        plat::Font font = plat::dialog_font();
        font.height = -20;
        grid.SetFont(font);
        EXPECT_EQ(grid.GetFont(), font);
        large_width = grid.TextExtent("Stage").cx;
        grid.AutoSizeColumns();
        grid.AutoSizeRows();
        large = d.paint(IDC_GRID);
        large_cell = grid.CellRect(2, 1);
        // The cell edit grows by the text's width in that font.
        grid.SetItemText(2, 2, "");
        CGridInPlaceEdit* edit = grid.EditCell(2, 2, 1);
        ASSERT_NE(edit, nullptr);
        for (const char32_t ch : U"0.123456") if (ch) edit->OnChar(ch);
        EXPECT_GE(edit->rect().width(), grid.TextExtent("0.123456").cx);
        d.click(plat::IDOK);
    });
    dialog.DoModal();
    EXPECT_GT(large_width, plain_width * 3 / 2);
    EXPECT_EQ(dialog.grid.GetColumnWidth(0), large_width + 2 * CGridCtrl::kCellMargin + 1);
    // The same cell's text takes more ink in the larger font.
    const plat::Colour ink = plat::GetSysColor(plat::COLOR_WINDOWTEXT);
    EXPECT_GT(plat::fake::count_colour(large, ink, large_cell), 2 * plat::fake::count_colour(plain, ink, plain_cell));
}

TEST(GridCtrl, TheUsersMovesAndEditsAreToldOnce) {
    ScriptedDialogRunner runner;
    TableDialog dialog;
    plat::fake::HeldKeys keys;
    bool read_only_opened = true;
    runner.expect(IDD_TABLE, [&](DialogDriver& d) {
        CGridCtrl& grid = dialog.grid;
        click(d, grid, 1, 1);
        EXPECT_EQ(dialog.log, (std::vector<Notified>{{plat::GVN_SELCHANGED, 1, 1}})) << "one -107 with the cell";
        dialog.log.clear();
        d.key(IDC_GRID, plat::VK_DOWN);
        EXPECT_EQ(dialog.log, (std::vector<Notified>{{plat::GVN_SELCHANGED, 2, 1}}));
        EXPECT_EQ(grid.GetSelectedRange(), (plat::CellRange{2, 1, 2, 1})) << "the choice follows the focus";
        dialog.log.clear();
        d.chars(IDC_GRID, "2.5");
        d.key(IDC_GRID, plat::VK_RETURN);
        EXPECT_EQ(grid.GetItemText(2, 1), "2.5");
        EXPECT_EQ(dialog.log, (std::vector<Notified>{{plat::GVN_ENDLABELEDIT, 2, 1}, {plat::GVN_CONTENTSCHANGED, -1, -1}}));
        dialog.log.clear();
        // An edit that changes nothing is no change of content.
        d.key(IDC_GRID, plat::VK_RETURN);
        d.key(IDC_GRID, plat::VK_RETURN);
        EXPECT_EQ(dialog.log.back()[0], plat::GVN_ENDLABELEDIT);
        // Shift and a click choose the cells between.
        click(d, grid, 1, 1);
        click(d, grid, 3, 2, plat::MK_SHIFT);
        EXPECT_EQ(grid.GetSelectedRange(), (plat::CellRange{1, 1, 3, 2}));
        EXPECT_EQ(grid.GetFocusCell(), (plat::CellId{3, 2}));
        read_only_opened = grid.EditCell(3, 2) != nullptr;
        d.click(plat::IDOK);
    });
    dialog.DoModal();
    EXPECT_FALSE(read_only_opened) << "a read-only cell takes no edit";
}

// Check-box cells toggle by a click or the space bar and tell the dialog;
// they take no text. A hidden column has no width and the keys step over
// it; an end ellipsis cuts a long text within its cell.
TEST(GridCtrl, CheckBoxCellsHiddenColumnsAndEllipses) {
    ScriptedDialogRunner runner;
    TableDialog dialog;
    plat::Image with_ellipsis, without;
    runner.expect(IDD_TABLE, [&](DialogDriver& d) {
        CGridCtrl& grid = dialog.grid;
        grid.SetCellCheckBox(1, 1, true);
        grid.SetCellCheck(1, 1, true);
        dialog.log.clear();
        click(d, grid, 1, 1);
        EXPECT_FALSE(grid.GetCellCheck(1, 1)) << "the click toggles";
        EXPECT_EQ(dialog.log.back(), (Notified{plat::GVN_CONTENTSCHANGED, 1, 1}));
        d.chars(IDC_GRID, " ");
        EXPECT_TRUE(grid.GetCellCheck(1, 1)) << "so does the space bar";
        EXPECT_EQ(grid.EditCell(1, 1), nullptr) << "no text edit";
        grid.SetEditable(false);
        d.chars(IDC_GRID, " ");
        EXPECT_TRUE(grid.GetCellCheck(1, 1)) << "a grid that takes no edits keeps its boxes";
        grid.SetEditable(true);

        grid.SetColumnHidden(1, true);
        EXPECT_EQ(grid.GetColumnWidth(1), 0);
        grid.AutoSizeColumns();
        EXPECT_EQ(grid.GetColumnWidth(1), 0) << "fitting leaves it hidden";
        grid.SetFocusCell(2, 2);
        d.key(IDC_GRID, plat::VK_LEFT);
        EXPECT_EQ(grid.GetFocusCell(), (plat::CellId{2, 0})) << "the keys step over it";
        d.key(IDC_GRID, plat::VK_RIGHT);
        EXPECT_EQ(grid.GetFocusCell(), (plat::CellId{2, 2}));
        grid.SetColumnHidden(1, false);
        EXPECT_GT(grid.GetColumnWidth(1), 0);

        const plat::Size whole = grid.WholeGridSize();
        int width = 2, height = 2;
        for (int c = 0; c < 3; ++c) width += grid.GetColumnWidth(c);
        for (int r = 0; r < 4; ++r) height += grid.GetRowHeight(r);
        EXPECT_EQ(whole, (plat::Size{width, height}));

        grid.ClearSelection();
        grid.SetFocusCell(-1, -1);
        grid.SetItemText(2, 2, std::string(40, 'W'));
        grid.SetItemFormat(2, 2, plat::GF_LEFT | plat::GF_SINGLELINE);
        without = d.paint(IDC_GRID);
        grid.SetItemFormat(2, 2, plat::GF_LEFT | plat::GF_SINGLELINE | plat::GF_END_ELLIPSIS);
        with_ellipsis = d.paint(IDC_GRID);
        d.click(plat::IDOK);
    });
    dialog.DoModal();
    // The cut text leaves room at the cell's right end for the ellipsis.
    const plat::Rect cell = dialog.grid.CellRect(2, 2);
    const plat::Colour ink = plat::GetSysColor(plat::COLOR_WINDOWTEXT);
    EXPECT_GT(plat::fake::count_colour(with_ellipsis, ink, cell), 0);
    EXPECT_LT(plat::fake::count_colour(with_ellipsis, ink, cell), plat::fake::count_colour(without, ink, cell));
}

TEST(GridCtrl, PasteAddsRowsOnlyWhenAllowedAndSkipsReadOnlyCells) {
    for (const bool adds : {true, false}) {
        SCOPED_TRACE(adds ? "rows added" : "no rows added");
        ScriptedDialogRunner runner;
        TableDialog dialog;
        runner.expect(IDD_TABLE, [&](DialogDriver& d) {
            CGridCtrl& grid = dialog.grid;
            grid.set_paste_adds_rows(adds);
            click(d, grid, 2, 1);
            dialog.log.clear();
            EXPECT_TRUE(grid.PasteText("7\t8\r\n9\t10\r\n11\t12\r\n"));
            EXPECT_EQ(grid.GetRowCount(), adds ? 5 : 4);
            EXPECT_EQ(grid.GetItemText(2, 2), "8");
            EXPECT_EQ(grid.GetItemText(3, 1), "9");
            EXPECT_EQ(grid.GetItemText(3, 2), "0.5") << "read-only";
            EXPECT_EQ(grid.GetItemText(4, 1), adds ? "11" : "");
            EXPECT_EQ(dialog.log.back()[0], plat::GVN_CONTENTSCHANGED);
            d.click(plat::IDOK);
        });
        dialog.DoModal();
    }
}

TEST(GridCtrl, KeysCopyAndPasteThroughTheClipboard) {
    ScriptedDialogRunner runner;
    TableDialog dialog;
    plat::fake::HeldKeys keys;
    plat::RecordingClipboard clipboard;
    plat::Clipboard* previous = plat::set_system_clipboard(&clipboard);
    runner.expect(IDD_TABLE, [&](DialogDriver& d) {
        CGridCtrl& grid = dialog.grid;
        click(d, grid, 1, 1);
        click(d, grid, 2, 2, plat::MK_SHIFT);
        keys.press(plat::VK_CONTROL);
        d.key(IDC_GRID, 'C');
        keys.release(plat::VK_CONTROL);
        click(d, grid, 3, 1);
        keys.press(plat::VK_CONTROL);
        d.key(IDC_GRID, 'V');
        keys.release(plat::VK_CONTROL);
        d.click(plat::IDOK);
    });
    dialog.DoModal();
    plat::set_system_clipboard(previous);
    std::string text;
    ASSERT_TRUE(clipboard.get_text(text));
    EXPECT_EQ(text, "1\t0.5\r\n1\t0.5");
    EXPECT_EQ(dialog.grid.GetRowCount(), 5) << "the paste ran past the last row";
    EXPECT_EQ(dialog.grid.GetItemText(4, 2), "0.5");
}

}  // namespace

namespace {

// Check-box cells flip by a click or the space bar, each flip told as one
// -108; a read-only one stays; the flags travel with their rows.
TEST(GridCtrl, CheckBoxCellsFlipAndKeepTheirFlags) {
    ScriptedDialogRunner runner;
    TableDialog dialog;
    plat::Image ticked, cleared;
    runner.expect(IDD_TABLE, [&](DialogDriver& d) {
        CGridCtrl& grid = dialog.grid;
        for (int r = 1; r < 4; ++r) grid.SetCellCheckBox(r, 1);
        grid.SetCellReadOnly(3, 1, true);
        cleared = d.paint(IDC_GRID);
        click(d, grid, 1, 1);
        EXPECT_TRUE(grid.GetCellCheck(1, 1));
        EXPECT_EQ(dialog.log, (std::vector<Notified>{{plat::GVN_SELCHANGED, 1, 1}, {plat::GVN_CONTENTSCHANGED, 1, 1}}));
        ticked = d.paint(IDC_GRID);
        EXPECT_EQ(grid.EditCell(1, 1), nullptr) << "a check box takes no text";
        d.chars(IDC_GRID, " ");
        EXPECT_FALSE(grid.GetCellCheck(1, 1)) << "the space bar flips it back";
        d.chars(IDC_GRID, " ");
        dialog.log.clear();
        click(d, grid, 3, 1);
        EXPECT_FALSE(grid.GetCellCheck(3, 1)) << "read-only";
        EXPECT_EQ(dialog.log, (std::vector<Notified>{{plat::GVN_SELCHANGED, 3, 1}}));
        grid.SetCellReadOnly(3, 1, false);
        EXPECT_TRUE(grid.IsCellCheckBox(3, 1)) << "the read-only flag alone changed";
        grid.InsertRows(1, 1);
        EXPECT_TRUE(grid.GetCellCheck(2, 1) && !grid.IsCellCheckBox(1, 1)) << "moved down with its row";
        d.click(plat::IDOK);
    });
    dialog.DoModal();
    const plat::Rect cell = dialog.grid.CellRect(1, 1);
    const plat::Colour ink = plat::GetSysColor(plat::COLOR_WINDOWTEXT);
    EXPECT_GT(plat::fake::count_colour(cleared, ink, cell), 20) << "the box";
    EXPECT_GT(plat::fake::count_colour(ticked, ink, cell), plat::fake::count_colour(cleared, ink, cell) + 5)
        << "and its tick";
}

}  // namespace
