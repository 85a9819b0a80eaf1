#pragma once

#include <array>
#include <climits>
#include <cstdint>
#include <string>

#include "model/objects/settings/stage_slots.h"
#include "plat/types.h"

class GKT_Units;

// The factors of a liner's values in one stage; in force only while marked.
struct CLinerStageFactors {
    enum : int {
        kPeakCompressive = 0,
        kResidualCompressive,
        kPoisson,
        kPeakTensile,
        kResidualTensile,
        kThickness,
        kYoungsModulus,
        kArea,
        kMomentOfInertia,
        kGeoModulus,
        kGeoPeakTensile,
        kGeoResidualTensile,
        kCount,
    };

    CLinerStageFactors() { factors.fill(1.0); }
    bool operator==(const CLinerStageFactors&) const = default;

    std::uint8_t marked = 0;
    std::array<double, kCount> factors;
};

// A liner property: one of the model's 20 liners, a beam or a geosynthetic.
// Values are in the document's unit system; a plain value, copied whole.
class CLinerProperties {
public:
    enum : int { kBeam = 0, kGeosynthetic = 1 };
    enum : int { kBernoulli = 0, kTimoshenko = 1 };
    enum : int { kElastic = 0, kPlastic = 1 };

    // The defaults in the Metric MPa system.
    CLinerProperties();

    bool operator==(const CLinerProperties&) const = default;

    // Every field but the colour, the name and the stage factors.
    void ApplyUnitDefaults(const GKT_Units& units);
    const std::string& GetName() const { return name; }
    void SetName(const std::string& text) { name = text; }

    plat::Colour colour = 0;
    std::string name;
    double peak_compressive = 0.0;
    double residual_compressive = 0.0;
    double poisson = 0.2;
    double peak_tensile = 0.0;
    double residual_tensile = 0.0;
    double thickness = 0.0;
    double youngs_modulus = 0.0;
    int material_type = kElastic;  // anything else is plastic
    int formulation = kTimoshenko;
    std::uint8_t include_unit_weight = 0;
    double unit_weight = 0.0;
    std::uint8_t sliding_gap = 0;
    double area = 0.0;
    double moment_of_inertia = 0.0;
    // Set: the section is given by the thickness; clear: by area and moment
    // of inertia.
    std::uint8_t by_thickness = 1;
    int sliding_gap_strain = 50;  // percent
    int reserved = INT_MAX;       // saved and read back
    int liner_type = kBeam;
    double geo_modulus = 0.0;     // tensile modulus EA
    double geo_peak_tensile = 0.0;
    double geo_residual_tensile = 0.0;
    int staged = 0;  // the stage factors are in force
    std::array<CLinerStageFactors, kStageSlotCount> stage_factors;
};
