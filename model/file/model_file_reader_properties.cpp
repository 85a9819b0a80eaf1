/*
 * Reads the property tables of the model text into the bolt, joint, liner, composite and
 * structural interface records, sets the colours of their entries and of the materials, and hands
 * two kinds of mesh rows to the mesh. Each table follows one pattern: a name line, then a value
 * line that ReadRowValues splits by a string of kinds, after which the count of values decides
 * which fields are set. Values a short row lacks mostly leave the record's field as it was. The
 * program version or the count picks between older and current layouts. The methods share the
 * current line and move forward through the text, so they must be called in the order of the
 * sections.
 */
#include "model/file/model_file_reader.h"

#include <algorithm>
#include <array>
#include <string>

#include "mesh/generator/mesh.h"
#include "model/objects/settings/property_tables.h"
#include "plat/text.h"

namespace {

// The value kinds ('d' whole, 'g' real) of the rows.
constexpr std::string_view kBoltRowTypes = "dggggggggggggddgdgddgddg";
// Letter k stands for the value at position k in ReadJointRows, so the 'd' at 4 is the slip
// criterion and the four at the end are the flags 24 to 27.
constexpr std::string_view kJointRowTypes = "gggdggggggdggggggggggggdddd";
// Before the geosynthetic residual values and the last two flags.
constexpr std::string_view kOldJointRowTypes = "gggdggggggdggggggggggdd";
constexpr std::string_view kLinerRowTypes = "gggdggggddgdggdddggg";
// Before the geotextile: the first nine, then the sliding joint and its strain.
constexpr std::string_view kOldLinerRowTypes = "gggdggggddd";
// These lengths are also the sizes of the local value buffers below; a longer string needs a
// larger buffer as well as a new number here.
static_assert(kBoltRowTypes.size() == 24 && kJointRowTypes.size() == 27 && kOldJointRowTypes.size() == 23 &&
              kLinerRowTypes.size() == 20 && kOldLinerRowTypes.size() == 11);

// For these two types, positions 8, 9, 11, 12 and 18 of a bolt row hold other quantities than for
// the remaining types.
bool UsesSwellexFields(int type) { return type == kBoltSwellex || type == kBoltTieback; }

// The headings of "colors" in the order they are looked for, with the table
// each one's rows go to (the index of its size among the table sizes).
struct ColourHeading {
    // Searched for inside the lower-cased line, so it must be written in lower case.
    const char* word;
    int table;
};
// The first word found in a line wins. ReadColors keeps its marks by the position in this list,
// not by table, and waits for the first five only, so "structurals" has to stay last.
constexpr ColourHeading kColourHeadings[] = {{"materials", 0}, {"joints", 3},     {"bolts", 1},
                                             {"liners", 2},    {"composites", 4}, {"structurals", 5}};

}  // namespace

