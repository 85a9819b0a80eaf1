// The Mesh Setup roll-up over a model window of the composed program: what
// each mesh type allows, what is refused and stored, the regions' table and
// its modes, and the one undo step of the window's stay.
#include "ui/analysis/mesh_setup_dialog.h"

#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "app/interactive_mode.h"
#include "app/product_resources.h"
#include "app/view/tests/view_fixture.h"
#include "framework/cad/controls/rollup_caption.h"
#include "framework/cad/drawing/entity_manager.h"
#include "framework/entities/mark_pool.h"
#include "framework/core/formatting.h"
#include "mesh/generator/mesh.h"
#include "mesh/model/stage_mesh.h"
#include "model/objects/boundaries/bound_excavation.h"
#include "model/objects/boundaries/bound_external.h"
#include "model/objects/boundaries/discretization.h"
#include "model/objects/boundaries/meshable_poly.h"
#include "model/objects/boundaries/tests/boundary_fixtures.h"
#include "model/objects/settings/model_kinds.h"
#include "model/objects/settings/project_settings.h"
#include "platform/testing/fake_message_pump.h"
#include "platform/testing/fake_window_host.h"
#include "platform/testing/scripted_dialog_runner.h"
#include "plat/command.h"
#include "plat/grid.h"
#include "plat/ui_thread.h"

namespace {

using D = CMeshSetupDialog;
using plat::fake::DialogDriver;
// Coordinates of this size use up most of the digits a double has before the point, so geometry of
// size 10 to 100 is tested where small differences are least exact.
constexpr double kX0 = 500000.0, kY0 = 4500000.0;
// The document's mode is a plain int, hence the casts; the tests expect it to be 0 again once the
// window has closed.
constexpr int kOpen = static_cast<int>(InteractiveMode::MeshSetupOpen);
constexpr int kPick = static_cast<int>(InteractiveMode::MeshSetupPickRegions);
constexpr int kNewRegion = static_cast<int>(InteractiveMode::MeshSetupNewRegion);

// Each test gets a fresh fixture, so regions, set-up values and undo steps do not carry over from
// one test to the next. Within one test they do, which is why the case loops below restore their
// starting values or reread the counts.
class MeshSetupTest : public ModelViewFixture {
protected:
    MeshSetupTest() : ModelViewFixture("mesh_setup") {
        // The provider main() installs.
        app->dialogs().analysis.mesh_setup = OpenMeshSetupDialog;
    }
    // Runs what a closing window left in the queue while the runner member still exists; members
    // and the base class are destroyed only after this body.
    ~MeshSetupTest() override { plat::run_posted_ui_tasks(); }

    // Gives a reference into the document, so a test can write a setting directly, without the
    // window. A test that wants the values from before must copy them, as the "before" constants
    // do.
    CModelData& setup() { return doc().GetSettings()->model_data(); }
    CEnt_Discretization& regions() { return *doc().GetDiscretization(); }
    int steps() const { return doc().get_undo_manager().entry_count(); }
    // Gives an empty string when no step is recorded, so it can be compared without checking the
    // count first.
    std::string last_step() const { return steps() ? doc().get_undo_manager().entry(steps() - 1).action_name : ""; }

    // An external square of 100 with excavations of 10 inside, near the
    // real-world origin of the models.
    void add_model(bool external, int excavations) {
        // A square is given by its lower left corner and its side. Excavation i spans x from 20 +
        // 30i to 30 + 30i and y from 45 to 55 relative to the origin, so up to three lie inside
        // the external square of 100; a fourth would start at 110.
        if (external) Add<CBound_External>(manager(), square(kX0, kY0, 100));
        for (int i = 0; i < excavations; ++i)
            Add<CBound_Excavation>(manager(), square(kX0 + 20 + 30 * i, kY0 + 45, 10));
        // Old flags are dropped first, so that the commit sees a geometry edit and nothing else.
        doc().GetChangeFlags().Clear();
        doc().GetChangeFlags().MarkGeometryEdited();
        // An ASSERT in a helper returns from the helper alone; the calling test goes on after the
        // failure is reported.
        ASSERT_TRUE(doc().CommitEdit("Add boundaries"));
    }
    // Excavation regions of the perimeter 40 with these node counts.
    void set_regions(const std::vector<int>& counts) {
        // The regions are put in directly, so their number and counts need not match the
        // excavations of the model. They must be set before the window opens for its table to
        // start with them.
        regions().RemoveAllRegions();
        for (std::size_t i = 0; i < counts.size(); ++i) {
            CDiscretizationRegion region;
            region.polygon = square(kX0 + 20 + 30 * double(i), kY0 + 45, 10);
            // The side of 10 gives the perimeter 40, so 40 nodes mean a length of 1, 20 nodes a
            // length of 2 and 30 nodes 1.333.
            region.element_length = 40.0 / counts[i];
            region.kind = kTypeExcavation;
            ASSERT_TRUE(regions().AppendRegion(region));
        }
    }
    // Null when no Mesh Setup window is open, which is how the tests see that it has closed.
    D* dialog() const { return dynamic_cast<D*>(frame().rollup(RollupKind::mesh_setup)); }
    // Goes through the command, as a user would. The command closes a window that is already open,
    // so this may be called only while there is none. The check is an EXPECT because ASSERT needs
    // a function returning void.
    D& open() {
        plat::execute_command(view(), QV_CMD_MESH_SETUP);
        EXPECT_NE(dialog(), nullptr);
        return *dialog();
    }
    // Looked up anew at each call, because a test may close the window and open another; a window
    // must be open.
    DialogDriver driver() { return runner.driver_of(*dialog()); }
    std::string text(int id) { return dialog()->GetDlgItemText(id); }
    bool enabled(int id) { return dialog()->GetDlgItem(id)->IsWindowEnabled(); }
    bool shown(int id) { return dialog()->GetDlgItem(id)->IsWindowVisible(); }
    // Row 0 holds the headings, so region i of the document is in row i + 1.
    std::string cell(int row, int col) { return dialog()->grid().GetItemText(row, col); }
    std::string last_box() { return boxes.boxes().empty() ? "" : boxes.boxes().back().text; }
    // The click alone does not finish the closing: the posted tasks must run before dialog() is
    // tested for null. When OK is refused the window is still there afterwards.
    void close_by_ok() {
        driver().click(plat::IDOK);
        plat::run_posted_ui_tasks();
    }
    // The model view's host, for sending mouse input to the drawing rather than to the window.
    FakeWindowHost& view_host() const { return *dynamic_cast<FakeWindowHost*>(view().host()); }

