// The groundwater and analysis tools of the model window on the display, as
// main() composes the program: a saved model of two regions at real-world
// coordinates opened from the command line; Project Settings answered with
// finite-element groundwater and strength reduction with a search area;
// Ctrl+M meshes it; a discharge section drawn by clicks and Enter and taken
// back by Ctrl+Z; Show Boundary Conditions switching the drawing to the
// groundwater conditions written on the bottom and back; Increase Mesh
// Element Density by one window; a search area dragged and deleted; and the
// tools that wait for their dialogs greyed.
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
#include "app/tests/display/shell_script.h"
#include "app/view/quarvel_view.h"
#include "framework/cad/drawing/entity_manager.h"
#include "framework/entities/poly_line.h"
#include "framework/entities/view_mapper.h"
#include "mesh/generator/groundwater_bc.h"
#include "mesh/model/stage_mesh.h"
#include "model/objects/settings/model_kinds.h"
#include "model/objects/settings/project_settings.h"
#include "plat/types.h"
#include "platform/testing/display_checks.h"
#include "ui/analysis/project_settings_dialog.h"

namespace fs = std::filesystem;

namespace {

using plat::fake::check;
using namespace plat::wx;

fs::path scratch;
fs::path model_file;

constexpr double kX0 = 500000.0, kY0 = 4500000.0;
DPoint at(double x, double y) { return {kX0 + x, kY0 + y}; }

// Two regions of 100 by 30, one above the other, as the user's edit.
void MakeModel(CQuarvelDoc& doc) {
    check(shell_script::EnterTwoRegions(doc, at(0, 0)), "the model has its regions");
}

class GroundwaterToolsApp : public shell_script::RecordedApp {
public:
    explicit GroundwaterToolsApp(const plat::RegistryStore* store) : RecordedApp(store, scratch) {
        set_command_line({model_file.string()});
    }

private:
    void play() override;
    void project_settings();
    void mesh_it();
    void discharge_section();
    void groundwater_conditions();
    void element_density();
    void search_area();
    void awaited_tools_greyed();

    plat::Point screen_point(const DPoint& world) const {
        return view_->ClientToScreen(view_->get_mapper()->world_to_device(world));
    }
    // The screen box between two model points, grown by pad pixels.
    plat::Rect box(const DPoint& a, const DPoint& b, int pad = 0) const {
        const plat::Point p = screen_point(a), q = screen_point(b);
        return {std::min(p.x, q.x) - pad, std::min(p.y, q.y) - pad, std::max(p.x, q.x) + pad + 1,
                std::max(p.y, q.y) + pad + 1};
    }
    void click_at(const DPoint& world) {
        shell_script::click(screen_point(world));
        pump_pending();
    }
    void drag(const DPoint& from, const DPoint& to) {
        move_mouse(screen_point(from));
        press_left();
        move_mouse(screen_point({(from.x + to.x) / 2, (from.y + to.y) / 2}));
        move_mouse(screen_point(to));
        release_left();
        pump_pending();
    }
    // The mouse out of the way of what the checks read.
    void park_mouse() { move_mouse(view_->ClientToScreen({5, 5})); }
    bool wait_for_mode(InteractiveMode wanted) {
        return pump_until([&] { return doc_->mode == static_cast<int>(wanted); }, 3000);
    }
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
    int count(int kind) const {
        int n = 0;
        for (const CEntity* e : doc_->get_entity_manager().entities()) n += e->get_type_code() == kind ? 1 : 0;
        return n;
    }
    int elements() const { return doc_->GetStageMesh() ? doc_->GetStageMesh()->GetElementCount() : 0; }
    // The ink inside the rectangle once done says the view has drawn what it
    // should, or when the time is up.
    static int ink_when(const plat::Rect& r, const std::function<bool(int)>& done) {
        int ink = shell_script::ink(r);
        pump_until([&] { return done(ink = shell_script::ink(r)); }, 3000);
        return ink;
    }
    static int differing(const plat::Image& a, const plat::Image& b) {
        if (a.width() != b.width() || a.height() != b.height()) return a.width() * a.height();
        int n = 0;
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x) n += a.pixel(x, y) != b.pixel(x, y) ? 1 : 0;
        return n;
    }

    CQuarvelView* view_ = nullptr;
    CQuarvelDoc* doc_ = nullptr;
};

void GroundwaterToolsApp::play() {
    view_ = dynamic_cast<CQuarvelView*>(wait_for_new_view(nullptr));
    doc_ = view_ ? dynamic_cast<CQuarvelDoc*>(view_->GetDocument()) : nullptr;
    check(doc_ != nullptr && doc_->GetSettings() != nullptr, "the saved model opens");
    if (!doc_ || !doc_->GetSettings()) return close_all();
    view_->SetFocus();
    park_mouse();
    project_settings();
    mesh_it();
    discharge_section();
    groundwater_conditions();
    element_density();
    search_area();
    awaited_tools_greyed();
    close_all();
}

