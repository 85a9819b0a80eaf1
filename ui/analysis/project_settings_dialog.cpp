#include "ui/analysis/project_settings_dialog.h"

#include <algorithm>
#include <cctype>
#include <initializer_list>
#include <limits>
#include <utility>

#include "framework/cad/controls/dialog_layout.h"
#include "framework/cad/controls/dialog_utils.h"
#include "framework/cad/controls/ssr_search_area_dialog.h"
#include "framework/core/unit_conversions.h"
#include "framework/core/units.h"
#include "model/objects/groundwater/water_pressure_grid.h"
#include "model/objects/settings/analysis_settings.h"
#include "model/objects/settings/model_kinds.h"
#include "plat/message_box.h"
#include "plat/text.h"
#include "ui/analysis/rename_stages_dialog.h"

namespace {

constexpr int kPageWidth = 318;
constexpr int kPageHeight = 156;

struct PageFrame {
    int id;
    const char* caption;
    int x, y;  // where the template puts it, away from the tab strip
};
constexpr PageFrame kPages[] = {
    {CProjectSettingsDialog::IDC_GENERAL_PAGE, "General", 350, 7},
    {CProjectSettingsDialog::IDC_STRESS_PAGE, "Stress Analysis", 680, 7},
    {CProjectSettingsDialog::IDC_GROUNDWATER_PAGE, "Groundwater ", 1010, 7},
    {CProjectSettingsDialog::IDC_STRENGTH_REDUCTION_PAGE, "Strength Reduction", 350, 170},
    {CProjectSettingsDialog::IDC_SUMMARY_PAGE, "Project Summary", 680, 170},
};

struct ListItem {
    const char* text;
    int code;
};
constexpr ListItem kMethods[] = {
    {"Piezometric Lines", 0},    {"Grid (Total Head)", 2},       {"Grid (Pressure Head)", 3},
    {"Grid (Pore Pressure)", 4}, {"Finite Element Analysis", 5},
};
constexpr ListItem kInterpolations[] = {
    {"Modified Chugh", 1},    {"Chugh", 6},            {"Thin-Plate Spline", 0},   {"Local Thin-Plate Spline", 2},
    {"TIN Triangulation", 3}, {"Inverse Distance", 4}, {"Linear By Elevation", 5},
};
constexpr int kFiniteElementMethod = 5;

bool is_grid_method(int method) { return method == 2 || method == 3 || method == 4; }

// The number the text's leading digits make, 0 when it has none; far too
// many digits stay above every range instead of wrapping round.
int leading_number(const std::string& text) {
    long long value = 0;
    for (char c : text) {
        if (!std::isdigit(static_cast<unsigned char>(c))) break;
        value = std::min(value * 10 + (c - '0'), 1LL << 31);
    }
    return static_cast<int>(std::min<long long>(value, std::numeric_limits<int>::max()));
}

// "a", "a and b", "a, b, and c".
std::string join_names(const std::vector<std::string>& names) {
    std::string joined;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (i > 0) joined += i + 1 < names.size() ? ", " : names.size() == 2 ? " and " : ", and ";
        joined += names[i];
    }
    return joined;
}

void fill_list(plat::DlgItem* combo, const ListItem* first, const ListItem* last) {
    for (; first != last; ++first) ComboAddItem(combo, first->text, first->code);
}

bool ask_yes(const std::string& question) {
    return plat::message_box(question, std::string(), plat::MB_YESNO | plat::MB_ICONQUESTION) == plat::IDYES;
}

}  // namespace

CProjectSettingsDialog::CProjectSettingsDialog(GKT_Units& units, int current_stage, plat::Wnd* parent)
    : CTipsDialog(make_template(), parent), m_advanced(this), units_(units), current_stage_(current_stage) {}

