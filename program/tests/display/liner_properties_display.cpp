// The liner, composite liner and structural interface dialogs on the
// display, as main() composes the program, on a three-stage model far from
// the origin with a structural interface, opened from the command line:
// Define Liners with Young's modulus typed on the second tab, Plastic chosen
// and a staged thickness factor for stage 2, one undo step that Ctrl+Z takes
// back; Define Composite with a slip type, a joint chosen and the first
// liner edited through its "..." button, once with OK (one undo step for
// both tables) and once with Cancel (nothing changes); Define Structural
// Interface with its liner and joints chosen, and the interface's
// right-click "Structural Interface Properties..."; a liner's right-click
// "Liner Properties..."; the dialogs against their reviewed pictures.
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/product_app.h"
#include "app/product_resources.h"
#include "app/quarvel_doc.h"
#include "program/tests/display/property_display_app.h"
#include "program/tests/display/shell_script.h"
#include "framework/cad/view/view_cad.h"
#include "framework/entities/view_mapper.h"
#include "model/objects/boundaries/bound_joint.h"
#include "model/objects/boundaries/bound_joint_mat_helper.h"
#include "model/objects/settings/project_settings.h"
#include "plat/frame_host.h"
#include "plat/ui_thread.h"
#include "platform/testing/display_checks.h"
#include "ui/properties/composite_properties_dialog.h"
#include "ui/properties/liner_properties_dialog.h"
#include "ui/properties/structural_interface_dialog.h"

namespace fs = std::filesystem;

namespace {

using plat::fake::check;
using namespace plat::wx;
using namespace property_display;
using L = CLinerPropertiesDialog;
using C = CCompositePropertiesDialog;
using S = CStructuralInterfacePropertiesDialog;

// This path and the next are handed to made_then_opened() in main(); the constructor passes both
// on to PropertyDialogApp.
fs::path scratch;
fs::path model_file;

// Two regions, three stages and a structural interface of property 2 in the
// lower region.
void MakeModel(CQuarvelDoc& doc) {
    // The staged factor for stage 2 needs at least two stages, and define_the_second_liner()
    // passes the same 3 to same_as_kept(); change them together.
    doc.GetSettings()->analysis().SetNumStages(3);
    auto& interface = dynamic_cast<CBound_Joint&>(EnterBoundary(
        doc.get_entity_manager(), std::make_unique<CEnt_StructuralInterface>(), {at(20, 15), at(80, 15)}));
    // The property index counts from zero, so 1 is the second record; structural_interface()
    // relies on it when it expects "Structural 2".
    interface.SetSegmentProperty(1, 1);
    // The interface's own menu is the meshed model's.
    shell_script::MakeMeshedRegions(doc, at(0, 0));
}

// The liners as the project file keeps them, and so an undo step: the stage
// entries count only in the model's stages of a staged liner.
bool same_as_kept(const std::vector<CLinerProperties>& a, const std::vector<CLinerProperties>& b, int stages) {
    // Works on a copy of each liner of a, in which the entries that are not kept are overwritten
    // with those of b; what is left to differ goes through the ordinary comparison.
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        CLinerProperties x = a[i];
        // With 3 stages and a staged liner, slots 0 to 2 are really compared and the rest are made
        // equal; for a liner that b has as not staged, every slot is made equal.
        for (int k = 0; k < kStageSlotCount; ++k)
            if (k >= stages || !b[i].staged) x.stage_factors[std::size_t(k)] = b[i].stage_factors[std::size_t(k)];
        if (!(x == b[i])) {
            std::fprintf(stderr, "liner %zu differs\n", i + 1);
            return false;
        }
    }
    return true;
}

