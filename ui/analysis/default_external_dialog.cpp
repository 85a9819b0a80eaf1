#include "ui/analysis/default_external_dialog.h"

CDefaultExternalDialog::CDefaultExternalDialog(plat::Wnd* parent) : CTipsDialog(make_template(), parent) {}

plat::DialogTemplate CDefaultExternalDialog::make_template() {
    using plat::ControlKind;
    plat::DialogTemplate t;
    t.id = IDD;
    t.caption = "Default External";
    t.size = {158, 76};
    t.style |= plat::DS_CONTEXTHELP;
    t.add(ControlKind::group_box, -1, "Default External Boundary", 7, 7, 144, 42);
    t.add(ControlKind::radio, IDC_FIXED, "Fixed/Pinned", 16, 19, 120, 10, plat::WS_GROUP | plat::WS_TABSTOP);
    t.add(ControlKind::radio, IDC_INFINITE, "Infinite Elements", 16, 33, 120, 10);
    t.add(ControlKind::default_push_button, plat::IDOK, "OK", 45, 55, 50, 14, plat::WS_GROUP);
    t.add(ControlKind::push_button, plat::IDCANCEL, "Cancel", 101, 55, 50, 14);
    return t;
}

void CDefaultExternalDialog::DoDataExchange(plat::DataExchange* pDX) { plat::DDX_Radio(pDX, IDC_FIXED, m_choice); }

bool CDefaultExternalDialog::OnInitDialog() {
    CTipsDialog::OnInitDialog();
    SubclassDialogButtons(buttons_, this, -1);
    return true;
}
