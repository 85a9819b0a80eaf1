/*
 * Edits composite properties: a type, the joint and liner indices, and the stage delays of liners
 * two to four. InitPage fills the lists, LoadComposite puts a record's values into them and
 * StoreComposite reads them back into a record. The chosen type decides which rows are shown and
 * enabled, and UpdateSummary reads that same window state to decide which materials to describe,
 * so rows must be switched before the summary is rebuilt. A change to one delay also moves the
 * other delays that would break the installation order.
 */
#include "ui/properties/composite_properties_dialog.h"

#include <algorithm>
#include <set>
#include <utility>

#include "app/quarvel_doc.h"
#include "framework/cad/controls/dialog_utils.h"
#include "model/objects/settings/project_settings.h"
#include "plat/text.h"
#include "ui/properties/staged_add_dialog.h"

namespace {

using C = CCompositePropertiesDialog;

// Positions match the record's liner indices, from 0.
constexpr int kLiner[] = {C::IDC_LINER1, C::IDC_LINER2, C::IDC_LINER3, C::IDC_LINER4};
// Shifted by one against kLiner: entry i belongs to liner i + 1, since the first liner has no
// delay row. Loading and storing therefore pass i + 1 to the record.
constexpr int kDelay[] = {C::IDC_DELAY2, C::IDC_DELAY3, C::IDC_DELAY4};
constexpr int kSlipTypeFirst = 3, kOfferedTypes = 7;

// A liner row's controls: the first row has no delay row.
std::vector<int> RowControls(int row) {
    // Rows count from 0, so case 1 is the second liner. The default serves row 3, the only other
    // value the caller passes.
    switch (row) {
        case 1: return {C::IDC_LINER2_LABEL, C::IDC_LINER2, C::IDC_EDIT_LINER2, C::IDC_INSTALLED2, C::IDC_DELAY2,
                        C::IDC_AFTER2};
        case 2: return {C::IDC_LINER3_LABEL, C::IDC_LINER3, C::IDC_EDIT_LINER3, C::IDC_INSTALLED3, C::IDC_DELAY3,
                        C::IDC_AFTER3};
        default: return {C::IDC_LINER4_LABEL, C::IDC_LINER4, C::IDC_EDIT_LINER4, C::IDC_INSTALLED4, C::IDC_DELAY4,
                         C::IDC_AFTER4};
    }
}

// Both states change together because UpdateSummary tests visibility for the joint but the enabled
// state for liners. Ids without a control are skipped.
void ShowAndEnable(plat::Dialog* dialog, const std::vector<int>& ids, bool on) {
    for (const int id : ids)
        if (plat::DlgItem* item = dialog->GetDlgItem(id)) {
            item->ShowWindow(on ? plat::SW_SHOW : plat::SW_HIDE);
            item->EnableWindow(on);
        }
}

// The wording runs on into the label right of the list: 0 reads "same stage as", 1 "1 stage
// after", 2 "2 stages after".
std::string DelayText(int delay) {
    if (delay == 0) return "same stage as";
    return plat::format_c("%d stage%s after", delay, delay > 1 ? "s" : "");
}

}  // namespace

CCompositePropertiesDialog::CCompositePropertiesDialog(const GKT_Units* units, const CProjectSettings* settings,
                                                       const CPropertyDescriber* describer, int initial_index,
                                                       plat::Wnd* parent)
    : CLayeredPropertiesDialog(make_template(), IDC_TABS, units, settings, describer, initial_index, parent) {}

