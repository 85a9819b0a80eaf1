#include "plat/picture_loader.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "plat/gdi.h"

namespace {

using plat::Colour;
using plat::Picture;
using plat::PictureFormat;
using plat::rgb;

const std::filesystem::path pictures = std::filesystem::path(QUARVEL_TEST_DATA) / "pictures";

std::vector<std::uint8_t> bytes_of(const std::string& name) {
    std::ifstream in(pictures / name, std::ios::binary);
    EXPECT_TRUE(in) << name;
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void put32(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + std::size_t(i)] = std::uint8_t(v >> (8 * i));
}
void put16(std::vector<std::uint8_t>& b, std::size_t at, std::uint16_t v) {
    b[at] = std::uint8_t(v);
    b[at + 1] = std::uint8_t(v >> 8);
}

::testing::AssertionResult near_colour(Colour actual, Colour expected, int tolerance) {
    const int dr = std::abs(int(plat::red_of(actual)) - int(plat::red_of(expected)));
    const int dg = std::abs(int(plat::green_of(actual)) - int(plat::green_of(expected)));
    const int db = std::abs(int(plat::blue_of(actual)) - int(plat::blue_of(expected)));
    if (std::max({dr, dg, db}) <= tolerance) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "colour (" << plat::red_of(actual) << ", " << plat::green_of(actual) << ", "
                                         << plat::blue_of(actual) << "), expected (" << plat::red_of(expected) << ", "
                                         << plat::green_of(expected) << ", " << plat::blue_of(expected) << ") within "
                                         << tolerance;
}

const Colour red = rgb(255, 0, 0), green = rgb(0, 192, 0), blue = rgb(0, 0, 255), yellow = rgb(255, 255, 0);
const Colour black = rgb(0, 0, 0), white = rgb(255, 255, 255), grey = rgb(128, 128, 128);

// The fixtures are 32 x 16: red, green / blue, yellow quadrants (the 1-bit
// one black in the upper left, white elsewhere; the grey one in their greys).
TEST(PictureLoader, ShowsEachRegionInItsColour) {
    struct Case {
        const char* file;
        PictureFormat format;
        Colour upper_left, upper_right, lower_left, lower_right;
        int tolerance;
    };
    const Case cases[] = {
        {"two_1bit.bmp", PictureFormat::bmp, black, white, white, white, 0},
        {"quad_4bit.bmp", PictureFormat::bmp, red, green, blue, yellow, 8},
        {"quad_8bit.bmp", PictureFormat::bmp, red, green, blue, yellow, 0},
        {"quad_8bit_topdown.bmp", PictureFormat::bmp, red, green, blue, yellow, 0},
        {"quad_16bit_565.bmp", PictureFormat::bmp, red, green, blue, yellow, 4},
        {"quad_24bit.bmp", PictureFormat::bmp, red, green, blue, yellow, 0},
        {"quad_24bit_topdown.bmp", PictureFormat::bmp, red, green, blue, yellow, 0},
        {"quad_32bit_rgb.bmp", PictureFormat::bmp, red, green, blue, yellow, 0},
        {"quad_32bit_v5.bmp", PictureFormat::bmp, red, green, blue, yellow, 0},
        {"quad_core.bmp", PictureFormat::bmp, red, green, blue, yellow, 0},
        {"quad_rle4.bmp", PictureFormat::bmp, red, green, blue, yellow, 0},
        {"quad_rle8.bmp", PictureFormat::bmp, red, green, blue, yellow, 0},
        {"quad_baseline.jpg", PictureFormat::jpeg, red, green, blue, yellow, 12},
        {"quad_progressive.jpg", PictureFormat::jpeg, red, green, blue, yellow, 12},
        {"quad_interlaced.gif", PictureFormat::gif, red, green, blue, yellow, 0},
        {"quad_cmyk.jpg", PictureFormat::jpeg, red, green, blue, yellow, 12},
        {"quad_gray.jpg", PictureFormat::jpeg, rgb(54, 54, 54), rgb(137, 137, 137), rgb(18, 18, 18), rgb(237, 237, 237),
         6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        std::string error;
        const auto picture = plat::load_picture(pictures / c.file, &error);
        ASSERT_TRUE(picture) << error;
        EXPECT_EQ(picture->format(), c.format);
        EXPECT_EQ(picture->width(), 32);
        EXPECT_EQ(picture->height(), 16);
        EXPECT_FALSE(picture->has_transparency());
        const plat::Image& image = picture->image();
        // Centres of the regions and a pixel at each outer corner.
        EXPECT_TRUE(near_colour(image.pixel(8, 4), c.upper_left, c.tolerance));
        EXPECT_TRUE(near_colour(image.pixel(0, 0), c.upper_left, c.tolerance));
        EXPECT_TRUE(near_colour(image.pixel(24, 4), c.upper_right, c.tolerance));
        EXPECT_TRUE(near_colour(image.pixel(31, 0), c.upper_right, c.tolerance));
        EXPECT_TRUE(near_colour(image.pixel(8, 12), c.lower_left, c.tolerance));
        EXPECT_TRUE(near_colour(image.pixel(0, 15), c.lower_left, c.tolerance));
        EXPECT_TRUE(near_colour(image.pixel(24, 12), c.lower_right, c.tolerance));
        EXPECT_TRUE(near_colour(image.pixel(31, 15), c.lower_right, c.tolerance));
    }
}

TEST(PictureLoader, GifTransparentColourShowsWhiteAndIsMasked) {
    std::string error;
    const auto picture = plat::load_picture(pictures / "quad_transparent.gif", &error);
    ASSERT_TRUE(picture) << error;
    ASSERT_TRUE(picture->has_transparency());
    // The upper-left 4 x 4 pixels carry the transparent colour.
    for (const auto& [x, y] : {std::pair{0, 0}, std::pair{3, 3}}) {
        EXPECT_TRUE(picture->is_transparent(x, y));
        EXPECT_EQ(picture->image().pixel(x, y), white);
    }
    for (const auto& [x, y] : {std::pair{4, 0}, std::pair{0, 4}, std::pair{24, 12}})
        EXPECT_FALSE(picture->is_transparent(x, y));
    EXPECT_EQ(picture->image().pixel(8, 4), red);
    EXPECT_EQ(picture->image().pixel(24, 12), yellow);
    EXPECT_FALSE(picture->is_transparent(-1, 0));
}

TEST(PictureLoader, GifImageSitsOnItsLogicalScreen) {
    // A 32 x 16 image at (4, 2) of a 40 x 20 screen.
    std::string error;
    const auto picture = plat::load_picture(pictures / "quad_offset.gif", &error);
    ASSERT_TRUE(picture) << error;
    EXPECT_EQ(picture->width(), 40);
    EXPECT_EQ(picture->height(), 20);
    EXPECT_TRUE(picture->is_transparent(0, 0));
    EXPECT_TRUE(picture->is_transparent(39, 19));
    EXPECT_FALSE(picture->is_transparent(4, 2));
    EXPECT_EQ(picture->image().pixel(4, 2), red);
    EXPECT_EQ(picture->image().pixel(4 + 24, 2 + 12), yellow);
}

TEST(PictureLoader, RecognisesTheFormatByContentNotName) {
    const auto bytes = bytes_of("quad_baseline.jpg");
    const auto picture = plat::load_picture(bytes, nullptr, "renamed.gif");
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->format(), PictureFormat::jpeg);

    std::string error;
    EXPECT_FALSE(plat::load_bitmap_file(pictures / "quad_baseline.jpg", &error));
    EXPECT_NE(error.find("not a BMP file"), std::string::npos) << error;
    const auto bitmap = plat::load_bitmap_file(pictures / "quad_rle8.bmp", &error);
    ASSERT_TRUE(bitmap) << error;
    EXPECT_EQ(bitmap->pixel(24, 12), yellow);
}

std::string load_error(const std::vector<std::uint8_t>& bytes) {
    std::string error;
    EXPECT_FALSE(plat::load_picture(bytes, &error, "pic"));
    return error;
}

TEST(PictureLoader, DamagedBmpSaysWhatAndWhere) {
    const auto good24 = bytes_of("quad_24bit.bmp");
    const auto good8 = bytes_of("quad_8bit.bmp");
    const auto rle8 = bytes_of("quad_rle8.bmp");
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        const char* message;
    };
    auto with = [](std::vector<std::uint8_t> b, auto change) {
        change(b);
        return b;
    };
    const Case cases[] = {
        {"empty", {}, "pic: the file is empty"},
        {"text", {'h', 'e', 'l', 'l', 'o'}, "pic: not a BMP, JPEG or GIF picture"},
        {"only the magic", {'B', 'M', 0, 0}, "pic: the file is 4 bytes, too short for a BMP header"},
        {"header size", with(good24, [](auto& b) { put32(b, 14, 20); }),
         "pic: unsupported BMP info header of 20 bytes at byte 14 (expected 12, 40, 52, 56, 108 or 124)"},
        {"cut in the header", std::vector<std::uint8_t>(good24.begin(), good24.begin() + 30),
         "pic: the file ends inside the BMP info header (16 of 40 bytes)"},
        {"no width", with(good24, [](auto& b) { put32(b, 18, 0); }), "pic: the BMP image has no pixels (0 x 16)"},
        {"too wide", with(good24, [](auto& b) { put32(b, 18, 40000); }),
         "pic: the BMP image is 40000 x 16 pixels; at most 30000 pixels a side and 120000000 pixels in all are loaded"},
        {"too many pixels", with(good24, [](auto& b) { put32(b, 18, 20000), put32(b, 22, 20000); }),
         "pic: the BMP image is 20000 x 20000 pixels; at most 30000 pixels a side and 120000000 pixels in all are "
         "loaded"},
        {"most negative height", with(good24, [](auto& b) { put32(b, 22, 0x80000000u); }),
         "pic: the BMP image is 32 x 2147483648 pixels; at most 30000 pixels a side and 120000000 pixels in all are "
         "loaded"},
        {"bit count", with(good24, [](auto& b) { put16(b, 28, 7); }),
         "pic: unsupported bit count 7 at byte 28 (expected 1, 4, 8, 16, 24 or 32)"},
        {"palette too large", with(good8, [](auto& b) { put32(b, 46, 300); }),
         "pic: the palette has 300 colours at byte 46; a 8-bit picture has at most 256"},
        {"offset past the end", with(good24, [](auto& b) { put32(b, 10, 99999); }),
         "pic: the pixel data offset 99999 at byte 10 lies beyond the end of the file (1590 bytes)"},
        {"offset in the headers", with(good24, [](auto& b) { put32(b, 10, 20); }),
         "pic: the pixel data offset 20 at byte 10 lies inside the headers, which end at byte 54"},
        {"pixels cut", std::vector<std::uint8_t>(good24.begin(), good24.begin() + 1000),
         "pic: the pixel data is truncated: 946 bytes at byte 54, expected 1536 (9 of 16 rows)"},
        {"JPEG inside", with(good24, [](auto& b) { put32(b, 30, 4); }),
         "pic: JPEG-compressed BMP files are not supported at byte 30"},
        {"unknown compression", with(good24, [](auto& b) { put32(b, 30, 9); }),
         "pic: unknown BMP compression 9 at byte 30 (expected 0 to 3)"},
        {"RLE8 with 24 bits", with(good24, [](auto& b) { put32(b, 30, 1); }),
         "pic: RLE8 compression with a bit count of 24 at byte 30"},
        {"RLE top-down", with(rle8, [](auto& b) { put32(b, 22, std::uint32_t(-16)); }),
         "pic: a run-length compressed BMP cannot be top-down at byte 22"},
        {"RLE cut", std::vector<std::uint8_t>(rle8.begin(), rle8.begin() + 1100),
         "pic: the run-length pixel data ends at byte 1100 in stored row 4 of 16, before its end-of-bitmap mark"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(load_error(c.bytes), c.message);
    }
}

TEST(PictureLoader, DamagedJpegAndGifSayWhatAndWhere) {
    const auto jpeg = bytes_of("quad_baseline.jpg");
    const auto progressive = bytes_of("quad_progressive.jpg");
    const auto gif = bytes_of("quad_interlaced.gif");
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        const char* starts_with;
    };
    std::vector<std::uint8_t> bad_marker = jpeg;
    // The frame header's sample precision.
    bad_marker[158 + 4] = 9;
    std::vector<std::uint8_t> huge_screen = gif;
    put16(huge_screen, 6, 65000), put16(huge_screen, 8, 65000);
    const std::vector<std::uint8_t> no_image = {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0, 0, 0, ';'};
    const Case cases[] = {
        {"JPEG cut in the pixels", std::vector<std::uint8_t>(jpeg.begin(), jpeg.end() - 20),
         "pic: the JPEG data is corrupt or truncated at byte "},
        {"progressive JPEG cut", std::vector<std::uint8_t>(progressive.begin(), progressive.end() - 100),
         "pic: the JPEG data is corrupt or truncated at byte "},
        {"JPEG precision", bad_marker,
         "pic: the JPEG header is damaged at byte 287: Unsupported JPEG data precision 9"},
        {"JPEG only its start", {0xFF, 0xD8, 0xFF}, "pic: the JPEG header is damaged at byte "},
        {"GIF cut in the pixels", std::vector<std::uint8_t>(gif.begin(), gif.end() - 40),
         "pic: the GIF image data is damaged or truncated in row "},
        {"GIF cut in the header", std::vector<std::uint8_t>(gif.begin(), gif.begin() + 8),
         "pic: the GIF header is damaged at byte 8: "},
        {"GIF too large", huge_screen, "pic: the GIF image is 65000 x 65000 pixels; at most 30000"},
        {"GIF without an image", no_image, "pic: the GIF file holds no image at byte 14"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string error = load_error(c.bytes);
        EXPECT_EQ(error.substr(0, std::strlen(c.starts_with)), c.starts_with) << error;
    }
}

// Every shortened copy of every fixture loads or is refused with a message;
// none crashes, hangs or runs over its buffer.
TEST(PictureLoader, EveryTruncatedCopyIsRefusedOrLoads) {
    for (const auto& entry : std::filesystem::directory_iterator(pictures)) {
        const std::string name = entry.path().filename().string();
        SCOPED_TRACE(name);
        const auto bytes = bytes_of(name);
        for (std::size_t n = 0; n < bytes.size(); ++n) {
            const std::vector<std::uint8_t> cut(bytes.begin(), bytes.begin() + std::ptrdiff_t(n));
            std::string error;
            const auto picture = plat::load_picture(cut, &error, "cut");
            if (picture) {
                // Only a missing trailer may go unnoticed.
                EXPECT_GE(n + 4, bytes.size()) << "loaded with " << n << " of " << bytes.size() << " bytes";
            } else {
                EXPECT_EQ(error.rfind("cut: ", 0), 0u) << error;
            }
        }
    }
}

// Random damage to headers and pixel data: loaded or refused, never a crash.
TEST(PictureLoader, DamagedBytesAreRefusedOrLoadSafely) {
    std::mt19937 random(20240611);
    for (const auto& entry : std::filesystem::directory_iterator(pictures)) {
        const std::string name = entry.path().filename().string();
        SCOPED_TRACE(name);
        const auto bytes = bytes_of(name);
        for (int copy = 0; copy < 300; ++copy) {
            auto damaged = bytes;
            const int changes = 1 + int(random() % 4);
            for (int i = 0; i < changes; ++i) {
                // Mostly the first 64 bytes, where the headers are.
                const std::size_t span = (random() % 2) ? std::min<std::size_t>(64, bytes.size()) : bytes.size();
                damaged[random() % span] = std::uint8_t(random());
            }
            std::string error;
            if (!plat::load_picture(damaged, &error, "damaged")) {
                EXPECT_EQ(error.rfind("damaged: ", 0), 0u) << error;
            }
        }
    }
}

TEST(PictureLoader, MissingFileGivesTheSystemsReason) {
    std::string error;
    EXPECT_FALSE(plat::load_picture(pictures / "no_such_picture.bmp", &error));
    EXPECT_EQ(error, (pictures / "no_such_picture.bmp").string() + ": No such file or directory");
}

// A file above the cap is refused by its size, before its bytes are read
// into memory.
TEST(PictureLoader, AFileAboveTheCapIsRefusedUnread) {
    const std::filesystem::path giant =
        std::filesystem::temp_directory_path() / ("giant_picture_" + std::to_string(::getpid()) + ".bmp");
    std::ofstream(giant) << "BM";
    std::filesystem::resize_file(giant, plat::max_picture_file_bytes + 1);
    rusage before{};
    ::getrusage(RUSAGE_SELF, &before);
    std::string picture_error, bitmap_error;
    EXPECT_FALSE(plat::load_picture(giant, &picture_error));
    EXPECT_FALSE(plat::load_bitmap_file(giant, &bitmap_error));
    rusage after{};
    ::getrusage(RUSAGE_SELF, &after);
    std::filesystem::remove(giant);
    const std::string expected = giant.string() + ": the file is larger than 1073741824 bytes";
    EXPECT_EQ(picture_error, expected);
    EXPECT_EQ(bitmap_error, expected);
    // Kilobytes: far less than the gigabyte a read would have taken.
    EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 100 * 1024);
}