void CModelFileReader::ReadBoltRows() {
    // Older programs wrote the first 14 values, then 20.
    const std::size_t taken = program_version_ < 5.0 ? 14 : program_version_ < 5.9 ? 20 : 24;
    // Not cleared between bolts: a position may be used only after has() confirms it or after it
    // was given a preset, or a short row would take over values of the bolt before.
    double v[24];
    for (int i = 0; i < TableSize(1); ++i) {
        CBoltProperties& b = bolts_[std::size_t(i)];
        NextSectionLine("a bolt's name");
        b.name = line_;
        NextSectionLine("a bolt row");
        // These two are used below whatever the row's length, so they get their defaults before
        // the row is read over them.
        v[16] = 0;
        v[19] = 1;
        const int n = ReadRowValues(kBoltRowTypes.substr(0, taken), v, "the bolt row");
        // Overrides even a value the row gave: a version 5.02 row of 20 values still ends with
        // constant_install at 0.
        if (program_version_ < 5.037) v[19] = 0;
        // Positions count from 1, so position p is v[p - 1].
        const auto has = [&](int position) { return position <= n; };
        if (has(1)) b.bolt_type = int(v[0]);
        const int type = b.bolt_type;
        const bool swellex = UsesSwellexFields(type);
        // Relies on the order of the type constants: the plain strand cable and each type numbered
        // above it.
        const bool pulled = type >= kBoltPlainStrandCable;
        // Before the constant shear stiffness a Swellex bolt had no pre-tension here.
        bool given18 = has(18);
        // A 14-value Swellex row has no position 18, yet it passes here because v[16] is preset to
        // 0, and so its swellex_pretension becomes 0 instead of keeping the record's value.
        if (program_version_ < 5.04 && type == kBoltSwellex && v[16] == 0) {
            v[17] = 0;
            given18 = true;
        }
        const auto real = [&](int position, double& field) {
            if (has(position)) field = v[position - 1];
        };
        const auto flag = [&](int position, std::uint8_t& field) {
            if (has(position)) field = v[position - 1] != 0 ? 1 : 0;
        };
        real(2, b.diameter);
        real(3, b.modulus);
        real(4, b.tensile_capacity);
        // One position feeds one of three residual capacities; the two that do not match the type
        // keep their values.
        if (type == kBoltEndAnchored || type == kBoltTieback) {
            real(5, b.residual_end_anchored);
        } else if (type == kBoltSwellex) {
            real(5, b.residual_swellex);
        } else {
            real(5, b.residual_fully_bonded);
        }
        real(6, b.pretension);
        real(7, b.spacing);
        real(8, swellex ? b.swellex_bond_strength : b.borehole_diameter);
        real(9, swellex ? b.shear_stiffness : b.cable_diameter);
        real(10, b.cable_modulus);
        real(11, swellex ? b.swellex_capacity : b.cable_peak);
        real(12, swellex ? b.tributary_area : b.water_cement_ratio);
        real(13, b.cable_spacing);
        flag(14, b.face_plates);
        if (pulled) {
            flag(15, b.pull_force_on);
            real(16, b.pull_force);
            flag(19, b.swellex_bilinear_off);
        }
        // The preset switches are stored whatever the row's length.
        b.cable_shear_stiffness_on = v[16] != 0 ? 1 : 0;
        if (given18) {
            if (type == kBoltPlainStrandCable) b.cable_shear_stiffness = v[17];
            if (swellex) b.swellex_pretension = v[17];
        }
        b.constant_install = v[19] != 0 ? 1 : 0;
        real(21, b.tieback_bond_strength);
        flag(22, b.bond_length_by_percentage);
        if (has(23)) b.bond_length_percentage = int(v[22]);
        real(24, b.bond_length);
        // The bulge rows that follow switch a cable's bulges on.
        if (type == kBoltPlainStrandCable) b.bulges_on = 0;
    }
}

// The row is first read with the current layout just to learn its count, and the count, not the
// program version, then decides how the values are placed.
void CModelFileReader::ReadJointRows() {
    double v[27];
    for (int i = 0; i < TableSize(3); ++i) {
        CJointProperties& j = joints_[std::size_t(i)];
        NextSectionLine("a joint's name");
        j.name = line_;
        NextSectionLine("a joint row");
        int n = ReadRowValues(kJointRowTypes, v, "the joint row");
        switch (n) {
        case 27:
        case 11: break;
        case 23: {
            // The older layout: the residual geosynthetic values are the peak ones.
            double old[23];
            // Read again with the older kinds, because from position 15 on the values stand two
            // places earlier than in the current layout.
            ReadRowValues(kOldJointRowTypes, old, "the joint row");
            std::copy(old, old + 14, v);
            v[14] = old[11];
            v[15] = old[12];
            // Values 15 to 23 move to positions 17 to 25, behind the two copied residuals: 14 + 2
            // + 9 gives the 25 set next.
            std::copy(old + 14, old + 23, v + 16);
            n = 25;
            break;
        }
        // Rows of 25 or 26 values are padded to 27 with the missing flags off, which clears those
        // flags in the record.
        case 25: v[25] = 0; [[fallthrough]];
        case 26:
            v[26] = 0;
            n = 27;
            break;
        default:
            FailAtLine(plat::format_c("expected a joint row of 11, 23, 25, 26 or 27 values, found %d values", n));
        }
        const int given = n;
        const auto real = [&](int position, double& field) {
            if (position <= given) field = v[position - 1];
        };
        // The switches count only as exactly 1.
        const auto flag = [&](int position, std::uint8_t& field) {
            // A 2 therefore switches a joint flag off, while in bolt and liner rows anything but 0
            // switches it on.
            if (position <= given) field = v[position - 1] == 1 ? 1 : 0;
        };
        real(1, j.normal_stiffness);
        real(2, j.shear_stiffness);
        if (given >= 4) j.slip_criterion = int(v[3]);
        real(5, j.tensile_strength);
        real(6, j.cohesion);
        real(7, j.friction);
        real(8, j.jcs);
        real(9, j.jrc);
        real(10, j.residual_friction);
        flag(11, j.initial_deformation);
        real(12, j.geo_peak_adhesion);
        real(13, j.geo_peak_friction);
        real(14, j.geo_tensile_strength);
        real(15, j.geo_residual_adhesion);
        real(16, j.geo_residual_friction);
        real(17, j.duncan_cohesion);
        real(18, j.duncan_friction);
        real(19, j.duncan_tensile_strength);
        real(20, j.duncan_failure_ratio);
        real(21, j.duncan_exponent);
        real(22, j.duncan_atmospheric_pressure);
        real(23, j.additional_pressure);
        flag(24, j.additional_pressure_on);
        flag(25, j.groundwater_pressure);
        flag(26, j.strength_reduction);
        flag(27, j.liner_side_only);
    }
}