class LinerPropertiesApp : public PropertyDialogApp {
public:
    explicit LinerPropertiesApp(const plat::RegistryStore* store) : PropertyDialogApp(store, scratch, model_file) {}

private:
    void play() override;
    void define_the_second_liner();
    void composite_with_a_nested_edit(bool ok);
    void structural_interface();
    void liner_pictures();
    void composite_picture();
    void liner_right_click();
    void looks_as_reviewed(plat::WxDialogUser& user, const std::string& file, const std::string& what) {
        shell_script::dialog_as_reviewed(user, LINER_PICTURES, file, what);
    }

    // Refers to the live tables, so the steps below copy what they want to compare later.
    const CModelData& tables() const { return doc_->GetSettings()->model_data(); }
};

// The order matters. The pictures of the first liner come before the composite step ended with OK,
// which leaves that liner's thickness at 0.45; the second liner's edit is undone within its own
// step; and the liner put straight into the mesh comes last.
void LinerPropertiesApp::play() {
    if (!open_model()) return;
    show_model();
    liner_pictures();
    define_the_second_liner();
    composite_picture();
    composite_with_a_nested_edit(false);
    composite_with_a_nested_edit(true);
    structural_interface();
    liner_right_click();
    close_all();
}

// The first liner as a plastic beam given by area, then as a geosynthetic;
// Cancel keeps the table.
void LinerPropertiesApp::liner_pictures() {
    std::fprintf(stderr, "-- Define Liners: the reviewed pictures\n");
    const std::vector<CLinerProperties> before = tables().liners;
    const std::size_t steps = undo_names().size();
    int shown = 0;
    // One opening of the dialog serves both pictures, so the geosynthetic one is taken with
    // Plastic and the section by area chosen beforehand.
    plat::set_wx_dialog_script([&](plat::WxDialogUser& user) {
        ++shown;
        check(user.click(L::IDC_PLASTIC), "Plastic chosen");
        check(user.click(L::IDC_BY_AREA), "the section given by area");
        wait_for_frames();
        // A control that does not exist counts as disabled, so the check fails instead of reading
        // through null.
        const auto enabled = [&user](int id) {
            const plat::DlgItem* item = user.dialog().GetDlgItem(id);
            return item && item->IsWindowEnabled();
        };
        check(enabled(L::IDC_AREA) && enabled(L::IDC_COMP_RES), "area and strengths take input");
        looks_as_reviewed(user, "liner_dialog_plastic_area.png", "the liner dialog for a plastic beam by area");
        check(user.click(L::IDC_GEOSYNTHETIC), "Geosynthetic chosen");
        wait_for_frames();
        check(user.widget_shown(L::IDC_GEO_MODULUS) && !user.widget_shown(L::IDC_YOUNGS),
              "a geosynthetic shows its tensile modulus");
        looks_as_reviewed(user, "liner_dialog_geosynthetic.png", "the liner dialog for a geosynthetic");
        user.click(plat::IDCANCEL);
    });
    shell_script::command(*host_, QV_CMD_DEFINE_LINERS);
    check(pump_until([&] { return shown == 1; }, 8000), "Define Liners shows the dialog");
    // A cancelled dialog adds no undo step to wait for, so the pending events are run before the
    // tables are compared; a late change would then still be seen.
    pump_pending();
    check(tables().liners == before && undo_names().size() == steps, "Cancel keeps the liners");
}

// The composite dialog with four liners and their delay lists; Cancel.
void LinerPropertiesApp::composite_picture() {
    std::fprintf(stderr, "-- Define Composite: four liners\n");
    const std::vector<CCompositeProperty> composites = tables().composite_properties;
    const std::size_t steps = undo_names().size();
    int shown = 0;
    plat::set_wx_dialog_script([&](plat::WxDialogUser& user) {
        ++shown;
        // Chosen first because the fourth liner's row and its delay list are expected to show for
        // this type.
        check(user.choose(C::IDC_TYPE, "4 liners"), "\"4 liners\" chosen");
        wait_for_frames();
        check(user.widget_shown(C::IDC_LINER4) && user.widget_shown(C::IDC_DELAY4), "the fourth liner and its delay");
        looks_as_reviewed(user, "composite_dialog_four_liners.png", "the composite dialog with four liners");
        user.click(plat::IDCANCEL);
    });
    shell_script::command(*host_, QV_CMD_DEFINE_COMPOSITE);
    check(pump_until([&] { return shown == 1; }, 8000), "Define Composite shows the dialog");
    pump_pending();
    check(tables().composite_properties == composites && undo_names().size() == steps, "Cancel keeps the composites");
}

