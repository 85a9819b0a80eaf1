/*
 * Sorts boxes into the cells of a uniform grid and answers a box query from the cells it meets.
 * Build sizes the grid from the joint extent and the number of boxes, then lays the cells' item
 * lists end to end in one array, from which Query reads runs. Both map coordinates through the
 * same clamping function, so a box and a query that overlap share a cell. Query writes the stamps
 * although it is const, so calls on one index must not overlap in time.
 */
#include "mesh/generator/element_box_index.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Cells of one side: enough for about one item per cell, few enough that a
// small model's grid stays small.
constexpr int kMaxCellsPerSide = 2048;
// A grid on which big boxes would each take many cells is made coarser.
constexpr std::size_t kRegistrationsPerItem = 8;

// Clamps to 0..cells - 1, so the far edge belongs to the last cell: with 4 cells over a width of
// 10, offset 10 gives 4.0 and cell 3. The negated test also sends NaN to cell 0, and the upper
// bound is tested before the cast because an out-of-range double has no defined int value.
int CellOf(double offset, double cells_per_unit, int cells) {
    const double c = offset * cells_per_unit;
    if (!(c > 0.0)) return 0;
    if (c >= double(cells)) return cells - 1;
    return int(c);
}

}  // namespace

int CElementBoxIndex::CellX(double x) const { return CellOf(x - origin_x_, cells_per_x_, nx_); }
int CElementBoxIndex::CellY(double y) const { return CellOf(y - origin_y_, cells_per_y_, ny_); }

void CElementBoxIndex::Clear() {
    boxes_.clear();
    boxes_.shrink_to_fit();
    offsets_.clear();
    offsets_.shrink_to_fit();
    items_.clear();
    items_.shrink_to_fit();
    stamps_.clear();
    stamps_.shrink_to_fit();
    nx_ = ny_ = 0;
    magnitude_ = 0.0;
}

// Needs the origin set. A box over columns 2 to 4 and rows 1 to 2 counts 3 * 2 = 6.
std::size_t CElementBoxIndex::CountRegistrations(int nx, int ny, double width, double height) const {
    const double per_x = double(nx) / width, per_y = double(ny) / height;
    std::size_t total = 0;
    for (const Box& b : boxes_) {
        const int columns = CellOf(b.max_x - origin_x_, per_x, nx) - CellOf(b.min_x - origin_x_, per_x, nx) + 1;
        const int rows = CellOf(b.max_y - origin_y_, per_y, ny) - CellOf(b.min_y - origin_y_, per_y, ny) + 1;
        total += std::size_t(columns) * std::size_t(rows);
    }
    return total;
}

void CElementBoxIndex::Build(std::vector<Box> boxes) {
    Clear();
    boxes_ = std::move(boxes);
    if (boxes_.empty()) return;
    double min_x = boxes_[0].min_x, min_y = boxes_[0].min_y, max_x = boxes_[0].max_x, max_y = boxes_[0].max_y;
    for (const Box& b : boxes_) {
        min_x = std::min(min_x, b.min_x);
        min_y = std::min(min_y, b.min_y);
        max_x = std::max(max_x, b.max_x);
        max_y = std::max(max_y, b.max_y);
    }
    magnitude_ = std::max({std::fabs(min_x), std::fabs(min_y), std::fabs(max_x), std::fabs(max_y)});
    origin_x_ = min_x;
    origin_y_ = min_y;
    // A flat or empty extent still gets cells of a usable size.
    const double floor = std::max(1e-9 * magnitude_, std::numeric_limits<double>::min());
    const double width = std::max(max_x - min_x, floor);
    const double height = std::max(max_y - min_y, floor);
    // The edge of a square cell that gives about one cell per box: 100 boxes over 50 by 20 give
    // sqrt(10) = 3.16, hence 16 by 7 cells.
    const double side = std::sqrt(width * height / double(boxes_.size()));
    int nx = int(std::clamp(std::ceil(width / side), 1.0, double(kMaxCellsPerSide)));
    int ny = int(std::clamp(std::ceil(height / side), 1.0, double(kMaxCellsPerSide)));
    const std::size_t limit = kRegistrationsPerItem * boxes_.size() + 1024;
    // Ends at one cell at the latest, where each box counts once and the total is below the limit.
    while ((nx > 1 || ny > 1) && CountRegistrations(nx, ny, width, height) > limit) {
        nx = std::max(1, nx / 2);
        ny = std::max(1, ny / 2);
    }
    nx_ = nx;
    ny_ = ny;
    cells_per_x_ = double(nx) / width;
    cells_per_y_ = double(ny) / height;

    // Counting sort of the registrations by cell; items ascend within a cell.
    const std::size_t cells = std::size_t(nx_) * std::size_t(ny_);
    // Counts go one slot up, so the running sum turns them into starts: counts 2, 0, 3 become
    // offsets 0, 2, 2, 5.
    offsets_.assign(cells + 1, 0);
    for (const Box& b : boxes_) {
        const int x0 = CellX(b.min_x), x1 = CellX(b.max_x), y0 = CellY(b.min_y), y1 = CellY(b.max_y);
        for (int cy = y0; cy <= y1; ++cy) {
            for (int cx = x0; cx <= x1; ++cx) ++offsets_[std::size_t(cy) * std::size_t(nx_) + std::size_t(cx) + 1];
        }
    }
    for (std::size_t c = 0; c < cells; ++c) offsets_[c + 1] += offsets_[c];
    items_.resize(std::size_t(offsets_[cells]));
    // Next free position of each cell; a copy, since offsets_ must keep the starts for Query.
    std::vector<int> fill(offsets_.begin(), offsets_.end() - 1);
    for (std::size_t i = 0; i < boxes_.size(); ++i) {
        const Box& b = boxes_[i];
        const int x0 = CellX(b.min_x), x1 = CellX(b.max_x), y0 = CellY(b.min_y), y1 = CellY(b.max_y);
        for (int cy = y0; cy <= y1; ++cy) {
            for (int cx = x0; cx <= x1; ++cx) {
                items_[std::size_t(fill[std::size_t(cy) * std::size_t(nx_) + std::size_t(cx)]++)] = int(i);
            }
        }
    }
    stamps_.assign(boxes_.size(), 0);
    stamp_ = 0;
}

void CElementBoxIndex::Query(double min_x, double min_y, double max_x, double max_y, std::vector<int>& items) const {
    items.clear();
    if (boxes_.empty() || !(min_x <= max_x) || !(min_y <= max_y)) return;
    const int x0 = CellX(min_x), x1 = CellX(max_x), y0 = CellY(min_y), y1 = CellY(max_y);
    // When the counter wraps to 0, old stamps could match new queries, so all are cleared and 0
    // stays the mark of an item not yet taken.
    if (++stamp_ == 0) {
        std::fill(stamps_.begin(), stamps_.end(), 0);
        stamp_ = 1;
    }
    for (int cy = y0; cy <= y1; ++cy) {
        const std::size_t row = std::size_t(cy) * std::size_t(nx_);
        // Cells of one row are adjacent in items_, so columns x0 to x1 form a single run.
        for (int at = offsets_[row + std::size_t(x0)], end = offsets_[row + std::size_t(x1) + 1]; at < end; ++at) {
            const int item = items_[std::size_t(at)];
            if (stamps_[std::size_t(item)] == stamp_) continue;
            stamps_[std::size_t(item)] = stamp_;
            items.push_back(item);
        }
    }
    std::sort(items.begin(), items.end());
}
