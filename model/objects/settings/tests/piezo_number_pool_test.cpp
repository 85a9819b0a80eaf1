/*
 * Checks that the pool hands out the numbers 1 to 20, lowest free one first, and refuses others.
 */
#include <gtest/gtest.h>

#include "model/objects/settings/piezo_number_pool.h"

TEST(PiezoNumberPool, AllocatesTheLowestFreeNumberUntilFull) {
    CPiezoNumberPool pool;
    EXPECT_EQ(pool.CountFree(), 20);
    // Leaves 3 as the lowest gap, so the next two allocations give 3 and then 5.
    for (int n : {1, 2, 4}) EXPECT_TRUE(pool.Reserve(n));
    EXPECT_FALSE(pool.Reserve(4));  // already in use
    EXPECT_EQ(pool.Allocate(), 3);
    EXPECT_EQ(pool.Allocate(), 5);
    while (pool.CountFree() > 0) pool.Allocate();
    EXPECT_EQ(pool.Allocate(), -1);
    EXPECT_TRUE(pool.Release(7));
    EXPECT_FALSE(pool.IsUsed(7));
    EXPECT_EQ(pool.Allocate(), 7);
    pool.Reset();
    EXPECT_EQ(pool.CountFree(), 20);
}

TEST(PiezoNumberPool, RefusesNumbersOutsideOneToTwenty) {
    CPiezoNumberPool pool;
    // One number is taken, so a steady count of 19 shows that refused calls change nothing.
    pool.Reserve(20);
    for (int n : {0, 21, -1, 1000}) {
        SCOPED_TRACE(n);
        EXPECT_FALSE(pool.Reserve(n));
        EXPECT_FALSE(pool.Release(n));
        EXPECT_FALSE(pool.IsUsed(n));
        EXPECT_EQ(pool.CountFree(), 19);
    }
    EXPECT_TRUE(pool.IsUsed(20));
}
