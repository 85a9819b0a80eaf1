#include "mesh/generator/node_index.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "framework/core/geometry.h"
#include "mesh/generator/mesh_records.h"

namespace {

// The four bounding nodes sit far outside the model; they do not shape the grid.
constexpr std::size_t kFirstRealNode = 4;

// Cells counted from the box's corner stay within this on each axis.
constexpr double kCellLimit = 1073741824.0;

std::uint64_t OuterKey(long cx, long cy) {
    return (std::uint64_t(std::uint32_t(cx)) << 32) | std::uint64_t(std::uint32_t(cy));
}

}  // namespace

double BucketSide(double width, double height, double count, double min_side) {
    double side = 1.0;
    if (width > 0.0 && height > 0.0) {
        side = std::sqrt(width * height / count);
    } else if (width > 0.0 || height > 0.0) {
        side = std::max(width, height) / count;
    }
    if (!(side >= min_side)) side = min_side;
    if (!(side > 0.0) || !std::isfinite(side)) side = 1.0;
    // About one point a bucket, and never many more buckets than points.
    const double limit = 2.0 * count + 16.0;
    while ((std::floor(width / side) + 1.0) * (std::floor(height / side) + 1.0) > limit) side *= 1.5;
    return side;
}

long CMeshNodeIndex::Cell(double v, double origin) const {
    // Far cells share the outermost ones: the cell still never falls as the
    // coordinate grows, so a search by cell range misses no node.
    const double c = std::floor((v - origin) / cell_);
    if (!(c > -kCellLimit)) return long(-kCellLimit);
    return c >= kCellLimit ? long(kCellLimit) : long(c);
}

int CMeshNodeIndex::Head(long cx, long cy) const {
    if (cx >= 0 && cx < nx_ && cy >= 0 && cy < ny_) return head_[std::size_t(cy * nx_ + cx)];
    const auto at = outer_heads_.find(OuterKey(cx, cy));
    return at == outer_heads_.end() ? -1 : at->second;
}

int& CMeshNodeIndex::HeadSlot(long cx, long cy) {
    if (cx >= 0 && cx < nx_ && cy >= 0 && cy < ny_) return head_[std::size_t(cy * nx_ + cx)];
    return outer_heads_.try_emplace(OuterKey(cx, cy), -1).first->second;
}

void CMeshNodeIndex::Build(const std::vector<CMeshNode>& nodes) {
    const std::size_t n = nodes.size();
    const std::size_t from = n > kFirstRealNode ? kFirstRealNode : 0;
    double min_x = 0.0, min_y = 0.0, max_x = 0.0, max_y = 0.0;
    for (std::size_t i = from; i < n; ++i) {
        const double x = nodes[i].x(), y = nodes[i].y();
        if (i == from) {
            min_x = max_x = x;
            min_y = max_y = y;
        } else {
            min_x = std::min(min_x, x);
            max_x = std::max(max_x, x);
            min_y = std::min(min_y, y);
            max_y = std::max(max_y, y);
        }
    }
    const double w = max_x - min_x, h = max_y - min_y;
    const double cell = BucketSide(w, h, double(std::max<std::size_t>(n - from, 1)));
    x0_ = min_x;
    y0_ = min_y;
    cell_ = cell;
    nx_ = long(std::floor(w / cell)) + 1;
    ny_ = long(std::floor(h / cell)) + 1;
    head_.assign(std::size_t(nx_ * ny_), -1);
    outer_heads_.clear();
    next_.assign(n, -1);
    for (std::size_t i = 0; i < n; ++i) Link(nodes, int(i));
    built_count_ = n;
    valid_ = true;
}

void CMeshNodeIndex::Link(const std::vector<CMeshNode>& nodes, int index) {
    int& head = HeadSlot(Cell(nodes[index].x(), x0_), Cell(nodes[index].y(), y0_));
    next_[index] = head;
    head = index;
}

void CMeshNodeIndex::OnAppend(const std::vector<CMeshNode>& nodes) {
    if (!valid_) return;
    const std::size_t n = nodes.size();
    if (n > 2 * built_count_ + 16) {
        valid_ = false;
        return;
    }
    next_.push_back(-1);
    Link(nodes, int(n - 1));
}

int CMeshNodeIndex::Find(const std::vector<CMeshNode>& nodes, double x, double y, int first, double tol) {
    if (first < 0) first = 0;
    const int n = int(nodes.size());
    if (first >= n) return -1;
    double reach = tol;
    if (tol < 0.0) {
        // A node that coincides by the relative rule lies within this of the point.
        reach = std::max(1e-9, 1e-9 * std::max(std::fabs(x), std::fabs(y)) * (1.0 + 1e-6));
    }
    if (!valid_) Build(nodes);
    const long cx0 = Cell(x - reach, x0_), cx1 = Cell(x + reach, x0_);
    const long cy0 = Cell(y - reach, y0_), cy1 = Cell(y + reach, y0_);
    const double cells = double(cx1 - cx0 + 1) * double(cy1 - cy0 + 1);
    if (cells > double(n - first)) {
        for (int i = first; i < n; ++i) {
            if (CoordsCoincide(nodes[i].x(), nodes[i].y(), x, y, tol)) return i;
        }
        return -1;
    }
    int best = -1;
    for (long cy = cy0; cy <= cy1; ++cy) {
        for (long cx = cx0; cx <= cx1; ++cx) {
            for (int j = Head(cx, cy); j >= 0; j = next_[j]) {
                if (j < first || (best >= 0 && j > best)) continue;
                if (CoordsCoincide(nodes[j].x(), nodes[j].y(), x, y, tol)) best = j;
            }
        }
    }
    return best;
}
