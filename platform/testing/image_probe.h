#pragma once

#include <algorithm>
#include <filesystem>
#include <string>
#include <system_error>

#include "plat/image.h"
#include "plat/types.h"

// What a person would see in a rendered test image, and where a test leaves its
// images for review.
namespace plat::fake {

// The part of the area that lies inside the image.
inline Rect clipped_to(const Image& image, const Rect& area) {
    Rect r{std::max(0, area.left), std::max(0, area.top), std::min(image.width(), area.right),
           std::min(image.height(), area.bottom)};
    return r.is_empty() ? Rect{} : r;
}

inline int count_colour(const Image& image, Colour colour, const Rect& area) {
    const Rect r = clipped_to(image, area);
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x) n += image.pixel(x, y) == colour;
    return n;
}

inline int count_not_colour(const Image& image, Colour colour, const Rect& area) {
    const Rect r = clipped_to(image, area);
    return r.width() * r.height() - count_colour(image, colour, r);
}

// The smallest rectangle holding every pixel of the colour inside the area;
// empty when there is none.
inline Rect extent_of(const Image& image, Colour colour, const Rect& area = {0, 0, 1 << 20, 1 << 20}) {
    const Rect within = clipped_to(image, area);
    Rect r{1 << 20, 1 << 20, -(1 << 20), -(1 << 20)};
    for (int y = within.top; y < within.bottom; ++y)
        for (int x = within.left; x < within.right; ++x)
            if (image.pixel(x, y) == colour) {
                r.left = std::min(r.left, x);
                r.top = std::min(r.top, y);
                r.right = std::max(r.right, x + 1);
                r.bottom = std::max(r.bottom, y + 1);
            }
    return r.is_empty() ? Rect{} : r;
}

// How many of the icon's pixels, other than those of the colours left out
// (its mask, its background), the picture shows at the point, and how many
// there are.
struct IconMatch {
    int matching = 0;
    int inked = 0;
    // Nearly all of them: the icon shows there.
    bool shown() const { return inked > 0 && matching * 10 >= inked * 8; }
};
inline IconMatch match_icon(const Image& picture, const Image& icon, Point at, Colour mask, Colour background) {
    IconMatch m;
    for (int y = 0; y < icon.height(); ++y)
        for (int x = 0; x < icon.width(); ++x) {
            const Colour c = icon.pixel(x, y);
            if (c == mask || c == background) continue;
            ++m.inked;
            const int px = at.x + x, py = at.y + y;
            m.matching += px >= 0 && py >= 0 && px < picture.width() && py < picture.height() && picture.pixel(px, py) == c;
        }
    return m;
}

#ifdef QUARVEL_BINARY_DIR
// build/<folder>/test-images/<file_name>; the folder is made when missing.
inline std::filesystem::path review_image_path(const std::string& file_name) {
    const std::filesystem::path folder = std::filesystem::path(QUARVEL_BINARY_DIR) / "test-images";
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    return folder / file_name;
}
#endif

}  // namespace plat::fake
