#include "ui/analysis/properties_import_dialog.h"

CPropertiesImportDialog::CPropertiesImportDialog(plat::Wnd* parent) : plat::Dialog(make_template(), parent) {}

plat::DialogTemplate CPropertiesImportDialog::make_template() {
    using plat::ControlKind;
    plat::DialogTemplate t;
    t.id = IDD;
    t.caption = "Properties Import";
    t.size = {132, 92};
    t.style |= plat::DS_CONTEXTHELP;
    t.add(ControlKind::custom, IDC_GROUPS, "", 7, 7, 118, 56, plat::WS_TABSTOP | plat::WS_BORDER).class_name =
        "CheckListBox";
    t.add(ControlKind::default_push_button, plat::IDOK, "Import ...", 37, 70, 58, 15, plat::WS_GROUP);
    return t;
}

bool* CPropertiesImportDialog::member_of_row(int row) {
    switch (row) {
        case 0: return &m_materials;
        case 1: return &m_bolts;
        case 2: return &m_liners;
        case 3: return &m_joints;
        default: return nullptr;
    }
}

bool CPropertiesImportDialog::OnInitDialog() {
    plat::Dialog::OnInitDialog();
    SubclassDialogButtons(buttons_, this, -1);
    list_.SubclassDlgItem(IDC_GROUPS, this);
    for (int row = 0; row < int(kRowTexts.size()); ++row) {
        list_.AddString(kRowTexts[row]);
        list_.SetCheck(row, *member_of_row(row) ? plat::BST_CHECKED : plat::BST_UNCHECKED);
    }
    return true;
}

void CPropertiesImportDialog::OnOK() {
    for (int row = 0; row < int(kRowTexts.size()); ++row)
        *member_of_row(row) = list_.GetCheck(row) == plat::BST_CHECKED;
    plat::Dialog::OnOK();
}

bool RunPropertiesImportDialog(CPropertyDialogs::PropertiesImport& choice, plat::Wnd* parent) {
    using Import = CPropertyDialogs::PropertiesImport;
    CPropertiesImportDialog dialog(parent);
    dialog.m_materials = choice.groups[Import::kMaterials];
    dialog.m_bolts = choice.groups[Import::kBolts];
    dialog.m_liners = choice.groups[Import::kLiners];
    dialog.m_joints = choice.groups[Import::kJoints];
    if (dialog.DoModal() != plat::IDOK) return false;
    choice.groups[Import::kMaterials] = dialog.m_materials;
    choice.groups[Import::kBolts] = dialog.m_bolts;
    choice.groups[Import::kLiners] = dialog.m_liners;
    choice.groups[Import::kJoints] = dialog.m_joints;
    return true;
}
