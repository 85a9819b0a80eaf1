// The bolt, tieback, liner and joint formulations of the solver input, the
// element types, the support changes of a stage and the support stage
// factors of the interface part.

#include <algorithm>
#include <cfloat>

#include "framework/cad/drawing/entity_manager.h"
#include "io/modelfile/model_file_document.h"
#include "io/modelfile/model_file_writer.h"
#include "mesh/model/stage_mesh.h"
#include "model/objects/loads/bolt.h"
#include "model/objects/settings/model_kinds.h"
#include "model/objects/settings/project_settings.h"
#include "plat/text.h"

namespace {

// Used for the circular areas that turn a bolt's capacity from a force into a stress.
constexpr double kPi = 3.141592653589793;
using L = CLinerStageFactors;
using J = CJointStageFactors;

// The interface part's order of a liner's stage factors.
constexpr int kLinerFactorOrder[] = {L::kYoungsModulus,    L::kPoisson,          L::kThickness,  L::kPeakCompressive,
                                     L::kResidualCompressive, L::kPeakTensile,   L::kResidualTensile, L::kArea,
                                     L::kMomentOfInertia,  L::kGeoModulus,       L::kGeoPeakTensile,
                                     L::kGeoResidualTensile};

}  // namespace

// Bolts.

std::string CModelFileWriter::FormatAnchoredBoltType(const CBoltProperties& b, int n) {
    // Serves end-anchored and fully bonded bolts. Capacities are stored as forces and written as
    // stresses, so they are divided by the area of the bar.
    CSolverNumberFormat& f = format_;
    const double d = units_.to_standard_very_small_length(b.diameter);
    // A converted diameter of 0.02 gives an area of about 0.000314, so a capacity of 0.1 becomes a
    // sigmay of about 318. A diameter of zero makes the quotients infinite or not a number, which
    // is why the caller runs CheckFinite before it writes the text.
    const double area = kPi * d * d / 4.0;
    const double modulus = units_.to_standard_pressure(b.modulus);
    const int install = b.constant_install ? 1 : 0;
    std::string text = f("bolt%d = formulation: bolt E: %g sigmay: %g d: %g\n        const_install: %d\n", n, modulus,
                         b.tensile_capacity / area, d, install);
    // The residual's key depends on the case: sigmayr for a fully bonded bolt, sigyr for an
    // end-anchored one with a residual, and sigmayr again for one without.
    if (b.bolt_type == kBoltFullyBonded) {
        text += f("        sigmayr: %g preten: %g s: %g\n", b.residual_fully_bonded / area, b.pretension, b.spacing);
    } else if (b.residual_end_anchored != 0.0) {
        text += f("        sigyr: %g preten: %g s: %g\n", b.residual_end_anchored / area, b.pretension, b.spacing);
    } else {
        // The residual is zero in this branch, so sigmayr comes out as 0 for any bar with an area,
        // and the added p is always 0.
        text += f("        sigmayr: %g preten: %g s: %g p: %d\n", b.residual_end_anchored / area, b.pretension,
                  b.spacing, 0);
    }
    return text;
}

