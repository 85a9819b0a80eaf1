/*
 * Checks a growable array of points: its indexing, its contiguous storage, resizing from the end
 * and reserving room.
 */
#include "framework/core/point_list.h"

#include <gtest/gtest.h>

TEST(PointList, AppendsAndIndexesContiguousPoints) {
    CPointList list;
    EXPECT_TRUE(list.is_empty());
    EXPECT_EQ(list.append({1, 2}), 0u);
    EXPECT_EQ(list.append({3, 4}), 1u);
    ASSERT_EQ(list.get_count(), 2u);
    EXPECT_EQ(list[1].x, 3.0);
    EXPECT_EQ(list.data() + 1, &list[1]);
    list[0].y = 7;
    EXPECT_EQ(list.data()[0].y, 7.0);
}

TEST(PointList, SetSizeGrowsWithOriginsAndShrinksFromTheEnd) {
    CPointList list{{1, 1}, {2, 2}};
    // The two new points must be set to the origin, not left uninitialised.
    list.set_size(4);
    ASSERT_EQ(list.get_count(), 4u);
    EXPECT_EQ(list[3].x, 0.0);
    EXPECT_EQ(list[3].y, 0.0);
    list.set_size(1);
    ASSERT_EQ(list.get_count(), 1u);
    EXPECT_EQ(list[0].x, 1.0);
    list.remove_all();
    EXPECT_TRUE(list.is_empty());
}

TEST(PointList, ExpectedCountKeepsPointsInPlaceWhileAppending) {
    CPointList list;
    // Room for 100 points is reserved up front; the address taken after the first append must
    // survive the other 99.
    list.set_expected_count(100);
    list.append({0, 0});
    const DPoint* first = list.data();
    for (int i = 1; i < 100; ++i) list.append({double(i), 0});
    EXPECT_EQ(list.data(), first);
    EXPECT_EQ(list.get_count(), 100u);
}
