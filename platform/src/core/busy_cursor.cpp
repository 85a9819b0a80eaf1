/*
 * Counts nested begin and end calls, telling the installed shower only when the depth leaves or
 * returns to zero.
 */
#include "plat/busy_cursor.h"

#include <utility>

namespace plat {
namespace {

struct BusyState {
    BusyCursorShower shower;
    int depth = 0;
};

BusyState& state() {
    static BusyState busy;
    return busy;
}

}  // namespace

void begin_busy_cursor() {
    BusyState& busy = state();
    if (busy.depth++ == 0 && busy.shower) busy.shower(true);
}

void end_busy_cursor() {
    BusyState& busy = state();
    // An unmatched end leaves the depth at zero.
    if (busy.depth == 0) return;
    if (--busy.depth == 0 && busy.shower) busy.shower(false);
}

int busy_cursor_depth() { return state().depth; }

BusyCursorShower set_busy_cursor_shower(BusyCursorShower shower) {
    // The new shower is not called here, whatever the depth.
    return std::exchange(state().shower, std::move(shower));
}

}  // namespace plat
