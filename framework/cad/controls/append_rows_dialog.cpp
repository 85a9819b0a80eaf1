#include "framework/cad/controls/append_rows_dialog.h"

CAppendRowsDialog::CAppendRowsDialog(plat::Wnd* parent) : CTipsDialog(make_template(), parent) {}

plat::DialogTemplate CAppendRowsDialog::make_template() {
    plat::DialogTemplate t;
    t.id = IDD;
    t.caption = "Append Rows";
    t.size = {148, 52};
    t.add(plat::ControlKind::static_text, -1, "&Number of rows to append:", 7, 9, 88, 8);
    t.add(plat::ControlKind::edit, IDC_COUNT, "", 98, 7, 42, 12, plat::ES_NUMBER);
    t.add(plat::ControlKind::default_push_button, plat::IDOK, "OK", 36, 31, 50, 14);
    t.add(plat::ControlKind::push_button, plat::IDCANCEL, "Cancel", 91, 31, 50, 14);
    return t;
}

void CAppendRowsDialog::DoDataExchange(plat::DataExchange* pDX) {
    plat::DDX_Text(pDX, IDC_COUNT, m_count);
    plat::DDV_MinMaxInt(pDX, m_count, 1, kMaxRows);
}
