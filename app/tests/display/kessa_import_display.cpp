// The Kessa import on the display, as main() composes the program: File
// Open of a Kessa slope file and Import Kessa, each with the Kessa Import
// Options dialog answered, draw the slope meshed in a new model window and
// warn once of what the model uses that has no counterpart.
#include <cstdio>
#include <filesystem>
#include <string>

#include "app/product_resources.h"
#include "app/quarvel_doc.h"
#include "app/tests/display/shell_script.h"
#include "app/view/quarvel_view.h"
#include "framework/entities/view_mapper.h"
#include "mesh/model/stage_mesh.h"
#include "model/objects/settings/model_kinds.h"
#include "platform/testing/display_checks.h"
#include "ui/analysis/kessa_import_dialog.h"

namespace fs = std::filesystem;

namespace {

using plat::fake::check;
using namespace plat::wx;

fs::path scratch;

constexpr char kWarning[] =
    "Warning, Kessa model contains functionality\nnot found in Quarvel.\n"
    "\nKessa file uses the following\nmaterial models not found in Quarvel:\n    Anisotropic Strength\n";

class KessaImportApp : public shell_script::RecordedApp {
public:
    explicit KessaImportApp(const plat::RegistryStore* store) : RecordedApp(store, scratch) { set_command_line({}); }

private:
    void play() override;
    // The slope through the command, the options dialog answered OK; the
    // new model's view.
    CQuarvelView* import_through(unsigned command, const char* what, GKT_ViewCAD* old);
    void check_drawn(CQuarvelView& view, const char* what);

    int ink_at(CQuarvelView& view, const DPoint& world) const {
        const plat::Point p = view.ClientToScreen(view.get_mapper()->world_to_device(world));
        return shell_script::ink({p.x - 3, p.y - 3, p.x + 4, p.y + 4});
    }
};

CQuarvelView* KessaImportApp::import_through(unsigned command, const char* what, GKT_ViewCAD* old) {
    std::fprintf(stderr, "-- %s\n", what);
    boxes_.clear();
    int shown = 0;
    plat::set_wx_dialog_script([&](plat::WxDialogUser& user) {
        ++shown;
        check(user.widget_text(CKessaImportDialog::IDC_ADD_MIDSIDE_NODES) == "Add Midside Nodes ",
              "the Kessa Import Options dialog shows");
        user.click(plat::IDOK);
    });
    dialogs_.answer_files({scratch / "slope.kes"});
    shell_script::command(*host_, command);
    GKT_ViewCAD* view = wait_for_new_view(old);
    for (const auto& b : boxes_.boxes()) std::fprintf(stderr, "message: %s\n", b.text.c_str());
    check(shown == 1, "the options are asked once");
    check(boxes_.boxes().size() == 1 && boxes_.boxes()[0].text == kWarning, "the warning is shown once");
    check(view != nullptr && view != old, "the slope opens in a new model window");
    return dynamic_cast<CQuarvelView*>(view);
}

void KessaImportApp::check_drawn(CQuarvelView& view, const char* what) {
    auto* doc = dynamic_cast<CQuarvelDoc*>(view.GetDocument());
    check(doc && doc->GetStageMesh() && doc->GetStageMesh()->GetElementCount() > 400, "the slope is meshed");
    const std::string name = what;
    // The slope's crest and the toe's corner, and the bare background above it.
    pump_until([&] { return ink_at(view, {25, 10}) > 0 && ink_at(view, {0, 4}) > 0; }, 3000);
    check(ink_at(view, {25, 10}) > 0 && ink_at(view, {0, 4}) > 0, (name + ": the slope is drawn").c_str());
}

void KessaImportApp::play() {
    GKT_ViewCAD* first = wait_for_new_view(nullptr);
    check(first != nullptr, "a new model shows");
    if (!first) return close_all();
    fs::copy_file(fs::path(KESSA_FIXTURES) / "slope.kes", scratch / "slope.kes", fs::copy_options::overwrite_existing);
    const plat::wx::MenuItemState item = open_menu_item(*host_, QV_CMD_IMPORT_KESSA);
    close_menu(*host_);
    check(item.found && item.enabled, "Import Kessa is offered");

    if (CQuarvelView* opened = import_through(plat::ID_FILE_OPEN, "File Open of slope.kes", first)) {
        check_drawn(*opened, "opened");
        if (CQuarvelView* imported = import_through(QV_CMD_IMPORT_KESSA, "Import Kessa", opened))
            check_drawn(*imported, "imported");
    }
    close_all();
}

}  // namespace

int main(int, char** argv) {
    return shell_script::run_scripted(argv[0], "Kessa import", scratch, 120, [](const plat::RegistryStore& store) {
        return std::make_unique<KessaImportApp>(&store);
    });
}
