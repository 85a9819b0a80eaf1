// The groundwater tools over the composed program's model window: the Set
// Boundary Conditions roll-up, the Linearly Varied Total Head dialog and the
// assignment of a new piezometric line to materials.
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/product_resources.h"
#include "mesh/generator/groundwater_bc.h"
#include "framework/core/units.h"
#include "model/meshes/stage_mesh.h"
#include "model/objects/groundwater/piezometric_line.h"
#include "model/objects/settings/project_settings.h"
#include "platform/testing/message_box_recorder.h"
#include "platform/testing/scripted_dialog_runner.h"
#include "ui/analysis/assign_piezo_dialog.h"
#include "ui/analysis/groundwater_bc_dialog.h"
#include "ui/analysis/linear_total_head_dialog.h"
#include "ui/analysis/tests/drawn_model_fixture.h"

namespace {

using B = CGroundwaterBCDialog;
using L = CLinearTotalHeadDialog;
using plat::fake::DialogDriver;
using plat::fake::MessageBoxRecorder;
using plat::fake::ScriptedDialogRunner;

class GroundwaterBCTest : public DrawnModelFixture {
protected:
    GroundwaterBCTest() : DrawnModelFixture("groundwater_bc") { analysis().groundwater_conditions = OpenGroundwaterBCDialog; }

    // The drawn model, meshed, with finite-element groundwater.
    void mesh_model(const Origin& origin, int stages = 3) {
        CProjectSettings& settings = *doc().GetSettings();
        settings.groundwater().method = CGroundwaterSettings::kFiniteElement;
        settings.analysis().SetNumStages(stages);
        settings.model_data().approximate_element_count = 150;
        // A mesh of an earlier case goes with its model.
        doc().ResetMeshAndDiscretization(false, false);
        draw_model(origin);
        run(QV_CMD_DISCRETIZE_AND_MESH);
        ASSERT_NE(doc().GetStageMesh(), nullptr);
    }
    B* rollup() const { return dynamic_cast<B*>(frame().rollup(RollupKind::groundwater_conditions)); }
    B& open() {
        run(QV_CMD_SET_GROUNDWATER_CONDITIONS);
        EXPECT_NE(rollup(), nullptr);
        return *rollup();
    }
    DialogDriver driver() { return runner.driver_of(*rollup()); }
    std::string text(int id) { return driver().item(id)->GetWindowText(); }
    bool enabled_item(int id) { return driver().item(id)->IsWindowEnabled(); }
    CToolSettings::GroundwaterTool& tool() const { return doc().GetToolSettings().groundwater; }
    int list_index(int code) const {
        for (int i = 0; i < B::kTypeCount; ++i)
            if (B::kTypes[std::size_t(i)].code == code) return i;
        return -1;
    }
    int button_of(int code) const { return B::kTypes[std::size_t(list_index(code))].button; }
    // The condition of the boundary node nearest the model point.
    CGroundwaterBC condition_at(double x, double y, int stage) const {
        const CStageMesh& mesh = *doc().GetStageMesh();
        const CMeshNode* nearest = nullptr;
        double best = 1e300;
        for (int i = kFirstMeshNode; i < mesh.GetNodeCount(); ++i) {
            const CMeshNode* n = mesh.GetNode(i);
            const double d = std::hypot(n->x() - x0_ - x, n->y() - y0_ - y);
            if (mesh.IsBoundaryNode(i) && d < best) best = d, nearest = n;
        }
        return nearest ? nearest->GetGroundwater(stage) : CGroundwaterBC();
    }
    void mark_bottom_segment() { dynamic_cast<CPolyLine*>(external)->set_segment_marked(1, 1); }

