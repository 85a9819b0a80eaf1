#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "app/dialog_providers.h"
#include "framework/cad/controls/control_groups.h"
#include "model/objects/settings/material_properties.h"
#include "ui/properties/property_table_dialog.h"

class CProjectSettings;
class CPropertyDescriber;
class GKT_Units;

// The Cam-Clay materials' three choices: what S7 holds (N or Gamma), what S4
// holds (OCR or the preconsolidation pressure) and whether the elastic value
// is a shear modulus or a Poisson's ratio.
class CCamClayOptionsDialog : public plat::Dialog {
public:
    enum : int {
        IDD = 5004,
        IDC_N = 16779,
        IDC_GAMMA = 16780,
        IDC_OCR = 16929,
        IDC_PO = 16930,
        IDC_SHEAR = 16775,
        IDC_POISSON = 16923,
    };
    explicit CCamClayOptionsDialog(plat::Wnd* parent = nullptr);
    static plat::DialogTemplate make_template();
    void DoDataExchange(plat::DataExchange* pDX) override;

    // 0: N, 1: Gamma.
    int m_specific_volume = 0;
    // 0: OCR, 1: preconsolidation pressure.
    int m_consolidation = 0;
    // 0: constant shear modulus, 1: constant Poisson's ratio.
    int m_elastic = 0;

    // The choices a record's flags make, and back.
    void LoadFrom(const CMaterialProperties& record);
    bool n_given() const { return m_specific_volume == 0; }
    bool ocr_given() const { return m_consolidation == 0; }
    bool poisson_given() const { return m_elastic == 1; }
};

// The model's material table, one tab per material with its colour. A fixed
// set of label and edit rows is relabelled and bound to other fields of the
// record by the elastic type, the failure criterion and the material type;
// the record keeps every set of values side by side, so a choice changed
// back shows the stored values again. It edits the opener's copies; a value
// that does not pass keeps the tab and the records as they were.
class CMaterialPropertiesDialog : public CPropertyTableDialog {
public:
    enum : int {
        IDD = 10014,
        IDC_TABS = 16041,
        IDC_NAME = 16044,
        IDC_COLOUR = 16117,
        IDC_LOADING = 16546,
        IDC_STAGED = 16329,
        IDC_DEFINE_FACTORS = 16317,
        IDC_DATUM = 16654,
        IDC_DEFINE_DATUM = 16468,
        IDC_COPY_TO = 16523,
        IDC_USED_ONLY = 16430,
        IDC_ELASTIC_LABEL = 16926,
        IDC_ELASTIC_TYPE = 16042,
        IDC_CRITERION = 16023,
        IDC_MATERIAL_LABEL = 16925,
        IDC_MATERIAL_TYPE = 16067,
        IDC_OPTIONS = 16924,
        IDC_OTHER_GROUP = 17107,
        IDC_DUNCAN_GROUP = 17105,
        IDC_ELASTIC_ANCHOR = 17108,
        IDC_UNSATURATED_GROUP = 16762,
        IDC_POISSON_CHOICE = 17106,
        IDC_POISSON_CHOICE_LABEL = 16046,
        // Rows: label, edit.
        IDC_UNIT_WEIGHT_LABEL = 16075,
        IDC_UNIT_WEIGHT = 16045,
        IDC_E_LABEL = 16077,
        IDC_E = 16060,
        IDC_P_LABEL = 16103,
        IDC_P = 16062,
        IDC_E1_LABEL = 16087,
        IDC_E1 = 16144,
        IDC_E2_LABEL = 16079,
        IDC_E2 = 16047,
        IDC_EZ_LABEL = 16096,
        IDC_EZ = 16137,
        IDC_V12_LABEL = 16088,
        IDC_V12 = 16139,
        IDC_V1Z_LABEL = 16100,
        IDC_V1Z = 16138,
        IDC_V2Z_LABEL = 16098,
        IDC_V2Z = 16136,
        IDC_DC_MODULUS_LABEL = 16382,
        IDC_DC_MODULUS = 16467,
        IDC_DC_EXP_N_LABEL = 16378,
        IDC_DC_EXP_N = 16415,
        IDC_DC_UNLOADING_LABEL = 16379,
        IDC_DC_UNLOADING = 16465,
        IDC_DC_RF_LABEL = 16381,
        IDC_DC_RF = 16464,
        IDC_DC_ATMOSPHERIC_LABEL = 16215,
        IDC_DC_ATMOSPHERIC = 16018,
        IDC_DC_POISSON_LABEL = 16216,
        IDC_DC_POISSON = 16466,
        IDC_DC_BULK_LABEL = 16403,
        IDC_DC_BULK = 16025,
        IDC_DC_BULK_M_LABEL = 16376,
        IDC_DC_BULK_M = 16416,
        IDC_S1_LABEL = 16118,
        IDC_S1 = 16053,
        IDC_S2_LABEL = 16080,
        IDC_S2 = 16055,
        IDC_S3_LABEL = 16082,
        IDC_S3 = 16052,
        IDC_S4_LABEL = 16083,
        IDC_S4 = 16054,
        IDC_S5_LABEL = 16084,
        IDC_S5 = 16056,
        IDC_S6_LABEL = 16081,
        IDC_S6 = 16057,
        IDC_S7_LABEL = 16085,
        IDC_S7 = 16058,
        IDC_S8_LABEL = 16089,
        IDC_S8 = 16064,
        IDC_PHI_B_LABEL = 16763,
        IDC_PHI_B = 16011,
        IDC_AIR_ENTRY_LABEL = 16013,
        IDC_AIR_ENTRY = 16012,
    };
    using M = CMaterialProperties;

