/*
 * Converts values given in Metric MPa units into the system a GKT_Units holds, and prints the
 * factors as text tables. The from_metric_ methods pass their factors to one of two helpers:
 * lengths and their powers need one imperial factor, while force-based quantities need one per
 * system. Both helpers end in RoundToDecimals and give the invalid value for an unknown system.
 * The to_standard_ methods stay within one system and bring its small units to m or ft. The tables
 * are built by converting 1.0 through the same methods, so a printed factor is the one used in
 * computation.
 */
#include "framework/core/unit_conversions.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <memory>

#include "framework/core/formatting.h"
#include "framework/core/info_document.h"
#include "framework/core/units.h"

using namespace unit_factors;

namespace {

// The answer for an unknown system or kind. It is an ordinary finite number, so arithmetic on it
// goes on without a sign of failure: compare a result with it before using it further.
constexpr double kInvalid = std::numeric_limits<double>::max();

// Exact powers for 0 to 7 decimals; RoundToDecimals calls std::pow from 8 on.
constexpr double kPowersOfTen[8] = {1.0, 10.0, 100.0, 1000.0, 10000.0, 100000.0, 1000000.0, 10000000.0};

using LabelOf = std::string (GKT_Units::*)(int) const;
using ConvertOf = double (GKT_Units::*)(double, int) const;

// Pairs the label and the conversion of one quantity, so that a table cell cannot show the factor
// of one and the unit of another.
struct UnitRow {
    LabelOf label;
    ConvertOf convert;
};

// The order here is the row order of every table. The row count is taken from this array, so a new
// quantity needs only a new entry.
const UnitRow kUnitRows[] = {
    {&GKT_Units::very_small_area_label, &GKT_Units::from_metric_very_small_area},
    {&GKT_Units::very_small_length_label, &GKT_Units::from_metric_very_small_length},
    {&GKT_Units::small_length_label, &GKT_Units::from_metric_small_length},
    {&GKT_Units::length_label, &GKT_Units::from_metric_length},
    {&GKT_Units::volume_label, &GKT_Units::from_metric_volume},
    {&GKT_Units::area_label, &GKT_Units::from_metric_area},
    {&GKT_Units::force_label, &GKT_Units::from_metric_force},
    {&GKT_Units::weight_label, &GKT_Units::from_metric_weight},
    {&GKT_Units::pressure_label, &GKT_Units::from_metric_pressure},
    {&GKT_Units::shear_strength_label, &GKT_Units::from_metric_shear_strength},
    {&GKT_Units::bond_strength_label, &GKT_Units::from_metric_bond_strength},
    {&GKT_Units::joint_stiffness_label, &GKT_Units::from_metric_joint_stiffness},
    {&GKT_Units::unit_weight_label, &GKT_Units::from_metric_unit_weight},
    {&GKT_Units::flux_label, &GKT_Units::from_metric_flux},
    {&GKT_Units::one_over_length_label, &GKT_Units::from_metric_one_over_length},
    {&GKT_Units::moment_of_inertia_label, &GKT_Units::from_metric_moment_of_inertia},
    {&GKT_Units::stiffness_label, &GKT_Units::from_metric_stiffness},
};

// A column index outside the offered list gets the invalid code 0: empty
// labels and the invalid value, never a read past the list.
int offered_system(int column) {
    return column >= 0 && column < kOfferedUnitSystemCount ? kOfferedUnitSystems[column] : 0;
}

}  // namespace

// Adding 0.5 before floor sends ties upward, also for negative values: with 0 decimals 2.5 gives 3
// but -2.5 gives -2. With 2 decimals 3.28084 becomes 328.084, then 328, then 3.28.
double RoundToDecimals(double value, int decimals) {
    if (decimals < 0) return value;
    // For a huge count of decimals the power is infinite, and the product is then infinite or, for
    // a zero value, not a number. The finite check below catches both and returns the value as it
    // came.
    const double p = decimals < 8 ? kPowersOfTen[decimals] : std::pow(10.0, decimals);
    const double scaled = value * p;
    // Past the double's range rounding has nothing left to do.
    if (!std::isfinite(scaled)) return value;
    return std::floor(scaled + 0.5) / p;
}

// The constant is pi/4, so a diameter of 2 gives 3.14159. The area is in the square of the
// diameter's unit.
double CircleAreaFromDiameter(double diameter) { return diameter * diameter * 0.7853981633974483; }

