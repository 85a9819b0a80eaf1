#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "model/objects/settings/stage_slots.h"
#include "plat/types.h"

class GKT_Units;

// A joint's slip switch and the factors of its values in one stage.
struct CJointStageFactors {
    enum : int {
        kNormalStiffness = 0,
        kShearStiffness,
        kTensileStrength,
        kCohesion,
        kFriction,
        kJCS,
        kJRC,
        kResidualFriction,
        kGeoPeakAdhesion,
        kGeoPeakFriction,
        kGeoTensileStrength,
        kGeoResidualAdhesion,
        kGeoResidualFriction,
        kDuncanCohesion,
        kDuncanFriction,
        kDuncanTensileStrength,
        kDuncanFailureRatio,
        kDuncanExponent,
        kDuncanAtmosphericPressure,
        kAdditionalPressure,
        kCount,
    };

    CJointStageFactors() { factors.fill(1.0); }
    bool operator==(const CJointStageFactors&) const = default;

    std::int32_t slip_allowed = 0;
    std::int32_t defined = 0;  // the factors are set from this stage on
    std::array<double, kCount> factors;
};

// A joint property: one of the model's 20 joints. Values are in the
// document's unit system; a plain value, copied whole.
class CJointProperties {
public:
    enum : int {
        kNoSlip = 0,
        kMohrCoulomb = 1,
        kBartonBandis = 2,
        kGeosyntheticHyperbolic = 3,
        kDuncanHyperbolic = 4,
    };

    // The defaults in the Metric MPa system.
    CJointProperties();

    bool operator==(const CJointProperties&) const = default;

    // Every field but the colour, the name and the per-stage records.
    void ApplyUnitDefaults(const GKT_Units& units);
    std::string GetName() const { return name; }
    void SetName(const std::string& text) { name = text; }
    // The first of the first n stages (1-based) whose record allows slip; 1
    // when none does.
    int GetSlipStartStage(int n) const;

    double geo_peak_adhesion = 0.0;  // at infinite normal stress
    double geo_peak_friction = 20.0;  // at zero normal stress
    double geo_tensile_strength = 0.0;
    double geo_residual_adhesion = 0.0;
    double geo_residual_friction = 10.0;
    double duncan_cohesion = 0.0;
    double duncan_friction = 20.0;
    double duncan_tensile_strength = 0.0;
    double duncan_failure_ratio = 0.9;
    double duncan_exponent = 0.5;
    double duncan_atmospheric_pressure = 0.0;
    double additional_pressure = 0.0;  // inside the joint
    std::uint8_t additional_pressure_on = 0;
    std::uint8_t liner_side_only = 0;  // the pressure acts on the liner side only
    std::uint8_t groundwater_pressure = 0;  // pore pressure of the groundwater analysis
    std::uint8_t staged_slip = 0;
    std::array<CJointStageFactors, kStageSlotCount> stage_factors;
    plat::Colour colour = 0;
    std::string name;
    double normal_stiffness = 0.0;
    double shear_stiffness = 0.0;
    int slip_criterion = kNoSlip;
    double tensile_strength = 0.0;
    double cohesion = 0.0;
    double jcs = 0.0;
    double jrc = 9.0;
    double friction = 35.0;  // degrees
    double residual_friction = 28.0;
    std::uint8_t initial_deformation = 1;  // initial joint deformation allowed
    std::uint8_t strength_reduction = 0;   // strength reduction applies
};
