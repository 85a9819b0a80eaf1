#include "mesh/generator/node_placement.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "framework/core/formatting.h"
#include "framework/core/geometry.h"
#include "framework/core/polygon.h"
#include "mesh/generator/mesh_exception.h"
#include "mesh/generator/mesh_random.h"
#include "mesh/generator/node_index.h"
#include "mesh/generator/parallel_steps.h"
#include "mesh/generator/polygon_index.h"

namespace {

constexpr double kCellShare = 0.7;            // graded cell side over the longest segment
constexpr double kCountTolerance = 1e-5;      // of the cell side, widening each cell's box
constexpr double kExternalNearShare = 0.25;   // of an external segment's length
constexpr double kInteriorNearShare = 0.51;   // of an excavation or internal segment's length
constexpr double kUniformClearance = 0.5;     // of the spacing, between uniform nodes
constexpr int kUniformTries = 5;
// Grids beyond these cannot be indexed. Memory runs out well before them:
// a graded slot holds at least 52 bytes, a uniform grid point 4.
constexpr double kLargestGradedSide = 1073741824.0;  // 2^30 base cells along a side
constexpr double kLargestGradedSlots = 1073741824.0;
constexpr double kLargestUniformGrid = 1e9;

// Each segment of the near-boundary test, in the order the test visits them.
template <class Fn>
void ForEachNearSegment(const CPlacementBoundaries& b, Fn&& fn) {
    auto closed = [&](const CPlacementPolygon& p, double share) {
        if (p.count == 0) return;
        for (std::size_t i = 1; i < p.count; ++i) {
            fn(p.points[i - 1], p.points[i], share);
        }
        const DPoint& last = p.points[p.count - 1];
        const DPoint& first = p.points[0];
        if (!CoordsCoincide(last.x, last.y, first.x, first.y, -1.0)) fn(last, first, share);
    };
    closed(b.external, kExternalNearShare);
    for (const CPlacementPolygon& e : b.excavations) closed(e, kInteriorNearShare);
    for (const CPlacementPolygon& p : b.internals) {
        for (std::size_t i = 1; i < p.count; ++i) fn(p.points[i - 1], p.points[i], kInteriorNearShare);
    }
}

bool TooNear(double x1, double y1, double x2, double y2, double reach, double px, double py) {
    double d, nx, ny;
    DistancePointToSegment(x1, y1, x2, y2, px, py, d, nx, ny);
    return reach > d;
}

void Extents(const DPoint* nodes, std::size_t count, double& min_x, double& min_y, double& max_x, double& max_y) {
    if (count == 0) {
        min_x = min_y = 0.0;
        max_x = max_y = 40.0;
        return;
    }
    min_x = max_x = nodes[0].x;
    min_y = max_y = nodes[0].y;
    for (std::size_t i = 1; i < count; ++i) {
        min_x = std::min(min_x, nodes[i].x);
        max_x = std::max(max_x, nodes[i].x);
        min_y = std::min(min_y, nodes[i].y);
        max_y = std::max(max_y, nodes[i].y);
    }
}

// The cell of v along one axis of a grid, clamped to it; monotone in v, so a
// point inside a box falls in the cells of the box's ends or between them.
long ClampedCell(double v, double origin, double cell, long count) {
    const double c = std::floor((v - origin) / cell);
    if (!(c > 0.0)) return 0;
    return c >= double(count - 1) ? count - 1 : long(c);
}

// A margin that covers the rounding of the distances and boxes compared.
double Slack(double reach, double a, double b) {
    return reach * 1e-6 + 1e-12 * std::max(std::fabs(a), std::fabs(b));
}

}  // namespace

double BoundarySegmentLengths(const CPlacementBoundaries& boundaries, double& shortest, double& longest) {
    double low = DBL_MAX, high = 0.0, sum = 0.0;
    std::size_t segments = 0;
    auto measure = [&](const CPlacementPolygon& p) {
        for (std::size_t i = 1; i < p.count; ++i) {
            const double dx = p.points[i].x - p.points[i - 1].x;
            const double dy = p.points[i].y - p.points[i - 1].y;
            const double squared = dx * dx + dy * dy;
            low = std::min(low, squared);
            high = std::max(high, squared);
            sum += std::sqrt(squared);
            ++segments;
        }
    };
    for (const CPlacementPolygon& e : boundaries.excavations) measure(e);
    measure(boundaries.external);
    shortest = std::sqrt(low);
    longest = std::sqrt(high);
    return segments == 0 ? 0.0 : sum / double(segments);
}

