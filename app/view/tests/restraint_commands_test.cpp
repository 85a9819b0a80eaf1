// Restraining, freeing and displacing the nodes of picked boundary
// segments, vertices or boundary nodes on a meshed model, driven through
// the commands, the view's input and the main frame's Enter and Escape, at
// the origin and at real-world coordinates.
#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "app/dialog_providers.h"
#include "app/product_resources.h"
#include "app/view/tests/view_fixture.h"
#include "framework/entities/poly_line.h"
#include "model/meshes/stage_mesh.h"
#include "model/objects/boundaries/bound_external.h"
#include "model/objects/boundaries/bound_joint_mat_helper.h"
#include "model/objects/boundaries/tests/boundary_fixtures.h"
#include "model/objects/settings/model_kinds.h"
#include "model/objects/settings/project_settings.h"
#include "plat/command.h"

namespace {

using Mode = InteractiveMode;

// Indexed by direction: 0 free, 1 X, 2 Y, 3 both. The same number is the restraint type the tests
// read back from a node, so the order of these entries matters.
constexpr unsigned kDirectionCommands[] = {QV_CMD_FREE, QV_CMD_RESTRAIN_X, QV_CMD_RESTRAIN_Y, QV_CMD_RESTRAIN_XY};
// Indexed by pick mode: 0 segments, 1 vertices, 2 nodes. The tests write the same numbers to
// tool().pick_mode and add them to the first mode of a group, so the order has to match the Mode
// values too.
constexpr unsigned kPickCommands[] = {QV_CMD_RESTRAINT_PICK_SEGMENTS, QV_CMD_RESTRAINT_PICK_VERTICES,
                                      QV_CMD_RESTRAINT_PICK_NODES};

// The model's lower left corner: the origin, and where real models sit.
class RestraintCommandsTest : public ModelViewFixture, public testing::WithParamInterface<DPoint> {
protected:
    RestraintCommandsTest() : ModelViewFixture("restraints") {
        // 200 by 144 units over the view's 800 by 576 pixels: 4 pixels a unit.
        mapper().set_world_origin(x0() - 50, y0() + 122);
        // 800 / 200 and 576 / 144 both give 4, so x and y scale alike. With the origin at the top
        // left, the view spans -50 to 150 in x and -22 to 122 in y from the corner, which leaves
        // room round the box for windows dragged from outside it.
        mapper().set_world_size(200.0, 144.0);
    }
    double x0() const { return GetParam().x; }
    double y0() const { return GetParam().y; }
    // Takes offsets from the lower left corner, so one set of numbers in a test serves both places
    // the suite runs at.
    DPoint at(double x, double y) const { return {x0() + x, y0() + y}; }

    // The box (0, 0) to (100, 60), split at y = 30 by an open material line.
    void mesh_model() {
        // Has to be set before the mesh command at the end of this helper. The helper must go on
        // returning void, because the ASSERT macros return without a value.
        doc().GetSettings()->model_data().approximate_element_count = 300;
        CPointList box;
        // The corners run from the lower left along the bottom, up the right side and back along
        // the top. The right-click test relies on the bottom right vertex following the bottom
        // left one.
        for (const DPoint& p : {at(0, 0), at(100, 0), at(100, 60), at(0, 60)}) box.append(p);
        Add<CBound_External>(manager(), box);
        material_ = &EnterBoundary(manager(), std::make_unique<CBound_Material>(), {at(0, 30), at(100, 30)});
        // Clearing first leaves the geometry edit as the only change marked here when CommitEdit
        // runs.
        doc().GetChangeFlags().Clear();
        doc().GetChangeFlags().MarkGeometryEdited();
        ASSERT_TRUE(doc().CommitEdit("Add boundaries"));
        run(QV_CMD_DISCRETIZE_AND_MESH);
        ASSERT_NE(doc().GetStageMesh(), nullptr);
        // Looked up again by type, so that material_ points to the line now in the manager even if
        // the commit or the meshing replaced the object entered above.
        material_ = boundary(kTypeMaterial);
    }
    // Dereferences the document's mesh, so call it only after mesh_model().
    CStageMesh& mesh() const { return *doc().GetStageMesh(); }
    Mode mode() const { return view().GetMode(); }
    // A reference into the document's own settings: tests write pick_mode through it to choose the
    // next pick mode, and read back what a command stored.
    CToolSettings::RestraintTool& tool() const { return doc().GetToolSettings().restraint; }
    CPolyLine* boundary(int kind) const {
        // Gives the first entity of that type in the manager's order, or null if there is none.
        // The model here has one external boundary and one material line, so the first is the one
        // meant.
        for (CEntity* e : manager().entities())
            if (e->get_type_code() == kind) return dynamic_cast<CPolyLine*>(e);
        return nullptr;
    }
    // The vertex of the line at the model point.
    static int vertex_at(const CPolyLine& line, const DPoint& p) {
        // Gives -1 if no vertex lies at the point. The point is absolute, so callers pass it
        // through at().
        for (int i = 0; i < line.get_vertex_count(); ++i)
            if (line.get_vertex_point(i).is_equal(p)) return i;
        return -1;
    }

