// Prescribed displacements, springs and bolt stretching on the display, as
// main() composes the program, on a meshed model of three stages with two
// bolts, opened from the command line, every support of the mesh taken off.
// Set Displacement with X 0.002 staged (0.5 in stage 2, free in stage 3,
// that row greyed) on the bottom picked by a window; Reset All
// Displacements after stages 1 and 3, a stage 5 refused; Add Spring from
// stage 2, removed at stage 3, on two picked nodes, a stiffness of 0
// refused; Stretch Bolts by 1 at both ends of the bolt of 4, a stretch of 0
// refused. Each ends in one undo step and in the file Save As writes;
// Cancel in each dialog leaves the model, the undo list and the file alone.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "app/child_frame.h"
#include "app/interactive_mode.h"
#include "app/product_app.h"
#include "app/product_resources.h"
#include "app/quarvel_doc.h"
#include "program/tests/display/shell_script.h"
#include "app/view/quarvel_view.h"
#include "framework/cad/drawing/entity_manager.h"
#include "framework/entities/poly_line.h"
#include "framework/entities/view_mapper.h"
#include "model/meshes/stage_mesh.h"
#include "model/objects/boundaries/bound_excavation.h"
#include "model/objects/boundaries/bound_external.h"
#include "model/objects/boundaries/tests/boundary_fixtures.h"
#include "model/objects/loads/bolt.h"
#include "model/objects/settings/model_kinds.h"
#include "model/objects/settings/project_settings.h"
#include "plat/types.h"
#include "platform/testing/display_checks.h"
#include "ui/analysis/nodal_displacement_dialog.h"
#include "ui/analysis/reset_displacements_dialog.h"
#include "ui/analysis/spring_bolt_dialogs.h"

namespace fs = std::filesystem;