bool NearBoundaryScan(const CPlacementBoundaries& boundaries, double x, double y) {
    bool near = false;
    ForEachNearSegment(boundaries, [&](const DPoint& a, const DPoint& b, double share) {
        if (!near) near = TooNear(a.x, a.y, b.x, b.y, share * Distance2D(a.x, a.y, b.x, b.y), x, y);
    });
    return near;
}

int AcceptUniformScan(const CPlacementBoundaries& boundaries, const DPoint* nodes, std::size_t count, double x,
                      double y, double spacing) {
    int result = 1;
    if (boundaries.external.count > 0) {
        result = PointInPolygonRaw(x, y, boundaries.external.count, boundaries.external.points, kEdgeNoTest, 0.0)
                     ? 1
                     : 0;
        if (result == 0) return 0;
    }
    const double clearance = kUniformClearance * spacing;
    for (std::size_t i = 0; i < count; ++i) {
        if (Distance2D(x, y, nodes[i].x, nodes[i].y) < clearance) return 0;
    }
    return result;
}

CPointGrid::CPointGrid(double min_x, double min_y, double max_x, double max_y, double min_cell,
                       std::size_t target_cells) {
    const double w = std::max(max_x - min_x, 0.0), h = std::max(max_y - min_y, 0.0);
    const double cell = BucketSide(w, h, double(std::max<std::size_t>(target_cells, 1)), min_cell);
    x0_ = min_x;
    y0_ = min_y;
    cell_ = cell;
    nx_ = long(std::floor(w / cell)) + 1;
    ny_ = long(std::floor(h / cell)) + 1;
    head_.assign(std::size_t(nx_ * ny_), -1);
}

long CPointGrid::Column(double x) const { return ClampedCell(x, x0_, cell_, nx_); }
long CPointGrid::Row(double y) const { return ClampedCell(y, y0_, cell_, ny_); }

void CPointGrid::Add(double x, double y) {
    const std::size_t c = std::size_t(Row(y) * nx_ + Column(x));
    points_.push_back({x, y});
    next_.push_back(head_[c]);
    head_[c] = int(points_.size() - 1);
}

bool CPointGrid::AnyCloserThan(double x, double y, double r) const {
    const double reach = r + Slack(r, x, y);
    const long c0 = Column(x - reach), c1 = Column(x + reach), r0 = Row(y - reach), r1 = Row(y + reach);
    for (long row = r0; row <= r1; ++row) {
        for (long c = c0; c <= c1; ++c) {
            for (int i = head_[std::size_t(row * nx_ + c)]; i >= 0; i = next_[std::size_t(i)]) {
                const DPoint& p = points_[std::size_t(i)];
                if (Distance2D(x, y, p.x, p.y) < r) return true;
            }
        }
    }
    return false;
}

// The segments of one size class in a grid whose buckets are wider than any
// of their boxes widened by the reach, so that each lands in at most four.
CPointBoxIndex::CPointBoxIndex(const DPoint* points, std::size_t count)
    : points_(points, points + count), axis_(count, 0) {
    Build(0, count);
}

void CPointBoxIndex::Build(std::size_t begin, std::size_t end) {
    while (end - begin > kLeaf) {
        // Along the wider side of the range's points, so that points on
        // one line still part.
        double x0 = points_[begin].x, x1 = x0, y0 = points_[begin].y, y1 = y0;
        for (std::size_t i = begin + 1; i < end; ++i) {
            x0 = std::min(x0, points_[i].x), x1 = std::max(x1, points_[i].x);
            y0 = std::min(y0, points_[i].y), y1 = std::max(y1, points_[i].y);
        }
        const std::uint8_t axis = y1 - y0 > x1 - x0 ? 1 : 0;
        const std::size_t middle = begin + (end - begin) / 2;
        std::nth_element(points_.begin() + std::ptrdiff_t(begin), points_.begin() + std::ptrdiff_t(middle),
                         points_.begin() + std::ptrdiff_t(end), [axis](const DPoint& a, const DPoint& b) {
                             return axis ? a.y < b.y : a.x < b.x;
                         });
        axis_[middle] = axis;
        Build(begin, middle);
        begin = middle + 1;
    }
}

