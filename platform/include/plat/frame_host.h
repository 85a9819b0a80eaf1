#pragma once

#include <functional>
#include <string>
#include <vector>

#include "plat/command.h"
#include "plat/resources.h"
#include "plat/types.h"
#include "plat/window.h"
#include "plat/window_placement_target.h"

// What a frame window needs of its place on screen: title, menu bar and
// accelerators, toolbars, status bar, a dialog bar of controls, the notebook
// of MDI child frames and the windows of its views. The toolkit adapter
// implements these hosts; platform/testing/fake_frame_host.h does so without a
// display. What the user does comes back through FrameListener.
namespace plat {

class ChildHost;
class Dc;
class Image;
class Menu;

// Status pane styles.
enum : unsigned {
    SBPS_NORMAL = 0x0000,
    SBPS_NOBORDERS = 0x0100,
    SBPS_POPOUT = 0x0200,
    SBPS_OWNERDRAW = 0x1000,
    SBPS_DISABLED = 0x04000000,
    SBPS_STRETCH = 0x08000000,
};

struct StatusPane {
    unsigned id = 0;  // 0: the message pane (no indicator)
    unsigned style = SBPS_NORMAL;
    // Pixels; -1: as wide as the text (as the host's font measures it).
    int width = -1;
    std::string text;
    friend bool operator==(const StatusPane&, const StatusPane&) = default;
};

// A control of a dialog bar (the prompt line).
struct BarControl {
    enum class Kind : int { static_text = 0, edit = 1, push_button = 2 };
    int id = 0;
    Kind kind = Kind::static_text;
    std::string text;
    int width = -1;  // pixels; -1: the host decides
    bool visible = true;
};

// How a static text of a dialog bar draws its text.
struct BarTextStyle {
    Colour colour = 0;
    bool bold = false;
    bool underline = false;
    friend bool operator==(const BarTextStyle&, const BarTextStyle&) = default;
};

// The controls of a dialog bar by id. Ids that are not on the bar answer
// empty and ignore requests. Rectangles are in screen coordinates.
class DialogBarView {
public:
    virtual ~DialogBarView() = default;
    virtual bool control_exists(int id) const = 0;
    virtual std::string get_control_text(int id) const = 0;
    virtual void set_control_text(int id, const std::string& text) = 0;
    virtual bool control_has_focus(int id) const = 0;
    virtual void focus_control(int id) = 0;
    // Makes a push button show an image instead of its text.
    virtual void make_image_button(int id) = 0;
    // The image of a command on a toolbar's strip (a toolbar resource id).
    virtual void set_button_image(int id, int toolbar_id, int command) = 0;
    // A push button shows this image (the resources' mask colour transparent).
    virtual void set_button_picture(int id, const Image& image) = 0;
    // A static text's colour and weight (the toolkit's own until set).
    virtual void set_text_style(int id, const BarTextStyle& style) = 0;
    virtual Rect get_bar_rect() const = 0;
    virtual Rect get_control_rect(int id) const = 0;
    virtual void move_control(int id, const Rect& rect) = 0;
    virtual void repaint_bar() = 0;
};

// What the user does to a frame, reported by its host. Implemented by the frame.
class FrameListener {
public:
    virtual ~FrameListener() = default;
    // A menu item, a toolbar button, a bound accelerator or a bar control
    // (IDOK for Enter and IDCANCEL for Escape in a bar's edit).
    virtual void on_frame_command(unsigned id) = 0;
    // The state of a menu item about to be shown.
    virtual void on_frame_update(CmdUI& ui) = 0;
    // A key before the focus window sees it; true when the frame used it.
    virtual bool on_frame_key(const KeyInput& key, KeyModifiers modifiers) = 0;
    // The user asked to close the frame; the frame destroys itself when it agrees.
    virtual void on_frame_close() = 0;
    // The user chose a notebook page, or asked to close one.
    virtual void on_child_activated(ChildHost& child) = 0;
    virtual void on_child_close(ChildHost& child) = 0;
    // A mouse message on a status pane (point in status-bar coordinates).
    virtual void on_status_pane_mouse(int pane, const MouseInput& mouse) = 0;
    // Paints an owner-drawn pane; rect in the dc's coordinates.
    virtual void on_draw_status_pane(int pane, Dc& dc, const Rect& rect) = 0;
    // The arrow of a drop-down button was pressed.
    virtual void on_toolbar_dropdown(int bar, unsigned command) = 0;
    // The tooltip of a toolbar button, and the status-bar prompt of a menu
    // item or button while it is highlighted.
    virtual std::string on_tooltip_text(unsigned command) = 0;
    virtual std::string on_message_string(unsigned id) = 0;
};

// A top-level frame window on screen.
class FrameHost {
public:
    virtual ~FrameHost() = default;

