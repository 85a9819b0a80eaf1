/*
 * Checks the unit conversions of GKT_Units against sizes worked out separately from physical
 * definitions, then the rounding, the default unit weights and the printed tables of units.
 * Systems are numbered 1 to 8, and system 2, in MN and MPa, is the one the conversions start from.
 * One table gives the SI size of each system's base units and another pairs each conversion with
 * the size of its quantity, so the tests can loop over quantities and systems together. The last
 * tests write the summary into a document and read its lines back by position.
 */
#include "framework/core/unit_conversions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "framework/core/info_document.h"
#include "framework/core/number_formats.h"
#include "framework/core/units.h"

namespace {

// What the conversions return for a system number they do not know, in place of an error.
constexpr double kLargest = std::numeric_limits<double>::max();

// Physical definitions, in SI units.
constexpr double kGravity = 9.80665;
// Exact by definition: 0.45359237 kg times kGravity. The kip, the short ton and the imperial
// pressures below all follow from it.
constexpr double kPoundForce = 4.4482216152605;  // N
constexpr double kKip = 1000 * kPoundForce;
constexpr double kShortTon = 2000 * kPoundForce;
constexpr double kTonneForce = 1000 * kGravity;  // 9806.65 N
constexpr double kFoot = 0.3048;                 // m
constexpr double kInch = 0.0254;                 // m

// The size in SI units of the base units a system shows its values in.
struct SystemUnits {
    // Millimetres or centimetres in the metric systems for this and the next field, but inches for
    // both in the imperial ones.
    double very_small_length;
    double small_length;
    double length;
    double force;
    // Kept apart from force and length because it is not always one over the square of the other:
    // systems 5 and 7 count length in feet but stress per square inch.
    double pressure;
};

// Indexed by system number. The empty entry at 0 stands for no system and only keeps the index
// equal to the number.
const SystemUnits kSystemUnits[9] = {
    {},
    {0.001, 0.01, 1.0, kTonneForce, kTonneForce},                // tonnes, tonnes/m2
    {0.001, 0.01, 1.0, 1.0e6, 1.0e6},                            // MN, MPa
    {kInch, kInch, kFoot, kShortTon, kShortTon / (kFoot * kFoot)},  // tons, tons/ft2
    {kInch, kInch, kFoot, kKip, kKip / (kFoot * kFoot)},            // kips, ksf
    {kInch, kInch, kFoot, kKip, kKip / (kInch * kInch)},            // kips, ksi
    {kInch, kInch, kFoot, kPoundForce, kPoundForce / (kFoot * kFoot)},  // lbs, psf
    {kInch, kInch, kFoot, kPoundForce, kPoundForce / (kInch * kInch)},  // lbs, psi
    {0.001, 0.01, 1.0, 1.0e3, 1.0e3},                            // kN, kPa
};

using Convert = double (GKT_Units::*)(double, int) const;

// Pairs a conversion with the SI size of the unit it converts to. The size is computed from the
// base units, so a new quantity needs one row and no factor for each system.
struct Quantity {
    const char* name;
    Convert convert;
    double (*size)(const SystemUnits&);  // SI size of the quantity's unit
};

const Quantity kQuantities[] = {
    {"very small length", &GKT_Units::from_metric_very_small_length,
     [](const SystemUnits& u) { return u.very_small_length; }},
    {"small length", &GKT_Units::from_metric_small_length, [](const SystemUnits& u) { return u.small_length; }},
    {"length", &GKT_Units::from_metric_length, [](const SystemUnits& u) { return u.length; }},
    {"flux", &GKT_Units::from_metric_flux, [](const SystemUnits& u) { return u.length; }},
    {"one over length", &GKT_Units::from_metric_one_over_length, [](const SystemUnits& u) { return 1 / u.length; }},
    {"very small area", &GKT_Units::from_metric_very_small_area,
     [](const SystemUnits& u) { return u.very_small_length * u.very_small_length; }},
    {"area", &GKT_Units::from_metric_area, [](const SystemUnits& u) { return std::pow(u.length, 2); }},
    {"volume", &GKT_Units::from_metric_volume, [](const SystemUnits& u) { return std::pow(u.length, 3); }},
    {"moment of inertia", &GKT_Units::from_metric_moment_of_inertia,
     [](const SystemUnits& u) { return std::pow(u.length, 4); }},
    {"force", &GKT_Units::from_metric_force, [](const SystemUnits& u) { return u.force; }},
    {"weight", &GKT_Units::from_metric_weight, [](const SystemUnits& u) { return u.force; }},
    {"pressure", &GKT_Units::from_metric_pressure, [](const SystemUnits& u) { return u.pressure; }},
    {"shear strength", &GKT_Units::from_metric_shear_strength, [](const SystemUnits& u) { return u.pressure; }},
    {"unit weight", &GKT_Units::from_metric_unit_weight,
     [](const SystemUnits& u) { return u.force / std::pow(u.length, 3); }},
    {"joint stiffness", &GKT_Units::from_metric_joint_stiffness,
     [](const SystemUnits& u) { return u.pressure / u.length; }},
    {"bond strength", &GKT_Units::from_metric_bond_strength, [](const SystemUnits& u) { return u.force / u.length; }},
    {"stiffness", &GKT_Units::from_metric_stiffness, [](const SystemUnits& u) { return u.force / u.length; }},
};

// One unit of the Metric MPa system expressed in the given system.
double factor_of(const Quantity& q, int system) { return (GKT_Units(system).*q.convert)(1.0, -1); }

// The allowed error grows with the expected value, because the factors range from about 0.0015 to
// far above 1000 and one absolute limit would not suit them all.
void expect_relative(double actual, double expected, double tolerance = 1e-12) {
    EXPECT_NEAR(actual, expected, std::abs(expected) * tolerance);
}

// A larger unit gives a smaller number, so the factor is the size of the unit in system 2 over its
// size in the target system. For force in system 1 that is 1.0e6 / 9806.65, about 101.97.
TEST(UnitConversions, FactorsFollowThePhysicalDefinitions) {
    for (const Quantity& q : kQuantities) {
        SCOPED_TRACE(q.name);
        for (int system = 1; system <= 8; ++system) {
            SCOPED_TRACE(system);
            expect_relative(factor_of(q, system), q.size(kSystemUnits[2]) / q.size(kSystemUnits[system]));
        }
    }
}

// The class converts from system 2 only, so going from a to b divides out a's factor and applies
// b's. For length from 1 to 4 that is 3.28084 / 1. The loops include a equal to b, where the ratio
// must be 1.
TEST(UnitConversions, RoundTripsBetweenEveryPairOfSystems) {
    const double value = 123.456;
    for (const Quantity& q : kQuantities) {
        SCOPED_TRACE(q.name);
        for (int a = 1; a <= 8; ++a) {
            for (int b = 1; b <= 8; ++b) {
                SCOPED_TRACE(std::to_string(a) + " to " + std::to_string(b));
                const double a_to_b = factor_of(q, b) / factor_of(q, a);
                expect_relative(a_to_b, q.size(kSystemUnits[a]) / q.size(kSystemUnits[b]));
                const double in_b = value * a_to_b;
                expect_relative(in_b * (factor_of(q, a) / factor_of(q, b)), value);
            }
        }
    }
}

// These factors rest on the foot, the inch, gravity or powers of ten alone. They are compared
// exactly, as even a change in the last digit would alter stored or printed results.
TEST(UnitConversions, FactorsWithoutThePoundKeepTheirDigits) {
    struct Case {
        Convert convert;
        int system;
        double factor;
    };
    const Case cases[] = {
        {&GKT_Units::from_metric_force, 1, 101.97162129779284},
        {&GKT_Units::from_metric_length, 4, 3.280839895013123},
        {&GKT_Units::from_metric_very_small_length, 3, 0.03937007874015748},
        {&GKT_Units::from_metric_small_length, 6, 0.39370078740157477},
        {&GKT_Units::from_metric_area, 5, 10.76391041670972},
        {&GKT_Units::from_metric_volume, 7, 35.31466672148858},
        {&GKT_Units::from_metric_moment_of_inertia, 3, 115.86176745895202},
        {&GKT_Units::from_metric_very_small_area, 4, 0.0015500031000062},
        {&GKT_Units::from_metric_one_over_length, 6, 0.3048},
        {&GKT_Units::from_metric_pressure, 8, 1000},
        {&GKT_Units::from_metric_joint_stiffness, 8, 1000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.factor);
        EXPECT_EQ((GKT_Units(c.system).*c.convert)(1.0, -1), c.factor);
    }
    EXPECT_EQ(unit_factors::kIn2PerM2, 1550.0031000061995);
}

// Rounding belongs to the scaling. Where the factor is 1 the value comes back with all its digits,
// even when fewer decimals were asked for: 1.23456 m stays 1.23456 in systems 1 and 8, but becomes
// 4.05 ft in system 4.
TEST(UnitConversions, RoundsOnlyWhereTheValueIsScaled) {
    struct Case {
        Convert convert;
        int system;
        double value;
        int decimals;
        double result;
    };
    const Case cases[] = {
        {&GKT_Units::from_metric_pressure, 2, 1.0, 3, 1.0},
        {&GKT_Units::from_metric_pressure, 1, 1.0, 3, 101.972},
        {&GKT_Units::from_metric_pressure, 4, 1.0, 3, 20.885},
        {&GKT_Units::from_metric_pressure, 8, 1.0, 3, 1000.0},
        {&GKT_Units::from_metric_pressure, 2, 1.23456, 2, 1.23456},
        {&GKT_Units::from_metric_length, 8, 1.23456, 2, 1.23456},
        {&GKT_Units::from_metric_length, 1, 1.23456, 0, 1.23456},
        {&GKT_Units::from_metric_length, 4, 1.23456, 2, 4.05},
        {&GKT_Units::from_metric_joint_stiffness, 8, 1.0, 3, 1000.0},
        {&GKT_Units::from_metric_joint_stiffness, 6, 1.0, 0, 6366.0},
        {&GKT_Units::from_metric_joint_stiffness, 7, 1.0, 2, 44.21},
        {&GKT_Units::from_metric_force, 6, 0.5, 0, 112404.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.result);
        // The value is scaled first and rounded afterwards: 0.5 MN is 112404.47 lbs, which gives
        // 112404 at no decimals. Rounding 0.5 before scaling could not give that.
        EXPECT_DOUBLE_EQ((GKT_Units(c.system).*c.convert)(c.value, c.decimals), c.result);
    }
}

// Takes the numbers just below and above the valid range and a negative one. The answer does not
// depend on the value or the decimals, so callers can compare with the largest double.
TEST(UnitConversions, UnrecognisedSystemGivesTheLargestDouble) {
    for (int system : {0, 9, -3}) {
        SCOPED_TRACE(system);
        const GKT_Units units(system);
        for (const Quantity& q : kQuantities) EXPECT_EQ((units.*q.convert)(1.0, 2), kLargest) << q.name;
        EXPECT_EQ(units.to_standard_very_small_area(1.0), kLargest);
        EXPECT_EQ(units.to_standard_very_small_length(1.0), kLargest);
        EXPECT_EQ(units.to_standard_pressure(1.0), kLargest);
        EXPECT_EQ(units.to_standard_joint_stiffness(1.0), kLargest);
        EXPECT_EQ(units.scale_if_imperial(1.0, 2, 3.0), kLargest);
        // The factors are all 1, so a system number taken for a valid one would give 1.0 here and
        // not the largest double.
        EXPECT_EQ(units.scale_by_system(1.0, 2, 1, 1, 1, 1, 1, 1, 1), kLargest);
    }
}

// Seven factors of one type are easy to swap in a call, so each gets a different value here.
TEST(UnitConversions, ScaleBySystemTakesTheFactorsInTheirOrder) {
    // Factors in the order system 8, 1, 3, 4, 5, 6, 7.
    const double expected[9] = {0, 30, 1.5, 45, 60, 75, 90, 105, 15};
    for (int system = 1; system <= 8; ++system) {
        SCOPED_TRACE(system);
        // System 8 takes the first factor, 1.5 * 10 = 15, and system 1 the second, 1.5 * 20 = 30.
        // System 2 has no factor and keeps 1.5.
        EXPECT_EQ(GKT_Units(system).scale_by_system(1.5, 3, 10, 20, 30, 40, 50, 60, 70), expected[system]);
    }
}

// The standard units of a system are built from its force and length units alone, so that they can
// be used together in a calculation. The factor is the size of the usual unit over the size of the
// standard one.
TEST(UnitConversions, ToStandardUnitsMatchesThePhysicalSizes) {
    for (int system = 1; system <= 8; ++system) {
        SCOPED_TRACE(system);
        const GKT_Units units(system);
        const SystemUnits& u = kSystemUnits[system];
        // The standard area and length are the system's length unit and its square.
        expect_relative(units.to_standard_very_small_area(1.0),
                        u.very_small_length * u.very_small_length / (u.length * u.length));
        expect_relative(units.to_standard_very_small_length(1.0), u.very_small_length / u.length);
        // The standard stress is force over the squared length unit.
        const double standard_pressure = u.force / (u.length * u.length);
        expect_relative(units.to_standard_pressure(1.0), u.pressure / standard_pressure);
        // Stiffness is stress per length. Both sides are divided by the same length unit, which
        // cancels out and leaves the factor for pressure.
        expect_relative(units.to_standard_joint_stiffness(1.0), u.pressure / standard_pressure);
    }
    // A foot has 12 inches, so a stress per square inch is 12 * 12 = 144 times as large per square
    // foot. The product must come out exact, while system 4 already uses square feet and needs no
    // change.
    EXPECT_EQ(GKT_Units(5).to_standard_pressure(1.0), 144.0);
    EXPECT_EQ(GKT_Units(7).to_standard_pressure(1.0), 144.0);
    EXPECT_EQ(GKT_Units(4).to_standard_pressure(1.0), 1.0);
}

// Halves go up towards plus infinity, so 2.5 gives 3 but -2.5 gives -2. Negative decimals mean no
// rounding. Where scaling by the power of ten would overflow, as 1.5e300 * 1e9 does, the value
// must come back as it was and not as infinity.
TEST(UnitConversions, RoundToDecimals) {
    struct Case {
        double value;
        int decimals;
        double result;
    };
    const Case cases[] = {
        {2.5, 0, 3.0},
        {-2.5, 0, -2.0},
        {1.23456, -1, 1.23456},
        {1.23456, -7, 1.23456},
        {1.23456, 2, 1.23},
        {1.235, 7, 1.235},
        {1.2345678915, 9, 1.234567892},
        {0.000123456, 12, 0.000123456},
        {1.5e300, 9, 1.5e300},
        {kLargest, 3, kLargest},
        {0.1, 400, 0.1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.value) + " to " + std::to_string(c.decimals));
        EXPECT_DOUBLE_EQ(RoundToDecimals(c.value, c.decimals), c.result);
    }
}