    plat::fake::ScriptedDialogRunner runner;
};

// Mesh Setup is offered once there is an external boundary or an
// excavation, and is checked while its window is open.
TEST_F(MeshSetupTest, TheCommandNeedsAnExternalBoundaryOrAnExcavation) {
    // Asks the view for the command's state as a menu would, with a new CmdUI each time so that no
    // earlier answer remains in it. The pair is enabled, then checked.
    const auto state = [this] {
        plat::CmdUI ui(QV_CMD_MESH_SETUP);
        plat::route_update(view(), ui);
        return std::pair{ui.enabled(), ui.check() == plat::CmdUI::checked};
    };
    EXPECT_EQ(state(), std::pair(false, false));
    add_model(false, 1);
    EXPECT_EQ(state(), std::pair(true, false));
    open();
    EXPECT_EQ(state(), std::pair(true, true));
    // The mode is set by hand while the window stays open: picking and drawing regions count as
    // the window being open, too.
    for (const int mode : {kPick, kNewRegion}) {
        doc().mode = mode;
        EXPECT_TRUE(state().second) << mode;
    }
}

TEST_F(MeshSetupTest, WithoutAnExternalBoundaryOnlyRadialMeshingApplies) {
    add_model(false, 1);
    // A copy, so that comparing it with setup() later shows any field that a refused OK changed.
    const CModelData before = setup();
    open();
    struct Case {
        int type;
        bool allowed;
        const char* reason;
        const char* refusal;
    };
    // The tooltip and the message box say the same thing, but the tooltip breaks its line and has
    // no full stop. Both texts are compared exactly, so a change to either needs a change here.
    const Case cases[] = {
        {D::kGraded, false, "Graded meshing is not allowed \r\nwithout external boundary",
         "Graded meshing is not allowed without external boundary."},
        {D::kUniform, false, "Uniform meshing is not allowed \r\nwithout external boundary",
         "Uniform meshing is not allowed without external boundary."},
        {D::kRadial, true, "", ""},
        {D::kNoInternalNodes, false, "Meshing with no internal nodes is not allowed \r\nwithout external boundary",
         "Meshing with no internal nodes is not allowed without external boundary."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        driver().select(D::IDC_MESH_TYPE, c.type);
        EXPECT_EQ(text(D::IDC_NOTICE), c.allowed ? "" : "Not Applicable!");
        // A notice without a tool counts as an empty reason, which is what the allowed radial type
        // has to give.
        EXPECT_EQ(dialog()->notice().tooltip().tools().empty() ? "" : dialog()->notice().tooltip().tools()[0].text,
                  c.reason);
        EXPECT_EQ(enabled(D::IDC_DISCRETIZE), c.allowed);
        EXPECT_FALSE(enabled(D::IDC_MESH));  // not discretized yet
        // OK is not tried for the allowed type: it would not be refused, and the remaining case
        // needs the window open.
        if (c.allowed) continue;
        boxes.clear();
        dialog()->OnOK();
        EXPECT_EQ(last_box(), c.refusal);
        // The focus goes to the list that holds the refused choice.
        EXPECT_EQ(dialog()->GetFocus(), dialog()->GetDlgItem(D::IDC_MESH_TYPE));
        EXPECT_TRUE(dialog()->has_window());
        EXPECT_EQ(setup(), before);
    }
}

TEST_F(MeshSetupTest, RadialWithTwoExcavationsIsRefusedAndNothingStored) {
    add_model(true, 2);
    const CModelData before = setup();
    open();
    driver().select(D::IDC_MESH_TYPE, D::kRadial);
    // The factor itself is valid, so the refusal comes from the mesh type, and the comparison
    // below shows that the 4 was not stored on the way.
    driver().type(D::IDC_FACTOR, "4");
    EXPECT_EQ(text(D::IDC_NOTICE), "Not Applicable!");
    dialog()->OnOK();
    EXPECT_EQ(last_box(), "Radial meshing is allowed only for single excavation \n with no material, joint, or stage "
                          "boundaries.");
    EXPECT_TRUE(dialog()->has_window());
    EXPECT_EQ(setup(), before);
}

TEST_F(MeshSetupTest, UniformGreysTheRegionsPanelAndHidesTheNodeCount) {
    add_model(true, 1);
    open();
    const int panel[] = {D::IDC_GRID, D::IDC_ADD, D::IDC_DELETE, D::IDC_RESET, D::IDC_HATCHED};
    for (const int type : {D::kGraded, D::kUniform}) {
        driver().select(D::IDC_MESH_TYPE, type);
        const bool uniform = type == D::kUniform;
        for (const int id : panel) EXPECT_EQ(enabled(id), !uniform) << type << " " << id;
        // In Uniform the node edit is hidden, not just greyed, while its label keeps its text.
        EXPECT_EQ(shown(D::IDC_NODES), !uniform);
        EXPECT_EQ(text(D::IDC_FACTOR_LABEL), uniform ? "Approximate Number of Mesh Elements:" : "Gradation Factor:");
        // One edit serves two settings: an element count in Uniform and a gradation factor in
        // Graded. Changing the type has to swap both the label and the value.
        EXPECT_EQ(text(D::IDC_FACTOR), uniform ? "1500" : "0.1");
        EXPECT_EQ(text(D::IDC_NODES_LABEL), "Default Number of Nodes on All Excavations:");
        EXPECT_EQ(text(D::IDC_NOTICE), "");
    }
    // The advanced box shows and hides the panel, the buttons below moving with it.
    const int mesh_top = dialog()->GetDlgItem(D::IDC_MESH)->rect().top;
    const int height = dialog()->GetDlgItem(D::IDC_PANEL_HEIGHT)->rect().height();
    // Back to Graded, since Uniform greys the panel. The button's place above was read before the
    // click that moves it.
    driver().select(D::IDC_MESH_TYPE, D::kGraded);
    ASSERT_TRUE(dialog()->IsPanelShown() == (setup().advanced_discretization != 0));
    driver().click(D::IDC_ADVANCED);
    // The click flips the panel but not the stored flag. If the flag is 0 the panel starts hidden,
    // and after the click it is shown while the flag still reads 0; a click that stored the flag
    // at once would fail here.
    EXPECT_EQ(dialog()->IsPanelShown(), setup().advanced_discretization == 0);
    EXPECT_EQ(dialog()->GetDlgItem(D::IDC_MESH)->rect().top, mesh_top + (dialog()->IsPanelShown() ? height : -height));
    // With its panel shown the window lets regions be picked in the view; with it hidden there is
    // nothing to pick, and the mode is that of the plain open window.
    EXPECT_EQ(doc().mode, dialog()->IsPanelShown() ? kPick : kOpen);
}

// Bad input in the edits is refused with the field's range message; the
// set-up keeps every value it had.
TEST_F(MeshSetupTest, BadFactorsAndNodeCountsAreRefusedAndNothingIsStored) {
    add_model(true, 1);
    const CModelData before = setup();
    open();
    struct Case {
        int type;
        int field;
        const char* typed;
        const char* message;
    };
    const char* gradation = "Gradation Factor value must be greater than zero.";
    const char* nodes = "Total number of excavation nodes must be greater than zero.";
    // Besides zero, negative and unreadable text, the cases try 1e999, which is beyond the range
    // of a double, and 2.5 in the fields that take a whole number. The message depends on the type
    // as well as the field, since the factor edit changes its meaning.
    const Case cases[] = {
        {D::kGraded, D::IDC_FACTOR, "0", gradation},
        {D::kGraded, D::IDC_FACTOR, "-1", gradation},
        {D::kGraded, D::IDC_FACTOR, "abc", gradation},
        {D::kGraded, D::IDC_FACTOR, "", gradation},
        {D::kGraded, D::IDC_FACTOR, "1e999", gradation},
        {D::kNoInternalNodes, D::IDC_FACTOR, "0", gradation},
        {D::kRadial, D::IDC_FACTOR, "abc", "Expansion factor must be greater than zero."},
        {D::kUniform, D::IDC_FACTOR, "0", "Number of mesh elements should be greater than zero."},
        {D::kUniform, D::IDC_FACTOR, "2.5", "Number of mesh elements should be greater than zero."},
        {D::kUniform, D::IDC_FACTOR, "1e999", "Number of mesh elements should be greater than zero."},
        {D::kGraded, D::IDC_NODES, "0", nodes},
        {D::kGraded, D::IDC_NODES, "2.5", nodes},
        {D::kGraded, D::IDC_NODES, "", nodes},
        {D::kRadial, D::IDC_NODES, "abc", nodes},
    };
    // One window serves all cases, so a refused value must not spoil the next case: bad text left
    // in the factor edit, for instance, must not hide the message about the nodes.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.type << " " << c.field << " '" << c.typed << "'");
        driver().select(D::IDC_MESH_TYPE, c.type);
        driver().type(c.field, c.typed);
        boxes.clear();
        dialog()->OnOK();
        EXPECT_EQ(last_box(), c.message);
        EXPECT_EQ(dialog()->GetFocus(), dialog()->GetDlgItem(c.field));
        EXPECT_TRUE(dialog()->has_window());
        // The refused text stays in the edit as typed, so that the user can correct it.
        EXPECT_EQ(text(c.field), c.typed);
        EXPECT_EQ(setup(), before);
    }
    // Good values are stored, each into its own field of the set-up.
    driver().select(D::IDC_MESH_TYPE, D::kGraded);
    driver().select(D::IDC_ELEMENT_TYPE, 1);
    driver().type(D::IDC_FACTOR, "0.25");
    driver().type(D::IDC_NODES, "40");
    // Called directly, this checks and stores the values without closing the window, so the set-up
    // can be read straight after.
    ASSERT_TRUE(dialog()->ValidateMeshSettings());
    EXPECT_EQ(setup().gradation_factor, 0.25);
    EXPECT_EQ(setup().excavation_nodes, 40);
    // The node edit belongs to the excavations; the external boundary's count is a separate
    // setting and must not follow it.
    EXPECT_EQ(setup().external_nodes, before.external_nodes);
    EXPECT_EQ(setup().element_type, kSettingsElementT6);
}

// The typed default node count is shared out by the regions' counts; the
// last region takes what the rounding left.
TEST_F(MeshSetupTest, ADefaultNodeCountIsSharedOverTheRegions) {
    // The counts add up to 100, so each region's share of a typed total is 30, 50 or 20 percent.
    add_model(true, 3);
    set_regions({30, 50, 20});
    open();
    struct Case {
        const char* typed;
        std::vector<std::string> counts;
    };
    // For 101 the shares are 30.3, 50.5 and 20.2: the first two round to 30 and 51, and the last
    // region gets 101 - 81 = 20. The total is kept exactly because the last count is a difference,
    // not a rounded share.
    const Case cases[] = {
        {"100", {"30", "50", "20"}},
        {"101", {"30", "51", "20"}},
        {"2", {"30", "50", "20"}},  // fewer than the regions: ignored
        {"0", {"30", "50", "20"}},
        {"abc", {"30", "50", "20"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // The case with 101 leaves 51 in the second row. Without this reset the later cases would
        // share by the changed counts, and the ignored ones would not show 50.
        for (int r = 1; r <= 3; ++r) {  // back to the regions' own values
            const int count = r == 1 ? 30 : r == 2 ? 50 : 20;
            dialog()->grid().SetItemText(r, CRegionGrid::kNodes, std::to_string(count));
            dialog()->grid().SetItemText(r, CRegionGrid::kLength, FormatRoundTrip(40.0 / count));
        }
        driver().type(D::IDC_NODES, c.typed);
        // The table follows the edit only after a second without typing.
        driver().advance(D::kNodeTimerMs - 1);
        // One millisecond before the timer is due the table still shows the old count; for 101
        // this is what tells the delay from an immediate update.
        EXPECT_EQ(cell(2, CRegionGrid::kNodes), "50");
        driver().advance(1);
        for (int r = 1; r <= 3; ++r) {
            EXPECT_EQ(cell(r, CRegionGrid::kNodes), c.counts[r - 1]) << r;
            // The length follows from the new count, so 51 nodes give 40 / 51.
            EXPECT_EQ(cell(r, CRegionGrid::kLength), FormatRoundTrip(40.0 / std::stoi(c.counts[r - 1]))) << r;
        }
    }
}

// A row's count and length stay linked: the one edited sets the other, the
// count when both were.
TEST_F(MeshSetupTest, EditingARowsCountOrLengthUpdatesTheOther) {
    add_model(true, 1);
    set_regions({40});
    open();
    struct Case {
        const char* nodes;
        const char* length;
        const char* want_nodes;
        const char* want_length;
    };
    // The cases build on one another, as the row is not reset. 20 nodes give 40 / 20 = 2; length 4
    // gives 40 / 4 = 10 nodes; with both changed the 8 wins and the length 1 becomes 40 / 8 = 5.
    // That 5 is what the case with 0 nodes then leaves alone.
    const Case cases[] = {
        {"20", nullptr, "20", "2"},
        {nullptr, "4", "10", "4"},
        {"8", "1", "8", "5"},
        {"0", nullptr, "0", "5"},  // no count: the length stays
        {nullptr, "abc", "0", "abc"},  // neither: both stay
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.nodes ? c.nodes : "-") << " " << (c.length ? c.length : "-"));
        CRegionGrid& grid = dialog()->grid();
        if (c.nodes) grid.SetItemText(1, CRegionGrid::kNodes, c.nodes);
        if (c.length) grid.SetItemText(1, CRegionGrid::kLength, c.length);
        // Setting a cell's text does not count as an edit, so the end of the edit is reported by
        // hand. The message is the same in each case, so the handler has to find out for itself
        // which of the two cells has changed.
        plat::NotifyMessage leave{0, D::IDC_GRID, plat::GVN_ENDLABELEDIT, 1, 2};
        long result = 0;
        dialog()->OnNotify(leave, result);
        EXPECT_EQ(cell(1, CRegionGrid::kNodes), c.want_nodes);
        EXPECT_EQ(cell(1, CRegionGrid::kLength), c.want_length);
    }
}

// The lengths are checked row by row on OK: the rows before a refused one
// keep what they were given; a refusal keeps the window open.
// A refused OK changes nothing: not the rows before the refused one, not
// the set-up typed with them; the Cancel after it records no step.
TEST_F(MeshSetupTest, ABadRegionLengthIsRefusedAtItsCellAndNothingIsKept) {
    // The two regions start with lengths 40 / 40 = 1 and 40 / 20 = 2, the values that must still
    // be there after each refusal.
    add_model(true, 2);
    set_regions({40, 20});
    setup().advanced_discretization = 1;
    setup().gradation_factor = 0.1;
    // Building the model may leave the document marked as modified; cleared here, the flag at the
    // end tells about the window's stay alone.
    doc().SetModifiedFlag(false);
    const CModelData before = setup();
    const int steps_before = steps();
    open();
    // A valid factor, different from the stored 0.1. Storing it before the lengths are checked
    // would show up in the comparison of the set-up.
    driver().type(D::IDC_FACTOR, "0.5");
    for (const char* bad : {"0", "", "-2", "abc"}) {
        SCOPED_TRACE(bad);
        // Row 1 gets a good length and row 2 a bad one, so an OK that wrote each row as soon as it
        // was checked would leave 4 in the first region.
        dialog()->grid().SetItemText(1, CRegionGrid::kLength, "4");
        dialog()->grid().SetItemText(2, CRegionGrid::kLength, bad);
        boxes.clear();
        dialog()->OnOK();
        EXPECT_EQ(last_box(), "Element Length value must be greater than zero.");
        // The focus cell is the bad one in row 2, so the user is taken to the value to correct.
        EXPECT_EQ(dialog()->grid().GetFocusCell(), (plat::CellId{2, CRegionGrid::kLength}));
        EXPECT_TRUE(dialog()->has_window());
        EXPECT_EQ(regions().GetRegion(0)->element_length, 1.0);
        EXPECT_EQ(regions().GetRegion(1)->element_length, 2.0);
        EXPECT_EQ(setup(), before);
    }
    // Cancel can still be used here because the refused OKs applied nothing to the document.
    driver().click(plat::IDCANCEL);
    plat::run_posted_ui_tasks();
    EXPECT_EQ(dialog(), nullptr);
    EXPECT_EQ(regions().GetRegion(0)->element_length, 1.0);
    EXPECT_EQ(steps(), steps_before);
    EXPECT_FALSE(doc().IsModified());
}

// OK stores the new gradation factor before the regions take theirs: the
// Mesh menu's Discretize then divides as the window's own Discretize does.
TEST_F(MeshSetupTest, OkGivesTheRegionsTheNewGradationFactor) {
    // The same steps run at the origin and at the large coordinates, so that the division of the
    // boundary is compared at both.
    for (const double x0 : {0.0, kX0}) {
        SCOPED_TRACE(x0);
        doc().ResetMeshAndDiscretization(false, false);
        // Removes the external boundary of the previous pass by marking it and deleting what is
        // marked; on the first pass there is none to mark.
        CEntityMark doomed;
        manager().mark_all_of_kind(kTypeExternal, doomed.get_id());
        manager().delete_marked(doomed.get_id(), false);
        // The comparison gives 0 or 1, so y is 0 together with x in the first pass and kY0 in the
        // second.
        Add<CBound_External>(manager(), square(x0, kY0 * (x0 != 0.0), 100));
        doc().GetChangeFlags().Clear();
        doc().GetChangeFlags().MarkGeometryEdited();
        ASSERT_TRUE(doc().CommitEdit("Add boundaries"));
        setup().gradation_factor = 0.1;
        setup().external_nodes = 40;
        setup().advanced_discretization = 1;
        regions().RemoveAllRegions();
        // With an external boundary and no excavation, the automatic regions come to a single one.
        ASSERT_TRUE(doc().SetAutomaticDiscretization(regions()));
        ASSERT_EQ(regions().GetRegionCount(), 1);
        // Adds up the points on all segments of the external boundary. This total is the measure
        // by which the two ways to discretize are compared; the last index is included.
        const auto external_points = [this] {
            auto* external = dynamic_cast<CQuarvelMeshablePoly*>(manager().filter_list_first(kSlotExternalBoundaries));
            std::size_t n = 0;
            for (int i = external->FirstSegment(); i <= external->get_last_index(); ++i)
                n += external->get_segment_points(i).get_count();
            return n;
        };

        open();
        driver().type(D::IDC_FACTOR, "0.5");
        boxes.clear();
        close_by_ok();
        EXPECT_EQ(dialog(), nullptr);
        EXPECT_EQ(setup().gradation_factor, 0.5);
        // A region holds the reciprocal of the set-up's factor: 1 / 0.5 = 2. A region filled
        // before the new factor was stored would have 1 / 0.1 = 10.
        EXPECT_EQ(regions().GetRegion(0)->gradation, 2.0);
        run(QV_CMD_DISCRETIZE);
        const std::size_t from_menu = external_points();

        open();
        driver().click(D::IDC_DISCRETIZE);
        const std::size_t from_window = external_points();
        close_by_ok();
        // Two boundaries that were not divided at all would also be equal, so the count must be
        // above zero for the next check to mean anything.
        EXPECT_GT(from_menu, 0u);
        EXPECT_EQ(from_menu, from_window);
    }
}

TEST_F(MeshSetupTest, OkWithoutRegionsAsksForTheDefaultOnes) {
    add_model(true, 1);
    set_regions({30, 50});
    setup().advanced_discretization = 1;
    open();
    // Rows 1 to 2 over columns 0 to 3: both regions, without the heading row.
    dialog()->grid().SetSelectedRange(1, 0, 2, 3);
    driver().click(D::IDC_DELETE);
    // Delete works on the document's regions at once, not at OK, which is why Cancel is greyed
    // below.
    EXPECT_EQ(regions().GetRegionCount(), 0);
    EXPECT_EQ(dialog()->grid().GetRowCount(), 1);
    EXPECT_FALSE(enabled(plat::IDCANCEL));  // a change was applied
    const char* question =
        "No discretization regions defined. Set default regions (excavations or external boundary) ?";
    // Answers are queued before the call because the box is shown and answered inside OnOK. No
    // leaves the window open with no regions; Yes makes the default ones and lets it close.
    boxes.answer_next(plat::IDNO);
    dialog()->OnOK();
    EXPECT_EQ(last_box(), question);
    EXPECT_TRUE(dialog()->has_window());
    boxes.answer_next(plat::IDYES);
    close_by_ok();
    EXPECT_EQ(dialog(), nullptr);
    EXPECT_GT(regions().GetRegionCount(), 0);
    // The deletion and the default regions made at closing are named by the window's own step.
    EXPECT_EQ(last_step(), D::kUndoName);
    EXPECT_EQ(doc().mode, 0);
}

// OK asks to apply what changed by what the model has; a No still stores
// the values and closes the window.
TEST_F(MeshSetupTest, OkAsksToApplyWhatChangedByWhatTheModelHas) {
    add_model(true, 1);
    setup().approximate_element_count = 300;
    struct Case {
        bool discretized, meshed;
        int field;  // the edit changed, or the element-type list
        const char* question;
    };
    const char* both = "Discretization and/or mesh settings changed, would you like to apply new discretizations and new "
                       "mesh?";
    // A change to nodes or factor touches the discretization, and with it any mesh, so the
    // combined question appears once a mesh exists. The element type touches the mesh alone, and
    // without one there is nothing to ask.
    const Case cases[] = {
        {false, false, D::IDC_FACTOR, nullptr},
        {true, false, D::IDC_FACTOR, "Discretization settings changed, would you like to apply new discretizations?"},
        {true, false, D::IDC_ELEMENT_TYPE, nullptr},  // a mesh change without a mesh
        {true, true, D::IDC_ELEMENT_TYPE, "Mesh settings changed, would you like to apply new mesh?"},
        {true, true, D::IDC_NODES, both},
        {true, true, D::IDC_FACTOR, both},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.discretized << c.meshed << " " << c.field);
        // A No leaves the model its mesh and still stores the new values, so each case first
        // clears the model and restores the settings that its edit must differ from.
        doc().ResetMeshAndDiscretization(false, true);
        setup().gradation_factor = 0.1;
        setup().excavation_nodes = 75;
        setup().element_type = kSettingsElementT3;
        if (c.discretized) ASSERT_TRUE(doc().Discretize());
        if (c.meshed) ASSERT_TRUE(doc().CreateMesh());
        open();
        if (c.field == D::IDC_ELEMENT_TYPE)
            driver().select(D::IDC_ELEMENT_TYPE, 2);
        else
            driver().type(c.field, c.field == D::IDC_FACTOR ? "0.2" : "60");
        boxes.clear();
        boxes.answer_next(plat::IDNO);
        close_by_ok();
        // No box at all is treated as an empty text, which the cases without a question expect.
        EXPECT_EQ(boxes.boxes().empty() ? std::string() : boxes.boxes()[0].text, c.question ? c.question : "");
        EXPECT_EQ(dialog(), nullptr);
        // Each edit must change its own setting and leave the other two at the values set above.
        EXPECT_EQ(setup().gradation_factor, c.field == D::IDC_FACTOR ? 0.2 : 0.1);
        EXPECT_EQ(setup().excavation_nodes, c.field == D::IDC_NODES ? 60 : 75);
        EXPECT_EQ(setup().element_type, c.field == D::IDC_ELEMENT_TYPE ? kSettingsElementQ4 : kSettingsElementT3);
        // No: the model keeps what it had.
        EXPECT_EQ(doc().GetStageMesh() != nullptr, c.meshed);
    }
}

