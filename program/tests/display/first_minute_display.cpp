// The first minute of a new user with the running program: every fresh view
// (the start's drawing, File New, Window New Window, an opened file, a file
// handed over by a second start, a file named on the first start's command
// line) shows what is drawn in it from the first click, without a zoom, and
// the status bar follows the mouse; the first line can be undone and redone;
// bad files, given by File Open, a second start or the first start's command
// line, give their message with no tab behind it and leave the open drawings
// alone, and after a bad command line the new drawing shows; the undo list
// closes by Escape, by a click elsewhere and by its own arrow; the restored
// frame has a usable size; Save As proposes a sound name; the toolbars stand
// in rows in their order, and prompt and menu texts show whole; under a window manager
// the frame's first layout raises no toolkit assertion.
//
// Every wait is for a condition, with a time-out: what the script checks
// next (a count, a pop-up, the screen's pixels), never a fixed time.
//
// Usage: app_first_minute_display <quarvel program>
// The script starts itself again, as a first start with a file on its command
// line: app_first_minute_display <quarvel program> --open <file> [--bad]
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/main_frame.h"
#include "app/product_app.h"
#include "app/product_resources.h"
#include "program/tests/display/shell_script.h"
#include "framework/cad/controls/mdi_tabs_manager.h"
#include "framework/cad/document/cad_doc.h"
#include "framework/cad/drawing/entity_manager.h"
#include "framework/cad/interaction/prompt_bar.h"
#include "framework/cad/print/preview_view.h"
#include "framework/cad/shell/print_preview.h"
#include "framework/cad/view/framework_ids.h"
#include "framework/cad/view/view_cad.h"
#include "plat/command.h"
#include "plat/docview.h"
#include "plat/registry_store.h"
#include "plat/shell.h"
#include "plat/ui_thread.h"
#include "platform/testing/common_dialog_recorder.h"
#include "platform/testing/display_checks.h"
#include "platform/testing/message_box_recorder.h"
#include "platform/src/wx/dialog_runner.h"
#include "platform/src/wx/wx_test_window_manager.h"

namespace fs = std::filesystem;

namespace {

using plat::fake::check;
using shell_script::command;
using namespace plat::wx;

fs::path program;
fs::path scratch;
// Where the session leaves the files that first starts are given.
fs::path start_files;

// A first start of the script with a file on its command line.
struct CommandLineStart {
    fs::path file;
    bool bad = false;
};
std::optional<CommandLineStart> start_with;

int document_count(plat::WinApp& app) {
    int n = 0;
    for (plat::DocTemplate* t : app.templates()) n += int(t->GetDocuments().size());
    return n;
}

// Files that cannot be opened, each for its own reason.
struct BadFile {
    const char* name;
    const char* content;  // null: nothing made; empty: a folder
};
const BadFile bad_files_table[] = {
    {"missing.fea", nullptr},
    {"random.fea", "\x93\x01\xff\x7f\x12\xc8" "\xa4\x05\xfe\x10"},
    {"notes.fea", "This is a plain text note.\n"},
    {"folder.fea", ""},
    {"hostname", "quarvel-host\n"},
};

fs::path make_bad_file(const fs::path& folder, const BadFile& bad) {
    const fs::path path = folder / bad.name;
    fs::create_directories(folder);
    if (bad.content && !*bad.content)
        fs::create_directories(path);
    else if (bad.content)
        std::ofstream(path, std::ios::binary) << bad.content;
    return path;
}

class FirstMinuteApp : public shell_script::RecordedApp {
public:
    explicit FirstMinuteApp(const plat::RegistryStore* store) : RecordedApp(store, scratch) {
        // What shows behind a message, the tab strip painted as the box's own loop would.
        boxes_.while_shown([this](const plat::fake::MessageBoxRecorder::Box&) {
            pump_pending();
            tabs_behind_box_ = tab_count();
        });
    }

private:
    void play() override;
    // The script of a first start with a file on its command line.
    void command_line_start(const CommandLineStart& start);
    // The one message of a file that cannot be opened names it and says why.
    void check_bad_file_message(const fs::path& path);
    std::size_t tab_count();
    // A line by two clicks in the active view, seen on screen without a zoom,
    // undone by Ctrl+Z and redone by Ctrl+Y.
    void draw_undo_redo(const char* where);
    void bad_files();
    void undo_list_closes();
    void walk_commands();
    // The preview zoomed in scrolls by its scroll bars and its keys.
    void preview_zooms_and_scrolls();
    // The toolbars stand in their order, row after row, from the start,
    // before any menu opened.
    void toolbars_in_rows();
    // The pan's prompt shows whole, clear of the input-mode button.
    void pan_prompt_fits();
    // The Undo item carries its action's name before its menu opens.
    void undo_text_ready();
    void grid_shows();
    void text_box_waits();
    void print_setup_over_frame(const char* where);

