/*
 * Turns joints that are structural interfaces into mesh parts: nodes between the two faces, an
 * interface liner along them and a flank on either side. The nodes of all joints are made first
 * and put into the coincident groups of the joints' own nodes, and the liners are then built from
 * the recorded ends. A separate step moves plain liners that end at the same place onto those
 * nodes. What a pass changes is noted in pass_undo_, with old values taken before they are
 * overwritten.
 */
#include <algorithm>
#include <cstring>
#include <unordered_map>

#include "mesh/generator/mesh.h"

namespace {

bool ValidStage(int stage) { return stage >= 0 && stage < kStageCount; }

// A liner that belongs to the model itself, not to a composite or an interface.
bool IsPlain(const CMeshLinerElement& liner) {
    return liner.composite_layer == 0 && !liner.joint_attached && liner.joint_side == 0;
}

// The exact coordinates of a point as a key; -0 and +0 are the same place.
struct ExactPoint {
    double x, y;
    bool operator==(const ExactPoint& other) const { return x == other.x && y == other.y; }
};

struct ExactPointHash {
    std::size_t operator()(const ExactPoint& p) const {
        auto bits = [](double v) {
            // -0 and +0 compare equal but differ in their bits. Setting both to +0 gives equal
            // keys equal hashes, which the map relies on.
            if (v == 0.0) v = 0.0;
            std::uint64_t b = 0;
            std::memcpy(&b, &v, sizeof b);
            return b;
        };
        // Without the factor, (1, 2) and (2, 1) would collide, and points with x equal to y would
        // all hash to 0.
        return std::size_t(bits(p.x) * 0x9E3779B97F4A7C15ull ^ bits(p.y));
    }
};

}  // namespace

// Puts copy into the group of node's master, or of node itself when it is no duplicate. A master
// without a group becomes the first member of its own, so this method adds 2 to joint_flag_ for a
// new group and 1 for an existing one. The old flag is saved once, before the first change.
void QXMesh::JoinCoincidentGroup(int node, int copy) {
    const CMeshNode* n = GetNode(node);
    if (n == nullptr || GetNode(copy) == nullptr) return;
    const int master = n->duplicate && GetNode(n->master) != nullptr ? n->master : node;
    if (!pass_undo_.joint_flag_saved) {
        pass_undo_.joint_flag = joint_flag_;
        pass_undo_.joint_flag_saved = true;
    }
    CMeshNode& m = nodes_[std::size_t(master)];
    if (!m.group_master && !m.duplicate) {
        pass_undo_.new_masters.push_back(master);
        m.group_master = 1;
        m.EditGroup().assign(1, master);
        ++joint_flag_;
    }
    AddToCoincidentGroup(master, copy, -1);
    ++joint_flag_;
}

const CStructuralInterfaceDefinition* QXMesh::FindInterfaceDefinition(int property_code) const {
    for (const CStructuralInterfaceDefinition& d : interface_definitions_) {
        if (d.property_code == property_code) return &d;
    }
    return nullptr;
}