namespace {

using plat::fake::check;
using namespace plat::wx;
using Mode = InteractiveMode;
using ND = CNodalDisplacementDialog;
using XY = CStageFactorsXYDialog;
using RD = CResetDisplacementsDialog;
using SD = CAddSpringDialog;
using BD = CStretchBoltsDialog;

// Both paths are globals because the factory lambda that main() hands over captures nothing: the
// constructor of DisplacementsApp reads scratch and model_file when the factory runs, so both must
// hold their values by then.
fs::path scratch;
fs::path model_file;

// Every point of the model is given relative to this corner through at(). The search in
// stretch_a_bolt() spells the sum out as text, "x: 500050" for kX0 + 50, so a change of kX0 must
// be made there as well.
constexpr double kX0 = 500000.0, kY0 = 4500000.0;
DPoint at(double x, double y) { return {kX0 + x, kY0 + y}; }

// The vertices go in as a, then b, and that order matters: stretch_a_bolt() tells the bolts apart
// by the x of vertex 0. release() gives the bolt up to the manager, so nothing here may delete it
// afterwards.
void add_bolt(GKT_EntityManager& manager, const DPoint& a, const DPoint& b) {
    auto bolt = std::make_unique<CSupport_Bolts>();
    for (const DPoint& p : {a, b}) {
        CPolyVertex v;
        v.x = p.x;
        v.y = p.y;
        bolt->append_vertex(v);
    }
    manager.add_entity(bolt.release(), false);
}

// A box of 100 by 60 with a pit of 20 at the middle of its top, three
// stages, a bolt of 4 down from the pit's floor and one of 3 into its left
// wall, meshed, every support of the mesh taken off.
void MakeModel(CQuarvelDoc& doc) {
    // The later parts count on exactly three stages: rows 2 and 3 of the factor grid, the refusal
    // of a stage 5, and a spring installed in stage 2 and removed at stage 3.
    doc.GetSettings()->analysis().SetNumStages(3);
    GKT_EntityManager& manager = doc.get_entity_manager();
    EnterBoundary(manager, std::make_unique<CBound_External>(), {at(0, 0), at(100, 0), at(100, 60), at(0, 60)});
    EnterBoundary(manager, std::make_unique<CBound_Excavation>(), {at(40, 40), at(60, 40), at(60, 60), at(40, 60)});
    // This is the bolt that gets stretched: from the floor at y 40 down to y 36, so 4 long, at x
    // 50. The other one lies at y 50 between x 37 and 40, outside the window that stretch_a_bolt()
    // drags.
    add_bolt(manager, at(50, 40), at(50, 36));
    add_bolt(manager, at(40, 50), at(37, 50));
    doc.GetSettings()->model_data().approximate_element_count = 300;
    // Whatever the steps above flagged is dropped first, so the commit that follows starts from
    // the one mark set on the next line.
    doc.GetChangeFlags().Clear();
    doc.GetChangeFlags().MarkGeometryEdited();
    check(doc.CommitEdit("Add boundaries and bolts"), "the model has its boundaries and bolts");
    // The order is needed and && keeps it: the mesh is only made when the discretization
    // succeeded, and only then is the document asked for it.
    check(doc.Discretize() && doc.CreateMesh() && doc.GetStageMesh() != nullptr, "and its mesh");
    // The marks select what ApplyRestraints() below works on. The index runs over the full vertex
    // count, not one less as on an open line, so the side that closes the box is marked too.
    for (CEntity* e : manager.entities())
        if (auto* external = e->get_type_code() == kTypeExternal ? dynamic_cast<CPolyLine*>(e) : nullptr)
            for (int i = 0; i < external->get_vertex_count(); ++i) external->set_segment_marked(i, 1);
    // A reference into the document's own settings, not a copy: ApplyRestraints() takes no
    // arguments, so the tool must be filled in before the call.
    CToolSettings::RestraintTool& tool = doc.GetToolSettings().restraint;
    tool.pick_mode = 0;
    tool.option = 1;
    tool.restraint = 0;
    check(doc.ApplyRestraints(), "its supports taken off");
    // The marks served only the call above. Cleared here, they are not carried into the model that
    // the picks of the later parts work on.
    manager.clear_all_vertex_marks();
}

// Read as binary so that carriage returns stay in the text, which block() relies on when it looks
// for a blank line in either line ending. A file that cannot be opened gives an empty string.
std::string file_text(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The text of a stage's data (1-based): the first stage up to the second's
// title, a later one up to the next title.
std::string stage_block(const std::string& text, int stage) {
    const std::string title = "#stage " + std::to_string(stage) + " data";
    // The first stage is found by its restraints block instead of a title. The match starts at the
    // newline before the word, and that newline is kept, because block() needs it to find
    // "restraints" again in the returned text.
    const std::size_t from = stage == 1 ? text.find("\nrestraints:") : text.find(title);
    if (from == std::string::npos) return std::string();
    // Of three stages, stage 2 ends where "#stage 3 data" starts, while stage 3 has no next title
    // and ends at "quit". npos is the largest value, so std::min picks whichever end exists; with
    // neither, substr() runs to the end of the text.
    const std::size_t end = text.find("#stage " + std::to_string(stage + 1) + " data", from);
    const std::size_t quit = text.find("\nquit", from);
    return text.substr(from, std::min(end, quit) - from);
}

// The rows of a block ("name:") within the text, up to the next blank line.
std::string block(const std::string& text, const std::string& name) {
    // The newline in front and the colon behind tie the match to a heading at the start of a line,
    // so the same word inside a row is passed over. A name that is not found gives an empty
    // string, which the callers' counts turn into 0.
    const std::size_t at = text.find("\n" + name + ":");
    if (at == std::string::npos) return std::string();
    // The 2 skips the newline and the colon: "restraints" has 10 letters, so its rows start 12
    // characters after the match. What is returned begins with the rest of the heading's line.
    const std::size_t from = at + name.size() + 2;
    // A blank line is "\n\r\n" in a file with carriage returns and "\n\n" in one without. Both are
    // searched and the nearer one wins; if neither is there the block runs to the end.
    std::size_t end = text.find("\n\r\n", from);
    end = std::min(end, text.find("\n\n", from));
    return text.substr(from, end == std::string::npos ? std::string::npos : end - from);
}

// Makes two texts comparable whatever the order of their lines. Repeated lines are kept, so a row
// written twice still differs from a row written once. "b\na" becomes "a\nb\n": the last line
// counts even without its newline, and each line gets one on the way out.
std::string sorted_lines(const std::string& text) {
    std::vector<std::string> lines;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t end = std::min(text.find('\n', at), text.size());
        lines.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    std::sort(lines.begin(), lines.end());
    std::string out;
    for (const std::string& line : lines) out += line + "\n";
    return out;
}

// Counts matches that do not overlap, as each search starts behind the last match. The word must
// not be empty, since the search would then stay in one place.
int count_of(const std::string& text, const std::string& word) {
    int n = 0;
    for (std::size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + word.size())) ++n;
    return n;
}

// The four parts run in the order play() gives them, on one document, and each leaves its edits
// for the next. Undo steps are therefore compared with a count taken just before an action, not
// with fixed numbers, and the saved files are searched for the rows of that part.
class DisplacementsApp : public shell_script::RecordedApp {
public:
    explicit DisplacementsApp(const plat::RegistryStore* store) : RecordedApp(store, scratch) {
        // Set before the program starts up, so that it opens the model itself; play() only waits
        // for the view that comes of it.
        set_command_line({model_file.string()});
    }

private:
    void play() override;
    void set_displacement();
    void reset_displacements();
    void add_springs();
    void stretch_a_bolt();

