#include "mesh/generator/polygon_index.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr std::size_t kNone = std::size_t(-1);

// Entries of the band lists allowed per edge before the bands get coarser.
constexpr std::size_t kEntriesPerEdge = 8;

}  // namespace

CPolygonCrossingIndex::CPolygonCrossingIndex(const std::vector<DPoint>& polygon) : points_(polygon) {
    const std::size_t n = points_.size();
    if (n == 0) return;
    next_other_height_.assign(n, kNone);
    // The vertex after i whose height differs from that of i, walking on from
    // i + 1 around the polygon; from the last vertex of each run backwards.
    for (std::size_t i = 0; i < n; ++i) {
        if (next_other_height_[i] != kNone) continue;
        std::size_t k = i;
        for (std::size_t step = 0; step < n; ++step) {
            k = k + 1 == n ? 0 : k + 1;
            if (points_[k].y != points_[i].y) {
                next_other_height_[i] = k;
                break;
            }
        }
    }
    double lo = points_[0].y, hi = lo;
    for (const DPoint& p : points_) {
        lo = std::min(lo, p.y);
        hi = std::max(hi, p.y);
    }
    y0_ = lo;
    y1_ = hi;
    std::size_t bands = std::max<std::size_t>(1, n);
    for (;;) {
        band_height_ = hi > lo ? (hi - lo) / double(bands) : 1.0;
        bands_ = bands;
        std::size_t entries = 0;
        for (std::size_t i = 0; i < n; ++i) {
            const double a = points_[i].y, b = points_[i + 1 == n ? 0 : i + 1].y;
            entries += Band(std::max(a, b)) - Band(std::min(a, b)) + 1;
        }
        if (entries <= kEntriesPerEdge * n || bands == 1) break;
        bands = std::max<std::size_t>(1, bands / 4);
    }
    band_start_.assign(bands_ + 1, 0);
    for (std::size_t i = 0; i < n; ++i) {
        const double a = points_[i].y, b = points_[i + 1 == n ? 0 : i + 1].y;
        for (std::size_t k = Band(std::min(a, b)); k <= Band(std::max(a, b)); ++k) ++band_start_[k + 1];
    }
    for (std::size_t k = 0; k < bands_; ++k) band_start_[k + 1] += band_start_[k];
    band_edges_.resize(band_start_[bands_]);
    std::vector<std::size_t> fill(band_start_.begin(), band_start_.end() - 1);
    for (std::size_t i = 0; i < n; ++i) {
        const double a = points_[i].y, b = points_[i + 1 == n ? 0 : i + 1].y;
        for (std::size_t k = Band(std::min(a, b)); k <= Band(std::max(a, b)); ++k) band_edges_[fill[k]++] = i;
    }
}

std::size_t CPolygonCrossingIndex::Band(double y) const {
    const double b = std::floor((y - y0_) / band_height_);
    if (!(b > 0.0)) return 0;
    return b >= double(bands_ - 1) ? bands_ - 1 : std::size_t(b);
}

bool CPolygonCrossingIndex::Crosses(std::size_t i, double px, double py) const {
    const std::size_t n = points_.size();
    const std::size_t end = i + 1 == n ? 0 : i + 1;
    const DPoint& s = points_[i];
    const DPoint& e = points_[end];
    if (py == e.y && e.x < px) {
        if (s.y == py) return s.x > px;
        // The boundary passes the ray's height at this vertex only when it
        // goes on to the other side of py than it came from.
        const std::size_t k = next_other_height_[end];
        if (k == kNone) return false;
        const double ny = points_[k].y;
        return (s.y < py && py < ny) || (s.y > py && py > ny);
    }
    const DPoint& a = s.y > e.y ? s : e;
    const DPoint& b = s.y > e.y ? e : s;
    if (b.y < py && py < a.y) {
        const double xc = a.x - (a.x - b.x) * (a.y - py) / (a.y - b.y);
        return xc < px;
    }
    return false;
}

bool CPolygonCrossingIndex::Contains(double px, double py) const {
    if (bands_ == 0 || !(py >= y0_ && py <= y1_)) return false;
    const std::size_t k = Band(py);
    bool inside = false;
    for (std::size_t j = band_start_[k]; j < band_start_[k + 1]; ++j) {
        if (Crosses(band_edges_[j], px, py)) inside = !inside;
    }
    return inside;
}
