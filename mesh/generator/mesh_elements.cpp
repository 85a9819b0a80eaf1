/*
 * Creates, links and deletes elements and edges. Elements form a circular ring and waiting edges a
 * circular queue, both linked through the records themselves. An element refers to three edges,
 * and an edge back to at most two elements, its left and right. CreateTriangle finds or makes the
 * edges and queues them; deletion detaches them and frees an edge once no element is left on it. A
 * quadrilateral is a +1 half followed directly by its -1 half in the ring.
 */
#include "mesh/generator/mesh.h"

#include <algorithm>

// The last element is the one before the head, so no walk is needed. Adding at the end is what
// places two halves created one after the other side by side.
void QXMesh::LinkElementAtEnd(CMeshElement* element) {
    ElementsChanged();
    if (element_head_ == nullptr) {
        element_head_ = element;
        element->next = element->prev = element;
        return;
    }
    CMeshElement* last = element_head_->prev;
    last->next = element;
    element->prev = last;
    element->next = element_head_;
    element_head_->prev = element;
}

// If the head is removed, its successor becomes the head; if it was the only element, the ring is
// empty.
void QXMesh::UnlinkElement(CMeshElement* element) {
    ElementsChanged();
    if (element->next == element) {
        element_head_ = nullptr;
    } else {
        element->prev->next = element->next;
        element->next->prev = element->prev;
        if (element_head_ == element) element_head_ = element->next;
    }
    element->next = element->prev = nullptr;
}

// Edge k runs from corner k to the next one, and the last closes the triangle. The nodes must
// exist and differ; this is tested before anything is made, so a null result leaves the mesh as it
// was. Queueing and midsides are left to the caller.
CMeshElement* QXMesh::CreateTriangleUnqueued(int c0, int c1, int c2, int pairing) {
    if (GetNode(c0) == nullptr || GetNode(c1) == nullptr || GetNode(c2) == nullptr || c0 == c1 || c1 == c2 ||
        c2 == c0) {
        return nullptr;
    }
    CMeshElement* e = elements_.Make();
    LinkElementAtEnd(e);
    e->corners = {c0, c1, c2};
    e->edges[0] = FindOrCreateEdge(c0, c1, e);
    e->edges[1] = FindOrCreateEdge(c1, c2, e);
    e->edges[2] = FindOrCreateEdge(c2, c0, e);
    e->pairing = std::int8_t(pairing);
    return e;
}

// Midsides come in the order of the edges, and -1 stands for none. They are checked before the
// element is created, so an unknown midside node leaves no half-built triangle behind.
CMeshElement* QXMesh::CreateTriangle(int c0, int c1, int c2, int m01, int m12, int m20, int material,
                                     int pairing) {
    const int midsides[3] = {m01, m12, m20};
    for (int m : midsides) {
        if (m != -1 && GetNode(m) == nullptr) return nullptr;
    }
    CMeshElement* e = CreateTriangleUnqueued(c0, c1, c2, pairing);
    if (e == nullptr) return nullptr;
    for (int s = 0; s < 3; ++s) {
        CMeshEdge* edge = e->edges[std::size_t(s)];
        QueueEdge(edge);
        e->midsides[std::size_t(s)] = midsides[s];
        edge->midside = midsides[s];
        if (midsides[s] != -1) {
            CMeshNode& node = nodes_[std::size_t(midsides[s])];
            node.midside = 1;
            ring_entries_[std::size_t(midsides[s])] = edge;
        }
    }
    e->materials.SetAll(material);
    return e;
}

// Removes only the element passed in. The other half of a quadrilateral stays in the ring.
void QXMesh::DeleteElement(CMeshElement* element) {
    if (element == nullptr) return;
    UnlinkElement(element);
    for (CMeshEdge*& slot : element->edges) DetachElementFromEdge(slot, element);
    elements_.Free(element);
}

