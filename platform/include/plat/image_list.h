#pragma once

#include <vector>

#include "plat/image.h"
#include "plat/types.h"

namespace plat {

class Dc;

// The toolkit's image list: images of one size, each drawn without the
// pixels of its mask colour.
class ImageList {
public:
    enum : unsigned { ILC_MASK = 0x1, ILC_COLOR16 = 0x10 };

    // Empties the list and gives it the size of its images; false for a size
    // below 1. Images are kept in 32 bits whatever the colour flags ask.
    bool Create(int cx, int cy, unsigned flags, int initial, int grow);
    bool created() const { return size_.cx > 0; }
    Size image_size() const { return size_; }
    Colour SetBkColor(Colour colour);
    Colour GetBkColor() const { return background_; }

    // The new image's index; -1 without a list or for an image of another size.
    int Add(const Image& image, Colour mask);
    // Puts the image in place of the one at the index; false for an index
    // out of range or an image of another size.
    bool Replace(int index, const Image& image, Colour mask);
    // The images after it move down one place.
    bool Remove(int index);
    int GetImageCount() const { return static_cast<int>(images_.size()); }
    // Null for an index out of range.
    const Image* image(int index) const;
    Colour mask_colour(int index) const;
    // Draws the image with its top-left corner at the point, its mask
    // colour left out; false for an index out of range.
    bool Draw(Dc& dc, int index, Point at) const;

private:
    struct Entry {
        Image image;
        Colour mask;
    };
    Size size_{0, 0};
    Colour background_ = 0;
    std::vector<Entry> images_;
};

}  // namespace plat
