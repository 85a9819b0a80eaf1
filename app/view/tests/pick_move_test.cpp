// Picking boundaries and vertices by click and window, and the delete and
// move modes that act on what was picked, driven through the view's input
// and the main frame's Enter and Escape.
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/interface_view.h"
#include "app/product_resources.h"
#include "app/view/mode_pick_filter.h"
#include "app/view/mode_table.h"
#include "app/view/tests/view_fixture.h"
#include "framework/cad/interaction/event.h"
#include "framework/entities/entity_filter.h"
#include "framework/entities/poly_line.h"
#include "model/meshes/material_mesh.h"
#include "model/meshes/stage_mesh.h"
#include "model/meshes/tests/hand_meshes.h"
#include "model/objects/boundaries/bound_excavation.h"
#include "model/objects/boundaries/bound_external.h"
#include "model/objects/boundaries/tests/boundary_fixtures.h"
#include "model/objects/settings/model_kinds.h"
#include "model/objects/settings/project_settings.h"
#include "plat/command.h"

namespace {

using Mode = InteractiveMode;

// Real-world coordinates, as models sit.
constexpr double kX0 = 500000.0, kY0 = 4500000.0;
DPoint at(double x, double y) { return {kX0 + x, kY0 + y}; }
std::string typed(double x, double y) {
    char text[64];
    std::snprintf(text, sizeof text, "%.17g,%.17g", kX0 + x, kY0 + y);
    return text;
}

class PickMoveTest : public ModelViewFixture {
protected:
    PickMoveTest() : ModelViewFixture("pick_move") {
        // 1000 by 720 units over the view's 800 by 576 pixels: 1.25 units a pixel.
        mapper().set_world_origin(kX0 - 450, kY0 + 330);
        mapper().set_world_size(1000.0, 720.0);
    }

    // The external box (0, 0) to (100, 60) around the excavation (40, 20)
    // to (60, 40).
    void add_model() {
        EnterBoundary(manager(), std::make_unique<CBound_External>(), {at(0, 0), at(100, 0), at(100, 60), at(0, 60)});
        EnterBoundary(manager(), std::make_unique<CBound_Excavation>(),
                      {at(40, 20), at(60, 20), at(60, 40), at(40, 40)});
    }
    // The boundaries of the kind; a reset puts back new objects in their place.
    CPolyLine* boundary(int kind) const {
        for (CEntity* entity : manager().entities())
            if (entity->get_type_code() == kind) return dynamic_cast<CPolyLine*>(entity);
        return nullptr;
    }
    CPolyLine* external() const { return boundary(kTypeExternal); }
    CPolyLine* excavation() const { return boundary(kTypeExcavation); }

