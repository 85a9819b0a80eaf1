#include "ui/properties/datum_dependent_dialog.h"

#include "framework/cad/controls/dialog_utils.h"
#include "framework/core/units.h"
#include "plat/message_box.h"
#include "ui/properties/number_exchange.h"

CDatumDependentDialog::CDatumDependentDialog(const GKT_Units& units, plat::Wnd* parent)
    : CTipsDialog(make_template(), parent), units_(units) {}

plat::DialogTemplate CDatumDependentDialog::make_template() {
    using plat::ControlKind;
    constexpr unsigned tab = plat::WS_TABSTOP;
    plat::DialogTemplate t;
    t.id = IDD;
    t.caption = "Datum Dependent Properties";
    t.size = {290, 392};
    t.style |= plat::DS_CONTEXTHELP;
    int y = 0;
    const auto row = [&](int label_id, const char* label, int edit_id, bool read_only = false) {
        t.add(ControlKind::static_text, label_id, label, 16, y + 2, 190, 8);
        t.add(ControlKind::edit, edit_id, "", 210, y, 60, 12, tab | (read_only ? plat::ES_READONLY : 0u));
        y += 14;
    };
    const auto cutoff = [&](int check_id, const char* label, int edit_id) {
        t.add(ControlKind::check_box, check_id, label, 16, y + 1, 190, 10, tab);
        t.add(ControlKind::edit, edit_id, "", 210, y, 60, 12, tab);
        y += 14;
    };
    const auto frame = [&](int id, int check_id, const char* title, int top, int height) {
        t.add(ControlKind::group_box, id, "", 7, top, 276, height);
        t.add(ControlKind::check_box, check_id, title, 12, top, 90, 10, tab);
        y = top + 14;
    };
    frame(IDC_MODULUS_GROUP, IDC_MODULUS_ON, "Young's Modulus", 7, 72);
    row(IDC_MODULUS_AT_DATUM_LABEL, "Modulus at Datum (%u):", IDC_MODULUS_AT_DATUM, true);
    row(IDC_MODULUS_DATUM_LABEL, "Datum (%u):", IDC_MODULUS_DATUM);
    row(IDC_MODULUS_CHANGE_LABEL, "Change (%u):", IDC_MODULUS_CHANGE);
    cutoff(IDC_MODULUS_CUTOFF_ON, "Cutoff (%u):", IDC_MODULUS_CUTOFF);
    frame(IDC_COHESION_GROUP, IDC_COHESION_ON, "Cohesion", 84, 114);
    row(IDC_COHESION_AT_DATUM_LABEL, "Cohesion at Datum (peak) (%u):", IDC_COHESION_AT_DATUM, true);
    row(IDC_RES_COHESION_AT_DATUM_LABEL, "Cohesion at Datum (residual) (%u):", IDC_RES_COHESION_AT_DATUM, true);
    row(IDC_COHESION_DATUM_LABEL, "Datum (%u):", IDC_COHESION_DATUM);
    row(IDC_COHESION_CHANGE_LABEL, "Change (peak) (%u):", IDC_COHESION_CHANGE);
    cutoff(IDC_COHESION_CUTOFF_ON, "Cutoff (peak) (%u):", IDC_COHESION_CUTOFF);
    row(IDC_RES_COHESION_CHANGE_LABEL, "Change (residual) (%u):", IDC_RES_COHESION_CHANGE);
    cutoff(IDC_RES_COHESION_CUTOFF_ON, "Cutoff (residual) (%u):", IDC_RES_COHESION_CUTOFF);
    frame(IDC_FRICTION_GROUP, IDC_FRICTION_ON, "Friction Angle", 203, 114);
    row(IDC_FRICTION_AT_DATUM_LABEL, "Friction Angle at Datum (peak) (degrees):", IDC_FRICTION_AT_DATUM, true);
    row(IDC_RES_FRICTION_AT_DATUM_LABEL, "Friction Angle at Datum (residual) (degrees):", IDC_RES_FRICTION_AT_DATUM,
        true);
    row(IDC_FRICTION_DATUM_LABEL, "Datum (%u):", IDC_FRICTION_DATUM);
    row(IDC_FRICTION_CHANGE_LABEL, "Change (peak) (degrees/%u):", IDC_FRICTION_CHANGE);
    cutoff(IDC_FRICTION_CUTOFF_ON, "Cutoff (peak) (degrees):", IDC_FRICTION_CUTOFF);
    row(IDC_RES_FRICTION_CHANGE_LABEL, "Change (residual) (degrees/%u):", IDC_RES_FRICTION_CHANGE);
    cutoff(IDC_RES_FRICTION_CUTOFF_ON, "Cutoff (residual) (degrees):", IDC_RES_FRICTION_CUTOFF);
    t.add(ControlKind::static_text, IDC_NOTE, "", 7, 322, 276, 44);
    t.add(ControlKind::default_push_button, plat::IDOK, "OK", 179, 370, 50, 14, tab);
    t.add(ControlKind::push_button, plat::IDCANCEL, "Cancel", 233, 370, 50, 14, tab);
    return t;
}

