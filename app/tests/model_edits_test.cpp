// The edits the interactive modes ask the model for: what each refuses, what
// it changes, and the undo step it leaves under its name.
#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "app/interactive_mode.h"
#include "app/product_resources.h"
#include "app/quarvel_doc.h"
#include "app/tests/model_doc_fixture.h"
#include "app/view/quarvel_view.h"
#include "framework/cad/controls/progress_dialog.h"
#include "framework/cad/drawing/entity_manager.h"
#include "framework/cad/view/app_services.h"
#include "framework/core/registry.h"
#include "framework/entities/polyline_input.h"
#include "mesh/generator/edge_load.h"
#include "mesh/generator/groundwater_bc.h"
#include "mesh/generator/mesh_options.h"
#include "mesh/model/material_mesh.h"
#include "mesh/model/stage_mesh.h"
#include "mesh/model/tests/mesh_compare.h"
#include "model/objects/boundaries/bound_excavation.h"
#include "model/objects/boundaries/bound_external.h"
#include "model/objects/boundaries/bound_joint.h"
#include "model/objects/boundaries/bound_joint_mat_helper.h"
#include "model/objects/boundaries/boundary_sets.h"
#include "model/objects/boundaries/discretization.h"
#include "model/objects/boundaries/discretize_steps.h"
#include "model/objects/boundaries/tests/boundary_fixtures.h"
#include "model/objects/groundwater/piezometric_line.h"
#include "model/objects/loads/bolt.h"
#include "model/objects/loads/traction_group.h"
#include "model/objects/settings/model_kinds.h"
#include "platform/testing/scripted_dialog_runner.h"
#include "ui/analysis/default_external_dialog.h"
#include "ui/analysis/reset_mesh_dialog.h"

namespace {

using Mode = InteractiveMode;

// A 100 x 60 model at real-world coordinates, two stages.
class EditsTest : public ModelDocFixture {
protected:
    EditsTest() : ModelDocFixture("edits") {}

    // Tests write local coordinates with the model's bottom-left corner at (0, 0), and this shifts
    // them to map coordinates: at(100, 60) is (500100, 4500060). Shift a position once only, since
    // add() and points() already do it for the coordinates they are given.
    static DPoint at(double x, double y) { return {500000.0 + x, 4500000.0 + y}; }
    static CPointList points(std::initializer_list<DPoint> local) {
        CPointList out;
        for (const DPoint& p : local) out.append(at(p.x, p.y));
        return out;
    }

    // Leaves a two-stage document whose last undo step is the external boundary. The ASSERT
    // returns from this helper alone, so after a failure the calling test still runs on.
    void start_model() {
        start();
        doc().GetSettings()->analysis().SetNumStages(2);
        doc().GetSettings()->model_data().approximate_element_count = 300;
        // Anticlockwise from the bottom-left corner, so vertex 1 is (100, 0). Segment i ends at
        // vertex i, which makes segment 1 the bottom side and segment 0 the left side that closes
        // the outline.
        external = &EnterBoundary(manager(), std::make_unique<CBound_External>(),
                                  {at(0, 0), at(100, 0), at(100, 60), at(0, 60)});
        ASSERT_TRUE(commit_geometry("Add External boundary"));
    }

    // Clears the change flags left by earlier calls before setting the geometry one, so the commit
    // is told of a geometry edit and nothing else. Returns what CommitEdit returns, and callers
    // assert on it.
    bool commit_geometry(const std::string& name) {
        doc().GetChangeFlags().Clear();
        doc().GetChangeFlags().MarkGeometryEdited();
        return doc().CommitEdit(name);
    }

    // Takes local coordinates and shifts them, whereas the fixture's Add() used directly takes
    // positions as they are. The entity belongs to the document's manager. Once an edit has
    // deleted it, the pointer may be compared, as with contains(), but not followed.
    template <class T>
    T* add(std::initializer_list<DPoint> local) {
        return Add<T>(manager(), points(local));
    }
    // A 4 x 4 excavation with its bottom-left corner at (x, y), drawn anticlockwise. Squares
    // placed 10 apart leave a gap of 6 and so do not touch.
    CBound_Excavation* add_square(double x, double y) {
        return add<CBound_Excavation>({{x, y}, {x + 4, y}, {x + 4, y + 4}, {x, y + 4}});
    }

    // A joint across the middle of the model, open at both ends, so that
    // its middle vertex becomes two nodes, one on either side.
    CBound_Joint* add_open_joint() {
        // Vertex 1 is the middle one at (50, 30), and segment 2 runs from there to (70, 30). Tests
        // that pick by index rely on this layout.
        auto* joint = add<CBound_Joint>({{30, 30}, {50, 30}, {70, 30}});
        joint->SetEndCondition(kEndsOpen);
        EXPECT_TRUE(commit_geometry("Add Joint"));
        return joint;
    }

    // Meshes the boundaries into the document's analysis mesh, which takes
    // the materials of the regions.
    CStageMesh& mesh_model() {
        // The steps depend on each other: the boundaries are validated, then discretized, then put
        // on the new mesh, and only then is it generated. Failures are EXPECTs because gtest's
        // fatal assertions need a function returning void, so a failed step does not stop the ones
        // after it. No CommitEdit is called here; a test that undoes back to the mesh commits it
        // first.
        std::string error;
        CProjectSettings& settings = *doc().GetSettings();
        EXPECT_TRUE(ValidateBoundaries(manager(), &settings, true, error)) << error;
        CEnt_Discretization entity(&manager());
        CEnt_Discretization store(&manager());
        EXPECT_TRUE(Discretize(manager(), entity, store, settings.model_data(), error)) << error;
        // Held by the unique_ptr until generation is over, then released to the manager, so from
        // there on the mesh is reached through the plain pointer taken just before the release.
        auto made = std::make_unique<CStageMesh>(&manager());
        AddBoundariesToMesh(manager(), *made, true);
        CMeshGenerationOptions options;
        EXPECT_TRUE(MeshOptionsFromSettings(settings.model_data().mesh_type, settings.model_data().element_type,
                                            options));
        EXPECT_TRUE(made->GenerateMesh(options.mesh_type, options.quadrilateral, 0.0, options.midside))
            << made->GetErrorText();
        CStageMesh* mesh = made.get();
        manager().add_entity(made.release(), false);
        std::unique_ptr<CMaterialMesh> regions;
        // The materials are copied while the region mesh is still in place. It is then detached
        // from the manager, so that regions is its one owner when it is handed to TakeMeshes.
        // Without a region mesh, regions stays null.
        if (CMaterialMesh* current = doc().GetMaterialMesh()) {
            mesh->CopyMaterialsFrom(current);
            manager().detach_entity(current);
            regions.reset(current);
        }
        doc().TakeMeshes(mesh, std::move(regions), nullptr);
        return *mesh;
    }

    // The first node at the position, searching from index 0, or a negative number if there is
    // none. Where a joint has split a node, the other copies are found by searching again from the
    // index after the last hit.
    int node_at(double x, double y) {
        const DPoint p = at(x, y);
        return doc().GetStageMesh()->FindNodeAt(p.x, p.y, 0, -1.0);
    }
    // The code is 0 for free, 1 for X, 2 for Y and 3 for both, as the step names in the restraint
    // test pair them. The displacements come back through dx and dy and are dropped here.
    int restraint_of(int node) {
        double dx = 0, dy = 0;
        return doc().GetStageMesh()->GetNodeRestraint(node, dx, dy);
    }

    // The flags of a vertex and of the segment ending at it are set in one call, so the segment's
    // present mark is read and passed back in. A plain 0 would wipe a segment picked earlier.
    // Vertices picked before stay picked.
    static void select_vertices(CPolyLine& line, std::initializer_list<int> vertices) {
        for (int i : vertices) line.set_vertex_flags(i, 1, line.is_segment_marked(i) ? 1 : 0);
    }
    // Selected entities, selected vertices and vertex marks are cleared by separate calls, and the
    // edits read different ones of them. A pick left over from one case would take part in the
    // next.
    void clear_selection() {
        manager().clear_mark(kStateSelected);
        manager().deselect_all_vertices();
        manager().clear_all_vertex_marks();
    }

    // Vertices as comparable pairs.
    static std::vector<std::pair<double, double>> xy(const CPolyLine& line) {
        std::vector<std::pair<double, double>> out;
        for (const DPoint& p : VerticesOf(line)) out.emplace_back(p.x, p.y);
        return out;
    }
    // Expected positions go through at() just like the drawn ones, so equal positions are
    // identical doubles and the lists can be compared without a tolerance.
    static std::vector<std::pair<double, double>> xy(std::initializer_list<DPoint> local) {
        std::vector<std::pair<double, double>> out;
        for (const DPoint& p : local) out.emplace_back(at(p.x, p.y).x, at(p.x, p.y).y);
        return out;
    }

    int steps() const { return doc().get_undo_manager().entry_count(); }
    // The name of the newest entry, so there must be at least one step on the undo list.
    // start_model() leaves one.
    std::string last_step() const { return doc().get_undo_manager().entry(steps() - 1).action_name; }
    int count_of(int type) const {
        int n = 0;
        for (CEntity* e : manager().entities()) n += e->get_type_code() == type ? 1 : 0;
        return n;
    }

