/*
 * Writes the material sections of the model file as text: the table sizes, a name line and a value
 * row per material, piezo numbers by stage, and the factor, field stress, datum and hydraulic
 * blocks. WriteMaterialProperties drives most of them: it writes its own two blocks, scans the
 * materials for their switches, then calls the other block writers in a set order. The
 * per-material blocks walk the same list in settings_ in the same order, so a row belongs to its
 * material by position or by a number counted from 1. Most rows carry bare values without keys, so
 * the order of the values is itself part of the format.
 */
#include "model/file/model_file_writer.h"

#include <algorithm>
#include <array>
#include <string>

#include "framework/core/formatting.h"
#include "model/file/model_file_rows.h"
#include "model/objects/settings/project_settings.h"
#include "plat/text.h"

using model_file_rows::AppendG;
using model_file_rows::AppendInt;
using model_file_rows::OneLineName;

// The six counts have no labels, so their order must stay: materials, bolts, liners, joints,
// composite and structural properties. Three materials, one bolt and nothing else give "3 1 0 0 0
// 0", followed by an empty line.
bool CModelFileWriter::WriteMaterialIndexing() {
    const CModelData& data = settings_.model_data();
    Out("\nmaterial_indexing:\n");
    Out(plat::format_c("%d %d %d %d %d %d\n\n", int(data.materials.size()), int(data.bolts.size()),
                       int(data.liners.size()), int(data.joints.size()), int(data.composite_properties.size()),
                       int(data.structural_properties.size())));
    return true;
}

// Each material takes two lines here, its name and then its values, so the name has to stay on one
// line for the pairs to keep in step. The result is true in every case.
bool CModelFileWriter::WriteMaterialProperties() {
    const std::vector<CMaterialProperties>& materials = settings_.model_data().materials;
    const int stages = settings_.analysis().GetStageCount();
    Out("\nmaterial properties:\n");
    std::string row;
    for (const CMaterialProperties& m : materials) {
        OutLine(OneLineName(m.name));
        row.clear();
        // Both helpers append to the shared row by reference, which is why the row is cleared at
        // the start of each material.
        const auto g = [&](double v) { AppendG(row, v); };
        const auto d = [&](int v) { AppendInt(row, v); };
        // From here to the last value the order is the format: a value added, dropped or moved
        // shifts the ones behind it. Values of all failure criteria are written, whichever one the
        // material uses.
        d(m.initial_loading);
        g(m.unit_weight);
        d(m.elastic_type);
        g(m.youngs_modulus);
        g(m.shear_modulus);
        g(m.poisson);
        g(m.anisotropy_angle);
        g(m.e1);
        g(m.e2);
        g(m.ez);
        g(m.nu12);
        g(m.nu1z);
        g(m.nu2z);
        d(m.material_type);
        d(m.failure_criterion);
        g(m.tensile_strength);
        g(m.dilation);
        g(m.peak_friction);
        g(m.residual_friction);
        g(m.peak_cohesion);
        g(m.residual_cohesion);
        g(m.hb_ucs);
        g(m.hb_dilation);
        g(m.hb_m);
        g(m.hb_residual_m);
        g(m.hb_s);
        g(m.hb_residual_s);
        g(m.dp_q);
        g(m.dp_residual_q);
        g(m.dp_tensile_strength);
        g(m.dp_k);
        g(m.dp_residual_k);
        g(m.dp_dilation);
        d(m.use_grid_values);
        g(m.hu);
        g(m.porosity);
        d(m.staged_piezo);
        d(m.stage_factors_on);
        g(m.ghb_ucs);
        g(m.ghb_dilation);
        g(m.ghb_mb);
        g(m.ghb_residual_mb);
        g(m.ghb_s);
        g(m.ghb_residual_s);
        g(m.ghb_a);
        g(m.ghb_residual_a);
        // The same constant for every material. It fills a position of its own between
        // ghb_residual_a and the Cam-Clay gamma, so leaving it out would shift all later values by
        // one.
        d(123);
        g(m.GetCamClayGamma());
        g(m.GetCamClayKappa());
        g(m.GetCriticalStateSlope());
        g(m.GetCamClayN());
        g(m.GetCamClayLambda());
        g(m.dc_modulus_number);
        g(m.dc_bulk_modulus_number);
        g(m.dc_poisson);
        g(m.dc_modulus_exponent);
        g(m.dc_bulk_modulus_exponent);
        g(m.dc_atmospheric_pressure);
        g(m.dc_failure_ratio);
        g(m.dc_unloading_modulus_number);
        g(m.GetPreconsolidationStress());
        d(m.hydraulic_stage_factors_on);
        g(m.unsaturated_friction);
        g(m.air_entry_value);
        d(m.cam_clay_poisson_given);
        g(m.cam_clay_n);
        g(m.further_pressure);
        d(m.hu_type);
        g(m.ru);
        d(m.cam_clay_n_given);
        d(m.cam_clay_ocr_given);
        g(m.ocr);
        d(m.dc_variable_poisson);
        // Every value is followed by its blank, the last one too.
        OutLine(row);
    }

    Out("\nmaterial piezos:\n");
    for (const CMaterialProperties& m : materials) {
        row.clear();
        // One number per stage, each led by a blank: numbers 0, 2 and 2 over three stages give " 0
        // 2 2". The row holds no material number, so only its place in the block ties it to a
        // material.
        for (int s = 0; s < stages; ++s) {
            row += ' ';
            row += std::to_string(m.GetStagePiezoNumber(s));
        }
        OutLine(row);
    }

    // One material with a switch on is enough to bring in the whole block, and that block then has
    // rows for every material, so the numbering stays complete.
    bool staged = false, load_split = false, datum = false;
    for (const CMaterialProperties& m : materials) {
        staged |= m.stage_factors_on != 0;
        load_split |= m.load_split_on != 0;
        // The general datum switch or the switch of any single quantity counts, since each of them
        // is stored on its own.
        datum |= m.datum_on != 0 || m.datum_modulus.on != 0 || m.datum_cohesion.on != 0 || m.datum_friction.on != 0;
    }
    // A material's own field stress and its hydraulic factors are kept
    // whether their switches are on or not, as an undo keeps them.
    WriteAdvancedMaterialProperties();
    if (staged) WriteMaterialStageFactors();
    WriteGroundwaterStageFactors();
    if (load_split) WriteLoadSplitFactors();
    if (datum) WriteDatumMaterialProperties();
    return true;
}

