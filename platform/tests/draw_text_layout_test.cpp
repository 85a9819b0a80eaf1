/*
 * Tests how text is broken into lines and placed in a rectangle. wrap_line is tried on its own,
 * then layout_draw_text with positions and measuring, then the same rules through DrawText of a
 * RecordingDc. The first two take the measuring function as an argument, and the tests pass one
 * that counts bytes, so the expected numbers can be worked out by hand.
 */
#include "platform/src/core/draw_text_layout.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "plat/gdi.h"
#include "platform/testing/recording_dc.h"

using plat::detail::wrap_line;

namespace {

// One unit per byte, so that widths read as character counts.
int bytes(std::string_view s) { return int(s.size()); }

// Copies the parts into strings, so that they can be compared with the table directly.
std::vector<std::string> wrapped(std::string_view line, int width) {
    std::vector<std::string> out;
    for (std::string_view part : wrap_line(line, width, bytes)) out.emplace_back(part);
    return out;
}

}  // namespace

TEST(DrawTextLayout, WrapsAtSpacesAndSplitsOverlongWords) {
    struct Case {
        const char* name;
        std::string line;
        int width;
        std::vector<std::string> lines;
    };
    // A width too small for one character still yields one per line, so wrapping always moves on.
    // In the last row each letter takes two bytes: two would need 4, more than 3, and the spare
    // byte must not split a letter.
    const Case cases[] = {
        {"fits", "one two", 7, {"one two"}},
        {"break at the last space that fits", "one two three", 8, {"one two", "three"}},
        {"spaces at a break are dropped", "one   two", 5, {"one", "two"}},
        {"trailing spaces do not wrap", "one two   ", 7, {"one two"}},
        {"indent kept on the first line", "  one two", 6, {"  one", "two"}},
        {"overlong word split", "abcdefghij", 4, {"abcd", "efgh", "ij"}},
        {"overlong word after a short one", "ab cdefgh", 4, {"ab", "cdef", "gh"}},
        {"zero width: one character a line", "abc", 0, {"a", "b", "c"}},
        {"empty line stays one line", "", 5, {""}},
        {"utf-8 characters kept whole", "\xc3\xa4\xc3\xb6\xc3\xbc", 3, {"\xc3\xa4", "\xc3\xb6", "\xc3\xbc"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(wrapped(c.line, c.width), c.lines);
    }
}

TEST(DrawTextLayout, WordBreakPlacesWrappedLinesAndCalcRectMeasuresThem) {
    plat::detail::DrawTextLayout out;
    plat::Rect r{10, 20, 16, 100};
    // "one two" needs 7 and the width is 6, so it wraps and three lines result. At height 5 they
    // start at 20, 25 and 30, and the result is 15. The right edge gives x = 16 - 3 = 13 and 16 -
    // 5 = 11.
    plat::detail::layout_draw_text("one two\nthree", r, plat::DT_WORDBREAK | plat::DT_RIGHT, bytes, 5, out);
    ASSERT_EQ(out.lines.size(), 3u);
    EXPECT_EQ(out.lines[0].text, "one");
    EXPECT_EQ(out.lines[2].text, "three");
    EXPECT_EQ(out.lines[1].y, 25);
    EXPECT_EQ(out.lines[0].x, 13);  // right-aligned in width 6
    EXPECT_EQ(out.lines[2].x, 11);
    EXPECT_EQ(out.result, 15);

    // DT_SINGLELINE wins over DT_WORDBREAK, as in GDI.
    plat::detail::layout_draw_text("one two", r, plat::DT_WORDBREAK | plat::DT_SINGLELINE, bytes, 5, out);
    EXPECT_EQ(out.lines.size(), 1u);

    r = {0, 0, 8, 0};
    // Measuring changes the rectangle: "one two" and "three" make two lines, so the right edge
    // shrinks from 8 to 7 and the bottom becomes 10.
    plat::detail::layout_draw_text("one two three", r, plat::DT_WORDBREAK | plat::DT_CALCRECT, bytes, 5, out);
    EXPECT_EQ(out.result, 10);
    EXPECT_EQ(r, (plat::Rect{0, 0, 7, 10}));  // as wide as the widest line
}

TEST(DrawTextLayout, RecordingDcCalcRectWraps) {
    RecordingDc dc;
    const int w = dc.GetTextExtent("x").cx;
    const int h = dc.GetTextExtent("x").cy;
    // Room for 11 characters: "wrap these" takes 10, and the next word no longer fits.
    plat::Rect r{0, 0, 11 * w, 0};
    EXPECT_EQ(dc.DrawText("wrap these words", r, plat::DT_CALCRECT | plat::DT_WORDBREAK), 2 * h);
    EXPECT_EQ(r, (plat::Rect{0, 0, 10 * w, 2 * h}));  // "wrap these" is the widest line
}
