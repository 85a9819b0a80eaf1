#include "model/objects/tools/image_tool.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "model/objects/tools/tests/tool_canvas.h"
#include "framework/cad/drawing/drawing_tool_list.h"
#include "plat/gdi.h"
#include "plat/image.h"
#include "platform/testing/message_box_recorder.h"

namespace {

using tool_test::Canvas;

constexpr plat::Colour kWhite = plat::rgb(255, 255, 255);
constexpr plat::Colour kRed = plat::rgb(255, 0, 0);
constexpr plat::Colour kGreen = plat::rgb(0, 192, 0);
constexpr plat::Colour kBlue = plat::rgb(0, 0, 255);
constexpr plat::Colour kYellow = plat::rgb(255, 255, 0);
constexpr plat::Colour kGrey = plat::rgb(128, 128, 128);

const std::filesystem::path kPictures = std::filesystem::path(QUARVEL_SOURCE_DIR) / "platform/tests/data/pictures";

void save_png(const Canvas& canvas, const std::string& name) {
    const std::filesystem::path folder = std::filesystem::path(QUARVEL_BINARY_DIR) / "test-images";
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    canvas.image.write_png(folder / (name + ".png"));
}

// A private scratch folder for files the tests make.
struct Scratch {
    std::filesystem::path dir;
    Scratch() {
        dir = std::filesystem::temp_directory_path() /
              ("image-tool-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir);
    }
    ~Scratch() {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    std::filesystem::path write(const std::string& name, const std::string& bytes) const {
        std::ofstream(dir / name, std::ios::binary) << bytes;
        return dir / name;
    }
};

void set_corners(CMeasure_Image& image, DPoint a, DPoint b) {
    image.SetFirstPoint(a.x, a.y);
    image.SetSecondPoint(b.x, b.y);
    image.recalc_extents();
}

TEST(ImageTool, PictureLoaderTakesJpegAndGifByTheWholeExtension) {
    struct Case {
        const char* path;
        bool picture;
    } cases[] = {
        {"plan.jpg", true},        {"PLAN.JPG", true},          {"scan.jpeg", true},  {"scan.JPEG", true},
        {"map.gif", true},         {"map.Gif", true},           {"plan.bmp", false},  {"plan", false},
        {"plan.xjpg", false},      {"photos.jpg/plan", false},  {"C:\\a.gif\\b.bmp", false},
        {"C:\\scans\\b.jpg", true},
    };
    for (const Case& c : cases) EXPECT_EQ(IsPictureLoaderPath(c.path), c.picture) << c.path;
}

TEST(ImageTool, LoadsBitmapJpegAndGifFilesWhateverTheCaseOfTheirExtension) {
    Scratch scratch;
    std::filesystem::copy_file(kPictures / "quad_baseline.jpg", scratch.dir / "QUAD.JPEG");
    const std::filesystem::path files[] = {kPictures / "quad_24bit.bmp", kPictures / "quad_baseline.jpg",
                                           kPictures / "quad_interlaced.gif", scratch.dir / "QUAD.JPEG"};
    for (const std::filesystem::path& file : files) {
        CMeasure_Image image;
        EXPECT_FALSE(image.IsImageReady());
        ASSERT_TRUE(image.LoadImageFile(false, file.string())) << file << ": " << image.GetLoadError();
        EXPECT_TRUE(image.IsImageReady());
        EXPECT_EQ(image.GetBitmapSize().cx, 32) << file;
        EXPECT_EQ(image.GetBitmapSize().cy, 16) << file;
    }
}

TEST(ImageTool, MissingOrDamagedFilesFailClearlyAndLeaveTheToolUsable) {
    Scratch scratch;
    const std::filesystem::path bad_bmp = scratch.write("broken.bmp", "BM\x10\x00garbage");
    const std::filesystem::path bad_jpg = scratch.write("broken.jpg", "\xFF\xD8\xFF\xE0 not a jpeg at all");
    const std::filesystem::path missing = scratch.dir / "missing.bmp";
    for (const std::filesystem::path& file : {bad_bmp, bad_jpg, missing}) {
        plat::fake::MessageBoxRecorder boxes;
        CMeasure_Image image;
        ASSERT_TRUE(image.LoadImageFile(false, (kPictures / "quad_24bit.bmp").string()));
        EXPECT_FALSE(image.LoadImageFile(false, file.string())) << file;
        EXPECT_FALSE(image.IsImageReady());
        ASSERT_EQ(boxes.boxes().size(), 1u) << file;
        EXPECT_EQ(boxes.boxes()[0].text.rfind("Unable to load image file: " + file.string(), 0), 0u)
            << boxes.boxes()[0].text;
        // Quiet loads say nothing but keep the reason.
        EXPECT_FALSE(image.LoadImageFile(true, file.string()));
        EXPECT_EQ(boxes.boxes().size(), 1u);
        EXPECT_FALSE(image.GetLoadError().empty());
        // Without a bitmap it draws nothing, and a good file loads again.
        Canvas canvas;
        canvas.mapper.set_draw_layer(image.GetSecondDrawOrder());
        set_corners(image, {2, 18}, {18, 2});
        image.draw(canvas.dc, &canvas.mapper);
        EXPECT_EQ(canvas.not_white(canvas.image.bounds()), 0);
        EXPECT_TRUE(image.LoadImageFile(false, (kPictures / "quad_24bit.bmp").string()));
    }
}

TEST(ImageTool, EmptyPathAsksTheChooserAndCancelLoadsNothing) {
    CMeasure_Image image;
    EXPECT_FALSE(image.LoadImageFile(false, ""));  // no chooser
    image.SetFileChooser([] { return std::optional<std::filesystem::path>(); });
    EXPECT_FALSE(image.LoadImageFile(false, ""));
    image.SetFileChooser([] { return std::optional<std::filesystem::path>(kPictures / "quad_24bit.bmp"); });
    ASSERT_TRUE(image.LoadImageFile(false, ""));
    EXPECT_EQ(image.GetFileName(), "quad_24bit.bmp");
    EXPECT_EQ(image.GetPathName(), (kPictures / "quad_24bit.bmp").string());
    EXPECT_TRUE(image.GetNaturalSizeOnce());  // stretched images show their own size once
}

TEST(ImageTool, TwoPointScalingPlacesTheCorners) {
    plat::fake::MessageBoxRecorder boxes;
    CMeasure_Image image;
    image.SetBitmap(std::make_unique<plat::Image>(400, 300));
    set_corners(image, {0, 0}, {400, 300});  // world units are pixels here
    ASSERT_TRUE(image.SetImagePoint(0, {100.5, 50.5}));
    ASSERT_TRUE(image.SetImagePoint(1, {300, 250}));
    EXPECT_EQ(image.GetImagePointColumn(0), 100);
    EXPECT_EQ(image.GetImagePointRow(0), 50);
    ASSERT_TRUE(image.SetWorldPoints({0, 10}, {20, 0}));
    EXPECT_TRUE(image.GetFirstPoint().is_equal(DPoint{-10, 12.5}));
    EXPECT_TRUE(image.GetSecondPoint().is_equal(DPoint{30, -2.5}));
    EXPECT_TRUE(boxes.boxes().empty());
    EXPECT_FALSE(image.SetImagePoint(2, {0, 0}));
}

TEST(ImageTool, TwoPointScalingRefusesPointsOnALine) {
    struct Case {
        DPoint b_pixel;
        DPoint a_world, b_world;
        const char* message;  // null: accepted
    } cases[] = {
        {{300, 50}, {0, 10}, {20, 0}, "Image points cannot be on the same horizontal or vertical line"},
        {{100, 250}, {0, 10}, {20, 0}, "Image points cannot be on the same horizontal or vertical line"},
        {{300, 250}, {0, 10}, {0, 0},
         "The X coordinate of the second point must be greater than X coordinate of the first point (X2 > 0)"},
        {{300, 250}, {0, 10}, {20, 10},
         "The Y coordinate of the second point must be less than Y coordinate of the first point (Y2 < 10)"},
        {{50, 10}, {5, 10}, {6, 0},
         "The X coordinate of the second point must be less than X coordinate of the first point (X2 < 5)"},
        {{50, 10}, {5, 10}, {4, 0},
         "The Y coordinate of the second point must be greater than Y coordinate of the first point (Y2 > 10)"},
        {{300, 250}, {0, 10}, {1e-12, 10 - 1e-12}, "The two world coordinates are on the same horizontal or vertical line"},
        // Far from the origin the first point's coordinate is shown to the last digit.
        {{300, 250}, {512345.678, 4500000.25}, {512345.678, 4499900},
         "The X coordinate of the second point must be greater than X coordinate of the first point (X2 > 512345.678)"},
        {{300, 250}, {512345.678, 4500000.25}, {512445.678, 4500000.5},
         "The Y coordinate of the second point must be less than Y coordinate of the first point (Y2 < 4500000.25)"},
        {{50, 10}, {5, 10}, {4, 11}, nullptr},
    };
    for (const Case& c : cases) {
        plat::fake::MessageBoxRecorder boxes;
        CMeasure_Image image;
        image.SetBitmap(std::make_unique<plat::Image>(400, 300));
        set_corners(image, {0, 0}, {400, 300});
        image.SetImagePoint(0, {100, 50});
        const bool b_ok = image.SetImagePoint(1, c.b_pixel);
        const bool ok = b_ok && image.SetWorldPoints(c.a_world, c.b_world);
        EXPECT_EQ(ok, c.message == nullptr) << c.b_pixel.x << "," << c.b_pixel.y;
        if (!c.message) continue;
        ASSERT_EQ(boxes.boxes().size(), 1u);
        EXPECT_EQ(boxes.boxes()[0].text, c.message);
        if (!b_ok) {
            EXPECT_EQ(image.GetImagePointColumn(1), CMeasure_Image::kUnsetPixel);
        }
        // A refused scaling leaves the corners as they were.
        EXPECT_TRUE(image.GetSecondPoint().is_equal(DPoint{400, 300}));
    }
}

TEST(ImageTool, DominantLightColourIsTheMostFrequentNearWhiteAndIsKept) {
    plat::Image pale(10, 10, plat::rgb(240, 250, 230));
    pale.fill_rect({0, 0, 10, 3}, kWhite);
    pale.fill_rect({0, 3, 10, 6}, plat::rgb(10, 10, 10));
    EXPECT_EQ(DominantLightColour(pale), plat::rgb(240, 250, 230));
    EXPECT_EQ(DominantLightColour(plat::Image(4, 4, plat::rgb(223, 255, 255))), kWhite);
    // Ties go to the smaller blue first.
    plat::Image tie(2, 1, plat::rgb(230, 230, 240));
    tie.set_pixel(1, 0, plat::rgb(250, 250, 230));
    EXPECT_EQ(DominantLightColour(tie), plat::rgb(250, 250, 230));

    Scratch scratch;
    CMeasure_Image image;
    ASSERT_TRUE(image.LoadImageFile(true, (kPictures / "quad_24bit.bmp").string()));
    EXPECT_EQ(image.GetTransparentColor(), kWhite);  // no light pixels in the quadrants
    EXPECT_EQ(image.GetDominantLightColour(), kWhite);
}

TEST(ImageToolDraw, StretchedImageCoversItsBoxQuadrantByQuadrant) {
    Canvas canvas;  // world (x, y) at pixel (10 x, 200 - 10 y)
    CMeasure_Image image;
    ASSERT_TRUE(image.LoadImageFile(false, (kPictures / "quad_24bit.bmp").string()));
    set_corners(image, {2, 18}, {18, 2});  // pixels (20, 20) .. (180, 180)
    canvas.mapper.set_draw_layer(image.GetSecondDrawOrder());
    image.draw(canvas.dc, &canvas.mapper);
    save_png(canvas, "image");
    EXPECT_EQ(canvas.count(kRed, {25, 25, 95, 95}), 70 * 70);
    EXPECT_EQ(canvas.count(kGreen, {105, 25, 175, 95}), 70 * 70);
    EXPECT_EQ(canvas.count(kBlue, {25, 105, 95, 175}), 70 * 70);
    EXPECT_EQ(canvas.count(kYellow, {105, 105, 175, 175}), 70 * 70);
    EXPECT_EQ(canvas.not_white({0, 0, 19, 200}), 0);
    EXPECT_EQ(canvas.not_white({181, 0, 200, 200}), 0);

    // Above the geometry it takes part only in the pass of its second draw order.
    Canvas other_pass;
    other_pass.mapper.set_draw_layer(image.get_draw_order());
    image.draw(other_pass.dc, &other_pass.mapper);
    EXPECT_EQ(other_pass.not_white(other_pass.image.bounds()), 0);
    image.SetAboveGeometry(false);
    image.draw(other_pass.dc, &other_pass.mapper);
    EXPECT_GT(other_pass.count(kRed, other_pass.image.bounds()), 1000);
    EXPECT_EQ(image.get_draw_pass_count(), 2);
    EXPECT_EQ(image.get_pass_draw_order(1), image.GetSecondDrawOrder());
}

TEST(ImageToolDraw, NaturalSizeDrawsPixelForPixelAndMovesTheSecondCorner) {
    Canvas canvas;
    CMeasure_Image image;
    ASSERT_TRUE(image.LoadImageFile(false, (kPictures / "quad_24bit.bmp").string()));
    image.SetImageScaleStyle(kImageScaleFirst);
    set_corners(image, {5, 15}, {18, 2});  // first corner at pixel (50, 50)
    canvas.mapper.set_draw_layer(image.GetSecondDrawOrder());
    image.draw(canvas.dc, &canvas.mapper);
    EXPECT_EQ(canvas.count(kRed, {50, 50, 66, 58}), 16 * 8);
    EXPECT_EQ(canvas.count(kYellow, {66, 58, 82, 66}), 16 * 8);
    EXPECT_EQ(canvas.not_white({82, 0, 200, 200}), 0);
    EXPECT_TRUE(image.GetSecondPoint().is_equal(DPoint{8.2, 13.4}));
    EXPECT_TRUE(image.contains_point(nullptr, 6, 14, true));
    EXPECT_EQ(image.get_grip_cursor(&canvas.mapper, {60, 55}), plat::IDC_SIZEALL);
    EXPECT_EQ(image.get_grip_cursor(&canvas.mapper, {120, 120}), CEntity::kArrowCursor);
}

TEST(ImageToolDraw, TransparentColourAndAlphaShowWhatLiesBelow) {
    Canvas canvas;
    canvas.image.fill(kGrey);
    CMeasure_Image image;
    ASSERT_TRUE(image.LoadImageFile(false, (kPictures / "quad_24bit.bmp").string()));
    set_corners(image, {2, 18}, {18, 2});
    canvas.mapper.set_draw_layer(image.GetSecondDrawOrder());
    image.SetTransparent(true);
    image.SetTransparentColor(kRed);
    image.draw(canvas.dc, &canvas.mapper);
    EXPECT_EQ(canvas.count(kGrey, {25, 25, 95, 95}), 70 * 70);
    EXPECT_EQ(canvas.count(kGreen, {105, 25, 175, 95}), 70 * 70);

    Canvas blended;
    blended.image.fill(kGrey);
    blended.mapper.set_draw_layer(image.GetSecondDrawOrder());
    image.SetTransparent(false);
    image.SetAlpha(true);
    image.SetAlphaPercent(50);
    image.draw(blended.dc, &blended.mapper);
    save_png(blended, "image_alpha");
    const int red = blended.count(kRed, {25, 25, 95, 95});
    EXPECT_GT(red, 70 * 70 / 3);
    EXPECT_LT(red, 70 * 70 * 2 / 3);
}

TEST(ImageToolDraw, ReferencePointsShowAsRedMarkersAndSelectionHatchesTheImage) {
    Canvas canvas;
    CMeasure_Image image;
    image.SetBitmap(std::make_unique<plat::Image>(100, 100, kWhite));
    set_corners(image, {0, 20}, {20, 0});
    canvas.mapper.set_draw_layer(image.GetSecondDrawOrder());
    ASSERT_TRUE(image.SetImagePoint(0, {5, 15}));  // pixel (25, 25) of the image: device (50, 50)
    image.SetShowReferencePoints(true);
    image.set_highlight_colour(kBlue);
    image.set_state_flag(kStateSelected);
    image.draw(canvas.dc, &canvas.mapper);
    save_png(canvas, "image_reference");
    EXPECT_GT(canvas.count(kRed, {40, 40, 61, 61}), 4);
    EXPECT_EQ(canvas.count(kRed, {100, 100, 200, 200}), 0);
    const int hatch = canvas.count(kBlue, {120, 120, 180, 180});
    EXPECT_GT(hatch, 60 * 60 / 20);
    EXPECT_LT(hatch, 60 * 60 / 2);
}

TEST(ImageTool, ListFactoryMakesEachToolOfThisFamilyByItsItemType) {
    const std::unique_ptr<CEntity> tool = GKT_DrawingToolList::find_factory("Bitmap")();
    const auto* image = dynamic_cast<const CMeasure_Image*>(tool.get());
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->GetToolCode(), kToolImage);
    EXPECT_EQ(image->GetImageScaleStyle(), kImageScaleSecond);
    EXPECT_TRUE(image->GetFilled());
    for (const char* type : {"Rectangle", "Circle", "Axes"}) {
        const GKT_DrawingToolFactory factory = GKT_DrawingToolList::find_factory(type);
        ASSERT_NE(factory, nullptr) << type;
        EXPECT_NE(dynamic_cast<CMeasure_Rectangle*>(factory().get()), nullptr) << type;
    }
}

TEST(ImageTool, RecordKeepsTheFileAndDisplaySettingsAndReadingLoadsThePictureAgain) {
    CMeasure_Image image;
    ASSERT_TRUE(image.LoadImageFile(true, (kPictures / "quad_24bit.bmp").string()));
    CMeasureImageSettings settings;
    settings.path = (kPictures / "missing-first.bmp").string();
    settings.alternative_path = (kPictures / "quad_24bit.bmp").string();
    settings.scale_style = kImageScaleSecond;
    settings.transparent = true;
    settings.transparent_colour = plat::rgb(250, 240, 230);
    settings.alpha = true;
    settings.alpha_percent = 35;
    plat::fake::MessageBoxRecorder boxes;
    image.ApplyImageSettings(settings);
    EXPECT_TRUE(image.IsImageReady());  // from the alternative path
    EXPECT_TRUE(boxes.boxes().empty());
    CMeasureProperties p;
    p.first_point = {-3, 8};
    p.second_point = {12.5, 1};
    p.fill_colour = plat::rgb(1, 2, 3);
    image.ApplyProperties(p);

    const std::vector<std::string> lines = tool_test::write_record(image);
    CMeasure_Image back;
    ASSERT_TRUE(tool_test::read_record(back, lines));
    EXPECT_EQ(tool_test::write_record(back), lines);
    // The record holds no pixels: the picture comes again from its file.
    EXPECT_TRUE(back.IsImageReady());
    EXPECT_EQ(back.GetBitmapSize(), image.GetBitmapSize());
    EXPECT_FALSE(back.IsPictureMissing());
    EXPECT_TRUE(back.get_read_notice().empty());
    EXPECT_EQ(back.GetFileName(), settings.path);
    EXPECT_EQ(back.GetPathName(), settings.alternative_path);
    EXPECT_EQ(back.GetTransparentColor(), plat::rgb(250, 240, 230));
    EXPECT_EQ(back.GetFillColor(), plat::rgb(1, 2, 3));
    EXPECT_EQ(back.GetAlphaPercent(), 35);
    EXPECT_TRUE(back.GetTransparent());
    EXPECT_TRUE(back.GetSecondPoint().is_equal(DPoint{12.5, 1}));
    EXPECT_NE(lines.front().find("Bitmap"), std::string::npos);

    // Both paths failing says which were tried.
    settings.alternative_path = (kPictures / "missing-too.bmp").string();
    CMeasure_Image lost;
    lost.ApplyImageSettings(settings);
    EXPECT_FALSE(lost.IsImageReady());
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_NE(boxes.boxes()[0].text.find("Tried to load from same location as the tools file\nand from: " +
                                         settings.alternative_path),
              std::string::npos);

    // A copy loads its own bitmap again from the path.
    CMeasure_Image copy;
    copy.copy_from(&back);
    EXPECT_TRUE(copy.IsImageReady());
    EXPECT_EQ(copy.GetTransparentColor(), plat::rgb(250, 240, 230));
}

// A drawing whose picture file is gone keeps the image's place and size: it
// is drawn as an outlined box with the file's name, picked inside, and the
// reader has a notice for the user that names the file.
TEST(ImageToolDraw, APictureWhoseFileIsGoneIsAnOutlinedBoxWithItsName) {
    Scratch scratch;
    const std::filesystem::path picture = scratch.dir / "site plan.bmp";
    std::filesystem::copy_file(kPictures / "quad_24bit.bmp", picture);
    CMeasure_Image image;
    image.SetFileChooser([&] { return std::optional<std::filesystem::path>(picture); });
    ASSERT_TRUE(image.LoadImageFile(true, std::string()));
    set_corners(image, {2, 18}, {18, 2});  // pixels (20, 20) .. (180, 180)
    const std::vector<std::string> lines = tool_test::write_record(image);
    std::filesystem::remove(picture);

    CMeasure_Image back;
    plat::fake::MessageBoxRecorder boxes;
    ASSERT_TRUE(tool_test::read_record(back, lines));
    EXPECT_TRUE(boxes.boxes().empty()) << "the document tells the user, once";
    EXPECT_FALSE(back.IsImageReady());
    EXPECT_TRUE(back.IsPictureMissing());
    EXPECT_NE(back.get_read_notice().find(picture.string()), std::string::npos) << back.get_read_notice();
    EXPECT_EQ(tool_test::write_record(back), lines) << "a save keeps the picture's file and box";

    Canvas canvas;
    canvas.mapper.set_draw_layer(back.GetSecondDrawOrder());
    back.draw(canvas.dc, &canvas.mapper);
    save_png(canvas, "image_missing");
    // The outline along the box's edges, the name inside near its top, nothing outside.
    EXPECT_GT(canvas.not_white({20, 20, 180, 21}), 150);
    EXPECT_GT(canvas.not_white({20, 179, 180, 180}), 150);
    EXPECT_GT(canvas.not_white({20, 20, 21, 180}), 150);
    EXPECT_GT(canvas.not_white({24, 24, 176, 45}), 40);
    EXPECT_EQ(canvas.not_white({30, 60, 170, 170}), 0);
    EXPECT_EQ(canvas.not_white({0, 0, 200, 19}) + canvas.not_white({0, 181, 200, 200}), 0);
    EXPECT_TRUE(back.contains_point(nullptr, 10, 10, true));

    // The picture back in its place is shown again by the next reading.
    std::filesystem::copy_file(kPictures / "quad_24bit.bmp", picture);
    CMeasure_Image found;
    ASSERT_TRUE(tool_test::read_record(found, lines));
    EXPECT_TRUE(found.IsImageReady());
    EXPECT_FALSE(found.IsPictureMissing());
}

}  // namespace