// A value of more digits than "%g" shows is shown whole and, left alone,
// kept exactly: OK asks nothing and changes nothing.
TEST_F(MeshSetupTest, OkWithUntouchedFieldsKeepsEveryDigit) {
    add_model(true, 1);
    // With "%g" a third would show as 0.333333, which reads back as a different number; the
    // untouched field would then look like a change and OK would ask about it. 0.1 stands for a
    // short value that must not grow digits.
    for (const double factor : {0.0123456789, 1.0 / 3.0, 0.1}) {
        SCOPED_TRACE(factor);
        doc().ResetMeshAndDiscretization(false, true);
        setup().gradation_factor = factor;
        // The model must be discretized, because without that OK asks nothing even when the factor
        // did change.
        ASSERT_TRUE(doc().Discretize());
        open();
        EXPECT_EQ(text(D::IDC_FACTOR), FormatRoundTrip(factor));
        boxes.clear();
        close_by_ok();
        EXPECT_TRUE(boxes.boxes().empty()) << boxes.boxes()[0].text;
        // Compared exactly and not within a tolerance: the stored double must be the very same.
        EXPECT_EQ(setup().gradation_factor, factor);
    }
}

// The window's stay is one undo step when OK stored a change; an OK that
// changed nothing and a Cancel before any change record nothing.
TEST_F(MeshSetupTest, ClosingRecordsOneStepAfterAChangeAndNoneOtherwise) {
    add_model(true, 1);
    struct Case {
        int button;
        const char* factor;  // typed, or none
        bool recorded;
    };
    for (const Case c : {Case{plat::IDOK, nullptr, false}, Case{plat::IDOK, "0.3", true},
                         Case{plat::IDCANCEL, nullptr, false}}) {
        // Read anew for each case, since the second one adds a step.
        const int before = steps();
        doc().SetModifiedFlag(false);
        open();
        EXPECT_EQ(doc().mode, kOpen);
        if (c.factor) driver().type(D::IDC_FACTOR, c.factor);
        driver().click(c.button);
        plat::run_posted_ui_tasks();
        EXPECT_EQ(dialog(), nullptr) << c.button;
        EXPECT_EQ(doc().mode, 0);
        EXPECT_EQ(steps(), before + (c.recorded ? 1 : 0)) << c.button;
        EXPECT_EQ(doc().IsModified(), c.recorded) << c.button;
        if (c.recorded) EXPECT_EQ(last_step(), D::kUndoName);
    }
    // A second Mesh Setup closes the window it opened.
    open();
    // The command works as a switch: given while the window is open, it closes it and returns the
    // mode to 0.
    plat::execute_command(view(), QV_CMD_MESH_SETUP);
    plat::run_posted_ui_tasks();
    EXPECT_EQ(dialog(), nullptr);
    EXPECT_EQ(doc().mode, 0);
}

