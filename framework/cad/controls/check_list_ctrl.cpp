#include "framework/cad/controls/check_list_ctrl.h"

namespace {

constexpr unsigned kCheckedImage = plat::INDEXTOSTATEIMAGEMASK(2);

bool is_checked(unsigned state) { return (state & plat::LVIS_STATEIMAGEMASK) == kCheckedImage; }

}  // namespace

void CCheckListCtrl::set_state(int row, unsigned state, unsigned mask) {
    in_update_ = true;
    if (item()) item()->SetItemState(row, state, mask);
    in_update_ = false;
}

bool CCheckListCtrl::OnNotifyReflect(plat::NotifyMessage& message, long& result) {
    (void)result;
    if (message.code != plat::LVN_ITEMCHANGED) return false;
    if (in_update_) return true;
    if (message.sub_item != 0 || !(message.changed & plat::LVIF_STATE)) return false;
    const bool selected_now = (message.new_state & plat::LVIS_SELECTED) && !(message.old_state & plat::LVIS_SELECTED);
    if (selected_now) {
        set_state(message.item, 0, plat::LVIS_SELECTED);
        return false;
    }
    if (is_checked(message.old_state) == is_checked(message.new_state)) return true;
    set_state(message.item, plat::LVIS_FOCUSED, plat::LVIS_FOCUSED);
    return false;
}

void CCheckListCtrl::on_mouse(const plat::MouseInput& input) {
    plat::DlgItem* list = item();
    if (input.kind != plat::MouseInput::Kind::left_down || !list) {
        Default();
        return;
    }
    int row = -1, column = -1;
    const unsigned part = list->SubItemHitTest(input.point, row, column);
    const bool on_row = row >= 0 && (part & (plat::LVHT_ONITEMICON | plat::LVHT_ONITEMLABEL));
    if (!on_row) {
        // The check box itself is the list's own to toggle.
        Default();
        return;
    }
    const unsigned before = list->GetItemState(row, ~0u);
    Default();
    if (item() != list) return;
    list->SetCheckState(row, !is_checked(before));
    // The list tells nothing of the program's changes: the toggle is told
    // as the user's, through the rules above.
    plat::NotifyMessage message;
    message.from = list->GetSafeHwnd();
    message.id_from = list->GetDlgCtrlID();
    message.code = plat::LVN_ITEMCHANGED;
    message.pos = message.item = row;
    message.changed = plat::LVIF_STATE;
    message.old_state = before;
    message.new_state = list->GetItemState(row, ~0u);
    long result = 0;
    if (!OnNotifyReflect(message, result) && GetParent()) GetParent()->OnNotify(message, result);
}

void CCheckListCtrl::on_key(const plat::KeyInput& key) {
    if (item()) item()->standard_key(key);
}
