#include "plat/image_export.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "plat/picture_loader.h"
#include "platform/testing/file_call_faults.h"
#include "platform/testing/temp_folder.h"

namespace plat {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

std::uint32_t u32(const Bytes& b, std::size_t at) {
    return std::uint32_t(b[at]) | (std::uint32_t(b[at + 1]) << 8) | (std::uint32_t(b[at + 2]) << 16) |
           (std::uint32_t(b[at + 3]) << 24);
}

void put32(Bytes& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + std::size_t(i)] = std::uint8_t(v >> (8 * i));
}

// A packed DIB of 40-byte header, the table's entries (0x00RRGGBB each,
// written blue, green, red, 0) and the rows given bottom row first.
Bytes make_dib(int bits, int width, int height, const std::vector<std::uint32_t>& table, const Bytes& pixels,
               std::uint32_t colours_used = 0) {
    Bytes dib(40, 0);
    put32(dib, 0, 40);
    put32(dib, 4, std::uint32_t(width));
    put32(dib, 8, std::uint32_t(height));
    dib[12] = 1;
    dib[14] = std::uint8_t(bits);
    put32(dib, 32, colours_used);
    for (const std::uint32_t c : table) dib.insert(dib.end(), {std::uint8_t(c), std::uint8_t(c >> 8), std::uint8_t(c >> 16), 0});
    dib.insert(dib.end(), pixels.begin(), pixels.end());
    return dib;
}

// The converted pixels, one row of width x 3 bytes after another.
Bytes rgb_rows(const Bytes& dib, int width, int height, std::string* error = nullptr) {
    Bytes out(std::size_t(width) * 3 * std::size_t(height), 0xEE);
    std::vector<std::uint8_t*> rows;
    for (int i = 0; i < height; ++i) rows.push_back(out.data() + std::size_t(i) * std::size_t(width) * 3);
    std::string why;
    if (!DibToRgbRows(dib, std::size_t(width) * 3, rows, &why)) {
        if (error) *error = why;
        return {};
    }
    return out;
}

Bytes read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

// What an independent reader sees in a JPEG file: its frame marker and size.
struct JpegFrame {
    int marker = 0;
    int width = 0, height = 0, components = 0;
};
JpegFrame read_frame(const Bytes& b) {
    JpegFrame f;
    if (b.size() < 4 || b[0] != 0xFF || b[1] != 0xD8) return f;
    std::size_t at = 2;
    while (at + 9 < b.size() && b[at] == 0xFF) {
        const int marker = b[at + 1];
        const std::size_t length = std::size_t(b[at + 2] << 8 | b[at + 3]);
        if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC) {
            f.marker = marker;
            f.height = b[at + 5] << 8 | b[at + 6];
            f.width = b[at + 7] << 8 | b[at + 8];
            f.components = b[at + 9];
            return f;
        }
        at += 2 + length;
    }
    return f;
}

TEST(ImageExport, DibOfABitmapHoldsItsPixelsBottomUpInPaddedRows) {
    Image image(1, 2, rgb(10, 20, 30));
    image.set_pixel(0, 1, rgb(200, 100, 50));
    BitmapInfoHeader header;
    const std::optional<PackedDib> dib = DdbToDib(image, BI_RGB, &header);
    ASSERT_TRUE(dib);
    EXPECT_EQ(header.width, 1);
    EXPECT_EQ(header.height, 2);
    EXPECT_EQ(header.bit_count, 24);
    // Width 1: 3 pixel bytes and one of padding per row.
    EXPECT_EQ(header.size_image, 8u);
    ASSERT_EQ(dib->size(), 48u);
    EXPECT_EQ(u32(*dib, 0), 40u);
    const Bytes rows(dib->begin() + 40, dib->end());
    EXPECT_EQ(rows, (Bytes{50, 100, 200, 0, 30, 20, 10, 0})) << "the bottom row first, blue green red";
    EXPECT_FALSE(DdbToDib(image, BI_BITFIELDS)) << "bit fields are refused";
    EXPECT_FALSE(DdbToDib(Image(), BI_RGB));
}

