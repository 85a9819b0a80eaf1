// The developer console on the command line: its words, the mesh's find
// lists, the label switches, short segments, the text editor, and Copy
// Folder over a folder tree.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/interface_view.h"
#include "app/product_resources.h"
#include "program/tests/model_doc_fixture.h"
#include "framework/cad/controls/program_launcher.h"
#include "framework/cad/controls/progress_dialog.h"
#include "framework/cad/view/app_services.h"
#include "framework/cad/view/view_cad.h"
#include "framework/core/point_list.h"
#include "framework/core/registry.h"
#include "framework/entities/entity.h"
#include "framework/entities/poly_line.h"
#include "framework/entities/view_mapper.h"
#include "model/meshes/material_mesh.h"
#include "model/meshes/stage_mesh.h"
#include "model/meshes/tests/hand_meshes.h"
#include "model/objects/boundaries/bound_excavation.h"
#include "model/objects/boundaries/bound_external.h"
#include "model/objects/boundaries/tests/boundary_fixtures.h"
#include "model/objects/settings/groundwater_settings.h"
#include "model/objects/settings/project_settings.h"
#include "plat/docview.h"
#include "plat/system.h"
#include "plat/types.h"
#include "platform/testing/fake_frame_host.h"
#include "platform/testing/process_recorder.h"

namespace {

namespace fs = std::filesystem;

// The expected texts of the ShorterThan test spell these two numbers out as 500000.000 and
// 4500000.000, so changing them here means changing those strings too.
constexpr double kX0 = 500000.0, kY0 = 4500000.0;

// Compared as one whole box text, so each tab, blank line and missing final newline counts. It
// answers both a request for help and text the console cannot make sense of.
const std::string kCommandList =
    "Undocumented Command-line Options\n\nCoordinatesOn\nCoordinatesOff\nSelectionCoordinatesOn\n"
    "SelectionCoordinatesOff\n\nIndexOn\nIndexOff\nSelectionIndexOn\nSelectionIndexOff\n\n"
    "Notepad [/W][/L]\t\t /W - .kgw  /L - current state of file\nWordpad [/W][/L]\nShorterThan [LENGTH]\n"
    "FindElement [NUMBER], -1 to clear\nFindNode [NUMBER], -1 to clear\n\neyes";
// Shown when ShorterThan has no length, when the length is negative, or when nothing is selected.
// A length that is no number at all, as in "ShorterThan abc", brings the command list instead.
const std::string kUsage =
    "Usage:   \"ShorterThan 2.0\"\nwill show all segments shorter than 2.0 (metres or feet depending on current "
    "units)\non selected entities (TIP: use move entity to select the entities)";

const std::string kCopyFolderWarning =
    "THIS FEATURE IS FOR INTERNAL ORVEXA TESTING ONLY\nNO DOCUMENTATION OR TECHNICAL SUPPORT IS AVAILABLE\n\n"
    "This will enumerate all of the files\nin the \"From\" folder (and any sub-folders)\nand write them all into the "
    "\"To\" folder\n(the \"To\" folder is typically empty)\nto verify file reading and writing results\nin identical "
    "files\n\nContinue ?\n";

// Reads in binary so that the bytes are compared without line-end translation. A file that cannot
// be opened reads as an empty string, so two missing files would compare equal; the test using
// this first asserts that the files it compares against were written.
std::string read_bytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The line after "program version:" in a model file.
std::string program_version(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::string line;
    // The heading must stand at the very start of a line, and the second getline then steps on to
    // the value below it. Because the stream is binary, a '\r' may remain at the end and is cut:
    // "6.000\r" gives "6.000". A heading on the last line has no value after it and ends the loop.
    while (std::getline(in, line))
        if (line.rfind("program version:", 0) == 0 && std::getline(in, line))
            return line.empty() || line.back() != '\r' ? line : line.substr(0, line.size() - 1);
    // Empty stands for a missing file as well as for a missing heading, so comparing two results
    // says little unless one of them is also checked against a known version.
    return {};
}

// The progress texts a copy shows.
class RecordingProgress : public CProgressDialog {
public:
    // Keeps each non-empty text in the order shown, then lets the base class do its usual work, so
    // the copy sees the same return value as with the plain dialog.
    int SetProgress(int done, int total, const std::string& text) override {
        if (!text.empty()) texts.push_back(text);
        return CProgressDialog::SetProgress(done, total, text);
    }
    // Handles no messages and gives a fixed answer; the copy test expects all three files to be
    // worked through with it.
    int PumpMessages() override { return 1; }
    std::vector<std::string> texts;
};

// Types commands into the frame's command line and checks the message boxes that follow. The tests
// rely on box_texts() handing over only the boxes shown since its previous call, so each check
// must read the texts of its own step before the next command is typed.
class DeveloperConsoleTest : public ModelDocFixture {
protected:
    DeveloperConsoleTest() : ModelDocFixture("developer-console") { start(); }
    // The text editor is set through a static call and would outlive the test, so the empty list
    // puts it back before the next one.
    ~DeveloperConsoleTest() override { CProgramLauncher::SetTextEditor({}); }