// Writes one of two formulations: sbolt for swellex bolts and qbolt for everything else the caller
// sends here, which is the plain strand cable.
std::string CModelFileWriter::FormatQueensBoltType(const CBoltProperties& b, int n) {
    CSolverNumberFormat& f = format_;
    const int plate = b.face_plates ? 1 : 0;
    // A pull force that is switched off is written as 0, so the key is present either way.
    const double pull = b.pull_force_on ? b.pull_force : 0.0;
    if (b.bolt_type == kBoltSwellex) {
        // A tributary area of nothing would make the solver divide by zero.
        constexpr double kSmallestArea = FLT_MIN;
        // The limit is applied before the unit conversion and also replaces negative areas.
        const double area = units_.to_standard_very_small_area(b.tributary_area < kSmallestArea ? kSmallestArea
                                                                                                 : b.tributary_area);
        // Unlike the other formulations, this one writes the capacity undivided under sigmay, with
        // the tributary area beside it.
        std::string text = f("bolt%d = formulation: sbolt E: %g sigmay: %g preten: %g trib_area_metre: %g \n"
                             "        const_install: %d\n",
                             n, units_.to_standard_pressure(b.cable_modulus), b.swellex_capacity, b.swellex_pretension,
                             area, b.constant_install ? 1 : 0);
        // This piece ends without a line break, so the shear values continue on the same line.
        // Without a residual they start a line of their own, which is why the two formats below
        // differ only in their indent.
        if (b.residual_swellex != 0.0) text += f("        sigyr: %g", b.residual_swellex);
        text += f(b.residual_swellex != 0.0 ? " shear_capacity: %g shear_stiffness: %g \n"
                                            : "        shear_capacity: %g shear_stiffness: %g \n",
                  b.swellex_bond_strength, b.shear_stiffness);
        // The setting says that bilinear behaviour is off while the file says that it is on, so
        // the value is turned round: a stored 1 is written as 0.
        text += f("        plate: %d  pullforce: %g bolinear: %d s: %g\n", plate, pull, b.swellex_bilinear_off ? 0 : 1,
                  b.cable_spacing);
        return text;
    }
    const double dc = units_.to_standard_very_small_length(b.cable_diameter);
    // The line is left open so that the shear stiffness can still be added to it; the line break
    // comes after that.
    std::string text = f("bolt%d = formulation: qbolt E: %g sigmay: %g \n        s: %g dc: %g db: %g wcratio: %g "
                         "plate: %d pullforce: %g",
                         n, units_.to_standard_pressure(b.cable_modulus), b.cable_peak / (kPi * dc * dc / 4.0),
                         b.cable_spacing, dc, units_.to_standard_very_small_length(b.borehole_diameter),
                         b.water_cement_ratio, plate, pull);
    if (b.cable_shear_stiffness_on) text += f(" shear_stiffness: %g", b.cable_shear_stiffness);
    text += "\n";
    // Only the switch is tested here, so an empty list gives a numberofBulges of 0 and no
    // locations. HasBulges, used for the property section, also asks for a list that is not empty.
    if (b.bulges_on) {
        const std::vector<double>& bulges = b.GetBulges();
        text += f("      bulgeType: %d numberofBulges: %d\n", b.bulge_kind, int(bulges.size()));
        // Locations are scaled by 0.01, so a stored 25 is written as 0.25. Bulge numbers start at
        // 1.
        for (std::size_t i = 0; i < bulges.size(); ++i)
            text += f("      num: %d Location: %g\n", int(i + 1), bulges[i] * 0.01);
    }
    return text;
}

bool CModelFileWriter::WriteBoltTypes() {
    const CModelData& data = settings_.model_data();
    // The formatter is shared by all sections, so each one resets it before its first number.
    format_.Reset();
    for (int n = 1; n <= int(data.bolts.size()); ++n) {
        // Unused properties are skipped but keep their number: if the second of three is unused,
        // the file has bolt1 and bolt3. Other sections can therefore use the property number as
        // the name.
        if (!IsBoltPropertyInUse(n - 1)) continue;
        const CBoltProperties& b = data.bolts[std::size_t(n - 1)];
        std::string text;
        switch (b.bolt_type) {
        case kBoltEndAnchored:
        case kBoltFullyBonded: text = FormatAnchoredBoltType(b, n); break;
        case kBoltPlainStrandCable:
        case kBoltSwellex: text = FormatQueensBoltType(b, n); break;
        // Tiebacks end up here with an empty text and are not written; WriteTiebackTypes handles
        // them.
        default: break;
        }
        // The check stands between building the text and sending it out, so a property that fails
        // is never written. Those before it in the section already have been.
        if (!CheckFinite("the bolt types", "bolt", b.name, n)) return false;
        if (!text.empty()) Out(text);
    }
    return true;
}