plat::DialogTemplate CProjectSettingsDialog::make_template() {
    using plat::ControlKind;
    constexpr unsigned tab = plat::WS_TABSTOP;
    plat::DialogTemplate t;
    t.id = IDD;
    t.caption = "Project Settings";
    t.size = {1336, 333};
    t.style |= plat::DS_CONTEXTHELP;
    // The pages are stacked on the anchor, inside the strip, when the dialog opens.
    t.add(ControlKind::tab, IDC_TABS, "", 7, 7, 330, 178);
    t.add(ControlKind::static_text, IDC_ANCHOR, "ANCHOR", 13, 25, 20, 8).style &= ~unsigned(plat::WS_VISIBLE);

    int ox = 0, oy = 0;
    const auto at = [&](ControlKind kind, int id, const char* text, int x, int y, int cx, int cy,
                        unsigned extra = 0) -> plat::ControlTemplate& {
        return t.add(kind, id, text, ox + x, oy + y, cx, cy, extra);
    };
    const auto page = [&](int index) {
        const PageFrame& frame = kPages[index];
        ox = frame.x;
        oy = frame.y;
        t.add(ControlKind::group_box, frame.id, frame.caption, ox, oy, kPageWidth, kPageHeight);
    };

    page(kGeneralPage);
    at(ControlKind::static_text, -1, "Number of Stages:", 8, 16, 72, 8);
    at(ControlKind::edit, IDC_STAGES, "", 84, 14, 36, 12, plat::ES_NUMBER);
    at(ControlKind::spin, IDC_STAGES_SPIN, "", 120, 14, 10, 12);
    at(ControlKind::push_button, IDC_RENAME_STAGES, "Rename Stages...", 150, 13, 80, 14);
    at(ControlKind::static_text, -1, "Analysis Type:", 8, 38, 72, 8);
    at(ControlKind::combo_box, IDC_ANALYSIS_TYPE, "", 84, 36, 138, 60);
    at(ControlKind::static_text, -1, "Solver Type:", 8, 56, 72, 8);
    at(ControlKind::combo_box, IDC_SOLVER_TYPE, "", 84, 54, 138, 60);
    at(ControlKind::static_text, -1, "Units:", 8, 74, 72, 8);
    at(ControlKind::combo_box, IDC_UNITS, "", 84, 72, 138, 90);
    at(ControlKind::static_text, IDC_UNITS_SUMMARY, "", 8, 92, 300, 20, plat::SS_NOTIFY);

    page(kStressPage);
    at(ControlKind::static_text, -1, "Maximum Number of Iterations:", 8, 16, 112, 8);
    at(ControlKind::edit, IDC_STRESS_ITERATIONS, "", 124, 14, 60, 12);
    at(ControlKind::static_text, -1, "Tolerance:", 8, 34, 112, 8);
    at(ControlKind::edit, IDC_STRESS_TOLERANCE, "", 124, 32, 60, 12);
    at(ControlKind::static_text, -1, "Number of Load Steps:", 8, 52, 112, 8);
    at(ControlKind::edit, IDC_LOAD_STEPS, "", 124, 50, 50, 12);
    at(ControlKind::spin, IDC_LOAD_STEPS_SPIN, "", 174, 50, 10, 12);
    at(ControlKind::static_text, -1, "Convergence Type:", 8, 70, 112, 8);
    at(ControlKind::combo_box, IDC_CONVERGENCE, "", 124, 68, 100, 60);
    at(ControlKind::check_box, IDC_TENSILE_FAILURE, "Tensile failure reduces shear strength to residual ", 8, 90,
       222, 10);

    page(kGroundwaterPage);
    at(ControlKind::static_text, IDC_METHOD_LABEL, "Method:", 8, 16, 90, 8);
    at(ControlKind::combo_box, IDC_METHOD, "", 100, 14, 130, 90);
    at(ControlKind::static_text, IDC_PORE_FLUID_LABEL, "Pore Fluid Unit Weight:", 8, 34, 90, 8);
    at(ControlKind::edit, IDC_PORE_FLUID, "", 100, 32, 60, 12);
    at(ControlKind::static_text, IDC_PORE_FLUID_UNIT, "", 164, 34, 66, 8);
    at(ControlKind::static_text, IDC_INTERPOLATION_LABEL, "Grid Interpolation:", 8, 52, 90, 8);
    at(ControlKind::combo_box, IDC_INTERPOLATION, "", 100, 50, 130, 90);
    at(ControlKind::static_text, IDC_COMPUTE_LABEL, "Compute:", 8, 72, 90, 8);
    at(ControlKind::radio, IDC_GROUNDWATER_ONLY, "Groundwater Only", 100, 71, 130, 10, plat::WS_GROUP | tab);
    at(ControlKind::radio, IDC_GROUNDWATER_AND_STRESS, "Groundwater AND Stress", 100, 84, 130, 10);
    at(ControlKind::static_text, IDC_GROUNDWATER_ITERATIONS_LABEL, "Maximum Number of Iterations:", 8, 104, 112,
       8);
    at(ControlKind::edit, IDC_GROUNDWATER_ITERATIONS, "", 124, 102, 60, 12);
    at(ControlKind::static_text, IDC_GROUNDWATER_TOLERANCE_LABEL, "Tolerance:", 8, 122, 112, 8);
    at(ControlKind::edit, IDC_GROUNDWATER_TOLERANCE, "", 124, 120, 60, 12);

    page(kStrengthReductionPage);
    at(ControlKind::check_box, IDC_DETERMINE_SRF, "Determine Strength Reduction Factor", 8, 14, 200, 10);
    at(ControlKind::static_text, IDC_INITIAL_SRF_LABEL, "Initial Estimate of SRF:", 8, 32, 96, 8);
    at(ControlKind::edit, IDC_INITIAL_SRF, "", 108, 30, 50, 12);
    at(ControlKind::group_box, IDC_STEP_GROUP, "Step Size", 8, 48, 222, 60);
    at(ControlKind::radio, IDC_STEP_AUTOMATIC, "Automatic", 16, 60, 90, 10, plat::WS_GROUP | tab);
    at(ControlKind::radio, IDC_STEP_CUSTOM, "Custom Step Size", 120, 60, 100, 10);
    at(ControlKind::static_text, IDC_SRF_TOLERANCE_LABEL, "Tolerance (SRF):", 16, 78, 58, 8);
    at(ControlKind::edit, IDC_SRF_TOLERANCE, "", 74, 76, 40, 12);
    at(ControlKind::static_text, IDC_STEP_SIZE_LABEL, "Step Size:", 124, 78, 46, 8);
    at(ControlKind::edit, IDC_STEP_SIZE, "", 172, 76, 50, 12);
    at(ControlKind::static_text, IDC_FINAL_SRF_LABEL, "Final SRF:", 124, 94, 46, 8);
    at(ControlKind::edit, IDC_FINAL_SRF, "", 172, 92, 50, 12);
    at(ControlKind::check_box, IDC_LIMIT_SEARCH_AREA, "Limit SSR Search Area", 8, 116, 110, 10);
    at(ControlKind::push_button, IDC_DEFINE_SEARCH_AREA, "Define...", 124, 114, 60, 14);
    at(ControlKind::push_button, IDC_ADVANCED, "Advanced...", 8, 134, 60, 14);

    page(kSummaryPage);
    const auto text_field = [&](const char* label, int id, int y) {
        at(ControlKind::static_text, -1, label, 8, y + 2, 56, 8);
        at(ControlKind::edit, id, "", 66, y, 244, 12);
    };
    text_field("Project Title:", IDC_TITLE, 14);
    text_field("Analysis:", IDC_ANALYSIS_TEXT, 32);
    text_field("Comments:", IDC_COMMENTS, 50);
    text_field("Author:", IDC_AUTHOR, 68);
    text_field("Company:", IDC_COMPANY, 86);

    t.add(ControlKind::default_push_button, plat::IDOK, "OK", 232, 190, 50, 14, plat::WS_GROUP);
    t.add(ControlKind::push_button, plat::IDCANCEL, "Cancel", 287, 190, 50, 14);
    return t;
}

