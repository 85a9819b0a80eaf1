#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "mesh/generator/mesh.h"
#include "mesh/generator/mesh_options.h"
#include "mesh/generator/tests/mesh_checks.h"

namespace {

// Points every step along the polyline, its corners kept.
std::vector<DPoint> Line(const std::vector<DPoint>& corners, double step) {
    std::vector<DPoint> out;
    for (std::size_t i = 0; i + 1 < corners.size(); ++i) {
        const DPoint a = corners[i], b = corners[i + 1];
        const int n = std::max(1, int(std::lround(std::hypot(b.x - a.x, b.y - a.y) / step)));
        for (int k = 0; k < n; ++k) out.push_back({a.x + (b.x - a.x) * k / n, a.y + (b.y - a.y) * k / n});
    }
    out.push_back(corners.back());
    return out;
}

std::vector<DPoint> Square(double x0, double y0, double size, double step) {
    std::vector<DPoint> ring =
        Line({{x0, y0}, {x0 + size, y0}, {x0 + size, y0 + size}, {x0, y0 + size}, {x0, y0}}, step);
    ring.pop_back();
    return ring;
}

struct JointLine {
    std::vector<DPoint> corners;
    int kind;
};

// A 10 x 10 model at (x0, y0) with its joints, meshed with the graded mesh.
struct JointModel {
    QXMesh mesh;
    bool made = false;
    int nodes_before_joints = 0;

