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
    // With each neighbour: whether a triangle of the node follows its edge
    // counter-clockwise (the node, that neighbour and the next).
    std::vector<int> free_nodes;
    std::vector<int> first_neighbour{0};
    std::vector<int> neighbours;
    std::vector<std::uint8_t> closed;
    // Per free node, the square of the limit times the mean length of its edges.
    std::vector<double> still;
    for (int n = kFirstMeshNode; n < count; ++n) {
        if (nodes_[std::size_t(n)].boundary) continue;
        const std::size_t before = neighbours.size();
        const DPoint& p = xy_[std::size_t(n)];
        double length = 0.0;
        CMeshNeighbourIterator walk(*this, n);
        CMeshEdge* edge = nullptr;
        for (int other; walk.Next(other, &edge);) {
            neighbours.push_back(other);
            closed.push_back(edge->ElementAfter(n) != nullptr);
            const DPoint& q = xy_[std::size_t(other)];
            length += std::hypot(q.x - p.x, q.y - p.y);
        }
        if (neighbours.size() == before) continue;
        free_nodes.push_back(n);
        first_neighbour.push_back(int(neighbours.size()));
        const double mean = length / double(neighbours.size() - before);
        still.push_back(kSmoothingLimit * kSmoothingLimit * mean * mean);
    }
    const double tolerance2 = distance_tolerance_ * distance_tolerance_;
    // Whether the node's triangles, with the node at p instead of at old,
    // all turn counter-clockwise and none is flat within the distance
    // tolerance or, where one was already, flatter than it was.
    auto star_holds = [&](std::size_t i, const DPoint& p, const DPoint& old) {
        const int begin = first_neighbour[i], end = first_neighbour[i + 1];
        for (int k = begin; k < end; ++k) {
            if (!closed[std::size_t(k)]) continue;
            const int next = k + 1 < end ? k + 1 : begin;
            const DPoint& a = xy_[std::size_t(neighbours[std::size_t(k)])];
            const DPoint& b = xy_[std::size_t(neighbours[std::size_t(next)])];
            const double ax = a.x - p.x, ay = a.y - p.y, bx = b.x - p.x, by = b.y - p.y;
            const double cross = ax * by - ay * bx;
            const double longest = std::max({ax * ax + ay * ay, bx * bx + by * by,
                                             (b.x - a.x) * (b.x - a.x) + (b.y - a.y) * (b.y - a.y)});
            if (cross > 0.0 && cross * cross > tolerance2 * longest) continue;
            const double now = robust_predicates::Orient2d(p, a, b);
            if (!(now > 0.0) || now < robust_predicates::Orient2d(old, a, b)) return false;
        }
        return true;
    };
    smoothing_sweeps_ = 0;
    for (int sweep = 1; sweep <= kMostSweeps; ++sweep) {
        smoothing_sweeps_ = sweep;
        bool moving = false;
        for (std::size_t i = 0; i < free_nodes.size(); ++i) {
            const int n = free_nodes[i];
            double sx = 0.0, sy = 0.0;
            const int begin = first_neighbour[i], end = first_neighbour[i + 1];
            for (int k = begin; k < end; ++k) {
                const DPoint& p = xy_[std::size_t(neighbours[std::size_t(k)])];
                sx += p.x;
                sy += p.y;
            }
            const int ring = end - begin;
            const DPoint old = xy_[std::size_t(n)];
            DPoint to{sx / ring, sy / ring};
            bool holds = star_holds(i, to, old);
            for (int k = 0; k < kShortenings && !holds; ++k) {
                to = {old.x + 0.5 * (to.x - old.x), old.y + 0.5 * (to.y - old.y)};
                holds = star_holds(i, to, old);
            }
            if (!holds) continue;
            MoveNode(n, to.x, to.y);
            const double dx = to.x - old.x, dy = to.y - old.y;
            if (dx * dx + dy * dy >= still[i]) moving = true;
        }
        if (sweep % kSweepsPerProgress == 0) AdvanceProgress();
        if (!moving) break;
    }
    return true;
}
