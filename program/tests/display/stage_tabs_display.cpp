// A staged model on the display, as main() composes the program: its window
// opens from the command line with one tab per stage, Page Down shows the
// later stages (the region excavated in stage 2 goes from the screen), a
// right click on a tab chooses it and opens the stage tabs' menu, a double
// click on a tab renames its stage with the name typed in Rename Stages, and
// the printed headers' stage name follows.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/child_frame.h"
#include "app/product_app.h"
#include "app/quarvel_doc.h"
#include "program/tests/display/shell_script.h"
#include "framework/cad/view/framework_ids.h"
#include "framework/cad/view/view_cad.h"
#include "framework/entities/view_mapper.h"
#include "model/meshes/material_mesh.h"
#include "plat/frame_host.h"
#include "plat/print.h"
#include "platform/testing/display_checks.h"

namespace fs = std::filesystem;

namespace {

using plat::fake::check;
using namespace plat::wx;

fs::path scratch;
fs::path model_file;

// Where the model sits: real-world coordinates.
constexpr double kX0 = 500000.0, kY0 = 4500000.0;
DPoint at(double x, double y) { return {kX0 + x, kY0 + y}; }
// A point inside the upper region, which stage 2 excavates.
const DPoint kInUpper{kX0 + 50.0, kY0 + 45.0};

// The model: three stages, the second named, the upper of two regions
// excavated from the second on.
void MakeStagedModel(CQuarvelDoc& doc) {
    CAnalysisSettings& analysis = doc.GetSettings()->analysis();
    analysis.SetNumStages(3);
    analysis.SetStageNames({"Stage 1", "Excavate", "Stage 3"});
    check(shell_script::EnterTwoRegions(doc, at(0, 0)), "the model has its regions");
    if (CMaterialMesh* mesh = doc.GetMaterialMesh())
        check(mesh->AssignMaterialToRegions(kInUpper.x - 0.01, kInUpper.y + 0.01, kInUpper.x + 0.01, kInUpper.y - 0.01,
                                            true, 0, 1, true),
              "the upper region is excavated from stage 2 on");
}

class StageTabsApp : public shell_script::RecordedApp {
public:
    explicit StageTabsApp(const plat::RegistryStore* store) : RecordedApp(store, scratch) {
        set_command_line({model_file.string()});
    }

private:
    void play() override;
    // The screen over the upper region, once it has settled.
    plat::Image region(GKT_ViewCAD& view) const {
        const plat::Point centre = view.ClientToScreen(view.get_mapper()->world_to_device(kInUpper));
        return shell_script::settled_screen({centre.x - 30, centre.y - 12, centre.x + 30, centre.y + 12});
    }
};

void StageTabsApp::play() {
    GKT_ViewCAD* view = wait_for_new_view(nullptr);
    check(view != nullptr, "the model opened from the command line shows");
    if (!view) return close_all();
    auto* window = dynamic_cast<CChildFrame*>(view->GetParentFrame());
    plat::TabWindowHost* tabs = window ? window->tab_window().host() : nullptr;
    check(tabs != nullptr, "the model window has its stage tabs");
    if (!tabs) return close_all();
    std::vector<std::string> labels;
    for (int i = 0; i < tabs->tab_count(); ++i) labels.push_back(tabs->tab_label(i));
    std::string shown;
    for (const std::string& label : labels) shown += " '" + label + "'";
    std::fprintf(stderr, "tabs:%s\n", shown.c_str());
    check(labels == std::vector<std::string>{"Stage 1", "2. Excavate", "Stage 3"},
          "one tab per stage, the named one numbered");

    // The framework's eraser and text box have nothing to do in the model.
    for (const unsigned id : {GKT_CMD_TOOL_ERASER, GKT_CMD_TOOL_TEXT_BOX}) {
        check(!open_menu_item(*host_, id).enabled, "Eraser and Text Box are greyed");
        close_menu(*host_);
    }

    const plat::Image first = region(*view);
    view->SetFocus();
    pump_pending();
    press_key(plat::VK_NEXT);
    press_key(plat::VK_NEXT);
    check(pump_until([&] { return window->GetStage() == 2; }, 2000), "Page Down twice shows stage 3");
    check(tabs->active_tab() == 2, "and its tab");
    const plat::Image third = region(*view);
    int changed = 0;
    for (int y = 0; y < std::min(first.height(), third.height()); ++y)
        for (int x = 0; x < std::min(first.width(), third.width()); ++x) changed += first.pixel(x, y) != third.pixel(x, y);
    std::fprintf(stderr, "region pixels changed from stage 1 to stage 3: %d of %d\n", changed,
                 first.width() * first.height());
    check(changed > 0, "the region excavated in stage 2 has left the screen");
    press_key(plat::VK_NEXT);
    pump_pending();
    check(window->GetStage() == 2, "Page Down on the last stage stays");
    check(region(*view).same_pixels(third), "and changes nothing");
    // With Ctrl the keys step once as well, also while the strip has the focus.
    press_key(plat::VK_PRIOR, plat::AccelEntry::FCONTROL);
    pump_until([&] { return window->GetStage() != 2; }, 2000);
    wait_for_frames();
    check(window->GetStage() == 1 && tabs->active_tab() == 1, "Ctrl+Page Up steps back one stage");

    // A right click on the first tab chooses it and opens the tabs' menu.
    plat::Point on_tab;
    check(tab_screen_point(*tabs, 0, on_tab), "the first tab is on screen");
    std::fprintf(stderr, "the first tab at %d,%d\n", on_tab.x, on_tab.y);
    const bool menu_shown = shell_script::right_click_opens_menu(on_tab);
    check(window->GetStage() == 0 && tabs->active_tab() == 0, "the right click chooses the first tab");
    check(menu_shown, "and opens the stage tabs' menu");
    check(!region(*view).same_pixels(third), "the first stage shows its region again");

    // A double click on the third tab opens Rename Stages on its stage; the
    // name typed there labels the tab.
    plat::Point third_tab;
    check(tab_screen_point(*tabs, 2, third_tab), "the third tab is on screen");
    int renames = 0;
    plat::set_wx_dialog_script([&renames](plat::WxDialogUser& user) {
        ++renames;
        type_text("Rock bolts");
        user.click(plat::IDOK);
    });
    move_mouse(third_tab);
    double_click_left();
    check(pump_until([&renames] { return renames > 0; }, 3000), "the double click opens Rename Stages");
    pump_pending();
    std::fprintf(stderr, "third tab: '%s'\n", tabs->tab_label(2).c_str());
    check(tabs->tab_label(2) == "3. Rock bolts", "the typed name, its blank too, labels the third tab");
    check(window->GetStage() == 2, "on the double-clicked stage");
    if (auto* doc = dynamic_cast<CQuarvelDoc*>(view->GetDocument())) {
        std::vector<std::string> steps;
        doc->get_undo_names(steps, true);
        check(!steps.empty() && steps.front() == "Rename Stage Tabs", "one undo step renames the stage");
        check(doc->GetSettings()->analysis().GetStageName(2) == "Rock bolts", "the model has the name");
    }
    view->SetFocus();
    press_key('Z', plat::AccelEntry::FCONTROL);
    pump_pending();
    check(tabs->tab_label(2) == "Stage 3", "Ctrl+Z gives the tab its old label");
    window->SetStage(0);
    pump_pending();

    // What a printed header's "$StageName" reads now.
    plat::PrintInfo info;
    check(get_print_variables().expand("$StageName", info) == "Stage 1", "the printed stage name is the first's");
    close_all();
}

}  // namespace

int main(int argc, char** argv) {
    return shell_script::made_then_opened(argc, argv, "stage tabs", scratch, model_file, "three stages.fea",
                                          MakeStagedModel, [](const plat::RegistryStore& store) {
                                              return std::make_unique<StageTabsApp>(&store);
                                          });
}
