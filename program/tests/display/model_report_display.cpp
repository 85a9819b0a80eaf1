// The model's report on the display, as main() composes the program: a
// saved model at real-world coordinates, drawn and meshed, with two
// materials, a joint and a bolt, opened from the command line. Ctrl+I opens
// an Info Viewer with the model's report: its settings, both materials, the
// joint and the bolt, and the coordinates of every boundary under its type
// name; Save as .txt writes the same lines. With "None" chosen for the
// coordinates in Preferences a new Info Viewer lists none. The maximum data
// tip over a material region describes the material.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "app/product_app.h"
#include "app/product_resources.h"
#include "app/quarvel_doc.h"
#include "program/tests/display/shell_script.h"
#include "framework/cad/controls/preferences_dialog.h"
#include "framework/cad/view/framework_ids.h"
#include "framework/cad/view/info_viewer.h"
#include "framework/cad/view/view_cad.h"
#include "framework/entities/poly_line.h"
#include "framework/entities/view_mapper.h"
#include "model/objects/boundaries/bound_joint.h"
#include "model/objects/loads/bolt.h"
#include "model/objects/settings/model_kinds.h"
#include "model/objects/settings/project_settings.h"
#include "platform/testing/display_checks.h"
#include "platform/testing/image_probe.h"
#include "report/quarvel_info_report.h"

namespace fs = std::filesystem;

namespace {

using plat::fake::check;
using namespace plat::wx;

// Builds a small meshed model, then plays a user's session on it and checks the report viewer, its
// saved text and a data tip. main() hands MakeModel and a factory for the app to made_then_opened;
// play() then finds the model's view and document and runs three checks on them in turn. Their
// order counts: the second sets the coordinates preference to "None" and nothing here sets it
// back, so the check that needs coordinates comes first. Material names and positions given in
// MakeModel are expected again by the checks, so both sides must change together.
fs::path scratch;
// The app's constructor reads this path and scratch, so both must be filled in before the app is
// made.
fs::path model_file;

// Offsets that put the model at real-world size: at(20, 45) is (500020, 4500045). Positions
// elsewhere are written relative to this corner.
constexpr double kX0 = 500000.0, kY0 = 4500000.0;
DPoint at(double x, double y) { return {kX0 + x, kY0 + y}; }

// Two regions of 100 by 30, a joint across the lower one and a bolt down
// from the top, meshed.
void MakeModel(CQuarvelDoc& doc) {
    CProjectSettings& settings = *doc.GetSettings();
    settings.analysis().SetTitle("Report model");
    settings.analysis().SetNumStages(2);
    CModelData& tables = settings.model_data();
    // A rough target that keeps the mesh small.
    tables.approximate_element_count = 300;
    // The order matters: play() presses '2' in the region's menu to get Rock, the second entry,
    // and the data tip expects the lower region still to be Clay.
    tables.materials[0].name = "Clay";
    tables.materials[1].name = "Rock";
    tables.joints[0].name = "Fault";
    tables.bolts[0].name = "Rockbolt";
    check(shell_script::EnterTwoRegions(doc, at(0, 0)), "the model has its regions");
    GKT_EntityManager& manager = doc.get_entity_manager();
    EnterBoundary(manager, std::make_unique<CBound_Joint>(), {at(20, 10), at(80, 14)});
    auto bolt = std::make_unique<CSupport_Bolts>();
    for (const DPoint& p : {at(50, 60), at(50, 50)}) {
        CPolyVertex v;
        v.x = p.x;
        v.y = p.y;
        bolt->append_vertex(v);
    }
    // release() gives the pointer up, so bolt is null from here on and must not be used again.
    manager.add_entity(bolt.release(), false);
    // Clear comes before the mark; the other way round it would wipe out the geometry edit the
    // commit is to carry.
    doc.GetChangeFlags().Clear();
    doc.GetChangeFlags().MarkGeometryEdited();
    check(doc.CommitEdit("Add joint and bolt"), "and its joint and bolt");
    // Each step runs only if the one before it succeeded, so a failed Discretize leaves CreateMesh
    // uncalled and fails this check.
    check(doc.Discretize() && doc.CreateMesh() && doc.GetStageMesh() != nullptr, "and the model is meshed");
}

// The lines of a text without the blanks around them.
std::vector<std::string> trimmed_lines(const std::string& text) {
    std::vector<std::string> lines;
    // The bound is inclusive, so text ending in a newline gives a last empty line and empty text
    // gives one empty line. "a\n b \r\n" has 7 characters: the starts 0, 2 and 7 give "a", "b" and
    // "".
    for (std::size_t at = 0; at <= text.size();) {
        std::size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(at, end - at);
        // The carriage return goes first; left in place it would end the line and shield the
        // blanks before it from the trim, which removes spaces only.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const std::size_t b = line.find_first_not_of(' ');
        lines.push_back(b == std::string::npos ? std::string() : line.substr(b, line.find_last_not_of(' ') - b + 1));
        at = end + 1;
    }
    return lines;
}

// Whether the lines hold the expected ones in their order; the first one
// missing is told.
bool in_order(const std::vector<std::string>& lines, const std::vector<std::string>& expected) {
    // The search resumes after the last match, so other lines may stand between the expected ones,
    // but a name expected twice needs two lines of its own.
    auto from = lines.begin();
    for (const std::string& line : expected) {
        from = std::find(from, lines.end(), line);
        if (from == lines.end()) {
            std::fprintf(stderr, "missing, or out of order: '%s'\n", line.c_str());
            return false;
        }
        ++from;
    }
    return true;
}

class ModelReportApp : public shell_script::RecordedApp {
public:
    explicit ModelReportApp(const plat::RegistryStore* store) : RecordedApp(store, scratch) {
        set_command_line({model_file.string()});
    }

private:
    void play() override;
    // Ctrl+I on the model window; the Info Viewer once it shows, or null.
    CInfoViewer* open_report() {
        // The key goes to whichever window has the focus, so the model view takes it first.
        view_->SetFocus();
        pump_pending();
        press_key('I', plat::AccelEntry::FCONTROL);
        // Looked up afresh at each poll: while the model window is still the active child the cast
        // gives null.
        const auto viewer = [this]() -> CInfoViewer* {
            plat::MDIChildWnd* child = frame_->MDIGetActive();
            return child ? dynamic_cast<CInfoViewer*>(child->GetActiveView()) : nullptr;
        };
        // Waits for the window to get its size as well. After the time is up a viewer that stayed
        // small is still returned.
        pump_until([&] { return viewer() && viewer()->GetClientRect().height() > 100; }, 5000);
        pump_pending();
        return viewer();
    }
    void close_report() {
        // Function key codes are consecutive, so F1 + 3 is F4.
        press_key(plat::VK_F1 + 3, plat::AccelEntry::FCONTROL);
        // One child left means the model window alone. A viewer still open and active would be
        // taken by the next open_report() for the new one.
        check(pump_until([&] { return frame_->children().size() == 1; }, 3000), "Ctrl+F4 closes the Info Viewer");
    }
    void report_on_screen_and_saved();
    void no_coordinates_after_preferences();
    void data_tip_describes_the_material();

