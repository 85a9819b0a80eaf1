// A list view, a tab strip and a drop-down list shown by the wx runner and
// chosen from as a user does: the list's rows by clicks with Ctrl and Shift
// held, a tab by a click on it, an item of the list from its widget. The
// list is drawn by our code; what it shows follows the choice.
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "plat/dialog.h"
#include "plat/image.h"
#include "plat/image_list.h"
#include "platform/src/wx/dialog_runner.h"
#include "platform/src/wx/wx_test_window.h"
#include "platform/testing/display_checks.h"

namespace {

using plat::fake::check;

enum : int { IDC_LIST = 1301, IDC_TABS = 1302, IDC_KIND = 1303 };

class ChooserDialog : public plat::Dialog {
public:
    ChooserDialog() : plat::Dialog(make()) {}

    bool OnInitDialog() override {
        images.Create(16, 16, plat::ImageList::ILC_COLOR16 | plat::ImageList::ILC_MASK, 0, 1);
        images.Add(plat::Image(16, 16, plat::rgb(0, 160, 0)), plat::rgb(255, 255, 255));
        plat::DlgItem* list = GetDlgItem(IDC_LIST);
        list->SetImageList(&images);
        list->SetExtendedStyle(plat::LVS_EX_FULLROWSELECT);
        list->InsertColumn(0, "Joint Name", 150);
        for (int i = 0; i < 5; ++i) list->InsertItem(i, "Joint " + std::to_string(i + 1), 0);
        plat::DlgItem* tabs = GetDlgItem(IDC_TABS);
        tabs->InsertItem(0, "First");
        tabs->InsertItem(1, "Second");
        plat::DlgItem* kind = GetDlgItem(IDC_KIND);
        for (const char* k : {"None", "Mohr-Coulomb", "Barton-Bandis"}) kind->AddString(k);
        kind->SetCurSel(0);
        return plat::Dialog::OnInitDialog();
    }

    bool OnCommand(int id, int code) override {
        if (id == IDC_KIND && code == plat::CBN_SELCHANGE) kind_changes.push_back(GetDlgItem(IDC_KIND)->GetCurSel());
        return plat::Dialog::OnCommand(id, code);
    }
    bool OnNotify(plat::NotifyMessage& message, long&) override {
        if (message.id_from == IDC_TABS && message.code == plat::TCN_SELCHANGE) ++tab_changes;
        return true;
    }

    std::vector<int> selected() const {
        std::vector<int> rows;
        const plat::DlgItem* list = GetDlgItem(IDC_LIST);
        for (int r = list->GetNextItem(-1, plat::LVNI_SELECTED); r >= 0; r = list->GetNextItem(r, plat::LVNI_SELECTED))
            rows.push_back(r);
        return rows;
    }

    plat::ImageList images;
    std::vector<int> kind_changes;
    int tab_changes = 0;

private:
    static plat::DialogTemplate make() {
        plat::DialogTemplate t;
        t.id = 3960;
        t.caption = "Choose";
        t.size = {220, 150};
        t.add(plat::ControlKind::tab, IDC_TABS, "", 5, 5, 210, 110);
        t.add(plat::ControlKind::list_view, IDC_LIST, "", 12, 26, 110, 70,
              plat::LVS_REPORT | plat::LVS_NOCOLUMNHEADER | plat::LVS_SHOWSELALWAYS | plat::WS_TABSTOP);
        t.add(plat::ControlKind::combo_box, IDC_KIND, "", 130, 26, 78, 60, plat::WS_TABSTOP);
        t.add(plat::ControlKind::default_push_button, plat::IDOK, "OK", 110, 125, 50, 14);
        t.add(plat::ControlKind::push_button, plat::IDCANCEL, "Cancel", 165, 125, 50, 14);
        return t;
    }
};

// The pixels of the colour inside the control, as the screen shows them.
int colour_on_screen(ChooserDialog& dialog, int id, plat::Colour colour) {
    const plat::Rect r = dialog.GetDlgItem(id)->rect();
    const plat::Point origin = dialog.dialog_host()->client_to_screen({r.left, r.top});
    plat::wx::wait_for_frames();
    const plat::Image shown = plat::wx::read_screen({origin.x, origin.y, origin.x + r.width(), origin.y + r.height()});
    int n = 0;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x) n += shown.pixel(x, y) == colour;
    return n;
}

int run() {
    ChooserDialog dialog;
    plat::set_wx_dialog_script([&](plat::WxDialogUser& user) {
        plat::DlgItem* list = dialog.GetDlgItem(IDC_LIST);
        const auto row_point = [&](int row) {
            plat::Rect r;
            list->GetRowRect(row, r);
            return plat::Point{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
        };
        check(user.widget_shown(IDC_LIST), "the list shows");
        const int swatches = colour_on_screen(dialog, IDC_LIST, plat::rgb(0, 160, 0));
        std::fprintf(stderr, "swatch pixels: %d\n", swatches);
        check(swatches >= 4 * 256, "each row shows its image");
        check(user.click_at(IDC_LIST, row_point(1)), "a row takes a click");
        check(user.click_at(IDC_LIST, row_point(3), plat::MK_CONTROL), "and a click with Ctrl");
        check(dialog.selected() == std::vector<int>{1, 3}, "Ctrl adds a row");
        check(user.click_at(IDC_LIST, row_point(4), plat::MK_SHIFT), "and a click with Shift");
        check(dialog.selected() == std::vector<int>{3, 4}, "Shift takes the rows from the last click");
        check(user.select(IDC_LIST, 0) && dialog.selected() == std::vector<int>{0}, "select chooses one row");
        const int highlighted = colour_on_screen(dialog, IDC_LIST, plat::GetSysColor(plat::COLOR_HIGHLIGHT));
        std::fprintf(stderr, "highlighted pixels: %d\n", highlighted);
        check(highlighted > 100, "the chosen row shows highlighted");
        check(user.select(IDC_KIND, 2) && dialog.kind_changes == std::vector<int>{2}, "an item of the list");
        check(user.select(IDC_TABS, 1) && dialog.tab_changes == 1 && dialog.GetDlgItem(IDC_TABS)->GetCurSel() == 1,
              "a click on the second tab");
        check(!user.select(IDC_LIST, 9), "no row 9");
        user.click(plat::IDOK);
    });
    check(dialog.DoModal() == plat::IDOK, "OK ends the dialog");
    return plat::fake::failed_checks() == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    alarm(60);  // an unattended run must never hang
    const int code = plat::run_with_wx_dialogs(argc, argv, run);
    std::fprintf(stderr, "list view display test: %s\n", code == 0 ? "passed" : "failed");
    return code;
}
