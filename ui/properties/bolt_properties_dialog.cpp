/*
 * Edits a list of bolt property records in a modal dialog, one tab per record, on a copy that goes
 * back to the caller when OK is accepted. A table keyed by bolt type decides which label, unit and
 * record field each of the shared edits stands for. LoadRecord takes a record through the member
 * variables into the controls, and StoreCurrent takes it back after the checks. The current record
 * must be stored before another is shown or a sub-dialog reads it, because typed values live in
 * the controls until then. UpdateEnabling runs after each load, since it reads the check boxes and
 * radios as they stand in the window.
 */
#include "ui/properties/bolt_properties_dialog.h"

#include <algorithm>
#include <iterator>
#include <utility>

#include "framework/cad/controls/dialog_utils.h"
#include "framework/core/units.h"
#include "plat/message_box.h"
#include "plat/text.h"
#include "ui/properties/copy_properties_dialog.h"
#include "ui/properties/define_bulges_dialog.h"
#include "ui/properties/property_dialog_helpers.h"

namespace {

using D = CBoltPropertiesDialog;
using Field = double CBoltProperties::*;

// A name's position is its type number: it becomes the combo item's data, is stored as bolt_type
// and picks the row of kSlotsByType. The order must therefore agree with the kBolt constants
// compared below.
constexpr const char* kTypes[] = {"End Anchored", "Fully Bonded", "Plain Strand Cable", "Swellex / Split-Sets",
                                  "Tieback"};
// Also sizes kSlotsByType. A name added here without a row there still compiles, but the new type
// gets a row of empty slots and all its type-dependent edits are hidden.
constexpr int kTypeCount = int(std::size(kTypes));

enum class Unit { none, very_small_length, very_small_area, length, force, pressure, stiffness, bond };

// What one type-dependent edit shows for one type: its label (null: the
// edit is hidden), the label's unit and the record field it edits (null:
// shown but disabled and never written).
struct Slot {
    const char* label = nullptr;
    Unit unit = Unit::none;
    Field field = nullptr;
};

// The pair of controls behind one slot. They are the same for all bolt types; the text, the
// visibility and the record field change with the type.
struct SlotIds {
    int edit, label;
    // The range checked while the edit is usable: "[0,inf)" or none.
    bool positive;
};
// The order here is the order of m_values and of the columns in kSlotsByType. Code below also uses
// fixed positions: Validate reads values 0 to 4 by number, and the template treats slot 6 as the
// spacing and the last slot as the pre-tension. Moving an entry means changing those too.
constexpr SlotIds kSlotIds[D::kSlots] = {
    {D::IDC_VALUE1, D::IDC_LABEL1, true},  {D::IDC_VALUE2, D::IDC_LABEL2, true},
    {D::IDC_VALUE3, D::IDC_LABEL3, true},  {D::IDC_VALUE4, D::IDC_LABEL4, true},
    {D::IDC_VALUE5, D::IDC_LABEL5, true},  {D::IDC_VALUE6, D::IDC_LABEL6, false},
    {D::IDC_SPACING, D::IDC_SPACING_LABEL, true}, {D::IDC_PRETENSION, D::IDC_PRETENSION_LABEL, false},
};

using B = CBoltProperties;
// The named slots are those that several types, or several rows, have in common. Types that use
// the same slot edit the same record field, so a stored diameter, for instance, is the same number
// for an End Anchored bolt and a Tieback.
constexpr Slot kDiameter{"Bolt Diameter (%u):", Unit::very_small_length, &B::diameter};
constexpr Slot kModulus{"Bolt Modulus,E (%u):", Unit::pressure, &B::modulus};
constexpr Slot kCapacity{"Tensile Capacity (%u):", Unit::force, &B::tensile_capacity};
constexpr Slot kResidualEnd{"Residual Tensile Capacity (%u):", Unit::force, &B::residual_end_anchored};
constexpr Slot kSpacing{"Out-of-plane Spacing (%u):", Unit::length, &B::spacing};
// Carries the same label as kSpacing but edits another field. Switching a bolt from Fully Bonded
// to Plain Strand Cable therefore shows a different spacing, and storing it leaves the first one
// alone.
constexpr Slot kCableSpacing{"Out-of-plane Spacing (%u):", Unit::length, &B::cable_spacing};
constexpr Slot kPretension{"Pre-Tensioning Force (%u):", Unit::force, &B::pretension};
constexpr Slot kShearStiffness{"Bond Shear Stiffness (%u):", Unit::stiffness, &B::shear_stiffness};

// One row per type, one column per slot. An empty slot hides its edit, while a slot with a label
// and a null field stays visible but disabled. In the Plain Strand Cable row, slot 4 is the water
// cement ratio, slot 5 is hidden, and slot 7 shows the pre-tensioning label but is neither loaded
// nor stored.
constexpr Slot kSlotsByType[kTypeCount][D::kSlots] = {
    {kDiameter, kModulus, kCapacity, kResidualEnd, {}, {}, kSpacing, kPretension},
    {kDiameter, kModulus, kCapacity, {"Residual Tensile Capacity (%u):", Unit::force, &B::residual_fully_bonded},
     {}, {}, kSpacing, kPretension},
    {{"Borehole Diameter (%u):", Unit::very_small_length, &B::borehole_diameter},
     {"Cable Diameter (%u):", Unit::very_small_length, &B::cable_diameter},
     {"Cable Modulus,E (%u):", Unit::pressure, &B::cable_modulus},
     {"Cable Peak (%u):", Unit::force, &B::cable_peak},
     {"Water Cement Ratio:", Unit::none, &B::water_cement_ratio},
     {},
     kCableSpacing,
     {"Pre-Tensioning Force (%u):", Unit::force, nullptr}},
    {{"Tensile Capacity (%u):", Unit::force, &B::swellex_capacity},
     {"Tributary Area (%u):", Unit::very_small_area, &B::tributary_area},
     {"Bolt Modulus,E (%u):", Unit::pressure, &B::cable_modulus},
     {"Bond Strength (%u):", Unit::bond, &B::swellex_bond_strength},
     kShearStiffness,
     {"Residual Tensile Capacity (%u):", Unit::force, &B::residual_swellex},
     kCableSpacing,
     {"Pre-Tensioning Force (%u):", Unit::force, &B::swellex_pretension}},
    {kDiameter, kModulus, kCapacity, kResidualEnd, kShearStiffness,
     {"Bond Strength (%u):", Unit::bond, &B::tieback_bond_strength}, kSpacing, kPretension},
};

// Gives the text that replaces "%u" in a slot's label. Unit::none yields an empty string, though
// LoadTypeValues leaves such labels alone and does not ask.
std::string UnitLabel(const GKT_Units& units, Unit unit) {
    switch (unit) {
        case Unit::very_small_length: return units.very_small_length_label(kUnitWord);
        case Unit::very_small_area: return units.very_small_area_label(kUnitWord);
        case Unit::length: return units.length_label(kUnitWord);
        case Unit::force: return units.force_label(kUnitWord);
        case Unit::pressure: return units.pressure_label(kUnitWord);
        case Unit::stiffness: return units.joint_stiffness_label(kUnitWord);
        case Unit::bond: return units.bond_strength_label(kUnitWord);
        case Unit::none: break;
    }
    return std::string();
}

// "Bolt Diameter (%u):" names its field "Bolt Diameter".
std::string FieldName(const char* label) {
    // Cuts at the first " (" and then drops a trailing colon, which matters for labels without a
    // unit: "Water Cement Ratio:" has nothing to cut and becomes "Water Cement Ratio". A null
    // label gives an empty name.
    std::string name = label ? label : "";
    if (const std::size_t cut = name.find(" ("); cut != std::string::npos) name.erase(cut);
    if (!name.empty() && name.back() == ':') name.pop_back();
    return name;
}

// Must hold before a type indexes kSlotsByType: a record may carry a number outside the list, and
// ShownType may answer -1.
bool ValidType(int type) { return type >= 0 && type < kTypeCount; }

}  // namespace

