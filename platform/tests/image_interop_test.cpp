// Exported BMP and JPEG files read by the tools users open them with:
// ImageMagick, Pillow and libjpeg's djpeg (scripts/install-deps installs
// them), and by our own picture loader.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "plat/image_export.h"
#include "plat/picture_loader.h"
#include "platform/testing/run_program.h"
#include "platform/testing/temp_folder.h"

namespace plat {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// Odd sizes, so that BMP rows carry padding and JPEG blocks are partial.
constexpr int kWidth = 97, kHeight = 61;

// A smooth picture: red across, green down, blue along the diagonal.
Image smooth_picture() {
    Image image(kWidth, kHeight);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            image.set_pixel(x, y, rgb(x * 255 / (kWidth - 1), y * 255 / (kHeight - 1),
                                      (x + y) * 255 / (kWidth + kHeight - 2)));
    return image;
}

// Red, green, blue bytes, top row first.
Bytes rgb_bytes(const Image& image) {
    Bytes out;
    out.reserve(std::size_t(image.width()) * std::size_t(image.height()) * 3);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const Colour c = image.pixel(x, y);
            out.insert(out.end(), {std::uint8_t(red_of(c)), std::uint8_t(green_of(c)), std::uint8_t(blue_of(c))});
        }
    return out;
}

Bytes read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(in)), {});
}

// The pixels of a binary PPM (djpeg's output), or empty.
Bytes ppm_pixels(const fs::path& path, int width, int height) {
    const Bytes file = read_file(path);
    const std::string head = "P6\n" + std::to_string(width) + " " + std::to_string(height) + "\n255\n";
    if (file.size() != head.size() + std::size_t(width) * std::size_t(height) * 3) return {};
    if (!std::equal(head.begin(), head.end(), file.begin())) return {};
    return Bytes(file.begin() + std::ptrdiff_t(head.size()), file.end());
}

// The picture as Pillow decodes it, or empty when it could not.
Bytes pillow_pixels(const fs::path& picture, const fs::path& out) {
    const char* program =
        "import sys\n"
        "from PIL import Image\n"
        "image = Image.open(sys.argv[1]).convert('RGB')\n"
        "open(sys.argv[2], 'wb').write(image.tobytes())\n";
    if (RunProgram({"/usr/bin/python3", "-c", program, picture.string(), out.string()}) != 0) return {};
    return read_file(out);
}

double psnr(const Bytes& a, const Bytes& b) {
    double sum = 0;
    for (std::size_t i = 0; i < a.size(); ++i) sum += (double(a[i]) - b[i]) * (double(a[i]) - b[i]);
    return sum == 0 ? 1e9 : 10 * std::log10(255.0 * 255.0 / (sum / double(a.size())));
}

struct Segment {
    std::uint8_t marker;
    Bytes body;
};

// The marker segments before the scan's data.
std::vector<Segment> jpeg_segments(const Bytes& file) {
    std::vector<Segment> out;
    if (file.size() < 2 || file[0] != 0xFF || file[1] != 0xD8) return out;
    std::size_t at = 2;
    while (at + 4 <= file.size() && file[at] == 0xFF) {
        const std::uint8_t marker = file[at + 1];
        const std::size_t length = std::size_t(file[at + 2]) << 8 | file[at + 3];
        if (length < 2 || at + 2 + length > file.size()) break;
        out.push_back({marker, Bytes(file.begin() + std::ptrdiff_t(at + 4), file.begin() + std::ptrdiff_t(at + 2 + length))});
        if (marker == 0xDA) break;
        at += 2 + length;
    }
    return out;
}

class ImageInterop : public ::testing::Test {
protected:
    ImageInterop() {
        dib = DdbToDib(source_image, BI_RGB);
    }
    TempFolder folder;
    Image source_image = smooth_picture();
    Bytes source = rgb_bytes(source_image);
    std::optional<PackedDib> dib;
};

TEST_F(ImageInterop, ABmpDecodesToExactlyOurPixelsElsewhere) {
    ASSERT_TRUE(dib);
    const fs::path bmp = folder / "picture.bmp";
    std::string error;
    ASSERT_TRUE(WriteDibToBmpFile(bmp, *dib, &error)) << error;

    ASSERT_EQ(RunProgram({"/usr/bin/convert", bmp.string(), "rgb:" + (folder / "magick.rgb").string()}), 0)
        << "ImageMagick's convert reads the file";
    EXPECT_TRUE(read_file(folder / "magick.rgb") == source) << "ImageMagick's pixels";
    EXPECT_TRUE(pillow_pixels(bmp, folder / "pillow.rgb") == source) << "Pillow's pixels";
    const std::optional<Picture> ours = load_picture(bmp, &error);
    ASSERT_TRUE(ours) << error;
    EXPECT_TRUE(rgb_bytes(ours->image()) == source) << "our loader's pixels";
}

TEST_F(ImageInterop, AJpegDecodesAlikeEverywhereCloseToTheSource) {
    ASSERT_TRUE(dib);
    const fs::path jpeg = folder / "picture.jpg";
    std::string error;
    ASSERT_TRUE(WriteDibToJpeg(*dib, 100, jpeg, &error)) << error;

    const fs::path ppm = folder / "djpeg.ppm";
    ASSERT_EQ(RunProgram({"/usr/bin/djpeg", "-ppm", "-outfile", ppm.string(), jpeg.string()}), 0)
        << "djpeg reads the file";
    const Bytes djpeg = ppm_pixels(ppm, kWidth, kHeight);
    ASSERT_EQ(djpeg.size(), source.size()) << "djpeg gives the picture's size";
    EXPECT_TRUE(pillow_pixels(jpeg, folder / "pillow.rgb") == djpeg) << "Pillow decodes as djpeg does";
    const std::optional<Picture> ours = load_picture(jpeg, &error);
    ASSERT_TRUE(ours) << error;
    EXPECT_TRUE(rgb_bytes(ours->image()) == djpeg) << "our loader decodes as djpeg does";
    EXPECT_GE(psnr(djpeg, source), 40.0) << "quality 100 of a smooth picture";

    const std::vector<Segment> segments = jpeg_segments(read_file(jpeg));
    ASSERT_FALSE(segments.empty());
    EXPECT_EQ(segments.front().marker, 0xE0);
    EXPECT_EQ(std::string(segments.front().body.begin(), segments.front().body.begin() + 5),
              std::string("JFIF\0", 5))
        << "a JFIF header first";
    int baseline = 0, progressive = 0, tables = 0;
    for (const Segment& s : segments) {
        baseline += s.marker == 0xC0;
        progressive += s.marker == 0xC2;
        if (s.marker != 0xDB) continue;
        // Each table: precision and number, then 64 values of 8 bits.
        for (std::size_t at = 0; at + 65 <= s.body.size(); at += 65) {
            ++tables;
            EXPECT_EQ(s.body[at] >> 4, 0) << "8-bit values";
            for (std::size_t k = 1; k <= 64; ++k) EXPECT_EQ(s.body[at + k], 1) << "table " << tables << " entry " << k;
        }
    }
    EXPECT_EQ(baseline, 1) << "a baseline frame";
    EXPECT_EQ(progressive, 0) << "no progressive frame";
    EXPECT_EQ(tables, 2) << "the luminance and chrominance tables";
}

}  // namespace
}  // namespace plat
