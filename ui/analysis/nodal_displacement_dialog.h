#pragma once

#include <cstdint>
#include <string>

#include "app/dialog_providers.h"
#include "framework/cad/controls/grid_ctrl.h"
#include "framework/cad/controls/image_button.h"
#include "framework/cad/controls/tips_dialog.h"
#include "framework/core/units.h"
#include "mesh/generator/staged_values.h"
#include "plat/dialog.h"

// Stage by stage, whether a prescribed displacement is released (free) and
// the factor on it, in one pair of columns for both directions or one pair
// per direction. Stages are 0-based in the lists, rows 1-based.
class CStageFactorsXYDialog : public CTipsDialog {
public:
    enum : int { IDD = 10080, IDC_DIFFERENT = 16699, IDC_GRID = 16283 };
    enum : int { kStageCol = 0, kFreeXCol = 1, kFactorXCol = 2, kFreeYCol = 3, kFactorYCol = 4 };
    // A free row's factor, greyed and read-only.
    static constexpr plat::Colour kFreeText = plat::rgb(96, 96, 96);
    static constexpr plat::Colour kFreeShade = plat::rgb(236, 236, 236);

    explicit CStageFactorsXYDialog(plat::Wnd* parent = nullptr);
    static plat::DialogTemplate make_template();

    bool OnInitDialog() override;
    bool OnCommand(int id, int code) override;
    bool OnNotify(plat::NotifyMessage& message, long& result) override;
    void on_size(plat::Size client) override;
    void OnOK() override;

    // The factor cells of free rows read-only and grey, the others editable.
    void UpdateFreeShading();
    // The lists rebuilt from the grid; false, with the cell reported, when a
    // factor is no number.
    bool ReadGrid();

    CGridCtrl& grid() { return grid_; }

    int m_stage_count = 1;
    CStagedValues<double> m_factor_x{1.0}, m_factor_y{1.0};
    CStagedValues<std::uint8_t> m_free_x{std::uint8_t(0)}, m_free_y{std::uint8_t(0)};
    bool m_different = false;
    bool m_staged = false;
    bool m_one_direction = true;

private:
    void OnDifferentClicked();
    void WriteHeaders();
    // Fitted to the texts, the hidden Y columns at no width, the rest spread
    // over the grid's width.
    void WidenColumns();
    // The window grows until the whole grid shows, within the screen.
    void FitToGrid();

    CGridCtrl grid_;
    CImageButton buttons_;
};

// A prescribed displacement in X, Y or both, optionally staged, for the
// boundary the user then picks. At least one direction stays ticked.
class CNodalDisplacementDialog : public CTipsDialog {
public:
    enum : int {
        IDD = 10019,
        IDC_USE_X = 16323,
        IDC_X = 16214,
        IDC_USE_Y = 16324,
        IDC_Y = 16200,
        IDC_STAGED = 16173,
        IDC_STAGE_FACTORS = 16476,
    };

    explicit CNodalDisplacementDialog(const GKT_Units& units, plat::Wnd* parent = nullptr);
    static plat::DialogTemplate make_template();

    bool OnInitDialog() override;
    void DoDataExchange(plat::DataExchange* pDX) override;
    bool OnCommand(int id, int code) override;
    void OnOK() override;
    void OnStageFactors();

    // 1 X only, 2 Y only, 3 both; 0 opens as 3.
    int m_mode = 3;
    double m_x = 0.0, m_y = 0.0;
    bool m_staged = false;
    bool m_different = false;
    CStagedValues<double> m_factor_x{1.0}, m_factor_y{1.0};
    CStagedValues<std::uint8_t> m_free_x{std::uint8_t(0)}, m_free_y{std::uint8_t(0)};
    int m_stage_count = 1;

private:
    // A direction's box ticked or cleared by the user: the other one is
    // ticked when neither would be.
    void OnDirectionClicked(int box);
    void EnableControls();

    GKT_Units units_;
    CImageButton buttons_;
};

bool RunNodalDisplacementDialog(CAnalysisDialogs::NodalDisplacement& request, plat::Wnd* parent);
