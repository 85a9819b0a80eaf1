#pragma once

#include <cstdint>
#include <exception>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "framework/core/dpoint.h"
#include "framework/core/replacing_file.h"
#include "plat/types.h"

class GKT_NameCodeTable;
class GKT_FileSubSection;
class CPointList;

// Codes of the variable types of a section; the error texts name the type.
enum GKT_VariableType : int {
    GKT_VAR_STRING = 1,
    GKT_VAR_QUOTED_STRING = 2,
    GKT_VAR_DOUBLE = 3,
    GKT_VAR_INTEGER = 4,
    GKT_VAR_BOOLEAN = 5,
    GKT_VAR_COLOR = 6,
    GKT_VAR_2D_POINT = 7,
    GKT_VAR_3D_POINT = 8,
    GKT_VAR_FONT_METRICS = 9,
};

// "String", "Quoted String", ... ; "Unknown" for any other code.
const char* GKT_VariableTypeName(int type);

// The system's message for a file that could not be saved, and its twin for
// one that could not be opened, with the system's text and code of the error.
std::string SaveErrorText(int error);
std::string OpenErrorText(int error);

// What a written file must survive once it has replaced its target. A user's
// save waits until the file and its folder are on the disk, so that a power cut
// loses nothing; an undo snapshot, written after every action, needs only to
// outlive a crash of the program, which the rename over the target ensures.
enum class GKT_WriteKind { user_save, snapshot };

// A text file for sectioned data. Reading loads the whole file once and hands out
// its lines: a line ends at a line feed, a carriage return before it is dropped, a
// missing last line end is accepted, and a line that is not valid UTF-8 is taken as
// Windows-1252 and converted. Writing goes through one buffer with CRLF line ends,
// either into memory or into a new file in the target's folder that replaces the
// target only on commit() (GKT_ReplacingFile: a killed save leaves nothing).
class GKT_TextFile {
public:
    GKT_TextFile();
    ~GKT_TextFile();  // discards an uncommitted temporary file
    GKT_TextFile(const GKT_TextFile&) = delete;
    GKT_TextFile& operator=(const GKT_TextFile&) = delete;

    // False with errno set when the file cannot be opened or read.
    bool open_read(const std::filesystem::path& path);
    void open_text(std::string text);
    bool read_line(std::string& line);

    // Creates the temporary file; on failure fills error with the system's message.
    // A snapshot is written at the target itself (GKT_ReplacingFile::create_in_place):
    // it is a new file that nothing reads before the write has ended.
    bool open_write(const std::filesystem::path& target, std::string& error,
                    GKT_WriteKind kind = GKT_WriteKind::user_save);
    // Collects the written text in memory (see written_text()).
    void open_memory_write();
    void write_line(std::string_view line);
    // Flushes the temporary file and renames it over the target; a user's save
    // syncs the file before and its folder after the rename.
    bool commit(std::string& error, GKT_WriteKind kind);
    // commit() in its two halves, so that files saved together are all whole
    // before the first takes its target's place: prepare_commit() writes what
    // is left and makes the file whole beside its target, finish_commit()
    // renames it over the target. On failure each discards the file (the
    // target as it was) and gives the system's text. A memory write has
    // nothing to do in either.
    bool prepare_commit(std::string& error, GKT_WriteKind kind);
    bool finish_commit(std::string& error, GKT_WriteKind kind);
    void discard();
    const std::string& written_text() const { return buffer_; }

private:
    bool flush();

    std::string buffer_;
    std::size_t read_pos_ = 0;
    bool at_start_ = true;
    GKT_ReplacingFile file_;
    int write_errno_ = 0;
    std::filesystem::path target_;
};

// Raised while a section is exchanged; thrown and caught by value.
class GKT_FileSectionException : public std::exception {
public:
    GKT_FileSectionException(std::string message, std::string section, std::vector<std::string> context,
                             int failing_line);
    ~GKT_FileSectionException() override;

    // Not detailed: the section only. Detailed: the message, the section and the
    // context lines with the failing one marked "-->".
    void get_message(std::string& out, bool reading, bool detailed) const;
    std::string get_message(bool reading, bool detailed) const;

    const char* what() const noexcept override { return message_.c_str(); }
    const std::string& message() const { return message_; }
    const std::string& section() const { return section_; }
    const std::vector<std::string>& context_lines() const { return context_; }
    // Index within context_lines(), -1 when the failing line is not among them.
    int failing_line() const { return failing_line_; }

private:
    std::string message_;
    std::string section_;
    std::vector<std::string> context_;
    int failing_line_ = -1;
};

// The text of one collected variable line while its value is parsed. Holds a view:
// the line must outlive the item.
class GKT_StringItem {
public:
    // name: the variable's name at the start of the line (after its blanks).
    GKT_StringItem(std::string_view line, std::string_view name);
    virtual ~GKT_StringItem();

    // What follows the colon, without leading and trailing blanks.
    std::string_view value() const { return value_; }

    bool parse_quoted_string(std::string& out) const;
    bool parse_double(double& out) const;
    bool parse_int(int& out) const;
    bool parse_long(long& out) const;
    bool parse_bool(bool& out) const;
    bool parse_color(plat::Colour& out) const;
    bool parse_point(DPoint& out) const;

private:
    std::string_view value_;
};

struct GKT_SectionLookupIndex;

