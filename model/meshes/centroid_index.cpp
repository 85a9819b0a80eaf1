#include "model/meshes/centroid_index.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "framework/core/geometry.h"
#include "framework/core/polygon.h"
#include "mesh/generator/mesh.h"

namespace {

// The on-segment test's default tolerance for any edge of the triangle, and
// as much again for rounding.
double BoxMargin(const std::array<DPoint, 3>& t) {
    double m = 0.0;
    for (const DPoint& p : t) m = std::max({m, std::fabs(p.x), std::fabs(p.y)});
    return 2e-7 * m;
}

bool StrictlyLeftOfAll(const std::array<DPoint, 3>& t, const DPoint& c) {
    const auto left = [&](const DPoint& a, const DPoint& b) {
        return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x) > 0.0;
    };
    return left(t[1], t[2]) && left(t[2], t[0]) && left(t[0], t[1]);
}

}  // namespace

void CTriangleGrid::Build(const std::vector<std::array<DPoint, 3>>& triangles) {
    offsets_.clear();
    list_.clear();
    nx_ = ny_ = 0;
    if (triangles.empty()) return;
    // The boxes, widened by the on-segment tolerance.
    std::vector<std::array<double, 4>> boxes(triangles.size());
    double min_x = DBL_MAX, min_y = DBL_MAX, max_x = -DBL_MAX, max_y = -DBL_MAX;
    double area = 0.0, sides = 0.0;
    for (std::size_t k = 0; k < triangles.size(); ++k) {
        const auto& t = triangles[k];
        const double m = BoxMargin(t);
        std::array<double, 4>& box = boxes[k];
        box = {std::min({t[0].x, t[1].x, t[2].x}) - m, std::max({t[0].x, t[1].x, t[2].x}) + m,
               std::min({t[0].y, t[1].y, t[2].y}) - m, std::max({t[0].y, t[1].y, t[2].y}) + m};
        min_x = std::min(min_x, box[0]);
        max_x = std::max(max_x, box[1]);
        min_y = std::min(min_y, box[2]);
        max_y = std::max(max_y, box[3]);
        area += (box[1] - box[0]) * (box[3] - box[2]);
        sides += (box[1] - box[0]) + (box[3] - box[2]);
    }
    const double w = std::max(max_x - min_x, 1e-300), h = std::max(max_y - min_y, 1e-300);
    const double n = double(triangles.size());
    // About one triangle per cell, the cells square; larger cells where the
    // triangles' sizes differ much (a graded mesh), so that the cells all
    // the boxes cover stay within kEntriesPerTriangle per triangle: a box of
    // a by b covers at most (a/s + 2)(b/s + 2) cells of side s.
    double side = std::sqrt(w * h / n);
    const double budget = (kEntriesPerTriangle - 4.0) * n;
    if (area > 0.0) {
        const double u = (-2.0 * sides + std::sqrt(4.0 * sides * sides + 4.0 * area * budget)) / (2.0 * area);
        if (u > 0.0) side = std::max(side, 1.0 / u);
    }
    // Cells no smaller than the side, so that the bound holds.
    nx_ = int(std::clamp(std::floor(w / side), 1.0, double(kMaxCellsPerAxis)));
    ny_ = int(std::clamp(std::floor(h / side), 1.0, double(kMaxCellsPerAxis)));
    x0_ = min_x;
    y0_ = min_y;
    cell_w_ = w / nx_;
    cell_h_ = h / ny_;
    // Counted in 64 bits: the entries are bounded above, their sum never wraps.
    std::vector<std::array<int, 4>> spans(triangles.size());
    offsets_.assign(std::size_t(nx_) * std::size_t(ny_) + 1, 0);
    for (std::size_t k = 0; k < triangles.size(); ++k) {
        const std::array<double, 4>& box = boxes[k];
        spans[k] = {CellX(box[0]), CellX(box[1]), CellY(box[2]), CellY(box[3])};
        for (int y = spans[k][2]; y <= spans[k][3]; ++y)
            for (int x = spans[k][0]; x <= spans[k][1]; ++x) ++offsets_[std::size_t(y) * std::size_t(nx_) + std::size_t(x) + 1];
    }
    for (std::size_t c = 1; c < offsets_.size(); ++c) offsets_[c] += offsets_[c - 1];
    list_.resize(offsets_.back());
    std::vector<std::size_t> fill(offsets_.begin(), offsets_.end() - 1);
    for (std::size_t k = 0; k < triangles.size(); ++k) {
        for (int y = spans[k][2]; y <= spans[k][3]; ++y)
            for (int x = spans[k][0]; x <= spans[k][1]; ++x)
                list_[fill[std::size_t(y) * std::size_t(nx_) + std::size_t(x)]++] = int(k);
    }
}

int CTriangleGrid::CellX(double x) const { return std::clamp(int(std::floor((x - x0_) / cell_w_)), 0, nx_ - 1); }

int CTriangleGrid::CellY(double y) const { return std::clamp(int(std::floor((y - y0_) / cell_h_)), 0, ny_ - 1); }

