#include "ui/properties/joint_properties_dialog.h"

#include <algorithm>
#include <cctype>
#include <utility>

#include "framework/cad/controls/dialog_layout.h"
#include "framework/cad/controls/dialog_utils.h"
#include "framework/core/units.h"
#include "model/objects/settings/project_settings.h"
#include "plat/message_box.h"
#include "plat/text.h"
#include "ui/properties/copy_properties_dialog.h"
#include "ui/properties/staged_joint_dialog.h"
#include "ui/properties/property_dialog_helpers.h"

namespace {

using J = CJointProperties;

struct Criterion {
    const char* text;
    int code;
    int frame;
};
constexpr Criterion kCriteria[] = {
    {"None", J::kNoSlip, CJointPropertiesDialog::IDC_NONE_GROUP},
    {"Mohr-Coulomb", J::kMohrCoulomb, CJointPropertiesDialog::IDC_MOHR_GROUP},
    {"Barton-Bandis", J::kBartonBandis, CJointPropertiesDialog::IDC_BARTON_GROUP},
    {"Geosynthetic Hyperbolic", J::kGeosyntheticHyperbolic, CJointPropertiesDialog::IDC_HYPERBOLIC_GROUP},
};

constexpr double kMaxAdhesion = 1e300;
constexpr double kMaxHyperbolicFriction = 89.9999999;

std::string shown_number(double value) { return ShownDouble(value); }

void exchange_number(plat::DataExchange* pDX, int id, double& value) { DDX_Number(pDX, id, value); }

void exchange_number(plat::DataExchange* pDX, int id, double& value, double low, double high) {
    exchange_number(pDX, id, value);
    plat::DDV_MinMaxDouble(pDX, value, low, high);
}

// A whole number, blanks around it allowed.
bool parse_stage(const std::string& text, int& value) {
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ') ++i;
    const std::size_t digits = i;
    long long v = 0;
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i)
        v = std::min<long long>(v * 10 + (text[i] - '0'), 1LL << 31);
    if (i == digits) return false;
    while (i < text.size() && text[i] == ' ') ++i;
    if (i != text.size()) return false;
    value = int(v);
    return true;
}

}  // namespace

CJointPropertiesDialog::CJointPropertiesDialog(const CProjectSettings& settings, const GKT_Units& units,
                                               int initial_index, plat::Wnd* parent)
    : CPropertyTableDialog(make_template(), units, initial_index, parent), settings_(settings) {}

