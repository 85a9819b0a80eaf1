// Assign Properties on the display, as main() composes the program: Ctrl+A
// opens the Assign roll-up over a meshed two-stage model of two regions with
// two bolts, a liner and a joint, opened from the command line. The forty
// materials' panel scrolls by its bar; the second material's button and a
// click give a region that material as one undo step, the keys back in the
// model window; with "This stage only" the next stage keeps its material;
// Excavate and a click excavate the other region; Install with Bolts and a
// window over one bolt, then Enter in the roll-up, install it at the stage;
// the liners' and composite liners' buttons start their picks; "Assign by
// segments" restarts a joint pick by segments; the first Escape ends the
// pick, the second closes the roll-up, which reopens where it was, rolled
// up as it was left; Ctrl+A closes it; with the mesh removed a pick assigns
// nothing; closing the model window closes it. The roll-up with the
// materials (scrolled and not) and with the bolts is compared with its
// reviewed pictures.
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/interactive_mode.h"
#include "app/main_frame.h"
#include "app/product_app.h"
#include "app/product_resources.h"
#include "app/quarvel_doc.h"
#include "program/tests/display/property_display_app.h"
#include "program/tests/display/shell_script.h"
#include "framework/entities/view_mapper.h"
#include "model/meshes/material_mesh.h"
#include "model/meshes/stage_mesh.h"
#include "model/objects/boundaries/bound_joint.h"
#include "model/objects/loads/bolt.h"
#include "model/objects/settings/project_settings.h"
#include "plat/frame_host.h"
#include "platform/testing/display_checks.h"
#include "ui/properties/assign_rollup.h"

namespace fs = std::filesystem;

