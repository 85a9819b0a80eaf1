#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "plat/types.h"

namespace plat {

// An owned 32-bit pixel buffer (no alpha): the off-screen buffer of the views,
// memory bitmaps and the target of headless drawing. Copies are deep.
class Image {
public:
    Image() = default;
    // A width or height below 1 gives an empty image.
    Image(int width, int height, Colour fill = rgb(255, 255, 255));
    Image(const Image& other);
    Image& operator=(const Image& other);
    Image(Image&& other) noexcept;
    Image& operator=(Image&& other) noexcept;
    ~Image();

    int width() const { return width_; }
    int height() const { return height_; }
    bool empty() const { return surface_ == nullptr; }
    Rect bounds() const { return {0, 0, width_, height_}; }

    // Outside the image pixel() answers 0 and set_pixel() does nothing.
    Colour pixel(int x, int y) const;
    // The width() pixels of row y, left to right, into out: one call per row
    // for a pass over a large image. Nothing for a row outside the image.
    void read_row(int y, Colour* out) const;
    void set_pixel(int x, int y, Colour colour);
    void fill(Colour colour);
    void fill_rect(const Rect& rect, Colour colour);

    // Copies src_rect of src to (x, y), clipped to both images.
    void blit(int x, int y, const Image& src, const Rect& src_rect);
    void blit(int x, int y, const Image& src) { blit(x, y, src, src.bounds()); }

    bool same_pixels(const Image& other) const;

    // Written through a temporary file in the same folder; a failed write
    // leaves an existing file as it was.
    bool write_png(const std::filesystem::path& path, std::string* error = nullptr) const;
    // Transparent pixels are composed over white.
    static std::optional<Image> read_png(const std::filesystem::path& path, std::string* error = nullptr);

    // The cairo_surface_t behind the image (null when empty), for the
    // platform's own drawing code.
    void* native_surface() const { return surface_; }

private:
    void* surface_ = nullptr;
    int width_ = 0;
    int height_ = 0;
};

}  // namespace plat
