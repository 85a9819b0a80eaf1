/*
 * Checks how CLoadingSettings stores load split factors per stage, and its seismic and field
 * stress defaults. Stages count from 0 in the split list, which grows on demand up to 305 entries;
 * reading past its end gives zero.
 */
#include "model/objects/settings/loading_settings.h"

#include <gtest/gtest.h>

#include <vector>

TEST(LoadingSettings, LoadSplitCountsFactorsBeyondTheListAsZero) {
    CLoadingSettings l;
    EXPECT_EQ(l.LoadSplitFactors(), std::vector<double>{1.0});
    EXPECT_EQ(l.GetLoadSplitFactor(0), 1.0);
    EXPECT_EQ(l.GetLoadSplitFactor(3), 0.0);
    EXPECT_EQ(l.GetLoadSplitFactor(-1), 0.0);
    EXPECT_EQ(l.GetCumulativeLoadSplit(6), 1.0);

    EXPECT_TRUE(l.SetLoadSplitFactor(3, 0.25));  // grows with zeros
    EXPECT_EQ(l.LoadSplitFactors(), (std::vector<double>{1.0, 0.0, 0.0, 0.25}));
    l.SetLoadSplitFactor(0, 0.5);
    l.SetLoadSplitFactor(1, 0.25);
    EXPECT_EQ(l.GetCumulativeLoadSplit(0), 0.5);
    // 0.5 + 0.25 + 0 = 0.75. The last 0.25 sits at index 3, so only later sums reach 1, and a sum
    // may run past the list's end.
    EXPECT_EQ(l.GetCumulativeLoadSplit(2), 0.75);
    EXPECT_EQ(l.GetCumulativeLoadSplit(100), 1.0);
    EXPECT_EQ(l.GetCumulativeLoadSplit(-1), 0.0);

    // Stage indices outside the 305 slots store nothing.
    EXPECT_FALSE(l.SetLoadSplitFactor(305, 1.0));
    EXPECT_FALSE(l.SetLoadSplitFactor(-1, 1.0));
    // A refused index must not make the list grow either.
    EXPECT_EQ(l.LoadSplitFactors().size(), 4u);
    // 304 is the last valid index and fills the list to 305 entries.
    EXPECT_TRUE(l.SetLoadSplitFactor(304, 1.0));
    EXPECT_EQ(l.LoadSplitFactors().size(), 305u);

    // Turning the split on keeps the factors, turning it off resets them.
    l.SetLoadSplit(true);
    EXPECT_TRUE(l.IsLoadSplit());
    EXPECT_EQ(l.LoadSplitFactors().size(), 305u);
    l.SetLoadSplit(false);
    EXPECT_EQ(l.LoadSplitFactors(), std::vector<double>{1.0});
}

TEST(LoadingSettings, SeismicLoadAndFieldStressDefaults) {
    const CLoadingSettings l;
    // Start values other than zero show that the call writes both results.
    double h = -1, v = -1;
    l.GetSeismicCoefficients(h, v);
    EXPECT_EQ(h, 0.0);
    EXPECT_EQ(v, 0.0);
    EXPECT_TRUE(l.IsSeismicInStage());
    EXPECT_EQ(l.GetSeismicStage(), 1);
    EXPECT_FALSE(l.IsLoadSplit());
    EXPECT_EQ(l.field_stress_type, CLoadingSettings::kConstantFieldStress);
    EXPECT_EQ(l.constant.sigma1, 10.0);
    EXPECT_EQ(l.constant.angle, 0.0);
    EXPECT_EQ(l.gravity.unit_weight, 0.027);
    EXPECT_EQ(l.gravity.ratio_in_plane, 1.0);
    EXPECT_FALSE(l.gravity.use_actual_ground_surface);
    EXPECT_FALSE(l.gravity.effective_ratios);
}
