#pragma once

#include "plat/check_list_box.h"

// A check list whose rows toggle their check on a click anywhere in the row,
// not only on the small check box. It subclasses a dialog's custom control.
class CClickCheckListBox : public plat::CheckListBox {
public:
    CClickCheckListBox() = default;

protected:
    void OnLButtonDown(unsigned flags, plat::Point point) override;
};
