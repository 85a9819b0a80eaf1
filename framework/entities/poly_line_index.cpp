#include "framework/entities/poly_line.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "framework/core/geometry.h"
#include "framework/core/polygon.h"
#include "framework/entities/segment_calculators.h"
#include "framework/entities/view_mapper.h"

namespace {

// Below this many vertices a plain scan is as fast as any index.
constexpr int kIndexMinVertices = 64;
// Queries on unchanged geometry before an index is built: a drag changes the
// geometry between single queries, where building would cost more than a scan.
constexpr int kQueriesBeforeIndex = 2;

// Coordinates beyond this (the undefined point among them) are kept out of
// the grids; a polyline holding one is scanned.
constexpr double kIndexableCoord = 1e150;

// Items per cell list: one entry per cell a segment's box covers.
struct CellLists {
    std::vector<std::uint32_t> start;  // cell count + 1 offsets
    std::vector<std::uint32_t> items;
};

struct Box {
    double left, bottom, right, top;
};

double box_distance2(double px, double py, const Box& b) {
    const double dx = std::max({b.left - px, 0.0, px - b.right});
    const double dy = std::max({b.bottom - py, 0.0, py - b.top});
    return dx * dx + dy * dy;
}

// A bounding-volume tree over item boxes for nearest-item searches: the
// search visits the nearer child first and skips every subtree whose box lies
// beyond the best distance found.
//
// Segments count only where the foot of the perpendicular falls inside them,
// so far from a fine outline most segments do not count at all and the best
// distance stays large. Each node of segments therefore also keeps the cone of
// its segment directions: a point at distance D from the centre of a node of
// radius R lies in the perpendicular slab of one of its segments only if some
// direction u of the cone has |(P - C).u| < 3R, and whole subtrees that face
// the point end-on are skipped.
class BoxTree {
public:
    // directions: one unit vector per item, (0, 0) for an item that never
    // counts (a segment without length); empty for items without direction.
    void build(std::vector<Box> boxes, std::vector<DPoint> directions = {}) {
        m_nodes.clear();
        m_items.resize(boxes.size());
        for (std::size_t i = 0; i < boxes.size(); ++i) m_items[i] = std::uint32_t(i);
        m_boxes = std::move(boxes);
        m_directions = std::move(directions);
        if (m_items.empty()) return;
        m_nodes.emplace_back();
        split(0, 0, m_items.size());
    }

    // visit(item) for candidates; bound() the best distance so far (infinity
    // for none). A subtree is skipped when its box is farther than bound() + margin.
    template <typename Visit, typename Bound>
    void search(double x, double y, double margin, Visit visit, Bound bound) const {
        if (m_nodes.empty()) return;
        std::uint32_t stack[128];
        int top = 0;
        stack[top++] = 0;
        while (top > 0) {
            const Node& node = m_nodes[stack[--top]];
            const double reach = bound() + margin;
            if (std::sqrt(box_distance2(x, y, node.box)) > reach) continue;
            if (!m_directions.empty() && faces_away(node, x, y)) continue;
            if (node.count > 0) {
                for (std::uint32_t k = node.first; k < node.first + node.count; ++k) visit(int(m_items[k]));
                continue;
            }
            const std::uint32_t a = node.first, b = node.first + 1;
            const bool a_nearer = box_distance2(x, y, m_nodes[a].box) <= box_distance2(x, y, m_nodes[b].box);
            // The nearer child is popped first.
            stack[top++] = a_nearer ? b : a;
            stack[top++] = a_nearer ? a : b;
        }
    }

private:
    struct Node {
        Box box;
        std::uint32_t first = 0;  // leaf: first item; inner: first of two children
        std::uint32_t count = 0;  // items of a leaf; 0 for an inner node
        // Direction cone: axis (a line direction, sign free) and half angle;
        // a half angle below 0 means no item of the node ever counts.
        double axis_x = 1.0, axis_y = 0.0, half_angle = kHalfPi;
    };
    static constexpr std::size_t kLeafItems = 8;
    static constexpr double kHalfPi = 1.5707963267948966;

