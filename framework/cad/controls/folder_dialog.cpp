#include "framework/cad/controls/folder_dialog.h"

#include <system_error>

#include "plat/common_dialogs.h"
#include "plat/message_box.h"
#include "plat/types.h"

CFolderDialog::CFolderDialog(const char* title, const char* initial_folder, unsigned flags)
    : title_(title ? title : ""), initial_(initial_folder ? initial_folder : ""), flags_(flags) {}

CFolderDialog::~CFolderDialog() = default;

bool CFolderDialog::OnValidateFailed(const std::filesystem::path&) {
    return plat::message_box("The path entered is not valid! Continue ?", std::string(),
                             plat::MB_YESNO | plat::MB_ICONQUESTION | plat::MB_DEFBUTTON2) != plat::IDYES;
}

int CFolderDialog::DoModal() {
    path_.clear();
    plat::FolderDialogRequest request{title_, initial_, flags_};
    while (true) {
        const plat::FolderDialogResult result = plat::show_folder_dialog(request);
        if (!result.ok) return -1;
        if (result.folder.empty() || !result.folder.is_absolute()) return plat::IDCANCEL;
        std::error_code ec;
        if (std::filesystem::is_directory(result.folder, ec)) {
            path_ = result.folder;
            return plat::IDOK;
        }
        if (!OnValidateFailed(result.folder)) return plat::IDCANCEL;
        // The chooser opens again where the user was: the nearest folder
        // of the path that is there.
        std::filesystem::path near = result.folder.parent_path();
        while (near.has_relative_path() && !std::filesystem::is_directory(near, ec)) near = near.parent_path();
        request.initial_folder = near;
    }
}
