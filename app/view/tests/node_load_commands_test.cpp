// Picking mesh nodes for line loads, springs, liner moments and hinges, the
// add commands' dialogs, and stretching picked bolt ends, on a meshed model
// far from the origin, driven through the view's input and commands.
#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/dialog_providers.h"
#include "app/product_resources.h"
#include "app/view/tests/view_fixture.h"
#include "framework/cad/view/view_cad.h"
#include "model/meshes/stage_mesh.h"
#include "model/objects/boundaries/bound_excavation.h"
#include "model/objects/boundaries/bound_external.h"
#include "model/objects/boundaries/tests/boundary_fixtures.h"
#include "model/objects/loads/bolt.h"
#include "model/objects/settings/project_settings.h"
#include "plat/command.h"

namespace {

using Mode = InteractiveMode;

constexpr double kX0 = 500000.0, kY0 = 4500000.0;

CPointList square_at(double left, double bottom, double side) {
    CPointList points;
    for (const DPoint& p : square(left, bottom, side)) points.append({kX0 + p.x, kY0 + p.y});
    return points;
}

class NodeLoadCommandsTest : public ModelViewFixture {
protected:
    NodeLoadCommandsTest() : ModelViewFixture("node_loads") { show_model(); }

    // 200 by 144 units over the view's 800 by 576 pixels.
    void show_model() {
        mapper().set_world_origin(kX0 - 50, kY0 + 122);
        mapper().set_world_size(200.0, 144.0);
    }

    // The box (0, 0) to (100, 100) around the excavation (40, 40) to (60, 60).
    void mesh_model() {
        doc().GetSettings()->model_data().approximate_element_count = 300;
        Add<CBound_External>(manager(), square_at(0, 0, 100));
        Add<CBound_Excavation>(manager(), square_at(40, 40, 20));
        doc().GetChangeFlags().Clear();
        doc().GetChangeFlags().MarkGeometryEdited();
        ASSERT_TRUE(doc().CommitEdit("Add boundaries"));
        run(QV_CMD_DISCRETIZE_AND_MESH);
        ASSERT_NE(doc().GetStageMesh(), nullptr);
    }
    CStageMesh& mesh() const { return *doc().GetStageMesh(); }
    Mode mode() const { return static_cast<Mode>(doc().mode); }

    // The boundary nodes on the line y from x1 to x2, by x.
    std::vector<int> boundary_nodes_along(double y, double x1, double x2) const {
        std::vector<std::pair<double, int>> found;
        for (int i = kFirstMeshNode; i < mesh().GetNodeCount(); ++i) {
            const CMeshNode* n = mesh().GetNode(i);
            const double x = n->x() - kX0;
            if (mesh().IsBoundaryNode(i) && std::abs(n->y() - kY0 - y) < 1e-6 && x > x1 - 1e-6 && x < x2 + 1e-6)
                found.push_back({x, i});
        }
        std::sort(found.begin(), found.end());
        std::vector<int> nodes;
        for (const auto& [x, node] : found) nodes.push_back(node);
        return nodes;
    }
    int count_selected(bool boundary) const {
        const std::vector<int>& selected = mesh().GetSelectedNodes();
        return int(std::count_if(selected.begin(), selected.end(),
                                 [&](int node) { return mesh().IsBoundaryNode(node) == boundary; }));
    }
    int boundary_node_count() const {
        int count = 0;
        for (int i = kFirstMeshNode; i < mesh().GetNodeCount(); ++i) count += mesh().IsBoundaryNode(i) ? 1 : 0;
        return count;
    }

