// Field Stress and Load Split on the display, as main() composes the
// program, on a meshed model of three stages opened from the command line.
// Field Stress from the Loading menu: Gravity chosen, its values typed by
// the keys, OK: one undo step, the ground-elevation line and the changed
// stress symbol on the view, the materials' loading with body force, the
// saved file's field stress and gravity stress rows; sigma 3 above sigma 1
// in Constant refused. Load Split: the three factors typed into the grid,
// the second material's own split with "Add" chosen from its drop-down, OK:
// one undo step and the saved lines. A ground surface of 512345.678 saved
// and reopened shows as typed. Cancel in each changes nothing.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/product_app.h"
#include "app/product_resources.h"
#include "app/quarvel_doc.h"
#include "program/tests/display/shell_script.h"
#include "framework/cad/view/view_cad.h"
#include "framework/entities/view_mapper.h"
#include "model/objects/settings/field_stress_painter.h"
#include "model/objects/settings/project_settings.h"
#include "plat/frame_host.h"
#include "platform/testing/display_checks.h"
#include "ui/analysis/field_stress_dialog.h"
#include "ui/analysis/load_split_dialog.h"

namespace fs = std::filesystem;

namespace {

using plat::fake::check;
using namespace plat::wx;
using F = CFieldStressDialog;
using L = CLoadSplitDialog;

// main() hands both paths to made_then_opened, and the FieldStressApp constructor reads them for
// the scratch folder and the command line. They must hold their final values before the factory
// lambda in main() builds the app.
fs::path scratch;
fs::path model_file;

// Two regions meshed at the origin, three stages; the second material's
// second stage initializes its stresses, until the user says otherwise.
void MakeModel(CQuarvelDoc& doc) {
    shell_script::MakeMeshedRegions(doc, {0.0, 0.0});
    CProjectSettings& settings = *doc.GetSettings();
    settings.analysis().SetNumStages(3);
    // Both indices count from 0, so this is material 2, stage 2. Starting from kInitialize makes
    // the later choice of "Add" in load_split() a real change: with kAdd here, that check would
    // pass even if the drop-down did nothing.
    settings.model_data().materials.at(1).load_split[1].behaviour = CMaterialLoadSplit::kInitialize;
    doc.SetModifiedFlag();
}

// Binary mode keeps the "\r\n" line ends that section_line() and the stress row search look for. A
// file that can't be opened reads as an empty string, so the checks on its text fail rather than
// the program.
std::string file_text(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The line after a section's title line ("name:"), without its line end.
std::string section_line(const std::string& text, const std::string& name) {
    // The leading "\n" and the trailing ":\r\n" make the name match a whole line, so "load split"
    // is not found inside a longer title. A title on the very first line of the text is not found
    // either.
    const std::string title = "\n" + name + ":\r\n";
    const std::size_t at = text.find(title);
    if (at == std::string::npos) return std::string();
    const std::size_t from = at + title.size();
    // With no line end after the section, find gives npos and the count stays huge, so substr
    // returns the rest of the text. A missing section and an empty line both come back as an empty
    // string.
    return text.substr(from, text.find("\r\n", from) - from);
}

std::vector<std::string> words(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> out;
    for (std::string w; in >> w;) out.push_back(w);
    return out;
}

class FieldStressApp : public shell_script::RecordedApp {
public:
    explicit FieldStressApp(const plat::RegistryStore* store) : RecordedApp(store, scratch) {
        set_command_line({model_file.string()});
    }

private:
    void play() override;
    void gravity_field_stress();
    void sigma_three_above_sigma_one_refused();
    void load_split();
    void real_world_ground_surface();

    // Dereferences doc_ unchecked. It holds because play() and real_world_ground_surface() return
    // as soon as they find no document.
    CProjectSettings& settings() const { return *doc_->GetSettings(); }
    // The tests take this count before a command and compare afterwards: start + 1 means exactly
    // one undo step was added, start means none.
    int steps() const { return doc_->get_undo_manager().entry_count(); }
    // The newest entry is at steps() - 1. An empty undo list gives an empty name, so index -1 is
    // not asked for.
    std::string last_step() const {
        return steps() ? doc_->get_undo_manager().entry(steps() - 1).action_name : std::string();
    }
    plat::Rect view_rect() const { return shell_script::screen_rect(*view_); }
    // A real click in a control of the dialog, at a point of its own client area.
    static void click_in(plat::WxDialogUser& user, int id, plat::Point at) {
        // The control's rectangle is turned into screen coordinates first, as the click is made on
        // the screen. For a control whose client area starts at (200, 300), the point (10, 5) is
        // clicked at (210, 305).
        const plat::Rect r = shell_script::client_on_screen(user, user.widget_rect(id));
        shell_script::click({r.left + at.x, r.top + at.y});
        wait_for_frames();
    }
    // An edit's text replaced by the keys.
    static void type_into(plat::WxDialogUser& user, int id, const std::string& text) {
        const plat::Rect r = user.widget_rect(id);
        click_in(user, id, {r.width() / 2, r.height() / 2});
        // Ctrl+A selects what the edit already holds, so the typed text replaces it; without it
        // the keys would be added to the old value. The click before it gives the edit the focus,
        // and reading the text back catches lost keys.
        press_key('A', plat::AccelEntry::FCONTROL);
        type_text(text);
        wait_for_frames();
        check(user.widget_text(id) == text, ("the edit reads " + text).c_str());
    }
    // A factor typed into the grid's factor cell with the focus, Return, and
    // the focus on to the next stage.
    static void type_factor(const char* text) {
        type_text(text);
        press_key(plat::VK_RETURN);
        press_key(plat::VK_RIGHT);
        wait_for_frames();
    }
    void save_as(const fs::path& path) {
        // The answer is queued before the command, since the file dialog asks for it while the
        // command runs.
        dialogs_.answer_files({path});
        shell_script::command(*host_, plat::ID_FILE_SAVE_AS);
        // The file can exist before the save is finished, so the wait also needs the document's
        // modified flag to clear. Later checks that nothing was modified start from this clean
        // state.
        pump_until([&] { return fs::exists(path) && !doc_->IsModified(); }, 5000);
        check(fs::exists(path) && doc_->GetPathName() == path, "Save As saves the model");
    }

    // Both pointers are borrowed, not owned. They are set in play() and again after the document
    // is closed and reopened; between the close and the reopening they must not be used.
    GKT_ViewCAD* view_ = nullptr;
    CQuarvelDoc* doc_ = nullptr;
};

void FieldStressApp::play() {
    view_ = wait_for_new_view(nullptr);
    doc_ = view_ ? dynamic_cast<CQuarvelDoc*>(view_->GetDocument()) : nullptr;
    check(doc_ != nullptr && doc_->GetStageMesh() != nullptr, "the meshed model opened from the command line shows");
    if (!doc_) return close_all();
    check(settings().analysis().GetStageCount() == 3, "with three stages");
    // Up to 125 m: the model's ground surface at 100 lies in the view.
    shell_script::show_world(*view_, -20, 125, 140, 150);
    // The order matters, as each part builds on the model the one before left. The refused
    // Constant field must leave the gravity field in place, and the last part looks for the second
    // material's split that load_split() set.
    gravity_field_stress();
    sigma_three_above_sigma_one_refused();
    load_split();
    real_world_ground_surface();
    close_all();
}

void FieldStressApp::gravity_field_stress() {
    std::fprintf(stderr, "-- Field Stress: gravity\n");
    const MenuItemState item = open_menu_item(*host_, QV_CMD_FIELD_STRESS);
    close_menu(*host_);
    check(item.found && item.label == "Field &Stress..." && item.enabled, "Field Stress is in the menu, enabled");
    std::vector<CMaterialProperties>& materials = settings().model_data().materials;
    // Counted before the dialog opens, so that a count of 0 after OK proves a change. Without such
    // materials at the start, the later check would pass for nothing.
    int field_stress_only = 0;
    for (const CMaterialProperties& m : materials)
        field_stress_only += m.initial_loading == CMaterialProperties::kLoadingFieldStress;
    check(field_stress_only > 0, "the fixture's materials load with the field stress only");
    const plat::Rect view = view_rect();
    // Taken before the dialog changes the model, over the same screen rectangle as the later
    // picture, so the two can be compared pixel by pixel.
    const plat::Image before = shell_script::settled_screen(view);
    const int start = steps();
    int shown = 0;
    bool gravity_labels = false;
    // The script is set before the command, because it acts while the dialog is open. It writes to
    // this function's locals by reference, so the wait for the undo step below must end before
    // they go out of scope.
    plat::set_wx_dialog_script([&](plat::WxDialogUser& user) {
        ++shown;
        check(user.select(F::IDC_TYPE, CLoadingSettings::kGravityFieldStress), "Gravity chosen from the list");
        // The choice of type changes what the rows mean, so the labels are read and the values
        // typed after the dialog has caught up. The same first edit takes sigma 1 in the Constant
        // test.
        wait_for_frames();
        gravity_labels = user.widget_text(F::kLabels[0]) == "Ground Surface Elevation (m):";
        type_into(user, F::kEdits[0], "100");
        type_into(user, F::kEdits[1], "0.027");
        type_into(user, F::kEdits[2], "1.5");
        type_into(user, F::kEdits[3], "1.5");
        user.click(plat::IDOK);
    });
    shell_script::command(*host_, QV_CMD_FIELD_STRESS);
    check(pump_until([&] { return shown == 1 && steps() == start + 1; }, 8000), "OK records the field stress");
    check(gravity_labels, "the rows are the gravity field's");
    check(last_step() == "Define field stress parameters", "as one step \"Define field stress parameters\"");
    const CLoadingSettings& loading = settings().loading();
    check(loading.field_stress_type == CLoadingSettings::kGravityFieldStress &&
              loading.gravity.ground_elevation == 100 && loading.gravity.unit_weight == 0.027 && loading.gravity.ratio_in_plane == 1.5 &&
              loading.gravity.ratio_out_of_plane == 1.5,
          "the gravity field's values are the typed ones");
    int still_field_stress_only = 0;
    for (const CMaterialProperties& m : materials)
        still_field_stress_only += m.initial_loading == CMaterialProperties::kLoadingFieldStress;
    check(still_field_stress_only == 0, "materials loaded by the field stress alone now have the body force too");

    // The ground line across the view at 100 m, and the symbol redrawn.
    view_->Invalidate(false);
    const plat::Image after = shell_script::settled_screen(view);
    // The row is counted from the top of the view, as in the captured picture. It lies inside the
    // picture because play() shows the world up to 125 m.
    const int ground_y = view_->get_mapper()->world_to_device(DPoint{0.0, 100.0}).y;
    int line = 0;
    // A band of five rows, two either side of the computed one, allows for rounding and line
    // width. The changed pixels of all five are added up: in a view 800 pixels wide, more than 200
    // must differ.
    for (int y = ground_y - 2; y <= ground_y + 2; ++y)
        for (int x = 0; x < after.width(); ++x) line += before.pixel(x, y) != after.pixel(x, y);
    plat::Rect symbol = doc_->GetStressBlock()->GetStressRect(96, 96, view.width(), {0, 0});
    // The symbol's rectangle is widened by 20 pixels on each side, so that parts drawn just
    // outside it are counted too.
    symbol = {symbol.left - 20, symbol.top - 20, symbol.right + 20, symbol.bottom + 20};
    int redrawn = 0;
    for (int y = symbol.top; y < symbol.bottom; ++y)
        for (int x = symbol.left; x < symbol.right; ++x) redrawn += before.pixel(x, y) != after.pixel(x, y);
    std::fprintf(stderr, "ground line at %d: %d pixels changed; the symbol: %d\n", ground_y, line, redrawn);
    check(line > view.width() / 4, "the ground-elevation line is drawn across the view");
    check(redrawn > 20, "the stress symbol is drawn for the gravity field");

    const fs::path saved = scratch / "gravity.fea";
    save_as(saved);
    const std::string text = file_text(saved);
    const std::vector<std::string> field = words(section_line(text, "field stress"));
    std::fprintf(stderr, "field stress: %s\n", section_line(text, "field stress").c_str());
    // The four typed values stand at indices 5 to 8 in the order of the edits, after the type at
    // index 0. The exact count of 16 words guards these positions.
    check(field.size() == 16 && field[0] == "1" && field[5] == "100" && field[6] == "0.027" && field[7] == "1.5" &&
              field[8] == "1.5",
          "the saved field stress is the gravity field typed");
    // Cutting the text at stage 2 keeps the search for the title within stage 1. If the marker is
    // missing, find gives npos and the whole text is kept.
    const std::string first_stage = text.substr(0, text.find("#stage 2 data"));
    const std::string title = "\r\nstresses:\r\n";
    const std::size_t rows = first_stage.find(title);
    // When the title is not found this sum wraps round to a meaningless offset. It is not used
    // then, as the next statement tests rows first.
    const std::size_t from = rows + title.size();
    const std::string row =
        rows == std::string::npos ? std::string() : first_stage.substr(from, first_stage.find("\r\n", from) - from);
    std::fprintf(stderr, "stage 1's first stress row: %s\n", row.c_str());
    // The blanks around each value make the match exact: " syy: 0 " does not match " syy: 0.5 ".
    // The first condition also rules out an empty row, which would pass the second by itself.
    check(row.find(" Kx: 1.5 Kz: 1.5 ") != std::string::npos && row.find(" syy: 0 ") == std::string::npos,
          "stage 1's stress rows are gravity stresses");
}

void FieldStressApp::sigma_three_above_sigma_one_refused() {
    std::fprintf(stderr, "-- Field Stress: sigma 3 above sigma 1\n");
    const int start = steps();
    // Emptied first, so that the last recorded box can only come from this dialog.
    boxes_.clear();
    bool still_open = false;
    plat::set_wx_dialog_script([&](plat::WxDialogUser& user) {
        user.select(F::IDC_TYPE, CLoadingSettings::kConstantFieldStress);
        wait_for_frames();
        type_into(user, F::kEdits[0], "1");
        type_into(user, F::kEdits[1], "5");
        user.click(plat::IDOK);
        wait_for_frames();
        // Reading the edit after OK shows that the refusal left the dialog up with its values.
        // Cancel must follow, or the dialog would stay open.
        still_open = user.widget_text(F::kEdits[1]) == "5";
        user.click(plat::IDCANCEL);
    });
    shell_script::command(*host_, QV_CMD_FIELD_STRESS);
    // No undo step is expected here, so there is no condition to wait for and the pending messages
    // are simply run.
    pump_pending();
    check(!boxes_.boxes().empty() && boxes_.boxes().back().text == F::kSigmaMessage,
          "the message says sigma 1 must not be less than sigma 3");
    check(still_open, "the dialog stays open with the typed values");
    // The type is still the gravity field committed by the part before, and the modified flag is
    // clear because that part ended with a save.
    check(steps() == start && settings().loading().field_stress_type == CLoadingSettings::kGravityFieldStress &&
              !doc_->IsModified(),
          "Cancel then commits nothing");
}

void FieldStressApp::load_split() {
    std::fprintf(stderr, "-- Load Split\n");
    const MenuItemState item = open_menu_item(*host_, QV_CMD_LOAD_SPLIT);
    close_menu(*host_);
    check(item.found && item.label == "L&oad Split..." && item.enabled, "Load Split is enabled with three stages");
    const int start = steps();
    int shown = 0;
    plat::set_wx_dialog_script([&](plat::WxDialogUser& user) {
        ++shown;
        check(user.click(L::IDC_ENABLE), "Enable Load Split ticked");
        // The third stage's factor, then the first's, by the keys.
        const plat::Rect split = user.widget_rect(L::IDC_SPLIT_GRID);
        // The point is measured from the grid's right edge to land in the last stage's column. Two
        // moves left reach the first stage only because the model has three stages.
        click_in(user, L::IDC_SPLIT_GRID, {split.width() - 12, 50});
        press_key(plat::VK_LEFT);
        press_key(plat::VK_LEFT);
        // Each call ends one cell further right, so 0.5, 0.3 and 0.2 go to stages 1, 2 and 3 in
        // turn.
        for (const char* factor : {"0.5", "0.3", "0.2"}) type_factor(factor);
        // No material has a split of its own: the part opens by its button.
        const int closed = user.window_client_size().cy;
        check(user.click(L::IDC_ADVANCED), "Advanced  >> pressed");
        wait_for_frames();
        std::fprintf(stderr, "the dialog's height: %d, then %d\n", closed, user.window_client_size().cy);
        check(user.window_client_size().cy > closed + 100, "the dialog grows by its advanced part");
        check(user.select(L::IDC_TABS, 1), "the second material's tab");
        check(user.click(L::IDC_CUSTOM), "Custom Load Split ticked");
        const plat::Rect custom = user.widget_rect(L::IDC_CUSTOM_GRID);
        // The click lands in stage 3's column; Up and Left then lead to the behaviour cell of
        // stage 2, which the check below reads at row kBehaviourRow, column 2.
        click_in(user, L::IDC_CUSTOM_GRID, {custom.width() - 12, 50});
        press_key(plat::VK_UP);
        press_key(plat::VK_LEFT);
        // Return drops the cell's list ("Initialize", "Add"), which holds the
        // loop until a real click on its second row chooses "Add".
        shell_script::click_row_of_next_list(1, 2);
        press_key(plat::VK_RETURN);
        wait_for_frames();
        check(static_cast<L&>(user.dialog()).custom_grid().GetItemText(L::kBehaviourRow, 2) == "Add",
              "Add chosen in stage 2's drop-down");
        wait_for_frames();
        user.click(plat::IDOK);
    });
    shell_script::command(*host_, QV_CMD_LOAD_SPLIT);
    check(pump_until([&] { return shown == 1 && steps() == start + 1; }, 8000), "OK records the load split");
    check(last_step() == "Define load split", "as one step \"Define load split\"");
    const CMaterialProperties& second = settings().model_data().materials.at(1);
    check(second.load_split_on == 1 && second.load_split[1].behaviour == CMaterialLoadSplit::kAdd,
          "the second material has its own split, adding in stage 2");

    const fs::path saved = scratch / "split.fea";
    save_as(saved);
    const std::string text = file_text(saved);
    std::fprintf(stderr, "load split:%s\n", section_line(text, "load split").c_str());
    // The whole line is compared, including the blank before the first factor, so both the order
    // of the stages and the written form are checked.
    check(section_line(text, "load split") == " 0.5 0.3 0.2", "the saved load split is \" 0.5 0.3 0.2\"");
    const std::vector<std::string> field = words(section_line(text, "field stress"));
    check(field.size() == 16 && field[13] == "1", "and the field stress line says the load split is on");

    // Cancel after typing leaves the model and the file alone.
    const std::string kept = text;
    plat::set_wx_dialog_script([&](plat::WxDialogUser& user) {
        const plat::Rect split = user.widget_rect(L::IDC_SPLIT_GRID);
        // The click leaves the focus on stage 3, so 0.9 goes over the committed 0.2. The check
        // after Cancel therefore reads factor index 2, and the tick taken off by the next click
        // must still be on in the model.
        click_in(user, L::IDC_SPLIT_GRID, {split.width() - 12, 50});
        type_factor("0.9");
        user.click(L::IDC_ENABLE);
        user.click(plat::IDCANCEL);
    });
    shell_script::command(*host_, QV_CMD_LOAD_SPLIT);
    pump_pending();
    check(steps() == start + 1 && settings().loading().IsLoadSplit() &&
              settings().loading().GetLoadSplitFactor(2) == 0.2 && !doc_->IsModified() && file_text(saved) == kept,
          "Cancel in Load Split changes nothing");
}

void FieldStressApp::real_world_ground_surface() {
    std::fprintf(stderr, "-- a ground surface far from the origin, saved and reopened\n");
    plat::set_wx_dialog_script([&](plat::WxDialogUser& user) {
        // No type is chosen here: the dialog opens on the gravity field committed earlier, so the
        // first edit is already the ground surface elevation.
        type_into(user, F::kEdits[0], "512345.678");
        user.click(plat::IDOK);
    });
    shell_script::command(*host_, QV_CMD_FIELD_STRESS);
    pump_pending();
    // Exact equality is meant. Kept in single precision, the value would become 512345.6875 and
    // fail here.
    check(settings().loading().gravity.ground_elevation == 512345.678, "the typed elevation is kept to every digit");
    const fs::path saved = scratch / "real world.fea";
    save_as(saved);
    shell_script::command(*host_, plat::ID_FILE_CLOSE);
    // The old document must be gone before the file is opened, so that what is checked next was
    // read from the file and not left over in memory.
    pump_until([&] { return shell_script::DocumentCount(*this) == 0; }, 3000);
    dialogs_.answer_files({saved});
    shell_script::command(*host_, plat::ID_FILE_OPEN);
    // Both pointers are replaced, as the old ones belonged to the closed document.
    view_ = wait_for_new_view(nullptr);
    doc_ = view_ ? dynamic_cast<CQuarvelDoc*>(view_->GetDocument()) : nullptr;
    check(doc_ != nullptr && doc_->GetPathName() == saved, "the saved model opens again");
    if (!doc_) return;
    const CMaterialProperties& second = settings().model_data().materials.at(1);
    check(second.load_split_on == 1 && second.load_split[1].behaviour == CMaterialLoadSplit::kAdd,
          "the second material's own split came back from the file");
    const std::string kept = file_text(saved);
    const int start = steps();
    std::string shown;
    plat::set_wx_dialog_script([&](plat::WxDialogUser& user) {
        // Read before anything is typed, so it is the text the dialog made from the loaded number.
        // A rounded or exponent form would differ from the typed one.
        shown = user.widget_text(F::kEdits[0]);
        // Typed while the gravity rows still show, then the type is switched, so Cancel has both
        // an edited value and a changed type to drop. The unit weight must still be 0.027
        // afterwards, not 0.02.
        type_into(user, F::kEdits[1], "0.02");
        user.select(F::IDC_TYPE, CLoadingSettings::kConstantFieldStress);
        user.click(plat::IDCANCEL);
    });
    shell_script::command(*host_, QV_CMD_FIELD_STRESS);
    pump_pending();
    std::fprintf(stderr, "the reopened dialog shows %s\n", shown.c_str());
    check(shown == "512345.678", "Field Stress shows the ground surface as typed");
    check(steps() == start && settings().loading().gravity.unit_weight == 0.027 && !doc_->IsModified() &&
              file_text(saved) == kept,
          "Cancel in Field Stress changes nothing");
}

}  // namespace

int main(int argc, char** argv) {
    return shell_script::made_then_opened(argc, argv, "field stress", scratch, model_file, "field stress.fea",
                                          MakeModel, [](const plat::RegistryStore& store) {
                                              return std::make_unique<FieldStressApp>(&store);
                                          });
}
