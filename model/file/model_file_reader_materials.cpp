/*
 * Fills the material table from its sections: property rows, piezometric lines, own field stress,
 * stage factors, load split, datum and hydraulic values. ReadMaterialIndexing must come first,
 * since the other methods loop over the size it stores for table 0. Sections with data per stage
 * also need analysis_.stage_count. Each section adds to the same entries of materials_ or
 * material_loading_, matched by their order in the file and not by a number in the row. A value
 * the row does not reach leaves its field alone, except where a method supplies a default.
 */
#include "model/file/model_file_reader.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "model/file/model_file_rows.h"
#include "plat/text.h"

namespace {

// The value kinds of a material row ('d' whole, 'g' real): 73 values.
constexpr std::string_view kMaterialRowTypes =
    "dgdggggggggggddggggggggggggggggggdggddggggggggdggggggggggggggdggdggdgddgd";
// ReadMaterialRows sizes its buffer with the same number, written out by hand. A longer string
// needs a larger buffer there, and a letter put in the middle shifts the positions after it.
static_assert(kMaterialRowTypes.size() == 73);

// The factors that follow the three leading numbers of a stage factor row. Both the buffer and the
// type string of ReadMaterialStageFactorRows are built from this number, which keeps them in step.
constexpr int kStageFactorValues = 68;
constexpr int kMaxPiezoNumber = 20;

// The datum row: 22 values.
constexpr std::string_view kDatumRowTypes = "ddgggddgggdggddgggdggd";
// The buffer in ReadDatumMaterialRows has this length too, so the two must change together.
static_assert(kDatumRowTypes.size() == 22);

}  // namespace

void CModelFileReader::ReadMaterialIndexing() {
    NextSectionLine("the six table sizes");
    double v[6];
    const int n = ReadRowValues("dddddd", v, "the table sizes");
    // The reader's tables hold no more rows than these.
    const int limits[] = {kMaterialEntries, kTableEntries, kTableEntries, kTableEntries, kTableEntries, kTableEntries};
    // All sizes are checked before the loop below stores the first, so a bad one does not leave
    // the table sizes half replaced. A short row leaves the remaining sizes as they were.
    for (int k = 0; k < n; ++k) {
        if (v[k] < 0 || v[k] > limits[k])
            Fail(plat::format_c("a table size from 0 to %d as value %d of the table sizes", limits[k], k + 1),
                 plat::format_c("%d", int(v[k])));
    }
    for (int k = 0; k < n; ++k) model_.table_sizes[std::size_t(k)] = int(v[k]);
}

