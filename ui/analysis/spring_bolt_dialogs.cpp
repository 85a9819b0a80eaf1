#include "ui/analysis/spring_bolt_dialogs.h"

#include <algorithm>

#include "framework/cad/controls/dialog_utils.h"
#include "plat/message_box.h"

namespace {

constexpr unsigned kTab = plat::WS_TABSTOP;

// An integer edit with its up-down arrows stepping through the stages.
void init_stage_spin(plat::Dialog& dialog, int spin_id, int edit_id, int stage_count, int shown) {
    plat::DlgItem* spin = dialog.GetDlgItem(spin_id);
    if (!spin) return;
    spin->SetBuddy(dialog.GetDlgItem(edit_id));
    spin->SetRange32(1, std::max(1, stage_count));
    spin->SetPos32(shown);
}

}  // namespace

CAddSpringDialog::CAddSpringDialog(const GKT_Units& units, plat::Wnd* parent)
    : CTipsDialog(make_template(), parent), units_(units.get_system()) {}

plat::DialogTemplate CAddSpringDialog::make_template() {
    using plat::ControlKind;
    plat::DialogTemplate t;
    t.id = IDD;
    t.caption = "Add Nodal Spring";
    t.size = {214, 166};
    t.style |= plat::DS_CONTEXTHELP;
    t.add(ControlKind::group_box, -1, "Initial &Forces", 7, 7, 200, 42);
    t.add(ControlKind::static_text, IDC_FX_LABEL, "Initial spring force, Fx  (%u):", 14, 20, 130, 8);
    t.add(ControlKind::edit, IDC_FX, "", 148, 18, 52, 12, kTab | plat::ES_AUTOHSCROLL);
    t.add(ControlKind::static_text, IDC_FY_LABEL, "Initial spring force, Fy  (%u):", 14, 34, 130, 8);
    t.add(ControlKind::edit, IDC_FY, "", 148, 32, 52, 12, kTab | plat::ES_AUTOHSCROLL);
    t.add(ControlKind::group_box, -1, "Spring &Stiffness", 7, 53, 200, 42);
    t.add(ControlKind::static_text, IDC_KX_LABEL, "Spring stiffness, Kx (%u):", 14, 66, 130, 8);
    t.add(ControlKind::edit, IDC_KX, "", 148, 64, 52, 12, kTab | plat::ES_AUTOHSCROLL);
    t.add(ControlKind::static_text, IDC_KY_LABEL, "Spring stiffness, Ky (%u):", 14, 80, 130, 8);
    t.add(ControlKind::edit, IDC_KY, "", 148, 78, 52, 12, kTab | plat::ES_AUTOHSCROLL);
    t.add(ControlKind::group_box, IDC_STAGING, "Staging", 7, 99, 200, 42);
    t.add(ControlKind::static_text, IDC_INSTALL_LABEL, "I&nstall at stage:", 14, 112, 80, 8);
    t.add(ControlKind::edit, IDC_INSTALL, "", 148, 110, 40, 12, kTab | plat::ES_AUTOHSCROLL | plat::ES_NUMBER);
    t.add(ControlKind::spin, IDC_INSTALL_SPIN, "", 188, 110, 10, 12);
    t.add(ControlKind::check_box, IDC_REMOVE, "&Remove at stage:", 14, 126, 90, 10, kTab);
    t.add(ControlKind::edit, IDC_REMOVE_STAGE, "", 148, 124, 40, 12, kTab | plat::ES_AUTOHSCROLL | plat::ES_NUMBER);
    t.add(ControlKind::spin, IDC_REMOVE_SPIN, "", 188, 124, 10, 12);
    t.add(ControlKind::default_push_button, plat::IDOK, "OK", 102, 146, 50, 14, kTab);
    t.add(ControlKind::push_button, plat::IDCANCEL, "Cancel", 157, 146, 50, 14, kTab);
    return t;
}

void CAddSpringDialog::DoDataExchange(plat::DataExchange* pDX) {
    pDX->PrepareCtrl(plat::IDOK);
    pDX->PrepareCtrl(plat::IDCANCEL);
    DDX_DoubleInRange(pDX, IDC_FX, m_fx, "Initial Spring Force (-inf,inf)");
    DDX_DoubleInRange(pDX, IDC_FY, m_fy, "Initial Spring Force (-inf,inf)");
    DDX_DoubleInRange(pDX, IDC_KX, m_kx, "Spring Stiffness (0,inf)");
    DDX_DoubleInRange(pDX, IDC_KY, m_ky, "Spring Stiffness (0,inf)");
    const int last = std::max(1, m_stage_count);
    plat::DDX_Text(pDX, IDC_INSTALL, shown_install_);
    plat::DDV_MinMaxInt(pDX, shown_install_, 1, last);
    plat::DDX_Check(pDX, IDC_REMOVE, remove_checked_);
    plat::DDX_Text(pDX, IDC_REMOVE_STAGE, shown_remove_);
    plat::DDV_MinMaxInt(pDX, shown_remove_, 1, last);
}

