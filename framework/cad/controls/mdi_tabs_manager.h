#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "framework/cad/controls/qx_menu.h"
#include "plat/docview.h"
#include "plat/image.h"
#include "plat/types.h"
#include "plat/window.h"

namespace plat {
class RegistryStore;
}

// The strip of window tabs along the main frame's notebook of child frames:
// one tab per child with its icon and title, a "more" button listing the
// children that have no tab, clicks that bring a child to the front, a
// double click that closes it and the child's system menu on the right
// button. The strip is a window of its own, drawn here; the notebook's own
// tabs stay hidden.

// Style bits of the tab bar.
enum : unsigned {
    MDITABS_TOP = 1,          // above the children, else below
    MDITABS_MINIMUM_TWO = 4,  // shown from two windows on, else from one
    MDITABS_BUTTONS = 16,     // button-style tabs
};

// The system-menu commands a child window understands in a notebook.
enum : unsigned {
    SC_SIZE = 0xF000,
    SC_MOVE = 0xF010,
    SC_MINIMIZE = 0xF020,
    SC_MAXIMIZE = 0xF030,
    SC_NEXTWINDOW = 0xF040,
    SC_CLOSE = 0xF060,
    SC_RESTORE = 0xF120,
};

// Where the frame puts the bar: the window above or below its notebook.
// Implemented by the main frame (and by fakes in tests).
class CMDITabBarSite {
public:
    virtual ~CMDITabBarSite() = default;
    // The bar's window; null when none can be made. The site keeps it until
    // destroy_tab_bar_window.
    virtual plat::WindowHost* create_tab_bar_window(plat::Wnd& bar) = 0;
    virtual void destroy_tab_bar_window(plat::Wnd& bar) = 0;
    // The frame lays its bars out again: it asks the bar for its place
    // (CMDITabBar::OnSizeParent) and shows, moves or hides the bar's window.
    virtual void recalc_layout() = 0;
};

// The icon of a child window; an empty image when it has none to give.
using CMDIWindowIcon = std::function<plat::Image(plat::MDIChildWnd& child)>;

class CMDITabBar;

// The tabs inside the bar with the list of windows they show.
class CMDITabCtrl {
public:
    static constexpr int kMoreButtonId = 10000;
    static constexpr std::size_t kMaxTitle = 555;

    struct Window {
        plat::MDIChildWnd* child = nullptr;
        std::string title;
        plat::Image icon;
    };
    struct Tab {
        std::string text;  // the title cut to fit, with "..."
        int image = -1;    // index into the windows' icons
        plat::MDIChildWnd* child = nullptr;
        plat::Rect rect;  // bar coordinates
    };
    // A tooltip over a tab (id = its index) or the more button.
    struct Tip {
        int id = 0;
        plat::Rect rect;
        std::string text;
    };

    void Create(CMDITabBar& bar, plat::MDIFrameWnd& frame, unsigned style, CMDIWindowIcon icon);

    // The windows list follows the frame's children: titles and icons
    // refreshed, closed ones removed, new ones appended.
    void SyncWindows();
    // Lays the tabs out for the bar's width: as many as fit, the active
    // window always among them, the rest behind the more button.
    void UpdateTabs();

    const std::vector<Window>& windows() const { return windows_; }
    const std::vector<Tab>& tabs() const { return tabs_; }
    int GetCurSel() const { return selected_; }
    int minimum() const { return minimum_; }
    bool on_top() const { return on_top_; }
    bool visible() const { return visible_; }
    void set_visible(bool shown) { visible_ = shown; }
    plat::Rect rect() const { return rect_; }
    void set_rect(const plat::Rect& rect) { rect_ = rect; }
    bool more_button_visible() const { return more_visible_; }
    plat::Rect more_button_rect() const { return more_rect_; }
    void set_more_button_rect(const plat::Rect& rect) { more_rect_ = rect; }
    const std::vector<Tip>& tips() const { return tips_; }
    // The tip over the point (bar coordinates), or null.
    const Tip* tip_at(plat::Point p) const;
    int tip_initial_delay() const { return 250; }
    int tip_autopop_delay() const { return 8000; }
    int tip_max_width() const { return 0x7FFF; }
    int ellipsis_width() const { return ellipsis_width_; }
    int line_height() const { return line_height_; }
    bool close_on_double_click = true;

