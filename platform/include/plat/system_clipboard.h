#pragma once

namespace plat {

class Clipboard;

// The clipboard of the desktop session, one for the process like the system's
// own: the toolkit adapter installs it at start, tests install a recording one.
// Null while none is installed; copies then fail.
Clipboard* system_clipboard();
// Not owned; answers the previous one.
Clipboard* set_system_clipboard(Clipboard* clipboard);

}  // namespace plat