bool CDatumDependentDialog::modulus_active() const {
    return IsDlgButtonChecked(IDC_MODULUS_ON) == plat::BST_CHECKED && m_material.IsIsotropic();
}

bool CDatumDependentDialog::strength_active(int check_id) const {
    return IsDlgButtonChecked(check_id) == plat::BST_CHECKED && m_material.IsPlasticIsotropicMohrCoulomb();
}

bool CDatumDependentDialog::OnInitDialog() {
    CTipsDialog::OnInitDialog();
    SubclassDialogButtons(buttons_, this, -1);
    std::string note;
    if (!m_material.IsPlasticIsotropicMohrCoulomb()) {
        note += "Cohesion and Friction Angle only available for:\nPlastic material type, and\nMohr Coulomb failure "
                "criterion";
        EnableControls(this, {IDC_COHESION_ON, IDC_FRICTION_ON}, false);
    }
    if (!m_material.IsIsotropic()) {
        if (!note.empty()) note += "\n\n";
        note += "Young's Modulus only available for:\nIsotropic Elastic Type";
        GetDlgItem(IDC_MODULUS_ON)->EnableWindow(false);
    }
    SetDlgItemText(IDC_NOTE, note);

    for (const int id : {IDC_MODULUS_AT_DATUM_LABEL, IDC_MODULUS_AT_DATUM, IDC_COHESION_AT_DATUM_LABEL,
                         IDC_COHESION_AT_DATUM, IDC_RES_COHESION_AT_DATUM_LABEL, IDC_RES_COHESION_AT_DATUM,
                         IDC_FRICTION_AT_DATUM_LABEL, IDC_FRICTION_AT_DATUM, IDC_RES_FRICTION_AT_DATUM_LABEL,
                         IDC_RES_FRICTION_AT_DATUM})
        m_tips.AddTip(id, "Value is taken from the previous\nMaterial Properties Dialog");
    for (const int id : {IDC_MODULUS_CHANGE, IDC_COHESION_CHANGE, IDC_RES_COHESION_CHANGE, IDC_FRICTION_CHANGE,
                         IDC_RES_FRICTION_CHANGE})
        m_tips.AddTip(id,
                      "Property will increase with depth, for positive change values\nProperty will decrease with "
                      "depth, for negative change values");

    const std::string length = units_.length_label(kUnitWord);
    for (const int id : {IDC_COHESION_DATUM_LABEL, IDC_FRICTION_DATUM_LABEL, IDC_MODULUS_DATUM_LABEL,
                         IDC_FRICTION_CHANGE_LABEL, IDC_RES_FRICTION_CHANGE_LABEL})
        SetDlgItemUnit(*this, id, length);
    const std::string pressure = units_.pressure_label(kUnitWord);
    for (const int id : {IDC_COHESION_AT_DATUM_LABEL, IDC_RES_COHESION_AT_DATUM_LABEL, IDC_MODULUS_CUTOFF_ON,
                         IDC_COHESION_CUTOFF_ON, IDC_RES_COHESION_CUTOFF_ON, IDC_MODULUS_AT_DATUM_LABEL})
        SetDlgItemUnit(*this, id, pressure);
    const std::string per_length = units_.joint_stiffness_label(kUnitWord);
    for (const int id : {IDC_RES_COHESION_CHANGE_LABEL, IDC_COHESION_CHANGE_LABEL, IDC_MODULUS_CHANGE_LABEL})
        SetDlgItemUnit(*this, id, per_length);

    // Each group enables its own controls; its title and cutoff edits follow
    // rules of their own.
    const auto group = [&](CControlGroups& groups, int frame, std::initializer_list<int> out) {
        groups.Init(this, frame, true);
        groups.AddGroup(frame, 0);
        for (const int id : out) groups.RemoveControl(0, id);
    };
    group(modulus_group_, IDC_MODULUS_GROUP, {IDC_MODULUS_ON, IDC_MODULUS_CUTOFF});
    group(cohesion_group_, IDC_COHESION_GROUP, {IDC_COHESION_ON, IDC_COHESION_CUTOFF, IDC_RES_COHESION_CUTOFF});
    group(friction_group_, IDC_FRICTION_GROUP, {IDC_FRICTION_ON, IDC_FRICTION_CUTOFF, IDC_RES_FRICTION_CUTOFF});

    const CMaterialProperties& r = m_material;
    modulus_ = r.youngs_modulus;
    cohesion_ = r.peak_cohesion;
    res_cohesion_ = r.residual_cohesion;
    friction_ = r.peak_friction;
    res_friction_ = r.residual_friction;
    modulus_block_ = r.datum_modulus;
    cohesion_block_ = r.datum_cohesion;
    friction_block_ = r.datum_friction;
    modulus_on_ = r.datum_modulus.on ? 1 : 0;
    modulus_cutoff_on_ = r.datum_modulus.cutoff_on ? 1 : 0;
    cohesion_on_ = r.datum_cohesion.on ? 1 : 0;
    cohesion_cutoff_on_ = r.datum_cohesion.cutoff_on ? 1 : 0;
    res_cohesion_cutoff_on_ = r.datum_cohesion.residual_cutoff_on ? 1 : 0;
    friction_on_ = r.datum_friction.on ? 1 : 0;
    friction_cutoff_on_ = r.datum_friction.cutoff_on ? 1 : 0;
    res_friction_cutoff_on_ = r.datum_friction.residual_cutoff_on ? 1 : 0;
    UpdateData(false);
    UpdateEnabling();
    return true;
}

