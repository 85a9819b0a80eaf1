#include "plat/image_list.h"

#include <gtest/gtest.h>

#include "plat/gdi.h"

namespace {

TEST(ImageList, TakesImagesOfItsSizeOnly) {
    plat::ImageList list;
    EXPECT_EQ(list.Add(plat::Image(4, 4), 0), -1) << "no list before Create";
    EXPECT_FALSE(list.Create(0, 16, plat::ImageList::ILC_MASK, 0, 1));
    ASSERT_TRUE(list.Create(4, 4, plat::ImageList::ILC_MASK, 0, 1));
    EXPECT_EQ(list.Add(plat::Image(4, 4), 0), 0);
    EXPECT_EQ(list.Add(plat::Image(5, 4), 0), -1);
    EXPECT_EQ(list.Add(plat::Image(4, 4), 0), 1);
    EXPECT_EQ(list.GetImageCount(), 2);
    EXPECT_EQ(list.image(2), nullptr);
    EXPECT_FALSE(list.Replace(2, plat::Image(4, 4), 0));
    EXPECT_FALSE(list.Replace(0, plat::Image(5, 4), 0));
    ASSERT_TRUE(list.Replace(0, plat::Image(4, 4, plat::rgb(1, 2, 3)), 7));
    EXPECT_EQ(list.image(0)->pixel(0, 0), plat::rgb(1, 2, 3));
    EXPECT_EQ(list.mask_colour(0), plat::Colour(7));
    EXPECT_TRUE(list.Remove(0));
    EXPECT_FALSE(list.Remove(1));
    EXPECT_EQ(list.GetImageCount(), 1);
    EXPECT_EQ(list.mask_colour(0), plat::Colour(0)) << "the second image moved up";
    ASSERT_TRUE(list.Create(8, 8, 0, 0, 1));
    EXPECT_EQ(list.GetImageCount(), 0) << "Create starts an empty list";
}

TEST(ImageList, DrawsWithoutTheMaskColour) {
    const plat::Colour grey = plat::rgb(192, 192, 192), red = plat::rgb(255, 0, 0), blue = plat::rgb(0, 0, 255);
    plat::Image picture(4, 2, grey);
    picture.set_pixel(1, 0, red);
    picture.set_pixel(3, 0, red);
    picture.set_pixel(0, 1, red);
    plat::ImageList list;
    list.Create(4, 2, plat::ImageList::ILC_MASK, 1, 1);
    list.Add(picture, grey);
    plat::Image target(6, 4, blue);
    {
        plat::CairoDc dc(target);
        EXPECT_TRUE(list.Draw(dc, 0, {1, 1}));
    }
    const char* rows[] = {"bbbbbb", "bbrbrb", "brbbbb", "bbbbbb"};
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x) {
            SCOPED_TRACE(testing::Message() << x << "," << y);
            EXPECT_EQ(target.pixel(x, y), rows[y][x] == 'r' ? red : blue);
        }
}

}  // namespace
