#include "report/describers/material_description.h"

#include <cfloat>
#include <cmath>

#include "framework/core/formatting.h"
#include "framework/core/units.h"
#include "model/objects/settings/project_settings.h"
#include "report/describers/description_text.h"
#include "report/describers/strength_description.h"

namespace {

using F = CMaterialStageFactors;
using H = CHydraulicStageFactors;

const std::string kNoLabel;
const std::string kDegrees = "degrees";

// Values with a fixed factor of 1, which never show one.
constexpr double kFixed = 1.0;

void AppendLoadingLines(CDescriptionText& out, const CMaterialProperties& m, const GKT_Units& u,
                        const CMaterialStageFactors& k, const CMaterialStageFactors& r) {
    const std::string weight = u.unit_weight_label(kUnitWord);
    switch (m.initial_loading) {
    case CMaterialProperties::kLoadingFieldStress: out.Line("Initial element loading: field stress only"); break;
    case CMaterialProperties::kLoadingFieldStressAndBodyForce:
        out.Line("Initial element loading: field stress & body force");
        out.Value("Unit weight: %g %s", m.unit_weight, k.Factor(F::kUnitWeight), r.Factor(F::kUnitWeight), weight);
        break;
    case CMaterialProperties::kLoadingBodyForce:
        out.Line("Initial element loading: body force only");
        out.Value("Unit weight: %g %s", m.unit_weight, k.Factor(F::kUnitWeight), r.Factor(F::kUnitWeight), weight);
        break;
    case CMaterialProperties::kLoadingNone: out.Line("No initial element loading"); break;
    default: break;
    }
}

void AppendElasticLines(CDescriptionText& out, const CMaterialProperties& m, const GKT_Units& u,
                        const CMaterialStageFactors& k, const CMaterialStageFactors& r) {
    const std::string pressure = u.pressure_label(kUnitWord);
    const auto value = [&](const char* format, double v, int factor, const std::string& label) {
        out.Value(format, v, k.Factor(factor), r.Factor(factor), label);
    };
    switch (m.elastic_type) {
    case CMaterialProperties::kIsotropic: {
        out.Line("Elastic type: isotropic");
        const bool cam_clay = m.failure_criterion == CMaterialProperties::kCamClay ||
                              m.failure_criterion == CMaterialProperties::kModifiedCamClay;
        if (!cam_clay) {
            value("Young's modulus: %g %s", m.youngs_modulus, F::kYoungsModulus, pressure);
            value("Poisson's ratio: %g %s", m.poisson, F::kPoisson, kNoLabel);
        } else if (m.cam_clay_poisson_given) {
            value("Poisson's ratio: %g %s", m.poisson, F::kPoisson, kNoLabel);
        } else {
            value("Shear modulus: %g %s", m.shear_modulus, F::kShearModulus, pressure);
        }
        break;
    }
    case CMaterialProperties::kTransverselyIsotropic:
        out.Line("Elastic type: transversely isotropic");
        value("Shear modulus (G12): %g %s", m.shear_modulus, F::kShearModulus, pressure);
        value("Angle (counter-clockwise from horizontal to E1): %g %s", m.anisotropy_angle, F::kAngle, kDegrees);
        value("Young's modulus (E1 and Ez): %g %s", m.e1, F::kE1, pressure);
        value("Young's modulus (E2): %g %s", m.e2, F::kE2, pressure);
        value("Poisson's ratio (v12): %g %s", m.nu12, F::kNu12, kNoLabel);
        value("Poisson's ratio (v and v1z): %g %s", m.nu1z, F::kNu1z, kNoLabel);
        break;
    case CMaterialProperties::kOrthotropic:
        out.Line("Elastic type: orthotropic");
        value("Shear modulus (G12): %g %s", m.shear_modulus, F::kShearModulus, pressure);
        value("Angle (counter-clockwise from horizontal to E1): %g %s", m.anisotropy_angle, F::kAngle, kDegrees);
        value("Young's modulus (E1): %g %s", m.e1, F::kE1, pressure);
        value("Young's modulus (E2): %g %s", m.e2, F::kE2, pressure);
        value("Young's modulus (EZ): %g %s", m.ez, F::kEz, pressure);
        value("Poisson's ratio (v12): %g %s", m.nu12, F::kNu12, kNoLabel);
        value("Poisson's ratio (v2): %g %s", m.nu1z, F::kNu1z, kNoLabel);
        value("Poisson's ratio (v2z): %g %s", m.nu2z, F::kNu2z, kNoLabel);
        break;
    case CMaterialProperties::kDuncanChang:
        out.Line("Elastic type: Duncan-Chang Hyperbolic");
        value("Modulus Number: %g %s", m.dc_modulus_number, F::kDuncanModulusNumber, kNoLabel);
        if (m.dc_variable_poisson) {
            out.Line("Stress dependent Poisson ratio");
            value("Bulk Modulus Number: %g %s", m.dc_bulk_modulus_number, F::kDuncanBulkModulusNumber, kNoLabel);
            value("Bulk Modulus exp. (m): %g %s", m.dc_bulk_modulus_exponent, F::kDuncanBulkModulusExponent, kNoLabel);
        } else {
            out.Line("Constant Poisson ratio");
            value("Poisson's Ratio: %g %s", m.dc_poisson, F::kDuncanPoisson, kNoLabel);
        }
        value("Modulus exp (n): %g %s", m.dc_modulus_exponent, F::kDuncanModulusExponent, kNoLabel);
        value("Atmospheric Pressure: %g %s", m.dc_atmospheric_pressure, F::kDuncanAtmosphericPressure, pressure);
        value("Failure Ratio (Rf): %g %s", m.dc_failure_ratio, F::kDuncanFailureRatio, kNoLabel);
        value("Unloading Modulus Number: %g %s", m.dc_unloading_modulus_number, F::kDuncanUnloadingModulusNumber,
              kNoLabel);
        break;
    default: break;
    }
}

void AppendHuLines(CDescriptionText& out, const CMaterialProperties& m) {
    if (m.hu_type != 0) {
        out.Line("Hu Type: Auto");
        return;
    }
    out.Line("Hu Type: Custom");
    out.Value("Hu value: %g %s", m.hu, kFixed, kFixed, kNoLabel);
}

void AppendPiezometricLines(CDescriptionText& out, const CProjectSettings& settings, const CMaterialProperties& m,
                            int stage) {
    const CAnalysisSettings& analysis = settings.analysis();
    if (m.staged_piezo != 0) {
        if (stage < 0) {
            // One line per run of stages with the same line, named after its first stage.
            int previous = 0;
            for (int i = 0; i < analysis.GetStageCount(); ++i) {
                const int n = m.GetStagePiezoNumber(i);
                if (i > 0 && n == previous) continue;
                previous = n;
                const std::string name = analysis.GetStageName(i);
                out.Line(n > 0 ? FormatString("%s: Piezo to use: %d", name.c_str(), n)
                               : FormatString("%s: Piezo to use: None", name.c_str()));
            }
        } else {
            const int n = m.GetStagePiezoNumber(stage);
            const std::string name = analysis.GetStageName(stage);
            out.Line(n > 0 ? FormatString("Piezo to use: %d (in %s)", n, name.c_str())
                           : FormatString("Piezo to use: None (in %s)", name.c_str()));
        }
        AppendHuLines(out, m);
        return;
    }
    const int n = m.GetStagePiezoNumber(0);
    if (n > 0) {
        out.Line(FormatString("Piezo to use: %d", n));
        AppendHuLines(out, m);
        return;
    }
    out.Line("Piezo to use: None");
    out.Value("Ru value: %g %s", m.ru, kFixed, kFixed, kNoLabel);
}

void AppendHydraulicLines(CDescriptionText& out, const CProjectSettings& settings, const CMaterialProperties& m,
                          const GKT_Units& u, const CHydraulicStageFactors& k, const CHydraulicStageFactors& r) {
    const CHydraulicProperty& h = m.GetHydraulic();
    const auto value = [&](const char* format, double v, int factor, const std::string& label) {
        out.Value(format, v, k.factors[std::size_t(factor)], r.factors[std::size_t(factor)], label);
    };
    switch (h.model) {
    case CHydraulicProperty::kSimple: out.Line("Hydraulic model: Simple"); break;
    case CHydraulicProperty::kFredlundXing:
        out.Line("Hydraulic model: Fredlund and Xing");
        value("    A: %g %s", h.fredlund_a, H::kFredlundA, kNoLabel);
        value("    B: %g %s", h.fredlund_b, H::kFredlundB, kNoLabel);
        value("    C: %g %s", h.fredlund_c, H::kFredlundC, kNoLabel);
        break;
    case CHydraulicProperty::kVanGenuchten: {
        out.Line("Hydraulic model: van Genuchten");
        value("    Alpha: %g %s", h.van_genuchten_alpha, H::kVanGenuchtenAlpha, u.one_over_length_label(kUnitWord));
        value("    n: %g %s", h.van_genuchten_n, H::kVanGenuchtenN, kNoLabel);
        const double fn = k.factors[H::kVanGenuchtenN];
        if (h.user_m) {
            value("    m: %g %s", h.GetVanGenuchtenM(), H::kVanGenuchtenM, "(custom m)");
        } else if (std::fabs(fn) > FLT_MIN) {
            out.Shown("    m: %g %s", h.GetScaledVanGenuchtenM(k.factors[H::kVanGenuchtenM], fn), fn,
                      r.factors[H::kVanGenuchtenN], "(calculated from n)");
        }
        break;
    }
    case CHydraulicProperty::kBrooksCorey:
        out.Line("Hydraulic model: Brooks and Corey");
        value("    Pore Size Index: %g %s", h.brooks_corey_lambda, H::kBrooksCoreyLambda, kNoLabel);
        value("    Bubbling Pressure: %g %s", h.brooks_corey_hb, H::kBrooksCoreyHb, u.pressure_label(kUnitWord));
        break;
    case CHydraulicProperty::kCustom:
        if (const CUserDefinedFunction* function = settings.groundwater().GetUserFunction(h.function_index))
            out.Line("Hydraulic Model: User Defined - " + function->name);
        break;
    case CHydraulicProperty::kGardner:
        out.Line("Hydraulic model: Gardner");
        value("    a: %g %s", h.gardner_a, H::kGardnerA, kNoLabel);
        value("    n: %g %s", h.gardner_n, H::kGardnerN, kNoLabel);
        break;
    default: break;
    }
    if (h.model != CHydraulicProperty::kCustom) value("    Ks: %g %s", h.ks, H::kKs, u.flux_label(kUnitWord));
    value("    K2/K1: %g %s", h.ratio, H::kRatio, kNoLabel);
    value("    K Angle: %g %s", h.angle, H::kAngle, kDegrees);
}

void AppendGroundwaterLines(CDescriptionText& out, const CProjectSettings& settings, const CMaterialProperties& m,
                            const GKT_Units& u, int stage, bool compare_with_base) {
    switch (settings.groundwater().method) {
    case CGroundwaterSettings::kPiezometricLines: AppendPiezometricLines(out, settings, m, stage); break;
    case CGroundwaterSettings::kTotalHeadGrid:
    case CGroundwaterSettings::kPressureHeadGrid:
    case CGroundwaterSettings::kPorePressureGrid:
        out.Line(std::string("Use Grid Values: ") + YesNoText(m.GetUseGridValues()));
        out.Value("Ru value: %g %s", m.ru, kFixed, kFixed, kNoLabel);
        break;
    case CGroundwaterSettings::kFiniteElement:
        AppendHydraulicLines(out, settings, m, u, m.FindHydraulicStageFactors(stage),
                             m.FindHydraulicStageFactors(stage, true, compare_with_base));
        break;
    default: break;
    }
}

}  // namespace

std::string DescribeMaterialProperties(const CProjectSettings& settings, const CMaterialProperties* material,
                                       const GKT_Units& units, int stage, std::string* changed, bool compare_with_base,
                                       int groups, const DPoint* point, double, double) {
    if (material == nullptr || !IsDescribedStage(stage)) return {};
    const CMaterialStageFactors& in_force = material->FindStageFactors(stage);
    const CMaterialStageFactors& reference = material->FindStageFactors(stage, true, compare_with_base);
    const CGroundwaterSettings& water = settings.groundwater();
    const bool groundwater_only =
        water.stress_with_groundwater == 0 && water.method == CGroundwaterSettings::kFiniteElement;
    CDescriptionText out(changed);
    if (!groundwater_only && (groups & kDescribeLoadingAndElastic)) {
        AppendLoadingLines(out, *material, units, in_force, reference);
        AppendElasticLines(out, *material, units, in_force, reference);
    }
    if (!groundwater_only && (groups & kDescribeStrength))
        AppendStrengthLines(out, settings, *material, units, in_force, reference, point);
    if (groups & kDescribeGroundwater)
        AppendGroundwaterLines(out, settings, *material, units, stage, compare_with_base);
    return std::move(out.text());
}
