/*
 * Paints a message over the whole control in the dialog font and system button colours, breaking
 * lines between words. The template entry is a custom control carrying this class's name.
 */
#include "ui/analysis/wrapped_text.h"

#include "plat/gdi.h"

plat::ControlTemplate& CWrappedText::add_to(plat::DialogTemplate& tmpl, int id, int x, int y, int cx, int cy) {
    plat::ControlTemplate& control = tmpl.add(plat::ControlKind::custom, id, std::string(), x, y, cx, cy);
    control.class_name = class_name;
    return control;
}

void CWrappedText::on_paint(plat::Dc& dc) {
    if (!item()) return;
    const plat::Rect window = GetWindowRect();
    plat::Rect box{0, 0, window.width(), window.height()};
    dc.FillSolidRect(box, plat::GetSysColor(plat::COLOR_BTNFACE));
    dc.SelectObject(plat::dialog_font());
    dc.SetBkMode(plat::TRANSPARENT);
    dc.SetTextColor(plat::GetSysColor(plat::COLOR_BTNTEXT));
    // DT_NOPREFIX draws an ampersand as it stands instead of underlining the next letter.
    dc.DrawText(GetWindowText(), box, plat::DT_WORDBREAK | plat::DT_NOPREFIX);
}