// For quantities made of lengths alone, which the three metric systems share. Validity has to be
// tested first, because is_metric() is false for an unknown code too and the value would be scaled
// as imperial. A metric value comes back unrounded whatever decimals says: 1.23456 with 2 decimals
// stays 1.23456 in metric.
double GKT_Units::scale_if_imperial(double value, int decimals, double factor) const {
    if (!is_valid()) return kInvalid;
    if (is_metric()) return value;
    return RoundToDecimals(value * factor, decimals);
}

// The factors come in the order kPa, tonnes, tons, ksf, ksi, psf, psi, not in the order of the
// codes. All are doubles, so two swapped arguments would still compile. There is no factor for
// MPa, the system converted from.
double GKT_Units::scale_by_system(double value, int decimals, double f8, double f1, double f3, double f4,
                                  double f5, double f6, double f7) const {
    double factor = 0.0;
    switch (system_) {
        // Returns before the rounding, so decimals has no effect in the source system.
        case kUnitsMetricMPa: return value;
        case kUnitsMetricKPa: factor = f8; break;
        case kUnitsMetricTonnes: factor = f1; break;
        case kUnitsImperialTons: factor = f3; break;
        case kUnitsImperialKsf: factor = f4; break;
        case kUnitsImperialKsi: factor = f5; break;
        case kUnitsImperialPsf: factor = f6; break;
        case kUnitsImperialPsi: factor = f7; break;
        default: return kInvalid;
    }
    return RoundToDecimals(value * factor, decimals);
}

double GKT_Units::from_metric_very_small_length(double value, int decimals) const {
    return scale_if_imperial(value, decimals, kInPerMm);
}

double GKT_Units::from_metric_small_length(double value, int decimals) const {
    return scale_if_imperial(value, decimals, kInPerCm);
}

double GKT_Units::from_metric_length(double value, int decimals) const {
    return scale_if_imperial(value, decimals, kFtPerM);
}

// Time is in seconds in every system, so a length per time scales like a length.
double GKT_Units::from_metric_flux(double value, int decimals) const {
    return scale_if_imperial(value, decimals, kFtPerM);
}

// A reciprocal scales the other way round: 1 per m is 0.3048 per ft.
double GKT_Units::from_metric_one_over_length(double value, int decimals) const {
    return scale_if_imperial(value, decimals, kOneOverFtPerOneOverM);
}

double GKT_Units::from_metric_very_small_area(double value, int decimals) const {
    return scale_if_imperial(value, decimals, kIn2PerMm2);
}

double GKT_Units::from_metric_area(double value, int decimals) const {
    return scale_if_imperial(value, decimals, kFt2PerM2);
}

double GKT_Units::from_metric_volume(double value, int decimals) const {
    return scale_if_imperial(value, decimals, kFt3PerM3);
}

double GKT_Units::from_metric_moment_of_inertia(double value, int decimals) const {
    return scale_if_imperial(value, decimals, kFt4PerM4);
}

// The ksf and ksi systems both count force in kips, and psf and psi both in lbs, hence the
// repeated arguments. 1 MN is about 101.97 tonnes, 112.4 short tons, 224.8 kips or 224809 lbs.
double GKT_Units::from_metric_force(double value, int decimals) const {
    return scale_by_system(value, decimals, kKiloPerMega, kTonnesPerMN, kShortTonsPerMN, kKipsPerMN, kKipsPerMN,
                           kLbsPerMN, kLbsPerMN);
}

double GKT_Units::from_metric_weight(double value, int decimals) const {
    return from_metric_force(value, decimals);
}

double GKT_Units::from_metric_pressure(double value, int decimals) const {
    return scale_by_system(value, decimals, kKiloPerMega, kTonnesPerMN, kShortTonsPerMN / kFt2PerM2,
                           kKipsPerMN / kFt2PerM2, kKipsPerMN / kIn2PerM2, kLbsPerMN / kFt2PerM2,
                           kLbsPerMN / kIn2PerM2);
}

double GKT_Units::from_metric_shear_strength(double value, int decimals) const {
    return from_metric_pressure(value, decimals);
}