void CTriangleGrid::Candidates(const DPoint& point, std::vector<int>& out) const {
    out.clear();
    if (nx_ == 0 || !std::isfinite(point.x) || !std::isfinite(point.y)) return;
    // A point beyond the grid lies in no widened box.
    if (point.x < x0_ || point.y < y0_ || point.x > x0_ + cell_w_ * nx_ || point.y > y0_ + cell_h_ * ny_) return;
    const std::size_t c = std::size_t(CellY(point.y)) * std::size_t(nx_) + std::size_t(CellX(point.x));
    out.assign(list_.begin() + std::ptrdiff_t(offsets_[c]), list_.begin() + std::ptrdiff_t(offsets_[c + 1]));
}

CCentroidIndex::CCentroidIndex(const QXMesh& source, CTriangleSearch search) : search_(search) {
    const int count = source.GetElementArrayCount();
    corners_.resize(std::size_t(count));
    int nodes[8];
    for (int k = 0; k < count; ++k) {
        int material = 0;
        std::fill(std::begin(nodes), std::end(nodes), -1);
        source.GetElementNodes(k, 0, material, nodes, false);
        for (int i = 0; i < 3; ++i) {
            double x = 0.0, y = 0.0;
            source.GetNodeXY(nodes[i], x, y);
            corners_[std::size_t(k)][std::size_t(i)] = {x, y};
        }
    }
    if (search_ == CTriangleSearch::kIndexed) grid_.Build(corners_);
}

bool CCentroidIndex::StrictlyHolds(int k, const DPoint& p) const { return StrictlyLeftOfAll(corners_[std::size_t(k)], p); }

bool CCentroidIndex::OnEdge(int k, const DPoint& p) const {
    const auto& t = corners_[std::size_t(k)];
    return IsPointOnSegmentXY(p.x, p.y, t[0].x, t[0].y, t[1].x, t[1].y) ||
           IsPointOnSegmentXY(p.x, p.y, t[1].x, t[1].y, t[2].x, t[2].y) ||
           IsPointOnSegmentXY(p.x, p.y, t[2].x, t[2].y, t[0].x, t[0].y);
}

int CCentroidIndex::ScanFind(const DPoint& point, int start) const {
    const int n = int(corners_.size());
    for (int i = 0, k = start; i < n; ++i, k = k + 1 == n ? 0 : k + 1) {
        if (StrictlyHolds(k, point)) return k;
    }
    for (int i = 0, k = start; i < n; ++i, k = k + 1 == n ? 0 : k + 1) {
        if (OnEdge(k, point)) return k;
    }
    return -1;
}

int CCentroidIndex::Find(const DPoint& point, int start) const {
    const int n = int(corners_.size());
    if (n == 0) return -1;
    if (start < 0 || start >= n) start = 0;
    // The start is nearest in search order: neighbouring points mostly lie
    // in the element the last one did.
    if (StrictlyHolds(start, point)) return start;
    if (search_ == CTriangleSearch::kEveryTriangle) return ScanFind(point, start);
    grid_.Candidates(point, candidates_);
    // The nearest in search order: the smallest step from the start.
    const auto step = [&](int k) { return k >= start ? k - start : k + n - start; };
    int best = -1;
    for (const int k : candidates_) {
        if (StrictlyHolds(k, point) && (best < 0 || step(k) < step(best))) best = k;
    }
    if (best >= 0) return best;
    for (const int k : candidates_) {
        if (OnEdge(k, point) && (best < 0 || step(k) < step(best))) best = k;
    }
    return best;
}

CTriangleArrayIndex::CTriangleArrayIndex(const std::vector<CElementTriangle>& triangles, CTriangleSearch search)
    : triangles_(triangles), search_(search) {}

bool CTriangleArrayIndex::Holds(int k, const DPoint& p) const {
    const CElementTriangle& t = triangles_[std::size_t(k)];
    // A triangle without materials has nothing to hand over.
    return !t.materials.empty() && PointInTriangle(t.corners[0], t.corners[1], t.corners[2], p, kEdgeNoTest);
}

int CTriangleArrayIndex::Find(const DPoint& point) const {
    // A few points (a few regions) are found sooner by the scan than the grid
    // could be built: the grid comes once the scans have tested the array a
    // few times over.
    constexpr std::size_t kScansBeforeTheGrid = 4;
    if (search_ == CTriangleSearch::kEveryTriangle || (!built_ && tested_ < kScansBeforeTheGrid * triangles_.size())) {
        for (int k = 0; k < int(triangles_.size()); ++k) {
            ++tested_;
            if (Holds(k, point)) return k;
        }
        return -1;
    }
    if (!built_) {
        std::vector<std::array<DPoint, 3>> corners;
        corners.reserve(triangles_.size());
        for (const CElementTriangle& t : triangles_) corners.push_back(t.corners);
        grid_.Build(corners);
        built_ = true;
    }
    grid_.Candidates(point, candidates_);
    for (const int k : candidates_) {
        if (Holds(k, point)) return k;
    }
    return -1;
}
