/*
 * Builds circular arcs as runs of points, with one routine doing the real work: ArcThrough3Points
 * solves for the centre, decides the sense of travel and appends rotated copies of the start
 * point. The forms given by angles, bulge, centre or sweep first work out a point in the middle of
 * the arc and then hand three points to it. Clockwise arcs about a known centre are built
 * counter-clockwise from the other end and the list is reversed. The segment-length forms run
 * their arc once to measure it and usually again with the step count found. Nothing is kept
 * between calls; the caller's list is the only output.
 */
#include "framework/core/circle_arc.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "framework/core/geometry.h"
#include "framework/core/point_list.h"
#include "framework/core/polygon.h"

namespace {

constexpr double kTwoPi = 6.283185307179586;
constexpr double kPi = 3.141592653589793;

double largest_abs(double a, double b, double c, double d, double e, double f) {
    double m = std::fabs(a);
    for (double v : {b, c, d, e, f}) m = std::max(m, std::fabs(v));
    return m;
}

// The centre of the circle through three points from the two chord bisector
// equations; false when they are parallel within tol (collinear points). The
// equations are set up relative to the first point: the squares of
// coordinates near 10^6 would leave too few digits for their differences.
// cx, cy: the centre relative to the first point.
bool solve_centre(double x1, double y1, double x2, double y2, double x3, double y3, double tol,
                  double& cx, double& cy) {
    // For (0,0), (2,0), (0,2) this gives a1 = -4, b1 = 0, a2 = 4, b2 = -4, c1 = -4, c2 = 0, so det
    // = -16 and the centre is (1,1).
    const double u2 = x2 - x1;
    const double v2 = y2 - y1;
    const double u3 = x3 - x1;
    const double v3 = y3 - y1;
    const double a1 = -2.0 * u2;
    const double b1 = -2.0 * v2;
    const double a2 = 2.0 * (u2 - u3);
    const double b2 = 2.0 * (v2 - v3);
    const double c1 = -(v2 * v2 + u2 * u2);
    const double c2 = (v2 * v2 - v3 * v3) + (u2 * u2 - u3 * u3);
    const double det = a2 * b1 - b2 * a1;
    // The negated test also refuses a NaN determinant, which a plain "<= tol" would let through.
    if (!(std::fabs(det) > tol)) return false;
    cy = (c1 * a2 - c2 * a1) / det;
    // A vertical first chord cannot give x from its own equation; both
    // equations together always can once the points are not collinear.
    cx = std::fabs(a1) > tol ? (c1 - cy * b1) / a1 : (c2 * b1 - c1 * b2) / det;
    return true;
}

DPoint offset(const DPoint& c, double x, double y) { return DPoint{c.x + x, c.y + y}; }

// Deliberately without tolerance: points that merely lie close together are treated as distinct.
bool exactly_equal(const DPoint& a, const DPoint& b) { return a.x == b.x && a.y == b.y; }

// start, then n points rotated about the centre by i * sweep / n.
void circle_run(const DPoint& start, const DPoint& centre, double sweep, int n, CPointList& out) {
    out.set_expected_count(static_cast<std::size_t>(n) + 1);
    out.append(start);
    const double step = sweep / n;
    // Each point is rotated from the original start vector, not from the previous point, so
    // rounding does not build up along the run.
    for (int i = 1; i <= n; ++i) {
        double x, y;
        RotateVector(start.x - centre.x, start.y - centre.y, i * step, x, y);
        out.append(offset(centre, x, y));
    }
}

// m equal steps from a to b, the last being b itself; a is not appended.
void straight_steps(const DPoint& a, const DPoint& b, int m, CPointList& out) {
    for (int k = 1; k < m; ++k) {
        const double f = static_cast<double>(k) / m;
        out.append(DPoint{a.x + f * (b.x - a.x), a.y + f * (b.y - a.y)});
    }
    out.append(b);
}

// Whole turns added while negative; huge and non-finite values are not walked.
void raise_to_non_negative(double& angle) {
    if (!std::isfinite(angle)) return;
    // Beyond 64 turns fmod removes the whole turns at once. For a huge value adding 360 would no
    // longer change the double and the loop below would never end. fmod keeps the sign, so the
    // loop still has to lift the remainder.
    if (angle < -64.0 * 360.0) angle = std::fmod(angle, 360.0);
    while (angle < 0.0) angle += 360.0;
}

// Negative angles pass unchanged; exactly 360 becomes 0.
void lower_below_full_turn(double& angle) {
    if (!std::isfinite(angle)) return;
    if (angle > 64.0 * 360.0) angle = std::fmod(angle, 360.0);
    while (angle >= 360.0) angle -= 360.0;
}

void reverse(CPointList& list) { std::reverse(list.begin(), list.end()); }

// make(n) must refill out with an n-step arc. The 20-step trial supplies the length: a half circle
// of radius 10 measures about 31.4, so a segment length of 5 gives 6.28 and thus 6 steps.
template <class MakeArc>
void by_segment_length(double segmentLength, CPointList& out, MakeArc make) {
    make(20);
    if (!(segmentLength > 0.0) || !std::isfinite(segmentLength)) return;
    const double steps = PolylineLength(out, false) / segmentLength;
    int n = 2;
    // The cap is tested before the cast, because converting a double outside the range of int is
    // undefined.
    if (steps >= kMaxArcSteps) {
        n = kMaxArcSteps;
    } else if (steps > 2.0) {
        n = static_cast<int>(steps);
    }
    out.remove_all();
    make(n);
}

}  // namespace

