#pragma once

#include <vector>

#include "framework/cad/view/framework_ids.h"
#include "plat/frame_host.h"
#include "plat/resources.h"

// The framework's own resources, which the program's tables come before:
// - menu 22006 with the pop-ups "PromptLine" (the three input modes),
//   "DrawingToolsEraser" (the eraser button's drop-down) and "Developer";
// - menu 22026 with the states' context pop-ups "Cancel", "Done",
//   "DoneSnapCancel", "DoneSnapFilterCancel", "DoneCancel" and
//   "DoneFilterCancel";
// - toolbars 22004 (undo and redo) and 22005 (the drawing tools and the
//   eraser), and 22007, the image strip of every command a menu or an image
//   button shows with an image; 22023, the strip of the print preview's
//   buttons and menu;
// - cursors 23064 zoom window, 23065 pan, 23066 zoom mouse and 23071
//   selection (transparent where plat::kResourceMaskColour);
// - the prompts ("status text\ntooltip") of the framework's commands and the
//   texts of the status-bar indicators 33041 to 33046.
// The table is built on first use and lives as long as the program.
const plat::ResourceTable& FrameworkResources();

// Appends the framework's table to the chain (after the program's tables).
void RegisterFrameworkResources(plat::ResourceChain& chain);

// The controls of the prompt line's template 22003, left to right: the
// prompt text, the input-mode button and the typed-text edit.
std::vector<plat::BarControl> PromptBarTemplate();

// The push buttons of the framework's dialog bars: the print preview's bars
// 22024 (pages to turn) and 22025 (one page); null for other ids.
const std::vector<plat::BarControl>* FrameworkDialogBar(unsigned id);