// Writes eleven numbers per material: the own field stress flag, four values of the constant
// stress and six of the gravity stress. Both kinds are written whichever one the model uses.
void CModelFileWriter::WriteAdvancedMaterialProperties() {
    Out("\nadvanced material properties:\n");
    for (const CMaterialProperties& m : settings_.model_data().materials) {
        std::string row = std::to_string(int(m.own_field_stress));
        for (const double v : {m.own_constant.sigma1, m.own_constant.sigma3, m.own_constant.sigma_z,
                               m.own_constant.angle}) {
            row += ' ';
            AppendTypedRoundTrip(row, v);
        }
        row += ' ';
        // The elevation is a position, so it takes kPositionDigits, while the stresses and ratios
        // around it use the default precision.
        AppendTypedRoundTrip(row, m.own_gravity.ground_elevation, kPositionDigits);
        for (const double v : {m.own_gravity.unit_weight, m.own_gravity.ratio_in_plane, m.own_gravity.ratio_out_of_plane,
                               m.own_gravity.locked_in_in_plane, m.own_gravity.locked_in_out_of_plane}) {
            row += ' ';
            AppendTypedRoundTrip(row, v);
        }
        OutLine(row);
    }
}

// Each material has a line with its switch and then one row per stage: material number, stage
// number, mark and factors. Materials with the switch off get their rows too. stage_factors must
// hold an entry for every stage of the analysis.
void CModelFileWriter::WriteMaterialStageFactors() {
    const int stages = settings_.analysis().GetStageCount();
    Out("\nmaterial_stage_factors:\n");
    std::string row;
    int number = 0;
    for (const CMaterialProperties& m : settings_.model_data().materials) {
        ++number;
        OutLine(m.stage_factors_on != 0 ? "1" : "0");
        for (int s = 0; s < stages; ++s) {
            const CMaterialStageFactors& f = m.stage_factors[std::size_t(s)];
            // Material and stage are both counted from 1, so the second material in its first
            // stage, when marked, starts with "2 1 1".
            row = plat::format_c("%d %d %d", number, s + 1, int(f.marked));
            // Both ends of a run are included: a run from 3 to 5 writes factors 3, 4 and 5. The
            // table sets which factors are written and in what order.
            for (const auto& run : model_file_rows::kStageFactorRuns) {
                for (int k = run[0]; k <= run[1]; ++k) {
                    row += ' ';
                    AppendTypedRoundTrip(row, f.Factor(k));
                }
            }
            row += ' ';
            OutLine(row);
        }
    }
}

// Has the layout of the material stage factors, but writes the stored factors straight through
// without a table of runs. The caller writes this block for every model, so the switch line is
// what tells whether a material's factors are on.
void CModelFileWriter::WriteGroundwaterStageFactors() {
    const int stages = settings_.analysis().GetStageCount();
    Out("\ngroundwater_stage_factors:\n");
    std::string row;
    int number = 0;
    for (const CMaterialProperties& m : settings_.model_data().materials) {
        ++number;
        OutLine(m.hydraulic_stage_factors_on != 0 ? "1" : "0");
        for (int s = 0; s < stages; ++s) {
            const CHydraulicStageFactors& f = m.hydraulic_stage_factors[std::size_t(s)];
            row = plat::format_c("%d %d %d", number, s + 1, int(f.active));
            for (const double v : f.factors) {
                row += ' ';
                AppendTypedRoundTrip(row, v);
            }
            row += ' ';
            OutLine(row);
        }
    }
}

