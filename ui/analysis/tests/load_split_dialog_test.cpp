/*
 * Runs the load split dialog and the "Loads Exist" question through scripted user input, with no
 * user present. A test queues a script on a ScriptedDialogRunner, opens the dialog by its Run
 * function, and the script clicks, types and closes it. What the user would see is checked inside
 * the script; what was stored is checked after the Run function returns, on the request passed by
 * reference or on the document's loading settings. Column 0 of the grids holds row labels, so
 * stage n sits in column n while its data sits at index n - 1.
 */
#include "ui/analysis/load_split_dialog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/product_resources.h"
#include "app/view/tests/view_fixture.h"
#include "model/objects/settings/project_settings.h"
#include "plat/command.h"
#include "platform/testing/message_box_recorder.h"
#include "platform/testing/scripted_dialog_runner.h"

namespace {

using Dlg = CLoadSplitDialog;
using Request = CAnalysisDialogs::LoadSplit;
using plat::fake::DialogDriver;
using plat::fake::MessageBoxRecorder;
using plat::fake::ScriptedDialogRunner;

// The cast to a reference throws std::bad_cast when another dialog is running, so a script played
// on the wrong dialog fails at once instead of reading wrong controls.
Dlg& dialog_of(DialogDriver& d) { return dynamic_cast<Dlg&>(d.dialog()); }
bool checked(DialogDriver& d, int id) { return d.dialog().IsDlgButtonChecked(id) == plat::BST_CHECKED; }
// The item is dereferenced unchecked, so the id must belong to a control of the running dialog;
// the driver gives nullptr for a missing one.
bool enabled(DialogDriver& d, int id) { return d.item(id)->IsWindowEnabled(); }

CMaterialProperties material(const char* name) {
    CMaterialProperties m;
    m.name = name;
    return m;
}

// One factor is given however large count is, so with count above 1 the dialog has to supply the
// rest. The order of the materials is the order of the tabs: Soil is tab 0, Rock tab 1, Fill tab
// 2.
Request stages(int count) {
    Request r;
    r.stage_count = count;
    r.enabled = true;
    r.factors = {1.0};
    r.materials = {material("Soil"), material("Rock"), material("Fill")};
    return r;
}

// Text typed into a cell as the user types it: the cell chosen, the
// characters, Return.
void type_cell(DialogDriver& d, int grid_id, CGridCtrl& grid, int col, const std::string& text) {
    d.focus(grid_id);
    grid.SetFocusCell(Dlg::kFactorRow, col);
    // A grid of 300 stages is wider than its window, so the cell is scrolled into view before it
    // gets keys.
    grid.EnsureVisible(Dlg::kFactorRow, col);
    // Empty text has no characters to send, so Delete clears the chosen cell, and no Return
    // follows.
    if (text.empty()) {
        d.key(grid_id, plat::VK_DELETE);
        return;
    }
    d.chars(grid_id, text);
    d.key(grid_id, plat::VK_RETURN);
}

// A click on a drop-down cell, then the item of its list.
void choose(DialogDriver& d, CComboCellGrid& grid, int col, int item) {
    // CellRect is relative to the grid, so the grid's own corner is added to aim at the cell's
    // middle. With the grid at left 20 and a cell from 100 to 160, x is 20 + 130 = 150. The corner
    // is read from IDC_CUSTOM_GRID, so the grid passed in must be that one.
    const plat::Rect cell = grid.CellRect(Dlg::kBehaviourRow, col);
    const plat::Rect at = d.item(Dlg::IDC_CUSTOM_GRID)->rect();
    const plat::Point p{at.left + (cell.left + cell.right) / 2, at.top + (cell.top + cell.bottom) / 2};
    d.mouse(plat::MouseInput::Kind::left_down, p, plat::MK_LBUTTON);
    d.mouse(plat::MouseInput::Kind::left_up, p);
    // The click has to come first: it opens the in-place list that this id addresses. Item 0 is
    // "Initialize" and item 1 is "Add".
    d.select(CInPlaceListEx::kControlId, item);
}

class LoadSplitDialogTest : public testing::Test {
protected:
    // The script is queued before the dialog is run, because the call returns only once the dialog
    // has closed. A count of zero pending scripts proves that the dialog really opened. The result
    // is true after OK and false after Cancel or Escape, and an OK changes request in place.
    bool run(Request& request, const ScriptedDialogRunner::Script& script) {
        ScriptedDialogRunner runner;
        runner.expect(Dlg::IDD, script);
        const bool ok = RunLoadSplitDialog(request, nullptr);
        EXPECT_EQ(runner.pending_scripts(), 0u);
        return ok;
    }
    // Lives as long as the test, so boxes from several runs add up; a test that counts them per
    // case must clear it first.
    MessageBoxRecorder boxes_;
};

// A column per stage: "Initialize" for the first, "Add" for the others, read
// only in grey; factors with every digit they need, kept exactly by an OK
// that changes nothing.
TEST_F(LoadSplitDialogTest, FourStagesShowAColumnEachAndKeepTheirFactors) {
    Request r = stages(4);
    // Three factors for four stages: the missing fourth shows as "0" and comes back as 0.0. The
    // other values need 16 and 17 significant digits to read back as the same double, so a shorter
    // format would fail the exact comparison after OK.
    r.factors = {0.25, 1.0 / 3.0, 0.1 + 0.2};
    r.materials[0].load_split_on = 1;
    r.materials[0].load_split[1] = {0.125, CMaterialLoadSplit::kInitialize};
    const Request given = r;
    EXPECT_TRUE(run(r, [](DialogDriver& d) {
        EXPECT_EQ(d.dialog().GetWindowText(), "Load Split");
        // Both grids share the same layout and labels. The casts give the list a single pointer
        // type, since the second grid is a CComboCellGrid.
        for (CGridCtrl* grid : {static_cast<CGridCtrl*>(&dialog_of(d).split_grid()),
                                static_cast<CGridCtrl*>(&dialog_of(d).custom_grid())}) {
            // Four stages plus the label column make five.
            EXPECT_EQ(grid->GetColumnCount(), 5);
            EXPECT_EQ(grid->GetRowCount(), 3);
            EXPECT_EQ(grid->GetItemText(0, 0), "Stage");
            EXPECT_EQ(grid->GetItemText(1, 0), "Stress Behavior");
            EXPECT_EQ(grid->GetItemText(2, 0), "Split Factor");
            EXPECT_EQ(grid->GetItemText(0, 4), "4");
            EXPECT_EQ(grid->GetItemFormat(0, 2) & plat::GF_CENTER, unsigned(plat::GF_CENTER));
        }
        CGridCtrl& split = dialog_of(d).split_grid();
        const std::vector<std::string> behaviour{split.GetItemText(1, 1), split.GetItemText(1, 2),
                                                 split.GetItemText(1, 3), split.GetItemText(1, 4)};
        EXPECT_EQ(behaviour, (std::vector<std::string>{"Initialize", "Add", "Add", "Add"}));
        EXPECT_FALSE(split.IsCellEditable(1, 1));
        EXPECT_EQ(split.GetItemFgColour(1, 3), plat::rgb(128, 128, 128));
        EXPECT_EQ(split.GetItemFormat(1, 3) & plat::GF_CENTER, 0u);
        EXPECT_EQ(split.GetItemText(2, 2), "0.3333333333333333");
        EXPECT_EQ(split.GetItemText(2, 3), "0.30000000000000004");
        EXPECT_EQ(split.GetItemText(2, 4), "0");
        // The trailing space asks for a little more width than the word itself takes, so the text
        // is not cut at the cell's edge.
        EXPECT_GE(split.GetColumnWidth(1), split.TextExtent("Initialize ").cx);
        CComboCellGrid& custom = dialog_of(d).custom_grid();
        EXPECT_EQ(custom.GetCellType(1, 3), CComboCellGrid::kCellDropList);
        EXPECT_EQ(*custom.GetCellItems(1, 3), (std::vector<std::string>{"Initialize", "Add"}));
        EXPECT_EQ(custom.GetItemText(1, 2), "Initialize");
        EXPECT_EQ(custom.GetItemText(1, 3), "Add");
        EXPECT_EQ(custom.GetItemText(2, 2), "0.125");
        d.click(plat::IDOK);
    }));
    EXPECT_EQ(r.factors, (std::vector<double>{0.25, 1.0 / 3.0, 0.1 + 0.2, 0.0}));
    EXPECT_EQ(r.materials[0].load_split, given.materials[0].load_split);
    EXPECT_TRUE(r.enabled);

    // Starts again from the untouched copy, because the OK above has already lengthened the
    // factors of r to four.
    Request cancelled = given;
    EXPECT_FALSE(run(cancelled, [](DialogDriver& d) {
        type_cell(d, Dlg::IDC_SPLIT_GRID, dialog_of(d).split_grid(), 1, "0.9");
        d.click(Dlg::IDC_ENABLE);
        d.escape();
    }));
    EXPECT_EQ(cancelled.factors, given.factors);
    EXPECT_TRUE(cancelled.enabled);
}

// The typed factors go to their stages; a material's own split takes its
// choices and factors, and its apply switches.
TEST_F(LoadSplitDialogTest, OkWritesTheFactorsAndTheTabsOwnSplit) {
    Request r = stages(3);
    EXPECT_TRUE(run(r, [](DialogDriver& d) {
        Dlg& dlg = dialog_of(d);
        for (const auto& [col, text] : {std::pair{1, "0.5"}, std::pair{2, "0.3"}, std::pair{3, "0.2"}})
            type_cell(d, Dlg::IDC_SPLIT_GRID, dlg.split_grid(), col, text);
        // No material has its own split yet, so the advanced part starts closed and must be opened
        // before its tabs can be used.
        EXPECT_FALSE(dlg.advanced_shown());
        d.click(Dlg::IDC_ADVANCED);
        EXPECT_TRUE(d.click_tab(Dlg::IDC_TABS, 1));
        // The material's grid stays disabled until this box is ticked, so the tick precedes the
        // choices and the typing.
        d.click(Dlg::IDC_CUSTOM);
        choose(d, dlg.custom_grid(), 1, 0);
        choose(d, dlg.custom_grid(), 2, 1);
        choose(d, dlg.custom_grid(), 3, 0);
        type_cell(d, Dlg::IDC_CUSTOM_GRID, dlg.custom_grid(), 2, "0.75");
        // Both apply switches start ticked for a material without its own split, so one click
        // turns this one off: element stresses are stored as 0, and the untouched body forces as
        // 1.
        d.click(Dlg::IDC_ELEMENT_STRESSES);
        d.click(plat::IDOK);
    }));
    EXPECT_EQ(r.factors, (std::vector<double>{0.5, 0.3, 0.2}));
    const CMaterialProperties& rock = r.materials[1];
    EXPECT_EQ(rock.load_split_on, 1);
    EXPECT_EQ(rock.load_split[0].behaviour, CMaterialLoadSplit::kInitialize);
    EXPECT_EQ(rock.load_split[1].behaviour, CMaterialLoadSplit::kAdd);
    EXPECT_EQ(rock.load_split[2].behaviour, CMaterialLoadSplit::kInitialize);
    EXPECT_EQ(rock.load_split[1].factor, 0.75);
    EXPECT_EQ(rock.load_split_body_forces, 1);
    EXPECT_EQ(rock.load_split_element_stresses, 0);
    EXPECT_EQ(r.materials[0].load_split_on, 0);
}

// "Enable Load Split" opens the split grid, the tabs and "Custom Load
// Split"; the material's grid and apply switches need both. A material
// without a split of its own shows both apply switches ticked.
TEST_F(LoadSplitDialogTest, EnablingFollowsBothSwitchesAndApplyBoxesShowTheMaterial) {
    Request r = stages(2);
    r.enabled = false;
    r.materials[0].load_split_body_forces = 0;  // no split of its own: shown ticked
    r.materials[1].load_split_on = 1;
    r.materials[1].load_split_body_forces = 0;
    run(r, [](DialogDriver& d) {
        struct Case {
            bool enable, custom;
        };
        EXPECT_TRUE(dialog_of(d).advanced_shown());
        // The order matters for what follows: the last case leaves "Enable Load Split" unticked,
        // so the later click on it turns it on.
        for (const Case c : {Case{false, false}, Case{true, false}, Case{true, true}, Case{false, true}}) {
            SCOPED_TRACE(std::to_string(c.enable) + std::to_string(c.custom));
            // Setting a tick this way is not a user's click, so UpdateEnabling is called by hand
            // to bring the controls in line.
            d.dialog().CheckDlgButton(Dlg::IDC_ENABLE, c.enable);
            d.dialog().CheckDlgButton(Dlg::IDC_CUSTOM, c.custom);
            dialog_of(d).UpdateEnabling();
            EXPECT_EQ(enabled(d, Dlg::IDC_SPLIT_GRID), c.enable);
            EXPECT_EQ(enabled(d, Dlg::IDC_TABS), c.enable);
            EXPECT_EQ(enabled(d, Dlg::IDC_CUSTOM), c.enable);
            for (const int id : {Dlg::IDC_CUSTOM_GRID, Dlg::IDC_BODY_FORCES, Dlg::IDC_ELEMENT_STRESSES})
                EXPECT_EQ(enabled(d, id), c.enable && c.custom) << id;
        }
        // Takes away the first material's own split, left ticked by the last case, so that its
        // boxes must show ticked although its stored body forces value is 0.
        d.dialog().CheckDlgButton(Dlg::IDC_CUSTOM, 0);
        d.click(Dlg::IDC_ENABLE);
        EXPECT_TRUE(checked(d, Dlg::IDC_BODY_FORCES));
        EXPECT_TRUE(checked(d, Dlg::IDC_ELEMENT_STRESSES));
        EXPECT_TRUE(d.click_tab(Dlg::IDC_TABS, 1));
        EXPECT_TRUE(checked(d, Dlg::IDC_CUSTOM));
        // The second material has its own split, so its stored 0 is shown as it is.
        EXPECT_FALSE(checked(d, Dlg::IDC_BODY_FORCES));
        EXPECT_TRUE(checked(d, Dlg::IDC_ELEMENT_STRESSES));
        d.click(plat::IDOK);
    });
    // Stored without a split of its own, a material applies its split to both.
    EXPECT_EQ(r.materials[0].load_split_body_forces, 1);
    EXPECT_EQ(r.materials[1].load_split_body_forces, 0);
}

// The advanced part: open at the start only when a material has a split of
// its own; its button hides or shows the six controls, the dialog shrinking
// or growing by the part's height.
TEST_F(LoadSplitDialogTest, AdvancedPartOpensOnlyForCustomSplits) {
    for (const bool custom : {false, true}) {
        SCOPED_TRACE(custom);
        Request r = stages(3);
        r.materials[2].load_split_on = custom ? 1 : 0;
        run(r, [custom](DialogDriver& d) {
            Dlg& dlg = dialog_of(d);
            // The height of this control is the measure of the advanced part, so the expected
            // change follows the dialog's layout instead of a fixed number.
            const int part = d.item(Dlg::IDC_ADVANCED_HEIGHT)->rect().height();
            EXPECT_EQ(dlg.advanced_shown(), custom);
            EXPECT_EQ(d.dialog().GetDlgItemText(Dlg::IDC_ADVANCED), custom ? "Advanced  <<" : "Advanced  >>");
            const int height = dlg.client_size().cy;
            d.click(Dlg::IDC_ADVANCED);
            // An open part closes on the click and the height drops by part; a closed one opens
            // and the height grows by the same amount.
            EXPECT_EQ(dlg.client_size().cy, height + (custom ? -part : part));
            for (const int id : {Dlg::IDC_TABS, Dlg::IDC_CUSTOM, Dlg::IDC_SEPARATOR, Dlg::IDC_CUSTOM_GRID,
                                 Dlg::IDC_BODY_FORCES, Dlg::IDC_ELEMENT_STRESSES})
                EXPECT_EQ(d.item(id)->IsWindowVisible(), !custom) << id;
            d.move_to(d.centre_of(Dlg::IDC_ADVANCED));
            // The pointer rests on the button while the test's clock moves on, which brings up the
            // tip.
            d.advance(1000);
            EXPECT_EQ(d.tip(), "Define custom load split for each material");
            d.click(plat::IDCANCEL);
        });
    }
}

// A factor that is no number is refused on its cell, which opens again:
// nothing is taken, in the first stage and the last of 300, and a material's
// bad factor keeps its tab.
TEST_F(LoadSplitDialogTest, FactorThatIsNoNumberIsRefusedOnItsCell) {
    struct Case {
        int stages, col;
        const char* text;
    };
    // The texts fail in different ways: nothing typed, letters, a value beyond the range of a
    // double, a decimal comma, and "nan", which the standard C parsers accept as a number.
    const Case cases[] = {{300, 1, ""}, {300, 300, "abc"}, {300, 300, "1e999"}, {2, 2, "0,5"}, {2, 1, "nan"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.col) + " " + c.text);
        boxes_.clear();
        Request r = stages(c.stages);
        const Request given = r;
        EXPECT_TRUE(run(r, [&c](DialogDriver& d) {
            CGridCtrl& split = dialog_of(d).split_grid();
            type_cell(d, Dlg::IDC_SPLIT_GRID, split, c.col, c.text);
            d.click(plat::IDOK);
            EXPECT_FALSE(d.host().ended());
            // Stops the script when no edit is open, since the next line dereferences the pointer.
            ASSERT_NE(split.in_place_edit(), nullptr);
            EXPECT_FALSE(split.in_place_edit()->ended());
            EXPECT_EQ(split.GetFocusCell(), (plat::CellId{Dlg::kFactorRow, c.col}));
            // The right edge of the refused cell must lie inside the visible cells, so for stage
            // 300 the grid has to be scrolled to it.
            EXPECT_LE(split.CellRect(Dlg::kFactorRow, c.col).right, split.cells_rect().right);
            // The reopened edit is closed first, so that the new text starts from a chosen cell as
            // in the first typing.
            split.EndCellEdit();
            type_cell(d, Dlg::IDC_SPLIT_GRID, split, c.col, "0.25");
            d.click(plat::IDOK);
        }));
        // Exactly one box: the refused OK raises it, and the second OK, with 0.25 in the cell,
        // raises none.
        ASSERT_EQ(boxes_.boxes().size(), 1u);
        EXPECT_EQ(boxes_.boxes()[0].text, "Please, enter a numerical value");
        EXPECT_EQ(boxes_.boxes()[0].caption, "Input Error");
        EXPECT_EQ(r.factors.at(std::size_t(c.col - 1)), 0.25);
        EXPECT_EQ(r.factors.size(), std::size_t(c.stages));
    }

