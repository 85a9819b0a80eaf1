// Assign Properties on the display, as main() composes the program: Ctrl+A
// opens the Assign roll-up over a two-stage model of two regions with two
// bolts and a joint, opened from the command line; the second material's
// button and a click give a region that material as one undo step;
// Excavate and a click excavate the other; Install with Bolts and a window
// over one bolt, then Enter in the roll-up, install it at the stage; "Assign
// by segments" restarts a joint pick by segments; the first Escape ends the
// pick, the second closes the roll-up; Ctrl+A opens and closes it; closing
// the model window closes it.
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "app/interactive_mode.h"
#include "app/main_frame.h"
#include "app/product_app.h"
#include "app/product_resources.h"
#include "app/quarvel_doc.h"
#include "app/tests/display/shell_script.h"
#include "app/view/quarvel_view.h"
#include "framework/entities/view_mapper.h"
#include "mesh/model/material_mesh.h"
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
using Mode = InteractiveMode;

fs::path scratch;
fs::path model_file;

constexpr double kX0 = 500000.0, kY0 = 4500000.0;
DPoint at(double x, double y) { return {kX0 + x, kY0 + y}; }

void MakeModel(CQuarvelDoc& doc) {
    doc.GetSettings()->analysis().SetNumStages(2);
    GKT_EntityManager& manager = doc.get_entity_manager();
    Add<CSupport_Bolts>(manager, CPointList{at(20, 50), at(30, 55)});
    Add<CSupport_Bolts>(manager, CPointList{at(70, 50), at(80, 55)});
    Add<CBound_Joint>(manager, CPointList{at(10, 10), at(50, 10), at(90, 10)});
    check(shell_script::EnterTwoRegions(doc, at(0, 0)), "the model has its regions, bolts and joint");
}

class AssignPropertiesApp : public shell_script::RecordedApp {
public:
    explicit AssignPropertiesApp(const plat::RegistryStore* store) : RecordedApp(store, scratch) {
        set_command_line({model_file.string()});
    }

private:
    void play() override;
    CAssignRollup* rollup() const { return dynamic_cast<CAssignRollup*>(frame_->rollup(RollupKind::assign)); }
    plat::Point centre_of(CAssignRollup& dialog, int id) const {
        const plat::Rect r = dialog.GetDlgItem(id)->rect();
        return dialog.dialog_host()->client_to_screen({(r.left + r.right) / 2, (r.top + r.bottom) / 2});
    }
    // A real click on one of the roll-up's controls, the roll-up active
    // (the first click on an inactive window only activates it).
    void press(CAssignRollup& dialog, int id) {
        dialog.BringToFront();
        pump_events(150);
        plat::play_wx_dialog_user(dialog, [&](plat::WxDialogUser& user) {
            shell_script::click_widget(user, id);
        });
        pump_events(100);
    }
    plat::Point screen(double x, double y) const {
        return view_->ClientToScreen(view_->get_mapper()->world_to_device(at(x, y)));
    }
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

    CQuarvelView* view_ = nullptr;
    CQuarvelDoc* doc_ = nullptr;
};

