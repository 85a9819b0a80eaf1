/*
 * Places the points that divide boundary segments into element lengths, taken from regions that
 * each carry a length and a gradation. Discretize indexes the regions, tables the boundaries,
 * gives each vertex its nearest region and a length, and then divides segment by segment; other
 * operations divide by count, factor, box or stored record. Those dividing operations share one
 * loop, divide_segments, which collects new lists in a Run and writes them to the boundaries only
 * after the last segment succeeded. Where segments of several boundaries coincide, the later ones
 * copy the points of the first, so the lines stay matched.
 */
#include "model/objects/boundaries/discretization.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <unordered_map>
#include <utility>

#include "framework/cad/drawing/entity_manager.h"
#include "framework/core/geometry.h"
#include "framework/core/polygon.h"
#include "framework/entities/poly_line.h"
#include "framework/entities/view_mapper.h"
#include "mesh/generator/mesh.h"
#include "model/objects/boundaries/boundary_segment_index.h"
#include "model/objects/boundaries/meshable_poly.h"
#include "model/objects/settings/model_kinds.h"
#include "plat/gdi.h"

namespace {

constexpr const char* kTooManyPointsOnSegment =
    "The element length is too small for the model: a boundary segment would get more than 1000000 points. "
    "Use a larger element length.";
constexpr const char* kTooManyPoints =
    "The element lengths are too small for the model: the boundaries would get more than 20000000 points. "
    "Use larger element lengths.";

// Starts inside out, so the first point added sets all four sides and adding an empty box changes
// nothing. The distance is 0 inside; from (5, 5) to a box over 0..2 by 0..1 the gaps are 3 and 4,
// which gives 5.
struct Box {
    double left = DBL_MAX, bottom = DBL_MAX, right = -DBL_MAX, top = -DBL_MAX;
    void add(const DPoint& p) {
        left = std::min(left, p.x);
        right = std::max(right, p.x);
        bottom = std::min(bottom, p.y);
        top = std::max(top, p.y);
    }
    void add(const Box& b) {
        left = std::min(left, b.left);
        right = std::max(right, b.right);
        bottom = std::min(bottom, b.bottom);
        top = std::max(top, b.top);
    }
    double distance(const DPoint& p) const {
        const double dx = std::max({left - p.x, 0.0, p.x - right});
        const double dy = std::max({bottom - p.y, 0.0, p.y - top});
        return std::sqrt(dx * dx + dy * dy);
    }
};

DPoint lerp(const DPoint& s, const DPoint& e, double t) { return {s.x + t * (e.x - s.x), s.y + t * (e.y - s.y)}; }

double length_of(const DPoint& s, const DPoint& e) { return Distance2D(s.x, s.y, e.x, e.y); }

void reverse_points(CPointList& list) { std::reverse(list.begin(), list.end()); }

// The part count of a number of parts computed in doubles, or -1 when it does
// not fit the cap (non-finite counts included).
int checked_count(double parts) {
    // The negated test refuses a NaN too, and it stands before the cast because converting an
    // out-of-range double to int is undefined. In range the fraction is cut off: 7.9 parts become
    // 7.
    if (!(parts < double(kMaxSegmentPoints) + 1.0)) return -1;
    if (!(parts >= 0.0)) return 0;
    return int(parts);
}

// Ids of the points stored, found again by a point within the equality of
// DPoint::is_equal: cells as large as the largest tolerance of the model, so that
// equal points lie in the same or neighbouring cells.
class PointCells {
public:
    // The cell is twice the tolerance: coordinates up to 500000 give a tolerance of 5e-4 and cells
    // of 1e-3. The caller must pass the largest absolute coordinate of both the stored points and
    // the points asked for.
    explicit PointCells(double largest_coordinate) {
        const double tol = std::max(1e-9, 1e-9 * largest_coordinate);
        cell_ = 2.0 * tol;
    }
    void add(const DPoint& p, int id) { entries_.push_back({key(p.x), key(p.y), id}); }
    // Has to run after the last add and before the first near, which searches the entries by
    // bisection.
    void finish() {
        std::sort(entries_.begin(), entries_.end(), [](const Entry& a, const Entry& b) {
            return a.cx != b.cx ? a.cx < b.cx : a.cy != b.cy ? a.cy < b.cy : a.id < b.id;
        });
    }
    // Visits the ids in the nine cells around the point. These are candidates only, so the visitor
    // must test equality itself. Ids ascend within one cell but not from cell to cell, so a
    // visitor that wants the highest has to compare them.
    template <class F>
    void near(const DPoint& p, F&& visit) const {
        const long long cx = key(p.x), cy = key(p.y);
        for (long long dx = -1; dx <= 1; ++dx) {
            for (long long dy = -1; dy <= 1; ++dy) {
                // The search compares cells and not ids, so it stops at the first entry of the
                // cell.
                const Entry probe{cx + dx, cy + dy, -1};
                auto it = std::lower_bound(entries_.begin(), entries_.end(), probe, [](const Entry& a, const Entry& b) {
                    return a.cx != b.cx ? a.cx < b.cx : a.cy < b.cy;
                });
                for (; it != entries_.end() && it->cx == probe.cx && it->cy == probe.cy; ++it) visit(it->id);
            }
        }
    }

private:
    struct Entry {
        long long cx, cy;
        int id;
    };
    long long key(double v) const { return (long long)std::floor(v / cell_); }
    double cell_ = 2e-9;
    std::vector<Entry> entries_;
};

}  // namespace

// The regions by their boxes, for the nearest-region query that every vertex
// and every placed point makes. Coordinates are relative to the middle of the
// regions, and a region's box is widened by its on-side tolerance so that the
// box distance never exceeds the region distance.
class CEnt_Discretization::RegionIndex {
public:
    explicit RegionIndex(const std::vector<CDiscretizationRegion>& regions) {
        Box all;
        for (const CDiscretizationRegion& r : regions)
            for (const DPoint& p : r.polygon) all.add(p);
        // Differences of large coordinates lose digits. Taking the middle off first leaves small
        // numbers for the distance and crossing arithmetic, and every query point has to go
        // through the same shift.
        origin_ = regions.empty() ? DPoint{} : DPoint{(all.left + all.right) / 2, (all.bottom + all.top) / 2};
        local_.resize(regions.size());
        boxes_.resize(regions.size());
        for (std::size_t i = 0; i < regions.size(); ++i) {
            LocalRegion& r = local_[i];
            r.element_length = regions[i].element_length;
            for (const DPoint& p : regions[i].polygon) r.points.push_back(to_local(p));
            Box b;
            for (const DPoint& p : r.points) b.add(p);
            r.tol = RegionSideTolerance(b.right - b.left, b.top - b.bottom);
            // A point just outside a side but within tol has region distance 0. Without the margin
            // its box distance could be above 0, and the search could pass over a region that
            // holds the point.
            const double grow = 2 * r.tol;
            b.left -= grow;
            b.bottom -= grow;
            b.right += grow;
            b.top += grow;
            boxes_[i] = b;
            const int n = int(r.points.size());
            // A run of count sides touches count + 1 vertices, so its box takes one more point,
            // wrapping to vertex 0 at the end. An outline of 20 vertices gives runs of 8, 8 and 4
            // sides, and the last box covers vertices 16 to 19 and 0.
            for (int first = 0; first < n; first += kChunkSides) {
                Chunk chunk{Box{}, first, std::min(kChunkSides, n - first)};
                for (int k = first; k <= first + chunk.count; ++k) chunk.box.add(r.points[std::size_t(k % n)]);
                r.chunks.push_back(chunk);
            }
        }
        order_.resize(regions.size());
        // build rearranges this list of region numbers only; boxes_ and local_ stay in the order
        // of the regions, so a number found here is valid in the caller's list.
        for (std::size_t i = 0; i < order_.size(); ++i) order_[i] = int(i);
        if (!order_.empty()) build(0, int(order_.size()));
    }