    CPolyLine* external = nullptr;
};

TEST_F(EditsTest, EachModePicksItsKinds) {
    // The vectors are compared element by element, so the order of the kinds is checked as well as
    // their presence. The second list is the first with 1014, the piezometric line, added at the
    // end.
    const std::vector<int> boundaries = {1003, 1002, 1005, 1004, 1007, 1006};
    const std::vector<int> with_piezo = {1003, 1002, 1005, 1004, 1007, 1006, 1014};
    struct Case {
        Mode mode;
        std::vector<int> kinds;
    };
    // An empty list means that the mode picks no entity by its kind. CopyBoundaries takes what
    // deleting takes except 1003, so that kind can be deleted or converted but not copied.
    const Case cases[] = {
        {Mode::Idle, {}},
        {Mode::AddBoltPattern, boundaries},
        {Mode::RestrainByVertices, boundaries},
        {Mode::RestrainByNodes, {}},
        {Mode::LinearTotalHead, boundaries},
        {Mode::SetStructuralProperty, {1006}},
        {Mode::ReverseStructural, {1006}},
        {Mode::StretchBolts, {1010}},
        {Mode::MoveBoltEnds, {1010}},
        {Mode::AddUniformLoad, {1003, 1002, 1005, 1004, 1006}},
        {Mode::EditDistributedLoad, {1019}},
        {Mode::AddLiner, {1003, 1002, 1005, 1004}},
        {Mode::InstallLinerAtStage, {1003, 1002, 1005, 1004}},
        {Mode::InstallJointAtStage, {1007}},
        {Mode::DeleteBoundaries, with_piezo},
        {Mode::ConvertBoundary, with_piezo},
        {Mode::CopyBoundaries, {1002, 1005, 1004, 1007, 1006, 1014}},
        {Mode::DeleteDischargeSections, {1025}},
        {Mode::MoveSSRCorner, {1026}},
        {Mode::Pan, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.mode));
        EXPECT_EQ(CQuarvelDoc::GetPickableKinds(c.mode), c.kinds);
    }
    EXPECT_EQ(CQuarvelDoc::TypeNameOfKind(1014, true), "Piezometric lines");
    EXPECT_EQ(CQuarvelDoc::TypeNameOfKind(1019, false), "");
}

