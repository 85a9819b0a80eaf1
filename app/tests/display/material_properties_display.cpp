// The material property dialog on the display, as main() composes the
// program, on a meshed model of two regions of two materials and two stages
// far from the origin, opened from the command line: Define Materials from
// the Properties menu; on the second tab "Plastic" chosen, the cohesion
// typed by keys, "Stage Properties" ticked, Define Factors with a row added
// and the peak cohesion factor typed, OK in both; the document holds it all
// as one undo step, which Ctrl+Z takes back. A second run ended with Cancel
// after changes changes nothing; a right click in the first region and its
// "Material Properties" open on the first material.
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/product_app.h"
#include "app/product_resources.h"
#include "app/quarvel_doc.h"
#include "app/tests/display/shell_script.h"
#include "framework/cad/view/view_cad.h"
#include "framework/entities/view_mapper.h"
#include "mesh/model/material_mesh.h"
#include "model/objects/settings/project_settings.h"
#include "plat/frame_host.h"
#include "plat/ui_thread.h"
#include "platform/testing/display_checks.h"
#include "ui/properties/material_properties_dialog.h"
#include "ui/properties/staged_material_dialog.h"

namespace fs = std::filesystem;

namespace {

using plat::fake::check;
using namespace plat::wx;
using D = CMaterialPropertiesDialog;
using S = CStagedMaterialDialog;
using M = CMaterialProperties;
using F = CMaterialStageFactors;

fs::path scratch;
fs::path model_file;

constexpr double kX0 = 500000.0, kY0 = 4500000.0;
DPoint at(double x, double y) { return {kX0 + x, kY0 + y}; }

// The record as the project file keeps it, and so an undo step: every value,
// and the stage factors of the model's stages.
bool same_as_kept(const M& a, const M& b, int stages) {
    M x = a, y = b;
    for (int k = stages; k < kStageSlotCount; ++k) x.stage_factors[std::size_t(k)] = y.stage_factors[std::size_t(k)];
    if (!b.stage_factors_on)
        for (int k = 0; k < stages; ++k) x.stage_factors[std::size_t(k)] = y.stage_factors[std::size_t(k)];
    x.stage_pairs = y.stage_pairs;
    x.hydraulic_stage_factors = y.hydraulic_stage_factors;
    x.load_split = y.load_split;
    return x == y;
}

bool same_tables_as_kept(const std::vector<M>& a, const std::vector<M>& b, int stages) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (!same_as_kept(a[i], b[i], stages)) return false;
    return true;
}

// Two regions, the upper one of material 2, two stages, meshed.
void MakeModel(CQuarvelDoc& doc) {
    doc.GetSettings()->analysis().SetNumStages(2);
    check(shell_script::EnterTwoRegions(doc, at(0, 0)), "the model has its regions");
    if (CMaterialMesh* regions = doc.GetMaterialMesh())
        check(regions->AssignMaterialToRegions(kX0 + 49.99, kY0 + 45.01, kX0 + 50.01, kY0 + 44.99, true, 2, 0, true),
              "the upper region is of material 2");
    GKT_EntityManager& manager = doc.get_entity_manager();
    auto made = std::make_unique<CStageMesh>(&manager);
    model_mesh_test::AddQuadGrid(*made, at(0, 0), 10, 6, 10.0);
    CStageMesh* mesh = made.get();
    manager.add_entity(made.release(), false);
    doc.TakeMeshes(mesh, nullptr, nullptr);
    doc.GetChangeFlags().Clear();
    doc.GetChangeFlags().MarkGeometryEdited();
    check(doc.CommitEdit("Mesh") && doc.GetStageMesh() != nullptr, "the model is meshed");
}

class MaterialPropertiesApp : public shell_script::RecordedApp {
public:
    explicit MaterialPropertiesApp(const plat::RegistryStore* store) : RecordedApp(store, scratch) {
        set_command_line({model_file.string()});
    }

private:
    void play() override;
    void define_the_second_material();
    void cancel_changes_nothing();
    void right_click_opens_its_material();

    const std::vector<M>& materials() const { return doc_->GetSettings()->model_data().materials; }
    std::vector<std::string> undo_names() const { return shell_script::undo_names(*doc_); }
    plat::Point screen_point(const DPoint& world) const {
        return view_->ClientToScreen(view_->get_mapper()->world_to_device(world));
    }
    GKT_ViewCAD* view_ = nullptr;
    CQuarvelDoc* doc_ = nullptr;
};

void MaterialPropertiesApp::play() {
    view_ = wait_for_new_view(nullptr);
    doc_ = view_ ? dynamic_cast<CQuarvelDoc*>(view_->GetDocument()) : nullptr;
    check(doc_ != nullptr, "the model opened from the command line shows");
    if (!doc_) return close_all();
    view_->get_mapper()->set_world_origin(kX0 - 10, kY0 + 75);
    view_->get_mapper()->set_world_size(120, 90);
    view_->Invalidate(false);
    pump_pending();
    define_the_second_material();
    cancel_changes_nothing();
    right_click_opens_its_material();
    close_all();
}

