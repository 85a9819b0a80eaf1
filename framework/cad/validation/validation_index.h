#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Boxes bucketed in a uniform grid, so that an overlap query looks only at the
// boxes near it instead of at all of them. The validation's pairwise tests go
// through it; boxes are grown by a margin well above the geometry tolerances,
// so that every pair the exact tests could accept is among the candidates.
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
    static bool overlap(const Box& a, const Box& b) {
        return a.left <= b.right && b.left <= a.right && a.bottom <= b.top && b.bottom <= a.top;
    }

private:
    int cell_x(double x) const;
    int cell_y(double y) const;

    std::vector<Box> boxes_;
    double margin_ = 0.0;
    double x0_ = 0.0;
    double y0_ = 0.0;
    double cell_w_ = 1.0;
    double cell_h_ = 1.0;
    int nx_ = 0;
    int ny_ = 0;
    // Cell c holds items_[start_[c] .. start_[c + 1]).
    std::vector<std::uint32_t> start_;
    std::vector<std::uint32_t> items_;
    // Boxes that would fill too many cells; every query tests them.
    std::vector<std::uint32_t> big_;
    mutable std::vector<std::uint32_t> stamp_;
    mutable std::uint32_t query_id_ = 0;
};
