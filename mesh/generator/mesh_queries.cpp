/*
 * Answers questions about a mesh: which nodes adjoin a node along the boundaries, which materials
 * lie above a point, where the midside nodes of boundary segments are, and a few box and centroid
 * tests. Two of the lookups build an index on first use and keep it in a member until it is
 * cleared or the node count drops below the one it was built for. The column query casts a
 * vertical ray through the segment index, sorts the crossings by height, then looks at the mesh
 * edge under each crossing to find the material just beneath it.
 */
#include "mesh/generator/mesh.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "framework/core/geometry.h"

// Builds one flat list of neighbours with an offset per node, so node n owns the entries from
// offsets[n] up to offsets[n + 1]. Although const, it writes the cached member, and the returned
// reference shows new contents after a rebuild.
const QXMesh::BoundaryNeighbourIndex& QXMesh::BoundaryNeighbours() const {
    BoundaryNeighbourIndex& index = boundary_neighbours_;
    // Nodes added since are on no boundary (storing a boundary forgets the
    // index); a compaction of the nodes renumbers them: rebuild then.
    if (!index.offsets.empty() && index.node_count <= nodes_.size()) return index;
    index.Clear();
    index.node_count = nodes_.size();
    const int node_count = int(nodes_.size());

    // (node, neighbour) in the order the boundaries are met.
    std::vector<std::pair<int, int>> pairs;
    auto add_chain = [&](const CMeshBoundary& boundary, bool closed) {
        int n = boundary.count();
        // A closed list that repeats its first node at the end still has one
        // segment from its last distinct node back to the first.
        while (closed && n > 1 && boundary.nodes[std::size_t(n - 1)] == boundary.nodes[0]) --n;
        // A closed chain of two nodes has one segment, since the way back would only repeat it.
        // With four distinct nodes there are four segments, the last one found by the modulo
        // below.
        const int segments = closed ? (n > 2 ? n : n - 1) : n - 1;
        for (int i = 0; i < segments; ++i) {
            const int a = boundary.nodes[std::size_t(i)];
            const int b = boundary.nodes[std::size_t((i + 1) % n)];
            if (a == b || a < 0 || b < 0 || a >= node_count || b >= node_count) continue;
            pairs.emplace_back(a, b);
            pairs.emplace_back(b, a);
        }
    };
    add_chain(external_, true);
    for (const CMeshBoundary& b : excavations_) add_chain(b, true);
    for (const CMeshBoundary& b : internals_) {
        // Joints add no neighbours here, whereas the column index further down takes every
        // internal boundary.
        if (!IsJointKind(b.kind)) add_chain(b, false);
    }
    // Each node's neighbours in the order met (a stable sort by node, by counting).
    std::vector<int> start(nodes_.size() + 1, 0);
    // Counts go one slot late so that the running sum turns them into start positions. For the
    // pairs (0,1), (1,0), (1,2), (2,1) on three nodes, start is 0, 1, 2, 1 and then becomes 0, 1,
    // 3, 4: node 1 owns entries 1 and 2.
    for (const auto& [node, other] : pairs) ++start[std::size_t(node) + 1];
    for (std::size_t n = 0; n < nodes_.size(); ++n) start[n + 1] += start[n];
    std::vector<int> met(pairs.size());
    {
        std::vector<int> fill(start.begin(), start.end() - 1);
        for (const auto& [node, other] : pairs) met[std::size_t(fill[std::size_t(node)]++)] = other;
    }

    index.offsets.assign(nodes_.size() + 1, 0);
    index.list.reserve(pairs.size());
    for (int node = 0; node < node_count; ++node) {
        index.offsets[std::size_t(node)] = int(index.list.size());
        const std::size_t run_start = index.list.size();
        for (int i = start[std::size_t(node)]; i < start[std::size_t(node) + 1]; ++i) {
            const int other = met[std::size_t(i)];
            // Only this node's own run is searched, so a neighbour shared by two boundaries is
            // listed once per node. The runs are short, which keeps the linear search cheap.
            if (std::find(index.list.begin() + std::ptrdiff_t(run_start), index.list.end(), other) ==
                index.list.end()) {
                index.list.push_back(other);
            }
        }
    }
    index.offsets[nodes_.size()] = int(index.list.size());
    return index;
}

