#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include "mesh/generator/mesh.h"
#include "mesh/generator/parallel_steps.h"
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
    auto is_free = [this, count](int n) {
        return n >= kFirstMeshNode && n < count && nodes_[std::size_t(n)].boundary == 0;
    };
    std::size_t free_count_guess = 0;
    for (int n = kFirstMeshNode; n < count; ++n) free_count_guess += is_free(n) ? 1 : 0;
    // Every edge is in two rings; a ring with a gap has one neighbour more than triangles.
    const std::size_t room = 2 * edges_.LiveCount();
    if (room >= std::size_t(kClosed)) throw CMeshException(kMeshAllocationFailure);
    std::vector<FreeNode> free_nodes(free_count_guess + 1);
    std::vector<int> neighbours(room);
    // The ring entries' records lie anywhere in memory: asked for ahead;
    // nearer nodes' entries are here by then, and the edges either side of
    // them are asked for, then the ones beyond those.
    auto around = [this, count](int m, int steps) {
        if (m < 0 || m >= count) return;
        const CMeshEdge* next = ring_entries_[std::size_t(m)];
        const CMeshEdge* prev = next;
        for (int k = 0; k < steps && next != nullptr && prev != nullptr && next->Touches(m) && prev->Touches(m);
             ++k) {
            next = next->NextAt(m);
            prev = prev->PrevAt(m);
        }
        if (next != nullptr) PrefetchRecord(next);
        if (prev != nullptr) PrefetchRecord(prev);
    };
    // Reads node n's ring from its entry, counter-clockwise, with the nodes
    // a few steps on (step is 1 or -1) asked for ahead; closed when a
    // triangle follows every edge.
    auto read_ring = [&](int n, int step, std::vector<int>& ring, bool& closed) {
        ring.clear();
        const int ahead = n + step * kEntriesAhead;
        if (ahead >= 0 && ahead < count) PrefetchRecord(ring_entries_[std::size_t(ahead)]);
        around(n + step * kEntriesAhead / 2, 1);
        around(n + step * kEntriesAhead / 4, 2);
        closed = true;
        const CMeshEdge* const entry = ring_entries_[std::size_t(n)];
        for (const CMeshEdge* edge = entry; edge != nullptr && edge->Touches(n);) {
            const bool after = edge->ElementAfter(n) != nullptr;
            closed = closed && after;
            const int other = edge->FarNode(n);
            ring.push_back(after ? other : ~other);
            edge = edge->NextAt(n);
            if (edge == entry) break;
        }
    };
    auto describe = [&](int n, const int* ring, std::size_t size, std::size_t first, bool closed) {
        const DPoint& p = xy_[std::size_t(n)];
        double length = 0.0, longest = 0.0;
        for (std::size_t k = 0; k < size; ++k) {
            const int m = ring[k];
            const DPoint& q = xy_[std::size_t(m < 0 ? ~m : m)];
            const double l = std::sqrt((q.x - p.x) * (q.x - p.x) + (q.y - p.y) * (q.y - p.y));
            length += l;
            longest = std::max(longest, l);
        }
        const double mean = length / double(size);
        return FreeNode{n, std::uint32_t(first) | (closed ? kClosed : 0u),
                        kSmoothingLimit * kSmoothingLimit * mean * mean, 2.0 * longest * distance_tolerance_};
    };
    // The nodes of the lower half of the numbers fill both arrays from the
    // front, those of the upper half, read from the last down, fill them
    // from the back; the two halves are read side by side and then closed up.
    const int middle = kFirstMeshNode + (count - kFirstMeshNode) / 2;
    std::size_t front_nodes = 0, front_entries = 0;
    std::size_t back_nodes = free_nodes.size() - 1, back_entries = room;
    RunSideBySide(
        room,
        [&] {
            std::vector<int> ring;
            for (int n = kFirstMeshNode; n < middle; ++n) {
                if (!is_free(n)) continue;
                bool closed = true;
                read_ring(n, 1, ring, closed);
                if (ring.empty()) continue;
                std::copy(ring.begin(), ring.end(), neighbours.begin() + std::ptrdiff_t(front_entries));
                free_nodes[front_nodes++] = describe(n, ring.data(), ring.size(), front_entries, closed);
                front_entries += ring.size();
            }
        },
        [&] {
            std::vector<int> ring;
            for (int n = count - 1; n >= middle; --n) {
                if (!is_free(n)) continue;
                bool closed = true;
                read_ring(n, -1, ring, closed);
                if (ring.empty()) continue;
                back_entries -= ring.size();
                std::copy(ring.begin(), ring.end(), neighbours.begin() + std::ptrdiff_t(back_entries));
                free_nodes[--back_nodes] = describe(n, ring.data(), ring.size(), back_entries, closed);
            }
        });
    const std::size_t gap = back_entries - front_entries;
    std::copy(neighbours.begin() + std::ptrdiff_t(back_entries), neighbours.end(),
              neighbours.begin() + std::ptrdiff_t(front_entries));
    neighbours.resize(room - gap);
    for (std::size_t i = back_nodes; i + 1 < free_nodes.size(); ++i) {
        FreeNode f = free_nodes[i];
        f.first_and_closed = std::uint32_t(std::size_t(f.first()) - gap) | (f.first_and_closed & kClosed);
        free_nodes[front_nodes++] = f;
    }
    free_nodes.resize(front_nodes);
    free_nodes.push_back({-1, std::uint32_t(neighbours.size()) | kClosed, 0.0, 0.0});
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
    const int* const neighbour = neighbours.data();
    DPoint* const xy = xy_.data();
    // Whether the node's triangles, with the node at p instead of at old,
    // all turn counter-clockwise and none is flat or, where one was
    // already, flatter than it was. The floating-point areas decide when
    // each is clearly above flat; each corner's offset from p is taken once.
    auto star_holds = [neighbour](const FreeNode& f, const DPoint* around, int size, const DPoint& p,
                                  const DPoint& old) __attribute__((always_inline)) {
        if (f.closed()) {
            double ax = around[0].x - p.x, ay = around[0].y - p.y;
            double bx = around[1].x - p.x, by = around[1].y - p.y;
            double least = ax * by - ay * bx;
            for (int k = 1; k < size; ++k) {
                ax = bx;
                ay = by;
                bx = around[k + 1].x - p.x;
                by = around[k + 1].y - p.y;
                const double area = ax * by - ay * bx;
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
    // Where a node goes: the mean of its neighbours' places, which are read
    // into around, the first repeated at the end. Both steps are inlined:
    // as calls they cost a tenth of the sweeps.
    auto target = [neighbour, xy](const FreeNode& f, int size, DPoint* around) __attribute__((always_inline)) {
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
        return DPoint{sx / size, sy / size};
    };
    const std::size_t free_count = free_nodes.size() - 1;
    std::size_t largest = 0;
    for (std::size_t i = 0; i < free_count; ++i) {
        largest = std::max(largest, std::size_t(free_nodes[i + 1].first() - free_nodes[i].first()));
    }
    // The free nodes are split in blocks of about as many, one for each
    // lane. A block's sweep may read a node of a later block once that
    // block's sweep before has moved it and its free neighbours, which lie a
    // few rows of nodes further on: then each sweep reads what it would read
    // after the one before, and the blocks' sweeps run side by side with
    // the moves of one sweep after the other.
    const int lanes = SweepLanesFor(free_count);
    std::vector<int> starts(std::size_t(lanes), 0);
    for (std::size_t k = 1; k < starts.size(); ++k) starts[k] = free_nodes[k * free_count / starts.size()].node;
    // Each lane's neighbours' places of two nodes: the one being checked and
    // the next one, being read.
    std::vector<std::vector<DPoint>> rings(std::size_t(lanes), std::vector<DPoint>(2 * (largest + 1)));
    using Outcome = SweepPipeline::Outcome;
    // One lane's sweep keeps in step with nothing: made apart, it pays nothing for it.
    auto sweep_nodes = [&]<bool kPiped>(const SweepPipeline::Lane& lane, DPoint* around) {
        // Copies the loop keeps in registers.
        const FreeNode* const nodes = free_nodes.data();
        auto node_below = [](const FreeNode& f, int node) { return f.node < node; };
        const std::size_t begin = std::size_t(
            std::lower_bound(nodes, nodes + free_count, lane.Begin(), node_below) - nodes);
        const std::size_t end = std::size_t(
            std::lower_bound(nodes + begin, nodes + free_count, lane.End(), node_below) - nodes);
        const std::size_t largest_ring = largest;
        // The node and its neighbours, boundary ones too: the sweep before
        // has finished those once it is past them.
        auto wait = [&](std::size_t i) {
            if constexpr (!kPiped) return true;
            const FreeNode& f = nodes[i];
            int last = f.node;
            for (int k = f.first(); k < nodes[i + 1].first(); ++k) {
                const int m = neighbour[k];
                last = std::max(last, m < 0 ? ~m : m);
            }
            return lane.WaitFor(last);
        };
        if constexpr (kPiped) {
            if (!lane.WaitToStart()) return Outcome::kStopped;
        }
        if (begin == end) return lane.End(false);
        if (!wait(begin)) return Outcome::kStopped;
        bool moving = false;
        // Each node is put at its target before its star is checked, so that
        // the next node's target is worked out while the check waits for
        // this one's; where the star fails, the node is put where the check
        // leaves it and the next target is worked out again. The moves, in
        // index order, are those of checking each node before reading the
        // next.
        DPoint* next_around = around + largest_ring + 1;
        int size = nodes[begin + 1].first() - nodes[begin].first();
        DPoint to = target(nodes[begin], size, around);
        for (std::size_t i = begin; i < end; ++i) {
            const FreeNode& f = nodes[i];
            const DPoint old = xy[f.node];
            xy[f.node] = to;
            const bool last = i + 1 == end;
            const int next_size = last ? 0 : nodes[i + 2].first() - nodes[i + 1].first();
            DPoint next_to{};
            if (!last) {
                if (!wait(i + 1)) return Outcome::kStopped;
                next_to = target(nodes[i + 1], next_size, next_around);
            }
            bool holds = star_holds(f, around, size, to, old);
            if (!holds) {
                for (int k = 0; k < kShortenings && !holds; ++k) {
                    to = {old.x + 0.5 * (to.x - old.x), old.y + 0.5 * (to.y - old.y)};
                    holds = star_holds(f, around, size, to, old);
                }
                if (!holds) to = old;
                xy[f.node] = to;
                if (!last) next_to = target(nodes[i + 1], next_size, next_around);
            }
            if (holds && !moving) {
                const double dx = to.x - old.x, dy = to.y - old.y;
                if (dx * dx + dy * dy >= f.still) {
                    moving = true;
                    if constexpr (kPiped) lane.Moving();
                }
            }
            if constexpr (kPiped) lane.Done(last ? lane.End() : nodes[i + 1].node);
            std::swap(around, next_around);
            size = next_size;
            to = next_to;
        }
        return lane.End(moving);
    };
    SweepPipeline pipeline(std::move(starts), count);
    int reported = 0;
    smoothing_sweeps_ = 0;
    smoothing_sweeps_ = pipeline.Run(
        kMostSweeps,
        [&](const SweepPipeline::Lane& lane) {
            DPoint* around = rings[std::size_t(lane.Index())].data();
            return lanes == 1 ? sweep_nodes.template operator()<false>(lane, around)
                              : sweep_nodes.template operator()<true>(lane, around);
        },
        [&](int sweeps_done) {
            smoothing_sweeps_ = sweeps_done;
            for (; reported < sweeps_done / kSweepsPerProgress; ++reported) AdvanceProgress();
        });
    return true;
}
