// Discretizing and meshing the model through the document: the default
// spacing, the set-up's codes reaching the generator, the radial rule, and
// what a cancelled or failed generation leaves behind.
#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/product_resources.h"
#include "app/quarvel_doc.h"
#include "app/tests/model_doc_fixture.h"
#include "app/tool_settings.h"
#include "framework/core/formatting.h"
#include "framework/cad/controls/progress_dialog.h"
#include "framework/cad/drawing/entity_manager.h"
#include "mesh/generator/joint_element.h"
#include "mesh/generator/mesh_options.h"
#include "mesh/generator/mesh_records.h"
#include "mesh/model/stage_mesh.h"
#include "model/objects/boundaries/bound_excavation.h"
#include "model/objects/boundaries/bound_external.h"
#include "model/objects/boundaries/bound_joint.h"
#include "model/objects/boundaries/bound_joint_mat_helper.h"
#include "model/objects/boundaries/discretization.h"
#include "model/objects/boundaries/discretize_steps.h"
#include "model/objects/boundaries/tests/boundary_fixtures.h"
#include "model/objects/groundwater/discharge_section.h"
#include "model/objects/settings/model_kinds.h"
#include "plat/command.h"

namespace {

// Offsets in whole units from these origins are exact in a double, so the tests can compare
// coordinates such as kY0 + 75 with == even at this size.
constexpr double kX0 = 500000.0, kY0 = 4500000.0;

// Cancels the generation at its first report, as a cancel from the window would.
class CancellingProgress : public CProgressDialog {
public:
    explicit CancellingProgress(CQuarvelDoc& doc) : doc_(doc) {}
    // The mesh is looked up anew on each call, because the document may have none when a report
    // arrives; such a call is counted and nothing else. The return value stays 1, so the cancel
    // travels through the mesh's own flag and not through the dialog.
    int PumpMessages() override {
        ++pumps;
        if (CStageMesh* mesh = doc_.GetStageMesh()) mesh->SetCancelRequested(true);
        return 1;
    }
    // Lets a test prove that the generation really reported. Without it, a CreateMesh that failed
    // before its first report would look like a cancelled one.
    int pumps = 0;

private:
    CQuarvelDoc& doc_;
};

// The tests follow one order: start() opens the document, boundaries are added, commit() records
// them, Discretize() divides them and CreateMesh() meshes the result. Message boxes collect in the
// fixture until boxes.clear(), so a test that counts them must clear those of earlier steps first.
class MeshTest : public ModelDocFixture {
protected:
    MeshTest() : ModelDocFixture("mesh") {}