// The area is pi * d * d / 4, so a diameter of 2 gives pi itself.
TEST(UnitConversions, CircleAreaFromDiameter) {
    EXPECT_DOUBLE_EQ(CircleAreaFromDiameter(2.0), std::numbers::pi);
    EXPECT_EQ(CircleAreaFromDiameter(0.0), 0.0);
}

// The expected weights are literal table values indexed by system, with an unused 0 in front. They
// are the defaults users get, so they are pinned as they stand and not derived from one another.
TEST(UnitConversions, DefaultUnitWeights) {
    const double rock[9] = {0, 2.7, 0.0265, 0.0843, 0.168, 0.1687, 168.69583, 168.69583, 26.5};
    const double water[9] = {0, 0.981, 0.00981, 0.0312, 0.0623, 0.06245, 62.44929, 62.44929, 9.81};
    for (int system = 1; system <= 8; ++system) {
        SCOPED_TRACE(system);
        EXPECT_DOUBLE_EQ(DefaultUnitWeightForSystem(kUnitWeightRock, system), rock[system]);
        EXPECT_DOUBLE_EQ(DefaultUnitWeightForSystem(kUnitWeightWater, system), water[system]);
        EXPECT_EQ(GKT_Units(system).default_unit_weight(kUnitWeightWater), water[system]);
        // An unknown kind gives the largest double even when the system is valid, and the loop
        // after this one checks the opposite case.
        EXPECT_EQ(DefaultUnitWeightForSystem(2, system), kLargest);
        EXPECT_EQ(DefaultUnitWeightForSystem(-1, system), kLargest);
    }
    for (int kind : {0, 1, 2}) {
        EXPECT_EQ(DefaultUnitWeightForSystem(kind, 0), kLargest);
        EXPECT_EQ(DefaultUnitWeightForSystem(kind, 9), kLargest);
    }
}