// Add draws a region in the view (mode 42); Escape from the view only leaves
// the drawing, Escape in the window closes it.
TEST_F(MeshSetupTest, EscapeWhileDrawingARegionLeavesTheDrawingFromTheViewAndClosesFromTheWindow) {
    using Kind = plat::MouseInput::Kind;
    add_model(true, 1);
    set_regions({40});
    setup().advanced_discretization = 1;
    // The mapping is fixed by hand, so that the device points and the world points used below fall
    // at known places whatever zoom the view had.
    mapper().set_world_origin(kX0 - 450, kY0 + 330);
    mapper().set_world_size(1000.0, 720.0);
    open();
    driver().click(D::IDC_ADD);
    EXPECT_EQ(doc().mode, kNewRegion);
    // Add rolls the window up to free the view for drawing and greys the table until the drawing
    // ends.
    EXPECT_TRUE(dialog()->caption().IsRolledUp());
    EXPECT_FALSE(enabled(D::IDC_GRID));
    // This key goes to the main frame, not to the window, so it ends the drawing and leaves the
    // window open.
    frame().on_frame_key({plat::VK_ESCAPE, true, 1}, 0);
    plat::run_posted_ui_tasks();
    ASSERT_NE(dialog(), nullptr);
    EXPECT_EQ(doc().mode, kPick);  // the regions are shown
    EXPECT_FALSE(dialog()->caption().IsRolledUp());
    EXPECT_TRUE(enabled(D::IDC_GRID));

    // A window dragged in the view adds a region and its row, then picks.
    driver().click(D::IDC_ADD);
    // A drag from one corner to the opposite one; the button is held during the move and released
    // at the second corner.
    view_host().send_mouse({Kind::left_down, {100, 100}, plat::MK_LBUTTON});
    view_host().send_mouse({Kind::move, {200, 150}, plat::MK_LBUTTON});
    view_host().send_mouse({Kind::left_up, {200, 150}, 0});
    ASSERT_EQ(regions().GetRegionCount(), 2);
    EXPECT_EQ(dialog()->grid().GetRowCount(), 3);
    EXPECT_EQ(cell(2, CRegionGrid::kType), "User defined");
    // The one earlier region has 40 nodes on its perimeter of 40, hence the length 1.
    EXPECT_EQ(cell(2, CRegionGrid::kLength), "1");  // the last row's length
    EXPECT_EQ(doc().mode, kPick);
    EXPECT_TRUE(dialog()->IsApplied());
    // A click on the new region in mode 41 picks it and its row.
    dialog()->grid().ClearSelection();
    // The new region may still be picked from being added; with flags and selection both cleared,
    // what is found below comes from the click.
    regions().ClearRegionFlags();
    // The middle of the rectangle dragged from (100, 100) to (200, 150).
    view_host().send_mouse({Kind::left_down, {150, 125}, plat::MK_LBUTTON});
    view_host().send_mouse({Kind::left_up, {150, 125}, 0});
    EXPECT_TRUE(regions().GetRegionFlag(1));
    EXPECT_FALSE(regions().GetRegionFlag(0));
    EXPECT_TRUE(dialog()->grid().IsRowSelected(2));
    EXPECT_TRUE(enabled(D::IDC_DELETE));

    // A click outside every material region adds nothing and waits; a
    // click inside one takes its outline.
    driver().click(D::IDC_ADD);
    ASSERT_NE(doc().GetMaterialMesh(), nullptr);
    // The first point lies 100 outside the external square. The second is inside it at (5, 5),
    // clear of the excavation that starts at (20, 45), so it falls in material.
    for (const DPoint& p : {DPoint{kX0 - 100, kY0 - 100}, DPoint{kX0 + 5, kY0 + 5}}) {
        const plat::Point at = mapper().world_to_device(p);
        view_host().send_mouse({Kind::left_down, at, plat::MK_LBUTTON});
        view_host().send_mouse({Kind::left_up, at, 0});
        // True for the first point alone: the drawing must still be waiting then, or the second
        // click would add nothing.
        if (p.x < kX0) {
            EXPECT_EQ(regions().GetRegionCount(), 2);
            EXPECT_EQ(doc().mode, kNewRegion);
        }
    }
    EXPECT_EQ(regions().GetRegionCount(), 3);
    EXPECT_EQ(dialog()->grid().GetRowCount(), 4);
    EXPECT_EQ(doc().mode, kPick);

    driver().click(D::IDC_ADD);
    // Escape in the window closes it even in the middle of a drawing. The regions added before are
    // kept as one undo step.
    driver().escape();
    plat::run_posted_ui_tasks();
    EXPECT_EQ(dialog(), nullptr);
    EXPECT_EQ(doc().mode, 0);
    EXPECT_EQ(last_step(), D::kUndoName);
}