    // The opener's project settings and units, read only; the record shown first.
    CMaterialPropertiesDialog(const CProjectSettings& settings, const GKT_Units& units, int initial_index,
                              plat::Wnd* parent = nullptr);
    static plat::DialogTemplate make_template();

    // Where the staged summary's text comes from; the base describer by default.
    void SetDescriber(const CPropertyDescriber* describer) { describer_ = describer; }

    bool OnInitDialog() override;
    void DoDataExchange(plat::DataExchange* pDX) override;
    bool OnCommand(int id, int code) override;
    bool OnNotify(plat::NotifyMessage& message, long& result) override;
    void OnOK() override;

    void LoadMaterial();
    // Writes the controls' values into the selected tab's record; they
    // passed validation.
    void StoreMaterial();

    void OnInitialLoadingChange();
    void OnElasticTypeChange();
    void OnFailureCriterionChange();
    void OnMaterialTypeChange();
    void OnPoissonTypeChange();
    void OnOptions();
    void UpdateMaterialTypeChoice(bool force);
    void UpdateCriterionChoice(bool force);
    void UpdateStrengthRows();
    void UpdateDatumAndUnsaturated();
    void EnableUnsaturatedStrength(bool enable);
    void ShowCamClayParameters(bool fill_defaults);
    // Field-exit checks: each empties an offending edit after its message.
    // True when the edit passed.
    bool CheckNotNegative(int edit_id);
    void OnPoissonKillFocus();

    void OnUsedOnly();
    void OnCopyTo();
    void OnDefineFactors();
    void OnDefineDatum();

    // The opener's copies.
    std::vector<M> m_materials;
    bool m_strength_reduction = false;
    bool m_fe_groundwater = false;

    // The controls' values.
    double m_unit_weight = 0, m_e = 0, m_p = 0;
    double m_e1 = 0, m_e2 = 0, m_ez = 0, m_v12 = 0, m_v1z = 0, m_v2z = 0;
    double m_dc_modulus = 0, m_dc_exp_n = 0, m_dc_unloading = 0, m_dc_rf = 0, m_dc_atmospheric = 0;
    double m_dc_poisson = 0, m_dc_bulk = 0, m_dc_bulk_m = 0;
    std::array<double, 8> m_s{};
    double m_phi_b = 0, m_air_entry = 0;
    int m_datum = 0, m_staged = 0;

    CCamClayOptionsDialog& cam_clay_options() { return cam_clay_; }

    // The choices shown; the elastic type the record keeps while the list
    // offers no item for it.
    int ElasticType() const;
    int Criterion() const;
    int MaterialType() const;
    static bool IsCamClay(int criterion) { return criterion == M::kCamClay || criterion == M::kModifiedCamClay; }

private:
    // Exchanges the controls' values and stores the shown material: false,
    // the dialog telling why, when a value does not pass.
    bool StoreShown();
    void BuildTabs();
    void SelectTabOfMaterial(int index);
    int SelectedMaterial() const;
    M* Shown();
    void SetEdit(int id, double value);
    void SetLabel(int id, const std::string& text);
    void LabelStrengthRows(int criterion);
    void ApplyDuncanPoissonChoice();
    void ShowElasticGroup(bool duncan);
    bool axisymmetric() const;

    const CProjectSettings& settings_;
    const CPropertyDescriber* describer_ = nullptr;
    bool any_used_ = false;
    bool bulk_row_moved_ = false;
    // The record's elastic type when the list has no item for it.
    int kept_elastic_ = M::kIsotropic;
    CControlGroups groups_;
    CCamClayOptionsDialog cam_clay_;
};

// The dialog over parent on the request's copies: false on Cancel; after OK
// the records as the user left them and the record shown last.
bool RunMaterialPropertiesDialog(CPropertyDialogs::DefineMaterials& request, plat::Wnd* parent);