TEST(UnitConversions, DefaultWaterUnitWeightIsWaterInEverySystemButTonnes) {
    // 0.00981 MN/m3: water at 1000 kg/m3 under 9.81 m/s2.
    const double water = 0.00981e6;  // N/m3
    for (int system = 2; system <= 8; ++system) {
        SCOPED_TRACE(system);
        const SystemUnits& u = kSystemUnits[system];
        // The SI size of one unit of weight per volume, such as a kip per cubic foot in systems 4
        // and 5.
        const double unit = u.force / std::pow(u.length, 3);
        // The defaults are rounded, so the limit is wider than elsewhere. System 4 needs it most:
        // 0.0623 against a computed 0.06245 is off by about 0.24 percent, and 0.3 percent is
        // allowed.
        expect_relative(DefaultUnitWeightForSystem(kUnitWeightWater, system), water / unit, 3e-3);
    }
}

// The rows are changed in place. Those ending in "psi" or "ksi" are marked first, then all are
// filled up to the longest and given the separator.
TEST(UnitConversions, PadUnitColumnMarksStressesPerSquareInch) {
    std::vector<std::string> rows = {"Pressure = ksi", "Force = kips", "psi", "si x"};
    PadUnitColumn(rows, "|", true);
    // The marked first row is the longest with 14 + 3 = 17 characters, so the marks must be added
    // before the width is measured. "si x" stays unmarked because the unit is not at its end.
    const std::vector<std::string> expected = {"Pressure = ksi **|", "Force = kips     |", "psi **           |",
                                               "si x             |"};
    EXPECT_EQ(rows, expected);

    std::vector<std::string> plain = {"ksi", "a"};
    PadUnitColumn(plain, "", false);
    // Without marks or separator the rows are still filled up to equal width, here 3.
    EXPECT_EQ(plain, (std::vector<std::string>{"ksi", "a  "}));

    std::vector<std::string> none;
    PadUnitColumn(none, "x", true);
    EXPECT_TRUE(none.empty());
}

