#pragma once

#include <vector>

#include "app/dialog_providers.h"
#include "framework/cad/controls/grid_ctrl.h"
#include "framework/cad/controls/image_button.h"
#include "framework/cad/controls/tips_dialog.h"
#include "plat/dialog.h"

// The stages after which every computed displacement is reset to zero,
// 1-based and increasing, edited as rows of a one-column grid.
class CResetDisplacementsDialog : public CTipsDialog {
public:
    enum : int { IDD = 10043, IDC_RESET = 16542, IDC_GRID = 16429, IDC_ADD = 16315, IDC_DELETE = 16291 };

    explicit CResetDisplacementsDialog(int stage_count, plat::Wnd* parent = nullptr);
    static plat::DialogTemplate make_template();

    bool OnInitDialog() override;
    bool OnCommand(int id, int code) override;
    bool OnNotify(plat::NotifyMessage& message, long& result) override;
    void OnOK() override;

    CGridCtrl& grid() { return grid_; }

    std::vector<int> m_stages;

private:
    void UpdateButtons();
    void OnAddStage();
    void OnDeleteStage();
    // False, with the cell reported, when a row does not hold a stage in order.
    bool ReadStages();

    int stage_count_ = 1;
    CGridCtrl grid_;
    CImageButton buttons_;
};

bool RunResetDisplacementsDialog(CAnalysisDialogs::ResetDisplacements& request, plat::Wnd* parent);
