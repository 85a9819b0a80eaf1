// An MDI application on screen through run_app: a child page shows its view,
// a drag whose last move the toolkit lost still reaches the point where its
// button was released, menu picks and accelerators reach the view's handlers
// (an accelerator that is also shown in its menu item runs once), update-UI
// reaches the toolbar on idle and the menu when it opens, the status bar's
// owner-drawn pane is painted by the frame, and Enter and Escape in a dialog
// bar's edit give IDOK and IDCANCEL. The application then closes itself.
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "plat/docview.h"
#include "plat/gdi.h"
#include "plat/image.h"
#include "plat/message_pump.h"
#include "plat/shell.h"
#include "plat/toolkit.h"
#include "plat/ui_thread.h"
#include "platform/src/wx/wx_frame_testing.h"
#include "platform/src/wx/wx_test_window.h"
#include "platform/testing/display_checks.h"
#include "platform/testing/screen_capture.h"

namespace {

enum : unsigned {
    IDR_MAINFRAME = 128,
    IDR_TESTTYPE = 129,
    IDR_TOOLBAR = 130,
    IDR_SECOND_TOOLBAR = 131,
    ID_TEST_RUN = 40001,
    ID_TEST_TOGGLE = 40002,
    ID_TEST_UNDO = 40003,
    ID_TEST_REFRESH = 40004,
    ID_INDICATOR_PAINTED = 40100,
    IDD_PROMPT_BAR = 300,
    IDC_PROMPT_LABEL = 1001,
    IDC_PROMPT_EDIT = 1002,
    IDC_PROMPT_GO = 1003,
};

const plat::Colour kViewColour = plat::rgb(30, 150, 90);
const plat::Colour kPaneColour = plat::rgb(200, 40, 160);
const plat::Colour kButtonColour = plat::rgb(0, 0, 200);

using plat::fake::check;

class TestDoc : public plat::Document {};

class TestView : public plat::View {
public:
    TestView() {
        on_command(ID_TEST_RUN, [this] { ++runs; });
        on_command(ID_TEST_UNDO, [this] { ++undos; });
        on_command(ID_TEST_TOGGLE, [] {});
        on_update(ID_TEST_TOGGLE, [this](plat::CmdUI& ui) {
            ui.Enable(toggle_enabled);
            ui.SetCheck(toggle_checked ? plat::CmdUI::checked : plat::CmdUI::unchecked);
        });
    }

    void on_paint(plat::Dc& dc) override {
        dc.FillSolidRect(GetClientRect(), kViewColour);
        ++paints;
    }
    void on_mouse(const plat::MouseInput& input) override { mice.push_back(input); }

    std::vector<plat::MouseInput> mice;
    int runs = 0;
    int undos = 0;
    int paints = 0;
    bool toggle_enabled = true;
    bool toggle_checked = false;
};

class TestFrame : public plat::MDIFrameWnd {
public:
    TestFrame() {
        on_command(plat::IDOK, [this] { ++oks; });
        on_command(plat::IDCANCEL, [this] { ++cancels; });
        on_command(IDC_PROMPT_GO, [this] { ++goes; });
        on_command(ID_TEST_REFRESH, [this] { ++refreshes; });
    }

    void OnDrawStatusPane(int pane, plat::Dc& dc, const plat::Rect& rect) override {
        if (pane != 1) return;
        dc.FillSolidRect(rect, kPaneColour);
        ++pane_draws;
    }
    void OnStatusPaneMouse(int pane, const plat::MouseInput& mouse) override {
        if (mouse.kind != plat::MouseInput::Kind::left_down) return;
        clicked_pane = pane;
        pane_point = mouse.point;
    }
    void OnToolbarDropDown(int bar, unsigned command) override {
        dropdown_bar = bar;
        dropdown_command = command;
    }

