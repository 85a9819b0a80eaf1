#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "framework/core/dpoint.h"
#include "model/objects/settings/hydraulic_property.h"
#include "model/objects/settings/loading_settings.h"
#include "model/objects/settings/stage_slots.h"
#include "plat/types.h"

class GKT_Units;

// The factors by which a material's properties are multiplied from a stage
// on; in force only while marked. Factor numbers run from 1 to 70 in record
// order (the constants name those the solver input and the model use).
struct CMaterialStageFactors {
    enum : int {
        kUnitWeight = 1,
        kPoisson = 2,
        kAngle = 3,
        kE1 = 4,
        kE2 = 5,
        kEz = 6,
        kNu12 = 7,
        kNu1z = 8,
        kNu2z = 9,
        kYoungsModulus = 10,
        kShearModulus = 11,
        kTensileStrength = 12,
        kPeakCohesion = 13,
        kPeakFriction = 14,
        kDilation = 15,
        kResidualCohesion = 16,
        kResidualFriction = 17,
        kHoekBrownUcs = 18,
        kHoekBrownM = 19,
        kHoekBrownS = 20,
        kHoekBrownResidualM = 21,
        kHoekBrownResidualS = 22,
        kHoekBrownDilation = 23,
        kGeneralizedUcs = 24,
        kGeneralizedMb = 25,
        kGeneralizedS = 26,
        kGeneralizedResidualMb = 27,
        kGeneralizedResidualS = 28,
        kGeneralizedDilation = 29,
        kGeneralizedA = 30,
        kGeneralizedResidualA = 31,
        kDruckerPragerQ = 32,
        kDruckerPragerResidualQ = 33,
        kDruckerPragerK = 34,
        kDruckerPragerResidualK = 35,
        kDruckerPragerDilation = 36,
        kDruckerPragerTensileStrength = 37,
        kCamClayGamma = 38,
        kCamClayKappa = 39,
        kCriticalStateSlope = 40,
        kCamClayLambda = 42,
        kPreconsolidationStress = 43,
        kOverconsolidationRatio = 44,
        kCamClayN = 45,
        kDuncanModulusNumber = 46,
        kDuncanBulkModulusNumber = 47,
        kDuncanPoisson = 48,
        kDuncanModulusExponent = 49,
        kDuncanBulkModulusExponent = 50,
        kDuncanAtmosphericPressure = 51,
        kDuncanFailureRatio = 52,
        kDuncanUnloadingModulusNumber = 53,
        kUnsaturatedFriction = 54,
        kAirEntryValue = 55,
        kModulusDatum = 56,
        kModulusChange = 57,
        kModulusCutoff = 58,
        kCohesionDatum = 61,
        kCohesionChange = 62,
        kCohesionCutoff = 63,
        kResidualCohesionChange = 64,
        kResidualCohesionCutoff = 65,
        kFrictionDatum = 66,
        kFrictionChange = 67,
        kFrictionCutoff = 68,
        kResidualFrictionChange = 69,
        kResidualFrictionCutoff = 70,
        kCount = 70,
    };

    CMaterialStageFactors() { factors.fill(1.0); }
    bool operator==(const CMaterialStageFactors&) const = default;

    // The factor of a number from 1 to 70.
    double Factor(int number) const { return factors[std::size_t(number - 1)]; }
    double& Factor(int number) { return factors[std::size_t(number - 1)]; }

    std::int32_t marked = 0;
    std::array<double, kCount> factors;
};

// A value that changes with depth below a datum elevation: it grows by the
// change per unit depth below the datum, limited by the cutoff. The modulus
// uses only the peak values.
struct CDatumValues {
    bool operator==(const CDatumValues&) const = default;

    double datum = 0.0;
    double change = 0.0;
    double cutoff = 0.0;
    double residual_change = 0.0;
    double residual_cutoff = 0.0;
    std::uint8_t on = 0;
    std::uint8_t cutoff_on = 0;
    std::uint8_t residual_cutoff_on = 0;
};

// A material's own load split in one stage.
struct CMaterialLoadSplit {
    enum : std::int32_t { kInitialize = 1, kAdd = 2 };
    bool operator==(const CMaterialLoadSplit&) const = default;

    double factor = 0.0;
    std::int32_t behaviour = kAdd;
};

