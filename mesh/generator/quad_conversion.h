#pragma once

#include <array>
#include <cstdint>
#include <utility>
#include <vector>

#include "framework/core/dpoint.h"

// The plain arrays of the quadrilateral conversion. In: the vertices (vertex
// v stands for mesh node v + 4), the counter-clockwise triangles and the
// boundary segments, pairs of vertex numbers. Out: the vertices that are
// left and the new ones, each with the input vertex it was (-1 for a new
// one), and the faces.
struct CQuadConversion {
    std::vector<DPoint> coordinates;
    // Vertices that must neither move nor go, whether or not a segment names them.
    std::vector<std::uint8_t> fixed;
    std::vector<std::array<int, 3>> triangles;
    std::vector<std::pair<int, int>> segments;

    std::vector<int> origins;
    // Counter-clockwise; a triangle repeats its first corner: (a, a, b, c).
    std::vector<std::array<int, 4>> faces;
};

// The conversion's measures. The angle at v is the counter-clockwise angle
// from the direction to p1 to the direction to p2, in [0, 2 pi).
double QuadAngle(const DPoint& v, const DPoint& p1, const DPoint& p2);
// 4 sqrt(3) x signed area / sum of squared sides: 1 equilateral, 0 flat,
// negative clockwise.
double QuadTriangleQuality(const DPoint& a, const DPoint& b, const DPoint& c);
// The corner triangles' qualities sorted: the product of the two smallest
// over that of the two largest; 0 when a corner is not convex.
double QuadQuality(const DPoint& a, const DPoint& b, const DPoint& c, const DPoint& d);
// Within this distance of a line three points count as on it: 1e-9 of the
// larger side of the points' box, never below the spacing of doubles at
// their largest coordinate.
double QuadFlatTolerance(const std::vector<DPoint>& points);
// Counter-clockwise by the exact orientation, and not flat: the corner
// farthest from the longest side lies beyond the tolerance from it.
bool QuadSoundTriangle(const DPoint& a, const DPoint& b, const DPoint& c, double tolerance);
