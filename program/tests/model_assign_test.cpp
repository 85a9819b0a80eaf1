// The assignments the modes make on picked bolts, segments and mesh nodes:
// what each changes, what it leaves, and the undo step it records.
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/dialog_providers.h"
#include "app/interactive_mode.h"
#include "app/product_resources.h"
#include "app/quarvel_doc.h"
#include "program/tests/model_doc_fixture.h"
#include "framework/cad/controls/seismic_loading_dialog.h"
#include "framework/cad/drawing/entity_manager.h"
#include "framework/cad/view/view_cad.h"
#include "mesh/generator/liner_element.h"
#include "mesh/generator/mesh_records.h"
#include "model/meshes/material_mesh.h"
#include "model/meshes/stage_mesh.h"
#include "model/objects/boundaries/bound_excavation.h"
#include "model/objects/boundaries/bound_external.h"
#include "model/objects/boundaries/bound_joint.h"
#include "model/objects/boundaries/bound_joint_mat_helper.h"
#include "model/objects/boundaries/tests/boundary_fixtures.h"
#include "model/objects/loads/bolt.h"
#include "model/objects/settings/display_options.h"
#include "model/objects/settings/model_kinds.h"
#include "platform/testing/fake_frame_host.h"
#include "platform/testing/scripted_dialog_runner.h"

namespace {

using Mode = InteractiveMode;
using plat::fake::DialogDriver;
using plat::fake::ScriptedDialogRunner;

// Local coordinates in the tests are added to this large origin. The whole-number sums are exact
// in a double, so 4500000 + 15 can be compared with == when a helper looks for a level segment.
constexpr double kX0 = 500000.0, kY0 = 4500000.0;

// A 60 x 40 model at real-world coordinates with a 10 x 10 excavation.
class AssignTest : public ModelDocFixture {
protected:
    AssignTest() : ModelDocFixture("assign") {}

    static DPoint at(double x, double y) { return {kX0 + x, kY0 + y}; }
    static CPointList points(std::initializer_list<DPoint> local) {
        CPointList out;
        for (const DPoint& p : local) out.append(at(p.x, p.y));
        return out;
    }
    CProjectSettings& settings() { return *doc().GetSettings(); }

    // Sets up the document and its two boundaries but commits and meshes nothing, so a test can
    // still add joints, material boundaries or interfaces before it calls commit_geometry() or
    // mesh_model(). Those two end the geometry phase. After them a test selects or marks
    // something, runs one document operation and checks last_step().
    void start_model(int stages) {
        start();
        settings().analysis().SetNumStages(stages);
        settings().model_data().approximate_element_count = 300;
        external = Add<CBound_External>(manager(), points({{0, 0}, {60, 0}, {60, 40}, {0, 40}}));
        excavation = Add<CBound_Excavation>(manager(), points({{25, 15}, {35, 15}, {35, 25}, {25, 25}}));
    }
    // Clearing the flags first makes the geometry edit the one change this commit reports. An
    // ASSERT that fails in here returns from this helper alone, so the calling test runs on with
    // the failure recorded.
    void commit_geometry() {
        doc().GetChangeFlags().Clear();
        doc().GetChangeFlags().MarkGeometryEdited();
        ASSERT_TRUE(doc().CommitEdit("Add boundaries"));
    }
    // Runs the steps in the order the mesh needs: geometry committed, boundaries discretized,
    // elements made. It returns a value, so it has to use EXPECT, because a gtest ASSERT compiles
    // only in a function returning void. On a failed mesh the last message box supplies the
    // reason.
    CStageMesh& mesh_model() {
        commit_geometry();
        EXPECT_TRUE(doc().Discretize());
        EXPECT_TRUE(doc().CreateMesh()) << (boxes.boxes().empty() ? "" : boxes.boxes().back().text);
        return *doc().GetStageMesh();
    }
    CStageMesh& mesh() { return *doc().GetStageMesh(); }
    // Gives the index of the mesh node at a point in full coordinates, not local ones. Callers
    // that depend on the node being there check for a negative result.
    int node_at(const DPoint& p) { return mesh().FindNodeAt(p.x, p.y, kFirstMeshNode, -1.0); }
    DPoint position(int node) { return {mesh().GetNode(node)->x(), mesh().GetNode(node)->y()}; }
    // The segment's discretization points between its vertices.
    std::vector<int> inner_nodes(const CPolyLine& line, int segment) {
        // Segment i runs from vertex i - 1 to vertex i, so the points equal to either of those are
        // dropped and the rest keep their order along the segment. Callers pass segments from 1
        // up, because segment 0 would ask for vertex -1.
        std::vector<int> out;
        for (const DPoint& p : line.get_segment_points(segment))
            if (!p.is_equal(line.get_vertex_point(segment)) && !p.is_equal(line.get_vertex_point(segment - 1)))
                out.push_back(node_at(p));
        return out;
    }
    // A node inside the boundary's segment at local y, away from its ends.
    DPoint level_point(const CPolyLine& line, double y) {
        // A result of 0 from level_segment means no match and becomes an empty list here, which is
        // recorded as a failure and answered with a default point. Otherwise the middle entry is
        // taken: with five inner nodes index 2, with four also index 2.
        const int segment = level_segment(line, y);
        const std::vector<int> inner = segment > 0 ? inner_nodes(line, segment) : std::vector<int>{};
        EXPECT_FALSE(inner.empty()) << y;
        if (inner.empty()) return {};
        return position(inner[inner.size() / 2]);
    }
    // The boundary's segment whose two vertices lie at local y (a level one).
    int level_segment(const CPolyLine& line, double y) {
        // The search starts at 1 and returns the first match, which leaves 0, the closing segment,
        // free to mean not found. On the excavation as added, y = 15 gives segment 1 and y = 25
        // gives segment 3. Its closing side is vertical and could not match anyway.
        for (int i = 1; i < line.get_vertex_count(); ++i)
            if (line.get_vertex_point(i).y == kY0 + y && line.get_vertex_point(i - 1).y == kY0 + y) return i;
        return 0;
    }

