/*
 * Tests the queries that read a finished or hand-built mesh: neighbours along boundaries, the
 * column of materials above a point, node lists, triangle export and midside nodes. Small fixtures
 * add nodes first, then the elements and boundaries that refer to them by the returned indices.
 * Expected lists are compared whole, so the order of the results is tested along with their
 * content. Output vectors often start with stale values or carry over from the case before, which
 * shows whether a query clears them.
 */
#include <array>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "mesh/generator/mesh.h"
#include "mesh/generator/tests/joint_fixtures.h"

namespace {

// Turns corners into plain pairs, which compare exactly and in order with a list written in the
// test.
std::vector<std::pair<double, double>> Xy(const std::array<DPoint, 3>& points) {
    std::vector<std::pair<double, double>> out;
    for (const DPoint& p : points) out.emplace_back(p.x, p.y);
    return out;
}

// Nodes of a mesh made directly, with the four bounding nodes first.
struct NodeMesh {
    QXMesh mesh;
    // Returns the node's index in the mesh. As the bounding nodes come first, the first node added
    // here does not have index 0, so the tests keep the returned values instead of assuming them.
    int Add(double x, double y) { return mesh.AddNode(x, y, false, false); }
};

// Neighbours are expected in the order in which the segments are met: the external boundary, then
// the excavation, then the internal lines. For e0 that gives e1 from the first segment, e3 from
// the closing one and x0 from the material line.
TEST(MeshQueries, BoundaryNeighboursFollowEveryNonJointBoundaryOnce) {
    NodeMesh m;
    // External square 0-1-2-3; excavation 4-5-6 given with its first node
    // repeated; a material line from external node 0 to excavation node 4
    // and a joint from 4 to 7.
    const int e0 = m.Add(0, 0), e1 = m.Add(10, 0), e2 = m.Add(10, 10), e3 = m.Add(0, 10);
    const int x0 = m.Add(4, 4), x1 = m.Add(6, 4), x2 = m.Add(5, 6);
    const int j1 = m.Add(2, 8);
    const int lone = m.Add(8, 8);
    const int external[] = {e0, e1, e2, e3};
    m.mesh.SetExternalBoundary(external, 4, false);
    // The repeated x0 adds a closing segment of no length, which must not make x0 its own
    // neighbour.
    const int excavation[] = {x0, x1, x2, x0};
    m.mesh.AddExcavationBoundary(excavation, 4);
    const int material[] = {e0, x0};
    ASSERT_EQ(m.mesh.AddInternalBoundary(material, 2, kLineKindMaterial), 0);
    const int joint[] = {x0, j1};
    // Internal boundaries are numbered from 0 in the order added, and joints share that numbering
    // with material and stage lines.
    ASSERT_EQ(m.mesh.AddInternalBoundary(joint, 2, kLineKindJointOpen), 1);
    // The square's corner again as a stage line: a neighbour met twice is listed once.
    const int stage[] = {e1, e0};
    ASSERT_EQ(m.mesh.AddInternalBoundary(stage, 2, kLineKindStage), 2);

    struct Case {
        const char* name;
        int node;
        std::vector<int> neighbours;
    };
    // The joint from x0 to j1 adds nothing at either end: j1 has no neighbours at all and x0 does
    // not list j1.
    const Case cases[] = {
        {"external corner with a material line and a repeated stage line", e0, {e1, e3, x0}},
        {"external corner", e2, {e1, e3}},
        {"closed excavation repeating its first node", x0, {x1, x2, e0}},
        {"excavation vertex", x1, {x0, x2}},
        {"joint end only", j1, {}},
        {"node on no boundary", lone, {}},
    };
    std::vector<int> out{99};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The result is true exactly when the list has an entry, so a valid node on no boundary
        // gives the same answer as an invalid index.
        EXPECT_EQ(m.mesh.FindBoundaryNeighbours(c.node, out), !c.neighbours.empty());
        EXPECT_EQ(out, c.neighbours);
    }
    // Indices just below the first node and just past the last one are both refused, and the list
    // is still emptied.
    for (int bad : {-1, m.mesh.GetNodeCount()}) {
        out = {99};
        EXPECT_FALSE(m.mesh.FindBoundaryNeighbours(bad, out));
        EXPECT_TRUE(out.empty());
    }
}

