// The hydraulic property dialog on the display, as main() composes the
// program, on a model far from the origin with piezometric lines 1 and 2,
// three stages and two regions, opened from the command line: Define
// Hydraulic from the Properties menu; on the first material line 1 chosen
// and Hu typed by keys; on the second staging ticked, a stage added and
// line 2 chosen in its drop-down cell; OK. The document holds it as one
// undo step, which Ctrl+Z takes back. A run ended with Cancel changes
// nothing; with a grid method the line, Hu and staging controls are off.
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
#include "model/objects/groundwater/piezometric_line.h"
#include "model/objects/settings/project_settings.h"
#include "plat/frame_host.h"
#include "plat/ui_thread.h"
#include "platform/testing/display_checks.h"
#include "ui/properties/hydraulic_properties_dialog.h"

namespace fs = std::filesystem;

namespace {

using plat::fake::check;
using namespace plat::wx;
using namespace property_display;
using D = CHydraulicPropertiesDialog;

// Runs three scenes on one open model, one after another, from play(). Each scene installs a
// script that will work the dialog, sends the menu command that opens it, and pumps the event loop
// until the script has counted itself as shown. The scenes share the document's live material
// list, so they compare it with copies taken beforehand. The first scene undoes its own edit and
// the second cancels, which lets the next one start from the original materials.
fs::path scratch;
fs::path model_file;

// Adds one horizontal line at height y, from x = -10 to x = 110 before at() moves the points to
// the model's position. The edit is committed here, so a call is complete by itself.
void AddPiezoLine(CQuarvelDoc& doc, int number, double y) {
    auto line = std::make_unique<CPiezometricLineEntity>();
    line->SetNumber(number);
    for (const DPoint& p : {at(-10, y), at(110, y)}) {
        CPolyVertex vertex;
        vertex.x = p.x;
        vertex.y = p.y;
        line->append_vertex(vertex);
    }
    line->recalc_extents();
    // release() hands the entity over and leaves the local pointer null, so the line must be
    // complete, extents included, before this call.
    doc.get_entity_manager().add_entity(line.release(), false);
    // Clearing first leaves piezoNumbers as the one flag set here when CommitEdit runs.
    doc.GetChangeFlags().Clear();
    doc.GetChangeFlags().piezoNumbers = 1;
    check(doc.CommitEdit("Add Piezometric Line"), "the piezometric line is in the model");
}

void MakeModel(CQuarvelDoc& doc) {
    // Three stages is the number the rest relies on: lines_of() reads slots 0 to 2, and the
    // comparison after undo is called with 3.
    doc.GetSettings()->analysis().SetNumStages(3);
    check(shell_script::EnterTwoRegions(doc, at(0, 0)), "the model has its regions");
    AddPiezoLine(doc, 1, 40);
    AddPiezoLine(doc, 2, 20);
}

// The materials as the project file keeps them, and so an undo step: the
// stage lines of the model's stages only.
bool same_as_kept(std::vector<CMaterialProperties> a, const std::vector<CMaterialProperties>& b, int stages) {
    // Equal sizes keep b[i] in range in the loop below.
    if (a.size() != b.size()) return false;
    // The first list came by value, so its slots can be overwritten freely. Copying b's lines into
    // the slots from the stage count up makes those equal, and the final == then decides on
    // everything else. With 3 stages, slots 0, 1 and 2 are compared as they are.
    for (std::size_t i = 0; i < a.size(); ++i)
        for (int k = stages; k < kStageSlotCount; ++k) a[i].SetStagePiezoNumber(k, b[i].GetStagePiezoNumber(k));
    return a == b;
}

std::vector<int> lines_of(const CMaterialProperties& m) {
    return {m.GetStagePiezoNumber(0), m.GetStagePiezoNumber(1), m.GetStagePiezoNumber(2)};
}

class HydraulicPropertiesApp : public PropertyDialogApp {
public:
    explicit HydraulicPropertiesApp(const plat::RegistryStore* store) : PropertyDialogApp(store, scratch, model_file) {}

private:
    void play() override;
    void define_two_materials();
    void cancel_changes_nothing();
    void grid_method_turns_lines_off();

