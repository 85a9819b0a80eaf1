#pragma once

#include <cstddef>
#include <vector>

#include "framework/core/dpoint.h"

class CPointList;

// Polygons, polylines and triangles as point sequences. A polygon is closed
// implicitly (its last point connects to its first). The functions taking a
// CPointList first drop a last point that repeats the first (both differences
// below twice the relative tolerance of the two points) where noted.

// Results of ClassifyPolygonConvexity and ClassifyPolygon.
constexpr int kPolygonNotConvex = 0;
constexpr int kPolygonNotConvexDegenerate = 1;
constexpr int kPolygonConvexDegenerate = 2;
constexpr int kPolygonConvexLeft = 3;   // counter-clockwise with y upward
constexpr int kPolygonConvexRight = 4;  // clockwise

// Edge modes of the containment tests.
constexpr int kEdgeNoTest = 0;
constexpr int kEdgeInside = 1;
constexpr int kEdgeOutside = 2;

// Results of PolygonCentroid and PolygonCentroidRaw.
constexpr int kCentroidDone = 0;
constexpr int kCentroidTooFewPoints = 1;
constexpr int kCentroidZeroArea = 2;

int ClassifyPolygonConvexity(std::size_t count, const DPoint* points);
// After dropping a closing point, so that the turn at the first vertex counts.
int ClassifyPolygon(const CPointList& points);

// Even-odd crossing test of the ray towards negative x. With an edge mode
// other than 0 a point on an edge (tol 0: the on-segment default) is inside
// for mode 1 and outside for mode 2.
bool PointInPolygonRaw(double px, double py, std::size_t count, const DPoint* points, int edgeMode,
                       double tol);
// After dropping a closing point; false when fewer than three points remain.
bool PointInPolygon(double px, double py, const CPointList& polygon, int edgeMode, double tol);

// Inside means strictly left of every edge, so only counter-clockwise corners
// contain a point; the edge mode then decides for points on an edge.
bool PointInTriangleXY(double ax, double ay, double bx, double by, double cx, double cy, double px,
                       double py, int edgeMode);
bool PointInTriangle(const DPoint& a, const DPoint& b, const DPoint& c, const DPoint& p,
                     int edgeMode);

// Absolute area. False with area 0 when count < 3.
bool PolygonAreaRaw(const DPoint* points, std::size_t count, double& area);
// After dropping a closing point; false with area untouched when fewer than
// three points remain.
bool PolygonArea(const CPointList& polygon, double& area);

// Every point given counts (a repeated closing point adds nothing). The area
// is written for kCentroidDone and kCentroidZeroArea, the centroid only for
// kCentroidDone.
int PolygonCentroid(const CPointList& polygon, DPoint* centroid = nullptr, double* area = nullptr);
int PolygonCentroidRaw(const DPoint* points, std::size_t count, double& cx, double& cy,
                       double& area);

// Length of the path through points 0..segments (segments + 1 points read).
double PathLengthRaw(const DPoint* points, std::size_t segments);
double PolylineLength(const CPointList& points, bool closed);

// Whether two segments of the path that are not neighbours meet: cross,
// touch (an end on the other segment, or a shared point) or lie on each
// other, decided exactly, with no tolerance. Segment k runs from point k to
// point k + 1; a closed path adds the segment from the last point to the
// first. A segment of zero length is passed over (a repeated point is no
// crossing), so the segments on either side of it are neighbours, and a path
// that ends where it starts is a ring whose first and last segments are
// neighbours. Neighbours never count, even when one doubles back over the
// other.
bool PolylineSelfIntersects(std::size_t count, const DPoint* points, bool closed);
bool PolylineSelfIntersects(const CPointList& points, bool closed);

// Indices of the hull by gift wrapping, counter-clockwise from the point of
// largest x (then largest y). False when the hull did not close; the output
// then holds the indices found so far.
bool ConvexHull(const CPointList& points, std::vector<std::size_t>& hull);

// The value at (px, py) of the plane through the three corner values. False
// with value 0 for a triangle without area, or when the value lies more than
// 1% of the magnitude of the extreme corner value beyond the corner values.
bool InterpolateOnTriangle(const double x[3], const double y[3], const double values[3], double px,
                           double py, double& value);

// Both ends move towards each other by the fraction f of the segment.
void ShrinkSegment(DPoint& a, DPoint& b, double f);
// Corners scale by f about their mean; the six- and eight-node forms scale all
// nodes about the mean of the corners (the first three or four). Return the
// first point.
DPoint* ShrinkTriangle(DPoint* points, double f);
void ShrinkTriangle6(DPoint* points, double f);
void ShrinkQuad8(DPoint* points, double f);
DPoint* ShrinkQuad(DPoint* points, double f);
