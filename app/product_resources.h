#pragma once

#include "framework/cad/view/framework_ids.h"
#include "plat/docview.h"
#include "plat/resources.h"

// The product's resource and command ids; the class library's and the
// framework's come from plat/docview.h and framework_ids.h.
enum : unsigned {
    QV_IDB_SPLASH = 5001,
    // Menu, accelerators, title string and main toolbar of the main frame.
    QV_IDR_MAINFRAME = 6000,
    // Document string of the model template.
    QV_IDR_MODEL = 6001,
    // The model objects' context menus, a pop-up per kind of object by name.
    QV_IDR_CONTEXT_MENU = 6016,
};

enum : unsigned {
    QV_CMD_SEISMIC_LOADING = 44257,
    QV_CMD_STRESS_BLOCK = 44289,
    QV_CMD_ZOOM_ALL = 44293,
    QV_CMD_WINDOW_NEXT = 44990,
    QV_CMD_HELP_TOPICS = 57667,
    QV_CMD_VIEW_TOOLBAR = plat::AFX_IDW_TOOLBAR,
    QV_CMD_VIEW_STATUS_BAR = plat::AFX_IDW_STATUS_BAR,
};

// The model template's document string: title, document name, File New
// name, filter name, filter extensions, file type id and file type name.
inline constexpr const char kQuarvelDocString[] =
    "\nProject \nQuarvel\nQuarvel Files (*.fea; *.fez)\n.fea;.fez\nQuarvel.Document\nQuarvel Document";

// The shell's resources: the main menu bar and its accelerators, the string
// table entries the class library asks for (title, document string, command
// prompts), the main toolbar and the splash bitmap. Built on first use.
const plat::ResourceTable& QuarvelResources();

// The product's table, then the framework's, appended to the chain.
void RegisterQuarvelResources(plat::ResourceChain& chain);
