#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "framework/cad/view/info_viewer.h"
#include "framework/core/units.h"
#include "model/objects/settings/bolt_properties.h"
#include "model/objects/settings/project_settings.h"
#include "report/quarvel_info_report.h"
#include "report/tests/report_lines.h"

namespace {

using report_test::ExpectLines;
using report_test::Line;
using report_test::Lines;
using report_test::T;

CBoltProperties Bolt(int type) {
    CBoltProperties b;
    b.name = "Anchor";
    b.bolt_type = type;
    b.diameter = 25;
    b.modulus = 200000;
    b.tensile_capacity = 0.1;
    b.pretension = 0;
    b.residual_fully_bonded = 0.01;
    b.residual_end_anchored = 0.02;
    b.residual_swellex = 0.03;
    b.spacing = 1.5;
    b.borehole_diameter = 48;
    b.cable_diameter = 19;
    b.cable_modulus = 100000;
    b.cable_peak = 0.25;
    b.water_cement_ratio = 0.35;
    b.cable_spacing = 2;
    b.face_plates = 1;
    b.swellex_bond_strength = 0.2;
    b.shear_stiffness = 100;
    b.tributary_area = 600;
    b.swellex_pretension = 0.04;
    b.swellex_capacity = 0.11;
    b.tieback_bond_strength = 0.3;
    b.constant_install = 1;
    b.bond_length_by_percentage = 1;
    b.bond_length_percentage = 20;
    b.bond_length = 3;
    b.bulges_on = 0;
    return b;
}

std::vector<Line> Record(const CBoltProperties& bolt) {
    const CProjectSettings settings;
    GKT_Units units(kUnitsMetricMPa);
    CQuarvelInfoReport report;
    std::vector<GKT_InfoLine> recorded;
    report.SetProjectSettings(&settings);
    report.SetUnits(&units);
    report.SetRecorder(&recorded);
    report.WriteBoltRecord(&bolt);
    return Lines(recorded);
}

}  // namespace

