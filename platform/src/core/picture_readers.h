#pragma once

#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>

#include "plat/image.h"
#include "plat/picture_loader.h"

// Shared by the format readers of the picture loader.
namespace plat::picture_detail {

// Carries a reader's message to load_picture, which prefixes the source.
class PictureError : public std::runtime_error {
public:
    explicit PictureError(const std::string& what) : std::runtime_error(what) {}
};

// Throws unless width x height lies within the picture caps.
void check_picture_size(std::int64_t width, std::int64_t height, const char* format_name);

// Direct row access to an image's pixels as 0x00RRGGBB words.
class PixelRows {
public:
    explicit PixelRows(Image& image);
    ~PixelRows();
    PixelRows(const PixelRows&) = delete;
    PixelRows& operator=(const PixelRows&) = delete;

    std::uint32_t* row(int y);

private:
    void* surface_;
    unsigned char* data_;
    int stride_;
};

inline std::uint32_t native_rgb(unsigned r, unsigned g, unsigned b) { return (r << 16) | (g << 8) | b; }

Picture read_bmp(std::span<const std::uint8_t> data);
Picture read_jpeg(std::span<const std::uint8_t> data);
Picture read_gif(std::span<const std::uint8_t> data);

}  // namespace plat::picture_detail