CBoltPropertiesDialog::CBoltPropertiesDialog(const GKT_Units& units, int initial_index, plat::Wnd* parent)
    : CPropertyTableDialog(make_template(), units, initial_index, parent) {}

plat::DialogTemplate CBoltPropertiesDialog::make_template() {
    using plat::ControlKind;
    constexpr unsigned tab = plat::WS_TABSTOP;
    plat::DialogTemplate t;
    t.id = IDD;
    t.caption = "Define Bolt Properties";
    t.style |= plat::DS_CONTEXTHELP;
    t.add(ControlKind::tab, IDC_TABS, "", 7, 7, 318, 252, tab);
    t.add(ControlKind::static_text, -1, "Name:", 14, 29, 40, 8);
    t.add(ControlKind::edit, IDC_NAME, "", 58, 27, 110, 12, tab | plat::ES_AUTOHSCROLL);
    t.add(ControlKind::static_text, -1, "Bolt Colour:", 182, 29, 44, 8);
    t.add(ControlKind::owner_draw_button, IDC_COLOUR, "", 228, 26, 52, 14, tab);
    t.add(ControlKind::static_text, -1, "Bolt Type:", 14, 47, 40, 8);
    t.add(ControlKind::combo_box, IDC_TYPE, "", 58, 45, 110, 80, unsigned(plat::CBS_DROPDOWNLIST) | tab);
    // Lays out slots 0 to 6 in rows 16 units apart: slot 0 has its edit at y = 66 and slot 6 at 66
    // + 16 * 6 = 162, just above the group box at 180. The labels of slots 0 to 5 start blank
    // because LoadTypeValues writes them for the type shown.
    for (int i = 0; i < kSlots; ++i) {
        if (i == kSlots - 1) break;  // the pre-tension sits in its group
        const int y = 66 + 16 * i;
        t.add(ControlKind::static_text, kSlotIds[i].label, i == 6 ? "Out-of-plane Spacing (%u):" : "", 14, y + 2,
              112, 8);
        t.add(ControlKind::edit, kSlotIds[i].edit, "", 128, y, 46, 12, tab | plat::ES_AUTOHSCROLL);
    }
    t.add(ControlKind::group_box, IDC_PRETENSION_GROUP, "Pre-Tensioning", 14, 180, 162, 46);
    t.add(ControlKind::static_text, IDC_PRETENSION_LABEL, "Pre-Tensioning Force (%u):", 20, 193, 104, 8);
    t.add(ControlKind::edit, IDC_PRETENSION, "", 128, 191, 42, 12, tab | plat::ES_AUTOHSCROLL);
    t.add(ControlKind::check_box, IDC_CONSTANT, "Constant Force in Install Stage", 20, 210, 150, 10, tab);
    t.add(ControlKind::check_box, IDC_BULGES, "Add Bulges", 14, 238, 60, 10, tab);
    t.add(ControlKind::push_button, IDC_DEFINE_BULGES, "Define Bulges ...", 80, 236, 70, 14, tab);

    t.add(ControlKind::group_box, IDC_FACE_GROUP, "Face Plates", 184, 62, 134, 24);
    t.add(ControlKind::check_box, IDC_FACE_PLATES, "Attached Face Plates", 190, 72, 120, 10, tab);
    t.add(ControlKind::check_box, IDC_PULL, "Add Pull-Out Force", 184, 92, 120, 10, tab);
    t.add(ControlKind::static_text, IDC_PULL_LABEL, "Force (%u):", 194, 107, 70, 8);
    t.add(ControlKind::edit, IDC_PULL_FORCE, "", 268, 105, 46, 12, tab | plat::ES_AUTOHSCROLL);
    t.add(ControlKind::check_box, IDC_SHEAR, "Constant Shear Stiffness", 184, 122, 120, 10, tab);
    t.add(ControlKind::static_text, IDC_SHEAR_LABEL, "Stiffness (%u):", 194, 137, 70, 8);
    t.add(ControlKind::edit, IDC_SHEAR_STIFFNESS, "", 268, 135, 46, 12, tab | plat::ES_AUTOHSCROLL);
    t.add(ControlKind::group_box, IDC_MODEL_GROUP, "Bolt Model", 184, 152, 134, 24);
    // WS_GROUP starts a radio group here, and DDX_Radio counts from its first button. Elastic is
    // thus 0 and Plastic 1 in m_model, so swapping the two lines would swap the meaning of the
    // stored flag.
    t.add(ControlKind::radio, IDC_ELASTIC, "Elastic", 192, 162, 50, 10, tab | plat::WS_GROUP);
    t.add(ControlKind::radio, IDC_PLASTIC, "Plastic", 252, 162, 50, 10, tab);
    t.add(ControlKind::group_box, IDC_BOND_GROUP, "Bond Length", 184, 180, 134, 46);
    // The two radios first, so that they make one group.
    t.add(ControlKind::radio, IDC_PERCENT_MODE, "Percent of Length:", 190, 193, 76, 10, tab | plat::WS_GROUP);
    t.add(ControlKind::radio, IDC_LENGTH_MODE, "Length (%u):", 190, 209, 76, 10, tab);
    // WS_GROUP on this edit ends the bond length radio group begun at the percentage button.
    // ES_NUMBER keeps typing to digits, as the value is a whole percentage.
    t.add(ControlKind::edit, IDC_PERCENT, "", 268, 191, 34, 12, tab | plat::ES_NUMBER | plat::WS_GROUP);
    t.add(ControlKind::spin, IDC_PERCENT_SPIN, "", 302, 191, 10, 12);
    t.add(ControlKind::edit, IDC_BOND_LENGTH, "", 268, 207, 44, 12, tab | plat::ES_AUTOHSCROLL);

    t.add(ControlKind::check_box, IDC_USED_ONLY, "Show only properties used in model", 7, 264, 160, 10, tab);
    t.add(ControlKind::push_button, IDC_COPY_TO, "Copy To...", 7, 278, 60, 14, tab);
    t.add(ControlKind::default_push_button, plat::IDOK, "OK", 221, 278, 50, 14, tab);
    t.add(ControlKind::push_button, plat::IDCANCEL, "Cancel", 275, 278, 50, 14, tab);
    t.size = {332, 299};
    return t;
}