    bool faces_away(const Node& node, double x, double y) const {
        if (node.half_angle < 0.0) return true;
        if (node.half_angle >= kHalfPi) return false;
        const double cx = 0.5 * (node.box.left + node.box.right);
        const double cy = 0.5 * (node.box.bottom + node.box.top);
        const double r = 0.5 * std::hypot(node.box.right - node.box.left, node.box.top - node.box.bottom);
        const double d = std::hypot(x - cx, y - cy);
        if (!(d > 3.0 * r) || r <= 0.0) return false;
        // The angle between the cone's axis and the normal of P - C.
        const double nx = -(y - cy) / d, ny = (x - cx) / d;
        const double phi = std::acos(std::min(1.0, std::fabs(node.axis_x * nx + node.axis_y * ny)));
        const double gap = phi - node.half_angle;
        // Generous slack: rounding must never skip a segment that counts.
        return gap > 1e-6 && std::sin(gap) > 3.0 * r / d * (1.0 + 1e-6) + 1e-9;
    }

    void set_cone(Node& node, std::size_t begin, std::size_t end) const {
        // The mean line direction by doubled angles, then the widest deviation.
        double sc = 0.0, ss = 0.0;
        bool any = false;
        for (std::size_t k = begin; k < end; ++k) {
            const DPoint& u = m_directions[m_items[k]];
            if (u.x == 0.0 && u.y == 0.0) continue;
            any = true;
            sc += u.x * u.x - u.y * u.y;
            ss += 2.0 * u.x * u.y;
        }
        if (!any) {
            node.half_angle = -1.0;
            return;
        }
        const double mean = 0.5 * std::atan2(ss, sc);
        node.axis_x = std::cos(mean);
        node.axis_y = std::sin(mean);
        double widest = 0.0;
        for (std::size_t k = begin; k < end; ++k) {
            const DPoint& u = m_directions[m_items[k]];
            if (u.x == 0.0 && u.y == 0.0) continue;
            const double c = std::min(1.0, std::fabs(u.x * node.axis_x + u.y * node.axis_y));
            widest = std::max(widest, std::acos(c));
        }
        node.half_angle = widest + 1e-9;
    }

    void split(std::uint32_t index, std::size_t begin, std::size_t end) {
        Box box = m_boxes[m_items[begin]];
        for (std::size_t k = begin + 1; k < end; ++k) {
            const Box& b = m_boxes[m_items[k]];
            box.left = std::min(box.left, b.left);
            box.bottom = std::min(box.bottom, b.bottom);
            box.right = std::max(box.right, b.right);
            box.top = std::max(box.top, b.top);
        }
        m_nodes[index].box = box;
        if (!m_directions.empty()) set_cone(m_nodes[index], begin, end);
        if (end - begin <= kLeafItems) {
            m_nodes[index].first = std::uint32_t(begin);
            m_nodes[index].count = std::uint32_t(end - begin);
            return;
        }
        const bool by_x = box.right - box.left >= box.top - box.bottom;
        const std::size_t mid = begin + (end - begin) / 2;
        auto centre = [&](std::uint32_t i) {
            const Box& b = m_boxes[i];
            return by_x ? b.left + b.right : b.bottom + b.top;
        };
        std::nth_element(m_items.begin() + std::ptrdiff_t(begin), m_items.begin() + std::ptrdiff_t(mid),
                         m_items.begin() + std::ptrdiff_t(end),
                         [&](std::uint32_t a, std::uint32_t b) { return centre(a) < centre(b); });
        // Children side by side, so that an inner node needs one index.
        const std::uint32_t children = std::uint32_t(m_nodes.size());
        m_nodes.emplace_back();
        m_nodes.emplace_back();
        m_nodes[index].first = children;
        split(children, begin, mid);
        split(children + 1, mid, end);
    }

    std::vector<Node> m_nodes;
    std::vector<std::uint32_t> m_items;
    std::vector<Box> m_boxes;
    std::vector<DPoint> m_directions;
};

}  // namespace

// What the polyline knows of its geometry for repeated queries: a uniform grid
// of the segments for self-crossing, trees of the segments and of the vertices
// for nearest searches, and horizontal bins of the polygon edges for
// containment. It describes the geometry at one moment; every change of the
// vertices drops it.
class CPolyLine::SpatialIndex {
public:
    // Each part is built on its first use.
    SpatialIndex(const std::vector<CPolyVertex>& v, bool closed) : m_v(v), m_closed(closed) { measure(); }

