/*
 * Runs the application object in-process, against a registry store, folder, toolkit, message boxes
 * and file dialogs that the fixture supplies, and checks what the user and the next start would
 * find. The usual path is make_app, then InitInstance, then a look at the recorded frames, boxes
 * and documents, then ExitInstance. Applications made within one test share the store and the
 * folders, which is how a second start or a next start is played. Boxes are recorded in the
 * fixture too, so a test that counts them after earlier starts clears them first.
 */
#include "app/product_app.h"

#include <stdlib.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "app/doc_template.h"
#include "app/product_resources.h"
#include "framework/cad/controls/mdi_tabs_manager.h"
#include "framework/cad/document/cad_doc.h"
#include "framework/cad/shell/main_frame.h"
#include "framework/cad/shell/child_frame.h"
#include "framework/cad/shell/splash_wnd.h"
#include "framework/cad/view/view_cad.h"
#include "framework/core/registry.h"
#include "framework/core/temp_names.h"
#include "app/tests/program_fixture.h"
#include "framework/entities/line.h"
#include "plat/registry_store.h"
#include "plat/system.h"
#include "plat/types.h"
#include "plat/ui_thread.h"

namespace {

namespace fs = std::filesystem;

// The application, noting where and when execute commands arrive.
class RecordingApp : public CQuarvelApp {
public:
    using CQuarvelApp::CQuarvelApp;
    // Notes the command before passing it on, so one that the base class refuses is recorded as
    // well; the base's answer is returned unchanged.
    bool OnDDECommand(const std::string& command) override {
        commands.push_back(command);
        threads.push_back(std::this_thread::get_id());
        return CQuarvelApp::OnDDECommand(command);
    }
    std::vector<std::string> commands;
    // Runs parallel to commands: threads[i] is the thread that delivered commands[i]. The two grow
    // together and without a lock.
    std::vector<std::thread::id> threads;
};

class ProductAppTest : public ProgramFixture {
protected:
    ProductAppTest() : ProgramFixture("product-app") {}

