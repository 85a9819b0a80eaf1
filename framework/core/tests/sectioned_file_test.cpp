/*
 * Checks how text files made of named sections are written and read, with a small model as the
 * data. exchange_model serves both directions, so writer and reader share one field order.
 * ModelFile registers two sections for an exchange: one goes through ModelHandler, the other comes
 * back to ModelFile's own exchange_section by id. A typical test wraps a Model in a ModelFile,
 * which keeps a reference to it, then compares bytes, values or error texts. The fixture gives
 * each test its own folder and removes it afterwards.
 */
#include "framework/core/sectioned_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "framework/core/file_names.h"
#include "framework/core/name_code_table.h"
#include "framework/core/version.h"
#include "plat/text.h"
#include "platform/testing/sync_counter.h"

namespace fs = std::filesystem;

namespace {

// Binary mode keeps the carriage returns, which the tests compare byte for byte. A path that
// cannot be opened gives an empty string, not a failure.
std::string read_bytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Replaces the whole file. The stream closes when the function returns, so the bytes are there for
// the next reader.
void write_bytes(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

// Exact comparison without a tolerance: the text in the file has to give back the very same
// double.
bool same(const DPoint& a, const DPoint& b) { return a.x == b.x && a.y == b.y; }

// The form of std::equal with both end iterators also compares the lengths, so a list that is only
// a prefix of the other is not the same.
bool same(const std::vector<DPoint>& a, const std::vector<DPoint>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const DPoint& p, const DPoint& q) { return same(p, q); });
}

struct Tool {
    std::string type;
    DPoint at;
    std::vector<DPoint> vertices;
    bool operator==(const Tool& o) const { return type == o.type && same(at, o.at) && same(vertices, o.vertices); }
};

// Has a member for each type of value that exchange_model passes on. A new member belongs in
// operator== and in exchange_model as well, because the model comparison after a round trip cannot
// notice one that operator== leaves out.
struct Model {
    std::string title;
    double ratio = 0;
    int count = 0;
    long big = 0;
    bool flag = false;
    plat::Colour colour = 0;
    DPoint origin;
    int kind = 0;
    std::vector<double> depths;
    std::vector<std::uint8_t> fixed;
    std::vector<DPoint> outline;
    std::vector<Tool> tools;
    // Plain == treats -0.0 and 0 as equal, and the round trip depends on it: sample_model sets
    // ratio to -0.0, the file holds "0" and reading gives 0.
    bool operator==(const Model& o) const {
        return title == o.title && ratio == o.ratio && count == o.count && big == o.big && flag == o.flag &&
               colour == o.colour && same(origin, o.origin) && kind == o.kind && depths == o.depths &&
               fixed == o.fixed && same(outline, o.outline) && tools == o.tools;
    }
};

// Built on the first call and shared afterwards. The model holds the code and the file holds the
// quoted name, so 1 is written as "Elastic" and becomes 1 again on reading.
const GKT_NameCodeTable& kinds() {
    static const GKT_NameCodeTable table = [] {
        GKT_NameCodeTable t;
        t.add(1, "Elastic");
        t.add(2, "Plastic", true);
        return t;
    }();
    return table;
}

