#include <algorithm>
#include <array>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "mesh/generator/mesh.h"
#include "mesh/generator/tests/joint_fixtures.h"
#include "mesh/generator/tests/layered_square.h"

namespace {

using mesh_checks::LayeredSquare;

bool PresentNowhere(const CMeshLinerElement& liner) {
    return std::all_of(liner.presence.begin(), liner.presence.end(), [](std::uint8_t p) { return p == 0; });
}

// Presence by a rule over the stages.
template <class Rule>
bool PresenceIs(const CMeshLinerElement& liner, Rule rule) {
    for (int s = 0; s < kStageCount; ++s) {
        if ((liner.presence[std::size_t(s)] != 0) != rule(s)) return false;
    }
    return true;
}

class MeshLinersTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(model.made) << model.mesh.GetErrorText(); }
    // An edge inside the lower half, away from every boundary.
    std::pair<int, int> LowerInteriorEdge() {
        QXMesh& mesh = model.mesh;
        for (int n = kFirstMeshNode; n < mesh.GetNodeCount(); ++n) {
            if (mesh.IsBoundaryNode(n)) continue;
            auto walk = mesh.Neighbours(n);
            int other = -1;
            while (walk.Next(other)) {
                if (!mesh.IsBoundaryNode(other) && mesh.GetNode(n)->y() < 4 && mesh.GetNode(other)->y() < 4)
                    return {n, other};
            }
        }
        return {-1, -1};
    }
    LayeredSquare model;
};

TEST_F(MeshLinersTest, InstallingWhereBothSidesAreGoneLeavesTheLinerNowhere) {
    QXMesh& mesh = model.mesh;
    const auto [a, b] = LowerInteriorEdge();
    ASSERT_GE(a, 0);
    mesh_checks::ExcavateWhere(mesh, [&](const DPoint& c) { return model.Below(c); }, 2);
    ASSERT_EQ(mesh.SetLinerElement(a, b, 3, 0, -1, false), 1);
    // Present until the ground on both sides goes.
    EXPECT_TRUE(PresenceIs(*mesh.GetLinerElement(0), [](int s) { return s < 2; }));

    EXPECT_EQ(mesh.InstallLinerElementAtStage(b, a, 3), 0);  // either order
    EXPECT_TRUE(PresentNowhere(*mesh.GetLinerElement(0)));
    // Absent everywhere, it still uses its property for any stage.
    EXPECT_TRUE(mesh.IsLinerPropertyUsed(3, -1));
    EXPECT_FALSE(mesh.IsLinerPropertyUsed(3, 0));
    EXPECT_FALSE(mesh.IsLinerPropertyUsed(4, -1));
    // The one-pass collection gives the same answers for every property.
    const auto collected_as_asked = [&](int stage) {
        const std::vector<char> used = mesh.UsedLinerProperties(6, stage);
        for (int p = 0; p < 6; ++p)
            if (bool(used[std::size_t(p)]) != mesh.IsLinerPropertyUsed(p, stage)) return false;
        return used.size() == 6;
    };
    EXPECT_TRUE(collected_as_asked(-1));
    EXPECT_TRUE(collected_as_asked(0));

    EXPECT_EQ(mesh.InstallLinerElementAtStage(a, b, 1), 1);
    EXPECT_TRUE(PresenceIs(*mesh.GetLinerElement(0), [](int s) { return s == 1; }));
    EXPECT_TRUE(mesh.IsLinerPropertyUsed(3, 1));
    EXPECT_TRUE(collected_as_asked(1));
    EXPECT_TRUE(collected_as_asked(kStageCount)) << "past the stages nothing is used";

    // Without automatic removal the ground does not matter.
    mesh.SetAutoLinerRemoval(false);
    EXPECT_EQ(mesh.InstallLinerElementAtStage(a, b, 3), 1);
    EXPECT_TRUE(PresenceIs(*mesh.GetLinerElement(0), [](int s) { return s >= 3; }));
}

