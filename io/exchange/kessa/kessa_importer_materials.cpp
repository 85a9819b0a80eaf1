// The Kessa materials into the model's material table.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <numbers>
#include <vector>

#include "framework/core/units.h"
#include "io/exchange/kessa/kessa_importer.h"
#include "io/exchange/kessa/kessa_model.h"
#include "io/exchange/strength/generalized_hoek_brown.h"
#include "model/objects/settings/project_settings.h"

namespace {

// The four Generalized Hoek-Brown parameters on their way from a fit, or straight from the file,
// to SetFitted. The member order matters, because strength type 8 fills the struct by position as
// {Sigc, Mb, S, A}.
struct FittedHoekBrown {
    double sigci = 0.0, mb = 0.0, s = 0.0, a = 0.0;
};

// Generalized Hoek-Brown through the (normal stress, shear strength)
// points, from a sigci of 10; false when the fit does not converge.
bool FitShearNormal(const std::vector<CStrengthPoint>& points, FittedHoekBrown& out) {
    CGeneralizedHoekBrown criterion;
    double sum_of_squares = 0.0;
    out.sigci = 10.0;
    return criterion.FitToPoints(&out.sigci, &out.mb, &out.s, &out.a, &sum_of_squares, 0.0, points);
}

// Generalized Hoek-Brown along the material's power curve up to the normal
// stress.
bool FitPowerCurve(const CKessaMaterial& m, double normal_stress_range, FittedHoekBrown& out) {
    CGeneralizedHoekBrown criterion;
    double objective = 0.0;
    // Wav is held in degrees while the fit is given radians, so 30 goes in as about 0.5236. Unlike
    // in the point fit, sigci starts at 0 here rather than 10.
    return criterion.FitToCurve(&out.sigci, &out.mb, &out.s, &out.a, 0.0, normal_stress_range, m.PowerA, m.PowerB,
                                m.PowerC, m.PowerD, m.Wav * std::numbers::pi / 180.0, &objective);
}

// Peak and residual values are set alike, so the material loses no strength after yielding.
void SetMohrCoulomb(CMaterialProperties& r, double c, double phi, double tensile) {
    r.failure_criterion = CMaterialProperties::kMohrCoulomb;
    r.tensile_strength = tensile;
    r.peak_cohesion = r.residual_cohesion = c;
    r.peak_friction = r.residual_friction = phi;
    r.dilation = 0.0;
}

void SetFitted(CMaterialProperties& r, const FittedHoekBrown& f) {
    r.failure_criterion = CMaterialProperties::kGeneralizedHoekBrown;
    r.ghb_ucs = f.sigci;
    r.ghb_mb = r.ghb_residual_mb = f.mb;
    r.ghb_s = r.ghb_residual_s = f.s;
    r.ghb_a = r.ghb_residual_a = f.a;
}

}  // namespace

