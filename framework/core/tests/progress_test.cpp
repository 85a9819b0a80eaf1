/*
 * Checks how reading progress reaches a progress bar and how weighted steps add up to one overall
 * fraction. The reading tests give GKT_ReadProgress a FakeBar that records what it is told and,
 * where time matters, a FakeClock moved by hand, so that nothing waits for real time. A percentage
 * comes in through set_percent or from the position in a file or stream, and is checked as the
 * return value and, where there is a bar, as its position. The step tests hang GKT_ProgressStep
 * children on a detached root and read the sums there, also after a step is destroyed.
 */
#include "framework/core/progress.h"

#include <cstdio>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

// Draws nothing and records the calls. The -1 defaults stand for "not set yet", and moves_ counts
// calls of set_position, even ones that repeat the same position.
class FakeBar : public CProgressBar {
public:
    void set_range(int lower, int upper) override {
        lower_ = lower;
        upper_ = upper;
    }
    void set_step(int step) override { step_ = step; }
    void set_position(int position) override {
        position_ = position;
        ++moves_;
    }
    void show() override { visible_ = true; }
    bool is_visible() const override { return visible_; }

    int lower_ = -1;
    int upper_ = -1;
    int step_ = -1;
    int position_ = -1;
    int moves_ = 0;
    bool visible_ = false;
};

// A tick count the test moves by hand.
struct FakeClock {
    std::uint32_t now = 100000;
    TickSource source() {
        // The callable keeps a pointer to this clock, so the clock must stay in place and outlive
        // the progress object that reads it.
        return [this] { return now; };
    }
};

TEST(ReadProgress, ShowsTheBarOnlyForReadsThatTakeLong) {
    // The limit drops as the percentage grows: 200 ms at 10 percent project to 2000 ms and show
    // the bar, while 200 ms at 9 percent project to 2222 ms and do not. The same happens between
    // 29 percent (1379 ms, hidden) and 30 percent (1333 ms, shown).
    struct Case {
        const char* name;
        std::uint32_t elapsed;
        double percent;
        bool shown;
    };
    // The projected total is elapsed x 100 / percent.
    const Case cases[] = {
        {"half way after 300 ms: 600 ms in all", 300, 50, false},
        {"5 percent after 300 ms: 6 s in all", 300, 5, true},
        {"exactly 5 s and below 10 percent", 250, 5, false},
        {"2 s at 10 percent", 200, 10, true},
        {"2.2 s at 9 percent", 200, 9, false},
        {"1.33 s at 30 percent", 400, 30, true},
        {"1.38 s at 29 percent", 400, 29, false},
        {"exactly 800 ms", 240, 30, false},
        {"fast", 10, 99, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeBar bar;
        FakeClock clock;
        GKT_ReadProgress progress(&bar, 0, 100, clock.source());
        clock.now += c.elapsed;
        EXPECT_EQ(progress.set_percent(c.percent), static_cast<int>(c.percent));
        EXPECT_EQ(bar.visible_, c.shown);
        // A bar that stays hidden gets no position either, hence the untouched -1.
        EXPECT_EQ(bar.position_, c.shown ? static_cast<int>(c.percent) : -1);
    }
}

TEST(ReadProgress, WrappedTickCountShowsTheBar) {
    FakeBar bar;
    FakeClock clock;
    clock.now = 0xffffff00u;
    GKT_ReadProgress progress(&bar, 0, 100, clock.source());
    // The count is now below its start. Subtraction modulo 2^32 would give 266 ms, about 296 ms in
    // all and no bar, so this pins that a count running backwards shows the bar.
    clock.now = 10;
    progress.set_percent(90);
    EXPECT_TRUE(bar.visible_);
    EXPECT_EQ(bar.position_, 90);
}

TEST(ReadProgress, PercentAddsTheOffsetAndNeverMovesBack) {
    FakeBar bar;
    // A bar that is already visible takes positions at once, so the elapsed time plays no part
    // here.
    bar.visible_ = true;
    GKT_ReadProgress progress(&bar, 20, 50);
    struct Step {
        double value;
        int percent;
        int position;
    };
    const Step steps[] = {
        {5.7, 25, 25},   // truncated after the offset is added
        {30, 50, 50},
        {10, 50, 50},    // smaller: nothing changes
        {30.9, 50, 50},  // equal after truncation
        {31, 51, 51},
    };
    int moves = 0;
    for (const Step& s : steps) {
        SCOPED_TRACE(s.value);
        // Has to be read before set_percent, which changes it. Only a higher whole percentage may
        // reach the bar: 30.9 + 20 gives 50 again and must not cause another call.
        const bool moved = s.percent > progress.current_percent();
        EXPECT_EQ(progress.set_percent(s.value), s.percent);
        EXPECT_EQ(bar.position_, s.position);
        if (moved) ++moves;
        EXPECT_EQ(bar.moves_, moves);
    }
}

TEST(ReadProgress, WithoutABarOnlyCounts) {
    GKT_ReadProgress progress(nullptr, 0, 100);
    EXPECT_EQ(progress.set_percent(42.9), 42);
    EXPECT_EQ(progress.set_percent(12), 42);
}

TEST(ReadProgress, FollowsTheFilePosition) {
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::tmpfile(), std::fclose);
    ASSERT_TRUE(file);
    const std::string data(1000, 'x');
    ASSERT_EQ(std::fwrite(data.data(), 1, data.size(), file.get()), data.size());
    // Pushes the buffered bytes out, so that the file itself has its 1000 bytes when its length is
    // taken.
    std::fflush(file.get());

    FakeBar bar;
    bar.visible_ = true;
    // The file maps onto 0 to 72 percent of the bar.
    GKT_ReadProgress progress(&bar, 0, 72);
    std::fseek(file.get(), 500, SEEK_SET);
    // 500 of 1000 bytes is half of the 72 percent span, so 36; the bar's own range still runs to
    // 100.
    EXPECT_EQ(progress.update_from_file(file.get()), 36);
    EXPECT_EQ(bar.lower_, 0);
    EXPECT_EQ(bar.upper_, 100);
    EXPECT_EQ(bar.step_, 1);
    EXPECT_EQ(bar.position_, 36);
    std::fseek(file.get(), 1000, SEEK_SET);
    EXPECT_EQ(progress.update_from_file(file.get()), 72);
    // The cast picks the FILE overload, as a bare nullptr would also fit the stream one. No file
    // gives 0, not the 72 reached before.
    EXPECT_EQ(progress.update_from_file(static_cast<std::FILE*>(nullptr)), 0);
}