bool CPointBoxIndex::CountReaches(double x0, double y0, double x1, double y1, int wanted) const {
    int found = 0;
    auto in_box = [&](const DPoint& p) { return p.x >= x0 && p.x <= x1 && p.y >= y0 && p.y <= y1; };
    // The ranges still to visit; the tree is at most 64 levels deep.
    std::pair<std::size_t, std::size_t> stack[64];
    int top = 0;
    stack[top++] = {0, points_.size()};
    while (top > 0) {
        auto [begin, end] = stack[--top];
        while (end - begin > kLeaf) {
            const std::size_t middle = begin + (end - begin) / 2;
            const DPoint& m = points_[middle];
            if (in_box(m) && ++found >= wanted) return true;
            const double at = axis_[middle] ? m.y : m.x;
            const double low = axis_[middle] ? y0 : x0, high = axis_[middle] ? y1 : x1;
            const bool before = low <= at, after = high >= at;
            if (before && after) {
                stack[top++] = {middle + 1, end};
                end = middle;
            } else if (before) {
                end = middle;
            } else if (after) {
                begin = middle + 1;
            } else {
                begin = end;
            }
        }
        for (std::size_t i = begin; i < end; ++i) {
            if (in_box(points_[i]) && ++found >= wanted) return true;
        }
    }
    return false;
}

struct CSegmentProximityIndex::Class {
    double x0 = 0.0, y0 = 0.0, cell = 1.0;
    long nx = 1, ny = 1;
    double min_x = 0.0, min_y = 0.0, max_x = 0.0, max_y = 0.0;  // of the widened boxes
    std::vector<std::uint32_t> start;
    std::vector<std::uint32_t> members;
};

CSegmentProximityIndex::CSegmentProximityIndex(const CPlacementBoundaries& boundaries) {
    ForEachNearSegment(boundaries, [&](const DPoint& a, const DPoint& b, double share) {
        const double reach = share * Distance2D(a.x, a.y, b.x, b.y);
        // A segment without length is never too near.
        if (reach > 0.0 && std::isfinite(reach)) segments_.push_back({a.x, a.y, b.x, b.y, reach, 0.0, 0.0, 0.0, 0.0});
    });
    if (segments_.empty()) return;
    // Classes by the binary exponent of the reach.
    std::vector<std::pair<int, std::uint32_t>> order;
    order.reserve(segments_.size());
    for (std::size_t i = 0; i < segments_.size(); ++i) {
        order.push_back({std::ilogb(segments_[i].reach), std::uint32_t(i)});
    }
    std::sort(order.begin(), order.end());
    auto widened = [&](const Segment& s, double& x0, double& y0, double& x1, double& y1) {
        const double r = s.reach + Slack(s.reach, std::max(std::fabs(s.x1), std::fabs(s.x2)),
                                         std::max(std::fabs(s.y1), std::fabs(s.y2)));
        x0 = std::min(s.x1, s.x2) - r;
        x1 = std::max(s.x1, s.x2) + r;
        y0 = std::min(s.y1, s.y2) - r;
        y1 = std::max(s.y1, s.y2) + r;
    };
    for (Segment& s : segments_) widened(s, s.box_x0, s.box_y0, s.box_x1, s.box_y1);
    for (std::size_t from = 0; from < order.size();) {
        std::size_t to = from;
        while (to < order.size() && order[to].first == order[from].first) ++to;
        Class c;
        double largest = 0.0;
        for (std::size_t k = from; k < to; ++k) {
            double x0, y0, x1, y1;
            widened(segments_[order[k].second], x0, y0, x1, y1);
            if (k == from) {
                c.min_x = x0, c.min_y = y0, c.max_x = x1, c.max_y = y1;
            } else {
                c.min_x = std::min(c.min_x, x0), c.min_y = std::min(c.min_y, y0);
                c.max_x = std::max(c.max_x, x1), c.max_y = std::max(c.max_y, y1);
            }
            largest = std::max(largest, std::max(x1 - x0, y1 - y0));
        }
        const double w = c.max_x - c.min_x, h = c.max_y - c.min_y;
        const double members = double(to - from);
        c.cell = largest;
        while ((std::floor(w / c.cell) + 1.0) * (std::floor(h / c.cell) + 1.0) > 4.0 * members + 16.0) c.cell *= 1.5;
        c.x0 = c.min_x;
        c.y0 = c.min_y;
        c.nx = long(std::floor(w / c.cell)) + 1;
        c.ny = long(std::floor(h / c.cell)) + 1;
        std::vector<std::uint32_t> count(std::size_t(c.nx * c.ny) + 1, 0);
        auto each_bucket = [&](const Segment& s, auto&& visit) {
            double x0, y0, x1, y1;
            widened(s, x0, y0, x1, y1);
            const long cx0 = ClampedCell(x0, c.x0, c.cell, c.nx), cx1 = ClampedCell(x1, c.x0, c.cell, c.nx);
            const long cy0 = ClampedCell(y0, c.y0, c.cell, c.ny), cy1 = ClampedCell(y1, c.y0, c.cell, c.ny);
            for (long cy = cy0; cy <= cy1; ++cy) {
                for (long cx = cx0; cx <= cx1; ++cx) visit(std::size_t(cy * c.nx + cx));
            }
        };
        for (std::size_t k = from; k < to; ++k) {
            each_bucket(segments_[order[k].second], [&](std::size_t b) { ++count[b + 1]; });
        }
        for (std::size_t b = 1; b < count.size(); ++b) count[b] += count[b - 1];
        c.start = count;
        c.members.resize(count.back());
        for (std::size_t k = from; k < to; ++k) {
            const std::uint32_t id = order[k].second;
            each_bucket(segments_[id], [&](std::size_t b) { c.members[count[b]++] = id; });
        }
        classes_.push_back(std::move(c));
        from = to;
    }
}

