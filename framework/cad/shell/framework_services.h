#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "framework/cad/controls/image_button.h"
#include "framework/cad/document/cad_doc.h"

namespace plat {
class FrameHost;
class ResourceChain;
class Wnd;
}  // namespace plat
class QXMenu;

// Small services the framework asks of the program's controls.

// Whether the middle mouse button is held down now.
bool IsMiddleButtonDown();
// One hover notification of the window once the mouse rests over it.
void RequestHover(plat::Wnd* window);

// Gives the frame's toolbar drop-down arrows and the command's button the
// drop-down style; nothing without a host or for toolbar -1.
void MakeToolbarDropDown(plat::FrameHost* host, int toolbar, unsigned command);


// Opens a file, folder or web address with the desktop's opener and answers
// in the shell's terms: above 32 on success, 2 for a file that is not there,
// 5 for one that cannot be read, 31 when no program could be started for it.
int ShellOpenCode(const std::string& target);

// ShellOpenCode for web addresses: true when the browser was started.
bool OpenWebAddress(const std::string& address);

// Image buttons take their icons (bitmaps, transparent where
// plat::kResourceMaskColour), toolbars and command texts from the chain,
// which must live as long as buttons may ask.
void UseResourceChainForImageButtons(const plat::ResourceChain& chain);

// The button's drop-down shows the menu and posts the chosen command.
void SetDropDownMenu(CImageButton& button, std::shared_ptr<const QXMenu> menu, CImageButton::CommandPost post);

// The drawing aids' dialogs that the application's documents show: the
// framework's Grid Settings and Snap Settings dialogs.
int ShowGridSettingsDialog(GKT_GridSettings& settings);
int ShowSnapSettingsDialog(GKT_SnapSettings& settings);

// Open Containing Folder: the file manager shows the folder of the
// document's path.
void OpenDocumentFolder(const GKT_Doc& document);
// Open Files in Editor: the user checks which of the model's files (those
// beside it of the same name, or the entries of its archive) the text editor
// opens; "File must be saved first" without a path.
void OpenDocumentFilesInEditor(const GKT_Doc& document);

// The top-level item texts of the chain's menu menu_id; false when the chain
// has no such menu.
bool LoadMenuTopTexts(const plat::ResourceChain& chain, int menu_id, std::vector<std::string>& texts);

// The framework's controls wired to the program: menus and image buttons
// use the chain, entities find their context pop-ups by name in its menus,
// hyperlinks open through ShellOpenCode.
void InstallFrameworkServices(const plat::ResourceChain& chain);