void GroundwaterToolsApp::project_settings() {
    std::fprintf(stderr, "-- Project Settings: finite-element groundwater, strength reduction\n");
    int shown = 0;
    bool chosen = false;
    plat::set_wx_dialog_script([&](plat::WxDialogUser& user) {
        ++shown;
        chosen = user.choose(CProjectSettingsDialog::IDC_METHOD, "Finite Element Analysis") &&
                 user.click(CProjectSettingsDialog::IDC_DETERMINE_SRF) &&
                 user.click(CProjectSettingsDialog::IDC_LIMIT_SEARCH_AREA);
        user.click(plat::IDOK);
    });
    press_key('J', plat::AccelEntry::FCONTROL);
    const CProjectSettings& settings = *doc_->GetSettings();
    check(pump_until([&] { return shown == 1 && last_step() == "Project Settings"; }, 3000),
          "Ctrl+J opens Project Settings, whose OK is one step");
    check(chosen, "the dialog offers the finite-element method and the strength reduction's search area");
    check(settings.groundwater().method == CGroundwaterSettings::kFiniteElement,
          "groundwater is analysed by finite elements");
    check(settings.analysis().IsStrengthReduction() && settings.analysis().HasSearchArea(),
          "strength reduction is on with a search area");
}

void GroundwaterToolsApp::mesh_it() {
    std::fprintf(stderr, "-- Ctrl+M\n");
    view_->SetFocus();
    press_key('M', plat::AccelEntry::FCONTROL);
    check(pump_until([&] { return doc_->GetStageMesh() != nullptr; }, 10000), "Ctrl+M meshes the model");
    pump_pending();
}

void GroundwaterToolsApp::discharge_section() {
    std::fprintf(stderr, "-- Add Discharge Section\n");
    const plat::Rect along = box(at(25, 35), at(25, 55), 3);
    const int before_ink = shell_script::ink(along);
    const int before = steps();
    const int elements_before = elements();
    shell_script::command(*host_, QV_CMD_ADD_DISCHARGE_SECTION);
    check(wait_for_mode(InteractiveMode::AddDischargeSection), "Add Discharge Section starts drawing");
    click_at(at(25, 55));
    click_at(at(25, 35));
    press_key(plat::VK_RETURN);
    check(pump_until([&] { return doc_->mode == 0 && count(kTypeDischargeSection) == 1; }, 3000),
          "two clicks and Enter add a discharge section");
    check(steps() == before + 1 && last_step() == "Add Discharge section", "as one step");
    check(elements() == elements_before, "and the mesh stays");
    park_mouse();
    const int drawn_ink = ink_when(along, [&](int ink) { return ink > before_ink + 40; });
    std::fprintf(stderr, "ink along the section %d -> %d\n", before_ink, drawn_ink);
    check(drawn_ink > before_ink + 40, "the section shows where it was clicked");

    view_->SetFocus();
    press_key('Z', plat::AccelEntry::FCONTROL);
    check(pump_until([&] { return count(kTypeDischargeSection) == 0; }, 3000), "Ctrl+Z takes it away");
    const int undone_ink = ink_when(along, [&](int ink) { return ink <= before_ink + 5; });
    std::fprintf(stderr, "after the undo %d\n", undone_ink);
    check(undone_ink <= before_ink + 5, "and the drawing shows it no more");
}

void GroundwaterToolsApp::groundwater_conditions() {
    std::fprintf(stderr, "-- Show Boundary Conditions\n");
    // The fixture's conditions, written through the document: a total head
    // along the bottom of the model.
    CPolyLine* external = dynamic_cast<CPolyLine*>(doc_->GetExternalBoundary());
    check(external != nullptr, "the model has its external boundary");
    if (!external) return;
    for (int i = 0; i < external->get_vertex_count(); ++i) {
        const DPoint a = external->get_vertex_point(i == 0 ? external->get_last_index() : i - 1);
        const DPoint b = external->get_vertex_point(i);
        if (a.y == kY0 && b.y == kY0) external->set_segment_marked(i, 1);
    }
    CToolSettings::GroundwaterTool& tool = doc_->GetToolSettings().groundwater;
    tool.type = kGroundwaterTotalHead;
    tool.value = 45.0;
    doc_->mode = static_cast<int>(InteractiveMode::GroundwaterBySegments);
    check(doc_->SetGroundwaterCondition(), "a total head is set along the bottom");
    doc_->mode = 0;
    view_->options().groundwater_conditions = false;
    view_->Invalidate(true);
    park_mouse();
    const plat::Rect bottom = box(at(5, -3), at(95, 8), 4);
    const plat::Image stress = shell_script::settled_screen(bottom);
    shell_script::command(*host_, QV_CMD_SHOW_GROUNDWATER_CONDITIONS);
    check(view_->ShowsGroundwaterConditions(), "Show Boundary Conditions switches to the groundwater conditions");
    // The drawing changes once the view has drawn again.
    int changed = 0;
    pump_until([&] { return (changed = differing(stress, shell_script::settled_screen(bottom))) > 100; }, 3000);
    std::fprintf(stderr, "pixels changed along the bottom: %d\n", changed);
    check(changed > 100, "and the bottom shows its total head in place of the supports");
    shell_script::command(*host_, QV_CMD_SHOW_GROUNDWATER_CONDITIONS);
    int left = 0;
    pump_until([&] { return (left = differing(stress, shell_script::settled_screen(bottom))) < 10; }, 3000);
    check(!view_->ShowsGroundwaterConditions() && left < 10,
          "the second time it switches back to the stress conditions");
}

