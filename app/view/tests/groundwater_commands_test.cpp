// Groundwater boundary conditions put on a meshed model through the view:
// the right-click condition commands with their value on the command line,
// the Set Boundary Conditions roll-up (scripted) over its picking modes, and
// the switch between the stress and the groundwater conditions, at the
// origin and at real-world coordinates.
#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/dialog_providers.h"
#include "app/groundwater_conditions_window.h"
#include "app/product_resources.h"
#include "app/view/mode_table.h"
#include "app/view/tests/placed_model_fixture.h"
#include "framework/cad/interaction/event.h"
#include "framework/cad/view/view_cad.h"
#include "mesh/generator/groundwater_bc.h"
#include "model/meshes/stage_mesh.h"
#include "model/objects/boundaries/bound_excavation.h"
#include "model/objects/boundaries/bound_external.h"
#include "model/objects/boundaries/tests/boundary_fixtures.h"
#include "model/objects/groundwater/piezometric_line.h"
#include "model/objects/settings/project_settings.h"
#include "plat/command.h"

namespace {

using Mode = InteractiveMode;

// What the scripted roll-up's controls hold; the test keeps it, the frame
// owns the window.
struct RollupControls {
    int kind = kGroundwaterTotalHead;
    double value = 0.0;
    bool seepage_face = false;
    int selection_mode = 0;
    bool propagate = true;
    bool accepted = true;
    int stores = 0;
};

class ScriptedConditionsRollup : public CGroundwaterConditionsWindow {
public:
    ScriptedConditionsRollup(CQuarvelDoc& doc, RollupControls& controls) : doc_(doc), controls_(controls) {}
    void BringToFront() override {}
    void Destroy() override {}
    void CancelInput(bool) override {}
    bool StoreSettings() override {
        ++controls_.stores;
        if (!controls_.accepted) return false;
        CToolSettings::GroundwaterTool& tool = doc_.GetToolSettings().groundwater;
        tool.type = controls_.kind;
        tool.value = controls_.value;
        tool.seepage_face = controls_.seepage_face ? 1 : 0;
        tool.selection_mode = controls_.selection_mode;
        tool.later_stages = controls_.propagate ? 1 : 0;
        return true;
    }

private:
    CQuarvelDoc& doc_;
    RollupControls& controls_;
};

class GroundwaterCommandsTest : public PlacedModelTest {
protected:
    GroundwaterCommandsTest() : PlacedModelTest("groundwater_commands") {}

    // The box around its excavation, meshed, in three stages, groundwater
    // by finite elements.
    void mesh_model() {
        CProjectSettings& settings = *doc().GetSettings();
        settings.groundwater().method = CGroundwaterSettings::kFiniteElement;
        settings.analysis().SetNumStages(3);
        external_ = add_box_model();
        run(QV_CMD_DISCRETIZE_AND_MESH);
        ASSERT_NE(doc().GetStageMesh(), nullptr);
    }
    CStageMesh& mesh() const { return *doc().GetStageMesh(); }
    CToolSettings::GroundwaterTool& tool() const { return doc().GetToolSettings().groundwater; }

    // The external boundary's vertex at (100, 0) and the bottom segment,
    // picked as a right click picks them.
    void pick_corner_vertex() { external_->set_vertex_flags(1, 1, 0); }
    void pick_bottom_segment() { external_->set_segment_marked(1, 1); }
    void clear_picks() {
        manager().clear_all_vertex_marks();
        manager().deselect_all_vertices();
    }

    // The condition in the stage of the boundary node nearest to the model point.
    CGroundwaterBC node_condition(double x, double y, int stage) const {
        const CMeshNode* nearest = nullptr;
        double best = 1e300;
        for (int i = kFirstMeshNode; i < mesh().GetNodeCount(); ++i) {
            const CMeshNode* n = mesh().GetNode(i);
            const double d = std::hypot(n->x() - x0() - x, n->y() - y0() - y);
            if (mesh().IsBoundaryNode(i) && d < best) best = d, nearest = n;
        }
        return nearest ? nearest->GetGroundwater(stage) : CGroundwaterBC();
    }
    // The infiltration sides of the stage and the sum of their normal flux.
    std::pair<int, double> infiltration(int stage) const {
        std::vector<CInfiltrationSide> sides;
        mesh().BuildElementArray();
        mesh().CollectGroundwaterBCs(stage, sides);
        mesh().FreeElementArray();
        double sum = 0.0;
        for (const CInfiltrationSide& side : sides) sum += side.qn;
        return {int(sides.size()), sum};
    }