    plat::Point device(double x, double y) const { return mapper().world_to_device(at(x, y)); }
    void click(double x, double y) { click_at(device(x, y)); }
    void move_to(double x, double y) { mouse(plat::MouseInput::Kind::move, device(x, y), 0); }
    void drag(double x1, double y1, double x2, double y2) { drag_between(device(x1, y1), device(x2, y2)); }
    void command(unsigned id) { plat::execute_command(view(), id); }
    // The object a right click marked for its menu.
    void make_context_object(CEntity& entity) {
        entity.enable_grips(true);
        entity.set_grip_edit(true);
        manager().apply_mark_to_entity(&entity, kOpSet, kStateSelected);
    }
    bool selected(const CEntity* entity) const { return entity->test_state_flag(kStateSelected); }
    // The boundary's vertices relative to the model's origin.
    static std::vector<DPoint> local(const CPolyLine& line) {
        std::vector<DPoint> points = VerticesOf(line);
        for (DPoint& p : points) p = {p.x - kX0, p.y - kY0};
        return points;
    }
    static std::vector<DPoint> shifted(std::vector<DPoint> points, double dx, double dy, std::size_t only = SIZE_MAX) {
        for (std::size_t i = 0; i < points.size(); ++i)
            if (only == SIZE_MAX || i == only) points[i] = {points[i].x + dx, points[i].y + dy};
        return points;
    }
    static void expect_near(const std::vector<DPoint>& seen, const std::vector<DPoint>& expected, double tol) {
        ASSERT_EQ(seen.size(), expected.size());
        for (std::size_t i = 0; i < seen.size(); ++i) {
            EXPECT_NEAR(seen[i].x, expected[i].x, tol) << "vertex " << i;
            EXPECT_NEAR(seen[i].y, expected[i].y, tol) << "vertex " << i;
        }
    }
};

// One pick step per gesture in the delete mode: a click touches with the
// small box whatever the window mode, a window holds what lies inside it or,
// after Select Inside or Crossing, what it touches, from any corner; a second
// pick of the same object deselects it; the window mode outlives the pick.
TEST_F(PickMoveTest, ThePickStepSelectsByClickAndWindowAndToggles) {
    add_model();
    struct Gesture {
        double x1, y1, x2, y2;  // a click where both corners are one point
    };
    struct Case {
        const char* what;
        unsigned window_command;
        std::vector<Gesture> gestures;
        bool excavation_picked, external_picked;
    };
    const Case cases[] = {
        {"click on the excavation's edge", QV_CMD_SELECT_INSIDE_ONLY, {{40, 30, 40, 30}}, true, false},
        {"the same click again", QV_CMD_SELECT_INSIDE_ONLY, {{40, 30, 40, 30}, {40, 30, 40, 30}}, false, false},
        {"click in empty space", QV_CMD_SELECT_INSIDE_ONLY, {{20, 30, 20, 30}}, false, false},
        {"window from lower left", QV_CMD_SELECT_INSIDE_ONLY, {{35, 15, 65, 45}}, true, false},
        {"window from upper right", QV_CMD_SELECT_INSIDE_ONLY, {{65, 45, 35, 15}}, true, false},
        {"window from upper left", QV_CMD_SELECT_INSIDE_ONLY, {{35, 45, 65, 15}}, true, false},
        {"window from lower right", QV_CMD_SELECT_INSIDE_ONLY, {{65, 15, 35, 45}}, true, false},
        {"crossing window, inside only", QV_CMD_SELECT_INSIDE_ONLY, {{30, 10, 50, 50}}, false, false},
        {"crossing window, crossing", QV_CMD_SELECT_INSIDE_OR_CROSSING, {{30, 10, 50, 50}}, true, false},
        {"window over all, then a click", QV_CMD_SELECT_INSIDE_ONLY, {{-5, -5, 105, 65}, {0, 30, 0, 30}}, true,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        command(QV_CMD_DELETE_BOUNDARIES);
        ASSERT_EQ(view().GetMode(), Mode::DeleteBoundaries);
        command(c.window_command);
        const bool crossing = c.window_command == QV_CMD_SELECT_INSIDE_OR_CROSSING;
        EXPECT_EQ(state(QV_CMD_SELECT_INSIDE_OR_CROSSING).radio(), crossing);
        EXPECT_EQ(state(QV_CMD_SELECT_INSIDE_ONLY).radio(), !crossing);
        for (const Gesture& g : c.gestures)
            if (g.x1 == g.x2 && g.y1 == g.y2)
                click(g.x1, g.y1);
            else
                drag(g.x1, g.y1, g.x2, g.y2);
        EXPECT_EQ(selected(excavation()), c.excavation_picked);
        EXPECT_EQ(selected(external()), c.external_picked);
        EXPECT_EQ(view().filters()[kWholeObjectFilter].get_window_mode(), crossing ? kWindowMeets : kWindowInside);
        EXPECT_EQ(doc().mode_state, 2);
        frame().OnCancelOperation();
    }
}

// A fresh view picks objects and segments inside the window: a mode of
// either filter shows Select Inside Only marked before the user chose.
TEST_F(PickMoveTest, ObjectAndSegmentPicksStartInsideTheWindow) {
    for (const Mode mode : {Mode::DeleteBoundaries, Mode::RestrainBySegments}) {
        SCOPED_TRACE(static_cast<int>(mode));
        doc().mode = static_cast<int>(mode);
        doc().mode_state = 2;
        EXPECT_TRUE(state(QV_CMD_SELECT_INSIDE_ONLY).radio());
        EXPECT_FALSE(state(QV_CMD_SELECT_INSIDE_OR_CROSSING).radio());
    }
}

// Vertices picked by a window over both boundaries: all of them, unless a
// boundary's menu started the pick, which keeps it to that boundary.
TEST_F(PickMoveTest, AVertexPickFromABoundarysMenuKeepsToThatBoundary) {
    add_model();
    for (const unsigned id : {QV_CMD_MOVE_VERTICES, QV_CMD_MOVE_VERTICES_HERE, QV_CMD_DELETE_VERTICES_HERE}) {
        SCOPED_TRACE(id);
        if (id == QV_CMD_MOVE_VERTICES) {
            command(id);
        } else {
            make_context_object(*excavation());
            command(id);
            EXPECT_FALSE(selected(excavation())) << "the menu's selection is dropped";
        }
        const bool kept = id != QV_CMD_MOVE_VERTICES;
        EXPECT_EQ(view().GetVertexPickBoundary(), kept ? static_cast<CEntity*>(excavation()) : nullptr);
        drag(-5, -5, 105, 65);
        EXPECT_EQ(excavation()->count_selected_vertices(), 4);
        EXPECT_EQ(external()->count_selected_vertices(), kept ? 0 : 4);
        frame().OnCancelOperation();
        EXPECT_EQ(view().GetVertexPickBoundary(), nullptr) << "the reset forgets it";
    }
}

TEST_F(PickMoveTest, DeleteRemovesThePickedBoundaryOnEnterAndWaitsWithoutOne) {
    add_model();
    command(QV_CMD_DELETE_BOUNDARIES);
    enter();
    EXPECT_EQ(view().GetMode(), Mode::DeleteBoundaries) << "nothing picked: the mode waits";
    EXPECT_TRUE(manager().contains(excavation()));
    drag(35, 15, 65, 45);
    enter();
    EXPECT_EQ(view().GetMode(), Mode::Idle);
    EXPECT_FALSE(manager().contains(excavation()));
    EXPECT_TRUE(manager().contains(external()));
    std::vector<std::string> names;
    doc().get_undo_names(names, true);
    ASSERT_FALSE(names.empty());
    EXPECT_EQ(names.front().rfind("Delete ", 0), 0u) << names.front();
}

// Deleting vertices: a boundary left with too few is refused with its
// message and the mode waits; otherwise the picked vertices go.
TEST_F(PickMoveTest, DeleteVerticesRefusesToLeaveAClosedBoundaryWithTwo) {
    struct Case {
        const char* what;
        double x1, y1, x2, y2;
        int remaining;
        bool refused;
    };
    const Case cases[] = {
        {"two vertices by a window", 35, 15, 65, 25, 4, true},
        {"one vertex by a click", 40, 20, 40, 20, 3, false},
    };
    add_model();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        boxes.clear();
        command(QV_CMD_DELETE_VERTICES);
        if (c.x1 == c.x2)
            click(c.x1, c.y1);
        else
            drag(c.x1, c.y1, c.x2, c.y2);
        enter();
        EXPECT_EQ(excavation()->get_vertex_count(), c.remaining);
        EXPECT_EQ(external()->get_vertex_count(), 4);
        EXPECT_EQ(boxes.boxes().size(), c.refused ? 1u : 0u);
        EXPECT_EQ(view().GetMode(), c.refused ? Mode::DeleteVertices : Mode::Idle);
        frame().OnCancelOperation();
    }
}

// The typed forms of a move by its kind: a whole boundary by an offset
// typed at the from-point prompt, or between two typed points; a vertex from
// its menu to a typed point, by a relative offset, by a distance and an
// angle. Text the kind cannot read says so and the move waits.
TEST_F(PickMoveTest, AMoveTakesTheTypedFormsOfItsKind) {
    struct Case {
        const char* what;
        int vertex_move_kind;  // 0: the whole excavation by Move
        std::vector<std::string> texts;
        double dx, dy;
        bool moved;
    };
    const Case cases[] = {
        {"offset at the from-point prompt", 0, {"@10,0"}, 10, 0, true},
        {"from a point to a point", 0, {typed(5, 5), typed(8, 1)}, 3, -4, true},
        {"Move To, relative", 1, {"@0,-3"}, 0, -3, true},
        {"Move To, distance and angle", 1, {"@5<90"}, 0, 5, true},
        {"Move Relative", 2, {"5,0"}, 5, 0, true},
        {"Move by Dist. & Angle", 3, {"2,90"}, 0, 2, true},
        {"Move Relative, unreadable", 2, {"a,b"}, 0, 0, false},
        {"Move Relative, a relative form", 2, {"@5,0"}, 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        add_model();
        const std::vector<DPoint> before = local(*excavation());
        boxes.clear();
        if (c.vertex_move_kind == 0) {
            command(QV_CMD_MOVE_BOUNDARIES);
            drag(35, 15, 65, 45);
            move_to(90, 50);  // where the cursor is does not matter
            enter();
            EXPECT_EQ(doc().mode_state, 3);
        } else {
            make_context_object(*excavation());
            excavation()->get_vertex_ptr(0)->selected = 1;
            const unsigned ids[] = {QV_CMD_MOVE_TO, QV_CMD_MOVE_RELATIVE, QV_CMD_MOVE_BY_DISTANCE_ANGLE};
            command(ids[c.vertex_move_kind - 1]);
            EXPECT_EQ(view().GetMode(), Mode::MoveVertices);
            EXPECT_EQ(doc().mode_state, 4);
        }
        std::vector<std::string> undo_before, undo_after;
        doc().get_undo_names(undo_before, true);
        for (const std::string& text : c.texts) enter(text);
        doc().get_undo_names(undo_after, true);
        EXPECT_EQ(undo_after.size(), undo_before.size() + (c.moved ? 1 : 0));
        if (c.moved) {
            const std::size_t only = c.vertex_move_kind == 0 ? SIZE_MAX : 0;
            expect_near(local(*excavation()), shifted(before, c.dx, c.dy, only), 1e-6);
            EXPECT_EQ(view().GetMode(), Mode::Idle);
        } else {
            EXPECT_EQ(boxes_shown(), std::vector<std::string>{CInterfaceView::kAbsoluteFormMessage});
            EXPECT_EQ(view().GetMode(), Mode::MoveVertices);
            EXPECT_EQ(doc().mode_state, 4) << "the move waits for its destination";
            frame().OnCancelOperation();
            expect_near(local(*excavation()), before, 0.0);
        }
        frame().OnCancelOperation();
        manager().remove_entity(excavation());
        manager().remove_entity(external());
    }
}

// At real-world coordinates the origin and the destination are the same
// within 2e-9 of the largest coordinate: the message, and the model as it
// was; a step beyond that moves.
TEST_F(PickMoveTest, AMoveToItsOwnOriginIsRefusedWithinTheTolerance) {
    struct Case {
        double dx;
        bool moved;
    };
    const double limit = 2 * 1e-9 * (kY0 + 30);
    const Case cases[] = {{0.0, false}, {0.5 * limit, false}, {2 * limit, true}};
    add_model();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dx);
        boxes.clear();
        const std::vector<DPoint> before = VerticesOf(*excavation());
        command(QV_CMD_MOVE_BOUNDARIES);
        drag(35, 15, 65, 45);
        enter();
        enter(typed(50, 30));
        char offset[64];
        std::snprintf(offset, sizeof offset, "@%.17g,0", c.dx);
        enter(offset);
        EXPECT_EQ(view().GetMode(), Mode::Idle);
        if (c.moved) {
            EXPECT_TRUE(boxes.boxes().empty());
            EXPECT_GT(VerticesOf(*excavation()).front().x, before.front().x);
        } else {
            EXPECT_EQ(boxes_shown(), std::vector<std::string>{"Move origin and destination points cannot be the same"});
            expect_near(VerticesOf(*excavation()), before, 0.0);
        }
    }
}

