#include <cstddef>
#include <vector>

#include <gtest/gtest.h>

#include "mesh/generator/record_pool.h"

namespace {

struct Record {
    int value = 0;
};

}  // namespace

// The parts of a pool, however many, visit its live records once each and,
// one after the other, in the order ForEachLive does: across blocks of
// several sizes, with freed records at the ends of blocks and inside them.
TEST(RecordPool, PartsVisitTheLiveRecordsOnceInTheOrderOfMemory) {
    CRecordPool<Record> pool;
    pool.Reserve(40);
    std::vector<Record*> made;
    for (int i = 0; i < 300; ++i) {
        made.push_back(pool.Make());
        made.back()->value = i;
    }
    for (const int i : {0, 1, 17, 39, 40, 41, 150, 298, 299}) pool.Free(made[std::size_t(i)]);
    std::vector<int> whole;
    pool.ForEachLive([&](Record* r) { whole.push_back(r->value); });
    ASSERT_EQ(whole.size(), pool.LiveCount());
    for (const std::size_t parts : {std::size_t(1), std::size_t(2), std::size_t(3), std::size_t(7), std::size_t(500)}) {
        SCOPED_TRACE(parts);
        pool.SortFreed();
        std::vector<int> joined;
        for (std::size_t part = 0; part < parts; ++part)
            pool.ForEachLiveOfPart(part, parts, [&](Record* r) { joined.push_back(r->value); });
        EXPECT_EQ(joined, whole);
    }
}
