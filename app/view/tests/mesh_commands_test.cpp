// The model window's discretize and mesh commands: when each is offered,
// and the one undo step each leaves under the name of what it did.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/product_resources.h"
#include "app/view/tests/view_fixture.h"
#include "framework/entities/mark_pool.h"
#include "mesh/generator/mesh_options.h"
#include "model/meshes/stage_mesh.h"
#include "model/objects/boundaries/bound_excavation.h"
#include "model/objects/boundaries/bound_external.h"
#include "model/objects/boundaries/bound_joint_mat_helper.h"
#include "model/objects/boundaries/tests/boundary_fixtures.h"
#include "model/objects/settings/model_kinds.h"
#include "model/objects/settings/project_settings.h"
#include "plat/command.h"

namespace {

class MeshCommandsTest : public ModelViewFixture {
protected:
    MeshCommandsTest() : ModelViewFixture("mesh_commands") {}

    CModelData& setup() { return doc().GetSettings()->model_data(); }
    std::string message_pane() { return frame().status_panes().empty() ? "" : frame().status_panes()[0].text; }

    // The tunnel-like model of the benchmarks, small: an external square with
    // a square opening, placed at (x0, y0).
    void add_model(double x0 = 0.0, double y0 = 0.0) {
        setup().approximate_element_count = 300;
        Add<CBound_External>(manager(), square(x0, y0, 100));
        Add<CBound_Excavation>(manager(), square(x0 + 45, y0 + 45, 10));
        commit();
    }
    // Back to a model without boundaries, mesh or discretization.
    void clear_model() {
        doc().ResetMeshAndDiscretization(false, false);
        CEntityMark doomed;
        for (const int kind : {kTypeExternal, kTypeExcavation, kTypeStage})
            manager().mark_all_of_kind(kind, doomed.get_id());
        manager().delete_marked(doomed.get_id(), false);
    }
    void commit() {
        doc().GetChangeFlags().Clear();
        doc().GetChangeFlags().MarkGeometryEdited();
        ASSERT_TRUE(doc().CommitEdit("Add boundaries"));
    }
};

// Discretize and Discretize and Mesh: not yet discretized, an external
// boundary; for a radial mesh one excavation and nothing else.
TEST_F(MeshCommandsTest, DiscretizeIsOfferedByTheMeshTypesRule) {
    struct Case {
        const char* name;
        int mesh_type;
        bool external, excavation, second_excavation, stage, discretized;
        bool enabled;
    };
    const Case cases[] = {
        {"empty model", kSettingsMeshGraded, false, false, false, false, false, false},
        {"external only", kSettingsMeshGraded, true, false, false, false, false, true},
        {"external and excavation", kSettingsMeshUniform, true, true, false, false, false, true},
        {"already discretized", kSettingsMeshGraded, true, true, false, false, true, false},
        {"excavation without external", kSettingsMeshGraded, false, true, false, false, false, false},
        {"radial, one excavation", kSettingsMeshRadial, false, true, false, false, false, true},
        {"radial, with the external", kSettingsMeshRadial, true, true, false, false, false, false},
        {"radial, two excavations", kSettingsMeshRadial, false, true, true, false, false, false},
        {"radial, a stage boundary", kSettingsMeshRadial, false, true, false, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clear_model();
        setup().mesh_type = c.mesh_type;
        doc().GetSettings()->SetDiscretized(c.discretized);
        if (c.external) Add<CBound_External>(manager(), square(0, 0, 100));
        if (c.excavation) Add<CBound_Excavation>(manager(), square(40, 40, 10));
        if (c.second_excavation) Add<CBound_Excavation>(manager(), square(10, 10, 10));
        if (c.stage) Add<CBound_Stage>(manager(), {{0, 70}, {100, 70}});
        EXPECT_EQ(enabled(QV_CMD_DISCRETIZE), c.enabled);
        EXPECT_EQ(enabled(QV_CMD_DISCRETIZE_AND_MESH), c.enabled);
    }
}

TEST_F(MeshCommandsTest, EachCommandLeavesOneStepNamedByWhatItDid) {
    add_model();
    EXPECT_FALSE(enabled(QV_CMD_MESH));
    EXPECT_FALSE(enabled(QV_CMD_REMOVE_MESH));
    const int start = steps();

    run(QV_CMD_DISCRETIZE_AND_MESH);
    ASSERT_NE(doc().GetStageMesh(), nullptr);
    EXPECT_EQ(steps(), start + 1);
    EXPECT_EQ(last_step(), "Discretize and mesh model");
    EXPECT_EQ(message_pane().rfind("Elements: ", 0), 0u) << message_pane();
    EXPECT_NE(message_pane().find("      Nodes: "), std::string::npos);
    EXPECT_FALSE(enabled(QV_CMD_MESH)) << "meshed already";
    EXPECT_FALSE(enabled(QV_CMD_DISCRETIZE));
    EXPECT_TRUE(enabled(QV_CMD_REMOVE_MESH));

    struct Case {
        bool meshed;
        const char* name;
    };
    for (const Case& c : {Case{true, "Reset mesh and discretizations"}, Case{false, "Reset discretizations"}}) {
        SCOPED_TRACE(c.name);
        if (!doc().GetSettings()->IsDiscretized()) {
            run(QV_CMD_DISCRETIZE);
            EXPECT_EQ(last_step(), "Discretize all boundaries");
            EXPECT_TRUE(enabled(QV_CMD_MESH));
        }
        ASSERT_EQ(doc().GetStageMesh() != nullptr, c.meshed);
        const int before = steps();
        run(QV_CMD_REMOVE_MESH);
        EXPECT_EQ(steps(), before + 1);
        EXPECT_EQ(last_step(), c.name);
        EXPECT_EQ(doc().GetStageMesh(), nullptr);
        EXPECT_FALSE(doc().GetSettings()->IsDiscretized());
        EXPECT_TRUE(enabled(QV_CMD_DISCRETIZE));
    }

    run(QV_CMD_DISCRETIZE);
    run(QV_CMD_MESH);
    EXPECT_EQ(last_step(), "Mesh the model");
    EXPECT_NE(doc().GetStageMesh(), nullptr);

    // Undo takes the mesh and then the discretization away; redo brings both.
    doc().undo_redo(1, true);
    EXPECT_EQ(doc().GetStageMesh(), nullptr);
    EXPECT_TRUE(doc().GetSettings()->IsDiscretized());
    doc().undo_redo(1, true);
    EXPECT_FALSE(doc().GetSettings()->IsDiscretized());
    doc().undo_redo(2, false);
    ASSERT_NE(doc().GetStageMesh(), nullptr);
    EXPECT_GT(doc().GetStageMesh()->GetElementCount(), 100);
}

// A mesher that fails says why; what did change (the discretization) is
// one step under its own name, and Mesh then records nothing.
TEST_F(MeshCommandsTest, AFailedMeshSaysWhyAndRecordsOnlyWhatChanged) {
    add_model();
    setup().element_type = 7;
    const int start = steps();
    boxes.clear();
    run(QV_CMD_DISCRETIZE_AND_MESH);
    EXPECT_EQ(doc().GetStageMesh(), nullptr);
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].text, "The mesh could not be generated.");
    EXPECT_EQ(steps(), start + 1);
    EXPECT_EQ(last_step(), "Discretize all boundaries");