// Queries alternate with changes to the boundaries, so an answer kept from an earlier query
// without being refreshed would fail here.
TEST(MeshQueries, BoundaryNeighboursFollowAChangeOfTheBoundaries) {
    NodeMesh m;
    const int a = m.Add(0, 0), b = m.Add(10, 0), c = m.Add(10, 10), d = m.Add(0, 10);
    const int first[] = {a, b, c};
    m.mesh.SetExternalBoundary(first, 3, false);
    std::vector<int> out;
    ASSERT_TRUE(m.mesh.FindBoundaryNeighbours(a, out));
    // The ring is closed without repeating its first node, so the last node c is a neighbour of a.
    EXPECT_EQ(out, (std::vector<int>{b, c}));
    const int second[] = {a, b, c, d};
    // Setting the external boundary again replaces the first ring: d now closes it, and c must no
    // longer be listed for a.
    m.mesh.SetExternalBoundary(second, 4, false);
    ASSERT_TRUE(m.mesh.FindBoundaryNeighbours(a, out));
    EXPECT_EQ(out, (std::vector<int>{b, d}));
    // A node added later is on no boundary.
    const int e = m.Add(5, 5);
    // The boundaries have not changed since the last query but the node count has, so the new
    // index must be handled as well.
    EXPECT_FALSE(m.mesh.FindBoundaryNeighbours(e, out));
    const int line[] = {d, e};
    m.mesh.AddInternalBoundary(line, 2, kLineKindMaterial);
    ASSERT_TRUE(m.mesh.FindBoundaryNeighbours(e, out));
    EXPECT_EQ(out, (std::vector<int>{d}));
}

// A 10 x 10 square split by a horizontal material line at y = 5 with a
// vertex at x = 5: material 2 below the line, 3 above it.
struct SplitSquare {
    QXMesh mesh;
    int n00, n50, n100, n105, n1010, n510, n010, n05, n55;

    SplitSquare() {
        // The calls below are separated by commas and semicolons, so the nodes are created
        // strictly from left to right.
        auto add = [&](double x, double y) { return mesh.AddNode(x, y, false, false); };
        n00 = add(0, 0), n50 = add(5, 0), n100 = add(10, 0), n105 = add(10, 5);
        n1010 = add(10, 10), n510 = add(5, 10), n010 = add(0, 10), n05 = add(0, 5), n55 = add(5, 5);
        // All eight triangles list their corners counter-clockwise, and none crosses y = 5, so
        // each has one material throughout.
        const int lower[][3] = {{n00, n50, n55}, {n00, n55, n05}, {n50, n100, n105}, {n50, n105, n55}};
        const int upper[][3] = {{n05, n55, n510}, {n05, n510, n010}, {n55, n105, n1010}, {n55, n1010, n510}};
        for (const auto& t : lower) mesh.AddTriangle3(t[0], t[1], t[2], 2, false);
        for (const auto& t : upper) mesh.AddTriangle3(t[0], t[1], t[2], 3, false);
        // The ring includes the midpoints of the bottom and top sides and both ends of the
        // material line. A vertical at x = 5 therefore runs through vertices, and the line ends on
        // boundary nodes.
        const int external[] = {n00, n50, n100, n105, n1010, n510, n010, n05};
        mesh.SetExternalBoundary(external, 8, false);
        const int line[] = {n05, n55, n105};
        mesh.AddInternalBoundary(line, 3, kLineKindMaterial);
    }
};