    int node_at(double x, double y) const { return mesh().FindNodeAt(x0() + x, y0() + y, 0, -1.0); }
    // A boundary node on the bottom side away from its ends, or on the
    // left side below the material line.
    int bottom_node() const {
        // The exact test against 0 works because 0 and 4500000 are both whole numbers a double
        // holds exactly, so a node on the side gives y - y0 = 0. Staying between 30 and 70 avoids
        // the corners, which belong to two sides.
        return boundary_node_where([](double x, double y) { return y == 0 && x > 30 && x < 70; });
    }
    int left_node() const {
        // 5 to 25 stays clear of the corner at 0 and of the material line's end at 30.
        return boundary_node_where([](double x, double y) { return x == 0 && y > 5 && y < 25; });
    }
    template <class Where>
    int boundary_node_where(Where where) const {
        // Returns the lowest-numbered match, so repeated calls on an unchanged mesh give the same
        // node, and -1 if nothing matches. The predicate gets offsets from the lower left corner,
        // not absolute coordinates.
        for (int i = kFirstMeshNode; i < mesh().GetNodeCount(); ++i) {
            const CMeshNode* n = mesh().GetNode(i);
            if (mesh().IsBoundaryNode(i) && where(n->x() - x0(), n->y() - y0())) return i;
        }
        return -1;
    }
    struct Restraint {
        int type;
        double dx, dy;
    };
    Restraint restraint_of(int node) const {
        Restraint r{};
        // The type is the return value, while the two displacements come back through the
        // reference arguments.
        r.type = mesh().GetNodeRestraint(node, r.dx, r.dy);
        return r;
    }

    // At 4 pixels a unit, offset (-5, -5) lands at pixel ((-5 + 50) * 4, (122 + 5) * 4) = (180,
    // 508), at either place.
    plat::Point device(double x, double y) const { return mapper().world_to_device(at(x, y)); }
    void click(double x, double y) { click_at(device(x, y)); }
    void drag(double x1, double y1, double x2, double y2) { drag_between(device(x1, y1), device(x2, y2)); }
    // A window round the bottom side, which holds no other segment whole.
    void drag_over_bottom() { drag(-5, -5, 105, 5); }
    // Sums over all entities, so a result of 1 also shows that no other boundary was marked.
    int marked_segments() const {
        int n = 0;
        for (CEntity* e : manager().entities()) n += e->count_marked_segments();
        return n;
    }
    // The object a right click marked for its menu.
    void make_context_object(CEntity& entity) {
        // Grips, grip edit and the selected mark together make the entity the context object. The
        // right-click test expects that object to be gone after each command, so it calls this
        // again before the next.
        entity.enable_grips(true);
        entity.set_grip_edit(true);
        manager().apply_mark_to_entity(&entity, kOpSet, kStateSelected);
    }

    CAnalysisDialogs& analysis() const { return app->dialogs().analysis; }
    // The Nodal Displacement dialog answering OK with the direction and
    // 0.01, -0.02 as the two displacements.
    void displacement_dialog_gives(int direction) {
        // Setting this callback is also what enables the displacement command. It runs after this
        // helper has returned, so direction is captured by value. The two displacements differ in
        // size and sign, so swapped axes would show.
        analysis().nodal_displacement = [direction](CAnalysisDialogs::NodalDisplacement& d) {
            d.direction = direction;
            d.x = 0.01;
            d.y = -0.02;
            return true;
        };
    }

