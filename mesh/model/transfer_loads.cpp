#include <vector>

#include "mesh/generator/mesh.h"
#include "mesh/model/mesh_data_transfer.h"

namespace {

// The boundary node at the point with the nodes that share its place when
// it is their group's master; empty when there is no boundary node there.
std::vector<int> LoadTargetsAt(QXMesh& mesh, const DPoint& point) {
    std::vector<int> targets;
    const int node = CMeshDataTransfer::NodeAt(mesh, point);
    const CMeshNode* n = mesh.GetNode(node);
    if (n == nullptr || !n->boundary) return targets;
    if (!n->group_master || mesh.GetCoincidentGroup(node, targets, true) == 0) targets.assign(1, node);
    return targets;
}

}  // namespace

void CMeshDataTransfer::CaptureNodalForces(const QXMesh& mesh, int stage_count) {
    if (!IsModelStageCount(stage_count)) return;
    std::vector<double> fx(static_cast<std::size_t>(stage_count)), fy(fx);
    for (int i = kFirstMeshNode; i < mesh.GetNodeCount(); ++i) {
        const CMeshNode& node = *mesh.GetNode(i);
        if (!node.boundary || node.forces == nullptr) continue;
        for (int s = 0; s < stage_count; ++s) mesh.GetNodalForce(i, s, fx[std::size_t(s)], fy[std::size_t(s)]);
        CNodalForceRecord record;
        record.position = {node.x(), node.y()};
        // A run starts at stage 0 and wherever a stage's force differs from
        // the stage before.
        record.fx.SetFromArray(fx);
        record.fy.SetFromArray(fy);
        forces_.push_back(std::move(record));
    }
}

void CMeshDataTransfer::CaptureSprings(const QXMesh& mesh) {
    for (int i = 0; i < mesh.GetSpringCount(); ++i) {
        CSpringRecord record;
        int node = -1;
        if (mesh.GetSpring(i, node, record.kx, record.ky, record.fx, record.fy) == 0) continue;
        if (node < 0 || !mesh.IsBoundaryNode(node) || !mesh.GetNodeXY(node, record.position.x, record.position.y)) {
            continue;
        }
        record.install_stage = mesh.GetSpringInstallStage(i);
        record.remove_stage = mesh.GetSpringRemoveStage(i);
        springs_.push_back(record);
    }
}

int CMeshDataTransfer::ApplyNodalForces(QXMesh& mesh, int stage_count) {
    if (!IsModelStageCount(stage_count)) return int(forces_.size());
    int not_placed = 0;
    for (const CNodalForceRecord& r : forces_) {
        const std::vector<int> targets = LoadTargetsAt(mesh, r.position);
        if (targets.empty()) {
            ++not_placed;
            continue;
        }
        // The model's last stage holds on to the end of the stage range.
        for (int s = 0; s < kStageCount; ++s) {
            const int from = s < stage_count ? s : stage_count - 1;
            const double fx = *r.fx.GetAt(from), fy = *r.fy.GetAt(from);
            for (const int t : targets) mesh.SetNodalForce(t, s, fx, fy);
        }
    }
    return not_placed;
}

int CMeshDataTransfer::ApplySprings(QXMesh& mesh) {
    int not_placed = 0;
    for (const CSpringRecord& r : springs_) {
        const std::vector<int> targets = LoadTargetsAt(mesh, r.position);
        bool placed = !targets.empty();
        for (const int t : targets) {
            placed = mesh.SetNodalSpring(t, r.kx, r.ky, r.fx, r.fy, r.install_stage, r.remove_stage, -1) && placed;
        }
        if (!placed) ++not_placed;
    }
    return not_placed;
}
