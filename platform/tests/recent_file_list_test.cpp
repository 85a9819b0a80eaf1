/*
 * Checks the list of recent files and the shortening of long paths for display. The list tests
 * fill a small plat::RecentFileList and read it back by position, so the newest entry is expected
 * at index 0. One of them sends a list through a plat::Profile, backed by a registry store in a
 * temporary folder, into a second list. The last test runs a table of paths and limits through
 * plat::AbbreviateName.
 */
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "plat/docview.h"
#include "plat/registry_store.h"
#include "platform/testing/temp_folder.h"

namespace {

// Characters, not bytes: the names are UTF-8.
std::size_t characters(const std::string& text) {
    // In UTF-8 each byte after the first of a character has the form 10xxxxxx. Leaving those out
    // counts "…", three bytes long, as one character.
    std::size_t n = 0;
    for (const char c : text) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return n;
}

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
    // The path is normalised before it is stored, so "x/.." disappears. The list already holds
    // three entries, and b.fea falls off the end.
    list.Add("/m/x/../d.fea");
    EXPECT_EQ(list.entries(), (Entries{"/m/d.fea", "/m/a.fea", "/m/c.fea"}));
    // Removing closes the gap and leaves an empty slot at the end, so the number of entries stays
    // 3.
    list.Remove(1);
    EXPECT_EQ(list.entries(), (Entries{"/m/d.fea", "/m/c.fea", ""}));
    // An index outside the list is harmless: Remove changes nothing and reading gives an empty
    // string.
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
    // This value lies beyond the two entries written below, so it can only vanish if WriteList
    // clears the section first.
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
    // Positions count from 0 but stored names from 1, so index 2 gives Directory3.
    EXPECT_EQ(again.entry_name(2), "Directory3");
    // A profile built without a store has nowhere to write, and WriteList must report that.
    EXPECT_FALSE(list.WriteList(plat::Profile()));
}

TEST(RecentFileList, DisplayNamesAreShortenedAndMenuTextsNumbered) {
    // The start of 8 makes the first menu number 9, and the last argument limits shown names to 20
    // characters.
    RecentFileList list(8, "Recent File List", "File%d", 4, 20);
    list.Add("/home/user/models/deep/a&b.fea");
    list.Add("/home/user/models/near.fea");
    list.Add("/data/x.fea");

    std::string name;
    ASSERT_TRUE(list.GetDisplayName(name, 0, "/somewhere/"));
    EXPECT_EQ(name, "/data/x.fea");
    ASSERT_TRUE(list.GetDisplayName(name, 1, "/home/user/models/"));
    EXPECT_EQ(name, "near.fea");
    // The whole path is too long. "/home/" with "…", "/deep/" and "a&b.fea" takes 6 + 1 + 6 + 7 =
    // 20 characters, which just fits.
    ASSERT_TRUE(list.GetDisplayName(name, 2, "/"));
    EXPECT_EQ(name, "/home/…/deep/a&b.fea");
    // Index 3 is within the list's size of 4 but its slot is still empty.
    EXPECT_FALSE(list.GetDisplayName(name, 3, "/"));

    // Numbers run on from the start, modulo 10; "&" is doubled.
    EXPECT_EQ(list.menu_texts("/data/"), (Entries{"&9 x.fea", "&0 /home/…/near.fea", "&1 /home/…/deep/a&&b.fea"}));
}

TEST(AbbreviateName, KeepsTheFirstFolderAndAsManyLastOnesAsFit) {
    struct Case {
        const char* path;
        int max;
        bool at_least_name;
        const char* shown;
    };
    // The first path has 28 characters, so a limit of 27 already costs it a folder. At 13
    // "/home/…/a.fea" just fits; at 12 the first folder goes as well. When a name itself is cut,
    // "…" takes one character and the end gets the odd one left: a limit of 12 leaves 11, split
    // into 5 and 6. At 4, at_least_name decides between a cut name and nothing.
    const Case cases[] = {
        {"/home/user/models/deep/a.fea", 40, true, "/home/user/models/deep/a.fea"},
        {"/home/user/models/deep/a.fea", 20, true, "/home/…/deep/a.fea"},
        {"/home/user/models/deep/a.fea", 27, true, "/home/…/models/deep/a.fea"},
        {"/home/user/models/deep/a.fea", 13, true, "/home/…/a.fea"},
        {"/home/user/models/deep/a.fea", 12, true, "…/a.fea"},
        {"/home/user/models/deep/a.fea", 6, true, "a.fea"},
        {"/x/a.fea", 7, true, "…/a.fea"},
        // A name longer than the whole loses its middle, keeping its end.
        {"/home/user/a_very_long_model_name_for_the_northern_tunnel.fea", 30, true, "a_very_long_mo…hern_tunnel.fea"},
        {"a_very_long_model_name_for_the_northern_tunnel.fea", 12, true, "a_ver…el.fea"},
        {"/home/user/models/deep/a.fea", 4, true, "a…ea"},
        {"/home/user/models/deep/a.fea", 4, false, ""},
        // Characters are counted, not bytes.
        {"/home/\xC3\xBC"
         "ber/l\xC3\xA4ngs/a.fea",
         22, true,
         "/home/\xC3\xBC"
         "ber/l\xC3\xA4ngs/a.fea"},
        {"/home/\xC3\xBC"
         "ber/l\xC3\xA4ngs/a.fea",
         21, true, "/home/…/l\xC3\xA4ngs/a.fea"},
        {"/home/user/models/deep/a.fea", -1, true, "/home/user/models/deep/a.fea"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.path) + " in " + std::to_string(c.max));
        const std::string shown = plat::AbbreviateName(c.path, c.max, c.at_least_name);
        EXPECT_EQ(shown, c.shown);
        // A negative limit means no limit, so there is no length to check.
        if (c.max >= 0) EXPECT_LE(characters(shown), std::size_t(c.max));
    }
}

}  // namespace