void CModelFileReader::ReadMaterialRows() {
    double v[73];
    for (int i = 0; i < TableSize(0); ++i) {
        CMaterialProperties& m = materials_[std::size_t(i)];
        NextSectionLine("a material's name");
        m.name = line_;
        NextSectionLine("a material row");
        // Older rows stop short; these hold unless the row gives them.
        v[61] = 0;
        v[64] = 0;
        // The presets are written again for each material because v is shared by all rows. Set
        // once before the loop, they would be lost to the first full row, and a later short row
        // would inherit that row's switches.
        v[69] = v[70] = v[72] = 1;
        const int n = ReadRowValues(kMaterialRowTypes, v, "the material row");
        // Positions count from 1, so position 2 is v[1]. A position past the end of the row leaves
        // the field untouched; otherwise the value is converted to the field's own type, whole or
        // real.
        const auto at = [&](int position, auto& field) {
            if (position <= n) field = static_cast<std::remove_reference_t<decltype(field)>>(v[position - 1]);
        };
        // Any value but 0 switches the field on, and it is stored as exactly 1.
        const auto flag = [&](int position, std::uint8_t& field) {
            if (position <= n) field = v[position - 1] != 0 ? 1 : 0;
        };
        // For values that go in through a setter of the material instead of straight into a field;
        // the rule for short rows is the same.
        const auto with = [&](int position, void (CMaterialProperties::*set)(double)) {
            if (position <= n) (m.*set)(v[position - 1]);
        };
        at(1, m.initial_loading);
        at(2, m.unit_weight);
        at(3, m.elastic_type);
        at(4, m.youngs_modulus);
        at(5, m.shear_modulus);
        at(6, m.poisson);
        at(7, m.anisotropy_angle);
        at(8, m.e1);
        at(9, m.e2);
        at(10, m.ez);
        at(11, m.nu12);
        at(12, m.nu1z);
        at(13, m.nu2z);
        at(14, m.material_type);
        at(15, m.failure_criterion);
        at(16, m.tensile_strength);
        at(17, m.dilation);
        at(18, m.peak_friction);
        at(19, m.residual_friction);
        at(20, m.peak_cohesion);
        at(21, m.residual_cohesion);
        at(22, m.hb_ucs);
        at(23, m.hb_dilation);
        at(24, m.hb_m);
        at(25, m.hb_residual_m);
        at(26, m.hb_s);
        at(27, m.hb_residual_s);
        at(28, m.dp_q);
        at(29, m.dp_residual_q);
        at(30, m.dp_tensile_strength);
        at(31, m.dp_k);
        at(32, m.dp_residual_k);
        at(33, m.dp_dilation);
        flag(34, m.use_grid_values);
        at(35, m.hu);
        at(36, m.porosity);
        at(37, m.staged_piezo);
        flag(38, m.stage_factors_on);
        at(39, m.ghb_ucs);
        at(40, m.ghb_dilation);
        at(41, m.ghb_mb);
        at(42, m.ghb_residual_mb);
        at(43, m.ghb_s);
        at(44, m.ghb_residual_s);
        at(45, m.ghb_a);
        at(46, m.ghb_residual_a);
        // Value 47 is a constant.
        with(48, &CMaterialProperties::SetCamClayGamma);
        with(49, &CMaterialProperties::SetCamClayKappa);
        with(50, &CMaterialProperties::SetCriticalStateSlope);
        with(51, &CMaterialProperties::SetCamClayN);
        with(52, &CMaterialProperties::SetCamClayLambda);
        at(53, m.dc_modulus_number);
        at(54, m.dc_bulk_modulus_number);
        at(55, m.dc_poisson);
        at(56, m.dc_modulus_exponent);
        at(57, m.dc_bulk_modulus_exponent);
        at(58, m.dc_atmospheric_pressure);
        at(59, m.dc_failure_ratio);
        at(60, m.dc_unloading_modulus_number);
        with(61, &CMaterialProperties::SetPreconsolidationStress);
        // Position 62 is left out of this list, as are 65, 70, 71 and 73. They are the five
        // switches with presets, stored below from v[61], v[64], v[69], v[70] and v[72].
        at(63, m.unsaturated_friction);
        at(64, m.air_entry_value);
        at(66, m.cam_clay_n);
        at(67, m.further_pressure);
        at(68, m.hu_type);
        at(69, m.ru);
        at(72, m.ocr);
        // The switches the presets give are stored whatever the length.
        m.hydraulic_stage_factors_on = v[61] > 0 ? 1 : 0;
        m.cam_clay_poisson_given = v[64] > 0 ? 1 : 0;
        m.cam_clay_n_given = v[69] > 0 ? 1 : 0;
        m.cam_clay_ocr_given = v[70] > 0 ? 1 : 0;
        m.dc_variable_poisson = v[72] > 0 ? 1 : 0;
        const auto no_piezo_lines = [&] {
            // Clears every stage slot, not just those of the stages in this analysis.
            for (int s = 0; s < kStageSlotCount; ++s) m.SetStagePiezoNumber(s, 0);
        };
        // The number of values tells which layout the row has, and a shorter layout falls through
        // to the defaults of the longer ones. A row of 27 gets the dp_ defaults, then the grid
        // switch off and hu = 1, then ru = 0, hu_type = 0 and no piezometric lines; a row of 35
        // gets only the last group. Lengths without a case keep what the row and the presets gave.
        switch (n) {
        case 27:
            m.dp_q = m.dp_residual_q = 0.5;
            m.dp_tensile_strength = 0.0;
            m.dp_k = m.dp_residual_k = 3.0;
            m.dp_dilation = 0.0;
            [[fallthrough]];
        case 33:
            m.use_grid_values = 0;
            m.hu = 1.0;
            [[fallthrough]];
        case 35:
            m.ru = 0.0;
            m.hu_type = 0;
            no_piezo_lines();
            break;
        // Unlike a row of 35, this one leaves hu_type and the piezometric lines as they were.
        case 36: m.ru = 0.0; break;
        // Such a row ends just before value 70, so the presets have switched both on above; here
        // they go off again.
        case 69: m.cam_clay_n_given = m.cam_clay_ocr_given = 0; break;
        case 72: m.dc_variable_poisson = 1; break;
        default: break;
        }
    }
}

