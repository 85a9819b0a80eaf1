// The main frame of the program: Escape and Enter ending what runs, the
// roll-up windows one of a kind, Preferences and the frame's own settings,
// the prompt bar's label and edit, the title's mark of unsaved work.
#include "app/main_frame.h"

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/interface_doc.h"
#include "app/interface_view.h"
#include "app/model_interfaces.h"
#include "app/product_app.h"
#include "app/product_resources.h"
#include "app/tests/program_fixture.h"
#include "framework/cad/drawing/entity_manager.h"
#include "framework/entities/line.h"
#include "framework/entities/view_mapper.h"
#include "framework/cad/controls/mdi_tabs_manager.h"
#include "framework/cad/controls/preferences_dialog.h"
#include "framework/cad/controls/qx_menu.h"
#include "framework/cad/print/preview_view.h"
#include "framework/cad/view/app_services.h"
#include "framework/core/registry.h"
#include "platform/testing/scripted_dialog_runner.h"
#include "plat/command.h"
#include "plat/system.h"

namespace {

using plat::fake::DialogDriver;
using plat::fake::ScriptedDialogRunner;

// What the stand-ins of the model and of the roll-ups were asked, in order.
std::vector<std::string> calls;

// The model's document and view as the frame reaches them.
class LinkDoc : public CInterfaceDoc, public CQuarvelDocLink {
public:
    using CInterfaceDoc::CInterfaceDoc;
    void ReturnToIdle() override { calls.push_back("document: to idle"); }
    void ClearChangeFlags() override { calls.push_back("document: change flags cleared"); }
};

class LinkView : public CInterfaceView, public CQuarvelViewLink {
public:
    // Static because the application makes the view through a factory and the test holds no
    // pointer to it. The value outlives a test, so the fixture's constructor resets it.
    static inline bool mode_takes = false;
    // Records the code, then answers whether the mode took the event. In the expectations below
    // Escape arrives as 301 and Enter as 302. A true answer keeps Escape from putting the model
    // back to idle, and lets Enter empty the command line.
    bool DispatchModeEvent(int code) override {
        calls.push_back("view: event " + std::to_string(code));
        return mode_takes;
    }
    void OnHideImage() override { calls.push_back("view: hide image"); }
    void ShowEntity(CEntity&) override { calls.push_back("view: show entity"); }
    void SetLargestLoadMagnitude(double) override { calls.push_back("view: load scale"); }
};

// Writes every call of the frame into the shared list under its own name, so a test can check the
// order across several roll-ups and the view and document.
class StandInRollup : public CRollupWindow {
public:
    // The "made" entry tells a new window from an old one brought to the front.
    explicit StandInRollup(std::string name) : name_(std::move(name)) { calls.push_back(name_ + ": made"); }
    void BringToFront() override { calls.push_back(name_ + ": to front"); }
    // Only records the call. The object itself belongs to the unique_ptr that its factory
    // returned.
    void Destroy() override { calls.push_back(name_ + ": destroyed"); }
    void CancelInput(bool close) override { calls.push_back(name_ + (close ? ": input ended, closing" : ": input ended")); }

private:
    std::string name_;
};

class MainFrameTest : public ProgramFixture {
protected:
    // The call list and mode_takes are shared by all tests of the process, so each test begins by
    // clearing them.
    MainFrameTest() : ProgramFixture("main-frame") {
        calls.clear();
        LinkView::mode_takes = false;
    }
    // Ends the application if the test has not done so. A test that closes it itself resets app,
    // which makes this a no-op.
    ~MainFrameTest() override {
        if (app) app->ExitInstance();
    }

