// A new user's first start of the program, composed as main() composes it,
// in a fresh home: the Getting Started screen shows its picture and text
// and, with its box ticked, stays away at the next start (the splash shows
// instead); the menu bar and the toolbars stand in their order; a line
// typed in the command line ("0,0" Enter, "@10,0" Enter) is drawn on
// screen; the prompt label shows the tool's prompt, bold in the
// window-text colour; Escape in the command line ends the tool; a choice
// made in Preferences is kept.
//
// Usage: app_first_start_display
// The script starts itself again, in the same home, as the next start:
// app_first_start_display --next-start
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <iterator>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/main_frame.h"
#include "app/product_app.h"
#include "app/product_menus.h"
#include "app/product_resources.h"
#include "program/tests/display/shell_script.h"
#include "framework/cad/controls/preferences_dialog.h"
#include "framework/cad/document/cad_doc.h"
#include "framework/cad/drawing/entity_manager.h"
#include "framework/cad/shell/splash_wnd.h"
#include "framework/cad/view/view_cad.h"
#include "framework/cad/view/app_services.h"
#include "framework/core/registry.h"
#include "framework/entities/view_mapper.h"
#include "model/objects/tools/line_tools.h"
#include "plat/command.h"
#include "plat/registry_store.h"
#include "plat/types.h"
#include "platform/src/wx/dialog_runner.h"
#include "platform/testing/display_checks.h"
#include "platform/testing/message_box_recorder.h"
#include "ui/analysis/welcome_dialog.h"

namespace fs = std::filesystem;

namespace {

using plat::fake::check;
using shell_script::command;
using namespace plat::wx;

// Both application classes pass this folder to ScriptedApp as they are built, so it must hold its
// value before a factory lambda in main() runs. On the --next-start path main() sets it itself.
fs::path scratch;
// Set during static initialisation, ahead of the body of main(), so the time NextStartApp prints
// includes building the application. The steady clock keeps a change of the wall clock out of the
// figure.
const auto started_at = std::chrono::steady_clock::now();

// Puts each pixel's colour into a set and returns the set's size. An area of one flat colour gives
// 1 and an empty image gives 0, so a high count means a real picture was painted.
int distinct_colours(const plat::Image& image) {
    std::set<plat::Colour> colours;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) colours.insert(image.pixel(x, y));
    return int(colours.size());
}

// Reads the stored value, not the dialog's state. A key that does not open and a value that is
// absent both give false, because the default is 0.
bool getting_started_switched_off(const plat::RegistryStore& store, const std::string& key) {
    GKT_Registry registry(store);
    return registry.open_key(key, false, plat::KEY_READ) && registry.read_int("GettingStartedScreen", 0) != 0;
}

// on_welcome() measures the Getting Started screen while it is up and stores what it saw;
// run_script() judges those values later, when the screen is gone. run_script() then calls
// typed_line() and preferences(), and starts the program again once both have left their traces in
// the home.
class FirstStartApp : public shell_script::ScriptedApp {
public:
    explicit FirstStartApp(const plat::RegistryStore* store) : ScriptedApp(store, scratch) {}

private:
    void run_script() override;
    void on_welcome(plat::WxDialogUser& user) override;
    void typed_line(CMainFrame& frame, plat::FrameHost& host);
    void preferences(plat::FrameHost& host);

    // Readings handed from on_welcome() to run_script(). They start empty or zero, so a screen
    // that never appeared fails the checks: 0 colours is not above 40, and 0 white pixels is not
    // above half of 0.
    std::string box_text_, owner_;
    int button_width_ = 0;
    int picture_colours_ = 0, text_dark_ = 0, text_white_ = 0, text_area_ = 0;
};

