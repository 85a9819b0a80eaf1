#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "mesh/generator/parallel_steps.h"

namespace {

// Gauss-Seidel relaxation on a grid of rows: each item goes to the mean of
// its four neighbours, read as they are at that moment, with the edges held.
// A sweep moves while it is before still_from, so that the last sweep is
// known beforehand.
class Grid {
public:
    static constexpr int kColumns = 101;
    static constexpr int kRows = 23;
    std::vector<double> values;
    // How often each item was moved, and whether a move ever read a
    // neighbour moved too often or too seldom for one sweep after the other.
    std::vector<std::atomic<int>> moves;
    std::atomic<bool> out_of_step{false};

    Grid() : values(kColumns * kRows), moves(kColumns * kRows) {
        for (int i = 0; i < kColumns * kRows; ++i) values[std::size_t(i)] = std::sin(0.37 * i) * 1e3 + (i % 7);
    }
    static bool Held(int i) {
        const int r = i / kColumns, c = i % kColumns;
        return r == 0 || c == 0 || r == kRows - 1 || c == kColumns - 1;
    }
    // The largest item a move of i reads.
    static int LastRead(int i) { return i + kColumns; }
    void Move(int i) {
        const std::size_t k = std::size_t(i);
        const int sweep = moves[k].load(std::memory_order_relaxed) + 1;
        for (std::size_t n : {k - 1, k + 1, k - kColumns, k + kColumns}) {
            const int expected = Held(int(n)) ? 0 : n < k ? sweep : sweep - 1;
            if (moves[n].load(std::memory_order_relaxed) != expected) out_of_step = true;
        }
        moves[k].store(sweep, std::memory_order_relaxed);
        values[k] = (values[k - 1] + values[k + 1] + values[k - kColumns] + values[k + kColumns]) / 4.0;
    }
};

SweepPipeline::Outcome PipedSweep(Grid& grid, const SweepPipeline::Lane& lane, int still_from) {
    if (!lane.WaitToStart()) return SweepPipeline::Outcome::kStopped;
    const bool moving = lane.Sweep() < still_from;
    const int middle = (lane.Begin() + lane.End()) / 2;
    for (int i = lane.Begin(); i < lane.End(); ++i) {
        if (Grid::Held(i)) continue;
        if (!lane.WaitFor(Grid::LastRead(i))) return SweepPipeline::Outcome::kStopped;
        grid.Move(i);
        // Odd sweeps tell of their motion midway, even ones only at their end.
        if (moving && i == middle && lane.Sweep() % 2 == 1) lane.Moving();
        lane.Done(i + 1);
    }
    return lane.End(moving);
}

// Blocks of about equal size, or, for lanes 0, a few of very unequal size
// with one shorter than a row.
std::vector<int> Blocks(int lanes) {
    const int span = Grid::kColumns * Grid::kRows;
    if (lanes == 0) return {0, 40, 90, 1500, 1530};
    std::vector<int> starts;
    for (int k = 0; k < lanes; ++k) starts.push_back(int(std::int64_t(span) * k / lanes));
    return starts;
}

int SerialSweeps(Grid& grid, int most, int still_from) {
    for (int s = 1; s <= most; ++s) {
        for (int i = 0; i < Grid::kColumns * Grid::kRows; ++i) {
            if (!Grid::Held(i)) grid.Move(i);
        }
        if (s >= still_from) return s;
    }
    return most;
}

}  // namespace

// However many blocks share the sweeps, and however unequal, every item ends
// bit for bit where one sweep after the other leaves it, the sweep that
// stands still is the last, and the caller hears of its sweeps, in order, on
// its own thread.
TEST(SweepPipeline, LanesGiveTheValuesOfOneSweepAfterTheOther) {
    constexpr int kMost = 23;
    const std::thread::id caller = std::this_thread::get_id();
    for (int lanes : {1, 2, 3, 4, 7, 0}) {
        for (int still_from : {1, 2, 3, 4, 5, 11, kMost, kMost + 5}) {
            SCOPED_TRACE(testing::Message() << lanes << " lanes, still from sweep " << still_from);
            Grid serial;
            const int serial_sweeps = SerialSweeps(serial, kMost, still_from);
            Grid piped;
            SweepPipeline pipeline(Blocks(lanes), Grid::kColumns * Grid::kRows);
            std::vector<int> heard;
            const int sweeps = pipeline.Run(
                kMost, [&](const SweepPipeline::Lane& lane) { return PipedSweep(piped, lane, still_from); },
                [&](int done) {
                    EXPECT_EQ(std::this_thread::get_id(), caller);
                    heard.push_back(done);
                });
            EXPECT_EQ(sweeps, serial_sweeps);
            ASSERT_FALSE(heard.empty());
            EXPECT_EQ(heard.back(), sweeps);
            EXPECT_TRUE(std::is_sorted(heard.begin(), heard.end()));
            EXPECT_FALSE(piped.out_of_step);
            for (std::size_t i = 0; i < serial.values.size(); ++i) {
                ASSERT_EQ(piped.values[i], serial.values[i]) << "item " << i;
            }
        }
    }
}