    bool usable() const { return m_usable; }

    // Cells with the segments whose boxes reach them. Segment s runs from
    // vertex s to s + 1; s = n - 1 is the closing segment of a closed polyline.
    const CellLists& segments() {
        if (!m_grid_built) build_grid();
        return m_segments;
    }

    // Candidates for the nearest segment (s from vertex s to s + 1, the closing
    // one left out) and the nearest vertex, nearest first; bound() is the best
    // distance so far.
    template <typename Visit, typename Bound>
    void search_segments(double x, double y, Visit visit, Bound bound) {
        if (!m_trees_built) build_trees();
        m_segment_tree.search(x, y, margin(x, y), visit, bound);
    }
    template <typename Visit, typename Bound>
    void search_vertices(double x, double y, Visit visit, Bound bound) {
        if (!m_trees_built) build_trees();
        m_vertex_tree.search(x, y, margin(x, y), visit, bound);
    }

    // Edges of the polygon over the first `count` vertices by horizontal bin.
    const CellLists& edge_bins(std::size_t count) {
        if (!m_bins_built || m_bin_count_vertices != count) build_bins(count);
        return m_bins;
    }
    std::size_t bin_of(double y) const {
        double b = std::floor((y - m_bin_y0) / m_bin_h);
        if (!(b >= 0.0)) b = 0.0;
        if (b > double(m_bin_n - 1)) b = double(m_bin_n - 1);
        return std::size_t(b);
    }

private:
    int cell_x(double x) const { return clamp_cell(std::floor((x - m_x0) / m_cw), m_nx); }
    int cell_y(double y) const { return clamp_cell(std::floor((y - m_y0) / m_ch), m_ny); }
    static int clamp_cell(double c, int n) {
        if (!(c >= 0.0)) return 0;
        if (c > double(n - 1)) return n - 1;
        return int(c);
    }

    // An absolute allowance for the rounding of computed distances.
    double margin(double x, double y) const {
        const double far = std::sqrt(box_distance2(x, y, m_box)) + m_diag;
        return 1e-7 * far + 1e-300;
    }

    void measure() {
        const std::size_t n = m_v.size();
        if (n < 2) return;
        Box box{m_v[0].x, m_v[0].y, m_v[0].x, m_v[0].y};
        double max_abs = 0.0;
        for (const CPolyVertex& v : m_v) {
            if (!(std::fabs(v.x) < kIndexableCoord && std::fabs(v.y) < kIndexableCoord)) return;
            box.left = std::min(box.left, v.x);
            box.right = std::max(box.right, v.x);
            box.bottom = std::min(box.bottom, v.y);
            box.top = std::max(box.top, v.y);
            max_abs = std::max({max_abs, std::fabs(v.x), std::fabs(v.y)});
        }
        m_box = box;
        m_max_abs = max_abs;
        // Two segments that meet within the intersection tolerance share a cell.
        m_pad = 8e-9 * std::max(max_abs, 1.0);
        const double w = box.right - box.left;
        const double h = box.top - box.bottom;
        m_diag = std::hypot(w, h);
        m_usable = true;
    }

    void build_grid() {
        m_grid_built = true;
        const std::size_t n = m_v.size();
        const Box box = m_box;
        const double w = box.right - box.left;
        const double h = box.top - box.bottom;
        const double cells = double(n);
        int nx, ny;
        if (w <= 0.0 && h <= 0.0) {
            nx = ny = 1;
        } else if (h <= w * 1e-6) {
            nx = int(std::min(cells, 1e6));
            ny = 1;
        } else if (w <= h * 1e-6) {
            nx = 1;
            ny = int(std::min(cells, 1e6));
        } else {
            nx = std::max(1, int(std::sqrt(cells * w / h)));
            ny = std::max(1, int(cells / nx));
        }
        const std::size_t segment_count = m_closed ? n : n - 1;
        for (;;) {
            set_cells(nx, ny, box);
            // Long segments crossing many cells are bounded by coarsening.
            std::uint64_t total = 0;
            for (std::size_t s = 0; s < segment_count; ++s) total += cover_count(s);
            if (total <= 8 * std::uint64_t(n) + 1024 || (nx == 1 && ny == 1)) break;
            nx = std::max(1, nx / 2);
            ny = std::max(1, ny / 2);
        }
        fill_segments(segment_count);
    }

