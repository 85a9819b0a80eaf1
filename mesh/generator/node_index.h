#pragma once

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

class CMeshNode;

// The side of square buckets over a width x height box that hold about one
// of count points each, never below min_side, never many more buckets than points.
double BucketSide(double width, double height, double count, double min_side = 0.0);

// A grid over the mesh nodes that answers the coincident-node query with the
// same node as a scan of the array would. Appended nodes join a valid grid;
// moved nodes make it invalid, and it is rebuilt when next asked. Cells
// beyond the box of the nodes at the last build are kept by key, so that
// nodes added in a sweep away from it do not crowd its border cells.
class CMeshNodeIndex {
public:
    void Invalidate() { valid_ = false; }
    // The node just appended at the end of the array.
    void OnAppend(const std::vector<CMeshNode>& nodes);
    // The smallest index from first on whose node coincides with (x, y) by
    // CoordsCoincide with tol (negative: relative); -1 when none.
    int Find(const std::vector<CMeshNode>& nodes, double x, double y, int first, double tol);

private:
    void Build(const std::vector<CMeshNode>& nodes);
    void Link(const std::vector<CMeshNode>& nodes, int index);
    // The cell of a coordinate along one axis, unbounded but for overflow.
    long Cell(double v, double origin) const;
    // The last node linked in a cell; -1 when none.
    int Head(long cx, long cy) const;
    int& HeadSlot(long cx, long cy);

    bool valid_ = false;
    double x0_ = 0.0;
    double y0_ = 0.0;
    double cell_ = 1.0;
    long nx_ = 1;
    long ny_ = 1;
    std::vector<int> head_;  // per cell of the box, the last node linked there; -1 when none
    std::unordered_map<std::uint64_t, int> outer_heads_;  // the same for cells beyond the box
    std::vector<int> next_;  // per node, the node linked before it in its cell
    std::size_t built_count_ = 0;
};
