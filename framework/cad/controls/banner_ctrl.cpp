#include "framework/cad/controls/banner_ctrl.h"

#include <algorithm>

#include "plat/resources.h"

namespace {

constexpr int kMarginX = 8;
constexpr int kMarginY = 4;
constexpr int kSubtitleIndent = 12;
constexpr int kSubtitleGap = 4;
// The etched bottom edge and the room the text leaves above it.
constexpr int kEdge = 2;
constexpr int kTextFoot = 3;

}  // namespace

CBannerCtrl::CBannerCtrl(const plat::ResourceChain* resources) : resources_(resources) {}

plat::Font CBannerCtrl::subtitle_font(const plat::Dc& dc) { return plat::point_font(80, "Verdana", dc); }

plat::Font CBannerCtrl::title_font(const plat::Dc& dc) {
    plat::Font font = subtitle_font(dc);
    font.weight = plat::FW_BOLD;
    return font;
}

bool CBannerCtrl::SetContent(unsigned bitmap_id, const std::string& title, const std::string& subtitle) {
    title_ = title;
    subtitle_ = subtitle;
    bitmap_.reset();
    bitmap_id_ = bitmap_id;
    bool loaded = true;
    if (bitmap_id != 0) {
        plat::Loaded<plat::Image> image =
            resources_ ? resources_->load_bitmap(bitmap_id) : plat::Loaded<plat::Image>{};
        if (image) {
            bitmap_ = std::move(*image.value);
        } else {
            bitmap_id_ = 0;
            loaded = false;
        }
    }
    if (item()) item()->Invalidate();
    return loaded;
}

bool CBannerCtrl::ReplacePlaceholder(plat::Dialog* dialog, int placeholder_id, bool full_width) {
    plat::DlgItem* placeholder = dialog ? dialog->GetDlgItem(placeholder_id) : nullptr;
    if (!placeholder || item()) return false;
    // The placeholder itself becomes the banner: its id and its place stay.
    plat::Rect place = placeholder->rect();
    if (full_width) place = {0, 0, dialog->client_size().cx, place.bottom};
    if (!SubclassWindow(placeholder)) return false;
    placeholder->SetWindowText(std::string());
    placeholder->MoveWindow(place);
    placeholder->ShowWindow(plat::SW_SHOW);
    return true;
}

plat::Rect CBannerCtrl::text_rect(const plat::Rect& client) const {
    plat::Rect area{client.left, client.top, client.right, client.bottom - kTextFoot};
    if (bitmap_) area.left += bitmap_->width();
    return {area.left + kMarginX, area.top + kMarginY, area.right - kMarginX, area.bottom - kMarginY};
}

void CBannerCtrl::on_paint(plat::Dc& dc) {
    if (!item()) return;
    const plat::Rect client{0, 0, item()->rect().width(), item()->rect().height()};
    dc.FillSolidRect(client, plat::rgb(255, 255, 255));
    dc.FillSolidRect({0, client.bottom - kEdge, client.right, client.bottom - 1},
                     plat::GetSysColor(plat::COLOR_BTNSHADOW));
    dc.FillSolidRect({0, client.bottom - 1, client.right, client.bottom}, plat::GetSysColor(plat::COLOR_BTNHIGHLIGHT));
    if (bitmap_) {
        const int room = client.bottom - kTextFoot;
        const int height = std::min(bitmap_->height(), room);
        const int top = std::max(0, (room - height) / 2);
        dc.BitBlt(0, top, bitmap_->width(), height, *bitmap_, 0, 0);
    }
    const plat::Rect text = text_rect(client);
    dc.SetBkMode(plat::TRANSPARENT);
    dc.SetTextColor(0);
    dc.SelectObject(title_font(dc));
    plat::Rect title = text;
    plat::Rect measured = text;
    dc.DrawText(title_, measured, plat::DT_WORDBREAK | plat::DT_CALCRECT);
    dc.DrawText(title_, title, plat::DT_WORDBREAK);
    if (subtitle_.empty()) return;
    dc.SelectObject(subtitle_font(dc));
    plat::Rect subtitle{text.left + kSubtitleIndent, text.top + measured.height() + kSubtitleGap, text.right,
                        text.bottom};
    dc.DrawText(subtitle_, subtitle, plat::DT_WORDBREAK);
}
