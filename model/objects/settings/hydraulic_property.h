#pragma once

#include <array>
#include <cstdint>
#include <string>

class CUserDefinedFunction;

// The factors of a material's hydraulic values in one stage; in force only
// while active. The indices name the factors in record order.
struct CHydraulicStageFactors {
    enum : int {
        kRatio = 0,  // K2/K1
        kAngle,
        kKs,
        kFredlundA,
        kFredlundB,
        kFredlundC,
        kVanGenuchtenAlpha,
        kVanGenuchtenN,
        kVanGenuchtenM,
        kBrooksCoreyLambda,
        kBrooksCoreyHb,
        kGardnerA,
        kGardnerN,
        kCount,
    };

    CHydraulicStageFactors() { factors.fill(1.0); }
    bool operator==(const CHydraulicStageFactors&) const = default;

    std::int32_t active = 0;
    std::array<double, kCount> factors;
};

// The permeability model of a material for the finite-element groundwater
// analysis, and the texts that carry it into the groundwater input and the
// project file. A plain value, copied whole.
class CHydraulicProperty {
public:
    enum : int {
        kSimple = 0,
        kFredlundXing = 1,
        kVanGenuchten = 2,
        kBrooksCorey = 3,
        kCustom = 4,  // a user-defined function
        kGardner = 5,
    };

    bool operator==(const CHydraulicProperty&) const = default;

    // m as given by the user, else 1 - 1/n (the float minimum for an n too
    // small to divide by).
    double GetVanGenuchtenM() const;
    // The same with m and n scaled by their factors.
    double GetScaledVanGenuchtenM(double fm, double fn) const;
    // Scales every parameter by an active record; m follows the scaled n
    // unless the user gave it.
    void ApplyStageFactors(const CHydraulicStageFactors& factors);

    // prefix + " condx: 1 condy: .. kangle: .. rho: ..": conductivities are
    // relative to the first principal direction.
    std::string FormatHeadText(const CHydraulicStageFactors& factors, const std::string& prefix,
                               double unit_weight_of_water) const;
    std::string FormatShortHeadText(const CHydraulicStageFactors& factors, const std::string& prefix) const;
    // prefix + the model's parameters; empty (no prefix either) when the
    // model has none to write.
    std::string FormatModelText(const CHydraulicStageFactors& factors, const std::string& prefix,
                                bool for_groundwater_input) const;

    int model = kSimple;
    int function_index = -1;  // of the custom model; -1 none
    double ratio = 1.0;       // K2/K1
    double angle = 0.0;       // degrees, of the first principal conductivity
    double ks = 1e-7;         // saturated conductivity
    double fredlund_a = 10.0;
    double fredlund_b = 4.0;
    double fredlund_c = 8.0;
    double van_genuchten_alpha = 14.5;
    double van_genuchten_n = 2.68;
    double van_genuchten_m = 0.6268656;
    bool user_m = false;  // clear: m = 1 - 1/n
    double brooks_corey_lambda = 1.0;
    double brooks_corey_hb = 2.0;
    double gardner_a = 0.1;
    double gardner_n = 3.0;
};

// "Simple", "Fredlund", "Van_Genuchten", "Brook_Corey", "Custom", "Gardner";
// empty for any other code.
std::string GetHydraulicModelName(int model);

// prefix + "  nump:" + the count, then the points from the last to the first,
// numbered from 1, each as its pressure -x / unit weight of water and its
// conductivity y.
std::string FormatUserFunctionText(const CUserDefinedFunction& function, double unit_weight_of_water,
                                   const std::string& prefix);
