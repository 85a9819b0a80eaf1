/*
 * Builds the framework's resource table in code: prompts, menus, toolbar strips and cursors. The
 * constant arrays and menu helpers supply the content, and build() puts it together on the first
 * call of FrameworkResources. Button images are decoded into a map by command id before the
 * toolbars are added, because strip() picks its pictures from that map. The control lists for the
 * prompt line and the preview bars are served apart from the table, by functions of their own.
 */
#include "framework/cad/shell/framework_resources.h"

#include <cassert>
#include <map>
#include <vector>

#include "framework/cad/controls/framework_icons.h"
#include "framework/cad/print/preview_view.h"
#include "framework/cad/print/print_settings.h"

namespace {

using plat::menu_command;
using plat::menu_popup;
using plat::menu_separator;
using plat::MenuTemplateItem;

// A 0 is a separator, which takes a place in the toolbar but no cell in its image strip. The 17
// commands here stand in groups of 8, 5, 3 and 1, so strip() makes a bitmap 17 * 16 = 272 pixels
// wide. A command added here also needs an image in framework_button_images().
constexpr unsigned kDrawingTools[] = {
    GKT_CMD_TOOL_LINE,       GKT_CMD_TOOL_ARROW,       GKT_CMD_TOOL_POLYLINE,   GKT_CMD_TOOL_POLYGON,
    GKT_CMD_TOOL_PENCIL,     GKT_CMD_TOOL_RECTANGLE,   GKT_CMD_TOOL_CIRCLE,     GKT_CMD_TOOL_TEXT_BOX,
    0,                       GKT_CMD_TOOL_MEASURE,     GKT_CMD_TOOL_DIM_LENGTH, GKT_CMD_TOOL_DIM_WIDTH,
    GKT_CMD_TOOL_DIM_HEIGHT, GKT_CMD_TOOL_DIM_ANGLE,   0,                       GKT_CMD_TOOL_AXES,
    GKT_CMD_TOOL_WATER_LEVEL, GKT_CMD_TOOL_LOAD_IMAGE, 0,                       GKT_CMD_TOOL_ERASER,
};

// Every framework command that has an image, in the order of the strip 22007.
constexpr unsigned kMenuImages[] = {
    GKT_ID_PROMPT_MODE_ABSOLUTE, GKT_ID_PROMPT_MODE_RELATIVE, GKT_ID_PROMPT_MODE_POLAR,
    GKT_CMD_ZOOM_ALL, GKT_CMD_ZOOM_IN, GKT_CMD_ZOOM_OUT, GKT_CMD_PAN, GKT_CMD_ZOOM_WINDOW, GKT_CMD_ZOOM_MOUSE,
    GKT_CMD_TOOL_LINE, GKT_CMD_TOOL_ARROW, GKT_CMD_TOOL_POLYLINE, GKT_CMD_TOOL_POLYGON, GKT_CMD_TOOL_PENCIL,
    GKT_CMD_TOOL_RECTANGLE, GKT_CMD_TOOL_CIRCLE, GKT_CMD_TOOL_TEXT_BOX, GKT_CMD_TOOL_MEASURE,
    GKT_CMD_TOOL_DIM_LENGTH, GKT_CMD_TOOL_DIM_WIDTH, GKT_CMD_TOOL_DIM_HEIGHT, GKT_CMD_TOOL_DIM_ANGLE,
    GKT_CMD_TOOL_AXES, GKT_CMD_TOOL_WATER_LEVEL, GKT_CMD_TOOL_LOAD_IMAGE, GKT_CMD_TOOL_ERASER,
    GKT_CMD_DELETE_ALL_TOOLS, GKT_CMD_SHOW_TOOLS,
    GKT_CMD_SNAP, GKT_CMD_ORTHO, GKT_CMD_OBJECT_SNAP, GKT_CMD_GRID,
    GKT_CMD_DONE, GKT_CMD_CANCEL, GKT_CMD_EDIT_UNDO, GKT_CMD_EDIT_REDO,
};

// The prompts of the commands: what the status bar says while the item is
// highlighted, then after the line break the tooltip.
const std::pair<unsigned, const char*> kCommandTexts[] = {
    {GKT_CMD_ZOOM_ALL, "Zoom to show the whole drawing\nZoom All"},
    {GKT_CMD_ZOOM_IN, "Zoom in on the centre of the view\nZoom In"},
    {GKT_CMD_ZOOM_OUT, "Zoom out from the centre of the view\nZoom Out"},
    {GKT_CMD_PAN, "Move the view by dragging it with the mouse\nPan"},
    {GKT_CMD_ZOOM_WINDOW, "Zoom to a window drawn with the mouse\nZoom Window"},
    {GKT_CMD_ZOOM_MOUSE, "Zoom in and out by dragging the mouse up and down\nZoom Mouse"},
    {GKT_CMD_SCALE, "Set the scale of the drawing\nScale"},
    {GKT_CMD_LINK_VIEWS, "Zoom and pan all views together\nLink Views"},
    {GKT_CMD_DATA_TIPS_MAX, "Show all data of the item under the mouse\nData Tips Maximum"},
    {GKT_CMD_DATA_TIPS_MIN, "Show the main data of the item under the mouse\nData Tips Minimum"},
    {GKT_CMD_TOOL_ARROW, "Draw an arrow\nArrow"},
    {GKT_CMD_TOOL_MEASURE, "Measure the distance between two points\nMeasure Distance"},
    {GKT_CMD_TOOL_PENCIL, "Draw freehand while the mouse button is held down\nPencil"},
    {GKT_CMD_TOOL_POLYLINE, "Draw a polyline\nPolyline"},
    {GKT_CMD_TOOL_POLYGON, "Draw a closed polygon\nPolygon"},
    {GKT_CMD_TOOL_RECTANGLE, "Draw a rectangle (hold Shift for a square)\nRectangle"},
    {GKT_CMD_TOOL_CIRCLE, "Draw a circle or an ellipse (hold Shift for a circle)\nEllipse"},
    {GKT_CMD_TOOL_LOAD_IMAGE, "Place a picture in the drawing\nImage"},
    {GKT_CMD_TOOL_DIM_ANGLE, "Dimension the angle between two lines\nAngle Dimension"},
    {GKT_CMD_TOOL_DIM_WIDTH, "Dimension a horizontal distance\nHorizontal Dimension"},
    {GKT_CMD_TOOL_LINE, "Draw a line\nLine"},
    {GKT_CMD_TOOL_DIM_LENGTH, "Dimension the distance between two points\nAligned Dimension"},
    {GKT_CMD_TOOL_DIM_HEIGHT, "Dimension a vertical distance\nVertical Dimension"},
    {GKT_CMD_TOOL_WATER_LEVEL, "Mark a water level\nWater Level"},
    {GKT_CMD_TOOL_AXES, "Draw a pair of coordinate axes\nAxes"},
    {GKT_CMD_TOOL_ERASER, "Erase drawing tools\nEraser"},
    {GKT_ID_PROMPT_MODE_ABSOLUTE, "Typed coordinates are absolute: x, y\nAbsolute Coordinates"},
    {GKT_ID_PROMPT_MODE_RELATIVE, "Typed coordinates are relative to the last point: @dx, dy\nRelative Coordinates"},
    {GKT_ID_PROMPT_MODE_POLAR,
     "Typed coordinates are a distance and an angle from the last point: distance<angle\nPolar Coordinates"},
    {GKT_CMD_DELETE_ALL_TOOLS, "Delete every drawing tool of the drawing\nDelete All Drawing Tools"},
    {GKT_CMD_SHOW_TOOLS, "Show or hide the drawing tools\nShow Drawing Tools"},
    {GKT_CMD_TOOL_TEXT_BOX, "Write text in a box\nText Box"},
    {GKT_CMD_RECENT_FOLDER_FIRST, "Open a model from this folder\nRecent Folder"},
    {GKT_CMD_RECENT_FOLDER_FIRST + 1, "Open a model from this folder\nRecent Folder"},
    {GKT_CMD_RECENT_FOLDER_FIRST + 2, "Open a model from this folder\nRecent Folder"},
    {GKT_CMD_RECENT_FOLDER_FIRST + 3, "Open a model from this folder\nRecent Folder"},
    {GKT_CMD_RECENT_FOLDER_FIRST + 4, "Open a model from this folder\nRecent Folder"},
    {GKT_CMD_RECENT_FOLDER_LAST, "Open a model from this folder\nRecent Folder"},
    {GKT_CMD_VERTEX_ADD, "Add vertices to a line\nAdd Vertices"},
    {GKT_CMD_VERTEX_DELETE, "Delete vertices of a line\nDelete Vertices"},
    {GKT_CMD_VERTEX_MOVE, "Move vertices of a line\nMove Vertices"},
    {GKT_CMD_DONE, "Finish the current operation\nDone"},
    {GKT_CMD_CANCEL, "Cancel the current operation\nCancel"},
    {GKT_CMD_EXAMPLES_FOLDER, "Open one of the example models\nExamples"},
    {GKT_CMD_TUTORIALS_FOLDER, "Open one of the tutorial models\nTutorials"},
    {GKT_CMD_SELECTION_FILTER, "Choose what the selection picks\nSelection Filter"},
    {GKT_CMD_SNAP, "Snap points to the grid\nSnap"},
    {GKT_CMD_ORTHO, "Keep lines horizontal or vertical\nOrtho"},
    {GKT_CMD_OBJECT_SNAP, "Snap points to vertices of the drawing\nObject Snap"},
    {GKT_CMD_DATA_TIPS_OFF, "Show no data tips\nData Tips Off"},
    {GKT_CMD_GRID_SETTINGS, "Set the spacing of the grid\nGrid Settings"},
    {GKT_CMD_SNAP_SETTINGS, "Set the snapping of points\nSnap Settings"},
    {GKT_CMD_DATA_TIPS_VALUE, "Show the value under the mouse\nData Tips Value"},
    {GKT_CMD_GRID, "Show or hide the grid\nGrid"},
    {GKT_CMD_OPEN_IN_EDITOR, "Open the files of the model in the text editor\nOpen in Text Editor"},
    {GKT_CMD_OPEN_FOLDER, "Open the folder of the model in the file manager\nOpen Containing Folder"},
};

// The panes' first texts, which also give each pane its width: the data-tip
// pane's is the widest of its texts, the coordinates' room for two numbers.
const std::pair<unsigned, const char*> kIndicatorTexts[] = {
    {GKT_IND_GRID, "GRID"},
    {GKT_IND_SNAP, "SNAP"},
    {GKT_IND_OBJECT_SNAP, "OSNAP"},
    {GKT_IND_DATA_TIPS, "DATA TIPS QUERY"},
    {GKT_IND_ORTHO, "ORTHO"},
    {GKT_IND_COORDINATES, "-0000000.000,  -0000000.000"},
};

// These helpers keep the text and shortcut of an item the same in every context pop-up that uses
// it. The ampersand marks the access key, and the text after the tab is the key shown beside the
// item. That text is only a label: changing it here does not change which key does the work.
MenuTemplateItem done() { return menu_command(GKT_CMD_DONE, "&Done\tEnter"); }
MenuTemplateItem cancel() { return menu_command(GKT_CMD_CANCEL, "&Cancel\tEsc"); }
MenuTemplateItem filter() { return menu_command(GKT_CMD_SELECTION_FILTER, "Selection &Filter..."); }
// Returns a new list at each call, so the caller may move the items out of it.
std::vector<MenuTemplateItem> snaps() {
    return {menu_command(GKT_CMD_SNAP, "&Snap\tF9"), menu_command(GKT_CMD_ORTHO, "&Ortho\tF8"),
            menu_command(GKT_CMD_OBJECT_SNAP, "Object Sna&p\tF3")};
}

// The pop-up titles are plain names without an access key, unlike the items below them.
// LoadMenuTopTexts hands out the top-level texts in this order, so renaming or reordering a pop-up
// changes what its callers receive.
plat::MenuTemplate frame_menu() {
    return {{
        menu_popup("PromptLine", {menu_command(GKT_ID_PROMPT_MODE_ABSOLUTE, "&Absolute"),
                                  menu_command(GKT_ID_PROMPT_MODE_RELATIVE, "&Relative (@)"),
                                  menu_command(GKT_ID_PROMPT_MODE_POLAR, "&Polar (<)")}),
        menu_popup("DrawingToolsEraser", {menu_command(GKT_CMD_DELETE_ALL_TOOLS, "&Delete All Drawing Tools"),
                                          menu_command(GKT_CMD_SHOW_TOOLS, "&Show Drawing Tools")}),
        menu_popup("Developer", {menu_command(GKT_CMD_DATA_TIPS_VALUE, "Data Tips &Value"),
                                 menu_command(GKT_CMD_LINK_VIEWS, "&Link Views"), menu_separator(),
                                 menu_command(GKT_CMD_VERTEX_ADD, "&Add Vertices"),
                                 menu_command(GKT_CMD_VERTEX_DELETE, "&Delete Vertices"),
                                 menu_command(GKT_CMD_VERTEX_MOVE, "&Move Vertices"), menu_separator(),
                                 menu_command(GKT_CMD_OPEN_FOLDER, "Open Containing &Folder"),
                                 menu_command(GKT_CMD_OPEN_IN_EDITOR, "Open in Text &Editor")}),
    }};
}

// Two of the pop-ups begin alike, with Done, a separator and the three snap items. That beginning
// is built once and copied, and then each list gets its own ending: DoneSnapCancel comes to 7
// entries and DoneSnapFilterCancel to 9, separators included.
plat::MenuTemplate context_menu() {
    std::vector<MenuTemplateItem> done_snap_cancel{done(), menu_separator()};
    for (MenuTemplateItem& item : snaps()) done_snap_cancel.push_back(std::move(item));
    // The copy must be taken before the next statement adds the ending with Cancel, or the filter
    // pop-up would hold Cancel twice.
    std::vector<MenuTemplateItem> done_snap_filter_cancel = done_snap_cancel;
    done_snap_cancel.insert(done_snap_cancel.end(), {menu_separator(), cancel()});
    done_snap_filter_cancel.insert(done_snap_filter_cancel.end(),
                                   {menu_separator(), filter(), menu_separator(), cancel()});
    return {{
        menu_popup("Cancel", {cancel()}),
        menu_popup("Done", {done()}),
        menu_popup("DoneSnapCancel", std::move(done_snap_cancel)),
        menu_popup("DoneSnapFilterCancel", std::move(done_snap_filter_cancel)),
        menu_popup("DoneCancel", {done(), menu_separator(), cancel()}),
        menu_popup("DoneFilterCancel", {done(), menu_separator(), filter(), menu_separator(), cancel()}),
    }};
}

// The images of the buttons in order, side by side (separators have none).
plat::Image strip(const std::vector<unsigned>& buttons, const std::map<unsigned, plat::Image>& images) {
    // Works in two passes: the first counts the cells to size the bitmap, the second copies the
    // images in. For undo and redo this gives 32 by 15 pixels, with the images at x = 0 and x =
    // 16.
    int cells = 0;
    // The comparison counts as 1 for a command and 0 for a separator.
    for (const unsigned b : buttons) cells += b != 0;
    // The bitmap starts out filled with the mask colour, so whatever no image covers stays
    // transparent.
    plat::Image out(16 * cells, 15, plat::kResourceMaskColour);
    int x = 0;
    for (const unsigned b : buttons) {
        if (b == 0) continue;
        const auto it = images.find(b);
        assert(it != images.end() && "a framework button without an image");
        // Where assert is compiled out, a missing image leaves its cell blank. The position below
        // still advances, so the later images stay under their own commands.
        if (it != images.end()) out.blit(x, 0, it->second);
        x += 16;
    }
    return out;
}

void add_toolbar(plat::ResourceTable& table, unsigned id, std::vector<unsigned> buttons,
                 const std::map<unsigned, plat::Image>& images) {
    // The strip must be made before the button list is moved away in the next statement. Bitmap
    // and toolbar share one id, and the 16 by 15 given to the toolbar must match the cell size
    // used in strip().
    table.add_bitmap(id, strip(buttons, images));
    table.add_toolbar(id, {std::move(buttons), {16, 15}, 0});
}

// Strings and menus depend on nothing else here, but the images must be decoded before the first
// add_toolbar call. The asserts report bad built-in data in debug builds; in other builds a
// picture that does not decode is left out and the rest of the table is still built.
plat::ResourceTable build() {
    plat::ResourceTable table("framework");
    for (const auto& [id, text] : kCommandTexts) table.add_string(id, text);
    for (const auto& [id, text] : kIndicatorTexts) table.add_string(id, text);
    table.add_menu(GKT_IDR_FRAME_MENU, frame_menu());
    table.add_menu(static_cast<unsigned>(GKT_IDR_STATE_MENU), context_menu());

    // Keyed by command id, so that one decoded picture can serve several strips: undo and redo,
    // for example, appear both in their own toolbar and among the menu images.
    std::map<unsigned, plat::Image> images;
    for (const GKT_PixelMap& map : framework_button_images()) {
        plat::Loaded<plat::Image> image = decode_pixel_map(map);
        assert(image && "a framework image that does not decode");
        // emplace does not replace an entry, so if two pixel maps had the same id the first one
        // would count.
        if (image) images.emplace(map.id, std::move(*image.value));
    }
    add_toolbar(table, GKT_IDR_UNDO_TOOLBAR, {GKT_CMD_EDIT_UNDO, GKT_CMD_EDIT_REDO}, images);
    add_toolbar(table, GKT_IDR_DRAWING_TOOLBAR, {std::begin(kDrawingTools), std::end(kDrawingTools)}, images);
    // This list has no separators: 36 commands make a strip 576 pixels wide, and the cell of a
    // command follows directly from its position in kMenuImages.
    add_toolbar(table, GKT_IDR_MENU_IMAGES, {std::begin(kMenuImages), std::end(kMenuImages)}, images);
    add_toolbar(table, GKT_IDR_PREVIEW_IMAGES,
                {GKT_ID_FILE_PRINT, GKT_ID_FILE_PAGE_SETUP, GKT_ID_PREVIEW_ZOOMIN, GKT_ID_PREVIEW_ZOOMOUT,
                 GKT_ID_PREVIEW_PREV, GKT_ID_PREVIEW_NEXT},
                images);

    // Cursors go straight into the table under their own ids, each with its hot spot; they take no
    // part in the strips, so they are not added to the image map.
    for (const GKT_PixelMap& map : framework_cursor_images()) {
        plat::Loaded<plat::Image> image = decode_pixel_map(map);
        assert(image && "a framework cursor that does not decode");
        if (image) table.add_cursor(map.id, std::move(*image.value), map.hot_spot);
    }
    return table;
}

}  // namespace

