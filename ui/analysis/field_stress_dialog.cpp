#include "ui/analysis/field_stress_dialog.h"

#include <algorithm>
#include <string>
#include <utility>

#include "framework/cad/controls/dialog_utils.h"
#include "plat/message_box.h"
#include "ui/analysis/material_tabs.h"

namespace {

using Dlg = CFieldStressDialog;

constexpr const char* kTypeNames[] = {"Constant", "Gravity"};
constexpr const char* kAdvancedTip = "Define custom field stress for each material";
constexpr const char* kAdvancedOpen = "&Advanced  <<";
constexpr const char* kAdvancedClosed = "&Advanced  >>";

// The locked-in rows' texts; the advanced part's differ in their blanks.
constexpr const char* kLockedInLabels[2][2] = {
    {"Locked-in horizontal stress (in plane) (%u, Comp. +) :",
     "Locked-in horizontal stress (out-of-plane) (%u, Comp. +) :"},
    {"Locked-in horizontal stress (in plane) (%u, Comp. +):",
     "Locked-in horizontal stress (out-of-plane)  (%u, Comp. +):"},
};

// What a row stands for: its label with "%u", its unit and the name its
// range message gives it.
struct RowMeaning {
    std::string label;
    std::string unit;
    std::string name;
};

RowMeaning meaning(int row, int type, bool axisymmetric, bool effective, bool advanced, const GKT_Units& units) {
    const std::string stress = units.pressure_label(kUnitWord);
    if (row >= 4) {
        static constexpr const char* kNames[] = {"Locked-in horizontal stress (in plane)",
                                                 "Locked-in horizontal stress (out-of-plane)"};
        return {kLockedInLabels[advanced ? 1 : 0][row - 4], stress, kNames[row - 4]};
    }
    if (type == CLoadingSettings::kGravityFieldStress) {
        const std::string ratio = std::string(effective ? "Effective " : "Total ") + "Stress Ratio";
        switch (row) {
            case 0:
                return {"Ground Surface Elevation (%u):", units.length_label(kUnitWord), "Ground Surface Elevation"};
            case 1:
                return {"Unit Weight of Overburden (%u):", units.unit_weight_label(kUnitWord),
                        "Unit Weight of Overburden"};
            case 2: {
                const std::string which = axisymmetric ? " (horiz/vert)" : " (horiz/vert in plane)";
                return {ratio + which + ":", std::string(), ratio + which};
            }
            default:
                return {ratio + " (horiz/vert out-of-plane):", std::string(), ratio + " (horiz/vert out-of-plane)"};
        }
    }
    switch (row) {
        case 0:
            return axisymmetric ? RowMeaning{"Horizontal Stress (%u, Comp. +):", stress, "Horizontal Stress"}
                                : RowMeaning{"Sigma 1 (%u, Comp. +):", stress, "Sigma 1"};
        case 1:
            return axisymmetric ? RowMeaning{"Vertical Stress (%u, Comp. +):", stress, "Vertical Stress"}
                                : RowMeaning{"Sigma 3 (%u, Comp. +):", stress, "Sigma 3"};
        case 2: return {"Sigma Z (%u, Comp. +):", stress, "Sigma Z"};
        default: return {"Angle (degrees from horizontal, CCW):", std::string(), "Angle"};
    }
}

// Each row's values of a type's block, top to bottom.
std::array<double, Dlg::kRows> gravity_rows(const CGravityFieldStress& g) {
    return {g.ground_elevation, g.unit_weight,        g.ratio_in_plane,
            g.ratio_out_of_plane, g.locked_in_in_plane, g.locked_in_out_of_plane};
}

void set_constant_rows(CConstantFieldStress& c, const std::array<double, Dlg::kRows>& rows) {
    c.sigma1 = rows[0];
    c.sigma3 = rows[1];
    c.sigma_z = rows[2];
    c.angle = rows[3];
}

void set_gravity_ratio_rows(CGravityFieldStress& g, const std::array<double, Dlg::kRows>& rows) {
    g.ground_elevation = rows[0];
    g.unit_weight = rows[1];
    g.ratio_in_plane = rows[2];
    g.ratio_out_of_plane = rows[3];
}

}  // namespace