    // Builds an application but does not start it; the caller runs InitInstance. Each one gets the
    // same store, run folder and data folder, so a call made while an earlier application still
    // runs gives a second start, and one made after its ExitInstance gives the next start. Empty
    // args mean a start without a file.
    std::unique_ptr<RecordingApp> make_app(std::vector<std::string> args = {}) {
        auto app = std::make_unique<RecordingApp>(&store);
        // Starts find each other through this folder; the start-up test below lets a pretended
        // results program listen in the same one.
        app->set_instance_folder(folder / "run");
        app->set_data_folder(folder / "data", false);
        app->set_update_check_switched_off(true);
        app->set_command_line(std::move(args));
        return app;
    }
    // at() throws when no such frame was made, so the test fails there instead of following a bad
    // reference.
    FakeFrameHost& frame_host(std::size_t index) { return *toolkit.frames().at(index); }
    // Makes an empty file in the test's folder, or empties one that is there, and returns its
    // path. The path comes back whether or not the file could be made.
    fs::path file(const std::string& name) {
        const fs::path path = folder / name;
        std::FILE* f = std::fopen(path.c_str(), "w");
        if (f) std::fclose(f);
        return path;
    }
};

TEST_F(ProductAppTest, ProductStringsAndRegistryRoot) {
    // Constructed without make_app or InitInstance: the product strings and the registry root are
    // there before any start.
    RecordingApp app(&store);
    struct Case {
        int index;
        const char* text;
    };
    const Case cases[] = {
        {GKT_STR_EXTENSION, "fea"},      {GKT_STR_PRODUCT_KEY, "Quarvel_6"}, {GKT_STR_PRODUCT_NAME, "Quarvel"},
        {GKT_STR_PRODUCT_VERSION, "Quarvel 6.0"}, {GKT_STR_HELP_PAGE, "Quarvel.htm"},
        {GKT_STR_HELP_FOLDER, "WebHelp\\"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        EXPECT_EQ(app.get_product_string(c.index), c.text);
    }
    EXPECT_EQ(app.registry_root(), "Software\\Orvexa\\Quarvel 6.0\\Model");
    const std::string filter = app.get_product_string(GKT_STR_OPEN_FILTER);
    // rfind from position 0 can match only at the very beginning, so this is a starts-with test
    // and leaves the rest of the filter open. The label names two extensions while the pattern
    // also admits *.zip.
    EXPECT_EQ(filter.rfind("All Quarvel Files (*.fea; *.fez)|*.fea;*.zip;*.fez|", 0), 0u);
    // The same string index now gives another filter, so the text depends on the mode at the time
    // of the call. The name checked after it is not affected.
    app.set_import_mode(CQuarvelApp::ImportMode::kessa);
    EXPECT_EQ(app.get_product_string(GKT_STR_OPEN_FILTER),
              "Kessa Files (*.kes; *.ked; *.kep; *.ipt)|*.kes;*.ked;*.kep;*.ipt|All Files (*.*)|*.*||");
    EXPECT_EQ(app.app_name(), "Quarvel 6.0");
}

// Follows one complete start and end: the channel, the frame with its menu and bars, the first
// document with its view, the files written for the desktop, and the release of the channel.
TEST_F(ProductAppTest, FirstStartShowsTheMainWindowWithANewModel) {
    auto app = make_app();
    ASSERT_TRUE(app->InitInstance());
    EXPECT_FALSE(app->another_instance_running());
    EXPECT_TRUE(app->serving_execute_channel());
    ASSERT_NE(app->main_window(), nullptr);
    ASSERT_EQ(toolkit.frames().size(), 1u);
    FakeFrameHost& host = frame_host(0);
    ASSERT_FALSE(host.show_commands().empty());
    EXPECT_EQ(host.show_commands()[1], plat::SW_SHOWMAXIMIZED);
    EXPECT_NE(host.menu(), nullptr);
    std::vector<unsigned> toolbars;
    for (const auto& bar : host.toolbars()) toolbars.push_back(bar.spec.id);
    // Compares order as well as contents: the bars have to be made in the order of
    // kQuarvelToolbars.
    EXPECT_EQ(toolbars, std::vector<unsigned>(std::begin(kQuarvelToolbars), std::end(kQuarvelToolbars)));
    EXPECT_EQ(host.panes().size(), 7u);
    ASSERT_NE(host.dialog_bar(QV_IDD_PROMPT_BAR), nullptr);

    ASSERT_NE(app->model_template(), nullptr);
    const std::vector<plat::Document*> docs = app->model_template()->GetDocuments();
    ASSERT_EQ(docs.size(), 1u);
    ASSERT_EQ(docs[0]->GetViews().size(), 1u);
    // The casts check the concrete classes: the product's own view inside the product's own child
    // frame, not just some view in some frame.
    EXPECT_NE(dynamic_cast<GKT_ViewCAD*>(docs[0]->GetViews()[0]), nullptr);
    EXPECT_NE(dynamic_cast<GKT_ChildFrame*>(docs[0]->GetViews()[0]->GetParentFrame()), nullptr);

    // The start leaves a MIME type description and a desktop entry below the data folder that
    // make_app set.
    EXPECT_TRUE(fs::exists(folder / "data" / "mime" / "packages" / "orvexa-quarvel-6.xml"));
    EXPECT_TRUE(fs::exists(folder / "data" / "applications" / "orvexa-quarvel-6.desktop"));
    // The splash is off while the Getting Started screen is on.
    EXPECT_EQ(app->splash(), nullptr);
    // The application object still lives after this call, so the check below shows that the
    // channel stops with the exit and does not wait for the destructor.
    app->ExitInstance();
    EXPECT_FALSE(app->serving_execute_channel());
}

TEST_F(ProductAppTest, SplashShowsWithoutAFileOnceGettingStartedIsOff) {
    {
        // A short-lived application changes the stored setting. After the call with true, the call
        // with false reports the screen as off, and the application made next reads that from the
        // shared store.
        RecordingApp settings(&store);
        settings.IsGettingStartedEnabled(true);
        EXPECT_FALSE(settings.IsGettingStartedEnabled(false));
    }
    auto app = make_app();
    ASSERT_TRUE(app->InitInstance());
    ASSERT_NE(app->splash(), nullptr);
    EXPECT_EQ(app->splash()->duration(), 2500);
    // Only the time closes the product's splash.
    app->splash()->on_key({plat::VK_ESCAPE, true});
    EXPECT_TRUE(app->splash()->is_shown());
    // Moves the popup's time on by the full duration of 2500, so the splash runs out without a
    // real wait.
    toolkit.popup_host(0).advance(2500);
    EXPECT_TRUE(app->splash()->is_closed());
}

// The start: the splash only without a file, with the Getting Started
// screen off and no results program serving; the screen only without a file
// while it is on. Ticking its box keeps it away at the next start.
TEST_F(ProductAppTest, StartUpShowsTheSplashOrTheGettingStartedScreen) {
    struct Case {
        bool file;
        bool screen_on;
        bool results_running;
        bool splash;
        bool screen;
    };
    // All eight combinations of the first three fields are listed. For example, no file, screen
    // off and no results program gives the splash alone; with the results program running, the
    // same start shows neither.
    const Case cases[] = {
        {false, true, false, false, true},  {false, true, true, false, true},   {false, false, false, true, false},
        {false, false, true, false, false}, {true, true, false, false, false},  {true, false, false, false, false},
        {true, true, true, false, false},   {true, false, true, false, false},
    };
    const fs::path model = file("model.fea");
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "file " << c.file << ", screen " << c.screen_on << ", results "
                                          << c.results_running);
        {
            GKT_Registry registry(store);
            ASSERT_TRUE(registry.open_key("Software\\Orvexa\\Quarvel 6.0\\Model\\Preferences", true,
                                          plat::KEY_ALL_ACCESS));
            // The stored value is the reverse of the case's flag: 0 leaves the screen on, 1 keeps
            // it away. It is written before the application is made, so the start finds it.
            registry.write_int("GettingStartedScreen", c.screen_on ? 0 : 1);
        }
        // Present in each pass but listening only when the case wants the results program. It has
        // to live through InitInstance, and it goes at the end of the pass so that the next case
        // begins without it.
        plat::ExecuteServer results;
        if (c.results_running)
            ASSERT_TRUE(results.listen(CQuarvelApp::kResultsTag, [](const std::string&) { return true; },
                                       folder / "run"));
        auto app = make_app(c.file ? std::vector<std::string>{model.string()} : std::vector<std::string>{});
        int shown = 0;
        std::string title;
        // Stands in for the Getting Started dialog, counting how often it is asked for and keeping
        // the product name it is given. It captures locals by reference, so it may only run within
        // this pass.
        app->dialogs().analysis.welcome = [&](const std::string& product) {
            ++shown;
            title = product;
            // The documents are there when the screen shows.
            EXPECT_EQ(app->model_template()->GetDocuments().size(), 1u);
            return CAnalysisDialogs::WelcomeChoice{};
        };
        ASSERT_TRUE(app->InitInstance());
        EXPECT_EQ(app->splash() != nullptr, c.splash);
        EXPECT_EQ(shown, c.screen ? 1 : 0);
        if (c.screen) EXPECT_EQ(title, "Quarvel 6.0");
        // Without this exit, the application of the next pass could meet one still serving in the
        // same run folder and be taken for a second instance.
        app->ExitInstance();
    }

