// The Info Viewer on the display, as main() composes the program: a new
// model's Unit System Summary opens a second window of the model titled
// with "InfoViewer" that shows the summary; Page Down scrolls it, Ctrl+C
// copies its text, its pop-up opens on a right click, Save as .txt writes
// the text, and Ctrl+F4 closes the window leaving the model as it was.
// Ctrl+I on the model window opens an Info Viewer too.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "app/product_app.h"
#include "app/product_resources.h"
#include "app/quarvel_doc.h"
#include "program/tests/display/shell_script.h"
#include "framework/cad/shell/info_viewer_frame.h"
#include "framework/cad/view/framework_ids.h"
#include "framework/cad/view/info_viewer.h"
#include "framework/cad/view/view_cad.h"
#include "plat/clipboard.h"
#include "plat/docview.h"
#include "plat/system_clipboard.h"
#include "platform/testing/display_checks.h"

namespace fs = std::filesystem;

namespace {

using plat::fake::check;
using namespace plat::wx;

// Plays one continuous scene in which later steps depend on earlier ones. The text read from the
// first viewer is the reference that the clipboard and the saved file are compared with, and the
// entity count taken at the start is compared after that viewer has closed. Input and commands are
// followed by pumping the event loop, mostly until the expected state appears or a time limit
// passes. If the model or the first viewer does not show, the scene closes everything and ends
// early.
fs::path scratch;

class InfoViewerApp : public shell_script::RecordedApp {
public:
    explicit InfoViewerApp(const plat::RegistryStore* store) : RecordedApp(store, scratch) {}

private:
    void play() override;
};

void InfoViewerApp::play() {
    GKT_ViewCAD* view = wait_for_new_view(nullptr);
    auto* doc = view ? dynamic_cast<CQuarvelDoc*>(view->GetDocument()) : nullptr;
    check(doc != nullptr, "a new model shows");
    if (!doc) return close_all();
    const std::size_t entities = doc->get_entity_manager().entities().size();

    // The menu is opened just to read the item's state and closed again; the command is then sent
    // separately.
    const MenuItemState summary = open_menu_item(*host_, QV_CMD_UNIT_SYSTEM_SUMMARY);
    close_menu(*host_);
    check(summary.found && summary.enabled, "Unit System Summary is offered");
    shell_script::command(*host_, QV_CMD_UNIT_SYSTEM_SUMMARY);
    CInfoViewer* viewer = wait_for_viewer();
    check(viewer != nullptr && viewer->GetDocument() == doc, "it opens a second window of the model");
    if (!viewer) return close_all();
    const std::string title = viewer->GetParentFrame()->GetWindowText();
    std::fprintf(stderr, "the Info Viewer's title: '%s'\n", title.c_str());
    // For a model titled "Model1" this expects "Model1:2 - InfoViewer", the 2 being the second
    // window on the same document.
    check(title == doc->GetTitle() + ":2 - InfoViewer", "titled by the model, its number and \"InfoViewer\"");
    const std::string text = viewer->rich_edit().GetText();
    check(text.find("Summary of all Unit Systems") != std::string::npos, "the summary is its text");
    const plat::Rect client = shell_script::screen_rect(*viewer);
    const int ink = shell_script::wait_for_dark(client, [](int dark) { return dark > 500; });
    std::fprintf(stderr, "dark pixels of the text on screen: %d\n", ink);
    check(ink > 500, "the text shows on the screen");

    // A click inside the text gives the viewer the keyboard focus that the key presses below need.
    move_mouse({client.left + 40, client.top + 40});
    press_left();
    release_left();
    pump_pending();
    press_key(plat::VK_NEXT);
    check(pump_until([&] { return viewer->rich_edit().GetFirstVisibleLine() == 10; }, 2000),
          "Page Down scrolls ten lines");
    press_key(plat::VK_HOME);
    pump_pending();
    check(viewer->rich_edit().GetFirstVisibleLine() == 10, "Home alone does nothing");
    press_key(plat::VK_HOME, plat::AccelEntry::FCONTROL);
    check(pump_until([&] { return viewer->rich_edit().GetFirstVisibleLine() == 0; }, 2000),
          "Ctrl+Home goes to the first line");

    // With nothing selected Ctrl+C copies the whole text.
    viewer->rich_edit().SetSel(0, 0);
    press_key('C', plat::AccelEntry::FCONTROL);
    std::string copied;
    // The clipboard may not exist yet or may still hold something else, so it is read again until
    // it matches. The wait's own result is dropped because the check below compares the last text
    // read.
    pump_until([&] { return plat::system_clipboard() && plat::system_clipboard()->get_text(copied) && copied == text; },
               3000);
    check(copied == text, "Ctrl+C puts the whole text on the clipboard");

    check(shell_script::right_click_opens_menu({client.left + 60, client.top + 60}),
          "a right click opens the viewer's pop-up");
    pump_pending();

    const fs::path saved = scratch / "summary.txt";
    // The answer is queued before the command, as the file dialog asks for it while the command
    // runs.
    dialogs_.answer_files({saved});
    shell_script::command(*host_, GKT_CMD_SAVE_AS_TXT);
    pump_until([&] { return fs::exists(saved); }, 3000);
    // Binary mode keeps line endings untranslated, so the comparison is byte for byte.
    std::ifstream in(saved, std::ios::binary);
    const std::string written{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    check(written == text, "Save as .txt writes the text");
    // The test for an empty list must come first, because back() needs at least one request.
    check(!dialogs_.file_requests().empty() &&
              dialogs_.file_requests().back().file_name == doc->GetTitle() + " (Quarvel Project Information)",
          "under the proposed name");

    // Function key codes are consecutive, so F1 + 3 is F4. One remaining child of the frame is the
    // model window.
    press_key(plat::VK_F1 + 3, plat::AccelEntry::FCONTROL);
    check(pump_until([&] { return frame_->children().size() == 1; }, 3000), "Ctrl+F4 closes the Info Viewer");
    // The recorded boxes cover the scene up to this point, so a message box raised by any step
    // above would fail here too.
    check(!doc->IsModified() && doc->get_entity_manager().entities().size() == entities && boxes_.boxes().empty(),
          "the model is as it was, and nothing was asked");

    // Ctrl+I on the model window: an Info Viewer of the model's report.
    view->SetFocus();
    pump_pending();
    press_key('I', plat::AccelEntry::FCONTROL);
    // The first viewer's window is gone by now, so its pointer must not be used again; this is a
    // new one.
    CInfoViewer* report = wait_for_viewer();
    check(report != nullptr && report->GetDocument() == doc, "Ctrl+I opens an Info Viewer of the model");
    if (report) check(report->GetParentFrame()->GetWindowText().find("InfoViewer") != std::string::npos, "it too");
    close_all();
}

}  // namespace

int main(int argc, char** argv) {
    (void)argc;
    // The factory lambda builds the app, whose constructor reads scratch, so the folder must be
    // set before the lambda is called.
    return shell_script::run_scripted(argv[0], "Info Viewer", scratch, 90, [](const plat::RegistryStore& store) {
        return std::make_unique<InfoViewerApp>(&store);
    });
}
