#pragma once

#include <vector>

#include "plat/check_list_box.h"
#include "plat/dialog.h"

namespace plat::fake {

// A dialog holding one check list (of the class List) with three rows, the
// second disabled, and an OK button; it records the list's notifications.
template <class List>
class CheckListDialog : public Dialog {
public:
    static constexpr int kListId = 1001;

    CheckListDialog(int template_id, unsigned list_style) : Dialog(make_template(template_id, list_style)) {}

    bool OnInitDialog() override {
        list.SubclassDlgItem(kListId, this);
        for (const char* text : {" Materials", " Bolts", " Liners"}) list.AddString(text);
        list.Enable(1, false);
        return Dialog::OnInitDialog();
    }
    bool OnCommand(int id, int code) override {
        if (id == kListId) codes.push_back(code);
        return Dialog::OnCommand(id, code);
    }
    int count(int code) const {
        int n = 0;
        for (int c : codes) n += c == code ? 1 : 0;
        return n;
    }

    List list;
    std::vector<int> codes;

private:
    static DialogTemplate make_template(int template_id, unsigned list_style) {
        DialogTemplate t;
        t.id = template_id;
        t.caption = "Choose";
        t.size = {120, 80};
        t.add(ControlKind::custom, kListId, "", 5, 5, 110, 60, WS_TABSTOP | list_style).class_name = "CheckListBox";
        t.add(ControlKind::default_push_button, IDOK, "OK", 60, 66, 50, 12, WS_TABSTOP);
        return t;
    }
};

}  // namespace plat::fake
