/*
 * Pins down the tolerance with which two points count as equal, using pairs just inside and just
 * outside its limit.
 */
#include "framework/core/dpoint.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(DPoint, IsEqualBelowTwiceTheRelativeTolerance) {
    struct Case {
        const char* name;
        DPoint a;
        DPoint b;
        bool equal;
    };
    // The tolerance is 1e-9 times the largest coordinate, but at least 1e-9, and a difference must
    // stay below twice that. At 1e6 the limit is 2e-3: 1.99999e-3 passes and 2.00001e-3 does not.
    const Case cases[] = {
        {"identical", {3.5, -2.0}, {3.5, -2.0}, true},
        {"origin, just inside the floor", {0, 0}, {1.9e-9, 0}, true},
        {"origin, at twice the floor", {0, 0}, {2e-9, 0}, false},
        {"origin, y just inside", {0, 0}, {0, -1.9e-9}, true},
        {"origin, y just outside", {0, 0}, {0, 2.1e-9}, false},
        {"below 1 the floor holds", {0.5, 0.5}, {0.5 + 1.9e-9, 0.5}, true},
        {"1e6, inside", {1e6, 0}, {1e6 + 1.9e-3, 0}, true},
        {"1e6, just inside", {1e6, 0}, {1e6 + 1.99999e-3, 0}, true},
        {"1e6, just outside", {1e6, 0}, {1e6 + 2.00001e-3, 0}, false},
        {"large y sets the tolerance of x", {0, 1e6}, {1.9e-3, 1e6}, true},
        {"negative coordinates", {-1e6, -1e6}, {-1e6 - 1.9e-3, -1e6 + 1.9e-3}, true},
        {"one coordinate far off", {1e6, 0}, {1e6, 1.0}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.a.is_equal(c.b), c.equal);
        // Swapping the points must not change the answer.
        EXPECT_EQ(c.b.is_equal(c.a), c.equal);
    }
}

TEST(DPoint, NanIsEqualToNothing) {
    const DPoint nan{std::nan(""), 0.0};
    // Comparisons with NaN are false, so equality has to rest on one that succeeds.
    EXPECT_FALSE(nan.is_equal(nan));
    EXPECT_FALSE(nan.is_equal(DPoint{0, 0}));
}