// Similar to the end-anchored bolt, with the bond values added. It uses the bar's own diameter and
// modulus, not those of the cable.
std::string CModelFileWriter::FormatTiebackType(const CBoltProperties& b, int n) {
    CSolverNumberFormat& f = format_;
    const double d = units_.to_standard_very_small_length(b.diameter);
    const double area = kPi * d * d / 4.0;
    std::string text = f("tieback%d = formulation: bolts E: %g sigmay: %g\n        const_install: %d\n", n,
                         units_.to_standard_pressure(b.modulus), b.tensile_capacity / area,
                         b.constant_install ? 1 : 0);
    // Only the residual's key changes, sigyr for a residual other than zero and sigmayr for zero.
    // Both formats must take the same three values in the same order.
    text += f(b.residual_end_anchored != 0.0 ? "        sigyr: %g preten: %g s: %g\n"
                                             : "        sigmayr: %g preten: %g s: %g\n",
              b.residual_end_anchored / area, b.pretension, b.spacing);
    // The pretension is written a second time as the pull force, and dc is the same diameter that
    // gave the area.
    text += f("        pullforce: %g dc: %g shear_stiffness: %g shear_capacity: %g\n", b.pretension, d,
              b.shear_stiffness, b.tieback_bond_strength);
    return text;
}

bool CModelFileWriter::WriteTiebackTypes() {
    const CModelData& data = settings_.model_data();
    format_.Reset();
    // Every tieback property, used or not.
    for (int n = 1; n <= int(data.bolts.size()); ++n) {
        const CBoltProperties& b = data.bolts[std::size_t(n - 1)];
        // Bolts of other types still count towards n, so a tieback that is second in the table is
        // named tieback2 even if it is the only one.
        if (b.bolt_type != kBoltTieback) continue;
        const std::string text = FormatTiebackType(b, n);
        if (!CheckFinite("the tieback types", "bolt", b.name, n)) return false;
        Out(text);
    }
    return true;
}

// Liners.

bool CModelFileWriter::WriteBeamTypes() {
    // Each liner in use becomes a beam type, and each one in use as a layer of a composite or the
    // like becomes a cbeam type with the same number and values.
    const CModelData& data = settings_.model_data();
    const bool axisymmetric = settings_.analysis().GetAnalysisType() == CAnalysisSettings::kAxisymmetric;
    CSolverNumberFormat& f = format_;
    format_.Reset();
    // Two passes put all beam types ahead of the cbeam types. A property used in both ways is
    // written in both, under the same number.
    for (const bool layers : {false, true}) {
        const char* kind = layers ? "cbeam" : "beam";
        for (int n = 1; n <= int(data.liners.size()); ++n) {
            if (!(layers ? IsLinerLayerInUse(n - 1) : IsLinerPropertyInUse(n - 1))) continue;
            const CLinerProperties& p = data.liners[std::size_t(n - 1)];
            // An axisymmetric analysis takes every liner as elastic.
            const bool elastic = p.material_type == CLinerProperties::kElastic || axisymmetric;
            std::string text;
            if (p.liner_type == CLinerProperties::kGeosynthetic) {
                // The geotextile values go out as stored, without the pressure conversion that a
                // beam's modulus and strengths get.
                text = elastic ? f("%s%d = formulation: geotextile materialType: %d EA: %g\n", kind, n,
                                   p.material_type, p.geo_modulus)
                               : f("%s%d = formulation: geotextile materialType: %d EA: %g Ft: %g Ftr: %g\n", kind,
                                   n, p.material_type, p.geo_modulus, p.geo_peak_tensile, p.geo_residual_tensile);
            } else {
                const double e = units_.to_standard_pressure(p.youngs_modulus);
                // Both formats end in the middle of a line, the elastic one after a fresh indent
                // and the other after sigmaytr, so that the sliding gap and section values can
                // follow.
                text = elastic ? f("%s%d = formulation: eulerbeam beamlinear: %d E: %g nu: %g\n        ", kind, n,
                                   p.material_type, e, p.poisson)
                               : f("%s%d = formulation: eulerbeam beamlinear: %d E: %g nu: %g\n        sigmay: %g "
                                   "sigmayr: %g sigmayt: %g\n        sigmaytr: %g ",
                                   kind, n, p.material_type, e, p.poisson,
                                   units_.to_standard_pressure(p.peak_compressive),
                                   units_.to_standard_pressure(p.residual_compressive),
                                   units_.to_standard_pressure(p.peak_tensile),
                                   units_.to_standard_pressure(p.residual_tensile));
                text += f("sj: %d sjs: %d ", p.sliding_gap ? 1 : 0, p.sliding_gap_strain);
                // The flag tells the solver which values to expect: 0 is followed by a thickness,
                // 1 by an area and a moment of inertia.
                text += p.by_thickness ? f("beamA_I_Flag: 0 beamthick: %g\n", p.thickness)
                                       : f("beamA_I_Flag: 1 beamEqArea: %g beamEqInertia: %g\n", p.area,
                                           p.moment_of_inertia);
            }
            if (!CheckFinite("the liner types", "liner", p.name, n)) return false;
            Out(text);
        }
    }
    return true;
}