bool QXMesh::FindBoundaryNeighbours(int node, std::vector<int>& neighbours) const {
    neighbours.clear();
    if (node < 0 || node >= GetNodeCount()) return false;
    const BoundaryNeighbourIndex& index = BoundaryNeighbours();
    // The cached index may be older than the newest nodes; such a node has no offsets and counts
    // as having no boundary neighbours.
    if (std::size_t(node) + 1 >= index.offsets.size()) return false;
    const auto first = index.list.begin() + index.offsets[std::size_t(node)];
    const auto last = index.list.begin() + index.offsets[std::size_t(node) + 1];
    neighbours.assign(first, last);
    return !neighbours.empty();
}

namespace {

constexpr double kTriangleBoxMargin = 1e-7;

// Relative to the coordinates: many times the rounding of a ray's crossing.
constexpr double kBelowPointMargin = 1e-12;

}  // namespace

// Maps an x to a bucket, clamping anything outside the range to the first or last one. With origin
// 0, width 2.5 and four buckets, x = 6 gives 2.4 and so bucket 2, while x = 10 gives 4 and is held
// to bucket 3. The comparisons come before the conversion to int, so a huge quotient is never
// converted, and a NaN lands in bucket 0.
int QXMesh::ColumnSegmentIndex::BucketOf(double x) const {
    const double at = (x - origin) / width;
    const int buckets = int(offsets.size()) - 1;
    if (!(at > 0.0)) return 0;
    if (at >= double(buckets - 1)) return buckets - 1;
    return int(at);
}

const QXMesh::ColumnSegmentIndex& QXMesh::ColumnSegments() const {
    ColumnSegmentIndex& index = column_segments_;
    if (index.built && index.node_count <= nodes_.size()) return index;
    index.Clear();
    index.node_count = nodes_.size();
    auto add_chain = [&](const CMeshBoundary& boundary, bool closed) {
        const int n = boundary.count();
        // The coordinates and node numbers are read side by side, so a chain whose two lists
        // differ in length is left out.
        if (int(boundary.points.size()) != n || n < 2) return;
        const int segments = closed ? n : n - 1;
        for (int i = 0; i < segments; ++i) {
            const int j = (i + 1) % n;
            // The upward ray never crosses a vertical segment (it is parallel).
            if (boundary.points[std::size_t(i)].x == boundary.points[std::size_t(j)].x) continue;
            index.segments.push_back({boundary.points[std::size_t(i)], boundary.points[std::size_t(j)],
                                      boundary.nodes[std::size_t(i)], boundary.nodes[std::size_t(j)]});
        }
    };
    if (external_.count() > 0) {
        add_chain(external_, true);
        for (const CMeshBoundary& b : excavations_) add_chain(b, true);
        for (const CMeshBoundary& b : internals_) add_chain(b, false);
    }
    index.built = true;
    if (index.segments.empty()) {
        // Two zero offsets make a single empty bucket, so a query needs no special case: BucketOf
        // can then only return 0.
        index.offsets.assign(2, 0);
        return index;
    }
    double lo = index.segments[0].a.x, hi = lo;
    for (const auto& s : index.segments) {
        lo = std::min({lo, s.a.x, s.b.x});
        hi = std::max({hi, s.a.x, s.b.x});
    }
    // As many buckets as segments: a query then meets the few segments
    // whose x interval covers its bucket, however many the model has.
    const int buckets = int(std::max<std::size_t>(1, index.segments.size()));
    index.origin = lo;
    index.width = hi > lo ? (hi - lo) / buckets : 1.0;
    index.offsets.assign(std::size_t(buckets) + 1, 0);
    auto range = [&](const ColumnSegmentIndex::Segment& s) {
        return std::pair(index.BucketOf(std::min(s.a.x, s.b.x)), index.BucketOf(std::max(s.a.x, s.b.x)));
    };
    for (const auto& s : index.segments) {
        const auto [first, last] = range(s);
        // A segment is entered in every bucket its x interval touches, so a query has to look at
        // one bucket only. The filling pass below must use the same range, or the entries would
        // overrun their slots.
        for (int k = first; k <= last; ++k) ++index.offsets[std::size_t(k) + 1];
    }
    for (int k = 0; k < buckets; ++k) index.offsets[std::size_t(k) + 1] += index.offsets[std::size_t(k)];
    index.list.assign(std::size_t(index.offsets.back()), 0);
    std::vector<int> fill(index.offsets.begin(), index.offsets.end() - 1);
    for (int i = 0; i < int(index.segments.size()); ++i) {
        const auto [first, last] = range(index.segments[std::size_t(i)]);
        for (int k = first; k <= last; ++k) index.list[std::size_t(fill[std::size_t(k)]++)] = i;
    }
    return index;
}

