/*
 * Surrounds the mesh with infinite elements, each tying a segment of the external boundary to
 * nodes set further out, and changes the boundary nodes' restraints to suit. Creation walks the
 * external ring, makes the outer nodes, then hands slot lists to the element adder, which checks
 * them and marks the mesh nodes. Infinite ids continue from the mesh node count, so lookups first
 * renumber when that count has changed. A shared flag tells whether subtraction turns an id into a
 * list place or a search is needed, and code that removes nodes has to keep it true to the list.
 */
#include "mesh/generator/mesh.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <unordered_map>

#include "framework/core/geometry.h"

namespace {

// The infinite elements' nodes draw their restraint symbol on no side.
constexpr int kNoSide = 255;

// Slots of the mesh nodes and of the infinite nodes by node count.
int MeshSlotCount(const CMeshInfiniteElement& e) { return e.count == 6 ? 3 : 2; }

// The element's first and last mesh nodes along the external boundary.
int FirstMeshNode(const CMeshInfiniteElement& e) { return e.count == 6 ? e.nodes[2] : e.nodes[1]; }
// The slots go round the element: last mesh node, midside, first mesh node, then the infinite
// nodes from first to last. A 4-noded element leaves out both midsides, so only slot 0 means the
// same in both forms.
int LastMeshNode(const CMeshInfiniteElement& e) { return e.nodes[0]; }
// Slots of the first and the last corner's infinite nodes.
int FirstInfiniteSlot(const CMeshInfiniteElement& e) { return e.count == 6 ? 3 : 2; }
int LastInfiniteSlot(const CMeshInfiniteElement& e) { return e.count == 6 ? 5 : 3; }

bool UsesMeshNode(const CMeshInfiniteElement& e, int node) {
    for (int k = 0; k < MeshSlotCount(e); ++k) {
        if (e.nodes[std::size_t(k)] == node) return true;
    }
    return false;
}

DPoint Midpoint(const DPoint& a, const DPoint& b) { return {a.x + (b.x - a.x) / 2.0, a.y + (b.y - a.y) / 2.0}; }

}  // namespace

// Half the longer side of the node extents, or the radius of the circle with the same area as
// their rectangle. For 20 by 10 that is 10 or sqrt(200 / pi), about 7.98; the second sets how far
// out infinite nodes go.
double QXMesh::GetMeshSizeMeasure(bool larger) const {
    double min_x = 0.0, min_y = 0.0, max_x = 0.0, max_y = 0.0;
    GetNodeExtents(min_x, min_y, max_x, max_y);
    const double w = std::fabs(max_x - min_x), h = std::fabs(max_y - min_y);
    if (larger) return std::max(w, h) / 2.0;
    return std::sqrt(w * h / M_PI);
}

// Turns the direction from a to b a quarter clockwise: a segment along +x gives (0, -1). That is
// the outer side of a boundary listed counter-clockwise, so the order of the points matters.
// Points that coincide give the zero vector.
DPoint QXMesh::SegmentNormal(const DPoint& a, const DPoint& b) {
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double length = std::hypot(dx, dy);
    if (!(length > 0.0)) return {0.0, 0.0};
    return {dy / length, -dx / length};
}

// Adds the unit normals of the two segments and scales the sum. At (1, 0) between (0, 0) and (1,
// 1), the normals (0, -1) and (1, 0) give about (0.707, -0.707). On false, direction is not
// written.
bool QXMesh::VertexOutwardDirection(const DPoint& prev, const DPoint& p, const DPoint& next, DPoint& direction) {
    const DPoint n1 = SegmentNormal(prev, p);
    const DPoint n2 = SegmentNormal(p, next);
    const double sx = n1.x + n2.x, sy = n1.y + n2.y;
    const double length = std::hypot(sx, sy);
    // A boundary that turns back on itself has no outward side at the vertex.
    if (!(length > 1e-12)) return false;
    direction = {sx / length, sy / length};
    return true;
}

void QXMesh::SetInfiniteRestraint(int node, int type, int side) {
    if (GetNode(node) == nullptr) return;
    ApplyRestraint(node, RestraintCode(type, side), 0.0, 0.0, nullptr);
}