// Gives the part of a change line after the material's name, hence the leading blank. The caller
// must have checked the stage, which is used here directly as an index.
std::string CModelFileWriter::FormatLinerChange(const CLinerProperties& p, int stage) {
    CSolverNumberFormat& f = format_;
    const CLinerStageFactors& r = p.stage_factors[std::size_t(stage)];
    // Factors apply to the property's base values and not to those of the stage before: a modulus
    // of 200 with factors 0.5 and then 0.25 gives 100 and then 50.
    const auto x = [&r](int i) { return r.factors[std::size_t(i)]; };
    const auto P = [this](double v) { return units_.to_standard_pressure(v); };
    // The same rule as in WriteBeamTypes. The two have to agree, or a change would list other
    // values than the type it changes.
    const bool elastic = p.material_type == CLinerProperties::kElastic ||
                         settings_.analysis().GetAnalysisType() == CAnalysisSettings::kAxisymmetric;
    if (p.liner_type == CLinerProperties::kGeosynthetic) {
        return elastic ? f(" EA: %g\n", p.geo_modulus * x(L::kGeoModulus))
                       : f(" EA: %g Ft: %g Ftr: %g\n", p.geo_modulus * x(L::kGeoModulus),
                           p.geo_peak_tensile * x(L::kGeoPeakTensile),
                           p.geo_residual_tensile * x(L::kGeoResidualTensile));
    }
    std::string text =
        elastic ? f(" E: %g nu: %g ", P(p.youngs_modulus) * x(L::kYoungsModulus), p.poisson * x(L::kPoisson))
                : f(" E: %g nu: %g\n sigmay: %g sigmayr: %g sigmayt: %g sigmaytr: %g ",
                    P(p.youngs_modulus) * x(L::kYoungsModulus), p.poisson * x(L::kPoisson),
                    P(p.peak_compressive) * x(L::kPeakCompressive),
                    P(p.residual_compressive) * x(L::kResidualCompressive), P(p.peak_tensile) * x(L::kPeakTensile),
                    P(p.residual_tensile) * x(L::kResidualTensile));
    // Only the factors of the chosen section form are used: the thickness factor here, or those of
    // area and inertia below.
    text += p.by_thickness ? f("beamA_I_Flag: 0 beamthick: %g\n", p.thickness * x(L::kThickness))
                           : f("beamA_I_Flag: 1 beamEqArea: %g beamEqInertia: %g\n", p.area * x(L::kArea),
                               p.moment_of_inertia * x(L::kMomentOfInertia));
    return text;
}

bool CModelFileWriter::WriteBeamChanges(int stage) {
    // Stages without a slot in the factor table have no changes to write. This counts as success
    // and keeps the index in FormatLinerChange within range.
    if (stage < 0 || stage >= kStageSlotCount) return true;
    const CModelData& data = settings_.model_data();
    bool header = false;
    format_.Reset();
    for (int n = 1; n <= int(data.liners.size()); ++n) {
        const bool as_liner = IsLinerPropertyInUse(n - 1);
        const bool as_layer = IsLinerLayerInUse(n - 1);
        const CLinerProperties& p = data.liners[std::size_t(n - 1)];
        // A change needs all of these: the property is in use in some way, it is staged, and its
        // record for this stage is marked.
        if (!(as_liner || as_layer) || !p.staged || !p.stage_factors[std::size_t(stage)].marked) continue;
        const std::string text = FormatLinerChange(p, stage);
        if (!CheckFinite("the liner changes", "liner", p.name, n)) return false;
        // The heading waits for the first change that passes the check, so a stage without changes
        // leaves no empty section.
        if (!header) Out("\nchange material:\n");
        header = true;
        // The same text goes out under both names when the property serves as a liner and as a
        // layer, since beam and cbeam are separate materials in the file.
        if (as_liner) Out(plat::format_c("material: beam%d", n) + text);
        if (as_layer) Out(plat::format_c("material: cbeam%d", n) + text);
    }
    return true;
}

