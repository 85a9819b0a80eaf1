/*
 * Scales a material's hydraulic parameters by stage factors and writes them as " key: value" text.
 * Factors can be applied in place with ApplyStageFactors, or on the fly by the Format methods,
 * which leave the object unchanged. Use one way or the other: formatting an already scaled
 * property with the same factors multiplies them in twice. The van Genuchten m is the exception to
 * plain scaling, being derived from n unless the user gave it.
 */
#include "model/objects/settings/hydraulic_property.h"

#include <cmath>
#include <initializer_list>
#include <utility>

#include "framework/core/formatting.h"
#include "model/objects/settings/user_defined_function.h"
#include "plat/text.h"

namespace {

constexpr double kFloatMinNormal = 1.1754944e-38;
constexpr double kFloatLowest = -3.4028235e38;

// The number as it reads back, in the layout of "%.15g"; never "-0".
std::string Number(double value) { return FormatRoundTrip(value, 15); }

// " key: value" for each pair.
std::string Pairs(std::initializer_list<std::pair<const char*, double>> pairs) {
    // Each pair brings its own leading space, so a prefix needs none at its end.
    std::string text;
    for (const auto& [key, value] : pairs) {
        text += ' ';
        text += key;
        text += ": ";
        text += Number(value);
    }
    return text;
}

// n = 2 gives 0.5. An n of practically zero, or NaN, yields the lowest float instead of a division
// by zero.
double OneMinusInverse(double n) { return std::fabs(n) > kFloatMinNormal ? 1.0 - 1.0 / n : kFloatLowest; }

}  // namespace

double CHydraulicProperty::GetVanGenuchtenM() const {
    return user_m ? van_genuchten_m : OneMinusInverse(van_genuchten_n);
}

// A derived m follows the scaled n and ignores fm: n = 2 with fn = 1.5 gives 1 - 1/3, about 0.667.
double CHydraulicProperty::GetScaledVanGenuchtenM(double fm, double fn) const {
    return user_m ? fm * van_genuchten_m : OneMinusInverse(fn * van_genuchten_n);
}

// Changes the stored values, so a second call compounds the factors. Inactive factors change
// nothing.
void CHydraulicProperty::ApplyStageFactors(const CHydraulicStageFactors& s) {
    if (!s.active) return;
    using F = CHydraulicStageFactors;
    const auto& f = s.factors;
    ratio *= f[F::kRatio];
    angle *= f[F::kAngle];
    ks *= f[F::kKs];
    fredlund_a *= f[F::kFredlundA];
    fredlund_b *= f[F::kFredlundB];
    fredlund_c *= f[F::kFredlundC];
    van_genuchten_alpha *= f[F::kVanGenuchtenAlpha];
    van_genuchten_n *= f[F::kVanGenuchtenN];
    // Must come after n is scaled, as a derived m is computed from the new n; it then agrees with
    // GetScaledVanGenuchtenM on the unscaled property.
    van_genuchten_m = user_m ? f[F::kVanGenuchtenM] * van_genuchten_m : OneMinusInverse(van_genuchten_n);
    brooks_corey_lambda *= f[F::kBrooksCoreyLambda];
    brooks_corey_hb *= f[F::kBrooksCoreyHb];
    gardner_a *= f[F::kGardnerA];
    gardner_n *= f[F::kGardnerN];
}

std::string CHydraulicProperty::FormatHeadText(const CHydraulicStageFactors& s, const std::string& prefix,
                                               double unit_weight_of_water) const {
    using F = CHydraulicStageFactors;
    // The x conductivity is fixed at 1 and condy is relative to it: a ratio of 0.5 with a factor
    // of 2 writes condy as 1. The water's unit weight takes no stage factor.
    return prefix + Pairs({{"condx", 1.0},
                           {"condy", ratio * s.factors[F::kRatio]},
                           {"kangle", angle * s.factors[F::kAngle]},
                           {"rho", unit_weight_of_water}});
}

std::string CHydraulicProperty::FormatShortHeadText(const CHydraulicStageFactors& s, const std::string& prefix) const {
    using F = CHydraulicStageFactors;
    return prefix + Pairs({{"condy", ratio * s.factors[F::kRatio]}, {"kangle", angle * s.factors[F::kAngle]}});
}

// Writes only the parameters of the chosen model, each multiplied by its factor.
std::string CHydraulicProperty::FormatModelText(const CHydraulicStageFactors& s, const std::string& prefix,
                                                bool for_groundwater_input) const {
    using F = CHydraulicStageFactors;
    const auto& f = s.factors;
    const double sk = ks * f[F::kKs];
    std::string text;
    switch (model) {
    case kSimple: text = Pairs({{"SK", sk}}); break;
    case kFredlundXing:
        text = Pairs({{"SK", sk},
                      {"Fred_A", fredlund_a * f[F::kFredlundA]},
                      {"Fred_B", fredlund_b * f[F::kFredlundB]},
                      {"Fred_C", fredlund_c * f[F::kFredlundC]}});
        break;
    case kVanGenuchten:
        text = Pairs({{"SK", sk},
                      {"Van_alpha", van_genuchten_alpha * f[F::kVanGenuchtenAlpha]},
                      {"Van_n", van_genuchten_n * f[F::kVanGenuchtenN]},
                      {"Van_m", GetScaledVanGenuchtenM(f[F::kVanGenuchtenM], f[F::kVanGenuchtenN])}});
        text += plat::format_c(" Van_m_calculated: %d", user_m ? 1 : 0);
        break;
    case kBrooksCorey:
        text = Pairs({{"SK", sk},
                      {"Brook_lambda", brooks_corey_lambda * f[F::kBrooksCoreyLambda]},
                      {"Brook_hb", brooks_corey_hb * f[F::kBrooksCoreyHb]}});
        break;
    case kCustom:
        // A custom model written for groundwater input yields no text here.
        if (!for_groundwater_input) text = plat::format_c(" gw_user_index: %d", function_index);
        break;
    case kGardner:
        text =
            Pairs({{"SK", sk}, {"Gardner_a", gardner_a * f[F::kGardnerA]}, {"Gardner_n", gardner_n * f[F::kGardnerN]}});
        break;
    default: break;
    }
    // The prefix is added only when there is something to follow it, so an unknown model gives an
    // empty string.
    return text.empty() ? text : prefix + text;
}

std::string GetHydraulicModelName(int model) {
    // The position in this table is the model code, so the order must not change.
    static const char* const kNames[] = {"Simple", "Fredlund", "Van_Genuchten", "Brook_Corey", "Custom", "Gardner"};
    return model >= 0 && model < 6 ? kNames[model] : "";
}

// Writes the points last to first, numbered from 1, with x divided by the water's unit weight and
// negated. For x values 0 and 98.1 and a unit weight of 9.81, point 1 has pressure -10 and point 2
// has 0, so rising x comes out as rising pressure. The unit weight must not be zero.
std::string FormatUserFunctionText(const CUserDefinedFunction& function, double unit_weight_of_water,
                                   const std::string& prefix) {
    std::string text = prefix + plat::format_c("  nump:%d", int(function.points.size()));
    int k = 0;
    for (auto p = function.points.rbegin(); p != function.points.rend(); ++p) {
        text += "  " + prefix + plat::format_c("  %d", ++k);
        text += " pressure: " + Number(-p->x / unit_weight_of_water);
        text += " cond:" + Number(p->y);
    }
    return text;
}
