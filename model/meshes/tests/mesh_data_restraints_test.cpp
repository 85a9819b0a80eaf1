#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "model/meshes/mesh_data_transfer.h"
#include "model/meshes/tests/transfer_fixture.h"

namespace {

using transfer_test::NodeAt;
using transfer_test::NodesAlong;
using transfer_test::RestraintTypesAlong;
using transfer_test::Run;
using transfer_test::TransferModel;

// A restraint type on the nodes from a to b (a single node when they are
// the same point), in model coordinates relative to the origin.
struct Restraint {
    DPoint a, b;
    int type;
};

// The types expected from a to b on the new mesh: first at a, last at b,
// between on every node between.
struct Along {
    DPoint a, b;
    int first, between, last;
};

struct RestraintCase {
    const char* name;
    std::vector<DPoint> before;
    std::vector<Restraint> restraints;
    std::vector<DPoint> after;
    std::vector<Along> expected;
    int not_placed;
};

void Restrain(TransferModel& model, QXMesh& mesh, const Restraint& r) {
    if (r.a.x == r.b.x && r.a.y == r.b.y) {
        ASSERT_TRUE(mesh.SetNodeRestraint(NodeAt(mesh, model.At(r.a)), r.type, 0.0, 0.0, 255, true));
        return;
    }
    transfer_test::RestrainAlong(mesh, model.At(r.a), model.At(r.b), r.type);
}

// Draws the external boundary, meshes it, restrains, captures, draws the
// boundary again as the case has it, meshes finer and applies.
void RunRestraintCase(const RestraintCase& c, const DPoint& origin, bool quadratic) {
    TransferModel model(origin);
    CEntity* external = &model.Draw<CBound_External>(c.before);
    const std::unique_ptr<CStageMesh> old_mesh = model.Mesh(2, quadratic);
    for (const Restraint& r : c.restraints) Restrain(model, *old_mesh, r);
    ASSERT_TRUE(model.transfer.Capture(*old_mesh, 3));
    model.Remove(*external);
    model.Draw<CBound_External>(c.after);
    const std::unique_ptr<CStageMesh> mesh = model.Mesh(3, quadratic);
    const CMeshTransferReport report = model.transfer.Apply(*mesh, 3);
    EXPECT_EQ(report.restraints, c.not_placed);
    // The groundwater records follow the same segments.
    EXPECT_EQ(report.groundwater, c.not_placed);
    EXPECT_EQ(report.Total(), 2 * c.not_placed);
    for (const Along& e : c.expected) {
        SCOPED_TRACE(::testing::Message() << "from " << e.a.x << "," << e.a.y << " to " << e.b.x << "," << e.b.y);
        const std::vector<int> types = RestraintTypesAlong(*mesh, model.At(e.a), model.At(e.b));
        ASSERT_GE(types.size(), 3u);
        EXPECT_EQ(types, Run(e.first, e.between, e.last, types.size()));
    }
}

TEST(MeshDataRestraints, SplitJoinedAndReversedSegmentsKeepTheirRestraintsInPlace) {
    const std::vector<DPoint> box{{0, 0}, {20, 0}, {20, 10}, {0, 10}};
    const std::vector<DPoint> box_split{{0, 0}, {8, 0}, {20, 0}, {20, 10}, {0, 10}};
    const std::vector<DPoint> box_three{{0, 0}, {5, 0}, {15, 0}, {20, 0}, {20, 10}, {0, 10}};
    const Restraint bottom{{0, 0}, {20, 0}, 2};
    const Restraint right{{20, 0}, {20, 10}, 1};
    const RestraintCase cases[] = {
        {"kept as it was, finer",
         box,
         {{{0, 10}, {0, 0}, 0}, bottom, right, {{0, 0}, {0, 0}, 3}},
         box,
         {{{0, 0}, {20, 0}, 3, 2, 1}, {{20, 0}, {20, 10}, 1, 1, 1}, {{0, 10}, {0, 0}, 0, 0, 3}},
         0},
        {"split: the interior at the new vertex",
         box,
         {bottom, right, {{0, 0}, {0, 0}, 3}},
         box_split,
         {{{0, 0}, {8, 0}, 3, 2, 2}, {{8, 0}, {20, 0}, 2, 2, 1}},
         0},
        {"redrawn the other way round and split",
         box,
         {bottom, right, {{0, 0}, {0, 0}, 3}},
         {{0, 10}, {20, 10}, {20, 0}, {8, 0}, {0, 0}},
         {{{0, 0}, {8, 0}, 3, 2, 2}, {{8, 0}, {20, 0}, 2, 2, 1}, {{20, 0}, {20, 10}, 1, 1, 1}},
         0},
        {"joined: the ends' states and the longer piece's interior",
         box_split,
         {{{0, 0}, {8, 0}, 2}, {{8, 0}, {20, 0}, 1}, {{0, 0}, {0, 0}, 3}, {{20, 0}, {20, 0}, 3}},
         box,
         {{{0, 0}, {20, 0}, 3, 1, 3}},
         0},
        {"joined the other way round",
         box_split,
         {{{0, 0}, {8, 0}, 2}, {{8, 0}, {20, 0}, 1}, {{0, 0}, {0, 0}, 3}, {{20, 0}, {20, 0}, 3}},
         {{0, 10}, {20, 10}, {20, 0}, {0, 0}},
         {{{0, 0}, {20, 0}, 3, 1, 3}},
         0},
        {"an inner piece that differs along itself does not decide",
         box_three,
         {{{0, 0}, {5, 0}, 2}, {{5, 0}, {15, 0}, 3}, {{15, 0}, {20, 0}, 1}, {{5, 0}, {5, 0}, 2},
          {{15, 0}, {15, 0}, 2}},
         box,
         {{{0, 0}, {20, 0}, 2, 1, 1}},
         0},
        {"an inner piece the same throughout decides",
         box_three,
         {{{0, 0}, {5, 0}, 2}, {{5, 0}, {15, 0}, 3}, {{15, 0}, {20, 0}, 1}, {{5, 0}, {5, 0}, 3},
          {{15, 0}, {15, 0}, 3}},
         box,
         {{{0, 0}, {20, 0}, 2, 3, 1}},
         0},
        // The bottom covers the old bottom pieces at its start only, the top
        // the old top at its end only, the right side lies elsewhere: four
        // records placed nowhere, the new sides left fixed as the new mesh
        // made them, but for the corner that the left side kept.
        {"a segment covered at one end only gets nothing",
         box_split,
         {bottom, right},
         {{0, 0}, {24, 0}, {24, 10}, {0, 10}},
         {{{0, 0}, {24, 0}, 2, 3, 3}},
         4},
    };
    for (const DPoint& origin : {DPoint{0.0, 0.0}, DPoint{500000.0, 4500000.0}}) {
        for (const bool quadratic : {false, true}) {
            for (const RestraintCase& c : cases) {
                SCOPED_TRACE(::testing::Message() << c.name << " at " << origin.x << (quadratic ? ", T6" : ", T3"));
                RunRestraintCase(c, origin, quadratic);
            }
        }
    }
}

TEST(MeshDataRestraints, AStagedDisplacementOfOneNodeWinsOverItsSegment) {
    for (const DPoint& origin : {DPoint{0.0, 0.0}, DPoint{500000.0, 4500000.0}}) {
        SCOPED_TRACE(origin.x);
        TransferModel model(origin);
        CEntity* external = &model.Draw<CBound_External>({{0, 0}, {20, 0}, {20, 10}, {0, 10}});
        const std::unique_ptr<CStageMesh> old_mesh = model.Mesh(4);
        transfer_test::RestrainAlong(*old_mesh, model.At(0, 0), model.At(20, 0), kRestraintY);
        CStagedRestraint staging;
        staging.staged = 1;
        staging.factor1.Set(1, true, 0.25);
        // A node between the vertices now, a vertex of the new boundary.
        ASSERT_TRUE(old_mesh->SetNodeRestraintStaged(NodeAt(*old_mesh, model.At(10, 0)), kRestraintY, 0.0, -0.01,
                                                     staging));
        ASSERT_TRUE(model.transfer.Capture(*old_mesh, 3));
        ASSERT_EQ(model.transfer.GetNodeRestraints().size(), 1u);
        model.Remove(*external);
        model.Draw<CBound_External>({{0, 0}, {10, 0}, {20, 0}, {20, 10}, {0, 10}});
        const std::unique_ptr<CStageMesh> mesh = model.Mesh(3);
        EXPECT_EQ(model.transfer.Apply(*mesh, 3).Total(), 0);

        const int node = NodeAt(*mesh, model.At(10, 0));
        double dx = 0.0, dy = 0.0;
        EXPECT_EQ(mesh->GetNodeRestraint(node, dx, dy), kRestraintY);
        EXPECT_EQ(dy, -0.01);
        CStagedRestraint got;
        ASSERT_TRUE(mesh->GetNodeRestraintStaging(node, got));
        EXPECT_TRUE(got.IsEqual(staging));
        // Its neighbours took the segment's plain interior.
        const std::vector<int> nodes = NodesAlong(*mesh, model.At(0, 0), model.At(10, 0));
        ASSERT_GE(nodes.size(), 3u);
        EXPECT_FALSE(mesh->GetNodeRestraintStaging(nodes[nodes.size() - 2], got));
        EXPECT_EQ(transfer_test::RestraintTypeAt(*mesh, nodes[nodes.size() - 2]), kRestraintY);
        // The node records stay for the next apply.
        EXPECT_EQ(model.transfer.GetNodeRestraints().size(), 1u);
        EXPECT_TRUE(model.transfer.GetSegmentRestraints().empty());
    }
}

TEST(MeshDataRestraints, WithoutAnExternalBoundaryOnlyTheNodeRecordsAreApplied) {
    TransferModel model;
    CEntity* external = &model.Draw<CBound_External>({{0, 0}, {20, 0}, {20, 10}, {0, 10}});
    const std::unique_ptr<CStageMesh> old_mesh = model.Mesh(2);
    transfer_test::RestrainAlong(*old_mesh, {0, 0}, {20, 0}, kRestraintY);
    CStagedRestraint staging;
    staging.staged = 1;
    ASSERT_TRUE(old_mesh->SetNodeRestraintStaged(NodeAt(*old_mesh, {10, 0}), kRestraintY, 0.0, 0.5, staging));
    ASSERT_TRUE(model.transfer.Capture(*old_mesh, 2));
    // The new mesh made from the old boundary, which the model then lost.
    const std::unique_ptr<CStageMesh> mesh = model.Mesh(2);
    model.Remove(*external);
    const CMeshTransferReport report = model.transfer.Apply(*mesh, 2);
    EXPECT_EQ(report.restraints, 4);
    EXPECT_EQ(model.transfer.GetSegmentRestraints().size(), 4u);
    // The corner as the new mesh fixed it, not in y as the segments had it.
    EXPECT_EQ(transfer_test::RestraintTypeAt(*mesh, NodeAt(*mesh, {0, 0})), kRestraintXY);
    EXPECT_EQ(transfer_test::RestraintTypeAt(*mesh, NodeAt(*mesh, {10, 0})), kRestraintY);
}

}  // namespace
