#pragma once

#include <vector>

#include "plat/command.h"
#include "plat/resources.h"

// The menus of the product's resources, built on each call.

// No model open: File, View, Window and Help.
plat::MenuTemplate QuarvelDefaultMenu();
// A model window: every command of the modeler in its place.
plat::MenuTemplate QuarvelModelMenu();
// The running modes' right-click pop-ups, by name.
plat::MenuTemplate QuarvelModeMenu();
// The windows' pop-ups: the Info Viewer's first, then the stage tabs'.
plat::MenuTemplate QuarvelWindowPopupsMenu();
// The Info Viewer's menu bar.
plat::MenuTemplate QuarvelInfoViewerMenu();
// The pop-ups under the toolbars' drop-down arrows, by name.
plat::MenuTemplate QuarvelDropdownMenu();
// The model objects' right-click pop-ups, by name.
plat::MenuTemplate QuarvelContextMenu();
plat::MenuTemplate QuarvelDeveloperMenu();
// The one accelerator table of the main frame.
std::vector<plat::AccelEntry> QuarvelAccelerators();
