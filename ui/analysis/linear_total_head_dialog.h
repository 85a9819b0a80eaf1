#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "app/dialog_providers.h"
#include "framework/cad/controls/grid_ctrl.h"
#include "framework/cad/controls/image_button.h"
#include "framework/cad/controls/tips_dialog.h"
#include "model/objects/groundwater/linear_head_params.h"

class GKT_Units;

// The heads' grid: its columns share its width whatever its size.
class CHeadGrid : public CGridCtrl {
public:
    void FitColumns();
    void on_size(plat::Size) override { FitColumns(); }
};

// The heads at the start and the end of a stretch of boundary for the
// linearly varied total head tool, and whether they vary with elevation or
// with the distance along the boundary; once, or per stage. The opener sets
// the record, the stage count and the units before DoModal and reads the
// record back after OK.
class CLinearTotalHeadDialog : public CTipsDialog {
public:
    enum : int {
        IDD = 22118,
        IDC_VERTICAL = 17096,
        IDC_ALONG_BOUNDARY = 17097,
        IDC_HEADS_LABEL = 17103,
        IDC_GRID = 16283,
        IDC_STAGED = 17101,
    };
    static constexpr const char* kNotANumber = "Please, enter a numerical value";

    explicit CLinearTotalHeadDialog(plat::Wnd* parent = nullptr);
    static plat::DialogTemplate make_template();

    void SetUnits(const GKT_Units* units) { units_ = units; }
    void SetStageCount(int count) { stage_count_ = std::clamp(count, 1, kStageCount); }

    // The grid in the layout the stage box asks for, keeping what was typed
    // in the other layout.
    void FillGrid();
    // The cells into the record; false, with the cell reported, when one
    // holds no number.
    bool ReadGrid(CLinearHeadParams& heads);

    bool OnInitDialog() override;
    bool OnCommand(int id, int code) override;
    void OnOK() override;

    CHeadGrid& grid() { return grid_; }

    CLinearHeadParams m_heads;

private:
    std::string length_unit() const;
    // The cell's number; a cell left as shown keeps the value exactly.
    bool read_cell(int row, int col, double& value);

    const GKT_Units* units_ = nullptr;
    int stage_count_ = 1;
    CHeadGrid grid_;
    CImageButton buttons_;
    // The staged rows' texts while the single layout shows.
    std::vector<std::string> kept_start_, kept_end_;
};

// The dialog over parent on the request: false on Cancel, the record as the
// user left it after OK.
bool RunLinearTotalHeadDialog(CAnalysisDialogs::LinearTotalHead& request, plat::Wnd* parent);
