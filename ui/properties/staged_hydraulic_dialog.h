#pragma once

#include <string>
#include <vector>

#include "model/objects/settings/material_properties.h"
#include "ui/properties/staged_factors_dialog.h"

class CProjectSettings;
class CPropertyDescriber;
class GKT_Units;

// The factors of one material's hydraulic parameters in the stages where
// they change: a grid row per stage with defined factors, the columns its
// permeability model uses, and a summary of the properties stage by stage.
// The material is written on OK only.
class CStagedHydraulicDialog : public CStagedRowsDialog<CHydraulicStageFactors> {
public:
    enum : int { IDD = 10061 };
    static constexpr const char* kNoStageMessage = "Factors must be defined for at least for one stage.";

    // A column after the stage column: its header and the factor it edits.
    struct Column {
        std::string title;
        int factor = 0;
        bool operator==(const Column&) const = default;
    };

    CStagedHydraulicDialog(const GKT_Units& units, const CProjectSettings& settings, int stage_count,
                           plat::Wnd* parent = nullptr);

    // One row per active record (stage 1, every factor 1, when none is).
    void SetMaterial(CMaterialProperties* material);
    void SetDescriber(const CPropertyDescriber* describer);

    // The columns of a hydraulic record's model, in order.
    static std::vector<Column> Columns(const CHydraulicProperty& record);
    // The text a factor column starts as wide as.
    static std::string SampleText(const Column& column);

    void OnOK() override;
    void RefreshSummary() override;

    // Reads every row; stops at the first bad cell.
    StageGridStop CollectFactors(std::vector<CHydraulicStageFactors>& entries, std::vector<int>& stages) const;
    // Every record made inactive, then the rows' records written and active.
    bool StoreFactors(CMaterialProperties& material, StageGridStop* stop = nullptr) const;

protected:
    std::vector<std::string> ColumnTitles() const override;
    std::string CellText(std::size_t row, int col) const override;
    std::string ColumnSample(int col) const override;

private:
    const GKT_Units& units_;
    const CProjectSettings& settings_;
    const CPropertyDescriber* describer_;
    CMaterialProperties* material_ = nullptr;
    std::vector<Column> columns_;
};
