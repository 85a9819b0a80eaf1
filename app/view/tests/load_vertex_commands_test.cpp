// Vertices added to the boundaries by a click or a typed point, and the
// distributed loads put on picked segments, deleted and edited, driven
// through the commands, the view's input and the main frame's Enter and
// Escape, at the origin and at real-world coordinates.
#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/dialog_providers.h"
#include "app/product_resources.h"
#include "app/view/tests/view_fixture.h"
#include "framework/cad/document/cad_doc.h"
#include "framework/entities/point_entity.h"
#include "framework/entities/poly_line.h"
#include "model/meshes/stage_mesh.h"
#include "model/objects/boundaries/bound_excavation.h"
#include "model/objects/boundaries/bound_external.h"
#include "model/objects/boundaries/tests/boundary_fixtures.h"
#include "model/objects/loads/traction_group.h"
#include "model/objects/settings/model_kinds.h"
#include "model/objects/settings/project_settings.h"
#include "plat/command.h"
#include "platform/testing/fake_window_host.h"

namespace {

using Mode = InteractiveMode;

constexpr const char kFormMessage[] = "Please enter command line coordinates in the form x, y (e.g. 2.5, 10.4)";
constexpr const char kNotOnBoundary[] = "The new vertex is not on any boundary.\nPlease enter a point on the boundary.";

// The model's lower left corner: the origin, and where real models sit.
class ModelPlaceTest : public ModelViewFixture, public testing::WithParamInterface<DPoint> {
protected:
    ModelPlaceTest() : ModelViewFixture("load_vertex") {
        // 1000 by 720 units over the view's 800 by 576 pixels.
        mapper().set_world_origin(x0() - 450, y0() + 330);
        mapper().set_world_size(1000.0, 720.0);
    }
    double x0() const { return GetParam().x; }
    double y0() const { return GetParam().y; }
    DPoint at(double x, double y) const { return {x0() + x, y0() + y}; }
    CPointList points(std::initializer_list<DPoint> local) const {
        CPointList out;
        for (const DPoint& p : local) out.append(at(p.x, p.y));
        return out;
    }
    std::string typed(double x, double y) const {
        char text[80];
        std::snprintf(text, sizeof text, "%.17g,%.17g", x0() + x, y0() + y);
        return text;
    }
    // The external box (0, 0) to (100, 60).
    void add_external() {
        Add<CBound_External>(manager(), points({{0, 0}, {100, 0}, {100, 60}, {0, 60}}));
        commit_boundaries();
    }
    // The boundary of the kind: the end of a mode puts back new objects in
    // the place of those it did not change.
    CPolyLine* boundary(int kind) const {
        for (CEntity* entity : manager().entities())
            if (entity->get_type_code() == kind) return dynamic_cast<CPolyLine*>(entity);
        return nullptr;
    }
    CPolyLine* external() const { return boundary(kTypeExternal); }
    void commit_boundaries() {
        doc().GetChangeFlags().Clear();
        doc().GetChangeFlags().MarkGeometryEdited();
        ASSERT_TRUE(doc().CommitEdit("Add boundaries"));
    }

