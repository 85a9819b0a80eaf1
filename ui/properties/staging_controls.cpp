#include "ui/properties/staging_controls.h"

#include <algorithm>

#include "framework/cad/controls/dialog_utils.h"
#include "plat/dialog.h"
#include "plat/message_box.h"

int CStagingControls::AddTo(plat::DialogTemplate& t, int x, int y, int width, bool removal, const char* caption) {
    using plat::ControlKind;
    constexpr unsigned tab = plat::WS_TABSTOP;
    const int height = removal ? 46 : 28;
    t.add(ControlKind::group_box, IDC_GROUP, caption, x, y, width, height);
    const int edit_x = x + width - 44;
    t.add(ControlKind::static_text, IDC_INSTALL_LABEL, "I&nstall at stage:", x + 8, y + 14, edit_x - x - 10, 8);
    t.add(ControlKind::edit, IDC_INSTALL, "", edit_x, y + 12, 28, 12, tab | plat::ES_NUMBER | plat::ES_AUTOHSCROLL);
    t.add(ControlKind::spin, IDC_INSTALL_SPIN, "", edit_x + 28, y + 12, 10, 12);
    if (removal) {
        t.add(ControlKind::check_box, IDC_REMOVE, "&Remove at stage:", x + 8, y + 31, edit_x - x - 10, 10, tab);
        t.add(ControlKind::edit, IDC_REMOVE_STAGE, "", edit_x, y + 30, 28, 12,
              tab | plat::ES_NUMBER | plat::ES_AUTOHSCROLL);
        t.add(ControlKind::spin, IDC_REMOVE_SPIN, "", edit_x + 28, y + 30, 10, 12);
    }
    return y + height;
}

void CStagingControls::Normalize() {
    stage_count = std::clamp(stage_count, 1, kStageCount);
    if (install < 0 || install >= stage_count) install = 0;
    if (!removing || install >= remove || remove >= stage_count) remove = stage_count - 1;
}

void CStagingControls::Init(plat::Dialog& dialog, bool removal) {
    removal_ = removal;
    for (const int id : {IDC_INSTALL_SPIN, IDC_REMOVE_SPIN})
        if (plat::DlgItem* spin = dialog.GetDlgItem(id)) {
            spin->SetRange32(1, stage_count);
            spin->SetPos32((id == IDC_INSTALL_SPIN ? install : remove) + 1);
        }
    if (removal) dialog.CheckDlgButton(IDC_REMOVE, removing && stage_count > 1 ? plat::BST_CHECKED : plat::BST_UNCHECKED);
    UpdateRemoval(dialog);
    if (stage_count <= 1)
        EnableControls(&dialog,
                       {IDC_GROUP, IDC_INSTALL_LABEL, IDC_INSTALL, IDC_INSTALL_SPIN, IDC_REMOVE, IDC_REMOVE_STAGE,
                        IDC_REMOVE_SPIN},
                       false);
}

void CStagingControls::UpdateRemoval(plat::Dialog& dialog) const {
    if (!removal_) return;
    const bool on = stage_count > 1 && dialog.IsDlgButtonChecked(IDC_REMOVE) == plat::BST_CHECKED;
    EnableControls(&dialog, {IDC_REMOVE_STAGE, IDC_REMOVE_SPIN}, on);
}

void CStagingControls::Exchange(plat::DataExchange* pDX, bool removal) {
    int shown = install + 1;
    plat::DDX_Text(pDX, IDC_INSTALL, shown);
    plat::DDV_MinMaxInt(pDX, shown, 1, stage_count);
    if (pDX->m_bSaveAndValidate) install = shown - 1;
    if (!removal) return;
    int check = removing && stage_count > 1 ? 1 : 0;
    plat::DDX_Check(pDX, IDC_REMOVE, check);
    shown = remove + 1;
    plat::DlgItem* edit = pDX->PrepareEditCtrl(IDC_REMOVE_STAGE);
    if (!pDX->m_bSaveAndValidate || (edit->IsWindowVisible() && edit->IsWindowEnabled())) {
        plat::DDX_Text(pDX, IDC_REMOVE_STAGE, shown);
        plat::DDV_MinMaxInt(pDX, shown, 1, stage_count);
    } else {
        // A removal the user cannot edit stays what it shows, when it is a stage.
        bool whole = false;
        const int read = int(pDX->m_pDlgWnd->GetDlgItemInt(IDC_REMOVE_STAGE, &whole, true));
        if (whole && read >= 1 && read <= stage_count) shown = read;
    }
    if (!pDX->m_bSaveAndValidate) return;
    remove = shown - 1;
    removing = check != 0 && stage_count > 1;
}

bool CStagingControls::CheckOrder() const {
    if (stage_count <= 1 || !removing || install < remove) return true;
    plat::message_box("Removal stage number must be greater than installation stage", std::string(),
                      plat::MB_OK | plat::MB_ICONWARNING);
    return false;
}
