#pragma once

#include "plat/common_dialogs.h"

// The file and folder dialogs of the toolkit. No wx header here.
namespace plat::wx {

// One for the process; wx must be running when it shows a dialog.
CommonDialogHandler* wx_common_dialog_handler();

}  // namespace plat::wx