void CModelFileReader::ReadMaterialPiezoRows() {
    const int stages = analysis_.stage_count;
    std::vector<double> v(static_cast<std::size_t>(stages));
    const std::string types(std::size_t(stages), 'd');
    for (int i = 0; i < TableSize(0); ++i) {
        NextSectionLine("a material's piezometric lines");
        // One row per material with one number per stage. A short row leaves the later stages with
        // the numbers they had.
        const int n = ReadRowValues(types, v.data(), "the material's piezometric lines");
        for (int s = 0; s < n; ++s) {
            // 0 is allowed: it is the number ReadMaterialRows puts in the stage slots when a row's
            // layout has no piezometric lines.
            if (v[std::size_t(s)] < 0 || v[std::size_t(s)] > kMaxPiezoNumber)
                Fail(plat::format_c("piezometric line numbers from 0 to %d", kMaxPiezoNumber), line_);
            materials_[std::size_t(i)].SetStagePiezoNumber(s, int(v[std::size_t(s)]));
        }
    }
}

void CModelFileReader::ReadAdvancedMaterialRows() {
    double v[11];
    for (int i = 0; i < TableSize(0); ++i) {
        NextSectionLine("a material's own field stress");
        const int n = ReadRowValues("dgggggggggg", v, "the material's own field stress");
        // The stresses are kept outside the material, in a loading record with the same index.
        CFileLoadingRecord& r = material_loading_[std::size_t(i)];
        // The same order as in the field stress row of the whole model, but here value 0 is a
        // switch, stored separately, and so has no target.
        double* const targets[] = {nullptr,
                                   &r.constant.sigma1,
                                   &r.constant.sigma3,
                                   &r.constant.sigma_z,
                                   &r.constant.angle,
                                   &r.gravity.ground_elevation,
                                   &r.gravity.unit_weight,
                                   &r.gravity.ratio_in_plane,
                                   &r.gravity.ratio_out_of_plane,
                                   &r.gravity.locked_in_in_plane,
                                   &r.gravity.locked_in_out_of_plane};
        if (n > 0) r.custom_field_stress = v[0] > 0 ? 1 : 0;
        for (int k = 1; k < n; ++k) *targets[k] = v[k];
    }
}

void CModelFileReader::ReadMaterialStageFactorRows() {
    double v[3 + kStageFactorValues];
    const std::string types = "ddd" + std::string(kStageFactorValues, 'g');
    for (int i = 0; i < TableSize(0); ++i) {
        CMaterialProperties& m = materials_[std::size_t(i)];
        NextSectionLine("a material's staged properties switch");
        // A blank line gives a count of 0 and leaves the switch as it was, for instance as value
        // 38 of the material row set it. The stage rows follow whether the switch is on or off, so
        // they must be read in either case.
        if (ReadRowValues("d", v, "the staged properties switch") == 1) m.stage_factors_on = v[0] > 0 ? 1 : 0;
        for (int s = 0; s < analysis_.stage_count; ++s) {
            NextSectionLine("a material's stage factor row");
            const int n = ReadRowValues(types, v, "the material's stage factor row");
            CMaterialStageFactors& f = m.stage_factors[std::size_t(s)];
            // The material and stage numbers: the rows come in order.
            if (n > 2) f.marked = v[2] > 0 ? 1 : 0;
            // Two counters move together: at walks the row from its first factor, and k walks the
            // factor numbers of each run, both ends included. A first run from 2 to 4 would take
            // v[3], v[4] and v[5]. Once at reaches n, the remaining runs take nothing and their
            // factors stay unchanged.
            int at = 3;
            for (const auto& run : model_file_rows::kStageFactorRuns) {
                for (int k = run[0]; k <= run[1] && at < n; ++k, ++at) f.Factor(k) = v[at];
            }
        }
    }
}

