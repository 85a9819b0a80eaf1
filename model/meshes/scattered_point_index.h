#pragma once

#include <array>
#include <cstddef>
#include <vector>

#include "framework/core/dpoint.h"

// Which points a search tests: those a tree of boxes leaves after pruning,
// or every point in index order (the rule the tree must answer alike, kept
// to show that it does).
enum class CPointSearch : int { kIndexed = 0, kEveryPoint = 1 };

// The nearest-point questions of scattered-data interpolation over a fixed
// cloud of points. Distances are compared as squared distances dx² + dy²
// computed from the coordinates as given, and a tie between two points at
// the same squared distance goes to the lower index, so that the tree and the
// scan name the same points.
class CScatteredPointIndex {
public:
    explicit CScatteredPointIndex(CPointSearch search = CPointSearch::kIndexed) : search_(search) {}

    // Replaces the points; index i is points[i].
    void Build(const std::vector<DPoint>& points);
    std::size_t Size() const { return points_.size(); }
    const DPoint& Point(int i) const { return points_[std::size_t(i)]; }

    // The k nearest points, nearest first (all of them, sorted, for k at or
    // above the count).
    void Nearest(const DPoint& query, int k, std::vector<int>& out) const;
    // The lowest index of a point that coincides with the query by the
    // relative rule of CoordsCoincide; -1 when none does.
    int FirstCoincident(const DPoint& query) const;
    // Of the four quadrants around the query (QuadrantOf), the nearest point
    // in each; -1 for an empty quadrant.
    void QuadrantNearest(const DPoint& query, std::array<int, 4>& out) const;

    // 0 when p.x > q.x and p.y >= q.y; 1 when p.x <= q.x and p.y > q.y; 2
    // when p.x < q.x and p.y <= q.y; 3 otherwise (p.x >= q.x and p.y < q.y).
    static int QuadrantOf(const DPoint& p, const DPoint& q);

private:
    struct Node {
        double min_x, min_y, max_x, max_y;
        int first, last;       // the node's run of order_
        int left = -1, right = -1;
    };
    int BuildNode(int first, int last);
    double SquaredDistance(int i, const DPoint& q) const {
        const double dx = points_[std::size_t(i)].x - q.x;
        const double dy = points_[std::size_t(i)].y - q.y;
        return dx * dx + dy * dy;
    }
    // Of every point of the box, no squared distance to q is smaller.
    static double BoxSquaredDistance(const Node& node, const DPoint& q);
    // Both children of an inner node, the one whose box is nearer first.
    template <class Visit>
    void VisitChildren(const Node& node, const DPoint& query, Visit&& visit) const;

    CPointSearch search_;
    std::vector<DPoint> points_;
    std::vector<int> order_;  // the points by node, each leaf's run ascending
    std::vector<Node> nodes_;
};
