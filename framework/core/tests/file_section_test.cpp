/*
 * Checks a text format of named blocks holding "name: value" lines, together with the text file
 * class beneath it. A section works in one direction, set when it is built, and the same exchange
 * calls either add lines or look them up. Lines pass from a text file into a section, and from
 * there into nested sub-sections. Lookups share the section's current line as their starting
 * point, so the order of calls decides which of several equal names is found. Most reading tests
 * build their section from literal lines and then check the value, the position and any exception
 * raised.
 */
#include "framework/core/file_section.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "framework/core/name_code_table.h"
#include "framework/core/point_list.h"

namespace {

using Lines = std::vector<std::string>;

// A reading section holding the given lines, as if collected from a file.
GKT_FileSection reading_section(const Lines& lines) {
    // The text has no start line, because exchange_with_file takes lines from where the file
    // stands up to the end line. The given lines must not hold "block end:" themselves, or the
    // section would stop there.
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    GKT_TextFile file;
    file.open_text(text + "block end:\n");
    GKT_FileSection section(true, "block start", "block end");
    section.exchange_with_file(file);
    return section;
}

// The message and context of what a call raises; fails the test when nothing is raised.
template <class Call>
GKT_FileSectionException raised(Call call) {
    // Just the section's own exception is caught; another type goes on to the test framework and
    // fails the test.
    try {
        call();
    } catch (const GKT_FileSectionException& e) {
        return e;
    }
    // ADD_FAILURE doesn't leave the function, so a placeholder exception still has to be returned.
    // ASSERT macros can't be used here, as they need a function returning void.
    ADD_FAILURE() << "nothing raised";
    return GKT_FileSectionException("", "", {}, -1);
}

}  // namespace

TEST(FileSection, ConstructorsNameTheirBlocks) {
    // A single name gets " start" and " end" appended, and a format is filled with its number
    // first. The form with two texts, used by the helper above, takes both as given.
    const GKT_FileSection named(true, "materials mesh");
    EXPECT_EQ(named.start_text(), "materials mesh start");
    EXPECT_EQ(named.end_text(), "materials mesh end");
    EXPECT_TRUE(named.is_reading());
    const GKT_FileSection numbered(false, "boundary %d", 3);
    EXPECT_EQ(numbered.start_text(), "boundary 3 start");
    EXPECT_EQ(numbered.end_text(), "boundary 3 end");
    // A section built without arguments is a writing one with no block texts, and -1 stands for no
    // id and no current line.
    const GKT_FileSection element;
    EXPECT_FALSE(element.is_reading());
    EXPECT_EQ(element.start_text(), "");
    EXPECT_EQ(element.indent_text(), "  ");
    EXPECT_EQ(element.get_id(), -1);
    EXPECT_EQ(element.current_line(), -1);
}

TEST(FileSection, StartLineMatchRule) {
    struct Case {
        const char* line;
        bool matches;
    };
    // Blanks around the text are ignored, and one colon or semicolon may close it or be left out.
    // Anything more, such as a second colon, a value or a longer word, is no match, and case
    // counts.
    const Case cases[] = {
        {"Drawing Tool 1 start:", true},
        {"    Drawing Tool 1 start:", true},
        {"\tDrawing Tool 1 start:  \t", true},
        {"Drawing Tool 1 start", true},
        {"Drawing Tool 1 start;", true},
        {"Drawing Tool 1 start: x", false},
        {"Drawing Tool 1 start::", false},
        {"Drawing Tool 1 started", false},
        {"drawing tool 1 start:", false},
        {"Drawing Tool 1 star", false},
        {"   ", false},
        {"", false},
    };
    const GKT_FileSection section(true, "Drawing Tool 1");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(section.matches_start(c.line), c.matches);
    }
}

TEST(FileSection, FindVariableNeedsColonAndValue) {
    GKT_FileSection section = reading_section({"  10: a", "  1:", "  x:y: 3", "  blank: "});
    EXPECT_FALSE(section.find_variable("1"));  // "10:" is another name, "1:" has no value
    // A name may hold a colon itself. The line "x:y: 3" answers to "x:y", and below also to "x",
    // whose value would then be "y: 3".
    EXPECT_TRUE(section.find_variable("x:y"));
    EXPECT_EQ(section.current_line(), 2);
    EXPECT_TRUE(section.find_variable("x"));
    // The space after the colon is enough for the line to be found, though reading a number from
    // it fails. That is why the required read below says "could not read" and not "could not
    // find".
    EXPECT_TRUE(section.find_variable("blank"));
    EXPECT_EQ(section.current_line(), 3);
    int value = 7;
    EXPECT_FALSE(section.exchange_int("blank", value, false));
    EXPECT_EQ(value, 7);
    const GKT_FileSectionException e = raised([&] { section.exchange_int("blank", value, true); });
    EXPECT_EQ(e.message(), "Could not read variable of type \"Integer\" with name \"blank\"");
}

