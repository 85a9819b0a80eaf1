#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "framework/cad/controls/framework_icons.h"

namespace {

TEST(FrameworkIcons, EveryImageDecodesToItsSizeAndNoTwoCommandsLookAlike) {
    std::vector<std::pair<unsigned, plat::Image>> images;
    for (const GKT_PixelMap& map : framework_button_images()) {
        SCOPED_TRACE(map.id);
        const plat::Loaded<plat::Image> image = decode_pixel_map(map);
        ASSERT_TRUE(image.ok()) << image.error;
        EXPECT_EQ(image.value->width(), 16);
        EXPECT_EQ(image.value->height(), 15);
        images.emplace_back(map.id, *image.value);
    }
    for (std::size_t i = 0; i < images.size(); ++i)
        for (std::size_t j = i + 1; j < images.size(); ++j) {
            EXPECT_NE(images[i].first, images[j].first);
            EXPECT_FALSE(images[i].second.same_pixels(images[j].second))
                << images[i].first << " and " << images[j].first << " share an image";
        }
    for (const GKT_PixelMap& map : framework_cursor_images()) {
        SCOPED_TRACE(map.id);
        const plat::Loaded<plat::Image> image = decode_pixel_map(map);
        ASSERT_TRUE(image.ok()) << image.error;
        EXPECT_EQ(image.value->width(), 32);
        EXPECT_EQ(image.value->height(), 32);
    }
    const plat::Loaded<plat::Image> window = decode_pixel_map(framework_window_icon());
    ASSERT_TRUE(window.ok()) << window.error;
    EXPECT_EQ(window.value->width(), 16);
    EXPECT_EQ(window.value->height(), 16);
}

TEST(FrameworkIcons, ABadMapSaysWhereItIsWrong) {
    const char* const short_row[] = {"k.", "k"};
    const char* const bad_colour[] = {"k.", "kZ"};
    EXPECT_EQ(decode_pixel_map({7, short_row, 2, 2, {}}).error, "image 7: row 1 is not 2 pixels wide");
    EXPECT_EQ(decode_pixel_map({7, bad_colour, 2, 2, {}}).error,
              "image 7: row 1, column 1: 'Z' is not a colour of the palette");
    EXPECT_FALSE(decode_pixel_map({7, nullptr, 2, 2, {}}).ok());
}

}  // namespace
