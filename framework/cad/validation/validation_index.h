#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Boxes bucketed in a uniform grid, so that an overlap query looks only at the
// boxes near it instead of at all of them. The validation's pairwise tests go
// through it; boxes are grown by a margin well above the geometry tolerances,
// so that every pair the exact tests could accept is among the candidates.
// The cells are about as large as the boxes, and only the cells boxes lie in
// are kept: a long chain of short segments (a finely divided boundary) puts
// a few segments in each cell, whatever the box around the whole chain.
class GKT_BoxGrid {
public:
    struct Box {
        double left = 0.0;
        double bottom = 0.0;
        double right = 0.0;
        double top = 0.0;
    };

    // Each box grows by margin on every side.
    void build(std::vector<Box> boxes, double margin);
    std::size_t size() const { return boxes_.size(); }
    // The indices of the boxes that overlap the query grown by the margin,
    // ascending.
    void query(const Box& box, std::vector<std::uint32_t>& out) const;

    // A margin for coordinates up to the given magnitude.
    static double margin_for(double magnitude);
    // The margin of tests whose tolerance is the coordinate tolerance (1e-9
    // of the largest coordinate, never below 1e-9), such as segment
    // overlaps: twice that tolerance.
    static double coordinate_margin_for(double magnitude);
    static bool overlap(const Box& a, const Box& b) {
        return a.left <= b.right && b.left <= a.right && a.bottom <= b.top && b.bottom <= a.top;
    }

private:
    std::int64_t cell_x(double x) const;
    std::int64_t cell_y(double y) const;
    std::uint64_t key(std::int64_t x, std::int64_t y) const { return std::uint64_t(y) * std::uint64_t(nx_) + std::uint64_t(x); }
    // The items of one cell's boxes: a range of items_.
    void cell_items(std::uint64_t key, std::uint32_t& first, std::uint32_t& last) const;

    std::vector<Box> boxes_;
    double margin_ = 0.0;
    double x0_ = 0.0;
    double y0_ = 0.0;
    double cell_w_ = 1.0;
    double cell_h_ = 1.0;
    std::int64_t nx_ = 0;
    std::int64_t ny_ = 0;
    // The cells that hold boxes, ascending: keys_[k] holds
    // items_[start_[k] .. start_[k + 1]).
    std::vector<std::uint64_t> keys_;
    std::vector<std::uint32_t> start_;
    std::vector<std::uint32_t> items_;
    // Boxes that would fill too many cells; every query tests them.
    std::vector<std::uint32_t> big_;
    mutable std::vector<std::uint32_t> stamp_;
    mutable std::uint32_t query_id_ = 0;
};