    std::string command_text() const { return frame().GetCommandText(); }
    std::string prompt() { return ask(kModePrompt); }
    void install_rollup() {
        app->dialogs().analysis.groundwater_conditions = [this](CMainFrame&, plat::Document&) {
            return std::make_unique<ScriptedConditionsRollup>(doc(), controls_);
        };
    }

    CBound_External* external_ = nullptr;
    RollupControls controls_;
};

// Each right-click condition on what it is put on: the kinds with a value
// offer the last one of their kind on the command line and apply what Enter
// finds there; the others apply at once. Either way the condition holds
// from the current stage on and is never a seepage face, whatever the
// roll-up last said.
TEST_P(GroundwaterCommandsTest, RightClickConditionsApplyAtOnceOrAfterTheirValue) {
    mesh_model();
    window().SetStage(1);
    tool().total_head = 512.3456;
    tool().nodal_flow = -0.25;
    tool().infiltration = 1e-7;
    struct Case {
        const char* name;
        unsigned command;
        bool vertex;          // picked: the corner vertex, else the bottom segment
        const char* prompt;   // null: no value asked
        const char* offered;  // the command line's text
        const char* typed;    // what Enter finds there; null: as offered
        int kind;
        double value;
        const char* step;
    };
    const Case cases[] = {
        {"total head on a vertex", QV_CMD_SET_TOTAL_HEAD, true, "Enter Total Head value (m)", "512.3456", nullptr,
         kGroundwaterTotalHead, 512.3456, "Set Total Head"},
        {"nodal flow on a vertex", QV_CMD_SET_NODAL_FLOW, true, "Enter Nodal Flow value (m3/s)", "-0.25", "-3.5",
         kGroundwaterNodalFlow, -3.5, "Set Nodal Flow"},
        {"zero pressure on a vertex", QV_CMD_SET_ZERO_PRESSURE, true, nullptr, "", nullptr, kGroundwaterZeroPressure,
         0.0, "Set Zero Pressure"},
        {"unknown on a vertex", QV_CMD_SET_UNKNOWN, true, nullptr, "", nullptr, kGroundwaterUnknown, 0.0,
         "Set Unknown BC"},
        {"total head on a segment", QV_CMD_SET_TOTAL_HEAD, false, "Enter Total Head value (m)", "512.3456", "20",
         kGroundwaterTotalHead, 20.0, "Set Total Head"},
        {"removed from the segment", QV_CMD_REMOVE_CONDITION, false, nullptr, "", nullptr, kGroundwaterNone, 0.0,
         "Remove Groundwater BC"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tool().seepage_face = 1;
        tool().later_stages = 0;
        frame().SetCommandText(std::string());
        c.vertex ? pick_corner_vertex() : pick_bottom_segment();
        const int before = steps();
        run(c.command);
        if (c.prompt) {
            ASSERT_EQ(mode(), Mode::GroundwaterConditionValue);
            EXPECT_EQ(prompt(), c.prompt);
            EXPECT_EQ(command_text(), c.offered);
            EXPECT_EQ(steps(), before);
            enter(c.typed ? c.typed : c.offered);
        }
        EXPECT_EQ(mode(), Mode::Idle);
        EXPECT_EQ(steps(), before + 1);
        EXPECT_EQ(last_step(), c.step);
        EXPECT_TRUE(boxes_shown().empty());
        // The corner, and for the segment a node in its middle too.
        for (const double x : c.vertex ? std::vector<double>{100} : std::vector<double>{100, 50}) {
            const CGroundwaterBC shown = node_condition(x, 0, 1);
            EXPECT_EQ(shown.type, c.kind) << x;
            if (c.kind == kGroundwaterTotalHead || c.kind == kGroundwaterNodalFlow) EXPECT_EQ(shown.value, c.value);
            EXPECT_EQ(shown.seep, 0);
            EXPECT_EQ(node_condition(x, 0, 2).type, c.kind) << "later stages take it";
            EXPECT_EQ(node_condition(x, 0, 0).type, kGroundwaterNone) << "earlier ones do not";
        }
        EXPECT_EQ(tool().seepage_face, 0);
        EXPECT_EQ(tool().later_stages, 1);
    }
    EXPECT_EQ(tool().total_head, 20.0) << "the value typed last is offered next";
    EXPECT_EQ(tool().nodal_flow, -3.5);
}

// Infiltration goes on segments and is shown by the elements' sides; on a
// vertex, like nodal flow on a segment, the document refuses it: nothing
// is applied and no step recorded.
TEST_P(GroundwaterCommandsTest, InfiltrationTakesSegmentsAndNodalFlowVertices) {
    mesh_model();
    tool().infiltration = 2e-6;
    struct Case {
        const char* name;
        unsigned command;
        bool vertex;
        const char* prompt;
        bool applied;
    };
    const Case cases[] = {
        {"normal infiltration on a vertex", QV_CMD_SET_NORMAL_INFILTRATION, true,
         "Enter Normal Infiltration value (m/s)", false},
        {"nodal flow on a segment", QV_CMD_SET_NODAL_FLOW, false, "Enter Nodal Flow value (m3/s)", false},
        {"vertical infiltration on a segment", QV_CMD_SET_VERTICAL_INFILTRATION, false,
         "Enter Vertical Infiltration value (m/s)", true},
        {"normal infiltration on a segment", QV_CMD_SET_NORMAL_INFILTRATION, false,
         "Enter Normal Infiltration value (m/s)", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.vertex ? pick_corner_vertex() : pick_bottom_segment();
        const int before = steps();
        run(c.command);
        ASSERT_EQ(mode(), Mode::GroundwaterConditionValue);
        EXPECT_EQ(prompt(), c.prompt);
        enter(command_text());
        EXPECT_EQ(mode(), Mode::Idle);
        EXPECT_EQ(steps(), before + (c.applied ? 1 : 0));
        if (!c.applied) EXPECT_EQ(node_condition(100, 0, 0).type, kGroundwaterNone);
        clear_picks();
    }
    // The bottom side's element sides carry the flux.
    const auto [sides, flux] = infiltration(0);
    EXPECT_GT(sides, 0);
    EXPECT_NE(flux, 0.0);
}

// What a right-click condition refuses: neither or both of vertices and
// segments picked end everything before a value is asked; a value that is
// not a number is said so, applies nothing and stays on the command line
// to be put right.
TEST_P(GroundwaterCommandsTest, RefusedPicksAndValuesApplyNothing) {
    mesh_model();
    struct Picks {
        const char* name;
        bool vertex, segment;
    };
    for (const Picks& p : {Picks{"neither", false, false}, Picks{"both", true, true}}) {
        SCOPED_TRACE(p.name);
        if (p.vertex) pick_corner_vertex();
        if (p.segment) pick_bottom_segment();
        const int before = steps();
        run(QV_CMD_SET_TOTAL_HEAD);
        EXPECT_EQ(mode(), Mode::Idle);
        EXPECT_EQ(steps(), before);
        EXPECT_EQ(node_condition(100, 0, 0).type, kGroundwaterNone);
        clear_picks();
    }

    tool().total_head = 4.0;
    pick_corner_vertex();
    run(QV_CMD_SET_TOTAL_HEAD);
    const int before = steps();
    for (const char* text : {"", "abc", "1e999", "-inf", "12 m"}) {
        SCOPED_TRACE(text);
        boxes.clear();
        enter(text);
        EXPECT_EQ(boxes_shown(), std::vector<std::string>{"The Total Head value must be a number."});
        EXPECT_EQ(mode(), Mode::GroundwaterConditionValue);
        EXPECT_EQ(command_text(), text);
        EXPECT_EQ(steps(), before);
        EXPECT_EQ(node_condition(100, 0, 0).type, kGroundwaterNone);
        EXPECT_EQ(tool().total_head, 4.0);
    }
    enter("12");
    EXPECT_EQ(mode(), Mode::Idle);
    EXPECT_EQ(steps(), before + 1);
    EXPECT_EQ(node_condition(100, 0, 0).value, 12.0);
}

// The roll-up's picking modes: Set Boundary Conditions opens the roll-up
// over the mode of its selection mode with the groundwater display on;
// Enter takes the roll-up's controls and applies them to what was picked,
// as often as the user likes; a store the roll-up refuses applies nothing.
TEST_P(GroundwaterCommandsTest, TheRollupAppliesItsConditionToThePicksOnEachEnter) {
    mesh_model();
    EXPECT_FALSE(state(QV_CMD_SET_GROUNDWATER_CONDITIONS).enabled()) << "greyed until the program has the roll-up";
    install_rollup();
    ASSERT_TRUE(state(QV_CMD_SET_GROUNDWATER_CONDITIONS).enabled());
    view().options().groundwater_conditions = false;
    tool().type = kGroundwaterTotalHead;
    run(QV_CMD_SET_GROUNDWATER_CONDITIONS);
    ASSERT_EQ(mode(), Mode::GroundwaterBySegments);
    EXPECT_EQ(state(QV_CMD_SET_GROUNDWATER_CONDITIONS).check(), plat::CmdUI::checked);
    EXPECT_TRUE(view().ShowsGroundwaterConditions());
    EXPECT_EQ(prompt(), "Select boundary segments to set Total Head");

    // The bottom side alone in the window.
    drag(-5, -5, 105, 5);
    EXPECT_TRUE(mesh().HasSelectedNodes()) << "the picked segments' nodes are shown selected";
    controls_.value = 35.0;
    controls_.propagate = false;
    const int before = steps();
    enter();
    EXPECT_EQ(controls_.stores, 1);
    EXPECT_EQ(steps(), before + 1);
    EXPECT_EQ(node_condition(50, 0, 0).value, 35.0);
    EXPECT_EQ(node_condition(50, 0, 1).type, kGroundwaterNone) << "this stage only";
    EXPECT_EQ(mode(), Mode::GroundwaterBySegments) << "the mode stays for the next";

    drag(-5, 95, 105, 105);
    controls_.accepted = false;
    enter();
    EXPECT_EQ(steps(), before + 1) << "a refused store applies nothing";
    controls_.accepted = true;
    controls_.kind = kGroundwaterZeroPressure;
    enter();
    EXPECT_EQ(steps(), before + 2);
    EXPECT_EQ(node_condition(50, 100, 0).type, kGroundwaterZeroPressure);
    enter();
    EXPECT_EQ(steps(), before + 2) << "the picks were used up";

    // The command again closes the roll-up and ends the mode.
    run(QV_CMD_SET_GROUNDWATER_CONDITIONS);
    EXPECT_EQ(mode(), Mode::Idle);
    EXPECT_EQ(frame().rollup(RollupKind::groundwater_conditions), nullptr);
}

// By nodes a click takes the boundary nodes within six pixels of it and
// never an interior node; a window takes every boundary node in it. The
// roll-up's change of selection mode starts the pick afresh.
TEST_P(GroundwaterCommandsTest, NodePicksTakeBoundaryNodesOnly) {
    mesh_model();
    install_rollup();
    tool().selection_mode = 2;
    tool().type = kGroundwaterTotalHead;
    run(QV_CMD_SET_GROUNDWATER_CONDITIONS);
    ASSERT_EQ(mode(), Mode::GroundwaterByNodes);
    EXPECT_EQ(prompt(), "Select boundary nodes to set Total Head");
    drag(-5, -5, 105, 105);
    const std::vector<int> selected = mesh().GetSelectedNodes();
    ASSERT_FALSE(selected.empty());
    EXPECT_TRUE(std::all_of(selected.begin(), selected.end(), [&](int n) { return mesh().IsBoundaryNode(n); }));
    EXPECT_TRUE(state(QV_CMD_DONE_SELECTION_PICK).enabled());

    // Starting afresh drops every pick.
    external_->set_segment_marked(2, 1);
    view().BeginGroundwaterConditionPick(true);
    EXPECT_FALSE(mesh().HasSelectedNodes());
    EXPECT_EQ(external_->count_marked_segments(), 0);

    // Close up: a click beside the corner takes the corner's node only.
    mapper().set_world_origin(x0() - 10, y0() + 7.2);
    mapper().set_world_size(20.0, 14.4);
    click(0.1, 0.1);
    const int corner = mesh().FindNodeAt(x0(), y0(), 0, -1.0);
    EXPECT_EQ(mesh().GetSelectedNodes(), std::vector<int>{corner});
    // Inside the model, away from the boundary, a click takes nothing.
    click(5, 5);
    EXPECT_EQ(mesh().GetSelectedNodes(), std::vector<int>{corner});
    controls_.selection_mode = 2;
    controls_.kind = kGroundwaterNodalFlow;
    controls_.value = 0.5;
    enter();
    EXPECT_EQ(node_condition(0, 0, 0).type, kGroundwaterNodalFlow);
}

// The pick prompt names the pick and what the condition does; a kind out of
// range leaves the prompt untaken. The pop-up of the picking modes.
TEST_P(GroundwaterCommandsTest, PromptsNameThePickAndTheCondition) {
    const char* const picks[] = {"segments", "vertices", "nodes"};
    const char* const actions[] = {"remove Groundwater BC", "set Total Head",          "set Zero Pressure",
                                   "set Unknown BC",        "set Nodal Flow",          "set Normal Infiltration",
                                   "set Vertical Infiltration"};
    for (int pick = 0; pick < 3; ++pick)
        for (int kind = 0; kind <= 7; ++kind) {
            doc().mode = int(Mode::GroundwaterBySegments) + pick;
            tool().type = kind;
            const std::string expected =
                kind <= 6 ? std::string("Select boundary ") + picks[pick] + " to " + actions[kind] : "<untaken>";
            EXPECT_EQ(prompt(), expected) << pick << " " << kind;
        }
    GKT_QXContextMenu menu(&app->resources());
    const plat::Menu* popup = view().build_context_menu(menu, 10, 10);
    ASSERT_NE(popup, nullptr);
    std::vector<std::string> texts;
    for (int i = 0; i < popup->item_count(); ++i) texts.push_back(popup->item_at(i)->text);
    EXPECT_EQ(texts, (std::vector<std::string>{"&Done Selection", "Selection &Filter...", "&Selection Window",
                                               "&Clear Selection", "", "Cancel", "", "Close Menu"}));
    doc().mode = 0;
}

// Show Boundary Conditions switches the drawing between the stress and the
// groundwater conditions of a finite-element groundwater model with a
// boundary; it is greyed otherwise, in an axisymmetric model too.
TEST_P(GroundwaterCommandsTest, ShowBoundaryConditionsTogglesWhereItApplies) {
    CProjectSettings& settings = *doc().GetSettings();
    settings.groundwater().method = CGroundwaterSettings::kFiniteElement;
    Add<CPiezometricLineEntity>(manager(), square_at(0, 0, 10));
    EXPECT_FALSE(state(QV_CMD_SHOW_GROUNDWATER_CONDITIONS).enabled()) << "a piezometric line alone";
    Add<CBound_External>(manager(), square_at(0, 0, 100));
    ASSERT_TRUE(state(QV_CMD_SHOW_GROUNDWATER_CONDITIONS).enabled());
    view().options().groundwater_conditions = false;
    run(QV_CMD_SHOW_GROUNDWATER_CONDITIONS);
    EXPECT_EQ(state(QV_CMD_SHOW_GROUNDWATER_CONDITIONS).check(), plat::CmdUI::checked);
    EXPECT_TRUE(view().ShowsGroundwaterConditions());
    run(QV_CMD_SHOW_GROUNDWATER_CONDITIONS);
    EXPECT_EQ(state(QV_CMD_SHOW_GROUNDWATER_CONDITIONS).check(), plat::CmdUI::unchecked);
    EXPECT_FALSE(view().ShowsGroundwaterConditions());

    settings.analysis().SetAnalysisType(CAnalysisSettings::kAxisymmetric);
    EXPECT_FALSE(state(QV_CMD_SHOW_GROUNDWATER_CONDITIONS).enabled());
    settings.analysis().SetAnalysisType(CAnalysisSettings::kPlaneStrain);
    settings.groundwater().method = 0;
    EXPECT_FALSE(state(QV_CMD_SHOW_GROUNDWATER_CONDITIONS).enabled());
    view().options().groundwater_conditions = true;
    EXPECT_FALSE(view().ShowsGroundwaterConditions());
}

INSTANTIATE_TEST_SUITE_P(Places, GroundwaterCommandsTest, testing::Values(DPoint{0, 0}, DPoint{500000, 4500000}));

}  // namespace