TEST_F(MeshLinersTest, ALinerOnTheExternalBoundaryIsNeverRemoved) {
    QXMesh& mesh = model.mesh;
    const int a = model.At(3, 0), b = model.At(4, 0);
    mesh_checks::ExcavateWhere(mesh, [](const DPoint&) { return true; }, 2);
    ASSERT_EQ(mesh.SetLinerElement(a, b, 1, 1, -1, false), 1);
    mesh.ApplyLinerRemovalAfterMaterialChange();
    mesh.ApplyLinerRemovalAtStage(5);
    EXPECT_TRUE(PresenceIs(*mesh.GetLinerElement(0), [](int s) { return s >= 1; }));
    CMeshElement *left = nullptr, *right = nullptr;
    ASSERT_TRUE(mesh.GetLinerEdgeElements(0, left, right));
    ASSERT_NE(left, nullptr);
    EXPECT_FALSE(left->outside);
    EXPECT_TRUE(right == nullptr || right->outside);
}

TEST_F(MeshLinersTest, ClearingTheMeshForgetsItsLiners) {
    QXMesh& mesh = model.mesh;
    ASSERT_EQ(mesh.SetLinerElement(model.At(3, 5), model.At(4, 5), 2, 0, -1, false), 1);
    ASSERT_EQ(mesh.SetLinerElement(model.At(0, 0), model.At(10, 10), 2, 0, -1, true), -1);  // no edge: pending
    ASSERT_EQ(mesh.GetPendingLinerCount(), 1);
    mesh.ClearMesh();
    EXPECT_EQ(mesh.GetLinerElementCount(), 0);
    EXPECT_EQ(mesh.GetPendingLinerCount(), 0);
    EXPECT_FALSE(mesh.IsLinerPropertyUsed(2, -1));
}

TEST_F(MeshLinersTest, ReversingSwapsTheEndsTheBaseNodesAndTheSides) {
    QXMesh& mesh = model.mesh;
    const int a = model.At(3, 5), b = model.At(4, 5);
    ASSERT_EQ(mesh.SetLinerElement(a, b, 2, 0, -1, false), 1);
    CMeshElement *left = nullptr, *right = nullptr;
    mesh.GetLinerEdgeElements(0, left, right);
    // The left element is the one above the line walked from a to b.
    EXPECT_GT(mesh_checks::Centroid(mesh, left).y, 5);
    EXPECT_LT(mesh_checks::Centroid(mesh, right).y, 5);

    ASSERT_TRUE(mesh.ReverseLinerElement(a, b));
    const CMeshLinerElement& liner = *mesh.GetLinerElement(0);
    EXPECT_EQ(std::make_pair(liner.first_node, liner.last_node), std::make_pair(b, a));
    EXPECT_EQ(std::make_pair(liner.first_base, liner.last_base), std::make_pair(b, a));
    CMeshElement *left2 = nullptr, *right2 = nullptr;
    mesh.GetLinerEdgeElements(0, left2, right2);
    EXPECT_EQ(left2, right);
    EXPECT_EQ(right2, left);
    EXPECT_TRUE(mesh.ReverseLinerElement(a, b));  // found in either order
    EXPECT_EQ(mesh.GetLinerElement(0)->first_base, a);
}

TEST_F(MeshLinersTest, SidesOfAPathFollowTheExcavationOfOneSide) {
    // Above the line is the left of the walk from x 2 to x 3 along y 5.
    QXMesh& mesh = model.mesh;
    mesh_checks::ExcavateWhere(mesh, [&](const DPoint& c) { return model.Above(c); }, 3);
    int side = 0;
    ASSERT_TRUE(mesh.FindMaterialSideOfPath({2, 5}, {3, 5}, side));
    EXPECT_EQ(side, 1);
    const int a = model.At(2, 5), b = model.At(3, 5);
    EXPECT_EQ(mesh.GetExposedSides(a, b, 3), 2);
    EXPECT_EQ(mesh.GetExposedSides(b, a, 3), 1);  // walked the other way round
    EXPECT_EQ(mesh.GetExposedSides(a, b, 2), 0);
    // On the external boundary the outside counts as open.
    EXPECT_EQ(mesh.GetExposedSides(model.At(3, 0), model.At(4, 0), 0), 1);
    EXPECT_EQ(mesh.GetExposedSides(a, model.At(10, 10), 0), -1);  // no edge
    EXPECT_EQ(mesh.GetExposedSides(a, b, kStageCount), -1);
    // The ground is on the left of the external boundary walked counter-clockwise.
    ASSERT_TRUE(mesh.FindMaterialSideOfPath({6, 0}, {7, 0}, side));
    EXPECT_EQ(side, 2);
    // Both sides always hold material: no stage tells a side.
    const auto [p0, p1] = LowerInteriorEdge();
    const CMeshNode* n0 = mesh.GetNode(p0);
    const CMeshNode* n1 = mesh.GetNode(p1);
    EXPECT_FALSE(mesh.FindMaterialSideOfPath({n0->x(), n0->y()}, {n1->x(), n1->y()}, side));
    EXPECT_FALSE(mesh.FindMaterialSideOfPath({20, 20}, {3, 5}, side));

    std::vector<CMeshEdge*> edges;
    std::vector<int> firsts, lasts;
    int p = a, q = b;
    EXPECT_EQ(mesh.GetPathExposureAtStage(p, q, 2, edges, firsts, lasts), 3);
    EXPECT_EQ(edges.size(), 1u);
    EXPECT_EQ(mesh.GetPathExposureAtStage(p, q, 3, edges, firsts, lasts), 1);
}