TEST(FileSection, LookupStartsAtPreviousMatchAndWraps) {
    GKT_FileSection section = reading_section({
        "  a: 1",
        "  inner start:",
        "    b: 2",
        "  inner end:",
        "  b: 3",
        "  c: 4",
    });
    int a = 0, b = 0, c = 0;
    section.exchange_int("a", a, true);
    section.exchange_int("b", b, true);
    EXPECT_EQ(b, 2);  // the nested line comes first after the previous match
    section.exchange_int("c", c, true);
    section.exchange_int("b", b, true);
    EXPECT_EQ(b, 2);  // wraps round from c to the first b
    section.exchange_int("b", b, true);
    EXPECT_EQ(b, 2);  // the line of the previous match is visited first
    EXPECT_EQ(section.current_line(), 2);
    // A failed search leaves the current line alone, so later lookups still start from the last
    // match.
    EXPECT_FALSE(section.find_variable("d"));
    EXPECT_EQ(section.current_line(), 2);
}

TEST(FileSection, LargeSectionLookupsAgreeWithLinearRule) {
    Lines lines;
    // Each name occurs three times, a thousand lines apart, and its value is its line number, so
    // the value read tells which occurrence was found.
    for (int i = 0; i < 3000; ++i) lines.push_back("    v" + std::to_string(i % 1000) + ": " + std::to_string(i));
    lines.push_back("  C:\\path: \"x\"");
    GKT_FileSection section = reading_section(lines);
    // Misses cost whole passes and switch the section to its index.
    for (int i = 0; i < 20; ++i) EXPECT_FALSE(section.find_variable("missing"));
    int value = 0;
    section.exchange_int("v999", value, true);
    EXPECT_EQ(value, 999);
    section.exchange_int("v5", value, true);
    EXPECT_EQ(value, 1005);
    section.exchange_int("v999", value, true);
    EXPECT_EQ(value, 1999);
    section.exchange_int("v998", value, true);
    EXPECT_EQ(value, 2998);
    section.exchange_int("v998", value, true);
    EXPECT_EQ(value, 2998);
    section.exchange_int("v997", value, true);
    EXPECT_EQ(value, 997);  // wrapped
    // The index must keep the rule for names with colons: the same line is found as "C" and as
    // "C:\\path".
    EXPECT_TRUE(section.find_variable("C"));
    EXPECT_TRUE(section.find_variable("C:\\path"));
    EXPECT_FALSE(section.find_variable("v1000"));
    // find_line compares the whole line without its indent, so the name "v5" alone matches
    // nothing.
    EXPECT_TRUE(section.find_line("C:\\path: \"x\""));
    EXPECT_EQ(section.current_line(), 3000);
    EXPECT_FALSE(section.find_line("v5"));
}