bool CBoltPropertiesDialog::OnInitDialog() {
    CTipsDialog::OnInitDialog();
    SubclassDialogButtons(buttons_, this, -1);
    picker_.SubclassDlgItem(IDC_COLOUR, this);
    plat::DlgItem* types = GetDlgItem(IDC_TYPE);
    // The type list has to be filled before LoadRecord, which selects a type by the item data set
    // here.
    for (int i = 0; i < kTypeCount; ++i) ComboAddItem(types, kTypes[i], i);
    // The starting index comes from the caller and may no longer fit the list, so one out of range
    // falls back to the first record. With an empty list it is 0 as well, and LoadRecord then
    // returns without touching the controls.
    if (current_ < 0 || current_ >= int(m_bolts.size())) current_ = 0;
    // The same limits as the check on m_percent in DoDataExchange; change both together.
    GetDlgItem(IDC_PERCENT_SPIN)->SetRange32(0, 100);
    GetDlgItem(IDC_USED_ONLY)->EnableWindow(m_bolts_exist);
    CheckDlgButton(IDC_USED_ONLY, plat::BST_UNCHECKED);
    const std::string length = units_.length_label(kUnitWord), force = units_.force_label(kUnitWord);
    // Puts the units into labels that start with "%u" in the template. The spacing and pre-tension
    // labels are written again by LoadTypeValues, but with no records that does not run and the
    // text set here stays.
    SetDlgItemUnit(*this, IDC_SPACING_LABEL, length);
    SetDlgItemUnit(*this, IDC_PRETENSION_LABEL, force);
    SetDlgItemUnit(*this, IDC_PULL_LABEL, force);
    SetDlgItemUnit(*this, IDC_SHEAR_LABEL, units_.joint_stiffness_label(kUnitWord));
    SetDlgItemUnit(*this, IDC_LENGTH_MODE, length);
    BuildPropertyTabs(GetDlgItem(IDC_TABS), swatches_, PropertyEntries(m_bolts), m_used, false, current_);
    LoadRecord(current_);
    return true;
}

