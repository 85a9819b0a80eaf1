// The groundwater and analysis tools of the model window on the display, as
// main() composes the program: a saved model of two regions at real-world
// coordinates opened from the command line; Project Settings answered with
// finite-element groundwater and strength reduction with a search area;
// Ctrl+M meshes it; a discharge section drawn by clicks and Enter and taken
// back by Ctrl+Z; Show Boundary Conditions switching the drawing to the
// groundwater conditions written on the bottom and back; Increase Mesh
// Element Density by one window; a search area dragged and deleted; Set
// Boundary Conditions' roll-up setting a total head on the top picked by a
// window and refusing text that is no number; a linearly varied total head
// between two picked vertices, checked in the saved groundwater input; and,
// with the piezometric-line method, a piezometric line drawn by clicks and
// given to a material, checked in the saved project file.
#include <algorithm>
#include <cmath>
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
#include "framework/cad/drawing/entity_manager.h"
#include "framework/entities/poly_line.h"
#include "framework/entities/view_mapper.h"
#include "mesh/generator/groundwater_bc.h"
#include "model/meshes/stage_mesh.h"
#include "model/objects/settings/model_kinds.h"
#include "model/objects/settings/project_settings.h"
#include "model/file/tests/kgw_reader.h"
#include "plat/types.h"
#include "platform/testing/message_box_recorder.h"
#include "platform/testing/display_checks.h"
#include "ui/analysis/assign_piezo_dialog.h"
#include "ui/analysis/groundwater_bc_dialog.h"
#include "ui/analysis/linear_total_head_dialog.h"
#include "ui/analysis/project_settings_dialog.h"
#include "model/objects/groundwater/piezometric_line.h"

namespace fs = std::filesystem;

namespace {

using plat::fake::check;
using namespace plat::wx;

fs::path scratch;
// The constructor of GroundwaterToolsApp puts this path on the command line at once, so it must be
// filled before the application is built.
fs::path model_file;

// The model's lower left corner. Positions in the script are written relative to it and at() adds
// it: at(25, 35) is (500025, 4500035). Such whole numbers are exact in a double, which the
// comparison with kY0 in groundwater_conditions() relies on.
constexpr double kX0 = 500000.0, kY0 = 4500000.0;
DPoint at(double x, double y) { return {kX0 + x, kY0 + y}; }

// Two regions of 100 by 30, one above the other, as the user's edit, in
// three stages.
void MakeModel(CQuarvelDoc& doc) {
    // Three stages let the roll-up's check set a head on the middle one and see that the stages
    // before and after keep theirs.
    doc.GetSettings()->analysis().SetNumStages(3);
    check(shell_script::EnterTwoRegions(doc, at(0, 0)), "the model has its regions");
}

// play() runs the steps one after another on a single document, and each step builds on what the
// earlier ones left: the settings, the mesh, the heads and the undo list. The helpers turn model
// coordinates into real mouse input, and read results back from the document, the screen and the
// saved files.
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
    void boundary_conditions_rollup();
    void linear_total_head();
    void piezometric_line();

