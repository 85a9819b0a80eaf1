#include "framework/cad/controls/tab_color_image_list.h"

#include "plat/dialog.h"
#include "plat/image.h"

namespace {

// The check mark's seven columns, each a run of three pixels down from these rows.
constexpr int kCheckTops[7] = {6, 7, 8, 7, 6, 5, 4};
constexpr plat::Colour kBlack = 0;

}  // namespace

CTabColorImageList::CTabColorImageList() : background_(plat::GetSysColor(plat::COLOR_BTNFACE)) {}

void CTabColorImageList::AttachToTab(plat::DlgItem* tab, bool mark_space) {
    tab_ = tab;
    mark_space_ = mark_space;
    Create(kImageSize + (mark_space ? kMarkWidth : 0), kImageSize, ILC_COLOR16 | ILC_MASK, 0, 1);
    SetBkColor(background_);
    if (!tab) return;
    tab->SetImageList(this);
    for (int i = 0; i < tab->GetItemCount(); ++i) tab->SetItemImage(i, -1);
}

plat::Image CTabColorImageList::MakeImage(plat::Colour colour, bool check) const {
    plat::Image image(kImageSize + (mark_space_ ? kMarkWidth : 0), kImageSize, background_);
    if (check)
        for (int x = 0; x < 7; ++x) image.fill_rect({x, kCheckTops[x], x + 1, kCheckTops[x] + 3}, kBlack);
    const int left = (kImageSize - kSwatchSize) / 2 + (mark_space_ ? kMarkWidth : 0);
    const int top = (kImageSize - kSwatchSize) / 2;
    image.fill_rect({left, top, left + kSwatchSize, top + kSwatchSize}, kBlack);
    image.fill_rect({left + 1, top + 1, left + kSwatchSize - 1, top + kSwatchSize - 1}, colour & 0xFFFFFF);
    return image;
}

void CTabColorImageList::SetTabColor(int tab_index, plat::Colour colour, bool redraw, bool check) {
    if (!created() || !tab_ || tab_index < 0 || tab_index >= tab_->GetItemCount()) return;
    // Black is the images' transparent colour.
    const plat::Image image = MakeImage(colour, check);
    const int own = tab_->GetItemImage(tab_index);
    if (own >= 0 && Replace(own, image, kBlack)) {
        if (redraw) tab_->Invalidate();
        return;
    }
    tab_->SetItemImage(tab_index, Add(image, kBlack));
    if (redraw) tab_->Invalidate();
}