// A system number that is not offered must still give a full table, with the largest double in
// place of a converted value.
TEST(UnitConversions, TableRowsForAColumnOutsideTheOfferedSystems) {
    // The old row must be gone afterwards, since the seventeen new rows replace it and are not
    // added behind it.
    std::vector<std::string> rows = {"left over"};
    BuildUnitTableRows(rows, true, " = ", {-1, 6});
    ASSERT_EQ(rows.size(), 17u);
    EXPECT_EQ(rows[3], "Length             = 1.79769313e+308 ");
}

// Builds a document with units and formats and lets a test see its summary section as one flat
// list of lines.
class UnitSystemsInfoTest : public ::testing::Test {
protected:
    // The document is constructed from the two members before it, and members are initialised in
    // the order they are declared, so it has to come last.
    GKT_Units units{kUnitsImperialPsf};
    GKT_NumberFormats formats;
    GKT_InfoDocument document{units, formats};

    // Collects the lines of section 0, the one the summary is written to, across its paragraphs.
    // Before that section exists the list is empty.
    std::vector<GKT_InfoLine> lines() const {
        std::vector<GKT_InfoLine> all;
        const GKT_InfoSection* section = document.find_section(0);
        for (int p = 0; section && p <= section->last_paragraph_index(); ++p)
            for (const GKT_InfoLine& line : section->get_paragraph(p)->lines()) all.push_back(line);
        return all;
    }
};

