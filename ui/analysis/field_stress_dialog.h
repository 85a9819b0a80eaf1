#pragma once

#include <array>
#include <vector>

#include "app/dialog_providers.h"
#include "framework/cad/controls/image_button.h"
#include "framework/cad/controls/tab_color_image_list.h"
#include "framework/cad/controls/tips_dialog.h"
#include "framework/core/units.h"
#include "model/objects/settings/loading_settings.h"
#include "model/objects/settings/material_properties.h"
#include "plat/dialog.h"

// The model's in-situ stress: a constant stress state, or one that grows
// with depth below a ground surface; in its advanced part any material may
// have a field stress of its own. Six value rows serve both kinds, their
// labels and meaning set by the type shown. The dialog works on its members
// only: the opener copies them in and, after OK, back.
class CFieldStressDialog : public CTipsDialog {
public:
    enum : int {
        IDD = 10017,
        IDC_TYPE = 16280,
        IDC_ACTUAL_GROUND = 16813,
        IDC_EFFECTIVE = 16910,
        IDC_ADVANCED = 16335,
        IDC_TABS = 16336,
        IDC_CUSTOM = 16333,
        IDC_SEPARATOR = 16334,
        IDC_ADVANCED_HEIGHT = 16322,
    };
    static constexpr int kRows = 6;
    // The rows' labels and edits, main and custom, top to bottom.
    static constexpr std::array<int, kRows> kLabels{16122, 16123, 16124, 16125, 16126, 16127};
    static constexpr std::array<int, kRows> kEdits{16128, 16162, 16130, 16131, 16132, 16133};
    static constexpr std::array<int, kRows> kCustomLabels{16343, 16344, 16345, 16346, 16347, 16348};
    static constexpr std::array<int, kRows> kCustomEdits{16337, 16338, 16339, 16340, 16341, 16342};
    static constexpr const char* kSigmaMessage = "Sigma 1 must be greater or equal to Sigma 3";

    explicit CFieldStressDialog(const GKT_Units& units, plat::Wnd* parent = nullptr);
    static plat::DialogTemplate make_template();

    // The analysis is axisymmetric: sigma 1 and 3 are the horizontal and the
    // vertical stress, and there is one stress ratio.
    void SetAxisymmetric(bool axisymmetric) { axisymmetric_ = axisymmetric; }

    bool OnInitDialog() override;
    void DoDataExchange(plat::DataExchange* pDX) override;
    bool OnCommand(int id, int code) override;
    bool OnNotify(plat::NotifyMessage& message, long& result) override;
    void OnOK() override;
    // False keeps the tab: the shown material's values do not pass.
    bool OnTabChanging();
    void OnTabChanged();

    void FillMaterialTabs();
    void ShowConstantControls();
    void ShowGravityControls();
    // The custom rows of the tab's material, for the type.
    void LoadCustomValues(int tab, int type);
    void StoreCustomValues(int tab, int type);
    void OnTypeChanged();
    void OnAdvanced();
    void ShowAdvanced(bool show);
    bool advanced_shown() const { return advanced_shown_; }
    // False after the message, with the focus on the edit at fault.
    bool CheckSigmas();
    bool CheckCustomSigmas();

    int m_type = CLoadingSettings::kConstantFieldStress;
    CConstantFieldStress m_constant;
    // With the two switches "Use actual ground surface" and "Use effective
    // stress ratio".
    CGravityFieldStress m_gravity;
    std::vector<CMaterialProperties> m_materials;

private:
    // The material of a tab; -1 for none.
    int MaterialOfTab(int tab) const;
    int CurrentTab() const;
    // Labels, units and enabling of both parts for the type shown.
    void UpdateLabels();
    void UpdateEnabling();
    // The two gravity switches and the custom switch as the boxes show them.
    void ReadSwitches();
    void WriteRows(const std::array<int, kRows>& edits, const std::array<double, kRows>& values);

    const GKT_Units& units_;
    bool axisymmetric_ = false;
    // The type whose values the rows show.
    int shown_type_ = CLoadingSettings::kConstantFieldStress;
    bool advanced_shown_ = true;
    std::array<double, kRows> rows_{};
    std::array<double, kRows> custom_rows_{};
    int actual_ground_ = 0;
    int effective_ = 0;
    int custom_ = 0;
    CImageButton buttons_;
    CImageButton advanced_;
    CTabColorImageList swatches_;
};

// The dialog over parent on the request's values: false on Cancel, the
// values as the user left them in the request after OK.
bool RunFieldStressDialog(CAnalysisDialogs::FieldStress& request, plat::Wnd* parent);