CSegmentProximityIndex::~CSegmentProximityIndex() = default;

bool CSegmentProximityIndex::IsNear(double x, double y) const {
    for (const Class& c : classes_) {
        if (!(x >= c.min_x && x <= c.max_x && y >= c.min_y && y <= c.max_y)) continue;
        const std::size_t b =
            std::size_t(ClampedCell(y, c.y0, c.cell, c.ny) * c.nx + ClampedCell(x, c.x0, c.cell, c.nx));
        for (std::uint32_t k = c.start[b]; k < c.start[b + 1]; ++k) {
            const Segment& s = segments_[c.members[k]];
            if (!(x >= s.box_x0 && x <= s.box_x1 && y >= s.box_y0 && y <= s.box_y1)) continue;
            if (TooNear(s.x1, s.y1, s.x2, s.y2, s.reach, x, y)) return true;
        }
    }
    return false;
}

bool CGradedGrid::LayoutFor(double min_x, double min_y, double max_x, double max_y, double h, Layout& layout) {
    layout = Layout{};
    const double width = max_x - min_x, height = max_y - min_y;
    const double cells = std::floor(std::max(width, height) / h) + 1.0;
    if (!(cells < kLargestGradedSide)) return false;
    int n = int(cells);
    if (n % 2 != 0) ++n;
    const double side = double(n) * h;
    Layout out;
    out.side = n;
    out.cell = h;
    out.origin_x = min_x - (side - width) / 2.0;
    out.origin_y = min_y - (side - height) / 2.0;
    // The base cells that reach the nodes' box, and the margin round them.
    auto held = [&](double low, double high, double origin, int& first, int& count) {
        const double from = std::max(0.0, std::floor((low - origin) / h) - kMargin);
        const double to = std::min(double(n - 1), std::floor((high - origin) / h) + kMargin);
        first = int(from);
        count = int(to) - first + 1;
    };
    held(min_x, max_x, out.origin_x, out.first_column, out.columns);
    held(min_y, max_y, out.origin_y, out.first_row, out.rows);
    if (!(double(out.rows) * double(out.columns) <= kLargestGradedSlots)) return false;
    layout = out;
    return true;
}

CGradedGrid::CGradedGrid(const Layout& layout) : side_(layout.side) {
    const bool window = layout.rows > 0 && layout.columns > 0;
    first_row_ = window ? layout.first_row : 0;
    rows_ = window ? layout.rows : side_;
    first_column_ = window ? layout.first_column : 0;
    columns_ = window ? layout.columns : side_;
    MeshGuardAllocation([&] {
        head_.assign(std::size_t(rows_) * std::size_t(columns_), -1);
        cells_.reserve(head_.size() * 2);
        // Each line by adding the cell side to the one before, from the
        // grid's origin, so that neighbouring cells share their sides bit
        // for bit wherever the held part begins.
        line_x_.resize(std::size_t(columns_) + 1);
        line_y_.resize(std::size_t(rows_) + 1);
        double x = layout.origin_x;
        for (int j = 0; j <= first_column_ + columns_; ++j, x += layout.cell) {
            if (j >= first_column_) line_x_[std::size_t(j - first_column_)] = x;
        }
        double y = layout.origin_y;
        for (int i = 0; i <= first_row_ + rows_; ++i, y += layout.cell) {
            if (i >= first_row_) line_y_[std::size_t(i - first_row_)] = y;
        }
        // Slot s's base cell is cell s.
        for (int row = 0; row < rows_; ++row) {
            for (int col = 0; col < columns_; ++col) {
                const int slot = row * columns_ + col;
                cells_.push_back({line_x_[std::size_t(col)], line_y_[std::size_t(row)], line_x_[std::size_t(col) + 1],
                                  line_y_[std::size_t(row) + 1], 1, -1, slot, 0, 0, 0});
                head_[std::size_t(slot)] = int(cells_.size() - 1);
            }
        }
    });
}