    int steps() const { return doc_->get_undo_manager().entry_count(); }
    // The newest step is the last entry, at steps() - 1. An empty list gives an empty name, as the
    // index would otherwise be -1.
    std::string last_step() const {
        return steps() ? doc_->get_undo_manager().entry(steps() - 1).action_name : std::string();
    }
    // The mapper is read on each call, so the result holds for the view's present scale and
    // position only. Points must be worked out again after the view is moved or zoomed.
    plat::Point screen_point(const DPoint& world) const {
        return view_->ClientToScreen(view_->get_mapper()->world_to_device(world));
    }
    // World y grows upwards and screen y downwards, so the lower of two model points has the
    // larger screen y. Sorting both coordinates gives a proper rectangle whichever corners are
    // passed.
    plat::Rect box(const DPoint& a, const DPoint& b) const {
        const plat::Point p = screen_point(a), q = screen_point(b);
        return {std::min(p.x, q.x), std::min(p.y, q.y), std::max(p.x, q.x), std::max(p.y, q.y)};
    }
    // A window dragged between two model points.
    void drag(const DPoint& a, const DPoint& b) { shell_script::drag(screen_point(a), screen_point(b)); }
    // Frames pass between the move, the press and the release, so the view has dealt with one
    // before the next arrives.
    void click_at(const DPoint& world) {
        move_mouse(screen_point(world));
        wait_for_frames();
        press_left();
        wait_for_frames();
        release_left();
        wait_for_frames();
    }
    // After a dialog or a save the focus may be elsewhere. The view takes it first, and the
    // pending events are pumped so that the change is through before Return is pressed.
    void enter() {
        view_->SetFocus();
        pump_pending();
        press_key(plat::VK_RETURN);
    }
    Mode mode() const { return static_cast<Mode>(doc_->mode); }
    bool wait_for_idle() {
        return pump_until([&] { return mode() == Mode::Idle; }, 3000);
    }
    // The answer is queued before the command, because the file dialog asks for it while the
    // command runs. The document takes the new path as its own, which the check confirms, so a
    // later save no longer goes to the file opened at the start.
    void save_as(const fs::path& path) {
        dialogs_.answer_files({path});
        shell_script::command(*host_, plat::ID_FILE_SAVE_AS);
        pump_until([&] { return fs::exists(path) && !doc_->IsModified(); }, 5000);
        check(fs::exists(path) && doc_->GetPathName() == path, "Save As saves the model");
    }
    // A real click in the middle of a grid cell of the dialog shown.
    static void click_cell(plat::WxDialogUser& user, CGridCtrl& grid, int id, int row, int col) {
        // CellRect() counts from the grid's corner and r holds the grid's place on the screen, so
        // the two are added. A cell from 10 to 50 in a grid at 200 is clicked at 230.
        const plat::Rect cell = grid.CellRect(row, col);
        const plat::Rect r = shell_script::client_on_screen(user, user.widget_rect(id));
        shell_script::click({r.left + (cell.left + cell.right) / 2, r.top + (cell.top + cell.bottom) / 2});
        wait_for_frames();
    }
    // A cell's text typed over by the keys and ended by Return.
    static void type_cell(plat::WxDialogUser& user, CGridCtrl& grid, int id, int row, int col, const char* text) {
        click_cell(user, grid, id, row, col);
        type_text(text);
        press_key(plat::VK_RETURN);
        wait_for_frames();
    }
    // A dialog opened by a menu command and cancelled leaves the model, the
    // undo list and the saved file as they were.
    // pick: what the command waits for before its dialog (Enter included).
    void cancel_changes_nothing(unsigned command, const char* name, const std::function<void()>& pick = nullptr) {
        // Compares the whole text of two saves, one on each side of the cancelled command, so a
        // change to anything the file records is noticed and not only one the undo list knows
        // about.
        const fs::path before = scratch / "before cancel.fea", after = scratch / "after cancel.fea";
        save_as(before);
        const int had = steps();
        int shown = 0;
        // The script must be in place before the command, as the dialog comes up while the command
        // or the pick is being handled.
        plat::set_wx_dialog_script([&](plat::WxDialogUser& user) {
            ++shown;
            user.click(plat::IDCANCEL);
        });
        shell_script::command(*host_, command);
        // With a pick the command first runs in the view and the dialog comes at its end, so the
        // dialog can only be waited for after this call.
        if (pick) pick();
        pump_until([&] { return shown == 1; }, 3000);
        // Escape ends a pick that is still running after the cancelled dialog; without that the
        // second save would be made in the middle of a command.
        press_key(plat::VK_ESCAPE);
        wait_for_idle();
        save_as(after);
        std::string text_before = file_text(before), text_after = file_text(after);
        // A window pick may move what it touched to the list's end: the same
        // lines in another order are the same model.
        if (pick) {
            text_before = sorted_lines(text_before);
            text_after = sorted_lines(text_after);
        }
        std::fprintf(stderr, "%s cancelled: shown %d, steps %d -> %d, file %s\n", name, shown, had, steps(),
                     text_before == text_after ? "the same" : "changed");
        check(shown == 1 && steps() == had && text_before == text_after,
              (std::string("Cancel in ") + name + " changes nothing").c_str());
    }

