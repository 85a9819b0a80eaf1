/*
 * Checks CTokenFile from two sides: through its own reading calls and through the raw bytes on
 * disk. The file under test holds an eleven-byte text, a four-byte directory offset, the section
 * payloads from byte 15 and then the directory, with integers stored low byte first. Small helpers
 * build or decode those bytes without the class, so a mistake made alike in its writer and its
 * reader would still show. Each test works in a folder of its own, and several list that folder
 * afterwards to prove that no temporary stayed behind. Writes that the file system must refuse run
 * in a forked child.
 */
#include "framework/core/token_file.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<unsigned char>;

// Stream buffer iterators copy the bytes unformatted, so whitespace and zero bytes survive. A file
// that cannot be opened gives an empty vector, just as an empty file does.
Bytes read_bytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Replaces the whole file. The stream closes on return, so a CTokenFile opened next sees all the
// bytes.
void write_raw(const fs::path& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Stores the value low byte first whatever the host's byte order is: 36 becomes 24 00 00 00 and
// -20 becomes EC FF FF FF in hex. The shifts work on the unsigned copy, so a negative value brings
// in no sign bits of its own.
void append_int(Bytes& bytes, std::int32_t value) {
    const auto u = static_cast<std::uint32_t>(value);
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<unsigned char>(u >> (8 * i)));
}

void append_text(Bytes& bytes, const std::string& text) { bytes.insert(bytes.end(), text.begin(), text.end()); }

// The inverse of append_int.
std::int32_t int_at(const Bytes& bytes, std::size_t at) {
    std::uint32_t u = 0;
    // at() throws when fewer than four bytes are left, so a file that came out too short fails the
    // test instead of giving a made-up number.
    for (int i = 0; i < 4; ++i) u |= std::uint32_t{bytes.at(at + i)} << (8 * i);
    return static_cast<std::int32_t>(u);
}

// The defaulted comparison goes member by member, which lets a test compare a whole decoded
// directory with a literal list in one EXPECT_EQ.
struct DirectoryEntry {
    std::int32_t offset;
    std::string name;
    friend bool operator==(const DirectoryEntry&, const DirectoryEntry&) = default;
};

// The directory as the bytes say, independently of the class.
std::vector<DirectoryEntry> raw_directory(const Bytes& bytes) {
    // The four bytes after the eleven-byte text say where the directory starts, 36 for the file of
    // write_two_sections. The input must be a complete file, since offsets and name lengths are
    // followed as they stand.
    std::size_t at = static_cast<std::size_t>(int_at(bytes, 11));
    const std::int32_t count = int_at(bytes, at);
    at += 4;
    std::vector<DirectoryEntry> entries;
    for (std::int32_t i = 0; i < count; ++i) {
        const std::int32_t offset = int_at(bytes, at);
        const std::int32_t length = int_at(bytes, at + 4);
        entries.push_back({offset, std::string(bytes.begin() + at + 8, bytes.begin() + at + 8 + length)});
        // An entry is the offset, the name length and the name without a terminator, so "Nodes"
        // takes 4 + 4 + 5 = 13 bytes.
        at += 8 + static_cast<std::size_t>(length);
    }
    return entries;
}

