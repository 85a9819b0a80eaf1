#include "ui/properties/staged_material_dialog.h"

#include "framework/core/info_document.h"
#include "model/objects/settings/property_describer.h"

namespace {
using M = CMaterialProperties;
using Col = CStagedMaterialDialog::Column;
}  // namespace

CStagedMaterialDialog::CStagedMaterialDialog(const GKT_Units& units, const CProjectSettings& settings,
                                             plat::Wnd* parent)
    : CStagedRecordDialog(make_template(IDD, "Staged Material Properties"), units, settings,
                          "Must define factors at least for one stage.", parent) {}

void CStagedMaterialDialog::SetMaterial(CMaterialProperties* material) {
    LoadRows(material);
    if (material) columns_ = Columns(*material, fe_groundwater_);
}

std::vector<Col> CStagedMaterialDialog::Columns(const CMaterialProperties& m, bool fe_groundwater) {
    std::vector<Col> c;
    const auto add = [&](std::initializer_list<Col> more) { c.insert(c.end(), more); };
    const bool cam_clay = m.failure_criterion == M::kCamClay || m.failure_criterion == M::kModifiedCamClay;
    switch (m.elastic_type) {
        case M::kIsotropic:
            if (!cam_clay) add({{"Young's\nModulus", 10}, {"Poisson's\nRatio", 2}});
            else if (m.cam_clay_poisson_given) add({{"Poisson's\nRatio", 2}});
            else add({{"Shear\nModulus", 11}});
            break;
        case M::kTransverselyIsotropic:
            add({{"Shear\nModulus", 11}, {"Angle\nto E1", 3}, {"E1=Ez", 4}, {"E2", 5}, {"v12", 7}, {"v=v1z", 8}});
            break;
        case M::kOrthotropic:
            add({{"Shear\nModulus", 11},
                 {"Angle\nto E1", 3},
                 {"E1", 4},
                 {"E2", 5},
                 {"Ez", 6},
                 {"v12", 7},
                 {"v1z", 8},
                 {"v2z", 9}});
            break;
        case M::kDuncanChang:
            add({{"Modulus\nNumber", 46},
                 {"Bulk Modulus\nNumber", 47},
                 {"Poisson's\nRatio", 48},
                 {"Modulus\nexp(n)", 49},
                 {"Modulus\nexp(m)", 50},
                 {"Atmospheric\nPressure", 51},
                 {"Failure Ratio\n(Rf)", 52},
                 {"Unloading Modulus\nNumber", 53}});
            break;
        default: break;
    }
    const bool plastic = m.material_type == M::kPlastic;
    switch (m.failure_criterion) {
        case M::kMohrCoulomb:
            add({{"Tensile\nStrength", 12}, {"Friction Angle\n(peak)", 14}, {"Cohesion\n(peak)", 13}});
            if (plastic && m.elastic_type != M::kDuncanChang)
                add({{"Dilation\nAngle", 15}, {"Friction Angle\n(residual)", 17}, {"Cohesion\n(residual)", 16}});
            break;
        case M::kHoekBrown:
            add({{"Compressive\nStrength", 18}, {"m\n(peak)", 19}, {"s\n(peak)", 20}});
            if (plastic) add({{"Dilation\nParameter", 23}, {"m\n(residual)", 21}, {"s\n(residual)", 22}});
            break;
        case M::kDruckerPrager:
            add({{"Tensile\nStrength", 37}, {"q\n(peak)", 32}, {"k\n(peak)", 34}});
            if (plastic) add({{"Dilation\nParameter", 36}, {"q\n(residual)", 33}, {"k\n(residual)", 35}});
            break;
        case M::kGeneralizedHoekBrown:
            add({{"Compressive\nStrength", 24}, {"m\n(peak)", 25}, {"s\n(peak)", 26}, {"a\n(peak)", 30}});
            if (plastic)
                add({{"Dilation\nParameter", 29}, {"m\n(residual)", 27}, {"s\n(residual)", 28}, {"a\n(residual)", 31}});
            break;
        case M::kCamClay:
        case M::kModifiedCamClay:
            add({{"Critical State\nSlope", 40}});
            add({m.cam_clay_n_given ? Col{"N", 45} : Col{"Gamma", 38}});
            add({{"Kappa", 39}, {"Lambda", 42}});
            add({m.cam_clay_ocr_given ? Col{"Overconsolidation\nRatio", 44} : Col{"Preconsolidation\nStress", 43}});
            break;
        default: break;
    }
    if (m.HasDatumModulus()) {
        add({{"Datum Dependent\nModulus\nDatum", 56}, {"Datum Dependent\nModulus\nChange", 57}});
        if (m.datum_modulus.cutoff_on) add({{"Datum Dependent\nModulus\nCutoff", 58}});
    }
    if (m.HasDatumCohesion()) {
        add({{"Datum Dependent\nCohesion\nDatum", 61},
             {"Datum Dependent\nCohesion\nChange (peak)", 62},
             {"Datum Dependent\nCohesion\nChange (res)", 64}});
        if (m.datum_cohesion.cutoff_on) add({{"Datum Dependent\nCohesion\nCutoff (peak)", 63}});
        if (m.datum_cohesion.residual_cutoff_on) add({{"Datum Dependent\nCohesion\nCutoff (res)", 65}});
    }
    if (m.HasDatumFrictionAngle()) {
        add({{"Datum Dependent\nFriction Angle\nDatum", 66},
             {"Datum Dependent\nFriction Angle\nChange (peak)", 67},
             {"Datum Dependent\nFriction Angle\nChange (res)", 69}});
        if (m.datum_friction.cutoff_on) add({{"Datum Dependent\nFriction Angle\nCutoff (peak)", 68}});
        if (m.datum_friction.residual_cutoff_on) add({{"Datum Dependent\nFriction Angle\nCutoff (res)", 70}});
    }
    if (m.UsesMohrCoulombStrength() && fe_groundwater) add({{"Phi b ", 54}, {"Air Entry\nValue", 55}});
    return c;
}

void CStagedMaterialDialog::CompleteEntry(CMaterialStageFactors& entry) const {
    // Ez is E1 for a transversely isotropic material.
    if (record_ && record_->elastic_type == M::kTransverselyIsotropic)
        entry.Factor(CMaterialStageFactors::kEz) = entry.Factor(CMaterialStageFactors::kE1);
}

void CStagedMaterialDialog::DescribeStages(GKT_InfoSection& lines, CMaterialProperties& shown) const {
    describer_->WriteMaterialStageChanges(lines, settings_, shown, units_);
}
