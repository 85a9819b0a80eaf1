#pragma once

#include <string>
#include <vector>

#include "model/objects/settings/material_properties.h"
#include "ui/properties/staged_record_dialog.h"

class CProjectSettings;
class CPropertyDescriber;
class GKT_Units;

// The factors of one material in the stages where they change: a grid row
// per stage with defined factors, with exactly the columns the material's
// settings use, and beside it a summary of what changes in which stage. The
// material is written on OK only.
class CStagedMaterialDialog
    : public CStagedRecordDialog<CMaterialProperties, CMaterialStageFactors, &CMaterialProperties::stage_factors,
                                 &CMaterialStageFactors::marked> {
public:
    enum : int { IDD = 10035 };

    // A column after the stage column: its header and the factor (1 to 70)
    // it edits.
    using Column = CStagedColumn;

    CStagedMaterialDialog(const GKT_Units& units, const CProjectSettings& settings, plat::Wnd* parent = nullptr);

    // One row per stage with defined factors (stage 1, every factor 1, when
    // there is none).
    void SetMaterial(CMaterialProperties* material);
    // The groundwater method is finite element: the unsaturated strength
    // factors are offered.
    void SetFEGroundwater(bool on) { fe_groundwater_ = on; }

    // The columns a material's settings use, in order.
    static std::vector<Column> Columns(const CMaterialProperties& material, bool fe_groundwater);

    // Reads every row; stops at the first bad cell.
    StageGridStop CollectFactors(std::vector<CMaterialStageFactors>& entries, std::vector<int>& stages) const {
        return ReadRows(entries, stages);
    }
    // The material's factor records rewritten from the grid.
    bool StoreFactors(CMaterialProperties& material, StageGridStop* stop = nullptr) const {
        return WriteRows(material, stop);
    }

protected:
    void DescribeStages(GKT_InfoSection& lines, CMaterialProperties& shown) const override;
    void CompleteEntry(CMaterialStageFactors& entry) const override;

private:
    bool fe_groundwater_ = false;
};