    // The region chosen for the point: the nearest, then the one with the
    // smaller element length, then the lower index; -1 without regions.
    int nearest(const DPoint& world, double& distance) const {
        const DPoint p = to_local(world);
        CDiscretizationVertex choice;
        choice.distance = DBL_MAX;
        // distance is left unset here, so callers must look at the returned region before they use
        // it.
        if (nodes_.empty()) return -1;
        // Each inner node taken off puts two children on, so the stack grows by at most one entry
        // per level. Halving an int count takes about 31 levels, far below 128.
        int stack[128];
        int top = 0;
        stack[top++] = 0;
        while (top > 0) {
            const Node& node = nodes_[std::size_t(stack[--top])];
            // Strictly greater: a box at exactly the best distance must still be opened, since it
            // may hold a region that ties on distance and wins by a smaller element length or a
            // lower index.
            if (choice.region >= 0 && node.box.distance(p) > choice.distance) continue;
            if (node.left < 0) {
                for (int k = node.first; k < node.first + node.count; ++k) {
                    const int r = order_[std::size_t(k)];
                    if (choice.region >= 0 && boxes_[std::size_t(r)].distance(p) > choice.distance) continue;
                    // The 0.0 is never compared: ChooseRegion accepts the first region without
                    // looking at the lengths.
                    const double current = choice.region >= 0 ? local_[std::size_t(choice.region)].element_length : 0.0;
                    choice.ChooseRegion(r, local_[std::size_t(r)].distance(p), local_[std::size_t(r)].element_length,
                                        current);
                }
                continue;
            }
            const Node& a = nodes_[std::size_t(node.left)];
            const Node& b = nodes_[std::size_t(node.right)];
            // Nearer child last, so that it is searched first.
            if (a.box.distance(p) <= b.box.distance(p)) {
                stack[top++] = node.right;
                stack[top++] = node.left;
            } else {
                stack[top++] = node.left;
                stack[top++] = node.right;
            }
        }
        distance = choice.distance;
        return choice.region;
    }

private:
    // A negative left marks a leaf, whose first and count select a stretch of order_. Inner nodes
    // use left and right, which are positions in nodes_.
    struct Node {
        Box box;
        int left = -1, right = -1;
        int first = 0, count = 0;
    };
    // Runs of consecutive sides with their boxes: an outline's neighbouring
    // sides lie together, so the boxes let a query pass over most sides of a
    // region with many.
    static constexpr int kChunkSides = 8;
    struct Chunk {
        Box box;
        int first = 0, count = 0;
    };
    struct LocalRegion {
        std::vector<DPoint> points;
        double element_length = 0.0;
        double tol = 0.0;  // on a side within this
        std::vector<Chunk> chunks;

        // 0 inside or on a side, else the distance to the nearest side.
        double distance(const DPoint& p) const {
            const std::size_t n = points.size();
            double best = DBL_MAX;
            auto scan = [&](const Chunk& c) {
                for (int k = c.first; k < c.first + c.count; ++k) {
                    const DPoint& a = points[std::size_t(k)];
                    const DPoint& b = points[std::size_t(k + 1) % n];
                    double d = 0.0, nx = 0.0, ny = 0.0;
                    DistancePointToSegment(a.x, a.y, b.x, b.y, p.x, p.y, d, nx, ny);
                    best = std::min(best, d);
                }
            };
            // The runs whose box holds the point first: a point on a side is
            // then found without looking at the others.
            for (const Chunk& c : chunks) {
                // A run farther away than tol cannot hold a side within tol, so this pass alone
                // finds every point that lies on a side.
                if (c.box.distance(p) > tol) continue;
                scan(c);
                if (best <= tol) return 0.0;
            }
            // Then the others nearest first, until a box lies beyond the best.
            constexpr std::size_t kSorted = 64;
            // Up to 64 runs, that is 512 sides, are sorted in a fixed array without allocation,
            // and the loop can stop at the first box beyond the best. Larger outlines are walked
            // in order and the box test skips single runs. Both ways give the same minimum.
            if (chunks.size() <= kSorted) {
                std::pair<double, int> order[kSorted];
                std::size_t count = 0;
                for (std::size_t i = 0; i < chunks.size(); ++i) {
                    const double box_distance = chunks[i].box.distance(p);
                    if (box_distance > tol) order[count++] = {box_distance, int(i)};
                }
                std::sort(order, order + count);
                for (std::size_t i = 0; i < count && order[i].first < best; ++i) scan(chunks[std::size_t(order[i].second)]);
            } else {
                for (const Chunk& c : chunks) {
                    const double box_distance = c.box.distance(p);
                    if (box_distance > tol && box_distance < best) scan(c);
                }
            }
            if (best <= tol) return 0.0;
            // Even-odd crossings of the ray towards negative x; a run wholly
            // above, below or right of the point crosses nothing.
            bool inside = false;
            for (const Chunk& c : chunks) {
                // These limits mirror the crossing test below: bottom above p.y means every vertex
                // of the run is above, and top at or below p.y means none is. Changing the
                // strictness of one without the other would lose crossings at vertices.
                if (c.box.bottom > p.y || c.box.top <= p.y || c.box.left >= p.x) continue;
                for (int k = c.first; k < c.first + c.count; ++k) {
                    const DPoint& a = points[std::size_t(k)];
                    const DPoint& b = points[std::size_t(k + 1) % n];
                    // A vertex at exactly p.y counts as not above, so two sides meeting there are
                    // counted consistently. Horizontal sides drop out, which also keeps the
                    // divisor below from being zero. For the square 0..4 and point (1, 2) only the
                    // side at x = 0 lies to the left: one crossing, so inside.
                    if ((a.y > p.y) == (b.y > p.y)) continue;
                    if (a.x + (p.y - a.y) * (b.x - a.x) / (b.y - a.y) < p.x) inside = !inside;
                }
            }
            return inside ? 0.0 : best;
        }
    };