    // Enter on the typed text: true when the console took it (the line is emptied).
    bool type(const std::string& text) {
        frame().SetCommandText(text);
        const bool handled = frame().RunDeveloperCommand();
        // The helper empties the line here itself, so a test using it cannot tell whether the
        // program does so. Refused text stays in the line.
        if (handled) frame().SetCommandText(std::string());
        return handled;
    }
    FakeFrameHost& host() { return *toolkit.frames().at(0); }
    CStageMesh& mesh() {
        auto made = std::make_unique<CStageMesh>(&manager());
        model_mesh_test::AddQuadGrid(*made, {kX0, kY0}, 4, 4, 1.0);
        // The plain pointer is taken before release() empties the unique_ptr. From then on the
        // manager has the mesh, and the document is given the same object, not a second one.
        CStageMesh* mesh = made.get();
        manager().add_entity(made.release(), false);
        doc().TakeMeshes(mesh, nullptr, nullptr);
        return *mesh;
    }
    // Creates a line, hands it to the manager and returns a reference for later checks; callers
    // must not delete it. The selection flag is set only after the line has been added.
    CPolyLine& polyline(const CPointList& points, bool closed, bool selected) {
        auto* line = new CPolyLine;
        line->set_vertex_list(points);
        line->set_closed(closed);
        manager().add_entity(line, false);
        if (selected) line->set_state_flag(kStateSelected);
        return *line;
    }
};

TEST_F(DeveloperConsoleTest, ListsItsCommandsForHelpAndForUnknownWords) {
    struct Case {
        const char* text;
        // What type() must return: false means that Enter is left for someone else to handle.
        bool handled;
        bool list;
    };
    // Case and surrounding blanks do not matter, and a known word with a bad argument is treated
    // like an unknown word. Only the empty line is left alone, with no box.
    const Case cases[] = {
        {"commands", true, true},    {"  HELP  ", true, true},  {"?", true, true},
        {"no such word", true, true}, {"ShorterThan abc", true, true}, {"", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(type(c.text), c.handled);
        EXPECT_EQ(box_texts(), c.list ? std::vector<std::string>{kCommandList} : std::vector<std::string>{});
    }
    // The developer menu's switch, for the next start.
    EXPECT_TRUE(type("DEVELOPER"));
    EXPECT_EQ(box_texts(),
              std::vector<std::string>{"This change will not take effect until\nthe next time the application is started"});

    // While a mode runs, unknown text is the mode's: Enter goes on to it.
    doc().mode = 1;
    EXPECT_FALSE(type("10,20"));
    EXPECT_TRUE(box_texts().empty());
    doc().mode = 0;

    // Enter on the command line goes through the console first.
    frame().SetCommandText("Commands");
    // Calls the Enter handler directly instead of type(), so the empty input checked below is the
    // program's own doing.
    frame().OnFinishOperation();
    EXPECT_EQ(box_texts(), std::vector<std::string>{kCommandList});
    EXPECT_TRUE(frame().get_prompt_bar().get_input_text().empty());
}

TEST_F(DeveloperConsoleTest, FindElementAndFindNodeFillTheMeshsLists) {
    EXPECT_TRUE(type("FindElement 3"));  // no mesh: unknown text
    EXPECT_EQ(box_texts(), std::vector<std::string>{kCommandList});

    CStageMesh& found = mesh();
    EXPECT_TRUE(type("FindElement 12"));
    EXPECT_TRUE(type("findelement   12"));
    // Finding the same element twice lists it twice: numbers are appended without removing
    // duplicates. Extra blanks and lower case in the second command make no difference.
    EXPECT_EQ(found.GetFoundElements(), (std::vector<int>{12, 12}));
    EXPECT_TRUE(found.IsQualityShown());
    EXPECT_TRUE(type("FINDELEMENT -1"));
    EXPECT_TRUE(found.GetFoundElements().empty());
    // Clearing the finds with -1 empties the list but leaves the quality display on.
    EXPECT_TRUE(found.IsQualityShown());

    EXPECT_TRUE(type("FindNode 7"));
    EXPECT_EQ(found.GetFoundNodes(), std::vector<int>{7});
    EXPECT_TRUE(type("FindNode -1.5"));  // truncated: -1 empties
    EXPECT_TRUE(found.GetFoundNodes().empty());
    EXPECT_TRUE(box_texts().empty());

    // Numbers no element can have are not finds.
    for (const char* text : {"FindElement 1e999", "FindElement 1e300", "FindNode", "FindNode x"}) {
        SCOPED_TRACE(text);
        // 1e999 is too large for a double, while 1e300 fits a double but no int, so both must be
        // refused before conversion. A missing number and a word are refused the same way, with
        // the command list.
        EXPECT_TRUE(type(text));
        EXPECT_EQ(box_texts(), std::vector<std::string>{kCommandList});
    }
    // Both lists were emptied by -1 above, so any entry here would come from one of the refused
    // commands.
    EXPECT_TRUE(found.GetFoundElements().empty());
    EXPECT_TRUE(found.GetFoundNodes().empty());
}

TEST_F(DeveloperConsoleTest, LabelSwitchesMarkAllEntitiesOrTheSelection) {
    CPolyLine& picked = polyline({{kX0, kY0}, {kX0 + 1, kY0}}, false, true);
    CPolyLine& other = polyline({{kX0, kY0 + 5}, {kX0 + 1, kY0 + 5}}, false, false);
    GKT_ViewMapper& mapper = *dynamic_cast<GKT_ViewCAD&>(*doc().GetViews().at(0)).get_mapper();
    // Starts with the view's label switch off, so that the check after the first command proves
    // the command turned it on.
    mapper.set_vertex_label_flag(false);

    manager().clear_mark(kStateSelected);
    // The command is taken and the view's labels are switched on even without a selection, but no
    // entity is marked to show its numbers.
    EXPECT_TRUE(type("SelectionIndexOn"));  // nothing selected
    EXPECT_FALSE(picked.get_show_vertex_numbers());
    EXPECT_TRUE(mapper.get_vertex_label_flag());

    picked.set_state_flag(kStateSelected);
    EXPECT_TRUE(type("selectionindexon"));
    EXPECT_TRUE(picked.get_show_vertex_numbers());
    EXPECT_FALSE(other.get_show_vertex_numbers());

    EXPECT_TRUE(type("CoordinatesOn"));
    EXPECT_TRUE(picked.get_show_vertex_coords());
    EXPECT_TRUE(other.get_show_vertex_coords());
    // Without the "Selection" prefix the switch reaches all entities, so the numbers turned on for
    // the selected line go off again.
    EXPECT_TRUE(type("indexoff"));
    EXPECT_FALSE(picked.get_show_vertex_numbers());
    // The working mark is gone again; the selection stays.
    EXPECT_EQ(manager().count_marked(kStateMark26), 0);
    EXPECT_TRUE(picked.test_state_flag(kStateSelected));
    EXPECT_TRUE(box_texts().empty());

    // Another view of the model is active: the labels wait for the model view.
    plat::MDIChildWnd* child = dynamic_cast<plat::MDIFrameWnd&>(frame()).MDIGetActive();
    // Stops the test here, since the next line would use a null pointer.
    ASSERT_NE(child, nullptr);
    plat::View* model_view = child->GetActiveView();
    // A local object that the document and the child window only point to. It must be out of both
    // before the test ends, or they would keep a pointer to a destroyed view.
    CInterfaceView second_view;
    doc().AddView(&second_view);
    child->SetActiveView(&second_view, false);
    // Here false does not mean silence: the command is refused and a box says why.
    EXPECT_FALSE(type("IndexOn"));
    // The model view becomes active again before the second view is removed, so the window does
    // not keep a removed view as its active one.
    child->SetActiveView(model_view, false);
    doc().RemoveView(&second_view);
    EXPECT_EQ(box_texts(), std::vector<std::string>{"Switch to main view first"});
    // Both lines had their numbers off before "IndexOn", so finding them still off shows that the
    // refused command changed nothing.
    EXPECT_FALSE(other.get_show_vertex_numbers());
    EXPECT_FALSE(picked.get_show_vertex_numbers());
}

TEST_F(DeveloperConsoleTest, ShorterThanListsTheSelectedSegmentsBelowTheLength) {
    // A square with sides of length 1. The first corner is not repeated at the end; the fourth
    // side exists only through the closed flag.
    const CPointList side_one = {{kX0, kY0}, {kX0 + 1, kY0}, {kX0 + 1, kY0 + 1}, {kX0, kY0 + 1}};
    CPolyLine& square = polyline(side_one, true, true);
    const std::string header = "List of segment(s) that are shorter than 2:";
    // Each segment gives one line, in vertex order, with the length and coordinates at three
    // decimals. The limit in the header is printed as short as it was typed, "2" and not "2.000".
    const std::string bottom = "\n1.000 from (500000.000 4500000.000) to (500001.000 4500000.000)";
    const std::string right = "\n1.000 from (500001.000 4500000.000) to (500001.000 4500001.000)";
    const std::string top = "\n1.000 from (500001.000 4500001.000) to (500000.000 4500001.000)";
    const std::string closing = "\n1.000 from (500000.000 4500001.000) to (500000.000 4500000.000)";

    EXPECT_TRUE(type("ShorterThan 2"));
    EXPECT_EQ(box_texts(), std::vector<std::string>{header + bottom + right + top + closing});
    // Opening the line removes the side from the fourth corner back to the first, so three of the
    // four segments remain in the list.
    square.set_closed(false);
    EXPECT_TRUE(type("shorterthan  2"));
    EXPECT_EQ(box_texts(), std::vector<std::string>{header + bottom + right + top});
    EXPECT_TRUE(type("ShorterThan 0.5"));
    EXPECT_EQ(box_texts(), std::vector<std::string>{"All segments are longer than 0.5"});

    for (const char* text : {"ShorterThan", "ShorterThan -100"}) {
        SCOPED_TRACE(text);
        EXPECT_TRUE(type(text));
        EXPECT_EQ(box_texts(), std::vector<std::string>{kUsage});
    }
    // The same command listed segments above; with the selection gone it can only explain its use.
    manager().clear_mark(kStateSelected);
    EXPECT_TRUE(type("ShorterThan 2"));
    EXPECT_EQ(box_texts(), std::vector<std::string>{kUsage});
}

TEST_F(DeveloperConsoleTest, NotepadOpensTheFileInTheTextEditorAsOneArgument) {
    // Collects the argument list of each program start. The reference below stays tied to the
    // recorder, so clearing it between steps leaves only the starts of the next command.
    plat::fake::ProcessRecorder recorder;
    std::vector<std::vector<std::string>>& starts = recorder.starts;
    // The first item is the program and the others are fixed arguments; the file to open is added
    // after them.
    CProgramLauncher::SetTextEditor({"/usr/bin/editor", "--new-window"});
    // The blank and the quotes in the name show that the path arrives as a single argument,
    // neither split nor quoted again.
    const fs::path model = folder / "open pit \"a\".fea";
    ASSERT_TRUE(doc().WriteModelFile(model, false));
    doc().SetPathName(model, false);

    EXPECT_TRUE(type("Notepad /W"));  // no finite-element groundwater: the model file
    EXPECT_TRUE(type("wordpad"));
    EXPECT_EQ(starts, (std::vector<std::vector<std::string>>{{"/usr/bin/editor", "--new-window", model.string()},
                                                             {"/usr/bin/editor", "--new-window", model.string()}}));

    // The current state: the model written to a private file first.
    starts.clear();
    EXPECT_TRUE(type("NOTEPAD /l"));
    ASSERT_EQ(starts.size(), 1u);
    // The file is the last argument, after the editor and its "--new-window".
    const fs::path current = starts[0].back();
    EXPECT_NE(current, model);
    EXPECT_EQ(current.extension(), ".fea");
    EXPECT_TRUE(fs::is_regular_file(current));
    EXPECT_GT(fs::file_size(current), 0u);
    EXPECT_TRUE(box_texts().empty());
}

// With finite-element groundwater /W opens the groundwater input: the one
// beside a project file, or the entry of a compressed project.
TEST_F(DeveloperConsoleTest, NotepadOpensTheGroundwaterInputOfAProjectOrOfItsArchive) {
    plat::fake::ProcessRecorder recorder;
    CProgramLauncher::SetTextEditor({"/usr/bin/editor"});
    EnterBoundary(manager(), std::make_unique<CBound_External>(),
                  {{kX0, kY0}, {kX0 + 40, kY0}, {kX0 + 40, kY0 + 20}, {kX0, kY0 + 20}});
    // The edit is marked before it is committed; the outline must be committed before it can be
    // discretized and meshed.
    doc().GetChangeFlags().MarkGeometryEdited();
    ASSERT_TRUE(doc().CommitEdit("Add External Boundary"));
    doc().GetSettings()->model_data().approximate_element_count = 50;
    ASSERT_TRUE(doc().Discretize());
    ASSERT_TRUE(doc().CreateMesh());
    // Set before both saves, because the groundwater input is expected beside the project file
    // only with this method. The next assertions depend on it.
    doc().GetSettings()->groundwater().method = CGroundwaterSettings::kFiniteElement;
    const fs::path plain = folder / "seepage.fea", packed = folder / "packed.fez";
    ASSERT_TRUE(doc().WriteModelFile(plain, false));
    ASSERT_TRUE(fs::is_regular_file(folder / "seepage.kgw"));
    // Both saves hold the same state of the model, which is why files taken out of the archive can
    // be compared byte for byte with the plain ones.
    ASSERT_TRUE(doc().SaveCompressed(packed));
    struct Case {
        const char* command;
        fs::path project;
        fs::path same_as;  // the file the editor's file must equal
        // True when the file comes out of a compressed project, so the editor must be given a
        // different path with the same content.
        bool extracted;
    };
    const Case cases[] = {
        {"Notepad /W", plain, folder / "seepage.kgw", false},
        {"notepad /w", packed, folder / "seepage.kgw", true},
        {"Notepad", packed, plain, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.command) + " on " + c.project.filename().string());
        doc().SetPathName(c.project, false);
        // Drops the starts of the previous case, so that exactly one is expected each time.
        recorder.starts.clear();
        EXPECT_TRUE(type(c.command));
        ASSERT_EQ(recorder.starts.size(), 1u);
        ASSERT_EQ(recorder.starts[0].size(), 2u);
        const fs::path opened = recorder.starts[0][1];
        EXPECT_EQ(opened.extension(), c.same_as.extension());
        // For the plain project the editor must get the very file beside it. For the archive the
        // path must differ from that file, and only the extension and the bytes agree.
        EXPECT_EQ(opened == c.same_as, !c.extracted) << opened;
        EXPECT_EQ(read_bytes(opened), read_bytes(c.same_as));
    }
    EXPECT_TRUE(box_texts().empty());
}

TEST_F(DeveloperConsoleTest, AnEditorThatCannotStartIsReported) {
    // A path in the test's own folder where no file exists. No process recorder is set up here, so
    // the failure reported below comes from an attempted start.
    CProgramLauncher::SetTextEditor({(folder / "no editor").string()});
    const fs::path model = folder / "pit.fea";
    ASSERT_TRUE(doc().WriteModelFile(model, false));
    doc().SetPathName(model, false);
    // The command still counts as handled when the editor fails to start; the failure shows only
    // in the box.
    EXPECT_TRUE(type("Notepad"));
    EXPECT_EQ(box_texts(), std::vector<std::string>{"Could not start the text editor for " + model.string() +
                                                    ": No such file or directory"});
}

TEST_F(DeveloperConsoleTest, EyesNeedAMaterialMeshWithAnExcavation) {
    // The word is found inside a longer sentence, so the line need not consist of "eyes" alone.
    EXPECT_TRUE(type("show me your eyes"));
    EXPECT_EQ(box_texts(), std::vector<std::string>{"I need something to look at! Call me later."});
    // Regions, but none excavated: the eyes find no place.
    auto regions = std::make_unique<CMaterialMesh>();
    model_mesh_test::AddQuadGrid(*regions, {kX0, kY0}, 2, 2, 1.0);
    // The move gives the regions to the document, so later checks must fetch them through
    // GetMaterialMesh().
    doc().TakeMeshes(nullptr, std::move(regions), nullptr);
    EXPECT_TRUE(type("EYES"));
    EXPECT_EQ(box_texts(), std::vector<std::string>{"I like excavations! Call me later when you have one."});
    EXPECT_FALSE(doc().GetMaterialMesh()->IsMarkerOn());

    // An excavation to look at: on, and off again, without a word.
    EnterBoundary(manager(), std::make_unique<CBound_External>(),
                  {{kX0, kY0}, {kX0 + 40, kY0}, {kX0 + 40, kY0 + 20}, {kX0, kY0 + 20}});
    // A 10 by 10 opening placed wholly inside the 40 by 20 external boundary.
    EnterBoundary(manager(), std::make_unique<CBound_Excavation>(),
                  {{kX0 + 15, kY0 + 5}, {kX0 + 25, kY0 + 5}, {kX0 + 25, kY0 + 15}, {kX0 + 15, kY0 + 15}});
    doc().GetChangeFlags().MarkGeometryEdited();
    ASSERT_TRUE(doc().CommitEdit("Add Excavation"));
    // The assignment below picks regions with a rectangle from 14 to 26 across and 4 to 16 up.
    // That is one unit wider on each side than the excavation, which spans 15 to 25 and 5 to 15,
    // so the whole opening lies within it.
    ASSERT_NE(doc().GetMaterialMesh(), nullptr);
    // Excavated from the second stage on.
    ASSERT_TRUE(doc().GetMaterialMesh()->AssignMaterialToRegions(kX0 + 14, kY0 + 16, kX0 + 26, kY0 + 4, false, 0, 1,
                                                                 true));
    EXPECT_TRUE(type("eyes"));
    EXPECT_TRUE(doc().GetMaterialMesh()->IsMarkerOn());
    // The same word works as a toggle: the first call turned the marker on, this one turns it off.
    EXPECT_TRUE(type("eyes"));
    EXPECT_FALSE(doc().GetMaterialMesh()->IsMarkerOn());
    EXPECT_TRUE(box_texts().empty());
}

// The developer menu's command warns first; a folder without models is said
// to be one.
TEST_F(DeveloperConsoleTest, CopyFolderCommandWarnsFirstAndFindsNoModelsInAFolderWithout) {
    const fs::path from = folder / "notes", to = folder / "copies";
    fs::create_directories(from);
    fs::create_directories(to);
    // The temporary stream is closed at the end of this statement, so the file is complete on disk
    // before the command looks for it.
    std::ofstream(from / "readme.txt") << "not a model\n";
    // The answers are queued before the command runs, because the dialogs open inside it. They are
    // used in order: From first, then To.
    dialogs.answer_folder(from);
    dialogs.answer_folder(to);
    boxes.answer_next(plat::IDOK);
    host().command(QV_CMD_COPY_FOLDER);
    EXPECT_EQ(box_texts(), (std::vector<std::string>{kCopyFolderWarning, "No Files Found"}));
    // Both folders are asked for before the search finds nothing to copy.
    EXPECT_EQ(dialogs.folder_requests().size(), 2u);
    EXPECT_TRUE(fs::is_empty(to));
}

TEST_F(DeveloperConsoleTest, CopyFolderRewritesEveryModelIntoTheSameSubFolders) {
    const fs::path from = folder / "from";
    const fs::path to = from / "copies";  // inside "From": earlier copies are not copied again
    fs::create_directories(from / "sub" / "deeper");
    fs::create_directories(to);
    doc().SetVersionText("6.000");  // made by an older program: the copies keep its version
    ASSERT_TRUE(doc().WriteModelFile(from / "a.fea", false));
    ASSERT_TRUE(doc().WriteModelFile(from / "sub" / "b.fea", false));
    std::ofstream(from / "sub" / "deeper" / "broken.fea") << "not a model\n";

    // The first run leaves a.fea and sub/b.fea under "copies", which lies inside "From". The
    // second run must still count 3 files; counting the copies too would make it 5.
    for (int run = 1; run <= 2; ++run) {
        SCOPED_TRACE(run);
        dialogs.answer_folder(from);
        dialogs.answer_folder(to);
        boxes.answer_next(plat::IDOK);
        // Created anew for each run, so the recorded texts start empty and both runs can be held
        // to the same list.
        RecordingProgress progress;
        // Returns true although one file fails: a failure is counted and named in the closing box,
        // and does not make the whole copy fail.
        EXPECT_TRUE(frame().CopyFolder(app->get_registry_key(GKT_KEY_DEVELOPERS), &progress));
        EXPECT_EQ(progress.texts, (std::vector<std::string>{
                                      "File 1 of 3: a.fea - Reading",
                                      "File 1 of 3: a.fea - Writing",
                                      "File 2 of 3: sub/b.fea - Reading",
                                      "File 2 of 3: sub/b.fea - Writing",
                                      "File 3 of 3: sub/deeper/broken.fea - Reading",
                                      "File 3 of 3: sub/deeper/broken.fea - Failed",
                                  }));
        EXPECT_TRUE(fs::is_regular_file(to / "a.fea"));
        EXPECT_TRUE(fs::is_regular_file(to / "sub" / "b.fea"));
        // A model that cannot be read must not leave a file behind in the target.
        EXPECT_FALSE(fs::exists(to / "sub" / "deeper" / "broken.fea"));
        EXPECT_EQ(program_version(to / "sub" / "b.fea"), program_version(from / "sub" / "b.fea"));
        // The comparison above would also hold if both versions came back empty; the fixed text
        // rules that out.
        EXPECT_EQ(program_version(to / "sub" / "b.fea"), "6.000");
        // The warning is among these texts as well, so only the last one is taken as the closing
        // summary.
        const std::vector<std::string> texts = box_texts();
        ASSERT_FALSE(texts.empty());
        EXPECT_EQ(texts.back(), "2 of 3 files copied, 1 failed.\nsub/deeper/broken.fea");
    }
    // Two folder choices in each of the two runs. The indexes below therefore are 0 and 1 for the
    // first run, 2 and 3 for the second.
    ASSERT_EQ(dialogs.folder_requests().size(), 4u);
    EXPECT_EQ(dialogs.folder_requests()[0].title, "Pick the From folder\n(e.g. files from previous version of app)");
    EXPECT_EQ(dialogs.folder_requests()[1].title, "Pick the To folder\n(typically EMPTY)");
    // The second run starts where the first chose.
    EXPECT_EQ(dialogs.folder_requests()[2].initial_folder, from);
    EXPECT_EQ(dialogs.folder_requests()[3].initial_folder, to);
    // Reads the settings through a registry of its own over the same store, which shows that the
    // chosen folders were really written under the key passed to CopyFolder.
    GKT_Registry registry(store);
    ASSERT_TRUE(registry.open_key(app->get_registry_key(GKT_KEY_DEVELOPERS), false, plat::KEY_READ));
    EXPECT_EQ(registry.read_string("Folder One", ""), from.string());
    EXPECT_EQ(registry.read_string("Folder Two", ""), to.string());

    // Cancelling the warning or a folder choice copies nothing.
    boxes.answer_next(plat::IDCANCEL);
    EXPECT_FALSE(frame().CopyFolder(app->get_registry_key(GKT_KEY_DEVELOPERS)));
    // Still four requests: cancelling the warning ends the command before a folder is asked for.
    EXPECT_EQ(dialogs.folder_requests().size(), 4u);
}

}  // namespace