    boxes_.clear();
    Request r = stages(3);
    r.materials[0].load_split_on = 1;
    r.materials[0].load_split[2].factor = 0.4;
    run(r, [](DialogDriver& d) {
        CComboCellGrid& custom = dialog_of(d).custom_grid();
        type_cell(d, Dlg::IDC_CUSTOM_GRID, custom, 3, "x");
        // Leaving the tab would store its factors, so the switch is refused: the selection stays
        // at 0 and the typed "x" stays in the cell to be corrected.
        d.click_tab(Dlg::IDC_TABS, 1);
        EXPECT_EQ(d.item(Dlg::IDC_TABS)->GetCurSel(), 0);
        EXPECT_EQ(custom.GetItemText(Dlg::kFactorRow, 3), "x");
        d.click(plat::IDCANCEL);
    });
    ASSERT_EQ(boxes_.boxes().size(), 1u);
    EXPECT_EQ(r.materials[0].load_split[2].factor, 0.4);
}

// The question asked during a slope model's import: its text and choices,
// "Re-Mesh and add load" focused; whichever way it closes, the choice
// shown is the answer.
TEST(LoadsExistDialog, EveryWayOfClosingReadsTheChoice) {
    using L = CLoadsExistDialog;
    struct Case {
        const char* name;
        bool keep_mesh;
        int close;  // 0 OK, 1 Escape, 2 the close box
        bool add;
    };
    // The expected answer is the opposite of keep_mesh in all six cases, so the way of closing
    // must have no influence on it.
    const Case cases[] = {
        {"OK", false, 0, true},         {"Escape", false, 1, true},        {"close box", false, 2, true},
        {"keep, OK", true, 0, false},   {"keep, Escape", true, 1, false},  {"keep, close box", true, 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedDialogRunner runner;
        runner.expect(L::IDD, [&c](DialogDriver& d) {
            EXPECT_EQ(d.dialog().GetWindowText(), "Loads Exist");
            EXPECT_EQ(d.dialog().GetDlgItemText(L::IDC_TEXT),
                      "Loads require additional vertices. As a result the groundwater mesh has to be regenerated.");
            EXPECT_EQ(d.dialog().GetDlgItemText(L::IDC_KEEP_MESH), "Keep Mesh and do not add load");
            EXPECT_EQ(d.dialog().GetFocus(), d.item(L::IDC_REMESH));
            EXPECT_TRUE(checked(d, L::IDC_REMESH));
            // There is no Cancel button, yet Escape and the close box must still end the dialog
            // with an answer.
            EXPECT_EQ(d.item(plat::IDCANCEL), nullptr);
            if (c.keep_mesh) d.click(L::IDC_KEEP_MESH);
            if (c.close == 0) d.click(plat::IDOK);
            if (c.close == 1) d.escape();
            if (c.close == 2) d.close();
        });
        EXPECT_EQ(RunLoadsExistDialog(nullptr), c.add);
        EXPECT_EQ(runner.pending_scripts(), 0u);
    }
}

// Behind the model view's command, as main() installs it: OK is one "Define
// load split" step; the split switched off leaves the first stage the whole
// load; Cancel leaves the model and its undo list as they were.
class LoadSplitCommandTest : public ModelViewFixture {
protected:
    LoadSplitCommandTest() : ModelViewFixture("load_split_command") {
        // The command reaches the dialog through this hook, so the test covers the whole path from
        // command to dialog to model, with the main window as owner.
        app->dialogs().analysis.load_split = [this](Request& request) {
            return RunLoadSplitDialog(request, app->main_window());
        };
        doc().GetSettings()->analysis().SetNumStages(3);
    }
    // Gives the document's own settings, so the checks see what the command stored in the model
    // and not merely what the dialog wrote to its request.
    CLoadingSettings& loading() const { return doc().GetSettings()->loading(); }
};

TEST_F(LoadSplitCommandTest, OffLeavesOneFactorAndCancelNothing) {
    loading().SetLoadSplit(true);
    loading().SetLoadSplitFactor(0, 0.6);
    loading().SetLoadSplitFactor(1, 0.4);
    // Taken after the setup, so the comparisons count just the steps that the command adds.
    const int before = steps();
    // Cancel must come first: it leaves the model as it was, so the second pass still finds 0.6 in
    // the first stage. After an OK the split would be off and the factors reduced to 1.0.
    for (const int button : {plat::IDCANCEL, plat::IDOK}) {
        SCOPED_TRACE(button);
        ScriptedDialogRunner runner;
        runner.expect(Dlg::IDD, [button](DialogDriver& d) {
            EXPECT_EQ(dialog_of(d).split_grid().GetItemText(Dlg::kFactorRow, 1), "0.6");
            d.click(Dlg::IDC_ENABLE);
            d.click(button);
        });
        // Here enabled and run are members of the view fixture that take a command id; the member
        // hides the helper of the same name above, which takes a driver and a control id.
        ASSERT_TRUE(enabled(QV_CMD_LOAD_SPLIT));
        run(QV_CMD_LOAD_SPLIT);
        EXPECT_EQ(runner.pending_scripts(), 0u);
        if (button == plat::IDCANCEL) {
            EXPECT_EQ(steps(), before);
            EXPECT_TRUE(loading().IsLoadSplit());
            // The model has three stages but two stored factors, and Cancel must not fill up the
            // list to three.
            EXPECT_EQ(loading().LoadSplitFactors(), (std::vector<double>{0.6, 0.4}));
        }
    }
    // One step for two runs of the command: Cancel added none and OK added one.
    EXPECT_EQ(steps(), before + 1);
    EXPECT_EQ(last_step(), "Define load split");
    EXPECT_FALSE(loading().IsLoadSplit());
    EXPECT_EQ(loading().LoadSplitFactors(), std::vector<double>{1.0});
}

}  // namespace
