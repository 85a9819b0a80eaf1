#pragma once

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "plat/dialog.h"
#include "plat/image.h"

// Dialogs without a display: a host that records what a dialog asks of the
// screen and keeps a manual clock for its timers, a driver through which a
// test acts as the user, and a runner that plays queued scripts.
namespace plat::fake {

class FakeDialogHost : public DialogHost {
public:
    // The host of the dialog's window; attach it with Dialog::create_window.
    explicit FakeDialogHost(Dialog& dialog);
    ~FakeDialogHost() override;
    FakeDialogHost(const FakeDialogHost&) = delete;
    FakeDialogHost& operator=(const FakeDialogHost&) = delete;

    // Where the client area's top-left corner lies on the screen.
    void set_screen_offset(Point offset) { offset_ = offset; }
    void set_cursor_pos(Point screen) { cursor_ = screen; }

    // Runs the timers that fall due in the next milliseconds, in time order.
    void advance(int milliseconds);
    int now() const { return now_; }
    bool timer_running(const DlgItem& item, unsigned timer_id) const;

    int invalidations(const DlgItem& item) const;
    int item_cursor(const DlgItem& item) const;
    int cursor() const { return cursor_id_; }
    const std::vector<int>& cursor_log() const { return cursor_log_; }
    int beeps() const { return beeps_; }
    int caption_changes() const { return caption_changes_; }
    bool ended() const { return ended_; }
    int end_result() const { return result_; }

    Rect client_rect() const override;
    void invalidate(const Rect*, bool) override { ++dialog_invalidations_; }
    void set_capture() override { captured_ = true; }
    void release_capture() override { captured_ = false; }
    bool has_capture() const override { return captured_; }
    void set_cursor(int cursor_id) override;
    Point client_to_screen(Point p) const override { return {p.x + offset_.x, p.y + offset_.y}; }
    Point screen_to_client(Point p) const override { return {p.x - offset_.x, p.y - offset_.y}; }
    void item_added(DlgItem&) override {}
    void item_removing(DlgItem&) override {}
    void item_changed(DlgItem&, unsigned) override {}
    void invalidate_item(DlgItem& item, const Rect* rect) override;
    void set_item_capture(DlgItem* item) override { capture_ = item ? item->GetSafeHwnd() : 0; }
    DlgItem* item_capture() const override;
    void set_item_cursor(DlgItem& item, int cursor_id) override { item_cursors_[item.GetSafeHwnd()] = cursor_id; }
    void set_item_timer(DlgItem& item, unsigned timer_id, int milliseconds) override;
    void kill_item_timer(DlgItem& item, unsigned timer_id) override;
    Point cursor_pos() const override { return cursor_; }
    void caption_changed() override { ++caption_changes_; }
    void tips_changed() override {}
    void message_beep(unsigned) override { ++beeps_; }
    void end_dialog(int result) override;
    // The window moves (its client area's corner to offset) and takes its size.
    void move_window(Point screen) override { offset_ = screen; }
    void resize_client(Size client) override { resized_to_.push_back(client); }
    void show_window(bool shown) override { shown_ = shown; }
    void enable_window(bool enable) override { enabled_ = enable; }
    // A child dialog's host, its client area at the frame control's place.
    DialogHost* create_child(Dialog& child, DlgItem& frame) override;
    void child_destroyed(Dialog& child) override { children_.erase(&child); }
    FakeDialogHost* child_host(const Dialog& child) const;
    void scroll_bar_changed() override { ++scroll_bar_changes_; }
    int scroll_bar_changes() const { return scroll_bar_changes_; }
    const std::vector<Size>& client_resizes() const { return resized_to_; }
    bool window_shown() const { return shown_; }
    bool window_enabled() const { return enabled_; }

    // Drop-down lists: each one shown takes the next queued answer, else the
    // handler's, else closes with nothing chosen; an answer naming no item
    // of the list chooses none. What the list showed is kept.
    struct ShownList {
        int count = 0;
        int selection = -1;
        int item_height = 0;
        int width = 0;
        int max_visible = 0;
        Point screen;
        PopupListResult answer;
        Image picture;  // as it opened
    };
    using PopupListHandler = std::function<PopupListResult(const PopupList& list, Point screen)>;
    void answer_popup_list(PopupListResult answer) { list_answers_.push_back(answer); }
    void set_popup_list_handler(PopupListHandler handler) { list_handler_ = std::move(handler); }
    const std::vector<ShownList>& shown_lists() const { return shown_lists_; }
    PopupListResult track_popup_list(const PopupList& list, Point screen) override;

private:
    struct Timer {
        WindowHandle item = 0;
        unsigned id = 0;
        int interval = 0;
        int due = 0;
    };
    Dialog& dialog_;
    Point offset_{100, 100};
    Point cursor_{-1000, -1000};
    int now_ = 0;
    std::vector<Timer> timers_;
    std::map<WindowHandle, int> invalidations_;
    std::map<WindowHandle, int> item_cursors_;
    WindowHandle capture_ = 0;
    bool captured_ = false;
    int dialog_invalidations_ = 0;
    int cursor_id_ = 0;
    std::vector<int> cursor_log_;
    int beeps_ = 0;
    int caption_changes_ = 0;
    bool ended_ = false;
    int result_ = 0;
    std::vector<Size> resized_to_;
    bool shown_ = true;
    bool enabled_ = true;
    std::deque<PopupListResult> list_answers_;
    PopupListHandler list_handler_;
    std::vector<ShownList> shown_lists_;
    std::map<const Dialog*, std::unique_ptr<FakeDialogHost>> children_;
    int scroll_bar_changes_ = 0;
};

// What a user does to a dialog that is shown. Each action goes through the
// dialog's toolkit side, as the adapter's would. Actions on a control that is
// missing, hidden or disabled do nothing and answer false.
class DialogDriver {
public:
    DialogDriver(Dialog& dialog, FakeDialogHost& host) : dialog_(dialog), host_(host) {}