TEST(ImageExport, BmpFileStartsItsPixelsBehindTheHeadersAndLoadsBack) {
    TempFolder folder;
    Image image(1, 3, rgb(255, 255, 255));
    image.set_pixel(0, 0, rgb(255, 0, 0));
    std::optional<PackedDib> dib = DdbToDib(image, BI_RGB);
    ASSERT_TRUE(dib);
    const fs::path path = folder / "one.bmp";
    std::string error;
    ASSERT_TRUE(WriteDibToBmpFile(path, *dib, &error)) << error;
    const Bytes file = read_file(path);
    ASSERT_GE(file.size(), 54u);
    EXPECT_EQ(file[0], 'B');
    EXPECT_EQ(file[1], 'M');
    EXPECT_EQ(u32(file, 2), 54u + 12u);
    EXPECT_EQ(u32(file, 10), 54u) << "the pixels follow the two headers";
    EXPECT_EQ(file.size(), 66u);
    const std::optional<Image> back = load_bitmap_file(path, &error);
    ASSERT_TRUE(back) << error;
    EXPECT_TRUE(back->same_pixels(image));

    PackedDib core(12, 0);
    core[0] = 12;
    EXPECT_FALSE(WriteDibToBmpFile(folder / "core.bmp", core, &error)) << "only 40-byte headers are written";
    EXPECT_FALSE(fs::exists(folder / "core.bmp"));
}

TEST(ImageExport, ColourTablesFollowTheBitCountUnlessTheHeaderCountsFewer) {
    struct Case {
        const char* name;
        std::uint32_t header_size;
        int bits;
        std::uint32_t used;
        int count, bytes;
    };
    const Case cases[] = {
        {"1 bit", 40, 1, 0, 2, 8},      {"4 bits", 40, 4, 0, 16, 64},   {"8 bits", 40, 8, 0, 256, 1024},
        {"24 bits", 40, 24, 0, 0, 0},   {"8 bits, 3 used", 40, 8, 3, 3, 12},
        {"core, 4 bits", 12, 4, 0, 16, 48}, {"core, 8 bits", 12, 8, 0, 256, 768},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes dib(40, 0);
        put32(dib, 0, c.header_size);
        dib[c.header_size == 40 ? 14 : 10] = std::uint8_t(c.bits);
        if (c.header_size == 40) put32(dib, 32, c.used);
        EXPECT_EQ(DibColorCount(dib), c.count);
        EXPECT_EQ(DibPaletteSize(dib), c.bytes);
    }
    EXPECT_EQ(DibColorCount(Bytes{40, 0}), 0) << "too short for a header";
}