    void build_trees() {
        m_trees_built = true;
        const std::size_t n = m_v.size();
        std::vector<Box> boxes(n - 1);
        std::vector<DPoint> directions(n - 1);
        for (std::size_t i = 0; i + 1 < n; ++i) {
            const CPolyVertex& p = m_v[i];
            const CPolyVertex& q = m_v[i + 1];
            boxes[i] = {std::min(p.x, q.x), std::min(p.y, q.y), std::max(p.x, q.x), std::max(p.y, q.y)};
            const double length = std::hypot(q.x - p.x, q.y - p.y);
            // A segment whose ends are equal never has its foot inside.
            if (p.x != q.x || p.y != q.y) directions[i] = {(q.x - p.x) / length, (q.y - p.y) / length};
        }
        m_segment_tree.build(std::move(boxes), std::move(directions));
        boxes.resize(n);
        for (std::size_t i = 0; i < n; ++i) boxes[i] = {m_v[i].x, m_v[i].y, m_v[i].x, m_v[i].y};
        m_vertex_tree.build(std::move(boxes));
    }

    void set_cells(int nx, int ny, const Box& box) {
        m_nx = nx;
        m_ny = ny;
        m_x0 = box.left;
        m_y0 = box.bottom;
        const double w = box.right - box.left;
        const double h = box.top - box.bottom;
        m_cw = w > 0.0 ? w / nx : 1.0;
        m_ch = h > 0.0 ? h / ny : 1.0;
    }

    void cover(std::size_t s, int& i0, int& j0, int& i1, int& j1) const {
        const CPolyVertex& a = m_v[s];
        const CPolyVertex& b = m_v[s + 1 == m_v.size() ? 0 : s + 1];
        i0 = cell_x(std::min(a.x, b.x) - m_pad);
        i1 = cell_x(std::max(a.x, b.x) + m_pad);
        j0 = cell_y(std::min(a.y, b.y) - m_pad);
        j1 = cell_y(std::max(a.y, b.y) + m_pad);
    }

    std::uint64_t cover_count(std::size_t s) const {
        int i0, j0, i1, j1;
        cover(s, i0, j0, i1, j1);
        return std::uint64_t(i1 - i0 + 1) * std::uint64_t(j1 - j0 + 1);
    }

    void fill_segments(std::size_t segment_count) {
        const std::size_t cells = std::size_t(m_nx) * std::size_t(m_ny);
        m_segments.start.assign(cells + 1, 0);
        for (int pass = 0; pass < 2; ++pass) {
            std::vector<std::uint32_t> next;
            if (pass == 1) {
                for (std::size_t c = 0; c < cells; ++c) m_segments.start[c + 1] += m_segments.start[c];
                m_segments.items.resize(m_segments.start[cells]);
                next.assign(m_segments.start.begin(), m_segments.start.end() - 1);
            }
            for (std::size_t s = 0; s < segment_count; ++s) {
                int i0, j0, i1, j1;
                cover(s, i0, j0, i1, j1);
                for (int j = j0; j <= j1; ++j) {
                    for (int i = i0; i <= i1; ++i) {
                        const std::size_t cell = std::size_t(j) * std::size_t(m_nx) + std::size_t(i);
                        if (pass == 0) {
                            ++m_segments.start[cell + 1];
                        } else {
                            m_segments.items[next[cell]++] = std::uint32_t(s);
                        }
                    }
                }
            }
        }
    }

