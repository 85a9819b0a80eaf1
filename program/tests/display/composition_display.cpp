// The program on the real toolkit, started as main() starts it: what the
// toolkit's shell installs for the program (toolkit, message boxes, dialogs,
// file and print dialogs, user-interface poster, the desktop's clipboard, the
// mouse buttons and key states) is the toolkit's own once the application
// runs, beside what the application installs itself (help, context menus by
// name).
#include <filesystem>
#include <memory>
#include <utility>

#include "app/product_app.h"
#include "app/product_resources.h"
#include "program/tests/display/shell_script.h"
#include "model/objects/settings/field_stress_painter.h"
#include "plat/common_dialogs.h"
#include "plat/dialog.h"
#include "plat/message_box.h"
#include "plat/print.h"
#include "plat/registry_store.h"
#include "plat/system_clipboard.h"
#include "plat/toolkit.h"
#include "plat/ui_thread.h"
#include "plat/window.h"
#include "platform/src/wx/dialog_runner.h"
#include "platform/src/wx/wx_clipboard.h"
#include "platform/src/wx/wx_common_dialogs.h"
#include "platform/testing/display_checks.h"

namespace fs = std::filesystem;

namespace {

using plat::fake::check;

// Whether a handler of that kind is installed, leaving it in place.
template <typename Handler, typename Set>
bool installed(Set set) {
    Handler handler = set(Handler{});
    const bool there = static_cast<bool>(handler);
    set(std::move(handler));
    return there;
}

class CompositionApp : public CQuarvelApp {
public:
    using CQuarvelApp::CQuarvelApp;

    bool InitInstance() override {
        if (!CQuarvelApp::InitInstance()) return false;
        check(plat::toolkit() != nullptr, "toolkit: the toolkit's");
        check(plat::dialog_runner() == plat::wx_dialog_runner(), "dialog runner: the toolkit's");
        plat::CommonDialogHandler* dialogs = plat::set_common_dialog_handler(nullptr);
        plat::set_common_dialog_handler(dialogs);
        check(dialogs == plat::wx::wx_common_dialog_handler(), "file and folder dialogs: the toolkit's");
        check(plat::system_clipboard() == plat::wx::wx_clipboard(), "clipboard: the desktop's, through the toolkit");
        check(installed<plat::MessageBoxHandler>(plat::set_message_box_handler), "message box: installed");
        check(installed<plat::PrintDialogHandler>(plat::set_print_dialog_handler), "print dialog: installed");
        check(installed<plat::UiPoster>(plat::set_ui_poster), "user-interface poster: installed");
        check(installed<plat::MouseButtonQuery>(plat::set_mouse_button_query), "mouse buttons: installed");
        check(installed<plat::KeyStateQuery>(plat::set_key_state_query), "key states: installed");
        check(installed<plat::WinHelpHandler>(plat::set_win_help_handler), "help: installed by the application");
        CEnt_StressBlock block;
        check(block.get_context_menu_id() == QV_IDR_CONTEXT_MENU && block.get_context_popup_index() == 0,
              "context pop-ups by name: the application's menus");
        return true;
    }
};

}  // namespace

int main(int, char** argv) {
    fs::path scratch;
    return shell_script::run_scripted(
        argv[0], "composition", scratch, 60,
        [](const plat::RegistryStore& store) { return std::make_unique<CompositionApp>(&store); }, 200);
}
