#include <algorithm>
#include <cmath>
#include <deque>
#include <map>
#include <set>

#include "framework/core/formatting.h"
#include "mesh/generator/mesh.h"
#include "mesh/generator/robust_predicates.h"

namespace {

// Passes of swaps over the edges that cross one segment.
constexpr int kRecoveryPasses = 100;

std::pair<int, int> Unordered(int a, int b) { return a < b ? std::make_pair(a, b) : std::make_pair(b, a); }

bool Joins(const CMeshEdge* e, int a, int b) {
    return (e->tail == a && e->head == b) || (e->tail == b && e->head == a);
}

// The segment from a to b; the sides of points are exact, so that models far
// from the origin lose nothing.
struct Segment {
    DPoint a, b, d;
    double length2;
    double tolerance;  // within it of the segment, a point lies on it

    Segment(const DPoint& from, const DPoint& to, double distance_tolerance)
        : a(from), b(to), d{to.x - from.x, to.y - from.y}, tolerance(distance_tolerance) {
        length2 = d.x * d.x + d.y * d.y;
    }
    // Twice the signed area of (a, b, p): positive to the left of a -> b.
    double Side(const DPoint& p) const { return robust_predicates::Orient2d(a, b, p); }
    bool OnSegment(const DPoint& p) const {
        const double side = Side(p);
        if (!(side * side <= tolerance * tolerance * length2)) return false;
        const double along = d.x * (p.x - a.x) + d.y * (p.y - a.y);
        return along > 0.0 && along < length2;
    }
    // Whether the segments cross at a point inside both.
    bool Crosses(const DPoint& p, const DPoint& q) const {
        const double sp = Side(p), sq = Side(q);
        if (!((sp < 0.0 && sq > 0.0) || (sp > 0.0 && sq < 0.0))) return false;
        const double sa = robust_predicates::Orient2d(p, q, a), sb = robust_predicates::Orient2d(p, q, b);
        return (sa < 0.0 && sb > 0.0) || (sa > 0.0 && sb < 0.0);
    }
};

}  // namespace

void QXMesh::CollectMissingBoundarySegments(std::vector<std::pair<int, int>>& pairs) const {
    pairs.clear();
    std::set<std::pair<int, int>> listed;
    auto consider = [&](int a, int b) {
        int p = a, q = b;
        if (a == b || FindEdgeBetweenNodes(p, q)) return;
        if (listed.insert(Unordered(a, b)).second) pairs.emplace_back(a, b);
    };
    auto closed = [&](const CMeshBoundary& boundary) {
        const int n = boundary.count();
        for (int i = 0; i + 1 < n; ++i) consider(boundary.nodes[std::size_t(i)], boundary.nodes[std::size_t(i + 1)]);
        if (n > 1 && boundary.nodes.front() != boundary.nodes.back()) {
            consider(boundary.nodes.back(), boundary.nodes.front());
        }
    };
    closed(external_);
    for (const CMeshBoundary& b : excavations_) closed(b);
    for (const CMeshBoundary& b : internals_) {
        for (int i = 0; i + 1 < b.count(); ++i) consider(b.nodes[std::size_t(i)], b.nodes[std::size_t(i + 1)]);
    }
}

int QXMesh::FindEdgesCrossingSegment(int a, int b, std::vector<CMeshEdge*>& edges, int* on_segment) const {
    edges.clear();
    if (on_segment) *on_segment = -1;
    if (GetNode(a) == nullptr || GetNode(b) == nullptr || a == b) return 0;
    const Segment s(At(a), At(b), distance_tolerance_);
    if (!(s.length2 > 0.0)) return 0;
    CMeshEdge* after = nullptr;
    CMeshEdge* before = nullptr;
    FindRingWedge(a, b, after, before);
    if (before == nullptr || before == after) return 0;
    const CMeshElement* t = before->ElementAfter(a);
    if (t == nullptr || t->SideOf(after) < 0) return 0;
    int p = before->FarNode(a);
    int q = after->FarNode(a);
    if (p == b || q == b) return 0;
    for (int n : {p, q}) {
        if (s.OnSegment(At(n))) {
            if (on_segment) *on_segment = n;
            return 0;
        }
    }
    // p to the right of the segment, q to its left, or the segment does not
    // leave the triangle through p-q.
    if (!(s.Side(At(p)) < 0.0 && s.Side(At(q)) > 0.0)) return 0;
    CMeshEdge* crossed = t->edges[std::size_t((t->SideOf(before) + 1) % 3)];
    if (!crossed->Touches(p) || !crossed->Touches(q)) return 0;
    edges.push_back(crossed);
    const std::size_t limit = std::size_t(GetTriangleCount()) + 1;
    while (edges.size() <= limit) {
        const CMeshElement* next = crossed->left == t ? crossed->right : crossed->left;
        if (next == nullptr) break;
        const int r = ApexOf(next, p, q);
        if (r == b) break;
        const DPoint& pr = At(r);
        if (s.OnSegment(pr)) {
            if (on_segment) *on_segment = r;
            break;
        }
        // The walk leaves through the side whose ends lie on either side of the segment.
        if (s.Side(pr) < 0.0) {
            p = r;
        } else {
            q = r;
        }
        CMeshEdge* out = nullptr;
        for (CMeshEdge* e : next->edges) {
            if (e->Touches(p) && e->Touches(q)) out = e;
        }
        if (out == nullptr) break;
        edges.push_back(out);
        crossed = out;
        t = next;
    }
    return int(edges.size());
}

