#pragma once

#include <cmath>

#include "framework/core/dpoint.h"

// Orientation and in-circle tests whose sign is always right for the doubles
// given: a floating-point evaluation answers when its error bound proves the
// sign, and exact arithmetic on expansions (sums of non-overlapping doubles)
// decides the rest. Results are reproducible only where fused multiply-add
// contraction is off, as in this library and in the filters below.
namespace robust_predicates {

namespace detail {

constexpr double kEpsilon = 0x1p-53;  // half an ulp of 1
constexpr double kOrientBoundA = (3.0 + 16.0 * kEpsilon) * kEpsilon;
constexpr double kInCircleBoundA = (10.0 + 96.0 * kEpsilon) * kEpsilon;

// The stages after the first filter; detsum and permanent as the filters
// computed them.
double OrientSlow(const DPoint& a, const DPoint& b, const DPoint& c, double detsum);
double InCircleSlow(const DPoint& a, const DPoint& b, const DPoint& c, const DPoint& d);

}  // namespace detail

// Positive when a, b, c turn counter-clockwise, negative when clockwise, 0
// when they lie on one line; the magnitude approximates twice the area.
inline double Orient2d(const DPoint& a, const DPoint& b, const DPoint& c) {
#if defined(__clang__)
#pragma clang fp contract(off)
#endif
    const double left = (a.x - c.x) * (b.y - c.y);
    const double right = (a.y - c.y) * (b.x - c.x);
    const double det = left - right;
    double detsum;
    if (left > 0.0) {
        if (right <= 0.0) return det;
        detsum = left + right;
    } else if (left < 0.0) {
        if (right >= 0.0) return det;
        detsum = -left - right;
    } else {
        return det;
    }
    const double bound = detail::kOrientBoundA * detsum;
    if (det >= bound || -det >= bound) return det;
    return detail::OrientSlow(a, b, c, detsum);
}

// For a, b, c counter-clockwise: positive when d lies inside their circle,
// negative when outside, 0 on it (the sign flips for clockwise a, b, c).
inline double InCircle(const DPoint& a, const DPoint& b, const DPoint& c, const DPoint& d) {
#if defined(__clang__)
#pragma clang fp contract(off)
#endif
    const double adx = a.x - d.x, bdx = b.x - d.x, cdx = c.x - d.x;
    const double ady = a.y - d.y, bdy = b.y - d.y, cdy = c.y - d.y;
    const double bdxcdy = bdx * cdy, cdxbdy = cdx * bdy;
    const double alift = adx * adx + ady * ady;
    const double cdxady = cdx * ady, adxcdy = adx * cdy;
    const double blift = bdx * bdx + bdy * bdy;
    const double adxbdy = adx * bdy, bdxady = bdx * ady;
    const double clift = cdx * cdx + cdy * cdy;
    const double det = alift * (bdxcdy - cdxbdy) + blift * (cdxady - adxcdy) + clift * (adxbdy - bdxady);
    const double permanent = (std::fabs(bdxcdy) + std::fabs(cdxbdy)) * alift +
                             (std::fabs(cdxady) + std::fabs(adxcdy)) * blift +
                             (std::fabs(adxbdy) + std::fabs(bdxady)) * clift;
    const double bound = detail::kInCircleBoundA * permanent;
    if (det > bound || -det > bound) return det;
    return detail::InCircleSlow(a, b, c, d);
}

}  // namespace robust_predicates
