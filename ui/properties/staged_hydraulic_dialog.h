#pragma once

#include <string>
#include <vector>

#include "model/objects/settings/material_properties.h"
#include "ui/properties/staged_record_dialog.h"

class CProjectSettings;
class CPropertyDescriber;
class GKT_Units;

// The factors of one material's hydraulic parameters in the stages where
// they change: a grid row per stage with defined factors, the columns its
// permeability model uses, and a summary of the properties stage by stage.
// The material is written on OK only.
class CStagedHydraulicDialog
    : public CStagedRecordDialog<CMaterialProperties, CHydraulicStageFactors,
                                 &CMaterialProperties::hydraulic_stage_factors, &CHydraulicStageFactors::active> {
public:
    enum : int { IDD = 10061 };
    static constexpr const char* kNoStageMessage = "Factors must be defined for at least for one stage.";

    // A column after the stage column: its header and the factor it edits.
    using Column = CStagedColumn;

    CStagedHydraulicDialog(const GKT_Units& units, const CProjectSettings& settings, int stage_count,
                           plat::Wnd* parent = nullptr);

    // One row per active record (stage 1, every factor 1, when none is).
    void SetMaterial(CMaterialProperties* material);

    // The columns of a hydraulic record's model, in order.
    static std::vector<Column> Columns(const CHydraulicProperty& record);
    // The text a factor column starts as wide as.
    static std::string SampleText(const Column& column);

    // Reads every row; stops at the first bad cell.
    StageGridStop CollectFactors(std::vector<CHydraulicStageFactors>& entries, std::vector<int>& stages) const {
        return ReadRows(entries, stages);
    }
    // Every record made inactive, then the rows' records written and active.
    bool StoreFactors(CMaterialProperties& material, StageGridStop* stop = nullptr) const {
        return WriteRows(material, stop);
    }

protected:
    std::string ColumnSample(int col) const override;
    void DescribeStages(GKT_InfoSection& lines, CMaterialProperties& shown) const override;
};
