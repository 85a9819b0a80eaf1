#pragma once

#include "framework/core/dpoint.h"

// Orientation and in-circle tests whose sign is always right for the doubles
// given: a floating-point evaluation answers when its error bound proves the
// sign, and exact arithmetic on expansions (sums of non-overlapping doubles)
// decides the rest. Results are reproducible only where fused multiply-add
// contraction is off, as in this library.
namespace robust_predicates {

// Positive when a, b, c turn counter-clockwise, negative when clockwise, 0
// when they lie on one line; the magnitude approximates twice the area.
double Orient2d(const DPoint& a, const DPoint& b, const DPoint& c);

// For a, b, c counter-clockwise: positive when d lies inside their circle,
// negative when outside, 0 on it (the sign flips for clockwise a, b, c).
double InCircle(const DPoint& a, const DPoint& b, const DPoint& c, const DPoint& d);

}  // namespace robust_predicates
