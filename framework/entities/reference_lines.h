#pragma once

#include <vector>

#include "framework/core/dpoint.h"
#include "plat/types.h"

class GKT_PickQuery;
class GKT_ViewMapper;
namespace plat {
class Dc;
}

// The reference points and lines that object-snap tracking gathers. Each draw
// turns them into construction lines across the window (a cross-hair through
// every point, every line extended from its ends to the window's edges) and
// their crossings, from which the snapping takes its points.
class GKT_ReferenceLines {
public:
    struct Segment {
        DPoint start;
        DPoint end;
    };

    GKT_ReferenceLines();

    // Both answer true; a coordinate of 3.4028235e38 or more is ignored.
    bool add_point(double x, double y);
    bool add_line(double x1, double y1, double x2, double y2);
    // Empties the points and lines; the construction lines and crossings stay
    // until the next draw.
    void clear();

    // Answers the old flag.
    bool set_enabled(bool flag);
    bool is_enabled() const { return enabled_; }
    void set_setting(int value) { setting_ = value; }
    int get_setting() const { return setting_; }

    // Rebuilds for the window's client rectangle and draws the construction
    // lines dotted red and a black plus at every crossing. 0, with nothing
    // drawn or rebuilt, when the mapper has no window; 1 otherwise.
    int draw(plat::Dc& dc, GKT_ViewMapper& mapper);
    // The rebuild of draw, for the device rectangle of the window.
    void rebuild(const GKT_ViewMapper& mapper, const plat::Rect& client);

    // The crossing of the last draw nearest to (x, y); undefined when none.
    DPoint nearest_point(double x, double y) const;
    // The foot of the perpendicular from the point on the nearest construction
    // line whose foot lies inside it; start and end get that line. A query with
    // its rounding flag rounds the foot's x on a horizontal line and its y on a
    // vertical one. Undefined (start and end untouched) when no line qualifies.
    DPoint nearest_intersection(const DPoint& point, DPoint& start, DPoint& end,
                                const GKT_PickQuery* query) const;

    const std::vector<DPoint>& points() const { return points_; }
    const std::vector<Segment>& lines() const { return lines_; }
    const std::vector<Segment>& construction_lines() const { return construction_; }
    const std::vector<DPoint>& crossings() const { return crossings_; }

private:
    std::vector<DPoint> points_;
    std::vector<Segment> lines_;
    std::vector<Segment> construction_;
    std::vector<DPoint> crossings_;
    bool enabled_ = false;
    int setting_ = 20;
};