// The type that decides what the slots mean right now: the combo's choice, even if not stored yet.
// With nothing chosen it falls back to the current record's own type, which may be one the list
// does not know, and to -1 when there is no record. Callers must check the answer before indexing
// with it.
int CBoltPropertiesDialog::ShownType() const {
    const long type = ComboGetSelData(GetDlgItem(IDC_TYPE));
    if (type >= 0) return int(type);
    return std::size_t(current_) < m_bolts.size() ? m_bolts[std::size_t(current_)].bolt_type : -1;
}

// Fills the member variables from the record as seen through the given type, which need not be the
// record's own: OnTypeChange passes the newly chosen one. It also writes the slot labels and shows
// or hides their edits, but the values reach the controls with the caller's UpdateData(false).
void CBoltPropertiesDialog::LoadTypeValues(const CBoltProperties& record, int type) {
    if (ValidType(type))
        for (int i = 0; i < kSlots; ++i)
            if (const Field field = kSlotsByType[type][i].field) m_values[std::size_t(i)] = record.*field;
    const bool cable_like = type == kBoltPlainStrandCable || type == kBoltSwellex;
    m_face_plates = record.face_plates ? 1 : 0;
    // The pull-out force counts for the two cable-like types and the constant shear stiffness for
    // the plain strand cable. For other types the boxes load unchecked even if the record has the
    // flag set.
    m_pull = cable_like && record.pull_force_on ? 1 : 0;
    m_pull_force = cable_like ? record.pull_force : 0.0;
    m_shear = type == kBoltPlainStrandCable && record.cable_shear_stiffness_on ? 1 : 0;
    m_shear_stiffness = record.cable_shear_stiffness;
    // The flag is stored the other way round from the radio index: a set flag selects 0, Elastic,
    // and a clear one selects 1, Plastic. StoreCurrent reverses this.
    m_model = record.swellex_bilinear_off ? 0 : 1;
    m_bond_mode = record.bond_length_by_percentage ? 0 : 1;
    m_percent = record.bond_length_percentage;
    m_bond_length = record.bond_length;
    m_bulges = record.bulges_on ? 1 : 0;
    m_constant = record.constant_install ? 1 : 0;
    for (int i = 0; i < kSlots; ++i) {
        // A type outside the list borrows the labels of the first row so that the page is not
        // blank; UpdateEnabling keeps those edits disabled.
        const Slot& slot = ValidType(type) ? kSlotsByType[type][i] : kSlotsByType[0][i];
        std::string label = slot.label ? slot.label : "";
        if (slot.unit != Unit::none) {
            // Replaces the two characters of "%u" with the unit text. With a unit text of "mm",
            // "Bolt Diameter (%u):" becomes "Bolt Diameter (mm):".
            const std::size_t at = label.find("%u");
            if (at != std::string::npos) label.replace(at, 2, UnitLabel(units_, slot.unit));
        }
        SetDlgItemTextIfChanged(this, kSlotIds[i].label, label);
        ShowControls(this, {kSlotIds[i].edit, kSlotIds[i].label}, slot.label != nullptr);
    }
}

