/*
 * Holds one clipboard pointer for the process without owning it; the setter returns the previous
 * one.
 */
#include "plat/system_clipboard.h"

#include <utility>

namespace plat {

namespace {
Clipboard* installed = nullptr;
}  // namespace

Clipboard* system_clipboard() { return installed; }

Clipboard* set_system_clipboard(Clipboard* clipboard) { return std::exchange(installed, clipboard); }

}  // namespace plat
