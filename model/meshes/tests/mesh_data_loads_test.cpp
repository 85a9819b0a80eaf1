/*
 * Checks that nodal forces and springs captured from one mesh reach the nodes at the same
 * positions on the next. The tests cover how a force continues past its captured stages, how a
 * load at the master of a coincident group spreads to the members, and what is counted when no
 * boundary node lies at the place. Each one loads the old mesh, captures it, makes a second mesh
 * and applies the data, then reads the result back through nodes looked up by position.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "model/meshes/mesh_data_transfer.h"
#include "model/meshes/tests/transfer_fixture.h"
#include "model/objects/boundaries/bound_joint.h"

namespace {

using transfer_test::NodeAt;
using transfer_test::TransferModel;

// Uses EXPECT because a fatal assertion cannot be used in a function that returns a value. A
// failed read is reported and the caller still gets a pair to compare.
std::pair<double, double> ForceAt(const QXMesh& mesh, int node, int stage) {
    double fx = 0.0, fy = 0.0;
    EXPECT_TRUE(mesh.GetNodalForce(node, stage, fx, fy)) << "node " << node << " stage " << stage;
    return {fx, fy};
}

TEST(MeshDataLoads, ForcesHoldTheirLastCapturedStageToTheLastStage) {
    struct Case {
        const char* name;
        int captured, applied;
    };
    const Case cases[] = {
        {"5 stages applied with 5", 5, 5},
        {"5 stages applied with 8", 5, 8},
        {"5 stages applied with 3", 5, 3},
        {"1 stage", 1, 1},
        {"300 stages", 300, 300},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TransferModel model({500000.0, 4500000.0});
        model.Draw<CBound_External>({{0, 0}, {20, 0}, {20, 10}, {0, 10}});
        const std::unique_ptr<CStageMesh> old_mesh = model.Mesh(2);
        const int corner = NodeAt(*old_mesh, model.At(20, 10));
        // A different force in every stage, and a change after the captured ones.
        for (int s = 0; s < kStageCount; ++s) {
            // The x force equals the stage number, which shows the stage a value came from. With 5
            // captured, stage 4 holds (4, -8) and stage 5 holds (1000, -10), and that 1000 must
            // not reach the new mesh.
            ASSERT_TRUE(old_mesh->SetNodalForce(corner, s, s < c.captured ? s : 1000.0, -2.0 * s));
        }
        ASSERT_TRUE(model.transfer.Capture(*old_mesh, c.captured));
        const std::unique_ptr<CStageMesh> mesh = model.Mesh(3);
        EXPECT_EQ(model.transfer.Apply(*mesh, c.applied).Total(), 0);
        const int node = NodeAt(*mesh, model.At(20, 10));
        // The smaller count decides the last stage carried over: 5 captured and 3 applied give
        // stage 2, so stage 10 then expects (2, -4).
        const int last = std::min(c.captured, c.applied) - 1;
        for (int s = 0; s < kStageCount; ++s) {
            const int from = std::min(s, last);
            ASSERT_EQ(ForceAt(*mesh, node, s), std::make_pair(double(from), -2.0 * from)) << "stage " << s;
        }
        EXPECT_EQ(model.transfer.GetNodalForces().size(), 1u);
    }
}

TEST(MeshDataLoads, AtTheMasterOfCoincidentNodesEveryMemberTakesTheLoad) {
    TransferModel model;
    // The vertices at (0, 5) and (20, 5) are where the joint's ends meet the sides.
    model.Draw<CBound_External>({{0, 0}, {20, 0}, {20, 5}, {20, 10}, {0, 10}, {0, 5}});
    model.Draw<CBound_Joint>({{0, 5}, {20, 5}});
    const std::unique_ptr<CStageMesh> old_mesh = model.Mesh(2);
    const int master = NodeAt(*old_mesh, {10, 5});
    std::vector<int> group;
    ASSERT_GT(old_mesh->GetCoincidentGroup(master, group, true), 1) << "the joint makes no copies";
    ASSERT_TRUE(old_mesh->GetNode(master)->group_master);
    ASSERT_TRUE(old_mesh->SetNodalSpring(master, 1e4, 2e4, 3.0, 4.0, 1, 5, 9));
    // Set in stage 0 alone, so the members must read zero in stage 2, not a repeat of 7 and 8.
    ASSERT_TRUE(old_mesh->SetNodalForce(master, 0, 7.0, 8.0));
    ASSERT_TRUE(model.transfer.Capture(*old_mesh, 3));

    const std::unique_ptr<CStageMesh> mesh = model.Mesh(4);
    EXPECT_EQ(model.transfer.Apply(*mesh, 3).Total(), 0);
    const int node = NodeAt(*mesh, {10, 5});
    // Fills group again with the nodes of the new mesh, whose numbers the loop below relies on.
    ASSERT_GT(mesh->GetCoincidentGroup(node, group, true), 1);
    // One spring for each member; as the loop finds one at every member, none has two.
    EXPECT_EQ(mesh->GetSpringCount(), int(group.size()));
    for (const int member : group) {
        SCOPED_TRACE(member);
        EXPECT_EQ(ForceAt(*mesh, member, 0), std::make_pair(7.0, 8.0));
        EXPECT_EQ(ForceAt(*mesh, member, 2), std::make_pair(0.0, 0.0));
        const CMeshSpring* spring = nullptr;
        for (int i = 0; i < mesh->GetSpringCount(); ++i) {
            if (mesh->GetSpringRecord(i)->node == member) spring = mesh->GetSpringRecord(i);
        }
        ASSERT_NE(spring, nullptr);
        EXPECT_EQ(std::vector<double>({spring->kx, spring->ky, spring->fx, spring->fy}),
                  std::vector<double>({1e4, 2e4, 3.0, 4.0}));
        EXPECT_EQ(spring->install_stage, 1);
        EXPECT_EQ(spring->remove_stage, 5);
        // The old spring's id of 9 is not carried over to the copies.
        EXPECT_EQ(spring->id, -1);
    }
}

TEST(MeshDataLoads, ForcesAndSpringsWithoutABoundaryNodeAtTheirPlaceAreCounted) {
    TransferModel model;
    model.Draw<CBound_External>({{0, 0}, {20, 0}, {20, 10}, {0, 10}});
    const std::unique_ptr<CStageMesh> old_mesh = model.Mesh(4);
    for (const DPoint p : {DPoint{10, 0}, DPoint{20, 10}, DPoint{15, 0}}) {
        const int node = NodeAt(*old_mesh, p);
        ASSERT_TRUE(old_mesh->SetNodalForce(node, 0, 1.0, 1.0));
        ASSERT_TRUE(old_mesh->SetNodalSpring(node, 1.0, 1.0, 0.0, 0.0, 0, kStageCount, 1));
    }
    ASSERT_TRUE(model.transfer.Capture(*old_mesh, 2));
    // The new mesh's external boundary runs lower: (10, 0) is a node inside
    // it, (15, 0) no node at all.
    CStageMesh mesh(&model.manager);
    // The node starts inside the outline at (10, 1) and is moved to (10, 0) only after meshing,
    // which gives an interior node exactly where a load was captured.
    const int inner = mesh.AddNode(10.0, 1.0, false, false);
    mesh.SetExternalBoundaryPoints({{0, -5}, {20, -5}, {20, 10}, {0, 10}}, true);
    ASSERT_TRUE(mesh.GenerateMesh(kMeshTypeNone, 0, 0.0, false)) << mesh.GetErrorText();
    ASSERT_TRUE(mesh.SetNodeXY(inner, 10.0, 0.0));
    ASSERT_FALSE(mesh.IsBoundaryNode(NodeAt(mesh, {10, 0})));
    ASSERT_LT(CMeshDataTransfer::NodeAt(mesh, {15, 0}), 0);
    const CMeshTransferReport report = model.transfer.Apply(mesh, 2);
    // The loads at (10, 0) and (15, 0) are not placed; the one at (20, 10) is, since that corner
    // is in both outlines.
    EXPECT_EQ(report.forces, 2);
    EXPECT_EQ(report.springs, 2);
    EXPECT_EQ(mesh.GetSpringCount(), 1);
    double fx = 0.0, fy = 0.0;
    EXPECT_FALSE(mesh.GetNodalForce(NodeAt(mesh, {10, 0}), 0, fx, fy));
    EXPECT_TRUE(mesh.GetNodalForce(NodeAt(mesh, {20, 10}), 1, fx, fy));
    // They stay for the next mesh.
    EXPECT_EQ(model.transfer.GetNodalForces().size(), 3u);
    EXPECT_EQ(model.transfer.GetSprings().size(), 3u);
}

}  // namespace