    DPoint to_local(const DPoint& p) const { return {p.x - origin_.x, p.y - origin_.y}; }

    // Median splits keep the depth near log2 of the region count.
    int build(int first, int last) {
        // The recursive calls append to nodes_ and may move it, so the node is reached by its
        // number each time and no reference is kept across them. The first call gets number 0,
        // where nearest starts.
        const int id = int(nodes_.size());
        nodes_.push_back({});
        Box box;
        for (int k = first; k < last; ++k) box.add(boxes_[std::size_t(order_[std::size_t(k)])]);
        nodes_[std::size_t(id)].box = box;
        if (last - first <= 4) {
            nodes_[std::size_t(id)].first = first;
            nodes_[std::size_t(id)].count = last - first;
            return id;
        }
        const bool by_x = box.right - box.left >= box.top - box.bottom;
        // The split is by count, not by position, so it makes progress even when all boxes
        // coincide: 10 regions become 5 and 5, and each 5 becomes leaves of 2 and 3.
        const int mid = (first + last) / 2;
        // left + right is twice the middle of a box, so the order is by middle without a division.
        std::nth_element(order_.begin() + first, order_.begin() + mid, order_.begin() + last, [&](int a, int b) {
            const Box& ba = boxes_[std::size_t(a)];
            const Box& bb = boxes_[std::size_t(b)];
            return by_x ? ba.left + ba.right < bb.left + bb.right : ba.bottom + ba.top < bb.bottom + bb.top;
        });
        const int left = build(first, mid);
        const int right = build(mid, last);
        nodes_[std::size_t(id)].left = left;
        nodes_[std::size_t(id)].right = right;
        return id;
    }

    DPoint origin_;
    std::vector<LocalRegion> local_;
    std::vector<Box> boxes_;
    std::vector<int> order_;
    std::vector<Node> nodes_;
};

// One operation over the boundary table: the new lists of the segments it
// changes, kept apart until the whole operation succeeded, and the index of
// the segments by their end points for the coincident-segment search.
class CEnt_Discretization::Run {
public:
    // Keeps a reference to the table, which must not change or go away while the Run lives.
    // Vertices are copied, whereas the existing segment points are read from the boundaries on
    // demand.
    explicit Run(const std::vector<CDiscretizationBoundaryRow>& table) : table_(table) {
        rows_.resize(table.size());
        for (std::size_t k = 0; k < table.size(); ++k) {
            const CPolyLine& line = *table[k].boundary;
            Row& row = rows_[k];
            const int n = line.get_vertex_count();
            row.points.resize(std::size_t(n));
            for (int i = 0; i < n; ++i) row.points[std::size_t(i)] = line.get_vertex_point(i);
            row.first = table[k].boundary->FirstSegment();
            row.lists.resize(std::size_t(n));
            row.changed.assign(std::size_t(n), 0);
        }
        // The boundaries go in by row, so the index's order is the row order that
        // CopyCoincidentSegment depends on.
        std::vector<CQuarvelMeshablePoly*> boundaries;
        boundaries.reserve(table.size());
        for (std::size_t k = 0; k < table.size(); ++k) {
            boundaries.push_back(table[k].boundary);
            row_of_.emplace(table[k].boundary, int(k));
        }
        segments_ = std::make_unique<CBoundarySegmentIndex>(boundaries);
    }

    int row_count() const { return int(rows_.size()); }
    int first(int k) const { return rows_[std::size_t(k)].first; }
    int vertex_count(int k) const { return int(rows_[std::size_t(k)].points.size()); }
    const DPoint& end_of(int k, int i) const { return rows_[std::size_t(k)].points[std::size_t(i)]; }
    const DPoint& start_of(int k, int i) const {
        // Segment i runs from vertex i - 1 (the last for i = 0) to i.
        return rows_[std::size_t(k)].points[std::size_t(table_[std::size_t(k)].boundary->prev_vertex_index(i))];
    }

    // Gives the new list once this operation has set one, else the list the boundary still holds.
    // Later segments therefore see the results of earlier ones before anything is written.
    const CPointList& current(int k, int i) const {
        const Row& row = rows_[std::size_t(k)];
        if (row.changed[std::size_t(i)]) return row.lists[std::size_t(i)];
        return table_[std::size_t(k)].boundary->get_segment_points(i);
    }
    void set(int k, int i, CPointList list) {
        Row& row = rows_[std::size_t(k)];
        // Counts the points of the new lists only. A list set a second time replaces its first
        // count: 10 points replaced by 4 lower the total by 6. The count has to be read before the
        // move empties the list.
        total_ += (long long)list.get_count() -
                  (row.changed[std::size_t(i)] ? (long long)row.lists[std::size_t(i)].get_count() : 0);
        row.lists[std::size_t(i)] = std::move(list);
        row.changed[std::size_t(i)] = 1;
    }
    long long new_points() const { return total_; }

    // The current division of the first segment of an earlier row that joins
    // the same two points, in this segment's direction.
    bool CopyCoincidentSegment(int k, int i, CPointList& out) const {
        const DPoint& s = start_of(k, i);
        const DPoint& e = end_of(k, i);
        segments_->FindSegments(s, e, table_[std::size_t(k)].boundary, matches_);
        // Matches come one per boundary in row order, each its first segment.
        if (matches_.empty()) return false;
        const int r = row_of_.at(matches_.front().entity);
        // Rows are worked through in ascending order, so only an earlier row is settled. A match
        // in a later row is ignored here, and that row copies from this one when its turn comes.
        // The earlier segment's list wins even if the operation left it unchanged.
        if (r >= k) return false;
        const int j = matches_.front().segment;
        out = current(r, j);
        // Points are stored from a segment's start to its end, so points 1, 2, 3 of a segment from
        // A to B must read 3, 2, 1 for one from B to A.
        if (!(start_of(r, j).is_equal(s) && end_of(r, j).is_equal(e))) reverse_points(out);
        return true;
    }

    // The one place where a Run writes to the boundaries. Until it is called, dropping the Run
    // leaves them as they were.
    void apply() const {
        for (std::size_t k = 0; k < rows_.size(); ++k) {
            const Row& row = rows_[k];
            for (std::size_t i = 0; i < row.changed.size(); ++i)
                if (row.changed[i]) table_[k].boundary->set_segment_points(int(i), row.lists[i]);
        }
    }

private:
    // points is indexed by vertex, lists and changed by segment; the sizes agree because segment i
    // ends at vertex i. changed is needed beside lists because an empty new list is a valid
    // result, meaning an undivided segment.
    struct Row {
        std::vector<DPoint> points;
        int first = 0;
        std::vector<CPointList> lists;
        std::vector<std::uint8_t> changed;
    };
    const std::vector<CDiscretizationBoundaryRow>& table_;
    std::vector<Row> rows_;
    std::unordered_map<const CQuarvelMeshablePoly*, int> row_of_;
    std::unique_ptr<CBoundarySegmentIndex> segments_;
    mutable std::vector<CBoundarySegmentIndex::Match> matches_;
    long long total_ = 0;
};