    // The box ticked: no screen at the next start, the splash instead; the
    // Getting Started button opens the program's pages.
    {
        // The last case above left the value at 1, the screen off. With the value gone the default
        // applies, and that is on.
        GKT_Registry registry(store);
        ASSERT_TRUE(registry.open_key("Software\\Orvexa\\Quarvel 6.0\\Model\\Preferences", true,
                                      plat::KEY_ALL_ACCESS));
        registry.delete_value("GettingStartedScreen");
    }
    std::vector<std::string> started;
    // Catches program launches: arguments are noted and nothing runs. The starter in use before is
    // kept and put back after the loop, because this lambda refers to a local of the test.
    plat::ProcessStarter previous =
        plat::set_process_starter([&started](const std::string&, const std::vector<std::string>& args) {
            started.insert(started.end(), args.begin(), args.end());
            return true;
        });
    int shown = 0;
    boxes.clear();
    // Two starts on one store. The first shows the screen and stores the ticked box; the second
    // finds it off and shows the splash. So shown ends at 1, and a splash is expected only when
    // start is 1.
    for (int start = 0; start < 2; ++start) {
        auto app = make_app();
        app->dialogs().analysis.welcome = [&](const std::string&) {
            ++shown;
            // Both the box and the button are chosen at once, so a single start covers the stored
            // setting and the opening of the pages.
            return CAnalysisDialogs::WelcomeChoice{true, true};
        };
        ASSERT_TRUE(app->InitInstance());
        EXPECT_EQ(app->splash() != nullptr, start == 1);
        app->ExitInstance();
    }
    plat::set_process_starter(std::move(previous));
    EXPECT_EQ(shown, 1);
    // No pages lie beside the test program: nothing starts, the user is told
    // so, and the start goes on.
    EXPECT_TRUE(started.empty());
    // The boxes were cleared before the loop, so one box for two starts means that only the start
    // with the screen tried to open the pages.
    ASSERT_EQ(boxes.boxes().size(), 1u);
    // The product's folder string ends in a backslash, but the message shows the joined path with
    // a forward slash.
    EXPECT_EQ(boxes.boxes()[0].text, "Help is not installed.\n\n\"WebHelp/Quarvel.htm\" is not in the program's folder.");
}

// A start that cannot make its main window says why and ends.
TEST_F(ProductAppTest, AStartThatCannotMakeItsWindowSaysWhy) {
    // The factory succeeds in making this frame and the loading then fails, so the start has a
    // frame object but no usable window.
    struct NoFrame : plat::MDIFrameWnd {
        bool LoadFrame(unsigned, plat::CreateContext*) override { return false; }
    };
    auto app = make_app();
    // Has to be set before InitInstance, which asks the factory for the main frame.
    app->set_main_frame_factory([] { return std::make_unique<NoFrame>(); });
    EXPECT_FALSE(app->InitInstance());
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].text, "The main window of Quarvel 6.0 could not be made.");
    // The mask keeps the icon bits only, so the choice of buttons does not matter to the
    // comparison.
    EXPECT_EQ(boxes.boxes()[0].flags & plat::MB_ICONMASK, unsigned(plat::MB_ICONERROR));
}