// Finds an infinite node's list place, or -1. With 100 mesh nodes and 8 infinite ones the numbered
// ids run from 100 to 107, so id 103 is place 3. The sync must come first, as the subtraction
// holds only for the node count of the last numbering.
int QXMesh::InfiniteNodePlace(int id) const {
    SyncInfiniteIds();
    // Callers look up every element's nodes: numbered ids need no search.
    if (infinite_ids_by_place_) {
        if (id < GetNodeCount() || id - GetNodeCount() >= GetInfiniteNodeCount()) return -1;
        const int place = id - GetNodeCount();
        assert(infinite_nodes_[std::size_t(place)].id == id);
        return place;
    }
    for (std::size_t i = 0; i < infinite_nodes_.size(); ++i) {
        if (infinite_nodes_[i].id == id) return int(i);
    }
    return -1;
}

// Gives the first infinite node tied to mesh_node. Nodes from AddInfiniteNode carry -1 until they
// are tied, so callers stop a negative number before this search or it would match one of them.
int QXMesh::InfiniteNodePlaceByNode(int mesh_node) const {
    SyncInfiniteIds();
    for (std::size_t i = 0; i < infinite_nodes_.size(); ++i) {
        if (infinite_nodes_[i].mesh_node == mesh_node) return int(i);
    }
    return -1;
}

std::vector<int> QXMesh::ExpandedExternalNodes() {
    std::vector<int> nodes;
    GetExternalBoundaryNodesWithMidsides(nodes);
    if (joints_.empty()) return nodes;
    // The copies that joints made of external nodes are on the boundary too.
    std::vector<int> expanded, group;
    for (int node : nodes) {
        // A node outside any group gives 0 and an empty list, so it stands for itself. The result
        // can hold a node twice when two boundary nodes share a group.
        if (GetCoincidentGroup(node, group, true) == 0) group.assign(1, node);
        expanded.insert(expanded.end(), group.begin(), group.end());
    }
    return expanded;
}

void QXMesh::SetInfiniteElements(int state) {
    if (state == 1 && !HasInfiniteElements()) {
        CreateInfiniteElements();
        has_infinite_elements_ = 1;
    } else if (state == 0 && HasInfiniteElements()) {
        RemoveInfiniteElements();
        has_infinite_elements_ = 0;
    }
}

// Builds the elements from nothing. The external nodes are freed first, and AddInfiniteElement
// then puts the infinite restraint on the nodes of each element it accepts, so a node whose
// segments are both skipped stays free.
void QXMesh::CreateInfiniteElements() {
    const double d = GetMeshSizeMeasure(false);
    infinite_nodes_.clear();
    infinite_elements_.clear();
    for (int node : ExpandedExternalNodes()) SetInfiniteRestraint(node, kRestraintFree, kNoSide);

    const std::vector<int>& ring = external_.nodes;
    const int n = int(ring.size());
    if (n < 3) return;
    auto at = [&](int i) { return xy_[std::size_t(ring[std::size_t((i + n) % n)])]; };
    // Each corner's infinite node by mesh node: a ring of thousands of
    // segments must not search the list for every one.
    std::unordered_map<int, int> made;
    auto infinite_of = [&](int i) {
        const int node = ring[std::size_t((i + n) % n)];
        const auto found = made.find(node);
        if (found != made.end()) return found->second;
        DPoint direction;
        // A corner without an outward side gives -1, which drops both segments that meet there. A
        // mesh node met twice in the ring keeps the infinite node of its first visit.
        if (!VertexOutwardDirection(at(i - 1), at(i), at(i + 1), direction)) return -1;
        const DPoint p = at(i);
        const int id = AddInfiniteNodeForNode(node, p.x + d * direction.x, p.y + d * direction.y, false);
        if (id >= 0) made.emplace(node, id);
        return id;
    };
    for (int i = 0; i < n; ++i) {
        const int a = ring[std::size_t(i)];
        const int b = ring[std::size_t((i + 1) % n)];
        // The search rewrites its arguments to the joint copies that carry the live edge, so it
        // gets these and a and b stay the ring's own nodes.
        int edge_a = a, edge_b = b;
        if (!FindEdgeBetweenNodes(edge_a, edge_b)) continue;
        const int ia = infinite_of(i);
        const int ib = infinite_of(i + 1);
        if (ia < 0 || ib < 0) continue;
        if (!IsQuadratic()) {
            const int slots[4] = {b, a, ia, ib};
            AddInfiniteElement4(slots);
            continue;
        }
        const DPoint pa = at(i), pb = at(i + 1);
        const DPoint mid = Midpoint(pa, pb);
        const int m = FindNodeAt(mid.x, mid.y, kFirstMeshNode, RelativeTolerance4(pa.x, pa.y, pb.x, pb.y));
        // A segment without a midside node would give the element node -1.
        if (m < 0) continue;
        double ax = 0, ay = 0, bx = 0, by = 0;
        GetInfiniteNodeXY(ia, ax, ay);
        GetInfiniteNodeXY(ib, bx, by);
        const DPoint im = Midpoint({ax, ay}, {bx, by});
        // Halfway between the infinite corners, so the outer side is straight. If this returns -1,
        // AddInfiniteElement turns the element down.
        const int imid = AddInfiniteNodeForNode(m, im.x, im.y, false);
        const int slots[6] = {b, m, a, ia, imid, ib};
        AddInfiniteElement6(slots);
    }
}

