#include "plat/image.h"

#include <cairo/cairo.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "plat/gdi.h"

using plat::CairoDc;
using plat::Colour;
using plat::Image;
using plat::Rect;
using plat::rgb;
namespace fs = std::filesystem;

namespace {

fs::path fresh_folder(const char* name) {
    fs::path p = fs::temp_directory_path() / (std::string("quarvel-image-") + name + "-" + std::to_string(::getpid()));
    fs::remove_all(p);
    fs::create_directories(p);
    return p;
}

std::string read_all(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

}  // namespace

TEST(Image, PixelsFillAndBounds) {
    Image img(4, 3, rgb(1, 2, 3));
    EXPECT_EQ(img.width(), 4);
    EXPECT_EQ(img.height(), 3);
    EXPECT_EQ(img.pixel(3, 2), rgb(1, 2, 3));
    img.set_pixel(1, 1, rgb(200, 100, 50));
    EXPECT_EQ(img.pixel(1, 1), rgb(200, 100, 50));
    EXPECT_EQ(img.pixel(1, 1), Colour(0x003264C8)) << "colours are 0x00BBGGRR";
    img.set_pixel(4, 0, rgb(9, 9, 9));  // outside: ignored
    EXPECT_EQ(img.pixel(4, 0), 0u);
    EXPECT_EQ(img.pixel(-1, 0), 0u);

    img.fill_rect({-5, -5, 2, 2}, rgb(0, 0, 255));
    EXPECT_EQ(img.pixel(0, 0), rgb(0, 0, 255));
    EXPECT_EQ(img.pixel(1, 1), rgb(0, 0, 255));
    EXPECT_EQ(img.pixel(2, 1), rgb(1, 2, 3));

    EXPECT_TRUE(Image(0, 10).empty());
    EXPECT_TRUE(Image(-3, 3).empty());
}

// A row read at once holds what pixel() reads one by one, after drawing
// too; a row outside the image leaves the buffer alone.
TEST(Image, ARowReadsAsItsPixels) {
    Image img(5, 3, rgb(10, 20, 30));
    img.set_pixel(4, 1, rgb(200, 100, 50));
    CairoDc(img).FillSolidRect({1, 2, 3, 3}, rgb(0, 0, 255));
    for (int y = 0; y < 3; ++y) {
        Colour row[5] = {};
        img.read_row(y, row);
        for (int x = 0; x < 5; ++x) EXPECT_EQ(row[x], img.pixel(x, y)) << x << "," << y;
    }
    Colour untouched[5] = {7, 7, 7, 7, 7};
    img.read_row(3, untouched);
    img.read_row(-1, untouched);
    for (const Colour c : untouched) EXPECT_EQ(c, 7u);
}

TEST(Image, CopiesAreDeepAndBlitsClip) {
    Image a(5, 5, rgb(255, 0, 0));
    Image b = a;
    b.set_pixel(0, 0, rgb(0, 255, 0));
    EXPECT_EQ(a.pixel(0, 0), rgb(255, 0, 0));
    EXPECT_FALSE(a.same_pixels(b));

    Image dst(6, 6, rgb(255, 255, 255));
    dst.blit(-2, 4, b);  // only b's (2..4, 0..1) lands, at (0..2, 4..5)
    EXPECT_EQ(dst.pixel(0, 4), rgb(255, 0, 0));
    EXPECT_EQ(dst.pixel(2, 5), rgb(255, 0, 0));
    EXPECT_EQ(dst.pixel(3, 4), rgb(255, 255, 255));
    EXPECT_EQ(dst.pixel(0, 3), rgb(255, 255, 255));

    dst.fill(rgb(255, 255, 255));
    dst.blit(1, 1, b, {0, 0, 2, 2});
    EXPECT_EQ(dst.pixel(1, 1), rgb(0, 255, 0));
    EXPECT_EQ(dst.pixel(2, 2), rgb(255, 0, 0));
    EXPECT_EQ(dst.pixel(3, 3), rgb(255, 255, 255));

    Image moved = std::move(b);
    EXPECT_TRUE(b.empty());
    EXPECT_EQ(moved.pixel(0, 0), rgb(0, 255, 0));
}

TEST(Image, PngRoundTrip) {
    const fs::path dir = fresh_folder("png");
    Image img(7, 5, rgb(10, 20, 30));
    img.set_pixel(6, 4, rgb(250, 0, 128));
    img.set_pixel(0, 0, 0);
    std::string error;
    ASSERT_TRUE(img.write_png(dir / "out.png", &error)) << error;
    const auto back = Image::read_png(dir / "out.png", &error);
    ASSERT_TRUE(back) << error;
    EXPECT_TRUE(back->same_pixels(img));
    // No temporary file is left beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
    fs::remove_all(dir);
}

TEST(Image, TransparentPngIsComposedOverWhite) {
    const fs::path dir = fresh_folder("alpha");
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 2, 1);
    cairo_t* cr = cairo_create(s);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_rgba(cr, 0, 0, 0, 0);
    cairo_paint(cr);
    cairo_set_source_rgb(cr, 1, 0, 0);
    cairo_rectangle(cr, 1, 0, 1, 1);
    cairo_fill(cr);
    cairo_destroy(cr);
    ASSERT_EQ(cairo_surface_write_to_png(s, (dir / "alpha.png").c_str()), CAIRO_STATUS_SUCCESS);
    cairo_surface_destroy(s);
    const auto img = Image::read_png(dir / "alpha.png");
    ASSERT_TRUE(img);
    EXPECT_EQ(img->pixel(0, 0), rgb(255, 255, 255));
    EXPECT_EQ(img->pixel(1, 0), rgb(255, 0, 0));
    fs::remove_all(dir);
}

TEST(Image, BadPngFilesGiveErrors) {
    const fs::path dir = fresh_folder("bad");
    std::string error;
    EXPECT_FALSE(Image::read_png(dir / "missing.png", &error));
    EXPECT_NE(error.find("missing.png"), std::string::npos) << error;

    { std::ofstream(dir / "text.png") << "not an image"; }
    EXPECT_FALSE(Image::read_png(dir / "text.png", &error));
    EXPECT_NE(error.find("not a PNG"), std::string::npos) << error;

    Image img(30, 30, rgb(1, 2, 3));
    ASSERT_TRUE(img.write_png(dir / "whole.png"));
    const std::string bytes = read_all(dir / "whole.png");
    { std::ofstream(dir / "truncated.png", std::ios::binary) << bytes.substr(0, bytes.size() / 2); }
    EXPECT_FALSE(Image::read_png(dir / "truncated.png", &error));

    // A failed write leaves the old file as it was.
    EXPECT_FALSE(img.write_png(dir / "no-such-folder" / "x.png", &error));
    EXPECT_FALSE(Image().write_png(dir / "whole.png", &error));
    EXPECT_EQ(read_all(dir / "whole.png"), bytes);
    fs::remove_all(dir);
}