// The settings the start reads: a value of another type leaves the default.
TEST_F(ProductAppTest, SettingsOfTheWrongTypeKeepTheirDefaults) {
    struct Case {
        const char* name;
        std::function<bool(const CQuarvelApp&)> value;
        // The value expected when the store holds nothing usable. Liner removal is the one setting
        // here that is on by default, so the test covers defaults in both directions.
        bool preset;
    };
    const Case cases[] = {
        {"Coordinates in tooltips", [](const CQuarvelApp& a) { return a.GetCoordinatesInTooltips(); }, false},
        {"Draw v5 style vertex", [](const CQuarvelApp& a) { return a.draw_v5_vertex(); }, false},
        {"show length and angle while drawing", [](const CQuarvelApp& a) { return a.show_length_angle(); }, false},
        {"automatic liner removal", [](const CQuarvelApp& a) { return a.automatic_liner_removal(); }, true},
        {"prefer uncompressed format", [](const CQuarvelApp& a) { return a.prefer_uncompressed(); }, false},
    };
    GKT_Registry registry(store);
    ASSERT_TRUE(
        registry.open_key("Software\\Orvexa\\Quarvel 6.0\\Model\\Preferences", true, plat::KEY_ALL_ACCESS));
    // Each text says the opposite of the default: liner removal, on by default, gets "0". A reader
    // that turned text into a number would therefore show up as a changed setting.
    for (const Case& c : cases) registry.write_string(c.name, c.preset ? "0" : "1");
    {
        RecordingApp defaults(&store);
        for (const Case& c : cases) EXPECT_EQ(c.value(defaults), c.preset) << c.name;
    }
    // Written as the program writes them, each is read.
    for (const Case& c : cases) registry.write_int(c.name, c.preset ? 0 : 1);
    // A new application is made after each round of writing, so its settings come from the store
    // as it is at that moment.
    RecordingApp read(&store);
    for (const Case& c : cases) EXPECT_EQ(c.value(read), !c.preset) << c.name;
    // The mesh colour lives beside the results program's display options.
    EXPECT_EQ(read.mesh_colour_key(), "Software\\Orvexa\\Quarvel 6.0\\Interpret\\DisplayOptionsQuarvel");
}

// Plain and compressed projects are the model's: its template claims both
// extensions in any case and offers them in one filter.
TEST_F(ProductAppTest, TheModelTemplateClaimsBothExtensions) {
    auto app = make_app();
    ASSERT_TRUE(app->InitInstance());
    plat::DocTemplate* model = app->model_template();
    std::string text;
    ASSERT_TRUE(model->GetDocString(text, plat::DocTemplate::filterExt));
    // The first extension stands without its star and the second with it, while the filter checked
    // next has the star on both.
    EXPECT_EQ(text, ".fea;*.fez");
    EXPECT_EQ(model->filter(), "Quarvel Files (*.fea; *.fez)|*.fea;*.fez|");
    struct Case {
        const char* name;
        plat::DocTemplate::Confidence confidence;
    };
    // Only the last extension counts: wall.fea.bak ends in .bak and is foreign, just as wall.fe
    // and a name with no extension are. No files of these names are made, so the path alone
    // decides.
    const Case cases[] = {
        {"wall.fea", plat::DocTemplate::yesAttemptNative}, {"WALL.FEZ", plat::DocTemplate::yesAttemptNative},
        {"wall.Fea", plat::DocTemplate::yesAttemptNative}, {"wall.zip", plat::DocTemplate::yesAttemptForeign},
        {"wall.fe", plat::DocTemplate::yesAttemptForeign}, {"wall", plat::DocTemplate::yesAttemptForeign},
        {"wall.fea.bak", plat::DocTemplate::yesAttemptForeign},
    };
    for (const Case& c : cases) {
        plat::Document* match = nullptr;
        EXPECT_EQ(model->MatchDocType(folder / c.name, match), c.confidence) << c.name;
    }
    plat::Document* doc = model->GetDocuments().at(0);
    const fs::path saved = folder / "saved.fez";
    // Writes the file; SetPathName then ties the document to it. After that the same path is
    // answered with yesAlreadyOpen and the document itself, although its extension alone would
    // give yesAttemptNative.
    ASSERT_TRUE(doc->OnSaveDocument(saved));
    doc->SetPathName(saved);
    plat::Document* match = nullptr;
    EXPECT_EQ(model->MatchDocType(saved, match), plat::DocTemplate::yesAlreadyOpen);
    EXPECT_EQ(match, doc);
    std::vector<plat::Document*> documents;
    EXPECT_EQ(CollectTemplateDocuments(documents, model), 1);
    // The vector is not emptied between the two calls, and the result is 1 both times.
    EXPECT_EQ(CollectTemplateDocuments(documents, nullptr), 1);
    app->ExitInstance();
}

