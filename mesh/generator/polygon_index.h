#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "framework/core/dpoint.h"

// The even-odd containment test of PointInPolygonRaw without an edge test,
// answered from the edges whose heights span the point's: a grid of
// horizontal bands lists them. The answer is the same for every point, on
// vertices and horizontal edges included.
//
// A band crossed by many edges (a long thin polygon puts every edge of a side
// in one) is cut into columns: the edges wholly left of a column cross the
// ray of any point in it, or not, by the point's height alone, so their
// parity is kept per column for each height class of the band (each vertex
// height and each interval between), and only the edges reaching into the
// point's column are tested.
class CPolygonCrossingIndex {
public:
    CPolygonCrossingIndex() = default;
    // The polygon is closed implicitly; it is copied.
    explicit CPolygonCrossingIndex(const std::vector<DPoint>& polygon);

    bool Contains(double px, double py) const;

private:
    struct Columns {
        double x0 = 0.0;
        double width = 1.0;
        std::size_t count = 0;        // 0: the band's edges are all tested
        std::size_t heights = 0;      // offset into heights_
        std::size_t height_count = 0;
        std::size_t parity = 0;       // offset into parity_: count rows of 2 * height_count + 1
        std::size_t start = 0;        // offset into column_start_: count + 1 entries
    };

    std::size_t Band(double y) const;
    std::size_t Column(const Columns& c, double x) const;
    // Toggles the parity for the edge from vertex i to the next.
    bool Crosses(std::size_t i, double px, double py) const;
    void BuildColumns(std::size_t band);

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
    std::vector<Columns> columns_;  // per band
    std::vector<double> heights_;   // per band with columns: its vertex heights, ascending
    std::vector<std::uint8_t> parity_;
    std::vector<std::size_t> column_start_;  // offsets into column_edges_
    std::vector<std::size_t> column_edges_;
};
