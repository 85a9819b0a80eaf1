#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "plat/image.h"
#include "plat/types.h"

// Loading BMP, JPEG and GIF pictures into images, headless.
namespace plat {

class Dc;

enum class PictureFormat { bmp, jpeg, gif };

// What a picture may claim before anything is allocated for it. Larger
// pictures are refused with a message; the caps keep a damaged or hostile
// header from asking for gigabytes.
inline constexpr int max_picture_side = 30000;
inline constexpr std::int64_t max_picture_pixels = 120'000'000;
inline constexpr std::uint64_t max_picture_file_bytes = std::uint64_t(1) << 30;

// A loaded picture: its pixels, which of them are transparent (a GIF's
// transparent colour) and its size in 0.01 mm.
class Picture {
public:
    // mask: empty when the picture is opaque, else one byte per pixel, row by
    // row from the top, non-zero where the picture is transparent.
    Picture(PictureFormat format, Image image, std::vector<std::uint8_t> mask = {});

    PictureFormat format() const { return format_; }
    // The bitmap; transparent pixels hold white.
    const Image& image() const { return image_; }
    int width() const { return image_.width(); }
    int height() const { return image_.height(); }
    bool has_transparency() const { return !mask_.empty(); }
    bool is_transparent(int x, int y) const;

    // In 0.01 mm, taking the pixels at the screen's 96 dpi.
    Size himetric_size() const;
    // The size on a device with dots_per_inch.
    Size size_on_device(int dots_per_inch) const;

    // Stretches the whole picture over dest, nearest pixel, upright. Transparent
    // pixels and everything outside dest stay as they were; an empty dest draws
    // nothing.
    void render(Dc& dc, const Rect& dest) const;

private:
    PictureFormat format_;
    Image image_;
    std::vector<std::uint8_t> mask_;
};

// The format comes from the data's first bytes, whatever the file's name.
// On failure *error (when given) says what is wrong and where, prefixed by
// source or the path.
std::optional<Picture> load_picture(std::span<const std::uint8_t> data, std::string* error = nullptr,
                                    std::string_view source = "picture");
std::optional<Picture> load_picture(const std::filesystem::path& path, std::string* error = nullptr);

// A bitmap file: BMP only, whatever else the data might be.
std::optional<Image> load_bitmap_file(const std::filesystem::path& path, std::string* error = nullptr);

// The whole of a file, refused beyond max_picture_file_bytes.
std::optional<std::vector<std::uint8_t>> read_picture_file(const std::filesystem::path& path,
                                                           std::string* error = nullptr);

}  // namespace plat
