#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "plat/image.h"
#include "plat/picture_loader.h"

// Images written as files: a bitmap as a packed device-independent bitmap
// (DIB), that DIB as a Windows BMP file or a baseline JPEG file. Headless.
namespace plat {

// The largest image an export makes, checked before anything is allocated
// for it: the picture loader's caps, so that every exported image loads
// again. A JPEG file cannot be wider or higher than libjpeg's limit.
inline constexpr int max_export_side = max_picture_side;
inline constexpr std::int64_t max_export_pixels = max_picture_pixels;
inline constexpr int max_jpeg_side = 65500;

// True when an image of width x height may be made for an export; false,
// with a message naming the caps, otherwise (also for a side below 1).
bool export_size_allowed(std::int64_t width, std::int64_t height, std::string* error = nullptr);

// A packed DIB: a 40-byte BITMAPINFOHEADER (or a 12-byte BITMAPCOREHEADER,
// which only the colour-count functions read), the colour table and the
// pixel rows, bottom-up, each padded to a multiple of 4 bytes. Little-endian
// throughout.
using PackedDib = std::vector<std::uint8_t>;

inline constexpr std::uint32_t kBitmapInfoHeaderSize = 40;
inline constexpr std::uint32_t kBitmapCoreHeaderSize = 12;
inline constexpr std::uint32_t kBitmapFileHeaderSize = 14;
// Compressions of the header.
enum : std::uint32_t { BI_RGB = 0, BI_RLE8 = 1, BI_RLE4 = 2, BI_BITFIELDS = 3 };

// The fields of a BITMAPINFOHEADER.
struct BitmapInfoHeader {
    std::uint32_t size = kBitmapInfoHeaderSize;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::uint16_t planes = 1;
    std::uint16_t bit_count = 24;
    std::uint32_t compression = BI_RGB;
    std::uint32_t size_image = 0;
    std::int32_t x_pels_per_meter = 0;
    std::int32_t y_pels_per_meter = 0;
    std::uint32_t clr_used = 0;
    std::uint32_t clr_important = 0;
};
// Null when the DIB is shorter than a BITMAPINFOHEADER or has another header.
std::optional<BitmapInfoHeader> read_dib_header(std::span<const std::uint8_t> dib);

// The bitmap as a packed 24-bit DIB. Compression 3 (bit fields) is refused;
// any other gives plain RGB rows. Null for an empty image; header (when
// given) receives the DIB's header.
std::optional<PackedDib> DdbToDib(const Image& bitmap, std::uint32_t compression,
                                  BitmapInfoHeader* header = nullptr);

// The colour-table entries of the DIB's header: a non-zero colours-used
// field of a 40-byte header, else 2, 16 or 256 for 1, 4 or 8 bits per pixel
// (either header form), else 0. 0 for data too short to hold a header.
int DibColorCount(std::span<const std::uint8_t> dib);
// That count times 4 after a 40-byte header, times 3 after a core header.
int DibPaletteSize(std::span<const std::uint8_t> dib);

// The DIB behind a BMP file header, written to the open file. False, with
// the reason, for a header other than 40 bytes, pixel data the DIB does not
// hold, or a failed write (the system's text). The image-size field is set
// from the rows (kept for run-length encoded DIBs), as written.
bool WriteDibToFile(std::FILE* file, PackedDib& dib, std::string* error = nullptr);
// The same into a file at path, written beside it and renamed over it once
// whole: a failed write leaves an existing file as it was.
bool WriteDibToBmpFile(const std::filesystem::path& path, PackedDib& dib, std::string* error = nullptr);

// A baseline JPEG of the DIB at quality 0..100, written beside file_name and
// renamed over it once whole. False, with error set, when it was not:
// "Invalid input data" (no DIB, a quality outside 0..100, no file name),
// "Cannot open " + the name and the system's reason, libjpeg's own message,
// or a conversion error of DibToRgbRows; nothing is left behind. Without an
// error text to fill, false at once.
bool WriteDibToJpeg(std::span<const std::uint8_t> dib, int quality, const std::filesystem::path& file_name,
                    std::string* error);

// Every pixel of the DIB as red, green, blue bytes, top row first: rows[i]
// receives DIB row height - 1 - i. Bit counts 1, 4, 8 (through the colour
// table of DibColorCount entries), 16 (5-5-5), 24 and 32. False with
// "Invalid bitmap bit count" for another count, "Invalid input data" for no
// DIB, a row length below 3 x width, too few rows, or data shorter than
// its header says.
bool DibToRgbRows(std::span<const std::uint8_t> dib, std::size_t row_length, std::span<std::uint8_t* const> rows,
                  std::string* error = nullptr);

struct Rgb {
    std::uint8_t red = 0, green = 0, blue = 0;
    friend bool operator==(const Rgb&, const Rgb&) = default;
};
// A 5-5-5 pixel (bits 10-14 red, 5-9 green, 0-4 blue): each value v becomes
// 0 for 0, 16 for 1, 8v + 8 for 2..30 and 255 for 31.
Rgb Rgb555ToRgb(std::uint16_t pixel);

// Bytes saved to path through a temporary file in the same folder, synced
// and renamed over it: a failed write leaves an existing file as it was and
// no temporary file. A path that names something other than a regular file
// (a folder, a device) is refused. error: the path and the system's reason.
bool write_file_replacing(const std::filesystem::path& path, std::span<const std::uint8_t> bytes,
                          std::string* error = nullptr);

}  // namespace plat