    CQuarvelView* view_ = nullptr;
    CQuarvelDoc* doc_ = nullptr;
};

void DisplacementsApp::play() {
    // A cast of a null pointer gives null, so a view that never comes and a view of another kind
    // both end in doc_ being null, and the guard below covers them. The parts use view_ and doc_
    // without further checks.
    view_ = dynamic_cast<CQuarvelView*>(wait_for_new_view(nullptr));
    doc_ = view_ ? dynamic_cast<CQuarvelDoc*>(view_->GetDocument()) : nullptr;
    check(doc_ != nullptr && doc_->GetStageMesh() != nullptr, "the saved model opens with its mesh");
    if (!doc_ || !doc_->GetStageMesh()) return close_all();
    // Shows x from -20 to 120 and y from 80 down to -20, relative to the corner. The picks reach
    // outside the box, as far as (-10, -10) and (110, 8), and must still fall inside the window.
    shell_script::show_world(*view_, kX0 - 20, kY0 + 80, 140, 100);
    set_displacement();
    reset_displacements();
    add_springs();
    stretch_a_bolt();
    close_all();
}

void DisplacementsApp::set_displacement() {
    std::fprintf(stderr, "-- Set Displacement\n");
    cancel_changes_nothing(QV_CMD_SET_DISPLACEMENT, "Nodal Displacement");
    // A strip from y -8 to 1, kept 2 short of both corners, where the symbols along the bottom are
    // drawn. Its ink is counted once before and once after the pick, so lines that were there
    // already cancel out.
    const plat::Rect bottom = box(at(2, -8), at(98, 1));
    const int ink_before = shell_script::ink(bottom);
    int shown = 0, factors_shown = 0, grey = 0;
    plat::set_wx_dialog_script([&](plat::WxDialogUser& user) {
        ++shown;
        // A click toggles a box, and the dialog may come up with either state, so each is clicked
        // only when it is not yet as wanted: Y off, X on.
        if (user.dialog().IsDlgButtonChecked(ND::IDC_USE_Y)) shell_script::click_widget(user, ND::IDC_USE_Y);
        if (!user.dialog().IsDlgButtonChecked(ND::IDC_USE_X)) shell_script::click_widget(user, ND::IDC_USE_X);
        check(user.type(ND::IDC_X, "0.002"), "X 0.002 typed");
        shell_script::click_widget(user, ND::IDC_STAGED);
        // The Stage Factors dialog opens from inside this one. Its script has to replace the
        // current one before the button is clicked further down; when it closes, the outer script
        // carries on with OK.
        plat::set_wx_dialog_script([&](plat::WxDialogUser& factors) {
            ++factors_shown;
            CGridCtrl& grid = dynamic_cast<XY&>(factors.dialog()).grid();
            check(!factors.widget_shown(XY::IDC_DIFFERENT), "one direction: no X and Y choice");
            // Grid rows carry the stage's number, so row 2 is stage 2. The factor multiplies the
            // value typed: 0.002 * 0.5 = 0.001, which is what the saved file is searched for. Row
            // 1 is left alone and has to come out as 0.002.
            type_cell(factors, grid, XY::IDC_GRID, 2, XY::kFactorXCol, "0.5");
            click_cell(factors, grid, XY::IDC_GRID, 3, XY::kFreeXCol);
            check(grid.GetCellCheck(3, XY::kFreeXCol), "a click ticks Free in stage 3");
            const plat::Rect g = shell_script::client_on_screen(factors, factors.widget_rect(XY::IDC_GRID));
            const plat::Rect cell = grid.CellRect(3, XY::kFactorXCol);
            // The rectangle is drawn in by 3 pixels at the sides and 2 at top and bottom, which
            // leaves the grid lines out of the pixels counted.
            const plat::Rect on_screen{g.left + cell.left + 3, g.top + cell.top + 2, g.left + cell.right - 3,
                                       g.top + cell.bottom - 2};
            const plat::Image shown_cell = shell_script::settled_screen(on_screen);
            grey = shell_script::count_colour(shown_cell, shown_cell.bounds(), XY::kFreeShade);
            factors.click(plat::IDOK);
        });
        shell_script::click_widget(user, ND::IDC_STAGE_FACTORS);
        user.click(plat::IDOK);
    });
    shell_script::command(*host_, QV_CMD_SET_DISPLACEMENT);
    // The count alone is not enough: it rises while the dialog is still open. The mode leaves Idle
    // once the pick has started, and only then may the mouse be used in the view.
    check(pump_until([&] { return shown == 1 && mode() != Mode::Idle; }, 5000),
          "Set Displacement shows its dialog, then the pick runs");
    std::fprintf(stderr, "factors dialog %d, greyed pixels %d, mode %d\n", factors_shown, grey, int(mode()));
    check(factors_shown == 1 && grey > 20, "Stage Factors shows the free row greyed");
    const int had = steps();
    // The window passes both ends of the bottom by 10, so the corner nodes are well inside it.
    drag(at(-10, -10), at(110, 8));
    enter();
    check(wait_for_idle(), "Enter ends the pick");
    std::fprintf(stderr, "undo list heads with: %s\n", last_step().c_str());
    check(steps() == had + 1, "one undo step");
    const int ink_after = shell_script::ink(bottom);
    std::fprintf(stderr, "ink along the bottom: %d -> %d\n", ink_before, ink_after);
    check(ink_after > ink_before + 50, "the displacement symbols show along the bottom");

    const fs::path saved = scratch / "displaced.fea";
    save_as(saved);
    const std::string text = file_text(saved);
    const std::string first = block(stage_block(text, 1), "restraints");
    const std::string second = block(stage_block(text, 2), "restraints");
    const std::string third = block(stage_block(text, 3), "restraints");
    // How many nodes the mesher puts on the bottom is not known beforehand. The count found in
    // stage 1 becomes the measure, and stages 2 and 3 must show just as many rows, as 0.001 and as
    // free.
    const int nodes = count_of(first, "tx: 0.002");
    std::fprintf(stderr, "restraint rows: %d with tx 0.002, %d with tx 0.001, %d with tx free\n", nodes,
                 count_of(second, "tx: 0.001"), count_of(third, "tx: free"));
    check(nodes > 2, "stage 1 restrains the bottom's nodes by 0.002 in x");
    check(count_of(second, "tx: 0.001") == nodes, "stage 2 by 0.001");
    check(count_of(third, "tx: free") == nodes, "stage 3 frees them");
}

void DisplacementsApp::reset_displacements() {
    std::fprintf(stderr, "-- Reset All Displacements\n");
    cancel_changes_nothing(QV_CMD_RESET_DISPLACEMENTS, "Reset All Displacements");
    // A stage beyond the model's: refused in the grid, nothing committed.
    int shown = 0;
    const int had = steps();
    // The box looked at below is the first one in the list, so messages of earlier parts have to
    // go first.
    boxes_.clear();
    plat::set_wx_dialog_script([&](plat::WxDialogUser& user) {
        ++shown;
        CGridCtrl& grid = dynamic_cast<RD&>(user.dialog()).grid();
        shell_script::click_widget(user, RD::IDC_RESET);
        type_cell(user, grid, RD::IDC_GRID, 1, 0, "5");
        user.click(plat::IDOK);
        // The refused OK leaves the dialog open, so the script still has to cancel it, or the
        // command would not return.
        wait_for_frames();
        user.click(plat::IDCANCEL);
    });
    shell_script::command(*host_, QV_CMD_RESET_DISPLACEMENTS);
    pump_until([&] { return shown == 1; }, 3000);
    const bool range = !boxes_.boxes().empty() &&
                       boxes_.boxes()[0].text.rfind("Incorrect stage number in row 1\nMake sure", 0) == 0;
    check(range && steps() == had, "a stage of 5 in three: the range message, nothing committed");

    // Both scripts count in the same variable, so it starts again from 0. The step count taken
    // before the refused try still holds, as that try committed nothing.
    shown = 0;
    plat::set_wx_dialog_script([&](plat::WxDialogUser& user) {
        ++shown;
        CGridCtrl& grid = dynamic_cast<RD&>(user.dialog()).grid();
        shell_script::click_widget(user, RD::IDC_RESET);
        shell_script::click_widget(user, RD::IDC_ADD);
        // Row 1 keeps the stage the dialog put there, and the added row 2 takes stage 3; together
        // they must give "number: 2" with stages 1 and 3 in the file.
        type_cell(user, grid, RD::IDC_GRID, 2, 0, "3");
        user.click(plat::IDOK);
    });
    shell_script::command(*host_, QV_CMD_RESET_DISPLACEMENTS);
    // The script raises its count before it presses OK, so the wait also asks for the new undo
    // step; otherwise the check could run ahead of the commit.
    pump_until([&] { return shown == 1 && steps() > had; }, 3000);
    std::fprintf(stderr, "undo list heads with: %s\n", last_step().c_str());
    check(steps() == had + 1 && last_step() == "Reset Displacements", "one step \"Reset Displacements\"");
    const fs::path saved = scratch / "reset.fea";
    save_as(saved);
    const std::string control = block(file_text(saved), "displacement control");
    std::fprintf(stderr, "displacement control:%s\n", control.c_str());
    check(control.find("  number: 2") != std::string::npos && control.find("    stage: 1") != std::string::npos &&
              control.find("    stage: 3") != std::string::npos,
          "the file resets after stages 1 and 3");
}

void DisplacementsApp::add_springs() {
    std::fprintf(stderr, "-- Add Spring on stage 2\n");
    auto* window = dynamic_cast<CChildFrame*>(view_->GetParentFrame());
    view_->SetFocus();
    pump_pending();
    press_key(plat::VK_NEXT);
    // GetStage() counts from 0, so 1 stands for the stage the user calls 2. The rest of this part
    // relies on it, as the dialog is expected to propose that stage.
    check(pump_until([&] { return window && window->GetStage() == 1; }, 2000), "Page Down shows stage 2");
    cancel_changes_nothing(QV_CMD_ADD_SPRING, "Add Nodal Spring");
    // The base for both outcomes: the refused dialog must leave this number as it is, and the pick
    // must raise it by 2.
    const int springs = doc_->GetStageMesh()->GetSpringCount();

    // A stiffness of 0: refused, nothing added.
    int shown = 0;
    boxes_.clear();
    plat::set_wx_dialog_script([&](plat::WxDialogUser& user) {
        ++shown;
        user.type(SD::IDC_KX, "0");
        user.click(plat::IDOK);
        wait_for_frames();
        user.click(plat::IDCANCEL);
    });
    shell_script::command(*host_, QV_CMD_ADD_SPRING);
    pump_until([&] { return shown == 1; }, 3000);
    press_key(plat::VK_ESCAPE);
    wait_for_idle();
    check(!boxes_.boxes().empty() && boxes_.boxes()[0].text.rfind("Spring Stiffness", 0) == 0 &&
              doc_->GetStageMesh()->GetSpringCount() == springs,
          "a stiffness of 0: the range message of Spring Stiffness, nothing added");

    shown = 0;
    std::string install;
    plat::set_wx_dialog_script([&](plat::WxDialogUser& user) {
        ++shown;
        // Read before anything is typed, so it is the dialog's own proposal; the check waits until
        // the dialog is gone.
        install = user.widget_text(SD::IDC_INSTALL);
        user.type(SD::IDC_KX, "1000");
        user.type(SD::IDC_KY, "2000");
        user.type(SD::IDC_FX, "-5");
        shell_script::click_widget(user, SD::IDC_REMOVE);
        user.type(SD::IDC_REMOVE_STAGE, "3");
        user.click(plat::IDOK);
    });
    shell_script::command(*host_, QV_CMD_ADD_SPRING);
    check(pump_until([&] { return shown == 1 && mode() == Mode::AddSpring; }, 3000), "Add Spring picks nodes");
    std::fprintf(stderr, "proposed install stage: %s\n", install.c_str());
    check(install == "2", "the dialog proposes the view's stage");
    const int had = steps();
    // The two lower corners of the box. Corners of a boundary are nodes of its mesh, so these
    // places have one whatever the mesher does in between.
    click_at(at(0, 0));
    click_at(at(100, 0));
    enter();
    check(wait_for_idle(), "Enter ends the pick");
    const int added = doc_->GetStageMesh()->GetSpringCount() - springs;
    std::fprintf(stderr, "springs added: %d; undo list heads with: %s\n", added, last_step().c_str());
    check(added == 2 && steps() == had + 1, "two springs as one undo step");
    const fs::path saved = scratch / "springs.fea";
    save_as(saved);
    const std::string text = file_text(saved);
    const std::string second = block(stage_block(text, 2), "springs");
    std::fprintf(stderr, "stage 2 springs:%s\n", second.c_str());
    // Fy was not typed, so its 0 is what the dialog offers. The search text must match the file's
    // row exactly, including the two spaces before Fx.
    check(count_of(second, "Kx: 1000 Ky: 2000  Fx: -5 Fy: 0") == 2, "stage 2 installs both springs");
    check(block(stage_block(text, 1), "springs").find("Kx: 1000") == std::string::npos, "stage 1 has none");
    // Their element numbers lead their rows; stage 3 deletes them.
    const std::string deleted = block(stage_block(text, 3), "delete");
    int removed = 0;
    // Each match of " nodes:" is traced back to the start of its line, and the text between is the
    // element's number. A row "341 nodes: ..." gives "341", and the delete block of stage 3 must
    // then hold "element: 341". The step of 7 is the length of " nodes:".
    for (std::size_t at = 0; (at = second.find(" nodes:", at)) != std::string::npos; at += 7) {
        const std::size_t from = second.rfind('\n', at) == std::string::npos ? 0 : second.rfind('\n', at) + 1;
        removed += deleted.find("element: " + second.substr(from, at - from)) != std::string::npos;
    }
    std::fprintf(stderr, "stage 3 delete:%s\n", deleted.c_str());
    check(removed == 2, "stage 3 deletes both");
    // Back to the first stage, numbered 0 here, so that the bolts are not stretched in the view of
    // stage 2.
    window->SetStage(0);
    pump_pending();
}

void DisplacementsApp::stretch_a_bolt() {
    std::fprintf(stderr, "-- Stretch Bolts\n");
    // Searches the entities anew on each call, so no pointer to a bolt is held across an edit.
    // Only x is compared: the wanted bolt starts at x 50, the other at x 40.
    const auto long_bolt = [this]() -> CSupport_Bolts* {
        for (CEntity* e : doc_->get_entity_manager().entities())
            if (auto* bolt = dynamic_cast<CSupport_Bolts*>(e))
                if (std::abs(bolt->get_vertex_point(0).x - at(50, 0).x) < 1e-6) return bolt;
        return nullptr;
    };
    // The straight distance from the first vertex to the last. A missing bolt gives 0, which fails
    // the checks for 4 and 6 instead of using a null pointer.
    const auto length = [&] {
        CSupport_Bolts* bolt = long_bolt();
        if (!bolt || bolt->get_vertex_count() < 2) return 0.0;
        const DPoint a = bolt->get_vertex_point(0), b = bolt->get_vertex_point(bolt->get_vertex_count() - 1);
        return std::hypot(a.x - b.x, a.y - b.y);
    };
    check(std::abs(length() - 4.0) < 1e-9, "the bolt down from the floor is 4 long");
    // Both ends of that bolt in a window, then Enter asks for the length.
    const auto pick_both_ends = [this] {
        check(pump_until([&] { return mode() == Mode::StretchBolts; }, 3000), "Stretch Bolts picks bolt ends");
        // The window runs from x 47 to 53 and y 34 to 42, so it holds both ends, at y 40 and 36,
        // and stays clear of the other bolt, which ends at x 40.
        drag(at(47, 34), at(53, 42));
        enter();
    };
    cancel_changes_nothing(QV_CMD_STRETCH_BOLTS, "Stretch Bolts", pick_both_ends);
    // Reaches from y 33 to 43, which has room for the bolt before, from 36 to 40, and after, from
    // 35 to 41. The same rectangle can thus serve both ink counts.
    const plat::Rect along = box(at(48, 33), at(52, 43));

    // A stretch of 0: the not-zero message, nothing moved.
    int shown = 0;
    boxes_.clear();
    const int had = steps();
    plat::set_wx_dialog_script([&](plat::WxDialogUser& user) {
        ++shown;
        user.type(BD::IDC_LENGTH, "0");
        user.click(plat::IDOK);
        wait_for_frames();
        user.click(plat::IDCANCEL);
    });
    shell_script::command(*host_, QV_CMD_STRETCH_BOLTS);
    pick_both_ends();
    pump_until([&] { return shown == 1; }, 3000);
    press_key(plat::VK_ESCAPE);
    wait_for_idle();
    check(shown == 1 && !boxes_.boxes().empty() && boxes_.boxes()[0].text.rfind("Stretch length", 0) == 0 &&
              std::abs(length() - 4.0) < 1e-9 && steps() == had,
          "a stretch of 0: the not-zero message, nothing moved");

    const int ink_before = shell_script::ink(along);
    const fs::path before = scratch / "unstretched.fea";
    save_as(before);
    shown = 0;
    plat::set_wx_dialog_script([&](plat::WxDialogUser& user) {
        ++shown;
        user.type(BD::IDC_LENGTH, "1");
        user.click(plat::IDOK);
    });
    shell_script::command(*host_, QV_CMD_STRETCH_BOLTS);
    pick_both_ends();
    // The dialog is counted while it is still open, and the command returns to Idle after it has
    // closed. The length may only be read after the second of these.
    check(pump_until([&] { return shown == 1; }, 3000) && wait_for_idle(), "Enter asks for the length, then ends");
    std::fprintf(stderr, "bolt length %.9g; undo list heads with: %s\n", length(), last_step().c_str());
    // Each end moves outwards along the bolt: the top from 40 to 41, the bottom from 36 to 35, so
    // 4 + 1 + 1 = 6.
    check(std::abs(length() - 6.0) < 1e-9, "both ends moved by 1: the bolt is 6 long");
    check(steps() == had + 1 && last_step() == "Stretch Bolts", "one step \"Stretch Bolts\"");
    const int ink_after = shell_script::ink(along);
    std::fprintf(stderr, "ink along the bolt: %d -> %d\n", ink_before, ink_after);
    check(ink_after > ink_before, "the longer bolt shows");
    const fs::path saved = scratch / "stretched.fea";
    save_as(saved);
    // The bolt's span along the pit's axis in the stage's bolt rows.
    const auto span = [](const std::string& text) {
        const std::string rows = block(text, "anchored bolts");
        // Starting values beyond every coordinate, so the first match replaces both. With no match
        // the result is a huge negative number, which fails the checks.
        double low = 1e300, high = -1e300;
        for (std::size_t at = rows.find("x: 500050 y: "); at != std::string::npos;
             at = rows.find("x: 500050 y: ", at + 1)) {
            // 13 is the length of the text searched for, so the number starts right behind it;
            // strtod() stops by itself at the first character that is not part of it.
            const double y = std::strtod(rows.c_str() + at + 13, nullptr);
            low = std::min(low, y);
            high = std::max(high, y);
        }
        return high - low;
    };
    const double was = span(file_text(before)), now = span(file_text(saved));
    std::fprintf(stderr, "the bolt's span in the file: %.6f -> %.6f\n", was, now);
    // Wider than the tolerance used in memory, because these values have been through the file's
    // text.
    check(std::abs(was - 4.0) < 0.01 && std::abs(now - 6.0) < 0.01, "the saved bolt block holds the moved ends");
}

}  // namespace

// The model is made by MakeModel in one run and opened by the app in another, so what play() sees
// has been through the saved file.
int main(int argc, char** argv) {
    return shell_script::made_then_opened(argc, argv, "displacements", scratch, model_file, "displacements.fea",
                                          MakeModel, [](const plat::RegistryStore& store) {
                                              return std::make_unique<DisplacementsApp>(&store);
                                          });
}