// Starts hidden, so draw does nothing until the entity is shown. m_kinds decides which entities
// enter the boundary table; its order has no effect, as it is only searched.
CEnt_Discretization::CEnt_Discretization(GKT_EntityManager* manager) : m_manager(manager) {
    set_type_code(kTypeDiscretization);
    set_draw_order(kDrawOrderDiscretization);
    set_extents_class(kExtentsNone);
    hide();
    m_kinds = {kTypeExcavation, kTypeExternal, kTypeMaterial,
               kTypeStage,      kTypeJoint,    kTypeStructuralInterface};
}

CEnt_Discretization::~CEnt_Discretization() = default;

// Regions.

bool CEnt_Discretization::add_checked(CDiscretizationRegion region) {
    // A refused region leaves the list as it was and its reason in m_error; an accepted one leaves
    // m_error empty. The centroid is computed here because draw places the region's number on it.
    m_error = region.Validate();
    if (!m_error.empty()) return false;
    region.ComputeCentroid();
    m_regions.push_back(std::move(region));
    return true;
}

bool CEnt_Discretization::AddRegion(const CPointList& points, double element_length, double gradation) {
    CDiscretizationRegion region;
    region.polygon = points;
    // A repeated first point would add a closing side of no length.
    if (region.polygon.get_count() > 3 && region.polygon[0].is_equal(region.polygon[region.polygon.get_count() - 1]))
        region.polygon.set_size(region.polygon.get_count() - 1);
    region.kind = kRegionKindUser;
    // -1.0 asks for the default. The polygon has to be in place before this line, as the length
    // for the default element count is worked out by the region itself.
    region.element_length =
        element_length == -1.0 ? region.ElementLengthForCount(m_default_element_count) : element_length;
    region.gradation = gradation == -1.0 ? m_default_gradation : gradation;
    return add_checked(std::move(region));
}

// The points may be any two opposite corners. With a = (0, 0) and b = (4, 2) the outline runs
// (0,2), (4,2), (4,0), (0,0).
bool CEnt_Discretization::AddRectangleRegion(const DPoint& a, const DPoint& b, double element_length,
                                             double gradation) {
    return AddRegion(CPointList{{a.x, b.y}, {b.x, b.y}, {b.x, a.y}, {a.x, a.y}}, element_length, gradation);
}

bool CEnt_Discretization::AddRegionFromBoundary(const CPolyLine& boundary, double element_length, double gradation) {
    CDiscretizationRegion region;
    boundary.get_vertex_list(region.polygon);
    region.kind = boundary.get_type_code();
    region.element_length = element_length;
    region.gradation = gradation;
    return add_checked(std::move(region));
}

bool CEnt_Discretization::AppendRegion(const CDiscretizationRegion& region) { return add_checked(region); }

int CEnt_Discretization::AddRegionsFromBoundaries(int kind, double element_length, double gradation) {
    if (!m_manager) return 0;
    // Regions are gathered apart, so one refused boundary leaves m_regions untouched. The answer 0
    // then means the same as finding no boundary of the kind, and the reason is in m_error.
    std::vector<CDiscretizationRegion> added;
    for (CEntity* entity : m_manager->entities()) {
        if (entity->get_type_code() != kind) continue;
        const auto* line = dynamic_cast<const CPolyLine*>(entity);
        if (!line) continue;
        CDiscretizationRegion region;
        line->get_vertex_list(region.polygon);
        region.kind = kind;
        region.element_length = element_length;
        region.gradation = gradation;
        m_error = region.Validate();
        if (!m_error.empty()) return 0;
        region.ComputeCentroid();
        added.push_back(std::move(region));
    }
    for (CDiscretizationRegion& r : added) m_regions.push_back(std::move(r));
    // Moving the regions out empties the elements but not the vector, so its size is still the
    // number added.
    return int(added.size());
}

void CEnt_Discretization::RemoveRegion(int index) {
    if (index >= 0 && index < GetRegionCount()) m_regions.erase(m_regions.begin() + index);
}

void CEnt_Discretization::RemoveAllRegions() { m_regions.clear(); }

CDiscretizationRegion* CEnt_Discretization::GetRegion(int index) {
    return index >= 0 && index < GetRegionCount() ? &m_regions[std::size_t(index)] : nullptr;
}

const CDiscretizationRegion* CEnt_Discretization::GetRegion(int index) const {
    return index >= 0 && index < GetRegionCount() ? &m_regions[std::size_t(index)] : nullptr;
}

bool CEnt_Discretization::HasRegionWithoutType() const {
    return std::any_of(m_regions.begin(), m_regions.end(),
                       [](const CDiscretizationRegion& r) { return r.kind == kRegionKindUser; });
}

void CEnt_Discretization::SetRegionFlag(int index, bool flag) {
    if (CDiscretizationRegion* r = GetRegion(index)) r->selected = flag ? 1 : 0;
}

bool CEnt_Discretization::GetRegionFlag(int index) const {
    const CDiscretizationRegion* r = GetRegion(index);
    return r && r->selected != 0;
}

void CEnt_Discretization::ClearRegionFlags() {
    for (CDiscretizationRegion& r : m_regions) r.selected = 0;
}

void CEnt_Discretization::ToggleRegionsInBox(const DPoint& a, const DPoint& b) {
    CDiscretizationRegion box;
    box.polygon = CPointList{{a.x, b.y}, {b.x, b.y}, {b.x, a.y}, {a.x, a.y}};
    for (CDiscretizationRegion& r : m_regions) {
        // Two tests are needed: a box corner in the region finds a box lying wholly inside it, and
        // a region vertex in the box finds a region lying wholly inside the box. A second call
        // with the same box turns the flags back.
        bool meets = false;
        for (const DPoint& corner : box.polygon) meets = meets || r.Contains(corner);
        for (const DPoint& p : r.polygon) meets = meets || box.Contains(p);
        if (meets) r.selected = r.selected ? 0 : 1;
    }
}

// Regions were checked when added, but GetRegion hands out pointers through which they can change,
// so they are checked again before use. The number in the message counts from 1, like the labels
// that draw prints.
bool CEnt_Discretization::regions_valid() {
    for (std::size_t i = 0; i < m_regions.size(); ++i) {
        const std::string why = m_regions[i].Validate();
        if (!why.empty()) {
            m_error = "Discretization region " + std::to_string(i + 1) + ": " + why;
            return false;
        }
    }
    return true;
}