CMeshEdge* QXMesh::SwapEdge(CMeshEdge* edge) {
    if (edge == nullptr || edge->left == nullptr || edge->right == nullptr) return nullptr;
    CMeshElement* left = edge->left;
    CMeshElement* right = edge->right;
    const int a = edge->tail, b = edge->head;
    const int e = ApexOf(left, a, b), f = ApexOf(right, a, b);
    if (!(DoubledArea(a, f, e) > 0.0) || !(DoubledArea(b, e, f) > 0.0)) return nullptr;
    // Both new triangles turn counter-clockwise (the test is exact).
    SwapDiagonal(edge, left, right, a, b, e, f);
    return edge;
}

bool QXMesh::RecoverSegment(int a, int b, std::vector<std::pair<int, int>>& pending) {
    if (FindEdge(a, b) != nullptr) return true;
    std::vector<CMeshEdge*> swapped;
    std::vector<CMeshEdge*> crossing;
    auto record = [&](CMeshEdge* old_edge, CMeshEdge* new_edge) {
        const auto at = std::find(swapped.begin(), swapped.end(), old_edge);
        if (at != swapped.end()) swapped.erase(at);
        if (!Joins(new_edge, a, b)) swapped.push_back(new_edge);
    };
    int previous = 0;
    int through = -1;
    for (int pass = 0; pass < kRecoveryPasses; ++pass) {
        const int count = FindEdgesCrossingSegment(a, b, crossing, &through);
        if (through >= 0 || count == 0 || count == previous) break;
        for (CMeshEdge* e : crossing) {
            // A swap reuses the edge's record: the swapped edge keeps its address.
            if (CMeshEdge* n = SwapEdge(e)) record(e, n);
        }
        previous = count;
    }
    if (through < 0 && FindEdge(a, b) == nullptr) {
        // The passes stalled: swap the crossing edges in turn, putting back
        // those that cannot be swapped yet, until none crosses. This ends for
        // every segment that passes through no node.
        FindEdgesCrossingSegment(a, b, crossing, &through);
        if (through < 0) {
            const Segment s(At(a), At(b), distance_tolerance_);
            auto crosses = [&](const CMeshEdge* e) { return s.Crosses(At(e->tail), At(e->head)); };
            std::deque<CMeshEdge*> work(crossing.begin(), crossing.end());
            std::size_t tries = 0;
            const std::size_t limit = 1000 * (work.size() + 10);
            while (!work.empty() && tries++ < limit) {
                CMeshEdge* e = work.front();
                work.pop_front();
                if (!crosses(e)) continue;
                CMeshEdge* n = SwapEdge(e);
                if (n == nullptr) {
                    work.push_back(e);
                    continue;
                }
                if (crosses(n)) {
                    work.push_back(n);
                } else {
                    record(e, n);
                }
            }
        }
    }
    for (CMeshEdge* e : swapped) LegalizeEdge(e);
    if (through >= 0) {
        // A node on the segment: the boundary runs through it, as two
        // segments, and smoothing must leave it there.
        SetBoundaryFlag(through);
        pending.emplace_back(through, b);
        pending.emplace_back(a, through);
        return true;
    }
    return FindEdge(a, b) != nullptr;
}

