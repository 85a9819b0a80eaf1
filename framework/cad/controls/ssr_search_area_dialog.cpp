#include "framework/cad/controls/ssr_search_area_dialog.h"

#include "framework/cad/controls/dialog_utils.h"
#include "plat/message_box.h"

CSSRSearchAreaDialog::CSSRSearchAreaDialog(plat::Wnd* parent) : CTipsDialog(make_template(), parent) {}

plat::DialogTemplate CSSRSearchAreaDialog::make_template() {
    using plat::ControlKind;
    constexpr unsigned tab = plat::WS_TABSTOP;
    plat::DialogTemplate t;
    t.id = IDD;
    t.caption = "SSR Search Area";
    t.size = {200, 110};
    t.style |= plat::DS_CONTEXTHELP;
    t.add(ControlKind::static_text, -1, "Minimum X:", 7, 10, 44, 8);
    t.add(ControlKind::edit, IDC_MIN_X, "", 54, 8, 44, 12, tab | plat::ES_AUTOHSCROLL);
    t.add(ControlKind::static_text, -1, "Maximum X:", 104, 10, 44, 8);
    t.add(ControlKind::edit, IDC_MAX_X, "", 150, 8, 44, 12, tab | plat::ES_AUTOHSCROLL);
    t.add(ControlKind::static_text, -1, "Minimum Y:", 7, 28, 44, 8);
    t.add(ControlKind::edit, IDC_MIN_Y, "", 54, 26, 44, 12, tab | plat::ES_AUTOHSCROLL);
    t.add(ControlKind::static_text, -1, "Maximum Y:", 104, 28, 44, 8);
    t.add(ControlKind::edit, IDC_MAX_Y, "", 150, 26, 44, 12, tab | plat::ES_AUTOHSCROLL);
    t.add(ControlKind::static_text, -1,
          "The search area can also be drawn in the model view (Analysis > Define SSR Search Area).", 7, 46, 186, 26);
    t.add(ControlKind::default_push_button, plat::IDOK, "OK", 88, 89, 50, 14, tab);
    t.add(ControlKind::push_button, plat::IDCANCEL, "Cancel", 143, 89, 50, 14, tab);
    return t;
}

void CSSRSearchAreaDialog::DoDataExchange(plat::DataExchange* pDX) {
    DDX_DoubleInRange(pDX, IDC_MIN_X, m_min_x, "Minimum X (-inf,inf)");
    DDX_DoubleInRange(pDX, IDC_MIN_Y, m_min_y, "Minimum Y (-inf,inf)");
    DDX_DoubleInRange(pDX, IDC_MAX_X, m_max_x, "Maximum X (-inf,inf)");
    DDX_DoubleInRange(pDX, IDC_MAX_Y, m_max_y, "Maximum Y (-inf,inf)");
    if (!pDX->m_bSaveAndValidate) return;
    const auto refuse = [pDX](int id, const char* message) {
        pDX->PrepareEditCtrl(id);
        plat::message_box(message, std::string(), plat::MB_OK | plat::MB_ICONWARNING);
        pDX->Fail();
    };
    if (!(m_max_x > m_min_x)) refuse(IDC_MAX_X, "Maximum X coordinate must be grater than minimum X coordinate");
    if (!(m_max_y > m_min_y)) refuse(IDC_MAX_Y, "Maximum Y coordinate must be grater than minimum Y coordinate");
}

bool CSSRSearchAreaDialog::OnInitDialog() {
    CTipsDialog::OnInitDialog();
    SubclassDialogButtons(buttons_, this, -1);
    return true;
}
