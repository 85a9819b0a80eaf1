/*
 * Ties the joints in joints_ to mesh nodes and works out, stage by stage, which nodes their two
 * faces use. Joints are matched to boundary segments and to each other by base nodes, so
 * first_base and last_base must be current before neighbours are linked, stages assigned or groups
 * rebuilt. The install and remove calls record stages and, when asked, run UpdateJointStageNodes,
 * which joins the faces over the stages where a joint is absent. That step follows the neighbour
 * lists, which hold positions in joints_ and go stale if joints are reordered or dropped.
 */
#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "mesh/generator/mesh.h"

namespace {

// The same key for both directions of a segment: (7, 3) and (3, 7) both give 3 in the high half
// and 7 in the low. The casts through uint32 keep a negative number from spreading its sign bits
// into the other half.
std::uint64_t PairKey(int a, int b) {
    if (a > b) std::swap(a, b);
    return (std::uint64_t(std::uint32_t(a)) << 32) | std::uint32_t(b);
}

bool ValidInstallStage(int stage) { return stage >= 0 && stage < kStageCount; }
bool ValidRemoveStage(int stage) { return ValidInstallStage(stage) || stage == kJointNeverRemoved; }

}  // namespace

// The pointer leads into the joints_ vector, so it is good only until that vector grows or is
// cleared.
const CMeshJointElement* QXMesh::GetJointRecord(int index) const {
    return index >= 0 && index < int(joints_.size()) ? &joints_[std::size_t(index)] : nullptr;
}

CMeshJointElement* QXMesh::GetJointRecord(int index) {
    return index >= 0 && index < int(joints_.size()) ? &joints_[std::size_t(index)] : nullptr;
}

void QXMesh::LinkJointNeighbours() {
    // The joints by base node, each once per node, in joint order: the lists
    // come out as comparing every pair in order would make them.
    std::unordered_map<int, std::vector<int>> at_node;
    for (std::size_t j = 0; j < joints_.size(); ++j) {
        for (const int base : {joints_[j].first_base, joints_[j].last_base}) {
            std::vector<int>& list = at_node[base];
            // Joint indices only rise here, so a repeat of j can only be the last entry. It occurs
            // when both ends of a joint have the same base.
            if (list.empty() || list.back() != int(j)) list.push_back(int(j));
        }
    }
    for (std::size_t i = 0; i < joints_.size(); ++i) {
        CMeshJointElement& joint = joints_[i];
        joint.first_neighbours.clear();
        joint.last_neighbours.clear();
        for (const int j : at_node[joint.first_base]) {
            if (j != int(i)) joint.AddFirstEndNeighbour(j);
        }
        for (const int j : at_node[joint.last_base]) {
            if (j != int(i)) joint.AddLastEndNeighbour(j);
        }
    }
}

// Looks the bases up by the stored end coordinates, not by corner numbers, so they can be found
// again after nodes are renumbered.
void QXMesh::FindJointEndNodes() {
    for (CMeshJointElement& joint : joints_) {
        joint.first_base = FindNodeAt(joint.first_x, joint.first_y, kFirstMeshNode, -1.0);
        joint.last_base = FindNodeAt(joint.last_x, joint.last_y, kFirstMeshNode, -1.0);
    }
}

// The four corners must match in this order; a reversed or rotated set is not found. The first
// match wins, and both outputs stay untouched on false.
bool QXMesh::FindJointByNodes(int c1, int c2, int c3, int c4, int& first_base, int& last_base) const {
    for (const CMeshJointElement& joint : joints_) {
        int a = -1, b = -1, c = -1, d = -1;
        joint.GetCornerNodes(kJointAllStages, a, b, c, d);
        if (a == c1 && b == c2 && c == c3 && d == c4) {
            first_base = joint.first_base;
            last_base = joint.last_base;
            return true;
        }
    }
    return false;
}

bool QXMesh::InstallJointsOnBoundary(int internal_index, int install_stage, bool update_nodes) {
    return InstallJointsOnBoundaries({{internal_index, install_stage}}, update_nodes);
}

bool QXMesh::RemoveJointsOnStretch(int internal_index, int first_vertex, int vertex_count, int remove_stage,
                                   bool update_nodes) {
    return RemoveJointsOnStretches({{internal_index, first_vertex, vertex_count, remove_stage}}, update_nodes);
}

// The stage each segment takes, a later call's over an earlier one's, so that
// one pass over the joints gives what a pass per call would.
bool QXMesh::InstallJointsOnBoundaries(const std::vector<JointInstall>& installs, bool update_nodes) {
    if (joints_.empty()) return false;
    std::unordered_map<std::uint64_t, int> stage_of;
    for (const JointInstall& in : installs) {
        const CMeshBoundary* b = GetInternalBoundary(in.internal_index);
        if (b == nullptr || !IsJointKind(b->kind) || b->count() < 2) continue;
        if (!ValidInstallStage(in.install_stage)) continue;
        for (int i = 0; i + 1 < b->count(); ++i) {
            stage_of[PairKey(b->nodes[std::size_t(i)], b->nodes[std::size_t(i + 1)])] = in.install_stage;
        }
    }
    if (stage_of.empty()) return false;
    bool changed = false;
    for (CMeshJointElement& joint : joints_) {
        // Base nodes, unlike corner nodes, are shared by both faces, and the key ignores
        // direction, so a joint running against its boundary still matches.
        const auto it = stage_of.find(PairKey(joint.first_base, joint.last_base));
        if (it == stage_of.end()) continue;
        joint.install_stage = it->second;
        // Installing cancels an earlier removal, so removals have to be applied after installs.
        joint.remove_stage = kJointNeverRemoved;
        changed = true;
    }
    // With update_nodes false the stage nodes are left as they were, and the caller has to run
    // UpdateJointStageNodes once its changes are complete.
    if (changed && update_nodes) UpdateJointStageNodes();
    return changed;
}