void QXMesh::ExpandStructuralInterfaces() {
    if (!HasStructuralInterfaces()) return;
    if (pass_node_count_ < 1) pass_node_count_ = GetNodeCount();
    struct Expanded {
        int joint;
        const CStructuralInterfaceDefinition* definition;
        int a, b, m;
        int c1, c2, c3, c4;
    };
    MeshGuardAllocation([&] {
        std::unordered_map<int, const CStructuralInterfaceDefinition*> definitions;
        // Filled from the back, so the first definition with a code overwrites later ones and
        // matches what FindInterfaceDefinition returns.
        for (auto it = interface_definitions_.rbegin(); it != interface_definitions_.rend(); ++it)
            definitions[it->property_code] = &*it;
        const int node_count = GetNodeCount();
        // Nodes added below lie at node_count or above and are refused, which also keeps accepted
        // base nodes within the size of made.
        auto real = [node_count](int n) { return n >= kFirstMeshNode && n < node_count; };
        // The interface node made for each base node, 0 when none yet.
        std::vector<int> made(std::size_t(node_count), 0);
        std::vector<Expanded> expanded;

        // Interface nodes: one per base node along a chain, none where both
        // faces share the node at the install stage.
        for (int j = 0; j < int(joints_.size()); ++j) {
            CMeshJointElement& joint = joints_[std::size_t(j)];
            const auto found = definitions.find(joint.property);
            int expanded_a = -1, expanded_b = -1, expanded_m = -1;
            joint.GetInterfaceNodes(expanded_a, expanded_b, expanded_m);
            // An expanded_a of 0 or more means the joint already has its interface; building it
            // again would double the liners.
            if (!joint.IsStructuralInterface() || found == definitions.end() || expanded_a >= 0) continue;
            const int s = joint.install_stage;
            if (!ValidStage(s) || !real(joint.first_base) || !real(joint.last_base)) continue;
            int c1 = -1, c2 = -1, c3 = -1, c4 = -1;
            joint.GetCornerNodes(s, c1, c2, c3, c4);
            if (!real(c1) || !real(c2) || !real(c3) || !real(c4)) continue;
            // Side 1 runs from c1 to c2 and side 2 back from c3 to c4, so c1 faces c4 at the first
            // end and c2 faces c3 at the last. Joints that share a base node get the same
            // interface node, which keeps their liners connected along the chain.
            auto end_node = [&](int base, int side1, int side2) {
                int& node = made[std::size_t(base)];
                if (node > 0) return node;
                if (side1 == side2) {
                    node = side1;
                } else {
                    // Taken by value, as AddNode adds to the node arrays and could move them.
                    const DPoint p = xy_[std::size_t(side1)];
                    node = AddNode(p.x, p.y, nodes_[std::size_t(side1)].boundary != 0, false);
                    JoinCoincidentGroup(base, node);
                }
                return node;
            };
            const int a = end_node(joint.first_base, c1, c4);
            const int b = end_node(joint.last_base, c2, c3);
            int m = -1;
            const int midside = joint.GetMidsideNode1(kJointAllStages);
            if (IsQuadratic() && GetNode(midside) != nullptr) {
                const DPoint p = xy_[std::size_t(midside)];
                m = AddNode(p.x, p.y, nodes_[std::size_t(midside)].boundary != 0, true);
                JoinCoincidentGroup(midside, m);
            }
            pass_undo_.expanded_joints.push_back(j);
            joint.SetInterfaceNodes(a, b, m);
            expanded.push_back({j, found->second, a, b, m, c1, c2, c3, c4});
        }

        // The interface liner and the two flanks of each joint element.
        for (const Expanded& e : expanded) {
            const CMeshJointElement& joint = joints_[std::size_t(e.joint)];
            const int s = joint.install_stage;
            const int number = joint.GetInterfaceLinerNumber() >= 1 ? joint.GetInterfaceLinerNumber() : -1;
            auto append = [&](int first, int last, int first_base, int last_base, int property, int slip,
                              int base_liner, int first_midside, int second_midside, int side) {
                CMeshLinerElement liner;
                liner.number = number;
                liner.first_node = first;
                liner.last_node = last;
                liner.first_base = first_base;
                liner.last_base = last_base;
                liner.composite_layer = 1;
                liner.composite_definition = liner.composite_property = joint.property;
                liner.added = 1;
                liner.joint_index = e.joint;
                liner.joint_side = side;
                liner.joint_attached = side == 0 ? 1 : 0;
                liner.property = property;
                liner.slip_joint_number = slip;
                liner.base_liner = base_liner;
                liner.first_midside = first_midside;
                liner.second_midside = second_midside;
                // With install stage 2 the liner is present from stage 2 to the last one; earlier
                // stages keep their default.
                std::fill(liner.presence.begin() + s, liner.presence.end(), std::uint8_t(1));
                // The side-2 face element is the one whose corners run from
                // the first end to the last.
                liner.left_ = joint.faces[0];
                liner.right_ = joint.faces[1];
                liner.elements_at_ = element_changes_;
                liners_.push_back(std::move(liner));
                const int index = int(liners_.size()) - 1;
                IndexLiner(index);
                if (side > 0) ClearFlankPresenceOnExcavatedFace(index);
                return index;
            };
            const CStructuralInterfaceDefinition& d = *e.definition;
            // Appended before the flanks, which name its index as their base liner. It takes slip
            // number 0, while a flank gets at least 1.
            const int interface_liner = append(e.a, e.b, e.a, e.b, d.liner + 1, 0, -1, e.m, e.m, 0);
            append(e.a, e.b, e.c1, e.c2, d.joints[0], std::max(1, joint.liner_side1), interface_liner,
                   joint.GetMidsideNode1(s), e.m, 1);
            // Side 2 runs the other way, so this flank goes from b to a to match c3 to c4.
            append(e.b, e.a, e.c3, e.c4, d.joints[1], std::max(1, joint.liner_side2), interface_liner,
                   joint.GetMidsideNode2(s), e.m, 2);
        }
        return 0;
    });
    LinersEdited();
}

