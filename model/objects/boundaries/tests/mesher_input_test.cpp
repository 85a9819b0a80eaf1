/*
 * Checks what a mesh receives from the model's boundary entities. The fixture's tests fill an
 * entity manager, then pass it to AddBoundariesToMesh, BuildBoundaryMesh or ValidateBoundaries and
 * read the result from the QXMesh or from the entities. The mesh holds excavations, the external
 * outline and internal lines in separate lists, so an index counts within one list and not over
 * the manager. The last test needs no manager: it hands triangles to a recording target to show
 * which source of materials is used.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/cad/drawing/entity_manager.h"
#include "mesh/generator/mesh.h"
#include "model/objects/boundaries/bound_excavation.h"
#include "model/objects/boundaries/bound_external.h"
#include "model/objects/boundaries/bound_joint.h"
#include "model/objects/boundaries/boundary_sets.h"
#include "model/objects/boundaries/discretization.h"
#include "model/objects/settings/model_kinds.h"
#include "model/objects/settings/project_settings.h"
#include "model/objects/boundaries/tests/boundary_fixtures.h"

namespace {

class MesherInputTest : public ::testing::Test {
protected:
    void SetUp() override { SetUpModelFilterSlots(manager); }
    GKT_EntityManager manager;
};

TEST_F(MesherInputTest, BoundariesReachTheMesherInItsOrder) {
    auto* joint = Add<CBound_Joint>(manager, {{2, 2}, {4, 2}});
    joint->SetEndCondition(3);
    auto* interface = Add<CEnt_StructuralInterface>(manager, {{2, 7}, {8, 7}});
    interface->SetEndCondition(0);
    Add<CBound_External>(manager, {{-5, -5}, {5, -5}, {5, 5}, {-5, 5}});
    Add<CBound_External>(manager, {{0, 0}, {10, 0}, {10, 10}, {0, 10}});  // the later one wins
    auto* excavation = Add<CBound_Excavation>(manager, {{6, 2}, {8, 2}, {8, 4}, {6, 4}});
    // Segment 1 joins the first two corners, (6,2) and (8,2), so the added point (7,2) lies in its
    // middle.
    excavation->set_segment_points(1, {{7, 2}});
    Add<CBound_Stage>(manager, {{0, 5}, {2, 5}});

    QXMesh mesh;
    AddBoundariesToMesh(manager, mesh, true);
    ASSERT_EQ(mesh.GetExcavationCount(), 1);
    // Four corners and the one point on segment 1 make 5. BuildBoundaryMesh below passes the same
    // excavation with its 4 corners alone.
    EXPECT_EQ(mesh.GetExcavation(0)->points.size(), 5u);  // with its discretization point
    const std::vector<DPoint>& outline = mesh.GetExternalBoundary().points;
    ASSERT_FALSE(outline.empty());
    // Tells the two outlines apart: the second corner has x 10 in the later boundary but x 5 in
    // the earlier one.
    EXPECT_EQ(outline[1].x, 10.0);
    ASSERT_EQ(mesh.GetInternalBoundaryCount(), 3);
    EXPECT_EQ(mesh.GetInternalBoundaryKind(0), 9);  // the joint, first open and last closed
    EXPECT_EQ(mesh.GetInternalBoundaryKind(1), 2);
    EXPECT_EQ(mesh.GetInternalBoundaryKind(2), 4);
    // The ids written back to the entities match the positions of their lines in the mesh's
    // internal list, where the stage line follows as number 2.
    EXPECT_EQ(joint->GetMeshJointId(), 0);
    EXPECT_EQ(interface->GetMeshJointId(), 1);
    EXPECT_EQ(mesh.GetInternalBoundary(1)->flag, 1);
    EXPECT_EQ(mesh.GetInternalBoundary(0)->flag, 0);

    // The material-region mesh: plain vertices, every internal line kind 3.
    QXMesh regions;
    std::string error;
    ASSERT_TRUE(BuildBoundaryMesh(manager, regions, error)) << error;
    EXPECT_EQ(regions.GetExcavation(0)->points.size(), 4u);
    for (int i = 0; i < regions.GetInternalBoundaryCount(); ++i) EXPECT_EQ(regions.GetInternalBoundaryKind(i), 3);
    EXPECT_GT(regions.GetElementCount(), 0);
}

TEST_F(MesherInputTest, WithoutExternalBoundaryTheMesherRefuses) {
    Add<CBound_Excavation>(manager, {{6, 2}, {8, 2}, {8, 4}, {6, 4}});
    QXMesh mesh;
    std::string error;
    EXPECT_FALSE(BuildBoundaryMesh(manager, mesh, error));
    // A refusal must come with a reason, since the caller has nothing else to show.
    EXPECT_FALSE(error.empty());
}

TEST_F(MesherInputTest, ValidationKeepsTheCustomDivisionsOfADiscretizedModel) {
    auto* settings = new CProjectSettings;
    settings->SetDiscretized(true);
    manager.add_entity(settings, false);
    auto* external = Add<CBound_External>(manager, {{0, 0}, {10, 0}, {10, 10}, {0, 10}});
    // Four points at a spacing of 2 cut the 10-unit bottom side into five equal pieces.
    external->set_segment_points(1, {{2, 0}, {4, 0}, {6, 0}, {8, 0}});
    auto* excavation = Add<CBound_Excavation>(manager, {{4, 4}, {6, 4}, {6, 6}, {4, 6}});
    excavation->set_segment_points(2, {{6, 5}});
    std::string message;
    ASSERT_TRUE(ValidateBoundaries(manager, settings, false, message)) << message;
    // Losing or regenerating the divisions during validation would change these counts of 4 and 1.
    EXPECT_EQ(external->get_segment_points(1).get_count(), 4u);
    EXPECT_EQ(excavation->get_segment_points(2).get_count(), 1u);
}

// Records what the material mesh was handed.
struct RecordingMaterialMesh : CMaterialTriangleTarget {
    std::vector<std::vector<CElementTriangle>> handed;
    void CopyMaterialsFromTriangles(const std::vector<CElementTriangle>& triangles) override {
        handed.push_back(triangles);
    }
};

TEST(MaterialTransfer, ReadTrianglesWinElseTheMeshsTrianglesForTheStageCount) {
    CProjectSettings settings;
    settings.analysis().SetNumStages(4);
    QXMesh mesh;
    const int a = mesh.AddNode(0, 0, false, false), b = mesh.AddNode(1, 0, false, false);
    const int c = mesh.AddNode(0, 1, false, false);
    // The triangle starts with material 6, and SetFrom puts 0 from stage index 2 on. With four
    // stages this reads 6, 6, 0, 0.
    mesh.AddTriangle3(a, b, c, 6, false)->materials.SetFrom(2, 0);

    CElementTriangle read;
    read.corners = {DPoint{5, 5}, DPoint{6, 5}, DPoint{5, 6}};
    // Two materials against four stages: the triangle read from a file is expected to arrive as it
    // is, not padded to the stage count.
    read.materials = {3, 3};
    RecordingMaterialMesh from_file;
    EXPECT_TRUE(TransferMaterialsToMaterialMesh({read}, from_file, &mesh, settings));
    ASSERT_EQ(from_file.handed.size(), 1u);
    ASSERT_EQ(from_file.handed[0].size(), 1u);
    EXPECT_EQ(from_file.handed[0][0].corners[0].x, 5.0);
    EXPECT_EQ(from_file.handed[0][0].materials, (std::vector<int>{3, 3}));

    RecordingMaterialMesh from_mesh;
    EXPECT_TRUE(TransferMaterialsToMaterialMesh({}, from_mesh, &mesh, settings));
    ASSERT_EQ(from_mesh.handed.size(), 1u);
    ASSERT_EQ(from_mesh.handed[0].size(), 1u);
    // Corner 1 is node b at x = 1, which proves that the triangle came from the mesh.
    EXPECT_EQ(from_mesh.handed[0][0].corners[1].x, 1.0);
    EXPECT_EQ(from_mesh.handed[0][0].materials, (std::vector<int>{6, 6, 0, 0}));

    RecordingMaterialMesh nothing;
    // With neither read triangles nor a mesh the transfer reports false and must not call the
    // target, not even with an empty list.
    EXPECT_FALSE(TransferMaterialsToMaterialMesh({}, nothing, nullptr, settings));
    EXPECT_TRUE(nothing.handed.empty());
}

}  // namespace