    JointModel(const std::vector<JointLine>& joints, double x0 = 0.0, double y0 = 0.0, bool restrain = false) {
        mesh.SetExternalBoundaryPoints(Square(x0, y0, 10, 1), restrain);
        for (const JointLine& j : joints) {
            std::vector<DPoint> shifted;
            for (const DPoint& p : j.corners) shifted.push_back({p.x + x0, p.y + y0});
            mesh.AddInternalBoundaryPoints(Line(shifted, 1), j.kind);
        }
        made = mesh.GenerateMesh(kMeshTypeGraded, 0, 1.0, false);
    }
};

int DuplicateCount(const QXMesh& mesh) {
    int n = 0;
    for (int i = 0; i < mesh.GetNodeCount(); ++i) n += mesh.GetNode(i)->duplicate;
    return n;
}

DPoint Centroid(const QXMesh& mesh, const CMeshElement* e) {
    DPoint c{0, 0};
    for (const int n : e->corners) {
        c.x += mesh.GetNode(n)->x() / 3;
        c.y += mesh.GetNode(n)->y() / 3;
    }
    return c;
}

// The split mesh stays a mesh: every element counter-clockwise on edges that
// join its corners with it on the right side; every joint's faces hold its
// corner nodes on the side of the joint that they name.
void ExpectSplitConsistent(const QXMesh& mesh) {
    for (const CMeshElement* t : mesh_checks::Elements(mesh)) {
        EXPECT_GT(mesh_checks::Area2(mesh, t->corners[0], t->corners[1], t->corners[2]), 0.0L);
        for (int s = 0; s < 3; ++s) {
            const CMeshEdge* e = t->edges[std::size_t(s)];
            ASSERT_NE(e, nullptr);
            const int a = t->corners[std::size_t(s)], b = t->corners[std::size_t((s + 1) % 3)];
            EXPECT_TRUE((e->tail == a && e->head == b && e->left == t) || (e->tail == b && e->head == a && e->right == t));
            EXPECT_EQ(mesh.FindEdge(a, b), e);
        }
    }
    for (int j = 0; j < mesh.GetJointElementCount(); ++j) {
        const CMeshJointElement& joint = *mesh.GetJointRecord(j);
        SCOPED_TRACE("joint " + std::to_string(j));
        int c[4];
        joint.GetCornerNodes(kJointAllStages, c[0], c[1], c[2], c[3]);
        for (const int n : c) ASSERT_NE(mesh.GetNode(n), nullptr);
        const double dx = joint.last_x - joint.first_x, dy = joint.last_y - joint.first_y;
        auto side = [&](const CMeshElement* e) {
            const DPoint p = Centroid(mesh, e);
            return dx * (p.y - joint.first_y) - dy * (p.x - joint.first_x);
        };
        auto holds = [](const CMeshElement* e, int a, int b) {
            return std::count(e->corners.begin(), e->corners.end(), a) + std::count(e->corners.begin(), e->corners.end(), b) == 2;
        };
        ASSERT_NE(joint.faces[0], nullptr);
        ASSERT_NE(joint.faces[1], nullptr);
        EXPECT_TRUE(holds(joint.faces[1], c[0], c[1]));
        EXPECT_TRUE(holds(joint.faces[0], c[3], c[2]));
        EXPECT_LT(side(joint.faces[1]), 0.0);  // side 1 on the right
        EXPECT_GT(side(joint.faces[0]), 0.0);
    }
}

// The node that the elements on each side of y = level use at (x, level).
std::map<double, std::array<std::set<int>, 2>> NodesBySide(const QXMesh& mesh, double level) {
    std::map<double, std::array<std::set<int>, 2>> out;
    for (const CMeshElement* t : mesh_checks::Elements(mesh)) {
        if (t->outside) continue;
        const bool above = Centroid(mesh, t).y > level;
        for (const int n : t->corners) {
            if (mesh.GetNode(n)->y() == level) out[mesh.GetNode(n)->x()][above ? 1 : 0].insert(n);
        }
    }
    return out;
}

TEST(JointCreation, StraightOpenJointSplitsEveryVertexAlongTheModel) {
    for (const double origin : {0.0, 1e6}) {
        SCOPED_TRACE(origin);
        JointModel m({{{{0, 5}, {10, 5}}, kLineKindJointOpen}}, origin, origin);
        ASSERT_TRUE(m.made) << m.mesh.GetErrorText();
        const QXMesh& mesh = m.mesh;
        EXPECT_EQ(mesh.GetJointElementCount(), 10);
        EXPECT_EQ(DuplicateCount(mesh), 11);
        EXPECT_EQ(mesh.GetJointFlag(), 22);
        EXPECT_EQ(mesh.GetSkippedJointVertexCount(), 0);
        ExpectSplitConsistent(mesh);
        // Above the joint one node per vertex, below another, the ends included.
        const auto sides = NodesBySide(mesh, origin + 5);
        EXPECT_EQ(sides.size(), 11u);
        for (const auto& [x, nodes] : sides) {
            SCOPED_TRACE(x);
            ASSERT_EQ(nodes[0].size(), 1u);
            ASSERT_EQ(nodes[1].size(), 1u);
            EXPECT_NE(*nodes[0].begin(), *nodes[1].begin());
            std::vector<int> group;
            EXPECT_EQ(mesh.GetCoincidentNodes(*nodes[0].begin(), group), 2);
        }
    }
}

TEST(JointCreation, ClosedEndsInsideAMaterialShareTheirNodes) {
    JointModel m({{{{2, 5}, {8, 5}}, kLineKindJointClosed}});
    ASSERT_TRUE(m.made) << m.mesh.GetErrorText();
    const QXMesh& mesh = m.mesh;
    ASSERT_EQ(mesh.GetJointElementCount(), 6);
    ExpectSplitConsistent(mesh);
    const CMeshJointElement& first = *mesh.GetJointRecord(0);
    const CMeshJointElement& last = *mesh.GetJointRecord(5);
    EXPECT_EQ(first.GetCornerNode1(-1), first.GetCornerNode4(-1));
    EXPECT_EQ(last.GetCornerNode2(-1), last.GetCornerNode3(-1));
    EXPECT_NE(first.GetCornerNode2(-1), first.GetCornerNode3(-1));
    EXPECT_EQ(DuplicateCount(mesh), 5);  // the interior vertices only
}

TEST(JointCreation, CrossingJointsGiveFourWedgesAtTheirCommonVertex) {
    JointModel m({{{{0, 5}, {10, 5}}, kLineKindJointOpen}, {{{5, 0}, {5, 10}}, kLineKindJointOpen}});
    ASSERT_TRUE(m.made) << m.mesh.GetErrorText();
    QXMesh& mesh = m.mesh;
    ExpectSplitConsistent(mesh);
    const int centre = mesh.FindNodeAt(5, 5, kFirstMeshNode, -1.0);
    std::vector<int> group;
    ASSERT_EQ(mesh.GetCoincidentNodes(centre, group), 4);
    EXPECT_EQ(group[0], centre);
    // Each of the four joints at the centre sees two different wedge nodes.
    int at_centre = 0;
    for (int j = 0; j < mesh.GetJointElementCount(); ++j) {
        const CMeshJointElement& joint = *mesh.GetJointRecord(j);
        if (joint.first_base == centre) {
            ++at_centre;
            EXPECT_NE(joint.GetCornerNode1(-1), joint.GetCornerNode4(-1));
        }
        if (joint.last_base == centre) {
            ++at_centre;
            EXPECT_NE(joint.GetCornerNode2(-1), joint.GetCornerNode3(-1));
        }
    }
    EXPECT_EQ(at_centre, 4);
}

TEST(JointCreation, InterfacesAndRestraintsCarryOverToTheSplit) {
    QXMesh mesh;
    mesh.SetExternalBoundaryPoints(Square(0, 0, 10, 1), true);
    const int interface = mesh.AddInternalBoundaryPoints(Line({{0, 5}, {10, 5}}, 1), kLineKindJointOpen);
    ASSERT_TRUE(mesh.SetJointBoundaryFlag(interface, 1));
    ASSERT_TRUE(mesh.GenerateMesh(kMeshTypeGraded, 0, 1.0, false)) << mesh.GetErrorText();
    ASSERT_GT(mesh.GetJointElementCount(), 0);
    for (int j = 0; j < mesh.GetJointElementCount(); ++j) EXPECT_TRUE(mesh.GetJointRecord(j)->IsStructuralInterface());
    EXPECT_TRUE(mesh.HasStructuralInterfaces());
    for (const double x : {0.0, 10.0}) {
        std::vector<int> group;
        ASSERT_EQ(mesh.GetCoincidentNodes(mesh.FindNodeAt(x, 5, kFirstMeshNode, -1.0), group), 2);
        EXPECT_EQ(mesh.GetRestraintType(group[0]), kRestraintXY);
        EXPECT_EQ(mesh.GetRestraintType(group[1]), kRestraintXY);
        EXPECT_EQ(mesh.GetRestraintSide(group[0]), mesh.GetRestraintSide(group[1]));
    }
}

TEST(JointCreation, RemovingTheDuplicatesGivesBackTheNodeCount) {
    JointModel m({{{{0, 5}, {10, 5}}, kLineKindJointOpen}, {{{5, 0}, {5, 10}}, kLineKindJointOpen}});
    ASSERT_TRUE(m.made);
    const int duplicates = DuplicateCount(m.mesh);
    const int before = m.mesh.GetNodeCount() - duplicates;
    EXPECT_EQ(m.mesh.RemoveDuplicateJointNodes(), duplicates);
    EXPECT_EQ(m.mesh.GetNodeCount(), before);
    EXPECT_EQ(DuplicateCount(m.mesh), 0);
    EXPECT_EQ(m.mesh.GetJointElementCount(), 0);
    EXPECT_EQ(m.mesh.RemoveDuplicateJointNodes(), 0);
}

// Joint geometry that is awkward but meshable: the split stays consistent.
TEST(JointCreation, AwkwardJointGeometrySplitsConsistently) {
    struct Case {
        const char* name;
        std::vector<JointLine> joints;
        int group_at_5_5;  // nodes at (5, 5)
    };
    const Case cases[] = {
        {"one segment inside a material", {{{{4.5, 5}, {5, 5}}, kLineKindJointOpen}}, 2},
        {"ends on the external boundary", {{{{3, 5}, {10, 5}}, kLineKindJointOpen}}, 2},
        {"ends on another joint", {{{{0, 5}, {10, 5}}, kLineKindJointOpen}, {{{5, 5}, {5, 9}}, kLineKindJointOpen}}, 3},
        {"three joints at a vertex",
         {{{{2, 5}, {5, 5}}, kLineKindJointClosed},
          {{{5, 5}, {8, 5}}, kLineKindJointClosed},
          {{{5, 5}, {5, 8}}, kLineKindJointClosed}},
         3},
        {"closed ends inside a material", {{{{3, 5}, {7, 5}}, kLineKindJointClosed}}, 2},
        {"on the external boundary", {{{{0, 0}, {5, 0}, {10, 0}}, kLineKindJointOpen}}, 0},
        {"along a material boundary", {{{{1, 5}, {9, 5}}, kLineKindMaterial}, {{{1, 5}, {9, 5}}, kLineKindJointOpen}}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        JointModel m(c.joints);
        ASSERT_TRUE(m.made) << m.mesh.GetErrorText();
        ASSERT_GT(m.mesh.GetJointElementCount(), 0);
        if (std::string(c.name) == "on the external boundary") {
            // One face lies outside the model; the inside one is a real element.
            for (int j = 0; j < m.mesh.GetJointElementCount(); ++j) {
                const CMeshJointElement& joint = *m.mesh.GetJointRecord(j);
                ASSERT_NE(joint.faces[0], nullptr);
                EXPECT_FALSE(joint.faces[0]->outside);
            }
        } else {
            ExpectSplitConsistent(m.mesh);
        }
        std::vector<int> group;
        EXPECT_EQ(m.mesh.GetCoincidentNodes(m.mesh.FindNodeAt(5, 5, kFirstMeshNode, -1.0), group), c.group_at_5_5);
        // The joint creation links the neighbours as the reader's pass does.
        std::vector<std::vector<int>> made;
        for (int j = 0; j < m.mesh.GetJointElementCount(); ++j) {
            made.push_back(m.mesh.GetJointRecord(j)->first_neighbours);
            made.push_back(m.mesh.GetJointRecord(j)->last_neighbours);
        }
        m.mesh.LinkJointNeighbours();
        for (int j = 0; j < m.mesh.GetJointElementCount(); ++j) {
            EXPECT_EQ(m.mesh.GetJointRecord(j)->first_neighbours, made[std::size_t(2 * j)]) << j;
            EXPECT_EQ(m.mesh.GetJointRecord(j)->last_neighbours, made[std::size_t(2 * j + 1)]) << j;
        }
    }
}

TEST(JointCreation, CoincidentJointLinesFailTheGenerationCleanly) {
    QXMesh mesh;
    mesh.SetExternalBoundaryPoints(Square(0, 0, 10, 1), false);
    mesh.AddInternalBoundaryPoints(Line({{1, 5}, {9, 5}}, 1), kLineKindJointOpen);
    mesh.AddInternalBoundaryPoints(Line({{1, 5}, {9, 5}}, 1), kLineKindJointClosed);
    const int nodes = mesh.GetNodeCount();
    EXPECT_FALSE(mesh.GenerateMesh(kMeshTypeGraded, 0, 1.0, false));
    EXPECT_NE(mesh.GetErrorText().find("overlap"), std::string::npos) << mesh.GetErrorText();
    // Nothing half split survives: no joints, copies or groups.
    EXPECT_EQ(mesh.GetJointElementCount(), 0);
    EXPECT_EQ(mesh.GetNodeCount(), nodes);
    EXPECT_EQ(mesh.GetJointFlag(), 0);
    EXPECT_EQ(mesh.GetTriangleCount(), 0);
    for (int i = 0; i < mesh.GetNodeCount(); ++i) {
        EXPECT_FALSE(mesh.GetNode(i)->group_master || mesh.GetNode(i)->duplicate);
    }
}

TEST(JointCreation, AVertexThatIsNoMeshNodeIsSkippedAndCounted) {
    QXMesh mesh;
    mesh.SetExternalBoundaryPoints(Square(0, 0, 10, 1), false);
    ASSERT_TRUE(mesh.GenerateMesh(kMeshTypeGraded, 0, 1.0, false));
    // Given after the triangulation: its points are nodes without elements.
    mesh.AddInternalBoundaryPoints({{3.3, 3.3}, {6.6, 6.6}}, kLineKindJointOpen);
    EXPECT_EQ(mesh.CreateJointElements(), 0);
    EXPECT_EQ(mesh.GetSkippedJointVertexCount(), 2);
    EXPECT_EQ(mesh.GetJointElementCount(), 0);
}

}  // namespace
