#include "report/describers/support_descriptions.h"

#include "framework/cad/view/info_report_writer.h"
#include "framework/core/formatting.h"
#include "framework/core/units.h"
#include "model/objects/settings/project_settings.h"
#include "report/describers/description_text.h"

namespace {

using J = CJointStageFactors;
using L = CLinerStageFactors;

const std::string kNoLabel;
const std::string kDegrees = "degrees";

template <class Record>
std::string NameOf(const Record* record) {
    return record ? record->name : std::string();
}

}  // namespace

std::string DescribeJointProperties(const CProjectSettings& settings, const CJointProperties* joint,
                                    const GKT_Units& units, int stage, std::string* changed, bool compare_with_base,
                                    int stage_count) {
    if (joint == nullptr || !IsDescribedStage(stage)) return {};
    const CJointProperties& j = *joint;
    const auto records = FindStageRecords(j.stage_factors, j.staged_slip != 0, stage, compare_with_base,
                                          [](const CJointStageFactors& r) { return r.defined != 0; });
    CDescriptionText out(changed);
    const auto value = [&](const char* format, double v, int factor, const std::string& label) {
        out.Value(format, v, records.in_force.factors[std::size_t(factor)],
                  records.reference.factors[std::size_t(factor)], label);
    };
    const std::string pressure = units.pressure_label(kUnitWord);
    const std::string stiffness = units.joint_stiffness_label(kUnitWord);
    value("Normal stiffness: %g %s", j.normal_stiffness, J::kNormalStiffness, stiffness);
    value("Shear stiffness: %g %s", j.shear_stiffness, J::kShearStiffness, stiffness);
    out.Line(j.initial_deformation ? "Initial joint deformation: allowed" : "Initial joint deformation: not allowed");
    out.Line(j.groundwater_pressure ? "Pressure from Groundwater Analysis: Included"
                                    : "Pressure from Groundwater Analysis: Not Included");
    if (j.additional_pressure_on)
        value("Additional Pressure Inside Joint: %g %s", j.additional_pressure, J::kAdditionalPressure, pressure);
    else
        out.Line("Additional Pressure Inside Joint: Not Included");
    switch (j.slip_criterion) {
    case CJointProperties::kNoSlip: out.Line("No slip allowed"); break;
    case CJointProperties::kMohrCoulomb:
        out.Line("Mohr-Coulomb slip criteria");
        value("Tensile strength: %g %s (tension positive)", j.tensile_strength, J::kTensileStrength, pressure);
        value("Cohesion: %g %s", j.cohesion, J::kCohesion, pressure);
        value("Friction angle: %g %s", j.friction, J::kFriction, kDegrees);
        break;
    case CJointProperties::kBartonBandis:
        out.Line("Barton-Bandis slip criteria");
        value("JCS: %g %s", j.jcs, J::kJCS, pressure);
        value("JRC: %g %s", j.jrc, J::kJRC, kNoLabel);
        value("Residual friction angle: %g %s", j.residual_friction, J::kResidualFriction, kDegrees);
        break;
    case CJointProperties::kGeosyntheticHyperbolic:
        out.Line("Geosynthetic Hyperbolic slip criteria");
        value("Tensile strength: %g %s (tension positive)", j.geo_tensile_strength, J::kGeoTensileStrength, pressure);
        value("Peak Adhesion at sign=inf: %g %s", j.geo_peak_adhesion, J::kGeoPeakAdhesion, pressure);
        value("Peak Friction angle at sign=0: %g %s", j.geo_peak_friction, J::kGeoPeakFriction, kDegrees);
        value("Residual Adhesion at sign=inf: %g %s", j.geo_residual_adhesion, J::kGeoResidualAdhesion, pressure);
        value("Residual Friction angle at sign=0: %g %s", j.geo_residual_friction, J::kGeoResidualFriction, kDegrees);
        break;
    case CJointProperties::kDuncanHyperbolic:
        out.Line("Duncan Hyperbolic slip criteria");
        value("Tensile strength: %g %s (tension positive)", j.duncan_tensile_strength, J::kDuncanTensileStrength,
              pressure);
        value("Cohesion: %g %s", j.duncan_cohesion, J::kDuncanCohesion, pressure);
        value("Friction angle: %g %s", j.duncan_friction, J::kDuncanFriction, kDegrees);
        value("Atmospheric Pressure: %g %s", j.duncan_atmospheric_pressure, J::kDuncanAtmosphericPressure, pressure);
        value("Failure Ratio: %g %s", j.duncan_failure_ratio, J::kDuncanFailureRatio, kNoLabel);
        value("Exponent Number: %g %s", j.duncan_exponent, J::kDuncanExponent, kNoLabel);
        break;
    default: break;
    }
    if (j.staged_slip && j.slip_criterion != CJointProperties::kNoSlip) {
        const int first = j.GetSlipStartStage(stage_count);
        out.Line("Allow slip starting from " + settings.analysis().GetStageName(first - 1));
    }
    return std::move(out.text());
}