    // Looked up afresh at each call and null when no such roll-up is open, so callers use it both
    // to wait for the roll-up to appear and to see that it has gone.
    CGroundwaterBCDialog* rollup() const {
        return dynamic_cast<CGroundwaterBCDialog*>(frame_->rollup(RollupKind::groundwater_conditions));
    }
    // A click with the mouse at a point of a dialog's client area.
    static void click_in(plat::Dialog& dialog, plat::Point client) {
        move_mouse(dialog.dialog_host()->client_to_screen(client));
        press_left();
        release_left();
        wait_for_frames();
    }
    // Clicks the middle of the control: one from 10 to 30 across is hit at 20. The id must belong
    // to a control of this dialog, as the lookup's result is used unchecked.
    static void click_control(plat::Dialog& dialog, int id) {
        const plat::Rect r = dialog.GetDlgItem(id)->rect();
        click_in(dialog, {(r.left + r.right) / 2, (r.top + r.bottom) / 2});
    }
    // The edit's new text through its widget, as the user's typing gives it.
    static bool retype(plat::Dialog& dialog, int id, const std::string& text) {
        bool typed = false;
        plat::play_wx_dialog_user(dialog, [&](plat::WxDialogUser& user) { typed = user.type(id, text); });
        wait_for_frames();
        return typed;
    }
    // The top of the model picked by a crossing window; each drag starts
    // apart from the last, so that none is taken for a double click.
    int pick_top() {
        // Successive calls start at -5, -8, -11 and so on, all left of the model. The window
        // reaches from 56 to 64, so the top at 60 runs through its middle.
        const double from = -5.0 - 3.0 * drags_++;
        drag(at(from, 56), at(105, 64));
        int marked = 0;
        // Marks are counted over the whole external boundary, so 0 means that the window picked
        // nothing.
        if (auto* external = dynamic_cast<CPolyLine*>(doc_->GetExternalBoundary()))
            for (int i = 0; i < external->get_vertex_count(); ++i) marked += external->is_segment_marked(i) ? 1 : 0;
        return marked;
    }
    // The model saved under the name in the scratch folder, and its
    // groundwater input read back.
    bool save_as(const std::string& name) {
        // Each name is used once in a run, so the file's existence shows that this save wrote it.
        // The cleared modified flag and the document's new path show that the save was also
        // completed.
        const fs::path path = scratch / name;
        // The answer is queued before the command, since the file dialog asks for it while the
        // command runs.
        dialogs_.answer_files({path});
        shell_script::command(*host_, plat::ID_FILE_SAVE_AS);
        return pump_until([&] { return fs::exists(path) && !doc_->IsModified(); }, 5000) && doc_->GetPathName() == path;
    }
    static std::string read_file(const fs::path& path) {
        // Opened in binary, so line ends arrive as written; piezometric_line() drops a carriage
        // return itself. A file that does not open gives an empty text, which the callers' checks
        // then report.
        std::FILE* f = std::fopen(path.c_str(), "rb");
        std::string text;
        if (!f) return text;
        char buffer[65536];
        for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) text.append(buffer, n);
        std::fclose(f);
        return text;
    }
    // The written node nearest the model point.
    static int node_near(const kgw_test::Model& model, double x, double y) {
        // Stays -1 when the model has no nodes; head_at() then finds no head for it. Of two nodes
        // equally near, the first one met is kept.
        int best = -1;
        double nearest = 1e300;
        for (const auto& [n, p] : model.nodes) {
            // Nodes are stored with the large origin in them, while x and y are relative to it.
            const double d = std::hypot(p.first - kX0 - x, p.second - kY0 - y);
            if (d < nearest) nearest = d, best = n;
        }
        return best;
    }

    // Worked out from the view's current mapping at each call, so a position stays right if the
    // view is zoomed or scrolled between steps.
    plat::Point screen_point(const DPoint& world) const {
        return view_->ClientToScreen(view_->get_mapper()->world_to_device(world));
    }
    // The screen box between two model points, grown by pad pixels.
    plat::Rect box(const DPoint& a, const DPoint& b, int pad = 0) const {
        const plat::Point p = screen_point(a), q = screen_point(b);
        // The corners are sorted because model heights grow upwards and screen rows downwards. The
        // extra 1 keeps the last pixel inside: a vertical line at screen column 200 with pad 3
        // gives 197 to 204, seven columns with the line in the middle.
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
        // Passes through the midpoint, so that the view sees the mouse move with the button down
        // before the end point: a drag from (0, 0) to (10, 20) goes by (5, 10).
        move_mouse(screen_point({(from.x + to.x) / 2, (from.y + to.y) / 2}));
        move_mouse(screen_point(to));
        release_left();
        pump_pending();
    }
    // The mouse out of the way of what the checks read.
    void park_mouse() { move_mouse(view_->ClientToScreen({5, 5})); }
    // The mode changes when a tool starts and returns to 0 when it ends, which is how the steps
    // below tell a running tool from an idle document.
    bool wait_for_mode(InteractiveMode wanted) {
        return pump_until([&] { return doc_->mode == static_cast<int>(wanted); }, 3000);
    }
    // The front of the list is the latest step. An empty list gives an empty name, which matches
    // none of the expected ones.
    std::string last_step() const {
        std::vector<std::string> names;
        doc_->get_undo_names(names, true);
        return names.empty() ? std::string() : names.front();
    }
    // Steps compare this with an earlier reading, so that an action recorded as two steps, or as
    // none, is noticed.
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
    // Without a mesh this is 0, so it can be called before meshing.
    int elements() const { return doc_->GetStageMesh() ? doc_->GetStageMesh()->GetElementCount() : 0; }
    // The ink inside the rectangle once done says the view has drawn what it
    // should, or when the time is up.
    static int ink_when(const plat::Rect& r, const std::function<bool(int)>& done) {
        int ink = shell_script::ink(r);
        // The condition stores each reading before judging it, so the value returned is the last
        // one judged, also when the time runs out. Callers check it again and print it.
        pump_until([&] { return done(ink = shell_script::ink(r)); }, 3000);
        return ink;
    }
    static int differing(const plat::Image& a, const plat::Image& b) {
        // Pictures of different sizes count as different in all pixels of the first, so a resized
        // view is never taken for an unchanged one.
        if (a.width() != b.width() || a.height() != b.height()) return a.width() * a.height();
        int n = 0;
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x) n += a.pixel(x, y) != b.pixel(x, y) ? 1 : 0;
        return n;
    }

    CQuarvelView* view_ = nullptr;
    CQuarvelDoc* doc_ = nullptr;
    // Counts the windows drawn by pick_top(), which derives each starting point from it.
    int drags_ = 0;
};