void CProjectSettingsDialog::DoDataExchange(plat::DataExchange* pDX) {
    plat::DDX_Text(pDX, IDC_STAGES, m_stage_count);
    plat::DDV_MinMaxInt(pDX, m_stage_count, CAnalysisSettings::kMinStages, CAnalysisSettings::kMaxStages);
    plat::DDX_Text(pDX, IDC_STRESS_ITERATIONS, m_stress_iterations);
    DDX_Tolerance(pDX, IDC_STRESS_TOLERANCE, m_stress_tolerance);
    plat::DDX_CBIndex(pDX, IDC_SOLVER_TYPE, m_solver_type);
    plat::DDX_Text(pDX, IDC_TITLE, m_title);
    plat::DDX_CBIndex(pDX, IDC_ANALYSIS_TYPE, m_analysis_type);
    DDX_Number(pDX, IDC_FINAL_SRF, m_final_srf);
    DDX_Number(pDX, IDC_INITIAL_SRF, m_initial_srf);
    plat::DDX_Check(pDX, IDC_DETERMINE_SRF, m_determine_srf);
    plat::DDX_Radio(pDX, IDC_STEP_AUTOMATIC, m_step_custom);
    plat::DDX_Check(pDX, IDC_TENSILE_FAILURE, m_tensile_failure);
    plat::DDX_Text(pDX, IDC_GROUNDWATER_ITERATIONS, m_groundwater_iterations);
    DDX_Tolerance(pDX, IDC_GROUNDWATER_TOLERANCE, m_groundwater_tolerance);
    plat::DDX_Radio(pDX, IDC_GROUNDWATER_ONLY, m_compute);
    DDX_Tolerance(pDX, IDC_SRF_TOLERANCE, m_srf_tolerance);
    plat::DDX_Text(pDX, IDC_ANALYSIS_TEXT, m_analysis_text);
    plat::DDX_Text(pDX, IDC_COMMENTS, m_comments);
    plat::DDX_Text(pDX, IDC_AUTHOR, m_author);
    plat::DDX_Text(pDX, IDC_COMPANY, m_company);
    plat::DDX_Check(pDX, IDC_LIMIT_SEARCH_AREA, m_limit_search_area);
    plat::DDX_CBIndex(pDX, IDC_CONVERGENCE, m_convergence_type);
    DDX_DoubleInRange(pDX, IDC_PORE_FLUID, m_pore_fluid_unit_weight, "Pore Fluid Unit Weight (0,inf)");
    DDX_DoubleInRange(pDX, IDC_STEP_SIZE, m_step_size, "Step size (0,1000]");

    // The load steps read as text: "Auto", or no digits at all, is 0.
    plat::DlgItem* steps = pDX->PrepareEditCtrl(IDC_LOAD_STEPS);
    if (pDX->m_bSaveAndValidate) {
        const int read = leading_number(steps->GetWindowText());
        plat::DDV_MinMaxInt(pDX, read, 0, kMaxLoadSteps);
        m_load_steps = read;
    } else {
        SetDlgItemTextIfChanged(this, IDC_LOAD_STEPS, std::to_string(m_load_steps));
    }

    // The lists are filled after the first exchange, which selects nothing.
    if (pDX->m_bSaveAndValidate) {
        if (const long method = ComboGetSelData(GetDlgItem(IDC_METHOD)); method >= 0) m_groundwater_method = method;
        if (const long interpolation = ComboGetSelData(GetDlgItem(IDC_INTERPOLATION)); interpolation >= 0)
            m_interpolation_method = interpolation;
    }
}