void CDatumDependentDialog::DoDataExchange(plat::DataExchange* pDX) {
    if (!pDX->m_bSaveAndValidate)
        for (const auto& [id, value] : std::initializer_list<std::pair<int, double>>{
                 {IDC_MODULUS_AT_DATUM, modulus_},
                 {IDC_COHESION_AT_DATUM, cohesion_},
                 {IDC_RES_COHESION_AT_DATUM, res_cohesion_},
                 {IDC_FRICTION_AT_DATUM, friction_},
                 {IDC_RES_FRICTION_AT_DATUM, res_friction_},
             })
            SetDlgItemText(id, ShownNumber(value));
    plat::DDX_Check(pDX, IDC_MODULUS_ON, modulus_on_);
    ExchangeNumber(pDX, IDC_MODULUS_DATUM, modulus_block_.datum);
    ExchangeNumber(pDX, IDC_MODULUS_CHANGE, modulus_block_.change);
    plat::DDX_Check(pDX, IDC_MODULUS_CUTOFF_ON, modulus_cutoff_on_);
    ExchangeNumber(pDX, IDC_MODULUS_CUTOFF, modulus_block_.cutoff);
    plat::DDX_Check(pDX, IDC_COHESION_ON, cohesion_on_);
    ExchangeNumber(pDX, IDC_COHESION_DATUM, cohesion_block_.datum);
    ExchangeNumber(pDX, IDC_COHESION_CHANGE, cohesion_block_.change);
    plat::DDX_Check(pDX, IDC_COHESION_CUTOFF_ON, cohesion_cutoff_on_);
    ExchangeNumber(pDX, IDC_COHESION_CUTOFF, cohesion_block_.cutoff);
    ExchangeNumber(pDX, IDC_RES_COHESION_CHANGE, cohesion_block_.residual_change);
    plat::DDX_Check(pDX, IDC_RES_COHESION_CUTOFF_ON, res_cohesion_cutoff_on_);
    ExchangeNumber(pDX, IDC_RES_COHESION_CUTOFF, cohesion_block_.residual_cutoff);
    plat::DDX_Check(pDX, IDC_FRICTION_ON, friction_on_);
    ExchangeNumber(pDX, IDC_FRICTION_DATUM, friction_block_.datum);
    ExchangeNumber(pDX, IDC_FRICTION_CHANGE, friction_block_.change);
    plat::DDX_Check(pDX, IDC_FRICTION_CUTOFF_ON, friction_cutoff_on_);
    ExchangeNumber(pDX, IDC_FRICTION_CUTOFF, friction_block_.cutoff);
    ExchangeNumber(pDX, IDC_RES_FRICTION_CHANGE, friction_block_.residual_change);
    plat::DDX_Check(pDX, IDC_RES_FRICTION_CUTOFF_ON, res_friction_cutoff_on_);
    ExchangeNumber(pDX, IDC_RES_FRICTION_CUTOFF, friction_block_.residual_cutoff);
}