// A liner of the second record on the material boundary's first mesh
// edge: its segment's right-click "Liner Properties..." opens on it.
void LinerPropertiesApp::liner_right_click() {
    std::fprintf(stderr, "-- a liner's right-click menu\n");
    CBound_Material* boundary = nullptr;
    // The loop does not stop at a match, so with several material boundaries the last one would be
    // used.
    for (CEntity* e : doc_->get_entity_manager().entities())
        if (auto* m = dynamic_cast<CBound_Material*>(e)) boundary = m;
    QXMesh* mesh = doc_->GetStageMesh();
    check(boundary && mesh, "the material boundary over the mesh");
    if (!boundary || !mesh) return;
    // Its segment discretized at the mesh's nodes, as meshing leaves it.
    const int segment = boundary->FirstSegment();
    CPointList nodes;
    // Nine points, from x = 10 to x = 90 at y = 30; the ends at 0 and 100 are left out.
    for (int x = 10; x < 100; x += 10) nodes.append(at(x, 30));
    boundary->set_segment_points(segment, nodes);
    int first = -1, second = -1;
    // The && keeps the liner from being set when the end nodes are not found and the indices are
    // still -1. The record is given as 2, counted from one, unlike the zero-based index in
    // MakeModel().
    check(boundary->GetSegmentEndNodes(segment, mesh, first, second) &&
              mesh->SetLinerElement(first, second, 2, 0, -1, false) > 0,
          "a liner of the second record on the material boundary");
    // The liner was put into the mesh directly, not by a command, so the view is told to redraw
    // and given time for it before the right-click.
    view_->Invalidate(false);
    pump_pending();
    // "&Liner Properties..." and "Assign &Liner" share their key: it picks
    // the first, Return takes it.
    const std::optional<std::string> name =
        shell_script::name_from_context_menu(screen_point(at(50, 30)), {'L', plat::VK_RETURN}, L::IDC_NAME);
    // No value means that the dialog never opened, which is reported apart from a dialog that
    // opened on the wrong record; comparing an empty optional with a name is simply false.
    check(name.has_value(), "\"Liner Properties...\" of the segment's menu");
    check(name == "Liner 2", "the dialog opens on the liner's own record");
}