// A material property: one of the model's 40 materials. Values are in the
// document's unit system; a plain value, copied whole.
class CMaterialProperties {
public:
    enum : int {
        kLoadingFieldStress = 0,
        kLoadingFieldStressAndBodyForce = 1,
        kLoadingBodyForce = 2,
        kLoadingNone = 3
    };
    enum : int { kIsotropic = 0, kTransverselyIsotropic = 1, kOrthotropic = 2, kDuncanChang = 3 };
    enum : int { kElastic = 0, kPlastic = 1 };
    enum : int {
        kMohrCoulomb = 0,
        kHoekBrown = 1,
        kDruckerPrager = 2,
        kGeneralizedHoekBrown = 3,
        kCamClay = 4,
        kModifiedCamClay = 5,
    };

    // The defaults in the unit system; Metric MPa without one.
    explicit CMaterialProperties(const GKT_Units* units = nullptr);

    bool operator==(const CMaterialProperties&) const = default;

    // Everything that carries a default but the name, the colour, the datum
    // blocks, the stage factor records, the hydraulic stage factor records
    // and the per-stage pairs.
    void ApplyUnitDefaults(const GKT_Units& units);
    // Every field of the other material but this one's name and colour.
    void CopyPropertiesFrom(const CMaterialProperties& other);
    // The other material's properties, keeping this one's name, colour, own
    // field stress, load split and groundwater data.
    void AssignProperties(const CMaterialProperties& other);
    // The groundwater data: hydraulic record, piezometric lines, Hu, Ru,
    // grid values, porosity and the hydraulic stage factors.
    void CopyStageData(const CMaterialProperties& other);

    void SetName(const std::string& text) { name = text; }

    const CHydraulicProperty& GetHydraulic() const { return hydraulic_; }
    CHydraulicProperty& GetHydraulic() { return hydraulic_; }
    void GetHydraulicCopy(CHydraulicProperty& out) const { out = hydraulic_; }
    void SetHydraulic(const CHydraulicProperty& record) { hydraulic_ = record; }

    // The piezometric line (1 to 20, 0 none) of a stage index; 0 and ignored
    // outside 0..304.
    int GetStagePiezoNumber(int stage) const;
    void SetStagePiezoNumber(int stage, int number);

    double GetCamClayGamma() const { return cam_clay_gamma_; }
    void SetCamClayGamma(double value) { cam_clay_gamma_ = value; }
    double GetCamClayKappa() const { return cam_clay_kappa_; }
    void SetCamClayKappa(double value) { cam_clay_kappa_ = value; }
    double GetCriticalStateSlope() const { return critical_state_slope_; }
    void SetCriticalStateSlope(double value) { critical_state_slope_ = value; }
    // A further Cam-Clay value, saved and read back; N itself is cam_clay_n.
    double GetCamClayN() const { return cam_clay_further_; }
    void SetCamClayN(double value) { cam_clay_further_ = value; }
    double GetCamClayLambda() const { return cam_clay_lambda_; }
    void SetCamClayLambda(double value) { cam_clay_lambda_ = value; }
    double GetPreconsolidationStress() const { return preconsolidation_stress_; }
    void SetPreconsolidationStress(double value) { preconsolidation_stress_ = value; }

    bool HasCustomFieldStress() const { return own_field_stress != 0; }
    // With a grid groundwater method, the grid's pore pressures apply.
    bool GetUseGridValues() const { return use_grid_values != 0; }
    void SetCustomFieldStress(bool on) { own_field_stress = on ? 1 : 0; }

    bool IsIsotropic() const { return elastic_type == kIsotropic; }
    bool IsPlastic() const { return material_type != kElastic; }
    bool IsPlasticIsotropicMohrCoulomb() const;
    bool UsesMohrCoulombStrength() const;
    bool IsPlasticForSSR() const;
    bool HasDatumModulus() const;
    bool HasDatumCohesion() const;
    bool HasDatumFrictionAngle() const;

    // The record in force at stage index n: the last marked one at or before
    // it (the shared all-ones record when none is, when the stage factors are
    // off, or for n = -1). previous: the marked record before that one
    // instead, unless first_only.
    const CMaterialStageFactors& FindStageFactors(int n, bool previous = false, bool first_only = false) const;
    const CHydraulicStageFactors& FindHydraulicStageFactors(int n, bool previous = false,
                                                            bool first_only = false) const;

    // The values at a point in a stage: the base value times its factor,
    // changed with the depth below the datum where the datum blocks apply.
    double GetModulusAt(const DPoint& point, const CMaterialStageFactors& factors) const;
    double GetCohesionAt(const DPoint& point, const CMaterialStageFactors& factors) const;
    double GetResidualCohesionAt(const DPoint& point, const CMaterialStageFactors& factors) const;
    double GetFrictionAngleAt(const DPoint& point, const CMaterialStageFactors& factors) const;
    double GetResidualFrictionAngleAt(const DPoint& point, const CMaterialStageFactors& factors) const;

