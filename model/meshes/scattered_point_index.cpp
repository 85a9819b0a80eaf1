/*
 * Answers nearest-point questions about a fixed cloud, either by walking a tree of bounding boxes
 * or by testing every point. Build must run first: it copies the points and permutes order_ so
 * that each tree node owns one contiguous run of it, with the root at nodes_[0]. A search descends
 * from the root, skips boxes that cannot improve its answer and tests single points only at the
 * leaves. Searches keep their working state in locals, so they change nothing that Build stored.
 */
#include "model/meshes/scattered_point_index.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <numeric>
#include <utility>

#include "framework/core/geometry.h"

namespace {

// A run of 8 points stays one leaf; 9 points split into leaves of 4 and 5.
constexpr int kLeafSize = 8;

// Squared distance first, then index: the order both searches rank by.
struct Ranked {
    double d2;
    int index;
    bool operator<(const Ranked& other) const {
        return d2 < other.d2 || (d2 == other.d2 && index < other.index);
    }
};

}  // namespace

void CScatteredPointIndex::Build(const std::vector<DPoint>& points) {
    points_ = points;
    order_.resize(points_.size());
    std::iota(order_.begin(), order_.end(), 0);
    nodes_.clear();
    if (search_ == CPointSearch::kIndexed && !points_.empty()) {
        // Enough for the whole tree: a split leaves at least 4 points on each side, so n points
        // make fewer than n / 2 nodes once there is a split. With 20 points this reserves 12 and
        // the tree uses 7.
        nodes_.reserve(4 * (points_.size() / kLeafSize + 1));
        BuildNode(0, int(points_.size()));
    }
}

int CScatteredPointIndex::BuildNode(int first, int last) {
    // The box starts inside out, so the first point sets all four sides. left and right keep their
    // default of -1, which is how the searches recognise a leaf.
    Node node{DBL_MAX, DBL_MAX, -DBL_MAX, -DBL_MAX, first, last};
    for (int k = first; k < last; ++k) {
        const DPoint& p = points_[std::size_t(order_[std::size_t(k)])];
        node.min_x = std::min(node.min_x, p.x);
        node.min_y = std::min(node.min_y, p.y);
        node.max_x = std::max(node.max_x, p.x);
        node.max_y = std::max(node.max_y, p.y);
    }
    // The node is remembered by index, since the recursive calls below append to the same vector.
    const int at = int(nodes_.size());
    nodes_.push_back(node);
    if (last - first <= kLeafSize) return at;
    // Cutting across the longer side keeps boxes compact, which lets the searches skip more of
    // them; a square box is cut in x.
    const bool by_x = node.max_x - node.min_x >= node.max_y - node.min_y;
    const int mid = first + (last - first) / 2;
    // Halving by count rather than by position bounds the depth even when many points share a
    // place. The index breaks ties, so equal coordinates still have one definite order.
    std::nth_element(order_.begin() + first, order_.begin() + mid, order_.begin() + last, [&](int a, int b) {
        const double ca = by_x ? points_[std::size_t(a)].x : points_[std::size_t(a)].y;
        const double cb = by_x ? points_[std::size_t(b)].x : points_[std::size_t(b)].y;
        return ca < cb || (ca == cb && a < b);
    });
    const int left = BuildNode(first, mid);
    const int right = BuildNode(mid, last);
    nodes_[std::size_t(at)].left = left;
    nodes_[std::size_t(at)].right = right;
    return at;
}

template <class Visit>
void CScatteredPointIndex::VisitChildren(const Node& node, const DPoint& query, Visit&& visit) const {
    // Needs an inner node, as a leaf's -1 is no index. Going to the nearer box first tightens the
    // caller's limit early, so the farther one is more often skipped.
    const int left = node.left, right = node.right;
    if (BoxSquaredDistance(nodes_[std::size_t(left)], query) <= BoxSquaredDistance(nodes_[std::size_t(right)], query)) {
        visit(left);
        visit(right);
    } else {
        visit(right);
        visit(left);
    }
}

double CScatteredPointIndex::BoxSquaredDistance(const Node& node, const DPoint& q) {
    // Subtraction and squaring never reverse an order, so no point inside
    // computes nearer than the box's edge does.
    const double dx = q.x < node.min_x ? node.min_x - q.x : (q.x > node.max_x ? q.x - node.max_x : 0.0);
    // An axis on which q lies within the box adds nothing. For a box of x 2..5 and y 1..3 and q at
    // (0, 6), dx is 2 and dy is 3, giving 13.
    const double dy = q.y < node.min_y ? node.min_y - q.y : (q.y > node.max_y ? q.y - node.max_y : 0.0);
    return dx * dx + dy * dy;
}

int CScatteredPointIndex::QuadrantOf(const DPoint& p, const DPoint& q) {
    // Each half-axis belongs to one quadrant: points straight right of q go to 0, straight above
    // to 1, straight left to 2 and straight below to 3.
    if (p.x > q.x && p.y >= q.y) return 0;
    if (p.x <= q.x && p.y > q.y) return 1;
    if (p.x < q.x && p.y <= q.y) return 2;
    return 3;
}

