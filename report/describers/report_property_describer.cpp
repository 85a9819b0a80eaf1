#include "report/describers/report_property_describer.h"

#include "report/describers/material_description.h"
#include "report/describers/support_descriptions.h"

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
