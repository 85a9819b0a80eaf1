#pragma once

#include <memory>
#include <string>
#include <vector>

#include "framework/cad/controls/grid_cells.h"
#include "plat/dialog.h"
#include "plat/grid.h"

// The grid kit's window: a table of text cells over plat::GridModel in a
// dialog's custom control, drawn by our code. Fixed header rows (their
// texts on several lines) and columns, per-cell text and background colours
// and read-only cells, rows of their own heights, a focus cell and a
// selected range chosen with the mouse and the keys, vertical scrolling, the
// in-place edit of a cell, copy, cut and paste as text, and column and row
// sizes fitted to the texts, check-box cells, hidden columns, and texts cut
// with an end ellipsis when their format asks for it. It tells the dialog, through WM_NOTIFY, of an
// ended cell edit (-105), of the focus cell moved by the user (-107, with
// the cell) and of its content changed by the user (-108, also when a
// check box is toggled).
class CGridCtrl : public plat::ControlWnd, public plat::GridModel {
public:
    // The space around a cell's text.
    static constexpr int kCellMargin = 4;

    CGridCtrl();
    ~CGridCtrl() override;

    // Opens the in-place edit on a cell (first_char as CGridInPlaceEdit takes it).
    CGridInPlaceEdit* EditCell(int row, int col, int first_char = 1);
    CGridInPlaceEdit* in_place_edit() const { return edit_.get(); }
    // Ends an open cell edit, keeping its text.
    void EndCellEdit();

    // The rows a Delete button takes: those of the selected range, else the
    // focus cell's, never a fixed row. False when there are none.
    bool ChosenRows(int& first, int& last) const;
    // After rows from first on were deleted: selects and focuses the row now
    // there (or the last one), or clears both when no row is left.
    void ChooseRowAfterDelete(int first);
    // The in-place edit's text widths; the default measures in the grid's font.
    void set_measure(CGridInPlaceEdit::Measure measure) { measure_ = std::move(measure); }
    // Whether a paste that runs past the last row adds rows for it.
    void set_paste_adds_rows(bool adds) { paste_adds_rows_ = adds; }

    // The font of the cells, their measures and their edit (WM_SETFONT);
    // the dialog font until one is given.
    virtual void SetFont(const plat::Font& font);
    const plat::Font& GetFont() const { return font_; }

    // Widths and heights that show every text of the column or row whole,
    // in the grid's font.
    virtual void AutoSizeColumn(int col);
    void AutoSizeColumns();
    // A text the column is sized to show at least, whatever its cells hold.
    void SetColumnSample(int col, const std::string& sample);
    virtual void AutoSizeRow(int row);
    void AutoSizeRows();
    // The text's size in the grid's font: the widest line, and the lines' height.
    plat::Size TextExtent(const std::string& text) const;

    // Check-box cells draw a box instead of their text; a click or the space
    // bar toggles the box of an enabled grid and tells the dialog (-108).
    // Their text takes no edit or paste; a read-only box does not flip.
    void SetCellCheckBox(int row, int col, bool check_box = true);
    bool IsCellCheckBox(int row, int col) const;
    void SetCellCheck(int row, int col, bool checked);
    bool GetCellCheck(int row, int col) const;
    // The read-only bit alone: SetItemState would clear the check-box bits.
    void SetCellReadOnly(int row, int col, bool read_only);

    // A hidden column keeps its cells but has no width, and neither the
    // keys nor the fitting of widths bring it back.
    void SetColumnHidden(int col, bool hidden);
    bool IsColumnHidden(int col) const;

    // The control's size that shows every row and column whole, its border
    // included.
    plat::Size WholeGridSize() const;

    // The cells' area of the control.
    virtual plat::Rect cells_rect() const;
    // A cell's rectangle in client coordinates: fixed rows at the top, the
    // others from the first visible row on (rows above it lie above).
    plat::Rect CellRect(int row, int col) const;
    // The cell under a point of the client area; invalid outside the cells.
    plat::CellId CellAt(plat::Point client) const;
    // The first data row shown below the fixed rows, and how many show whole.
    int first_visible_row() const { return first_visible_row_; }
    int visible_rows() const;
    // The first data column shown right of the fixed columns, and how many
    // show whole: a grid wider than the control scrolls sideways.
    int first_visible_col() const { return first_visible_col_; }
    int visible_cols() const;

    // Pastes tab- and comma-separated text at the focus cell, a line a row;
    // true when a cell took text.
    bool PasteText(const std::string& text) override;
    void EnsureVisible(int row, int col) override;

    void on_paint(plat::Dc& dc) override;
    void on_mouse(const plat::MouseInput& input) override;
    void on_key(const plat::KeyInput& input) override;
    void OnChar(char32_t ch) override;
    void on_wheel(const plat::WheelInput& input) override;
    // While a cell edit is open the grid takes every key, Escape included.
    unsigned OnGetDlgCode(unsigned standard) override;
    void OnSetFocus() override { OnGridStateChanged(); }
    void OnKillFocus() override;

    // The common report of a bad cell (ShowGridInputError), with this
    // grid's cell edit opened on it.
    void ReportCellError(int row, int col, const std::string& message);

protected:
    // After anything that changes what the grid's own buttons or the
    // dialog's would offer (focus, selection, rows).
    virtual void OnGridStateChanged() {}
    // Rows from first on were added by a paste.
    virtual void OnRowsPasted(int first) { (void)first; }
    // The cell's edit ended with the text and the key that ended it.
    virtual void OnEndEdit(int row, int col, const std::string& text, int key);
    void NotifyParent(int code, int row = -1, int col = -1);
    void Relayout();
    void TakeFocus();
    // Draws the cells; the control's face around them is the caller's.
    void PaintCells(plat::Dc& dc);
    // The focus cell and the selection moved by the user to the cell
    // (extend: from the selection's anchor), then -107.
    void UserMoveFocus(int row, int col, bool extend);
    bool rows_can_grow() const { return paste_adds_rows_; }

    CGridInPlaceEdit::Measure measure_;

private:
    // Check-box cells keep their state among the cell's state bits, beside
    // the kit's read-only bit.
    static constexpr unsigned kCheckBoxState = 0x80;
    static constexpr unsigned kCheckedState = 0x20;

    void ToggleCheck(int row, int col);

    std::vector<std::string> column_samples_;
    // The next column from col in the step's direction that is not hidden;
    // col itself when there is none.
    int NextShownColumn(int col, int step) const;
    void OnModelNotify(int code, int row, int col, const std::string& text, int key);

    std::unique_ptr<CGridInPlaceEdit> edit_;
    plat::Font font_ = plat::dialog_font();
    int first_visible_row_ = 1;
    int first_visible_col_ = 0;
    bool paste_adds_rows_ = true;
    // The selection's fixed corner while the user extends it.
    plat::CellId anchor_;
    bool dragging_ = false;
    std::vector<bool> hidden_cols_;
    // Selection changes the user makes are told as one -107 of the focus cell.
    bool user_moving_ = false;
};

// Grows the dialog (through the user's resize, so its controls follow their
// anchors) until the grid shows whole, never beyond the screen less room for
// the window's frame and the desktop's panels. It never shrinks.
void FitWindowToGrid(plat::Dialog& dialog, const CGridCtrl& grid);