const plat::ResourceTable& FrameworkResources() {
    // A local static is built once, even when several threads make the first call together. Its
    // address then stays the same, which lets callers keep the reference or a pointer to it.
    static const plat::ResourceTable table = build();
    return table;
}

// The chain is given a pointer to the static table, not a table made for the call, so there is
// nothing for the caller to release. The first call also builds the table. Call this after the
// program's own tables have been appended, since the order of appending sets the order of the
// chain.
void RegisterFrameworkResources(plat::ResourceChain& chain) { chain.append(&FrameworkResources()); }

// Returns a fresh list at each call, which the caller may change freely. The three controls start
// without text and are told apart by their ids; with widths of 560, 24 and 160 they take 744
// together, gaps not counted.
std::vector<plat::BarControl> PromptBarTemplate() {
    using Kind = plat::BarControl::Kind;
    // The prompt holds the longest state prompt with its options (the pan's).
    return {{GKT_IDC_PROMPT_TEXT, Kind::static_text, "", 560},
            {GKT_IDC_PROMPT_MENU, Kind::push_button, "", 24},
            {GKT_IDC_PROMPT_EDIT, Kind::edit, "", 160}};
}

// The lists are static, so the returned pointer stays valid after the call and the caller must not
// delete it. Each is built when the function first runs, whichever id is asked for.
const std::vector<plat::BarControl>* FrameworkDialogBar(unsigned id) {
    using Kind = plat::BarControl::Kind;
    const auto button = [](unsigned command, const char* text) {
        return plat::BarControl{int(command), Kind::push_button, text, -1};
    };
    // Pages to turn only where a band runs over several pages.
    static const std::vector<plat::BarControl> multi_page = {
        button(GKT_ID_PREVIEW_PRINT, "&Print..."),   button(GKT_ID_PREVIEW_NEXT, "&Next Page"),
        button(GKT_ID_PREVIEW_PREV, "Pre&v Page"),   button(GKT_ID_PREVIEW_NUMPAGE, "&Two Page"),
        button(GKT_ID_PREVIEW_ZOOMIN, "Zoom &In"),   button(GKT_ID_PREVIEW_ZOOMOUT, "Zoom &Out"),
        button(GKT_ID_PREVIEW_CLOSE, "&Close"),
    };
    // The same bar without Next Page, Prev Page and Two Page, which leaves 4 of the 7 buttons. The
    // remaining captions repeat those above, so a change of wording has to be made in both lists.
    static const std::vector<plat::BarControl> single_page = {
        button(GKT_ID_PREVIEW_PRINT, "&Print..."),   button(GKT_ID_PREVIEW_ZOOMIN, "Zoom &In"),
        button(GKT_ID_PREVIEW_ZOOMOUT, "Zoom &Out"), button(GKT_ID_PREVIEW_CLOSE, "&Close"),
    };
    // The null result for other ids lets a caller ask about any bar and find out whether it is one
    // of the framework's.
    switch (id) {
        case GKT_IDR_PREVIEW_TOOLBAR_MULTIPAGE: return &multi_page;
        case GKT_IDR_PREVIEW_TOOLBAR: return &single_page;
        default: return nullptr;
    }
}