// Joints.

std::string CModelFileWriter::FormatJoint(int n, const CJointProperties& j, const CJointStageFactors& r, bool change,
                                          const char* kind) {
    // Used both for the definition of a joint and for its change at a stage, which differ only in
    // their opening words and in the factors passed in. Pressures and stiffnesses are converted to
    // standard units before their factor is applied; friction, exponents and ratios are only
    // multiplied.
    CSolverNumberFormat& f = format_;
    const auto x = [&r](int i) { return r.factors[std::size_t(i)]; };
    const auto P = [this](double v) { return units_.to_standard_pressure(v); };
    // A record that does not allow slip overrides the joint's own criterion. As kNoSlip has no
    // case in the switch below, such a joint is written without strength values.
    const int criterion = r.slip_allowed == 0 ? CJointProperties::kNoSlip : j.slip_criterion;
    std::string text = change ? f("joint: %s%d Jolinear: ", kind, n) : f("%s%d = formulation: joint Jolinear: ", kind, n);
    text += f("%d Ks: %g Kn: %g", criterion, units_.to_standard_joint_stiffness(j.shear_stiffness) * x(J::kShearStiffness),
              units_.to_standard_joint_stiffness(j.normal_stiffness) * x(J::kNormalStiffness));
    // The liner-side setting matters only while groundwater pressure is on: off gives 0, on gives
    // 1, and on for the liner side only gives 2.
    text += !j.groundwater_pressure ? " PWP: 0" : j.liner_side_only ? " PWP: 2" : " PWP: 1";
    // The key is left out altogether unless the analysis reduces strength and the joint takes part
    // in it.
    if (settings_.analysis().IsStrengthReduction() && j.strength_reduction) text += " ssr: 1";
    switch (criterion) {
    case CJointProperties::kMohrCoulomb:
        // Each criterion reads its own fields and factors, though the keys overlap: Cjo and Tjo
        // also appear for the Duncan model, filled from the duncan values.
        text += f(" Cjo: %g Ajo: %g Tjo: %g", P(j.cohesion) * x(J::kCohesion), j.friction * x(J::kFriction),
                  P(j.tensile_strength) * x(J::kTensileStrength));
        break;
    case CJointProperties::kBartonBandis:
        text += f(" Jrcjo: %g Jcsjo: %g Arjo: %g", j.jrc * x(J::kJRC), P(j.jcs) * x(J::kJCS),
                  j.residual_friction * x(J::kResidualFriction));
        break;
    case CJointProperties::kGeosyntheticHyperbolic:
        text += f(" Apjo: %g Dpjo: %g Tjo: %g Apjor: %g Dpjor: %g ", P(j.geo_peak_adhesion) * x(J::kGeoPeakAdhesion),
                  j.geo_peak_friction * x(J::kGeoPeakFriction),
                  P(j.geo_tensile_strength) * x(J::kGeoTensileStrength),
                  P(j.geo_residual_adhesion) * x(J::kGeoResidualAdhesion),
                  j.geo_residual_friction * x(J::kGeoResidualFriction));
        break;
    case CJointProperties::kDuncanHyperbolic:
        text += f(" Cjo: %g Dpjo: %g Tjo: %g Rf: %g nExp: %g Patm: %g", P(j.duncan_cohesion) * x(J::kDuncanCohesion),
                  j.duncan_friction * x(J::kDuncanFriction),
                  P(j.duncan_tensile_strength) * x(J::kDuncanTensileStrength),
                  j.duncan_failure_ratio * x(J::kDuncanFailureRatio), j.duncan_exponent * x(J::kDuncanExponent),
                  P(j.duncan_atmospheric_pressure) * x(J::kDuncanAtmosphericPressure));
        break;
    // Other criteria add nothing, so their line ends after the stiffness, water pressure and
    // strength reduction keys.
    default: break;
    }
    return text + "\n";
}