void CBoltPropertiesDialog::LoadRecord(int index) {
    if (index < 0 || index >= int(m_bolts.size())) return;
    const CBoltProperties& record = m_bolts[std::size_t(index)];
    m_name = record.GetName();
    m_colour = record.colour;
    // The picker's default is the colour the caller supplied for this index. The list of defaults
    // may be shorter than the list of bolts, in which case the record's own colour serves.
    picker_.SetDefaultColour(std::size_t(index) < m_default_colours.size() ? m_default_colours[std::size_t(index)]
                                                                           : record.colour);
    // A type the list does not know shows no choice; its fields stay.
    plat::DlgItem* types = GetDlgItem(IDC_TYPE);
    if (ComboSelectByData(types, record.bolt_type) < 0) types->SetCurSel(-1);
    LoadTypeValues(record, record.bolt_type);
    UpdateData(false);
    UpdateEnabling();
}

// Shows the current record through the newly chosen type. The record is not changed yet, so slot
// values typed but not stored are replaced by the record's own.
void CBoltPropertiesDialog::OnTypeChange() {
    if (std::size_t(current_) >= m_bolts.size()) return;
    // The name and colour stay as typed; the type's values come from the record.
    m_name = GetDlgItemText(IDC_NAME);
    m_colour = picker_.GetColour();
    LoadTypeValues(m_bolts[std::size_t(current_)], ShownType());
    UpdateData(false);
    UpdateEnabling();
}

// Moves values both ways between members and controls. The slots are read by the type shown at the
// moment of the call, so the combo's choice must already be the one that m_values belongs to.
void CBoltPropertiesDialog::DoDataExchange(plat::DataExchange* pDX) {
    plat::DDX_Text(pDX, IDC_NAME, m_name);
    DDX_ColourPicker(pDX, IDC_COLOUR, picker_, m_colour);
    const int type = ShownType();
    for (int i = 0; i < kSlots; ++i) {
        const Slot& slot = ValidType(type) ? kSlotsByType[type][i] : kSlotsByType[0][i];
        // Builds the text that carries both the field's name and its range, such as "Bolt Diameter
        // [0,inf)" for slot 0 or "Pre-Tensioning Force (-inf,inf)" for slot 7.
        const std::string range = FieldName(slot.label) + (kSlotIds[i].positive ? " [0,inf)" : " (-inf,inf)");
        DDX_DoubleInRange(pDX, kSlotIds[i].edit, m_values[std::size_t(i)], range.c_str());
    }
    DDX_DoubleInRange(pDX, IDC_PULL_FORCE, m_pull_force, "Force (-inf,inf)");
    DDX_DoubleInRange(pDX, IDC_SHEAR_STIFFNESS, m_shear_stiffness, "Stiffness (-inf,inf)");
    DDX_DoubleInRange(pDX, IDC_BOND_LENGTH, m_bond_length, "Bond length [0,inf)");
    plat::DlgItem* percent = pDX->PrepareEditCtrl(IDC_PERCENT);
    // On saving, the percentage is read and checked just when its edit is visible and enabled.
    // Without this, a blank edit on a bolt that is not a Tieback could stop the whole record from
    // being stored.
    if (!pDX->m_bSaveAndValidate || (percent->IsWindowVisible() && percent->IsWindowEnabled())) {
        plat::DDX_Text(pDX, IDC_PERCENT, m_percent);
        plat::DDV_MinMaxInt(pDX, m_percent, 0, 100);
    }
    plat::DDX_Check(pDX, IDC_FACE_PLATES, m_face_plates);
    plat::DDX_Check(pDX, IDC_PULL, m_pull);
    plat::DDX_Check(pDX, IDC_SHEAR, m_shear);
    plat::DDX_Check(pDX, IDC_CONSTANT, m_constant);
    plat::DDX_Check(pDX, IDC_BULGES, m_bulges);
    plat::DDX_Radio(pDX, IDC_ELASTIC, m_model);
    plat::DDX_Radio(pDX, IDC_PERCENT_MODE, m_bond_mode);
}

