#include <cstdint>
#include <random>
#include <utility>

#include <gtest/gtest.h>

#include "mesh/generator/hilbert_curve.h"

namespace {

// The curve's rule one level at a time, as the table was made from it.
std::uint32_t KeyLevelByLevel(std::uint32_t x, std::uint32_t y) {
    constexpr std::uint32_t n = 1u << 16;
    std::uint32_t d = 0;
    for (std::uint32_t s = n / 2; s > 0; s /= 2) {
        const std::uint32_t rx = (x & s) ? 1u : 0u;
        const std::uint32_t ry = (y & s) ? 1u : 0u;
        d += s * s * ((3u * rx) ^ ry);
        if (ry == 0) {
            if (rx == 1) {
                x = n - 1 - x;
                y = n - 1 - y;
            }
            std::swap(x, y);
        }
    }
    return d;
}

TEST(HilbertCurve, KeyFollowsTheCurveLevelByLevel) {
    // The grid's edges and middle lines, where orientations change, and random points.
    for (std::uint32_t t = 0; t < 65536; ++t) {
        for (std::uint32_t u : {0u, 1u, 255u, 256u, 32767u, 32768u, 65534u, 65535u}) {
            ASSERT_EQ(hilbert_curve::Key(t, u), KeyLevelByLevel(t, u)) << t << ", " << u;
            ASSERT_EQ(hilbert_curve::Key(u, t), KeyLevelByLevel(u, t)) << u << ", " << t;
        }
    }
    std::mt19937 random(5);
    for (int i = 0; i < 200000; ++i) {
        const std::uint32_t x = random() & 0xFFFFu, y = random() & 0xFFFFu;
        ASSERT_EQ(hilbert_curve::Key(x, y), KeyLevelByLevel(x, y)) << x << ", " << y;
    }
}

TEST(HilbertCurve, NeighbouringCellsFollowEachOther) {
    // Corners of the curve, and each step along it moves to an adjacent cell.
    EXPECT_EQ(hilbert_curve::Key(0, 0), 0u);
    EXPECT_EQ(hilbert_curve::Key(1, 0), 1u);
    EXPECT_EQ(hilbert_curve::Key(65535, 0), 0xFFFFFFFFu);
    std::uint32_t cell_of[64][2] = {};
    for (std::uint32_t x = 0; x < 8; ++x) {
        for (std::uint32_t y = 0; y < 8; ++y) {
            // The first 64 positions fill the lower-left 8 x 8 cells.
            const std::uint32_t key = hilbert_curve::Key(x, y);
            ASSERT_LT(key, 64u);
            cell_of[key][0] = x;
            cell_of[key][1] = y;
        }
    }
    for (int k = 1; k < 64; ++k) {
        const int dx = int(cell_of[k][0]) - int(cell_of[k - 1][0]);
        const int dy = int(cell_of[k][1]) - int(cell_of[k - 1][1]);
        EXPECT_EQ(dx * dx + dy * dy, 1) << k;
    }
}

}  // namespace
