// The Kessa import on the display, as main() composes the program: File
// Open of a Kessa slope file and Import Kessa, each with the Kessa Import
// Options dialog answered, draw the slope meshed in a new model window and
// warn once of what the model uses that has no counterpart.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/product_resources.h"
#include "app/quarvel_doc.h"
#include "program/tests/display/shell_script.h"
#include "app/view/quarvel_view.h"
#include "framework/entities/poly_line.h"
#include "framework/entities/view_mapper.h"
#include "model/meshes/stage_mesh.h"
#include "model/objects/settings/model_kinds.h"
#include "platform/testing/display_checks.h"
#include "ui/analysis/kessa_import_dialog.h"
#include "ui/analysis/load_split_dialog.h"

namespace fs = std::filesystem;

namespace {

using plat::fake::check;
using namespace plat::wx;

// Left empty here: main() hands it to run_scripted() in the same call as the lambda that builds
// the application, and the constructor and the steps below read it after that.
fs::path scratch;

// Compared whole with ==, so the line breaks, the four spaces before the material's name and the
// final newline all count.
constexpr char kWarning[] =
    "Warning, Kessa model contains functionality\nnot found in Quarvel.\n"
    "\nKessa file uses the following\nmaterial models not found in Quarvel:\n    Anisotropic Strength\n";

class KessaImportApp : public shell_script::RecordedApp {
public:
    // The empty command line names no file, so the start brings up the new model that play() waits
    // for first.
    explicit KessaImportApp(const plat::RegistryStore* store) : RecordedApp(store, scratch) { set_command_line({}); }

private:
    void play() override;
    // The slope through the command, the options dialog answered OK; the
    // new model's view.
    CQuarvelView* import_through(unsigned command, const char* what, GKT_ViewCAD* old);
    void check_drawn(CQuarvelView& view, const char* what);
    void keep_groundwater_mesh(GKT_ViewCAD* old);

