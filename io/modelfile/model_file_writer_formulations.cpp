// The material formulations of the solver input and their stage changes.

#include "io/modelfile/model_file_writer.h"

#include "mesh/model/stage_mesh.h"
#include "model/objects/settings/project_settings.h"
#include "plat/text.h"

namespace {

using F = CMaterialStageFactors;

// The elastic formulation of an elastic type; null for Duncan-Chang.
const char* ElasticFormulationName(int elastic_type) {
    // Any type outside these three also gives null. FormulationName passes that null on, and
    // FormatMaterial tests for it before it writes an elasticSSR_ row.
    switch (elastic_type) {
    case CMaterialProperties::kIsotropic: return "isotropic";
    case CMaterialProperties::kTransverselyIsotropic: return "transverse";
    case CMaterialProperties::kOrthotropic: return "orthotropic";
    default: return nullptr;
    }
}

// The head of a material's formulation, or null when its types name none.
const char* FormulationName(const CMaterialProperties& m) {
    // The order of the tests decides the name. Cam clay wins over the elastic type, and
    // Duncan-Chang wins over the other failure criteria: a plastic Mohr-Coulomb material whose
    // elastic type is kDuncanChang is "duncan", not "mohr_coulomb", and the NLH_plastic flag tells
    // that it is plastic.
    const bool plastic = m.material_type != CMaterialProperties::kElastic;
    if (plastic && m.failure_criterion == CMaterialProperties::kCamClay) return "cam_clay";
    if (plastic && m.failure_criterion == CMaterialProperties::kModifiedCamClay) return "mod_cam_clay";
    if (m.elastic_type == CMaterialProperties::kDuncanChang) return "duncan";
    if (plastic) {
        switch (m.failure_criterion) {
        case CMaterialProperties::kHoekBrown: return "hoek_brown";
        case CMaterialProperties::kGeneralizedHoekBrown: return "gen_hoek_brown";
        case CMaterialProperties::kMohrCoulomb: return "mohr_coulomb";
        case CMaterialProperties::kDruckerPrager: return "drucker_prager";
        default: return nullptr;
        }
    }
    return ElasticFormulationName(m.elastic_type);
}

}  // namespace

// Judges what format_ has formatted since its last Reset, so it has to run after a property's text
// is built and before that text goes out. A failure resets the state, so that the bad value is not
// held against whatever is formatted next.
bool CModelFileWriter::CheckFinite(std::string_view section, std::string_view kind, const std::string& name,
                                   int number) {
    if (format_.AllFinite()) return true;
    format_.Reset();
    return Fail(section, plat::format_c("the %.*s property \"%s\" (number %d) gives a value that is not a finite "
                                        "number; check its sizes, diameters and areas",
                                        int(kind.size()), kind.data(), name.c_str(), number));
}

bool CModelFileWriter::WriteMaterialTypes() { return WriteMaterialTypes(0, 0); }

// Mode 0 writes the definitions, mode 1 the change rows of one stage; mode 0 does not look at the
// stage. When a material fails, the rows before it have already gone to Out.
bool CModelFileWriter::WriteMaterialTypes(int mode, int stage) {
    const CModelData& data = settings_.model_data();
    const CMaterialStageFactors fresh;
    if (mode == 0) Out("\nmaterial types:\n");
    // The stage indexes stage_factors below, so one outside 0 to kStageSlotCount - 1 ends the call
    // with nothing written and no failure.
    if (mode == 1 && (stage < 0 || stage >= kStageSlotCount)) return true;
    // Drops a non-finite value left by an earlier section, which would otherwise be blamed on the
    // first material here.
    format_.Reset();
    // The 1-based place in the table becomes the rock number. A skipped material leaves a gap
    // instead of shifting the rest: with the second of three unused, the rows are rock1 and rock3,
    // and the change rows use the same names.
    for (int d = 1; d <= int(data.materials.size()); ++d) {
        const CMaterialProperties& m = data.materials[std::size_t(d - 1)];
        if (!IsMaterialInUse(d - 1)) continue;
        // A change row needs both the material's own staging switch and a mark on this stage's
        // record.
        if (mode == 1 && (!m.stage_factors_on || !m.stage_factors[std::size_t(stage)].marked)) continue;
        const std::string text = FormatMaterial(d, m, mode == 1 ? m.stage_factors[std::size_t(stage)] : fresh, mode);
        if (!CheckFinite("the material types", "material", m.name, d)) return false;
        Out(text);
    }
    // The infinite nodes get one isotropic material, taken from the first in the table whether or
    // not that one is in use and whatever its formulation. It carries no stage factors and has no
    // change row.
    if (mode == 0 && mesh_ != nullptr && mesh_->GetInfiniteNodeCount() > 0 && !data.materials.empty()) {
        const CMaterialProperties& first = data.materials.front();
        const std::string text = format_("rockinf = formulation: isotropic E: %g nu: %g rho: %g\n",
                                         units_.to_standard_pressure(first.youngs_modulus), first.poisson,
                                         first.unit_weight);
        if (!CheckFinite("the material types", "material", first.name, 1)) return false;
        Out(text);
    }
    return true;
}

