#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "plat/types.h"

// A grid of text cells without a toolkit: fixed header rows and columns, a
// focus cell, a selected range, row insertion and deletion, copy and cut as
// text, and hooks for paste and sorting. Its notifications carry the grid
// kit's codes.
namespace plat {

enum : int {
    GVN_ENDLABELEDIT = -105,
    GVN_SELCHANGING = -106,
    GVN_SELCHANGED = -107,
    GVN_CONTENTSCHANGED = -108,
};

// Cell formats: DrawText flags the cell is drawn with.
enum : unsigned {
    GF_LEFT = 0x0,
    GF_CENTER = 0x1,
    GF_RIGHT = 0x2,
    GF_VCENTER = 0x4,
    GF_SINGLELINE = 0x20,
    GF_WORDBREAK = 0x10,
    GF_END_ELLIPSIS = 0x8000,
};

// A cell's state: read-only cells take no edit, cut or paste.
enum : unsigned { GVIS_READONLY = 0x40 };
// A cell colour left to the grid.
constexpr Colour CLR_DEFAULT = 0xFF000000;

struct CellId {
    int row = -1;
    int col = -1;
    bool valid() const { return row >= 0 && col >= 0; }
    friend bool operator==(const CellId&, const CellId&) = default;
};

// Inclusive; invalid while any part is negative or min lies past max.
struct CellRange {
    int min_row = -1, min_col = -1, max_row = -1, max_col = -1;
    bool valid() const { return min_row >= 0 && min_col >= 0 && max_row >= min_row && max_col >= min_col; }
    int rows() const { return valid() ? max_row - min_row + 1 : 0; }
    friend bool operator==(const CellRange&, const CellRange&) = default;
};

class GridModel {
public:
    // code, row, column; for GVN_ENDLABELEDIT also the final text and the ending key.
    using Notify = std::function<void(int code, int row, int col, const std::string& text, int key)>;
    using Compare = std::function<int(const std::string& a, const std::string& b)>;

    GridModel() = default;
    virtual ~GridModel() = default;

    int GetRowCount() const { return rows_; }
    int GetColumnCount() const { return cols_; }
    // Keeps the cells that remain; new cells are empty.
    void SetRowCount(int rows);
    void SetColumnCount(int cols);
    int GetFixedRowCount() const { return fixed_rows_; }
    int GetFixedColumnCount() const { return fixed_cols_; }
    void SetFixedRowCount(int rows) { fixed_rows_ = rows; }
    void SetFixedColumnCount(int cols) { fixed_cols_ = cols; }

    bool IsValid(int row, int col) const { return row >= 0 && col >= 0 && row < rows_ && col < cols_; }
    bool IsValid(const CellId& cell) const { return IsValid(cell.row, cell.col); }
    bool IsCellFixed(int row, int col) const { return row < fixed_rows_ || col < fixed_cols_; }
    bool IsCellEditable(int row, int col) const {
        return editable_ && IsValid(row, col) && !IsCellFixed(row, col) && !(GetItemState(row, col) & GVIS_READONLY);
    }
    bool IsEditable() const { return editable_; }
    void SetEditable(bool editable) { editable_ = editable; }

    const std::string& GetItemText(int row, int col) const;
    bool SetItemText(int row, int col, const std::string& text);
    unsigned GetItemFormat(int row, int col) const;
    void SetItemFormat(int row, int col, unsigned format);
    unsigned GetItemState(int row, int col) const;
    void SetItemState(int row, int col, unsigned state);
    // CLR_DEFAULT: the grid's colours (window and text, the face colour for fixed cells).
    Colour GetItemBkColour(int row, int col) const;
    void SetItemBkColour(int row, int col, Colour colour);
    Colour GetItemFgColour(int row, int col) const;
    void SetItemFgColour(int row, int col, Colour colour);
    // A value the grid's owner keeps with the cell (0 at first); it moves
    // with the cell when rows are inserted, deleted or sorted.
    std::intptr_t GetItemData(int row, int col) const;
    void SetItemData(int row, int col, std::intptr_t data);

    // Inserts count empty rows before row (row == count of rows: at the end).
    bool InsertRows(int before, int count);
    // Rows first..last inclusive.
    bool DeleteRows(int first, int last);

    CellId GetFocusCell() const { return focus_; }
    void SetFocusCell(int row, int col);
    CellRange GetSelectedRange() const { return selection_; }
    void SetSelectedRange(const CellRange& range);
    void SetSelectedRange(int min_row, int min_col, int max_row, int max_col) {
        SetSelectedRange(CellRange{min_row, min_col, max_row, max_col});
    }
    void ClearSelection() { SetSelectedRange(CellRange{}); }
    // The non-fixed cells.
    void SelectAllCells();
    // Scrolls the cell into view; the model has no view of its own.
    virtual void EnsureVisible(int, int) {}

    // The selected range as text: a tab between cells, CR LF after each row
    // but the last, an empty cell as one space. Empty without a range.
    std::string CopyText() const;
    // The copy, then the selected editable cells emptied.
    std::string CutText();
    // Pastes the text at the focus cell; true when a cell changed.
    virtual bool PasteText(const std::string& text);

    void SetCompareFunction(Compare compare) { compare_ = std::move(compare); }
    // Sorts the data rows by the column's text (or the installed compare).
    void SortByColumn(int col, bool ascending = true);

    // Column widths and row height in pixels, and the width of the client area.
    int GetColumnWidth(int col) const;
    void SetColumnWidth(int col, int width);
    // The rows' default height; a row may have its own (0: the default).
    int GetRowHeight() const { return row_height_; }
    void SetRowHeight(int height) { row_height_ = height; }
    int GetRowHeight(int row) const;
    void SetRowHeight(int row, int height);
    // Top edge of a row: the heights of the rows before it.
    int RowTop(int row) const;
    // Left edge of a column: the widths of the columns before it.
    int ColumnLeft(int col) const;

    bool GetModified() const { return modified_; }
    void SetModified(bool modified = true) { modified_ = modified; }

    void SetNotify(Notify notify) { notify_ = std::move(notify); }
    void SendNotify(int code, int row = -1, int col = -1, const std::string& text = std::string(), int key = 0) {
        if (notify_) notify_(code, row, col, text, key);
    }

private:
    std::size_t index(int row, int col) const { return static_cast<std::size_t>(row) * cols_ + col; }

    int rows_ = 0, cols_ = 0;
    int fixed_rows_ = 0, fixed_cols_ = 0;
    struct Cell {
        std::string text;
        std::uint16_t format = 0;
        std::uint8_t state = 0;
        Colour bk = CLR_DEFAULT;
        Colour fg = CLR_DEFAULT;
        std::intptr_t data = 0;
    };
    // Row-major, rows_ x cols_.
    std::vector<Cell> cells_;
    // One per row; 0 is the default height.
    std::vector<int> heights_;
    std::vector<int> widths_;
    int row_height_ = 20;
    bool editable_ = true;
    bool modified_ = false;
    CellId focus_;
    CellRange selection_;
    Compare compare_;
    Notify notify_;
};

}  // namespace plat
