#include "framework/cad/controls/icon_button.h"

#include <string>
#include <utility>

#include "framework/cad/controls/dialog_utils.h"
#include "framework/cad/controls/icon_drawing.h"
#include "framework/cad/controls/rollup_caption.h"
#include "plat/gdi.h"
#include "plat/image.h"

using plat::Colour;
using plat::Rect;

CIconButton::CIconButton() { read_colours(); }

CIconButton::~CIconButton() = default;

void CIconButton::read_colours() {
    colours_[kHighlight] = plat::GetSysColor(plat::COLOR_HIGHLIGHT);
    colours_[kFace] = plat::GetSysColor(plat::COLOR_BTNFACE);
    colours_[kShadow] = plat::GetSysColor(plat::COLOR_BTNSHADOW);
    colours_[kDarkShadow] = plat::GetSysColor(plat::COLOR_3DDKSHADOW);
    colours_[kGreyText] = plat::GetSysColor(plat::COLOR_GRAYTEXT);
    colours_[kText] = plat::GetSysColor(plat::COLOR_BTNTEXT);
    colours_[kButtonHighlight] = plat::GetSysColor(plat::COLOR_BTNHIGHLIGHT);
}

void CIconButton::redraw() {
    if (item()) Invalidate();
}

void CIconButton::SetIcon(CButtonIconPtr icon) {
    icon_ = std::move(icon);
    redraw();
}

bool CIconButton::LoadIcon(int icon_id) {
    CButtonIconPtr icon = CImageButton::LoadIcon(icon_id);
    if (!icon) return false;
    SetIcon(std::move(icon));
    return true;
}

void CIconButton::SetStyleFlags(bool with_text, bool quiet_text) {
    with_text_ = with_text;
    quiet_text_ = quiet_text;
    redraw();
}

void CIconButton::SetRaised(bool raised) {
    raised_ = raised;
    redraw();
}

void CIconButton::PreSubclassWindow() {
    if (item()) item()->SetButtonStyle((GetStyle() & ~unsigned(plat::BS_TYPEMASK)) | plat::BS_OWNERDRAW, true);
}

void CIconButton::OnSysColorChange() {
    read_colours();
    redraw();
}

void CIconButton::DrawItem(plat::DrawItemStruct& dis) {
    const Rect item_rect = dis.item_rect;
    const int w = item_rect.width(), h = item_rect.height();
    if (w <= 0 || h <= 0 || !dis.dc) return;
    const bool disabled = (dis.item_state & plat::ODS_DISABLED) != 0 || !IsWindowEnabled();
    const bool pushed_in = pressed_ && hot_;

    plat::Image off(w, h, colours_[kFace]);
    // Background: the dithered face while checked, the highlight while pushed in.
    if (pushed_in) {
        off.fill(colours_[kButtonHighlight]);
    } else if (checked_) {
        // The 8 x 8 pattern of rows 0x55 and 0xAA: face where a bit is 0.
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                off.set_pixel(x, y, (x + y) % 2 == 1 ? colours_[kButtonHighlight] : colours_[kFace]);
    }
    plat::CairoDc dc(off);
    const Rect r{0, 0, w, h};
    if (checked_ || pushed_in)
        Draw3dRect(dc, r, colours_[kShadow], colours_[kButtonHighlight]);
    else if ((hot_ && !pressed_) || raised_)
        Draw3dRect(dc, r, colours_[kButtonHighlight], colours_[kShadow]);

    const int shift = checked_ || pushed_in ? 1 : 0;
    const int x = (with_text_ ? 4 : (w - kIconSize) / 2) + shift;
    const int y = (h - kIconSize) / 2 + shift;
    if (icon_ && !icon_->colour.empty()) {
        if (disabled)
            BlitDisabledIcon(off, icon_->colour, icon_->mask, {x, y});
        else
            BlitMaskedIcon(off, icon_->colour, icon_->mask, {x, y});
    }

    if (with_text_) {
        const std::string text = GetWindowText();
        dc.SelectObject(plat::dialog_font());
        dc.SetBkMode(plat::TRANSPARENT);
        const Colour colour = disabled                             ? colours_[kGreyText]
                              : hot_                               ? colours_[kHighlight]
                              : quiet_text_ && !checked_           ? colours_[kShadow]
                                                                   : colours_[kText];
        dc.SetTextColor(colour);
        Rect text_rect{x + 20, 0, w - 2, h};
        dc.DrawText(EndEllipsis(dc, text, text_rect.width()), text_rect,
                    plat::DT_SINGLELINE | plat::DT_VCENTER | plat::DT_NOPREFIX);
    }
    dis.dc->BitBlt(item_rect.left, item_rect.top, w, h, off, 0, 0);
}
