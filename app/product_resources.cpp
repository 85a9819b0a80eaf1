#include "app/product_resources.h"

#include <cassert>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "app/product_icons.h"
#include "app/product_menus.h"
#include "framework/cad/shell/framework_resources.h"
#include "plat/gdi.h"
#include "plat/menu.h"
#include "plat/types.h"

namespace {

struct Toolbar {
    unsigned id;
    std::vector<unsigned> buttons;  // 0 for separators
};

// The toolbars the product makes (the framework makes its Undo and Redo bar).
const std::vector<Toolbar>& toolbars() {
    static const std::vector<Toolbar> bars = {
        {QV_IDR_MAINFRAME,
         {plat::ID_FILE_NEW, plat::ID_FILE_OPEN, plat::ID_FILE_SAVE, 0, plat::ID_FILE_PRINT,
          plat::ID_FILE_PRINT_PREVIEW, 0, QV_CMD_EDIT_COPY, 0, QV_CMD_ZOOM_ALL, QV_CMD_ZOOM_IN, QV_CMD_ZOOM_OUT,
          QV_CMD_ZOOM_WINDOW, QV_CMD_ZOOM_MOUSE, QV_CMD_PAN, QV_CMD_ZOOM_EXCAVATION, 0, QV_CMD_HELP_TOPICS}},
        {QV_IDR_VIEW_TOOLBAR,
         {QV_CMD_DISPLAY_OPTIONS, QV_CMD_INFO_VIEWER, QV_CMD_SHOW_COORDINATES, QV_CMD_RULER, QV_CMD_STRESS_BLOCK,
          QV_CMD_SHOW_PORE_PRESSURES}},
        {QV_IDR_ANALYSIS_TOOLBAR, {QV_CMD_PROJECT_SETTINGS, 0, QV_CMD_COMPUTE, QV_CMD_COMPUTE_GROUNDWATER,
                                   QV_CMD_INTERPRET}},
        {QV_IDR_BOUNDARIES_TOOLBAR,
         {QV_CMD_ADD_EXCAVATION, QV_CMD_ADD_EXTERNAL, QV_CMD_ADD_MATERIAL, QV_CMD_ADD_STAGE, QV_CMD_ADD_JOINT,
          QV_CMD_ADD_PIEZOMETRIC_LINE, QV_CMD_ADD_STRUCTURAL_INTERFACE, 0, QV_CMD_DELETE_BOUNDARIES,
          QV_CMD_MOVE_BOUNDARIES, 0, QV_CMD_ADD_VERTICES, QV_CMD_MOVE_VERTICES, QV_CMD_DELETE_VERTICES,
          QV_CMD_EDIT_COORDINATES}},
        {QV_IDR_MESH_TOOLBAR,
         {QV_CMD_MESH_SETUP, QV_CMD_DISCRETIZE, QV_CMD_DISCRETIZE_AND_MESH, QV_CMD_REMOVE_MESH, 0,
          QV_CMD_CUSTOM_DISCRETIZE, QV_CMD_MAPPED_RECTANGULAR_MESH, QV_CMD_MAPPED_TRIANGULAR_MESH,
          QV_CMD_SHOW_MESH_QUALITY}},
        {QV_IDR_LOADING_TOOLBAR,
         {QV_CMD_FIELD_STRESS, QV_CMD_SEISMIC_LOADING, 0, QV_CMD_ADD_UNIFORM_LOAD, QV_CMD_DELETE_DISTRIBUTED_LOAD,
          QV_CMD_EDIT_DISTRIBUTED_LOAD, QV_CMD_ADD_LINE_LOAD}},
        {QV_IDR_PROPERTIES_TOOLBAR,
         {QV_CMD_DEFINE_MATERIALS, QV_CMD_DEFINE_BOLTS, QV_CMD_DEFINE_LINERS, QV_CMD_DEFINE_JOINTS, 0,
          QV_CMD_ASSIGN_PROPERTIES}},
        {QV_IDR_GROUNDWATER_TOOLBAR,
         {QV_CMD_SET_GROUNDWATER_CONDITIONS, QV_CMD_SHOW_GROUNDWATER_CONDITIONS, QV_CMD_ADD_DISCHARGE_SECTION,
          QV_CMD_WATER_PRESSURE_GRID}},
        {QV_IDR_SUPPORT_TOOLBAR,
         {QV_CMD_ADD_BOLT, QV_CMD_ADD_BOLT_PATTERN, QV_CMD_ADD_LINER, QV_CMD_DELETE_LINER, QV_CMD_ADD_SPRING, 0,
          QV_CMD_FREE, QV_CMD_RESTRAIN_X, QV_CMD_RESTRAIN_Y, QV_CMD_RESTRAIN_XY}},
        // The framework's drawing tools.
        {QV_IDR_DRAWING_TOOLBAR,
         {GKT_CMD_TOOL_LINE, GKT_CMD_TOOL_ARROW, GKT_CMD_TOOL_POLYLINE, GKT_CMD_TOOL_RECTANGLE, GKT_CMD_TOOL_CIRCLE,
          GKT_CMD_TOOL_TEXT_BOX, 0, GKT_CMD_TOOL_MEASURE, GKT_CMD_TOOL_DIM_LENGTH, GKT_CMD_TOOL_DIM_ANGLE, 0,
          GKT_CMD_TOOL_ERASER}},
        // No toolbar on screen: the images of commands that only menus show.
        {QV_IDR_MENU_IMAGES, {QV_CMD_HOME_PAGE, QV_CMD_PREFERENCES}},
        // The images of the Info Viewer's menus.
        {GKT_IDR_INFO_VIEWER_IMAGES,
         {GKT_CMD_EDIT_COPY, GKT_CMD_SAVE_AS_RTF, GKT_CMD_SAVE_AS_TXT, plat::ID_FILE_PRINT, plat::ID_FILE_PRINT_PREVIEW}},
    };
    return bars;
}

plat::Image toolbar_strip(const Toolbar& bar) {
    int cells = 0;
    for (const unsigned b : bar.buttons) cells += b != 0;
    plat::Image strip(16 * cells, 15, plat::kResourceMaskColour);
    int x = 0;
    for (const unsigned b : bar.buttons) {
        if (b == 0) continue;
        if (std::optional<plat::Image> image = QuarvelButtonImage(b)) strip.blit(x, 0, *image);
        x += 16;
    }
    return strip;
}

// What the status bar says of a command, and after the line break its
// tooltip; commands not listed say their menu text.
const std::pair<unsigned, const char*> kPrompts[] = {
    {plat::ID_FILE_NEW, "Create a new model\nNew"},
    {plat::ID_FILE_OPEN, "Open an existing model\nOpen"},
    {plat::ID_FILE_CLOSE, "Close the active model\nClose"},
    {plat::ID_FILE_SAVE, "Save the active model\nSave"},
    {plat::ID_FILE_SAVE_AS, "Save the active model with a new name\nSave As"},
    {plat::ID_FILE_PRINT, "Print the active view\nPrint"},
    {plat::ID_FILE_PRINT_PREVIEW, "Display full pages\nPrint Preview"},
    {plat::ID_FILE_PRINT_SETUP, "Change the printer and printing options\nPrint Setup"},
    {plat::ID_FILE_PAGE_SETUP, "Change the page's margins, headers and footers\nPage Setup"},
    {GKT_CMD_EDIT_UNDO, "Undo the last action\nUndo"},
    {GKT_CMD_EDIT_REDO, "Redo the previously undone action\nRedo"},
    {QV_CMD_EDIT_COPY, "Copy the view to the clipboard\nCopy"},
    {QV_CMD_EXPORT_IMAGE, "Export a JPEG/BMP image file of the current view\nExport Image File"},
    {QV_CMD_SELECTION_FILTER,
     "Restrict selection to particular boundary types (enabled only during selection operations)\nSelection Filter"},
    {QV_CMD_SELECTION_FILTER_HERE, "Selection filter allows to restrict selection to specific boundaries only\nSelection "
                                   "Filter"},
    {plat::ID_APP_EXIT, "Quit the application; prompts to save models\nExit"},
    {plat::ID_APP_ABOUT, "Display program information, version number and copyright\nAbout"},
    {plat::ID_WINDOW_NEW, "Open another window for the active model\nNew Window"},
    {QV_CMD_WINDOW_NEXT, "Switch to the next window\nNext Window"},
    {QV_CMD_HELP_TOPICS, "List Help topics\nHelp Topics"},
    {QV_CMD_TUTORIALS, "Open the tutorials\nTutorials"},
    {QV_CMD_ZOOM_ALL, "Zoom to show the whole model\nZoom All"},
    {QV_CMD_ZOOM_IN, "Zoom in about the centre of the view\nZoom In"},
    {QV_CMD_ZOOM_OUT, "Zoom out about the centre of the view\nZoom Out"},
    {QV_CMD_ZOOM_WINDOW, "Zoom-in to user-defined window\nZoom Window"},
    {QV_CMD_ZOOM_MOUSE, "Zoom with mouse\nZoom Mouse"},
    {QV_CMD_PAN, "Pan with mouse (click and hold left mouse button)\nPan"},
    {QV_CMD_IMPORT_IMAGE_WIZARD, "Import an image file to use as a guide when adding boundaries\nImport Image Wizard"},
    {QV_CMD_DELETE_IMAGE, "Deletes the image that you have imported"},
    {QV_CMD_HIDE_IMAGE, "Toggles the image visibility (hide the image temporarily)\nHide Image"},
    {QV_CMD_IMAGE_PROPERTIES, "Change the transparency and alpha values of the image"},
    {QV_CMD_SCALE_IMAGE, "Scales the Image to a particular size (for tracing)\nScale Image"},
    {QV_CMD_GRID_SETTINGS, "Set the grid's spacing and look\nGrid"},
    {QV_CMD_SNAP_SETTINGS, "Set the snapping of points\nSnap"},
    {QV_CMD_LIMITS, "Set the limits of the view\nLimits"},
    {QV_CMD_PREFERENCES, "Set the program's preferences\nPreferences"},
    {QV_CMD_FREE_UPDATES, "Open the download page of updates\nFree Updates"},
    {QV_CMD_HOME_PAGE, "Open the maker's home page\nHome Page"},
    {QV_CMD_ORDERING_INFORMATION, "Open the ordering page\nOrdering Information"},
    {QV_CMD_DRAW_ARC, "Draw arc"},
    {QV_CMD_DRAW_CIRCLE, "Draw circle"},
    {QV_CMD_CLOSE_BOUNDARY, "Close boundary by connecting last vertex with the first"},
    {QV_CMD_DRAW_DONE, "Finish drawing"},
    {QV_CMD_COORDINATE_TABLE, "Enter from a list of coordinates"},
    {QV_CMD_REVERSE_ARC, "Reverse arc's direction from counter-clockwise to clockwise and vice versa (only for start, "
                         "center end arc mode)"},
    {QV_CMD_MIRROR_AND_CLOSE, "Close boundary with a mirror image of current polyline"},
    {QV_CMD_UNDO_VERTEX, "Undo last drawing command"},
    {QV_CMD_VIEW_TOOLBAR, "Show or hide the toolbar\nToggle Toolbar"},
    {QV_CMD_VIEW_STATUS_BAR, "Show or hide the status bar\nToggle Status Bar"},
    {QV_CMD_ADD_LINE_LOAD, "Add line loads\nAdd Line Load"},
    {QV_CMD_DELETE_LINE_LOAD, "Delete line loads\nDelete Line Load"},
    {QV_CMD_ADD_SPRING, "Add nodal springs\nAdd Spring"},
    {QV_CMD_DELETE_SPRING, "Delete nodal springs\nDelete Spring"},
    {QV_CMD_ADD_LINER_MOMENT, "Add a moment load to a liner\nAdd Liner Moment"},
    {QV_CMD_DELETE_LINER_MOMENT, "Delete a moment load from a liner\nDelete Liner Moment"},
    {QV_CMD_ADD_LINER_HINGE, "Set a zero moment boundary condition (hinge) on a liner node\nAdd Liner Hinge"},
    {QV_CMD_DELETE_LINER_HINGE, "Delete hinge on a liner node\nDelete Liner Hinge"},
    {QV_CMD_PICK_ANY_NODE, "Allow selection of any mesh node"},
    {QV_CMD_PICK_BOUNDARY_NODES, "Allow selection of boundary nodes only"},
    {QV_CMD_DONE_SELECTION_NODES, "Done selection"},
    {QV_CMD_ADD_UNIFORM_LOAD, "Add uniformly distributed load on boundary segments\nAdd Uniform Load"},
    {QV_CMD_ADD_PONDED_WATER_LOAD,
     "Add distributed load caused by ponded water on boundary segments\nAdd Ponded Water Load"},
    {QV_CMD_DELETE_DISTRIBUTED_LOAD, "Delete distributed loads from boundary segments\nDelete Distributed Load"},
    {QV_CMD_EDIT_DISTRIBUTED_LOAD, "Edit existing distributed load\nEdit Distributed Load"},
    {QV_CMD_DELETE_LOADS_HERE, "Delete distributed load"},
    {QV_CMD_EDIT_LOADS_HERE, "Edit distributed load"},
    {QV_CMD_ADD_VERTICES, "Add vertices\nAdd Vertices"},
    {QV_CMD_SET_GROUNDWATER_CONDITIONS,
     "Set boundary conditions for groundwater finite element analysis\nSet Groundwater Boundary Conditions"},
    {QV_CMD_SHOW_GROUNDWATER_CONDITIONS,
     "Toggle display between stress and groundwater boundary conditions\nToggle Groundwater"},
    {QV_CMD_SET_TOTAL_HEAD, "Set total head groundwater boundary condition"},
    {QV_CMD_SET_ZERO_PRESSURE, "Set zero pressure groundwater boundary condition"},
    {QV_CMD_SET_UNKNOWN, "Set unknown groundwater boundary condition (initially pressure is zero or flow is zero)"},
    {QV_CMD_SET_NODAL_FLOW, "Set nodal flow groundwater boundary condition"},
    {QV_CMD_SET_NORMAL_INFILTRATION, "Set infiltration groundwater boundary condition normal to boundary segment"},
    {QV_CMD_SET_VERTICAL_INFILTRATION, "Set vertical infiltration groundwater boundary condition on segment"},
    {QV_CMD_REMOVE_CONDITION, "Remove groundwater boundary condition"},
    {QV_CMD_ADD_DISCHARGE_SECTION, "Add discharge section to calculate the quantity of flow\nAdd Discharge Section"},
    {QV_CMD_DELETE_DISCHARGE_SECTION, "Delete discharge section\nDelete Discharge Section"},
    {QV_CMD_DELETE_DISCHARGE_HERE, "Delete discharge section\nDelete Discharge Section"},
    {QV_CMD_ADD_BOLT_PATTERN, "Add bolt pattern\nBolt Pattern"},
    {QV_CMD_FLIP_PATTERN_ANGLE, "Flip bolt pattern angle 180 degrees\nFlip angle"},
    {QV_CMD_INCREASE_DISCRETIZATION_DENSITY,
     "Increase discretization density on boundaries in a selected region\nIncrease Discretization Density"},
    {QV_CMD_INCREASE_ELEMENT_DENSITY, "Increase mesh element density in a selected region (discretization of "
                                      "boundaries is not affected)\nIncrease Mesh Element Density"},
    {QV_CMD_STRUCTURAL_PROPERTY_FIRST, "Assign structural interface property 1"},
    {QV_CMD_STRUCTURAL_PROPERTY_FIRST + 1, "Assign structural interface property 2"},
    {QV_CMD_STRUCTURAL_PROPERTY_FIRST + 2, "Assign structural interface property 3"},
    {QV_CMD_STRUCTURAL_PROPERTY_FIRST + 3, "Assign structural interface property 4"},
    {QV_CMD_STRUCTURAL_PROPERTY_FIRST + 4, "Assign structural interface property 5"},
    {QV_CMD_MORE_STRUCTURAL_PROPERTIES, "Show property assignment dialog"},
    {QV_CMD_INSTALL_STRUCTURAL_HERE, "Install structural interface at this stage"},
    {QV_CMD_SHOW_INTERFACE_ORIENTATIONS,
     "Display the sign convention for structural interfaces\nShow Structural Interface Orientation"},
    {QV_CMD_REVERSE_INTERFACE_ORIENTATION,
     "Reverse the sign convention for structural interface\nReverse Structural Interface Orientation"},
    {QV_CMD_REVERSE_INTERFACE_HERE,
     "Reverse the sign convention for structural interface\nReverse Structural Interface Orientation"},
    {QV_CMD_CONVERT_BOUNDARY, "Convert boundary from one type to another\nConvert Boundary"},
    {QV_CMD_DEFINE_SEARCH_AREA, "Limit SSR search to a rectangular area\nDefine SSR Search Area"},
    {QV_CMD_RESIZE_SEARCH_AREA, "Resize Shear Strength Reduction Search Area\nResize SSR Search Area"},
    {QV_CMD_DELETE_SEARCH_AREA, "Delete Shear Strength Reduction Search Area\nDelete SSR Search Area"},
    {QV_CMD_SHOW_COORDINATES, "Show vertex coordinates on the geometry\nShow Coordinates"},
    {QV_CMD_LINEAR_TOTAL_HEAD, "Set linearly varied total head\nSet Linearly Varied Total Head"},
    {plat::AFX_IDS_IDLEMESSAGE, "For Help, press F1"},
};

// The menu text without its mnemonic, key text or dots: the command's name.
std::string command_name(const std::string& text) {
    std::string name;
    for (std::size_t i = 0; i < text.size() && text[i] != '\t'; ++i) {
        if (text[i] == '&' && i + 1 < text.size() && text[i + 1] != '&') continue;
        name += text[i];
    }
    while (!name.empty() && name.back() == '.') name.pop_back();
    return name;
}

// The framework's own commands keep the framework's prompts.
void add_menu_names(plat::ResourceTable& table, const std::vector<plat::MenuTemplateItem>& items,
                    const plat::ResourceChain& framework, std::set<unsigned>& named) {
    for (const plat::MenuTemplateItem& entry : items) {
        if (entry.kind == plat::MenuTemplateItem::Kind::popup) add_menu_names(table, entry.items, framework, named);
        if (entry.kind != plat::MenuTemplateItem::Kind::command || !named.insert(entry.id).second) continue;
        if (framework.load_string(entry.id)) continue;
        const std::string name = command_name(entry.text);
        table.add_string(entry.id, name + "\n" + name);
    }
}

// Toolbar buttons that no menu names.
const std::pair<unsigned, const char*> kButtonNames[] = {
    {QV_CMD_MAPPED_RECTANGULAR_MESH, "Mapped Rectangular Mesh"},
    {QV_CMD_MAPPED_TRIANGULAR_MESH, "Mapped Triangular Mesh"},
};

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

// The Info Viewer's window icon: the image of its command, 16 by 16.
plat::Image info_viewer_icon() {
    plat::Image icon(16, 16, plat::kResourceMaskColour);
    if (std::optional<plat::Image> image = QuarvelButtonImage(QV_CMD_INFO_VIEWER)) icon.blit(0, 0, *image);
    return icon;
}

plat::ResourceTable build() {
    plat::ResourceTable table("quarvel");
    table.add_string(plat::AFX_IDS_APP_TITLE, "Quarvel 6.0");
    table.add_string(QV_IDR_MAINFRAME, "Quarvel 6.0");
    table.add_string(QV_IDR_MODEL, kQuarvelDocString);
    // The Info Viewer makes no documents: it shows the model's.
    table.add_string(GKT_IDR_INFO_VIEWER, "\n\n\n\n\n\n");
    std::set<unsigned> named;
    for (const auto& [id, text] : kPrompts) {
        table.add_string(id, text);
        named.insert(id);
    }
    for (unsigned id = plat::ID_FILE_MRU_FILE1; id <= plat::ID_FILE_MRU_FILE16; ++id)
        table.add_string(id, "Open this model");
    const std::pair<unsigned, plat::MenuTemplate> menus[] = {
        {QV_IDR_MAINFRAME, QuarvelDefaultMenu()},       {QV_IDR_MODEL, QuarvelModelMenu()},
        {QV_IDR_MODE_MENU, QuarvelModeMenu()},          {GKT_IDR_WINDOW_POPUPS, QuarvelWindowPopupsMenu()},
        {GKT_IDR_INFO_VIEWER, QuarvelInfoViewerMenu()},
        {QV_IDR_DROPDOWN_MENU, QuarvelDropdownMenu()},  {QV_IDR_CONTEXT_MENU, QuarvelContextMenu()},
        {QV_IDR_DEVELOPER_MENU, QuarvelDeveloperMenu()},
    };
    plat::ResourceChain framework;
    RegisterFrameworkResources(framework);
    for (const auto& [id, menu] : menus) {
        add_menu_names(table, menu.items, framework, named);
        table.add_menu(id, menu);
    }
    for (const auto& [id, text] : kButtonNames)
        if (named.insert(id).second) table.add_string(id, std::string(text) + "\n" + text);
    table.add_accelerators(QV_IDR_MAINFRAME, QuarvelAccelerators());
    for (const Toolbar& bar : toolbars()) {
        table.add_bitmap(bar.id, toolbar_strip(bar));
        table.add_toolbar(bar.id, {bar.buttons, {16, 15}, 0});
    }
    table.add_bitmap(QV_IDB_SPLASH, splash_bitmap());
    table.add_bitmap(GKT_IDR_INFO_VIEWER, info_viewer_icon());
    for (const GKT_PixelMap& map : QuarvelCursorImages()) {
        plat::Loaded<plat::Image> image = decode_pixel_map(map);
        assert(image && "a cursor that does not decode");
        if (image) table.add_cursor(map.id, std::move(*image.value), map.hot_spot);
    }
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

std::vector<plat::BarControl> QuarvelPromptBarTemplate() {
    using Kind = plat::BarControl::Kind;
    // The template's sizes at the dialog font's 1.5 pixels a unit: the sample
    // 113 units, the prompt 396 and the edit 89.
    plat::BarControl sample{QV_IDC_LENGTH_ANGLE, Kind::static_text, "Length:  888.88     Angle: 888.88", 170};
    sample.visible = false;
    return {sample,
            {QV_IDC_PROMPT_LABEL, Kind::static_text, "", 594},
            {QV_IDC_COMMAND_EDIT, Kind::edit, "", 133}};
}
