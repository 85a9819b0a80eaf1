// Editing one boundary's vertices in the coordinate table, as the program
// composes it: the table opened on the selected boundary, the edit
// committed as one undo step, and nothing recorded without a change.
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "app/quarvel_doc.h"
#include "program/tests/model_doc_fixture.h"
#include "framework/cad/drawing/entity_manager.h"
#include "framework/cad/view/view_cad.h"
#include "model/objects/boundaries/bound_external.h"
#include "model/objects/boundaries/bound_joint_mat_helper.h"
#include "model/objects/boundaries/tests/boundary_fixtures.h"
#include "platform/testing/scripted_dialog_runner.h"
#include "ui/analysis/enter_coordinates_dialog.h"
#include "ui/analysis/large_coordinates_dialog.h"

namespace {

using plat::fake::DialogDriver;
using plat::fake::ScriptedDialogRunner;
using XY = std::pair<double, double>;

// A 100 x 60 model at real-world coordinates with a material boundary
// across it at y = 45.
class EditCoordinatesTest : public ModelDocFixture {
protected:
    EditCoordinatesTest() : ModelDocFixture("coordinates") {}

    // The offsets go onto a large base, so at(0, 45) is (500000, 4500045); cell texts in the tests
    // such as "4500045" are these sums written out.
    static DPoint at(double x, double y) { return {500000.0 + x, 4500000.0 + y}; }

    // An ASSERT here returns from this function alone, so the tests wrap the call in
    // ASSERT_NO_FATAL_FAILURE to stop as well.
    void start_model() {
        start();
        external = &EnterBoundary(manager(), std::make_unique<CBound_External>(),
                                  {at(0, 0), at(100, 0), at(100, 60), at(0, 60)});
        material = &EnterBoundary(manager(), std::make_unique<CBound_Material>(), {at(0, 45), at(100, 45)});
        doc().GetChangeFlags().Clear();
        doc().GetChangeFlags().MarkGeometryEdited();
        ASSERT_TRUE(doc().CommitEdit("Add External Boundary"));
    }

    // Copies the points into pairs that EXPECT_EQ compares exactly, without a tolerance. A list
    // taken before an edit stays valid when the boundary is changed or replaced.
    static std::vector<XY> vertices(const CPolyLine& line) {
        CPointList points;
        line.get_vertex_list(points);
        std::vector<XY> out;
        for (const DPoint& p : points) out.emplace_back(p.x, p.y);
        return out;
    }

    // Takes the document's first view: at() throws when there is none, and the reference cast
    // throws when it is of another type.
    GKT_ViewMapper* mapper() const { return dynamic_cast<GKT_ViewCAD&>(*doc().GetViews().at(0)).get_mapper(); }
    int steps() const { return doc().get_undo_manager().entry_count(); }
    // Entries count from zero, so the newest of n is n - 1; there must be at least one.
    std::string last_step() const { return doc().get_undo_manager().entry(steps() - 1).action_name; }

