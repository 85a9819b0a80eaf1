#pragma once

#include <array>
#include <cstdint>

// The DXF colour numbers 0 to 255 (the AutoCAD Color Index) as the
// standard palette of the model space gives them, each 0xRRGGBB; 0 is
// black, 1 to 7 the named colours, 250 to 255 the greys.
extern const std::array<std::uint32_t, 256> kAciPalette;

// The colour number nearest a Windows RGB value (0x00BBGGRR: red in the low
// byte): the least sum of the squared differences of the three parts, the
// lower number on a tie.
int NearestAciColour(std::uint32_t windows_rgb);