// One exchange for both directions, as every saved object writes itself.
void exchange_model(GKT_FileSection& s, Model& m) {
    // The order of these calls is the order of the lines in the written section. On reading, a
    // section that holds only the title is an error; the other members do not silently keep their
    // defaults.
    s.exchange_quoted_string("title", m.title, true);
    s.exchange_double("ratio", m.ratio, true);
    s.exchange_int("count", m.count, true);
    s.exchange_long("big", m.big, true);
    s.exchange_bool("flag", m.flag, true);
    s.exchange_color("colour", m.colour, true);
    s.exchange_point("origin", m.origin, true);
    s.exchange_keyword("kind", m.kind, kinds(), true);
    s.exchange_double_array("depths", m.depths, true);
    s.exchange_bool_array("fixed", m.fixed, true);
    s.exchange_point_array("outline", m.outline, true);
    // The count needs a variable that the exchange can read from or write to. For the sample it
    // carries 2 into the file; on reading, the 0 of an empty model is replaced by the number in
    // the file.
    int tools = static_cast<int>(m.tools.size());
    s.exchange_int("number of tools", tools, true);
    // Has to stand between reading the count and the loop, which takes a reference to an element
    // for each block. Nothing resizes the vector inside the loop, so that reference stays valid.
    if (s.is_reading()) m.tools.resize(static_cast<std::size_t>(tools));
    for (int i = 0; i < tools; ++i) {
        Tool& t = m.tools[static_cast<std::size_t>(i)];
        // Block names count from 1 while the vector counts from 0, so index 0 is "Drawing Tool 1
        // start:" in the file.
        GKT_FileSubSection block(s, "Drawing Tool %d", i + 1);
        // end() is called only after begin() has returned true. A tool whose block does not begin
        // keeps its default values and its place, so the tools after it are not shifted.
        if (!block.begin()) continue;
        block.exchange_quoted_string("item_type", t.type, true);
        // Takes block, not s, as its parent, which puts the placement lines inside the tool's own
        // start and end lines. It has to end before block does.
        GKT_FileSubSection place(block, "placement");
        if (place.begin()) {
            place.exchange_point("at", t.at, true);
            place.exchange_point_array("vertices", t.vertices, true);
            place.end();
        }
        block.end();
    }
}

class ModelHandler : public GKT_FileSectionHandler {
public:
    explicit ModelHandler(Model& model) : model_(model) {}
    // The direction is ignored because the section itself knows whether it is reading. A call that
    // is told to fail is still counted, and it leaves the model untouched.
    bool exchange(bool, GKT_FileSection& section, std::string* error) override {
        ++calls;
        if (fail) {
            // Without a text of its own the handler leaves *error as it was passed in, and the
            // file then reports its general sentence with the section's name. A text set here is
            // reported as it is.
            if (!own_error.empty()) *error = own_error;
            return false;
        }
        exchange_model(section, model_);
        return true;
    }
    int calls = 0;
    bool fail = false;
    std::string own_error;

private:
    // Not owned: the model has to outlive the handler and the ModelFile that contains it.
    Model& model_;
};

// A file type with a version header, one section through a handler and one
// through its own exchange by id.
class ModelFile : public GKT_SectionedFile {
public:
    // The header text is given without its colon, which the writer adds: the first line of the
    // file is "Model File:".
    explicit ModelFile(Model& model) : handler(model) { header_text_ = "Model File"; }

    ModelHandler handler;
    std::string note = "plain";
    // Counts each exchange of the notes section, writes included, so a test has to check it before
    // it writes with the same object.
    int note_reads = 0;
    // The lines the section held when the latest exchange began, copied before the note is looked
    // up.
    std::vector<std::string> note_lines;
    // Runs before the note is exchanged, so an error raised in it comes ahead of any reading or
    // writing of the note.
    std::function<void(GKT_FileSection&)> on_note;

protected:
    // Writes the program's version, and on reading replaces it with the number from the file,
    // which get_version_number() then returns.
    bool exchange_header(bool, GKT_FileSection& header) override {
        return header.exchange_double("version", version_number_, true);
    }
    // Registration order is the order of the blocks in the written file. The first section has an
    // end line and a handler. The second has an empty end text, so an empty line closes it, and no
    // handler, so its exchange goes to exchange_section with id 4.
    void register_sections(bool reading) override {
        register_section(reading, "model start", "model end", &handler, -1);
        register_section(reading, "notes", "", nullptr, 4);
    }
    bool exchange_section(bool, GKT_FileSection& section, std::string*) override {
        // The id has to match the one given in register_sections; any other section is answered
        // with false.
        if (section.get_id() != 4) return false;
        ++note_reads;
        note_lines = section.lines();
        if (on_note) on_note(section);
        section.exchange_quoted_string("note", note, true);
        return true;
    }
};

