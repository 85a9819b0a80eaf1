#pragma once

#include <array>
#include <cstddef>
#include <vector>

#include "framework/core/dpoint.h"
#include "mesh/generator/element_triangle.h"

class QXMesh;

// Which triangles a point search tests: those a grid finds near the point,
// or every triangle in the literal order (the rule the grid must answer
// alike, kept to show that it does).
enum class CTriangleSearch : int { kIndexed = 0, kEveryTriangle = 1 };

// Triangles in a uniform grid by their boxes, each widened by the
// on-segment tolerance of its corners, so that every triangle that can hold
// a point, on an edge included, is a candidate of the point.
class CTriangleGrid {
public:
    // The cells all the boxes cover together stay within this many per
    // triangle, however much the triangles' sizes differ.
    static constexpr double kEntriesPerTriangle = 16.0;
    static constexpr int kMaxCellsPerAxis = 4096;

    void Build(const std::vector<std::array<DPoint, 3>>& triangles);
    // The candidates of the point, ascending.
    void Candidates(const DPoint& point, std::vector<int>& out) const;
    // The triangles listed over all cells, and the cells.
    std::size_t EntryCount() const { return list_.size(); }
    std::size_t CellCount() const { return std::size_t(nx_) * std::size_t(ny_); }

private:
    int CellX(double x) const;
    int CellY(double y) const;

    double x0_ = 0.0, y0_ = 0.0, cell_w_ = 1.0, cell_h_ = 1.0;
    int nx_ = 0, ny_ = 0;
    // Cell c's triangles are list_[offsets_[c] .. offsets_[c + 1]).
    std::vector<std::size_t> offsets_;
    std::vector<int> list_;
};

// The source elements of a copy of materials by centroid: the first three
// node slots of each element of the source's element array at stage 0. The
// winner for a point is the element that strictly holds it (left of each of
// its directed edges, no tolerance) nearest in search order from the start
// (wrapping around); when none does, the first in that order with the point
// on one of its edges.
class CCentroidIndex {
public:
    // The source's element array must be built.
    explicit CCentroidIndex(const QXMesh& source, CTriangleSearch search = CTriangleSearch::kIndexed);
    // The element array entry, -1 when no element holds the point.
    int Find(const DPoint& point, int start) const;

private:
    bool StrictlyHolds(int k, const DPoint& p) const;
    bool OnEdge(int k, const DPoint& p) const;
    int ScanFind(const DPoint& point, int start) const;

    std::vector<std::array<DPoint, 3>> corners_;
    CTriangleGrid grid_;
    CTriangleSearch search_;
    mutable std::vector<int> candidates_;
};

// The triangles of a stored triangle array that can hand their materials
// over: the first in array order that strictly holds a point (no edge test)
// and has materials. Indexed, the first points are found by the scan and
// the grid is built once they have cost about as much as building it.
class CTriangleArrayIndex {
public:
    CTriangleArrayIndex(const std::vector<CElementTriangle>& triangles,
                        CTriangleSearch search = CTriangleSearch::kIndexed);
    // The triangle's place in the array, -1 when none holds the point.
    int Find(const DPoint& point) const;
    bool IsGridBuilt() const { return built_; }

private:
    bool Holds(int k, const DPoint& p) const;

    const std::vector<CElementTriangle>& triangles_;
    CTriangleSearch search_;
    mutable CTriangleGrid grid_;
    mutable bool built_ = false;
    mutable std::size_t tested_ = 0;
    mutable std::vector<int> candidates_;
};
