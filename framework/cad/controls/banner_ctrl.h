#pragma once

#include <optional>
#include <string>

#include "plat/dialog.h"
#include "plat/gdi.h"
#include "plat/image.h"

namespace plat {
class ResourceChain;
}

// The white title strip at the top of a wizard's pages: a bitmap at the
// left, a bold title and a subtitle under it, an etched line along its
// bottom edge. It takes the place of a placeholder control of the dialog.
class CBannerCtrl : public plat::ControlWnd {
public:
    // resources: where SetContent's bitmaps are looked up (not owned; null: nowhere).
    explicit CBannerCtrl(const plat::ResourceChain* resources = nullptr);

    // The texts, and the bitmap of the id (0: none). A bitmap that cannot
    // be loaded leaves none (the id becomes 0) and answers false.
    bool SetContent(unsigned bitmap_id, const std::string& title, const std::string& subtitle);
    // The banner over the placeholder's rectangle, under its id and in its
    // place among the controls; with full_width from the dialog's left and
    // top edges across its client area down to the placeholder's bottom.
    // False without the placeholder.
    bool ReplacePlaceholder(plat::Dialog* dialog, int placeholder_id, bool full_width);

    unsigned bitmap_id() const { return bitmap_id_; }
    const plat::Image* bitmap() const { return bitmap_ ? &*bitmap_ : nullptr; }
    const std::string& title() const { return title_; }
    const std::string& subtitle() const { return subtitle_; }
    // Verdana at 8 points on the device, the title's bold (weight 700).
    static plat::Font title_font(const plat::Dc& dc);
    static plat::Font subtitle_font(const plat::Dc& dc);
    // Where the texts start and end: inside the margins, right of the bitmap.
    plat::Rect text_rect(const plat::Rect& client) const;

    void on_paint(plat::Dc& dc) override;

private:
    const plat::ResourceChain* resources_;
    unsigned bitmap_id_ = 0;
    std::optional<plat::Image> bitmap_;
    std::string title_;
    std::string subtitle_;
};
