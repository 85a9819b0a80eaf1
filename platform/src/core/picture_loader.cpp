#include "plat/picture_loader.h"

#include <cairo.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>

#include "picture_readers.h"
#include "plat/gdi.h"

namespace plat {
namespace picture_detail {

void check_picture_size(std::int64_t width, std::int64_t height, const char* format_name) {
    if (width < 1 || height < 1) {
        throw PictureError(std::string("the ") + format_name + " image has no pixels (" + std::to_string(width) +
                           " x " + std::to_string(height) + ")");
    }
    if (width > max_picture_side || height > max_picture_side || width * height > max_picture_pixels) {
        throw PictureError(std::string("the ") + format_name + " image is " + std::to_string(width) + " x " +
                           std::to_string(height) + " pixels; at most " + std::to_string(max_picture_side) +
                           " pixels a side and " + std::to_string(max_picture_pixels) + " pixels in all are loaded");
    }
}

PixelRows::PixelRows(Image& image) : surface_(image.native_surface()) {
    auto* s = static_cast<cairo_surface_t*>(surface_);
    cairo_surface_flush(s);
    data_ = cairo_image_surface_get_data(s);
    stride_ = cairo_image_surface_get_stride(s);
}

PixelRows::~PixelRows() { cairo_surface_mark_dirty(static_cast<cairo_surface_t*>(surface_)); }

std::uint32_t* PixelRows::row(int y) { return reinterpret_cast<std::uint32_t*>(data_ + std::ptrdiff_t(y) * stride_); }

}  // namespace picture_detail

using picture_detail::PictureError;

Picture::Picture(PictureFormat format, Image image, std::vector<std::uint8_t> mask)
    : format_(format), image_(std::move(image)), mask_(std::move(mask)) {
    if (!mask_.empty() && mask_.size() != std::size_t(width()) * std::size_t(height())) mask_.clear();
}

bool Picture::is_transparent(int x, int y) const {
    if (mask_.empty() || x < 0 || y < 0 || x >= width() || y >= height()) return false;
    return mask_[std::size_t(y) * std::size_t(width()) + std::size_t(x)] != 0;
}

Size Picture::himetric_size() const {
    auto to_himetric = [](int pixels) { return int((std::int64_t(pixels) * 2540 + 48) / 96); };
    return {to_himetric(width()), to_himetric(height())};
}

Size Picture::size_on_device(int dots_per_inch) const {
    // Through 0.01 mm, as the size is kept, rounding each step.
    const Size him = himetric_size();
    auto to_device = [dots_per_inch](int himetric) {
        return int((std::int64_t(himetric) * dots_per_inch + 1270) / 2540);
    };
    return {to_device(him.cx), to_device(him.cy)};
}

void Picture::render(Dc& dc, const Rect& dest) const {
    if (image_.empty() || dest.is_empty()) return;
    // Only the part of dest that can show is stretched, so a picture zoomed far
    // beyond the window costs no more than the window.
    Rect clip;
    dc.GetClipBox(clip);
    const Rect area{std::max(dest.left, clip.left), std::max(dest.top, clip.top), std::min(dest.right, clip.right),
                    std::min(dest.bottom, clip.bottom)};
    if (area.is_empty()) return;

    const std::int64_t dw = std::int64_t(dest.right) - dest.left, dh = std::int64_t(dest.bottom) - dest.top;
    std::vector<int> src_x(std::size_t(area.width()));
    for (int x = area.left; x < area.right; ++x)
        src_x[std::size_t(x - area.left)] = int(((std::int64_t(x) - dest.left) * width()) / dw);

    Image stretched(area.width(), area.height());
    {
        picture_detail::PixelRows rows(stretched);
        picture_detail::PixelRows source(const_cast<Image&>(image_));
        for (int y = area.top; y < area.bottom; ++y) {
            const int sy = int(((std::int64_t(y) - dest.top) * height()) / dh);
            const std::uint32_t* in = source.row(sy);
            std::uint32_t* out = rows.row(y - area.top);
            for (std::size_t i = 0; i < src_x.size(); ++i) out[i] = in[src_x[i]];
        }
    }
    if (mask_.empty()) {
        dc.BitBlt(area.left, area.top, area.width(), area.height(), stretched, 0, 0);
        return;
    }
    // Transparent pixels: blit the opaque runs of each row.
    for (int y = area.top; y < area.bottom; ++y) {
        const int sy = int(((std::int64_t(y) - dest.top) * height()) / dh);
        const std::uint8_t* mask_row = mask_.data() + std::size_t(sy) * std::size_t(width());
        int i = 0;
        const int n = area.width();
        while (i < n) {
            while (i < n && mask_row[src_x[std::size_t(i)]]) ++i;
            const int start = i;
            while (i < n && !mask_row[src_x[std::size_t(i)]]) ++i;
            if (i > start) dc.BitBlt(area.left + start, y, i - start, 1, stretched, start, y - area.top);
        }
    }
}

std::optional<Picture> load_picture(std::span<const std::uint8_t> data, std::string* error, std::string_view source) {
    auto fail = [&](const std::string& why) -> std::optional<Picture> {
        if (error) *error = std::string(source) + ": " + why;
        return std::nullopt;
    };
    try {
        if (data.size() >= 2 && data[0] == 'B' && data[1] == 'M') return picture_detail::read_bmp(data);
        if (data.size() >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF)
            return picture_detail::read_jpeg(data);
        if (data.size() >= 6 && std::memcmp(data.data(), "GIF8", 4) == 0 && (data[4] == '7' || data[4] == '9') &&
            data[5] == 'a')
            return picture_detail::read_gif(data);
        if (data.empty()) return fail("the file is empty");
        return fail("not a BMP, JPEG or GIF picture");
    } catch (const PictureError& e) {
        return fail(e.what());
    } catch (const std::bad_alloc&) {
        return fail("not enough memory for the picture");
    }
}

std::optional<std::vector<std::uint8_t>> read_picture_file(const std::filesystem::path& path, std::string* error) {
    auto fail = [&](const std::string& why) -> std::optional<std::vector<std::uint8_t>> {
        if (error) *error = path.string() + ": " + why;
        return std::nullopt;
    };
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return fail(std::strerror(errno));
    // A file known to be too large is refused unread: reading it first
    // would hold up to the whole cap in memory for nothing.
    std::error_code ec;
    const std::uintmax_t size = std::filesystem::is_regular_file(path, ec) ? std::filesystem::file_size(path, ec) : 0;
    if (!ec && size > max_picture_file_bytes) {
        std::fclose(file);
        return fail("the file is larger than " + std::to_string(max_picture_file_bytes) + " bytes");
    }
    std::vector<std::uint8_t> bytes;
    std::uint8_t buffer[65536];
    bool too_large = false;
    for (;;) {
        const std::size_t n = std::fread(buffer, 1, sizeof buffer, file);
        if (n == 0) break;
        if (bytes.size() + n > max_picture_file_bytes) {
            too_large = true;
            break;
        }
        bytes.insert(bytes.end(), buffer, buffer + n);
    }
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (too_large) return fail("the file is larger than " + std::to_string(max_picture_file_bytes) + " bytes");
    if (failed) return fail("cannot read the file");
    return bytes;
}

std::optional<Picture> load_picture(const std::filesystem::path& path, std::string* error) {
    auto bytes = read_picture_file(path, error);
    if (!bytes) return std::nullopt;
    return load_picture(*bytes, error, path.string());
}

std::optional<Image> load_bitmap_file(const std::filesystem::path& path, std::string* error) {
    auto bytes = read_picture_file(path, error);
    if (!bytes) return std::nullopt;
    if (bytes->size() < 2 || (*bytes)[0] != 'B' || (*bytes)[1] != 'M') {
        if (error) *error = path.string() + ": not a BMP file (it does not start with \"BM\")";
        return std::nullopt;
    }
    auto picture = load_picture(*bytes, error, path.string());
    if (!picture) return std::nullopt;
    return picture->image();
}

}  // namespace plat