    // Not owned; null detaches.
    virtual void set_listener(FrameListener* listener) = 0;
    // The frame's own window (client area, timers, capture, ...).
    virtual WindowHost& window() = 0;
    // The placement the window-placement record saves and restores; null when
    // the window has none.
    virtual WindowPlacementTarget* placement() = 0;
    // In screen coordinates.
    virtual Rect window_rect() const = 0;

    virtual void set_title(const std::string& title) = 0;
    virtual void show(int show_command) = 0;
    virtual bool is_visible() const = 0;
    virtual bool is_minimised() const = 0;
    // Brings the window to the front.
    virtual void set_foreground() = 0;
    // The window goes away; nothing is reported after this.
    virtual void destroy() = 0;
    // The window takes input (menus, bars, keys, its views' mouse) or not.
    virtual void enable_window(bool enable) { (void)enable; }
    // Lays the bars and the client area out again now.
    virtual void recalc_layout() = 0;

    // Not owned: the menu and the table must live while they are set (null: none).
    virtual void set_menu(const Menu* menu) = 0;
    virtual void set_accelerators(const AccelTable* table) = 0;

    // Toolbars, numbered from 0 in the order they were added; -1 when the
    // toolbar could not be made. Rectangles are in screen coordinates.
    virtual int add_toolbar(const ToolbarSpec& spec) = 0;
    virtual int toolbar_count() const = 0;
    virtual void show_toolbar(int bar, bool shown) = 0;
    virtual bool toolbar_visible(int bar) const = 0;
    virtual Rect toolbar_rect(int bar) const = 0;
    // Docks the toolbar in the top dock area with its top-left corner at
    // at's; null: where the host puts a new toolbar.
    virtual void dock_toolbar(int bar, const Rect* at) = 0;
    // Gives the toolbar drop-down arrows and the command's button the
    // drop-down style.
    virtual void set_toolbar_dropdown(int bar, unsigned command) = 0;
    // Empty when the command is not on the toolbar.
    virtual Rect toolbar_button_rect(int bar, unsigned command) const = 0;
    // check: CmdUI::unchecked, checked or indeterminate.
    virtual void set_toolbar_button_state(int bar, unsigned command, bool enabled, int check) = 0;

    // The status bar, along the bottom. Panes are addressed by index.
    virtual bool create_status_bar(const std::vector<StatusPane>& panes) = 0;
    virtual int status_pane_count() const = 0;
    virtual void set_status_pane(int pane, const StatusPane& info) = 0;
    virtual void set_status_pane_text(int pane, const std::string& text) = 0;
    // In status-bar coordinates; empty for a pane that does not exist.
    virtual Rect status_pane_rect(int pane) const = 0;
    virtual Point status_bar_to_screen(Point p) const = 0;
    // Repaints a pane now (owner-drawn panes through on_draw_status_pane).
    virtual void redraw_status_pane(int pane) = 0;
    // The status bar shown or hidden (View > Status Bar); false without one.
    virtual void show_status_bar(bool shown) = 0;
    virtual bool status_bar_visible() const = 0;