// The joint-crossed square with material 2 below the joint and 3 above it.
struct JointSquare : mesh_checks::JointCrossedSquare {
    JointSquare() {
        // The elements form a circular list, so the loop stops on returning to the first one. When
        // the fixture was not built, made is false and the list is not touched.
        for (CMeshElement* e = mesh.GetFirstElement(); made;) {
            // The sum of a third of each corner's y is the height of the centroid, which decides
            // the side of the joint even for triangles with corners at y = 5.
            double y = 0;
            for (int c : e->corners) y += mesh.GetNode(c)->y() / 3;
            e->materials.SetAll(y < 5 ? 2 : 3);
            e = e->next;
            if (e == mesh.GetFirstElement()) break;
        }
    }
};

// The first height is the point's own y and the rest are boundary crossings going up. There is one
// material per interval between them: from (2, 1) the heights 1, 5, 10 give material 2 for 1 to 5
// and 3 for 5 to 10.
TEST(MeshQueries, ColumnAbovePointListsCrossingsAndTheMaterialsBelowThem) {
    const SplitSquare split;
    const JointSquare joint;
    ASSERT_TRUE(joint.made) << joint.mesh.GetErrorText();
    struct Case {
        const char* name;
        // Held by reference, so the two fixtures must outlive the table.
        const QXMesh& mesh;
        DPoint point;
        bool found;
        std::vector<double> heights;
        std::vector<int> materials;
    };
    const Case cases[] = {
        {"inside, below the line", split.mesh, {2, 1}, true, {1, 5, 10}, {2, 3}},
        {"exactly below two vertices, each once", split.mesh, {5, 1}, true, {1, 5, 10}, {2, 3}},
        {"on a vertical boundary segment", split.mesh, {10, 2}, true, {2, 5, 10}, {2, 3}},
        {"between the line and the top", split.mesh, {7, 6}, true, {6, 10}, {3}},
        {"above every boundary", split.mesh, {5, 20}, false, {20}, {}},
        {"outside the mesh", split.mesh, {20, 2}, false, {2}, {}},
        {"a joint takes the element beneath", joint.mesh, {2.5, 1.3}, true, {1.3, 5, 10}, {2, 3}},
        {"a joint below one of its vertices", joint.mesh, {4, 1.3}, true, {1.3, 5, 10}, {2, 3}},
    };
    std::vector<double> heights{99};
    std::vector<int> materials{99};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A point with no boundary above it returns false but still leaves its own height in the
        // list, with no material.
        EXPECT_EQ(c.mesh.GetColumnAbovePoint(c.point, 0, heights, materials), c.found);
        EXPECT_EQ(heights, c.heights);
        EXPECT_EQ(materials, c.materials);
    }
    QXMesh empty;
    EXPECT_FALSE(empty.GetColumnAbovePoint({0, 0}, 0, heights, materials));
    // A mesh without nodes leaves not even the point's own height.
    EXPECT_TRUE(heights.empty());
    EXPECT_TRUE(materials.empty());
}