    // The program with the stand-ins; links: the model's own document and view.
    void start(bool links = true) {
        // Everything the application is to use is set before InitInstance, which already opens the
        // first document: factories set later would miss it. Without links the application keeps
        // its own document and view. The function may be called again after app has been reset, as
        // the settings test does for each case.
        app = new_program_app();
        if (links) {
            // The factory is kept by the application itself, so the plain pointer it captures is
            // valid whenever the factory runs.
            CQuarvelApp* a = app.get();
            app->set_model_factories([a] { return std::make_unique<LinkDoc>(a->doc_services()); },
                                     [] { return std::make_unique<LinkView>(); });
        }
        CQuarvelDialogs& d = app->dialogs();
        d.properties.assign = [](CMainFrame&, plat::Document&) { return std::make_unique<StandInRollup>("assign"); };
        d.services.display_options = [](CMainFrame&) { return std::make_unique<StandInRollup>("display options"); };
        d.analysis.mesh_setup = [](CMainFrame&, plat::Document&) {
            return std::make_unique<StandInRollup>("mesh setup");
        };
        d.analysis.groundwater_conditions = [](CMainFrame&, plat::Document&) {
            return std::make_unique<StandInRollup>("groundwater");
        };
        d.analysis.show_coordinates = [](CMainFrame&) { return std::make_unique<StandInRollup>("show coordinates"); };
        ASSERT_TRUE(app->InitInstance());
        frame = dynamic_cast<CMainFrame*>(app->main_window());
        ASSERT_NE(frame, nullptr);
        // Drops what was recorded during the start, so tests see just the calls they cause.
        calls.clear();
    }
    plat::Document& doc() const { return *app->model_template()->GetDocuments().at(0); }
    FakeFrameHost& host() { return *toolkit.frames().at(0); }
    FakeDialogBar& prompt_bar() { return *host().dialog_bar(QV_IDD_PROMPT_BAR); }
    // Takes the same way into the frame as the program does. Assign, mesh setup and groundwater
    // conditions work on a document and are given the first one; display options and coordinates
    // need the frame alone.
    void open(RollupKind kind) {
        switch (kind) {
            case RollupKind::assign: frame->OpenAssignRollup(doc()); break;
            case RollupKind::display_options: frame->OpenDisplayOptionsRollup(); break;
            case RollupKind::mesh_setup: frame->OpenMeshSetupRollup(doc()); break;
            case RollupKind::groundwater_conditions: frame->OpenGroundwaterConditionsRollup(doc()); break;
            case RollupKind::show_coordinates: frame->OpenShowCoordinatesRollup(); break;
        }
    }
    // The key's name comes from the application, while the tests that prepare values spell the
    // path out. A value written one way and read the other thus also checks that both mean the
    // same key. Unless create is true, a missing key is not made.
    GKT_Registry preferences(bool create = false) {
        GKT_Registry registry(store);
        registry.open_key(app->get_registry_key(GKT_KEY_PREFERENCES), create, plat::KEY_ALL_ACCESS);
        return registry;
    }

    std::unique_ptr<CQuarvelApp> app;
    // Not owned: it points into the running application, is valid until that closes, and is set
    // anew by each start().
    CMainFrame* frame = nullptr;
};

// Escape, from the prompt bar, ends the roll-ups' input first, then offers
// itself to the running mode, and only then puts the model back to idle.
TEST_F(MainFrameTest, EscapeEndsWhatRunsInItsOrder) {
    struct Case {
        const char* name;
        std::vector<RollupKind> open;
        bool mode_takes;
        std::vector<std::string> calls;
        std::vector<RollupKind> left_open;
    };
    using K = RollupKind;
    // In the first case Mesh Setup stops everything after it: the other roll-ups stay and the view
    // sees no event. In the second the assign roll-up ends its input, while groundwater and
    // coordinates are just destroyed; display options stays open, and the document is not called
    // because the mode took the event. In the third the mode refuses, so the document goes to idle
    // and clears its change flags.
    const Case cases[] = {
        {"Mesh Setup open: its input alone ends",
         {K::mesh_setup, K::assign, K::show_coordinates},
         false,
         {"mesh setup: input ended, closing", "mesh setup: destroyed"},
         {K::assign, K::show_coordinates}},
        {"the mode takes Escape",
         {K::assign, K::groundwater_conditions, K::show_coordinates, K::display_options},
         true,
         {"assign: input ended, closing", "assign: destroyed", "groundwater: destroyed",
          "show coordinates: destroyed", "view: event 301"},
         {K::display_options}},
        {"nothing runs: the model goes back to idle",
         {},
         false,
         {"view: event 301", "document: to idle", "document: change flags cleared"},
         {}},
    };
    start();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Closes what the previous case left open. The calls this and the opening cause are
        // dropped further down, just before Escape.
        frame->CloseRollups();
        for (const K kind : c.open) open(kind);
        LinkView::mode_takes = c.mode_takes;
        // The command line and the label are both filled, so that it can be seen afterwards
        // whether Escape emptied them.
        prompt_bar().type_text(QV_IDC_COMMAND_EDIT, "12,3");
        frame->SetPromptText("Enter the next point");
        calls.clear();
        host().command(plat::IDCANCEL);
        EXPECT_EQ(calls, c.calls);
        // Walks over all kinds, so a roll-up that stayed open by mistake is found as well as one
        // that is missing.
        for (int kind = 0; kind < kRollupKinds; ++kind) {
            const bool left = std::find(c.left_open.begin(), c.left_open.end(), K(kind)) != c.left_open.end();
            EXPECT_EQ(frame->rollup(K(kind)) != nullptr, left) << kind;
        }
        // The expected lists have 2, 5 and 3 calls, so a size of 3 picks the case that goes back
        // to idle. In that case alone the typed text and the prompt are emptied; in the others
        // both must still be there.
        const bool reset = c.calls.size() == 3;
        EXPECT_EQ(prompt_bar().get_control_text(QV_IDC_COMMAND_EDIT).empty(), reset);
        EXPECT_EQ(prompt_bar().get_control_text(QV_IDC_PROMPT_LABEL).empty(), reset);
    }
    // In the print preview Escape is the preview's.
    host().command(plat::ID_FILE_PRINT_PREVIEW);
    ASSERT_TRUE(frame->is_in_print_preview());
    calls.clear();
    // Called directly instead of through the host's command. With the preview open, neither the
    // view nor the document may hear of it.
    frame->OnCancelOperation();
    EXPECT_TRUE(calls.empty());
    host().command(GKT_ID_PREVIEW_CLOSE);
}

