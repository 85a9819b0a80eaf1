#pragma once

#include "plat/dialog.h"

// A list view with check boxes (LVS_EX_CHECKBOXES) in which no row stays
// selected: checking is the only state the user changes. A click on a row's
// label or image toggles its check too. The parent hears of a row's check
// that changed (LVN_ITEMCHANGED), and of nothing the list does to undo a
// selection. It subclasses a dialog's list view.
class CCheckListCtrl : public plat::ControlWnd {
public:
    CCheckListCtrl() = default;

    // The reflected LVN_ITEMCHANGED: true keeps it from the parent.
    bool OnNotifyReflect(plat::NotifyMessage& message, long& result) override;
    void on_mouse(const plat::MouseInput& input) override;
    // The list's own keys: the arrows move the selection, Space checks.
    void on_key(const plat::KeyInput& key) override;

    bool in_update() const { return in_update_; }

private:
    // The list's own state change, which it is not to hear of again.
    void set_state(int row, unsigned state, unsigned mask);

    bool in_update_ = false;
};