    int steps() const { return doc().get_undo_manager().entry_count(); }
    // Reads the newest entry of the undo list, so at least one step must have been recorded before
    // this is called.
    std::string last_step() const { return doc().get_undo_manager().entry(steps() - 1).action_name; }
    FakeFrameHost& host() { return *toolkit.frames().at(0); }

    // The bolt stands upright from local y = 2 to y = 8, below the excavation, whose bottom is at
    // y = 15. Nothing is committed here: the bolt enters the undo list with the operation that
    // follows.
    CSupport_Bolts& add_bolt(double x, int install, int remove) {
        return AddBolt(manager(), at(x, 2), at(x, 8), install, remove);
    }
    // Sets the selected state directly on the entity, so the tests need no mouse pick in a view.
    static void select(CEntity& e) { e.change_state_flag(kOpSet, kStateSelected); }

    DPoint force(int node, int stage) {
        // Starting from NaN means a component the call leaves unwritten fails the comparison that
        // follows, where a zero could pass for a real result.
        DPoint f{NAN, NAN};
        mesh().GetNodalForce(node, stage, f.x, f.y);
        return f;
    }

    // Both are set by start_model(). gtest builds a new fixture object for each test, so neither
    // pointer carries over from one test to the next.
    CPolyLine* external = nullptr;
    CPolyLine* excavation = nullptr;
};

// Staging keeps a bolt's install stage before its remove stage; the name
// counts the bolts and the stage from 1.
TEST_F(AssignTest, BoltStagesStayInOrderAndTheStepCountsTheBolts) {
    start_model(5);
    commit_geometry();
    struct Case {
        bool install;
        int stage, install_before, remove_before;
        int install_after, remove_after;
        int bolts;
        const char* name;
    };
    // Stages count from 0 here and from 1 in the step name. In the first row a bolt present from 0
    // to 2 is installed at 3, which is past its removal, so the removal becomes kNeverRemoved. In
    // the third, removal at 2 comes before the install at 4, so the install falls back to 0. The
    // second and fourth rows are already in order and keep their other stage.
    const Case cases[] = {
        {true, 3, 0, 2, 3, CSupport_Bolts::kNeverRemoved, 1, "Install bolt at stage 4"},
        {true, 1, 0, 4, 1, 4, 1, "Install bolt at stage 2"},
        {false, 2, 4, 305, 0, 2, 1, "Remove bolt at stage 3"},
        {false, 3, 1, 305, 1, 3, 1, "Remove bolt at stage 4"},
        {true, 0, 2, 4, 0, 4, 2, "Install bolts at stage 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<CSupport_Bolts*> bolts;
        for (int k = 0; k < c.bolts; ++k) {
            bolts.push_back(&add_bolt(5 + k, c.install_before, c.remove_before));
            select(*bolts.back());
        }
        // This bolt starts with the same stages as the others but is not selected, so it shows
        // that the operation goes by the selection and not by the bolts' stages.
        CSupport_Bolts& left_alone = add_bolt(50, c.install_before, c.remove_before);
        ASSERT_TRUE(doc().InstallRemoveBolts(c.install, c.stage));
        EXPECT_EQ(last_step(), c.name);
        for (CSupport_Bolts* bolt : bolts) {
            EXPECT_EQ(bolt->GetInstallStage(), c.install_after);
            EXPECT_EQ(bolt->GetRemoveStage(), c.remove_after);
            EXPECT_FALSE(bolt->test_state_flag(kStateSelected));
        }
        EXPECT_EQ(left_alone.GetInstallStage(), c.install_before);
        EXPECT_EQ(left_alone.GetRemoveStage(), c.remove_before);
        // The bolts of this row must go before the next one, or the model would fill up with bolts
        // at the same places holding stages from earlier rows.
        for (CSupport_Bolts* bolt : bolts) manager().remove_entity(bolt, true);
        manager().remove_entity(&left_alone, true);
    }
    const int before = steps();
    CSupport_Bolts& picked = add_bolt(5, 1, 3);
    select(picked);
    // The accepted stages run from 0 to kStageCount - 1, and these two values lie just outside
    // either end. The bolt is selected at this point, so the stage is the sole ground for refusal.
    for (const int stage : {-1, kStageCount}) EXPECT_FALSE(doc().InstallRemoveBolts(true, stage)) << stage;
    EXPECT_EQ(picked.GetInstallStage(), 1);
    EXPECT_EQ(picked.GetRemoveStage(), 3);
    // With the selection gone, stage 1 is valid and the refusal has to come from the empty
    // selection. The count taken before the bolt was added then shows that none of the refusals
    // recorded a step.
    manager().clear_mark(kStateSelected);
    EXPECT_FALSE(doc().InstallRemoveBolts(true, 1)) << "nothing selected";
    EXPECT_FALSE(doc().AssignBoltProperty(0));
    EXPECT_EQ(steps(), before);
}

TEST_F(AssignTest, ABoltPropertyStepNamesTheRecord) {
    start_model(1);
    commit_geometry();
    // The test assigns index 1, so the table must hold at least two records. The unselected bolt
    // should stay at index 0.
    ASSERT_GE(settings().model_data().bolts.size(), 2u);
    settings().model_data().bolts[1].name = "Grouted 25";
    CSupport_Bolts& bolt = add_bolt(5, 0, 305);
    CSupport_Bolts& other = add_bolt(8, 0, 305);
    select(bolt);
    ASSERT_TRUE(doc().AssignBoltProperty(1));
    EXPECT_EQ(bolt.GetPropertyIndex(), 1);
    EXPECT_EQ(other.GetPropertyIndex(), 0);
    EXPECT_EQ(last_step(), "Assign bolt property \"Grouted 25\"");
}

// A single-stage model takes the force in every stage; a staged record
// gives its factors, and the last factor holds to the end.
TEST_F(AssignTest, NodalForcesFillEveryStageFromTheFactors) {
    struct Case {
        int stages;
        bool staged;
        std::vector<double> factors;
        std::vector<double> expected;  // stage 0, 1, 2, 304
    };
    // The expected values are multipliers of the magnitude. The first row has one stage, so its
    // 0.5 is ignored. The second is not marked as staged, so its factors are ignored as well. The
    // third has three factors, and its 0.25 for stage 2 carries on to the last stage.
    const Case cases[] = {
        {1, true, {1.0, 0.5}, {1, 1, 1, 1}},
        {3, false, {1.0, 0.5}, {1, 1, 1, 1}},
        {3, true, {0.0, 1.0, 0.25}, {0, 1, 0.25, 0.25}},
    };
    // The model is meshed once with a single stage. Each row then changes the number of stages on
    // that same mesh, so the node index found below stays valid throughout.
    start_model(1);
    mesh_model();
    const DPoint bottom = level_point(*external, 0);
    const int node = node_at(bottom);
    ASSERT_GE(node, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stages);
        settings().analysis().SetNumStages(c.stages);
        CToolSettings::NodalForceTool& tool = doc().GetToolSettings().nodal_force;
        tool.pick = 1;
        tool.load.type = CDistributedLoad::kVertical;
        tool.load.magnitude1 = 8.0;
        tool.load.is_staged = c.staged ? 1 : 0;
        tool.load.stage_factors = c.factors;
        // Leaves the bottom node as the whole selection, whatever the previous row left selected.
        mesh().ClearNodeSelection();
        ASSERT_TRUE(mesh().SelectNodeAt(bottom));
        ASSERT_TRUE(doc().ApplyNodalForces(false));
        EXPECT_EQ(last_step(), "Add nodal forces");
        EXPECT_TRUE(settings().HasNodalForces());
        const int stages[] = {0, 1, 2, kStageCount - 1};
        for (int k = 0; k < 4; ++k) {
            const DPoint f = force(node, stages[k]);
            EXPECT_DOUBLE_EQ(f.x, 0.0);
            // A vertical load with a positive magnitude acts downwards, hence the minus sign:
            // factor 0.25 gives -2. The same node is loaded again in each row, so the check also
            // shows that a new force replaces the old one. Adding up would give -16 at stage 0 in
            // the second row.
            EXPECT_DOUBLE_EQ(f.y, -8.0 * c.expected[std::size_t(k)]) << "stage " << stages[k];
        }
    }
    ASSERT_TRUE(mesh().SelectNodeAt(bottom));
    ASSERT_TRUE(doc().ApplyNodalForces(true));
    EXPECT_EQ(last_step(), "Delete nodal forces");
    EXPECT_FALSE(settings().HasNodalForces());
    const int before = steps();
    // The delete above used up the selection, so the same call now finds no node, returns false
    // and records nothing.
    EXPECT_FALSE(doc().ApplyNodalForces(true)) << "no node selected";
    EXPECT_EQ(steps(), before);
}

// Normal to the boundary, a force presses into the material: into the model
// on the external boundary, away from the opening on an excavation. A node
// where two boundaries meet takes the direction of the first boundary in
// the model's list.
TEST_F(AssignTest, BoundaryRelativeForcesFollowTheSegmentOfTheFirstBoundary) {
    start_model(1);
    // A material boundary across the model meets the external boundary's
    // sides at y = 30.
    CPolyLine* material = Add<CBound_Material>(manager(), points({{0, 30}, {60, 30}}));
    // The material boundary is in the model before meshing, so its nodes exist, and it was added
    // after the other two, so it comes later in the model's list. That order decides the shared
    // node at (0, 30).
    mesh_model();
    CToolSettings::NodalForceTool& tool = doc().GetToolSettings().nodal_force;
    tool.pick = 0;
    tool.load.type = CDistributedLoad::kNormal;
    tool.load.magnitude1 = 5.0;
    struct Case {
        const char* name;
        DPoint at;
        DPoint expected;
    };
    // The points come from the finished mesh, so this table has to follow mesh_model(). At (0, 30)
    // the external side is vertical and gives (5, 0), into the model. The material boundary's own
    // level segment would have given a vertical force. The excavation's bottom is pushed down and
    // its top up, both away from the opening.
    const Case cases[] = {
        {"external bottom", level_point(*external, 0), {0, 5}},
        {"external top", level_point(*external, 40), {0, -5}},
        {"excavation bottom", level_point(*excavation, 15), {0, -5}},
        {"excavation top", level_point(*excavation, 25), {0, 5}},
        {"external side where the material boundary ends", at(0, 30), {5, 0}},
        {"material boundary inside", level_point(*material, 30), {NAN, NAN}},
    };
    // The selection builds up over the rows, and a single apply then loads the nodes together.
    // Each direction must therefore come from the node's own boundary and not from one shared by
    // the whole selection.
    for (const Case& c : cases) ASSERT_TRUE(mesh().SelectNodeAt(c.at)) << c.name;
    ASSERT_TRUE(doc().ApplyNodalForces(false));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const DPoint f = force(node_at(c.at), 0);
        // A NaN in the table marks a row whose sign is left open. A material boundary inside the
        // model has material on both sides, so just the size of the force is checked.
        if (std::isnan(c.expected.x)) {
            // Its own segment's normal would be vertical.
            EXPECT_NEAR(std::fabs(f.y), 5.0, 1e-9);
            continue;
        }
        EXPECT_NEAR(f.x, c.expected.x, 1e-9);
        EXPECT_NEAR(f.y, c.expected.y, 1e-9);
    }
}

