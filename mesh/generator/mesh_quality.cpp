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
    const double ratio = shortest <= FLT_MIN ? DBL_MAX : longest / shortest;
    double largest_cos = -DBL_MAX;
    double smallest_cos = DBL_MAX;
    for (int k = 1; k <= count; ++k) {
        const DPoint& before = corners[(k - 1) % count];
        const DPoint& at = corners[k % count];
        const DPoint& after = corners[(k + 1) % count];
        const double c = CosAngleAtVertex(before.x, before.y, at.x, at.y, after.x, after.y);
        largest_cos = std::max(largest_cos, c);
        smallest_cos = std::min(smallest_cos, c);
    }
    if (side_ratio) *side_ratio = ratio;
    if (max_cos) *max_cos = largest_cos;
    if (min_cos) *min_cos = smallest_cos;
    int result = 0;
    if (ratio > ratio_limit) result |= kQualitySideRatio;
    if (largest_cos > min_angle_cos) result |= kQualityMinimumAngle;
    if (smallest_cos < max_angle_cos) result |= kQualityMaximumAngle;
    return result;
}

}  // namespace

void QXMesh::SetQuadQualityLimits(double side_ratio, double min_angle, double max_angle) {
    quad_side_ratio_ = side_ratio;
    quad_min_angle_ = min_angle;
    quad_max_angle_ = max_angle;
    quad_min_cos_ = CosOfDegrees(min_angle);
    quad_max_cos_ = CosOfDegrees(max_angle);
}

void QXMesh::GetQuadQualityLimits(double& side_ratio, double& min_angle, double& max_angle) const {
    side_ratio = quad_side_ratio_;
    min_angle = quad_min_angle_;
    max_angle = quad_max_angle_;
}

void QXMesh::SetTriangleQualityLimits(double side_ratio, double min_angle, double max_angle) {
    tri_side_ratio_ = side_ratio;
    tri_min_angle_ = min_angle;
    tri_max_angle_ = max_angle;
    tri_min_cos_ = CosOfDegrees(min_angle);
    tri_max_cos_ = CosOfDegrees(max_angle);
}

void QXMesh::GetTriangleQualityLimits(double& side_ratio, double& min_angle, double& max_angle) const {
    side_ratio = tri_side_ratio_;
    min_angle = tri_min_angle_;
    max_angle = tri_max_angle_;
}

void QXMesh::ResetQualityLimits() {
    SetTriangleQualityLimits(10.0, 20.0, 120.0);
    SetQuadQualityLimits(10.0, 45.0, 135.0);
}

int QXMesh::CheckQuadQuality(const DPoint& p, const DPoint& q, const DPoint& r, const DPoint& s, double* side_ratio,
                             double* max_cos, double* min_cos) const {
    const DPoint corners[4] = {p, q, r, s};
    return CheckShape(corners, 4, quad_side_ratio_, quad_min_cos_, quad_max_cos_, side_ratio, max_cos, min_cos);
}

int QXMesh::CheckTriangleQuality(const DPoint& p, const DPoint& q, const DPoint& r, double* side_ratio,
                                 double* max_cos, double* min_cos) const {
    const DPoint corners[3] = {p, q, r};
    return CheckShape(corners, 3, tri_side_ratio_, tri_min_cos_, tri_max_cos_, side_ratio, max_cos, min_cos);
}
