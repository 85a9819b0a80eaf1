#include "plat/grid.h"

#include <algorithm>
#include <numeric>

namespace plat {
namespace {

const std::string kEmpty;

}  // namespace

void GridModel::SetRowCount(int rows) {
    rows = std::max(0, rows);
    texts_.resize(static_cast<std::size_t>(rows) * cols_);
    formats_.resize(texts_.size(), 0);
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
    std::vector<std::string> texts(static_cast<std::size_t>(rows_) * cols);
    std::vector<std::uint16_t> formats(texts.size(), 0);
    const int keep = std::min(cols, cols_);
    for (int r = 0; r < rows_; ++r)
        for (int c = 0; c < keep; ++c) {
            texts[static_cast<std::size_t>(r) * cols + c] = std::move(texts_[index(r, c)]);
            formats[static_cast<std::size_t>(r) * cols + c] = formats_[index(r, c)];
        }
    texts_ = std::move(texts);
    formats_ = std::move(formats);
    cols_ = cols;
    widths_.resize(cols, 60);
    if (focus_.col >= cols_) focus_ = {};
    if (selection_.valid() && selection_.max_col >= cols_) selection_ = {};
}

const std::string& GridModel::GetItemText(int row, int col) const {
    return IsValid(row, col) ? texts_[index(row, col)] : kEmpty;
}

bool GridModel::SetItemText(int row, int col, const std::string& text) {
    if (!IsValid(row, col)) return false;
    texts_[index(row, col)] = text;
    return true;
}

unsigned GridModel::GetItemFormat(int row, int col) const { return IsValid(row, col) ? formats_[index(row, col)] : 0; }

void GridModel::SetItemFormat(int row, int col, unsigned format) {
    if (IsValid(row, col)) formats_[index(row, col)] = static_cast<std::uint16_t>(format);
}

bool GridModel::InsertRows(int before, int count) {
    if (before < 0 || before > rows_ || count <= 0) return false;
    const auto at = static_cast<std::ptrdiff_t>(index(before, 0));
    texts_.insert(texts_.begin() + at, static_cast<std::size_t>(count) * cols_, std::string());
    formats_.insert(formats_.begin() + at, static_cast<std::size_t>(count) * cols_, 0);
    rows_ += count;
    if (focus_.row >= before) focus_.row += count;
    return true;
}

bool GridModel::DeleteRows(int first, int last) {
    first = std::max(first, 0);
    last = std::min(last, rows_ - 1);
    if (first > last) return false;
    texts_.erase(texts_.begin() + static_cast<std::ptrdiff_t>(index(first, 0)),
                 texts_.begin() + static_cast<std::ptrdiff_t>(index(last + 1, 0)));
    formats_.erase(formats_.begin() + static_cast<std::ptrdiff_t>(index(first, 0)),
                   formats_.begin() + static_cast<std::ptrdiff_t>(index(last + 1, 0)));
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
            if (IsCellEditable(r, c)) texts_[index(r, c)].clear();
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
    std::vector<std::string> texts(texts_.begin(), texts_.begin() + static_cast<std::ptrdiff_t>(index(fixed_rows_, 0)));
    std::vector<std::uint16_t> formats(formats_.begin(),
                                       formats_.begin() + static_cast<std::ptrdiff_t>(index(fixed_rows_, 0)));
    texts.reserve(texts_.size());
    for (int r : order)
        for (int c = 0; c < cols_; ++c) {
            texts.push_back(std::move(texts_[index(r, c)]));
            formats.push_back(formats_[index(r, c)]);
        }
    texts_ = std::move(texts);
    formats_ = std::move(formats);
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