// Regions picked in the view select their rows and no others; Delete takes
// away exactly those.
TEST_F(MeshSetupTest, RegionsPickedInTheViewAreTheRowsDeleteRemoves) {
    using Kind = plat::MouseInput::Kind;
    add_model(true, 3);
    set_regions({40, 20, 10});
    setup().advanced_discretization = 1;
    mapper().set_world_origin(kX0 - 450, kY0 + 330);
    mapper().set_world_size(1000.0, 720.0);
    open();
    ASSERT_EQ(doc().mode, kPick);
    for (const int region : {0, 2}) {
        // The middle of the region's square: its corner at 20 + 30 * region plus half the side.
        // Region 2 is clicked at x = 85.
        const plat::Point at = mapper().world_to_device(DPoint{kX0 + 25 + 30 * region, kY0 + 50});
        view_host().send_mouse({Kind::left_down, at, plat::MK_LBUTTON});
        view_host().send_mouse({Kind::left_up, at, 0});
    }
    const bool picked[] = {true, false, true};
    for (int r = 1; r <= 3; ++r) {
        // Region flags and selected rows must agree, and the second click must add to the first
        // pick instead of replacing it.
        EXPECT_EQ(regions().GetRegionFlag(r - 1), picked[r - 1]) << r;
        EXPECT_EQ(dialog()->grid().IsRowSelected(r), picked[r - 1]) << r;
    }
    driver().click(D::IDC_DELETE);
    ASSERT_EQ(regions().GetRegionCount(), 1);
    // The region left is the former second one, with 40 / 20 = 2. It moves up to row 1 and is
    // numbered 1 there, so a row's number is its present place, not a lasting name.
    EXPECT_EQ(regions().GetRegion(0)->element_length, 2.0);
    EXPECT_EQ(dialog()->grid().GetRowCount(), 2);
    EXPECT_EQ(cell(1, CRegionGrid::kNumber), "1");
    EXPECT_EQ(cell(1, CRegionGrid::kNodes), "20");
    // The removed rows took the selection with them, so there is nothing left to delete.
    EXPECT_FALSE(enabled(D::IDC_DELETE));
}

