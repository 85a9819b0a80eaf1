#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "framework/cad/controls/mru_file_manager.h"
#include "framework/cad/controls/qx_menu.h"
#include "plat/docview.h"
#include "plat/registry_store.h"
#include "platform/testing/temp_folder.h"

namespace {

// Characters, not bytes: the names are UTF-8.
std::size_t characters(const std::string& text) {
    std::size_t n = 0;
    for (const char c : text) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return n;
}

constexpr unsigned kFirst = 33033;

class RecordingApp : public plat::WinApp {
public:
    RecordingApp() : plat::WinApp("Quarvel 6.0") {}
    plat::Document* OpenDocumentFile(const std::filesystem::path& path) override {
        opened.push_back(path.string());
        return nullptr;
    }
    std::vector<std::string> opened;
};

class MruFileManagerTest : public ::testing::Test {
protected:
    MruFileManagerTest() : store_(folder_.path()) {
        app_.set_registry_store(&store_);
        app_.SetRegistryKey("Orvexa");
    }
    CMruFileList* add_folders(CMruFileManager& manager, unsigned start = 0, bool library = false) {
        return manager.AddList(kFirst, "Recent Directories", "Directory%d", [](const std::string&) { return true; },
                               6, false, start, library);
    }
    // A pop-up as a File menu holds the list: its placeholder between two commands.
    static void file_menu(QXMenu& menu) {
        menu.AppendMenu(0, plat::ID_FILE_OPEN, "&Open...");
        menu.AppendMenu(0, kFirst, "Recent Folder");
        menu.AppendMenu(0, plat::ID_APP_EXIT, "E&xit");
    }
    static std::vector<std::string> texts(const QXMenu& menu) {
        std::vector<std::string> all;
        for (int pos = 0; pos < menu.GetMenuItemCount(); ++pos) {
            std::string text;
            menu.GetMenuText(static_cast<unsigned>(pos), text, plat::MF_BYPOSITION);
            all.push_back(text);
        }
        return all;
    }

