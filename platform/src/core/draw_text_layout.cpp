#include "draw_text_layout.h"

#include <algorithm>

#include "plat/gdi.h"

namespace plat::detail {

std::string strip_prefix(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '&') {
            if (i + 1 < text.size() && text[i + 1] == '&') out += '&';
            ++i;
            if (i < text.size() && text[i] != '&') out += text[i];
            continue;
        }
        out += text[i];
    }
    return out;
}

std::vector<std::string_view> split_lines(std::string_view text) {
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' || text[i] == '\n') {
            lines.push_back(text.substr(start, i - start));
            if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
            start = i + 1;
        }
    }
    if (start < text.size() || lines.empty()) lines.push_back(text.substr(start));
    return lines;
}

void layout_draw_text(std::string_view text, Rect& rect, unsigned format,
                      const std::function<int(std::string_view)>& width_of, int line_height, DrawTextLayout& out) {
    out.lines.clear();
    out.result = 0;
    out.text = (format & DT_NOPREFIX) ? std::string(text) : strip_prefix(text);
    if (format & DT_SINGLELINE) std::erase_if(out.text, [](char c) { return c == '\r' || c == '\n'; });
    if (out.text.empty()) {
        if (format & DT_CALCRECT) rect = {rect.left, rect.top, rect.left, rect.top};
        return;
    }
    const std::vector<std::string_view> lines = split_lines(out.text);
    std::vector<int> widths;
    int widest = 0;
    for (std::string_view line : lines) {
        widths.push_back(width_of(line));
        widest = std::max(widest, widths.back());
    }
    const int total = line_height * int(lines.size());
    if (format & DT_CALCRECT) {
        rect.right = rect.left + widest;
        rect.bottom = rect.top + total;
        out.result = total;
        return;
    }
    int y = rect.top;
    // As in GDI, vertical placement needs a single line.
    if (format & DT_SINGLELINE) {
        if (format & DT_VCENTER)
            y = rect.top + (rect.height() - line_height) / 2;
        else if (format & DT_BOTTOM)
            y = rect.bottom - line_height;
    }
    for (std::size_t i = 0; i < lines.size(); ++i) {
        int x = rect.left;
        if (format & DT_CENTER)
            x = rect.left + (rect.width() - widths[i]) / 2;
        else if (format & DT_RIGHT)
            x = rect.right - widths[i];
        out.lines.push_back({lines[i], x, y + int(i) * line_height});
    }
    out.result = y - rect.top + total;
}

}  // namespace plat::detail