    // A reference to the live list, not a snapshot: a scene that needs the earlier state must copy
    // it, and a polling condition must call this again to see the current values.
    std::vector<CMaterialProperties>& materials() const { return doc_->GetSettings()->model_data().materials; }
};

void HydraulicPropertiesApp::play() {
    // The scenes all go through doc_, so nothing runs unless the model opened.
    if (!open_model()) return;
    check(doc_->GetSettings()->groundwater().IsUsed(1) && doc_->GetSettings()->groundwater().IsUsed(2),
          "the model uses lines 1 and 2");
    define_two_materials();
    cancel_changes_nothing();
    grid_method_turns_lines_off();
    close_all();
}

void HydraulicPropertiesApp::define_two_materials() {
    std::fprintf(stderr, "-- Define Hydraulic: two materials by the user's input\n");
    const std::vector<CMaterialProperties> before = materials();
    // The baseline for two later checks: one step more after OK, and the same count again after
    // Ctrl+Z.
    const std::size_t steps = undo_names().size();
    int shown = 0;
    plat::set_wx_dialog_script([&](plat::WxDialogUser& user) {
        ++shown;
        check(user.choose(D::IDC_PIEZO, "1"), "line 1 chosen in \"Piezo to Use:\"");
        retype_by_keys(user, D::IDC_HU, 6, "0.5");
        check(user.widget_text(D::IDC_HU) == "0.5", "Hu reads 0.5");
        // Tabs count from 0, so index 1 is the second material. The line and Hu entered above
        // belong to the first one, and the staging below goes to the second.
        check(user.select(D::IDC_TABS, 1), "a click on the second tab");
        check(user.click(D::IDC_STAGED), "\"Stage Piezo Lines\" ticked");
        check(user.click(D::IDC_ADD_STAGE), "\"Add Stage\" adds a row");
        wait_for_frames();
        shell_script::dialog_as_reviewed(user, HYDRAULIC_PICTURES, "hydraulic_dialog_staged.png",
                                         "the dialog with staging on, its first stage cell grey");
        // The new row's "Piezo #" cell: rows of 20 pixels below the header's,
        // the column the grid's right half.
        // Its list ("None", "1", "2") holds the loop while it shows; a real
        // click on its third row chooses "2".
        const plat::Rect grid = user.widget_rect(D::IDC_GRID);
        auto dropped = std::make_shared<plat::Image>();
        // Set up before the click that opens the list, because that click does not return to the
        // script while the list is open. Rows count from 0: "None" is 0, "1" is 1 and "2" is 2,
        // hence row 2 of 3. The picture is shared, so it can be filled in during the click and
        // read here afterwards.
        shell_script::click_row_of_next_list(2, 3, dropped);
        // Three quarters of the width is the middle of the right half. The header covers y 0 to
        // 19, the first stage row 20 to 39 and the added row 40 to 59, so y = 50 hits the added
        // row at mid height.
        check(user.click_at(D::IDC_GRID, {grid.width() * 3 / 4, 50}), "a click on the new row's cell");
        wait_for_frames();
        const plat::DlgItem* list = user.dialog().GetDlgItem(CInPlaceListEx::kControlId);
        // The list's height must be three items plus 2 pixels: items of 20 would give 62. The
        // tests before it stop the expression when there is no picture or no list control.
        check(!dropped->empty() && list && dropped->height() == 3 * list->item_height() + 2,
              "the click on the new row's cell drops the program's own list of three rows");
        if (!dropped->empty())
            shell_script::check_as_reviewed(*dropped, fs::path(HYDRAULIC_PICTURES) / "hydraulic_cell_list.png",
                                            "hydraulic_cell_list.png", "the open drop-down cell's list");
        const CComboCellGrid& cells = static_cast<D&>(user.dialog()).grid();
        // Row 0 is the header and row 1 the first stage, so the added row is 2.
        check(cells.GetItemText(2, D::kPiezoCol) == "2", "\"2\" chosen in the list goes to the cell");
        user.click(plat::IDOK);
    });
    shell_script::command(*host_, QV_CMD_DEFINE_HYDRAULIC);
    // The script raises shown as it starts, well before it clicks OK, so the wait also needs the
    // undo list to have grown.
    check(pump_until([&] { return shown == 1 && undo_names().size() > steps; }, 8000),
          "Define Hydraulic from the Properties menu shows the dialog and OK records it");
    const CMaterialProperties& first = materials().at(0);
    const CMaterialProperties& second = materials().at(1);
    std::fprintf(stderr, "first: line %d Hu %g; second: staged %d lines %d %d %d\n", first.GetStagePiezoNumber(0),
                 first.hu, second.staged_piezo, second.GetStagePiezoNumber(0), second.GetStagePiezoNumber(1),
                 second.GetStagePiezoNumber(2));
    check(first.GetStagePiezoNumber(0) == 1 && first.hu == 0.5, "the first material: line 1 with Hu 0.5");
    check(second.staged_piezo == 1 && lines_of(second) == std::vector<int>{0, 2, 2},
          "the second material: lines 0, 2, 2 by stage");
    const std::vector<std::string> names = undo_names();
    // The newest step is expected at the front. The count must grow by exactly one although two
    // materials were changed.
    check(names.size() == steps + 1 && names.front() == "Define hydraulic properties",
          "exactly one new undo step \"Define hydraulic properties\"");
    undo_by_keys();
    const bool undone = pump_until([&] { return same_as_kept(materials(), before, 3); }, 3000);
    // Prints details when the undo did not bring the materials back. It looks through all slots,
    // including those same_as_kept() evens out, and -1 means that no slot differs.
    for (std::size_t i = 0; i < 2 && !undone; ++i) {
        const CMaterialProperties& a = materials().at(i);
        const CMaterialProperties& b = before.at(i);
        int first_line = -1;
        for (int k = 0; k < kStageSlotCount && first_line < 0; ++k)
            if (a.GetStagePiezoNumber(k) != b.GetStagePiezoNumber(k)) first_line = k;
        std::fprintf(stderr, "after Ctrl+Z material %zu: hu %g/%g staged %d/%d line index %d differs\n", i + 1, a.hu,
                     b.hu, a.staged_piezo, b.staged_piezo, first_line);
    }
    check(undone && undo_names().size() == steps, "Ctrl+Z gives the old materials back");
}

void HydraulicPropertiesApp::cancel_changes_nothing() {
    std::fprintf(stderr, "-- changes ended with Cancel\n");
    const std::vector<CMaterialProperties> before = materials();
    const std::vector<std::string> steps = undo_names();
    int shown = 0;
    plat::set_wx_dialog_script([&](plat::WxDialogUser& user) {
        ++shown;
        user.choose(D::IDC_PIEZO, "2");
        user.type(D::IDC_HU, "0.25");
        user.select(D::IDC_TABS, 1);
        user.click(D::IDC_STAGED);
        user.click(plat::IDCANCEL);
    });
    shell_script::command(*host_, QV_CMD_DEFINE_HYDRAULIC);
    check(pump_until([&] { return shown == 1; }, 5000), "Define Hydraulic shows the dialog again");
    pump_pending();
    // Full equality, without same_as_kept(), since no undo step has rebuilt the list here.
    check(materials() == before, "Cancel leaves the materials as they were");
    check(undo_names() == steps, "and the undo list");
}

void HydraulicPropertiesApp::grid_method_turns_lines_off() {
    std::fprintf(stderr, "-- a grid method\n");
    // Set directly in the settings without a commit, so it adds no undo step. The last line of
    // this scene puts the piezometric lines method back.
    doc_->GetSettings()->groundwater().method = CGroundwaterSettings::kTotalHeadGrid;
    int shown = 0;
    // Each flag starts as the opposite of what is expected, so a script that never ran fails the
    // checks instead of passing them.
    bool piezo = true, mode = true, staged = true, grid = true, use_grid = false;
    plat::set_wx_dialog_script([&](plat::WxDialogUser& user) {
        ++shown;
        piezo = user.choose(D::IDC_PIEZO, "1");
        mode = user.select(D::IDC_HU_MODE, 1);
        staged = user.click(D::IDC_STAGED);
        // y = 30 lies in the first row below the 20 pixel header.
        grid = user.click_at(D::IDC_GRID, {10, 30});
        use_grid = user.click(D::IDC_USE_GRID);
        user.click(plat::IDCANCEL);
    });
    shell_script::command(*host_, QV_CMD_DEFINE_HYDRAULIC);
    check(pump_until([&] { return shown == 1; }, 5000), "Define Hydraulic opens with a grid method");
    check(!piezo && !mode && !staged && !grid, "the line, Hu, staging and the grid take no input");
    check(use_grid, "\"Use Grid Values\" does");
    doc_->GetSettings()->groundwater().method = CGroundwaterSettings::kPiezometricLines;
}

}  // namespace

int main(int argc, char** argv) {
    // Nothing in this file assigns scratch or model_file. Both are handed over here, and the app's
    // constructor reads them when the factory lambda runs, so they must hold their paths by then.
    return shell_script::made_then_opened(argc, argv, "hydraulic properties", scratch, model_file,
                                          "hydraulic properties.fea", MakeModel,
                                          [](const plat::RegistryStore& store) {
                                              return std::make_unique<HydraulicPropertiesApp>(&store);
                                          });
}
