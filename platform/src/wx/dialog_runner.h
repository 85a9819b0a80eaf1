#pragma once

#include <functional>
#include <string>

#include "plat/dialog.h"

// The wx adapter's dialogs. No wx header here: the display tests include it.
namespace plat {

// The runner that shows dialogs with wx widgets (one for the process).
DialogRunner* wx_dialog_runner();

// Takes the system colours from the toolkit's theme; wx must be running.
void read_wx_system_colours();

// What a display test does to the dialog that the wx runner shows, through
// its widgets and their events, as a user's typing and clicks would.
class WxDialogUser {
public:
    virtual ~WxDialogUser() = default;
    // An edit's new text; false when there is no such edit.
    virtual bool type(int id, const std::string& text) = 0;
    // A button's, check box's or radio button's click; false when there is
    // none or it is disabled.
    virtual bool click(int id) = 0;
    // A drop-down list's or list box's choice of the item with that text, as
    // the user's pick in its list; false when there is none or it is disabled.
    virtual bool choose(int id, const std::string& item) = 0;
    // The item of a combo box, list box or list view, or the tab of a tab
    // control, chosen as the user chooses it; false when there is none or
    // the control is hidden or disabled.
    virtual bool select(int id, int index) = 0;
    // A click of the left button, with MK_SHIFT and MK_CONTROL held as the
    // flags say, at a point (client coordinates) of a control drawn by our
    // code: a tab strip, a list view, a grid, a custom control. False when
    // there is none or it is hidden or disabled.
    virtual bool click_at(int id, Point at, unsigned flags = 0) = 0;
    // One mouse input (client coordinates of the control) handed to a
    // control drawn by our code as the toolkit hands it on, such as a
    // release whose move the toolkit lost. False as click_at.
    virtual bool mouse_at(int id, const MouseInput& input) = 0;
    // Characters typed on a control drawn by our code (a grid's focus cell),
    // each as its key's character event; "\r" presses Return. False when
    // there is none or it is hidden or disabled.
    virtual bool keys(int id, const std::string& text) {
        (void)id;
        (void)text;
        return false;
    }
    // What the widget shows.
    virtual std::string widget_text(int id) const = 0;
    // Whether the control's widget is on screen (its dialog's shown); a
    // control drawn on the dialog's surface, as its model says.
    virtual bool widget_shown(int id) const = 0;
    // Sets the client size of a resizable dialog's window, as dragging its
    // border would; false when the dialog is not resizable.
    virtual bool resize(Size client) = 0;
    virtual Size window_client_size() const = 0;
    // Where the dialog's window lies on the screen, its frame included.
    virtual Rect screen_rect() const = 0;
    // Where the control's widget lies in the dialog's client area.
    virtual Rect widget_rect(int id) const = 0;
    // The title of the window the dialog stands over; empty without one.
    virtual std::string owner_title() const = 0;
    // The dialog shown, for what its widgets do not tell (a list drawn by
    // its own class).
    virtual Dialog& dialog() const = 0;
};
using WxDialogScript = std::function<void(WxDialogUser&)>;

// The next dialog the wx runner shows runs the script once it is on screen.
void set_wx_dialog_script(WxDialogScript script);
// Runs the script at once on a dialog the wx runner shows, a modeless tool
// window too; false when no window of the runner shows it.
bool play_wx_dialog_user(Dialog& dialog, const WxDialogScript& script);

// Runs body inside a wx event loop without a main window, with the wx
// dialog runner installed and message boxes answered by their default
// button (logged); answers body's result, or 2 when wx cannot start, or 3
// when a toolkit assertion failed: wx's, or a critical of GTK's or GLib's,
// which a display test must never cause (the first is named on stderr).
int run_with_wx_dialogs(int argc, char** argv, const std::function<int()>& body);

}  // namespace plat