// The text goes into each message, so a failure names the line whose kind or level is wrong.
void expect_line(const GKT_InfoLine& line, GKT_InfoLineKind kind, int32_t level, const std::string& text) {
    EXPECT_EQ(line.kind, kind) << text;
    EXPECT_EQ(line.indent_level, level) << text;
    EXPECT_EQ(line.text, text);
}

// Walks through the whole summary with one running index and checks that it ends exactly at the
// last line.
TEST_F(UnitSystemsInfoTest, WritesEverySystemThenTheThreeTables) {
    using K = GKT_InfoLineKind;
    WriteUnitSystemsInfo(document);
    const std::vector<GKT_InfoLine> all = lines();
    // One heading, then 22 lines for each of six systems: a blank, the description and 20
    // quantities. The first table has a blank, a title, 17 rows and a footnote, the other two have
    // no footnote. Together that makes 191.
    ASSERT_EQ(all.size(), 1u + 6 * 22 + 20 + 19 + 19);

    std::size_t at = 0;
    expect_line(all[at++], K::heading, 0, "Summary of all Unit Systems");
    // The order in which the summary lists the systems. Systems 5 and 7, with stresses per square
    // inch, are not part of it.
    for (int system : {2, 8, 1, 3, 4, 6}) {
        SCOPED_TRACE(system);
        expect_line(all[at++], K::text, 0, "");
        expect_line(all[at++], K::bold_line, 1, UnitSystemDescription(system));
        expect_line(all[at], K::text, 2, "Very Small Area: " + GKT_Units(system).very_small_area_label(kUnitWord));
        // Only the first and the last of the 20 quantity lines are compared, so the index jumps
        // over the first and the 18 between.
        at += 19;
        expect_line(all[at++], K::text, 2, "Stiffness: " + GKT_Units(system).stiffness_label(kUnitWord));
    }
    for (const char* heading : {"Table of Consistent Units", "Conversion Table [1 of 2]", "Conversion Table [2 of 2]"}) {
        SCOPED_TRACE(heading);
        expect_line(all[at++], K::text, 0, "");
        expect_line(all[at++], K::bold_line, 1, heading);
        // The first row sets the width for its table. Equal widths keep the columns straight in a
        // fixed-width font.
        const std::size_t width = all[at].text.size();
        for (int row = 0; row < 17; ++row, ++at) {
            EXPECT_EQ(all[at].kind, K::small_text);
            EXPECT_EQ(all[at].indent_level, 2);
            EXPECT_EQ(all[at].text.size(), width) << all[at].text;
        }
        if (heading[0] == 'T')
            expect_line(all[at++], K::small_text, 1,
                        " ** typically requires using \"to_standard_\" functions before use in computation");
    }
    EXPECT_EQ(at, all.size());
}

