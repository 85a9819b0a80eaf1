#include "plat/image_export.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cairo.h>

#include <cerrno>
#include <csetjmp>
#include <cstring>
#include <memory>
#include <string_view>

#include <jpeglib.h>

namespace plat {
namespace {

constexpr const char kInvalidInput[] = "Invalid input data";
constexpr const char kInvalidBitCount[] = "Invalid bitmap bit count";

bool fail(std::string* error, std::string text) {
    if (error) *error = std::move(text);
    return false;
}

std::uint32_t get32(std::span<const std::uint8_t> b, std::size_t at) {
    return std::uint32_t(b[at]) | (std::uint32_t(b[at + 1]) << 8) | (std::uint32_t(b[at + 2]) << 16) |
           (std::uint32_t(b[at + 3]) << 24);
}
std::uint16_t get16(std::span<const std::uint8_t> b, std::size_t at) {
    return std::uint16_t(b[at] | (b[at + 1] << 8));
}
void put32(std::uint8_t* b, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[i] = std::uint8_t(v >> (8 * i));
}
void put16(std::uint8_t* b, std::uint16_t v) {
    b[0] = std::uint8_t(v);
    b[1] = std::uint8_t(v >> 8);
}

std::string with_commas(std::int64_t n) {
    std::string digits = std::to_string(n);
    for (int at = int(digits.size()) - 3; at > 0; at -= 3) digits.insert(std::size_t(at), ",");
    return digits;
}

// The bytes of one row of pixels of the bit count, padded to 4 bytes.
std::uint64_t row_bytes(std::uint64_t bit_count, std::uint64_t width) { return (bit_count * width + 31) / 32 * 4; }

// A file written beside its target and renamed over it by commit(); until
// then the target stays as it was, and a file not committed is removed.
class ReplacingFile {
public:
    explicit ReplacingFile(const std::filesystem::path& target) : target_(target) {}
    ~ReplacingFile() {
        if (file_) std::fclose(file_);
        if (!temp_.empty()) ::unlink(temp_.c_str());
    }
    ReplacingFile(const ReplacingFile&) = delete;
    ReplacingFile& operator=(const ReplacingFile&) = delete;

    // False with the system's reason in why.
    bool open(std::string& why) {
        struct stat st{};
        if (::stat(target_.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
            why = S_ISDIR(st.st_mode) ? "it is a folder" : "it is not a regular file";
            return false;
        }
        const std::filesystem::path folder = target_.has_parent_path() ? target_.parent_path() : ".";
        std::string pattern = (folder / ("." + target_.filename().string() + ".XXXXXX")).string();
        const int fd = ::mkstemp(pattern.data());
        if (fd < 0) {
            why = std::strerror(errno);
            return false;
        }
        temp_ = pattern;
        // The file gets the mode a new file would get, or the target's.
        ::mode_t mode = 0;
        if (::stat(target_.c_str(), &st) == 0) {
            mode = st.st_mode & 07777;
        } else {
            const ::mode_t mask = ::umask(0);
            ::umask(mask);
            mode = 0666 & ~mask;
        }
        ::fchmod(fd, mode);
        file_ = ::fdopen(fd, "wb");
        if (!file_) {
            why = std::strerror(errno);
            ::close(fd);
            return false;
        }
        return true;
    }
    std::FILE* file() const { return file_; }

    // Flushes, syncs and renames; false with the system's reason.
    bool commit(std::string& why) {
        bool ok = std::fflush(file_) == 0 && ::fsync(::fileno(file_)) == 0;
        int error = errno;
        if (std::fclose(file_) != 0 && ok) {
            ok = false;
            error = errno;
        }
        file_ = nullptr;
        if (ok && ::rename(temp_.c_str(), target_.c_str()) != 0) {
            ok = false;
            error = errno;
        }
        if (!ok) {
            why = std::strerror(error);
            return false;
        }
        temp_.clear();
        return true;
    }

private:
    std::filesystem::path target_;
    std::string temp_;
    std::FILE* file_ = nullptr;
};

// libjpeg's standard handler ends the program on a fatal error: this one
// keeps the library's message and jumps back to the writer, which abandons
// the compression.
struct JpegErrors {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

[[noreturn]] void on_jpeg_error(j_common_ptr cinfo) {
    auto* e = reinterpret_cast<JpegErrors*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, e->message);
    std::longjmp(e->jump, 1);
}

void on_jpeg_message(j_common_ptr, int) {}

// The library's calls between two jump points hold nothing with a
// destructor: a longjmp out of them leaks nothing.
bool compress(jpeg_compress_struct& c, JpegErrors& e, std::FILE* file, int width, int height, int quality,
              std::span<const std::uint8_t> dib, std::string& conversion_error) {
    if (setjmp(e.jump)) return false;
    jpeg_stdio_dest(&c, file);
    c.image_width = JDIMENSION(width);
    c.image_height = JDIMENSION(height);
    c.input_components = 3;
    c.in_color_space = JCS_RGB;
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, quality, TRUE);
    jpeg_start_compress(&c, TRUE);
    const JSAMPARRAY rows = (*c.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&c), JPOOL_IMAGE,
                                                    JDIMENSION(width) * 3, JDIMENSION(height));
    if (!DibToRgbRows(dib, std::size_t(width) * 3, std::span<std::uint8_t* const>(rows, std::size_t(height)),
                      &conversion_error))
        return false;
    jpeg_write_scanlines(&c, rows, JDIMENSION(height));
    jpeg_finish_compress(&c);
    return true;
}

bool create_compressor(jpeg_compress_struct& c, JpegErrors& e) {
    if (setjmp(e.jump)) return false;
    jpeg_create_compress(&c);
    return true;
}

}  // namespace