    // Borrowed pointers, null until start_model sets them. The manager holds the entities, so
    // after a refused commit the boundary is asked of the document again.
    CQuarvelMeshablePoly* external = nullptr;
    CQuarvelMeshablePoly* material = nullptr;
};

TEST_F(EditCoordinatesTest, CommitsOnlyAChangedTable) {
    ASSERT_NO_FATAL_FAILURE(start_model());
    using Cells = std::vector<std::pair<std::pair<int, int>, const char*>>;
    // A typed cell is {{row, column}, text}. Rows count vertices from 1, column 1 is x and column
    // 2 is y, so {1, 2} is the first vertex's y.
    struct Case {
        const char* name;
        Cells typed;
        bool cancel;
        std::vector<XY> expected;  // the material boundary's vertices afterwards
        bool committed;
    };
    const std::vector<XY> before = {{at(0, 45).x, at(0, 45).y}, {at(100, 45).x, at(100, 45).y}};
    // The millimetre case changes 4500045 to 4500045.001, which single precision, with steps of
    // 0.5 at this size, would lose. The added vertex overwrites row 2 with the new middle point
    // and retypes the old end point in row 3, one row past the existing two.
    const Case cases[] = {
        {"OK without a change", {}, false, before, false},
        {"a value typed over by itself", {{{1, 2}, "4500045"}}, false, before, false},
        {"Cancel after a change", {{{1, 2}, "4500046"}}, true, before, false},
        {"a millimetre at real-world coordinates", {{{2, 2}, "4500045.001"}}, false,
         {before[0], {at(100, 45).x, 4500045.001}}, true},
        {"a vertex added",
         {{{2, 1}, "500050"}, {{2, 2}, "4500050"}, {{3, 1}, "500100"}, {{3, 2}, "4500045"}}, false,
         {before[0], {500050, 4500050}, before[1]}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The table needs exactly one selected entity, so the selection is rebuilt for each case
        // instead of being inherited from the last edit.
        for (CEntity* e : manager().entities()) e->change_state_flag(17, kStateSelected);
        material->change_state_flag(16, kStateSelected);
        mapper()->set_vertex_label_flag(false);
        // Read anew in each case: a committed case leaves its step in the history even though the
        // vertices are put back directly at the end of the pass.
        const int steps_before = steps();
        ScriptedDialogRunner runner;
        bool numbers_shown = false;
        // The script runs while EditBoundaryCoordinates is still inside the dialog, the one moment
        // when the vertex numbers can be seen switched on; the flag carries that out to the checks
        // below.
        runner.expect(CEnterCoordinatesDialog::IDD, [&](DialogDriver& d) {
            EXPECT_EQ(d.dialog().GetWindowText(), "Edit Boundary Coordinates");
            numbers_shown = material->get_show_vertex_numbers() && mapper()->get_vertex_label_flag();
            auto& dialog = dynamic_cast<CEnterCoordinatesDialog&>(d.dialog());
            for (const auto& [cell, text] : c.typed) dialog.grid_control().SetItemText(cell.first, cell.second, text);
            d.click(c.cancel ? plat::IDCANCEL : plat::IDOK);
        });
        EXPECT_EQ(doc().EditBoundaryCoordinates(mapper()), c.committed);
        // Shows that the dialog did open. Without this, the checks inside an unplayed script would
        // be skipped.
        EXPECT_EQ(runner.pending_scripts(), 0u);
        EXPECT_TRUE(numbers_shown) << "the vertex numbers show while the table is open";
        EXPECT_FALSE(material->get_show_vertex_numbers());
        EXPECT_FALSE(mapper()->get_vertex_label_flag());
        EXPECT_EQ(vertices(*material), c.expected);
        EXPECT_EQ(steps(), steps_before + (c.committed ? 1 : 0));
        if (c.committed) EXPECT_EQ(last_step(), "Edit boundary coordinates");
        EXPECT_FALSE(doc().HasBoundarySnapshot());
        // Each case starts from the model as it was.
        if (c.committed) material->set_vertex_list(CPointList{at(0, 45), at(100, 45)});
    }
    EXPECT_TRUE(boxes.boxes().empty());
}

// Not exactly one selected entity: the table does not open.
TEST_F(EditCoordinatesTest, OpensOnlyOnOneSelectedBoundary) {
    ASSERT_NO_FATAL_FAILURE(start_model());
    const int steps_before = steps();
    // No script is registered, so an empty shown() list is the proof that no dialog came up in
    // either call.
    ScriptedDialogRunner runner;
    EXPECT_FALSE(doc().EditBoundaryCoordinates(mapper())) << "nothing selected";
    external->change_state_flag(16, kStateSelected);
    material->change_state_flag(16, kStateSelected);
    EXPECT_FALSE(doc().EditBoundaryCoordinates(mapper())) << "two selected";
    EXPECT_TRUE(runner.shown().empty());
    EXPECT_EQ(steps(), steps_before);
}

// A polygon keeps three points in the table; vertices the model's rules
// refuse are put back with the message, and no step is recorded.
TEST_F(EditCoordinatesTest, RefusedVerticesChangeNothing) {
    ASSERT_NO_FATAL_FAILURE(start_model());
    external->change_state_flag(16, kStateSelected);
    const std::vector<XY> before = vertices(*external);
    const int steps_before = steps();
    ScriptedDialogRunner runner;
    bool kept_open = false;
    runner.expect(CEnterCoordinatesDialog::IDD, [&](DialogDriver& d) {
        auto& dialog = dynamic_cast<CEnterCoordinatesDialog&>(d.dialog());
        // Blanking rows 3 and 4 leaves two of the four corners, one short of a polygon.
        for (int row = 3; row <= 4; ++row)
            for (int col = 1; col <= 2; ++col) dialog.grid_control().SetItemText(row, col, "");
        d.click(plat::IDOK);
        // Read between the two clicks, because Cancel ends the dialog and would hide whether OK
        // had been refused.
        kept_open = !d.dialog().ended();
        d.click(plat::IDCANCEL);
    });
    EXPECT_FALSE(doc().EditBoundaryCoordinates(mapper()));
    EXPECT_TRUE(kept_open);
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].text, "Please define at least 3 points for polygon boundary");

    // Crossed sides: the commit's validation refuses them.
    boxes.clear();
    runner.expect(CEnterCoordinatesDialog::IDD, [&](DialogDriver& d) {
        auto& dialog = dynamic_cast<CEnterCoordinatesDialog&>(d.dialog());
        // Swaps the x of corners 3 and 4. The sides from (100, 0) to (0, 60) and from (100, 60) to
        // (0, 0) then cross at (50, 30), in offsets from the base.
        dialog.grid_control().SetItemText(3, 1, "500000");
        dialog.grid_control().SetItemText(4, 1, "500100");
        d.click(plat::IDOK);
    });
    EXPECT_FALSE(doc().EditBoundaryCoordinates(mapper()));
    EXPECT_FALSE(boxes.boxes().empty()) << "the rule's message";
    // Fetched again because putting the model back may have replaced the entity that external
    // points to.
    CEntity* now = doc().GetExternalBoundary();
    ASSERT_NE(now, nullptr);
    EXPECT_EQ(vertices(dynamic_cast<CPolyLine&>(*now)), before);
    EXPECT_FALSE(now->get_show_vertex_numbers()) << "put back as it was before the table opened";
    EXPECT_FALSE(doc().HasBoundarySnapshot());
    EXPECT_EQ(steps(), steps_before);
}

// The program's warning of coordinates far from the origin: the dialog over
// the main window, answering whether the user asked not to be warned again.
TEST_F(EditCoordinatesTest, TheLargeCoordinatesWarningAnswersItsBox) {
    start();
    // Both answers are tried, so a result that ignored the box would fail one of the passes.
    for (const bool tick : {false, true}) {
        SCOPED_TRACE(tick ? "ticked" : "left");
        ScriptedDialogRunner runner;
        runner.expect(CLargeCoordinatesDialog::IDD, [&](DialogDriver& d) {
            EXPECT_EQ(d.dialog().GetParent(), app->main_window());
            if (tick) d.click(CLargeCoordinatesDialog::IDC_DONT_SHOW);
            d.click(plat::IDOK);
        });
        EXPECT_EQ(app->dialogs().analysis.large_coordinates(), tick);
        EXPECT_EQ(runner.pending_scripts(), 0u);
    }
}

}  // namespace
