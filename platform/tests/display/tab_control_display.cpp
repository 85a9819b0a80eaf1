// A tab strip shown by the wx runner: the strip is painted as the model
// paints it, the page's controls laid over it stay visible above it, and
// real clicks and Ctrl+Tab change the page through the dialog's
// notifications, a refusal included.
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "plat/command.h"
#include "plat/dialog.h"
#include "platform/src/wx/dialog_runner.h"
#include "platform/src/wx/wx_test_window.h"
#include "platform/testing/display_checks.h"
#include "platform/testing/image_probe.h"

namespace {

enum : int { IDC_TABS = 1201, IDC_FIRST_LABEL = 1202, IDC_FIRST_BOX = 1203, IDC_SECOND_LABEL = 1204 };

class PagesDialog : public plat::Dialog {
public:
    PagesDialog() : plat::Dialog(make()) {}

    bool OnInitDialog() override {
        plat::DlgItem* tabs = GetDlgItem(IDC_TABS);
        tabs->InsertItem(0, "General");
        tabs->InsertItem(1, "Groundwater");
        tabs->InsertItem(2, "Summary");
        show_page();
        return plat::Dialog::OnInitDialog();
    }

    bool OnNotify(plat::NotifyMessage& message, long& result) override {
        if (message.id_from != IDC_TABS) return false;
        codes.push_back(message.code);
        if (message.code == plat::TCN_SELCHANGING && refuse) result = 1;
        if (message.code == plat::TCN_SELCHANGE) show_page();
        return true;
    }

    void show_page() {
        const int page = GetDlgItem(IDC_TABS)->GetCurSel();
        for (const int id : {IDC_FIRST_LABEL, IDC_FIRST_BOX})
            GetDlgItem(id)->ShowWindow(page == 0 ? plat::SW_SHOW : plat::SW_HIDE);
        GetDlgItem(IDC_SECOND_LABEL)->ShowWindow(page == 1 ? plat::SW_SHOW : plat::SW_HIDE);
    }

    bool refuse = false;
    std::vector<int> codes;

private:
    static plat::DialogTemplate make() {
        plat::DialogTemplate t;
        t.id = 3950;
        t.caption = "Pages";
        t.size = {200, 130};
        // The strip first: its page's controls come after it, over it.
        t.add(plat::ControlKind::tab, IDC_TABS, "", 5, 5, 190, 95);
        t.add(plat::ControlKind::group_box, IDC_FIRST_BOX, "Iterations", 12, 25, 120, 50);
        t.add(plat::ControlKind::static_text, IDC_FIRST_LABEL, "Maximum Number", 20, 40, 90, 10);
        t.add(plat::ControlKind::static_text, IDC_SECOND_LABEL, "Pore Fluid Unit Weight", 20, 40, 100, 10);
        t.add(plat::ControlKind::default_push_button, plat::IDOK, "OK", 90, 108, 50, 14);
        t.add(plat::ControlKind::push_button, plat::IDCANCEL, "Cancel", 145, 108, 50, 14);
        return t;
    }
};

using plat::fake::check;

// The screen over a control of the dialog, in its client rectangle.
plat::Image screen_of(PagesDialog& dialog, int id) {
    const plat::Rect r = dialog.GetDlgItem(id)->rect();
    const plat::Point origin = dialog.dialog_host()->client_to_screen({r.left, r.top});
    plat::wx::wait_for_frames();
    return plat::wx::read_screen({origin.x, origin.y, origin.x + r.width(), origin.y + r.height()});
}

bool shows_text(PagesDialog& dialog, int id) {
    const plat::Image shown = screen_of(dialog, id);
    const plat::Colour face = plat::GetSysColor(plat::COLOR_BTNFACE);
    return !shown.empty() && plat::fake::count_not_colour(shown, face, shown.bounds()) > 10;
}

void click_tab(PagesDialog& dialog, int index) {
    plat::Rect tab;
    dialog.GetDlgItem(IDC_TABS)->GetItemRect(index, tab);
    const plat::Rect strip = dialog.GetDlgItem(IDC_TABS)->rect();
    plat::wx::move_mouse(dialog.dialog_host()->client_to_screen(
        {strip.left + (tab.left + tab.right) / 2, strip.top + (tab.top + tab.bottom) / 2}));
    plat::wx::press_left();
    plat::wx::release_left();
    plat::wx::wait_for_frames();
}

int run() {
    PagesDialog dialog;
    int after_click = -1, after_ctrl_tab = -1, after_back = -1, after_refused = -1;
    bool strip_as_painted = false, first_page_shown = false, second_page_shown = false, first_hidden = false;
    std::vector<int> codes_of_click, codes_of_refusal;
    plat::set_wx_dialog_script([&](plat::WxDialogUser& user) {
        plat::wx::wait_for_frames();
        // The tab row, where no other control lies, as the model paints it.
        plat::DlgItem& tabs = *dialog.GetDlgItem(IDC_TABS);
        plat::Image model(tabs.rect().width(), tabs.rect().height(), plat::GetSysColor(plat::COLOR_BTNFACE));
        {
            plat::CairoDc dc(model);
            dialog.paint_item(tabs, dc);
        }
        const plat::Image shown = screen_of(dialog, IDC_TABS);
        const int row = tabs.page_rect().top;
        strip_as_painted = !shown.empty();
        for (int y = 0; y < row && strip_as_painted; ++y)
            for (int x = 0; x < model.width() && strip_as_painted; ++x)
                strip_as_painted = shown.pixel(x, y) == model.pixel(x, y);
        first_page_shown = shows_text(dialog, IDC_FIRST_LABEL);

        click_tab(dialog, 1);
        after_click = tabs.GetCurSel();
        codes_of_click = dialog.codes;
        second_page_shown = shows_text(dialog, IDC_SECOND_LABEL);
        first_hidden = !dialog.GetDlgItem(IDC_FIRST_LABEL)->IsWindowVisible();

        plat::wx::press_key(plat::VK_TAB, plat::AccelEntry::FCONTROL);
        plat::wx::wait_for_frames();
        after_ctrl_tab = tabs.GetCurSel();
        plat::wx::press_key(plat::VK_TAB, plat::AccelEntry::FCONTROL | plat::AccelEntry::FSHIFT);
        plat::wx::wait_for_frames();
        after_back = tabs.GetCurSel();

        dialog.refuse = true;
        dialog.codes.clear();
        click_tab(dialog, 0);
        after_refused = tabs.GetCurSel();
        codes_of_refusal = dialog.codes;
        user.click(plat::IDOK);
    });
    check(dialog.DoModal() == plat::IDOK, "OK ends the dialog");
    check(strip_as_painted, "the screen shows the tab row as the model paints it");
    check(first_page_shown, "a label laid over the strip shows above it");
    check(after_click == 1, "a click on the second tab selects it");
    check(codes_of_click == std::vector<int>{plat::TCN_SELCHANGING, plat::TCN_SELCHANGE},
          "the click asks first, then tells");
    check(second_page_shown && first_hidden, "the second page shows in place of the first");
    check(after_ctrl_tab == 2, "Ctrl+Tab steps to the next tab");
    check(after_back == 1, "Ctrl+Shift+Tab steps back");
    check(after_refused == 1 && codes_of_refusal == std::vector<int>{plat::TCN_SELCHANGING},
          "a refused change keeps the tab and sends no change");
    return plat::fake::failed_checks() == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    alarm(60);  // an unattended run must never hang
    const int code = plat::run_with_wx_dialogs(argc, argv, run);
    std::fprintf(stderr, "tab control display test: %s\n", code == 0 ? "passed" : "failed");
    return code;
}
