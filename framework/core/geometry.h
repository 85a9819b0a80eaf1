#pragma once

#include <cmath>

#include "framework/core/dpoint.h"

class CPointList;

// Plane geometry on points and segments. Every comparison against a tolerance
// is strict unless noted; the tolerances are relative to the coordinates so
// that the same two points count as equal everywhere. Nothing here allocates
// or throws: results carry every failure.
//
// Out parameters that the caller may omit are pointers (null = not wanted).

// max(1e-9, 1e-9 x the largest absolute value of the four).
inline double RelativeTolerance4(double a, double b, double c, double d) {
    double m = std::fabs(a);
    const double fb = std::fabs(b);
    const double fc = std::fabs(c);
    const double fd = std::fabs(d);
    if (fb > m) m = fb;
    if (fc > m) m = fc;
    if (fd > m) m = fd;
    const double tol = 1e-9 * m;
    return tol > 1e-9 ? tol : 1e-9;
}

// max(1e-9, 1e-9 x the largest absolute coordinate of the points); 1e-9 when empty.
double PointsTolerance(const CPointList& points);

// A length tolerance for geometry of the given size (the larger side of its
// box) lying within magnitude of the origin: 1e-9 of the size, at least 1e-9,
// and never below a few units in the last place of coordinates that large.
// What is short against the model stays short wherever the model lies, so the
// same model tests alike at the origin and at map coordinates.
inline double SizeTolerance(double size, double magnitude) {
    const double by_size = 1e-9 * std::fabs(size);
    const double by_rounding = 16.0 * 2.220446049250313e-16 * std::fabs(magnitude);
    const double tol = by_size > by_rounding ? by_size : by_rounding;
    return tol > 1e-9 ? tol : 1e-9;
}

// The box of points added one at a time (non-finite ones left out), for
// the SizeTolerance of geometry gathered piece by piece.
class CSizeBox {
public:
    void Add(const DPoint& p) {
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) return;
        if (empty_) {
            min_x_ = max_x_ = p.x;
            min_y_ = max_y_ = p.y;
            empty_ = false;
            return;
        }
        min_x_ = p.x < min_x_ ? p.x : min_x_;
        max_x_ = p.x > max_x_ ? p.x : max_x_;
        min_y_ = p.y < min_y_ ? p.y : min_y_;
        max_y_ = p.y > max_y_ ? p.y : max_y_;
    }
    // SizeTolerance of the box's larger side and its largest coordinate.
    double Tolerance() const {
        const double w = max_x_ - min_x_, h = max_y_ - min_y_;
        const double mx = std::fabs(min_x_) > std::fabs(max_x_) ? std::fabs(min_x_) : std::fabs(max_x_);
        const double my = std::fabs(min_y_) > std::fabs(max_y_) ? std::fabs(min_y_) : std::fabs(max_y_);
        return SizeTolerance(w > h ? w : h, mx > my ? mx : my);
    }

private:
    bool empty_ = true;
    double min_x_ = 0.0, min_y_ = 0.0, max_x_ = 0.0, max_y_ = 0.0;
};

// |x1 - x2| < tol and |y1 - y2| < tol. A negative tol stands for the relative
// tolerance of the four values; a tol of exactly 0 never coincides.
inline bool CoordsCoincide(double x1, double y1, double x2, double y2, double tol) {
    if (tol < 0.0) tol = RelativeTolerance4(x1, y1, x2, y2);
    return std::fabs(x1 - x2) < tol && std::fabs(y1 - y2) < tol;
}

inline bool PointsCoincide(const DPoint& a, const DPoint& b, double tol) {
    return CoordsCoincide(a.x, a.y, b.x, b.y, tol);
}

// Whether (px, py) lies on the segment (x1, y1)-(x2, y2). tol 0 stands for
// 1e-7 x the largest absolute segment coordinate, with no lower bound. On
// success t (when wanted) gets the parameter along the segment, not clamped to
// [0, 1]; a segment shorter than tol both ways is a point test and leaves t alone.
bool IsPointOnSegmentXY(double px, double py, double x1, double y1, double x2, double y2,
                        double* t = nullptr, double tol = 0.0);