TEST(ReadProgress, FollowsAStreamAndLeavesItWhereItWas) {
    std::istringstream in(std::string(200, 'y'));
    in.seekg(50);
    GKT_ReadProgress progress(nullptr, 10, 80);
    // 50 of 200 characters is a quarter of the span of 80, so 20, plus the offset of 10.
    EXPECT_EQ(progress.update_from_file(&in), 30);
    EXPECT_EQ(in.tellg(), std::streampos(50));
    EXPECT_TRUE(in.good());
}

TEST(ReadProgress, EmptyFileNeverMovesTheBar) {
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::tmpfile(), std::fclose);
    ASSERT_TRUE(file);
    FakeBar bar;
    bar.visible_ = true;
    GKT_ReadProgress progress(&bar, 0, 100);
    // A length of zero must give 0 rather than a division by zero.
    EXPECT_EQ(progress.update_from_file(file.get()), 0);
    EXPECT_EQ(progress.update_from_file(file.get()), 0);
    EXPECT_EQ(bar.moves_, 0);
}

TEST(ProgressStep, SumsWeightedFractions) {
    struct Child {
        double weight;
        double fraction;
    };
    struct Case {
        const char* name;
        std::vector<Child> children;
        double done;
        double total;
        double overall;
    };
    const Case cases[] = {
        {"none", {}, 0, 0, 0},
        {"one half done", {{4, 0.5}}, 2, 4, 0.5},
        {"weighted", {{1, 1}, {3, 0.5}, {6, 0}}, 2.5, 10, 0.25},
        {"all done", {{2, 1}, {8, 1}}, 10, 10, 1},
        {"weightless child", {{0, 1}, {5, 0.2}}, 1, 5, 0.2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GKT_ProgressStep root = GKT_ProgressStep::construct_detached();
        // Held by pointer so that a step keeps its address while the vector grows; declared after
        // root, the steps are also destroyed before it.
        std::vector<std::unique_ptr<GKT_ProgressStep>> steps;
        for (const Child& child : c.children) {
            steps.push_back(std::make_unique<GKT_ProgressStep>(&root, child.weight));
            steps.back()->set_fraction(child.fraction);
        }
        // True sums weight times fraction, false the weights alone. For "weighted" that is 1 + 1.5
        // + 0 = 2.5 of 10, so 0.25; with no children the total is 0 and the result 0.
        EXPECT_DOUBLE_EQ(root.sum_children(true), c.done);
        EXPECT_DOUBLE_EQ(root.sum_children(false), c.total);
        EXPECT_DOUBLE_EQ(root.overall_fraction(), c.overall);
    }
}

TEST(ProgressStep, ContributionAndFractionLimits) {
    GKT_ProgressStep root = GKT_ProgressStep::construct_detached();
    EXPECT_FALSE(root.is_active());
    EXPECT_EQ(root.weight(), 0);

    GKT_ProgressStep step(&root, 3);
    EXPECT_TRUE(step.is_active());
    EXPECT_EQ(step.contribution(true), 0);
    EXPECT_EQ(step.contribution(false), 3);
    step.set_fraction(0.25);
    for (double ignored : {1.5, -0.1}) {
        SCOPED_TRACE(ignored);
        // A fraction outside 0 to 1 is dropped, not clamped: 1.5 leaves 0.25 rather than making it
        // 1.
        step.set_fraction(ignored);
        EXPECT_EQ(step.fraction(), 0.25);
    }
    step.set_fraction(1);
    EXPECT_EQ(step.contribution(true), 3);
}

TEST(ProgressStep, StepGoneBeforeItsParentLeavesTheSums) {
    GKT_ProgressStep root = GKT_ProgressStep::construct_detached();
    GKT_ProgressStep kept(&root, 1);
    kept.set_fraction(1);
    {
        GKT_ProgressStep inner(&root, 3);
        inner.set_fraction(1);
        EXPECT_EQ(root.sum_children(false), 4);
    }
    EXPECT_EQ(root.sum_children(true), 1);
    EXPECT_EQ(root.sum_children(false), 1);

    // A parent gone first leaves its children without a parent rather than dangling.
    auto parent = std::make_unique<GKT_ProgressStep>(&root, 2);
    // This child outlives its parent, so its own destructor runs later, when the parent's memory
    // is already gone.
    GKT_ProgressStep child(parent.get(), 1);
    parent.reset();
    EXPECT_EQ(root.sum_children(false), 1);
}

}  // namespace
