#include "ui/analysis/create_external_dialog.h"

#include "framework/cad/controls/dialog_utils.h"

CCreateExternalDialog::CCreateExternalDialog(plat::Wnd* parent) : CTipsDialog(make_template(), parent) {}

plat::DialogTemplate CCreateExternalDialog::make_template() {
    using plat::ControlKind;
    plat::DialogTemplate t;
    t.id = IDD;
    t.caption = "Create External Boundary";
    t.size = {180, 68};
    t.style |= plat::DS_CONTEXTHELP;
    t.add(ControlKind::static_text, -1, "&Boundary Type:", 7, 9, 68, 8);
    t.add(ControlKind::combo_box, IDC_BOUNDARY_TYPE, "", 80, 7, 93, 60);
    t.add(ControlKind::static_text, IDC_FACTOR_LABEL, "&Expansion Factor:", 7, 27, 68, 8);
    t.add(ControlKind::edit, IDC_FACTOR, "", 80, 25, 83, 12);
    t.add(ControlKind::spin, IDC_FACTOR_SPIN, "", 163, 25, 10, 12);
    t.add(ControlKind::default_push_button, plat::IDOK, "OK", 67, 47, 50, 14);
    t.add(ControlKind::push_button, plat::IDCANCEL, "Cancel", 123, 47, 50, 14);
    return t;
}

void CCreateExternalDialog::DoDataExchange(plat::DataExchange* pDX) {
    plat::DDX_CBIndex(pDX, IDC_BOUNDARY_TYPE, type_);
    // Checked whatever the type, the disabled edit of User Defined too: the
    // factor is written back to the mesh set-up either way.
    DDX_Number(pDX, IDC_FACTOR, factor_);
    plat::DDV_MinMaxDouble(pDX, factor_, kLeastFactor, kGreatestFactor);
}

bool CCreateExternalDialog::OnInitDialog() {
    if (factor_ == 0.0) factor_ = kDefaultFactor;
    if (plat::DlgItem* combo = GetDlgItem(IDC_BOUNDARY_TYPE))
        for (const char* item : {"Box", "Circle", "Hull", "User Defined"}) combo->AddString(item);
    CTipsDialog::OnInitDialog();
    SubclassDialogButtons(buttons_, this, -1);
    if (plat::DlgItem* spin = GetDlgItem(IDC_FACTOR_SPIN)) {
        spin->SetBuddy(GetDlgItem(IDC_FACTOR));
        spin->SetRange32(1, int(kGreatestFactor));
    }
    if (plat::DlgItem* combo = GetDlgItem(IDC_BOUNDARY_TYPE)) combo->SetCurSel(type_);
    enable_factor();
    if (plat::DlgItem* edit = GetDlgItem(IDC_FACTOR)) {
        edit->SetFocus();
        edit->SetSel(0, -1);
    }
    return false;
}

bool CCreateExternalDialog::OnCommand(int id, int code) {
    if (id == IDC_BOUNDARY_TYPE && code == plat::CBN_SELCHANGE) {
        OnSelchangeBoundaryType();
        return true;
    }
    return CTipsDialog::OnCommand(id, code);
}

void CCreateExternalDialog::OnSelchangeBoundaryType() {
    if (const plat::DlgItem* combo = GetDlgItem(IDC_BOUNDARY_TYPE)) type_ = combo->GetCurSel();
    enable_factor();
}

void CCreateExternalDialog::enable_factor() {
    EnableControls(this, {IDC_FACTOR_LABEL, IDC_FACTOR}, type_ != kUserDefined);
}