// Volume is in ft3 in all imperial systems, also ksi and psi, as unit_weight_unit() writes it. So
// 0.0265 MN/m3 is about 168.7 lbs/ft3 in both psf and psi.
double GKT_Units::from_metric_unit_weight(double value, int decimals) const {
    return scale_by_system(value, decimals, kKiloPerMega, kTonnesPerMN, kShortTonsPerMN / kFt3PerM3,
                           kKipsPerMN / kFt3PerM3, kKipsPerMN / kFt3PerM3, kLbsPerMN / kFt3PerM3,
                           kLbsPerMN / kFt3PerM3);
}

// Stress over length: the pressure factor over the length factor, which for
// stresses per ft2 is force per ft3.
double GKT_Units::from_metric_joint_stiffness(double value, int decimals) const {
    // In the ksi and psi systems the stress is per in2 but the length stays in ft, which matches
    // the label psi/ft: 1 MPa/m is 145.04 / 3.2808, about 44.21 psi/ft.
    return scale_by_system(value, decimals, kKiloPerMega, kTonnesPerMN, kShortTonsPerMN / kFt3PerM3,
                           kKipsPerMN / kFt3PerM3, kKipsPerMN / kIn2PerM2 / kFtPerM, kLbsPerMN / kFt3PerM3,
                           kLbsPerMN / kIn2PerM2 / kFtPerM);
}

// Force per length, with ft as the length in every imperial system: 1 MN/m is about 68.52 kips/ft.
double GKT_Units::from_metric_bond_strength(double value, int decimals) const {
    return scale_by_system(value, decimals, kKiloPerMega, kTonnesPerMN, kShortTonsPerMN / kFtPerM,
                           kKipsPerMN / kFtPerM, kKipsPerMN / kFtPerM, kLbsPerMN / kFtPerM, kLbsPerMN / kFtPerM);
}

double GKT_Units::from_metric_stiffness(double value, int decimals) const {
    return from_metric_bond_strength(value, decimals);
}

// From mm2 to m2, or from in2 to ft2. The value is already in this object's system, unlike the
// input of the from_metric_ methods: 144 in2 gives 1 ft2.
double GKT_Units::to_standard_very_small_area(double value) const {
    if (!is_valid()) return kInvalid;
    return is_metric() ? value / kMm2PerM2 : value / kIn2PerFt2;
}

double GKT_Units::to_standard_very_small_length(double value) const {
    if (!is_valid()) return kInvalid;
    return is_metric() ? value / 1000.0 : value / 12.0;
}

// Only ksi and psi use a stress per in2; the others already rest on m or ft. 1 ksi gives 144
// kips/ft2.
double GKT_Units::to_standard_pressure(double value) const {
    if (!is_valid()) return kInvalid;
    return system_ == kUnitsImperialKsi || system_ == kUnitsImperialPsi ? value * kIn2PerFt2 : value;
}

// The length part is already in ft, so only the stress part needs the 144.
double GKT_Units::to_standard_joint_stiffness(double value) const {
    if (!is_valid()) return kInvalid;
    return system_ == kUnitsImperialKsi || system_ == kUnitsImperialPsi ? value * kIn2PerFt2 : value;
}

double GKT_Units::default_unit_weight(int kind) const { return DefaultUnitWeightForSystem(kind, system_); }

double DefaultUnitWeightForSystem(int kind, int system) {
    // Without this test any unknown kind would be taken for water below, where everything but rock
    // is.
    if (kind != kUnitWeightRock && kind != kUnitWeightWater) return kInvalid;
    const bool rock = kind == kUnitWeightRock;
    switch (system) {
        case kUnitsMetricTonnes: return rock ? 2.7 : 0.981;
        case kUnitsMetricMPa: return rock ? 0.0265 : 0.00981;
        case kUnitsImperialTons: return rock ? 0.0843 : 0.0312;
        case kUnitsImperialKsf: return rock ? 0.168 : 0.0623;
        // These systems have no fixed figures of their own: the MPa defaults are converted and
        // rounded to 5 decimals. For kPa, rock gives 26.5 and water 9.81.
        case kUnitsImperialKsi:
        case kUnitsImperialPsf:
        case kUnitsImperialPsi:
        case kUnitsMetricKPa:
            return GKT_Units(system).from_metric_unit_weight(rock ? 0.0265 : 0.00981, 5);
        default: return kInvalid;
    }
}

