/*
 * Grades triangles and quadrilaterals against limits on side ratio and corner angles, and returns
 * the failures as a bit mask. Limits are given in degrees and also kept as cosines, so a check
 * compares cosines without recovering an angle. Both shapes go through one helper and differ only
 * in their corner count and the limits they pass.
 */
#include <algorithm>
#include <cfloat>
#include <cmath>

#include "framework/core/geometry.h"
#include "mesh/generator/mesh.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

double CosOfDegrees(double degrees) { return std::cos(degrees * kPi / 180.0); }

// Side ratio and corner cosines of a polygon of three or four corners; the
// corners are taken from the second one on.
int CheckShape(const DPoint* corners, int count, double ratio_limit, double min_angle_cos, double max_angle_cos,
               double* side_ratio, double* max_cos, double* min_cos) {
    double longest = 0.0;
    double shortest = DBL_MAX;
    for (int i = 0; i < count; ++i) {
        const DPoint& a = corners[i];
        const DPoint& b = corners[(i + 1) % count];
        const double length = Distance2D(a.x, a.y, b.x, b.y);
        longest = std::max(longest, length);
        shortest = std::min(shortest, length);
    }
    // A side of practically no length would make the division overflow or divide by zero, so the
    // ratio becomes DBL_MAX, which exceeds any smaller limit.
    const double ratio = shortest <= FLT_MIN ? DBL_MAX : longest / shortest;
    double largest_cos = -DBL_MAX;
    double smallest_cos = DBL_MAX;
    for (int k = 1; k <= count; ++k) {
        const DPoint& before = corners[(k - 1) % count];
        const DPoint& at = corners[k % count];
        const DPoint& after = corners[(k + 1) % count];
        const double c = CosAngleAtVertex(before.x, before.y, at.x, at.y, after.x, after.y);
        // Cosine falls as an angle grows from 0 to 180 degrees, so the largest cosine belongs to
        // the sharpest corner and the smallest to the widest.
        largest_cos = std::max(largest_cos, c);
        smallest_cos = std::min(smallest_cos, c);
    }
    if (side_ratio) *side_ratio = ratio;
    if (max_cos) *max_cos = largest_cos;
    if (min_cos) *min_cos = smallest_cos;
    int result = 0;
    if (ratio > ratio_limit) result |= kQualitySideRatio;
    // With limits of 20 and 120 degrees the cosines are about 0.940 and -0.5: a 15 degree corner
    // gives 0.966 and fails here, a 130 degree corner gives -0.643 and fails the next test. A
    // value equal to its limit passes.
    if (largest_cos > min_angle_cos) result |= kQualityMinimumAngle;
    if (smallest_cos < max_angle_cos) result |= kQualityMaximumAngle;
    return result;
}

}  // namespace

void QXMesh::QualityLimits::Set(double ratio, double low, double high) {
    side_ratio = ratio;
    min_angle = low;
    max_angle = high;
    // The cosines must change together with the angles, because the checks read only the cosines
    // while Get returns the degrees.
    min_cos = CosOfDegrees(low);
    max_cos = CosOfDegrees(high);
}

void QXMesh::QualityLimits::Get(double& ratio, double& low, double& high) const {
    ratio = side_ratio;
    low = min_angle;
    high = max_angle;
}

void QXMesh::SetQuadQualityLimits(double side_ratio, double min_angle, double max_angle) {
    quad_limits_.Set(side_ratio, min_angle, max_angle);
}

void QXMesh::GetQuadQualityLimits(double& side_ratio, double& min_angle, double& max_angle) const {
    quad_limits_.Get(side_ratio, min_angle, max_angle);
}

void QXMesh::SetTriangleQualityLimits(double side_ratio, double min_angle, double max_angle) {
    tri_limits_.Set(side_ratio, min_angle, max_angle);
}

void QXMesh::GetTriangleQualityLimits(double& side_ratio, double& min_angle, double& max_angle) const {
    tri_limits_.Get(side_ratio, min_angle, max_angle);
}

void QXMesh::ResetQualityLimits() {
    SetTriangleQualityLimits(10.0, 20.0, 120.0);
    SetQuadQualityLimits(10.0, 45.0, 135.0);
}

int QXMesh::CheckQuadQuality(const DPoint& p, const DPoint& q, const DPoint& r, const DPoint& s, double* side_ratio,
                             double* max_cos, double* min_cos) const {
    // The corners must come in order around the quadrilateral, since each is joined to the next
    // and the last to the first.
    const DPoint corners[4] = {p, q, r, s};
    return CheckShape(corners, 4, quad_limits_.side_ratio, quad_limits_.min_cos, quad_limits_.max_cos, side_ratio,
                      max_cos, min_cos);
}

int QXMesh::CheckTriangleQuality(const DPoint& p, const DPoint& q, const DPoint& r, double* side_ratio,
                                 double* max_cos, double* min_cos) const {
    const DPoint corners[3] = {p, q, r};
    return CheckShape(corners, 3, tri_limits_.side_ratio, tri_limits_.min_cos, tri_limits_.max_cos, side_ratio,
                      max_cos, min_cos);
}
