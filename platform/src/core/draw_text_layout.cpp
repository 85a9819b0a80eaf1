/*
 * Turns a text, a rectangle and DT_ flags into positioned lines for DrawText. layout_draw_text
 * strips prefixes, splits at line breaks, wraps on request and measures, then either resizes the
 * rectangle or places the lines. The lines are views into out.text, so that string has to be final
 * before the splitting starts and has to stay in place while the lines are in use. Measuring is
 * left to the caller's width_of, which keeps fonts out of this code.
 */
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
            // Steps onto the character after the prefix, which is copied unless it was the second
            // "&" of a pair. "a&&b" gives "a&b", and a lone "&" at the end vanishes.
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
    // A break at the very end opens no further line: "a\n" is one line, while "a\n\nb" is three.
    if (start < text.size() || lines.empty()) lines.push_back(text.substr(start));
    return lines;
}

namespace {

bool is_space(char c) { return c == ' ' || c == '\t'; }

// Start of the UTF-8 character after position i.
std::size_t next_char(std::string_view text, std::size_t i) {
    ++i;
    while (i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) ++i;
    return i;
}

std::string_view trim_right(std::string_view text) {
    while (!text.empty() && is_space(text.back())) text.remove_suffix(1);
    return text;
}

}  // namespace

std::vector<std::string_view> wrap_line(std::string_view line, int width,
                                        const std::function<int(std::string_view)>& width_of) {
    std::vector<std::string_view> out;
    std::size_t pos = 0;
    // Each pass either returns or emits one line and moves pos on by at least one byte, so the
    // loop ends even when width is zero or negative.
    while (true) {
        const std::string_view rest = trim_right(line.substr(pos));
        if (rest.empty() || width_of(rest) <= width) {
            if (!rest.empty() || out.empty()) out.push_back(rest);
            return out;
        }
        // The longest run of whole words that fits; widths only grow with the run.
        std::size_t fit = 0;
        std::size_t first_word_end = 0;
        for (std::size_t i = 0; i < rest.size(); ++i) {
            if (is_space(rest[i]) || i == 0 || !is_space(rest[i - 1])) continue;
            // rest[i] starts a word after spaces: the run before them ends a candidate line.
            std::size_t end = i;
            while (end > 0 && is_space(rest[end - 1])) --end;
            if (end == 0) continue;  // only the spaces that indent the line
            if (first_word_end == 0) first_word_end = end;
            if (width_of(rest.substr(0, end)) > width) break;
            fit = end;
        }
        if (fit == 0) {
            // The first word alone is too wide: as many characters as fit, at least one.
            const std::string_view word = rest.substr(0, first_word_end ? first_word_end : rest.size());
            std::vector<std::size_t> bounds;  // ends of the word's characters
            for (std::size_t b = next_char(word, 0); b <= word.size(); b = next_char(word, b)) {
                bounds.push_back(b);
                if (b == word.size()) break;
            }
            // The longest prefix that fits, by halving over the character ends.
            std::size_t a = 0, z = bounds.size();
            // bounds[a] fits or a is still 0; z is the count or marks an end that does not fit.
            // With ends 1, 2, 3, 4 and room for two characters, z drops to 2, a rises to 1 and fit
            // becomes 2.
            while (z - a > 1) {
                const std::size_t mid = (a + z) / 2;
                if (width_of(word.substr(0, bounds[mid])) <= width)
                    a = mid;
                else
                    z = mid;
            }
            fit = bounds[a];
            out.push_back(rest.substr(0, fit));
            pos += fit;
            continue;
        }
        out.push_back(rest.substr(0, fit));
        pos += fit;
        while (pos < line.size() && is_space(line[pos])) ++pos;
    }
}

void layout_draw_text(std::string_view text, Rect& rect, unsigned format,
                      const std::function<int(std::string_view)>& width_of, int line_height, DrawTextLayout& out) {
    out.lines.clear();
    out.result = 0;
    out.text = (format & DT_NOPREFIX) ? std::string(text) : strip_prefix(text);
    if (format & DT_SINGLELINE) std::erase_if(out.text, [](char c) { return c == '\r' || c == '\n'; });
    // Stripping may have left nothing, as for a lone "&". There are then no lines and the result
    // stays 0.
    if (out.text.empty()) {
        if (format & DT_CALCRECT) rect = {rect.left, rect.top, rect.left, rect.top};
        return;
    }
    std::vector<std::string_view> lines = split_lines(out.text);
    if ((format & DT_WORDBREAK) && !(format & DT_SINGLELINE)) {
        std::vector<std::string_view> wrapped;
        for (std::string_view line : lines)
            for (std::string_view part : wrap_line(line, rect.width(), width_of)) wrapped.push_back(part);
        lines = std::move(wrapped);
    }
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
        // DT_VCENTER wins when both flags are set. A 20-pixel line in a 100-pixel rectangle starts
        // 40 below the top.
        if (format & DT_VCENTER)
            y = rect.top + (rect.height() - line_height) / 2;
        else if (format & DT_BOTTOM)
            y = rect.bottom - line_height;
    }
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // A line wider than the rectangle can start left of it when it is centred or
        // right-aligned.
        int x = rect.left;
        if (format & DT_CENTER)
            x = rect.left + (rect.width() - widths[i]) / 2;
        else if (format & DT_RIGHT)
            x = rect.right - widths[i];
        out.lines.push_back({lines[i], x, y + int(i) * line_height});
    }
    // The distance from the rectangle's top to the bottom of the last line: 40 + 20 = 60 for a
    // centred line of 20 in 100.
    out.result = y - rect.top + total;
}

}  // namespace plat::detail
