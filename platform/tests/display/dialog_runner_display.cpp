// A dialog shown by the wx runner and played through its widgets: the
// values typed and clicked reach the model's data exchange, a bad value
// keeps the dialog open, and the results come back from DoModal. A control
// drawn by its own code (a check list) takes a real click. A spin's arrows,
// at a template's size, are drawn whole and step their buddy by click, hold
// and key; a label wider than its button fits it. A drag on a control of
// ours ends where the button came up, even when the toolkit lost its last
// move.
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "plat/check_list_box.h"
#include "plat/dialog.h"
#include "platform/src/wx/dialog_runner.h"
#include "platform/src/wx/wx_test_window.h"
#include "platform/testing/display_checks.h"

namespace {

enum : int {
    IDC_FACTOR = 1001,
    IDC_SHOW = 1002,
    IDC_NAME = 1003,
    IDC_LAYERS = 1004,
    IDC_COUNT = 1005,
    IDC_COUNT_SPIN = 1006,
    IDC_EACH = 1007,
    IDC_EVERY = 1008,
    IDC_LEVEL_SPIN = 1009,
    IDC_PAD = 1010,
};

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

// A count stepped by a spin at the templates' usual 10 by 12 units, a spin
// of its own in the tab order, and radio buttons, one with a text wider
// than its box in the toolkit's font.
class CountDialog : public plat::Dialog {
public:
    CountDialog() : plat::Dialog(make()) {}

    bool OnInitDialog() override {
        GetDlgItem(IDC_COUNT_SPIN)->SetRange32(0, 1000);
        GetDlgItem(IDC_LEVEL_SPIN)->SetRange32(0, 10);
        return plat::Dialog::OnInitDialog();
    }
    void DoDataExchange(plat::DataExchange* pDX) override { plat::DDX_Text(pDX, IDC_COUNT, count); }
    bool OnNotify(plat::NotifyMessage& message, long& result) override {
        if (message.code == plat::UDN_DELTAPOS) deltas.push_back(message.delta);
        return plat::Dialog::OnNotify(message, result);
    }

    int count = 500;
    std::vector<int> deltas;

private:
    static plat::DialogTemplate make() {
        plat::DialogTemplate t;
        t.id = 3901;
        t.caption = "Count";
        t.size = {160, 70};
        t.add(plat::ControlKind::static_text, -1, "&Count:", 8, 10, 40, 8);
        t.add(plat::ControlKind::edit, IDC_COUNT, "", 50, 8, 40, 12);
        t.add(plat::ControlKind::spin, IDC_COUNT_SPIN, "", 90, 8, 10, 12);
        t.add(plat::ControlKind::radio, IDC_EACH, "&Each", 8, 26, 40, 10, plat::WS_GROUP | plat::WS_TABSTOP);
        t.add(plat::ControlKind::radio, IDC_EVERY, "Every element of every segment of the boundary", 8, 38, 70, 10);
        t.add(plat::ControlKind::spin, IDC_LEVEL_SPIN, "", 90, 26, 10, 12, plat::WS_TABSTOP).style &=
            ~(plat::UDS_AUTOBUDDY | plat::UDS_SETBUDDYINT);
        t.add(plat::ControlKind::default_push_button, plat::IDOK, "OK", 50, 52, 50, 14);
        t.add(plat::ControlKind::push_button, plat::IDCANCEL, "Cancel", 105, 52, 50, 14);
        return t;
    }
};

// A control drawn by our code that a drag goes over; the dialog keeps the
// mouse input its control was told.
class PadDialog : public plat::Dialog {
public:
    PadDialog() : plat::Dialog(make()) {}

    bool PreTranslateMessage(plat::Message& message) override {
        const plat::DlgItem* pad = GetDlgItem(IDC_PAD);
        if (message.kind == plat::Message::Kind::mouse && pad && message.hwnd == pad->GetSafeHwnd())
            told.push_back(message.mouse);
        return plat::Dialog::PreTranslateMessage(message);
    }

