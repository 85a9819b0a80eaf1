// The material property dialog on the display, as main() composes the
// program, on a meshed model of two regions of two materials and two stages
// far from the origin, opened from the command line: the panel of an elastic
// isotropic Mohr-Coulomb material, a plastic generalized Hoek-Brown one, a
// Duncan-Chang one and a Cam-Clay one with its options look as reviewed;
// Define Materials from the Properties menu; on the second tab "Plastic"
// chosen, the cohesion typed by keys, "Stage Properties" ticked, Define
// Factors with a row added and the peak cohesion factor typed, OK in both;
// the document holds it all as one undo step, which Ctrl+Z takes back. A new
// colour from the picker's palette repaints the region of that material. A
// run ended with Cancel after changes changes nothing; a right click in the
// first region and its "Material Properties" open on the first material.
// QUARVEL_UPDATE_FIXTURES=1 makes the panels' screens the reviewed pictures.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/product_app.h"
#include "app/product_resources.h"
#include "app/quarvel_doc.h"
#include "app/tests/display/property_display_app.h"
#include "app/tests/display/shell_script.h"
#include "framework/cad/view/view_cad.h"
#include "framework/entities/view_mapper.h"
#include "mesh/model/material_mesh.h"
#include "model/objects/settings/project_settings.h"
#include "plat/frame_host.h"
#include "plat/ui_thread.h"
#include "platform/testing/display_checks.h"
#include "ui/controls/colour_picker.h"
#include "ui/properties/material_properties_dialog.h"

namespace fs = std::filesystem;

namespace {

using plat::fake::check;
using namespace plat::wx;
using namespace property_display;
using D = CMaterialPropertiesDialog;
using M = CMaterialProperties;
using F = CMaterialStageFactors;
using P = CColourPaletteDialog;
using shell_script::count_near;

fs::path scratch;
fs::path model_file;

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

void looks_as_reviewed(plat::WxDialogUser& user, const std::string& file, const std::string& what) {
    shell_script::dialog_as_reviewed(user, MATERIAL_PICTURES, file, what);
}

// Two regions, the upper one of material 2, two stages, meshed.
void MakeModel(CQuarvelDoc& doc) {
    doc.GetSettings()->analysis().SetNumStages(2);
    check(shell_script::EnterTwoRegions(doc, at(0, 0)), "the model has its regions");
    if (CMaterialMesh* regions = doc.GetMaterialMesh())
        check(regions->AssignMaterialToRegions(kX0 + 49.99, kY0 + 45.01, kX0 + 50.01, kY0 + 44.99, true, 2, 0, true),
              "the upper region is of material 2");
    GKT_EntityManager& manager = doc.get_entity_manager();
    // Squares of 10 m, each of its region's material.
    auto made = std::make_unique<CStageMesh>(&manager);
    std::vector<std::vector<int>> node(11, std::vector<int>(7));
    for (int j = 0; j <= 6; ++j)
        for (int i = 0; i <= 10; ++i)
            node[std::size_t(i)][std::size_t(j)] =
                made->AddNode(kX0 + 10.0 * i, kY0 + 10.0 * j, i == 0 || j == 0 || i == 10 || j == 6, false);
    const auto n = [&](int i, int j) { return node[std::size_t(i)][std::size_t(j)]; };
    for (int j = 0; j < 6; ++j)
        for (int i = 0; i < 10; ++i) made->AddQuad4(n(i, j), n(i + 1, j), n(i + 1, j + 1), n(i, j + 1), j < 3 ? 1 : 2);
    CStageMesh* mesh = made.get();
    manager.add_entity(made.release(), false);
    doc.TakeMeshes(mesh, nullptr, nullptr);
    doc.GetChangeFlags().Clear();
    doc.GetChangeFlags().MarkGeometryEdited();
    check(doc.CommitEdit("Mesh") && doc.GetStageMesh() != nullptr, "the model is meshed");
}

class MaterialPropertiesApp : public PropertyDialogApp {
public:
    explicit MaterialPropertiesApp(const plat::RegistryStore* store) : PropertyDialogApp(store, scratch, model_file) {}

private:
    void play() override;
    void panels_as_reviewed();
    void define_the_second_material();
    void colour_repaints_the_region();
    void cancel_changes_nothing();
    void right_click_opens_its_material();