// Works from the state of the controls, not the members, so it must run after UpdateData(false) on
// a load and can run directly after a click. It changes no record.
void CBoltPropertiesDialog::UpdateEnabling() {
    const int type = ShownType();
    const bool known = ValidType(type);
    const bool cable = type == kBoltPlainStrandCable, swellex = type == kBoltSwellex, tieback = type == kBoltTieback;
    const auto checked = [this](int id) { return IsDlgButtonChecked(id) == plat::BST_CHECKED; };
    // This loop has to come before the elastic Swellex case near the end, which disables three of
    // the edits enabled here. In the other order they would come back on.
    for (int i = 0; i < kSlots; ++i) {
        const bool usable = known && kSlotsByType[known ? type : 0][i].field != nullptr;
        EnableControls(this, {kSlotIds[i].edit, kSlotIds[i].label}, usable);
    }
    EnableControls(this, {IDC_FACE_GROUP, IDC_FACE_PLATES}, cable || swellex);
    EnableControls(this, {IDC_PULL}, cable || swellex);
    EnableControls(this, {IDC_PULL_LABEL, IDC_PULL_FORCE}, (cable || swellex) && checked(IDC_PULL));
    EnableControls(this, {IDC_SHEAR}, cable);
    EnableControls(this, {IDC_SHEAR_LABEL, IDC_SHEAR_STIFFNESS}, cable && checked(IDC_SHEAR));
    // Clears the box as well as disabling it, so that a disabled option does not look switched on
    // after a change of type.
    if (!(cable || swellex)) CheckDlgButton(IDC_PULL, plat::BST_UNCHECKED);
    if (!cable) CheckDlgButton(IDC_SHEAR, plat::BST_UNCHECKED);
    EnableControls(this, {IDC_MODEL_GROUP, IDC_ELASTIC, IDC_PLASTIC}, swellex);
    EnableControls(this, {IDC_PRETENSION_GROUP, IDC_CONSTANT}, known && !cable);
    EnableControls(this, {IDC_BOND_GROUP, IDC_PERCENT_MODE, IDC_LENGTH_MODE}, tieback);
    // Both radios are tested on their own, so with neither pressed both bond length edits stay
    // disabled.
    const bool by_percent = checked(IDC_PERCENT_MODE);
    EnableControls(this, {IDC_PERCENT, IDC_PERCENT_SPIN}, tieback && by_percent);
    EnableControls(this, {IDC_BOND_LENGTH}, tieback && checked(IDC_LENGTH_MODE));
    EnableControls(this, {IDC_BULGES}, cable);
    EnableControls(this, {IDC_DEFINE_BULGES}, cable && checked(IDC_BULGES));
    // An elastic Swellex bolt has no capacity, bond strength or residual to give.
    if (swellex && checked(IDC_ELASTIC))
        EnableControls(this, {IDC_VALUE1, IDC_LABEL1, IDC_VALUE4, IDC_LABEL4, IDC_VALUE6, IDC_LABEL6}, false);
    EnableControls(this, {IDC_COPY_TO}, !m_bolts.empty());
}

