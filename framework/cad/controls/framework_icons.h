#pragma once

#include <span>

#include "plat/image.h"
#include "plat/resources.h"
#include "plat/types.h"

// The framework's button images and cursors, kept as text: one character per
// pixel, row by row, each character a colour of the icons' palette, '.' the
// transparent plat::kResourceMaskColour.
struct GKT_PixelMap {
    unsigned id;  // the command of a button image, the resource of a cursor
    const char* const* rows;
    int width;
    int height;
    plat::Point hot_spot;  // cursors only
};

// 16 x 15 images, one per command.
std::span<const GKT_PixelMap> framework_button_images();
// 32 x 32 cursors.
std::span<const GKT_PixelMap> framework_cursor_images();

// 16 x 16: the icon of a window that has none of its own (a page).
const GKT_PixelMap& framework_window_icon();

// The image, or what is wrong with the map: a row of the wrong length or a
// character outside the palette, by row and column.
plat::Loaded<plat::Image> decode_pixel_map(const GKT_PixelMap& map);