bool CProjectSettingsDialog::OnInitDialog() {
    CTipsDialog::OnInitDialog();
    SubclassDialogButtons(buttons_, this, -1);

    plat::DlgItem* units = GetDlgItem(IDC_UNITS);
    for (int system : kOfferedUnitSystems) ComboAddItem(units, UnitSystemDescription(system), system);
    ComboSelectByData(units, units_.get_system());
    UpdateUnitLabels(false);

    fill_list(GetDlgItem(IDC_METHOD), std::begin(kMethods), std::end(kMethods));
    ComboSelectByData(GetDlgItem(IDC_METHOD), m_groundwater_method);
    fill_list(GetDlgItem(IDC_INTERPOLATION), std::begin(kInterpolations), std::end(kInterpolations));
    ComboSelectByData(GetDlgItem(IDC_INTERPOLATION), m_interpolation_method);
    plat::DlgItem* analysis = GetDlgItem(IDC_ANALYSIS_TYPE);
    analysis->AddString("Plane Strain");
    analysis->AddString("Axisymmetric");
    GetDlgItem(IDC_STAGES_SPIN)->SetRange32(CAnalysisSettings::kMinStages, CAnalysisSettings::kMaxStages);
    GetDlgItem(IDC_LOAD_STEPS_SPIN)->SetRange32(0, kMaxLoadSteps);
    plat::DlgItem* solver = GetDlgItem(IDC_SOLVER_TYPE);
    for (const char* name : {"Gaussian Elimination", "Conjugate Gradient", "Pre-Conjugate Gradient"})
        solver->AddString(name);
    solver->SetCurSel(m_solver_type);
    analysis->SetCurSel(m_analysis_type);
    plat::DlgItem* convergence = GetDlgItem(IDC_CONVERGENCE);
    convergence->AddString("Absolute Energy");
    convergence->AddString("Square Root Energy");
    convergence->SetCurSel(m_convergence_type);

    if (m_load_steps == 0) {
        load_steps_guard_ = true;
        SetDlgItemText(IDC_LOAD_STEPS, "Auto");
        load_steps_guard_ = false;
    }

    UpdateStrengthReductionControls();
    if (cam_clay_exists_)
        m_tips.AddTip(IDC_DETERMINE_SRF,
                      "\"Determine Strength Reduction Factor\" is not available when\n"
                      "Cam Clay or Modified Cam Clay materials exist in your model");
    m_tips.AddTip(IDC_GROUNDWATER_ONLY,
                  "Select \"Groundwater Only\" if you are\nNOT interested in viewing stress results\n"
                  "(i.e. a purely groundwater analysis)");
    m_tips.AddTip(IDC_GROUNDWATER_AND_STRESS,
                  "Select \"Groundwater AND Stress\" if you are\ninterested in viewing stress results, as well\n"
                  "as groundwater results\n(i.e. a stress + groundwater analysis)\n\n"
                  "NOTE:  if this option is selected, you can\nstill use the Compute (groundwater only)\n"
                  "option in the toolbar if you only want to\ncompute groundwater results");
    m_tips.AddTips("Step size for reducing the multiplication factor\n"
                   "i.e. \"Initial Estimate of SRF\" is changed by \"Step Size\" until \"Final\" is reached",
                   IDC_STEP_SIZE_LABEL, IDC_STEP_SIZE);
    m_tips.AddTips("Initial multiplication factor for shear strength calculation\n"
                   "(typically 1.0, i.e. start with existing strength",
                   IDC_INITIAL_SRF_LABEL, IDC_INITIAL_SRF);
    m_tips.AddTips("Final multiplication factor for shear strength calculation", IDC_FINAL_SRF_LABEL,
                   IDC_FINAL_SRF);

    pages_.InitTabbed(this, IDC_ANCHOR, GetDlgItem(IDC_TABS));
    for (const PageFrame& frame : kPages) {
        pages_.AddTabbedGroup(frame.id);
        GetDlgItem(frame.id)->ShowWindow(plat::SW_HIDE);
    }
    m_tips.RefreshTips();
    SelectPage(remembered_page_);
    UpdateGroundwaterControls(selected_method(), m_analysis_type);
    FitDialogToControlWithMargin(this, plat::IDCANCEL, IDC_TABS);
    return true;
}