// While the destination is awaited the picked boundary itself follows the
// mouse, no copy of it; Escape puts it back where it was.
TEST_F(PickMoveTest, ThePreviewMovesTheBoundaryItselfAndEscapePutsItBack) {
    add_model();
    const std::vector<DPoint> before = VerticesOf(*excavation());
    const int entities = manager().get_entity_count();
    command(QV_CMD_MOVE_VERTICES);
    drag(35, 15, 65, 45);
    enter();
    enter(typed(40, 20));
    for (const double x : {20.0, 25.0, 30.0}) move_to(x, 30);
    EXPECT_EQ(manager().get_entity_count(), entities);
    EXPECT_NE(excavation()->get_vertex_point(0).x, before.front().x);
    expect_near(local(*external()), {{0, 0}, {100, 0}, {100, 60}, {0, 60}}, 0.0);
    EXPECT_NEAR(excavation()->get_vertex_point(0).x - kX0, 30.0, 1.25) << "the mouse's step, to a pixel";
    view().on_key({plat::VK_ESCAPE, true, 1});
    EXPECT_EQ(view().GetMode(), Mode::Idle);
    EXPECT_TRUE(manager().contains(excavation()));
    expect_near(VerticesOf(*excavation()), before, 0.0);
}

// The menu's edit commands: greyed without a boundary, checked while their
// mode runs, and a second use ends the mode; the window-mode radio items
// only where whole objects or segments are picked.
TEST_F(PickMoveTest, TheEditCommandsToggleTheirModesAndNeedABoundary) {
    struct Case {
        unsigned id;
        Mode mode;
        bool windowed;
    };
    const Case cases[] = {
        {QV_CMD_DELETE_BOUNDARIES, Mode::DeleteBoundaries, true},
        {QV_CMD_MOVE_BOUNDARIES, Mode::MoveBoundaries, true},
        {QV_CMD_MOVE_VERTICES, Mode::MoveVertices, false},
        {QV_CMD_DELETE_VERTICES, Mode::DeleteVertices, false},
    };
    for (const Case& c : cases) EXPECT_FALSE(state(c.id).enabled()) << c.id;
    EXPECT_FALSE(state(QV_CMD_SELECT_INSIDE_ONLY).enabled()) << "no mode, no filter";
    add_model();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_TRUE(state(c.id).enabled());
        EXPECT_EQ(state(c.id).check(), plat::CmdUI::unchecked);
        command(c.id);
        EXPECT_EQ(view().GetMode(), c.mode);
        EXPECT_EQ(doc().mode_state, 2);
        EXPECT_EQ(state(c.id).check(), plat::CmdUI::checked);
        EXPECT_EQ(state(QV_CMD_SELECT_INSIDE_OR_CROSSING).enabled(), c.windowed);
        EXPECT_EQ(state(QV_CMD_SELECT_INSIDE_ONLY).enabled(), c.windowed);
        command(c.id);
        EXPECT_EQ(view().GetMode(), Mode::Idle);
    }
}

