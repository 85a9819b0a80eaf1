#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "plat/types.h"

// DrawText's layout rules, shared by every Dc: prefix characters, line breaks,
// DT_CALCRECT, and the placement of each line in the rectangle.
namespace plat::detail {

struct DrawTextLine {
    std::string_view text;  // into the layout's own text
    int x = 0;
    int y = 0;
};

struct DrawTextLayout {
    std::string text;                 // the text without its "&" prefixes
    std::vector<DrawTextLine> lines;  // where each line goes; empty for DT_CALCRECT
    int result = 0;                   // what DrawText answers
};

// width_of measures one line in the Dc's current font; line_height is that
// font's line height. With DT_CALCRECT the rectangle is set to the text's size.
void layout_draw_text(std::string_view text, Rect& rect, unsigned format,
                      const std::function<int(std::string_view)>& width_of, int line_height, DrawTextLayout& out);

// "&x" becomes "x" and "&&" becomes "&", as in menu and label texts.
std::string strip_prefix(std::string_view text);

// Lines split at CR, LF and CR LF; an empty text is one empty line.
std::vector<std::string_view> split_lines(std::string_view text);

// A line wrapped to width at spaces (the spaces at a break are dropped); a
// word wider than width is split between characters, at least one per line.
std::vector<std::string_view> wrap_line(std::string_view line, int width,
                                        const std::function<int(std::string_view)>& width_of);

}  // namespace plat::detail
