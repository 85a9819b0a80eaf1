/*
 * Finds the boundary segments that join two points by hashing each segment under the grid cell of
 * its start point. Building first derives the cell width from the largest coordinate and then
 * files the segments; a query collects candidates from the cells around both points, confirms them
 * with is_equal and keeps one per boundary. The index holds plain pointers to the boundaries,
 * which must outlive it, and its own copies of the end points.
 */
#include "model/objects/boundaries/boundary_segment_index.h"

#include <algorithm>
#include <cmath>

#include "framework/cad/drawing/entity_manager.h"
#include "model/objects/boundaries/meshable_poly.h"
#include "model/objects/settings/model_kinds.h"

CBoundarySegmentIndex::CBoundarySegmentIndex(GKT_EntityManager& manager) {
    for (CEntity* e = manager.filter_list_first(kSlotAllBoundaries); e; e = manager.filter_list_next(kSlotAllBoundaries)) {
        if (auto* b = dynamic_cast<CQuarvelMeshablePoly*>(e)) boundaries_.push_back(b);
    }
    build();
}

CBoundarySegmentIndex::CBoundarySegmentIndex(const std::vector<CQuarvelMeshablePoly*>& boundaries)
    : boundaries_(boundaries) {
    build();
}

void CBoundarySegmentIndex::build() {
    // Cells no smaller than the equality's reach anywhere in the model, so
    // that equal points lie in the same or a neighbouring cell.
    double largest = 1.0;
    std::size_t count = 0;
    for (const CQuarvelMeshablePoly* b : boundaries_) {
        for (int i = 0; i < b->get_vertex_count(); ++i) {
            const DPoint p = b->get_vertex_point(i);
            // A non-finite coordinate is left out: an infinite cell width would put every finite
            // point into cell 0.
            if (std::isfinite(p.x)) largest = std::max(largest, std::fabs(p.x));
            if (std::isfinite(p.y)) largest = std::max(largest, std::fabs(p.y));
        }
        count += std::size_t(b->get_vertex_count());
    }
    // Coordinates up to 1000 give cells 4e-6 wide; a model within one unit of the origin gets
    // 4e-9. Points of the model thus stay within about 2.5e8 cells of zero, well under the limit
    // in cell_of.
    cell_ = 4e-9 * largest;
    entries_.reserve(count);
    by_start_.reserve(count);
    for (int k = 0; k < int(boundaries_.size()); ++k) {
        const CQuarvelMeshablePoly* b = boundaries_[std::size_t(k)];
        if (b->get_vertex_count() == 0) continue;
        for (int j = b->FirstSegment(); j <= b->get_last_index(); ++j) {
            const Entry e{k, j, b->SegmentStart(j), b->SegmentEnd(j)};
            by_start_.emplace(key_of(cell_of(e.start.x), cell_of(e.start.y)), int(entries_.size()));
            entries_.push_back(e);
        }
    }
}

std::int64_t CBoundarySegmentIndex::cell_of(double v) const {
    const double c = std::floor(v / cell_);
    // Points far outside the model meet nothing; keep their cells in range.
    constexpr double kLimit = 1073741824.0;
    // The negated tests also catch a NaN, which lands in the lowest cell instead of in an
    // undefined integer conversion. The limit leaves room for the neighbours at -1 and +1 within
    // the 32 bits that key_of keeps.
    if (!(c > -kLimit)) return -std::int64_t(kLimit);
    if (!(c < kLimit)) return std::int64_t(kLimit);
    return std::int64_t(c);
}

// The unsigned cast of cy keeps its sign out of the upper half: cells (-1, 2) give
// 0xFFFFFFFF00000002.
std::uint64_t CBoundarySegmentIndex::key_of(std::int64_t cx, std::int64_t cy) {
    return (std::uint64_t(std::uint32_t(std::int32_t(cx))) << 32) | std::uint32_t(std::int32_t(cy));
}

void CBoundarySegmentIndex::FindSegments(const DPoint& a, const DPoint& b, const CQuarvelMeshablePoly* excluded,
                                         std::vector<Match>& out) const {
    out.clear();
    std::vector<const Entry*>& hits = hits_;
    hits.clear();
    // A segment that joins the two points starts at one of them.
    for (const DPoint& p : {a, b}) {
        // When a and b lie in the same or nearby cells, an entry can be hit twice; the pass per
        // boundary at the end drops the repeat.
        const std::int64_t cx = cell_of(p.x);
        const std::int64_t cy = cell_of(p.y);
        for (std::int64_t dx = -1; dx <= 1; ++dx) {
            for (std::int64_t dy = -1; dy <= 1; ++dy) {
                auto range = by_start_.equal_range(key_of(cx + dx, cy + dy));
                for (auto it = range.first; it != range.second; ++it) {
                    const Entry& e = entries_[std::size_t(it->second)];
                    if (boundaries_[std::size_t(e.boundary)] == excluded) continue;
                    const bool same = a.is_equal(e.start) && b.is_equal(e.end);
                    const bool opposite = e.start.is_equal(b) && a.is_equal(e.end);
                    if (same || opposite) hits.push_back(&e);
                }
            }
        }
    }
    // The first segment of each boundary, boundaries in the index's order.
    std::sort(hits.begin(), hits.end(), [](const Entry* x, const Entry* y) {
        return x->boundary != y->boundary ? x->boundary < y->boundary : x->segment < y->segment;
    });
    // Hits (2,5), (0,7), (2,1), as boundary and segment, sort to (0,7), (2,1), (2,5) and give
    // segment 7 of boundary 0 and segment 1 of boundary 2.
    int last_boundary = -1;
    for (const Entry* e : hits) {
        if (e->boundary == last_boundary) continue;
        last_boundary = e->boundary;
        out.push_back({boundaries_[std::size_t(e->boundary)], e->segment});
    }
}