TEST(MeshQueries, ColumnAbovePointReadsTheStageAndHoldsFarFromTheOrigin) {
    // An excavated roof region: the interval below the roof takes the stage's material.
    SplitSquare split;
    for (CMeshElement* e = split.mesh.GetFirstElement();; ) {
        // Material 2 changes to 0 from stage 4 on, so stage 3 below is the last that still reads
        // 2.
        if (e->materials.Get(0) == 2) e->materials.SetFrom(4, 0);
        e = e->next;
        if (e == split.mesh.GetFirstElement()) break;
    }
    std::vector<double> heights;
    std::vector<int> materials;
    ASSERT_TRUE(split.mesh.GetColumnAbovePoint({2, 1}, 3, heights, materials));
    EXPECT_EQ(materials, (std::vector<int>{2, 3}));
    ASSERT_TRUE(split.mesh.GetColumnAbovePoint({2, 1}, 4, heights, materials));
    EXPECT_EQ(materials, (std::vector<int>{0, 3}));

    QXMesh far;
    const double x0 = 2.5e6, y0 = 7.1e6;
    const int a = far.AddNode(x0, y0, false, false), b = far.AddNode(x0 + 10, y0, false, false);
    const int c = far.AddNode(x0 + 10, y0 + 10, false, false), d = far.AddNode(x0, y0 + 10, false, false);
    far.AddTriangle3(a, b, c, 5, false);
    far.AddTriangle3(a, c, d, 5, false);
    const int ring[] = {a, b, c, d};
    far.SetExternalBoundary(ring, 4, false);
    // The vertical also crosses the diagonal from a to c at y0 + 3. That is a plain element edge
    // and not a boundary, so it adds no height.
    ASSERT_TRUE(far.GetColumnAbovePoint({x0 + 3, y0 + 2}, 0, heights, materials));
    // Exact comparison is sound here because whole numbers of this size are represented exactly in
    // a double.
    EXPECT_EQ(heights, (std::vector<double>{y0 + 2, y0 + 10}));
    EXPECT_EQ(materials, (std::vector<int>{5}));
}

TEST(MeshQueries, NodeListQueriesRefuseEmptyAndInvalidLists) {
    const SplitSquare split;
    const QXMesh& mesh = split.mesh;
    DPoint centroid{-1, -1};
    const int square[] = {split.n00, split.n100, split.n1010, split.n010};
    ASSERT_TRUE(mesh.GetNodesCentroid(4, square, centroid));
    EXPECT_EQ(centroid.x, 5.0);
    EXPECT_EQ(centroid.y, 5.0);
    // The split square has far fewer than 999 nodes, so this index is out of range.
    const int bad[] = {split.n00, 999};
    struct Case {
        const char* name;
        int count;
        const int* nodes;
    };
    // Each row has one reason to be refused: the empty list passes a good pointer, and the null
    // list a count above zero.
    const Case refused[] = {{"no nodes", 0, square}, {"null list", 3, nullptr}, {"invalid node", 2, bad}};
    for (const Case& c : refused) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(mesh.GetNodesCentroid(c.count, c.nodes, centroid));
    }
    EXPECT_TRUE(mesh.HasNodeInBox(4, square, 9, 9, 10, 10));  // closed box: the corner counts
    // Node n55 lies inside this box, but it is not in the list, so it must not count.
    EXPECT_FALSE(mesh.HasNodeInBox(4, square, 1, 1, 9, 9));
    const int bad_first[] = {999, split.n00};
    // The valid second node lies in the box, yet the invalid index before it makes the answer
    // false.
    EXPECT_FALSE(mesh.HasNodeInBox(2, bad_first, -1, -1, 1, 1));
    // The point lies outside the triangle itself, as x + y is about 1.5; only the bounding box is
    // tested. An overshoot of 5e-8 is accepted and one of 2e-7 is not, so the tolerance lies
    // between them.
    EXPECT_TRUE(QXMesh::IsPointInTriangleBox(1 + 5e-8, 0.5, {0, 0}, {1, 0}, {0, 1}));
    EXPECT_FALSE(QXMesh::IsPointInTriangleBox(1 + 2e-7, 0.5, {0, 0}, {1, 0}, {0, 1}));
}

