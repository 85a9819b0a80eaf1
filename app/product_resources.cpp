#include "app/product_resources.h"

#include <cassert>
#include <string>
#include <utility>
#include <vector>

#include "framework/cad/controls/framework_icons.h"
#include "framework/cad/shell/framework_resources.h"
#include "plat/gdi.h"
#include "plat/types.h"

namespace {

using plat::AccelEntry;
using plat::menu_command;
using plat::menu_popup;
using plat::menu_separator;

// Button images of the main toolbar, in the framework icons' palette.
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

const GKT_PixelMap kButtons[] = {
    {plat::ID_FILE_NEW, kNew, 16, 15, {}},      {plat::ID_FILE_OPEN, kOpen, 16, 15, {}},
    {plat::ID_FILE_SAVE, kSave, 16, 15, {}},    {plat::ID_FILE_PRINT, kPrint, 16, 15, {}},
    {plat::ID_FILE_PRINT_PREVIEW, kPreview, 16, 15, {}}, {QV_CMD_HELP_TOPICS, kHelp, 16, 15, {}},
};

const unsigned kMainToolbar[] = {
    plat::ID_FILE_NEW, plat::ID_FILE_OPEN, plat::ID_FILE_SAVE, 0, plat::ID_FILE_PRINT, plat::ID_FILE_PRINT_PREVIEW,
    0, QV_CMD_HELP_TOPICS,
};

// What the status bar says of each command, and after the line break its tooltip.
const std::pair<unsigned, const char*> kPrompts[] = {
    {plat::ID_FILE_NEW, "Create a new model\nNew"},
    {plat::ID_FILE_OPEN, "Open an existing model\nOpen"},
    {plat::ID_FILE_CLOSE, "Close the active model\nClose"},
    {plat::ID_FILE_SAVE, "Save the active model\nSave"},
    {plat::ID_FILE_SAVE_AS, "Save the active model with a new name\nSave As"},
    {plat::ID_FILE_PRINT, "Print the active view\nPrint"},
    {plat::ID_FILE_PRINT_PREVIEW, "Display full pages\nPrint Preview"},
    {plat::ID_FILE_PRINT_SETUP, "Change the printer and printing options\nPrint Setup"},
    {GKT_CMD_EDIT_UNDO, "Undo the last action\nUndo"},
    {GKT_CMD_EDIT_REDO, "Redo the previously undone action\nRedo"},
    {plat::ID_APP_EXIT, "Quit the application; prompts to save models\nExit"},
    {plat::ID_APP_ABOUT, "Display program information, version number and copyright\nAbout"},
    {plat::ID_WINDOW_NEW, "Open another window for the active model\nNew Window"},
    {QV_CMD_WINDOW_NEXT, "Switch to the next window\nNext Window"},
    {QV_CMD_HELP_TOPICS, "List Help topics\nHelp Topics"},
    {QV_CMD_ZOOM_ALL, "Zoom to show the whole model\nZoom All"},
    {QV_CMD_VIEW_TOOLBAR, "Show or hide the toolbar\nToggle Toolbar"},
    {QV_CMD_VIEW_STATUS_BAR, "Show or hide the status bar\nToggle Status Bar"},
    {plat::AFX_IDS_IDLEMESSAGE, "For Help, press F1"},
};

plat::MenuTemplate main_menu() {
    plat::MenuTemplate menu;
    menu.items = {
        menu_popup("&File",
                   {menu_command(plat::ID_FILE_NEW, "&New\tCtrl+N"),
                    menu_command(plat::ID_FILE_OPEN, "&Open...\tCtrl+O"), menu_command(plat::ID_FILE_CLOSE, "&Close"),
                    menu_separator(), menu_command(plat::ID_FILE_SAVE, "&Save\tCtrl+S"),
                    menu_command(plat::ID_FILE_SAVE_AS, "Save &As..."),
                    menu_separator(), menu_command(plat::ID_FILE_PRINT, "&Print...\tCtrl+P"),
                    menu_command(plat::ID_FILE_PRINT_PREVIEW, "Print Pre&view"),
                    menu_command(plat::ID_FILE_PRINT_SETUP, "P&rint Setup..."), menu_separator(),
                    menu_command(plat::ID_FILE_MRU_FILE1, "Recent File", plat::MF_GRAYED),
                    menu_command(GKT_CMD_RECENT_FOLDER_FIRST, "Recent Folder", plat::MF_GRAYED), menu_separator(),
                    menu_command(plat::ID_APP_EXIT, "E&xit")}),
        menu_popup("&Edit", {menu_command(GKT_CMD_EDIT_UNDO, "&Undo\tCtrl+Z"),
                             menu_command(GKT_CMD_EDIT_REDO, "&Redo\tCtrl+Y")}),
        menu_popup("&View",
                   {menu_command(QV_CMD_ZOOM_ALL, "Zoom &All\tF2"), menu_command(GKT_CMD_ZOOM_IN, "Zoom &In\tF5"),
                    menu_command(GKT_CMD_ZOOM_OUT, "Zoom &Out\tF4"), menu_command(GKT_CMD_ZOOM_WINDOW, "Zoom &Window"),
                    menu_command(GKT_CMD_ZOOM_MOUSE, "Zoom &Mouse"), menu_command(GKT_CMD_PAN, "&Pan\tF10"),
                    menu_separator(), menu_command(GKT_CMD_GRID, "&Grid"), menu_command(GKT_CMD_SNAP, "&Snap"),
                    menu_command(GKT_CMD_ORTHO, "&Ortho"), menu_command(GKT_CMD_OBJECT_SNAP, "O&bject Snap"),
                    menu_command(GKT_CMD_GRID_SETTINGS, "Grid Se&ttings..."),
                    menu_command(GKT_CMD_SNAP_SETTINGS, "Snap Setti&ngs..."), menu_separator(),
                    menu_command(QV_CMD_VIEW_TOOLBAR, "&Toolbar"),
                    menu_command(QV_CMD_VIEW_STATUS_BAR, "Status &Bar")}),
        menu_popup("&Draw",
                   {menu_command(GKT_CMD_TOOL_LINE, "&Line"), menu_command(GKT_CMD_TOOL_ARROW, "&Arrow"),
                    menu_command(GKT_CMD_TOOL_POLYLINE, "&Polyline"), menu_command(GKT_CMD_TOOL_POLYGON, "Pol&ygon"),
                    menu_command(GKT_CMD_TOOL_PENCIL, "Pe&ncil"), menu_command(GKT_CMD_TOOL_RECTANGLE, "&Rectangle"),
                    menu_command(GKT_CMD_TOOL_CIRCLE, "&Circle"), menu_command(GKT_CMD_TOOL_TEXT_BOX, "&Text Box"),
                    menu_separator(),
                    menu_popup("&Dimension", {menu_command(GKT_CMD_TOOL_MEASURE, "&Measure"),
                                              menu_command(GKT_CMD_TOOL_DIM_LENGTH, "&Length"),
                                              menu_command(GKT_CMD_TOOL_DIM_WIDTH, "&Width"),
                                              menu_command(GKT_CMD_TOOL_DIM_HEIGHT, "&Height"),
                                              menu_command(GKT_CMD_TOOL_DIM_ANGLE, "&Angle")}),
                    menu_command(GKT_CMD_TOOL_AXES, "A&xes"), menu_command(GKT_CMD_TOOL_WATER_LEVEL, "&Water Level"),
                    menu_command(GKT_CMD_TOOL_LOAD_IMAGE, "&Image..."), menu_separator(),
                    menu_command(GKT_CMD_TOOL_ERASER, "&Eraser"),
                    menu_command(GKT_CMD_DELETE_ALL_TOOLS, "Delete All &Drawing Tools"),
                    menu_command(GKT_CMD_SHOW_TOOLS, "&Show Drawing Tools")}),
        menu_popup("&Window", {menu_command(plat::ID_WINDOW_NEW, "&New Window"),
                               menu_command(QV_CMD_WINDOW_NEXT, "Ne&xt")}),
        menu_popup("&Help", {menu_command(QV_CMD_HELP_TOPICS, "&Help Topics\tF1"), menu_separator(),
                             menu_command(plat::ID_APP_ABOUT, "&About Quarvel...")}),
    };
    return menu;
}

// The pop-ups of the model objects' right-click menus, found by their names.
plat::MenuTemplate context_menu() {
    return {{
        menu_popup("StressBlock", {menu_command(QV_CMD_STRESS_BLOCK, "Stress &Block && Seismic"),
                                   menu_command(QV_CMD_SEISMIC_LOADING, "Seismic &Loading...")}),
    }};
}

std::vector<AccelEntry> accelerators() {
    constexpr unsigned char ctrl = AccelEntry::FVIRTKEY | AccelEntry::FCONTROL;
    constexpr unsigned char key = AccelEntry::FVIRTKEY;
    // F1 to F24 follow each other.
    const auto f = [](int n) { return static_cast<unsigned short>(plat::VK_F1 + n - 1); };
    return {
        {ctrl, 'N', plat::ID_FILE_NEW},       {ctrl, 'O', plat::ID_FILE_OPEN},      {ctrl, 'S', plat::ID_FILE_SAVE},
        {ctrl, 'P', plat::ID_FILE_PRINT},     {ctrl, 'Z', GKT_CMD_EDIT_UNDO},       {ctrl, 'Y', GKT_CMD_EDIT_REDO},
        {key, f(1), QV_CMD_HELP_TOPICS},       {key, f(2), QV_CMD_ZOOM_ALL},
        {key, f(4), GKT_CMD_ZOOM_OUT},         {key, f(5), GKT_CMD_ZOOM_IN},         {key, f(10), GKT_CMD_PAN},
        {key, f(9), GKT_CMD_SNAP},             {key, f(8), GKT_CMD_ORTHO},           {key, f(3), GKT_CMD_OBJECT_SNAP},
        {key, f(7), GKT_CMD_GRID},
    };
}

plat::Image toolbar_strip() {
    int cells = 0;
    for (const unsigned b : kMainToolbar) cells += b != 0;
    plat::Image strip(16 * cells, 15, plat::kResourceMaskColour);
    int x = 0;
    for (const unsigned b : kMainToolbar) {
        if (b == 0) continue;
        for (const GKT_PixelMap& map : kButtons) {
            if (map.id != b) continue;
            plat::Loaded<plat::Image> image = decode_pixel_map(map);
            assert(image && "a toolbar image that does not decode");
            if (image) strip.blit(x, 0, *image.value);
        }
        x += 16;
    }
    return strip;
}

plat::Image splash_bitmap() {
    plat::Image image(400, 240, plat::rgb(24, 56, 112));
    plat::CairoDc dc(image);
    dc.FillSolidRect({0, 180, 400, 240}, plat::rgb(232, 128, 0));
    dc.SetBkMode(plat::TRANSPARENT);
    dc.SetTextColor(plat::rgb(255, 255, 255));
    plat::Font title;
    title.height = -40;
    title.weight = plat::FW_BOLD;
    dc.SelectObject(title);
    dc.TextOut(24, 64, "Quarvel 6.0");
    plat::Font line;
    line.height = -16;
    dc.SelectObject(line);
    dc.TextOut(26, 120, "2D finite-element analysis of excavations");
    return image;
}

plat::ResourceTable build() {
    plat::ResourceTable table("quarvel");
    table.add_string(plat::AFX_IDS_APP_TITLE, "Quarvel 6.0");
    table.add_string(QV_IDR_MAINFRAME, "Quarvel 6.0");
    table.add_string(QV_IDR_MODEL, kQuarvelDocString);
    for (const auto& [id, text] : kPrompts) table.add_string(id, text);
    for (unsigned id = plat::ID_FILE_MRU_FILE1; id <= plat::ID_FILE_MRU_FILE16; ++id)
        table.add_string(id, "Open this model");
    table.add_menu(QV_IDR_MAINFRAME, main_menu());
    table.add_menu(QV_IDR_CONTEXT_MENU, context_menu());
    table.add_accelerators(QV_IDR_MAINFRAME, accelerators());
    table.add_bitmap(QV_IDR_MAINFRAME, toolbar_strip());
    table.add_toolbar(QV_IDR_MAINFRAME, {{std::begin(kMainToolbar), std::end(kMainToolbar)}, {16, 15}, 0});
    table.add_bitmap(QV_IDB_SPLASH, splash_bitmap());
    return table;
}

}  // namespace

const plat::ResourceTable& QuarvelResources() {
    static const plat::ResourceTable table = build();
    return table;
}

void RegisterQuarvelResources(plat::ResourceChain& chain) {
    chain.append(&QuarvelResources());
    RegisterFrameworkResources(chain);
}