CFieldStressDialog::CFieldStressDialog(const GKT_Units& units, plat::Wnd* parent)
    : CTipsDialog(make_template(), parent), units_(units) {}

plat::DialogTemplate CFieldStressDialog::make_template() {
    using plat::ControlKind;
    constexpr unsigned tab = plat::WS_TABSTOP;
    plat::DialogTemplate t;
    t.id = IDD;
    t.caption = "Field Stress Properties";
    // Made with the advanced part, which lies below the buttons.
    t.size = {300, 342};
    t.style |= plat::DS_CONTEXTHELP;
    t.add(ControlKind::static_text, -1, "&Field Stress Type:", 7, 9, 70, 8);
    t.add(ControlKind::combo_box, IDC_TYPE, "", 80, 7, 110, 60, unsigned(plat::CBS_DROPDOWNLIST) | tab);
    t.add(ControlKind::check_box, IDC_ACTUAL_GROUND, "U&se actual ground surface", 7, 24, 150, 10, tab);
    t.add(ControlKind::check_box, IDC_EFFECTIVE, "Use &effective stress ratio", 7, 37, 150, 10, tab);
    for (int i = 0; i < kRows; ++i) {
        const int y = 54 + 17 * i;
        t.add(ControlKind::static_text, kLabels[std::size_t(i)], "", 7, y + 2, 222, 8);
        t.add(ControlKind::edit, kEdits[std::size_t(i)], "", 232, y, 60, 12, tab | plat::ES_AUTOHSCROLL);
    }
    t.add(ControlKind::check_box, IDC_ADVANCED, kAdvancedOpen, 7, 160, 70, 14, tab);
    t.add(ControlKind::default_push_button, plat::IDOK, "OK", 188, 160, 50, 14, tab);
    t.add(ControlKind::push_button, plat::IDCANCEL, "Cancel", 242, 160, 50, 14, tab);

    t.add(ControlKind::static_text, IDC_ADVANCED_HEIGHT, "", 0, 181, 1, 161).style &= ~plat::WS_VISIBLE;
    t.add(ControlKind::group_box, IDC_SEPARATOR, "", 7, 182, 285, 2);
    t.add(ControlKind::tab, IDC_TABS, "", 7, 190, 285, 145);
    t.add(ControlKind::check_box, IDC_CUSTOM, "Apply &Custom Field Stress", 14, 210, 150, 10, tab);
    for (int i = 0; i < kRows; ++i) {
        const int y = 226 + 17 * i;
        t.add(ControlKind::static_text, kCustomLabels[std::size_t(i)], "", 14, y + 2, 214, 8);
        t.add(ControlKind::edit, kCustomEdits[std::size_t(i)], "", 228, y, 58, 12, tab | plat::ES_AUTOHSCROLL);
    }
    return t;
}

void CFieldStressDialog::DoDataExchange(plat::DataExchange* pDX) {
    const bool effective = effective_ != 0;
    for (int i = 0; i < kRows; ++i) {
        const std::size_t r = std::size_t(i);
        const std::string main_range =
            meaning(i, shown_type_, axisymmetric_, effective, false, units_).name + " (-inf,inf)";
        DDX_DoubleInRange(pDX, kEdits[r], rows_[r], main_range.c_str());
    }
    for (int i = 0; i < kRows; ++i) {
        const std::size_t r = std::size_t(i);
        const std::string custom_range =
            meaning(i, shown_type_, axisymmetric_, effective, true, units_).name + " (-inf,inf)";
        DDX_DoubleInRange(pDX, kCustomEdits[r], custom_rows_[r], custom_range.c_str());
    }
    plat::DDX_Check(pDX, IDC_ACTUAL_GROUND, actual_ground_);
    plat::DDX_Check(pDX, IDC_EFFECTIVE, effective_);
    plat::DDX_Check(pDX, IDC_CUSTOM, custom_);
}

