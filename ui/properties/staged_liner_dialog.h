#pragma once

#include <string>
#include <vector>

#include "model/objects/settings/liner_properties.h"
#include "ui/properties/staged_record_dialog.h"

class CProjectSettings;
class CPropertyDescriber;
class GKT_Units;

// The factors of one liner property in the stages where they change: a grid
// row per stage with defined factors, with a column for each value the
// liner's type, section and material use, and beside it a summary of the
// liner and what changes in which stage, refreshed after every change.
class CStagedLinerDialog
    : public CStagedRecordDialog<CLinerProperties, CLinerStageFactors, &CLinerProperties::stage_factors,
                                 &CLinerStageFactors::marked> {
public:
    enum : int { IDD = 10033 };

    CStagedLinerDialog(const GKT_Units& units, const CProjectSettings& settings, plat::Wnd* parent = nullptr);

    // One row per stage with defined factors (stage 1, every factor 1,
    // when there is none). The record is written on OK only.
    void SetLiner(CLinerProperties* record) { LoadRows(record); }
    void SetElastic(bool elastic) { elastic_ = elastic; }

    // The factor each column after the stage column edits, with the headers.
    static std::vector<int> ColumnFactors(int liner_type, bool by_thickness, bool elastic);
    static std::vector<std::string> ColumnTitles(int liner_type, bool by_thickness, bool elastic);

    bool OnInitDialog() override;

    // Reads every row (their stage numbers in stages); stops at the first bad cell.
    StageGridStop CollectFactors(std::vector<CLinerStageFactors>& entries, std::vector<int>& stages) const {
        return ReadRows(entries, stages);
    }
    // The record's 305 entries rewritten from the grid: only the rows' stages
    // stay defined, the others keep their factors.
    bool ApplyRows(CLinerProperties& record, StageGridStop* stop = nullptr) const { return WriteRows(record, stop); }

protected:
    using CStagedRecordDialog::ColumnTitles;
    void DescribeStages(GKT_InfoSection& lines, CLinerProperties& shown) const override;

private:
    bool elastic_ = true;
};
