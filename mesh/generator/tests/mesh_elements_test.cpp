#include <array>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "mesh/generator/mesh.h"
#include "mesh/generator/tests/mesh_checks.h"

namespace {

// Nodes 4 to 8 of a unit square with its centre: 4 (0, 0), 5 (1, 0), 6 (1, 1),
// 7 (0, 1), 8 (0.5, 0.5).
class MeshElementsTest : public testing::Test {
protected:
    void SetUp() override {
        for (auto p : {std::array<double, 2>{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0.5, 0.5}}) {
            mesh.AddNode(p[0], p[1], false, false);
        }
    }
    std::vector<CMeshEdge*> Queue() {
        std::vector<CMeshEdge*> out;
        while (CMeshEdge* e = mesh.GetQueueHead()) out.push_back(mesh.UnqueueEdge(e));
        return out;
    }
    QXMesh mesh;
};

TEST_F(MeshElementsTest, DeletingTheOnlyElementFreesItsEdges) {
    CMeshElement* t = mesh.CreateTriangle(4, 5, 6, -1, -1, -1, 3, 0);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(mesh.GetFirstElement(), t);
    EXPECT_EQ(t->materials.Get(200), 3);
    EXPECT_EQ(mesh.GetEdgeCount(), 3);
    mesh.DeleteElement(t);
    EXPECT_EQ(mesh.GetFirstElement(), nullptr);
    EXPECT_EQ(mesh.GetEdgeCount(), 0);
    EXPECT_EQ(mesh.GetQueueHead(), nullptr);
    for (int n : {4, 5, 6}) EXPECT_EQ(mesh.GetRingEntry(n), nullptr);
}

TEST_F(MeshElementsTest, DeletingOneOfTwoKeepsTheSharedEdge) {
    CMeshElement* t1 = mesh.CreateTriangleUnqueued(4, 5, 6, 0);
    CMeshElement* t2 = mesh.CreateTriangleUnqueued(4, 6, 7, 0);
    ASSERT_EQ(mesh.GetEdgeCount(), 5);
    mesh.DeleteElement(t1);
    EXPECT_EQ(mesh.GetEdgeCount(), 3);
    EXPECT_EQ(mesh.FindEdge(4, 5), nullptr);
    EXPECT_EQ(mesh.FindEdge(5, 6), nullptr);
    CMeshEdge* shared = mesh.FindEdge(4, 6);
    ASSERT_NE(shared, nullptr);
    EXPECT_EQ(shared->left, nullptr);
    EXPECT_EQ(shared->right, t2);
    EXPECT_EQ(mesh.GetRingEntry(5), nullptr);
    EXPECT_EQ(mesh.GetFirstElement(), t2);
    mesh_checks::ExpectConsistent(mesh);
}

// The library clears only the detached element's slot; a full scan here shows
// that no other element referred to a freed edge.
TEST_F(MeshElementsTest, NoElementRefersToAFreedEdgeAfterDeletions) {
    std::vector<CMeshElement*> fan;
    const int rim[] = {4, 5, 6, 7};
    for (int i = 0; i < 4; ++i) fan.push_back(mesh.CreateTriangle(rim[i], rim[(i + 1) % 4], 8, -1, -1, -1, 1, 0));
    mesh_checks::ExpectConsistent(mesh);
    mesh.DeleteElement(fan[1]);
    mesh_checks::ExpectConsistent(mesh);
    mesh.DeleteElement(fan[3]);
    mesh_checks::ExpectConsistent(mesh);
    EXPECT_EQ(mesh.GetEdgeCount(), 6);
    mesh.DeleteElement(fan[0]);
    mesh.DeleteElement(fan[2]);
    EXPECT_EQ(mesh.GetEdgeCount(), 0);
    EXPECT_EQ(mesh.GetTriangleCount(), 0);
}

TEST_F(MeshElementsTest, RingKeepsCreationOrderWithNewElementsBeforeTheHead) {
    CMeshElement* a = mesh.CreateTriangleUnqueued(4, 5, 8, 0);
    CMeshElement* b = mesh.CreateTriangleUnqueued(5, 6, 8, 0);
    CMeshElement* c = mesh.CreateTriangleUnqueued(6, 7, 8, 0);
    EXPECT_EQ(mesh.GetFirstElement(), a);
    EXPECT_EQ(a->next, b);
    EXPECT_EQ(c->next, a);
    EXPECT_EQ(a->prev, c);
    mesh.DeleteElement(a);
    EXPECT_EQ(mesh.GetFirstElement(), b);
    CMeshElement* d = mesh.CreateTriangleUnqueued(7, 4, 8, 0);
    EXPECT_EQ(c->next, d);
    EXPECT_EQ(d->next, b);
}

TEST_F(MeshElementsTest, QueueIsFirstInFirstOutAndHoldsAnEdgeOnce) {
    CMeshEdge* e1 = mesh.FindOrCreateEdge(4, 5, nullptr);
    CMeshEdge* e2 = mesh.FindOrCreateEdge(5, 6, nullptr);
    CMeshEdge* e3 = mesh.FindOrCreateEdge(6, 7, nullptr);
    CMeshEdge* e4 = mesh.FindOrCreateEdge(7, 4, nullptr);
    mesh.QueueEdge(e1);
    mesh.QueueEdge(e2);
    mesh.QueueEdge(e1);
    mesh.QueueEdge(e3);
    EXPECT_EQ(mesh.QueueEdge(nullptr), nullptr);
    EXPECT_EQ(Queue(), (std::vector<CMeshEdge*>{e1, e2, e3}));
    // Taking some, then queueing more, keeps the order of arrival.
    mesh.QueueEdge(e1);
    mesh.QueueEdge(e2);
    EXPECT_EQ(mesh.UnqueueEdge(mesh.GetQueueHead()), e1);
    mesh.QueueEdge(e3);
    mesh.QueueEdge(e4);
    mesh.UnqueueEdge(e3);
    EXPECT_FALSE(e3->IsQueued());
    EXPECT_EQ(Queue(), (std::vector<CMeshEdge*>{e2, e4}));
    mesh.QueueEdge(e1);
    mesh.QueueEdge(e2);
    mesh.ClearEdgeQueue();
    EXPECT_EQ(mesh.GetQueueHead(), nullptr);
    EXPECT_FALSE(e1->IsQueued());
    EXPECT_EQ(mesh.GetEdgeCount(), 4);
}

TEST_F(MeshElementsTest, QueueAllEdgesOnlyOnAnEmptyQueue) {
    mesh.CreateTriangle(4, 5, 8, -1, 6, -1, 1, 0);
    CMeshEdge* side = mesh.FindEdge(5, 8);
    EXPECT_EQ(side->midside, 6);
    EXPECT_TRUE(mesh.GetNode(6)->midside);
    EXPECT_EQ(mesh.GetRingEntry(6), side);
    CMeshEdge* first = mesh.GetQueueHead();
    mesh.QueueAllEdges();
    EXPECT_EQ(side->midside, 6) << "a non-empty queue is left alone, midsides too";
    EXPECT_EQ(Queue().size(), 3u);
    mesh.QueueAllEdges();
    EXPECT_EQ(side->midside, -1);
    const std::vector<CMeshEdge*> all = Queue();
    EXPECT_EQ(all.size(), 3u);
    EXPECT_EQ(all.front(), first);
}

// A grid's triangles, every third deleted and made again in reverse so
// that the records' memory is out of the ring's order, spread over several
// of the pools' blocks.
TEST_F(MeshElementsTest, LayingOutInRingOrderKeepsTheMeshAndOrdersItsMemory) {
    constexpr int kCells = 10;
    auto node = [&](int i, int j) { return 9 + j * (kCells + 1) + i; };
    for (int j = 0; j <= kCells; ++j)
        for (int i = 0; i <= kCells; ++i) mesh.AddNode(2.0 + i, double(j), false, false);
    std::vector<std::array<int, 3>> corners;
    for (int j = 0; j < kCells; ++j)
        for (int i = 0; i < kCells; ++i) {
            corners.push_back({node(i, j), node(i + 1, j), node(i + 1, j + 1)});
            corners.push_back({node(i, j), node(i + 1, j + 1), node(i, j + 1)});
        }
    std::vector<CMeshElement*> made;
    for (const auto& c : corners) made.push_back(mesh.CreateTriangleUnqueued(c[0], c[1], c[2], 0));
    for (std::size_t k = 0; k < made.size(); k += 3) mesh.DeleteElement(made[k]);
    for (std::size_t k = (made.size() - 1) / 3 * 3 + 3; k >= 3; k -= 3) {
        const auto& c = corners[k - 3];
        made[k - 3] = mesh.CreateTriangleUnqueued(c[0], c[1], c[2], 0);
    }
    made[7]->materials.SetFrom(2, 5);
    mesh.QueueAllEdges();

    struct Seen {
        std::vector<std::array<int, 4>> ring;  // corners and a material
        std::vector<std::pair<int, int>> queue, entries;
        std::vector<std::vector<int>> neighbours;
        bool operator==(const Seen&) const = default;
    };
    auto look = [&] {
        Seen seen;
        for (const CMeshElement* e : mesh_checks::Elements(mesh))
            seen.ring.push_back({e->corners[0], e->corners[1], e->corners[2], e->materials.Get(3)});
        const CMeshEdge* q = mesh.GetQueueHead();
        do {
            seen.queue.emplace_back(q->tail, q->head);
            q = q->queue_prev;
        } while (q != mesh.GetQueueHead());
        for (int n = 0; n < mesh.GetNodeCount(); ++n) {
            const CMeshEdge* entry = mesh.GetRingEntry(n);
            seen.entries.emplace_back(entry ? entry->tail : -1, entry ? entry->head : -1);
            std::vector<int> around;
            CMeshNeighbourIterator walk = mesh.Neighbours(n);
            for (int other = -1; walk.Next(other);) around.push_back(other);
            seen.neighbours.push_back(around);
        }
        return seen;
    };
    const Seen before = look();
    ASSERT_EQ(before.ring.size(), corners.size());
    mesh.LayOutRecordsInRingOrder();
    EXPECT_TRUE(look() == before);
    // Queued anew with the layout: the queue of QueueAllEdges.
    mesh.ClearEdgeQueue();
    mesh.LayOutRecordsAndQueueAllEdges();
    EXPECT_TRUE(look() == before);
    mesh_checks::ExpectConsistent(mesh);
    EXPECT_EQ(mesh.GetTriangleCount(), int(corners.size()));
    // In the ring's order and the queue's, each record lies right after the
    // one before, but where the pool's next block of records begins: the 200
    // elements fill blocks of 32, 64 and 128, the edges one more.
    const std::vector<const CMeshElement*> ring = mesh_checks::Elements(mesh);
    int element_breaks = 0, edge_breaks = 0;
    for (std::size_t k = 1; k < ring.size(); ++k) element_breaks += ring[k] != ring[k - 1] + 1;
    EXPECT_LE(element_breaks, 2);
    for (const CMeshEdge* q = mesh.GetQueueHead(); q->queue_prev != mesh.GetQueueHead(); q = q->queue_prev)
        edge_breaks += q->queue_prev != q + 1;
    EXPECT_LE(edge_breaks, 3);
    // The slots left over are handed out again, lowest first: the one after
    // the last element's, within its block.
    CMeshElement* extra = mesh.CreateTriangleUnqueued(4, 5, 8, 0);
    EXPECT_EQ(extra, ring.back() + 1);
    mesh_checks::ExpectConsistent(mesh);
}

TEST_F(MeshElementsTest, CheckedTriangleDropsClockwiseCornersButSetsChanged) {
    mesh.SetChanged(0);
    EXPECT_EQ(mesh.AddTriangle3(4, 6, 5, 2, false), nullptr);
    EXPECT_EQ(mesh.GetTriangleCount(), 0);
    EXPECT_EQ(mesh.IsChanged(), 1);
    CMeshElement* unchecked = mesh.AddTriangle3(4, 6, 5, 2, true);
    ASSERT_NE(unchecked, nullptr);
    EXPECT_EQ(unchecked->corners, (std::array<int, 3>{4, 6, 5}));
    CMeshElement* checked = mesh.AddTriangle3(4, 5, 6, 2, false);
    ASSERT_NE(checked, nullptr);
    EXPECT_EQ(checked->corners, (std::array<int, 3>{4, 5, 6}));
    EXPECT_EQ(checked->materials.Get(7), 2);
    EXPECT_EQ(mesh.GetElementType(), kMeshElementT3);
    EXPECT_EQ(mesh.AddTriangle6(4, 5, 8, -1, -1, -1, 1, false)->pairing, 0);
    EXPECT_EQ(mesh.GetElementType(), kMeshElementT6);
    // Corners that are no triangle make nothing.
    EXPECT_EQ(mesh.AddTriangle3(4, 4, 5, 1, true), nullptr);
    EXPECT_EQ(mesh.AddTriangle3(4, 5, 99, 1, true), nullptr);
}

TEST_F(MeshElementsTest, QuadrilateralIsTwoPairedTriangles) {
    CMeshElement* second = mesh.AddQuad4(4, 5, 6, 7, 4);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(mesh.GetElementType(), kMeshElementQ4);
    CMeshElement* first = mesh.GetFirstElement();
    EXPECT_EQ(first->corners, (std::array<int, 3>{6, 7, 4}));
    EXPECT_EQ(first->pairing, 1);
    EXPECT_EQ(second->corners, (std::array<int, 3>{4, 5, 6}));
    EXPECT_EQ(second->pairing, -1);
    CMeshEdge* diagonal = mesh.FindEdge(6, 4);
    ASSERT_NE(diagonal, nullptr);
    EXPECT_EQ(diagonal->tail, 4);
    EXPECT_EQ(diagonal->left, first);
    EXPECT_EQ(diagonal->right, second);
    EXPECT_EQ(mesh.GetElementCount(), 1);
    // A triangle added later leaves the quadrilateral type alone.
    mesh.AddTriangle3(5, 8, 4, 1, true);
    EXPECT_EQ(mesh.GetElementType(), kMeshElementQ4);
    EXPECT_EQ(mesh.GetElementCount(), 2);
}

TEST_F(MeshElementsTest, EightNodedQuadrilateralCarriesItsMidsides) {
    const int m[4] = {mesh.AddNode(0.5, 0, false, false), mesh.AddNode(1, 0.5, false, false),
                      mesh.AddNode(0.5, 1, false, false), mesh.AddNode(0, 0.5, false, false)};
    CMeshElement* second = mesh.AddQuad8(4, 5, 6, 7, m[0], m[1], m[2], m[3], 1);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(mesh.GetElementType(), kMeshElementQ8);
    EXPECT_EQ(mesh.GetFirstElement()->midsides, (std::array<int, 3>{m[2], m[3], -1}));
    EXPECT_EQ(second->midsides, (std::array<int, 3>{m[0], m[1], -1}));
    for (int n : m) EXPECT_TRUE(mesh.GetNode(n)->midside);
}

TEST_F(MeshElementsTest, ClearingFreesEdgesOutsideTheQueueToo) {
    mesh.CreateTriangleUnqueued(4, 5, 8, 0);
    mesh.CreateTriangleUnqueued(5, 6, 8, 0);
    EXPECT_EQ(mesh.GetQueueHead(), nullptr);
    mesh.ClearElements();
    EXPECT_EQ(mesh.GetEdgeCount(), 0);
    EXPECT_EQ(mesh.GetTriangleCount(), 0);
    EXPECT_EQ(mesh.GetNodeCount(), 9);
    for (int n = 0; n < mesh.GetNodeCount(); ++n) EXPECT_EQ(mesh.GetRingEntry(n), nullptr);
    mesh.CreateTriangle(4, 5, 8, -1, -1, -1, 1, 0);
    mesh.ClearMesh();
    EXPECT_EQ(mesh.GetNodeCount(), 0);
    EXPECT_EQ(mesh.AddNode(2, 2, false, false), 4);
}

}  // namespace