bool CAddSpringDialog::OnInitDialog() {
    // The shown stages first: the base initialisation shows the values.
    if (m_install_stage < 0 || m_install_stage >= m_stage_count) m_install_stage = 0;
    if (!m_remove || m_remove_stage <= m_install_stage || m_remove_stage >= m_stage_count)
        m_remove_stage = m_stage_count;
    shown_install_ = m_install_stage + 1;
    shown_remove_ = m_remove_stage;
    remove_checked_ = m_remove && m_stage_count >= 2 ? 1 : 0;
    CTipsDialog::OnInitDialog();
    SubclassDialogButtons(buttons_, this, -1);
    const std::string force = units_.force_label(101), length = units_.length_label(101);
    for (const int id : {IDC_FX_LABEL, IDC_FY_LABEL}) SetDlgItemUnit(*this, id, force + "/" + length);
    for (const int id : {IDC_KX_LABEL, IDC_KY_LABEL}) SetDlgItemUnit(*this, id, force + "/" + length + "/" + length);
    init_stage_spin(*this, IDC_INSTALL_SPIN, IDC_INSTALL, m_stage_count, shown_install_);
    init_stage_spin(*this, IDC_REMOVE_SPIN, IDC_REMOVE_STAGE, m_stage_count, shown_remove_);
    if (m_stage_count < 2)
        EnableControls(this,
                       {IDC_STAGING, IDC_INSTALL_LABEL, IDC_INSTALL, IDC_INSTALL_SPIN, IDC_REMOVE, IDC_REMOVE_STAGE,
                        IDC_REMOVE_SPIN},
                       false);
    enable_remove_stage();
    return true;
}

void CAddSpringDialog::enable_remove_stage() {
    EnableControls(this, {IDC_REMOVE_STAGE, IDC_REMOVE_SPIN}, m_stage_count >= 2 && IsDlgButtonChecked(IDC_REMOVE));
}

bool CAddSpringDialog::OnCommand(int id, int code) {
    if (id == IDC_REMOVE && code == plat::BN_CLICKED) enable_remove_stage();
    return CTipsDialog::OnCommand(id, code);
}

void CAddSpringDialog::OnOK() {
    if (!UpdateData(true)) return;
    m_install_stage = shown_install_ - 1;
    m_remove_stage = shown_remove_ - 1;
    m_remove = remove_checked_ != 0;
    if (m_stage_count >= 2 && m_remove && m_install_stage >= m_remove_stage) {
        plat::message_box("Removal stage number must be greater than installation stage", std::string(),
                          plat::MB_OK | plat::MB_ICONWARNING);
        return;
    }
    EndDialog(plat::IDOK);
}

CStretchBoltsDialog::CStretchBoltsDialog(const GKT_Units& units, plat::Wnd* parent)
    : CTipsDialog(make_template(), parent), units_(units.get_system()) {}

plat::DialogTemplate CStretchBoltsDialog::make_template() {
    using plat::ControlKind;
    plat::DialogTemplate t;
    t.id = IDD;
    t.caption = "Stretch Bolts";
    t.size = {186, 62};
    t.style |= plat::DS_CONTEXTHELP;
    t.add(ControlKind::static_text, -1, "&Enter stretch length (negative to shrink):", 7, 9, 172, 8);
    t.add(ControlKind::edit, IDC_LENGTH, "", 7, 21, 80, 12, kTab | plat::ES_AUTOHSCROLL);
    t.add(ControlKind::static_text, IDC_UNIT, "m", 92, 23, 40, 8);
    t.add(ControlKind::default_push_button, plat::IDOK, "OK", 74, 41, 50, 14, kTab | plat::WS_GROUP);
    t.add(ControlKind::push_button, plat::IDCANCEL, "Cancel", 129, 41, 50, 14, kTab);
    return t;
}

void CStretchBoltsDialog::DoDataExchange(plat::DataExchange* pDX) {
    pDX->PrepareCtrl(plat::IDOK);
    pDX->PrepareCtrl(plat::IDCANCEL);
    DDX_DoubleInRange(pDX, IDC_LENGTH, m_length, "Stretch length (!0)");
}

bool CStretchBoltsDialog::OnInitDialog() {
    CTipsDialog::OnInitDialog();
    SubclassDialogButtons(buttons_, this, -1);
    SetDlgItemText(IDC_UNIT, units_.length_label(100));
    return true;
}

bool RunAddSpringDialog(CAnalysisDialogs::Spring& request, plat::Wnd* parent) {
    const GKT_Units units = request.units ? GKT_Units(request.units->get_system()) : GKT_Units(0);
    CAddSpringDialog dialog(units, parent);
    dialog.m_fx = request.fx;
    dialog.m_fy = request.fy;
    dialog.m_kx = request.kx;
    dialog.m_ky = request.ky;
    dialog.m_stage_count = request.stage_count;
    dialog.m_install_stage = request.install_stage;
    dialog.m_remove_stage = request.remove_stage;
    dialog.m_remove = request.remove;
    if (dialog.DoModal() != plat::IDOK) return false;
    request.fx = dialog.m_fx;
    request.fy = dialog.m_fy;
    request.kx = dialog.m_kx;
    request.ky = dialog.m_ky;
    request.install_stage = dialog.m_install_stage;
    request.remove_stage = dialog.m_remove_stage;
    request.remove = dialog.m_remove;
    return true;
}

bool RunStretchBoltsDialog(double& length, const GKT_Units& units, plat::Wnd* parent) {
    CStretchBoltsDialog dialog(units, parent);
    dialog.m_length = length;
    if (dialog.DoModal() != plat::IDOK) return false;
    length = dialog.m_length;
    return true;
}