// The forms of a boundary's menu act on the right-clicked boundary at once:
// Delete Boundary deletes it, Move Boundary goes on to the from-point, and
// Delete Vertex is there only with a picked vertex.
TEST_F(PickMoveTest, TheMenuFormsActOnTheRightClickedBoundary) {
    add_model();
    EXPECT_FALSE(state(QV_CMD_DELETE_BOUNDARY_HERE).enabled()) << "no object right-clicked";
    make_context_object(*excavation());
    EXPECT_TRUE(state(QV_CMD_MOVE_BOUNDARY_HERE).enabled());
    EXPECT_FALSE(state(QV_CMD_DELETE_VERTEX_HERE).enabled());
    command(QV_CMD_MOVE_BOUNDARY_HERE);
    EXPECT_EQ(view().GetMode(), Mode::MoveBoundaries);
    EXPECT_EQ(doc().mode_state, 3);
    enter("@0,5");
    expect_near(local(*excavation()), {{40, 25}, {60, 25}, {60, 45}, {40, 45}}, 1e-6);

    make_context_object(*excavation());
    excavation()->get_vertex_ptr(2)->selected = 1;
    EXPECT_TRUE(state(QV_CMD_DELETE_VERTEX_HERE).enabled());
    command(QV_CMD_DELETE_VERTEX_HERE);
    EXPECT_EQ(view().GetMode(), Mode::Idle);
    expect_near(local(*excavation()), {{40, 25}, {60, 25}, {40, 45}}, 1e-6);

    make_context_object(*excavation());
    command(QV_CMD_DELETE_BOUNDARY_HERE);
    EXPECT_EQ(view().GetMode(), Mode::Idle);
    EXPECT_EQ(excavation(), nullptr);
    EXPECT_NE(external(), nullptr);
}