void QXMesh::RemoveInfiniteElements() {
    infinite_nodes_.clear();
    infinite_elements_.clear();
    for (int node : ExpandedExternalNodes()) SetInfiniteRestraint(node, kRestraintXY, kNoSide);
}

// With reuse, a mesh node that already has an infinite node gets that id back and the given
// position is ignored.
int QXMesh::AddInfiniteNodeForNode(int mesh_node, double x, double y, bool reuse) {
    SyncInfiniteIds();
    if (GetNode(mesh_node) == nullptr || !std::isfinite(x) || !std::isfinite(y)) return -1;
    if (reuse) {
        const int place = InfiniteNodePlaceByNode(mesh_node);
        if (place >= 0) return infinite_nodes_[std::size_t(place)].id;
    }
    // The new id is the node count plus its place: an empty list starts numbered.
    if (infinite_nodes_.empty()) infinite_ids_by_place_ = true;
    const int id = GetNodeCount() + int(infinite_nodes_.size());
    MeshGuardAllocation([&] {
        infinite_nodes_.push_back({mesh_node, id, x, y});
        return 0;
    });
    return id;
}

int QXMesh::GetInfiniteNodeIdByNode(int mesh_node) const {
    const int place = mesh_node < 0 ? -1 : InfiniteNodePlaceByNode(mesh_node);
    return place < 0 ? -1 : infinite_nodes_[std::size_t(place)].id;
}

bool QXMesh::AddInfiniteNode(int id, double x, double y) {
    if (id < 0 || !std::isfinite(x) || !std::isfinite(y) || InfiniteNodePlace(id) >= 0) return false;
    // Worked out before the append, since it compares the id with the place the node is about to
    // take. With 100 mesh nodes and an empty list, id 100 keeps the numbered state; id 105 ends it
    // and lookups search.
    const bool by_place =
        (infinite_nodes_.empty() || infinite_ids_by_place_) && id == GetNodeCount() + GetInfiniteNodeCount();
    MeshGuardAllocation([&] {
        infinite_nodes_.push_back({-1, id, x, y});
        return 0;
    });
    infinite_ids_by_place_ = by_place;
    return true;
}

bool QXMesh::SetInfiniteNodeId(int mesh_node, int id) {
    const int place = InfiniteNodePlace(id);
    if (mesh_node < kFirstMeshNode || GetNode(mesh_node) == nullptr || place < 0) return false;
    infinite_nodes_[std::size_t(place)].mesh_node = mesh_node;
    return true;
}

