/*
 * Tests the application object from start-up to its end: registry keys, window placement, File
 * Open, recent lists, crash recovery, the splash, file types and print setup. The fixture supplies
 * an application on a temporary registry store, a main frame on a fake host and one model
 * template; recorders stand in for message boxes and file dialogs. A test queues the user's
 * answers first, then calls the application or routes a command to it, and last reads the
 * recorders, the document log and the registry. A second application on the same store plays the
 * next run of the program. Tests that read the recent folders call InitInstance first, and those
 * that read the recent files call LoadStdProfileSettings.
 */
#include "framework/cad/shell/win_app.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "framework/cad/drawing/offscreen_buffer.h"
#include "framework/cad/controls/qx_menu.h"
#include "framework/cad/shell/splash_wnd.h"
#include "framework/cad/shell/tests/win_app_fixture.h"
#include "framework/core/registry.h"
#include "framework/core/temp_names.h"
#include "framework/cad/controls/dialog_utils.h"
#include "framework/cad/controls/do_modal.h"
#include "plat/folders.h"
#include "platform/testing/fake_toolkit.h"
#include "platform/testing/scripted_dialog_runner.h"
#include "plat/types.h"
#include "plat/ui_thread.h"

namespace {

using namespace win_app_test;

// The fixture's members are rebuilt for each test, so registry values, queued answers and open
// documents don't pass from one test to the next.
class WinAppTest : public ::testing::Test, public WinAppFixture {
protected:
    // Returns "-" both when the key is missing and when it has no OpenFileDir value. The key is
    // opened for reading without being created, so asking leaves the registry as it was.
    std::string stored_open_folder() {
        GKT_Registry registry(store);
        if (!registry.open_key(app.get_registry_key(GKT_KEY_FILE_OPEN_FOLDER), false, plat::KEY_READ)) return "-";
        return registry.read_string("OpenFileDir", "-");
    }
};

TEST_F(WinAppTest, RegistryKeysLieBelowTheProductRoot) {
    struct Case {
        int index;
        const char* key;
    };
    // GKT_KEY_ROOT ends in a backslash, so a subkey name can be appended to it directly, as the
    // crash recovery tests do. Indexes with no key of their own, here 11 and -1, give the same
    // root without the backslash.
    const Case cases[] = {
        {GKT_KEY_ROOT, "Software\\Orvexa\\Quarvel 6.0\\Model\\"},
        {GKT_KEY_SNAP, "Software\\Orvexa\\Quarvel 6.0\\Model\\Snap"},
        {GKT_KEY_MAIN_FRAME_POSITION, "Software\\Orvexa\\Quarvel 6.0\\Model\\MainFrame Position"},
        {GKT_KEY_FILE_OPEN_FOLDER, "Software\\Orvexa\\Quarvel 6.0\\Model\\FileOpenFolder"},
        {GKT_KEY_COORDINATES, "Software\\Orvexa\\Quarvel 6.0\\Model\\Coordinates"},
        {11, "Software\\Orvexa\\Quarvel 6.0\\Model"},
        {-1, "Software\\Orvexa\\Quarvel 6.0\\Model"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        EXPECT_EQ(app.get_registry_key(c.index), c.key);
    }
    // The base class without set_registry_root or product overrides shows the defaults; an unknown
    // string index such as 12 yields an empty string rather than an error.
    GKT_WinApp framework(&store);
    EXPECT_EQ(framework.registry_root(), "Software\\Orvexa\\GKT");
    EXPECT_EQ(framework.get_product_string(GKT_STR_EXTENSION), "gkt");
    EXPECT_EQ(framework.get_product_string(GKT_STR_OPEN_FILTER), "GKT Files (*.gkt)|*.gkt|");
    EXPECT_EQ(framework.get_product_string(12), "");
}

TEST_F(WinAppTest, InitInstanceKeepsTheProfileBesideTheFrameworkRootAndReadsTheRecentFolders) {
    ASSERT_TRUE(app.InitInstance());
    // The registry root is set to "Quarvel 6.0\Model", and the profile key is its parent, so
    // profile sections lie next to Model and not inside it.
    EXPECT_EQ(app.profile().key(), "Software\\Orvexa\\Quarvel 6.0");
    ASSERT_NE(app.shared_offscreen_buffer(), nullptr);
    ASSERT_EQ(app.recent_lists().lists().size(), 1u);
    const CMruFileList& folders = *app.recent_lists().lists().front();
    EXPECT_EQ(folders.section(), "Recent Directories");
    EXPECT_EQ(folders.GetSize(), 6);
    // Six entries from 33033 take the command ids up to 33038; other commands must stay out of
    // that range.
    EXPECT_EQ(folders.first_id(), 33033u);
}

// A frame host that keeps a window placement, as a real window does.
class PlacedHost : public FakeFrameHost, public plat::WindowPlacementTarget {
public:
    // Returning itself as the placement target is what lets the application read and set a
    // placement through this host.
    plat::WindowPlacementTarget* placement() override { return this; }
    plat::WindowPlacement placement() const override { return placed; }
    void set_placement(const plat::WindowPlacement& p) override { placed = p; }
    plat::Size primary_screen_size() const override { return {1920, 1080}; }
    plat::Size icon_size() const override { return {32, 32}; }
    plat::WindowPlacement placed;
};

TEST_F(WinAppTest, MainWindowOpensMaximisedFirstAndAsPlacedAfterwards) {
    PlacedHost first;
    main->attach_frame_host(&first);
    app.restore_main_window(*main);
    // An empty store holds no placement, so the window is hidden and then shown maximised.
    EXPECT_EQ(first.show_commands(), (std::vector<int>{plat::SW_HIDE, plat::SW_SHOWMAXIMIZED}));

    first.placed = {0, plat::SW_SHOWNORMAL, {100, 50, 900, 650}};
    app.save_main_window();

    // A fresh host has a default placement, so the rectangle found in it afterwards can only have
    // come through the registry.
    PlacedHost second;
    main->attach_frame_host(&second);
    app.restore_main_window(*main);
    EXPECT_EQ(second.show_commands(), (std::vector<int>{plat::SW_HIDE, plat::SW_SHOWNORMAL}));
    EXPECT_EQ(second.placed.normal, (plat::Rect{100, 50, 900, 650}));
    // Both placed hosts are locals that end with this body, while the main frame lives on in the
    // fixture, so it has to be given the fixture's host again.
    main->attach_frame_host(&host);
}

// With no model and no folder used before, File Open starts in the user's
// documents folder, never where the program runs from; the folder a file was
// taken from is remembered for every chooser after it.
TEST_F(WinAppTest, FileOpenStartsInTheDocumentsAndRemembersTheFolderWithoutSeparator) {
    ASSERT_TRUE(app.InitInstance());
    const fs::path model = file("models/wall.fea");
    // The answer must be queued before the command, since the dialog is answered while the command
    // runs.
    dialogs.answer_files({model});
    ASSERT_TRUE(route_command(app, plat::ID_FILE_OPEN));

    ASSERT_EQ(dialogs.file_requests().size(), 1u);
    EXPECT_EQ(dialogs.file_requests()[0].initial_folder, plat::documents_folder());
    EXPECT_NE(dialogs.file_requests()[0].initial_folder, fs::current_path());
    EXPECT_EQ(dialogs.file_requests()[0].filter, "Quarvel Files (*.fea)|*.fea|");
    EXPECT_NE(dialogs.file_requests()[0].flags & plat::OFN_ALLOWMULTISELECT, 0u);
    EXPECT_EQ(log.opened, std::vector<fs::path>{model});
    // The folder is stored without a trailing separator, unlike the entries of the recent folder
    // list, which end in "/".
    EXPECT_EQ(stored_open_folder(), (folder / "models").string());

    // The next File Open, in a new run, starts where the last one ended.
    TestApp next(&store);
    next.set_registry_root("Quarvel 6.0\\Model");
    dialogs.cancel_next_file();
    next.OnFileOpen();
    EXPECT_EQ(dialogs.file_requests().back().initial_folder, folder / "models");
    dialogs.cancel_next_file();
    ASSERT_TRUE(next.InitInstance());
    fs::path chosen;
    // GetSaveFilePath is given neither an application nor a store, so the remembered folder has to
    // reach it through state shared within the process.
    GetSaveFilePath(chosen, "Text (*.txt)|*.txt||", "txt");
    EXPECT_EQ(dialogs.file_requests().back().initial_folder, folder / "models") << "any chooser";
}

TEST_F(WinAppTest, CancelledFileOpenStoresNothing) {
    dialogs.cancel_next_file();
    app.OnFileOpen();
    EXPECT_EQ(stored_open_folder(), "-");
}

TEST_F(WinAppTest, PathEndingInSeparatorOpensFileOpenInThatFolder) {
    const std::string folder_path = (folder / "projects").string() + "/";
    fs::create_directories(folder_path);
    dialogs.cancel_next_file();
    // The trailing "/" marks the path as a folder: a chooser opens there instead of a document.
    // The result is null because that chooser was cancelled.
    EXPECT_EQ(app.OpenDocumentFile(folder_path), nullptr);
    ASSERT_EQ(dialogs.file_requests().size(), 1u);
    EXPECT_EQ(dialogs.file_requests()[0].initial_folder, fs::path(folder_path));
    EXPECT_TRUE(log.opened.empty());
    EXPECT_TRUE(model->GetDocuments().empty());
}

TEST_F(WinAppTest, FailedOpenAmongSeveralAsksWhetherToContinue) {
    struct Case {
        const char* name;
        int answer;
        std::size_t opened;
    };
    // The failing file comes first of three. The model logs a path before it refuses it, so
    // answering No leaves 1 logged path and answering Yes leaves 3.
    const Case cases[] = {{"no stops", plat::IDNO, 1}, {"yes goes on", plat::IDYES, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Logs, boxes and open documents are cleared for each case, so the counts below belong to
        // that case alone.
        log.opened.clear();
        boxes.clear();
        app.CloseAllDocuments(true);
        const std::vector<fs::path> chosen = {file("a/bad.fea"), file("b/two.fea"), file("c/three.fea")};
        dialogs.answer_files(chosen);
        boxes.answer_next(c.answer);
        app.OnFileOpen();
        int asked = 0;
        for (const auto& box : boxes.boxes()) {
            // A failed open may bring up other message boxes as well, so only the question itself
            // is counted.
            if (box.text != "Continue opening files?") continue;
            ++asked;
            // The low four bits of message box flags hold the button set; masking drops the icon
            // and default button bits.
            EXPECT_EQ(box.flags & 0xF, static_cast<unsigned>(plat::MB_YESNO));
        }
        EXPECT_EQ(asked, 1);
        EXPECT_EQ(log.opened.size(), c.opened);
    }
    // Only the last path that was not stopped decides the folder.
    EXPECT_EQ(stored_open_folder(), (folder / "c").string());
}

// With one file chosen there is nothing left to continue with, so the question must not appear.
TEST_F(WinAppTest, SingleFailedOpenAsksNothingFurther) {
    dialogs.answer_files({file("bad.fea")});
    app.OnFileOpen();
    for (const auto& box : boxes.boxes()) EXPECT_NE(box.text, "Continue opening files?");
}

TEST_F(WinAppTest, DeveloperSwitchToggledTwiceComesBack) {
    app.read_developer_menu_flag();
    EXPECT_FALSE(app.is_developer());
    app.toggle_developer_menu();
    EXPECT_TRUE(app.is_developer());
    // A second application on the same store and root sees the switch only through the registry,
    // which proves that toggling writes it at once. The root must be set before the flag is read,
    // or another key would be searched.
    TestApp restarted(&store);
    restarted.set_registry_root("Quarvel 6.0\\Model");
    restarted.read_developer_menu_flag();
    EXPECT_TRUE(restarted.is_developer());

    app.toggle_developer_menu();
    EXPECT_FALSE(app.is_developer());
    // Reading again replaces the value this application already held, so a stored "off" also
    // clears a flag that was on.
    restarted.read_developer_menu_flag();
    EXPECT_FALSE(restarted.is_developer());

    // Two toggles give two notices, one for each direction; reading the flag shows none.
    ASSERT_EQ(boxes.boxes().size(), 2u);
    for (const auto& box : boxes.boxes())
        EXPECT_EQ(box.text, "This change will not take effect until\nthe next time the application is started");
}

TEST_F(WinAppTest, DeveloperMenusJoinTheBarOnlyWhileTheSwitchIsOn) {
    QXMenu bar;
    bar.AppendMenu(0, plat::ID_FILE_OPEN, "&Open...");
    // While the switch is off the call leaves the bar alone, so the count stays at 1.
    app.append_developer_menu(&bar, 0, "Developer");
    EXPECT_EQ(bar.GetMenuItemCount(), 1);

    app.toggle_developer_menu();
    app.append_developer_menu(&bar, GKT_IDR_FRAME_MENU, "PromptLine");
    // One call with the switch on adds two entries behind Open, at positions 1 and 2, which takes
    // the count from 1 to 3.
    ASSERT_EQ(bar.GetMenuItemCount(), 3);
    std::string text;
    ASSERT_TRUE(bar.GetMenuText(1, text, plat::MF_BYPOSITION));
    EXPECT_EQ(text, "Developer&GKT");
    ASSERT_TRUE(bar.GetMenuText(2, text, plat::MF_BYPOSITION));
    EXPECT_EQ(text, "&DeveloperApp");
    ASSERT_NE(bar.GetSubMenu(1), nullptr);
    EXPECT_GT(bar.GetSubMenu(1)->GetMenuItemCount(), 0);
}

// Builds by hand what a crashed run leaves behind, so that offer_crash_recovery finds it. A record
// is a snapshot file plus two registry values with the same name, one under RecoveryPath and one
// under RecoveryName.
class CrashRecoveryTest : public WinAppTest {
protected:
    // A record of an instance that did not end: a snapshot in the private folder.
    void add_record(const std::string& snapshot, const std::string& name) {
        const fs::path temp = GetUndoTempFolder(app.undo_settings().temp_folder);
        // A failed ASSERT leaves only this helper, not the calling test, which goes on with an
        // incomplete record.
        ASSERT_FALSE(temp.empty());
        const fs::path base = temp / snapshot;
        std::FILE* f = std::fopen((base.string() + ".fea").c_str(), "w");
        ASSERT_NE(f, nullptr);
        std::fclose(f);
        GKT_Registry registry(store);
        ASSERT_TRUE(registry.open_key(app.get_registry_key(GKT_KEY_ROOT) + "RecoveryPath", true, plat::KEY_ALL_ACCESS));
        // The stored path has no extension although the file on disk ends in ".fea"; the extension
        // comes from the undo settings, which the fixture sets to "fea".
        registry.write_string(snapshot, base.string());
        // Opening the second key on the same object moves later writes there, so the path has to
        // be written before this line.
        ASSERT_TRUE(registry.open_key(app.get_registry_key(GKT_KEY_ROOT) + "RecoveryName", true, plat::KEY_ALL_ACCESS));
        registry.write_string(snapshot, name);
    }
    // Counts the RecoveryPath values; a key that doesn't exist counts as 0, because the list then
    // stays empty.
    std::size_t records_left() {
        GKT_Registry registry(store);
        std::vector<std::string> names, data;
        if (registry.open_key(app.get_registry_key(GKT_KEY_ROOT) + "RecoveryPath", false, plat::KEY_READ))
            registry.list_string_values(names, data);
        return names.size();
    }
};

TEST_F(CrashRecoveryTest, AcceptedRecoveryOpensEachRecordAndCascades) {
    ASSERT_TRUE(app.InitInstance());
    // Creates the recent file list that is checked below; without this call there might be no list
    // to look into.
    app.LoadStdProfileSettings(6);
    add_record("101500000", "Wall.fea");
    add_record("101500001", "Slope");
    boxes.answer_next(plat::IDYES);

    EXPECT_TRUE(app.offer_crash_recovery(true));
    // The documents get the names from RecoveryName, in the order the records were added, and not
    // the numeric snapshot names.
    EXPECT_EQ(log.recovered, (std::vector<std::string>{"Wall.fea", "Slope"}));
    EXPECT_EQ(model->GetDocuments().size(), 2u);
    ASSERT_FALSE(boxes.boxes().empty());
    EXPECT_NE(boxes.boxes()[0].text.find("Previous instance of Quarvel did not terminate correctly."),
              std::string::npos);
    // Recovered snapshots stay out of the recent lists.
    EXPECT_TRUE(app.recent_file_list()->empty());
    EXPECT_TRUE(app.recent_lists().lists().front()->empty());
    EXPECT_FALSE(app.is_opening_recovered());

    // The cascade is posted rather than run inside the call, so the count stays 0 until the posted
    // tasks have run.
    EXPECT_EQ(main->cascades, 0);
    plat::run_posted_ui_tasks();
    EXPECT_EQ(main->cascades, 1);
    EXPECT_EQ(records_left(), 0u);
}

TEST_F(CrashRecoveryTest, DeclinedRecoveryOpensNothingAndForgetsTheRecords) {
    add_record("101500000", "Wall.fea");
    add_record("101500001", "Slope");
    boxes.answer_next(plat::IDNO);
    EXPECT_FALSE(app.offer_crash_recovery(true));
    EXPECT_TRUE(model->GetDocuments().empty());
    // Refusing also removes the records, so the second offer below finds nothing and returns false
    // without asking.
    EXPECT_EQ(records_left(), 0u);
    // No posted task means that no cascade is waiting either.
    EXPECT_EQ(plat::run_posted_ui_tasks(), 0);

    boxes.clear();
    EXPECT_FALSE(app.offer_crash_recovery(true));
    EXPECT_TRUE(boxes.boxes().empty());
}

TEST_F(WinAppTest, OpenedFilesGoToBothRecentLists) {
    ASSERT_TRUE(app.InitInstance());
    app.LoadStdProfileSettings(6);
    const fs::path model_path = file("models/wall.fea");
    ASSERT_NE(app.OpenDocumentFile(model_path), nullptr);
    // The file list keeps the full path, while the folder list keeps only the parent folder with
    // "/" at its end.
    EXPECT_EQ((*app.recent_file_list())[0], model_path.string());
    EXPECT_EQ((*app.recent_lists().lists().front())[0], (folder / "models").string() + "/");
}

TEST_F(WinAppTest, RecentFolderCommandsOpenFileOpenInTheFolder) {
    ASSERT_TRUE(app.InitInstance());
    app.LoadStdProfileSettings(6);
    ASSERT_NE(app.OpenDocumentFile(file("models/wall.fea")), nullptr);
    ASSERT_NE(app.OpenDocumentFile(file("slopes/hill.fea")), nullptr);

    dialogs.cancel_next_file();
    // The newest folder comes first: slopes has the first id and models the next, so adding 1
    // picks models.
    ASSERT_TRUE(route_command(app, GKT_CMD_RECENT_FOLDER_FIRST + 1));
    ASSERT_EQ(dialogs.file_requests().size(), 1u);
    EXPECT_EQ(dialogs.file_requests()[0].initial_folder, fs::path((folder / "models").string() + "/"));

    // The folder commands start File Open in their product folder; one that
    // is not installed gives way to the newest recent folder.
    dialogs.cancel_next_file();
    // The default examples path is expected not to exist on the test machine, so the chooser falls
    // back to slopes, the folder opened last.
    ASSERT_TRUE(route_command(app, GKT_CMD_EXAMPLES_FOLDER));
    EXPECT_EQ(dialogs.file_requests().back().initial_folder, folder / "slopes");
    fs::create_directories(folder / "Examples");
    app.examples = (folder / "Examples").string();
    dialogs.cancel_next_file();
    ASSERT_TRUE(route_command(app, GKT_CMD_EXAMPLES_FOLDER));
    EXPECT_EQ(dialogs.file_requests().back().initial_folder, folder / "Examples");
}

TEST_F(WinAppTest, RecentFilePromptNamesTheEntry) {
    app.LoadStdProfileSettings(6);
    app.recent_file_list()->Add("/data/wall.fea");
    app.recent_file_list()->Add("/data/slope.fea");
    struct Case {
        unsigned id;
        bool answer;
        const char* text;
    };
    // The file added last is entry 1. With two entries, the third id and the sixteenth have no
    // file, and ID_FILE_OPEN is no recent file command; these return false and leave the text
    // empty.
    const Case cases[] = {
        {plat::ID_FILE_MRU_FILE1, true, "Open /data/slope.fea"},
        {plat::ID_FILE_MRU_FILE1 + 1, true, "Open /data/wall.fea"},
        {plat::ID_FILE_MRU_FILE1 + 2, false, ""},
        {plat::ID_FILE_MRU_FILE16, false, ""},
        {plat::ID_FILE_OPEN, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        std::string text;
        EXPECT_EQ(app.recent_file_prompt(c.id, text), c.answer);
        EXPECT_EQ(text, c.text);
    }
}

TEST_F(WinAppTest, SplashShowsOnlyWhenNoFileIsGiven) {
    plat::fake::FakeToolkit toolkit;
    plat::Image picture(40, 20, plat::rgb(0, 0, 255));
    resources.add_bitmap(5001, picture);
    app.splash_id = 5001;

    // A file on the command line suppresses the splash even though a splash bitmap is set; the
    // second start below differs only in its empty command line.
    app.set_command_line({file("wall.fea").string()});
    ASSERT_TRUE(app.InitInstance());
    EXPECT_EQ(app.splash(), nullptr);
    EXPECT_EQ(toolkit.popup_count(), 0u);

    app.set_command_line({});
    ASSERT_TRUE(app.InitInstance());
    ASSERT_NE(app.splash(), nullptr);
    EXPECT_EQ(app.splash()->duration(), kSplashDurationMs);
    toolkit.popup_host(0).advance(kSplashDurationMs);
    EXPECT_TRUE(toolkit.popup_destroyed(0));
    // The popup is already destroyed when its time is up; the application's own pointer is
    // expected to be null once idle processing has run.
    app.OnIdle(0);
    EXPECT_EQ(app.splash(), nullptr);
}

TEST_F(WinAppTest, CommandsReachEveryViewOfEveryDocument) {
    // An empty path makes a new, untitled document. Both documents have one view, and the views
    // write to the same log, so one command sent to all gives two entries.
    model->OpenDocumentFile(fs::path());
    plat::Document* second = model->OpenDocumentFile(fs::path());
    ASSERT_NE(second, nullptr);
    app.send_command_to_all_views(GKT_CMD_ZOOM_ALL);
    EXPECT_EQ(view_commands, (std::vector<unsigned>{GKT_CMD_ZOOM_ALL, GKT_CMD_ZOOM_ALL}));
}

TEST_F(WinAppTest, DocumentsShareTheApplicationsBufferSettingsAndRepaint) {
    ASSERT_TRUE(app.InitInstance());
    const GKT_DocServices services = app.doc_services();
    EXPECT_EQ(services.undo_settings, &app.undo_settings());
    EXPECT_EQ(services.store, &store);
    EXPECT_EQ(services.default_extension, "fea");
    EXPECT_EQ(services.shared_buffer, app.shared_offscreen_buffer());
    EXPECT_EQ(services.snap_registry_key, "Software\\Orvexa\\Quarvel 6.0\\Model\\Snap");
    // Repaints requested during start-up would be counted too, so they are cleared before the
    // callback runs.
    host.fake_window().clear_invalidations();
    ASSERT_TRUE(services.repaint_main_window);
    services.repaint_main_window();
    EXPECT_EQ(host.fake_window().invalidations().size(), 1u);
}

TEST_F(WinAppTest, FileTypesOfTheFirstTemplateGoToTheDesktop) {
    const std::vector<plat::FileType> types = app.file_types();
    ASSERT_EQ(types.size(), 1u);
    // The values follow the fixture's document string: ".fea" loses its dot, and the description
    // "Quarvel Document" becomes the comment.
    EXPECT_EQ(types[0].mime_type, "application/x-quarvel-document");
    EXPECT_EQ(types[0].comment, "Quarvel Document");
    EXPECT_EQ(types[0].extensions, std::vector<std::string>{"fea"});

    const plat::FileTypeRegistration first = app.register_file_types(folder / "data", false);
    EXPECT_TRUE(first.ok) << first.error;
    EXPECT_TRUE(first.mime_written);
    EXPECT_TRUE(fs::exists(folder / "data" / "applications" / "orvexa-quarvel-6.desktop"));
    // Registering the same types again succeeds but writes neither file, so callers can repeat it
    // at each start.
    const plat::FileTypeRegistration again = app.register_file_types(folder / "data", false);
    EXPECT_TRUE(again.ok);
    EXPECT_FALSE(again.mime_written);
    EXPECT_FALSE(again.desktop_written);

    // An application without a document template has no type to register; it reports failure
    // before it creates the folder.
    GKT_WinApp bare(&store);
    EXPECT_FALSE(bare.register_file_types(folder / "bare", false).ok);
    EXPECT_FALSE(fs::exists(folder / "bare"));
}

TEST(WinApp, PublishesItselfWhileItLives) {
    std::vector<plat::WinApp*> heard;
    // The publisher is shared by all applications and captures a local vector by reference, so the
    // previous one must be put back before this test ends.
    const auto previous = GKT_WinApp::set_main_app_publisher([&heard](plat::WinApp* app) { heard.push_back(app); });
    plat::WinApp* made = nullptr;
    {
        GKT_WinApp app(nullptr);
        made = &app;
    }
    GKT_WinApp::set_main_app_publisher(previous);
    // Construction publishes the application's address and destruction publishes null. The address
    // is only compared here, since the object is already gone.
    EXPECT_EQ(heard, (std::vector<plat::WinApp*>{made, nullptr}));
}

}  // namespace

TEST_F(WinAppTest, PrintSetupChangesThePaperOfJobsAndPreviews) {
    plat::fake::ScriptedDialogRunner runner;
    // The script must be in place before the command is routed, because it works the dialog while
    // the command runs.
    runner.expect(CDoModal::IDD_PRINT_SETUP, [](plat::fake::DialogDriver& d) {
        d.click(1092);  // Landscape
        d.click(plat::IDOK);
    });
    // Print settings point at the application's own printer object, so a change made in the dialog
    // reaches whoever prints through them, with no copy to update.
    EXPECT_EQ(app.get_print_settings().get_printer(), &app.printer());
    EXPECT_TRUE(plat::route_command(app, plat::ID_FILE_PRINT_SETUP));
    EXPECT_EQ(app.printer().orientation, plat::DMORIENT_LANDSCAPE);
    EXPECT_EQ(runner.shown().size(), 1u);
}
