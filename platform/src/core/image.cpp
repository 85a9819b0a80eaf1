#include "plat/image.h"

#include <cairo.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>
#include <utility>

namespace plat {
namespace {

cairo_surface_t* surf(void* s) { return static_cast<cairo_surface_t*>(s); }

std::uint32_t to_native(Colour c) { return (red_of(c) << 16) | (green_of(c) << 8) | blue_of(c); }
Colour from_native(std::uint32_t p) { return rgb((p >> 16) & 0xff, (p >> 8) & 0xff, p & 0xff); }

cairo_surface_t* make_surface(int w, int h) {
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
    if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(s);
        throw std::bad_alloc();
    }
    return s;
}

std::uint32_t* row(cairo_surface_t* s, int y) {
    return reinterpret_cast<std::uint32_t*>(cairo_image_surface_get_data(s) + std::ptrdiff_t(y) * cairo_image_surface_get_stride(s));
}

Rect intersect(const Rect& a, const Rect& b) {
    return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
}

}  // namespace

Image::Image(int width, int height, Colour fill_colour) {
    if (width < 1 || height < 1) return;
    surface_ = make_surface(width, height);
    width_ = width;
    height_ = height;
    fill(fill_colour);
}

Image::Image(const Image& other) {
    if (other.empty()) return;
    surface_ = make_surface(other.width_, other.height_);
    width_ = other.width_;
    height_ = other.height_;
    blit(0, 0, other);
}

Image& Image::operator=(const Image& other) {
    if (this != &other) {
        Image copy(other);
        *this = std::move(copy);
    }
    return *this;
}

Image::Image(Image&& other) noexcept
    : surface_(std::exchange(other.surface_, nullptr)),
      width_(std::exchange(other.width_, 0)),
      height_(std::exchange(other.height_, 0)) {}

Image& Image::operator=(Image&& other) noexcept {
    if (this != &other) {
        if (surface_) cairo_surface_destroy(surf(surface_));
        surface_ = std::exchange(other.surface_, nullptr);
        width_ = std::exchange(other.width_, 0);
        height_ = std::exchange(other.height_, 0);
    }
    return *this;
}

Image::~Image() {
    if (surface_) cairo_surface_destroy(surf(surface_));
}

Colour Image::pixel(int x, int y) const {
    if (!bounds().contains({x, y})) return 0;
    cairo_surface_flush(surf(surface_));
    return from_native(row(surf(surface_), y)[x]);
}

void Image::read_row(int y, Colour* out) const {
    if (y < 0 || y >= height_ || !surface_) return;
    cairo_surface_flush(surf(surface_));
    const auto* native = row(surf(surface_), y);
    for (int x = 0; x < width_; ++x) out[x] = from_native(native[x]);
}

void Image::set_pixel(int x, int y, Colour colour) {
    if (!bounds().contains({x, y})) return;
    cairo_surface_flush(surf(surface_));
    row(surf(surface_), y)[x] = to_native(colour);
    cairo_surface_mark_dirty_rectangle(surf(surface_), x, y, 1, 1);
}

void Image::fill(Colour colour) { fill_rect(bounds(), colour); }

void Image::fill_rect(const Rect& rect, Colour colour) {
    const Rect r = intersect(rect, bounds());
    if (r.is_empty()) return;
    cairo_surface_flush(surf(surface_));
    const std::uint32_t p = to_native(colour);
    for (int y = r.top; y < r.bottom; ++y) std::fill(row(surf(surface_), y) + r.left, row(surf(surface_), y) + r.right, p);
    cairo_surface_mark_dirty_rectangle(surf(surface_), r.left, r.top, r.width(), r.height());
}

void Image::blit(int x, int y, const Image& src, const Rect& src_rect) {
    if (empty() || src.empty()) return;
    Rect s = intersect(src_rect, src.bounds());
    // Clip the destination, moving the source rectangle with it.
    const Rect d = intersect({x, y, x + s.width(), y + s.height()}, bounds());
    if (s.is_empty() || d.is_empty()) return;
    s = {s.left + (d.left - x), s.top + (d.top - y), 0, 0};
    cairo_surface_flush(surf(src.surface_));
    cairo_surface_flush(surf(surface_));
    for (int j = 0; j < d.height(); ++j) {
        // memmove: src may be this image.
        std::memmove(row(surf(surface_), d.top + j) + d.left, row(surf(src.surface_), s.top + j) + s.left,
                     std::size_t(d.width()) * 4);
    }
    cairo_surface_mark_dirty_rectangle(surf(surface_), d.left, d.top, d.width(), d.height());
}

