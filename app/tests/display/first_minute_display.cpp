// The first minute of a new user with the running program: every fresh view
// (the start's drawing, File New, Window New Window, an opened file, a file
// handed over by a second start) shows what is drawn in it from the first
// click, without a zoom, and the status bar follows the mouse; the first line
// can be undone and redone; bad files give their message and leave the open
// drawings alone; the undo list closes by Escape and by a click elsewhere;
// the restored frame has a usable size; Save As proposes a sound name; the
// toolbars stand in one row, and prompt and menu texts show whole.
//
// Usage: app_first_minute_display <quarvel program>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/main_frame.h"
#include "app/product_app.h"
#include "app/tests/display/shell_script.h"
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

namespace fs = std::filesystem;

namespace {

using plat::fake::check;
using shell_script::command;
using namespace plat::wx;

// Set by main to an absolute path before the app is built. run_script and bad_files start this
// program a second time to hand a file over.
fs::path program;
// main assigns nothing here itself. It passes the variable to run_scripted, and the app's
// constructor reads it later, when the factory in main is called.
fs::path scratch;

// Sums the open documents over all templates, so a drawing added under any file type changes the
// number. bad_files compares it before and after each refused file.
int document_count(plat::WinApp& app) {
    int n = 0;
    for (plat::DocTemplate* t : app.templates()) n += int(t->GetDocuments().size());
    return n;
}

// All steps run in one live program and build on each other: the line left by draw_undo_redo is
// what undo_list_closes later finds in the undo history. A step that opens a menu, a preview or a
// tool has to close it again, or the next step starts in the wrong state.
class FirstMinuteApp : public shell_script::ScriptedApp {
public:
    explicit FirstMinuteApp(const plat::RegistryStore* store) : ScriptedApp(store, scratch) {}

private:
    void run_script() override;
    // A line by two clicks in the active view, seen on screen without a zoom,
    // undone by Ctrl+Z and redone by Ctrl+Y.
    void draw_undo_redo(const char* where);
    // The newest drawing's view, once it is active and laid out.
    GKT_ViewCAD* wait_for_new_view(GKT_ViewCAD* old);
    void bad_files();
    void undo_list_closes();
    void walk_commands();
    void preview_scrolls();
    // The toolbars stand in one row from the start, before any menu opened.
    void toolbars_in_one_row();
    // The pan's prompt shows whole, clear of the input-mode button.
    void pan_prompt_fits();
    // The Undo item carries its action's name before its menu opens.
    void undo_text_ready();
    void grid_shows();
    void text_box_waits();
    void preview_scroll_bars();
    void print_setup_over_frame(const char* where);

