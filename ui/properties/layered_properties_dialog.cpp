#include "ui/properties/layered_properties_dialog.h"

#include <utility>

#include "framework/cad/controls/dialog_utils.h"
#include "model/objects/settings/project_settings.h"
#include "model/objects/settings/property_describer.h"
#include "ui/properties/joint_properties_dialog.h"
#include "ui/properties/liner_properties_dialog.h"
#include "ui/properties/property_dialog_helpers.h"
#include "ui/properties/staged_add_dialog.h"

CLayeredPropertiesDialog::CLayeredPropertiesDialog(plat::DialogTemplate tmpl, int tabs_id, const GKT_Units* units,
                                                   const CProjectSettings* settings,
                                                   const CPropertyDescriber* describer, int initial_index,
                                                   plat::Wnd* parent)
    : CTipsDialog(std::move(tmpl), parent),
      units_(units),
      settings_(settings),
      describer_(describer ? describer : &CPropertyDescriber::Of(nullptr)),
      tabs_id_(tabs_id),
      current_(initial_index) {}

void CLayeredPropertiesDialog::AddSummaryAndButtons(plat::DialogTemplate& t, int bottom, const char* used_text,
                                                    int used_width) {
    using plat::ControlKind;
    constexpr unsigned tab = plat::WS_TABSTOP;
    t.add(ControlKind::static_text, IDC_SUMMARY_LABEL, "Summary of Properties", 248, 7, 150, 8).anchor =
        plat::ANCHOR_TOP | plat::ANCHOR_LEFT | plat::ANCHOR_RIGHT;
    plat::ControlTemplate& summary =
        t.add(ControlKind::custom, IDC_SUMMARY, "", 248, 18, 150, bottom - 18, tab | plat::WS_BORDER);
    summary.class_name = "RichEdit20A";
    summary.anchor = plat::ANCHOR_ALL;
    t.add(ControlKind::check_box, IDC_USED_ONLY, used_text, 7, bottom + 7, used_width, 10, tab).anchor =
        plat::ANCHOR_LEFT | plat::ANCHOR_BOTTOM;
    t.add(ControlKind::default_push_button, plat::IDOK, "OK", 294, bottom + 21, 50, 14, tab).anchor =
        plat::ANCHOR_RIGHT | plat::ANCHOR_BOTTOM;
    t.add(ControlKind::push_button, plat::IDCANCEL, "Cancel", 348, bottom + 21, 50, 14, tab).anchor =
        plat::ANCHOR_RIGHT | plat::ANCHOR_BOTTOM;
    t.size = {405, bottom + 42};
}

void CLayeredPropertiesDialog::AddTabsNameAndColour(plat::DialogTemplate& t, int tabs_id, int tabs_height,
                                                    int name_label_id, const char* name_text,
                                                    const char* colour_text) {
    using plat::ControlKind;
    constexpr unsigned tab = plat::WS_TABSTOP;
    t.add(ControlKind::tab, tabs_id, "", 7, 7, 234, tabs_height, tab);
    t.add(ControlKind::static_text, name_label_id, name_text, 14, 29, 30, 8);
    t.add(ControlKind::edit, IDC_NAME, "", 48, 27, 100, 12, tab | plat::ES_AUTOHSCROLL);
    t.add(ControlKind::static_text, -1, colour_text, 156, 29, 28, 8);
    t.add(ControlKind::owner_draw_button, IDC_COLOUR, "", 186, 26, 48, 14, tab);
}

void CLayeredPropertiesDialog::AddListRows(plat::DialogTemplate& t, std::initializer_list<ListRow> rows,
                                           int label_width, int list_x) {
    using plat::ControlKind;
    for (const ListRow& r : rows) {
        t.add(ControlKind::static_text, r.label, r.text, 14, r.y + 2, label_width, 8);
        t.add(ControlKind::combo_box, r.list, "", list_x, r.y, 208 - list_x, 120, CStagedAddDialog::kPropertyListStyle);
        t.add(ControlKind::push_button, r.edit, "...", 212, r.y, 20, 13, plat::WS_TABSTOP);
    }
}

void CLayeredPropertiesDialog::AddPropertyList(int list_id, int edit_id, bool joints) {
    lists_.push_back(PropertyList{list_id, edit_id, joints});
}

