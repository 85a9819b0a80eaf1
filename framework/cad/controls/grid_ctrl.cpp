#include "framework/cad/controls/grid_ctrl.h"

#include <algorithm>
#include <utility>

#include "plat/clipboard.h"
#include "plat/gdi.h"
#include "plat/image.h"
#include "plat/system_clipboard.h"
#include "plat/toolkit.h"

namespace {

// The lines of a cell's text.
template <class Each>
void for_each_line(const std::string& text, Each each) {
    std::size_t from = 0;
    while (true) {
        const std::size_t end = text.find('\n', from);
        each(text.substr(from, end == std::string::npos ? std::string::npos : end - from));
        if (end == std::string::npos) return;
        from = end + 1;
    }
}

unsigned draw_format(unsigned format) {
    // The kit's formats are DrawText's flags.
    return format & (plat::DT_CENTER | plat::DT_RIGHT | plat::DT_VCENTER | plat::DT_WORDBREAK | plat::DT_SINGLELINE);
}

// The text cut at its end, with an ellipsis, until it fits the width.
std::string fitted_with_ellipsis(plat::Dc& dc, const std::string& text, int width) {
    if (dc.GetTextExtent(text).cx <= width) return text;
    std::string cut = text;
    while (!cut.empty()) {
        cut.pop_back();
        // Never half a UTF-8 character.
        while (!cut.empty() && (static_cast<unsigned char>(cut.back()) & 0xC0) == 0x80) cut.pop_back();
        if (dc.GetTextExtent(cut + "...").cx <= width) break;
    }
    return cut + "...";
}

}  // namespace

CGridCtrl::CGridCtrl() {
    SetNotify([this](int code, int row, int col, const std::string& text, int key) {
        OnModelNotify(code, row, col, text, key);
    });
}

CGridCtrl::~CGridCtrl() = default;

void CGridCtrl::SetFont(const plat::Font& font) {
    font_ = font;
    if (item()) item()->Invalidate();
}

plat::Size CGridCtrl::TextExtent(const std::string& text) const {
    plat::Image scratch(1, 1);
    plat::CairoDc dc(scratch);
    dc.SelectObject(font_);
    const int line_height = dc.GetTextMetrics().height;
    plat::Size size{0, 0};
    for_each_line(text, [&](const std::string& line) {
        size.cx = std::max(size.cx, dc.GetTextExtent(line).cx);
        size.cy += line_height;
    });
    return size;
}

void CGridCtrl::SetCellCheckBox(int row, int col, bool check_box) {
    // The read-only bit stays the caller's: a read-only box does not flip.
    const unsigned state = GetItemState(row, col) & ~kCheckBoxState;
    SetItemState(row, col, check_box ? state | kCheckBoxState : state & ~kCheckedState);
}

bool CGridCtrl::IsCellCheckBox(int row, int col) const {
    return IsValid(row, col) && (GetItemState(row, col) & kCheckBoxState) != 0;
}

void CGridCtrl::SetCellCheck(int row, int col, bool checked) {
    if (!IsCellCheckBox(row, col)) return;
    const unsigned state = GetItemState(row, col) & ~kCheckedState;
    SetItemState(row, col, checked ? state | kCheckedState : state);
    Relayout();
}

bool CGridCtrl::GetCellCheck(int row, int col) const {
    return IsCellCheckBox(row, col) && (GetItemState(row, col) & kCheckedState) != 0;
}

void CGridCtrl::ToggleCheck(int row, int col) {
    // A read-only box stays as it is.
    if (!IsCellCheckBox(row, col) || !IsCellEditable(row, col)) return;
    SetCellCheck(row, col, !GetCellCheck(row, col));
    SetModified(true);
    NotifyParent(plat::GVN_CONTENTSCHANGED, row, col);
}

void CGridCtrl::SetCellReadOnly(int row, int col, bool read_only) {
    const unsigned state = GetItemState(row, col) & ~unsigned(plat::GVIS_READONLY);
    SetItemState(row, col, read_only ? state | plat::GVIS_READONLY : state);
}

