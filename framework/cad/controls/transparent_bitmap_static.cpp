#include "framework/cad/controls/transparent_bitmap_static.h"

#include <utility>

void CTransparentBitmapStatic::SetBitmap(plat::Image bitmap) {
    if (bitmap.empty())
        bitmap_.reset();
    else
        bitmap_ = std::move(bitmap);
    Invalidate();
}

void CTransparentBitmapStatic::on_paint(plat::Dc& dc) {
    if (!bitmap_) return;
    const plat::Rect client = GetClientRect();
    const int width = client.width(), height = client.height();
    if (width <= 0 || height <= 0) return;
    // The bitmap on the transparent colour, at the client's size, and the
    // mask set exactly where that copy has the transparent colour.
    plat::Image image(width, height, transparent_colour_);
    image.blit(0, 0, *bitmap_);
    plat::Image mask(width, height, plat::rgb(0, 0, 0));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (image.pixel(x, y) == transparent_colour_) mask.set_pixel(x, y, plat::rgb(255, 255, 255));
    // The platform's Dc always has the masked transfer: the screen stays
    // where the mask is set.
    dc.MaskBlt(0, 0, width, height, image, 0, 0, mask, 0, 0);
}
