#pragma once

#include <wx/frame.h>
#include <wx/weakref.h>

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "plat/frame_host.h"
#include "plat/toolkit.h"
#include "wx_panel_host.h"

class wxBoxSizer;
class wxMenu;
class wxMenuEvent;
class wxSimplebook;
class wxPanel;

// A top-level frame on screen: the menu bar (from plat::Menu, every command
// through the id table), accelerators (the frame's listener sees each key
// first), toolbars docked in rows along the top, dialog bars and the status
// bar along the bottom, and in between the notebook of child pages with the
// frame's edge windows around it. wx deletes the frame some time after
// destroy(); nothing is reported after it.
namespace plat::wx {

class DialogBarPanel;
class StatusBarWindow;
class ToolbarWindow;
class WxWindowHost;
class WxChildHost;

class WxFrameHost : public wxFrame, public FrameHost, public WindowPlacementTarget {
public:
    WxFrameHost();
    ~WxFrameHost() override;

    void set_listener(FrameListener* listener) override;
    WindowHost& window() override { return window_; }
    WindowPlacementTarget* placement() override { return this; }
    Rect window_rect() const override;

    void set_title(const std::string& title) override;
    void show(int show_command) override;
    bool is_visible() const override;
    bool is_minimised() const override;
    void set_foreground() override;
    void destroy() override;
    // Insensitive with all its children: no menu, key or mouse input reaches
    // the views. Enabled again, the window that had the focus gets it back.
    void enable_window(bool enable) override;
    void recalc_layout() override;

    // A key of a window of the program's own (a roll-up) that the frame's
    // accelerators take: true when one ran its command.
    bool accelerator_key(const wxKeyEvent& event);

    void set_menu(const Menu* menu) override;
    void set_accelerators(const AccelTable* table) override { accelerators_ = table; }

    int add_toolbar(const ToolbarSpec& spec) override;
    void show_toolbar(int bar, bool shown) override;
    bool toolbar_visible(int bar) const override;
    Rect toolbar_rect(int bar) const override;
    void dock_toolbar(int bar, const Rect* at) override;
    void set_toolbar_dropdown(int bar, unsigned command) override;
    Rect toolbar_button_rect(int bar, unsigned command) const override;
    void set_toolbar_button_state(int bar, unsigned command, bool enabled, int check) override;

    bool create_status_bar(const std::vector<StatusPane>& panes) override;
    int status_pane_count() const override;
    void set_status_pane(int pane, const StatusPane& info) override;
    void set_status_pane_text(int pane, const std::string& text) override;
    Rect status_pane_rect(int pane) const override;
    Point status_bar_to_screen(Point p) const override;
    void redraw_status_pane(int pane) override;
    void show_status_bar(bool shown) override;
    int toolbar_count() const override { return int(bars_.size()); }
    bool status_bar_visible() const override;

    DialogBarView* create_dialog_bar(unsigned bar_id, const std::vector<BarControl>& controls) override;
    void show_dialog_bar(DialogBarView& bar, bool shown) override;

    ChildHost* add_child(const std::string& title) override;
    void activate_child(ChildHost& child) override;
    void remove_child(ChildHost& child) override;
    void show_tabs(bool shown) override { tabs_shown_ = shown; }
    bool tabs_shown() const override { return tabs_shown_; }

    WindowHost* create_edge_window(Wnd& wnd, bool top, int height) override;
    void show_edge_window(Wnd& wnd, bool shown) override;
    void destroy_edge_window(Wnd& wnd) override;
    Rect notebook_rect() const override;

    WindowHost* create_view_window(Wnd& view, unsigned id) override;
    void destroy_view_window(Wnd& view) override;

    WindowPlacement placement() const override;
    void set_placement(const WindowPlacement& placement) override;
    Size primary_screen_size() const override;
    Size icon_size() const override;

