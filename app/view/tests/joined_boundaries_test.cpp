// Boundaries joined at a shared vertex stay joined through the edits a user
// makes with the model window's commands, and a material or stage boundary
// whose end touches nothing is named before it is meshed or assigned.
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/dialog_providers.h"
#include "app/product_resources.h"
#include "app/view/tests/view_fixture.h"
#include "framework/core/formatting.h"
#include "mesh/model/material_mesh.h"
#include "model/objects/boundaries/bound_external.h"
#include "model/objects/boundaries/bound_joint_mat_helper.h"
#include "model/objects/boundaries/quarvel_validation_rules.h"
#include "model/objects/boundaries/tests/boundary_fixtures.h"
#include "model/objects/settings/model_kinds.h"
#include "model/objects/settings/project_settings.h"
#include "plat/command.h"

namespace {

// Drives the boundary commands as a user would, with typed text, a scripted coordinate table and
// the region cursor, and then reads the vertices back from the document. The lookups search the
// entity list on each call, so a test sees the boundary as the last edit or undo left it and holds
// no pointer across a step.
class JoinedBoundariesTest : public ModelViewFixture {
protected:
    JoinedBoundariesTest() : ModelViewFixture("joined_boundaries") { doc().SetResetMeshPromptOn(false); }

    // Gives the first entity of the type, or null if there is none. The references below
    // dereference that result unchecked, so a boundary must exist before external() or material()
    // is called.
    CPolyLine* boundary(int type) const {
        for (CEntity* e : manager().entities())
            if (e->get_type_code() == type) return dynamic_cast<CPolyLine*>(e);
        return nullptr;
    }
    CPolyLine& external() const { return *boundary(kTypeExternal); }
    CPolyLine& material() const { return *boundary(kTypeMaterial); }
    // Sets the selected state directly, so picking a boundary does not depend on pixel positions
    // or the zoom.
    void select(CEntity& e) { manager().apply_mark_to_entity(&e, kOpSet, kStateSelected); }
    // Text typed on the command line, then Enter.
    void type(const std::string& typed) {
        // The text has to be in place before the Enter that submits it. An empty string is a bare
        // Enter, which ends a pick or an open line.
        frame().SetCommandText(typed);
        view().on_key({plat::VK_RETURN, true, 1});
    }
    void type_point(const DPoint& p) {
        char text[80];
        std::snprintf(text, sizeof text, "%.17g,%.17g", p.x, p.y);
        type(text);
    }
    // The table of Edit Coordinates answers with the boundary's vertices
    // changed by the edit.
    void script_table(std::function<void(CPointList&)> edit) {
        // The edit is captured by value because the handler runs after this method has returned.
        // It stays installed until the next script_table call, and returning true accepts the
        // table.
        app->dialogs().analysis.enter_coordinates = [edit](CAnalysisDialogs::CoordinateTable& table) {
            edit(table.points);
            return true;
        };
    }
    // Call script_table first: the bare Enter ends the pick, and the scripted table answers from
    // there.
    void edit_coordinates(CEntity& line) {
        run(QV_CMD_EDIT_COORDINATES);
        select(line);
        type("");
    }
    // Right-click in the region at the point, then the material's item.
    void assign_material(const DPoint& at, int material) {
        CMaterialMesh* regions = doc().GetMaterialMesh();
        ASSERT_NE(regions, nullptr);
        // The command carries only the material, so the region must be set through the cursor
        // point beforehand. Material numbers start at 1 and command ids at the first item, so
        // material 2 is the first id plus 1.
        regions->SetCursorPoint(at);
        run(QV_CMD_ASSIGN_MATERIAL_FIRST + unsigned(material - 1));
    }
    // Moves the cursor point as a side effect, and needs the region mesh to exist.
    int material_at(const DPoint& at) {
        CMaterialMesh* regions = doc().GetMaterialMesh();
        regions->SetCursorPoint(at);
        return regions->GetMaterialAtCursor(0);
    }
    // The tolerance applies to x and y separately. Doubles near 4,500,000 lie about 1e-9 apart, so
    // 1e-6 leaves room for rounding at map coordinates.
    static bool HasVertex(const CPolyLine& line, const DPoint& p, double tolerance = 1e-6) {
        for (const DPoint& v : VerticesOf(line))
            if (std::fabs(v.x - p.x) <= tolerance && std::fabs(v.y - p.y) <= tolerance) return true;
        return false;
    }
};

// The steps a user took: a material line drawn into a typed external
// boundary, its end typed past the right side, then the right side moved
// out. The line's end follows the side, so the two layers stay two regions.
TEST_F(JoinedBoundariesTest, AMaterialLineStaysOnTheExternalSideItsEndWasJoinedTo) {
    run(QV_CMD_ADD_EXTERNAL);
    // The "c" closes the external boundary, while the empty entry below ends the material line and
    // leaves it open. That line stops at 39.5, which is 0.8 short of the side at 40.3.
    for (const char* text : {"0,0", "40.3,0", "40.3,30", "0,30", "c"}) type(text);
    ASSERT_NE(boundary(kTypeExternal), nullptr);
    run(QV_CMD_ADD_MATERIAL);
    for (const char* text : {"0,15", "39.5,15", ""}) type(text);
    ASSERT_NE(boundary(kTypeMaterial), nullptr);
    run(QV_CMD_DISCRETIZE_AND_MESH);
    // The short end touches nothing yet, so meshing warns about it. Dropping that box lets the
    // later check see only what follows the join.
    boxes.clear();

    // Moves the last vertex 0.7 past the side. The edit should leave a vertex where line and side
    // cross, in both boundaries.
    script_table([](CPointList& points) { points[points.get_count() - 1].x = 41.0; });
    edit_coordinates(material());
    EXPECT_TRUE(HasVertex(external(), {40.3, 15})) << "the line's end joins the side";
    EXPECT_TRUE(HasVertex(external(), {0, 15}));
    ASSERT_TRUE(HasVertex(material(), {40.3, 15}));

    // Takes the two right corners and the joined vertex between them. The comparison is exact, so
    // the joined vertex must lie at precisely 40.3 to be moved with the corners.
    script_table([](CPointList& points) {
        for (std::size_t i = 0; i < points.get_count(); ++i)
            if (points[i].x == 40.3) points[i].x = 41.0;
    });
    edit_coordinates(external());
    EXPECT_TRUE(HasVertex(material(), {41, 15})) << "the joined end moves with the side";
    // The old position must be gone, which shows that the vertex moved and that no second one was
    // added.
    EXPECT_FALSE(HasVertex(material(), {40.3, 15}));
    run(QV_CMD_DISCRETIZE_AND_MESH);
    ASSERT_NE(doc().GetStageMesh(), nullptr);
    EXPECT_EQ(boxes_shown(), std::vector<std::string>{}) << "every end touches a boundary";

    // The points lie below and above the line at y = 15. Had the end come loose, both would be in
    // one region and the upper one would turn to material 2 as well.
    assign_material({20, 7}, 2);
    EXPECT_EQ(material_at({20, 7}), 2);
    EXPECT_EQ(material_at({20, 22}), 1) << "the upper layer keeps its material";
}

// Either of two joined boundaries drags the other's vertex along, whichever
// command moves it, at the origin as at map coordinates.
TEST_F(JoinedBoundariesTest, EachEditOfEitherBoundaryTakesTheJoinedVertexAlong) {
    // The second place repeats every case with large coordinates. Each round first removes the
    // previous boundaries, looping over a copy of the entity list because removal changes the list
    // itself.
    for (const DPoint o : {DPoint{0, 0}, DPoint{500000, 4500000}}) {
        const auto at = [o](double x, double y) { return DPoint{o.x + x, o.y + y}; };
        // An external boundary 100 x 60 with a material line across at y = 45.
        for (CEntity* e : std::vector<CEntity*>(manager().entities()))
            if (e->get_type_code() == kTypeExternal || e->get_type_code() == kTypeMaterial)
                manager().remove_entity(e, false);
        EnterBoundary(manager(), std::make_unique<CBound_External>(), {at(0, 0), at(100, 0), at(100, 60), at(0, 60)});
        Add<CBound_Material>(manager(), [&] {
            CPointList line;
            line.append(at(0, 45));
            line.append(at(100, 45));
            return line;
        }());
        // The boundaries were added without a command, so the geometry change is flagged by hand
        // before the commit.
        doc().GetChangeFlags().Clear();
        doc().GetChangeFlags().MarkGeometryEdited();
        ASSERT_TRUE(doc().CommitEdit("Build the model"));
        // The external was entered with four corners only, so this vertex comes from joining the
        // line to it.
        ASSERT_TRUE(HasVertex(external(), at(100, 45)));

        struct Case {
            const char* name;
            std::function<void()> edit;
            DPoint left, right;  // the material line's ends after it
        };
        // The bare Enter ends the selection, and the steps then answer the command's prompts in
        // order.
        const auto on_command_line = [this](unsigned command, CPolyLine& line, std::vector<std::string> steps) {
            run(command);
            select(line);
            type("");
            for (const std::string& step : steps) type(step);
        };
        const auto text = [](const DPoint& p) { return FormatRoundTrip(p.x) + "," + FormatRoundTrip(p.y); };
        // Expected ends are worked out from (0, 45) and (100, 45). Scaling x by 1.1 about the
        // lower left corner takes 100 to 110. Turning 90 degrees counterclockwise about (50, 30)
        // takes the offset (-50, 15) to (-15, -50), giving (35, -20), and (50, 15) to (-15, 50),
        // giving (35, 80).
        const Case cases[] = {
            {"the external's side typed out",
             [&] {
                 script_table([&](CPointList& points) {
                     for (std::size_t i = 0; i < points.get_count(); ++i)
                         if (points[i].x == at(100, 0).x) points[i].x = at(110, 0).x;
                 });
                 edit_coordinates(external());
             },
             at(0, 45), at(110, 45)},
            {"the line's end typed up",
             [&] {
                 // Index 1 is the right end. It slides along the side, and the external's vertex
                 // has to follow it to y = 50.
                 script_table([&](CPointList& points) { points[1] = at(100, 50); });
                 edit_coordinates(material());
             },
             at(0, 45), at(100, 50)},
            {"the external moved", [&] { on_command_line(QV_CMD_MOVE_BOUNDARIES, external(), {"@5,0"}); }, at(5, 45),
             at(105, 45)},
            {"the external scaled",
             [&] { on_command_line(QV_CMD_SCALE_BOUNDARIES, external(), {text(at(0, 0)), "1.1,1"}); }, at(0, 45),
             at(110, 45)},
            {"the external rotated",
             [&] { on_command_line(QV_CMD_ROTATE_BOUNDARIES, external(), {text(at(50, 30)), "90"}); }, at(35, -20),
             at(35, 80)},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(::testing::Message() << o.x << ": " << c.name);
            const int before = doc().get_undo_manager().current_index();
            boxes.clear();
            c.edit();
            EXPECT_EQ(boxes_shown(), std::vector<std::string>{});
            // Both boundaries change within a single undo step, so one undo restores the pair.
            ASSERT_EQ(doc().get_undo_manager().current_index(), before + 1);
            const std::vector<DPoint> line = VerticesOf(material());
            // Still two vertices: nothing is left behind where the joined end used to be.
            ASSERT_EQ(line.size(), 2u);
            EXPECT_NEAR(line[0].x, c.left.x, 1e-6);
            EXPECT_NEAR(line[0].y, c.left.y, 1e-6);
            EXPECT_NEAR(line[1].x, c.right.x, 1e-6);
            EXPECT_NEAR(line[1].y, c.right.y, 1e-6);
            EXPECT_TRUE(HasVertex(external(), line[0]));
            EXPECT_TRUE(HasVertex(external(), line[1]));
            // Restores the starting geometry that the next case's numbers assume. Every case moves
            // the right end, so finding it at (100, 45) again proves the undo worked.
            doc().undo_redo(1, true);
            ASSERT_TRUE(HasVertex(material(), at(100, 45)));
        }
    }
}

// Discretize, Mesh and Assign name a material or stage boundary with an
// end that touches no other boundary, once for each command.
TEST_F(JoinedBoundariesTest, AnEndTouchingNothingIsNamedByDiscretizeMeshAndAssign) {
    // The line's left end lies on the external's side, and its right end stops 10 units short of x
    // = 40, so only one end is reported.
    EnterBoundary(manager(), std::make_unique<CBound_External>(), {{0, 0}, {40, 0}, {40, 30}, {0, 30}});
    CPointList points;
    points.append({0, 15});
    points.append({30, 15});
    Add<CBound_Material>(manager(), points);
    doc().GetChangeFlags().Clear();
    doc().GetChangeFlags().MarkGeometryEdited();
    ASSERT_TRUE(doc().CommitEdit("Build the model"));
    const std::string warning = DanglingEndMessage(material(), {30, 15});
    // Pins the wording once, so the cases below can compare against the built message.
    EXPECT_EQ(warning,
              "Material boundary ending at (30, 15) touches no other boundary there: it does not separate the regions "
              "on either side.");
    struct Case {
        const char* name;
        unsigned command;
        bool warned;
    };
    // The order matters, since the rows share one document: Remove mesh takes away what Mesh made,
    // and the last row builds the mesh checked after the loop.
    const Case cases[] = {
        {"Discretize", QV_CMD_DISCRETIZE, true},
        {"Mesh", QV_CMD_MESH, true},
        {"Assign", QV_CMD_ASSIGN_MATERIAL_FIRST + 1, true},
        {"Remove mesh", QV_CMD_REMOVE_MESH, false},
        {"Discretize and mesh", QV_CMD_DISCRETIZE_AND_MESH, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        boxes.clear();
        if (c.command == QV_CMD_ASSIGN_MATERIAL_FIRST + 1) {
            assign_material({20, 7}, 2);
            // A warning, not a refusal: both layers are one region.
            EXPECT_EQ(material_at({20, 7}), 2);
            // The gap from x = 30 to 40 connects the layers, so the material given below the line
            // shows above it too.
            EXPECT_EQ(material_at({20, 22}), 2);
        } else {
            ASSERT_TRUE(state(c.command).enabled());
            run(c.command);
        }
        // Comparing the whole list also catches repeats: the combined command does two jobs but
        // must warn once.
        EXPECT_EQ(boxes_shown(), c.warned ? std::vector<std::string>{warning} : std::vector<std::string>{});
        if (c.command == QV_CMD_MESH) EXPECT_NE(doc().GetStageMesh(), nullptr);
    }
    EXPECT_NE(doc().GetStageMesh(), nullptr);
}

}  // namespace
