/*
 * Checks the loads, springs and restraints that a mesh keeps on its nodes, and how they are read
 * back by stage. Forces are stored as a table of totals per node, from which
 * CollectStageNodalLoads lists the changes at a stage and GetNodalForcesAtStage the totals.
 * Coincident nodes at a liner end are merged into one entry under the liner's node. Most tests
 * need no elements and use loose nodes in a row, while the midside restraint test needs a real
 * mesh with edges.
 */
#include <array>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "mesh/generator/mesh.h"
#include "mesh/generator/tests/layered_square.h"

namespace {

// One flag for each stage, all set to 1, so a liner given this array is present throughout. The
// array has no defined contents until fill has run.
std::array<std::uint8_t, kStageCount> Always() {
    std::array<std::uint8_t, kStageCount> presence;
    presence.fill(1);
    return presence;
}

// A mesh of loose nodes: enough for forces and liner ends, which need no elements.
QXMesh& LooseNodes(QXMesh& mesh, int count) {
    // On an empty mesh the first node added gets number 4, at x = 0. With a count of 3 the nodes
    // are 4, 5 and 6, and 7 is the first number past the end.
    for (int i = 0; i < count; ++i) mesh.AddNode(i, 0.0, true, false);
    return mesh;
}

TEST(MeshNodalForces, AForceFromStageTwoOnIsListedAtStageTwoOnly) {
    QXMesh mesh;
    LooseNodes(mesh, 3);
    // The same total is stored from stage 2 to the last stage. The change is 10 - 0 = 10 at stage
    // 2 and 10 - 10 = 0 from stage 3 on, and a node without a change is not listed.
    for (int s = 2; s < kStageCount; ++s) ASSERT_TRUE(mesh.SetNodalForce(5, s, 10.0, 0.0));
    std::vector<CStageNodalLoad> list;
    for (const int stage : {0, 1, 3, 150, 304}) {
        SCOPED_TRACE(stage);
        EXPECT_EQ(mesh.CollectStageNodalLoads(stage, list), 0);
        EXPECT_TRUE(list.empty());
    }
    ASSERT_EQ(mesh.CollectStageNodalLoads(2, list), 1);
    EXPECT_EQ(list[0].node, 5);
    EXPECT_EQ(list[0].fx, 10.0);
    EXPECT_EQ(list[0].fy, 0.0);

    // The totals, not the changes; every node with a table, in node order.
    ASSERT_TRUE(mesh.SetNodalForce(4, 7, 0.0, -2.0));
    // Node 4 got its table after node 5 but comes first. Node 5 is listed although its force did
    // not change at stage 7, and node 6 is absent because it has no table yet.
    ASSERT_EQ(mesh.GetNodalForcesAtStage(7, list), 2);
    EXPECT_EQ(list[0].node, 4);
    EXPECT_EQ(list[0].fy, -2.0);
    EXPECT_EQ(list[1].node, 5);
    EXPECT_EQ(list[1].fx, 10.0);
    // Stage 0 lists the forces themselves.
    ASSERT_TRUE(mesh.SetNodalForce(6, 0, 1.5, 2.5));
    // No stage comes before 0 to subtract. Nodes 4 and 5 have tables too, but their force at stage
    // 0 is zero and they stay out of the list.
    ASSERT_EQ(mesh.CollectStageNodalLoads(0, list), 1);
    EXPECT_EQ(list[0].node, 6);
    EXPECT_EQ(list[0].fy, 2.5);
}

TEST(MeshNodalForces, CoincidentNodesAtALinerEndListTheLinerNodeOnceWithTheLowerChange) {
    QXMesh mesh;
    LooseNodes(mesh, 4);  // nodes 4 to 7 at x = 0 to 3
    const int copy = mesh.AddNode(1.0, 0.0, true, false);  // node 8, at node 5's place
    const auto presence = Always();
    // The liner ends at the copy, the higher-numbered of the two.
    ASSERT_EQ(mesh.AppendLinerElement(copy, 6, 3, true, presence.data(), 0, -1), 1);
    // Node 5 is met first and is listed under the liner's node 8 with its own change (7, 1). Node
    // 8 comes later, finds itself listed and is skipped, so the two forces are not added up to (4,
    // 1).
    ASSERT_TRUE(mesh.SetNodalForce(5, 4, 7.0, 1.0));
    ASSERT_TRUE(mesh.SetNodalForce(copy, 4, -3.0, 0.0));
    ASSERT_TRUE(mesh.SetNodalForce(7, 4, 0.0, 2.0));
    std::vector<CStageNodalLoad> list;
    ASSERT_EQ(mesh.CollectStageNodalLoads(4, list), 2);
    EXPECT_EQ(list[0].node, copy);
    EXPECT_EQ(list[0].fx, 7.0);
    EXPECT_EQ(list[0].fy, 1.0);
    EXPECT_EQ(list[1].node, 7);

    // A liner on a joint face is no liner end.
    mesh.EditLinerElement(0)->joint_attached = 1;
    // Node 8 no longer stands in for node 5, so both coincident nodes are listed with their own
    // loads and the order is by node number again: 5, 7, 8.
    ASSERT_EQ(mesh.CollectStageNodalLoads(4, list), 3);
    EXPECT_EQ(list[0].node, 5);
    EXPECT_EQ(list[1].node, 7);
    EXPECT_EQ(list[2].node, copy);
}

// The lookup of liner ends for a whole stage answers as FindLinerEndNode,
// which tries every liner, does for each node on its own.
TEST(MeshNodalForces, StageLoadsFindTheLinerEndsTheScanFinds) {
    // The tolerance grows with the size of the coordinates: 4e-8 near zero and about 0.001 at an
    // origin of 1e6. The lookup has to agree with the scan at both scales.
    for (const double origin : {0.0, 1.0e6}) {
        SCOPED_TRACE(origin);
        QXMesh mesh;
        // A fixed seed gives the same random sequence in each run, so a mismatch can be
        // reproduced.
        std::mt19937 random(7);
        std::uniform_int_distribution<int> cell(0, 40);
        std::uniform_int_distribution<int> nudge(-3, 3);
        const double tol = std::max(1e-9, 1e-9 * (origin + 40.0));
        for (int i = 0; i < 600; ++i) {
            // Points on a coarse grid, some moved by about the tolerance.
            const double x = origin + cell(random) + nudge(random) * 0.4 * tol;
            // The shift is 0, 0.4, 0.8 or 1.2 tolerances either way. Two nodes at one grid point
            // are thus up to 2.4 tolerances apart along an axis, which puts pairs on both sides of
            // the limit.
            const double y = origin + cell(random) + nudge(random) * 0.4 * tol;
            mesh.AddNode(x, y, true, false);
        }
        const auto presence = Always();
        for (int i = 0; i < 150; ++i) {
            // The pairs do not overlap: 150 liners use the first 300 nodes as ends, once each, and
            // leave the other 300 without a liner.
            const int a = kFirstMeshNode + 2 * i, b = a + 1;
            ASSERT_GT(mesh.AppendLinerElement(a, b, 1, true, presence.data(), 0, -1), 0);
        }
        // Each node's fy is its own number, so an entry in the list shows which node's load it
        // carries even when it is listed under another node.
        for (int n = kFirstMeshNode; n < mesh.GetNodeCount(); ++n) ASSERT_TRUE(mesh.SetNodalForce(n, 0, 1.0, n));
        std::vector<CStageNodalLoad> list;
        mesh.CollectStageNodalLoads(0, list);
        // Indexed directly by node number, so it also has slots for the numbers below
        // kFirstMeshNode, which stay unused.
        std::vector<std::uint8_t> listed(std::size_t(mesh.GetNodeCount()), 0);
        std::size_t k = 0;
        int replaced = 0;
        for (int n = kFirstMeshNode; n < mesh.GetNodeCount(); ++n) {
            // Starts as the node itself, which is then its own entry if no liner end is found. A
            // node that is a liner end may also be answered with itself, and that does not count
            // as replaced.
            int end = n;
            if (mesh.FindLinerEndNode(n, end) && end != n) ++replaced;
            // The first node to reach an end supplies its load. Later nodes at the same place are
            // passed over without moving k, as they have no entry of their own.
            if (listed[std::size_t(end)]) continue;
            listed[std::size_t(end)] = 1;
            ASSERT_LT(k, list.size());
            EXPECT_EQ(list[k].node, end) << "node " << n;
            EXPECT_EQ(list[k].fy, double(n));
            ++k;
        }
        // The loop has matched k entries in order, so an equal size means that the list holds
        // nothing beyond them.
        EXPECT_EQ(k, list.size());
        // Makes sure that the random points gave enough coincident nodes for the comparison to
        // mean something.
        EXPECT_GT(replaced, 20);
    }
}

TEST(MeshNodalForces, BadNodesStagesAndMissingTablesAreRefused) {
    QXMesh mesh;
    LooseNodes(mesh, 2);
    double fx = 0.0, fy = 0.0;
    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_FALSE(mesh.SetNodalForce(-1, 0, 1, 1));
    // The mesh has nodes 4 and 5, so 6 is one past the last.
    EXPECT_FALSE(mesh.SetNodalForce(6, 0, 1, 1));
    EXPECT_FALSE(mesh.SetNodalForce(4, -1, 1, 1));
    EXPECT_FALSE(mesh.SetNodalForce(4, kStageCount, 1, 1));
    EXPECT_FALSE(mesh.SetNodalForce(4, 0, inf, 1));
    EXPECT_FALSE(mesh.SetNodalForce(4, 0, 1, std::nan("")));
    EXPECT_FALSE(mesh.GetNodalForce(4, 0, fx, fy));  // nothing made by the refusals
    EXPECT_FALSE(mesh.CopyNodalForces(4, 5));        // from a node without a table
    EXPECT_FALSE(mesh.GetNodalForce(5, 0, fx, fy));
    EXPECT_FALSE(mesh.DeleteNodalForces(4));

    ASSERT_TRUE(mesh.SetNodalForce(4, 9, 3.0, -1.0));
    EXPECT_TRUE(mesh.GetNodalForce(4, 8, fx, fy));  // a new table is zero
    EXPECT_EQ(fx, 0.0);
    EXPECT_FALSE(mesh.GetNodalForce(4, kStageCount, fx, fy));
    EXPECT_FALSE(mesh.CopyNodalForces(4, 6));
    EXPECT_FALSE(mesh.CopyNodalForces(-2, 5));
    // The whole table is copied, not one stage, so the force set on node 4 at stage 9 can be read
    // from node 5 at that stage.
    ASSERT_TRUE(mesh.CopyNodalForces(4, 5));
    ASSERT_TRUE(mesh.GetNodalForce(5, 9, fx, fy));
    EXPECT_EQ(fx, 3.0);
    EXPECT_EQ(fy, -1.0);
    // Starts with an entry so that the check below can tell a list cleared by the refused call
    // from one it left untouched.
    std::vector<CStageNodalLoad> list{{1, 1, 1}};
    EXPECT_EQ(mesh.CollectStageNodalLoads(-1, list), 0);
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(mesh.GetNodalForcesAtStage(kStageCount, list), 0);

    EXPECT_TRUE(mesh.DeleteNodalForces(4));
    EXPECT_FALSE(mesh.GetNodalForce(4, 9, fx, fy));
    // Node 5 still has its copied table after node 4's was deleted, so this call has something to
    // remove.
    mesh.DeleteAllNodalForces();
    EXPECT_EQ(mesh.GetNodalForcesAtStage(9, list), 0);
}

// A derived mesh may read its staged data at another stage.
class ShiftedStageMesh : public QXMesh {
public:
    int MapStage(int stage) const override { return stage + 1; }
};

TEST(MeshNodalForces, ForcesAtAStageAreReadAtTheMappedStage) {
    ShiftedStageMesh mesh;
    LooseNodes(mesh, 1);
    // The force is stored at the stage given, 3, and the mapping applies on reading: asking for
    // stage 2 reads stage 3.
    ASSERT_TRUE(mesh.SetNodalForce(4, 3, 5.0, 6.0));
    std::vector<CStageNodalLoad> list;
    ASSERT_EQ(mesh.GetNodalForcesAtStage(2, list), 1);
    EXPECT_EQ(list[0].fx, 5.0);
    // The last stage maps to kStageCount, one past the end of the table, and the result is an
    // empty list instead of a read beyond it.
    EXPECT_EQ(mesh.GetNodalForcesAtStage(kStageCount - 1, list), 0);
}

TEST(MeshSprings, ASecondSpringOnANodeUpdatesTheFirst) {
    QXMesh mesh;
    LooseNodes(mesh, 3);
    ASSERT_TRUE(mesh.SetNodalSpring(5, 100.0, 200.0, 1.0, 2.0, 0, kStageCount, 7));
    ASSERT_TRUE(mesh.SetNodalSpring(4, 1.0, 1.0, 0.0, 0.0, 2, 9, 8));
    // Node 5 already has a spring, so its record is overwritten in place: stiffness, forces,
    // stages and id are replaced, and it keeps index 0 ahead of node 4.
    ASSERT_TRUE(mesh.SetNodalSpring(5, 300.0, 400.0, -1.0, -2.0, 3, 5, 9));
    ASSERT_EQ(mesh.GetSpringCount(), 2);
    int node = -1;
    double kx = 0, ky = 0, fx = 0, fy = 0;
    ASSERT_EQ(mesh.GetSpring(0, node, kx, ky, fx, fy), 1);
    EXPECT_EQ(node, 5);
    EXPECT_EQ(kx, 300.0);
    EXPECT_EQ(ky, 400.0);
    EXPECT_EQ(fx, -1.0);
    EXPECT_EQ(fy, -2.0);
    EXPECT_EQ(mesh.GetSpringInstallStage(0), 3);
    EXPECT_EQ(mesh.GetSpringRemoveStage(0), 5);
    EXPECT_EQ(mesh.GetSpringRecord(0)->id, 9);
    EXPECT_EQ(mesh.GetSpringRecord(0)->number, -1);

    // Indices run from 0 to 1 here. Outside them the getters answer 0, -1 or a null pointer,
    // according to what they return.
    EXPECT_EQ(mesh.GetSpring(2, node, kx, ky, fx, fy), 0);
    EXPECT_EQ(mesh.GetSpring(-1, node, kx, ky, fx, fy), 0);
    EXPECT_EQ(mesh.GetSpringInstallStage(2), -1);
    EXPECT_EQ(mesh.GetSpringRemoveStage(-1), -1);
    EXPECT_EQ(mesh.GetSpringRecord(2), nullptr);

    // By id, never before the install stage.
    EXPECT_TRUE(mesh.SetSpringRemoveStageById(8, 6));
    EXPECT_EQ(mesh.GetSpringRemoveStage(1), 6);
    // Spring 8 is installed at stage 2, so a removal at stage 1 is refused while 6 was accepted.
    // The refused calls leave the 6 in place, as checked below.
    EXPECT_FALSE(mesh.SetSpringRemoveStageById(8, 1));
    EXPECT_FALSE(mesh.SetSpringRemoveStageById(8, kStageCount + 1));
    EXPECT_FALSE(mesh.SetSpringRemoveStageById(99, 6));
    EXPECT_EQ(mesh.GetSpringRemoveStage(1), 6);

    // Removing the spring at index 0 moves node 4's spring from index 1 to 0. A lookup still
    // holding the old index would miss it, and the next SetNodalSpring on node 4 would add a
    // second spring.
    EXPECT_TRUE(mesh.DeleteNodalSpring(5));
    EXPECT_FALSE(mesh.DeleteNodalSpring(5));
    ASSERT_EQ(mesh.GetSpringCount(), 1);
    // The lookup by node follows the removal.
    ASSERT_TRUE(mesh.SetNodalSpring(4, 2.0, 2.0, 0.0, 0.0, 0, 1, 8));
    EXPECT_EQ(mesh.GetSpringCount(), 1);
    mesh.ClearMesh();
    EXPECT_EQ(mesh.GetSpringCount(), 0);
}

TEST(MeshSprings, BadSpringsAreRefused) {
    struct Case {
        const char* name;
        int node, install, remove;
        double kx;
    };
    const double nan = std::nan("");
    // Each row breaks one rule and keeps the other values valid. A remove stage of kStageCount is
    // allowed, meaning that the fourth row fails for its install stage alone.
    const Case cases[] = {
        {"negative node", -1, 0, 5, 1.0},
        {"node past the last", 7, 0, 5, 1.0},
        {"remove before install", 4, 6, 5, 1.0},
        {"install past the stages", 4, kStageCount, kStageCount, 1.0},
        {"negative install", 4, -1, 5, 1.0},
        {"remove past the stages", 4, 0, kStageCount + 1, 1.0},
        {"stiffness not a number", 4, 0, 5, nan},
    };
    QXMesh mesh;
    LooseNodes(mesh, 3);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(mesh.SetNodalSpring(c.node, c.kx, 1.0, 0.0, 0.0, c.install, c.remove, 1));
        EXPECT_EQ(mesh.GetSpringCount(), 0);
    }
}

