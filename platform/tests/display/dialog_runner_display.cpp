// A dialog shown by the wx runner and played through its widgets: the
// values typed and clicked reach the model's data exchange, a bad value
// keeps the dialog open, and the results come back from DoModal. A control
// drawn by its own code (a check list) takes a real click.
#include <unistd.h>

#include <cstdio>
#include <string>

#include "plat/check_list_box.h"
#include "plat/dialog.h"
#include "platform/src/wx/dialog_runner.h"
#include "platform/src/wx/wx_test_window.h"
#include "platform/testing/display_checks.h"

namespace {

enum : int { IDC_FACTOR = 1001, IDC_SHOW = 1002, IDC_NAME = 1003, IDC_LAYERS = 1004 };

class FactorDialog : public plat::Dialog {
public:
    FactorDialog() : plat::Dialog(make()) {}

    bool OnInitDialog() override {
        layers.SubclassDlgItem(IDC_LAYERS, this);
        layers.AddString("Boundaries");
        layers.AddString("Mesh");
        return plat::Dialog::OnInitDialog();
    }

    void DoDataExchange(plat::DataExchange* pDX) override {
        plat::DDX_Text(pDX, IDC_FACTOR, factor);
        plat::DDV_MinMaxDouble(pDX, factor, 0.5, 10);
        plat::DDX_Check(pDX, IDC_SHOW, show);
        plat::DDX_Text(pDX, IDC_NAME, name);
    }

    double factor = 1;
    int show = 0;
    std::string name = "grid";
    plat::CheckListBox layers;

private:
    static plat::DialogTemplate make() {
        plat::DialogTemplate t;
        t.id = 3900;
        t.caption = "Factor";
        t.size = {160, 116};
        t.add(plat::ControlKind::static_text, -1, "&Factor:", 8, 10, 40, 8);
        t.add(plat::ControlKind::edit, IDC_FACTOR, "", 50, 8, 60, 12);
        t.add(plat::ControlKind::check_box, IDC_SHOW, "&Show", 8, 26, 60, 10);
        t.add(plat::ControlKind::edit, IDC_NAME, "", 50, 40, 60, 12);
        t.add(plat::ControlKind::custom, IDC_LAYERS, "", 8, 58, 100, 30, plat::WS_TABSTOP).class_name = "CheckListBox";
        t.add(plat::ControlKind::default_push_button, plat::IDOK, "OK", 50, 96, 50, 14);
        t.add(plat::ControlKind::push_button, plat::IDCANCEL, "Cancel", 105, 96, 50, 14);
        return t;
    }
};

using plat::fake::check;

int run() {
    FactorDialog accepted;
    std::string shown_factor;
    plat::set_wx_dialog_script([&](plat::WxDialogUser& user) {
        shown_factor = user.widget_text(IDC_FACTOR);
        user.type(IDC_FACTOR, "2.5");
        user.click(IDC_SHOW);
        // A click on the second row's check box, through the display server.
        plat::wx::pump_events(200);
        const plat::Rect list = accepted.GetDlgItem(IDC_LAYERS)->rect();
        const int row = accepted.layers.GetItemHeight();
        plat::wx::move_mouse(accepted.dialog_host()->client_to_screen({list.left + 5, list.top + row + row / 2}));
        plat::wx::press_left();
        plat::wx::release_left();
        user.click(plat::IDOK);
    });
    check(accepted.DoModal() == plat::IDOK, "OK ends the dialog with IDOK");
    check(shown_factor == "1", "the widget shows the loaded value");
    check(accepted.factor == 2.5, "the typed value is saved");
    check(accepted.show == 1, "the clicked check box is saved");
    check(accepted.name == "grid", "an untouched edit keeps its value");
    check(accepted.layers.GetCheck(1) == plat::BST_CHECKED && accepted.layers.GetCheck(0) == plat::BST_UNCHECKED,
          "a click on a check list's box checks its row");

    FactorDialog refused;
    bool stayed_open = false;
    plat::set_wx_dialog_script([&](plat::WxDialogUser& user) {
        user.type(IDC_FACTOR, "20");
        user.click(plat::IDOK);
        stayed_open = user.widget_text(IDC_FACTOR) == "20";
        user.click(plat::IDCANCEL);
    });
    check(refused.DoModal() == plat::IDCANCEL, "Cancel after a refused value");
    check(stayed_open, "an out-of-range value keeps the dialog open");
    return plat::fake::failed_checks() == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    alarm(60);  // an unattended run must never hang
    const int code = plat::run_with_wx_dialogs(argc, argv, run);
    std::fprintf(stderr, "dialog runner display test: %s\n", code == 0 ? "passed" : "failed");
    return code;
}