    // Where the client area of the window (the frame or one of its parts)
    // lies on the screen. The server's answer changes whenever a window
    // manager moves or maximises the frame, also between two questions of
    // one layout (a rectangle read, then a control moved to it): a layout
    // made of two answers put the prompt line's edit half outside its bar.
    // So the frame's place is asked once and kept until the frame next hears
    // of a move or a resize or goes idle; its parts' places within it are
    // wx's own layout's.
    wxPoint screen_origin_of(const wxWindow* window) const;

    // For display tests: what the bars show.
    const ToolbarWindow* toolbar(int bar) const;
    std::string status_pane_text(int pane) const;
    bool destroyed() const { return destroyed_; }

private:
    wxWeakRef<wxWindow> focus_before_disable_;
    struct Edge {
        Wnd* wnd = nullptr;
        WxWindowHost* window = nullptr;
        bool top = true;
        int height = 0;
        bool shown = false;
    };
    struct Bar {
        ToolbarWindow* window = nullptr;
        bool shown = true;
        int row = 0;
        int left = 0;  // the left edge asked for in the row
    };

    void rebuild_menu();
    wxMenu* build_menu(const Menu& menu);
    void update_menu(wxMenu* menu);
    // Brings the texts of the menu bar's items up to date while no menu is
    // being opened: GTK sizes a menu before it tells of the opening, so a
    // text that grows then is cut off.
    void refresh_menu_texts(wxMenu* menu);
    void on_idle(wxIdleEvent& event);
    void on_menu_open(wxMenuEvent& event);
    void on_menu_highlight(wxMenuEvent& event);
    void on_menu_close(wxMenuEvent& event);
    void on_command(wxCommandEvent& event);
    void on_char_hook(wxKeyEvent& event);
    void on_close(wxCloseEvent& event);
    void layout_dock();
    void place_center();
    void show_prompt(unsigned command, bool shown);
    wxBitmap button_image(int toolbar_id, int command) const;
    WxChildHost* find_child(const ChildHost& child) const;

    FrameListener* listener_ = nullptr;
    WxPanelHost window_;
    bool destroyed_ = false;
    bool tabs_shown_ = true;

    const Menu* menu_ = nullptr;
    bool menu_pending_ = false;
    // Commands once shown checked: their items stay check items.
    std::set<unsigned> checkable_;
    // Commands whose update gives their item a text; every item is asked
    // once after the menu bar is built.
    std::set<unsigned> text_commands_;
    bool texts_learned_ = false;
    const AccelTable* accelerators_ = nullptr;
    std::string saved_prompt_;
    bool prompting_ = false;

    wxBoxSizer* root_ = nullptr;
    wxPanel* dock_ = nullptr;
    wxPanel* center_ = nullptr;
    wxBoxSizer* center_sizer_ = nullptr;
    wxSimplebook* book_ = nullptr;
    StatusBarWindow* status_ = nullptr;
    std::vector<Bar> bars_;
    std::vector<DialogBarPanel*> dialog_bars_;
    std::vector<Edge> edges_;
    std::map<const Wnd*, WxWindowHost*> views_;
    std::vector<std::unique_ptr<WxChildHost>> children_;

    Rect normal_;
    // The frame's client origin on the screen while it holds (see screen_origin_of).
    mutable std::optional<wxPoint> screen_origin_;
};

// Chooses a tab of a tab window as the user's click does (the listener
// hears it); false when tabs is none of ours or has no such tab.
bool choose_tab(TabWindowHost& tabs, int index);
bool tab_point_on_screen(const TabWindowHost& tabs, int index, Point& screen);

class WxToolkit : public Toolkit {
public:
    ~WxToolkit() override;
    FrameHost* create_frame_host() override;
    WindowHost* create_popup(Wnd& wnd, const Rect& rect) override;
    void destroy_popup(Wnd& wnd) override;
    Size screen_size() const override;
    // The pop-ups still open go, while their windows are still alive.
    void destroy_popups();

private:
    std::map<const Wnd*, std::pair<wxWindow*, WxWindowHost*>> popups_;
};

}  // namespace plat::wx
