#include "model/objects/settings/liner_properties.h"

#include "framework/core/units.h"

CLinerProperties::CLinerProperties() { ApplyUnitDefaults(GKT_Units(kUnitsMetricMPa)); }

void CLinerProperties::ApplyUnitDefaults(const GKT_Units& u) {
    peak_compressive = u.from_metric_pressure(35.0, 1);
    residual_compressive = u.from_metric_pressure(5.0, 1);
    poisson = 0.2;
    peak_tensile = u.from_metric_pressure(5.0, 1);
    residual_tensile = u.from_metric_pressure(0.0, 1);
    thickness = u.from_metric_length(0.1, 1);
    youngs_modulus = u.from_metric_pressure(30000.0, 0);
    material_type = kElastic;
    formulation = kTimoshenko;
    include_unit_weight = 0;
    unit_weight = u.from_metric_unit_weight(0.02, 4);
    sliding_gap = 0;
    area = u.from_metric_area(0.1, 3);
    moment_of_inertia = u.from_metric_moment_of_inertia(0.000083, 8);
    by_thickness = 1;
    sliding_gap_strain = 50;
    reserved = INT_MAX;
    liner_type = kBeam;
    geo_modulus = u.from_metric_stiffness(0.2, 4);
    geo_peak_tensile = u.from_metric_stiffness(0.01, 4);
    geo_residual_tensile = u.from_metric_stiffness(0.0, 4);
    staged = 0;
}
