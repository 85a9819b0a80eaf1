#include "plat/grid.h"

#include <algorithm>
#include <numeric>

namespace plat {
namespace {

const std::string kEmpty;

}  // namespace

void GridModel::SetRowCount(int rows) {
    rows = std::max(0, rows);
    cells_.resize(static_cast<std::size_t>(rows) * cols_);
    heights_.resize(static_cast<std::size_t>(rows), 0);
    rows_ = rows;
    if (focus_.row >= rows_) focus_ = {};
    if (selection_.valid() && selection_.max_row >= rows_) {
        selection_.max_row = rows_ - 1;
        if (!selection_.valid()) selection_ = {};
    }
}

void GridModel::SetColumnCount(int cols) {
    cols = std::max(0, cols);
    if (cols == cols_) return;
    std::vector<Cell> cells(static_cast<std::size_t>(rows_) * cols);
    const int keep = std::min(cols, cols_);
    for (int r = 0; r < rows_; ++r)
        for (int c = 0; c < keep; ++c) cells[static_cast<std::size_t>(r) * cols + c] = std::move(cells_[index(r, c)]);
    cells_ = std::move(cells);
    cols_ = cols;
    widths_.resize(cols, 60);
    if (focus_.col >= cols_) focus_ = {};
    if (selection_.valid() && selection_.max_col >= cols_) selection_ = {};
}

const std::string& GridModel::GetItemText(int row, int col) const {
    return IsValid(row, col) ? cells_[index(row, col)].text : kEmpty;
}

bool GridModel::SetItemText(int row, int col, const std::string& text) {
    if (!IsValid(row, col)) return false;
    cells_[index(row, col)].text = text;
    return true;
}

unsigned GridModel::GetItemFormat(int row, int col) const {
    return IsValid(row, col) ? cells_[index(row, col)].format : 0;
}

void GridModel::SetItemFormat(int row, int col, unsigned format) {
    if (IsValid(row, col)) cells_[index(row, col)].format = static_cast<std::uint16_t>(format);
}

unsigned GridModel::GetItemState(int row, int col) const {
    return IsValid(row, col) ? cells_[index(row, col)].state : 0;
}

void GridModel::SetItemState(int row, int col, unsigned state) {
    if (IsValid(row, col)) cells_[index(row, col)].state = static_cast<std::uint8_t>(state);
}

Colour GridModel::GetItemBkColour(int row, int col) const {
    return IsValid(row, col) ? cells_[index(row, col)].bk : CLR_DEFAULT;
}

void GridModel::SetItemBkColour(int row, int col, Colour colour) {
    if (IsValid(row, col)) cells_[index(row, col)].bk = colour;
}

Colour GridModel::GetItemFgColour(int row, int col) const {
    return IsValid(row, col) ? cells_[index(row, col)].fg : CLR_DEFAULT;
}

void GridModel::SetItemFgColour(int row, int col, Colour colour) {
    if (IsValid(row, col)) cells_[index(row, col)].fg = colour;
}

std::intptr_t GridModel::GetItemData(int row, int col) const {
    return IsValid(row, col) ? cells_[index(row, col)].data : 0;
}

void GridModel::SetItemData(int row, int col, std::intptr_t data) {
    if (IsValid(row, col)) cells_[index(row, col)].data = data;
}

int GridModel::GetRowHeight(int row) const {
    if (row < 0 || row >= rows_) return 0;
    const int own = heights_[static_cast<std::size_t>(row)];
    return own > 0 ? own : row_height_;
}

void GridModel::SetRowHeight(int row, int height) {
    if (row >= 0 && row < rows_) heights_[static_cast<std::size_t>(row)] = std::max(0, height);
}

int GridModel::RowTop(int row) const {
    int y = 0;
    for (int r = 0; r < row && r < rows_; ++r) y += GetRowHeight(r);
    return y;
}

bool GridModel::InsertRows(int before, int count) {
    if (before < 0 || before > rows_ || count <= 0) return false;
    const auto at = static_cast<std::ptrdiff_t>(index(before, 0));
    cells_.insert(cells_.begin() + at, static_cast<std::size_t>(count) * cols_, Cell{});
    heights_.insert(heights_.begin() + before, static_cast<std::size_t>(count), 0);
    rows_ += count;
    if (focus_.row >= before) focus_.row += count;
    return true;
}

bool GridModel::DeleteRows(int first, int last) {
    first = std::max(first, 0);
    last = std::min(last, rows_ - 1);
    if (first > last) return false;
    cells_.erase(cells_.begin() + static_cast<std::ptrdiff_t>(index(first, 0)),
                 cells_.begin() + static_cast<std::ptrdiff_t>(index(last + 1, 0)));
    heights_.erase(heights_.begin() + first, heights_.begin() + last + 1);
    rows_ -= last - first + 1;
    if (focus_.row > last)
        focus_.row -= last - first + 1;
    else if (focus_.row >= first)
        focus_ = {};
    return true;
}

void GridModel::SetFocusCell(int row, int col) { focus_ = IsValid(row, col) ? CellId{row, col} : CellId{}; }

void GridModel::SetSelectedRange(const CellRange& range) {
    CellRange next = range;
    if (next.valid()) {
        next.max_row = std::min(next.max_row, rows_ - 1);
        next.max_col = std::min(next.max_col, cols_ - 1);
    }
    if (!next.valid()) next = {};
    if (next == selection_) return;
    SendNotify(GVN_SELCHANGING);
    selection_ = next;
    SendNotify(GVN_SELCHANGED);
}

void GridModel::SelectAllCells() {
    SetSelectedRange(fixed_rows_, fixed_cols_, rows_ - 1, cols_ - 1);
}

std::string GridModel::CopyText() const {
    std::string out;
    if (!selection_.valid()) return out;
    for (int r = selection_.min_row; r <= selection_.max_row; ++r) {
        if (r > selection_.min_row) out += "\r\n";
        for (int c = selection_.min_col; c <= selection_.max_col; ++c) {
            if (c > selection_.min_col) out += '\t';
            const std::string& text = GetItemText(r, c);
            out += text.empty() ? " " : text;
        }
    }
    return out;
}

std::string GridModel::CutText() {
    std::string text = CopyText();
    if (!editable_ || !selection_.valid()) return text;
    for (int r = selection_.min_row; r <= selection_.max_row; ++r)
        for (int c = selection_.min_col; c <= selection_.max_col; ++c)
            if (IsCellEditable(r, c)) cells_[index(r, c)].text.clear();
    modified_ = true;
    return text;
}

bool GridModel::PasteText(const std::string&) { return false; }

void GridModel::SortByColumn(int col, bool ascending) {
    if (col < 0 || col >= cols_ || rows_ <= fixed_rows_) return;
    std::vector<int> order(static_cast<std::size_t>(rows_ - fixed_rows_));
    std::iota(order.begin(), order.end(), fixed_rows_);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        const std::string& ta = GetItemText(a, col);
        const std::string& tb = GetItemText(b, col);
        const int cmp = compare_ ? compare_(ta, tb) : ta.compare(tb);
        return ascending ? cmp < 0 : cmp > 0;
    });
    std::vector<Cell> cells(cells_.begin(), cells_.begin() + static_cast<std::ptrdiff_t>(index(fixed_rows_, 0)));
    std::vector<int> heights(heights_.begin(), heights_.begin() + fixed_rows_);
    cells.reserve(cells_.size());
    for (int r : order) {
        for (int c = 0; c < cols_; ++c) cells.push_back(std::move(cells_[index(r, c)]));
        heights.push_back(heights_[static_cast<std::size_t>(r)]);
    }
    cells_ = std::move(cells);
    heights_ = std::move(heights);
}

int GridModel::GetColumnWidth(int col) const {
    return col >= 0 && col < static_cast<int>(widths_.size()) ? widths_[col] : 0;
}

void GridModel::SetColumnWidth(int col, int width) {
    if (col >= 0 && col < static_cast<int>(widths_.size())) widths_[col] = std::max(0, width);
}

int GridModel::ColumnLeft(int col) const {
    int x = 0;
    for (int c = 0; c < col && c < static_cast<int>(widths_.size()); ++c) x += widths_[c];
    return x;
}

}  // namespace plat
