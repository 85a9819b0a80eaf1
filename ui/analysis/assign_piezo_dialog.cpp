#include "ui/analysis/assign_piezo_dialog.h"

#include <algorithm>

#include "framework/cad/controls/dialog_utils.h"
#include "model/objects/settings/material_properties.h"
#include "plat/gdi.h"
#include "plat/image.h"
#include "plat/text.h"

namespace {

constexpr int kSmallIcon = 16;
constexpr const char* kAssignedTitle = "Currently assigned Piezo";

int header_text_width(const std::string& text) {
    plat::Image scratch(1, 1);
    plat::CairoDc dc(scratch);
    dc.SelectObject(plat::dialog_font());
    return dc.GetTextExtent(text).cx;
}

}  // namespace

CAssignPiezoDialog::CAssignPiezoDialog(plat::Wnd* parent) : CTipsDialog(make_template(), parent) {}

plat::DialogTemplate CAssignPiezoDialog::make_template() {
    using plat::ControlKind;
    plat::DialogTemplate t;
    t.id = IDD;
    t.caption = "Assign Piezometric Line to Materials";
    t.size = {250, 170};
    t.add(ControlKind::static_text, -1, "Select the materials that take the new piezometric line:", 7, 7, 236, 8);
    t.add(ControlKind::list_view, IDC_LIST, "", 7, 18, 236, 122,
          plat::LVS_REPORT | plat::LVS_SHOWSELALWAYS | plat::LVS_SINGLESEL | plat::WS_BORDER | plat::WS_VSCROLL |
              plat::WS_TABSTOP);
    t.add(ControlKind::push_button, IDC_SELECT_ALL, "&Select All", 7, 148, 50, 14, plat::WS_TABSTOP);
    t.add(ControlKind::push_button, IDC_CLEAR_ALL, "&Clear All", 61, 148, 50, 14, plat::WS_TABSTOP);
    t.add(ControlKind::default_push_button, plat::IDOK, "OK", 139, 148, 50, 14, plat::WS_TABSTOP);
    t.add(ControlKind::push_button, plat::IDCANCEL, "Cancel", 193, 148, 50, 14, plat::WS_TABSTOP);
    return t;
}

std::string CAssignPiezoDialog::AssignmentText(int assignment) {
    if (assignment == kStaged) return "Staged Piezo Lines";
    if (assignment <= 0) return "None";
    return plat::format_c("Piezo %d", assignment);
}

void CAssignPiezoDialog::SetMaterials(const std::vector<CMaterialProperties>& materials) {
    names_.clear();
    colours_.clear();
    assignments_.clear();
    for (const CMaterialProperties& m : materials) {
        names_.push_back(m.name);
        colours_.push_back(m.colour);
        const int first = m.GetStagePiezoNumber(0);
        assignments_.push_back(m.staged_piezo ? kStaged : std::max(first, 0));
    }
    ticks_.assign(names_.size(), 0);
}

bool CAssignPiezoDialog::OnInitDialog() {
    CTipsDialog::OnInitDialog();
    SubclassDialogButtons(buttons_, this, -1);
    swatches_.Create(kSmallIcon, kSmallIcon, plat::ImageList::ILC_COLOR16 | plat::ImageList::ILC_MASK, 0, 1);
    for (std::size_t i = 0; i < colours_.size(); ++i)
        AddColorSwatchImage16(swatches_, colours_[i], i == 0, kSwatchWindowBackground);
    list_.SubclassDlgItem(IDC_LIST, this);
    plat::DlgItem* list = GetDlgItem(IDC_LIST);
    list->SetExtendedStyle(list->GetExtendedStyle() | plat::LVS_EX_CHECKBOXES | plat::LVS_EX_FULLROWSELECT);
    list->SetImageList(&swatches_, plat::LVSIL_SMALL);
    const int assigned = header_text_width(kAssignedTitle) + kSmallIcon;
    const int material =
        list->rect().width() - plat::GetSystemMetrics(plat::SM_CXVSCROLL) - kSmallIcon - 2 - assigned;
    list->InsertColumn(0, "Material", std::max(material, kSmallIcon));
    list->InsertColumn(1, kAssignedTitle, assigned);
    list->DeleteAllItems();
    for (std::size_t i = 0; i < names_.size(); ++i) {
        const int row = list->InsertItem(int(i), names_[i], int(i));
        list->SetCheckState(row, ticks_[i] != 0);
        list->SetItemText(row, 1, AssignmentText(assignments_[i]));
    }
    return true;
}

void CAssignPiezoDialog::tick_all(bool on) {
    plat::DlgItem* list = GetDlgItem(IDC_LIST);
    for (int row = 0; row < list->GetItemCount(); ++row) list->SetCheckState(row, on);
    list->Invalidate();
}

bool CAssignPiezoDialog::OnCommand(int id, int code) {
    if (code == plat::BN_CLICKED && (id == IDC_SELECT_ALL || id == IDC_CLEAR_ALL)) {
        tick_all(id == IDC_SELECT_ALL);
        return true;
    }
    return CTipsDialog::OnCommand(id, code);
}

void CAssignPiezoDialog::OnOK() {
    const plat::DlgItem* list = GetDlgItem(IDC_LIST);
    ticks_.assign(names_.size(), 0);
    for (int row = 0; row < list->GetItemCount() && std::size_t(row) < ticks_.size(); ++row)
        ticks_[std::size_t(row)] = list->GetCheckState(row) ? 1 : 0;
    EndDialog(plat::IDOK);
}

bool RunAssignPiezoDialog(CAnalysisDialogs::AssignPiezo& request, plat::Wnd* parent) {
    CAssignPiezoDialog dialog(parent);
    dialog.SetMaterials(request.materials ? *request.materials : std::vector<CMaterialProperties>());
    if (dialog.DoModal() != plat::IDOK) return false;
    dialog.GetAssignments(request.ticks);
    return true;
}