TEST_F(AssignTest, SpringsOfAOneStageModelStayForTheWholeAnalysis) {
    struct Case {
        int stages;
        bool remove;
        int install, remove_stage;
    };
    start_model(1);
    mesh_model();
    const DPoint bottom = level_point(*external, 0);
    CToolSettings::SpringTool& tool = doc().GetToolSettings().spring;
    tool.install_stage = 1;
    tool.remove_stage = 2;
    // The tool asks for install at 1 and removal at 2 in each row. One stage overrides both,
    // giving 0 and kStageCount. Three stages with removal off keep the install and give
    // kStageCount as the removal, and with removal on both values are taken as they are.
    for (const Case& c : {Case{1, true, 0, kStageCount}, Case{3, false, 1, kStageCount}, Case{3, true, 1, 2}}) {
        SCOPED_TRACE(c.stages);
        settings().analysis().SetNumStages(c.stages);
        tool.remove = c.remove ? 1 : 0;
        ASSERT_TRUE(mesh().SelectNodeAt(bottom));
        ASSERT_TRUE(doc().ApplyNodalSprings(false));
        EXPECT_EQ(last_step(), "Add nodal springs");
        // The spring goes on the same node in each pass, so a count that stays at 1 shows that the
        // new spring replaces the earlier one. It also makes index 0 the right one to read below.
        ASSERT_EQ(mesh().GetSpringCount(), 1);
        EXPECT_EQ(mesh().GetSpringInstallStage(0), c.install);
        EXPECT_EQ(mesh().GetSpringRemoveStage(0), c.remove_stage);
        EXPECT_TRUE(settings().HasNodalSprings());
    }
    ASSERT_TRUE(mesh().SelectNodeAt(bottom));
    ASSERT_TRUE(doc().ApplyNodalSprings(true));
    EXPECT_EQ(last_step(), "Delete nodal springs");
    EXPECT_EQ(mesh().GetSpringCount(), 0);
    EXPECT_FALSE(settings().HasNodalSprings());
}

