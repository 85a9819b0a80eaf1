#include "ui/analysis/large_coordinates_dialog.h"

#include <algorithm>

#include "plat/gdi.h"

void CInformationIcon::on_paint(plat::Dc& dc) {
    if (!item()) return;
    const plat::Rect window = GetWindowRect();
    const int side = std::min(window.width(), window.height());
    if (side < 8) return;
    const plat::Colour blue = plat::rgb(0, 90, 200), white = plat::rgb(255, 255, 255);
    dc.SelectObject(plat::Pen{plat::PS_SOLID, 1, blue});
    dc.SelectObject(plat::Brush::solid(blue));
    dc.Ellipse(0, 0, side, side);
    // The dot and the stem of the "i", in proportion to the disc.
    const int stem = std::max(2, side / 8), centre = side / 2;
    dc.FillSolidRect({centre - stem / 2, side * 2 / 10, centre - stem / 2 + stem, side * 2 / 10 + stem}, white);
    dc.FillSolidRect({centre - stem / 2, side * 4 / 10, centre - stem / 2 + stem, side * 8 / 10}, white);
}

CLargeCoordinatesDialog::CLargeCoordinatesDialog(plat::Wnd* parent) : CTipsDialog(make_template(), parent) {}

plat::DialogTemplate CLargeCoordinatesDialog::make_template() {
    using plat::ControlKind;
    plat::DialogTemplate t;
    t.id = IDD;
    t.caption = "Very Large Coordinates";
    // Wide enough for the text's longest line.
    t.size = {340, 114};
    t.add(ControlKind::static_text, IDC_ICON, "", 10, 10, 21, 20);
    t.add(ControlKind::static_text, IDC_TEXT, "", 42, 10, 290, 72);
    t.add(ControlKind::check_box, IDC_DONT_SHOW, "&Do not show this warning", 42, 94, 140, 10, plat::WS_TABSTOP);
    t.add(ControlKind::default_push_button, plat::IDOK, "OK", 282, 92, 50, 14, plat::WS_TABSTOP);
    return t;
}

bool CLargeCoordinatesDialog::OnInitDialog() {
    CTipsDialog::OnInitDialog();
    icon_.SubclassDlgItem(IDC_ICON, this);
    SetDlgItemText(IDC_TEXT, kWarningText);
    CheckDlgButton(IDC_DONT_SHOW, dont_show_);
    return true;
}

void CLargeCoordinatesDialog::OnOK() {
    read_box();
    CTipsDialog::OnOK();
}

// The dialog has no Cancel button: Escape and the close box dismiss the
// warning as OK does, the box's choice included.
void CLargeCoordinatesDialog::OnCancel() {
    read_box();
    CTipsDialog::OnCancel();
}