bool CFieldStressDialog::OnInitDialog() {
    // What the rows show first: the locked-in stresses stay whatever the type.
    shown_type_ = m_type == CLoadingSettings::kGravityFieldStress ? m_type : CLoadingSettings::kConstantFieldStress;
    rows_ = gravity_rows(m_gravity);
    actual_ground_ = m_gravity.use_actual_ground_surface ? 1 : 0;
    effective_ = m_gravity.effective_ratios ? 1 : 0;
    CTipsDialog::OnInitDialog();
    SubclassDialogButtons(buttons_, this, {-1});
    advanced_.SubclassDlgItem(IDC_ADVANCED, this);
    const std::string stress = units_.pressure_label(kUnitWord);
    for (int i = 4; i < kRows; ++i) {
        SetDlgItemTextWithUnit(*this, kLabels[std::size_t(i)], stress, kLockedInLabels[0][i - 4]);
        SetDlgItemTextWithUnit(*this, kCustomLabels[std::size_t(i)], stress, kLockedInLabels[1][i - 4]);
    }
    FillMaterialTabs();
    if (plat::DlgItem* combo = GetDlgItem(IDC_TYPE)) {
        for (const char* name : kTypeNames) combo->AddString(name);
        combo->SetCurSel(shown_type_);
    }
    if (shown_type_ == CLoadingSettings::kGravityFieldStress)
        ShowGravityControls();
    else
        ShowConstantControls();
    LoadCustomValues(CurrentTab(), shown_type_);
    const bool any_custom = std::any_of(m_materials.begin(), m_materials.end(),
                                        [](const CMaterialProperties& m) { return m.HasCustomFieldStress(); });
    advanced_.SetCheck(any_custom ? 1 : 0);
    OnAdvanced();
    m_tips.AddTip(IDC_ADVANCED, kAdvancedTip);
    return true;
}

void CFieldStressDialog::FillMaterialTabs() { ::FillMaterialTabs(GetDlgItem(IDC_TABS), swatches_, m_materials); }

int CFieldStressDialog::CurrentTab() const {
    const plat::DlgItem* tabs = GetDlgItem(IDC_TABS);
    return tabs ? tabs->GetCurSel() : -1;
}

int CFieldStressDialog::MaterialOfTab(int tab) const {
    return ::MaterialOfTab(GetDlgItem(IDC_TABS), tab, m_materials.size());
}

void CFieldStressDialog::WriteRows(const std::array<int, kRows>& edits, const std::array<double, kRows>& values) {
    for (std::size_t i = 0; i < edits.size(); ++i) SetWindowDouble(GetDlgItem(edits[i]), values[i]);
}

void CFieldStressDialog::UpdateLabels() {
    const bool effective = effective_ != 0;
    // Rows 5 and 6 keep the texts they were given at the start.
    for (int i = 0; i < 4; ++i) {
        const std::size_t r = std::size_t(i);
        const RowMeaning main = meaning(i, shown_type_, axisymmetric_, effective, false, units_);
        SetDlgItemTextWithUnit(*this, kLabels[r], main.unit, main.label);
        SetDlgItemTextWithUnit(*this, kCustomLabels[r], main.unit, main.label);
    }
}

void CFieldStressDialog::UpdateEnabling() {
    const bool gravity = shown_type_ == CLoadingSettings::kGravityFieldStress;
    const bool actual = gravity && actual_ground_ != 0;
    const bool custom = custom_ != 0;
    const bool main_on[kRows] = {!actual,
                                 !actual,
                                 gravity || !axisymmetric_,
                                 !axisymmetric_,
                                 gravity && !axisymmetric_,
                                 gravity && !axisymmetric_};
    for (int i = 0; i < kRows; ++i) {
        const std::size_t r = std::size_t(i);
        EnableControls(this, {kLabels[r], kEdits[r]}, main_on[i]);
        EnableControls(this, {kCustomLabels[r], kCustomEdits[r]}, custom && main_on[i]);
    }
    ShowControls(this, {IDC_ACTUAL_GROUND, IDC_EFFECTIVE}, gravity);
    EnableControls(this, {IDC_ACTUAL_GROUND, IDC_EFFECTIVE}, gravity);
}

void CFieldStressDialog::ShowConstantControls() {
    shown_type_ = CLoadingSettings::kConstantFieldStress;
    const std::array<double, kRows> values{m_constant.sigma1, m_constant.sigma3, m_constant.sigma_z,
                                           m_constant.angle,  rows_[4],          rows_[5]};
    rows_ = values;
    WriteRows(kEdits, rows_);
    UpdateLabels();
    UpdateEnabling();
}

