/*
 * Builds and queries the node and edge connectivity on which the triangulation rests. A node is an
 * index into three arrays kept in step: the node record, its packed coordinates and its entry into
 * a ring of edges. Each edge belongs to two rings, one at each end, ordered counter-clockwise by
 * direction. A new edge passes from FindOrCreateEdge through InsertIntoRing to FindRingWedge,
 * which picks its place; FindEdge and the neighbour iterator then read the rings. Nodes must
 * therefore exist, with their coordinates, before edges are linked to them.
 */
#include "mesh/generator/mesh.h"

#include <algorithm>
#include <cmath>

#include "framework/core/progress.h"
#include "mesh/generator/robust_predicates.h"

namespace {

// Where the four bounding nodes start, before they are placed around the model.
constexpr double kBoundingStart = 1e10;

double Dot(double ax, double ay, double bx, double by) { return ax * bx + ay * by; }

}  // namespace

// Only the mesh and the index are kept; the ring entry is read at the first Next, so edges linked
// in between are still met. The mesh must outlive the walk.
CMeshNeighbourIterator::CMeshNeighbourIterator(const QXMesh& mesh, int node) : mesh_(mesh), node_(node) {}

void CMeshNeighbourIterator::Restart() {
    started_ = false;
    first_ = current_ = nullptr;
}

bool CMeshNeighbourIterator::Next(int& neighbour, CMeshEdge** edge) { return mesh_.NextNeighbour(*this, neighbour, edge); }

bool QXMesh::NextNeighbour(CMeshNeighbourIterator& walk, int& neighbour, CMeshEdge** edge) const {
    const int node = walk.node_;
    if (GetNode(node) == nullptr) return false;
    if (!walk.started_) {
        walk.started_ = true;
        walk.first_ = walk.current_ = GetRingEntry(node);
    } else if (walk.current_ == walk.first_) {
        walk.current_ = nullptr;
    }
    // Covers a node without edges, a finished walk, and a midside node, whose entry is the edge it
    // sits on and does not have it as an end.
    if (walk.current_ == nullptr || !walk.current_->Touches(node)) {
        walk.current_ = nullptr;
        return false;
    }
    neighbour = walk.current_->FarNode(node);
    if (edge) *edge = walk.current_;
    // The step is taken before returning, so the walk already holds the following edge. The end is
    // recognised by meeting first_ again, so that edge has to stay in the ring while the walk
    // runs.
    walk.current_ = walk.current_->NextAt(node);
    return true;
}

QXMesh::QXMesh() {
    random_.Seed(CMeshRandom::kMeshSeed);
    ResetQualityLimits();
    // A virtual call from a constructor reaches this class's own version; an override in a derived
    // mesh does not run here.
    ResetPointers();
}

QXMesh::~QXMesh() { ClearMesh(); }

void QXMesh::Serialize(plat::Archive& archive) {
    CEntity::Serialize(archive);
    set_draw_order(kMeshDrawOrder);
}

void QXMesh::ComputeQualityStatistics(CMeshQualityStatistics*) {}

void QXMesh::ContiguityProgress(int, int, int, int) {}

int QXMesh::MapStage(int stage) const { return stage; }

// The element ring, the pools and the node arrays keep their contents; only the queue's head is
// dropped, and the edges' own links are not touched.
void QXMesh::ResetPointers() {
    start_polygon_.clear();
    last_inserted_ = 0;
    joint_flag_ = 0;
    changed_ = 0;
    progress_step_ = nullptr;
    queue_head_ = nullptr;
}

// On false the outputs keep whatever the caller had in them.
bool QXMesh::GetNodeXY(int index, double& x, double& y) const {
    const CMeshNode* node = GetNode(index);
    if (node == nullptr) return false;
    x = node->x();
    y = node->y();
    return true;
}

bool QXMesh::GetNodeXYValue(int index, double& x, double& y, double& value) const {
    const CMeshNode* node = GetNode(index);
    if (node == nullptr) return false;
    x = node->x();
    y = node->y();
    value = node->value;
    return true;
}

