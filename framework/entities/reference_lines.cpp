/*
 * Gathers world points and lines, stretches them into construction lines across the window and
 * finds where those cross, so that a position can be snapped to a crossing or a line. add_point
 * and add_line only collect; rebuild, which draw runs before it paints, derives construction_ and
 * then crossings_ from them. nearest_point reads crossings_ and nearest_intersection reads
 * construction_, so both answer for the last rebuild and not for points added since. The geometry
 * is held in world units and converted to device pixels while painting.
 */
#include "framework/entities/reference_lines.h"

#include <cfloat>

#include "framework/core/geometry.h"
#include "framework/entities/pick_query.h"
#include "framework/entities/segment_calculators.h"
#include "framework/entities/view_mapper.h"
#include "plat/gdi.h"
#include "plat/window.h"

namespace {

constexpr double kUndefinedFloat = 3.4028235e38;
constexpr plat::Colour kConstructionColour = 0x0000FF;
constexpr int kPlusArm = 3;

// Written as a negated range test so that NaN counts as undefined too: both comparisons fail for
// it. DBL_MAX, the answer for no result, lies above the limit and is caught as well.
bool is_undefined(double v) { return !(v < kUndefinedFloat && v > -kUndefinedFloat); }

double squared_distance(const DPoint& a, const DPoint& b) {
    const double dx = a.x - b.x;
    const double dy = a.y - b.y;
    return dx * dx + dy * dy;
}

}  // namespace

GKT_ReferenceLines::GKT_ReferenceLines() = default;

bool GKT_ReferenceLines::add_point(double x, double y) {
    if (x >= kUndefinedFloat || y >= kUndefinedFloat) return true;
    // Resting on a point again adds nothing: its lines are there.
    for (const DPoint& p : points_)
        if (p.x == x && p.y == y) return true;
    points_.push_back({x, y});
    return true;
}

bool GKT_ReferenceLines::add_line(double x1, double y1, double x2, double y2) {
    if (x1 >= kUndefinedFloat || y1 >= kUndefinedFloat || x2 >= kUndefinedFloat ||
        y2 >= kUndefinedFloat)
        return true;
    // The ends are compared in order, so the same line given from its other end is stored a second
    // time.
    for (const Segment& line : lines_)
        if (line.start.x == x1 && line.start.y == y1 && line.end.x == x2 && line.end.y == y2) return true;
    lines_.push_back({{x1, y1}, {x2, y2}});
    return true;
}

void GKT_ReferenceLines::clear() {
    points_.clear();
    lines_.clear();
}

bool GKT_ReferenceLines::set_enabled(bool flag) {
    const bool old = enabled_;
    enabled_ = flag;
    return old;
}

void GKT_ReferenceLines::rebuild(const GKT_ViewMapper& mapper, const plat::Rect& client) {
    construction_.clear();
    crossings_.clear();
    const DPoint c1 = mapper.device_to_world(client.left, client.top);
    const DPoint c2 = mapper.device_to_world(client.right, client.bottom);

    for (const DPoint& p : points_) {
        construction_.push_back({{p.x, c1.y}, {p.x, c2.y}});
        construction_.push_back({{c1.x, p.y}, {c2.x, p.y}});
    }

    const Segment edges[4] = {
        {{c1.x, c1.y}, {c2.x, c1.y}},
        {{c2.x, c1.y}, {c2.x, c2.y}},
        {{c2.x, c2.y}, {c1.x, c2.y}},
        {{c1.x, c2.y}, {c1.x, c1.y}},
    };
    CSegmentIntersection meet;
    for (const Segment& line : lines_) {
        meet.set_second_segment(line.start, line.end);
        for (const Segment& edge : edges) {
            meet.set_first_segment(edge.start, edge.end);
            // The edge is the first segment, so t runs along the edge. Code 1 is skipped because
            // the line itself already reaches that edge and needs no extension.
            int code = 0;
            double t = DBL_MAX;
            meet.compute(&code, &t);
            // Code 2 with the crossing on the edge: the line's extension meets the window.
            if (code != kLinesMeetOutside || !(t >= 0.0 && t <= 1.0)) continue;
            const DPoint at = meet.get_point();
            // Joins the crossing to the closer end, so the line itself is not drawn over. For
            // (2,5) to (4,5) in a window from 0 to 10, the left edge meets at (0,5), with squared
            // distances 4 and 16, and gets the start; the right edge meets at (10,5), with 64 and
            // 36, and gets the end.
            const DPoint& end = squared_distance(at, line.start) < squared_distance(at, line.end)
                                    ? line.start
                                    : line.end;
            construction_.push_back({at, end});
        }
    }

    // Tries each pair once. A point's own two cross-hair lines meet in the point, so even a single
    // point inside the window gives one crossing.
    for (std::size_t i = 1; i < construction_.size(); ++i) {
        meet.set_first_segment(construction_[i].start, construction_[i].end);
        for (std::size_t j = i; j-- > 0;) {
            meet.set_second_segment(construction_[j].start, construction_[j].end);
            if (meet.compute()) crossings_.push_back(meet.get_point());
        }
    }
}

