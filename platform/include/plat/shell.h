#pragma once

#include <functional>
#include <memory>
#include <string>

// Puts the program on screen through the GUI toolkit.
namespace plat {

class WinApp;

struct ShellOptions {
    std::string title;
    // When not negative, the main window is asked to close this many
    // milliseconds after start-up began (start-up smoke tests); a dialog
    // shown modally then, even one the start-up shows, is closed first.
    int close_after_ms = -1;
};

// Runs the toolkit's event loop for the application that make_app makes:
// installs the toolkit (plat/toolkit.h), the message-box, dialog,
// common-dialog and UI-task handlers, the desktop's clipboard and the
// mouse-button query, then calls
// InitInstance (false ends the program with exit code 1), gives the
// application its idle time, and ends when the application asks to quit or
// its main window goes. Returns ExitInstance's code.
using AppFactory = std::function<std::unique_ptr<WinApp>()>;
int run_app(int argc, char** argv, const AppFactory& make_app, const ShellOptions& options);

// Failed toolkit assertions since the start (wx's, and the criticals of GTK
// and GLib): they are logged, never shown; run_app names the first as it ends.
int toolkit_assertion_count();

}  // namespace plat
