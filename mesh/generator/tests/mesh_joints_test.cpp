#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include "mesh/generator/mesh.h"
#include "mesh/generator/mesh_options.h"
#include "mesh/generator/tests/joint_fixtures.h"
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

// A square excavation by its lower-left corner; none of size 0.
struct Hole {
    double x = 0.0, y = 0.0, size = 0.0;
};

// What a model holds besides its joints, and how it is meshed.
struct ModelSetup {
    double x0 = 0.0, y0 = 0.0;
    bool restrain = false;
    Hole excavation;
    int quadrilateral = 0;
    bool midside = false;
};

// A 10 x 10 model at (x0, y0) with its joints, meshed with the graded mesh.
struct JointModel {
    QXMesh mesh;
    bool made = false;
    int nodes_before_joints = 0;

    JointModel(const std::vector<JointLine>& joints, double x0 = 0.0, double y0 = 0.0, bool restrain = false)
        : JointModel(joints, ModelSetup{x0, y0, restrain, {}, 0, false}) {}
    JointModel(const std::vector<JointLine>& joints, const ModelSetup& setup) {
        const double x0 = setup.x0, y0 = setup.y0;
        mesh.SetExternalBoundaryPoints(Square(x0, y0, 10, 1), setup.restrain);
        const Hole& hole = setup.excavation;
        if (hole.size > 0.0) mesh.AddExcavationBoundaryPoints(Square(hole.x + x0, hole.y + y0, hole.size, 1));
        for (const JointLine& j : joints) {
            std::vector<DPoint> shifted;
            for (const DPoint& p : j.corners) shifted.push_back({p.x + x0, p.y + y0});
            mesh.AddInternalBoundaryPoints(Line(shifted, 1), j.kind);
        }
        made = mesh.GenerateMesh(kMeshTypeGraded, setup.quadrilateral, 1.0, setup.midside);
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

// The split mesh stays a mesh (rings, elements and edges consistent, each
// split point covered by the fans of its nodes); every joint's faces hold its
// corner nodes on the side of the joint that they name. A joint on the
// external boundary with the model on its left has outside the model, or no
// element, on its right.
void ExpectSplitConsistent(const QXMesh& mesh, bool right_outside = false) {
    mesh_checks::ExpectConsistent(mesh);
    mesh_checks::ExpectJointFans(mesh);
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
        EXPECT_TRUE(holds(joint.faces[0], c[3], c[2]));
        EXPECT_GT(side(joint.faces[0]), 0.0);
        EXPECT_FALSE(joint.faces[0]->outside);
        if (right_outside && joint.faces[1] == nullptr) continue;
        ASSERT_NE(joint.faces[1], nullptr);
        EXPECT_TRUE(holds(joint.faces[1], c[0], c[1]));
        EXPECT_LT(side(joint.faces[1]), 0.0);  // side 1 on the right
        EXPECT_EQ(bool(joint.faces[1]->outside), right_outside);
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

// Every record that names a node follows the compaction that removes the
// copies: springs, liner moments and hinges, liners and those still pending
// keep naming the point they named, and those on a removed node go.
TEST(JointCreation, RecordsOnNodesFollowTheRemovalOfTheCopies) {
    mesh_checks::JointCrossedSquare model;
    ASSERT_TRUE(model.made);
    QXMesh& mesh = model.mesh;
    // Midside nodes come after the copies, so the removal moves them down.
    ASSERT_TRUE(mesh.GenerateMidsideNodes(nullptr)) << mesh.GetErrorText();
    std::vector<int> boundary_midsides, inner_midsides;
    for (int i = mesh.GetLastDuplicateNode() + 1; i < mesh.GetNodeCount(); ++i) {
        if (!mesh.GetNode(i)->midside) continue;
        (mesh.IsBoundaryNode(i) ? boundary_midsides : inner_midsides).push_back(i);
    }
    ASSERT_GE(boundary_midsides.size(), 3u);
    ASSERT_GE(inner_midsides.size(), 2u);
    const int copy = mesh.GetLastDuplicateNode();
    auto point = [&](int n) { return std::make_pair(mesh.GetNode(n)->x(), mesh.GetNode(n)->y()); };
    const auto spring_at = point(inner_midsides[0]);
    const auto moment_at = point(boundary_midsides[0]);
    const auto hinge_at = point(boundary_midsides[1]);
    const auto liner_at = std::make_pair(point(boundary_midsides[2]), point(inner_midsides[1]));
    ASSERT_TRUE(mesh.SetNodalSpring(inner_midsides[0], 1e3, 2e3, 0, 0, 0, kStageCount, 7));
    ASSERT_TRUE(mesh.SetNodalSpring(copy, 1e3, 2e3, 0, 0, 0, kStageCount, 8));
    CLinerMoment moment;
    moment.node = boundary_midsides[0];
    moment.moment = 5.0;
    ASSERT_TRUE(mesh.AddLinerMoment(moment, false));
    CLinerHinge hinge;
    hinge.node = boundary_midsides[1];
    ASSERT_TRUE(mesh.AddLinerHinge(hinge, false));
    // No edge joins these two: the liner waits.
    ASSERT_EQ(mesh.SetLinerElement(boundary_midsides[2], inner_midsides[1], 2, 0, 4, true), -1);
    ASSERT_EQ(mesh.GetPendingLinerCount(), 1);

    ASSERT_GT(mesh.RemoveDuplicateJointNodes(), 0);
    ASSERT_EQ(mesh.GetSpringCount(), 1);
    EXPECT_EQ(point(mesh.GetSpringRecord(0)->node), spring_at);
    EXPECT_EQ(mesh.GetSpringRecord(0)->id, 7);
    std::vector<CLinerMoment> moments;
    std::vector<CLinerHinge> hinges;
    ASSERT_EQ(mesh.CopyLinerMoments(moments), 1);
    ASSERT_EQ(mesh.CopyLinerHinges(hinges), 1);
    EXPECT_EQ(point(moments[0].node), moment_at);
    EXPECT_EQ(point(hinges[0].node), hinge_at);
    ASSERT_EQ(mesh.GetPendingLinerCount(), 1);
    const CPendingLiner* pending = mesh.GetPendingLiner(0);
    EXPECT_EQ(std::make_pair(point(pending->first_node), point(pending->last_node)), liner_at);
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
        ExpectSplitConsistent(m.mesh, std::string(c.name) == "on the external boundary");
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

// Every kind of end on every kind of line a joint can end on, at the origin
// and far from it, in every element shape: each ring a fan, each split point
// covered once by the fans of its nodes, and the ends split or shared as
// their kind says.
TEST(JointCreation, EveryKindOfEndSplitsIntoFans) {
    struct Geometry {
        const char* name;
        std::vector<DPoint> joint;
        std::vector<JointLine> others;
        Hole excavation;
        int last_nodes = 0;  // the nodes at the last end where other joints meet there, else 0
        bool on_boundary = false;  // on the external boundary, the model on its left
    };
    const Geometry geometries[] = {
        {"across the model", {{0, 5}, {10, 5}}, {}, {}},
        {"inside a material", {{3, 5}, {7, 5}}, {}, {}},
        {"into a corner of the model", {{4, 4}, {10, 10}}, {}, {}},
        {"between two boundary vertices", {{3, 5.5}, {10, 5.5}}, {}, {}},
        {"along the external boundary", {{0, 0}, {10, 0}}, {}, {}, 0, true},
        {"onto an excavation", {{0, 5}, {4, 5}}, {}, {4, 3, 3}},
        {"from an excavation corner", {{7, 6}, {10, 9}}, {}, {4, 3, 3}},
        {"onto a material line", {{2, 5}, {7, 5}}, {{{{7, 0}, {7, 10}}, kLineKindMaterial}}, {}},
        {"across another joint", {{0, 5}, {10, 5}}, {{{{5, 0}, {5, 10}}, kLineKindJointOpen}}, {}},
        {"onto another joint", {{5, 2}, {5, 5}}, {{{{0, 5}, {10, 5}}, kLineKindJointClosed}}, {}, 3},
        // The split at (10, 5) runs along the boundary to (10, 6), where the
        // other joint's end splits again, with both copies of (10, 5) in one wedge.
        {"beside another joint", {{3, 5}, {10, 5}}, {{{{3, 6}, {10, 6}}, kLineKindJointOpen}}, {}},
    };
    struct Shape {
        const char* name;
        int quadrilateral;
        bool midside;
    };
    const Shape shapes[] = {{"3-noded", 0, false}, {"4-noded", 1, false}, {"6-noded", 0, true}};
    for (const Geometry& g : geometries) {
        for (const int kind : {kLineKindJointOpen, kLineKindJointClosed, kLineKindJointFirstClosed,
                               kLineKindJointLastClosed}) {
            for (const double origin : {0.0, 1e6}) {
                for (const Shape& shape : shapes) {
                    SCOPED_TRACE(std::string(g.name) + ", kind " + std::to_string(kind) + ", at " +
                                 std::to_string(origin) + ", " + shape.name);
                    std::vector<JointLine> joints{{g.joint, kind}};
                    joints.insert(joints.end(), g.others.begin(), g.others.end());
                    const ModelSetup setup{origin, origin, false, g.excavation, shape.quadrilateral, shape.midside};
                    JointModel m(joints, setup);
                    ASSERT_TRUE(m.made) << m.mesh.GetErrorText();
                    ExpectSplitConsistent(m.mesh, g.on_boundary);
                    // The ends of the joint: an open end splits, a closed one is shared.
                    const bool first_closed = kind == kLineKindJointClosed || kind == kLineKindJointFirstClosed;
                    const bool last_closed = kind == kLineKindJointClosed || kind == kLineKindJointLastClosed;
                    auto nodes_at = [&](const DPoint& p) {
                        std::vector<int> group;
                        return m.mesh.GetCoincidentNodes(
                            m.mesh.FindNodeAt(p.x + origin, p.y + origin, kFirstMeshNode, -1.0), group);
                    };
                    EXPECT_EQ(nodes_at(g.joint.front()), first_closed ? 1 : 2);
                    EXPECT_EQ(nodes_at(g.joint.back()), g.last_nodes > 0 ? g.last_nodes : last_closed ? 1 : 2);
                }
            }
        }
    }
}

// Two edges to copies of one node point the same way, so only the elements
// beside them tell their order in a ring: the check sees them swapped.
TEST(JointCreation, TheRingCheckTellsTheOrderOfEdgesToCopies) {
    mesh_checks::JointCrossedSquare fixture;
    ASSERT_TRUE(fixture.made);
    QXMesh& mesh = fixture.mesh;
    mesh_checks::ExpectConsistent(mesh);
    // The end (10, 5) splits along the boundary to (10, 6), which has an edge to either copy.
    const int n = mesh.FindNodeAt(10, 6, kFirstMeshNode, -1.0);
    const int end = mesh.FindNodeAt(10, 5, kFirstMeshNode, -1.0);
    std::vector<int> copies;
    ASSERT_EQ(mesh.GetCoincidentNodes(end, copies), 2);
    CMeshEdge* first = mesh.FindEdge(n, copies[0]);
    CMeshEdge* second = mesh.FindEdge(n, copies[1]);
    ASSERT_TRUE(first != nullptr && second != nullptr);
    if (first->NextAt(n) != second) std::swap(first, second);
    ASSERT_EQ(first->NextAt(n), second);
    auto swap_in_ring = [&](CMeshEdge* a, CMeshEdge* b) {  // a right before b
        CMeshEdge* before = a->PrevAt(n);
        CMeshEdge* after = b->NextAt(n);
        before->NextAt(n) = b;
        b->PrevAt(n) = before;
        b->NextAt(n) = a;
        a->PrevAt(n) = b;
        a->NextAt(n) = after;
        after->PrevAt(n) = a;
    };
    swap_in_ring(first, second);
    ::testing::TestPartResultArray failures;
    {
        const ::testing::ScopedFakeTestPartResultReporter reporter(
            ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &failures);
        mesh_checks::ExpectConsistent(mesh);
    }
    const std::string expected = "ring of node " + std::to_string(n) + " is no fan";
    bool no_fan = false;
    for (int i = 0; i < failures.size(); ++i) {
        no_fan = no_fan || std::string(failures.GetTestPartResult(i).message()).find(expected) != std::string::npos;
    }
    EXPECT_TRUE(no_fan) << failures.size() << " failures";
    swap_in_ring(second, first);
    mesh_checks::ExpectConsistent(mesh);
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
