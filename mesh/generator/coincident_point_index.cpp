#include "mesh/generator/coincident_point_index.h"

#include <algorithm>
#include <cmath>

#include "framework/core/geometry.h"

namespace {

double LargestAbs(const DPoint& p) { return std::max(std::fabs(p.x), std::fabs(p.y)); }

}  // namespace

void CCoincidentPointIndex::Clear() {
    entries_.clear();
    built_ = false;
    largest_ = 0.0;
}

void CCoincidentPointIndex::Add(const DPoint& point, int value) {
    entries_.push_back({0, int(entries_.size()), value, point});
    largest_ = std::max(largest_, LargestAbs(point));
    built_ = false;
}

std::uint64_t CCoincidentPointIndex::CellOf(double x, double y) const {
    // |x| / cell_ stays below about 1e9: the cell is 1e-9 of the largest coordinate.
    auto axis = [this](double v) {
        return std::uint32_t(std::int64_t(std::floor(v / cell_)) + (std::int64_t(1) << 31));
    };
    return (std::uint64_t(axis(x)) << 32) | axis(y);
}

void CCoincidentPointIndex::Build() {
    // The relative tolerance of any pair among the points is at most this.
    cell_ = std::max(1e-9, 1e-9 * largest_) * (1.0 + 1e-6);
    for (Entry& e : entries_) e.cell = CellOf(e.point.x, e.point.y);
    std::sort(entries_.begin(), entries_.end(),
              [](const Entry& a, const Entry& b) { return a.cell != b.cell ? a.cell < b.cell : a.order < b.order; });
    built_ = true;
}

int CCoincidentPointIndex::Find(const DPoint& query) {
    if (entries_.empty() || !std::isfinite(query.x) || !std::isfinite(query.y)) return -1;
    if (!built_) Build();
    const double reach = std::max(1e-9, 1e-9 * std::max(largest_, LargestAbs(query)));
    // A query beyond every point by more than its own tolerance meets none;
    // within that, the reach is at most one cell.
    if (reach > cell_) return -1;
    const Entry* best = nullptr;
    for (const double dy : {-reach, 0.0, reach}) {
        for (const double dx : {-reach, 0.0, reach}) {
            const std::uint64_t cell = CellOf(query.x + dx, query.y + dy);
            auto it = std::lower_bound(entries_.begin(), entries_.end(), cell,
                                       [](const Entry& e, std::uint64_t c) { return e.cell < c; });
            for (; it != entries_.end() && it->cell == cell; ++it) {
                if (best != nullptr && it->order >= best->order) break;
                if (CoordsCoincide(it->point.x, it->point.y, query.x, query.y, -1.0)) best = &*it;
            }
        }
    }
    return best == nullptr ? -1 : best->value;
}
