#include "app/product_icons.h"

#include <cassert>
#include <initializer_list>
#include <string>

#include "app/product_resources.h"
#include "framework/cad/controls/framework_icons.h"
#include "plat/gdi.h"
#include "plat/resources.h"
#include "plat/types.h"

namespace {

using plat::Colour;
using plat::Point;
using plat::rgb;

// Button images of the file commands, in the framework icons' palette.
const char* const kNew[] = {
    "...kkkkkkk......", "...kwwwwwkk.....", "...kwwwwwkwk....", "...kwwwwwkkkk...", "...kwwwwwwwwk...",
    "...kwwwwwwwwk...", "...kwwwwwwwwk...", "...kwwwwwwwwk...", "...kwwwwwwwwk...", "...kwwwwwwwwk...",
    "...kwwwwwwwwk...", "...kwwwwwwwwk...", "...kwwwwwwwwk...", "...kkkkkkkkkk...", "................",
};
const char* const kOpen[] = {
    "................", "..........kkk...", ".........k...k.k", "..............kk", ".kkk.........kkk",
    "kyyykkkkkkk.....", "kyyyyyyyyyk.....", "kyyyyyyyyyk.....", "kyyykkkkkkkkk...", "kyykoooooooook..",
    "kyk.oooooooook..", "kykoooooooook...", "kkoooooooook....", "kkkkkkkkkkk.....", "................",
};
const char* const kSave[] = {
    "................", ".kkkkkkkkkkkkkk.", ".kbkwwwwwwwwkbk.", ".kbkwwwwwwwwkkk.", ".kbkwwwwwwwwkbk.",
    ".kbkwwwwwwwwkbk.", ".kbbkkkkkkkkbbk.", ".kbbbbbbbbbbbbk.", ".kbbkkkkkkkkbbk.", ".kbbkkkkkwwkbbk.",
    ".kbbkkkkkwwkbbk.", ".kbbkkkkkwwkbbk.", "..kbkkkkkkkkbbk.", "...kkkkkkkkkkkk.", "................",
};
const char* const kPrint[] = {
    "................", "....kkkkkkkk....", "....kwwwwwwk....", "....kwkkkkwk....", "....kwwwwwwk....",
    "..kkkkkkkkkkkk..", ".kgggggggggggnk.", ".kggggggggggggk.", ".kkkkkkkkkkkkkk.", ".kgkwwwwwwwwkgk.",
    ".kkkwkkkkkkwkkk.", "...kwwwwwwwwk...", "...kkkkkkkkkk...", "................", "................",
};
const char* const kPreview[] = {
    "................", ".kkkkkkkkk......", ".kwwwwwwwkk.....", ".kwkkkwwwkwk....", ".kwwwwkkkkkkk...",
    ".kwkkkkcwwckk...", ".kwwwkcwwwwck...", ".kwkkkcwwwwck...", ".kwwwkcwwwwck...", ".kwkkkkcwwckk...",
    ".kwwwwwkkkkkk...", ".kwwwwwwwwwkkk..", ".kkkkkkkkkkk.kkk", "..............kk", "................",
};
const char* const kHelp[] = {
    "................", ".....kkkkkk.....", "....kbbbbbbk....", "...kbbk..kbbk...", "...kbbk..kbbk...",
    "........kbbk....", ".......kbbk.....", "......kbbk......", "......kbbk......", "......kbbk......",
    "................", "......kbbk......", "......kbbk......", "................", "................",
};

const GKT_PixelMap kFileImages[] = {
    {plat::ID_FILE_NEW, kNew, 16, 15, {}},      {plat::ID_FILE_OPEN, kOpen, 16, 15, {}},
    {plat::ID_FILE_SAVE, kSave, 16, 15, {}},    {plat::ID_FILE_PRINT, kPrint, 16, 15, {}},
    {plat::ID_FILE_PRINT_PREVIEW, kPreview, 16, 15, {}}, {QV_CMD_HELP_TOPICS, kHelp, 16, 15, {}},
};

// The colours of the model's objects, so that a button looks like what it makes.
constexpr Colour kExcavation = rgb(200, 0, 0);
constexpr Colour kExternal = rgb(0, 0, 0);
constexpr Colour kMaterial = rgb(0, 140, 0);
constexpr Colour kStage = rgb(0, 0, 200);
constexpr Colour kJoint = rgb(220, 120, 0);
constexpr Colour kWater = rgb(0, 120, 220);
constexpr Colour kInterface = rgb(180, 0, 180);
constexpr Colour kMesh = rgb(90, 90, 90);
constexpr Colour kLoad = rgb(200, 0, 0);
constexpr Colour kSupport = rgb(0, 100, 100);
constexpr Colour kTool = rgb(40, 40, 120);

// The shapes the images are drawn of; each in its command's colour.
enum class Glyph {
    closed_boundary,  // a closed polygon
    open_boundary,    // an open polyline
    vertices,         // a polyline with its vertices
    arrows,           // arrows down onto a line: a distributed load
    line_load,        // one arrow onto a node
    bolt,             // a line with a plate at its head
    liner,            // an arc drawn thick
    spring,           // a zigzag
    restraint,        // a triangle on rollers
    drop,             // a drop of water
    mesh,             // triangles
    magnifier,        // a lens
    hand,             // four fingers
    eye,              // display options
    play,             // run the analysis
    chart,            // interpret the results
    sheet,            // a settings sheet with lines
    info,             // an i in a circle
    ruler,            // a rule with ticks
    stress,           // a square with arrows on its sides
};

// What sits in the corner of the image and tells related commands apart.
enum class Mark { none, add, remove, move, edit, text };

struct Icon {
    unsigned command;
    Glyph glyph;
    Colour colour;
    Mark mark = Mark::none;
    const char* text = "";  // Mark::text: one or two letters
};

const Icon kIcons[] = {
    {QV_CMD_EDIT_COPY, Glyph::sheet, kTool, Mark::text, "C"},
    {GKT_CMD_SAVE_AS_RTF, Glyph::sheet, kTool, Mark::text, "R"},
    {GKT_CMD_SAVE_AS_TXT, Glyph::sheet, kTool, Mark::text, "T"},
    {QV_CMD_ZOOM_ALL, Glyph::magnifier, kTool, Mark::text, "A"},
    {QV_CMD_ZOOM_IN, Glyph::magnifier, kTool, Mark::add},
    {QV_CMD_ZOOM_OUT, Glyph::magnifier, kTool, Mark::remove},
    {QV_CMD_ZOOM_WINDOW, Glyph::magnifier, kTool, Mark::text, "W"},
    {QV_CMD_ZOOM_MOUSE, Glyph::magnifier, kTool, Mark::move},
    {QV_CMD_ZOOM_EXCAVATION, Glyph::magnifier, kExcavation, Mark::text, "E"},
    {QV_CMD_PAN, Glyph::hand, kTool},
    {QV_CMD_DISPLAY_OPTIONS, Glyph::eye, kTool},
    {QV_CMD_INFO_VIEWER, Glyph::info, kTool},
    {QV_CMD_SHOW_COORDINATES, Glyph::vertices, kTool, Mark::text, "xy"},
    {QV_CMD_RULER, Glyph::ruler, kTool},
    {QV_CMD_STRESS_BLOCK, Glyph::stress, kLoad},
    {QV_CMD_SHOW_PORE_PRESSURES, Glyph::drop, kWater, Mark::text, "u"},
    {QV_CMD_PROJECT_SETTINGS, Glyph::sheet, kTool},
    {QV_CMD_COMPUTE, Glyph::play, kMaterial},
    {QV_CMD_COMPUTE_GROUNDWATER, Glyph::play, kWater},
    {QV_CMD_INTERPRET, Glyph::chart, kTool},
    {QV_CMD_ADD_EXCAVATION, Glyph::closed_boundary, kExcavation},
    {QV_CMD_ADD_EXTERNAL, Glyph::closed_boundary, kExternal},
    {QV_CMD_ADD_MATERIAL, Glyph::open_boundary, kMaterial},
    {QV_CMD_ADD_STAGE, Glyph::open_boundary, kStage},
    {QV_CMD_ADD_JOINT, Glyph::open_boundary, kJoint},
    {QV_CMD_ADD_PIEZOMETRIC_LINE, Glyph::open_boundary, kWater, Mark::text, "P"},
    {QV_CMD_ADD_STRUCTURAL_INTERFACE, Glyph::open_boundary, kInterface, Mark::text, "S"},
    {QV_CMD_DELETE_BOUNDARIES, Glyph::closed_boundary, kExternal, Mark::remove},
    {QV_CMD_MOVE_BOUNDARIES, Glyph::closed_boundary, kExternal, Mark::move},
    {QV_CMD_ADD_VERTICES, Glyph::vertices, kExternal, Mark::add},
    {QV_CMD_MOVE_VERTICES, Glyph::vertices, kExternal, Mark::move},
    {QV_CMD_DELETE_VERTICES, Glyph::vertices, kExternal, Mark::remove},
    {QV_CMD_EDIT_COORDINATES, Glyph::vertices, kExternal, Mark::edit},
    {QV_CMD_MESH_SETUP, Glyph::mesh, kMesh, Mark::edit},
    {QV_CMD_DISCRETIZE, Glyph::vertices, kMesh},
    {QV_CMD_DISCRETIZE_AND_MESH, Glyph::mesh, kMesh},
    {QV_CMD_REMOVE_MESH, Glyph::mesh, kMesh, Mark::remove},
    {QV_CMD_CUSTOM_DISCRETIZE, Glyph::vertices, kMesh, Mark::edit},
    {QV_CMD_MAPPED_RECTANGULAR_MESH, Glyph::mesh, kMesh, Mark::text, "4"},
    {QV_CMD_MAPPED_TRIANGULAR_MESH, Glyph::mesh, kMesh, Mark::text, "3"},
    {QV_CMD_SHOW_MESH_QUALITY, Glyph::mesh, kMesh, Mark::text, "Q"},
    {QV_CMD_FIELD_STRESS, Glyph::stress, kLoad, Mark::edit},
    {QV_CMD_ADD_UNIFORM_LOAD, Glyph::arrows, kLoad, Mark::add},
    {QV_CMD_DELETE_DISTRIBUTED_LOAD, Glyph::arrows, kLoad, Mark::remove},
    {QV_CMD_EDIT_DISTRIBUTED_LOAD, Glyph::arrows, kLoad, Mark::edit},
    {QV_CMD_ADD_LINE_LOAD, Glyph::line_load, kLoad, Mark::add},
    {QV_CMD_SEISMIC_LOADING, Glyph::arrows, kLoad, Mark::text, "S"},
    {QV_CMD_DEFINE_MATERIALS, Glyph::sheet, kMaterial},
    {QV_CMD_DEFINE_BOLTS, Glyph::bolt, kSupport, Mark::edit},
    {QV_CMD_DEFINE_LINERS, Glyph::liner, kSupport, Mark::edit},
    {QV_CMD_DEFINE_JOINTS, Glyph::open_boundary, kJoint, Mark::edit},
    {QV_CMD_ASSIGN_PROPERTIES, Glyph::sheet, kMaterial, Mark::text, "A"},
    {QV_CMD_SET_GROUNDWATER_CONDITIONS, Glyph::drop, kWater, Mark::edit},
    {QV_CMD_SHOW_GROUNDWATER_CONDITIONS, Glyph::drop, kWater},
    {QV_CMD_ADD_DISCHARGE_SECTION, Glyph::open_boundary, kWater, Mark::add},
    {QV_CMD_WATER_PRESSURE_GRID, Glyph::drop, kWater, Mark::text, "#"},
    {QV_CMD_ADD_BOLT, Glyph::bolt, kSupport, Mark::add},
    {QV_CMD_ADD_BOLT_PATTERN, Glyph::bolt, kSupport, Mark::text, "P"},
    {QV_CMD_ADD_LINER, Glyph::liner, kSupport, Mark::add},
    {QV_CMD_DELETE_LINER, Glyph::liner, kSupport, Mark::remove},
    {QV_CMD_ADD_SPRING, Glyph::spring, kSupport, Mark::add},
    {QV_CMD_FREE, Glyph::restraint, kSupport, Mark::text, "F"},
    {QV_CMD_RESTRAIN_X, Glyph::restraint, kSupport, Mark::text, "X"},
    {QV_CMD_RESTRAIN_Y, Glyph::restraint, kSupport, Mark::text, "Y"},
    {QV_CMD_RESTRAIN_XY, Glyph::restraint, kSupport, Mark::text, "XY"},
    // Images for menus only.
    {QV_CMD_HOME_PAGE, Glyph::info, kWater, Mark::text, "W"},
    {QV_CMD_PREFERENCES, Glyph::sheet, kTool, Mark::edit},
};

void pen(plat::Dc& dc, Colour colour, int width = 1) { dc.SelectObject(plat::Pen{plat::PS_SOLID, width, colour}); }

void lines(plat::Dc& dc, std::initializer_list<Point> points) {
    dc.Polyline(points.begin(), static_cast<int>(points.size()));
}

void dot(plat::Dc& dc, Point p, Colour colour) { dc.FillSolidRect({p.x - 1, p.y - 1, p.x + 2, p.y + 2}, colour); }

void arrow_down(plat::Dc& dc, int x, int top, int bottom) {
    lines(dc, {{x, top}, {x, bottom}});
    lines(dc, {{x - 2, bottom - 2}, {x, bottom}, {x + 2, bottom - 2}});
}

void paint_glyph(plat::Dc& dc, Glyph glyph, Colour colour) {
    dc.SelectObject(plat::Brush::null());
    pen(dc, colour);
    switch (glyph) {
        case Glyph::closed_boundary: {
            const Point p[] = {{2, 10}, {4, 3}, {11, 2}, {13, 8}, {8, 12}};
            pen(dc, colour, 2);
            dc.Polygon(p, 5);
            break;
        }
        case Glyph::open_boundary:
            pen(dc, colour, 2);
            lines(dc, {{1, 12}, {5, 6}, {9, 8}, {14, 2}});
            break;
        case Glyph::vertices:
            lines(dc, {{2, 12}, {5, 4}, {10, 7}, {13, 2}});
            for (Point p : {Point{2, 12}, Point{5, 4}, Point{10, 7}, Point{13, 2}}) dot(dc, p, colour);
            break;
        case Glyph::arrows:
            lines(dc, {{1, 12}, {14, 12}});
            for (int x : {3, 7, 11}) arrow_down(dc, x, 2, 10);
            break;
        case Glyph::line_load:
            arrow_down(dc, 7, 1, 9);
            dc.Ellipse(5, 10, 10, 15);
            break;
        case Glyph::bolt:
            pen(dc, colour, 2);
            lines(dc, {{3, 12}, {12, 3}});
            lines(dc, {{1, 10}, {5, 14}});
            break;
        case Glyph::liner:
            pen(dc, colour, 3);
            dc.Arc({1, 2, 14, 20}, {14, 10}, {1, 10});
            break;
        case Glyph::spring:
            lines(dc, {{1, 7}, {3, 7}, {4, 3}, {6, 11}, {8, 3}, {10, 11}, {12, 7}, {14, 7}});
            break;
        case Glyph::restraint: {
            const Point p[] = {{7, 2}, {2, 9}, {12, 9}};
            dc.Polygon(p, 3);
            dc.Ellipse(2, 10, 6, 14);
            dc.Ellipse(8, 10, 12, 14);
            break;
        }
        case Glyph::drop: {
            dc.SelectObject(plat::Brush::solid(colour));
            const Point p[] = {{7, 1}, {3, 8}, {4, 12}, {7, 13}, {10, 12}, {11, 8}};
            dc.Polygon(p, 6);
            break;
        }
        case Glyph::mesh:
            lines(dc, {{1, 13}, {13, 13}, {13, 1}, {1, 1}, {1, 13}, {7, 7}, {13, 13}});
            lines(dc, {{1, 1}, {7, 7}, {13, 1}});
            break;
        case Glyph::magnifier:
            pen(dc, colour, 2);
            dc.Ellipse(1, 1, 11, 11);
            lines(dc, {{10, 10}, {14, 14}});
            break;
        case Glyph::hand:
            for (int x : {4, 7, 10}) lines(dc, {{x, 2}, {x, 9}});
            lines(dc, {{2, 6}, {3, 11}, {6, 14}, {11, 14}, {13, 8}});
            break;
        case Glyph::eye:
            dc.Arc({0, 2, 15, 16}, {15, 7}, {0, 7});
            dc.Arc({0, -2, 15, 12}, {0, 7}, {15, 7});
            dc.SelectObject(plat::Brush::solid(colour));
            dc.Ellipse(5, 4, 10, 10);
            break;
        case Glyph::play: {
            dc.SelectObject(plat::Brush::solid(colour));
            const Point p[] = {{3, 1}, {13, 7}, {3, 13}};
            dc.Polygon(p, 3);
            break;
        }
        case Glyph::chart:
            lines(dc, {{1, 1}, {1, 13}, {14, 13}});
            lines(dc, {{2, 11}, {5, 6}, {8, 8}, {13, 2}});
            break;
        case Glyph::sheet:
            dc.SelectObject(plat::Brush::solid(rgb(255, 255, 255)));
            dc.Rectangle(2, 1, 12, 14);
            for (int y : {4, 7, 10}) lines(dc, {{4, y}, {10, y}});
            break;
        case Glyph::info:
            dc.Ellipse(1, 0, 14, 13);
            lines(dc, {{7, 5}, {7, 10}});
            dot(dc, {7, 3}, colour);
            break;
        case Glyph::ruler:
            dc.Rectangle(0, 5, 15, 11);
            for (int x = 2; x < 14; x += 3) lines(dc, {{x, 5}, {x, 8}});
            break;
        case Glyph::stress:
            dc.Rectangle(4, 4, 11, 11);
            arrow_down(dc, 7, 0, 3);
            lines(dc, {{0, 7}, {3, 7}});
            lines(dc, {{11, 7}, {15, 7}});
            break;
    }
}

void paint_mark(plat::Dc& dc, const Icon& icon) {
    constexpr Colour ink = rgb(0, 0, 0);
    switch (icon.mark) {
        case Mark::none: return;
        case Mark::add:
            dc.FillSolidRect({9, 9, 16, 15}, rgb(255, 255, 255));
            pen(dc, rgb(0, 140, 0), 2);
            lines(dc, {{10, 12}, {15, 12}});
            lines(dc, {{12, 10}, {12, 15}});
            return;
        case Mark::remove:
            pen(dc, rgb(220, 0, 0), 2);
            lines(dc, {{9, 9}, {15, 15}});
            lines(dc, {{15, 9}, {9, 15}});
            return;
        case Mark::move:
            pen(dc, ink);
            lines(dc, {{9, 12}, {15, 12}});
            lines(dc, {{12, 9}, {12, 15}});
            lines(dc, {{13, 11}, {15, 12}, {13, 13}});
            return;
        case Mark::edit:
            pen(dc, rgb(160, 100, 0), 2);
            lines(dc, {{9, 15}, {15, 9}});
            return;
        case Mark::text: {
            plat::Font font;
            font.height = -8;
            font.weight = plat::FW_BOLD;
            dc.SelectObject(font);
            dc.SetBkMode(plat::TRANSPARENT);
            dc.SetTextColor(ink);
            const std::string text = icon.text;
            const int x = text.size() > 1 ? 6 : 10;
            dc.TextOut(x, 7, text);
            return;
        }
    }
}

// The arrow over a region: click inside a region.
const char* const kRegionCursor[] = {
    "................................",
    ".k..............................",
    ".kk.............................",
    ".kwk............................",
    ".kwwk...........................",
    ".kwwwk..........................",
    ".kwwwwk.........................",
    ".kwwwwwk........................",
    ".kwwwwwwk.......................",
    ".kwwwwwwwk......................",
    ".kwwwwwwwwk.....................",
    ".kwwwwwkkkkk....................",
    ".kwwkwwk........................",
    ".kwk.kwwk.......................",
    ".kk..kwwk.......................",
    ".k....kwwk................kkkk..",
    "......kwwk........kkkkkkkk...k..",
    ".......kk.....kkkk...........k..",
    "..............k..............k..",
    "..............k..............k..",
    "...............k.............k..",
    "...............k....kkkk.....k..",
    "...............k....kkkk......k.",
    "...............k....kkkk......k.",
    "................k...kkkk......k.",
    "................k.............k.",
    "................k.............k.",
    "................k.............k.",
    ".................k............k.",
    ".................k......kkkkkkk.",
    ".................kkkkkkk........",
    "................................",
};

const GKT_PixelMap kCursorImages[] = {
    {QV_CURSOR_REGION, kRegionCursor, 32, 32, {1, 1}},
};

}  // namespace

std::optional<plat::Image> QuarvelButtonImage(unsigned command) {
    for (const GKT_PixelMap& map : kFileImages) {
        if (map.id != command) continue;
        plat::Loaded<plat::Image> image = decode_pixel_map(map);
        assert(image && "a button image that does not decode");
        if (image) return *image.value;
    }
    for (const Icon& icon : kIcons) {
        if (icon.command != command) continue;
        plat::Image image(16, 15, plat::kResourceMaskColour);
        plat::CairoDc dc(image);
        paint_glyph(dc, icon.glyph, icon.colour);
        paint_mark(dc, icon);
        return image;
    }
    // The framework's commands keep the framework's images.
    for (const GKT_PixelMap& map : framework_button_images()) {
        if (map.id != command) continue;
        plat::Loaded<plat::Image> image = decode_pixel_map(map);
        if (image) return *image.value;
    }
    return std::nullopt;
}

std::span<const GKT_PixelMap> QuarvelCursorImages() { return kCursorImages; }
