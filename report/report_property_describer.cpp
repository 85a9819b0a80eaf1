#include "report/report_property_describer.h"

#include <vector>

#include "framework/core/info_document.h"
#include "report/describers/material_description.h"
#include "report/describers/support_descriptions.h"
#include "report/quarvel_info_report.h"

void CReportPropertyDescriber::DescribeJointProperties(std::string& text, const CProjectSettings& settings,
                                                       const CJointProperties& joint, const GKT_Units& units, int stage,
                                                       std::string* changed, bool compare_with_base,
                                                       int stage_count) const {
    text = ::DescribeJointProperties(settings, &joint, units, stage, changed, compare_with_base, stage_count);
}

void CReportPropertyDescriber::DescribeStructuralInterface(std::string& text, const CProjectSettings& settings,
                                                           const CCompositeProperty& properties) const {
    text = ::DescribeStructuralInterface(settings, &properties);
}

void CReportPropertyDescriber::DescribeMaterialProperties(std::string& text, const CProjectSettings& settings,
                                                          const CMaterialProperties& material, const GKT_Units& units,
                                                          int stage, std::string* changed, bool compare_with_base,
                                                          int groups, const DPoint* point, double value1,
                                                          double value2) const {
    text = ::DescribeMaterialProperties(settings, &material, units, stage, changed, compare_with_base, groups, point,
                                        value1, value2);
}

void CReportPropertyDescriber::DescribeLinerProperties(std::string& text, const CLinerProperties& liner,
                                                       const GKT_Units& units, int stage, std::string* changed,
                                                       bool compare_with_base) const {
    text = ::DescribeLinerProperties(&liner, units, stage, changed, compare_with_base);
}

void CReportPropertyDescriber::WriteJointStageChanges(GKT_InfoSection& out, const CProjectSettings& settings,
                                                      const CJointProperties& joint, const GKT_Units& units) const {
    std::vector<GKT_InfoLine> lines;
    CQuarvelInfoReport report;
    report.SetProjectSettings(&settings);
    report.SetUnits(&units);
    report.SetRecorder(&lines);
    report.WriteJointStageChanges(&joint, true, true);
    // Each line at its own indent; the section's indent as it was after.
    const int kept = out.get_indent_level();
    const auto indent_to = [&out](int level) {
        while (out.get_indent_level() < level) out.indent_more();
        while (out.get_indent_level() > level) out.indent_less();
    };
    for (const GKT_InfoLine& line : lines) {
        indent_to(kept + line.indent_level);
        out.add_line(line.kind, line.text);
    }
    indent_to(kept);
}
