#pragma once

#include <array>

#include "framework/cad/controls/grid_ctrl.h"
#include "framework/cad/controls/image_button.h"
#include "framework/cad/controls/tips_dialog.h"
#include "mesh/generator/staged_values.h"

// One factor per stage of the model in a grid, the stage numbers beside
// them; the stages past the model's take the last stage's factor on OK.
class CStageFactorDialog : public CTipsDialog {
public:
    enum : int { IDD = 10092, IDC_GRID = 16283 };

    explicit CStageFactorDialog(plat::Wnd* parent = nullptr);
    static plat::DialogTemplate make_template();

    void SetStageCount(int count) { stage_count_ = count; }
    // By stage index; read back after IDOK.
    std::array<double, kStageCount> m_factors{};

    bool OnInitDialog() override;
    void OnOK() override;
    void on_size(plat::Size client) override;

    CGridCtrl& grid() { return grid_; }

private:
    int stage_count_ = 1;
    CGridCtrl grid_;
    CImageButton buttons_;
};