// Returns the material just under the point where a vertical ray crosses the boundary segment from
// node a to node b, or -1 when no mesh edge is found for that segment. The scratch lists are
// overwritten on each call.
int QXMesh::MaterialBelowCrossing(int a, int b, double x, double y, int stage, CrossingScratch& scratch) const {
    scratch.firsts.assign(1, a);
    scratch.lasts.assign(1, b);
    const std::vector<CMeshEdge*>& edges = scratch.edges;
    if (CollectPathEdges(scratch.firsts, scratch.lasts, scratch.edges) == 0) return -1;
    // Two edges are the two faces of a joint.
    const CMeshElement* candidates[4] = {edges[0]->left, edges[0]->right, nullptr, nullptr};
    const CMeshEdge* candidate_edges[4] = {edges[0], edges[0], nullptr, nullptr};
    if (edges.size() > 1) {
        candidates[2] = edges[1]->left;
        candidates[3] = edges[1]->right;
        candidate_edges[2] = candidate_edges[3] = edges[1];
    }
    const CMeshElement* pick[2] = {nullptr, nullptr};
    const CMeshEdge* pick_edge[2] = {nullptr, nullptr};
    for (int i = 0; i < 4; ++i) {
        const CMeshElement* e = candidates[i];
        if (e == nullptr) continue;
        // Keeps the first two different elements in candidate order, each with the edge it was
        // reached by, because that edge decides which corner is its apex.
        if (pick[0] == nullptr) {
            pick[0] = e;
            pick_edge[0] = candidate_edges[i];
        } else if (e != pick[0]) {
            pick[1] = e;
            pick_edge[1] = candidate_edges[i];
            break;
        }
    }
    const int material_a = pick[0]->materials.Get(stage);
    // With one element, or the same material on both sides, the answer does not depend on which
    // side is below, so no geometry is needed.
    if (pick[1] == nullptr || pick[1]->materials.Get(stage) == material_a) return material_a;

    // The element whose other sides the downward ray meets lies below the
    // crossing. At a mesh vertex the ray may meet both elements' sides only
    // at the crossing itself: the element whose third corner lies lower
    // decides then, and the first touched only when that cannot tell.
    int touching = -1;
    int lower = -1;
    int lower_count = 0;
    for (int k = 0; k < 2; ++k) {
        const CMeshElement& e = *pick[k];
        const int p = pick_edge[k]->tail, q = pick_edge[k]->head;
        const int o = ApexOf(&e, p, q);
        if (o < 0) continue;
        const int material = e.materials.Get(stage);
        if (xy_[std::size_t(o)].y < y) {
            lower = material;
            ++lower_count;
        }
        const int sides[2][2] = {{p, o}, {o, q}};
        for (const auto& side : sides) {
            const DPoint& s0 = xy_[std::size_t(side[0])];
            const DPoint& s1 = xy_[std::size_t(side[1])];
            double xi = 0.0, yi = 0.0, u = 0.0;
            if (IntersectRayWithSegment(x, y, 0.0, -1.0, s0.x, s0.y, s1.x, s1.y, xi, yi, u, 0.0) !=
                kRayAheadOnSegment) {
                continue;
            }
            // A hit clearly under the crossing means the ray runs through this element, which
            // settles the matter at once. A hit at the crossing itself is only remembered.
            if (yi < y && !CoordsCoincide(x, y, xi, yi, -1.0)) return material;
            if (touching < 0) touching = material;
        }
    }
    // If one apex is at y = 4 and the other at y = 6 for a crossing at y = 5, exactly one is lower
    // and its material wins. With both or neither lower, the first touched is used, or -1 if none
    // was.
    if (touching >= 0 && lower_count == 1) return lower;
    return touching;
}