    int clicked_pane = -1;
    plat::Point pane_point;
    int dropdown_bar = -1;
    unsigned dropdown_command = 0;
    int oks = 0;
    int cancels = 0;
    int goes = 0;
    int refreshes = 0;
    int pane_draws = 0;
};

class TestApp : public plat::WinApp {
public:
    TestApp() : plat::WinApp("Frame Test") {
        table_.add_string(IDR_MAINFRAME, "Frame Test");
        table_.add_string(ID_TEST_RUN, "Runs the test\nRun");
        table_.add_string(ID_TEST_TOGGLE, "Toggles the test\n" + std::string(100, 't'));
        table_.add_string(ID_INDICATOR_PAINTED, "PAINTED");
        table_.add_accelerators(
            IDR_MAINFRAME, {{plat::AccelEntry::FVIRTKEY | plat::AccelEntry::FCONTROL, 'Z', ID_TEST_UNDO},
                            {plat::AccelEntry::FVIRTKEY, plat::VK_F1 + 4, ID_TEST_REFRESH}});
        resources().append(&table_);
        plat::Menu& edit = menu_.append_popup("&Edit");
        edit.append(plat::MF_STRING, ID_TEST_UNDO, "&Undo\tCtrl+Z");
        edit.append(plat::MF_STRING, ID_TEST_RUN, "&Run");
        edit.append(plat::MF_STRING, ID_TEST_TOGGLE, "&Toggle");
        edit.find_command(ID_TEST_RUN)->image = std::make_shared<const plat::Image>(16, 15, kButtonColour);
    }

    bool InitInstance() override {
        plat::FrameHost* host = plat::toolkit() ? plat::toolkit()->create_frame_host() : nullptr;
        if (!host) return false;
        auto made = std::make_unique<TestFrame>();
        frame = made.get();
        frame->attach_frame_host(host);
        set_main_window(std::move(made));
        if (!frame->LoadFrame(IDR_MAINFRAME)) return false;
        frame->set_menu(&menu_);

        plat::ToolbarSpec toolbar;
        toolbar.id = IDR_TOOLBAR;
        toolbar.buttons = {ID_TEST_RUN, 0, ID_TEST_TOGGLE};
        // The first cell is blue; the second is all mask colour, which shows the button's face.
        toolbar.images = plat::Image(32, 15, plat::kResourceMaskColour);
        toolbar.images.fill_rect({0, 0, 16, 15}, kButtonColour);
        check(frame->add_toolbar(toolbar) == 0, "the toolbar is made");
        plat::ToolbarSpec second;
        second.id = IDR_SECOND_TOOLBAR;
        second.buttons = {ID_TEST_RUN};
        second.images = plat::Image(16, 15, kButtonColour);
        check(frame->add_toolbar(second) == 1, "the second toolbar is made");
        check(frame->set_indicators({0, ID_INDICATOR_PAINTED}), "the status bar is made");
        plat::StatusPane painted = frame->status_panes()[1];
        painted.style |= plat::SBPS_OWNERDRAW;
        painted.width = 60;
        frame->SetPaneInfo(1, painted);
        bar = host->create_dialog_bar(IDD_PROMPT_BAR,
                                      {{IDC_PROMPT_LABEL, plat::BarControl::Kind::static_text, "Prompt:", -1},
                                       {IDC_PROMPT_EDIT, plat::BarControl::Kind::edit, "", 120},
                                       {IDC_PROMPT_GO, plat::BarControl::Kind::push_button, "Go", -1}});
        check(bar != nullptr, "the dialog bar is made");

        AddDocTemplate(std::make_unique<plat::DocTemplate>(
            IDR_TESTTYPE, "\nTest\nTest\n\n\n\n", [] { return std::make_unique<TestDoc>(); },
            [] { return std::make_unique<plat::MDIChildWnd>(); }, [] { return std::make_unique<TestView>(); }));
        frame->ActivateFrame(plat::SW_SHOWNORMAL);
        OnFileNew();
        plat::post_to_ui([this] { run_script(); });
        return true;
    }

    int ExitInstance() override {
        exited = true;
        plat::WinApp::ExitInstance();
        return 7;
    }

    TestFrame* frame = nullptr;
    plat::DialogBarView* bar = nullptr;
    inline static bool exited = false;

private:
    TestView* view() const {
        plat::MDIChildWnd* child = frame->MDIGetActive();
        return child ? dynamic_cast<TestView*>(child->GetActiveView()) : nullptr;
    }

    void run_script();