    Dialog& dialog() { return dialog_; }
    FakeDialogHost& host() { return host_; }
    DlgItem* item(int id) const { return dialog_.GetDlgItem(id); }

    // Replaces the text as typing would (text limit, read-only and number edits).
    bool type(int id, const std::string& text);
    // Presses and releases the left button over the control's centre.
    bool click(int id);
    // A combo or list box's item; a list view's row (by click_row) or a tab
    // (by click_tab) alone.
    bool select(int id, int index);
    bool select(int id, const std::string& text);
    bool double_click(int id);
    bool spin(int id, int delta);
    // A click on a tab control's tab, by index or by its text (exact, any
    // case), at the tab's centre; false without such a tab.
    bool click_tab(int id, int index);
    bool click_tab(int id, const std::string& text);
    // A click with the flags' MK_SHIFT and MK_CONTROL at a point (client
    // coordinates) of the control, as the wx user's click_at; a click on a
    // list view's row (scrolled to first) at its centre.
    bool click_at(int id, Point at, unsigned flags = 0);
    bool click_row(int id, int row, unsigned flags = 0);
    // Ctrl+Tab, or Ctrl+Shift+Tab with previous.
    bool next_tab(bool previous = false) { return dialog_.user_next_tab(previous); }
    // A key pressed and released, or characters typed, on a control drawn by its class.
    bool key(int id, int vk);
    bool chars(int id, const std::string& text);
    bool focus(int id);

    // The mouse at a point of the dialog's client area: to the control under
    // it (or the one holding the capture), else to the dialog.
    void mouse(MouseInput::Kind kind, Point client, unsigned flags = 0);
    void move_to(Point client) { mouse(MouseInput::Kind::move, client); }
    Point centre_of(int id) const;
    // The cursor leaves the dialog without another mouse message.
    void move_away() {
        host_.set_cursor_pos({-1000, -1000});
        dialog_.user_mouse_left();
    }
    void advance(int milliseconds) { host_.advance(milliseconds); }

    // The user drags the dialog's border to this client size.
    void resize(Size client) { dialog_.user_resize(client); }
    void enter() { dialog_.user_enter(); }
    void close() { dialog_.user_close(); }
    // The Escape key, wherever the focus is.
    void escape() { dialog_.user_escape(); }
    // F1, with the focus on a control (0: the dialog).
    void help(int over_id = 0) { dialog_.user_help(item(over_id)); }
    // The caption's "?" button.
    void help_button() { dialog_.user_sys_command(SC_CONTEXTHELP); }

    std::string tip() const { return dialog_.current_tip(); }
    // The control painted alone into an image of its size.
    Image paint(int id);

private:
    Dialog& dialog_;
    FakeDialogHost& host_;
};

// Installs itself as the dialog runner while it lives and plays the scripts
// queued for each dialog, by template id or caption. A dialog without a
// script, or whose script leaves it open, is closed as by its close box.
class ScriptedDialogRunner : public DialogRunner {
public:
    using Script = std::function<void(DialogDriver&)>;

    struct ItemState {
        int id = 0;
        std::string text;
        int check = 0;
        bool enabled = true;
        bool visible = true;
        std::vector<std::string> items;  // a tab control's: its tabs
        int selection = -1;
    };
    struct Shown {
        int template_id = 0;
        std::string caption;
        bool scripted = false;
        bool closed_by_runner = false;
        int result = 0;
        std::vector<ItemState> at_init;  // after OnInitDialog
        std::vector<ItemState> at_end;   // when the dialog ended
        const ItemState* init_item(int id) const;
        const ItemState* end_item(int id) const;
    };

    ScriptedDialogRunner();
    ~ScriptedDialogRunner() override;
    ScriptedDialogRunner(const ScriptedDialogRunner&) = delete;
    ScriptedDialogRunner& operator=(const ScriptedDialogRunner&) = delete;

    void expect(int template_id, Script script) { scripts_.push_back({template_id, std::string(), std::move(script)}); }
    void expect_caption(std::string caption, Script script) {
        scripts_.push_back({0, std::move(caption), std::move(script)});
    }
    std::size_t pending_scripts() const { return scripts_.size(); }
    const std::vector<Shown>& shown() const { return shown_; }

    // The host and driver of a modeless dialog this runner created, or of a
    // child dialog inside one.
    FakeDialogHost* host_of(const Dialog& dialog) const;
    DialogDriver driver_of(Dialog& dialog) const;

    int run_modal(Dialog& dialog) override;
    bool create_modeless(Dialog& dialog) override;
    void destroy_modeless(Dialog& dialog) override;

private:
    struct Queued {
        int template_id;
        std::string caption;
        Script script;
    };
    static std::vector<ItemState> snapshot(const Dialog& dialog);

    std::deque<Queued> scripts_;
    std::vector<Shown> shown_;
    std::vector<std::pair<const Dialog*, std::unique_ptr<FakeDialogHost>>> modeless_;
    DialogRunner* previous_ = nullptr;
};

}  // namespace plat::fake