plat::DialogTemplate CCompositePropertiesDialog::make_template() {
    using plat::ControlKind;
    constexpr unsigned tab = plat::WS_TABSTOP;
    const unsigned delay_style = unsigned(plat::CBS_DROPDOWNLIST) | plat::WS_VSCROLL | tab;
    plat::DialogTemplate t;
    t.id = IDD;
    t.caption = "Define Composite Properties";
    t.style |= plat::DS_CONTEXTHELP | plat::WS_THICKFRAME;
    AddTabsNameAndColour(t, IDC_TABS, 208, IDC_NAME_LABEL, "&Name:", "&Colour:");
    t.add(ControlKind::static_text, -1, "&Composite Type:", 14, 48, 60, 8);
    t.add(ControlKind::combo_box, IDC_TYPE, "", 78, 46, 110, 120, unsigned(plat::CBS_DROPDOWNLIST) | tab);
    AddListRows(t,
                {{IDC_JOINT_LABEL, IDC_JOINT, IDC_EDIT_JOINT, "&Joint:", 66},
                 {IDC_LINER1_LABEL, IDC_LINER1, IDC_EDIT_LINER1, "&First Liner:", 84},
                 {IDC_LINER2_LABEL, IDC_LINER2, IDC_EDIT_LINER2, "&Second Liner:", 106},
                 {IDC_LINER3_LABEL, IDC_LINER3, IDC_EDIT_LINER3, "&Third Liner:", 142},
                 {IDC_LINER4_LABEL, IDC_LINER4, IDC_EDIT_LINER4, "F&ourth Liner:", 178}},
                60, 78);
    struct DelayRow {
        int installed, list, after, y;
    };
    const DelayRow delays[] = {{IDC_INSTALLED2, IDC_DELAY2, IDC_AFTER2, 122},
                               {IDC_INSTALLED3, IDC_DELAY3, IDC_AFTER3, 158},
                               {IDC_INSTALLED4, IDC_DELAY4, IDC_AFTER4, 194}};
    for (const DelayRow& r : delays) {
        t.add(ControlKind::static_text, r.installed, "installed", 24, r.y + 2, 50, 8);
        t.add(ControlKind::combo_box, r.list, "", 78, r.y, 90, 120, delay_style);
        t.add(ControlKind::static_text, r.after, "First Liner", 172, r.y + 2, 50, 8);
    }
    // The visible bit is cleared after the add, so these two lists start hidden; InitPage fills
    // them and then disables them.
    for (const int id : {IDC_JOINT_DELAY, IDC_LINER1_DELAY})
        t.add(ControlKind::combo_box, id, "", 250, 230, 40, 120, delay_style).style &= ~unsigned(plat::WS_VISIBLE);
    AddSummaryAndButtons(t, 215, "Show only properties used in model", 160);
    return t;
}

void CCompositePropertiesDialog::InitPage() {
    AddPropertyList(IDC_JOINT, IDC_EDIT_JOINT, true);
    AddPropertyList(IDC_LINER1, IDC_EDIT_LINER1, false);
    AddPropertyList(IDC_LINER2, IDC_EDIT_LINER2, false);
    AddPropertyList(IDC_LINER3, IDC_EDIT_LINER3, false);
    AddPropertyList(IDC_LINER4, IDC_EDIT_LINER4, false);
    plat::DlgItem* types = GetDlgItem(IDC_TYPE);
    // Types from kSlipTypeFirst up are offered only when allow_slip_ is set, so the flag must be
    // settled before this runs. The type travels as item data, which keeps it independent of the
    // list position.
    for (int type = 0; type < kOfferedTypes; ++type)
        if (allow_slip_ || type < kSlipTypeFirst) ComboAddItem(types, CCompositeProperty::DialogText(type), type);
    types->SetCurSel(0);
    m_tips.AddTip(IDC_EDIT_JOINT, "Edit properties for the Joint");
    m_tips.AddTip(IDC_EDIT_LINER1, "Edit properties for the First Liner");
    m_tips.AddTip(IDC_EDIT_LINER2, "Edit properties for the Second Liner");
    m_tips.AddTip(IDC_EDIT_LINER3, "Edit properties for the Third Liner");
    m_tips.AddTip(IDC_EDIT_LINER4, "Edit properties for the Fourth Liner");
    for (const int id : {IDC_JOINT_DELAY, IDC_LINER1_DELAY, IDC_DELAY2, IDC_DELAY3, IDC_DELAY4}) {
        plat::DlgItem* list = GetDlgItem(id);
        // Items go in by ascending delay, so an item's position is the delay itself. Loading,
        // storing and OnDelayChange rely on that and use the selection directly as a number.
        for (int delay = 0; delay < kDelayItems; ++delay) list->AddString(DelayText(delay));
        list->SetCurSel(0);
    }
    EnableControls(this, {IDC_JOINT_DELAY, IDC_LINER1_DELAY}, false);
}

int CCompositePropertiesDialog::SelectedType() const { return int(ComboGetSelData(GetDlgItem(IDC_TYPE))); }

void CCompositePropertiesDialog::LoadComposite(CCompositeProperty& record) {
    const int type = record.GetCompositeType();
    plat::DlgItem* types = GetDlgItem(IDC_TYPE);
    // A type the list does not offer shows none; its rows stay as they are.
    if (type < 0 || type >= kOfferedTypes || ComboSelectByData(types, type) < 0) types->SetCurSel(-1);
    SelectInList(IDC_JOINT, record.GetJointPropertyIndex(0));
    for (int i = 0; i < 4; ++i) SelectInList(kLiner[i], record.GetLinerPropertyIndex(i));
    for (int i = 0; i < 3; ++i) {
        // A delay outside the list shows as no selection, which StoreComposite skips, so the
        // record keeps its value.
        const int delay = record.GetLinerStageDelay(i + 1);
        GetDlgItem(kDelay[i])->SetCurSel(delay >= 0 && delay < kDelayItems ? delay : -1);
    }
    // Comes last because the summary is built from the list selections made above.
    OnCompositeTypeChange();
}

