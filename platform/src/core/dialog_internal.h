#pragma once

#include <string>

#include "plat/dialog.h"

// What the dialog sources share: window handles and character counts of
// UTF-8 texts.
namespace plat {

WindowHandle register_window_handle(Wnd* window);
void unregister_window_handle(WindowHandle handle);

// A tab control's tabs and page frame, at its client origin.
void paint_tab_control(const DlgItem& tab, Dc& dc);
// A list view in report style, at its client origin.
void paint_list_view(const DlgItem& list, Dc& dc);
// A combo box drawn by its owner: its frame, its drop button and the
// selection's item, which the owner draws.
void paint_owner_drawn_combo(const DlgItem& combo, Dc& dc, bool focused);

inline int utf8_length(const std::string& text) {
    int n = 0;
    for (const char c : text) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return n;
}

// The first count characters of the text.
inline std::string utf8_prefix(const std::string& text, int count) {
    int n = 0;
    for (std::size_t i = 0; i < text.size(); ++i)
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80 && n++ == count) return text.substr(0, i);
    return text;
}

}  // namespace plat