bool CProjectSettingsDialog::OnNotify(plat::NotifyMessage& message, long& result) {
    if (message.id_from != IDC_TABS) return CTipsDialog::OnNotify(message, result);
    if (message.code == plat::TCN_SELCHANGING) {
        // A page is left only with its values readable.
        result = read_back() ? 0 : 1;
        return true;
    }
    if (message.code == plat::TCN_SELCHANGE) pages_.SelectGroup(GetCurrentPage());
    return true;
}

bool CProjectSettingsDialog::OnCommand(int id, int code) {
    if (code == plat::CBN_SELCHANGE && id == IDC_METHOD) {
        UpdateGroundwaterControls(selected_method(), m_analysis_type);
        return true;
    }
    if (code == plat::CBN_SELCHANGE && id == IDC_ANALYSIS_TYPE) {
        m_analysis_type = GetDlgItem(IDC_ANALYSIS_TYPE)->GetCurSel();
        UpdateGroundwaterControls(selected_method(), m_analysis_type);
        return true;
    }
    if (code == plat::CBN_SELCHANGE && id == IDC_UNITS) {
        UpdateUnitLabels(true);
        return true;
    }
    if (code == plat::EN_CHANGE && id == IDC_LOAD_STEPS) {
        OnLoadStepsChange();
        return true;
    }
    if (code != plat::BN_CLICKED) return CTipsDialog::OnCommand(id, code);
    switch (id) {
        case IDC_RENAME_STAGES: OnRenameStages(); return true;
        case IDC_DETERMINE_SRF:
        case IDC_STEP_AUTOMATIC:
        case IDC_STEP_CUSTOM: UpdateStrengthReductionControls(); return true;
        case IDC_LIMIT_SEARCH_AREA:
            read_back();
            UpdateStrengthReductionControls();
            return true;
        case IDC_DEFINE_SEARCH_AREA: OnDefineSearchArea(); return true;
        case IDC_ADVANCED: m_advanced.DoModal(); return true;
        default: return CTipsDialog::OnCommand(id, code);
    }
}

void CProjectSettingsDialog::OnLoadStepsChange() {
    if (load_steps_guard_) return;
    const std::string text = GetDlgItemText(IDC_LOAD_STEPS);
    if (text.empty() || leading_number(text) != 0) return;
    load_steps_guard_ = true;
    SetDlgItemText(IDC_LOAD_STEPS, "Auto");
    load_steps_guard_ = false;
}

void CProjectSettingsDialog::OnRenameStages() {
    if (!read_back()) return;
    ResizeStageNames(m_stage_names, m_stage_count);
    CRenameStagesDialog rename(current_stage_, this);
    rename.m_names = m_stage_names;
    if (rename.DoModal() == plat::IDOK) m_stage_names = std::move(rename.m_names);
}

void CProjectSettingsDialog::OnDefineSearchArea() {
    CSSRSearchAreaDialog area(this);
    area.m_min_x = m_search_min_x;
    area.m_min_y = m_search_min_y;
    area.m_max_x = m_search_max_x;
    area.m_max_y = m_search_max_y;
    if (area.DoModal() != plat::IDOK) return;
    m_search_min_x = area.m_min_x;
    m_search_min_y = area.m_min_y;
    m_search_max_x = area.m_max_x;
    m_search_max_y = area.m_max_y;
}