    CMainFrame* frame_ = nullptr;
    // Taken from frame_ in run_script before any step runs; the steps send their commands and read
    // menus, toolbars and window sizes through it.
    plat::FrameHost* host_ = nullptr;
    // Points at a recorder that is a local of run_script, as does dialogs_ below, so both are
    // valid only while the script runs.
    plat::fake::MessageBoxRecorder* boxes_ = nullptr;
    plat::fake::CommonDialogRecorder* dialogs_ = nullptr;
    // Counts over the whole run and not per drawing. The five calls of a full script therefore
    // shift their lines by 0, 40, 80, 120 and 160 pixels.
    int lines_drawn_ = 0;
};

GKT_ViewCAD* FirstMinuteApp::wait_for_new_view(GKT_ViewCAD* old) {
    // Callers pass the view that was active before their command; null stands for no view yet. If
    // the active view is still the old one when the wait ends, the result is null and the caller's
    // check reports it.
    pump_until([&] { return ActiveCadView() != nullptr && ActiveCadView() != old; }, 3000);
    GKT_ViewCAD* view = ActiveCadView();
    if (view == old) return nullptr;
    // A view can be active before it has its final size. Callers compute click points from its
    // screen rectangle, so a view measured too early would put the clicks in the wrong place. The
    // height is waited for but not enforced: a view that stays low is still returned.
    pump_until([&] { return view->GetClientRect().height() > 200; }, 3000);
    pump_events(300);
    return view;
}

// Proves each stage twice, by the entity count and by dark pixels in a small box on the screen,
// since a line can be in the document and still not be drawn. The line is left in place, redone,
// so the drawing ends with one more entity and one step to undo.
void FirstMinuteApp::draw_undo_redo(const char* where) {
    std::fprintf(stderr, "-- %s\n", where);
    GKT_ViewCAD* view = ActiveCadView();
    GKT_Doc* doc = ActiveGktDoc();
    check(view && doc, "a drawing is active");
    if (!view || !doc) return;
    // Screen coordinates, because the mouse is moved and clicked on the real screen and the
    // screenshots are read in the same coordinates.
    const plat::Rect area = shell_script::screen_rect(*view);
    // Each drawing's line lies apart from those drawn before in the same drawing.
    const int shift = 40 * lines_drawn_++;
    // For a view at 0,0 of 900 by 600 and no shift, the line runs from 300,200 to 600,280. Its
    // middle is 450,240 and the sampled box spans 430 to 470 across and 220 to 260 down. With the
    // next shift of 40 the box starts at 260, just below the first line's box.
    const plat::Point from{area.left + area.width() / 3, area.top + area.height() / 3 + shift};
    const plat::Point to{area.left + area.width() * 2 / 3, area.top + area.height() / 3 + shift + 80};
    // A box around the middle of the line, clear of grips at its ends.
    const plat::Point mid{(from.x + to.x) / 2, (from.y + to.y) / 2};
    const plat::Rect around{mid.x - 20, mid.y - 20, mid.x + 20, mid.y + 20};

    // The status bar follows the mouse from its first move.
    const int pane = frame_->get_status_bar().coordinates_pane();
    // Both moves stay near the view's upper left corner, away from the sampled box, and come
    // before this call's first click, so the coordinates can't be the result of a click.
    move_mouse({area.left + 40, area.top + 40});
    pump_events(100);
    move_mouse({area.left + 60, area.top + 50});
    pump_events(200);
    check(pane >= 0 && !status_text(*host_, pane).empty(), "the coordinates show before any click");

    GKT_EntityManager& entities = doc->get_entity_manager();
    const int before = entities.get_entity_count();
    // Measured before the tool starts, so whatever already stands in the box, such as older lines,
    // counts as background. A failed screenshot gives -1, and the same value afterwards fails the
    // check, since -1 is not above 9.
    const int dark_before = [&] {
        std::optional<plat::Image> shot = shell_script::screen(scratch);
        return shot ? shell_script::count_dark(*shot, around) : -1;
    }();
    command(*host_, GKT_CMD_TOOL_LINE);
    shell_script::click(from);
    pump_events(100);
    shell_script::click(to);
    pump_events(300);
    check(entities.get_entity_count() == before + 1, "two clicks make a line");
    // Takes the pointer to the far corner so that it does not cover the sampled box in the next
    // screenshot.
    move_mouse({area.right - 5, area.bottom - 5});
    pump_events(300);
    std::optional<plat::Image> shot = shell_script::screen(scratch);
    const int dark = shot ? shell_script::count_dark(*shot, around) : -1;
    std::fprintf(stderr, "dark pixels around the line's middle: %d before, %d after\n", dark_before, dark);
    // The margin of 10 keeps a few stray pixels from passing as a line: with 5 dark pixels before,
    // 15 afterwards fails and 16 passes. A line crossing a box 40 pixels wide leaves clearly more
    // than that.
    check(dark > dark_before + 10, "the line is on screen without a zoom");

    check(open_menu_item(*host_, GKT_CMD_EDIT_UNDO).enabled, "the first line can be undone");
    // The menu must be closed and the view focused before the keys are sent, or Ctrl+Z would go to
    // the open menu instead of the drawing.
    close_menu(*host_);
    view->SetFocus();
    pump_events(100);
    press_key('Z', plat::AccelEntry::FCONTROL);
    pump_events(300);
    check(entities.get_entity_count() == before, "Ctrl+Z removes the line");
    shot = shell_script::screen(scratch);
    // Allows two more dark pixels than before the line, so a small difference in the repaint does
    // not count as a line left behind.
    check(shot && shell_script::count_dark(*shot, around) <= dark_before + 2, "the undone line is gone from the screen");
    press_key('Y', plat::AccelEntry::FCONTROL);
    pump_events(300);
    check(entities.get_entity_count() == before + 1, "Ctrl+Y brings it back");
    shot = shell_script::screen(scratch);
    check(shot && shell_script::count_dark(*shot, around) > dark_before + 10, "the redone line is on screen");
    press_key(plat::VK_ESCAPE);
    pump_events(100);
}

// Runs five bad paths over two roads, ten rounds in all, against the drawing that is active at the
// time. Every round takes its own starting values, so a drawing or tab wrongly added in one round
// is not reported again in the next.
void FirstMinuteApp::bad_files() {
    struct Bad {
        const char* name;
        const char* content;  // null: nothing made; empty: a folder
    };
    const Bad cases[] = {
        {"missing.fea", nullptr},
        {"random.fea", "\x93\x01\xff\x7f\x12\xc8" "\xa4\x05\xfe\x10"},
        {"notes.fea", "This is a plain text note.\n"},
        {"folder.fea", ""},
        {"hostname", "quarvel-host\n"},
    };
    CMDITabBar* strip = frame_->get_tabs_manager().bar();
    // Without a tab strip the count is 0 both before and after, so the tab check then passes and
    // the document count alone decides.
    const auto tab_count = [&] { return strip ? strip->tab_ctrl().windows().size() : 0u; };
    for (const char* road : {"File Open", "hand-over"}) {
        for (const Bad& bad : cases) {
            std::fprintf(stderr, "-- bad file by %s: %s\n", road, bad.name);
            const fs::path path = scratch / "bad" / bad.name;
            fs::create_directories(path.parent_path());
            // The null test has to come first, as the second half reads the first character. The
            // second road makes the same paths again, which does no harm: an existing folder is
            // accepted and a file is overwritten. The temporary stream closes at the end of its
            // statement, so the content is written out before the program opens the file.
            if (bad.content && !*bad.content)
                fs::create_directories(path);
            else if (bad.content)
                std::ofstream(path, std::ios::binary) << bad.content;
            pump_events(200);
            GKT_Doc* active = ActiveGktDoc();
            const int docs = document_count(*this);
            const std::size_t tabs = tab_count();
            // Without an active drawing this is -1, and the last check of the round fails on the
            // null pointer before it compares any counts.
            const int entities = active ? active->get_entity_manager().get_entity_count() : -1;
            // Drops the messages of earlier rounds, so the count checked below belongs to this
            // file alone.
            boxes_->clear();
            if (std::string(road) == "File Open") {
                // The answer is queued before the command, because the file is asked for while the
                // command runs.
                dialogs_->answer_files({path});
                command(*host_, plat::ID_FILE_OPEN);
            } else {
                // The size is noted before the second process starts, so its arrival shows as
                // growth whatever was received earlier. The exit code tells about the second
                // process; the wait below is for the path to reach this one.
                const std::size_t before = received.size();
                check(shell_script::run_second_start(program, path.string()) == 0, "the second start hands over");
                pump_until([&] { return received.size() > before; }, 5000);
            }
            // Waits for the first message, then a little longer, so that a second message for the
            // same file would also be counted and fail the check for exactly one.
            pump_until([&] { return !boxes_->boxes().empty(); }, 2000);
            pump_events(200);
            check(boxes_->boxes().size() == 1, "one message");
            if (!boxes_->boxes().empty()) {
                const std::string& text = boxes_->boxes()[0].text;
                check(text.find(path.string()) != std::string::npos, "the message names the file");
                check(text.find('\n') != std::string::npos, "and says why");
            }
            check(document_count(*this) == docs, "no drawing is added");
            // Prints the tab titles when the count is off, to show in the log which tab appeared;
            // the check itself follows.
            if (tab_count() != tabs && strip) {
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

// Needs at least one undoable step in the active drawing, so it has to run after draw_undo_redo.
// Each way of closing is tried on a newly opened list.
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
    struct Close {
        const char* how;
        std::function<void()> act;
    };
    // The click lands 30 pixels inside the view's lower left corner. The second action holds a
    // reference to area, which outlives the loop that calls it.
    const Close closes[] = {
        {"Escape", [] { press_key(plat::VK_ESCAPE); }},
        {"a click elsewhere", [&] { shell_script::click({area.left + 30, area.bottom - 30}); }},
    };
    for (const Close& close : closes) {
        // Calls the frame's drop-down handler directly with the Undo button's id, so the test does
        // not depend on where the arrow is drawn.
        frame_->OnToolbarDropDown(bar->bar(), GKT_CMD_EDIT_UNDO);
        pump_events(300);
        check(frame_->undo_list_popup() != nullptr, "the arrow opens the undo list");
        close.act();
        pump_until([&] { return frame_->undo_list_popup() == nullptr; }, 2000);
        pump_events(200);
        std::fprintf(stderr, "closing by %s\n", close.how);
        check(frame_->undo_list_popup() == nullptr, "the undo list closes");
        // The index is compared as well as the entity count, because an undone step that changes
        // no entity would show in the index alone.
        check(doc->get_entity_manager().get_entity_count() == entities &&
                  doc->get_undo_manager().current_index() == current,
              "and nothing is undone");
    }
}

// Who handles a command: the class of the routing's target.
std::string handler_of(plat::CmdTarget* target) {
    // Objects with runtime class information give their exact class name; the casts below give a
    // general name for the rest. The MDI child is tried before FrameWnd, so a child that is also a
    // FrameWnd is not reported as the main frame.
    if (!target) return "nothing";
    if (auto* object = dynamic_cast<plat::Object*>(target)) return object->GetRuntimeClass()->name;
    if (dynamic_cast<plat::MDIChildWnd*>(target)) return "child frame";
    if (dynamic_cast<plat::FrameWnd*>(target)) return "main frame";
    if (dynamic_cast<plat::WinApp*>(target)) return "application";
    return "another target";
}

// Walks the menu tree depth first. An entry that opens a submenu is replaced by the submenu's
// entries, and entries with id 0 are left out. Duplicates stay in the list, so a command found in
// two places is checked twice.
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
    if (const plat::Menu* menu = frame_->menu()) collect_commands(*menu, commands);
    // The button ids come from the toolbar's resource and not from the window. A toolbar whose
    // resource does not load adds nothing, and id 0 is skipped as in the menus.
    for (const auto& bar : frame_->get_toolbar_manager().toolbars())
        if (plat::Loaded<plat::ToolbarSpec> spec = resources().load_toolbar(bar->resource_id()); spec)
            for (unsigned id : spec.value->buttons)
                if (id != 0) commands.emplace_back(id, "toolbar button");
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
        // The recent-file range, both ends included, is neither checked nor counted as enabled.
        if (id >= plat::ID_FILE_MRU_FILE1 && id <= plat::ID_FILE_MRU_FILE16) continue;
        plat::CmdUI ui(id);
        // Asks the command's own update code along the frame's routing, so the state is the one
        // the program would show now. Disabled commands are logged and need no handler.
        plat::route_update(*frame_, ui);
        if (!ui.enabled()) {
            std::fprintf(stderr, "%5u %-28s disabled\n", id, text.c_str());
            continue;
        }
        ++enabled;
        plat::CmdHandlerInfo info;
        // As in MFC, passing a handler info makes the routing report the target instead of running
        // the command. That lets the walk go through all enabled commands without opening dialogs
        // or changing the drawing.
        const bool handled = frame_->OnCmdMsg(id, plat::CN_COMMAND, nullptr, &info);
        std::fprintf(stderr, "%5u %-28s %s\n", id, text.c_str(), handler_of(info.target).c_str());
        check(handled && info.target, "an enabled command has a handler");
        for (const Hooked& h : hooked)
            if (h.id == id) check(h.installed(), (std::string("the handler's hook is installed: ") + h.hook).c_str());
    }
    // The checks above run for enabled commands only, so an empty or wholly greyed menu would pass
    // without a single check. This lower bound catches that; duplicates count towards it.
    check(enabled > 20, "the walk met the program's commands");
}

// The zoomed print preview scrolls by the keys and the wheel.
void FirstMinuteApp::preview_scrolls() {
    std::fprintf(stderr, "-- print preview\n");
    command(*host_, plat::ID_FILE_PRINT_PREVIEW);
    pump_events(300);
    GKT_PrintPreview& preview = print_preview();
    check(preview.is_active(), "File Print Preview shows the preview");
    if (!preview.is_active()) return;
    GKT_PreviewView* page = preview.preview_view();
    // Waits until the preview has pages, since there is nothing to scroll before that. The two
    // zoom steps then make the page larger than the window.
    pump_until([&] { return page && page->page_count() > 0; }, 3000);
    command(*host_, GKT_ID_PREVIEW_ZOOMIN);
    command(*host_, GKT_ID_PREVIEW_ZOOMIN);
    pump_events(300);
    if (page) {
        // Page Down goes to the window with the focus, so the page must have it before the key is
        // sent.
        page->SetFocus();
        pump_events(100);
        press_key(plat::VK_NEXT);
        pump_events(300);
        std::fprintf(stderr, "scrolled to %d, %d\n", page->scroll_position().x, page->scroll_position().y);
        check(page->scroll_position().y > 0, "Page Down scrolls the zoomed preview");
    }
    // Later steps open the preview anew and work on the main window, so this one must not stay
    // open.
    command(*host_, GKT_ID_PREVIEW_CLOSE);
    pump_events(200);
}

void FirstMinuteApp::toolbars_in_one_row() {
    int shown = 0, top = 0;
    bool one_row = true;
    for (int bar = 0; bar < host_->toolbar_count(); ++bar) {
        if (!host_->toolbar_visible(bar)) continue;
        const plat::Rect r = host_->toolbar_rect(bar);
        // The first visible toolbar sets the row and the others must match its top exactly: tops
        // of 30, 30 and 30 make one row, 30, 30 and 56 do not. Hidden toolbars are passed over.
        if (shown++ == 0) top = r.top;
        one_row = one_row && r.top == top;
    }
    std::fprintf(stderr, "%d toolbars, %s\n", shown, one_row ? "one row" : "several rows");
    check(shown >= 3 && one_row, "the toolbars stand in one row from the start");
}

void FirstMinuteApp::pan_prompt_fits() {
    GKT_PromptBar& bar = frame_->get_prompt_bar();
    GKT_PromptBarView* controls = bar.get_view();
    GKT_ViewCAD* view = ActiveCadView();
    check(controls && view, "the prompt line and a view exist");
    if (!controls || !view) return;
    command(*host_, GKT_CMD_PAN);
    pump_events(400);
    const std::string text = controls->get_control_text(bar.get_prompt_id());
    std::fprintf(stderr, "pan prompt: %s\n", text.c_str());
    // Searching backwards from position 0 can match at the start only, so this tests for a prefix
    // and leaves the rest of the prompt free.
    check(text.rfind("Move the mouse", 0) == 0, "the pan's prompt shows");
    const plat::Rect prompt = controls->get_control_rect(bar.get_prompt_id());
    const plat::Rect button = controls->get_control_rect(bar.get_mode_button_id());
    check(prompt.right <= button.left, "the prompt ends left of the input-mode button");
    if (std::optional<plat::Image> shot = shell_script::screen(scratch)) {
        // Text cut off, or ended by an ellipsis, reaches the prompt's right
        // edge; text that fits ends short of it.
        const plat::Rect tail{prompt.right - 12, prompt.top, prompt.right, prompt.bottom};
        // The strip between the prompt and the button, where text running past its own control
        // would show. With a prompt from 10 to 400 and a button at 420, the tail covers 388 to 400
        // and the gap 400 to 420.
        const plat::Rect gap{prompt.right, prompt.top, button.left, prompt.bottom};
        // Shows that there is text at all; without it, a blank prompt would pass the next check,
        // which looks for places free of dark pixels.
        check(shell_script::count_dark(*shot, prompt) > 20, "the prompt's text is on screen");
        check(shell_script::count_dark(*shot, tail) == 0 && shell_script::count_dark(*shot, gap) == 0,
              "the prompt's text ends inside its room");
    }
    // Ends the pan started above, so that the following steps do not begin inside it.
    view->send_simple_event(ESCAPE_KEY);
    pump_events(200);
}

void FirstMinuteApp::undo_text_ready() {
    // Gives the undo history a step with a known name. The label is then read from the closed
    // menu, because opening the menu would update the text and hide a stale one.
    command(*host_, GKT_CMD_DELETE_ALL_TOOLS);
    pump_events(400);
    const std::string label = closed_menu_item_label(*host_, GKT_CMD_EDIT_UNDO);
    std::fprintf(stderr, "closed Undo item: %s\n", label.c_str());
    check(label.find("Undo Delete All Tools") != std::string::npos, "the Undo item is named before its menu opens");
    // Takes the deletion back, so the line drawn earlier is again the next step to undo.
    command(*host_, GKT_CMD_EDIT_UNDO);
    pump_events(200);
}

// Pixels dark in after and not in before, inside the rectangle, and the
// columns they fall in.
std::pair<int, int> new_dark(const plat::Image& before, const plat::Image& after, const plat::Rect& r) {
    int pixels = 0;
    // One flag for each column of the rectangle, indexed from its left edge: with a left edge of
    // 100, a pixel at x 130 sets flag 30. A rectangle of negative width gives no columns.
    std::vector<bool> columns(std::size_t(std::max(0, r.width())), false);
    // The rectangle is clipped to the later image, and the earlier one is read at the same points.
    // Both must therefore be shots of the same screen at the same size.
    for (int y = std::max(0, r.top); y < std::min(after.height(), r.bottom); ++y)
        for (int x = std::max(0, r.left); x < std::min(after.width(), r.right); ++x)
            if (shell_script::is_dark(after.pixel(x, y)) && !shell_script::is_dark(before.pixel(x, y))) {
                ++pixels;
                columns[std::size_t(x - r.left)] = true;
            }
    // New dark pixels at x 130, 130 and 150 give 3 pixels in 2 columns. The column count is what
    // tells a spread-out grid from a single mark.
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
    // Parks the mouse outside the view before the first shot, so that neither shot has the pointer
    // over the area compared.
    move_mouse({area.right + 40, area.top - 40});
    pump_events(300);
    const std::optional<plat::Image> before = shell_script::screen(scratch);
    command(*host_, GKT_CMD_GRID);
    pump_events(300);
    check(entities.grid_code() == kGridShown && open_menu_item(*host_, GKT_CMD_GRID).checked,
          "View > Grid is checked while the grid shows");
    // The menu opened for the check must be gone before the second shot, or its text would count
    // as new dark pixels.
    close_menu(*host_);
    pump_events(200);
    const std::optional<plat::Image> after = shell_script::screen(scratch);
    double sx = 0, sy = 0;
    entities.get_grid_spacing(sx, sy);
    const auto [pixels, columns] = before && after ? new_dark(*before, *after, area) : std::pair<int, int>{0, 0};
    std::fprintf(stderr, "grid spacing %g x %g: %d new dark pixels in %d columns\n", sx, sy, pixels, columns);
    // Both limits are needed: a single cross 5 pixels wide and high covers 5 columns but has only
    // 9 pixels, and fails. If either screenshot is missing, both numbers are 0 and the check fails
    // too.
    check(columns >= 4 && pixels >= 12, "the grid's nodes spread over the fresh view");
    // The same command switches the grid off again. The drawing must be left without it, because
    // draw_undo_redo counts dark pixels in this view next.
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
    // The button's state is asked through the command routing, not read from the screen.
    plat::CmdUI ui(GKT_CMD_TOOL_TEXT_BOX);
    plat::route_update(*frame_, ui);
    check(!ui.enabled(), "the Text Box button is greyed");
}

// Print Setup opens centred over the window it was asked from.
void FirstMinuteApp::print_setup_over_frame(const char* where) {
    plat::Rect shown;
    bool ran = false;
    // Installed before the command, so it is ready when the dialog opens. It notes the dialog's
    // place and cancels at once, which leaves the print settings as they were.
    plat::set_wx_dialog_script([&](plat::WxDialogUser& user) {
        ran = true;
        shown = user.screen_rect();
        user.click(plat::IDCANCEL);
    });
    command(*host_, plat::ID_FILE_PRINT_SETUP);
    pump_until([&] { return ran; }, 3000);
    pump_events(200);
    const plat::Rect frame = host_->window_rect();
    const plat::Point centre{(shown.left + shown.right) / 2, (shown.top + shown.bottom) / 2};
    const plat::Point middle{(frame.left + frame.right) / 2, (frame.top + frame.bottom) / 2};
    std::fprintf(stderr, "print setup %s: dialog %d,%d-%d,%d over the frame %d,%d-%d,%d\n", where, shown.left,
                 shown.top, shown.right, shown.bottom, frame.left, frame.top, frame.right, frame.bottom);
    check(ran, "Print Setup opens");
    // Allows 40 pixels of difference each way. For a frame from 0,0 to 1200,800 the middle is
    // 600,400, so a dialog from 350,210 to 850,610 with its centre at 600,410 passes.
    check(std::abs(centre.x - middle.x) <= 40 && std::abs(centre.y - middle.y) <= 40,
          "Print Setup opens centred over the main window");
}

// The zoomed preview shows scroll bars, and a click in a bar's trough scrolls.
void FirstMinuteApp::preview_scroll_bars() {
    std::fprintf(stderr, "-- print preview scroll bars\n");
    command(*host_, plat::ID_FILE_PRINT_PREVIEW);
    pump_events(300);
    GKT_PrintPreview& preview = print_preview();
    GKT_PreviewView* page = preview.is_active() ? preview.preview_view() : nullptr;
    check(page != nullptr, "the preview shows");
    if (!page) return;
    pump_until([&] { return page->page_count() > 0; }, 3000);
    print_setup_over_frame("over the preview");
    // Must be measured before zooming in, as it is the size without scroll bars that the zoomed
    // size is compared with.
    const plat::Rect fitted = page->GetClientRect();
    command(*host_, GKT_ID_PREVIEW_ZOOMIN);
    command(*host_, GKT_ID_PREVIEW_ZOOMIN);
    pump_events(500);
    const plat::Rect zoomed = page->GetClientRect();
    std::fprintf(stderr, "preview client %d x %d fitted, %d x %d zoomed\n", fitted.width(), fitted.height(),
                 zoomed.width(), zoomed.height());
    // A vertical bar takes width and a horizontal one takes height, so both must shrink to prove
    // that both bars are there.
    check(zoomed.width() < fitted.width() && zoomed.height() < fitted.height(),
          "the zoomed preview gives room to both scroll bars");
    const plat::Rect area = shell_script::screen_rect(*page);
    struct Trough {
        const char* bar;
        plat::Point at;
        std::function<int()> position;
    };
    // Measured after zooming, the client area ends where the bars begin, so 4 pixels further out
    // is on the bar. For a client area of 800 by 600 at 0,0 the clicks go to 804,570 and 770,604,
    // near the far ends, where a click has to move the page forwards.
    const Trough troughs[] = {
        {"vertical", {area.right + 4, area.bottom - 30}, [page] { return page->scroll_position().y; }},
        {"horizontal", {area.right - 30, area.bottom + 4}, [page] { return page->scroll_position().x; }},
    };
    for (const Trough& t : troughs) {
        const int before = t.position();
        shell_script::click(t.at);
        pump_events(400);
        std::fprintf(stderr, "%s bar: %d before the click, %d after\n", t.bar, before, t.position());
        check(t.position() > before, "a click in the scroll bar scrolls the zoomed page");
    }
    command(*host_, GKT_ID_PREVIEW_CLOSE);
    pump_events(200);
    check(!preview.is_active(), "the preview closes");
}

void FirstMinuteApp::run_script() {
    plat::fake::MessageBoxRecorder boxes;
    plat::fake::CommonDialogRecorder dialogs;
    boxes_ = &boxes;
    dialogs_ = &dialogs;
    frame_ = dynamic_cast<CMainFrame*>(main_window());
    check(frame_ != nullptr, "the main window is the program's main frame");
    if (!frame_) return;
    host_ = frame_->frame_host();

    // The drawing of the start.
    GKT_ViewCAD* first = wait_for_new_view(nullptr);
    check(first != nullptr, "the start shows a drawing");
    // Every later step needs a view, so the script closes the frame and stops here.
    if (!first) {
        frame_->on_frame_close();
        return;
    }
    // These first steps depend on their order: the toolbars are measured before a menu is opened,
    // Undo is checked before anything is drawn, and the grid is compared on the still empty view.
    toolbars_in_one_row();
    check(!open_menu_item(*host_, GKT_CMD_EDIT_UNDO).enabled, "a fresh drawing has nothing to undo");
    close_menu(*host_);
    grid_shows();
    draw_undo_redo("the start's drawing");
    pan_prompt_fits();
    undo_text_ready();

    // The restored frame keeps a usable size.
    host_->show(plat::SW_RESTORE);
    pump_events(500);
    const plat::Rect restored = host_->window_rect();
    std::fprintf(stderr, "restored frame: %d x %d\n", restored.width(), restored.height());
    check(restored.width() >= 640 && restored.height() >= 400, "the restored frame has a usable size");
    // The steps that follow click at points inside the view, so they get the large window back.
    host_->show(plat::SW_SHOWMAXIMIZED);
    pump_events(500);

    // Save As proposes the title with the first extension.
    dialogs.cancel_next_file();
    command(*host_, plat::ID_FILE_SAVE_AS);
    // The request is recorded although it is cancelled, and no file is written. A title of
    // Drawing1 must be proposed as Drawing1.fea.
    check(!dialogs.file_requests().empty() &&
              dialogs.file_requests().back().file_name == ActiveGktDoc()->GetTitle() + ".fea",
          "Save As proposes the title and .fea");

    undo_list_closes();
    walk_commands();
    preview_scrolls();
    preview_scroll_bars();
    print_setup_over_frame("over the main window");
    // Also while the prompt bar's edit at the frame's foot has the focus.
    frame_->get_prompt_bar().focus_input();
    pump_events(200);
    print_setup_over_frame("with the prompt's edit focused");
    text_box_waits();

    // A second window on the same drawing shows it too.
    command(*host_, plat::ID_WINDOW_NEW);
    GKT_ViewCAD* second = wait_for_new_view(first);
    // Comparing the document pointers shows that the new window shares the drawing and does not
    // hold a copy.
    check(second != nullptr && second->GetDocument() == first->GetDocument(), "New Window shows the drawing");
    if (second) draw_undo_redo("a new window");

    // File New.
    command(*host_, plat::ID_FILE_NEW);
    GKT_ViewCAD* fresh = wait_for_new_view(second ? second : first);
    check(fresh != nullptr, "File New shows a drawing");
    if (fresh) grid_shows();
    if (fresh) draw_undo_redo("File New");

    // A saved drawing opened again, and handed over by a second start.
    const fs::path saved = scratch / "saved.fea";
    check(ActiveGktDoc() && ActiveGktDoc()->DoSave(saved), "the drawing is saved");
    // Copies: the saved file itself is open already.
    const fs::path reopened = scratch / "reopened.fea", handed_over = scratch / "handed over.fea";
    // copy_file throws if the target exists, so the scratch folder must not hold these copies from
    // an earlier run.
    fs::copy_file(saved, reopened);
    // This copy's name holds a space, so the hand-over must also carry such a path in one piece.
    fs::copy_file(saved, handed_over);
    GKT_ViewCAD* before = ActiveCadView();
    OpenDocumentFile(reopened);
    GKT_ViewCAD* opened = wait_for_new_view(before);
    check(opened != nullptr, "the saved file opens in a view");
    if (opened) draw_undo_redo("an opened file");
    // Taken again before the hand-over, because wait_for_new_view recognises a new view by its
    // being different from this one.
    before = ActiveCadView();
    check(shell_script::run_second_start(program, handed_over.string()) == 0, "a second start hands its file over");
    GKT_ViewCAD* handed = wait_for_new_view(before);
    check(handed != nullptr, "the handed-over file opens in a view");
    if (handed) draw_undo_redo("a handed-over file");

    bad_files();

    // Clears the modified mark on every open drawing, so that closing the frame finds no unsaved
    // work to ask about and the run can end by itself.
    for (plat::DocTemplate* t : templates())
        for (plat::Document* d : t->GetDocuments()) d->SetModifiedFlag(false);
    frame_->on_frame_close();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <quarvel program>\n", argv[0]);
        return 2;
    }
    // Made absolute at the start, so that later starts of the program do not depend on the working
    // directory.
    program = fs::absolute(argv[1]);
    // The app is built inside the factory, once run_scripted supplies the store. The app gets a
    // pointer to that store, which must outlive it. The result becomes the exit code of the test.
    return shell_script::run_scripted(argv[0], "first-minute", scratch, 560, [](const plat::RegistryStore& store) {
        return std::make_unique<FirstMinuteApp>(&store);
    });
}