void CModelFileWriter::WriteLoadSplitFactors() {
    const int stages = settings_.analysis().GetStageCount();
    Out("\nload_split_factors:\n");
    int number = 0;
    for (const CMaterialProperties& m : settings_.model_data().materials) {
        ++number;
        // Without a custom split the split applies to both.
        const bool on = m.load_split_on != 0;
        // A material without a custom split gives "0 1 1", whatever its two stored flags say.
        Out(plat::format_c("%d %d %d\n", on ? 1 : 0, on ? int(m.load_split_body_forces) : 1,
                           on ? int(m.load_split_element_stresses) : 1));
        // The stage rows follow even when the split is off, so each material takes the same number
        // of lines.
        for (int s = 0; s < stages; ++s) {
            const CMaterialLoadSplit& split = m.load_split[std::size_t(s)];
            OutLine(plat::format_c("%d %d %d ", number, s + 1, int(split.behaviour)) +
                    FormatRoundTrip(split.factor));
        }
    }
}

// Writes 22 numbers per material: the general switch, five for the modulus and eight each for
// cohesion and friction. The modulus has fewer because it has no residual change, cutoff or cutoff
// switch.
void CModelFileWriter::WriteDatumMaterialProperties() {
    Out("\ndatum material properties:\n");
    const auto g = [](double v) { return FormatRoundTrip(v); };
    const auto elevation = [](double v) { return FormatRoundTrip(v, kPositionDigits); };
    for (const CMaterialProperties& m : settings_.model_data().materials) {
        const CDatumValues& e = m.datum_modulus;
        const CDatumValues& c = m.datum_cohesion;
        const CDatumValues& f = m.datum_friction;
        OutLine(std::to_string(int(m.datum_on)) + ' ' + std::to_string(int(e.on)) + ' ' + elevation(e.datum) + ' ' +
                g(e.change) + ' ' + g(e.cutoff) + ' ' + std::to_string(int(e.cutoff_on)) + ' ' +
                std::to_string(int(c.on)) + ' ' + elevation(c.datum) + ' ' + g(c.change) + ' ' + g(c.cutoff) + ' ' +
                std::to_string(int(c.cutoff_on)) + ' ' + g(c.residual_change) + ' ' + g(c.residual_cutoff) + ' ' +
                std::to_string(int(c.residual_cutoff_on)) + ' ' + std::to_string(int(f.on)) + ' ' +
                elevation(f.datum) + ' ' + g(f.change) + ' ' + g(f.cutoff) + ' ' + std::to_string(int(f.cutoff_on)) +
                ' ' + g(f.residual_change) + ' ' + g(f.residual_cutoff) + ' ' +
                std::to_string(int(f.residual_cutoff_on)));
    }
}

void CModelFileWriter::WriteGroundwaterMaterialProperties() {
    Out("\ngroundwater_material_properties:\n");
    // Every parameter, of the models the material does not use too.
    for (const CMaterialProperties& m : settings_.model_data().materials) OutLine(WholeHydraulicRow(m.GetHydraulic()));
}

// Unlike the other rows, this one names its values as "key: value" pairs. The row starts with a
// blank, which is part of the text.
std::string CModelFileWriter::WholeHydraulicRow(const CHydraulicProperty& h) {
    std::string row = plat::format_c(" gw_mode: %d", h.model);
    // The order of this list is the order in the row, and the keys are written exactly as spelled
    // here.
    const std::pair<const char*, double> values[] = {
        {"condy", h.ratio},
        {"kangle", h.angle},
        {"SK", h.ks},
        {"Fred_A", h.fredlund_a},
        {"Fred_B", h.fredlund_b},
        {"Fred_C", h.fredlund_c},
        {"Van_alpha", h.van_genuchten_alpha},
        {"Van_n", h.van_genuchten_n},
        {"Van_m", h.van_genuchten_m},
        {"Brook_lambda", h.brooks_corey_lambda},
        {"Brook_hb", h.brooks_corey_hb},
        {"Gardner_a", h.gardner_a},
        {"Gardner_n", h.gardner_n},
    };
    for (const auto& [key, value] : values) {
        row += ' ';
        row += key;
        row += ": ";
        AppendTypedRoundTrip(row, value);
    }
    return row + plat::format_c(" Van_m_calculated: %d gw_user_index: %d", h.user_m ? 1 : 0, h.function_index);
}
