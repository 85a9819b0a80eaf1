// Distributed and line loads on the display, as main() composes the
// program, on a meshed model of three stages at real-world coordinates
// opened from the command line. Add Uniform Load: 25, "Vertical (+ve
// down)", staged with the factors 1, 0.5, 2 typed in the Stage Factors
// grid, a window over the top and Enter: the arrows drawn, one step, and the
// saved file's traction group and stage tractions. Add Triangular Load: 0
// and 10 tracked, 0 and 0 refused. Add Ponded Water Load with stage 3's
// Apply box unticked (its row greyed): one step, no ponded traction in stage
// 3. Edit Distributed Load on the uniform load: 30, one step. Add Line Load:
// -12 on two nodes, one step, the saved forces. Cancel in each dialog
// changes nothing.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/interactive_mode.h"
#include "app/product_app.h"
#include "app/product_resources.h"
#include "app/quarvel_doc.h"
#include "program/tests/display/shell_script.h"
#include "app/view/quarvel_view.h"
#include "framework/entities/view_mapper.h"
#include "model/objects/boundaries/bound_external.h"
#include "model/objects/boundaries/tests/boundary_fixtures.h"
#include "model/meshes/stage_mesh.h"
#include "model/objects/loads/traction_group.h"
#include "model/objects/settings/project_settings.h"
#include "plat/frame_host.h"
#include "plat/text.h"
#include "platform/testing/display_checks.h"
#include "ui/analysis/load_dialogs.h"

namespace fs = std::filesystem;

namespace {

using plat::fake::check;
using namespace plat::wx;
using Mode = InteractiveMode;
using Load = CAddEditLoadDialog;
using Line = CAddLineLoadDialog;
using Stages = CStageTotalHeadDialog;

// Both paths are passed to made_then_opened in main, and LoadsApp's constructor reads them, so
// they need their values before the app is made.
fs::path scratch;
fs::path model_file;

// Model points are written as small offsets from this origin: at(100, 60) is (500100, 4500060).
// Tolerances and typed heads have to allow for coordinates of this size.
constexpr double kX0 = 500000.0, kY0 = 4500000.0;
DPoint at(double x, double y) { return {kX0 + x, kY0 + y}; }

// A box of 100 by 60 meshed as the user's edits, with three stages.
void MakeModel(CQuarvelDoc& doc) {
    EnterBoundary(doc.get_entity_manager(), std::make_unique<CBound_External>(),
                  {at(0, 0), at(100, 0), at(100, 60), at(0, 60)});
    doc.GetSettings()->model_data().approximate_element_count = 300;
    doc.GetSettings()->analysis().SetNumStages(3);
    doc.GetChangeFlags().Clear();
    // Marked after Clear, which would otherwise wipe the mark before the commit.
    doc.GetChangeFlags().MarkGeometryEdited();
    check(doc.CommitEdit("Add boundaries"), "the model has its boundary");
    // The order matters: the mesh is built from the discretization, and && stops at the first step
    // that fails.
    check(doc.Discretize() && doc.CreateMesh() && doc.GetStageMesh() != nullptr, "and its mesh");
}

std::string file_text(const fs::path& path) {
    // Binary mode keeps the "\r\n" line ends that rows() searches for. A file that cannot be
    // opened gives an empty string.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A stage's block of the saved file (1-based).
std::string stage_block(const std::string& text, int stage) {
    // Stage 1 has no marker of its own here: its block starts at the top of the file, so it also
    // holds whatever comes before "#stage 2 data". The last stage runs to the end of the text,
    // since no marker follows it. A stage without a marker gives an empty block, in which rows()
    // finds nothing.
    const std::size_t from = stage == 1 ? 0 : text.find(plat::format_c("#stage %d data", stage));
    if (from == std::string::npos) return std::string();
    const std::size_t to = text.find(plat::format_c("#stage %d data", stage + 1));
    return text.substr(from, to == std::string::npos ? std::string::npos : to - from);
}

// The rows of a block's section ("tractions:", "forces:"): its lines up to
// the first empty one.
std::vector<std::string> rows(const std::string& block, const std::string& title) {
    std::vector<std::string> out;
    // The title has to fill a whole line, so the same words inside a longer line do not match. The
    // 4 added below skips the two "\r\n" pairs around it: for "tractions:" the rows start 14
    // characters after the match.
    const std::size_t at = block.find("\r\n" + title + "\r\n");
    if (at == std::string::npos) return out;
    std::istringstream in(block.substr(at + title.size() + 4));
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // Besides an empty line, a line without a colon or one ending in a colon, such as the next
        // section's title, ends the rows.
        if (line.empty() || line.find(':') == std::string::npos || line.back() == ':') break;
        out.push_back(line);
    }
    return out;
}

// The number after a key in a row ("qy1:"); NaN without it.
double value_of(const std::string& row, const std::string& key) {
    // The spaces around the key keep it from matching inside a longer key; a key at the very start
    // of the row has no space before it and is tested apart. In "n: 3 qy1: -25" the match is at 4,
    // so the number is read from 4 + 1 + 4 + 1 = 10. The NaN for a missing key equals no number,
    // so a check that compares it fails.
    const std::size_t at = row.find(" " + key + " ");
    if (at == std::string::npos && row.rfind(key + " ", 0) != 0) return std::nan("");
    return std::stod(row.substr((at == std::string::npos ? 0 : at + 1) + key.size() + 1));
}

// Plays the load commands on the opened model through real input. The steps share one document and
// one saved file, and later steps count on the loads that earlier ones added.
class LoadsApp : public shell_script::RecordedApp {
public:
    explicit LoadsApp(const plat::RegistryStore* store) : RecordedApp(store, scratch) {
        set_command_line({model_file.string()});
    }

private:
    void play() override;
    void uniform_load();
    void triangular_load();
    void ponded_water_load();
    void edit_uniform_load();
    void line_load();
    // Cancel in the dialog the command opens changes nothing.
    void cancel_changes_nothing(unsigned command, const char* what);