plat::DialogTemplate CJointPropertiesDialog::make_template() {
    using plat::ControlKind;
    constexpr unsigned tab = plat::WS_TABSTOP;
    plat::DialogTemplate t;
    t.id = IDD;
    t.caption = "Define Joint Properties";
    t.size = {660, 300};
    t.style |= plat::DS_CONTEXTHELP;
    // The strip first: the page's controls lie over it.
    t.add(ControlKind::tab, IDC_TABS, "", 7, 7, 310, 190, tab);
    t.add(ControlKind::static_text, -1, "Name:", 14, 29, 24, 8);
    t.add(ControlKind::edit, IDC_NAME, "", 40, 27, 120, 12, tab | plat::ES_AUTOHSCROLL);
    t.add(ControlKind::static_text, -1, "Colour:", 172, 29, 26, 8);
    t.add(ControlKind::owner_draw_button, IDC_COLOUR, "", 200, 26, 52, 14, tab);

    t.add(ControlKind::group_box, -1, "Stiffness", 14, 46, 150, 50);
    t.add(ControlKind::static_text, IDC_NORMAL_LABEL, "Normal Stiffness (%u):", 20, 59, 90, 8);
    t.add(ControlKind::edit, IDC_NORMAL_STIFFNESS, "", 112, 57, 46, 12, tab);
    t.add(ControlKind::static_text, IDC_SHEAR_LABEL, "Shear Stiffness (%u):", 20, 77, 90, 8);
    t.add(ControlKind::edit, IDC_SHEAR_STIFFNESS, "", 112, 75, 46, 12, tab);

    t.add(ControlKind::group_box, -1, "Additional Pressure Inside Joint", 170, 46, 140, 62);
    t.add(ControlKind::check_box, IDC_GROUNDWATER, "Groundwater Pore Pressure", 176, 58, 130, 10, tab);
    t.add(ControlKind::check_box, IDC_ADDITIONAL, "Additional Pressure (+%u):", 176, 73, 84, 10, tab);
    t.add(ControlKind::edit, IDC_ADDITIONAL_VALUE, "", 262, 72, 42, 12, tab);
    t.add(ControlKind::check_box, IDC_LINER_SIDE, "Apply Pressure to Liner Side Only", 176, 90, 130, 10, tab);

    t.add(ControlKind::group_box, IDC_SLIP_GROUP, "Slip Criterion", 14, 100, 150, 90);
    t.add(ControlKind::static_text, -1, "Criterion:", 20, 114, 36, 8);
    t.add(ControlKind::combo_box, IDC_CRITERION, "", 58, 112, 100, 70, tab);

    t.add(ControlKind::check_box, IDC_STAGED, "Stage Joint Properties", 176, 116, 120, 10, tab);
    t.add(ControlKind::push_button, IDC_DEFINE_FACTORS, "Define Factors...", 176, 130, 70, 14, tab);
    t.add(ControlKind::static_text, IDC_SLIP_LABEL, "Allow slip starting from stage:", 176, 152, 100, 8);
    t.add(ControlKind::edit, IDC_SLIP_START, "", 278, 150, 22, 12, tab | plat::ES_NUMBER);
    t.add(ControlKind::spin, IDC_SLIP_SPIN, "", 300, 150, 10, 12);
    t.add(ControlKind::check_box, IDC_INITIAL_DEFORMATION, "Initial Joint Deformation", 176, 166, 120, 10, tab);
    t.add(ControlKind::check_box, IDC_APPLY_SSR, "Apply SSR", 176, 180, 120, 10, tab);

    t.add(ControlKind::check_box, IDC_USED_ONLY, "Show only properties used in model", 7, 202, 160, 10, tab);
    t.add(ControlKind::push_button, IDC_COPY_TO, "Copy To...", 7, 216, 60, 14, tab);
    t.add(ControlKind::default_push_button, plat::IDOK, "OK", 213, 216, 50, 14, tab);
    t.add(ControlKind::push_button, plat::IDCANCEL, "Cancel", 267, 216, 50, 14, tab);

    // The criteria's pages, laid out beside the dialog's end; they are
    // moved into "Slip Criterion" when it opens, below its list.
    const auto frame = [&](int id, const char* caption, int x, int y, int height) {
        t.add(ControlKind::group_box, id, caption, x, y, 150, height);
    };
    const auto field = [&](int label_id, const char* label, int edit_id, int x, int y) {
        t.add(ControlKind::static_text, label_id, label, x + 6, y + 2, 90, 8);
        t.add(ControlKind::edit, edit_id, "", x + 98, y, 46, 12, tab);
    };
    frame(IDC_NONE_GROUP, "None", 340, 7, 90);
    frame(IDC_MOHR_GROUP, "Mohr", 500, 7, 90);
    field(IDC_MC_TENSILE_LABEL, "Tensile Strength (+%u):", IDC_MC_TENSILE, 500, 7 + 32);
    field(IDC_MC_COHESION_LABEL, "Cohesion (+%u):", IDC_MC_COHESION, 500, 7 + 50);
    field(-1, "Friction Angle (deg):", IDC_MC_FRICTION, 500, 7 + 68);
    frame(IDC_BARTON_GROUP, "Barton", 340, 100, 90);
    field(IDC_JCS_LABEL, "JCS (+%u):", IDC_JCS, 340, 100 + 32);
    field(-1, "JRC (0 - 20):", IDC_JRC, 340, 100 + 50);
    field(-1, "Residual Friction Angle (deg):", IDC_BB_RESIDUAL, 340, 100 + 68);
    frame(IDC_HYPERBOLIC_GROUP, "Simple Hyperbolic", 500, 100, 90);
    field(IDC_GEO_PEAK_ADHESION_LABEL, "Peak Adhesion at sign=inf (+%u):", IDC_GEO_PEAK_ADHESION, 500, 100 + 28);
    field(-1, "Peak Friction Angle at sign=0 (deg):", IDC_GEO_PEAK_FRICTION, 500, 100 + 44);
    field(IDC_GEO_RES_ADHESION_LABEL, "Res. Adhesion at sign=inf (+%u):", IDC_GEO_RES_ADHESION, 500, 100 + 60);
    field(-1, "Res. Friction Angle at sign=0 (deg):", IDC_GEO_RES_FRICTION, 500, 100 + 76);
    frame(IDC_DUNCAN_GROUP, "Duncan Hyperbolic", 340, 193, 104);
    field(IDC_DUNCAN_TENSILE_LABEL, "Tensile Strength (+%u):", IDC_DUNCAN_TENSILE, 340, 193 + 12);
    field(IDC_DUNCAN_COHESION_LABEL, "Cohesion (+%u):", IDC_DUNCAN_COHESION, 340, 193 + 26);
    field(-1, "Friction Angle (deg):", IDC_DUNCAN_FRICTION, 340, 193 + 40);
    field(IDC_DUNCAN_ATMOSPHERIC_LABEL, "Atmospheric Pressure (+%u):", IDC_DUNCAN_ATMOSPHERIC, 340, 193 + 54);
    field(-1, "Failure Ratio:", IDC_DUNCAN_FAILURE_RATIO, 340, 193 + 68);
    field(-1, "Exponent Number:", IDC_DUNCAN_EXPONENT, 340, 193 + 82);
    return t;
}