TEST(ImageExport, RgbRowsComeTopDownFromEveryBitCount) {
    struct Case {
        const char* name;
        Bytes dib;
        int width, height;
        Bytes expected;  // top row first
    };
    const std::vector<std::uint32_t> two = {0x000000, 0xFFFFFF};
    std::vector<std::uint32_t> sixteen(16, 0);
    sixteen[1] = 0x010203;
    sixteen[2] = 0x0A0B0C;
    const Case cases[] = {
        // Rows bottom first: the top row 1 0 1 (white black white), the bottom 0 1 0.
        {"1 bit, most significant bit first", make_dib(1, 3, 2, two, {0x40, 0, 0, 0, 0xA0, 0, 0, 0}), 3, 2,
         {255, 255, 255, 0, 0, 0, 255, 255, 255, 0, 0, 0, 255, 255, 255, 0, 0, 0}},
        {"4 bits, high nibble first", make_dib(4, 2, 1, sixteen, {0x12, 0, 0, 0}), 2, 1, {1, 2, 3, 10, 11, 12}},
        {"8 bits, a table of 3 entries", make_dib(8, 2, 1, {0x112233, 0x445566, 0x778899}, {2, 0, 0, 0}, 3), 2, 1,
         {0x77, 0x88, 0x99, 0x11, 0x22, 0x33}},
        // Odd width: two bytes a pixel and two of padding.
        {"16 bits, odd width", make_dib(16, 1, 2, {}, {0x01, 0x00, 0, 0, 0xFF, 0x7F, 0, 0}), 1, 2,
         {255, 255, 255, 0, 0, 16}},
        {"24 bits", make_dib(24, 1, 1, {}, {1, 2, 3, 0}), 1, 1, {3, 2, 1}},
        {"32 bits", make_dib(32, 1, 1, {}, {1, 2, 3, 99}), 1, 1, {3, 2, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        EXPECT_EQ(rgb_rows(c.dib, c.width, c.height, &error), c.expected) << error;
    }
}

TEST(ImageExport, RgbRowsRefuseWhatCannotBeRead) {
    struct Case {
        const char* name;
        Bytes dib;
        std::size_t row_length;
        const char* message;
    };
    const Case cases[] = {
        {"2 bits a pixel", make_dib(2, 1, 1, {}, {0, 0, 0, 0}), 3, "Invalid bitmap bit count"},
        {"no DIB", {}, 3, "Invalid input data"},
        {"no row length", make_dib(24, 1, 1, {}, {0, 0, 0, 0}), 0, "Invalid input data"},
        {"rows shorter than the pixels", make_dib(24, 2, 1, {}, {0, 0, 0, 0, 0, 0, 0, 0}), 3, "Invalid input data"},
        {"pixels missing", make_dib(24, 4, 4, {}, {0, 0, 0, 0}), 12, "Invalid input data"},
        {"0 bits a pixel", make_dib(0, 1, 1, {}, {0, 0, 0, 0}), 3, "Invalid bitmap bit count"},
        {"64 bits a pixel", make_dib(64, 1, 1, {}, Bytes(8, 0)), 3, "Invalid bitmap bit count"},
        {"no width", make_dib(24, 0, 1, {}, {0, 0, 0, 0}), 3, "Invalid input data"},
        {"a negative width", make_dib(24, -1, 1, {}, {0, 0, 0, 0}), 3, "Invalid input data"},
        {"no height", make_dib(24, 1, 0, {}, {0, 0, 0, 0}), 3, "Invalid input data"},
        {"a core header", {12, 0, 0, 0, 1, 0, 1, 0, 1, 0, 24, 0, 0, 0, 0, 0}, 3, "Invalid input data"},
        {"a 20-byte header", Bytes{20, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 24, 0, 0, 0, 0, 0}, 3,
         "Invalid input data"},
        {"a table longer than the block", make_dib(8, 1, 1, {}, {0, 0, 0, 0}, 0x40000000u), 3, "Invalid input data"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes out(64, 0);
        std::vector<std::uint8_t*> rows(4, out.data());
        std::string error;
        EXPECT_FALSE(DibToRgbRows(c.dib, c.row_length, rows, &error));
        EXPECT_EQ(error, c.message);
    }
}

TEST(ImageExport, FiveBitValuesSpreadOverTheWholeByte) {
    struct Case {
        std::uint16_t pixel;
        Rgb rgb;
    };
    const Case cases[] = {
        {0x0000, {0, 0, 0}},     {0x0001, {0, 0, 16}},      {0x7FFF, {255, 255, 255}},
        {0x0002, {0, 0, 24}},    {0x001E, {0, 0, 248}},     {0x7C00, {255, 0, 0}},
        {0x03E0, {0, 255, 0}},   {0x8000, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pixel);
        EXPECT_EQ(Rgb555ToRgb(c.pixel), c.rgb);
    }
}

TEST(ImageExport, JpegIsBaselineAtTheBitmapsSizeAndLoadsBack) {
    TempFolder folder;
    Image image(33, 17, rgb(255, 255, 255));
    image.fill_rect({0, 0, 16, 17}, rgb(200, 30, 30));
    const std::optional<PackedDib> dib = DdbToDib(image, BI_RGB);
    ASSERT_TRUE(dib);
    const fs::path path = folder / "view.JPG";
    std::string error;
    ASSERT_TRUE(WriteDibToJpeg(*dib, 100, path, &error)) << error;
    EXPECT_TRUE(error.empty());
    const JpegFrame frame = read_frame(read_file(path));
    EXPECT_EQ(frame.marker, 0xC0) << "baseline";
    EXPECT_EQ(frame.width, 33);
    EXPECT_EQ(frame.height, 17);
    EXPECT_EQ(frame.components, 3);
    const std::optional<Picture> back = load_picture(path, &error);
    ASSERT_TRUE(back) << error;
    ASSERT_EQ(back->width(), 33);
    const Colour left = back->image().pixel(4, 8), right = back->image().pixel(28, 8);
    EXPECT_NEAR(int(left & 0xFF), 200, 6);
    EXPECT_NEAR(int((left >> 16) & 0xFF), 30, 6);
    EXPECT_GT(int(right & 0xFF) + int((right >> 8) & 0xFF), 500) << "white stays white";
    std::size_t files = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(folder.path())) ++files;
    EXPECT_EQ(files, 1u) << "no temporary file stays";
}

TEST(ImageExport, JpegRefusesBadInputAndKeepsTheOldFile) {
    TempFolder folder;
    const std::optional<PackedDib> dib = DdbToDib(Image(4, 4), BI_RGB);
    ASSERT_TRUE(dib);
    const fs::path old = folder / "old.jpg";
    std::ofstream(old) << "old";
    fs::create_directory(folder / "a folder.jpg");
    struct Case {
        const char* name;
        Bytes dib;
        int quality;
        fs::path path;
        std::string message;  // its start
    };
    const Case cases[] = {
        {"quality 101", *dib, 101, old, "Invalid input data"},
        {"quality -1", *dib, -1, old, "Invalid input data"},
        {"no DIB", {}, 100, old, "Invalid input data"},
        {"no name", *dib, 100, fs::path(), "Invalid input data"},
        {"a missing folder", *dib, 100, folder / "missing" / "x.jpg",
         "Cannot open " + (folder / "missing" / "x.jpg").string() + ": No such file or directory"},
        {"a folder", *dib, 100, folder / "a folder.jpg", "Cannot open " + (folder / "a folder.jpg").string()},
        {"a device", *dib, 100, "/dev/full", "Cannot open /dev/full: it is not a regular file"},
        {"2 bits a pixel", make_dib(2, 4, 4, {}, Bytes(16, 0)), 100, old, "Invalid bitmap bit count"},
        {"70000 pixels wide", make_dib(24, 70000, 1, {}, Bytes(210000, 0)), 100, old,
         "A JPEG image can be at most 65500 pixels wide and high."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error = "stale";
        EXPECT_FALSE(WriteDibToJpeg(c.dib, c.quality, c.path, &error));
        EXPECT_EQ(error.substr(0, c.message.size()), c.message);
    }
    EXPECT_FALSE(WriteDibToJpeg(*dib, 100, old, nullptr)) << "without an error text";

    // The disk fills up while the file is written.
    {
        fake::FileCallFaults faults(folder.path());
        faults.fail(fake::FileCall::sync, 0, ENOSPC);
        std::string error;
        EXPECT_FALSE(WriteDibToJpeg(*dib, 90, old, &error));
        EXPECT_EQ(error, old.string() + ": No space left on device");
    }
    EXPECT_EQ(read_file(old), (Bytes{'o', 'l', 'd'}));
    std::size_t files = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(folder.path())) ++files;
    EXPECT_EQ(files, 2u) << "the old file and the folder, no temporary file";
}

// A fatal error inside libjpeg (here its write to a file that may grow no
// further) comes back as the library's message: the program goes on, the
// compression is abandoned and nothing is left behind.
TEST(ImageExport, JpegLibraryErrorsComeBackAsTheirMessage) {
    TempFolder folder;
    Image noise(300, 300);
    std::uint32_t seed = 12345;
    for (int y = 0; y < 300; ++y)
        for (int x = 0; x < 300; ++x) {
            seed = seed * 1103515245u + 12345u;
            noise.set_pixel(x, y, Colour(seed >> 8) & 0xFFFFFF);
        }
    const std::optional<PackedDib> dib = DdbToDib(noise, BI_RGB);
    ASSERT_TRUE(dib);
    const fs::path path = folder / "noise.jpg";
    std::string error;
    bool written = true;
    {
        const auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit old_limit{};
        ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old_limit), 0);
        rlimit small = old_limit;
        small.rlim_cur = 8192;
        ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
        written = WriteDibToJpeg(*dib, 100, path, &error);
        ::setrlimit(RLIMIT_FSIZE, &old_limit);
        std::signal(SIGXFSZ, old_handler);
    }
    EXPECT_FALSE(written);
    EXPECT_EQ(error, "Output file write error --- out of disk space?");
    EXPECT_TRUE(fs::is_empty(folder.path())) << "no half-written file";
    EXPECT_TRUE(WriteDibToJpeg(*dib, 100, path, &error)) << "and the next export works: " << error;
}

TEST(ImageExport, SizesBeyondTheCapsAreRefusedWithTheCaps) {
    struct Case {
        std::int64_t width, height;
        bool allowed;
    };
    const Case cases[] = {
        {1600, 1200, true}, {30000, 4000, true},   {30001, 10, false},     {10, 30001, false},
        {12000, 10000, true}, {12000, 10001, false}, {100000, 100000, false}, {0, 10, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        std::string error;
        EXPECT_EQ(export_size_allowed(c.width, c.height, &error), c.allowed);
        if (!c.allowed)
            EXPECT_EQ(error, "An image of " + std::to_string(c.width) + " x " + std::to_string(c.height) +
                                 " pixels cannot be exported: at most 30000 pixels a side and 120,000,000 pixels in "
                                 "all.");
    }
}

}  // namespace
}  // namespace plat