    int steps() const { return doc_->get_undo_manager().entry_count(); }
    std::string last_step() const {
        // The latest entry of the undo list, or an empty name while the list is empty, where
        // steps() - 1 would be no valid index.
        return steps() ? doc_->get_undo_manager().entry(steps() - 1).action_name : std::string();
    }
    Mode mode() const { return static_cast<Mode>(doc_->mode); }
    bool wait_for_mode(Mode wanted) {
        // False when the mode has not come within the limit, so callers wrap this in check().
        return pump_until([&] { return mode() == wanted; }, 3000);
    }
    plat::Point screen_point(const DPoint& world) const {
        // Goes by the view's present mapping, so a point kept from an earlier call is good only
        // while the view is neither scrolled nor zoomed.
        return view_->ClientToScreen(view_->get_mapper()->world_to_device(world));
    }
    plat::Rect box(const DPoint& a, const DPoint& b) const {
        // World y grows upwards and screen y downwards, so the corners are sorted here and may be
        // given in either order.
        const plat::Point p = screen_point(a), q = screen_point(b);
        return {std::min(p.x, q.x), std::min(p.y, q.y), std::max(p.x, q.x), std::max(p.y, q.y)};
    }
    // A window dragged between two model points, then Enter.
    void window_then_enter(const DPoint& a, const DPoint& b) {
        shell_script::drag(screen_point(a), screen_point(b));
        // The view gets the focus before Enter, so that the key goes to the pick in progress and
        // not to another window.
        view_->SetFocus();
        pump_pending();
        press_key(plat::VK_RETURN);
        pump_pending();
    }
    void click_then_enter(plat::Point screen) {
        shell_script::click(screen);
        pump_pending();
        view_->SetFocus();
        pump_pending();
        press_key(plat::VK_RETURN);
        pump_pending();
    }
    // A screen point where only the uniform load (the group on the top) is
    // picked; x -1 without one.
    plat::Point uniform_symbol() const {
        std::vector<CQuarvel_TractionGroup*> groups;
        for (CEntity* e : doc_->get_entity_manager().entities())
            if (auto* g = dynamic_cast<CQuarvel_TractionGroup*>(e)) groups.push_back(g);
        // Looks for the pixel by trial, with the same pick test the groups offer the program. The
        // scan covers 40 pixels above and below the box's top edge and stays 20 pixels in from its
        // ends, away from the corners where loads on neighbouring sides meet.
        GKT_ViewMapper& mapper = *view_->get_mapper();
        const plat::Point a = mapper.world_to_device(at(0, 60)), b = mapper.world_to_device(at(100, 60));
        for (int y = a.y - 40; y <= a.y + 40; ++y)
            for (int x = std::min(a.x, b.x) + 20; x <= std::max(a.x, b.x) - 20; ++x) {
                const plat::Rect pick = mapper.get_pick_box(x, y);
                // The flag tells about the last group picked, so it can be relied on only when
                // exactly one was. A point shared with the ponded load, whose is_groundwater is
                // set, is passed over.
                int picked = 0;
                bool uniform = false;
                for (CQuarvel_TractionGroup* g : groups)
                    if (g->pick_vertex_data(pick, &mapper)) {
                        ++picked;
                        const CDistributedLoad* load = doc_->GetSettings()->FindDistributedLoad(g->GetGroupId());
                        uniform = load && !load->is_groundwater;
                    }
                if (picked == 1 && uniform) return view_->ClientToScreen({x, y});
            }
        return {-1, -1};
    }
    void save_as(const fs::path& path) {
        // The answer is queued before the command, which asks for the file name as it runs.
        dialogs_.answer_files({path});
        shell_script::command(*host_, plat::ID_FILE_SAVE_AS);
        // From the second save on the file already exists, so it is the cleared modified flag that
        // tells that the new save is done.
        pump_until([&] { return fs::exists(path) && !doc_->IsModified(); }, 5000);
        check(fs::exists(path) && doc_->GetPathName() == path, "Save As saves the model");
    }
    // A grid cell of the shown Stage Factors dialog clicked for real.
    static void click_cell(plat::WxDialogUser& user, int row, int col) {
        // The cast to a reference throws if the shown dialog is not the Stage Factors one.
        // CellRect is relative to the grid, so the grid's own place on the screen is added before
        // clicking the cell's middle.
        CGridCtrl& grid = dynamic_cast<Stages&>(user.dialog()).grid();
        const plat::Rect cell = grid.CellRect(row, col);
        const plat::Rect g = shell_script::client_on_screen(user, user.widget_rect(Stages::IDC_GRID));
        shell_script::click({g.left + (cell.left + cell.right) / 2, g.top + (cell.top + cell.bottom) / 2});
        wait_for_frames();
    }
    static void type_into(plat::WxDialogUser& user, int id, const std::string& text) {
        shell_script::click_widget(user, id);
        // Ctrl+A selects the old text so that the typing replaces it instead of adding to it.
        // Reading the edit back catches lost keys here, before they show up as a wrong load later.
        press_key('A', plat::AccelEntry::FCONTROL);
        type_text(text);
        wait_for_frames();
        check(user.widget_text(id) == text, ("the edit reads " + text).c_str());
    }