// The exit code of write(), run in a child whose files may not grow beyond
// 64 KiB: the size limit is per process.
template <class Write>
int exit_code_with_size_limit(Write write) {
    // Only the child lowers its limit, so the test process can go on writing large files. What the
    // child does to files on disk stays visible to the parent.
    const pid_t child = ::fork();
    if (child == 0) {
        // By default SIGXFSZ kills a process that writes past its limit. Ignored, it lets the
        // write fail with an error that the class can report. The child then ends with _exit,
        // which skips the exit handlers and stream buffers inherited from the test process.
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{64 * 1024, 64 * 1024};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        ::_exit(write());
    }
    int status = 0;
    // A failed fork, a failed wait and a child killed by a signal all give -1, which the callers'
    // expected 0 cannot match.
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

// Gives each test an empty folder and removes it afterwards.
class TokenFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test name together keep tests apart that run at the same time in
        // separate processes.
        folder_ = fs::temp_directory_path() /
                  ("quarvel-token-" + std::to_string(::getpid()) + "-" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A run that crashed before TearDown may have left a folder of the same name, and its
        // files would upset the checks of folder_names().
        fs::remove_all(folder_);
        fs::create_directories(folder_);
    }
    void TearDown() override { fs::remove_all(folder_); }

    fs::path file(const char* name) const { return folder_ / name; }

    // Only the given files are left in the folder (no temporary files).
    std::vector<std::string> folder_names() const {
        std::vector<std::string> names;
        // The order of a directory_iterator is unspecified, so the names are sorted before a test
        // compares them with a list.
        for (const auto& e : fs::directory_iterator(folder_)) names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    // Sections "Nodes" (int 7, double 1.5) and "Elements" (short -2, byte 'x', string "ab").
    void write_two_sections(const fs::path& path, unsigned flags = CTokenFile::mode_create) {
        // The sizes here are built into many tests: "Nodes" takes 4 + 8 = 12 bytes from 15,
        // "Elements" takes 2 + 1 + (4 + 2) = 9 bytes from 27, and the directory starts at 36.
        // Changing a value means changing those numbers too.
        CTokenFile f;
        // ASSERT_TRUE returns from the enclosing function, which must therefore be void. It ends
        // this helper, not the test that called it.
        ASSERT_TRUE(f.open(path, flags));
        f.begin_section("Nodes");
        f.write_int(7);
        f.write_double(1.5);
        f.begin_section("Elements");
        f.write_short(-2);
        f.write_byte('x');
        f.write_string("ab");
        ASSERT_TRUE(f.close()) << f.error();
    }

    fs::path folder_;
};

}  // namespace

// Pins the layout byte for byte, so that a change which the class could still read back itself
// does not go unnoticed.
TEST_F(TokenFileTest, WritesTheDocumentedByteLayout) {
    write_two_sections(file("a.bin"));
    Bytes expected;
    append_text(expected, "ZPTOKENFILE");
    // The directory offset: a header of 11 + 4 = 15 bytes and payloads of 12 and 9 make 36.
    append_int(expected, 15 + 12 + 9);
    append_int(expected, 7);
    // 1.5 as an IEEE double is 3FF8000000000000 in hex, stored low byte first.
    const Bytes one_and_a_half = {0, 0, 0, 0, 0, 0, 0xF8, 0x3F};
    expected.insert(expected.end(), one_and_a_half.begin(), one_and_a_half.end());
    // The short -2 is FFFE in hex, low byte first, and the single byte follows without padding.
    expected.insert(expected.end(), {0xFE, 0xFF, 'x'});
    append_int(expected, 2);
    append_text(expected, "ab");
    // The directory starts here with its count of two, followed by offset, name length and name
    // for each section.
    append_int(expected, 2);
    append_int(expected, 15);
    append_int(expected, 5);
    append_text(expected, "Nodes");
    append_int(expected, 27);
    append_int(expected, 8);
    append_text(expected, "Elements");
    EXPECT_EQ(read_bytes(file("a.bin")), expected);
}

// With no payload the directory directly follows the header, so its offset is 15 and the file is
// 19 bytes long.
TEST_F(TokenFileTest, FileWithoutSectionsIsHeaderAndZeroCount) {
    CTokenFile f;
    ASSERT_TRUE(f.open(file("empty.bin"), CTokenFile::mode_create));
    ASSERT_TRUE(f.close());
    Bytes expected;
    append_text(expected, "ZPTOKENFILE");
    append_int(expected, 15);
    append_int(expected, 0);
    EXPECT_EQ(read_bytes(file("empty.bin")), expected);

    // The same object opens again after close(). A file without sections is valid to read, and
    // only the search in it fails.
    ASSERT_TRUE(f.open(file("empty.bin"), CTokenFile::mode_read)) << f.error();
    EXPECT_FALSE(f.seek_section("Nodes", true));
}