    // Not owned: the unique_ptr went to EnterBoundary. Null until mesh_model() has run.
    CPolyLine* material_ = nullptr;
};

// Every pick mode with every direction, restraining and displacing: the
// prompt composed while the mode runs, and the step Enter records on the
// picked nodes.
TEST_P(RestraintCommandsTest, ThePromptAndTheStepFollowPickModeDirectionAndAction) {
    mesh_model();
    // direction and pick index the two command tables above, and direction is also the type
    // expected on the node. Freeing gives the same prompt and step name whether it came from a
    // direction command or the dialog.
    struct Case {
        bool restrain;
        int direction;
        int pick;
        const char* prompt;
        const char* step;
    };
    // Two actions, three pick modes and four directions make 24 cases on one mesh, and each leaves
    // its result for the next. The segment displacement in X,Y leaves the bottom node at type 3
    // with 0.01 and -0.02, and the later node case that frees it has to bring back type 0 and
    // zeros.
    const Case cases[] = {
        {true, 0, 0, "Select boundary segments to free", "Free boundary segments"},
        {true, 1, 0, "Select boundary segments to restrain in X direction", "Restrain segments in X direction"},
        {true, 2, 0, "Select boundary segments to restrain in Y direction", "Restrain segments in Y direction"},
        {true, 3, 0, "Select boundary segments to restrain in X,Y directions", "Restrain segments in X,Y directions"},
        {true, 0, 1, "Select boundary vertices to free", "Free boundary vertices"},
        {true, 1, 1, "Select boundary vertices to restrain in X direction", "Restrain vertices in X direction"},
        {true, 2, 1, "Select boundary vertices to restrain in Y direction", "Restrain vertices in Y direction"},
        {true, 3, 1, "Select boundary vertices to restrain in X,Y directions", "Restrain vertices in X,Y directions"},
        {true, 0, 2, "Select boundary nodes to free", "Free boundary nodes"},
        {true, 1, 2, "Select boundary nodes to restrain in X direction", "Restrain nodes in X direction"},
        {true, 2, 2, "Select boundary nodes to restrain in Y direction", "Restrain nodes in Y direction"},
        {true, 3, 2, "Select boundary nodes to restrain in X,Y directions", "Restrain nodes in X,Y directions"},
        {false, 0, 0, "Select boundary segments to free", "Free boundary segments"},
        {false, 1, 0, "Select boundary segments to set displacement in X direction",
         "Set displacement on segments in X direction"},
        {false, 2, 0, "Select boundary segments to set displacement in Y direction",
         "Set displacement on segments in Y direction"},
        {false, 3, 0, "Select boundary segments to set displacement in X,Y directions",
         "Set displacement on segments in X,Y directions"},
        {false, 0, 1, "Select boundary vertices to free", "Free boundary vertices"},
        {false, 1, 1, "Select boundary vertices to set displacement in X direction",
         "Set displacement on vertices in X direction"},
        {false, 2, 1, "Select boundary vertices to set displacement in Y direction",
         "Set displacement on vertices in Y direction"},
        {false, 3, 1, "Select boundary vertices to set displacement in X,Y directions",
         "Set displacement on vertices in X,Y directions"},
        {false, 0, 2, "Select boundary nodes to free", "Free boundary nodes"},
        {false, 1, 2, "Select boundary nodes to set displacement in X direction",
         "Set displacement on nodes in X direction"},
        {false, 2, 2, "Select boundary nodes to set displacement in Y direction",
         "Set displacement on nodes in Y direction"},
        {false, 3, 2, "Select boundary nodes to set displacement in X,Y directions",
         "Set displacement on nodes in X,Y directions"},
    };
    // Segment and node picks are checked on the bottom node, vertex picks on the corner. The far
    // corner lies outside both windows dragged below.
    const int bottom = bottom_node(), corner = node_at(0, 0), far_corner = node_at(100, 60);
    ASSERT_GT(bottom, 0);
    ASSERT_GT(corner, 0);
    // The type the mesh starts with is read rather than assumed, because the check is only that it
    // stays the same.
    const int far_type = restraint_of(far_corner).type;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.step);
        if (c.restrain) {
            // Starts the mode only because the previous case ended in Idle. With the same
            // direction still running, the command would end it instead.
            run(kDirectionCommands[c.direction]);
        } else {
            displacement_dialog_gives(c.direction);
            run(QV_CMD_SET_DISPLACEMENT);
        }
        // The pick mode changed while the mode runs restarts it.
        run(kPickCommands[c.pick]);
        // Relies on the three modes of each group having consecutive values in the order segments,
        // vertices, nodes: DisplaceBySegments + 2 is DisplaceByNodes.
        ASSERT_EQ(mode(), Mode(int(c.restrain ? Mode::RestrainBySegments : Mode::DisplaceBySegments) + c.pick));
        EXPECT_EQ(mode_prompt(), c.prompt);
        // The direction commands show a check only for restraining. In a displacement case the
        // direction's own command stays unchecked and the dialog's command carries the check.
        EXPECT_EQ(state(kDirectionCommands[c.direction]).check() == plat::CmdUI::checked, c.restrain);
        EXPECT_EQ(state(QV_CMD_SET_DISPLACEMENT).check() == plat::CmdUI::checked, !c.restrain);
        EXPECT_TRUE(state(kPickCommands[c.pick]).radio());
        EXPECT_FALSE(state(QV_CMD_DONE_SELECTION_RESTRAINTS).enabled());
        // The small window holds the corner vertex alone, whereas the one along the bottom would
        // also take in the vertex at (100, 0).
        if (c.pick == 1)
            drag(-5, -5, 5, 5);
        else
            drag_over_bottom();
        EXPECT_TRUE(state(QV_CMD_DONE_SELECTION_RESTRAINTS).enabled());
        const int steps_before = steps();
        enter();
        EXPECT_EQ(mode(), Mode::Idle);
        EXPECT_EQ(steps(), steps_before + 1);
        EXPECT_EQ(last_step(), c.step);
        const Restraint got = restraint_of(c.pick == 1 ? corner : bottom);
        EXPECT_EQ(got.type, c.direction);
        // Direction 3 covers both axes. The dialog gives both values each time, but only those in
        // the chosen direction may reach the node: direction 1 stores 0.01 and leaves dy at 0.
        const bool moves_x = !c.restrain && (c.direction == 1 || c.direction == 3);
        const bool moves_y = !c.restrain && (c.direction == 2 || c.direction == 3);
        EXPECT_EQ(got.dx, moves_x ? 0.01 : 0.0);
        EXPECT_EQ(got.dy, moves_y ? -0.02 : 0.0);
        EXPECT_EQ(restraint_of(far_corner).type, far_type) << "the picks alone change";
    }
}