// Move To from a vertex's menu: the vertex goes from its own place to the
// clicked point, whatever the cursor was when the menu opened.
TEST_F(PickMoveTest, MoveToTakesTheVertexToTheClickedPoint) {
    add_model();
    // Closer in, so that the click lies far from every point it could snap to.
    mapper().set_world_origin(kX0 - 10, kY0 + 70);
    mapper().set_world_size(250.0, 180.0);
    move_to(30, 50);
    make_context_object(*excavation());
    excavation()->get_vertex_ptr(1)->selected = 1;
    command(QV_CMD_MOVE_TO);
    EXPECT_NEAR(view().GetMoveOrigin().x, kX0 + 60, 1e-9);
    EXPECT_NEAR(view().GetMoveOrigin().y, kY0 + 20, 1e-9);
    click(85, 45);
    const DPoint moved = excavation()->get_vertex_point(1);
    EXPECT_NEAR(moved.x - kX0, 85, 0.32);
    EXPECT_NEAR(moved.y - kY0, 45, 0.32);
    expect_near({excavation()->get_vertex_point(0)}, {at(40, 20)}, 0.0);
    EXPECT_EQ(view().GetMode(), Mode::Idle);
}

// Clear Selection drops every sort of selection and the mode goes on;
// Close Menu drops the right click's selection only when no mode runs.
TEST_F(PickMoveTest, ClearSelectionAndCloseMenu) {
    add_model();
    command(QV_CMD_DELETE_BOUNDARIES);
    drag(35, 15, 65, 45);
    external()->get_vertex_ptr(0)->selected = 1;
    ASSERT_TRUE(selected(excavation()));
    // Nodes picked on the stage mesh go too.
    auto made = std::make_unique<CStageMesh>(&manager());
    model_mesh_test::AddQuadGrid(*made, at(0, 0), 2, 2, 10.0);
    CStageMesh* mesh = made.get();
    manager().add_entity(made.release(), false);
    doc().TakeMeshes(mesh, nullptr, nullptr);
    ASSERT_EQ(mesh->SelectNodesInRect(kX0 - 1, kY0 + 11, kX0 + 11, kY0 - 1, false), 4);
    command(QV_CMD_CLEAR_SELECTION);
    EXPECT_FALSE(selected(excavation()));
    EXPECT_EQ(external()->count_selected_vertices(), 0);
    EXPECT_FALSE(mesh->HasSelectedNodes());
    EXPECT_EQ(view().GetMode(), Mode::DeleteBoundaries);

    make_context_object(*excavation());
    command(QV_CMD_CLOSE_MENU);
    EXPECT_TRUE(selected(excavation())) << "a mode runs: the menu just closes";
    frame().OnCancelOperation();
    make_context_object(*excavation());
    command(QV_CMD_CLOSE_MENU);
    EXPECT_FALSE(selected(excavation()));
    EXPECT_EQ(view().GetContextObject(), nullptr);
}