// Writes the extremes of each type once and reads them back twice, straight from the file and from
// a section loaded into memory, since both ways must give the same values.
TEST_F(TokenFileTest, ReadsBackEveryValueTypeFromFileAndFromLoadedSection) {
    const Bytes raw = {0, 1, 2, 250, 255};
    {
        CTokenFile f;
        // The additional flag bits must not keep the file from opening for writing.
        ASSERT_TRUE(f.open(file("v.bin"), CTokenFile::mode_create | 0x1000 | 0x20));
        f.begin_section("Values");
        f.write_byte(1);
        f.write_byte('\xff');
        f.write_short(-32768);
        f.write_int(-2147483647 - 1);
        f.write_double(-1.25e-300);
        f.write_string("");
        f.write_string("Restraints \xc3\xa9");
        f.write_bytes(raw.data(), raw.size());
        ASSERT_TRUE(f.close()) << f.error();
    }
    for (bool load : {false, true}) {
        SCOPED_TRACE(load ? "loaded" : "from the file");
        CTokenFile f;
        ASSERT_TRUE(f.open(file("v.bin"), CTokenFile::mode_read)) << f.error();
        ASSERT_TRUE(f.seek_section("Values", load));
        // read_byte accepts a bool as well as a char, and the stored byte 1 must come back as
        // true.
        bool flag = false;
        char byte = 0;
        std::int16_t s = 0;
        std::int32_t i = 0;
        double d = 0;
        // Starts with text in it to show that reading an empty string clears the old content.
        std::string empty = "was here", text;
        Bytes back(raw.size());
        EXPECT_TRUE(f.read_byte(flag) && flag);
        EXPECT_TRUE(f.read_byte(byte));
        EXPECT_EQ(byte, '\xff');
        EXPECT_TRUE(f.read_short(s));
        EXPECT_EQ(s, -32768);
        EXPECT_TRUE(f.read_int(i));
        EXPECT_EQ(i, -2147483647 - 1);
        EXPECT_TRUE(f.read_double(d));
        EXPECT_EQ(d, -1.25e-300);
        EXPECT_TRUE(f.read_string(empty));
        EXPECT_EQ(empty, "");
        EXPECT_TRUE(f.read_string(text));
        EXPECT_EQ(text, "Restraints \xc3\xa9");
        EXPECT_EQ(f.read(back.data(), back.size()), raw.size());
        EXPECT_EQ(back, raw);
    }
    // The empty text is a length of four zero bytes.
    const Bytes bytes = read_bytes(file("v.bin"));
    // The length of the empty text follows the header, two single bytes, a short, an int and a
    // double, at 15 + 1 + 1 + 2 + 4 + 8 = 31.
    EXPECT_EQ(int_at(bytes, 15 + 1 + 1 + 2 + 4 + 8), 0);
}

// A search goes on from the section found last, so repeated calls with one name visit its sections
// in turn: here 1, then 2, then 1 again. The section between them must be passed over.
TEST_F(TokenFileTest, SectionsOfOneNameAreFoundInFileOrderAndWrapAround) {
    {
        CTokenFile f;
        ASSERT_TRUE(f.open(file("dup.bin"), CTokenFile::mode_create));
        f.begin_section("mesh exists");
        f.write_int(1);
        f.begin_section("Nodes");
        f.write_int(99);
        f.begin_section("mesh exists");
        f.write_int(2);
        ASSERT_TRUE(f.close());
    }
    CTokenFile f;
    ASSERT_TRUE(f.open(file("dup.bin"), CTokenFile::mode_read));
    std::int32_t value = 0;
    ASSERT_TRUE(f.seek_section("mesh exists", false));
    ASSERT_TRUE(f.read_int(value));
    EXPECT_EQ(value, 1);
    // A miss leaves the found section as it was.
    EXPECT_FALSE(f.seek_section("Mesh Exists", false));
    // Finds the second section although a failed search came between. Had the miss reset the
    // position, this would read 1 again. The miss also shows that names are compared with regard
    // to case.
    ASSERT_TRUE(f.seek_section("mesh exists", true));
    ASSERT_TRUE(f.read_int(value));
    EXPECT_EQ(value, 2);
    ASSERT_TRUE(f.seek_section("mesh exists", false));
    ASSERT_TRUE(f.read_int(value));
    EXPECT_EQ(value, 1);
}

