/*
 * Checks the mesh's answers about boundaries: node paths along them, which node pairs are boundary
 * segments, and the outline of the elements active at a stage. Each answer is held against one
 * found another way, such as listed points, a scan of the stored boundaries or counts on the
 * square's unit divisions. The path and segment tests share a fixture with three meshes: a layered
 * square, one whose ring starts in mid-side, and one split by a joint. The outline test builds its
 * own model because it excavates half of it.
 */
#include <algorithm>
#include <set>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "mesh/generator/mesh.h"
#include "mesh/generator/tests/joint_fixtures.h"
#include "mesh/generator/tests/layered_square.h"

namespace {

using mesh_checks::LayeredSquare;
using Points = std::vector<DPoint>;

// Node numbers depend on the mesher, so paths are compared by position; a node and its copy give
// the same point.
Points PointsOf(const QXMesh& mesh, const std::vector<int>& nodes) {
    Points out;
    for (const int n : nodes) out.push_back({mesh.GetNode(n)->x(), mesh.GetNode(n)->y()});
    return out;
}

Points Row(double y, int from, int to) {
    Points out;
    // Both ends are included and the step follows the direction: 4 to 0 gives five points, 4
    // first.
    for (int x = from; from <= to ? x <= to : x >= to; x += from <= to ? 1 : -1) out.push_back({double(x), y});
    return out;
}

bool SamePoints(const Points& a, const Points& b) {
    // The sizes go first because std::equal reads as many points from b as a has.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](const DPoint& p, const DPoint& q) {
               return std::abs(p.x - q.x) < 1e-9 && std::abs(p.y - q.y) < 1e-9;
           });
}

// The square's outline starting half way along its bottom side, so that the
// ring's start lies between x 4 and x 5.
struct ShiftedSquare {
    QXMesh mesh;
    bool made = false;
    ShiftedSquare() {
        Points ring = mesh_checks::SquareOutline();
        // Point 5 becomes the first and point 4 the last, so the segment between them is the one
        // that closes the ring. A path from x 3 to x 7 has to pass from the list's end to its
        // start.
        std::rotate(ring.begin(), ring.begin() + 5, ring.end());
        mesh.SetExternalBoundaryPoints(ring, false);
        made = mesh.GenerateMesh(kMeshTypeGraded, 0, 1.0, false);
    }
};

class MeshBoundaryPathsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(layered.made);
        ASSERT_TRUE(shifted.made);
        ASSERT_TRUE(joint.made);
    }
    LayeredSquare layered;
    ShiftedSquare shifted;
    mesh_checks::JointCrossedSquare joint;
};

