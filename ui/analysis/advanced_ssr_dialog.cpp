#include "ui/analysis/advanced_ssr_dialog.h"

#include <limits>
#include <string>

#include "framework/cad/controls/dialog_utils.h"
#include "plat/message_box.h"

void DDX_Tolerance(plat::DataExchange* pDX, int id, double& value) {
    double read = value;
    DDX_Number(pDX, id, read);
    if (!pDX->m_bSaveAndValidate) return;
    const plat::DlgItem* edit = pDX->m_pDlgWnd->GetDlgItem(id);
    // A zero or negative tolerance would never let the solver converge.
    if (read <= 0 && edit->IsWindowVisible() && edit->IsWindowEnabled()) {
        std::string message;
        CheckRangeByLabel(read, "Tolerance (0,inf)", message);
        plat::message_box(message, std::string(), plat::MB_OK | plat::MB_ICONWARNING);
        pDX->Fail();
    }
    value = read;
}

CAdvancedSSRDialog::CAdvancedSSRDialog(plat::Wnd* parent) : CTipsDialog(make_template(), parent) {}

plat::DialogTemplate CAdvancedSSRDialog::make_template() {
    using plat::ControlKind;
    constexpr unsigned tab = plat::WS_TABSTOP;
    plat::DialogTemplate t;
    t.id = IDD;
    t.caption = "Advanced SSR Settings";
    t.size = {270, 136};
    t.style |= plat::DS_CONTEXTHELP;
    t.add(ControlKind::check_box, IDC_ACCELERATE,
          "Accelerate analysis by reducing number of iterations after failure", 7, 7, 256, 10);
    t.add(ControlKind::radio, IDC_AUTOMATIC, "Automatically Determine Convergence Parameters", 7, 25, 220, 10,
          plat::WS_GROUP | tab);
    t.add(ControlKind::radio, IDC_USER_DEFINED, "User-Defined Convergence Parameters", 7, 39, 220, 10);
    t.add(ControlKind::static_text, IDC_TOLERANCE_LABEL, "Tolerance (Stress Analysis):", 19, 57, 110, 8);
    t.add(ControlKind::edit, IDC_TOLERANCE, "", 134, 55, 60, 12);
    t.add(ControlKind::static_text, IDC_ITERATIONS_LABEL, "Maximum Number of Iterations:", 19, 75, 110, 8);
    t.add(ControlKind::edit, IDC_ITERATIONS, "", 134, 73, 60, 12);
    t.add(ControlKind::static_text, IDC_CONVERGENCE_LABEL, "Convergence Type:", 19, 93, 110, 8);
    t.add(ControlKind::combo_box, IDC_CONVERGENCE, "", 134, 91, 100, 60);
    t.add(ControlKind::push_button, IDC_DEFAULTS, "Defaults", 7, 115, 50, 14);
    t.add(ControlKind::default_push_button, plat::IDOK, "OK", 158, 115, 50, 14);
    t.add(ControlKind::push_button, plat::IDCANCEL, "Cancel", 213, 115, 50, 14);
    return t;
}

void CAdvancedSSRDialog::DoDataExchange(plat::DataExchange* pDX) {
    plat::DDX_Check(pDX, IDC_ACCELERATE, m_accelerate);
    plat::DDX_Text(pDX, IDC_ITERATIONS, m_max_iterations);
    plat::DDV_MinMaxInt(pDX, m_max_iterations, 1, std::numeric_limits<int>::max());
    DDX_Tolerance(pDX, IDC_TOLERANCE, m_tolerance);
    plat::DDX_Radio(pDX, IDC_AUTOMATIC, m_user_defined);
    plat::DDX_CBIndex(pDX, IDC_CONVERGENCE, m_convergence_type);
}

bool CAdvancedSSRDialog::OnInitDialog() {
    CTipsDialog::OnInitDialog();
    SubclassDialogButtons(buttons_, this, -1);
    UpdateControls();
    backup_ = {m_accelerate, m_max_iterations, m_tolerance, m_user_defined, m_convergence_type};
    m_tips.AddTip(IDC_DEFAULTS, "Reset to default values");
    if (plat::DlgItem* combo = GetDlgItem(IDC_CONVERGENCE)) {
        combo->AddString("Absolute Energy");
        combo->AddString("Square Root Energy");
        combo->SetCurSel(m_convergence_type);
    }
    return true;
}

bool CAdvancedSSRDialog::OnCommand(int id, int code) {
    if (code == plat::BN_CLICKED && id == IDC_DEFAULTS) {
        ResetDefaults();
        UpdateData(false);
        UpdateControls();
        return true;
    }
    if (code == plat::BN_CLICKED && (id == IDC_AUTOMATIC || id == IDC_USER_DEFINED)) {
        UpdateData(true);
        UpdateControls();
        return true;
    }
    return CTipsDialog::OnCommand(id, code);
}

void CAdvancedSSRDialog::OnCancel() {
    m_accelerate = backup_.accelerate;
    m_max_iterations = backup_.max_iterations;
    m_tolerance = backup_.tolerance;
    m_user_defined = backup_.user_defined;
    m_convergence_type = backup_.convergence_type;
    CTipsDialog::OnCancel();
}

void CAdvancedSSRDialog::ResetDefaults() {
    m_accelerate = 1;
    m_max_iterations = 500;
    m_tolerance = 0.001;
    m_user_defined = kAutomatic;
    m_convergence_type = 1;
}

void CAdvancedSSRDialog::UpdateControls() {
    EnableControls(this,
                   {IDC_TOLERANCE_LABEL, IDC_TOLERANCE, IDC_ITERATIONS_LABEL, IDC_ITERATIONS, IDC_CONVERGENCE_LABEL,
                    IDC_CONVERGENCE},
                   IsDlgButtonChecked(IDC_USER_DEFINED) == plat::BST_CHECKED);
}