    std::vector<plat::MouseInput> told;

private:
    static plat::DialogTemplate make() {
        plat::DialogTemplate t;
        t.id = 3902;
        t.caption = "Pad";
        t.size = {120, 80};
        t.add(plat::ControlKind::custom, IDC_PAD, "", 8, 8, 100, 40);
        t.add(plat::ControlKind::push_button, plat::IDCANCEL, "Cancel", 60, 58, 50, 14);
        return t;
    }
};

// How many of the screen's pixels inside the rectangle (client coordinates
// of the dialog) show the colour.
int pixels_of(const plat::Dialog& dialog, const plat::Rect& r, plat::Colour colour) {
    const plat::Point corner = dialog.dialog_host()->client_to_screen({r.left, r.top});
    plat::wx::wait_for_frames();
    const plat::Image shown = plat::wx::read_screen({corner.x, corner.y, corner.x + r.width(), corner.y + r.height()});
    int n = 0;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x) n += shown.pixel(x, y) == colour;
    return n;
}


int run() {
    FactorDialog accepted;
    std::string shown_factor;
    plat::set_wx_dialog_script([&](plat::WxDialogUser& user) {
        shown_factor = user.widget_text(IDC_FACTOR);
        user.type(IDC_FACTOR, "2.5");
        user.click(IDC_SHOW);
        // A click on the second row's check box, through the display server.
        plat::wx::wait_for_frames();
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

    CountDialog counted;
    std::string shown_count;
    plat::set_wx_dialog_script([&](plat::WxDialogUser& user) {
        const plat::Rect spin = counted.GetDlgItem(IDC_COUNT_SPIN)->rect();
        check(user.widget_rect(IDC_COUNT_SPIN) == spin, "the spin's arrows take the template's rectangle");
        const plat::Rect upper{spin.left, spin.top, spin.right, spin.top + spin.height() / 2};
        const plat::Rect lower{spin.left, upper.bottom, spin.right, spin.bottom};
        const plat::Colour ink = plat::GetSysColor(plat::COLOR_BTNTEXT);
        check(plat::wx::pump_until([&] { return pixels_of(counted, upper, ink) > 0 && pixels_of(counted, lower, ink) > 0; },
                                   500),
              "both arrows are drawn inside the rectangle");
        const auto centre = [&](const plat::Rect& r) {
            return counted.dialog_host()->client_to_screen({(r.left + r.right) / 2, (r.top + r.bottom) / 2});
        };
        const auto count = [&] { return user.widget_text(IDC_COUNT); };

        // One click steps once; a quick second click (a double click to the toolkit) steps again.
        plat::wx::move_mouse(centre(upper));
        plat::wx::press_left();
        plat::wx::release_left();
        check(count() == "501" && counted.deltas == std::vector<int>{1}, "a click on the upper arrow steps up once");
        plat::wx::move_mouse(centre(lower));
        for (int i = 0; i < 3; ++i) {
            plat::wx::press_left();
            plat::wx::release_left();
        }
        check(count() == "498", "three quick clicks on the lower arrow step down three times");

        // A held arrow repeats until it is let go, and pauses while the mouse is off it.
        plat::wx::press_left();
        check(plat::wx::pump_until([&] { return counted.deltas.size() >= 8; }, 1000), "a held arrow repeats");
        // Repeats come some 60 ms apart.
        plat::wx::move_mouse(centre(upper));
        plat::wx::pump_events(150);
        const std::size_t off = counted.deltas.size();
        plat::wx::pump_events(300);
        check(counted.deltas.size() == off, "off its arrow a hold pauses");
        plat::wx::move_mouse(centre(lower));
        check(plat::wx::pump_until([&] { return counted.deltas.size() > off; }, 500), "back on its arrow the hold goes on");
        plat::wx::release_left();
        const std::string held = count();
        plat::wx::pump_events(300);
        check(count() == held && held == std::to_string(498 - (static_cast<int>(counted.deltas.size()) - 4)),
              "every step of the hold reached the model, and none after it was let go");
        bool only_down = true;
        for (std::size_t i = 4; i < counted.deltas.size(); ++i) only_down = only_down && counted.deltas[i] == -1;
        check(only_down, "the held lower arrow only steps down");

        // The up and down keys in the buddy step the spin.
        user.type(IDC_COUNT, "20");
        plat::wx::move_mouse(counted.dialog_host()->client_to_screen(
            {counted.GetDlgItem(IDC_COUNT)->rect().left + 4, counted.GetDlgItem(IDC_COUNT)->rect().top + 4}));
        plat::wx::press_left();
        plat::wx::release_left();
        plat::wx::press_key(plat::VK_UP);
        plat::wx::press_key(plat::VK_UP);
        plat::wx::press_key(plat::VK_DOWN);
        check(count() == "21", "the up and down keys in the buddy step the spin");

        // A spin in the tab order takes the focus with a click; then the keys step it.
        plat::DlgItem* level = counted.GetDlgItem(IDC_LEVEL_SPIN);
        plat::wx::move_mouse(centre({level->rect().left, level->rect().top, level->rect().right,
                                     level->rect().top + level->rect().height() / 2}));
        plat::wx::press_left();
        plat::wx::release_left();
        plat::wx::press_key(plat::VK_UP);
        plat::wx::press_key(plat::VK_UP);
        plat::wx::press_key(plat::VK_DOWN);
        check(level->GetPos32() == 2 && count() == "21", "a focused spin steps by its keys, and only itself");

        // A disabled spin does not step.
        counted.GetDlgItem(IDC_COUNT_SPIN)->EnableWindow(false);
        const std::size_t enabled_steps = counted.deltas.size();
        plat::wx::move_mouse(centre(upper));
        plat::wx::press_left();
        plat::wx::release_left();
        check(counted.deltas.size() == enabled_steps, "a disabled spin does not step");
        shown_count = count();

        check(user.widget_text(IDC_EVERY) == "Every element of every segment of the boundary",
              "a label too wide for its button keeps its text");
        check(user.widget_rect(IDC_EVERY).width() == counted.GetDlgItem(IDC_EVERY)->rect().width(),
              "a button with a wide label keeps the template's width");
        user.click(plat::IDOK);
    });
    check(counted.DoModal() == plat::IDOK, "OK ends the spin's dialog");
    check(std::to_string(counted.count) == shown_count, "the stepped count is saved");

    // A drag on a control drawn by our code as the toolkit may hand it on,
    // its last move lost: the control still sees the pointer reach the
    // release point, the button held, before the release.
    PadDialog pad;
    using Kind = plat::MouseInput::Kind;
    plat::set_wx_dialog_script([&](plat::WxDialogUser& user) {
        for (const plat::MouseInput& m : {plat::MouseInput{Kind::left_down, {10, 10}, plat::MK_LBUTTON},
                                          plat::MouseInput{Kind::move, {20, 15}, plat::MK_LBUTTON},
                                          plat::MouseInput{Kind::left_up, {30, 20}, 0}})
            user.mouse_at(IDC_PAD, m);
        user.click(plat::IDCANCEL);
    });
    check(pad.DoModal() == plat::IDCANCEL, "Cancel ends the pad's dialog");
    const auto told_as = [&](std::size_t k, Kind kind, plat::Point at, unsigned flags) {
        return k < pad.told.size() && pad.told[k].kind == kind && pad.told[k].point == at &&
               (pad.told[k].flags & (plat::MK_LBUTTON | plat::MK_MBUTTON)) == flags;
    };
    check(pad.told.size() == 4 && told_as(0, Kind::left_down, {10, 10}, plat::MK_LBUTTON) &&
              told_as(1, Kind::move, {20, 15}, plat::MK_LBUTTON) &&
              told_as(2, Kind::move, {30, 20}, plat::MK_LBUTTON) && told_as(3, Kind::left_up, {30, 20}, 0),
          "a drag on a control whose last move was lost ends at the release point");
    return plat::fake::failed_checks() == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    alarm(60);  // an unattended run must never hang
    const int code = plat::run_with_wx_dialogs(argc, argv, run);
    std::fprintf(stderr, "dialog runner display test: %s\n", code == 0 ? "passed" : "failed");
    return code;
}