TEST(FileSection, BooleanReadRule) {
    struct Case {
        const char* value;
        bool readable;
        bool result;
    };
    // Text starting with "yes" or "no" in any case decides the value, which is why "None" reads as
    // false. Otherwise a number counts as true unless it is zero, and text that is neither is
    // unreadable.
    const Case cases[] = {
        {"yes", true, true},   {"Yes", true, true},  {"YESTERDAY", true, true}, {"no", true, false},
        {"None", true, false}, {"1", true, true},    {"-3", true, true},        {"0", true, false},
        {"maybe", false, false}, {"ye", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        GKT_FileSection section = reading_section({std::string("  flag: ") + c.value});
        // Starting from the opposite value makes a read that changes nothing show up as a failure.
        bool flag = !c.result;
        EXPECT_EQ(section.exchange_bool("flag", flag, false), c.readable);
        if (c.readable) {
            EXPECT_EQ(flag, c.result);
        }
    }
}

TEST(FileSection, NumberReadRules) {
    struct Case {
        const char* value;
        bool readable;
        double result;
    };
    // The leading number counts and the rest is ignored, so "2.5 m" gives 2.5. A result of zero is
    // accepted when the text itself begins with 0, as in "0abc", which is why "-0" and ".0" are
    // refused along with "abc". A value out of range, such as "1e999", is refused too.
    const Case doubles[] = {
        {"1.5", true, 1.5},      {"0", true, 0.0},     {"0abc", true, 0.0}, {"2.5 m", true, 2.5},
        {"1e-007", true, 1e-7},  {"-1e+300", true, -1e300}, {"-0", false, 0}, {"abc", false, 0},
        {".0", false, 0},        {"1e999", false, 0},
    };
    for (const Case& c : doubles) {
        SCOPED_TRACE(c.value);
        GKT_FileSection section = reading_section({std::string("  d: ") + c.value});
        // 42 appears in no row, so finding it afterwards shows that a refused read left the
        // variable alone.
        double d = 42.0;
        EXPECT_EQ(section.exchange_double("d", d, false), c.readable);
        EXPECT_EQ(d, c.readable ? c.result : 42.0);
    }
    // "0x10" stops at the x and gives 0. 3000000000 is above the largest 32-bit int, 2147483647,
    // and is refused instead of being cut down.
    const Case ints[] = {
        {"12", true, 12}, {"-7 apples", true, -7}, {"0x10", true, 0}, {"-0", false, 0},
        {"x", false, 0},  {"3000000000", false, 0},
    };
    for (const Case& c : ints) {
        SCOPED_TRACE(c.value);
        GKT_FileSection section = reading_section({std::string("  i: ") + c.value});
        int i = 42;
        EXPECT_EQ(section.exchange_int("i", i, false), c.readable);
        EXPECT_EQ(i, c.readable ? static_cast<int>(c.result) : 42);
    }
    // The number refused for an int is accepted here, which needs a long of more than 32 bits.
    GKT_FileSection big = reading_section({"  l: 3000000000"});
    long l = 0;
    EXPECT_TRUE(big.exchange_long("l", l, true));
    EXPECT_EQ(l, 3000000000L);
}

TEST(FileSection, PointColourAndQuotedReadRules) {
    GKT_FileSection section = reading_section({
        "  p: 2.5,-1",
        "  gap: 1 ,2",
        "  c: 255, 0, 128",
        "  wide: 300,256,-1",
        "  spaced: 1 ,2,3",
        "  q: \"say \"hi\"\"",
        "  empty: \"\"",
        "  open: \"abc",
    });
    DPoint p{9, 9};
    EXPECT_TRUE(section.exchange_point("p", p, true));
    EXPECT_EQ(p.x, 2.5);
    EXPECT_EQ(p.y, -1.0);
    // A blank before the comma makes the point unreadable, and both coordinates keep their earlier
    // values.
    EXPECT_FALSE(section.exchange_point("gap", p, false));
    EXPECT_EQ(p.x, 2.5);
    plat::Colour c = 0;
    EXPECT_TRUE(section.exchange_color("c", c, true));
    EXPECT_EQ(c, plat::rgb(255, 0, 128));
    // Parts outside 0 to 255 keep their low eight bits: 300 becomes 44, 256 becomes 0 and -1
    // becomes 255.
    EXPECT_EQ(section.exchange_color_value("wide", 0, true), plat::rgb(44, 0, 255));
    // When the colour can't be read, the value passed in comes back as the result.
    EXPECT_EQ(section.exchange_color_value("spaced", 5, false), 5u);
    std::string text = "old";
    // The text runs from the first quote to the last one on the line, so inner quotes need no
    // escape. With no closing quote the read fails and the variable is kept.
    EXPECT_TRUE(section.exchange_quoted_string("q", text, true));
    EXPECT_EQ(text, "say \"hi\"");
    EXPECT_TRUE(section.exchange_quoted_string("empty", text, true));
    EXPECT_EQ(text, "");
    text = "kept";
    EXPECT_FALSE(section.exchange_quoted_string("open", text, false));
    EXPECT_EQ(text, "kept");
}

TEST(FileSection, WritesEveryTypeInItsForm) {
    // A writing section turns each exchange call into one line, so the expected lines below follow
    // the order of the calls. The return and the newline in the text become one space each, which
    // leaves two.
    GKT_FileSection section(false, "s start", "s end");
    std::string text = "two\r\nlines \"quoted\"";
    // Negative zero is written as plain "0"; the number reader would refuse "-0".
    double d = 0.1, neg_zero = -0.0, tiny = 1e-7, big = 1.5e300;
    int i = -12;
    long l = 3000000000L;
    DPoint p{2.5, -1};
    bool yes = true, no = false;
    // A flag held in a byte goes through the same call as a bool and is written as yes or no
    // alike.
    std::uint8_t byte_flag = 1;
    plat::Colour colour = plat::rgb(255, 0, 128);
    GKT_NameCodeTable table;
    table.add(3, "Arrow");
    int code = 3;
    section.exchange_quoted_string("text", text, true);
    section.exchange_double("d", d, true);
    section.exchange_double("neg zero", neg_zero, true);
    section.exchange_double("tiny", tiny, true);
    section.exchange_double("big", big, true);
    section.exchange_int("i", i, true);
    section.exchange_long("l", l, true);
    section.exchange_point("p", p, true);
    section.exchange_bool("yes", yes, true);
    section.exchange_bool("no", no, true);
    section.exchange_bool("byte", byte_flag, true);
    section.exchange_color("colour", colour, true);
    EXPECT_EQ(section.exchange_color_value("value", plat::rgb(1, 2, 3), true), plat::rgb(1, 2, 3));
    section.exchange_keyword("kind", code, table, true);
    // add_line stores the formatted text as it is, so the caller has to put the indent in front.
    section.add_line("%sraw %d", section.indent_text().c_str(), 5);
    const Lines expected = {
        "  text: \"two  lines \"quoted\"\"",  // a line end would cut the variable
        "  d: 0.1",
        "  neg zero: 0",
        "  tiny: 1e-07",
        "  big: 1.5e+300",
        "  i: -12",
        "  l: 3000000000",
        "  p: 2.5, -1",
        "  yes: yes",
        "  no: no",
        "  byte: yes",
        "  colour: 255, 0, 128",
        "  value: 1, 2, 3",
        "  kind: \"Arrow\"",
        "  raw 5",
    };
    EXPECT_EQ(section.lines(), expected);
    // While writing, the current line follows the last line added.
    EXPECT_EQ(section.current_line(), static_cast<int>(expected.size()) - 1);
}

TEST(FileSection, MissingAndUnreadableRequiredVariablesRaise) {
    GKT_FileSection section = reading_section({"  a: 1", "  b: 2", "  c: x", "  d: 4", "  e: 5", "  f: 6"});
    int v = 0;
    // Reading b first sets the current line to 1, which decides the context reported by the next
    // failure.
    section.exchange_int("b", v, true);
    const GKT_FileSectionException missing = raised([&] { section.exchange_int("zz", v, true); });
    EXPECT_EQ(missing.message(), "Could not find variable of type \"Integer\" with name \"zz\"");
    EXPECT_EQ(missing.section(), "block start");
    // No line is at fault when a name is missing, so failing_line is -1, and the context is taken
    // from around the last match.
    EXPECT_EQ(missing.context_lines(), (Lines{"  a: 1", "  c: x", "  d: 4"}));
    EXPECT_EQ(missing.failing_line(), -1);

    const GKT_FileSectionException unreadable = raised([&] { section.exchange_int("c", v, true); });
    // The context reaches two lines to either side of the unreadable one, which is included. The
    // sixth line, f, is therefore left out.
    EXPECT_EQ(unreadable.context_lines(), (Lines{"  a: 1", "  b: 2", "  c: x", "  d: 4", "  e: 5"}));
    EXPECT_EQ(unreadable.failing_line(), 2);
    // With the second flag set, the message lists the context under the block's start text and
    // marks the failing line with an arrow.
    EXPECT_EQ(unreadable.get_message(true, true),
              "Error occurred while reading file:\n"
              " - Could not read variable of type \"Integer\" with name \"c\"\n\n"
              "block start:\n...\n  a: 1\n  b: 2\n-->  c: x\n  d: 4\n  e: 5\n...\n");
    EXPECT_EQ(unreadable.get_message(false, true).substr(0, 32), "Error occurred while writing fil");
    EXPECT_EQ(unreadable.get_message(false, false), "Error occurred while reading file in section:\nblock start");
    EXPECT_STREQ(unreadable.what(), "Could not read variable of type \"Integer\" with name \"c\"");

    // Without a current line there is no context.
    GKT_FileSection empty = reading_section({});
    double x = 0;
    const GKT_FileSectionException none = raised([&] { empty.exchange_double("x", x, true); });
    EXPECT_TRUE(none.context_lines().empty());
}

TEST(FileSection, OptionalAndNotRequired) {
    GKT_FileSection section = reading_section({"  a: 1", "  bad: x"});
    int v = 5;
    // set_optional returns the setting it replaces, so a caller can put the old one back later.
    EXPECT_FALSE(section.set_optional(true));
    EXPECT_NO_THROW(section.exchange_int("missing", v, true));
    EXPECT_EQ(v, 5);
    // The optional setting excuses a missing variable, not an unreadable one. Passing false for a
    // single call excuses both, and the variable keeps its value.
    EXPECT_THROW(section.exchange_int("bad", v, true), GKT_FileSectionException);
    EXPECT_TRUE(section.set_optional(false));
    EXPECT_NO_THROW(section.exchange_int("bad", v, false));
    EXPECT_NO_THROW(section.exchange_int("missing", v, false));
    EXPECT_EQ(v, 5);
}

TEST(FileSection, ThrowErrorCarriesLinesAroundCurrent) {
    GKT_FileSection section = reading_section({"  a: 1", "  b: 2", "  c: 3", "  d: 4"});
    section.find_variable("a");
    const GKT_FileSectionException e = raised([&] { section.throw_error("Bad tool"); });
    EXPECT_EQ(e.message(), "Bad tool");
    EXPECT_EQ(e.context_lines(), (Lines{"  a: 1", "  b: 2", "  c: 3"}));
    EXPECT_EQ(e.failing_line(), -1);
}

TEST(FileSection, KeywordsGoThroughTheTable) {
    GKT_NameCodeTable table;
    table.add(1, "Line");
    table.add(2, "Arrow");
    // The default code, 9, is what a reader gets for a name the table doesn't hold.
    table.set_default(9, "Unknown");
    GKT_FileSection section = reading_section({"  k: \"Arrow\"", "  lower: \"arrow\"", "  bad: Arrow"});
    int code = 0;
    EXPECT_TRUE(section.exchange_keyword("k", code, table, true));
    EXPECT_EQ(code, 2);
    section.exchange_keyword("lower", code, table, true);
    EXPECT_EQ(code, 9);  // matched with case
    // Set to 1 so that the change to 9 can be seen: a missing keyword returns false and still
    // stores the default, whereas a missing number leaves its variable alone.
    code = 1;
    EXPECT_FALSE(section.exchange_keyword("missing", code, table, false));
    EXPECT_EQ(code, 9);
    // A keyword must stand in quotes; the bare word is unreadable, even though the table knows it.
    EXPECT_THROW(section.exchange_keyword("bad", code, table, true), GKT_FileSectionException);
}

TEST(FileSection, SubSectionsNestWithIndentation) {
    GKT_FileSection top(false, "Drawing Tools Start", "Drawing Tools End");
    int tools = 1;
    top.exchange_int("number of tools", tools, true);
    // The sub-section is tied to its parent when built, opened by begin() and closed by end().
    // Closing comes before the parent is written out, so the finished block is part of the text.
    GKT_FileSubSection tool(top, "Drawing Tool %d", 1);
    ASSERT_TRUE(tool.begin());
    std::string type = "Arrow";
    tool.exchange_quoted_string("item_type", type, true);
    std::vector<DPoint> vertices = {{0, 0}, {2.5, -1}};
    // A point array is written as two nested blocks, the given name outside and "dpoint array"
    // inside, with the count ahead of the numbered points.
    tool.exchange_point_array("vertices", vertices, true);
    tool.end();
    GKT_TextFile file;
    file.open_memory_write();
    top.exchange_with_file(file);
    // Each level adds two spaces of indent. Lines end in a return and a newline, and an empty line
    // follows the outer block.
    EXPECT_EQ(file.written_text(),
              "Drawing Tools Start:\r\n"
              "  number of tools: 1\r\n"
              "  Drawing Tool 1 start:\r\n"
              "    item_type: \"Arrow\"\r\n"
              "    vertices start:\r\n"
              "      dpoint array start:\r\n"
              "        num points: 2\r\n"
              "        0: 0, 0\r\n"
              "        1: 2.5, -1\r\n"
              "      dpoint array end:\r\n"
              "    vertices end:\r\n"
              "  Drawing Tool 1 end:\r\n"
              "Drawing Tools End:\r\n"
              "\r\n");
}

TEST(FileSection, SameNamedBlocksReadInFileOrder) {
    GKT_FileSection section = reading_section({
        "  item start:", "    v: 1", "  item end:",
        "  item start:", "    v: 2", "  item end:",
        "  item start:", "  item end:",
    });
    int v = 0;
    GKT_FileSubSection first(section, "item");
    // begin() moves the parent on past the block it took, so the next sub-section of the same name
    // finds the next block. The items are read from the sub-section's own lines.
    ASSERT_TRUE(first.begin());
    first.exchange_int("v", v, true);
    EXPECT_EQ(v, 1);
    GKT_FileSubSection second(section, "item");
    ASSERT_TRUE(second.begin());
    second.exchange_int("v", v, true);
    EXPECT_EQ(v, 2);
    GKT_FileSubSection third(section, "item");
    ASSERT_TRUE(third.begin());
    // A block without content is still found; it just has no lines and no current line.
    EXPECT_TRUE(third.lines().empty());
    EXPECT_EQ(third.current_line(), -1);
    GKT_FileSubSection absent(section, "other");
    EXPECT_FALSE(absent.begin());
    EXPECT_EQ(section.current_line(), 7);
}

TEST(FileSection, BlockWhoseEndComesFirstIsNotFound) {
    GKT_FileSection section = reading_section({"  a: 1", "  item end:", "  item start:", "  b: 2"});
    section.find_variable("a");
    GKT_FileSubSection item(section, "item");
    EXPECT_FALSE(item.begin());
    EXPECT_EQ(section.current_line(), 0);
}

TEST(FileSection, ExchangeWithParentReadsToEndLine) {
    GKT_FileSection section = reading_section({"  x: 1", "  y: 2", "  z end:", "  w: 3"});
    section.find_variable("x");
    GKT_FileSubSection sub(section, "z");
    sub.exchange_with_parent(section);
    EXPECT_EQ(sub.lines(), (Lines{"  x: 1", "  y: 2"}));
    EXPECT_EQ(sub.current_line(), 0);
    EXPECT_EQ(section.current_line(), 3);
}

TEST(FileSection, ArraysRoundTrip) {
    GKT_FileSection out(false, "s start", "s end");
    std::vector<double> doubles = {1.5, -2, 0};
    std::vector<std::uint8_t> flags = {1, 0, 1};
    CPointList points = {{1, 2}, {3, 4}};
    std::vector<DPoint> none;
    out.exchange_double_array("doubles", doubles, true);
    out.exchange_bool_array("flags", flags, true);
    out.exchange_point_array("points", points, true);
    out.exchange_point_array("none", none, true);
    EXPECT_EQ(out.lines()[0], "  doubles start:");
    EXPECT_EQ(out.lines()[1], "    num: 3");
    EXPECT_EQ(out.lines()[2], "    0: 1.5");
    EXPECT_EQ(out.lines()[7], "    num: 3");
    EXPECT_EQ(out.lines()[8], "    0: yes");

    GKT_FileSection in = reading_section(out.lines());
    // The target vectors start with a wrong size on purpose: reading must shrink five elements to
    // three, and the single point to none.
    std::vector<double> d2 = {9, 9, 9, 9, 9};
    std::vector<std::uint8_t> f2;
    CPointList p2;
    std::vector<DPoint> none2 = {{5, 5}};
    EXPECT_TRUE(in.exchange_double_array("doubles", d2, true));
    EXPECT_TRUE(in.exchange_bool_array("flags", f2, true));
    EXPECT_TRUE(in.exchange_point_array("points", p2, true));
    EXPECT_TRUE(in.exchange_point_array("none", none2, true));
    EXPECT_EQ(d2, doubles);
    EXPECT_EQ(f2, flags);
    ASSERT_EQ(p2.get_count(), 2u);
    EXPECT_EQ(p2[1].x, 3.0);
    EXPECT_EQ(p2[1].y, 4.0);
    EXPECT_TRUE(none2.empty());
    std::vector<double> kept = {7};
    // A missing array block returns false and keeps the values even when it is required; no
    // exception is raised.
    EXPECT_FALSE(in.exchange_double_array("absent", kept, true));
    EXPECT_EQ(kept, std::vector<double>{7});
}

// Every double, the largest (the system's mark of an unset value) and the
// real-world coordinates included, reads back as the same bits.
TEST(FileSection, DoublesAndPointsReadBackAsTheSameValue) {
    // The neighbouring double of 4500000.25 would merge with it if too few digits were written.
    // The smallest denormal must not be refused as out of range on the way back.
    const double values[] = {std::numeric_limits<double>::max(), -std::numeric_limits<double>::max(),
                             std::numeric_limits<double>::denorm_min(), 1.0 / 3.0, 0.1, 512345.678,
                             4500000.25, std::nextafter(4500000.25, 5e6), -1234567.890123456, 1e-300};
    GKT_FileSection out(false, "s start", "s end");
    // Doubles and points alternate so that the reading loop can step forward. A search begins on
    // the line last matched, so reading "d" twice in a row would give the same line again.
    for (double v : values) {
        DPoint p{v, -v};
        out.exchange_double("d", v, true);
        out.exchange_point("p", p, true);
    }
    GKT_FileSection in = reading_section(out.lines());
    for (double v : values) {
        SCOPED_TRACE(v);
        double d = 0;
        DPoint p{0, 0};
        ASSERT_TRUE(in.exchange_double("d", d, true));
        ASSERT_TRUE(in.exchange_point("p", p, true));
        EXPECT_EQ(d, v);
        EXPECT_EQ(p.x, v);
        EXPECT_EQ(p.y, -v);
    }
}

TEST(FileSection, ArrayCountRules) {
    GKT_FileSection section = reading_section({
        "  nocount start:", "    0: 4", "    1: 5", "  nocount end:",
        "  negative start:", "    num: -1", "  negative end:",
        "  huge start:", "    num: 2000000000", "  huge end:",
        "  short start:", "    num: 3", "    0: 1", "    1: 2", "  short end:",
    });
    // The size matters: the first block has no count, so two elements are read because the vector
    // holds two.
    std::vector<double> values = {0, 0};
    EXPECT_TRUE(section.exchange_double_array("nocount", values, false));
    EXPECT_EQ(values, (std::vector<double>{4, 5}));  // the size stands in for the count
    // A negative count is treated as an unreadable number, and the error names the inner block,
    // not the section around it.
    const GKT_FileSectionException negative = raised([&] { section.exchange_double_array("negative", values, true); });
    EXPECT_EQ(negative.message(), "Could not read variable of type \"Integer\" with name \"num\"");
    EXPECT_EQ(negative.section(), "negative start");
    // Two billion doubles would take 16 GB. The section's own exception is expected, so a
    // bad_alloc from trying to reserve them would fail the test.
    EXPECT_THROW(section.exchange_double_array("huge", values, true), GKT_FileSectionException);
    EXPECT_EQ(values, (std::vector<double>{4, 5}));
    const GKT_FileSectionException element = raised([&] { section.exchange_double_array("short", values, true); });
    EXPECT_EQ(element.message(), "Could not find variable of type \"Double\" with name \"2\"");
    std::vector<double> lenient;
    // When not required, the absent third element is left at zero and the array keeps the stated
    // size of three.
    EXPECT_TRUE(section.exchange_double_array("short", lenient, false));
    EXPECT_EQ(lenient, (std::vector<double>{1, 2, 0}));
}

// A point holding a NaN or an infinity is refused, with the section's error
// naming the point and showing its line.
TEST(FileSection, PointsRefuseNonFiniteCoordinates) {
    // Both coordinates are tried, in either sign and case. "1e400" is written as a number but lies
    // beyond the range of a double, so it is refused with the infinities.
    const char* const values[] = {"nan, 2", "3, -nan", "inf, 0", "0, -INF", "1e400, 1", "1, -1e400"};
    for (const char* value : values) {
        SCOPED_TRACE(value);
        GKT_FileSection section = reading_section({"  vertices start:", "    dpoint array start:", "      num points: 3",
                                                   "      0: 500000, 4500000", std::string("      1: ") + value,
                                                   "      2: 500001, 4500001", "    dpoint array end:",
                                                   "  vertices end:"});
        CPointList points = {{7, 7}};
        // The error counts points from zero, so the bad second point is number 1.
        const GKT_FileSectionException refused =
            raised([&] { section.exchange_point_array("vertices", points, true); });
        EXPECT_EQ(refused.message(), "vertices: point 1 is not a finite number");
        const std::vector<std::string>& context = refused.context_lines();
        EXPECT_NE(std::find(context.begin(), context.end(), std::string("      1: ") + value), context.end())
            << "the line with the value is shown";
    }
    // A single point is refused alike.
    GKT_FileSection centre = reading_section({"  centre: nan, 4"});
    DPoint at{7, 7};
    // The point isn't required here, yet it still raises. Being optional excuses a point that
    // can't be parsed, like "1 ,2" further up, but not one that isn't finite.
    EXPECT_EQ(raised([&] { centre.exchange_point("centre", at, false); }).message(),
              "point \"centre\" is not a finite number");
    EXPECT_EQ(at.x, 7.0);
    // Far from the origin, finite points read as written.
    GKT_FileSection far = reading_section({"  vertices start:", "    dpoint array start:", "      num points: 1",
                                           "      0: 500000.05, 4500000.05", "    dpoint array end:",
                                           "  vertices end:"});
    CPointList points;
    EXPECT_TRUE(far.exchange_point_array("vertices", points, true));
    ASSERT_EQ(points.get_count(), 1u);
    EXPECT_EQ(points[0].x, 500000.05);
}

TEST(StringItem, ValueIsTrimmedTextAfterTheNameColon) {
    // The name is passed in, so its own colon doesn't end it, and blanks and tabs around the value
    // are dropped.
    EXPECT_EQ(GKT_StringItem("   a:b:  value x \t", "a:b").value(), "value x");
    EXPECT_EQ(GKT_StringItem("a:", "a").value(), "");
    EXPECT_EQ(GKT_StringItem("a: ", "a").value(), "");
    int i = 0;
    EXPECT_FALSE(GKT_StringItem("a: ", "a").parse_int(i));
}

TEST(TextFile, LineEndsAndEncodings) {
    struct Case {
        const char* name;
        std::string text;
        Lines lines;
    };
    // A return is dropped just when a newline follows it; elsewhere it stays in the line. A final
    // line end adds no empty line. The byte order mark goes at the start of the text, not on a
    // later line. Byte 81 has no character in Windows-1252 and becomes the control character
    // U+0081, C2 81 in UTF-8.
    const Case cases[] = {
        {"crlf", "a\r\nb\r\n", {"a", "b"}},
        {"lf", "a\nb\n", {"a", "b"}},
        {"no last line end", "a\r\nb", {"a", "b"}},
        {"empty lines kept", "\r\n\n \n", {"", "", " "}},
        {"inner carriage return kept", "a\rb\n", {"a\rb"}},
        {"utf-8 kept", "Gr\xC3\xBC\xC3\x9F \xE2\x82\xAC\n", {"Gr\xC3\xBC\xC3\x9F \xE2\x82\xAC"}},
        {"windows-1252 converted", "Gr\xFC\xDF \x80 \x81\r\n", {"Gr\xC3\xBC\xC3\x9F \xE2\x82\xAC \xC2\x81"}},
        {"byte order mark dropped", "\xEF\xBB\xBFx\n\xEF\xBB\xBFy\n", {"x", "\xEF\xBB\xBFy"}},
        {"empty", "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GKT_TextFile file;
        file.open_text(c.text);
        Lines lines;
        std::string line;
        while (file.read_line(line)) lines.push_back(line);
        EXPECT_EQ(lines, c.lines);
    }
}

TEST(FileSection, BlockWithEmptyEndTextEndsAtFirstEmptyLine) {
    GKT_TextFile file;
    file.open_text("  a: 1\n   \n  b: 2\n\n  c: 3\n");
    // With an empty end text, the first line of no characters ends the block. A line of blanks is
    // still content. The ending line is used up, so the next read gives "  c: 3".
    GKT_FileSection header(true, "$$$", "");
    header.exchange_with_file(file);
    EXPECT_EQ(header.lines(), (Lines{"  a: 1", "   ", "  b: 2"}));
    std::string rest;
    ASSERT_TRUE(file.read_line(rest));
    EXPECT_EQ(rest, "  c: 3");
}

TEST(FileSection, BlockWithoutEndLineTakesTheRest) {
    GKT_TextFile file;
    file.open_text("  a: 1\n\n  b: 2");
    GKT_FileSection section(true, "s start", "s end");
    // Reaching the end of the file closes the block without an error, and the empty line is kept
    // because this end text isn't empty.
    section.exchange_with_file(file);
    EXPECT_EQ(section.lines(), (Lines{"  a: 1", "", "  b: 2"}));
}

TEST(FileSection, PresentNumberedSubSectionsAreThoseTheLinesHold) {
    // The count on the first line is far above what the block holds. Numbers are collected from
    // the start lines that are there, so the result doesn't depend on counting up to it.
    const GKT_FileSection section = reading_section({
        "  num boundaries: 2147483647",
        "  boundary 3 start:",
        "    boundary 2 end:",  // an end alone is no block
        "  boundary 3 end:",
        "  boundary 1 start:",
        "  boundary 1 end:",
        "  boundary 12 start:",
        "  boundary 12 end:",
        "  boundary 1 start:",  // the same number twice counts once
        "  boundary 0 start:",
        "  boundary x start:",
        "  boundary 4 starting:",
        "  boundary 99999999999 start:",
    });
    // The result is in ascending order, though 3 comes before 1 in the lines. Number 0, the word
    // "starting", the letter x and a number too large for an int are passed over.
    EXPECT_EQ(section.present_numbered_sub_sections("boundary %d", 2147483647L), (std::vector<int>{1, 3, 12}));
    // The limit is inclusive: 3 stays and 12 drops out. A limit of zero or below gives an empty
    // list.
    EXPECT_EQ(section.present_numbered_sub_sections("boundary %d", 3), (std::vector<int>{1, 3}));
    EXPECT_TRUE(section.present_numbered_sub_sections("boundary %d", 0).empty());
    EXPECT_TRUE(section.present_numbered_sub_sections("boundary %d", -5).empty());
    EXPECT_TRUE(section.present_numbered_sub_sections("bolt %d", 10).empty());
}