bool CGradedGrid::Touches(const CGradingCell& e, const CGradingCell& p) const {
    if ((e.x0 == p.x1 || e.x1 == p.x0) && ((p.y0 <= e.y0 && e.y1 <= p.y1) || p.y0 == e.y1 || p.y1 == e.y0)) {
        return true;
    }
    return (e.y0 == p.y1 || e.y1 == p.y0) && ((p.x0 <= e.x0 && e.x1 <= p.x1) || p.x0 == e.x1 || p.x1 == e.x0);
}

std::size_t CGradedGrid::TableSlot(int slot, std::uint64_t place) const {
    std::uint64_t h = (place ^ (std::uint64_t(std::uint32_t(slot)) * 0x9E3779B97F4A7C15ull)) * 0xBF58476D1CE4E5B9ull;
    h ^= h >> 29;
    return std::size_t(h) & (table_.size() - 1);
}

int CGradedGrid::Find(int slot, std::uint64_t place) const {
    if (table_.empty()) return -1;
    for (std::size_t i = TableSlot(slot, place);; i = (i + 1) & (table_.size() - 1)) {
        const TableEntry& e = table_[i];
        if (e.slot < 0) return -1;
        if (e.slot == slot && e.place == place) return e.cell;
    }
}

void CGradedGrid::Enter(int slot, std::uint64_t place, int cell) {
    if (2 * (table_used_ + 1) > table_.size()) {
        std::vector<TableEntry> old(std::max<std::size_t>(1024, 2 * table_.size()), TableEntry{0, -1, 0});
        old.swap(table_);
        for (const TableEntry& e : old) {
            if (e.slot < 0) continue;
            std::size_t i = TableSlot(e.slot, e.place);
            while (table_[i].slot >= 0) i = (i + 1) & (table_.size() - 1);
            table_[i] = e;
        }
    }
    std::size_t i = TableSlot(slot, place);
    while (table_[i].slot >= 0) {
        if (table_[i].slot == slot && table_[i].place == place) {
            table_[i].cell = cell;
            return;
        }
        i = (i + 1) & (table_.size() - 1);
    }
    table_[i] = {place, slot, cell};
    ++table_used_;
}

int CGradedGrid::CoarserNeighbour(const CGradingCell& e, int dx, int dy) const {
    if (e.level <= 1) return -1;
    const std::int64_t side = std::int64_t(1) << (e.level - 1);
    std::int64_t column = std::int64_t(e.column) + dx, row = std::int64_t(e.row) + dy;
    int slot_column = e.slot % columns_, slot_row = e.slot / columns_;
    if (column < 0 || column >= side) {
        slot_column += column < 0 ? -1 : 1;
        column = (column + side) % side;
    }
    if (row < 0 || row >= side) {
        slot_row += row < 0 ? -1 : 1;
        row = (row + side) % side;
    }
    if (slot_column < 0 || slot_row < 0 || slot_column >= columns_ || slot_row >= rows_) return -1;
    const int slot = slot_row * columns_ + slot_column;
    // A cell of e's level there, split or not: no coarser one holds the place.
    if (Find(slot, Place(e.level, std::uint32_t(column), std::uint32_t(row))) != -1) return -1;
    for (int level = e.level - 1; level > 1; --level) {
        column >>= 1;
        row >>= 1;
        const int cell = Find(slot, Place(level, std::uint32_t(column), std::uint32_t(row)));
        if (cell != -1) return cell == kSplitCell ? -1 : cell;
    }
    // Only the base cell is left; it is whole, or its quarter would be held.
    return slot;
}