void CJointPropertiesDialog::SetSlipStartStage(CJointProperties& record, int start, int stage_count) {
    if (start == -1) start = kStageSlotCount;
    else if (start < 1 || start > stage_count) return;
    for (int i = 0; i < kStageSlotCount; ++i) record.stage_factors[std::size_t(i)].slip_allowed = i >= start - 1 ? 1 : 0;
}

bool CJointPropertiesDialog::strength_reduction() const { return settings_.analysis().IsStrengthReduction(); }

bool CJointPropertiesDialog::OnInitDialog() {
    CTipsDialog::OnInitDialog();
    SubclassDialogButtons(buttons_, this, -1);
    m_tips.AddTip(IDC_GROUNDWATER,
                  "The Pore Pressure will be generated by Piezometric Lines,\nGrids, or a Finite Element Analysis - "
                  "depending on which\ngroundwater method is selected in the Project Settings dialog");
    m_tips.AddTip(IDC_COPY_TO, "Copy these joint properties to other joint(s)");

    const std::string stiffness = units_.joint_stiffness_label(kUnitWord);
    for (const int id : {IDC_NORMAL_LABEL, IDC_SHEAR_LABEL}) SetDlgItemUnit(*this, id, stiffness);
    const std::string pressure = units_.pressure_label(kUnitWord);
    for (const int id : {IDC_MC_TENSILE_LABEL, IDC_MC_COHESION_LABEL, IDC_JCS_LABEL, IDC_GEO_PEAK_ADHESION_LABEL,
                         IDC_GEO_RES_ADHESION_LABEL, IDC_ADDITIONAL, IDC_DUNCAN_TENSILE_LABEL, IDC_DUNCAN_COHESION_LABEL,
                         IDC_DUNCAN_ATMOSPHERIC_LABEL})
        SetDlgItemUnit(*this, id, pressure);

    plat::DlgItem* criteria = GetDlgItem(IDC_CRITERION);
    for (const Criterion& c : kCriteria) ComboAddItem(criteria, c.text, c.code);
    groups_.Init(this, IDC_SLIP_GROUP, true);
    for (const Criterion& c : kCriteria) {
        groups_.AddGroup(c.frame, c.code);
        GetDlgItem(c.frame)->ShowWindow(plat::SW_HIDE);
    }
    // The Duncan Hyperbolic fields are never edited here.
    for (const auto& item : items()) {
        const plat::Rect duncan = GetDlgItem(IDC_DUNCAN_GROUP)->rect();
        if (duncan.contains({item->rect().left, item->rect().top})) item->ShowWindow(plat::SW_HIDE);
    }

    GetDlgItem(IDC_SLIP_SPIN)->SetRange32(1, std::max(1, m_stage_count));
    any_used_ = std::any_of(m_used.begin(), m_used.end(), [](std::uint8_t used) { return used != 0; });
    GetDlgItem(IDC_USED_ONLY)->EnableWindow(any_used_);
    CheckDlgButton(IDC_USED_ONLY, plat::BST_UNCHECKED);

    if (current_ < 0 || current_ >= int(m_joints.size())) current_ = 0;
    BuildTabs();
    LoadRecord(current_);
    GetDlgItem(IDC_APPLY_SSR)->ShowWindow(strength_reduction() ? plat::SW_SHOW : plat::SW_HIDE);
    FitDialogToControlWithMargin(this, plat::IDCANCEL, IDC_TABS);
    return true;
}

