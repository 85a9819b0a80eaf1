#include "wx_keys.h"

#include <wx/wx.h>

#include <iterator>

#include "plat/types.h"

namespace plat::wx {
namespace {

constexpr int VK_APPS = 0x5D;

struct KeyPair {
    int wx;
    int vk;
};

// Where several wx keys give one VK code, the first is the main one.
constexpr KeyPair kKeys[] = {
    {WXK_BACK, VK_BACK},
    {WXK_TAB, VK_TAB},
    {WXK_RETURN, VK_RETURN},
    {WXK_NUMPAD_ENTER, VK_RETURN},
    {WXK_ESCAPE, VK_ESCAPE},
    {WXK_SPACE, VK_SPACE},
    {WXK_NUMPAD_SPACE, VK_SPACE},
    {WXK_DELETE, VK_DELETE},
    {WXK_NUMPAD_DELETE, VK_DELETE},
    {WXK_INSERT, VK_INSERT},
    {WXK_NUMPAD_INSERT, VK_INSERT},
    {WXK_SHIFT, VK_SHIFT},
    {WXK_CONTROL, VK_CONTROL},
    {WXK_RAW_CONTROL, VK_CONTROL},
    {WXK_ALT, VK_MENU},
    {WXK_PAUSE, VK_PAUSE},
    {WXK_CAPITAL, VK_CAPITAL},
    {WXK_PAGEUP, VK_PRIOR},
    {WXK_NUMPAD_PAGEUP, VK_PRIOR},
    {WXK_PAGEDOWN, VK_NEXT},
    {WXK_NUMPAD_PAGEDOWN, VK_NEXT},
    {WXK_END, VK_END},
    {WXK_NUMPAD_END, VK_END},
    {WXK_HOME, VK_HOME},
    {WXK_NUMPAD_HOME, VK_HOME},
    {WXK_LEFT, VK_LEFT},
    {WXK_NUMPAD_LEFT, VK_LEFT},
    {WXK_UP, VK_UP},
    {WXK_NUMPAD_UP, VK_UP},
    {WXK_RIGHT, VK_RIGHT},
    {WXK_NUMPAD_RIGHT, VK_RIGHT},
    {WXK_DOWN, VK_DOWN},
    {WXK_NUMPAD_DOWN, VK_DOWN},
    {WXK_SNAPSHOT, VK_SNAPSHOT},
    {WXK_PRINT, VK_SNAPSHOT},
    {WXK_NUMLOCK, VK_NUMLOCK},
    {WXK_SCROLL, VK_SCROLL},
    {WXK_MULTIPLY, VK_MULTIPLY},
    {WXK_NUMPAD_MULTIPLY, VK_MULTIPLY},
    {WXK_ADD, VK_ADD},
    {WXK_NUMPAD_ADD, VK_ADD},
    {WXK_SEPARATOR, VK_SEPARATOR},
    {WXK_NUMPAD_SEPARATOR, VK_SEPARATOR},
    {WXK_SUBTRACT, VK_SUBTRACT},
    {WXK_NUMPAD_SUBTRACT, VK_SUBTRACT},
    {WXK_DECIMAL, VK_DECIMAL},
    {WXK_NUMPAD_DECIMAL, VK_DECIMAL},
    {WXK_DIVIDE, VK_DIVIDE},
    {WXK_NUMPAD_DIVIDE, VK_DIVIDE},
    {WXK_MENU, VK_APPS},
    {WXK_WINDOWS_MENU, VK_APPS},
    {';', VK_OEM_1},
    {'=', VK_OEM_PLUS},
    {'+', VK_OEM_PLUS},
    {',', VK_OEM_COMMA},
    {'-', VK_OEM_MINUS},
    {'.', VK_OEM_PERIOD},
    {'/', VK_OEM_2},
    {'`', VK_OEM_3},
    {'[', VK_OEM_4},
    {'\\', VK_OEM_5},
    {']', VK_OEM_6},
    {'\'', VK_OEM_7},
};

// Keys that come in runs: F1 to F24, the keypad's digits.
struct KeyRun {
    int wx_first;
    int vk_first;
    int count;
};
constexpr KeyRun kRuns[] = {
    {WXK_F1, VK_F1, 24},
    {WXK_NUMPAD0, VK_NUMPAD0, 10},
    {'0', '0', 10},
    {'A', 'A', 26},
};

}  // namespace

int vk_of_wx_key(int wx_key) {
    // Key events give letters in upper case; characters may come in lower.
    if (wx_key >= 'a' && wx_key <= 'z') wx_key -= 'a' - 'A';
    for (const KeyRun& run : kRuns)
        if (wx_key >= run.wx_first && wx_key < run.wx_first + run.count) return run.vk_first + (wx_key - run.wx_first);
    for (const KeyPair& key : kKeys)
        if (key.wx == wx_key) return key.vk;
    return 0;
}

int wx_key_of_vk(int vk) {
    for (const KeyRun& run : kRuns)
        if (vk >= run.vk_first && vk < run.vk_first + run.count) return run.wx_first + (vk - run.vk_first);
    for (const KeyPair& key : kKeys)
        if (key.vk == vk) return key.wx;
    return 0;
}

}  // namespace plat::wx
