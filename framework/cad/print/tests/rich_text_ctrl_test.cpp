#include "framework/cad/print/rich_text_ctrl.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "plat/system_clipboard.h"
#include "platform/testing/fake_window_host.h"
#include "platform/testing/held_keys.h"
#include "platform/testing/recording_clipboard.h"
#include "platform/testing/recording_dc.h"

namespace {

using Paragraph = CRichTextCtrl::Paragraph;

// A paragraph in a few words: its alignment and indents, then each run
// with the parts of its format that differ from plain 12-point Arial.
std::string describe(const std::vector<Paragraph>& paragraphs) {
    std::string out;
    for (const Paragraph& p : paragraphs) {
        if (!out.empty()) out += " / ";
        const CRichTextCtrl::ParaFormat& f = p.format;
        if (f.align != CRichTextCtrl::Align::left) out += f.align == CRichTextCtrl::Align::center ? "[c]" : "[r]";
        if (f.left_indent || f.first_indent) out += "[" + std::to_string(f.left_indent) + "," + std::to_string(f.first_indent) + "]";
        for (int t : f.tabs) out += "[tab " + std::to_string(t) + "]";
        if (p.runs.empty()) out += "''";
        for (const CRichTextCtrl::Run& r : p.runs) {
            std::string text;
            for (char c : r.text) text += c == '\t' ? std::string("\\t") : c == '\v' ? std::string("\\v") : std::string(1, c);
            out += "'" + text + "'";
            const CRichTextCtrl::CharFormat& cf = r.format;
            std::string fmt;
            if (cf.face != "Arial") fmt += " " + cf.face;
            if (cf.half_points != 24) fmt += " " + std::to_string(cf.half_points);
            if (cf.bold) fmt += " b";
            if (cf.italic) fmt += " i";
            if (cf.underline) fmt += " u";
            if (!cf.auto_colour)
                fmt += " #" + std::to_string(plat::red_of(cf.colour)) + "," + std::to_string(plat::green_of(cf.colour)) +
                       "," + std::to_string(plat::blue_of(cf.colour));
            if (!fmt.empty()) out += "(" + fmt.substr(1) + ")";
        }
    }
    return out;
}

TEST(RichTextCtrl, ReadsTheRtfItIsGiven) {
    const std::string head = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss Arial;}{\\f1\\fmodern Courier New;}}"
                             "{\\colortbl ;\\red255\\green0\\blue0;\\red0\\green128\\blue0;}";
    struct Case {
        const char* name;
        std::string body;
        std::string expected;
    };
    const Case cases[] = {
        {"paragraphs, a final one dropped when empty", "One\\par Two\\par}", "'One' / 'Two'"},
        {"an empty paragraph between", "A\\par\\par B}", "'A' / '' / 'B'"},
        {"line breaks and tabs", "a\\line b\\tab c}", "'a\\vb\\tc'"},
        {"bold, italic and underline on and off; a space after a word is its end", "x\\b b\\b0 \\i i\\i0 \\ul u\\ulnone  n\\ul0}",
         "'x''b'(b)'i'(i)'u'(u)' n'"},
        {"sizes and fonts from the table", "\\fs20 ten \\f1 mono\\f0\\fs24  back}", "'ten '(20)'mono'(Courier New 20)' back'"},
        {"colours from the table; 0 is the default", "\\cf1 red\\cf2 green\\cf0 auto}",
         "'red'(#255,0,0)'green'(#0,128,0)'auto'"},
        {"groups keep their formats", "{\\b bold {\\i both}} plain}", "'bold '(b)'both'(b i)' plain'"},
        {"alignment and indents per paragraph", "\\qc c\\par\\pard\\qr\\li720\\fi-360 r\\par\\pard l}",
         "[c]'c' / [r][720,-360]'r' / 'l'"},
        {"tab stops", "\\tx1440\\tx2880 a\\tab b}", "[tab 1440][tab 2880]'a\\tb'"},
        {"Windows-1252 escapes", "caf\\'e9 \\'80 \\'93q\\'94}", "'caf\xC3\xA9 \xE2\x82\xAC \xE2\x80\x9Cq\xE2\x80\x9D'"},
        {"Unicode with its stand-in skipped", "\\uc1\\u8364?5 \\u-3913?}", "'\xE2\x82\xAC" "5 \xEF\x82\xB7'"},
        {"escaped characters", "\\{a\\}\\\\b\\~c}", "'{a}\\b\xC2\xA0" "c'"},
        {"unknown words and destinations pass harmlessly",
         "{\\*\\generator Riched20;}{\\info{\\title T}}\\viewkind4\\uc1 \\lang1033\\zzz12 text{\\*\\bkmkstart x}}",
         "'text'"},
        {"UTF-8 stays UTF-8", "gr\xC3\xBC\xC3\x9F" "e}", "'gr\xC3\xBC\xC3\x9F" "e'"},
        {"source line ends are not text", "a\r\nb\nc}", "'abc'"},
        {"a missing closing brace", "open", "'open'"},
        {"a font the table does not declare is the default font", "\\f1 a\\f3 b}", "'a'(Courier New)'b'"},
        {"a character beyond 16 bits from its two halves", "\\u-10179?\\u-8704?!}", "'\xF0\x9F\x98\x80!'"},
        {"a lone half stands for nothing known", "\\u-10179?x}", "'\xEF\xBF\xBDx'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(describe(ReadRtf(head + c.body)), c.expected);
    }
}