// Checks the rules that link several values, and reads m_values, so UpdateData(true) must have
// succeeded first. On refusal the focus is moved to the edit concerned and false keeps the record
// unstored. Only Fully Bonded and Plain Strand Cable bolts have such rules.
bool CBoltPropertiesDialog::Validate(int type) {
    const auto refuse = [this](int focus, const char* message) {
        GotoDlgCtrl(GetDlgItem(focus));
        plat::message_box(message, std::string(), plat::MB_OK | plat::MB_ICONWARNING);
        return false;
    };
    // Slot 3 is the residual and slot 2 the peak capacity for this type. A residual of 120 against
    // a peak of 100 is refused; equal values pass.
    if (type == kBoltFullyBonded && m_values[3] > m_values[2])
        return refuse(IDC_VALUE3, "Peak value must be greater than residual value.");
    if (type != kBoltPlainStrandCable) return true;
    const double ratio = m_values[4];
    // Zero is refused before the range question below, because there the user may answer No and
    // keep the value.
    if (ratio == 0.0) return refuse(IDC_VALUE5, "Water to cement ratio value cannot be 0");
    if (m_values[0] <= m_values[1]) return refuse(IDC_VALUE1, "Borehole diameter must always be greater than cable diameter");
    // A ratio outside the range is a warning, not an error: Yes returns to the edit, No accepts
    // the value. 0.1 and 0.75 themselves pass without a question. Since each store validates
    // again, an accepted 0.8 brings the question back at the next tab change or OK.
    if (ratio < 0.1 || ratio > 0.75) {
        GotoDlgCtrl(GetDlgItem(IDC_VALUE5));
        if (plat::message_box("Suggested value range for water to cement ratio is [0.1, 0.75]\n\nDo you wish to change it?",
                              std::string(), plat::MB_YESNO | plat::MB_ICONQUESTION) == plat::IDYES)
            return false;
    }
    return true;
}

// Writes the controls into the current record, and is called before anything that leaves or reads
// that record. False means a check failed and the record is untouched, so the caller must stop.
bool CBoltPropertiesDialog::StoreCurrent() {
    // The cast turns a negative index into a huge one, so this one test covers both ends. Having
    // no record counts as success, which lets OK close a dialog with an empty list.
    if (std::size_t(current_) >= m_bolts.size()) return true;
    if (!UpdateData(true)) return false;
    const long listed = ComboGetSelData(GetDlgItem(IDC_TYPE));
    if (listed >= 0 && !Validate(int(listed))) return false;
    CBoltProperties& record = m_bolts[std::size_t(current_)];
    record.SetName(m_name);
    record.colour = picker_.GetColour();
    // A record of a type the list does not know keeps its type and fields.
    if (listed < 0) return true;
    const int type = int(listed);
    // From here on, what is written belongs to the new type. Fields used by other types alone keep
    // their old values, so switching the bolt back later shows them again.
    record.bolt_type = type;
    for (int i = 0; i < kSlots; ++i)
        if (const Field field = kSlotsByType[type][i].field) record.*field = m_values[std::size_t(i)];
    if (type == kBoltPlainStrandCable || type == kBoltSwellex) {
        record.pull_force_on = m_pull ? 1 : 0;
        // The force is written just when its box is checked; switching the option off keeps the
        // last force in the record for when it is switched on again. The shear stiffness below
        // works the same way.
        if (m_pull) record.pull_force = m_pull_force;
        record.face_plates = m_face_plates ? 1 : 0;
    }
    if (type == kBoltSwellex) record.swellex_bilinear_off = m_model == 0 ? 1 : 0;
    if (type == kBoltPlainStrandCable) {
        record.bulges_on = m_bulges ? 1 : 0;
        record.cable_shear_stiffness_on = m_shear ? 1 : 0;
        if (m_shear) record.cable_shear_stiffness = m_shear_stiffness;
    }
    if (type == kBoltTieback) {
        // Percentage and length are both stored whichever radio is pressed, so changing the mode
        // later does not lose the other value.
        record.bond_length_percentage = m_percent;
        record.bond_length = m_bond_length;
        record.bond_length_by_percentage = m_bond_mode == 0 ? 1 : 0;
    }
    record.constant_install = m_constant ? 1 : 0;
    return true;
}

bool CBoltPropertiesDialog::OnNotify(plat::NotifyMessage& message, long& result) {
    if (message.id_from != IDC_TABS) return CTipsDialog::OnNotify(message, result);
    // Hands the tab helper the two steps of a change: storing the record being left, which can
    // fail, and loading the one arrived at. The second callback reads current_ when it runs, so it
    // sees the index as it is by then.
    return ChangePropertyTab(message, result, GetDlgItem(IDC_TABS), current_, [this] { return StoreCurrent(); },
                             [this] { LoadRecord(current_); });
}

