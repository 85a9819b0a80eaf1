/*
 * Keeps one unowned toolkit pointer for the process; the setter returns the one replaced.
 */
#include "plat/toolkit.h"

namespace plat {
namespace {
Toolkit* installed = nullptr;
}  // namespace

Toolkit* toolkit() { return installed; }

Toolkit* set_toolkit(Toolkit* toolkit) {
    Toolkit* const previous = installed;
    installed = toolkit;
    return previous;
}

}  // namespace plat
