#include "report/report_property_describer.h"

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "framework/core/info_document.h"
#include "framework/core/units.h"
#include "model/objects/settings/project_settings.h"
#include "report/describers/support_descriptions.h"
#include "report/tests/report_lines.h"

namespace {

using report_test::ExpectLines;
using report_test::Line;

constexpr int kSmallText = 7, kSmallHeading = 8;

TEST(ReportPropertyDescriber, AJointsStageChangesInADialogsSummaryKeepTheSectionsIndent) {
    CProjectSettings settings;
    settings.analysis().SetNumStages(3);
    settings.analysis().SetStageNames({"Stage 1", "Dig {1}", "Stage 3"});
    const GKT_Units units(kUnitsMetricMPa);
    CJointProperties joint = settings.model_data().joints[0];
    joint.staged_slip = 1;
    joint.stage_factors[1].defined = 1;
    joint.stage_factors[1].factors[CJointStageFactors::kShearStiffness] = 2;

    GKT_InfoSection section(0);
    section.indent_more();
    CReportPropertyDescriber().WriteJointStageChanges(section, settings, joint, units);
    EXPECT_EQ(section.get_indent_level(), 1) << "the section's indent as it was";
    ASSERT_EQ(section.last_paragraph_index(), 0);

    // The base description, then the stage's heading and its changed line.
    std::vector<Line> expected;
    const std::string base = DescribeJointProperties(settings, &joint, units, -1, nullptr, false, 3);
    for (std::size_t at = 0; at <= base.size();) {
        const std::size_t end = std::min(base.find('\n', at), base.size());
        expected.push_back({kSmallText, 1, base.substr(at, end - at)});
        at = end + 1;
    }
    ASSERT_GT(expected.size(), 2u);
    expected.push_back({kSmallHeading, 1, "Properties changed in Dig {1}"});
    expected.push_back({kSmallText, 2, "Shear stiffness: 20000 MPa/m (factor = 2)"});
    ExpectLines(report_test::Lines(section.get_paragraph(0)->lines()), expected);
}

// A material's staged factors give the staged dialog's summary the report's
// texts: the base description, then each changed stage with its factors.
TEST(ReportPropertyDescriber, AMaterialsStageChangesGiveTheStagedDialogsSummary) {
    CProjectSettings settings;
    settings.analysis().SetNumStages(3);
    settings.analysis().SetStageNames({"Stage 1", "Dig", "Stage 3"});
    const GKT_Units units(kUnitsMetricMPa);
    CMaterialProperties material = settings.model_data().materials[0];
    material.stage_factors_on = 1;
    material.stage_factors[1].marked = 1;
    material.stage_factors[1].Factor(CMaterialStageFactors::kYoungsModulus) = 0.5;

    GKT_InfoSection section(0);
    CReportPropertyDescriber().WriteMaterialStageChanges(section, settings, material, units);
    EXPECT_EQ(section.get_indent_level(), 0);
    ASSERT_EQ(section.last_paragraph_index(), 0);
    const auto lines = report_test::Lines(section.get_paragraph(0)->lines());
    const auto heading = std::find_if(lines.begin(), lines.end(), [](const Line& l) {
        return l.kind == kSmallHeading && l.text == "Properties changed in Dig";
    });
    ASSERT_NE(heading, lines.end()) << "the changed stage";
    ASSERT_NE(heading + 1, lines.end());
    EXPECT_NE((heading + 1)->text.find("(factor = 0.5)"), std::string::npos) << (heading + 1)->text;
    EXPECT_EQ((heading + 1)->indent, heading->indent + 1);
    EXPECT_GT(heading - lines.begin(), 1) << "after the base description";
}


// A staged liner's summary: its description, then each stage it changes in
// with the new values; an unstaged liner shows the description alone.
TEST(ReportPropertyDescriber, ALinersStageChangesGiveTheStagedDialogsSummary) {
    CProjectSettings settings;
    settings.analysis().SetNumStages(3);
    settings.analysis().SetStageNames({"Stage 1", "Lining", "Stage 3"});
    const GKT_Units units(kUnitsMetricMPa);
    CLinerProperties liner = settings.model_data().liners[0];
    liner.stage_factors[1].marked = 1;
    liner.stage_factors[1].factors[CLinerStageFactors::kThickness] = 0.5;
    const auto texts = [&] {
        GKT_InfoSection section(0);
        CReportPropertyDescriber().WriteLinerStageChanges(section, settings, liner, units);
        std::vector<std::string> lines;
        for (const Line& line : report_test::Lines(section.get_paragraph(0)->lines())) lines.push_back(line.text);
        return lines;
    };
    const std::vector<std::string> unstaged = texts();
    liner.staged = 1;
    const std::vector<std::string> staged = texts();
    ASSERT_FALSE(unstaged.empty());
    EXPECT_EQ(std::count(unstaged.begin(), unstaged.end(), "Properties changed in Lining"), 0);
    ASSERT_GT(staged.size(), unstaged.size());
    EXPECT_TRUE(std::equal(unstaged.begin(), unstaged.end(), staged.begin())) << "the description first";
    EXPECT_EQ(staged[unstaged.size()], "Properties changed in Lining");
}
}  // namespace
