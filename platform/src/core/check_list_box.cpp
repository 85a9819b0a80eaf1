/*
 * Implements a scrolling list whose rows each carry a text, a check state and an enabled flag.
 * Mouse and key input ends in SetCurSel or UserToggle, and the parent hears of the change through
 * Notify, while the public setters change state and repaint without notifying. The methods share
 * rows_, selection_, which is LB_ERR or the index of a row, and top_, the first row drawn.
 * GetItemRect and ItemFromPoint convert between rows and client coordinates from the same top_ and
 * item_height_, so painting and hit testing agree.
 */
#include "plat/check_list_box.h"

#include <algorithm>

#include "plat/gdi.h"

namespace plat {

int CheckListBox::AddString(const std::string& text) { return InsertString(-1, text); }

int CheckListBox::InsertString(int index, const std::string& text) {
    // An index outside 0 to GetCount() means append, which is how AddString's -1 reaches the end.
    if (index < 0 || index > GetCount()) index = GetCount();
    rows_.insert(rows_.begin() + index, Row{text});
    // Keeps the same row selected when it moves down: with row 1 selected, an insert at 1 makes it
    // row 2. LB_ERR is -1 and index is at least 0 by now, so an empty selection stays empty.
    if (selection_ >= index) ++selection_;
    Redraw();
    return index;
}

int CheckListBox::DeleteString(int index) {
    if (index < 0 || index >= GetCount()) return LB_ERR;
    rows_.erase(rows_.begin() + index);
    // Deleting the selected row clears the selection, and deleting one above it shifts the index:
    // with row 4 selected, deleting row 1 leaves 3. The parent is not notified in either case.
    if (selection_ == index)
        selection_ = LB_ERR;
    else if (selection_ > index)
        --selection_;
    // The inner max keeps the upper bound at 0 once the last row is gone; std::clamp must not be
    // given a bound of -1 below its lower bound of 0.
    top_ = std::clamp(top_, 0, std::max(0, GetCount() - 1));
    Redraw();
    return GetCount();
}

void CheckListBox::ResetContent() {
    rows_.clear();
    selection_ = LB_ERR;
    top_ = 0;
    Redraw();
}

std::string CheckListBox::GetText(int index) const {
    return index >= 0 && index < GetCount() ? rows_[index].text : std::string();
}

int CheckListBox::SetCurSel(int index) {
    selection_ = index >= 0 && index < GetCount() ? index : LB_ERR;
    if (selection_ != LB_ERR) {
        // Scrolls only as far as needed to show the row. With top_ 0 and five visible rows,
        // selecting row 7 sets top_ to 3, so rows 3 to 7 show.
        if (selection_ < top_)
            top_ = selection_;
        else if (selection_ >= top_ + visible_rows())
            top_ = selection_ - visible_rows() + 1;
    }
    Redraw();
    // LB_ERR also after clearing with -1, as the list box answers.
    return selection_;
}

void CheckListBox::SetCheck(int index, int check) {
    if (index < 0 || index >= GetCount()) return;
    // The highest accepted state depends on the style, so BST_INDETERMINATE given to a two-state
    // list is stored as BST_CHECKED.
    const int top = check_style_ == BS_AUTO3STATE ? BST_INDETERMINATE : BST_CHECKED;
    rows_[index].check = std::clamp(check, static_cast<int>(BST_UNCHECKED), top);
    Redraw();
}

int CheckListBox::GetCheck(int index) const {
    return index >= 0 && index < GetCount() ? rows_[index].check : BST_UNCHECKED;
}

void CheckListBox::Enable(int index, bool enabled) {
    if (index < 0 || index >= GetCount()) return;
    rows_[index].enabled = enabled;
    Redraw();
}

bool CheckListBox::IsEnabled(int index) const { return index >= 0 && index < GetCount() && rows_[index].enabled; }

void CheckListBox::SetItemHeight(int height) {
    // The lower limit also keeps item_height_ from being zero, since visible_rows and
    // ItemFromPoint divide by it.
    item_height_ = std::max(height, 8);
    Redraw();
}

void CheckListBox::SetTopIndex(int index) {
    // Stops where the last page is full: ten rows with four visible allow top_ up to 6. A list
    // shorter than the page stays at 0.
    top_ = std::clamp(index, 0, std::max(0, GetCount() - visible_rows()));
    Redraw();
}

int CheckListBox::visible_rows() const {
    if (!item()) return std::max(1, GetCount());
    // A partly visible last row is not counted. The minimum of one matters to SetCurSel, which
    // with zero would scroll past the row it has just selected.
    return std::max(1, item()->rect().height() / item_height_);
}

int CheckListBox::GetItemRect(int index, Rect& rect) const {
    if (index < 0 || index >= GetCount()) return LB_ERR;
    const int width = item() ? item()->rect().width() : 0;
    // Relative to the scroll position, so rows above top_ get negative coordinates. With top_ 3
    // and a height of 16, row 5 spans 32 to 48.
    const int top = (index - top_) * item_height_;
    rect = {0, top, width, top + item_height_};
    return 0;
}

int CheckListBox::ItemFromPoint(Point point, bool& outside) const {
    // The returned 0 is no valid row here, so callers must test outside before using the index.
    if (GetCount() == 0) {
        outside = true;
        return 0;
    }
    // Negative y is handled apart because integer division rounds toward zero: -5 / 16 is 0 and
    // would hit the top row.
    const int row = top_ + (point.y < 0 ? -1 : point.y / item_height_);
    outside = row < 0 || row >= GetCount();
    return std::clamp(row, 0, GetCount() - 1);
}

void CheckListBox::UserToggle(int index) {
    if (!IsEnabled(index)) return;
    int& check = rows_[index].check;
    // Three-state boxes cycle through the third state, as the toolkit's do.
    if (check_style_ == BS_AUTO3STATE)
        check = (check + 1) % 3;
    else
        check = check == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED;
    Redraw();
    // Sent after the new state is stored, so a parent that calls GetCheck from its handler reads
    // the new value. The reference into rows_ is not used after this point, as the handler may
    // change the rows.
    Notify(CLBN_CHKCHANGE);
}

void CheckListBox::Notify(int code) {
    if (item() && GetParent()) GetParent()->notify_command(*item(), code);
}

void CheckListBox::OnLButtonDown(unsigned, Point point) { ListClick(point); }

// The second press of a quick pair arrives as a double click; handling it as a click lets fast
// clicking toggle the box each time.
void CheckListBox::OnLButtonDblClk(unsigned, Point point) { ListClick(point); }

void CheckListBox::ListClick(Point point) {
    if (item()) item()->SetFocus();
    bool outside = true;
    const int index = ItemFromPoint(point, outside);
    // A disabled row cannot be selected by mouse. The keys can still move onto it, but UserToggle
    // then refuses the space bar.
    if (outside || !IsEnabled(index)) return;
    // Selection comes before the toggle, so a click on the box of another row can send
    // LBN_SELCHANGE and then CLBN_CHKCHANGE. Only the first depends on LBS_NOTIFY.
    if (index != selection_) {
        SetCurSel(index);
        if (item() && (item()->GetStyle() & LBS_NOTIFY)) Notify(LBN_SELCHANGE);
    }
    Rect rect;
    GetItemRect(index, rect);
    if (point.x >= rect.left && point.x < rect.left + check_box_width()) UserToggle(index);
}

void CheckListBox::on_mouse(const MouseInput& input) {
    if (input.kind == MouseInput::Kind::left_down)
        OnLButtonDown(input.flags, input.point);
    else if (input.kind == MouseInput::Kind::left_double)
        OnLButtonDblClk(input.flags, input.point);
}

void CheckListBox::on_key(const KeyInput& input) {
    if (!input.down || GetCount() == 0) return;
    // With nothing selected this is -1, and both up and down then arrive at row 0 through their
    // limits.
    int next = selection_;
    switch (input.vk) {
        case VK_SPACE:
            if (selection_ != LB_ERR) UserToggle(selection_);
            return;
        case VK_UP: next = std::max(0, selection_ - 1); break;
        case VK_DOWN: next = std::min(GetCount() - 1, selection_ + 1); break;
        case VK_HOME: next = 0; break;
        case VK_END: next = GetCount() - 1; break;
        default: return;
    }
    if (next != selection_) {
        SetCurSel(next);
        if (item() && (item()->GetStyle() & LBS_NOTIFY)) Notify(LBN_SELCHANGE);
    }
}

// A delta of 120 moves three rows, and a positive one moves toward the start; SetTopIndex limits
// the result.
void CheckListBox::on_wheel(const WheelInput& input) { SetTopIndex(top_ - input.delta / 120 * 3); }

void CheckListBox::Redraw() {
    if (item()) item()->Invalidate();
}

void CheckListBox::on_paint(Dc& dc) {
    if (!item()) return;
    const Rect all{0, 0, item()->rect().width(), item()->rect().height()};
    const bool enabled = item()->IsWindowEnabled();
    dc.FillSolidRect(all, GetSysColor(enabled ? COLOR_WINDOW : COLOR_BTNFACE));
    dc.SelectObject(dialog_font());
    dc.SetBkMode(TRANSPARENT);
    const int box = std::max(6, check_box_width() - 2);
    for (int i = top_; i < GetCount(); ++i) {
        Rect row;
        GetItemRect(i, row);
        // Rows follow each other downward, so the first one starting below the area ends the loop.
        // A row cut off by the edge is still drawn.
        if (row.top >= all.bottom) break;
        const Row& r = rows_[i];
        const bool selected = i == selection_;
        // Starts right of the check box, so the selection colour never covers the box.
        const Rect text_rect{row.left + check_box_width() + 2, row.top, row.right, row.bottom};
        if (selected) dc.FillSolidRect(text_rect, GetSysColor(COLOR_HIGHLIGHT));
        const Colour ink = !enabled || !r.enabled ? GetSysColor(COLOR_GRAYTEXT)
                                                   : GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT);
        const int bx = row.left + 2, by = row.top + (item_height_ - box) / 2;
        dc.FillSolidRect({bx, by, bx + box, by + box}, GetSysColor(COLOR_WINDOW));
        dc.SelectObject(Pen(PS_SOLID, 1, GetSysColor(r.enabled ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT)));
        // Without a brush, Rectangle draws only the outline and keeps the background filled above.
        dc.SelectStockObject(NULL_BRUSH);
        dc.Rectangle(bx, by, bx + box, by + box);
        if (r.check == BST_CHECKED) {
            // A tick drawn as two strokes, two pixels thick.
            for (int t = 0; t < 2; ++t) {
                // For a box of 12 the first stroke runs from (2, 5) to (5, 9) and up to (10, 1),
                // relative to the box corner; the second lies one pixel lower.
                dc.MoveTo(bx + 2, by + box / 2 + t - 1);
                dc.LineTo(bx + box / 2 - 1, by + box - 3 + t);
                dc.LineTo(bx + box - 2, by + 1 + t);
            }
        } else if (r.check == BST_INDETERMINATE) {
            dc.FillSolidRect({bx + 3, by + 3, bx + box - 3, by + box - 3}, GetSysColor(COLOR_GRAYTEXT));
        }
        dc.SetTextColor(ink);
        Rect inner{text_rect.left + 2, text_rect.top, text_rect.right - 2, text_rect.bottom};
        dc.DrawText(r.text, inner, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    }
}

}  // namespace plat
