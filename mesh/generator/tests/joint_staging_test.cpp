#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "mesh/generator/mesh.h"
#include "mesh/generator/mesh_options.h"
#include "mesh/generator/tests/joint_fixtures.h"

namespace {

std::vector<DPoint> Row(double x0, double x1, double y, int segments) {
    std::vector<DPoint> out;
    for (int i = 0; i <= segments; ++i) out.push_back({x0 + (x1 - x0) * i / segments, y});
    return out;
}

// Merged at a stage: both faces on the lower node at each end.
bool Merged(const CMeshJointElement& j, int stage) {
    const int a1 = j.GetCornerNode1(stage), b1 = j.GetCornerNode2(stage);
    const int b2 = j.GetCornerNode3(stage), a2 = j.GetCornerNode4(stage);
    return a1 == a2 && b1 == b2 && a1 == std::min(j.GetCornerNode1(-1), j.GetCornerNode4(-1)) &&
           b1 == std::min(j.GetCornerNode2(-1), j.GetCornerNode3(-1));
}

bool Split(const CMeshJointElement& j, int stage) {
    return j.GetCornerNode1(stage) == j.GetCornerNode1(-1) && j.GetCornerNode2(stage) == j.GetCornerNode2(-1) &&
           j.GetCornerNode3(stage) == j.GetCornerNode3(-1) && j.GetCornerNode4(stage) == j.GetCornerNode4(-1);
}

class JointStagingTest : public ::testing::Test {
protected:
    void SetUp() override {
        mesh.SetExternalBoundaryPoints(mesh_checks::SquareOutline(), false);
        joint = mesh.AddInternalBoundaryPoints(Row(0, 10, 5, 10), kLineKindJointOpen);
        material = mesh.AddInternalBoundaryPoints(Row(1, 9, 2, 8), kLineKindMaterial);
        ASSERT_TRUE(mesh.GenerateMesh(kMeshTypeGraded, 0, 1.0, false)) << mesh.GetErrorText();
        ASSERT_EQ(mesh.GetJointElementCount(), 10);
    }
    QXMesh mesh;
    int joint = -1;
    int material = -1;
};

TEST_F(JointStagingTest, InstalledJointIsMergedBeforeItsStageAndSplitFromIt) {
    ASSERT_TRUE(mesh.InstallJointsOnBoundary(joint, 3, true));
    for (int j = 0; j < mesh.GetJointElementCount(); ++j) {
        const CMeshJointElement& e = *mesh.GetJointRecord(j);
        EXPECT_EQ(e.install_stage, 3);
        for (int s = 0; s < 3; ++s) EXPECT_TRUE(Merged(e, s)) << "stage " << s;
        for (int s : {3, 4, 304}) EXPECT_TRUE(Split(e, s)) << "stage " << s;
    }
}

TEST_F(JointStagingTest, RemovedStretchMergesFromItsStageAndSparesInterfaces) {
    const int vertices = mesh.GetInternalBoundary(joint)->count();
    ASSERT_TRUE(mesh.RemoveJointsOnStretch(joint, 0, vertices, 5, true));
    for (int j = 0; j < mesh.GetJointElementCount(); ++j) {
        const CMeshJointElement& e = *mesh.GetJointRecord(j);
        for (int s : {0, 4}) EXPECT_TRUE(Split(e, s)) << "stage " << s;
        for (int s : {5, 304}) EXPECT_TRUE(Merged(e, s)) << "stage " << s;
    }
    // Structural interfaces keep their elements through a stretch removal.
    for (int j = 0; j < mesh.GetJointElementCount(); ++j) {
        mesh.GetJointRecord(j)->SetStructuralInterface(true);
        mesh.GetJointRecord(j)->remove_stage = kJointNeverRemoved;
    }
    EXPECT_FALSE(mesh.RemoveJointsOnStretch(joint, 2, 3, 7, true));
    for (int j = 0; j < mesh.GetJointElementCount(); ++j) {
        EXPECT_EQ(mesh.GetJointRecord(j)->remove_stage, kJointNeverRemoved);
    }
}

TEST_F(JointStagingTest, RefusedBoundariesStretchesAndStagesChangeNothing) {
    struct Case {
        const char* name;
        bool (*call)(QXMesh&, int joint, int material);
    };
    const Case cases[] = {
        {"not a joint kind", [](QXMesh& m, int, int mat) { return m.InstallJointsOnBoundary(mat, 2, true); }},
        {"no such boundary", [](QXMesh& m, int, int) { return m.InstallJointsOnBoundary(7, 2, true); }},
        {"install stage 305", [](QXMesh& m, int j, int) { return m.InstallJointsOnBoundary(j, 305, true); }},
        {"negative install stage", [](QXMesh& m, int j, int) { return m.InstallJointsOnBoundary(j, -1, true); }},
        {"stretch past the end", [](QXMesh& m, int j, int) { return m.RemoveJointsOnStretch(j, 9, 3, 2, true); }},
        {"stretch of one vertex", [](QXMesh& m, int j, int) { return m.RemoveJointsOnStretch(j, 0, 1, 2, true); }},
        {"remove stage 400", [](QXMesh& m, int j, int) { return m.RemoveJointsOnStretch(j, 0, 3, 400, true); }},
        {"material as joint flag", [](QXMesh& m, int, int mat) { return m.SetJointBoundaryFlag(mat, 1); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(c.call(mesh, joint, material));
        for (int j = 0; j < mesh.GetJointElementCount(); ++j) {
            EXPECT_EQ(mesh.GetJointRecord(j)->install_stage, 0);
            EXPECT_EQ(mesh.GetJointRecord(j)->remove_stage, kJointNeverRemoved);
        }
    }
    QXMesh empty;
    empty.SetExternalBoundaryPoints(mesh_checks::SquareOutline(), false);
    const int line = empty.AddInternalBoundaryPoints(Row(0, 10, 5, 10), kLineKindJointOpen);
    EXPECT_FALSE(empty.InstallJointsOnBoundary(line, 1, true));  // no joint elements yet
}

// The batches give what the calls one by one give: a later entry's stage
// over an earlier one's on the same segment, refused entries skipped.
TEST(JointStaging, BatchesMatchTheCallsOneByOne) {
    auto make = [](QXMesh& mesh, int& a, int& b, int& material) {
        mesh.SetExternalBoundaryPoints(mesh_checks::SquareOutline(), false);
        a = mesh.AddInternalBoundaryPoints(Row(0, 10, 5, 10), kLineKindJointOpen);
        b = mesh.AddInternalBoundaryPoints(Row(3, 7, 7, 4), kLineKindJointClosed);
        material = mesh.AddInternalBoundaryPoints(Row(1, 9, 2, 8), kLineKindMaterial);
        ASSERT_TRUE(mesh.GenerateMesh(kMeshTypeGraded, 0, 1.0, false)) << mesh.GetErrorText();
    };
    QXMesh one, batch;
    int a = -1, b = -1, material = -1;
    make(one, a, b, material);
    make(batch, a, b, material);
    ASSERT_GT(one.GetJointElementCount(), 0);
    ASSERT_EQ(one.GetJointElementCount(), batch.GetJointElementCount());
    batch.GetJointRecord(0)->SetStructuralInterface(true);
    one.GetJointRecord(0)->SetStructuralInterface(true);

    const std::vector<QXMesh::JointInstall> installs{{a, 2}, {material, 6}, {b, 4}, {a, 305}, {9, 1}, {a, 3}};
    bool changed = false;
    for (const QXMesh::JointInstall& in : installs) {
        changed = one.InstallJointsOnBoundary(in.internal_index, in.install_stage, false) || changed;
    }
    EXPECT_TRUE(changed);
    EXPECT_TRUE(batch.InstallJointsOnBoundaries(installs, false));
    const std::vector<QXMesh::JointRemoval> removals{{a, 0, 6, 8}, {a, 3, 4, 9}, {b, 0, 1, 3}, {a, 0, 3, 400}, {b, 1, 3, 5}};
    changed = false;
    for (const QXMesh::JointRemoval& r : removals) {
        changed = one.RemoveJointsOnStretch(r.internal_index, r.first_vertex, r.vertex_count, r.remove_stage, false) ||
                  changed;
    }
    EXPECT_TRUE(changed);
    EXPECT_TRUE(batch.RemoveJointsOnStretches(removals, true));
    one.UpdateJointStageNodes();

    std::vector<int> installs_seen, removes_seen;
    for (int j = 0; j < one.GetJointElementCount(); ++j) {
        SCOPED_TRACE(j);
        const CMeshJointElement& x = *one.GetJointRecord(j);
        const CMeshJointElement& y = *batch.GetJointRecord(j);
        EXPECT_EQ(x.install_stage, y.install_stage);
        EXPECT_EQ(x.remove_stage, y.remove_stage);
        installs_seen.push_back(x.install_stage);
        removes_seen.push_back(x.remove_stage);
        for (int s = 0; s < kStageCount; ++s) {
            std::array<int, 4> cx{}, cy{};
            x.GetCornerNodes(s, cx[0], cx[1], cx[2], cx[3]);
            y.GetCornerNodes(s, cy[0], cy[1], cy[2], cy[3]);
            ASSERT_EQ(cx, cy) << "stage " << s;
        }
    }
    // The later entries won where they overlap; the interface kept its remove stage.
    auto seen = [](const std::vector<int>& v, int value) { return std::count(v.begin(), v.end(), value); };
    EXPECT_EQ(seen(installs_seen, 2), 0);
    EXPECT_EQ(seen(installs_seen, 3), 10);
    EXPECT_EQ(seen(installs_seen, 4), 4);
    EXPECT_EQ(seen(removes_seen, 8), 2);  // segments 1 and 2; segment 0 is the interface
    EXPECT_EQ(seen(removes_seen, 9), 3);
    EXPECT_EQ(seen(removes_seen, 5), 2);
    EXPECT_EQ(one.GetJointRecord(0)->remove_stage, kJointNeverRemoved);
    EXPECT_FALSE(batch.InstallJointsOnBoundaries({{material, 1}, {a, -1}}, true));
    EXPECT_FALSE(batch.RemoveJointsOnStretches({}, true));
}

TEST(JointStaging, LaterJointAtASharedVertexFollowsTheMergeOfItsNeighbour) {
    QXMesh mesh;
    mesh.SetExternalBoundaryPoints(mesh_checks::SquareOutline(), false);
    const int early = mesh.AddInternalBoundaryPoints(Row(2, 5, 5, 3), kLineKindJointFirstClosed);
    const int late = mesh.AddInternalBoundaryPoints(Row(5, 8, 5, 3), kLineKindJointLastClosed);
    ASSERT_TRUE(mesh.GenerateMesh(kMeshTypeGraded, 0, 1.0, false)) << mesh.GetErrorText();
    ASSERT_EQ(mesh.GetJointElementCount(), 6);
    ASSERT_TRUE(mesh.InstallJointsOnBoundary(early, 0, false));
    ASSERT_TRUE(mesh.InstallJointsOnBoundary(late, 4, true));
    const int centre = mesh.FindNodeAt(5, 5, kFirstMeshNode, -1.0);
    const CMeshJointElement& a = *mesh.GetJointRecord(2);  // ends at the centre
    const CMeshJointElement& b = *mesh.GetJointRecord(3);  // starts there
    ASSERT_EQ(a.last_base, centre);
    ASSERT_EQ(b.first_base, centre);
    ASSERT_EQ(a.GetLastEndNeighbourCount(), 1);
    EXPECT_EQ(a.last_neighbours[0], 3);
    // While the later joint is absent, the earlier one is closed at the
    // centre as well: the ground is continuous there.
    for (int s : {0, 3}) {
        EXPECT_EQ(b.GetCornerNode1(s), b.GetCornerNode4(s)) << s;
        EXPECT_EQ(a.GetCornerNode2(s), a.GetCornerNode3(s)) << s;
    }
    EXPECT_NE(a.GetCornerNode2(4), a.GetCornerNode3(4));
    EXPECT_NE(b.GetCornerNode1(4), b.GetCornerNode4(4));
}

TEST(JointStaging, RecordTablesTakeOnlyStagesTheyHave) {
    CMeshJointElement j;
    j.SetCornerNodes(-1, 10, 11, 12, 13);
    j.SetCornerNodes(-2, 20, 21, 99, 99);
    j.SetCornerNodes(305, 1, 1, 1, 1);
    j.SetCornerNodes(-3, 1, 1, 1, 1);
    j.SetCornerNode1(7, 30);
    struct Case {
        int stage;
        std::array<int, 4> corners;
    };
    const Case cases[] = {
        {-1, {10, 11, 12, 13}}, {-2, {20, 21, -1, -1}}, {0, {10, 11, 12, 13}}, {7, {30, 11, 12, 13}}, {304, {10, 11, 12, 13}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stage);
        std::array<int, 4> got{};
        j.GetCornerNodes(c.stage, got[0], got[1], got[2], got[3]);
        EXPECT_EQ(got, c.corners);
    }
    std::array<int, 4> untouched{5, 5, 5, 5};
    j.GetCornerNodes(305, untouched[0], untouched[1], untouched[2], untouched[3]);
    EXPECT_EQ(untouched, (std::array<int, 4>{5, 5, 5, 5}));
    EXPECT_EQ(j.GetCornerNode3(-7), -1);
    EXPECT_EQ(j.GetCornerNode1(-2), 20);
    EXPECT_EQ(j.GetMidsideNode1(-2), -1);
    j.ResetToAllStageValues();
    EXPECT_EQ(j.GetCornerNode1(7), 10);
    EXPECT_TRUE(j.HasBaseNodes(21, 20));
    j.install_stage = 2;
    j.remove_stage = 5;
    EXPECT_FALSE(j.IsPresentAtStage(1));
    EXPECT_TRUE(j.IsPresentAtStage(4));
    EXPECT_FALSE(j.IsPresentAtStage(5));
}

TEST(JointStaging, ReaderRebuildGivesBackTheGroupsAndNeighbours) {
    QXMesh mesh;
    mesh.SetExternalBoundaryPoints(mesh_checks::SquareOutline(), false);
    mesh.AddInternalBoundaryPoints(Row(0, 10, 5, 10), kLineKindJointOpen);
    ASSERT_TRUE(mesh.GenerateMesh(kMeshTypeGraded, 0, 1.0, false));
    std::vector<std::vector<int>> groups;
    for (int n = 0; n < mesh.GetNodeCount(); ++n) groups.push_back(mesh.GetNode(n)->GetGroup());
    std::vector<std::vector<int>> first_neighbours;
    for (int j = 0; j < mesh.GetJointElementCount(); ++j) first_neighbours.push_back(mesh.GetJointRecord(j)->first_neighbours);
    const int first_duplicate = mesh.GetFirstDuplicateNode();
    // What a reader has: the corner nodes and the end points.
    for (int j = 0; j < mesh.GetJointElementCount(); ++j) mesh.GetJointRecord(j)->first_base = -1;
    mesh.FindJointEndNodes();
    ASSERT_TRUE(mesh.RebuildJointNodeGroups());
    mesh.LinkJointNeighbours();
    mesh.LinkJointNeighbours();  // run twice: the lists do not grow
    for (int n = 0; n < mesh.GetNodeCount(); ++n) EXPECT_EQ(mesh.GetNode(n)->GetGroup(), groups[std::size_t(n)]) << n;
    for (int j = 0; j < mesh.GetJointElementCount(); ++j) {
        EXPECT_EQ(mesh.GetJointRecord(j)->first_neighbours, first_neighbours[std::size_t(j)]) << j;
    }
    EXPECT_EQ(mesh.GetFirstDuplicateNode(), first_duplicate);
    EXPECT_EQ(mesh.GetJointFlag(), 22);
}

}  // namespace
