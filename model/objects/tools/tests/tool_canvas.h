#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "framework/core/file_section.h"
#include "framework/core/units.h"
#include "framework/entities/entity.h"
#include "framework/entities/view_mapper.h"
#include "plat/gdi.h"
#include "plat/image.h"
#include "platform/testing/image_probe.h"
#include "platform/testing/reviewed_picture.h"

namespace tool_test {

// A 200 x 200 pixel view of the world window 0..20 x 0..20 in metres: world
// (x, y) lands on pixel (10 x, 200 - 10 y).
struct Canvas {
    plat::Image image{200, 200, plat::rgb(255, 255, 255)};
    plat::CairoDc dc{image};
    GKT_Units units{kUnitsMetricMPa};
    GKT_ViewMapper mapper;

    Canvas() {
        mapper.attach(nullptr, &units, nullptr, nullptr, "Test");
        mapper.set_world_origin(0.0, 20.0);
        mapper.set_world_size(20.0, 20.0);
        mapper.set_device_origin(0, 0);
        mapper.set_device_size(200, 200);
        mapper.set_dc(&dc);
    }

    int count(plat::Colour colour, plat::Rect area) const { return plat::fake::count_colour(image, colour, area); }
    int not_white(plat::Rect area) const { return plat::fake::count_not_colour(image, plat::rgb(255, 255, 255), area); }
    // Into the build folder for a person to look at; failures do not matter.
    void save(const std::string& name) const { image.write_png(plat::fake::review_image_path(name + ".png")); }
};

// A picture kept in the test's data folder for a person to review. Each tile
// compares by how much it draws, so that an object that stops drawing, or
// draws something else, is caught without asking for identical bytes from the
// rasteriser. QUARVEL_UPDATE_FIXTURES=1 writes the fixture anew.
inline void expect_like_reviewed_picture(const plat::Image& picture, const std::string& file,
                                         const std::vector<plat::Rect>& tiles) {
    std::optional<plat::Image> expected;
    plat::fake::read_reviewed_copy(picture, file, expected);
    if (!expected) return;
    const plat::Colour white = plat::rgb(255, 255, 255);
    for (std::size_t i = 0; i < tiles.size(); ++i) {
        SCOPED_TRACE("tile " + std::to_string(i));
        const int want = plat::fake::count_not_colour(*expected, white, tiles[i]);
        EXPECT_NEAR(plat::fake::count_not_colour(picture, white, tiles[i]), want, 20 + want / 10);
    }
}

inline std::vector<std::string> write_record(CEntity& tool) {
    GKT_FileSection section(false, "Drawing Tool %d", 1);
    tool.exchange_file_section(false, section, nullptr);
    return section.lines();
}

// Reads the lines back as the section "Drawing Tool 1" of a file.
inline bool read_record(CEntity& tool, const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    GKT_TextFile file;
    file.open_text(text + "Drawing Tool 1 end:\n");
    GKT_FileSection section(true, "Drawing Tool %d", 1);
    section.exchange_with_file(file);
    return tool.exchange_file_section(true, section, nullptr);
}

}  // namespace tool_test