bool export_size_allowed(std::int64_t width, std::int64_t height, std::string* error) {
    if (width >= 1 && height >= 1 && width <= max_export_side && height <= max_export_side &&
        width * height <= max_export_pixels)
        return true;
    return fail(error, "An image of " + std::to_string(width) + " x " + std::to_string(height) +
                           " pixels cannot be exported: at most " + std::to_string(max_export_side) +
                           " pixels a side and " + with_commas(max_export_pixels) + " pixels in all.");
}

std::optional<BitmapInfoHeader> read_dib_header(std::span<const std::uint8_t> dib) {
    if (dib.size() < kBitmapInfoHeaderSize || get32(dib, 0) != kBitmapInfoHeaderSize) return std::nullopt;
    BitmapInfoHeader h;
    h.width = std::int32_t(get32(dib, 4));
    h.height = std::int32_t(get32(dib, 8));
    h.planes = get16(dib, 12);
    h.bit_count = get16(dib, 14);
    h.compression = get32(dib, 16);
    h.size_image = get32(dib, 20);
    h.x_pels_per_meter = std::int32_t(get32(dib, 24));
    h.y_pels_per_meter = std::int32_t(get32(dib, 28));
    h.clr_used = get32(dib, 32);
    h.clr_important = get32(dib, 36);
    return h;
}

std::optional<PackedDib> DdbToDib(const Image& bitmap, std::uint32_t compression, BitmapInfoHeader* header) {
    if (compression == BI_BITFIELDS || bitmap.empty()) return std::nullopt;
    const int width = bitmap.width(), height = bitmap.height();
    const std::size_t stride = std::size_t(row_bytes(24, std::uint64_t(width)));
    BitmapInfoHeader h;
    h.width = width;
    h.height = height;
    h.size_image = std::uint32_t(stride * std::size_t(height));
    PackedDib dib(kBitmapInfoHeaderSize + std::size_t(h.size_image), 0);
    std::uint8_t* p = dib.data();
    put32(p, h.size);
    put32(p + 4, std::uint32_t(h.width));
    put32(p + 8, std::uint32_t(h.height));
    put16(p + 12, h.planes);
    put16(p + 14, h.bit_count);
    put32(p + 16, h.compression);
    put32(p + 20, h.size_image);

    auto* surface = static_cast<cairo_surface_t*>(bitmap.native_surface());
    cairo_surface_flush(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const int surface_stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < height; ++y) {
        const auto* src = reinterpret_cast<const std::uint32_t*>(data + std::ptrdiff_t(y) * surface_stride);
        std::uint8_t* out = p + kBitmapInfoHeaderSize + std::size_t(height - 1 - y) * stride;
        for (int x = 0; x < width; ++x) {
            const std::uint32_t v = src[x];
            *out++ = std::uint8_t(v);
            *out++ = std::uint8_t(v >> 8);
            *out++ = std::uint8_t(v >> 16);
        }
    }
    if (header) *header = h;
    return dib;
}