void CCompositePropertiesDialog::StoreComposite(CCompositeProperty& record) {
    const int type = SelectedType();
    // Anything outside 1 to 6 is stored as type 0.
    const int stored = type >= 1 && type < kOfferedTypes ? type : 0;
    if (stored != record.GetCompositeType()) record.SetCompositeType(stored);
    // Starts from the record's own index, so that value is written back if StoreFromList leaves
    // the variable alone.
    int joint = record.GetJointPropertyIndex(0);
    StoreFromList(IDC_JOINT, joint);
    record.SetJointPropertyIndex(0, joint);
    // All four liners are stored, including those in hidden rows, so a type with fewer liners does
    // not by itself discard the other choices.
    for (int i = 0; i < 4; ++i) {
        int liner = record.GetLinerPropertyIndex(i);
        StoreFromList(kLiner[i], liner);
        record.SetLinerPropertyIndex(i, liner);
    }
    for (int i = 0; i < 3; ++i)
        if (const int delay = GetDlgItem(kDelay[i])->GetCurSel(); delay >= 0) record.SetLinerStageDelay(i + 1, delay);
}

void CCompositePropertiesDialog::OnCompositeTypeChange() {
    const int type = SelectedType();
    // With no type chosen, the rows and the summary stay as they were.
    if (type < 0) return;
    const int liners = CCompositeProperty::LinerCount(type);
    ShowAndEnable(this, {IDC_JOINT_LABEL, IDC_JOINT, IDC_EDIT_JOINT}, CCompositeProperty::JointCount(type) > 0);
    // A row shows when the liner count exceeds its index: with 3 liners, rows 1 and 2 show and row
    // 3, the fourth liner, is hidden. Row 0 is not switched here.
    for (int row = 1; row < 4; ++row) ShowAndEnable(this, RowControls(row), liners > row);
    UpdateSummary();
}

// Takes the liner's record index, 1 to 3. The changed delay wins: earlier liners are lowered to it
// and later ones raised to it. From 0, 1, 1, setting the second liner to 2 gives 2, 2, 2; setting
// the fourth back to 1 then gives 1, 1, 1.
void CCompositePropertiesDialog::OnDelayChange(int liner) {
    int delays[3];
    for (int i = 0; i < 3; ++i) delays[i] = GetDlgItem(kDelay[i])->GetCurSel();
    const int changed = liner - 1;
    const int d = delays[changed];
    if (d < 0) return;
    for (int i = 0; i < 3; ++i) {
        // An empty selection is -1, so an earlier list stays empty under min, while a later one
        // takes the changed delay under max.
        if (i < changed) delays[i] = std::min(delays[i], d);
        if (i > changed) delays[i] = std::max(delays[i], d);
        GetDlgItem(kDelay[i])->SetCurSel(delays[i]);
    }
}

void CCompositePropertiesDialog::OnListChange(int id) {
    if (id == IDC_TYPE) return OnCompositeTypeChange();
    for (int i = 0; i < 3; ++i)
        if (id == kDelay[i]) return OnDelayChange(i + 1);
    // Reached for the joint and liner lists; a delay change returns above without rebuilding the
    // summary, which describes only joints and liners.
    UpdateSummary();
}

void CCompositePropertiesDialog::UpdateSummary() {
    if (!summary().item()) return;
    std::vector<PropertySummarySection> sections;
    PropertySummarySection section;
    const plat::DlgItem* joint = GetDlgItem(IDC_JOINT);
    if (joint->IsWindowVisible() && DescribeJoint(ListIndex(IDC_JOINT), section)) sections.push_back(section);
    // A liner property used in several rows is described once: if the first and third liners share
    // an index, the second insert fails and the row is skipped.
    std::set<int> shown;
    for (const int id : kLiner) {
        if (!GetDlgItem(id)->IsWindowEnabled()) continue;
        const int index = ListIndex(id);
        if (shown.insert(index).second && DescribeLiner(index, section)) sections.push_back(section);
    }
    ShowSummary(sections);
}

bool RunCompositePropertiesDialog(CPropertyDialogs::DefineComposites& request, plat::Wnd* parent) {
    // Without a document the dialog gets null settings.
    const CProjectSettings* settings = request.document ? request.document->GetSettings() : nullptr;
    CCompositePropertiesDialog dialog(request.units, settings,
                                      request.describer, request.last_index, parent);
    // Must precede RunOn, since the type list is filled according to this flag.
    dialog.SetAllowSlipTypes(request.allow_slip_types);
    return dialog.RunOn(request.composites, request.liners, request.joints, &CModelData::composite_colours,
                        request.last_index);
}
