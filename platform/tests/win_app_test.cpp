#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "plat/docview.h"
#include "plat/registry_store.h"
#include "plat/system.h"
#include "plat/types.h"
#include "platform/tests/docview_fixture.h"

namespace {

namespace fs = std::filesystem;

class WinAppTest : public ::testing::Test, public AppFixture {};

TEST_F(WinAppTest, FileNewUsesTheOnlyTemplateWithANewNameOrAsks) {
    app.OnFileNew();
    EXPECT_EQ(model->GetDocuments().size(), 1u);
    EXPECT_TRUE(app.offered.empty());

    // A viewer type without a File New name is never offered.
    plat::DocTemplate* viewer = add_template(6010, "\nInfo\n\n\n\n\n", new_log());
    app.OnFileNew();
    EXPECT_EQ(model->GetDocuments().size(), 2u);
    EXPECT_TRUE(app.offered.empty());

    plat::DocTemplate* sketch = add_template(6020, "\nSketch\nSketch\n\n\n\n", new_log());
    app.choice = 1;
    app.OnFileNew();
    EXPECT_EQ(app.offered, (std::vector<plat::DocTemplate*>{model, sketch}));
    EXPECT_EQ(sketch->GetDocuments().size(), 1u);
    app.choice = -1;
    app.OnFileNew();
    EXPECT_EQ(sketch->GetDocuments().size() + model->GetDocuments().size(), 3u);
    EXPECT_TRUE(viewer->GetDocuments().empty());
}

TEST_F(WinAppTest, OpeningAnOpenFileShowsItInsteadOfOpeningItTwice) {
    const TempFolder temp("open-twice");
    fs::create_directory(temp / "sub");
    plat::Document* doc = app.OpenDocumentFile(temp / "bridge.fea");
    ASSERT_NE(doc, nullptr);
    plat::Document* other = app.OpenDocumentFile(temp / "other.fea");
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(main->MDIGetActive(), frame_of(other));

    EXPECT_EQ(app.OpenDocumentFile(temp / "sub" / ".." / "bridge.fea"), doc);
    EXPECT_EQ(model->GetDocuments().size(), 2u);
    EXPECT_EQ(log.opened.size(), 2u);
    EXPECT_EQ(main->MDIGetActive(), frame_of(doc));

    // A relative name is taken from the current folder.
    const fs::path here = fs::current_path();
    fs::current_path(temp.path());
    EXPECT_EQ(app.OpenDocumentFile("bridge.fea"), doc);
    fs::current_path(here);
}

TEST_F(WinAppTest, TheTemplateOfTheExtensionOpensTheFile) {
    plat::DocTemplate* text = add_template(6030, "\nText\nText\nText Files (*.txt)\n.txt\n\n", new_log());
    ASSERT_NE(app.OpenDocumentFile("/notes/Readme.TXT"), nullptr);
    EXPECT_EQ(text->GetDocuments().size(), 1u);
    ASSERT_NE(app.OpenDocumentFile("/models/a.fea"), nullptr);
    EXPECT_EQ(model->GetDocuments().size(), 1u);
    // Neither claims it: the first template tries.
    ASSERT_NE(app.OpenDocumentFile("/models/a.kes"), nullptr);
    EXPECT_EQ(model->GetDocuments().size(), 2u);
}

TEST(WinApp, WithoutTemplatesNothingOpensAndTheUserIsTold) {
    plat::fake::MessageBoxRecorder boxes;
    plat::WinApp app("Quarvel 6.0");
    EXPECT_EQ(app.OpenDocumentFile("/models/a.fea"), nullptr);
    app.OnFileNew();
    ASSERT_EQ(boxes.boxes().size(), 2u);
    EXPECT_EQ(boxes.boxes()[0].text, "Failed to open document.");
    EXPECT_EQ(boxes.boxes()[0].caption, "Quarvel 6.0");
    EXPECT_EQ(boxes.boxes()[0].flags, plat::MB_OK | plat::MB_ICONWARNING);
    EXPECT_EQ(boxes.boxes()[1].text, "Failed to create empty document.");
}

TEST_F(WinAppTest, FileOpenAsksWithEveryTemplatesFilter) {
    add_template(6030, "\nText\nText\nText Files (*.txt)\n.txt\n\n", new_log());
    dialogs.cancel_next_file();
    app.OnFileOpen();
    EXPECT_TRUE(model->GetDocuments().empty());
    dialogs.answer_files({"/models/a.fea"});
    route_command(*main, plat::ID_FILE_OPEN);
    EXPECT_EQ(model->GetDocuments().size(), 1u);
    ASSERT_EQ(dialogs.file_requests().size(), 2u);
    const plat::FileDialogRequest& r = dialogs.file_requests()[1];
    EXPECT_FALSE(r.save);
    EXPECT_EQ(r.title, "Open");
    EXPECT_EQ(r.filter, "Model Files (*.fea)|*.fea|Text Files (*.txt)|*.txt|All Files (*.*)|*.*|");
    EXPECT_TRUE(r.flags & plat::OFN_FILEMUSTEXIST);
}

TEST_F(WinAppTest, OpenedFilesGoToTheRecentListAndItsRegistrySection) {
    app.LoadStdProfileSettings(4);
    for (const char* name : {"/m/a.fea", "/m/b.fea", "/m/c.fea", "/m/d.fea", "/m/e.fea"})
        ASSERT_NE(app.OpenDocumentFile(name), nullptr) << name;
    // Showing an open file again leaves the list alone; opening it anew moves it up.
    plat::Document* c = app.OpenDocumentFile("/m/c.fea");
    EXPECT_EQ((*app.recent_file_list())[0], "/m/e.fea");
    c->OnCloseDocument();
    ASSERT_NE(app.OpenDocumentFile("/m/c.fea"), nullptr);
    const plat::RecentFileList& list = *app.recent_file_list();
    EXPECT_EQ(list.entries(), (std::vector<std::string>{"/m/c.fea", "/m/e.fea", "/m/d.fea", "/m/b.fea"}));

    const plat::Profile profile = app.profile();
    EXPECT_EQ(profile.key(), "Software\\Orvexa\\Quarvel 6.0");
    EXPECT_EQ(profile.GetProfileString("Recent File List", "File1"), "/m/c.fea");
    EXPECT_EQ(profile.GetProfileString("Recent File List", "File4"), "/m/b.fea");

    // The update handler enables the entries there are and gives their texts.
    plat::CmdUI second(plat::ID_FILE_MRU_FILE1 + 1);
    plat::route_update(*main, second);
    EXPECT_TRUE(second.enabled());
    EXPECT_EQ(second.text(), "&2 /m/e.fea");
    plat::CmdUI fifth(plat::ID_FILE_MRU_FILE1 + 4);
    plat::route_update(*main, fifth);
    EXPECT_FALSE(fifth.enabled());

    // A fresh start reads them back.
    TestApp next;
    next.set_registry_store(&store);
    next.SetRegistryKey("Orvexa");
    next.LoadStdProfileSettings(4);
    EXPECT_EQ(next.recent_file_list()->entries(), list.entries());
}

TEST_F(WinAppTest, ARecentFileThatNoLongerOpensLeavesTheList) {
    app.LoadStdProfileSettings(4);
    app.OpenDocumentFile("/m/gone.fea");
    app.OpenDocumentFile("/m/kept.fea");
    for (plat::Document* d : model->GetDocuments()) d->OnCloseDocument();
    log.fail_open = true;
    EXPECT_TRUE(plat::route_command(*main, plat::ID_FILE_MRU_FILE1 + 1));
    EXPECT_EQ(app.recent_file_list()->entries(), (std::vector<std::string>{"/m/kept.fea", "", "", ""}));
    EXPECT_EQ(app.profile().GetProfileString("Recent File List", "File2", "none"), "none");
    log.fail_open = false;
    EXPECT_TRUE(plat::route_command(*main, plat::ID_FILE_MRU_FILE1));
    EXPECT_EQ(model->GetDocuments().size(), 1u);
    // An entry that is not there is not a command anybody handles.
    EXPECT_FALSE(plat::route_command(*main, plat::ID_FILE_MRU_FILE1 + 3));
}

TEST_F(WinAppTest, TheShellCommandOfTheCommandLineIsCarriedOut) {
    {
        plat::CommandLineInfo info;
        EXPECT_TRUE(app.ProcessShellCommand(info));
        EXPECT_EQ(model->GetDocuments().size(), 1u);
    }
    {
        plat::CommandLineInfo info;
        info.shell_command = plat::CommandLineInfo::FileOpen;
        info.file_name = "/m/given.fea";
        EXPECT_TRUE(app.ProcessShellCommand(info));
        EXPECT_EQ(log.opened.back(), "/m/given.fea");
        log.fail_open = true;
        info.file_name = "/m/broken.fea";
        EXPECT_FALSE(app.ProcessShellCommand(info));
        log.fail_open = false;
    }
    {
        int printed = 0;
        main->on_command(plat::ID_FILE_PRINT_DIRECT, [&] { ++printed; });
        plat::CommandLineInfo info;
        info.shell_command = plat::CommandLineInfo::FilePrint;
        info.file_name = "/m/print.fea";
        EXPECT_FALSE(app.ProcessShellCommand(info));
        EXPECT_EQ(printed, 1);
        EXPECT_EQ(app.cmd_show(), plat::SW_HIDE);
    }
}

TEST_F(WinAppTest, AStartForTheExecuteChannelWaitsHiddenForItsOpenCommand) {
    app.set_cmd_show(plat::SW_SHOWMAXIMIZED);
    plat::CommandLineInfo info;
    info.shell_command = plat::CommandLineInfo::FileDDE;
    EXPECT_TRUE(app.ProcessShellCommand(info));
    EXPECT_EQ(app.cmd_show(), plat::SW_HIDE);
    EXPECT_TRUE(model->GetDocuments().empty());

    EXPECT_FALSE(app.OnDDECommand("[print(\"/m/a.fea\")]"));
    EXPECT_TRUE(app.OnDDECommand(plat::format_open_command("/m/say \"hi\"\\a.fea")));
    ASSERT_EQ(log.opened.size(), 1u);
    EXPECT_EQ(log.opened[0], "/m/say \"hi\"\\a.fea");
    ASSERT_FALSE(host.show_commands().empty());
    EXPECT_EQ(host.show_commands().front(), plat::SW_SHOWMAXIMIZED);
    EXPECT_EQ(app.cmd_show(), -1);

    // Later ones show the window as it was.
    host.set_minimised(true);
    EXPECT_TRUE(app.OnDDECommand(plat::format_open_command("/m/b.fea")));
    EXPECT_EQ(host.show_commands().back(), plat::SW_RESTORE);
}

TEST_F(WinAppTest, ProfileValuesKeepTheirTypes) {
    const plat::Profile profile = app.profile();
    EXPECT_TRUE(profile.WriteProfileInt("Settings", "PreviewPages", 2));
    EXPECT_TRUE(profile.WriteProfileString("Settings", "Folder", "/m"));
    EXPECT_EQ(profile.GetProfileInt("Settings", "PreviewPages", 1), 2u);
    EXPECT_EQ(profile.GetProfileString("Settings", "Folder"), "/m");
    // A value of the other type reads as the default.
    EXPECT_EQ(profile.GetProfileInt("Settings", "Folder", 7), 7u);
    EXPECT_EQ(profile.GetProfileString("Settings", "PreviewPages", "x"), "x");
    plat::RegistryValue value;
    ASSERT_TRUE(
        store.get_value(plat::HKEY_CURRENT_USER, "Software\\Orvexa\\Quarvel 6.0\\Settings", "PreviewPages", value));
    EXPECT_EQ(value.type, plat::REG_DWORD);
    EXPECT_EQ(value.data, std::string("\x02\x00\x00\x00", 4));
    EXPECT_TRUE(profile.DeleteProfileSection("Settings"));
    EXPECT_EQ(profile.GetProfileInt("Settings", "PreviewPages", 1), 1u);

    // Without a store nothing is read or written.
    const plat::Profile none;
    EXPECT_FALSE(none.WriteProfileString("Settings", "Folder", "/m"));
    EXPECT_EQ(none.GetProfileString("Settings", "Folder", "dflt"), "dflt");
}

TEST_F(WinAppTest, IdleDeletesWhatClosedAndUpdatesTheBars) {
    plat::Document* doc = new_model();
    doc->OnCloseDocument();
    EXPECT_EQ(log.destroyed, 0);
    EXPECT_FALSE(app.OnIdle(0));
    EXPECT_EQ(log.destroyed, 1);
}

}  // namespace
