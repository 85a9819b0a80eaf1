#pragma once

#include <cmath>

// A point of two doubles in world units.
struct DPoint {
    double x = 0.0;
    double y = 0.0;

    // Equal when both differences are below twice max(1e-9, 1e-9 x the largest
    // absolute coordinate of the two points): the one equality used everywhere.
    bool is_equal(const DPoint& other) const {
        double m = std::fabs(x);
        const double ay = std::fabs(y);
        const double bx = std::fabs(other.x);
        const double by = std::fabs(other.y);
        if (ay > m) m = ay;
        if (bx > m) m = bx;
        if (by > m) m = by;
        double tol = 1e-9 * m;
        if (!(tol > 1e-9)) tol = 1e-9;
        return std::fabs(x - other.x) < 2.0 * tol && std::fabs(y - other.y) < 2.0 * tol;
    }
};