TEST_F(MeshSetupTest, ThePlaceAndTheRolledStateComeBackAtTheNextOpen) {
    add_model(true, 1);
    // The place is kept relative to the main window.
    toolkit.frames().at(0)->set_window_rect({50, 40, 1250, 1000});
    open();
    dialog()->caption().RollUp();
    // Read before closing, since the second opening makes a new window and this one is gone by
    // then.
    const plat::Rect place = dialog()->GetClientScreenRect();
    driver().close();
    plat::run_posted_ui_tasks();
    ASSERT_EQ(dialog(), nullptr);
    open();
    EXPECT_TRUE(dialog()->caption().IsRolledUp());
    // One pixel of tolerance allows for rounding when the kept place is turned back into screen
    // coordinates.
    EXPECT_NEAR(dialog()->GetClientScreenRect().left, place.left, 1);
    EXPECT_NEAR(dialog()->GetClientScreenRect().top, place.top, 1);
}

// Discretize, then 6 Noded Triangles and Mesh: the document's mesh has
// quadratic triangles; closing records the stay as one step.
TEST_F(MeshSetupTest, SixNodedTrianglesAndMeshGiveASixNodedMesh) {
    add_model(true, 1);
    setup().approximate_element_count = 300;
    open();
    EXPECT_FALSE(enabled(D::IDC_MESH));
    driver().click(D::IDC_DISCRETIZE);
    ASSERT_TRUE(doc().GetSettings()->IsDiscretized());
    EXPECT_TRUE(enabled(D::IDC_MESH));
    driver().select(D::IDC_ELEMENT_TYPE, "6 Noded Triangles");
    boxes.clear();
    driver().click(D::IDC_MESH);
    EXPECT_TRUE(boxes.boxes().empty()) << last_box();
    ASSERT_NE(doc().GetStageMesh(), nullptr);
    // The mesh and the settings each have their own constants for element types, so the two are
    // checked separately here and below.
    EXPECT_EQ(doc().GetStageMesh()->GetElementType(), kMeshElementT6);
    // A changed gradation asks to discretize again first; Yes does.
    driver().type(D::IDC_FACTOR, "0.3");
    // The Yes stores the new factor, discretizes again and goes on to mesh in the same click; the
    // checks below look at both results.
    boxes.answer_next(plat::IDYES);
    driver().click(D::IDC_MESH);
    EXPECT_EQ(last_box(), "Discretization settings changed, would you like to apply new discretizations first?");
    EXPECT_EQ(setup().gradation_factor, 0.3);
    ASSERT_NE(doc().GetStageMesh(), nullptr);
    EXPECT_EQ(doc().GetStageMesh()->GetElementType(), kMeshElementT6);
    EXPECT_EQ(setup().element_type, kSettingsElementT6);
    EXPECT_FALSE(dialog()->caption().IsRolledUp());
    EXPECT_EQ(dialog()->caption().CloseTip(), "Close and save changes");
    // Counted after the discretizing and both meshes, so the difference is what closing alone
    // records.
    const int before = steps();
    close_by_ok();
    EXPECT_EQ(steps(), before + 1);
    EXPECT_EQ(last_step(), D::kUndoName);
}