void PadUnitColumn(std::vector<std::string>& rows, const std::string& text, bool mark) {
    // Marking comes before the width is measured, so that the marks are padded over as well. The
    // rows hold all columns so far, and only the last word is searched: a row ending in "ksf" is
    // not marked for a "ksi" in an earlier column.
    if (mark) {
        for (std::string& row : rows) {
            const std::string::size_type blank = row.rfind(' ');
            const std::string::size_type word = blank == std::string::npos ? 0 : blank + 1;
            if (row.find("si", word) != std::string::npos) row += " **";
        }
    }
    std::string::size_type width = 0;
    for (const std::string& row : rows) width = std::max(width, row.size());
    for (std::string& row : rows) {
        row.resize(width, ' ');
        row += text;
    }
}

// Works column by column: each pass appends one cell to every row and then pads the rows to one
// length, so that the next column starts aligned. Former contents of rows are dropped.
void BuildUnitTableRows(std::vector<std::string>& rows, bool conversion, const std::string& separator,
                        const std::vector<int>& columns) {
    rows.assign(std::size(kUnitRows), std::string());
    for (std::size_t c = 0; c < columns.size(); ++c) {
        // For the names any system would do, since the unit methods answer a quantity's name
        // before they look at the system.
        const bool names = columns[c] == -1;
        const GKT_Units units(names ? kUnitsMetricMPa : offered_system(columns[c]));
        if (conversion && !names) {
            // Converting 1.0 with decimals -1 switches rounding off and leaves the bare factor,
            // such as 20.8854342 for pressure in ksf. Padding after it lines up the unit labels
            // that follow.
            for (std::size_t r = 0; r < rows.size(); ++r)
                rows[r] += FormatString("%.9g", (units.*kUnitRows[r].convert)(1.0, -1));
            PadUnitColumn(rows, " ", false);
        }
        const int form = names ? kUnitQuantity : kUnitWord;
        for (std::size_t r = 0; r < rows.size(); ++r) rows[r] += (units.*kUnitRows[r].label)(form);
        // The last column is padded too but gets no separator, which would otherwise trail at the
        // end of every row.
        const bool last = c + 1 == columns.size();
        PadUnitColumn(rows, last ? std::string() : separator, !conversion);
    }
}

void WriteUnitTable(GKT_InfoSection& section, bool conversion, const std::string& separator,
                    const std::vector<int>& columns, const std::string& heading) {
    std::vector<std::string> rows;
    BuildUnitTableRows(rows, conversion, separator, columns);
    section.add_blank_line();
    GKT_InfoIndentScope table(&section);
    section.add_line(GKT_InfoLineKind::bold_line, heading);
    {
        // The inner block ends this scope before the footnote, which is thus written under the
        // table's scope alone.
        GKT_InfoIndentScope body(&section);
        for (const std::string& row : rows) section.add_line(GKT_InfoLineKind::small_text, row);
    }
    // Explains the marks that PadUnitColumn adds; both depend on conversion being false and must
    // change together.
    if (!conversion)
        section.add_line(GKT_InfoLineKind::small_text,
                         " ** typically requires using \"to_standard_\" functions before use in computation");
}

// A section 0 already in the document is extended rather than replaced, and the heading is written
// only when the section is created here. A second call would append the lists and tables again.
void WriteUnitSystemsInfo(GKT_InfoDocument& document) {
    GKT_InfoSection* section = document.find_section(0);
    if (!section) {
        section = document.insert_section(std::make_unique<GKT_InfoSection>(0));
        section->add_line(GKT_InfoLineKind::heading, "Summary of all Unit Systems");
    }
    // Both scopes end with each pass, the inner one first, so the next system starts from the same
    // indentation.
    for (int system : kOfferedUnitSystems) {
        section->add_blank_line();
        GKT_InfoIndentScope name(section);
        section->add_line(GKT_InfoLineKind::bold_line, UnitSystemDescription(system));
        GKT_InfoIndentScope list(section);
        section->add_wrapped_text(GKT_InfoLineKind::text, GKT_Units(system).units_list_text());
    }
    // The numbers are positions in kOfferedUnitSystems, not system codes, so reordering that list
    // changes the columns. The name column and offered system 0 lead both conversion tables, which
    // lets each be read alone.
    WriteUnitTable(*section, false, "   = ", {-1, 0, 1, 2, 3, 4, 5}, "Table of Consistent Units");
    WriteUnitTable(*section, true, "  = ", {-1, 0, 1, 2, 3}, "Conversion Table [1 of 2]");
    WriteUnitTable(*section, true, "  = ", {-1, 0, 4, 5}, "Conversion Table [2 of 2]");
}