// The nodes of the selected vertices and along the marked segments; the
// closing segment of an open line marks nothing.
TEST_F(AssignTest, NodesComeFromTheSelectedVerticesAndMarkedSegments) {
    start_model(1);
    CPolyLine* open = Add<CBound_Material>(manager(), points({{0, 30}, {20, 36}, {60, 30}}));
    mesh_model();
    const int bottom = level_segment(*external, 0);
    ASSERT_GT(bottom, 0);
    const std::vector<int> along = inner_nodes(*external, bottom);
    ASSERT_FALSE(along.empty());

    external->set_segment_marked(bottom, 1);
    open->set_segment_marked(0, 1);
    // The last argument passes the segment's present mark back in, so that selecting vertex 0 does
    // not also change the mark on segment 0.
    excavation->set_vertex_flags(0, 1, excavation->is_segment_marked(0) ? 1 : 0);
    doc().SelectMeshNodesFromBoundaries();
    const std::vector<int>& selected = mesh().GetSelectedNodes();
    // The two ends of the bottom segment and the excavation's vertex make the 3. If the open
    // line's marked closing segment counted, its ends at (60, 30) and (0, 30) would raise the
    // total.
    EXPECT_EQ(selected.size(), along.size() + 3) << "the segment's inner nodes, its two ends and the vertex";
    for (int node : along) EXPECT_TRUE(mesh().IsNodeSelected(node));
    EXPECT_TRUE(mesh().IsNodeSelected(node_at(excavation->get_vertex_point(0))));
    EXPECT_FALSE(mesh().IsNodeSelected(node_at(at(20, 36)))) << "the open line's closing segment";
}

