#include "plat/window.h"

#include <utility>

namespace plat {
namespace {

MouseButtonQuery& installed_query() {
    static MouseButtonQuery query;
    return query;
}

KeyStateQuery& installed_key_query() {
    static KeyStateQuery query;
    return query;
}

}  // namespace

MouseButtonQuery set_mouse_button_query(MouseButtonQuery query) {
    return std::exchange(installed_query(), std::move(query));
}

unsigned mouse_buttons_down() {
    const MouseButtonQuery& query = installed_query();
    return query ? query() & (MK_LBUTTON | MK_RBUTTON | MK_MBUTTON) : 0;
}

KeyStateQuery set_key_state_query(KeyStateQuery query) {
    return std::exchange(installed_key_query(), std::move(query));
}

bool key_down(int vk) {
    switch (vk) {
        case VK_LBUTTON: return (mouse_buttons_down() & MK_LBUTTON) != 0;
        case VK_RBUTTON: return (mouse_buttons_down() & MK_RBUTTON) != 0;
        case VK_MBUTTON: return (mouse_buttons_down() & MK_MBUTTON) != 0;
        default: break;
    }
    const KeyStateQuery& query = installed_key_query();
    return vk > 0 && query && query(vk);
}

}  // namespace plat