// The order matters. The settings come first because the groundwater and search area steps need
// them, and the mesh before the steps that compare element counts. The piezometric line comes last
// because it switches the method away from finite elements, whose input the steps before it save
// and read.
void GroundwaterToolsApp::play() {
    view_ = dynamic_cast<CQuarvelView*>(wait_for_new_view(nullptr));
    doc_ = view_ ? dynamic_cast<CQuarvelDoc*>(view_->GetDocument()) : nullptr;
    check(doc_ != nullptr && doc_->GetSettings() != nullptr, "the saved model opens");
    // Every step uses the document and its settings without asking again, so the script ends here
    // if either is absent.
    if (!doc_ || !doc_->GetSettings()) return close_all();
    view_->SetFocus();
    park_mouse();
    project_settings();
    mesh_it();
    discharge_section();
    groundwater_conditions();
    element_density();
    search_area();
    boundary_conditions_rollup();
    linear_total_head();
    piezometric_line();
    close_all();
}

void GroundwaterToolsApp::project_settings() {
    std::fprintf(stderr, "-- Project Settings: finite-element groundwater, strength reduction\n");
    int shown = 0;
    bool chosen = false;
    plat::set_wx_dialog_script([&](plat::WxDialogUser& user) {
        ++shown;
        // The choices are joined so that one missing control makes the result false. OK is clicked
        // in any case, so the dialog closes and the script goes on to report the failure.
        chosen = user.choose(CProjectSettingsDialog::IDC_METHOD, "Finite Element Analysis") &&
                 user.click(CProjectSettingsDialog::IDC_DETERMINE_SRF) &&
                 user.click(CProjectSettingsDialog::IDC_LIMIT_SEARCH_AREA);
        user.click(plat::IDOK);
    });
    press_key('J', plat::AccelEntry::FCONTROL);
    const CProjectSettings& settings = *doc_->GetSettings();
    // Waits for the recorded step as well as the dialog, since the script has already counted the
    // dialog before its OK is carried out.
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
    // The dialog had the focus; the shortcut has to reach the view.
    view_->SetFocus();
    press_key('M', plat::AccelEntry::FCONTROL);
    // Meshing gets a longer limit than the other waits.
    check(pump_until([&] { return doc_->GetStageMesh() != nullptr; }, 10000), "Ctrl+M meshes the model");
    pump_pending();
}