// Both applications live at once in one run folder. The first serves the channel; the second sends
// its file there during InitInstance and ends, and the command waits until this thread, acting as
// the UI thread, runs its queue.
TEST_F(ProductAppTest, SecondStartHandsItsFileToTheFirstThroughTheUserInterfaceThread) {
    auto first = make_app();
    ASSERT_TRUE(first->InitInstance());
    // Counted instead of taken as zero, so the checks below speak only of what the second start
    // adds.
    const std::size_t posted_before = first->commands.size();

    // The space in the name checks that the path stays in one piece through the command line and
    // the open command.
    const fs::path model = file("wall model.fea");
    auto second = make_app({model.string()});
    // False is the wanted result here: the start ends because its file was handed over, as the
    // flags checked next confirm.
    EXPECT_FALSE(second->InitInstance());
    EXPECT_TRUE(second->another_instance_running());
    EXPECT_TRUE(second->handed_to_running_instance());
    EXPECT_EQ(toolkit.frames().size(), 1u);  // the second start made no window

    // The channel's worker only posted: nothing ran before the UI thread's turn.
    EXPECT_EQ(first->commands.size(), posted_before);
    // Runs the waiting tasks on this thread; the result of 1 is the single hand-over.
    EXPECT_EQ(plat::run_posted_ui_tasks(), 1);
    ASSERT_EQ(first->commands.size(), posted_before + 1);
    EXPECT_EQ(first->commands.back(), plat::format_open_command(model.string()));
    // The noted thread is this one, so the command was carried out in the queue's turn and not by
    // the channel's worker.
    EXPECT_EQ(first->threads.back(), std::this_thread::get_id());
}

TEST_F(ProductAppTest, OpenCommandShowsAMinimisedWindowMaximised) {
    auto app = make_app();
    ASSERT_TRUE(app->InitInstance());
    FakeFrameHost& host = frame_host(0);
    host.set_minimised(true);
    // The file is empty and the command's result is not looked at: this step is about the window
    // alone.
    app->OnDDECommand(plat::format_open_command(file("slope.fea").string()));
    EXPECT_EQ(host.show_commands().back(), plat::SW_SHOWMAXIMIZED);
    // Brackets and a quoted argument are not enough; a command with another verb than open is
    // refused.
    EXPECT_FALSE(app->OnDDECommand("[print(\"x\")]"));
}

// A second instance without a file starts in full, since it has nothing to hand over. It leaves
// recovery alone because the first one is still running and the entries may be its own.
TEST_F(ProductAppTest, SecondInstanceOffersNoRecovery) {
    auto first = make_app();
    ASSERT_TRUE(first->InitInstance());
    GKT_Registry registry(store);
    // Written after the first application has started, so that the first does not offer this entry
    // itself.
    ASSERT_TRUE(registry.open_key(first->get_registry_key(GKT_KEY_ROOT) + "RecoveryPath", true, plat::KEY_ALL_ACCESS));
    registry.write_string("101500000", (folder / "snapshot").string());
    boxes.clear();

    auto second = make_app();
    ASSERT_TRUE(second->InitInstance());
    EXPECT_TRUE(second->another_instance_running());
    EXPECT_FALSE(second->serving_execute_channel());
    EXPECT_TRUE(boxes.boxes().empty());
    // The entry has to survive as well: passing over it must not delete it for a later start.
    EXPECT_TRUE(registry.value_exists("101500000"));
}

// A model that opens any file that exists, and a view that notes its commands.
class RecoverableDoc : public plat::Document, public GKT_RecoveredDocument {
public:
    // Succeeds without reading the contents, so the empty files of the test count as models.
    bool OnOpenDocument(const fs::path& path) override { return fs::exists(path); }
    // The suffix lets the test tell a recovered document from one opened in the ordinary way; the
    // second argument is not used.
    void open_recovered(const std::string& name, const std::string&) override { SetTitle(name + " (Recovered)"); }
};

class NotingView : public plat::View {
public:
    // The handler keeps the pointer, so the log must outlive the view. Each handled zoom command
    // adds one entry.
    explicit NotingView(std::vector<unsigned>* log) {
        on_command(QV_CMD_ZOOM_ALL, [log] { log->push_back(QV_CMD_ZOOM_ALL); });
    }
};

TEST_F(ProductAppTest, AcceptedRecoveryZoomsEveryViewAndSkipsTheCommandLine) {
    const fs::path temp = GetUndoTempFolder(DefaultTempFolder());
    ASSERT_FALSE(temp.empty());
    GKT_Registry registry(store);
    const std::string root = "Software\\Orvexa\\Quarvel 6.0\\Model\\";
    // Each snapshot gets three things under one number: a .fea file in the undo folder, its path
    // without the extension under RecoveryPath, and its display name under RecoveryName.
    for (const char* snapshot : {"101500000", "101500001"}) {
        std::FILE* f = std::fopen((temp / (std::string(snapshot) + ".fea")).c_str(), "w");
        ASSERT_NE(f, nullptr);
        std::fclose(f);
        ASSERT_TRUE(registry.open_key(root + "RecoveryPath", true, plat::KEY_ALL_ACCESS));
        registry.write_string(snapshot, (temp / snapshot).string());
        // The same registry object moves on to another key here, so a write goes to whichever key
        // was opened last.
        ASSERT_TRUE(registry.open_key(root + "RecoveryName", true, plat::KEY_ALL_ACCESS));
        registry.write_string(snapshot, std::string("Model ") + snapshot);
    }

    // Declared before the application and so destroyed after it, because the views keep its
    // address.
    std::vector<unsigned> zooms;
    auto app = make_app({file("given.fea").string()});
    // Set before the start, because InitInstance already makes documents and views through these
    // factories.
    app->set_model_factories([] { return std::make_unique<RecoverableDoc>(); },
                             [&zooms] { return std::make_unique<NotingView>(&zooms); });
    // The answer is laid ready beforehand, since InitInstance asks the recovery question before it
    // returns.
    boxes.answer_next(plat::IDYES);
    ASSERT_TRUE(app->InitInstance());
    EXPECT_TRUE(app->recovered_at_start());
    const std::vector<plat::Document*> docs = app->model_template()->GetDocuments();
    ASSERT_EQ(docs.size(), 2u);  // the command line's file was not opened
    EXPECT_EQ(docs[0]->GetTitle(), "Model 101500000 (Recovered)");
    // Two entries for two recovered documents with one view each: every view got the command once.
    EXPECT_EQ(zooms, (std::vector<unsigned>{QV_CMD_ZOOM_ALL, QV_CMD_ZOOM_ALL}));
}

