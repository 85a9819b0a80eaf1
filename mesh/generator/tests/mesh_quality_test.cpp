/*
 * Tests the mesh's shape checks for triangles and quadrilaterals against side-ratio and angle
 * limits. A check returns 0 for a good element or one bit per limit broken, and can also write the
 * ratio and the extreme cosines through optional pointers. The limits belong to the mesh object,
 * so a change made by a setter shows in the next check until they are reset.
 */
#include <cfloat>
#include <cmath>

#include <gtest/gtest.h>

#include "mesh/generator/mesh.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

TEST(MeshQuality, DefaultLimitsPerElementShape) {
    QXMesh mesh;
    double ratio, low, high;
    mesh.GetTriangleQualityLimits(ratio, low, high);
    EXPECT_EQ(ratio, 10.0);
    EXPECT_EQ(low, 20.0);
    EXPECT_EQ(high, 120.0);
    mesh.GetQuadQualityLimits(ratio, low, high);
    EXPECT_EQ(ratio, 10.0);
    EXPECT_EQ(low, 45.0);
    EXPECT_EQ(high, 135.0);
    EXPECT_FALSE(mesh.IsQualityShown());
    EXPECT_TRUE(mesh.GetQualityHighlight());
    EXPECT_EQ(mesh.GetQualityStatDivisions(), 10);
}

TEST(MeshQuality, ElementChecksSetOneBitPerFailure) {
    const QXMesh mesh;
    // Height of an equilateral triangle with unit sides, which puts its three angles at 60
    // degrees, well inside 20 to 120.
    const double h = std::sqrt(3.0) / 2.0;
    // A corner of 150 degrees leaves 15 for each of the others.
    const double a = 15.0 * kPi / 180.0;
    struct Case {
        const char* name;
        std::vector<DPoint> corners;
        int bits;
    };
    // Expected bits follow from the default limits: the 11 by 1 rectangle has a ratio of 11, above
    // 10, while its right angles lie within 45 to 135, so only the ratio bit is set.
    const Case cases[] = {
        {"equilateral triangle", {{0, 0}, {1, 0}, {0.5, h}}, 0},
        {"square", {{0, 0}, {1, 0}, {1, 1}, {0, 1}}, 0},
        {"right isosceles triangle", {{0, 0}, {1, 0}, {0, 1}}, 0},
        {"150 degree corner", {{0, 0}, {2 * std::cos(a), 0}, {std::cos(a), std::sin(a)}}, kQualityMaximumAngle | kQualityMinimumAngle},
        {"11 by 1 rectangle", {{0, 0}, {11, 0}, {11, 1}, {0, 1}}, kQualitySideRatio},
        {"two coincident corners", {{0, 0}, {0, 0}, {1, 1}}, kQualitySideRatio | kQualityMinimumAngle},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto& p = c.corners;
        double ratio = 0.0;
        const int bits = p.size() == 3 ? mesh.CheckTriangleQuality(p[0], p[1], p[2], &ratio)
                                       : mesh.CheckQuadQuality(p[0], p[1], p[2], p[3], &ratio);
        EXPECT_EQ(bits, c.bits);
        // With two corners in one place the shortest side is 0, so the ratio is reported as
        // DBL_MAX instead of a division by zero.
        if (p.size() == 3 && p[0].x == p[1].x && p[0].y == p[1].y) {
            EXPECT_EQ(ratio, DBL_MAX);
        }
    }
}

TEST(MeshQuality, CosinesFollowTheLimitsSet) {
    QXMesh mesh;
    const DPoint p{0, 0}, q{1, 0}, r{0, 1};
    double ratio, max_cos, min_cos;
    EXPECT_EQ(mesh.CheckTriangleQuality(p, q, r, &ratio, &max_cos, &min_cos), 0);
    EXPECT_DOUBLE_EQ(ratio, std::sqrt(2.0));
    // The largest cosine belongs to the smallest angle, here 45 degrees, and the smallest cosine
    // to the right angle.
    EXPECT_NEAR(max_cos, std::sqrt(0.5), 1e-15);
    EXPECT_NEAR(min_cos, 0.0, 1e-15);
    mesh.SetTriangleQualityLimits(1.2, 50.0, 80.0);
    // The same triangle now breaks all three limits: 1.414 is above 1.2, 45 is below 50 and 90 is
    // above 80.
    EXPECT_EQ(mesh.CheckTriangleQuality(p, q, r), kQualitySideRatio | kQualityMinimumAngle | kQualityMaximumAngle);
    mesh.ResetQualityLimits();
    EXPECT_EQ(mesh.CheckTriangleQuality(p, q, r), 0);
    // A kite whose sharp corner is the first one.
    mesh.SetQuadQualityLimits(10.0, 30.0, 170.0);
    // The first corner measures about 14 degrees, below 30. The widest, about 146, stays under 170
    // and the side ratio is about 3.6, so no other bit may appear.
    EXPECT_EQ(mesh.CheckQuadQuality({0, 0}, {4, -0.5}, {5, 0}, {4, 0.5}), kQualityMinimumAngle);
}

}  // namespace