TEST_F(TokenFileTest, FindsEachOfManySectionsInAnyOrder) {
    constexpr int count = 2000;
    {
        CTokenFile f;
        ASSERT_TRUE(f.open(file("many.bin"), CTokenFile::mode_create));
        for (int i = 0; i < count; ++i) {
            f.begin_section("Stage " + std::to_string(i));
            f.write_int(i);
        }
        ASSERT_TRUE(f.close());
    }
    CTokenFile f;
    ASSERT_TRUE(f.open(file("many.bin"), CTokenFile::mode_read));
    // Runs backwards from 1999 in steps of 7, so the next section always lies before the last one
    // found. As 7 is odd, the parity of i changes each time and loaded and unloaded searches
    // alternate.
    for (int i = count - 1; i >= 0; i -= 7) {
        std::int32_t value = -1;
        ASSERT_TRUE(f.seek_section("Stage " + std::to_string(i), i % 2 == 0));
        ASSERT_TRUE(f.read_int(value));
        EXPECT_EQ(value, i);
    }
}

// The directory stores no payload lengths, so a loaded section ends where the next begins. The
// last one has no next and takes in the directory as well.
TEST_F(TokenFileTest, LoadedLastSectionRunsToTheEndOfTheFile) {
    write_two_sections(file("a.bin"));
    const std::size_t file_size = read_bytes(file("a.bin")).size();
    CTokenFile f;
    ASSERT_TRUE(f.open(file("a.bin"), CTokenFile::mode_read));
    ASSERT_TRUE(f.seek_section("Elements", true));
    // The file is 69 bytes long and "Elements" starts at 27, which leaves 42 bytes: 9 of payload
    // and 33 of directory.
    std::vector<char> all(file_size - 27);
    EXPECT_EQ(f.read(all.data(), all.size()), all.size());
    char extra;
    EXPECT_FALSE(f.read_byte(extra));

    // A reader of its own values sees no difference.
    ASSERT_TRUE(f.seek_section("Elements", true));
    std::int16_t s = 0;
    char byte = 0;
    std::string text;
    EXPECT_TRUE(f.read_short(s) && f.read_byte(byte) && f.read_string(text));
    EXPECT_EQ(text, "ab");
}

// A read that asks for more than the loaded section holds must fail as a whole and leave the
// position alone, so that a smaller read can still follow.
TEST_F(TokenFileTest, ShortReadFromLoadedSectionConsumesNothing) {
    {
        CTokenFile f;
        ASSERT_TRUE(f.open(file("short.bin"), CTokenFile::mode_create));
        f.begin_section("Three");
        f.write_bytes("abc", 3);
        f.begin_section("Lying length");
        // Written as a plain int, this is later read as the length of a string that has just two
        // bytes behind it.
        f.write_int(0x7fffffff);
        f.write_bytes("xy", 2);
        // Even an empty section gets a directory entry. This one ends "Lying length" after its six
        // bytes when that is loaded.
        f.begin_section("End");
        ASSERT_TRUE(f.close());
    }
    CTokenFile f;
    ASSERT_TRUE(f.open(file("short.bin"), CTokenFile::mode_read));
    ASSERT_TRUE(f.seek_section("Three", true));
    std::int32_t i = 0;
    char c = 0;
    EXPECT_FALSE(f.read_int(i));
    char four[4];
    EXPECT_EQ(f.read(four, 4), 0u);
    // Still the first byte: neither the four-byte int nor the four-byte read moved past any of the
    // three bytes.
    EXPECT_TRUE(f.read_byte(c));
    EXPECT_EQ(c, 'a');

    // A corrupt length is refused without reserving memory for it.
    for (bool load : {true, false}) {
        std::string text = "old";
        ASSERT_TRUE(f.seek_section("Lying length", load));
        EXPECT_FALSE(f.read_string(text));
        EXPECT_EQ(text, "");
    }
}