    plat::Point device(double x, double y) const { return mapper().world_to_device({kX0 + x, kY0 + y}); }
    void mouse(plat::MouseInput::Kind kind, plat::Point point, unsigned flags) {
        view().on_mouse({kind, point, flags});
    }
    void click(double x, double y) {
        mouse(plat::MouseInput::Kind::left_down, device(x, y), plat::MK_LBUTTON);
        mouse(plat::MouseInput::Kind::left_up, device(x, y), 0);
    }
    void drag(double x1, double y1, double x2, double y2) {
        using Kind = plat::MouseInput::Kind;
        mouse(Kind::left_down, device(x1, y1), plat::MK_LBUTTON);
        mouse(Kind::move, device((x1 + x2) / 2, (y1 + y2) / 2), plat::MK_LBUTTON);
        mouse(Kind::move, device(x2, y2), plat::MK_LBUTTON);
        mouse(Kind::left_up, device(x2, y2), 0);
    }
    // A window over the whole model.
    void drag_over_model() { drag(-5, -5, 105, 105); }
    void enter() { frame().OnFinishOperation(); }
    void escape() { frame().OnCancelOperation(); }
    CToolSettings& tools() const { return doc().GetToolSettings(); }
    void set_pick_any(bool any) { tools().nodal_force.pick = tools().spring.pick = any ? 1 : 0; }

    // Liners on the excavation's bottom side, edge by edge.
    std::vector<int> line_bottom_of_excavation() {
        const std::vector<int> nodes = boundary_nodes_along(40, 40, 60);
        for (std::size_t i = 0; i + 1 < nodes.size(); ++i)
            EXPECT_GT(mesh().SetLinerElement(nodes[i], nodes[i + 1], 1, 0, -1, false), 0);
        return nodes;
    }

