#pragma once

#include "plat/image_list.h"
#include "plat/types.h"

namespace plat {
class DlgItem;
}

// The images of a tab strip whose tabs stand for property records: one image
// a tab, 16 pixels high, with a small colour swatch and, with the mark space,
// room for a check mark in front of it. The list must outlive the strip's use
// of it.
class CTabColorImageList : public plat::ImageList {
public:
    static constexpr int kImageSize = 16;
    static constexpr int kMarkWidth = 8;
    static constexpr int kSwatchSize = 10;

    CTabColorImageList();

    // Makes the list ((16, plus 8 with the mark space) x 16 images), gives it
    // to the strip and takes every tab's image away.
    void AttachToTab(plat::DlgItem* tab, bool mark_space);
    // Draws the tab's swatch in the colour, with the check mark in front of
    // it when asked; a tab keeps one image, replaced by a second call.
    void SetTabColor(int tab_index, plat::Colour colour, bool redraw, bool check = false);
    // The image SetTabColor makes, for its tests.
    plat::Image MakeImage(plat::Colour colour, bool check) const;

    plat::DlgItem* tab() const { return tab_; }
    bool mark_space() const { return mark_space_; }
    plat::Colour background() const { return background_; }

private:
    plat::DlgItem* tab_ = nullptr;
    plat::Colour background_;
    bool mark_space_ = false;
};
