#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class GKT_Units;
class GKT_NumberFormats;

// The typographic role of a report line; every report writer target gives
// each kind its own font size and style.
enum class GKT_InfoLineKind : int32_t {
    run = 1,            // continues the current paragraph
    text = 2,           // an ordinary line; a blank line is an empty one
    title = 3,          // the report title
    heading = 4,        // a section heading
    sub_heading = 5,    // a heading inside a section
    bold_line = 6,      // an emphasised line
    small_text = 7,     // table rows and property texts, 8-point
    small_heading = 8,  // an 8-point heading
};

struct GKT_InfoLine {
    GKT_InfoLineKind kind = GKT_InfoLineKind::run;
    int32_t indent_level = 0;  // 0 is the left margin
    std::string text;
};

class GKT_InfoParagraph {
public:
    void add_line(GKT_InfoLine line) { lines_.push_back(std::move(line)); }
    int line_count() const { return static_cast<int>(lines_.size()); }
    const GKT_InfoLine& line(int index) const { return lines_.at(static_cast<std::size_t>(index)); }
    const std::vector<GKT_InfoLine>& lines() const { return lines_; }

private:
    std::vector<GKT_InfoLine> lines_;
};

// A numbered part of a report. Every added line takes the section's current
// indent level and keeps it when the level changes later.
class GKT_InfoSection {
public:
    explicit GKT_InfoSection(int32_t id);

    int32_t get_id() const { return id_; }

    void clear();

    void indent_more() { ++indent_level_; }
    // Never goes below 0; returns the new level.
    int32_t indent_less();
    int32_t get_indent_level() const { return indent_level_; }

    void new_paragraph();
    // Into the last paragraph; the first one is started when there is none.
    void add_line(GKT_InfoLineKind kind, const std::string& text);
    void add_blank_line() { add_line(GKT_InfoLineKind::text, std::string()); }
    // One line per "\n"-separated line of text; carriage returns stay in the lines.
    void add_wrapped_text(GKT_InfoLineKind kind, const std::string& text);

    // Null when index is out of range.
    const GKT_InfoParagraph* get_paragraph(int index) const;
    // Paragraph count minus 1: -1 when empty.
    int last_paragraph_index() const { return static_cast<int>(paragraphs_.size()) - 1; }

private:
    int32_t id_;
    int32_t indent_level_ = 0;
    std::vector<GKT_InfoParagraph> paragraphs_;
};

// A report assembled in memory: sections kept in ascending id order. The unit
// system and number formats belong to the caller and must outlive the document.
class GKT_InfoDocument {
public:
    GKT_InfoDocument(GKT_Units& units, GKT_NumberFormats& number_formats);
    virtual ~GKT_InfoDocument();
    GKT_InfoDocument(const GKT_InfoDocument&) = delete;
    GKT_InfoDocument& operator=(const GKT_InfoDocument&) = delete;

    GKT_Units& get_units() const { return units_; }
    GKT_NumberFormats& get_number_formats() const { return number_formats_; }

    // After every section of an equal or smaller id. Returns the inserted
    // section, now owned by the document; null for a null section.
    GKT_InfoSection* insert_section(std::unique_ptr<GKT_InfoSection> section);
    // The first section with that id, or null.
    GKT_InfoSection* find_section(int32_t id) const;
    // Null when index is out of range.
    GKT_InfoSection* get_section(int index) const;
    // Section count minus 1: -1 when empty.
    int last_index() const { return static_cast<int>(sections_.size()) - 1; }

private:
    GKT_Units& units_;
    GKT_NumberFormats& number_formats_;
    std::vector<std::unique_ptr<GKT_InfoSection>> sections_;
};

// Each line of a "\n"-separated text as reports take it: a missing line feed
// at either end counts as present, so "a\n\nb" gives "a", "" and "b", and an
// empty text or a lone "\n" gives nothing. Carriage returns stay in the lines.
void ForEachInfoLine(const std::string& text, const std::function<void(const std::string& line)>& take);

// One more indent level on a section while it lives; a null section is left alone.
class GKT_InfoIndentScope {
public:
    explicit GKT_InfoIndentScope(GKT_InfoSection* section);
    ~GKT_InfoIndentScope();
    GKT_InfoIndentScope(const GKT_InfoIndentScope&) = delete;
    GKT_InfoIndentScope& operator=(const GKT_InfoIndentScope&) = delete;

private:
    GKT_InfoSection* section_;
};
