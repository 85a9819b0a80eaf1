#pragma once

#include <filesystem>
#include <string>
#include <system_error>

#include "plat/image.h"
#include "plat/types.h"

// What a person would see in a rendered test image, and where a test leaves its
// images for review.
namespace plat::fake {

inline int count_colour(const Image& image, Colour colour, const Rect& area) {
    int n = 0;
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x) n += image.pixel(x, y) == colour;
    return n;
}

inline int count_not_colour(const Image& image, Colour colour, const Rect& area) {
    return area.width() * area.height() - count_colour(image, colour, area);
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