// On a discretized model the commands that start a boundary edit ask the
// reset question first: no leaves the view idle and the discretization in
// place, yes resets it as an undo step and starts. Add External and the
// forms of an object's menu do not ask.
TEST_F(PickMoveTest, TheEditCommandsAskTheResetQuestionFirst) {
    EnterBoundary(manager(), std::make_unique<CBound_Excavation>(), {at(40, 20), at(60, 20), at(60, 40), at(40, 40)});
    app->dialogs().analysis.create_external = nullptr;
    int asked = 0;
    bool answer = false;
    app->dialogs().analysis.reset_mesh = [&](const std::string& message, bool&) {
        ++asked;
        EXPECT_EQ(message, "Reset discretizations and continue?");
        return answer;
    };
    struct Case {
        unsigned command;
        Mode mode;
        bool asks;
        bool from_object_menu = false;
    };
    const Case cases[] = {
        {QV_CMD_ADD_EXCAVATION, Mode::AddExcavation, true},
        {QV_CMD_ADD_MATERIAL, Mode::AddMaterialBoundary, true},
        {QV_CMD_ADD_STAGE, Mode::AddStage, true},
        {QV_CMD_DELETE_BOUNDARIES, Mode::DeleteBoundaries, true},
        {QV_CMD_SCALE_BOUNDARIES, Mode::Scale, true},
        {QV_CMD_COPY_BOUNDARIES, Mode::CopyBoundaries, true},
        {QV_CMD_ADD_EXTERNAL, Mode::AddExternal, false},
        {QV_CMD_MOVE_BOUNDARY_HERE, Mode::MoveBoundaries, false, true},
        {QV_CMD_SCALE_BOUNDARY_HERE, Mode::Scale, false, true},
        {QV_CMD_MOVE_VERTICES_HERE, Mode::MoveVertices, false, true},
    };
    for (const Case& c : cases) {
        for (const bool yes : {false, true}) {
            if (!c.asks && !yes) continue;
            SCOPED_TRACE(std::to_string(c.command) + (yes ? " yes" : " no"));
            doc().GetSettings()->SetDiscretized(true);
            asked = 0;
            answer = yes;
            const int before = steps();
            if (c.from_object_menu) make_context_object(*excavation());
            command(c.command);
            EXPECT_EQ(asked, c.asks ? 1 : 0);
            const bool reset = c.asks && yes;
            EXPECT_EQ(view().GetMode(), yes ? c.mode : Mode::Idle);
            EXPECT_EQ(doc().GetSettings()->IsDiscretized(), !reset);
            EXPECT_EQ(steps(), before + (reset ? 1 : 0));
            if (reset) EXPECT_EQ(last_step(), "Reset discretizations");
            frame().OnCancelOperation();
            EXPECT_EQ(view().GetMode(), Mode::Idle);
        }
    }
}

