#pragma once

#include "plat/image.h"
#include "plat/types.h"
#include "plat/window.h"

// A drop-down list's rows, keys and picture, shared by the hosts that show
// one: the toolkit's window and the tests' fake.
namespace plat {

// The frame around the rows.
inline constexpr int kPopupListFrame = 1;

// The rows shown at once, and the list's size with its frame.
int popup_list_rows(const PopupList& list);
Size popup_list_size(const PopupList& list);
// An item's rectangle in the list (its frame's corner at 0, 0) while top is
// the first row shown; rows scrolled away lie outside the frame.
Rect popup_list_item_rect(const PopupList& list, int top, int index);
// The item under a point of the list; -1 outside the rows.
int popup_list_item_at(const PopupList& list, int top, Point point);
// Where a key moves the hot item: the arrows a row, Page Up and Page Down a
// page, Home and End to the ends. -2 for a key that does not move it.
int popup_list_step(const PopupList& list, int hot, int vk);
// The first row to show so that the item shows, from top.
int popup_list_scroll_to(const PopupList& list, int top, int index);
// The list as it shows: the window's colour, the frame, each row drawn by the list's owner.
Image paint_popup_list(const PopupList& list, int top, int hot);

}  // namespace plat
