#include "model/objects/settings/joint_properties.h"

#include <algorithm>

#include "framework/core/units.h"

CJointProperties::CJointProperties() { ApplyUnitDefaults(GKT_Units(kUnitsMetricMPa)); }

void CJointProperties::ApplyUnitDefaults(const GKT_Units& u) {
    geo_peak_adhesion = u.from_metric_pressure(0.0, 0);
    geo_peak_friction = 20.0;
    geo_tensile_strength = u.from_metric_pressure(0.0, 0);
    geo_residual_adhesion = u.from_metric_pressure(0.0, 0);
    geo_residual_friction = 10.0;
    duncan_cohesion = u.from_metric_pressure(0.0, 0);
    duncan_friction = 20.0;
    duncan_tensile_strength = u.from_metric_pressure(0.0, 0);
    duncan_failure_ratio = 0.9;
    duncan_exponent = 0.5;
    duncan_atmospheric_pressure = u.from_metric_pressure(0.1013, 6);
    additional_pressure = u.from_metric_pressure(0.0, 0);
    additional_pressure_on = 0;
    liner_side_only = 0;
    groundwater_pressure = 0;
    staged_slip = 0;
    normal_stiffness = u.from_metric_joint_stiffness(100000.0, 0);
    shear_stiffness = u.from_metric_joint_stiffness(10000.0, 0);
    slip_criterion = kNoSlip;
    tensile_strength = u.from_metric_pressure(0.0, 0);
    cohesion = u.from_metric_pressure(0.0, 0);
    jcs = u.from_metric_pressure(90.0, 0);
    jrc = 9.0;
    friction = 35.0;
    residual_friction = 28.0;
    initial_deformation = 1;
    strength_reduction = 0;
}

int CJointProperties::GetSlipStartStage(int n) const {
    const int count = std::min(n, int(kStageSlotCount));
    for (int i = 0; i < count; ++i)
        if (stage_factors[std::size_t(i)].slip_allowed) return i + 1;
    return 1;
}