    plat::Point device(double x, double y) const { return mapper().world_to_device(at(x, y)); }
    void click(double x, double y) { click_at(device(x, y)); }
    void drag(double x1, double y1, double x2, double y2) { drag_between(device(x1, y1), device(x2, y2)); }
    std::vector<DPoint> local(const CPolyLine& line) const {
        std::vector<DPoint> out = VerticesOf(line);
        for (DPoint& p : out) p = {p.x - x0(), p.y - y0()};
        return out;
    }
    static void expect_points(const std::vector<DPoint>& seen, const std::vector<DPoint>& expected, double tol) {
        ASSERT_EQ(seen.size(), expected.size());
        for (std::size_t i = 0; i < seen.size(); ++i) {
            EXPECT_NEAR(seen[i].x, expected[i].x, tol) << "vertex " << i;
            EXPECT_NEAR(seen[i].y, expected[i].y, tol) << "vertex " << i;
        }
    }
};

using AddVertexTest = ModelPlaceTest;

// A click anywhere inserts a vertex at the nearest boundary point, the
// marker following that point as the mouse moves; the end of the mode
// commits every vertex as one step, by Escape as by Enter on an empty line.
TEST_P(AddVertexTest, AClickAnywhereInsertsOnTheNearestBoundaryAndTheEndCommitsOnce) {
    add_external();
    struct Round {
        bool by_escape;
        double top_x, right_y;  // where the clicks above and right of the model land
    };
    for (const Round& r : {Round{true, 30, 20}, Round{false, 70, 40}}) {
        SCOPED_TRACE(r.by_escape ? "Escape" : "Enter");
        const int before = steps();
        const int vertices = external()->get_vertex_count();
        ASSERT_TRUE(enabled(QV_CMD_ADD_VERTICES));
        run(QV_CMD_ADD_VERTICES);
        ASSERT_EQ(view().GetMode(), Mode::AddVertices);
        auto& host = *dynamic_cast<FakeWindowHost*>(view().host());
        host.clear_invalidations();
        mouse(plat::MouseInput::Kind::move, device(r.top_x, 300), 0);
        // Only the marker's places are drawn again, never the whole model.
        for (const FakeWindowHost::Invalidation& i : host.invalidations()) EXPECT_FALSE(i.whole);
        EXPECT_TRUE(host.covers({device(r.top_x, 60).x - 3, device(r.top_x, 60).y - 3, device(r.top_x, 60).x + 3,
                                 device(r.top_x, 60).y + 3}));
        const C2DPoint* marker = doc().GetReferenceMarker();
        EXPECT_TRUE(marker->is_active());
        EXPECT_NEAR(marker->get_point().x - x0(), r.top_x, 1.25);
        EXPECT_DOUBLE_EQ(marker->get_point().y - y0(), 60);
        EXPECT_EQ(external()->get_vertex_count(), vertices) << "moving inserts nothing";
        click(r.top_x, 300);
        click(250, r.right_y);
        if (r.by_escape)
            escape();
        else
            enter();
        EXPECT_EQ(view().GetMode(), Mode::Idle);
        EXPECT_EQ(steps(), before + 1);
        EXPECT_EQ(last_step(), "Add Vertex");
        EXPECT_TRUE(boxes_shown().empty());
    }
    // Each click's point within a pixel (1.25 units).
    expect_points(local(*external()), {{0, 0}, {100, 0}, {100, 20}, {100, 40}, {100, 60}, {70, 60}, {30, 60}, {0, 60}},
                  1.25);
}

// Typed points: only a point on a boundary (within the coordinate
// tolerance) is inserted, at the boundary's own point; the rest say why,
// and the mode stays. Ending without an insertion records no step.
TEST_P(AddVertexTest, ATypedPointIsInsertedOnlyOnABoundary) {
    struct Case {
        const char* what;
        std::string text;
        const char* message;  // null: inserted
    };
    // The coordinate tolerance there: a part in 5e8 of the largest coordinate.
    const double tolerance = 2e-9 * std::max({1.0, x0() + 100, y0()});
    const Case cases[] = {
        {"a relative point", "@1,2", kFormMessage},
        {"one number", "1", kFormMessage},
        {"letters", "a,b", kFormMessage},
        {"a number beyond a double", "1e999,2", kFormMessage},
        {"an existing vertex", typed(100, 60), kNotOnBoundary},
        {"off the boundary", typed(30, 1), kNotOnBoundary},
        {"on the bottom edge", typed(30, 0), nullptr},
        {"a hair above the bottom edge", typed(70, tolerance / 5), nullptr},
        {"just beyond the tolerance", typed(40, 5 * tolerance), kNotOnBoundary},
    };
    add_external();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        boxes.clear();
        const int before = steps();
        run(QV_CMD_ADD_VERTICES);
        enter(c.text);
        EXPECT_EQ(view().GetMode(), Mode::AddVertices) << "the mode stays";
        if (c.message)
            EXPECT_EQ(boxes_shown(), std::vector<std::string>{c.message});
        else
            EXPECT_TRUE(boxes_shown().empty());
        escape();
        EXPECT_EQ(steps(), before + (c.message ? 0 : 1));
    }
    // The vertices lie exactly on the edge.
    const std::vector<DPoint> seen = VerticesOf(*external());
    ASSERT_EQ(seen.size(), 6u);
    EXPECT_EQ(seen[1].y, y0());
    EXPECT_EQ(seen[2].y, y0());
    expect_points(local(*external()), {{0, 0}, {30, 0}, {70, 0}, {100, 0}, {100, 60}, {0, 60}}, 1e-6);
}