// The boundary table and the region choice.

void CEnt_Discretization::rebuild_region_index() { m_index = std::make_unique<RegionIndex>(m_regions); }

// Rows follow the manager's order, which decides whose points win where boundaries coincide. They
// hold plain pointers to the boundaries, so the table is built anew for each operation and emptied
// after it. The vertex records are only sized here; AssignVertexRegions fills them.
void CEnt_Discretization::RebuildBoundaryTable() {
    m_table.clear();
    if (!m_manager) return;
    for (CEntity* entity : m_manager->entities()) {
        if (std::find(m_kinds.begin(), m_kinds.end(), entity->get_type_code()) == m_kinds.end()) continue;
        auto* line = dynamic_cast<CQuarvelMeshablePoly*>(entity);
        if (!line) continue;
        CDiscretizationBoundaryRow row;
        row.boundary = line;
        row.vertices.resize(std::size_t(line->get_vertex_count()));
        m_table.push_back(std::move(row));
    }
}

void CEnt_Discretization::AssignVertexRegions() {
    m_largest_distance = 0.0;
    for (CDiscretizationBoundaryRow& row : m_table) {
        const CPolyLine& line = *row.boundary;
        const int n = line.get_vertex_count();
        for (int i = 0; i < n; ++i) {
            CDiscretizationVertex& v = row.vertices[std::size_t(i)];
            double d = 0.0;
            v.region = m_index->nearest(line.get_vertex_point(i), d);
            v.distance = d;
            // Comparing with exactly 0.0 is sound because the region distance returns a literal
            // 0.0 for a point inside or within tolerance of a side.
            v.inside = v.region >= 0 && d == 0.0 ? 1 : 0;
            m_largest_distance = std::max(m_largest_distance, d);
        }
        for (int i = row.boundary->FirstSegment(); i < n; ++i) {
            const CDiscretizationVertex& prev = row.vertices[std::size_t(line.prev_vertex_index(i))];
            CDiscretizationVertex& v = row.vertices[std::size_t(i)];
            // The flag belongs to segment i but sits on its end vertex. It says that both ends lie
            // in the same region, which lets Discretize divide with one length.
            v.uniform = prev.inside && v.inside && prev.region == v.region ? 1 : 0;
        }
    }
    // A second pass, because the lengths outside the regions are scaled by the largest distance
    // over all vertices, known only now. Indexing by v.region needs at least one region, which
    // Discretize makes sure of.
    for (CDiscretizationBoundaryRow& row : m_table)
        for (CDiscretizationVertex& v : row.vertices)
            v.ComputeElementLength(m_regions[std::size_t(v.region)], m_largest_distance);
}

bool CDiscretizationVertex::ChooseRegion(int r, double d, double r_length, double current_length) {
    // The order is distance, then element length, then index. It makes the choice independent of
    // the sequence in which the search visits regions: at a point inside two overlapping regions
    // with lengths 2 and 0.5, both at distance 0, the one with 0.5 wins.
    if (region >= 0 && !(d < distance) &&
        !(d == distance && (r_length < current_length || (r_length == current_length && r < region))))
        return false;
    region = r;
    distance = d;
    return true;
}

void CDiscretizationVertex::ComputeElementLength(const CDiscretizationRegion& r, double largest_distance) {
    // Grows linearly with the distance. For length 2 and gradation 3, a point halfway to the
    // largest distance gets 2 * (1 + 0.5 * 2) = 4, and the farthest vertex gets 6. A point beyond
    // the farthest vertex has a ratio above 1: with gradation 0.5, twice the distance already
    // gives 0. The zero test guards the division.
    element_length = !inside && largest_distance != 0.0
                         ? r.element_length * (1.0 + distance / largest_distance * (r.gradation - 1.0))
                         : r.element_length;
}

// Answers -1.0 before an index exists or when it holds no regions. The region number comes from
// m_index but is looked up in m_regions, so both must hold the same regions in the same order.
double CEnt_Discretization::ElementLengthAt(const DPoint& p) const {
    if (!m_index) return -1.0;
    CDiscretizationVertex v;
    v.region = m_index->nearest(p, v.distance);
    if (v.region < 0) return -1.0;
    v.inside = v.distance == 0.0 ? 1 : 0;
    v.ComputeElementLength(m_regions[std::size_t(v.region)], m_largest_distance);
    return v.element_length;
}

// Divisions.

void CEnt_Discretization::DivideSegmentEqually(const DPoint& s, const DPoint& e, int n, CPointList& out) {
    out.remove_all();
    // n parts need n - 1 points, and the end points are not listed, so one part or fewer gives an
    // empty list.
    if (n < 2) return;
    // From (0, 0) to (10, 0) with n = 4 the step is 2.5 and the points are at 2.5, 5 and 7.5.
    const DPoint step{(e.x - s.x) / n, (e.y - s.y) / n};
    out.set_expected_count(std::size_t(n - 1));
    DPoint p = s;
    for (int k = 1; k < n; ++k) {
        p.x += step.x;
        p.y += step.y;
        out.append(p);
    }
}

bool CEnt_Discretization::DivideSegmentByLength(const DPoint& s, const DPoint& e, double h, CPointList& out) {
    // Adding 0.8 before cutting rounds up once the remainder passes a fifth of h. With h = 3, a
    // length of 10 gives 4.13 and so 4 parts, while 9.5 gives 3.97 and so 3. A zero h gives an
    // infinite or NaN count, which is refused.
    const int parts = checked_count(length_of(s, e) / h + 0.8);
    if (parts < 0) return false;
    DivideSegmentEqually(s, e, parts, out);
    return true;
}