    ScriptedDialogRunner runner;
};

// Each opening: the caption and buttons, no seepage face and propagation
// from the current stage on; with one stage the stage box is greyed. The
// roll-up's window is checked on the command, which is enabled only with a
// mesh.
TEST_F(GroundwaterBCTest, OpensWithItsControlsAsEachOpeningStarts) {
    for (const int stages : {3, 1}) {
        SCOPED_TRACE(stages);
        mesh_model(kOrigins[0], stages);
        tool().seepage_face = 1;
        tool().later_stages = 0;
        B& dialog = open();
        EXPECT_EQ(dialog.GetWindowText(), "Set Boundary Conditions");
        EXPECT_EQ(text(plat::IDOK), "&Apply");
        EXPECT_EQ(text(plat::IDCANCEL), "&Close");
        EXPECT_EQ(tool().seepage_face, 0);
        EXPECT_EQ(tool().later_stages, 1);
        EXPECT_EQ(enabled_item(B::IDC_THIS_STAGE_ONLY), stages > 1);
        EXPECT_EQ(driver().item(B::IDC_TYPE)->GetCount(), B::kTypeCount);
        EXPECT_EQ(state(QV_CMD_SET_GROUNDWATER_CONDITIONS).check(), plat::CmdUI::checked);
        EXPECT_EQ(mode(), InteractiveMode::GroundwaterBySegments);
        driver().click(plat::IDCANCEL);
        plat::run_posted_ui_tasks();
        EXPECT_EQ(rollup(), nullptr);
        EXPECT_EQ(mode(), InteractiveMode::Idle);
    }
}

// A value typed for one kind comes back when that kind is chosen again, by
// its button or in the list; kinds without a value grey the edit and say so.
TEST_F(GroundwaterBCTest, EachKindKeepsItsValueAcrossTypeChanges) {
    mesh_model(kOrigins[0]);
    for (const bool by_list : {false, true}) {
        SCOPED_TRACE(by_list ? "by the list" : "by the buttons");
        open();
        const auto choose = [&](int code) {
            if (by_list)
                driver().select(B::IDC_TYPE, list_index(code));
            else
                driver().click(button_of(code));
        };
        choose(kGroundwaterTotalHead);
        driver().type(B::IDC_VALUE, "10");
        choose(kGroundwaterZeroPressure);
        EXPECT_EQ(text(B::IDC_VALUE_LABEL), "No Value");
        EXPECT_FALSE(enabled_item(B::IDC_VALUE));
        EXPECT_EQ(text(B::IDC_VALUE), "");
        choose(kGroundwaterNone);
        EXPECT_EQ(text(B::IDC_VALUE_LABEL), "No Value");
        choose(kGroundwaterTotalHead);
        EXPECT_EQ(text(B::IDC_VALUE_LABEL), "Total &Head Value (m):");
        EXPECT_EQ(text(B::IDC_VALUE), "10");
        EXPECT_EQ(rollup()->type_list().item()->GetCurSel(), list_index(kGroundwaterTotalHead));
        for (const B::TypeEntry& type : B::kTypes)
            EXPECT_EQ(driver().item(type.button)->GetCheck(), type.code == kGroundwaterTotalHead) << type.text;
        // Text that is no number leaves the kind's value as it was.
        driver().type(B::IDC_VALUE, "abc");
        choose(kGroundwaterUnknown);
        choose(kGroundwaterTotalHead);
        EXPECT_EQ(text(B::IDC_VALUE), "10");
        driver().click(plat::IDCANCEL);
        plat::run_posted_ui_tasks();
    }
}

// Nodal flow picks vertices, infiltration picks segments; the pick restarts
// in the new mode and the selection list is greyed for those kinds.
TEST_F(GroundwaterBCTest, FlowsPickVerticesAndInfiltrationPicksSegments) {
    mesh_model(kOrigins[1]);
    open();
    EXPECT_EQ(mode(), InteractiveMode::GroundwaterBySegments);
    driver().click(button_of(kGroundwaterNodalFlow));
    EXPECT_EQ(tool().selection_mode, 1);
    EXPECT_EQ(mode(), InteractiveMode::GroundwaterByVertices);
    EXPECT_EQ(text(B::IDC_VALUE_LABEL).rfind("&Flow Rate Value (", 0), 0u);
    EXPECT_FALSE(enabled_item(B::IDC_SELECTION));
    EXPECT_TRUE(enabled_item(B::IDC_SEEPAGE));
    driver().click(button_of(kGroundwaterVerticalInfiltration));
    EXPECT_EQ(tool().selection_mode, 0);
    EXPECT_EQ(mode(), InteractiveMode::GroundwaterBySegments);
    EXPECT_EQ(text(B::IDC_VALUE_LABEL).rfind("&Infiltration Value (", 0), 0u);
    driver().click(button_of(kGroundwaterTotalHead));
    EXPECT_TRUE(enabled_item(B::IDC_SELECTION));
    EXPECT_FALSE(enabled_item(B::IDC_SEEPAGE));
    driver().select(B::IDC_SELECTION, 2);
    EXPECT_EQ(mode(), InteractiveMode::GroundwaterByNodes);
}

// Apply sets the condition on what was picked as one undo step; text that
// is no finite number is refused with the field's name and nothing is
// applied; nothing picked applies nothing.
TEST_F(GroundwaterBCTest, ApplySetsTheConditionOrRefusesTextThatIsNoNumber) {
    for (const Origin& o : kOrigins) {
        SCOPED_TRACE(o.name);
        mesh_model(o);
        open();
        driver().click(button_of(kGroundwaterTotalHead));
        driver().type(B::IDC_VALUE, "12.5");
        const int before = steps();
        driver().click(plat::IDOK);
        EXPECT_EQ(steps(), before);
        mark_bottom_segment();
        for (const char* bad : {"", "abc", "1e999", "nan", "-inf", "1,5"}) {
            SCOPED_TRACE(bad);
            MessageBoxRecorder boxes;
            driver().type(B::IDC_VALUE, bad);
            driver().click(plat::IDOK);
            ASSERT_EQ(boxes.boxes().size(), 1u);
            EXPECT_EQ(boxes.boxes()[0].text, "Total Head Value is not a number");
            EXPECT_EQ(steps(), before);
            EXPECT_EQ(text(B::IDC_VALUE), bad);
            EXPECT_EQ(condition_at(50, 0, 0).type, kGroundwaterNone);
        }
        driver().type(B::IDC_VALUE, "12.5");
        driver().click(plat::IDOK);
        EXPECT_EQ(steps(), before + 1);
        for (const int stage : {0, 2}) {
            EXPECT_EQ(condition_at(50, 0, stage).type, kGroundwaterTotalHead);
            EXPECT_EQ(condition_at(50, 0, stage).value, 12.5);
        }
        EXPECT_EQ(tool().total_head, 12.5);
        driver().type(B::IDC_VALUE, "1e300");
        mark_bottom_segment();
        driver().click(plat::IDOK);
        EXPECT_EQ(condition_at(50, 0, 1).value, 1e300);
        driver().click(plat::IDCANCEL);
        plat::run_posted_ui_tasks();
    }
}

// "Apply at this stage only" on stage 2 of 3 sets that stage's condition
// alone; without it the condition runs from the stage on.
TEST_F(GroundwaterBCTest, TheStageBoxKeepsTheConditionToTheShownStage) {
    for (const bool only : {true, false}) {
        SCOPED_TRACE(only ? "this stage only" : "from this stage on");
        mesh_model(kOrigins[1]);
        window().SetStage(1);
        open();
        driver().click(button_of(kGroundwaterTotalHead));
        driver().type(B::IDC_VALUE, "7.25");
        if (only) driver().click(B::IDC_THIS_STAGE_ONLY);
        mark_bottom_segment();
        driver().click(plat::IDOK);
        EXPECT_EQ(tool().later_stages, only ? 0 : 1);
        EXPECT_EQ(condition_at(50, 0, 0).type, kGroundwaterNone);
        EXPECT_EQ(condition_at(50, 0, 1).value, 7.25);
        EXPECT_EQ(condition_at(50, 0, 2).type, only ? kGroundwaterNone : kGroundwaterTotalHead);
        driver().click(plat::IDCANCEL);
        plat::run_posted_ui_tasks();
        window().SetStage(0);
    }
}

// The Linearly Varied Total Head dialog run on a request, as the view runs it.
struct HeadsRun {
    CLinearHeadParams heads;
    int stages = 1;
    bool ok = false;
};

HeadsRun run_heads(CLinearHeadParams heads, int stages, const std::function<void(DialogDriver&, L&)>& script) {
    ScriptedDialogRunner runner;
    GKT_Units units(kUnitsMetricKPa);
    CLinearTotalHeadDialog* shown = nullptr;
    runner.expect(L::IDD, [&](DialogDriver& d) {
        shown = dynamic_cast<L*>(&d.dialog());
        script(d, *shown);
    });
    CAnalysisDialogs::LinearTotalHead request{&units, stages, heads};
    HeadsRun result;
    result.ok = RunLinearTotalHeadDialog(request, nullptr);
    result.heads = request.heads;
    result.stages = stages;
    return result;
}

void set_cell(L& dialog, int row, int col, const std::string& text) { dialog.grid().SetItemText(row, col, text); }

TEST(LinearTotalHeadDialog, OneStageGreysTheStageBoxAndStoresSingleValues) {
    CLinearHeadParams heads;
    heads.staged = 1;
    const HeadsRun run = run_heads(heads, 1, [](DialogDriver& d, L& dialog) {
        EXPECT_EQ(d.dialog().GetWindowText(), "Linearly Varied Total Head");
        EXPECT_FALSE(d.item(L::IDC_STAGED)->IsWindowEnabled());
        EXPECT_EQ(dialog.grid().GetRowCount(), 2);
        EXPECT_EQ(dialog.grid().GetColumnCount(), 2);
        EXPECT_EQ(dialog.grid().GetItemText(0, 0), "Total Head at Start (m)");
        set_cell(dialog, 1, 0, "10");
        set_cell(dialog, 1, 1, "20");
        d.click(L::IDC_ALONG_BOUNDARY);
        d.click(plat::IDOK);
    });
    ASSERT_TRUE(run.ok);
    EXPECT_EQ(run.heads.start_head, 10);
    EXPECT_EQ(run.heads.end_head, 20);
    EXPECT_EQ(run.heads.staged, 0);
    EXPECT_EQ(run.heads.vary_by_vertical_distance, 0);
}

// Typed texts survive the switch to the single layout and back; with three
// stages every later entry takes stage 3's heads.
TEST(LinearTotalHeadDialog, StagedTextsSurviveTheSwitchAndLaterStagesTakeTheLast) {
    const HeadsRun run = run_heads(CLinearHeadParams{}, 3, [](DialogDriver& d, L& dialog) {
        d.click(L::IDC_STAGED);
        ASSERT_EQ(dialog.grid().GetRowCount(), 4);
        EXPECT_EQ(dialog.grid().GetItemText(0, 2), "Total Head at End (m)");
        EXPECT_EQ(dialog.grid().GetItemText(3, 0), "3");
        for (int r = 1; r <= 3; ++r) {
            set_cell(dialog, r, 1, std::to_string(r));
            set_cell(dialog, r, 2, std::to_string(10 * r));
        }
        d.click(L::IDC_STAGED);
        EXPECT_EQ(dialog.grid().GetRowCount(), 2);
        EXPECT_EQ(dialog.grid().GetItemText(1, 0), "1");
        EXPECT_EQ(dialog.grid().GetItemText(1, 1), "10");
        set_cell(dialog, 1, 0, "5");
        d.click(L::IDC_STAGED);
        EXPECT_EQ(dialog.grid().GetItemText(1, 1), "5");
        EXPECT_EQ(dialog.grid().GetItemText(2, 2), "20");
        EXPECT_EQ(dialog.grid().GetItemText(3, 1), "3");
        d.click(plat::IDOK);
    });
    ASSERT_TRUE(run.ok);
    EXPECT_EQ(run.heads.staged, 1);
    EXPECT_EQ(run.heads.start_heads[0], 5);
    EXPECT_EQ(run.heads.end_heads[1], 20);
    for (const std::size_t i : {std::size_t(2), std::size_t(3), std::size_t(kStageCount - 1)}) {
        EXPECT_EQ(run.heads.start_heads[i], 3) << i;
        EXPECT_EQ(run.heads.end_heads[i], 30) << i;
    }
}

// A cell that is no number keeps the dialog open on that cell with the
// grid's message, and the record stays as it was, in any row of 300 stages.
TEST(LinearTotalHeadDialog, ACellThatIsNoNumberKeepsTheDialogOpen) {
    CLinearHeadParams heads;
    heads.staged = 1;
    heads.start_heads.assign(kStageCount, 7.0);
    for (const int row : {1, 300})
        for (const char* bad : {"", "abc", "1e999"}) {
            SCOPED_TRACE(std::to_string(row) + " " + bad);
            MessageBoxRecorder boxes;
            const HeadsRun run = run_heads(heads, 300, [&](DialogDriver& d, L& dialog) {
                EXPECT_EQ(dialog.grid().GetRowCount(), 301);
                set_cell(dialog, row, 2, bad);
                d.click(plat::IDOK);
                EXPECT_FALSE(d.host().ended());
                EXPECT_EQ(dialog.grid().GetFocusCell().row, row);
                EXPECT_EQ(dialog.grid().GetFocusCell().col, 2);
                d.click(plat::IDCANCEL);
            });
            EXPECT_FALSE(run.ok);
            ASSERT_EQ(boxes.boxes().size(), 1u);
            EXPECT_EQ(boxes.boxes()[0].text, L::kNotANumber);
            EXPECT_EQ(boxes.boxes()[0].caption, "Input Error");
        }
}

// OK without a change keeps every value to the last bit.
TEST(LinearTotalHeadDialog, AnUnchangedOkKeepsEveryValue) {
    CLinearHeadParams heads;
    heads.start_head = 512.3456;
    heads.end_head = 0.1 + 0.2;
    heads.staged = 0;
    heads.start_heads[1] = 4500000.123456789;
    const HeadsRun run = run_heads(heads, 2, [](DialogDriver& d, L& dialog) {
        EXPECT_EQ(dialog.grid().GetItemText(1, 0), "512.3456");
        d.click(plat::IDOK);
    });
    ASSERT_TRUE(run.ok);
    EXPECT_EQ(run.heads.start_head, 512.3456);
    EXPECT_EQ(run.heads.end_head, 0.1 + 0.2);
    EXPECT_EQ(run.heads.start_heads[1], 4500000.123456789);
}

// The materials' rows with their assignments; Select All and Clear All; the
// ticks after OK, nothing after Cancel.
TEST(AssignPiezoDialog, ListsEveryMaterialWithItsAssignmentAndGivesTheTicks) {
    std::vector<CMaterialProperties> materials(40);
    for (std::size_t i = 0; i < materials.size(); ++i) materials[i].name = "Material " + std::to_string(i + 1);
    materials[0].staged_piezo = 1;
    materials[1].SetStagePiezoNumber(0, 3);
    materials[2].SetStagePiezoNumber(0, 25);
    materials[3].SetStagePiezoNumber(0, -4);
    struct Case {
        const char* name;
        std::vector<int> clicks;  // rows, then -1 Select All, -2 Clear All
        bool ok;
        std::vector<int> ticked;
    };
    const Case cases[] = {
        {"two rows", {1, 39}, true, {1, 39}},
        {"select all, clear all", {-1, -2}, true, {}},
        {"select all", {-1}, true, {}},
        {"cancel", {2}, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedDialogRunner runner;
        runner.expect(CAssignPiezoDialog::IDD, [&](DialogDriver& d) {
            const plat::DlgItem& list = *d.item(CAssignPiezoDialog::IDC_LIST);
            EXPECT_EQ(list.GetItemCount(), 40);
            EXPECT_EQ(list.GetItemText(0, 1), "Staged Piezo Lines");
            EXPECT_EQ(list.GetItemText(1, 1), "Piezo 3");
            EXPECT_EQ(list.GetItemText(2, 1), "Piezo 25");
            EXPECT_EQ(list.GetItemText(3, 1), "None");
            EXPECT_EQ(list.GetItemText(39, 0), "Material 40");
            for (const int click : c.clicks) {
                if (click >= 0) d.click_row(CAssignPiezoDialog::IDC_LIST, click);
                if (click == -1) d.click(CAssignPiezoDialog::IDC_SELECT_ALL);
                if (click == -2) d.click(CAssignPiezoDialog::IDC_CLEAR_ALL);
            }
            d.click(c.ok ? plat::IDOK : plat::IDCANCEL);
        });
        CAnalysisDialogs::AssignPiezo request{&materials, {}};
        EXPECT_EQ(RunAssignPiezoDialog(request, nullptr), c.ok);
        if (!c.ok) continue;
        ASSERT_EQ(request.ticks.size(), materials.size());
        std::vector<int> ticked;
        for (std::size_t i = 0; i < request.ticks.size(); ++i)
            if (request.ticks[i]) ticked.push_back(int(i));
        if (std::string(c.name) == "select all")
            EXPECT_EQ(ticked.size(), materials.size());
        else
            EXPECT_EQ(ticked, c.ticked);
    }
}

class AddPiezoLineTest : public DrawnModelFixture {
protected:
    AddPiezoLineTest() : DrawnModelFixture("add_piezo_line") {
        analysis().assign_piezo = [](CAnalysisDialogs::AssignPiezo& request) {
            return RunAssignPiezoDialog(request, nullptr);
        };
    }
    std::vector<CMaterialProperties>& materials() const { return doc().GetSettings()->model_data().materials; }
    const CPiezometricLineEntity* line() const {
        for (CEntity* e : manager().entities())
            if (auto* piezo = dynamic_cast<CPiezometricLineEntity*>(e)) return piezo;
        return nullptr;
    }
};

// The line's Enter asks which materials take it: a ticked material, staged
// before, takes the new line in every stage, in the line's one undo step;
// Cancel adds the line and assigns nothing.
TEST_F(AddPiezoLineTest, TheTickedMaterialsTakeTheNewLine) {
    for (const bool ok : {true, false}) {
        SCOPED_TRACE(ok ? "OK" : "Cancel");
        draw_model(kOrigins[1]);
        for (CEntity* e : std::vector<CEntity*>(manager().entities().begin(), manager().entities().end()))
            if (dynamic_cast<CPiezometricLineEntity*>(e)) manager().remove_entity(e, true);
        doc().RebuildPiezoPool();
        doc().GetSettings()->groundwater().method = CGroundwaterSettings::kPiezometricLines;
        materials().resize(2);
        materials()[1].staged_piezo = 1;
        materials()[1].SetStagePiezoNumber(1, 9);
        commit("Define materials");
        ASSERT_TRUE(enabled(QV_CMD_ADD_PIEZOMETRIC_LINE));
        run(QV_CMD_ADD_PIEZOMETRIC_LINE);
        EXPECT_EQ(mode(), InteractiveMode::AddPiezometricLine);
        click(-10, 50);
        click(110, 52);
        ScriptedDialogRunner runner;
        bool shown = false;
        runner.expect(CAssignPiezoDialog::IDD, [&](DialogDriver& d) {
            shown = true;
            EXPECT_EQ(d.item(CAssignPiezoDialog::IDC_LIST)->GetItemText(1, 1), "Staged Piezo Lines");
            d.click_row(CAssignPiezoDialog::IDC_LIST, 1);
            d.click(ok ? plat::IDOK : plat::IDCANCEL);
        });
        const int before = steps();
        enter();
        EXPECT_TRUE(shown);
        ASSERT_NE(line(), nullptr);
        EXPECT_EQ(steps(), before + 1);
        EXPECT_EQ(mode(), InteractiveMode::Idle);
        EXPECT_EQ(materials()[1].staged_piezo, ok ? 0 : 1);
        EXPECT_EQ(materials()[1].GetStagePiezoNumber(0), ok ? line()->GetNumber() : 0);
        EXPECT_EQ(materials()[1].GetStagePiezoNumber(1), ok ? line()->GetNumber() : 0);
        EXPECT_EQ(materials()[0].GetStagePiezoNumber(0), 0);
        if (ok) {
            // Undo takes the assignment back with the line.
            run(GKT_CMD_EDIT_UNDO);
            EXPECT_EQ(line(), nullptr);
            EXPECT_EQ(materials()[1].staged_piezo, 1);
        }
    }
}

}  // namespace
