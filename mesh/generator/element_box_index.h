#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// The boxes of many items (the mesh's finished elements) bucketed on a
// uniform grid, so that a box query visits only the items registered in the
// cells it meets instead of every item. The answer is a superset of the
// items whose box overlaps the query box, in ascending item order, each
// once; the caller makes its own exact test on each.
class CElementBoxIndex {
public:
    struct Box {
        double min_x, min_y, max_x, max_y;
    };

    // Replaces the index by one over the boxes (item i is boxes[i]). Boxes
    // must be finite. Throws std::bad_alloc.
    void Build(std::vector<Box> boxes);
    void Clear();
    bool IsEmpty() const { return boxes_.empty(); }
    std::size_t Size() const { return boxes_.size(); }
    const Box& BoxOf(int item) const { return boxes_[std::size_t(item)]; }
    // The largest absolute coordinate of all boxes.
    double LargestMagnitude() const { return magnitude_; }

    // Every item registered in a cell that the closed box meets, ascending.
    void Query(double min_x, double min_y, double max_x, double max_y, std::vector<int>& items) const;

private:
    int CellX(double x) const;
    int CellY(double y) const;
    // Registrations of every box on a grid of nx by ny cells over the extent.
    std::size_t CountRegistrations(int nx, int ny, double width, double height) const;

    std::vector<Box> boxes_;
    // Cell c's items are items_[offsets_[c] .. offsets_[c + 1]); cells row by row.
    std::vector<int> offsets_;
    std::vector<int> items_;
    double origin_x_ = 0.0, origin_y_ = 0.0;
    double cells_per_x_ = 1.0, cells_per_y_ = 1.0;
    int nx_ = 0, ny_ = 0;
    double magnitude_ = 0.0;
    // Which query last took each item, so that an item over several cells
    // is answered once.
    mutable std::vector<std::uint32_t> stamps_;
    mutable std::uint32_t stamp_ = 0;
};