// Lengths that are not finite and positive (possible far beyond every region
// with a gradation below 1) are taken as the smaller end length, so that
// every step advances.
bool CEnt_Discretization::DivideSegmentGraded(const DPoint& start, const DPoint& end, double ls, double le,
                                              CPointList& out) const {
    out.remove_all();
    const double total = length_of(start, end);
    // The walk starts at the end with the smaller length, so the first steps are the fine ones.
    // The list is turned round at the end, because callers expect it from start to end.
    const bool swapped = ls > le;
    const DPoint& s = swapped ? end : start;
    const DPoint& e = swapped ? start : end;
    const double fallback = std::min(ls, le);
    // No usable length, or a first step as long as the segment, leaves it undivided. That is a
    // valid empty result and not a failure, hence true.
    if (!(std::isfinite(fallback) && fallback > 0.0)) return true;
    auto sane = [fallback](double h) { return std::isfinite(h) && h > 0.0 ? h : fallback; };
    double u = fallback;
    if (!(u < total)) return true;
    std::vector<double> placed;
    double b = 0.0;
    do {
        // u is the length wanted at the current position b, and w the one wanted a step of u
        // ahead; the step taken is their mean. With u = 1 and w = 1.2 the first point lies at 1.1.
        // Sampling ahead lets the spacing follow the gradation instead of lagging behind it.
        const double w = sane(ElementLengthAt(lerp(s, e, (b + u) / total)));
        b += (u + w) / 2.0;
        placed.push_back(b);
        if (placed.size() > std::size_t(kMaxSegmentPoints)) return false;
        u = sane(ElementLengthAt(lerp(s, e, b / total)));
    } while (b + u < total);
    // The walk seldom ends exactly on the end point, so all distances are scaled by m. For total
    // 10 and u = 1: with b = 9.2 the rest 0.8 is enough for an element, and m = 10 / 10.2 squeezes
    // the points until a full last step fits. With b = 9.7 the rest 0.3 is too short, so the last
    // point is dropped and m = 10 / 9.7 stretches the others as if that point had landed on the
    // end.
    double m = 1.0;
    if (total - b >= 0.55 * u) {
        m = total / (b + u);
    } else {
        // The loop body runs at least once, so there is a last distance to take. A segment with
        // just that one ends up undivided.
        const double removed = placed.back();
        placed.pop_back();
        m = total / removed;
    }
    ScaleSegmentPoints(s, e, placed, m, out);
    if (swapped) reverse_points(out);
    return true;
}

// Distances count from s. The division by the length is defined for DivideSegmentGraded, which
// returns early for a segment no longer than its first step.
void CEnt_Discretization::ScaleSegmentPoints(const DPoint& s, const DPoint& e, const std::vector<double>& distances,
                                             double m, CPointList& out) {
    const double total = length_of(s, e);
    out.remove_all();
    out.set_expected_count(distances.size());
    for (double d : distances) out.append(lerp(s, e, m * d / total));
}

void CEnt_Discretization::HalveIntervalsInRange(const DPoint& s, const DPoint& e, const CPointList& points,
                                                const DPoint& p1, const DPoint& p2, CPointList& out) {
    // On the part within the segment's own scale, not the coordinates'.
    const double tol = 1e-7 * std::max(std::fabs(e.x - s.x), std::fabs(e.y - s.y)) + 1e-12;
    std::vector<DPoint> sequence;
    sequence.reserve(points.get_count() + 2);
    sequence.push_back(s);
    for (const DPoint& p : points) sequence.push_back(p);
    sequence.push_back(e);
    auto on_part = [&](const DPoint& p) { return IsPointOnSegment(p, p1, p2, nullptr, tol); };
    out.remove_all();
    // An interval is halved when either of its ends lies on the part. For a segment from 0 to 6
    // with points 2 and 4 and a part around 2, the intervals 0-2 and 2-4 are halved and 4-6 is
    // not, which gives 1, 2, 3, 4. The old points stay in the list.
    for (std::size_t j = 0; j + 1 < sequence.size(); ++j) {
        if (j > 0) out.append(sequence[j]);
        if (on_part(sequence[j]) || on_part(sequence[j + 1]))
            out.append({(sequence[j].x + sequence[j + 1].x) / 2, (sequence[j].y + sequence[j + 1].y) / 2});
    }
}

// Callers fill m_table first. The divider answers set to take its list, keep to leave the segment
// alone, or refuse to abandon the whole operation, in which case it has put the reason in m_error
// itself.
bool CEnt_Discretization::divide_segments(bool marked_only, const SegmentDivider& divide) {
    bool ok = true;
    {
        Run run(m_table);
        for (int k = 0; ok && k < run.row_count(); ++k) {
            const CPolyLine& line = *m_table[std::size_t(k)].boundary;
            for (int i = run.first(k); ok && i < run.vertex_count(k); ++i) {
                if (marked_only && !line.is_segment_marked(i)) continue;
                CPointList list;
                // The copy comes before the divider, so a segment that coincides with an earlier
                // row never gets a division of its own that could differ.
                if (!run.CopyCoincidentSegment(k, i, list)) {
                    const Step step = divide(run, k, i, list);
                    // Both keep and refuse skip the storing below; refuse also ends both loops
                    // through ok.
                    if (step == Step::refuse) ok = false;
                    if (step != Step::set) continue;
                }
                run.set(k, i, std::move(list));
                // Checked after each segment, so that a far too small element length stops early
                // instead of filling memory first.
                if (run.new_points() > kMaxDiscretizationPoints) {
                    m_error = kTooManyPoints;
                    ok = false;
                }
            }
        }
        // The table is emptied only after this block, because the Run refers to it until its end.
        if (ok) run.apply();
    }
    m_table.clear();
    return ok;
}

bool CEnt_Discretization::Discretize() {
    m_error.clear();
    if (m_regions.empty()) {
        m_error = "There are no discretization regions: the boundaries were not discretized.";
        return false;
    }
    // The order from here is fixed: the index needs valid regions, the vertex regions need both
    // the index and the table, and the division reads the lengths they set.
    if (!regions_valid()) return false;
    rebuild_region_index();
    RebuildBoundaryTable();
    AssignVertexRegions();
    return divide_segments(false, [&](const Run& run, int k, int i, CPointList& list) {
        const CDiscretizationBoundaryRow& row = m_table[std::size_t(k)];
        const DPoint& s = run.start_of(k, i);
        const DPoint& e = run.end_of(k, i);
        // Segment i ends at vertex i and starts at the one before it. For a uniform segment both
        // ends carry the length of the same region, so the end's value serves for the whole;
        // otherwise the walk grades from one length to the other.
        const CDiscretizationVertex& ve = row.vertices[std::size_t(i)];
        const CDiscretizationVertex& vs = row.vertices[std::size_t(row.boundary->prev_vertex_index(i))];
        if (ve.uniform ? DivideSegmentByLength(s, e, ve.element_length, list)
                       : DivideSegmentGraded(s, e, vs.element_length, ve.element_length, list))
            return Step::set;
        m_error = kTooManyPointsOnSegment;
        return Step::refuse;
    });
}

