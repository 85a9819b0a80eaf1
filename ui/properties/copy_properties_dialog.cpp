#include "ui/properties/copy_properties_dialog.h"

#include <algorithm>
#include <utility>

#include "framework/cad/controls/dialog_utils.h"
#include "model/objects/settings/material_properties.h"
#include "plat/message_box.h"

void CSwatchStatic::on_paint(plat::Dc& dc) {
    if (!item()) return;
    const plat::Rect r{0, 0, item()->rect().width(), item()->rect().height()};
    dc.FillSolidRect(r, plat::GetSysColor(plat::COLOR_BTNFACE));
    plat::ImageList swatch;
    AddColorSwatchImage16(swatch, colour_, true, plat::GetSysColor(plat::COLOR_BTNFACE));
    swatch.Draw(dc, 0, {0, (r.height() - 16) / 2});
}

CCopyPropertiesDialog::CCopyPropertiesDialog(std::string kind, std::string kind_lower, plat::Wnd* parent)
    : CTipsDialog(make_template(), parent), kind_(std::move(kind)), kind_lower_(std::move(kind_lower)) {}

plat::DialogTemplate CCopyPropertiesDialog::make_template() {
    using plat::ControlKind;
    plat::DialogTemplate t;
    t.id = IDD;
    t.caption = "Copy To";
    t.size = {180, 176};
    t.style |= plat::DS_CONTEXTHELP;
    t.add(ControlKind::static_text, -1, "From:", 7, 9, 24, 8);
    t.add(ControlKind::edit, IDC_FROM, "", 32, 7, 120, 12, plat::ES_READONLY);
    t.add(ControlKind::static_text, IDC_SWATCH, "", 156, 7, 16, 12);
    t.add(ControlKind::static_text, IDC_TO_LABEL, "&To:", 7, 26, 24, 8);
    t.add(ControlKind::list_view, IDC_LIST, "", 7, 37, 166, 104,
          plat::LVS_REPORT | plat::LVS_NOCOLUMNHEADER | plat::LVS_SHOWSELALWAYS | plat::WS_TABSTOP |
              plat::WS_BORDER);
    t.add(ControlKind::static_text, IDC_HINT, "", 7, 144, 166, 8);
    t.add(ControlKind::default_push_button, plat::IDOK, "OK", 69, 157, 50, 14, plat::WS_TABSTOP);
    t.add(ControlKind::push_button, plat::IDCANCEL, "Cancel", 123, 157, 50, 14, plat::WS_TABSTOP);
    return t;
}

void CCopyPropertiesDialog::SetNames(const std::vector<std::string>& names, const std::vector<plat::Colour>& colours,
                                     int source) {
    names_ = names;
    colours_ = colours;
    colours_.resize(names_.size(), 0);
    source_ = source;
    targets_.assign(names_.size(), 0);
    // The source's swatch on the face colour, the others on the list's white.
    swatches_.Create(16, 16, plat::ImageList::ILC_COLOR16 | plat::ImageList::ILC_MASK, 0, 1);
    for (std::size_t i = 0; i < names_.size(); ++i)
        AddColorSwatchImage16(swatches_, colours_[i], false,
                              int(i) == source ? plat::GetSysColor(plat::COLOR_BTNFACE) : kSwatchWindowBackground);
}

void CCopyPropertiesDialog::GetTargets(std::vector<std::uint8_t>& targets) const {
    targets = targets_;
    targets.resize(names_.size(), 0);
    if (source_ >= 0 && std::size_t(source_) < targets.size()) targets[std::size_t(source_)] = 0;
}

bool CCopyPropertiesDialog::OnInitDialog() {
    CTipsDialog::OnInitDialog();
    SubclassDialogButtons(buttons_, this, -1);
    SetWindowText("Copy " + kind_ + " Properties");
    SetDlgItemText(IDC_HINT, "* Use Ctrl and Shift keys to select multiple " + kind_lower_ + "s");
    const bool has_source = source_ >= 0 && std::size_t(source_) < names_.size();
    SetDlgItemText(IDC_FROM, has_source ? names_[std::size_t(source_)] : std::string());
    source_swatch_.SubclassDlgItem(IDC_SWATCH, this);
    if (has_source) source_swatch_.set_colour(colours_[std::size_t(source_)]);

    plat::DlgItem* list = GetDlgItem(IDC_LIST);
    list->InsertColumn(0, kind_ + " Name", list->rect().width() - plat::GetSystemMetrics(plat::SM_CXVSCROLL) - 2);
    list->SetExtendedStyle(list->GetExtendedStyle() | plat::LVS_EX_FULLROWSELECT);
    list->SetImageList(&swatches_, plat::LVSIL_SMALL);
    for (std::size_t i = 0; i < names_.size(); ++i) list->InsertItem(int(i), names_[i], int(i));
    if (has_source) list->DeleteItem(source_);

    m_tips.AddTip(IDC_TO_LABEL, "Select " + kind_lower_ + "(s) to copy properties to\nHold Ctrl or Shift key to select multiple " +
                                    kind_lower_ + "s");
    return true;
}

