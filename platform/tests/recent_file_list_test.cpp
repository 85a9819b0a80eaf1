#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "plat/docview.h"
#include "plat/registry_store.h"
#include "platform/testing/temp_folder.h"

namespace {

using plat::RecentFileList;
using Entries = std::vector<std::string>;

TEST(RecentFileList, AddMovesToTheTopAndDropsTheOldest) {
    RecentFileList list(0, "Recent File List", "File%d", 3);
    EXPECT_TRUE(list.empty());
    list.Add("/m/a.fea");
    list.Add("/m/b.fea");
    list.Add("/m/c.fea");
    EXPECT_EQ(list.entries(), (Entries{"/m/c.fea", "/m/b.fea", "/m/a.fea"}));
    list.Add("/m/a.fea");
    EXPECT_EQ(list.entries(), (Entries{"/m/a.fea", "/m/c.fea", "/m/b.fea"}));
    list.Add("/m/x/../d.fea");
    EXPECT_EQ(list.entries(), (Entries{"/m/d.fea", "/m/a.fea", "/m/c.fea"}));
    list.Remove(1);
    EXPECT_EQ(list.entries(), (Entries{"/m/d.fea", "/m/c.fea", ""}));
    list.Remove(7);
    EXPECT_EQ(list[2], "");
    EXPECT_EQ(list[-1], "");

    // A relative name becomes absolute; a folder keeps its last separator.
    list.Add("relative.fea");
    EXPECT_EQ(list[0], (std::filesystem::current_path() / "relative.fea").string());
    list.Add("/m/folder/");
    EXPECT_EQ(list[0], "/m/folder/");

    RecentFileList none(0, "Recent File List", "File%d", 0);
    none.Add("/m/a.fea");
    EXPECT_TRUE(none.empty());
}

TEST(RecentFileList, WritingReplacesTheSectionAndReadingBringsItBack) {
    const TempFolder temp("recent-files");
    const plat::RegistryStore store(temp.path());
    const plat::Profile profile(&store, "Software\\Orvexa\\Quarvel 6.0");
    ASSERT_TRUE(profile.WriteProfileString("Recent Directories", "Directory6", "/stale/"));

    RecentFileList list(0, "Recent Directories", "Directory%d", 6);
    list.Add("/m/a/");
    list.Add("/m/b/");
    ASSERT_TRUE(list.WriteList(profile));
    EXPECT_EQ(profile.GetProfileString("Recent Directories", "Directory1"), "/m/b/");
    EXPECT_EQ(profile.GetProfileString("Recent Directories", "Directory2"), "/m/a/");
    EXPECT_EQ(profile.GetProfileString("Recent Directories", "Directory6", "gone"), "gone");

    RecentFileList again(0, "Recent Directories", "Directory%d", 6);
    again.ReadList(profile);
    EXPECT_EQ(again.entries(), list.entries());
    EXPECT_EQ(again.entry_name(2), "Directory3");
    EXPECT_FALSE(list.WriteList(plat::Profile()));
}

TEST(RecentFileList, DisplayNamesAreShortenedAndMenuTextsNumbered) {
    RecentFileList list(8, "Recent File List", "File%d", 4, 20);
    list.Add("/home/user/models/deep/a&b.fea");
    list.Add("/home/user/models/near.fea");
    list.Add("/data/x.fea");

    std::string name;
    ASSERT_TRUE(list.GetDisplayName(name, 0, "/somewhere/"));
    EXPECT_EQ(name, "/data/x.fea");
    ASSERT_TRUE(list.GetDisplayName(name, 1, "/home/user/models/"));
    EXPECT_EQ(name, "near.fea");
    ASSERT_TRUE(list.GetDisplayName(name, 2, "/"));
    EXPECT_EQ(name, "/home/.../a&b.fea");
    EXPECT_FALSE(list.GetDisplayName(name, 3, "/"));

    // Numbers run on from the start, modulo 10; "&" is doubled.
    EXPECT_EQ(list.menu_texts("/data/"), (Entries{"&9 x.fea", "&0 /home/.../near.fea", "&1 /home/.../a&&b.fea"}));
}

TEST(AbbreviateName, KeepsTheFirstFolderAndAsManyLastOnesAsFit) {
    struct Case {
        const char* path;
        int max;
        bool at_least_name;
        const char* shown;
    };
    const Case cases[] = {
        {"/home/user/models/deep/a.fea", 40, true, "/home/user/models/deep/a.fea"},
        {"/home/user/models/deep/a.fea", 20, true, "/home/.../deep/a.fea"},
        {"/home/user/models/deep/a.fea", 27, true, "/home/.../models/deep/a.fea"},
        {"/home/user/models/deep/a.fea", 14, true, "a.fea"},
        {"/home/user/models/deep/a.fea", 4, true, "a.fea"},
        {"/home/user/models/deep/a.fea", 4, false, ""},
        {"/a.fea", 3, true, "a.fea"},
        {"/x/a.fea", 7, true, "a.fea"},
        // Characters are counted, not bytes.
        {"/home/\xC3\xBC"
         "ber/l\xC3\xA4ngs/a.fea",
         22, true,
         "/home/\xC3\xBC"
         "ber/l\xC3\xA4ngs/a.fea"},
        {"/home/\xC3\xBC"
         "ber/l\xC3\xA4ngs/a.fea",
         21, true, "/home/.../l\xC3\xA4ngs/a.fea"},
        {"/home/user/models/deep/a.fea", -1, true, "/home/user/models/deep/a.fea"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.path) + " in " + std::to_string(c.max));
        EXPECT_EQ(plat::AbbreviateName(c.path, c.max, c.at_least_name), c.shown);
    }
}

}  // namespace
