/*
 * Gives entity tests an in-memory drawing surface with a fixed world-to-pixel mapping, ways to
 * count the pixels drawn on it, and the bytes an entity writes to an archive.
 */
#pragma once

#include <cstdint>
#include <vector>

#include "framework/entities/entity.h"
#include "framework/entities/view_mapper.h"
#include "plat/archive.h"
#include "plat/gdi.h"
#include "plat/image.h"
#include "platform/testing/image_probe.h"

namespace entity_test {

// A 100 x 100 pixel view of the world window 0..10 x 0..10: world (x, y) lands
// on pixel (10 x, 100 - 10 y).
struct Canvas {
    // The order of these members matters: the device context is built on the image, and the mapper
    // is then given the device context.
    plat::Image image{100, 100, plat::rgb(255, 255, 255)};
    plat::CairoDc dc{image};
    GKT_ViewMapper mapper;

    Canvas() {
        mapper.set_world_origin(0.0, 10.0);
        mapper.set_world_size(10.0, 10.0);
        mapper.set_device_origin(0, 0);
        mapper.set_device_size(100, 100);
        mapper.set_dc(&dc);
    }

    int count(plat::Colour colour, plat::Rect area) const { return plat::fake::count_colour(image, colour, area); }
    int count(plat::Colour colour) const { return count(colour, image.bounds()); }
    int not_white(plat::Rect area) const { return plat::fake::count_not_colour(image, plat::rgb(255, 255, 255), area); }
};

// The entity's archive record.
inline std::vector<std::uint8_t> stored(CEntity& entity) {
    // Declared before the archive, which is handed this vector as the place to store to.
    std::vector<std::uint8_t> bytes;
    plat::Archive archive(plat::Archive::Mode::store, bytes);
    entity.Serialize(archive);
    return bytes;
}

}  // namespace entity_test