    std::string name;
    plat::Colour colour = 0;
    int initial_loading = kLoadingFieldStress;
    int elastic_type = kIsotropic;
    int material_type = kElastic;
    double unit_weight = 0.0;
    double poisson = 0.0;
    double anisotropy_angle = 0.0;  // degrees counter-clockwise from horizontal to E1
    double e1 = 0.0;
    double e2 = 0.0;
    double ez = 0.0;
    double nu12 = 0.0;
    double nu1z = 0.0;
    double nu2z = 0.0;
    double youngs_modulus = 0.0;
    double shear_modulus = 0.0;  // G12, also the Cam-Clay shear modulus
    int failure_criterion = kMohrCoulomb;
    double tensile_strength = 0.0;
    double peak_cohesion = 0.0;
    double peak_friction = 0.0;  // degrees
    double dilation = 0.0;       // degrees
    double residual_cohesion = 0.0;
    double residual_friction = 0.0;
    double hb_ucs = 0.0;
    double hb_m = 0.0;
    double hb_s = 0.0;
    double hb_residual_m = 0.0;
    double hb_residual_s = 0.0;
    double hb_dilation = 0.0;
    double ghb_ucs = 0.0;
    double ghb_mb = 0.0;
    double ghb_s = 0.0;
    double ghb_residual_mb = 0.0;
    double ghb_residual_s = 0.0;
    double ghb_dilation = 0.0;
    double ghb_a = 0.0;
    double ghb_residual_a = 0.0;
    double dp_q = 0.0;
    double dp_residual_q = 0.0;
    double dp_k = 0.0;  // a stress, not converted
    double dp_residual_k = 0.0;
    double dp_dilation = 0.0;
    double dp_tensile_strength = 0.0;

    // The hydraulic record (after dp_tensile_strength in the record's
    // order), the piezometric lines (after use_grid_values) and the Cam-Clay
    // values read through accessors (after the hydraulic stage factors) are
    // kept private below.
    int staged_piezo = 0;  // nonzero: the piezometric line may differ by stage
    double hu = 1.0;
    double ru = 0.0;
    int hu_type = 0;  // 0 custom, nonzero automatic
    std::uint8_t use_grid_values = 1;
    double porosity = 0.5;
    std::uint8_t hydraulic_stage_factors_on = 0;
    std::array<CHydraulicStageFactors, kStageSlotCount> hydraulic_stage_factors;
    std::uint8_t cam_clay_poisson_given = 0;  // clear: the shear modulus is given
    std::uint8_t cam_clay_n_given = 1;        // clear: Gamma is given
    std::uint8_t cam_clay_ocr_given = 1;      // clear: the preconsolidation stress is given
    double ocr = 2.0;
    double cam_clay_n = 2.61;
    double further_pressure = 0.0;
    double dc_modulus_number = 600.0;  // Duncan-Chang Ke
    double dc_bulk_modulus_number = 500.0;
    double dc_poisson = 0.25;
    double dc_modulus_exponent = 0.7;
    double dc_bulk_modulus_exponent = 0.5;
    double dc_atmospheric_pressure = 0.0;
    double dc_failure_ratio = 0.9;
    double dc_unloading_modulus_number = 600.0;
    std::uint8_t dc_variable_poisson = 0;
    double unsaturated_friction = 0.0;  // phi b, degrees
    double air_entry_value = 0.0;
    CDatumValues datum_modulus;
    CDatumValues datum_cohesion;
    CDatumValues datum_friction;
    std::uint8_t datum_on = 0;  // the master switch of the three blocks
    std::uint8_t own_field_stress = 0;
    CConstantFieldStress own_constant;
    CGravityFieldStress own_gravity;
    std::uint8_t load_split_on = 0;
    std::uint8_t load_split_body_forces = 1;
    std::uint8_t load_split_element_stresses = 1;
    std::array<CMaterialLoadSplit, kStageSlotCount> load_split;
    std::uint8_t stage_factors_on = 0;
    std::array<CMaterialStageFactors, kStageSlotCount> stage_factors;
    // Saved and read back with the record; the largest double until set.
    std::array<std::array<double, 2>, kStageSlotCount> stage_pairs;

private:
    CHydraulicProperty hydraulic_;
    std::array<std::int32_t, kStageSlotCount> stage_piezo_{};
    double cam_clay_gamma_ = 0.0;
    double cam_clay_kappa_ = 0.0;
    double critical_state_slope_ = 0.0;
    double cam_clay_further_ = 0.0;
    double cam_clay_lambda_ = 0.0;
    double preconsolidation_stress_ = 0.0;
};
