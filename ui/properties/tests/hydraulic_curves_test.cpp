/*
 * Checks the permeability formulas directly, without a dialog: one value at a given suction, the
 * three parameters a model takes from its record, and the sampled curve for a plot. Expected
 * values are worked out from the formulas, mostly as fractions of Ks. Input that leaves a formula
 * undefined, such as no unit weight of water or a van Genuchten n of 1 or less, has to give 0 and
 * finite points.
 */
#include "ui/properties/hydraulic_curves.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "model/objects/settings/hydraulic_property.h"

namespace {

using H = CHydraulicProperty;
constexpr double kKs = 2e-5;
// Divides a suction to give a head, so a suction of 0.5 * kGammaW means a head of 0.5.
constexpr double kGammaW = 9.81;

// p1 to p3 depend on the model: A, B and C for Fredlund and Xing, alpha, n and m for van
// Genuchten, lambda and the bubbling pressure for Brooks and Corey, a and n for Gardner.
struct Case {
    const char* what;
    double psi;
    int model;
    double p1, p2, p3;
    double expected;  // times Ks
};

// Simple holds Ks up to head 0.5 and 0.05 Ks from head 1; at 0.75 it is halfway, (1 + 0.05) / 2 =
// 0.525. Gardner at head 10 gives 1 / (1 + 0.1 * 10^3) = 1/101. Brooks and Corey at twice the
// bubbling pressure gives (2/4)^(2 + 3 * 1) = 1/32, and the same for -4, as it goes by the size of
// the suction.
TEST(HydraulicCurves, PermeabilityAtTheTellingSuctions) {
    // The constant is e cut to ten digits, so its logarithm is slightly below 1 and 1 / e_c is
    // about 1.35e-9 above 1. That is more than the tolerance of 1e-9, so a plain 1.0 would fail.
    const double e_c = std::pow(std::log(2.718281828), 8.0);
    const Case cases[] = {
        {"simple at zero", 0.0, H::kSimple, 0, 0, 0, 1.0},
        {"simple head 0.5", 0.5 * kGammaW, H::kSimple, 0, 0, 0, 1.0},
        {"simple head 0.75", 0.75 * kGammaW, H::kSimple, 0, 0, 0, 0.525},
        {"simple head 1", 1.0 * kGammaW, H::kSimple, 0, 0, 0, 0.05},
        {"simple head 10", 10.0 * kGammaW, H::kSimple, 0, 0, 0, 0.05},
        {"simple under pressure", -5.0, H::kSimple, 0, 0, 0, 1.0},
        {"fredlund at zero", 0.0, H::kFredlundXing, 10, 4, 8, 1.0 / e_c},
        {"fredlund at A", 10.0, H::kFredlundXing, 10, 4, 1, 1.0 / std::log(2.718281828 + 1.0)},
        {"van genuchten at zero", 0.0, H::kVanGenuchten, 14.5, 2.68, 1 - 1 / 2.68, 1.0},
        {"gardner at zero", 0.0, H::kGardner, 0.1, 3, 0, 1.0},
        {"gardner at head 10", 10.0 * kGammaW, H::kGardner, 0.1, 3, 0, 1.0 / 101.0},
        {"brooks at zero", 0.0, H::kBrooksCorey, 1, 2, 0, 1.0},
        {"brooks at the bubbling pressure", 2.0, H::kBrooksCorey, 1, 2, 0, 1.0},
        {"brooks at twice it", 4.0, H::kBrooksCorey, 1, 2, 0, 1.0 / 32.0},
        {"brooks under pressure", -4.0, H::kBrooksCorey, 1, 2, 0, 1.0 / 32.0},
        {"user defined", 5.0, H::kCustom, 1, 2, 3, 0.0},
        {"unknown code", 5.0, 9, 1, 2, 3, 0.0},
        // Undefined parameters give 0, never NaN or an exception.
        {"van genuchten n below 1", 50.0, H::kVanGenuchten, 14.5, 0.5, 1 - 1 / 0.5, 0.0},
        {"van genuchten n of 1", 50.0, H::kVanGenuchten, 14.5, 1.0, 0.0, 0.0},
        {"fredlund A zero", 5.0, H::kFredlundXing, 0, 4, 8, 0.0},
        {"brooks bubbling pressure zero", 5.0, H::kBrooksCorey, 1, 0, 0, 0.0},
    };
    for (const Case& c : cases) {
        const double k = ComputePermeability(c.psi, c.model, kKs, c.p1, c.p2, c.p3, kGammaW);
        // Dividing by Ks makes the tolerance relative: 1e-9 against a raw value near 2e-5 would be
        // far looser. A NaN fails the comparison as well.
        EXPECT_NEAR(k / kKs, c.expected, 1e-9) << c.what;
    }
}

// A head can't be formed by dividing by zero. Suction 0 is tried too, since 0/0 would be NaN where
// 5/0 is infinite.
TEST(HydraulicCurves, NoUnitWeightOfWaterGivesZeroForTheHeadModels) {
    for (int model : {H::kSimple, H::kVanGenuchten, H::kGardner}) {
        EXPECT_EQ(ComputePermeability(5.0, model, kKs, 14.5, 2.68, 0.6, 0.0), 0.0) << model;
        EXPECT_EQ(ComputePermeability(0.0, model, kKs, 14.5, 2.68, 0.6, 0.0), 0.0) << model;
    }
    // Suction against the bubbling pressure or A: no head, no unit weight needed.
    EXPECT_EQ(ComputePermeability(1.0, H::kBrooksCorey, kKs, 1, 2, 0, 0.0), kKs);
}

// There is no tolerance on the upper bound, so an overshoot by rounding alone would fail. The
// parameters are n = 1.2 and m = 1/6, over suctions from 0 to 200.
TEST(HydraulicCurves, VanGenuchtenNeverExceedsKs) {
    for (double psi = 0.0; psi < 200.0; psi += 0.37) {
        const double k = ComputePermeability(psi, H::kVanGenuchten, kKs, 0.5, 1.2, 1 - 1 / 1.2, kGammaW);
        EXPECT_LE(k, kKs) << psi;
        EXPECT_GE(k, 0.0) << psi;
    }
}

TEST(HydraulicCurves, ParametersByModel) {
    H record;
    // With n = 2 the derived m is 1 - 1/2 = 0.5, so a stored m of 0.9 shows which one was used.
    // The other expected numbers are the record's defaults.
    record.van_genuchten_n = 2.0;
    record.van_genuchten_m = 0.9;
    struct Row {
        int model;
        bool user_m;
        double p1, p2, p3;
    } rows[] = {
        {H::kSimple, false, 0, 0, 0},
        {H::kFredlundXing, false, 10, 4, 8},
        {H::kVanGenuchten, false, 14.5, 2.0, 0.5},
        {H::kVanGenuchten, true, 14.5, 2.0, 0.9},
        {H::kBrooksCorey, false, 1, 2, 0},
        {H::kGardner, false, 0.1, 3, 0},
        {H::kCustom, false, 0, 0, 0},
    };
    for (const Row& row : rows) {
        record.model = row.model;
        record.user_m = row.user_m;
        // Starting at -1 shows that the function writes all three outputs, also for Simple and the
        // user function, where they have to become 0.
        double p1 = -1, p2 = -1, p3 = -1;
        GetHydraulicModelParameters(record, p1, p2, p3);
        EXPECT_DOUBLE_EQ(p1, row.p1) << row.model;
        EXPECT_DOUBLE_EQ(p2, row.p2) << row.model;
        EXPECT_DOUBLE_EQ(p3, row.p3) << row.model;
    }
}

// 20 m of head in kN/m3 spans 196.2 kPa, tidied to 0..200: steps of 4.
TEST(HydraulicCurves, FiftyPointsFromZeroOverTheTidiedRange) {
    for (int model : {H::kSimple, H::kFredlundXing, H::kVanGenuchten, H::kBrooksCorey, H::kGardner, H::kCustom}) {
        H record;
        record.model = model;
        std::vector<CUserDefinedFunction::Point> curve;
        SamplePermeabilityCurve(curve, record, 20.0, kGammaW);
        ASSERT_EQ(curve.size(), 50u) << model;
        EXPECT_EQ(curve.front().x, 0.0);
        EXPECT_NEAR(curve[1].x, 4.0, 1e-12);
        // The last of the 50 points is 49 steps of 4 from zero, at 196, one step short of the
        // range's end at 200.
        EXPECT_NEAR(curve.back().x, 196.0, 1e-9);
        if (model != H::kCustom) EXPECT_DOUBLE_EQ(curve.front().y, model == H::kFredlundXing
                                                                     ? record.ks / std::pow(std::log(2.718281828), 8.0)
                                                                     : record.ks);
        for (const auto& point : curve) EXPECT_TRUE(std::isfinite(point.y));
    }
}

// The range, 20 * 0, collapses to nothing, yet the caller still gets its full count of points with
// no NaN among them.
TEST(HydraulicCurves, NoUnitWeightStillGivesFiftyFinitePoints) {
    H record;
    record.model = H::kVanGenuchten;
    std::vector<CUserDefinedFunction::Point> curve;
    SamplePermeabilityCurve(curve, record, 20.0, 0.0);
    ASSERT_EQ(curve.size(), 50u);
    for (const auto& point : curve) {
        EXPECT_TRUE(std::isfinite(point.x));
        EXPECT_EQ(point.y, 0.0);
    }
}

}  // namespace