void CGradedGrid::Split(int cell) {
    MeshGuardAllocation([&] {
        // Every cell is split once, whatever order the balance finds them in:
        // the quarters always go directly behind their cell. The coarser
        // cells that touch a listed cell hold the places of its level
        // beside it, at its sides and corners.
        ++stamp_;
        pending_.clear();
        pending_.push_back(cell);
        cells_[std::size_t(cell)].mark = stamp_;
        static constexpr int kBeside[8][2] = {{1, 0}, {1, 1}, {0, 1}, {-1, 1}, {0, -1}, {1, -1}, {-1, 0}, {-1, -1}};
        for (std::size_t k = 0; k < pending_.size(); ++k) {
            const CGradingCell e = cells_[std::size_t(pending_[k])];
            for (const auto& d : kBeside) {
                const int p = CoarserNeighbour(e, d[0], d[1]);
                if (p < 0) continue;
                CGradingCell& candidate = cells_[std::size_t(p)];
                if (candidate.mark == stamp_ || e.level - candidate.level < 1 || !Touches(e, candidate)) continue;
                candidate.mark = stamp_;
                pending_.push_back(p);
            }
        }
        SplitListed();
    });
}

void CGradedGrid::SplitListed() {
    for (int c : pending_) SplitOne(c);
}

void CGradedGrid::SplitOne(int index) {
    const CGradingCell c = cells_[std::size_t(index)];
    const double mx = (c.x0 + c.x1) / 2.0, my = (c.y0 + c.y1) / 2.0;
    const int level = c.level + 1;
    const int first_new = int(cells_.size());
    const std::uint32_t column = 2 * c.column, row = 2 * c.row;
    if (c.level > 1) Enter(c.slot, Place(c.level, c.column, c.row), kSplitCell);
    Enter(c.slot, Place(level, column, row), index);
    Enter(c.slot, Place(level, column, row + 1), first_new);
    Enter(c.slot, Place(level, column + 1, row + 1), first_new + 1);
    Enter(c.slot, Place(level, column + 1, row), first_new + 2);
    cells_.push_back({c.x0, my, mx, c.y1, level, first_new + 1, c.slot, 0, column, row + 1});
    cells_.push_back({mx, my, c.x1, c.y1, level, first_new + 2, c.slot, 0, column + 1, row + 1});
    cells_.push_back({mx, c.y0, c.x1, my, level, c.next, c.slot, 0, column + 1, row});
    CGradingCell& kept = cells_[std::size_t(index)];
    kept.x1 = mx;
    kept.y1 = my;
    kept.level = level;
    kept.next = first_new;
    kept.column = column;
    kept.row = row;
    deepest_ = std::max(deepest_, level);
}

void CGradedGrid::Refine(const DPoint* points, std::size_t count, double tolerance, CPlacementSink* sink) {
    const CPointBoxIndex index = MeshGuardAllocation([&] { return CPointBoxIndex(points, count); });
    const int last = SlotCount() - 1;
    const int every = std::max(1, last / 10);
    for (int slot = 0; slot <= last; ++slot) {
        if (sink && slot % every == 0) {
            sink->SetFraction(0.6 * double(slot) / double(last));
            sink->Progress();
        }
        for (int c = head_[std::size_t(slot)]; c >= 0;) {
            const CGradingCell& cell = cells_[std::size_t(c)];
            if (cell.level < kDeepestLevel &&
                index.CountReaches(cell.x0 - tolerance, cell.y0 - tolerance, cell.x1 + tolerance,
                                   cell.y1 + tolerance, 2)) {
                Split(c);
                continue;
            }
            c = cell.next;
        }
    }
}

namespace {

// A set of points under exact equality of both coordinates (0 and -0 alike),
// by open addressing.
class ExactPointSet {
public:
    bool Insert(double x, double y) {
        if (x == 0.0) x = 0.0;
        if (y == 0.0) y = 0.0;
        if (2 * (points_.size() + 1) > table_.size()) Grow();
        for (std::size_t i = Hash(x, y) & mask_;; i = (i + 1) & mask_) {
            const std::uint32_t at = table_[i];
            if (at == kEmpty) {
                table_[i] = std::uint32_t(points_.size());
                used_.push_back(std::uint32_t(i));
                points_.push_back({x, y});
                return true;
            }
            if (points_[at].x == x && points_[at].y == y) return false;
        }
    }
    // Empty again, in the time its points took to enter.
    void Clear() {
        for (const std::uint32_t i : used_) table_[i] = kEmpty;
        used_.clear();
        points_.clear();
    }

private:
    static constexpr std::uint32_t kEmpty = 0xFFFFFFFFu;
    static std::size_t Hash(double x, double y) {
        std::uint64_t bx, by;
        std::memcpy(&bx, &x, sizeof bx);
        std::memcpy(&by, &y, sizeof by);
        // Corners of halved cells end in long runs of zero bits: the high
        // bits are folded down before the table's mask takes the low ones.
        std::uint64_t h = bx ^ (by * 0x9E3779B97F4A7C15ull + 0x632BE59BD9B4E019ull);
        h = (h ^ (h >> 30)) * 0xBF58476D1CE4E5B9ull;
        h = (h ^ (h >> 27)) * 0x94D049BB133111EBull;
        return std::size_t(h ^ (h >> 31));
    }
    void Grow() {
        const std::size_t size = std::max<std::size_t>(64, table_.size() * 2);
        table_.assign(size, kEmpty);
        mask_ = size - 1;
        used_.clear();
        for (std::size_t k = 0; k < points_.size(); ++k) {
            std::size_t i = Hash(points_[k].x, points_[k].y) & mask_;
            while (table_[i] != kEmpty) i = (i + 1) & mask_;
            table_[i] = std::uint32_t(k);
            used_.push_back(std::uint32_t(i));
        }
    }