// Checks sample rows in full and then the position of the separators in all 17 rows.
TEST_F(UnitSystemsInfoTest, TableOfConsistentUnitsLinesUpAtTheSeparators) {
    WriteUnitSystemsInfo(document);
    const std::vector<GKT_InfoLine> all = lines();
    // Skips the heading, the six blocks of 22 lines, and the table's blank and title, which gives
    // 135.
    const std::size_t first = 1 + 6 * 22 + 2;
    EXPECT_EQ(all[first].text,
              "Very Small Area      = mm2     = mm2     = mm2           = in2           = in2        = in2    ");
    EXPECT_EQ(all[first + 11].text,
              "Joint Stiffness      = MPa/m   = kPa/m   = tonnes/m2/m   = tons/ft2/ft   = ksf/ft     = psf/ft ");
    EXPECT_EQ(all[first + 15].text,
              "Moment of Intertia   = m4      = m4      = m4            = ft4           = ft4        = ft4    ");
    std::vector<std::size_t> separators;
    for (std::size_t i = 0; i < all[first].text.size(); ++i)
        if (all[first].text[i] == '=') separators.push_back(i);
    ASSERT_EQ(separators.size(), 6u);
    for (int row = 0; row < 17; ++row) {
        const std::string& text = all[first + row].text;
        // Each row must have its equals sign in the same column as the first row, with at least
        // three spaces before it, so even the longest label in a column leaves a gap.
        for (std::size_t s : separators) EXPECT_EQ(text.substr(s - 3, 5), "   = ") << text;
    }
}

