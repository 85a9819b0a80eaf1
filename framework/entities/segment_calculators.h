#pragma once

#include "framework/core/dpoint.h"

// The intersection of two segments, each held as four doubles. The segments
// and the point are undefined (largest double) until set and computed.
class CSegmentIntersection {
public:
    CSegmentIntersection();

    void set_first_segment(double x1, double y1, double x2, double y2);
    void set_first_segment(const DPoint& a, const DPoint& b);
    void set_second_segment(double x1, double y1, double x2, double y2);
    void set_second_segment(const DPoint& a, const DPoint& b);

    // Intersects the two lines. code (when wanted) gets the code of
    // IntersectLines: 0 parallel, 1 the point lies on both segments, 2 outside
    // one of them; t (when wanted) the parameter along the first segment, the
    // largest double for parallel lines. True only for code 1.
    bool compute(int* code = nullptr, double* t = nullptr);

    bool is_valid() const { return valid_; }
    // The point of the last compute; undefined after parallel lines.
    DPoint get_point() const { return {x_, y_}; }
    double get_x() const { return x_; }
    double get_y() const { return y_; }

private:
    double a_[4];
    double b_[4];
    double x_;
    double y_;
    bool valid_ = false;
};

// The nearest point of a segment to a point, recomputed on the first read
// after a change.
class CSegmentProjection {
public:
    // Where the nearest point lies.
    enum Status : int { kAtStart = 1, kInside = 2, kBeyondEnd = 3 };

    CSegmentProjection();

    void set_segment(double x1, double y1, double x2, double y2);
    void set_segment(const DPoint& a, const DPoint& b);
    void set_point(double x, double y);
    void set_point(const DPoint& p) { set_point(p.x, p.y); }

    double get_distance() const;
    DPoint get_nearest() const;
    int get_status() const;
    // The foot of the perpendicular lies strictly inside the segment.
    bool is_inside() const { return get_status() == kInside; }

private:
    void update() const;

    DPoint a_;
    DPoint b_;
    DPoint p_;
    mutable double distance_ = 0.0;
    mutable DPoint nearest_;
    mutable int status_ = kAtStart;
    mutable bool stale_ = true;
};