void GroundwaterToolsApp::discharge_section() {
    std::fprintf(stderr, "-- Add Discharge Section\n");
    // The strip follows the vertical section at 25 and is three pixels wider on either side, so
    // that a small rounding of the click positions does not move the line out of it.
    const plat::Rect along = box(at(25, 35), at(25, 55), 3);
    // Mesh lines already cross the strip, so the checks are relative. With 100 inked pixels
    // before, the section must bring more than 140, and the undo must come back to 105 or fewer.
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
    // A section is drawn over the mesh and must not discard it; an unchanged element count stands
    // for that.
    check(elements() == elements_before, "and the mesh stays");
    park_mouse();
    const int drawn_ink = ink_when(along, [&](int ink) { return ink > before_ink + 40; });
    std::fprintf(stderr, "ink along the section %d -> %d\n", before_ink, drawn_ink);
    check(drawn_ink > before_ink + 40, "the section shows where it was clicked");

    // Ctrl+Z is a key of the view, so it needs the focus.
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
        // Segment i runs from the vertex before it to vertex i, and segment 0 closes the ring from
        // the last vertex. With four vertices the pairs are 3-0, 0-1, 1-2 and 2-3.
        const DPoint a = external->get_vertex_point(i == 0 ? external->get_last_index() : i - 1);
        const DPoint b = external->get_vertex_point(i);
        // Both ends must lie on the bottom, or the sides that start there would be marked as well.
        // The comparison is exact, so the saved file has to give back 4500000 unchanged.
        if (a.y == kY0 && b.y == kY0) external->set_segment_marked(i, 1);
    }
    CToolSettings::GroundwaterTool& tool = doc_->GetToolSettings().groundwater;
    // Type, value and mode are set directly, without the roll-up. The mode says that the condition
    // goes to picked segments, and it is put back to 0 afterwards so that the next command meets
    // an idle document.
    tool.type = kGroundwaterTotalHead;
    tool.value = 45.0;
    doc_->mode = static_cast<int>(InteractiveMode::GroundwaterBySegments);
    check(doc_->SetGroundwaterCondition(), "a total head is set along the bottom");
    doc_->mode = 0;
    // The option is switched off by hand so that the command's first use turns it on. The picture
    // taken next is the reference for both directions.
    view_->options().groundwater_conditions = false;
    view_->Invalidate(true);
    park_mouse();
    const plat::Rect bottom = box(at(5, -3), at(95, 8), 4);
    const plat::Image stress = shell_script::settled_screen(bottom);
    shell_script::command(*host_, QV_CMD_SHOW_GROUNDWATER_CONDITIONS);
    check(view_->ShowsGroundwaterConditions(), "Show Boundary Conditions switches to the groundwater conditions");
    // The drawing changes once the view has drawn again.
    int changed = 0;
    // The command returns before the view has necessarily painted, so the picture is taken again
    // until it differs enough. The last difference is kept for the message and the check.
    pump_until([&] { return (changed = differing(stress, shell_script::settled_screen(bottom))) > 100; }, 3000);
    std::fprintf(stderr, "pixels changed along the bottom: %d\n", changed);
    check(changed > 100, "and the bottom shows its total head in place of the supports");
    shell_script::command(*host_, QV_CMD_SHOW_GROUNDWATER_CONDITIONS);
    int left = 0;
    // Measured against the same reference: fewer than 10 differing pixels means that the stress
    // conditions are back, while the 100 asked for above is well clear of such small differences.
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
    // The window lies inside the lower region. Releasing the button is enough: the tool must end
    // by itself, without Enter.
    drag(at(5, 5), at(40, 25));
    check(pump_until([&] { return doc_->mode == 0; }, 10000), "one window ends it");
    std::fprintf(stderr, "elements %d -> %d\n", elements_before, elements());
    check(elements() > elements_before, "with more elements");
    check(steps() == before + 1 && last_step() == "Increase element density", "in one step");
    park_mouse();
}