// A point on a segment two boundaries share becomes a vertex of both, by a
// click as by a typed point, in one step.
TEST_P(AddVertexTest, APointOnASharedSegmentGoesIntoBothBoundaries) {
    Add<CBound_External>(manager(), points({{0, 0}, {100, 0}, {100, 60}, {0, 60}}));
    // An excavation open to the bottom edge: they share (0, 0) to (50, 0).
    Add<CBound_Excavation>(manager(), points({{0, 0}, {50, 0}, {50, 20}, {0, 20}}));
    commit_boundaries();
    const int before = steps();
    run(QV_CMD_ADD_VERTICES);
    click(20, -100);
    enter(typed(40, 0));
    // Both hold the vertices already, before the commit's own rules run.
    EXPECT_EQ(external()->get_vertex_count(), 8);
    EXPECT_EQ(boundary(kTypeExcavation)->get_vertex_count(), 6);
    escape();
    EXPECT_EQ(steps(), before + 1);
    CPolyLine* excavation = boundary(kTypeExcavation);
    expect_points(local(*external()), {{0, 0}, {20, 0}, {40, 0}, {50, 0}, {100, 0}, {100, 60}, {0, 60}, {0, 20}}, 1.25);
    expect_points(local(*excavation), {{0, 0}, {20, 0}, {40, 0}, {50, 0}, {50, 20}, {0, 20}}, 1.25);
    for (const int i : {1, 2}) EXPECT_TRUE(external()->get_vertex_point(i).is_equal(excavation->get_vertex_point(i))) << i;
    EXPECT_EQ(excavation->get_vertex_point(2).x, x0() + 40) << "the typed point exactly";
    // Undo takes both insertions back at once.
    run(GKT_CMD_EDIT_UNDO);
    EXPECT_EQ(external()->get_vertex_count(), 6);
    EXPECT_EQ(boundary(kTypeExcavation)->get_vertex_count(), 4);
}

// The reset question comes first: declined, the mode does not start; the
// command is greyed without boundaries, and a second use ends the mode.
TEST_P(AddVertexTest, TheResetQuestionComesFirstAndTheCommandToggles) {
    EXPECT_FALSE(enabled(QV_CMD_ADD_VERTICES));
    add_external();
    run(QV_CMD_DISCRETIZE);
    ASSERT_TRUE(doc().GetSettings()->IsDiscretized());
    bool answer = false;
    int asked = 0;
    app->dialogs().analysis.reset_mesh = [&](const std::string&, bool&) {
        ++asked;
        return answer;
    };
    run(QV_CMD_ADD_VERTICES);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(view().GetMode(), Mode::Idle);
    EXPECT_TRUE(doc().GetSettings()->IsDiscretized());
    answer = true;
    run(QV_CMD_ADD_VERTICES);
    EXPECT_EQ(view().GetMode(), Mode::AddVertices);
    click(30, -50);
    run(QV_CMD_ADD_VERTICES);
    EXPECT_EQ(view().GetMode(), Mode::Idle);
    EXPECT_EQ(last_step(), "Add Vertex");
    EXPECT_EQ(external()->get_vertex_count(), 5);
}