bool CBoltPropertiesDialog::OnCommand(int id, int code) {
    // Name and colour changes appear on the tab at once, while the record itself waits for
    // StoreCurrent.
    if (id == IDC_NAME && code == plat::EN_CHANGE) return ShowNameOnTab(*this, IDC_TABS, IDC_NAME);
    if (id == IDC_COLOUR && code == CPN_SELENDOK)
        return ShowColourOnTab(GetDlgItem(IDC_TABS), swatches_, picker_.GetColour());
    if (id == IDC_TYPE && code == plat::CBN_SELCHANGE) {
        OnTypeChange();
        return true;
    }
    // The switch below handles clicks; other notifications go to the base class. The first group
    // of ids are the boxes and radios whose state enables other controls, so a new control of that
    // kind must be added there.
    if (code != plat::BN_CLICKED) return CTipsDialog::OnCommand(id, code);
    switch (id) {
        case IDC_PULL:
        case IDC_SHEAR:
        case IDC_ELASTIC:
        case IDC_PLASTIC:
        case IDC_PERCENT_MODE:
        case IDC_LENGTH_MODE:
        case IDC_BULGES: UpdateEnabling(); return true;
        case IDC_USED_ONLY: OnUsedOnly(); return true;
        case IDC_COPY_TO: OnCopyTo(); return true;
        case IDC_DEFINE_BULGES: OnDefineBulges(); return true;
        default: return CTipsDialog::OnCommand(id, code);
    }
}

// Stores first, because the filter may move current_ to another record and LoadRecord then
// overwrites the controls.
void CBoltPropertiesDialog::OnUsedOnly() {
    if (!StoreCurrent()) {
        // The filter stays as it was.
        CheckDlgButton(IDC_USED_ONLY, IsDlgButtonChecked(IDC_USED_ONLY) ? plat::BST_UNCHECKED : plat::BST_CHECKED);
        return;
    }
    const bool filter = IsDlgButtonChecked(IDC_USED_ONLY) == plat::BST_CHECKED;
    // The index has to be settled before the tabs are built, as the same value selects the tab and
    // then the record to load.
    if (filter && m_bolts_exist) current_ = FirstShownWithFilter(m_used, current_);
    BuildPropertyTabs(GetDlgItem(IDC_TABS), swatches_, PropertyEntries(m_bolts), m_used, filter && m_bolts_exist,
                      current_);
    LoadRecord(current_);
}

void CBoltPropertiesDialog::OnCopyTo() {
    // Storing first makes the copy take the values now on screen rather than those last stored.
    if (m_bolts.empty() || !StoreCurrent()) return;
    CopyToKeepingNameAndColour(this, "Bolt", "bolt", m_bolts, current_);
}

void CBoltPropertiesDialog::OnDefineBulges() {
    // The bulge dialog is built from the record, so pending edits are stored first. Its result is
    // copied back on OK; on Cancel the record keeps just what was stored here.
    if (m_bolts.empty() || !StoreCurrent()) return;
    CDefineBulgesDialog bulges(m_bolts[std::size_t(current_)], this);
    if (bulges.DoModal() == plat::IDOK) m_bolts[std::size_t(current_)].CopyFrom(bulges.m_record);
}

void CBoltPropertiesDialog::OnOK() {
    // Only the current record needs storing, since a tab change stores the one it leaves. If a
    // check fails the dialog stays open.
    if (!StoreCurrent()) return;
    EndDialog(plat::IDOK);
}

// Runs the dialog on copies of the caller's data and answers true when the request was updated.
// With no units, or on Cancel, the request is left as it was.
bool RunBoltPropertiesDialog(CPropertyDialogs::DefineBolts& request, plat::Wnd* parent) {
    if (!request.units) return false;
    CBoltPropertiesDialog dialog(*request.units, request.last_index, parent);
    // The lists must be in place before DoModal, because OnInitDialog builds the tabs and loads
    // the first record from them.
    dialog.m_bolts = request.bolts.records;
    dialog.m_used = request.bolts.used;
    dialog.m_default_colours = request.colours;
    dialog.m_bolts_exist = request.bolts_exist;
    if (dialog.DoModal() != plat::IDOK) return false;
    request.bolts.records = std::move(dialog.m_bolts);
    request.last_index = dialog.GetCurrentIndex();
    return true;
}
