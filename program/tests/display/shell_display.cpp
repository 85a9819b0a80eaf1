// The program's shell on the display, played as a user plays it: the first
// start opens a drawing in a child tab; the menu's commands reach the CAD
// view; a polyline drawn with the mouse and a line from typed coordinates
// land in the drawing and on screen; Ctrl+Z and Ctrl+Y undo and redo them;
// the print preview shows and closes; a second start hands its file to this
// one through the execute channel. The screen with the drawing is kept as a
// reviewable image.
//
// Usage: app_shell_display <quarvel program> <fixture png>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/main_frame.h"
#include "app/product_app.h"
#include "app/product_resources.h"
#include "program/tests/display/shell_script.h"
#include "framework/cad/controls/mdi_tabs_manager.h"
#include "framework/cad/document/cad_doc.h"
#include "framework/cad/drawing/entity_manager.h"
#include "framework/cad/print/preview_view.h"
#include "framework/cad/shell/print_preview.h"
#include "framework/cad/view/framework_ids.h"
#include "framework/cad/view/view_cad.h"
#include "plat/command.h"
#include "plat/docview.h"
#include "plat/frame_host.h"
#include "plat/image.h"
#include "plat/registry_store.h"
#include "plat/shell.h"
#include "plat/ui_thread.h"
#include "platform/src/wx/wx_frame_testing.h"
#include "platform/src/wx/wx_test_window.h"
#include "platform/testing/display_checks.h"
#include "platform/testing/message_box_recorder.h"

namespace fs = std::filesystem;