    int lines_drawn_ = 0;
    std::size_t tabs_behind_box_ = 0;
};

// Also while the start reads its command line's file, before the script plays.
std::size_t FirstMinuteApp::tab_count() {
    auto* frame = dynamic_cast<CMainFrame*>(main_window());
    CMDITabBar* strip = frame ? frame->get_tabs_manager().bar() : nullptr;
    return strip ? strip->tab_ctrl().windows().size() : 0u;
}

void FirstMinuteApp::check_bad_file_message(const fs::path& path) {
    pump_until([&] { return !boxes_.boxes().empty(); }, 3000);
    pump_pending();
    check(boxes_.boxes().size() == 1, "one message");
    if (!boxes_.boxes().empty()) {
        const std::string& text = boxes_.boxes()[0].text;
        check(text.find(path.string()) != std::string::npos, "the message names the file");
        check(text.find('\n') != std::string::npos, "and says why");
    }
}

void FirstMinuteApp::draw_undo_redo(const char* where) {
    std::fprintf(stderr, "-- %s\n", where);
    GKT_ViewCAD* view = ActiveCadView();
    GKT_Doc* doc = ActiveGktDoc();
    check(view && doc, "a drawing is active");
    if (!view || !doc) return;
    const plat::Rect area = shell_script::screen_rect(*view);
    // Each drawing's line lies apart from those drawn before in the same
    // drawing, where the view shows nothing yet (a new window shows the
    // whole drawing zoomed to its own size).
    plat::Point from, to;
    plat::Rect around;
    for (int tries = 0; tries < 6; ++tries) {
        const int shift = 40 * lines_drawn_++;
        from = {area.left + area.width() / 3, area.top + area.height() / 3 + shift};
        to = {area.left + area.width() * 2 / 3, area.top + area.height() / 3 + shift + 80};
        // A box around the middle of the line, clear of grips at its ends.
        const plat::Point mid{(from.x + to.x) / 2, (from.y + to.y) / 2};
        around = {mid.x - 20, mid.y - 20, mid.x + 20, mid.y + 20};
        const plat::Image shown = shell_script::settled_screen(around);
        if (shell_script::count_dark(shown, shown.bounds()) == 0) break;
    }

    // The status bar follows the mouse from its first move.
    const int pane = frame_->get_status_bar().coordinates_pane();
    move_mouse({area.left + 40, area.top + 40});
    move_mouse({area.left + 60, area.top + 50});
    check(pane >= 0 && pump_until([&] { return !status_text(*host_, pane).empty(); }, 2000),
          "the coordinates show before any click");

    GKT_EntityManager& entities = doc->get_entity_manager();
    const int before = entities.get_entity_count();
    const plat::Image settled = shell_script::settled_screen(around);
    const int dark_before = shell_script::count_dark(settled, settled.bounds());
    command(*host_, GKT_CMD_TOOL_LINE);
    shell_script::click(from);
    shell_script::click(to);
    check(pump_until([&] { return entities.get_entity_count() == before + 1; }, 2000), "two clicks make a line");
    move_mouse({area.right - 5, area.bottom - 5});
    const int dark = shell_script::wait_for_dark(around, [&](int n) { return n > dark_before + 10; });
    std::fprintf(stderr, "dark pixels around the line's middle: %d before, %d after\n", dark_before, dark);
    check(dark > dark_before + 10, "the line is on screen without a zoom");

    check(open_menu_item(*host_, GKT_CMD_EDIT_UNDO).enabled, "the first line can be undone");
    close_menu(*host_);
    view->SetFocus();
    pump_pending();
    press_key('Z', plat::AccelEntry::FCONTROL);
    check(pump_until([&] { return entities.get_entity_count() == before; }, 2000), "Ctrl+Z removes the line");
    check(shell_script::wait_for_dark(around, [&](int n) { return n <= dark_before + 2; }) <= dark_before + 2,
          "the undone line is gone from the screen");
    press_key('Y', plat::AccelEntry::FCONTROL);
    check(pump_until([&] { return entities.get_entity_count() == before + 1; }, 2000), "Ctrl+Y brings it back");
    check(shell_script::wait_for_dark(around, [&](int n) { return n > dark_before + 10; }) > dark_before + 10,
          "the redone line is on screen");
    press_key(plat::VK_ESCAPE);
}

void FirstMinuteApp::bad_files() {
    for (const char* road : {"File Open", "hand-over"}) {
        for (const BadFile& bad : bad_files_table) {
            std::fprintf(stderr, "-- bad file by %s: %s\n", road, bad.name);
            const fs::path path = make_bad_file(scratch / "bad", bad);
            pump_pending();
            GKT_Doc* active = ActiveGktDoc();
            const int docs = document_count(*this);
            const std::size_t tabs = tab_count();
            const int entities = active ? active->get_entity_manager().get_entity_count() : -1;
            boxes_.clear();
            if (std::string(road) == "File Open") {
                dialogs_.answer_files({path});
                command(*host_, plat::ID_FILE_OPEN);
            } else {
                const std::size_t before = received.size();
                check(shell_script::run_second_start(program, path.string()) == 0, "the second start hands over");
                pump_until([&] { return received.size() > before; }, 5000);
            }
            check_bad_file_message(path);
            check(tabs_behind_box_ == tabs, "no tab shows while the message is up");
            check(document_count(*this) == docs, "no drawing is added");
            if (CMDITabBar* strip = frame_->get_tabs_manager().bar(); strip && tab_count() != tabs) {
                std::fprintf(stderr, "tabs before %zu, now:", tabs);
                for (const auto& window : strip->tab_ctrl().windows()) std::fprintf(stderr, " '%s'", window.title.c_str());
                std::fprintf(stderr, "\n");
            }
            check(tab_count() == tabs, "no tab is added");
            check(ActiveGktDoc() == active, "the active drawing stays");
            check(active && active->get_entity_manager().get_entity_count() == entities && !active->is_closed(),
                  "the active drawing is untouched");
        }
    }
}

void FirstMinuteApp::command_line_start(const CommandLineStart& start) {
    if (!start.bad) {
        GKT_ViewCAD* view = wait_for_new_view(nullptr);
        GKT_Doc* doc = ActiveGktDoc();
        check(view && doc && doc->GetPathName() == start.file, "the command line's file opens in a view");
        if (view && doc) draw_undo_redo("a file from the first start's command line");
        return;
    }
    std::fprintf(stderr, "-- bad file by the first start's command line: %s\n", start.file.filename().c_str());
    check_bad_file_message(start.file);
    check(tabs_behind_box_ == 0, "no tab shows while the message is up");
    // The program goes on as a start without a file does.
    GKT_ViewCAD* view = wait_for_new_view(nullptr);
    GKT_Doc* doc = ActiveGktDoc();
    check(view && doc && document_count(*this) == 1 && doc->GetTitle() == "Project1" && doc->GetPathName().empty(),
          "the frame shows the new model Project1, its title without the blank");
    if (view && doc) draw_undo_redo("the new drawing after a bad command line");
}

void FirstMinuteApp::undo_list_closes() {
    std::fprintf(stderr, "-- undo list\n");
    GKT_Doc* doc = ActiveGktDoc();
    GKT_ViewCAD* view = ActiveCadView();
    if (!doc || !view) return;
    GKT_ToolBar* bar = frame_->get_toolbar_manager().find(GKT_IDR_UNDO_TOOLBAR);
    check(bar != nullptr, "the undo toolbar is there");
    if (!bar) return;
    const int entities = doc->get_entity_manager().get_entity_count();
    const int current = doc->get_undo_manager().current_index();
    check(current >= 1, "there is something to undo");
    const plat::Rect area = shell_script::screen_rect(*view);
    // The drop-down arrow at the right of the Undo button.
    const plat::Rect button = host_->toolbar_button_rect(bar->bar(), GKT_CMD_EDIT_UNDO);
    const plat::Point arrow{button.right - 4, (button.top + button.bottom) / 2};
    struct Close {
        const char* how;
        std::function<void()> act;
    };
    const Close closes[] = {
        {"Escape", [] { press_key(plat::VK_ESCAPE); }},
        {"a click elsewhere", [&] { shell_script::click({area.left + 30, area.bottom - 30}); }},
        {"a click on its own arrow", [&] { shell_script::click(arrow); }},
    };
    for (const Close& close : closes) {
        // Opened as the user opens it: a click on the arrow.
        shell_script::click(arrow);
        check(pump_until([&] { return frame_->undo_list_popup() != nullptr; }, 2000),
              "the arrow opens the undo list");
        // Under a window manager the list takes the mouse once it is mapped.
        check(pump_until([] { return plat::wx::mouse_held(); }, 2000), "and the list holds the mouse");
        close.act();
        pump_until([&] { return frame_->undo_list_popup() == nullptr; }, 2000);
        // A click that also reached the arrow would open the list again.
        pump_pending();
        std::fprintf(stderr, "closing by %s\n", close.how);
        check(frame_->undo_list_popup() == nullptr, "the undo list closes, and stays closed");
        check(doc->get_entity_manager().get_entity_count() == entities &&
                  doc->get_undo_manager().current_index() == current,
              "and nothing is undone");
    }
}

// Who handles a command: the class of the routing's target.
std::string handler_of(plat::CmdTarget* target) {
    if (!target) return "nothing";
    if (auto* object = dynamic_cast<plat::Object*>(target)) return object->GetRuntimeClass()->name;
    if (dynamic_cast<plat::MDIChildWnd*>(target)) return "child frame";
    if (dynamic_cast<plat::FrameWnd*>(target)) return "main frame";
    if (dynamic_cast<plat::WinApp*>(target)) return "application";
    return "another target";
}

void collect_commands(const plat::Menu& menu, std::vector<std::pair<unsigned, std::string>>& out) {
    for (int i = 0; i < menu.item_count(); ++i) {
        const plat::MenuItem* item = menu.item_at(i);
        if (const plat::Menu* sub = menu.sub_menu(i))
            collect_commands(*sub, out);
        else if (item && item->id != 0)
            out.emplace_back(item->id, item->text);
    }
}

// Every command of the menu bar and the toolbars, as their update makes it
// show with a drawing open: an enabled one has a handler on the routing, and
// one whose work is a hook of the program has that hook installed.
void FirstMinuteApp::walk_commands() {
    std::fprintf(stderr, "-- menu and toolbar commands\n");
    std::vector<std::pair<unsigned, std::string>> commands;
    // The menu bar without a model and a model window's, and every toolbar.
    if (const plat::Menu* menu = frame_->menu()) collect_commands(*menu, commands);
    if (const plat::DocTemplate* model = model_template(); model && model->shared_menu())
        collect_commands(*model->shared_menu(), commands);
    for (const auto& bar : frame_->get_toolbar_manager().toolbars())
        if (plat::Loaded<plat::ToolbarSpec> spec = resources().load_toolbar(bar->resource_id()); spec)
            for (unsigned id : spec.value->buttons)
                if (id != 0)
                    commands.emplace_back(id, "button " + plat::split_prompt(resources().string_or_empty(id)).second);
    GKT_Doc* doc = ActiveGktDoc();
    // Commands whose handler hands the work to a hook the program installs.
    struct Hooked {
        unsigned id;
        const char* hook;
        std::function<bool()> installed;
    };
    const Hooked hooked[] = {
        {GKT_CMD_GRID_SETTINGS, "the document's grid dialog", [doc] { return doc && bool(doc->grid_dialog); }},
        {GKT_CMD_SNAP_SETTINGS, "the document's snap dialog", [doc] { return doc && bool(doc->snap_dialog); }},
    };
    int enabled = 0;
    for (const auto& [id, text] : commands) {
        if (id >= plat::ID_FILE_MRU_FILE1 && id <= plat::ID_FILE_MRU_FILE16) continue;
        plat::CmdUI ui(id);
        plat::route_update(*frame_, ui);
        if (!ui.enabled()) {
            std::fprintf(stderr, "%5u %-28s disabled\n", id, text.c_str());
            continue;
        }
        ++enabled;
        plat::CmdHandlerInfo info;
        const bool handled = frame_->OnCmdMsg(id, plat::CN_COMMAND, nullptr, &info);
        std::fprintf(stderr, "%5u %-28s %s\n", id, text.c_str(), handler_of(info.target).c_str());
        check(handled && info.target, "an enabled command has a handler");
        for (const Hooked& h : hooked)
            if (h.id == id) check(h.installed(), (std::string("the handler's hook is installed: ") + h.hook).c_str());
    }
    std::fprintf(stderr, "%d commands, %d enabled\n", int(commands.size()), enabled);
    check(enabled > 60, "the walk met the program's commands");
}

void FirstMinuteApp::toolbars_in_rows() {
    int shown = 0, rows = 0;
    bool in_order = true;
    plat::Rect last;
    for (int bar = 0; bar < host_->toolbar_count(); ++bar) {
        if (!host_->toolbar_visible(bar)) continue;
        const plat::Rect r = host_->toolbar_rect(bar);
        // Each bar stands right of the one before it in its row, or starts
        // the next row below it.
        if (shown++ == 0 || r.top >= last.bottom) {
            ++rows;
        } else {
            in_order = in_order && r.top == last.top && r.left >= last.right;
        }
        in_order = in_order && r.right <= host_->window_rect().right;
        last = r;
    }
    std::fprintf(stderr, "%d toolbars in %d rows%s\n", shown, rows, in_order ? "" : ", out of order");
    check(shown == int(std::size(kQuarvelToolbars)), "every toolbar shows from the start");
    check(in_order && rows <= 3, "the toolbars stand in their order, row after row, none over another");
}

void FirstMinuteApp::pan_prompt_fits() {
    GKT_PromptBar& bar = frame_->get_prompt_bar();
    GKT_PromptBarView* controls = bar.get_view();
    GKT_ViewCAD* view = ActiveCadView();
    check(controls && view, "the prompt line and a view exist");
    if (!controls || !view) return;
    command(*host_, GKT_CMD_PAN);
    pump_until([&] { return controls->get_control_text(bar.get_prompt_id()).rfind("Move the mouse", 0) == 0; }, 2000);
    const std::string text = controls->get_control_text(bar.get_prompt_id());
    std::fprintf(stderr, "pan prompt: %s\n", text.c_str());
    check(text.rfind("Move the mouse", 0) == 0, "the pan's prompt shows");
    const plat::Rect prompt = controls->get_control_rect(bar.get_prompt_id());
    const plat::Rect button = controls->get_control_rect(bar.get_edit_id());
    check(prompt.right <= button.left, "the prompt ends left of the command line");
    // Text cut off, or ended by an ellipsis, reaches the prompt's right edge;
    // text that fits ends short of it. Read once the text is drawn, in the
    // prompt's own coordinates.
    shell_script::wait_for_dark(prompt, [](int n) { return n > 20; });
    const plat::Image shot = shell_script::settled_screen({prompt.left, prompt.top, button.left, prompt.bottom});
    const auto local = [&](const plat::Rect& r) {
        return plat::Rect{r.left - prompt.left, r.top - prompt.top, r.right - prompt.left, r.bottom - prompt.top};
    };
    const plat::Rect tail{prompt.right - 12, prompt.top, prompt.right, prompt.bottom};
    const plat::Rect gap{prompt.right, prompt.top, button.left, prompt.bottom};
    check(shell_script::count_dark(shot, local(prompt)) > 20, "the prompt's text is on screen");
    check(shell_script::count_dark(shot, local(tail)) == 0 && shell_script::count_dark(shot, local(gap)) == 0,
          "the prompt's text ends inside its room");
    view->send_simple_event(ESCAPE_KEY);
    pump_pending();
}

void FirstMinuteApp::undo_text_ready() {
    command(*host_, GKT_CMD_DELETE_ALL_TOOLS);
    // Menu texts are brought up to date at idle.
    pump_until(
        [&] {
            return closed_menu_item_label(*host_, GKT_CMD_EDIT_UNDO).find("Undo Delete All Tools") != std::string::npos;
        },
        2000);
    const std::string label = closed_menu_item_label(*host_, GKT_CMD_EDIT_UNDO);
    std::fprintf(stderr, "closed Undo item: %s\n", label.c_str());
    check(label.find("Undo Delete All Tools") != std::string::npos, "the Undo item is named before its menu opens");
    command(*host_, GKT_CMD_EDIT_UNDO);
}

// Pixels dark in after and not in before (two reads of one rectangle), and
// the columns they fall in.
std::pair<int, int> new_dark(const plat::Image& before, const plat::Image& after) {
    int pixels = 0;
    std::vector<bool> columns(std::size_t(std::max(0, after.width())), false);
    for (int y = 0; y < after.height(); ++y)
        for (int x = 0; x < after.width(); ++x)
            if (shell_script::is_dark(after.pixel(x, y)) && !shell_script::is_dark(before.pixel(x, y))) {
                ++pixels;
                columns[std::size_t(x)] = true;
            }
    return {pixels, int(std::count(columns.begin(), columns.end(), true))};
}

// View > Grid is checked while the grid shows, and the fresh view's grid
// spreads over the view, not one node.
void FirstMinuteApp::grid_shows() {
    std::fprintf(stderr, "-- grid\n");
    GKT_ViewCAD* view = ActiveCadView();
    GKT_Doc* doc = ActiveGktDoc();
    if (!view || !doc) return;
    GKT_EntityManager& entities = doc->get_entity_manager();
    check(entities.grid_code() != kGridShown && !open_menu_item(*host_, GKT_CMD_GRID).checked,
          "View > Grid is unchecked while the grid is hidden");
    close_menu(*host_);
    const plat::Rect area = shell_script::screen_rect(*view);
    move_mouse({area.right + 40, area.top - 40});
    const plat::Image before = shell_script::settled_screen(area);
    command(*host_, GKT_CMD_GRID);
    check(entities.grid_code() == kGridShown && open_menu_item(*host_, GKT_CMD_GRID).checked,
          "View > Grid is checked while the grid shows");
    close_menu(*host_);
    const auto spread = [](std::pair<int, int> dark) { return dark.second >= 4 && dark.first >= 12; };
    std::pair<int, int> dark{0, 0};
    pump_until([&] { return spread(dark = new_dark(before, plat::wx::read_screen(area))); }, 3000);
    const auto [pixels, columns] = dark;
    double sx = 0, sy = 0;
    entities.get_grid_spacing(sx, sy);
    std::fprintf(stderr, "grid spacing %g x %g: %d new dark pixels in %d columns\n", sx, sy, pixels, columns);
    check(spread(dark), "the grid's nodes spread over the fresh view");
    command(*host_, GKT_CMD_GRID);
    check(entities.grid_code() != kGridShown && !open_menu_item(*host_, GKT_CMD_GRID).checked,
          "View > Grid is unchecked again once the grid is hidden");
    close_menu(*host_);
}

// A text box would end with no text and no way to type one: the command
// waits, greyed, in the menu and on the toolbar.
void FirstMinuteApp::text_box_waits() {
    std::fprintf(stderr, "-- text box\n");
    check(!open_menu_item(*host_, GKT_CMD_TOOL_TEXT_BOX).enabled, "Draw > Text Box is greyed");
    close_menu(*host_);
    plat::CmdUI ui(GKT_CMD_TOOL_TEXT_BOX);
    plat::route_update(*frame_, ui);
    check(!ui.enabled(), "the Text Box button is greyed");
}

// Print Setup opens centred over the window it was asked from.
void FirstMinuteApp::print_setup_over_frame(const char* where) {
    plat::Rect shown;
    bool ran = false;
    plat::set_wx_dialog_script([&](plat::WxDialogUser& user) {
        ran = true;
        shown = user.screen_rect();
        user.click(plat::IDCANCEL);
    });
    command(*host_, plat::ID_FILE_PRINT_SETUP);
    pump_until([&] { return ran; }, 3000);
    pump_pending();
    const plat::Rect frame = host_->window_rect();
    const plat::Point centre{(shown.left + shown.right) / 2, (shown.top + shown.bottom) / 2};
    const plat::Point middle{(frame.left + frame.right) / 2, (frame.top + frame.bottom) / 2};
    std::fprintf(stderr, "print setup %s: dialog %d,%d-%d,%d over the frame %d,%d-%d,%d\n", where, shown.left,
                 shown.top, shown.right, shown.bottom, frame.left, frame.top, frame.right, frame.bottom);
    check(ran, "Print Setup opens");
    check(std::abs(centre.x - middle.x) <= 40 && std::abs(centre.y - middle.y) <= 40,
          "Print Setup opens centred over the main window");
}

// The zoomed preview shows scroll bars and scrolls by its keys and by a
// click in a bar's trough; Print Setup opens over it.
void FirstMinuteApp::preview_zooms_and_scrolls() {
    std::fprintf(stderr, "-- print preview\n");
    // A frame narrower than the page at the largest zoom, whatever the screen.
    plat::WindowPlacementTarget* placement = host_->placement();
    const plat::WindowPlacement before = placement ? placement->placement() : plat::WindowPlacement{};
    const plat::Rect wide = host_->window_rect();
    if (placement) {
        plat::WindowPlacement narrow;
        narrow.normal = {40, 40, 40 + 1200, 40 + 850};
        placement->set_placement(narrow);
        pump_until([&] { return host_->window_rect().width() <= 1300; }, 3000);
        pump_pending();
    }
    struct Back {
        plat::FrameHost& host;
        plat::WindowPlacementTarget* placement;
        plat::WindowPlacement before;
        plat::Rect wide;
        ~Back() {
            if (!placement) return;
            placement->set_placement(before);
            pump_until([&] { return host.window_rect() == wide; }, 3000);
        }
    } back{*host_, placement, before, wide};
    command(*host_, plat::ID_FILE_PRINT_PREVIEW);
    GKT_PrintPreview& preview = print_preview();
    check(pump_until([&] { return preview.is_active(); }, 3000), "File Print Preview shows the preview");
    GKT_PreviewView* page = preview.is_active() ? preview.preview_view() : nullptr;
    check(page != nullptr, "the preview shows");
    if (!page) return;
    pump_until([&] { return page->page_count() > 0; }, 5000);
    print_setup_over_frame("over the preview");
    const plat::Rect fitted = page->GetClientRect();
    // The scroll bars come with the zoomed pages.
    const auto both_bars = [&] {
        const plat::Rect now = page->GetClientRect();
        return now.width() < fitted.width() && now.height() < fitted.height();
    };
    command(*host_, GKT_ID_PREVIEW_ZOOMIN);
    command(*host_, GKT_ID_PREVIEW_ZOOMIN);
    pump_until(both_bars, 5000);
    const plat::Rect zoomed = page->GetClientRect();
    std::fprintf(stderr, "preview client %d x %d fitted, %d x %d zoomed\n", fitted.width(), fitted.height(),
                 zoomed.width(), zoomed.height());
    check(zoomed.width() < fitted.width() && zoomed.height() < fitted.height(),
          "the zoomed preview gives room to both scroll bars");

    page->SetFocus();
    pump_pending();
    const int top = page->scroll_position().y;
    press_key(plat::VK_NEXT);
    pump_until([&] { return page->scroll_position().y > top; }, 2000);
    std::fprintf(stderr, "Page Down scrolled from %d to %d\n", top, page->scroll_position().y);
    check(page->scroll_position().y > top, "Page Down scrolls the zoomed preview");
    // Back up, so that the thumb leaves room below it for a click in the trough.
    const int down = page->scroll_position().y;
    press_key(plat::VK_PRIOR);
    pump_until([&] { return page->scroll_position().y < down; }, 2000);
    check(page->scroll_position().y < down, "Page Up scrolls back");

    const plat::Rect area = shell_script::screen_rect(*page);
    struct Trough {
        const char* bar;
        plat::Point at;
        std::function<int()> position;
    };
    const Trough troughs[] = {
        {"vertical", {area.right + 4, area.bottom - 30}, [page] { return page->scroll_position().y; }},
        {"horizontal", {area.right - 30, area.bottom + 4}, [page] { return page->scroll_position().x; }},
    };
    for (const Trough& t : troughs) {
        const int before = t.position();
        shell_script::click(t.at);
        pump_until([&] { return t.position() > before; }, 2000);
        std::fprintf(stderr, "%s bar: %d before the click, %d after\n", t.bar, before, t.position());
        check(t.position() > before, "a click in the scroll bar scrolls the zoomed page");
    }
    command(*host_, GKT_ID_PREVIEW_CLOSE);
    check(pump_until([&] { return !preview.is_active(); }, 2000), "the preview closes");
}

void FirstMinuteApp::play() {
    if (start_with) {
        command_line_start(*start_with);
        close_all();
        return;
    }

    // The drawing of the start.
    GKT_ViewCAD* first = wait_for_new_view(nullptr);
    check(first != nullptr, "the start shows a drawing");
    if (!first) {
        frame_->on_frame_close();
        return;
    }
    toolbars_in_rows();
    check(!open_menu_item(*host_, GKT_CMD_EDIT_UNDO).enabled, "a fresh drawing has nothing to undo");
    close_menu(*host_);
    grid_shows();
    draw_undo_redo("the start's drawing");
    pan_prompt_fits();
    undo_text_ready();

    // The restored frame keeps a usable size.
    host_->show(plat::SW_RESTORE);
    const auto usable = [](const plat::Rect& r) { return r.width() >= 640 && r.height() >= 400; };
    pump_until([&] { return !host_->is_minimised() && usable(host_->window_rect()); }, 2000);
    const plat::Rect restored = host_->window_rect();
    std::fprintf(stderr, "restored frame: %d x %d\n", restored.width(), restored.height());
    check(usable(restored), "the restored frame has a usable size");
    host_->show(plat::SW_SHOWMAXIMIZED);
    pump_pending();

    // Save As proposes the title, the dialog adding the preferred format's
    // extension (the compressed project unless the setting says otherwise).
    dialogs_.cancel_next_file();
    command(*host_, plat::ID_FILE_SAVE_AS);
    check(!dialogs_.file_requests().empty() &&
              dialogs_.file_requests().back().file_name == ActiveGktDoc()->GetTitle() &&
              dialogs_.file_requests().back().default_extension == "fez",
          "Save As proposes the title and .fez");

    undo_list_closes();
    walk_commands();
    preview_zooms_and_scrolls();
    print_setup_over_frame("over the main window");
    // Also while the prompt bar's edit at the frame's foot has the focus.
    frame_->get_prompt_bar().focus_input();
    pump_pending();
    print_setup_over_frame("with the prompt's edit focused");
    text_box_waits();

    // A second window on the same drawing shows it too.
    command(*host_, plat::ID_WINDOW_NEW);
    GKT_ViewCAD* second = wait_for_new_view(first);
    check(second != nullptr && second->GetDocument() == first->GetDocument(), "New Window shows the drawing");
    if (second) draw_undo_redo("a new window");

    // File New.
    command(*host_, plat::ID_FILE_NEW);
    GKT_ViewCAD* fresh = wait_for_new_view(second ? second : first);
    check(fresh != nullptr, "File New shows a drawing");
    if (fresh) grid_shows();
    if (fresh) draw_undo_redo("File New");

    // A saved drawing opened again, handed over by a second start, and
    // (after this session) given to a first start.
    const fs::path saved = scratch / "saved.fea";
    check(ActiveGktDoc() && ActiveGktDoc()->DoSave(saved), "the drawing is saved");
    // Copies: the saved file itself is open already.
    const fs::path reopened = scratch / "reopened.fea", handed_over = scratch / "handed over.fea";
    fs::copy_file(saved, reopened);
    fs::copy_file(saved, handed_over);
    fs::copy_file(saved, start_files / "started with.fea");
    GKT_ViewCAD* before = ActiveCadView();
    OpenDocumentFile(reopened);
    GKT_ViewCAD* opened = wait_for_new_view(before);
    check(opened != nullptr, "the saved file opens in a view");
    if (opened) draw_undo_redo("an opened file");
    before = ActiveCadView();
    check(shell_script::run_second_start(program, handed_over.string()) == 0, "a second start hands its file over");
    GKT_ViewCAD* handed = wait_for_new_view(before);
    check(handed != nullptr, "the handed-over file opens in a view");
    if (handed) draw_undo_redo("a handed-over file");

    bad_files();
    close_all();
}

// Under a window manager the program's first frame is laid out at its own
// size: no toolkit assertion on its error output (a Gtk-CRITICAL came at
// every start). A display without a manager gets a stand-in for the part
// the frame's first show depends on.
void start_under_a_window_manager(const fs::path& folder) {
    const shell_script::ScratchHome home;
    const plat::wx::WindowManagerStandIn stand_in;
    const fs::path errors = folder / "start errors.txt";
    const int code = shell_script::run_program(program, {"--close-after", "1000"}, &errors);
    std::ifstream in(errors);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::fprintf(stderr, "-- a start under %s: exit code %d\n%s",
                 stand_in.active() ? "a stand-in window manager" : "the display's window manager", code, text.c_str());
    check(!stand_in.active() || stand_in.answered() >= 1, "the frame's first show waits for the window manager");
    check(code == 0, "the program starts and ends without a toolkit assertion");
    check(text.find("CRITICAL") == std::string::npos, "no Gtk-CRITICAL on the program's error output");
}

// First starts of this script with a file on the command line: the saved
// drawing, then each bad file. Each start is a process of its own.
void command_line_starts(const fs::path& self, const fs::path& folder) {
    std::vector<std::vector<std::string>> starts;
    if (fs::exists(folder / "started with.fea")) starts.push_back({(folder / "started with.fea").string()});
    for (const BadFile& bad : bad_files_table) starts.push_back({make_bad_file(folder / "bad", bad).string(), "--bad"});
    for (std::vector<std::string>& args : starts) {
        args.insert(args.begin(), {program.string(), "--open"});
        check(shell_script::run_program(self, args) == 0, "the first start with a file passes its checks");
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <quarvel program> [--open <file> [--bad]]\n", argv[0]);
        return 2;
    }
    program = fs::absolute(argv[1]);
    if (argc >= 4 && std::string(argv[2]) == "--open") {
        start_with = CommandLineStart{fs::absolute(argv[3]), argc >= 5 && std::string(argv[4]) == "--bad"};
        return shell_script::run_scripted(argv[0], "first start with a file", scratch, 30,
                                          [](const plat::RegistryStore& store) {
                                              auto app = std::make_unique<FirstMinuteApp>(&store);
                                              app->set_command_line({start_with->file.string()});
                                              return app;
                                          });
    }

    char pattern[] = "/tmp/quarvel-starts-XXXXXX";
    if (!::mkdtemp(pattern)) return 2;
    start_files = pattern;
    // The alarms of the three parts stay below the test's time-out together.
    ::alarm(30);
    start_under_a_window_manager(start_files);
    const int code = shell_script::run_scripted(argv[0], "first-minute session", scratch, 200,
                                          [](const plat::RegistryStore& store) {
                                              return std::make_unique<FirstMinuteApp>(&store);
                                          });
    ::alarm(100);
    command_line_starts(fs::canonical("/proc/self/exe"), start_files);
    std::error_code ec;
    fs::remove_all(start_files, ec);
    const bool ok = code == 0 && plat::fake::failed_checks() == 0;
    std::fprintf(stderr, "first-minute display test %s\n", ok ? "passed" : "FAILED");
    return ok ? 0 : 1;
}
