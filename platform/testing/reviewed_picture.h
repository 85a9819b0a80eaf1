#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "plat/image.h"
#include "platform/testing/image_probe.h"

namespace plat::fake {

#if defined(QUARVEL_TEST_DATA) && defined(QUARVEL_BINARY_DIR)
// A test picture is left in the build folder for review and compared with the
// reviewed copy kept in the tests' data folder. Sets `expected` to that copy,
// of the picture's own size. With QUARVEL_UPDATE_FIXTURES=1 the picture becomes
// the reviewed copy instead and `expected` stays empty: nothing to compare.
inline void read_reviewed_copy(const Image& picture, const std::string& file, std::optional<Image>& expected) {
    expected.reset();
    picture.write_png(review_image_path(file));
    const std::filesystem::path fixture = std::filesystem::path(QUARVEL_TEST_DATA) / file;
    if (const char* update = std::getenv("QUARVEL_UPDATE_FIXTURES"); update && *update == '1') {
        ASSERT_TRUE(picture.write_png(fixture)) << fixture;
        return;
    }
    std::string error;
    std::optional<Image> copy = Image::read_png(fixture, &error);
    ASSERT_TRUE(copy) << error;
    ASSERT_EQ(copy->width(), picture.width()) << fixture;
    ASSERT_EQ(copy->height(), picture.height()) << fixture;
    expected = std::move(copy);
}
#endif

}  // namespace plat::fake
