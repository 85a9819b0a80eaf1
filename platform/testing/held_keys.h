#pragma once

#include <set>

#include "plat/types.h"
#include "plat/window.h"

namespace plat::fake {

// The keyboard and the mouse buttons as a test holds them: installs the key
// and button queries for its lifetime. VK_LBUTTON, VK_RBUTTON and VK_MBUTTON
// hold the buttons.
class HeldKeys {
public:
    HeldKeys()
        : previous_keys_(set_key_state_query([this](int vk) { return keys_.count(vk) != 0; })),
          previous_buttons_(set_mouse_button_query([this] { return buttons(); })) {}
    ~HeldKeys() {
        set_key_state_query(std::move(previous_keys_));
        set_mouse_button_query(std::move(previous_buttons_));
    }
    HeldKeys(const HeldKeys&) = delete;
    HeldKeys& operator=(const HeldKeys&) = delete;

    void press(int vk) { keys_.insert(vk); }
    void release(int vk) { keys_.erase(vk); }

private:
    unsigned buttons() const {
        return (keys_.count(VK_LBUTTON) ? MK_LBUTTON : 0u) | (keys_.count(VK_RBUTTON) ? MK_RBUTTON : 0u) |
               (keys_.count(VK_MBUTTON) ? MK_MBUTTON : 0u);
    }

    std::set<int> keys_;
    KeyStateQuery previous_keys_;
    MouseButtonQuery previous_buttons_;
};

}  // namespace plat::fake