// All readings come before the two clicks, since the widgets cannot be measured once the screen is
// closed.
void FirstStartApp::on_welcome(plat::WxDialogUser& user) {
    box_text_ = user.widget_text(CWelcomeDialog::IDC_DONT_SHOW);
    owner_ = user.owner_title();
    button_width_ = user.widget_rect(CWelcomeDialog::IDC_GETTING_STARTED).width();
    // Widget rectangles are relative to the dialog's client area, while settled_screen() reads the
    // screen, so both rectangles are converted first.
    const plat::Rect picture = shell_script::client_on_screen(user, user.widget_rect(CWelcomeDialog::IDC_PICTURE));
    const plat::Rect text = shell_script::client_on_screen(user, user.widget_rect(CWelcomeDialog::IDC_TEXT_PANE));
    const plat::Image shot = shell_script::settled_screen(picture);
    picture_colours_ = distinct_colours(shot);
    const plat::Image words = shell_script::settled_screen(text);
    text_dark_ = shell_script::count_dark(words, words.bounds());
    text_white_ = shell_script::count_colour(words, words.bounds(), plat::rgb(255, 255, 255));
    // The area is taken from the captured image, not from the widget's rectangle, so that it is
    // counted in the same pixels as the white ones.
    text_area_ = words.width() * words.height();
    // The box is ticked before the screen is left, and it is left by Cancel: the choice must be
    // kept even without the Getting Started button.
    user.click(CWelcomeDialog::IDC_DONT_SHOW);
    user.click(plat::IDCANCEL);
}

void FirstStartApp::run_script() {
    plat::fake::MessageBoxRecorder boxes;
    auto* frame = dynamic_cast<CMainFrame*>(main_window());
    check(frame != nullptr, "the main window is the program's main frame");
    if (!frame) return;
    plat::FrameHost& host = *frame->frame_host();

    // The Getting Started screen: once, with its picture and its text.
    std::fprintf(stderr, "Getting Started: box \"%s\", %d picture colours, text %d dark %d white of %d\n",
                 box_text_.c_str(), picture_colours_, text_dark_, text_white_, text_area_);
    check(welcome_shown == 1, "the first start shows the Getting Started screen once");
    check(owner_ == frame->GetWindowText() && !owner_.empty(),
          "the screen stands over the main window (a window manager keeps it in front)");
    check(box_text_ == "In the future, do not show this dialog", "the screen's box says what it does");
    check(button_width_ > 0, "the screen's Getting Started button");
    check(picture_colours_ > 40, "the screen shows its picture");
    // Dark pixels stand for the letters and white ones for the ground. A pane of 300 by 200 has
    // 60000 pixels, so it needs more than 30000 white and more than 100 dark; an unpainted or
    // all-white pane fails.
    check(text_dark_ > 100 && text_white_ > text_area_ / 2, "the screen shows its text on white");
    check(getting_started_switched_off(*registry_store(), get_registry_key(GKT_KEY_PREFERENCES)),
          "the ticked box is kept");

    // The model window's menu bar and the toolbars in their order.
    pump_until([&] { return ActiveCadView() != nullptr; }, 3000);
    std::vector<std::string> expected_titles;
    for (const plat::MenuTemplateItem& popup : QuarvelModelMenu().items) {
        std::string title;
        // The template marks the access key with an ampersand, which the titles read back do not
        // carry: "&File" is compared as "File".
        for (const char c : popup.text)
            if (c != '&') title += c;
        expected_titles.push_back(title);
    }
    const std::vector<std::string> titles = menu_bar_titles(host);
    std::string shown;
    for (const std::string& t : titles) shown += t + " ";
    std::fprintf(stderr, "menu bar: %s\n", shown.c_str());
    // Comparing whole vectors catches a missing, an extra and a misplaced menu alike.
    check(titles == expected_titles, "the menu bar holds the model's menus in their order");
    std::vector<unsigned> bars;
    for (const plat::ToolbarSpec& bar : frame->toolbars()) bars.push_back(bar.id);
    check(bars == std::vector<unsigned>(std::begin(kQuarvelToolbars), std::end(kQuarvelToolbars)),
          "the eleven toolbars in their order");
    // Starts false if the host shows a different number of bars than the frame lists; after that
    // one misplaced or hidden bar is enough to turn it false for good.
    bool flowing = host.toolbar_count() == int(bars.size());
    plat::Rect last;
    for (int bar = 0; bar < host.toolbar_count(); ++bar) {
        const plat::Rect r = host.toolbar_rect(bar);
        // A bar must start a lower row or stand to the right in the same row. After a bar at left
        // 0, top 0, right 100, bottom 26, one at left 100, top 0 passes and so does one at left 0,
        // top 26, but one at left 90, top 0 overlaps and fails. The first bar has no predecessor
        // to compare with.
        flowing = flowing && host.toolbar_visible(bar) &&
                  (bar == 0 || r.top >= last.bottom || (r.top == last.top && r.left >= last.right));
        last = r;
    }
    check(flowing, "the toolbars stand on screen in that order, row after row");

    typed_line(*frame, host);
    preferences(host);

    // The next start, in this home, shows no screen and the splash.
    const fs::path self = fs::canonical("/proc/self/exe");
    check(shell_script::run_program(self, {"--next-start"}) == 0, "the next start passes its checks");

    // The typed line has changed the document. Clearing the flags leaves the closing frame no
    // unsaved changes to ask about.
    for (plat::DocTemplate* t : templates())
        for (plat::Document* d : t->GetDocuments()) d->SetModifiedFlag(false);
    frame->on_frame_close();
}

