#pragma once

#include <cstdint>
#include <vector>

#include "app/dialog_providers.h"
#include "framework/cad/controls/grid_ctrl.h"
#include "framework/cad/controls/image_button.h"
#include "framework/cad/controls/numeric_spin.h"
#include "framework/cad/controls/tips_dialog.h"
#include "framework/cad/controls/transparent_bitmap_static.h"
#include "framework/core/units.h"
#include "model/objects/settings/distributed_load.h"
#include "plat/dialog.h"

// The per-stage values of a load, one grid row per stage: its factors (two
// for a triangular load whose ends differ), or in total-head mode whether a
// ponded-water load acts and its total head. It knows nothing of loads: the
// opener gives it the lists (each as long as the model keeps them) and takes
// them back after OK, the last stage's values copied into every later entry.
class CStageTotalHeadDialog : public CTipsDialog {
public:
    enum : int { IDD = 10051, IDC_DIFFERENT_ENDS = 16699, IDC_GRID = 16283 };
    // Only the fill of a row whose Apply box is off.
    static constexpr plat::Colour kOffText = plat::rgb(96, 96, 96);
    static constexpr plat::Colour kOffShade = plat::rgb(236, 236, 236);

    explicit CStageTotalHeadDialog(plat::Wnd* parent = nullptr);
    static plat::DialogTemplate make_template();

    bool OnInitDialog() override;
    bool OnCommand(int id, int code) override;
    bool OnNotify(plat::NotifyMessage& message, long& result) override;
    void on_size(plat::Size client) override;
    void OnOK() override;

    void SetupGrid();
    void FillGrid();
    void UpdateApplyShading();
    void OnDifferentEndsClicked();
    void CreateLayout();
    // False at the first cell that is no number, reported on that cell.
    bool ReadGrid();

    CGridCtrl& grid() { return grid_; }

    std::vector<double> m_values;
    std::vector<double> m_second_values;
    std::vector<std::uint8_t> m_apply;
    int m_stage_count = 1;
    bool m_different_ends = false;
    bool m_one_column = true;
    bool m_total_head_mode = false;

private:
    void WriteHeaders();
    // The value columns share the grid's width left of the stage column.
    void FitColumns();
    // A cell left as shown keeps its value exactly.
    bool ReadCell(int row, int col, double& value);

    CGridCtrl grid_;
    CImageButton buttons_;
};

// The distributed load a user sets up before picking the boundary segments
// that carry it (uniform, triangular or ponded water), and the load of one
// or several picked load groups edited afterwards. It edits a copy of the
// record; its openers write the model.
class CAddEditLoadDialog : public CTipsDialog {
public:
    enum : int {
        IDD = 10000,
        IDC_MAGNITUDE1_LABEL = 16471,
        IDC_MAGNITUDE1 = 16473,
        IDC_MAGNITUDE2_LABEL = 16472,
        IDC_MAGNITUDE2 = 16938,
        IDC_STAGE_LOAD = 16475,
        IDC_STAGE_FACTORS = 16476,
        IDC_NORMAL = 16531,
        IDC_VERTICAL = 16492,
        IDC_HORIZONTAL = 16491,
        IDC_GLOBAL_ANGLE = 16939,
        IDC_LOCAL_ANGLE = 16470,
        IDC_ANGLE = 16474,
        IDC_ANGLE_SPIN = 16490,
        IDC_FLIP = 16493,
        IDC_NOTE = 16716,
        IDC_ORIENTATION_PICTURE = 16210,
        IDI_ORIENTATION = 8025,
    };
    enum : int { kEditHelp = 10088, kPondedHelp = 10084, kTriangularHelp = 10001, kUniformHelp = 10085 };

    explicit CAddEditLoadDialog(const GKT_Units& units, plat::Wnd* parent = nullptr);
    static plat::DialogTemplate make_template();

    bool OnInitDialog() override;
    void DoDataExchange(plat::DataExchange* pDX) override;
    bool OnCommand(int id, int code) override;
    void OnOK() override;

    void UpdateMagnitudeLabels();
    void CheckOrientationRadios();
    int GetCheckedOrientation() const;
    void UpdateOrientationControls();
    void UpdateStageFactorsButton();
    void OnStageFactors();

    CDistributedLoad m_load;
    int m_stage_count = 0;
    bool m_editing = false;
    bool m_multiple = false;
    bool m_ponded = false;
    bool m_flip = false;

private:
    GKT_Units units_;
    CImageButton buttons_;
    CNumericSpin angle_spin_;
    CTransparentBitmapStatic orientation_picture_;
    int flip_checked_ = 0;
};

// The line load the view adds at the nodes the user then picks: its
// magnitude (force per length), direction and stage factors.
class CAddLineLoadDialog : public CTipsDialog {
public:
    enum : int {
        IDD = 10047,
        IDC_MAGNITUDE_LABEL = 16471,
        IDC_MAGNITUDE = 16473,
        IDC_STAGE_LOAD = 16475,
        IDC_STAGE_FACTORS = 16476,
        IDC_NORMAL = 16531,
        IDC_VERTICAL = 16492,
        IDC_HORIZONTAL = 16491,
        IDC_GLOBAL_ANGLE = 16939,
        IDC_LOCAL_ANGLE = 16470,
        IDC_ANGLE = 16474,
        IDC_ANGLE_SPIN = 16490,
    };

    explicit CAddLineLoadDialog(const GKT_Units& units, plat::Wnd* parent = nullptr);
    static plat::DialogTemplate make_template();

    bool OnInitDialog() override;
    void DoDataExchange(plat::DataExchange* pDX) override;
    bool OnCommand(int id, int code) override;
    void OnOK() override;

    void CheckOrientationRadios();
    int GetCheckedOrientation() const;
    void UpdateLoadAngleControls();
    void OnStageFactors();

    CDistributedLoad m_load;
    int m_stage_count = 1;

private:
    void UpdateStageFactorsButton();

    GKT_Units units_;
    CImageButton buttons_;
    CNumericSpin angle_spin_;
    CTransparentBitmapStatic orientation_picture_;
};

bool RunAddLoadDialog(CAnalysisDialogs::LoadAdd& request, plat::Wnd* parent);
bool RunEditLoadDialog(CAnalysisDialogs::LoadEdit& request, plat::Wnd* parent);
bool RunAddLineLoadDialog(CAnalysisDialogs::LineLoad& request, plat::Wnd* parent);