// Files that are not drawings, written into the test's folder.
struct BadFile {
    const char* name;
    // Empty: the path is a folder; null: nothing is made.
    const char* content;
    // A part of the expected message, looked for anywhere in its text.
    const char* reason;
};
// The last name has no extension, so a file that the model would not claim by name is covered too.
// The contents hold no zero byte, because make_bad_file writes them with fputs, which stops at the
// first one.
const BadFile kBadFiles[] = {
    {"missing.fea", nullptr, "The file does not exist."},
    {"random.fea", "\x93\x01\xff\x7f\x12\xc8" "\xa4\x05\xfe\x10", "Error reading file"},
    {"notes.fea", "This is a plain text note,\nnot a model.\n", "Error reading file"},
    {"folder.fea", "", "This is a folder, not a file."},
    {"hostname", "quarvel-host\n", "Error reading file"},
};

// Can be called again for the same case: create_directories accepts a folder that exists, and
// opening with "wb" starts the file anew. The returned path may name a file, a folder or nothing.
fs::path make_bad_file(const fs::path& folder, const BadFile& bad) {
    const fs::path path = folder / "bad" / bad.name;
    // Made for the missing file as well, so that only the file is absent and not the folder around
    // it.
    fs::create_directories(path.parent_path());
    // The pointer is tested before it is read, since content is null for the missing file. A file
    // is written only when there is at least one character.
    if (bad.content && !*bad.content) {
        fs::create_directories(path);
    } else if (bad.content) {
        std::FILE* f = std::fopen(path.c_str(), "wb");
        if (f) {
            std::fputs(bad.content, f);
            std::fclose(f);
        }
    }
    return path;
}

// A bad file given on the command line is reported by name and reason; the
// program then goes on as a start without a file does, with a new drawing.
TEST_F(ProductAppTest, BadFileOnTheCommandLineIsReportedAndTheNewDrawingShows) {
    for (const BadFile& bad : kBadFiles) {
        SCOPED_TRACE(bad.name);
        const fs::path path = make_bad_file(folder.path(), bad);
        boxes.clear();
        auto app = make_app({path.string()});
        ASSERT_TRUE(app->InitInstance());
        ASSERT_NE(app->main_window(), nullptr);
        ASSERT_EQ(app->model_template()->GetDocuments().size(), 1u);
        const plat::Document* drawing = app->model_template()->GetDocuments()[0];
        // The number is 1 in every pass, so neither the failed file nor an earlier pass has used
        // one up.
        EXPECT_EQ(drawing->GetTitle(), "Project 1");
        EXPECT_TRUE(drawing->GetPathName().empty());
        ASSERT_EQ(boxes.boxes().size(), 1u);
        const std::string& text = boxes.boxes()[0].text;
        // The message has to begin with the quoted path; the reason may then stand anywhere in it.
        EXPECT_EQ(text.rfind("Cannot open file \"" + path.string() + "\"", 0), 0u) << text;
        EXPECT_NE(text.find(bad.reason), std::string::npos) << text;
        app->ExitInstance();
    }
}

