#pragma once

#include <cstddef>
#include <vector>

#include "framework/core/dpoint.h"

// The even-odd containment test of PointInPolygonRaw without an edge test,
// answered from the edges whose heights span the point's: a grid of
// horizontal bands lists them. The answer is the same for every point, on
// vertices and horizontal edges included.
class CPolygonCrossingIndex {
public:
    CPolygonCrossingIndex() = default;
    // The polygon is closed implicitly; it is copied.
    explicit CPolygonCrossingIndex(const std::vector<DPoint>& polygon);

    bool Contains(double px, double py) const;

private:
    std::size_t Band(double y) const;
    // Toggles the parity for the edge from vertex i to the next.
    bool Crosses(std::size_t i, double px, double py) const;

    std::vector<DPoint> points_;
    // Per vertex, the first vertex after it with another height; npos when all
    // share one.
    std::vector<std::size_t> next_other_height_;
    double y0_ = 0.0;
    double y1_ = 0.0;  // the highest vertex: no edge spans a point above it
    double band_height_ = 1.0;
    std::size_t bands_ = 0;
    std::vector<std::size_t> band_start_;  // bands_ + 1 offsets into band_edges_
    std::vector<std::size_t> band_edges_;
};
