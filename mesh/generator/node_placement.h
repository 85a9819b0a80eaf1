#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "framework/core/dpoint.h"

class CMeshRandom;

// One stored boundary polygon as placement reads it: the points, not owned.
struct CPlacementPolygon {
    const DPoint* points = nullptr;
    std::size_t count = 0;
};

// The mesh's boundaries as placement reads them; an external boundary with no
// points means none is stored.
struct CPlacementBoundaries {
    CPlacementPolygon external;
    std::vector<CPlacementPolygon> excavations;
    std::vector<CPlacementPolygon> internals;
};

// Where placement sends its nodes and its progress. Progress may raise the
// mesh's cancel; placement owns every structure it builds, so nothing leaks.
class CPlacementSink {
public:
    virtual ~CPlacementSink() = default;
    virtual void AddNode(double x, double y) = 0;
    // Room for this many more nodes; a hint.
    virtual void Reserve(std::size_t count) { (void)count; }
    // A progress point: shows the step and lets the mesh cancel.
    virtual void Progress() = 0;
    virtual void SetFraction(double fraction) = 0;
};

// The shortest and longest segment of the excavations and the external
// boundary, without closing segments; answers the mean length (0 without
// segments, shortest then sqrt of the largest double and longest 0).
double BoundarySegmentLengths(const CPlacementBoundaries& boundaries, double& shortest, double& longest);

// Whether a graded candidate lies too close to a boundary segment: closer
// than 0.25 of an external segment's length, 0.51 of an excavation or
// internal segment's. Scans every segment.
bool NearBoundaryScan(const CPlacementBoundaries& boundaries, double x, double y);

// 1 when a uniform candidate lies inside the external boundary (or none is
// stored) and half a spacing from every node given; 0 otherwise. Scans every node.
int AcceptUniformScan(const CPlacementBoundaries& boundaries, const DPoint* nodes, std::size_t count, double x,
                      double y, double spacing);

// Points in buckets of a uniform grid; answers radius queries with exactly
// the points a scan would find. Points outside the grid's box go to its
// border buckets.
class CPointGrid {
public:
    // A grid of about target_cells buckets over the box, never finer than min_cell.
    CPointGrid(double min_x, double min_y, double max_x, double max_y, double min_cell, std::size_t target_cells);
    void Add(double x, double y);
    // Whether some point lies at a distance below r (Distance2D).
    bool AnyCloserThan(double x, double y, double r) const;

private:
    long Column(double x) const;
    long Row(double y) const;

    double x0_ = 0.0;
    double y0_ = 0.0;
    double cell_ = 1.0;
    long nx_ = 1;
    long ny_ = 1;
    std::vector<int> head_;
    std::vector<int> next_;
    std::vector<DPoint> points_;
};

// Fixed points in a k-d tree, for counting those in small boxes wherever the
// points crowd (all of them on one curve, say): each count visits the few
// points near the box, as a scan of all of them would count.
class CPointBoxIndex {
public:
    CPointBoxIndex(const DPoint* points, std::size_t count);
    // Whether at least `wanted` points lie in the closed box.
    bool CountReaches(double x0, double y0, double x1, double y1, int wanted) const;

private:
    // Ranges this short are scanned.
    static constexpr std::size_t kLeaf = 8;
    void Build(std::size_t begin, std::size_t end);

    // Each range's middle point splits it along the axis kept at the
    // middle's place (0 x, 1 y): the points before it lie at or below it
    // on that axis, those after it at or above.
    std::vector<DPoint> points_;
    std::vector<std::uint8_t> axis_;
};

// The near-boundary test of graded placement over an index of the segments,
// with the answers of NearBoundaryScan.
class CSegmentProximityIndex {
public:
    explicit CSegmentProximityIndex(const CPlacementBoundaries& boundaries);
    ~CSegmentProximityIndex();
    CSegmentProximityIndex(const CSegmentProximityIndex&) = delete;
    CSegmentProximityIndex& operator=(const CSegmentProximityIndex&) = delete;
    bool IsNear(double x, double y) const;

private:
    struct Segment {
        double x1, y1, x2, y2, reach;  // reach: factor x length
        // The box beyond which no point is too near, with a margin for rounding.
        double box_x0, box_y0, box_x1, box_y1;
    };
    struct Class;
    std::vector<Segment> segments_;
    std::vector<Class> classes_;
};

// One square cell of graded placement: lower-left and upper-right corners in
// world units; level 1 for the base grid's cells, one more for each split.
struct CGradingCell {
    double x0, y0, x1, y1;
    int level;
    int next;  // next cell of the slot, -1 at the end
    int slot;
    std::uint32_t mark;  // the split that listed it last
    // The cell's column and row among the cells of its level in its slot.
    std::uint32_t column, row;
};