void QXMesh::DetachElementFromEdge(CMeshEdge*& slot, CMeshElement* element) {
    CMeshEdge* edge = slot;
    if (edge == nullptr) return;
    if (edge->left == element) {
        edge->left = nullptr;
    } else if (edge->right == element) {
        edge->right = nullptr;
    }
    // An edge with an element on its other side stays, together with its place in the queue, and
    // the slot keeps pointing to it.
    if (edge->left != nullptr || edge->right != nullptr) return;
    // With consistent rings only the element being detached refers to the
    // edge, so clearing its slot is all that is left to do.
    FreeEdge(edge);
    slot = nullptr;
}

// The rings at both end nodes and the queue hold pointers to the edge, so it has to leave all
// three before its record is freed.
void QXMesh::FreeEdge(CMeshEdge* edge) {
    RemoveFromRing(edge->tail, edge);
    RemoveFromRing(edge->head, edge);
    UnqueueEdge(edge);
    edges_.Free(edge);
}

CMeshElement* QXMesh::AddTriangle3(int a, int b, int c, int material, bool no_check) {
    return AddReadyTriangle(a, b, c, -1, -1, -1, material, no_check, kMeshElementT3);
}

CMeshElement* QXMesh::AddTriangle6(int a, int b, int c, int mab, int mbc, int mca, int material, bool no_check) {
    return AddReadyTriangle(a, b, c, mab, mbc, mca, material, no_check, kMeshElementT6);
}

// A mesh already set to a quadrilateral type keeps it when a triangle is added. With no_check the
// test for degenerate or clockwise corners is left out, but CreateTriangle still refuses missing
// or repeated nodes.
CMeshElement* QXMesh::AddReadyTriangle(int a, int b, int c, int mab, int mbc, int mca, int material, bool no_check,
                                       int type) {
    const ReadyElementLinks links(*this);
    return MeshGuardAllocation([&]() -> CMeshElement* {
        SetChanged(1);
        if (element_type_ != kMeshElementQ4 && element_type_ != kMeshElementQ8) element_type_ = type;
        if (!no_check) {
            if (GetNode(a) == nullptr || GetNode(b) == nullptr || GetNode(c) == nullptr) return nullptr;
            // Degenerate or clockwise corners make no element.
            if (CircumDiameterSquared(a, b, c) == -1.0) return nullptr;
        }
        return CreateTriangle(a, b, c, mab, mbc, mca, material, 0);
    });
}

CMeshElement* QXMesh::AddQuad4(int a, int b, int c, int d, int material) {
    return AddReadyQuad(a, b, c, d, {-1, -1, -1, -1}, material, kMeshElementQ4);
}

CMeshElement* QXMesh::AddQuad8(int a, int b, int c, int d, int mab, int mbc, int mcd, int mda, int material) {
    return AddReadyQuad(a, b, c, d, {mab, mbc, mcd, mda}, material, kMeshElementQ8);
}

// The +1 half (c, d, a) is created first so that it precedes the -1 half (a, b, c), which is the
// element returned. Both give -1 for the side between c and a, since the diagonal has no midside.
CMeshElement* QXMesh::AddReadyQuad(int a, int b, int c, int d, const std::array<int, 4>& midsides, int material,
                                   int type) {
    const ReadyElementLinks links(*this);
    return MeshGuardAllocation([&]() -> CMeshElement* {
        SetChanged(1);
        element_type_ = type;
        for (int n : {a, b, c, d}) {
            if (GetNode(n) == nullptr) return nullptr;
        }
        if (a == b || a == c || a == d || b == c || b == d || c == d) return nullptr;
        CreateTriangle(c, d, a, midsides[2], midsides[3], -1, material, 1);
        return CreateTriangle(a, b, c, midsides[0], midsides[1], -1, material, -1);
    });
}

