// Mesh Setup on the display, as main() composes the program: Ctrl+U opens
// the roll-up over a model opened from the command line, with its own
// caption drawn; the mouse presses "&Discretize", then, with "6 Noded
// Triangles" chosen, "&Mesh", which leaves a mesh of quadratic triangles;
// OK closes the window and records its stay as one undo step; Ctrl+U twice
// opens and closes it again.
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "app/interactive_mode.h"
#include "app/main_frame.h"
#include "app/product_app.h"
#include "app/quarvel_doc.h"
#include "program/tests/display/shell_script.h"
#include "framework/cad/view/view_cad.h"
#include "mesh/generator/mesh.h"
#include "model/meshes/stage_mesh.h"
#include "model/objects/settings/project_settings.h"
#include "plat/frame_host.h"
#include "platform/testing/display_checks.h"
#include "ui/analysis/mesh_setup_dialog.h"

namespace fs = std::filesystem;

namespace {

using plat::fake::check;
using namespace plat::wx;

// Both paths are handed to made_then_opened in main and read by the MeshSetupApp constructor, so
// they must hold their values before the app is constructed.
fs::path scratch;
fs::path model_file;

constexpr double kX0 = 500000.0, kY0 = 4500000.0;

void MakeModel(CQuarvelDoc& doc) {
    doc.GetSettings()->model_data().approximate_element_count = 300;
    check(shell_script::EnterTwoRegions(doc, {kX0, kY0}), "the model has its regions");
}

// Drives the program through play(), with the roll-up looked up afresh through the frame because
// it comes and goes during the script.
class MeshSetupApp : public shell_script::RecordedApp {
public:
    explicit MeshSetupApp(const plat::RegistryStore* store) : RecordedApp(store, scratch) {
        set_command_line({model_file.string()});
    }

private:
    void play() override;
    // Null when the frame has no Mesh Setup roll-up; play() relies on that to tell closed from
    // open.
    CMeshSetupDialog* rollup() const {
        return dynamic_cast<CMeshSetupDialog*>(frame_->rollup(RollupKind::mesh_setup));
    }
    // The centre of one of the roll-up's controls on the screen.
    plat::Point centre_of(CMeshSetupDialog& dialog, int id) const {
        // The id must name a control of the dialog, as the item is used without a test. A control
        // from 10 to 50 across gives x = 30 in client coordinates, which the host then turns into
        // screen coordinates for the mouse.
        const plat::Rect r = dialog.GetDlgItem(id)->rect();
        return dialog.dialog_host()->client_to_screen({(r.left + r.right) / 2, (r.top + r.bottom) / 2});
    }
};

// The steps build on one another: meshing needs the discretization, and the undo check needs the
// roll-up still open when the count is taken. A failed check does not end the script, so each
// pointer needed later is tested again and close_all() ends the run early.
void MeshSetupApp::play() {
    GKT_ViewCAD* view = wait_for_new_view(nullptr);
    auto* doc = dynamic_cast<CQuarvelDoc*>(ActiveGktDoc());
    check(view && doc, "the model opened from the command line shows");
    if (!view || !doc) return close_all();
    // The key goes to the focused window, so the view takes the focus and pending messages are
    // handled before Ctrl+U is pressed.
    view->SetFocus();
    pump_pending();
    press_key('U', plat::AccelEntry::FCONTROL);
    check(pump_until([&] { return rollup() != nullptr && rollup()->IsWindowVisible(); }, 3000),
          "Ctrl+U opens Mesh Setup");
    CMeshSetupDialog* dialog = rollup();
    if (!dialog) return close_all();
    check(doc->mode == static_cast<int>(InteractiveMode::MeshSetupOpen), "the document is in the set-up's mode");
    // The caption band is drawn by the roll-up itself: its title in dark text.
    const plat::Rect client = dialog->GetClientScreenRect();
    // The band is the top slice of the client area: with the client's top at 100 and a band height
    // of 20 it covers y from 100 to 120.
    const plat::Rect band{client.left, client.top, client.right, client.top + dialog->caption().BandHeight()};
    wait_for_frames();
    const int dark = shell_script::dark_on_screen(band);
    std::fprintf(stderr, "dark pixels in the caption band: %d\n", dark);
    check(dark > 20, "the roll-up's caption shows its title");

    shell_script::click(centre_of(*dialog, CMeshSetupDialog::IDC_DISCRETIZE));
    check(pump_until([&] { return doc->GetSettings()->IsDiscretized(); }, 5000), "Discretize discretizes the model");
    // Waited for separately, since the button must be enabled before the click below can start the
    // mesher.
    check(pump_until([&] { return dialog->GetDlgItem(CMeshSetupDialog::IDC_MESH)->IsWindowEnabled(); }, 2000),
          "and offers Mesh");
    // The index counts from zero, so 1 is the second entry; the element type checked after meshing
    // confirms the choice.
    dialog->user_select(*dialog->GetDlgItem(CMeshSetupDialog::IDC_ELEMENT_TYPE), 1);
    shell_script::click(centre_of(*dialog, CMeshSetupDialog::IDC_MESH));
    check(pump_until([&] { return doc->GetStageMesh() != nullptr; }, 20000), "Mesh meshes the model");
    if (CStageMesh* mesh = doc->GetStageMesh())
        check(mesh->GetElementType() == kMeshElementT6, "with 6-noded triangles");
    wait_for_frames();

    // Counted after meshing and before OK, so that the difference is what closing the roll-up
    // adds.
    const int steps = doc->get_undo_manager().entry_count();
    shell_script::click(centre_of(*dialog, plat::IDOK));
    check(pump_until([&] { return rollup() == nullptr; }, 3000), "OK closes the roll-up");
    const int now = doc->get_undo_manager().entry_count();
    // With 3 steps before and 4 now, the newest entry is number 3. The count is compared first, so
    // the entry is read only when there is one.
    check(now == steps + 1 && doc->get_undo_manager().entry(now - 1).action_name == "Apply New Mesh Settings",
          "its stay is one undo step");
    check(doc->mode == 0, "and the document's mode ends");

    view->SetFocus();
    pump_pending();
    press_key('U', plat::AccelEntry::FCONTROL);
    check(pump_until([&] { return rollup() != nullptr; }, 3000), "Ctrl+U opens it again");
    view->SetFocus();
    pump_pending();
    press_key('U', plat::AccelEntry::FCONTROL);
    check(pump_until([&] { return rollup() == nullptr; }, 3000), "and a second Ctrl+U closes it");
    close_all();
}

}  // namespace

// The app is given the store's address, not a copy, so the store has to outlive it.
int main(int argc, char** argv) {
    return shell_script::made_then_opened(argc, argv, "mesh setup", scratch, model_file, "mesh setup.fea", MakeModel,
                                          [](const plat::RegistryStore& store) {
                                              return std::make_unique<MeshSetupApp>(&store);
                                          });
}