// Checks all slots before it stores the element or sets a restraint, so the infinite nodes must be
// added before the element that names them. count is 4 or 6 from the two wrappers.
bool QXMesh::AddInfiniteElement(const int* slots, int count) {
    if (slots == nullptr) return false;
    const int mesh_slots = count == 6 ? 3 : 2;
    for (int k = 0; k < mesh_slots; ++k) {
        if (slots[k] < kFirstMeshNode || GetNode(slots[k]) == nullptr) return false;
    }
    for (int k = mesh_slots; k < count; ++k) {
        if (InfiniteNodePlace(slots[k]) < 0) return false;
    }
    CMeshInfiniteElement e;
    e.count = count;
    std::copy(slots, slots + count, e.nodes.begin());
    MeshGuardAllocation([&] {
        infinite_elements_.push_back(e);
        return 0;
    });
    for (int k = 0; k < mesh_slots; ++k) SetInfiniteRestraint(slots[k], kRestraintInfinite, kNoSide);
    has_infinite_elements_ = 1;
    return true;
}

bool QXMesh::AddInfiniteElement4(const int* slots) { return AddInfiniteElement(slots, 4); }

bool QXMesh::AddInfiniteElement6(const int* slots) { return AddInfiniteElement(slots, 6); }

int QXMesh::GetInfiniteNode(int index, double& x, double& y) const {
    SyncInfiniteIds();
    if (index < 0 || index >= GetInfiniteNodeCount()) return -1;
    const CMeshInfiniteNode& n = infinite_nodes_[std::size_t(index)];
    x = n.x;
    y = n.y;
    return n.id;
}

const CMeshInfiniteNode* QXMesh::GetInfiniteNodeRecord(int index) const {
    SyncInfiniteIds();
    return index >= 0 && index < GetInfiniteNodeCount() ? &infinite_nodes_[std::size_t(index)] : nullptr;
}

// Copies the whole slot array, so the buffer needs room for 6 even when the element has 4. The
// returned count is read from the last two slots both being -1.
int QXMesh::GetInfiniteElementNodes(int index, int* nodes) const {
    SyncInfiniteIds();
    if (index < 0 || index >= GetInfiniteElementCount() || nodes == nullptr) return 0;
    const CMeshInfiniteElement& e = infinite_elements_[std::size_t(index)];
    std::copy(e.nodes.begin(), e.nodes.end(), nodes);
    return e.nodes[4] == -1 && e.nodes[5] == -1 ? 4 : 6;
}

bool QXMesh::GetInfiniteNodeXY(int id, double& x, double& y) const {
    const int place = InfiniteNodePlace(id);
    if (place < 0) return false;
    x = infinite_nodes_[std::size_t(place)].x;
    y = infinite_nodes_[std::size_t(place)].y;
    return true;
}

bool QXMesh::SetInfiniteNodeXY(int id, double x, double y) {
    const int place = InfiniteNodePlace(id);
    if (place < 0 || !std::isfinite(x) || !std::isfinite(y)) return false;
    infinite_nodes_[std::size_t(place)].x = x;
    infinite_nodes_[std::size_t(place)].y = y;
    return true;
}

// Removing the last node leaves the rest numbered by place. Taking 101 out of 100, 101, 102 moves
// id 102 to place 1, so lookups have to search until the next renumbering.
bool QXMesh::RemoveInfiniteNodeById(int id) {
    const int place = InfiniteNodePlace(id);
    if (place < 0) return false;
    if (place + 1 < GetInfiniteNodeCount()) infinite_ids_by_place_ = false;
    infinite_nodes_.erase(infinite_nodes_.begin() + place);
    return true;
}

bool QXMesh::GetInfiniteNodeVector(int mesh_node, double& dx, double& dy) const {
    const int place = mesh_node < 0 ? -1 : InfiniteNodePlaceByNode(mesh_node);
    double x = 0.0, y = 0.0;
    if (place < 0 || !GetNodeXY(mesh_node, x, y)) return false;
    dx = infinite_nodes_[std::size_t(place)].x - x;
    dy = infinite_nodes_[std::size_t(place)].y - y;
    const double length = std::hypot(dx, dy);
    if (length > 0.0) {
        dx /= length;
        dy /= length;
    }
    return true;
}