    CQuarvelView* view_ = nullptr;
    CQuarvelDoc* doc_ = nullptr;
    // One file serves all the saves: each overwrites the last, so its text has to be read before
    // the next save.
    fs::path saved_;
};

void LoadsApp::play() {
    view_ = dynamic_cast<CQuarvelView*>(wait_for_new_view(nullptr));
    doc_ = view_ ? dynamic_cast<CQuarvelDoc*>(view_->GetDocument()) : nullptr;
    check(doc_ != nullptr && doc_->GetStageMesh() != nullptr, "the meshed model opened from the command line shows");
    // Without a meshed document no later step can run, and the app still has to be closed for the
    // run to end.
    if (!doc_ || !doc_->GetStageMesh()) return close_all();
    check(doc_->GetSettings()->analysis().GetStageCount() == 3, "with three stages");
    // Leaves room around the 100 by 60 box, for the arrows above its top and for pick windows that
    // start outside it.
    shell_script::show_world(*view_, kX0 - 30, kY0 + 100, 160, 130);
    saved_ = scratch / "loads.fea";
    // The order counts: the edit step looks for the uniform load added here and expects its 25,
    // and it has to tell that load from the ponded one. The triangular step ends without adding a
    // load.
    uniform_load();
    triangular_load();
    ponded_water_load();
    edit_uniform_load();
    line_load();
    close_all();
}

void LoadsApp::cancel_changes_nothing(unsigned command, const char* what) {
    // Saving first clears the modified flag and gives a text to compare with, so that any change
    // found afterwards comes from the cancelled command.
    save_as(saved_);
    const std::string kept = file_text(saved_);
    const int start = steps();
    int shown = 0;
    // Set before the command is sent, since the dialog opens while the command runs. The 77 gives
    // Cancel something to throw away.
    plat::set_wx_dialog_script([&](plat::WxDialogUser& user) {
        ++shown;
        type_into(user, Load::IDC_MAGNITUDE1, "77");
        user.click(plat::IDCANCEL);
    });
    shell_script::command(*host_, command);
    pump_pending();
    // Exactly one dialog must have been shown: with none, the remaining checks would pass without
    // testing anything.
    check(shown == 1 && mode() == Mode::Idle, (std::string("Cancel in ") + what + " starts nothing").c_str());
    check(steps() == start && !doc_->IsModified() && file_text(saved_) == kept,
          (std::string("and changes neither the model, its undo list nor its file: ") + what).c_str());
}

void LoadsApp::uniform_load() {
    std::fprintf(stderr, "-- Add Uniform Load\n");
    const MenuItemState item = open_menu_item(*host_, QV_CMD_ADD_UNIFORM_LOAD);
    close_menu(*host_);
    check(item.found && item.enabled, "Add Uniform Load is in the menu, enabled");
    cancel_changes_nothing(QV_CMD_ADD_UNIFORM_LOAD, "Add Uniform Load");
    // A strip from 1 to 15 above the top edge and 2 in from its ends, outside the box itself. The
    // same rectangle is read before and after the load, so that the two images can be compared
    // pixel by pixel.
    const plat::Rect above = box(at(2, 61), at(98, 75));
    const plat::Image before = shell_script::settled_screen(above);
    const int start = steps();
    bool factor_column = false;
    plat::set_wx_dialog_script([&](plat::WxDialogUser& user) {
        check(user.dialog().GetWindowText() == "Add Distributed Load", "the dialog is Add Distributed Load");
        type_into(user, Load::IDC_MAGNITUDE1, "25");
        check(user.click(Load::IDC_VERTICAL), "Vertical (+ve down) chosen");
        check(user.click(Load::IDC_STAGE_LOAD), "Stage Load ticked");
        // This second script is for the grid dialog that the Stage Factors button opens from
        // within the first, so it is set before that button is clicked.
        plat::set_wx_dialog_script([&](plat::WxDialogUser& grid) {
            // The box must have a text and yet be hidden, which tells a box put out of sight from
            // one that does not exist.
            factor_column = grid.dialog().GetDlgItemText(Stages::IDC_DIFFERENT_ENDS).size() > 0 &&
                            !grid.widget_shown(Stages::IDC_DIFFERENT_ENDS) &&
                            dynamic_cast<Stages&>(grid.dialog()).grid().GetItemText(0, 1) == "Factor";
            // Row 0 holds the headings, so cell (1, 1) is stage 1's factor. Each "\r" in the keys
            // below ends a cell and moves down a row, which puts 1, 0.5 and 2 in stages 1 to 3.
            click_cell(grid, 1, 1);
            check(grid.keys(Stages::IDC_GRID, "1\r0.5\r2\r"), "the factors typed into the grid");
            wait_for_frames();
            grid.click(plat::IDOK);
        });
        check(user.click(Load::IDC_STAGE_FACTORS), "Stage Factors... pressed");
        wait_for_frames();
        user.click(plat::IDOK);
    });
    shell_script::command(*host_, QV_CMD_ADD_UNIFORM_LOAD);
    check(wait_for_mode(Mode::AddUniformLoad), "OK starts the pick of segments");
    check(factor_column, "the grid has one Factor column and no box");
    // The list counts from 0, so index 1 is stage 2. Index 304 lies far past the model's three
    // stages and shows that the last typed factor is carried on.
    const CDistributedLoad& current = doc_->GetToolSettings().distributed_load;
    check(current.magnitude1 == 25 && current.type == CDistributedLoad::kVertical && current.is_staged &&
              current.stage_factors[1] == 0.5 && current.stage_factors[2] == 2 && current.stage_factors[304] == 2,
          "the load is 25, vertical, staged 1, 0.5, 2 and on");
    // The window holds the whole top edge, at y = 60 from x = 0 to 100, but just the upper 5 of
    // the two sides.
    window_then_enter(at(-5, 55), at(105, 65));
    check(wait_for_mode(Mode::Idle), "Enter ends the mode");
    std::fprintf(stderr, "undo list heads with: %s\n", last_step().c_str());
    check(steps() == start + 1 && last_step() == "Add Uniform Load", "as one step \"Add Uniform Load\"");
    // Asks for a fresh drawing, so that the second image shows the added load.
    view_->Invalidate(false);
    const plat::Image after = shell_script::settled_screen(above);
    int changed = 0;
    for (int y = 0; y < after.height(); ++y)
        for (int x = 0; x < after.width(); ++x) changed += before.pixel(x, y) != after.pixel(x, y);
    std::fprintf(stderr, "pixels changed above the top: %d\n", changed);
    // The margin of 200 keeps a few stray pixels from passing for arrows.
    check(changed > 200, "the load's arrows are drawn above the top");

    save_as(saved_);
    const std::string text = file_text(saved_);
    const std::size_t group = text.find("traction groups");
    // Searched from the group's title on, so that the same words earlier in the file do not count.
    check(group != std::string::npos && text.find("stage factors", group) != std::string::npos,
          "the saved file has the traction group with its stage factors");
    // A stage without traction rows keeps 0, which fails the check below.
    double q[3] = {0, 0, 0};
    for (int s = 1; s <= 3; ++s) {
        const std::vector<std::string> tractions = rows(stage_block(text, s), "tractions:");
        std::fprintf(stderr, "stage %d: %zu traction rows, first: %s\n", s, tractions.size(),
                     tractions.empty() ? "" : tractions.front().c_str());
        if (!tractions.empty()) q[s - 1] = value_of(tractions.front(), "qy1:");
    }
    if (q[0] == 0) std::fprintf(stderr, "stage 1 block:\n%s\n", stage_block(text, 1).substr(0, 3000).c_str());
    // The loads are 25, 12.5 and 50. Written as changes from the stage before, they are 25, -12.5
    // and 37.5, so both forms give 12.5 for stage 2 and the third stage may read 50 or 37.5. Signs
    // are dropped because a downward load may be written as negative.
    check(std::abs(q[0]) == 25 && std::abs(q[1]) == 12.5 && (std::abs(q[2]) == 50 || std::abs(q[2]) == 37.5),
          "the stages' tractions follow the factors 1, 0.5, 2");
}

void LoadsApp::triangular_load() {
    std::fprintf(stderr, "-- Add Triangular Load\n");
    cancel_changes_nothing(QV_CMD_ADD_TRIANGULAR_LOAD, "Add Triangular Load");
    // Emptied so that the last box read below can only come from this dialog.
    boxes_.clear();
    const int start = steps();
    bool kept_open = false;
    plat::set_wx_dialog_script([&](plat::WxDialogUser& user) {
        type_into(user, Load::IDC_MAGNITUDE1, "0");
        type_into(user, Load::IDC_MAGNITUDE2, "0");
        user.click(plat::IDOK);
        wait_for_frames();
        // The edit is read after OK to show that the dialog is still there; Cancel then has to
        // close it, or the command would not end.
        kept_open = user.widget_text(Load::IDC_MAGNITUDE2) == "0";
        user.click(plat::IDCANCEL);
    });
    shell_script::command(*host_, QV_CMD_ADD_TRIANGULAR_LOAD);
    pump_pending();
    check(!boxes_.boxes().empty() && boxes_.boxes().back().text == "Load magnitudes at start and end cannot be both zero",
          "0 and 0 are refused with their message");
    check(kept_open && mode() == Mode::Idle && steps() == start, "the dialog stayed open; nothing was added");

    // One zero end is allowed; the refusal above is for both ends at zero.
    plat::set_wx_dialog_script([&](plat::WxDialogUser& user) {
        type_into(user, Load::IDC_MAGNITUDE1, "0");
        type_into(user, Load::IDC_MAGNITUDE2, "10");
        user.click(plat::IDOK);
    });
    shell_script::command(*host_, QV_CMD_ADD_TRIANGULAR_LOAD);
    check(wait_for_mode(Mode::AddTriangularLoad), "0 and 10 are accepted: the triangular load is tracked");
    // Left without picking a segment, so the undo count is unchanged for the steps that follow.
    press_key(plat::VK_ESCAPE);
    check(wait_for_mode(Mode::Idle) && steps() == start, "Escape drops it");
}

void LoadsApp::ponded_water_load() {
    std::fprintf(stderr, "-- Add Ponded Water Load\n");
    cancel_changes_nothing(QV_CMD_ADD_PONDED_WATER_LOAD, "Add Ponded Water Load");
    const int start = steps();
    int greyed = 0, white = 0;
    bool only_normal = false;
    plat::set_wx_dialog_script([&](plat::WxDialogUser& user) {
        only_normal = user.dialog().GetWindowText() == "Add Ponded Water Load" &&
                      !user.dialog().GetDlgItem(Load::IDC_VERTICAL)->IsWindowEnabled();
        // The water's surface 20 m above the box's top.
        type_into(user, Load::IDC_MAGNITUDE1, "4500080");
        user.click(Load::IDC_STAGE_LOAD);
        plat::set_wx_dialog_script([&](plat::WxDialogUser& heads) {
            CGridCtrl& grid = dynamic_cast<Stages&>(heads.dialog()).grid();
            // Column 1 of row 3 is stage 3's Apply box. The shade is then measured in column 2,
            // beside the box, so the click's own mark does not count.
            const plat::Rect cell = grid.CellRect(3, 1);
            check(heads.click_at(Stages::IDC_GRID, {(cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2}),
                  "stage 3's Apply box clicked");
            wait_for_frames();
            const plat::Rect g = shell_script::client_on_screen(heads, heads.widget_rect(Stages::IDC_GRID));
            const plat::Rect row3 = grid.CellRect(3, 2), row2 = grid.CellRect(2, 2);
            // Cell rectangles are relative to the grid, so each is moved to the screen before its
            // pixels of the off shade are counted. Row 2, left ticked, serves as the comparison.
            const auto shade = [&](const plat::Rect& r) {
                const plat::Image shown =
                    shell_script::settled_screen({g.left + r.left, g.top + r.top, g.left + r.right, g.top + r.bottom});
                return shell_script::count_colour(shown, shown.bounds(), Stages::kOffShade);
            };
            greyed = shade(row3);
            white = shade(row2);
            heads.click(plat::IDOK);
        });
        user.click(Load::IDC_STAGE_FACTORS);
        wait_for_frames();
        user.click(plat::IDOK);
    });
    shell_script::command(*host_, QV_CMD_ADD_PONDED_WATER_LOAD);
    check(wait_for_mode(Mode::AddPondedWaterLoad), "OK starts the pick of segments");
    check(only_normal, "only Normal to boundary can be chosen");
    std::fprintf(stderr, "grey pixels: stage 3 %d, stage 2 %d\n", greyed, white);
    check(greyed > 50 && white == 0, "the unticked row is greyed, the others not");
    const CDistributedLoad& current = doc_->GetToolSettings().distributed_load;
    // Index 2 is stage 3. The typed 4500080 is kY0 + 80, a whole number that a double holds
    // exactly, so == is fit here.
    check(current.is_groundwater && current.apply_total_head_by_stage[2] == 0 && current.total_head_by_stage[0] == kY0 + 80,
          "the heads start from the typed head and stage 3 does not apply");
    // The window holds the whole left side, x = 0 from y = 0 to 60. Water presses on an upright
    // side horizontally, which is why qx1 is read below.
    window_then_enter(at(-5, -5), at(5, 65));
    check(wait_for_mode(Mode::Idle), "Enter ends the mode");
    check(steps() == start + 1 && last_step() == "Add Ponded Water Load", "as one step");
    save_as(saved_);
    const std::string text = file_text(saved_);
    // Each stage's rows add to the last stage's: stage 3 takes the water off.
    int water[3] = {0, 0, 0};
    double first_qx[3] = {0, 0, 0};
    // The count goes up for each water row, and the first one found in a stage also gives its qx1.
    for (int s = 1; s <= 3; ++s)
        for (const std::string& row : rows(stage_block(text, s), "tractions:"))
            if (row.find("flag_water: 1") != std::string::npos && water[s - 1]++ == 0)
                first_qx[s - 1] = value_of(row, "qx1:");
    std::fprintf(stderr, "ponded traction rows by stage: %d %d %d, first qx1 %g %g\n", water[0], water[1], water[2],
                 first_qx[0], first_qx[2]);
    // Stage 2 has no rows because nothing changes there. Stage 3 has as many as stage 1 with the
    // opposite sign, so the first values add up to 0; the test for a value other than 0 keeps 0 +
    // 0 from passing.
    check(water[0] > 0 && water[1] == 0 && water[2] == water[0] && first_qx[0] != 0 && first_qx[0] + first_qx[2] == 0,
          "the saved file takes the ponded traction off in stage 3");
}

void LoadsApp::edit_uniform_load() {
    std::fprintf(stderr, "-- Edit Distributed Load\n");
    const int start = steps();
    std::string shown;
    // Here the loads are picked first and the dialog comes after Enter, so this script waits
    // through the pick.
    plat::set_wx_dialog_script([&](plat::WxDialogUser& user) {
        shown = user.widget_text(Load::IDC_MAGNITUDE1);
        user.click(plat::IDCANCEL);
    });
    shell_script::command(*host_, QV_CMD_EDIT_DISTRIBUTED_LOAD);
    check(wait_for_mode(Mode::EditDistributedLoad), "Edit Distributed Load picks loads");
    // Found once and used for both rounds, as the view is not moved between them.
    const plat::Point on_uniform = uniform_symbol();
    check(on_uniform.x >= 0, "the uniform load's symbol is on the view");
    click_then_enter(on_uniform);
    check(shown == "25" && steps() == start, "the dialog shows the uniform load's 25; Cancel changes nothing");

    plat::set_wx_dialog_script([&](plat::WxDialogUser& user) {
        shown = user.dialog().GetWindowText();
        type_into(user, Load::IDC_MAGNITUDE1, "30");
        user.click(plat::IDOK);
    });
    shell_script::command(*host_, QV_CMD_EDIT_DISTRIBUTED_LOAD);
    check(wait_for_mode(Mode::EditDistributedLoad), "again");
    click_then_enter(on_uniform);
    pump_until([&] { return steps() == start + 1; }, 3000);
    check(shown == "Edit Distributed Load", "titled Edit Distributed Load");
    check(steps() == start + 1 && last_step() == "Edit Distributed Load(s)", "OK is one step");
    save_as(saved_);
    const std::vector<std::string> tractions = rows(stage_block(file_text(saved_), 1), "tractions:");
    bool thirty = false;
    // Any row will do, since stage 1 also holds the ponded load's rows. Its factor is 1, so the
    // new magnitude is saved as 30 itself.
    for (const std::string& row : tractions) thirty = thirty || std::abs(value_of(row, "qy1:")) == 30;
    check(thirty, "the saved tractions carry the new magnitude");
}

void LoadsApp::line_load() {
    std::fprintf(stderr, "-- Add Line Load\n");
    save_as(saved_);
    const std::string kept = file_text(saved_);
    int start = steps();
    // Done by hand because cancel_changes_nothing types into the distributed load dialog's edit,
    // and this dialog has its own.
    plat::set_wx_dialog_script([&](plat::WxDialogUser& user) {
        type_into(user, Line::IDC_MAGNITUDE, "5");
        user.click(plat::IDCANCEL);
    });
    shell_script::command(*host_, QV_CMD_ADD_LINE_LOAD);
    pump_pending();
    check(mode() == Mode::Idle && steps() == start && file_text(saved_) == kept, "Cancel in Add Line Load changes nothing");

    plat::set_wx_dialog_script([&](plat::WxDialogUser& user) {
        check(user.dialog().GetWindowText() == "Add Line Load", "the dialog is Add Line Load");
        type_into(user, Line::IDC_MAGNITUDE, "-12");
        user.click(plat::IDOK);
    });
    shell_script::command(*host_, QV_CMD_ADD_LINE_LOAD);
    check(wait_for_mode(Mode::AddLineLoad), "OK starts the pick of nodes");
    // The window takes the two bottom nodes nearest the middle.
    std::vector<double> bottom;
    const CStageMesh& mesh = *doc_->GetStageMesh();
    // Gathers the nodes on the bottom edge within a small tolerance, as x offsets from kX0. They
    // come in mesh order, and lower_bound below needs them sorted.
    for (int n = kFirstMeshNode; n < mesh.GetNodeCount(); ++n)
        if (std::abs(mesh.GetNode(n)->y() - kY0) < 1e-6) bottom.push_back(mesh.GetNode(n)->x() - kX0);
    std::sort(bottom.begin(), bottom.end());
    const auto right = std::lower_bound(bottom.begin(), bottom.end(), 50.0);
    // The pair needs a node at or past x = 50 and another before it; either end of the list means
    // that one of them is lacking.
    if (right == bottom.begin() || right == bottom.end()) return check(false, "the mesh has nodes along its bottom");
    // The window reaches a third of the gap past both nodes. With nodes at 48 and 52 it runs from
    // about 46.7 to 53.3, so evenly spaced neighbours at 44 and 56 stay out.
    const double gap = *right - *(right - 1);
    window_then_enter(at(*(right - 1) - gap / 3, -gap / 3), at(*right + gap / 3, gap / 3));
    pump_until([&] { return steps() == start + 1; }, 3000);
    std::fprintf(stderr, "undo list heads with: %s\n", last_step().c_str());
    check(steps() == start + 1, "the two nodes' loads are one step");
    // Ends the pick of nodes, should it still be on after Enter, before the model is saved.
    press_key(plat::VK_ESCAPE);
    wait_for_mode(Mode::Idle);
    save_as(saved_);
    const std::vector<std::string> forces = rows(stage_block(file_text(saved_), 1), "forces:");
    std::fprintf(stderr, "forces rows: %zu\n", forces.size());
    // One row for each node in the window; a third would mean that the window took in a neighbour.
    check(forces.size() == 2, "the saved forces rows carry the two nodes");
}

}  // namespace

int main(int argc, char** argv) {
    return shell_script::made_then_opened(argc, argv, "loads", scratch, model_file, "loads.fea", MakeModel,
                                          [](const plat::RegistryStore& store) {
                                              return std::make_unique<LoadsApp>(&store);
                                          });
}