namespace {

using plat::fake::check;
using namespace plat::wx;
using namespace property_display;
using Mode = InteractiveMode;

fs::path scratch;
fs::path model_file;

void MakeModel(CQuarvelDoc& doc) {
    doc.GetSettings()->analysis().SetNumStages(2);
    GKT_EntityManager& manager = doc.get_entity_manager();
    Add<CSupport_Bolts>(manager, CPointList{at(20, 50), at(30, 55)});
    Add<CSupport_Bolts>(manager, CPointList{at(70, 50), at(80, 55)});
    Add<CBound_Joint>(manager, CPointList{at(10, 10), at(50, 10), at(90, 10)});
    shell_script::MakeMeshedRegions(doc, at(0, 0));
    // A liner along the model's bottom edge, element by element.
    CStageMesh* mesh = doc.GetStageMesh();
    for (int i = 0; mesh && i < 10; ++i) {
        const DPoint a = at(10.0 * i, 0), b = at(10.0 * (i + 1), 0);
        mesh->AppendLinerElement(mesh->FindNodeAt(a.x, a.y, 0, 0.01), mesh->FindNodeAt(b.x, b.y, 0, 0.01), 1, false,
                                 nullptr, 0, 1);
    }
    check(mesh && mesh->GetLinerElementCount() == 10, "the model has its liner");
    doc.GetChangeFlags().Clear();
    check(doc.CommitEdit("Add liner"), "kept as an edit");
}

class AssignPropertiesApp : public PropertyDialogApp {
public:
    explicit AssignPropertiesApp(const plat::RegistryStore* store) : PropertyDialogApp(store, scratch, model_file) {}

private:
    void play() override;
    CAssignRollup* rollup() const { return dynamic_cast<CAssignRollup*>(frame_->rollup(RollupKind::assign)); }
    plat::Point centre_of(plat::Dialog& dialog, int id) const {
        const plat::Rect r = dialog.GetDlgItem(id)->rect();
        return dialog.dialog_host()->client_to_screen({(r.left + r.right) / 2, (r.top + r.bottom) / 2});
    }
    // A real click on a property's button in the shown panel.
    void press_item(CAssignRollup& dialog, int index) {
        dialog.BringToFront();
        wait_for_frames();
        CAssignListPanel* panel = dialog.panel(dialog.GetCurrentType());
        shell_script::click(centre_of(*panel, CAssignListPanel::kFirstId + index));
        wait_for_frames();
    }
    void choose_type(CAssignRollup& dialog, int index) {
        dialog.user_select(*dialog.GetDlgItem(CAssignRollup::IDC_TYPE), index);
        wait_for_frames();
    }
    // The roll-up as it shows, the mouse away from its buttons.
    void looks_as_reviewed(CAssignRollup& dialog, const char* file, const char* what) {
        dialog.BringToFront();
        move_mouse({1, 1});
        wait_for_frames();
        const plat::Image shown = shell_script::settled_screen(dialog.GetClientScreenRect());
        shell_script::check_as_reviewed(shown, fs::path(ASSIGN_PICTURES) / file, file, what);
    }
    void scroll_panel(CAssignRollup& dialog);
    plat::Image view_shot(GKT_ViewCAD& view) {
        move_mouse({1, 1});
        return shell_script::settled_screen(shell_script::screen_rect(view));
    }
    // A real click on one of the roll-up's controls, the roll-up active
    // (the first click on an inactive window only activates it).
    void press(CAssignRollup& dialog, int id) {
        dialog.BringToFront();
        wait_for_frames();
        plat::play_wx_dialog_user(dialog, [&](plat::WxDialogUser& user) {
            shell_script::click_widget(user, id);
        });
        wait_for_frames();
    }
    plat::Point screen(double x, double y) const { return screen_point(at(x, y)); }
    void ctrl_a() {
        view_->SetFocus();
        pump_pending();
        press_key('A', plat::AccelEntry::FCONTROL);
    }
    int steps() const { return doc_->get_undo_manager().entry_count(); }
    std::string last_step() const { return steps() ? doc_->get_undo_manager().entry(steps() - 1).action_name : ""; }
    Mode mode() const { return static_cast<Mode>(doc_->mode); }
    int material_at(double x, double y, int stage) const {
        CMaterialMesh* regions = doc_->GetMaterialMesh();
        const DPoint kept = regions->GetCursorPoint();
        regions->SetCursorPoint(at(x, y));
        const int material = regions->GetMaterialAtCursor(stage);
        regions->SetCursorPoint(kept);
        return material;
    }
};

void AssignPropertiesApp::play() {
    if (!open_model()) return;
    ctrl_a();
    check(pump_until([&] { return rollup() && rollup()->IsWindowVisible(); }, 3000), "Ctrl+A opens Assign");
    CAssignRollup* dialog = rollup();
    if (!dialog) return close_all();
    check(dialog->GetWindowText() == "Assign", "captioned Assign");
    std::string listed;
    const plat::DlgItem* combo = dialog->GetDlgItem(CAssignRollup::IDC_TYPE);
    for (int i = 0; i < combo->GetCount(); ++i) listed += combo->GetLBText(i) + ";";
    std::fprintf(stderr, "types: %s\n", listed.c_str());
    check(listed == "Materials;Bolts;Liners;Composite Liners;Joints;", "the types the model has, in order");
    looks_as_reviewed(*dialog, "assign_materials.png", "the roll-up with the materials");
    scroll_panel(*dialog);

    std::fprintf(stderr, "-- a material\n");
    press_item(*dialog, 1);
    const std::string prompt = frame_->prompt_label().GetText();
    std::fprintf(stderr, "prompt: %s\n", prompt.c_str());
    check(mode() == Mode::AssignMaterial && prompt.rfind("Select region(s) to set 'Material 2' property", 0) == 0,
          "the second material's button asks for regions");
    int before = steps();
    const plat::Image unassigned = view_shot(*view_);
    shell_script::click(screen(8, 45));
    check(pump_until([&] { return steps() == before + 1; }, 3000) && last_step() == "Assign 'Material 2' to a region",
          "a click assigns it as one undo step");
    check(material_at(8, 45, 0) == 2 && material_at(8, 45, 1) == 2, "in this stage and the next");
    wait_for_frames();
    const int repainted = shell_script::count_changed(unassigned, view_shot(*view_));
    std::fprintf(stderr, "repainted: %d pixels\n", repainted);
    check(repainted > 500, "and the region shows its new colour");

    std::fprintf(stderr, "-- this stage only\n");
    press(*dialog, CAssignRollup::IDC_THIS_STAGE_ONLY);
    check(dialog->IsDlgButtonChecked(CAssignRollup::IDC_THIS_STAGE_ONLY) == 1 &&
              doc_->GetToolSettings().material.later_stages == 0,
          "\"This stage only\" on");
    press_item(*dialog, 0);
    before = steps();
    shell_script::click(screen(8, 45));
    check(pump_until([&] { return steps() == before + 1; }, 3000), "the first material assigned");
    check(material_at(8, 45, 0) == 1 && material_at(8, 45, 1) == 2, "in this stage only");

    std::fprintf(stderr, "-- excavate\n");
    const plat::Point lower = screen(8, 15);
    press(*dialog, CAssignRollup::IDC_EXCAVATE);
    before = steps();
    shell_script::click(lower);
    check(pump_until([&] { return steps() == before + 1; }, 3000) && last_step() == "Excavate material region",
          "Excavate and a click excavate the region");

    std::fprintf(stderr, "-- install bolts\n");
    choose_type(*dialog, 1);
    looks_as_reviewed(*dialog, "assign_bolts.png", "the roll-up with the bolts, Install and Remove");
    press(*dialog, CAssignRollup::IDC_INSTALL);
    check(mode() == Mode::InstallBoltsAtStage, "Install picks bolts to install");
    shell_script::drag(screen(15, 47), screen(35, 58));
    wait_for_frames();
    std::fprintf(stderr, "bolts picked: %d\n", doc_->get_entity_manager().count_marked(kStateSelected));
    before = steps();
    dialog->BringToFront();
    wait_for_frames();
    if (plat::DlgItem* check_box = dialog->GetDlgItem(CAssignRollup::IDC_THIS_STAGE_ONLY)) dialog->GotoDlgCtrl(check_box);
    wait_for_frames();
    press_key(plat::VK_RETURN);
    check(pump_until([&] { return steps() == before + 1; }, 3000), "Enter in the roll-up installs the bolt");
    std::fprintf(stderr, "step: %s\n", last_step().c_str());

    std::fprintf(stderr, "-- liners and composites\n");
    choose_type(*dialog, 2);
    press(*dialog, CAssignRollup::IDC_INSTALL);
    check(mode() == Mode::InstallLinerAtStage, "Install picks liners to install");
    press_item(*dialog, 0);
    check(mode() == Mode::SetLinerProperty && doc_->GetToolSettings().liner.composite == 0 &&
              !dialog->install_button().GetChecked(),
          "a liner property picks liners, Install released");
    choose_type(*dialog, 3);
    press_item(*dialog, 1);
    check(mode() == Mode::SetLinerProperty && doc_->GetToolSettings().liner.composite == 1 &&
              doc_->GetToolSettings().liner.composite_index == 1,
          "a composite property picks liners for it");
    press(*dialog, CAssignRollup::IDC_REMOVE);
    check(mode() == Mode::RemoveLinerAtStage, "Remove picks liners to remove");

    std::fprintf(stderr, "-- joints by segments\n");
    choose_type(*dialog, 4);
    press_item(*dialog, 0);
    check(mode() == Mode::SetJointProperty, "a joint property picks joints");
    press(*dialog, CAssignRollup::IDC_BY_SEGMENTS);
    check(mode() == Mode::SetJointSegmentProperty, "by segments restarts the pick by segments");

    std::fprintf(stderr, "-- escapes\n");
    // The keys are the model window's: Escape reaches it.
    press_key(plat::VK_ESCAPE);
    wait_for_frames();
    check(rollup() != nullptr && mode() == Mode::AssignOpen, "Escape ends the pick and the roll-up stays");
    // Rolled up by its caption's button, then closed by the second Escape.
    const plat::Rect roll = dialog->caption().ButtonRect(CRollupCaption::roll);
    dialog->BringToFront();
    wait_for_frames();
    shell_script::click(dialog->dialog_host()->client_to_screen({(roll.left + roll.right) / 2, (roll.top + roll.bottom) / 2}));
    wait_for_frames();
    check(dialog->caption().IsRolledUp(), "the caption's button rolls it up");
    const plat::Rect place = dialog->GetClientScreenRect();
    view_->SetFocus();
    pump_pending();
    press_key(plat::VK_ESCAPE);
    check(pump_until([&] { return rollup() == nullptr; }, 3000) && mode() == Mode::Idle, "a second Escape closes it");

    ctrl_a();
    check(pump_until([&] { return rollup() != nullptr && rollup()->IsWindowVisible(); }, 3000), "Ctrl+A opens it again");
    dialog = rollup();
    if (!dialog) return close_all();
    wait_for_frames();
    const plat::Rect again = dialog->GetClientScreenRect();
    std::fprintf(stderr, "closed at %d,%d, reopened at %d,%d\n", place.left, place.top, again.left, again.top);
    // The kept place is a fraction of the main window: a pixel may go in the rounding.
    check(std::abs(again.left - place.left) <= 1 && std::abs(again.top - place.top) <= 1, "where it was");
    check(dialog->caption().IsRolledUp(), "rolled up as it was left");
    check(dialog->GetCurrentType() == CAssignRollup::kJoints, "on the type it showed last");
    dialog->caption().RollDown();
    ctrl_a();
    check(pump_until([&] { return rollup() == nullptr; }, 3000), "Ctrl+A while it is open closes it");

    std::fprintf(stderr, "-- remove mesh\n");
    doc_->GetToolSettings().assignment_kind = CAssignRollup::kMaterials;
    ctrl_a();
    check(pump_until([&] { return rollup() != nullptr; }, 3000), "and opens it once more");
    dialog = rollup();
    if (!dialog) return close_all();
    shell_script::command(*host_, QV_CMD_DISCRETIZE);
    wait_for_frames();
    shell_script::command(*host_, QV_CMD_REMOVE_MESH);
    wait_for_frames();
    // A model command ends the running operation first: the roll-up goes.
    check(doc_->GetStageMesh() == nullptr && rollup() == nullptr && mode() == Mode::Idle,
          "the mesh goes and so does the roll-up");
    ctrl_a();
    check(pump_until([&] { return rollup() != nullptr; }, 3000), "the regions kept, Ctrl+A opens it");
    dialog = rollup();
    if (!dialog) return close_all();
    listed.clear();
    combo = dialog->GetDlgItem(CAssignRollup::IDC_TYPE);
    for (int i = 0; i < combo->GetCount(); ++i) listed += combo->GetLBText(i) + ";";
    std::fprintf(stderr, "types: %s\n", listed.c_str());
    check(listed == "Materials;Bolts;Joints;", "without the liners of the mesh");
    press_item(*dialog, 1);
    before = steps();
    shell_script::click(screen(8, 15));
    check(pump_until([&] { return steps() == before + 1; }, 3000), "and the regions take a material");
    doc_->SetModifiedFlag(false);
    shell_script::command(*host_, plat::ID_FILE_CLOSE);
    check(pump_until([&] { return rollup() == nullptr && shell_script::DocumentCount(*this) == 0; }, 3000),
          "closing the model window closes the roll-up");
    check(plat::modeless_dialogs().empty(), "and leaves no tool window");
    close_all();
}

// The forty materials' panel scrolls by a click low in its bar's trough,
// and back by the program.
void AssignPropertiesApp::scroll_panel(CAssignRollup& dialog) {
    CAssignListPanel& panel = *dialog.panel(CAssignRollup::kMaterials);
    check(panel.scrolls(), "the forty materials' panel has a scroll bar");
    if (!panel.scrolls()) return;
    const plat::Size client = panel.client_size();
    const int bar = plat::GetSystemMetrics(plat::SM_CXVSCROLL);
    const int top = panel.GetDlgItem(CAssignListPanel::kFirstId)->rect().top;
    dialog.BringToFront();
    wait_for_frames();
    shell_script::click(panel.dialog_host()->client_to_screen({client.cx + bar / 2, client.cy - 30}));
    wait_for_frames();
    std::fprintf(stderr, "scrolled to %d\n", panel.scroll_position());
    check(panel.scroll_position() > 0 && panel.GetDlgItem(CAssignListPanel::kFirstId)->rect().top < top,
          "a click in its bar scrolls the list");
    looks_as_reviewed(dialog, "assign_materials_scrolled.png", "the materials' panel scrolled");
    panel.user_vscroll(plat::SB_THUMBPOSITION, 0);
    wait_for_frames();
    check(panel.scroll_position() == 0, "and back to the top");
}

}  // namespace

int main(int argc, char** argv) {
    return shell_script::made_then_opened(argc, argv, "assign properties", scratch, model_file, "assign.fea",
                                          MakeModel, [](const plat::RegistryStore& store) {
                                              return std::make_unique<AssignPropertiesApp>(&store);
                                          });
}
