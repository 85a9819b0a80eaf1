#pragma once

#include <array>
#include <cstdint>

// Position along a Hilbert curve over a 65536 x 65536 grid, from (0, 0) to
// (65535, 0).
//
// The curve's rule takes one bit of each coordinate per level and carries an
// orientation (swapped axes, mirrored axes) from level to level. The table
// holds that rule for four levels at once: for an orientation and four bits
// of x and y, the eight bits of position and the orientation after them.
namespace hilbert_curve {

namespace detail {

struct Table {
    // Index: orientation << 8 | x bits << 4 | y bits; entry: position << 2 | orientation.
    std::array<std::uint16_t, 4 * 256> entry{};
};

constexpr Table MakeTable() {
    Table table;
    for (unsigned orientation = 0; orientation < 4; ++orientation) {
        for (unsigned bits = 0; bits < 256; ++bits) {
            unsigned swapped = orientation & 1u, mirrored = orientation >> 1;
            unsigned position = 0;
            for (int level = 3; level >= 0; --level) {
                const unsigned bx = (bits >> (4 + level)) & 1u, by = (bits >> level) & 1u;
                const unsigned rx = mirrored ^ (swapped ? by : bx);
                const unsigned ry = mirrored ^ (swapped ? bx : by);
                position = position << 2 | ((3u * rx) ^ ry);
                if (ry == 0) {
                    mirrored ^= rx;
                    swapped ^= 1u;
                }
            }
            table.entry[orientation << 8 | bits] = std::uint16_t(position << 2 | (mirrored << 1 | swapped));
        }
    }
    return table;
}

inline constexpr Table kTable = MakeTable();

}  // namespace detail

inline std::uint32_t Key(std::uint32_t x, std::uint32_t y) {
    std::uint32_t key = 0;
    unsigned orientation = 0;
    for (int shift = 12; shift >= 0; shift -= 4) {
        const unsigned bits = ((x >> shift) & 0xFu) << 4 | ((y >> shift) & 0xFu);
        const unsigned entry = detail::kTable.entry[orientation << 8 | bits];
        key = key << 8 | (entry >> 2);
        orientation = entry & 3u;
    }
    return key;
}

}  // namespace hilbert_curve
