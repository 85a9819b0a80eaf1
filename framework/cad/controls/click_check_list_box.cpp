#include "framework/cad/controls/click_check_list_box.h"

void CClickCheckListBox::OnLButtonDown(unsigned flags, plat::Point point) {
    bool outside = true;
    const int index = ItemFromPoint(point, outside);
    if (!outside && IsEnabled(index)) {
        plat::Rect rect;
        GetItemRect(index, rect);
        // The list's own handling toggles a click on the box itself.
        const int box = rect.height() - 4;
        if (point.x < rect.left || point.x >= rect.left + box) {
            SetCheck(index, GetCheck(index) == plat::BST_CHECKED ? plat::BST_UNCHECKED : plat::BST_CHECKED);
            // The dialog hears of it as of a click on the box.
            Notify(plat::CLBN_CHKCHANGE);
        }
    }
    plat::CheckListBox::OnLButtonDown(flags, point);
}
