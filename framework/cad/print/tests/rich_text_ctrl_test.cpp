#include "framework/cad/print/rich_text_ctrl.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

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

}  // namespace