// The command of the running direction ends its mode; another direction
// starts afresh, without the picks of the first. No mesh, no command.
TEST_P(RestraintCommandsTest, TheRunningDirectionEndsItsModeAndAnotherRestartsIt) {
    // Has to come before mesh_model(), as the missing mesh is what greys the commands.
    for (const unsigned id : kDirectionCommands) EXPECT_FALSE(state(id).enabled()) << id;
    mesh_model();
    // Both options are set opposite to what the command should leave, so the checks below show
    // that it changed them.
    view().options().groundwater_conditions = true;
    view().options().restraints = false;
    run(QV_CMD_RESTRAIN_X);
    EXPECT_EQ(mode(), Mode::RestrainBySegments);
    EXPECT_EQ(doc().mode_state, 2);
    EXPECT_FALSE(view().options().groundwater_conditions);
    EXPECT_TRUE(view().options().restraints);
    drag_over_bottom();
    ASSERT_EQ(marked_segments(), 1);
    EXPECT_TRUE(mesh().HasSelectedNodes()) << "the segment's nodes show picked";

    // The picks live in two places, marks on the boundary and selected nodes in the mesh, and the
    // restart has to clear both.
    run(QV_CMD_RESTRAIN_Y);
    EXPECT_EQ(mode(), Mode::RestrainBySegments);
    EXPECT_EQ(doc().mode_state, 2);
    EXPECT_EQ(mode_prompt(), "Select boundary segments to restrain in Y direction");
    EXPECT_EQ(marked_segments(), 0);
    EXPECT_FALSE(mesh().HasSelectedNodes());
    EXPECT_EQ(state(QV_CMD_RESTRAIN_Y).check(), plat::CmdUI::checked);
    EXPECT_EQ(state(QV_CMD_RESTRAIN_X).check(), plat::CmdUI::unchecked);

    // Taken before three commands: the first ends the Y mode, the next two start and end the X
    // mode. None of them may record a step.
    const int before = steps();
    run(QV_CMD_RESTRAIN_Y);
    EXPECT_EQ(mode(), Mode::Idle);
    run(QV_CMD_RESTRAIN_X);
    run(QV_CMD_RESTRAIN_X);
    EXPECT_EQ(mode(), Mode::Idle);
    EXPECT_EQ(steps(), before);
    // The pick radios outside the modes only choose the next pick mode.
    run(QV_CMD_RESTRAINT_PICK_NODES);
    EXPECT_EQ(mode(), Mode::Idle);
    run(QV_CMD_FREE);
    EXPECT_EQ(mode(), Mode::RestrainByNodes);
    EXPECT_EQ(mode_prompt(), "Select boundary nodes to free");
}