TEST(MeshRestraints, AMidsideNodeTakesTheRestraintOfItsEdgeEnds) {
    mesh_checks::LayeredSquare model;
    ASSERT_TRUE(model.made);
    QXMesh& mesh = model.mesh;
    const int a = model.At(0, 0), b = model.At(1, 0);
    // Lies halfway between a and b. It is handed to SetMidsideRestraint by number, together with
    // the two ends that name the edge.
    const int midside = mesh.AddNode(0.5, 0.0, true, true);
    ASSERT_GE(a, 0);
    ASSERT_GE(b, 0);
    struct Case {
        const char* name;
        int first_type;
        double first_dx;
        int last_type;
        bool set;
        int type;
        double dx;
    };
    // Each row gives the restraints of the two ends, then the expected return value, type and x
    // displacement. Two restrained ends give the first end's values, so x by 0.5 beside y becomes
    // x by 0.5.
    const Case cases[] = {
        {"restrained in x and free", kRestraintX, 0.5, kRestraintFree, true, kRestraintFree, 0.0},
        {"free and restrained in x", kRestraintFree, 0.0, kRestraintX, true, kRestraintFree, 0.0},
        {"both restrained", kRestraintX, 0.5, kRestraintY, true, kRestraintX, 0.5},
        {"fixed and restrained", kRestraintXY, -0.25, kRestraintX, true, kRestraintXY, -0.25},
        {"infinite-element node", kRestraintInfinite, 0.0, kRestraintX, false, kRestraintY, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Restrained in y before each case, so that a refusal shows as y left in place and a free
        // result has to be written by the call.
        ASSERT_TRUE(mesh.SetNodeRestraint(midside, kRestraintY, 0.0, 0.0, 0, false));
        ASSERT_TRUE(mesh.SetNodeRestraint(a, c.first_type, c.first_dx, 0.0, 0, false));
        ASSERT_TRUE(mesh.SetNodeRestraint(b, c.last_type, 0.0, 0.0, 0, false));
        EXPECT_EQ(mesh.SetMidsideRestraint(a, b, midside), c.set);
        double dx = 0.0, dy = 0.0;
        EXPECT_EQ(mesh.GetNodeRestraint(midside, dx, dy), c.type);
        EXPECT_EQ(dx, c.dx);
        EXPECT_FALSE(mesh.GetNode(midside)->HasStaging());
    }
    // No live edge between the two, or no such midside node: nothing changes.
    EXPECT_FALSE(mesh.SetMidsideRestraint(a, model.At(5, 5), midside));
    EXPECT_FALSE(mesh.SetMidsideRestraint(a, b, mesh.GetNodeCount()));
    // Still the y set for the last case, which was itself refused, so neither of the two calls
    // above has written to the node.
    EXPECT_EQ(mesh.GetRestraintType(midside), kRestraintY);
}

}  // namespace
