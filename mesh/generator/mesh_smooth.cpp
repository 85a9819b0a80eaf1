#include <limits>

#include "mesh/generator/mesh.h"

namespace {

constexpr int kMostSweeps = 50;
// Sweeps stop once no node's x grows by this share of its new value.
constexpr double kSmoothingLimit = 1e-4;
constexpr int kSweepsPerProgress = 10;

}  // namespace

bool QXMesh::SmoothMesh() {
    const int count = GetNodeCount();
    for (int sweep = 1; sweep <= kMostSweeps; ++sweep) {
        double statistic = 0.0;
        for (int n = kFirstMeshNode; n < count; ++n) {
            if (nodes_[std::size_t(n)].boundary) continue;
            double sx = 0.0, sy = 0.0;
            int neighbours = 0;
            CMeshNeighbourIterator walk(*this, n);
            for (int other; walk.Next(other);) {
                sx += xy_[std::size_t(other)].x;
                sy += xy_[std::size_t(other)].y;
                ++neighbours;
            }
            if (neighbours == 0) continue;
            const double old_x = xy_[std::size_t(n)].x;
            const double new_x = sx / neighbours;
            MoveNode(n, new_x, sy / neighbours);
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
