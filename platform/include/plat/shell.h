#pragma once

#include <string>

// Puts the program's main window on screen through the GUI toolkit.
namespace plat {

struct ShellOptions {
    std::string title;
    // When not negative, the window closes itself this many milliseconds after it
    // is shown (start-up smoke tests).
    int close_after_ms = -1;
};

// Runs the main window until it is closed; returns the process exit code.
int run_shell(int argc, char** argv, const ShellOptions& options);

// Failed toolkit assertions since the start: they are logged, never shown.
int toolkit_assertion_count();

}  // namespace plat
