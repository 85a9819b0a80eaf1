#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <random>
#include <thread>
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

// Records moved to a new order, in one part or in parts on threads of their
// own at once, each land where the order puts it: the live ones first in
// the order's sequence, the freed ones after them, for an order of a few
// long cycles and of many short ones across blocks of several sizes.
TEST(RecordPool, RearrangingInPartsSideBySidePutsEveryRecordInItsPlace) {
    for (const bool long_cycles : {true, false}) {
        for (const std::size_t parts : {std::size_t(1), std::size_t(3), std::size_t(8)}) {
            SCOPED_TRACE(::testing::Message() << (long_cycles ? "long" : "short") << " cycles, parts " << parts);
            CRecordPool<Record> pool;
            pool.Reserve(5000);
            std::vector<Record*> made;
            for (int i = 0; i < 20000; ++i) {
                made.push_back(pool.Make());
                made.back()->value = i;
            }
            for (int i = 7; i < 20000; i += 13) pool.Free(made[std::size_t(i)]);
            const CRecordPool<Record>::SlotNumbers numbers(pool);
            // The live records' places: shuffled in one sweep (long cycles) or
            // swapped with a close neighbour (short ones); the freed slots after.
            std::vector<std::size_t> live;
            pool.ForEachLive([&](Record* r) { live.push_back(numbers.Of(r)); });
            std::vector<std::size_t> places(live.size());
            for (std::size_t k = 0; k < places.size(); ++k) places[k] = k;
            std::mt19937 random(2024);
            if (long_cycles) {
                std::shuffle(places.begin(), places.end(), random);
            } else {
                for (std::size_t k = 0; k + 3 < places.size(); k += 4) std::swap(places[k], places[k + 1 + random() % 3]);
            }
            std::vector<std::uint32_t> to(numbers.Count(), CRecordPool<Record>::kUnplaced);
            std::vector<int> expected(live.size());
            for (std::size_t k = 0; k < live.size(); ++k) {
                to[live[k]] = std::uint32_t(places[k]);
                expected[places[k]] = numbers.At(live[k])->value;
            }
            pool.CompleteOrder(numbers, to);
            if (parts == 1) {
                pool.Rearrange(numbers, to);
            } else {
                pool.StartRearranging();
                std::vector<std::thread> threads;
                for (std::size_t part = 0; part < parts; ++part)
                    threads.emplace_back([&, part] { pool.RearrangePart(numbers, to, part, parts); });
                for (std::thread& t : threads) t.join();
                pool.EndRearranging(numbers);
            }
            std::vector<int> now;
            pool.ForEachLive([&](Record* r) { now.push_back(r->value); });
            EXPECT_EQ(now, expected);
        }
    }
}