void CGridCtrl::SetColumnHidden(int col, bool hidden) {
    if (col < 0 || col >= GetColumnCount()) return;
    if (hidden_cols_.size() <= std::size_t(col)) hidden_cols_.resize(std::size_t(col) + 1, false);
    hidden_cols_[std::size_t(col)] = hidden;
    if (hidden) {
        SetColumnWidth(col, 0);
        if (GetFocusCell().col == col) SetFocusCell(GetFocusCell().row, NextShownColumn(col, -1));
    } else {
        AutoSizeColumn(col);
    }
    Relayout();
}

bool CGridCtrl::IsColumnHidden(int col) const {
    return col >= 0 && std::size_t(col) < hidden_cols_.size() && hidden_cols_[std::size_t(col)];
}

int CGridCtrl::NextShownColumn(int col, int step) const {
    for (int c = col + step; c >= GetFixedColumnCount() && c < GetColumnCount(); c += step)
        if (!IsColumnHidden(c)) return c;
    return col;
}

plat::Size CGridCtrl::WholeGridSize() const {
    plat::Size size{2, 2};
    for (int c = 0; c < GetColumnCount(); ++c) size.cx += GetColumnWidth(c);
    for (int r = 0; r < GetRowCount(); ++r) size.cy += GetRowHeight(r);
    return size;
}

void CGridCtrl::AutoSizeColumn(int col) {
    if (col < 0 || col >= GetColumnCount()) return;
    if (IsColumnHidden(col)) {
        SetColumnWidth(col, 0);
        return;
    }
    plat::Image scratch(1, 1);
    plat::CairoDc dc(scratch);
    dc.SelectObject(font_);
    int width = 0;
    if (std::size_t(col) < column_samples_.size() && !column_samples_[std::size_t(col)].empty())
        width = dc.GetTextExtent(column_samples_[std::size_t(col)]).cx;
    for (int r = 0; r < GetRowCount(); ++r)
        for_each_line(GetItemText(r, col), [&](const std::string& line) {
            if (!line.empty()) width = std::max(width, dc.GetTextExtent(line).cx);
        });
    SetColumnWidth(col, width + 2 * kCellMargin + 1);
}

void CGridCtrl::SetColumnSample(int col, const std::string& sample) {
    if (col < 0) return;
    if (std::size_t(col) >= column_samples_.size()) column_samples_.resize(std::size_t(col) + 1);
    column_samples_[std::size_t(col)] = sample;
}

void CGridCtrl::AutoSizeColumns() {
    for (int c = 0; c < GetColumnCount(); ++c) AutoSizeColumn(c);
    Relayout();
}

void CGridCtrl::AutoSizeRow(int row) {
    if (row < 0 || row >= GetRowCount()) return;
    int lines = 1;
    for (int c = 0; c < GetColumnCount(); ++c) {
        const std::string& text = GetItemText(row, c);
        lines = std::max(lines, 1 + static_cast<int>(std::count(text.begin(), text.end(), '\n')));
    }
    // One line keeps the default height; more take their own.
    SetRowHeight(row, lines > 1 ? lines * TextExtent("X").cy + 2 * kCellMargin : 0);
}

void CGridCtrl::AutoSizeRows() {
    for (int r = 0; r < GetRowCount(); ++r) AutoSizeRow(r);
    Relayout();
}

bool CGridCtrl::ChosenRows(int& first, int& last) const {
    const int fixed = GetFixedRowCount();
    const plat::CellRange range = GetSelectedRange();
    if (range.valid()) {
        first = std::max(range.min_row, fixed);
        last = range.max_row;
    } else if (IsValid(GetFocusCell()) && GetFocusCell().row >= fixed) {
        first = last = GetFocusCell().row;
    } else {
        return false;
    }
    return first <= last;
}

void CGridCtrl::ChooseRowAfterDelete(int first) {
    const int last_row = GetRowCount() - 1;
    if (last_row >= GetFixedRowCount()) {
        const int row = std::min(first, last_row);
        SetSelectedRange(row, 0, row, GetColumnCount() - 1);
        SetFocusCell(row, 0);
    } else {
        ClearSelection();
        SetFocusCell(-1, -1);
    }
}