// A caller that gives up (the user cancels) gets its exception back once
// every lane has stopped, and the pipeline runs again afterwards.
TEST(SweepPipeline, AnExceptionFromTheCallerStopsEveryLane) {
    constexpr int kMost = 40;
    for (int lanes : {2, 4}) {
        SCOPED_TRACE(lanes);
        Grid grid;
        SweepPipeline pipeline(Blocks(lanes), Grid::kColumns * Grid::kRows);
        int heard = 0;
        EXPECT_THROW(pipeline.Run(
                         kMost, [&](const SweepPipeline::Lane& lane) { return PipedSweep(grid, lane, kMost + 1); },
                         [&](int) {
                             if (++heard == 2) throw std::runtime_error("cancelled");
                         }),
                     std::runtime_error);
        Grid again, serial;
        SerialSweeps(serial, 6, kMost + 1);
        EXPECT_EQ(pipeline.Run(6, [&](const SweepPipeline::Lane& lane) { return PipedSweep(again, lane, kMost + 1); },
                               [](int) {}),
                  6);
        EXPECT_EQ(again.values, serial.values);
    }
}

// Pipelines run from several threads at once (one has the threads that stay,
// the others start their own) and one after the other on those threads each
// give the values of one sweep after the other.
TEST(SweepPipeline, PipelinesFromSeveralThreadsAtOnceEachGiveTheSerialValues) {
    constexpr int kMost = 9;
    Grid serial;
    const int serial_sweeps = SerialSweeps(serial, kMost, kMost + 1);
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        std::vector<Grid> grids(4);
        std::vector<int> sweeps(grids.size(), 0);
        std::vector<std::thread> callers;
        for (std::size_t k = 0; k < grids.size(); ++k) {
            callers.emplace_back([&, k] {
                SweepPipeline pipeline(Blocks(2 + int(k) % 3), Grid::kColumns * Grid::kRows);
                sweeps[k] = pipeline.Run(
                    kMost, [&](const SweepPipeline::Lane& lane) { return PipedSweep(grids[k], lane, kMost + 1); },
                    [](int) {});
            });
        }
        for (std::thread& t : callers) t.join();
        for (std::size_t k = 0; k < grids.size(); ++k) {
            EXPECT_EQ(sweeps[k], serial_sweeps);
            EXPECT_FALSE(grids[k].out_of_step);
            EXPECT_EQ(grids[k].values, serial.values) << "pipeline " << k;
        }
    }
}

// Every part runs once, however many parts and processors, and an
// exception from a part, the caller's or another's, comes back once every
// part has stopped.
TEST(RunInParts, RunsEachPartOnceAndGivesBackAFailure) {
    constexpr std::size_t kMany = std::size_t(1) << 20;
    for (const std::size_t records : {std::size_t(10), kMany}) {
        for (const int parts : {1, 2, 5, 40}) {
            SCOPED_TRACE(testing::Message() << parts << " parts of " << records << " records");
            std::vector<std::atomic<int>> runs(static_cast<std::size_t>(parts));
            RunInParts(records, parts, [&](int p) { ++runs[std::size_t(p)]; });
            for (const std::atomic<int>& r : runs) EXPECT_EQ(r.load(), 1);

            for (const int failing : {0, parts - 1}) {
                std::atomic<int> running{0};
                bool caught = false;
                try {
                    RunInParts(records, parts, [&](int p) {
                        ++running;
                        struct Leave {
                            std::atomic<int>& running;
                            ~Leave() { --running; }
                        } leave{running};
                        if (p == failing) throw std::runtime_error("failed");
                        volatile double sum = 0.0;
                        for (int i = 0; i < 20000; ++i) sum = sum + std::sqrt(double(i));
                    });
                } catch (const std::runtime_error&) {
                    caught = true;
                    EXPECT_EQ(running.load(), 0) << "a part was still running";
                }
                EXPECT_TRUE(caught);
            }
        }
    }
}

// Steps run from several threads at once share the helpers: each step's
// parts run once each, on the caller's thread for part 0, and a step that
// fails gives back its own failure only.
TEST(RunInParts, StepsFromSeveralThreadsAtOnceEachRunTheirOwnParts) {
    constexpr std::size_t kMany = std::size_t(1) << 20;
    constexpr int kThreads = 4, kRounds = 40, kParts = 12;
    std::vector<std::thread> callers;
    std::atomic<int> wrong{0}, caught{0};
    for (int t = 0; t < kThreads; ++t) {
        callers.emplace_back([&, t] {
            for (int round = 0; round < kRounds; ++round) {
                std::vector<std::atomic<int>> runs(kParts);
                const std::thread::id caller = std::this_thread::get_id();
                const bool failing = (round + t) % 5 == 0;
                try {
                    RunInParts(kMany, kParts, [&](int p) {
                        if (p == 0 && std::this_thread::get_id() != caller) ++wrong;
                        ++runs[std::size_t(p)];
                        if (failing && p == kParts - 1) throw std::runtime_error("failed");
                    });
                    if (failing) ++wrong;
                } catch (const std::runtime_error&) {
                    ++caught;
                    if (!failing) ++wrong;
                }
                for (int p = 0; p < kParts; ++p) {
                    // A failing step may leave parts after the failure undone.
                    if (runs[std::size_t(p)].load() > 1 || (!failing && runs[std::size_t(p)].load() != 1)) ++wrong;
                }
            }
        });
    }
    for (std::thread& c : callers) c.join();
    EXPECT_EQ(wrong.load(), 0);
    EXPECT_EQ(caught.load(), kThreads * kRounds / 5);
}
