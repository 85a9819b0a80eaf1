/*
 * Exercises a document that keeps sections sorted by id, and sections that collect lines of text
 * in paragraphs. Units and number formats are handed to the document from outside, and it gives
 * back the same objects. A section carries a current indent level, which is stamped on a line when
 * the line is added, so the order of indenting and adding decides the result. Scope objects raise
 * that level for their lifetime, and clearing a section resets both its content and its level.
 */
#include "framework/core/info_document.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "framework/core/number_formats.h"
#include "framework/core/units.h"

namespace {

using Kind = GKT_InfoLineKind;

// All lines of a section, paragraph after paragraph.
std::vector<GKT_InfoLine> lines_of(const GKT_InfoSection& section) {
    std::vector<GKT_InfoLine> lines;
    // The last index is inclusive and is -1 for an empty section, so the loop then makes no pass
    // and no null paragraph is dereferenced.
    for (int p = 0; p <= section.last_paragraph_index(); ++p)
        for (const GKT_InfoLine& line : section.get_paragraph(p)->lines()) lines.push_back(line);
    return lines;
}

// Keeps the order of lines_of but drops kind and level, so that a whole section can be compared
// with one list of strings.
std::vector<std::string> texts_of(const GKT_InfoSection& section) {
    std::vector<std::string> texts;
    for (const GKT_InfoLine& line : lines_of(section)) texts.push_back(line.text);
    return texts;
}

class InfoDocumentTest : public ::testing::Test {
protected:
    // Declared ahead of the document that is built from them: members are constructed in this
    // order and destroyed in reverse, so both outlive it.
    GKT_Units units{kUnitsMetricKPa};
    GKT_NumberFormats formats;
    GKT_InfoDocument document{units, formats};