bool CircleFrom3Points(double x1, double y1, double x2, double y2, double x3, double y3,
                       double& cx, double& cy, double& radius) {
    cx = 0.0;
    cy = 0.0;
    radius = 0.0;
    // The tolerance grows with the coordinates: values up to 1000 give 1e-6, while values of 1 or
    // less stay at the floor of 1e-9.
    double tol = 1e-9 * largest_abs(x1, y1, x2, y2, x3, y3);
    if (!(tol > 1e-9)) tol = 1e-9;
    double x, y;
    if (!solve_centre(x1, y1, x2, y2, x3, y3, tol, x, y)) return false;
    cx = x1 + x;
    cy = y1 + y;
    // The solved centre is relative to the first point, so its length is already the radius.
    radius = std::sqrt(x * x + y * y);
    return true;
}

bool ArcCenterFrom3Points(const DPoint& p1, const DPoint& p2, const DPoint& p3, DPoint& centre,
                          bool reversed) {
    // The centre is cleared before the points are read, so it must not be the same object as one
    // of them.
    centre = DPoint{0.0, 0.0};
    DPoint a = p1;
    DPoint c = p3;
    if (reversed) std::swap(a, c);
    const double tol = 1e-9 * largest_abs(a.x, a.y, p2.x, p2.y, c.x, c.y);
    double x, y;
    if (!solve_centre(a.x, a.y, p2.x, p2.y, c.x, c.y, tol, x, y)) return false;
    centre = DPoint{a.x + x, a.y + y};
    return true;
}

void ArcThrough3Points(const DPoint& start, const DPoint& middle, const DPoint& end, int n,
                       CPointList& out) {
    out.remove_all();
    if (n <= 0) n = 20;

    DPoint c;
    // Swapping the ends describes the same circle, so the second try matters only where rounding
    // near the tolerance made the first one fail.
    if (ArcCenterFrom3Points(start, middle, end, c, false) ||
        ArcCenterFrom3Points(start, middle, end, c, true)) {
        // Angles are in radians here, to match kTwoPi. The middle and end angles are raised by a
        // turn where needed to get a0 < l1 < l2 within one turn. With start, middle and end at 90,
        // 0 and 270 degrees they become 90, 360 and 630, which spans 540, so the clockwise branch
        // takes over with 90, 0 and -90.
        const double a0 = VectorAngle(DPoint{start.x - c.x, start.y - c.y}, 1);
        const double a1 = VectorAngle(DPoint{middle.x - c.x, middle.y - c.y}, 1);
        const double a2 = VectorAngle(DPoint{end.x - c.x, end.y - c.y}, 1);
        double l1 = a1;
        double l2 = a2;
        if (l1 < a0) l1 += kTwoPi;
        if (l2 < l1) l2 += kTwoPi;
        if (!(a0 < l1 && l1 < l2 && l2 - a0 < kTwoPi)) {
            // The middle point is not passed counter-clockwise: run clockwise.
            l1 = a1;
            l2 = a2;
            if (l1 > a0) l1 -= kTwoPi;
            if (l2 > l1) l2 -= kTwoPi;
        }
        // Negative for a clockwise run, which makes the same loop serve both senses.
        const double step = (l2 - a0) / n;
        out.set_expected_count(static_cast<std::size_t>(n) + 2);
        out.append(start);
        for (int i = 1; i <= n; ++i) {
            double x, y;
            RotateVector(start.x - c.x, start.y - c.y, i * step, x, y);
            out.append(offset(c, x, y));
        }
        out.append(end);
        return;
    }

    // Coinciding points make the determinant zero, so they arrive here together with distinct
    // points on a line. These branches append fewer points than the n + 2 of a true arc.
    const bool startMiddle = exactly_equal(start, middle);
    const bool startEnd = exactly_equal(start, end);
    const bool middleEnd = exactly_equal(middle, end);
    if (startMiddle && startEnd && middleEnd) {
        out.append(start);
    } else if (middleEnd) {
        circle_run(start, DPoint{(start.x + middle.x) / 2, (start.y + middle.y) / 2}, kPi, n, out);
    } else if (startEnd) {
        circle_run(start, DPoint{(start.x + middle.x) / 2, (start.y + middle.y) / 2}, kTwoPi, n,
                   out);
    } else if (startMiddle) {
        circle_run(end, DPoint{(start.x + end.x) / 2, (start.y + end.y) / 2}, kPi, n, out);
    } else {
        // The steps are shared between the two legs, at least one each. An n of 5 gives m = 2 and
        // five points, with the middle point appearing once.
        const int m = std::max(1, n / 2);
        out.set_expected_count(2 * static_cast<std::size_t>(m) + 1);
        out.append(start);
        straight_steps(start, middle, m, out);
        straight_steps(middle, end, m, out);
    }
}