void CGridCtrl::EndCellEdit() {
    if (edit_ && !edit_->ended()) edit_->OnKillFocus();
}

unsigned CGridCtrl::OnGetDlgCode(unsigned standard) {
    return edit_ && !edit_->ended() ? standard | plat::DLGC_WANTALLKEYS : standard;
}

void CGridCtrl::OnKillFocus() {
    EndCellEdit();
    OnGridStateChanged();
}

void CGridCtrl::NotifyParent(int code, int row, int col) {
    plat::Dialog* dialog = GetParent();
    if (!dialog || !item()) return;
    plat::NotifyMessage message{GetSafeHwnd(), item()->GetDlgCtrlID(), code, row, col};
    long result = 0;
    dialog->OnNotify(message, result);
}

void CGridCtrl::OnModelNotify(int code, int row, int col, const std::string&, int) {
    if (user_moving_ || (code != plat::GVN_SELCHANGING && code != plat::GVN_SELCHANGED)) return;
    NotifyParent(code, row, col);
    OnGridStateChanged();
}

void CGridCtrl::Relayout() {
    if (item()) item()->Invalidate();
}

void CGridCtrl::TakeFocus() {
    if (item()) item()->SetFocus();
    // The focus may be there already; what shows follows what the command did.
    OnGridStateChanged();
}

void CGridCtrl::ReportCellError(int row, int col, const std::string& message) {
    ShowGridInputError(*this, row, col, message, [this](plat::GridModel&, int r, int c) {
        TakeFocus();
        EditCell(r, c, plat::VK_SPACE);
    });
}

plat::Rect CGridCtrl::cells_rect() const {
    if (!item()) return {};
    const plat::Rect r = item()->rect();
    return {0, 0, r.width(), r.height()};
}

plat::Rect CGridCtrl::CellRect(int row, int col) const {
    const plat::Rect cells = cells_rect();
    int top = cells.top;
    if (row < GetFixedRowCount()) {
        top += RowTop(row);
    } else {
        top += RowTop(GetFixedRowCount());
        const int first = std::max(first_visible_row_, GetFixedRowCount());
        if (row >= first)
            for (int r = first; r < row; ++r) top += GetRowHeight(r);
        else
            for (int r = row; r < first; ++r) top -= GetRowHeight(r);
    }
    int left = cells.left;
    if (col < GetFixedColumnCount()) {
        left += ColumnLeft(col);
    } else {
        left += ColumnLeft(GetFixedColumnCount());
        const int first = std::max(first_visible_col_, GetFixedColumnCount());
        if (col >= first)
            for (int c = first; c < col; ++c) left += GetColumnWidth(c);
        else
            for (int c = col; c < first; ++c) left -= GetColumnWidth(c);
    }
    return {left, top, left + GetColumnWidth(col), top + GetRowHeight(row)};
}

plat::CellId CGridCtrl::CellAt(plat::Point p) const {
    const plat::Rect cells = cells_rect();
    if (!cells.contains(p)) return {};
    int row = -1;
    int y = cells.top;
    for (int r = 0; r < GetFixedRowCount() && r < GetRowCount() && row < 0; ++r) {
        if (p.y < y + GetRowHeight(r)) row = r;
        y += GetRowHeight(r);
    }
    for (int r = std::max(first_visible_row_, GetFixedRowCount()); r < GetRowCount() && row < 0 && y <= p.y; ++r) {
        if (p.y < y + GetRowHeight(r)) row = r;
        y += GetRowHeight(r);
    }
    int col = -1;
    int x = cells.left;
    for (int c = 0; c < GetFixedColumnCount() && c < GetColumnCount() && col < 0; ++c) {
        if (p.x >= x && p.x < x + GetColumnWidth(c)) col = c;
        x += GetColumnWidth(c);
    }
    const int first_col = std::max(first_visible_col_, GetFixedColumnCount());
    for (int c = first_col; c < GetColumnCount() && col < 0 && x <= p.x; ++c) {
        if (p.x < x + GetColumnWidth(c)) col = c;
        x += GetColumnWidth(c);
    }
    if (!IsValid(row, col)) return {};
    return {row, col};
}

