#pragma once

// Pictures kept in the tests' data folder for a person to review, compared
// region by region and colour by colour: an object that stops drawing,
// draws in another colour or in another place is caught without asking the
// rasteriser for identical bytes. QUARVEL_UPDATE_FIXTURES=1 writes the
// fixture anew.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "plat/image.h"
#include "platform/testing/image_probe.h"
#include "platform/testing/reviewed_picture.h"

namespace model_mesh_test {

// The picture cut into columns x rows tiles.
inline std::vector<plat::Rect> Tiles(const plat::Image& picture, int columns, int rows) {
    std::vector<plat::Rect> tiles;
    for (int j = 0; j < rows; ++j) {
        for (int i = 0; i < columns; ++i) {
            tiles.push_back({picture.width() * i / columns, picture.height() * j / rows,
                             picture.width() * (i + 1) / columns, picture.height() * (j + 1) / rows});
        }
    }
    return tiles;
}

// Per tile, the pixels not white and then those of each colour, in one
// pass over the picture.
inline std::vector<std::vector<int>> TileCounts(const plat::Image& picture, const std::vector<plat::Rect>& tiles,
                                                const std::vector<plat::Colour>& colours) {
    std::vector<std::vector<int>> counts(tiles.size(), std::vector<int>(colours.size() + 1, 0));
    const plat::Colour white = plat::rgb(255, 255, 255);
    for (std::size_t t = 0; t < tiles.size(); ++t) {
        const plat::Rect r = plat::fake::clipped_to(picture, tiles[t]);
        for (int y = r.top; y < r.bottom; ++y) {
            for (int x = r.left; x < r.right; ++x) {
                const plat::Colour c = picture.pixel(x, y);
                if (c == white) continue;
                ++counts[t][0];
                for (std::size_t k = 0; k < colours.size(); ++k) counts[t][k + 1] += c == colours[k];
            }
        }
    }
    return counts;
}

// Per tile, the pixels not white and the pixels of each colour are those of
// the reviewed picture, give or take 20 and a tenth.
inline void ExpectLikeReviewedPicture(const plat::Image& picture, const std::string& file,
                                      const std::vector<plat::Rect>& tiles, const std::vector<plat::Colour>& colours) {
    std::optional<plat::Image> expected;
    plat::fake::read_reviewed_copy(picture, file, expected);
    if (!expected) return;
    const std::vector<std::vector<int>> want = TileCounts(*expected, tiles, colours);
    const std::vector<std::vector<int>> have = TileCounts(picture, tiles, colours);
    for (std::size_t t = 0; t < tiles.size(); ++t) {
        for (std::size_t k = 0; k <= colours.size(); ++k) {
            EXPECT_NEAR(have[t][k], want[t][k], 20 + want[t][k] / 10)
                << file << " tile " << t << (k == 0 ? " not white" : " colour " + std::to_string(colours[k - 1]));
        }
    }
}

}  // namespace model_mesh_test