TEST(PictureRender, StretchesOverTheDestinationUpright) {
    const auto picture = plat::load_picture(pictures / "quad_24bit.bmp");
    ASSERT_TRUE(picture);
    plat::Image canvas(100, 60, grey);
    plat::CairoDc dc(canvas);
    picture->render(dc, {10, 10, 74, 42});  // twice the size
    EXPECT_EQ(canvas.pixel(10, 10), red);
    EXPECT_EQ(canvas.pixel(41, 25), red);
    EXPECT_EQ(canvas.pixel(42, 10), green);
    EXPECT_EQ(canvas.pixel(10, 26), blue);
    EXPECT_EQ(canvas.pixel(73, 41), yellow);
    for (const auto& [x, y] : {std::pair{9, 10}, std::pair{10, 9}, std::pair{74, 41}, std::pair{73, 42}})
        EXPECT_EQ(canvas.pixel(x, y), grey) << x << ", " << y;
}

TEST(PictureRender, LeavesTransparentPixelsAndEmptyDestinationsAlone) {
    const auto picture = plat::load_picture(pictures / "quad_transparent.gif");
    ASSERT_TRUE(picture);
    plat::Image canvas(80, 40, grey);
    plat::CairoDc dc(canvas);
    picture->render(dc, {0, 0, 64, 32});
    EXPECT_EQ(canvas.pixel(0, 0), grey);
    EXPECT_EQ(canvas.pixel(7, 7), grey);
    EXPECT_EQ(canvas.pixel(8, 0), red);
    EXPECT_EQ(canvas.pixel(0, 8), red);
    EXPECT_EQ(canvas.pixel(63, 31), yellow);

    plat::Image untouched(80, 40, grey);
    plat::CairoDc dc2(untouched);
    picture->render(dc2, {10, 10, 10, 30});
    picture->render(dc2, {50, 10, 20, 30});
    EXPECT_TRUE(untouched.same_pixels(plat::Image(80, 40, grey)));
}

TEST(PictureRender, AFarZoomDrawsOnlyWhatTheClipShows) {
    const auto picture = plat::load_picture(pictures / "quad_24bit.bmp");
    ASSERT_TRUE(picture);
    plat::Image canvas(40, 40, grey);
    plat::CairoDc dc(canvas);
    // 3.2 million pixels wide: only the canvas is stretched.
    picture->render(dc, {-1'600'000, -800'000, 1'600'000, 800'000});
    // The canvas lies at the picture's centre, where its four regions meet.
    EXPECT_EQ(canvas.pixel(0, 0), yellow);
    EXPECT_EQ(canvas.pixel(39, 39), yellow);
}

TEST(PictureLoader, SizeInHimetricAndOnDevices) {
    const auto picture = plat::load_picture(pictures / "quad_24bit.bmp");
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->himetric_size(), (plat::Size{847, 423}));
    EXPECT_EQ(picture->size_on_device(96), (plat::Size{32, 16}));
    EXPECT_EQ(picture->size_on_device(192), (plat::Size{64, 32}));
    EXPECT_EQ(picture->size_on_device(600), (plat::Size{200, 100}));
}

}  // namespace