    void build_bins(std::size_t count) {
        m_bins_built = true;
        m_bin_count_vertices = count;
        // Every edge that can change the answer for a point at height y spans
        // y, or comes within the on-edge tolerance of it.
        const double tol = 1e-7 * m_max_abs;
        const double pad = 2.0 * tol + 1e-300;
        const double y0 = m_box.bottom - pad;
        const double y1 = m_box.top + pad;
        std::size_t nb = std::max<std::size_t>(1, count);
        auto range = [&](std::size_t e, std::size_t& b0, std::size_t& b1) {
            const CPolyVertex& s = m_v[e];
            const CPolyVertex& t = m_v[e + 1 == count ? 0 : e + 1];
            b0 = bin_of(std::min(s.y, t.y) - tol);
            b1 = bin_of(std::max(s.y, t.y) + tol);
        };
        for (;;) {
            m_bin_n = nb;
            m_bin_y0 = y0;
            m_bin_h = (y1 - y0) / double(nb);
            if (!(m_bin_h > 0.0)) {
                m_bin_n = nb = 1;
                m_bin_h = 1.0;
            }
            std::uint64_t total = 0;
            for (std::size_t e = 0; e < count; ++e) {
                std::size_t b0, b1;
                range(e, b0, b1);
                total += b1 - b0 + 1;
            }
            if (total <= 8 * std::uint64_t(count) + 1024 || nb == 1) break;
            nb = std::max<std::size_t>(1, nb / 4);
        }
        m_bins.start.assign(m_bin_n + 1, 0);
        for (std::size_t e = 0; e < count; ++e) {
            std::size_t b0, b1;
            range(e, b0, b1);
            for (std::size_t b = b0; b <= b1; ++b) ++m_bins.start[b + 1];
        }
        for (std::size_t b = 0; b < m_bin_n; ++b) m_bins.start[b + 1] += m_bins.start[b];
        m_bins.items.resize(m_bins.start[m_bin_n]);
        std::vector<std::uint32_t> next(m_bins.start.begin(), m_bins.start.end() - 1);
        for (std::size_t e = 0; e < count; ++e) {
            std::size_t b0, b1;
            range(e, b0, b1);
            for (std::size_t b = b0; b <= b1; ++b) m_bins.items[next[b]++] = std::uint32_t(e);
        }
    }

    const std::vector<CPolyVertex>& m_v;
    bool m_closed;
    bool m_usable = false;
    bool m_grid_built = false;
    bool m_trees_built = false;
    Box m_box{0, 0, 0, 0};
    double m_max_abs = 0.0;
    double m_pad = 0.0;
    double m_diag = 0.0;
    int m_nx = 1, m_ny = 1;
    double m_x0 = 0.0, m_y0 = 0.0, m_cw = 1.0, m_ch = 1.0;
    CellLists m_segments;
    BoxTree m_segment_tree;
    BoxTree m_vertex_tree;
    bool m_bins_built = false;
    std::size_t m_bin_count_vertices = 0;
    std::size_t m_bin_n = 1;
    double m_bin_y0 = 0.0, m_bin_h = 1.0;
    CellLists m_bins;
};

void CPolyLine::IndexDeleter::operator()(SpatialIndex* index) const { delete index; }

CPolyLine::SpatialIndex* CPolyLine::index_for_query(bool always) const {
    if (get_vertex_count() < kIndexMinVertices) return nullptr;
    if (!m_index) {
        if (!always && ++m_queries_since_change <= kQueriesBeforeIndex) return nullptr;
        m_index.reset(new SpatialIndex(m_vertices, m_closed));
    }
    return m_index->usable() ? m_index.get() : nullptr;
}

// Nearest vertex.

bool CPolyLine::vertex_admitted(int i, bool include_selected) const {
    const CPolyVertex& v = m_vertices[std::size_t(i)];
    if (!include_selected && v.selected) return false;
    const int last = get_last_index();
    return v.visible || (i < last && m_vertices[std::size_t(i + 1)].visible) ||
           (m_closed && i == last && m_vertices[0].visible);
}

int CPolyLine::nearest_vertex_scan(double x, double y, bool include_selected) const {
    int best = -1;
    double best_d2 = std::numeric_limits<double>::infinity();
    for (int i = 0; i < get_vertex_count(); ++i) {
        if (!vertex_admitted(i, include_selected)) continue;
        const CPolyVertex& v = m_vertices[std::size_t(i)];
        if (IsUndefinedPoint(v.point())) continue;
        const double dx = v.x - x, dy = v.y - y;
        const double d2 = dx * dx + dy * dy;
        if (d2 < best_d2) {
            best = i;
            best_d2 = d2;
        }
    }
    return best;
}