// Drives the line tool through the prompt bar alone, then looks for the result twice: as an entity
// in the document and as dark pixels in the view.
void FirstStartApp::typed_line(CMainFrame& frame, plat::FrameHost& host) {
    GKT_ViewCAD* view = ActiveCadView();
    GKT_Doc* doc = ActiveGktDoc();
    GKT_PromptBarView* prompt = frame.get_prompt_bar().get_view();
    check(view && doc && prompt, "a model window and the prompt bar");
    if (!view || !doc || !prompt) return;
    pump_until([&] { return view->GetClientRect().height() > 200; }, 3000);
    GKT_EntityManager& entities = doc->get_entity_manager();
    // Later checks count from here, so whatever the new document already holds does not matter.
    const int before = entities.get_entity_count();

    command(host, GKT_CMD_TOOL_LINE);
    wait_for_frames();
    const std::string asked = prompt->get_control_text(QV_IDC_PROMPT_LABEL);
    const plat::Rect label = prompt->get_control_rect(QV_IDC_PROMPT_LABEL);
    // The colour is asked of the system, so the check follows the desktop's theme.
    const plat::Colour text_colour = plat::GetSysColor(plat::COLOR_WINDOWTEXT);
    const int inked = shell_script::wait_for_dark(label, [](int n) { return n > 30; });
    const plat::Image shot = shell_script::settled_screen(label);
    const int in_colour = shell_script::count_colour(shot, shot.bounds(), text_colour);
    std::fprintf(stderr, "line prompt \"%s\": %d dark, %d in the window-text colour\n", asked.c_str(), inked,
                 in_colour);
    check(!asked.empty(), "the label shows the line tool's prompt");
    // This checks the style the label was given; the next check counts pixels, to see that the
    // style also reached the screen.
    check(frame.prompt_label().current_style().bold && frame.prompt_label().current_style().colour == text_colour,
          "the prompt is bold in the window-text colour");
    check(in_colour > 20, "the prompt is on screen in its colour");

    // "@" makes the second entry relative to the first point: 0,0 plus 10,0 ends the line at 10,0.
    // Each round sets the focus again because the key press names no control and goes to whichever
    // has the focus.
    for (const char* typed : {"0,0", "@10,0"}) {
        prompt->focus_control(QV_IDC_COMMAND_EDIT);
        prompt->set_control_text(QV_IDC_COMMAND_EDIT, typed);
        wait_for_frames();
        press_key(plat::VK_RETURN);
        wait_for_frames();
    }
    const CMeasure_Line* line = nullptr;
    // There is no early exit, so the last line in the list is kept. The count check below makes
    // sure that just one entity was added.
    for (const CEntity* e : entities.entities())
        if (const auto* found = dynamic_cast<const CMeasure_Line*>(e)) line = found;
    check(entities.get_entity_count() == before + 1 && line != nullptr, "the typed line is in the drawing");
    if (line) {
        const DPoint a = line->GetFirstPoint(), b = line->GetSecondPoint();
        std::fprintf(stderr, "typed line: (%g, %g) to (%g, %g)\n", a.x, a.y, b.x, b.y);
        check(a.x == 0 && a.y == 0 && b.x == 10 && b.y == 0, "the line runs from 0,0 to 10,0");
        const GKT_ViewMapper& mapper = *view->get_mapper();
        const plat::Point from = view->ClientToScreen(mapper.world_to_device(a));
        const plat::Point to = view->ClientToScreen(mapper.world_to_device(b));
        // A strip five pixels high round the line, two pixels short of each end. Ends at (100,
        // 300) and (160, 300) give left 102, top 298, right 158, bottom 303: 56 wide, of which 28
        // dark pixels are enough. Taking the height from one end works because the line is
        // horizontal.
        const plat::Rect along{std::min(from.x, to.x) + 2, from.y - 2, std::max(from.x, to.x) - 2, from.y + 3};
        const int dark = shell_script::wait_for_dark(along, [&](int n) { return n >= (along.width()) / 2; });
        std::fprintf(stderr, "typed line on screen: %d dark pixels along %d (%d,%d to %d,%d)\n", dark, along.width(),
                     from.x, from.y, to.x, to.y);
        // The width is checked too, since a line shrunk to a few pixels would leave a strip so
        // narrow that no dark pixels at all would satisfy the second half.
        check(along.width() > 4 && dark >= along.width() / 2, "the typed line is on screen");
        if (dark < along.width() / 2)
            if (std::optional<plat::Image> all = shell_script::screen()) {
                all->write_png(fs::current_path() / "first_start.png");
                std::fprintf(stderr, "screen kept in %s\n", (fs::current_path() / "first_start.png").c_str());
            }
    }

    // Escape in the command line ends the tool with its first point.
    command(host, GKT_CMD_TOOL_LINE);
    prompt->focus_control(QV_IDC_COMMAND_EDIT);
    prompt->set_control_text(QV_IDC_COMMAND_EDIT, "5,5");
    press_key(plat::VK_RETURN);
    wait_for_frames();
    // Proves the tool is really under way; otherwise the idle document after Escape would show
    // nothing.
    check(!doc->is_idle(), "the second line has its first point");
    prompt->focus_control(QV_IDC_COMMAND_EDIT);
    press_key(plat::VK_ESCAPE);
    pump_until([&] { return doc->is_idle(); }, 2000);
    check(doc->is_idle(), "Escape ends the tool");
    // The first line is still counted and the unfinished one is not.
    check(entities.get_entity_count() == before + 1, "Escape adds nothing");
}

