#include "framework/cad/controls/multi_check_list_box.h"

#include <vector>

bool CMultiCheckListBox::on_check_box(plat::Point point) const {
    bool outside = true;
    const int index = ItemFromPoint(point, outside);
    if (outside) return false;
    plat::Rect rect;
    GetItemRect(index, rect);
    return point.x >= rect.left && point.x < rect.left + check_box_width();
}

std::vector<int> CMultiCheckListBox::checks() const {
    std::vector<int> states(static_cast<std::size_t>(GetCount()));
    for (int i = 0; i < GetCount(); ++i) states[static_cast<std::size_t>(i)] = GetCheck(i);
    return states;
}

void CMultiCheckListBox::notify_change(const std::vector<int>& before) {
    if (!item() || !GetParent()) return;
    for (int i = 0; i < GetCount() && i < static_cast<int>(before.size()); ++i) {
        if (GetCheck(i) == before[static_cast<std::size_t>(i)]) continue;
        plat::NotifyMessage message;
        message.from = GetSafeHwnd();
        message.id_from = GetDlgCtrlID();
        message.code = kCheckChanged;
        message.item = i;
        message.new_state = static_cast<unsigned>(GetCheck(i));
        long result = 0;
        GetParent()->OnNotify(message, result);
        return;
    }
}

void CMultiCheckListBox::OnLButtonDown(unsigned flags, plat::Point point) {
    if (!on_check_box(point)) {
        plat::CheckListBox::OnLButtonDown(flags, point);
        return;
    }
    const std::vector<int> before = checks();
    plat::CheckListBox::OnLButtonDown(flags, point);
    notify_change(before);
}

void CMultiCheckListBox::OnLButtonDblClk(unsigned flags, plat::Point point) {
    if (on_check_box(point))
        OnLButtonDown(flags, point);
    else
        plat::CheckListBox::OnLButtonDblClk(flags, point);
}

void CMultiCheckListBox::on_key(const plat::KeyInput& input) {
    if (!input.down || input.vk != plat::VK_SPACE) {
        plat::CheckListBox::on_key(input);
        return;
    }
    const std::vector<int> before = checks();
    plat::CheckListBox::on_key(input);
    notify_change(before);
}
