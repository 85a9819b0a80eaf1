/*
 * Computes initial stresses and the factors that spread them over the stages. A stress starts from
 * a constant field or from gravity; GravityStress takes its vertical stress positive in
 * compression, as a column weight is, and negates it. The scale functions then apply a factor such
 * as the one GetStageStressFactor chooses. The functions share no state.
 */
#include "model/file/stage_stresses.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "mesh/generator/mesh.h"
#include "model/objects/settings/project_settings.h"

CFieldStress ConstantFieldStress(const CConstantFieldStress& field, bool axisymmetric) {
    CFieldStress s;
    if (axisymmetric) {
        s.sxx = -field.sigma1;
        s.syy = -field.sigma3;
        s.szz = s.sxx;
        return s;
    }
    constexpr double kPi = 3.14159265358979323846;
    // Mean and half difference of the principal stresses, negated for compression. With sigma1 10,
    // sigma3 6 and angle 0, l is -8 and f is -2, so sxx is -10 and syy -6; at 90 degrees the two
    // swap.
    const double l = -(field.sigma1 + field.sigma3) / 2.0;
    const double f = -(field.sigma1 - field.sigma3) / 2.0;
    const double t = field.angle * kPi / 180.0;
    s.sxx = l + f * std::cos(2.0 * t);
    s.syy = l - f * std::cos(2.0 * t);
    s.sxy = f * std::sin(2.0 * t);
    s.szz = -field.sigma_z;
    return s;
}

CFieldStress GravityStress(const CGravityFieldStress& g, double sv, double u, bool effective) {
    CFieldStress s;
    s.syy = -sv;
    if (effective) {
        // With sv 100, u 40, ratio 0.5 and nothing locked in, the ratio acts on 60 and u is added
        // back: sxx is -70, against -50 in the other branch.
        s.sxx = -(u + g.ratio_in_plane * (sv - u) + g.locked_in_in_plane);
        s.szz = -(u + g.ratio_out_of_plane * (sv - u) + g.locked_in_out_of_plane);
    } else {
        s.sxx = -(g.ratio_in_plane * sv + g.locked_in_in_plane);
        s.szz = -(g.ratio_out_of_plane * sv + g.locked_in_out_of_plane);
    }
    return s;
}

void ScaleStress4(CFieldStress& s, double factor, bool axisymmetric) {
    s.sxx *= factor;
    s.syy *= factor;
    if (axisymmetric) return;
    s.sxy *= factor;
    s.szz *= factor;
}

void ScaleStress3(CFieldStress& s, double factor) {
    s.sxx *= factor;
    s.syy *= factor;
    s.szz *= factor;
}

double ColumnWeightAbove(const QXMesh& mesh, const CModelData& data, const DPoint& point, int stage) {
    std::vector<double> heights;
    std::vector<int> materials;
    if (!mesh.GetColumnAbovePoint(point, stage, heights, materials)) return 0.0;
    double sv = 0.0;
    // Each interval lies between two heights; no heights is a case of its own because size() - 1
    // would wrap to a huge count.
    const std::size_t intervals = std::min(materials.size(), heights.empty() ? 0 : heights.size() - 1);
    for (std::size_t i = 0; i < intervals; ++i) {
        const int id = materials[i];
        if (id < 1 || id > int(data.materials.size())) continue;
        const CMaterialProperties& m = data.materials[std::size_t(id - 1)];
        if (m.initial_loading != CMaterialProperties::kLoadingFieldStressAndBodyForce &&
            m.initial_loading != CMaterialProperties::kLoadingBodyForce)
            continue;
        sv += m.unit_weight * (heights[i + 1] - heights[i]);
    }
    return sv;
}

bool GetStageStressFactor(bool changed, int stage, const CMaterialProperties& m, const CLoadingSettings& loading,
                          bool accumulate, bool for_body, bool for_stress, double& factor) {
    factor = 0.0;
    if (stage < 0 || stage >= kStageSlotCount) return false;
    const bool custom = m.load_split_on && (!for_body || m.load_split_body_forces) &&
                        (!for_stress || m.load_split_element_stresses);
    if (custom) {
        const CMaterialLoadSplit& here = m.load_split[std::size_t(stage)];
        if (changed) {
            if (accumulate) return false;
            // Back to the latest stage that initializes, that stage included.
            for (int s = stage; s >= 0; --s) {
                // Factors 0.4, 0.3 and 0.3 give 1.0 at stage 2 when only stage 0 initializes, but
                // 0.6 when stage 1 does too.
                factor += m.load_split[std::size_t(s)].factor;
                if (m.load_split[std::size_t(s)].behaviour == CMaterialLoadSplit::kInitialize) break;
            }
            return true;
        }
        if (here.behaviour == CMaterialLoadSplit::kInitialize) {
            // An initializing stage answers only the call without accumulate, and with true even
            // for a factor of 0, where the increments below give false.
            if (accumulate) return false;
            factor = here.factor;
            return true;
        }
        if (accumulate) factor = here.factor;
        return factor != 0.0;
    }
    if (changed) {
        // A changed element takes the model's split summed up to this stage, an unchanged one just
        // this stage's share.
        if (!accumulate) factor = loading.GetCumulativeLoadSplit(stage);
    } else if (accumulate) {
        factor = loading.GetLoadSplitFactor(stage);
    }
    return factor != 0.0;
}