    std::vector<DPoint> points_;
    std::vector<std::uint32_t> table_;
    std::vector<std::uint32_t> used_;
    std::size_t mask_ = 0;
};

// The cell corners in the order of the slots, of the cells in each slot and
// of the corners (lower left, upper left, upper right, lower right), each
// point once, where it first occurs. A corner lies in its slot's closed
// square: one on the base grid's lattice is marked in a bitmap; one inside
// the square belongs to no other slot and goes through a small set emptied
// for each slot, which stays in the cache; only those on the square's sides
// between lattice points go through a set of the whole grid.
std::vector<DPoint> UniqueCorners(const CGradedGrid& grid) {
    const int rows = grid.Rows(), columns = grid.Columns();
    std::vector<DPoint> corners;
    corners.reserve(std::size_t(rows + 1) * std::size_t(columns + 1));
    std::vector<bool> lattice(std::size_t(rows + 1) * std::size_t(columns + 1), false);
    ExactPointSet on_sides, inside;
    for (int slot = 0; slot < grid.SlotCount(); ++slot) {
        inside.Clear();
        // In the held part: row and column from its lower left slot.
        const int row = slot / columns, col = slot % columns;
        const int base_row = grid.RowOf(slot), base_col = grid.ColumnOf(slot);
        const double left = grid.LineX(base_col), right = grid.LineX(base_col + 1);
        const double bottom = grid.LineY(base_row), top = grid.LineY(base_row + 1);
        auto take = [&](double x, double y) {
            const int j = x == left ? col : (x == right ? col + 1 : -1);
            const int i = y == bottom ? row : (y == top ? row + 1 : -1);
            bool first;
            if (i >= 0 && j >= 0) {
                const std::size_t k = std::size_t(i) * std::size_t(columns + 1) + std::size_t(j);
                first = !lattice[k];
                lattice[k] = true;
            } else if (i >= 0 || j >= 0) {
                first = on_sides.Insert(x, y);
            } else {
                first = inside.Insert(x, y);
            }
            if (first) corners.push_back({x, y});
        };
        for (int c = grid.First(slot); c >= 0; c = grid.At(c).next) {
            const CGradingCell& cell = grid.At(c);
            take(cell.x0, cell.y0);
            take(cell.x0, cell.y1);
            take(cell.x1, cell.y1);
            take(cell.x1, cell.y0);
        }
    }
    return corners;
}

}  // namespace

