#include <cmath>
#include <numeric>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "mesh/generator/mesh.h"
#include "mesh/generator/polygon_index.h"

namespace {

// Progress after the 499th element and after every further 500.
bool IsProgressPoint(long counted) { return counted >= 499 && (counted - 499) % 500 == 0; }

}  // namespace

void QXMesh::MarkOutsideElements() {
    if (element_head_ == nullptr) return;
    ElementsChanged();
    const bool test = external_.count() > 0;
    const CPolygonCrossingIndex index = test ? MeshGuardAllocation([&] { return CPolygonCrossingIndex(external_.points); })
                                             : CPolygonCrossingIndex();
    long counted = 0;
    // Each element on its own: in the order of memory, far quicker than the ring's.
    elements_.ForEachLive([&](CMeshElement* e) {
        e->outside = 0;
        if (test) {
            const DPoint& p = xy_[std::size_t(e->corners[0])];
            const DPoint& q = xy_[std::size_t(e->corners[1])];
            const DPoint& r = xy_[std::size_t(e->corners[2])];
            if (!index.Contains((p.x + q.x + r.x) / 3.0, (p.y + q.y + r.y) / 3.0)) e->outside = 1;
        }
        if (IsProgressPoint(counted++)) AdvanceProgress();
    });
}

void QXMesh::MarkExcavatedElements() {
    if (element_head_ == nullptr) return;
    std::vector<CPolygonCrossingIndex> indexes = MeshGuardAllocation([&] {
        std::vector<CPolygonCrossingIndex> out;
        out.reserve(excavations_.size());
        for (const CMeshBoundary& b : excavations_) out.emplace_back(b.points);
        return out;
    });
    long counted = 0;
    elements_.ForEachLive([&](CMeshElement* e) {
        e->inside_excavation = 0;
        if (!indexes.empty()) {
            const DPoint& p = xy_[std::size_t(e->corners[0])];
            const DPoint& q = xy_[std::size_t(e->corners[1])];
            const DPoint& r = xy_[std::size_t(e->corners[2])];
            const double cx = (p.x + q.x + r.x) / 3.0, cy = (p.y + q.y + r.y) / 3.0;
            for (const CPolygonCrossingIndex& index : indexes) {
                if (index.Contains(cx, cy)) {
                    e->inside_excavation = 1;
                    break;
                }
            }
        }
        if (IsProgressPoint(counted++)) AdvanceProgress();
    });
}

std::uint64_t QXMesh::NodePairKey(int a, int b) const {
    // A copy made at a joint vertex stands for its master.
    auto own = [this](int n) {
        const CMeshNode& node = nodes_[std::size_t(n)];
        return node.duplicate && node.master >= 0 ? node.master : n;
    };
    a = own(a), b = own(b);
    if (a > b) std::swap(a, b);
    return std::uint64_t(std::uint32_t(a)) << 32 | std::uint32_t(b);
}

std::unordered_set<std::uint64_t> QXMesh::MarkingBoundaryPairs() const {
    std::unordered_set<std::uint64_t> pairs;
    auto add = [&](const CMeshBoundary& b) {
        const int n = b.count();
        for (int i = 0; i < n && n > 1; ++i) {
            const int p = b.nodes[std::size_t(i)], q = b.nodes[std::size_t((i + 1) % n)];
            if (GetNode(p) != nullptr && GetNode(q) != nullptr) pairs.insert(NodePairKey(p, q));
        }
    };
    add(external_);
    for (const CMeshBoundary& b : excavations_) add(b);
    return pairs;
}

