#include "plat/dialog.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <unordered_map>
#include <utility>

#include "dialog_internal.h"

// What the dialogs share process-wide: window handles, templates by id, the
// runner, system colours, the help engine and the class library's prompts.
namespace plat {
namespace {

std::unordered_map<WindowHandle, Wnd*>& handle_table() {
    static std::unordered_map<WindowHandle, Wnd*> table;
    return table;
}

// Handles start well above the small numbers that tools use as their ids.
WindowHandle next_handle = 0x10000;

std::map<int, DialogTemplate>& template_table() {
    static std::map<int, DialogTemplate> table;
    return table;
}

DialogRunner* installed_runner = nullptr;

WinHelpHandler& help_handler() {
    static WinHelpHandler handler;
    return handler;
}

std::array<Colour, 31>& sys_colours() {
    static std::array<Colour, 31> colours = [] {
        std::array<Colour, 31> c{};
        c.fill(rgb(0, 0, 0));
        c[COLOR_WINDOW] = rgb(255, 255, 255);
        c[COLOR_WINDOWTEXT] = rgb(0, 0, 0);
        c[COLOR_HIGHLIGHT] = rgb(0, 120, 215);
        c[COLOR_HIGHLIGHTTEXT] = rgb(255, 255, 255);
        c[COLOR_BTNFACE] = rgb(240, 240, 240);
        c[COLOR_BTNSHADOW] = rgb(160, 160, 160);
        c[COLOR_GRAYTEXT] = rgb(109, 109, 109);
        c[COLOR_BTNTEXT] = rgb(0, 0, 0);
        c[COLOR_BTNHIGHLIGHT] = rgb(255, 255, 255);
        c[COLOR_3DDKSHADOW] = rgb(105, 105, 105);
        c[COLOR_3DLIGHT] = rgb(227, 227, 227);
        c[COLOR_INFOTEXT] = rgb(0, 0, 0);
        c[COLOR_INFOBK] = rgb(255, 255, 225);
        c[COLOR_HOTLIGHT] = rgb(0, 102, 204);
        return c;
    }();
    return colours;
}

}  // namespace

WindowHandle register_window_handle(Wnd* window) {
    const WindowHandle h = next_handle++;
    handle_table()[h] = window;
    return h;
}

void unregister_window_handle(WindowHandle handle) { handle_table().erase(handle); }

Wnd* window_from_handle(WindowHandle handle) {
    if (handle == 0) return nullptr;
    const auto it = handle_table().find(handle);
    return it == handle_table().end() ? nullptr : it->second;
}

bool register_dialog_template(DialogTemplate tmpl) {
    const int id = tmpl.id;
    return template_table().emplace(id, std::move(tmpl)).second;
}

const DialogTemplate* find_dialog_template(int id) {
    const auto it = template_table().find(id);
    return it == template_table().end() ? nullptr : &it->second;
}

DialogRunner* set_dialog_runner(DialogRunner* runner) { return std::exchange(installed_runner, runner); }
DialogRunner* dialog_runner() { return installed_runner; }

WinHelpHandler set_win_help_handler(WinHelpHandler handler) {
    return std::exchange(help_handler(), std::move(handler));
}

void win_help(unsigned long data, unsigned command) {
    if (help_handler()) help_handler()(data, command);
}

Colour GetSysColor(int index) {
    if (index < 0 || index >= static_cast<int>(sys_colours().size())) return 0;
    return sys_colours()[static_cast<std::size_t>(index)];
}

Colour set_sys_color(int index, Colour colour) {
    if (index < 0 || index >= static_cast<int>(sys_colours().size())) return 0;
    return std::exchange(sys_colours()[static_cast<std::size_t>(index)], colour);
}

double contrast_ratio(Colour a, Colour b) {
    const auto luminance = [](Colour c) {
        const auto channel = [](unsigned v) {
            const double s = v / 255.0;
            return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * channel(red_of(c)) + 0.7152 * channel(green_of(c)) + 0.0722 * channel(blue_of(c));
    };
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

Colour readable_text_colour(Colour background, Colour preferred) {
    constexpr double kReadable = 4.5;
    if (contrast_ratio(background, preferred) >= kReadable) return preferred;
    const Colour black = rgb(0, 0, 0), white = rgb(255, 255, 255);
    return contrast_ratio(background, black) >= contrast_ratio(background, white) ? black : white;
}

std::string data_exchange_prompt(int prompt_id) {
    switch (prompt_id) {
        case AFX_IDP_PARSE_INT: return "Please enter an integer.";
        case AFX_IDP_PARSE_REAL: return "Please enter a number.";
        case AFX_IDP_PARSE_INT_RANGE: return "Please enter an integer between %1 and %2.";
        case AFX_IDP_PARSE_REAL_RANGE: return "Please enter a number between %1 and %2.";
        case AFX_IDP_PARSE_STRING_SIZE: return "Enter no more than %1 characters.";
        case AFX_IDP_PARSE_RADIO_BUTTON: return "Please select a button.";
        case AFX_IDP_PARSE_UINT: return "Please enter a positive integer.";
        default: return std::string();
    }
}

std::string format_prompt(int prompt_id, const std::string& first, const std::string& second) {
    const std::string text = data_exchange_prompt(prompt_id);
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 1 < text.size() && (text[i + 1] == '1' || text[i + 1] == '2')) {
            out += text[i + 1] == '1' ? first : second;
            ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

std::string cut_to_tip_buffer(const std::string& text) {
    std::size_t characters = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const bool starts_character = (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80;
        if (starts_character && ++characters > ToolTipCtrl::text_buffer_size - 1) return text.substr(0, i);
    }
    return text;
}

}  // namespace plat