TEST(MeshLiners, ALinerOnAJointFaceTakesTheCopiesNodes) {
    mesh_checks::JointCrossedSquare model;
    ASSERT_TRUE(model.made);
    QXMesh& mesh = model.mesh;
    const int a = mesh.FindNodeAt(3, 5, kFirstMeshNode, -1.0), b = mesh.FindNodeAt(4, 5, kFirstMeshNode, -1.0);
    int p = a, q = b;
    ASSERT_TRUE(mesh.FindEdgeBetweenNodes(p, q));
    ASSERT_NE(p, a);
    ASSERT_EQ(mesh.SetLinerElement(a, b, 5, 0, 12, false), 1);
    const CMeshLinerElement& liner = *mesh.GetLinerElement(0);
    EXPECT_EQ(std::make_pair(liner.first_node, liner.last_node), std::make_pair(p, q));
    EXPECT_EQ(std::make_pair(liner.first_base, liner.last_base), std::make_pair(p, q));
    CMeshElement *left = nullptr, *right = nullptr;
    mesh.GetLinerEdgeElements(0, left, right);
    EXPECT_TRUE(left != nullptr || right != nullptr);
    // The masters find it again, and through their copies so does the base lookup.
    EXPECT_TRUE(mesh.SetLinerElementProperty(a, b, 6));
    int found = -1;
    bool reversed = true;
    EXPECT_TRUE(mesh.FindLinerBetweenNodes(a, b, 0, found, reversed));
    EXPECT_EQ(found, 0);
    EXPECT_FALSE(reversed);
    EXPECT_TRUE(mesh.FindLinerBetweenNodes(q, p, 0, found, reversed));
    EXPECT_TRUE(reversed);
    EXPECT_EQ(mesh.FindLinerByNumber(12), 0);
}