    ASSERT_TRUE(enabled(QV_CMD_MESH));
    run(QV_CMD_MESH);
    EXPECT_EQ(steps(), start + 1) << "nothing changed";
    EXPECT_EQ(doc().GetStageMesh(), nullptr);
}

// A set-up the discretization refuses says why and records nothing.
TEST_F(MeshCommandsTest, ARefusedDiscretizationSaysWhyAndRecordsNothing) {
    add_model();
    setup().gradation_factor = 0.0;
    const int start = steps();
    for (const unsigned command : {QV_CMD_DISCRETIZE, QV_CMD_DISCRETIZE_AND_MESH}) {
        SCOPED_TRACE(command);
        boxes.clear();
        run(command);
        ASSERT_EQ(boxes.boxes().size(), 1u);
        EXPECT_FALSE(boxes.boxes()[0].text.empty());
        EXPECT_EQ(steps(), start);
        EXPECT_FALSE(doc().GetSettings()->IsDiscretized());
        EXPECT_EQ(doc().GetStageMesh(), nullptr);
    }
}

// Far from the origin the model meshes as it does at the origin.
TEST_F(MeshCommandsTest, AModelFarFromTheOriginMeshesAsAtTheOrigin) {
    std::vector<std::pair<int, int>> counts;
    for (const auto& [x0, y0] : {std::pair{0.0, 0.0}, std::pair{500000.0, 4500000.0}}) {
        SCOPED_TRACE(x0);
        clear_model();
        add_model(x0, y0);
        run(QV_CMD_DISCRETIZE_AND_MESH);
        ASSERT_NE(doc().GetStageMesh(), nullptr);
        int nodes = 0, elements = 0;
        doc().GetStageMesh()->CountStageElementsAndNodes(0, nodes, elements);
        counts.emplace_back(elements, nodes);
    }
    EXPECT_GT(counts[0].first, 100);
    EXPECT_EQ(counts[1], counts[0]);
}

}  // namespace
