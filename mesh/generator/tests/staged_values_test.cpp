/*
 * Checks values that change from stage to stage, stored as runs: a run has a first stage and a
 * value that holds until the next greater first stage. The tests write lists by single stage, by
 * stage onward, by array or by splitting a run, then check both what a lookup reads at a stage and
 * which runs are stored. A lookup also moves a cached run, even on a const list, so the cached
 * numbers are read right after the lookup they describe. Later tests cover equality, which for
 * lists goes by values and not by runs, and the groundwater conditions and staged restraints built
 * on the same idea.
 */
#include "mesh/generator/staged_values.h"

#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "mesh/generator/groundwater_bc.h"

namespace {

// Goes through the lookup for each stage, so the result shows what a reader gets whatever order
// the runs are stored in. The answer is dereferenced unchecked, so the list needs a value at every
// stage.
std::vector<double> AllStages(const CStagedValues<double>& list) {
    std::vector<double> out;
    for (int s = 0; s < kStageCount; ++s) out.push_back(*list.GetAt(s));
    return out;
}

// Gives the first stages in storage order, without sorting, so that a test can pin where a run was
// inserted: {0, 6, 5} differs from {0, 5, 6} although both read the same.
std::vector<int> FirstStages(const CStagedValues<double>& list) {
    std::vector<int> out;
    for (int r = 0; r < list.GetRunCount(); ++r) out.push_back(list.GetRunFirstStage(r));
    return out;
}

TEST(StagedValues, SetAllReadsTheValueInEveryStage) {
    const CStagedValues<double> list(1.0);
    EXPECT_EQ(AllStages(list), std::vector<double>(kStageCount, 1.0));
    // Stage 0 counts as a change because a run starts there, though no stage comes before it.
    EXPECT_TRUE(list.IsChangeStage(0));
    for (int s = 1; s < kStageCount; ++s) ASSERT_FALSE(list.IsChangeStage(s)) << s;
}

TEST(StagedValues, OneStageOnlyResumesTheOldValueAfterIt) {
    CStagedValues<double> list(1.0);
    list.Set(5, false, 2.0);
    std::vector<double> expected(kStageCount, 1.0);
    expected[5] = 2.0;
    EXPECT_EQ(AllStages(list), expected);
    // The resumed run is appended before the new one: runs are not in stage order.
    EXPECT_EQ(FirstStages(list), (std::vector<int>{0, 6, 5}));

    // At the last stage there is nothing to resume.
    list.Set(kLastStage, false, 7.0);
    EXPECT_EQ(FirstStages(list), (std::vector<int>{0, 6, 5, 304}));
    // Stage 303 is still covered by the run from 6, the greatest first stage not above it,
    // although the run from 5 is stored after that one.
    EXPECT_EQ(*list.GetAt(303), 1.0);
    EXPECT_EQ(*list.GetAt(304), 7.0);

    // A run already starting at the stage is overwritten, and one at the next stage kept.
    list.Set(5, false, 3.0);
    EXPECT_EQ(FirstStages(list), (std::vector<int>{0, 6, 5, 304}));
    EXPECT_EQ(*list.GetAt(5), 3.0);
}

TEST(StagedValues, FromStageOnDropsTheRunsFromThere) {
    CStagedValues<double> list(1.0);
    list.Set(5, true, 2.0);
    // The run from 5 starts later than stage 2 and is dropped; the run from 0 stays and now ends
    // at stage 1.
    list.Set(2, true, 3.0);
    EXPECT_EQ(FirstStages(list), (std::vector<int>{0, 2}));
    EXPECT_EQ(*list.GetAt(1), 1.0);
    EXPECT_EQ(*list.GetAt(300), 3.0);
    // These describe the run found for stage 300 just above: index 1, from stage 2 to the last
    // stage, since no later run follows. A lookup of stage 1 in between would change them.
    EXPECT_EQ(list.GetCachedRun(), 1);
    EXPECT_EQ(list.GetCachedFirst(), 2);
    EXPECT_EQ(list.GetCachedLast(), kLastStage);
}

TEST(StagedValues, SetFromArrayStartsARunAtEveryChange) {
    CStagedValues<double> list(9.0);
    // The value changes at indexes 2 and 4, which gives runs from 0, 2 and 4. The last run goes on
    // past the end of the array, so stage 100 reads 0.0.
    const double values[] = {0, 0, 1, 1, 0};
    list.SetFromArray(values, 5);
    EXPECT_EQ(FirstStages(list), (std::vector<int>{0, 2, 4}));
    EXPECT_EQ(*list.GetAt(100), 0.0);
    EXPECT_EQ(*list.GetAt(3), 1.0);

    // An empty or a longer array changes nothing.
    list.SetFromArray(std::vector<double>{});
    list.SetFromArray(std::vector<double>(kStageCount + 1, 5.0));
    EXPECT_EQ(FirstStages(list), (std::vector<int>{0, 2, 4}));
    // An array of exactly the stage count is still accepted, and equal values throughout leave a
    // single run in place of the three.
    list.SetFromArray(std::vector<double>(kStageCount, 5.0));
    EXPECT_EQ(FirstStages(list), (std::vector<int>{0}));
}

TEST(StagedValues, LookupTakesTheGreatestFirstStageAndTheFirstRunOnATie) {
    CStagedValues<double> list(1.0);
    list.Set(10, true, 2.0);
    *list.SplitAt(20) = 3.0;
    EXPECT_EQ(FirstStages(list), (std::vector<int>{0, 10, 20}));
    // A number that is no stage, so the checks below show that the call wrote to it. The first
    // stage of the covering run is written even when the answer is false: stage 15 gives 10.
    int first = -5;
    EXPECT_TRUE(list.IsChangeStage(20, &first));
    EXPECT_EQ(first, 20);
    EXPECT_FALSE(list.IsChangeStage(15, &first));
    EXPECT_EQ(first, 10);
    // The lookup of stage 15 left the run from 10 cached, which ends one stage before the run from
    // 20.
    EXPECT_EQ(list.GetCachedLast(), 19);
    // Splitting where a run starts answers that run.
    *list.SplitAt(10) = 4.0;
    EXPECT_EQ(list.GetRunCount(), 3);
    EXPECT_EQ(*list.GetAt(12), 4.0);

    // A run that starts exactly at the given stage is kept; only the one from 20 goes. The run
    // from 10 then reaches the last stage with the 4.0 written through the split above.
    list.RemoveAfter(10);
    EXPECT_EQ(FirstStages(list), (std::vector<int>{0, 10}));
    EXPECT_EQ(*list.GetAt(304), 4.0);
    EXPECT_EQ(list.GetCachedFirst(), 10);
    EXPECT_EQ(list.GetCachedLast(), kLastStage);
}

// The run at stage 0 never goes: a truncation before the first stage is
// refused, and every stage still reads a value.
TEST(StagedValues, RemovingAfterAStageBeforeTheFirstKeepsEveryRun) {
    for (const int stage : {-1, -300}) {
        SCOPED_TRACE(stage);
        CStagedValues<double> list(1.0);
        list.Set(4, true, 2.0);
        list.RemoveAfter(stage);
        EXPECT_EQ(FirstStages(list), (std::vector<int>{0, 4}));
        EXPECT_EQ(*list.GetAt(0), 1.0);
        EXPECT_EQ(*list.GetAt(kLastStage), 2.0);
    }
}

TEST(StagedValues, ACopyKeepsItsOwnRuns) {
    CStagedValues<std::uint8_t> list(std::uint8_t(0));
    list.Set(3, true, 1);
    CStagedValues<std::uint8_t> copy(list);
    // Writing from stage 0 on replaces the first value and drops the run from 3, so a copy that
    // shared its runs would read 7 at both stages checked.
    list.Set(0, true, 7);
    EXPECT_EQ(*copy.GetAt(2), 0);
    EXPECT_EQ(*copy.GetAt(3), 1);
    EXPECT_EQ(*list.GetAt(3), 7);
}

TEST(GroundwaterBC, SameByTheRuleOfEachCode) {
    struct Case {
        const char* name;
        // The braces below fill the type, the value, the seep flag and the interpolation, in that
        // order.
        CGroundwaterBC a, b;
        bool same;
    };
    const Case cases[] = {
        {"none ignores the value", {kGroundwaterNone, 1.0, 1, 2}, {kGroundwaterNone, 5.0, 0, 0}, true},
        {"zero pressure ignores the value", {kGroundwaterZeroPressure, 1.0, 0, 0}, {kGroundwaterZeroPressure, 2.0, 1, 0}, true},
        {"unknown ignores the seep flag", {kGroundwaterUnknown, 0.0, 1, 0}, {kGroundwaterUnknown, 0.0, 0, 0}, true},
        {"different types", {kGroundwaterNone, 0.0, 0, 0}, {kGroundwaterUnknown, 0.0, 0, 0}, false},
        {"total head by value", {kGroundwaterTotalHead, 1.0, 0, 1}, {kGroundwaterTotalHead, 1.5, 0, 1}, false},
        {"total head by interpolation", {kGroundwaterTotalHead, 1.0, 0, 1}, {kGroundwaterTotalHead, 1.0, 0, 2}, false},
        {"total head ignores the seep flag", {kGroundwaterTotalHead, 1.0, 0, 1}, {kGroundwaterTotalHead, 1.0, 1, 1}, true},
        {"flow by seep flag", {kGroundwaterNodalFlow, 2.0, 0, 0}, {kGroundwaterNodalFlow, 2.0, 1, 0}, false},
        {"infiltration ignores the interpolation", {kGroundwaterNormalInfiltration, 2.0, 1, 0}, {kGroundwaterNormalInfiltration, 2.0, 1, 2}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Asked both ways round, since the rule must not depend on which side is the argument.
        EXPECT_EQ(c.a.IsSame(c.b), c.same);
        EXPECT_EQ(c.b.IsSame(c.a), c.same);
    }
}

TEST(StagedValues, GroundwaterRunsChangeOnlyWhereConditionsDiffer) {
    std::vector<CGroundwaterBC> stages(4);
    stages[1] = {kGroundwaterZeroPressure, 1.0, 0, 0};
    stages[2] = {kGroundwaterZeroPressure, 9.0, 1, 0};  // the same condition
    stages[3] = {kGroundwaterTotalHead, 3.0, 0, 1};
    CStagedValues<CGroundwaterBC> list(CGroundwaterBC{});
    list.SetFromArray(stages);
    // Four stages give three runs, from 0, 1 and 3: stage 2 differs from stage 1 in value and
    // flag, but both are ignored for zero pressure, so no run starts there.
    ASSERT_EQ(list.GetRunCount(), 3);
    EXPECT_EQ(list.GetRunFirstStage(1), 1);
    EXPECT_EQ(list.GetRunFirstStage(2), 3);
    EXPECT_EQ(list.GetAt(200)->value, 3.0);
}

TEST(StagedValues, EqualListsHoldTheSameValueAtEveryStageWhateverTheirRuns) {
    // The same values by other runs: a run that repeats the value before it,
    // runs out of stage order, a shadowed run on a tie.
    CStagedValues<double> plain(1.0);
    plain.Set(3, true, 2.0);
    CStagedValues<double> repeated(1.0);
    repeated.Set(2, true, 1.0);
    repeated.Set(3, true, 2.0);
    repeated.Set(7, true, 2.0);
    CStagedValues<double> split(1.0);
    split.Set(100, true, 2.0);
    // Stage 3 becomes 2.0 and stage 4 resumes 1.0. The loop then overwrites that resumed run and
    // starts one at each stage up to 99, so the list reads 2.0 from stage 3 on, as the plain one
    // does.
    split.Set(3, false, 2.0);
    for (int s = 4; s < 100; ++s) *split.SplitAt(s) = 2.0;
    struct Case {
        const char* name;
        // A reference, so the lists must be declared before the table and outlive it.
        const CStagedValues<double>& other;
        bool equal;
    };
    CStagedValues<double> late(1.0);
    late.Set(304, true, 2.0);
    CStagedValues<double> last_stage(1.0);
    last_stage.Set(3, true, 2.0);
    // Differs from the plain list at stage 304 alone, so a comparison that stopped one stage short
    // would call them equal.
    last_stage.Set(304, false, 5.0);
    const CStagedValues<double> none;
    const Case cases[] = {
        {"itself", plain, true},
        {"a run repeating the value before it", repeated, true},
        {"runs set stage by stage", split, true},
        {"the change later", late, false},
        {"the last stage differs", last_stage, false},
        {"a list without runs", none, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(plain.IsEqual(c.other), c.equal);
        EXPECT_EQ(c.other.IsEqual(plain), c.equal);
    }
    EXPECT_TRUE(none.IsEqual(CStagedValues<double>()));

    CStagedValues<std::uint8_t> bytes(std::uint8_t(0));
    bytes.SetFromArray(std::vector<std::uint8_t>{0, 0, 1, 1, 0});
    CStagedValues<std::uint8_t> same(std::uint8_t(0));
    same.Set(2, false, 1);
    // Setting stage 2 alone made a run from 3 that resumes 0; this overwrites it with 1 and
    // resumes 0 at stage 4. The list now reads 0, 0, 1, 1, 0 like the array.
    same.Set(3, false, 1);
    EXPECT_TRUE(bytes.IsEqual(same));
    same.Set(4, false, 1);
    EXPECT_FALSE(bytes.IsEqual(same));
}

TEST(StagedRestraint, EqualWhenBothBytesAndAllFourListsAgree) {
    CStagedRestraint base;
    base.staged = 1;
    base.factor1.Set(2, true, 0.5);
    // Each call changes a fresh copy of the base, so a case differs from it in nothing but its own
    // change. The base must be filled in before the table is built.
    const auto changed = [&](auto change) {
        CStagedRestraint r = base;
        change(r);
        return r;
    };
    struct Case {
        const char* name;
        CStagedRestraint other;
        bool equal;
    };
    const Case cases[] = {
        {"a copy", base, true},
        {"the same factors by other runs", changed([](CStagedRestraint& r) {
             r.factor1.Set(2, true, 0.5);
             // Adds a run from 9 that repeats 0.5, so the stored runs differ while every stage
             // reads the same.
             r.factor1.Set(9, true, 0.5);
         }), true},
        {"not staged", changed([](CStagedRestraint& r) { r.staged = 0; }), false},
        {"use both", changed([](CStagedRestraint& r) { r.use_both = 1; }), false},
        {"factor 1", changed([](CStagedRestraint& r) { r.factor1.Set(5, false, 0.25); }), false},
        {"factor 2", changed([](CStagedRestraint& r) { r.factor2.Set(0, true, 2.0); }), false},
        {"free 1", changed([](CStagedRestraint& r) { r.free1.Set(1, false, 1); }), false},
        {"free 2", changed([](CStagedRestraint& r) { r.free2.Set(304, true, 1); }), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(base.IsEqual(c.other), c.equal);
        EXPECT_EQ(c.other.IsEqual(base), c.equal);
    }
}

TEST(StagedRestraint, StartsUnstagedWithFactorsOfOne) {
    CStagedRestraint restraint;
    EXPECT_EQ(*restraint.factor1.GetAt(10), 1.0);
    EXPECT_EQ(*restraint.factor2.GetAt(10), 1.0);
    EXPECT_EQ(*restraint.free1.GetAt(10), 0);
    EXPECT_EQ(restraint.staged, 0);
    // One list and one byte are moved off their starting values, so that the checks on the copy
    // cannot pass on a freshly made restraint.
    restraint.free2.Set(4, true, 1);
    restraint.use_both = 1;
    CStagedRestraint copy;
    copy.Copy(restraint);
    EXPECT_EQ(*copy.free2.GetAt(4), 1);
    EXPECT_EQ(copy.use_both, 1);
}

}  // namespace
