#include "report/describers/strength_description.h"

#include <string>

#include "framework/core/formatting.h"
#include "framework/core/units.h"
#include "model/objects/settings/project_settings.h"
#include "report/describers/description_text.h"

namespace {

using F = CMaterialStageFactors;

const std::string kNoLabel;
const std::string kDegrees = "degrees";

// The lines of one criterion, with the factors of the stage.
class StrengthLines {
public:
    StrengthLines(CDescriptionText& out, const CMaterialStageFactors& k, const CMaterialStageFactors& r)
        : out_(out), k_(k), r_(r) {}

    void value(const char* format, double v, int factor, const std::string& label,
               const std::string* prefix = nullptr) {
        out_.Value(format, v, k_.Factor(factor), r_.Factor(factor), label, prefix);
    }
    void position(const char* format, double v, int factor, const std::string& label, const std::string* prefix) {
        out_.Position(format, v, k_.Factor(factor), r_.Factor(factor), label, prefix);
    }
    void line(const std::string& text) { out_.Line(text); }

private:
    CDescriptionText& out_;
    const CMaterialStageFactors& k_;
    const CMaterialStageFactors& r_;
};

void AppendCriterionLines(StrengthLines& s, const CMaterialProperties& m, const std::string& pressure) {
    const bool plastic_isotropic =
        m.elastic_type == CMaterialProperties::kIsotropic && m.material_type == CMaterialProperties::kPlastic;
    const auto material_type = [&](bool plastic) {
        s.line(plastic ? "Material type: Plastic" : "Material type: Elastic");
    };
    switch (m.failure_criterion) {
    case CMaterialProperties::kMohrCoulomb:
        s.line("Failure criterion: Mohr-Coulomb");
        s.value("Tensile strength: %g %s", m.tensile_strength, F::kTensileStrength, pressure);
        s.value("Peak friction angle: %g %s", m.peak_friction, F::kPeakFriction, kDegrees);
        s.value("Peak cohesion: %g %s", m.peak_cohesion, F::kPeakCohesion, pressure);
        if (m.elastic_type == CMaterialProperties::kDuncanChang) {
            material_type(m.material_type == CMaterialProperties::kPlastic);
        } else if (plastic_isotropic) {
            material_type(true);
            s.value("Dilation Angle: %g %s", m.dilation, F::kDilation, kDegrees);
            s.value("Residual Friction Angle: %g %s", m.residual_friction, F::kResidualFriction, kDegrees);
            s.value("Residual Cohesion: %g %s", m.residual_cohesion, F::kResidualCohesion, pressure);
        } else {
            material_type(false);
        }
        break;
    case CMaterialProperties::kHoekBrown:
        s.line("Failure criterion: Hoek-Brown");
        material_type(plastic_isotropic);
        if (plastic_isotropic) s.value("Dilation Parameter: %g %s", m.hb_dilation, F::kHoekBrownDilation, kNoLabel);
        s.value("Compressive strength %g %s", m.hb_ucs, F::kHoekBrownUcs, pressure);
        s.value("mb parameter: %g %s", m.hb_m, F::kHoekBrownM, kNoLabel);
        s.value("s parameter: %g %s", m.hb_s, F::kHoekBrownS, kNoLabel);
        if (plastic_isotropic) {
            s.value("Residual mb parameter: %g %s", m.hb_residual_m, F::kHoekBrownResidualM, kNoLabel);
            s.value("Residual s parameter: %g %s", m.hb_residual_s, F::kHoekBrownResidualS, kNoLabel);
        }
        break;
    case CMaterialProperties::kDruckerPrager:
        s.line("Failure criterion: Drucker-Prager");
        material_type(plastic_isotropic);
        if (plastic_isotropic) s.value("Dilation Parameter: %g %s", m.dp_dilation, F::kDruckerPragerDilation, kNoLabel);
        s.value("q parameter (peak): %g %s", m.dp_q, F::kDruckerPragerQ, kNoLabel);
        s.value("k parameter (peak): %g %s", m.dp_k, F::kDruckerPragerK, pressure);
        if (plastic_isotropic) {
            s.value("Residual q parameter: %g %s", m.dp_residual_q, F::kDruckerPragerResidualQ, kNoLabel);
            s.value("Residual k parameter: %g %s", m.dp_residual_k, F::kDruckerPragerResidualK, pressure);
        }
        s.value("Tensile strength: %g %s", m.dp_tensile_strength, F::kDruckerPragerTensileStrength, pressure);
        break;
    case CMaterialProperties::kGeneralizedHoekBrown:
        s.line("Failure Criterion: Generalized Hoek-Brown");
        material_type(plastic_isotropic);
        if (plastic_isotropic) s.value("Dilation Parameter %g %s", m.ghb_dilation, F::kGeneralizedDilation, kNoLabel);
        s.value("Compressive strength: %g %s", m.ghb_ucs, F::kGeneralizedUcs, pressure);
        s.value("mb parameter: %g %s", m.ghb_mb, F::kGeneralizedMb, kNoLabel);
        s.value("s parameter: %g %s", m.ghb_s, F::kGeneralizedS, kNoLabel);
        s.value("a parameter: %g %s", m.ghb_a, F::kGeneralizedA, kNoLabel);
        if (plastic_isotropic) {
            s.value("Residual mb parameter: %g %s", m.ghb_residual_mb, F::kGeneralizedResidualMb, kNoLabel);
            s.value("Residual s parameter: %g %s", m.ghb_residual_s, F::kGeneralizedResidualS, kNoLabel);
            s.value("Residual a parameter: %g %s", m.ghb_residual_a, F::kGeneralizedResidualA, kNoLabel);
        }
        break;
    case CMaterialProperties::kCamClay:
    case CMaterialProperties::kModifiedCamClay:
        s.line(m.failure_criterion == CMaterialProperties::kCamClay ? "Failure criterion: Cam-Clay"
                                                                    : "Failure criterion: Modified Cam-Clay");
        s.value("Critical State Slope: %g %s", m.GetCriticalStateSlope(), F::kCriticalStateSlope, kNoLabel);
        if (m.cam_clay_n_given)
            s.value("N: %g %s", m.cam_clay_n, F::kCamClayN, kNoLabel);
        else
            s.value("Gamma: %g %s", m.GetCamClayGamma(), F::kCamClayGamma, kNoLabel);
        s.value("Kappa: %g %s", m.GetCamClayKappa(), F::kCamClayKappa, kNoLabel);
        if (m.cam_clay_ocr_given)
            s.value("Overconsolidation Ratio: %g %s", m.ocr, F::kOverconsolidationRatio, kNoLabel);
        else
            s.value("Preconsolidation Stress: %g %s", m.GetPreconsolidationStress(), F::kPreconsolidationStress,
                    pressure);
        s.value("Lambda: %g %s", m.GetCamClayLambda(), F::kCamClayLambda, kNoLabel);
        break;
    default: break;
    }
}

// "    <quantity> (at y=<y> <length>): <value> <label>", the y as read back.
std::string AtPointLine(const char* quantity, double y, const std::string& length, double value,
                        const std::string& label) {
    return FormatString("    %s (at y=%s %s): %g %s", quantity, FormatRoundTrip(y, kShownDigits).c_str(), length.c_str(), value,
                        label.c_str());
}

}  // namespace

