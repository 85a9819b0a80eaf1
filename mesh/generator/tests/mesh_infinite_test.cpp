/*
 * Checks the ring of infinite elements around a mesh's external boundary: where the infinite nodes
 * land, how ids and element slots are laid out, and how node restraints change as elements come
 * and go. Several tests take a 10 x 6 rectangle and call SetInfiniteElements, which builds an
 * element on each boundary segment that has a matching mesh edge. Others add nodes and elements
 * one by one, as a reader would; there the infinite nodes must exist before an element names them.
 * Switching off removes the elements and pins the boundary nodes.
 */
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "mesh/generator/mesh.h"
#include "mesh/generator/tests/joint_fixtures.h"

namespace {

// A 10 x 6 rectangle of two triangles, its corners the external boundary.
struct Rectangle {
    QXMesh mesh;
    int a, b, c, d;
    Rectangle() {
        a = mesh.AddNode(0, 0, false, false);
        b = mesh.AddNode(10, 0, false, false);
        c = mesh.AddNode(10, 6, false, false);
        d = mesh.AddNode(0, 6, false, false);
        mesh.AddTriangle3(a, b, c, 1, false);
        mesh.AddTriangle3(a, c, d, 1, false);
        const int ring[] = {a, b, c, d};
        mesh.SetExternalBoundary(ring, 4, false);
    }
    // Starts from NAN, so if the lookup leaves the point untouched, a later comparison with an
    // expected position fails instead of passing by chance.
    DPoint Infinite(int node) const {
        DPoint p{NAN, NAN};
        mesh.GetInfiniteNodeXY(mesh.GetInfiniteNodeIdByNode(node), p.x, p.y);
        return p;
    }
};

// The distance from a boundary node to its infinite node: the radius of a circle with the area of
// the mesh, here 10 x 6 = 60, so about 4.37.
const double kD = std::sqrt(60.0 / M_PI);

TEST(MeshInfinite, RectangleGetsOneElementPerSegmentWithCornersOnTheBisectors) {
    Rectangle r;
    EXPECT_NEAR(r.mesh.GetMeshSizeMeasure(false), kD, 1e-12);
    EXPECT_DOUBLE_EQ(r.mesh.GetMeshSizeMeasure(true), 5.0);
    r.mesh.SetInfiniteElements(1);
    ASSERT_TRUE(r.mesh.HasInfiniteElements());
    ASSERT_EQ(r.mesh.GetInfiniteElementCount(), 4);
    ASSERT_EQ(r.mesh.GetInfiniteNodeCount(), 4);
    // At a square corner the infinite node lies kD along the bisector, so each coordinate moves by
    // about 3.09: a at (0, 0) gives (-3.09, -3.09) and c at (10, 6) gives (13.09, 9.09).
    const double s = kD / std::sqrt(2.0);
    struct Corner {
        int node;
        DPoint expected;
    };
    const Corner corners[] = {{r.a, {-s, -s}}, {r.b, {10 + s, -s}}, {r.c, {10 + s, 6 + s}}, {r.d, {-s, 6 + s}}};
    for (const Corner& k : corners) {
        SCOPED_TRACE(k.node);
        const DPoint p = r.Infinite(k.node);
        EXPECT_NEAR(p.x, k.expected.x, 1e-12);
        EXPECT_NEAR(p.y, k.expected.y, 1e-12);
        EXPECT_EQ(r.mesh.GetRestraintType(k.node), kRestraintInfinite);
        EXPECT_EQ(r.mesh.GetRestraintSide(k.node), 255);
        double dx = 0, dy = 0;
        ASSERT_TRUE(r.mesh.GetInfiniteNodeVector(k.node, dx, dy));
        EXPECT_NEAR(std::hypot(dx, dy), 1.0, 1e-12);
    }
    // Segment i: last mesh node, first, the first's infinite node, the last's.
    const int ring[] = {r.a, r.b, r.c, r.d};
    for (int i = 0; i < 4; ++i) {
        int slots[6];
        ASSERT_EQ(r.mesh.GetInfiniteElementNodes(i, slots), 4);
        // The last segment wraps round: i = 3 runs from d back to a. Slot 4 stays -1 because the
        // element has four nodes.
        const int first = ring[i], last = ring[(i + 1) % 4];
        EXPECT_EQ(slots[0], last);
        EXPECT_EQ(slots[1], first);
        EXPECT_EQ(slots[2], r.mesh.GetInfiniteNodeIdByNode(first));
        EXPECT_EQ(slots[3], r.mesh.GetInfiniteNodeIdByNode(last));
        EXPECT_EQ(slots[4], -1);
    }
    // Ids: the node count plus the place in the list.
    for (int i = 0; i < 4; ++i) {
        double x, y;
        EXPECT_EQ(r.mesh.GetInfiniteNode(i, x, y), r.mesh.GetNodeCount() + i);
    }
}

TEST(MeshInfinite, SwitchingTwiceChangesNothingAndOffPinsTheBoundary) {
    Rectangle r;
    r.mesh.SetInfiniteElements(1);
    r.mesh.SetInfiniteElements(1);
    r.mesh.SetInfiniteElements(2);
    EXPECT_EQ(r.mesh.GetInfiniteElementCount(), 4);
    EXPECT_EQ(r.mesh.GetInfiniteNodeCount(), 4);
    // The second pass switches off a mesh that is already off and expects the same state, with the
    // boundary still pinned.
    for (int off = 0; off < 2; ++off) {
        r.mesh.SetInfiniteElements(0);
        EXPECT_FALSE(r.mesh.HasInfiniteElements());
        EXPECT_EQ(r.mesh.GetInfiniteElementCount(), 0);
        EXPECT_EQ(r.mesh.GetInfiniteNodeCount(), 0);
        for (int node : {r.a, r.b, r.c, r.d}) EXPECT_EQ(r.mesh.GetRestraintType(node), kRestraintXY);
    }
    r.mesh.SetInfiniteElements(1);
    EXPECT_EQ(r.mesh.GetInfiniteElementCount(), 4);
    r.mesh.ClearMesh();
    EXPECT_FALSE(r.mesh.HasInfiniteElements());
    EXPECT_EQ(r.mesh.GetInfiniteNodeCount(), 0);
}

TEST(MeshInfinite, AnotherRestraintRemovesTheNodesElementsAndReAimsTheChainEnds) {
    Rectangle r;
    r.mesh.SetInfiniteElements(1);
    const DPoint at_c = r.Infinite(r.c);
    // Removal at a node without infinite elements changes nothing.
    const int interior = r.mesh.AddNode(5, 3, false, false);
    // The result is the number of infinite nodes left, not of elements. Both are 4 here; the
    // midside removal in the quadratic test tells them apart.
    EXPECT_EQ(r.mesh.RemoveInfiniteElementsAtNode(interior, kRestraintXY), 4);
    EXPECT_EQ(r.mesh.GetInfiniteElementCount(), 4);

    // a belongs to segments a-b and d-a, so fixing it removes both elements and its own infinite
    // node. b and d now end the chain with one segment each, and their infinite nodes swing from
    // the bisector to that segment's normal: b's goes from (13.09, -3.09) to (14.37, 0).
    ASSERT_TRUE(r.mesh.SetNodeFixed(r.a, 0, 0, 0));
    EXPECT_EQ(r.mesh.GetRestraintType(r.a), kRestraintXY);
    EXPECT_EQ(r.mesh.GetInfiniteElementCount(), 2);
    EXPECT_EQ(r.mesh.GetInfiniteNodeCount(), 3);
    EXPECT_EQ(r.mesh.GetInfiniteNodeIdByNode(r.a), -1);
    struct Case {
        const char* name;
        int node;
        DPoint expected;
    };
    const Case cases[] = {
        {"chain end on the right side", r.b, {10 + kD, 0}},
        {"used twice, unchanged", r.c, at_c},
        {"chain end on the top", r.d, {0, 6 + kD}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        const DPoint p = r.Infinite(k.node);
        EXPECT_NEAR(p.x, k.expected.x, 1e-12);
        EXPECT_NEAR(p.y, k.expected.y, 1e-12);
        EXPECT_EQ(r.mesh.GetRestraintType(k.node), kRestraintInfinite);
    }
    // The ids follow the node count, in the elements too.
    r.mesh.AddNode(20, 20, false, false);
    int slots[6];
    ASSERT_EQ(r.mesh.GetInfiniteElementNodes(0, slots), 4);
    double x, y;
    EXPECT_EQ(r.mesh.GetInfiniteNode(0, x, y), r.mesh.GetNodeCount());
    EXPECT_EQ(slots[2], r.mesh.GetInfiniteNodeIdByNode(slots[1]));
    EXPECT_EQ(slots[3], r.mesh.GetInfiniteNodeIdByNode(slots[0]));
    // A node removed from every element is free again.
    ASSERT_TRUE(r.mesh.SetNodeRestraint(r.c, kRestraintY, 0, 0, 9, false));
    EXPECT_EQ(r.mesh.GetInfiniteElementCount(), 0);
    EXPECT_EQ(r.mesh.GetRestraintType(r.b), kRestraintFree);
    EXPECT_EQ(r.mesh.GetRestraintType(r.d), kRestraintFree);
}

TEST(MeshInfinite, OutwardDirectionsOfStraightCoincidentAndReversedVertices) {
    struct Case {
        const char* name;
        DPoint prev, p, next;
        bool found;
        DPoint direction;
    };
    // Outward is to the right of the direction of travel, as the rings here run counterclockwise:
    // moving along +x gives (0, -1). A segment of zero length has no direction, so the other one
    // decides. On turning back, the two normals are opposite and no direction is found.
    const Case cases[] = {
        {"collinear", {0, 0}, {5, 0}, {10, 0}, true, {0, -1}},
        {"coincident previous vertex", {5, 0}, {5, 0}, {10, 0}, true, {0, -1}},
        {"coincident all", {5, 0}, {5, 0}, {5, 0}, false, {}},
        {"turning back", {0, 0}, {5, 0}, {0, 0}, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DPoint d{7, 7};
        EXPECT_EQ(QXMesh::VertexOutwardDirection(c.prev, c.p, c.next, d), c.found);
        if (c.found) {
            EXPECT_NEAR(d.x, c.direction.x, 1e-15);
            EXPECT_NEAR(d.y, c.direction.y, 1e-15);
        }
    }
    // A boundary with a collinear vertex and a second node on a corner (a
    // segment of zero length): every
    // infinite node lands at a finite point outside.
    QXMesh mesh;
    const int a = mesh.AddNode(0, 0, false, false), m = mesh.AddNode(5, 0, false, false);
    const int b = mesh.AddNode(10, 0, false, false), c = mesh.AddNode(10, 6, false, false);
    const int d = mesh.AddNode(0, 6, false, false), copy = mesh.AddNode(0, 6, false, false);
    // The triangles have areas 15, 15 and 30, again 60 in all, so the infinite node of m lands at
    // (5, -4.37). The copy is in no triangle, which is why only 4 of the 6 segments get an
    // element.
    mesh.AddTriangle3(a, m, d, 1, false);
    mesh.AddTriangle3(m, b, c, 1, false);
    mesh.AddTriangle3(m, c, d, 1, false);
    const int ring[] = {a, m, b, c, d, copy};
    mesh.SetExternalBoundary(ring, 6, false);
    mesh.SetInfiniteElements(1);
    EXPECT_EQ(mesh.GetInfiniteElementCount(), 4) << "the segments to and from the copy have no edge";
    for (int i = 0; i < mesh.GetInfiniteNodeCount(); ++i) {
        double x = NAN, y = NAN;
        mesh.GetInfiniteNode(i, x, y);
        EXPECT_TRUE(std::isfinite(x) && std::isfinite(y));
    }
    const DPoint below = {5, -std::sqrt(60.0 / M_PI)};
    double x, y;
    ASSERT_TRUE(mesh.GetInfiniteNodeXY(mesh.GetInfiniteNodeIdByNode(m), x, y));
    EXPECT_NEAR(x, below.x, 1e-12);
    EXPECT_NEAR(y, below.y, 1e-12);
}

TEST(MeshInfinite, QuadraticElementsTakeTheMidsidesAndSkipASegmentWithout) {
    QXMesh mesh;
    auto add = [&](double x, double y) { return mesh.AddNode(x, y, false, false); };
    const int a = add(0, 0), b = add(10, 0), c = add(10, 6), d = add(0, 6);
    const int ab = add(5, 0), bc = add(10, 3), cd = add(5, 6), da = add(0, 3), ac = add(5, 3);
    mesh.AddTriangle6(a, b, c, ab, bc, ac, 1, false);
    mesh.AddTriangle6(a, c, d, ac, cd, da, 1, false);
    const int ring[] = {a, b, c, d};
    mesh.SetExternalBoundary(ring, 4, false);
    mesh.SetNodeXY(cd, 4, 6);  // no node at the top's midpoint any more
    mesh.SetInfiniteElements(1);
    ASSERT_EQ(mesh.GetInfiniteElementCount(), 3);
    int slots[6];
    ASSERT_EQ(mesh.GetInfiniteElementNodes(0, slots), 6);
    EXPECT_EQ(slots[0], b);
    EXPECT_EQ(slots[1], ab);
    EXPECT_EQ(slots[2], a);
    // The infinite nodes follow in reverse order of the mesh nodes, so slot 4 belongs to the
    // midside and lies halfway between slots 3 and 5.
    double x1, y1, x2, y2, xm, ym;
    ASSERT_TRUE(mesh.GetInfiniteNodeXY(slots[3], x1, y1));
    ASSERT_TRUE(mesh.GetInfiniteNodeXY(slots[5], x2, y2));
    ASSERT_TRUE(mesh.GetInfiniteNodeXY(slots[4], xm, ym));
    EXPECT_DOUBLE_EQ(xm, (x1 + x2) / 2);
    EXPECT_DOUBLE_EQ(ym, (y1 + y2) / 2);
    EXPECT_EQ(mesh.GetRestraintType(ab), kRestraintInfinite);

    // Three elements have 4 corner and 3 midside infinite nodes, 7 in all. Going linear drops the
    // midside ones, and going back must find ab again, not just restore the count.
    const int nodes_quadratic = mesh.GetInfiniteNodeCount();
    mesh.ConvertInfiniteElementsToLinear();
    EXPECT_EQ(mesh.GetInfiniteNodeCount(), nodes_quadratic - 3);
    ASSERT_EQ(mesh.GetInfiniteElementNodes(0, slots), 4);
    EXPECT_EQ(slots[0], b);
    EXPECT_EQ(slots[1], a);
    mesh.ConvertInfiniteElementsToQuadratic();
    EXPECT_EQ(mesh.GetInfiniteNodeCount(), nodes_quadratic);
    ASSERT_EQ(mesh.GetInfiniteElementNodes(0, slots), 6);
    EXPECT_EQ(slots[1], ab);

    // Removing at a midside node: its element goes, the corners stay with their other elements.
    EXPECT_EQ(mesh.RemoveInfiniteElementsAtNode(ab, kRestraintY), nodes_quadratic - 1);
    EXPECT_EQ(mesh.GetInfiniteElementCount(), 2);
    EXPECT_EQ(mesh.GetRestraintType(ab), kRestraintY);
    EXPECT_EQ(mesh.GetRestraintType(a), kRestraintInfinite);
}

TEST(MeshInfinite, ReaderEntryPointsRefuseValuesOutOfRange) {
    Rectangle r;
    const int n = r.mesh.GetNodeCount();
    EXPECT_TRUE(r.mesh.AddInfiniteNode(n, -5, -5));
    EXPECT_TRUE(r.mesh.AddInfiniteNode(n + 1, 15, -5));
    struct NodeCase {
        const char* name;
        int id;
        double x;
    };
    // Each entry is wrong in one way: the NAN case takes the unused id n + 7, so the id cannot be
    // the reason for the refusal.
    const NodeCase nodes[] = {{"negative id", -1, 0}, {"used id", n, 0}, {"not finite", n + 7, NAN}};
    for (const NodeCase& c : nodes) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(r.mesh.AddInfiniteNode(c.id, c.x, 0));
    }
    EXPECT_EQ(r.mesh.GetInfiniteNodeCount(), 2);
    EXPECT_FALSE(r.mesh.SetInfiniteNodeId(999, n));
    EXPECT_FALSE(r.mesh.SetInfiniteNodeId(0, n)) << "a bounding node";
    EXPECT_FALSE(r.mesh.SetInfiniteNodeId(r.a, n + 5));
    EXPECT_TRUE(r.mesh.SetInfiniteNodeId(r.a, n));
    EXPECT_TRUE(r.mesh.SetInfiniteNodeId(r.b, n + 1));

    struct ElementCase {
        const char* name;
        int slots[6];
        bool six;
    };
    // {b, a, n, n + 1} would be accepted, and each four-noded entry breaks one slot of it. The
    // six-noded entry fails at slot 4, where -1 is normal for four nodes but not for six.
    const ElementCase elements[] = {
        {"mesh node past the last", {999, r.a, n, n + 1, -1, -1}, false},
        {"bounding node", {r.b, 1, n, n + 1, -1, -1}, false},
        {"unknown infinite id", {r.b, r.a, n, n + 9, -1, -1}, false},
        {"six-noded with a missing midside id", {r.b, r.c, r.a, n, -1, n + 1}, true},
    };
    for (const ElementCase& c : elements) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(c.six ? r.mesh.AddInfiniteElement6(c.slots) : r.mesh.AddInfiniteElement4(c.slots));
    }
    EXPECT_EQ(r.mesh.GetInfiniteElementCount(), 0);
    EXPECT_FALSE(r.mesh.HasInfiniteElements());
    const int good[] = {r.b, r.a, n, n + 1};
    EXPECT_TRUE(r.mesh.AddInfiniteElement4(good));
    // Adding an element is enough to switch the mesh to infinite elements; the refused ones above
    // had to leave it off.
    EXPECT_TRUE(r.mesh.HasInfiniteElements());
    EXPECT_EQ(r.mesh.GetRestraintType(r.a), kRestraintInfinite);
    int slots[6];
    EXPECT_EQ(r.mesh.GetInfiniteElementNodes(1, slots), 0);
    EXPECT_EQ(r.mesh.GetInfiniteElementNodes(-1, slots), 0);
    double x, y;
    EXPECT_EQ(r.mesh.GetInfiniteNode(2, x, y), -1);
    EXPECT_FALSE(r.mesh.RemoveInfiniteNodeById(n + 9));
    // A node of -1 stands for all nodes: the one element is removed and no infinite node is left,
    // hence 0.
    EXPECT_EQ(r.mesh.RemoveInfiniteElementsAtNode(-1, 0), 0);
    EXPECT_EQ(r.mesh.GetInfiniteElementCount(), 0);
}

TEST(MeshInfinite, IdsLeftOutOfPlaceByARemovalOrAReaderStillFindTheirNodes) {
    Rectangle r;
    const int n = r.mesh.GetNodeCount();
    r.mesh.SetInfiniteElements(1);
    ASSERT_EQ(r.mesh.GetInfiniteNodeCount(), 4);
    double x = 0, y = 0, x3 = 0, y3 = 0;
    ASSERT_TRUE(r.mesh.GetInfiniteNodeXY(n + 3, x3, y3));
    // The ids left are n, n + 2 and n + 3, so n + 3 now sits at place 2 and a lookup by id minus n
    // would miss it. Renumbering closes the gap, and the same point then answers to n + 2.
    EXPECT_TRUE(r.mesh.RemoveInfiniteNodeById(n + 1));
    EXPECT_FALSE(r.mesh.GetInfiniteNodeXY(n + 1, x, y));
    ASSERT_TRUE(r.mesh.GetInfiniteNodeXY(n + 3, x, y));
    EXPECT_EQ(x, x3);
    EXPECT_EQ(y, y3);
    r.mesh.RenumberInfiniteNodes();
    EXPECT_FALSE(r.mesh.GetInfiniteNodeXY(n + 3, x, y));
    ASSERT_TRUE(r.mesh.GetInfiniteNodeXY(n + 2, x, y));
    EXPECT_EQ(x, x3);
    EXPECT_EQ(y, y3);

    Rectangle read;
    // The ids arrive out of order, n + 5 at place 0 and n at place 1. Asking for n + 1 must find
    // nothing, although place 1 is taken.
    EXPECT_TRUE(read.mesh.AddInfiniteNode(n + 5, 1, 1));
    EXPECT_TRUE(read.mesh.AddInfiniteNode(n, 2, 2));
    EXPECT_FALSE(read.mesh.GetInfiniteNodeXY(n + 1, x, y));
    ASSERT_TRUE(read.mesh.GetInfiniteNodeXY(n + 5, x, y));
    EXPECT_EQ(x, 1);
    EXPECT_EQ(y, 1);
    ASSERT_TRUE(read.mesh.GetInfiniteNodeXY(n, x, y));
    EXPECT_EQ(x, 2);
    EXPECT_EQ(y, 2);
}

TEST(MeshInfinite, JointCopiesOfExternalNodesArePinnedWithTheRest) {
    mesh_checks::JointCrossedSquare model;
    ASSERT_TRUE(model.made) << model.mesh.GetErrorText();
    QXMesh& mesh = model.mesh;
    mesh.SetInfiniteElements(1);
    EXPECT_EQ(mesh.GetInfiniteElementCount(), 40) << "a segment at a split end is found through the copies";
    mesh.SetInfiniteElements(0);
    std::vector<int> group;
    for (int node : mesh.GetExternalBoundary().nodes) {
        // A result of 0 means the node has no copies, so the group is then the node alone. Copies
        // are checked as well, since one left free could move apart from the pinned boundary.
        if (mesh.GetCoincidentGroup(node, group, true) == 0) group.assign(1, node);
        for (int copy : group) EXPECT_EQ(mesh.GetRestraintType(copy), kRestraintXY) << copy;
    }
}

}  // namespace