TEST_F(EditsTest, DeletingBoundariesNamesWhatWent) {
    start_model();
    struct Case {
        const char* name;
        int excavations;
        bool joint;
    };
    // The name follows the selection: one boundary gives its kind in the singular, several of one
    // kind give a count and the plural, and mixed kinds give a count and plain "boundaries". One
    // excavation and one joint make "Delete 2 boundaries".
    const Case cases[] = {
        {"Delete Excavation boundary", 1, false},
        {"Delete 3 Excavation boundaries", 3, false},
        {"Delete 2 boundaries", 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (int k = 0; k < c.excavations; ++k) add_square(10 + 10 * k, 10)->change_state_flag(kOpSet, kStateSelected);
        if (c.joint) add<CBound_Joint>({{10, 40}, {30, 40}})->change_state_flag(kOpSet, kStateSelected);
        ASSERT_TRUE(commit_geometry("Add"));
        // Taken after the additions are committed, so the difference counts the deletion alone.
        const int before = steps();
        ASSERT_TRUE(doc().DeleteSelectedBoundaries());
        EXPECT_EQ(steps(), before + 1);
        EXPECT_EQ(last_step(), c.name);
        EXPECT_EQ(count_of(kTypeExcavation) + count_of(kTypeJoint), 0);
        // The external boundary was not selected and has to survive each case, or the next one
        // would have no model to draw in.
        EXPECT_EQ(count_of(kTypeExternal), 1);
    }
    // The last case deleted everything that was selected, so there is nothing left to act on.
    EXPECT_FALSE(doc().DeleteSelectedBoundaries());
}

// The move and copy modes have moved or copied already; the edit commits
// what they did under its name.
TEST_F(EditsTest, MovesAndCopiesAreNamedByMode) {
    start_model();
    // The three entities serve all the cases, because the edit under test deletes nothing and only
    // the selection and the mode change in between.
    CBound_Excavation* first = add_square(10, 10);
    CBound_Excavation* second = add_square(30, 10);
    auto* joint = add<CBound_Joint>({{40, 40}, {60, 40}});
    ASSERT_TRUE(commit_geometry("Add"));
    struct Case {
        Mode mode;
        std::vector<CEntity*> selected;
        const char* name;
    };
    const Case cases[] = {
        {Mode::MoveBoundaries, {first, second}, "Move 2 Excavation boundaries"},
        {Mode::CopyBoundaries, {joint}, "Copy Joint boundary"},
        {Mode::CopyBoundaries, {first, joint}, "Copy 2 boundaries"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clear_selection();
        // CopyMoveBoundaries takes its verb from the document's mode: the same call says "Move" in
        // MoveBoundaries and "Copy" in CopyBoundaries. Nothing is really moved here, which shows
        // that the edit goes by mode and selection and not by a change of position.
        doc().mode = int(c.mode);
        for (CEntity* e : c.selected) e->change_state_flag(kOpSet, kStateSelected);
        ASSERT_TRUE(doc().CopyMoveBoundaries());
        EXPECT_EQ(last_step(), c.name);
    }
    clear_selection();
    EXPECT_FALSE(doc().CopyMoveBoundaries());
    doc().mode = int(Mode::MoveVertices);
    // One picked vertex gives the singular "vertex" and its boundary's kind. The boundary itself
    // is not selected, as moving vertices goes by the vertex picks.
    select_vertices(*second, {1});
    ASSERT_TRUE(doc().MoveSelectedVertices());
    EXPECT_EQ(last_step(), "Move Excavation boundary vertex");
}

TEST_F(EditsTest, VertexDeletionKeepsTheMinimumAndNamesTheKind) {
    start_model();
    doc().mode = int(Mode::DeleteVertices);
    struct Case {
        const char* name;
        std::vector<int> excavation;  // selected vertices of a 4-vertex excavation
        std::vector<int> joint;       // of a 3-vertex joint
        bool allowed;
        int excavation_left, joint_left;
        const char* action;
    };
    // A closed boundary must keep 3 vertices and an open one 2. One from a closed four leaves 3
    // and is allowed, two leave 2 and are refused. One from an open three leaves 2 and is allowed,
    // two leave 1 and are refused.
    const Case cases[] = {
        {"one of a closed four", {2}, {}, true, 3, 3, "Delete Excavation boundary vertex"},
        {"two of a closed four", {0, 2}, {}, false, 4, 3, "Delete Excavation boundary vertices"},
        {"one of an open three", {}, {1}, true, 4, 2, "Delete Joint boundary vertex"},
        {"two of an open three", {}, {0, 2}, false, 4, 3, "Delete Joint boundary vertices"},
        {"mixed kinds", {1}, {2}, true, 3, 2, "Delete boundary vertices"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CBound_Excavation* excavation = add_square(10, 10);
        auto* joint = add<CBound_Joint>({{40, 40}, {50, 42}, {60, 40}});
        ASSERT_TRUE(commit_geometry("Add"));
        for (int i : c.excavation) select_vertices(*excavation, {i});
        for (int i : c.joint) select_vertices(*joint, {i});
        // Boxes recorded by the case before would spoil the count below, which expects one box for
        // a refusal and none otherwise.
        boxes.clear();
        EXPECT_EQ(doc().CheckVertexDeletion(), c.allowed);
        ASSERT_EQ(boxes.boxes().size(), c.allowed ? 0u : 1u);
        if (!c.allowed)
            EXPECT_EQ(boxes.boxes()[0].text,
                      "Cannot delete vertices.\n\nMinimum number of vertices is 3 for closed \nboundaries and 2 for "
                      "non-closed.");
        // Called after a refused check too. It still returns true and records a step named after
        // the picks, but a boundary that would fall below its minimum keeps its vertices: with two
        // of four picked, 4 are left and the name says "vertices".
        ASSERT_TRUE(doc().DeleteSelectedVertices());
        EXPECT_EQ(last_step(), c.action);
        EXPECT_EQ(excavation->get_vertex_count(), c.excavation_left);
        EXPECT_EQ(joint->get_vertex_count(), c.joint_left);
        clear_selection();
        // Both boundaries go, so the next case can draw its own in the same places. The two
        // pointers are not to be used after this.
        manager().remove_entity(excavation, false);
        manager().remove_entity(joint, false);
    }
    // The selection was cleared and its boundaries removed, so both vertex edits have nothing to
    // work on and refuse.
    EXPECT_FALSE(doc().DeleteSelectedVertices());
    EXPECT_FALSE(doc().MoveSelectedVertices());
}

// One pass leaves what deleting one vertex after another, last first, leaves:
// the same vertices with their flags and every segment's own property.
TEST_F(EditsTest, VerticesGoInOnePassWithTheirSegmentData) {
    start_model();
    doc().mode = int(Mode::DeleteVertices);
    CPointList zigzag;
    // Twelve vertices from x = 5 to x = 82, with y going between 20 and 23, so neighbouring
    // segments differ in direction and a wrong vertex shows in the positions.
    for (int i = 0; i < 12; ++i) zigzag.append(at(5 + 7 * i, 20 + (i % 2) * 3));
    auto* joint = Add<CBound_Joint>(manager(), zigzag);
    // The properties run 1, 2, 3, 4, 0 and round again, so neighbouring segments differ and a
    // shift by one place is noticed. The loop starts at 1 because the first segment of an open
    // line ends at vertex 1.
    for (int i = 1; i < 12; ++i) joint->SetSegmentProperty(i, i % 5);
    // Vertex 6 survives with this mark. As 0, 4 and 5 go before it, it ends up at index 3, and the
    // flag comparison at the end finds out whether the mark moved along.
    joint->set_segment_marked(6, 1);
    ASSERT_TRUE(commit_geometry("Add Joint"));
    // Every channel in step with the vertices, as edits keep them.
    for (int c = 0; c < kVertexDataChannelCount; ++c)
        if (joint->get_data_channel(c).is_active()) ASSERT_EQ(joint->get_data_channel(c).get_count(), 12u) << c;
    // The first vertex, two neighbours, a single one and the last, which covers both ends and a
    // run in the middle. Seven of the twelve stay.
    const std::vector<int> doomed = {0, 4, 5, 9, 11};
    CBound_Joint reference;
    // Copied before any vertex is selected, so the reference carries no selection flags. It stays
    // outside the manager and no document edit reaches it.
    reference.copy_from(joint);
    // Last first, so that the indexes still to come stay right: deleting 11 does not move 9, while
    // deleting 0 first would turn 4 into 3.
    for (auto it = doomed.rbegin(); it != doomed.rend(); ++it) reference.delete_vertex(*it);
    for (int i : doomed) select_vertices(*joint, {i});
    ASSERT_TRUE(doc().DeleteSelectedVertices());
    EXPECT_EQ(last_step(), "Delete Joint boundary vertices");
    ASSERT_EQ(xy(*joint), xy(reference));
    for (int i = 0; i < joint->get_vertex_count(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(joint->GetSegmentProperty(i), reference.GetSegmentProperty(i));
        // The flag word is compared whole, so a selection flag left on a surviving vertex fails as
        // surely as a lost segment mark.
        EXPECT_EQ(joint->get_vertex(i).get_flag_word(), reference.get_vertex(i).get_flag_word());
    }
}

TEST_F(EditsTest, JointEndsOpenAndCloseOnlyWhereSelected) {
    start_model();
    enum Ends { start_end, last_end, both };
    struct Case {
        const char* name;
        int before;
        Ends ends;
        bool close;
        int after;
    };
    // Each row sets its own starting condition, so the rows do not depend on their order. Where
    // before and after are the same, the edit must return false and leave no undo step.
    const Case cases[] = {
        {"open the start of a closed joint", kEndsClosed, start_end, false, kEndFirstOpenLastClosed},
        {"open the end of a closed joint", kEndsClosed, last_end, false, kEndFirstClosedLastOpen},
        {"close the end of an open joint", kEndsOpen, last_end, true, kEndFirstOpenLastClosed},
        {"then close its start", kEndFirstOpenLastClosed, start_end, true, kEndsClosed},
        {"open both ends", kEndFirstClosedLastOpen, both, false, kEndsOpen},
        {"close closed ends: nothing", kEndsClosed, both, true, kEndsClosed},
        {"open an open start: nothing", kEndFirstOpenLastClosed, start_end, false, kEndFirstOpenLastClosed},
    };
    // One segment: its start and end are its only vertices.
    auto* joint = add<CBound_Joint>({{20, 30}, {40, 30}});
    ASSERT_TRUE(commit_geometry("Add Joint"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clear_selection();
        // Set on the joint directly and not committed, so the step count below sees nothing but
        // the edit itself.
        joint->SetEndCondition(c.before);
        // A choice of both ends passes this test and the next, and so selects vertices 0 and 1. A
        // single end passes just one of them.
        if (c.ends != last_end) select_vertices(*joint, {0});
        if (c.ends != start_end) select_vertices(*joint, {1});
        const int before = steps();
        const bool changed = c.after != c.before;
        EXPECT_EQ(doc().ChangeJointEndCondition(c.close), changed);
        EXPECT_EQ(joint->GetEndCondition(), c.after);
        EXPECT_EQ(steps(), before + (changed ? 1 : 0));
        if (changed) EXPECT_EQ(last_step(), "Change Joint End Condition");
    }
    // The radio marks: the picked ends agree or not.
    struct Common {
        int condition;
        Ends ends;
        bool agree, open;
    };
    // With both ends picked on a joint open at one end, the picks disagree and there is no common
    // answer. With only one end picked, the condition of the other does not matter.
    const Common commons[] = {
        {kEndsOpen, both, true, true},
        {kEndsClosed, both, true, false},
        {kEndFirstOpenLastClosed, both, false, false},
        {kEndFirstOpenLastClosed, start_end, true, true},
        {kEndFirstClosedLastOpen, last_end, true, true},
    };
    for (const Common& c : commons) {
        SCOPED_TRACE(c.condition * 10 + int(c.ends));
        clear_selection();
        joint->SetEndCondition(c.condition);
        if (c.ends != last_end) select_vertices(*joint, {0});
        if (c.ends != start_end) select_vertices(*joint, {1});
        // Starts as the opposite of the expected answer, so a call that returned true without
        // writing the value would be caught.
        bool open = !c.open;
        EXPECT_EQ(doc().GetSelectedJointEndsOpen(open), c.agree);
        if (c.agree) EXPECT_EQ(open, c.open);
    }
    clear_selection();
    bool open = false;
    // No end is picked, so there is no common condition to give.
    EXPECT_FALSE(doc().GetSelectedJointEndsOpen(open));
}

TEST_F(EditsTest, RestraintsReachCoincidentNodesAndNameTheTool) {
    start_model();
    CBound_Joint* joint = add_open_joint();
    CStageMesh& mesh = mesh_model();
    const DPoint middle = at(50, 30);
    std::vector<int> copies;
    // Each search starts one past the last hit, which collects every node at this position until
    // the search returns a negative index.
    for (int k = mesh.FindNodeAt(middle.x, middle.y, 0, -1.0); k >= 0;
         k = mesh.FindNodeAt(middle.x, middle.y, k + 1, -1.0))
        copies.push_back(k);
    // The joint is open, so the mesh has a node on either side of its middle vertex. With one node
    // the checks below would say nothing about coincident nodes.
    ASSERT_GE(copies.size(), 2u);

    // A reference into the document's tool settings: what is assigned here is what the next
    // ApplyRestraints reads.
    CToolSettings::RestraintTool& tool = doc().GetToolSettings().restraint;
    // Nothing picked: refused, nothing committed.
    tool.pick_mode = 1;
    tool.option = 1;
    tool.restraint = 3;
    const int before = steps();
    EXPECT_FALSE(doc().ApplyRestraints());
    EXPECT_EQ(steps(), before);

    // A corner away from the joint that no case picks. Its restraint is noted first, because it
    // need not be free, and it has to stay the same throughout.
    const int far_corner = node_at(100, 60);
    const int far_restraint = restraint_of(far_corner);
    struct Case {
        int pick_mode, option, code;
        bool staged;
        const char* name;
    };
    // Pick mode 0 means segments, 1 vertices and 2 nodes; option 1 restrains and 0 sets a
    // displacement. The mesh is not reset between rows, so a code must replace the one before:
    // after 3, restraining in X has to give 1. Code 0 frees and has a name of its own, and a
    // staged restraint is named like any other.
    const Case cases[] = {
        {1, 1, 3, false, "Restrain vertices in X,Y directions"},
        {0, 1, 1, false, "Restrain segments in X direction"},
        {2, 0, 2, false, "Set displacement on nodes in Y direction"},
        {0, 0, 3, false, "Set displacement on segments in X,Y directions"},
        {1, 0, 1, true, "Set displacement on vertices in X direction"},
        {1, 1, 0, false, "Free boundary vertices"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clear_selection();
        // Picked nodes are kept by the mesh and not by the boundaries, so clear_selection() does
        // not cover them.
        mesh.ClearNodeSelection();
        tool.pick_mode = c.pick_mode;
        tool.option = c.option;
        tool.restraint = c.code;
        tool.staged = c.staged ? 1 : 0;
        if (c.pick_mode == 1) select_vertices(*joint, {1});
        // Segment 2 runs from (50, 30) to (70, 30), so the copies at the middle vertex and the
        // node at the joint's far end must all receive the code.
        if (c.pick_mode == 0) joint->set_segment_marked(2, 1);
        if (c.pick_mode == 2) ASSERT_TRUE(mesh.SelectNodeAt(middle));
        ASSERT_TRUE(doc().ApplyRestraints());
        EXPECT_EQ(last_step(), c.name);
        for (int node : copies) EXPECT_EQ(restraint_of(node), c.code) << node;
        if (c.pick_mode == 0) EXPECT_EQ(restraint_of(node_at(70, 30)), c.code);
        EXPECT_EQ(restraint_of(far_corner), far_restraint);
    }
    tool.pick_mode = 3;
    // There is no pick mode 3, so the call is refused although the joint still has a picked
    // vertex.
    EXPECT_FALSE(doc().ApplyRestraints());
}

// An imported model's restraints go on without an undo step of their own.
TEST_F(EditsTest, ImportedPolylinesFreeAndPinTheirNodes) {
    start_model();
    mesh_model();
    const int before = steps();
    // Node indexes looked up once. They hold for the whole test because the mesh is not generated
    // again.
    const int bottom_left = node_at(0, 0), bottom_right = node_at(100, 0), top_left = node_at(0, 60);
    doc().FreeAlongPolyline(points({{0, 60}, {0, 0}, {100, 0}}));
    EXPECT_EQ(restraint_of(top_left), 0);
    EXPECT_EQ(restraint_of(bottom_left), 0);
    EXPECT_EQ(restraint_of(bottom_right), 0);
    // Only a polyline of four points is pinned.
    doc().PinFourPointPolyline(points({{0, 60}, {0, 0}, {100, 0}}));
    // The three-point polyline did nothing: the corner is still free from the call before.
    EXPECT_EQ(restraint_of(bottom_left), 0);
    doc().PinFourPointPolyline(points({{0, 60}, {0, 0}, {100, 0}, {100, 60}}));
    EXPECT_EQ(restraint_of(top_left), 3);
    EXPECT_EQ(restraint_of(bottom_right), 3);
    // Frees the left side and the bottom again. The two-point call that follows pins the bottom
    // alone, which is why the top-left node must still be free at the end.
    doc().FreeAlongPolyline(points({{0, 60}, {0, 0}, {100, 0}}));
    doc().PinAlongPolyline(points({{0, 0}, {100, 0}}));
    EXPECT_EQ(restraint_of(bottom_left), 3);
    EXPECT_EQ(restraint_of(bottom_right), 3);
    EXPECT_EQ(restraint_of(top_left), 0);
    EXPECT_EQ(steps(), before);
}

TEST_F(EditsTest, JointElementsTakeTheirSegmentsProperties) {
    start_model();
    CBound_Joint* joint = add_open_joint();
    CStageMesh& mesh = mesh_model();
    // Set on the boundary after the mesh was made, so the joint elements do not have property 4
    // yet. The check before the call makes sure that it is the call that brings it there.
    joint->SetSegmentProperty(2, 4);
    EXPECT_FALSE(mesh.IsJointPropertyUsed(4, 0, false));
    doc().ApplyJointPropertiesToMesh();
    EXPECT_TRUE(mesh.IsJointPropertyUsed(4, 0, false));
}

TEST_F(EditsTest, InfiltrationNeedsSegmentsAndNodalFlowRefusesThem) {
    start_model();
    mesh_model();
    CToolSettings::GroundwaterTool& tool = doc().GetToolSettings().groundwater;
    struct Case {
        Mode mode;
        int type;
        const char* name;  // null: refused
    };
    // Type 5, infiltration, goes with segments but not with vertices, and type 4, nodal flow, the
    // other way round. Total head is accepted on segments. Type 0 takes the condition away and has
    // its own step name.
    const Case cases[] = {
        {Mode::GroundwaterByVertices, 5, nullptr},
        {Mode::GroundwaterByNodes, 6, nullptr},
        {Mode::GroundwaterBySegments, 4, nullptr},
        {Mode::GroundwaterBySegments, 1, "Set Total Head"},
        {Mode::GroundwaterBySegments, 5, "Set Normal Infiltration"},
        {Mode::GroundwaterByVertices, 4, "Set Nodal Flow"},
        {Mode::GroundwaterByVertices, 0, "Remove Groundwater BC"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.mode) * 10 + c.type);
        doc().mode = int(c.mode);
        tool.type = c.type;
        tool.value = 10.0;
        // A segment and a vertex of the external boundary are picked in each case, so when
        // infiltration on vertices or nodal flow on segments is refused, it is for the pairing and
        // not for want of a pick.
        external->set_segment_marked(1, 1);
        select_vertices(*external, {1});
        boxes.clear();
        const int before = steps();
        EXPECT_EQ(doc().SetGroundwaterCondition(), c.name != nullptr);
        // A refusal is silent: it shows in the return value and the missing step, not in a message
        // box.
        EXPECT_TRUE(boxes.boxes().empty());
        EXPECT_EQ(steps(), before + (c.name ? 1 : 0));
        if (c.name) {
            EXPECT_EQ(last_step(), c.name);
            // The picks are used up.
            EXPECT_EQ(external->count_selected_vertices() + external->count_marked_segments(), 0);
        }
        // An accepted edit has used its picks up, but a refused one may have left them, and they
        // must not reach the next case.
        clear_selection();
    }
}

TEST_F(EditsTest, StretchingMovesPickedEndsAndDropsVanishedBolts) {
    start_model();
    double asked = 0.0;
    double answer = 0.0;
    bool ok = true;
    // Plays the length dialog: the length comes in as the value offered and goes out as the
    // answer, and the return value is OK or Cancel. The variables are captured by reference, so
    // the test can change the answer between calls.
    app->dialogs().analysis.stretch_bolts = [&](double& length, const GKT_Units&) {
        asked = length;
        length = answer;
        return ok;
    };
    const auto bolt_from = [&](double x) {
        auto* bolt = add<CSupport_Bolts>({{x, 10}, {x, 20}});
        return bolt;
    };
    CSupport_Bolts* both = bolt_from(20);
    select_vertices(*both, {0, 1});
    CSupport_Bolts* top = bolt_from(40);
    select_vertices(*top, {1});
    CSupport_Bolts* untouched = bolt_from(60);
    answer = 2.0;
    ASSERT_TRUE(doc().StretchBolts());
    // The length offered comes from the tool settings, which start at 1.0. The accepted length of
    // 2.0 is stored there for the next time.
    EXPECT_EQ(asked, 1.0);
    EXPECT_EQ(doc().GetToolSettings().bolt_stretch, 2.0);
    EXPECT_EQ(last_step(), "Stretch Bolts");
    // A positive length moves a picked end outwards along the bolt. With both ends picked, 10 to
    // 20 becomes 8 to 22; with the top alone, the lower end stays at 10.
    EXPECT_EQ(xy(*both), xy({{20, 8}, {20, 22}}));
    EXPECT_EQ(xy(*top), xy({{40, 10}, {40, 22}}));
    EXPECT_EQ(xy(*untouched), xy({{60, 10}, {60, 20}}));

    // Shortened by its own length, the bolt is gone.
    answer = -12.0;
    // The picks outlast an edit, so the same ends move again. The bolt called top is now 12 long,
    // from 10 to 22, and -12 at its one picked end leaves nothing. The one called both is 14 long,
    // so its ends pass each other instead of meeting, and it stays; with the untouched bolt that
    // makes two.
    ASSERT_TRUE(doc().StretchBolts());
    EXPECT_EQ(count_of(kTypeBolt), 2);
    EXPECT_FALSE(manager().contains(top));

    // Cancel, or nothing picked: nothing changes.
    const int before = steps();
    ok = false;
    EXPECT_FALSE(doc().StretchBolts());
    clear_selection();
    ok = true;
    EXPECT_FALSE(doc().StretchBolts());
    EXPECT_EQ(steps(), before);
    app->dialogs().analysis.stretch_bolts = nullptr;
    EXPECT_FALSE(doc().StretchBolts());
}

TEST_F(EditsTest, ConvertingToPiezometricLinesNeedsFreeNumbersFirst) {
    start_model();
    std::vector<CBound_Material*> lines;
    // Three lines across the full width, rising from 10 to 12, 20 to 22 and 30 to 32. The refused
    // conversion below has to leave exactly these positions.
    for (int k = 0; k < 3; ++k) lines.push_back(add<CBound_Material>({{0, 10.0 + 10 * k}, {100, 12.0 + 10 * k}}));
    ASSERT_TRUE(commit_geometry("Add Material boundaries"));
    // Eighteen of the twenty numbers in use.
    for (int n = 1; n <= 18; ++n) add<CPiezometricLineEntity>({{0, 1.0 * n}, {5, 1.0 * n}})->SetNumber(n);
    // The numbers were set straight on the entities, so the pool has to be rebuilt from them
    // before it knows that 2 of the 20 are free.
    doc().RebuildPiezoPool();
    const CPiezoNumberPool& pool = doc().GetSettings()->groundwater();
    for (CBound_Material* line : lines) line->change_state_flag(kOpSet, kStateSelected);
    doc().GetToolSettings().conversion_target = kTypePiezometricLine;
    const int before = steps();
    // Three lines need three numbers and two are free. The conversion is all or nothing: it does
    // not turn two lines and stop at the third, and the pool still has its two free numbers
    // afterwards.
    EXPECT_FALSE(doc().ConvertBoundaries());
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].text,
              "Could not convert boundaries to Piezometric lines.\nOnly maximum of 20 piezo lines is allowed");
    EXPECT_EQ(steps(), before);
    EXPECT_EQ(count_of(kTypeMaterial), 3);
    EXPECT_EQ(count_of(kTypePiezometricLine), 18);
    EXPECT_EQ(pool.CountFree(), 2);
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(xy(*lines[std::size_t(k)]), xy({{0, 10.0 + 10 * k}, {100, 12.0 + 10 * k}}));

    // Two fit; each takes the lowest free number.
    manager().remove_entity(lines[0], false);
    // With one line removed, the remaining two match the two free numbers exactly.
    for (CBound_Material* line : {lines[1], lines[2]}) line->change_state_flag(kOpSet, kStateSelected);
    ASSERT_TRUE(doc().ConvertBoundaries());
    EXPECT_EQ(last_step(), "Convert to Piezometric lines");
    std::vector<int> numbers;
    for (CEntity* e : manager().entities())
        if (auto* piezo = dynamic_cast<CPiezometricLineEntity*>(e); piezo && piezo->GetNumber() > 18)
            numbers.push_back(piezo->GetNumber());
    // Compared in the order in which the manager lists the entities, so the first converted line
    // must have 19 and the second 20.
    EXPECT_EQ(numbers, (std::vector<int>{19, 20}));
    EXPECT_EQ(pool.CountFree(), 0);
    EXPECT_EQ(count_of(kTypeMaterial), 0);

    doc().GetToolSettings().conversion_target = kTypeExternal;
    EXPECT_FALSE(doc().ConvertBoundaries());
}

TEST_F(EditsTest, ADrawnBoundaryJoinsTheModelOnlyWhenValid) {
    start_model();
    GKT_PolylineInput& input = *doc().GetBoundaryInput();
    // Draws the way a user does: a new target, a reset, the clicks, and then the pointer resting
    // at (1, 1), away from the last click, when the boundary is accepted.
    const auto draw = [&](std::unique_ptr<CPolyLine> target, std::initializer_list<DPoint> clicks) {
        input.set_target(std::move(target));
        input.reset();
        for (const DPoint& p : clicks) input.add_vertex(at(p.x, p.y));
        input.move_rubber_vertex(at(1, 1));
        return doc().AddDrawnBoundary();
    };
    // Nothing has been drawn yet, so there is no boundary to add.
    EXPECT_FALSE(doc().AddDrawnBoundary());
    // The settings for a new joint must be passed on to the drawn one: the property to both of its
    // segments and the stage to the joint as a whole.
    doc().GetToolSettings().new_joint.property_index = 3;
    doc().GetToolSettings().new_joint.install_stage = 1;
    ASSERT_TRUE(draw(std::make_unique<CBound_Joint>(), {{10, 50}, {30, 50}, {50, 52}}));
    EXPECT_EQ(last_step(), "Add Joint boundary");
    CBound_Joint* joint = nullptr;
    for (CEntity* e : manager().entities())
        if (e->get_type_code() == kTypeJoint) joint = dynamic_cast<CBound_Joint*>(e);
    ASSERT_NE(joint, nullptr);
    EXPECT_EQ(joint->GetSegmentProperty(1), 3);
    EXPECT_EQ(joint->GetSegmentProperty(2), 3);
    EXPECT_EQ(joint->GetInstallStage(), 1);

    // Drawn clockwise, an excavation is turned round.
    ASSERT_TRUE(draw(std::make_unique<CBound_Excavation>(), {{10, 10}, {10, 20}, {20, 20}, {20, 10}}));
    EXPECT_EQ(last_step(), "Add Excavation");
    // The clicks went up the left side first, which is clockwise. AddDrawnBoundary returns only a
    // bool, so the excavation is looked up by its type.
    for (CEntity* e : manager().entities())
        if (e->get_type_code() == kTypeExcavation) EXPECT_FALSE(dynamic_cast<CPolyLine*>(e)->is_clockwise());

    // Outside the external boundary: reported, and gone again.
    const int before = steps();
    boxes.clear();
    // The model ends at x = 100 and this line starts at 200, so validation fails. One box tells
    // the user, no step is left and the line is taken out of the model again.
    EXPECT_FALSE(draw(std::make_unique<CBound_Material>(), {{200, 10}, {220, 10}}));
    EXPECT_EQ(steps(), before);
    EXPECT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(count_of(kTypeMaterial), 0);
    // The input is still on screen after the refusal, so the user can go on drawing.
    EXPECT_TRUE(input.is_visible());
}

TEST_F(EditsTest, JointsAreInstalledOnlyInTheirMode) {
    start_model();
    auto* joint = add<CBound_Joint>({{20, 30}, {40, 30}});
    ASSERT_TRUE(commit_geometry("Add Joint"));
    joint->change_state_flag(kOpSet, kStateSelected);
    // The joint is already selected, so it is the mode that makes this call fail: joints are not
    // installed in the mode for structural boundaries.
    doc().mode = int(Mode::InstallStructuralAtStage);
    EXPECT_FALSE(doc().InstallInterfacesAtStage(1));
    doc().mode = int(Mode::InstallJointAtStage);
    ASSERT_TRUE(doc().InstallInterfacesAtStage(1));
    // Stages are counted from 0 in the code and from 1 for the user, so stage 1 is named "stage
    // 2".
    EXPECT_EQ(last_step(), "Install joint(s) at stage 2");
    EXPECT_EQ(joint->GetInstallStage(), 1);
    EXPECT_FALSE(joint->test_state_flag(kStateSelected));
    // The mode is still right, but the successful call deselected the joint and nothing is left to
    // install.
    EXPECT_FALSE(doc().InstallInterfacesAtStage(1));
}

// Two uniform loads on the bottom and the right side of the model.
class LoadEditsTest : public EditsTest {
protected:
    // Puts a uniform load on the boundary segments along a path. The group joins the manager
    // first; its load, its path and the assignment to the segments follow in that order. No undo
    // step is made here.
    CQuarvel_TractionGroup* place(double magnitude, std::uint8_t flip, std::initializer_list<DPoint> path) {
        CDistributedLoad load;
        load.type = CDistributedLoad::kNormal;
        // The same magnitude at both ends is what makes the load uniform.
        load.magnitude1 = load.magnitude2 = magnitude;
        load.flip_angle = flip;
        CProjectSettings& settings = *doc().GetSettings();
        auto* group = new CQuarvel_TractionGroup;
        manager().add_entity(group, false);
        group->SetLoad(settings, load);
        group->SetPath(points(path));
        group->ApplyToSegments(settings, manager(), nullptr);
        group->AssignToBoundarySegments(settings, manager(), nullptr);
        return group;
    }
    // Loads are kept in the project settings and found by the group's id. The lookup is made
    // afresh at each call, so it shows the load as it is after an edit. The group must have been
    // given one.
    const CDistributedLoad& load_of(const CQuarvel_TractionGroup* group) const {
        return *doc().GetSettings()->FindDistributedLoad(group->GetGroupId());
    }
};

TEST_F(LoadEditsTest, EditingGivesEveryPickedGroupTheLoadAndTurnsEachOwnWay) {
    start_model();
    CQuarvel_TractionGroup* bottom = place(5.0, 1, {{0, 0}, {100, 0}});
    CQuarvel_TractionGroup* side = place(8.0, 0, {{100, 0}, {100, 60}});
    bottom->change_state_flag(kOpSet, kStateSelected);
    side->change_state_flag(kOpSet, kStateSelected);
    CAnalysisDialogs::LoadEdit shown;
    bool ok = true;
    app->dialogs().analysis.edit_load = [&](CAnalysisDialogs::LoadEdit& edit) {
        shown = edit;
        edit.load.magnitude1 = edit.load.magnitude2 = 7.0;
        // The flip is a turn and not a value: the bottom group goes from 1 to 0 and the side from
        // 0 to 1, while the magnitude of 7 is the same for both.
        edit.flip = true;
        return ok;
    };
    ASSERT_TRUE(doc().EditDistributedLoads());
    EXPECT_EQ(last_step(), "Edit Distributed Load(s)");
    // The first picked group's load was shown, for several groups.
    EXPECT_EQ(shown.load.magnitude1, 5.0);
    EXPECT_TRUE(shown.several_groups);
    EXPECT_EQ(shown.stage_count, 2);
    EXPECT_EQ(load_of(bottom).magnitude1, 7.0);
    EXPECT_EQ(load_of(side).magnitude1, 7.0);
    EXPECT_EQ(load_of(bottom).flip_angle, 0);
    EXPECT_EQ(load_of(side).flip_angle, 1);
    // The tool settings keep the load as the first picked group now has it, so the flip stored is
    // the bottom's 0 and not the side's 1.
    EXPECT_EQ(doc().GetToolSettings().distributed_load.magnitude1, 7.0);
    EXPECT_EQ(doc().GetToolSettings().distributed_load.flip_angle, 0);

    const int before = steps();
    // The dialog still fills in its answer but returns false, as Cancel does. Without any dialog
    // assigned, the edit is refused as well.
    ok = false;
    EXPECT_FALSE(doc().EditDistributedLoads());
    app->dialogs().analysis.edit_load = nullptr;
    EXPECT_FALSE(doc().EditDistributedLoads());
    EXPECT_EQ(steps(), before);
    EXPECT_EQ(load_of(bottom).magnitude1, 7.0);
}

TEST_F(LoadEditsTest, DeletingTakesOnlyThePickedGroups) {
    start_model();
    // No group exists yet, so there is nothing to delete and no step to record.
    EXPECT_FALSE(doc().DeleteDistributedLoads());
    CQuarvel_TractionGroup* bottom = place(5.0, 0, {{0, 0}, {100, 0}});
    CQuarvel_TractionGroup* side = place(8.0, 0, {{100, 0}, {100, 60}});
    bottom->change_state_flag(kOpSet, kStateSelected);
    ASSERT_TRUE(doc().DeleteDistributedLoads());
    EXPECT_EQ(last_step(), "Delete Distributed Load(s)");
    EXPECT_FALSE(manager().contains(bottom));
    EXPECT_TRUE(manager().contains(side));
    // The remaining group still finds its path after a geometry edit.
    ASSERT_TRUE(commit_geometry("Edit"));
    EXPECT_EQ(count_of(kTypeTractionGroup), 1);
}

TEST_F(EditsTest, APanRestoresTheModeItInterrupted) {
    start();
    doc().mode = int(Mode::MoveVertices);
    // The step within the mode is saved along with the mode. The pan sets it to 0, and the user
    // must come back to step 4 and not to the start.
    doc().mode_state = 4;
    EXPECT_FALSE(doc().HasInterruptedMode());
    doc().SaveModeForInterrupt();
    EXPECT_TRUE(doc().HasInterruptedMode());
    doc().mode = int(Mode::Pan);
    doc().mode_state = 0;
    doc().RestoreInterruptedMode();
    // Restoring uses the saved mode up, so a second pan has to save again.
    EXPECT_FALSE(doc().HasInterruptedMode());
    EXPECT_EQ(doc().mode, int(Mode::MoveVertices));
    EXPECT_EQ(doc().mode_state, 4);
}

TEST_F(EditsTest, BoundaryEditsResetTheMesh) {
    start_model();
    // There is no mesh and nothing is discretized, so there is nothing to reset and the call says
    // so.
    EXPECT_FALSE(doc().ResetMeshAndDiscretization(false, false));
    mesh_model();
    CBound_Excavation* excavation = add_square(10, 10);
    ASSERT_TRUE(commit_geometry("Add"));
    excavation->change_state_flag(kOpSet, kStateSelected);
    ASSERT_TRUE(doc().DeleteSelectedBoundaries());
    // Deleting the boundary has taken the mesh along: the document no longer points to it and the
    // manager no longer holds it. The last call therefore finds nothing to reset.
    EXPECT_EQ(doc().GetStageMesh(), nullptr);
    EXPECT_EQ(count_of(kTypeStageMesh), 0);
    EXPECT_FALSE(doc().ResetMeshAndDiscretization(false, false));
}

// Before a boundary edit: the question only on a discretized or meshed
// model and while it is switched on; its box switches it off whatever the
// answer; yes resets and commits, anything else refuses the edit.
TEST_F(EditsTest, TheResetQuestionGuardsBoundaryEdits) {
    using plat::fake::DialogDriver;
    using plat::fake::ScriptedDialogRunner;
    constexpr char kMeshQuestion[] =
        "Before editing or adding any boundary (with exception of Piezo Lines) the mesh and discretizations have to "
        "be reset.\n\n\nReset mesh and continue?";
    start_model();
    struct Case {
        const char* name;
        bool meshed;
        bool discretized;
        bool prompt_on;
        const char* question;  // null: not asked
        bool tick;
        int answer;
        bool go_on;
        const char* step;  // null: none
    };
    // A mesh decides the wording: with one, the question and the step speak of mesh and
    // discretizations even where the discretized flag is off. With the question switched off, the
    // reset still takes place and still leaves its step; it is just not asked about.
    const Case cases[] = {
        {"neither meshed nor discretized", false, false, true, nullptr, false, 0, true, nullptr},
        {"discretized, yes", false, true, true, "Reset discretizations and continue?", false, plat::IDOK, true,
         "Reset discretizations"},
        {"discretized, ticked and no", false, true, true, "Reset discretizations and continue?", true,
         plat::IDCANCEL, false, nullptr},
        {"discretized, switched off", false, true, false, nullptr, false, 0, true, "Reset discretizations"},
        {"meshed, no", true, true, true, kMeshQuestion, false, plat::IDCANCEL, false, nullptr},
        {"meshed, ticked and yes", true, false, true, kMeshQuestion, true, plat::IDOK, true,
         "Reset mesh and discretizations"},
        {"meshed, switched off", true, true, false, nullptr, false, 0, true, "Reset mesh and discretizations"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Removes the mesh or the discretization that a refused case left behind, so that each row
        // starts from its own two flags.
        doc().ResetMeshAndDiscretization(false, false);
        if (c.meshed) mesh_model();
        doc().GetSettings()->SetDiscretized(c.discretized);
        doc().SetResetMeshPromptOn(c.prompt_on);
        const int before = steps();
        ScriptedDialogRunner runner;
        if (c.question)
            runner.expect(CResetMeshDialog::IDD, [&](DialogDriver& d) {
                EXPECT_EQ(d.dialog().GetDlgItemText(CResetMeshDialog::IDC_TEXT), c.question);
                // The box is ticked before the button, because the button closes the dialog.
                if (c.tick) d.click(CResetMeshDialog::IDC_DONT_SHOW);
                d.click(c.answer);
            });
        EXPECT_EQ(doc().ConfirmResetMesh(), c.go_on);
        EXPECT_EQ(runner.shown().size(), c.question ? 1u : 0u);
        // The tick counts with Cancel as well as with OK, so the answer plays no part in this
        // expectation.
        EXPECT_EQ(doc().IsResetMeshPromptOn(), c.prompt_on && !c.tick);
        EXPECT_EQ(steps(), before + (c.step ? 1 : 0));
        if (c.step) EXPECT_EQ(last_step(), c.step);
        // A refusal leaves the model as it was.
        EXPECT_EQ(doc().GetStageMesh() != nullptr, c.meshed && !c.go_on);
        EXPECT_EQ(doc().GetSettings()->IsDiscretized(), c.discretized && !c.go_on);
    }
    // The switch lives in the registry's prompts, where Preferences' Reset finds it.
    GKT_Registry registry(store);
    ASSERT_TRUE(registry.open_key(app->get_registry_key(GKT_KEY_PROMPTS), false, plat::KEY_READ));
    // The last case switched the question off, so 0 is expected. The default of 1 is different on
    // purpose: a value that was not written would fail here.
    EXPECT_EQ(registry.read_int("Ask Reset Mesh", 1), 0);
}

// The reset is an undo step of its own: undoing it brings the mesh back.
TEST_F(EditsTest, UndoingTheResetBringsTheMeshBack) {
    start_model();
    // Kept as a number, because the mesh itself goes with the reset and the one after the undo is
    // fetched anew.
    const int elements = mesh_model().GetElementCount();
    // mesh_model() commits nothing. Without this step the undo would go back to a state recorded
    // before there was a mesh.
    ASSERT_TRUE(doc().CommitEdit("Mesh"));
    plat::fake::ScriptedDialogRunner runner;
    runner.expect(CResetMeshDialog::IDD, [](plat::fake::DialogDriver& d) { d.click(plat::IDOK); });
    ASSERT_TRUE(doc().ConfirmResetMesh());
    EXPECT_EQ(last_step(), "Reset mesh and discretizations");
    EXPECT_EQ(doc().GetStageMesh(), nullptr);
    // True undoes and false redoes, here by one step.
    doc().undo_redo(1, true);
    ASSERT_NE(doc().GetStageMesh(), nullptr);
    EXPECT_EQ(doc().GetStageMesh()->GetElementCount(), elements);
}

// Default External from the menu: the mesh set-up's choice in its dialog;
// a change makes or removes the mesh's infinite elements as one undo step,
// the same choice again records none. The running mode ends first and the
// groundwater display goes off.
TEST_F(EditsTest, DefaultExternalSwitchesTheInfiniteElements) {
    using Dlg = CDefaultExternalDialog;
    start_model();
    mesh_model();
    ASSERT_TRUE(doc().CommitEdit("Mesh"));
    auto& view = dynamic_cast<CQuarvelView&>(*doc().GetViews().at(0));
    FakeFrameHost& host = *toolkit.frames().at(0);
    EXPECT_TRUE(host.update_menu_item(QV_CMD_DEFAULT_EXTERNAL).enabled());
    struct Case {
        const char* name;
        int click;  // 0: none
        int button;
        int shown;
        int stored;
        bool step;
    };
    // The rows build on one another: the choice a row finds in the dialog is the one the row
    // before stored. Cancelling stores nothing, so the second row still finds fixed/pinned.
    const Case cases[] = {
        {"cancelled", Dlg::IDC_INFINITE, plat::IDCANCEL, Dlg::kFixedPinned, 0, false},
        {"to infinite elements", Dlg::IDC_INFINITE, plat::IDOK, Dlg::kFixedPinned, 1, true},
        {"infinite elements again", 0, plat::IDOK, Dlg::kInfiniteElements, 1, false},
        {"back to fixed/pinned", Dlg::IDC_FIXED, plat::IDOK, Dlg::kInfiniteElements, 0, true},
        {"to infinite elements once more", Dlg::IDC_INFINITE, plat::IDOK, Dlg::kFixedPinned, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both are set again for each row, so the command has a running mode to end and a display
        // to switch off. The display goes off even when the dialog is cancelled.
        doc().mode = int(Mode::ZoomWindow);
        view.options().groundwater_conditions = true;
        const int before = steps();
        plat::fake::ScriptedDialogRunner runner;
        runner.expect(Dlg::IDD, [&](plat::fake::DialogDriver& d) {
            // Checked while the dialog is open, which proves that the mode ended before it and not
            // after.
            EXPECT_EQ(doc().mode, 0);
            EXPECT_TRUE(d.dialog().IsDlgButtonChecked(c.shown == Dlg::kFixedPinned ? Dlg::IDC_FIXED : Dlg::IDC_INFINITE));
            if (c.click) d.click(c.click);
            d.click(c.button);
        });
        host.command(QV_CMD_DEFAULT_EXTERNAL);
        EXPECT_EQ(runner.shown().size(), 1u);
        EXPECT_FALSE(view.options().groundwater_conditions);
        EXPECT_EQ(doc().GetSettings()->model_data().default_exterior_condition, c.stored);
        ASSERT_NE(doc().GetStageMesh(), nullptr);
        EXPECT_EQ(doc().GetStageMesh()->HasInfiniteElements(), c.stored == 1);
        EXPECT_EQ(steps(), before + (c.step ? 1 : 0));
        if (c.step) EXPECT_EQ(last_step(), "Set default external");
    }
    // Undone, the mesh is fixed again; redone, its infinite elements are back.
    doc().undo_redo(1, true);
    EXPECT_EQ(doc().GetSettings()->model_data().default_exterior_condition, 0);
    ASSERT_NE(doc().GetStageMesh(), nullptr);
    EXPECT_FALSE(doc().GetStageMesh()->HasInfiniteElements());
    doc().undo_redo(1, false);
    EXPECT_EQ(doc().GetSettings()->model_data().default_exterior_condition, 1);
    ASSERT_NE(doc().GetStageMesh(), nullptr);
    EXPECT_TRUE(doc().GetStageMesh()->HasInfiniteElements());
}

// The stage-0 materials of the elements whose centres (the mean of all an
// element's nodes) lie in a box of model coordinates.
std::vector<int> MaterialsIn(QXMesh& mesh, DPoint low, DPoint high) {
    // The element array has to be built before elements are read by entry, and it is freed before
    // returning. Entries without nodes or without a centroid are passed over. Centres on the edge
    // of the box count as inside, and low must be the bottom-left corner, since the corners are
    // not put in order here.
    std::vector<int> found;
    const int entries = mesh.BuildElementArray();
    for (int entry = 0; entry < entries; ++entry) {
        int material = 0;
        int nodes[8];
        const int n = mesh.GetElementNodesRaw(entry, 0, material, nodes);
        DPoint c;
        if (n == 0 || !mesh.GetNodesCentroid(n, nodes, c)) continue;
        if (c.x >= low.x && c.x <= high.x && c.y >= low.y && c.y <= high.y) found.push_back(material);
    }
    mesh.FreeElementArray();
    return found;
}
int CentresIn(QXMesh& mesh, DPoint low, DPoint high) { return int(MaterialsIn(mesh, low, high).size()); }

// The sorted positions of the nodes that keep says to keep.
template <class Keep>
std::vector<std::pair<double, double>> NodePositions(const QXMesh& mesh, Keep keep) {
    std::vector<std::pair<double, double>> out;
    // Starts at the first real node, as the node count includes the indexes before it. The
    // positions are sorted afterwards, so two meshes compare equal even when their nodes are
    // numbered differently.
    for (int i = kFirstMeshNode; i < mesh.GetNodeCount(); ++i) {
        const CMeshNode* node = mesh.GetNode(i);
        if (keep(*node)) out.emplace_back(node->x(), node->y());
    }
    std::sort(out.begin(), out.end());
    return out;
}
std::vector<std::pair<double, double>> RestrainedPositions(const QXMesh& mesh) {
    return NodePositions(mesh, [](const CMeshNode& n) { return n.GetRestraintType() == 3; });
}
std::vector<std::pair<double, double>> BoundaryPositions(const QXMesh& mesh) {
    return NodePositions(mesh, [](const CMeshNode& n) { return n.boundary != 0; });
}

// The number of mesh edges with an infiltration at stage 0, and its sum.
std::pair<int, double> Infiltration(QXMesh& mesh) {
    // The conditions are collected between building and freeing the element array, as for the
    // materials. Count and sum together notice both a lost edge and a changed rate.
    std::vector<CInfiltrationSide> sides;
    mesh.BuildElementArray();
    mesh.CollectGroundwaterBCs(0, sides);
    mesh.FreeElementArray();
    double sum = 0.0;
    for (const CInfiltrationSide& side : sides) sum += side.qn;
    return {int(sides.size()), sum};
}

// The left side restrained, a load and an infiltration along the bottom,
// all put on the mesh before a window over the bottom-left corner is refined.
TEST_F(LoadEditsTest, RefiningAWindowKeepsWhatTheMeshCarries) {
    start_model();
    place(5.0, 0, {{0, 0}, {100, 0}});
    CStageMesh& mesh = mesh_model();
    doc().ApplyTractionsToMesh(false);
    CToolSettings::RestraintTool& tool = doc().GetToolSettings().restraint;
    tool.pick_mode = 0;
    tool.option = 1;
    tool.restraint = 3;
    // Marks the segments of the external boundary whose two ends are on the side.
    const auto mark = [&](auto on_side) {
        // Segment i runs from vertex i - 1 to vertex i, and segment 0 from the last vertex to the
        // first. For the left side the two ends are (0, 60) and (0, 0), so segment 0 is marked.
        // The exact comparison works because both sides of it come from at().
        for (int i = 0; i < external->get_vertex_count(); ++i) {
            const DPoint a = external->get_vertex_point(i == 0 ? external->get_last_index() : i - 1);
            if (on_side(a) && on_side(external->get_vertex_point(i))) external->set_segment_marked(i, 1);
        }
    };
    mark([&](const DPoint& p) { return p.x == at(0, 0).x; });
    ASSERT_TRUE(doc().ApplyRestraints());
    // Otherwise the left side would still be marked when the infiltration is set, and would
    // receive it together with the bottom.
    clear_selection();
    doc().mode = int(Mode::GroundwaterBySegments);
    CToolSettings::GroundwaterTool& water = doc().GetToolSettings().groundwater;
    water.type = 5;
    water.value = 10.0;
    mark([&](const DPoint& p) { return p.y == at(0, 0).y; });
    ASSERT_TRUE(doc().SetGroundwaterCondition());
    doc().mode = 0;
    const std::pair<int, double> infiltration = Infiltration(mesh);
    // The mesh must really carry something before the refinement. Comparing empty with empty
    // afterwards would prove nothing, and the same goes for the restraints and the load.
    ASSERT_GT(infiltration.first, 0);
    const auto restrained = RestrainedPositions(mesh);
    ASSERT_GE(restrained.size(), 3u);
    ASSERT_TRUE(mesh.HasEdgeLoads());
    const double load_range = mesh.ComputeEdgeLoadRange(2, nullptr);
    ASSERT_GT(load_range, 0.0);

    const DPoint low = at(0, 0), high = at(30, 30);
    const DPoint far_low = at(60, 0), far_high = at(100, 60);
    const int in_window = CentresIn(mesh, low, high);
    const int far_away = CentresIn(mesh, far_low, far_high);
    ASSERT_GT(in_window, 0);
    const int nodes = mesh.GetNodeCount();
    const auto boundary = BoundaryPositions(mesh);
    // Saved once the loads, restraints and infiltration are on. The undo at the end has to give
    // back this very file, byte for byte.
    const std::filesystem::path before_file = folder / "before.bin";
    ASSERT_TRUE(mesh.SaveMesh(before_file));
    const int before = steps();

    // The corners come as the user dragged them: top right first.
    ASSERT_TRUE(doc().IncreaseElementDensity(high, low));
    // The mesh is refined in place, so the reference is still good. After the undo below the mesh
    // is fetched from the document again.
    ASSERT_EQ(doc().GetStageMesh(), &mesh);
    EXPECT_EQ(steps(), before + 1);
    EXPECT_EQ(last_step(), "Increase element density");
    EXPECT_GT(CentresIn(mesh, low, high), in_window);
    // One new node per element there, none elsewhere; the boundaries keep
    // their nodes. The regeneration smooths the interior nodes, so the far
    // side's elements shift a little but keep their number within 2%.
    EXPECT_EQ(mesh.GetNodeCount(), nodes + in_window);
    EXPECT_EQ(BoundaryPositions(mesh), boundary);
    // The division is between integers and rounds down, so 149 elements far away would allow a
    // difference of 2.
    EXPECT_NEAR(CentresIn(mesh, far_low, far_high), far_away, far_away / 50);
    EXPECT_EQ(RestrainedPositions(mesh), restrained);
    EXPECT_TRUE(mesh.HasEdgeLoads());
    EXPECT_EQ(mesh.ComputeEdgeLoadRange(2, nullptr), load_range);
    EXPECT_EQ(Infiltration(mesh).first, infiltration.first);
    EXPECT_DOUBLE_EQ(Infiltration(mesh).second, infiltration.second);

    // One undo step takes it all back.
    doc().undo_redo(1, true);
    ASSERT_NE(doc().GetStageMesh(), nullptr);
    const std::filesystem::path undone_file = folder / "undone.bin";
    ASSERT_TRUE(doc().GetStageMesh()->SaveMesh(undone_file));
    EXPECT_EQ(mesh_compare::FileBytes(undone_file), mesh_compare::FileBytes(before_file));
}

// The regeneration makes the joint elements anew: they take their
// segments' properties again.
TEST_F(EditsTest, RefinedJointElementsKeepTheirProperties) {
    start_model();
    CBound_Joint* joint = add_open_joint();
    joint->SetSegmentProperty(2, 4);
    CStageMesh& mesh = mesh_model();
    doc().ApplyJointPropertiesToMesh();
    ASSERT_TRUE(mesh.IsJointPropertyUsed(4, 0, false));
    // The window covers the whole of segment 2, from x = 50 to 70 at y = 30, so its joint elements
    // lie in the refined part.
    ASSERT_TRUE(doc().IncreaseElementDensity(at(40, 20), at(80, 40)));
    EXPECT_TRUE(mesh.IsJointPropertyUsed(4, 0, false));
}

// The new elements take the materials of the regions they lie in.
TEST_F(EditsTest, RefinedElementsTakeTheirRegionsMaterials) {
    start_model();
    add_square(20, 20);
    ASSERT_TRUE(commit_geometry("Add Excavation"));
    const DPoint low = at(20, 20), high = at(24, 24);
    // The box is given as left, top, right, bottom. The material goes on the region mesh before
    // the analysis mesh exists, because mesh_model() copies the materials from there.
    ASSERT_TRUE(doc().GetMaterialMesh()->AssignMaterialToRegions(low.x, high.y, high.x, low.y, false, 3, 0, false));
    CStageMesh& mesh = mesh_model();
    // A hundredth inside the square on each side, so elements of the surrounding region do not
    // come into the list.
    const auto materials = [&] { return MaterialsIn(mesh, at(20.01, 20.01), at(23.99, 23.99)); };
    const std::vector<int> before = materials();
    ASSERT_FALSE(before.empty());
    ASSERT_EQ(std::count(before.begin(), before.end(), 3), std::ptrdiff_t(before.size()));
    // The window reaches beyond the square, so elements on both sides of the excavation boundary
    // are refined and those inside must still get 3.
    ASSERT_TRUE(doc().IncreaseElementDensity(at(15, 15), at(30, 30)));
    const std::vector<int> after = materials();
    EXPECT_GT(after.size(), before.size());
    EXPECT_EQ(std::count(after.begin(), after.end(), 3), std::ptrdiff_t(after.size()));
}

TEST_F(EditsTest, AWindowOverNoElementCentreCommitsNothing) {
    start_model();
    // Without a mesh there is nothing to refine, whatever the window.
    const int unmeshed = steps();
    EXPECT_FALSE(doc().IncreaseElementDensity(at(0, 0), at(100, 60)));
    EXPECT_EQ(steps(), unmeshed);

    CStageMesh& mesh = mesh_model();
    const int nodes = mesh.GetNodeCount();
    const int before = steps();
    struct Case {
        const char* name;
        DPoint a, b;
    };
    // About 300 elements on 100 x 60 make roughly 20 square units each, so a window of 0.01 x 0.01
    // in the corner holds no centre. The other two lie outside the model or have no area.
    const Case cases[] = {
        {"beside the model", at(120, 0), at(150, 60)},
        {"a sliver at the corner", at(0, 0), at(0.01, 0.01)},
        {"a point", at(50, 30), at(50, 30)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(doc().IncreaseElementDensity(c.a, c.b));
        EXPECT_EQ(steps(), before);
        EXPECT_EQ(mesh.GetNodeCount(), nodes);
    }
}

// A refinement cancelled from the progress window is no edit: the mesh
// comes back as the last step recorded it.
TEST_F(EditsTest, ACancelledRefinementSaysSoAndKeepsTheMesh) {
    start_model();
    CStageMesh& mesh = mesh_model();
    doc().GetChangeFlags().Clear();
    // The step to come back to: the mesh is recorded here, before the cancelled refinement starts.
    ASSERT_TRUE(doc().CommitEdit("Mesh"));
    const std::filesystem::path before_file = folder / "before.bin";
    ASSERT_TRUE(mesh.SaveMesh(before_file));
    CProgressDialog progress;
    mesh.SetProgressDialog(&progress);
    // Requested before the refinement begins, so it is stopped without the test having to press a
    // button while it runs.
    mesh.SetCancelRequested(true);
    const int before = steps();
    boxes.clear();
    EXPECT_FALSE(doc().IncreaseElementDensity(at(0, 0), at(50, 30)));
    EXPECT_EQ(steps(), before);
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].text, "The element density could not be increased.");
    ASSERT_NE(doc().GetStageMesh(), nullptr);
    // The mesh that comes back must not point to the progress window, which is a local of this
    // test and is destroyed at its end.
    EXPECT_EQ(doc().GetStageMesh()->GetProgressDialog(), nullptr);
    const std::filesystem::path after_file = folder / "after.bin";
    ASSERT_TRUE(doc().GetStageMesh()->SaveMesh(after_file));
    EXPECT_EQ(mesh_compare::FileBytes(after_file), mesh_compare::FileBytes(before_file));
    // The half-refined mesh must not stay in the manager beside the restored one.
    EXPECT_EQ(count_of(kTypeStageMesh), 1);
}

// A model far from the origin for its size loses precision in the solver.
TEST_F(EditsTest, LargeCoordinatesWarnUntilSilenced) {
    start();
    int warnings = 0;
    bool silence = false;
    app->dialogs().analysis.large_coordinates = [&] {
        ++warnings;
        return silence;
    };
    struct Case {
        const char* name;
        double left, bottom, width, height;
        bool warns;
    };
    // What counts is the distance from the origin against the size: 100000 for 9 units is a ratio
    // of about 11000 and warns, in x as in y. A boundary without width or height gives no size to
    // compare with and does not warn.
    const Case cases[] = {
        {"9 wide at x = 100000", 100000, 0, 9, 9, true},
        {"9 wide about x = 0", -4.5, 0, 9, 9, false},
        {"9 high at y = 100000", 0, 100000, 9, 9, true},
        {"no width", 100000, 0, 0, 9, false},
        {"no height", 0, 100000, 9, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Goes through a copy of the list, because removing an entity changes the list itself.
        for (CEntity* e : std::vector<CEntity*>(manager().entities()))
            if (e->get_type_code() == kTypeExternal) manager().remove_entity(e, false);
        const double l = c.left, b = c.bottom, r = c.left + c.width, t = c.bottom + c.height;
        // Passed to Add() without a shift, since at() would put each of these models far from the
        // origin.
        Add<CBound_External>(manager(), {{l, b}, {r, b}, {r, t}, {l, t}});
        warnings = 0;
        doc().CheckLargeCoordinates();
        EXPECT_EQ(warnings, c.warns ? 1 : 0);
    }
    // Asked not to warn again: the box is not shown again, and the choice is kept.
    for (CEntity* e : std::vector<CEntity*>(manager().entities()))
        if (e->get_type_code() == kTypeExternal) manager().remove_entity(e, false);
    Add<CBound_External>(manager(), {{100000, 0}, {100009, 0}, {100009, 9}, {100000, 9}});
    silence = true;
    warnings = 0;
    doc().CheckLargeCoordinates();
    // The first call shows the box and is told to be silent, so the second one must not show it.
    doc().CheckLargeCoordinates();
    EXPECT_EQ(warnings, 1);
    EXPECT_FALSE(doc().WarnLargeCoordinatesSetting(false));
    GKT_Registry registry(store);
    ASSERT_TRUE(registry.open_key(app->get_registry_key(GKT_KEY_PROMPTS), false, plat::KEY_READ));
    // The stored 1 means that the warning is silenced, although the name reads the other way. The
    // default of 0 would come back if nothing had been written.
    EXPECT_EQ(registry.read_int("Warn Large Coordinates", 0), 1);
}

// A drawn external boundary is accepted like an imported one.
TEST_F(EditsTest, ADrawnExternalBoundaryWarnsOfLargeCoordinates) {
    start();
    int warnings = 0;
    app->dialogs().analysis.large_coordinates = [&] {
        ++warnings;
        return false;
    };
    // Set before the boundary is drawn, so the check below can see that accepting it changed the
    // mesh type to graded.
    doc().GetSettings()->model_data().mesh_type = kSettingsMeshRadial;
    GKT_PolylineInput& input = *doc().GetBoundaryInput();
    input.set_target(std::make_unique<CBound_External>());
    input.reset();
    // Clicked clockwise, up the left side first. It is 9 units wide at map coordinates, so
    // accepting it brings the warning as well as the turn to anticlockwise.
    for (const DPoint& p : {at(0, 0), at(0, 9), at(9, 9), at(9, 0)}) input.add_vertex(p);
    input.move_rubber_vertex(at(1, 1));
    ASSERT_TRUE(doc().AddDrawnBoundary());
    EXPECT_EQ(last_step(), "Add External boundary");
    EXPECT_EQ(warnings, 1);
    // A radial mesh is built around an opening, not inside a drawn boundary.
    EXPECT_EQ(doc().GetSettings()->model_data().mesh_type, kSettingsMeshGraded);
    CPolyLine* made = dynamic_cast<CPolyLine*>(manager().filter_list_first(kSlotExternalBoundaries));
    ASSERT_NE(made, nullptr);
    EXPECT_FALSE(made->is_clockwise());
}

// The same fine model at the origin and at map coordinates: what is short
// against the model is short wherever it lies.
class FarOutEditsTest : public ModelDocFixture, public ::testing::WithParamInterface<std::pair<double, double>> {
protected:
    FarOutEditsTest() : ModelDocFixture("far_out_edits") {}

    // The origin comes from the test's parameter, so this cannot be static as in EditsTest.
    DPoint at(double x, double y) const { return {GetParam().first + x, GetParam().second + y}; }
    CPointList points(std::initializer_list<DPoint> local) const {
        CPointList out;
        for (const DPoint& p : local) out.append(at(p.x, p.y));
        return out;
    }
    void commit_geometry() {
        doc().GetChangeFlags().Clear();
        doc().GetChangeFlags().MarkGeometryEdited();
        ASSERT_TRUE(doc().CommitEdit("Add boundaries"));
    }
};

// A bolt stretched to 6 mm in a 10 m model stays; stretched to nothing it goes.
TEST_P(FarOutEditsTest, StretchingKeepsAShortBoltAndDropsAVanishedOne) {
    start();
    EnterBoundary(manager(), std::make_unique<CBound_External>(), {at(0, 0), at(10, 0), at(10, 10), at(0, 10)});
    commit_geometry();
    double answer = 0.0;
    app->dialogs().analysis.stretch_bolts = [&](double& length, const GKT_Units&) {
        length = answer;
        return true;
    };
    auto* bolt = Add<CSupport_Bolts>(manager(), points({{5, 2}, {5, 3}}));
    for (const int i : {0, 1}) bolt->set_vertex_flags(i, 1, 0);
    // Both ends are picked, so the length changes by twice the answer: 1 - 2 x 0.497 leaves 0.006.
    answer = -0.497;
    ASSERT_TRUE(doc().StretchBolts());
    ASSERT_TRUE(manager().contains(bolt)) << "6 mm is a length in a 10 m model";
    const DPoint a = bolt->get_vertex_point(0), b = bolt->get_vertex_point(1);
    // Doubles near 4500000 lie about 1e-9 apart, so this is about as close a match as the far
    // origin allows.
    EXPECT_NEAR(b.y - a.y, 0.006, 1e-9);
    // Twice 0.003 takes away the remaining 6 mm. Far from the origin rounding may leave a tiny
    // rest, and such a bolt must count as vanished too.
    answer = -0.003;
    ASSERT_TRUE(doc().StretchBolts());
    EXPECT_FALSE(manager().contains(bolt));
}

// Nodes 4 mm off a side of 10 cm make no straight side: the region is no
// four-sided one to map, far out as at the origin.
TEST_P(FarOutEditsTest, ARegionWithANodeOffItsSideHasThatCorner) {
    start();
    EnterBoundary(manager(), std::make_unique<CBound_External>(),
                  {at(0, 0), at(0.05, -0.004), at(0.1, 0), at(0.1, 0.1), at(0, 0.1)});
    commit_geometry();
    ASSERT_NE(doc().GetMaterialMesh(), nullptr);
    std::vector<CMeshRegion> regions;
    doc().GetMaterialMesh()->FindRegions(regions);
    ASSERT_EQ(regions.size(), 1u);
    // Five corners show that the node 4 mm below the bottom side was kept as one. Taken for a
    // point on a straight side, it would have left four.
    EXPECT_EQ(regions[0].outline.size(), 5u);
    EXPECT_EQ(regions[0].valid, 1);
}

// Runs each of these tests twice, at the origin and at the map coordinates the other tests use, so
// a tolerance that grows with the coordinates would pass the first run and fail the second.
INSTANTIATE_TEST_SUITE_P(Origins, FarOutEditsTest,
                         ::testing::Values(std::pair{0.0, 0.0}, std::pair{500000.0, 4500000.0}));

}  // namespace
