#include "model/objects/settings/material_properties.h"

#include <algorithm>
#include <cfloat>
#include <memory>

#include "framework/core/units.h"

namespace {

bool InStageRange(int stage) { return stage >= 0 && stage < kStageSlotCount; }

// The base value changed with the depth of y below the datum and limited by
// the cutoff: at most the cutoff for a growing value, at least it otherwise.
double DatumValue(double value, double y, double datum, double change, double cutoff, bool cutoff_on) {
    if (y < datum) value += (datum - y) * change;
    if (cutoff_on) value = change >= 0.0 ? std::min(value, cutoff) : std::max(value, cutoff);
    return value;
}

// The factor numbers of one datum-dependent value: of the value itself, of
// its datum, its change and its cutoff.
struct DatumFactorNumbers {
    int value, datum, change, cutoff;
};

// The base value times its factor in the stage, changed with the depth of y
// below the datum when the datum block applies (its peak or residual values).
double ValueAt(double base, bool datum_applies, const CDatumValues& d, bool residual, const DatumFactorNumbers& n,
               double y, const CMaterialStageFactors& s) {
    const double value = base * s.Factor(n.value);
    if (!datum_applies) return value;
    const double change = residual ? d.residual_change : d.change;
    const double cutoff = residual ? d.residual_cutoff : d.cutoff;
    const bool cutoff_on = (residual ? d.residual_cutoff_on : d.cutoff_on) != 0;
    return DatumValue(value, y, d.datum * s.Factor(n.datum), change * s.Factor(n.change), cutoff * s.Factor(n.cutoff),
                      cutoff_on);
}

// The record in force at stage n (the last marked one at or before it) or
// the marked one before that; the default when there is none.
template <class Record, class Marked>
const Record& FindInForce(const std::array<Record, kStageSlotCount>& records, bool on, int n, bool previous,
                          bool first_only, const Record& fallback, Marked marked) {
    if (!on || !InStageRange(n)) return fallback;
    int i = n;
    while (i >= 0 && !marked(records[std::size_t(i)])) --i;
    if (!previous) return i >= 0 ? records[std::size_t(i)] : fallback;
    if (first_only || i < 0) return fallback;
    int j = i - 1;
    while (j >= 0 && !marked(records[std::size_t(j)])) --j;
    return j >= 0 ? records[std::size_t(j)] : fallback;
}

}  // namespace

CMaterialProperties::CMaterialProperties(const GKT_Units* units) {
    for (auto& pair : stage_pairs) pair = {DBL_MAX, DBL_MAX};
    if (units)
        ApplyUnitDefaults(*units);
    else
        ApplyUnitDefaults(GKT_Units(kUnitsMetricMPa));
}

