#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "framework/core/dpoint.h"

class CQuarvelMeshablePoly;
class GKT_EntityManager;

// The segments of the model's boundaries (filter slot 3) by their start
// points, so that the segments joining two given points are found without
// trying every segment of every boundary. Built once for a run of queries;
// any change of the boundaries needs a new index.
class CBoundarySegmentIndex {
public:
    explicit CBoundarySegmentIndex(GKT_EntityManager& manager);
    // Over the given boundaries, in this order.
    explicit CBoundarySegmentIndex(const std::vector<CQuarvelMeshablePoly*>& boundaries);

    struct Match {
        CQuarvelMeshablePoly* entity;
        int segment;
    };
    // For each boundary other than excluded, in the index's order, the first
    // segment (by index) that runs from a to b or from b to a; points are equal
    // when DPoint::is_equal says so.
    void FindSegments(const DPoint& a, const DPoint& b, const CQuarvelMeshablePoly* excluded,
                      std::vector<Match>& out) const;

    const std::vector<CQuarvelMeshablePoly*>& boundaries() const { return boundaries_; }

private:
    struct Entry {
        int boundary;  // position in boundaries_
        int segment;
        DPoint start;
        DPoint end;
    };
    void build();
    std::int64_t cell_of(double v) const;
    static std::uint64_t key_of(std::int64_t cx, std::int64_t cy);

    std::vector<CQuarvelMeshablePoly*> boundaries_;
    std::vector<Entry> entries_;
    std::unordered_multimap<std::uint64_t, int> by_start_;
    // FindSegments' scratch, kept between calls so that a run of queries
    // allocates once; an index is used from one thread at a time.
    mutable std::vector<const Entry*> hits_;
    double cell_ = 1.0;
};