// Liners on the marked segments, each operation with its name; deleting
// liners takes the moments and hinges left without a liner end, and only those.
TEST_F(AssignTest, LinerOperationsNameTheirStepsAndDeletesTakeOrphans) {
    start_model(3);
    mesh_model();
    settings().model_data().liners[0].name = "Shotcrete";
    const int bottom = level_segment(*excavation, 15);
    const int top = level_segment(*excavation, 25);
    ASSERT_GT(bottom, 0);
    ASSERT_GT(top, 0);
    CLinerOperation record;
    EXPECT_FALSE(doc().ApplyLinerOperation(0, CQuarvelDoc::kLinerAdd, record)) << "no segment marked";
    // A segment is marked before the next calls, so the refusals below rest on the stage or the
    // operation code and not on an empty choice.
    excavation->set_segment_marked(bottom, 1);
    EXPECT_FALSE(doc().ApplyLinerOperation(-1, CQuarvelDoc::kLinerInstall, record)) << "no such stage";
    EXPECT_FALSE(doc().ApplyLinerOperation(0, 6, record)) << "no such operation";
    EXPECT_EQ(mesh().GetLinerElementCount(), 0);

    // Marks the bottom again even though it was marked above, so the count below does not depend
    // on what the refused calls did to the marks.
    excavation->set_segment_marked(bottom, 1);
    excavation->set_segment_marked(top, 1);
    ASSERT_TRUE(doc().ApplyLinerOperation(0, CQuarvelDoc::kLinerAdd, record));
    EXPECT_EQ(last_step(), "Add liners with 'Shotcrete' property");
    const int liners = mesh().GetLinerElementCount();
    // A segment with n inner nodes is divided into n + 1 liners, so two segments have 2 more
    // liners than inner nodes. With four inner nodes on each, that makes 5 + 5 = 10.
    EXPECT_EQ(liners, int(inner_nodes(*excavation, bottom).size() + inner_nodes(*excavation, top).size()) + 2);
    struct Case {
        int code, stage;
        const char* name;
    };
    for (const Case& c : {Case{CQuarvelDoc::kLinerReverse, 0, "Reverse liners orientation"},
                          Case{CQuarvelDoc::kLinerInstall, 0, "Install liners at stage 1"},
                          Case{CQuarvelDoc::kLinerRemove, 1, "Remove liners at stage 2"},
                          Case{CQuarvelDoc::kLinerSetProperty, 0, "Set liners to 'Shotcrete' property"}}) {
        // Marked afresh in each pass, so no row depends on whether the operation before it kept
        // the marks. The liners removed at stage 2 still exist as elements, which leaves them for
        // the delete further down.
        excavation->set_segment_marked(bottom, 1);
        ASSERT_TRUE(doc().ApplyLinerOperation(c.stage, c.code, record)) << c.name;
        EXPECT_EQ(last_step(), c.name);
    }

    // One node on each segment gets a moment, so that deleting the bottom liners leaves one moment
    // without a liner end and the other still supported.
    const int on_bottom = inner_nodes(*excavation, bottom).front();
    const int on_top = inner_nodes(*excavation, top).front();
    CLinerMoment moment;
    moment.moment = 2.0;
    doc().GetToolSettings().moment = moment;
    mesh().ClearNodeSelection();
    for (int node : {on_bottom, on_top}) ASSERT_TRUE(mesh().SelectNodeAt(position(node)));
    ASSERT_TRUE(doc().ApplyLinerHingesMoments(true, false));
    EXPECT_EQ(last_step(), "Add liner moments");
    const int hinge_node = inner_nodes(*excavation, bottom).back();
    // The hinge is meant for this bottom node alone. If the top node were still selected from the
    // step before, it would get a hinge too, and that one would outlast the delete and fail the
    // HasLinerHinges() check at the end.
    ASSERT_TRUE(mesh().SelectNodeAt(position(hinge_node)));
    ASSERT_TRUE(doc().ApplyLinerHingesMoments(false, false));
    EXPECT_EQ(last_step(), "Add liner hinges");

    excavation->set_segment_marked(bottom, 1);
    ASSERT_TRUE(doc().ApplyLinerOperation(0, CQuarvelDoc::kLinerDelete, record));
    EXPECT_EQ(last_step(), "Delete liners");
    std::vector<CLinerMoment> moments;
    // The moment and the hinge on the bottom lost their liner ends and are gone. Checking the node
    // of the remaining moment shows that the right one survived, which the count by itself would
    // not.
    ASSERT_EQ(mesh().CopyLinerMoments(moments), 1) << "the top liner's moment stays";
    EXPECT_EQ(moments[0].node, on_top);
    EXPECT_FALSE(mesh().HasLinerHinges());
}

