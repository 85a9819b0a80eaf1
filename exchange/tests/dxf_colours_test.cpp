/*
 * Checks the colour table and the nearest-colour search used for DXF. The first test has ezdxf
 * print its own palette and compares it entry by entry with kAciPalette; the second feeds fixed
 * colours to NearestAciColour. The two sides order their bytes differently: palette entries hold
 * red in the high byte, the search's input holds it in the low byte.
 */
#include "exchange/dxf/dxf_colours.h"

#include <cstdio>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "exchange/tests/ezdxf_script.h"
#include "plat/text.h"

namespace {

// WindowsRgb(250, 120, 5) gives 0x0578FA.
constexpr std::uint32_t WindowsRgb(int r, int g, int b) { return std::uint32_t(r) | std::uint32_t(g) << 8 | std::uint32_t(b) << 16; }

// The palette is the one the CAD programs' exchange library ships with.
TEST(DxfColours, PaletteIsTheStandardTable) {
    const EzdxfResult result = RunEzdxf(R"(
from ezdxf.colors import aci2rgb
for i in range(1, 256):
    print("%d %d %d %d" % ((i,) + tuple(aci2rgb(i))))
)");
    ASSERT_EQ(result.exit_code, 0) << result.output;
    int index = 0, r = 0, g = 0, b = 0, rows = 0;
    const char* text = result.output.c_str();
    int used = 0;
    // %n stores the characters consumed but is not counted in the result, so a full row returns 4.
    // The next %d skips the line break left behind.
    while (std::sscanf(text, "%d %d %d %d%n", &index, &r, &g, &b, &used) == 4) {
        text += used;
        ++rows;
        EXPECT_EQ(kAciPalette[std::size_t(index)], std::uint32_t(r << 16 | g << 8 | b)) << index;
    }
    // Catches a loop that stopped early on output it could not parse, which would otherwise pass
    // with few rows compared.
    EXPECT_EQ(rows, 255);
    // The script starts at 1, so entry 0 needs its own check.
    EXPECT_EQ(kAciPalette[0], 0x000000u);
    for (const auto& [index_, rgb] : {std::pair{20, 0xFF3F00u}, {30, 0xFF7F00u}, {40, 0xFFBF00u}, {50, 0xFFFF00u}})
        EXPECT_EQ(kAciPalette[std::size_t(index_)], rgb) << index_;
}

TEST(DxfColours, TakesTheNearestNumberAndTheLowerOnATie) {
    struct Case {
        const char* name;
        std::uint32_t windows_rgb;
        int number;
    };
    const Case cases[] = {
        // The colours an export writes.
        {"grey 128", 0x808080, 8},
        {"magenta", 0xFF00FF, 6},
        {"green, also 90", 0x00FF00, 3},
        {"light grey", 0xC0C0C0, 9},
        {"yellow, also 50", 0x00FFFF, 2},
        {"blue, also 170", 0xFF0000, 5},
        {"red is Windows' low byte", WindowsRgb(255, 0, 0), 1},
        {"black, also 250", 0x000000, 0},
        {"nearly orange", WindowsRgb(250, 120, 5), 30},
        {"white, also 255", 0xFFFFFF, 7},
    };
    for (const Case& c : cases) EXPECT_EQ(NearestAciColour(c.windows_rgb), c.number) << c.name;
}

}  // namespace