    // A bar of controls along the bottom, above the status bar. Owned by the
    // host and valid until destroy; null when it cannot be made. Shown at once.
    virtual DialogBarView* create_dialog_bar(unsigned bar_id, const std::vector<BarControl>& controls) = 0;
    // Hides or shows a bar that create_dialog_bar made (the print preview's
    // toolbar, the prompt line while a preview shows).
    virtual void show_dialog_bar(DialogBarView& bar, bool shown) = 0;

    // The notebook of child frames (an MDI frame's client area). A page is
    // owned by the host and valid until remove_child.
    virtual ChildHost* add_child(const std::string& title) = 0;
    virtual void activate_child(ChildHost& child) = 0;
    virtual void remove_child(ChildHost& child) = 0;
    virtual void show_tabs(bool shown) = 0;
    virtual bool tabs_shown() const = 0;

    // A window of the frame's own along the top or bottom edge of the
    // notebook (the strip of window tabs), height pixels high; hidden until
    // shown. Owned by the host until destroy_edge_window.
    virtual WindowHost* create_edge_window(Wnd& wnd, bool top, int height) = 0;
    virtual void show_edge_window(Wnd& wnd, bool shown) = 0;
    virtual void destroy_edge_window(Wnd& wnd) = 0;
    // The notebook's area with the edge windows shown now, in frame client
    // coordinates.
    virtual Rect notebook_rect() const = 0;

    // The window of a view filling the frame's client area. On a frame with
    // a notebook the notebook is hidden while the window exists (the print
    // preview). Owned by the host until destroy_view_window.
    virtual WindowHost* create_view_window(Wnd& view, unsigned id) = 0;
    virtual void destroy_view_window(Wnd& view) = 0;
};

// A notebook inside a child frame's page: tabs along one edge, each holding
// the window of a view (add_tab), or a strip of tabs over one window that
// all of them show (set_shared_view, add_label_tab).
class TabWindowHost {
public:
    virtual ~TabWindowHost() = default;
    // A new last tab; its window is owned by the tab window. Null on failure.
    virtual WindowHost* add_tab(const std::string& label, Wnd& view, unsigned id) = 0;
    // The window below the strip that every label tab shows; owned by the tab
    // window. Null on failure; a second call answers the first window.
    virtual WindowHost* set_shared_view(Wnd& view, unsigned id) = 0;
    // A new last tab over the shared window, not activated.
    virtual void add_label_tab(const std::string& label) = 0;
    // The last tab goes; the active tab moves to the new last one when it
    // was the last (not reported).
    virtual void remove_last_tab() = 0;
    virtual int tab_count() const = 0;
    // Empty for an index without a tab.
    virtual std::string tab_label(int index) const = 0;
    virtual void set_tab_label(int index, const std::string& label) = 0;
    // -1 when there is no tab.
    virtual int active_tab() const = 0;
    // Not reported to the tab-activated listener.
    virtual void activate_tab(int index) = 0;
    // The strip takes the keyboard focus.
    virtual void focus_strip() = 0;
    // Called with the tab's index when the user chooses a tab; empty: nobody hears.
    virtual void set_tab_activated(std::function<void(int index)> listener) = 0;
    // A double click on a tab, with its index.
    virtual void set_tab_double_clicked(std::function<void(int index)> listener) = 0;
    // The right button goes down on the strip: the tab under the pointer (-1
    // when none) and the pointer in screen coordinates.
    virtual void set_tab_right_clicked(std::function<void(int index, Point screen)> listener) = 0;
};

// A child frame's page in the notebook of its MDI frame.
class ChildHost {
public:
    virtual ~ChildHost() = default;
    virtual WindowHost& window() = 0;
    // The page's tab text.
    virtual void set_title(const std::string& title) = 0;
    // The window of a view in the page; owned by the host until
    // destroy_view_window or until the page is removed.
    virtual WindowHost* create_view_window(Wnd& view, unsigned id) = 0;
    virtual void destroy_view_window(Wnd& view) = 0;
    // A tab window filling the page; owned by the page. Null on failure.
    virtual TabWindowHost* create_tab_window(unsigned id) = 0;
};

}  // namespace plat