// A new pick mode while a displacement mode runs keeps the dialog's values
// and drops what the old pick mode picked. The dialog's command ends its
// mode, and is greyed without the dialog.
TEST_P(RestraintCommandsTest, APickModeChangeKeepsTheDisplacementAndDropsThePicks) {
    mesh_model();
    EXPECT_FALSE(state(QV_CMD_SET_DISPLACEMENT).enabled());
    doc().GetSettings()->analysis().SetNumStages(3);
    int asked = 0;
    bool ok = false;
    // ok is captured by reference, so one callback plays Cancel first and OK later. It fills in
    // the values even when it cancels, which lets the test see that the command discards them.
    analysis().nodal_displacement = [&](CAnalysisDialogs::NodalDisplacement& d) {
        ++asked;
        EXPECT_EQ(d.stage_count, 3);
        d.direction = 3;
        d.x = 0.01;
        d.y = -0.02;
        d.staged = true;
        d.staging.use_both = 1;
        return ok;
    };
    EXPECT_TRUE(state(QV_CMD_SET_DISPLACEMENT).enabled());
    run(QV_CMD_SET_DISPLACEMENT);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(mode(), Mode::Idle) << "Cancel";
    // The dialog had already written 3 and 0.01 into its request, so these untouched values show
    // that Cancel copied nothing to the tool.
    EXPECT_EQ(tool().option, 1);
    EXPECT_EQ(tool().dx, 0.0);

    ok = true;
    view().options().boundary_condition_values = false;
    run(QV_CMD_SET_DISPLACEMENT);
    ASSERT_EQ(mode(), Mode::DisplaceBySegments);
    EXPECT_TRUE(view().options().boundary_condition_values);
    EXPECT_TRUE(view().options().restraints);
    drag_over_bottom();
    ASSERT_EQ(marked_segments(), 1);
    ASSERT_TRUE(mesh().HasSelectedNodes());

    run(QV_CMD_RESTRAINT_PICK_VERTICES);
    EXPECT_EQ(mode(), Mode::DisplaceByVertices);
    EXPECT_EQ(doc().mode_state, 2);
    EXPECT_EQ(marked_segments(), 0);
    EXPECT_FALSE(mesh().HasSelectedNodes());
    EXPECT_EQ(mode_prompt(), "Select boundary vertices to set displacement in X,Y directions");
    // option was 1 after the cancelled dialog and is 0 now that a displacement was accepted. The
    // dialog's direction 3 is stored as restraint.
    EXPECT_EQ(tool().option, 0);
    EXPECT_EQ(tool().restraint, 3);
    EXPECT_EQ(tool().dx, 0.01);
    EXPECT_EQ(tool().dy, -0.02);
    EXPECT_EQ(tool().staged, 1);
    EXPECT_EQ(tool().displacement.use_both, 1);
    // One cancelled and one accepted dialog make 2: the restart for the new pick mode reuses the
    // stored values without asking again.
    EXPECT_EQ(asked, 2);

    run(QV_CMD_SET_DISPLACEMENT);
    EXPECT_EQ(mode(), Mode::Idle);
    EXPECT_EQ(asked, 2) << "the command again only ends its mode";

    // Enter acts at the window's stage.
    window().SetStage(2);
    // Starts in the vertex pick left from above and asks the dialog a third time. The next command
    // then switches to nodes.
    run(QV_CMD_SET_DISPLACEMENT);
    run(QV_CMD_RESTRAINT_PICK_NODES);
    ASSERT_EQ(mode(), Mode::DisplaceByNodes);
    drag_over_bottom();
    enter();
    EXPECT_EQ(mode(), Mode::Idle);
    EXPECT_EQ(last_step(), "Set displacement on nodes in X,Y directions");
    EXPECT_EQ(tool().stage, 2);
    const Restraint got = restraint_of(bottom_node());
    EXPECT_EQ(got.type, 3);
    EXPECT_EQ(got.dx, 0.01);
    EXPECT_EQ(got.dy, -0.02);
}

