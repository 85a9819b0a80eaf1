#pragma once

#include <string>
#include <vector>

#include "model/objects/settings/material_properties.h"
#include "ui/properties/staged_factors_dialog.h"

class CProjectSettings;
class CPropertyDescriber;
class GKT_Units;

// The factors of one material in the stages where they change: a grid row
// per stage with defined factors, with exactly the columns the material's
// settings use, and beside it a summary of what changes in which stage. The
// material is written on OK only.
class CStagedMaterialDialog : public CStagedRowsDialog<CMaterialStageFactors> {
public:
    enum : int { IDD = 10035 };

    // A column after the stage column: its header and the factor (1 to 70)
    // it edits.
    struct Column {
        std::string title;
        int factor = 0;
        bool operator==(const Column&) const = default;
    };

    CStagedMaterialDialog(const GKT_Units& units, const CProjectSettings& settings, plat::Wnd* parent = nullptr);

    // One row per stage with defined factors (stage 1, every factor 1, when
    // there is none).
    void SetMaterial(CMaterialProperties* material);
    // The groundwater method is finite element: the unsaturated strength
    // factors are offered.
    void SetFEGroundwater(bool on) { fe_groundwater_ = on; }
    void SetDescriber(const CPropertyDescriber* describer);

    // The columns a material's settings use, in order.
    static std::vector<Column> Columns(const CMaterialProperties& material, bool fe_groundwater);

    void OnOK() override;
    void RefreshSummary() override;

    // Reads every row; stops at the first bad cell.
    StageGridStop CollectFactors(std::vector<CMaterialStageFactors>& entries, std::vector<int>& stages) const;
    // The material's factor records rewritten from the grid.
    bool StoreFactors(CMaterialProperties& material, StageGridStop* stop = nullptr) const;

protected:
    std::vector<std::string> ColumnTitles() const override;
    std::string CellText(std::size_t row, int col) const override;

private:
    const GKT_Units& units_;
    const CProjectSettings& settings_;
    const CPropertyDescriber* describer_;
    bool fe_groundwater_ = false;
    CMaterialProperties* material_ = nullptr;
    std::vector<Column> columns_;
};