bool CProjectSettingsDialog::read_back() {
    if (UpdateData(true)) return true;
    // The refused field may lie on another page (a stored value out of its
    // range): that page is shown, with the field selected.
    if (const plat::DlgItem* focus = GetFocus())
        for (const auto& group : pages_.groups())
            if (std::find(group->windows.begin(), group->windows.end(), focus->GetSafeHwnd()) !=
                group->windows.end()) {
                if (group->key != GetCurrentPage()) SelectPage(group->key);
                break;
            }
    return false;
}

void CProjectSettingsDialog::OnOK() {
    if (!read_back()) return;
    if (!ValidateAnalysisChange()) return;
    if (const long system = ComboGetSelData(GetDlgItem(IDC_UNITS)); system > 0) units_.set_system(system);
    remembered_page_ = GetCurrentPage();
    EndDialog(plat::IDOK);
}

void CProjectSettingsDialog::OnCancel() {
    remembered_page_ = GetCurrentPage();
    CTipsDialog::OnCancel();
}

int CProjectSettingsDialog::selected_method() const {
    const long method = ComboGetSelData(GetDlgItem(IDC_METHOD));
    return method >= 0 ? static_cast<int>(method) : m_groundwater_method;
}

void CProjectSettingsDialog::UpdateGroundwaterControls(int method, int analysis_type) {
    const bool plane_strain = analysis_type != CAnalysisSettings::kAxisymmetric;
    pages_.EnableGroup(kGroundwaterPage, plane_strain);
    if (!plane_strain) return;
    EnableControls(this, {IDC_INTERPOLATION_LABEL, IDC_INTERPOLATION}, is_grid_method(method));
    EnableControls(this,
                   {IDC_GROUNDWATER_ITERATIONS, IDC_GROUNDWATER_TOLERANCE, IDC_GROUNDWATER_ITERATIONS_LABEL,
                    IDC_GROUNDWATER_TOLERANCE_LABEL, IDC_COMPUTE_LABEL, IDC_GROUNDWATER_ONLY,
                    IDC_GROUNDWATER_AND_STRESS},
                   method == kFiniteElementMethod);
}

void CProjectSettingsDialog::UpdateStrengthReductionControls() {
    // Greyed with Cam Clay materials, the box still keeps its state.
    EnableControls(this, {IDC_DETERMINE_SRF}, !cam_clay_exists_);
    const bool determine = IsDlgButtonChecked(IDC_DETERMINE_SRF) == plat::BST_CHECKED;
    const bool custom = IsDlgButtonChecked(IDC_STEP_CUSTOM) == plat::BST_CHECKED;
    const bool automatic = IsDlgButtonChecked(IDC_STEP_AUTOMATIC) == plat::BST_CHECKED;
    const bool limit = IsDlgButtonChecked(IDC_LIMIT_SEARCH_AREA) == plat::BST_CHECKED;
    EnableControls(this, {IDC_STEP_AUTOMATIC, IDC_STEP_CUSTOM}, determine);
    EnableControls(this, {IDC_STEP_SIZE_LABEL, IDC_STEP_SIZE, IDC_FINAL_SRF_LABEL, IDC_FINAL_SRF},
                   determine && custom);
    EnableControls(this, {IDC_SRF_TOLERANCE_LABEL, IDC_SRF_TOLERANCE}, determine && automatic);
    EnableControls(this,
                   {IDC_INITIAL_SRF_LABEL, IDC_INITIAL_SRF, IDC_STEP_GROUP, IDC_LIMIT_SEARCH_AREA, IDC_ADVANCED},
                   determine);
    EnableControls(this, {IDC_DEFINE_SEARCH_AREA}, determine && limit);
}

void CProjectSettingsDialog::UpdateUnitLabels(bool reset) {
    const long system = ComboGetSelData(GetDlgItem(IDC_UNITS));
    const GKT_Units selected(system > 0 ? static_cast<int>(system) : units_.get_system());
    SetDlgItemText(IDC_UNITS_SUMMARY, UnitSystemSummaryText(selected.get_system()));
    m_tips.AddTip(IDC_UNITS_SUMMARY, selected.units_list_text());
    SetDlgItemText(IDC_PORE_FLUID_UNIT, selected.unit_weight_label(kUnitWord));
    if (reset)
        SetDlgItemText(IDC_PORE_FLUID, plat::format_double("%g", selected.default_unit_weight(kUnitWeightWater)));
}