bool CModelFileWriter::WriteJointTypes() {
    const CModelData& data = settings_.model_data();
    // FormatJoint always multiplies by a record, so a fresh one stands in for the stage's. Slip
    // has to be allowed in it, otherwise every joint would be written with kNoSlip.
    CJointStageFactors record;
    record.slip_allowed = 1;
    format_.Reset();
    // As with the liners, all joint types come first and the cjoint types of composite layers
    // after them, with the same numbers.
    for (const bool layers : {false, true}) {
        const char* kind = layers ? "cjoint" : "joint";
        for (int n = 1; n <= int(data.joints.size()); ++n) {
            if (!(layers ? IsJointLayerInUse(n - 1) : IsJointPropertyInUse(n - 1))) continue;
            const CJointProperties& j = data.joints[std::size_t(n - 1)];
            const std::string text = FormatJoint(n, j, record, false, kind);
            if (!CheckFinite("the joint types", "joint", j.name, n)) return false;
            Out(text);
        }
    }
    return true;
}

bool CModelFileWriter::WriteJointChanges(int stage) {
    // The range test has to come before the stage is used as an index into the joint's stage
    // factors.
    if (stage < 0 || stage >= kStageSlotCount || mesh_ == nullptr) return true;
    // With neither joint elements nor composite nodes in the mesh there is nothing a joint change
    // could apply to.
    if (mesh_->GetJointElementCount() == 0 && !mesh_->HasCompositeNodes()) return true;
    const CModelData& data = settings_.model_data();
    bool header = false;
    format_.Reset();
    for (int n = 1; n <= int(data.joints.size()); ++n) {
        const CJointProperties& j = data.joints[std::size_t(n - 1)];
        const CJointStageFactors& record = j.stage_factors[std::size_t(stage)];
        // The joint must be staged and its record for this stage defined; a stage without a record
        // of its own writes nothing here.
        if (!j.staged_slip || !record.defined) continue;
        // The loop over the two uses is the inner one here, so the joint and cjoint changes of one
        // property stand next to each other, unlike in WriteJointTypes.
        for (const bool layers : {false, true}) {
            if (!(layers ? IsJointLayerInUse(n - 1) : IsJointPropertyInUse(n - 1))) continue;
            const std::string text = FormatJoint(n, j, record, true, layers ? "cjoint" : "joint");
            if (!CheckFinite("the joint changes", "joint", j.name, n)) return false;
            // Written once, ahead of the first change that passes the check.
            if (!header) Out("\nchange joint:\n");
            header = true;
            Out(text);
        }
    }
    return true;
}

// Element types.

bool CModelFileWriter::WriteElementTypes() {
    // Largest crossing counts among the model's bolts, one for cables and one for swellex and
    // tieback bolts together. Cables with counts of 12 and 30 give a maxno of 30; with no such
    // bolt it stays 0.
    int queens = 0, shear = 0;
    for (const CSupport_Bolts* bolt : ModelBolts()) {
        const int kind = bolt->GetBoltType(&settings_);
        if (kind == kBoltPlainStrandCable) queens = std::max(queens, bolt->crossing_count);
        if (kind == kBoltSwellex || kind == kBoltTieback) shear = std::max(shear, bolt->crossing_count);
    }
    // The four solid names for triangles and quads must stay the same as those ElementKind
    // returns, because the element rows refer to these definitions by name.
    Out("\nelement types:\n"
        "cst_element = type: solid order: linear shape: tri\n"
        "lst_element = type: solid order: quadratic shape: tri\n"
        "lsq_element = type: solid order: linear shape: quad\n"
        "qsq_element = type: solid order: quadratic shape: quad\n"
        "inq_element = type: solid order: quadratic shape: infinite\n"
        "inl_element = type: solid order: linear shape: infinite\n"
        "bolt_element = type: structural function: bolt\n");
    Out(plat::format_c("queens_bolt = type: structural function: qbolt maxno: %d\n", queens));
    Out(plat::format_c("shear_bolt = type: structural function: sbolt maxno: %d\n", shear));
    const CModelData& data = settings_.model_data();
    format_.Reset();
    // Every liner gets a beam element type whether it is used or not, with its number as part of
    // the name and its thickness as stored.
    for (int n = 1; n <= int(data.liners.size()); ++n) {
        const CLinerProperties& p = data.liners[std::size_t(n - 1)];
        const std::string text =
            format_("l_beam%d     = type: structural function: beam order: linear thickness: %g\n", n, p.thickness);
        if (!CheckFinite("the element types", "liner", p.name, n)) return false;
        Out(text);
    }
    Out("l_beam2c1     = type: structural function: beam2c order: linear thickness: 0.0\n"
        "l_beam2c2     = type: structural function: beam2t order: linear thickness: 0.0\n"
        "l_beam2c3     = type: structural function: beam2t order: quadratic thickness: 0.0\n"
        "cjoint_element = type: structural function: joint order: linear\n"
        "ljoint_element = type: structural function: joint order: quadratic\n");
    return true;
}