// A new liner's remove stage holds only in a model of several stages; in
// one stage the liner stays.
TEST_F(AssignTest, ANewLinersRemoveStageHoldsOnlyWithSeveralStages) {
    start_model(3);
    mesh_model();
    CLinerOperation record;
    record.remove = 1;
    record.remove_stage = 1;
    struct Case {
        int stages;
        double y;
        bool removed;
    };
    // The rows use different sides of the excavation, so the liners made in the first pass cannot
    // be mistaken for those of the second. The same record asks for removal at stage 1 in both.
    for (const Case& c : {Case{3, 15, true}, Case{1, 25, false}}) {
        SCOPED_TRACE(c.stages);
        settings().analysis().SetNumStages(c.stages);
        excavation->set_segment_marked(level_segment(*excavation, c.y), 1);
        ASSERT_TRUE(doc().ApplyLinerOperation(0, CQuarvelDoc::kLinerAdd, record));
        int liners = 0;
        for (int i = 0; i < mesh().GetLinerElementCount(); ++i) {
            const CMeshLinerElement& liner = *mesh().GetLinerElement(i);
            // Passes over liners whose two ends are not both on this row's level, since the loop
            // walks through the liners of both passes.
            if (position(liner.first_node).y != kY0 + c.y || position(liner.last_node).y != kY0 + c.y) continue;
            ++liners;
            EXPECT_TRUE(liner.IsPresentAt(0));
            EXPECT_EQ(liner.IsPresentAt(1), !c.removed);
            EXPECT_EQ(liner.IsPresentAt(2), !c.removed);
        }
        // Without this the test would pass with no liner found, because the expectations in the
        // loop would not have run.
        EXPECT_GT(liners, 0);
    }
}