const CMeshEdge* QXMesh::EdgeMarkedAcross(const std::vector<std::uint8_t>* known_kinds) {
    if (element_head_ == nullptr) return nullptr;
    // Two elements marked differently across an edge both hold its two
    // ends: only the elements at a node that holds more than one kind of
    // marks are looked at across their sides (at most the boundaries' nodes
    // in a sound mesh), both passes in the order of memory.
    std::vector<std::uint8_t> own;
    if (known_kinds == nullptr) {
        own = MeshGuardAllocation([&] { return std::vector<std::uint8_t>(nodes_.size(), 0); });
        elements_.ForEachLive([&](const CMeshElement* e) {
            for (const int c : e->corners) own[std::size_t(c)] |= MarkKind(e);
        });
    }
    const std::vector<std::uint8_t>& kinds = known_kinds ? *known_kinds : own;
    auto kind = [](const CMeshElement* e) { return MarkKind(e); };
    auto mixed = [&](int node) {
        const std::uint8_t k = kinds[std::size_t(node)];
        return (k & (k - 1)) != 0;
    };
    std::unordered_set<std::uint64_t> pairs;
    bool listed = false;
    const CMeshEdge* found = nullptr;
    elements_.ForEachLive([&](const CMeshElement* e) {
        if (found != nullptr || !(mixed(e->corners[0]) || mixed(e->corners[1]) || mixed(e->corners[2]))) return;
        for (const CMeshEdge* edge : e->edges) {
            if (edge == nullptr || found != nullptr) continue;
            const CMeshElement* other = edge->left == e ? edge->right : edge->left;
            if (other == nullptr || kind(other) == kind(e)) continue;
            if (!listed) {
                pairs = MeshGuardAllocation([&] { return MarkingBoundaryPairs(); });
                listed = true;
            }
            if (pairs.count(NodePairKey(edge->tail, edge->head)) == 0) found = edge;
        }
    });
    return found;
}

void QXMesh::ReconcileMarks() {
    if (element_head_ == nullptr || EdgeMarkedAcross() == nullptr) return;
    // The boundaries that decide the marks are mesh edges, so the elements
    // between them form regions that lie wholly inside or outside each
    // polygon. Centroids tested against a polygon that passes within
    // rounding of them (a sliver along a boundary) can disagree within a
    // region: each region takes the marks that cover most of its area.
    MeshGuardAllocation([&] {
        const std::unordered_set<std::uint64_t> pairs = MarkingBoundaryPairs();
        std::unordered_map<const CMeshElement*, int> index;
        std::vector<CMeshElement*> elements;
        CMeshElement* e = element_head_;
        do {
            index.emplace(e, int(elements.size()));
            elements.push_back(e);
            e = e->next;
        } while (e != element_head_);
        std::vector<int> parent(elements.size());
        std::iota(parent.begin(), parent.end(), 0);
        auto root = [&](int i) {
            while (parent[std::size_t(i)] != i) {
                i = parent[std::size_t(i)] = parent[std::size_t(parent[std::size_t(i)])];
            }
            return i;
        };
        edges_.ForEachLive([&](CMeshEdge* edge) {
            if (edge->left == nullptr || edge->right == nullptr) return;
            if (pairs.count(NodePairKey(edge->tail, edge->head)) != 0) return;
            const int a = root(index.at(edge->left)), b = root(index.at(edge->right));
            if (a != b) parent[std::size_t(a)] = b;
        });
        // Area of each region under each of the four marks.
        std::vector<std::array<double, 4>> area(elements.size(), std::array<double, 4>{});
        for (std::size_t i = 0; i < elements.size(); ++i) {
            const CMeshElement* t = elements[i];
            const double a = std::fabs(DoubledArea(t->corners[0], t->corners[1], t->corners[2]));
            area[std::size_t(root(int(i)))][std::size_t(t->outside * 2 + t->inside_excavation)] += a;
        }
        for (std::size_t i = 0; i < elements.size(); ++i) {
            const std::array<double, 4>& a = area[std::size_t(root(int(i)))];
            const int marks = int(std::max_element(a.begin(), a.end()) - a.begin());
            elements[i]->outside = std::uint8_t(marks / 2);
            elements[i]->inside_excavation = std::uint8_t(marks % 2);
        }
        ElementsChanged();
    });
}