TEST(BoltRecord, EachTypeWritesTheValuesItUses) {
    const std::vector<Line> head = {T(""), {5, 0, "Bolt name: Anchor"}};
    const std::vector<Line> plain_cable = {T("Plain Strand Cable"),        T("Borehole diameter: 48 mm"),
                                           T("Cable diameter: 19 mm"),     T("Young's modulus of cable: 100000 MPa"),
                                           T("Cable peak: 0.25 MN"),       T("Water:cement ratio: 0.35"),
                                           T("Out-of-plane spacing: 2 m"), T("Face plates: attached")};
    struct Case {
        const char* name;
        std::function<void(CBoltProperties&)> make;
        std::vector<Line> body;
    };
    const auto with = [](std::vector<Line> lines, const std::vector<Line>& more) {
        lines.insert(lines.end(), more.begin(), more.end());
        return lines;
    };
    const Case cases[] = {
        {"end anchored: its own residual capacity",
         [](CBoltProperties& b) { b.bolt_type = kBoltEndAnchored; },
         {T("End anchored bolt"), T("diameter: 25 mm"), T("Young's modulus: 200000 MPa"), T("Tensile capacity: 0.1 MN"),
          T("Residual Tensile capacity: 0.02 MN"), T("Pre-tensioning: 0 MN"),
          T("Pre-tensioning force constant in install stage"), T("Out-of-plane spacing: 1.5 m")}},
        {"fully bonded: the other residual capacity",
         [](CBoltProperties& b) {
             b.bolt_type = kBoltFullyBonded;
             b.constant_install = 0;
         },
         {T("Fully bonded bolt"), T("diameter: 25 mm"), T("Young's modulus: 200000 MPa"), T("Tensile capacity: 0.1 MN"),
          T("Residual Tensile capacity: 0.01 MN"), T("Pre-tensioning: 0 MN"), T("Out-of-plane spacing: 1.5 m")}},
        {"a cable without bulges ends with its face plates",
         [](CBoltProperties& b) { b.bolt_type = kBoltPlainStrandCable; }, plain_cable},
        {"a cable with Garford bulbs at 25 and 50",
         [](CBoltProperties& b) {
             b.bolt_type = kBoltPlainStrandCable;
             b.bulges_on = 1;
             b.bulge_kind = kBulgeGarfordBulb;
             b.SetBulges({25, 50});
         },
         with(plain_cable,
              {T("Bulges: 25 mm Garford Bulb"), T("Bulge Locations: "), T("   Bulge 1: 25%"), T("   Bulge 2: 50%")})},
        {"a cable with bulges of type 0",
         [](CBoltProperties& b) {
             b.bolt_type = kBoltPlainStrandCable;
             b.bulges_on = 1;
             b.bulge_kind = 0;
             b.SetBulges({40});
         },
         with(plain_cable, {T("Bulges: "), T("Bulge Locations: "), T("   Bulge 1: 40%")})},
        {"Swellex without face plates",
         [](CBoltProperties& b) {
             b.bolt_type = kBoltSwellex;
             b.face_plates = 0;
         },
         {T("Swellex / Split-Set bolt"), T("Tensile Capacity: 0.11 MN"), T("Residual tensile capacity: 0.03 MN"),
          T("Tributary area: 600 mm2"), T("Young's modulus of bolt: 100000 MPa"), T("Bond Strength: 0.2 MN/m"),
          T("Shear Stiffness: 100 MN/m"), T("Out-of-plane spacing: 2 m"), T("Face plates: not attached"),
          T("Pre-tensioning: 0.04 MN"), T("Pre-tensioning force constant in install stage")}},
        {"a tieback with its bond length as a percentage",
         [](CBoltProperties& b) { b.bolt_type = kBoltTieback; },
         {T("Tieback"), T("\nBolt diameter: 25 mm"), T("\nBolt modulus: 200000 MPa"), T("\nTensile capacity: 0.1 MN"),
          T("\nResidual Tensile capacity: 0.02 MN"), T("\nOut-of-plane spacing: 1.5 m"),
          T("\nBond Shear Stiffness: 100 MN/m"), T("\nBond Strength: 0.3 MN/m"), T("\nPre-tensioning: 0 MN"),
          T("\nBond Length: 20% (of bolt)")}},
        {"a tieback with its bond length",
         [](CBoltProperties& b) {
             b.bolt_type = kBoltTieback;
             b.bond_length_by_percentage = 0;
         },
         {T("Tieback"), T("\nBolt diameter: 25 mm"), T("\nBolt modulus: 200000 MPa"), T("\nTensile capacity: 0.1 MN"),
          T("\nResidual Tensile capacity: 0.02 MN"), T("\nOut-of-plane spacing: 1.5 m"),
          T("\nBond Shear Stiffness: 100 MN/m"), T("\nBond Strength: 0.3 MN/m"), T("\nPre-tensioning: 0 MN"),
          T("\nBond Length: 3 m")}},
        {"type 7: the empty line and the name only", [](CBoltProperties& b) { b.bolt_type = 7; }, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CBoltProperties bolt = Bolt(0);
        c.make(bolt);
        ExpectLines(Record(bolt), with(head, c.body));
    }
    const CProjectSettings settings;
    CQuarvelInfoReport report;
    std::vector<GKT_InfoLine> recorded;
    report.SetRecorder(&recorded);
    report.WriteBoltRecord(nullptr);
    EXPECT_TRUE(recorded.empty());
}

TEST(BoltRecord, TheViewerShowsATiebacksLinesWithoutTheirLineFeedsAndStageNamesAsGiven) {
    CProjectSettings settings;
    settings.analysis().SetNumStages(2);
    settings.analysis().SetStageNames({"Dig {left}", "Bolt \\ support"});
    settings.model_data().bolts[0] = Bolt(kBoltTieback);
    CMaterialProperties& clay = settings.model_data().materials[0];
    clay.initial_loading = CMaterialProperties::kLoadingBodyForce;
    clay.stage_factors_on = 1;
    clay.stage_factors[1].marked = 1;
    clay.stage_factors[1].Factor(CMaterialStageFactors::kUnitWeight) = 2;
    GKT_Units units(kUnitsMetricMPa);
    CInfoViewer viewer;
    viewer.BeginRtf(false);
    CQuarvelInfoReport report;
    report.SetProjectSettings(&settings);
    report.SetUnits(&units);
    report.SetViewer(&viewer);
    report.WriteBoltRecord(&settings.model_data().bolts[0]);
    report.WriteMaterialStageChanges(&clay, true, false, 7, nullptr, 0, 0);
    viewer.EndRtf();
    // The lines on screen, without the blanks around them.
    std::vector<std::string> shown;
    const std::string text = viewer.rich_edit().GetText();
    for (std::size_t at = 0; at <= text.size();) {
        const std::size_t end = std::min(text.find('\n', at), text.size());
        const std::string line = text.substr(at, end - at);
        const std::size_t b = line.find_first_not_of(' ');
        shown.push_back(b == std::string::npos ? std::string() : line.substr(b, line.find_last_not_of(' ') - b + 1));
        at = end + 1;
    }
    const auto tieback = std::find(shown.begin(), shown.end(), "Tieback");
    ASSERT_GE(shown.end() - tieback, 3) << text;
    EXPECT_EQ(*(tieback + 1), "Bolt diameter: 25 mm");
    EXPECT_EQ(*(tieback + 2), "Bolt modulus: 200000 MPa");
    EXPECT_NE(std::find(shown.begin(), shown.end(), "Properties changed in Bolt \\ support"), shown.end()) << text;
}