void CScatteredPointIndex::Nearest(const DPoint& query, int k, std::vector<int>& out) const {
    out.clear();
    const int n = int(points_.size());
    if (k <= 0 || n == 0) return;
    // Both branches below rely on k being between 1 and n.
    if (k > n) k = n;
    if (search_ == CPointSearch::kEveryPoint || nodes_.empty()) {
        std::vector<Ranked> all(static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i) all[std::size_t(i)] = {SquaredDistance(i, query), i};
        std::partial_sort(all.begin(), all.begin() + k, all.end());
        for (int i = 0; i < k; ++i) out.push_back(all[std::size_t(i)].index);
        return;
    }
    // A max-heap of the best k so far.
    std::vector<Ranked> heap;
    heap.reserve(std::size_t(k));
    // The lambda has no name inside its own body, so it is handed itself as self to recurse.
    const auto visit = [&](auto&& self, int at) -> void {
        const Node& node = nodes_[std::size_t(at)];
        // Equal is kept: the box may hold a point that ties at a lower index.
        if (int(heap.size()) == k && BoxSquaredDistance(node, query) > heap.front().d2) return;
        if (node.left < 0) {
            for (int j = node.first; j < node.last; ++j) {
                const int i = order_[std::size_t(j)];
                const Ranked r{SquaredDistance(i, query), i};
                if (int(heap.size()) < k) {
                    heap.push_back(r);
                    std::push_heap(heap.begin(), heap.end());
                } else if (r < heap.front()) {
                    // pop_heap moves the worst point to the back, where the better one overwrites
                    // it, so the heap stays at k entries.
                    std::pop_heap(heap.begin(), heap.end());
                    heap.back() = r;
                    std::push_heap(heap.begin(), heap.end());
                }
            }
            return;
        }
        VisitChildren(node, query, [&](int child) { self(self, child); });
    };
    visit(visit, 0);
    // Sorting the heap turns it into ascending order, nearest first.
    std::sort_heap(heap.begin(), heap.end());
    for (const Ranked& r : heap) out.push_back(r.index);
}

int CScatteredPointIndex::FirstCoincident(const DPoint& query) const {
    const int n = int(points_.size());
    if (search_ == CPointSearch::kEveryPoint || nodes_.empty()) {
        for (int i = 0; i < n; ++i) {
            if (PointsCoincide(points_[std::size_t(i)], query, -1.0)) return i;
        }
        return -1;
    }
    // A coinciding point lies within the relative tolerance of the larger
    // coordinates, which exceed the query's by no more than that: twice the
    // query's own tolerance holds it, rounding included.
    const double m = std::max(std::fabs(query.x), std::fabs(query.y));
    // The fixed part keeps the reach above zero near the origin. For a query at (1000, 50) the
    // reach is 2e-9 + 2e-6 on both axes; it only selects boxes, and PointsCoincide decides.
    const double reach = 2e-9 + 2e-9 * m;
    int best = -1;
    const auto visit = [&](auto&& self, int at) -> void {
        const Node& node = nodes_[std::size_t(at)];
        if (node.min_x > query.x + reach || node.max_x < query.x - reach || node.min_y > query.y + reach ||
            node.max_y < query.y - reach) {
            return;
        }
        if (node.left < 0) {
            for (int j = node.first; j < node.last; ++j) {
                const int i = order_[std::size_t(j)];
                // Leaves are not met in index order, so the walk goes on after a hit, and only
                // indexes below the best one are tested.
                if ((best < 0 || i < best) && PointsCoincide(points_[std::size_t(i)], query, -1.0)) best = i;
            }
            return;
        }
        self(self, node.left);
        self(self, node.right);
    };
    visit(visit, 0);
    return best;
}

void CScatteredPointIndex::QuadrantNearest(const DPoint& query, std::array<int, 4>& out) const {
    std::array<Ranked, 4> best;
    // Index -1 marks a quadrant without a point and reaches out unchanged.
    best.fill({DBL_MAX, -1});
    const auto offer = [&](int i) {
        const Ranked r{SquaredDistance(i, query), i};
        Ranked& b = best[std::size_t(QuadrantOf(points_[std::size_t(i)], query))];
        // The index test admits the first point even if its squared distance overflowed to
        // infinity, which would not rank below DBL_MAX.
        if (b.index < 0 || r < b) b = r;
    };
    const int n = int(points_.size());
    if (search_ == CPointSearch::kEveryPoint || nodes_.empty()) {
        for (int i = 0; i < n; ++i) offer(i);
    } else {
        // Whether the box can hold a point of the quadrant (the box is tight
        // around its points, so the tests are exact).
        const auto may_hold = [&](const Node& b, int quadrant) {
            switch (quadrant) {
                case 0: return b.max_x > query.x && b.max_y >= query.y;
                case 1: return b.min_x <= query.x && b.max_y > query.y;
                case 2: return b.min_x < query.x && b.min_y <= query.y;
                default: return b.max_x >= query.x && b.min_y < query.y;
            }
        };
        const auto visit = [&](auto&& self, int at) -> void {
            const Node& node = nodes_[std::size_t(at)];
            // One distance serves all four quadrants: what bounds the whole box from below also
            // bounds any part of it.
            const double d2 = BoxSquaredDistance(node, query);
            bool wanted = false;
            for (int q = 0; q < 4 && !wanted; ++q) {
                const Ranked& b = best[std::size_t(q)];
                wanted = may_hold(node, q) && (b.index < 0 || !(d2 > b.d2));
            }
            if (!wanted) return;
            if (node.left < 0) {
                // A leaf opened for one quadrant offers all its points, as offer files each under
                // its own quadrant.
                for (int j = node.first; j < node.last; ++j) offer(order_[std::size_t(j)]);
                return;
            }
            VisitChildren(node, query, [&](int child) { self(self, child); });
        };
        visit(visit, 0);
    }
    for (int q = 0; q < 4; ++q) out[std::size_t(q)] = best[std::size_t(q)].index;
}