void CJointPropertiesDialog::DoDataExchange(plat::DataExchange* pDX) {
    plat::DDX_Text(pDX, IDC_NAME, m_name);
    DDX_ColourPicker(pDX, IDC_COLOUR, picker_, m_colour);
    DDX_DoubleInRange(pDX, IDC_NORMAL_STIFFNESS, m_normal_stiffness, "Normal Stiffness [0,inf)");
    DDX_DoubleInRange(pDX, IDC_SHEAR_STIFFNESS, m_shear_stiffness, "Shear Stiffness [0,inf)");
    exchange_number(pDX, IDC_MC_TENSILE, m_mc_tensile);
    exchange_number(pDX, IDC_MC_COHESION, m_mc_cohesion);
    exchange_number(pDX, IDC_MC_FRICTION, m_mc_friction);
    exchange_number(pDX, IDC_JCS, m_jcs);
    exchange_number(pDX, IDC_JRC, m_jrc, 0.0, 20.0);
    exchange_number(pDX, IDC_BB_RESIDUAL, m_bb_residual);
    exchange_number(pDX, IDC_GEO_PEAK_ADHESION, m_geo_peak_adhesion, 0.0, kMaxAdhesion);
    exchange_number(pDX, IDC_GEO_PEAK_FRICTION, m_geo_peak_friction, 0.0, kMaxHyperbolicFriction);
    exchange_number(pDX, IDC_GEO_RES_ADHESION, m_geo_res_adhesion, 0.0, kMaxAdhesion);
    exchange_number(pDX, IDC_GEO_RES_FRICTION, m_geo_res_friction, 0.0, kMaxHyperbolicFriction);
    exchange_number(pDX, IDC_ADDITIONAL_VALUE, m_additional_pressure);
    plat::DDX_Check(pDX, IDC_GROUNDWATER, m_groundwater);
    plat::DDX_Check(pDX, IDC_ADDITIONAL, m_additional);
    plat::DDX_Check(pDX, IDC_LINER_SIDE, m_liner_side);
    plat::DDX_Check(pDX, IDC_STAGED, m_staged);
    plat::DDX_Check(pDX, IDC_INITIAL_DEFORMATION, m_initial_deformation);
    plat::DDX_Check(pDX, IDC_APPLY_SSR, m_apply_ssr);

    // The slip start counts only where the user can set it: shown and
    // enabled, it must be a stage of the model; otherwise it is kept.
    plat::DlgItem* slip = pDX->PrepareEditCtrl(IDC_SLIP_START);
    if (!pDX->m_bSaveAndValidate) {
        SetDlgItemTextIfChanged(this, IDC_SLIP_START, std::to_string(m_slip_start));
        return;
    }
    const bool usable = slip->IsWindowVisible() && slip->IsWindowEnabled();
    int stage = 0;
    const bool whole = parse_stage(slip->GetWindowText(), stage);
    if (!usable) {
        if (whole) m_slip_start = stage;
        return;
    }
    const std::string label = plat::format_c("Allow slip starting from stage [1,%d]", std::max(1, m_stage_count));
    std::string message;
    if (!whole || !CheckRangeByLabel(double(stage), label, message)) {
        if (!whole) CheckRangeByLabel(-1.0, label, message);
        plat::message_box(message, std::string(), plat::MB_OK | plat::MB_ICONWARNING);
        pDX->Fail();
    }
    m_slip_start = stage;
}

void CJointPropertiesDialog::BuildTabs() {
    BuildPropertyTabs(GetDlgItem(IDC_TABS), swatches_, PropertyEntries(m_joints), m_used,
                      IsDlgButtonChecked(IDC_USED_ONLY) == plat::BST_CHECKED, current_);
}

void CJointPropertiesDialog::SelectTabOf(int index) { SelectPropertyTab(GetDlgItem(IDC_TABS), index, current_); }

int CJointPropertiesDialog::SelectedCriterion() const {
    const long code = ComboGetSelData(GetDlgItem(IDC_CRITERION));
    return code >= 0 ? int(code) : kept_criterion_;
}

void CJointPropertiesDialog::ShowCriterionGroup() { groups_.ShowOnlyGroup(SelectedCriterion()); }

