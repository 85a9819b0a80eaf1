#pragma once

#include <string>
#include <vector>

#include "model/objects/settings/joint_properties.h"
#include "ui/properties/staged_factors_dialog.h"

class CProjectSettings;
class CPropertyDescriber;
class GKT_Units;

// The factors of one joint property in the stages where they change: a grid
// row per stage with defined factors, each factor multiplying the joint's
// value from that stage on, and beside it a summary of the joint and what
// changes in which stage, refreshed after every change in the grid.
class CStagedJointDialog : public CStagedRowsDialog<CJointStageFactors> {
public:
    enum : int {
        IDD = 10034,
        IDI_SMALL = 8016,
    };

    // slip_start: the 1-based stage from which the joint may slip.
    CStagedJointDialog(const GKT_Units& units, const CProjectSettings& settings, int slip_start,
                       plat::Wnd* parent = nullptr);

    // One row per stage index with defined factors (stage 1, every factor 1,
    // when there is none). The record is written on OK only.
    void SetRecord(CJointProperties* record);
    void SetCriterion(int criterion) { criterion_ = criterion; }
    void SetAdditionalPressure(bool on) { additional_pressure_ = on; }
    // Where the summary's text comes from; the base describer by default.
    void SetDescriber(const CPropertyDescriber* describer);

    // The factor each column after the stage column edits, for a criterion
    // and the additional pressure.
    static std::vector<int> ColumnFactors(int criterion, bool additional_pressure);
    static std::vector<std::string> ColumnTitles(int criterion, bool additional_pressure);

    bool OnInitDialog() override;
    void OnOK() override;

    // Reads every row into entries (their stage numbers in stages); stops at
    // the first bad cell.
    StageGridStop ReadGrid(std::vector<CJointStageFactors>& entries, std::vector<int>& stages) const;
    // The record with the grid applied and the slip flags of the slip start.
    bool ApplyTo(CJointProperties& record, StageGridStop* stop = nullptr) const;
    void RefreshSummary() override;

protected:
    std::vector<std::string> ColumnTitles() const override;
    std::string CellText(std::size_t row, int col) const override;

private:
    const GKT_Units& units_;
    const CProjectSettings& settings_;
    const CPropertyDescriber* describer_;
    int slip_start_;
    int criterion_ = CJointProperties::kNoSlip;
    bool additional_pressure_ = false;
    CJointProperties* record_ = nullptr;
    std::vector<int> columns_;
};
