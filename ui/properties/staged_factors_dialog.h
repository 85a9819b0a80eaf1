#pragma once

#include <algorithm>
#include <cstddef>
#include <set>
#include <string>
#include <vector>

#include "framework/cad/controls/grid_ctrl.h"
#include "framework/cad/controls/image_button.h"
#include "framework/cad/controls/tips_dialog.h"
#include "ui/controls/rich_edit_pane.h"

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

// The factor's text as a cell shows it: up to 15 significant digits.
std::string FactorText(double factor);

// The frame of the staged property dialogs: a grid with one row per stage
// whose factors are defined (the stage number in the shaded first column),
// "&Add Stage" and "&Delete Stage" below it and a summary of what the factors
// do beside it, refreshed after every change in the grid. The window grows
// at first until the whole grid shows and follows its border. A subclass
// gives the columns, the rows' values and the summary, and keeps one working
// entry per row, which the rows' additions and removals keep in step.
class CStagedFactorsDialog : public CTipsDialog {
public:
    enum : int {
        IDC_GRID = 16314,
        IDC_ADD = 16315,
        IDC_DELETE = 16291,
        IDC_SUMMARY_LABEL = 16445,
        IDC_SUMMARY = 16444,
    };
    // The stage cells' shade.
    static constexpr plat::Colour kStageShade = 0xFFF0E0;

    static plat::DialogTemplate make_template(int id, const std::string& caption);

    void SetStageCount(int count) { stage_count_ = count; }
    int stage_count() const { return stage_count_; }

    bool OnInitDialog() override;
    bool OnCommand(int id, int code) override;
    bool OnNotify(plat::NotifyMessage& message, long& result) override;
    void on_size(plat::Size client) override;

    virtual void RefreshSummary() = 0;
    void RefreshButtons();
    void OnAddStage();
    void OnDeleteStage();

    CGridCtrl& grid() { return grid_; }
    const CGridCtrl& grid() const { return grid_; }
    CRichEditPane& summary() { return summary_; }

    // A whole number, blanks around it allowed; false for anything else.
    static bool ParseStage(const std::string& text, int& value);

protected:
    CStagedFactorsDialog(plat::DialogTemplate tmpl, plat::Wnd* parent);

    // The header texts, the stage column's first.
    virtual std::vector<std::string> ColumnTitles() const = 0;
    // A text a column is at least as wide as; empty: its cells' and title's width.
    virtual std::string ColumnSample(int col) const { return (void)col, std::string(); }
    // The text of a factor cell (col from 1) of a working row.
    virtual std::string CellText(std::size_t row, int col) const = 0;
    virtual std::size_t WorkingRowCount() const = 0;
    // Working rows follow the grid's: one more at the end, some gone, or as
    // many as the grid has (a paste added rows).
    virtual void AppendWorkingRow() = 0;
    virtual void EraseWorkingRows(std::size_t first, std::size_t end) = 0;
    virtual void ResizeWorkingRows(std::size_t count) = 0;

    // The stage of a row's first cell, refused outside 1 to the stage count
    // or when an earlier row (in seen) has it already.
    StageGridStop ReadStage(int row, std::set<int>& seen, int& stage) const;
    // A factor cell: left as shown it keeps the factor exactly; otherwise a
    // number that is not negative.
    StageGridStop ReadFactor(int row, int col, double& factor) const;
    // Shows what a reading stopped at: on the cell, or in a box.
    void ReportStop(const StageGridStop& stop);

    // The stage number (1-based) each working row started with.
    std::vector<int> stages_;

private:
    void FillGrid();
    // The stage cell and the factors of a row, as shown.
    void FormatRow(int row);
    void FormatRows();
    void MatchRowsToGrid();
    // The window grows until the whole grid shows, within the screen.
    void FitToGrid();
    void Layout(plat::Size client);

    int stage_count_ = 1;
    CGridCtrl grid_;
    CRichEditPane summary_;
    CImageButton buttons_;
    // The first size's split between the grid and the summary.
    int summary_width_ = 0;
};

// CStagedFactorsDialog with its working rows: one entry per row.
template <class Entry>
class CStagedRowsDialog : public CStagedFactorsDialog {
public:
    const std::vector<Entry>& rows() const { return rows_; }

protected:
    using CStagedFactorsDialog::CStagedFactorsDialog;

    std::size_t WorkingRowCount() const override { return rows_.size(); }
    void AppendWorkingRow() override {
        rows_.emplace_back();
        stages_.push_back(0);
    }
    void EraseWorkingRows(std::size_t first, std::size_t end) override {
        end = std::min(end, rows_.size());
        if (first >= end) return;
        rows_.erase(rows_.begin() + std::ptrdiff_t(first), rows_.begin() + std::ptrdiff_t(end));
        stages_.erase(stages_.begin() + std::ptrdiff_t(first),
                      stages_.begin() + std::ptrdiff_t(std::min(end, stages_.size())));
    }
    void ResizeWorkingRows(std::size_t count) override {
        rows_.resize(count);
        stages_.resize(count, 0);
    }

    std::vector<Entry> rows_;
};
