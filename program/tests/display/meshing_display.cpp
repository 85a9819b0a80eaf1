// Meshing a model on the display, as main() composes the program: a saved
// model with an external boundary and an excavation, at real-world
// coordinates, opened from the command line; Ctrl+M meshes it (the mesh's
// lines inside the external boundary, the excavation's too until it is dug
// out, and the counts in the status bar); Mesh Setup's 6-noded triangles
// remesh it, with the midside nodes marked as the view's option says; undo
// and redo walk back to the 3-noded mesh and to none, and forward again;
// Ctrl+R removes mesh and discretization; a model whose excavations cross
// cannot be meshed, and one the generator refuses shows the generator's
// message, each recording no mesh step.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/interactive_mode.h"
#include "app/main_frame.h"
#include "app/product_app.h"
#include "app/product_resources.h"
#include "app/quarvel_doc.h"
#include "program/tests/display/shell_script.h"
#include "app/view/quarvel_view.h"
#include "framework/cad/view/view_cad.h"
#include "framework/entities/view_mapper.h"
#include "mesh/generator/mesh.h"
#include "mesh/generator/mesh_options.h"
#include "model/meshes/stage_mesh.h"
#include "model/objects/boundaries/bound_excavation.h"
#include "model/objects/boundaries/bound_external.h"
#include "model/objects/boundaries/tests/boundary_fixtures.h"
#include "model/objects/settings/project_settings.h"
#include "plat/types.h"
#include "platform/testing/display_checks.h"
#include "ui/analysis/mesh_setup_dialog.h"

namespace fs = std::filesystem;

namespace {

using plat::fake::check;
using namespace plat::wx;

fs::path scratch;
fs::path model_file;

constexpr double kX0 = 500000.0, kY0 = 4500000.0;
DPoint at(double x, double y) { return {kX0 + x, kY0 + y}; }

std::vector<DPoint> square(double x, double y, double side) {
    return {at(x, y), at(x + side, y), at(x + side, y + side), at(x, y + side)};
}

// A box of 100 with a square excavation of 30 in its middle, as the user's
// edit; the excavation is not dug out yet.
void MakeModel(CQuarvelDoc& doc) {
    GKT_EntityManager& manager = doc.get_entity_manager();
    EnterBoundary(manager, std::make_unique<CBound_External>(), square(0, 0, 100));
    EnterBoundary(manager, std::make_unique<CBound_Excavation>(), square(35, 35, 30));
    doc.GetChangeFlags().Clear();
    doc.GetChangeFlags().MarkGeometryEdited();
    check(doc.CommitEdit("Add boundaries"), "the model has its boundaries");
}

class MeshingApp : public shell_script::RecordedApp {
public:
    explicit MeshingApp(const plat::RegistryStore* store) : RecordedApp(store, scratch) {
        set_command_line({model_file.string()});
    }

private:
    void play() override;
    void mesh_with_ctrl_m();
    void six_noded_from_mesh_setup();
    void undo_redo_and_remove();
    void crossing_excavations();
    void generator_refuses();
    // A new model window; false when none shows.
    bool new_model();