void CModelFileReader::ReadGroundwaterStageFactorRows() {
    // The buffer and the type string both follow this count, so ReadRowValues cannot write past
    // the end of v.
    constexpr int kFactors = CHydraulicStageFactors::kCount;
    double v[3 + kFactors];
    const std::string types = "ddd" + std::string(kFactors, 'g');
    for (int i = 0; i < TableSize(0); ++i) {
        CMaterialProperties& m = materials_[std::size_t(i)];
        NextSectionLine("a material's staged hydraulic switch");
        // This switch may already have been set from value 62 of the material row; a value here
        // replaces it, and a blank line keeps it.
        if (ReadRowValues("d", v, "the staged hydraulic switch") == 1)
            m.hydraulic_stage_factors_on = v[0] > 0 ? 1 : 0;
        for (int s = 0; s < analysis_.stage_count; ++s) {
            NextSectionLine("a material's hydraulic stage factor row");
            const int n = ReadRowValues(types, v, "the material's hydraulic stage factor row");
            CHydraulicStageFactors& f = m.hydraulic_stage_factors[std::size_t(s)];
            if (n > 2) f.active = v[2] > 0 ? 1 : 0;
            // Three numbers lead the row here too, so v[3] is factor 0.
            for (int k = 3; k < n; ++k) f.factors[std::size_t(k - 3)] = v[k];
        }
    }
}

void CModelFileReader::ReadLoadSplitFactorRows() {
    double v[4];
    for (int i = 0; i < TableSize(0); ++i) {
        CMaterialProperties& m = materials_[std::size_t(i)];
        NextSectionLine("a material's load split switches");
        const int n = ReadRowValues("ddd", v, "the load split switches");
        if (n > 0) m.load_split_on = v[0] != 0 ? 1 : 0;
        // A line with the main switch alone stands for both parts, so body forces and element
        // stresses go on together. With two values the element stresses keep their setting.
        if (n == 1) m.load_split_body_forces = m.load_split_element_stresses = 1;
        if (n > 1) m.load_split_body_forces = v[1] != 0 ? 1 : 0;
        if (n > 2) m.load_split_element_stresses = v[2] != 0 ? 1 : 0;
        for (int s = 0; s < analysis_.stage_count; ++s) {
            NextSectionLine("a material's load split row");
            const int k = ReadRowValues("dddg", v, "the material's load split row");
            CMaterialLoadSplit& split = m.load_split[std::size_t(s)];
            // The first two numbers of the row are not used; the loops already fix the material
            // and the stage.
            if (k > 2) split.behaviour = int(v[2]);
            if (k > 3) split.factor = v[3];
            // No behaviour adds nothing.
            if (k > 2 && split.behaviour == 0) {
                // This replaces a factor the row may have given: "1 2 0 0.5" ends as kAdd with
                // 0.0, not 0.5.
                split.behaviour = CMaterialLoadSplit::kAdd;
                split.factor = 0.0;
            }
        }
    }
}