namespace {

using plat::fake::check;

fs::path program;
fs::path fixture;
fs::path scratch;

using shell_script::screen;
using shell_script::command;
using shell_script::count_colour;
using shell_script::screen_rect;

int run_second_start(const std::string& file) { return shell_script::run_second_start(program, file); }

class ShellTestApp : public shell_script::ScriptedApp {
public:
    explicit ShellTestApp(const plat::RegistryStore* store) : ScriptedApp(store, scratch) {}

private:
    void run_script() override;
};

void ShellTestApp::run_script() {
    using namespace plat::wx;
    // From here on nothing may wait for a person.
    plat::fake::MessageBoxRecorder boxes;
    auto* frame = dynamic_cast<CMainFrame*>(main_window());
    check(frame != nullptr, "the main window is the program's main frame");
    if (!frame) return;
    plat::FrameHost& host = *frame->frame_host();

    check(welcome_shown == 1, "the first start showed the Getting Started screen once");
    check(open_menu_item(host, plat::ID_FILE_NEW).found, "the menu bar has File New");
    check(open_menu_item(host, GKT_CMD_EDIT_UNDO).label.find("Ctrl+Z") != std::string::npos,
          "Undo shows its accelerator");
    check(frame->get_toolbar_manager().find(GKT_IDR_UNDO_TOOLBAR) != nullptr, "the undo toolbar is there");
    check(host.status_pane_count() == 7, "the status bar has its seven panes");

    // The first start opened a new drawing in a child tab.
    pump_until([&] { return ActiveCadView() != nullptr; }, 3000);
    GKT_ViewCAD* view = ActiveCadView();
    GKT_Doc* doc = ActiveGktDoc();
    check(view != nullptr && doc != nullptr, "File New at start-up shows a CAD view");
    if (!view || !doc) {
        frame->on_frame_close();
        return;
    }
    pump_until([&] { return view->GetClientRect().height() > 200; }, 3000);
    wait_for_frames();
    GKT_EntityManager& entities = doc->get_entity_manager();
    // The drawing holds the entities of its own input from the start.
    const int base = entities.get_entity_count();

    // A menu command reaches the view: the grid toggles.
    const int grid_before = entities.grid_code();
    command(host, GKT_CMD_GRID);
    check(entities.grid_code() != grid_before, "View Grid reaches the drawing");
    command(host, GKT_CMD_GRID);

    // A polyline drawn with the mouse and ended by Enter.
    const plat::Rect area = screen_rect(*view);
    const int cx = (area.left + area.right) / 2;
    const int cy = (area.top + area.bottom) / 2;
    command(host, GKT_CMD_TOOL_POLYLINE);
    for (plat::Point p : {plat::Point{cx - 150, cy + 80}, plat::Point{cx - 50, cy - 90}, plat::Point{cx + 60, cy + 70},
                          plat::Point{cx + 160, cy - 60}}) {
        move_mouse(p);
        press_left();
        release_left();
    }
    press_key(plat::VK_RETURN);
    wait_for_frames();
    check(entities.get_entity_count() == base + 1, "the mouse-drawn polyline is in the drawing");

    // A line from typed coordinates in the prompt line.
    command(host, GKT_CMD_TOOL_LINE);
    GKT_PromptBarView* prompt = frame->get_prompt_bar().get_view();
    check(prompt != nullptr, "the prompt line is on screen");
    if (prompt) {
        for (const char* typed : {"0.2,-0.9", "@0.6,0"}) {
            prompt->focus_control(QV_IDC_COMMAND_EDIT);
            prompt->set_control_text(QV_IDC_COMMAND_EDIT, typed);
            wait_for_frames();
            press_key(plat::VK_RETURN);
            wait_for_frames();
            std::fprintf(stderr, "typed %s: %d entities, prompt '%s', input '%s'\n", typed, entities.get_entity_count(),
                         prompt->get_control_text(QV_IDC_PROMPT_LABEL).c_str(),
                         prompt->get_control_text(QV_IDC_COMMAND_EDIT).c_str());
        }
    }
    wait_for_frames();
    check(entities.get_entity_count() == base + 2, "the typed line is in the drawing");

    // Undo and redo by their keys, with the view focused.
    move_mouse({cx, cy + 150});
    view->SetFocus();
    wait_for_frames();
    press_key('Z', plat::AccelEntry::FCONTROL);
    wait_for_frames();
    check(entities.get_entity_count() == base + 1, "Ctrl+Z undoes the line");
    press_key('Y', plat::AccelEntry::FCONTROL);
    wait_for_frames();
    check(entities.get_entity_count() == base + 2, "Ctrl+Y redoes it");

    // Zoom All, then the drawing on screen: the polyline's pixels are there.
    command(host, GKT_CMD_ZOOM_ALL);
    move_mouse({area.right - 5, area.bottom - 5});
    wait_for_frames();
    if (std::optional<plat::Image> shot = screen()) {
        const int drawn = shot->width() * shot->height() -
                          count_colour(*shot, {0, 0, shot->width(), shot->height()}, plat::rgb(255, 255, 255));
        check(drawn > 0, "the screen shows the shell");
        const int dark = shell_script::count_dark(*shot, area);
        check(dark > 100, "the drawing's lines are on screen");
        // The main window only, as a person sees it.
        const plat::Rect w = host.window_rect();
        const plat::Rect on_screen{std::max(0, w.left), std::max(0, w.top), std::min(shot->width(), w.right),
                                   std::min(shot->height(), w.bottom)};
        plat::Image window(std::max(1, on_screen.width()), std::max(1, on_screen.height()));
        window.blit(0, 0, *shot, on_screen);
        const fs::path kept = fs::current_path() / "shell_drawing.png";
        window.write_png(kept);
        if (const char* update = std::getenv("QUARVEL_UPDATE_FIXTURES"); update && *update == '1') {
            fs::create_directories(fixture.parent_path());
            check(window.write_png(fixture), "the kept screen is written");
        }
        std::fprintf(stderr, "screen kept in %s\n", kept.c_str());
    } else {
        check(false, "the screen can be read");
    }

    // The print preview fills the frame and closes again.
    command(host, plat::ID_FILE_PRINT_PREVIEW);
    wait_for_frames();
    GKT_PrintPreview& preview = print_preview();
    check(preview.is_active(), "File Print Preview shows the preview");
    if (preview.is_active()) {
        check(frame->is_in_print_preview(), "the frame is in preview mode");
        GKT_PreviewView* page = preview.preview_view();
        pump_until([&] { return page && page->page_count() > 0; }, 3000);
        check(page && page->page_count() >= 1, "the preview shows a page");
        if (std::optional<plat::Image> shot = screen(); shot && page) {
            check(count_colour(*shot, screen_rect(*page), GKT_PreviewView::background) > 1000,
                  "the preview's background is on screen");
        }
        command(host, GKT_ID_PREVIEW_CLOSE);
        wait_for_frames();
        check(!preview.is_active() && !frame->is_in_print_preview(), "Close ends the preview");
        check(ActiveCadView() == view, "the drawing is back");
    }

    // A second drawing: the strip of window tabs shows both, and the first
    // drawing can be brought back.
    command(host, plat::ID_FILE_NEW);
    pump_until([&] { return ActiveCadView() != nullptr && ActiveCadView() != view; }, 3000);
    CMDITabBar* strip = frame->get_tabs_manager().bar();
    check(strip && pump_until([&] { return strip->visible(); }, 2000), "two drawings show the window tabs");
    if (strip && strip->visible()) check(strip->tab_ctrl().tabs().size() == 2, "one tab a drawing");
    if (plat::MDIChildWnd* first = dynamic_cast<plat::MDIChildWnd*>(view->GetParentFrame())) frame->MDIActivate(first);
    wait_for_frames();
    check(ActiveCadView() == view, "the first drawing is active again");

    // A second start with a file hands the file to this instance.
    const fs::path file = scratch / "handed over.fea";
    const int code = run_second_start(file.string());
    check(code == 0, "the second start ends at once with success");
    check(pump_until([&] { return !received.empty(); }, 5000), "the file came through the execute channel");
    if (!received.empty())
        check(received.front() == plat::format_open_command(file.string()), "the open command names the file");
    wait_for_frames();

    for (plat::DocTemplate* t : templates())
        for (plat::Document* d : t->GetDocuments()) d->SetModifiedFlag(false);
    frame->on_frame_close();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s <quarvel program> <fixture png>\n", argv[0]);
        return 2;
    }
    program = fs::absolute(argv[1]);
    fixture = argv[2];
    return shell_script::run_scripted(argv[0], "shell", scratch, 120, [](const plat::RegistryStore& store) {
        return std::make_unique<ShellTestApp>(&store);
    });
}
