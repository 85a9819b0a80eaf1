/*
 * Decodes a BMP file held in memory into a Picture, throwing PictureError when the data does not
 * fit the format. read_bmp fixes the order: the info header, the picture size, the pixel offset,
 * the palette, then the pixels through read_uncompressed or read_run_length. Later steps index the
 * data without checking ranges that an earlier step has established, so moving a step can break
 * the ones after it.
 */
#include "picture_readers.h"

#include <algorithm>
#include <array>
#include <bit>
#include <string>

namespace plat::picture_detail {
namespace {

constexpr std::uint32_t bi_rgb = 0, bi_rle8 = 1, bi_rle4 = 2, bi_bitfields = 3, bi_jpeg = 4, bi_png = 5,
                        bi_alphabitfields = 6;
constexpr std::size_t file_header_size = 14;

std::string at(std::size_t offset) { return " at byte " + std::to_string(offset); }

// A little-endian view that does not own the bytes. It checks no index, so callers must compare
// their offsets with size() first.
class Bytes {
public:
    explicit Bytes(std::span<const std::uint8_t> data) : data_(data) {}
    std::size_t size() const { return data_.size(); }
    std::uint8_t operator[](std::size_t i) const { return data_[i]; }
    std::uint16_t u16(std::size_t o) const { return std::uint16_t(data_[o] | (data_[o + 1] << 8)); }
    std::uint32_t u32(std::size_t o) const {
        return std::uint32_t(data_[o]) | (std::uint32_t(data_[o + 1]) << 8) | (std::uint32_t(data_[o + 2]) << 16) |
               (std::uint32_t(data_[o + 3]) << 24);
    }
    std::int32_t i32(std::size_t o) const { return std::int32_t(u32(o)); }
    const std::uint8_t* ptr(std::size_t o) const { return data_.data() + o; }

private:
    std::span<const std::uint8_t> data_;
};

// One colour channel of a bit-field pixel, scaled to 0..255.
struct Channel {
    std::uint32_t mask = 0;
    int shift = 0;
    std::uint64_t max = 0;

