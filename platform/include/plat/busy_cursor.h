#pragma once

#include <functional>

// The application's busy (wait) cursor while a long read or write runs on the
// user-interface thread. Requests nest: the cursor shows at the first and
// goes at the end of the last, whichever way the work ended.
namespace plat {

// Puts the busy cursor up (true) or takes it down (false) on screen.
using BusyCursorShower = std::function<void(bool busy)>;

// Call on the user-interface thread. An end without a begin does nothing.
void begin_busy_cursor();
void end_busy_cursor();
// The requests not yet ended; 0 while the normal cursor shows.
int busy_cursor_depth();

// The toolkit installs its shower at start-up (an empty one shows nothing);
// returns the previous one.
BusyCursorShower set_busy_cursor_shower(BusyCursorShower shower);

// The busy cursor for the life of the scope.
class BusyCursor {
public:
    BusyCursor() { begin_busy_cursor(); }
    ~BusyCursor() { end_busy_cursor(); }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

}  // namespace plat