bool CLayeredPropertiesDialog::OnInitDialog() {
    CTipsDialog::OnInitDialog();
    SubclassDialogButtons(buttons_, this, -1);
    picker_.SubclassDlgItem(IDC_COLOUR, this);
    summary_.SubclassDlgItem(IDC_SUMMARY, this);
    InitPage();
    for (PropertyList& list : lists_) {
        list.box->SubclassDlgItem(list.list_id, this);
        list.box->SetImageList(list.swatches.get(), true);
        FillList(list, 0);
    }
    GetDlgItem(IDC_USED_ONLY)->EnableWindow(AnyPropertyUsed(m_used));
    CheckDlgButton(IDC_USED_ONLY, plat::BST_UNCHECKED);
    if (current_ < 0 || current_ >= int(m_records.size())) current_ = 0;
    BuildTabs();
    Load();
    return true;
}

void CLayeredPropertiesDialog::FillList(PropertyList& list, int index) {
    const std::vector<PropertyEntry> entries = list.joints ? PropertyEntries(m_joints) : PropertyEntries(m_liners);
    FillPropertyList(GetDlgItem(list.list_id), *list.swatches, entries, index);
    if (index < 0) GetDlgItem(list.list_id)->SetCurSel(-1);
    GetDlgItem(list.list_id)->Invalidate();
}

void CLayeredPropertiesDialog::RefillPropertyCombos() {
    for (PropertyList& list : lists_) FillList(list, ListIndex(list.list_id));
    UpdateSummary();
}

void CLayeredPropertiesDialog::SelectInList(int list_id, int index) {
    plat::DlgItem* list = GetDlgItem(list_id);
    if (ComboSelectByData(list, index) < 0) list->SetCurSel(-1);
}

int CLayeredPropertiesDialog::ListIndex(int list_id) const { return SelectedProperty(GetDlgItem(list_id)); }

void CLayeredPropertiesDialog::StoreFromList(int list_id, int& index) const {
    if (const int chosen = ListIndex(list_id); chosen >= 0) index = chosen;
}

void CLayeredPropertiesDialog::BuildTabs() {
    BuildPropertyTabs(GetDlgItem(tabs_id_), tab_swatches_, PropertyEntries(m_records), m_used, filter_, current_);
}

void CLayeredPropertiesDialog::Load() {
    if (current_ < 0 || current_ >= int(m_records.size())) return;
    CCompositeProperty& record = m_records[std::size_t(current_)];
    SetDlgItemTextIfChanged(this, IDC_NAME, record.GetName());
    picker_.SetDefaultColour(std::size_t(current_) < m_default_colours.size()
                                 ? m_default_colours[std::size_t(current_)]
                                 : record.colour);
    picker_.SetColour(record.colour);
    LoadRecord(record);
}

void CLayeredPropertiesDialog::Store() {
    if (current_ < 0 || current_ >= int(m_records.size())) return;
    CCompositeProperty& record = m_records[std::size_t(current_)];
    record.SetName(GetDlgItemText(IDC_NAME));
    record.colour = picker_.GetColour();
    StoreRecord(record);
}

void CLayeredPropertiesDialog::OnListChange(int) { UpdateSummary(); }

bool CLayeredPropertiesDialog::DescribeLiner(int index, PropertySummarySection& section) const {
    if (index < 0 || std::size_t(index) >= m_liners.size()) return false;
    const CLinerProperties& liner = m_liners[std::size_t(index)];
    section.title = liner.GetName();
    section.text.clear();
    if (units_) describer_->DescribeLinerProperties(section.text, liner, *units_, -1, nullptr, false);
    return true;
}

bool CLayeredPropertiesDialog::DescribeJoint(int index, PropertySummarySection& section) const {
    if (index < 0 || std::size_t(index) >= m_joints.size()) return false;
    const CJointProperties& joint = m_joints[std::size_t(index)];
    section.title = joint.GetName();
    section.text.clear();
    if (units_ && settings_)
        describer_->DescribeJointProperties(section.text, *settings_, joint, *units_, -1, nullptr, false,
                                            settings_->analysis().GetStageCount());
    return true;
}

void CLayeredPropertiesDialog::ShowSummary(const std::vector<PropertySummarySection>& sections) {
    summary_.SetContent(PropertySummaryRtf(sections));
}

bool CLayeredPropertiesDialog::OnNotify(plat::NotifyMessage& message, long& result) {
    if (message.id_from != tabs_id_) return CTipsDialog::OnNotify(message, result);
    if (message.code == plat::TCN_SELCHANGING) {
        Store();
        result = 0;
        return true;
    }
    if (message.code == plat::TCN_SELCHANGE) {
        plat::DlgItem* tabs = GetDlgItem(tabs_id_);
        current_ = tabs->GetCurSel() >= 0 ? int(tabs->GetItemData(tabs->GetCurSel())) : 0;
        Load();
    }
    return true;
}