namespace {

// A mesh file may name a midside node as a corner: the node's ring entry is
// then the edge it sits on, which does not end at it, and a walk around
// "its ring" would follow other nodes' links for ever. The walks end, and
// the elements the mesh takes are still made.
TEST(MeshRingWalks, EndOnARingThatIsNotOneAroundItsNode) {
    QXMesh mesh;
    const double points[][2] = {{0, 0}, {2, 0}, {2, 2}, {0, 2}, {1, 0}, {2, 1}, {1, 2}, {0, 1}, {1, -1}, {3, -1}};
    for (const auto& p : points) mesh.AddNode(p[0], p[1], false, false);
    ASSERT_NE(mesh.AddQuad8(4, 5, 6, 7, 8, 9, 10, 11, 1), nullptr);
    // Midside node 8 as the corner of triangles below the quadrilateral.
    mesh.AddTriangle3(8, 12, 5, 1, false);
    mesh.AddTriangle3(4, 12, 8, 1, false);
    mesh.AddTriangle3(12, 13, 5, 1, false);
    EXPECT_EQ(mesh.FindEdge(8, 4) == nullptr || mesh.FindEdge(8, 4)->Touches(8), true);
    EXPECT_GE(mesh.GetTriangleCount(), 2);
    // A joint record of a file naming the midside node 9 as a corner.
    ASSERT_GE(mesh.AddJointElement(0, 0, 9, 6, 5, 9, -1, -1), 0);
    EXPECT_EQ(mesh.LinkJointElementsToEdges(), 1);
}

}  // namespace