// The values are picked for their edges: quotes inside a text, a negative zero, a number too large
// for 32 bits, exponents in both directions and a tool without vertices.
Model sample_model() {
    Model m;
    // The inner quotes are written without an escape, and C3 BC is one UTF-8 character. Both have
    // to come back unchanged.
    m.title = "Pit \"A\" \xC3\xBC";
    m.ratio = -0.0;
    m.count = -12;
    // Above 2147483647, so a step that narrowed the value to a 32-bit int would change it.
    m.big = 3000000000L;
    m.flag = true;
    m.colour = plat::rgb(255, 0, 128);
    m.origin = {1e-7, 1.5e300};
    m.kind = 1;
    m.depths = {0.1, -2.5};
    m.fixed = {1, 0};
    m.outline = {{0, 0}, {2.5, -1}};
    // The second tool has no vertices; its array block is still written, with "num points: 0" and
    // no point lines.
    m.tools = {{"Arrow", {1, 2}, {{3, 4}}}, {"Line", {5, 6}, {}}};
    return m;
}

// Takes the program's own version through the same parsing and 15-digit format that the expected
// header needs, so the test does not have to change with the version.
std::string version_text() {
    return plat::format_double("%.15g", plat::parse_double(GetProgramVersionText(false).c_str()));
}

// Ends every line with CR LF, the last one too; an empty string in the list becomes an empty line.
std::string crlf(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& line : lines) out += line + "\r\n";
    return out;
}

class SectionedFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = testing::TempDir() + "sectioned_file_XXXXXX";
        // mkdtemp replaces the X characters inside pattern itself, so the name of the new folder
        // can only be taken from pattern after this call.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder_ = pattern;
    }
    void TearDown() override { fs::remove_all(folder_); }

    // The order of a directory listing is unspecified, so compare the result directly only when a
    // single name is expected.
    std::vector<std::string> folder_entries() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(folder_)) names.push_back(e.path().filename().string());
        return names;
    }

    fs::path folder_;
};

}  // namespace

// Fixes the complete layout first, then reads the file into another model and writes that one
// again. The second write catches a value that compares equal but would be printed differently.
TEST_F(SectionedFileTest, RoundTripsEveryTypeToTheSameBytes) {
    Model model = sample_model();
    ModelFile out(model);
    const fs::path first = folder_ / "first.txt";
    ASSERT_TRUE(out.write(first)) << out.get_error_text();
    EXPECT_EQ(out.get_error_text(), "");
    const std::string bytes = read_bytes(first);
    EXPECT_EQ(bytes, crlf({
                         "Model File:",
                         "  version: " + version_text(),
                         "",
                         "model start:",
                         "  title: \"Pit \"A\" \xC3\xBC\"",
                         "  ratio: 0",
                         "  count: -12",
                         "  big: 3000000000",
                         "  flag: yes",
                         "  colour: 255, 0, 128",
                         "  origin: 1e-07, 1.5e+300",
                         "  kind: \"Elastic\"",
                         "  depths start:",
                         "    num: 2",
                         "    0: 0.1",
                         "    1: -2.5",
                         "  depths end:",
                         "  fixed start:",
                         "    num: 2",
                         "    0: yes",
                         "    1: no",
                         "  fixed end:",
                         "  outline start:",
                         "    dpoint array start:",
                         "      num points: 2",
                         "      0: 0, 0",
                         "      1: 2.5, -1",
                         "    dpoint array end:",
                         "  outline end:",
                         "  number of tools: 2",
                         "  Drawing Tool 1 start:",
                         "    item_type: \"Arrow\"",
                         "    placement start:",
                         "      at: 1, 2",
                         "      vertices start:",
                         "        dpoint array start:",
                         "          num points: 1",
                         "          0: 3, 4",
                         "        dpoint array end:",
                         "      vertices end:",
                         "    placement end:",
                         "  Drawing Tool 1 end:",
                         "  Drawing Tool 2 start:",
                         "    item_type: \"Line\"",
                         "    placement start:",
                         "      at: 5, 6",
                         "      vertices start:",
                         "        dpoint array start:",
                         "          num points: 0",
                         "        dpoint array end:",
                         "      vertices end:",
                         "    placement end:",
                         "  Drawing Tool 2 end:",
                         "model end:",
                         "",
                         "notes:",
                         "  note: \"plain\"",
                         "",
                     }));

    Model back;
    // Three old values where the file holds two: reading has to replace the array, not add to it
    // or leave the third value behind.
    back.depths = {9, 9, 9};
    ModelFile in(back);
    ASSERT_TRUE(in.read(first)) << in.get_error_text();
    EXPECT_EQ(in.get_error_text(), "");
    EXPECT_TRUE(back == model);
    EXPECT_EQ(in.handler.calls, 1);
    EXPECT_EQ(in.note_reads, 1);

    const fs::path second = folder_ / "second.txt";
    ASSERT_TRUE(in.write(second)) << in.get_error_text();
    EXPECT_EQ(read_bytes(second), bytes);
}

