#pragma once

#include <string>
#include <vector>

#include "model/objects/settings/joint_properties.h"
#include "ui/properties/staged_record_dialog.h"

class CProjectSettings;
class CPropertyDescriber;
class GKT_Units;

// The factors of one joint property in the stages where they change: a grid
// row per stage with defined factors, each factor multiplying the joint's
// value from that stage on, and beside it a summary of the joint and what
// changes in which stage, refreshed after every change in the grid.
class CStagedJointDialog
    : public CStagedRecordDialog<CJointProperties, CJointStageFactors, &CJointProperties::stage_factors,
                                 &CJointStageFactors::defined> {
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
    void SetRecord(CJointProperties* record) { LoadRows(record); }
    void SetCriterion(int criterion) { criterion_ = criterion; }
    void SetAdditionalPressure(bool on) { additional_pressure_ = on; }

    // The factor each column after the stage column edits, for a criterion
    // and the additional pressure.
    static std::vector<int> ColumnFactors(int criterion, bool additional_pressure);
    static std::vector<std::string> ColumnTitles(int criterion, bool additional_pressure);

    bool OnInitDialog() override;

    // Reads every row into entries (their stage numbers in stages); stops at
    // the first bad cell.
    StageGridStop ReadGrid(std::vector<CJointStageFactors>& entries, std::vector<int>& stages) const {
        return ReadRows(entries, stages);
    }
    // The record with the grid applied; its slip flags stay as they are.
    bool ApplyTo(CJointProperties& record, StageGridStop* stop = nullptr) const { return WriteRows(record, stop); }

protected:
    using CStagedRecordDialog::ColumnTitles;
    void DescribeStages(GKT_InfoSection& lines, CJointProperties& shown) const override;

private:
    static std::vector<CStagedColumn> Columns(int criterion, bool additional_pressure);

    int slip_start_;
    int criterion_ = CJointProperties::kNoSlip;
    bool additional_pressure_ = false;
};