void FirstStartApp::preferences(plat::FrameHost& host) {
    // The question mark tells a dialog that never opened from one whose company field is empty,
    // which is what the check wants.
    std::string shown_company = "?";
    // The script must be in place before the command is sent, because it is what answers the
    // dialog.
    plat::set_wx_dialog_script([&shown_company](plat::WxDialogUser& user) {
        shown_company = user.widget_text(CPreferencesDialog::IDC_COMPANY);
        user.type(CPreferencesDialog::IDC_AUTHOR, "Ann Author");
        user.click(plat::IDOK);
    });
    command(host, QV_CMD_PREFERENCES);
    wait_for_frames();
    // The key is opened only after OK, so the author is read from the store and not from the
    // dialog.
    GKT_Registry registry(*registry_store());
    const bool read = registry.open_key(get_registry_key(GKT_KEY_PREFERENCES), false, plat::KEY_READ);
    check(shown_company.empty(), "Preferences show the settings as they are");
    check(read && registry.read_string("Default Author", "") == "Ann Author", "Preferences keep the author");
}

// The next start: no Getting Started screen, the splash instead; the time
// from the start to the idle main window is told.
class NextStartApp : public shell_script::ScriptedApp {
public:
    explicit NextStartApp(const plat::RegistryStore* store) : ScriptedApp(store, scratch) {}

private:
    void run_script() override {
        // The time is printed and not checked, so a slow machine does not fail the script.
        const auto ms =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started_at);
        std::fprintf(stderr, "next start: idle main window after %lld ms\n", static_cast<long long>(ms.count()));
        // This process counts from zero; what it knows of the first start comes through the home
        // they share.
        check(welcome_shown == 0, "the next start shows no Getting Started screen");
        check(splash() != nullptr, "the next start shows the splash");
        main_window()->on_frame_close();
    }
};

}  // namespace

// Without the argument the script runs the first start in a home of its own. With it, it keeps the
// home it was started in, which is why the two paths use different runners.
int main(int argc, char** argv) {
    if (argc >= 2 && std::string(argv[1]) == "--next-start") {
        const char* data = std::getenv("XDG_DATA_HOME");
        // The home is the folder above the data folder: /tmp/home/data gives /tmp/home. If the
        // variable is not set, the system's temporary folder is used.
        scratch = data ? fs::path(data).parent_path() : fs::temp_directory_path();
        return shell_script::run_scripted_here(argv[0], "next start", 60, [](const plat::RegistryStore& store) {
            return std::make_unique<NextStartApp>(&store);
        });
    }
    return shell_script::run_scripted(argv[0], "first start", scratch, 150, [](const plat::RegistryStore& store) {
        return std::make_unique<FirstStartApp>(&store);
    });
}
