/*
 * Finds where two segments meet, and which point of a segment lies nearest to a given point. The
 * intersection is explicit: set both segments, call compute, then read the point, which does not
 * follow later changes of the segments. The projection is lazy: its setters mark the result stale
 * and the next getter works it out, so they may be called in any order.
 */
#include "framework/entities/segment_calculators.h"

#include <cfloat>
#include <cmath>

#include "framework/core/geometry.h"

CSegmentIntersection::CSegmentIntersection() : x_(DBL_MAX), y_(DBL_MAX) {
    for (int i = 0; i < 4; ++i) a_[i] = b_[i] = DBL_MAX;
}

void CSegmentIntersection::set_first_segment(double x1, double y1, double x2, double y2) {
    a_[0] = x1;
    a_[1] = y1;
    a_[2] = x2;
    a_[3] = y2;
}

void CSegmentIntersection::set_first_segment(const DPoint& a, const DPoint& b) {
    set_first_segment(a.x, a.y, b.x, b.y);
}

void CSegmentIntersection::set_second_segment(double x1, double y1, double x2, double y2) {
    b_[0] = x1;
    b_[1] = y1;
    b_[2] = x2;
    b_[3] = y2;
}

void CSegmentIntersection::set_second_segment(const DPoint& a, const DPoint& b) {
    set_second_segment(a.x, a.y, b.x, b.y);
}

bool CSegmentIntersection::compute(int* code, double* t) {
    double xi = DBL_MAX;
    double yi = DBL_MAX;
    double param = DBL_MAX;
    const int c = IntersectLines(a_[0], a_[1], a_[2], a_[3], b_[0], b_[1], b_[2], b_[3], xi, yi,
                                 param, 0.0);
    // Parallel lines leave the outputs alone: no stale point of an earlier pair survives.
    x_ = xi;
    y_ = yi;
    // Code 2 also leaves a point in x_ and y_, which is how lines can be extended; a caller that
    // wants a real crossing must test the result.
    valid_ = c == kLinesMeetOnBoth;
    if (code) *code = c;
    if (t) *t = param;
    return valid_;
}

CSegmentProjection::CSegmentProjection() = default;

void CSegmentProjection::set_segment(double x1, double y1, double x2, double y2) {
    a_ = {x1, y1};
    b_ = {x2, y2};
    stale_ = true;
}

void CSegmentProjection::set_segment(const DPoint& a, const DPoint& b) {
    set_segment(a.x, a.y, b.x, b.y);
}

void CSegmentProjection::set_point(double x, double y) {
    p_ = {x, y};
    stale_ = true;
}

double CSegmentProjection::get_distance() const {
    update();
    return distance_;
}

DPoint CSegmentProjection::get_nearest() const {
    update();
    return nearest_;
}

int CSegmentProjection::get_status() const {
    update();
    return status_;
}

void CSegmentProjection::update() const {
    if (!stale_) return;
    stale_ = false;
    const double bx = p_.x - b_.x;
    const double by = p_.y - b_.y;
    // Caught first because the unit vector below divides by the length.
    if (a_.x == b_.x && a_.y == b_.y) {
        distance_ = std::sqrt(bx * bx + by * by);
        nearest_ = b_;
        status_ = kAtStart;
        return;
    }
    const double ex = b_.x - a_.x;
    const double ey = b_.y - a_.y;
    const double length = std::sqrt(ex * ex + ey * ey);
    const double ax = p_.x - a_.x;
    const double ay = p_.y - a_.y;
    // Signed distance of the foot from a_ along the segment. For (0,0) to (10,0) and the point
    // (3,4), s is 3, the distance is sqrt(9 + 16 - 9) = 4 and the nearest point is (3,0).
    const double s = (ex / length) * ax + (ey / length) * ay;
    if (s > 0.0 && s >= length) {
        distance_ = std::sqrt(bx * bx + by * by);
        nearest_ = b_;
        status_ = kBeyondEnd;
    } else if (s > 0.0 && s < length) {
        // Rounding can leave a tiny negative number for a point on the line; fabs keeps sqrt from
        // giving NaN.
        distance_ = std::sqrt(std::fabs(ax * ax + ay * ay - s * s));
        nearest_ = {a_.x + ex * s / length, a_.y + ey * s / length};
        status_ = kInside;
    } else {
        // Also taken when s is 0, so a foot exactly on the start does not count as inside.
        distance_ = std::sqrt(ax * ax + ay * ay);
        nearest_ = a_;
        status_ = kAtStart;
    }
}