CMeshEdge* QXMesh::QueueEdge(CMeshEdge* edge) {
    // A set queue_next means the edge is already queued, so queueing it again changes nothing.
    if (edge == nullptr || edge->queue_next != nullptr) return edge;
    if (queue_head_ == nullptr) {
        queue_head_ = edge;
        edge->queue_next = edge->queue_prev = edge;
        return edge;
    }
    // Right after the head in the next direction; the head is taken first and
    // then moves to its previous neighbour, so the queue is first in, first out.
    edge->queue_prev = queue_head_;
    edge->queue_next = queue_head_->queue_next;
    queue_head_->queue_next->queue_prev = edge;
    queue_head_->queue_next = edge;
    return edge;
}

// Removing the head passes its role to the previous neighbour: edges queued as A, B, C are taken
// as A, B, C. The links are set to null because that is how QueueEdge recognises an edge it may
// add.
CMeshEdge* QXMesh::UnqueueEdge(CMeshEdge* edge) {
    if (edge == nullptr || edge->queue_next == nullptr) return edge;
    if (edge->queue_next == edge) {
        queue_head_ = nullptr;
    } else {
        edge->queue_prev->queue_next = edge->queue_next;
        edge->queue_next->queue_prev = edge->queue_prev;
        if (queue_head_ == edge) queue_head_ = edge->queue_prev;
    }
    edge->queue_next = edge->queue_prev = nullptr;
    return edge;
}

// Gives null on an empty queue, as UnqueueEdge hands a null edge straight back.
CMeshEdge* QXMesh::TakeQueueHead() { return UnqueueEdge(queue_head_); }

void QXMesh::QueueAllEdges() {
    // A queue that still has edges is left alone, and their midsides with it.
    if (queue_head_ != nullptr || element_head_ == nullptr) return;
    // The ring's elements and their edges lie anywhere in memory: the next
    // element is asked for while this one's edges are queued, and its edges
    // as soon as it is here.
    CMeshElement* e = element_head_;
    PrefetchRecord(e->next);
    do {
        CMeshElement* const next = e->next;
        PrefetchRecord(next->next);
        for (CMeshEdge* edge : next->edges) PrefetchRecord<1>(edge);
        for (CMeshEdge* edge : e->edges) {
            if (edge == nullptr) continue;
            QueueEdge(edge);
            // An edge shared by two elements is reached twice but queued once; its midside is
            // dropped both times.
            edge->midside = -1;
        }
        e = next;
    } while (e != element_head_);
}

void QXMesh::ClearEdgeQueue() {
    while (queue_head_ != nullptr) UnqueueEdge(queue_head_);
}

void QXMesh::ClearElements() {
    // Every record goes, also edges outside the queue, so that nothing is lost
    // when a mesh is cleared before its edges were queued.
    FreeElementArray();
    ElementsChanged();
    elements_.Clear();
    corner_joints_.clear();
    edges_.Clear();
    element_head_ = nullptr;
    queue_head_ = nullptr;
    // Ring entries and joint faces point to edges and elements that are now gone, so they must be
    // reset along with the records.
    std::fill(ring_entries_.begin(), ring_entries_.end(), nullptr);
    for (CMeshJointElement& joint : joints_) joint.faces = {nullptr, nullptr};
}

// Empties the mesh whether or not it has nodes: boundaries, conditions, liners and joint state can
// be present without them. The node arrays are also asked to give back their memory, which clear()
// alone would keep.
void QXMesh::ClearMesh() {
    if (!nodes_.empty()) {
        ClearElements();
        nodes_.clear();
        nodes_.shrink_to_fit();
        xy_.clear();
        xy_.shrink_to_fit();
        ring_entries_.clear();
        ring_entries_.shrink_to_fit();
    }
    ClearJointState();
    ClearLinerData();
    ClearNodeConditions();
    snapshot_nodes_.clear();
    start_polygon_.clear();
    unconnected_nodes_.clear();
    node_index_.Invalidate();
    external_ = CMeshBoundary();
    ForgetExternalPlaces();
    excavations_.clear();
    internals_.clear();
    infinite_nodes_.clear();
    infinite_elements_.clear();
    has_infinite_elements_ = 0;
    ClearMappedRegions();
}
