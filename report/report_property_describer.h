#pragma once

#include "model/objects/settings/property_describer.h"

// The report's describer of property records, which main() hands to the
// model documents for their data tips and to the property dialogs for their
// summaries: the texts of the model report.
class CReportPropertyDescriber : public CPropertyDescriber {
public:
    void DescribeJointProperties(std::string& text, const CProjectSettings& settings, const CJointProperties& joint,
                                 const GKT_Units& units, int stage, std::string* changed, bool compare_with_base,
                                 int stage_count) const override;
    void DescribeStructuralInterface(std::string& text, const CProjectSettings& settings,
                                     const CCompositeProperty& properties) const override;
    void DescribeMaterialProperties(std::string& text, const CProjectSettings& settings,
                                    const CMaterialProperties& material, const GKT_Units& units, int stage,
                                    std::string* changed, bool compare_with_base, int groups, const DPoint* point,
                                    double value1, double value2) const override;
    void DescribeLinerProperties(std::string& text, const CLinerProperties& liner, const GKT_Units& units, int stage,
                                 std::string* changed, bool compare_with_base) const override;
    // The report's stage changes in a dialog's layout.
    void WriteMaterialStageChanges(GKT_InfoSection& out, const CProjectSettings& settings,
                                   const CMaterialProperties& material, const GKT_Units& units) const override;
    void WriteJointStageChanges(GKT_InfoSection& out, const CProjectSettings& settings, const CJointProperties& joint,
                                const GKT_Units& units) const override;
    void WriteLinerStageChanges(GKT_InfoSection& out, const CProjectSettings& settings, const CLinerProperties& liner,
                                const GKT_Units& units) const override;
};
