#include <limits>
#include <vector>

#include "mesh/generator/mesh.h"

namespace {

constexpr int kMostSweeps = 50;
// Sweeps stop once no node's x grows by this share of its new value.
constexpr double kSmoothingLimit = 1e-4;
constexpr int kSweepsPerProgress = 10;

}  // namespace

bool QXMesh::SmoothMesh() {
    const int count = GetNodeCount();
    // The connectivity does not change while nodes move: read every free node's
    // neighbours from its ring once, in ring order (so the sums are the same),
    // and let the sweeps run over flat arrays instead of chasing the rings.
    std::vector<int> free_nodes;
    std::vector<int> first_neighbour{0};
    std::vector<int> neighbours;
    for (int n = kFirstMeshNode; n < count; ++n) {
        if (nodes_[std::size_t(n)].boundary) continue;
        const std::size_t before = neighbours.size();
        CMeshNeighbourIterator walk(*this, n);
        for (int other; walk.Next(other);) neighbours.push_back(other);
        if (neighbours.size() == before) continue;
        free_nodes.push_back(n);
        first_neighbour.push_back(int(neighbours.size()));
    }
    for (int sweep = 1; sweep <= kMostSweeps; ++sweep) {
        double statistic = 0.0;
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
            const double old_x = xy_[std::size_t(n)].x;
            const double new_x = sx / ring;
            MoveNode(n, new_x, sy / ring);
            double ratio;
            if (new_x != 0.0) {
                ratio = (new_x - old_x) / new_x;
            } else {
                // No finite ratio: a move up from below counts as unbounded.
                ratio = old_x < 0.0 ? std::numeric_limits<double>::infinity() : 0.0;
            }
            if (ratio > statistic) statistic = ratio;
        }
        if (sweep % kSweepsPerProgress == 0) AdvanceProgress();
        if (statistic < kSmoothingLimit) break;
    }
    return true;
}
