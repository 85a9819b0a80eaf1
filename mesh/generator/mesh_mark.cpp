#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <functional>
#include <mutex>
#include <numeric>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "mesh/generator/mesh.h"
#include "mesh/generator/parallel_steps.h"
#include "mesh/generator/polygon_index.h"

namespace {

// Progress after every 500 elements.
constexpr long kElementsPerProgress = 500;

}  // namespace

void QXMesh::MarkByCentroids(const std::function<void(CMeshElement*, double, double)>& mark) {
    elements_.SortFreed();
    RunOverParts(elements_.LiveCount(), [&](std::size_t part, std::size_t parts) {
        // Only the caller's part may report, for all of them.
        const long every = part == 0 ? std::max(1L, kElementsPerProgress / long(parts)) : 0;
        long counted = 0;
        elements_.ForEachLiveOfPart(part, parts, [&](CMeshElement* e) {
            const DPoint& p = xy_[std::size_t(e->corners[0])];
            const DPoint& q = xy_[std::size_t(e->corners[1])];
            const DPoint& r = xy_[std::size_t(e->corners[2])];
            mark(e, (p.x + q.x + r.x) / 3.0, (p.y + q.y + r.y) / 3.0);
            if (every > 0 && ++counted % every == 0) AdvanceProgress();
        });
    });
}

void QXMesh::MarkElements(bool outside, bool excavated) {
    if (element_head_ == nullptr) return;
    if (outside) ElementsChanged();
    const bool test_outside = outside && external_.count() > 0;
    const CPolygonCrossingIndex external = test_outside ? MeshGuardAllocation([&] {
        return CPolygonCrossingIndex(external_.points);
    })
                                                        : CPolygonCrossingIndex();
    std::vector<CPolygonCrossingIndex> openings = MeshGuardAllocation([&] {
        std::vector<CPolygonCrossingIndex> out;
        if (!excavated) return out;
        out.reserve(excavations_.size());
        for (const CMeshBoundary& b : excavations_) out.emplace_back(b.points);
        return out;
    });
    MarkByCentroids([&](CMeshElement* e, double x, double y) {
        if (outside) e->outside = test_outside && !external.Contains(x, y) ? 1 : 0;
        if (!excavated) return;
        e->inside_excavation = 0;
        for (const CPolygonCrossingIndex& opening : openings) {
            if (opening.Contains(x, y)) {
                e->inside_excavation = 1;
                break;
            }
        }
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

void QXMesh::AddMarkKindAtCorners(const CMeshElement* e, std::vector<std::uint8_t>& kinds) {
    const std::uint8_t kind = MarkKind(e);
    for (const int c : e->corners) {
        // Parts side by side share the nodes on their borders; most nodes
        // hold the kind already, and a load spares the locked write.
        std::atomic_ref<std::uint8_t> at(kinds[std::size_t(c)]);
        if ((at.load(std::memory_order_relaxed) & kind) == 0) at.fetch_or(kind, std::memory_order_relaxed);
    }
}

const CMeshEdge* QXMesh::EdgeMarkedAcross(const std::vector<std::uint8_t>* known_kinds) {
    if (element_head_ == nullptr) return nullptr;
    // Two elements marked differently across an edge both hold its two
    // ends: only the elements at a node that holds more than one kind of
    // marks are looked at across their sides (at most the boundaries' nodes
    // in a sound mesh), both passes in parts of the order of memory.
    elements_.SortFreed();
    std::vector<std::uint8_t> own;
    if (known_kinds == nullptr) {
        own = MeshGuardAllocation([&] { return std::vector<std::uint8_t>(nodes_.size(), 0); });
        RunOverParts(elements_.LiveCount(), [&](std::size_t part, std::size_t parts) {
            elements_.ForEachLiveOfPart(part, parts, [&](const CMeshElement* e) { AddMarkKindAtCorners(e, own); });
        });
    }
    const std::vector<std::uint8_t>& kinds = known_kinds ? *known_kinds : own;
    auto two_or_more = [](std::uint8_t k) { return (k & (k - 1)) != 0; };
    auto mixed = [&](int node) { return two_or_more(kinds[std::size_t(node)]); };
    if (std::none_of(kinds.begin(), kinds.end(), two_or_more)) return nullptr;
    const std::unordered_set<std::uint64_t> pairs = MeshGuardAllocation([&] { return MarkingBoundaryPairs(); });
    // The first such edge in the order of memory: the one of the lowest part
    // that found any.
    std::mutex found_mutex;
    std::size_t found_part = SIZE_MAX;
    const CMeshEdge* found = nullptr;
    RunOverParts(elements_.LiveCount(), [&](std::size_t part, std::size_t parts) {
        const CMeshEdge* first = nullptr;
        elements_.ForEachLiveOfPart(part, parts, [&](const CMeshElement* e) {
            if (first != nullptr || !(mixed(e->corners[0]) || mixed(e->corners[1]) || mixed(e->corners[2]))) return;
            for (const CMeshEdge* edge : e->edges) {
                if (edge == nullptr || first != nullptr) continue;
                const CMeshElement* other = edge->left == e ? edge->right : edge->left;
                if (other == nullptr || MarkKind(other) == MarkKind(e)) continue;
                if (pairs.count(NodePairKey(edge->tail, edge->head)) == 0) first = edge;
            }
        });
        if (first == nullptr) return;
        const std::lock_guard<std::mutex> lock(found_mutex);
        if (part < found_part) found_part = part, found = first;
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