TEST_F(MeshLinersTest, ReaderRowsAreSetPendingOrRefused) {
    QXMesh& mesh = model.mesh;
    const int a = model.At(3, 5), b = model.At(4, 5), c = model.At(5, 5);
    const int far = model.At(10, 10);
    // No live edge between a and far: the row waits when asked to.
    EXPECT_EQ(mesh.SetLinerElement(a, far, 2, 1, 40, false), -1);
    EXPECT_EQ(mesh.GetPendingLinerCount(), 0);
    EXPECT_EQ(mesh.SetLinerElement(a, far, 2, 1, 40, true), -1);
    EXPECT_EQ(mesh.SetLinerElement(b, far, 2, 1, 41, true), -1);
    ASSERT_EQ(mesh.GetPendingLinerCount(), 2);
    EXPECT_EQ(mesh.GetLinerElementCount(), 0);

    struct Case {
        const char* name;
        int first, last, property, stage;
    };
    const Case refused[] = {
        {"property 0", a, b, 0, 0},
        {"property past the composite table", a, b, 41, 0},
        {"negative stage", a, b, 1, -1},
        {"stage past the last", a, b, 1, kStageCount},
        {"a node outside the mesh", a, mesh.GetNodeCount(), 1, 0},
        {"one node twice", a, a, 1, 0},
    };
    for (const Case& r : refused) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(mesh.SetLinerElement(r.first, r.last, r.property, r.stage, -1, true), -1);
        EXPECT_EQ(mesh.AppendLinerElement(r.first, r.last, r.property, false, nullptr, r.stage, -1), -1);
        EXPECT_EQ(mesh.GetLinerElementCount(), 0);
    }
    EXPECT_EQ(mesh.GetPendingLinerCount(), 2);

    // Twice on one edge, the second time given backwards: one liner, updated.
    ASSERT_EQ(mesh.SetLinerElement(a, b, 2, 0, -1, false), 1);
    ASSERT_EQ(mesh.SetLinerElement(b, a, 7, 4, -1, false), 1);
    EXPECT_EQ(mesh.GetLinerElement(0)->property, 7);
    EXPECT_TRUE(PresenceIs(*mesh.GetLinerElement(0), [](int s) { return s >= 4; }));
    EXPECT_FALSE(mesh.SetLinerElementProperty(a, b, 41));
    EXPECT_FALSE(mesh.RemoveLinerElementFromStage(a, b, kStageCount));
    EXPECT_EQ(mesh.InstallLinerElementAtStage(a, b, -1), -1);
    EXPECT_EQ(mesh.InstallLinerElementAtStage(a, far, 2), -1);
    EXPECT_FALSE(mesh.SetLinerInstallStage(5, 1));
    EXPECT_FALSE(mesh.ClearLinerPresenceFrom(0, kStageCount));
    EXPECT_TRUE(PresenceIs(*mesh.GetLinerElement(0), [](int s) { return s >= 4; }));

    // The changed-node row of the first pending pair makes its liner; the
    // second pair's row never comes and it keeps waiting.
    EXPECT_FALSE(mesh.ReplaceLinerNodes(a, far, b, c));
    ASSERT_EQ(mesh.GetLinerElementCount(), 2);
    const CMeshLinerElement& made = *mesh.GetLinerElement(1);
    EXPECT_EQ(made.number, 40);
    EXPECT_EQ(std::make_pair(made.first_node, made.last_node), std::make_pair(b, c));
    EXPECT_TRUE(PresenceIs(made, [](int s) { return s >= 1; }));
    int cf = 0, cl = 0, sf = 0, sl = 0;
    ASSERT_TRUE(mesh.GetChangedBeamNodes(1, cf, cl, sf, sl));
    EXPECT_EQ(std::vector<int>({cf, cl, sf, sl}), std::vector<int>({b, c, a, far}));
    EXPECT_FALSE(mesh.GetChangedBeamNodes(0, cf, cl, sf, sl));
    EXPECT_EQ(mesh.GetPendingLinerCount(), 2);
    mesh.ClearPendingLiners();
    EXPECT_EQ(mesh.GetPendingLinerCount(), 0);
    EXPECT_FALSE(mesh.ReplaceLinerNodes(b, far, a, b));
    EXPECT_EQ(mesh.GetLinerElementCount(), 2);

    // A liner's own changed-node row: in its order only.
    EXPECT_FALSE(mesh.ReplaceLinerNodes(c, b, a, b));
    EXPECT_EQ(mesh.GetLinerElement(1)->first_node, b);
    EXPECT_TRUE(mesh.ReplaceLinerNodes(b, c, c, model.At(6, 5)));
    EXPECT_EQ(mesh.GetLinerElement(1)->first_base, c);
    mesh.RestoreChangedBeamNodes();
    EXPECT_EQ(std::make_pair(mesh.GetLinerElement(1)->first_node, mesh.GetLinerElement(1)->last_node),
              std::make_pair(b, c));

    // By number.
    EXPECT_TRUE(mesh.SetLinerPresence(40, 0, true, false));
    EXPECT_TRUE(PresenceIs(*mesh.GetLinerElement(1), [](int s) { return s >= 0; }));
    EXPECT_TRUE(mesh.SetLinerPresence(40, 9, false, true));
    EXPECT_TRUE(PresenceIs(*mesh.GetLinerElement(1), [](int s) { return s < 9; }));
    EXPECT_FALSE(mesh.SetLinerPresence(77, 1, true, false));
    EXPECT_FALSE(mesh.SetLinerPresence(40, kStageCount, true, false));

    EXPECT_TRUE(mesh.DeleteLinerElement(b, a));
    EXPECT_EQ(mesh.GetLinerElementCount(), 1);
    EXPECT_EQ(mesh.FindLinerByNumber(40), 0);
    EXPECT_FALSE(mesh.DeleteLinerElement(b, a));
    mesh.ClearLinerData();
    EXPECT_EQ(mesh.GetLinerElementCount(), 0);
}