int CPolyLine::find_nearest_vertex(double x, double y, bool include_selected) const {
    if (IsUndefinedPoint({x, y})) return -1;
    SpatialIndex* index = index_for_query(false);
    if (!index) return nearest_vertex_scan(x, y, include_selected);
    int best = -1;
    double best_d2 = std::numeric_limits<double>::infinity();
    index->search_vertices(
        x, y,
        [&](int i) {
            if (!vertex_admitted(i, include_selected)) return;
            const CPolyVertex& v = m_vertices[std::size_t(i)];
            const double dx = v.x - x, dy = v.y - y;
            const double d2 = dx * dx + dy * dy;
            if (d2 < best_d2 || (d2 == best_d2 && i < best)) {
                best = i;
                best_d2 = d2;
            }
        },
        [&] { return best >= 0 ? std::sqrt(best_d2) : std::numeric_limits<double>::infinity(); });
    return best;
}

DPoint CPolyLine::get_nearest_point(double x, double y) const {
    const int i = find_nearest_vertex(x, y, true);
    return i < 0 ? UndefinedPoint() : get_vertex_point(i);
}

DPoint CPolyLine::get_nearest_point_in_view(GKT_ViewMapper* mapper, double x, double y) const {
    const bool include = mapper ? mapper->get_snap_state() != 0 : true;
    const int i = find_nearest_vertex(x, y, include);
    return i < 0 ? UndefinedPoint() : get_vertex_point(i);
}

// Segment search.

bool CPolyLine::segment_admitted(int i, bool include_selected) const {
    const CPolyVertex& end = m_vertices[std::size_t(i)];
    if (!end.visible) return false;
    return include_selected || (!end.selected && !m_vertices[std::size_t(i - 1)].selected);
}

int CPolyLine::search_segment(double x, double y, bool include_selected, SegmentFilter filter, double* distance) const {
    const int n = get_vertex_count();
    if (n < 2) return -1;
    int best = -1;
    double best_d = std::numeric_limits<double>::infinity();
    CSegmentProjection projection;
    projection.set_point(x, y);
    auto consider = [&](int end) {
        if (filter == SegmentFilter::search && !segment_admitted(end, include_selected)) return;
        projection.set_segment(get_vertex_point(end - 1), get_vertex_point(end));
        if (!projection.is_inside()) return;
        const double d = projection.get_distance();
        if (d < best_d || (d == best_d && end < best)) {
            best = end;
            best_d = d;
        }
    };
    SpatialIndex* index = IsUndefinedPoint({x, y}) ? nullptr : index_for_query(false);
    if (index) {
        index->search_segments(
            x, y, [&](int s) { consider(s + 1); }, [&] { return best_d; });
    } else {
        for (int i = 1; i < n; ++i) consider(i);
    }
    const CPolyVertex& first = m_vertices[0];
    const CPolyVertex& last = m_vertices[std::size_t(n - 1)];
    const bool closing_admitted = filter == SegmentFilter::none || (first.visible && !first.selected && !last.selected);
    if (m_closed && closing_admitted) {
        projection.set_segment(last.point(), first.point());
        if (projection.is_inside() && projection.get_distance() < best_d) {
            best = 0;
            best_d = projection.get_distance();
        }
    }
    if (distance && best >= 0) *distance = best_d;
    return best;
}

int CPolyLine::get_segment_index_at(double x, double y) const {
    return search_segment(x, y, true, SegmentFilter::search, nullptr);
}

bool CPolyLine::find_segment_at(double x, double y, int& index, DPoint& start, DPoint& end,
                                bool include_selected) const {
    const int i = search_segment(x, y, include_selected, SegmentFilter::search, nullptr);
    if (i < 0) return false;
    index = i;
    start = get_vertex_point(prev_vertex_index(i));
    end = get_vertex_point(i);
    return true;
}

