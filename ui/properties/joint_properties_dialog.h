#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/dialog_providers.h"
#include "framework/cad/controls/control_groups.h"
#include "model/objects/settings/joint_properties.h"
#include "ui/properties/property_table_dialog.h"

class CProjectSettings;
class CPropertyDescriber;
class GKT_Units;

// The model's joint property table, one tab per joint with its colour: the
// name and colour, the two stiffnesses, the slip criterion with its values
// shown in place, the pressure inside the joint, staging with slip from a
// chosen stage and per-stage factors, initial deformation, strength
// reduction, and Copy To other joints. It edits the opener's copies; a value
// that does not pass keeps the tab and the records as they were.
class CJointPropertiesDialog : public CPropertyTableDialog {
public:
    enum : int {
        IDD = 10003,
        IDC_TABS = 16102,
        IDC_NAME = 16036,
        IDC_COLOUR = 16228,
        IDC_CRITERION = 16038,
        IDC_SLIP_GROUP = 16461,
        IDC_NONE_GROUP = 16487,
        IDC_MOHR_GROUP = 16482,
        IDC_BARTON_GROUP = 16483,
        IDC_HYPERBOLIC_GROUP = 16484,
        IDC_DUNCAN_GROUP = 16480,
        IDC_MC_TENSILE = 16061,
        IDC_MC_COHESION = 16078,
        IDC_MC_FRICTION = 16213,
        IDC_JCS = 16065,
        IDC_JRC = 16099,
        IDC_BB_RESIDUAL = 16519,
        IDC_GEO_PEAK_ADHESION = 16141,
        IDC_GEO_PEAK_FRICTION = 16225,
        IDC_GEO_RES_ADHESION = 16235,
        IDC_GEO_RES_FRICTION = 16168,
        IDC_DUNCAN_TENSILE = 16059,
        IDC_DUNCAN_COHESION = 16070,
        IDC_DUNCAN_FRICTION = 16537,
        IDC_DUNCAN_ATMOSPHERIC = 16150,
        IDC_DUNCAN_FAILURE_RATIO = 16152,
        IDC_DUNCAN_EXPONENT = 16209,
        IDC_NORMAL_STIFFNESS = 16016,
        IDC_SHEAR_STIFFNESS = 16819,
        IDC_NORMAL_LABEL = 16426,
        IDC_SHEAR_LABEL = 16425,
        IDC_MC_TENSILE_LABEL = 16074,
        IDC_MC_COHESION_LABEL = 16535,
        IDC_JCS_LABEL = 16090,
        IDC_GEO_PEAK_ADHESION_LABEL = 16104,
        IDC_GEO_RES_ADHESION_LABEL = 16164,
        IDC_DUNCAN_TENSILE_LABEL = 16066,
        IDC_DUNCAN_COHESION_LABEL = 16544,
        IDC_DUNCAN_ATMOSPHERIC_LABEL = 16030,
        IDC_GROUNDWATER = 16486,
        IDC_ADDITIONAL = 16485,
        IDC_ADDITIONAL_VALUE = 16479,
        IDC_LINER_SIDE = 16488,
        IDC_STAGED = 16285,
        IDC_DEFINE_FACTORS = 16286,
        IDC_SLIP_START = 16316,
        IDC_SLIP_SPIN = 16405,
        IDC_SLIP_LABEL = 16404,
        IDC_INITIAL_DEFORMATION = 16121,
        IDC_APPLY_SSR = 16436,
        IDC_COPY_TO = 16523,
        IDC_USED_ONLY = 16430,
    };

    // The opener's project settings and units, read only; the record shown first.
    CJointPropertiesDialog(const CProjectSettings& settings, const GKT_Units& units, int initial_index,
                           plat::Wnd* parent = nullptr);
    static plat::DialogTemplate make_template();

    // Where the staged summary's text comes from; the base describer by default.
    void SetDescriber(const CPropertyDescriber* describer) { describer_ = describer; }

    // Applies a slip start stage (1-based; -1 stands for 305) to a record of
    // a model of stage_count stages: slip allowed from that stage on. A stage
    // outside 1 to the stage count changes nothing.
    static void SetSlipStartStage(CJointProperties& record, int start, int stage_count);

    bool OnInitDialog() override;
    void DoDataExchange(plat::DataExchange* pDX) override;
    bool OnCommand(int id, int code) override;
    bool OnNotify(plat::NotifyMessage& message, long& result) override;
    void OnOK() override;

    void LoadRecord(int index);
    // Writes the controls' values into the record; they passed validation.
    void StoreRecord(int index);
    void UpdateEnabling();
    void OnUsedOnly();
    void OnDefineFactors();
    void OnCopyTo();

    // The opener's copies.
    std::vector<CJointProperties> m_joints;
    int m_stage_count = 1;

    // The controls' values.
    double m_normal_stiffness = 0, m_shear_stiffness = 0;
    double m_mc_tensile = 0, m_mc_cohesion = 0, m_mc_friction = 0;
    double m_jcs = 0, m_jrc = 0, m_bb_residual = 0;
    double m_geo_peak_adhesion = 0, m_geo_peak_friction = 0, m_geo_res_adhesion = 0, m_geo_res_friction = 0;
    double m_additional_pressure = 0;
    int m_groundwater = 0, m_additional = 0, m_liner_side = 0;
    int m_staged = 0;
    int m_slip_start = 1;
    int m_initial_deformation = 1, m_apply_ssr = 0;
    plat::Colour m_colour = 0;

    const CTabColorImageList& swatches() const { return swatches_; }

private:
    // Exchanges the controls' values and stores the shown record: false, the
    // dialog telling why, when a value does not pass.
    bool StoreShown();
    void BuildTabs();
    void SelectTabOf(int index);
    // The criterion shown: the list's choice, or a record's code the list
    // has no item for (Duncan Hyperbolic) while nothing is chosen.
    int SelectedCriterion() const;
    void ShowCriterionGroup();
    bool strength_reduction() const;

    const CProjectSettings& settings_;
    const CPropertyDescriber* describer_ = nullptr;
    bool any_used_ = false;
    // The criterion of the record shown when the list has no item for it.
    int kept_criterion_ = CJointProperties::kNoSlip;
    CControlGroups groups_;
};

// The dialog over parent on the request's copies: false on Cancel; after OK
// the records as the user left them and the record shown last.
bool RunJointPropertiesDialog(CPropertyDialogs::DefineJoints& request, plat::Wnd* parent);
