#pragma once

#include <string>
#include <vector>

#include "app/dialog_providers.h"
#include "framework/cad/controls/image_button.h"
#include "framework/cad/controls/row_edit_grid.h"
#include "framework/cad/controls/tips_dialog.h"

// The stage names' table: the stage number fixed, the name edited in place.
// One row per stage, always: rows are neither added nor removed.
class CStageNameGrid : public CRowEditGrid {
public:
    CStageNameGrid();

    void SetNames(const std::vector<std::string>& names);
    // The number column as wide as its title and numbers need, the names
    // the rest of the grid's width.
    void FitColumns();
    // The grid's report on a cell: scrolled to, focused, the message, the
    // cell's edit open.
    void ReportNameError(int row, const std::string& message) { ReportCellError(row, 1, message); }

    // One name a line from the focus cell down, as far as there are stages;
    // a tab ends a line's name. Commas are part of a name.
    bool PasteText(const std::string& text) override;
    // Rows are chosen as the user expects of a table: a click on a stage
    // number chooses its row, Shift and a click or a drag the rows between.
    void on_mouse(const plat::MouseInput& input) override;
    void on_size(plat::Size size) override;

protected:
    int value_columns() const override { return 1; }
    void FillRows(bool pad) override;

private:
    // The data row under a point of the control; -1 above the rows or below them.
    int RowAt(plat::Point point) const;
    // The name cells of the rows from first to last, either way round.
    void SelectRows(int first, int last);

    std::vector<std::string> names_;
    // Where a click last started a choice of rows; -1 when none.
    int anchor_row_ = -1;
    bool dragging_ = false;
};

// Edits the names of the stages, one row per stage. The opener fills
// m_names before DoModal and reads them back after OK; on any other end
// they are to be discarded.
class CRenameStagesDialog : public CTipsDialog {
public:
    enum : int { IDD = 10046, IDC_GRID = 16397, IDC_RESET = 16392 };

    // current_stage: 0-based; its name cell gets the focus.
    explicit CRenameStagesDialog(int current_stage = 0, plat::Wnd* parent = nullptr);
    static plat::DialogTemplate make_template();

    bool OnInitDialog() override;
    bool OnCommand(int id, int code) override;
    void OnOK() override;
    // The selected rows back to "Stage n".
    void OnReset();

    CStageNameGrid& grid_control() { return grid_; }

    std::vector<std::string> m_names;

private:
    int current_stage_;
    CStageNameGrid grid_;
    CImageButton buttons_;
};

// The dialog over parent on the request's names: false on Cancel, the
// edited names in the request after OK.
bool RunRenameStagesDialog(CAnalysisDialogs::RenameStages& request, plat::Wnd* parent);
