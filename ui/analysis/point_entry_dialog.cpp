#include "ui/analysis/point_entry_dialog.h"

#include "framework/cad/controls/dialog_utils.h"

CPointEntryDialog::CPointEntryDialog(plat::Wnd* parent) : plat::Dialog(make_template(), parent) {}

plat::DialogTemplate CPointEntryDialog::make_template() {
    using plat::ControlKind;
    plat::DialogTemplate t;
    t.id = IDD;
    t.caption = "Enter Coordinates";
    t.size = {186, 70};
    t.add(ControlKind::static_text, -1,
          "Enter world coordinates that correspond to the image location that you just picked.", 7, 7, 172, 18);
    t.add(ControlKind::static_text, -1, "X:", 7, 33, 14, 8);
    t.add(ControlKind::edit, IDC_X, "", 24, 31, 80, 12);
    t.add(ControlKind::static_text, -1, "Y:", 7, 49, 14, 8);
    t.add(ControlKind::edit, IDC_Y, "", 24, 47, 80, 12);
    t.add(ControlKind::default_push_button, plat::IDOK, "OK", 129, 31, 50, 14, plat::WS_GROUP);
    t.add(ControlKind::push_button, plat::IDCANCEL, "Cancel", 129, 48, 50, 14);
    return t;
}

void CPointEntryDialog::DoDataExchange(plat::DataExchange* pDX) {
    // Any finite number: a world point has no range, and the message names the field.
    DDX_DoubleInRange(pDX, IDC_X, m_x, "X (-inf,inf)");
    DDX_DoubleInRange(pDX, IDC_Y, m_y, "Y (-inf,inf)");
}
