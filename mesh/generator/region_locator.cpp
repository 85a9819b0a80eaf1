/*
 * Answers point-in-region queries over a chosen subset of mapped regions. The constructor cleans
 * each region's corners into a polygon, boxes it, and files the entry's index under every grid
 * cell that box overlaps. Find reads only the bucket under the point, rejects by box, then runs
 * the polygon test. Building and searching both turn coordinates into cells through Cell, so the
 * two must keep the same rounding and clamping.
 */
#include "mesh/generator/region_locator.h"

#include <algorithm>
#include <cmath>

#include "framework/core/geometry.h"
#include "framework/core/polygon.h"

CPointList MappedRegionPolygon(const std::vector<DPoint>& corners) {
    CPointList polygon;
    for (const DPoint& p : corners) polygon.append(p);
    const std::size_t n = polygon.get_count();
    if (n >= 2) {
        const DPoint& a = polygon[0];
        const DPoint& b = polygon[n - 1];
        const double tol = RelativeTolerance4(a.x, a.y, b.x, b.y);
        // Corners A, B, C, A shrink to three points, which MappedRegionHolds then sends to the
        // triangle test. At most one closing point is dropped.
        if (std::fabs(a.x - b.x) < 2.0 * tol && std::fabs(a.y - b.y) < 2.0 * tol) polygon.set_size(n - 1);
    }
    return polygon;
}

bool MappedRegionHolds(const CPointList& polygon, double x, double y) {
    if (polygon.get_count() < 3) return false;
    if (polygon.get_count() == 3) {
        return PointInTriangleXY(polygon[0].x, polygon[0].y, polygon[1].x, polygon[1].y, polygon[2].x, polygon[2].y, x,
                                 y, kEdgeNoTest);
    }
    return PointInPolygon(x, y, polygon, kEdgeNoTest, 0.0);
}

CRegionLocator::CRegionLocator(const std::vector<CMappedRegion>& all, const std::vector<int>& regions) {
    for (const int r : regions) {
        // Bad indices and outlines under three corners are skipped, so an entry's position can
        // differ from its region index; Entry::region keeps the latter.
        if (r < 0 || r >= int(all.size())) continue;
        Entry entry{r, MappedRegionPolygon(all[std::size_t(r)].corner_points), {}, {}};
        if (entry.polygon.get_count() < 3) continue;
        entry.low = entry.high = entry.polygon[0];
        for (std::size_t i = 1; i < entry.polygon.get_count(); ++i) {
            entry.low = {std::min(entry.low.x, entry.polygon[i].x), std::min(entry.low.y, entry.polygon[i].y)};
            entry.high = {std::max(entry.high.x, entry.polygon[i].x), std::max(entry.high.y, entry.polygon[i].y)};
        }
        entries_.push_back(std::move(entry));
    }
    if (entries_.empty()) return;
    low_ = entries_[0].low;
    high_ = entries_[0].high;
    for (const Entry& e : entries_) {
        low_ = {std::min(low_.x, e.low.x), std::min(low_.y, e.low.y)};
        high_ = {std::max(high_.x, e.high.x), std::max(high_.y, e.high.y)};
    }
    // About two cells a side per region, so that a bucket holds few.
    cells_ = std::clamp(int(std::sqrt(double(entries_.size())) * 2.0), 1, 64);
    // Nine entries give int(3 * 2) = 6 cells a side, hence 36 buckets.
    width_ = (high_.x - low_.x) / cells_;
    height_ = (high_.y - low_.y) / cells_;
    buckets_.resize(std::size_t(cells_) * std::size_t(cells_));
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        const Entry& e = entries_[i];
        for (int cy = Cell(e.low.y, low_.y, height_); cy <= Cell(e.high.y, low_.y, height_); ++cy) {
            for (int cx = Cell(e.low.x, low_.x, width_); cx <= Cell(e.high.x, low_.x, width_); ++cx) {
                buckets_[std::size_t(cy * cells_ + cx)].push_back(int(i));
            }
        }
    }
}

int CRegionLocator::Cell(double v, double origin, double size) const {
    // A zero extent would mean dividing by zero, so everything falls in cell 0.
    if (!(size > 0.0)) return 0;
    // The far edge needs the clamp: with origin 0, size 2.5 and 4 cells, v = 10 gives 4, which
    // becomes 3.
    return std::clamp(int((v - origin) / size), 0, cells_ - 1);
}

int CRegionLocator::Find(double x, double y) const {
    if (entries_.empty() || x < low_.x || x > high_.x || y < low_.y || y > high_.y) return -1;
    // Entries are in list order, and so is each bucket.
    for (const int i : buckets_[std::size_t(Cell(y, low_.y, height_) * cells_ + Cell(x, low_.x, width_))]) {
        const Entry& e = entries_[std::size_t(i)];
        // A bucket also lists boxes that cover just part of its cell.
        if (x < e.low.x || x > e.high.x || y < e.low.y || y > e.high.y) continue;
        if (MappedRegionHolds(e.polygon, x, y)) return e.region;
    }
    return -1;
}