// Switches a flank off at the stages where its face element has a material below 1. With materials
// 4, 4, 0 over three stages only the third is cleared; presence is never switched on here.
void QXMesh::ClearFlankPresenceOnExcavatedFace(int liner) {
    CMeshLinerElement* l = GetLiner(liner);
    if (l == nullptr || l->joint_side < 1) return;
    const CMeshJointElement* joint = GetJointRecord(l->joint_index);
    // A flank rests on the face element of its own side.
    const CMeshElement* face = joint == nullptr ? nullptr : joint->faces[l->joint_side == 1 ? 1 : 0];
    if (face == nullptr) return;
    for (int s = 0; s < kStageCount; ++s) {
        if (face->materials.Get(s) < 1) l->presence[std::size_t(s)] = 0;
    }
    LinersEdited();
}

bool QXMesh::HasAddedLiners() const {
    return std::any_of(liners_.begin(), liners_.end(), [](const CMeshLinerElement& l) { return l.added != 0; });
}

// Moves the ends of plain liners onto a composite or interface liner's node at exactly the same
// coordinates. An end at node 12 on (5, 0) goes to node 240 on (5, 0), and 12 is kept as the
// stored end. Flanks give no targets of their own, since they end at the interface liner's nodes.
void QXMesh::ReattachPlainLinerEnds() {
    if (!HasAddedLiners() && (liners_.empty() || composite_definitions_.empty())) return;
    enum : std::uint8_t { kUntouched = 0, kToMove = 1, kTarget = 2 };
    MeshGuardAllocation([&] {
        std::vector<std::uint8_t> marks(nodes_.size(), kUntouched);
        auto mark = [&](int node, std::uint8_t how) {
            // A node to move stays one even if a composite liner ends there too, so it never
            // becomes a target.
            if (node >= 0 && node < int(marks.size()) && (how == kToMove || marks[std::size_t(node)] == kUntouched))
                marks[std::size_t(node)] = how;
        };
        for (const CMeshLinerElement& liner : liners_) {
            if (!IsPlain(liner)) continue;
            mark(liner.first_node, kToMove);
            mark(liner.last_node, kToMove);
        }
        for (const CMeshLinerElement& liner : liners_) {
            if (IsPlain(liner) || liner.joint_side != 0) continue;
            mark(liner.first_node, kTarget);
            mark(liner.last_node, kTarget);
        }
        // The first target node at each exact place.
        std::unordered_map<ExactPoint, int, ExactPointHash> targets;
        // Ascending order with emplace, which keeps an existing key, lets the lowest node number
        // win.
        for (int n = kFirstMeshNode; n < int(marks.size()); ++n) {
            if (marks[std::size_t(n)] == kTarget)
                targets.emplace(ExactPoint{xy_[std::size_t(n)].x, xy_[std::size_t(n)].y}, n);
        }
        auto target_of = [&](int node) {
            if (node < kFirstMeshNode || node >= int(marks.size()) || marks[std::size_t(node)] != kToMove) return node;
            const auto it = targets.find(ExactPoint{xy_[std::size_t(node)].x, xy_[std::size_t(node)].y});
            return it == targets.end() ? node : it->second;
        };
        for (int i = 0; i < int(liners_.size()); ++i) {
            CMeshLinerElement& liner = liners_[std::size_t(i)];
            if (!IsPlain(liner)) continue;
            // Saved for each plain liner, moved or not, because the stored ends are overwritten in
            // both cases.
            pass_undo_.stored.push_back(
                {i, liner.first_node, liner.last_node, liner.changed, liner.stored_first, liner.stored_last});
            liner.stored_first = liner.first_node;
            liner.stored_last = liner.last_node;
            const int first = target_of(liner.first_node), last = target_of(liner.last_node);
            if (first == liner.first_node && last == liner.last_node) continue;
            liner.first_node = first;
            liner.last_node = last;
            liner.changed = 1;
        }
        return 0;
    });
    ForgetLinerLookups();
}

// Gives a flank as a closed walk: two corners on the face, then the liner's last and first node.
// For side 1 that is c1, c2, b, a. Midsides follow, or -1 in a linear mesh. On false the array is
// not written.
bool QXMesh::GetLinerJointNodes(int liner, int stage, std::array<int, 6>& nodes) const {
    const CMeshLinerElement* l = GetLinerElement(liner);
    if (l == nullptr || l->joint_side < 1 || !l->IsPresentAt(stage)) return false;
    const CMeshJointElement* joint = GetJointRecord(l->joint_index);
    if (joint == nullptr) return false;
    if (l->joint_side == 1) {
        nodes[0] = joint->GetCornerNode1(stage);
        nodes[1] = joint->GetCornerNode2(stage);
    } else {
        nodes[0] = joint->GetCornerNode3(stage);
        nodes[1] = joint->GetCornerNode4(stage);
    }
    nodes[2] = l->last_node;
    nodes[3] = l->first_node;
    nodes[4] = IsQuadratic() ? l->first_midside : -1;
    nodes[5] = IsQuadratic() ? l->second_midside : -1;
    return true;
}