void CFieldStressDialog::ShowGravityControls() {
    shown_type_ = CLoadingSettings::kGravityFieldStress;
    const std::array<double, kRows> values{m_gravity.ground_elevation, m_gravity.unit_weight,
                                           m_gravity.ratio_in_plane,   m_gravity.ratio_out_of_plane,
                                           rows_[4],                   rows_[5]};
    rows_ = values;
    WriteRows(kEdits, rows_);
    UpdateLabels();
    UpdateEnabling();
}

void CFieldStressDialog::LoadCustomValues(int tab, int type) {
    const int index = MaterialOfTab(tab);
    if (index < 0) return;
    const CMaterialProperties& material = m_materials[std::size_t(index)];
    if (type == CLoadingSettings::kGravityFieldStress) {
        custom_rows_ = gravity_rows(material.own_gravity);
    } else {
        const CConstantFieldStress& c = material.own_constant;
        custom_rows_ = {c.sigma1, c.sigma3, c.sigma_z, c.angle, 0.0, 0.0};
    }
    custom_ = material.HasCustomFieldStress() ? 1 : 0;
    CheckDlgButton(IDC_CUSTOM, custom_);
    WriteRows(kCustomEdits, custom_rows_);
    UpdateEnabling();
}

void CFieldStressDialog::StoreCustomValues(int tab, int type) {
    const int index = MaterialOfTab(tab);
    if (index < 0) return;
    CMaterialProperties& material = m_materials[std::size_t(index)];
    material.SetCustomFieldStress(custom_ != 0);
    if (custom_ == 0) return;
    if (type == CLoadingSettings::kGravityFieldStress) {
        CGravityFieldStress& g = material.own_gravity;
        set_gravity_ratio_rows(g, custom_rows_);
        // One stress ratio in an axisymmetric model.
        if (axisymmetric_) g.ratio_out_of_plane = g.ratio_in_plane;
        g.locked_in_in_plane = custom_rows_[4];
        g.locked_in_out_of_plane = custom_rows_[5];
    } else {
        set_constant_rows(material.own_constant, custom_rows_);
    }
}

void CFieldStressDialog::ReadSwitches() {
    actual_ground_ = IsDlgButtonChecked(IDC_ACTUAL_GROUND) == plat::BST_CHECKED ? 1 : 0;
    effective_ = IsDlgButtonChecked(IDC_EFFECTIVE) == plat::BST_CHECKED ? 1 : 0;
    custom_ = IsDlgButtonChecked(IDC_CUSTOM) == plat::BST_CHECKED ? 1 : 0;
}

void CFieldStressDialog::OnTypeChanged() {
    plat::DlgItem* combo = GetDlgItem(IDC_TYPE);
    const int type = combo ? combo->GetCurSel() : shown_type_;
    if (type == shown_type_ || type < 0) return;
    if (!UpdateData(true)) {
        // Nothing switches while a value is refused.
        combo->SetCurSel(shown_type_);
        return;
    }
    if (shown_type_ == CLoadingSettings::kGravityFieldStress)
        set_gravity_ratio_rows(m_gravity, rows_);
    else
        set_constant_rows(m_constant, rows_);
    StoreCustomValues(CurrentTab(), shown_type_);
    if (type == CLoadingSettings::kGravityFieldStress)
        ShowGravityControls();
    else
        ShowConstantControls();
    LoadCustomValues(CurrentTab(), shown_type_);
}

void CFieldStressDialog::OnAdvanced() { ShowAdvanced(advanced_.GetCheck() != 0); }

void CFieldStressDialog::ShowAdvanced(bool show) {
    if (show == advanced_shown_) return;
    advanced_shown_ = show;
    std::vector<int> part{IDC_TABS, IDC_CUSTOM, IDC_SEPARATOR};
    part.insert(part.end(), kCustomLabels.begin(), kCustomLabels.end());
    part.insert(part.end(), kCustomEdits.begin(), kCustomEdits.end());
    ShowAdvancedPart(*this, part, IDC_ADVANCED_HEIGHT, show);
    advanced_.SetWindowText(show ? kAdvancedOpen : kAdvancedClosed);
    advanced_.SetCheck(show ? 1 : 0);
}