int CGridCtrl::visible_rows() const {
    const plat::Rect cells = cells_rect();
    int space = cells.height() - RowTop(std::min(GetFixedRowCount(), GetRowCount()));
    int count = 0;
    for (int r = std::max(first_visible_row_, GetFixedRowCount()); r < GetRowCount(); ++r) {
        space -= GetRowHeight(r);
        if (space < 0) break;
        ++count;
    }
    // Rows beyond the last count at the default height.
    if (space > 0) count += space / std::max(1, GetRowHeight());
    return std::max(1, count);
}

int CGridCtrl::visible_cols() const {
    const plat::Rect cells = cells_rect();
    int space = cells.width() - ColumnLeft(std::min(GetFixedColumnCount(), GetColumnCount()));
    int count = 0;
    for (int c = std::max(first_visible_col_, GetFixedColumnCount()); c < GetColumnCount(); ++c) {
        space -= GetColumnWidth(c);
        if (space < 0) break;
        ++count;
    }
    return std::max(1, count);
}

void CGridCtrl::EnsureVisible(int row, int col) {
    plat::GridModel::EnsureVisible(row, col);
    if (col >= GetFixedColumnCount() && col < GetColumnCount()) {
        first_visible_col_ = std::max(first_visible_col_, GetFixedColumnCount());
        if (col < first_visible_col_) {
            first_visible_col_ = col;
        } else if (item()) {
            // Right until the column's right edge lies inside the cells.
            while (first_visible_col_ < col && CellRect(0, col).right > cells_rect().right) ++first_visible_col_;
        }
        if (item()) item()->Invalidate();
    }
    if (row < GetFixedRowCount() || row >= GetRowCount()) return;
    if (row < first_visible_row_) {
        first_visible_row_ = row;
    } else if (item()) {
        // Down until the row's bottom lies inside the cells.
        while (first_visible_row_ < row && CellRect(row, 0).bottom > cells_rect().bottom) ++first_visible_row_;
    }
    if (item()) item()->Invalidate();
}

void CGridCtrl::on_wheel(const plat::WheelInput& input) {
    EndCellEdit();
    // Sideways with Shift, or when every row shows already.
    if ((input.flags & plat::MK_SHIFT) || GetRowCount() - GetFixedRowCount() <= visible_rows()) {
        const int fixed_cols = GetFixedColumnCount();
        int last_first_col = fixed_cols;
        for (int c = GetColumnCount() - 1, space = cells_rect().width() - ColumnLeft(fixed_cols); c >= fixed_cols;
             --c) {
            space -= GetColumnWidth(c);
            if (space < 0) break;
            last_first_col = c;
        }
        first_visible_col_ = std::clamp(std::max(first_visible_col_, fixed_cols) - input.delta / 120 * 3, fixed_cols,
                                        std::max(fixed_cols, last_first_col));
        if (item()) item()->Invalidate();
        return;
    }
    const int fixed = std::max(1, GetFixedRowCount());
    const int last_first = std::max(fixed, GetRowCount() - visible_rows());
    // Three rows a notch, as list controls scroll.
    first_visible_row_ = std::clamp(first_visible_row_ - input.delta / 120 * 3, fixed, last_first);
    if (item()) item()->Invalidate();
}

CGridInPlaceEdit* CGridCtrl::EditCell(int row, int col, int first_char) {
    if (!IsCellEditable(row, col) || IsCellCheckBox(row, col)) return nullptr;
    EndCellEdit();
    const plat::Rect cell = CellRect(row, col);
    CGridInPlaceEdit::Measure measure = measure_;
    if (!measure) measure = [this](const std::string& text) { return TextExtent(text).cx; };
    edit_ = std::make_unique<CGridInPlaceEdit>(cell, row, col, GetItemText(row, col), first_char,
                                               cells_rect().right, measure,
                                               [this](int r, int c, const std::string& text, int key) {
                                                   OnEndEdit(r, c, text, key);
                                               });
    if (item()) item()->Invalidate();
    return edit_.get();
}

