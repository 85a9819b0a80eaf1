/*
 * Computes side ratio and angle statistics for the elements of a mesh. One walk round the ring of
 * elements turns them into three or four corner points, has those checked, and collects a ratio
 * and two cosines per element while counting the failed checks. The three lists are then sorted
 * worst first and sampled at evenly spaced positions. Angles stay cosines until that last step, so
 * only the sampled ones need an arc cosine.
 */
#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "model/meshes/fe_mesh.h"

namespace {

constexpr double kDegreesPerRadian = 180.0 / 3.14159265358979323846;

// A degenerate element's corner cosine is the largest double: taken as 1 so
// that its angle reads 0 degrees, not "not a number".
double AngleOfCosine(double cosine) { return std::acos(std::clamp(cosine, -1.0, 1.0)) * kDegreesPerRadian; }

}  // namespace

// Returns the number of corners filled in, or 0 for an element to skip. A quadrilateral is two
// triangles in a row, pairing 1 and then -1; skipping the first and answering for the second
// counts it once.
int CFEMesh::GetElementCorners(const CMeshElement* triangle, DPoint* corners) const {
    if (triangle == nullptr || triangle->outside || triangle->pairing == 1) return 0;
    for (int k = 0; k < 3; ++k) GetNodeXY(triangle->corners[std::size_t(k)], corners[k].x, corners[k].y);
    // A -1 half without a matching half just before it is treated as a plain triangle.
    const CMeshElement* half = triangle->pairing == -1 ? triangle->prev : nullptr;
    if (half == nullptr || half == triangle || half->pairing != 1) return 3;
    GetNodeXY(half->corners[1], corners[3].x, corners[3].y);
    return 4;
}

void CFEMesh::ComputeQualityStatistics(CMeshQualityStatistics* statistics) {
    if (statistics == nullptr) return;
    CMeshQualityStatistics& s = *statistics;
    s.poor_count = s.element_count = s.side_ratio_count = s.min_angle_count = s.max_angle_count = 0;
    std::vector<double> min_angle_cos, max_angle_cos, ratios;
    const std::size_t expected = std::size_t(std::max(GetElementCount(), 0));
    min_angle_cos.reserve(expected);
    max_angle_cos.reserve(expected);
    ratios.reserve(expected);
    if (const CMeshElement* const head = GetFirstElement()) {
        const CMeshElement* e = head;
        do {
            DPoint c[4];
            const int corners = GetElementCorners(e, c);
            if (corners != 0) {
                double ratio = 0.0, largest_cos = 0.0, smallest_cos = 0.0;
                const int flags = corners == 4
                                      ? CheckQuadQuality(c[0], c[1], c[2], c[3], &ratio, &largest_cos, &smallest_cos)
                                      : CheckTriangleQuality(c[0], c[1], c[2], &ratio, &largest_cos, &smallest_cos);
                // The smallest angle has the largest cosine.
                min_angle_cos.push_back(largest_cos);
                max_angle_cos.push_back(smallest_cos);
                ratios.push_back(ratio);
                ++s.element_count;
                if (flags != 0) ++s.poor_count;
                if (flags & kQualitySideRatio) ++s.side_ratio_count;
                if (flags & kQualityMinimumAngle) ++s.min_angle_count;
                if (flags & kQualityMaximumAngle) ++s.max_angle_count;
            }
            e = e->next;
        } while (e != head);
    }
    const int d = GetQualityStatDivisions();
    const int n = s.element_count;
    if (d < 1 || n < 1) return;
    // Worst first: the smallest angles, the largest angles, the largest ratios.
    std::sort(min_angle_cos.begin(), min_angle_cos.end(), std::greater<>());
    std::sort(max_angle_cos.begin(), max_angle_cos.end());
    std::sort(ratios.begin(), ratios.end(), std::greater<>());
    s.min_angles.clear();
    s.max_angles.clear();
    s.side_ratios.clear();
    s.min_angles.reserve(std::size_t(d));
    s.max_angles.reserve(std::size_t(d));
    s.side_ratios.reserve(std::size_t(d));
    for (int i = 0; i < d; ++i) {
        // With 10 elements and 4 divisions the positions are 0, 2, 5 and 7. With fewer elements
        // than divisions they repeat: 2 elements give 0, 0, 1, 1. The clamp keeps rounding from
        // stepping past the last element.
        const std::size_t o = std::size_t(std::clamp(int(std::trunc(double(i) / double(d) * double(n))), 0, n - 1));
        s.min_angles.push_back(AngleOfCosine(min_angle_cos[o]));
        s.max_angles.push_back(AngleOfCosine(max_angle_cos[o]));
        s.side_ratios.push_back(ratios[o]);
    }
}