// A new liner has the side that opens first on its right, whichever way
// its segment runs: the excavation's inside once excavated, the outside of
// the external boundary.
TEST_F(AssignTest, NewLinersHaveTheOpenSideOnTheirRight) {
    start_model(3);
    mesh_model();
    const DPoint inside = at(30, 20);
    // The assignment goes to the region around the opening's middle, picked by a square 0.02 wide
    // given by its upper left and lower right corners. It has to come before the liners are added,
    // because their direction depends on which side opens.
    ASSERT_TRUE(doc().GetMaterialMesh()->AssignMaterialToRegions(inside.x - 0.01, inside.y + 0.01, inside.x + 0.01,
                                                                 inside.y - 0.01, true, 0, 1, true));
    struct Case {
        const char* name;
        CPolyLine* line;
        double y;
        double open_y;  // a point on the open side
    };
    // The open points lie at y = 20 in the middle of the opening, and at -5 and 45, beyond the
    // model's range of 0 to 40.
    const Case cases[] = {
        {"excavation bottom", excavation, 15, 20},
        {"excavation top", excavation, 25, 20},
        {"external bottom", external, 0, -5},
        {"external top", external, 40, 45},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int segment = level_segment(*c.line, c.y);
        ASSERT_GT(segment, 0);
        c.line->set_segment_marked(segment, 1);
        // New liners are read from this index on, so the ones made for earlier rows are left out
        // of the check.
        const int before = mesh().GetLinerElementCount();
        ASSERT_TRUE(doc().ApplyLinerOperation(0, CQuarvelDoc::kLinerAdd, CLinerOperation{}));
        ASSERT_GT(mesh().GetLinerElementCount(), before);
        for (int i = before; i < mesh().GetLinerElementCount(); ++i) {
            const CMeshLinerElement& liner = *mesh().GetLinerElement(i);
            const CMeshNode& a = *mesh().GetNode(liner.first_node);
            const CMeshNode& b = *mesh().GetNode(liner.last_node);
            // The open side's point lies to the right of the liner's way.
            const double cross = (b.x() - a.x()) * (kY0 + c.open_y - a.y());
            // Both ends lie on one level, so the cross product reduces to this single term, and a
            // negative value means right. On the excavation's bottom the open point is 5 above, so
            // the liner must run towards smaller x, and on its top, with the point 5 below,
            // towards larger x.
            EXPECT_LT(cross, 0.0) << "liner " << i;
        }
    }
}

TEST_F(AssignTest, MomentsGoOnlyOnLinerEnds) {
    start_model(1);
    mesh_model();
    ASSERT_TRUE(mesh().SelectNodeAt(level_point(*external, 0)));
    const int before = steps();
    EXPECT_FALSE(doc().ApplyLinerHingesMoments(true, false)) << "no liner there";
    // The refused call still clears the node selection, though it records no step.
    EXPECT_FALSE(mesh().HasSelectedNodes());
    EXPECT_EQ(steps(), before);
}

TEST_F(AssignTest, InterfacePropertiesGoOnlyInTheirModes) {
    start_model(1);
    auto* joint = Add<CBound_Joint>(manager(), points({{5, 5}, {15, 5}, {20, 10}}));
    auto* interface = Add<CEnt_StructuralInterface>(manager(), points({{40, 5}, {50, 5}, {55, 10}}));
    commit_geometry();
    CPropertyTables& tables = settings().model_data();
    ASSERT_GE(tables.joints.size(), 2u);
    // The highest index used below is 2 for the structural records and 1 for the joints, so the
    // tables must be at least this long.
    ASSERT_GE(tables.structural_properties.size(), 3u);
    tables.joints[0].name = "Fault";
    tables.joints[1].name = "Bedding";
    tables.structural_properties[0].name = "Lining";
    tables.structural_properties[2].name = "Shotcrete";
    doc().GetToolSettings().assigned_joint.property_index = 1;
    doc().GetToolSettings().assigned_structural.property_index = 2;
    select(*joint);
    // A joint is selected throughout. SetStructuralProperty refuses it because it is not a
    // structural interface, and the other two modes do not assign properties at all.
    for (const Mode m : {Mode::Idle, Mode::SetStructuralProperty, Mode::InstallJointAtStage}) {
        doc().mode = int(m);
        EXPECT_FALSE(doc().AssignInterfaceProperty()) << int(m);
    }
    EXPECT_EQ(joint->GetSegmentProperty(1), 0);
    // The whole boundary when it is picked, else its marked segments.
    struct Case {
        Mode mode;
        CBound_Joint* line;
        bool whole;
        int property;
        const char* step;
    };
    // The order of the rows matters. The first two give both segments property 1 on the joint and
    // 2 on the interface. The last two then set segment 2 back to 0, and segment 1 must keep what
    // the first two gave it.
    const Case cases[] = {
        {Mode::SetJointProperty, joint, true, 1, "Assign 'Bedding' joint property"},
        {Mode::SetStructuralProperty, interface, true, 2, "Assign 'Shotcrete' structural property"},
        {Mode::SetJointSegmentProperty, joint, false, 0, "Assign 'Fault' joint property"},
        {Mode::SetStructuralSegmentProperty, interface, false, 0, "Assign 'Lining' structural property"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.step);
        doc().GetToolSettings().assigned_joint.property_index = c.property;
        doc().GetToolSettings().assigned_structural.property_index = c.property;
        if (c.whole)
            select(*c.line);
        else
            c.line->set_segment_marked(2, 1);
        doc().mode = int(c.mode);
        ASSERT_TRUE(doc().AssignInterfaceProperty());
        // For the segment rows this expects the value left by the whole-boundary rows: 1 for the
        // joint, and 1 + 1 = 2 for the interface.
        EXPECT_EQ(c.line->GetSegmentProperty(1), c.whole ? c.property : 1 + (c.line == interface));
        EXPECT_EQ(c.line->GetSegmentProperty(2), c.property);
        EXPECT_EQ(last_step(), c.step);
        EXPECT_FALSE(c.line->test_state_flag(kStateSelected));
        EXPECT_FALSE(c.line->is_segment_marked(2));
    }
    doc().mode = 0;
}

