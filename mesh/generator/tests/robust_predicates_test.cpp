#include "mesh/generator/robust_predicates.h"

#include <cmath>
#include <cstdint>
#include <numeric>
#include <utility>
#include <random>

#include <gtest/gtest.h>

namespace {

using robust_predicates::InCircle;
using robust_predicates::Orient2d;

// Points on a grid of 2^-30 with integer coordinates below 2^53 in
// magnitude: exact as doubles, and their determinants exact in 128-bit
// integers, which decide the sign the predicates must give.
constexpr double kGrid = 0x1p-30;

struct GridPoint {
    std::int64_t x, y;
    DPoint At() const { return {double(x) * kGrid, double(y) * kGrid}; }
};

int Sign(__int128 v) { return v > 0 ? 1 : (v < 0 ? -1 : 0); }
int Sign(double v) { return v > 0.0 ? 1 : (v < 0.0 ? -1 : 0); }

// The plain floating-point determinants, to show that the cases are hard.
double PlainOrientation(const DPoint& a, const DPoint& b, const DPoint& c) {
    return (a.x - c.x) * (b.y - c.y) - (a.y - c.y) * (b.x - c.x);
}
double PlainInCircle(const DPoint& a, const DPoint& b, const DPoint& c, const DPoint& d) {
    const double adx = a.x - d.x, ady = a.y - d.y, bdx = b.x - d.x, bdy = b.y - d.y, cdx = c.x - d.x, cdy = c.y - d.y;
    return (adx * adx + ady * ady) * (bdx * cdy - bdy * cdx) + (bdx * bdx + bdy * bdy) * (cdx * ady - cdy * adx) +
           (cdx * cdx + cdy * cdy) * (adx * bdy - ady * bdx);
}

int ExactOrientation(const GridPoint& a, const GridPoint& b, const GridPoint& c) {
    const __int128 acx = a.x - c.x, acy = a.y - c.y, bcx = b.x - c.x, bcy = b.y - c.y;
    return Sign(acx * bcy - acy * bcx);
}

int ExactInCircle(const GridPoint& a, const GridPoint& b, const GridPoint& c, const GridPoint& d) {
    const __int128 adx = a.x - d.x, ady = a.y - d.y, bdx = b.x - d.x, bdy = b.y - d.y;
    const __int128 cdx = c.x - d.x, cdy = c.y - d.y;
    const __int128 alift = adx * adx + ady * ady, blift = bdx * bdx + bdy * bdy, clift = cdx * cdx + cdy * cdy;
    return Sign(alift * (bdx * cdy - bdy * cdx) + blift * (cdx * ady - cdy * adx) + clift * (adx * bdy - ady * bdx));
}

// Map coordinates of a model far from the origin, as grid units.
constexpr std::int64_t kFarX = std::int64_t(420000) << 30;
constexpr std::int64_t kFarY = std::int64_t(6100000) << 30;

// Points on the line through two others, or off it by the least the grid
// allows (twice the area 1): far along the line, where the plain
// determinant is mostly rounding, the sign still holds.
TEST(RobustPredicates, OrientationOfNearlyCollinearPointsIsExact) {
    std::mt19937_64 random(5);
    std::uniform_int_distribution<std::int64_t> coordinate(-(std::int64_t(1) << 48), std::int64_t(1) << 48);
    std::uniform_int_distribution<std::int64_t> direction(1, std::int64_t(1) << 24);
    std::uniform_int_distribution<std::int64_t> along(-(std::int64_t(1) << 23), std::int64_t(1) << 23);
    int zeros = 0, decided = 0, plain_wrong = 0;
    for (const auto& [ox, oy] : {std::pair<std::int64_t, std::int64_t>{0, 0}, {kFarX, kFarY}, {-kFarX / 2, kFarX}}) {
        for (int trial = 0; trial < 20000; ++trial) {
            const GridPoint a{ox + coordinate(random), oy + coordinate(random)};
            // A direction (p, q) without common factor and (u, v) with p v - q u = 1.
            std::int64_t p = direction(random), q = direction(random);
            const std::int64_t g = std::gcd(p, q);
            p /= g;
            q /= g;
            std::int64_t old_r = p, r = q, old_s = 1, s = 0, old_t = 0, t = 1;
            while (r != 0) {
                const std::int64_t k = old_r / r;
                old_r -= k * r;
                std::swap(old_r, r);
                old_s -= k * s;
                std::swap(old_s, s);
                old_t -= k * t;
                std::swap(old_t, t);
            }
            // old_s p + old_t q = 1: u = -old_t, v = old_s.
            const std::int64_t u = -old_t, v = old_s;
            const std::int64_t side = trial % 3 - 1, m = along(random);
            const GridPoint b{a.x + p, a.y + q};
            const GridPoint c{a.x + side * u + m * p, a.y + side * v + m * q};
            const int want = ExactOrientation(a, b, c);
            ASSERT_EQ(want, int(side));
            ASSERT_EQ(Sign(Orient2d(a.At(), b.At(), c.At())), want) << trial;
            ASSERT_EQ(Sign(Orient2d(b.At(), c.At(), a.At())), want) << trial;
            ASSERT_EQ(Sign(Orient2d(b.At(), a.At(), c.At())), -want) << trial;
            plain_wrong += Sign(PlainOrientation(b.At(), c.At(), a.At())) != want;
            zeros += want == 0;
            decided += want != 0;
        }
    }
    // Both exactly collinear and barely turning points were met, and the
    // plain determinant got many of them wrong.
    EXPECT_GT(zeros, 1000);
    EXPECT_GT(decided, 1000);
    EXPECT_GT(plain_wrong, 1000);
}

// Points on or a grid step off the circle through three others, near the
// origin and far from it.
TEST(RobustPredicates, InCircleOfNearlyCocircularPointsIsExact) {
    std::mt19937_64 random(9);
    std::uniform_int_distribution<int> nudge(-1, 1);
    int zeros = 0, decided = 0, plain_wrong = 0;
    for (const auto& [ox, oy] : {std::pair<std::int64_t, std::int64_t>{0, 0}, {kFarX, kFarY}}) {
        for (int trial = 0; trial < 20000; ++trial) {
            // A circle of radius 5 grid units on which lattice points lie:
            // (3, 4), (5, 0) and their mirror images, scaled.
            const std::int64_t scale = 1 + (std::int64_t(trial) % 4000) * 9973;
            const std::int64_t cx = ox + (trial * 7919) % 100000, cy = oy + (trial * 104729) % 100000;
            static const int kRim[12][2] = {{5, 0},  {4, 3},  {3, 4},  {0, 5},   {-3, 4}, {-4, 3},
                                            {-5, 0}, {-4, -3}, {-3, -4}, {0, -5}, {3, -4}, {4, -3}};
            auto on_rim = [&](int i) { return GridPoint{cx + scale * kRim[i][0], cy + scale * kRim[i][1]}; };
            const int i = trial % 12;
            const GridPoint a = on_rim(i), b = on_rim((i + 3) % 12), c = on_rim((i + 7) % 12);
            GridPoint d = on_rim((i + 10) % 12);
            d.x += nudge(random);
            d.y += nudge(random);
            const int want = ExactInCircle(a, b, c, d);
            ASSERT_EQ(ExactOrientation(a, b, c), 1);
            ASSERT_EQ(Sign(InCircle(a.At(), b.At(), c.At(), d.At())), want) << trial;
            ASSERT_EQ(Sign(InCircle(b.At(), c.At(), a.At(), d.At())), want) << trial;
            ASSERT_EQ(Sign(InCircle(b.At(), a.At(), c.At(), d.At())), -want) << trial;
            plain_wrong += Sign(PlainInCircle(a.At(), b.At(), c.At(), d.At())) != want;
            zeros += want == 0;
            decided += want != 0;
        }
    }
    EXPECT_GT(zeros, 1000);
    EXPECT_GT(decided, 1000);
    EXPECT_GT(plain_wrong, 100);
}

TEST(RobustPredicates, ClearCasesAnswerWithTheirSize) {
    EXPECT_DOUBLE_EQ(Orient2d({0, 0}, {1, 0}, {0, 1}), 1.0);
    EXPECT_DOUBLE_EQ(Orient2d({0, 0}, {0, 1}, {1, 0}), -1.0);
    EXPECT_EQ(Orient2d({1, 1}, {2, 2}, {3, 3}), 0.0);
    EXPECT_GT(InCircle({0, 0}, {2, 0}, {0, 2}, {1, 1}), 0.0);
    EXPECT_LT(InCircle({0, 0}, {2, 0}, {0, 2}, {3, 3}), 0.0);
    EXPECT_EQ(InCircle({0, 0}, {2, 0}, {0, 2}, {2, 2}), 0.0);
}

}  // namespace
