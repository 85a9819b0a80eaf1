#include "report/report_property_describer.h"

#include <cfloat>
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

namespace {

// A record's stage changes as the report's dialog layout writes them, each
// line at its own indent below the section's, which is as it was after.
template <class Write>
void WriteStageChangesInto(GKT_InfoSection& out, const CProjectSettings& settings, const GKT_Units& units,
                           Write write) {
    std::vector<GKT_InfoLine> lines;
    CQuarvelInfoReport report;
    report.SetProjectSettings(&settings);
    report.SetUnits(&units);
    report.SetRecorder(&lines);
    write(report);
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

}  // namespace

void CReportPropertyDescriber::WriteJointStageChanges(GKT_InfoSection& out, const CProjectSettings& settings,
                                                      const CJointProperties& joint, const GKT_Units& units) const {
    WriteStageChangesInto(out, settings, units,
                          [&joint](CQuarvelInfoReport& report) { report.WriteJointStageChanges(&joint, true, true); });
}

void CReportPropertyDescriber::WriteLinerStageChanges(GKT_InfoSection& out, const CProjectSettings& settings,
                                                      const CLinerProperties& liner, const GKT_Units& units) const {
    WriteStageChangesInto(out, settings, units,
                          [&liner](CQuarvelInfoReport& report) { report.WriteLinerStageChanges(&liner, true, true); });
}

void CReportPropertyDescriber::WriteMaterialStageChanges(GKT_InfoSection& out, const CProjectSettings& settings,
                                                         const CMaterialProperties& material,
                                                         const GKT_Units& units) const {
    WriteStageChangesInto(out, settings, units, [&material](CQuarvelInfoReport& report) {
        report.WriteMaterialStageChanges(&material, true, true, kDescribeAll, nullptr, DBL_MAX, DBL_MAX);
    });
}