bool CEnt_Discretization::DiscretizeUniform(int kind, int element_type, int count) {
    m_error.clear();
    if (count < 1 || count > kMaxUniformElements) {
        m_error = "The number of mesh elements must be between 1 and " + std::to_string(kMaxUniformElements) +
                  ": the boundaries were not discretized.";
        return false;
    }
    if (element_type < kMeshElementT3 || element_type > kMeshElementQ8) {
        m_error = "Unknown element type " + std::to_string(element_type) + ": the boundaries were not discretized.";
        return false;
    }
    // The first polyline of the kind in the manager's order gives the size, even if there are
    // more.
    const CPolyLine* boundary = nullptr;
    if (m_manager) {
        for (CEntity* entity : m_manager->entities()) {
            if (entity->get_type_code() != kind) continue;
            boundary = dynamic_cast<const CPolyLine*>(entity);
            if (boundary) break;
        }
    }
    if (!boundary) {
        m_error = "There is no boundary to take the element size from: the boundaries were not discretized.";
        return false;
    }
    // The area relative to the first vertex keeps its digits far from the origin.
    CPointList local;
    boundary->get_vertex_list(local);
    const DPoint origin = local.is_empty() ? DPoint{} : local[0];
    for (DPoint& p : local) p = {p.x - origin.x, p.y - origin.y};
    double area = 0.0;
    PolygonArea(local, area);
    const bool quads = element_type == kMeshElementQ4 || element_type == kMeshElementQ8;
    // Area 100 with 25 elements gives h = 2 for quadrilaterals, the side of a square of area 4,
    // and about 3.04 for triangles.
    const double h = quads ? std::sqrt(area / count) : 2.0 * std::sqrt(area / count * 0.5773502691895849);
    // A temporary object with a single region does the work, so this object's own regions and
    // index stay as they are. Gradation 1.0 makes the length h hold outside the region too. Its
    // error text is copied before it goes.
    CEnt_Discretization uniform(m_manager);
    uniform.SetBoundaryKinds(m_kinds);
    if (!uniform.AddRegionFromBoundary(*boundary, h, 1.0) || !uniform.Discretize()) {
        m_error = uniform.GetErrorText();
        return false;
    }
    return true;
}

bool CEnt_Discretization::DiscretizeByCount(int n) {
    m_error.clear();
    // n parts mean n - 1 points, so one part more than the point limit is still allowed.
    if (n > kMaxSegmentPoints + 1) {
        m_error = kTooManyPointsOnSegment;
        return false;
    }
    RebuildBoundaryTable();
    // Works on marked segments only. An n below 2 is accepted and removes their points.
    return divide_segments(true, [&](const Run& run, int k, int i, CPointList& list) {
        DivideSegmentEqually(run.start_of(k, i), run.end_of(k, i), n, list);
        return Step::set;
    });
}

bool CEnt_Discretization::ScaleDensity(double factor) {
    m_error.clear();
    if (!std::isfinite(factor)) {
        m_error = "The density factor must be a number.";
        return false;
    }
    RebuildBoundaryTable();
    return divide_segments(true, [&](const Run& run, int k, int i, CPointList& list) {
        // Scales the number of parts, which is one more than the points, and rounds to the
        // nearest. Three points are 4 parts; a factor of 1.5 gives 6 parts and so 5 points. A
        // factor of 0.1 gives 0 parts, which is taken as one undivided part.
        const double parts = std::trunc((double(run.current(k, i).get_count()) + 1.0) * factor + 0.5);
        if (!(parts < double(kMaxSegmentPoints) + 1.0)) {
            m_error = kTooManyPointsOnSegment;
            return Step::refuse;
        }
        const int m = int(parts);
        DivideSegmentEqually(run.start_of(k, i), run.end_of(k, i), m == 0 ? 1 : m, list);
        return Step::set;
    });
}

// Adds a record for each marked segment, holding copies of its points and both end points and no
// pointer to the boundary. The records therefore survive repairs that change or replace the lines.
// The Run is used for reading only and nothing is applied.
void CEnt_Discretization::StoreCustomDivisions() {
    RebuildBoundaryTable();
    {
        Run run(m_table);
        for (int k = 0; k < run.row_count(); ++k) {
            const CPolyLine& line = *m_table[std::size_t(k)].boundary;
            for (int i = run.first(k); i < run.vertex_count(k); ++i) {
                if (!line.is_segment_marked(i)) continue;
                CPointList ignored;
                // Only the answer matters here: a segment that coincides with one in an earlier
                // row is skipped, so a shared line is recorded once.
                if (run.CopyCoincidentSegment(k, i, ignored)) continue;
                m_custom.push_back({run.current(k, i), run.end_of(k, i), run.start_of(k, i)});
            }
        }
    }
    m_table.clear();
}

void CEnt_Discretization::ApplyCustomDiscretizations() {
    if (m_custom.empty()) return;
    RebuildBoundaryTable();
    // The cells must be wide enough for the tolerance at the largest coordinate on either side of
    // the comparison, so records and current vertices both count.
    double largest = 0.0;
    for (const CCustomSegmentDivision& c : m_custom) largest = std::max({largest, std::fabs(c.end.x), std::fabs(c.end.y)});
    for (const CDiscretizationBoundaryRow& row : m_table) {
        for (int i = 0; i < row.boundary->get_vertex_count(); ++i) {
            const DPoint p = row.boundary->get_vertex_point(i);
            largest = std::max({largest, std::fabs(p.x), std::fabs(p.y)});
        }
    }
    PointCells records(largest);
    for (std::size_t r = 0; r < m_custom.size(); ++r) records.add(m_custom[r].end, int(r));
    records.finish();
    divide_segments(false, [&](const Run& run, int k, int i, CPointList& list) {
        const DPoint& s = run.start_of(k, i);
        const DPoint& e = run.end_of(k, i);
        // The last matching record wins.
        int best = -1;
        bool reversed = false;
        // Records are filed by their end point, so a match in the same direction is looked for
        // around e and a reversed one around s. best carries over from the first search to the
        // second, so the latest record wins whichever way it runs.
        records.near(e, [&](int r) {
            const CCustomSegmentDivision& c = m_custom[std::size_t(r)];
            if (r > best && c.end.is_equal(e) && c.start.is_equal(s)) {
                best = r;
                reversed = false;
            }
        });
        records.near(s, [&](int r) {
            const CCustomSegmentDivision& c = m_custom[std::size_t(r)];
            if (r > best && c.end.is_equal(s) && c.start.is_equal(e)) {
                best = r;
                reversed = true;
            }
        });
        // A segment without a record keeps its current points. In ValidateBoundaries those were
        // cleared before, so it stays undivided.
        if (best < 0) return Step::keep;
        list = m_custom[std::size_t(best)].points;
        if (reversed) reverse_points(list);
        return Step::set;
    });
}

