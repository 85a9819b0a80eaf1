/*
 * Pins down helpers that take paths apart as text, look for, list and delete files, read a first
 * line and compute a checksum. The text cases are tables of literals run through a loop and touch
 * no disk. The disk cases share a fixture that makes a fresh temporary folder before a test and
 * removes it afterwards, so they can reuse file names without meeting each other's files. Failure
 * is checked beside success: a missing path gives false, zero or an empty list, not an exception.
 */
#include "framework/core/file_names.h"

#include <gtest/gtest.h>

#include <zlib.h>

#include <cstdlib>
#include <fstream>
#include <random>

namespace fs = std::filesystem;

namespace {

class FileNamesTest : public testing::Test {
protected:
    void SetUp() override {
        // mkdtemp overwrites the six X characters in place, so the pattern must be a writable
        // string that ends in them, and dir_ may be taken from it only after the call.
        std::string pattern = testing::TempDir() + "file_names_XXXXXX";
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
    }
    void TearDown() override {
        // The error_code overload reports a failed removal through ec instead of throwing, so
        // cleanup can't turn a passed test into a failed one.
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    // Makes the parent folders first, so "sub/deeper/d.fea" needs no setup. The temporary stream
    // is closed at the end of its statement, so the bytes are on file before the path is returned.
    // A second write to the same name replaces the content.
    fs::path write(const fs::path& relative, const std::string& bytes) {
        const fs::path path = dir_ / relative;
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    fs::path dir_;
};

}  // namespace

TEST(FileNames, PathTextTable) {
    struct Case {
        const char* path;
        const char* extension;
        const char* withoutExtension;
        const char* changedToFez;
        const char* fileName;
    };
    // The last dot counts even when it stands in a folder name: "C:\\data.old\\model" has
    // extension "old\\model" and changes to "C:\\data.fez". Without a dot the new extension is
    // appended, as in "dir/" to "dir/.fez", but an empty path stays empty.
    const Case cases[] = {
        {"C:\\data.old\\model", "old\\model", "C:\\data", "C:\\data.fez", "model"},
        {"C:\\models\\a.fea", "fea", "C:\\models\\a", "C:\\models\\a.fez", "a.fea"},
        {"/home/u/data.old/model", "old/model", "/home/u/data", "/home/u/data.fez", "model"},
        {"/home/u/models/a.fea", "fea", "/home/u/models/a", "/home/u/models/a.fez", "a.fea"},
        {"C:\\mixed/dir\\b.fea", "fea", "C:\\mixed/dir\\b", "C:\\mixed/dir\\b.fez", "b.fea"},
        {"a.fea", "fea", "a", "a.fez", "a.fea"},
        {"a", "", "a", "a.fez", "a"},
        {"ab", "", "ab", "ab.fez", "ab"},
        {"a.", "", "a", "a.fez", "a."},
        {"a.b.c", "c", "a.b", "a.b.fez", "a.b.c"},
        {".fea", "fea", "", ".fez", ".fea"},
        {"dir/", "", "dir/", "dir/.fez", ""},
        {".", "", "", ".fez", "."},
        {"", "", "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(GetFileExtension(c.path), c.extension);
        EXPECT_EQ(RemoveFileExtension(c.path), c.withoutExtension);
        EXPECT_EQ(ChangeFileExtension(c.path, "fez"), c.changedToFez);
        EXPECT_EQ(GetFileNameFromPath(c.path), c.fileName);
    }
}

TEST(FileNames, HasFileExtensionIgnoresCase) {
    EXPECT_TRUE(HasFileExtension("model.FEA", "fea"));
    EXPECT_TRUE(HasFileExtension("/a/model.fez", "FEZ"));
    EXPECT_FALSE(HasFileExtension("model.fea", "fez"));
    EXPECT_FALSE(HasFileExtension("model.fea.bak", "fea"));
    EXPECT_FALSE(HasFileExtension("model", "fea"));
    // A name without a dot has an empty extension, so asking for an empty one matches.
    EXPECT_TRUE(HasFileExtension("model", ""));
}

TEST(FileNames, LeadingLetterOfCode) {
    struct Case {
        const char* text;
        const char* letter;
    };
    // One leading character counts when nothing or just digits follow: "s01" gives "s", while
    // "ab1" and "s0a" give nothing. It need not be a letter, as "-5" shows, and a two-byte UTF-8
    // character is returned whole. That literal is split because "3" would otherwise join the hex
    // escape.
    const Case cases[] = {
        {"s01", "s"}, {"a", "a"},   {"Q7", "Q"},        {"12", ""},  {"ab1", ""},
        {"", ""},     {"s0a", ""},  {"\xc3\xa9" "3", "\xc3\xa9"}, {"-5", "-"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(LeadingLetterOfCode(c.text), c.letter);
    }
}

TEST_F(FileNamesTest, PathExistsForFilesAndFolders) {
    const fs::path file = write("f.txt", "x");
    EXPECT_TRUE(PathExists(file));
    EXPECT_TRUE(PathExists(dir_));
    EXPECT_FALSE(PathExists(dir_ / "missing"));
    // Looking below a regular file fails differently from a missing name, yet must also give
    // false.
    EXPECT_FALSE(PathExists(file / "below_a_file"));
}

TEST_F(FileNamesTest, DeleteFileIfExistsRemovesOnlyFiles) {
    const fs::path file = write("f.txt", "x");
    DeleteFileIfExists(file);
    EXPECT_FALSE(fs::exists(file));
    DeleteFileIfExists(file);  // already gone: nothing happens
    // The folder is empty on purpose: a plain remove would succeed on it, so its survival shows
    // that folders are left alone.
    fs::create_directory(dir_ / "empty.fea");
    DeleteFileIfExists(dir_ / "empty.fea");
    EXPECT_TRUE(fs::is_directory(dir_ / "empty.fea"));
}

TEST_F(FileNamesTest, FindFilesByExtensionSearchesSubfoldersAndAppends) {
    write("b.fea", "");
    write("a.FEA", "");
    write("sub/c.fea", "");
    write("sub/deeper/d.fea", "");
    write("sub/e.fez", "");
    write("f.fea.bak", "");
    fs::create_directories(dir_ / "folder.fea");

    // The entry already in the list must stay in front. The whole vector is compared, so the order
    // of the results is part of the rule.
    std::vector<fs::path> files{"kept"};
    FindFilesByExtension(dir_, "fea", files);
    const std::vector<fs::path> expected{"kept", dir_ / "a.FEA", dir_ / "b.fea", dir_ / "sub/c.fea",
                                         dir_ / "sub/deeper/d.fea"};
    EXPECT_EQ(files, expected);
}

TEST_F(FileNamesTest, FindFilesByExtensionInMissingFolderFindsNothing) {
    std::vector<fs::path> files;
    FindFilesByExtension(dir_ / "missing", "fea", files);
    EXPECT_TRUE(files.empty());
}

TEST_F(FileNamesTest, ReadFirstLine) {
    struct Case {
        const char* name;
        std::string bytes;
        bool ok;
        std::string line;
    };
    // An empty first line is a success with empty text, while an empty file is a failure. Bytes
    // that aren't valid UTF-8 are read as Windows-1252, so E9 becomes C3 A9 and 80 becomes E2 82
    // AC.
    const Case cases[] = {
        {"crlf", "first\r\nsecond\r\n", true, "first"},
        {"lf", "first\nsecond\n", true, "first"},
        {"no line end", "only", true, "only"},
        {"empty first line", "\r\nsecond", true, ""},
        {"empty file", "", false, ""},
        {"utf-8 kept", "caf\xc3\xa9\n", true, "caf\xc3\xa9"},
        {"windows-1252 read", "caf\xe9 \x80\r\n", true, "caf\xc3\xa9 \xe2\x82\xac"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path path = write("first_line.txt", c.bytes);
        std::string line = "untouched";
        EXPECT_EQ(ReadFirstLine(path, line), c.ok);
        if (c.ok) {
            EXPECT_EQ(line, c.line);
        }
    }
    std::string line = "untouched";
    EXPECT_FALSE(ReadFirstLine(dir_ / "missing.txt", line));
    EXPECT_FALSE(ReadFirstLine(dir_, line));
    EXPECT_EQ(line, "untouched");
}

TEST_F(FileNamesTest, FileCrc32OfSmallFiles) {
    EXPECT_EQ(FileCrc32(write("abc.txt", "abc")), 0x352441C2u);
    EXPECT_EQ(FileCrc32(write("empty.txt", "")), 0u);
    // Zero also stands for a missing file or a folder, so a caller can't tell these from an empty
    // file.
    EXPECT_EQ(FileCrc32(dir_ / "missing.txt"), 0u);
    EXPECT_EQ(FileCrc32(dir_), 0u);
    // Line ends and byte 26 count as the bytes they are.
    EXPECT_NE(FileCrc32(write("crlf.txt", "a\r\nb")), FileCrc32(write("lf.txt", "a\nb")));
    // A reader that stopped at byte 26 would see just "a" and give equal sums. The literal is
    // split because "b" is a hex digit.
    EXPECT_NE(FileCrc32(write("eof.txt", std::string("a\x1a" "b"))), FileCrc32(write("a.txt", "a")));
}

TEST_F(FileNamesTest, FileCrc32OfLargeFileEqualsZlib) {
    // The fixed seed gives the same bytes on each run, so a failure can be repeated.
    std::mt19937 random(7);
    std::string bytes(3 * 1024 * 1024 + 12345, '\0');
    for (char& b : bytes) b = static_cast<char>(random() & 0xff);
    // Line ends are planted 4099 bytes apart, so their place within a 4096-byte block shifts by
    // three each time. Any translation of them would change the sum.
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 4099) {
        bytes[i] = '\r';
        bytes[i + 1] = '\n';
    }
    bytes[1000] = '\x1a';
    const fs::path path = write("large.bin", bytes);
    const uLong expected =
        crc32(crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size()));
    EXPECT_EQ(FileCrc32(path), static_cast<std::uint32_t>(expected));
}