void CGridCtrl::OnEndEdit(int row, int col, const std::string& text, int key) {
    const bool changed = GetItemText(row, col) != text;
    if (changed) {
        SetItemText(row, col, text);
        SetModified(true);
    }
    NotifyParent(plat::GVN_ENDLABELEDIT, row, col);
    // Tab and Return move on, as the grid takes them after the edit.
    if (key == plat::VK_TAB && NextShownColumn(col, 1) != col)
        SetFocusCell(row, NextShownColumn(col, 1));
    else if ((key == plat::VK_RETURN || key == plat::VK_DOWN) && IsValid(row + 1, col))
        SetFocusCell(row + 1, col);
    else if (key == plat::VK_UP && row - 1 >= GetFixedRowCount())
        SetFocusCell(row - 1, col);
    if (IsValid(GetFocusCell())) EnsureVisible(GetFocusCell().row, GetFocusCell().col);
    if (changed) NotifyParent(plat::GVN_CONTENTSCHANGED);
    if (item()) item()->Invalidate();
}

void CGridCtrl::UserMoveFocus(int row, int col, bool extend) {
    if (!IsValid(row, col)) return;
    const plat::CellId before = GetFocusCell();
    const plat::CellRange selection = GetSelectedRange();
    user_moving_ = true;
    if (!extend || !IsValid(anchor_)) anchor_ = {row, col};
    SetFocusCell(row, col);
    SetSelectedRange(std::min(anchor_.row, row), std::min(anchor_.col, col), std::max(anchor_.row, row),
                     std::max(anchor_.col, col));
    user_moving_ = false;
    EnsureVisible(row, col);
    if (!(before == GetFocusCell()) || !(selection == GetSelectedRange())) {
        NotifyParent(plat::GVN_SELCHANGED, row, col);
        OnGridStateChanged();
    }
    if (item()) item()->Invalidate();
}

void CGridCtrl::on_mouse(const plat::MouseInput& input) {
    using Kind = plat::MouseInput::Kind;
    const plat::Point p = input.point;
    if (input.kind == Kind::left_down) {
        TakeFocus();
        EndCellEdit();
        const plat::CellId cell = CellAt(p);
        if (!cell.valid() || IsCellFixed(cell.row, cell.col)) return;
        UserMoveFocus(cell.row, cell.col, (input.flags & plat::MK_SHIFT) != 0);
        if (IsCellCheckBox(cell.row, cell.col)) {
            ToggleCheck(cell.row, cell.col);
            return;
        }
        dragging_ = true;
    } else if (input.kind == Kind::move && dragging_ && (input.flags & plat::MK_LBUTTON)) {
        const plat::CellId cell = CellAt(p);
        if (cell.valid() && !IsCellFixed(cell.row, cell.col) && !(cell == GetFocusCell()))
            UserMoveFocus(cell.row, cell.col, true);
    } else if (input.kind == Kind::left_up || input.kind == Kind::move) {
        dragging_ = false;
    } else if (input.kind == Kind::left_double) {
        const plat::CellId cell = CellAt(p);
        if (cell.valid()) EditCell(cell.row, cell.col, 1);
    }
}