void CModelFileReader::ReadLinerRows() {
    // Here the version picks the layout: from position 10 on, the same position means different
    // fields in the two.
    const bool current = program_version_ >= 5.9;
    double v[20];
    for (int i = 0; i < TableSize(2); ++i) {
        CLinerProperties& l = liners_[std::size_t(i)];
        NextSectionLine("a liner's name");
        l.name = line_;
        NextSectionLine("a liner row");
        const int n = ReadRowValues(current ? kLinerRowTypes : kOldLinerRowTypes, v, "the liner row");
        const auto real = [&](int position, double& field) {
            if (position <= n) field = v[position - 1];
        };
        const auto whole = [&](int position, int& field) {
            if (position <= n) field = int(v[position - 1]);
        };
        const auto flag = [&](int position, std::uint8_t& field) {
            if (position <= n) field = v[position - 1] != 0 ? 1 : 0;
        };
        real(1, l.thickness);
        real(2, l.youngs_modulus);
        real(3, l.poisson);
        whole(4, l.material_type);
        real(5, l.peak_compressive);
        real(6, l.residual_compressive);
        real(7, l.peak_tensile);
        real(8, l.residual_tensile);
        whole(9, l.formulation);
        if (current) {
            flag(10, l.include_unit_weight);
            real(11, l.unit_weight);
            flag(12, l.by_thickness);
            real(13, l.area);
            real(14, l.moment_of_inertia);
            flag(15, l.sliding_gap);
            whole(16, l.sliding_gap_strain);
            whole(17, l.liner_type);
            real(18, l.geo_modulus);
            real(19, l.geo_peak_tensile);
            real(20, l.geo_residual_tensile);
            continue;
        }
        // The sliding joint and its strain stand at 10 and 11 here, but at 15 and 16 in the
        // current layout.
        flag(10, l.sliding_gap);
        whole(11, l.sliding_gap_strain);
        // Eight values mean that the row ends before the formulation.
        if (n == 8) l.formulation = CLinerProperties::kBernoulli;
        // Before 5.047 the switch is turned off even when the row set it; the strain at position
        // 11 is kept.
        if (n == 9 || program_version_ < 5.047) l.sliding_gap = 0;
    }
}

// The headings may come in a free order, and an empty table still needs its heading, since only a
// heading sets the mark the loop waits for.
void CModelFileReader::ReadColors() {
    bool read[std::size(kColourHeadings)] = {};
    const auto colour_of = [&](int table, int i) -> plat::Colour* {
        switch (table) {
        case 0: return &materials_[std::size_t(i)].colour;
        case 1: return &bolts_[std::size_t(i)].colour;
        case 2: return &liners_[std::size_t(i)].colour;
        case 3: return &joints_[std::size_t(i)].colour;
        case 4: return &composites_[std::size_t(i)].colour;
        default: return &structurals_[std::size_t(i)].colour;
        }
    };
    // Structural colours are read when their heading comes first.
    while (!(read[0] && read[1] && read[2] && read[3] && read[4])) {
        NextSectionLine("a colour heading");
        const std::string lower = plat::lower_ascii(line_);
        int heading = 0;
        while (heading < int(std::size(kColourHeadings)) &&
               lower.find(kColourHeadings[heading].word) == std::string::npos)
            ++heading;
        if (heading == int(std::size(kColourHeadings)))
            Fail("a colour heading (materials, joints, bolts, liners, composites or structurals)", line_);
        const int table = kColourHeadings[heading].table;
        // Rows belong to the entries in order; the number that opens a row is not used to find its
        // entry.
        for (int i = 0; i < TableSize(table); ++i) {
            NextSectionLine(std::string("a colour row of the ") + kColourHeadings[heading].word);
            double v[4];
            // Leading zeros are decimal: "010" is ten.
            if (ReadRowValues("dddd", v, "the colour row") < 4)
                Fail("a colour row \"number red green blue\"", line_);
            // Checked before the bytes are packed, as a value above 255 would run into the next
            // colour's bits.
            if (std::any_of(v + 1, v + 4, [](double c) { return c < 0 || c > 255; }))
                Fail("colour values from 0 to 255", line_);
            // The file holds plain colours: the record's own colour, or else
            // the entry's palette colour, keeps its palette mark.
            const plat::Colour rgb = plat::Colour(v[1]) | plat::Colour(v[2]) << 8 | plat::Colour(v[3]) << 16;
            // Red is the lowest byte: 255 128 0 packs to 255 + 128 * 256 = 33023.
            plat::Colour& colour = *colour_of(table, i);
            const plat::Colour palette = DefaultColour(table, i);
            if (PlainColour(colour) != rgb) colour = PlainColour(palette) == rgb ? palette : rgb;
        }
        read[heading] = true;
    }
}