DPoint CPolyLine::nearest_vertex_or_foot(double x, double y, bool include_selected, bool& at_vertex,
                                         int& index) const {
    const int vertex = find_nearest_vertex(x, y, include_selected);
    const int segment = search_segment(x, y, include_selected, SegmentFilter::search, nullptr);
    const DPoint p{x, y};
    auto d2 = [&](const DPoint& q) { return (q.x - p.x) * (q.x - p.x) + (q.y - p.y) * (q.y - p.y); };
    DPoint foot = UndefinedPoint();
    if (segment >= 0) {
        CSegmentProjection projection;
        projection.set_point(x, y);
        projection.set_segment(get_vertex_point(prev_vertex_index(segment)), get_vertex_point(segment));
        foot = projection.get_nearest();
    }
    const DPoint v = vertex >= 0 ? get_vertex_point(vertex) : UndefinedPoint();
    if (segment < 0 || (vertex >= 0 && d2(v) <= d2(foot))) {
        at_vertex = true;
        index = vertex;
        return v;
    }
    at_vertex = false;
    index = segment;
    return foot;
}

DPoint CPolyLine::get_nearest_on_segments(double x, double y, bool& at_vertex, int& index) const {
    return nearest_vertex_or_foot(x, y, true, at_vertex, index);
}

DPoint CPolyLine::get_nearest_on_segments_in_view(GKT_ViewMapper* mapper, double x, double y, bool& at_vertex,
                                                  int& index) const {
    const bool include = mapper ? mapper->get_snap_state() != 0 : true;
    return nearest_vertex_or_foot(x, y, include, at_vertex, index);
}

bool CPolyLine::hit_test(int mode, double x, double y, double& distance, bool& hit) {
    double d = 0.0;
    const int segment = search_segment(x, y, true, SegmentFilter::none, &d);
    if (segment < 0) {
        hit = false;
        return false;
    }
    distance = d;
    hit = true;
    if (mode == kHitTestDistanceOnly) return false;
    CSegmentProjection projection;
    projection.set_point(x, y);
    projection.set_segment(get_vertex_point(prev_vertex_index(segment)), get_vertex_point(segment));
    const DPoint foot = projection.get_nearest();
    CPolyVertex v;
    v.x = foot.x;
    v.y = foot.y;
    v.set_flag_word(kVertexFlagsFromPoint);
    v.data_index = -1;
    // After the segment's start: the closing segment starts at the last vertex.
    insert_vertex(segment == 0 ? get_vertex_count() : segment, v);
    return true;
}

// Containment.

namespace {

// What one edge of the even-odd walk does to a point: the shared rule of the
// scan and of the binned walk, so that both give the same answer.
enum class EdgeEffect { none, toggle, on_edge };

EdgeEffect edge_effect(const std::vector<CPolyVertex>& p, std::size_t count, std::size_t i, double px, double py,
                       int edge_mode) {
    const std::size_t end_index = i + 1 == count ? 0 : i + 1;
    const CPolyVertex& s = p[i];
    const CPolyVertex& e = p[end_index];
    if (edge_mode != kEdgeNoTest && IsPointOnSegmentXY(px, py, s.x, s.y, e.x, e.y, nullptr, 0.0)) {
        return EdgeEffect::on_edge;
    }
    if (py == e.y && e.x < px) {
        if (s.y == py) return s.x > px ? EdgeEffect::toggle : EdgeEffect::none;
        // The boundary passes the ray's height at this vertex only when it
        // leaves to the other side of py than it came from.
        std::size_t k = end_index;
        for (std::size_t step = 0; step < count; ++step) {
            k = k + 1 == count ? 0 : k + 1;
            const double ny = p[k].y;
            if (ny != py) {
                return (s.y < py && py < ny) || (s.y > py && py > ny) ? EdgeEffect::toggle : EdgeEffect::none;
            }
        }
        return EdgeEffect::none;
    }
    const CPolyVertex& a = s.y > e.y ? s : e;
    const CPolyVertex& b = s.y > e.y ? e : s;
    if (b.y < py && py < a.y) {
        const double xc = a.x - (a.x - b.x) * (a.y - py) / (a.y - b.y);
        if (xc < px) return EdgeEffect::toggle;
    }
    return EdgeEffect::none;
}

}  // namespace

