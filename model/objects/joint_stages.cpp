/*
 * Passes the install stage of each joint boundary to the mesh, which finds the joint elements by
 * the mesh joint id that CBoundaryList::AddToMesh stored on the boundary, so the boundaries must
 * have been added to the mesh first.
 */
#include "model/objects/joint_stages.h"

#include <vector>

#include "framework/cad/drawing/entity_manager.h"
#include "mesh/generator/mesh.h"
#include "model/objects/bound_joint.h"
#include "model/objects/project_settings.h"

void ApplyJointInstallStagesToMesh(GKT_EntityManager& manager, const CProjectSettings* settings, QXMesh* mesh) {
    if (mesh == nullptr) return;
    std::vector<const CBound_Joint*> joints;
    for (CEntity* e : manager.entities()) {
        if (const auto* joint = dynamic_cast<const CBound_Joint*>(e)) joints.push_back(joint);
    }
    const int stages = settings != nullptr ? settings->analysis().GetStageCount() : 1;
    // Each install call stands left of || so that it still runs once changed is true.
    bool changed = false;
    for (auto it = joints.rbegin(); it != joints.rend(); ++it) {
        // With 3 stages, 0 to 2 are kept, while -1 and 3 become 0.
        int stage = (*it)->GetInstallStage();
        if (stage < 0 || stage >= stages) stage = 0;
        // The nodes are recomputed once below, also when the first boundary
        // has no joint elements of its own.
        changed = mesh->InstallJointsOnBoundary((*it)->GetMeshJointId(), stage, false) || changed;
    }
    if (changed) mesh->UpdateJointStageNodes();
}