std::string PlaceGradedNodes(const CPlacementBoundaries& boundaries, const DPoint* nodes, std::size_t count,
                             CPlacementSink& sink) {
    double shortest, longest;
    BoundarySegmentLengths(boundaries, shortest, longest);
    const double h = kCellShare * longest;
    // Without a segment there is no cell size, and no corner could pass the
    // external boundary anyway.
    if (!(h > 0.0) || !std::isfinite(h)) return {};
    double min_x, min_y, max_x, max_y;
    Extents(nodes, count, min_x, min_y, max_x, max_y);
    CGradedGrid::Layout layout;
    if (!CGradedGrid::LayoutFor(min_x, min_y, max_x, max_y, h, layout)) {
        return FormatString(
            "The model is %.6g by %.6g with boundary segments up to %.6g long: its graded mesh would need a grid of "
            "%.6g by %.6g cells, more than can be held.",
            max_x - min_x, max_y - min_y, longest, std::floor((max_x - min_x) / h) + 1.0,
            std::floor((max_y - min_y) / h) + 1.0);
    }
    CGradedGrid grid(layout);
    grid.Refine(nodes, count, kCountTolerance * h, &sink);

    // A point's containment does not depend on where it occurs: removing
    // the duplicates first tests each corner once, in parts side by side;
    // the corners kept are added in their order.
    if (boundaries.external.count == 0) {
        sink.SetFraction(0.7);
        sink.SetFraction(0.8);
        sink.Reserve(0);
        sink.SetFraction(0.9);
        return {};
    }
    const std::vector<DPoint> corners = MeshGuardAllocation([&] { return UniqueCorners(grid); });
    const CPolygonCrossingIndex inside = MeshGuardAllocation([&] {
        return CPolygonCrossingIndex(
            std::vector<DPoint>(boundaries.external.points, boundaries.external.points + boundaries.external.count));
    });
    sink.SetFraction(0.7);
    sink.SetFraction(0.8);
    const CSegmentProximityIndex near = MeshGuardAllocation([&] { return CSegmentProximityIndex(boundaries); });
    enum : std::uint8_t { kOutside, kNearBoundary, kKept };
    std::vector<std::uint8_t> kinds = MeshGuardAllocation([&] { return std::vector<std::uint8_t>(corners.size()); });
    RunOverParts(corners.size(), [&](std::size_t k, std::size_t parts) {
        for (auto [i, end] = PartOf(k, parts, corners.size()); i < end; ++i) {
            const DPoint& p = corners[i];
            kinds[i] = !inside.Contains(p.x, p.y) ? kOutside : near.IsNear(p.x, p.y) ? kNearBoundary : kKept;
        }
    });
    sink.Reserve(std::size_t(std::count_if(kinds.begin(), kinds.end(), [](std::uint8_t k) { return k != kOutside; })));
    std::size_t added = 0;
    for (std::size_t i = 0; i < corners.size(); ++i) {
        if (kinds[i] == kOutside) continue;
        if (kinds[i] == kKept) {
            sink.AddNode(corners[i].x, corners[i].y);
            ++added;
        }
        if ((added + 1) % 20 == 0) sink.Progress();
    }
    sink.SetFraction(0.9);
    return {};
}

std::string PlaceUniformNodes(const CPlacementBoundaries& boundaries, const DPoint* nodes, std::size_t count,
                              CMeshRandom& random, CPlacementSink& sink) {
    double shortest, longest;
    const double s = BoundarySegmentLengths(boundaries, shortest, longest);
    if (!(s > 0.0) || !std::isfinite(s)) return {};
    double min_x, min_y, max_x, max_y;
    Extents(nodes, count, min_x, min_y, max_x, max_y);
    const double columns_d = std::trunc((max_x - min_x) / s) + 1.0;
    const double rows_d = std::trunc((max_y - min_y) / s) + 1.0;
    if (!(columns_d * rows_d <= kLargestUniformGrid)) {
        return FormatString(
            "The model is %.6g by %.6g with boundary segments %.6g long on average: its uniform mesh would need %.6g "
            "grid points, more than can be held.",
            max_x - min_x, max_y - min_y, s, columns_d * rows_d);
    }
    const long columns = long(columns_d), rows = long(rows_d);
    const double clearance = kUniformClearance * s;

    std::unique_ptr<CPolygonCrossingIndex> inside;
    CPointGrid placed = MeshGuardAllocation([&] {
        if (boundaries.external.count > 0) {
            inside = std::make_unique<CPolygonCrossingIndex>(
                std::vector<DPoint>(boundaries.external.points, boundaries.external.points + boundaries.external.count));
        }
        CPointGrid grid(min_x, min_y, min_x + columns_d * s, min_y + rows_d * s, clearance,
                        std::size_t(columns_d * rows_d) + count);
        for (std::size_t i = 0; i < count; ++i) grid.Add(nodes[i].x, nodes[i].y);
        return grid;
    });
    auto accept = [&](double x, double y) {
        if (inside && !inside->Contains(x, y)) return 0;
        return placed.AnyCloserThan(x, y, clearance) ? 0 : 1;
    };
    long added = 1;
    for (long i = 0; i < rows; ++i) {
        for (long j = 0; j < columns; ++j) {
            int result = 0;
            double x = 0.0, y = 0.0;
            for (int attempt = 0; attempt < kUniformTries && result == 0; ++attempt) {
                const double r1 = random.Uniform();
                const double r2 = random.Uniform();
                x = min_x + (double(j) + r1) * s;
                y = min_y + (double(i) + r2) * s;
                result = accept(x, y);
            }
            if (result == 1) {
                MeshGuardAllocation([&] { placed.Add(x, y); });
                sink.AddNode(x, y);
                ++added;
            }
            if (added % 20 == 0) sink.Progress();
        }
    }
    return {};
}