int DibColorCount(std::span<const std::uint8_t> dib) {
    if (dib.size() < 4) return 0;
    const std::uint32_t size = get32(dib, 0);
    int bits = 0;
    if (size == kBitmapInfoHeaderSize && dib.size() >= kBitmapInfoHeaderSize) {
        if (const std::uint32_t used = get32(dib, 32); used != 0) return used > 0x7fffffff ? 0x7fffffff : int(used);
        bits = get16(dib, 14);
    } else if (size == kBitmapCoreHeaderSize && dib.size() >= kBitmapCoreHeaderSize) {
        bits = get16(dib, 10);
    } else {
        return 0;
    }
    switch (bits) {
    case 1: return 2;
    case 4: return 16;
    case 8: return 256;
    default: return 0;
    }
}

int DibPaletteSize(std::span<const std::uint8_t> dib) {
    const std::int64_t count = DibColorCount(dib);
    if (count == 0) return 0;
    const std::int64_t bytes = count * (get32(dib, 0) == kBitmapInfoHeaderSize ? 4 : 3);
    return bytes > 0x7fffffff ? 0x7fffffff : int(bytes);
}

bool WriteDibToFile(std::FILE* file, PackedDib& dib, std::string* error) {
    const std::optional<BitmapInfoHeader> h = read_dib_header(dib);
    if (!file || !h) return fail(error, "the bitmap has no 40-byte header");
    std::uint64_t image = h->size_image;
    if (h->compression != BI_RLE8 && h->compression != BI_RLE4) {
        const std::uint64_t height = std::uint64_t(h->height < 0 ? -std::int64_t(h->height) : h->height);
        image = row_bytes(h->bit_count, std::uint64_t(h->width < 0 ? 0 : h->width)) * height;
    }
    const std::uint64_t offset = std::uint64_t(kBitmapInfoHeaderSize) + std::uint64_t(DibPaletteSize(dib));
    if (offset + image > dib.size() || offset + image + kBitmapFileHeaderSize > 0xffffffffu)
        return fail(error, "the bitmap holds fewer pixels than its header says");
    put32(dib.data() + 20, std::uint32_t(image));

    std::uint8_t head[kBitmapFileHeaderSize] = {'B', 'M'};
    put32(head + 2, std::uint32_t(kBitmapFileHeaderSize + offset + image));
    put32(head + 10, std::uint32_t(kBitmapFileHeaderSize + offset));
    errno = 0;
    if (std::fwrite(head, 1, sizeof head, file) != sizeof head ||
        std::fwrite(dib.data(), 1, std::size_t(offset + image), file) != std::size_t(offset + image))
        return fail(error, std::strerror(errno ? errno : EIO));
    return true;
}

bool WriteDibToBmpFile(const std::filesystem::path& path, PackedDib& dib, std::string* error) {
    ReplacingFile out(path);
    std::string why;
    if (!out.open(why)) return fail(error, "Cannot open " + path.string() + ": " + why);
    if (!WriteDibToFile(out.file(), dib, &why) || !out.commit(why)) return fail(error, path.string() + ": " + why);
    return true;
}

bool WriteDibToJpeg(std::span<const std::uint8_t> dib, int quality, const std::filesystem::path& file_name,
                    std::string* error) {
    if (!error) return false;
    if (quality < 0 || quality > 100 || dib.empty() || file_name.empty()) return fail(error, kInvalidInput);
    error->clear();
    const std::optional<BitmapInfoHeader> h = read_dib_header(dib);
    if (!h || h->width < 1 || h->height == 0) return fail(error, kInvalidInput);
    const std::int64_t height = h->height < 0 ? -std::int64_t(h->height) : h->height;
    if (h->width > max_jpeg_side || height > max_jpeg_side)
        return fail(error, "A JPEG image can be at most " + std::to_string(max_jpeg_side) + " pixels wide and high.");

    ReplacingFile out(file_name);
    std::string why;
    if (!out.open(why)) return fail(error, "Cannot open " + file_name.string() + ": " + why);

    jpeg_compress_struct c{};
    JpegErrors e{};
    c.err = jpeg_std_error(&e.pub);
    e.pub.error_exit = on_jpeg_error;
    e.pub.emit_message = on_jpeg_message;
    if (!create_compressor(c, e)) return fail(error, e.message);
    std::string conversion;
    const bool written = compress(c, e, out.file(), h->width, int(height), quality, dib, conversion);
    // Abandoning frees what the compression holds after any failure.
    jpeg_destroy_compress(&c);
    if (!written) return fail(error, conversion.empty() ? std::string(e.message) : conversion);
    if (!out.commit(why)) return fail(error, file_name.string() + ": " + why);
    return true;
}

