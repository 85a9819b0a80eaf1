#pragma once

#include <map>
#include <optional>
#include <memory>
#include <string>
#include <vector>

#include "plat/frame_host.h"
#include "platform/testing/fake_window_host.h"

// Frame hosts without a display: they record what the frame asks for and
// answer rectangles from simple arithmetic, and they play the user's part
// (menu picks, tab clicks, pane clicks, closing).
//
// Geometry: the frame's window is window_rect(). A toolbar is 2 pixels of
// border on each side around buttons cell.cx + 7 wide (separators 8) and
// cell.cy + 7 high; an undocked toolbar lies at (0, 0), a docked one where
// it was docked (the frame's top-left corner by default). The status bar is
// 22 pixels high along the window's bottom; panes lie left to right, 2 pixels
// from its top, a pane of width -1 is 7 pixels per character plus 8, and a
// stretching pane takes what the others leave of the window's width.

// Tabs that record what was asked and play the user's tab clicks.
class FakeTabWindow : public plat::TabWindowHost {
public:
    // Tabs along the top take this many pixels of the page.
    static constexpr int kStripHeight = 24;

    struct Tab {
        std::string label;
        unsigned id = 0;
        plat::Wnd* view = nullptr;  // null: the tab shows the shared view
        std::unique_ptr<FakeWindowHost> host;
    };

    explicit FakeTabWindow(unsigned id, plat::Size client) : id_(id), client_(client) {}

    plat::WindowHost* add_tab(const std::string& label, plat::Wnd& view, unsigned id) override;
    plat::WindowHost* set_shared_view(plat::Wnd& view, unsigned id) override;
    void add_label_tab(const std::string& label) override;
    void remove_last_tab() override;
    int tab_count() const override { return static_cast<int>(tabs_.size()); }
    std::string tab_label(int index) const override;
    void set_tab_label(int index, const std::string& label) override;
    int active_tab() const override { return active_; }
    void activate_tab(int index) override;
    void focus_strip() override { ++strip_focused_; }
    void set_tab_activated(std::function<void(int)> listener) override { listener_ = std::move(listener); }
    void set_tab_double_clicked(std::function<void(int)> listener) override { double_click_ = std::move(listener); }
    void set_tab_right_clicked(std::function<void(int, plat::Point)> listener) override {
        right_click_ = std::move(listener);
    }

    unsigned id() const { return id_; }
    const std::vector<Tab>& tabs() const { return tabs_; }
    std::vector<std::string> labels() const;
    // Null until set_shared_view.
    FakeWindowHost* shared_view() const { return shared_.get(); }
    unsigned shared_view_id() const { return shared_id_; }
    int strip_focused() const { return strip_focused_; }
    // The label of a tab changed this often (set_tab_label with a new text).
    int relabels() const { return relabels_; }
    // The user clicks a tab: it becomes active and the listener hears it.
    void click_tab(int index);
    void double_click_tab(int index);
    // index -1: the strip beside the tabs.
    void right_click(int index, plat::Point screen);

private:
    unsigned id_;
    plat::Size client_;
    std::vector<Tab> tabs_;
    std::unique_ptr<FakeWindowHost> shared_;
    unsigned shared_id_ = 0;
    int active_ = -1;
    int strip_focused_ = 0;
    int relabels_ = 0;
    std::function<void(int)> listener_;
    std::function<void(int)> double_click_;
    std::function<void(int, plat::Point)> right_click_;
};

// The window of a view: a fake window host that never detaches the view
// itself (the frame does).
class FakeChildHost : public plat::ChildHost {
public:
    explicit FakeChildHost(std::string title, plat::Size client = {800, 600});
    ~FakeChildHost() override;

    plat::WindowHost& window() override { return window_; }
    void set_title(const std::string& title) override;
    plat::WindowHost* create_view_window(plat::Wnd& view, unsigned id) override;
    void destroy_view_window(plat::Wnd& view) override;
    plat::TabWindowHost* create_tab_window(unsigned id) override;

    const std::string& title() const { return title_; }
    // Null until create_tab_window.
    FakeTabWindow* tab_window() const { return tabs_.get(); }
    int title_changes() const { return title_changes_; }
    // Null when the view has no window here.
    FakeWindowHost* view_window(const plat::Wnd& view) const;
    std::size_t view_window_count() const { return views_.size(); }
    unsigned view_id(const plat::Wnd& view) const;

private:
    FakeWindowHost window_;
    std::string title_;
    int title_changes_ = 0;
    struct ViewWindow {
        std::unique_ptr<FakeWindowHost> host;
        unsigned id = 0;
    };
    std::map<const plat::Wnd*, ViewWindow> views_;
    std::unique_ptr<FakeTabWindow> tabs_;
};