TEST_F(UnitSystemsInfoTest, ConversionTablesShowOneMetricUnitInEachSystem) {
    WriteUnitSystemsInfo(document);
    const std::vector<GKT_InfoLine> all = lines();
    // Adds the 20 lines of the first table to the start used above, then the blank and title of
    // this one: 155.
    const std::size_t first = 1 + 6 * 22 + 20 + 2;
    EXPECT_EQ(all[first + 8].text,
              "Pressure            = 1 MPa    = 1000 kPa    = 101.971621 tonnes/m2    = 10.4427171   tons/ft2   ");
    // Past the 17 rows, then the blank and title of the second conversion table, which repeats the
    // MPa column so that it can be read alone.
    const std::size_t second = first + 17 + 2;
    // Factors show nine significant digits: 1.0e6 N over 4448.22 N per kip is 224.808943, and the
    // same force in pounds is 1000 times that.
    EXPECT_EQ(all[second + 6].text, "Force               = 1 MN     = 224.808943   kips      = 224808.943   lbs    ");
    EXPECT_EQ(all[second + 11].text,
              "Joint Stiffness     = 1 MPa/m  = 6.36588035   ksf/ft    = 6365.88035   psf/ft ");
}

// Sections are kept in order of their id, whatever the order they were inserted in. Writing the
// summary creates section 0 between the two others, and writing it again adds to that section and
// does not make a second one.
TEST_F(UnitSystemsInfoTest, ReusesAnExistingSectionAndKeepsOthersInOrder) {
    document.insert_section(std::make_unique<GKT_InfoSection>(3));
    document.insert_section(std::make_unique<GKT_InfoSection>(-1));
    WriteUnitSystemsInfo(document);
    const std::size_t once = lines().size();
    WriteUnitSystemsInfo(document);

    // The last index is 2, so there are three sections and the second call added none.
    ASSERT_EQ(document.last_index(), 2);
    EXPECT_EQ(document.get_section(0)->get_id(), -1);
    EXPECT_EQ(document.get_section(1)->get_id(), 0);
    EXPECT_EQ(document.get_section(2)->get_id(), 3);
    const std::vector<GKT_InfoLine> all = lines();
    // The main heading is written once only, so the second pass adds one line less than the first
    // and starts with the blank before system 2.
    EXPECT_EQ(all.size(), 2 * once - 1);
    EXPECT_EQ(all[once].text, "");
    EXPECT_EQ(all[once + 1].text, UnitSystemDescription(2));
}

}  // namespace