// On success heights starts with the point's own y and ascends through the crossings, and
// materials[k] fills the span between heights[k] and heights[k + 1]. With no crossing it returns
// false, leaving that one height and no materials.
bool QXMesh::GetColumnAbovePoint(const DPoint& point, int stage, std::vector<double>& heights,
                                 std::vector<int>& materials) const {
    heights.clear();
    materials.clear();
    if (external_.count() == 0 || !std::isfinite(point.x) || !std::isfinite(point.y)) return false;
    const ColumnSegmentIndex& index = ColumnSegments();
    // Until the materials are known, materials[k] holds the segment that
    // heights[k + 1] came from: the query makes no list of its own.
    heights.push_back(point.y);
    const int bucket = index.BucketOf(point.x);
    for (int at = index.offsets[std::size_t(bucket)]; at < index.offsets[std::size_t(bucket) + 1]; ++at) {
        const int i = index.list[std::size_t(at)];
        const ColumnSegmentIndex::Segment& s = index.segments[std::size_t(i)];
        // A bucket is wider than the exact answer, so the interval is tested again. Both ends are
        // included, so a ray through a shared vertex meets both segments and the equal height is
        // dropped below.
        if (point.x < std::min(s.a.x, s.b.x) || point.x > std::max(s.a.x, s.b.x)) continue;
        // A segment below the point by more than any rounding of the
        // crossing is never crossed above it.
        const double top = std::max(s.a.y, s.b.y);
        // For a point at y = 1000 and segment ends at 998 and 999 the margin is about 3e-9, so the
        // segment is skipped without computing an intersection.
        if (top < point.y - kBelowPointMargin * (1.0 + std::fabs(point.y) + std::fabs(s.a.y) + std::fabs(s.b.y))) {
            continue;
        }
        double xi = 0.0, yi = 0.0, u = 0.0;
        if (IntersectRayWithSegment(point.x, point.y, 0.0, 1.0, s.a.x, s.a.y, s.b.x, s.b.y, xi, yi, u, 0.0) !=
                kRayAheadOnSegment ||
            !(yi > point.y)) {
            continue;
        }
        // Ascending; an equal height (a shared vertex) keeps the segment met first.
        const auto place = std::lower_bound(heights.begin(), heights.end(), yi);
        if (place != heights.end() && *place == yi) continue;
        // The new height is above point.y, so place is at least one past the start and the index
        // cannot go negative. With heights 0, 5 and a crossing at 3, the height goes to position 1
        // and its segment to position 0.
        materials.insert(materials.begin() + (place - heights.begin() - 1), i);
        heights.insert(place, yi);
    }
    // A negative stage is read as the first one.
    const int mapped = stage < 0 ? 0 : stage;
    // Kept from one query to the next: a query per node makes no allocations.
    static thread_local CrossingScratch scratch;
    for (std::size_t k = 0; k + 1 < heights.size(); ++k) {
        const ColumnSegmentIndex::Segment& s = index.segments[std::size_t(materials[k])];
        // Reads the segment number from materials[k] before replacing it with the material; the
        // loop leaves later entries untouched until their turn.
        materials[k] = MaterialBelowCrossing(s.node_a, s.node_b, point.x, heights[k + 1], mapped, scratch);
    }
    return heights.size() >= 2;
}