int QXMesh::GetElementCount() const {
    int count = 0;
    const CMeshElement* e = element_head_;
    if (e == nullptr) return 0;
    do {
        // A quadrilateral is two triangles with pairing +1 and -1, and only the -1 half counts.
        // Two plain triangles and one quadrilateral are four ring entries and give 3.
        if (!e->outside && e->pairing != 1) ++count;
        e = e->next;
    } while (e != element_head_);
    return count;
}

bool QXMesh::HasLiners() const {
    return std::any_of(liners_.begin(), liners_.end(), [](const CMeshLinerElement& liner) {
        return liner.composite_layer > 0 || liner.slip_joint_number > 0;
    });
}

void QXMesh::SetChanged(int changed) {
    changed_ = changed;
    // Set whatever the argument is, so clearing the changed flag with 0 marks the material table
    // stale too.
    material_table_stale_ = 1;
}

int QXMesh::IsChanged() const { return changed_; }

int QXMesh::AddNode(double x, double y, bool boundary, bool midside) {
    // A NaN or an infinity would spoil the extents and every later orientation test that uses the
    // node.
    if (!std::isfinite(x) || !std::isfinite(y)) return -1;
    return MeshGuardAllocation([&] {
        // An empty node array means a fresh start: elements, edges and lookups naming earlier
        // nodes are dropped before indices are handed out again. The four corners take 0 to 3, so
        // the first real node answers 4.
        if (nodes_.empty()) {
            elements_.Clear();
            corner_joints_.clear();
            edges_.Clear();
            element_head_ = nullptr;
            queue_head_ = nullptr;
            start_polygon_.clear();
            unconnected_nodes_.clear();
            node_index_.Invalidate();
            nodes_.reserve(2000);
            xy_.clear();
            xy_.reserve(2000);
            ring_entries_.clear();
            ring_entries_.reserve(2000);
            const double corners[4][2] = {{-kBoundingStart, -kBoundingStart},
                                          {kBoundingStart, -kBoundingStart},
                                          {kBoundingStart, kBoundingStart},
                                          {-kBoundingStart, kBoundingStart}};
            for (const auto& c : corners) {
                nodes_.emplace_back(c[0], c[1], true, false);
                xy_.push_back({c[0], c[1]});
                ring_entries_.push_back(nullptr);
            }
            // The extents start inside out, so the first real node sets all four: for (3, 5), left
            // is min(1e10, 3) = 3 and top is max(-1e10, 5) = 5. The bounding nodes never count in
            // them.
            set_extents(kBoundingStart, -kBoundingStart, -kBoundingStart, kBoundingStart);
        }
        xy_.reserve(nodes_.capacity());
        ring_entries_.reserve(nodes_.capacity());
        // One entry goes to each of the three arrays, as the same index is used in all of them.
        nodes_.emplace_back(x, y, boundary, midside);
        xy_.push_back({x, y});
        ring_entries_.push_back(nullptr);
        node_index_.OnAppend(nodes_);
        set_extents(std::min(get_left(), x), std::max(get_top(), y), std::max(get_right(), x),
                    std::min(get_bottom(), y));
        SetChanged(1);
        return int(nodes_.size()) - 1;
    });
}

int QXMesh::FindNodeAt(double x, double y, int first, double tol) {
    return node_index_.Find(nodes_, x, y, first, tol);
}

const CMeshNode* QXMesh::GetNode(int index) const {
    return index >= 0 && index < int(nodes_.size()) ? &nodes_[std::size_t(index)] : nullptr;
}

// The pointer leads into the node vector, so it must not be held across an AddNode, which may move
// the records.
CMeshNode* QXMesh::GetNode(int index) {
    return index >= 0 && index < int(nodes_.size()) ? &nodes_[std::size_t(index)] : nullptr;
}

// The index must be valid; SetNodeXY checks it first. Record and packed copy change together, the
// point lookup is invalidated, and the move count makes the element boxes stale. The rings are not
// reordered.
void QXMesh::MoveNode(int index, double x, double y) {
    CMeshNode& node = nodes_[std::size_t(index)];
    node.x_ = x;
    node.y_ = y;
    xy_[std::size_t(index)] = {x, y};
    node_index_.Invalidate();
    ++node_moves_;
}