bool CLayeredPropertiesDialog::OnCommand(int id, int code) {
    if (id == IDC_NAME && code == plat::EN_CHANGE) {
        plat::DlgItem* tabs = GetDlgItem(tabs_id_);
        if (tabs->GetCurSel() >= 0) tabs->SetItemText(tabs->GetCurSel(), 0, GetDlgItemText(IDC_NAME));
        return true;
    }
    if (id == IDC_COLOUR && code == CPN_SELENDOK) {
        plat::DlgItem* tabs = GetDlgItem(tabs_id_);
        if (tabs->GetCurSel() >= 0) tab_swatches_.SetTabColor(tabs->GetCurSel(), picker_.GetColour(), true);
        return true;
    }
    if (code == plat::CBN_SELCHANGE) {
        OnListChange(id);
        return true;
    }
    if (code != plat::BN_CLICKED) return CTipsDialog::OnCommand(id, code);
    if (id == IDC_USED_ONLY) {
        OnShowOnlyUsed();
        return true;
    }
    for (const PropertyList& list : lists_)
        if (list.edit_id == id) {
            if (list.joints)
                OnEditJoint(list.list_id);
            else
                OnEditLiner(list.list_id);
            return true;
        }
    return CTipsDialog::OnCommand(id, code);
}

void CLayeredPropertiesDialog::OnShowOnlyUsed() {
    Store();
    filter_ = IsDlgButtonChecked(IDC_USED_ONLY) == plat::BST_CHECKED;
    if (filter_ && AnyPropertyUsed(m_used)) current_ = FirstShownWithFilter(m_used, current_);
    BuildTabs();
    Load();
}

void CLayeredPropertiesDialog::OnEditJoint(int list_id) {
    const int index = ListIndex(list_id);
    if (index < 0 || !units_ || !settings_) return;
    CJointPropertiesDialog joints(*settings_, *units_, index, this);
    joints.m_joints = m_joints;
    joints.m_used = m_joints_used;
    joints.m_default_colours = m_joint_colours;
    joints.m_stage_count = settings_->analysis().GetStageCount();
    joints.SetDescriber(describer_);
    if (joints.DoModal() != plat::IDOK) return;
    m_joints = std::move(joints.m_joints);
    RefillPropertyCombos();
}

void CLayeredPropertiesDialog::OnEditLiner(int list_id) {
    const int index = ListIndex(list_id);
    if (index < 0 || !units_ || !settings_) return;
    CLinerPropertiesDialog liners(*units_, index, this);
    liners.SetSettings(settings_);
    liners.SetDescriber(describer_);
    liners.m_liners = m_liners;
    liners.m_used = m_liners_used;
    liners.m_default_colours = m_liner_colours;
    if (liners.DoModal() != plat::IDOK) return;
    m_liners = std::move(liners.m_liners);
    RefillPropertyCombos();
}

void CLayeredPropertiesDialog::OnOK() {
    Store();
    plat::DlgItem* tabs = GetDlgItem(tabs_id_);
    if (tabs->GetCurSel() >= 0) current_ = int(tabs->GetItemData(tabs->GetCurSel()));
    EndDialog(plat::IDOK);
}

bool CLayeredPropertiesDialog::RunOn(CPropertyDialogs::TableCopy<CCompositeProperty>& records,
                                     CPropertyDialogs::TableCopy<CLinerProperties>& liners,
                                     CPropertyDialogs::TableCopy<CJointProperties>& joints,
                                     std::vector<plat::Colour> CModelData::*kind_colours, int& last_index) {
    m_records = records.records;
    m_used = records.used;
    m_liners = liners.records;
    m_liners_used = liners.used;
    m_joints = joints.records;
    m_joints_used = joints.used;
    if (settings_) {
        const CModelData& tables = settings_->model_data();
        m_default_colours = tables.*kind_colours;
        m_liner_colours = tables.liner_colours;
        m_joint_colours = tables.joint_colours;
    }
    if (DoModal() != plat::IDOK) return false;
    records.records = std::move(m_records);
    liners.records = std::move(m_liners);
    joints.records = std::move(m_joints);
    last_index = GetCurrentIndex();
    return true;
}
