/*
 * Passes stage data between the joint boundaries and a mesh. Each entry point gathers the joints
 * in the manager's order; the two that change the mesh walk that list backwards, collect one batch
 * and hand it over in a single call before the stage nodes are recomputed. A removal names its
 * stretch by the joint's mesh id, a running point offset and a point count, so the offset has to
 * advance over every segment, also those that remove nothing.
 */
#include "model/objects/boundaries/joint_stages.h"

#include <algorithm>
#include <vector>

#include "framework/cad/drawing/entity_manager.h"
#include "mesh/generator/mesh.h"
#include "mesh/generator/staged_values.h"
#include "model/objects/boundaries/bound_joint.h"
#include "model/objects/settings/project_settings.h"

namespace {

std::vector<CBound_Joint*> CollectJoints(GKT_EntityManager& manager) {
    std::vector<CBound_Joint*> joints;
    for (CEntity* e : manager.entities()) {
        if (auto* joint = dynamic_cast<CBound_Joint*>(e)) joints.push_back(joint);
    }
    return joints;
}

}  // namespace

void ApplyJointInstallStagesToMesh(GKT_EntityManager& manager, const CProjectSettings* settings, QXMesh* mesh) {
    if (mesh == nullptr) return;
    const std::vector<CBound_Joint*> joints = CollectJoints(manager);
    const int stages = settings != nullptr ? settings->analysis().GetStageCount() : 1;
    std::vector<QXMesh::JointInstall> installs;
    installs.reserve(joints.size());
    for (auto it = joints.rbegin(); it != joints.rend(); ++it) {
        int stage = (*it)->GetInstallStage();
        // With three stages, 0 to 2 are kept, while 3 and -1 become 0.
        if (stage < 0 || stage >= stages) stage = 0;
        installs.push_back({(*it)->GetMeshJointId(), stage});
    }
    // One pass over the mesh's joints for all boundaries; the nodes are
    // recomputed once, also when the first boundary has no joint elements of
    // its own.
    if (mesh->InstallJointsOnBoundaries(installs, false)) mesh->UpdateJointStageNodes();
}

void UpdateJointStagePresence(GKT_EntityManager& manager, QXMesh* material_mesh, bool plain_vertices) {
    if (material_mesh == nullptr) return;
    for (CBound_Joint* joint : CollectJoints(manager)) joint->UpdateStageActivity(material_mesh, plain_vertices);
}

void RegisterJointStagesInMesh(GKT_EntityManager& manager, QXMesh* mesh) {
    if (mesh == nullptr) return;
    const std::vector<CBound_Joint*> joints = CollectJoints(manager);
    // Without joints the mesh's stage nodes are left alone; past this point they are recomputed
    // even for an empty batch.
    if (joints.empty()) return;
    std::vector<QXMesh::JointRemoval> removals;
    // The test itself decrements, so the body sees size - 1 down to 0 and the unsigned index does
    // not wrap inside it.
    for (std::size_t k = joints.size(); k-- > 0;) {
        const CBound_Joint& joint = *joints[k];
        const int last = joint.get_last_index();
        int offset = 0;
        for (int i = 1; i <= last; ++i) {
            // Interior points plus the two end vertices. Neighbouring segments share a vertex, so
            // the offset grows by one less: 3 interior points make 5 points, and the next segment
            // starts at offset 4.
            const int points = int(joint.get_segment_points(i).get_count()) + 2;
            const std::vector<std::uint8_t>* stages = nullptr;
            joint.GetSegmentData(i, nullptr, &stages);
            int removed = -1;
            if (stages != nullptr) {
                const int end = std::min(int(stages->size()), kStageCount);
                // Stages before the install stage are passed over: a table of 1, 1, 0, 1 with
                // install stage 2 gives 3, provided kStageCount is at least 4.
                for (int j = std::max(joint.GetInstallStage(), 0); j < end; ++j) {
                    if ((*stages)[std::size_t(j)] == 1) {
                        removed = j;
                        break;
                    }
                }
            }
            if (removed >= 0) removals.push_back({joint.GetMeshJointId(), offset, points, removed});
            offset += points - 1;
        }
    }
    // The stretches in one pass over the mesh's joints; the nodes are
    // recomputed once after the last, whether or not a stretch changed.
    mesh->RemoveJointsOnStretches(removals, false);
    mesh->UpdateJointStageNodes();
}