// Takes out the elements that touch mesh_node, then mends what is left: infinite nodes without an
// element go, ids are renumbered and open ends are turned to face their own segment. A negative
// mesh_node empties both lists and touches no restraint.
int QXMesh::RemoveInfiniteElementsAtNode(int mesh_node, int type) {
    SyncInfiniteIds();
    if (mesh_node < 0) {
        infinite_nodes_.clear();
        infinite_elements_.clear();
        return 0;
    }
    const int own = InfiniteNodePlaceByNode(mesh_node);
    const bool used = std::any_of(infinite_elements_.begin(), infinite_elements_.end(),
                                  [&](const CMeshInfiniteElement& e) { return UsesMeshNode(e, mesh_node); });
    if (own < 0 && !used) return GetInfiniteNodeCount();
    if (own >= 0) {
        if (own + 1 < GetInfiniteNodeCount()) infinite_ids_by_place_ = false;
        infinite_nodes_.erase(infinite_nodes_.begin() + own);
    }

    for (int i = GetInfiniteElementCount() - 1; i >= 0; --i) {
        // A copy, because the erase below would leave a reference to another element.
        const CMeshInfiniteElement e = infinite_elements_[std::size_t(i)];
        if (!UsesMeshNode(e, mesh_node)) continue;
        infinite_elements_.erase(infinite_elements_.begin() + i);
        if (e.count != 6) continue;
        const int midside = e.nodes[1];
        if (GetNode(midside) == nullptr) continue;
        int side = 0;
        // type is the restraint given to midside nodes that lose their element. When mesh_node is
        // the midside itself, the side comes from the direction between the element's two corners.
        if (midside != mesh_node) {
            side = ComputeRestraintSide(midside, type);
        } else {
            const DPoint& a = xy_[std::size_t(FirstMeshNode(e))];
            const DPoint& b = xy_[std::size_t(LastMeshNode(e))];
            side = type == kRestraintFree ? 0 : StraightRestraintSide(SegmentDirection(a.x, a.y, b.x, b.y), type);
        }
        SetInfiniteRestraint(midside, type, side);
    }

    // Uses of every infinite node by the elements that are left.
    std::unordered_map<int, int> uses;
    for (const CMeshInfiniteElement& e : infinite_elements_) {
        for (int k = MeshSlotCount(e); k < e.count; ++k) ++uses[e.nodes[std::size_t(k)]];
    }
    std::vector<CMeshInfiniteNode> kept;
    kept.reserve(infinite_nodes_.size());
    // An infinite node that no element names is dropped and its mesh node freed, except for
    // mesh_node itself.
    for (const CMeshInfiniteNode& n : infinite_nodes_) {
        if (uses.count(n.id) != 0) {
            kept.push_back(n);
        } else if (n.mesh_node != mesh_node) {
            SetInfiniteRestraint(n.mesh_node, kRestraintFree, 0);
        }
    }
    infinite_nodes_ = std::move(kept);
    RenumberInfiniteNodes();

    // The ends of the runs that are left point along their own segment.
    uses.clear();
    // Counted again because the renumbering gave new ids, so the old keys no longer match.
    for (const CMeshInfiniteElement& e : infinite_elements_) {
        for (int k = MeshSlotCount(e); k < e.count; ++k) ++uses[e.nodes[std::size_t(k)]];
    }
    for (const CMeshInfiniteElement& e : infinite_elements_) {
        const DPoint normal = SegmentNormal(xy_[std::size_t(FirstMeshNode(e))], xy_[std::size_t(LastMeshNode(e))]);
        for (int slot : {FirstInfiniteSlot(e), LastInfiniteSlot(e)}) {
            const int id = e.nodes[std::size_t(slot)];
            const int place = InfiniteNodePlace(id);
            // A corner inside a run is named by two elements, the end of a run by one.
            if (place < 0 || uses[id] != 1) continue;
            CMeshInfiniteNode& n = infinite_nodes_[std::size_t(place)];
            double x = 0.0, y = 0.0;
            if (!GetNodeXY(n.mesh_node, x, y)) continue;
            const double distance = std::hypot(n.x - x, n.y - y);
            // The distance is kept and only the direction changes: 8 away from (10, 0) with normal
            // (0, -1) gives (10, -8).
            n.x = x + distance * normal.x;
            n.y = y + distance * normal.y;
        }
        if (e.count == 6) {
            double ax = 0, ay = 0, bx = 0, by = 0;
            if (GetInfiniteNodeXY(e.nodes[3], ax, ay) && GetInfiniteNodeXY(e.nodes[5], bx, by)) {
                // A turned corner belongs to this element alone, so no later step moves it and the
                // midside can follow at once.
                const DPoint m = Midpoint({ax, ay}, {bx, by});
                SetInfiniteNodeXY(e.nodes[4], m.x, m.y);
            }
        }
    }
    return GetInfiniteNodeCount();
}