// Edits the second liner in one visit to the dialog, with the staged factors in a dialog nested
// inside it, then checks the stored record, the single undo step and its reversal. The table ends
// as it began, so later steps start from the same liners.
void LinerPropertiesApp::define_the_second_liner() {
    std::fprintf(stderr, "-- Define Liners: the second liner by the user's input\n");
    const std::vector<CLinerProperties> before = tables().liners;
    const std::size_t steps = undo_names().size();
    int shown = 0, staged_shown = 0;
    plat::set_wx_dialog_script([&](plat::WxDialogUser& user) {
        ++shown;
        check(user.select(L::IDC_TABS, 1), "a click on the second tab");
        check(user.widget_text(L::IDC_NAME) == "Liner 2", "shows the second liner");
        retype_by_keys(user, L::IDC_YOUNGS, 12, "21000");
        check(user.widget_text(L::IDC_YOUNGS) == "21000", "Young's modulus reads 21000");
        check(user.click(L::IDC_PLASTIC), "Plastic chosen");
        check(user.click(L::IDC_STAGED), "Stage Liner Properties ticked");
        // Installed before the click on Define Factors..., which opens the dialog it answers.
        plat::set_wx_dialog_script([&](plat::WxDialogUser& staged) {
            ++staged_shown;
            add_stage_with_factor(staged, "Add Stage adds the row of stage 2", 1, "0.5");
        });
        check(user.click(L::IDC_DEFINE_FACTORS), "Define Factors...");
        user.click(plat::IDOK);
    });
    shell_script::command(*host_, QV_CMD_DEFINE_LINERS);
    // The counter turns 1 when the script starts, before anything is typed, so the wait also asks
    // for the new undo step that OK leaves behind.
    check(pump_until([&] { return shown == 1 && undo_names().size() > steps; }, 8000),
          "Define Liners from the Properties menu shows the dialog");
    check(staged_shown == 1, "Define Factors shows the staged factors");
    // Tabs, table and stage slots count from zero: index 1 is the second liner, and slot 1 of its
    // factors is stage 2.
    const CLinerProperties& liner = tables().liners.at(1);
    std::fprintf(stderr, "modulus %g, material %d, staged %d, stage 2 marked %d thickness factor %g\n",
                 liner.youngs_modulus, liner.material_type, liner.staged, liner.stage_factors[1].marked,
                 liner.stage_factors[1].factors[CLinerStageFactors::kThickness]);
    check(liner.youngs_modulus == 21000.0 && liner.material_type == CLinerProperties::kPlastic, "21000, plastic");
    check(liner.staged == 1 && liner.stage_factors[1].marked == 1 &&
              liner.stage_factors[1].factors[CLinerStageFactors::kThickness] == 0.5,
          "staged: stage 2's thickness factor 0.5");
    const std::vector<std::string> names = undo_names();
    // The newest step is at the front. Exactly one more than before means that the nested staged
    // dialog added none of its own.
    check(names.size() == steps + 1 && names.front() == "Define liner properties",
          "exactly one new undo step \"Define liner properties\"");
    undo_by_keys();
    // A plain == could fail here, because an undo step does not keep the unused stage entries;
    // same_as_kept() leaves those out.
    check(pump_until([&] { return same_as_kept(tables().liners, before, 3); }, 3000) && undo_names().size() == steps,
          "Ctrl+Z gives the old table back");
}

// Runs the same input with either ending. The nested liner dialog is closed with OK both times, so
// the Cancel run shows that an accepted nested edit is still dropped when the outer dialog is
// cancelled.
void LinerPropertiesApp::composite_with_a_nested_edit(bool ok) {
    std::fprintf(stderr, "-- Define Composite ended with %s\n", ok ? "OK" : "Cancel");
    // Both tables are copied, since the nested edit concerns the liners as well as the composites.
    const std::vector<CCompositeProperty> composites = tables().composite_properties;
    const std::vector<CLinerProperties> liners = tables().liners;
    const std::vector<std::string> steps = undo_names();
    int shown = 0, nested = 0;
    std::string summary;
    plat::set_wx_dialog_script([&](plat::WxDialogUser& user) {
        ++shown;
        check(user.choose(C::IDC_TYPE, "2 liners (with slip)"), "\"2 liners (with slip)\" chosen");
        check(user.widget_shown(C::IDC_JOINT) && !user.widget_shown(C::IDC_LINER3), "the joint row shows, not the third");
        check(user.select(C::IDC_JOINT, 1), "the second joint picked");
        // Put in place before the "..." button is clicked, as that click opens the liner dialog.
        plat::set_wx_dialog_script([&](plat::WxDialogUser& liner) {
            ++nested;
            liner.type(L::IDC_THICKNESS, "0.45");
            liner.click(plat::IDOK);
        });
        check(user.click(C::IDC_EDIT_LINER1), "\"...\" of the first liner");
        wait_for_frames();
        // Read while the dialog is still open and after the nested one has closed, so the text
        // already has to carry the new thickness.
        summary = dynamic_cast<CLayeredPropertiesDialog&>(user.dialog()).summary().GetText();
        user.click(ok ? plat::IDOK : plat::IDCANCEL);
    });
    shell_script::command(*host_, QV_CMD_DEFINE_COMPOSITE);
    // On Cancel there is no new undo step to wait for, so the showing alone ends the wait.
    check(pump_until([&] { return shown == 1 && (!ok || undo_names().size() > steps.size()); }, 8000),
          "Define Composite shows the dialog");
    pump_pending();
    check(nested == 1, "the liner dialog opened from \"...\"");
    std::fprintf(stderr, "summary: %s\n", summary.c_str());
    check(summary.find("Joint 2") != std::string::npos && summary.find("0.45") != std::string::npos,
          "the summary names the joint and the new thickness");
    if (!ok) {
        check(tables().composite_properties == composites && tables().liners == liners, "Cancel changes no table");
        check(undo_names() == steps, "and no undo step");
        return;
    }
    const CCompositeProperty& composite = tables().composite_properties.at(0);
    // The choice "2 liners (with slip)" is stored as type 4, and joint index 1 is the "Joint 2"
    // that the summary names.
    check(composite.GetCompositeType() == 4 && composite.GetJointPropertyIndex(0) == 1, "type 4 with the second joint");
    check(tables().liners.at(0).thickness == 0.45, "the first liner's new thickness");
    const std::vector<std::string> names = undo_names();
    // Two tables changed, but the count may rise by one only, so a single undo covers both.
    check(names.size() == steps.size() + 1 && names.front() == "Define composite liner properties",
          "one undo step \"Define composite liner properties\"");
}