void CJointPropertiesDialog::LoadRecord(int index) {
    if (index < 0 || index >= int(m_joints.size())) return;
    const CJointProperties& record = m_joints[std::size_t(index)];
    m_staged = record.staged_slip ? 1 : 0;
    if (m_staged) m_slip_start = record.GetSlipStartStage(m_stage_count);
    // A criterion the list has no item for is kept, the list choosing nothing.
    kept_criterion_ = record.slip_criterion;
    plat::DlgItem* criteria = GetDlgItem(IDC_CRITERION);
    if (ComboSelectByData(criteria, record.slip_criterion) < 0) criteria->SetCurSel(-1);
    m_name = record.GetName();
    m_normal_stiffness = record.normal_stiffness;
    m_shear_stiffness = record.shear_stiffness;
    m_initial_deformation = record.initial_deformation ? 1 : 0;
    if (strength_reduction()) m_apply_ssr = record.strength_reduction ? 1 : 0;
    picker_.SetDefaultColour(std::size_t(index) < m_default_colours.size() ? m_default_colours[std::size_t(index)]
                                                                           : record.colour);
    m_colour = record.colour;
    m_mc_tensile = record.tensile_strength;
    m_mc_cohesion = record.cohesion;
    m_mc_friction = record.friction;
    m_jcs = record.jcs;
    m_jrc = record.jrc;
    m_bb_residual = record.residual_friction;
    m_geo_peak_adhesion = record.geo_peak_adhesion;
    m_geo_peak_friction = record.geo_peak_friction;
    m_geo_res_adhesion = record.geo_residual_adhesion;
    m_geo_res_friction = record.geo_residual_friction;
    m_additional_pressure = record.additional_pressure;
    m_groundwater = record.groundwater_pressure ? 1 : 0;
    m_additional = record.additional_pressure_on ? 1 : 0;
    m_liner_side = record.liner_side_only ? 1 : 0;
    SetDlgItemText(IDC_DUNCAN_TENSILE, shown_number(record.duncan_tensile_strength));
    SetDlgItemText(IDC_DUNCAN_COHESION, shown_number(record.duncan_cohesion));
    SetDlgItemText(IDC_DUNCAN_FRICTION, shown_number(record.duncan_friction));
    SetDlgItemText(IDC_DUNCAN_ATMOSPHERIC, shown_number(record.duncan_atmospheric_pressure));
    SetDlgItemText(IDC_DUNCAN_FAILURE_RATIO, shown_number(record.duncan_failure_ratio));
    SetDlgItemText(IDC_DUNCAN_EXPONENT, shown_number(record.duncan_exponent));
    UpdateData(false);
    ShowCriterionGroup();
    UpdateEnabling();
}

void CJointPropertiesDialog::StoreRecord(int index) {
    if (index < 0 || index >= int(m_joints.size())) return;
    CJointProperties& record = m_joints[std::size_t(index)];
    record.SetName(m_name);
    record.normal_stiffness = m_normal_stiffness;
    record.shear_stiffness = m_shear_stiffness;
    const int criterion = SelectedCriterion();
    record.slip_criterion = criterion;
    record.initial_deformation = m_initial_deformation ? 1 : 0;
    if (strength_reduction()) record.strength_reduction = m_apply_ssr ? 1 : 0;
    record.staged_slip = m_staged ? 1 : 0;
    SetSlipStartStage(record, m_staged && criterion != J::kNoSlip ? m_slip_start : -1, m_stage_count);
    record.groundwater_pressure = m_groundwater ? 1 : 0;
    record.additional_pressure_on = m_additional ? 1 : 0;
    record.liner_side_only = m_liner_side ? 1 : 0;
    if (m_additional) record.additional_pressure = m_additional_pressure;
    record.colour = picker_.GetColour();
    switch (criterion) {
        case J::kMohrCoulomb:
            record.tensile_strength = m_mc_tensile;
            record.cohesion = m_mc_cohesion;
            record.friction = m_mc_friction;
            break;
        case J::kBartonBandis:
            record.jcs = m_jcs;
            record.jrc = m_jrc;
            record.residual_friction = m_bb_residual;
            break;
        case J::kGeosyntheticHyperbolic:
            record.geo_peak_adhesion = m_geo_peak_adhesion;
            record.geo_peak_friction = m_geo_peak_friction;
            record.geo_residual_adhesion = m_geo_res_adhesion;
            record.geo_residual_friction = m_geo_res_friction;
            record.geo_tensile_strength = 0.0;
            break;
        default: break;
    }
}