bool CPolyLine::contains_scan(double x, double y, int edge_mode) const {
    std::size_t n = m_vertices.size();
    if (n >= 2 && m_vertices[0].point().is_equal(m_vertices[n - 1].point())) --n;
    if (n < 3) return false;
    bool inside = false;
    for (std::size_t i = 0; i < n; ++i) {
        const EdgeEffect effect = edge_effect(m_vertices, n, i, x, y, edge_mode);
        if (effect == EdgeEffect::on_edge) return edge_mode == kEdgeInside;
        if (effect == EdgeEffect::toggle) inside = !inside;
    }
    return inside;
}

bool CPolyLine::contains_point(GKT_Context*, double x, double y, bool edge_counts) const {
    if (!m_closed || get_vertex_count() < m_min_vertex_count) return false;
    const int edge_mode = edge_counts ? kEdgeInside : kEdgeOutside;
    SpatialIndex* index = index_for_query(false);
    if (!index || IsUndefinedPoint({x, y})) return contains_scan(x, y, edge_mode);
    std::size_t n = m_vertices.size();
    if (n >= 2 && m_vertices[0].point().is_equal(m_vertices[n - 1].point())) --n;
    if (n < 3) return false;
    const CellLists& bins = index->edge_bins(n);
    const std::size_t b = index->bin_of(y);
    bool inside = false;
    for (std::uint32_t k = bins.start[b]; k < bins.start[b + 1]; ++k) {
        const EdgeEffect effect = edge_effect(m_vertices, n, bins.items[k], x, y, edge_mode);
        if (effect == EdgeEffect::on_edge) return edge_mode == kEdgeInside;
        if (effect == EdgeEffect::toggle) inside = !inside;
    }
    return inside;
}

// Self-crossing.

bool CPolyLine::first_self_crossing(bool stop_at_any, DPoint* point) const {
    const int n = get_vertex_count();
    // Segment s runs from vertex s to s + 1, the closing one (s = n - 1) back to
    // 0. Segments that share a vertex never count as crossing: s and s + 1, and
    // on a closed polyline the closing segment with segment 0.
    const int segments = m_closed ? n : n - 1;
    auto adjacent = [&](int a, int b) { return b < a + 2 || (m_closed && a == 0 && b == n - 1); };
    auto start = [&](int s) { return get_vertex_point(s); };
    auto end = [&](int s) { return get_vertex_point(s + 1 == n ? 0 : s + 1); };
    CSegmentIntersection intersection;
    auto meet = [&](int a, int b) {
        intersection.set_first_segment(start(a), end(a));
        intersection.set_second_segment(start(b), end(b));
        return intersection.compute();
    };
    SpatialIndex* index = n >= kIndexMinVertices ? index_for_query(true) : nullptr;
    if (!index) {
        for (int a = 0; a < segments; ++a) {
            for (int b = a + 2; b < segments; ++b) {
                if (adjacent(a, b) || !meet(a, b)) continue;
                if (point) *point = intersection.get_point();
                return true;
            }
        }
        return false;
    }
    // The first pair in scan order among those that share a cell.
    const CellLists& cells = index->segments();
    int best_a = -1, best_b = -1;
    const std::size_t cell_count = cells.start.size() - 1;
    for (std::size_t c = 0; c < cell_count; ++c) {
        for (std::uint32_t i = cells.start[c]; i < cells.start[c + 1]; ++i) {
            for (std::uint32_t j = i + 1; j < cells.start[c + 1]; ++j) {
                int a = int(cells.items[i]);
                int b = int(cells.items[j]);
                if (a > b) std::swap(a, b);
                if (adjacent(a, b)) continue;
                if (best_a >= 0 && (a > best_a || (a == best_a && b >= best_b))) continue;
                if (!meet(a, b)) continue;
                if (stop_at_any) return true;
                best_a = a;
                best_b = b;
            }
        }
    }
    if (best_a < 0) return false;
    if (point) {
        meet(best_a, best_b);
        *point = intersection.get_point();
    }
    return true;
}

bool CPolyLine::crosses_itself() const {
    if (get_vertex_count() <= 3) return false;
    return first_self_crossing(true, nullptr);
}

bool CPolyLine::find_self_crossing(DPoint& point) const {
    if (get_vertex_count() <= 3) return false;
    return first_self_crossing(false, &point);
}