class FakeDialogBar : public plat::DialogBarView {
public:
    struct Control {
        plat::BarControl spec;
        std::string text;
        plat::Rect rect;
        bool image_button = false;
        int toolbar_id = 0;
        int command = 0;
        // Size of the picture given; empty when none.
        plat::Size picture;
        // Set by set_text_style; none: the toolkit's own.
        std::optional<plat::BarTextStyle> style;
    };

    FakeDialogBar(unsigned id, const std::vector<plat::BarControl>& controls, plat::Rect bar);

    bool control_exists(int id) const override;
    std::string get_control_text(int id) const override;
    void set_control_text(int id, const std::string& text) override;
    bool control_has_focus(int id) const override { return focus_ == id && control_exists(id); }
    void focus_control(int id) override;
    void make_image_button(int id) override;
    void set_button_image(int id, int toolbar_id, int command) override;
    void set_button_picture(int id, const plat::Image& image) override;
    void set_text_style(int id, const plat::BarTextStyle& style) override;
    plat::Rect get_bar_rect() const override { return bar_; }
    plat::Rect get_control_rect(int id) const override;
    void move_control(int id, const plat::Rect& rect) override;
    void repaint_bar() override { ++repaints_; }

    unsigned id() const { return id_; }
    const Control* control(int id) const;
    // The user types into a control (no notification).
    void type_text(int id, const std::string& text) { set_control_text(id, text); }
    int focus() const { return focus_; }
    void set_focus(int id) { focus_ = id; }
    int repaints() const { return repaints_; }
    bool shown() const { return shown_; }
    void set_shown(bool shown) { shown_ = shown; }

private:
    Control* find(int id);

    unsigned id_;
    plat::Rect bar_;
    std::vector<Control> controls_;
    int focus_ = 0;
    int repaints_ = 0;
    bool shown_ = true;
};

class FakeFrameHost : public plat::FrameHost {
public:
    struct ButtonState {
        bool enabled = true;
        int check = 0;
        friend bool operator==(const ButtonState&, const ButtonState&) = default;
    };
    struct Toolbar {
        plat::ToolbarSpec spec;
        bool visible = true;
        bool docked = false;
        plat::Rect rect;
        std::vector<unsigned> dropdowns;
        bool dropdown_arrows = false;
        std::map<unsigned, ButtonState> states;
        int state_calls = 0;
    };

    explicit FakeFrameHost(plat::Rect window_rect = {0, 0, 1024, 768});
    ~FakeFrameHost() override;
    FakeFrameHost(const FakeFrameHost&) = delete;
    FakeFrameHost& operator=(const FakeFrameHost&) = delete;

    void set_listener(plat::FrameListener* listener) override { listener_ = listener; }
    plat::WindowHost& window() override { return window_; }
    plat::WindowPlacementTarget* placement() override { return nullptr; }
    plat::Rect window_rect() const override { return window_rect_; }
    void set_title(const std::string& title) override { titles_.push_back(title); }
    void show(int show_command) override;
    bool is_visible() const override { return visible_; }
    bool is_minimised() const override { return minimised_; }
    void set_foreground() override { ++foreground_; }
    void destroy() override { destroyed_ = true; }
    void enable_window(bool enable) override { enabled_ = enable; }
    void recalc_layout() override { ++layouts_; }
    void set_menu(const plat::Menu* menu) override;
    void set_accelerators(const plat::AccelTable* table) override { accelerators_ = table; }

    int add_toolbar(const plat::ToolbarSpec& spec) override;
    void show_toolbar(int bar, bool shown) override;
    bool toolbar_visible(int bar) const override;
    plat::Rect toolbar_rect(int bar) const override;
    void dock_toolbar(int bar, const plat::Rect* at) override;
    void set_toolbar_dropdown(int bar, unsigned command) override;
    plat::Rect toolbar_button_rect(int bar, unsigned command) const override;
    void set_toolbar_button_state(int bar, unsigned command, bool enabled, int check) override;

    bool create_status_bar(const std::vector<plat::StatusPane>& panes) override;
    int status_pane_count() const override { return static_cast<int>(panes_.size()); }
    void set_status_pane(int pane, const plat::StatusPane& info) override;
    void set_status_pane_text(int pane, const std::string& text) override;
    plat::Rect status_pane_rect(int pane) const override;
    plat::Point status_bar_to_screen(plat::Point p) const override;
    void redraw_status_pane(int pane) override { redraws_.push_back(pane); }
    void show_status_bar(bool shown) override { status_shown_ = shown; }
    int toolbar_count() const override { return int(toolbars_.size()); }
    bool status_bar_visible() const override { return !panes_.empty() && status_shown_; }

    plat::DialogBarView* create_dialog_bar(unsigned bar_id, const std::vector<plat::BarControl>& controls) override;
    void show_dialog_bar(plat::DialogBarView& bar, bool shown) override;