    // Counts ink in a square around a world point: the point goes through the view's mapper to
    // device and then to screen coordinates. At screen point (100, 200) the box is 97,197 to
    // 104,204, seven pixels each way, so a line drawn a pixel or two off is still found.
    int ink_at(CQuarvelView& view, const DPoint& world) const {
        const plat::Point p = view.ClientToScreen(view.get_mapper()->world_to_device(world));
        return shell_script::ink({p.x - 3, p.y - 3, p.x + 4, p.y + 4});
    }
};

// The dialog script and the file answer are both in place before the command is sent, because the
// command is what brings those dialogs up. Returns null when no view of the expected class
// appears, so callers test the result before going on.
CQuarvelView* KessaImportApp::import_through(unsigned command, const char* what, GKT_ViewCAD* old) {
    std::fprintf(stderr, "-- %s\n", what);
    // Messages of an earlier import would otherwise count towards the single warning expected
    // below.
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
    // The old view is passed in so that the window already open is not taken for the import's
    // result.
    GKT_ViewCAD* view = wait_for_new_view(old);
    // Printed ahead of the checks, so that a warning with the wrong wording can be read in the
    // log.
    for (const auto& b : boxes_.boxes()) std::fprintf(stderr, "message: %s\n", b.text.c_str());
    check(shown == 1, "the options are asked once");
    check(boxes_.boxes().size() == 1 && boxes_.boxes()[0].text == kWarning, "the warning is shown once");
    check(view != nullptr && view != old, "the slope opens in a new model window");
    return dynamic_cast<CQuarvelView*>(view);
}

void KessaImportApp::check_drawn(CQuarvelView& view, const char* what) {
    auto* doc = dynamic_cast<CQuarvelDoc*>(view.GetDocument());
    // A lower bound and not an exact count, so a small change in how the slope is meshed does not
    // fail the check.
    check(doc && doc->GetStageMesh() && doc->GetStageMesh()->GetElementCount() > 400, "the slope is meshed");
    const std::string name = what;
    // The slope's crest and the toe's corner, and the bare background above it.
    pump_until([&] { return ink_at(view, {25, 10}) > 0 && ink_at(view, {0, 4}) > 0; }, 3000);
    // The wait's own result is dropped; asking again here turns a timeout into a failed check that
    // names which import was being drawn.
    check(ink_at(view, {25, 10}) > 0 && ink_at(view, {0, 4}) > 0, (name + ": the slope is drawn").c_str());
}

// The slope as a finite-element groundwater model with its mesh file: its
// loads would cost that mesh, the import asks, and "Keep Mesh and do not
// add load" leaves the exterior without the load vertices.
void KessaImportApp::keep_groundwater_mesh(GKT_ViewCAD* old) {
    std::fprintf(stderr, "-- Loads Exist\n");
    // A folder of its own lets the altered copy keep the name slope.kes beside slope.kgw without
    // overwriting the plain slope file that it is read from.
    const fs::path fe = scratch / "fe";
    fs::create_directories(fe);
    {
        // The inner block ends both streams, so the copy is flushed and closed before the import
        // opens it.
        std::ifstream in(scratch / "slope.kes");
        std::ofstream out(fe / "slope.kes");
        // The whole line has to read "water: hu" to be replaced; with so much as a trailing space
        // it would be copied as it is and the model would not become a groundwater one.
        for (std::string line; std::getline(in, line);) out << (line == "water: hu" ? "water: groundwater" : line) << "\n";
    }
    fs::copy_file(fs::path(KESSA_FIXTURES) / "slope.kgw", fe / "slope.kgw", fs::copy_options::overwrite_existing);
    boxes_.clear();
    int asked = 0;
    // Two scripts in a chain: the one for the options dialog installs the one for the Loads Exist
    // question before it clicks OK, since that OK leads to the question.
    plat::set_wx_dialog_script([&](plat::WxDialogUser& options) {
        // Nothing has touched the box yet, so this tests the dialog's own starting state.
        check(options.dialog().IsDlgButtonChecked(CKessaImportDialog::IDC_IMPORT_GROUNDWATER_MESH) == plat::BST_CHECKED,
              "the groundwater mesh is offered and chosen");
        plat::set_wx_dialog_script([&](plat::WxDialogUser& question) {
            ++asked;
            check(question.widget_text(CLoadsExistDialog::IDC_KEEP_MESH) == "Keep Mesh and do not add load",
                  "the Loads Exist question shows");
            shell_script::click_widget(question, CLoadsExistDialog::IDC_KEEP_MESH);
            question.click(plat::IDOK);
        });
        options.click(plat::IDOK);
    });
    dialogs_.answer_files({fe / "slope.kes"});
    shell_script::command(*host_, plat::ID_FILE_OPEN);
    GKT_ViewCAD* view = wait_for_new_view(old);
    check(asked == 1, "the import asks once whether the loads may cost the mesh");
    auto* doc = view ? dynamic_cast<CQuarvelDoc*>(view->GetDocument()) : nullptr;
    check(doc != nullptr, "the groundwater slope opens");
    // The remaining checks read through the document.
    if (!doc) return;
    const auto* external = dynamic_cast<const CPolyLine*>(doc->GetExternalBoundary());
    check(external && external->get_vertex_count() == 10, "the exterior keeps its ten vertices");
    // Exact this time, unlike the bound in check_drawn(), because these elements are read from
    // slope.kgw and not generated.
    check(doc->GetStageMesh() && doc->GetStageMesh()->GetElementCount() == 8, "the mesh file's eight elements stay");
    check(boxes_.boxes().size() == 1, "the warning is shown once");
}

// Each import hands its view to the next as the old one, and a step that yields no view ends the
// chain; close_all() runs either way.
void KessaImportApp::play() {
    GKT_ViewCAD* first = wait_for_new_view(nullptr);
    check(first != nullptr, "a new model shows");
    if (!first) return close_all();
    fs::copy_file(fs::path(KESSA_FIXTURES) / "slope.kes", scratch / "slope.kes", fs::copy_options::overwrite_existing);
    // The menu is opened just to read the item's state and closed again before the first command
    // is sent.
    const plat::wx::MenuItemState item = open_menu_item(*host_, QV_CMD_IMPORT_KESSA);
    close_menu(*host_);
    check(item.found && item.enabled, "Import Kessa is offered");

    if (CQuarvelView* opened = import_through(plat::ID_FILE_OPEN, "File Open of slope.kes", first)) {
        check_drawn(*opened, "opened");
        CQuarvelView* imported = import_through(QV_CMD_IMPORT_KESSA, "Import Kessa", opened);
        if (imported) {
            check_drawn(*imported, "imported");
            keep_groundwater_mesh(imported);
        }
    }
    close_all();
}

}  // namespace

int main(int, char** argv) {
    return shell_script::run_scripted(argv[0], "Kessa import", scratch, 120, [](const plat::RegistryStore& store) {
        return std::make_unique<KessaImportApp>(&store);
    });
}