// Seismic Loading is enabled with its dialog and commits only what the
// dialog accepts.
TEST_F(AssignTest, SeismicLoadingCommitsOnlyAcceptedCoefficients) {
    start_model(3);
    commit_geometry();
    using Dlg = CSeismicLoadingDialog;
    EXPECT_TRUE(host().update_menu_item(QV_CMD_SEISMIC_LOADING).enabled());
    // The three inputs fail in different ways: one is not a number, one overflows a double and one
    // is a sign without digits.
    for (const char* bad : {"nan", "1e999", "-"}) {
        SCOPED_TRACE(bad);
        const int before = steps();
        ScriptedDialogRunner runner;
        // The script has to be in place before the command runs, because the command opens the
        // dialog and the runner then plays the script into it.
        runner.expect(Dlg::IDD, [bad](DialogDriver& d) {
            d.type(Dlg::IDC_HORIZONTAL, bad);
            d.click(plat::IDOK);
        });
        host().command(QV_CMD_SEISMIC_LOADING);
        // No script left over means that the dialog did open. Without this check, a command that
        // did nothing would also leave the step count unchanged.
        EXPECT_EQ(runner.pending_scripts(), 0u);
        EXPECT_EQ(steps(), before);
        // Starting from -1 shows that the 0 checked below was read from the settings and is not
        // just the initial value.
        double h = -1, v = -1;
        settings().loading().GetSeismicCoefficients(h, v);
        EXPECT_EQ(h, 0.0);
    }
    // The groundwater conditions shown are switched off for the dialog.
    auto* view = dynamic_cast<GKT_ViewCAD*>(doc().GetViews().at(0));
    ASSERT_NE(view, nullptr);
    CModelDisplayOptions* options = CModelDisplayOptions::Of(view->get_mapper());
    ASSERT_NE(options, nullptr);
    // Switched on beforehand, so that finding it off at the end is the command's doing.
    options->groundwater_conditions = true;
    ScriptedDialogRunner runner;
    runner.expect(Dlg::IDD, [](DialogDriver& d) {
        d.type(Dlg::IDC_HORIZONTAL, "0.15");
        d.type(Dlg::IDC_VERTICAL, "-0.05");
        d.click(Dlg::IDC_IN_STAGE);
        // The stage is kept as typed: 2 in the field is read back as 2, without the shift by one
        // seen in the names of the staged steps.
        d.type(Dlg::IDC_STAGE, "2");
        d.click(plat::IDOK);
    });
    host().command(QV_CMD_SEISMIC_LOADING);
    EXPECT_EQ(last_step(), "Set seismic loading");
    double h = 0, v = 0;
    settings().loading().GetSeismicCoefficients(h, v);
    // Exact comparison works here because the typed text and the literal convert to the same
    // double, with no arithmetic in between.
    EXPECT_EQ(h, 0.15);
    EXPECT_EQ(v, -0.05);
    EXPECT_TRUE(settings().loading().IsSeismicInStage());
    EXPECT_EQ(settings().loading().GetSeismicStage(), 2);
    EXPECT_FALSE(options->groundwater_conditions);
}

}  // namespace
