#include "plat/image_list.h"

#include <utility>

#include "plat/gdi.h"

namespace plat {

bool ImageList::Create(int cx, int cy, unsigned, int initial, int) {
    images_.clear();
    if (cx < 1 || cy < 1) {
        size_ = {0, 0};
        return false;
    }
    size_ = {cx, cy};
    if (initial > 0) images_.reserve(static_cast<std::size_t>(initial));
    return true;
}

Colour ImageList::SetBkColor(Colour colour) { return std::exchange(background_, colour); }

int ImageList::Add(const Image& image, Colour mask) {
    if (!created() || image.width() != size_.cx || image.height() != size_.cy) return -1;
    images_.push_back({image, mask});
    return GetImageCount() - 1;
}

bool ImageList::Replace(int index, const Image& image, Colour mask) {
    if (index < 0 || index >= GetImageCount() || image.width() != size_.cx || image.height() != size_.cy) return false;
    images_[static_cast<std::size_t>(index)] = {image, mask};
    return true;
}

bool ImageList::Remove(int index) {
    if (index < 0 || index >= GetImageCount()) return false;
    images_.erase(images_.begin() + index);
    return true;
}

const Image* ImageList::image(int index) const {
    return index >= 0 && index < GetImageCount() ? &images_[static_cast<std::size_t>(index)].image : nullptr;
}

Colour ImageList::mask_colour(int index) const {
    return index >= 0 && index < GetImageCount() ? images_[static_cast<std::size_t>(index)].mask : 0;
}

bool ImageList::Draw(Dc& dc, int index, Point at) const {
    const Image* picture = image(index);
    if (!picture) return false;
    const Colour mask = mask_colour(index);
    // Runs of visible pixels, row by row: the Dc has no masked copy.
    for (int y = 0; y < picture->height(); ++y) {
        int x = 0;
        while (x < picture->width()) {
            while (x < picture->width() && picture->pixel(x, y) == mask) ++x;
            const int start = x;
            while (x < picture->width() && picture->pixel(x, y) != mask) ++x;
            if (x > start) dc.BitBlt(at.x + start, at.y + y, x - start, 1, *picture, start, y);
        }
    }
    return true;
}

}  // namespace plat