// The midside nodes must be in the mesh already. Adding them raised the node count, so the sync
// has to bring the infinite ids up to date before they are read from the elements.
void QXMesh::ConvertInfiniteElementsToQuadratic() {
    SyncInfiniteIds();
    for (CMeshInfiniteElement& e : infinite_elements_) {
        if (e.count != 4) continue;
        const int first = e.nodes[1], last = e.nodes[0];
        const int inf_first = e.nodes[2], inf_last = e.nodes[3];
        const DPoint& a = xy_[std::size_t(first)];
        const DPoint& b = xy_[std::size_t(last)];
        const DPoint mid = Midpoint(a, b);
        const int m = FindNodeAt(mid.x, mid.y, kFirstMeshNode, RelativeTolerance4(a.x, a.y, b.x, b.y));
        double ax = 0, ay = 0, bx = 0, by = 0;
        // Without a midside node the element stays 4-noded rather than take node -1.
        if (m < 0 || !GetInfiniteNodeXY(inf_first, ax, ay) || !GetInfiniteNodeXY(inf_last, bx, by)) continue;
        const DPoint im = Midpoint({ax, ay}, {bx, by});
        const int imid = AddInfiniteNodeForNode(m, im.x, im.y, false);
        SetInfiniteRestraint(m, kRestraintInfinite, kNoSide);
        e.count = 6;
        e.nodes = {last, m, first, inf_first, imid, inf_last};
    }
}

void QXMesh::ConvertInfiniteElementsToLinear() {
    SyncInfiniteIds();
    // Each element removes the first node left with its midside id, as many
    // times as elements name it, in one pass over the list.
    std::unordered_map<int, int> removals;
    for (CMeshInfiniteElement& e : infinite_elements_) {
        if (e.count != 6) continue;
        ++removals[e.nodes[4]];
        e.count = 4;
        e.nodes = {e.nodes[0], e.nodes[2], e.nodes[3], e.nodes[5], -1, -1};
    }
    infinite_nodes_.erase(std::remove_if(infinite_nodes_.begin(), infinite_nodes_.end(),
                                         [&removals](const CMeshInfiniteNode& n) {
                                             // The counts are captured by reference, as the
                                             // algorithm may copy its predicate.
                                             const auto found = removals.find(n.id);
                                             if (found == removals.end() || found->second == 0) return false;
                                             --found->second;
                                             return true;
                                         }),
                          infinite_nodes_.end());
    RenumberInfiniteNodes();
}

// Gives each infinite node the node count plus its place as id and carries the change into the
// elements. When the mesh grows from 100 to 103 nodes, ids 100 to 107 become 103 to 110. The
// ranges overlap, so each slot is looked up once by its old id and not replaced node by node.
void QXMesh::RenumberInfiniteNodes() const {
    infinite_numbered_count_ = GetNodeCount();
    infinite_ids_by_place_ = true;
    if (infinite_nodes_.empty()) return;
    std::unordered_map<int, int> renumbered;
    const int base = GetNodeCount();
    for (std::size_t i = 0; i < infinite_nodes_.size(); ++i) {
        renumbered.emplace(infinite_nodes_[i].id, base + int(i));
        infinite_nodes_[i].id = base + int(i);
    }
    for (CMeshInfiniteElement& e : infinite_elements_) {
        for (int k = MeshSlotCount(e); k < e.count; ++k) {
            const auto found = renumbered.find(e.nodes[std::size_t(k)]);
            if (found != renumbered.end()) e.nodes[std::size_t(k)] = found->second;
        }
    }
}

// An id kept by a caller holds only while the mesh node count stays the same: the first lookup
// after a change renumbers the whole list, even from a const method.
void QXMesh::SyncInfiniteIds() const {
    if (infinite_numbered_count_ != GetNodeCount()) RenumberInfiniteNodes();
}