    CAnalysisDialogs& analysis() const { return app->dialogs().analysis; }
    CPropertyDialogs& properties() const { return app->dialogs().properties; }
};

// Whether a window over the whole model selects interior nodes: loads normal
// or at an angle to the boundary only ever take boundary nodes; otherwise the
// pick flag decides.
TEST_F(NodeLoadCommandsTest, BoundaryOnlyPickingFollowsTheModeTheLoadAndThePickFlag) {
    mesh_model();
    doc().GetSettings()->SetHasNodalForces(true);
    doc().GetSettings()->SetHasNodalSprings(true);
    int orientation = CDistributedLoad::kVertical;
    analysis().add_line_load = [&](CAnalysisDialogs::LineLoad& dialog) {
        dialog.load.type = orientation;
        return true;
    };
    analysis().add_spring = [](CAnalysisDialogs::Spring&) { return true; };
    struct Case {
        const char* name;
        unsigned command;
        Mode mode;
        int orientation;
        bool pick_any;
        bool interior;
    };
    const Case cases[] = {
        {"normal to boundary, any node", QV_CMD_ADD_LINE_LOAD, Mode::AddLineLoad, CDistributedLoad::kNormal, true,
         false},
        {"angle to boundary, any node", QV_CMD_ADD_LINE_LOAD, Mode::AddLineLoad, CDistributedLoad::kLocalAngle, true,
         false},
        {"vertical, any node", QV_CMD_ADD_LINE_LOAD, Mode::AddLineLoad, CDistributedLoad::kVertical, true, true},
        {"vertical, boundary nodes", QV_CMD_ADD_LINE_LOAD, Mode::AddLineLoad, CDistributedLoad::kVertical, false,
         false},
        {"deleting, normal load, any node", QV_CMD_DELETE_LINE_LOAD, Mode::DeleteLineLoad, CDistributedLoad::kNormal,
         true, true},
        {"springs, any node", QV_CMD_ADD_SPRING, Mode::AddSpring, CDistributedLoad::kNormal, true, true},
        {"springs, boundary nodes", QV_CMD_DELETE_SPRING, Mode::DeleteSpring, CDistributedLoad::kNormal, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        orientation = c.orientation;
        set_pick_any(true);
        run(c.command);
        ASSERT_EQ(mode(), c.mode);
        EXPECT_EQ(state(c.command).check(), plat::CmdUI::checked);
        const bool needs_boundary = c.mode == Mode::AddLineLoad && c.orientation != CDistributedLoad::kVertical;
        // The dialog's normal load drops the any-node flag; the menu item stays greyed.
        EXPECT_EQ(tools().nodal_force.pick, needs_boundary ? 0 : 1);
        EXPECT_EQ(state(QV_CMD_PICK_ANY_NODE).enabled(), !needs_boundary);
        set_pick_any(c.pick_any);

        // Enter with nothing picked: the mode waits.
        const int before = steps();
        enter();
        EXPECT_EQ(mode(), c.mode);
        EXPECT_EQ(steps(), before);

        drag_over_model();
        EXPECT_EQ(count_selected(true), boundary_node_count());
        EXPECT_EQ(count_selected(false) > 0, c.interior);
        EXPECT_TRUE(state(QV_CMD_DONE_SELECTION_NODES).enabled());
        escape();
        EXPECT_EQ(mode(), Mode::Idle);
        EXPECT_FALSE(mesh().HasSelectedNodes());
        EXPECT_FALSE(state(QV_CMD_DONE_SELECTION_NODES).enabled());
    }
}

// Switching to boundary nodes drops the interior nodes already picked and
// keeps the boundary ones; both pick flags follow the radio pair.
TEST_F(NodeLoadCommandsTest, PickByBoundaryNodesDropsInteriorNodesAlreadySelected) {
    mesh_model();
    analysis().add_spring = [](CAnalysisDialogs::Spring&) { return true; };
    run(QV_CMD_ADD_SPRING);
    run(QV_CMD_PICK_ANY_NODE);
    EXPECT_EQ(tools().nodal_force.pick, 1);
    EXPECT_EQ(state(QV_CMD_PICK_ANY_NODE).check(), plat::CmdUI::checked);
    EXPECT_EQ(state(QV_CMD_PICK_BOUNDARY_NODES).check(), plat::CmdUI::unchecked);
    drag_over_model();
    ASSERT_GT(count_selected(false), 0);
    const int boundary = count_selected(true);

    run(QV_CMD_PICK_BOUNDARY_NODES);
    EXPECT_EQ(count_selected(false), 0);
    EXPECT_EQ(count_selected(true), boundary);
    EXPECT_EQ(tools().nodal_force.pick, 0);
    EXPECT_EQ(tools().spring.pick, 0);
    EXPECT_EQ(state(QV_CMD_PICK_BOUNDARY_NODES).check(), plat::CmdUI::checked);
    EXPECT_EQ(mode(), Mode::AddSpring);
}

// The liner modes keep only the end nodes of liners that are not on a
// joint's faces, whatever else the window holds.
TEST_F(NodeLoadCommandsTest, LinerModesKeepOnlyLinerEndNodes) {
    mesh_model();
    const std::vector<int> lined = line_bottom_of_excavation();
    ASSERT_GE(lined.size(), 3u);
    // The last liner lies on a joint's face: its far end is no liner end.
    const int last = mesh().GetLinerElementCount() - 1;
    mesh().EditLinerElement(last)->joint_attached = 1;
    const std::vector<int> expected(lined.begin(), lined.end() - 1);
    // Something to delete.
    CLinerMoment moment;
    moment.node = lined[0];
    ASSERT_TRUE(mesh().AddLinerMoment(moment, true));
    CLinerHinge hinge;
    hinge.node = lined[1];
    ASSERT_TRUE(mesh().AddLinerHinge(hinge, true));

    properties().add_liner_moment = [](CPropertyDialogs::LinerMoment&) { return true; };
    struct Case {
        unsigned command;
        Mode mode;
        const char* prompt;
    };
    const Case cases[] = {
        {QV_CMD_ADD_LINER_MOMENT, Mode::AddLinerMoment, "Select liner nodes to add moments"},
        {QV_CMD_DELETE_LINER_MOMENT, Mode::DeleteLinerMoment, "Select liner nodes to delete moments"},
        {QV_CMD_ADD_LINER_HINGE, Mode::AddLinerHinge, "Select liner nodes to add hinges"},
        {QV_CMD_DELETE_LINER_HINGE, Mode::DeleteLinerHinge, "Select liner nodes to delete hinges"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.prompt);
        run(c.command);
        ASSERT_EQ(mode(), c.mode);
        EXPECT_EQ(mode_prompt(), c.prompt);
        // The excavation's top side holds no liner.
        drag(35, 55, 65, 65);
        EXPECT_FALSE(mesh().HasSelectedNodes());
        // Close up, a click takes the liner end under it; a second one
        // drops it.
        mapper().set_world_origin(kX0 + 30, kY0 + 58);
        mapper().set_world_size(40.0, 28.8);
        const CMeshNode* end = mesh().GetNode(expected[1]);
        click(end->x() - kX0, end->y() - kY0);
        EXPECT_EQ(mesh().GetSelectedNodes(), std::vector<int>{expected[1]});
        click(end->x() - kX0, end->y() - kY0);
        EXPECT_FALSE(mesh().HasSelectedNodes());
        show_model();
        drag_over_model();
        EXPECT_EQ(mesh().GetSelectedNodes(), expected);
        escape();
    }
}

// The add commands open their dialog on the current definition and store
// it back on OK; Cancel leaves the view idle. Without its dialog a command
// is greyed.
TEST_F(NodeLoadCommandsTest, AddCommandsTakeTheirDefinitionFromTheirDialogs) {
    mesh_model();
    line_bottom_of_excavation();
    doc().GetSettings()->analysis().SetNumStages(3);
    window().SetStage(2);
    bool ok = false;
    int asked = 0;
    analysis().add_line_load = [&](CAnalysisDialogs::LineLoad& d) {
        ++asked;
        EXPECT_EQ(d.stage_count, 3);
        d.load.magnitude1 = 7.5;
        return ok;
    };
    analysis().add_spring = [&](CAnalysisDialogs::Spring& d) {
        ++asked;
        EXPECT_EQ(d.install_stage, 2);
        EXPECT_EQ(d.kx, 30000.0);
        d.kx = 12.0;
        d.install_stage = 1;
        return ok;
    };
    properties().add_liner_moment = [&](CPropertyDialogs::LinerMoment& d) {
        ++asked;
        EXPECT_EQ(d.stage_count, 3);
        d.moment.moment = -4.0;
        return ok;
    };
    properties().add_liner_hinge = [&](CPropertyDialogs::LinerHinge& d) {
        ++asked;
        EXPECT_EQ(d.install_stage, 2);
        d.remove = true;
        d.remove_stage = 2;
        return ok;
    };
    using Shown = bool CQuarvelViewOptions::*;
    const Shown loads = &CQuarvelViewOptions::line_loads_and_springs;
    const Shown liners = &CQuarvelViewOptions::liner_moments_and_hinges;
    struct Case {
        unsigned command;
        Mode mode;
        std::function<bool()> stored;
        std::function<void()> remove_dialog;
        Shown shown;
    };
    const Case cases[] = {
        {QV_CMD_ADD_LINE_LOAD, Mode::AddLineLoad, [&] { return tools().nodal_force.load.magnitude1 == 7.5; },
         [&] { analysis().add_line_load = nullptr; }, loads},
        {QV_CMD_ADD_SPRING, Mode::AddSpring,
         [&] { return tools().spring.kx == 12.0 && tools().spring.install_stage == 1; },
         [&] { analysis().add_spring = nullptr; }, loads},
        {QV_CMD_ADD_LINER_MOMENT, Mode::AddLinerMoment, [&] { return tools().moment.moment == -4.0; },
         [&] { properties().add_liner_moment = nullptr; }, liners},
        {QV_CMD_ADD_LINER_HINGE, Mode::AddLinerHinge,
         [&] { return tools().hinge.is_removed == 1 && tools().hinge.remove_stage == 2; },
         [&] { properties().add_liner_hinge = nullptr; }, liners},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        EXPECT_TRUE(state(c.command).enabled());
        // The running mode ends before the dialog opens.
        run(QV_CMD_PAN);
        ASSERT_EQ(mode(), Mode::Pan);
        ok = false;
        asked = 0;
        run(c.command);
        EXPECT_EQ(asked, 1);
        EXPECT_EQ(mode(), Mode::Idle);
        EXPECT_FALSE(c.stored());
        ok = true;
        // The mode shows what it edits, with the values and without the
        // groundwater conditions.
        view().options().*c.shown = false;
        view().options().boundary_condition_values = false;
        view().options().groundwater_conditions = true;
        run(c.command);
        EXPECT_EQ(mode(), c.mode);
        EXPECT_TRUE(c.stored());
        EXPECT_TRUE(view().options().*c.shown);
        EXPECT_TRUE(view().options().boundary_condition_values);
        EXPECT_FALSE(view().options().groundwater_conditions);
        // The command again only ends its mode.
        asked = 0;
        run(c.command);
        EXPECT_EQ(asked, 0);
        EXPECT_EQ(mode(), Mode::Idle);
        c.remove_dialog();
        EXPECT_FALSE(state(c.command).enabled());
    }
}

// A right click in the node modes shows their selection pop-up: the pick
// pair for loads and springs, none for the liner modes.
TEST_F(NodeLoadCommandsTest, RightClickShowsTheModesSelectionPopUp) {
    mesh_model();
    line_bottom_of_excavation();
    doc().GetSettings()->SetHasNodalSprings(true);
    constexpr unsigned sep = 0;
    struct Case {
        unsigned command;
        std::vector<unsigned> items;
    };
    const Case cases[] = {
        {QV_CMD_DELETE_SPRING,
         {QV_CMD_DONE_SELECTION_NODES, sep, QV_CMD_PICK_BOUNDARY_NODES, QV_CMD_PICK_ANY_NODE, sep,
          QV_CMD_CLEAR_SELECTION, sep, QV_CMD_CANCEL_OPERATION, sep, QV_CMD_CLOSE_MENU}},
        {QV_CMD_ADD_LINER_HINGE,
         {QV_CMD_DONE_SELECTION_NODES, sep, QV_CMD_CLEAR_SELECTION, sep, QV_CMD_CANCEL_OPERATION, sep,
          QV_CMD_CLOSE_MENU}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        run(c.command);
        GKT_QXContextMenu menu(view().resources());
        const plat::Menu* popup = view().build_context_menu(menu, 10, 10);
        ASSERT_NE(popup, nullptr);
        std::vector<unsigned> items;
        for (int i = 0; i < popup->item_count(); ++i) items.push_back(popup->item_at(i)->id);
        EXPECT_EQ(items, c.items);
        // Its Cancel ends the mode.
        run(QV_CMD_CANCEL_OPERATION);
        EXPECT_EQ(mode(), Mode::Idle);
    }
}

// Each kind is added at the picked nodes and deleted from them again, one
// named step each; the delete commands are there only while the model has
// something to delete.
TEST_F(NodeLoadCommandsTest, AddedAtPickedNodesAndDeletedAgain) {
    mesh_model();
    line_bottom_of_excavation();
    analysis().add_line_load = [](CAnalysisDialogs::LineLoad& d) {
        d.load.type = CDistributedLoad::kVertical;
        d.load.magnitude1 = 5.0;
        return true;
    };
    analysis().add_spring = [](CAnalysisDialogs::Spring&) { return true; };
    properties().add_liner_moment = [](CPropertyDialogs::LinerMoment& d) {
        d.moment.moment = 2.0;
        return true;
    };
    struct Case {
        const char* kind;
        unsigned add, remove;
        std::function<bool()> present;
        // The window: the model's bottom side, or the excavation's.
        double y;
    };
    const Case cases[] = {
        {"nodal forces", QV_CMD_ADD_LINE_LOAD, QV_CMD_DELETE_LINE_LOAD, [&] { return mesh().HasNodalForces(); }, 0},
        {"nodal springs", QV_CMD_ADD_SPRING, QV_CMD_DELETE_SPRING, [&] { return mesh().HasSprings(); }, 0},
        {"liner moments", QV_CMD_ADD_LINER_MOMENT, QV_CMD_DELETE_LINER_MOMENT,
         [&] { return mesh().HasLinerMoments(); }, 40},
        {"liner hinges", QV_CMD_ADD_LINER_HINGE, QV_CMD_DELETE_LINER_HINGE, [&] { return mesh().HasLinerHinges(); },
         40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        EXPECT_FALSE(state(c.remove).enabled());
        for (const bool add : {true, false}) {
            run(add ? c.add : c.remove);
            ASSERT_NE(mode(), Mode::Idle);
            drag(-5, c.y - 5, 105, c.y + 5);
            ASSERT_TRUE(mesh().HasSelectedNodes());
            const int before = steps();
            enter();
            EXPECT_EQ(mode(), Mode::Idle);
            EXPECT_EQ(steps(), before + 1);
            EXPECT_EQ(last_step(), std::string(add ? "Add " : "Delete ") + c.kind);
            EXPECT_EQ(c.present(), add);
            EXPECT_EQ(state(c.remove).enabled(), add);
        }
    }
}

// A one-stage model needs no staging for a hinge: no dialog, installed at
// the start and never removed, whether or not the dialog is there.
TEST_F(NodeLoadCommandsTest, OneStageHingeEntersItsModeWithoutADialog) {
    mesh_model();
    // No liner, no hinge.
    EXPECT_FALSE(state(QV_CMD_ADD_LINER_HINGE).enabled());
    line_bottom_of_excavation();
    for (const bool dialog : {false, true}) {
        SCOPED_TRACE(dialog ? "with the dialog" : "without the dialog");
        int asked = 0;
        if (dialog)
            properties().add_liner_hinge = [&](CPropertyDialogs::LinerHinge&) { return ++asked, false; };
        tools().hinge.install_stage = 3;
        tools().hinge.remove_stage = 4;
        tools().hinge.is_removed = 1;
        ASSERT_TRUE(state(QV_CMD_ADD_LINER_HINGE).enabled());
        run(QV_CMD_ADD_LINER_HINGE);
        EXPECT_EQ(mode(), Mode::AddLinerHinge);
        EXPECT_EQ(asked, 0);
        EXPECT_EQ(tools().hinge.install_stage, 0);
        EXPECT_EQ(tools().hinge.remove_stage, -1);
        EXPECT_EQ(tools().hinge.is_removed, 0);
        escape();
    }
    // With several stages the staging needs the dialog.
    properties().add_liner_hinge = nullptr;
    doc().GetSettings()->analysis().SetNumStages(2);
    EXPECT_FALSE(state(QV_CMD_ADD_LINER_HINGE).enabled());
}

// Stretch Bolts picks bolt ends; Enter stretches them through the dialog
// and ends the mode, and does nothing while no end is picked.
TEST_F(NodeLoadCommandsTest, StretchBoltsStretchesThePickedEndsAndEnds) {
    EXPECT_FALSE(state(QV_CMD_STRETCH_BOLTS).enabled());
    auto* bolt = Add<CSupport_Bolts>(manager(), {{kX0 + 20, kY0 + 10}, {kX0 + 20, kY0 + 20}});
    EXPECT_FALSE(state(QV_CMD_STRETCH_BOLTS).enabled());
    int asked = 0;
    analysis().stretch_bolts = [&](double& length, const GKT_Units&) {
        ++asked;
        length = 3.0;
        return true;
    };
    ASSERT_TRUE(state(QV_CMD_STRETCH_BOLTS).enabled());
    run(QV_CMD_STRETCH_BOLTS);
    ASSERT_EQ(mode(), Mode::StretchBolts);
    EXPECT_EQ(mode_prompt(), "Select bolt ends to stretch");
    enter();
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(mode(), Mode::StretchBolts);

    click(20, 20);
    ASSERT_TRUE(bolt->is_vertex_selected(1));
    enter();
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(mode(), Mode::Idle);
    EXPECT_EQ(last_step(), "Stretch Bolts");
    EXPECT_NEAR(bolt->get_vertex_point(1).y, kY0 + 23, 1e-9);
    EXPECT_NEAR(bolt->get_vertex_point(0).y, kY0 + 10, 1e-9);
}

}  // namespace