bool QXMesh::RemoveJointsOnStretches(const std::vector<JointRemoval>& removals, bool update_nodes) {
    if (joints_.empty()) return false;
    std::unordered_map<std::uint64_t, int> stage_of;
    for (const JointRemoval& r : removals) {
        const CMeshBoundary* b = GetInternalBoundary(r.internal_index);
        if (b == nullptr || !IsJointKind(b->kind)) continue;
        // Subtracting avoids overflow in first_vertex + vertex_count. With 5 nodes and a count of
        // 2, first vertex 3 passes (3 > 3 is false) and 4 is refused.
        if (r.first_vertex < 0 || r.vertex_count < 2 || r.first_vertex > b->count() - r.vertex_count) continue;
        if (!ValidRemoveStage(r.remove_stage)) continue;
        // A stretch of n vertices has n - 1 segments: first vertex 1 with count 3 gives 1-2 and
        // 2-3.
        for (int i = r.first_vertex; i + 1 < r.first_vertex + r.vertex_count; ++i) {
            stage_of[PairKey(b->nodes[std::size_t(i)], b->nodes[std::size_t(i + 1)])] = r.remove_stage;
        }
    }
    if (stage_of.empty()) return false;
    bool changed = false;
    for (CMeshJointElement& joint : joints_) {
        if (joint.IsStructuralInterface()) continue;
        const auto it = stage_of.find(PairKey(joint.first_base, joint.last_base));
        if (it == stage_of.end()) continue;
        joint.remove_stage = it->second;
        changed = true;
    }
    if (changed && update_nodes) UpdateJointStageNodes();
    return changed;
}

void QXMesh::UpdateJointStageNodes() {
    ElementsChanged();
    // Merges overwrite node numbers, so each run starts again from the all-stage values; otherwise
    // faces joined under old stages would stay joined.
    for (CMeshJointElement& joint : joints_) joint.ResetToAllStageValues();
    // The joints by install and by remove stage, so that each stage visits
    // only its own.
    std::vector<std::vector<int>> installed(kStageCount + 1), removed(kStageCount);
    for (std::size_t j = 0; j < joints_.size(); ++j) {
        const CMeshJointElement& joint = joints_[j];
        // A joint installed at stage 0 has no earlier stage to merge over, so it is left out.
        if (joint.install_stage >= 1 && joint.install_stage <= kStageCount) {
            installed[std::size_t(joint.install_stage)].push_back(int(j));
        }
        if (joint.remove_stage >= 0 && joint.remove_stage < kStageCount) removed[std::size_t(joint.remove_stage)].push_back(int(j));
    }
    const bool quadratic = IsQuadratic();
    auto has_material = [](const CMeshElement* el, int stage) { return el != nullptr && el->materials.Get(stage) > 0; };
    // Both faces take the lower node of each end over the stages; the
    // neighbours that allow it follow.
    auto merge = [&](CMeshJointElement& joint, int stage, int first, int last, bool before_install) {
        // Corners 1 and 4 lie at the first end, 2 and 3 at the last; 1-2 is one face and 4-3 the
        // other.
        const int a1 = joint.GetCornerNode1(stage), b1 = joint.GetCornerNode2(stage);
        const int b2 = joint.GetCornerNode3(stage), a2 = joint.GetCornerNode4(stage);
        const int a = std::min(a1, a2), b = std::min(b1, b2);
        // Both faces now name the same nodes: first-end nodes 12 and 40 both become 12.
        joint.SetCornerNodesInRange(first, last, a, b, b, a);
        const bool solid = before_install && has_material(joint.faces[0], stage) && has_material(joint.faces[1], stage);
        auto follow = [&](const std::vector<int>& neighbours, int high, int low) {
            if (high == low) return;
            for (const int k : neighbours) {
                CMeshJointElement& other = joints_[std::size_t(k)];
                // A neighbour present at this stage keeps its own nodes, unless the joint is not
                // yet installed and has material on both faces; then the higher node gives way
                // there too.
                if (!other.IsPresentAtStage(stage) || solid) other.ReplaceNodeInRange(first, last, high, low);
            }
        };
        follow(joint.first_neighbours, std::max(a1, a2), a);
        follow(joint.last_neighbours, std::max(b1, b2), b);
        if (quadratic) {
            const int m = std::min(joint.GetMidsideNode1(stage), joint.GetMidsideNode2(stage));
            joint.SetMidsideNodesInRange(first, last, m, m);
        }
    };
    // Works back from the latest install. A joint installed at stage 3 is merged over 0 to 2 from
    // its stage 2 nodes; one installed at 1 then reads stage 0 with that merge already in it.
    for (int j = kStageCount - 1; j >= 0; --j) {
        for (const int i : installed[std::size_t(j + 1)]) merge(joints_[std::size_t(i)], j, 0, j, true);
    }
    // Removals run forward, after all the installs: a joint removed at stage 4 is merged from 4 to
    // the last stage, and later removals read the result.
    for (int j = 0; j < kStageCount; ++j) {
        for (const int i : removed[std::size_t(j)]) merge(joints_[std::size_t(i)], j, j, kStageCount - 1, false);
    }
}