    TempFolder folder_{"mru"};
    plat::RegistryStore store_;
    RecordingApp app_;
};

TEST_F(MruFileManagerTest, KeepsTheFoldersOfOpenedFilesNewestFirstOnce) {
    CMruFileManager manager(app_);
    CMruFileList* list = add_folders(manager);
    EXPECT_FALSE(manager.AddPath("/models/a/one.fea"));
    manager.AddPath("/models/b/two.fea");
    manager.AddPath("/models/a/three.fea");
    EXPECT_EQ((*list)[0], "/models/a/");
    EXPECT_EQ((*list)[1], "/models/b/");
    EXPECT_EQ((*list)[2], "");

    // Written at once: the next start reads the same list.
    CMruFileManager next(app_);
    CMruFileList* read = add_folders(next);
    EXPECT_EQ(read->entries(), list->entries());
    CMruFileList* unread = next.AddList(33080, "Recent Directories", "Directory%d", {}, 6, true, 0, false);
    EXPECT_EQ((*unread)[0], "");
    EXPECT_FALSE(unread->AcceptFile("/x")) << "no filter accepts nothing";
    EXPECT_TRUE(read->AcceptFile("/x"));
}

TEST_F(MruFileManagerTest, AddsWholePathsOrFoldersCutAtEitherSeparator) {
    CMruFileManager manager(app_);
    CMruFileList* list = add_folders(manager);
    manager.AddPathEx("/models/c/four.fea", false);
    EXPECT_EQ((*list)[0], "/models/c/four.fea");
    manager.AddPathEx("/models/d\\five.fea", true);
    EXPECT_EQ((*list)[0], "/models/d\\");
    EXPECT_FALSE(manager.AddPath(""));
    EXPECT_EQ((*list)[1], "/models/c/four.fea");
}

TEST_F(MruFileManagerTest, ACommandOfTheBlockOpensItsEntryThroughTheApplication) {
    CMruFileManager manager(app_);
    add_folders(manager);
    manager.AddPath("/models/a/one.fea");
    manager.AddPath("/models/b/two.fea");
    EXPECT_TRUE(plat::route_command(manager, kFirst + 1));
    EXPECT_EQ(app_.opened, (std::vector<std::string>{"/models/a/"}));
    EXPECT_TRUE(plat::route_command(manager, kFirst + 4)) << "a free entry is handled and opens nothing";
    EXPECT_EQ(app_.opened.size(), 1u);
    EXPECT_FALSE(plat::route_command(manager, kFirst + 6)) << "beyond the block";
    EXPECT_FALSE(plat::route_command(manager, kFirst - 1));
    EXPECT_EQ(manager.find_list(kFirst + 5), manager.lists().front().get());
    EXPECT_EQ(manager.find_list(kFirst + 6), nullptr);
}

TEST_F(MruFileManagerTest, AnEmptyListShowsItsPlaceholderDisabled) {
    CMruFileManager manager(app_);
    add_folders(manager);
    QXMenu menu;
    file_menu(menu);
    UpdateMenuItems(menu, manager);
    EXPECT_EQ(texts(menu), (std::vector<std::string>{"&Open...", "Recent Folder", "E&xit"}));
    EXPECT_EQ(menu.GetMenuState(kFirst, plat::MF_BYCOMMAND) & plat::MF_GRAYED, plat::MF_GRAYED);
}

TEST_F(MruFileManagerTest, TheMenuShowsOneNumberedItemPerEntry) {
    CMruFileManager manager(app_);
    CMruFileList* list = add_folders(manager);
    manager.AddPath("/models/R&D/one.fea");
    manager.AddPath("/models/b/two.fea");
    QXMenu menu;
    file_menu(menu);
    plat::CmdTarget app_commands;
    app_commands.on_command(plat::ID_APP_EXIT, [] {});
    // The manager first, then the rest of the chain, as the application routes.
    struct Chain : plat::CmdTarget {
        CMruFileManager* mru;
        plat::CmdTarget* rest;
        bool OnCmdMsg(unsigned id, int code, plat::CmdUI* ui, plat::CmdHandlerInfo* info) override {
            return mru->OnCmdMsg(id, code, ui, info) || rest->OnCmdMsg(id, code, ui, info);
        }
    } chain;
    chain.mru = &manager;
    chain.rest = &app_commands;
    UpdateMenuItems(menu, chain);
    EXPECT_EQ(texts(menu), (std::vector<std::string>{"&Open...", "&1 /models/b/", "&2 /models/R&&D/", "E&xit"}));
    EXPECT_EQ(menu.GetMenuItemID(2), kFirst + 1);
    EXPECT_EQ(menu.GetMenuState(kFirst, plat::MF_BYCOMMAND) & plat::MF_GRAYED, 0u);
    EXPECT_EQ(menu.GetMenuState(plat::ID_APP_EXIT, plat::MF_BYCOMMAND) & plat::MF_GRAYED, 0u)
        << "the items after the list are still updated";
    EXPECT_EQ(menu.GetMenuState(plat::ID_FILE_OPEN, plat::MF_BYCOMMAND) & plat::MF_GRAYED, plat::MF_GRAYED);
    EXPECT_EQ(list->placeholder(), "Recent Folder");

    // Opening again rebuilds the block in place; emptied, the placeholder comes back.
    manager.AddPath("/models/c/three.fea");
    UpdateMenuItems(menu, chain);
    EXPECT_EQ(texts(menu).size(), 5u);
    EXPECT_EQ(texts(menu)[1], "&1 /models/c/");
    while (!(*list)[0].empty()) list->Remove(0);
    UpdateMenuItems(menu, chain);
    EXPECT_EQ(texts(menu)[1], "Recent Folder");
}

TEST_F(MruFileManagerTest, NumbersStartAfterTheStartNumberModuloTen) {
    CMruFileManager manager(app_);
    add_folders(manager, 8);
    manager.AddPath("/a/x.fea");
    manager.AddPath("/b/x.fea");
    manager.AddPath("/c/x.fea");
    QXMenu menu;
    file_menu(menu);
    UpdateMenuItems(menu, manager);
    EXPECT_EQ(texts(menu)[1], "&9 /c/");
    EXPECT_EQ(texts(menu)[2], "&0 /b/");
    EXPECT_EQ(texts(menu)[3], "&1 /a/");
}

TEST_F(MruFileManagerTest, AListInItsOwnPopupIsBuiltThereWithTheLibrarysShortNames) {
    CMruFileManager manager(app_);
    add_folders(manager, 0, true);
    manager.AddPath("/home/someone/projects/tunnels/northern/one.fea");
    QXMenu menu;
    menu.AppendMenu(0, plat::ID_FILE_OPEN, "&Open...");
    QXMenu* recent = menu.AddPopup("Recent &Folders");
    recent->AppendMenu(0, kFirst, "(none)");
    UpdateMenuItems(menu, manager);
    EXPECT_EQ(menu.GetMenuItemCount(), 2);
    ASSERT_EQ(recent->GetMenuItemCount(), 1);
    std::string text;
    recent->GetMenuText(0, text, plat::MF_BYPOSITION);
    EXPECT_EQ(text, "&1 /home/…/tunnels/northern/");
    EXPECT_EQ(menu.GetMenuState(1, plat::MF_BYPOSITION) & plat::MF_GRAYED, 0u) << "the pop-up item keeps its state";
}

TEST_F(MruFileManagerTest, AHostWithFixedItemsGetsEachItemsTextAndState) {
    CMruFileManager manager(app_);
    add_folders(manager);
    manager.AddPath("/models/a/one.fea");
    plat::CmdUI first(kFirst), second(kFirst + 1);
    plat::route_update(manager, first);
    plat::route_update(manager, second);
    EXPECT_TRUE(first.enabled());
    EXPECT_EQ(first.text(), "&1 /models/a/");
    EXPECT_FALSE(second.enabled());
}

TEST_F(MruFileManagerTest, DisplayNamesShowFilesOfTheCurrentFolderByName) {
    CMruFileList list(kFirst, "Recent Files", "File%d", {}, 4, 0, false);
    list.Add("/data/other/b.fea");
    list.Add("/data/Models/");
    list.Add("/data/models/a.fea");
    struct Case {
        int index;
        const char* cur_dir;
        const char* name;
    };
    const Case cases[] = {
        {0, "/data/models/", "a.fea"},
        {0, "/data/MODELS/", "a.fea"},
        {0, "/data/", "/data/models/a.fea"},
        // A folder entry in the current folder still shows whole.
        {1, "/data/models/", "/data/Models/"},
        {2, "/data/models/", "/data/other/b.fea"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string name;
        ASSERT_TRUE(list.GetDisplayName(name, c.index, c.cur_dir));
        EXPECT_EQ(name, c.name);
    }
    std::string name;
    EXPECT_FALSE(list.GetDisplayName(name, 3, "/data/"));
}

// Paths longer than the list's 30 characters lose folders from the middle,
// never their start or their file or last folder name.
TEST_F(MruFileManagerTest, LongPathsAreShortenedInTheMiddle) {
    CMruFileList list(kFirst, "Recent Files", "File%d", {}, 4, 0, false);
    list.Add("/home/user/projects/2026/slopes/north/");
    list.Add("/home/user/projects/2026/slopes/north/bench.fea");
    list.Add("/home/user/short/a.fea");
    const std::vector<std::string> expected = {"/home/user/short/a.fea", "/home/…/slopes/north/bench.fea",
                                               "/home/…/2026/slopes/north/"};
    for (int i = 0; i < 3; ++i) {
        std::string name;
        ASSERT_TRUE(list.GetDisplayName(name, i, "/elsewhere/"));
        EXPECT_EQ(name, expected[std::size_t(i)]);
        EXPECT_LE(characters(name), 30u) << name;
    }
}

}  // namespace
