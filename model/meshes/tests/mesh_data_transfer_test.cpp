#include "model/meshes/mesh_data_transfer.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <vector>

#include "model/meshes/tests/transfer_fixture.h"

namespace {

using transfer_test::NodeAt;
using transfer_test::TransferModel;

const std::vector<DPoint> kBox{{0, 0}, {20, 0}, {20, 10}, {0, 10}};
const std::vector<DPoint> kBox16{{0, 0}, {16, 0}, {16, 10}, {0, 10}};

// Some of everything on the mesh of a box `width` wide and 10 high: a staged
// displacement, a force, a spring, liners along the bottom and the right
// side, a moment and a hinge.
void LoadEverything(TransferModel& model, QXMesh& mesh, double width = 20.0) {
    CStagedRestraint staging;
    staging.staged = 1;
    ASSERT_TRUE(
        mesh.SetNodeRestraintStaged(NodeAt(mesh, model.At(width / 2, 0)), kRestraintY, 0.0, 0.1, staging));
    ASSERT_TRUE(mesh.SetNodalForce(NodeAt(mesh, model.At(0, 10)), 0, 1.0, 2.0));
    ASSERT_TRUE(mesh.SetNodalSpring(NodeAt(mesh, model.At(0, 10)), 1.0, 1.0, 0.0, 0.0, 0, kStageCount, 3));
    std::array<std::uint8_t, kStageCount> presence;
    presence.fill(1);
    ASSERT_TRUE(mesh.AddLinerAlongPath(model.At(0, 0), model.At(width, 0), 1, presence.data(), false));
    ASSERT_TRUE(mesh.AddLinerAlongPath(model.At(width, 0), model.At(width, 10), 1, presence.data(), false));
    CLinerMoment moment;
    moment.moment = 3.0;
    ASSERT_TRUE(mesh.AddLinerMomentAtPoint(model.At(width, 10), moment, true));
    CLinerHinge hinge;
    ASSERT_TRUE(mesh.AddLinerHingeAtPoint(model.At(0, 0), hinge, true));
}

// Counts by kind, for readable failures.
std::vector<int> Counts(const CMeshTransferReport& r) {
    return {r.restraints, r.groundwater, r.forces, r.springs, r.liners, r.moments, r.hinges};
}

TEST(MeshDataTransfer, WhatCouldNotBePlacedIsCountedByKind) {
    struct Case {
        const char* name;
        // The boundary the kept data came from, the one the new mesh was
        // made from, and the one the model has when the data is applied.
        std::vector<DPoint> captured, meshed, current;
        std::vector<int> not_placed;
        // Segment restraint records kept afterwards.
        std::size_t kept;
    };
    const Case cases[] = {
        {"nothing lost", kBox, kBox, kBox, {0, 0, 0, 0, 0, 0, 0}, 0},
        // The right and top sides match nothing and stay; the moment's
        // node is no longer a liner end, nor is there a node at all.
        {"a vertex moved", kBox, {{0, 0}, {20, 0}, {22, 12}, {0, 10}}, {{0, 0}, {20, 0}, {22, 12}, {0, 10}},
         {2, 2, 0, 0, 1, 1, 0}, 2},
        // Matched exactly, but the mesh has no node at the corners (16, 0)
        // and (16, 10) nor at (8, 0): the bottom, the right side and the top
        // are used up unplaced, and so are the node's displacement, the two
        // liners, the moment, and the hinge at what is now no liner end.
        {"matched where the mesh has no node", kBox16, kBox, kBox16, {3 + 1, 3, 0, 0, 2, 1, 1}, 0},
        // The split pieces meet at (8, 0), where the mesh has no node: the
        // bottom served both pieces and placed nothing, nor did its liner;
        // the hinge lost its liner end.
        {"split where the mesh has no node", kBox, kBox, {{0, 0}, {8, 0}, {20, 0}, {20, 10}, {0, 10}},
         {1, 1, 0, 0, 1, 0, 1}, 0},
    };
    for (const DPoint& origin : {DPoint{0.0, 0.0}, DPoint{500000.0, 4500000.0}}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(::testing::Message() << c.name << " at " << origin.x);
            TransferModel model(origin);
            CEntity* boundary = &model.Draw<CBound_External>(c.captured);
            const std::unique_ptr<CStageMesh> old_mesh = model.Mesh(2);
            LoadEverything(model, *old_mesh, c.captured[1].x);
            ASSERT_TRUE(model.transfer.Capture(*old_mesh, 3));
            model.Remove(*boundary);
            boundary = &model.Draw<CBound_External>(c.meshed);
            const std::unique_ptr<CStageMesh> mesh = model.Mesh(2);
            model.Remove(*boundary);
            model.Draw<CBound_External>(c.current);
            EXPECT_EQ(Counts(model.transfer.Apply(*mesh, 3)), c.not_placed);
            EXPECT_EQ(model.transfer.GetSegmentRestraints().size(), c.kept);
        }
    }
}