// The square cell grid of graded placement: n x n base cells from the lower
// left, of which the grid holds the rows and columns that reach the nodes
// (with a margin no split can cross), as slots in row-major order, each a
// list of cells. A split keeps a cell as its lower-left quarter with the
// upper-left, upper-right and lower-right quarters behind it, and splits
// coarser touching cells so that neighbours differ by at most one level
// across sides and corners. The slots left out hold base cells away from
// every node, which never split and whose corners lie outside the model.
class CGradedGrid {
public:
    // Cells at this level are never split by the refinement.
    static constexpr int kDeepestLevel = 21;
    // Base cells held beyond the nodes' box on each side.
    static constexpr int kMargin = 3;

    // The layout over node extents for cells of side h: an even number of
    // cells per side, the grid centred on the extents; the rows and columns
    // held (all of them when rows or columns is 0).
    struct Layout {
        int side = 0;
        double cell = 0.0;
        double origin_x = 0.0;
        double origin_y = 0.0;
        int first_row = 0;
        int rows = 0;
        int first_column = 0;
        int columns = 0;
    };
    // False when the grid cannot be held (its cell count overflows the
    // indices), with the layout left empty.
    static bool LayoutFor(double min_x, double min_y, double max_x, double max_y, double h, Layout& layout);

    explicit CGradedGrid(const Layout& layout);

    int Side() const { return side_; }
    int Rows() const { return rows_; }
    int Columns() const { return columns_; }
    int SlotCount() const { return rows_ * columns_; }
    // The base grid's row and column of a slot.
    int RowOf(int slot) const { return first_row_ + slot / columns_; }
    int ColumnOf(int slot) const { return first_column_ + slot % columns_; }
    int First(int slot) const { return head_[std::size_t(slot)]; }
    const CGradingCell& At(int cell) const { return cells_[std::size_t(cell)]; }
    std::size_t CellCount() const { return cells_.size(); }
    int DeepestLevelReached() const { return deepest_; }
    // The x of the base grid's column line j and the y of its row line i,
    // for the lines of the slots held (first_column to first_column + columns).
    double LineX(int j) const { return line_x_[std::size_t(j - first_column_)]; }
    double LineY(int i) const { return line_y_[std::size_t(i - first_row_)]; }

    // Splits every cell holding two or more of the points (closed box widened
    // by tolerance), slot by slot, testing each split cell again.
    void Refine(const DPoint* points, std::size_t count, double tolerance, CPlacementSink* sink);
    // Splits the cell together with every coarser cell the balance demands.
    void Split(int cell);

private:
    bool Touches(const CGradingCell& e, const CGradingCell& p) const;
    void SplitOne(int cell);
    void SplitListed();
    // The leaf cell of a coarser level than e's that holds the place of a
    // cell of e's level beside e (dx, dy in -1 to 1); -1 when the cell there
    // is of e's level or finer, or lies outside the slots held.
    int CoarserNeighbour(const CGradingCell& e, int dx, int dy) const;

    // The cells made by splits, split or not, by slot, level, column and
    // row: a cell's index, or kSplitCell once it is split. Open addressing;
    // the base cells, which are the slots' first cells, are not held.
    struct TableEntry {
        std::uint64_t place;  // level, column and row
        std::int32_t slot;    // -1: empty
        std::int32_t cell;
    };
    static constexpr std::int32_t kSplitCell = -2;
    static std::uint64_t Place(int level, std::uint32_t column, std::uint32_t row) {
        return std::uint64_t(level) << 42 | std::uint64_t(column) << 21 | std::uint64_t(row);
    }
    std::size_t TableSlot(int slot, std::uint64_t place) const;
    // The entry's cell; -1 when there is none.
    int Find(int slot, std::uint64_t place) const;
    void Enter(int slot, std::uint64_t place, int cell);

    int side_ = 0;
    int first_row_ = 0;
    int rows_ = 0;
    int first_column_ = 0;
    int columns_ = 0;
    std::vector<double> line_x_;
    std::vector<double> line_y_;
    std::vector<int> head_;
    std::vector<CGradingCell> cells_;
    std::vector<int> pending_;
    std::vector<TableEntry> table_;
    std::size_t table_used_ = 0;
    std::uint32_t stamp_ = 0;
    int deepest_ = 1;
};

// Graded placement over the given real nodes (those from index 4 on). A grid
// too large to hold for the model's size and spacing places nothing and
// answers why; empty otherwise.
std::string PlaceGradedNodes(const CPlacementBoundaries& boundaries, const DPoint* nodes, std::size_t count,
                             CPlacementSink& sink);

// Uniform placement over the given real nodes; the draws come from random.
// Answers as graded placement does.
std::string PlaceUniformNodes(const CPlacementBoundaries& boundaries, const DPoint* nodes, std::size_t count,
                              CMeshRandom& random, CPlacementSink& sink);