bool Image::same_pixels(const Image& other) const {
    if (width_ != other.width_ || height_ != other.height_) return false;
    if (empty()) return true;
    cairo_surface_flush(surf(surface_));
    cairo_surface_flush(surf(other.surface_));
    for (int y = 0; y < height_; ++y) {
        const std::uint32_t* a = row(surf(surface_), y);
        const std::uint32_t* b = row(surf(other.surface_), y);
        for (int x = 0; x < width_; ++x)
            if ((a[x] & 0xffffff) != (b[x] & 0xffffff)) return false;
    }
    return true;
}

bool Image::write_png(const std::filesystem::path& path, std::string* error) const {
    auto fail = [&](const std::string& why) {
        if (error) *error = path.string() + ": " + why;
        return false;
    };
    if (empty()) return fail("cannot write an empty image");
    std::string temp = path.string() + ".XXXXXX";
    const int fd = ::mkstemp(temp.data());
    if (fd < 0) return fail(std::string("cannot create a temporary file: ") + std::strerror(errno));
    ::fchmod(fd, 0644);
    struct Sink {
        int fd;
        int error;
    } sink{fd, 0};
    auto write_cb = [](void* closure, const unsigned char* data, unsigned int length) -> cairo_status_t {
        auto* s = static_cast<Sink*>(closure);
        while (length > 0) {
            const ssize_t n = ::write(s->fd, data, length);
            if (n < 0) {
                if (errno == EINTR) continue;
                s->error = errno;
                return CAIRO_STATUS_WRITE_ERROR;
            }
            data += n;
            length -= unsigned(n);
        }
        return CAIRO_STATUS_SUCCESS;
    };
    cairo_surface_flush(surf(surface_));
    const cairo_status_t status = cairo_surface_write_to_png_stream(surf(surface_), write_cb, &sink);
    const bool closed = ::close(fd) == 0;
    if (status != CAIRO_STATUS_SUCCESS || !closed) {
        ::unlink(temp.c_str());
        if (sink.error) return fail(std::strerror(sink.error));
        return fail(closed ? cairo_status_to_string(status) : "cannot close the file");
    }
    if (::rename(temp.c_str(), path.c_str()) != 0) {
        const int e = errno;
        ::unlink(temp.c_str());
        return fail(std::strerror(e));
    }
    return true;
}

std::optional<Image> Image::read_png(const std::filesystem::path& path, std::string* error) {
    auto fail = [&](const std::string& why) -> std::optional<Image> {
        if (error) *error = path.string() + ": " + why;
        return std::nullopt;
    };
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return fail(std::strerror(errno));
    // cairo answers "out of memory" for any stream that is not a PNG.
    static const unsigned char signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    unsigned char head[8] = {};
    if (std::fread(head, 1, 8, file) != 8 || std::memcmp(head, signature, 8) != 0) {
        std::fclose(file);
        return fail("not a PNG image");
    }
    std::rewind(file);
    auto read_cb = [](void* closure, unsigned char* data, unsigned int length) -> cairo_status_t {
        return std::fread(data, 1, length, static_cast<std::FILE*>(closure)) == length ? CAIRO_STATUS_SUCCESS
                                                                                        : CAIRO_STATUS_READ_ERROR;
    };
    cairo_surface_t* png = cairo_image_surface_create_from_png_stream(read_cb, file);
    std::fclose(file);
    const cairo_status_t status = cairo_surface_status(png);
    if (status != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(png);
        return fail("the PNG image is damaged or truncated");
    }
    const int w = cairo_image_surface_get_width(png);
    const int h = cairo_image_surface_get_height(png);
    if (w < 1 || h < 1) {
        cairo_surface_destroy(png);
        return fail("the image has no pixels");
    }
    Image image(w, h);
    cairo_t* cr = cairo_create(surf(image.surface_));
    cairo_set_source_surface(cr, png, 0, 0);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_destroy(png);
    return image;
}

}  // namespace plat