    plat::Point screen_point(const DPoint& world) const {
        return view_->ClientToScreen(view_->get_mapper()->world_to_device(world));
    }
    // The screen box between two model points.
    plat::Rect box(const DPoint& a, const DPoint& b) const {
        const plat::Point p = screen_point(a), q = screen_point(b);
        return {std::min(p.x, q.x), std::min(p.y, q.y), std::max(p.x, q.x), std::max(p.y, q.y)};
    }
    CMeshSetupDialog* rollup() const {
        return dynamic_cast<CMeshSetupDialog*>(frame_->rollup(RollupKind::mesh_setup));
    }
    plat::Point centre_of(CMeshSetupDialog& dialog, int id) const {
        const plat::Rect r = dialog.GetDlgItem(id)->rect();
        return dialog.dialog_host()->client_to_screen({(r.left + r.right) / 2, (r.top + r.bottom) / 2});
    }
    int element_type() const {
        const CStageMesh* mesh = doc_->GetStageMesh();
        return mesh ? mesh->GetElementType() : -1;
    }
    // The screen points of the mesh's midside nodes inside the box (model
    // coordinates), a few of them spread over it.
    std::vector<plat::Point> midside_points(const DPoint& lo, const DPoint& hi, std::size_t most) const {
        std::vector<plat::Point> all;
        const CStageMesh* mesh = doc_->GetStageMesh();
        for (int i = 0; mesh && i < mesh->GetNodeCount(); ++i) {
            const CMeshNode* node = mesh->GetNode(i);
            if (node && node->midside && node->x() > lo.x && node->x() < hi.x && node->y() > lo.y && node->y() < hi.y)
                all.push_back(screen_point({node->x(), node->y()}));
        }
        std::vector<plat::Point> some;
        const std::size_t step = std::max<std::size_t>(1, all.size() / most);
        for (std::size_t i = 0; i < all.size() && some.size() < most; i += step) some.push_back(all[i]);
        return some;
    }
    // The pixels of the markers' white discs within two pixels of the
    // points, once the view has drawn.
    static int marker_pixels(const std::vector<plat::Point>& points) {
        int n = 0;
        for (const plat::Point& p : points) {
            const plat::Image shown = shell_script::settled_screen({p.x - 2, p.y - 2, p.x + 3, p.y + 3});
            n += shell_script::count_colour(shown, shown.bounds(), plat::rgb(255, 255, 255));
        }
        return n;
    }
    // Each marker is a white disc of four pixels in a grey ring, over the
    // material's fill, which is never white: the pixels of most of them.
    int marked() const { return 2 * int(midsides_.size()); }
    // Redraws the view until the marker pixels at the points satisfy done; the last count.
    int markers_when(const std::function<bool(int)>& done) {
        int n = marker_pixels(midsides_);
        pump_until([&] { return done(n = marker_pixels(midsides_)); }, 3000);
        return n;
    }
    std::string message_pane() const { return status_text(*host_, 0); }
    std::string last_step() const {
        std::vector<std::string> names;
        doc_->get_undo_names(names, true);
        return names.empty() ? std::string() : names.front();
    }
    int steps() const {
        std::vector<std::string> names;
        doc_->get_undo_names(names, true);
        return int(names.size());
    }