// A meshed model whose loads the test puts on through the load dialog,
// answered by a script.
class DistributedLoadTest : public ModelPlaceTest {
protected:
    void mesh_model() {
        doc().GetSettings()->model_data().approximate_element_count = 300;
        add_external();
        run(QV_CMD_DISCRETIZE_AND_MESH);
        ASSERT_NE(doc().GetStageMesh(), nullptr);
    }
    // The add dialog answers OK with a normal load of the magnitude.
    void script_add(double magnitude) {
        app->dialogs().analysis.add_load = [this, magnitude](CAnalysisDialogs::LoadAdd& add) {
            added = add;
            add.load.type = CDistributedLoad::kNormal;
            add.load.magnitude1 = add.load.magnitude2 = magnitude;
            // Ponded water stands above the model.
            add.load.total_head = y0() + 100;
            return true;
        };
    }
    // A uniform load on the segments a window from (x1, y1) to (x2, y2) holds.
    void add_uniform(double magnitude, double x1, double y1, double x2, double y2) {
        script_add(magnitude);
        run(QV_CMD_ADD_UNIFORM_LOAD);
        drag(x1, y1, x2, y2);
        enter();
    }
    std::vector<CQuarvel_TractionGroup*> groups() const {
        std::vector<CQuarvel_TractionGroup*> out;
        for (CEntity* e : manager().entities())
            if (auto* group = dynamic_cast<CQuarvel_TractionGroup*>(e)) out.push_back(group);
        return out;
    }
    double magnitude_of(const CQuarvel_TractionGroup* group) const {
        return doc().GetSettings()->FindDistributedLoad(group->GetGroupId())->magnitude1;
    }
    // A point of the view where the group's symbol, and no other's, is hit.
    plat::Point symbol_point(CQuarvel_TractionGroup* group) {
        paint();
        // Symbols stand beside their segments: the group's box and a margin.
        const plat::Point a = mapper().world_to_device(group->get_vertex_point(0));
        const plat::Point b = mapper().world_to_device(group->get_vertex_point(group->get_vertex_count() - 1));
        constexpr int kMargin = 40;
        for (int y = std::min(a.y, b.y) - kMargin; y <= std::max(a.y, b.y) + kMargin; ++y)
            for (int x = std::min(a.x, b.x) - kMargin; x <= std::max(a.x, b.x) + kMargin; ++x) {
                const plat::Rect box = mapper().get_pick_box(x, y);
                bool only = group->pick_vertex_data(box, &mapper());
                for (CQuarvel_TractionGroup* other : groups())
                    if (other != group && other->pick_vertex_data(box, &mapper())) only = false;
                if (only) return {x, y};
            }
        ADD_FAILURE() << "no point hits the group alone";
        return {0, 0};
    }
    CAnalysisDialogs::LoadAdd added;
};

// The load commands need a stage mesh, and the add commands the load
// dialog; the dialog opens on the current load in its uniform or ponded
// form, and Enter puts the load on the picked segments in one step.
TEST_P(DistributedLoadTest, TheAddCommandsPutTheDialogsLoadOnThePickedSegments) {
    add_external();
    script_add(5.0);
    EXPECT_FALSE(enabled(QV_CMD_ADD_UNIFORM_LOAD)) << "no mesh";
    run(QV_CMD_DISCRETIZE_AND_MESH);
    ASSERT_NE(doc().GetStageMesh(), nullptr);
    struct Case {
        unsigned command;
        Mode mode;
        bool ponded;
        const char* step;
        double y;  // the edge picked
    };
    for (const Case& c : {Case{QV_CMD_ADD_UNIFORM_LOAD, Mode::AddUniformLoad, false, "Add Uniform Load", 0},
                          Case{QV_CMD_ADD_PONDED_WATER_LOAD, Mode::AddPondedWaterLoad, true, "Add Ponded Water Load",
                               60}}) {
        SCOPED_TRACE(c.step);
        app->dialogs().analysis.add_load = nullptr;
        EXPECT_FALSE(enabled(c.command)) << "no dialog";
        script_add(5.0);
        doc().GetToolSettings().distributed_load.triangular = 1;
        ASSERT_TRUE(enabled(c.command));
        const std::size_t before = groups().size();
        run(c.command);
        EXPECT_EQ(added.ponded_water, c.ponded);
        EXPECT_EQ(added.load.is_groundwater, c.ponded ? 1 : 0);
        EXPECT_EQ(added.load.triangular, 0);
        ASSERT_EQ(view().GetMode(), c.mode);
        enter();
        EXPECT_EQ(view().GetMode(), c.mode) << "Enter with nothing picked waits";
        drag(-5, c.y - 5, 105, c.y + 5);
        enter();
        EXPECT_EQ(view().GetMode(), Mode::Idle);
        EXPECT_EQ(last_step(), c.step);
        EXPECT_EQ(groups().size(), before + 1);
        EXPECT_EQ(doc().GetToolSettings().distributed_load.magnitude1, 5.0) << "offered next time";
    }
}