void AppendStrengthLines(CDescriptionText& out, const CProjectSettings& settings, const CMaterialProperties& m,
                         const GKT_Units& units, const CMaterialStageFactors& k, const CMaterialStageFactors& r,
                         const DPoint* point) {
    const std::string pressure = units.pressure_label(kUnitWord);
    const std::string length = units.length_label(kUnitWord);
    const std::string per_depth = units.joint_stiffness_label(kUnitWord);
    const std::string degrees_per_length = "degrees/" + length;
    StrengthLines s(out, k, r);
    AppendCriterionLines(s, m, pressure);

    if (m.UsesMohrCoulombStrength() && settings.groundwater().method == CGroundwaterSettings::kFiniteElement) {
        s.value("Unsaturated Shear Strength Angle: %g %s", m.unsaturated_friction, F::kUnsaturatedFriction, kDegrees);
        s.value("Air Entry Value: %g %s", m.air_entry_value, F::kAirEntryValue, pressure);
    }

    if (m.HasDatumModulus()) {
        const CDatumValues& d = m.datum_modulus;
        const std::string heading = "Datum Dependent Modulus";
        s.line(heading);
        s.value("    Modulus at Datum: %g %s", m.youngs_modulus, F::kYoungsModulus, pressure, &heading);
        s.position("    Datum: %s %s", d.datum, F::kModulusDatum, length, &heading);
        s.value("    Change: %g %s", d.change, F::kModulusChange, per_depth, &heading);
        if (d.cutoff_on) s.value("    Cutoff: %g %s", d.cutoff, F::kModulusCutoff, pressure, &heading);
        if (point) s.line(AtPointLine("Modulus", point->y, length, m.GetModulusAt(*point, k), pressure));
    }
    if (m.HasDatumCohesion()) {
        const CDatumValues& d = m.datum_cohesion;
        const std::string heading = "Datum Dependent Cohesion";
        s.line(heading);
        s.value("    Cohesion at Datum (peak): %g %s", m.peak_cohesion, F::kPeakCohesion, pressure, &heading);
        s.value("    Cohesion at Datum (residual): %g %s", m.residual_cohesion, F::kResidualCohesion, pressure,
                &heading);
        s.position("    Datum: %s %s", d.datum, F::kCohesionDatum, length, &heading);
        s.value("    Change (peak): %g %s", d.change, F::kCohesionChange, per_depth, &heading);
        if (d.cutoff_on) s.value("    Cutoff (peak): %g %s", d.cutoff, F::kCohesionCutoff, pressure, &heading);
        s.value("    Change (residual): %g %s", d.residual_change, F::kResidualCohesionChange, per_depth, &heading);
        if (d.residual_cutoff_on)
            s.value("    Cutoff (residual): %g %s", d.residual_cutoff, F::kResidualCohesionCutoff, pressure, &heading);
        if (point) {
            s.line(AtPointLine("Peak Cohesion", point->y, length, m.GetCohesionAt(*point, k), pressure));
            s.line(AtPointLine("Residual Cohesion", point->y, length, m.GetResidualCohesionAt(*point, k), pressure));
        }
    }
    if (m.HasDatumFrictionAngle()) {
        const CDatumValues& d = m.datum_friction;
        const std::string heading = "Datum Dependent Friction Angle";
        s.line(heading);
        s.value("    Friction Angle at Datum (peak): %g %s", m.peak_friction, F::kPeakFriction, kDegrees, &heading);
        s.value("    Friction Angle at Datum (residual): %g %s", m.residual_friction, F::kResidualFriction, kDegrees,
                &heading);
        s.position("    Datum: %s %s", d.datum, F::kFrictionDatum, length, &heading);
        s.value("    Change (peak): %g %s", d.change, F::kFrictionChange, degrees_per_length, &heading);
        if (d.cutoff_on) s.value("    Cutoff (peak): %g %s", d.cutoff, F::kFrictionCutoff, kDegrees, &heading);
        s.value("    Change (residual): %g %s", d.residual_change, F::kResidualFrictionChange, degrees_per_length,
                &heading);
        if (d.residual_cutoff_on)
            s.value("    Cutoff (residual): %g %s", d.residual_cutoff, F::kResidualFrictionCutoff, kDegrees, &heading);
        if (point) {
            s.line(AtPointLine("Peak Friction Angle", point->y, length, m.GetFrictionAngleAt(*point, k), kDegrees));
            s.line(AtPointLine("Residual Friction Angle", point->y, length, m.GetResidualFrictionAngleAt(*point, k),
                               kDegrees));
        }
    }
}