    // Shifts a square from local offsets to the real-world origin. It serves boundaries and
    // discretization regions alike: square_at(-10, -10, 170) encloses square_at(0, 0, 150) with a
    // margin of 10 on each side.
    static CPointList square_at(double x, double y, double side) {
        return square(kX0 + x, kY0 + y, side);
    }
    // A 150 square (perimeter 600) at real-world coordinates, committed.
    CPolyLine& start_with_external() {
        start();
        // Has to be set before the spacing is asked for: with no external node count given, the
        // default spacing of 10 that the first test expects is worked out under this element
        // count.
        doc().GetSettings()->model_data().approximate_element_count = 300;
        CPolyLine& line = *Add<CBound_External>(manager(), square_at(0, 0, 150));
        commit("Add External boundary");
        return line;
    }
    // The flags are cleared first, so the commit sees a geometry edit and nothing left from
    // before. An ASSERT in a helper leaves the helper alone: after a failed commit the calling
    // test is marked as failed but runs on.
    void commit(const std::string& name) {
        doc().GetChangeFlags().Clear();
        doc().GetChangeFlags().MarkGeometryEdited();
        ASSERT_TRUE(doc().CommitEdit(name));
    }
    CModelData& setup() { return doc().GetSettings()->model_data(); }
    // Walks the manager's entities rather than asking the document, so a mesh or boundary left
    // behind is found even when the document no longer points to it.
    int count_of(int type) const {
        int n = 0;
        for (CEntity* e : manager().entities()) n += e->get_type_code() == type ? 1 : 0;
        return n;
    }
    std::string message_pane() { return frame().status_panes().empty() ? "" : frame().status_panes()[0].text; }
    // Copies the texts into a plain vector, so that one comparison checks the number of boxes,
    // their order and their wording.
    std::vector<std::string> box_texts() const {
        std::vector<std::string> out;
        for (const auto& box : boxes.boxes()) out.push_back(box.text);
        return out;
    }
};

TEST_F(MeshTest, DefaultRegionComesFromTheExternalPerimeterUnlessTheFactorIsRefused) {
    start_with_external();
    struct Case {
        int external_nodes;
        double gradation_factor;
        bool accepted;
        double spacing;
    };
    // With 30 nodes on a perimeter of 600 the spacing is 600 / 30 = 20. The refused case comes
    // last on purpose: the entity still holds the region of the second case, so a count of 0
    // afterwards shows that a refusal also removes the old region.
    for (const Case& c : {Case{0, 0.1, true, 10.0}, Case{30, 0.1, true, 20.0}, Case{60, 0.0, false, 0.0}}) {
        SCOPED_TRACE(c.external_nodes);
        boxes.clear();
        setup().external_nodes = c.external_nodes;
        setup().gradation_factor = c.gradation_factor;
        CEnt_Discretization& entity = *doc().GetDiscretization();
        EXPECT_EQ(doc().SetAutomaticDiscretization(entity), c.accepted);
        if (c.accepted) {
            // The same entity is used for each case, so a count of 1 in the second pass means the
            // new region replaced the first and was not added to it.
            ASSERT_EQ(entity.GetRegionCount(), 1);
            EXPECT_DOUBLE_EQ(entity.GetRegion(0)->element_length, c.spacing);
            EXPECT_TRUE(boxes.boxes().empty());
        } else {
            EXPECT_EQ(entity.GetRegionCount(), 0);
            ASSERT_EQ(boxes.boxes().size(), 1u) << "the refusal gives its reason";
            EXPECT_FALSE(boxes.boxes()[0].text.empty());
        }
    }
}

TEST_F(MeshTest, AdvancedDiscretizationUsesItsRegionsAndIgnoresCustomDivisions) {
    CPolyLine& external = start_with_external();
    CEnt_Discretization& store = *doc().GetCustomDivisions();
    // The mark limits the division to segment 1. A separate working object cuts that segment in
    // two, and the document's store then records the result, without being handed the working
    // object.
    external.set_segment_marked(1, 1);
    CEnt_Discretization working(&manager());
    ASSERT_TRUE(working.DiscretizeByCount(2));
    store.StoreCustomDivisions();
    // The mark is taken off again, so the Discretize calls below depend on the stored division and
    // not on a leftover selection.
    external.set_segment_marked(1, 0);
    ASSERT_TRUE(doc().GetDiscretization()->AddRegion(square_at(-10, -10, 170), 15.0, 1.0));

    setup().advanced_discretization = 1;
    ASSERT_TRUE(doc().Discretize());
    // The count leaves out the segment's two ends: 150 / 15 gives 10 parts and so 9 points between
    // them.
    EXPECT_EQ(external.get_segment_points(1).get_count(), 9u) << "150 at 15 apart";
    EXPECT_EQ(doc().GetDiscretization()->GetRegionCount(), 1);
    EXPECT_TRUE(doc().GetSettings()->IsDiscretized());
    // The pane counts the corners too: 4 sides with 9 inner points each and 4 corners make 40.
    EXPECT_EQ(message_pane(), "Discretizations:   Excavation: 0  External: 40");
    EXPECT_EQ(doc().GetChangeFlags().loads, 1);

    setup().advanced_discretization = 0;
    ASSERT_TRUE(doc().Discretize());
    // Two equal parts have one point between them. The nine points of the region are gone,
    // although nothing was reset between the two calls.
    EXPECT_EQ(external.get_segment_points(1).get_count(), 1u) << "the custom division is back";
}

// The set-up's mesh type reaches the generator by its own code.
TEST_F(MeshTest, MeshTypesReachTheGeneratorByItsCodes) {
    start_with_external();
    struct Case {
        int settings_type;
        int generator_type;
    };
    for (const Case& c : {Case{kSettingsMeshGraded, kMeshTypeGraded}, Case{kSettingsMeshUniform, kMeshTypeUniform},
                          Case{kSettingsMeshNone, kMeshTypeNone}}) {
        SCOPED_TRACE(c.settings_type);
        setup().mesh_type = c.settings_type;
        ASSERT_TRUE(doc().Discretize());
        // On failure the last message box is printed as the reason. The test for an empty list is
        // needed because back() on an empty vector is undefined.
        ASSERT_TRUE(doc().CreateMesh()) << (box_texts().empty() ? "" : box_texts().back());
        ASSERT_NE(doc().GetStageMesh(), nullptr);
        EXPECT_EQ(doc().GetStageMesh()->GetMeshType(), c.generator_type);
        EXPECT_EQ(count_of(kTypeStageMesh), 1);
        EXPECT_TRUE(doc().GetStageMesh()->is_visible());
        int nodes = 0, elements = 0;
        // The numbers for the pane's text are read from the mesh itself, so the check holds
        // whatever counts the generator arrives at for each type.
        doc().GetStageMesh()->CountStageElementsAndNodes(0, nodes, elements);
        EXPECT_GT(elements, 0);
        EXPECT_EQ(message_pane(),
                  "Elements: " + std::to_string(elements) + "      Nodes: " + std::to_string(nodes));
        // Drops the mesh before the next type is tried, so the count of one mesh entity is checked
        // from a clean start; the next pass then discretizes again.
        ASSERT_TRUE(doc().ResetMeshAndDiscretization(false, true));
    }
}

TEST_F(MeshTest, ACancelledGenerationLeavesNoMeshAndNoText) {
    start_with_external();
    ASSERT_TRUE(doc().Discretize());
    // Taken after Discretize, so the text that must survive the cancel is that of the
    // discretization.
    const std::string before = message_pane();
    CancellingProgress progress(doc());
    EXPECT_FALSE(doc().CreateMesh(progress));
    // Shows that the generation was under way when it stopped, and that the false result is not an
    // earlier refusal.
    EXPECT_GT(progress.pumps, 0);
    EXPECT_EQ(doc().GetStageMesh(), nullptr);
    EXPECT_EQ(count_of(kTypeStageMesh), 0);
    EXPECT_EQ(message_pane(), before);
    EXPECT_TRUE(boxes.boxes().empty()) << "a cancel is not an error";
}

TEST_F(MeshTest, RadialMeshNeedsASingleExcavationAndNothingElse) {
    start();
    setup().mesh_type = kSettingsMeshRadial;
    Add<CBound_External>(manager(), square_at(0, 0, 150));
    Add<CBound_Excavation>(manager(), square_at(60, 60, 10));
    // Runs from the left side of the square to the right one, below the excavation. There is still
    // exactly one excavation, so it is this additional boundary that makes the radial mesh
    // impossible.
    Add<CBound_Material>(manager(), {{kX0, kY0 + 30}, {kX0 + 150, kY0 + 30}});
    commit("Add boundaries");
    // Discretizing accepts this model; the radial rule is applied by CreateMesh.
    ASSERT_TRUE(doc().Discretize());
    EXPECT_FALSE(doc().CreateMesh());
    EXPECT_EQ(box_texts(), std::vector<std::string>{"Radial mesh can only be applied for a model with a single excavation"});
    EXPECT_EQ(doc().GetStageMesh(), nullptr);
    EXPECT_EQ(count_of(kTypeExternal), 1) << "nothing changes";
}

// The radial mesher makes the external boundary; whenever no mesh results,
// the one drawn is back as it was.
TEST_F(MeshTest, ARadialMeshRebuildsTheExternalBoundaryOrKeepsTheDrawnOne) {
    start();
    setup().mesh_type = kSettingsMeshRadial;
    CPolyLine* drawn = Add<CBound_External>(manager(), square_at(0, 0, 150));
    Add<CBound_Excavation>(manager(), square_at(60, 60, 10));
    commit("Add boundaries");
    // A copy of the coordinates, since the failed attempts below may change the boundary and put
    // it back. The pointer shows that the same object returned, the copy that its shape did.
    const std::vector<DPoint> drawn_vertices = VerticesOf(*drawn);
    // This one discretization serves all four CreateMesh attempts of the test, so a failed attempt
    // must leave it usable.
    ASSERT_TRUE(doc().Discretize());

    struct Case {
        const char* name;
        bool cancel;
        double expansion;
        bool section;
        std::vector<std::string> boxes;
    };
    const Case cases[] = {
        {"cancelled", true, 3.0, false, {}},
        {"refused by the generator", false, 0.0, false,
         {"The expansion factor of the radial mesh must be a positive number, not 0."}},
        {"the rebuilt boundary refused", false, 3.0, true,
         {"Discharge sections cannot be placed outside of External Boundary"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        boxes.clear();
        setup().expansion_factor = c.expansion;
        // A discharge section at the drawn boundary's corner lies outside the mesh's own.
        CDischargeSection* section = c.section ? new CDischargeSection : nullptr;
        // The section goes straight into the manager without commit(), so the edit's own checks
        // don't meet it before the mesher does.
        if (section) {
            SetVertices(*section, {{kX0, kY0}, {kX0 - 20, kY0}});
            manager().add_entity(section, false);
        }
        CancellingProgress cancelling(doc());
        // The cancelling dialog is made in each pass but handed over in the first case alone; the
        // others use the overload without a dialog.
        EXPECT_FALSE(c.cancel ? doc().CreateMesh(cancelling) : doc().CreateMesh());
        EXPECT_EQ(box_texts(), c.boxes);
        EXPECT_EQ(doc().GetStageMesh(), nullptr);
        EXPECT_EQ(count_of(kTypeStageMesh), 0);
        ASSERT_EQ(count_of(kTypeExternal), 1);
        EXPECT_EQ(doc().GetExternalBoundary(), drawn);
        EXPECT_TRUE(Same(VerticesOf(*drawn), drawn_vertices));
        // The section must go before the final attempt, which would otherwise be refused for the
        // same reason as the third case.
        if (section) manager().remove_entity(section, true);
    }

    // The same factor as in the cancelled and the third case, so the success below comes from
    // having neither a cancel nor a section.
    setup().expansion_factor = 3.0;
    ASSERT_TRUE(doc().CreateMesh()) << (box_texts().empty() ? "" : box_texts().back());
    ASSERT_NE(doc().GetStageMesh(), nullptr);
    EXPECT_EQ(count_of(kTypeExternal), 1);
    // The boundary is fetched again instead of reading the drawn pointer, because a successful
    // radial mesh makes its own external boundary.
    auto* rebuilt = dynamic_cast<CPolyLine*>(doc().GetExternalBoundary());
    ASSERT_NE(rebuilt, nullptr);
    // The rebuilt boundary has one vertex for each external node of the mesh, where the drawn
    // square had four.
    EXPECT_EQ(int(VerticesOf(*rebuilt).size()), doc().GetStageMesh()->GetExternalNodeCount());
}

// Without an external boundary the generator refuses: its own text is
// shown and no mesh is left.
TEST_F(MeshTest, AGeneratorFailureShowsTheGeneratorsText) {
    start();
    Add<CBound_Excavation>(manager(), square_at(40, 40, 30));
    ASSERT_TRUE(doc().Discretize());
    // Cleared after Discretize, so the single box counted below belongs to CreateMesh.
    boxes.clear();
    EXPECT_FALSE(doc().CreateMesh());
    EXPECT_EQ(doc().GetStageMesh(), nullptr);
    EXPECT_EQ(count_of(kTypeStageMesh), 0);
    ASSERT_EQ(boxes.boxes().size(), 1u);
    // This general sentence is what CreateMesh shows for an unusable element type in a later test.
    // Here the text must be a different one, which tells the user the cause.
    EXPECT_NE(boxes.boxes()[0].text, "The mesh could not be generated.");
    EXPECT_FALSE(boxes.boxes()[0].text.empty());
    // rfind with position 0 looks at the start of the text alone, so npos means that the pane
    // doesn't begin with mesh counts.
    EXPECT_EQ(message_pane().rfind("Elements:", 0), std::string::npos);
}

// The program as main() composes it: the main window's Discretize and Mesh
// reaches the model window's command.
TEST_F(MeshTest, TheMainWindowsCommandMeshesTheModel) {
    start_with_external();
    const int steps = doc().get_undo_manager().entry_count();
    plat::route_command(frame(), QV_CMD_DISCRETIZE_AND_MESH);
    ASSERT_NE(doc().GetStageMesh(), nullptr);
    // Discretizing and meshing together make one undo step. This must be an ASSERT, because
    // entry(steps) below reads the new last entry, whose zero-based index is the old count.
    ASSERT_EQ(doc().get_undo_manager().entry_count(), steps + 1);
    EXPECT_EQ(doc().get_undo_manager().entry(steps).action_name, "Discretize and mesh model");
}

// The default exterior condition decides whether the new mesh ends in
// infinite elements.
TEST_F(MeshTest, TheExteriorConditionGivesInfiniteElements) {
    start_with_external();
    // The condition goes from on to off, so the second pass also shows that infinite elements of
    // the first mesh don't carry over.
    for (const int condition : {1, 0}) {
        SCOPED_TRACE(condition);
        setup().default_exterior_condition = condition;
        ASSERT_TRUE(doc().Discretize());
        ASSERT_TRUE(doc().CreateMesh());
        EXPECT_EQ(doc().GetStageMesh()->HasInfiniteElements(), condition != 0);
        EXPECT_EQ(doc().GetStageMesh()->GetInfiniteElementCount() > 0, condition != 0);
        ASSERT_TRUE(doc().ResetMeshAndDiscretization(false, true));
    }
}

// The joints' segments give their properties to the new mesh's joint
// elements, segment by segment.
TEST_F(MeshTest, JointElementsTakeTheirSegmentsPropertiesWhenMeshed) {
    start_with_external();
    // Three vertices on one level give two segments of 45 each, from 30 to 75 and from 75 to 120.
    // SetSegmentProperty counts them from 1.
    auto* joint = Add<CBound_Joint>(manager(), {{kX0 + 30, kY0 + 70}, {kX0 + 75, kY0 + 70}, {kX0 + 120, kY0 + 70}});
    commit("Add Joint");
    joint->SetSegmentProperty(1, 3);
    joint->SetSegmentProperty(2, 4);
    ASSERT_TRUE(doc().Discretize());
    ASSERT_TRUE(doc().CreateMesh());
    CStageMesh& mesh = *doc().GetStageMesh();
    // More than two elements means that at least one segment was divided, so the properties are
    // tested on parts of a segment and not just on whole ones.
    ASSERT_GT(mesh.GetJointElementCount(), 2);
    int third = 0, fourth = 0;
    for (int j = 0; j < mesh.GetJointElementCount(); ++j) {
        const CMeshJointElement& element = *mesh.GetJointRecord(j);
        // The middle is used because an element's end can lie exactly at x = 75, which belongs to
        // both segments; the middle falls clearly on one side.
        const double middle_x = (element.first_x + element.last_x) / 2;
        // The first segment runs to x = 75, the second from there.
        EXPECT_EQ(element.property, middle_x < kX0 + 75 ? 3 : 4) << j;
        (element.property == 3 ? third : fourth) += 1;
    }
    EXPECT_EQ(third + fourth, mesh.GetJointElementCount());
    // Both counts must be positive, or the loop could have passed without meeting an element of
    // one of the segments.
    EXPECT_GT(third, 0);
    EXPECT_GT(fourth, 0);
}

// What the user put on the old mesh comes back on the new one where the
// coordinates still match.
TEST_F(MeshTest, ARemeshKeepsTheSupportsOfTheOldMesh) {
    CPolyLine& external = start_with_external();
    ASSERT_TRUE(doc().Discretize());
    ASSERT_TRUE(doc().CreateMesh());
    // Fetches the mesh and searches the node on each call, since a remesh replaces the mesh and
    // may number its nodes differently. It gives -1 when no node lies at the corner.
    const auto corner_restraint = [&] {
        CStageMesh& mesh = *doc().GetStageMesh();
        const int node = mesh.FindNodeAt(kX0, kY0, 0, -1.0);
        double dx = 0, dy = 0;
        return node < 0 ? -1 : mesh.GetNodeRestraint(node, dx, dy);
    };
    const int pinned = corner_restraint();
    // The new mesh restrains this corner by itself. Freeing it is therefore a change that a remesh
    // would undo if the user's choice were not carried over.
    ASSERT_NE(pinned, kRestraintFree);
    ASSERT_TRUE(doc().ApplyRestraintAtVertex(external, 0, true, kRestraintFree, 0.0, 0.0, nullptr));
    ASSERT_EQ(corner_restraint(), kRestraintFree);

    // With these arguments the discretization stays usable: both CreateMesh calls below run
    // without another Discretize. The supports of the dropped mesh are now held in the transfer
    // record.
    ASSERT_TRUE(doc().ResetMeshAndDiscretization(true, true));
    EXPECT_FALSE(doc().GetMeshDataTransfer().IsEmpty());
    // A try that fails keeps the record for the next one.
    setup().element_type = 7;
    boxes.clear();
    EXPECT_FALSE(doc().CreateMesh());
    EXPECT_EQ(box_texts(), std::vector<std::string>{"The mesh could not be generated."});
    EXPECT_FALSE(doc().GetMeshDataTransfer().IsEmpty());
    setup().element_type = kSettingsElementT3;
    ASSERT_TRUE(doc().CreateMesh());
    EXPECT_EQ(corner_restraint(), kRestraintFree);
    EXPECT_TRUE(doc().GetMeshDataTransfer().IsEmpty()) << "the record is used once";
}

// A force and a spring on a boundary node between two vertices go to the
// new node nearest to them on the same segment; where the segment is gone
// one message after the mesh says how many were lost and where.
TEST_F(MeshTest, ARemeshKeepsForcesAndSpringsBetweenVerticesOrSaysWhereNot) {
    CPolyLine& external = start_with_external();
    // 600 / 40 puts the boundary nodes 15 apart.
    setup().external_nodes = 40;
    ASSERT_TRUE(doc().Discretize());
    ASSERT_TRUE(doc().CreateMesh());
    // The bottom side's boundary node nearest to x.
    const auto bottom_node_near = [&](double x) {
        CStageMesh& mesh = *doc().GetStageMesh();
        int best = -1;
        for (int i = 4; i < mesh.GetNodeCount(); ++i) {
            const CMeshNode* n = mesh.GetNode(i);
            if (!n || !n->boundary || n->y() != kY0) continue;
            if (best < 0 || std::fabs(n->x() - x) < std::fabs(mesh.GetNode(best)->x() - x)) best = i;
        }
        return best;
    };
    // 15 apart: the one at 45.
    const int old_node = bottom_node_near(kX0 + 44.0);
    ASSERT_GE(old_node, 0);
    // The place is kept as coordinates because the node's index means nothing in the next mesh.
    const DPoint old_place{doc().GetStageMesh()->GetNode(old_node)->x(), kY0};
    ASSERT_GT(old_place.x, kX0 + 1.0) << "between the corners";
    CToolSettings::NodalForceTool& force = doc().GetToolSettings().nodal_force;
    force.pick = 1;
    force.load.type = CDistributedLoad::kVertical;
    force.load.magnitude1 = 8.0;
    ASSERT_TRUE(doc().GetStageMesh()->SelectNodeAt(old_place));
    ASSERT_TRUE(doc().ApplyNodalForces(false));
    ASSERT_TRUE(doc().GetStageMesh()->SelectNodeAt(old_place));
    ASSERT_TRUE(doc().ApplyNodalSprings(false));

    // 150 / 28 apart: none at the old place.
    setup().external_nodes = 112;
    boxes.clear();
    // Called while the old mesh and its loads are still there, with no reset before it, so the
    // loads must survive this way of remeshing too.
    ASSERT_TRUE(doc().Discretize());
    ASSERT_TRUE(doc().CreateMesh());
    EXPECT_EQ(box_texts(), std::vector<std::string>{});
    CStageMesh& mesh = *doc().GetStageMesh();
    ASSERT_LT(mesh.FindNodeAt(old_place.x, old_place.y, 4, -1.0), 0) << "the old place is a new node";
    const int nearest = bottom_node_near(old_place.x);
    double fx = 0.0, fy = 0.0;
    ASSERT_TRUE(mesh.GetNodalForce(nearest, 0, fx, fy));
    // A vertical magnitude of 8 acts downwards, which gives a negative y component. The exact
    // comparison shows that the force was moved whole, not shared out between neighbours.
    EXPECT_EQ(fy, -8.0);
    ASSERT_EQ(mesh.GetSpringCount(), 1);
    int spring_node = -1;
    double kx = 0, ky = 0, sx = 0, sy = 0;
    mesh.GetSpring(0, spring_node, kx, ky, sx, sy);
    EXPECT_EQ(spring_node, nearest);
    EXPECT_TRUE(doc().GetSettings()->HasNodalForces());

    // The bottom side moves down: the loads' segment is gone.
    const DPoint kept{mesh.GetNode(nearest)->x(), kY0};
    ASSERT_TRUE(doc().ResetMeshAndDiscretization(false, true));
    CPointList moved;
    external.get_vertex_list(moved);
    for (std::size_t i = 0; i < moved.get_count(); ++i)
        if (moved[i].y == kY0) moved[i].y = kY0 - 5.0;
    // The loop changed a copy of the vertices; the boundary itself moves with this call. Both
    // bottom corners go down by 5, so the side keeps its length but no longer lies on the line of
    // the loads.
    external.set_vertex_list(moved);
    commit("Move the bottom");
    boxes.clear();
    ASSERT_TRUE(doc().Discretize());
    ASSERT_TRUE(doc().CreateMesh());
    // Uses the round-trip formatter because a coordinate such as 500042.857... has no short exact
    // form, and a rounded one would not match the message.
    const std::string place = "(" + FormatRoundTrip(kept.x) + ", " + FormatRoundTrip(kept.y) + ")";
    EXPECT_EQ(box_texts(), std::vector<std::string>{"The new mesh has no node for 1 nodal force and 1 spring of the "
                                                     "previous mesh on their boundary segments; they were not kept:\n"
                                                     "\nNodal force at " + place + "\nSpring at " + place});
    // Nothing is placed on a node that merely lies nearby: both the spring and the force are gone
    // from the new mesh and from the settings.
    EXPECT_EQ(doc().GetStageMesh()->GetSpringCount(), 0);
    EXPECT_FALSE(doc().GetSettings()->HasNodalForces());
}

}  // namespace

namespace {

// Boundaries that the edits would have refused (here crossing excavations,
// as an old file may hold them) are refused before they are discretized,
// with the edits' own message: no mesh and no step.
TEST_F(MeshTest, CrossingExcavationsAreRefusedBeforeMeshing) {
    // The squares span 20 to 50 and 35 to 65 in both directions, so they overlap between 35 and
    // 50. They are added without commit(), which keeps the edits' check from refusing them here.
    start_with_external();
    Add<CBound_Excavation>(manager(), square_at(20, 20, 30));
    Add<CBound_Excavation>(manager(), square_at(35, 35, 30));
    const int steps = doc().get_undo_manager().entry_count();
    boxes.clear();
    std::string message;
    // Supplies the expected wording, so the test doesn't fix the text itself. The single box found
    // at the end comes from Discretize; the validation hands its message back without showing it.
    EXPECT_FALSE(doc().ValidateModel(message));
    EXPECT_FALSE(doc().Discretize());
    EXPECT_FALSE(doc().GetSettings()->IsDiscretized());
    EXPECT_EQ(doc().GetStageMesh(), nullptr);
    EXPECT_EQ(count_of(kTypeStageMesh), 0);
    EXPECT_EQ(box_texts(), std::vector<std::string>{message});
    EXPECT_EQ(doc().get_undo_manager().entry_count(), steps);
}

}  // namespace

namespace {

// A uniform set-up asks for no more elements than the generator can hold:
// 0 or a billion are refused when discretizing, with the reason, and
// nothing is discretized or meshed.
TEST_F(MeshTest, AUniformCountOutOfRangeIsRefused) {
    start_with_external();
    // The element count is tested under the uniform type; start_with_external() had set a valid
    // count of 300, which each pass overwrites.
    setup().mesh_type = kSettingsMeshUniform;
    // One value lies below the lower limit of 1 and the other far above the upper limit of
    // 2000000.
    for (const int count : {0, 1000000000}) {
        SCOPED_TRACE(count);
        setup().approximate_element_count = count;
        boxes.clear();
        EXPECT_FALSE(doc().Discretize());
        EXPECT_FALSE(doc().GetSettings()->IsDiscretized());
        ASSERT_EQ(box_texts().size(), 1u);
        EXPECT_NE(box_texts()[0].find("must be between 1 and 2000000"), std::string::npos) << box_texts()[0];
        EXPECT_EQ(doc().GetStageMesh(), nullptr);
    }
}

}  // namespace


namespace {

// Joints that cross (as a file may hold them) are split where they cross
// before they are discretized: the mesh follows both, through a node at the
// crossing.
TEST_F(MeshTest, CrossingJointsMeetAtANodeOfTheMesh) {
    start_with_external();
    // The two joints cross at (75, 75), the middle of both, where neither has a vertex of its own
    // yet. Both are added without commit(), so the crossing is still there when Discretize runs.
    CPolyLine* across = Add<CBound_Joint>(manager(), {{kX0 + 30, kY0 + 75}, {kX0 + 120, kY0 + 75}});
    CPolyLine* up = Add<CBound_Joint>(manager(), {{kX0 + 75, kY0 + 30}, {kX0 + 75, kY0 + 120}});
    boxes.clear();
    ASSERT_TRUE(doc().Discretize());
    ASSERT_TRUE(doc().CreateMesh()) << (box_texts().empty() ? "" : box_texts().back());
    EXPECT_TRUE(boxes.boxes().empty());
    EXPECT_EQ(count_of(kTypeStageMesh), 1);
    const DPoint crossing{kX0 + 75, kY0 + 75};
    for (const CPolyLine* joint : {across, up}) {
        const std::vector<DPoint> vertices = VerticesOf(*joint);
        // Exactly one: the split adds the crossing to each joint as a vertex and doesn't double
        // it. The old pointers are read here, so the joints must stay the same objects through the
        // split.
        EXPECT_EQ(std::count_if(vertices.begin(), vertices.end(), [&](const DPoint& p) { return p.is_equal(crossing); }),
                  1);
    }
    CStageMesh& mesh = *doc().GetStageMesh();
    EXPECT_GE(mesh.FindNodeAt(crossing.x, crossing.y, 0, -1.0), 0);
    int horizontal = 0, vertical = 0;
    for (int j = 0; j < mesh.GetJointElementCount(); ++j) {
        const CMeshJointElement& element = *mesh.GetJointRecord(j);
        // An element counts when both its ends lie on the joint's line. One that strayed from both
        // lines would be in neither count and would make the sum below fall short of the total.
        horizontal += element.first_y == kY0 + 75 && element.last_y == kY0 + 75 ? 1 : 0;
        vertical += element.first_x == kX0 + 75 && element.last_x == kX0 + 75 ? 1 : 0;
    }
    // At least two elements on each joint, as the node at the crossing requires: one on each side
    // of it.
    EXPECT_GT(horizontal, 1);
    EXPECT_GT(vertical, 1);
    EXPECT_EQ(horizontal + vertical, mesh.GetJointElementCount());
}

// A stored region that cannot divide its boundaries (a length of 0 or less,
// as a file or an edited table may leave it) is refused with its number:
// nothing is discretized.
TEST_F(MeshTest, ARegionThatCannotDivideIsRefusedAndNothingIsDiscretized) {
    CPolyLine& external = start_with_external();
    setup().advanced_discretization = 1;
    for (const double length : {0.0, -5.0}) {
        SCOPED_TRACE(length);
        CEnt_Discretization& regions = *doc().GetDiscretization();
        // Starts each pass with an empty list, so the spoiled region is number 1 both times.
        regions.RemoveAllRegions();
        ASSERT_TRUE(regions.AddRegion(square_at(-10, -10, 170), 15.0, 1.0));
        // The region is added with a valid length and spoiled afterwards through its record, which
        // reaches the state without passing the bad length to AddRegion.
        regions.GetRegion(0)->element_length = length;
        boxes.clear();
        EXPECT_FALSE(doc().Discretize());
        ASSERT_EQ(box_texts().size(), 1u);
        // The message counts regions from 1, while GetRegion counts from 0.
        EXPECT_EQ(box_texts()[0].rfind("Discretization region 1: ", 0), 0u) << box_texts()[0];
        EXPECT_FALSE(doc().GetSettings()->IsDiscretized());
        // The boundary had not been divided before, so 0 points means the refusal came before a
        // single side was touched.
        EXPECT_EQ(external.get_segment_points(1).get_count(), 0u);
        EXPECT_EQ(regions.GetRegionCount(), 1) << "the region stays for the user to mend";
    }
}

}  // namespace
