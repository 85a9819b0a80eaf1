#pragma once

// Key codes between wx and the system: wx's key codes (WXK_* and the
// characters of printable keys) and the VK_* codes the system is written in.
// No wx header here.
namespace plat::wx {

// The VK code of a wx key code of a key event; 0 for a key without one.
// Shift alone gives VK_SHIFT (16), as the system's keyboard does.
int vk_of_wx_key(int wx_key);
// The wx key code that gives the VK code (the main key where several do,
// such as the Enter keys); 0 when no key does. Accelerators are shown with it.
int wx_key_of_vk(int vk);

}  // namespace plat::wx
