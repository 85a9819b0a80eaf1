#include "plat/dialog.h"

#include <algorithm>
#include <string>
#include <utility>

#include "dialog_internal.h"
#include "plat/image_list.h"

// The report-style list view, drawn by the platform: one row per item with
// its small image and a cell per column, a header unless LVS_NOCOLUMNHEADER,
// rows chosen by click, Ctrl+click (one more or one less), Shift+click (the
// rows from the anchor) and the arrow keys.
namespace plat {
namespace {

constexpr int kImageGap = 2;
constexpr int kCellPadding = 4;

bool is_list(const DlgItem& item) { return item.kind() == ControlKind::list_view; }

}  // namespace

int GetSystemMetrics(int index) { return index == SM_CXVSCROLL ? 17 : 0; }

unsigned DlgItem::SetExtendedStyle(unsigned ex_style) {
    const unsigned old = std::exchange(ex_style_, ex_style);
    Invalidate();
    return old;
}

bool DlgItem::SetItemState(int row, unsigned state, unsigned mask) {
    if (!is_list(*this)) return false;
    if (row < -1 || row >= static_cast<int>(row_info_.size())) return false;
    const bool single = (style_ & LVS_SINGLESEL) != 0;
    for (int r = 0; r < static_cast<int>(row_info_.size()); ++r) {
        RowInfo& info = row_info_[static_cast<std::size_t>(r)];
        if (r == row || row == -1) {
            info.state = (info.state & ~mask) | (state & mask);
        } else {
            // One selected row in a single-selection list, one focused row always.
            if ((mask & state & LVIS_SELECTED) && single) info.state &= ~unsigned(LVIS_SELECTED);
            if (mask & state & LVIS_FOCUSED) info.state &= ~unsigned(LVIS_FOCUSED);
        }
    }
    changed(ITEM_LIST);
    Invalidate();
    return true;
}

unsigned DlgItem::GetItemState(int row, unsigned mask) const {
    if (row < 0 || row >= static_cast<int>(row_info_.size())) return 0;
    return row_info_[static_cast<std::size_t>(row)].state & mask;
}

int DlgItem::GetSelectedCount() const {
    return static_cast<int>(std::count_if(row_info_.begin(), row_info_.end(),
                                          [](const RowInfo& info) { return (info.state & LVIS_SELECTED) != 0; }));
}

int DlgItem::GetNextItem(int start, unsigned flags) const {
    for (int r = std::max(start + 1, 0); r < static_cast<int>(row_info_.size()); ++r) {
        const unsigned state = row_info_[static_cast<std::size_t>(r)].state;
        if ((flags & LVNI_SELECTED) && !(state & LVIS_SELECTED)) continue;
        if ((flags & LVNI_FOCUSED) && !(state & LVIS_FOCUSED)) continue;
        return r;
    }
    return -1;
}

int DlgItem::GetCountPerPage() const {
    return std::max(1, (rect_.height() - 2 - list_header_height()) / std::max(1, row_height_));
}

bool DlgItem::EnsureVisible(int row) {
    if (!is_list(*this) || row < 0 || row >= static_cast<int>(rows_.size())) return false;
    const int shown = GetCountPerPage();
    if (row < top_row_)
        top_row_ = row;
    else if (row >= top_row_ + shown)
        top_row_ = row - shown + 1;
    Invalidate();
    return true;
}

bool DlgItem::GetRowRect(int row, Rect& rect) const {
    if (!is_list(*this) || row < 0 || row >= static_cast<int>(rows_.size())) return false;
    const int top = 1 + list_header_height() + (row - top_row_) * row_height_;
    rect = {1, top, std::max(1, rect_.width() - 1), top + row_height_};
    return true;
}

int DlgItem::RowFromPoint(Point point) const {
    if (!is_list(*this) || point.x < 0 || point.x >= rect_.width()) return -1;
    const int y = point.y - 1 - list_header_height();
    if (y < 0) return -1;
    const int row = y / std::max(1, row_height_) + top_row_;
    return row < static_cast<int>(rows_.size()) ? row : -1;
}

void DlgItem::scroll_rows(int delta) {
    const int last_top = std::max(0, static_cast<int>(rows_.size()) - GetCountPerPage());
    top_row_ = std::clamp(top_row_ + delta, 0, last_top);
    Invalidate();
}

void DlgItem::list_notify(int row) {
    NotifyMessage nm{handle_, id_, LVN_ITEMCHANGED, row, 0};
    long result = 0;
    const WindowHandle handle = handle_;
    if (subclass_ && subclass_->OnNotifyReflect(nm, result)) return;
    if (window_from_handle(handle) == this) parent_->OnNotify(nm, result);
}

void DlgItem::list_select_to(int row, bool extend, bool keep_others) {
    if (row < 0 || row >= static_cast<int>(rows_.size())) return;
    const bool single = (style_ & LVS_SINGLESEL) != 0;
    if (single) extend = keep_others = false;
    if (!extend || anchor_row_ < 0 || anchor_row_ >= static_cast<int>(rows_.size())) {
        extend = false;
        anchor_row_ = row;
    }
    const int low = std::min(anchor_row_, row), high = std::max(anchor_row_, row);
    for (int r = 0; r < static_cast<int>(row_info_.size()); ++r) {
        unsigned& state = row_info_[static_cast<std::size_t>(r)].state;
        const bool in_range = extend ? (r >= low && r <= high) : r == row;
        if (in_range)
            state |= LVIS_SELECTED;
        else if (!keep_others)
            state &= ~unsigned(LVIS_SELECTED);
        state = r == row ? state | LVIS_FOCUSED : state & ~unsigned(LVIS_FOCUSED);
    }
    EnsureVisible(row);
    changed(ITEM_LIST);
    Invalidate();
    list_notify(row);
}

void DlgItem::list_click(Point point, unsigned flags) {
    SetFocus();
    const int row = RowFromPoint(point);
    const bool ctrl = (flags & MK_CONTROL) != 0;
    const bool shift = (flags & MK_SHIFT) != 0;
    if (row < 0) {
        // A click below the rows lets every row go, unless Ctrl keeps them.
        if (ctrl || shift || GetSelectedCount() == 0) return;
        for (RowInfo& info : row_info_) info.state &= ~unsigned(LVIS_SELECTED);
        changed(ITEM_LIST);
        Invalidate();
        list_notify(-1);
        return;
    }
    if (ctrl && !shift && !(style_ & LVS_SINGLESEL)) {
        unsigned& state = row_info_[static_cast<std::size_t>(row)].state;
        state ^= LVIS_SELECTED;
        for (RowInfo& info : row_info_) info.state &= ~unsigned(LVIS_FOCUSED);
        state |= LVIS_FOCUSED;
        anchor_row_ = row;
        changed(ITEM_LIST);
        Invalidate();
        list_notify(row);
        return;
    }
    list_select_to(row, shift, ctrl);
}

void DlgItem::standard_key(const KeyInput& key) {
    if (owner_drawn_combo()) {
        combo_key(key);
        return;
    }
    if (!is_list(*this) || !key.down || rows_.empty()) return;
    const int focus = std::max(0, GetNextItem(-1, LVNI_FOCUSED));
    int to = focus;
    switch (key.vk) {
        case VK_UP: to = focus - 1; break;
        case VK_DOWN: to = focus + 1; break;
        case VK_PRIOR: to = focus - GetCountPerPage(); break;
        case VK_NEXT: to = focus + GetCountPerPage(); break;
        case VK_HOME: to = 0; break;
        case VK_END: to = static_cast<int>(rows_.size()) - 1; break;
        default: return;
    }
    to = std::clamp(to, 0, static_cast<int>(rows_.size()) - 1);
    list_select_to(to, key_down(VK_SHIFT), false);
}

void DlgItem::standard_wheel(const WheelInput& wheel) {
    if (owner_drawn_combo()) {
        combo_wheel(wheel);
        return;
    }
    // Three rows a notch, as the toolkit's lists scroll.
    if (is_list(*this)) scroll_rows(-wheel.delta / 120 * 3);
}

void paint_list_view(const DlgItem& list, Dc& dc) {
    const Rect client{0, 0, list.rect().width(), list.rect().height()};
    const bool enabled = list.IsWindowEnabled();
    dc.FillSolidRect(client, GetSysColor(enabled ? COLOR_WINDOW : COLOR_BTNFACE));
    dc.SelectObject(dialog_font());
    dc.SetBkMode(TRANSPARENT);
    const int header = list.list_header_height();
    const int row_height = list.list_row_height();
    const auto& columns = list.columns();
    const ImageList* images = list.GetImageList(LVSIL_SMALL);
    const int image_width = images && images->created() ? images->image_size().cx : 0;
    if (header > 0) {
        int left = 1;
        for (const DlgItem::Column& column : columns) {
            Rect cell{left, 1, left + column.width, 1 + header};
            dc.FillSolidRect(cell, GetSysColor(COLOR_BTNFACE));
            dc.FillSolidRect({cell.right - 1, cell.top, cell.right, cell.bottom}, GetSysColor(COLOR_BTNSHADOW));
            dc.FillSolidRect({cell.left, cell.bottom - 1, cell.right, cell.bottom}, GetSysColor(COLOR_BTNSHADOW));
            dc.SetTextColor(GetSysColor(COLOR_BTNTEXT));
            Rect text{cell.left + kCellPadding, cell.top, cell.right - kCellPadding, cell.bottom};
            dc.DrawText(column.heading, text, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
            left = cell.right;
        }
    }
    dc.SaveDC();
    dc.IntersectClipRect({1, 1 + header, client.right - 1, client.bottom - 1});
    const bool focused = list.GetParent() && list.GetParent()->GetFocus() == &list;
    const bool show_selection = focused || (list.GetStyle() & LVS_SHOWSELALWAYS);
    const bool full_row = (list.GetExtendedStyle() & LVS_EX_FULLROWSELECT) != 0;
    for (int r = list.GetTopIndex(); r < list.GetItemCount(); ++r) {
        Rect row;
        list.GetRowRect(r, row);
        if (row.top >= client.bottom) break;
        const bool selected = show_selection && list.GetItemState(r, LVIS_SELECTED);
        // Without the focus the selection shows in the face colour.
        const Colour highlight = GetSysColor(focused ? COLOR_HIGHLIGHT : COLOR_BTNFACE);
        const Colour text_colour = !enabled            ? GetSysColor(COLOR_GRAYTEXT)
                                   : selected && focused ? GetSysColor(COLOR_HIGHLIGHTTEXT)
                                                         : GetSysColor(COLOR_WINDOWTEXT);
        int left = 1;
        for (std::size_t c = 0; c < std::max<std::size_t>(1, columns.size()); ++c) {
            const int width = c < columns.size() ? columns[c].width : row.width();
            Rect cell{left, row.top, left + width, row.bottom};
            int text_left = cell.left + kCellPadding;
            if (c == 0 && image_width > 0) {
                const int image = list.GetItemImage(r);
                if (image >= 0)
                    images->Draw(dc, image,
                                 {cell.left + kImageGap, row.top + (row_height - images->image_size().cy) / 2});
                text_left = cell.left + kImageGap + image_width + kImageGap;
            }
            if (selected && (full_row || c == 0))
                dc.FillSolidRect({c == 0 ? text_left - 2 : cell.left, cell.top, cell.right, cell.bottom}, highlight);
            dc.SetTextColor(selected && (full_row || c == 0) ? text_colour
                                                             : GetSysColor(enabled ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT));
            Rect text{text_left, cell.top, cell.right - kCellPadding, cell.bottom};
            dc.DrawText(list.GetItemText(r, static_cast<int>(c)), text,
                        DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
            left = cell.right;
        }
        if (focused && list.GetItemState(r, LVIS_FOCUSED)) {
            dc.SelectObject(Pen(PS_DOT, 1, GetSysColor(COLOR_WINDOWTEXT)));
            dc.SelectStockObject(NULL_BRUSH);
            dc.Rectangle(row.left, row.top, row.right, row.bottom);
        }
    }
    dc.RestoreDC(-1);
    // The sunken border of the toolkit's list.
    dc.FillSolidRect({0, 0, client.right, 1}, GetSysColor(COLOR_BTNSHADOW));
    dc.FillSolidRect({0, 0, 1, client.bottom}, GetSysColor(COLOR_BTNSHADOW));
    dc.FillSolidRect({0, client.bottom - 1, client.right, client.bottom}, GetSysColor(COLOR_BTNHIGHLIGHT));
    dc.FillSolidRect({client.right - 1, 0, client.right, client.bottom}, GetSysColor(COLOR_BTNHIGHLIGHT));
}

}  // namespace plat