    CQuarvelView* view_ = nullptr;
    CQuarvelDoc* doc_ = nullptr;
    // Elements of the first, 3-noded mesh.
    int linear_elements_ = 0;
    // Where the 6-noded mesh has midside nodes, on the screen.
    std::vector<plat::Point> midsides_;
};

void MeshingApp::play() {
    view_ = dynamic_cast<CQuarvelView*>(wait_for_new_view(nullptr));
    doc_ = view_ ? dynamic_cast<CQuarvelDoc*>(view_->GetDocument()) : nullptr;
    check(doc_ != nullptr && doc_->GetStageMesh() == nullptr, "the saved model opens without a mesh");
    if (!doc_) return close_all();
    move_mouse(view_->ClientToScreen({5, 5}));
    mesh_with_ctrl_m();
    six_noded_from_mesh_setup();
    undo_redo_and_remove();
    crossing_excavations();
    generator_refuses();
    close_all();
}

void MeshingApp::mesh_with_ctrl_m() {
    std::fprintf(stderr, "-- Ctrl+M\n");
    const plat::Rect ground = box(at(5, 5), at(30, 30)), opening = box(at(40, 40), at(60, 60));
    const int ground_before = shell_script::ink(ground), opening_before = shell_script::ink(opening);
    press_key('M', plat::AccelEntry::FCONTROL);
    check(pump_until([&] { return doc_->GetStageMesh() != nullptr; }, 10000), "Ctrl+M meshes the model");
    const int ground_after = shell_script::ink(ground), opening_after = shell_script::ink(opening);
    std::fprintf(stderr, "ink in the ground %d -> %d, in the opening %d -> %d\n", ground_before, ground_after,
                 opening_before, opening_after);
    check(ground_after > ground_before + 50, "the mesh's lines show inside the external boundary");
    // Every element has the first material until the excavation is dug out.
    check(opening_after > opening_before + 50, "and inside the excavation, not dug out yet");
    std::fprintf(stderr, "status: %s\n", message_pane().c_str());
    check(message_pane().rfind("Elements: ", 0) == 0 && message_pane().find("Nodes: ") != std::string::npos,
          "the status bar gives the element and node counts");
    check(last_step() == "Discretize and mesh model", "one step records it");
    check(element_type() == kMeshElementT3, "in 3-noded triangles");
    linear_elements_ = doc_->GetStageMesh() ? doc_->GetStageMesh()->GetElementCount() : 0;
}

void MeshingApp::six_noded_from_mesh_setup() {
    std::fprintf(stderr, "-- Mesh Setup, 6-noded triangles\n");
    view_->SetFocus();
    pump_pending();
    press_key('U', plat::AccelEntry::FCONTROL);
    check(pump_until([&] { return rollup() != nullptr && rollup()->IsWindowVisible(); }, 3000),
          "Ctrl+U opens Mesh Setup");
    CMeshSetupDialog* dialog = rollup();
    if (!dialog) return;
    check(pump_until([&] { return dialog->GetDlgItem(CMeshSetupDialog::IDC_MESH)->IsWindowEnabled(); }, 2000),
          "which offers Mesh on the discretized model");
    const int steps_before = steps();
    plat::DlgItem& types = *dialog->GetDlgItem(CMeshSetupDialog::IDC_ELEMENT_TYPE);
    const int six_noded = types.FindStringExact(-1, "6 Noded Triangles");
    check(six_noded >= 0 && types.GetCurSel() != six_noded, "6-noded triangles are offered, 3-noded ones chosen");
    dialog->user_select(types, six_noded);
    shell_script::click(centre_of(*dialog, CMeshSetupDialog::IDC_MESH));
    check(pump_until([&] { return element_type() == kMeshElementT6; }, 20000), "Mesh remeshes with 6-noded triangles");
    wait_for_frames();

    const int steps_meshed = steps();
    shell_script::click(centre_of(*dialog, plat::IDOK));
    check(pump_until([&] { return rollup() == nullptr; }, 3000), "OK closes the roll-up");
    check(steps_meshed == steps_before && steps() == steps_before + 1 && last_step() == "Apply New Mesh Settings",
          "and its stay is recorded as one step");
    view_->SetFocus();
    pump_pending();

    midsides_ = midside_points(at(5, 5), at(30, 30), 8);
    check(midsides_.size() == 8, "the 6-noded mesh has midside nodes in the ground");
    const int shown = markers_when([&](int n) { return n >= marked(); });
    std::fprintf(stderr, "marker pixels at %zu midside nodes: %d\n", midsides_.size(), shown);
    check(view_->options().midside_nodes && shown >= marked(),
          "the view, whose options show midside nodes, marks them");
    view_->options().midside_nodes = false;
    view_->Invalidate();
    check(markers_when([](int n) { return n == 0; }) == 0, "and with the option off it marks none");
    view_->options().midside_nodes = true;
    view_->Invalidate();
    check(markers_when([&](int n) { return n == shown; }) == shown, "until it is on again");
}

void MeshingApp::undo_redo_and_remove() {
    std::fprintf(stderr, "-- undo, redo, remove\n");
    press_key('Z', plat::AccelEntry::FCONTROL);
    check(pump_until([&] { return element_type() == kMeshElementT3; }, 5000) &&
              doc_->GetStageMesh()->GetElementCount() == linear_elements_,
          "Ctrl+Z brings back the 3-noded mesh");
    check(markers_when([](int n) { return n == 0; }) == 0, "which shows no markers where the midside nodes were");
    press_key('Z', plat::AccelEntry::FCONTROL);
    check(pump_until([&] { return doc_->GetStageMesh() == nullptr; }, 5000), "a second Ctrl+Z takes the mesh away");
    press_key('Y', plat::AccelEntry::FCONTROL);
    check(pump_until([&] { return element_type() == kMeshElementT3; }, 5000) &&
              doc_->GetStageMesh()->GetElementCount() == linear_elements_,
          "Ctrl+Y brings the 3-noded mesh back");
    press_key('Y', plat::AccelEntry::FCONTROL);
    check(pump_until([&] { return element_type() == kMeshElementT6; }, 5000), "and a second the 6-noded one");
    check(markers_when([&](int n) { return n >= marked(); }) >= marked(), "with its markers");
    press_key('R', plat::AccelEntry::FCONTROL);
    check(pump_until([&] { return doc_->GetStageMesh() == nullptr; }, 5000), "Ctrl+R removes the mesh");
    check(last_step() == "Reset mesh and discretizations", "and the discretization, as one step");
}

bool MeshingApp::new_model() {
    shell_script::command(*host_, plat::ID_FILE_NEW);
    GKT_ViewCAD* old = view_;
    view_ = dynamic_cast<CQuarvelView*>(wait_for_new_view(old));
    doc_ = view_ ? dynamic_cast<CQuarvelDoc*>(view_->GetDocument()) : nullptr;
    check(doc_ != nullptr, "a new model shows");
    return doc_ != nullptr;
}

void MeshingApp::crossing_excavations() {
    std::fprintf(stderr, "-- crossing excavations\n");
    if (!new_model()) return;
    GKT_EntityManager& manager = doc_->get_entity_manager();
    EnterBoundary(manager, std::make_unique<CBound_External>(), square(0, 0, 100));
    EnterBoundary(manager, std::make_unique<CBound_Excavation>(), square(20, 20, 30));
    EnterBoundary(manager, std::make_unique<CBound_Excavation>(), square(35, 35, 30));
    const int before = steps();
    boxes_.clear();
    press_key('M', plat::AccelEntry::FCONTROL);
    pump_until([&] { return !boxes_.boxes().empty(); }, 10000);
    check(!boxes_.boxes().empty(), "meshing crossing excavations shows a message");
    if (!boxes_.boxes().empty()) std::fprintf(stderr, "message: %s\n", boxes_.boxes().back().text.c_str());
    check(doc_->GetStageMesh() == nullptr, "and leaves no mesh");
    std::vector<std::string> names;
    doc_->get_undo_names(names, true);
    const bool mesh_step = std::any_of(names.begin(), names.begin() + std::max(0, steps() - before),
                                       [](const std::string& n) { return n == "Discretize and mesh model"; });
    check(!mesh_step, "no mesh step is recorded");
}

// A set-up the validation lets through and the generator refuses (a radial
// mesh with no expansion, as an old file may hold it): the generator's own
// message; Discretize and Mesh records only the discretization, and Mesh
// then records nothing.
void MeshingApp::generator_refuses() {
    std::fprintf(stderr, "-- refused by the generator\n");
    if (!new_model()) return;
    CModelData& setup = doc_->GetSettings()->model_data();
    setup.mesh_type = kSettingsMeshRadial;
    setup.expansion_factor = 0.0;
    EnterBoundary(doc_->get_entity_manager(), std::make_unique<CBound_Excavation>(), square(35, 35, 30));
    const std::string refusal = "The expansion factor of the radial mesh must be a positive number, not 0.";
    const int before = steps();
    boxes_.clear();
    press_key('M', plat::AccelEntry::FCONTROL);
    pump_until([&] { return !boxes_.boxes().empty(); }, 10000);
    if (!boxes_.boxes().empty()) std::fprintf(stderr, "message: %s\n", boxes_.boxes().back().text.c_str());
    check(boxes_.boxes().size() == 1 && boxes_.boxes()[0].text == refusal, "Ctrl+M shows the generator's message");
    check(doc_->GetStageMesh() == nullptr && doc_->GetSettings()->IsDiscretized(), "and leaves the model discretized");
    check(steps() == before + 1 && last_step() == "Discretize all boundaries", "recorded as the discretization alone");
    boxes_.clear();
    shell_script::command(*host_, QV_CMD_MESH);
    pump_until([&] { return !boxes_.boxes().empty(); }, 10000);
    check(boxes_.boxes().size() == 1 && boxes_.boxes()[0].text == refusal, "Mesh shows it again");
    check(doc_->GetStageMesh() == nullptr && steps() == before + 1, "and records nothing");
}

}  // namespace

int main(int argc, char** argv) {
    return shell_script::made_then_opened(argc, argv, "meshing", scratch, model_file, "box.fea", MakeModel,
                                          [](const plat::RegistryStore& store) {
                                              return std::make_unique<MeshingApp>(&store);
                                          });
}
