#include "framework/cad/controls/grid_cells.h"

#include <algorithm>

#include "framework/cad/controls/dialog_utils.h"
#include "framework/cad/controls/grid_ctrl.h"
#include "plat/message_box.h"
#include "plat/text.h"

bool GridValidateNumericCell(plat::GridModel& grid, int row, int col, double& value, bool report) {
    if (ParseDouble(grid.GetItemText(row, col), value)) return true;
    if (!report) return false;
    // A grid window opens the cell for editing again.
    if (auto* window = dynamic_cast<CGridCtrl*>(&grid))
        window->ReportCellError(row, col, "Please, enter a numerical value");
    else
        ShowGridInputError(grid, row, col, "Please, enter a numerical value");
    return false;
}

void ShowGridInputError(plat::GridModel& grid, int row, int col, const std::string& message,
                        const GridErrorHook& open_edit) {
    grid.EnsureVisible(row, col);
    grid.ClearSelection();
    grid.SetFocusCell(row, col);
    plat::message_box(message, "Input Error", plat::MB_OK | plat::MB_ICONWARNING);
    if (open_edit) open_edit(grid, row, col);
}

int GridCompareNumeric(const std::string& a, const std::string& b) {
    double x = 0, y = 0;
    const bool ax = ParseDouble(a, x);
    const bool by = ParseDouble(b, y);
    if (!ax && !by) return a < b ? -1 : (b < a ? 1 : 0);
    // A text that is no number counts as the number it begins with.
    if (!ax) x = plat::parse_double(a.c_str());
    if (!by) y = plat::parse_double(b.c_str());
    return x < y ? -1 : (y < x ? 1 : 0);
}

CGridInPlaceEdit::CGridInPlaceEdit(plat::Rect rect, int row, int col, std::string text, int first_char,
                                   int right_edge, Measure measure, Ended ended)
    : rect_(rect),
      row_(row),
      col_(col),
      text_(std::move(text)),
      right_edge_(right_edge),
      measure_(std::move(measure)),
      on_end_(std::move(ended)) {
    const int n = static_cast<int>(text_.size());
    if (first_char == 1 || first_char == plat::VK_RETURN) {
        sel_start_ = sel_end_ = n;
    } else if (first_char == plat::VK_BACK) {
        sel_start_ = sel_end_ = n;
        Type(U'\b');
    } else if (first_char >= plat::VK_SPACE && first_char <= plat::VK_DOWN) {
        sel_start_ = 0;
        sel_end_ = n;
    } else {
        sel_start_ = 0;
        sel_end_ = n;
        Type(static_cast<char32_t>(first_char));
    }
}

bool CGridInPlaceEdit::OnKeyDown(int vk, bool shift) {
    if (ended_) return false;
    switch (vk) {
        case plat::VK_PRIOR:
        case plat::VK_NEXT:
        case plat::VK_UP:
        case plat::VK_DOWN:
        case plat::VK_ESCAPE:
        case plat::VK_TAB:
        case plat::VK_RETURN:
            last_key_ = vk;
            End();
            return true;
        case plat::VK_LEFT:
        case plat::VK_RIGHT: {
            const bool no_selection = sel_start_ == sel_end_;
            const int at = vk == plat::VK_LEFT ? 0 : static_cast<int>(text_.size());
            if (!shift && (text_.empty() || (no_selection && sel_start_ == at))) {
                last_key_ = vk;
                End();
                return true;
            }
            const int caret = vk == plat::VK_LEFT ? std::max(0, (no_selection ? sel_start_ : sel_start_ + 1) - 1)
                                                  : std::min(static_cast<int>(text_.size()),
                                                             (no_selection ? sel_end_ : sel_end_ - 1) + 1);
            sel_start_ = sel_end_ = caret;
            return false;
        }
        default: return false;
    }
}

void CGridInPlaceEdit::OnChar(char32_t ch) {
    if (ended_ || ch == U'\t' || ch == U'\r' || ch == U'\n' || ch == 0x1B) return;
    Type(ch);
}

void CGridInPlaceEdit::Type(char32_t ch) {
    const int lo = std::min(sel_start_, sel_end_), hi = std::max(sel_start_, sel_end_);
    if (ch == U'\b') {
        if (lo != hi) {
            text_.erase(lo, hi - lo);
            sel_start_ = sel_end_ = lo;
        } else if (lo > 0) {
            int from = lo - 1;
            while (from > 0 && (static_cast<unsigned char>(text_[from]) & 0xC0) == 0x80) --from;
            text_.erase(from, lo - from);
            sel_start_ = sel_end_ = from;
        }
    } else {
        std::string piece;
        plat::append_utf8(piece, ch);
        text_.replace(lo, hi - lo, piece);
        sel_start_ = sel_end_ = lo + static_cast<int>(piece.size());
    }
    Grow();
}

void CGridInPlaceEdit::Grow() {
    const int wanted = rect_.left + (measure_ ? measure_(text_) : 0) + 5;
    if (wanted > rect_.right) rect_.right = std::min(wanted, std::max(rect_.right, right_edge_));
}

void CGridInPlaceEdit::End() {
    if (ended_) return;
    ended_ = true;
    if (on_end_) on_end_(row_, col_, text_, last_key_);
}
