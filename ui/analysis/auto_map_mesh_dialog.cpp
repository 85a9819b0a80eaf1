#include "ui/analysis/auto_map_mesh_dialog.h"

bool CHyperlinkLabel::OnChildNotify(int code) {
    // Not taken: the dialog's OnCommand gets the click.
    if (code == plat::STN_CLICKED) return false;
    return CHyperLinkStatic::OnChildNotify(code);
}

CAutoMapMeshDialog::CAutoMapMeshDialog(plat::Wnd* parent) : CTipsDialog(make_template(), parent) {}

plat::DialogTemplate CAutoMapMeshDialog::make_template() {
    using plat::ControlKind;
    plat::DialogTemplate t;
    t.id = IDD;
    t.caption = "Automatic Map Mesh";
    t.size = {260, 100};
    // The link opens the dialog's own help topic.
    t.style |= plat::DS_CONTEXTHELP;
    t.add(ControlKind::static_text, IDC_ICON, "", 10, 10, 21, 20);
    CWrappedText::add_to(t, IDC_TEXT, 42, 10, 210, 56);
    t.add(ControlKind::static_text, IDC_LINK, "Click here for more information", 42, 72, 120, 8);
    t.add(ControlKind::default_push_button, plat::IDOK, "OK", 202, 80, 50, 14);
    return t;
}

bool CAutoMapMeshDialog::OnInitDialog() {
    CTipsDialog::OnInitDialog();
    icon_.SubclassDlgItem(IDC_ICON, this);
    text_.SubclassDlgItem(IDC_TEXT, this);
    link_.SubclassDlgItem(IDC_LINK, this);
    link_.SetLinkCursor(IDC_LINK_CURSOR);
    // No target: the tooltip stays empty.
    link_.SetURL(std::string());
    SubclassDialogButtons(buttons_, this, -1);
    SetDlgItemText(IDC_TEXT, message_);
    return true;
}

bool CAutoMapMeshDialog::OnCommand(int id, int code) {
    if (id == IDC_LINK && code == plat::STN_CLICKED) {
        OnLink();
        return true;
    }
    return CTipsDialog::OnCommand(id, code);
}

void CAutoMapMeshDialog::OnLink() {
    BeginWaitCursor();
    plat::HelpInfo request;
    request.context_type = plat::HELPINFO_WINDOW;
    request.ctrl_id = IDD;
    request.item = GetSafeHwnd();
    OnHelpInfo(request);
    EndWaitCursor();
    OnOK();
}