// The file has LF ends, empty lines ahead of the header, a block that nobody registered and a
// stray line after the notes. The unregistered block also has a "note", which must not end up in
// file.note.
TEST_F(SectionedFileTest, ReadsLfFilesAndSkipsWhatIsNotRegistered) {
    const std::string text =
        "\n\nModel File:\n  version: 6\n\n"
        "other start:\n  note: \"not ours\"\nother end:\n\n"
        "notes:\n  x: 1\n   \n  note: \"from lf\"\n\n"
        "  stray: line\n";
    // Runs once with a line end at the end of the file and once with a last line that has none.
    for (const std::string& ending : {std::string(""), std::string("  trailing: no line end")}) {
        const fs::path path = folder_ / "lf.txt";
        write_bytes(path, text + ending);
        Model model;
        ModelFile file(model);
        ASSERT_TRUE(file.read(path)) << file.get_error_text();
        EXPECT_EQ(file.note, "from lf");
        // A line of blanks does not end a block whose end text is empty.
        EXPECT_EQ(file.note_lines, (std::vector<std::string>{"  x: 1", "   ", "  note: \"from lf\""}));
        EXPECT_EQ(file.get_version_number(), 6.0);
    }
}

// Each case reads a damaged file, or makes a section fail, and compares the exact text. Damage
// before or in the header line gives the general text; a missing or unreadable value names the
// section it belongs to.
TEST_F(SectionedFileTest, ReadFailuresSayWhy) {
    const char* const corrupt = "Error reading file. The file maybe corrupt or in use by another application";
    struct Case {
        const char* name;
        std::string text;
        std::function<void(ModelFile&)> setup;
        std::string error;
    };
    // A header that reads without error, so the cases built on it fail in the section that
    // follows.
    const std::string good_header = "Model File:\r\n  version: 6\r\n\r\n";
    const Case cases[] = {
        {"empty file", "", nullptr, corrupt},
        {"only empty lines", "\r\n\r\n", nullptr, corrupt},
        {"first line not the header", "notes:\r\nModel File:\r\n  version: 6\r\n", nullptr, corrupt},
        {"header with text after the colon", "Model File: x\r\n  version: 6\r\n", nullptr, corrupt},
        {"header variable missing", "Model File:\r\n  other: 6\r\n", nullptr,
         "Error occurred while reading file in section:\nModel File"},
        {"handler answers false", good_header + "model start:   \r\nmodel end:\r\n",
         [](ModelFile& f) { f.handler.fail = true; },
         "Data could not be read from file section 'model start:   '.\nFile reading canceled"},
        {"handler sets its own text", good_header + "model start:\r\nmodel end:\r\n",
         [](ModelFile& f) {
             f.handler.fail = true;
             f.handler.own_error = "Tool list damaged";
         },
         "Tool list damaged"},
        {"required variable missing", good_header + "model start:\r\n  title: \"x\"\r\nmodel end:\r\n", nullptr,
         "Error occurred while reading file in section:\nmodel start"},
        {"unreadable value", good_header + "notes:\r\n  note: none\r\n", nullptr,
         "Error occurred while reading file in section:\nnotes"},
        {"section raises its own error", good_header + "notes:\r\n  note: \"x\"\r\n",
         [](ModelFile& f) { f.on_note = [](GKT_FileSection& s) { s.throw_error("Bad note"); }; },
         "Error occurred while reading file in section:\nnotes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path path = folder_ / "bad.txt";
        write_bytes(path, c.text);
        Model model;
        ModelFile file(model);
        // Cases without a setup hold an empty std::function, and calling that would throw.
        if (c.setup) c.setup(file);
        EXPECT_FALSE(file.read(path));
        EXPECT_EQ(file.get_error_text(), c.error);
    }
    Model model;
    ModelFile file(model);
    EXPECT_FALSE(file.read(folder_ / "missing.txt"));
    EXPECT_EQ(file.get_error_text(), "Could not open file for reading");
    // A folder gives the same answer as a missing file, not the text for a corrupt one.
    EXPECT_FALSE(file.read(folder_));
    EXPECT_EQ(file.get_error_text(), "Could not open file for reading");
}

// A plain GKT_SectionedFile registers no sections, so its file is the header line "$$$:" and an
// empty line. Its own read refuses that file as corrupt.
TEST_F(SectionedFileTest, DefaultHeaderWritesButNeverReads) {
    const fs::path path = folder_ / "default.txt";
    GKT_SectionedFile plain;
    ASSERT_TRUE(plain.write(path)) << plain.get_error_text();
    EXPECT_EQ(read_bytes(path), "$$$:\r\n\r\n");
    EXPECT_FALSE(plain.read(path));
    EXPECT_EQ(plain.get_error_text(),
              "Error reading file. The file maybe corrupt or in use by another application");
    EXPECT_EQ(plain.get_header_text(), "$$$");
    EXPECT_EQ(plain.get_version_number(), plat::parse_double(GetProgramVersionText(false).c_str()));
}

// By default only the first block of a name is exchanged. When repeats are allowed, the second
// exchange sees the lines of both blocks, and its lookup finds the first note again.
TEST_F(SectionedFileTest, RepeatedSectionReadOnceUnlessAllowed) {
    const fs::path path = folder_ / "twice.txt";
    write_bytes(path,
                "Model File:\r\n  version: 6\r\n\r\n"
                "notes:\r\n  note: \"first\"\r\n\r\n"
                "notes:\r\n  note: \"second\"\r\n\r\n");
    Model model;
    ModelFile once(model);
    ASSERT_TRUE(once.read(path)) << once.get_error_text();
    EXPECT_EQ(once.note_reads, 1);
    EXPECT_EQ(once.note, "first");

    ModelFile repeated(model);
    repeated.set_allow_repeated_sections(true);
    ASSERT_TRUE(repeated.read(path)) << repeated.get_error_text();
    EXPECT_EQ(repeated.note_reads, 2);
    // The lines of the second block are added and the lookup starts over.
    EXPECT_EQ(repeated.note_lines, (std::vector<std::string>{"  note: \"first\"", "  note: \"second\""}));
    EXPECT_EQ(repeated.note, "first");
}

// Whatever makes a write fail, the target has to keep its old bytes and no helper file may stay
// beside it. The same object has to be usable for another write afterwards.
TEST_F(SectionedFileTest, FailedWriteKeepsTheOldFile) {
    const fs::path path = folder_ / "model.txt";
    const std::string old_bytes = "old contents\r\n";
    struct Case {
        const char* name;
        std::function<void(ModelFile&)> setup;
        std::string error;
    };
    const Case cases[] = {
        {"handler answers false", [](ModelFile& f) { f.handler.fail = true; },
         "Data could not be written to file section 'model start'.\nFile writing canceled"},
        {"handler sets its own text",
         [](ModelFile& f) {
             f.handler.fail = true;
             f.handler.own_error = "No tools";
         },
         "No tools"},
        {"section raises", [](ModelFile& f) { f.on_note = [](GKT_FileSection& s) { s.throw_error("Bad"); }; },
         "Error occurred while reading file in section:\nnotes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Put back for each case, because the successful write at the end of the case before has
        // replaced it.
        write_bytes(path, old_bytes);
        Model model = sample_model();
        ModelFile file(model);
        c.setup(file);
        EXPECT_FALSE(file.write(path));
        EXPECT_EQ(file.get_error_text(), c.error);
        EXPECT_EQ(read_bytes(path), old_bytes);
        // The target is the only entry left, so the failed write has not left a partial file under
        // another name.
        EXPECT_EQ(folder_entries(), std::vector<std::string>{"model.txt"});
        // The next write registers again and succeeds.
        file.handler.fail = false;
        file.on_note = nullptr;
        EXPECT_TRUE(file.write(path));
        EXPECT_NE(read_bytes(path), old_bytes);
    }
}

// The expected message is built from the errno value and strerror, so it follows the wording of
// the system the test runs on.
TEST_F(SectionedFileTest, UnwritableTargetsGiveTheSystemMessage) {
    Model model;
    ModelFile file(model);
    EXPECT_FALSE(file.write(folder_ / "no such folder" / "model.txt"));
    EXPECT_EQ(file.get_error_text(), plat::format_c("The system returned the following error while trying to save "
                                                    "file:\n\n%s\n\nSystem Error Code:  %d\n",
                                                    std::strerror(ENOENT), ENOENT));
    // Root may write to a file whatever its permission bits say, so this half would fail under
    // that account and is passed over.
    if (::geteuid() != 0) {
        // The folder itself stays writable, so a rename over the file would be permitted. EACCES
        // is expected all the same: the permissions of the target count, not just those of its
        // folder.
        const fs::path path = folder_ / "read-only.txt";
        write_bytes(path, "keep\n");
        ::chmod(path.c_str(), 0444);
        EXPECT_FALSE(file.write(path));
        EXPECT_EQ(file.get_error_text(), plat::format_c("The system returned the following error while trying to save "
                                                        "file:\n\n%s\n\nSystem Error Code:  %d\n",
                                                        std::strerror(EACCES), EACCES));
        EXPECT_EQ(read_bytes(path), "keep\n");
    }
}

// Writing through a link has to change the file it points to. Simply renaming a new file onto the
// path would replace the link and lose the mode 0640.
TEST_F(SectionedFileTest, ReplacingKeepsPermissionsAndLinks) {
    const fs::path real = folder_ / "real.txt";
    const fs::path link = folder_ / "link.txt";
    write_bytes(real, "old\n");
    ::chmod(real.c_str(), 0640);
    fs::create_symlink(real, link);
    Model model;
    ModelFile file(model);
    ASSERT_TRUE(file.write(link)) << file.get_error_text();
    EXPECT_TRUE(fs::is_symlink(link));
    // Twelve characters are "Model File:" and the carriage return, enough to tell the new contents
    // from "old".
    EXPECT_EQ(read_bytes(real).substr(0, 12), "Model File:\r");
    struct stat st {};
    ASSERT_EQ(::stat(real.c_str(), &st), 0);
    // st_mode also holds the file type; the mask leaves the permission bits alone.
    EXPECT_EQ(st.st_mode & 0777, 0640u);
}

// Sections can also be registered from outside, without deriving a class, but they serve one
// exchange only and have to be registered again for the next.
TEST_F(SectionedFileTest, OwnerRegisteredSectionsLastOneExchange) {
    Model model = sample_model();
    GKT_SectionedFile file;
    ModelHandler handler(model);
    // Has to come before register_section: it prepares the object, so that the write uses the
    // sections added here.
    file.clear_sections(false);
    file.register_section(false, "Drawing Tools Start", "Drawing Tools End", &handler, -1);
    const fs::path path = folder_ / "tools.txt";
    ASSERT_TRUE(file.write(path));
    EXPECT_EQ(handler.calls, 1);
    EXPECT_NE(read_bytes(path).find("\r\nDrawing Tools Start:\r\n  title:"), std::string::npos);
    // Not prepared any more: the next write registers nothing of its own.
    ASSERT_TRUE(file.write(path));
    EXPECT_EQ(handler.calls, 1);
    EXPECT_EQ(read_bytes(path), "$$$:\r\n\r\n");
}

// In Windows-1252, DF is the sharp s and 80 the euro sign. They become C3 9F and E2 82 AC, so the
// strings in memory are UTF-8 like the title in sample_model.
TEST_F(SectionedFileTest, WindowsLinesAreConvertedOnReading) {
    const fs::path path = folder_ / "cp1252.txt";
    // The literal is split after \xDF because the following e is a hex digit and would be taken
    // into the escape.
    write_bytes(path, "Model File:\r\n  version: 6\r\n\r\nnotes:\r\n  note: \"Stra\xDF" "e \x80\"\r\n\r\n");
    Model model;
    ModelFile file(model);
    ASSERT_TRUE(file.read(path)) << file.get_error_text();
    EXPECT_EQ(file.note, "Stra\xC3\x9F" "e \xE2\x82\xAC");
}

// The five bytes that Windows-1252 leaves undefined are read as Windows reads
// them, as their C1 code points, and the same by every reader.
TEST_F(SectionedFileTest, WindowsBytesReadAsReadFirstLineReadsThem) {
    struct Case {
        const char* name;
        std::string byte;
        std::string utf8;
    };
    const Case cases[] = {
        {"0x81", "\x81", "\xC2\x81"},     {"0x8D", "\x8D", "\xC2\x8D"},     {"0x8F", "\x8F", "\xC2\x8F"},
        {"0x90", "\x90", "\xC2\x90"},     {"0x9D", "\x9D", "\xC2\x9D"},     {"euro", "\x80", "\xE2\x82\xAC"},
        {"z caron", "\x9E", "\xC5\xBE"}, {"sharp s", "\xDF", "\xC3\x9F"},
    };
    const fs::path line = folder_ / "line.txt";
    const fs::path path = folder_ / "windows.txt";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The byte is joined at run time, as the b after it would extend a hex escape in a
        // literal. ReadFirstLine and the section reader then get the same byte, and both have to
        // give c.utf8.
        write_bytes(line, "a" + c.byte + "b\r\nsecond\r\n");
        std::string first;
        ASSERT_TRUE(ReadFirstLine(line, first));
        EXPECT_EQ(first, "a" + c.utf8 + "b");
        write_bytes(path, "Model File:\r\n  version: 6\r\n\r\nnotes:\r\n  note: \"a" + c.byte + "b\"\r\n\r\n");
        Model model;
        ModelFile file(model);
        ASSERT_TRUE(file.read(path)) << file.get_error_text();
        EXPECT_EQ(file.note, "a" + c.utf8 + "b");
    }
}

// A user's save reaches the disk before it counts as done; an undo snapshot,
// written after every action, is whole after a crash of the program through
// its rename alone and does not wait.
TEST_F(SectionedFileTest, OnlyAUsersSaveWaitsForTheDisk) {
    const fs::path path = folder_ / "model.txt";
    Model model = sample_model();
    ModelFile file(model);

    // Only differences are compared, since earlier writes in the same process may have raised the
    // counter.
    long before = plat::fake::sync_count();
    ASSERT_TRUE(file.write(path, GKT_WriteKind::snapshot)) << file.get_error_text();
    EXPECT_EQ(plat::fake::sync_count(), before);
    const std::string snapshot = read_bytes(path);

    // Overwrites the snapshot, so the equal bytes further down can only come from the second
    // write.
    write_bytes(path, "old\r\n");
    before = plat::fake::sync_count();
    ASSERT_TRUE(file.write(path)) << file.get_error_text();
    // Syncing the file secures its contents; syncing the folder secures the directory entry that
    // the rename changed.
    EXPECT_EQ(plat::fake::sync_count(), before + 2) << "the file, then its folder";
    EXPECT_EQ(read_bytes(path), snapshot);
    EXPECT_EQ(folder_entries(), std::vector<std::string>{"model.txt"});
}