std::string DescribeLinerProperties(const CLinerProperties* liner, const GKT_Units& units, int stage,
                                    std::string* changed, bool compare_with_base) {
    if (liner == nullptr || !IsDescribedStage(stage)) return {};
    const CLinerProperties& l = *liner;
    const auto records = FindStageRecords(l.stage_factors, l.staged != 0, stage, compare_with_base,
                                          [](const CLinerStageFactors& r) { return r.marked != 0; });
    CDescriptionText out(changed);
    const auto value = [&](const char* format, double v, int factor, const std::string& label) {
        out.Value(format, v, records.in_force.factors[std::size_t(factor)],
                  records.reference.factors[std::size_t(factor)], label);
    };
    const bool plastic = l.material_type == CLinerProperties::kPlastic;
    if (l.liner_type != CLinerProperties::kBeam) {
        const std::string stiffness = units.stiffness_label(kUnitWord);
        out.Line("Liner Type: Geotextile");
        out.Line("Elastic properties:");
        value("Tensile modulus: %g %s", l.geo_modulus, L::kGeoModulus, stiffness);
        if (plastic) {
            out.Line("Strength parameters:");
            value("Peak tensile strength %g %s", l.geo_peak_tensile, L::kGeoPeakTensile, stiffness);
            value("Residual tensile strength %g %s", l.geo_residual_tensile, L::kGeoResidualTensile, stiffness);
        }
        return std::move(out.text());
    }
    const std::string pressure = units.pressure_label(kUnitWord);
    out.Line("Liner Type: Beam");
    if (l.formulation == CLinerProperties::kBernoulli) out.Line("Formulation: bernoulli");
    if (l.formulation == CLinerProperties::kTimoshenko) out.Line("Formulation: timoshenko");
    out.Line("Geometry:");
    if (l.by_thickness) {
        value("Thickness: %g %s", l.thickness, L::kThickness, units.length_label(kUnitWord));
    } else {
        value("Area: %g %s", l.area, L::kArea, units.area_label(kUnitWord));
        value("Moment of Inertia: %g %s", l.moment_of_inertia, L::kMomentOfInertia,
              units.moment_of_inertia_label(kUnitWord));
    }
    out.Line("Elastic properties:");
    value("Young's modulus: %g %s", l.youngs_modulus, L::kYoungsModulus, pressure);
    value("Poisson's ratio: %g", l.poisson, L::kPoisson, kNoLabel);
    if (plastic) {
        out.Line("Strength parameters:");
        value("Peak compressive strength %g %s", l.peak_compressive, L::kPeakCompressive, pressure);
        value("Residual compressive strength %g %s", l.residual_compressive, L::kResidualCompressive, pressure);
        value("Peak tensile strength %g %s", l.peak_tensile, L::kPeakTensile, pressure);
        value("Residual tensile strength %g %s", l.residual_tensile, L::kResidualTensile, pressure);
    }
    if (l.include_unit_weight) {
        out.Line("Unit Weight of liner included in analysis");
        out.Line(FormatString("Unit Weight: %g %s", l.unit_weight, units.unit_weight_label(kUnitWord).c_str()));
    }
    if (l.sliding_gap) out.Line(FormatString("Sliding Joint Strain: %d %%", l.sliding_gap_strain));
    return std::move(out.text());
}

std::string DescribeStructuralInterface(const CProjectSettings& settings, const CCompositeProperty* interface) {
    if (interface == nullptr || interface->GetJointCount() != 2 || interface->GetLinerCount() != 1) return {};
    const CModelData& tables = settings.model_data();
    std::string text = "Joint (positive side): " + NameOf(tables.GetJoint(interface->GetJointPropertyIndex(0)));
    AppendLine("Liner: " + NameOf(tables.GetLiner(interface->GetLinerPropertyIndex(0))), text);
    AppendLine("Joint (negative side): " + NameOf(tables.GetJoint(interface->GetJointPropertyIndex(1))), text);
    return text;
}
