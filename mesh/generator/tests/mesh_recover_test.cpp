#include <set>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "mesh/generator/mesh.h"
#include "mesh/generator/tests/mesh_checks.h"

namespace {

// Nodes at the points, bounding nodes placed, all triangulated.
void Triangulated(QXMesh& mesh, const std::vector<DPoint>& points) {
    for (const DPoint& p : points) mesh.AddNode(p.x, p.y, false, false);
    mesh.PlaceBoundingNodes();
    mesh.Triangulate(nullptr);
}

int QueueLength(const QXMesh& mesh) {
    int n = 0;
    for (const CMeshEdge* e = mesh.GetQueueHead(); e != nullptr && n <= mesh.GetEdgeCount(); e = e->queue_prev) {
        ++n;
        if (e->queue_prev == mesh.GetQueueHead()) break;
    }
    return n;
}

TEST(MeshRecover, DelaunayBoundaryNeedsNoSwapAndKeepsTheQueue) {
    QXMesh mesh;
    Triangulated(mesh, {{0, 0}, {4, 0}, {4, 3}, {0, 3}, {2, 1.5}});
    const int nodes[] = {4, 5, 6, 7};
    mesh.SetExternalBoundary(nodes, 4, false);
    const auto triangles = mesh_checks::TriangleList(mesh);
    mesh.QueueAllEdges();
    const int queued = QueueLength(mesh);
    ASSERT_GT(queued, 0);
    std::vector<std::pair<int, int>> missing;
    mesh.CollectMissingBoundarySegments(missing);
    EXPECT_TRUE(missing.empty());
    EXPECT_TRUE(mesh.RecoverBoundarySegments());
    EXPECT_EQ(mesh_checks::TriangleList(mesh), triangles);
    EXPECT_EQ(QueueLength(mesh), queued);
}

TEST(MeshRecover, SegmentCrossedByOneEdgeIsSwappedIntoPlace) {
    QXMesh mesh;
    // The Delaunay diagonal is the short one, 5-7; the boundary runs 4-6.
    Triangulated(mesh, {{0, 0}, {10, -1}, {20, 0}, {10, 1}});
    ASSERT_EQ(mesh.FindEdge(4, 6), nullptr);
    const int line[] = {4, 6};
    ASSERT_EQ(mesh.AddInternalBoundary(line, 2, kLineKindMaterial), 0);
    std::vector<CMeshEdge*> crossing;
    ASSERT_EQ(mesh.FindEdgesCrossingSegment(4, 6, crossing), 1);
    EXPECT_TRUE(crossing[0]->Touches(5) && crossing[0]->Touches(7));
    EXPECT_TRUE(mesh.RecoverBoundarySegments());
    EXPECT_NE(mesh.FindEdge(4, 6), nullptr);
    EXPECT_EQ(mesh.FindEdge(5, 7), nullptr);
    EXPECT_EQ(mesh.GetQueueHead(), nullptr);
    mesh_checks::ExpectConsistent(mesh);
}

TEST(MeshRecover, MissingPairsAreListedOnceInBoundaryOrder) {
    QXMesh mesh;
    // Two diamonds whose Delaunay diagonals 5-7 and 8-10 run across y = 0.
    Triangulated(mesh, {{0, 0}, {10, -1}, {20, 0}, {10, 1}, {30, -1}, {40, 0}, {30, 1}});
    // The excavation's closing pair 9-4 counts; the line's pair 9-6 repeats
    // 6-9 the other way round, its pair 6-7 is an edge, and it has no
    // closing pair 7-9.
    const int excavation[] = {4, 6, 9};
    const int line[] = {9, 6, 7};
    mesh.AddExcavationBoundary(excavation, 3);
    mesh.AddInternalBoundary(line, 3, kLineKindMaterial);
    ASSERT_NE(mesh.FindEdge(6, 7), nullptr);
    ASSERT_EQ(mesh.FindEdge(7, 9), nullptr);
    std::vector<std::pair<int, int>> missing;
    mesh.CollectMissingBoundarySegments(missing);
    const std::vector<std::pair<int, int>> expected = {{4, 6}, {6, 9}, {9, 4}};
    EXPECT_EQ(missing, expected);
}

TEST(MeshRecover, SegmentThroughANodeBecomesTwoSegments) {
    QXMesh mesh;
    // Node 6 sits on the segment 4-5 with neighbours above and below that
    // make the triangulation pass round it.
    std::vector<DPoint> points = {{0, 0}, {20, 0}, {10, 0}, {10, 0.5}, {10, -0.5}, {5, 3}, {15, -3}};
    Triangulated(mesh, points);
    const int line[] = {4, 5};
    mesh.AddInternalBoundary(line, 2, kLineKindMaterial);
    ASSERT_FALSE(mesh.IsBoundaryNode(6));
    EXPECT_TRUE(mesh.RecoverBoundarySegments()) << mesh.GetErrorText();
    EXPECT_NE(mesh.FindEdge(4, 6), nullptr);
    EXPECT_NE(mesh.FindEdge(6, 5), nullptr);
    EXPECT_TRUE(mesh.IsBoundaryNode(6));
    mesh_checks::ExpectConsistent(mesh);
}

TEST(MeshRecover, LongSegmentAcrossManyEdgesIsRecovered) {
    QXMesh mesh;
    // A zigzag of close nodes above and below a long segment: every edge
    // between the rows crosses it.
    std::vector<DPoint> points = {{-1, 0}, {61, 0}};
    for (int i = 0; i <= 60; ++i) points.push_back({double(i) + (i % 3) * 0.2, i % 2 ? 0.3 : -0.25});
    Triangulated(mesh, points);
    const int line[] = {4, 5};
    mesh.AddInternalBoundary(line, 2, kLineKindMaterial);
    std::vector<CMeshEdge*> crossing;
    ASSERT_GT(mesh.FindEdgesCrossingSegment(4, 5, crossing), 30);
    EXPECT_TRUE(mesh.RecoverBoundarySegments()) << mesh.GetErrorText();
    EXPECT_NE(mesh.FindEdge(4, 5), nullptr);
    mesh_checks::ExpectConsistent(mesh);
}

// A segment that cannot be made an edge is named, and so is what stands in
// its way: another boundary segment it crosses, or a node its end lies on.
TEST(MeshRecover, FailedSegmentsSayWhy) {
    struct Case {
        const char* name;
        std::vector<DPoint> points;
        std::vector<std::vector<int>> lines;  // internal boundaries, as places in points
        const char* text;
    };
    const Case cases[] = {
        {"crossing lines",
         {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {1, 5}, {9, 5}, {5, 1}, {5, 9}},
         {{4, 5}, {6, 7}},
         "The boundary segment from (1, 5) to (9, 5) could not be made a mesh edge: it crosses the boundary "
         "segment from (5, 1) to (5, 9)."},
        {"an end on another node",
         {{0, 0}, {100, 0}, {100, 60}, {0, 60}, {1, 1}, {1 + 5e-9, 1}, {3, 1}},
         {{4, 5, 6}},
         "The boundary segment from (1, 1) to (1.000000005, 1) could not be made a mesh edge: its end at "
         "(1.000000005, 1) lies within 1e-07 of another node."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QXMesh mesh;
        Triangulated(mesh, c.points);
        for (const std::vector<int>& line : c.lines) {
            std::vector<int> nodes;
            for (int place : line) nodes.push_back(place + kFirstMeshNode);
            mesh.AddInternalBoundary(nodes.data(), int(nodes.size()), kLineKindMaterial);
        }
        EXPECT_FALSE(mesh.RecoverBoundarySegments());
        EXPECT_EQ(mesh.GetErrorText(), c.text);
        mesh_checks::ExpectConsistent(mesh);
    }
}

}  // namespace
