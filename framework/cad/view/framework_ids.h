#pragma once

#include "framework/cad/document/cad_doc.h"
#include "framework/cad/interaction/prompt_bar.h"
#include "framework/cad/interaction/state_machine.h"

// The ids of the framework's resources and of the commands they name. The
// input-mode commands (prompt_bar.h), the document's tool commands and undo
// and redo (cad_doc.h) and the context menu (state_machine.h) are defined
// beside their users.
enum : unsigned {
    GKT_IDR_UNDO_TOOLBAR = 22004,
    GKT_IDR_DRAWING_TOOLBAR = 22005,
    GKT_IDR_FRAME_MENU = 22006,
    // Toolbar 22007 holds no buttons of a toolbar on screen: its strip is the
    // image of every framework command that menus and image buttons show.
    GKT_IDR_MENU_IMAGES = 22007,
    GKT_IDC_ZOOM_WINDOW = 23064,
    GKT_IDC_PAN = 23065,
    GKT_IDC_ZOOM_MOUSE = 23066,
    GKT_IDC_SELECT = 23071,
};

// The Info Viewer: its template (menu bar, title and icon), the images of its
// commands, the pop-up menus of the windows (the viewer's first, then the
// stage tabs') and its commands.
enum : unsigned {
    GKT_IDR_INFO_VIEWER = 6010,
    GKT_IDR_INFO_VIEWER_IMAGES = 6012,
    GKT_IDR_WINDOW_POPUPS = 6013,
    GKT_CMD_SAVE_AS_RTF = 44255,
    GKT_CMD_SAVE_AS_TXT = 44256,
    GKT_CMD_EDIT_COPY = 57634,
};

// The prompt line: its dialog template and the template's controls.
enum : unsigned {
    GKT_IDD_PROMPT_BAR = 22003,
    GKT_IDC_PROMPT_EDIT = 23053,
    GKT_IDC_PROMPT_TEXT = 23054,
    GKT_IDC_PROMPT_MENU = 23055,
};

// Commands of the CAD view.
enum : unsigned {
    GKT_CMD_ZOOM_ALL = 33000,
    GKT_CMD_ZOOM_IN = 33001,
    GKT_CMD_ZOOM_OUT = 33002,
    GKT_CMD_PAN = 33003,
    GKT_CMD_ZOOM_WINDOW = 33004,
    GKT_CMD_ZOOM_MOUSE = 33005,
    GKT_CMD_SCALE = 33006,
    GKT_CMD_LINK_VIEWS = 33007,
    GKT_CMD_DATA_TIPS_MAX = 33008,
    GKT_CMD_DATA_TIPS_MIN = 33009,
    GKT_CMD_TOOL_ARROW = 33010,
    GKT_CMD_TOOL_MEASURE = 33011,
    GKT_CMD_TOOL_PENCIL = 33012,
    GKT_CMD_TOOL_POLYLINE = 33013,
    GKT_CMD_TOOL_POLYGON = 33014,
    GKT_CMD_TOOL_RECTANGLE = 33015,
    GKT_CMD_TOOL_CIRCLE = 33016,
    GKT_CMD_TOOL_LOAD_IMAGE = 33017,
    GKT_CMD_TOOL_DIM_ANGLE = 33018,
    GKT_CMD_TOOL_DIM_WIDTH = 33019,
    GKT_CMD_TOOL_LINE = 33020,
    GKT_CMD_TOOL_DIM_LENGTH = 33021,
    GKT_CMD_TOOL_DIM_HEIGHT = 33022,
    GKT_CMD_TOOL_WATER_LEVEL = 33023,
    GKT_CMD_TOOL_AXES = 33024,
    GKT_CMD_TOOL_ERASER = 33025,
    GKT_CMD_TOOL_TEXT_BOX = 33031,
    GKT_CMD_VERTEX_ADD = 33047,
    GKT_CMD_VERTEX_DELETE = 33048,
    GKT_CMD_VERTEX_MOVE = 33049,
    GKT_CMD_DONE = 33051,
    GKT_CMD_CANCEL = 33052,
    // The CAD view's handler does nothing: a product view chooses its filter.
    GKT_CMD_SELECTION_FILTER = 33058,
    GKT_CMD_SNAP = 33060,
    GKT_CMD_ORTHO = 33061,
    GKT_CMD_OBJECT_SNAP = 33062,
    GKT_CMD_DATA_TIPS_OFF = 33063,
    GKT_CMD_GRID_SETTINGS = 33064,
    GKT_CMD_SNAP_SETTINGS = 33065,
    GKT_CMD_DATA_TIPS_VALUE = 33066,
    GKT_CMD_GRID = 33069,
};

// Commands of the application and the document.
enum : unsigned {
    GKT_CMD_RECENT_FOLDER_FIRST = 33033,
    GKT_CMD_RECENT_FOLDER_LAST = 33038,
    GKT_CMD_EXAMPLES_FOLDER = 33053,
    GKT_CMD_TUTORIALS_FOLDER = 33054,
    GKT_CMD_FOLDER_11 = 33055,
    GKT_CMD_FOLDER_12 = 33056,
    GKT_CMD_FOLDER_13 = 33057,
};

// Status-bar indicators.
enum : unsigned {
    GKT_IND_GRID = 33041,
    GKT_IND_SNAP = 33042,
    GKT_IND_OBJECT_SNAP = 33043,
    GKT_IND_DATA_TIPS = 33044,
    GKT_IND_ORTHO = 33045,
    GKT_IND_COORDINATES = 33046,
};