    // The tab at a point of the bar, or -1.
    int HitTest(plat::Point p) const;
    // The user chose tab i: its window comes to the front.
    void OnSelChange(int index);
    void OnLButtonDblClk(plat::Point p);
    // The right button at a screen point: the tab there is chosen and its
    // window's system menu shown; the command goes to the window.
    void OnContextMenu(plat::Point screen);
    // The windows without a tab in a menu at the more button.
    void OnMoreButton();
    // The system menu of a child in a notebook: closing and the next window
    // (moving, sizing and the window states mean nothing there).
    static plat::Menu SystemMenu();
    static void SendSysCommand(plat::MDIChildWnd& child, unsigned command);

    // Paints the tabs and the more button into the bar.
    void Paint(plat::Dc& dc) const;

private:
    void activate(plat::MDIChildWnd* child);
    plat::Image icon_of(plat::MDIChildWnd& child, const plat::Image* previous) const;
    std::string fit_text(const std::string& text, int width) const;

    CMDITabBar* bar_ = nullptr;
    plat::MDIFrameWnd* frame_ = nullptr;
    CMDIWindowIcon icon_;
    int minimum_ = 1;
    bool on_top_ = false;
    bool buttons_ = false;
    bool visible_ = false;
    plat::Rect rect_;
    std::vector<Window> windows_;
    std::vector<Tab> tabs_;
    int selected_ = -1;
    bool more_visible_ = false;
    plat::Rect more_rect_;
    std::vector<Tip> tips_;
    int ellipsis_width_ = 0;
    int line_height_ = 0;
};

// The bar: a window of its own in the frame's layout, holding the tabs.
class CMDITabBar : public plat::Wnd {
public:
    static constexpr int kControlId = 42;
    static constexpr int kHeight = 31;

    CMDITabBar();
    ~CMDITabBar() override;

    // False when the site gives no window.
    bool Create(plat::MDIFrameWnd& frame, CMDITabBarSite& site, unsigned style, CMDIWindowIcon icon);
    void DestroyWindow();
    // Brings the tabs in line with the frame's children; when the number of
    // windows crosses the minimum, the frame lays itself out again.
    void Update();

    // The frame's layout: takes the bar's room from the layout rectangle
    // (frame client coordinates) and answers the bar's rectangle; empty when
    // the bar is hidden.
    plat::Rect OnSizeParent(plat::Rect& layout);
    bool visible() const { return visible_; }
    int width() const { return width_; }
    CMDITabCtrl& tab_ctrl() { return ctrl_; }
    const CMDITabCtrl& tab_ctrl() const { return ctrl_; }

    void on_paint(plat::Dc& dc) override;
    void on_mouse(const plat::MouseInput& input) override;
    void on_context_menu(plat::Point screen) override;
    void on_hover(plat::Point client, unsigned flags) override;
    void on_leave() override;
    // The tip the mouse rests on; null when none shows.
    const CMDITabCtrl::Tip* shown_tip() const;

private:
    CMDITabBarSite* site_ = nullptr;
    CMDITabCtrl ctrl_;
    bool visible_ = false;
    int width_ = 0;
    bool more_pressed_ = false;
    int shown_tip_ = -1;  // index into the tips
};

// Owns the bar and keeps the user's choice whether it shows.
class CMDITabsManager {
public:
    static constexpr const char* kSettingName = "MDI_Tabs_Setting";

    CMDITabsManager();
    virtual ~CMDITabsManager();
    CMDITabsManager(const CMDITabsManager&) = delete;
    CMDITabsManager& operator=(const CMDITabsManager&) = delete;

    // key: the registry key of the setting under HKEY_CURRENT_USER. Without
    // a frame, a site or a key nothing else happens; otherwise the bar is
    // made unless the stored setting is 0. The notebook's own tabs are hidden.
    void Init(const plat::RegistryStore* store, std::string key, plat::MDIFrameWnd* frame, CMDITabBarSite* site,
              unsigned style, CMDIWindowIcon icon = {});
    // Shows the bar when hidden and hides it when shown, then lays the frame
    // out; with save the new state is stored.
    void Toggle(bool save);
    void Update();
    void Show(bool shown);
    bool IsShown() const { return bar_ != nullptr; }
    CMDITabBar* bar() const { return bar_.get(); }
    unsigned style() const { return style_; }

private:
    const plat::RegistryStore* store_ = nullptr;
    std::string key_;
    unsigned style_ = 0;
    plat::MDIFrameWnd* frame_ = nullptr;
    CMDITabBarSite* site_ = nullptr;
    CMDIWindowIcon icon_;
    std::unique_ptr<CMDITabBar> bar_;
};

// While it exists, menu images are 16 x 16: the windows' icons.
class CMDITabMenu : public QXMenu {
public:
    CMDITabMenu();
    ~CMDITabMenu() override;

private:
    plat::Size previous_;
};
