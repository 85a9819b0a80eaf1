/*
 * Fills a bolt property with default values, each written as a metric figure and converted by the
 * given unit system. The constructor runs the same routine with Metric MPa units, so a new bolt
 * and one reset for another system start from the same metric figures. Present values are
 * overwritten, not converted, so a call loses what was entered before.
 */
#include "model/objects/settings/bolt_properties.h"

#include "framework/core/units.h"

CBoltProperties::CBoltProperties() { ApplyUnitDefaults(GKT_Units(kUnitsMetricMPa)); }

void CBoltProperties::ApplyUnitDefaults(const GKT_Units& u) {
    bolt_type = kBoltEndAnchored;
    diameter = u.from_metric_very_small_length(19.0, 2);
    modulus = u.from_metric_pressure(200000.0, 0);
    tensile_capacity = u.from_metric_force(0.1, 2);
    pretension = u.from_metric_force(0.0, 2);
    residual_fully_bonded = u.from_metric_force(0.01, 3);
    residual_end_anchored = u.from_metric_force(0.0, 1);
    residual_swellex = u.from_metric_force(0.0, 1);
    spacing = u.from_metric_length(1.0, 1);
    borehole_diameter = u.from_metric_very_small_length(48.0, 2);
    cable_diameter = u.from_metric_very_small_length(19.0, 2);
    cable_modulus = u.from_metric_pressure(200000.0, 0);
    cable_peak = u.from_metric_force(0.1, 2);
    // Ratios, percentages, codes and switches have no unit and are assigned directly.
    water_cement_ratio = 0.35;
    cable_spacing = u.from_metric_length(1.0, 1);
    face_plates = 1;
    swellex_bond_strength = u.from_metric_bond_strength(0.17, 3);
    shear_stiffness = u.from_metric_pressure(100.0, 0);
    tributary_area = u.from_metric_very_small_area(232.5, 3);
    pull_force = u.from_metric_force(0.0, 1);
    pull_force_on = 0;
    cable_shear_stiffness = u.from_metric_pressure(100.0, 0);
    cable_shear_stiffness_on = 0;
    swellex_bilinear_off = 0;
    swellex_pretension = u.from_metric_force(0.0, 1);
    swellex_capacity = u.from_metric_force(0.1, 2);
    tieback_bond_strength = u.from_metric_bond_strength(50.0, 1);
    constant_install = 1;
    bond_length_by_percentage = 1;
    bond_length_percentage = 20;
    bond_length = u.from_metric_length(1.0, 1);
    bulges_on = 0;
    bulge_kind = kBulgeGarfordBulb;
    bulges_ = {25.0};
}

void CBoltProperties::SetBulges(const std::vector<double>& locations) {
    // Together with the one-entry default this keeps the setter from ever emptying the list.
    if (!locations.empty()) bulges_ = locations;
}
