/*
 * Checks the temporary names made from the time of day and the files that reserve them. A name is
 * nine digits, and MakeUniqueTempFileName moves on by a millisecond until it can create a file for
 * each requested extension. Since the files themselves are the reservation, the tests look at the
 * folder as well as at the returned name. The fixture works in a scratch folder that is removed
 * after each test.
 */
#include "framework/core/temp_names.h"

#include <stdlib.h>
#include <sys/stat.h>

#include <fstream>
#include <string>

#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

class TempNamesTest : public testing::Test {
protected:
    void SetUp() override {
        std::string pattern = testing::TempDir() + "temp_names_XXXXXX";
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        scratch_ = pattern;
        // Neither of the two levels below scratch_ exists yet, so the code under test has to
        // create both.
        folder_ = scratch_ / "Quarvel 6.0" / "temp";
    }
    void TearDown() override { fs::remove_all(scratch_); }

    // Appends with += because / would put a separator between the name and its extension.
    fs::path file(const fs::path& name, const std::string& extension) const {
        fs::path p = name;
        p += "." + extension;
        return p;
    }

    fs::path scratch_;
    fs::path folder_;
};

// The digits are two each for hour, minute and second and three for the millisecond: {1, 2, 3, 4}
// gives 01 02 03 004. The hour does not wrap at midnight, so 235959999 is followed by 240000000
// and not by a name from the start of the day.
TEST(TempNames, FormatsAndCarriesTheMillisecond) {
    struct Case {
        const char* name;
        TempNameTime time;
        const char* text;
        const char* next;
    };
    const Case cases[] = {
        {"plain", {1, 2, 3, 4}, "010203004", "010203005"},
        {"into the second", {12, 30, 15, 999}, "123015999", "123016000"},
        {"into the minute", {12, 30, 59, 999}, "123059999", "123100000"},
        {"into the hour", {9, 59, 59, 999}, "095959999", "100000000"},
        {"past the day", {23, 59, 59, 999}, "235959999", "240000000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FormatTempName(c.time), c.text);
        EXPECT_EQ(FormatTempName(NextMillisecond(c.time)), c.next);
    }
}

TEST(TempNames, CurrentTimeGivesNineDigitsOfTheDay) {
    const TempNameTime now = CurrentTempNameTime();
    EXPECT_LT(now.hour, 24u);
    EXPECT_LT(now.minute, 60u);
    // The limit of 61 admits second 60, a leap second.
    EXPECT_LT(now.second, 61u);
    EXPECT_LT(now.millisecond, 1000u);
    EXPECT_EQ(FormatTempName(now).size(), 9u);
}

TEST(TempNames, DefaultFolderIsPerUserUnderTheStateHome) {
    const char* old = std::getenv("XDG_STATE_HOME");
    // Copied before setenv, which may invalidate the pointer that getenv returned. Afterwards old
    // is only tested for null, to tell an unset variable from an empty one when it is restored.
    const std::string saved = old ? old : "";
    ::setenv("XDG_STATE_HOME", "/home/someone/.state", 1);
    EXPECT_EQ(DefaultTempFolder(), fs::path("/home/someone/.state/Orvexa/Quarvel 6.0/temp"));
    if (old) ::setenv("XDG_STATE_HOME", saved.c_str(), 1);
    else ::unsetenv("XDG_STATE_HOME");
}

TEST_F(TempNamesTest, FolderIsMadePrivate) {
    ASSERT_EQ(GetUndoTempFolder(folder_), folder_);
    struct stat st {};
    ASSERT_EQ(::stat(folder_.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST_F(TempNamesTest, FolderThatIsAFileGivesNoFolderAndNoName) {
    std::ofstream(scratch_ / "plain") << "x";
    std::string error;
    EXPECT_TRUE(GetUndoTempFolder(scratch_ / "plain", &error).empty());
    EXPECT_FALSE(error.empty());
    EXPECT_TRUE(MakeUniqueTempFileName(scratch_ / "plain", {"fea"}).empty());
}

// A name counts as taken once its files exist, so they are created empty, before the caller has
// anything to write.
TEST_F(TempNamesTest, ReservesEveryFileOfTheName) {
    const TempNameTime start {10, 20, 30, 400};
    const fs::path name = MakeUniqueTempFileName(folder_, {"fea", "msh", "bin"}, start);
    EXPECT_EQ(name, folder_ / "102030400");
    for (const char* extension : {"fea", "msh", "bin"}) {
        SCOPED_TRACE(extension);
        EXPECT_TRUE(fs::exists(file(name, extension)));
        EXPECT_EQ(fs::file_size(file(name, extension)), 0u);
    }
    // The same clock reading again must not hand out the same name.
    EXPECT_EQ(MakeUniqueTempFileName(folder_, {"fea", "msh", "bin"}, start), folder_ / "102030401");
}

// The .fea of the first name can be created, but its .msh is taken, so the whole name is given up.
// The .fea stays behind, and the foreign file keeps its text.
TEST_F(TempNamesTest, TakenSideFileMovesOnAndKeepsTheFilesOfTheRejectedName) {
    ASSERT_FALSE(GetUndoTempFolder(folder_).empty());
    std::ofstream(folder_ / "235959999.msh") << "someone else's";
    const fs::path name = MakeUniqueTempFileName(folder_, {"fea", "msh"}, {23, 59, 59, 999});
    EXPECT_EQ(name, folder_ / "240000000");
    EXPECT_TRUE(fs::exists(folder_ / "240000000.fea"));
    EXPECT_TRUE(fs::exists(folder_ / "240000000.msh"));
    EXPECT_TRUE(fs::exists(folder_ / "235959999.fea"));
    std::ifstream kept(folder_ / "235959999.msh");
    std::string text;
    std::getline(kept, text);
    EXPECT_EQ(text, "someone else's");
}

// Without extensions nothing is reserved, but the folder is still made: is_empty would throw if it
// were missing.
TEST_F(TempNamesTest, EmptyListGivesTheNameWithoutFiles) {
    const fs::path name = MakeUniqueTempFileName(folder_, {}, {0, 0, 0, 7});
    EXPECT_EQ(name, folder_ / "000000007");
    EXPECT_TRUE(fs::is_empty(folder_));
}

// A later millisecond cannot cure these extensions, so the search has to give up with an empty
// path. 300 characters exceed the usual limit of 255 bytes for a file name.
TEST_F(TempNamesTest, RefusesNamesThatCannotBeMadeInsteadOfProbingForever) {
    struct Case {
        const char* name;
        std::string extension;
    };
    const Case cases[] = {
        {"slash", "x/../../evil"},
        {"backslash", "x\\evil"},
        {"too long for the file system", std::string(300, 'e')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(MakeUniqueTempFileName(folder_, {"fea", c.extension}).empty());
    }
    EXPECT_FALSE(fs::exists(scratch_ / "evil"));
}

// False stands both for a file that already exists and for a folder that is missing; the result
// alone does not tell them apart.
TEST_F(TempNamesTest, TryCreateNewFileCreatesOnlyOnce) {
    const fs::path path = scratch_ / "one.tmp";
    EXPECT_TRUE(TryCreateNewFile(path));
    EXPECT_FALSE(TryCreateNewFile(path));
    EXPECT_FALSE(TryCreateNewFile(scratch_ / "missing" / "one.tmp"));
}

}  // namespace