bool DibToRgbRows(std::span<const std::uint8_t> dib, std::size_t row_length, std::span<std::uint8_t* const> rows,
                  std::string* error) {
    const std::optional<BitmapInfoHeader> h = read_dib_header(dib);
    if (!h || row_length == 0 || h->width < 1 || h->height == 0) return fail(error, kInvalidInput);
    const int bits = h->bit_count;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)
        return fail(error, kInvalidBitCount);
    const std::uint64_t width = std::uint64_t(h->width);
    const std::uint64_t height = std::uint64_t(h->height < 0 ? -std::int64_t(h->height) : h->height);
    const bool top_down = h->height < 0;
    const std::uint64_t colours = bits <= 8 ? std::uint64_t(DibColorCount(dib)) : 0;
    const std::uint64_t table = kBitmapInfoHeaderSize;
    const std::uint64_t pixels = table + colours * 4;
    const std::uint64_t stride = row_bytes(std::uint64_t(bits), width);
    if (row_length < width * 3 || rows.size() < height || pixels + stride * height > dib.size())
        return fail(error, kInvalidInput);

    const std::uint8_t* base = dib.data();
    const auto entry = [&](std::uint64_t index, std::uint8_t* out) {
        if (index >= colours) {
            out[0] = out[1] = out[2] = 0;
            return;
        }
        const std::uint8_t* e = base + table + index * 4;
        out[0] = e[2];
        out[1] = e[1];
        out[2] = e[0];
    };
    for (std::uint64_t i = 0; i < height; ++i) {
        const std::uint8_t* src = base + pixels + stride * (top_down ? i : height - 1 - i);
        std::uint8_t* out = rows[std::size_t(i)];
        switch (bits) {
        case 1:
            for (std::uint64_t x = 0; x < width; ++x, out += 3) entry((src[x / 8] >> (7 - x % 8)) & 1, out);
            break;
        case 4:
            for (std::uint64_t x = 0; x < width; ++x, out += 3) entry((src[x / 2] >> (x % 2 ? 0 : 4)) & 0xf, out);
            break;
        case 8:
            for (std::uint64_t x = 0; x < width; ++x, out += 3) entry(src[x], out);
            break;
        case 16:
            for (std::uint64_t x = 0; x < width; ++x, out += 3) {
                const Rgb c = Rgb555ToRgb(std::uint16_t(src[2 * x] | (src[2 * x + 1] << 8)));
                out[0] = c.red;
                out[1] = c.green;
                out[2] = c.blue;
            }
            break;
        default: {
            const std::uint64_t step = std::uint64_t(bits / 8);
            for (std::uint64_t x = 0; x < width; ++x, out += 3, src += step) {
                out[0] = src[2];
                out[1] = src[1];
                out[2] = src[0];
            }
            break;
        }
        }
    }
    return true;
}

Rgb Rgb555ToRgb(std::uint16_t pixel) {
    const auto expand = [](unsigned v) -> std::uint8_t {
        if (v == 0) return 0;
        if (v == 1) return 16;
        if (v == 31) return 255;
        return std::uint8_t(8 * v + 8);
    };
    return {expand((pixel >> 10) & 0x1f), expand((pixel >> 5) & 0x1f), expand(pixel & 0x1f)};
}

bool write_file_replacing(const std::filesystem::path& path, std::span<const std::uint8_t> bytes,
                          std::string* error) {
    ReplacingFile out(path);
    std::string why;
    if (!out.open(why)) return fail(error, "Cannot open " + path.string() + ": " + why);
    errno = 0;
    if (std::fwrite(bytes.data(), 1, bytes.size(), out.file()) != bytes.size())
        return fail(error, path.string() + ": " + std::strerror(errno ? errno : EIO));
    if (!out.commit(why)) return fail(error, path.string() + ": " + why);
    return true;
}

}  // namespace plat