void CDatumDependentDialog::UpdateEnabling() {
    const bool modulus = modulus_active();
    const bool cohesion = strength_active(IDC_COHESION_ON);
    const bool friction = strength_active(IDC_FRICTION_ON);
    modulus_group_.EnableGroup(0, modulus);
    cohesion_group_.EnableGroup(0, cohesion);
    friction_group_.EnableGroup(0, friction);
    const auto checked = [&](int id) { return IsDlgButtonChecked(id) == plat::BST_CHECKED; };
    GetDlgItem(IDC_MODULUS_CUTOFF)->EnableWindow(modulus && checked(IDC_MODULUS_CUTOFF_ON));
    GetDlgItem(IDC_COHESION_CUTOFF)->EnableWindow(cohesion && checked(IDC_COHESION_CUTOFF_ON));
    GetDlgItem(IDC_RES_COHESION_CUTOFF)->EnableWindow(cohesion && checked(IDC_RES_COHESION_CUTOFF_ON));
    GetDlgItem(IDC_FRICTION_CUTOFF)->EnableWindow(friction && checked(IDC_FRICTION_CUTOFF_ON));
    GetDlgItem(IDC_RES_FRICTION_CUTOFF)->EnableWindow(friction && checked(IDC_RES_FRICTION_CUTOFF_ON));
}

bool CDatumDependentDialog::OnCommand(int id, int code) {
    if (code == plat::BN_CLICKED) switch (id) {
            case IDC_MODULUS_ON:
            case IDC_MODULUS_CUTOFF_ON:
            case IDC_COHESION_ON:
            case IDC_COHESION_CUTOFF_ON:
            case IDC_RES_COHESION_CUTOFF_ON:
            case IDC_FRICTION_ON:
            case IDC_FRICTION_CUTOFF_ON:
            case IDC_RES_FRICTION_CUTOFF_ON: UpdateEnabling(); return true;
            default: break;
        }
    return CTipsDialog::OnCommand(id, code);
}

bool CDatumDependentDialog::CheckCutoff(bool on, double at_datum, double change, double cutoff, int edit_id,
                                        const std::string& name) {
    if (!on) return true;
    std::string message;
    if (change >= 0 && cutoff < at_datum)
        message = name +
                  " is increasing with depth (because change value is positive)\ncutoff must be greater than the "
                  "value at the datum";
    else if (change < 0 && cutoff > at_datum)
        message = name +
                  " is decreasing with depth (because change value is negative)\ncutoff must be less than the value "
                  "at the datum";
    if (message.empty()) return true;
    plat::message_box(message, std::string(), plat::MB_OK | plat::MB_ICONWARNING);
    plat::DlgItem* edit = GetDlgItem(edit_id);
    GotoDlgCtrl(edit);
    edit->SetSel(0, -1);
    return false;
}

void CDatumDependentDialog::OnOK() {
    if (!UpdateData(true)) return;
    const auto checked = [&](int id) { return IsDlgButtonChecked(id) == plat::BST_CHECKED; };
    if (m_material.IsIsotropic() && checked(IDC_MODULUS_ON) &&
        !CheckCutoff(modulus_cutoff_on_, modulus_, modulus_block_.change, modulus_block_.cutoff, IDC_MODULUS_CUTOFF,
                     "Young's Modulus"))
        return;
    if (m_material.IsPlasticIsotropicMohrCoulomb()) {
        if (checked(IDC_COHESION_ON) &&
            (!CheckCutoff(cohesion_cutoff_on_, cohesion_, cohesion_block_.change, cohesion_block_.cutoff,
                          IDC_COHESION_CUTOFF, "Cohesion (peak)") ||
             !CheckCutoff(res_cohesion_cutoff_on_, res_cohesion_, cohesion_block_.residual_change,
                          cohesion_block_.residual_cutoff, IDC_RES_COHESION_CUTOFF, "Cohesion (residual)")))
            return;
        if (checked(IDC_FRICTION_ON) &&
            (!CheckCutoff(friction_cutoff_on_, friction_, friction_block_.change, friction_block_.cutoff,
                          IDC_FRICTION_CUTOFF, "Friction Angle (peak)") ||
             !CheckCutoff(res_friction_cutoff_on_, res_friction_, friction_block_.residual_change,
                          friction_block_.residual_cutoff, IDC_RES_FRICTION_CUTOFF, "Friction Angle (residual)")))
            return;
    }
    ToRecord();
    EndDialog(plat::IDOK);
}

void CDatumDependentDialog::ToRecord() {
    const auto store = [](CDatumValues& block, const CDatumValues& shown, int on, int cutoff_on, int res_cutoff_on) {
        block = shown;
        block.on = on ? 1 : 0;
        block.cutoff_on = cutoff_on ? 1 : 0;
        block.residual_cutoff_on = res_cutoff_on ? 1 : 0;
    };
    store(m_material.datum_modulus, modulus_block_, modulus_on_, modulus_cutoff_on_,
          m_material.datum_modulus.residual_cutoff_on);
    store(m_material.datum_cohesion, cohesion_block_, cohesion_on_, cohesion_cutoff_on_, res_cohesion_cutoff_on_);
    store(m_material.datum_friction, friction_block_, friction_on_, friction_cutoff_on_, res_friction_cutoff_on_);
}