void ArcFromCenterRadiusAngles(const DPoint& centre, double radius, double startAngle,
                               double endAngle, int n, CPointList& out) {
    double d = endAngle - startAngle;
    double middleAngle;
    // With equal angles the middle goes opposite the start. Start and end then coincide, no centre
    // can be solved, and ArcThrough3Points draws the full circle over that diameter.
    if (std::fabs(d) < 1e-9) {
        middleAngle = startAngle + 180.0;
    } else {
        // From 350 to 10 degrees the difference -340 becomes 20 and the middle angle 360, which is
        // then lowered to 0.
        raise_to_non_negative(d);
        middleAngle = startAngle + d / 2.0;
    }
    lower_below_full_turn(middleAngle);

    const DPoint onCircle{centre.x + radius, centre.y};
    DPoint a = onCircle;
    DPoint b = onCircle;
    DPoint e = onCircle;
    RotatePoint(a, startAngle, centre.x, centre.y, 0);
    RotatePoint(b, middleAngle, centre.x, centre.y, 0);
    RotatePoint(e, endAngle, centre.x, centre.y, 0);
    ArcThrough3Points(a, b, e, n, out);
}

void ArcFromBulge(const DPoint& start, const DPoint& end, double bulge, int n, CPointList& out) {
    const double dx = end.x - start.x;
    const double dy = end.y - start.y;
    // Half the chord times the bulge is the height of the arc over its chord. From (0,0) to (2,0)
    // with bulge 1 the height is 1 and the normal (0,-1), so the middle is (1,-1) and the arc runs
    // counter-clockwise below the chord. A zero bulge leaves the middle on the chord, which gives
    // a straight run.
    const double sagitta = std::sqrt(dx * dx + dy * dy) * std::fabs(bulge) / 2.0;
    const double sign = bulge > 0.0 ? 1.0 : -1.0;
    double nx = sign * dy;
    double ny = -sign * dx;
    NormalizeVector2D(nx, ny);
    const DPoint middle{(start.x + end.x) / 2.0 + sagitta * nx, (start.y + end.y) / 2.0 + sagitta * ny};
    ArcThrough3Points(start, middle, end, n, out);
}

void ArcFromCenterAndEndpoints(const DPoint& start, const DPoint& end, const DPoint& centre, int n,
                               CPointList& out, bool counterClockwise) {
    // Only start sets the radius; end contributes just its direction. The points are recomputed
    // from radius and angle, so the run meets start only up to rounding.
    const double radius = Distance2D(centre.x, centre.y, start.x, start.y);
    const double a1 = VectorAngle(DPoint{start.x - centre.x, start.y - centre.y}, 0);
    const double a2 = VectorAngle(DPoint{end.x - centre.x, end.y - centre.y}, 0);
    if (counterClockwise) {
        ArcFromCenterRadiusAngles(centre, radius, a1, a2, n, out);
    } else {
        ArcFromCenterRadiusAngles(centre, radius, a2, a1, n, out);
        reverse(out);
    }
}

void ArcFromCenterStartSweep(const DPoint& start, const DPoint& centre, double sweep, int n,
                             CPointList& out) {
    const double radius = Distance2D(centre.x, centre.y, start.x, start.y);
    const double a0 = VectorAngle(DPoint{start.x - centre.x, start.y - centre.y}, 0);
    double a1 = a0 + sweep;
    NormalizeAngle(0, a1);
    // For a start at 90 degrees and a sweep of -60 the arc is built from 30 up to 90 and then
    // reversed, so the list still begins at start.
    if (sweep >= 0.0) {
        ArcFromCenterRadiusAngles(centre, radius, a0, a1, n, out);
    } else {
        ArcFromCenterRadiusAngles(centre, radius, a1, a0, n, out);
        reverse(out);
    }
}

void ArcThrough3PointsBySegmentLength(const DPoint& start, const DPoint& middle, const DPoint& end,
                                      double segmentLength, CPointList& out) {
    by_segment_length(segmentLength, out,
                      [&](int n) { ArcThrough3Points(start, middle, end, n, out); });
}

void ArcFromCenterAndEndpointsBySegmentLength(const DPoint& start, const DPoint& end,
                                              const DPoint& centre, double segmentLength,
                                              CPointList& out, bool counterClockwise) {
    by_segment_length(segmentLength, out, [&](int n) {
        ArcFromCenterAndEndpoints(start, end, centre, n, out, counterClockwise);
    });
}

void ArcFromCenterStartSweepBySegmentLength(const DPoint& start, const DPoint& centre,
                                            double sweep, double segmentLength, CPointList& out) {
    by_segment_length(segmentLength, out,
                      [&](int n) { ArcFromCenterStartSweep(start, centre, sweep, n, out); });
}
