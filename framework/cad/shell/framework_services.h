#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "framework/cad/controls/dialog_utils.h"
#include "framework/cad/controls/image_button.h"

namespace plat {
class FrameHost;
class ResourceChain;
}  // namespace plat
class QXMenu;

// Small services the framework asks of the program's controls.

// Whether the middle mouse button is held down now.
bool IsMiddleButtonDown();

// Gives the frame's toolbar drop-down arrows and the command's button the
// drop-down style; nothing without a host or for toolbar -1.
void MakeToolbarDropDown(plat::FrameHost* host, int toolbar, unsigned command);


// Opens a file, folder or web address with the desktop's opener and answers
// in the shell's terms: above 32 on success, 2 for a file that is not there,
// 5 for one that cannot be read, 31 when no program could be started for it.
int ShellOpenCode(const std::string& target);

// Image buttons take their icons (bitmaps, transparent where
// plat::kResourceMaskColour), toolbars and command texts from the chain,
// which must live as long as buttons may ask.
void UseResourceChainForImageButtons(const plat::ResourceChain& chain);

// The button's drop-down shows the menu and posts the chosen command.
void SetDropDownMenu(CImageButton& button, std::shared_ptr<const QXMenu> menu, CImageButton::CommandPost post);

// The framework's controls wired to the program: menus and image buttons
// use the chain, hyperlinks open through ShellOpenCode.
void InstallFrameworkServices(const plat::ResourceChain& chain);