void GroundwaterToolsApp::search_area() {
    std::fprintf(stderr, "-- Define and delete the search area\n");
    // The area reaches over the border between the regions at 30. The ink is compared with a
    // reading taken first, because boundary and mesh lines are already inside the rectangle.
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
    // No wait here: the entity must be gone and the step recorded by the time the command returns.
    // Only the painting is waited for, below.
    check(doc_->get_entity_manager().filter_list_first(kSlotSSRSearchArea) == nullptr &&
              last_step() == "Delete SSR Search Area",
          "Delete SSR Search Area removes it");
    const int deleted_ink = ink_when(area, [&](int ink) { return ink <= before_ink + 5; });
    std::fprintf(stderr, "after the delete %d\n", deleted_ink);
    check(deleted_ink <= before_ink + 5, "and the rectangle is gone");
}

void GroundwaterToolsApp::boundary_conditions_rollup() {
    std::fprintf(stderr, "-- Set Boundary Conditions\n");
    shell_script::command(*host_, QV_CMD_SET_GROUNDWATER_CONDITIONS);
    check(pump_until([&] { return rollup() && rollup()->IsWindowVisible(); }, 3000),
          "Set Boundary Conditions shows its roll-up");
    // The pointer is good until the roll-up closes, so it is fetched again when the roll-up is
    // opened a second time.
    CGroundwaterBCDialog* dialog = rollup();
    if (!dialog) return;
    check(doc_->mode == static_cast<int>(InteractiveMode::GroundwaterBySegments), "the model picks segments");
    click_control(*dialog, CGroundwaterBCDialog::IDC_TOTAL_HEAD);
    check(dialog->SelectedType() == kGroundwaterTotalHead &&
              dialog->GetDlgItemText(CGroundwaterBCDialog::IDC_VALUE_LABEL) == "Total &Head Value (m):",
          "its button chooses Total Head (H)");
    retype(*dialog, CGroundwaterBCDialog::IDC_VALUE, "12.5");
    const plat::Rect top = box(at(5, 55), at(95, 65), 4);
    park_mouse();
    // Taken before the segment is picked, so the comparison after Apply starts from a top without
    // a condition.
    const plat::Image before_picture = shell_script::settled_screen(top);
    check(pick_top() > 0, "a window over the top picks its segment");
    // The reading that the whole roll-up part counts from: plus one after the first Apply, still
    // plus one after the refused text, plus two after the head on stage 2.
    const int before = steps();
    // Picking was done in the main window, which may now be in front. The click on the button is a
    // real one at a screen position, so the roll-up has to be on top there.
    dialog->BringToFront();
    wait_for_frames();
    click_control(*dialog, plat::IDOK);
    check(pump_until([&] { return steps() == before + 1; }, 3000) && last_step() == "Set Total Head",
          "Apply sets the total head as one step");
    park_mouse();
    int changed = 0;
    pump_until([&] { return (changed = differing(before_picture, shell_script::settled_screen(top))) > 50; }, 3000);
    std::fprintf(stderr, "pixels changed along the top: %d\n", changed);
    check(changed > 50, "the top shows its condition");

    {
        // The recorder lives for this block alone, so the one box it must hold can come only from
        // the refused text.
        plat::fake::MessageBoxRecorder boxes;
        dialog->BringToFront();
        wait_for_frames();
        retype(*dialog, CGroundwaterBCDialog::IDC_VALUE, "abc");
        // The top is picked again so that the refusal is owed to the text and not to an empty
        // selection.
        check(pick_top() > 0, "a window picks the top again");
        dialog->BringToFront();
        wait_for_frames();
        click_control(*dialog, plat::IDOK);
        wait_for_frames();
        check(boxes.boxes().size() == 1 && boxes.boxes()[0].text == "Total Head Value is not a number",
              "text that is no number is refused, naming the field");
        check(steps() == before + 1, "and nothing is applied");
        check(dialog->GetDlgItemText(CGroundwaterBCDialog::IDC_VALUE) == "abc", "the text stays to be put right");
    }
    // From here the old pointer must not be used; the check asks rollup() instead.
    click_control(*dialog, plat::IDCANCEL);
    check(pump_until([&] { return rollup() == nullptr && doc_->mode == 0; }, 3000),
          "Close takes the roll-up away and the model is idle");

    // On stage 2 alone, a head of 7.5 on the top.
    view_->SetFocus();
    pump_pending();
    // Stages are numbered from 0 in the code, so Page Down from the first gives 1, shown to the
    // user as stage 2.
    press_key(plat::VK_NEXT);
    check(pump_until([&] { return view_->GetCurrentStage() == 1; }, 2000), "Page Down shows stage 2");
    shell_script::command(*host_, QV_CMD_SET_GROUNDWATER_CONDITIONS);
    check(pump_until([&] { return rollup() && rollup()->IsWindowVisible(); }, 3000), "the roll-up opens again");
    dialog = rollup();
    if (!dialog) return;
    // The roll-up returns with the last value applied, 12.5, and not with the refused "abc".
    check(dialog->SelectedType() == kGroundwaterTotalHead &&
              dialog->GetDlgItemText(CGroundwaterBCDialog::IDC_VALUE) == "12.5" &&
              !dialog->IsDlgButtonChecked(CGroundwaterBCDialog::IDC_THIS_STAGE_ONLY),
          "on Total Head with its 12.5, propagating");
    retype(*dialog, CGroundwaterBCDialog::IDC_VALUE, "7.5");
    plat::play_wx_dialog_user(*dialog, [](plat::WxDialogUser& user) {
        user.click(CGroundwaterBCDialog::IDC_THIS_STAGE_ONLY);
    });
    check(pick_top() > 0, "a window picks the top on stage 2");
    dialog->BringToFront();
    wait_for_frames();
    click_control(*dialog, plat::IDOK);
    check(pump_until([&] { return steps() == before + 2; }, 3000), "Apply at this stage only is one more step");
    click_control(*dialog, plat::IDCANCEL);
    check(pump_until([&] { return rollup() == nullptr && doc_->mode == 0; }, 3000), "Close again");
    view_->SetFocus();
    // Back to the first stage, so that the steps after this one do not work on stage 2.
    press_key(plat::VK_PRIOR);
    pump_until([&] { return view_->GetCurrentStage() == 0; }, 2000);

    check(save_as("conditions.fea"), "Save As saves the model");
    kgw_test::Model model;
    std::string error;
    // The groundwater input is written beside the project under the same stem, so saving
    // conditions.fea gives conditions.kgw.
    const bool read = kgw_test::Read(read_file(scratch / "conditions.kgw"), model, error);
    check(read && !model.stages.empty(), ("the groundwater input reads back " + error).c_str());
    if (!read) return;
    check(model.stages.size() == 3, "in three stages");
    int heads = 0, wrong = 0;
    for (std::size_t s = 0; s < model.stages.size(); ++s)
        for (const auto& [n, p] : model.nodes) {
            // Takes the nodes along the top, 60 above the origin. Coordinates get a small
            // tolerance, while heads are compared exactly because 12.5 and 7.5 have exact binary
            // values.
            if (std::abs(p.second - kY0 - 60) > 1e-6) continue;
            const auto head = model.stages[s].heads.find(n);
            const double wanted = s == 1 ? 7.5 : 12.5;
            (head != model.stages[s].heads.end() && head->second == wanted ? heads : wrong) += 1;
        }
    std::fprintf(stderr, "top nodes with their heads: %d, without: %d\n", heads, wrong);
    // At least one head is asked for, or a model with no node found on the top would pass with
    // nothing wrong.
    check(heads > 0 && wrong == 0, "every top node has 12.5 in stages 1 and 3 and 7.5 in stage 2 alone");
}