bool CModelFileWriter::WriteMaterialChanges(int stage) {
    if (stage < 0 || stage >= kStageSlotCount) return true;
    bool active = false;
    // Any active record opens the block, whether or not its material is
    // staged or used: the header may stand alone.
    for (const CMaterialProperties& m : settings_.model_data().materials)
        active = active || m.stage_factors[std::size_t(stage)].marked != 0;
    if (!active) return true;
    Out("\nchange material prop:\n");
    // Mode 1 writes no heading of its own, so the rows follow directly under the one above. It
    // also filters more strictly than the loop here, by use and by the staging switch.
    return WriteMaterialTypes(1, stage);
}

// Builds one material's whole text: head, properties of the formulation, water line,
// depth-dependent values and, with a search area, an elastic twin. Nothing is written here; the
// numbers all pass through format_, so the caller can run CheckFinite before it sends the text
// out.
std::string CModelFileWriter::FormatMaterial(int d, const CMaterialProperties& m, const CMaterialStageFactors& k,
                                             int mode) {
    CSolverNumberFormat& f = format_;
    const auto P = [this](double v) { return units_.to_standard_pressure(v); };
    // Named constants and plain numbers go through the same lookup. Each number belongs to one
    // property, so a factor has to move together with its value when a row is rearranged.
    const auto x = [&k](int number) { return k.Factor(number); };
    const bool plastic = m.material_type != CMaterialProperties::kElastic;
    const bool unsaturated = settings_.groundwater().method == CGroundwaterSettings::kFiniteElement &&
                             settings_.analysis().GetAnalysisType() != CAnalysisSettings::kAxisymmetric;
    // For material 3 in Mohr-Coulomb the definition starts "rock3 = formulation: mohr_coulomb" and
    // the change row "material: rock3". Neither ends the line; the text added next begins with a
    // blank and carries on from it.
    const auto head = [&](const char* prefix, const char* name) {
        return mode == 0 ? f("%srock%d = formulation: %s", prefix, d, name) : f("material: %srock%d", prefix, d);
    };
    // Serves both the plain elastic row and the elasticSSR_ twin. The default branch is the
    // orthotropic one: Duncan-Chang does not get here, since the first caller has named it
    // "duncan" and the second requires a non-null elastic name. A converted E of 20000 with a
    // stage factor of 0.5 is written as 10000.
    const auto elastic_text = [&](int elastic_type) -> std::string {
        switch (elastic_type) {
        case CMaterialProperties::kIsotropic:
            return f(" E: %g nu: %g rho: %g\n", P(m.youngs_modulus) * x(F::kYoungsModulus), m.poisson * x(F::kPoisson),
                     m.unit_weight * x(F::kUnitWeight));
        case CMaterialProperties::kTransverselyIsotropic:
            return f(" E1: %g E2: %g nu12: %g nu1z: %g\n   G12: %g angle: %g rho: %g\n", P(m.e1) * x(F::kE1),
                     P(m.e2) * x(F::kE2), m.nu12 * x(F::kNu12), m.nu1z * x(F::kNu1z),
                     P(m.shear_modulus) * x(F::kShearModulus), m.anisotropy_angle * x(F::kAngle),
                     m.unit_weight * x(F::kUnitWeight));
        default:
            return f(" E1: %g E2: %g Ez: %g\n   nu12: %g nu1z: %g nu2z: %g\n   G12: %g angle: %g rho: %g\n",
                     P(m.e1) * x(F::kE1), P(m.e2) * x(F::kE2), P(m.ez) * x(F::kEz), m.nu12 * x(F::kNu12),
                     m.nu1z * x(F::kNu1z), m.nu2z * x(F::kNu2z), P(m.shear_modulus) * x(F::kShearModulus),
                     m.anisotropy_angle * x(F::kAngle), m.unit_weight * x(F::kUnitWeight));
        }
    };
    const auto unsaturated_text = [&] {
        return unsaturated ? f("  phi_b: %g aev: %g\n", m.unsaturated_friction * x(54), P(m.air_entry_value) * x(55))
                           : std::string();
    };
    // The plastic rows that begin with this take the isotropic E and nu whatever the elastic type
    // is; a transverse or orthotropic choice shows only in the elasticSSR_ twin.
    const auto modulus_head = [&] {
        return f(" E: %g nu: %g \n", P(m.youngs_modulus) * x(F::kYoungsModulus), m.poisson * x(F::kPoisson));
    };

    std::string text;
    const char* name = FormulationName(m);
    if (name != nullptr) {
        // The view makes the comparisons below go by content; == on the bare pointers would
        // compare addresses.
        const std::string_view n(name);
        text = head("", name);
        if (n == "cam_clay" || n == "mod_cam_clay") {
            text += f(" rho: %g Mu: %g Lambda: %g Kappa: %g\n", m.unit_weight * x(F::kUnitWeight),
                      m.GetCriticalStateSlope() * x(40), m.GetCamClayLambda() * x(42), m.GetCamClayKappa() * x(39));
            // Each of these three lines offers two ways to state one quantity. The flag comes
            // first and tells which key follows, so with N given the line reads "N_Flag: 1 N: ..."
            // and otherwise "N_Flag: 0 Gamma: ...", never both.
            text += m.cam_clay_poisson_given ? f(" PoissonRatio_Flag: 1 nu: %g\n", m.poisson * x(F::kPoisson))
                                             : f(" PoissonRatio_Flag: 0 G: %g\n", m.shear_modulus * x(F::kShearModulus));
            text += m.cam_clay_n_given ? f(" N_Flag: 1 N: %g\n", m.cam_clay_n * x(45))
                                       : f(" N_Flag: 0 Gamma: %g\n", m.GetCamClayGamma() * x(38));
            text += m.cam_clay_ocr_given ? f(" OCR_Flag: 1 OCR: %g\n", m.ocr * x(44))
                                         : f(" OCR_Flag: 0 Pc: %g\n", m.GetPreconsolidationStress() * x(43));
        } else if (n == "duncan") {
            // The definition's head ends its line; a change row goes on.
            if (mode == 0) text += "\n";
            text += f(" rho: %g Ke: %g Kb: %g nu: %g nu_variable: %d nExp: %g\n mExp: %g Patm: %g Rf: %g Kur: %g "
                      "NLH_plastic: %d\n",
                      m.unit_weight * x(F::kUnitWeight), m.dc_modulus_number * x(46), m.dc_bulk_modulus_number * x(47),
                      m.dc_poisson * x(48), m.dc_variable_poisson ? 1 : 0, m.dc_modulus_exponent * x(49),
                      m.dc_bulk_modulus_exponent * x(50), P(m.dc_atmospheric_pressure) * x(51),
                      m.dc_failure_ratio * x(52), m.dc_unloading_modulus_number * x(53), plastic ? 1 : 0);
            // The strength line is written for an elastic Duncan-Chang material too; the
            // NLH_plastic value before it is what differs.
            text += f("  C: %g phi: %g T: %g\n", P(m.peak_cohesion) * x(F::kPeakCohesion),
                      m.peak_friction * x(F::kPeakFriction), P(m.tensile_strength) * x(F::kTensileStrength));
            text += unsaturated_text();
        } else if (n == "mohr_coulomb") {
            text += modulus_head();
            text += f(" C: %g phi: %g T: %g rho: %g\n Cr: %g phir: %g dil: %g\n",
                      P(m.peak_cohesion) * x(F::kPeakCohesion), m.peak_friction * x(F::kPeakFriction),
                      P(m.tensile_strength) * x(F::kTensileStrength), m.unit_weight * x(F::kUnitWeight),
                      P(m.residual_cohesion) * x(F::kResidualCohesion), m.residual_friction * x(F::kResidualFriction),
                      m.dilation * x(F::kDilation));
            text += unsaturated_text();
        } else if (n == "hoek_brown") {
            text += modulus_head();
            // Only the strength ucs is a pressure and gets converted; m, s and the dilation go out
            // in the units they are stored in.
            text += f(" ucs: %g m: %g s: %g rho: %g\n mr: %g sr: %g dil: %g\n", P(m.hb_ucs) * x(18), m.hb_m * x(19),
                      m.hb_s * x(20), m.unit_weight * x(F::kUnitWeight), m.hb_residual_m * x(21),
                      m.hb_residual_s * x(22), m.hb_dilation * x(23));
        } else if (n == "gen_hoek_brown") {
            text += modulus_head();
            // The factor numbers do not follow the order of the keys: the two exponents a and ar
            // use 30 and 31, after the dilation's 29. Numbering them in sequence would scale the
            // wrong properties.
            text += f(" ucs: %g mb: %g s: %g a: %g rho: %g\n mbr: %g sr: %g ar: %g dil: %g\n", P(m.ghb_ucs) * x(24),
                      m.ghb_mb * x(25), m.ghb_s * x(26), m.ghb_a * x(30), m.unit_weight * x(F::kUnitWeight),
                      m.ghb_residual_mb * x(27), m.ghb_residual_s * x(28), m.ghb_residual_a * x(31),
                      m.ghb_dilation * x(29));
        } else if (n == "drucker_prager") {
            text += modulus_head();
            // The tensile strength and dilation come from fields of this criterion's own, with
            // their own factors, not from the ones the Mohr-Coulomb row uses.
            text += f(" KC: %g phi: %g T: %g rho: %g\n KCr: %g phir: %g dil: %g\n", P(m.dp_k) * x(34),
                      m.dp_q * x(32), P(m.dp_tensile_strength) * x(37), m.unit_weight * x(F::kUnitWeight),
                      P(m.dp_residual_k) * x(35), m.dp_residual_q * x(33), m.dp_dilation * x(36));
        } else {
            text += elastic_text(m.elastic_type);
        }
    }
    // These two values take no stage factor, so a change row leaves the line out.
    const std::string water = f(" rhow: %g  porosity: %g\n", settings_.groundwater().unit_weight_of_water, m.porosity);
    if (mode == 0) text += water;
    text += FormatCutOffs(m, k, true);
    // Outside the strength-reduction search area the material stays elastic.
    const char* elastic = ElasticFormulationName(m.elastic_type);
    // The twin repeats the material under the name elasticSSR_rock and its number, with elastic
    // constants only. A Duncan-Chang material has no elastic name and so gets none.
    if (settings_.analysis().HasValidSearchArea() && elastic != nullptr) {
        text += head("elasticSSR_", elastic);
        text += elastic_text(m.elastic_type);
        if (mode == 0) text += water + FormatCutOffs(m, k, false);
    }
    return text;
}

