#include <algorithm>
#include <cmath>
#include <cstdint>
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

}  // namespace

bool QXMesh::SmoothMesh() {
    const int count = GetNodeCount();
    // The connectivity does not change while nodes move: read every free node's
    // neighbours from its ring once, in ring order (so the sums are the same),
    // and let the sweeps run over flat arrays instead of chasing the rings.
    // A neighbour is stored complemented when no triangle of the node follows
    // its edge counter-clockwise (no triangle of the node, that neighbour and
    // the next).
    struct FreeNode {
        int node;
        int first;  // its first neighbour; the next node's first ends them
        // The square of the limit times the mean length of its edges, and
        // twice the area of a triangle as high as the distance tolerance over
        // a side twice as long as its longest edge: a triangle of the node
        // with less is flat.
        double still;
        double flat;
    };
    std::vector<FreeNode> free_nodes;
    std::vector<int> neighbours;
    for (int n = kFirstMeshNode; n < count; ++n) {
        if (nodes_[std::size_t(n)].boundary) continue;
        const std::size_t before = neighbours.size();
        const DPoint& p = xy_[std::size_t(n)];
        double length = 0.0, longest = 0.0;
        CMeshNeighbourIterator walk(*this, n);
        CMeshEdge* edge = nullptr;
        for (int other; walk.Next(other, &edge);) {
            neighbours.push_back(edge->ElementAfter(n) != nullptr ? other : ~other);
            const DPoint& q = xy_[std::size_t(other)];
            const double l = std::hypot(q.x - p.x, q.y - p.y);
            length += l;
            longest = std::max(longest, l);
        }
        if (neighbours.size() == before) continue;
        const double mean = length / double(neighbours.size() - before);
        free_nodes.push_back({n, int(before), kSmoothingLimit * kSmoothingLimit * mean * mean,
                              2.0 * longest * distance_tolerance_});
    }
    free_nodes.push_back({-1, int(neighbours.size()), 0.0, 0.0});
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
    // The neighbours' places of one node, read once a sweep.
    std::vector<DPoint> ring;
    const int* const neighbour = neighbours.data();
    DPoint* const xy = xy_.data();
    // Whether the node's triangles, with the node at p instead of at old,
    // all turn counter-clockwise and none is flat or, where one was
    // already, flatter than it was.
    auto star_holds = [neighbour](const FreeNode& f, const DPoint* around, int size, const DPoint& p,
                                  const DPoint& old) {
        const int* closed = neighbour + f.first;
        for (int k = 0; k < size; ++k) {
            if (closed[k] < 0) continue;
            const DPoint& a = around[k];
            const DPoint& b = around[k + 1 < size ? k + 1 : 0];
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
            const int size = free_nodes[i + 1].first - f.first;
            if (ring.size() < std::size_t(size)) ring.resize(std::size_t(size));
            DPoint* const around = ring.data();
            double sx = 0.0, sy = 0.0;
            for (int k = 0; k < size; ++k) {
                const int m = neighbour[f.first + k];
                const DPoint p = xy[m < 0 ? ~m : m];
                around[k] = p;
                sx += p.x;
                sy += p.y;
            }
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