void GroundwaterToolsApp::linear_total_head() {
    std::fprintf(stderr, "-- Set Linearly Varied Total Head\n");
    const int before = steps();
    // Cancel first: no tool, no step.
    plat::set_wx_dialog_script([](plat::WxDialogUser& user) { user.click(plat::IDCANCEL); });
    shell_script::command(*host_, QV_CMD_LINEAR_TOTAL_HEAD);
    wait_for_frames();
    check(doc_->mode == 0 && steps() == before, "Cancel starts no tool and records nothing");

    bool typed = false;
    plat::set_wx_dialog_script([&typed](plat::WxDialogUser& user) {
        // The cast to a reference throws if some other dialog has come up, so the grid is never
        // sought in the wrong one.
        auto& dialog = dynamic_cast<CLinearTotalHeadDialog&>(user.dialog());
        typed = true;
        user.click(CLinearTotalHeadDialog::IDC_VERTICAL);
        for (int col = 0; col < 2; ++col) {
            const plat::Rect cell = dialog.grid().CellRect(1, col);
            // The click stands before the earlier result in the condition, so the second cell is
            // clicked even when the first click failed, and the failure is still remembered.
            typed = user.click_at(CLinearTotalHeadDialog::IDC_GRID,
                                  {(cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2}) &&
                    typed;
            wait_for_frames();
            type_text(col == 0 ? "10" : "20");
            // Enter gives the typed text to the cell. The grid's own text is read afterwards, so
            // keys that went elsewhere are noticed before OK.
            press_key(plat::VK_RETURN);
            wait_for_frames();
        }
        typed = typed && dialog.grid().GetItemText(1, 0) == "10" && dialog.grid().GetItemText(1, 1) == "20";
        user.click(plat::IDOK);
    });
    shell_script::command(*host_, QV_CMD_LINEAR_TOTAL_HEAD);
    check(wait_for_mode(InteractiveMode::LinearTotalHead) && typed,
          "10 and 20 typed into the grid and OK start the tool");
    // The order of the clicks decides which end gets which head: the first vertex takes the 10 and
    // the second the 20.
    click_at(at(0, 0));
    wait_for_frames();
    click_at(at(0, 60));
    check(pump_until([&] { return doc_->mode == 0 && steps() == before + 1; }, 3000),
          "a start and an end vertex picked set the heads as one step");
    park_mouse();
    check(save_as("linear.fea"), "Save As saves the model");
    kgw_test::Model model;
    std::string error;
    const bool read = kgw_test::Read(read_file(scratch / "linear.kgw"), model, error);
    check(read && !model.stages.empty(), "the groundwater input reads back");
    if (!read || model.stages.empty()) return;
    const auto head_at = [&](double x, double y) {
        const auto found = model.stages[0].heads.find(node_near(model, x, y));
        // A node without a head gives -1, which none of the expected values equals.
        return found == model.stages[0].heads.end() ? -1.0 : found->second;
    };
    std::fprintf(stderr, "heads: start %g, middle %g, end %g\n", head_at(0, 0), head_at(0, 30), head_at(0, 60));
    // The heads vary with elevation: 30 of 60 up, 10 + (20 - 10) * 30 / 60 is 15. The ends lie on
    // the edges that earlier steps gave 45 and 12.5, so 10 and 20 also show that the new heads
    // replace the old ones. The middle value is calculated, hence its tolerance.
    check(head_at(0, 0) == 10 && std::abs(head_at(0, 30) - 15) < 1e-9 && head_at(0, 60) == 20,
          "the start node has 10, the node at mid elevation 15 and the end node 20");
}

void GroundwaterToolsApp::piezometric_line() {
    std::fprintf(stderr, "-- Add Piezometric Line\n");
    plat::set_wx_dialog_script([](plat::WxDialogUser& user) {
        user.choose(CProjectSettingsDialog::IDC_METHOD, "Piezometric Lines");
        user.click(plat::IDOK);
    });
    press_key('J', plat::AccelEntry::FCONTROL);
    pump_until([&] { return doc_->GetSettings()->groundwater().method == CGroundwaterSettings::kPiezometricLines; },
               3000);
    check(doc_->GetSettings()->groundwater().method == CGroundwaterSettings::kPiezometricLines,
          "Project Settings switches to piezometric lines");
    const auto& materials = doc_->GetSettings()->model_data().materials;
    // The first pass accepts the material dialog and the second cancels it. In both the line
    // itself must be added as one step; only the assignment differs.
    for (const bool ok : {true, false}) {
        const int before = steps();
        int lines_before = count(kTypePiezometricLine);
        shell_script::command(*host_, QV_CMD_ADD_PIEZOMETRIC_LINE);
        check(wait_for_mode(InteractiveMode::AddPiezometricLine), "Add Piezometric Line starts drawing");
        // The line starts and ends 10 outside the model, so it spans its whole width. The second
        // pass draws 10 lower, away from the first line.
        click_at(at(-10, ok ? 50 : 40));
        click_at(at(110, ok ? 52 : 42));
        int listed = 0;
        plat::set_wx_dialog_script([&listed, ok](plat::WxDialogUser& user) {
            plat::DlgItem* list = user.dialog().GetDlgItem(CAssignPiezoDialog::IDC_LIST);
            listed = list ? list->GetItemCount() : 0;
            plat::Rect row;
            // Rows count from 0, so row 1 is the second material, the one read back below as
            // materials[1].
            if (list && list->GetRowRect(1, row))
                user.click_at(CAssignPiezoDialog::IDC_LIST, {(row.left + row.right) / 2, (row.top + row.bottom) / 2});
            wait_for_frames();
            user.click(ok ? plat::IDOK : plat::IDCANCEL);
        });
        view_->SetFocus();
        press_key(plat::VK_RETURN);
        check(pump_until([&] { return doc_->mode == 0 && count(kTypePiezometricLine) == lines_before + 1; }, 3000),
              "Enter adds the line");
        std::fprintf(stderr, "materials listed: %d\n", listed);
        check(listed == int(materials.size()) && listed >= 2, "the dialog lists the model's materials");
        check(steps() == before + 1, "as one step");
        int number = 0;
        // The highest number among the lines is taken as that of the line just added.
        for (const CEntity* e : doc_->get_entity_manager().entities())
            if (const auto* line = dynamic_cast<const CPiezometricLineEntity*>(e)) number = std::max(number, line->GetNumber());
        // The material's number at the first stage, or -1 when there is no second material. If the
        // two lines are numbered 1 and 2, the first pass must give 1, and after Cancel the
        // material must not have 2.
        const int taken = materials.size() > 1 ? materials[1].GetStagePiezoNumber(0) : -1;
        check(ok ? taken == number : taken != number,
              ok ? "the ticked material 2 takes the new line" : "after Cancel no material takes it");
        if (!ok) continue;
        check(save_as("piezo.fea"), "Save As saves the model");
        const std::string text = read_file(scratch / "piezo.fea");
        // The row after the first under the section's title, whatever the line ends.
        const std::size_t section = text.find("material piezos:");
        std::string second_row;
        if (section != std::string::npos) {
            // The inner search finds the end of the title's line and the outer one the end of the
            // first row, so the second row starts just after it and runs to the next line end.
            const std::size_t first = text.find('\n', text.find('\n', section) + 1);
            const std::size_t end = text.find('\n', first + 1);
            if (first != std::string::npos && end != std::string::npos) second_row = text.substr(first + 1, end - first - 1);
            if (!second_row.empty() && second_row.back() == '\r') second_row.pop_back();
        }
        std::fprintf(stderr, "material 2's piezometric lines: \"%s\"\n", second_row.c_str());
        // The space in front keeps a line numbered 1 from being found at the end of 21.
        check(second_row.find(" " + std::to_string(number)) != std::string::npos,
              "the saved file gives material 2 the new line");
    }
}

}  // namespace

int main(int argc, char** argv) {
    // MakeModel builds the model that is saved as regions.fea, and the factory builds the
    // application that opens it. The two paths are handed over to be filled before the factory
    // runs, because the constructor reads them.
    return shell_script::made_then_opened(argc, argv, "groundwater tools", scratch, model_file, "regions.fea",
                                          MakeModel, [](const plat::RegistryStore& store) {
                                              return std::make_unique<GroundwaterToolsApp>(&store);
                                          });
}
