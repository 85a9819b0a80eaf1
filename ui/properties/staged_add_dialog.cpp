#include "ui/properties/staged_add_dialog.h"

#include <utility>

CStagedAddDialog::CStagedAddDialog(plat::DialogTemplate tmpl, int list_id, bool removal, plat::Wnd* parent)
    : CTipsDialog(std::move(tmpl), parent), list_id_(list_id), removal_(removal) {}

bool CStagedAddDialog::OnInitDialog() {
    m_staging.Normalize();
    CTipsDialog::OnInitDialog();
    SubclassDialogButtons(buttons_, this, -1);
    if (list_id_) {
        list_.SubclassDlgItem(list_id_, this);
        list_.SetImageList(&swatches_, true);
        FillList(m_entries, m_property);
    }
    m_staging.Init(*this, removal_);
    return true;
}

void CStagedAddDialog::FillList(const std::vector<PropertyEntry>& entries, int chosen) {
    FillPropertyList(GetDlgItem(list_id_), swatches_, entries, chosen);
    if (plat::DlgItem* list = GetDlgItem(list_id_)) list->Invalidate();
}

void CStagedAddDialog::DoDataExchange(plat::DataExchange* pDX) { m_staging.Exchange(pDX, removal_); }

bool CStagedAddDialog::OnCommand(int id, int code) {
    if (removal_ && id == CStagingControls::IDC_REMOVE && code == plat::BN_CLICKED) {
        m_staging.UpdateRemoval(*this);
        return true;
    }
    return CTipsDialog::OnCommand(id, code);
}

void CStagedAddDialog::OnOK() {
    if (!UpdateData(true)) return;
    if (list_id_) {
        const int chosen = SelectedProperty(GetDlgItem(list_id_));
        if (chosen < 0) return;
        m_property = chosen;
    }
    if (!TakeChoices() || !m_staging.CheckOrder()) return;
    EndDialog(plat::IDOK);
}