// Enter gives the typed text to the running mode; the console speaks only
// for a model document, so beside another document its words are the mode's.
TEST_F(MainFrameTest, EnterGoesToTheModeUnlessTheConsoleTakesIt) {
    start();
    struct Case {
        const char* typed;
        bool mode_takes;
        std::vector<std::string> calls;
        const char* left;
    };
    // The last column is what the command line holds afterwards: empty when the mode took the
    // text, unchanged when it refused, so that the user can correct it. "Developer" is a word for
    // the console, but beside this document it reaches the mode as event 302 like other text.
    const Case cases[] = {
        {"10,5", true, {"view: event 302"}, ""},
        {"10,5", false, {"view: event 302"}, "10,5"},
        {"Developer", true, {"view: event 302"}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        LinkView::mode_takes = c.mode_takes;
        prompt_bar().type_text(QV_IDC_COMMAND_EDIT, c.typed);
        calls.clear();
        host().command(plat::IDOK);
        EXPECT_EQ(calls, c.calls);
        EXPECT_EQ(frame->GetCommandText(), c.left);
    }
}

// A kind that is open comes to the front instead of a second window that
// nothing would close; closing the frame destroys all in their order first.
TEST_F(MainFrameTest, OneRollupOfAKindAndAllGoBeforeTheFrame) {
    start();
    // Opened in exactly the reverse of the order in which they are destroyed at the end, so the
    // order of opening cannot pass for the right one.
    for (const RollupKind kind : {RollupKind::show_coordinates, RollupKind::groundwater_conditions,
                                  RollupKind::mesh_setup, RollupKind::display_options, RollupKind::assign})
        open(kind);
    calls.clear();
    open(RollupKind::assign);
    open(RollupKind::mesh_setup);
    // No "made" entry: the windows that are already open are used again.
    EXPECT_EQ(calls, (std::vector<std::string>{"assign: to front", "mesh setup: to front"}));

    // A roll-up the user closed leaves its slot, and opens anew.
    frame->RollupClosed(RollupKind::show_coordinates);
    calls.clear();
    open(RollupKind::show_coordinates);
    // A new window is brought to the front too, after it is made.
    EXPECT_EQ(calls, (std::vector<std::string>{"show coordinates: made", "show coordinates: to front"}));

    calls.clear();
    // With nothing unsaved, closing has no changes to ask about.
    doc().SetModifiedFlag(false);
    frame->OnClose();
    // The coordinates roll-up was opened last and is still destroyed last. The order is thus fixed
    // by kind, and is neither the order of opening nor its reverse.
    EXPECT_EQ(calls, (std::vector<std::string>{"assign: destroyed", "display options: destroyed",
                                               "mesh setup: destroyed", "groundwater: destroyed",
                                               "show coordinates: destroyed"}));
    // The frame has been closed, so the application is dropped here and the fixture's destructor
    // does not call ExitInstance on it.
    app.reset();
}

// The frame's settings from the preferences key: a value out of the range
// the Preferences accept, or of another type, leaves the default.
TEST_F(MainFrameTest, FrameSettingsKeepTheirDefaultsAgainstBadValues) {
    // Each case has a function that writes its values, and the three settings the frame must then
    // report: arc count, epsilon and coordinates.
    struct Case {
        const char* name;
        std::function<void(GKT_Registry&)> write;
        int arcs;
        double epsilon;
        int info;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The defaults are 16, 1e-8 and 0. A text is not converted, so "2" does not count as 2, and a
    // double stored where an int is read is refused as well. NaN and infinity need cases of their
    // own because NaN fails every ordinary comparison and infinity passes a check for a lower
    // limit alone.
    const Case cases[] = {
        {"none", [](GKT_Registry&) {}, 16, 1e-8, 0},
        {"valid", [](GKT_Registry& r) {
             r.write_long("DxfArcDisc", 40);
             r.write_double("DxfEpsilon", 0.001);
             r.write_int("coordinates in infoviewer", 2);
         }, 40, 0.001, 2},
        {"negative arcs, NaN epsilon, unknown coordinates", [nan](GKT_Registry& r) {
             r.write_long("DxfArcDisc", -3);
             r.write_double("DxfEpsilon", nan);
             r.write_int("coordinates in infoviewer", 7);
         }, 16, 1e-8, 0},
        {"texts", [](GKT_Registry& r) {
             r.write_string("DxfArcDisc", "many");
             r.write_string("DxfEpsilon", "small");
             r.write_string("coordinates in infoviewer", "2");
         }, 16, 1e-8, 0},
        {"too many arcs, infinite epsilon, coordinates of eight bytes", [](GKT_Registry& r) {
             r.write_long("DxfArcDisc", 100000);
             r.write_double("DxfEpsilon", HUGE_VAL);
             r.write_double("coordinates in infoviewer", 1.0);
         }, 16, 1e-8, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        {
            GKT_Registry registry(store);
            ASSERT_TRUE(registry.open_key("Software\\Orvexa\\Quarvel 6.0\\Model\\Preferences", true,
                                          plat::KEY_ALL_ACCESS));
            // The store lasts over all cases, so the values of the case before have to go first;
            // otherwise "none" would depend on its place in the table.
            for (const char* name : {"DxfArcDisc", "DxfEpsilon", "coordinates in infoviewer"})
                registry.delete_value(name);
            c.write(registry);
        }
        // The frame takes its settings when the application starts, so each case starts a new one
        // after its values are written.
        start(false);
        EXPECT_EQ(frame->dxf_arc_discretization(), c.arcs);
        EXPECT_EQ(frame->dxf_epsilon(), c.epsilon);
        EXPECT_EQ(frame->infoviewer_coordinates(), c.info);
        // Ends this application completely before the next case starts another, and leaves app
        // empty for the fixture's destructor.
        app->ExitInstance();
        app.reset();
    }
}

// Preferences shows the settings as they are and, on OK, keeps and writes
// what the user chose; Reset brings back the silenced questions and the
// Getting Started screen. Cancel changes nothing.
TEST_F(MainFrameTest, PreferencesKeepTheUsersChoices) {
    {
        GKT_Registry registry(store);
        ASSERT_TRUE(registry.open_key("Software\\Orvexa\\Quarvel 6.0\\Model\\Preferences", true, plat::KEY_ALL_ACCESS));
        // Stored as text, although the dialog writes this setting as binary. With the
        // 300-character author below, it gives the dialog two values that it must replace with
        // defaults.
        registry.write_string("Draw v5 style vertex", "yes");
        registry.write_string("Default Author", std::string(300, 'a'));
        registry.write_string("Default Company", "Rock & Co");
        // This value and the two prompts written below are what Reset has to remove.
        registry.write_int("GettingStartedScreen", 1);
        ASSERT_TRUE(registry.open_key("Software\\Orvexa\\Quarvel 6.0\\Model\\Prompts", true, plat::KEY_ALL_ACCESS));
        registry.write_int("Ask Reset Mesh", 1);
        registry.write_int("Warn Large Coordinates", 1);
    }
    start(false);
    // Runs the real dialog; the scripted runner below plays the user.
    app->dialogs().services.preferences = [](CPreferencesDialog& dialog) { return dialog.DoModal(); };
    ASSERT_TRUE(host().update_menu_item(QV_CMD_PREFERENCES).enabled());

    ScriptedDialogRunner runner;
    // Cancel first: nothing changes.
    runner.expect(CPreferencesDialog::IDD, [](DialogDriver& d) {
        d.type(CPreferencesDialog::IDC_AUTHOR, "Nobody");
        d.click(plat::IDCANCEL);
    });
    host().command(QV_CMD_PREFERENCES);
    // The typed name would appear here if Cancel had written anything.
    EXPECT_NE(preferences().read_string("Default Author", "?"), "Nobody");

    std::string author, company;
    // -1 is none of the states a check box reports here, so a script that did not run shows up in
    // the comparisons.
    int v5 = -1, tabs = -1, xp = -1;
    const int style_before = QXMenu::GetMenuStyle();
    // The state shown is read first, then changed, so the values kept here are those the dialog
    // opened with. The company and the vertex style are left alone.
    runner.expect(CPreferencesDialog::IDD, [&](DialogDriver& d) {
        author = d.dialog().GetDlgItemText(CPreferencesDialog::IDC_AUTHOR);
        company = d.dialog().GetDlgItemText(CPreferencesDialog::IDC_COMPANY);
        v5 = d.dialog().IsDlgButtonChecked(CPreferencesDialog::IDC_VERTEX_STYLE);
        tabs = d.dialog().IsDlgButtonChecked(CPreferencesDialog::IDC_WINDOW_TABS);
        xp = d.dialog().IsDlgButtonChecked(CPreferencesDialog::IDC_XP_MENUS);
        d.type(CPreferencesDialog::IDC_AUTHOR, "Ann Author");
        d.click(CPreferencesDialog::IDC_VERTEX_COORDINATES);
        d.click(CPreferencesDialog::IDC_XP_MENUS);
        d.type(CPreferencesDialog::IDC_DXF_ARC, "24");
        d.type(CPreferencesDialog::IDC_DXF_EPSILON, "0.0005");
        d.click(CPreferencesDialog::IDC_RESET);
        d.click(plat::IDOK);
    });
    host().command(QV_CMD_PREFERENCES);
    // Both scripts were used, so the command opened the dialog twice.
    EXPECT_EQ(runner.pending_scripts(), 0u);
    // Shown: the default for the author too long and the vertex style stored as text.
    EXPECT_EQ(author, "");
    EXPECT_EQ(company, "Rock & Co");
    EXPECT_EQ(v5, 0);
    EXPECT_EQ(tabs, frame->get_tabs_manager().IsShown() ? 1 : 0);
    EXPECT_EQ(xp, style_before == 1 ? 1 : 0);

    GKT_Registry written = preferences();
    EXPECT_EQ(written.read_string("Default Author", "?"), "Ann Author");
    EXPECT_EQ(written.read_string("Default Company", "?"), "Rock & Co");
    // The user did not touch this box, but OK writes the setting again and so replaces the text
    // with a value of the right type.
    EXPECT_EQ(written.value_type("Draw v5 style vertex"), plat::REG_BINARY) << "written back valid";
    EXPECT_TRUE(app->GetCoordinatesInTooltips());
    EXPECT_EQ(written.read_int("Coordinates in tooltips", 0), 1);
    // The script clicked the box once, so the result is the reverse of what was shown: checked at
    // first gives 0, unchecked gives 1. The next line checks that the menus take the style at
    // once, without a restart.
    EXPECT_EQ(written.read_int("XPMenuStyle", -1), xp ? 0 : 1);
    EXPECT_EQ(QXMenu::GetMenuStyle(), xp ? 0 : 1);
    EXPECT_EQ(frame->dxf_arc_discretization(), 24);
    EXPECT_EQ(written.read_long("DxfArcDisc", 0), 24);
    EXPECT_DOUBLE_EQ(written.read_double("DxfEpsilon", 0), 0.0005);
    // Reset deletes the value instead of writing another one, and the screen then counts as
    // enabled.
    EXPECT_FALSE(written.value_exists("GettingStartedScreen"));
    EXPECT_TRUE(app->IsGettingStartedEnabled(false));
    GKT_Registry prompts(store);
    // Opened without creating the key, so the two checks below look at the key the test wrote and
    // not at a new, empty one.
    ASSERT_TRUE(prompts.open_key("Software\\Orvexa\\Quarvel 6.0\\Model\\Prompts", false, plat::KEY_READ));
    EXPECT_FALSE(prompts.value_exists("Ask Reset Mesh"));
    EXPECT_FALSE(prompts.value_exists("Warn Large Coordinates"));
    // The menu style belongs to the whole process, so it is put back for the tests that follow.
    QXMenu::SetMenuStyle(xp);

    // Without its dialog the command is greyed, never enabled and dead.
    app->dialogs().services.preferences = nullptr;
    EXPECT_FALSE(host().update_menu_item(QV_CMD_PREFERENCES).enabled());
}

// The Help menu's pages open through the desktop; a page that is not
// there says so.
TEST_F(MainFrameTest, TheHelpMenusPagesOpenThroughTheDesktop) {
    start(false);
    std::vector<std::vector<std::string>> started;
    // Replaces the process starter for a while, so that no browser opens. Answering true makes
    // each start look like a success, and the earlier starter is kept to be put back.
    plat::ProcessStarter previous = plat::set_process_starter(
        [&started](const std::string& program, const std::vector<std::string>& args) {
            started.push_back({program});
            started.back().insert(started.back().end(), args.begin(), args.end());
            return true;
        });
    boxes.clear();
    for (const unsigned id : {QV_CMD_FREE_UPDATES, QV_CMD_HOME_PAGE, QV_CMD_ORDERING_INFORMATION, QV_CMD_TUTORIALS})
        host().command(id);
    // Put back before the checks, because the replacement refers to the local list and must not
    // outlive this test.
    plat::set_process_starter(std::move(previous));
    // Four commands but three starts: the tutorials page is a file that is not there, so it ends
    // in the message box checked below.
    const std::vector<std::vector<std::string>> expected = {
        {"xdg-open", CMainFrame::kDownloadPage},
        {"xdg-open", CMainFrame::kHomePage},
        {"xdg-open", CMainFrame::kOrderingPage},
    };
    EXPECT_EQ(started, expected);
    // No tutorials lie beside the test program.
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].text,
              "Help is not installed.\n\n\"WebHelp/Tutorials/Quarvel_Tutorials.htm\" is not in the program's folder.");
}

// Help by what runs: a mode's own page or its dialog's, a dialog's page by
// its template id; no page of the program's own is an empty topic, and an
// id the program does not know is the framework's missing topic.
TEST_F(MainFrameTest, HelpTopicsOfModesAndDialogs) {
    start();
    struct ModeCase {
        int mode;
        std::string topic;
    };
    // A mode without a page gives an empty text, and so do the numbers -1 and 85. The topics are
    // compared character by character, so the file names have to stay exactly as spelled.
    const ModeCase modes[] = {
        {0, ""},
        {79, "quarvel_model\\pan.htm"},
        {80, ""},
        {81, ""},
        {84, "quarvel_model\\set_linear_varied_total_head.htm"},
        {72, "quarvel_model\\set_displacement.htm"},
        {78, "quarvel_model\\set_boundary_conditions.htm"},
        {62, "quarvel_model\\discharge_sections.htm"},
        {33, ""},
        {-1, ""},
        {85, ""},
    };
    for (const ModeCase& c : modes) EXPECT_EQ(CMainFrame::ModeHelpTopic(c.mode), c.topic) << "mode " << c.mode;

    struct IdCase {
        unsigned id;
        std::string topic;
        bool missing;
    };
    // An empty topic has two meanings, told apart by the box: id 0 is known and says nothing,
    // while 22016 and 10005 also report the missing topic. Id 22118 leads to the same page as mode
    // 84.
    const IdCase ids[] = {
        {22118, "quarvel_model\\set_linear_varied_total_head.htm", false},
        {16899, "quarvel_model\\import_dxf.htm", false},
        {10094, "quarvel_model\\SSR_Seaarch_Area.htm", false},
        {10058, "quarvel_model\\Define_Hydraulic_Properties_(Seepage_Analysis).htm", false},
        // Not the model's document: no mode of its own.
        {0, "", false},
        {22016, "", true},
        {10005, "", true},
    };
    for (const IdCase& c : ids) {
        boxes.clear();
        EXPECT_EQ(frame->GetHelpTopic(c.id), c.topic) << "id " << c.id;
        // One box for a missing topic and none otherwise, so a known id that shows a message fails
        // too.
        const std::vector<std::string> expected =
            c.missing ? std::vector<std::string>{"Help Topic Missing for ID: " + std::to_string(c.id) +
                                                 "\nPlease contact Orvexa Technical Support with this information"}
                      : std::vector<std::string>{};
        std::vector<std::string> texts;
        for (const auto& box : boxes.boxes()) texts.push_back(box.text);
        EXPECT_EQ(texts, expected) << "id " << c.id;
    }
}

// The prompt bar: the label says what the tool wants, bold in its colour,
// left of the command line; the title marks unsaved work.
TEST_F(MainFrameTest, ThePromptLabelAndTheTitlesMark) {
    start(false);
    // Starting a tool is what fills the label.
    host().command(GKT_CMD_TOOL_LINE);
    const FakeDialogBar::Control* label = prompt_bar().control(QV_IDC_PROMPT_LABEL);
    ASSERT_NE(label, nullptr);
    EXPECT_FALSE(label->text.empty()) << "the line tool asks for its first point";
    ASSERT_TRUE(label->style.has_value());
    EXPECT_TRUE(label->style->bold);
    EXPECT_EQ(label->style->colour, frame->prompt_label().current_style().colour);
    // The focus is in the command line while the tool waits, so the user can type the point
    // straight away.
    EXPECT_EQ(prompt_bar().focus(), int(QV_IDC_COMMAND_EDIT));
    const plat::Rect edit = prompt_bar().get_control_rect(QV_IDC_COMMAND_EDIT);
    // The layout is fixed from the right: the edit ends a margin before the bar's edge, and the
    // label ends a gap before the edit.
    EXPECT_EQ(edit.right, prompt_bar().get_bar_rect().right - CInterfaceFrame::kEditMargin);
    EXPECT_EQ(label->rect.right, edit.left - CInterfaceFrame::kLabelGap);
    // Ends the line tool before the title is looked at.
    host().command(plat::IDCANCEL);

    const std::string title = host().title();
    doc().SetModifiedFlag(true);
    frame->OnUpdateFrameTitle(true);
    // Compared with the whole title, so exactly one star is added at the end. Clearing the flag
    // must then give back the earlier title unchanged.
    EXPECT_EQ(host().title(), title + "*");
    doc().SetModifiedFlag(false);
    frame->OnUpdateFrameTitle(true);
    EXPECT_EQ(host().title(), title);
}

// A drawing without an area (nothing yet, or one straight line) keeps the
// first window centred on it, so that the next point typed shows.
TEST_F(MainFrameTest, ADrawingWithoutAnAreaShowsAboutItsCentre) {
    start(false);
    auto* view = dynamic_cast<CInterfaceView*>(doc().GetViews().at(0));
    ASSERT_NE(view, nullptr);
    GKT_EntityManager& manager = dynamic_cast<GKT_Doc&>(doc()).get_entity_manager();
    const plat::Rect client = view->GetClientRect();
    const plat::Point middle{(client.left + client.right) / 2, (client.top + client.bottom) / 2};
    struct Case {
        const char* name;
        std::function<void()> draw;
        DPoint centre;
    };
    // The cases share one document and run in this order: the first needs it empty, and the line
    // drawn by the second stays. That line runs from (0, 0) to (10, 0), so it has no height and
    // its centre is (5, 0).
    const Case cases[] = {
        {"nothing", [] {}, {0, 0}},
        {"a level line", [&] {
             auto* line = new CLine;
             line->set_points(0, 0, 10, 0);
             manager.add_entity(line);
         }, {5, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.draw();
        view->FitMapperToExtents();
        const plat::Point at = view->get_mapper()->world_to_device(c.centre);
        // One pixel of tolerance covers the rounding to whole device points.
        EXPECT_LE(std::abs(at.x - middle.x), 1);
        EXPECT_LE(std::abs(at.y - middle.y), 1);
        // The window is the first one: 200 units across its shorter side.
        const int shorter = std::min(client.width(), client.height());
        const plat::Point step = view->get_mapper()->world_to_device(DPoint{c.centre.x + 100, c.centre.y});
        // 100 units are half of the 200 that fit across the shorter side. With a shorter side of
        // 600 pixels, for instance, the step must be 300 pixels, give or take one.
        EXPECT_NEAR(step.x - at.x, shorter / 2, 1);
    }
}

}  // namespace
