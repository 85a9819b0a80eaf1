#pragma once

// What the property dialogs' picture tests share: controls painted alone,
// laid side by side in one picture and compared with its reviewed copy tile
// by tile, each by the count of its drawn pixels.
#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "plat/image.h"
#include "platform/testing/reviewed_picture.h"

namespace reviewed_tiles {

// Pixels of the area unlike its commonest colour: what is drawn over the
// control's face or the grid's white.
inline int ink(const plat::Image& image, const plat::Rect& area) {
    std::map<plat::Colour, int> counts;
    int most = 0;
    for (int y = std::max(0, area.top); y < std::min(image.height(), area.bottom); ++y)
        for (int x = std::max(0, area.left); x < std::min(image.width(), area.right); ++x)
            most = std::max(most, ++counts[image.pixel(x, y)]);
    return area.width() * area.height() - most;
}

// The tiles side by side on white, each followed by a column of one pixel
// (of the separator's colour, if any), and in areas where each lies; false
// (a failure) for an empty tile.
inline bool lay_out(const std::vector<plat::Image>& tiles, std::optional<plat::Colour> separator,
                    plat::Image& picture, std::vector<plat::Rect>& areas) {
    int width = 0, height = 0;
    for (const plat::Image& tile : tiles) {
        if (tile.empty()) {
            ADD_FAILURE() << "a tile is empty";
            return false;
        }
        width += tile.width() + 1;
        height = std::max(height, tile.height());
    }
    picture = plat::Image(width, height, plat::rgb(255, 255, 255));
    areas.clear();
    int x = 0;
    for (const plat::Image& tile : tiles) {
        picture.blit(x, 0, tile);
        areas.push_back({x, 0, x + tile.width(), tile.height()});
        x += tile.width();
        if (separator) picture.fill_rect({x, 0, x + 1, height}, *separator);
        ++x;
    }
    return true;
}

// Each area of the picture as drawn as in the reviewed copy of file: more
// than least pixels drawn there, and about as many as the copy has (nothing
// compared while the fixtures are being updated).
inline void expect_as_reviewed(const plat::Image& picture, const std::vector<plat::Rect>& areas,
                               const std::string& file, int least) {
    std::optional<plat::Image> expected;
    plat::fake::read_reviewed_copy(picture, file, expected);
    if (!expected) return;
    for (std::size_t i = 0; i < areas.size(); ++i) {
        SCOPED_TRACE("tile " + std::to_string(i));
        const int want = ink(*expected, areas[i]);
        EXPECT_GT(want, least) << "the tile shows something";
        EXPECT_NEAR(ink(picture, areas[i]), want, 20 + want / 10);
    }
}

}  // namespace reviewed_tiles