void CGridCtrl::on_key(const plat::KeyInput& input) {
    if (!input.down) return;
    if (edit_ && !edit_->ended()) {
        edit_->OnKeyDown(input.vk, plat::key_down(plat::VK_SHIFT));
        return;
    }
    const plat::CellId focus = GetFocusCell();
    if (plat::key_down(plat::VK_CONTROL)) {
        plat::Clipboard* clipboard = plat::system_clipboard();
        std::string text;
        if (input.vk == 'C' && clipboard && GetSelectedRange().valid()) clipboard->put_text(CopyText());
        if (input.vk == 'X' && clipboard && IsEditable() && GetSelectedRange().valid()) {
            clipboard->put_text(CutText());
            NotifyParent(plat::GVN_CONTENTSCHANGED);
        }
        if (input.vk == 'V' && clipboard && clipboard->get_text(text)) PasteText(text);
        if (input.vk == 'A' && GetRowCount() > GetFixedRowCount()) SelectAllCells();
        if (item()) item()->Invalidate();
        return;
    }
    if (!focus.valid()) return;
    const int first_row = GetFixedRowCount(), last_row = GetRowCount() - 1;
    const int first_col = GetFixedColumnCount(), last_col = GetColumnCount() - 1;
    const bool shift = plat::key_down(plat::VK_SHIFT);
    switch (input.vk) {
        case plat::VK_LEFT:
            UserMoveFocus(focus.row, std::max(NextShownColumn(focus.col, -1), first_col), shift);
            break;
        case plat::VK_RIGHT:
            UserMoveFocus(focus.row, std::min(NextShownColumn(focus.col, 1), last_col), shift);
            break;
        case plat::VK_UP: UserMoveFocus(std::max(focus.row - 1, first_row), focus.col, shift); break;
        case plat::VK_DOWN: UserMoveFocus(std::min(focus.row + 1, last_row), focus.col, shift); break;
        case plat::VK_PRIOR: UserMoveFocus(std::max(focus.row - visible_rows(), first_row), focus.col, shift); break;
        case plat::VK_NEXT: UserMoveFocus(std::min(focus.row + visible_rows(), last_row), focus.col, shift); break;
        case plat::VK_RETURN: EditCell(focus.row, focus.col, plat::VK_RETURN); break;
        case plat::VK_DELETE:
            if (IsCellEditable(focus.row, focus.col)) {
                SetItemText(focus.row, focus.col, std::string());
                SetModified(true);
                NotifyParent(plat::GVN_CONTENTSCHANGED);
            }
            break;
        default: break;
    }
    if (item()) item()->Invalidate();
}

void CGridCtrl::OnChar(char32_t ch) {
    if (edit_ && !edit_->ended()) {
        edit_->OnChar(ch);
    } else if (ch == U' ' && IsCellCheckBox(GetFocusCell().row, GetFocusCell().col)) {
        ToggleCheck(GetFocusCell().row, GetFocusCell().col);
    } else if (ch == U'\b') {
        EditCell(GetFocusCell().row, GetFocusCell().col, plat::VK_BACK);
    } else if (ch >= 0x20) {
        EditCell(GetFocusCell().row, GetFocusCell().col, static_cast<int>(ch));
    }
    if (item()) item()->Invalidate();
}

bool CGridCtrl::PasteText(const std::string& text) {
    const plat::CellId start = GetFocusCell();
    if (!IsCellEditable(start.row, start.col) || text.empty()) return false;
    const int original_rows = GetRowCount();
    int row = start.row, col = start.col;
    int last_row = start.row, last_col = start.col;
    bool any = false, stopped = false;
    std::string piece;
    const auto put = [&](bool at_end) {
        if (!piece.empty() && piece.back() == '\r') piece.pop_back();
        if (at_end && piece.empty()) return;
        if (IsCellEditable(row, col) && !IsCellCheckBox(row, col)) {
            SetItemText(row, col, piece == " " ? std::string() : piece);
            any = true;
            last_row = std::max(last_row, row);
            last_col = std::max(last_col, col);
        }
        piece.clear();
    };
    for (std::size_t i = 0; i < text.size() && !stopped; ++i) {
        const char ch = text[i];
        if (ch != ',' && ch != '\t' && ch != '\n') {
            piece += ch;
            continue;
        }
        put(false);
        if (ch != '\n') {
            ++col;
            continue;
        }
        ++row;
        col = start.col;
        if (row >= GetRowCount()) {
            if (paste_adds_rows_ && i + 1 < text.size())
                InsertRows(GetRowCount(), 50);
            else
                stopped = true;
        }
    }
    if (!stopped) put(true);
    if (GetRowCount() > original_rows) {
        // Rows added beyond the last pasted one go again.
        const int keep = std::max(last_row + 1, original_rows);
        if (keep < GetRowCount()) DeleteRows(keep, GetRowCount() - 1);
        if (GetRowCount() > original_rows) OnRowsPasted(original_rows);
    }
    user_moving_ = true;
    SetSelectedRange(start.row, start.col, last_row, last_col);
    user_moving_ = false;
    SetFocusCell(start.row, start.col);
    anchor_ = start;
    Relayout();
    EnsureVisible(start.row, start.col);
    OnGridStateChanged();
    NotifyParent(plat::GVN_CONTENTSCHANGED);
    if (any) SetModified(true);
    return any;
}