bool CFieldStressDialog::CheckSigmas() {
    if (shown_type_ != CLoadingSettings::kConstantFieldStress || axisymmetric_ || rows_[1] <= rows_[0]) return true;
    plat::message_box(kSigmaMessage, std::string(), plat::MB_OK | plat::MB_ICONWARNING);
    GotoDlgCtrl(GetDlgItem(kEdits[0]));
    return false;
}

bool CFieldStressDialog::CheckCustomSigmas() {
    if (custom_ == 0 || shown_type_ != CLoadingSettings::kConstantFieldStress || axisymmetric_ ||
        custom_rows_[1] <= custom_rows_[0])
        return true;
    plat::message_box(kSigmaMessage, std::string(), plat::MB_OK | plat::MB_ICONWARNING);
    // The values at fault are shown to be corrected.
    ShowAdvanced(true);
    GotoDlgCtrl(GetDlgItem(kCustomEdits[0]));
    return false;
}

bool CFieldStressDialog::OnCommand(int id, int code) {
    if (id == IDC_TYPE && code == plat::CBN_SELCHANGE) {
        OnTypeChanged();
        return true;
    }
    if (code == plat::BN_CLICKED && id == IDC_ADVANCED) {
        OnAdvanced();
        return true;
    }
    if (code == plat::BN_CLICKED && (id == IDC_CUSTOM || id == IDC_ACTUAL_GROUND || id == IDC_EFFECTIVE)) {
        ReadSwitches();
        UpdateLabels();
        UpdateEnabling();
        return true;
    }
    return CTipsDialog::OnCommand(id, code);
}

bool CFieldStressDialog::OnNotify(plat::NotifyMessage& message, long& result) {
    if (message.id_from != IDC_TABS) return CTipsDialog::OnNotify(message, result);
    if (message.code == plat::TCN_SELCHANGING) {
        result = OnTabChanging() ? 0 : 1;
        return true;
    }
    if (message.code == plat::TCN_SELCHANGE) OnTabChanged();
    return true;
}

bool CFieldStressDialog::OnTabChanging() {
    // The material is left only once its values pass, and then keeps them.
    const bool pass = UpdateData(true) && CheckCustomSigmas();
    if (pass) StoreCustomValues(CurrentTab(), shown_type_);
    return pass;
}

void CFieldStressDialog::OnTabChanged() { LoadCustomValues(CurrentTab(), shown_type_); }

void CFieldStressDialog::OnOK() {
    if (!UpdateData(true) || !CheckSigmas() || !CheckCustomSigmas()) return;
    m_type = shown_type_;
    if (m_type == CLoadingSettings::kGravityFieldStress) {
        set_gravity_ratio_rows(m_gravity, rows_);
        if (axisymmetric_) m_gravity.ratio_out_of_plane = m_gravity.ratio_in_plane;
    } else {
        set_constant_rows(m_constant, rows_);
    }
    m_gravity.locked_in_in_plane = rows_[4];
    m_gravity.locked_in_out_of_plane = rows_[5];
    m_gravity.use_actual_ground_surface = actual_ground_ != 0;
    m_gravity.effective_ratios = effective_ != 0;
    StoreCustomValues(CurrentTab(), m_type);
    EndDialog(plat::IDOK);
}

bool RunFieldStressDialog(CAnalysisDialogs::FieldStress& request, plat::Wnd* parent) {
    const GKT_Units units(request.unit_system);
    CFieldStressDialog dialog(units, parent);
    dialog.SetAxisymmetric(request.axisymmetric);
    dialog.m_type = request.type;
    dialog.m_constant = request.constant;
    dialog.m_gravity = request.gravity;
    dialog.m_materials = request.materials;
    if (dialog.DoModal() != plat::IDOK) return false;
    request.type = dialog.m_type;
    request.constant = dialog.m_constant;
    request.gravity = dialog.m_gravity;
    request.materials = std::move(dialog.m_materials);
    return true;
}