void GroundwaterToolsApp::element_density() {
    std::fprintf(stderr, "-- Increase Mesh Element Density\n");
    const int before = steps();
    const int elements_before = elements();
    shell_script::command(*host_, QV_CMD_INCREASE_ELEMENT_DENSITY);
    check(wait_for_mode(InteractiveMode::IncreaseElementDensity), "Increase Mesh Element Density asks for a window");
    drag(at(5, 5), at(40, 25));
    check(pump_until([&] { return doc_->mode == 0; }, 10000), "one window ends it");
    std::fprintf(stderr, "elements %d -> %d\n", elements_before, elements());
    check(elements() > elements_before, "with more elements");
    check(steps() == before + 1 && last_step() == "Increase element density", "in one step");
    park_mouse();
}

void GroundwaterToolsApp::search_area() {
    std::fprintf(stderr, "-- Define and delete the search area\n");
    const plat::Rect area = box(at(60, 10), at(90, 50), 3);
    const int before_ink = shell_script::ink(area);
    const int before = steps();
    shell_script::command(*host_, QV_CMD_DEFINE_SEARCH_AREA);
    check(wait_for_mode(InteractiveMode::DefineSSRArea), "Define SSR Search Area asks for its corners");
    drag(at(60, 10), at(90, 50));
    check(pump_until([&] { return doc_->mode == 0; }, 3000), "one drag defines it");
    check(doc_->get_entity_manager().filter_list_first(kSlotSSRSearchArea) != nullptr &&
              steps() == before + 1 && last_step() == "Define SSR Search Area",
          "the area is there, as one step");
    park_mouse();
    const int drawn_ink = ink_when(area, [&](int ink) { return ink > before_ink + 100; });
    std::fprintf(stderr, "ink over the area %d -> %d\n", before_ink, drawn_ink);
    check(drawn_ink > before_ink + 100, "its rectangle shows");

    shell_script::command(*host_, QV_CMD_DELETE_SEARCH_AREA);
    check(doc_->get_entity_manager().filter_list_first(kSlotSSRSearchArea) == nullptr &&
              last_step() == "Delete SSR Search Area",
          "Delete SSR Search Area removes it");
    const int deleted_ink = ink_when(area, [&](int ink) { return ink <= before_ink + 5; });
    std::fprintf(stderr, "after the delete %d\n", deleted_ink);
    check(deleted_ink <= before_ink + 5, "and the rectangle is gone");
}

void GroundwaterToolsApp::awaited_tools_greyed() {
    // Their dialogs and roll-ups are not in the program yet.
    const std::pair<unsigned, const char*> awaited[] = {
        {QV_CMD_SET_GROUNDWATER_CONDITIONS, "Set &Boundary Conditions..."},
        {QV_CMD_LINEAR_TOTAL_HEAD, "Set &Linearly Varied Total Head..."},
    };
    for (const auto& [id, label] : awaited) {
        const MenuItemState item = open_menu_item(*host_, id);
        std::fprintf(stderr, "%s: %s\n", item.label.c_str(), item.enabled ? "enabled" : "greyed");
        check(item.found && item.label == label && !item.enabled, (std::string(label) + " is greyed").c_str());
        close_menu(*host_);
    }
    // Those whose dialogs are there are offered on the drawn model.
    for (const unsigned id : {QV_CMD_CONVERT_BOUNDARY, QV_CMD_SHOW_COORDINATES}) {
        const MenuItemState item = open_menu_item(*host_, id);
        std::fprintf(stderr, "%s: %s\n", item.label.c_str(), item.enabled ? "enabled" : "greyed");
        check(item.found && item.enabled, (item.label + " is offered").c_str());
        close_menu(*host_);
    }
}

}  // namespace

int main(int argc, char** argv) {
    return shell_script::made_then_opened(argc, argv, "groundwater tools", scratch, model_file, "regions.fea",
                                          MakeModel, [](const plat::RegistryStore& store) {
                                              return std::make_unique<GroundwaterToolsApp>(&store);
                                          });
}