void CMaterialProperties::ApplyUnitDefaults(const GKT_Units& u) {
    const bool large = u.has_large_stress_unit();
    initial_loading = kLoadingFieldStress;
    elastic_type = kIsotropic;
    material_type = kElastic;
    failure_criterion = kMohrCoulomb;

    unit_weight = u.from_metric_unit_weight(0.027, 4);
    poisson = 0.3;
    anisotropy_angle = 0.0;
    const double modulus = u.from_metric_pressure(large ? 20000.0 : 20.0, 0);
    e1 = e2 = ez = youngs_modulus = modulus;
    nu12 = nu1z = nu2z = 0.2;
    shear_modulus = u.from_metric_pressure(large ? 8333.33 : 8.33333, 2);
    tensile_strength = u.from_metric_pressure(0.0, 1);
    peak_cohesion = residual_cohesion = u.from_metric_pressure(large ? 10.5 : 0.0105, 1);
    peak_friction = residual_friction = 35.0;
    dilation = 0.0;
    hb_ucs = u.from_metric_pressure(100.0, 0);
    hb_m = hb_residual_m = 1.0;
    hb_s = hb_residual_s = 0.001;
    hb_dilation = 0.0;
    ghb_ucs = u.from_metric_pressure(100.0, 0);
    ghb_mb = ghb_residual_mb = 1.0;
    ghb_s = ghb_residual_s = 0.001;
    ghb_dilation = 0.0;
    ghb_a = ghb_residual_a = 0.5;
    dp_q = dp_residual_q = 0.5;
    dp_k = dp_residual_k = 3.0;
    dp_dilation = 0.0;
    dp_tensile_strength = 0.0;

    hydraulic_ = CHydraulicProperty();
    staged_piezo = 0;
    hu = 1.0;
    ru = 0.0;
    hu_type = 0;
    use_grid_values = 1;
    stage_piezo_.fill(0);
    porosity = 0.5;
    hydraulic_stage_factors_on = 0;

    cam_clay_gamma_ = 2.5;
    cam_clay_kappa_ = 0.025;
    critical_state_slope_ = 1.3;
    cam_clay_further_ = 2.5;
    cam_clay_lambda_ = 0.15;
    preconsolidation_stress_ = u.from_metric_pressure(0.2, 4);
    cam_clay_poisson_given = 0;
    cam_clay_n_given = 1;
    cam_clay_ocr_given = 1;
    ocr = 2.0;
    cam_clay_n = 2.61;
    further_pressure = u.from_metric_pressure(0.2, 4);

    dc_modulus_number = 600.0;
    dc_bulk_modulus_number = 500.0;
    dc_poisson = 0.25;
    dc_modulus_exponent = 0.7;
    dc_bulk_modulus_exponent = 0.5;
    dc_atmospheric_pressure = u.from_metric_pressure(0.1013, 6);
    dc_failure_ratio = 0.9;
    dc_unloading_modulus_number = 600.0;
    dc_variable_poisson = 0;
    unsaturated_friction = 0.0;
    air_entry_value = 0.0;

    datum_on = 0;
    own_field_stress = 0;
    own_constant.ApplyUnitDefaults(u);
    own_gravity.ApplyUnitDefaults(u);
    load_split_on = 0;
    load_split_body_forces = 1;
    load_split_element_stresses = 1;
    load_split.fill({0.0, CMaterialLoadSplit::kAdd});
    load_split[0] = {1.0, CMaterialLoadSplit::kInitialize};
    stage_factors_on = 0;
}

void CMaterialProperties::CopyPropertiesFrom(const CMaterialProperties& other) {
    if (&other == this) return;
    std::string kept_name = name;
    const plat::Colour kept_colour = colour;
    *this = other;
    name = std::move(kept_name);
    colour = kept_colour;
}

void CMaterialProperties::AssignProperties(const CMaterialProperties& other) {
    if (&other == this) return;
    // A record is large: the kept one lives on the heap.
    const auto kept = std::make_unique<CMaterialProperties>(*this);
    *this = other;
    name = kept->name;
    colour = kept->colour;
    own_field_stress = kept->own_field_stress;
    own_constant = kept->own_constant;
    own_gravity = kept->own_gravity;
    load_split_on = kept->load_split_on;
    load_split_body_forces = kept->load_split_body_forces;
    load_split_element_stresses = kept->load_split_element_stresses;
    load_split = kept->load_split;
    CopyStageData(*kept);
}

void CMaterialProperties::CopyStageData(const CMaterialProperties& other) {
    hydraulic_ = other.hydraulic_;
    staged_piezo = other.staged_piezo;
    hu = other.hu;
    ru = other.ru;
    hu_type = other.hu_type;
    use_grid_values = other.use_grid_values;
    stage_piezo_ = other.stage_piezo_;
    porosity = other.porosity;
    hydraulic_stage_factors_on = other.hydraulic_stage_factors_on;
    hydraulic_stage_factors = other.hydraulic_stage_factors;
}

int CMaterialProperties::GetStagePiezoNumber(int stage) const {
    return InStageRange(stage) ? stage_piezo_[std::size_t(stage)] : 0;
}