// A row holds the type, the first joint, four liners, four stage delays and the second joint.
void CModelFileReader::ReadCompositeRecords(bool structural) {
    std::vector<CCompositeProperty>& table = structural ? structurals_ : composites_;
    double v[11];
    for (int i = 0; i < TableSize(structural ? 5 : 4); ++i) {
        CCompositeProperty& c = table[std::size_t(i)];
        NextSectionLine(structural ? "a structural interface's name" : "a composite liner's name");
        c.SetName(line_);
        NextSectionLine(structural ? "a structural interface row" : "a composite liner row");
        const int n = ReadRowValues("ddddddddddd", v, structural ? "the structural interface row" : "the composite liner row");
        if (n > 1) c.SetJointPropertyIndex(0, int(v[1]));
        // The offsets 2, 6 and 10 leave four places for each group, so kMaxLiners cannot grow past
        // four without a new row layout.
        for (int k = 0; k < CCompositeProperty::kMaxLiners; ++k) {
            if (2 + k < n) c.SetLinerPropertyIndex(k, int(v[2 + k]));
            if (6 + k < n) c.SetLinerStageDelay(k, int(v[6 + k]));
        }
        if (n > 10) c.SetJointPropertyIndex(1, int(v[10]));
        // The type last: setting it resets the selection. A structural
        // interface is always of its own type.
        if (structural) {
            c.SetCompositeType(CCompositeProperty::kTypeStructuralInterface);
        } else if (n > 0) {
            c.SetCompositeType(int(v[0]));
        }
    }
}

void CModelFileReader::ReadCompositeBeamRows(QXMesh& mesh) {
    // Composite liners need the mesh they lie on.
    if (mesh.GetNodeCount() == 0) return;
    NextSectionLine("the composite beam count");
    int count = 0;
    // Trailing blanks are cut first; on a blank line npos + 1 wraps to 0 and leaves an empty text.
    if (!ParseWholeInt(std::string_view(line_).substr(0, line_.find_last_not_of(" \t") + 1), count) || count < 0)
        Fail("the composite beam count", line_);
    const int stages = analysis_.stage_count;
    // Nine fixed numbers and one mark per stage: three stages make 12 letters.
    const std::string types(std::size_t(9 + stages), 'd');
    std::vector<double> v(types.size());
    std::array<std::uint8_t, kStageSlotCount> presence{};
    for (int r = 0; r < count; ++r) {
        NextSectionLine("a composite beam row");
        const int n = ReadRowValues(types, v.data(), "the composite beam row");
        if (n < 9) Fail("a composite beam row of nine numbers and one per stage", line_);
        // Stages past those given are as the last one given.
        std::uint8_t mark = 0;
        // Marks 1 0 1 fill the slots as 1 0 1 1 1 and so on; a row without marks leaves all slots
        // 0.
        for (int s = 0; s < kStageSlotCount; ++s) {
            if (9 + s < n) mark = v[std::size_t(9 + s)] != 0 ? 1 : 0;
            presence[std::size_t(s)] = mark;
        }
        const auto at = [&](int k) { return int(v[std::size_t(k)]); };
        if (mesh.AddLinerRecord(at(0), at(1), at(2), presence.data(), at(3), {at(4), at(5), at(6), at(7)}, at(8)) < 0)
            Fail("a composite beam row on two nodes of the mesh with a liner property of 1 to 40", line_);
    }
}

void CModelFileReader::ReadStructuralJointRows(QXMesh& mesh) {
    NextSectionLine("the structural joint count");
    int count = 0;
    if (!ParseWholeInt(std::string_view(line_).substr(0, line_.find_last_not_of(" \t") + 1), count) || count < 0)
        Fail("the structural joint count", line_);
    std::vector<int> rows;
    double v[5];
    for (int r = 0; r < count; ++r) {
        NextSectionLine("a structural joint row");
        if (ReadRowValues("ddddd", v, "the structural joint row") < 5)
            Fail("a structural joint row of five numbers", line_);
        // The joints lie end to end, five numbers each, and go to the mesh in a single call once
        // all rows are read.
        for (const double value : v) rows.push_back(int(value));
    }
    mesh.ReadStructuralJoints(rows);
}
