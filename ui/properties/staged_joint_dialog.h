#pragma once

#include <string>
#include <vector>

#include "framework/cad/controls/grid_ctrl.h"
#include "framework/cad/controls/image_button.h"
#include "framework/cad/controls/tips_dialog.h"
#include "model/objects/settings/joint_properties.h"
#include "ui/controls/rich_edit_pane.h"

class CProjectSettings;
class CPropertyDescriber;
class GKT_Units;

// What reading a stage-factor grid found: nothing wrong, or the first bad
// cell (row and column of the grid; row -1 for a grid without rows) and its
// message.
struct StageGridStop {
    bool ok = true;
    int row = -1;
    int col = -1;
    std::string message;
    // The cell is no number at all (its own report, through the grid).
    bool not_a_number = false;
};

// The factors of one joint property in the stages where they change: a grid
// row per stage with defined factors, each factor multiplying the joint's
// value from that stage on, and beside it a summary of the joint and what
// changes in which stage, refreshed after every change in the grid.
class CStagedJointDialog : public CTipsDialog {
public:
    enum : int {
        IDD = 10034,
        IDC_GRID = 16314,
        IDC_ADD = 16315,
        IDC_DELETE = 16291,
        IDC_SUMMARY_LABEL = 16445,
        IDC_SUMMARY = 16444,
        IDI_SMALL = 8016,
    };
    // The stage cells' shade.
    static constexpr plat::Colour kStageShade = 0xFFF0E0;

    // slip_start: the 1-based stage from which the joint may slip.
    CStagedJointDialog(const GKT_Units& units, const CProjectSettings& settings, int slip_start,
                       plat::Wnd* parent = nullptr);
    static plat::DialogTemplate make_template();

    void SetStageCount(int count) { stage_count_ = count; }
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
    bool OnCommand(int id, int code) override;
    bool OnNotify(plat::NotifyMessage& message, long& result) override;
    void OnOK() override;
    void on_size(plat::Size client) override;

    // Reads every row into entries (their stage numbers in stages); stops at
    // the first bad cell.
    StageGridStop ReadGrid(std::vector<CJointStageFactors>& entries, std::vector<int>& stages) const;
    // The record with the grid applied and the slip flags of the slip start.
    bool ApplyTo(CJointProperties& record, StageGridStop* stop = nullptr) const;
    void RefreshSummary();
    void RefreshButtons();
    void OnAddStage();
    void OnDeleteStage();

    CGridCtrl& grid() { return grid_; }
    CRichEditPane& summary() { return summary_; }
    const std::vector<CJointStageFactors>& rows() const { return rows_; }

private:
    void FillGrid();
    // The stage cell and the factors of a row, as shown.
    void FormatRow(int row);
    void FormatRows();
    // Entries for rows a paste added, none for rows gone.
    void MatchRowsToGrid();
    // The window grows until the whole grid shows, within the screen.
    void FitToGrid();
    void Layout(plat::Size client);

    const GKT_Units& units_;
    const CProjectSettings& settings_;
    const CPropertyDescriber* describer_;
    int slip_start_;
    int stage_count_ = 1;
    int criterion_ = CJointProperties::kNoSlip;
    bool additional_pressure_ = false;
    CJointProperties* record_ = nullptr;
    // Beside the grid's data rows.
    std::vector<CJointStageFactors> rows_;
    std::vector<int> stages_;
    std::vector<int> columns_;
    CGridCtrl grid_;
    CRichEditPane summary_;
    CImageButton buttons_;
    // The first size's split between the grid and the summary.
    int summary_width_ = 0;
};

// The factor's text as a cell shows it: up to 15 significant digits.
std::string FactorText(double factor);