int GKT_ReferenceLines::draw(plat::Dc& dc, GKT_ViewMapper& mapper) {
    plat::Wnd* window = mapper.get_window();
    if (!window) return 0;
    rebuild(mapper, window->GetClientRect());

    const int old_mode = dc.SetBkMode(plat::TRANSPARENT);
    const plat::Pen old_pen = dc.SelectObject(plat::Pen{plat::PS_DOT, 1, kConstructionColour});
    for (const Segment& line : construction_) {
        dc.MoveTo(mapper.world_to_device(line.start));
        dc.LineTo(mapper.world_to_device(line.end));
    }
    dc.SelectObject(plat::Pen{plat::PS_SOLID, 1, 0});
    for (const DPoint& c : crossings_) {
        const plat::Point p = mapper.world_to_device(c);
        dc.MoveTo(p.x - kPlusArm, p.y);
        // LineTo leaves out its last pixel, hence the extra 1: with p.x at 100 the arm covers 97
        // to 103.
        dc.LineTo(p.x + kPlusArm + 1, p.y);
        dc.MoveTo(p.x, p.y + kPlusArm);
        dc.LineTo(p.x, p.y - kPlusArm - 1);
    }
    dc.SelectObject(old_pen);
    dc.SetBkMode(old_mode);
    return 1;
}

DPoint GKT_ReferenceLines::nearest_point(double x, double y) const {
    DPoint best{DBL_MAX, DBL_MAX};
    if (is_undefined(x) || is_undefined(y)) return best;
    double best_d2 = DBL_MAX;
    bool found = false;
    for (const DPoint& c : crossings_) {
        if (is_undefined(c.x) || is_undefined(c.y)) continue;
        const double d2 = squared_distance(c, {x, y});
        // found lets the first crossing in even when its squared distance overflows to infinity,
        // which is not below DBL_MAX. On a tie the earlier crossing stays.
        if (!found || d2 < best_d2) {
            best = c;
            best_d2 = d2;
            found = true;
        }
    }
    return best;
}

DPoint GKT_ReferenceLines::nearest_intersection(const DPoint& point, DPoint& start, DPoint& end,
                                                const GKT_PickQuery* query) const {
    const Segment* best = nullptr;
    DPoint foot{DBL_MAX, DBL_MAX};
    double best_distance = 0.0;
    CSegmentProjection projection;
    projection.set_point(point);
    for (const Segment& line : construction_) {
        projection.set_segment(line.start, line.end);
        if (!projection.is_inside()) continue;
        const double d = projection.get_distance();
        if (!best || d < best_distance) {
            best = &line;
            best_distance = d;
            foot = projection.get_nearest();
        }
    }
    if (!best) return foot;
    if (query && query->has_distance_limit()) {
        // Exact comparison works for the cross-hair lines, as rebuild copies one coordinate into
        // both ends.
        const bool horizontal = best->start.y == best->end.y;
        const bool vertical = best->start.x == best->end.x;
        query->round_point(foot, horizontal, vertical);
    }
    start = best->start;
    end = best->end;
    return foot;
}