// Edits the first record through the menu command, then opens the dialog from the interface
// itself, which uses the second record. The two parts thus also show that the right-click does not
// just open on the first record.
void LinerPropertiesApp::structural_interface() {
    std::fprintf(stderr, "-- Define Structural Interface\n");
    const std::size_t steps = undo_names().size();
    int shown = 0;
    plat::set_wx_dialog_script([&](plat::WxDialogUser& user) {
        ++shown;
        // The three picks differ from index 0, so a choice that was not stored would show up
        // against a record left at its first entries.
        check(user.select(S::IDC_LINER, 1), "the second liner");
        check(user.select(S::IDC_POSITIVE, 2), "the third joint on the positive side");
        check(user.select(S::IDC_NEGATIVE, 1), "the second joint on the negative side");
        looks_as_reviewed(user, "structural_interface_dialog.png", "the structural interface dialog");
        user.click(plat::IDOK);
    });
    shell_script::command(*host_, QV_CMD_DEFINE_STRUCTURAL_INTERFACE);
    check(pump_until([&] { return shown == 1 && undo_names().size() > steps; }, 8000),
          "Define Structural Interface shows the dialog");
    const CCompositeProperty& record = tables().structural_properties.at(0);
    // Joint slot 0 holds the positive side and slot 1 the negative; the differing indices 2 and 1
    // would reveal a swap.
    check(record.GetLinerPropertyIndex(0) == 1 && record.GetJointPropertyIndex(0) == 2 &&
              record.GetJointPropertyIndex(1) == 1,
          "the liner and both joints stored");
    check(undo_names().front() == "Define Structural Interface Properties",
          "one undo step \"Define Structural Interface Properties\"");

    std::fprintf(stderr, "-- the interface's right-click menu\n");
    const std::optional<std::string> name =
        shell_script::name_from_context_menu(screen_point(at(50, 15)), 'S', S::IDC_NAME);
    check(name.has_value(), "\"Structural Interface Properties...\" of its menu");
    check(name == "Structural 2", "the dialog opens on the interface's own property");
}

}  // namespace

int main(int argc, char** argv) {
    // MakeModel() supplies the model that is opened from the file; the application itself adds no
    // boundaries and only edits what it finds there.
    return shell_script::made_then_opened(argc, argv, "liner properties", scratch, model_file,
                                          "liner properties.fea", MakeModel,
                                          [](const plat::RegistryStore& store) {
                                              return std::make_unique<LinerPropertiesApp>(&store);
                                          });
}