    // The mask's bits are taken to be adjacent: 0x7C00 gives shift 10 and max 31. An empty mask
    // leaves max at 0, which the call operator answers with 0 instead of dividing by it.
    explicit Channel(std::uint32_t m) : mask(m) {
        if (mask == 0) return;
        shift = std::countr_zero(mask);
        max = mask >> shift;
    }
    unsigned operator()(std::uint32_t pixel) const {
        if (max == 0) return 0;
        // Adding max / 2 rounds to the nearest value: 16 in a 5-bit field gives (16 * 255 + 15) /
        // 31 = 132. The product is 64-bit because a wide mask could overflow 32 bits.
        return unsigned((std::uint64_t((pixel & mask) >> shift) * 255 + max / 2) / max);
    }
};

struct Header {
    std::uint32_t header_size = 0;
    std::int64_t width = 0;
    std::int64_t height = 0;  // rows, always positive
    bool top_down = false;
    int bits = 0;
    std::uint32_t compression = bi_rgb;
    std::uint32_t colours_used = 0;
    std::uint32_t masks[3] = {0, 0, 0};
    std::size_t palette_offset = 0;  // where the palette (or nothing) starts
    std::size_t palette_entry = 4;
};

// The header's size field decides the layout, so it is checked first; the other fields are read
// only once the whole header is known to lie in the data.
Header read_header(const Bytes& b) {
    if (b.size() < file_header_size + 4) {
        throw PictureError("the file is " + std::to_string(b.size()) + " bytes, too short for a BMP header");
    }
    Header h;
    h.header_size = b.u32(file_header_size);
    const std::uint32_t hs = h.header_size;
    if (hs != 12 && hs != 40 && hs != 52 && hs != 56 && hs != 108 && hs != 124) {
        throw PictureError("unsupported BMP info header of " + std::to_string(hs) + " bytes" + at(file_header_size) +
                           " (expected 12, 40, 52, 56, 108 or 124)");
    }
    if (b.size() < file_header_size + hs) {
        throw PictureError("the file ends inside the BMP info header (" + std::to_string(b.size() - file_header_size) +
                           " of " + std::to_string(hs) + " bytes)");
    }
    const std::size_t o = file_header_size;
    // This short header has unsigned 16-bit sides and no compression or colour count, so those
    // fields keep their defaults. Rows run bottom-up and palette entries take 3 bytes.
    if (hs == 12) {
        h.width = b.u16(o + 4);
        h.height = b.u16(o + 6);
        h.bits = b.u16(o + 10);
        h.palette_entry = 3;
        h.palette_offset = o + hs;
        if (h.bits != 1 && h.bits != 4 && h.bits != 8 && h.bits != 24) {
            throw PictureError("unsupported bit count " + std::to_string(h.bits) + at(o + 10) +
                               " (expected 1, 4, 8 or 24)");
        }
        return h;
    }
    h.width = b.i32(o + 4);
    const std::int64_t height = b.i32(o + 8);
    h.top_down = height < 0;
    // The 64-bit type lets even the lowest 32-bit height be negated.
    h.height = height < 0 ? -height : height;
    h.bits = b.u16(o + 14);
    h.compression = b.u32(o + 16);
    h.colours_used = b.u32(o + 32);
    if (h.bits != 1 && h.bits != 4 && h.bits != 8 && h.bits != 16 && h.bits != 24 && h.bits != 32) {
        throw PictureError("unsupported bit count " + std::to_string(h.bits) + at(o + 14) +
                           " (expected 1, 4, 8, 16, 24 or 32)");
    }
    std::size_t after = o + hs;
    switch (h.compression) {
        case bi_rgb:
            break;
        case bi_rle8:
        case bi_rle4:
            if (h.bits != (h.compression == bi_rle8 ? 8 : 4)) {
                throw PictureError(std::string(h.compression == bi_rle8 ? "RLE8" : "RLE4") +
                                   " compression with a bit count of " + std::to_string(h.bits) + at(o + 16));
            }
            if (h.top_down) throw PictureError("a run-length compressed BMP cannot be top-down" + at(o + 8));
            break;
        case bi_bitfields:
        case bi_alphabitfields: {
            if (h.bits != 16 && h.bits != 32) {
                throw PictureError("bit-field compression with a bit count of " + std::to_string(h.bits) + at(o + 16) +
                                   " (expected 16 or 32)");
            }
            // A plain info header is followed by the masks; later headers hold them.
            const std::size_t masks_at = o + 40;
            // After a 40-byte header the masks push the palette back by three or four 32-bit
            // words, of which the fourth is skipped unread. In longer headers the same offset, 40,
            // lies inside the header.
            if (hs == 40) after += h.compression == bi_bitfields ? 12 : 16;
            if (b.size() < masks_at + 12)
                throw PictureError("the file ends inside the BMP colour masks" + at(masks_at));
            for (int i = 0; i < 3; ++i) h.masks[i] = b.u32(masks_at + 4 * std::size_t(i));
            break;
        }
        case bi_jpeg:
            throw PictureError("JPEG-compressed BMP files are not supported" + at(o + 16));
        case bi_png:
            throw PictureError("PNG-compressed BMP files are not supported" + at(o + 16));
        default:
            throw PictureError("unknown BMP compression " + std::to_string(h.compression) + at(o + 16) +
                               " (expected 0 to 3)");
    }
    h.palette_offset = after;
    return h;
}

// pixels_at must not be below h.palette_offset, or the unsigned subtraction below would wrap;
// read_bmp checks this first. The array has 256 entries at every depth, so an 8-bit index stays in
// range even with a short palette.
std::array<std::uint32_t, 256> read_palette(const Bytes& b, const Header& h, std::size_t pixels_at) {
    std::array<std::uint32_t, 256> palette{};  // missing entries are black
    if (h.bits > 8) return palette;
    const std::uint32_t most = 1u << h.bits;
    if (h.colours_used > most) {
        throw PictureError("the palette has " + std::to_string(h.colours_used) + " colours" +
                           at(file_header_size + 32) + "; a " + std::to_string(h.bits) + "-bit picture has at most " +
                           std::to_string(most));
    }
    // A count of 0 stands for the full palette. The room before the pixels then caps it: with
    // 4-byte entries from byte 54 and pixels at byte 118, (118 - 54) / 4 = 16 entries are read.
    std::size_t count = h.colours_used ? h.colours_used : most;
    // Writers that leave the count at 0 with a short palette are common: read
    // what lies before the pixels.
    count = std::min(count, (pixels_at - h.palette_offset) / h.palette_entry);
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t e = h.palette_offset + i * h.palette_entry;
        // Entries are stored blue, green, red; a fourth byte is ignored.
        palette[i] = native_rgb(b[e + 2], b[e + 1], b[e]);
    }
    return palette;
}

// Stored rows are padded to whole 32-bit words: 5 pixels of 24 bits are 120 bits, which round up
// to 4 words, or 16 bytes.
std::uint64_t row_stride(const Header& h) { return ((std::uint64_t(h.width) * std::uint64_t(h.bits) + 31) / 32) * 4; }

// Before anything is allocated; the last row may lack its padding.
void check_uncompressed_size(const Bytes& b, const Header& h, std::size_t pixels_at) {
    // For 5 by 3 pixels at 24 bits the stride is 16 and the last row needs 15, so 16 * 2 + 15 = 47
    // bytes must follow pixels_at. Width and height must be at least 1 here.
    const std::uint64_t stride = row_stride(h);
    const std::uint64_t last_row = (std::uint64_t(h.width) * std::uint64_t(h.bits) + 7) / 8;
    const std::uint64_t needed = stride * std::uint64_t(h.height - 1) + last_row;
    const std::uint64_t available = b.size() - pixels_at;
    if (available < needed) {
        throw PictureError("the pixel data is truncated: " + std::to_string(available) + " bytes" + at(pixels_at) +
                           ", expected " + std::to_string(needed) + " (" + std::to_string(available / stride) + " of " +
                           std::to_string(h.height) + " rows)");
    }
}

// Checks no bounds itself: check_uncompressed_size must have passed for the same header. Rows are
// read in file order and placed bottom-up unless the header says top-down, so the first of 3 lands
// in row 2.
void read_uncompressed(const Bytes& b, const Header& h, std::size_t pixels_at,
                       const std::array<std::uint32_t, 256>& palette, Image& image) {
    const int w = int(h.width), rows = int(h.height);
    const std::uint64_t stride = row_stride(h);
    const bool rgb_masks = h.compression == bi_rgb;
    const Channel red(rgb_masks ? (h.bits == 16 ? 0x7C00u : 0xFF0000u) : h.masks[0]);
    const Channel green(rgb_masks ? (h.bits == 16 ? 0x03E0u : 0x00FF00u) : h.masks[1]);
    const Channel blue(rgb_masks ? (h.bits == 16 ? 0x001Fu : 0x0000FFu) : h.masks[2]);

    PixelRows out(image);
    for (int r = 0; r < rows; ++r) {
        const std::uint8_t* in = b.ptr(pixels_at + std::size_t(stride) * std::size_t(r));
        std::uint32_t* px = out.row(h.top_down ? r : rows - 1 - r);
        switch (h.bits) {
            case 1:
                // The leftmost pixel is the highest bit: x = 10 reads byte 1, bit 7 - 2 = 5.
                for (int x = 0; x < w; ++x) px[x] = palette[(in[x >> 3] >> (7 - (x & 7))) & 1];
                break;
            case 4:
                for (int x = 0; x < w; ++x) px[x] = palette[(x & 1) ? (in[x >> 1] & 15) : (in[x >> 1] >> 4)];
                break;
            case 8:
                for (int x = 0; x < w; ++x) px[x] = palette[in[x]];
                break;
            case 16:
                for (int x = 0; x < w; ++x) {
                    const std::uint32_t p = std::uint32_t(in[2 * x] | (in[2 * x + 1] << 8));
                    px[x] = native_rgb(red(p), green(p), blue(p));
                }
                break;
            case 24:
                for (int x = 0; x < w; ++x) px[x] = native_rgb(in[3 * x + 2], in[3 * x + 1], in[3 * x]);
                break;
            case 32:
                if (rgb_masks) {
                    for (int x = 0; x < w; ++x) px[x] = native_rgb(in[4 * x + 2], in[4 * x + 1], in[4 * x]);
                } else {
                    for (int x = 0; x < w; ++x) {
                        const std::uint32_t p = std::uint32_t(in[4 * x]) | (std::uint32_t(in[4 * x + 1]) << 8) |
                                                (std::uint32_t(in[4 * x + 2]) << 16) |
                                                (std::uint32_t(in[4 * x + 3]) << 24);
                        px[x] = native_rgb(red(p), green(p), blue(p));
                    }
                }
                break;
        }
    }
}

// Pixels the runs skip stay black.
void read_run_length(const Bytes& b, const Header& h, std::size_t pixels_at,
                     const std::array<std::uint32_t, 256>& palette, Image& image) {
    const bool rle4 = h.compression == bi_rle4;
    const std::int64_t w = h.width, rows = h.height;
    PixelRows out(image);
    std::int64_t x = 0, y = 0;  // y counts rows from the bottom
    // Needs x < w and y < rows, which the clipping of n and the loop condition below ensure.
    auto put = [&](unsigned index) { out.row(int(rows - 1 - y))[x++] = palette[index]; };
    auto truncated = [&](std::size_t pos) {
        return PictureError("the run-length pixel data ends" + at(pos) + " in stored row " + std::to_string(y + 1) +
                            " of " + std::to_string(rows) + ", before its end-of-bitmap mark");
    };
    // Every step reads at least two bytes, so the loop ends with the data.
    std::size_t pos = pixels_at;
    while (y < rows) {
        if (pos + 2 > b.size()) throw truncated(pos);
        const unsigned count = b[pos], value = b[pos + 1];
        pos += 2;
        if (count > 0) {
            // Each pixel put moves x on by one, up to the row's end.
            const std::int64_t n = std::max<std::int64_t>(0, std::min<std::int64_t>(x + count, w) - x);
            // A run past the row's end is cut, not wrapped: with w = 8, x = 6 and a count of 5, n
            // is min(11, 8) - 6 = 2. RLE4 alternates the halves of value, high one first, so 0x1F
            // over 3 pixels gives 1, 15, 1.
            for (unsigned i = 0; i < n; ++i) put(rle4 ? ((i & 1) ? (value & 15) : (value >> 4)) : value);
            continue;
        }
        // After a count of 0, value is a command: 0 ends the row, 1 ends the bitmap, 2 moves the
        // position, and 3 or more announces that many literal pixels.
        if (value == 0) {
            x = 0;
            ++y;
        } else if (value == 1) {
            break;
        } else if (value == 2) {
            if (pos + 2 > b.size()) throw truncated(pos);
            // The move is relative, to the right and up. x stops at w, where later runs put
            // nothing until the row changes, and a y past the top ends the loop.
            x = std::min<std::int64_t>(x + b[pos], w);
            y += b[pos + 1];
            pos += 2;
        } else {
            const std::size_t bytes = rle4 ? (value + 1) / 2 : value;
            // Literal data is padded to an even length: 5 RLE4 pixels take 3 bytes, padded to 4.
            // Only the 3 must be present; the step over the padding is capped at the end of the
            // data.
            const std::size_t padded = (bytes + 1) & ~std::size_t(1);
            if (pos + bytes > b.size()) throw truncated(pos);
            const std::int64_t n = std::max<std::int64_t>(0, std::min<std::int64_t>(x + value, w) - x);
            for (unsigned i = 0; i < n; ++i)
                put(rle4 ? ((i & 1) ? (b[pos + i / 2] & 15) : (b[pos + i / 2] >> 4)) : b[pos + i]);
            pos += std::min(padded, b.size() - pos);
        }
    }
}

}  // namespace

Picture read_bmp(std::span<const std::uint8_t> data) {
    const Bytes b(data);
    const Header h = read_header(b);
    check_picture_size(h.width, h.height, "BMP");

    const std::uint32_t offset = b.u32(10);
    if (offset > b.size()) {
        throw PictureError("the pixel data offset " + std::to_string(offset) + at(10) +
                           " lies beyond the end of the file (" + std::to_string(b.size()) + " bytes)");
    }
    if (offset < h.palette_offset) {
        throw PictureError("the pixel data offset " + std::to_string(offset) + at(10) +
                           " lies inside the headers, which end" + at(h.palette_offset));
    }
    const auto palette = read_palette(b, h, offset);
    // Uncompressed data is measured before the image is allocated. The length of run-length data
    // is not known up front, so read_run_length detects truncation as it goes.
    const bool run_length = h.compression == bi_rle8 || h.compression == bi_rle4;
    if (!run_length) check_uncompressed_size(b, h, offset);

    Image image(int(h.width), int(h.height), rgb(0, 0, 0));
    if (run_length)
        read_run_length(b, h, offset, palette, image);
    else
        read_uncompressed(b, h, offset, palette, image);
    return Picture(PictureFormat::bmp, std::move(image));
}

}  // namespace plat::picture_detail