bool QXMesh::AddToCoincidentGroup(int master, int a, int b) {
    // All nodes are checked before anything is changed, so a refused call leaves the groups as
    // they were. Only b may be -1, for no second node.
    if (GetNode(master) == nullptr || GetNode(a) == nullptr || (b != -1 && GetNode(b) == nullptr)) return false;
    for (const int n : {a, b}) {
        if (n < 0 || n == master) continue;
        std::vector<int>& group = nodes_[std::size_t(master)].EditGroup();
        if (std::find(group.begin(), group.end(), n) != group.end()) continue;
        group.push_back(n);
        CMeshNode& node = nodes_[std::size_t(n)];
        node.duplicate = 1;
        node.master = master;
        node.group_master = 0;
        // A duplicate gives up any group of its own, so that a node is not master and duplicate at
        // once.
        if (node.lists()) node.lists()->group.clear();
    }
    return true;
}

bool QXMesh::RebuildJointNodeGroups() {
    if (joints_.empty()) return false;
    first_duplicate_ = kJointNeverRemoved;
    last_duplicate_ = -1;
    for (CMeshNode& node : nodes_) {
        if (node.lists()) node.lists()->group.clear();
        node.master = -1;
        node.group_master = 0;
        node.duplicate = 0;
    }
    auto make_master = [&](int base) {
        if (GetNode(base) == nullptr) return false;
        CMeshNode& node = nodes_[std::size_t(base)];
        // Only the first joint to reach a base starts its group; later ones must keep the members
        // already gathered.
        if (!node.group_master) {
            node.group_master = 1;
            node.duplicate = 0;
            node.master = -1;
            node.EditGroup() = {base};
        }
        return true;
    };
    auto add = [&](int master, int a, int b) {
        // An unknown b is passed as -1, since AddToCoincidentGroup would otherwise refuse a as
        // well.
        if (GetNode(a) != nullptr) AddToCoincidentGroup(master, a, GetNode(b) != nullptr ? b : -1);
    };
    for (const CMeshJointElement& joint : joints_) {
        int c1 = -1, c2 = -1, c3 = -1, c4 = -1;
        joint.GetCornerNodes(kJointAllStages, c1, c2, c3, c4);
        if (make_master(joint.first_base)) {
            const int f = joint.first_base;
            add(f, c1, c4);
            for (const int k : joint.first_neighbours) {
                const CMeshJointElement& other = joints_[std::size_t(k)];
                // A neighbour may meet this node with either end, and the matching base tells
                // which corner pair lies here. Nodes already in the group are skipped.
                if (other.first_base == f) add(f, other.GetCornerNode1(kJointAllStages), other.GetCornerNode4(kJointAllStages));
                if (other.last_base == f) add(f, other.GetCornerNode2(kJointAllStages), other.GetCornerNode3(kJointAllStages));
            }
        }
        if (make_master(joint.last_base)) {
            const int l = joint.last_base;
            add(l, c2, c3);
            for (const int k : joint.last_neighbours) {
                const CMeshJointElement& other = joints_[std::size_t(k)];
                if (other.first_base == l) add(l, other.GetCornerNode1(kJointAllStages), other.GetCornerNode4(kJointAllStages));
                if (other.last_base == l) add(l, other.GetCornerNode2(kJointAllStages), other.GetCornerNode3(kJointAllStages));
            }
        }
    }
    int flagged = 0;
    for (std::size_t n = 0; n < nodes_.size(); ++n) {
        if (nodes_[n].duplicate) {
            first_duplicate_ = std::min(first_duplicate_, int(n));
            last_duplicate_ = std::max(last_duplicate_, int(n));
        }
        if (nodes_[n].duplicate || nodes_[n].group_master) ++flagged;
    }
    joint_flag_ = flagged;
    // Midside pairs come after the count, so joint_flag_ and the duplicate range cover corner
    // nodes only. The clearing above dropped the old pairs, so they are made anew.
    if (IsQuadratic()) {
        for (const CMeshJointElement& joint : joints_) {
            PairMidsideNodes(joint.GetMidsideNode1(kJointAllStages), joint.GetMidsideNode2(kJointAllStages));
        }
    }
    return true;
}

bool QXMesh::IsJointNodeAtStage(int stage, int node) const {
    return GetNode(node) != nullptr && IsNodeOfPresentJoint(stage, node);
}
