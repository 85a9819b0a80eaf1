// Import DXF and Export DXF as main() composes the program: the DXF Options
// dialog, the file dialogs, the exchange, and the model kept as it was
// whenever an import brings nothing in.
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/product_resources.h"
#include "program/tests/model_doc_fixture.h"
#include "app/view/quarvel_view.h"
#include "framework/cad/drawing/entity_manager.h"
#include "framework/core/registry.h"
#include "framework/entities/view_mapper.h"
#include "model/objects/boundaries/bound_excavation.h"
#include "model/objects/boundaries/bound_external.h"
#include "model/objects/boundaries/tests/boundary_fixtures.h"
#include "model/objects/loads/bolt.h"
#include "model/objects/settings/model_kinds.h"
#include "platform/testing/scripted_dialog_runner.h"
#include "plat/command.h"
#include "ui/analysis/dxf_import_error_dialog.h"
#include "ui/analysis/dxf_options_dialog.h"

namespace fs = std::filesystem;

namespace {

using plat::fake::DialogDriver;
using plat::fake::ScriptedDialogRunner;
// Runs the import and export commands on the model's view, with scripts playing the user in the
// options dialog, the file dialogs and the message boxes. Answers are queued before a command
// runs, because the command meets its dialogs while it executes. The outcome is then read from the
// entity list, the undo entries, the texts of the boxes and the bytes of saved files. kX0 and kY0
// are the lower left corner the view check uses and the origin for shapes the tests add
// themselves.
constexpr double kX0 = 500000.0, kY0 = 4500000.0;

// Binary mode keeps line ends as they are in the file: the export test looks for \r\n and the
// import tests compare two saves byte for byte. A file that cannot be opened reads as an empty
// string, so those tests assert each save first; two unreadable files would compare equal.
std::string contents(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

class DxfCommandsTest : public ModelDocFixture {
protected:
    DxfCommandsTest() : ModelDocFixture("dxf_commands") {}

    CQuarvelView& view() const { return *dynamic_cast<CQuarvelView*>(doc().GetViews().at(0)); }
    int count(int type) const {
        int n = 0;
        for (const CEntity* e : manager().entities()) n += e->get_type_code() == type ? 1 : 0;
        return n;
    }
    int steps() const { return doc().get_undo_manager().entry_count(); }
    // Entries count from 0, so with three of them the newest is entry 2. At least one step must
    // exist.
    std::string last_step() const { return doc().get_undo_manager().entry(steps() - 1).action_name; }
    // Asks as a menu does: a CmdUI for the command is routed from the view, and whatever handler
    // answers it leaves its verdict in ui.
    bool enabled(unsigned id) {
        plat::CmdUI ui(id);
        plat::route_update(view(), ui);
        return ui.enabled();
    }
    // The DXF Options dialog answered with these rows checked (none: Cancel).
    void choose(ScriptedDialogRunner& runner, std::vector<int> rows) {
        // The rows are captured by value because the script runs later, inside execute_command,
        // when choose() has returned and its parameter is gone.
        runner.expect(CDXFOptionsDialog::IDD, [rows](DialogDriver& d) {
            // The kind constants serve as row numbers. Rows are taken as 16 high and clicked at
            // half height, so row 2 is hit at r.top + 2 * 16 + 8 = r.top + 40. A change of row
            // height in the list has to be followed here.
            const plat::Rect r = d.item(CDXFOptionsDialog::IDC_KINDS)->rect();
            for (int row : rows) {
                const plat::Point p{r.left + 60, r.top + row * 16 + 8};
                d.mouse(plat::MouseInput::Kind::left_down, p);
                d.mouse(plat::MouseInput::Kind::left_up, p);
            }
            d.click(rows.empty() ? plat::IDCANCEL : plat::IDOK);
        });
    }
    void import(const fs::path& file, std::vector<int> rows) {
        ScriptedDialogRunner runner;
        choose(runner, rows);
        dialogs.answer_files({file});
        plat::execute_command(view(), QV_CMD_IMPORT_DXF);
        // A script left over means the options dialog never opened, so the checks that follow
        // would be judging a command that stopped early.
        EXPECT_EQ(runner.pending_scripts(), 0u);
    }
    // Adds the boundary as a committed edit, with the geometry marked as changed before CommitEdit
    // is called. A failed assertion leaves only this helper, not the test that called it.
    template <class Boundary>
    void add(const CPointList& points) {
        Add<Boundary>(manager(), points);
        doc().GetChangeFlags().MarkGeometryEdited();
        ASSERT_TRUE(doc().CommitEdit("Add a boundary"));
    }
    fs::path data(const char* name) const { return fs::path(QUARVEL_TEST_DATA) / name; }
};

TEST_F(DxfCommandsTest, ImportBringsTheFileInAsOneStepAndZoomsToIt) {
    start();
    EXPECT_TRUE(enabled(QV_CMD_IMPORT_DXF));
    EXPECT_FALSE(enabled(QV_CMD_EXPORT_DXF));
    // Later counts are compared with this one rather than with a fixed number, so entries already
    // there after start() do not matter.
    const int before = steps();
    import(data("external_and_tunnel.dxf"), {CDXFOptionsDialog::kExcavations, CDXFOptionsDialog::kExternal});
    ASSERT_EQ(dialogs.file_requests().size(), 1u);
    EXPECT_EQ(dialogs.file_requests()[0].filter, "DXF Files (*.dxf)|*.dxf|All Files (*.*)|*.*||");
    EXPECT_EQ(dialogs.file_requests()[0].default_extension, "dxf");
    EXPECT_EQ(count(kTypeExternal), 1);
    EXPECT_EQ(count(kTypeExcavation), 1);
    // Two boundaries came in, yet they make a single step, which is why one undo below removes
    // both.
    EXPECT_EQ(steps(), before + 1);
    EXPECT_EQ(last_step(), "Imported DXF file");
    EXPECT_TRUE(boxes.boxes().empty());
    // The view shows the whole model.
    const GKT_ViewMapper& mapper = *view().get_mapper();
    // Device y grows downwards while world y grows upwards. The lower left world corner therefore
    // has the larger device y and is held against the bottom of the client area, the upper right
    // one against 0.
    const plat::Point corner = mapper.world_to_device({kX0, kY0});
    const plat::Point far = mapper.world_to_device({kX0 + 100, kY0 + 60});
    const plat::Rect client = view().GetClientRect();
    EXPECT_TRUE(corner.x >= 0 && far.x <= client.right && far.y >= 0 && corner.y <= client.bottom);
    // Being inside the window is not enough, as a tiny drawing would pass too: the 100 units of
    // width must fill more than half of it.
    EXPECT_GT(far.x - corner.x, client.width() / 2);
    EXPECT_TRUE(enabled(QV_CMD_EXPORT_DXF));
    // One undo takes all of it away.
    doc().undo_redo(1, true);
    EXPECT_EQ(count(kTypeExternal), 0);
    EXPECT_EQ(count(kTypeExcavation), 0);
}

// The main frame's DXF preferences reach the exchange: the circle of the
// file is divided into 2n + 1 steps.
TEST_F(DxfCommandsTest, ImportDividesArcsAsThePreferencesSay) {
    {
        GKT_Registry registry(store);
        ASSERT_TRUE(registry.open_key("Software\\Orvexa\\Quarvel 6.0\\Model\\Preferences", true, plat::KEY_ALL_ACCESS));
        // With n = 4 the circle gets 2 * 4 + 1 = 9 steps, the 9 vertices expected below. The value
        // goes into the store before start(), so it is there whenever the program reads its
        // preferences.
        registry.write_long("DxfArcDisc", 4);
    }
    start();
    import(data("external_and_tunnel.dxf"), {CDXFOptionsDialog::kExcavations});
    // Without this the loop would pass on a model with no excavation at all.
    ASSERT_EQ(count(kTypeExcavation), 1);
    for (const CEntity* e : manager().entities())
        if (e->get_type_code() == kTypeExcavation) EXPECT_EQ(dynamic_cast<const CPolyLine*>(e)->get_vertex_count(), 9);
}

// Whatever goes wrong, the model is as it was before the command, byte for
// byte as it saves, with no new undo step.
TEST_F(DxfCommandsTest, AFailedImportLeavesTheModelAsItWas) {
    start();
    // Gives the model something to lose: a failed import that dropped or altered this excavation
    // would change the saved bytes.
    add<CBound_Excavation>(square(kX0 + 40, kY0 + 20, 10));
    const fs::path saved_before = folder / "before.fea", saved_after = folder / "after.fea";
    ASSERT_TRUE(doc().WriteModelFile(saved_before, false));
    const int before = steps();
    const std::string missing = (folder / "missing.dxf").string();
    // Empty rows mean that the options dialog is cancelled, and an empty box text means that no
    // message box may appear.
    struct Case {
        const char* name;
        fs::path file;
        std::vector<int> rows;
        std::vector<int> answers;  // of the message boxes
        std::string box;           // the first one's text
        bool error_dialog;
    };
    const Case cases[] = {
        // The first external boundary came in; the second is refused.
        {"the user stops at a second external boundary", data("two_externals.dxf"),
         {CDXFOptionsDialog::kExternal, CDXFOptionsDialog::kMaterials}, {plat::IDNO},
         "Error occurred while importing External Boundary", false},
        {"a file that is not DXF", data("not_dxf.dxf"), {CDXFOptionsDialog::kExcavations}, {}, "", true},
        {"a file that cannot be opened", missing, {CDXFOptionsDialog::kExcavations}, {},
         "The system returned the following error while trying to open file:\n\nNo such file or directory\n\nSystem "
         "Error Code:  2\n",
         false},
        {"the options cancelled", data("external_and_tunnel.dxf"), {}, {}, "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Boxes pile up over the cases, so those of the last case must go before this one's are
        // counted.
        boxes.clear();
        for (int answer : c.answers) boxes.answer_next(answer);
        std::string shown;
        {
            ScriptedDialogRunner runner;
            // Queued for each case, even where the dialog must not appear; shown then stays empty,
            // and that is what the check after the command relies on.
            runner.expect(CDXFImportErrorDialog::IDD, [&](DialogDriver& d) {
                shown = d.dialog().GetDlgItemText(CDXFImportErrorDialog::IDC_TEXT);
                d.click(plat::IDOK);
            });
            choose(runner, c.rows);
            // A cancelled options dialog asks for no file, so an answer queued for it would be
            // left unused.
            if (!c.rows.empty()) dialogs.answer_files({c.file});
            plat::execute_command(view(), QV_CMD_IMPORT_DXF);
        }
        EXPECT_EQ(!shown.empty(), c.error_dialog) << shown;
        if (c.error_dialog) EXPECT_EQ(shown.rfind("Line 10 of the file is not valid DXF.\n\n", 0), 0u) << shown;
        ASSERT_EQ(boxes.boxes().size(), c.box.empty() ? 0u : 1u);
        if (!c.box.empty()) EXPECT_EQ(boxes.boxes()[0].text.rfind(c.box, 0), 0u) << boxes.boxes()[0].text;
        EXPECT_EQ(steps(), before);
        // Comparing whole saves also catches changes that a count of entities or steps would miss.
        ASSERT_TRUE(doc().WriteModelFile(saved_after, false));
        EXPECT_EQ(contents(saved_after), contents(saved_before));
    }
}

// A model without boundaries is put back as it was too: its snapshot
// holds nothing, and putting nothing back takes the refused chain away.
TEST_F(DxfCommandsTest, AChainRefusedInAModelWithoutBoundariesLeavesNone) {
    start();
    const fs::path file = folder / "two_points.dxf";
    // One closed polyline on layer EXTERNAL with two vertices, 100 apart at the same height, so it
    // encloses no area. The temporary stream closes the file at the end of this statement, before
    // the import opens it.
    std::ofstream(file) << "  0\nSECTION\n  2\nENTITIES\n  0\nLWPOLYLINE\n  8\nEXTERNAL\n 70\n1\n"
                           " 10\n500000\n 20\n4500000\n 10\n500100\n 20\n4500000\n  0\nENDSEC\n  0\nEOF\n";
    const fs::path saved_before = folder / "before.fea", saved_after = folder / "after.fea";
    ASSERT_TRUE(doc().WriteModelFile(saved_before, false));
    const int before = steps();
    // Both answers run on the same model against the same first save, so the second round also
    // shows that the first left nothing behind.
    for (const int answer : {plat::IDYES, plat::IDNO}) {
        SCOPED_TRACE(answer == plat::IDYES ? "import goes on" : "import stopped");
        boxes.clear();
        boxes.answer_next(answer);
        int error_dialogs = 0;
        {
            ScriptedDialogRunner runner;
            if (answer == plat::IDYES)
                runner.expect(CDXFImportErrorDialog::IDD, [&](DialogDriver& d) {
                    ++error_dialogs;
                    d.click(plat::IDOK);
                });
            choose(runner, {CDXFOptionsDialog::kExternal});
            dialogs.answer_files({file});
            plat::execute_command(view(), QV_CMD_IMPORT_DXF);
        }
        ASSERT_EQ(boxes.boxes().size(), 1u);
        EXPECT_EQ(boxes.boxes()[0].text.rfind("Error occurred while importing External Boundary", 0), 0u);
        // Going on leads to the error dialog once at the end; stopping ends the import without it.
        EXPECT_EQ(error_dialogs, answer == plat::IDYES ? 1 : 0);
        EXPECT_EQ(count(kTypeExternal), 0);
        // The document's own access to the external boundary is checked besides the entity list,
        // since a pointer kept there could outlast the entity.
        EXPECT_EQ(doc().GetExternalBoundary(), nullptr);
        EXPECT_EQ(steps(), before);
        ASSERT_TRUE(doc().WriteModelFile(saved_after, false));
        EXPECT_EQ(contents(saved_after), contents(saved_before));
    }
}

// Export DXF is offered while the model holds something it writes: a bolt
// alone will do.
TEST_F(DxfCommandsTest, ExportIsOfferedForAnythingItWrites) {
    start();
    EXPECT_FALSE(enabled(QV_CMD_EXPORT_DXF));
    CPointList ends;
    ends.append({kX0, kY0});
    ends.append({kX0 + 5, kY0 + 1});
    // Goes straight into the entity manager with no committed edit, so the command must follow
    // what the model holds and not its undo steps.
    Add<CSupport_Bolts>(manager(), ends);
    EXPECT_TRUE(enabled(QV_CMD_EXPORT_DXF));
}

TEST_F(DxfCommandsTest, ExportWritesTheKindsTheModelHolds) {
    start();
    add<CBound_External>(square(kX0, kY0, 100));
    // Clears the flag after adding the boundary, so that the check after the export tells only
    // what the export did.
    doc().SetModifiedFlag(false);
    ASSERT_TRUE(enabled(QV_CMD_EXPORT_DXF));
    ScriptedDialogRunner runner;
    runner.expect(CDXFOptionsDialog::IDD, [](DialogDriver& d) {
        const auto* dialog = dynamic_cast<CDXFOptionsDialog*>(&d.dialog());
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(d.dialog().GetDlgItemText(plat::IDOK), "Export");
        // The dialog opens with the kind the model holds already checked, while a kind it lacks
        // cannot be chosen. The script only has to press OK.
        EXPECT_EQ(dialog->GetList().GetCheck(CDXFOptionsDialog::kExternal), plat::BST_CHECKED);
        EXPECT_FALSE(dialog->GetList().IsEnabled(CDXFOptionsDialog::kExcavations));
        d.click(plat::IDOK);
    });
    const fs::path target = folder / "model.dxf";
    dialogs.answer_files({target});
    const int before = steps();
    plat::execute_command(view(), QV_CMD_EXPORT_DXF);
    ASSERT_EQ(dialogs.file_requests().size(), 1u);
    EXPECT_EQ(dialogs.file_requests()[0].filter, "DXF Files (*.dxf)|*.dxf|All Files (*.*)|*.*||");
    const std::string text = contents(target);
    EXPECT_EQ(text.rfind("  0\r\nSECTION\r\n  2\r\nHEADER\r\n", 0), 0u);
    EXPECT_NE(text.find("  8\r\nEXTERNAL\r\n"), std::string::npos);
    // Exporting is no edit: it adds no undo step and leaves the document unmodified.
    EXPECT_EQ(steps(), before);
    EXPECT_FALSE(doc().IsModified());

    // A file that cannot be written says why.
    runner.expect(CDXFOptionsDialog::IDD, [](DialogDriver& d) { d.click(plat::IDOK); });
    // The folder does not exist, so the file cannot be created. The system reports error 2, and
    // both its text and its number must be in the message.
    dialogs.answer_files({folder / "no folder" / "model.dxf"});
    plat::execute_command(view(), QV_CMD_EXPORT_DXF);
    // The boxes were not cleared in between, so a count of one also shows that the first export
    // raised none.
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].text,
              "The system returned the following error while trying to save file:\n\nNo such file or directory\n\nSystem "
              "Error Code:  2\n");
}

}  // namespace
