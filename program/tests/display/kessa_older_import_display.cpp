// The older Kessa section format on the display, as main() composes the
// program: File Open of a section file, the Kessa Import Options dialog
// answered, draws the two-layer slope meshed in a new model window.
#include <cstdio>
#include <filesystem>
#include <string>

#include "app/quarvel_doc.h"
#include "program/tests/display/shell_script.h"
#include "app/view/quarvel_view.h"
#include "framework/entities/view_mapper.h"
#include "model/meshes/stage_mesh.h"
#include "platform/testing/display_checks.h"
#include "ui/analysis/kessa_import_dialog.h"

namespace fs = std::filesystem;

namespace {

using plat::fake::check;
using namespace plat::wx;

// Set through run_scripted() in main() and read by the constructor and play().
fs::path scratch;

class KessaOlderImportApp : public shell_script::RecordedApp {
public:
    explicit KessaOlderImportApp(const plat::RegistryStore* store) : RecordedApp(store, scratch) {
        set_command_line({});
    }

private:
    void play() override;

    // The box reaches three pixels to either side of the point, seven by seven in all, which
    // tolerates small rounding in the mapping from world to screen.
    int ink_at(CQuarvelView& view, const DPoint& world) const {
        const plat::Point p = view.ClientToScreen(view.get_mapper()->world_to_device(world));
        return shell_script::ink({p.x - 3, p.y - 3, p.x + 4, p.y + 4});
    }
};

void KessaOlderImportApp::play() {
    GKT_ViewCAD* first = wait_for_new_view(nullptr);
    check(first != nullptr, "a new model shows");
    if (!first) return close_all();
    fs::copy_file(fs::path(KESSA_FIXTURES) / "section.kep", scratch / "section.kep",
                  fs::copy_options::overwrite_existing);

    std::fprintf(stderr, "-- File Open of section.kep\n");
    int shown = 0;
    // Installed before the command below, which opens the dialog it answers; the counter then
    // shows that the dialog came up exactly once.
    plat::set_wx_dialog_script([&](plat::WxDialogUser& user) {
        ++shown;
        check(user.widget_text(CKessaImportDialog::IDC_ADD_MIDSIDE_NODES) == "Add Midside Nodes ",
              "the Kessa Import Options dialog shows");
        user.click(plat::IDOK);
    });
    dialogs_.answer_files({scratch / "section.kep"});
    shell_script::command(*host_, plat::ID_FILE_OPEN);
    // Passing the first view keeps the starting window from being mistaken for the imported one.
    GKT_ViewCAD* opened = wait_for_new_view(first);
    for (const auto& b : boxes_.boxes()) std::fprintf(stderr, "message: %s\n", b.text.c_str());
    check(shown == 1, "the options are asked once");
    auto* view = dynamic_cast<CQuarvelView*>(opened);
    check(view != nullptr && opened != first, "the section file opens in a new model window");
    // The cast gives null both when no window came and when it holds another kind of view; the
    // checks below need the view, so the run ends here.
    if (!view) return close_all();
    auto* doc = dynamic_cast<CQuarvelDoc*>(view->GetDocument());
    // Any count above 50 passes, so the test does not depend on the exact mesh.
    check(doc && doc->GetStageMesh() && doc->GetStageMesh()->GetElementCount() > 50, "the slope is meshed");
    // The title carries the project extension although section.kep was opened, so a save is not
    // aimed at the imported file.
    check(doc && doc->GetTitle() == "section.fez", "the model is named to be saved as a project");
    // The crest, the toe's corner and the layer line's end.
    pump_until([&] { return ink_at(*view, {10, 10}) > 0 && ink_at(*view, {0, 0}) > 0; }, 3000);
    // The wait covers the first two points; the layer line's end at (20, 5) is looked at just
    // once, after they have appeared.
    check(ink_at(*view, {10, 10}) > 0 && ink_at(*view, {0, 0}) > 0 && ink_at(*view, {20, 5}) > 0,
          "the slope is drawn");
    close_all();
}

}  // namespace

int main(int, char** argv) {
    // The lambda needs no captures, as the scratch path is a global that the constructor reads for
    // itself.
    return shell_script::run_scripted(argv[0], "Kessa older import", scratch, 120, [](const plat::RegistryStore& store) {
        return std::make_unique<KessaOlderImportApp>(&store);
    });
}