// The new payload takes the place of the old directory, and a new directory is written behind it.
// The old sections keep their offsets.
TEST_F(TokenFileTest, AppendAddsSectionsAfterTheOldPayloads) {
    write_two_sections(file("a.bin"));
    const std::int32_t old_directory = int_at(read_bytes(file("a.bin")), 11);
    {
        CTokenFile f;
        ASSERT_TRUE(f.open(file("a.bin"), CTokenFile::mode_append)) << f.error();
        EXPECT_EQ(f.mode(), CTokenFile::writing);
        f.begin_section("mesh exists");
        f.write_byte(1);
        ASSERT_TRUE(f.close()) << f.error();
    }
    const Bytes bytes = read_bytes(file("a.bin"));
    const std::vector<DirectoryEntry> expected = {{15, "Nodes"}, {27, "Elements"}, {old_directory, "mesh exists"}};
    EXPECT_EQ(raw_directory(bytes), expected);
    // The added section is one byte long, so the directory moves from 36 to 37.
    EXPECT_EQ(int_at(bytes, 11), old_directory + 1);

    CTokenFile f;
    ASSERT_TRUE(f.open(file("a.bin"), CTokenFile::mode_read)) << f.error();
    std::int32_t nodes = 0;
    bool exists = false;
    EXPECT_TRUE(f.seek_section("Nodes", true) && f.read_int(nodes));
    EXPECT_EQ(nodes, 7);
    EXPECT_TRUE(f.seek_section("mesh exists", false) && f.read_byte(exists));
    EXPECT_TRUE(exists);
    EXPECT_EQ(folder_names(), std::vector<std::string>{"a.bin"});
}