bool CProjectSettingsDialog::ValidateAnalysisChange() {
    m_delete_types.clear();
    if (m_analysis_type != CAnalysisSettings::kAxisymmetric) {
        std::string name;
        if (m_groundwater_method == 0) {
            name = "Water pressure grid";
            if (pressure_grid_exists_) m_delete_types.push_back(CEnt_WaterPressureGrid::kTypeCode);
        } else if (is_grid_method(m_groundwater_method)) {
            name = "Piezometric lines";
            if (piezo_lines_exist_) m_delete_types.push_back(kTypePiezometricLine);
        } else if (m_groundwater_method == kFiniteElementMethod) {
            name = "Piezometric lines or Water pressure grid";
            if (piezo_lines_exist_) m_delete_types.push_back(kTypePiezometricLine);
            if (pressure_grid_exists_) m_delete_types.push_back(CEnt_WaterPressureGrid::kTypeCode);
        }
        if (m_delete_types.empty()) return true;
        SelectPage(kGroundwaterPage);
        Invalidate();
        return ask_yes(name + " cannot exist in currently selected groundwater method\n\nDelete " + name +
                       " and continue?");
    }

    if (slip_composites_exist_) {
        SelectPage(kGeneralPage);
        plat::message_box(
            "Cannot change analysis type to Axisymmetric because one or more composite liner properties with slip "
            "are defined\n\nPlease correct this problem by selecting Properties -> Define Composite... from the "
            "main menu",
            std::string(), plat::MB_OK | plat::MB_ICONWARNING);
        return false;
    }
    // The materials are made isotropic by the caller; the objects that cannot
    // stay are asked about in the same OK, not left for the next one.
    if (non_isotropic_exist_) {
        SelectPage(kGeneralPage);
        if (!ask_yes("Materials with non-isotropic elastic properties are not allowed in Axisymmetric analysis\n\n\n"
                     "Reset affected material properties to Isotropic and continue?"))
            return false;
    }
    std::vector<std::string> names;
    if (joints_exist_) {
        names.push_back("Joints, Piles or Geotextiles");
        m_delete_types.push_back(kTypeJoint);
        m_delete_types.push_back(kTypeStructuralInterface);
    }
    if (bolts_exist_) {
        names.push_back("Bolts");
        m_delete_types.push_back(kTypeBolt);
    }
    if (piezo_lines_exist_) {
        names.push_back("Piezometric lines");
        m_delete_types.push_back(kTypePiezometricLine);
    }
    if (pressure_grid_exists_) {
        names.push_back("Water pressure grid");
        m_delete_types.push_back(CEnt_WaterPressureGrid::kTypeCode);
    }
    if (names.empty()) return true;
    SelectPage(kGeneralPage);
    return ask_yes("Joints, Bolts, Piezometric lines or Water pressure grid\ncannot be used in Axisymmetric "
                   "analysis\n\nDelete " +
                   join_names(names) + " and continue?");
}

void CProjectSettingsDialog::SelectPage(int page) {
    plat::DlgItem* tabs = GetDlgItem(IDC_TABS);
    if (!tabs) return;
    page = std::clamp(page, 0, tabs->GetItemCount() - 1);
    tabs->SetCurSel(page);
    pages_.SelectGroup(page);
}

int CProjectSettingsDialog::GetCurrentPage() const {
    const plat::DlgItem* tabs = GetDlgItem(IDC_TABS);
    return tabs ? std::max(0, tabs->GetCurSel()) : kGeneralPage;
}

