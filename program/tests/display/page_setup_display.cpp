// File > Page Setup on the display, as main() composes the program: the
// dialog lists the model view's and the Info Viewer's layouts, the Info
// Viewer's is portrait, and the print preview of an open Info Viewer shows
// its header and footer texts and follows a change made in Page Setup.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/product_app.h"
#include "app/quarvel_doc.h"
#include "app/quarvel_print_settings.h"
#include "app/product_resources.h"
#include "program/tests/display/shell_script.h"
#include "framework/cad/print/preview_view.h"
#include "framework/cad/view/info_viewer.h"
#include "framework/cad/view/view_cad.h"
#include "plat/docview.h"
#include "platform/testing/display_checks.h"
#include "plat/print.h"
#include "platform/testing/pdf_probe.h"
#include "ui/analysis/page_setup_dialog.h"

namespace fs = std::filesystem;

namespace {

using plat::fake::check;
using namespace plat::wx;
using Dlg = CPageSetupDialog;

// Read by the PageSetupApp constructor and by printed_words(), which writes its PDF file here.
fs::path scratch;

// A single scenario run by play(). What the dialog changes is checked twice, by the preview's
// pixels on screen and by the words of the same viewer printed to a PDF.
class PageSetupApp : public shell_script::RecordedApp {
public:
    explicit PageSetupApp(const plat::RegistryStore* store) : RecordedApp(store, scratch) {}

private:
    void play() override;
    // The words of the previewed job's pages, printed to a PDF file on the
    // preview's printer.
    std::string printed_words(CInfoViewer& viewer) {
        // Each call prints to the same path, so the text is read back before the function returns.
        const fs::path pdf = scratch / "preview.pdf";
        plat::CairoFileTarget target(pdf, plat::CairoFileTarget::Format::pdf, printer().page_info());
        // The print settings get the viewer's text control before the job runs, since the job
        // prints with those settings.
        get_print_settings().before_print_command(&viewer.rich_edit());
        // A failed job gives an empty string. The checks that look for a text then fail; the last
        // one, on a missing header, also demands the footer for this reason.
        if (!plat::run_print_job(viewer, target).ok) return {};
        std::string words;
        // Joins the words with single spaces and ends with one, so line breaks on the page do not
        // matter. The trailing space also marks a word's end: a search for "Page 1 of 1 " does not
        // match "Page 1 of 12 ".
        for (const std::string& page : plat::fake::pdf_page_texts(pdf))
            for (const std::string& w : plat::fake::words_of(page)) words += w + " ";
        return words;
    }
    static bool has(const std::vector<std::string>& texts, const std::string& text) {
        return std::find(texts.begin(), texts.end(), text) != texts.end();
    }
};

void PageSetupApp::play() {
    GKT_ViewCAD* view = wait_for_new_view(nullptr);
    auto* doc = view ? dynamic_cast<CQuarvelDoc*>(view->GetDocument()) : nullptr;
    check(doc != nullptr, "a new model shows");
    if (!doc) return close_all();
    // Gives the header a known word to look for in the printed text.
    doc->GetSettings()->analysis().SetTitle("Tunnel");
    auto* settings = dynamic_cast<CQuarvelPrintSettings*>(&get_print_settings());
    check(settings != nullptr, "the program's print settings");
    if (!settings) return close_all();

    std::fprintf(stderr, "-- File > Page Setup lists the layouts\n");
    // The menu is opened just to read the item's state and closed again; the command itself is
    // sent further down.
    const MenuItemState item = open_menu_item(*host_, plat::ID_FILE_PAGE_SETUP);
    close_menu(*host_);
    check(item.found && item.enabled, "Page Setup is offered");
    int shown = 0;
    std::vector<std::string> layouts;
    // Both start as false, so a dialog script that does not run fails the checks below.
    bool portrait = false, landscape_first = false;
    // Runs while the dialog is open and stores what it sees in the locals. The orientation is read
    // once before the list is touched, for the layout the dialog opens on, and once after Info
    // Viewer is chosen.
    plat::set_wx_dialog_script([&](plat::WxDialogUser& user) {
        ++shown;
        layouts = user.dialog().GetDlgItem(Dlg::IDC_LAYOUT)->items();
        landscape_first = user.dialog().IsDlgButtonChecked(Dlg::IDC_LANDSCAPE) != 0;
        check(user.choose(Dlg::IDC_LAYOUT, "Info Viewer"), "\"Info Viewer\" chosen from the list");
        // Lets the dialog take in the new choice before its buttons are read.
        wait_for_frames();
        portrait = user.dialog().IsDlgButtonChecked(Dlg::IDC_PORTRAIT) != 0;
        user.click(plat::IDOK);
    });
    shell_script::command(*host_, plat::ID_FILE_PAGE_SETUP);
    check(pump_until([&] { return shown == 1; }, 5000), "the Page Setup dialog shows");
    check(layouts == std::vector<std::string>{"Model View", "Info Viewer"}, "\"Model View\" and \"Info Viewer\"");
    check(landscape_first, "the model view's layout is landscape");
    // Tests the dialog's button and also the printer, which shows that OK carried the chosen
    // layout over to it.
    check(portrait && printer().is_portrait(), "the Info Viewer's is portrait");

    std::fprintf(stderr, "-- the Info Viewer's preview with its header and footer\n");
    shell_script::command(*host_, QV_CMD_UNIT_SYSTEM_SUMMARY);
    CInfoViewer* viewer = wait_for_viewer();
    check(viewer != nullptr, "an Info Viewer opens");
    // The viewer is dereferenced for printing below, so the run ends here without one.
    if (!viewer) return close_all();
    shell_script::command(*host_, plat::ID_FILE_PRINT_PREVIEW);
    check(pump_until([&] { return print_preview().is_active(); }, 5000), "its print preview shows");
    // The preview counts its pages once it has laid them out, after it shows.
    const auto counted = [&] {
        // Gives 0 while there is no preview view, so it can be polled from the start.
        return print_preview().preview_view() ? print_preview().preview_view()->page_count() : 0;
    };
    pump_until([&] { return counted() > 0; }, 5000);
    const int pages = counted();
    const std::string words = printed_words(*viewer);
    // With 3 pages this is "Page 1 of 3 ", which ties the printed header to the preview's own
    // count.
    const std::string page_one = "Page 1 of " + std::to_string(pages) + " ";
    std::fprintf(stderr, "pages %d, printed: %.200s\n", pages, words.c_str());
    check(pages >= 2, "the summary's pages");
    check(words.find("Tunnel ") != std::string::npos, "the project title in the header");
    check(words.find(page_one) != std::string::npos, "the page number and count in the header");
    check(words.find(doc->GetTitle() + " ") != std::string::npos, "the model's file (its title while unsaved)");
    // The same rectangle serves for the pictures before and after the change, so they can be
    // compared pixel by pixel.
    const plat::Rect client = shell_script::screen_rect(*print_preview().preview_view());
    const int ink_with_header = shell_script::ink(client);
    const plat::Image before = shell_script::settled_screen(client);
    check(ink_with_header > 500, "the preview shows on the screen");

    std::fprintf(stderr, "-- Page Setup while the preview shows\n");
    // Starts as true, so the check below fails unless the script has really found the list
    // disabled.
    bool list_enabled = true;
    plat::set_wx_dialog_script([&](plat::WxDialogUser& user) {
        // Goes on from the first dialog's count, which is why the wait below is for 2.
        ++shown;
        list_enabled = user.dialog().GetDlgItem(Dlg::IDC_LAYOUT)->IsWindowEnabled();
        // The click toggles the box. The header texts found above show that it was on, so this
        // turns it off.
        check(user.click(Dlg::IDC_PRINT_HEADER), "Print Header switched off");
        wait_for_frames();
        user.click(plat::IDOK);
    });
    shell_script::command(*host_, plat::ID_FILE_PAGE_SETUP);
    check(pump_until([&] { return shown == 2; }, 5000), "Page Setup shows over the preview");
    check(!list_enabled, "the layout list is disabled");
    pump_pending();
    const int ink_without_header = shell_script::ink(client);
    const plat::Image after_screen = shell_script::settled_screen(client);
    int changed = 0;
    // Compares only the area both pictures share, so that no pixel is read outside the smaller
    // one.
    for (int y = 0; y < std::min(before.height(), after_screen.height()); ++y)
        for (int x = 0; x < std::min(before.width(), after_screen.width()); ++x) changed += before.pixel(x, y) != after_screen.pixel(x, y);
    std::fprintf(stderr, "pixels changed on screen: %d\n", changed);
    std::fprintf(stderr, "the preview's ink with the header %d, without %d\n", ink_with_header, ink_without_header);
    check(changed > 0, "the preview follows at once");
    // Prints again with the changed settings. The title and page number must be gone while the
    // document's title remains, so an empty print cannot pass.
    const std::string after = printed_words(*viewer);
    check(after.find("Tunnel ") == std::string::npos && after.find(page_one) == std::string::npos &&
              after.find(doc->GetTitle() + " ") != std::string::npos,
          "no header, the footer stays");
    // The preview is closed first, before the program's windows are.
    shell_script::command(*host_, GKT_ID_PREVIEW_CLOSE);
    close_all();
}

}  // namespace

int main(int argc, char** argv) {
    (void)argc;
    // The lambda captures nothing: the constructor takes the scratch folder from the variable at
    // the top.
    return shell_script::run_scripted(argv[0], "Page Setup", scratch, 90, [](const plat::RegistryStore& store) {
        return std::make_unique<PageSetupApp>(&store);
    });
}