TEST(MeshDataTransfer, BadInputKeepsOrPlacesWhatItCanWithoutFailing) {
    TransferModel model;
    CEntity* boundary = &model.Draw<CBound_External>(kBox);
    const std::unique_ptr<CStageMesh> mesh = model.Mesh(2);
    LoadEverything(model, *mesh);

    // A mesh that was never made keeps nothing, and nothing goes onto it.
    CStageMesh empty(&model.manager);
    EXPECT_TRUE(model.transfer.Capture(empty, 3));
    EXPECT_TRUE(model.transfer.IsEmpty());
    ASSERT_TRUE(model.transfer.Capture(*mesh, 3));
    const CMeshTransferReport onto_empty = CMeshDataTransfer(model.transfer).Apply(empty, 3);
    EXPECT_EQ(Counts(onto_empty), (std::vector<int>{4 + 1, 4, 1, 1, 2, 1, 1}));
    EXPECT_EQ(empty.GetNodeCount(), 0);

    // Stage counts outside 1 to 305: nothing kept, nothing placed.
    for (const int stages : {0, -1, 306}) {
        SCOPED_TRACE(stages);
        CMeshDataTransfer copy(model.transfer);
        EXPECT_EQ(Counts(copy.Apply(*mesh, stages)), Counts(onto_empty));
        EXPECT_FALSE(copy.IsEmpty());
        EXPECT_FALSE(copy.Capture(*mesh, stages));
        EXPECT_TRUE(copy.IsEmpty());
    }

    // Without the entity manager no segment is walked; the node data stays.
    CMeshDataTransfer alone;
    ASSERT_TRUE(alone.Capture(*mesh, 3));
    EXPECT_TRUE(alone.GetSegmentRestraints().empty());
    EXPECT_TRUE(alone.GetLinerRecords().empty());
    EXPECT_EQ(alone.GetNodeRestraints().size(), 1u);
    EXPECT_EQ(alone.GetSprings().size(), 1u);

    // A boundary with a repeated vertex: its segment of no length carries
    // nothing and takes nothing.
    model.Remove(*boundary);
    model.Draw<CBound_External>({{0, 0}, {20, 0}, {20, 0}, {20, 10}, {0, 10}});
    const std::unique_ptr<CStageMesh> again = model.Mesh(2);
    EXPECT_EQ(Counts(model.transfer.Apply(*again, 3)), (std::vector<int>{0, 0, 0, 0, 0, 0, 0}));
    ASSERT_TRUE(model.transfer.Capture(*again, 3));
    EXPECT_EQ(model.transfer.GetSegmentRestraints().size(), 4u);
    EXPECT_EQ(model.transfer.GetLinerRecords().size(), 2u);
}

TEST(MeshDataTransfer, ClearEmptiesEveryKindOfRecord) {
    TransferModel model;
    model.Draw<CBound_External>(kBox);
    const std::unique_ptr<CStageMesh> mesh = model.Mesh(2);
    LoadEverything(model, *mesh);
    ASSERT_TRUE(model.transfer.Capture(*mesh, 300));
    const CMeshDataTransfer& t = model.transfer;
    EXPECT_EQ(std::vector<std::size_t>({t.GetSegmentRestraints().size(), t.GetGroundwaterRecords().size(),
                                        t.GetNodeRestraints().size(), t.GetNodalForces().size(),
                                        t.GetSprings().size(), t.GetLinerRecords().size(), t.GetLinerMoments().size(),
                                        t.GetLinerHinges().size()}),
              std::vector<std::size_t>({4, 4, 1, 1, 1, 2, 1, 1}));
    EXPECT_EQ(t.GetLinerRecords()[0].presence.size(), 300u);
    model.transfer.Clear();
    EXPECT_TRUE(model.transfer.IsEmpty());
    EXPECT_EQ(model.transfer.GetEntityManager(), &model.manager);
}

}  // namespace