// Enter without a pick of the pick mode's kind, or with one the document
// refuses, leaves the mode waiting and records nothing.
TEST_P(RestraintCommandsTest, EnterWithoutAPickOfTheModesKindKeepsTheMode) {
    mesh_model();
    CPolyLine& external = *boundary(kTypeExternal);
    struct Case {
        const char* name;
        int pick;
        std::function<void()> pick_it;
    };
    // Segment i ends at vertex i, so segment 0 would join the last vertex to the first, which an
    // open line doesn't have. The last window lies between the bottom side and the material line,
    // so it reaches no boundary node.
    const Case cases[] = {
        {"nothing picked", 0, [] {}},
        {"a vertex where segments are picked", 0, [&] { external.set_vertex_flags(1, 1, 0); }},
        {"a segment where vertices are picked", 1, [&] { external.set_segment_marked(1, 1); }},
        {"the closing segment of an open line", 0, [&] { material_->set_segment_marked(0, 1); }},
        {"a window over interior nodes only", 2, [&] { drag(20, 10, 80, 20); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Written straight to the settings before the command, which reads it when it starts the
        // mode.
        tool().pick_mode = c.pick;
        run(QV_CMD_RESTRAIN_XY);
        const Mode running = mode();
        ASSERT_EQ(running, Mode(int(Mode::RestrainBySegments) + c.pick));
        // Has to follow the start of the mode, because starting one drops earlier picks.
        c.pick_it();
        const int before = steps();
        enter();
        EXPECT_EQ(mode(), running);
        EXPECT_EQ(steps(), before);
        EXPECT_FALSE(mesh().HasSelectedNodes());
        // The mode must end here, or the next case's command could end or restart a running mode
        // instead of starting from Idle.
        escape();
        EXPECT_EQ(mode(), Mode::Idle);
    }
}

// In the node pick a click takes the boundary nodes within 6 pixels of it.
TEST_P(RestraintCommandsTest, AClickPicksTheBoundaryNodesWithinSixPixels) {
    mesh_model();
    tool().pick_mode = 2;
    run(QV_CMD_RESTRAIN_XY);
    ASSERT_EQ(mode(), Mode::RestrainByNodes);
    const int node = bottom_node();
    // The node's coordinates are already absolute, so this goes to the mapper directly and not
    // through device(), which would add the corner again.
    const plat::Point on = mapper().world_to_device({mesh().GetNode(node)->x(), mesh().GetNode(node)->y()});
    click_at({on.x, on.y - 8});
    EXPECT_FALSE(mesh().HasSelectedNodes()) << "8 pixels off";
    // 5 pixels off along both axes is about 7.1 in a straight line, yet it picks the node, so the
    // 6 pixels count along each axis. Only this node is expected, so its right-hand neighbour must
    // be more than 5 + 6 = 11 pixels away, which is 2.75 units.
    click_at({on.x + 5, on.y - 5});
    EXPECT_EQ(mesh().GetSelectedNodes(), std::vector<int>{node});
    enter();
    EXPECT_EQ(mode(), Mode::Idle);
    EXPECT_EQ(last_step(), "Restrain nodes in X,Y directions");
    EXPECT_EQ(restraint_of(node).type, 3);
}

// The right-click restraints act at once on what the right click picked on
// its boundary (its vertex, else its segment) and leave no mode running;
// the tool's pick mode stays as it was.
TEST_P(RestraintCommandsTest, TheRightClickRestrainsThePickedVertexOrSegmentAtOnce) {
    mesh_model();
    CPolyLine& external = *boundary(kTypeExternal);
    const int left = vertex_at(external, at(0, 0)), right = vertex_at(external, at(100, 0));
    ASSERT_GE(left, 0);
    // The segment marked below is the one ending at this vertex. It is the bottom side only if the
    // vertex before it is the bottom left corner.
    ASSERT_EQ(right, left + 1);
    // Frees every node first, so that the types checked below come from the commands alone and not
    // from what meshing set.
    for (int n = kFirstMeshNode; n < mesh().GetNodeCount(); ++n) mesh().SetNodeRestraint(n, 0, 0, 0, 255, false);
    struct Case {
        const char* step;
        unsigned command;
        bool vertex;  // else the segment ending at the bottom right corner
        int bottom_type, top_corner_type;
    };
    // The expected types add up from case to case. The first sets the bottom to 1, the second adds
    // 3 at the top corner and leaves the bottom, and the third frees the bottom while the corner
    // keeps its 3.
    const Case cases[] = {
        {"Restrain segments in X direction", QV_CMD_RESTRAIN_X_HERE, false, 1, 0},
        {"Restrain vertices in X,Y directions", QV_CMD_RESTRAIN_XY_HERE, true, 1, 3},
        {"Free boundary segments", QV_CMD_FREE_RESTRAINT_HERE, false, 0, 3},
    };
    // Set to nodes, which none of the cases pick, so a command that used or overwrote the tool's
    // pick mode would show.
    tool().pick_mode = 2;
    const int top_corner = node_at(100, 60), bottom = bottom_node(), left_side = left_node();
    ASSERT_GT(left_side, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.step);
        make_context_object(external);
        if (c.vertex)
            external.set_vertex_flags(vertex_at(external, at(100, 60)), 1, 0);
        else
            external.set_segment_marked(right, 1);
        EXPECT_TRUE(state(c.command).enabled());
        run(c.command);
        EXPECT_EQ(last_step(), c.step);
        EXPECT_EQ(mode(), Mode::Idle);
        EXPECT_EQ(tool().pick_mode, 2);
        EXPECT_EQ(restraint_of(bottom).type, c.bottom_type);
        EXPECT_EQ(restraint_of(top_corner).type, c.top_corner_type);
        // The left side shares the corner (0, 0) with the bottom segment, so a node well inside it
        // shows that the restraint didn't spread to the next side.
        EXPECT_EQ(restraint_of(left_side).type, 0);
        EXPECT_EQ(view().GetContextObject(), nullptr);
    }
    // Nothing picked on the boundary: nothing done.
    make_context_object(external);
    // The boundary is the context object but has no new pick. This also needs the loop's last
    // command to have dropped the segment mark it acted on.
    const int before = steps();
    run(QV_CMD_RESTRAIN_Y_HERE);
    EXPECT_EQ(steps(), before);
}

// Reset All Displacements edits the stages after which displacements are
// reset, as one step; greyed without its dialog.
TEST_P(RestraintCommandsTest, ResetAllDisplacementsStoresTheDialogsStages) {
    CAnalysisSettings& settings = doc().GetSettings()->analysis();
    settings.SetNumStages(4);
    settings.SetDisplacementResetStages({1});
    EXPECT_FALSE(state(QV_CMD_RESET_DISPLACEMENTS).enabled());
    bool ok = false;
    // Checks the stages handed in, then replaces them even when ok is false, so the Cancel check
    // below proves that the edited list is thrown away.
    analysis().reset_displacements = [&](CAnalysisDialogs::ResetDisplacements& d) {
        EXPECT_EQ(d.stage_count, 4);
        EXPECT_EQ(d.stages, std::vector<int>{1});
        d.stages = {2, 3};
        return ok;
    };
    EXPECT_TRUE(state(QV_CMD_RESET_DISPLACEMENTS).enabled());
    const int before = steps();
    run(QV_CMD_RESET_DISPLACEMENTS);
    EXPECT_EQ(steps(), before) << "Cancel";
    EXPECT_EQ(settings.GetDisplacementResetStages(), std::vector<int>{1});
    ok = true;
    run(QV_CMD_RESET_DISPLACEMENTS);
    EXPECT_EQ(last_step(), "Reset Displacements");
    EXPECT_EQ(settings.GetDisplacementResetStages(), (std::vector<int>{2, 3}));
}

// Every test runs at both corners. Near 4500000 a single-precision number moves in steps of 0.5,
// or 2 pixels here, so rounding along the way would show up in the picks at the second place.
INSTANTIATE_TEST_SUITE_P(Places, RestraintCommandsTest, testing::Values(DPoint{0, 0}, DPoint{500000, 4500000}));

}  // namespace