bool IsPointOnSegment(const DPoint& p, const DPoint& a, const DPoint& b, double* t = nullptr,
                      double tol = 0.0);

// Codes of IntersectLines.
constexpr int kLinesParallel = 0;
constexpr int kLinesMeetOnBoth = 1;
constexpr int kLinesMeetOutside = 2;

// Intersection of the lines through (x1, y1)-(x2, y2) and (x3, y3)-(x4, y4);
// t runs along the first segment, u along the second. tol 0 means the relative
// defaults. Parallel lines (0) leave every output untouched. An intersection
// at an end point snaps its parameter to exactly 0 or 1, and on code 1 the
// point is that end point bit for bit.
int IntersectLines(double x1, double y1, double x2, double y2, double x3, double y3, double x4,
                   double y4, double& xi, double& yi, double& t, double tol, double* u = nullptr);

// Codes of IntersectRayWithSegment.
constexpr int kRayParallel = 0;
constexpr int kRayAheadOnSegment = 1;
constexpr int kRayAheadOutside = 2;
constexpr int kRayBehindOnSegment = 3;
constexpr int kRayBehindOutside = 4;

// The line (x0, y0) + s (dx, dy) against the segment (x3, y3)-(x4, y4); u runs
// along the segment and is written whenever the result is not 0.
int IntersectRayWithSegment(double x0, double y0, double dx, double dy, double x3, double y3,
                            double x4, double y4, double& xi, double& yi, double& u, double tol);

// Mode 0: both parameters strictly inside (0, 1). Mode 1: one strictly inside
// and the other in [0, 1], so that a T counts but a shared end point does not.
// Other modes: false.
bool SegmentsCross(double x1, double y1, double x2, double y2, double x3, double y3, double x4,
                   double y4, int mode);

// Both parameters within [-1e-6, 1.0000001]; parallel and collinear segments never.
bool SegmentsIntersectLoose(double x1, double y1, double x2, double y2, double x3, double y3,
                            double x4, double y4);

// Collinear segments that share more than an end point.
bool SegmentsOverlap(const DPoint& a1, const DPoint& a2, const DPoint& b1, const DPoint& b2);

double Distance2D(double x1, double y1, double x2, double y2);

// Distance from (px, py) to the infinite line through the two points; the
// distance to the point when the two coincide.
double DistancePointToLine(double x1, double y1, double x2, double y2, double px, double py);

// Codes of DistancePointToSegment: where the nearest point lies.
constexpr int kNearestStart = 1;
constexpr int kNearestInterior = 2;
constexpr int kNearestEnd = 3;

int DistancePointToSegment(double x1, double y1, double x2, double y2, double px, double py,
                           double& distance, double& nearestX, double& nearestY);

// Cosine of the angle at (x2, y2); the largest double when an arm has no length.
double CosAngleAtVertex(double x1, double y1, double x2, double y2, double x3, double y3);

inline double CrossProduct2D(double a, double b, double c, double d) { return a * d - b * c; }
inline double DotProduct2D(double a, double b, double c, double d) { return a * c + b * d; }

void CrossProduct3D(double ax, double ay, double az, double bx, double by, double bz, double& cx,
                    double& cy, double& cz);
void CrossProduct3DVec(double ax, double ay, double az, double bx, double by, double bz,
                       double& cx, double& cy, double& cz);

// Rotates the point counter-clockwise about (cx, cy); the angle is in degrees
// unless radians is non-zero. Returns the rotated point.
DPoint RotatePoint(DPoint& point, double angle, double cx, double cy, int radians);

void RotateVector(double x, double y, double angleRadians, double& xr, double& yr);

// Direction of the vector in [0, 2 pi), in degrees unless radians is non-zero.
double VectorAngle(const DPoint& vector, int radians);

// Mode 0: degrees into [0, 360); mode 1: radians into [0, 2 pi); other modes
// and non-finite angles are left unchanged.
void NormalizeAngle(int mode, double& angle);

// Scales to unit length unless the length is below the smallest normal float.
void NormalizeVector2D(double& x, double& y);
