#include "mesh/generator/polygon_index.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr std::size_t kNone = std::size_t(-1);

// Entries of the band lists allowed per edge before the bands get coarser.
constexpr std::size_t kEntriesPerEdge = 8;

// A band gets columns from this many edges on; it aims at this many edges per
// column, lets the column lists hold this many entries per edge of the band,
// and the parity table this many bytes per edge.
constexpr std::size_t kColumnsFrom = 32;
constexpr std::size_t kEdgesPerColumn = 4;
constexpr std::size_t kColumnEntriesPerEdge = 4;
constexpr std::size_t kParityBytesPerEdge = 16;

// Far above the rounding of the crossing abscissa, which lies between the
// ends of its edge up to a few units in the last place of their size.
double CrossingSlack(double a, double b) { return 1e-12 * (std::fabs(a) + std::fabs(b)); }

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
    columns_.assign(bands_, Columns());
    for (std::size_t k = 0; k < bands_; ++k) BuildColumns(k);
}

std::size_t CPolygonCrossingIndex::Column(const Columns& c, double x) const {
    const double v = std::floor((x - c.x0) / c.width);
    if (!(v > 0.0)) return 0;
    return v >= double(c.count - 1) ? c.count - 1 : std::size_t(v);
}

void CPolygonCrossingIndex::BuildColumns(std::size_t band) {
    const std::size_t first = band_start_[band], last = band_start_[band + 1];
    const std::size_t edges = last - first;
    if (edges < kColumnsFrom) return;
    const std::size_t n = points_.size();
    auto end_of = [&](std::size_t i) { return i + 1 == n ? 0 : i + 1; };
    // The band's vertex heights: those of its edges' ends and of the vertices
    // the crossing rule looks on to.
    std::vector<double> heights;
    double x0 = 0.0, x1 = 0.0;
    for (std::size_t j = first; j < last; ++j) {
        const std::size_t i = band_edges_[j];
        const DPoint& s = points_[i];
        const DPoint& e = points_[end_of(i)];
        if (!std::isfinite(s.x) || !std::isfinite(s.y) || !std::isfinite(e.x) || !std::isfinite(e.y)) return;
        const double slack = CrossingSlack(s.x, e.x);
        const double lo = std::min(s.x, e.x) - slack, hi = std::max(s.x, e.x) + slack;
        x0 = j == first ? lo : std::min(x0, lo);
        x1 = j == first ? hi : std::max(x1, hi);
        for (const double y : {s.y, e.y}) {
            if (Band(y) == band) heights.push_back(y);
        }
        const std::size_t k = next_other_height_[end_of(i)];
        if (k != kNone && Band(points_[k].y) == band) heights.push_back(points_[k].y);
    }
    std::sort(heights.begin(), heights.end());
    heights.erase(std::unique(heights.begin(), heights.end()), heights.end());
    const std::size_t rows = 2 * heights.size() + 1;
    Columns c;
    c.x0 = x0;
    c.count = std::min(edges / kEdgesPerColumn, kParityBytesPerEdge * edges / rows);
    // First and last column of each edge, with the slack on either side.
    std::vector<std::size_t> from(edges), to(edges);
    for (;;) {
        if (c.count < 2) return;
        c.width = (x1 - x0) / double(c.count);
        if (!(c.width > 0.0) || !std::isfinite(c.width)) return;
        std::size_t entries = 0;
        for (std::size_t j = 0; j < edges; ++j) {
            const std::size_t i = band_edges_[first + j];
            const double sx = points_[i].x, ex = points_[end_of(i)].x;
            const double slack = CrossingSlack(sx, ex);
            from[j] = Column(c, std::min(sx, ex) - slack);
            to[j] = Column(c, std::max(sx, ex) + slack);
            entries += to[j] - from[j] + 1;
        }
        if (entries <= kColumnEntriesPerEdge * edges) break;
        c.count /= 2;
    }
    // A height's class: 2j + 1 for heights[j], 2j for the heights between
    // heights[j - 1] and heights[j]; -1 and rows for those below and above
    // the band.
    auto rank = [&](double y) -> std::ptrdiff_t {
        const std::size_t b = Band(y);
        if (b < band) return -1;
        if (b > band) return std::ptrdiff_t(rows);
        return 2 * (std::lower_bound(heights.begin(), heights.end(), y) - heights.begin()) + 1;
    };
    // An edge wholly left of a column, past the slack, crosses the ray of a
    // point of it as Crosses says with the abscissa tests true: by the
    // point's class alone. Each such edge toggles the classes it crosses in
    // the columns after its last: the toggles go in as differences along the
    // classes, in the column after its last, then add up along both.
    std::vector<std::uint8_t> parity(c.count * rows, 0);
    for (std::size_t j = 0; j < edges; ++j) {
        if (to[j] + 1 >= c.count) continue;
        const std::size_t i = band_edges_[first + j];
        const std::ptrdiff_t rs = rank(points_[i].y), re = rank(points_[end_of(i)].y);
        std::uint8_t* row = &parity[(to[j] + 1) * rows];
        auto toggle = [&](std::ptrdiff_t a, std::ptrdiff_t b) {  // classes a..b
            a = std::max<std::ptrdiff_t>(a, 0);
            b = std::min<std::ptrdiff_t>(b, std::ptrdiff_t(rows) - 1);
            if (a > b) return;
            row[a] ^= 1;
            if (b + 1 < std::ptrdiff_t(rows)) row[b + 1] ^= 1;
        };
        // Strictly between the ends' heights.
        toggle(std::min(rs, re) + 1, std::max(rs, re) - 1);
        // At the end vertex's own height, when the boundary goes through.
        if (re >= 0 && re < std::ptrdiff_t(rows) && rs != re) {
            const std::size_t k = next_other_height_[end_of(i)];
            if (k != kNone) {
                const std::ptrdiff_t rn = rank(points_[k].y);
                if ((rs < re && re < rn) || (rs > re && re > rn)) toggle(re, re);
            }
        }
    }
    for (std::size_t col = 0; col < c.count; ++col) {
        std::uint8_t* row = &parity[col * rows];
        for (std::size_t r = 1; r < rows; ++r) row[r] ^= row[r - 1];
        if (col > 0) {
            const std::uint8_t* before = row - rows;
            for (std::size_t r = 0; r < rows; ++r) row[r] ^= before[r];
        }
    }
    c.heights = heights_.size();
    c.height_count = heights.size();
    heights_.insert(heights_.end(), heights.begin(), heights.end());
    c.parity = parity_.size();
    parity_.insert(parity_.end(), parity.begin(), parity.end());
    // The edges reaching into each column are tested one by one.
    c.start = column_start_.size();
    column_start_.resize(c.start + c.count + 1, 0);
    std::size_t* start = &column_start_[c.start];
    for (std::size_t j = 0; j < edges; ++j) {
        for (std::size_t col = from[j]; col <= to[j]; ++col) ++start[col + 1];
    }
    start[0] = column_edges_.size();
    for (std::size_t col = 0; col < c.count; ++col) start[col + 1] += start[col];
    column_edges_.resize(start[c.count]);
    std::vector<std::size_t> fill(start, start + c.count);
    for (std::size_t j = 0; j < edges; ++j) {
        for (std::size_t col = from[j]; col <= to[j]; ++col) column_edges_[fill[col]++] = band_edges_[first + j];
    }
    columns_[band] = c;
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
    const Columns& c = columns_[k];
    if (c.count > 0) {
        const std::size_t col = Column(c, px);
        const double* heights = heights_.data() + c.heights;
        const std::size_t j = std::size_t(std::lower_bound(heights, heights + c.height_count, py) - heights);
        const std::size_t cls = j < c.height_count && heights[j] == py ? 2 * j + 1 : 2 * j;
        bool inside = parity_[c.parity + col * (2 * c.height_count + 1) + cls] != 0;
        const std::size_t* start = &column_start_[c.start + col];
        for (std::size_t e = start[0]; e < start[1]; ++e) {
            if (Crosses(column_edges_[e], px, py)) inside = !inside;
        }
        return inside;
    }
    bool inside = false;
    for (std::size_t j = band_start_[k]; j < band_start_[k + 1]; ++j) {
        if (Crosses(band_edges_[j], px, py)) inside = !inside;
    }
    return inside;
}