bool RunProjectSettingsDialog(CAnalysisDialogs::ProjectSettings& settings, plat::Wnd* parent) {
    GKT_Units units = settings.units ? *settings.units : GKT_Units(settings.unit_system);
    units.set_system(settings.unit_system);
    CProjectSettingsDialog dialog(units, settings.current_stage, parent);
    dialog.SetJointsExist(settings.joints_exist);
    dialog.SetBoltsExist(settings.bolts_exist);
    dialog.SetSlipCompositesExist(settings.slip_composites_exist);
    dialog.SetPressureGridExists(settings.pressure_grid_exists);
    dialog.SetPiezoLinesExist(settings.piezo_lines_exist);
    dialog.SetCamClayExists(settings.cam_clay_materials);
    dialog.SetNonIsotropicMaterialsExist(settings.non_isotropic_materials);

    const CAnalysisSettings& a = settings.analysis;
    dialog.m_stage_count = a.GetStageCount();
    dialog.m_stage_names = a.GetStageNames();
    dialog.m_analysis_type = a.GetAnalysisType();
    dialog.m_solver_type = a.GetSolverType();
    dialog.m_stress_iterations = a.GetMaxIterations();
    dialog.m_stress_tolerance = a.GetTolerance();
    dialog.m_load_steps = a.GetLoadSteps();
    dialog.m_convergence_type = a.GetConvergenceCriterion();
    dialog.m_tensile_failure = a.GetBrittleFailure() ? 1 : 0;
    dialog.m_determine_srf = a.IsStrengthReduction() ? 1 : 0;
    dialog.m_initial_srf = a.GetInitialSRF();
    dialog.m_step_custom = a.IsAutoSRF() ? 0 : 1;
    dialog.m_srf_tolerance = a.GetDeltaFS();
    dialog.m_step_size = a.GetSRFStep();
    dialog.m_final_srf = a.GetFinalSRF();
    dialog.m_limit_search_area = a.HasSearchArea() ? 1 : 0;
    a.GetSearchArea(dialog.m_search_min_x, dialog.m_search_min_y, dialog.m_search_max_x, dialog.m_search_max_y);
    dialog.m_title = a.GetTitle();
    dialog.m_analysis_text = a.GetAnalysisText();
    dialog.m_comments = a.GetComments();
    dialog.m_author = a.GetAuthor();
    dialog.m_company = a.GetCompany();
    dialog.m_advanced.m_accelerate = a.GetAccelerateSRF();
    dialog.m_advanced.m_max_iterations = a.GetMaxIterationsSRF();
    dialog.m_advanced.m_tolerance = a.GetToleranceSRF();
    dialog.m_advanced.m_user_defined = a.GetUserDefinedSRF();
    dialog.m_advanced.m_convergence_type = a.GetConvergenceTypeSRF();
    dialog.m_groundwater_method = settings.groundwater_method;
    dialog.m_interpolation_method = settings.interpolation_method;
    dialog.m_pore_fluid_unit_weight = settings.pore_fluid_unit_weight;
    dialog.m_compute = settings.stress_with_groundwater;
    dialog.m_groundwater_iterations = settings.groundwater_iterations;
    dialog.m_groundwater_tolerance = settings.groundwater_tolerance;

    if (dialog.DoModal() != plat::IDOK) return false;

    CAnalysisSettings& out = settings.analysis;
    out.SetStageNames(dialog.m_stage_names);
    out.SetNumStages(dialog.m_stage_count);
    out.SetAnalysisType(dialog.m_analysis_type);
    out.SetSolverType(dialog.m_solver_type);
    out.SetMaxIterations(dialog.m_stress_iterations);
    out.SetTolerance(dialog.m_stress_tolerance);
    out.SetLoadSteps(dialog.m_load_steps);
    out.SetConvergenceCriterion(dialog.m_convergence_type);
    out.SetBrittleFailure(dialog.m_tensile_failure != 0);
    out.SetStrengthReduction(dialog.m_determine_srf != 0);
    out.SetInitialSRF(dialog.m_initial_srf);
    out.SetAutoSRF(dialog.m_step_custom == 0);
    out.SetDeltaFS(dialog.m_srf_tolerance);
    out.SetSRFStep(dialog.m_step_size);
    out.SetFinalSRF(dialog.m_final_srf);
    out.SetHasSearchArea(dialog.m_limit_search_area != 0);
    out.SetSearchArea(dialog.m_search_min_x, dialog.m_search_min_y, dialog.m_search_max_x, dialog.m_search_max_y);
    out.SetTitle(dialog.m_title);
    out.SetAnalysisText(dialog.m_analysis_text);
    out.SetComments(dialog.m_comments);
    out.SetAuthor(dialog.m_author);
    out.SetCompany(dialog.m_company);
    out.SetAccelerateSRF(dialog.m_advanced.m_accelerate);
    out.SetMaxIterationsSRF(dialog.m_advanced.m_max_iterations);
    out.SetToleranceSRF(dialog.m_advanced.m_tolerance);
    out.SetUserDefinedSRF(dialog.m_advanced.m_user_defined);
    out.SetConvergenceTypeSRF(dialog.m_advanced.m_convergence_type);
    settings.groundwater_method = dialog.m_groundwater_method;
    settings.interpolation_method = dialog.m_interpolation_method;
    settings.pore_fluid_unit_weight = dialog.m_pore_fluid_unit_weight;
    settings.stress_with_groundwater = dialog.m_compute;
    settings.groundwater_iterations = dialog.m_groundwater_iterations;
    settings.groundwater_tolerance = dialog.m_groundwater_tolerance;
    settings.unit_system = units.get_system();
    settings.delete_types = dialog.m_delete_types;
    return true;
}
