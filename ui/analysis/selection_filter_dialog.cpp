#include "ui/analysis/selection_filter_dialog.h"

#include "plat/message_box.h"

CSelectionFilterDialog::CSelectionFilterDialog(plat::Wnd* parent) : CTipsDialog(make_template(), parent) {}

plat::DialogTemplate CSelectionFilterDialog::make_template() {
    using plat::ControlKind;
    plat::DialogTemplate t;
    t.id = IDD;
    t.caption = "Selection Filter";
    t.size = {186, 134};
    t.style |= plat::DS_CONTEXTHELP;
    t.add(ControlKind::static_text, -1, "Uncheck boundary types that you do NOT wish to select.", 7, 7, 172, 16);
    t.add(ControlKind::static_text, -1, "&Selectable Boundaries:", 7, 26, 110, 8);
    t.add(ControlKind::custom, IDC_KINDS, "", 7, 37, 116, 90, plat::WS_TABSTOP | plat::WS_BORDER).class_name =
        "CheckListBox";
    t.add(ControlKind::default_push_button, plat::IDOK, "OK", 129, 37, 50, 14, plat::WS_TABSTOP);
    t.add(ControlKind::push_button, plat::IDCANCEL, "Cancel", 129, 55, 50, 14, plat::WS_TABSTOP);
    t.add(ControlKind::push_button, IDC_SELECT_ALL, "&Select All", 129, 95, 50, 14, plat::WS_TABSTOP);
    t.add(ControlKind::push_button, IDC_CLEAR_ALL, "&Clear All", 129, 113, 50, 14, plat::WS_TABSTOP);
    return t;
}

void CSelectionFilterDialog::AddKind(int kind_code, const std::string& name, bool selectable) {
    kinds_.push_back({name, kind_code, selectable});
}

bool CSelectionFilterDialog::OnInitDialog() {
    const bool focus = CTipsDialog::OnInitDialog();
    SubclassDialogButtons(buttons_, this, -1);
    if (list_.SubclassDlgItem(IDC_KINDS, this))
        for (const Kind& kind : kinds_) {
            const int row = list_.AddString(kind.name);
            list_.SetCheck(row, kind.selectable ? plat::BST_CHECKED : plat::BST_UNCHECKED);
        }
    return focus;
}

bool CSelectionFilterDialog::OnCommand(int id, int code) {
    if (code == plat::BN_CLICKED && id == IDC_SELECT_ALL) {
        OnSelectAll();
        return true;
    }
    if (code == plat::BN_CLICKED && id == IDC_CLEAR_ALL) {
        OnClearAll();
        return true;
    }
    return CTipsDialog::OnCommand(id, code);
}

void CSelectionFilterDialog::check_all(int check) {
    for (int row = 0; row < list_.GetCount(); ++row) list_.SetCheck(row, check);
}

void CSelectionFilterDialog::OnOK() {
    int checked = 0;
    for (std::size_t i = 0; i < kinds_.size(); ++i) {
        kinds_[i].selectable = list_.GetCheck(static_cast<int>(i)) == plat::BST_CHECKED;
        if (kinds_[i].selectable) ++checked;
    }
    if (checked == 0) {
        plat::message_box(kNoneSelectable, std::string(), plat::MB_OK);
        return;
    }
    CTipsDialog::OnOK();
}

bool RunSelectionFilterDialog(CAnalysisDialogs::SelectionFilter& request, plat::Wnd* parent) {
    CSelectionFilterDialog dialog(parent);
    for (const auto& kind : request.kinds) dialog.AddKind(kind.code, kind.name, kind.selectable);
    if (dialog.DoModal() != plat::IDOK) return false;
    for (int i = 0; i < dialog.GetKindCount(); ++i)
        request.kinds[static_cast<std::size_t>(i)].selectable = dialog.IsKindSelectable(i);
    return true;
}
