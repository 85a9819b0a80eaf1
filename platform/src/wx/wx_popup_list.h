#pragma once

#include "plat/window.h"

class wxWindow;

// The drop-down list of a combo box drawn by its owner, as a pop-up window of
// the program's own: each row painted by the list's owner, the mouse and the
// keys held while it shows.
namespace plat::wx {

// Shows the list with its top-left corner at the screen point (above the
// control when the screen ends below it) and waits for the user: a click
// on a row chooses it, Return the hot row; Tab and Escape close it without
// a choice; a click elsewhere or the mouse taken away cancels it.
PopupListResult track_wx_popup_list(wxWindow* owner, const PopupList& list, Point screen);

}  // namespace plat::wx