    plat::ResourceTable table_{"test"};
    plat::Menu menu_;
};

using plat::fake::screen_pixel;

void TestApp::run_script() {
    using namespace plat::wx;
    plat::FrameHost& host = *frame->frame_host();
    TestView* v = view();
    check(v != nullptr, "the new document's child frame has an active view");
    if (!v) {
        frame->on_frame_close();
        return;
    }
    check(pump_until([&] { return v->paints > 0 && frame->pane_draws > 0; }, 5000),
          "the view and the owner-drawn pane are painted");
    wait_for_frames();

    // The view's paint reaches the screen.
    const plat::Rect client = v->GetClientRect();
    check(client.width() > 100 && client.height() > 100, "the view fills its page");
    const std::optional<plat::Colour> centre =
        screen_pixel(v->ClientToScreen({client.width() / 2, client.height() / 2}));
    check(centre && *centre == kViewColour, "the view's colour is on the screen");

    // Drags as the toolkit hands them on, which may lose a drag's last move
    // (one that comes while it holds the move before): the view is told the
    // pointer reached the release point, the button held, before the
    // release, and nothing more.
    {
        using Kind = plat::MouseInput::Kind;
        const plat::Point a{client.width() / 4, client.height() / 4}, b{a.x + 30, a.y + 20}, c{a.x + 90, a.y + 50};
        struct Case {
            const char* what;
            std::vector<plat::MouseInput> handed, told;
        };
        const Case cases[] = {
            {"a release away from the last move comes after a move there",
             {{Kind::left_down, a, plat::MK_LBUTTON}, {Kind::move, b, plat::MK_LBUTTON}, {Kind::left_up, c, 0}},
             {{Kind::left_down, a, plat::MK_LBUTTON}, {Kind::move, b, plat::MK_LBUTTON},
              {Kind::move, c, plat::MK_LBUTTON}, {Kind::left_up, c, 0}}},
            {"so does the middle button's, keys kept",
             {{Kind::middle_down, a, plat::MK_MBUTTON}, {Kind::middle_up, c, plat::MK_SHIFT}},
             {{Kind::middle_down, a, plat::MK_MBUTTON}, {Kind::move, c, plat::MK_MBUTTON | plat::MK_SHIFT},
              {Kind::middle_up, c, plat::MK_SHIFT}}},
            {"a release where the last move was comes alone",
             {{Kind::left_down, a, plat::MK_LBUTTON}, {Kind::move, c, plat::MK_LBUTTON}, {Kind::left_up, c, 0}},
             {{Kind::left_down, a, plat::MK_LBUTTON}, {Kind::move, c, plat::MK_LBUTTON}, {Kind::left_up, c, 0}}},
            {"and so does one whose press the view never had",
             {{Kind::move, b, 0}, {Kind::left_up, c, 0}},
             {{Kind::move, b, 0}, {Kind::left_up, c, 0}}},
        };
        const auto same = [](const std::vector<plat::MouseInput>& x, const std::vector<plat::MouseInput>& y) {
            return std::equal(x.begin(), x.end(), y.begin(), y.end(), [](const auto& p, const auto& q) {
                return p.kind == q.kind && p.point == q.point && p.flags == q.flags;
            });
        };
        for (const Case& k : cases) {
            v->mice.clear();
            for (const plat::MouseInput& m : k.handed) hand_mouse_to(*v->host(), m);
            for (const plat::MouseInput& m : v->mice)
                std::fprintf(stderr, "%s: kind %d at %d,%d flags %#x\n", k.what, int(m.kind), m.point.x, m.point.y,
                             m.flags);
            check(same(v->mice, k.told), k.what);
        }
        v->mice.clear();
    }

    // The owner-drawn pane shows what the frame painted.
    const plat::Rect pane = host.status_pane_rect(1);
    check(pane.width() > 10, "the painted pane has its width");
    const std::optional<plat::Colour> pane_pixel =
        screen_pixel(host.status_bar_to_screen({(pane.left + pane.right) / 2, (pane.top + pane.bottom) / 2}));
    check(pane_pixel && *pane_pixel == kPaneColour, "the pane's colour is on the screen");

    // The message pane stretches over what the painted pane leaves.
    const plat::Rect message = host.status_pane_rect(0);
    check(pane.width() == 60 && message.right + 2 == pane.left, "the painted pane has its width, after the message");
    check(pane.right + 2 == host.window().client_rect().width(), "the panes fill the status bar");

    // Toolbar images: the cells' mask colour is transparent.
    const plat::Rect run_button = host.toolbar_button_rect(0, ID_TEST_RUN);
    const plat::Rect toggle_button = host.toolbar_button_rect(0, ID_TEST_TOGGLE);
    const auto image_centre = [](const plat::Rect& r) {
        return plat::Point{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    };
    const std::optional<plat::Colour> run_pixel = screen_pixel(image_centre(run_button));
    const std::optional<plat::Colour> masked_pixel = screen_pixel(image_centre(toggle_button));
    check(run_pixel && *run_pixel == kButtonColour, "the button's image cell is on screen");
    check(masked_pixel && *masked_pixel != plat::kResourceMaskColour, "the mask colour is not drawn");

    // A new toolbar gets a row of its own; docked beside the first it shares that row.
    const plat::Rect first_bar = host.toolbar_rect(0);
    check(host.toolbar_rect(1).top == first_bar.bottom, "the second toolbar starts a new row");
    const plat::Rect beside{first_bar.right + 10, first_bar.top, first_bar.right + 40, first_bar.bottom};
    host.dock_toolbar(1, &beside);
    pump_until([&] { return host.toolbar_rect(1).top == first_bar.top; }, 500);
    const plat::Rect docked = host.toolbar_rect(1);
    check(docked.top == first_bar.top && docked.left == beside.left, "the docked toolbar is where it was put");

    // A highlighted menu item's prompt shows in the message pane until the menu closes;
    // a message set meanwhile shows after it.
    highlight_menu_item(host, ID_TEST_RUN);
    check(status_text(host, 0) == "Runs the test", "the highlighted item's prompt shows");
    frame->SetMessageText("Busy");
    check(status_text(host, 0) == "Runs the test", "the prompt stays while the menu is open");
    close_menu(host);
    check(status_text(host, 0) == "Busy", "the message set meanwhile shows when the menu closes");
    frame->SetMessageText("");

    // A menu pick reaches the active view.
    send_menu_command(host, ID_TEST_RUN);
    check(pump_until([&] { return v->runs == 1; }, 2000), "the menu command reaches the view");

    // Ctrl+Z is the frame's accelerator and shown in the Undo item: it runs once.
    v->SetFocus();
    wait_for_frames();
    press_key('Z', plat::AccelEntry::FCONTROL);
    pump_until([&] { return v->undos >= 1; }, 300);
    wait_for_frames();
    check(v->undos == 1, "the accelerator runs its command exactly once");

    // Update-UI on idle reaches the toolbar; the menu asks when it opens.
    check(toolbar_button_enabled(host, 0, ID_TEST_TOGGLE), "the toggle button starts enabled");
    v->toggle_enabled = false;
    v->toggle_checked = true;
    check(pump_until([&] { return !toolbar_button_enabled(host, 0, ID_TEST_TOGGLE); }, 2000),
          "the toolbar button is disabled on idle");
    check(toolbar_button_check(host, 0, ID_TEST_TOGGLE) == plat::CmdUI::checked, "the toolbar button is checked");
    const MenuItemState toggle = open_menu_item(host, ID_TEST_TOGGLE);
    check(toggle.found && !toggle.enabled && toggle.checked, "the opened menu shows the item disabled and checked");
    const MenuItemState run = open_menu_item(host, ID_TEST_RUN);
    check(run.found && run.enabled && !run.checked, "a command with a handler stays enabled");
    check(run.has_image && !toggle.has_image, "the item with an image shows it");
    check(run.label == "&Run", "the item keeps its text");

    // A click on a toolbar button runs its command; over it, its prompt shows in the message pane.
    const plat::Rect button = host.toolbar_button_rect(0, ID_TEST_RUN);
    check(button.width() == 23 && button.height() == 22, "the button is as big as its cell and border");
    move_mouse({button.left + 5, button.top + 5});
    move_mouse({button.left + 6, button.top + 6});
    // GTK hands motion over at its next frame, not with the server's answer, and a
    // loaded machine may take seconds: wait for it.
    check(pump_until([&] { return status_text(host, 0) == "Runs the test"; }, 5000),
          "the button's prompt shows while the mouse is over it");
    check(pump_until([&] { return toolbar_tooltip(host, 0) == "Run"; }, 5000),
          "the button's tooltip is the listener's");
    const plat::Rect toggle_at = host.toolbar_button_rect(0, ID_TEST_TOGGLE);
    // In two steps, as over the first button: under load a single jump within
    // the bar was at times not seen as a move onto the other button.
    move_mouse({toggle_at.left + 5, toggle_at.top + 5});
    move_mouse({toggle_at.left + 6, toggle_at.top + 6});
    check(pump_until([&] { return toolbar_tooltip(host, 0) == std::string(79, 't'); }, 5000),
          "a long tooltip is cut as the tip buffer cuts it");
    move_mouse({button.left + 6, button.top + 6});
    press_left();
    release_left();
    check(pump_until([&] { return v->runs == 2; }, 1000), "a click on the toolbar button runs its command");
    // Off the button but still over its bar: the bar's own motion clears the prompt.
    // (Leaving the bar at once after a click lost the crossing at times under load.)
    const plat::Rect button_bar = host.toolbar_rect(0);
    check(button.bottom < button_bar.bottom, "the bar has room below its buttons");
    move_mouse({button.left + 6, (button.bottom + button_bar.bottom) / 2});
    check(pump_until([&] { return status_text(host, 0).empty(); }, 5000),
          "the message comes back when the mouse leaves the button");
    move_mouse({button.left + 6, button.bottom + 200});

    // The arrow of a drop-down button asks the frame; the button itself still runs the command.
    host.set_toolbar_dropdown(0, ID_TEST_RUN);
    pump_until([&] { return host.toolbar_button_rect(0, ID_TEST_RUN).width() > button.width(); }, 500);
    const plat::Rect wide = host.toolbar_button_rect(0, ID_TEST_RUN);
    check(wide.width() > button.width(), "the drop-down button is wider, for its arrow");
    move_mouse({wide.right - 4, wide.top + 8});
    press_left();
    release_left();
    check(frame->dropdown_bar == 0 && frame->dropdown_command == ID_TEST_RUN, "the arrow reports the drop-down");
    check(v->runs == 2, "the arrow does not run the command");

    // A click on a status pane comes in status-bar coordinates.
    const plat::Point pane_centre{(pane.left + pane.right) / 2, (pane.top + pane.bottom) / 2};
    move_mouse(host.status_bar_to_screen(pane_centre));
    press_left();
    release_left();
    check(frame->clicked_pane == 1, "the click reaches the pane's handler");
    check(frame->pane_point == pane_centre, "the click's point is in status-bar coordinates");

    // Enter and Escape in the dialog bar's edit.
    bar->focus_control(IDC_PROMPT_EDIT);
    pump_until([&] { return bar->control_has_focus(IDC_PROMPT_EDIT); }, 500);
    check(bar->control_has_focus(IDC_PROMPT_EDIT), "the bar's edit has the focus");
    press_key(plat::VK_RETURN);
    check(pump_until([&] { return frame->oks == 1; }, 1000), "Enter in the bar's edit gives IDOK");
    press_key(plat::VK_ESCAPE);
    check(pump_until([&] { return frame->cancels == 1; }, 1000), "Escape in the bar's edit gives IDCANCEL");

    // A push button shows a toolbar's image of a command and sends its own id.
    bar->make_image_button(IDC_PROMPT_GO);
    bar->set_button_image(IDC_PROMPT_GO, IDR_TOOLBAR, ID_TEST_RUN);
    wait_for_frames();
    const plat::Rect go = bar->get_control_rect(IDC_PROMPT_GO);
    const plat::Point go_centre{(go.left + go.right) / 2, (go.top + go.bottom) / 2};
    const std::optional<plat::Colour> go_pixel = screen_pixel(go_centre);
    check(go_pixel && *go_pixel == kButtonColour, "the bar's button shows the toolbar image");
    move_mouse(go_centre);
    press_left();
    release_left();
    check(pump_until([&] { return frame->goes == 1; }, 1000), "the bar's button sends its id");

    // A window manager moves the frame between a layout's reading of a
    // control's place and its putting the control there: the control stays
    // where the layout put it in its bar, and the toolbar where it was docked.
    const plat::Rect bar_before = bar->get_bar_rect();
    const plat::Rect edit_before = bar->get_control_rect(IDC_PROMPT_EDIT);
    const plat::Rect docked_before = host.toolbar_rect(1);
    move_frame_on_server(host, {0, 19});
    bar->move_control(IDC_PROMPT_EDIT, edit_before);
    host.dock_toolbar(1, &docked_before);
    check(pump_until([&] { return bar->get_bar_rect().top == bar_before.top + 19; }, 2000),
          "the frame's move is heard");
    const plat::Rect bar_after = bar->get_bar_rect();
    const plat::Rect edit_after = bar->get_control_rect(IDC_PROMPT_EDIT);
    std::fprintf(stderr, "edit %d,%d in its bar before the move, %d,%d after\n", edit_before.left - bar_before.left,
                 edit_before.top - bar_before.top, edit_after.left - bar_after.left, edit_after.top - bar_after.top);
    check(edit_after.top - bar_after.top == edit_before.top - bar_before.top &&
              edit_after.left - bar_after.left == edit_before.left - bar_before.left,
          "a control moved while the frame moves stays in its place in the bar");
    const plat::Rect docked_after = host.toolbar_rect(1);
    check(docked_after.top - bar_after.top == docked_before.top - bar_before.top &&
              docked_after.left == docked_before.left,
          "a toolbar docked while the frame moves stays in its row");
    const plat::Rect go_after = bar->get_control_rect(IDC_PROMPT_GO);
    wait_for_frames();
    const std::optional<plat::Colour> go_moved =
        screen_pixel({(go_after.left + go_after.right) / 2, (go_after.top + go_after.bottom) / 2});
    check(go_moved && *go_moved == kButtonColour, "the bar's places are the screen's once the move is heard");

    // With no page left, a key that only the frame's table binds (no menu shows it) reaches the frame.
    send_menu_command(host, plat::ID_FILE_CLOSE);
    check(pump_until([&] { return frame->children().empty(); }, 2000), "File Close closes the page");
    wait_for_frames();
    press_key(plat::VK_F1 + 4);
    check(pump_until([&] { return frame->refreshes == 1; }, 1000), "a table-only key reaches the frame without a page");

    // A long operation inside a handler pumps through the shell's pump while
    // the main window is disabled: the key is dispatched but reaches no command.
    plat::MessagePump* pump = plat::message_pump();
    check(pump && pump->main_window() == frame, "the shell serves the pump with its main window");
    if (pump) {
        frame->EnableWindow(false);
        press_key(plat::VK_F1 + 4);
        for (int round = 0; round < 30; ++round) {
            while (pump->pending())
                if (!pump->dispatch_one()) break;
            for (long count = 0; count < 4 && pump->idle(count); ++count) {
            }
            usleep(10000);
        }
        check(frame->refreshes == 1, "a disabled main window takes no key");
        frame->EnableWindow(true);
        wait_for_frames();
        press_key(plat::VK_F1 + 4);
        check(pump_until([&] { return frame->refreshes == 2; }, 1000), "enabled again it takes the key");
    }

    frame->on_frame_close();
}

}  // namespace

int main(int argc, char** argv) {
    // A hung display must not hang the suite.
    alarm(300);
    const int code = plat::run_app(argc, argv, [] { return std::make_unique<TestApp>(); }, plat::ShellOptions{});
    check(code == 7, "run_app answers ExitInstance's code");
    check(TestApp::exited, "the application's ExitInstance ran");
    check(plat::toolkit_assertion_count() == 0, "no toolkit assertion failed");
    if (plat::fake::failed_checks() == 0) std::printf("frame host display: all passed\n");
    return plat::fake::failed_checks() == 0 ? 0 : 1;
}
