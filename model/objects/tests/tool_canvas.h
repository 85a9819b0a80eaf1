#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "framework/core/file_section.h"
#include "framework/core/units.h"
#include "framework/entities/entity.h"
#include "framework/entities/view_mapper.h"
#include "plat/gdi.h"
#include "plat/image.h"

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

    int count(plat::Colour colour, plat::Rect area) const {
        int n = 0;
        for (int y = area.top; y < area.bottom; ++y)
            for (int x = area.left; x < area.right; ++x) n += image.pixel(x, y) == colour;
        return n;
    }
    int not_white(plat::Rect area) const {
        return (area.right - area.left) * (area.bottom - area.top) - count(plat::rgb(255, 255, 255), area);
    }
    // Into the build folder for a person to look at; failures do not matter.
    void save(const std::string& name) const {
        const std::filesystem::path folder = std::filesystem::path(QUARVEL_BINARY_DIR) / "test-images";
        std::error_code ec;
        std::filesystem::create_directories(folder, ec);
        image.write_png(folder / (name + ".png"));
    }
};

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
