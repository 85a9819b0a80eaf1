#include "plat/window.h"

#include <utility>

namespace plat {
namespace {

MouseButtonQuery& installed_query() {
    static MouseButtonQuery query;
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

}  // namespace plat