void CKessaImporter::ConvertMaterials() {
    CModelData& data = settings_->model_data();
    const int table = int(data.materials.size());
    // Only materials with a slot in the model's table are converted. With 60 in the file and a
    // table of 50, the first 50 are written, 60 is kept in material_count_cut_ and the warning
    // flag goes up.
    const int n = std::min(model_->GetMaterialCount(), table);
    if (model_->GetMaterialCount() > table) {
        material_count_cut_ = model_->GetMaterialCount();
        any_warning_ = true;
    }
    const int method = model_->GetWaterMethod();
    const int stages = settings_->analysis().GetStageCount();
    const bool finite_element = settings_->groundwater().method == CGroundwaterSettings::kFiniteElement;
    for (int i = 0; i < n; ++i) {
        const CKessaMaterial m = model_->GetMaterial(i);
        CMaterialProperties& r = data.materials[std::size_t(i)];
        r.SetName(Text(m.Name));
        // Each channel is masked to one byte so that a larger value can't carry into its
        // neighbour: red 255, green 128 and blue 0 give 0x020080FF.
        r.colour = plat::Colour(0x02000000u + unsigned(m.Red & 0xFF) + 256u * unsigned(m.Green & 0xFF) +
                                65536u * unsigned(m.Blue & 0xFF));
        r.initial_loading = CMaterialProperties::kLoadingFieldStressAndBodyForce;
        r.elastic_type = CMaterialProperties::kIsotropic;
        r.material_type = CMaterialProperties::kPlastic;
        // One unit weight is kept, the larger. DBL_MAX counts as no value below water: 18 with 20
        // gives 20, 18 with DBL_MAX stays 18.
        r.unit_weight = m.UnitWeightBelowWater != DBL_MAX && m.UnitWeightBelowWater > m.UnitWeight
                            ? m.UnitWeightBelowWater
                            : m.UnitWeight;
        r.poisson = 0.4;
        r.youngs_modulus = units_->get_system() == kUnitsImperialPsf ? 1000000.0 : 50000.0;

        switch (m.StrengthType) {
            case 0: {
                // Tensile strength is the apex of the cone, C / tan(phi), capped at C. With C 10,
                // phi 60 gives 5.77, while phi 30 would give 17.3 and so 10 is kept. The FLT_MIN
                // test keeps tan(0) out of the division.
                const double tensile =
                    m.Phi <= FLT_MIN ? m.C : std::min(m.C, m.C / std::tan(m.Phi * std::numbers::pi / 180.0));
                SetMohrCoulomb(r, m.C, m.Phi, tensile);
                break;
            }
            case 1:
                if (m.CohesionType == 0 || m.CohesionType == 2) {
                    SetMohrCoulomb(r, m.C, 0.0, m.C);
                    if (m.CohesionType == 2) {
                        r.datum_on = 1;
                        r.datum_cohesion.on = 1;
                        r.datum_cohesion.datum = m.CohesionDatum;
                        r.datum_cohesion.change = r.datum_cohesion.residual_change = m.CohesionChange;
                        if (m.CohesionCutoffGiven) {
                            r.datum_cohesion.cutoff_on = r.datum_cohesion.residual_cutoff_on = 1;
                            r.datum_cohesion.cutoff = r.datum_cohesion.residual_cutoff = m.CohesionCutoff;
                        }
                    }
                } else {
                    SetStrengthFlag(1);
                }
                break;
            case 3: r.material_type = CMaterialProperties::kElastic; break;
            case 4: {
                // The record holds one strength, so the pair with the lower cohesion is taken,
                // with friction deciding only a tie: C 5 with phi 35 is chosen over C 8 with phi
                // 20. The flag is set because the other pair is dropped.
                const bool first = m.C < m.C2 || (m.C == m.C2 && m.Phi < m.Phi2);
                const double c = first ? m.C : m.C2, phi = first ? m.Phi : m.Phi2;
                SetMohrCoulomb(r, c, phi, c);
                SetStrengthFlag(4);
                break;
            }
            case 5: {
                std::vector<double> values;
                model_->FindStrengthFunction(m.StrengthFunctionName, values);
                // The list holds normal stress and shear strength in turn, so six values make
                // three points. An empty list gives k 0 and is flagged like a failed fit.
                const int k = int(values.size()) / 2;
                std::vector<CStrengthPoint> points;
                for (int j = 0; j < k; ++j)
                    points.push_back({values[std::size_t(2 * j)], values[std::size_t(2 * j + 1)]});
                FittedHoekBrown fit;
                if (k > 0 && FitShearNormal(points, fit)) {
                    SetFitted(r, fit);
                    fitted_models_note_ = any_warning_ = true;
                } else {
                    SetStrengthFlag(5);
                }
                break;
            }
            case 6: {
                std::vector<double> values;
                model_->FindStrengthFunction(m.StrengthFunctionName, values);
                const int k = int(values.size()) / 3;
                if (k > 0) {
                    // The list holds angle, cohesion and friction in turn. The lowest cohesion
                    // decides and a tie keeps the earlier triple: (0, 12, 30), (45, 8, 25), (90,
                    // 8, 20) gives c 8 and phi 25.
                    int weakest = 0;
                    for (int j = 1; j < k; ++j)
                        if (values[std::size_t(3 * j + 1)] < values[std::size_t(3 * weakest + 1)]) weakest = j;
                    const double c = values[std::size_t(3 * weakest + 1)], phi = values[std::size_t(3 * weakest + 2)];
                    SetMohrCoulomb(r, c, phi, c);
                }
                SetStrengthFlag(6);
                break;
            }
            case 7:
                r.failure_criterion = CMaterialProperties::kHoekBrown;
                r.hb_ucs = m.Sigc;
                r.hb_m = r.hb_residual_m = m.Mb;
                r.hb_s = r.hb_residual_s = m.S;
                r.hb_dilation = 0.0;
                break;
            case 8: SetFitted(r, {m.Sigc, m.Mb, m.S, m.A}); break;
            case 11: {
                FittedHoekBrown fit;
                if (FitPowerCurve(m, normal_stress_range_, fit)) {
                    SetFitted(r, fit);
                    fitted_models_note_ = true;
                } else {
                    SetStrengthFlag(11);
                }
                // Raised for both outcomes, since even a good fit only approximates the power
                // curve.
                any_warning_ = true;
                break;
            }
            default: SetStrengthFlag(m.StrengthType); break;
        }

        switch (method) {
            case 0:
                if (m.Wtable > 0 || m.Piezo > 0) {
                    // The water table wins when a material names both. Strength type 1 had its
                    // Piezo cleared on reading, so such a material can only take the water table
                    // here.
                    const int line = m.Wtable > 0 ? kWaterTableNumber : PiezoLineNumber(m.Piezo);
                    for (int s = 0; s < stages; ++s) {
                        r.SetStagePiezoNumber(s, line);
                        r.hu = m.Water;
                        r.hu_type = m.HuType;
                    }
                }
                if (model_->GetWithRu()) r.ru = m.WithRu;
                break;
            // Under method 1 the same Water field is the ru value, where method 0 takes it as hu.
            case 1: r.ru = m.Water; break;
            case 2:
            case 3:
            case 4:
                if (model_->GetWithRu()) r.ru = m.WithRu;
                break;
            default: break;
        }
        if (finite_element) {
            r.SetHydraulic(m.Hydraulic);
            r.unsaturated_friction = m.GwPhiB;
            r.air_entry_value = m.GwAev;
        }
    }

    if (!finite_element) return;
    CGroundwaterSettings& water = settings_->groundwater();
    const double gamma = water.unit_weight_of_water;
    for (int k = 0; k < model_->GetUserWaterFunctionCount(); ++k) {
        CKessaUserFunction f;
        if (!model_->GetUserWaterFunction(k, f)) continue;
        CUserDefinedFunction function;
        function.name = Text(f.Name);
        // The shortest of the three bounds the loop, so neither array is read past its end.
        const int count = std::min({f.PointCount, int(f.First.size()), int(f.Second.size())});
        for (int j = 0; j < count; ++j) {
            CUserDefinedFunction::Point p;
            // Heads turn into pressures with the sign reversed, and the points are taken from last
            // to first so that rising heads still give rising x: with gamma 10, heads -10, -5, -1
            // become 10, 50, 100.
            p.x = -gamma * f.First[std::size_t(count - 1 - j)];
            p.y = f.Second[std::size_t(count - 1 - j)];
            function.points.push_back(p);
        }
        water.user_functions.push_back(std::move(function));
    }
}
