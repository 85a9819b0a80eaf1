#include "plat/image_picture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "plat/archive.h"
#include "plat/gdi.h"

namespace {

using plat::CImagePicture;
using plat::rgb;

const std::filesystem::path pictures = std::filesystem::path(QUARVEL_TEST_DATA) / "pictures";
const plat::Colour red = rgb(255, 0, 0), yellow = rgb(255, 255, 0), grey = rgb(128, 128, 128);

std::vector<std::uint8_t> bytes_of(const std::string& name) {
    std::ifstream in(pictures / name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class ImagePictureTest : public ::testing::Test {
protected:
    std::filesystem::path temp_file(const std::string& name, const std::string& content) {
        const auto path = std::filesystem::path(::testing::TempDir()) / name;
        std::ofstream(path, std::ios::binary) << content;
        made_.push_back(path);
        return path;
    }
    ~ImagePictureTest() override {
        for (const auto& p : made_) std::filesystem::remove(p);
    }

private:
    std::vector<std::filesystem::path> made_;
};

TEST_F(ImagePictureTest, RenderWithFourZerosDrawsAtOwnSizeAtTheOrigin) {
    CImagePicture picture;
    ASSERT_TRUE(picture.LoadFromFile(pictures / "quad_baseline.jpg")) << picture.LastError();
    plat::Image canvas(50, 30, grey);
    plat::CairoDc dc(canvas);
    EXPECT_TRUE(picture.Render(dc, {0, 0, 0, 0}));
    EXPECT_EQ(canvas.pixel(0, 0), rgb(254, 0, 0));
    EXPECT_EQ(canvas.pixel(31, 15), yellow);
    EXPECT_EQ(canvas.pixel(32, 0), grey);
    EXPECT_EQ(canvas.pixel(0, 16), grey);
}

TEST_F(ImagePictureTest, SizeInPixelsFollowsTheDevice) {
    CImagePicture picture;
    EXPECT_EQ(picture.GetSizeInPixels(), (plat::Size{0, 0}));
    ASSERT_TRUE(picture.LoadFromFile(pictures / "quad_24bit.bmp"));
    EXPECT_EQ(picture.GetSizeInPixels(), (plat::Size{32, 16}));
    plat::Image printer_page(10, 10);
    plat::CairoDc printer(printer_page, 192);
    EXPECT_EQ(picture.GetSizeInPixels(&printer), (plat::Size{64, 32}));

    // At 192 dpi the own size is twice the pixels.
    plat::Image canvas(80, 40, grey);
    plat::CairoDc dc(canvas, 192);
    ASSERT_TRUE(picture.Render(dc, {}));
    EXPECT_EQ(canvas.pixel(63, 31), yellow);
    EXPECT_EQ(canvas.pixel(64, 0), grey);
}

TEST_F(ImagePictureTest, LoadingAnotherPictureReplacesTheFirst) {
    CImagePicture picture;
    ASSERT_TRUE(picture.LoadFromFile(pictures / "quad_offset.gif"));
    EXPECT_EQ(picture.GetSizeInPixels(), (plat::Size{40, 20}));
    ASSERT_TRUE(picture.LoadFromFile(pictures / "quad_rle8.bmp"));
    EXPECT_EQ(picture.GetSizeInPixels(), (plat::Size{32, 16}));
    EXPECT_EQ(picture.GetPicture()->format(), plat::PictureFormat::bmp);

    // A failed load leaves no picture behind, not the old one.
    EXPECT_FALSE(picture.LoadFromFile(pictures / "no_such_file.gif"));
    EXPECT_EQ(picture.GetPicture(), nullptr);
    EXPECT_EQ(picture.GetSizeInPixels(), (plat::Size{0, 0}));
    plat::Image canvas(10, 10, grey);
    plat::CairoDc dc(canvas);
    EXPECT_FALSE(picture.Render(dc, {}));
}

TEST_F(ImagePictureTest, TextFileNamedJpgIsNoPicture) {
    CImagePicture picture;
    const auto path = temp_file("notes.jpg", "These are not the pixels you are looking for.\n");
    EXPECT_FALSE(picture.LoadFromFile(path));
    EXPECT_EQ(picture.GetPicture(), nullptr);
    EXPECT_EQ(picture.LastError(), path.string() + ": not a BMP, JPEG or GIF picture");

    EXPECT_FALSE(picture.LoadFromFile(pictures / "missing.jpg"));
    EXPECT_EQ(picture.LastError(), (pictures / "missing.jpg").string() + ": No such file or directory");
}

TEST_F(ImagePictureTest, ReleaseDropsThePictureAndAllowsAnother) {
    CImagePicture picture;
    ASSERT_TRUE(picture.LoadFromFile(pictures / "quad_transparent.gif"));
    ASSERT_NE(picture.GetPicture(), nullptr);
    EXPECT_TRUE(picture.GetPicture()->has_transparency());
    picture.Release();
    picture.Release();
    EXPECT_EQ(picture.GetPicture(), nullptr);
    ASSERT_TRUE(picture.LoadFromFile(pictures / "quad_core.bmp"));
    EXPECT_EQ(picture.GetPicture()->image().pixel(24, 12), yellow);
}

TEST_F(ImagePictureTest, LoadsFromStreamsAndArchives) {
    const auto bytes = bytes_of("quad_progressive.jpg");
    {
        std::istringstream stream(std::string(bytes.begin(), bytes.end()));
        CImagePicture picture;
        ASSERT_TRUE(picture.LoadFromStream(stream)) << picture.LastError();
        EXPECT_EQ(picture.GetSizeInPixels(), (plat::Size{32, 16}));
    }
    {
        // The picture is what is left of the archive after its other values.
        std::vector<std::uint8_t> buffer;
        plat::Archive store(plat::Archive::Mode::store, buffer);
        store << std::int32_t(7);
        store.Write(bytes.data(), bytes.size());
        plat::Archive load(plat::Archive::Mode::load, buffer);
        std::int32_t leading = 0;
        load >> leading;
        CImagePicture picture;
        ASSERT_TRUE(picture.LoadFromArchive(load)) << picture.LastError();
        EXPECT_EQ(picture.GetPicture()->image().pixel(24, 12), yellow);

        plat::Archive storing(plat::Archive::Mode::store, buffer);
        EXPECT_FALSE(picture.LoadFromArchive(storing));
        EXPECT_EQ(picture.LastError(), "archive: not open for loading");
    }
    {
        std::istringstream truncated(std::string(bytes.begin(), bytes.begin() + 300));
        CImagePicture picture;
        EXPECT_FALSE(picture.LoadFromStream(truncated));
        EXPECT_EQ(picture.LastError().rfind("stream: the JPEG data is corrupt or truncated", 0), 0u)
            << picture.LastError();
    }
}

}  // namespace