// Returns one line for each property that varies from a datum, or an empty string when none does.
// Without with_strength only the modulus line can appear, which is what the elastic twin needs.
std::string CModelFileWriter::FormatCutOffs(const CMaterialProperties& m, const CMaterialStageFactors& k,
                                            bool with_strength) {
    CSolverNumberFormat& f = format_;
    std::string text;
    const auto cut = [&](const char* key, std::uint8_t on, double value, int factor) {
        // A cut-off that is on gives " EcutFlag: 1 Ecut: 500", one that is off just " EcutFlag:
        // 0". The unused value is not formatted at all, so a stale one cannot trip the finite
        // check.
        return on ? f(" %sFlag: 1 %s: %g", key, key, value * k.Factor(factor)) : f(" %sFlag: 0", key);
    };
    if (m.HasDatumModulus()) {
        const CDatumValues& v = m.datum_modulus;
        text += f(" Echange: %g Edatum: %g EchangeFlag: 1", v.change * k.Factor(F::kModulusChange),
                  v.datum * k.Factor(F::kModulusDatum));
        text += cut("Ecut", v.cutoff_on, v.cutoff, F::kModulusCutoff) + "\n";
    }
    if (!with_strength) return text;
    // Peak and residual cohesion share one datum and one CchangeFlag, but each has its own rate of
    // change and its own cut-off. The friction block below is built in the same way.
    if (m.HasDatumCohesion()) {
        const CDatumValues& v = m.datum_cohesion;
        text += f(" Cchange: %g Cdatum: %g Crchange: %g CchangeFlag: 1", v.change * k.Factor(F::kCohesionChange),
                  v.datum * k.Factor(F::kCohesionDatum), v.residual_change * k.Factor(F::kResidualCohesionChange));
        text += cut("Ccut", v.cutoff_on, v.cutoff, F::kCohesionCutoff);
        text += cut("Crcut", v.residual_cutoff_on, v.residual_cutoff, F::kResidualCohesionCutoff) + "\n";
    }
    if (m.HasDatumFrictionAngle()) {
        const CDatumValues& v = m.datum_friction;
        text += f(" Pchange: %g Pdatum: %g Prchange: %g PchangeFlag: 1", v.change * k.Factor(F::kFrictionChange),
                  v.datum * k.Factor(F::kFrictionDatum), v.residual_change * k.Factor(F::kResidualFrictionChange));
        text += cut("Pcut", v.cutoff_on, v.cutoff, F::kFrictionCutoff);
        text += cut("Prcut", v.residual_cutoff_on, v.residual_cutoff, F::kResidualFrictionCutoff) + "\n";
    }
    return text;
}