void AssignPropertiesApp::play() {
    view_ = dynamic_cast<CQuarvelView*>(wait_for_new_view(nullptr));
    doc_ = dynamic_cast<CQuarvelDoc*>(ActiveGktDoc());
    check(view_ && doc_, "the model opened from the command line shows");
    if (!view_ || !doc_) return close_all();
    ctrl_a();
    check(pump_until([&] { return rollup() && rollup()->IsWindowVisible(); }, 3000), "Ctrl+A opens Assign");
    CAssignRollup* dialog = rollup();
    if (!dialog) return close_all();
    check(dialog->GetWindowText() == "Assign", "captioned Assign");
    std::string listed;
    const plat::DlgItem* combo = dialog->GetDlgItem(CAssignRollup::IDC_TYPE);
    for (int i = 0; i < combo->GetCount(); ++i) listed += combo->GetLBText(i) + ";";
    std::fprintf(stderr, "types: %s\n", listed.c_str());
    check(listed == "Materials;Bolts;Joints;", "the types the model has, in order");

    std::fprintf(stderr, "-- a material\n");
    press(*dialog, CAssignListPanel::kFirstId + 1);
    const std::string prompt = frame_->prompt_label().GetText();
    std::fprintf(stderr, "prompt: %s\n", prompt.c_str());
    check(mode() == Mode::AssignMaterial && prompt.rfind("Select region(s) to set 'Material 2' property", 0) == 0,
          "the second material's button asks for regions");
    int before = steps();
    shell_script::click(screen(8, 45));
    check(pump_until([&] { return steps() == before + 1; }, 3000) && last_step() == "Assign 'Material 2' to a region",
          "a click assigns it as one undo step");
    check(material_at(8, 45, 0) == 2 && material_at(8, 45, 1) == 2, "in this stage and the next");

    std::fprintf(stderr, "-- excavate\n");
    const plat::Point lower = screen(8, 15);
    std::fprintf(stderr, "the lower region at %d,%d\n", lower.x, lower.y);
    press(*dialog, CAssignRollup::IDC_EXCAVATE);
    before = steps();
    shell_script::click(lower);
    check(pump_until([&] { return steps() == before + 1; }, 3000) && last_step() == "Excavate material region",
          "Excavate and a click excavate the region");

    std::fprintf(stderr, "-- install bolts\n");
    dialog->user_select(*dialog->GetDlgItem(CAssignRollup::IDC_TYPE), 1);
    pump_events(100);
    press(*dialog, CAssignRollup::IDC_INSTALL);
    check(mode() == Mode::InstallBoltsAtStage, "Install picks bolts to install");
    shell_script::drag(screen(15, 47), screen(35, 58));
    pump_events(200);
    std::fprintf(stderr, "bolts picked: %d\n", doc_->get_entity_manager().count_marked(kStateSelected));
    before = steps();
    dialog->BringToFront();
    pump_events(150);
    if (plat::DlgItem* check_box = dialog->GetDlgItem(CAssignRollup::IDC_THIS_STAGE_ONLY)) dialog->GotoDlgCtrl(check_box);
    pump_events(50);
    press_key(plat::VK_RETURN);
    check(pump_until([&] { return steps() == before + 1; }, 3000), "Enter in the roll-up installs the bolt");
    std::fprintf(stderr, "step: %s\n", last_step().c_str());

    std::fprintf(stderr, "-- joints by segments\n");
    dialog->user_select(*dialog->GetDlgItem(CAssignRollup::IDC_TYPE), 2);
    pump_events(100);
    press(*dialog, dialog->panel(CAssignRollup::kJoints)->first_id());
    check(mode() == Mode::SetJointProperty, "a joint property picks joints");
    press(*dialog, CAssignRollup::IDC_BY_SEGMENTS);
    check(mode() == Mode::SetJointSegmentProperty, "by segments restarts the pick by segments");

    std::fprintf(stderr, "-- escapes\n");
    view_->SetFocus();
    pump_pending();
    press_key(plat::VK_ESCAPE);
    pump_events(200);
    check(rollup() != nullptr && mode() == Mode::AssignOpen, "Escape ends the pick and the roll-up stays");
    press_key(plat::VK_ESCAPE);
    check(pump_until([&] { return rollup() == nullptr; }, 3000) && mode() == Mode::Idle, "a second Escape closes it");

    ctrl_a();
    check(pump_until([&] { return rollup() != nullptr; }, 3000), "Ctrl+A opens it again");
    check(rollup() && rollup()->GetCurrentType() == CAssignRollup::kJoints, "on the type it showed last");
    ctrl_a();
    check(pump_until([&] { return rollup() == nullptr; }, 3000), "Ctrl+A while it is open closes it");

    ctrl_a();
    check(pump_until([&] { return rollup() != nullptr; }, 3000), "and opens it once more");
    doc_->SetModifiedFlag(false);
    shell_script::command(*host_, plat::ID_FILE_CLOSE);
    check(pump_until([&] { return rollup() == nullptr && shell_script::DocumentCount(*this) == 0; }, 3000),
          "closing the model window closes the roll-up");
    check(plat::modeless_dialogs().empty(), "and leaves no tool window");
    close_all();
}

}  // namespace

int main(int argc, char** argv) {
    return shell_script::made_then_opened(argc, argv, "assign properties", scratch, model_file, "assign.fea",
                                          MakeModel, [](const plat::RegistryStore& store) {
                                              return std::make_unique<AssignPropertiesApp>(&store);
                                          });
}