bool CEnt_Discretization::ClipSegmentToBox(const DPoint& s, const DPoint& e, const DPoint& a, const DPoint& b,
                                           DPoint& part_start, DPoint& part_end) {
    const CPointList box{{a.x, b.y}, {b.x, b.y}, {b.x, a.y}, {a.x, a.y}};
    // Takes up to two different crossings with the box sides. A line through a corner meets two
    // sides at the same point, which counts once, so that the second slot stays free for the real
    // exit.
    DPoint found[2];
    int count = 0;
    for (int side = 0; side < 4 && count < 2; ++side) {
        const DPoint& p = box[std::size_t(side)];
        const DPoint& q = box[std::size_t((side + 1) % 4)];
        double x = 0.0, y = 0.0, t = 0.0;
        if (IntersectLines(s.x, s.y, e.x, e.y, p.x, p.y, q.x, q.y, x, y, t, 0.0) != kLinesMeetOnBoth) continue;
        const DPoint hit{x, y};
        if (count == 1 && hit.is_equal(found[0])) continue;
        found[count++] = hit;
    }
    // The two crossings come in the order of the box sides, not along the segment, so part_start
    // may lie nearer to e. HalveIntervalsInRange only asks whether points lie between them.
    if (count == 2) {
        part_start = found[0];
        part_end = found[1];
        return true;
    }
    if (count == 1) {
        // With one crossing the part runs from it to the end inside the box: for the box 0..4 by
        // 0..4 and a segment from (-2, 2) to (2, 2) that is (0, 2) to (2, 2). When neither end is
        // inside, the segment only touches the box and has no part.
        if (PointInPolygon(s.x, s.y, box, kEdgeOutside, 0.0)) {
            part_start = s;
            part_end = found[0];
            return true;
        }
        if (PointInPolygon(e.x, e.y, box, kEdgeOutside, 0.0)) {
            part_start = found[0];
            part_end = e;
            return true;
        }
        return false;
    }
    // Without a crossing the segment is wholly inside or wholly outside, so testing one end is
    // enough.
    if (PointInPolygon(s.x, s.y, box, kEdgeNoTest, 0.0)) {
        part_start = s;
        part_end = e;
        return true;
    }
    return false;
}

bool CEnt_Discretization::IncreaseDensityInBox(const DPoint& a, const DPoint& b) {
    m_error.clear();
    RebuildBoundaryTable();
    return divide_segments(false, [&](const Run& run, int k, int i, CPointList& list) {
        const DPoint& s = run.start_of(k, i);
        const DPoint& e = run.end_of(k, i);
        DPoint p1, p2;
        if (!ClipSegmentToBox(s, e, a, b, p1, p2)) return Step::keep;
        const CPointList& current = run.current(k, i);
        // Bounds the worst case before building the list: 3 points make 4 intervals, and halving
        // them all gives 7. A segment can be refused on this bound even if the box covers just a
        // part of it.
        if (current.get_count() * 2 + 1 > std::size_t(kMaxSegmentPoints)) {
            m_error = kTooManyPointsOnSegment;
            return Step::refuse;
        }
        HalveIntervalsInRange(s, e, current, p1, p2, list);
        return Step::set;
    });
}

// Clears the boundaries directly, without a Run, as there is no step that could fail halfway.
void CEnt_Discretization::ResetBoundaryDiscretizations() {
    RebuildBoundaryTable();
    for (CDiscretizationBoundaryRow& row : m_table) row.boundary->ClearDiscretization();
    m_table.clear();
}

int CEnt_Discretization::CountBoundaryElements(int kind) {
    if (!m_manager) return 0;
    // A segment with c points has c + 1 elements, so a closed square with 3 points per side counts
    // 16. The wide sum lets the total be capped at the largest int instead of overflowing.
    long long sum = 0;
    for (CEntity* entity : m_manager->entities()) {
        if (entity->get_type_code() != kind) continue;
        const auto* line = dynamic_cast<const CPolyLine*>(entity);
        if (!line) continue;
        // Any polyline of the kind counts; its segments as a boundary's.
        for (int i = line->is_closed() ? 0 : 1; i < line->get_vertex_count(); ++i)
            sum += (long long)line->get_segment_points(i).get_count() + 1;
    }
    return sum > 2147483647LL ? 2147483647 : int(sum);
}

// Drawing.

void CEnt_Discretization::draw(plat::Dc& dc, GKT_ViewMapper* mapper) {
    // From the first SelectObject on, the context is changed and must be put back at the end, so
    // the early return stands before anything is saved or selected.
    if (!is_visible() || !mapper || m_regions.empty()) return;
    const plat::Pen old_pen = dc.GetPen();
    const plat::Brush old_brush = dc.GetBrush();
    const plat::Font old_font = dc.GetFont();
    const plat::Colour old_text = dc.GetTextColor();
    const plat::Colour old_back = dc.GetBkColor();
    const int old_mode = dc.GetBkMode();
    const int width = dc.IsPrinting() ? 18 : 3;
    dc.SelectObject(plat::point_font(120, "Arial", dc));
    // Text is measured in the selected font, so the font goes in first. One size, that of two
    // digits, serves for every label.
    const plat::Size label = dc.GetTextExtent("99");
    std::vector<plat::Point> outline;
    for (std::size_t i = 0; i < m_regions.size(); ++i) {
        const CDiscretizationRegion& region = m_regions[i];
        const bool selected = region.selected != 0;
        const plat::Colour pen_colour = mapper->map_colour(selected ? plat::rgb(255, 0, 0) : plat::rgb(0, 128, 32));
        const plat::Colour hatch_colour =
            mapper->map_colour(selected ? plat::rgb(255, 64, 64) : plat::rgb(64, 192, 96));
        const int style = selected ? plat::PS_GEOMETRIC | plat::PS_DASH | plat::PS_ENDCAP_FLAT : plat::PS_SOLID;
        dc.SelectObject(plat::Pen{style, width, pen_colour});
        dc.SelectObject(plat::Brush::hatched(plat::HS_FDIAGONAL, hatch_colour));
        outline.clear();
        for (const DPoint& p : region.polygon) outline.push_back(mapper->world_to_device(p));
        dc.Polygon(outline);
        // A region without a centroid still gets its outline and hatching, but no number.
        if (IsUndefinedPoint(region.centroid)) continue;
        const plat::Point c = mapper->world_to_device(region.centroid);
        // The right side is the left plus the full width, which keeps odd sizes whole: a width of
        // 15 gives -7 to +8, whereas half to each side would lose one unit.
        plat::Rect box{c.x - label.cx / 2, c.y - label.cy / 2, c.x - label.cx / 2 + label.cx,
                       c.y - label.cy / 2 + label.cy};
        dc.SetTextColor(pen_colour);
        dc.SetBkColor(plat::rgb(255, 255, 255));
        dc.SetBkMode(plat::OPAQUE);
        dc.DrawText(std::to_string(i + 1), box, plat::DT_CENTER | plat::DT_VCENTER | plat::DT_SINGLELINE);
    }
    // Puts back the whole state saved above, so that whatever is drawn next on this context does
    // not inherit the label's mode, colours or font.
    dc.SetBkMode(old_mode);
    dc.SetBkColor(old_back);
    dc.SetTextColor(old_text);
    dc.SelectObject(old_font);
    dc.SelectObject(old_brush);
    dc.SelectObject(old_pen);
}