TEST_F(MeshLinersTest, LinersAlongAPathTakeThePresenceTheGroundAllows) {
    QXMesh& mesh = model.mesh;
    mesh_checks::ExcavateWhere(mesh, [&](const DPoint& c) { return model.Above(c) || model.Below(c); }, 6);
    std::array<std::uint8_t, kStageCount> presence{};
    std::fill(presence.begin() + 2, presence.end(), std::uint8_t(1));
    ASSERT_TRUE(mesh.AddLinerAlongPath({2, 5}, {6, 5}, 4, presence.data(), true));
    ASSERT_EQ(mesh.GetLinerElementCount(), 4);
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const CMeshLinerElement& liner = *mesh.GetLinerElement(i);
        // Turned round: each runs from the path's later node to its earlier one.
        EXPECT_EQ(liner.first_node, model.At(3 + i, 5));
        EXPECT_EQ(liner.last_node, model.At(2 + i, 5));
        EXPECT_EQ(liner.number, -1);
        EXPECT_TRUE(PresenceIs(liner, [](int s) { return s >= 2 && s < 6; }));
    }
    EXPECT_FALSE(mesh.AddLinerAlongPath({2, 5}, {6, 6}, 4, presence.data(), false));  // off the line
    EXPECT_FALSE(mesh.AddLinerAlongPath({2, 5}, {2.5, 5}, 4, presence.data(), false));  // no node
    EXPECT_FALSE(mesh.AddLinerAlongPath({2, 5}, {6, 5}, 4, nullptr, false));
    EXPECT_EQ(mesh.GetLinerElementCount(), 4);
}

TEST_F(MeshLinersTest, IndexedLookupsAnswerAsAScanOfTheLiners) {
    QXMesh& mesh = model.mesh;
    std::vector<std::pair<int, int>> edges;
    for (int n = kFirstMeshNode; n < mesh.GetNodeCount(); ++n) {
        auto walk = mesh.Neighbours(n);
        int other = -1;
        while (walk.Next(other)) {
            if (other > n && other >= kFirstMeshNode) edges.emplace_back(n, other);
        }
    }
    std::mt19937 random(5);
    auto pick = [&] { return edges[random() % edges.size()]; };
    auto scan = [&](int a, int b) {
        for (int i = 0; i < mesh.GetLinerElementCount(); ++i) {
            const CMeshLinerElement& l = *mesh.GetLinerElement(i);
            if ((l.first_node == a && l.last_node == b) || (l.first_node == b && l.last_node == a)) return i;
        }
        return -1;
    };
    for (int step = 0; step < 400; ++step) {
        const auto [a, b] = pick();
        switch (random() % 5) {
        case 0: mesh.AppendLinerElement(a, b, 1, false, nullptr, 0, int(random() % 50)); break;
        case 1: mesh.DeleteLinerElement(a, b); break;
        case 2: mesh.ReverseLinerElement(a, b); break;
        case 3:
            if (CMeshLinerElement* l = mesh.EditLinerElement(int(random() % 8))) l->number = int(random() % 50);
            break;
        default: mesh.SetLinerElement(a, b, 2, 1, -1, false); break;
        }
        const auto [c, d] = pick();
        ASSERT_EQ(mesh.FindLinerOnNodes(c, d), scan(c, d)) << "step " << step;
        const int number = int(random() % 50);
        int first = -1;
        for (int i = 0; i < mesh.GetLinerElementCount() && first < 0; ++i) {
            if (mesh.GetLinerElement(i)->number == number) first = i;
        }
        ASSERT_EQ(mesh.FindLinerByNumber(number), first) << "step " << step;
    }
}

}  // namespace