    plat::ChildHost* add_child(const std::string& title) override;
    void activate_child(plat::ChildHost& child) override;
    void remove_child(plat::ChildHost& child) override;
    void show_tabs(bool shown) override { tabs_shown_ = shown; }
    bool tabs_shown() const override { return tabs_shown_; }

    plat::WindowHost* create_view_window(plat::Wnd& view, unsigned id) override;
    void destroy_view_window(plat::Wnd& view) override;

    // Edge windows take their height off the notebook's area, which is the
    // window's rectangle less the status bar, in client coordinates.
    plat::WindowHost* create_edge_window(plat::Wnd& wnd, bool top, int height) override;
    void show_edge_window(plat::Wnd& wnd, bool shown) override;
    void destroy_edge_window(plat::Wnd& wnd) override;
    plat::Rect notebook_rect() const override;
    // Null when the window has no edge window here.
    FakeWindowHost* edge_window(const plat::Wnd& wnd) const;
    bool edge_window_shown(const plat::Wnd& wnd) const;

    // What was asked of the host.
    plat::FrameListener* listener() const { return listener_; }
    FakeWindowHost& fake_window() { return window_; }
    void set_window_rect(const plat::Rect& rect) { window_rect_ = rect; }
    // The current title; empty before any.
    std::string title() const { return titles_.empty() ? std::string() : titles_.back(); }
    const std::vector<std::string>& titles() const { return titles_; }
    const std::vector<int>& show_commands() const { return shows_; }
    void set_minimised(bool on) { minimised_ = on; }
    int foreground_count() const { return foreground_; }
    bool destroyed() const { return destroyed_; }
    bool window_enabled() const { return enabled_; }
    int layout_count() const { return layouts_; }
    const plat::Menu* menu() const { return menu_; }
    int menu_changes() const { return menu_changes_; }
    const plat::AccelTable* accelerators() const { return accelerators_; }
    const std::vector<Toolbar>& toolbars() const { return toolbars_; }
    // Makes add_toolbar fail from the given toolbar count on (-1: never).
    void fail_toolbars_from(int count) { fail_toolbars_from_ = count; }
    bool has_status_bar() const { return status_bar_; }
    const std::vector<plat::StatusPane>& panes() const { return panes_; }
    const std::vector<int>& pane_redraws() const { return redraws_; }
    // The first bar made (the prompt line), or the bar of that id; null when none.
    FakeDialogBar* dialog_bar() const { return bars_.empty() ? nullptr : bars_.front().get(); }
    FakeDialogBar* dialog_bar(unsigned bar_id) const;
    // The pages in the order they were added.
    std::vector<FakeChildHost*> children() const;
    FakeChildHost* active_child() const { return active_; }
    int children_removed() const { return removed_; }
    FakeWindowHost* view_window(const plat::Wnd& view) const;

    // What the user does.
    void command(unsigned id);
    bool key(const plat::KeyInput& key, plat::KeyModifiers modifiers = 0);
    void request_close();
    void click_tab(std::size_t page);
    void close_tab(std::size_t page);
    void mouse_on_pane(int pane, plat::MouseInput::Kind kind, plat::Point point);
    // Asks the listener to paint an owner-drawn pane into dc at the pane's rectangle.
    void draw_pane(int pane, plat::Dc& dc);
    void press_dropdown(int bar, unsigned command);
    std::string tooltip(unsigned command);
    std::string message_string(unsigned id);
    // A menu item about to show: its state as the frame decides.
    plat::CmdUI update_menu_item(unsigned id);

private:
    int toolbar_width(const plat::ToolbarSpec& spec) const;
    int pane_width(int pane) const;

    plat::FrameListener* listener_ = nullptr;
    FakeWindowHost window_;
    plat::Rect window_rect_;
    std::vector<std::string> titles_;
    std::vector<int> shows_;
    bool visible_ = false;
    bool minimised_ = false;
    int foreground_ = 0;
    bool destroyed_ = false;
    bool enabled_ = true;
    int layouts_ = 0;
    const plat::Menu* menu_ = nullptr;
    int menu_changes_ = 0;
    const plat::AccelTable* accelerators_ = nullptr;
    std::vector<Toolbar> toolbars_;
    int fail_toolbars_from_ = -1;
    bool status_bar_ = false;
    std::vector<plat::StatusPane> panes_;
    std::vector<int> redraws_;
    bool status_shown_ = true;
    std::vector<std::unique_ptr<FakeDialogBar>> bars_;
    std::vector<std::unique_ptr<FakeChildHost>> children_;
    FakeChildHost* active_ = nullptr;
    int removed_ = 0;
    bool tabs_shown_ = true;
    std::map<const plat::Wnd*, std::unique_ptr<FakeWindowHost>> views_;
    struct EdgeWindow {
        std::unique_ptr<FakeWindowHost> host;
        bool top = true;
        int height = 0;
        bool shown = false;
    };
    std::map<const plat::Wnd*, EdgeWindow> edges_;
};
