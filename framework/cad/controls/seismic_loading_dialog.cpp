#include "framework/cad/controls/seismic_loading_dialog.h"

#include <algorithm>

#include "framework/cad/controls/dialog_utils.h"

CSeismicLoadingDialog::CSeismicLoadingDialog(plat::Wnd* parent) : CTipsDialog(make_template(), parent) {}

plat::DialogTemplate CSeismicLoadingDialog::make_template() {
    using plat::ControlKind;
    constexpr unsigned tab = plat::WS_TABSTOP;
    plat::DialogTemplate t;
    t.id = IDD;
    t.caption = "Seismic Loading";
    t.size = {236, 152};
    t.style |= plat::DS_CONTEXTHELP;
    t.add(ControlKind::static_text, -1, "Seismic Force =  (Seismic Coefficient) x (Body Force)", 7, 7, 222, 8);
    t.add(ControlKind::group_box, -1, "Seismic Coefficient", 7, 20, 222, 46);
    t.add(ControlKind::static_text, -1, "&Horizontal:", 14, 34, 44, 8);
    t.add(ControlKind::edit, IDC_HORIZONTAL, "", 60, 32, 50, 12, tab | plat::ES_AUTOHSCROLL);
    t.add(ControlKind::static_text, -1, "positive to the right", 116, 34, 100, 8);
    t.add(ControlKind::static_text, -1, "&Vertical:", 14, 50, 44, 8);
    t.add(ControlKind::edit, IDC_VERTICAL, "", 60, 48, 50, 12, tab | plat::ES_AUTOHSCROLL);
    t.add(ControlKind::static_text, -1, "positive up", 116, 50, 100, 8);
    t.add(ControlKind::radio, IDC_IN_STAGE, "&Applied in stage:", 7, 74, 80, 10, tab | plat::WS_GROUP);
    t.add(ControlKind::edit, IDC_STAGE, "", 90, 72, 30, 12, tab | plat::ES_AUTOHSCROLL | plat::ES_NUMBER);
    t.add(ControlKind::spin, IDC_STAGE_SPIN, "", 120, 72, 10, 12);
    t.add(ControlKind::radio, IDC_WITH_BODY_FORCE, "Applied &when body force is applied", 7, 88, 160, 10, tab);
    t.add(ControlKind::static_text, -1,
          "The seismic force applies only to materials whose initial element loading includes \"Body Force\".", 7,
          104, 222, 18, plat::WS_GROUP);
    t.add(ControlKind::default_push_button, plat::IDOK, "OK", 124, 131, 50, 14, tab);
    t.add(ControlKind::push_button, plat::IDCANCEL, "Cancel", 179, 131, 50, 14, tab);
    return t;
}

void CSeismicLoadingDialog::DoDataExchange(plat::DataExchange* pDX) {
    pDX->PrepareCtrl(plat::IDOK);
    pDX->PrepareCtrl(plat::IDCANCEL);
    pDX->PrepareCtrl(IDC_STAGE_SPIN);
    DDX_DoubleInRange(pDX, IDC_HORIZONTAL, m_horizontal, kCoefficientRange);
    DDX_DoubleInRange(pDX, IDC_VERTICAL, m_vertical, kCoefficientRange);
    plat::DDX_Text(pDX, IDC_STAGE, m_stage);
    plat::DDV_MinMaxLong(pDX, m_stage, 1, std::max(1L, m_stage_count));
    plat::DDX_Radio(pDX, IDC_IN_STAGE, m_application);
}

bool CSeismicLoadingDialog::OnInitDialog() {
    CTipsDialog::OnInitDialog();
    SubclassDialogButtons(buttons_, this, -1);
    if (plat::DlgItem* edit = GetDlgItem(IDC_HORIZONTAL)) {
        edit->SetFocus();
        edit->SetSel(0, -1);
    }
    m_tips.AddTip(IDC_WITH_BODY_FORCE,
                  "Use of this option is NOT recommended.\nThis option is only provided for\ncompatibility with old "
                  "files\n(see Help for more details)");
    if (plat::DlgItem* spin = GetDlgItem(IDC_STAGE_SPIN)) {
        spin->SetBuddy(GetDlgItem(IDC_STAGE));
        spin->SetRange32(1, static_cast<int>(std::max(1L, m_stage_count)));
        spin->SetPos32(static_cast<int>(m_stage));
    }
    enable_stage(m_application == kAppliedInStage);
    return false;
}

void CSeismicLoadingDialog::enable_stage(bool enable) { EnableControls(this, {IDC_STAGE, IDC_STAGE_SPIN}, enable); }

bool CSeismicLoadingDialog::OnCommand(int id, int code) {
    if (code == plat::BN_CLICKED && (id == IDC_IN_STAGE || id == IDC_WITH_BODY_FORCE)) enable_stage(id == IDC_IN_STAGE);
    return CTipsDialog::OnCommand(id, code);
}
