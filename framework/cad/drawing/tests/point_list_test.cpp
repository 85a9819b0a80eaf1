/*
 * Pins the stored byte layout of the point list, its behaviour on damaged input and the
 * independence of copies. The helper stores a list into a byte vector, which the tests inspect,
 * load back or damage before loading.
 */
#include "framework/cad/drawing/point_list.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "plat/archive.h"

namespace {

// The list is taken by non-const reference because the same Serialize() also loads.
std::vector<std::uint8_t> stored(GKT_PointList& list) {
    std::vector<std::uint8_t> bytes;
    plat::Archive archive(plat::Archive::Mode::store, bytes);
    list.Serialize(archive);
    return bytes;
}

}  // namespace

TEST(PointList, StoresTheCountThenRawPointsAndReadsThemBack) {
    GKT_PointList list(4);
    for (int i = 0; i < 9; ++i) list.append({i * 1.5, -i * 0.25});
    const std::vector<std::uint8_t> bytes = stored(list);
    // Four bytes of count and two 8-byte doubles per point: 4 + 9 * 16 = 148.
    ASSERT_EQ(bytes.size(), 4u + 9u * 16u);
    EXPECT_EQ(bytes[0], 9);
    double x1 = 0;
    // Offset 20 skips the count and point 0, so this is x of point 1; memcpy avoids a misaligned
    // read of a double.
    std::memcpy(&x1, &bytes[4 + 16], 8);
    EXPECT_EQ(x1, 1.5);

    std::vector<std::uint8_t> copy = bytes;
    plat::Archive in(plat::Archive::Mode::load, copy);
    GKT_PointList read;
    read.Serialize(in);
    ASSERT_EQ(read.get_count(), 9u);
    EXPECT_EQ(read.points()[8].x, 12.0);
    EXPECT_EQ(read.points()[8].y, -2.0);
    EXPECT_EQ(stored(read), bytes);
}

TEST(PointList, ShortOrForgedDataLeavesTheListAsItWas) {
    GKT_PointList source;
    source.append({1, 2});
    source.append({3, 4});
    std::vector<std::uint8_t> bytes = stored(source);
    struct Case {
        const char* name;
        std::vector<std::uint8_t> data;
    };
    std::vector<std::uint8_t> forged = bytes;
    // Byte 3 is the highest of the little-endian count, so 2 becomes 0x7f000002 while only two
    // points follow.
    forged[3] = 0x7f;  // a count of about two thousand million points
    const Case cases[] = {
        {"cut in the count", {bytes.begin(), bytes.begin() + 2}},
        {"cut in the points", {bytes.begin(), bytes.end() - 1}},
        {"forged count", forged},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GKT_PointList list;
        list.append({9, 9});
        // The cases are const and the archive takes a mutable vector, hence the copy.
        std::vector<std::uint8_t> data = c.data;
        plat::Archive in(plat::Archive::Mode::load, data);
        EXPECT_THROW(list.Serialize(in), plat::ArchiveEndOfFile);
        // The point appended before the load must survive the exception.
        ASSERT_EQ(list.get_count(), 1u);
        EXPECT_EQ(list.points()[0].x, 9.0);
    }
}

TEST(PointList, CopyIsDeepAndKeepsTheGrowStep) {
    GKT_PointList a(7);
    a.append({1, 1});
    GKT_PointList b(a);
    // Growing the copy must leave the source at one point.
    b.append({2, 2});
    EXPECT_EQ(a.get_count(), 1u);
    EXPECT_EQ(b.get_count(), 2u);
    EXPECT_EQ(b.grow_step(), 7u);
    EXPECT_STREQ(b.GetRuntimeClass()->name, "GKT_PointList");
}