// Through File Open and through a hand-over from a second start, a bad file
// gives its message and leaves the open drawing as it was.
TEST_F(ProductAppTest, BadFileOpenedLaterLeavesTheOpenDrawingAlone) {
    auto app = make_app();
    ASSERT_TRUE(app->InitInstance());
    ASSERT_EQ(app->model_template()->GetDocuments().size(), 1u);
    // The pointer is kept so that the checks after each failure can ask for the same object, not
    // merely for one with the same title.
    plat::Document* drawing = app->model_template()->GetDocuments()[0];
    const std::string title = drawing->GetTitle();
    auto* main = dynamic_cast<GKT_MainFrame*>(app->main_window());
    ASSERT_NE(main, nullptr);
    CMDITabBar* tabs = main->get_tabs_manager().bar();
    struct Road {
        const char* name;
        std::function<void(const fs::path&)> open;
    };
    const Road roads[] = {
        {"File Open",
         [&](const fs::path& p) {
             // The dialog's answer is laid ready first, because OnFileOpen asks for the file
             // during the call.
             dialogs.answer_files({p});
             app->OnFileOpen();
         }},
        {"hand-over", [&](const fs::path& p) { app->OnDDECommand(plat::format_open_command(p.string())); }},
    };
    ASSERT_NE(tabs, nullptr);
    std::size_t tabs_behind_box = 0;
    // Runs while a message box is up and notes the number of tabs at that moment. Counting after
    // the call would miss a tab that shows behind the box and vanishes with it. The expected 1 is
    // the tab of the open drawing.
    boxes.while_shown([&](const auto&) { tabs_behind_box = tabs->tab_ctrl().windows().size(); });
    for (const Road& road : roads) {
        for (const BadFile& bad : kBadFiles) {
            SCOPED_TRACE(std::string(road.name) + ": " + bad.name);
            const fs::path path = make_bad_file(folder.path(), bad);
            boxes.clear();
            road.open(path);
            ASSERT_EQ(boxes.boxes().size(), 1u);
            // The frame made for the file shows no tab while it is read.
            EXPECT_EQ(tabs_behind_box, 1u);
            EXPECT_NE(boxes.boxes()[0].text.find(path.string()), std::string::npos);
            ASSERT_EQ(app->model_template()->GetDocuments().size(), 1u);
            EXPECT_EQ(app->model_template()->GetDocuments()[0], drawing);
            EXPECT_EQ(drawing->GetTitle(), title);
            EXPECT_EQ(drawing->GetViews().size(), 1u);
            EXPECT_FALSE(drawing->is_closed());
            // The window tabs follow the frame's children: the frame given up
            // leaves no tab behind.
            ASSERT_EQ(tabs->tab_ctrl().windows().size(), 1u);
            EXPECT_EQ(tabs->tab_ctrl().windows()[0].child, drawing->GetViews()[0]->GetParentFrame());
        }
    }
    app->ExitInstance();
}

// The first state of a new or opened drawing is entry 0 of its undo list:
// nothing to undo, the state is the saved one, and the first edit can be undone.
TEST_F(ProductAppTest, NewAndOpenedDrawingsStartTheirUndoListAtTheSavedState) {
    auto app = make_app();
    ASSERT_TRUE(app->InitInstance());
    auto* doc = dynamic_cast<GKT_Doc*>(app->model_template()->GetDocuments().at(0));
    ASSERT_NE(doc, nullptr);
    // A reference into the document's own list, so it shows the later edits, undos and saves
    // without being fetched again.
    const GKT_UndoManager& undo = doc->get_undo_manager();
    ASSERT_EQ(undo.entry_count(), 1);
    EXPECT_EQ(undo.entry(0).action_name, "Created New Document");
    EXPECT_TRUE(undo.is_at_saved());
    EXPECT_FALSE(doc->IsModified());
    // True asks in the undo direction, as in undo_redo below; an empty name means there is no step
    // to take.
    EXPECT_TRUE(undo.next_action_name(true).empty());

    auto* line = new CLine;
    line->set_points(0, 0, 5, 5);
    doc->get_entity_manager().add_entity(line);
    // Called after the line is added, so the new entry holds the drawing with the line and one
    // undo leads back to entry 0.
    doc->save_undo_state("Line", true);
    // Taken from the document instead of written as a number, so the check holds whatever else the
    // drawing contains.
    const int with_line = doc->get_entity_manager().get_entity_count();
    EXPECT_TRUE(doc->IsModified());
    doc->undo_redo(1, true);
    EXPECT_EQ(doc->get_entity_manager().get_entity_count(), with_line - 1);
    EXPECT_FALSE(doc->IsModified()) << "back at the saved state";

    // Saved, the drawing opens with "Open Document" as its saved entry 0.
    doc->undo_redo(1, false);
    const fs::path saved = folder / "saved.fea";
    ASSERT_TRUE(doc->DoSave(saved));
    EXPECT_TRUE(undo.is_at_saved());
    EXPECT_FALSE(doc->IsModified());
    // A copy: the saved file itself is open already.
    const fs::path copy = folder / "copy.fea";
    fs::copy_file(saved, copy);
    auto* opened = dynamic_cast<GKT_Doc*>(app->OpenDocumentFile(copy.string()));
    ASSERT_NE(opened, doc);
    ASSERT_NE(opened, nullptr);
    // The opened drawing gets a list of its own with a single entry; the steps made in the first
    // drawing do not travel with the file.
    ASSERT_EQ(opened->get_undo_manager().entry_count(), 1);
    EXPECT_EQ(opened->get_undo_manager().entry(0).action_name, "Open Document");
    EXPECT_TRUE(opened->get_undo_manager().is_at_saved());
    EXPECT_FALSE(opened->IsModified());
    app->ExitInstance();
}

