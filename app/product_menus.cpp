#include "app/product_menus.h"

#include "app/product_resources.h"
#include "plat/menu.h"
#include "plat/types.h"

namespace {

using plat::AccelEntry;
using plat::MenuTemplateItem;
using plat::menu_command;
using plat::menu_popup;
using plat::menu_separator;

MenuTemplateItem item(unsigned id, const char* text) { return menu_command(id, text); }
MenuTemplateItem sep() { return menu_separator(); }

// The common closing items of the modes' pop-ups. Cancel is the main
// frame's: the framework's own reaches only the framework's tools, not the
// running mode.
MenuTemplateItem cancel() { return item(QV_CMD_CANCEL_OPERATION, "Cancel"); }
MenuTemplateItem close_menu() { return item(QV_CMD_CLOSE_MENU, "Close Menu"); }
std::vector<MenuTemplateItem> snaps() {
    return {item(GKT_CMD_SNAP, "&Snap"), item(GKT_CMD_ORTHO, "&Ortho"), item(GKT_CMD_OBJECT_SNAP, "OSna&p")};
}
std::vector<MenuTemplateItem> joined(std::initializer_list<std::vector<MenuTemplateItem>> parts) {
    std::vector<MenuTemplateItem> all;
    for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

MenuTemplateItem file_menu(bool model) {
    std::vector<MenuTemplateItem> items = {item(plat::ID_FILE_NEW, "&New\tCtrl+N"),
                                           item(plat::ID_FILE_OPEN, "&Open...\tCtrl+O")};
    if (model) {
        items.insert(items.end(), {item(plat::ID_FILE_CLOSE, "&Close"), sep(), item(plat::ID_FILE_SAVE, "&Save\tCtrl+S"),
                                   item(plat::ID_FILE_SAVE_AS, "Save &As...")});
    }
    items.insert(items.end(), {sep(), item(QV_CMD_IMPORT_KESSA, "Import &Kessa..."),
                               item(QV_CMD_IMPORT_VANTLE2D, "Import &Vantle2D...")});
    if (model) {
        items.insert(items.end(),
                     {item(QV_CMD_IMPORT_DXF, "Import &DXF..."), item(QV_CMD_EXPORT_DXF, "Export &DXF..."),
                      item(QV_CMD_EXPORT_IMAGE, "Export &Image File..."), sep(),
                      item(QV_CMD_SEND_MAIL, "Send by E-&Mail..."), sep(), item(plat::ID_FILE_PRINT, "&Print...\tCtrl+P"),
                      item(plat::ID_FILE_PRINT_PREVIEW, "Print Pre&view")});
    }
    items.insert(items.end(), {item(plat::ID_FILE_PAGE_SETUP, "Page Set&up..."),
                               item(plat::ID_FILE_PRINT_SETUP, "P&rint Setup..."), sep(),
                               menu_command(plat::ID_FILE_MRU_FILE1, "Recent File", plat::MF_GRAYED),
                               menu_command(GKT_CMD_RECENT_FOLDER_FIRST, "Recent Folder", plat::MF_GRAYED), sep(),
                               item(plat::ID_APP_EXIT, "E&xit")});
    return menu_popup("&File", items);
}

MenuTemplateItem view_menu(bool model) {
    std::vector<MenuTemplateItem> items;
    if (model) {
        items = {item(QV_CMD_ZOOM_ALL, "Zoom &All\tF2"),
                 item(QV_CMD_ZOOM_IN, "Zoom &In\tF5"),
                 item(QV_CMD_ZOOM_OUT, "Zoom &Out\tF4"),
                 item(QV_CMD_ZOOM_EXCAVATION, "Zoom &Excavation\tF6"),
                 item(QV_CMD_ZOOM_WINDOW, "Zoom &Window"),
                 item(QV_CMD_ZOOM_MOUSE, "Zoom &Mouse"),
                 item(QV_CMD_PAN, "&Pan\tF10"),
                 sep(),
                 item(QV_CMD_GRID_SETTINGS, "&Grid..."),
                 item(QV_CMD_SNAP_SETTINGS, "&Snap..."),
                 item(QV_CMD_LIMITS, "&Limits..."),
                 item(QV_CMD_SELECTION_FILTER, "Selection &Filter..."),
                 item(GKT_CMD_GRID, "Show G&rid"),
                 item(GKT_CMD_SNAP, "Sn&ap"),
                 item(GKT_CMD_ORTHO, "O&rtho"),
                 item(GKT_CMD_OBJECT_SNAP, "O&bject Snap"),
                 sep(),
                 item(QV_CMD_DISPLAY_OPTIONS, "&Display Options...\tCtrl+D"),
                 menu_popup("Data &Tips", {item(QV_CMD_DATA_TIPS_MAXIMUM, "Ma&ximum"),
                                           item(QV_CMD_DATA_TIPS_MINIMUM, "Mi&nimum"),
                                           item(QV_CMD_DATA_TIPS_NONE, "N&one")}),
                 item(QV_CMD_STRESS_BLOCK, "Stress &Block && Seismic"),
                 item(QV_CMD_RULER, "&Ruler"),
                 item(QV_CMD_GROUND_LEVEL, "Ground Le&vel"),
                 item(QV_CMD_GRAYSCALE, "Gr&ayscale"),
                 item(QV_CMD_SHOW_COORDINATES, "Show &Coordinates..."),
                 item(QV_CMD_INFO_VIEWER, "&Info Viewer\tCtrl+I"),
                 menu_popup("Trace &Image", {item(QV_CMD_IMPORT_IMAGE_WIZARD, "Import &Image Wizard..."),
                                             item(QV_CMD_IMAGE_PROPERTIES, "Image &Properties..."),
                                             item(QV_CMD_SCALE_IMAGE, "&Scale Image..."),
                                             item(QV_CMD_HIDE_IMAGE, "&Hide Image\tF11"),
                                             item(QV_CMD_DELETE_IMAGE, "&Delete Image")}),
                 sep()};
    }
    items.insert(items.end(), {item(QV_CMD_VIEW_TOOLBAR, "&Toolbar"), item(QV_CMD_VIEW_STATUS_BAR, "Status &Bar"),
                               sep(), item(QV_CMD_PREFERENCES, "P&references...")});
    return menu_popup("&View", items);
}

MenuTemplateItem window_menu() {
    return menu_popup("&Window", {item(plat::ID_WINDOW_NEW, "&New Window"), item(QV_CMD_WINDOW_NEXT, "Ne&xt")});
}

MenuTemplateItem help_menu() {
    return menu_popup("&Help",
                      {item(QV_CMD_HELP_TOPICS, "&Help Topics\tF1"), item(QV_CMD_TUTORIALS, "T&utorials"), sep(),
                       item(QV_CMD_CHECK_UPDATES, "Check for &Quarvel Updates"),
                       item(QV_CMD_CHECK_MAKER_UPDATES, "Check for Orvexa &Updates"),
                       item(QV_CMD_AUTOMATIC_UPDATES, "Check for Updates &Automatically"),
                       menu_popup("Orvexa on the &Web", {item(QV_CMD_FREE_UPDATES, "&Free Updates"),
                                                         item(QV_CMD_HOME_PAGE, "Orvexa &Home Page"),
                                                         item(QV_CMD_ORDERING_INFORMATION, "&Ordering Information")}),
                       sep(), item(QV_CMD_TECHNICAL_SUPPORT, "&Technical Support..."),
                       item(plat::ID_APP_ABOUT, "&About Quarvel...")});
}

// The framework's drawing tools, as their own menu.
MenuTemplateItem draw_menu() {
    return menu_popup("&Draw",
                      {item(GKT_CMD_TOOL_LINE, "&Line"), item(GKT_CMD_TOOL_ARROW, "&Arrow"),
                       item(GKT_CMD_TOOL_POLYLINE, "&Polyline"), item(GKT_CMD_TOOL_POLYGON, "Pol&ygon"),
                       item(GKT_CMD_TOOL_PENCIL, "Pe&ncil"), item(GKT_CMD_TOOL_RECTANGLE, "&Rectangle"),
                       item(GKT_CMD_TOOL_CIRCLE, "&Circle"), item(GKT_CMD_TOOL_TEXT_BOX, "&Text Box"), sep(),
                       menu_popup("&Dimension", {item(GKT_CMD_TOOL_MEASURE, "&Measure"),
                                                 item(GKT_CMD_TOOL_DIM_LENGTH, "&Length"),
                                                 item(GKT_CMD_TOOL_DIM_WIDTH, "&Width"),
                                                 item(GKT_CMD_TOOL_DIM_HEIGHT, "&Height"),
                                                 item(GKT_CMD_TOOL_DIM_ANGLE, "&Angle")}),
                       item(GKT_CMD_TOOL_AXES, "A&xes"), item(GKT_CMD_TOOL_WATER_LEVEL, "&Water Level"),
                       item(GKT_CMD_TOOL_LOAD_IMAGE, "&Image..."), sep(), item(GKT_CMD_TOOL_ERASER, "&Eraser"),
                       item(GKT_CMD_DELETE_ALL_TOOLS, "Delete All &Drawing Tools"),
                       item(GKT_CMD_SHOW_TOOLS, "&Show Drawing Tools")});
}

}  // namespace

plat::MenuTemplate QuarvelDefaultMenu() {
    return {{file_menu(false), view_menu(false), window_menu(), help_menu()}};
}

plat::MenuTemplate QuarvelModelMenu() {
    return {{
        file_menu(true),
        menu_popup("&Edit", {item(GKT_CMD_EDIT_UNDO, "&Undo\tCtrl+Z"), item(GKT_CMD_EDIT_REDO, "&Redo\tCtrl+Y"), sep(),
                             item(QV_CMD_EDIT_COPY, "&Copy\tCtrl+C")}),
        view_menu(true),
        draw_menu(),
        menu_popup("&Boundaries",
                   {item(QV_CMD_ADD_EXCAVATION, "Add Ex&cavation\tCtrl+1"),
                    item(QV_CMD_ADD_EXTERNAL, "Add E&xternal\tCtrl+2"),
                    item(QV_CMD_ADD_MATERIAL, "Add &Material\tCtrl+3"), item(QV_CMD_ADD_STAGE, "Add &Stage\tCtrl+4"),
                    item(QV_CMD_ADD_JOINT, "Add &Joint\tCtrl+5"),
                    item(QV_CMD_ADD_PIEZOMETRIC_LINE, "Add &Piezometric Line\tCtrl+6"),
                    item(QV_CMD_ADD_STRUCTURAL_INTERFACE, "Add S&tructural Interface\tCtrl+7"), sep(),
                    item(QV_CMD_DELETE_BOUNDARIES, "&Delete"), item(QV_CMD_MOVE_BOUNDARIES, "&Move"),
                    item(QV_CMD_SCALE_BOUNDARIES, "&Scale"), item(QV_CMD_ROTATE_BOUNDARIES, "&Rotate"),
                    item(QV_CMD_COPY_BOUNDARIES, "&Copy\tCtrl+Shift+C"), sep(),
                    item(QV_CMD_ADD_VERTICES, "&Add Vertices"), item(QV_CMD_MOVE_VERTICES, "Mo&ve Vertices"),
                    item(QV_CMD_DELETE_VERTICES, "Dele&te Vertices"),
                    item(QV_CMD_EDIT_COORDINATES, "&Edit Coordinates..."), sep(),
                    item(QV_CMD_CONVERT_BOUNDARY, "C&onvert Boundary..."),
                    item(QV_CMD_SHOW_INTERFACE_ORIENTATIONS, "Show Structural Interface &Orientations"),
                    item(QV_CMD_REVERSE_INTERFACE_ORIENTATION, "&Reverse Structural Interface Orientation")}),
        menu_popup("&Properties",
                   {item(QV_CMD_DEFINE_MATERIALS, "Define &Materials..."),
                    item(QV_CMD_DEFINE_HYDRAULIC, "Define &Hydraulic..."),
                    item(QV_CMD_DEFINE_LINERS, "Define &Liners..."),
                    item(QV_CMD_DEFINE_COMPOSITE, "Define &Composite..."),
                    item(QV_CMD_DEFINE_JOINTS, "Define &Joints..."),
                    item(QV_CMD_DEFINE_STRUCTURAL_INTERFACE, "Define &Structural Interface..."),
                    item(QV_CMD_DEFINE_BOLTS, "Define &Bolts..."), sep(),
                    item(QV_CMD_ASSIGN_PROPERTIES, "Assign &Properties...\tCtrl+A"), sep(),
                    item(QV_CMD_IMPORT_PROPERTIES, "Import &Properties...")}),
        menu_popup("&Mesh",
                   {item(QV_CMD_MESH_SETUP, "Mesh &Setup...\tCtrl+U"), item(QV_CMD_DISCRETIZE, "Dis&cretize"),
                    item(QV_CMD_DISCRETIZE_AND_MESH, "&Discretize and Mesh\tCtrl+M"), item(QV_CMD_MESH, "&Mesh"),
                    item(QV_CMD_REMOVE_MESH, "&Remove Mesh and Discretization\tCtrl+R"), sep(),
                    item(QV_CMD_CUSTOM_DISCRETIZE, "C&ustom Discretize"),
                    item(QV_CMD_RESET_CUSTOM_DISCRETIZATION, "Rese&t Custom Discretization"),
                    item(QV_CMD_INCREASE_DISCRETIZATION_DENSITY, "&Increase Discretization Density\tCtrl+E"),
                    item(QV_CMD_INCREASE_ELEMENT_DENSITY, "I&ncrease Mesh Element Density"), sep(),
                    item(QV_CMD_AUTOMATIC_MAPPED_MESH, "&Automatic Mapped Mesh"),
                    item(QV_CMD_MANUAL_MAPPED_MESH, "&Manual Mapped Mesh"), sep(),
                    item(QV_CMD_CONTIGUOUS_MESH_CHECK, "Contiguous Mesh Check"),
                    item(QV_CMD_SHOW_MESH_QUALITY, "&Show Mesh Quality"),
                    item(QV_CMD_DEFINE_MESH_QUALITY, "&Define Mesh Quality...")}),
        menu_popup("&Loading",
                   {item(QV_CMD_FIELD_STRESS, "Field &Stress..."), item(QV_CMD_SEISMIC_LOADING, "Seismic &Loading..."),
                    item(QV_CMD_LOAD_SPLIT, "L&oad Split..."), item(QV_CMD_DEFAULT_EXTERNAL, "D&efault External..."),
                    sep(), item(QV_CMD_ADD_UNIFORM_LOAD, "&Add Uniform Load..."),
                    item(QV_CMD_ADD_TRIANGULAR_LOAD, "Add &Triangular Load..."),
                    item(QV_CMD_ADD_PONDED_WATER_LOAD, "Add &Ponded Water Load...\tCtrl+W"),
                    item(QV_CMD_EDIT_DISTRIBUTED_LOAD, "&Edit Distributed Load"),
                    item(QV_CMD_DELETE_DISTRIBUTED_LOAD, "&Delete Distributed Load"), sep(),
                    item(QV_CMD_ADD_LINE_LOAD, "&Add Line Load"), item(QV_CMD_DELETE_LINE_LOAD, "&Delete Line Load")}),
        menu_popup("&Support",
                   {item(QV_CMD_ADD_BOLT, "&Add Bolt\tCtrl+B"), item(QV_CMD_ADD_BOLT_PATTERN, "Add Bolt &Pattern"),
                    item(QV_CMD_DELETE_BOLTS, "&Delete Bolts"), item(QV_CMD_MOVE_BOLT_ENDS, "&Move Bolt Ends"),
                    item(QV_CMD_STRETCH_BOLTS, "S&tretch Bolts"), sep(), item(QV_CMD_ADD_LINER, "Add &Liner"),
                    item(QV_CMD_DELETE_LINER, "D&elete Liner"),
                    item(QV_CMD_REVERSE_LINER, "Re&verse Liner Orientation"),
                    item(QV_CMD_SHOW_LINER_ORIENTATION, "Show Liner &Orientation"),
                    item(QV_CMD_ADD_LINER_MOMENT, "Add Liner &Moment"),
                    item(QV_CMD_DELETE_LINER_MOMENT, "D&elete Liner Moment"),
                    item(QV_CMD_ADD_LINER_HINGE, "&Add Liner Hinge"),
                    item(QV_CMD_DELETE_LINER_HINGE, "&Delete Liner Hinge"), sep(),
                    item(QV_CMD_ADD_SPRING, "&Add Spring"), item(QV_CMD_DELETE_SPRING, "&Delete Spring"), sep(),
                    menu_popup("&Restraints", {item(QV_CMD_FREE, "&Free"), item(QV_CMD_RESTRAIN_X, "Restrain &X"),
                                               item(QV_CMD_RESTRAIN_Y, "Restrain &Y"),
                                               item(QV_CMD_RESTRAIN_XY, "&Restrain X,Y")}),
                    item(QV_CMD_SET_DISPLACEMENT, "&Set Displacement..."),
                    item(QV_CMD_RESET_DISPLACEMENTS, "Reset All &Displacements...")}),
        menu_popup("&Groundwater",
                   {item(QV_CMD_WATER_PRESSURE_GRID, "&Water Pressure Grid..."),
                    item(QV_CMD_SET_GROUNDWATER_CONDITIONS, "Set &Boundary Conditions..."),
                    item(QV_CMD_SHOW_GROUNDWATER_CONDITIONS, "&Show Boundary Conditions"),
                    item(QV_CMD_LINEAR_TOTAL_HEAD, "Set &Linearly Varied Total Head..."), sep(),
                    item(QV_CMD_ADD_DISCHARGE_SECTION, "&Add Discharge Section"),
                    item(QV_CMD_DELETE_DISCHARGE_SECTION, "&Delete Discharge Section"), sep(),
                    item(QV_CMD_SHOW_PORE_PRESSURES, "Show &Pore Pressures"),
                    item(QV_CMD_VIEW_PIEZOS_BY_STAGE, "&View Piezos by Stage")}),
        menu_popup("&Analysis",
                   {item(QV_CMD_PROJECT_SETTINGS, "Pro&ject Settings...\tCtrl+J"), sep(),
                    item(QV_CMD_COMPUTE, "Co&mpute\tCtrl+T"),
                    item(QV_CMD_COMPUTE_GROUNDWATER, "Co&mpute (groundwater only)"),
                    item(QV_CMD_INTERPRET, "Int&erpret"), sep(),
                    item(QV_CMD_DEFINE_SEARCH_AREA, "&Define SSR Search Area"),
                    item(QV_CMD_RESIZE_SEARCH_AREA, "&Resize SSR Search Area"),
                    item(QV_CMD_DELETE_SEARCH_AREA, "D&elete SSR Search Area"), sep(),
                    item(QV_CMD_AUTOMATIC_LINER_REMOVAL, "Automatic Liner &Removal"),
                    item(QV_CMD_UNIT_SYSTEM_SUMMARY, "Unit System Summary")}),
        window_menu(),
        help_menu(),
    }};
}

plat::MenuTemplate QuarvelModeMenu() {
    const std::vector<MenuTemplateItem> closing = {sep(), cancel(), sep(), close_menu()};
    const std::vector<MenuTemplateItem> selection = {
        item(QV_CMD_DONE_SELECTION_NODES, "&Done Selection"), item(QV_CMD_SELECTION_FILTER_HERE, "Selection &Filter..."),
        sep(), item(QV_CMD_CLEAR_SELECTION, "&Clear Selection"),
        item(QV_CMD_SELECT_INSIDE_OR_CROSSING, "Select Inside or &Crossing"),
        item(QV_CMD_SELECT_INSIDE_ONLY, "Select Inside &Only")};
    return {{
        menu_popup("Default", joined({{item(QV_CMD_ZOOM_ALL, "Zoom &All\tF2"), item(QV_CMD_ZOOM_IN, "Zoom &In\tF5"),
                                       item(QV_CMD_ZOOM_OUT, "Zoom &Out\tF4"), item(QV_CMD_PAN, "&Pan\tF10"), sep()},
                                      snaps(),
                                      {sep(), close_menu()}})),
        menu_popup("DrawVertex",
                   joined({{item(QV_CMD_DRAW_DONE, "&Done"), item(QV_CMD_CLOSE_BOUNDARY, "&Close Boundary"),
                            item(QV_CMD_MIRROR_AND_CLOSE, "&Mirror and Close"), sep(),
                            item(QV_CMD_UNDO_VERTEX, "&Undo"), sep(), item(QV_CMD_DRAW_ARC, "&Arc..."),
                            item(QV_CMD_DRAW_CIRCLE, "C&ircle..."), sep()},
                           snaps(),
                           {sep(), item(QV_CMD_COORDINATE_TABLE, "Coordinate &Table...")},
                           closing})),
        menu_popup("DrawArc", joined({{item(QV_CMD_REVERSE_ARC, "&Reverse Arc Direction"), sep(),
                                       item(QV_CMD_UNDO_VERTEX, "&Undo"), sep()},
                                      snaps(),
                                      closing})),
        menu_popup("DrawCircle", joined({{item(QV_CMD_UNDO_VERTEX, "&Undo"), sep()}, snaps(), closing})),
        menu_popup("FullSnap", joined({snaps(), closing})),
        menu_popup("CancelOnly", {cancel(), sep(), close_menu()}),
        menu_popup("Done", {item(QV_CMD_DONE, "&Done"), sep(), close_menu()}),
        menu_popup("AddBoltPattern", joined({{item(QV_CMD_FLIP_PATTERN_ANGLE, "&Flip Angle")}, closing})),
        menu_popup("AddSpotBolt", joined({{item(QV_CMD_DONE_ADDING_BOLTS, "&Done Adding Bolts")}, closing})),
        menu_popup("Selection_All", joined({selection, closing})),
        menu_popup("Selection_Restraints",
                   joined({{item(QV_CMD_DONE_SELECTION_RESTRAINTS, "&Done Selection"), sep(),
                            item(QV_CMD_RESTRAINT_PICK_SEGMENTS, "&Pick by Segments"),
                            item(QV_CMD_RESTRAINT_PICK_VERTICES, "Pick By &Vertices"),
                            item(QV_CMD_RESTRAINT_PICK_NODES, "Pick By Boundary &Nodes"), sep(),
                            item(QV_CMD_CLEAR_SELECTION, "&Clear Selection")},
                           closing})),
        menu_popup("Selection_ForcesSprings",
                   joined({{item(QV_CMD_DONE_SELECTION_NODES, "&Done Selection"), sep(),
                            item(QV_CMD_PICK_BOUNDARY_NODES, "&Pick by Boundary Nodes"),
                            item(QV_CMD_PICK_ANY_NODE, "Pick by &Any Node"), sep(),
                            item(QV_CMD_CLEAR_SELECTION, "&Clear Selection")},
                           closing})),
        menu_popup("Selection_LinerMomentsHinges",
                   joined({{item(QV_CMD_DONE_SELECTION_NODES, "&Done Selection"), sep(),
                            item(QV_CMD_CLEAR_SELECTION, "&Clear Selection")},
                           closing})),
        menu_popup("Selection_GWBC",
                   joined({{item(QV_CMD_DONE_SELECTION_PICK, "&Done Selection"),
                            item(QV_CMD_SELECTION_FILTER_HERE, "Selection &Filter..."),
                            menu_popup("&Selection Window", {item(QV_CMD_SELECT_INSIDE_ONLY, "Select Inside Only"),
                                                             item(QV_CMD_SELECT_INSIDE_OR_CROSSING,
                                                                  "Select Inside or Crossing")}),
                            item(QV_CMD_CLEAR_SELECTION, "&Clear Selection")},
                           closing})),
        menu_popup("VertexAdd", {item(QV_CMD_DONE, "&Done"), sep(), close_menu()}),
        menu_popup("AssignMaterial", joined({{item(QV_CMD_ASSIGN_CROSSING, "Assign Inside or &Crossing"),
                                              item(QV_CMD_ASSIGN_INSIDE_ONLY, "Assign &Inside Only")},
                                             closing})),
        menu_popup("TractionAddTriangular", joined({{item(QV_CMD_FLIP_LOAD_ANGLE, "&Flip Angle")}, closing})),
    }};
}

plat::MenuTemplate QuarvelWindowPopupsMenu() {
    return {{menu_popup("Infoviewer", {item(GKT_CMD_EDIT_COPY, "&Copy"), item(GKT_CMD_SAVE_AS_RTF, "&Save as .rtf file..."),
                                       item(GKT_CMD_SAVE_AS_TXT, "Save &as .txt file...")}),
             menu_popup("StageTabs", {item(QV_CMD_RENAME_STAGES, "&Rename...")})}};
}

plat::MenuTemplate QuarvelInfoViewerMenu() {
    return {{
        menu_popup("&File", {item(plat::ID_FILE_NEW, "&New\tCtrl+N"), item(plat::ID_FILE_OPEN, "&Open...\tCtrl+O"), sep(),
                             item(GKT_CMD_SAVE_AS_RTF, "&Save as .rtf file..."),
                             item(GKT_CMD_SAVE_AS_TXT, "Save &as .txt file..."), sep(),
                             item(plat::ID_FILE_PAGE_SETUP, "Page Set&up..."),
                             item(plat::ID_FILE_PRINT_PREVIEW, "Print Pre&view"),
                             item(plat::ID_FILE_PRINT, "&Print...\tCtrl+P"), sep(),
                             menu_command(plat::ID_FILE_MRU_FILE1, "Recent File", plat::MF_GRAYED), sep(),
                             item(plat::ID_APP_EXIT, "E&xit")}),
        menu_popup("&Edit", {item(GKT_CMD_EDIT_COPY, "&Copy\tCtrl+C")}),
        menu_popup("&Window", {item(plat::ID_WINDOW_CASCADE, "&Cascade"),
                               item(plat::ID_WINDOW_TILE_HORZ, "Tile &Horizontally"),
                               item(plat::ID_WINDOW_TILE_VERT, "Tile &Vertically"),
                               item(plat::ID_WINDOW_ARRANGE, "&Arrange Icons")}),
        help_menu(),
    }};
}

plat::MenuTemplate QuarvelDropdownMenu() {
    return {{
        menu_popup("Structural", {item(QV_CMD_ADD_STRUCTURAL_INTERFACE, "Add S&tructural Interface\tCtrl+7"),
                                  item(QV_CMD_SHOW_INTERFACE_ORIENTATIONS, "Show Structural Interface &Orientations"),
                                  item(QV_CMD_REVERSE_INTERFACE_ORIENTATION,
                                       "&Reverse Structural Interface Orientation")}),
        menu_popup("BoundaryExtras", {item(QV_CMD_MOVE_BOUNDARIES, "&Move"), item(QV_CMD_SCALE_BOUNDARIES, "&Scale"),
                                      item(QV_CMD_ROTATE_BOUNDARIES, "&Rotate"),
                                      item(QV_CMD_COPY_BOUNDARIES, "&Copy\tCtrl+Shift+C")}),
        menu_popup("Liner", {item(QV_CMD_ADD_LINER, "Add &Liner"), item(QV_CMD_DELETE_LINER, "D&elete Liner"),
                             item(QV_CMD_REVERSE_LINER, "Re&verse Liner Orientation"),
                             item(QV_CMD_SHOW_LINER_ORIENTATION, "Show Liner &Orientation")}),
        menu_popup("AddTraction", {item(QV_CMD_ADD_UNIFORM_LOAD, "&Add Uniform Load..."),
                                   item(QV_CMD_ADD_TRIANGULAR_LOAD, "Add &Triangular Load..."),
                                   item(QV_CMD_ADD_PONDED_WATER_LOAD, "Add &Ponded Water Load...\tCtrl+W")}),
        menu_popup("DeleteTraction", {item(QV_CMD_DELETE_DISTRIBUTED_LOAD, "&Delete Distributed Load"),
                                      item(QV_CMD_EDIT_DISTRIBUTED_LOAD, "&Edit Distributed Load")}),
        menu_popup("Mesh", {item(QV_CMD_MESH_SETUP, "Mesh &Setup...\tCtrl+U"), item(QV_CMD_DISCRETIZE, "Dis&cretize"),
                            item(QV_CMD_DISCRETIZE_AND_MESH, "&Discretize and Mesh\tCtrl+M"),
                            item(QV_CMD_REMOVE_MESH, "&Remove Mesh and Discretization\tCtrl+R")}),
        menu_popup("DischargeSection", {item(QV_CMD_ADD_DISCHARGE_SECTION, "&Add Discharge Section"),
                                        item(QV_CMD_DELETE_DISCHARGE_SECTION, "&Delete Discharge Section")}),
        menu_popup("MatProp", {item(QV_CMD_DEFINE_MATERIALS, "Define &Materials..."),
                               item(QV_CMD_DEFINE_HYDRAULIC, "Define &Hydraulic...")}),
        menu_popup("ExtendedProps", {item(QV_CMD_DEFINE_BOLTS, "Define &Bolts..."),
                                     item(QV_CMD_DEFINE_LINERS, "Define &Liners..."),
                                     item(QV_CMD_DEFINE_COMPOSITE, "Define &Composite..."),
                                     item(QV_CMD_DEFINE_JOINTS, "Define &Joints..."),
                                     item(QV_CMD_DEFINE_STRUCTURAL_INTERFACE, "Define &Structural Interface...")}),
        menu_popup("FileOpen", {item(plat::ID_FILE_OPEN, "&Open...\tCtrl+O"),
                                item(QV_CMD_IMPORT_KESSA, "Import &Kessa..."),
                                item(QV_CMD_IMPORT_VANTLE2D, "Import &Vantle2D...")}),
    }};
}

plat::MenuTemplate QuarvelContextMenu() {
    const std::vector<MenuTemplateItem> move_vertex = {item(QV_CMD_MOVE_TO, "Move &To"),
                                                       item(QV_CMD_MOVE_RELATIVE, "Move &Relative"),
                                                       item(QV_CMD_MOVE_BY_DISTANCE_ANGLE, "Move by &Dist. && Angle"),
                                                       item(QV_CMD_DELETE_VERTEX_HERE, "Delete &Vertex")};
    const std::vector<MenuTemplateItem> restraints = {
        item(QV_CMD_FREE_RESTRAINT_HERE, "&Free Restraint"), item(QV_CMD_RESTRAIN_X_HERE, "Restrain &X"),
        item(QV_CMD_RESTRAIN_Y_HERE, "Restrain &Y"), item(QV_CMD_RESTRAIN_XY_HERE, "&Restrain X,Y")};
    const std::vector<MenuTemplateItem> groundwater_vertex = {
        item(QV_CMD_SET_TOTAL_HEAD, "Set Total &Head (H)..."), item(QV_CMD_SET_ZERO_PRESSURE, "Set Zero &Pressure (P=0)"),
        item(QV_CMD_SET_UNKNOWN, "Set &Unknown (P=0 or Q=0)"), item(QV_CMD_SET_NODAL_FLOW, "Set Nodal &Flow (Q)..."),
        item(QV_CMD_REMOVE_CONDITION, "&Remove Boundary Condition")};
    const std::vector<MenuTemplateItem> groundwater_segment = {
        item(QV_CMD_SET_TOTAL_HEAD, "Set Total &Head (H)..."), item(QV_CMD_SET_ZERO_PRESSURE, "Set Zero &Pressure (P=0)"),
        item(QV_CMD_SET_UNKNOWN, "Set &Unknown (P=0 or Q=0)"), item(QV_CMD_SET_NORMAL_INFILTRATION, "Set &Normal Infiltration (q)..."),
        item(QV_CMD_SET_VERTICAL_INFILTRATION, "Set &Vertical Infiltration (q)..."), item(QV_CMD_REMOVE_CONDITION, "&Remove Boundary Condition")};
    const std::vector<MenuTemplateItem> whole = {item(QV_CMD_DELETE_BOUNDARY_HERE, "&Delete Boundary"), item(QV_CMD_MOVE_BOUNDARY_HERE, "&Move Boundary"),
                                                 item(QV_CMD_SCALE_BOUNDARY_HERE, "&Scale"), item(QV_CMD_ROTATE_BOUNDARY_HERE, "&Rotate"),
                                                 item(QV_CMD_COPY_BOUNDARY_HERE, "&Copy Boundary"), sep(),
                                                 item(QV_CMD_MOVE_VERTICES_HERE, "&Move Vertices"), item(QV_CMD_DELETE_VERTICES_HERE, "&Delete Vertices"),
                                                 item(QV_CMD_EDIT_COORDINATES_HERE, "&Edit Coordinates...")};
    const std::vector<MenuTemplateItem> bolt_stage = {item(QV_CMD_INSTALL_BOLT_HERE, "&Install bolt in this stage"),
                                                      item(QV_CMD_REMOVE_BOLT_HERE, "&Remove from stage")};
    // The first records of a property table, named by the view as the menu
    // opens, then the roll-up on that table.
    const auto records = [](unsigned first, int count, unsigned more) {
        static const char* const kNumbers[] = {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"};
        std::vector<MenuTemplateItem> items;
        for (int i = 0; i < count; ++i) items.push_back(item(first + unsigned(i), kNumbers[i]));
        items.push_back(item(more, "&More Properties..."));
        return items;
    };
    const std::vector<MenuTemplateItem> joint_end = {item(QV_CMD_CLOSE_JOINT_END, "&Close Joint End"),
                                                     item(QV_CMD_OPEN_JOINT_END, "&Open Joint End")};
    const std::vector<MenuTemplateItem> interface_end = {item(QV_CMD_CLOSE_END, "&Close End"),
                                                         item(QV_CMD_OPEN_END, "&Open End")};
    const MenuTemplateItem joint_records =
        menu_popup("&Assign Property", records(QV_CMD_ASSIGN_JOINT_PROPERTY_FIRST, 5, QV_CMD_MORE_JOINT_PROPERTIES));
    // The view fills it as the menu opens: each structural property with a
    // swatch of its colour, then the roll-up on that table.
    const MenuTemplateItem structural_records = menu_popup("&Assign Property", {});
    return {{
        menu_popup("StressBlock", {item(QV_CMD_STRESS_BLOCK, "Stress &Block && Seismic"),
                                   item(QV_CMD_SEISMIC_LOADING, "Seismic &Loading...")}),
        menu_popup("EEMSJ_boundaries_vertex_nomesh", move_vertex),
        menu_popup("EEMSJ_boundaries_segment_disc", {item(QV_CMD_CUSTOM_DISCRETIZE_HERE, "&Custom Discretize...")}),
        menu_popup("EEMSJ_boundaries_vertseg_stress_bcs", joined({restraints, {sep(), item(QV_CMD_SET_DISPLACEMENT, "&Set Displacement...")}})),
        menu_popup("EEMSJ_boundaries_vertex_gw_bcs", groundwater_vertex),
        menu_popup("EEMSJ_boundaries_segment_gw_bcs", groundwater_segment),
        menu_popup("Liners_on_segment", {item(QV_CMD_LINER_PROPERTIES_HERE, "&Liner Properties..."),
                                         menu_popup("Assign &Liner", records(QV_CMD_ASSIGN_LINER_FIRST, 5, QV_CMD_MORE_LINER_PROPERTIES)),
                                         menu_popup("Assign &Composite", records(QV_CMD_ASSIGN_COMPOSITE_FIRST, 5, QV_CMD_MORE_COMPOSITE_PROPERTIES)),
                                         item(QV_CMD_DELETE_LINER_HERE, "&Delete Liner"),
                                         item(QV_CMD_INSTALL_LINER_HERE, "&Install at stage"), item(QV_CMD_REMOVE_LINER_HERE, "&Remove from this stage"),
                                         item(QV_CMD_REVERSE_LINER_HERE, "Reverse Liner &Orientation")}),
        menu_popup("ExcavationBoundary_whole", whole),
        menu_popup("ExternalBoundary_whole", whole),
        menu_popup("MaterialStageBoundary_whole", whole),
        menu_popup("GeoSupport_end_vertex_nomesh", joined({move_vertex, {sep()}, interface_end})),
        menu_popup("GeoSupport_nomesh", joined({{structural_records, sep()}, whole})),
        menu_popup("GeoSupport_mesh", {item(QV_CMD_STRUCTURAL_PROPERTIES_HERE, "&Structural Interface Properties..."),
                                       structural_records, item(QV_CMD_INSTALL_STRUCTURAL_HERE, "&Install At This Stage"), item(QV_CMD_REVERSE_INTERFACE_HERE, "&Reverse Orientation")}),
        menu_popup("Joint_end_vertex_nomesh", joined({move_vertex, {sep()}, joint_end})),
        menu_popup("JointBoundary_nomesh", joined({{item(QV_CMD_JOINT_PROPERTIES_HERE, "&Joint Properties..."), joint_records, sep()}, whole})),
        menu_popup("JointBoundary_mesh",
                   {item(QV_CMD_JOINT_PROPERTIES_HERE, "&Joint Properties..."), joint_records, item(QV_CMD_INSTALL_JOINT_HERE, "&Install At This Stage")}),
        menu_popup("MaterialsMesh", joined({{item(QV_CMD_ASSIGN_EXCAVATE, "0. Excavate")},
                                            records(QV_CMD_ASSIGN_MATERIAL_FIRST, 10, QV_CMD_MORE_MATERIAL_PROPERTIES),
                                            {sep(), item(QV_CMD_REGION_PROPERTIES, "Material / Hydraulic P&roperties...")}})),
        menu_popup("Bolt_vertex", move_vertex),
        menu_popup("Bolt_whole", joined({{item(QV_CMD_BOLT_PROPERTIES_HERE, "&Bolt Properties..."),
                                          menu_popup("&Assign Property", records(QV_CMD_ASSIGN_BOLT_PROPERTY_FIRST, 5, QV_CMD_MORE_BOLT_PROPERTIES))},
                                         bolt_stage, {sep(), item(QV_CMD_DELETE_BOLT_HERE, "&Delete Bolt")}})),
        menu_popup("Piezoline_vertex", move_vertex),
        menu_popup("Piezoline_whole", whole),
        menu_popup("TractionGroup", {item(QV_CMD_EDIT_LOADS_HERE, "&Edit Distributed Load"), item(QV_CMD_DELETE_LOADS_HERE, "&Delete Distributed Load")}),
        menu_popup("TraceImage", {item(QV_CMD_IMAGE_PROPERTIES, "Image &Properties..."),
                                  item(QV_CMD_SCALE_IMAGE, "&Scale Image..."),
                                  item(QV_CMD_HIDE_IMAGE, "&Hide Image\tF11"),
                                  item(QV_CMD_DELETE_IMAGE, "&Delete Image")}),
        menu_popup("DischargeSection_vertex", move_vertex),
        menu_popup("DischargeSection_whole", {item(QV_CMD_DELETE_DISCHARGE_HERE, "&Delete Discharge Section")}),
        menu_popup("SSRzone_vertex", move_vertex),
        menu_popup("SSRzone_whole", {item(QV_CMD_RESIZE_SEARCH_AREA, "&Resize SSR Search Area"),
                                     item(QV_CMD_DELETE_SEARCH_AREA, "D&elete SSR Search Area")}),
    }};
}

plat::MenuTemplate QuarvelDeveloperMenu() {
    return {{menu_popup("QuarvelDeveloper", {item(QV_CMD_COPY_FOLDER, "Copy Folder..."),
                                             item(QV_CMD_ALL_MATERIALS_ELASTIC, "Make all materials elastic"),
                                             item(QV_CMD_UNIT_SYSTEM_SUMMARY, "Unit System Summary"),
                                             item(QV_CMD_HIDE_MAIN_MESH, "&Hide Main Mesh")})}};
}

std::vector<AccelEntry> QuarvelAccelerators() {
    constexpr unsigned char ctrl = AccelEntry::FVIRTKEY | AccelEntry::FCONTROL;
    constexpr unsigned char ctrl_shift = ctrl | AccelEntry::FSHIFT;
    constexpr unsigned char key = AccelEntry::FVIRTKEY;
    // F1 to F24 follow each other.
    const auto f = [](int n) { return static_cast<unsigned short>(plat::VK_F1 + n - 1); };
    return {
        {ctrl, 'N', plat::ID_FILE_NEW},
        {ctrl, 'O', plat::ID_FILE_OPEN},
        {ctrl, 'S', plat::ID_FILE_SAVE},
        {ctrl, 'P', plat::ID_FILE_PRINT},
        {ctrl, 'Z', GKT_CMD_EDIT_UNDO},
        {ctrl, 'Y', GKT_CMD_EDIT_REDO},
        {ctrl, 'C', QV_CMD_EDIT_COPY},
        {ctrl, '1', QV_CMD_ADD_EXCAVATION},
        {ctrl, '2', QV_CMD_ADD_EXTERNAL},
        {ctrl, '3', QV_CMD_ADD_MATERIAL},
        {ctrl, '4', QV_CMD_ADD_STAGE},
        {ctrl, '5', QV_CMD_ADD_JOINT},
        {ctrl, '6', QV_CMD_ADD_PIEZOMETRIC_LINE},
        {ctrl, '7', QV_CMD_ADD_STRUCTURAL_INTERFACE},
        {ctrl, 'M', QV_CMD_DISCRETIZE_AND_MESH},
        {ctrl, 'R', QV_CMD_REMOVE_MESH},
        {ctrl, 'U', QV_CMD_MESH_SETUP},
        {ctrl, 'J', QV_CMD_PROJECT_SETTINGS},
        {ctrl, 'T', QV_CMD_COMPUTE},
        {ctrl, 'B', QV_CMD_ADD_BOLT},
        {ctrl, 'D', QV_CMD_DISPLAY_OPTIONS},
        {ctrl, 'A', QV_CMD_ASSIGN_PROPERTIES},
        {ctrl, 'I', QV_CMD_INFO_VIEWER},
        {ctrl, 'W', QV_CMD_ADD_PONDED_WATER_LOAD},
        {ctrl, 'E', QV_CMD_INCREASE_DISCRETIZATION_DENSITY},
        {ctrl_shift, 'C', QV_CMD_COPY_BOUNDARIES},
        {key, f(1), QV_CMD_HELP_TOPICS},
        {key, f(2), QV_CMD_ZOOM_ALL},
        {key, f(4), QV_CMD_ZOOM_OUT},
        {key, f(5), QV_CMD_ZOOM_IN},
        {key, f(6), QV_CMD_ZOOM_EXCAVATION},
        {key, f(10), QV_CMD_PAN},
        {key, f(11), QV_CMD_HIDE_IMAGE},
        {key, plat::VK_HOME, QV_CMD_ZOOM_IN},
        {key, plat::VK_END, QV_CMD_ZOOM_OUT},
        {key, plat::VK_DOWN, QV_CMD_PAN_DOWN},
        {key, plat::VK_LEFT, QV_CMD_PAN_LEFT},
        {key, plat::VK_RIGHT, QV_CMD_PAN_RIGHT},
        {key, plat::VK_UP, QV_CMD_PAN_UP},
        {key, plat::VK_PRIOR, QV_CMD_PREVIOUS_STAGE},
        {ctrl, plat::VK_PRIOR, QV_CMD_PREVIOUS_STAGE},
        {key, plat::VK_NEXT, QV_CMD_NEXT_STAGE},
        {ctrl, plat::VK_NEXT, QV_CMD_NEXT_STAGE},
        // The framework's drawing aids.
        {key, f(9), GKT_CMD_SNAP},
        {key, f(8), GKT_CMD_ORTHO},
        {key, f(3), GKT_CMD_OBJECT_SNAP},
        {key, f(7), GKT_CMD_GRID},
    };
}