void MaterialPropertiesApp::define_the_second_material() {
    std::fprintf(stderr, "-- Define Materials: the second material by the user's input\n");
    const std::vector<M> before = materials();
    const std::size_t steps = undo_names().size();
    int shown = 0, staged_shown = 0;
    bool residual_before = true, residual_after = false;
    plat::set_wx_dialog_script([&](plat::WxDialogUser& user) {
        ++shown;
        check(user.select(D::IDC_TABS, 1), "a click on the second tab");
        check(user.widget_text(D::IDC_NAME) == before.at(1).name, "shows the second material");
        residual_before = user.widget_shown(D::IDC_S5) && user.widget_text(D::IDC_S5_LABEL).find("resid") != std::string::npos;
        check(user.select(D::IDC_MATERIAL_TYPE, 1), "Plastic chosen from the list");
        residual_after = user.widget_shown(D::IDC_S6);
        // The peak cohesion typed by the keys into its edit.
        shell_script::click_widget(user, D::IDC_S3);
        press_key(plat::VK_END);
        for (int i = 0; i < 12; ++i) press_key(plat::VK_BACK);
        type_text("0.25");
        pump_events(50);
        check(user.widget_text(D::IDC_S3) == "0.25", "the cohesion reads 0.25");
        check(user.click(D::IDC_STAGED), "Stage Properties ticked");
        plat::set_wx_dialog_script([&](plat::WxDialogUser& staged) {
            ++staged_shown;
            check(staged.click(S::IDC_ADD), "Add Stage adds a row");
            // The new row's stage cell has the focus: to the peak cohesion
            // (stage, E, nu, tensile, friction, cohesion), then the factor.
            pump_events(50);
            for (int i = 0; i < 5; ++i) press_key(plat::VK_RIGHT);
            type_text("0.5");
            press_key(plat::VK_RETURN);
            pump_events(50);
            staged.click(plat::IDOK);
        });
        check(user.click(D::IDC_DEFINE_FACTORS), "Define Factors...");
        user.click(plat::IDOK);
    });
    shell_script::command(*host_, QV_CMD_DEFINE_MATERIALS);
    check(pump_until([&] { return shown == 1 && undo_names().size() > steps; }, 8000),
          "Define Materials from the Properties menu shows the dialog");
    check(staged_shown == 1, "Define Factors shows the staged factors");
    check(residual_before || residual_after, "the residual rows serve a plastic material");
    const M& m = materials().at(1);
    std::fprintf(stderr, "type %d, cohesion %g, staged %d, stage 2 marked %d cohesion factor %g\n", m.material_type,
                 m.peak_cohesion, m.stage_factors_on, m.stage_factors[1].marked,
                 m.stage_factors[1].Factor(F::kPeakCohesion));
    check(m.material_type == M::kPlastic && m.peak_cohesion == 0.25, "plastic with a peak cohesion of 0.25");
    check(m.stage_factors_on == 1 && m.stage_factors[0].marked == 1 && m.stage_factors[1].marked == 1 &&
              m.stage_factors[1].Factor(F::kPeakCohesion) == 0.5,
          "staged: stage 2's peak cohesion factor 0.5");
    check(same_as_kept(materials().at(0), before.at(0), 2), "the first material as it was");
    const std::vector<std::string> names = undo_names();
    check(names.size() == steps + 1 && names.front() == "Define material properties",
          "exactly one new undo step \"Define material properties\"");
    view_->SetFocus();
    pump_pending();
    press_key('Z', plat::AccelEntry::FCONTROL);
    const bool undone = pump_until([&] { return same_tables_as_kept(materials(), before, 2); }, 3000);
    check(undone && undo_names().size() == steps, "Ctrl+Z gives the old table back");
}

void MaterialPropertiesApp::cancel_changes_nothing() {
    std::fprintf(stderr, "-- changes ended with Cancel\n");
    const std::vector<M> before = materials();
    const std::vector<std::string> steps = undo_names();
    int shown = 0;
    plat::set_wx_dialog_script([&](plat::WxDialogUser& user) {
        ++shown;
        user.type(D::IDC_NAME, "Sand");
        user.select(D::IDC_CRITERION, 1);
        user.select(D::IDC_TABS, 1);
        user.select(D::IDC_ELASTIC_TYPE, 3);
        user.click(plat::IDCANCEL);
    });
    shell_script::command(*host_, QV_CMD_DEFINE_MATERIALS);
    check(pump_until([&] { return shown == 1; }, 5000), "Define Materials shows the dialog again");
    pump_pending();
    check(materials() == before, "Cancel leaves the table as it was");
    check(undo_names() == steps, "and the undo list");
}

void MaterialPropertiesApp::right_click_opens_its_material() {
    std::fprintf(stderr, "-- a region's right-click menu\n");
    std::string name;
    int shown = 0;
    plat::set_wx_dialog_script([&](plat::WxDialogUser& user) {
        ++shown;
        name = user.widget_text(D::IDC_NAME);
        user.click(plat::IDCANCEL);
    });
    // The last item of the region's menu.
    shell_script::keys_for_next_menu({plat::VK_UP, plat::VK_RETURN});
    move_mouse(screen_point(at(50, 15)));
    click_right();
    check(pump_until([&] { return shown == 1; }, 5000), "\"Material Properties\" of the first region's menu");
    std::fprintf(stderr, "opened on '%s'\n", name.c_str());
    check(name == materials().at(0).name, "the dialog opens on the region's own material");
}

}  // namespace

int main(int argc, char** argv) {
    return shell_script::made_then_opened(argc, argv, "material properties", scratch, model_file,
                                          "material properties.fea", MakeModel,
                                          [](const plat::RegistryStore& store) {
                                              return std::make_unique<MaterialPropertiesApp>(&store);
                                          });
}
