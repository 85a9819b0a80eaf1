#pragma once

#include <string>

#include "framework/cad/controls/control_groups.h"
#include "framework/cad/controls/image_button.h"
#include "framework/cad/controls/tips_dialog.h"
#include "model/objects/settings/material_properties.h"

class GKT_Units;

// Which of a material's Young's modulus, cohesion and friction angle vary
// linearly with depth below a datum, by how much per unit of depth and up to
// which cutoff. The values at the datum are the material's own, shown only.
// It edits its own copy of the record, which the opener takes back after OK.
class CDatumDependentDialog : public CTipsDialog {
public:
    enum : int {
        IDD = 10055,
        IDC_NOTE = 16680,
        // Young's modulus.
        IDC_MODULUS_GROUP = 16661,
        IDC_MODULUS_ON = 16651,
        IDC_MODULUS_AT_DATUM_LABEL = 16679,
        IDC_MODULUS_AT_DATUM = 16678,
        IDC_MODULUS_DATUM_LABEL = 16672,
        IDC_MODULUS_DATUM = 16478,
        IDC_MODULUS_CHANGE_LABEL = 16424,
        IDC_MODULUS_CHANGE = 16489,
        IDC_MODULUS_CUTOFF_ON = 16673,
        IDC_MODULUS_CUTOFF = 16508,
        // Cohesion.
        IDC_COHESION_GROUP = 16932,
        IDC_COHESION_ON = 16652,
        IDC_COHESION_AT_DATUM_LABEL = 16677,
        IDC_COHESION_AT_DATUM = 16676,
        IDC_RES_COHESION_AT_DATUM_LABEL = 16682,
        IDC_RES_COHESION_AT_DATUM = 16681,
        IDC_COHESION_DATUM_LABEL = 16655,
        IDC_COHESION_DATUM = 16510,
        IDC_COHESION_CHANGE_LABEL = 16658,
        IDC_COHESION_CHANGE = 16512,
        IDC_COHESION_CUTOFF_ON = 16665,
        IDC_COHESION_CUTOFF = 16937,
        IDC_RES_COHESION_CHANGE_LABEL = 16657,
        IDC_RES_COHESION_CHANGE = 16514,
        IDC_RES_COHESION_CUTOFF_ON = 16667,
        IDC_RES_COHESION_CUTOFF = 16666,
        // Friction angle.
        IDC_FRICTION_GROUP = 16928,
        IDC_FRICTION_ON = 16653,
        IDC_FRICTION_AT_DATUM_LABEL = 16675,
        IDC_FRICTION_AT_DATUM = 16674,
        IDC_RES_FRICTION_AT_DATUM_LABEL = 16684,
        IDC_RES_FRICTION_AT_DATUM = 16683,
        IDC_FRICTION_DATUM_LABEL = 16656,
        IDC_FRICTION_DATUM = 16533,
        IDC_FRICTION_CHANGE_LABEL = 16659,
        IDC_FRICTION_CHANGE = 16518,
        IDC_FRICTION_CUTOFF_ON = 16669,
        IDC_FRICTION_CUTOFF = 16668,
        IDC_RES_FRICTION_CHANGE_LABEL = 16946,
        IDC_RES_FRICTION_CHANGE = 16499,
        IDC_RES_FRICTION_CUTOFF_ON = 16671,
        IDC_RES_FRICTION_CUTOFF = 16670,
    };

    explicit CDatumDependentDialog(const GKT_Units& units, plat::Wnd* parent = nullptr);
    static plat::DialogTemplate make_template();

    bool OnInitDialog() override;
    void DoDataExchange(plat::DataExchange* pDX) override;
    bool OnCommand(int id, int code) override;
    void OnOK() override;

    void UpdateEnabling();
    // A cutoff on the wrong side of the value at the datum for the change's
    // sign: the message, the cutoff edit selected, false. An equal cutoff,
    // or one that is off, passes.
    bool CheckCutoff(bool on, double at_datum, double change, double cutoff, int edit_id, const std::string& name);

    // The opener's copy, taken back after OK.
    CMaterialProperties m_material;

private:
    void ToRecord();
    bool modulus_active() const;
    bool strength_active(int check_id) const;

    const GKT_Units& units_;
    // The values shown at the datum, never written.
    double modulus_ = 0, cohesion_ = 0, res_cohesion_ = 0, friction_ = 0, res_friction_ = 0;
    // The datum blocks as the controls hold them.
    CDatumValues modulus_block_, cohesion_block_, friction_block_;
    int modulus_on_ = 0, modulus_cutoff_on_ = 0;
    int cohesion_on_ = 0, cohesion_cutoff_on_ = 0, res_cohesion_cutoff_on_ = 0;
    int friction_on_ = 0, friction_cutoff_on_ = 0, res_friction_cutoff_on_ = 0;
    CControlGroups modulus_group_, cohesion_group_, friction_group_;
    CImageButton buttons_;
};
