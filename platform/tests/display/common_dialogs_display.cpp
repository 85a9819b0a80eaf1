// The toolkit's file and folder dialogs behind the common-dialog handler:
// what the request asks for reaches the dialog (title, filters, flags, the
// proposed file), and the user's answer comes back.
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "plat/common_dialogs.h"
#include "platform/src/wx/dialog_runner.h"
#include "platform/src/wx/wx_common_dialogs.h"
#include "platform/testing/display_checks.h"

namespace {

using plat::fake::check;

// Each step sets a script, shows a dialog through the plat functions and then checks two things:
// the view the script copied into shown, and the result handed back. The script's return value
// plays the user, false for Cancel and true for OK, so it must be set before the dialog is shown.
// Every dialog overwrites shown, so its checks have to come before the next one. The handler stays
// installed for all three dialogs.
int run(const std::filesystem::path& folder) {
    plat::set_common_dialog_handler(plat::wx::wx_common_dialog_handler());

    plat::FileDialogRequest open;
    open.filter = "Model Files (*.fea)|*.fea|All Files (*.*)|*.*||";
    // Filters are pairs of label and pattern, counted from 1, so 2 selects All Files; wx counts
    // the same entry as 1.
    open.filter_index = 2;
    open.initial_folder = folder;
    open.flags = plat::OFN_FILEMUSTEXIST | plat::OFN_ALLOWMULTISELECT;
    plat::wx::WxFileDialogView shown;
    plat::wx::set_wx_file_dialog_script([&shown](const plat::wx::WxFileDialogView& view) {
        shown = view;
        return false;
    });
    const plat::FileDialogResult cancelled = plat::show_file_dialog(open);
    check(!cancelled.ok && cancelled.paths.empty(), "a cancelled dialog answers nothing");
    check(shown.title == "Open", "an open dialog without a title is called Open");
    // Two things change on the way: the closing bars are dropped, and *.* becomes *, which on this
    // platform also matches names without a dot.
    check(shown.wildcard == "Model Files (*.fea)|*.fea|All Files (*.*)|*", "the filters become wx wildcards");
    check(shown.filter_index == 1, "the 1-based filter index becomes wx's 0-based one");
    check(!shown.save && shown.multiple && shown.must_exist, "the open flags reach the dialog");
    check(std::filesystem::path(shown.folder) == folder, "the dialog opens in the initial folder");

    plat::FileDialogRequest save;
    save.save = true;
    save.title = "Export";
    save.filter = "Model Files (*.fea)|*.fea||";
    save.initial_folder = folder;
    save.file_name = "model.fea";
    save.flags = plat::OFN_OVERWRITEPROMPT;
    plat::wx::set_wx_file_dialog_script([&shown](const plat::wx::WxFileDialogView& view) {
        shown = view;
        // OK is answered without typing a name, so the path that comes back rests on the proposed
        // file_name.
        return true;
    });
    const plat::FileDialogResult chosen = plat::show_file_dialog(save);
    check(shown.title == "Export" && shown.save && shown.overwrite_prompt && !shown.multiple,
          "the save dialog shows its title and flags");
    check(shown.file_name == "model.fea", "the proposed name is in the dialog");
    // The result counts from 1 again: the only filter is 0 to wx and 1 here.
    check(chosen.ok && chosen.filter_index == 1, "OK answers the filter chosen");
    // Only the last part of the path is compared, so the check does not depend on how the toolkit
    // spells the folder.
    check(chosen.paths.size() == 1 && chosen.paths.front().filename() == "model.fea", "OK answers the file");

    plat::FolderDialogRequest browse;
    browse.title = "Results folder";
    browse.initial_folder = folder;
    // GTK gives the folder only from its own OK button, which a script cannot press: cancel.
    plat::wx::set_wx_file_dialog_script([&shown](const plat::wx::WxFileDialogView& view) {
        shown = view;
        return false;
    });
    const plat::FolderDialogResult folder_chosen = plat::show_folder_dialog(browse);
    check(shown.title == "Results folder", "the folder dialog shows its title");
    check(!folder_chosen.ok && folder_chosen.folder.empty(), "a cancelled folder dialog answers nothing");
    plat::set_common_dialog_handler(nullptr);
    return plat::fake::failed_checks() == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    // A hung display must not hang the suite.
    alarm(60);
    // mkdtemp replaces the six X characters in place, so this has to be a writable array;
    // afterwards it holds the name of the new folder.
    char pattern[] = "/tmp/common-dialogs-display-XXXXXX";
    if (!::mkdtemp(pattern)) return 1;
    const std::filesystem::path folder(pattern);
    const int code = plat::run_with_wx_dialogs(argc, argv, [&folder] { return run(folder); });
    // With an error_code remove_all reports a failure there instead of throwing, so a failed
    // cleanup leaves the test's exit code alone.
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
    if (code == 0) std::printf("common dialogs display: all passed\n");
    return code;
}