void CCopyPropertiesDialog::OnOK() {
    targets_.assign(names_.size(), 0);
    plat::DlgItem* list = GetDlgItem(IDC_LIST);
    if (list->GetSelectedCount() == 0) {
        plat::message_box("Please select " + kind_lower_ + " name(s) from the list to copy properties to",
                          std::string(), plat::MB_OK | plat::MB_ICONWARNING);
        GotoDlgCtrl(list);
        return;
    }
    for (int row = list->GetNextItem(-1, plat::LVNI_SELECTED); row >= 0; row = list->GetNextItem(row, plat::LVNI_SELECTED)) {
        const int index = NameIndexOfRow(row);
        if (index >= 0 && std::size_t(index) < targets_.size()) targets_[std::size_t(index)] = 1;
    }
    EndDialog(plat::IDOK);
}

CCopyAsDialog::CCopyAsDialog(plat::Wnd* parent) : CTipsDialog(make_template(), parent) {}

plat::DialogTemplate CCopyAsDialog::make_template() {
    using plat::ControlKind;
    plat::DialogTemplate t;
    t.id = IDD;
    t.caption = "Copy As...";
    t.size = {186, 48};
    t.add(ControlKind::static_text, -1, "&Name:", 7, 9, 26, 8);
    t.add(ControlKind::edit, IDC_NAME, "", 36, 7, 143, 12, unsigned(plat::WS_TABSTOP) | plat::ES_AUTOHSCROLL);
    t.add(ControlKind::default_push_button, plat::IDOK, "OK", 75, 27, 50, 14, plat::WS_TABSTOP);
    t.add(ControlKind::push_button, plat::IDCANCEL, "Cancel", 129, 27, 50, 14, plat::WS_TABSTOP);
    return t;
}

bool CCopyAsDialog::OnInitDialog() {
    CTipsDialog::OnInitDialog();
    SubclassDialogButtons(buttons_, this, -1);
    return true;
}

void CCopyAsDialog::DoDataExchange(plat::DataExchange* pDX) { plat::DDX_Text(pDX, IDC_NAME, m_name); }

void CCopyAsDialog::OnOK() {
    if (!UpdateData(true)) return;
    if (std::find(m_taken.begin(), m_taken.end(), m_name) != m_taken.end()) {
        plat::message_box("This name has already been used\nPlease choose another name", std::string(),
                          plat::MB_OK | plat::MB_ICONWARNING);
        GotoDlgCtrl(GetDlgItem(IDC_NAME));
        return;
    }
    EndDialog(plat::IDOK);
}

bool PickCopyTargets(plat::Wnd* owner, const std::string& kind, const std::string& kind_lower,
                     const std::vector<PropertyEntry>& entries, int source, std::vector<std::size_t>& targets) {
    targets.clear();
    std::vector<std::string> names;
    std::vector<plat::Colour> colours;
    for (const PropertyEntry& entry : entries) {
        names.push_back(entry.name);
        colours.push_back(entry.colour);
    }
    CCopyPropertiesDialog copy(kind, kind_lower, owner);
    copy.SetNames(names, colours, source);
    if (copy.DoModal() != plat::IDOK) return false;
    std::vector<std::uint8_t> chosen;
    copy.GetTargets(chosen);
    for (std::size_t i = 0; i < chosen.size() && i < names.size(); ++i)
        if (chosen[i] && int(i) != source) targets.push_back(i);
    return true;
}

void CopyMaterialTo(plat::Wnd* owner, std::vector<CMaterialProperties>& materials, int source, bool hydraulic) {
    std::vector<std::size_t> targets;
    if (!PickCopyTargets(owner, "Material", "material", PropertyEntries(materials), source, targets)) return;
    const bool both = plat::message_box(hydraulic ? "Copy Material Properties too?" : "Copy Hydraulic Properties too?",
                                        std::string(), plat::MB_YESNO | plat::MB_ICONQUESTION) == plat::IDYES;
    const CMaterialProperties copied = materials[std::size_t(source)];
    // AssignProperties keeps the target's hydraulic data: the order of the two does not matter.
    for (const std::size_t i : targets) {
        if (!hydraulic || both) materials[i].AssignProperties(copied);
        if (hydraulic || both) materials[i].CopyStageData(copied);
    }
}
