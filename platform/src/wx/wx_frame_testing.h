#pragma once

#include <string>
#include <vector>

#include "plat/command.h"
#include "plat/frame_host.h"

// For display tests, which include no wx header: what a user does to a
// frame that the wx toolkit made, and what its bars show. The frame host
// must be one of the wx toolkit's.
namespace plat::wx {

// The command as the menu bar sends it when the user picks its item.
void send_menu_command(FrameHost& frame, unsigned command);

struct MenuItemState {
    bool found = false;
    bool enabled = false;
    bool checked = false;
    bool has_image = false;
    std::string label;
    // The title of the menu bar's menu that holds it, without its mark.
    std::string menu;
};
// The menu holding the command's item opens (update-UI runs as on screen);
// the item as it shows then.
MenuItemState open_menu_item(FrameHost& frame, unsigned command);
// The item's label as it stands with its menu closed: the text the toolkit
// measures the menu by when it next opens.
std::string closed_menu_item_label(FrameHost& frame, unsigned command);
// The titles of the menu bar's menus, left to right, as the bar shows them.
std::vector<std::string> menu_bar_titles(FrameHost& frame);

// The menu item is highlighted (the mouse or the arrow keys rest on it),
// then its menu closes.
void highlight_menu_item(FrameHost& frame, unsigned command);
void close_menu(FrameHost& frame);

// The tooltip the toolbar shows now; empty when none.
std::string toolbar_tooltip(const FrameHost& frame, int bar);
bool toolbar_button_enabled(const FrameHost& frame, int bar, unsigned command);
int toolbar_button_check(const FrameHost& frame, int bar, unsigned command);
std::string status_text(const FrameHost& frame, int pane);

// The display server moves the frame by the given offset (as a window
// manager does while placing or maximising it) and has done so on return;
// the toolkit hears of it only when its events are next handled.
void move_frame_on_server(FrameHost& frame, Point by);

// The user clicks the tab of a tab window that the wx frame host made.
bool click_tab(TabWindowHost& tabs, int index);
// A point on the tab's label in screen coordinates, for the mouse to go to;
// false when the tab is not on screen.
bool tab_screen_point(const TabWindowHost& tabs, int index, Point& screen);

}  // namespace plat::wx
