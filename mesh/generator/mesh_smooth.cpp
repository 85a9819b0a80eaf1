#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include "mesh/generator/mesh.h"
#include "mesh/generator/robust_predicates.h"

namespace {

constexpr int kMostSweeps = 50;
// Sweeps stop once no node moves by this share of the mean length of its
// edges, a measure that is the same wherever the model sits.
constexpr double kSmoothingLimit = 1e-4;
constexpr int kSweepsPerProgress = 10;
// A move that would turn a triangle of the node over or flatten it is
// halved up to this many times; then the node stays for the sweep.
constexpr int kShortenings = 3;
// How many nodes ahead the reading of the rings asks for a node's ring entry.
constexpr int kEntriesAhead = 16;
// The free nodes' triangles are read in this many parts.
constexpr int kPairParts = 2;
// The high bit of a free node's first neighbour: its ring is closed.
constexpr std::uint32_t kClosed = 0x80000000u;

}  // namespace

bool QXMesh::SmoothMesh() {
    const int count = GetNodeCount();
    // The connectivity does not change while nodes move: read every free node's
    // neighbours once, in ring order (so the sums are the same), and let the
    // sweeps run over flat arrays instead of chasing the rings.
    struct FreeNode {
        int node;
        // Its first neighbour (the next node's first ends them) in the low
        // bits; the high bit set when a triangle of the node follows each
        // neighbour's edge counter-clockwise. When not, the neighbours
        // missing one are stored complemented.
        std::uint32_t first_and_closed;
        // The square of the limit times the mean length of its edges, and
        // twice the area of a triangle as high as the distance tolerance over
        // a side twice as long as its longest edge: a triangle of the node
        // with less is flat.
        double still;
        double flat;
        int first() const { return int(first_and_closed & ~kClosed); }
        bool closed() const { return (first_and_closed & kClosed) != 0; }
    };
    // Each free node's triangles, as the pairs of corners that follow it
    // counter-clockwise, read from the elements in the order of memory: for
    // a part of the nodes at a time, so that the pairs of all never need
    // room at once.
    std::vector<int> slot(std::size_t(count) + 1, 0);
    auto is_free = [this, count](int n) {
        return n >= kFirstMeshNode && n < count && nodes_[std::size_t(n)].boundary == 0;
    };
    std::vector<std::uint8_t> free_flag(std::size_t(count), 0);
    std::size_t free_count_guess = 0;
    for (int n = kFirstMeshNode; n < count; ++n) {
        free_flag[std::size_t(n)] = is_free(n) ? 1 : 0;
        free_count_guess += free_flag[std::size_t(n)];
    }
    elements_.ForEachLive([&](const CMeshElement* e) {
        for (const int c : e->corners) {
            if (c >= 0 && c < count && free_flag[std::size_t(c)] != 0) ++slot[std::size_t(c) + 1];
        }
    });
    for (int n = 0; n < count; ++n) slot[std::size_t(n) + 1] += slot[std::size_t(n)];
    std::vector<FreeNode> free_nodes;
    std::vector<int> neighbours;
    // A ring with a gap has one neighbour more than triangles.
    free_nodes.reserve(free_count_guess + 1);
    neighbours.reserve(std::size_t(slot.back()) + free_count_guess / 8);
    std::vector<std::pair<int, int>> pairs;
    const int part = std::max(1, slot.back() / kPairParts + 1);
    for (int lo = kFirstMeshNode; lo < count;) {
        int hi = lo + 1;
        while (hi < count && slot[std::size_t(hi)] - slot[std::size_t(lo)] < part) ++hi;
        const int offset = slot[std::size_t(lo)];
        pairs.assign(std::size_t(slot[std::size_t(hi)] - offset), {0, 0});
        {
            std::vector<int> fill(slot.begin() + lo, slot.begin() + hi);
            elements_.ForEachLive([&](const CMeshElement* e) {
                for (int k = 0; k < 3; ++k) {
                    const int c = e->corners[std::size_t(k)];
                    if (c < lo || c >= hi || free_flag[std::size_t(c)] == 0) continue;
                    pairs[std::size_t(fill[std::size_t(c - lo)]++ - offset)] = {
                        e->corners[std::size_t((k + 1) % 3)], e->corners[std::size_t((k + 2) % 3)]};
                }
            });
        }
        for (int n = lo; n < hi; ++n) {
            if (free_flag[std::size_t(n)] == 0) continue;
            const std::size_t before = neighbours.size();
            // The ring from its entry, following the triangles; a ring with a gap
            // is walked edge by edge.
            bool closed = false;
            const int from = slot[std::size_t(n)] - offset, to = slot[std::size_t(n) + 1] - offset;
            // The ring entries' records lie anywhere in memory: asked for ahead.
            if (n + kEntriesAhead < count) PrefetchRecord(ring_entries_[std::size_t(n + kEntriesAhead)]);
            const CMeshEdge* entry = ring_entries_[std::size_t(n)];
            if (entry != nullptr && entry->Touches(n) && to > from) {
                const int start = entry->FarNode(n);
                int at = start;
                for (int k = from; k < to; ++k) {
                    int found = -1;
                    for (int j = from; j < to; ++j) {
                        if (pairs[std::size_t(j)].first == at) found = j;
                    }
                    if (found < 0) break;
                    neighbours.push_back(at);
                    at = pairs[std::size_t(found)].second;
                    if (at == start) {
                        closed = k + 1 == to;
                        break;
                    }
                }
                if (!closed) neighbours.resize(before);
            }
            if (!closed) {
                CMeshNeighbourIterator walk(*this, n);
                CMeshEdge* edge = nullptr;
                for (int other; walk.Next(other, &edge);) {
                    neighbours.push_back(edge->ElementAfter(n) != nullptr ? other : ~other);
                }
            }
            if (neighbours.size() == before) continue;
            const DPoint& p = xy_[std::size_t(n)];
            double length = 0.0, longest = 0.0;
            for (std::size_t k = before; k < neighbours.size(); ++k) {
                const int m = neighbours[k];
                const DPoint& q = xy_[std::size_t(m < 0 ? ~m : m)];
                const double l = std::sqrt((q.x - p.x) * (q.x - p.x) + (q.y - p.y) * (q.y - p.y));
                length += l;
                longest = std::max(longest, l);
            }
            const double mean = length / double(neighbours.size() - before);
            free_nodes.push_back({n, std::uint32_t(before) | (closed ? kClosed : 0u),
                                  kSmoothingLimit * kSmoothingLimit * mean * mean,
                                  2.0 * longest * distance_tolerance_});
        }
        lo = hi;
    }
    std::vector<std::pair<int, int>>().swap(pairs);
    if (neighbours.size() >= std::size_t(kClosed)) throw CMeshException(kMeshAllocationFailure);
    free_nodes.push_back({-1, std::uint32_t(neighbours.size()) | kClosed, 0.0, 0.0});
    std::vector<int>().swap(slot);
    std::vector<std::uint8_t>().swap(free_flag);
    // The sweeps move the packed coordinates only; the node records follow
    // at the end, a cancel's exception included.
    struct Records {
        QXMesh& mesh;
        const std::vector<FreeNode>& nodes;
        ~Records() {
            for (std::size_t i = 0; i + 1 < nodes.size(); ++i) {
                const int n = nodes[i].node;
                const DPoint p = mesh.xy_[std::size_t(n)];
                mesh.MoveNode(n, p.x, p.y);
            }
        }
    } records{*this, free_nodes};
    // The neighbours' places of one node, read once a sweep, the first
    // repeated at the end.
    std::vector<DPoint> ring;
    const int* const neighbour = neighbours.data();
    DPoint* const xy = xy_.data();
    // Whether the node's triangles, with the node at p instead of at old,
    // all turn counter-clockwise and none is flat or, where one was
    // already, flatter than it was. The floating-point areas decide when
    // each is clearly above flat.
    auto star_holds = [neighbour](const FreeNode& f, const DPoint* around, int size, const DPoint& p,
                                  const DPoint& old) {
        if (f.closed()) {
            double least = (around[0].x - p.x) * (around[1].y - p.y) - (around[0].y - p.y) * (around[1].x - p.x);
            for (int k = 1; k < size; ++k) {
                const DPoint& a = around[k];
                const DPoint& b = around[k + 1];
                const double area = (a.x - p.x) * (b.y - p.y) - (a.y - p.y) * (b.x - p.x);
                least = area < least ? area : least;
            }
            if (least > f.flat) return true;
        }
        const int* closed = neighbour + f.first();
        for (int k = 0; k < size; ++k) {
            if (closed[k] < 0) continue;
            const DPoint& a = around[k];
            const DPoint& b = around[k + 1];
            if ((a.x - p.x) * (b.y - p.y) - (a.y - p.y) * (b.x - p.x) > f.flat) continue;
            const double now = robust_predicates::Orient2d(p, a, b);
            if (!(now > 0.0) || now < robust_predicates::Orient2d(old, a, b)) return false;
        }
        return true;
    };
    smoothing_sweeps_ = 0;
    const std::size_t free_count = free_nodes.size() - 1;
    for (int sweep = 1; sweep <= kMostSweeps; ++sweep) {
        smoothing_sweeps_ = sweep;
        bool moving = false;
        for (std::size_t i = 0; i < free_count; ++i) {
            const FreeNode& f = free_nodes[i];
            const int size = free_nodes[i + 1].first() - f.first();
            if (ring.size() < std::size_t(size) + 1) ring.resize(std::size_t(size) + 1);
            DPoint* const around = ring.data();
            double sx = 0.0, sy = 0.0;
            const int* const ids = neighbour + f.first();
            if (f.closed()) {
                for (int k = 0; k < size; ++k) {
                    const DPoint p = xy[ids[k]];
                    around[k] = p;
                    sx += p.x;
                    sy += p.y;
                }
            } else {
                for (int k = 0; k < size; ++k) {
                    const int m = ids[k];
                    const DPoint p = xy[m < 0 ? ~m : m];
                    around[k] = p;
                    sx += p.x;
                    sy += p.y;
                }
            }
            around[size] = around[0];
            const DPoint old = xy[f.node];
            DPoint to{sx / size, sy / size};
            bool holds = star_holds(f, around, size, to, old);
            for (int k = 0; k < kShortenings && !holds; ++k) {
                to = {old.x + 0.5 * (to.x - old.x), old.y + 0.5 * (to.y - old.y)};
                holds = star_holds(f, around, size, to, old);
            }
            if (!holds) continue;
            xy[f.node] = to;
            const double dx = to.x - old.x, dy = to.y - old.y;
            if (dx * dx + dy * dy >= f.still) moving = true;
        }
        if (sweep % kSweepsPerProgress == 0) AdvanceProgress();
        if (!moving) break;
    }
    return true;
}