TEST(RichTextCtrl, TakesRtfOnlyWhenTheTextBeginsWithIt) {
    struct Case {
        const char* text;
        bool rtf;
    };
    const Case cases[] = {{"{\\rtf1 x}", true}, {"{\\RTF1 x}", true}, {"{\\rtf", false}, {" {\\rtf1 x}", false},
                          {"plain {\\b text}", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        CRichTextCtrl ctrl;
        ctrl.SetContent(c.text);
        EXPECT_EQ(ctrl.GetText() == c.text, !c.rtf);
    }
}

TEST(RichTextCtrl, CountsCharactersAcrossParagraphs) {
    CRichTextCtrl ctrl;
    ctrl.SetContent("ab\r\nc\xC3\xA9\nef\rg");
    EXPECT_EQ(ctrl.paragraphs().size(), 4u);
    EXPECT_EQ(ctrl.GetTextLength(), 2 + 1 + 2 + 1 + 2 + 1 + 1);
    EXPECT_EQ(ctrl.GetText(), "ab\nc\xC3\xA9\nef\ng");
    ctrl.SetContent("");
    EXPECT_EQ(ctrl.GetTextLength(), 0);
    EXPECT_EQ(ctrl.paragraphs().size(), 1u);
    ctrl.SetContent("{\\rtf1 one\\line two\\par}");
    EXPECT_EQ(ctrl.GetText(), "one\ntwo");
    EXPECT_EQ(ctrl.GetTextLength(), 7);
}

// Where a render put each text: x, baseline and the text.
struct Placed {
    int x;
    int y;
    std::string text;
    friend bool operator==(const Placed&, const Placed&) = default;
};

std::vector<Placed> placed(const RecordingDc& dc) {
    std::vector<Placed> out;
    for (std::size_t i : dc.find("TextOut")) out.push_back({dc.calls()[i].args[0], dc.calls()[i].args[1], dc.calls()[i].text});
    return out;
}

std::ostream& operator<<(std::ostream& os, const Placed& p) { return os << "(" << p.x << "," << p.y << " '" << p.text << "')"; }

// RecordingDc measures 7 pixels a character and 14 a line (ascent 11); at
// 1440 dpi a twip is a pixel.
TEST(RichTextCtrl, LaysTextOutInLinesThatFit) {
    struct Case {
        const char* name;
        std::string content;
        plat::Rect rect;
        int first;
        int last;
        int next;
        std::vector<Placed> texts;
    };
    const Case cases[] = {
        {"words wrap at spaces", "aaa bbb ccc ddd", {0, 0, 56, 100}, 0, -1, 15,
         {{0, 11, "aaa bbb "}, {0, 25, "ccc ddd"}}},
        {"stops before the line that does not fit", "aaa bbb ccc ddd eee", {0, 0, 56, 30}, 0, -1, 16,
         {{0, 11, "aaa bbb "}, {0, 25, "ccc ddd "}}},
        {"continues from a line's start", "aaa bbb ccc ddd eee", {10, 5, 66, 35}, 16, -1, 19, {{10, 16, "eee"}}},
        {"a word wider than the line is split", "abcdefghijkl", {0, 0, 35, 100}, 0, -1, 12,
         {{0, 11, "abcde"}, {0, 25, "fghij"}, {0, 39, "kl"}}},
        {"some text in a rectangle too small for a line", "aaa bbb", {0, 0, 56, 5}, 0, -1, 7, {{0, 11, "aaa bbb"}}},
        {"stops at the last character asked for", "aaa bbb ccc ddd", {0, 0, 56, 100}, 0, 8, 8, {{0, 11, "aaa bbb "}}},
        {"paragraphs follow one another", "ab\ncd", {0, 0, 100, 100}, 0, -1, 5, {{0, 11, "ab"}, {0, 25, "cd"}}},
        {"an empty paragraph takes a line", "ab\n\ncd", {0, 0, 100, 100}, 0, -1, 6, {{0, 11, "ab"}, {0, 39, "cd"}}},
        {"a start on a paragraph break begins the next", "ab\ncd", {0, 0, 100, 100}, 2, -1, 5, {{0, 11, "cd"}}},
        {"centred and right-aligned", "{\\rtf1\\qc ab\\par\\qr cd\\par}", {0, 0, 70, 100}, 0, -1, 5,
         {{28, 11, "ab"}, {56, 25, "cd"}}},
        {"indents of the first and following lines", "{\\rtf1\\li100\\fi-50\\ri10 aaaa bbbb cccc}",
         {0, 0, 150, 100}, 0, -1, 14, {{50, 11, "aaaa bbbb "}, {100, 25, "cccc"}}},
        {"tabs go to the next stop", "{\\rtf1 a\\tab b\\tx300\\tab c}", {0, 0, 2000, 100}, 0, -1, 5,
         {{0, 11, "a"}, {300, 11, "b"}, {720, 11, "c"}}},
        {"space before and after paragraphs", "{\\rtf1\\sa20 a\\par\\sb10\\sa0 b\\par c}", {0, 0, 100, 100}, 0, -1, 5,
         {{0, 11, "a"}, {0, 11 + 14 + 20 + 10, "b"}, {0, 11 + 14 + 20 + 10 + 14 + 10, "c"}}},
        {"a forced line break", "{\\rtf1 ab\\line cd}", {0, 0, 100, 100}, 0, -1, 5, {{0, 11, "ab"}, {0, 25, "cd"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CRichTextCtrl ctrl;
        ctrl.SetContent(c.content);
        RecordingDc dc({4000, 4000}, 1440);
        EXPECT_EQ(ctrl.FormatRange(dc, c.first, c.rect, true, c.last), c.next);
        EXPECT_EQ(placed(dc), c.texts);
        RecordingDc measuring({4000, 4000}, 1440);
        EXPECT_EQ(ctrl.FormatRange(measuring, c.first, c.rect, false, c.last), c.next) << "measuring agrees";
        EXPECT_TRUE(measuring.find("TextOut").empty());
    }
}

TEST(RichTextCtrl, DrawsInEachRunsFormat) {
    CRichTextCtrl ctrl;
    ctrl.SetContent("{\\rtf1{\\fonttbl{\\f0 Arial;}{\\f1 Courier New;}}{\\colortbl;\\red0\\green0\\blue255;}"
                    "\\fs20 plain \\b\\f1\\cf1 mono}");
    RecordingDc dc({4000, 4000}, 1440);
    dc.SetTextColor(plat::rgb(10, 20, 30));
    ctrl.FormatRange(dc, 0, {0, 0, 1000, 100}, true);
    const std::vector<std::size_t> texts = dc.find("TextOut");
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(dc.calls()[texts[0]].colour, plat::rgb(10, 20, 30)) << "the default colour is the context's";
    EXPECT_EQ(dc.calls()[texts[1]].colour, plat::rgb(0, 0, 255));
    // 10 points at 1440 dpi; the bold run in its own face.
    std::vector<std::string> faces;
    for (std::size_t i : dc.find("SelectFont")) {
        const RecordingDc::Call& call = dc.calls()[i];
        if (i < texts[1] && i > texts[0]) faces.push_back(call.text + " " + std::to_string(call.args[0]) + " " +
                                                           std::to_string(call.args[3]));
    }
    EXPECT_EQ(faces, std::vector<std::string>{"Courier New -200 700"});
    EXPECT_EQ(dc.GetTextColor(), plat::rgb(10, 20, 30)) << "the context's state is put back";
    EXPECT_EQ(dc.GetTextAlign(), plat::TA_LEFT | plat::TA_TOP);
}

TEST(RichTextCtrl, EscapesRunTextSoThatReadersGetItBack) {
    struct Case {
        const char* name;
        std::string text;
        std::string rtf;
    };
    const Case cases[] = {
        {"plain text is unchanged", "Summary of all Unit Systems", "Summary of all Unit Systems"},
        {"backslashes and braces", "a{b}\\c", "a\\{b\\}\\\\c"},
        {"beyond ASCII", "a{b}\\c \xC3\xA9", "a\\{b\\}\\\\c \\u233?"},
        {"codes above 32767 are negative", "\xEF\x82\xB7", "\\u-3913?"},
        {"beyond 16 bits in two halves", "\xF0\x9F\x98\x80", "\\u-10179?\\u-8704?"},
        {"a tab", "x\ty", "x\\tab y"},
        {"a byte that is no UTF-8 is Windows-1252", "caf\xE9", "caf\\u233?"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string rtf;
        AppendRtfText(rtf, c.text);
        EXPECT_EQ(rtf, c.rtf);
        for (const char ch : rtf) EXPECT_LT(static_cast<unsigned char>(ch), 0x80) << "7-bit RTF";
        CRichTextCtrl ctrl;
        ctrl.SetContent("{\\rtf1 " + rtf + "}");
        const std::string expected = c.text == "caf\xE9" ? "caf\xC3\xA9" : c.text;
        EXPECT_EQ(ctrl.GetText(), expected);
    }
}

// Twenty lines "line 0" to "line 19" (the fifth holds a line break) in a
// window of five lines, measured at 7 pixels a character and 14 a line.
class RichTextCtrlWindowTest : public ::testing::Test {
protected:
    RichTextCtrlWindowTest() : host({300, 70}, &ctrl) {
        ctrl.set_measure_dc(&measure);
        std::string text;
        for (int i = 0; i < 20; ++i) text += (i ? "\\par line " : "{\\rtf1 line ") + std::to_string(i) + (i == 4 ? "\\line b" : "");
        ctrl.SetContent(text + "}");
    }
    std::vector<std::string> painted() {
        RecordingDc dc({300, 70});
        ctrl.paint(dc);
        return dc.texts();
    }

    RecordingDc measure{{300, 70}};
    CRichTextCtrl ctrl;
    FakeWindowHost host;
    plat::fake::HeldKeys keys;
};

TEST_F(RichTextCtrlWindowTest, ScrollsByWholeLinesAndStopsWhereTheLastLinesFillTheWindow) {
    EXPECT_EQ(ctrl.GetLineCount(), 21) << "a line break begins a line";
    EXPECT_EQ(ctrl.LineIndex(5), ctrl.LineIndex(4) + 7);
    EXPECT_EQ(ctrl.LineFromChar(ctrl.LineIndex(5) + 1), 5);
    EXPECT_EQ(painted(), (std::vector<std::string>{"line 0", "line 1", "line 2", "line 3", "line 4"}));
    struct Case {
        const char* name;
        int lines;
        int first;
    };
    const Case cases[] = {{"down", 3, 3}, {"past the end", 100, 16}, {"up past the start", -100, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ctrl.LineScroll(c.lines);
        EXPECT_EQ(ctrl.GetFirstVisibleLine(), c.first);
        EXPECT_EQ(host.scroll_bar(plat::ScrollBar::vertical), (plat::ScrollState{21, 5, c.first}));
    }
    ctrl.LineScroll(16);
    EXPECT_EQ(painted().front(), "line 15") << "the window shows the last lines";
    host.send_mouse({plat::MouseInput::Kind::move, {}, 0});
    ctrl.on_scroll(plat::ScrollBar::vertical, 2);
    EXPECT_EQ(ctrl.GetFirstVisibleLine(), 2) << "the bar's thumb";
    ctrl.on_wheel({-120, 0, {}, {}});
    EXPECT_EQ(ctrl.GetFirstVisibleLine(), 5) << "three lines a notch";
}

TEST_F(RichTextCtrlWindowTest, SelectsByMouseAndShiftKeys) {
    using Kind = plat::MouseInput::Kind;
    // A click on the second line at its third character, then a drag.
    host.send_mouse({Kind::left_down, {15, 16}, plat::MK_LBUTTON});
    EXPECT_EQ(ctrl.GetCaret(), ctrl.LineIndex(1) + 2);
    EXPECT_TRUE(host.has_focus());
    host.send_mouse({Kind::move, {30, 44}, plat::MK_LBUTTON});
    host.send_mouse({Kind::left_up, {30, 44}, 0});
    int start = 0, end = 0;
    ctrl.GetSel(start, end);
    EXPECT_EQ(start, ctrl.LineIndex(1) + 2);
    EXPECT_EQ(end, ctrl.LineIndex(3) + 4);
    EXPECT_EQ(ctrl.GetSelText(), "ne 1\nline 2\nline");
    EXPECT_EQ(host.capture_count(), 1);
    EXPECT_FALSE(host.has_capture());

    struct Case {
        const char* name;
        int vk;
        bool shift;
        bool ctrl;
        int start;
        int end;
    };
    const int line3 = ctrl.LineIndex(3);
    const Case cases[] = {
        {"right alone moves the caret", plat::VK_RIGHT, false, false, line3 + 5, line3 + 5},
        {"shift+left selects back", plat::VK_LEFT, true, false, line3 + 4, line3 + 5},
        {"shift+home to the line's start", plat::VK_HOME, true, false, line3, line3 + 5},
        {"end to the line's end", plat::VK_END, false, false, line3 + 6, line3 + 6},
        {"shift+down keeps the column", plat::VK_DOWN, true, false, line3 + 6, ctrl.LineIndex(4) + 6},
        {"ctrl+home to the start", plat::VK_HOME, false, true, 0, 0},
        {"ctrl+A selects everything", 'A', false, true, 0, ctrl.GetTextLength()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.shift) keys.press(plat::VK_SHIFT);
        if (c.ctrl) keys.press(plat::VK_CONTROL);
        ctrl.on_key({c.vk, true});
        keys.release(plat::VK_SHIFT);
        keys.release(plat::VK_CONTROL);
        ctrl.GetSel(start, end);
        EXPECT_EQ(start, c.start);
        EXPECT_EQ(end, c.end);
    }
    // Shift+click extends from where the selection began.
    ctrl.SetSel(2, 2);
    host.send_mouse({Kind::left_down, {7, 2}, plat::MK_LBUTTON | plat::MK_SHIFT});
    ctrl.GetSel(start, end);
    EXPECT_EQ(start, 1);
    EXPECT_EQ(end, 2);
}

TEST_F(RichTextCtrlWindowTest, TheCaretScrollsIntoViewAndTheSelectionShows) {
    ctrl.SetSel(ctrl.LineIndex(12), ctrl.LineIndex(12));
    EXPECT_EQ(ctrl.GetFirstVisibleLine(), 0) << "setting the selection leaves the window where it is";
    ctrl.on_key({plat::VK_DOWN, true});
    EXPECT_EQ(ctrl.GetFirstVisibleLine(), 9) << "the caret's line at the foot of the window";
    EXPECT_EQ(ctrl.PosFromChar(ctrl.GetCaret()), (plat::Point{0, 56}));

    RecordingDc dc({300, 70});
    ctrl.SetSel(ctrl.LineIndex(9) + 1, ctrl.LineIndex(9) + 3);
    ctrl.paint(dc);
    const std::vector<std::size_t> fills = dc.find("FillSolidRect");
    ASSERT_GE(fills.size(), 2u);
    EXPECT_EQ(dc.calls()[fills[1]].args, (std::vector<int>{7, 0, 21, 14})) << "two characters of the first line";
    ctrl.HideSelection(true);
    dc.clear();
    ctrl.paint(dc);
    EXPECT_EQ(dc.find("FillSolidRect").size(), 1u) << "only the background";
    ctrl.ShowWindow(false);
    dc.clear();
    ctrl.paint(dc);
    EXPECT_TRUE(dc.calls().empty()) << "a hidden control paints nothing";
}

TEST(RichTextCtrl, CopiesTheSelectionAsText) {
    plat::RecordingClipboard clipboard;
    plat::Clipboard* const previous = plat::set_system_clipboard(&clipboard);
    CRichTextCtrl ctrl;
    ctrl.SetContent("{\\rtf1 one \\u233?\\par two\\tab three\\par}");
    struct Case {
        const char* name;
        int start;
        int end;
        std::string text;
    };
    const Case cases[] = {
        {"everything", 0, -1, "one \xC3\xA9\ntwo\tthree"},
        {"across a break, given backwards", 8, 3, " \xC3\xA9\ntw"},
        {"clamped to the text", 10, 99, "three"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ctrl.SetSel(c.start, c.end);
        EXPECT_EQ(ctrl.GetSelText(), c.text);
        EXPECT_TRUE(ctrl.Copy());
        ASSERT_NE(clipboard.content(), nullptr);
        EXPECT_EQ(clipboard.content()->text, c.text);
    }
    ctrl.SetSel(4, 4);
    std::string error;
    EXPECT_FALSE(ctrl.Copy(&error)) << "nothing is selected";
    EXPECT_EQ(clipboard.attempts().size(), 3u);
    plat::set_system_clipboard(previous);
}

}  // namespace
