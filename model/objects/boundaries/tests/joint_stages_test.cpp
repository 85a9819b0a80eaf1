/*
 * Checks that the install stages set on joint boundaries reach the joint elements of a generated
 * mesh. The fixture puts a plain joint and a structural interface into a square and meshes the
 * model through the same input the drawing uses. Each case sets the stages, builds the mesh again
 * and only then applies them, since the elements that carry a stage exist only after meshing.
 */
#include <gtest/gtest.h>

#include <string>

#include "framework/cad/drawing/entity_manager.h"
#include "mesh/generator/mesh.h"
#include "mesh/generator/mesh_options.h"
#include "model/objects/boundaries/bound_external.h"
#include "model/objects/boundaries/bound_joint.h"
#include "model/objects/boundaries/boundary_sets.h"
#include "model/objects/boundaries/joint_stages.h"
#include "model/objects/settings/project_settings.h"
#include "model/objects/boundaries/tests/boundary_fixtures.h"

namespace {

class JointStagesTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetUpModelFilterSlots(manager);
        settings = new CProjectSettings;
        settings->analysis().SetNumStages(10);
        manager.add_entity(settings, false);
        auto* external = new CBound_External;
        SetVertices(*external, {{0, 0}, {10, 0}, {10, 10}, {0, 10}});
        manager.add_entity(external, false);
        // Both lines have two segments and become one mesh element per segment, which makes the
        // four elements Mesh() insists on.
        for (const double y : {3.0, 7.0}) {
            auto* joint = y == 3.0 ? new CBound_Joint : new CEnt_StructuralInterface;
            SetVertices(*joint, {{2, y}, {5, y}, {8, y}});
            manager.add_entity(joint, false);
            joints.push_back(joint);
        }
    }
    // The drawn model through the mesher input to a generated mesh.
    void Mesh() {
        AddBoundariesToMesh(manager, mesh, true);
        ASSERT_TRUE(mesh.GenerateMesh(kMeshTypeGraded, 0, 1.0, false)) << mesh.GetErrorText();
        ASSERT_EQ(mesh.GetJointElementCount(), 4);
    }
    GKT_EntityManager manager;
    CProjectSettings* settings = nullptr;
    std::vector<CBound_Joint*> joints;
    QXMesh mesh;
};

TEST_F(JointStagesTest, MeshedJointsCarryTheirBoundariesInstallStages) {
    struct Case {
        const char* name;
        int joint_stage, interface_stage;
        int expected_joint, expected_interface;
    };
    // With ten stages the highest install stage kept is 9: 10, 400 and -2 all come out as 0.
    const Case cases[] = {
        {"within the stages", 3, 5, 3, 5},
        {"past the stage count", 400, 10, 0, 0},
        {"negative", -2, 9, 0, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        joints[0]->SetInstallStage(c.joint_stage);
        joints[1]->SetInstallStage(c.interface_stage);
        // One mesh serves all cases, so it is emptied before the boundaries are added again.
        mesh.ClearMesh();
        Mesh();
        ApplyJointInstallStagesToMesh(manager, settings, &mesh);
        for (int j = 0; j < mesh.GetJointElementCount(); ++j) {
            const CMeshJointElement& e = *mesh.GetJointRecord(j);
            const int expected = e.IsStructuralInterface() ? c.expected_interface : c.expected_joint;
            EXPECT_EQ(e.install_stage, expected);
            // The nodes follow: merged before the install stage, split from it.
            if (expected > 0) {
                // With install stage 3 the nodes are compared at stage 2, the last one before the
                // joint opens. Stage 0 has no earlier stage to look at.
                EXPECT_EQ(e.GetCornerNode2(expected - 1), e.GetCornerNode3(expected - 1));
            }
        }
    }
    ApplyJointInstallStagesToMesh(manager, settings, nullptr);  // no mesh: nothing
}

}  // namespace