// One block of a sectioned file in memory, working in one direction fixed when it
// is made: a writing section collects formatted lines and emits them at the end, a
// reading section collects its lines first and then answers lookups.
class GKT_FileSection {
public:
    GKT_FileSection();
    GKT_FileSection(bool reading, std::string start_text, std::string end_text);
    // Start text name + " start", end text name + " end".
    GKT_FileSection(bool reading, std::string_view name);
    // format + " start" and format + " end", each printf-formatted with number.
    GKT_FileSection(bool reading, std::string_view format, int number);
    virtual ~GKT_FileSection();

    void reset(bool reading, std::string start_text, std::string end_text);
    void push_indent(int width);

    bool is_reading() const { return reading_; }
    int get_id() const { return id_; }
    void set_id(int id) { id_ = id; }
    int read_count() const { return read_count_; }
    void begin_count() { read_count_ = 0; }
    void count_read() { ++read_count_; }
    bool set_optional(bool optional);
    bool is_optional() const { return optional_; }

    const std::string& start_text() const { return start_text_; }
    const std::string& end_text() const { return end_text_; }
    const std::string& indent_text() const { return indent_text_; }
    const std::vector<std::string>& lines() const { return lines_; }
    // -1 when there is none.
    int current_line() const { return current_; }

    bool matches_start(std::string_view line) const;
    bool find_line(std::string_view text);
    bool next_line(std::string& out);
    bool has_current_line() const;
    void add_line(const char* format, ...) __attribute__((format(printf, 2, 3)));
    bool extract_from(GKT_FileSubSection& sub);
    [[noreturn]] void throw_error(const std::string& message) const;

    virtual void exchange_with_file(GKT_TextFile& file);
    virtual void exchange_with_parent(GKT_FileSection& parent);

    bool find_variable(std::string_view name);

    // The numbers from 1 to count, ascending and once each, of the numbered
    // sub-sections (format holds one %d) whose start lines the section holds:
    // a reader visits these, so that a damaged count costs no search for
    // blocks that are not there.
    std::vector<int> present_numbered_sub_sections(std::string_view format, long count) const;

    // Each writes the value as a new line when writing; when reading, stores the
    // parsed value and answers true, or leaves the value as it was and answers
    // false. A required variable that is unreadable, or missing outside an
    // optional section, raises GKT_FileSectionException.
    bool exchange_quoted_string(std::string_view name, std::string& text, bool required);
    bool exchange_double(std::string_view name, double& value, bool required);
    bool exchange_int(std::string_view name, int& value, bool required);
    bool exchange_long(std::string_view name, long& value, bool required);
    bool exchange_point(std::string_view name, DPoint& value, bool required);
    bool exchange_bool(std::string_view name, bool& value, bool required);
    bool exchange_bool(std::string_view name, std::uint8_t& value, bool required);
    bool exchange_color(std::string_view name, plat::Colour& colour, bool required);
    plat::Colour exchange_color_value(std::string_view name, plat::Colour colour, bool required);
    // A keyword the table does not know, or a missing one, gives the table's default code.
    bool exchange_keyword(std::string_view name, int& code, const GKT_NameCodeTable& table, bool required);
    // A missing block leaves the array as it was.
    bool exchange_double_array(std::string_view name, std::vector<double>& values, bool required);
    bool exchange_bool_array(std::string_view name, std::vector<std::uint8_t>& values, bool required);
    bool exchange_point_array(std::string_view name, std::vector<DPoint>& points, bool required);
    bool exchange_point_array(std::string_view name, CPointList& points, bool required);

private:
    friend class GKT_FileSubSection;

    // Copies share nothing of the lookup index, which points into the lines.
    struct IndexHolder {
        IndexHolder() = default;
        IndexHolder(const IndexHolder&) {}
        IndexHolder& operator=(const IndexHolder&) {
            index.reset();
            scanned = 0;
            return *this;
        }
        std::shared_ptr<GKT_SectionLookupIndex> index;
        // Lines visited by linear lookups since the lines last changed.
        std::size_t scanned = 0;
    };

    void append_line(std::string line);
    void lines_changed() {
        index_.index.reset();
        index_.scanned = 0;
    }
    bool use_index(std::size_t line_count);
    GKT_SectionLookupIndex& lookup_index();
    template <class Parse>
    bool read_variable(std::string_view name, int type, bool required, Parse parse);
    [[noreturn]] void raise_variable_error(bool found, int type, std::string_view name) const;
    void write_variable(std::string_view name, std::string_view value);
    template <class List>
    bool exchange_points(std::string_view name, List& points, bool required);
    bool read_array_count(int& count, std::string_view name, std::size_t size, bool required);

    std::string start_text_;
    std::string end_text_;
    std::vector<std::string> lines_;
    std::vector<int> indent_stack_;
    std::string indent_text_;
    int current_ = -1;
    int id_ = -1;
    int read_count_ = 0;
    bool optional_ = false;
    bool reading_ = false;
    IndexHolder index_;
};

// A block nested in a parent section; its direction is the parent's.
class GKT_FileSubSection : public GKT_FileSection {
public:
    GKT_FileSubSection(GKT_FileSection& parent, std::string_view name);
    GKT_FileSubSection(GKT_FileSection& parent, std::string_view format, int number);
    ~GKT_FileSubSection() override;

    // Reading: finds the block in the parent (false when absent). Writing: true.
    bool begin();
    // Writing: appends the whole block to the parent's lines.
    void end();

private:
    GKT_FileSection* parent_;
};

// The object that reads and writes one registered top-level section.
class GKT_FileSectionHandler {
public:
    virtual ~GKT_FileSectionHandler();
    // A handler may set *error_text before it answers false.
    virtual bool exchange(bool reading, GKT_FileSection& section, std::string* error_text) = 0;
};