void CMaterialProperties::SetStagePiezoNumber(int stage, int number) {
    if (InStageRange(stage)) stage_piezo_[std::size_t(stage)] = number;
}

bool CMaterialProperties::IsPlasticIsotropicMohrCoulomb() const {
    return IsIsotropic() && failure_criterion == kMohrCoulomb && IsPlastic();
}

bool CMaterialProperties::UsesMohrCoulombStrength() const {
    return failure_criterion == kMohrCoulomb || elastic_type == kDuncanChang;
}

bool CMaterialProperties::IsPlasticForSSR() const {
    return IsPlastic() && (elastic_type == kIsotropic || elastic_type == kDuncanChang);
}

bool CMaterialProperties::HasDatumModulus() const { return datum_on && datum_modulus.on && IsIsotropic(); }

bool CMaterialProperties::HasDatumCohesion() const {
    return datum_on && datum_cohesion.on && IsPlasticIsotropicMohrCoulomb();
}

bool CMaterialProperties::HasDatumFrictionAngle() const {
    return datum_on && datum_friction.on && IsPlasticIsotropicMohrCoulomb();
}

const CMaterialStageFactors& CMaterialProperties::FindStageFactors(int n, bool previous, bool first_only) const {
    static const CMaterialStageFactors kAllOnes;
    return FindInForce(stage_factors, stage_factors_on != 0, n, previous, first_only, kAllOnes,
                       [](const CMaterialStageFactors& r) { return r.marked != 0; });
}

const CHydraulicStageFactors& CMaterialProperties::FindHydraulicStageFactors(int n, bool previous,
                                                                             bool first_only) const {
    static const CHydraulicStageFactors kAllOnes;
    return FindInForce(hydraulic_stage_factors, hydraulic_stage_factors_on != 0, n, previous, first_only, kAllOnes,
                       [](const CHydraulicStageFactors& r) { return r.active != 0; });
}

double CMaterialProperties::GetModulusAt(const DPoint& p, const CMaterialStageFactors& s) const {
    using F = CMaterialStageFactors;
    return ValueAt(youngs_modulus, HasDatumModulus(), datum_modulus, false,
                   {F::kYoungsModulus, F::kModulusDatum, F::kModulusChange, F::kModulusCutoff}, p.y, s);
}

double CMaterialProperties::GetCohesionAt(const DPoint& p, const CMaterialStageFactors& s) const {
    using F = CMaterialStageFactors;
    return ValueAt(peak_cohesion, HasDatumCohesion(), datum_cohesion, false,
                   {F::kPeakCohesion, F::kCohesionDatum, F::kCohesionChange, F::kCohesionCutoff}, p.y, s);
}

double CMaterialProperties::GetResidualCohesionAt(const DPoint& p, const CMaterialStageFactors& s) const {
    using F = CMaterialStageFactors;
    return ValueAt(residual_cohesion, HasDatumCohesion(), datum_cohesion, true,
                   {F::kResidualCohesion, F::kCohesionDatum, F::kResidualCohesionChange, F::kResidualCohesionCutoff},
                   p.y, s);
}

double CMaterialProperties::GetFrictionAngleAt(const DPoint& p, const CMaterialStageFactors& s) const {
    using F = CMaterialStageFactors;
    return ValueAt(peak_friction, HasDatumFrictionAngle(), datum_friction, false,
                   {F::kPeakFriction, F::kFrictionDatum, F::kFrictionChange, F::kFrictionCutoff}, p.y, s);
}

double CMaterialProperties::GetResidualFrictionAngleAt(const DPoint& p, const CMaterialStageFactors& s) const {
    using F = CMaterialStageFactors;
    return ValueAt(residual_friction, HasDatumFrictionAngle(), datum_friction, true,
                   {F::kResidualFriction, F::kFrictionDatum, F::kResidualFrictionChange, F::kResidualFrictionCutoff},
                   p.y, s);
}