TEST_F(MeshBoundaryPathsTest, PathsRunAlongOneStraightStretchOfABoundary) {
    struct Case {
        const char* name;
        QXMesh* mesh;
        DPoint a, b;
        bool excavations, external, internal, copies;
        Points expected;
    };
    Points with_copies;
    // Each point goes in twice running, x 3, 3, 4, 4 up to 6, 6: eight entries for four places on
    // the joint.
    for (const DPoint& p : Row(5, 3, 6)) with_copies.insert(with_copies.end(), {p, p});
    const Case cases[] = {
        {"five nodes along a divided external segment", &layered.mesh, {0, 0}, {4, 0}, true, true, true, false,
         Row(0, 0, 4)},
        {"the same walked backwards", &layered.mesh, {4, 0}, {0, 0}, true, true, true, false, Row(0, 4, 0)},
        {"to a corner beyond the segment's end", &layered.mesh, {6, 0}, {10, 2}, true, true, true, false, {}},
        {"the external boundary not searched", &layered.mesh, {0, 0}, {4, 0}, true, false, true, false, {}},
        {"along an internal line", &layered.mesh, {6, 5}, {2, 5}, false, false, true, false, Row(5, 6, 2)},
        {"an internal line not searched", &layered.mesh, {6, 5}, {2, 5}, true, true, false, false, {}},
        {"around the ring's start", &shifted.mesh, {3, 0}, {7, 0}, false, true, false, false, Row(0, 3, 7)},
        {"each node followed by its copy", &joint.mesh, {3, 5}, {6, 5}, false, false, true, true, with_copies},
        {"the joint without copies", &joint.mesh, {3, 5}, {6, 5}, false, false, true, false, Row(5, 3, 6)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int a = c.mesh->FindNodeAt(c.a.x, c.a.y, kFirstMeshNode, -1.0);
        const int b = c.mesh->FindNodeAt(c.b.x, c.b.y, kFirstMeshNode, -1.0);
        ASSERT_GE(a, kFirstMeshNode);
        ASSERT_GE(b, kFirstMeshNode);
        // The leftover entry makes the comparison fail if the search appends to the vector instead
        // of replacing its content.
        std::vector<int> nodes{99};
        const int length =
            c.mesh->FindBoundaryNodePath(a, b, nodes, c.excavations, c.external, c.internal, false, c.copies);
        // The length counts nodes, not segments: x 0 to 4 gives 5.
        EXPECT_EQ(length, int(c.expected.size()));
        EXPECT_TRUE(SamePoints(PointsOf(*c.mesh, nodes), c.expected));
        if (c.copies) {
            // Equal positions would also result from one node listed twice. Asking for the group
            // of every even entry proves that the next entry is its one coincident partner.
            for (std::size_t k = 0; k + 1 < nodes.size(); k += 2) {
                std::vector<int> group;
                c.mesh->GetCoincidentGroup(nodes[k], group, false);
                EXPECT_EQ(group, std::vector<int>{nodes[k + 1]});
            }
        }
    }
}

TEST_F(MeshBoundaryPathsTest, PathsNeedTwoRealBoundaryNodes) {
    QXMesh& mesh = layered.mesh;
    std::vector<int> nodes;
    int interior = -1;
    for (int n = kFirstMeshNode; n < mesh.GetNodeCount() && interior < 0; ++n) {
        if (!mesh.IsBoundaryNode(n)) interior = n;
    }
    const int corner = layered.At(0, 0);
    // In turn: a bounding node, a node on no boundary, the same node at both ends, and the first
    // number past the last node.
    for (const auto& [a, b] : std::vector<std::pair<int, int>>{
             {kBoundingNodeLowerLeft, corner}, {corner, interior}, {corner, corner}, {corner, mesh.GetNodeCount()}}) {
        EXPECT_EQ(mesh.FindBoundaryNodePath(a, b, nodes, true, true, true, true, true), 0);
        EXPECT_TRUE(nodes.empty());
    }
    EXPECT_EQ(mesh.FindBoundaryPathBetweenPoints(0, 0, 3, 0, true, true, true, nodes), 4);
    // With nodes at a spacing of 1 there is none at x 3.5, so there is no path, where x 0 to 3
    // gave four nodes.
    EXPECT_EQ(mesh.FindBoundaryPathBetweenPoints(0, 0, 3.5, 0, true, true, true, nodes), 0);
}

TEST_F(MeshBoundaryPathsTest, BoundarySegmentsAreTheStoredBoundariesConsecutiveNodes) {
    // The index answers as a scan of the stored boundaries.
    QXMesh& mesh = layered.mesh;
    std::set<std::pair<int, int>> segments, external;
    // A closed ring of n nodes has n segments, the modulo joining the last node to the first; an
    // open line has n - 1. Keys hold the smaller number first, so direction does not matter.
    auto add = [&](std::vector<int> nodes, bool closed, bool on_external) {
        const std::size_t n = nodes.size();
        for (std::size_t i = 0; i + (closed ? 0 : 1) < n; ++i) {
            const int a = nodes[i], b = nodes[(i + 1) % n];
            segments.insert({std::min(a, b), std::max(a, b)});
            if (on_external) external.insert({std::min(a, b), std::max(a, b)});
        }
    };
    std::vector<int> nodes;
    mesh.GetExternalBoundaryNodes(nodes);
    add(nodes, true, true);
    mesh.GetInternalBoundaryNodes(0, nodes);
    add(nodes, false, false);
    int checked = 0;
    for (int n = kFirstMeshNode; n < mesh.GetNodeCount(); ++n) {
        auto walk = mesh.Neighbours(n);
        int other = -1;
        // An edge between two mesh nodes comes up once from each end, so the queries are tried in
        // both node orders.
        while (walk.Next(other)) {
            const std::pair<int, int> key{std::min(n, other), std::max(n, other)};
            bool on_external = false;
            EXPECT_EQ(mesh.IsBoundarySegment(n, other, false), segments.count(key) == 1);
            EXPECT_EQ(mesh.IsBoundaryEdge(n, other, false, on_external), segments.count(key) == 1);
            EXPECT_EQ(on_external, external.count(key) == 1);
            EXPECT_EQ(mesh.IsExternalBoundaryEdge(other, n, true), external.count(key) == 1);
            ++checked;
        }
    }
    // These floors keep the loop from passing with little compared. The square has 40 outline
    // segments and 10 on the line, 50 in all.
    EXPECT_GT(checked, 1000);
    EXPECT_GT(segments.size(), 49u);
}

TEST_F(MeshBoundaryPathsTest, JointFacesAreBoundarySegmentsThroughTheirCopies) {
    QXMesh& mesh = joint.mesh;
    int a = mesh.FindNodeAt(3, 5, kFirstMeshNode, -1.0), b = mesh.FindNodeAt(4, 5, kFirstMeshNode, -1.0);
    ASSERT_TRUE(mesh.FindEdgeBetweenNodes(a, b));  // the copies' face
    EXPECT_TRUE(mesh.IsBoundarySegment(a, b, true));
    // Starts as true so that the false expected below must have been written by the call.
    bool on_external = true;
    EXPECT_TRUE(mesh.IsBoundaryEdge(b, a, true, on_external));
    EXPECT_FALSE(on_external);
}

TEST(MeshBoundaryPaths, TheStageOutlineBordersTheActiveElements) {
    LayeredSquare model;
    ASSERT_TRUE(model.made);
    QXMesh& mesh = model.mesh;
    mesh_checks::ExcavateWhere(mesh, [&](const DPoint& c) { return model.Above(c); }, 2);
    auto outline = [&](int stage) {
        std::vector<std::pair<int, int>> pairs;
        mesh.CollectStageOutlineEdges(pairs, stage, true);
        std::set<std::pair<int, int>> out;
        for (const auto& [a, b] : pairs) out.insert({std::min(a, b), std::max(a, b)});
        // Pairs are ordered before they enter the set, so equal sizes mean no edge was reported
        // twice, not even reversed.
        EXPECT_EQ(out.size(), pairs.size());
        return out;
    };
    const std::set<std::pair<int, int>> before = outline(0), after = outline(2);
    EXPECT_EQ(before.size(), 40u);  // the external boundary's segments
    auto ordered = [](int a, int b) { return std::pair<int, int>{std::min(a, b), std::max(a, b)}; };
    // One edge on the line and one on the top side trade places: at stage 0 the line lies between
    // active elements and the top is border, at stage 2 the reverse.
    const std::pair<int, int> on_line = ordered(model.At(3, 5), model.At(4, 5));
    const std::pair<int, int> top = ordered(model.At(3, 10), model.At(4, 10));
    EXPECT_EQ(before.count(on_line), 0u);
    EXPECT_EQ(before.count(top), 1u);
    EXPECT_EQ(after.count(on_line), 1u);
    EXPECT_EQ(after.count(top), 0u);
    EXPECT_EQ(after.size(), 10u + 10u + 5u + 5u);  // the line, the bottom and the two lower halves of the sides
    std::vector<std::pair<int, int>> pairs{{1, 2}};
    // kStageCount is one past the last stage; the call returns 0 and must also clear the pair put
    // in beforehand.
    EXPECT_EQ(mesh.CollectStageOutlineEdges(pairs, kStageCount, false), 0);
    EXPECT_TRUE(pairs.empty());
    // Several stages from one walk, each as it alone gives it.
    std::vector<std::vector<std::pair<int, int>>> stages;
    // First stage 1 and a count of 3 give stages 1, 2 and 3 at indexes 0 to 2. The excavation at
    // stage 2 falls inside the range, so the lists are not all alike, and the order of the pairs
    // has to match too.
    mesh.CollectStageOutlineEdges(stages, 1, 3, true);
    ASSERT_EQ(stages.size(), 3u);
    for (int s = 1; s <= 3; ++s) {
        mesh.CollectStageOutlineEdges(pairs, s, true);
        EXPECT_EQ(stages[std::size_t(s - 1)], pairs) << s;
    }
    // Two stages from the last one run past the end, and the whole request comes back empty,
    // without the one valid stage.
    mesh.CollectStageOutlineEdges(stages, kStageCount - 1, 2, true);
    EXPECT_TRUE(stages.empty());
}

}  // namespace
