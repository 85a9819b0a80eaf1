#include "wx_frame_testing.h"

#include <wx/wx.h>

#include <dlfcn.h>

#include "wx_bars.h"
#include "wx_frame_host.h"
#include "wx_ids.h"

namespace plat::wx {
namespace {

WxFrameHost* wx_frame(FrameHost& frame) { return dynamic_cast<WxFrameHost*>(&frame); }

const WxFrameHost* wx_frame(const FrameHost& frame) { return dynamic_cast<const WxFrameHost*>(&frame); }

}  // namespace

void send_menu_command(FrameHost& frame, unsigned command) {
    WxFrameHost* host = wx_frame(frame);
    if (!host) return;
    wxCommandEvent event(wxEVT_MENU, wx_id_of(command));
    event.SetEventObject(host);
    wxPostEvent(host, event);
}

MenuItemState open_menu_item(FrameHost& frame, unsigned command) {
    MenuItemState state;
    WxFrameHost* host = wx_frame(frame);
    wxMenuBar* bar = host ? host->GetMenuBar() : nullptr;
    if (!bar) return state;
    wxMenu* menu = nullptr;
    if (!bar->FindItem(wx_id_of(command), &menu) || !menu) return state;
    wxMenuEvent open(wxEVT_MENU_OPEN, 0, menu);
    open.SetEventObject(menu);
    host->ProcessWindowEvent(open);
    // The item may have been replaced while its menu opened.
    wxMenuItem* item = bar->FindItem(wx_id_of(command));
    if (!item) return state;
    state.found = true;
    state.enabled = item->IsEnabled();
    state.checked = item->IsCheckable() && item->IsChecked();
    state.has_image = item->GetBitmap().IsOk();
    state.label = std::string(item->GetItemLabel().utf8_str());
    wxMenu* top = menu;
    while (top->GetParent()) top = top->GetParent();
    for (size_t i = 0; i < bar->GetMenuCount(); ++i)
        if (bar->GetMenu(i) == top) state.menu = std::string(bar->GetMenuLabelText(i).utf8_str());
    return state;
}

std::string closed_menu_item_label(FrameHost& frame, unsigned command) {
    WxFrameHost* host = wx_frame(frame);
    wxMenuBar* bar = host ? host->GetMenuBar() : nullptr;
    wxMenuItem* item = bar ? bar->FindItem(wx_id_of(command)) : nullptr;
    return item ? std::string(item->GetItemLabel().utf8_str()) : std::string();
}

std::vector<std::string> menu_bar_titles(FrameHost& frame) {
    std::vector<std::string> titles;
    WxFrameHost* host = wx_frame(frame);
    wxMenuBar* bar = host ? host->GetMenuBar() : nullptr;
    for (size_t i = 0; bar && i < bar->GetMenuCount(); ++i)
        titles.emplace_back(bar->GetMenuLabelText(i).utf8_str());
    return titles;
}

void highlight_menu_item(FrameHost& frame, unsigned command) {
    WxFrameHost* host = wx_frame(frame);
    if (!host) return;
    wxMenuEvent event(wxEVT_MENU_HIGHLIGHT, wx_id_of(command));
    event.SetEventObject(host);
    host->ProcessWindowEvent(event);
}

void close_menu(FrameHost& frame) {
    WxFrameHost* host = wx_frame(frame);
    if (!host) return;
    wxMenuEvent event(wxEVT_MENU_CLOSE, 0);
    event.SetEventObject(host);
    host->ProcessWindowEvent(event);
}

std::string toolbar_tooltip(const FrameHost& frame, int bar) {
    const WxFrameHost* host = wx_frame(frame);
    const ToolbarWindow* toolbar = host ? host->toolbar(bar) : nullptr;
    return toolbar ? std::string(toolbar->GetToolTipText().utf8_str()) : std::string();
}

bool toolbar_button_enabled(const FrameHost& frame, int bar, unsigned command) {
    const WxFrameHost* host = wx_frame(frame);
    const ToolbarWindow* toolbar = host ? host->toolbar(bar) : nullptr;
    return toolbar && toolbar->button_enabled(command);
}

int toolbar_button_check(const FrameHost& frame, int bar, unsigned command) {
    const WxFrameHost* host = wx_frame(frame);
    const ToolbarWindow* toolbar = host ? host->toolbar(bar) : nullptr;
    return toolbar ? toolbar->button_check(command) : 0;
}

std::string status_text(const FrameHost& frame, int pane) {
    const WxFrameHost* host = wx_frame(frame);
    return host ? host->status_pane_text(pane) : std::string();
}

bool click_tab(TabWindowHost& tabs, int index) { return choose_tab(tabs, index); }

bool tab_screen_point(const TabWindowHost& tabs, int index, Point& screen) {
    return tab_point_on_screen(tabs, index, screen);
}

void move_frame_on_server(FrameHost& frame, Point by) {
    WxFrameHost* host = wx_frame(frame);
    if (!host) return;
#ifdef __WXGTK3__
    // GDK moves a top level on the server at once and waits for the server;
    // its calls are looked up in the running toolkit, which wx does not wrap.
    using WindowOf = void* (*)(void*);
    using Move = void (*)(void*, int, int);
    using Sync = void (*)(void*);
    static const auto window_of = reinterpret_cast<WindowOf>(::dlsym(RTLD_DEFAULT, "gtk_widget_get_window"));
    static const auto move = reinterpret_cast<Move>(::dlsym(RTLD_DEFAULT, "gdk_window_move"));
    static const auto display_of = reinterpret_cast<WindowOf>(::dlsym(RTLD_DEFAULT, "gdk_window_get_display"));
    static const auto sync = reinterpret_cast<Sync>(::dlsym(RTLD_DEFAULT, "gdk_display_sync"));
    void* window = window_of ? window_of(host->GetHandle()) : nullptr;
    if (!window || !move || !display_of || !sync) return;
    const wxPoint at = host->GetPosition();
    move(window, at.x + by.x, at.y + by.y);
    sync(display_of(window));
#else
    host->Move(host->GetPosition() + wxPoint(by.x, by.y));
#endif
}

}  // namespace plat::wx
