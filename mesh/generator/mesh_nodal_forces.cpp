#include <algorithm>
#include <cmath>

#include "mesh/generator/coincident_point_index.h"
#include "mesh/generator/mesh.h"

namespace {

bool ValidStage(int stage) { return stage >= 0 && stage < kStageCount; }

}  // namespace

// Nodal forces.

bool QXMesh::SetNodalForce(int node, int stage, double fx, double fy) {
    CMeshNode* n = GetNode(node);
    if (n == nullptr || !ValidStage(stage) || !std::isfinite(fx) || !std::isfinite(fy)) return false;
    if (!n->forces) n->forces = MeshGuardAllocation([] { return std::make_unique<CNodalForceTable>(); });
    n->forces->fx[std::size_t(stage)] = fx;
    n->forces->fy[std::size_t(stage)] = fy;
    return true;
}

bool QXMesh::GetNodalForce(int node, int stage, double& fx, double& fy) const {
    const CMeshNode* n = GetNode(node);
    if (n == nullptr || !n->forces || !ValidStage(stage)) return false;
    fx = n->forces->fx[std::size_t(stage)];
    fy = n->forces->fy[std::size_t(stage)];
    return true;
}

bool QXMesh::CopyNodalForces(int source, int target) {
    const CMeshNode* from = GetNode(source);
    CMeshNode* to = GetNode(target);
    if (from == nullptr || to == nullptr || !from->forces) return false;
    if (source == target) return true;
    if (!to->forces) to->forces = MeshGuardAllocation([] { return std::make_unique<CNodalForceTable>(); });
    *to->forces = *from->forces;
    return true;
}

bool QXMesh::DeleteNodalForces(int node) {
    CMeshNode* n = GetNode(node);
    if (n == nullptr || !n->forces) return false;
    n->forces.reset();
    return true;
}

void QXMesh::DeleteAllNodalForces() {
    for (CMeshNode& n : nodes_) n.forces.reset();
}

int QXMesh::GetNodalForcesAtStage(int stage, std::vector<CStageNodalLoad>& list) const {
    list.clear();
    const int s = MapStage(stage);
    if (!ValidStage(s)) return 0;
    MeshGuardAllocation([&] {
        for (int i = 0; i < GetNodeCount(); ++i) {
            const CNodalForceTable* f = nodes_[std::size_t(i)].forces.get();
            if (f != nullptr) list.push_back({i, f->fx[std::size_t(s)], f->fy[std::size_t(s)]});
        }
        return 0;
    });
    return int(list.size());
}

int QXMesh::CollectStageNodalLoads(int stage, std::vector<CStageNodalLoad>& list) const {
    list.clear();
    if (!ValidStage(stage)) return 0;
    const std::size_t s = std::size_t(stage);
    // The liner ends are gathered once, at the first change.
    CCoincidentPointIndex ends;
    bool ends_collected = false;
    std::vector<std::uint8_t> listed;
    MeshGuardAllocation([&] {
        for (int i = 0; i < GetNodeCount(); ++i) {
            const CNodalForceTable* f = nodes_[std::size_t(i)].forces.get();
            if (f == nullptr) continue;
            const double dx = stage == 0 ? f->fx[s] : f->fx[s] - f->fx[s - 1];
            const double dy = stage == 0 ? f->fy[s] : f->fy[s] - f->fy[s - 1];
            if (dx == 0.0 && dy == 0.0) continue;
            if (!ends_collected) {
                CollectLinerEnds(ends, false);
                listed.assign(nodes_.size(), 0);
                ends_collected = true;
            }
            int node = i;
            const int end = ends.Find(xy_[std::size_t(i)]);
            if (end >= 0) node = end;
            if (listed[std::size_t(node)]) continue;
            listed[std::size_t(node)] = 1;
            list.push_back({node, dx, dy});
        }
        return 0;
    });
    return int(list.size());
}

// Springs.

void QXMesh::ClearNodeConditions() {
    springs_.clear();
    springs_by_node_built_ = false;
    liner_moments_.clear();
    liner_hinges_.clear();
    ForgetLinerConditionPlaces();
}

const std::unordered_map<int, int>& QXMesh::SpringsByNode() const {
    if (!springs_by_node_built_) {
        springs_by_node_.clear();
        MeshGuardAllocation([&] {
            for (int i = 0; i < int(springs_.size()); ++i) springs_by_node_.emplace(springs_[std::size_t(i)].node, i);
            return 0;
        });
        springs_by_node_built_ = true;
    }
    return springs_by_node_;
}

bool QXMesh::SetNodalSpring(int node, double kx, double ky, double fx, double fy, int install_stage, int remove_stage,
                            int id) {
    if (GetNode(node) == nullptr || !ValidStage(install_stage) || remove_stage < install_stage ||
        remove_stage > kStageCount) {
        return false;
    }
    for (const double v : {kx, ky, fx, fy}) {
        if (!std::isfinite(v)) return false;
    }
    const auto& by_node = SpringsByNode();
    const auto it = by_node.find(node);
    CMeshSpring* spring = nullptr;
    if (it != by_node.end()) {
        spring = &springs_[std::size_t(it->second)];
    } else {
        spring = MeshGuardAllocation([&] {
            springs_.emplace_back();
            springs_by_node_.emplace(node, int(springs_.size()) - 1);
            return &springs_.back();
        });
    }
    spring->node = node;
    spring->id = id;
    spring->kx = kx;
    spring->ky = ky;
    spring->fx = fx;
    spring->fy = fy;
    spring->install_stage = install_stage;
    spring->remove_stage = remove_stage;
    return true;
}

bool QXMesh::DeleteNodalSpring(int node) {
    const auto gone = std::remove_if(springs_.begin(), springs_.end(),
                                     [node](const CMeshSpring& spring) { return spring.node == node; });
    if (gone == springs_.end()) return false;
    springs_.erase(gone, springs_.end());
    springs_by_node_built_ = false;
    return true;
}

const CMeshSpring* QXMesh::GetSpringRecord(int index) const {
    return index >= 0 && index < int(springs_.size()) ? &springs_[std::size_t(index)] : nullptr;
}

int QXMesh::GetSpring(int index, int& node, double& kx, double& ky, double& fx, double& fy) const {
    const CMeshSpring* spring = GetSpringRecord(index);
    if (spring == nullptr) return 0;
    node = spring->node;
    kx = spring->kx;
    ky = spring->ky;
    fx = spring->fx;
    fy = spring->fy;
    return 1;
}

int QXMesh::GetSpringInstallStage(int index) const {
    const CMeshSpring* spring = GetSpringRecord(index);
    return spring == nullptr ? -1 : spring->install_stage;
}

int QXMesh::GetSpringRemoveStage(int index) const {
    const CMeshSpring* spring = GetSpringRecord(index);
    return spring == nullptr ? -1 : spring->remove_stage;
}

bool QXMesh::SetSpringRemoveStageById(int id, int stage) {
    if (stage < 0 || stage > kStageCount) return false;
    bool found = false;
    for (CMeshSpring& spring : springs_) {
        if (spring.id != id || stage < spring.install_stage) continue;
        spring.remove_stage = stage;
        found = true;
    }
    return found;
}
