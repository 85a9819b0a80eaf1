/*
 * Drives CFunctionFile through real files in a temporary folder and compares bytes, names, points
 * and error texts. Write and Read each wrap one open and one transfer on a CFunctionFile of their
 * own, so nothing passes between calls except through the file on disk. WriteText and ReadText go
 * round that class, to plant broken input and to see the exact bytes it wrote. The tests hold two
 * promises to callers: a failed read leaves their name and points alone, and a failed write leaves
 * the file that was there.
 */
#include "io/modelfile/function_file.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "model/objects/settings/user_defined_function.h"
#include "platform/testing/temp_folder.h"

namespace {

// Binary mode keeps each "\r\n" as it stands, since the tests compare line ends too. A file that
// cannot be opened gives an empty text, not an error.
std::string ReadText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Replaces what the file held. The stream is a temporary, closed at the end of the statement, so
// the bytes are out before the next call reads them.
void WriteText(const std::filesystem::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// Points keep the order given. Their third member is set to zeros, so that a function built here
// compares equal to one read from a file.
CUserDefinedFunction Function(std::initializer_list<std::pair<double, double>> points) {
    CUserDefinedFunction f;
    for (const auto& [x, y] : points) f.points.push_back({x, y, {0, 0, 0}});
    return f;
}

bool Write(const std::filesystem::path& path, const std::string& name, const CUserDefinedFunction& f,
           std::string* error = nullptr) {
    CFunctionFile file;
    // When Open fails, WriteFunction is not called, and the error text below is then the one Open
    // left. It is fetched on success too, while the object still exists.
    const bool written = file.Open(path, CFunctionFile::kWrite) && file.WriteFunction(name, f);
    if (error) *error = file.GetErrorText();
    return written;
}

// Reads into name and function; the error text when it fails.
std::string Read(const std::filesystem::path& path, std::string& name, CUserDefinedFunction& f) {
    // The empty string is the mark of success, so callers compare the result with "" and a failure
    // must come with a text.
    CFunctionFile file;
    if (!file.Open(path, CFunctionFile::kRead)) return file.GetErrorText();
    if (!file.ReadFunction(name, f)) return file.GetErrorText();
    return "";
}

constexpr const char* kHead = "KESSA - NORMAL/SHEAR FUNCTION FILE\r\nVERSION 1.0\r\n\r\nFUNCTION NAME: Clay\r\n\r\n";

}  // namespace

TEST(FunctionFile, WritesTheFormatAndReadsBackExactly) {
    TempFolder folder;
    // 0.1 + 0.2 is not the double nearest to 0.3: it takes 17 digits, 0.30000000000000004, to read
    // back as the same value, so a writer with fewer digits fails here. The -0.0 must come out as
    // a plain 0.
    const CUserDefinedFunction f = Function({{-10.5, 1e-7}, {0.1 + 0.2, 123456.789012345}, {500000.25, -0.0}});
    ASSERT_TRUE(Write(folder / "clay.fn5", "Silty clay", f));
    const std::string text = ReadText(folder / "clay.fn5");
    EXPECT_EQ(text,
              "KESSA - NORMAL/SHEAR FUNCTION FILE\r\nVERSION 1.0\r\n\r\nFUNCTION NAME: Silty clay\r\n\r\n"
              "  type: 5  num: 3\r\n"
              "   n: -10.5 s: 1e-07\r\n"
              "   n: 0.30000000000000004 s: 123456.789012345\r\n"
              "   n: 500000.25 s: 0\r\n");

    std::string name;
    CUserDefinedFunction back;
    ASSERT_EQ(Read(folder / "clay.fn5", name, back), "");
    EXPECT_EQ(name, "Silty clay");
    ASSERT_EQ(back.points.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(back.points[i].x, f.points[i].x);
        // The third point was -0.0 and reads back as 0; the two compare equal, so the lost sign
        // passes.
        EXPECT_EQ(back.points[i].y, f.points[i].y);
    }

    // Writing again gives the same bytes.
    ASSERT_TRUE(Write(folder / "again.fn5", "Silty clay", back));
    EXPECT_EQ(ReadText(folder / "again.fn5"), text);

    // No points: a count of 0, and an empty function back.
    ASSERT_TRUE(Write(folder / "empty.fn4", "None", CUserDefinedFunction()));
    // Starts with three points, so that reading the empty function has to clear them.
    back = f;
    ASSERT_EQ(Read(folder / "empty.fn4", name, back), "");
    EXPECT_EQ(name, "None");
    EXPECT_TRUE(back.points.empty());
}

TEST(FunctionFile, BadFilesChangeNeitherNameNorPoints) {
    TempFolder folder;
    struct Case {
        const char* name;
        std::string text;
        std::string message;
    };
    const Case cases[] = {
        {"lower-case header", "kessa - normal/shear function file\r\nVERSION 1.0\r\n",
         "bad.fn5, line 1: expected \"KESSA - NORMAL/SHEAR FUNCTION FILE\", found \"kessa - normal/shear function "
         "file\""},
        {"empty file", "", "bad.fn5, line 1: expected the header, found the end of the file"},
        {"no count line", std::string(kHead),
         "bad.fn5, line 6: expected the type and the number of points, found the end of the file"},
        {"type 4", std::string(kHead) + "  type: 4  num: 1\r\n   n: 1 s: 2\r\n",
         "bad.fn5, line 6: expected \"  type: 5  num: <number of points>\", found \"  type: 4  num: 1\""},
        {"no number", std::string(kHead) + "  type: 5  num: many\r\n",
         "bad.fn5, line 6: expected \"  type: 5  num: <number of points>\", found \"  type: 5  num: many\""},
        {"negative count", std::string(kHead) + "  type: 5  num: -2\r\n",
         "bad.fn5, line 6: expected a number of points of 0 or more, found -2"},
        {"count beyond the lines", std::string(kHead) + "  type: 5  num: 2000000000\r\n   n: 1 s: 2\r\n",
         "bad.fn5, line 8: expected point 2 of 2000000000, found the end of the file"},
        {"a point that does not parse", std::string(kHead) + "  type: 5  num: 2\r\n   n: 1 s: 2\r\n   n: 1 t: 2\r\n",
         "bad.fn5, line 8: expected \"   n: <x> s: <y>\" for point 2 of 2, found \"   n: 1 t: 2\""},
        {"a point that is not finite", std::string(kHead) + "  type: 5  num: 1\r\n   n: nan s: 2\r\n",
         "bad.fn5, line 7: expected finite numbers for point 1 of 1, found \"   n: nan s: 2\""},
        {"an infinite point", std::string(kHead) + "  type: 5  num: 1\r\n   n: 1 s: -inf\r\n",
         "bad.fn5, line 7: expected finite numbers for point 1 of 1, found \"   n: 1 s: -inf\""},
        {"a point of 1e999", std::string(kHead) + "  type: 5  num: 1\r\n   n: 1e999 s: 2\r\n",
         "bad.fn5, line 7: expected finite numbers for point 1 of 1, found \"   n: 1e999 s: 2\""},
        {"a carriage return inside a number", std::string(kHead) + "  type: 5  num: 1\r\n   n: 1\r5 s: 2\r\n",
         "bad.fn5, line 7: expected \"   n: <x> s: <y>\" for point 1 of 1, found \"   n: 1\r5 s: 2\""},
        {"a name line of another kind", "KESSA - NORMAL/SHEAR FUNCTION FILE\r\nVERSION 1.0\r\n\r\nFUNCTION: Clay\r\n",
         "bad.fn5, line 4: expected \"FUNCTION NAME: <name>\", found \"FUNCTION: Clay\""},
        {"a version line of another kind", "KESSA - NORMAL/SHEAR FUNCTION FILE\r\nFUNCTION NAME: Clay\r\n",
         "bad.fn5, line 2: expected \"VERSION <number>\", found \"FUNCTION NAME: Clay\""},
        {"a line out of place", "KESSA - NORMAL/SHEAR FUNCTION FILE\r\nVERSION 1.0\r\nFUNCTION NAME: Clay\r\n\r\n",
         "bad.fn5, line 3: expected an empty line, found \"FUNCTION NAME: Clay\""},
        {"a carriage return inside the name",
         "KESSA - NORMAL/SHEAR FUNCTION FILE\r\nVERSION 1.0\r\n\r\nFUNCTION NAME: Cl\ray\r\n\r\n  type: 5  num: 0\r\n",
         "bad.fn5, line 4: the function's name holds a carriage return"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteText(folder / "bad.fn5", c.text);
        std::string name = "Kept";
        CUserDefinedFunction f = Function({{1, 2}});
        // No expected message is empty, so a bad file that reads without an error fails here too.
        EXPECT_EQ(Read(folder / "bad.fn5", name, f), c.message);
        EXPECT_EQ(name, "Kept");
        EXPECT_EQ(f, Function({{1, 2}}));
    }

    // LF line ends and a missing last line end read as well.
    WriteText(folder / "lf.fn5",
              "KESSA - NORMAL/SHEAR FUNCTION FILE\nVERSION 1.0\n\nFUNCTION NAME: Sand\n\n"
              "  type: 5  num: 1\n   n: 3 s: 4");
    std::string name;
    CUserDefinedFunction f;
    ASSERT_EQ(Read(folder / "lf.fn5", name, f), "");
    EXPECT_EQ(name, "Sand");
    EXPECT_EQ(f, Function({{3, 4}}));
}

// The name is what follows "FUNCTION NAME:" and its blank: cut after the
// prefix, never inside a character, whatever the file's encoding.
TEST(FunctionFile, TheNameIsCutAfterItsPrefixOnly) {
    TempFolder folder;
    struct Case {
        const char* name;
        std::string line;
        std::string read;
    };
    // Names come out as UTF-8. The byte FF cannot occur in UTF-8, so that line is taken as
    // Windows-1252, where it is the character that UTF-8 writes as C3 BF. At most one blank is cut
    // after the prefix: of the two before "two", the second stays in the name.
    const Case cases[] = {
        {"the prefix without its blank, then a two-byte character", "FUNCTION NAME:\xC3\xBF", "\xC3\xBF"},
        {"a two-byte character after the blank", "FUNCTION NAME: \xC3\xBF clay", "\xC3\xBF clay"},
        {"a Windows-1252 line", "FUNCTION NAME: \xFF", "\xC3\xBF"},
        {"a lone UTF-8 lead byte, taken as Windows-1252", "FUNCTION NAME: a\xC3", "a\xC3\x83"},
        {"a name with its own leading blank", "FUNCTION NAME:  two", " two"},
        {"no name", "FUNCTION NAME:", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteText(folder / "f.fn5", "KESSA - NORMAL/SHEAR FUNCTION FILE\r\nVERSION 1.0\r\n\r\n" + c.line +
                                        "\r\n\r\n  type: 5  num: 1\r\n   n: 1 s: 2\r\n");
        // Not empty, so that the case without a name shows that reading sets the name to empty.
        std::string name = "Kept";
        CUserDefinedFunction f;
        ASSERT_EQ(Read(folder / "f.fn5", name, f), "");
        EXPECT_EQ(name, c.read);
        // And back again as it was read.
        ASSERT_TRUE(Write(folder / "again.fn5", name, f));
        std::string again;
        ASSERT_EQ(Read(folder / "again.fn5", again, f), "");
        // Names are compared here, not bytes: the writer puts a blank after the prefix, which the
        // first case's line did not have.
        EXPECT_EQ(again, c.read);
    }
}

TEST(FunctionFile, AFailedWriteLeavesTheOldFile) {
    TempFolder folder;
    WriteText(folder / "old.fn5", "old");
    std::string error;
    EXPECT_FALSE(Write(folder / "old.fn5", "Bad", Function({{1, std::nan("")}}), &error));
    // Points are counted from 1 in the message, though they are indexed from 0.
    EXPECT_EQ(error, "Point 1 of the function is not a finite number");
    EXPECT_EQ(ReadText(folder / "old.fn5"), "old");
    // The folder does not exist, so the file cannot be made. The test asks for some error text,
    // without fixing its words.
    EXPECT_FALSE(Write(folder / "no folder" / "f.fn5", "F", Function({{1, 2}}), &error));
    EXPECT_FALSE(error.empty());

    // Written with the file open for reading: refused.
    CFunctionFile file;
    // The file holds just "old", yet it must open: the header is a matter for ReadFunction, not
    // for Open.
    ASSERT_TRUE(file.Open(folder / "old.fn5", CFunctionFile::kRead));
    EXPECT_FALSE(file.WriteFunction("F", Function({{1, 2}})));
    EXPECT_EQ(file.GetErrorText(), "No function file is open for writing");
}
