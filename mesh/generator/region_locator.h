#pragma once

#include <vector>

#include "framework/core/dpoint.h"
#include "framework/core/point_list.h"
#include "mesh/generator/mapped_region.h"

// The region's polygon: its corner points without a last one that repeats the first.
CPointList MappedRegionPolygon(const std::vector<DPoint>& corners);
// Strictly inside (a triangle by the triangle test, more corners by the
// polygon test); false for fewer than three corners.
bool MappedRegionHolds(const CPointList& polygon, double x, double y);

// Some of a mesh's regions by the boxes of their polygons on a grid of
// cells, so that a point meets only the regions whose box holds it.
class CRegionLocator {
public:
    CRegionLocator(const std::vector<CMappedRegion>& all, const std::vector<int>& regions);

    // The first of the regions, in list order, that holds the point; -1 when none.
    int Find(double x, double y) const;

private:
    struct Entry {
        int region;
        CPointList polygon;
        DPoint low, high;
    };
    int Cell(double v, double origin, double size) const;
    std::vector<Entry> entries_;
    std::vector<std::vector<int>> buckets_;
    DPoint low_, high_;
    double width_ = 1.0, height_ = 1.0;
    int cells_ = 1;
};