// A move the model cannot take, the excavation put 10^9 away and out of
// the external boundary: the commit refuses it with its message, and the
// boundaries are as before the command.
TEST_F(PickMoveTest, AMoveTheModelRefusesLeavesTheBoundariesAsTheyWere) {
    add_model();
    const std::vector<DPoint> before = local(*excavation());
    std::vector<std::string> undo_before, undo_after;
    doc().get_undo_names(undo_before, true);
    command(QV_CMD_MOVE_BOUNDARIES);
    drag(35, 15, 65, 45);
    enter();
    enter("@1e9,0");
    EXPECT_EQ(view().GetMode(), Mode::Idle);
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_NE(boxes_shown().front(), "Move origin and destination points cannot be the same");
    RecordProperty("refusal", boxes_shown().front());
    doc().get_undo_names(undo_after, true);
    EXPECT_EQ(undo_after, undo_before) << "no step recorded";
    ASSERT_NE(excavation(), nullptr) << "the excavation is not deleted";
    expect_near(local(*excavation()), before, 0.0);
    expect_near(local(*external()), {{0, 0}, {100, 0}, {100, 60}, {0, 60}}, 0.0);
}

// What the move modes answer in each step: prompt, cursor and pop-up, the
// destination's prompt by the move kind.
TEST_F(PickMoveTest, TheMoveStepsAnswerTheirPromptsCursorsAndPopups) {
    struct Case {
        Mode mode;
        int sub_state, move_kind;
        const char* prompt;
        int cursor;
        const char* popup;
    };
    const Case cases[] = {
        {Mode::MoveBoundaries, 2, 1, "Select boundaries to move [enter=done, esc=cancel]:", 50003, "Selection_All"},
        {Mode::MoveBoltEnds, 2, 1, "Select bolt vertices to move [enter=done, esc=cancel]:", 50003, "Selection_All"},
        {Mode::MoveDischargeVertices, 2, 1, "Select discharge sections vertices to move [enter=done, esc=cancel]:",
         50003, "Selection_All"},
        {Mode::MoveVertices, 3, 1, "Move from point [@=relative, esc=quit]:", 50005, "FullSnap"},
        {Mode::MoveVertices, 4, 1, "Move to point [esc=quit]:", 50005, "FullSnap"},
        {Mode::MoveBoundaries, 4, 2, "Enter relative coordinates to move to [esc=quit]:", 50005, "FullSnap"},
        {Mode::MoveBoltEnds, 4, 3, "Enter distance and angle to move by [esc=quit]:", 50005, "FullSnap"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(int(c.mode)) + " in " + std::to_string(c.sub_state));
        doc().mode = int(c.mode);
        doc().mode_state = c.sub_state;
        doc().set_move_input_kind(c.move_kind);
        GKT_Event prompt(kModePrompt, 0), options(kModeOptions, 0), cursor(kModeCursor, 0), popup(kModePopup, 0);
        for (GKT_Event* event : {&prompt, &options, &cursor, &popup}) EXPECT_TRUE(view().DispatchModeEvent(*event));
        EXPECT_EQ(prompt.get_prompt_text(), c.prompt);
        EXPECT_EQ(options.get_prompt_text(), "");
        EXPECT_EQ(cursor.get_cursor(), c.cursor);
        EXPECT_EQ(popup.get_prompt_text(), c.popup);
    }
}

}  // namespace