    const std::vector<M>& materials() const { return doc_->GetSettings()->model_data().materials; }
    // The view's pixels inside the world rectangle from a to b.
    plat::Image view_part(const DPoint& a, const DPoint& b) const {
        const plat::Point p = screen_point(a), q = screen_point(b);
        move_mouse({1, 1});
        return shell_script::settled_screen({std::min(p.x, q.x), std::min(p.y, q.y), std::max(p.x, q.x),
                                             std::max(p.y, q.y)});
    }
};

void MaterialPropertiesApp::play() {
    if (!open_model()) return;
    show_model();
    panels_as_reviewed();
    define_the_second_material();
    colour_repaints_the_region();
    cancel_changes_nothing();
    right_click_opens_its_material();
    close_all();
}

void MaterialPropertiesApp::panels_as_reviewed() {
    std::fprintf(stderr, "-- the panel by elastic type, criterion and material type\n");
    const std::vector<M> before = materials();
    const std::size_t steps = undo_names().size();
    int shown = 0, options_shown = 0;
    plat::set_wx_dialog_script([&](plat::WxDialogUser& user) {
        ++shown;
        user.select(D::IDC_TABS, 0);
        check(user.choose(D::IDC_ELASTIC_TYPE, "Isotropic") && user.choose(D::IDC_CRITERION, "Mohr Coulomb") &&
                  user.choose(D::IDC_MATERIAL_TYPE, "Elastic"),
              "an elastic isotropic Mohr-Coulomb material");
        looks_as_reviewed(user, "material_panel_mohr_coulomb.png", "the elastic Mohr-Coulomb panel");
        check(user.choose(D::IDC_MATERIAL_TYPE, "Plastic") && user.choose(D::IDC_CRITERION, "Generalized Hoek-Brown"),
              "a plastic generalized Hoek-Brown material");
        check(user.widget_shown(D::IDC_S8), "shows its residual a");
        looks_as_reviewed(user, "material_panel_generalized_hoek_brown.png", "the generalized Hoek-Brown panel");
        check(user.choose(D::IDC_CRITERION, "Mohr Coulomb") &&
                  user.choose(D::IDC_ELASTIC_TYPE, "Duncan-Chang Hyperbolic"),
              "a Duncan-Chang material");
        check(user.widget_shown(D::IDC_DC_MODULUS) && !user.widget_shown(D::IDC_E), "shows the Duncan-Chang group");
        looks_as_reviewed(user, "material_panel_duncan_chang.png", "the Duncan-Chang panel");
        // Duncan-Chang locks the criterion: back to isotropic first.
        check(user.choose(D::IDC_ELASTIC_TYPE, "Isotropic") && user.choose(D::IDC_CRITERION, "Cam-Clay"),
              "a Cam-Clay material");
        check(user.widget_shown(D::IDC_OPTIONS), "offers its options");
        looks_as_reviewed(user, "material_panel_cam_clay.png", "the Cam-Clay panel");
        plat::set_wx_dialog_script([&](plat::WxDialogUser& options) {
            ++options_shown;
            looks_as_reviewed(options, "cam_clay_options.png", "the Cam-Clay options");
            options.click(plat::IDCANCEL);
        });
        check(user.click(D::IDC_OPTIONS), "Options...");
        user.click(plat::IDCANCEL);
    });
    shell_script::command(*host_, QV_CMD_DEFINE_MATERIALS);
    check(pump_until([&] { return shown == 1; }, 8000), "Define Materials shows the dialog");
    check(options_shown == 1, "\"Options...\" shows the Cam-Clay options");
    pump_pending();
    check(materials() == before && undo_names().size() == steps, "Cancel keeps the table and the undo list");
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
        retype_by_keys(user, D::IDC_S3, 12, "0.25");
        check(user.widget_text(D::IDC_S3) == "0.25", "the cohesion reads 0.25");
        check(user.click(D::IDC_STAGED), "Stage Properties ticked");
        plat::set_wx_dialog_script([&](plat::WxDialogUser& staged) {
            ++staged_shown;
            // From the new row's stage cell to the peak cohesion (stage, E,
            // nu, tensile, friction, cohesion).
            add_stage_with_factor(staged, "Add Stage adds a row", 5, "0.5");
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
    undo_by_keys();
    const bool undone = pump_until([&] { return same_tables_as_kept(materials(), before, 2); }, 3000);
    check(undone && undo_names().size() == steps, "Ctrl+Z gives the old table back");
}

void MaterialPropertiesApp::colour_repaints_the_region() {
    std::fprintf(stderr, "-- a new colour for the second material\n");
    const auto& palette = CColourCells::StandardColours();
    const auto found = std::find(palette.begin(), palette.end(), plat::rgb(0, 0, 255));
    const int index = found != palette.end() ? int(found - palette.begin()) : 10;
    const plat::Colour chosen = palette[std::size_t(index)];
    const std::size_t steps = undo_names().size();
    // Inside each region, clear of its boundary lines.
    const auto upper = [&] { return view_part(at(2, 58), at(98, 32)); };
    const auto lower = [&] { return view_part(at(2, 28), at(98, 2)); };
    const int upper_before = count_near(upper(), chosen), lower_before = count_near(lower(), chosen);
    int palettes = 0;
    plat::set_wx_dialog_script([&](plat::WxDialogUser& user) {
        check(user.select(D::IDC_TABS, 1), "the second tab");
        plat::set_wx_dialog_script([&](plat::WxDialogUser& cells) {
            ++palettes;
            const plat::Rect cell = dynamic_cast<P&>(cells.dialog()).cells().CellRect(index);
            cells.click_at(P::IDC_CELLS, {(cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2});
        });
        shell_script::click_widget(user, D::IDC_COLOUR);
        pump_until([&] { return palettes == 1; }, 3000);
        user.click(plat::IDOK);
    });
    shell_script::command(*host_, QV_CMD_DEFINE_MATERIALS);
    check(pump_until([&] { return undo_names().size() > steps; }, 8000), "OK after a new colour");
    check(palettes == 1, "a click on the colour button opens its palette");
    check(materials().at(1).colour == chosen, "the second material takes the square's colour");
    view_->Invalidate(false);
    const int upper_after = count_near(upper(), chosen), lower_after = count_near(lower(), chosen);
    std::fprintf(stderr, "the colour in the upper region: %d pixels before, %d after; the lower: %d, %d\n",
                 upper_before, upper_after, lower_before, lower_after);
    check(upper_after > 2000 && upper_after > 10 * std::max(1, upper_before), "its region is drawn in it");
    check(lower_after <= lower_before + 20, "the other region is not");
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