// In the edit mode the dialog shows the load picked last; dropping it
// from the pick falls back to the first one still picked. Enter edits
// every picked load.
TEST_P(DistributedLoadTest, TheEditShowsTheLoadPickedLast) {
    mesh_model();
    add_uniform(5.0, -5, -5, 105, 5);    // bottom
    add_uniform(8.0, 95, -5, 105, 65);   // right side
    ASSERT_EQ(groups().size(), 2u);
    CQuarvel_TractionGroup* bottom = groups()[0];
    CQuarvel_TractionGroup* side = groups()[1];
    const plat::Point at_bottom = symbol_point(bottom);
    const plat::Point at_side = symbol_point(side);
    struct Case {
        const char* what;
        std::vector<plat::Point> clicks;
        double shown;
    };
    const Case cases[] = {
        {"bottom, then side", {at_bottom, at_side}, 8.0},
        {"side, then bottom", {at_side, at_bottom}, 5.0},
        {"bottom, side, side again", {at_bottom, at_side, at_side}, 5.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        double shown = 0.0;
        app->dialogs().analysis.edit_load = [&shown](CAnalysisDialogs::LoadEdit& edit) {
            shown = edit.load.magnitude1;
            return false;
        };
        ASSERT_TRUE(enabled(QV_CMD_EDIT_DISTRIBUTED_LOAD));
        run(QV_CMD_EDIT_DISTRIBUTED_LOAD);
        ASSERT_EQ(view().GetMode(), Mode::EditDistributedLoad);
        for (const plat::Point& p : c.clicks) click_at(p);
        enter();
        EXPECT_EQ(shown, c.shown);
        EXPECT_EQ(view().GetMode(), Mode::Idle);
    }
    const int before = steps();
    app->dialogs().analysis.edit_load = [](CAnalysisDialogs::LoadEdit& edit) {
        edit.load.magnitude1 = edit.load.magnitude2 = 3.0;
        return true;
    };
    run(QV_CMD_EDIT_DISTRIBUTED_LOAD);
    click_at(at_bottom);
    click_at(at_side);
    enter();
    EXPECT_EQ(steps(), before + 1);
    EXPECT_EQ(magnitude_of(bottom), 3.0);
    EXPECT_EQ(magnitude_of(side), 3.0);
    // The right-click edit acts on the picked load at once.
    side->change_state_flag(kOpSet, kStateSelected);
    app->dialogs().analysis.edit_load = [](CAnalysisDialogs::LoadEdit& edit) {
        edit.load.magnitude1 = edit.load.magnitude2 = 4.0;
        return true;
    };
    ASSERT_TRUE(enabled(QV_CMD_EDIT_LOADS_HERE));
    run(QV_CMD_EDIT_LOADS_HERE);
    EXPECT_EQ(steps(), before + 2);
    EXPECT_EQ(magnitude_of(bottom), 3.0);
    EXPECT_EQ(magnitude_of(side), 4.0);
    app->dialogs().analysis.edit_load = nullptr;
    EXPECT_FALSE(enabled(QV_CMD_EDIT_DISTRIBUTED_LOAD)) << "no dialog";
    EXPECT_FALSE(enabled(QV_CMD_EDIT_LOADS_HERE)) << "no dialog";
}

// The delete mode and the right-click delete take only the picked loads,
// one step each; Enter with nothing picked waits.
TEST_P(DistributedLoadTest, DeletingTakesThePickedLoadsOnly) {
    mesh_model();
    add_uniform(5.0, -5, -5, 105, 5);
    add_uniform(8.0, 95, -5, 105, 65);
    CQuarvel_TractionGroup* bottom = groups()[0];
    CQuarvel_TractionGroup* side = groups()[1];
    ASSERT_TRUE(enabled(QV_CMD_DELETE_DISTRIBUTED_LOAD));
    run(QV_CMD_DELETE_DISTRIBUTED_LOAD);
    ASSERT_EQ(view().GetMode(), Mode::DeleteDistributedLoad);
    const int before = steps();
    enter();
    EXPECT_EQ(view().GetMode(), Mode::DeleteDistributedLoad);
    click_at(symbol_point(bottom));
    enter();
    EXPECT_EQ(view().GetMode(), Mode::Idle);
    EXPECT_EQ(last_step(), "Delete Distributed Load(s)");
    EXPECT_EQ(groups(), std::vector<CQuarvel_TractionGroup*>{side});
    EXPECT_EQ(steps(), before + 1);

    side->change_state_flag(kOpSet, kStateSelected);
    ASSERT_TRUE(enabled(QV_CMD_DELETE_LOADS_HERE));
    run(QV_CMD_DELETE_LOADS_HERE);
    EXPECT_TRUE(groups().empty());
    EXPECT_EQ(steps(), before + 2);
    EXPECT_FALSE(enabled(QV_CMD_DELETE_DISTRIBUTED_LOAD)) << "no load left";
}

// Delete and Edit Distributed Load are greyed while a load is being put
// on; Delete serves line loads as well, Edit only distributed loads.
TEST_P(DistributedLoadTest, DeleteAndEditAreGreyedWhileALoadIsPutOn) {
    mesh_model();
    add_uniform(5.0, -5, -5, 105, 5);
    app->dialogs().analysis.edit_load = [](CAnalysisDialogs::LoadEdit&) { return false; };
    struct Case {
        Mode running;
        bool can_delete, can_edit;
    };
    for (const Case& c : {Case{Mode::Idle, true, true}, Case{Mode::AddTriangularLoad, false, false},
                          Case{Mode::AddUniformLoad, false, false}, Case{Mode::AddPondedWaterLoad, true, false},
                          Case{Mode::DeleteDistributedLoad, true, true}}) {
        SCOPED_TRACE(int(c.running));
        doc().mode = int(c.running);
        EXPECT_EQ(enabled(QV_CMD_DELETE_DISTRIBUTED_LOAD), c.can_delete);
        EXPECT_EQ(enabled(QV_CMD_EDIT_DISTRIBUTED_LOAD), c.can_edit);
    }
    doc().mode = 0;
    for (CQuarvel_TractionGroup* group : groups()) group->change_state_flag(kOpSet, kStateSelected);
    run(QV_CMD_DELETE_LOADS_HERE);
    ASSERT_TRUE(groups().empty());
    doc().GetSettings()->SetHasNodalForces(true);
    EXPECT_TRUE(enabled(QV_CMD_DELETE_DISTRIBUTED_LOAD)) << "line loads on the mesh";
    EXPECT_FALSE(enabled(QV_CMD_EDIT_DISTRIBUTED_LOAD));
}

INSTANTIATE_TEST_SUITE_P(Places, DistributedLoadTest, testing::Values(DPoint{0, 0}, DPoint{500000, 4500000}));

INSTANTIATE_TEST_SUITE_P(Places, AddVertexTest, testing::Values(DPoint{0, 0}, DPoint{500000, 4500000}));

}  // namespace