void CGridCtrl::on_paint(plat::Dc& dc) {
    if (!item()) return;
    dc.FillSolidRect({0, 0, item()->rect().width(), item()->rect().height()},
                     plat::GetSysColor(plat::COLOR_BTNFACE));
    PaintCells(dc);
}

void CGridCtrl::PaintCells(plat::Dc& dc) {
    const plat::Colour face = plat::GetSysColor(plat::COLOR_BTNFACE);
    const plat::Colour text = plat::GetSysColor(plat::COLOR_BTNTEXT);
    const plat::Colour shadow = plat::GetSysColor(plat::COLOR_BTNSHADOW);
    const plat::Rect cells = cells_rect();
    dc.SelectObject(font_);
    dc.SetBkMode(plat::TRANSPARENT);
    dc.FillSolidRect(cells, plat::GetSysColor(plat::COLOR_WINDOW));
    dc.SaveDC();
    dc.IntersectClipRect(cells);
    const plat::CellRange sel = GetSelectedRange();
    const int line_height = std::max(1, dc.GetTextMetrics().height);
    const int fixed_cols = GetFixedColumnCount();
    auto paint_row = [&](int r) {
        for (int c = 0; c < GetColumnCount(); ++c) {
            // The columns scrolled out of sight pass under the fixed ones.
            if (c == fixed_cols) c = std::max(c, first_visible_col_);
            if (c >= GetColumnCount()) break;
            const plat::Rect cell = CellRect(r, c);
            if (cell.left >= cells.right) break;
            if (cell.width() <= 0) continue;
            const bool fixed = IsCellFixed(r, c);
            const bool selected = sel.valid() && r >= sel.min_row && r <= sel.max_row && c >= sel.min_col &&
                                  c <= sel.max_col;
            const plat::Colour bk = GetItemBkColour(r, c);
            if (fixed)
                dc.FillSolidRect(cell, bk == plat::CLR_DEFAULT ? face : bk);
            else if (bk != plat::CLR_DEFAULT)
                dc.FillSolidRect(cell, bk);
            if (selected) dc.FillSolidRect(cell, plat::GetSysColor(plat::COLOR_HIGHLIGHT));
            const plat::Colour fg = GetItemFgColour(r, c);
            dc.SetTextColor(selected                     ? plat::GetSysColor(plat::COLOR_HIGHLIGHTTEXT)
                            : fg != plat::CLR_DEFAULT    ? fg
                                                         : plat::GetSysColor(plat::COLOR_WINDOWTEXT));
            const std::string& label = GetItemText(r, c);
            // The format's alignment across; one line is centred up and down.
            const unsigned own = GetItemFormat(r, c);
            const unsigned across = own == 0 && fixed ? plat::DT_CENTER : draw_format(own) & (plat::DT_CENTER | plat::DT_RIGHT);
            unsigned format = across | plat::DT_VCENTER | plat::DT_SINGLELINE;
            plat::Rect inner = {cell.left + 2, cell.top, cell.right - 2, cell.bottom};
            if (label.find('\n') != std::string::npos) {
                // Several lines, centred up and down as one block.
                const int lines = 1 + static_cast<int>(std::count(label.begin(), label.end(), '\n'));
                const int top = cell.top + std::max(0, (cell.height() - lines * line_height) / 2);
                inner = {inner.left, top, inner.right, cell.bottom};
                format &= ~unsigned(plat::DT_SINGLELINE | plat::DT_VCENTER);
            }
            if (IsCellCheckBox(r, c)) {
                const int side = std::min({13, cell.width() - 4, cell.height() - 4});
                const plat::Rect box{cell.left + (cell.width() - side) / 2, cell.top + (cell.height() - side) / 2,
                                     cell.left + (cell.width() - side) / 2 + side,
                                     cell.top + (cell.height() - side) / 2 + side};
                const plat::Colour ink = fg != plat::CLR_DEFAULT ? fg : plat::GetSysColor(plat::COLOR_WINDOWTEXT);
                dc.FillSolidRect(box, plat::GetSysColor(plat::COLOR_WINDOW));
                dc.SelectObject(plat::Pen(plat::PS_SOLID, 1, ink));
                dc.SelectStockObject(plat::NULL_BRUSH);
                dc.Rectangle(box);
                if (GetCellCheck(r, c)) {
                    dc.SelectObject(plat::Pen(plat::PS_SOLID, 2, ink));
                    dc.MoveTo(box.left + 3, box.top + side / 2);
                    dc.LineTo(box.left + side * 2 / 5, box.bottom - 4);
                    dc.LineTo(box.right - 3, box.top + 3);
                }
                dc.SelectObject(plat::Pen(plat::PS_SOLID, 1, shadow));
            } else if ((own & plat::GF_END_ELLIPSIS) && (format & plat::DT_SINGLELINE)) {
                dc.DrawText(fitted_with_ellipsis(dc, label, inner.width()), inner, format);
            } else {
                dc.DrawText(label, inner, format);
            }
            dc.MoveTo(cell.right - 1, cell.top);
            dc.LineTo(cell.right - 1, cell.bottom);
            dc.MoveTo(cell.left, cell.bottom - 1);
            dc.LineTo(cell.right, cell.bottom - 1);
            if (GetFocusCell() == plat::CellId{r, c}) {
                dc.SelectObject(plat::Pen(plat::PS_SOLID, 1, text));
                dc.SelectStockObject(plat::NULL_BRUSH);
                dc.Rectangle(cell.left, cell.top, cell.right - 1, cell.bottom - 1);
                dc.SelectObject(plat::Pen(plat::PS_SOLID, 1, shadow));
            }
        }
    };
    dc.SelectObject(plat::Pen(plat::PS_SOLID, 1, shadow));
    for (int r = 0; r < GetFixedRowCount() && r < GetRowCount(); ++r) paint_row(r);
    for (int r = std::max(first_visible_row_, GetFixedRowCount()); r < GetRowCount(); ++r) {
        if (CellRect(r, 0).top >= cells.bottom) break;
        paint_row(r);
    }
    if (edit_ && !edit_->ended()) {
        const plat::Rect e = edit_->rect();
        dc.FillSolidRect(e, plat::GetSysColor(plat::COLOR_WINDOW));
        dc.SelectObject(plat::Pen(plat::PS_SOLID, 1, text));
        dc.SelectStockObject(plat::NULL_BRUSH);
        dc.Rectangle(e);
        dc.SetTextColor(plat::GetSysColor(plat::COLOR_WINDOWTEXT));
        plat::Rect inner = {e.left + 2, e.top, e.right - 2, e.bottom};
        dc.DrawText(edit_->text(), inner, plat::DT_LEFT | plat::DT_VCENTER | plat::DT_SINGLELINE);
    }
    dc.RestoreDC(-1);
}

void FitWindowToGrid(plat::Dialog& dialog, const CGridCtrl& grid) {
    const plat::DlgItem* item = grid.item();
    if (!item) return;
    const plat::Size whole = grid.WholeGridSize();
    plat::Size screen{1280, 1024};
    if (plat::Toolkit* kit = plat::toolkit()) screen = kit->screen_size();
    const plat::Size now = dialog.client_size();
    const plat::Size most{std::max(now.cx, screen.cx - 80), std::max(now.cy, screen.cy - 120)};
    plat::Size client{std::min(most.cx, now.cx + std::max(0, whole.cx - item->rect().width())),
                      std::min(most.cy, now.cy + std::max(0, whole.cy - item->rect().height()))};
    // Scroll-bar room when the rows still do not all show.
    if (item->rect().height() + (client.cy - now.cy) < whole.cy)
        client.cx = std::min(most.cx, client.cx + plat::GetSystemMetrics(plat::SM_CXVSCROLL));
    if (client == now) return;
    dialog.user_resize(client);
    dialog.SetClientSize(client);
}