void QXMesh::MarkBoundaryMidsideNodes() {
    if (!IsQuadratic()) return;
    auto mark = [&](const CMeshBoundary& boundary, bool closed) {
        const int n = boundary.count();
        // A closed list that already repeats its first node has its closing segment among the
        // ordinary ones, so only a list without the repeat needs the extra step.
        const bool closing = closed && n > 2 && boundary.nodes.front() != boundary.nodes.back();
        const int segments = closing ? n : n - 1;
        for (int i = 0; i < segments; ++i) {
            const int m = GetMidsideNodeBetween(boundary.nodes[std::size_t(i)], boundary.nodes[std::size_t((i + 1) % n)]);
            if (m >= 0) SetBoundaryFlag(m);
        }
    };
    mark(external_, true);
    for (const CMeshBoundary& b : excavations_) mark(b, true);
    for (const CMeshBoundary& b : internals_) mark(b, false);
}

int QXMesh::GetMidsideNodeBetween(int a, int b) const {
    if (!IsQuadratic()) return -1;
    CMeshEdge* edge = nullptr;
    if (!FindEdgeBetweenNodes(a, b, &edge)) return -1;
    const int m = edge->midside;
    const CMeshNode* node = GetNode(m);
    if (node == nullptr) return -1;
    // A duplicated midside node is reported as its master, so callers get one node for the place
    // whichever copy the edge holds.
    if (node->duplicate && GetNode(node->master) != nullptr) return node->master;
    return m;
}

bool QXMesh::GetNodesCentroid(int count, const int* nodes, DPoint& centroid) const {
    if (count <= 0 || nodes == nullptr) return false;
    // Summed relative to the first node: models far from the origin keep their digits.
    double x0 = 0.0, y0 = 0.0;
    if (!GetNodeXY(nodes[0], x0, y0)) return false;
    double sx = 0.0, sy = 0.0;
    for (int i = 0; i < count; ++i) {
        double x = 0.0, y = 0.0;
        if (!GetNodeXY(nodes[i], x, y)) return false;
        sx += x - x0;
        sy += y - y0;
    }
    centroid = {x0 + sx / count, y0 + sy / count};
    return true;
}

// Tests the nodes in order with inclusive limits and stops at the first one inside; a node whose
// coordinates cannot be read ends the search with false.
bool QXMesh::HasNodeInBox(int count, const int* nodes, double min_x, double min_y, double max_x,
                          double max_y) const {
    if (nodes == nullptr) return false;
    for (int i = 0; i < count; ++i) {
        double x = 0.0, y = 0.0;
        if (!GetNodeXY(nodes[i], x, y)) return false;
        if (x >= min_x && x <= max_x && y >= min_y && y <= max_y) return true;
    }
    return false;
}

// A quick test against the bounding box only: a point in the box can still lie outside the
// triangle. The margin is absolute, in coordinate units, and widens each side.
bool QXMesh::IsPointInTriangleBox(double x, double y, const DPoint& a, const DPoint& b, const DPoint& c) {
    return x >= std::min({a.x, b.x, c.x}) - kTriangleBoxMargin && x <= std::max({a.x, b.x, c.x}) + kTriangleBoxMargin &&
           y >= std::min({a.y, b.y, c.y}) - kTriangleBoxMargin && y <= std::max({a.y, b.y, c.y}) + kTriangleBoxMargin;
}

void QXMesh::GetElementTriangles(std::vector<CElementTriangle>& triangles, int stage_count) const {
    if (nodes_.empty()) return;
    triangles.clear();
    const int stages = std::clamp(stage_count, 0, int(kStageCount));
    const CMeshElement* e = element_head_;
    if (e == nullptr) return;
    MeshGuardAllocation([&] {
        // The elements form a ring, so the walk ends on returning to the head; the null test above
        // is what lets the body run before the condition.
        do {
            if (!e->outside) {
                CElementTriangle t;
                for (std::size_t c = 0; c < 3; ++c) t.corners[c] = xy_[std::size_t(e->corners[c])];
                t.materials.resize(std::size_t(stages));
                for (int s = 0; s < stages; ++s) t.materials[std::size_t(s)] = e->materials.Get(s);
                triangles.push_back(std::move(t));
            }
            e = e->next;
        } while (e != element_head_);
        return 0;
    });
}