void CJointPropertiesDialog::UpdateEnabling() {
    const int criterion = SelectedCriterion();
    const bool staged = IsDlgButtonChecked(IDC_STAGED) == plat::BST_CHECKED;
    const bool slips = criterion != J::kNoSlip;
    ShowControls(this, {IDC_SLIP_START, IDC_SLIP_SPIN, IDC_SLIP_LABEL}, slips);
    EnableControls(this, {IDC_SLIP_START, IDC_SLIP_SPIN, IDC_SLIP_LABEL}, slips && staged);
    GetDlgItem(IDC_DEFINE_FACTORS)->EnableWindow(staged);
    if (strength_reduction()) GetDlgItem(IDC_APPLY_SSR)->EnableWindow(criterion == J::kMohrCoulomb);
    const bool additional = IsDlgButtonChecked(IDC_ADDITIONAL) == plat::BST_CHECKED;
    const bool groundwater = IsDlgButtonChecked(IDC_GROUNDWATER) == plat::BST_CHECKED;
    GetDlgItem(IDC_ADDITIONAL_VALUE)->EnableWindow(additional);
    GetDlgItem(IDC_LINER_SIDE)->EnableWindow(additional || groundwater);
}

bool CJointPropertiesDialog::OnNotify(plat::NotifyMessage& message, long& result) {
    if (message.id_from != IDC_TABS) return CTipsDialog::OnNotify(message, result);
    return ChangePropertyTab(message, result, GetDlgItem(IDC_TABS), current_, [this] { return StoreShown(); },
                             [this] { LoadRecord(current_); });
}

bool CJointPropertiesDialog::OnCommand(int id, int code) {
    if (id == IDC_NAME && code == plat::EN_CHANGE) return ShowNameOnTab(*this, IDC_TABS, IDC_NAME);
    if (id == IDC_COLOUR && code == CPN_SELENDOK)
        return ShowColourOnTab(GetDlgItem(IDC_TABS), swatches_, picker_.GetColour());
    if (id == IDC_CRITERION && code == plat::CBN_SELCHANGE) {
        ShowCriterionGroup();
        UpdateEnabling();
        return true;
    }
    if (code != plat::BN_CLICKED) return CTipsDialog::OnCommand(id, code);
    switch (id) {
        case IDC_STAGED:
        case IDC_ADDITIONAL:
        case IDC_GROUNDWATER: UpdateEnabling(); return true;
        case IDC_USED_ONLY: OnUsedOnly(); return true;
        case IDC_DEFINE_FACTORS: OnDefineFactors(); return true;
        case IDC_COPY_TO: OnCopyTo(); return true;
        default: return CTipsDialog::OnCommand(id, code);
    }
}

bool CJointPropertiesDialog::StoreShown() {
    if (!UpdateData(true)) return false;
    StoreRecord(current_);
    return true;
}

void CJointPropertiesDialog::OnUsedOnly() {
    ToggleUsedOnly(*this, IDC_USED_ONLY, m_used, current_, [this] { return StoreShown(); }, [this] {
        BuildTabs();
        LoadRecord(current_);
    });
}

void CJointPropertiesDialog::OnDefineFactors() {
    if (m_joints.empty() || !StoreShown()) return;
    CJointProperties& record = m_joints[std::size_t(current_)];
    SetSlipStartStage(record, m_slip_start, m_stage_count);
    CStagedJointDialog staged(units_, settings_, m_slip_start, this);
    staged.SetStageCount(m_stage_count);
    staged.SetRecord(&record);
    staged.SetCriterion(SelectedCriterion());
    staged.SetAdditionalPressure(record.additional_pressure_on != 0);
    staged.SetDescriber(describer_);
    staged.DoModal();
    // Whatever the answer, the flags follow the slip start again.
    SetSlipStartStage(record, m_slip_start, m_stage_count);
}

void CJointPropertiesDialog::OnCopyTo() {
    if (m_joints.empty() || !StoreShown()) return;
    CopyToKeepingNameAndColour(this, "Joint", "joint", m_joints, current_);
}

void CJointPropertiesDialog::OnOK() {
    if (!StoreShown()) return;
    EndDialog(plat::IDOK);
}

bool RunJointPropertiesDialog(CPropertyDialogs::DefineJoints& request, plat::Wnd* parent) {
    if (!request.settings || !request.units) return false;
    CJointPropertiesDialog dialog(*request.settings, *request.units, request.last_index, parent);
    dialog.m_joints = request.joints.records;
    dialog.m_used = request.joints.used;
    dialog.m_default_colours = request.colours;
    dialog.m_stage_count = request.stage_count;
    dialog.SetDescriber(request.describer);
    if (dialog.DoModal() != plat::IDOK) return false;
    request.joints.records = std::move(dialog.m_joints);
    request.last_index = dialog.GetCurrentIndex();
    return true;
}