void CModelFileReader::ReadDatumMaterialRows() {
    double v[22];
    for (int i = 0; i < TableSize(0); ++i) {
        CMaterialProperties& m = materials_[std::size_t(i)];
        NextSectionLine("a material's datum values");
        const int n = ReadRowValues(kDatumRowTypes, v, "the material's datum values");
        // Positions count from 1, as in ReadMaterialRows, and a row that stops early leaves the
        // remaining fields alone.
        const auto real = [&](int position, double& field) {
            if (position <= n) field = v[position - 1];
        };
        const auto flag = [&](int position, std::uint8_t& field) {
            if (position <= n) field = v[position - 1] != 0 ? 1 : 0;
        };
        // One switch for the whole material, then three groups in the order modulus, cohesion and
        // friction. The modulus has no residual values, so its group takes five positions and the
        // other two take eight and eight, from 7 and from 15.
        flag(1, m.datum_on);
        flag(2, m.datum_modulus.on);
        real(3, m.datum_modulus.datum);
        real(4, m.datum_modulus.change);
        real(5, m.datum_modulus.cutoff);
        flag(6, m.datum_modulus.cutoff_on);
        flag(7, m.datum_cohesion.on);
        real(8, m.datum_cohesion.datum);
        real(9, m.datum_cohesion.change);
        real(10, m.datum_cohesion.cutoff);
        flag(11, m.datum_cohesion.cutoff_on);
        real(12, m.datum_cohesion.residual_change);
        real(13, m.datum_cohesion.residual_cutoff);
        flag(14, m.datum_cohesion.residual_cutoff_on);
        flag(15, m.datum_friction.on);
        real(16, m.datum_friction.datum);
        real(17, m.datum_friction.change);
        real(18, m.datum_friction.cutoff);
        flag(19, m.datum_friction.cutoff_on);
        real(20, m.datum_friction.residual_change);
        real(21, m.datum_friction.residual_cutoff);
        flag(22, m.datum_friction.residual_cutoff_on);
    }
}

void CModelFileReader::ReadGroundwaterMaterialProperties() {
    for (int i = 0; i < TableSize(0); ++i) {
        NextSectionLine("a material's hydraulic properties");
        CHydraulicProperty& h = materials_[std::size_t(i)].GetHydraulic();
        // Values are collected in a copy and stored at the end, so a line that fails halfway
        // leaves the material's properties as they were.
        CHydraulicProperty read = h;
        bool any = false;
        std::string_view value;
        // A key that is absent leaves its field alone and is no error, but a key with an
        // unreadable value stops the read. any records that at least one key was found, which is
        // what marks the line as a material's.
        const auto real = [&](const char* key, double& field) {
            if (!GetValueAfterKey(key, line_, value)) return;
            if (!ParseWholeDouble(value, field)) Fail(std::string("a finite number after \"") + key + "\"", value);
            any = true;
        };
        const auto whole = [&](const char* key, int& field) {
            if (!GetValueAfterKey(key, line_, value)) return;
            if (!ParseWholeInt(value, field)) Fail(std::string("a whole number after \"") + key + "\"", value);
            any = true;
        };
        // whole() fills an int, so the switch passes through this local. Starting from the present
        // setting keeps it when the key is absent.
        int user_m = read.user_m ? 1 : 0;
        whole("gw_mode:", read.model);
        real("condy:", read.ratio);
        real("kangle:", read.angle);
        real("SK:", read.ks);
        real("Fred_A:", read.fredlund_a);
        real("Fred_B:", read.fredlund_b);
        real("Fred_C:", read.fredlund_c);
        real("Van_alpha:", read.van_genuchten_alpha);
        real("Van_n:", read.van_genuchten_n);
        real("Van_m:", read.van_genuchten_m);
        whole("Van_m_calculated:", user_m);
        real("Brook_lambda:", read.brooks_corey_lambda);
        real("Brook_hb:", read.brooks_corey_hb);
        real("Gardner_a:", read.gardner_a);
        // Older files spelled it so.
        real("Garnder_n:", read.gardner_n);
        // Both spellings fill the same field; if a line has both, this one is read last and wins.
        real("Gardner_n:", read.gardner_n);
        const bool before_index = any;
        whole("gw_user_index:", read.function_index);
        if (!before_index && !any) {
            // Not a material's line: the rest keep their defaults.
            lines_.PutBack(line_);
            // Since the line was put back, the next call of lines_.Next returns it again, and the
            // section that follows does not lose its first line.
            return;
        }
        read.user_m = user_m != 0;
        h = read;
    }
}
