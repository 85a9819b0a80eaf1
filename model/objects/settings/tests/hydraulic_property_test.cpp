/*
 * Checks the texts written for hydraulic properties and user functions, the default values, and
 * how stage factors change the van Genuchten parameters. The text tests vary copies of a default
 * record and compare whole strings, so spaces, field order and number format all count.
 */
#include "model/objects/settings/hydraulic_property.h"

#include <gtest/gtest.h>

#include <string>

#include "model/objects/settings/user_defined_function.h"

namespace {

// Default stage factors, which leave the printed values unchanged.
const CHydraulicStageFactors kOnes;

}  // namespace

TEST(HydraulicProperty, TextsOfTheGroundwaterInputAndTheProjectFile) {
    CHydraulicProperty simple;
    CHydraulicProperty given = simple;
    given.model = CHydraulicProperty::kVanGenuchten;
    given.van_genuchten_n = 2;
    CHydraulicProperty user_m = given;
    user_m.user_m = true;
    user_m.van_genuchten_m = 0.3;
    CHydraulicProperty custom;
    custom.model = CHydraulicProperty::kCustom;
    custom.function_index = 3;
    CHydraulicProperty gardner;
    gardner.model = CHydraulicProperty::kGardner;

    EXPECT_EQ(simple.FormatHeadText(kOnes, "", 10), " condx: 1 condy: 1 kangle: 0 rho: 10");
    // The text brings its own leading space, so a prefix of one space gives two.
    EXPECT_EQ(simple.FormatShortHeadText(kOnes, " "), "  condy: 1 kangle: 0");
    struct Case {
        const char* name;
        const CHydraulicProperty& record;
        const char* prefix;
        bool for_groundwater_input;
        std::string text;
    };
    // With n = 2, m is 1 - 1/2 = 0.5. Van_m_calculated reads opposite to its name: 0 when m comes
    // from n, 1 when the user gave it.
    const Case cases[] = {
        {"simple", simple, "", true, " SK: 1e-07"},
        {"van Genuchten, m from n", given, "", true,
         " SK: 1e-07 Van_alpha: 14.5 Van_n: 2 Van_m: 0.5 Van_m_calculated: 0"},
        {"van Genuchten, m given", user_m, "", false,
         " SK: 1e-07 Van_alpha: 14.5 Van_n: 2 Van_m: 0.3 Van_m_calculated: 1"},
        // No text, no prefix either.
        {"custom in the groundwater input", custom, "\n  ", true, ""},
        {"custom in the project file", custom, " ", false, "  gw_user_index: 3"},
        {"Gardner", gardner, "\n", true, "\n SK: 1e-07 Gardner_a: 0.1 Gardner_n: 3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.record.FormatModelText(kOnes, c.prefix, c.for_groundwater_input), c.text);
    }

    CUserDefinedFunction function;
    // Points are written last to first, each pressure divided by 10 and negated: 20 becomes -2 and
    // comes first, 10 becomes -1. The prefix is repeated before every point.
    function.points = {{10, 1e-5, {0, 0, 0}}, {20, 1e-6, {0, 0, 0}}};
    EXPECT_EQ(FormatUserFunctionText(function, 10, "P"),
              "P  nump:2  P  1 pressure: -2 cond:1e-06  P  2 pressure: -1 cond:1e-05");
    function.points = {{0, 1, {0, 0, 0}}};
    EXPECT_EQ(FormatUserFunctionText(function, 10, ""), "  nump:1    1 pressure: 0 cond:1");  // never "-0"
}

TEST(HydraulicProperty, DefaultsStageFactorsAndTheGuardOfM) {
    const CHydraulicProperty d;
    EXPECT_EQ(d.model, CHydraulicProperty::kSimple);
    EXPECT_EQ(d.function_index, -1);
    EXPECT_EQ(d.ks, 1e-7);
    EXPECT_EQ(d.fredlund_a, 10.0);
    EXPECT_EQ(d.fredlund_b, 4.0);
    EXPECT_EQ(d.fredlund_c, 8.0);
    EXPECT_EQ(d.van_genuchten_alpha, 14.5);
    EXPECT_EQ(d.van_genuchten_n, 2.68);
    // A stored, shortened value of 1 - 1/2.68, so it is not exactly what the formula gives.
    EXPECT_EQ(d.van_genuchten_m, 0.6268656);
    EXPECT_EQ(d.brooks_corey_lambda, 1.0);
    EXPECT_EQ(d.brooks_corey_hb, 2.0);
    EXPECT_EQ(d.gardner_a, 0.1);
    EXPECT_EQ(d.gardner_n, 3.0);

    CHydraulicProperty r;
    CHydraulicStageFactors f;
    f.factors[CHydraulicStageFactors::kVanGenuchtenN] = 2;
    r.ApplyStageFactors(f);  // not active
    EXPECT_EQ(r, d);
    f.active = 1;
    r.ApplyStageFactors(f);
    // 2.68 * 2 = 5.36. m is then worked out anew from that n, about 0.813, instead of keeping its
    // old value.
    EXPECT_DOUBLE_EQ(r.van_genuchten_n, 5.36);
    EXPECT_DOUBLE_EQ(r.van_genuchten_m, 1 - 1 / 5.36);

    r.van_genuchten_n = 0;
    // With n = 0 the formula would divide by zero; the most negative float value is returned
    // instead.
    EXPECT_EQ(r.GetVanGenuchtenM(), -3.4028235e38);
    // The guard also covers a tiny scaled n: 1 / 1e-39 is 1e39, beyond the range of a float.
    EXPECT_EQ(r.GetScaledVanGenuchtenM(1, 1e-39), -3.4028235e38);

    const char* names[] = {"Simple", "Fredlund", "Van_Genuchten", "Brook_Corey", "Custom", "Gardner"};
    // The position in names is the model code; codes outside 0 to 5 give an empty name.
    for (int code = 0; code < 6; ++code) EXPECT_EQ(GetHydraulicModelName(code), names[code]);
    EXPECT_EQ(GetHydraulicModelName(6), "");
    EXPECT_EQ(GetHydraulicModelName(-1), "");
}