// A failed open must give the same reason through its argument and through error(), leave the
// object not open and create nothing on disk.
TEST_F(TokenFileTest, OpenFailsWithReasonAndWritesNothing) {
    write_two_sections(file("a.bin"));
    struct Case {
        const char* name;
        fs::path path;
        unsigned flags;
        const char* reason;
    };
    const Case cases[] = {
        {"read missing", file("none.bin"), CTokenFile::mode_read, "cannot open for reading"},
        {"append missing", file("none.bin"), CTokenFile::mode_append, "cannot open for appending"},
        {"create in missing folder", folder_ / "no" / "a.bin", CTokenFile::mode_create, "cannot create"},
        {"read a folder", folder_, CTokenFile::mode_read, "not a regular file"},
        {"unknown mode", file("a.bin"), 2, "open mode 2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CTokenFile f;
        std::string error;
        EXPECT_FALSE(f.open(c.path, c.flags, &error));
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        EXPECT_EQ(error, f.error());
        EXPECT_EQ(f.mode(), CTokenFile::not_open);
        // Without an open file a write is refused, while close() succeeds because nothing is left
        // to finish.
        EXPECT_FALSE(f.write_int(1));
        EXPECT_TRUE(f.close());
    }
    EXPECT_EQ(folder_names(), std::vector<std::string>{"a.bin"});
}

// The folder stays writable, so replacing the file by a rename would work in spite of its own
// permissions. The refusal therefore has to come from open().
TEST_F(TokenFileTest, ReadOnlyFileIsNotReplaced) {
    // Permission bits do not stop root, so the test would fail there for no fault of the class.
    if (::geteuid() == 0) GTEST_SKIP() << "root may write any file";
    write_two_sections(file("a.bin"));
    ::chmod(file("a.bin").c_str(), 0444);
    const Bytes old = read_bytes(file("a.bin"));
    for (unsigned mode : {CTokenFile::mode_create, CTokenFile::mode_append}) {
        CTokenFile f;
        EXPECT_FALSE(f.open(file("a.bin"), mode));
        EXPECT_NE(f.error().find("cannot open for writing"), std::string::npos) << f.error();
    }
    EXPECT_EQ(read_bytes(file("a.bin")), old);
}

// Each case harms one thing in a good file of 69 bytes whose directory starts at 36. Reading and
// appending must both refuse it, name the file and the reason, and leave its bytes alone.
TEST_F(TokenFileTest, RefusesDamagedFiles) {
    write_two_sections(file("good.bin"));
    const Bytes good = read_bytes(file("good.bin"));
    const std::size_t d = static_cast<std::size_t>(int_at(good, 11));

    // Returns a copy of the good file with one int replaced. Offset 11 is the directory offset, d
    // the section count, d + 4 the first section's offset and d + 8 its name length.
    auto patched = [&](std::size_t at, std::int32_t value) {
        Bytes b = good;
        for (int i = 0; i < 4; ++i) b[at + i] = static_cast<unsigned char>(static_cast<std::uint32_t>(value) >> (8 * i));
        return b;
    };
    auto cut = [&](std::size_t size) { return Bytes(good.begin(), good.begin() + static_cast<long>(size)); };
    Bytes foreign = good;
    foreign[10] = 'X';
    // Only the header is kept. The stored offset is 36, which fits in its lowest byte, so clearing
    // byte 11 makes the whole offset zero.
    Bytes unclosed = cut(15);
    unclosed[11] = 0;

    struct Case {
        const char* name;
        Bytes bytes;
        const char* reason;
    };
    const Case cases[] = {
        {"empty", {}, "is empty"},
        {"cut in the magic text", cut(9), "truncated in its header"},
        {"cut in the offset", cut(13), "truncated in its header"},
        {"foreign magic text", foreign, "is not a token file"},
        {"never closed", unclosed, "has no directory"},
        {"directory beyond the end", patched(11, 100000), "directory offset 100000 lies outside the file"},
        {"directory inside the header", patched(11, 3), "directory offset 3 lies outside"},
        {"negative directory offset", patched(11, -20), "lies outside the file"},
        {"huge count", patched(d, 0x7fffffff), "sections cannot fit"},
        {"negative count", patched(d, -1), "sections cannot fit"},
        {"directory cut short", cut(good.size() - 3), "a name of 8 bytes does not fit"},
        {"section before the header", patched(d + 4, 4), "section offset 4 lies outside the payloads"},
        {"section beyond the directory", patched(d + 4, static_cast<std::int32_t>(d) + 1), "lies outside the payloads"},
        {"sections out of order", patched(d + 4, 30), "section offset 27 lies before the previous one (30)"},
        {"huge name length", patched(d + 8, 0x7ffffff0), "does not fit in the file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        write_raw(file("bad.bin"), c.bytes);
        for (unsigned mode : {CTokenFile::mode_read, CTokenFile::mode_append}) {
            CTokenFile f;
            EXPECT_FALSE(f.open(file("bad.bin"), mode));
            EXPECT_NE(f.error().find(c.reason), std::string::npos) << f.error();
            EXPECT_NE(f.error().find("bad.bin"), std::string::npos) << f.error();
            EXPECT_EQ(f.mode(), CTokenFile::not_open);
            EXPECT_FALSE(f.seek_section("Nodes", true));
            EXPECT_TRUE(f.close());
        }
        EXPECT_EQ(read_bytes(file("bad.bin")), c.bytes);
    }
    EXPECT_EQ(folder_names(), (std::vector<std::string>{"bad.bin", "good.bin"}));
}

// Through a temporary, the old file stays complete until close() succeeds. Neither an object
// destroyed while open nor a refused write may change it or leave another file beside it.
TEST_F(TokenFileTest, UnclosedOrFailedWriteLeavesTheOldFile) {
    write_two_sections(file("a.bin"));
    ::chmod(file("a.bin").c_str(), 0640);
    const Bytes old = read_bytes(file("a.bin"));
    for (unsigned mode : {CTokenFile::mode_create, CTokenFile::mode_append}) {
        CTokenFile f;
        ASSERT_TRUE(f.open(file("a.bin"), mode));
        f.begin_section("Nodes");
        // The object goes out of scope without close(), and its destructor has to drop the
        // unfinished file.
        f.write_int(1);
    }
    EXPECT_EQ(read_bytes(file("a.bin")), old);
    EXPECT_EQ(folder_names(), std::vector<std::string>{"a.bin"});

    // A write that the file system refuses is reported by close() and goes nowhere.
    EXPECT_EQ(exit_code_with_size_limit([&] {
        CTokenFile f;
        if (!f.open(file("a.bin"), CTokenFile::mode_create)) return 10;
        // 1 MiB is sixteen times the child's limit of 64 KiB, so the file system must refuse part
        // of it.
        const std::vector<char> big(1 << 20, 'm');
        f.begin_section("Nodes");
        const bool wrote = f.write_bytes(big.data(), big.size());
        // A failure sticks: this small write must fail too, and so must close(). Otherwise a file
        // with a gap could replace the old one.
        const bool later = f.write_int(1);
        std::string error;
        const bool closed = f.close(&error);
        // The different exit codes tell in the parent's failure message which step went wrong.
        if (wrote || later || closed) return 11;
        if (error.find("write failed") == std::string::npos || error != f.error()) return 12;
        return 0;
    }), 0);
    EXPECT_EQ(read_bytes(file("a.bin")), old);
    EXPECT_EQ(folder_names(), std::vector<std::string>{"a.bin"});

    // A successful rewrite replaces the file and keeps its permissions.
    write_two_sections(file("a.bin"));
    struct stat st {};
    ASSERT_EQ(::stat(file("a.bin").c_str(), &st), 0);
    // The mask drops the file type bits. 0640 was set before the first rewrite, so the new file
    // must have taken it over from the old one.
    EXPECT_EQ(st.st_mode & 0777, 0640u);
}

// Written in place (an undo snapshot's mesh file), a file has the bytes of a
// file written through a temporary, over a longer old file too, and leaves
// no temporary; one abandoned or refused by the file system leaves no half
// file: a file it made goes, one that was there is emptied.
TEST_F(TokenFileTest, InPlaceWriteHasTheSameBytesAndAFailedOneLeavesNoHalfFile) {
    write_two_sections(file("through.bin"));
    // 200000 bytes against the 69 written next: if the old file were not shortened, its tail would
    // still be there in the comparison.
    write_raw(file("in_place.bin"), Bytes(200000, 'o'));
    const unsigned in_place = CTokenFile::mode_create | CTokenFile::write_in_place;
    write_two_sections(file("in_place.bin"), in_place);
    write_two_sections(file("new.bin"), in_place);
    EXPECT_EQ(read_bytes(file("in_place.bin")), read_bytes(file("through.bin")));
    EXPECT_EQ(read_bytes(file("new.bin")), read_bytes(file("through.bin")));
    EXPECT_EQ(folder_names(), (std::vector<std::string>{"in_place.bin", "new.bin", "through.bin"}));

    // The first file exists already and the second does not, which covers both outcomes of a write
    // dropped without close().
    for (const char* name : {"in_place.bin", "made.bin"}) {
        CTokenFile f;
        ASSERT_TRUE(f.open(file(name), in_place));
        f.begin_section("Nodes");
        f.write_int(1);
    }
    EXPECT_EQ(read_bytes(file("in_place.bin")), Bytes());
    // The list shows that "in_place.bin" is still there, though empty, and that "made.bin" is
    // gone.
    EXPECT_EQ(folder_names(), (std::vector<std::string>{"in_place.bin", "new.bin", "through.bin"}));

    EXPECT_EQ(exit_code_with_size_limit([&] {
        CTokenFile f;
        if (!f.open(file("new.bin"), in_place)) return 10;
        const std::vector<char> big(1 << 20, 'm');
        f.begin_section("Nodes");
        f.write_bytes(big.data(), big.size());
        // A close() that reports success gives 11 and fails the test. The limit of 64 KiB makes
        // the write of 1 MiB fail before it.
        return f.close() ? 11 : 0;
    }), 0);
    EXPECT_EQ(read_bytes(file("new.bin")), Bytes());
}
