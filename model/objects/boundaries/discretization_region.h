#pragma once

#include <cstdint>
#include <string>

#include "framework/core/dpoint.h"
#include "framework/core/point_list.h"

// Kind of a region drawn or typed in by the user; other kinds are the type code
// of the boundary the region was made from.
constexpr int kRegionKindUser = -1;

// The on-side tolerance of a region whose points span width by height. It
// scales with the region's size, not with its coordinates, so that a model far
// from the origin divides as it does there.
double RegionSideTolerance(double width, double height);

// A discretization control region: a closed outline (no repeated first point)
// with the element length wanted inside it, in model length units, and the
// gradation factor, the ratio of the element length at the boundary vertex
// farthest from all regions to the region's own (1 = no growth).
class CDiscretizationRegion {
public:
    CPointList polygon;
    // The label point; undefined (the largest double) until computed.
    DPoint centroid{1.7976931348623157e308, 1.7976931348623157e308};
    double element_length = 0.0;
    double gradation = 1.0;
    std::uint8_t selected = 0;
    int kind = kRegionKindUser;

    // "Excavation", "External" or "User defined".
    std::string GetTypeName() const;

    // Sets the centroid from the polygon; the first point when it has no area.
    void ComputeCentroid();

    // Inside or on a side.
    bool Contains(const DPoint& p) const;
    // 0 inside or on a side, else the distance to the nearest side.
    double DistanceTo(const DPoint& p) const;

    // All sides, the closing one included; 0 for fewer than 3 points.
    double ClosedPolygonPerimeter() const;
    // Truncation of perimeter / length + 0.5.
    int ElementCountForLength(double length) const;
    double ElementLengthForCount(int count) const;

    // Empty when the region can divide boundaries: at least three finite points,
    // an element length and a gradation that are finite and above zero.
    std::string Validate() const;
};