bool QXMesh::RecoverBoundarySegments() {
    const bool queue_was_empty = queue_head_ == nullptr;
    std::vector<std::pair<int, int>> missing;
    CollectMissingBoundarySegments(missing);
    // Segments split at a node on them, by their ends in either orientation.
    std::map<std::pair<int, int>, int> splits;
    std::vector<std::pair<int, int>> pending;
    for (const auto& segment : missing) {
        pending.assign(1, segment);
        while (!pending.empty()) {
            const auto [a, b] = pending.back();
            pending.pop_back();
            const std::size_t before = pending.size();
            RecoverSegment(a, b, pending);
            if (pending.size() > before) splits[Unordered(a, b)] = pending.back().second;
        }
    }
    if (queue_was_empty) ClearEdgeQueue();

    // The nodes found on segments join their boundaries, so that every later
    // walk along a boundary (restraints, liners, loads) meets them.
    bool external_grew = false;
    if (!splits.empty()) {
        auto expand = [&](CMeshBoundary& boundary, bool closed) {
            const int n = boundary.count();
            if (n < 2) return false;
            std::vector<int> out;
            const int pairs = closed ? n : n - 1;
            for (int i = 0; i < pairs; ++i) {
                const int a = boundary.nodes[std::size_t(i)];
                const int b = boundary.nodes[std::size_t((i + 1) % n)];
                out.push_back(a);
                // Depth first along the segment, from a towards b.
                std::vector<std::pair<int, int>> stack{{a, b}};
                while (!stack.empty() && out.size() <= nodes_.size() + std::size_t(n)) {
                    const auto [p, q] = stack.back();
                    stack.pop_back();
                    const auto split = splits.find(Unordered(p, q));
                    if (split == splits.end()) {
                        if (q != b) out.push_back(q);
                        continue;
                    }
                    stack.emplace_back(split->second, q);
                    stack.emplace_back(p, split->second);
                }
            }
            if (!closed) out.push_back(boundary.nodes.back());
            if (out.size() == boundary.nodes.size()) return false;
            StoreClosedBoundary(boundary, std::move(out));
            return true;
        };
        MeshGuardAllocation([&] {
            external_grew = expand(external_, true);
            for (CMeshBoundary& b : excavations_) expand(b, true);
            for (CMeshBoundary& b : internals_) expand(b, false);
            return 0;
        });
    }
    if (external_grew && external_restrained_) RestrainExternalBoundary();

    // Every boundary segment must now be an edge: a later segment that
    // crosses an earlier one undoes it.
    auto check_chain = [&](const CMeshBoundary& boundary, bool closed) {
        const int n = boundary.count();
        const int pairs = closed && n > 2 ? n : n - 1;
        for (int i = 0; i < pairs; ++i) {
            const int a = boundary.nodes[std::size_t(i)];
            const int b = boundary.nodes[std::size_t((i + 1) % n)];
            int p = a, q = b;
            if (a != b && !FindEdgeBetweenNodes(p, q)) {
                SetSegmentError(a, b);
                return false;
            }
        }
        return true;
    };
    if (!check_chain(external_, true)) return false;
    for (const CMeshBoundary& b : excavations_) {
        if (!check_chain(b, true)) return false;
    }
    for (const CMeshBoundary& b : internals_) {
        if (!check_chain(b, false)) return false;
    }
    return true;
}

void QXMesh::SetSegmentError(int a, int b) {
    const DPoint& p = xy_[std::size_t(a)];
    const DPoint& q = xy_[std::size_t(b)];
    error_text_ = FormatString(
        "The boundary segment from (%.10g, %.10g) to (%.10g, %.10g) could not be made a mesh edge", p.x, p.y, q.x,
        q.y);
    // What stands in its way: a boundary segment it crosses, or an end that
    // the triangulation left out because it lies on another node.
    const Segment s(p, q, distance_tolerance_);
    const CMeshBoundary* crossed = nullptr;
    int crossed_at = -1;
    auto look = [&](const CMeshBoundary& boundary, bool closed) {
        const int n = boundary.count();
        const int pairs = closed && n > 2 ? n : n - 1;
        for (int i = 0; i < pairs && crossed == nullptr; ++i) {
            const int c = boundary.nodes[std::size_t(i)];
            const int d = boundary.nodes[std::size_t((i + 1) % n)];
            if (GetNode(c) == nullptr || GetNode(d) == nullptr) continue;
            if (s.Crosses(xy_[std::size_t(c)], xy_[std::size_t(d)])) {
                crossed = &boundary;
                crossed_at = i;
            }
        }
    };
    look(external_, true);
    for (const CMeshBoundary& boundary : excavations_) look(boundary, true);
    for (const CMeshBoundary& boundary : internals_) look(boundary, false);
    if (crossed != nullptr) {
        const int n = crossed->count();
        const DPoint& c = xy_[std::size_t(crossed->nodes[std::size_t(crossed_at)])];
        const DPoint& d = xy_[std::size_t(crossed->nodes[std::size_t((crossed_at + 1) % n)])];
        error_text_ += FormatString(": it crosses the boundary segment from (%.10g, %.10g) to (%.10g, %.10g).", c.x,
                                    c.y, d.x, d.y);
        return;
    }
    for (int end : {a, b}) {
        if (ring_entries_[std::size_t(end)] != nullptr) continue;
        const DPoint& e = xy_[std::size_t(end)];
        error_text_ += FormatString(": its end at (%.10g, %.10g) lies within %g of another node.", e.x, e.y,
                                    distance_tolerance_);
        return;
    }
    error_text_ += ".";
}