// Save As proposes the title with the first extension of the model's filter.
TEST_F(ProductAppTest, SaveAsProposesTheTitleWithTheFirstExtension) {
    auto app = make_app();
    ASSERT_TRUE(app->InitInstance());
    plat::Document* doc = app->model_template()->GetDocuments().at(0);
    dialogs.cancel_next_file();
    // An empty path makes DoSave ask for a name. The cancelled dialog gives none, so nothing is
    // saved and the result is false, but the request stays recorded for the checks below.
    EXPECT_FALSE(doc->DoSave(fs::path()));
    ASSERT_EQ(dialogs.file_requests().size(), 1u);
    const std::string proposed = dialogs.file_requests()[0].file_name;
    EXPECT_EQ(proposed, doc->GetTitle() + ".fea");
    // Given without the dot, unlike the ending of the proposed name.
    EXPECT_EQ(dialogs.file_requests()[0].default_extension, "fea");
    EXPECT_EQ(dialogs.file_requests()[0].filter.rfind("Quarvel Files (*.fea; *.fez)|*.fea;*.fez|", 0), 0u);
    app->ExitInstance();
}

// The end of a session (the program asked to end by a signal) asks nothing:
// the windows and drawings close, an unsaved drawing keeps its current state
// for the next start to recover, and no other snapshot is left.
TEST_F(ProductAppTest, EndOfSessionAsksNothingAndTheNextStartRecoversTheUnsavedDrawing) {
    // The path of the drawing's last snapshot without an extension. It stands outside the block
    // because it is compared after the first application is gone.
    fs::path kept;
    // Lists the names in the snapshot folder, sorted because a directory is read in no fixed
    // order. It refers to kept, so it may be called only once that is set. With an error code, an
    // unreadable folder ends the list instead of throwing.
    auto snapshot_files = [&kept] {
        std::vector<std::string> names;
        std::error_code error;
        for (fs::directory_iterator it(kept.parent_path(), error), end; !error && it != end; it.increment(error))
            names.push_back(it->path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    };
    {
        auto app = make_app();
        ASSERT_TRUE(app->InitInstance());
        auto* drawn = dynamic_cast<GKT_Doc*>(app->model_template()->GetDocuments().at(0));
        ASSERT_NE(drawn, nullptr);
        auto* line = new CLine;
        line->set_points(0, 0, 5, 5);
        drawn->get_entity_manager().add_entity(line);
        drawn->save_undo_state("Line", true);
        const GKT_UndoManager& undo = drawn->get_undo_manager();
        // Read after save_undo_state, so the current entry is the one with the line, the state
        // that must survive.
        kept = undo.entry(undo.current_index()).snapshot_path;
        app->OnFileNew();  // an untouched drawing beside it
        ASSERT_EQ(app->model_template()->GetDocuments().size(), 2u);
        // The drawn document has two states, before and after the line, and the untouched one has
        // its first: 3 times 6 gives 18.
        ASSERT_EQ(snapshot_files().size(), 18u);  // three states of six files
        boxes.clear();

        // Called directly in place of a real signal. The main window is gone afterwards and
        // main_window() gives null, so a pointer to it must not be kept across this call.
        app->main_window()->OnEndSession(true);
        EXPECT_TRUE(boxes.boxes().empty());
        EXPECT_TRUE(app->model_template()->GetDocuments().empty());
        EXPECT_EQ(app->main_window(), nullptr);
        app->ExitInstance();
    }
    std::vector<std::string> files;
    // The extensions are in alphabetical order, so the list matches the sorted names. Of the 18
    // files, the six of the kept snapshot remain.
    for (const char* extension : {"bin", "bmm", "fea", "gkt", "mmm", "msh"})
        files.push_back(kept.filename().string() + "." + extension);
    EXPECT_EQ(snapshot_files(), files);

    // The first application has left its block by now, so this is a next start and not a second
    // instance, which would offer no recovery.
    auto next = make_app();
    boxes.answer_next(plat::IDYES);
    ASSERT_TRUE(next->InitInstance());
    EXPECT_TRUE(next->recovered_at_start());
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].text.rfind("Previous instance of Quarvel did not terminate correctly.", 0), 0u);
    const std::vector<plat::Document*> docs = next->model_template()->GetDocuments();
    ASSERT_EQ(docs.size(), 1u);
    EXPECT_EQ(docs[0]->GetTitle(), "Project 1 (Recovered)");
    // A recovered drawing counts as changed, because its state was never saved to a file of its
    // own.
    EXPECT_TRUE(docs[0]->IsModified());
    next->ExitInstance();
}

TEST_F(ProductAppTest, StartWithoutToolkitEnds) {
    // set_toolkit returns the toolkit that was in place. It is kept and put back at the end, so
    // the fixture finds its own again.
    plat::Toolkit* const installed = plat::set_toolkit(nullptr);
    auto app = make_app();
    EXPECT_FALSE(app->InitInstance());
    plat::set_toolkit(installed);
}

}  // namespace
