#include <algorithm>
#include <array>
#include <vector>

#include <gtest/gtest.h>

#include "mesh/generator/mesh.h"
#include "mesh/generator/mesh_options.h"
#include "mesh/generator/tests/joint_fixtures.h"

namespace {

class JointAccessTest : public ::testing::Test {
protected:
    void SetUp() override {
        mesh.SetExternalBoundaryPoints(mesh_checks::SquareOutline(), false);
        std::vector<DPoint> row;
        for (int i = 0; i <= 10; ++i) row.push_back({double(i), 5});
        mesh.AddInternalBoundaryPoints(row, kLineKindJointOpen);
        ASSERT_TRUE(mesh.GenerateMesh(kMeshTypeGraded, 0, 1.0, false)) << mesh.GetErrorText();
        plain.SetExternalBoundaryPoints(mesh_checks::SquareOutline(), false);
        ASSERT_TRUE(plain.GenerateMesh(kMeshTypeGraded, 0, 1.0, false));
    }
    int At(QXMesh& m, double x, double y) { return m.FindNodeAt(x, y, kFirstMeshNode, -1.0); }
    QXMesh mesh;
    QXMesh plain;
};

TEST_F(JointAccessTest, EdgeLookupsGoThroughTheCopies) {
    struct Case {
        const char* name;
        DPoint a, b;
        bool on_joint;
    };
    const Case cases[] = {
        {"joint segment", {3, 5}, {4, 5}, true},
        {"joint segment given backwards", {7, 5}, {6, 5}, true},
        {"boundary segment", {0, 0}, {1, 0}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int a = At(mesh, c.a.x, c.a.y), b = At(mesh, c.b.x, c.b.y);
        int p = a, q = b;
        CMeshEdge* edge = nullptr;
        ASSERT_TRUE(mesh.FindEdgeBetweenNodes(p, q, &edge));
        EXPECT_EQ(mesh.FindEdge(p, q), edge);
        EXPECT_FALSE(QXMesh::IsDeadEdge(edge));
        std::vector<int> group;
        if (c.on_joint) {
            // The last copies that share a live edge replace the caller's nodes.
            ASSERT_EQ(mesh.GetCoincidentNodes(a, group), 2);
            EXPECT_EQ(p, group[1]);
            std::vector<int> firsts{a}, lasts{b};
            std::vector<CMeshEdge*> edges;
            EXPECT_EQ(mesh.CollectPathEdges(firsts, lasts, edges), 2);  // one per face
            EXPECT_NE(edges[0], edges[1]);
            EXPECT_EQ(firsts.size(), 2u);
        } else {
            EXPECT_EQ(p, a);
            EXPECT_EQ(q, b);
        }
    }
}

TEST_F(JointAccessTest, WithoutJointsTheLookupsArePlain) {
    const int a = At(plain, 3, 0), b = At(plain, 4, 0);
    int p = a, q = b;
    CMeshEdge* edge = nullptr;
    ASSERT_TRUE(plain.FindEdgeBetweenNodes(p, q, &edge));
    EXPECT_EQ(edge, plain.FindEdge(a, b));
    EXPECT_EQ(std::make_pair(p, q), std::make_pair(a, b));
    std::vector<int> firsts{a}, lasts{b};
    std::vector<CMeshEdge*> edges;
    EXPECT_EQ(plain.CollectPathEdges(firsts, lasts, edges), 1);
    EXPECT_EQ(plain.GetGroupMaster(a), a);
    // Between two bounding nodes every element is outside the model.
    int o1 = kBoundingNodeLowerLeft, o2 = kBoundingNodeLowerRight;
    EXPECT_FALSE(plain.FindEdgeBetweenNodes(o1, o2));
    int bad = plain.GetNodeCount();
    EXPECT_FALSE(plain.FindEdgeBetweenNodes(bad, o2));
}

TEST_F(JointAccessTest, JointElementsAnswerByIndexStageAndEndPoints) {
    std::array<int, 6> nodes{};
    int install = -9, limit = -9, property = -9, number = -9, flag = -9;
    EXPECT_EQ(mesh.GetJointElement(0, -1, install, limit, property, nodes, &number, &flag), 4);
    EXPECT_EQ(limit, kJointNeverRemoved);
    EXPECT_EQ(flag, 0);
    EXPECT_EQ(nodes[4], -1);
    EXPECT_EQ(mesh.GetJointElement(0, -2, install, limit, property, nodes), 4);
    EXPECT_EQ(nodes[0], At(mesh, 0, 5));
    EXPECT_EQ(nodes[1], At(mesh, 1, 5));
    EXPECT_EQ(mesh.GetJointElement(10, -1, install, limit, property, nodes), -1);
    EXPECT_EQ(mesh.GetJointElement(-1, 0, install, limit, property, nodes), -1);
    EXPECT_EQ(mesh.GetJointElement(0, 305, install, limit, property, nodes), -1);

    // End points in either order; a point that is no joint end matches nothing.
    EXPECT_TRUE(mesh.SetJointElementProperty(4, 5, 3, 5, 7));
    EXPECT_EQ(mesh.GetJointRecord(3)->property, 7);
    EXPECT_FALSE(mesh.SetJointElementProperty(3, 5, 5, 5, 8));
    // The one-pass collection gives the same answers for every property;
    // a property past the count is not collected.
    const auto collected_as_asked = [&](int stage) {
        const std::vector<char> used = mesh.UsedJointProperties(8, stage, false);
        for (int p = 0; p < 8; ++p)
            if (bool(used[std::size_t(p)]) != mesh.IsJointPropertyUsed(p, stage, false)) return false;
        return mesh.UsedJointProperties(7, -1, false).size() == 7;
    };
    EXPECT_TRUE(mesh.IsJointPropertyUsed(7, 2, false));
    EXPECT_TRUE(collected_as_asked(2));
    mesh.GetJointRecord(3)->remove_stage = 2;
    EXPECT_FALSE(mesh.IsJointPropertyUsed(7, 2, false));
    EXPECT_TRUE(collected_as_asked(2));
    EXPECT_TRUE(collected_as_asked(-1));
    EXPECT_FALSE(plain.SetJointElementProperty(4, 5, 3, 5, 7));

    // The element across the joint from a face.
    const CMeshJointElement& j = *mesh.GetJointRecord(3);
    EXPECT_EQ(mesh.FindElementAcrossJoint(j.GetCornerNode2(-1), j.GetCornerNode1(-1)), j.faces[0]);
    EXPECT_EQ(mesh.FindElementAcrossJoint(j.GetCornerNode4(-1), j.GetCornerNode3(-1)), j.faces[1]);
    EXPECT_EQ(mesh.FindElementAcrossJoint(0, 1), nullptr);
}

TEST_F(JointAccessTest, StructuralRowsRoundTripAndIgnoreWhatDoesNotFit) {
    for (int j = 0; j < mesh.GetJointElementCount(); ++j) mesh.GetJointRecord(j)->id = j + 1;
    // Rows: number, interface liner, side-1 liner, side-2 liner, install stage.
    const std::vector<int> rows{2, 5, 6, 7, 3,   // joint 2
                                99, 1, 1, 1, 1,  // no such joint
                                4, 1, 1, 1, 400,  // stage out of range
                                3, 1, 2};         // incomplete
    EXPECT_EQ(mesh.ReadStructuralJoints(rows), 1);
    const CMeshJointElement& j = *mesh.GetJointRecord(1);
    EXPECT_TRUE(j.IsStructuralInterface());
    EXPECT_EQ(j.install_stage, 3);
    EXPECT_FALSE(mesh.GetJointRecord(2)->IsStructuralInterface());
    EXPECT_FALSE(mesh.GetJointRecord(3)->IsStructuralInterface());
    std::vector<int> out;
    EXPECT_EQ(mesh.CollectStructuralJoints(out), 1);
    EXPECT_EQ(out, (std::vector<int>{2, 5, 6, 7, 3}));
    int s1 = 0, s2 = 0;
    EXPECT_TRUE(mesh.GetInterfaceLiners(1, s1, s2));
    EXPECT_EQ(std::make_pair(s1, s2), std::make_pair(6, 7));
    EXPECT_FALSE(mesh.GetInterfaceLiners(0, s1, s2));
    EXPECT_EQ(s1, -1);
}

TEST_F(JointAccessTest, ReaderEntryPointsRefuseOutOfRangeValues) {
    const int n = mesh.GetNodeCount();
    const int count = mesh.GetJointElementCount();
    struct Case {
        const char* name;
        int id, c1, c2, m1;
    };
    const Case refused[] = {
        {"bounding node", 1, 0, 5, -1}, {"past the nodes", 1, 5, n, -1}, {"negative id", -4, 5, 6, -1},
        {"midside past the nodes", 1, 5, 6, n + 3},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(mesh.AddJointElement(c.id, 1, c.c1, c.c2, 7, 8, c.m1, -1), -1);
        EXPECT_EQ(mesh.GetJointElementCount(), count);
    }
    EXPECT_EQ(mesh.AddJointElement(50, 1, 5, 6, 7, 8, -1, -1), count + 1);
    EXPECT_FALSE(mesh.SetJointInstallStage(50, 305));
    EXPECT_FALSE(mesh.SetJointInstallStage(50, -1));
    EXPECT_FALSE(mesh.SetJointRemoveStage(50, 2147483646));
    EXPECT_FALSE(mesh.SetJointInstallStage(51, 2));
    EXPECT_TRUE(mesh.SetJointInstallStage(50, 304));
    EXPECT_TRUE(mesh.SetJointRemoveStage(50, kJointNeverRemoved));
    EXPECT_EQ(mesh.GetJointRecord(count)->install_stage, 304);
}

}  // namespace
