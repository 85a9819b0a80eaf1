#pragma once

#include <vector>

#include "plat/check_list_box.h"

// A check list that tells its parent which row's check the user changed, by
// a click on the row's box (a double click there counts twice) or by the
// space bar: a WM_NOTIFY with the list's id, code kCheckChanged, the row as
// item and its new check as new_state. It subclasses a dialog's custom
// control.
class CMultiCheckListBox : public plat::CheckListBox {
public:
    static constexpr int kCheckChanged = 0;

    CMultiCheckListBox() = default;

    void on_key(const plat::KeyInput& input) override;

protected:
    void OnLButtonDown(unsigned flags, plat::Point point) override;
    void OnLButtonDblClk(unsigned flags, plat::Point point) override;

private:
    // Whether the point lies on a row's check box.
    bool on_check_box(plat::Point point) const;
    std::vector<int> checks() const;
    // The first row whose check differs from before, told to the parent.
    void notify_change(const std::vector<int>& before);
};
