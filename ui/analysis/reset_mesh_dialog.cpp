#include "ui/analysis/reset_mesh_dialog.h"

#include <algorithm>

#include "plat/gdi.h"

void CWarningIcon::on_paint(plat::Dc& dc) {
    if (!item()) return;
    const plat::Rect window = GetWindowRect();
    const int side = std::min(window.width(), window.height());
    if (side < 8) return;
    const plat::Colour yellow = plat::rgb(255, 204, 0), black = plat::rgb(0, 0, 0);
    dc.SelectObject(plat::Pen{plat::PS_SOLID, 1, black});
    dc.SelectObject(plat::Brush::solid(yellow));
    const plat::Point triangle[] = {{side / 2, 0}, {side - 1, side - 1}, {0, side - 1}};
    dc.Polygon(triangle, 3);
    // The stem and the dot of the "!", in proportion to the sign.
    const int stem = std::max(2, side / 8), centre = side / 2;
    dc.FillSolidRect({centre - stem / 2, side * 3 / 10, centre - stem / 2 + stem, side * 7 / 10}, black);
    dc.FillSolidRect({centre - stem / 2, side * 3 / 4, centre - stem / 2 + stem, side * 3 / 4 + stem}, black);
}

CResetMeshDialog::CResetMeshDialog(plat::Wnd* parent) : CTipsDialog(make_template(), parent) {}

plat::DialogTemplate CResetMeshDialog::make_template() {
    using plat::ControlKind;
    plat::DialogTemplate t;
    t.id = IDD;
    t.caption = "Reset Mesh";
    t.size = {280, 100};
    t.add(ControlKind::static_text, IDC_ICON, "", 10, 10, 21, 20);
    CWrappedText::add_to(t, IDC_TEXT, 42, 10, 230, 58);
    t.add(ControlKind::check_box, IDC_DONT_SHOW, "&Do not show this warning", 42, 80, 110, 10);
    t.add(ControlKind::default_push_button, plat::IDOK, "OK", 166, 78, 50, 14);
    t.add(ControlKind::push_button, plat::IDCANCEL, "Cancel", 222, 78, 50, 14);
    return t;
}

bool CResetMeshDialog::OnInitDialog() {
    CTipsDialog::OnInitDialog();
    icon_.SubclassDlgItem(IDC_ICON, this);
    text_.SubclassDlgItem(IDC_TEXT, this);
    SubclassDialogButtons(buttons_, this, -1);
    SetDlgItemText(IDC_TEXT, message_);
    return true;
}

void CResetMeshDialog::OnOK() {
    read_box();
    CTipsDialog::OnOK();
}

void CResetMeshDialog::OnCancel() {
    read_box();
    CTipsDialog::OnCancel();
}