// The progress window of the window's own Mesh lets waiting input through:
// none of it reaches this window, neither its caption's Roll button nor its
// buttons, so that one mesh is made once.
TEST_F(MeshSetupTest, InputWaitingWhileItsOwnMeshRunsIsNotTaken) {
    add_model(true, 1);
    setup().approximate_element_count = 300;
    open();
    driver().click(D::IDC_DISCRETIZE);
    ASSERT_TRUE(doc().GetSettings()->IsDiscretized());
    plat::fake::FakeMessagePump pump;
    pump.main = &frame();
    // Both start at the opposite of what is expected, so the test also fails if the queued input
    // is never run.
    bool rolled_up_meanwhile = false, enabled_meanwhile = true;
    // Runs in the middle of the mesh generation, when the generator lets the queue be handled. It
    // notes the window's state and then tries the Roll button and four buttons, all of which must
    // be ignored because the window is disabled.
    pump.queue.push_back([&] {
        rolled_up_meanwhile = dialog()->caption().IsRolledUp();
        enabled_meanwhile = dialog()->IsWindowEnabled();
        const plat::Rect roll = dialog()->caption().ButtonRect(CRollupCaption::roll);
        const plat::Point at{(roll.left + roll.right) / 2, (roll.top + roll.bottom) / 2};
        driver().mouse(plat::MouseInput::Kind::move, at);
        driver().mouse(plat::MouseInput::Kind::left_down, at, plat::MK_LBUTTON);
        driver().mouse(plat::MouseInput::Kind::left_up, at);
        for (const int id : {D::IDC_MESH, D::IDC_DISCRETIZE, D::IDC_DELETE, D::IDC_RESET})
            dialog()->user_click(*dialog()->GetDlgItem(id));
        return true;
    });
    boxes.clear();
    // Delete or Reset getting through would be seen in this count, as a second Mesh would be in
    // the number of stage meshes below.
    const int region_count = regions().GetRegionCount();
    driver().click(D::IDC_MESH);
    // Shows that the input really came while the mesh was being made; without it the checks that
    // nothing happened would prove nothing.
    EXPECT_EQ(pump.dispatched, 1) << "the generator pumped the queue";
    EXPECT_TRUE(rolled_up_meanwhile);
    EXPECT_FALSE(enabled_meanwhile);
    EXPECT_TRUE(boxes.boxes().empty()) << last_box();
    // The entities are searched directly because the document hands out a single stage mesh and
    // would not reveal a second one.
    std::vector<CEntity*> meshes;
    for (CEntity* e : manager().entities())
        if (e->get_type_code() == kTypeStageMesh) meshes.push_back(e);
    ASSERT_EQ(meshes.size(), 1u);
    EXPECT_EQ(meshes[0], doc().GetStageMesh());
    EXPECT_GT(doc().GetStageMesh()->GetElementCount(), 0);
    EXPECT_EQ(regions().GetRegionCount(), region_count) << "Delete and Reset did not run";
    EXPECT_TRUE(dialog()->IsWindowEnabled());
    // The window and its host each hold an enabled state, and both must be restored once the mesh
    // is made, or the window would stay dead to input.
    EXPECT_TRUE(runner.host_of(*dialog())->window_enabled());
    EXPECT_FALSE(dialog()->caption().IsRolledUp());
}

}  // namespace