bool QXMesh::SetNodeXY(int index, double x, double y) {
    if (GetNode(index) == nullptr || !std::isfinite(x) || !std::isfinite(y)) return false;
    MoveNode(index, x, y);
    SetChanged(1);
    return true;
}

CMeshEdge* QXMesh::GetRingEntry(int index) const {
    return index >= 0 && index < int(ring_entries_.size()) ? ring_entries_[std::size_t(index)] : nullptr;
}

bool QXMesh::IsBoundaryNode(int index) const {
    const CMeshNode* node = GetNode(index);
    return node != nullptr && node->boundary != 0;
}

void QXMesh::SetBoundaryFlag(int index) {
    if (CMeshNode* node = GetNode(index)) node->boundary = 1;
}

void QXMesh::GetNodeExtents(double& min_x, double& min_y, double& max_x, double& max_y) const {
    if (nodes_.size() <= std::size_t(kFirstMeshNode)) {
        min_x = min_y = 0.0;
        max_x = max_y = 40.0;
        return;
    }
    // From the packed coordinates: a large mesh reads 16 bytes a node
    // instead of a whole node record.
    min_x = max_x = xy_[kFirstMeshNode].x;
    min_y = max_y = xy_[kFirstMeshNode].y;
    for (std::size_t i = kFirstMeshNode + 1; i < xy_.size(); ++i) {
        min_x = std::min(min_x, xy_[i].x);
        max_x = std::max(max_x, xy_[i].x);
        min_y = std::min(min_y, xy_[i].y);
        max_y = std::max(max_y, xy_[i].y);
    }
}

CMeshEdge* QXMesh::FindEdge(int a, int b) const {
    if (GetNode(a) == nullptr || GetNode(b) == nullptr) return nullptr;
    CMeshEdge* const entry = ring_entries_[std::size_t(a)];
    // A midside node's entry is the edge it sits on, which is no ring of its own.
    if (entry == nullptr || !entry->Touches(a)) return nullptr;
    // The one edge between the two lies in both rings: both are walked a step
    // at a time, so that a node with very many edges (the corner of a fan)
    // costs no more than its partner has. A ring built from a damaged file may
    // not close: no walk takes more steps than there are edges, nor leaves its
    // node.
    CMeshEdge* const other = a == b ? nullptr : ring_entries_[std::size_t(b)];
    CMeshEdge* e = entry;
    CMeshEdge* f = other != nullptr && other->Touches(b) ? other : nullptr;
    // An edge that exists is found within as many rounds as the smaller ring has edges: with 500
    // edges at a and 6 at b, at most 6. When there is none, both rings are walked to their ends.
    for (std::size_t steps = edges_.LiveCount(); steps > 0 && (e != nullptr || f != nullptr); --steps) {
        if (e != nullptr) {
            if (e->FarNode(a) == b) return e;
            e = e->NextAt(a);
            if (e == entry || (e != nullptr && !e->Touches(a))) e = nullptr;
        }
        if (f != nullptr) {
            if (f->FarNode(b) == a) return f;
            f = f->NextAt(b);
            if (f == other || (f != nullptr && !f->Touches(b))) f = nullptr;
        }
    }
    return nullptr;
}

CMeshEdge* QXMesh::FindOrCreateEdge(int tail, int head, CMeshElement* element) {
    if (GetNode(tail) == nullptr || GetNode(head) == nullptr || tail == head) return nullptr;
    if (CMeshEdge* e = FindEdge(tail, head)) {
        // The edge keeps the direction it was made with. Triangle (4, 5, 6) makes 4 to 5 and is
        // its left element; its neighbour (5, 4, 7) asks for 5 to 4, finds the same edge and
        // becomes the right element.
        if (e->tail == tail) {
            e->left = element;
        } else {
            e->right = element;
        }
        return e;
    }
    CMeshEdge* e = edges_.Make();
    // Both ends must be set before linking, because the ring insertion asks the edge for its far
    // node.
    e->tail = tail;
    e->head = head;
    e->left = element;
    if (link_beside_copies_) {
        InsertIntoRingBesideCopy(tail, e);
        InsertIntoRingBesideCopy(head, e);
    } else {
        InsertIntoRing(tail, e);
        InsertIntoRing(head, e);
    }
    return e;
}

