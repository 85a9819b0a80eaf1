/*
 * Checks how a key selects the number of decimals, and the texts made from it for single values
 * and for points.
 */
#include "framework/core/number_formats.h"

#include <gtest/gtest.h>

TEST(NumberFormats, KeysAndTheirDefaults) {
    struct Case {
        int key;
        int index;
        int decimals;
    };
    const Case cases[] = {
        {1, 1, 3}, {2, 2, 3},  {3, 3, 3}, {4, 4, 2},  {5, 5, 2},   {6, 6, 2},
        {7, 7, 2}, {8, 8, 0},  {9, 9, 4}, {10, 10, 3},
        // Unknown keys are read as the coordinates' key.
        {0, 0, 3}, {11, 0, 3}, {-1, 0, 3},
    };
    const GKT_NumberFormats formats;
    // Keys 1 to 10 map to themselves; 0, 11 and -1 lie just outside and fall back to index 0 with
    // three decimals.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(GKT_NumberFormats::key_index(c.key), c.index);
        EXPECT_EQ(formats.decimals_of(c.key), c.decimals);
    }
}

TEST(NumberFormats, FormatsWithTheKeysDecimals) {
    const GKT_NumberFormats formats;
    EXPECT_EQ(formats.format(1, 2.5), "2.500");
    EXPECT_EQ(formats.format(4, 2.5), "2.50");
    EXPECT_EQ(formats.format(8, 2.4), "2");
    // Rounding to four decimals leaves zero, and the minus sign must vanish with it.
    EXPECT_EQ(formats.format(9, -0.00001), "0.0000");
    EXPECT_EQ(formats.format(42, 1.0), "1.000");
}

TEST(NumberFormats, FormatPointUsesCoordinateDecimals) {
    const GKT_NumberFormats formats;
    EXPECT_EQ(formats.format_point(1.5, -2.25, "(", ",  ", ")"), "(1.500,  -2.250)");
    EXPECT_EQ(formats.format_point(12.0, -0.0, ",  "), "12.000,  0.000");
}
