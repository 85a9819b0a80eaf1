#include <algorithm>

#include "dialog_internal.h"
#include "plat/dialog.h"
#include "plat/gdi.h"
#include "plat/popup_list.h"

// The combo boxes that their owner draws: the list they drop, their keys
// and the wheel, as the toolkit's drop-down lists behave.
namespace plat {

bool DlgItem::owner_drawn_combo() const {
    return kind_ == ControlKind::combo_box && (style_ & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE)) != 0;
}

int DlgItem::item_height() const {
    MeasureItemStruct measure;
    measure.ctrl_id = id_;
    measure.item_id = 0;
    if (subclass_) subclass_->MeasureItem(measure);
    return std::max(1, measure.item_height);
}

void paint_owner_drawn_combo(const DlgItem& combo, Dc& dc, bool focused) {
    const Rect r = combo.GetClientRect();
    if (r.width() <= 2 || r.height() <= 2) return;
    const bool enabled = combo.IsWindowEnabled();
    dc.FillSolidRect(r, GetSysColor(COLOR_BTNSHADOW));
    const Rect inside{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
    dc.FillSolidRect(inside, GetSysColor(enabled ? COLOR_WINDOW : COLOR_BTNFACE));
    // The drop button at the right end, with its arrow.
    const int button = std::min(GetSystemMetrics(SM_CXVSCROLL), inside.width() / 2);
    const Rect arrow_box{inside.right - button, inside.top, inside.right, inside.bottom};
    dc.FillSolidRect(arrow_box, GetSysColor(COLOR_BTNFACE));
    dc.FillSolidRect({arrow_box.left, arrow_box.top, arrow_box.left + 1, arrow_box.bottom}, GetSysColor(COLOR_BTNSHADOW));
    const Colour ink = GetSysColor(enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT);
    const int cx = (arrow_box.left + 1 + arrow_box.right) / 2, cy = (arrow_box.top + arrow_box.bottom) / 2;
    for (int i = 0; i < 4; ++i) dc.FillSolidRect({cx - 3 + i, cy - 2 + i, cx + 4 - i, cy - 1 + i}, ink);
    // The selection's item in the field, drawn by its owner.
    DrawItemStruct dis;
    dis.dc = &dc;
    dis.ctrl_id = combo.GetDlgCtrlID();
    dis.item_id = combo.GetCurSel();
    dis.item_rect = {inside.left + 1, inside.top + 1, arrow_box.left - 1, inside.bottom - 1};
    dis.item_state = ODS_COMBOBOXEDIT;
    if (focused && !combo.GetDroppedState()) dis.item_state |= ODS_SELECTED | ODS_FOCUS;
    if (!enabled) dis.item_state |= ODS_DISABLED;
    if (dis.item_rect.width() <= 0 || dis.item_rect.height() <= 0) return;
    dc.SaveDC();
    dc.IntersectClipRect(dis.item_rect);
    if (combo.subclass())
        combo.subclass()->DrawItem(dis);
    else
        combo.GetParent()->OnDrawItem(dis.ctrl_id, dis);
    dc.RestoreDC(-1);
}

PopupListResult DlgItem::DropDown() {
    if (!owner_drawn_combo() || !IsWindowEnabled() || !IsWindowVisible() || dropped_) return {};
    const WindowHandle handle = handle_;
    const auto alive = [this, handle] { return window_from_handle(handle) == this; };
    parent_->notify_command(*this, CBN_DROPDOWN);
    if (!alive()) return {};
    PopupList list;
    list.count = GetCount();
    list.item_height = item_height();
    list.width = rect_.width();
    list.selection = selection_;
    list.control_height = rect_.height();
    if (dropped_height_ > 0)
        list.max_visible = std::max(1, (dropped_height_ - 2 * kPopupListFrame) / std::max(1, list.item_height));
    list.draw_item = [this, alive](Dc& dc, int index, const Rect& rect, bool hot) {
        if (!alive()) return;
        DrawItemStruct dis;
        dis.dc = &dc;
        dis.ctrl_id = id_;
        dis.item_rect = rect;
        dis.item_id = index;
        if (hot) dis.item_state |= ODS_SELECTED | ODS_FOCUS;
        if (!IsWindowEnabled()) dis.item_state |= ODS_DISABLED;
        if (subclass_)
            subclass_->DrawItem(dis);
        else
            parent_->OnDrawItem(id_, dis);
    };
    dropped_ = true;
    Invalidate();
    const Rect screen = GetWindowRect();
    const PopupListResult result = TrackPopupList(list, {screen.left, screen.bottom});
    if (!alive()) return result;
    dropped_ = false;
    Invalidate();
    parent_->notify_command(*this, CBN_CLOSEUP);
    if (!alive()) return result;
    if (result.chosen >= 0 && result.chosen < GetCount()) {
        combo_choose(result.chosen);
    } else if (subclass_ && (result.key == VK_TAB || result.key == VK_RETURN || result.key == VK_ESCAPE)) {
        subclass_->on_key(KeyInput{result.key, true, 1});
    }
    return result;
}

void DlgItem::combo_choose(int index) {
    SetCurSel(index);
    Invalidate();
    parent_->notify_command(*this, CBN_SELCHANGE);
}

void DlgItem::combo_key(const KeyInput& key) {
    if (!key.down || !IsWindowEnabled()) return;
    const bool alt = key_down(VK_MENU);
    if (key.vk == VK_F4 || (alt && (key.vk == VK_DOWN || key.vk == VK_UP))) {
        DropDown();
        return;
    }
    const int count = GetCount();
    if (count == 0) return;
    const int at = selection_;
    int to = at;
    switch (key.vk) {
        case VK_UP:
        case VK_LEFT: to = at < 0 ? 0 : at - 1; break;
        case VK_DOWN:
        case VK_RIGHT: to = at + 1; break;
        // A page is the rows a dropped list would show.
        case VK_PRIOR: to = at < 0 ? 0 : at - 29; break;
        case VK_NEXT: to = at + 29; break;
        case VK_HOME: to = 0; break;
        case VK_END: to = count - 1; break;
        default: return;
    }
    to = std::clamp(to, 0, count - 1);
    if (to != at) combo_choose(to);
}

void DlgItem::combo_wheel(const WheelInput& wheel) {
    const int count = GetCount();
    const int notches = wheel.delta / 120;
    if (!IsWindowEnabled() || count == 0 || notches == 0) return;
    const int to = std::clamp(selection_ < 0 ? 0 : selection_ - notches, 0, count - 1);
    if (to != selection_) combo_choose(to);
}

}  // namespace plat
