#pragma once

#include <functional>
#include <string>

#include "plat/common_dialogs.h"

// The file and folder dialogs of the toolkit. No wx header here.
namespace plat::wx {

// One for the process; wx must be running when it shows a dialog.
CommonDialogHandler* wx_common_dialog_handler();

// A filter text ("desc|pat;pat|...||") as wx's file dialogs take it, in
// UTF-8: "*.*" becomes "*", and an unreadable filter shows every file.
std::string wx_wildcard(const std::string& filter);

// For display tests: what the next file or folder dialog shows, read once
// it is on screen, and the user's answer.
struct WxFileDialogView {
    std::string title;
    std::string wildcard;  // as wx takes it: "description|patterns|..."
    int filter_index = 0;  // 0-based, as wx counts
    bool save = false;
    bool multiple = false;
    bool overwrite_prompt = false;
    bool must_exist = false;
    std::string folder;
    std::string file_name;
};
// Answers true to choose (OK), false to cancel.
using WxFileDialogScript = std::function<bool(const WxFileDialogView&)>;
void set_wx_file_dialog_script(WxFileDialogScript script);

}  // namespace plat::wx