// Stage factors of the interface part.

bool CModelFileWriter::WriteLinerStageFactors() {
    const std::vector<CLinerProperties>& liners = settings_.model_data().liners;
    // The section is written only if at least one liner is staged. It then covers all liners, with
    // a flag of 0 for those that are not.
    if (std::none_of(liners.begin(), liners.end(), [](const CLinerProperties& p) { return p.staged != 0; }))
        return true;
    // Held to the size of the factor table, so that a model with more stages than slots does not
    // index past its end.
    const int stages = std::clamp(settings_.analysis().GetStageCount(), 0, kStageSlotCount);
    Out("\nliner_stage_factors:\n");
    format_.Reset();
    for (int n = 1; n <= int(liners.size()); ++n) {
        const CLinerProperties& p = liners[std::size_t(n - 1)];
        Out(p.staged ? "1\n" : "0\n");
        for (int k = 1; k <= stages; ++k) {
            const CLinerStageFactors& r = p.stage_factors[std::size_t(k - 1)];
            // Stages are numbered from 1 in the file but from 0 in the table. The second liner's
            // marked first stage starts with 2 1 1, followed by its twelve factors in the order of
            // kLinerFactorOrder.
            std::string row = format_("%d %d %d", n, k, r.marked ? 1 : 0);
            for (const int i : kLinerFactorOrder) row += format_(" %g", r.factors[std::size_t(i)]);
            // The flag and any earlier rows of this liner have already gone out when a stage fails
            // here.
            if (!CheckFinite("the liner stage factors", "liner", p.name, n)) return false;
            Out(row + "\n");
        }
    }
    return true;
}

bool CModelFileWriter::WriteJointStageFactors() {
    const std::vector<CJointProperties>& joints = settings_.model_data().joints;
    // As with the liners, one staged joint is enough for all joints to be written.
    if (std::none_of(joints.begin(), joints.end(), [](const CJointProperties& j) { return j.staged_slip != 0; }))
        return true;
    const int stages = std::clamp(settings_.analysis().GetStageCount(), 0, kStageSlotCount);
    Out("\njoint_stage_factors:\n");
    format_.Reset();
    for (int n = 1; n <= int(joints.size()); ++n) {
        const CJointProperties& j = joints[std::size_t(n - 1)];
        Out(j.staged_slip ? "1\n" : "0\n");
        // Unlike the liner rows, these carry neither joint nor stage number, so every stage must
        // have its row, in order, even when nothing is defined for it.
        for (int k = 0; k < stages; ++k) {
            const CJointStageFactors& r = j.stage_factors[std::size_t(k)];
            // Two blanks after the integers, the stiffnesses and the
            // Mohr-Coulomb values.
            std::string row = format_("%d %d ", r.slip_allowed, r.defined);
            // Factors go out in the order of their constants, so renumbering those would change
            // the file. Two stiffness factors come first, then three for Mohr-Coulomb, then the
            // rest.
            for (int i = 0; i < J::kCount; ++i)
                row += format_(i == 2 || i == 5 ? "  %g" : " %g", r.factors[std::size_t(i)]);
            if (!CheckFinite("the joint stage factors", "joint", j.name, n)) return false;
            Out(row + "\n");
        }
    }
    return true;
}