void QXMesh::InsertIntoRing(int node, CMeshEdge* edge) {
    CMeshEdge*& entry = ring_entries_[std::size_t(node)];
    if (entry == nullptr) {
        // A lone edge is its own successor and predecessor, which the walks and FindRingWedge rely
        // on to recognise a one-edge ring.
        edge->NextAt(node) = edge;
        edge->PrevAt(node) = edge;
        entry = edge;
        return;
    }
    CMeshEdge* after = nullptr;
    CMeshEdge* before = nullptr;
    FindRingWedge(node, edge->FarNode(node), after, before);
    before->NextAt(node) = edge;
    edge->PrevAt(node) = before;
    edge->NextAt(node) = after;
    after->PrevAt(node) = edge;
}

void QXMesh::RemoveFromRing(int node, CMeshEdge* edge) {
    CMeshEdge*& entry = ring_entries_[std::size_t(node)];
    CMeshEdge* next = edge->NextAt(node);
    CMeshEdge* prev = edge->PrevAt(node);
    if (next == edge || next == nullptr) {
        entry = nullptr;
    } else {
        prev->NextAt(node) = next;
        next->PrevAt(node) = prev;
        // The entry moves on even if it named another edge, so it can never stay on the removed
        // one.
        entry = next;
    }
    edge->NextAt(node) = nullptr;
    edge->PrevAt(node) = nullptr;
}

void QXMesh::FindRingWedge(int node, int other, CMeshEdge*& after, CMeshEdge*& before) const {
    after = before = nullptr;
    if (GetNode(node) == nullptr || GetNode(other) == nullptr || ring_entries_[std::size_t(node)] == nullptr) return;
    before = ring_entries_[std::size_t(node)];
    if (before->NextAt(node) == before) {
        after = before;
        return;
    }
    const DPoint& p = At(node);
    const DPoint& o = At(other);
    const double nx = o.x - p.x, ny = o.y - p.y;
    const DPoint* fb = &At(before->FarNode(node));
    double bx = fb->x - p.x, by = fb->y - p.y;
    // The turns are exact: a wrong sign would link an edge out of its place.
    double b_cross = robust_predicates::Orient2d(p, *fb, o);
    std::size_t steps = 0;
    // A consistent ring always has a wedge; a broken one ends after one turn,
    // or after as many steps as there are edges when it does not close.
    for (CMeshEdge* start = before;;) {
        after = before->NextAt(node);
        if (after == nullptr || !after->Touches(node) || ++steps > edges_.LiveCount()) {
            after = before;
            return;
        }
        const DPoint& fa = At(after->FarNode(node));
        const double ax = fa.x - p.x, ay = fa.y - p.y;
        const double w = robust_predicates::Orient2d(p, *fb, fa);
        const double a_cross = robust_predicates::Orient2d(p, fa, o);
        bool stop;
        if (w > 0.0) {
            // The wedge is under a half turn, so the direction must pass both tests. With node (0,
            // 0), before towards (1, 0), after towards (0, 1) and other (1, 1), b_cross is 1 and
            // a_cross is -1: it lies between them.
            stop = b_cross >= 0.0 && a_cross <= 0.0;
        } else if (w < 0.0) {
            // The wedge is over a half turn, so passing either test is enough.
            stop = b_cross >= 0.0 || a_cross <= 0.0;
        } else if (Dot(bx, by, ax, ay) > 0.0) {
            // Both edges point the same way, so the angle cannot tell an empty wedge from a full
            // turn. It is taken where no element follows before, or when the new direction is that
            // same one.
            stop = before->ElementAfter(node) == nullptr || (b_cross == 0.0 && Dot(nx, ny, bx, by) >= 0.0);
        } else {
            // The edges are opposite, a half turn exactly. A direction along after is left to the
            // next wedge, where that edge is before.
            stop = b_cross > 0.0 || (b_cross == 0.0 && Dot(nx, ny, bx, by) >= 0.0);
        }
        // After a full turn without a match the last wedge stands, so both outputs are still set.
        if (stop || after == start) return;
        before = after;
        fb = &fa;
        bx = ax;
        by = ay;
        // The next wedge begins at this one's after, so its test carries over and each step needs
        // two orientations, not three.
        b_cross = a_cross;
    }
}