TEST(MeshQueries, ElementTrianglesCopyEveryInsideTriangleWithItsStages) {
    QXMesh mesh;
    std::vector<CElementTriangle> triangles(3);
    mesh.GetElementTriangles(triangles, 2);
    EXPECT_EQ(triangles.size(), 3u) << "a mesh without nodes leaves the array alone";

    auto add = [&](double x, double y) { return mesh.AddNode(x, y, false, false); };
    const int a = add(0, 0), b = add(2, 0), c = add(2, 2), d = add(0, 2), e = add(4, 0);
    mesh.AddQuad4(a, b, c, d, 7);
    // This triangle and the next have the same corners, so the material is what shows which of
    // them was copied. The pointer is kept to mark the element as outside after the next one is
    // added.
    CMeshElement* outside = mesh.AddTriangle3(b, e, c, 8, false);
    mesh.AddTriangle3(b, e, c, 9, true)->materials.SetFrom(1, 0);
    outside->outside = 1;
    // The second argument sets how many stages are copied per triangle. The two halves and the
    // last triangle give three entries, the outside one being skipped.
    mesh.GetElementTriangles(triangles, 3);
    ASSERT_EQ(triangles.size(), 3u);
    // The quadrilateral's halves (c, d, a) and (a, b, c), then the last triangle.
    using XyList = std::vector<std::pair<double, double>>;
    EXPECT_EQ(Xy(triangles[0].corners), (XyList{{2, 2}, {0, 2}, {0, 0}}));
    EXPECT_EQ(Xy(triangles[1].corners), (XyList{{0, 0}, {2, 0}, {2, 2}}));
    EXPECT_EQ(triangles[0].materials, (std::vector<int>{7, 7, 7}));
    // Material 9 was replaced by 0 from stage 1 on, so only stage 0 keeps it.
    EXPECT_EQ(triangles[2].materials, (std::vector<int>{9, 0, 0}));
    // A request for more stages than exist is cut down to kStageCount.
    mesh.GetElementTriangles(triangles, 400);
    EXPECT_EQ(triangles[2].materials.size(), std::size_t(kStageCount));
}

TEST(MeshQueries, SwitchesAndMidsideNodesBetweenCorners) {
    QXMesh mesh;
    EXPECT_TRUE(mesh.GetAutoLinerRemoval());
    mesh.SetAutoLinerRemoval(false);
    EXPECT_FALSE(mesh.GetAutoLinerRemoval());
    EXPECT_STREQ(QXMesh::kAutoLinerRemovalKey, "auto_liner_removal:");

    auto add = [&](double x, double y) { return mesh.AddNode(x, y, false, false); };
    const int a = add(0, 0), b = add(2, 0), c = add(0, 2);
    mesh.AddTriangle3(a, b, c, 1, false);
    EXPECT_EQ(mesh.GetMidsideNodeBetween(a, b), -1) << "linear mesh";

    QXMesh quadratic;
    auto addq = [&](double x, double y) { return quadratic.AddNode(x, y, false, false); };
    const int p = addq(0, 0), q = addq(2, 0), r = addq(0, 2);
    // Midside nodes are passed after the corners in edge order, so each must be the midpoint of
    // the edge it is named after.
    const int pq = addq(1, 0), qr = addq(1, 1), rp = addq(0, 1);
    // Has the same position as qr but belongs to no element, so it can be returned only by
    // following qr's master.
    const int copy = addq(1, 1);
    quadratic.AddTriangle6(p, q, r, pq, qr, rp, 1, false);
    quadratic.GetNode(qr)->duplicate = 1;
    quadratic.GetNode(qr)->master = copy;
    EXPECT_EQ(quadratic.GetMidsideNodeBetween(p, q), pq);
    EXPECT_EQ(quadratic.GetMidsideNodeBetween(q, p), pq);
    EXPECT_EQ(quadratic.GetMidsideNodeBetween(q, r), copy) << "a duplicate answers with its master";
    EXPECT_EQ(quadratic.GetMidsideNodeBetween(p, copy), -1) << "no edge";
    const int ring[] = {p, q, r};
    quadratic.SetExternalBoundary(ring, 3, false);
    // The ring names corners only. This call, made once the boundary is set, extends the boundary
    // mark to the midside nodes on its edges.
    quadratic.MarkBoundaryMidsideNodes();
    EXPECT_TRUE(quadratic.IsBoundaryNode(pq));
    EXPECT_TRUE(quadratic.IsBoundaryNode(rp));
}

}  // namespace