    // Ownership moves into the document; the raw pointer that comes back serves the tests as the
    // section's identity.
    GKT_InfoSection* insert(int32_t id) { return document.insert_section(std::make_unique<GKT_InfoSection>(id)); }
};

TEST_F(InfoDocumentTest, EmptyDocumentHasNoSections) {
    EXPECT_EQ(document.last_index(), -1);
    EXPECT_EQ(document.find_section(0), nullptr);
    EXPECT_EQ(document.get_section(0), nullptr);
    // Both -1 and last_index() + 1 are outside the range and give null, so callers may probe past
    // either end.
    EXPECT_EQ(document.get_section(-1), nullptr);
    EXPECT_EQ(&document.get_units(), &units);
    EXPECT_EQ(&document.get_number_formats(), &formats);
}

// Inserting 5, 2, 5, 0 must give the order 0, 2, 5, 5, where the two sections of id 5 are told
// apart by their pointers.
TEST_F(InfoDocumentTest, SectionsStayInIdOrderAndEqualIdsKeepInsertionOrder) {
    GKT_InfoSection* first5 = insert(5);
    GKT_InfoSection* two = insert(2);
    GKT_InfoSection* second5 = insert(5);
    GKT_InfoSection* zero = insert(0);

    ASSERT_EQ(document.last_index(), 3);
    EXPECT_EQ(document.get_section(0), zero);
    EXPECT_EQ(document.get_section(1), two);
    EXPECT_EQ(document.get_section(2), first5);
    EXPECT_EQ(document.get_section(3), second5);
    EXPECT_EQ(document.get_section(document.last_index() + 1), nullptr);
    EXPECT_EQ(document.get_section(-1), nullptr);

    // With duplicates the search returns the one inserted first, at index 2 and not 3.
    EXPECT_EQ(document.find_section(5), first5);
    EXPECT_EQ(document.find_section(2), two);
    // The missing ids lie in a gap between stored ids, above the largest and below the smallest,
    // the three places where an ordered search can miss.
    EXPECT_EQ(document.find_section(3), nullptr);
    EXPECT_EQ(document.find_section(9), nullptr);
    EXPECT_EQ(document.find_section(-4), nullptr);
}

TEST_F(InfoDocumentTest, ManySectionsInReverseOrderComeOutAscending) {
    // Each id from 0 to 249 is inserted four times, giving 1000 sections in mostly descending
    // order.
    for (int32_t id = 999; id >= 0; --id) insert(id % 250);
    ASSERT_EQ(document.last_index(), 999);
    for (int i = 1; i <= document.last_index(); ++i)
        EXPECT_LE(document.get_section(i - 1)->get_id(), document.get_section(i)->get_id());
    // Ids 0 to 16 fill the first 17 * 4 = 68 places, so the first section of id 17 is at index 68.
    EXPECT_EQ(document.find_section(17), document.get_section(17 * 4));
}

TEST_F(InfoDocumentTest, NullSectionIsIgnored) {
    // A null pointer comes back as null and takes up no place, so stored sections can be used
    // without a null check.
    EXPECT_EQ(document.insert_section(nullptr), nullptr);
    EXPECT_EQ(document.last_index(), -1);
}

TEST(InfoSection, NewSectionIsEmptyAtLevelZero) {
    const GKT_InfoSection section(7);
    EXPECT_EQ(section.get_id(), 7);
    EXPECT_EQ(section.get_indent_level(), 0);
    EXPECT_EQ(section.last_paragraph_index(), -1);
    EXPECT_EQ(section.get_paragraph(0), nullptr);
}

// indent_less returns the level after the step: from 2 it gives 1, then 0, and stays at 0 when
// called again.
TEST(InfoSection, IndentLessStopsAtZero) {
    GKT_InfoSection section(0);
    EXPECT_EQ(section.indent_less(), 0);
    EXPECT_EQ(section.get_indent_level(), 0);
    section.indent_more();
    section.indent_more();
    EXPECT_EQ(section.indent_less(), 1);
    EXPECT_EQ(section.indent_less(), 0);
    EXPECT_EQ(section.indent_less(), 0);
}

TEST(InfoSection, LinesKeepTheLevelTheyWereAddedAt) {
    GKT_InfoSection section(0);
    section.add_line(Kind::heading, "top");
    {
        GKT_InfoIndentScope outer(&section);
        section.add_line(Kind::bold_line, "one");
        {
            GKT_InfoIndentScope inner(&section);
            section.add_line(Kind::small_text, "two");
        }
        // The inner scope has ended here, so the blank line gets level 1. It is stored as an
        // ordinary text line with an empty string.
        section.add_blank_line();
    }
    section.add_line(Kind::text, "back");

    const std::vector<GKT_InfoLine> lines = lines_of(section);
    // Must stop the test on a mismatch, since the loop below indexes the expected table by the
    // number of lines found.
    ASSERT_EQ(lines.size(), 5u);
    const struct {
        Kind kind;
        int32_t level;
        const char* text;
    } expected[] = {
        {Kind::heading, 0, "top"}, {Kind::bold_line, 1, "one"}, {Kind::small_text, 2, "two"},
        {Kind::text, 1, ""},       {Kind::text, 0, "back"},
    };
    for (std::size_t i = 0; i < lines.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(lines[i].kind, expected[i].kind);
        EXPECT_EQ(lines[i].indent_level, expected[i].level);
        EXPECT_EQ(lines[i].text, expected[i].text);
    }
    EXPECT_EQ(section.get_indent_level(), 0);
}

// A null section is allowed both when the scope starts and when it ends, so callers with an
// optional section need no branch.
TEST(InfoSection, IndentScopeOverNullSectionDoesNothing) {
    GKT_InfoSection section(0);
    {
        GKT_InfoIndentScope scope(nullptr);
        section.add_line(Kind::text, "x");
    }
    EXPECT_EQ(lines_of(section)[0].indent_level, 0);
    EXPECT_EQ(section.get_indent_level(), 0);
}

TEST(InfoSection, ScopeEndingAfterAClearLeavesLevelZero) {
    GKT_InfoSection section(0);
    {
        GKT_InfoIndentScope scope(&section);
        section.add_line(Kind::text, "x");
        // The level drops to 0 while the scope still has its step back to make; the floor at zero
        // keeps that step from reaching -1.
        section.clear();
    }
    EXPECT_EQ(section.get_indent_level(), 0);
    EXPECT_EQ(section.last_paragraph_index(), -1);
}

TEST(InfoSection, LinesGoIntoTheLastParagraph) {
    GKT_InfoSection section(0);
    // No paragraph has been opened yet, so the first line has to create paragraph 0 itself.
    section.add_line(Kind::text, "first");
    EXPECT_EQ(section.last_paragraph_index(), 0);
    section.new_paragraph();
    section.add_line(Kind::text, "second");
    section.add_line(Kind::run, "more");
    ASSERT_EQ(section.last_paragraph_index(), 1);
    EXPECT_EQ(section.get_paragraph(0)->line_count(), 1);
    ASSERT_EQ(section.get_paragraph(1)->line_count(), 2);
    EXPECT_EQ(section.get_paragraph(1)->line(0).text, "second");
    EXPECT_EQ(section.get_paragraph(2), nullptr);
    EXPECT_EQ(section.get_paragraph(-1), nullptr);

    // Raises the level first so that the reset done by clear() shows; the line added afterwards
    // must be at level 0 again.
    section.indent_more();
    section.clear();
    EXPECT_EQ(section.last_paragraph_index(), -1);
    EXPECT_EQ(section.get_indent_level(), 0);
    section.add_line(Kind::text, "again");
    EXPECT_EQ(section.last_paragraph_index(), 0);
    EXPECT_EQ(section.get_paragraph(0)->line(0).indent_level, 0);
}

TEST(InfoSection, DefaultLineIsARunAtTheMargin) {
    const GKT_InfoLine line;
    EXPECT_EQ(line.kind, Kind::run);
    EXPECT_EQ(line.indent_level, 0);
    EXPECT_EQ(line.text, "");
}

// One leading feed is dropped, then every feed ends a line, and an empty rest after the last feed
// adds none. So two feeds give one blank line, while a single feed gives no line at all.
TEST(InfoSection, WrappedTextSplitsAtLineFeedsOnly) {
    struct Case {
        const char* name;
        std::string text;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"empty", "", {}},
        {"single word", "alpha", {"alpha"}},
        {"feeds around", "\nalpha\n", {"alpha"}},
        {"blank between", "alpha\n\nbeta", {"alpha", "", "beta"}},
        {"lone feed", "\n", {}},
        {"two feeds", "\n\n", {""}},
        {"trailing feed", "alpha\nbeta\n", {"alpha", "beta"}},
        {"trailing blank", "alpha\n\n", {"alpha", ""}},
        {"carriage returns stay", "a\r\nb\r", {"a\r", "b\r"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GKT_InfoSection section(0);
        // Puts the level at 1, to show that wrapped lines take the section's current level just as
        // single lines do.
        GKT_InfoIndentScope scope(&section);
        section.add_wrapped_text(Kind::small_text, c.text);
        EXPECT_EQ(texts_of(section), c.lines);
        for (const GKT_InfoLine& line : lines_of(section)) {
            EXPECT_EQ(line.kind, Kind::small_text);
            EXPECT_EQ(line.indent_level, 1);
        }
    }
}

// Pins the numeric values, so that reordering these enumerators or inserting one between them
// fails here.
TEST(InfoSection, KindsKeepTheirNumbers) {
    EXPECT_EQ(static_cast<int32_t>(Kind::run), 1);
    EXPECT_EQ(static_cast<int32_t>(Kind::text), 2);
    EXPECT_EQ(static_cast<int32_t>(Kind::title), 3);
    EXPECT_EQ(static_cast<int32_t>(Kind::heading), 4);
    EXPECT_EQ(static_cast<int32_t>(Kind::sub_heading), 5);
    EXPECT_EQ(static_cast<int32_t>(Kind::bold_line), 6);
    EXPECT_EQ(static_cast<int32_t>(Kind::small_text), 7);
    EXPECT_EQ(static_cast<int32_t>(Kind::small_heading), 8);
}

}  // namespace
