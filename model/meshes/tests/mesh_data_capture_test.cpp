/*
 * Tests what CMeshDataTransfer takes from a mesh: restraint and groundwater records per boundary
 * segment, and restraints, springs and forces of single nodes. Each test draws boundaries in a
 * TransferModel, meshes them and then captures; states are set on the mesh itself, so they must be
 * in place before the capture. The first two tests call CaptureSegmentRestraint for one pair of
 * nodes, while the others capture a whole mesh and count or read the records.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "model/meshes/mesh_data_transfer.h"
#include "model/meshes/tests/transfer_fixture.h"

namespace {

using transfer_test::NodeAt;
using transfer_test::TransferModel;

// The second origin tests finding nodes by position at large coordinates: near 4500000
// neighbouring doubles are about 1e-9 apart, against about 2e-15 near 10, so a comparison that is
// too tight fails there first.
const DPoint kOrigins[] = {{0.0, 0.0}, {500000.0, 4500000.0}};

CRestraintState State(int type, double dx = 0.0, double dy = 0.0) {
    CRestraintState s;
    s.type = type;
    s.dx = dx;
    s.dy = dy;
    return s;
}

// A failing ASSERT ends only this helper; the calling test records the failure and goes on.
void SetState(QXMesh& mesh, int node, const CRestraintState& s) {
    ASSERT_TRUE(mesh.SetNodeRestraint(node, s.type, s.dx, s.dy, 255, false));
}

// A quadrilateral whose sides are vertical, horizontal and inclined, each one
// mesh edge long, with a material boundary across it.
struct SidesModel : TransferModel {
    // The points at mid-height, (0, 5) and (11, 5), are vertices of the external boundary as well,
    // so the material boundary ends on drawn vertices and both of its ends have nodes.
    explicit SidesModel(DPoint origin_at) : TransferModel(origin_at) {
        Draw<CBound_External>({{0, 0}, {10, 0}, {11, 5}, {12, 10}, {0, 10}, {0, 5}});
        Draw<CBound_Material>({{0, 5}, {11, 5}});
        // With one division per segment the two end nodes are neighbours, so no node between them
        // can supply the interior state and it has to be chosen from the ends.
        mesh = Mesh(1);
    }
    std::unique_ptr<CStageMesh> mesh;
};

TEST(MeshDataCapture, TheInteriorOfATwoNodeSegmentFollowsItsBoundaryAndItsEnds) {
    struct Case {
        const char* name;
        DPoint a, b;
        int type;
        CRestraintState start, end;
        // The type expected for the interior. Compared with the start's type, it also tells which
        // end the displacement must come from.
        int interior;
    };
    const DPoint left{0, 5}, left_bottom{0, 0}, right_bottom{10, 0}, right_middle{11, 5};
    // Swapping the ends must not matter on upright and level sides: types 1 and 2 give 1 on the
    // vertical side and 2 on the horizontal one, in either order. The inclined side takes the
    // start's. In these rows type 0 gives way to the other end, and types 3 and 4 win over 1 or 2.
    // The material boundary keeps a state only when both ends agree.
    const Case cases[] = {
        {"vertical: the start's x", left, left_bottom, kTypeExternal, State(1), State(2), 1},
        {"horizontal: the end's y", left_bottom, right_bottom, kTypeExternal, State(1), State(2), 2},
        {"inclined: the start's", right_bottom, right_middle, kTypeExternal, State(1), State(2), 1},
        {"vertical: the end's x", left, left_bottom, kTypeExternal, State(2), State(1), 1},
        {"horizontal: the start's y", left_bottom, right_bottom, kTypeExternal, State(2), State(1), 2},
        {"a free start takes the end", left_bottom, right_bottom, kTypeExternal, State(0), State(1), 1},
        {"a free end takes the start", left_bottom, right_bottom, kTypeExternal, State(1), State(0), 1},
        {"fixed both ways at the start", left_bottom, right_bottom, kTypeExternal, State(3), State(1), 3},
        {"fixed both ways at the end", left_bottom, right_bottom, kTypeExternal, State(2), State(3), 3},
        {"a displacement at the end: the start", left_bottom, right_bottom, kTypeExternal, State(2),
         State(1, 0.01), 2},
        {"an infinite-element start", left, left_bottom, kTypeExternal, State(4), State(2), 4},
        {"identical ends", left_bottom, right_bottom, kTypeExternal, State(1), State(1), 1},
        {"a material boundary with differing ends: free", left, right_middle, kTypeMaterial, State(1), State(3), 0},
        {"a material boundary with identical ends", left, right_middle, kTypeMaterial, State(2), State(2), 2},
    };
    for (const DPoint& origin : kOrigins) {
        SidesModel model(origin);
        QXMesh& mesh = *model.mesh;
        for (const Case& c : cases) {
            SCOPED_TRACE(::testing::Message() << c.name << " at " << origin.x);
            const int n1 = NodeAt(mesh, model.At(c.a)), n2 = NodeAt(mesh, model.At(c.b));
            // The mesh is shared by all the rows, so both ends are set anew each time to replace
            // what the row before left there.
            SetState(mesh, n1, c.start);
            SetState(mesh, n2, c.end);
            CSegmentRestraintRecord record;
            ASSERT_TRUE(CMeshDataTransfer::CaptureSegmentRestraint(record, mesh, c.type, n1, n2));
            EXPECT_EQ(record.start_state.type, c.start.type);
            EXPECT_EQ(record.end_state.type, c.end.type);
            EXPECT_EQ(record.interior.type, c.interior);
            // Shows which end was copied. In the row with 0.01 at the end, the interior type 2
            // equals the start's, so dx must be 0.0 and not 0.01.
            EXPECT_EQ(record.interior.dx, c.interior == c.start.type ? c.start.dx : c.end.dx);
        }
        // Not a boundary of that kind between the nodes: nothing kept.
        CSegmentRestraintRecord record;
        // These two nodes are joined by the material boundary, but the external type is asked for.
        const int n1 = NodeAt(mesh, model.At(left)), n2 = NodeAt(mesh, model.At(right_middle));
        EXPECT_FALSE(CMeshDataTransfer::CaptureSegmentRestraint(record, mesh, kTypeExternal, n1, n2));
    }
}

TEST(MeshDataCapture, ALongerPathKeepsTheStateOfTheNodeAfterItsStart) {
    for (const bool quadratic : {false, true}) {
        SCOPED_TRACE(quadratic ? "6-noded" : "3-noded");
        TransferModel model;
        model.Draw<CBound_External>({{0, 0}, {12, 0}, {12, 12}, {0, 12}});
        const std::unique_ptr<CStageMesh> mesh = model.Mesh(3, quadratic);
        const std::vector<int> nodes = transfer_test::NodesAlong(*mesh, {0, 0}, {12, 0});
        // Three divisions of the side give 4 corner nodes; 6-noded elements add a midside node on
        // each edge, which makes 7.
        ASSERT_EQ(nodes.size(), quadratic ? 7u : 4u);
        SetState(*mesh, nodes[0], State(3));
        // The three first nodes get different states, so a type of 2 with dy -0.5 can come from
        // the second node alone. In the 6-noded mesh that node is a midside one.
        SetState(*mesh, nodes[1], State(2, 0.0, -0.5));
        SetState(*mesh, nodes[2], State(1));
        CSegmentRestraintRecord record;
        ASSERT_TRUE(CMeshDataTransfer::CaptureSegmentRestraint(record, *mesh, kTypeExternal, nodes.front(),
                                                               nodes.back()));
        EXPECT_EQ(record.interior.type, 2);
        EXPECT_EQ(record.interior.dy, -0.5);
    }
}

// One record per segment that joins two nodes, whatever it holds.
TEST(MeshDataCapture, SegmentRecordsFollowTheBoundariesSegments) {
    for (const DPoint& origin : kOrigins) {
        SCOPED_TRACE(origin.x);
        TransferModel model(origin);
        // Closed: 8 segments; open: 2; the excavation's top side lies on the
        // external boundary and has no record of its own.
        auto& external = model.Draw<CBound_External>(
            {{0, 0}, {30, 0}, {30, 5}, {30, 20}, {20, 20}, {10, 20}, {0, 20}, {0, 5}});
        model.Draw<CBound_Excavation>({{10, 20}, {15, 12}, {20, 20}});
        model.Draw<CBound_Material>({{0, 5}, {15, 6}, {30, 5}});
        const std::unique_ptr<CStageMesh> mesh = model.Mesh(2);
        ASSERT_TRUE(model.transfer.Capture(*mesh, 3));
        EXPECT_EQ(model.transfer.GetSegmentRestraints().size(), 8u + 2u + 2u);
        EXPECT_EQ(model.transfer.GetGroundwaterRecords().size(), 8u + 2u + 2u);
        int on_top = 0;
        for (const CSegmentRestraintRecord& r : model.transfer.GetSegmentRestraints()) {
            // The external boundary and the closing side of the excavation both run from (20, 20)
            // to (10, 20), so a second record for the shared side would be counted here too.
            on_top += r.start.is_equal(model.At(20, 20)) && r.end.is_equal(model.At(10, 20));
        }
        EXPECT_EQ(on_top, 1);
        // A vertex moved since the mesh was made has no node: its two
        // segments are not kept.
        external.set_vertex(3, model.At(31, 21).x, model.At(31, 21).y);
        // Vertex 3, counted from 0, was (30, 20), shared by the segments from (30, 5) and to (20,
        // 20). The mesh is not made again. A second capture replaces the earlier records instead
        // of adding to them: 12 less 2 leaves 10.
        ASSERT_TRUE(model.transfer.Capture(*mesh, 3));
        EXPECT_EQ(model.transfer.GetSegmentRestraints().size(), 10u);
        EXPECT_EQ(model.transfer.GetGroundwaterRecords().size(), 10u);
    }
}

TEST(MeshDataCapture, NodeDataIsKeptFromBoundaryNodesOnlyAndWithoutAnExternalBoundaryToo) {
    TransferModel model;
    auto& external = model.Draw<CBound_External>({{0, 0}, {20, 0}, {20, 20}, {0, 20}});
    const std::unique_ptr<CStageMesh> mesh = model.Mesh(4);
    int interior = -1;
    // Stops at the first node that is not on a boundary. If there is none, interior stays -1 and
    // the assertion below ends the test.
    for (int i = kFirstMeshNode; i < mesh->GetNodeCount() && interior < 0; ++i) {
        if (!mesh->IsBoundaryNode(i)) interior = i;
    }
    ASSERT_GE(interior, kFirstMeshNode);
    const int corner = NodeAt(*mesh, {20, 20}), side = NodeAt(*mesh, {10, 0});
    CStagedRestraint staging;
    staging.staged = 1;
    staging.factor1.Set(2, true, 0.5);
    // The same data goes on a boundary node and an interior one, so a count of one restraint and
    // one spring proves that the interior node was left out.
    for (const int node : {side, interior}) {
        ASSERT_TRUE(mesh->SetNodeRestraintStaged(node, 1, 0.02, 0.0, staging));
        ASSERT_TRUE(mesh->SetNodalSpring(node, 1e5, 2e5, 1.0, 2.0, 1, 4, 7));
        // The y force is 2.0 at stages 0 to 2 and 5.0 from stage 3 on, while the x force stays
        // 1.0: two runs for fy and one for fx.
        for (int s = 0; s < kStageCount; ++s) ASSERT_TRUE(mesh->SetNodalForce(node, s, 1.0, s < 3 ? 2.0 : 5.0));
    }
    // The corner gets forces but no restraint or spring, hence two force records against one of
    // each other kind.
    for (int s = 0; s < kStageCount; ++s) ASSERT_TRUE(mesh->SetNodalForce(corner, s, -3.0, 4.0));

    // Used both with the external boundary drawn and after its removal, as the node records must
    // be the same in both cases.
    const auto check = [&](const CMeshDataTransfer& transfer) {
        ASSERT_EQ(transfer.GetNodeRestraints().size(), 1u);
        EXPECT_TRUE(transfer.GetNodeRestraints()[0].position.is_equal({10, 0}));
        // The factor was set at stage 2 and is read at stage 7: it must hold for later stages,
        // even past the 5 stages captured.
        EXPECT_EQ(*transfer.GetNodeRestraints()[0].state.staging.factor1.GetAt(7), 0.5);
        ASSERT_EQ(transfer.GetSprings().size(), 1u);
        const CSpringRecord& spring = transfer.GetSprings()[0];
        EXPECT_EQ(std::vector<double>({spring.kx, spring.ky, spring.fx, spring.fy}),
                  std::vector<double>({1e5, 2e5, 1.0, 2.0}));
        EXPECT_EQ(spring.install_stage, 1);
        EXPECT_EQ(spring.remove_stage, 4);
        // In node order: the side's node before the corner's.
        ASSERT_EQ(transfer.GetNodalForces().size(), 2u);
        for (const CNodalForceRecord& f : transfer.GetNodalForces()) {
            const bool at_side = f.position.is_equal({10, 0});
            EXPECT_EQ(f.fx.GetRunCount(), 1);
            EXPECT_EQ(f.fy.GetRunCount(), at_side ? 2 : 1);
            if (at_side) {
                // Runs are numbered from 0, so run 1 is the one with 5.0.
                EXPECT_EQ(f.fy.GetRunFirstStage(1), 3);
                EXPECT_EQ(*f.fy.GetAt(2), 2.0);
                EXPECT_EQ(*f.fy.GetAt(3), 5.0);
            } else {
                EXPECT_EQ(*f.fx.GetAt(0), -3.0);
            }
        }
    };
    ASSERT_TRUE(model.transfer.Capture(*mesh, 5));
    EXPECT_EQ(model.transfer.GetSegmentRestraints().size(), 4u);
    check(model.transfer);
    // A change after the model's last stage is not looked at.
    ASSERT_TRUE(model.transfer.Capture(*mesh, 3));
    // With 3 stages the capture looks at stages 0 to 2, where fy is 2.0 throughout; the step to
    // 5.0 at stage 3 falls outside.
    for (const CNodalForceRecord& f : model.transfer.GetNodalForces()) EXPECT_EQ(f.fy.GetRunCount(), 1);

    // Only the drawn boundary goes; the mesh is untouched and still knows its boundary nodes.
    // Segment records follow the drawn boundaries and drop from 4 to none, while the node records
    // stay.
    model.Remove(external);
    ASSERT_TRUE(model.transfer.Capture(*mesh, 5));
    EXPECT_TRUE(model.transfer.GetSegmentRestraints().empty());
    EXPECT_TRUE(model.transfer.GetGroundwaterRecords().empty());
    check(model.transfer);
}

}  // namespace