    GKT_ViewCAD* view_ = nullptr;
    CQuarvelDoc* doc_ = nullptr;
};

void ModelReportApp::play() {
    view_ = wait_for_new_view(nullptr);
    doc_ = view_ ? dynamic_cast<CQuarvelDoc*>(view_->GetDocument()) : nullptr;
    check(doc_ != nullptr && doc_->GetStageMesh() != nullptr, "the meshed model opens");
    // Without a document no later step can run, so the session ends here; a missing mesh fails the
    // check above but lets the rest go on.
    if (!doc_) return close_all();
    // The upper region of the second material, from its right-click menu.
    shell_script::keys_for_next_menu({'2'});
    // This point lies in the upper region, y from 30 to 60, and well left of the bolt at x = 50.
    move_mouse(view_->ClientToScreen(view_->get_mapper()->world_to_device(at(20, 45))));
    click_right();
    check(pump_until(
              [&] {
                  std::vector<std::string> names;
                  doc_->get_undo_names(names, true);
                  return !names.empty() && names.front() == "Assign 'Rock' to a region";
              },
              5000),
          "the upper region becomes Rock");
    report_on_screen_and_saved();
    no_coordinates_after_preferences();
    data_tip_describes_the_material();
    close_all();
}

void ModelReportApp::report_on_screen_and_saved() {
    std::fprintf(stderr, "-- the report of the model\n");
    CInfoViewer* viewer = open_report();
    check(viewer != nullptr && viewer->GetDocument() == doc_, "Ctrl+I opens an Info Viewer of the model");
    if (!viewer) return;
    const plat::Rect client = shell_script::screen_rect(*viewer);
    const int ink = shell_script::wait_for_dark(client, [](int dark) { return dark > 500; });
    std::fprintf(stderr, "dark pixels of the report on screen: %d\n", ink);
    check(ink > 500, "the report shows on the screen");
    plat::wx::read_screen(client).write_png(plat::fake::review_image_path("model_report.png"));

    // Kept untrimmed for the exact comparison with the saved file; the trimmed lines serve the
    // searches.
    const std::string text = viewer->rich_edit().GetText();
    const std::vector<std::string> lines = trimmed_lines(text);
    std::vector<std::string> expected = {
        "Quarvel Analysis Information", "Document Name", doc_->GetTitle(), "Project Settings",
        "Project Title: Report model",   "Number of Stages: 2",          "Field Stress",
        "Mesh",                          "Mesh Quality",                 "Material Properties",
        "Material: Clay",                "Elastic type: isotropic",      "Material: Rock",
        "Joint Properties",              "Joint: Fault",                 "Bolt Properties",
        "Bolt name: Rockbolt",           "List of All Coordinates"};
    // Each reported boundary under its type name, in the model's order.
    const CQuarvelInfoReport kinds;
    int boundaries = 0;
    for (const CEntity* e : doc_->get_entity_manager().entities()) {
        // Inactive or hidden entities are not expected in the list.
        if (!kinds.IsReportedEntityKind(*e) || !e->is_active() || !e->is_visible()) continue;
        expected.push_back(e->get_type_name(false));
        ++boundaries;
    }
    std::fprintf(stderr, "reported boundaries: %d\n", boundaries);
    // One each for the external, material and joint boundaries and the bolt makes four.
    check(boundaries >= 4, "the external, material and joint boundaries and the bolt are listed");
    check(in_order(lines, expected), "the report's sections and records show in their order");

    // The first coordinate line of the external boundary: its first vertex.
    const auto external = std::find(lines.begin(), lines.end(), "External boundary");
    bool first_vertex = false;
    if (external != lines.end() && external + 1 != lines.end()) {
        char* end = nullptr;
        // The first call leaves end just past x, and the second reads y from there, skipping
        // blanks. Any other separator would make y 0 and fail the comparison.
        const double x = std::strtod((external + 1)->c_str(), &end);
        const double y = std::strtod(end, nullptr);
        std::fprintf(stderr, "first external coordinate: %s\n", (external + 1)->c_str());
        const CPolyLine* line = dynamic_cast<const CPolyLine*>(doc_->GetExternalBoundary());
        first_vertex = line && std::fabs(x - line->get_vertex_point(0).x) < 0.01 &&
                       std::fabs(y - line->get_vertex_point(0).y) < 0.01;
    }
    check(first_vertex, "the coordinates are the boundary's own, at real-world values");

    const fs::path saved = scratch / "report.txt";
    // The answer is set before the command that asks for the file name.
    dialogs_.answer_files({saved});
    shell_script::command(*host_, GKT_CMD_SAVE_AS_TXT);
    pump_until([&] { return fs::exists(saved); }, 3000);
    // Binary mode keeps the line endings as written, since the text is compared byte for byte.
    std::ifstream in(saved, std::ios::binary);
    const std::string written{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    check(written == text, "Save as .txt writes the report's text");
    check(in_order(trimmed_lines(written), expected), "with the report's lines");
    close_report();
}

void ModelReportApp::no_coordinates_after_preferences() {
    std::fprintf(stderr, "-- no coordinates\n");
    bool answered = false;
    plat::set_wx_dialog_script([&answered](plat::WxDialogUser& user) {
        // Stays false if the dialog never opens or the choice fails, which the check below
        // reports.
        answered = user.choose(CPreferencesDialog::IDC_INFOVIEWER, "None");
        user.click(plat::IDOK);
    });
    shell_script::command(*host_, QV_CMD_PREFERENCES);
    pump_pending();
    check(answered, "Preferences offer \"None\" for the Info Viewer's coordinates");
    CInfoViewer* viewer = open_report();
    check(viewer != nullptr, "a new Info Viewer opens");
    if (!viewer) return;
    const std::vector<std::string> lines = trimmed_lines(viewer->rich_edit().GetText());
    // Finding the bolt records shows that the report was filled, so the missing coordinates are
    // not just an empty viewer.
    check(in_order(lines, {"Quarvel Analysis Information", "Bolt Properties", "Bolt name: Rockbolt"}),
          "with the model's report");
    check(std::find(lines.begin(), lines.end(), "List of All Coordinates") == lines.end() &&
              std::find(lines.begin(), lines.end(), "External boundary") == lines.end(),
          "and no coordinates");
    close_report();
}

void ModelReportApp::data_tip_describes_the_material() {
    std::fprintf(stderr, "-- the data tip of a region\n");
    view_->SetFocus();
    pump_pending();
    shell_script::command(*host_, GKT_CMD_DATA_TIPS_MAX);
    // At x = 50 the joint, from (20, 10) to (80, 14), is at y = 12, so y = 22 is clear of it and
    // of the region's top at 30.
    const plat::Point lower = view_->ClientToScreen(view_->get_mapper()->world_to_device(at(50, 22)));
    // A nearby stop first makes the second move a real motion, even if the pointer was already on
    // the spot.
    move_mouse({lower.x - 3, lower.y - 2});
    move_mouse(lower);
    const GKT_DataTip& tip = view_->data_tip();
    // Waits for the material's text too, as a tip being shown does not prove it has this content.
    pump_until([&] { return tip.shown() && tip.text().find("Elastic type: isotropic") != std::string::npos; }, 4000);
    std::fprintf(stderr, "the tip: %s\n", tip.text().c_str());
    // rfind from position 0 tests that the text begins with the name.
    check(tip.shown() && tip.text().rfind("Clay", 0) == 0, "the maximum data tip names the region's material");
    check(tip.text().find("\nElastic type: isotropic\n") != std::string::npos &&
              tip.text().find("Failure criterion: Mohr-Coulomb") != std::string::npos,
          "and describes it");
    shell_script::command(*host_, GKT_CMD_DATA_TIPS_OFF);
}

}  // namespace

int main(int argc, char** argv) {
    return shell_script::made_then_opened(argc, argv, "model report", scratch, model_file, "report model.fea",
                                          MakeModel, [](const plat::RegistryStore& store) {
                                              return std::make_unique<ModelReportApp>(&store);
                                          });
}
