/*
 * Finds nodes and edges where joints have split the mesh, and manages the joint elements
 * themselves. A split node belongs to a group kept by its master, and the edge searches try the
 * members of both end groups before the plain pair, so a segment can be named by any copy of its
 * ends. The rest adds joints, sets their properties and stages, and carries structural interface
 * data to and from flat rows. Some methods take a joint's place in the list and others its id, and
 * the two must not be mixed.
 */
#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "framework/core/geometry.h"
#include "mesh/generator/mesh.h"

namespace {

bool ValidStage(int stage) { return stage >= 0 && stage < kStageCount; }

}  // namespace

// Members come in stored order. For a group of 5, 40 and 41, node 40 gets 5 and 41, or all three
// with include_self. A result of 0 means no group, or no other member when the node itself is left
// out.
int QXMesh::GetCoincidentGroup(int node, std::vector<int>& list, bool include_self) const {
    list.clear();
    const CMeshNode* n = GetNode(node);
    if (n == nullptr) return 0;
    int master = -1;
    if (n->group_master) {
        master = node;
    } else if (n->duplicate && GetNode(n->master) != nullptr && nodes_[std::size_t(n->master)].group_master) {
        master = n->master;
    }
    if (master < 0) return 0;
    for (const int member : nodes_[std::size_t(master)].GetGroup()) {
        if (member != node || include_self) list.push_back(member);
    }
    return int(list.size());
}

// Looser than GetCoincidentGroup: the master need not be marked as heading a group. Without joints
// a node stands for itself.
int QXMesh::GetGroupMaster(int node) const {
    const CMeshNode* n = GetNode(node);
    if (joints_.empty() || n == nullptr) return node;
    if (n->duplicate && GetNode(n->master) != nullptr) return n->master;
    return node;
}

// Compares segment a-b with c-d in both directions. If group_c holds 5 and 40, segment 40-9
// matches 5-9 as long as use_copies is set.
bool QXMesh::MatchSegmentWithCopies(int a, int b, int c, int d, bool use_copies, const std::vector<int>& group_c,
                                    const std::vector<int>& group_d) {
    auto is = [&](int n, int target, const std::vector<int>& group) {
        if (n == target) return true;
        return use_copies && group.size() >= 2 && std::find(group.begin(), group.end(), n) != group.end();
    };
    return (is(a, c, group_c) && is(b, d, group_d)) || (is(b, c, group_c) && is(a, d, group_d));
}

// One side with an element that is not outside keeps an edge alive, so a boundary edge with a
// single neighbour still counts.
bool QXMesh::IsDeadEdge(const CMeshEdge* edge) {
    if (edge == nullptr) return true;
    auto dead = [](const CMeshElement* el) { return el == nullptr || el->outside; };
    return dead(edge->left) && dead(edge->right);
}

// Rewrites first and last to the copies that hold the live edge, so callers that need their own
// numbers must pass copies. Groups are tried from the back, which prefers the members listed last.
// With a missing node it returns before writing edge; otherwise edge gets the result, null
// included.
bool QXMesh::FindEdgeBetweenNodes(int& first, int& last, CMeshEdge** edge) const {
    if (GetNode(first) == nullptr || GetNode(last) == nullptr) return false;
    CMeshEdge* found = nullptr;
    if (!joints_.empty() && joint_flag_ > 0) {
        std::vector<int> firsts, lasts;
        if (GetCoincidentGroup(first, firsts, true) == 0) firsts = {first};
        if (GetCoincidentGroup(last, lasts, true) == 0) lasts = {last};
        for (auto f = firsts.rbegin(); f != firsts.rend() && found == nullptr; ++f) {
            for (auto l = lasts.rbegin(); l != lasts.rend(); ++l) {
                CMeshEdge* e = FindEdge(*f, *l);
                if (!IsDeadEdge(e)) {
                    found = e;
                    first = *f;
                    last = *l;
                    break;
                }
            }
        }
    }
    if (found == nullptr) {
        CMeshEdge* e = FindEdge(first, last);
        if (!IsDeadEdge(e)) found = e;
    }
    if (edge != nullptr) *edge = found;
    return found != nullptr;
}

// The front of each node list is the input and is read before the clearing. On return the lists
// run in parallel: edges[i] joins firsts[i] to lasts[i]. Unlike FindEdgeBetweenNodes, this gathers
// all live edges between the two groups.
int QXMesh::CollectPathEdges(std::vector<int>& firsts, std::vector<int>& lasts, std::vector<CMeshEdge*>& edges) const {
    const int first = firsts.empty() ? -1 : firsts.front();
    const int last = lasts.empty() ? -1 : lasts.front();
    firsts.clear();
    lasts.clear();
    edges.clear();
    if (GetNode(first) == nullptr || GetNode(last) == nullptr) return 0;
    if (!joints_.empty() && joint_flag_ > 0) {
        std::vector<int> group_f, group_l;
        if (GetCoincidentGroup(first, group_f, true) == 0) group_f = {first};
        if (GetCoincidentGroup(last, group_l, true) == 0) group_l = {last};
        for (const int f : group_f) {
            for (const int l : group_l) {
                CMeshEdge* e = FindEdge(f, l);
                if (IsDeadEdge(e)) continue;
                edges.push_back(e);
                firsts.push_back(f);
                lasts.push_back(l);
            }
        }
    }
    if (edges.empty()) {
        CMeshEdge* e = FindEdge(first, last);
        if (!IsDeadEdge(e)) {
            edges.push_back(e);
            firsts.push_back(first);
            lasts.push_back(last);
        }
    }
    return int(edges.size());
}

// Expects a and b in the reverse order of a joint side. Side 1 runs from c1 to c2, so a = c2 with
// b = c1 gives faces[0], the element on side 2.
CMeshElement* QXMesh::FindElementAcrossJoint(int a, int b) const {
    for (const CMeshJointElement& joint : joints_) {
        if (joint.GetCornerNode2(kJointAllStages) == a && joint.GetCornerNode1(kJointAllStages) == b) return joint.faces[0];
        if (joint.GetCornerNode4(kJointAllStages) == a && joint.GetCornerNode3(kJointAllStages) == b) return joint.faces[1];
    }
    return nullptr;
}

bool QXMesh::SetJointElementProperty(double x1, double y1, double x2, double y2, int property) {
    if (joints_.empty()) return false;
    // A share of the model's size, but never below what coordinates far from
    // the origin can tell apart.
    const double tol = std::max(1e-9 * GetMeshSizeMeasure(true), RelativeTolerance4(x1, y1, x2, y2));
    for (CMeshJointElement& joint : joints_) {
        const bool forward = CoordsCoincide(joint.first_x, joint.first_y, x1, y1, tol) &&
                             CoordsCoincide(joint.last_x, joint.last_y, x2, y2, tol);
        const bool backward = CoordsCoincide(joint.first_x, joint.first_y, x2, y2, tol) &&
                              CoordsCoincide(joint.last_x, joint.last_y, x1, y1, tol);
        if (forward || backward) {
            joint.property = property;
            return true;
        }
    }
    return false;
}

namespace {
// A negative stage ignores removal. Otherwise a joint with remove_stage 3 counts at stages 0 to 2
// and no longer at 3; the install stage plays no part.
bool JointCountsAt(const CMeshJointElement& joint, int stage, bool include_interfaces) {
    if (joint.IsStructuralInterface() && !include_interfaces) return false;
    return stage < 0 || stage < joint.remove_stage;
}
}  // namespace

bool QXMesh::IsJointPropertyUsed(int property, int stage, bool include_interfaces) const {
    return std::any_of(joints_.begin(), joints_.end(), [&](const CMeshJointElement& joint) {
        return joint.property == property && JointCountsAt(joint, stage, include_interfaces);
    });
}

// Applies the same test as IsJointPropertyUsed to all properties below count in one pass. A
// negative count gives an empty list.
std::vector<char> QXMesh::UsedJointProperties(int count, int stage, bool include_interfaces) const {
    std::vector<char> used(std::size_t(std::max(count, 0)), 0);
    for (const CMeshJointElement& joint : joints_)
        if (joint.property >= 0 && joint.property < count && JointCountsAt(joint, stage, include_interfaces))
            used[std::size_t(joint.property)] = 1;
    return used;
}

// c1 to c2 is one face from the first end to the last, c3 to c4 the other. The stored ends and
// angle come from c1 and c2 alone. Returns the new number of joints, so the joint's list place is
// the result minus 1; input out of range gives -1.
int QXMesh::AddJointElement(int id, int property, int c1, int c2, int c3, int c4, int m1, int m2) {
    ElementsChanged();
    auto corner = [&](int n) { return n >= kFirstMeshNode && n < int(nodes_.size()); };
    auto midside = [&](int n) { return n == -1 || corner(n); };
    if (id < 0 || property < 0 || !corner(c1) || !corner(c2) || !corner(c3) || !corner(c4) || !midside(m1) ||
        !midside(m2)) {
        return -1;
    }
    return MeshGuardAllocation([&] {
        if (joints_.size() == joints_.capacity()) joints_.reserve(joints_.size() + 200);
        CMeshJointElement joint;
        joint.id = id;
        joint.property = property;
        joint.SetCornerNodes(kJointAllStages, c1, c2, c3, c4);
        joint.SetMidsideNodes(kJointAllStages, m1, m2);
        joint.first_x = xy_[std::size_t(c1)].x;
        joint.first_y = xy_[std::size_t(c1)].y;
        joint.last_x = xy_[std::size_t(c2)].x;
        joint.last_y = xy_[std::size_t(c2)].y;
        joint.angle = DirectionAngle(joint.first_x, joint.first_y, joint.last_x, joint.last_y);
        joints_.push_back(std::move(joint));
        return int(joints_.size());
    });
}

// Changes only the first joint with this id. kJointNeverRemoved is accepted here, while
// SetJointInstallStage needs a valid stage.
bool QXMesh::SetJointRemoveStage(int id, int stage) {
    if (!ValidStage(stage) && stage != kJointNeverRemoved) return false;
    for (CMeshJointElement& joint : joints_) {
        if (joint.id != id) continue;
        joint.remove_stage = stage;
        return true;
    }
    return false;
}

bool QXMesh::SetJointInstallStage(int id, int stage) {
    if (!ValidStage(stage)) return false;
    for (CMeshJointElement& joint : joints_) {
        if (joint.id != id) continue;
        joint.install_stage = stage;
        return true;
    }
    return false;
}

// Takes a list place, not an id. Returns 6 or 4 by whether the first midside is set, or -1 with no
// output written when the index or stage is not valid.
int QXMesh::GetJointElement(int index, int stage, int& install_stage, int& stage_limit, int& property,
                            std::array<int, 6>& nodes, int* number, int* interface_flag) const {
    const CMeshJointElement* joint = GetJointRecord(index);
    if (joint == nullptr || (stage != kJointAllStages && stage != kJointBaseNodes && !ValidStage(stage))) return -1;
    install_stage = joint->install_stage;
    // A structural interface reports its install stage as the limit, other joints their remove
    // stage.
    stage_limit = joint->IsStructuralInterface() ? joint->install_stage : joint->remove_stage;
    property = joint->property;
    joint->GetCornerNodes(stage, nodes[0], nodes[1], nodes[2], nodes[3]);
    if (stage == kJointBaseNodes) {
        nodes[4] = nodes[5] = -1;
    } else {
        joint->GetMidsideNodes(stage, nodes[4], nodes[5]);
    }
    if (number != nullptr) *number = joint->number;
    if (interface_flag != nullptr) *interface_flag = joint->structural_interface;
    return nodes[4] >= 0 ? 6 : 4;
}

bool QXMesh::SetJointElementNumber(int index, int number) {
    CMeshJointElement* joint = GetJointRecord(index);
    if (joint == nullptr) return false;
    joint->number = number;
    return true;
}

bool QXMesh::HasStructuralInterfaces() const {
    return std::any_of(joints_.begin(), joints_.end(),
                       [](const CMeshJointElement& joint) { return joint.IsStructuralInterface(); });
}

// Needs a number above 0 on both sides; a false result can still have one side filled in.
bool QXMesh::GetInterfaceLiners(int index, int& side1, int& side2) const {
    side1 = side2 = -1;
    const CMeshJointElement* joint = GetJointRecord(index);
    if (joint == nullptr || !joint->IsStructuralInterface()) return false;
    side1 = joint->GetLinerOnSide(1);
    side2 = joint->GetLinerOnSide(2);
    return side1 > 0 && side2 > 0;
}

int QXMesh::CollectStructuralJoints(std::vector<int>& rows) const {
    rows.clear();
    int count = 0;
    for (const CMeshJointElement& joint : joints_) {
        if (!joint.IsStructuralInterface()) continue;
        // The number goes before the id: number 0 with id 7 gives 7. A joint with neither at 1 or
        // above gets no row.
        const int number = joint.number >= 1 ? joint.number : joint.id >= 1 ? joint.id : -1;
        if (number < 0) continue;
        rows.insert(rows.end(), {number, joint.interface_liner, joint.liner_side1, joint.liner_side2, joint.install_stage});
        ++count;
    }
    return count;
}

// Reads rows of five in the order CollectStructuralJoints writes them. Leftover values that do not
// fill a row are ignored, so 12 values make two rows. The result counts changes, so a joint named
// by two rows counts twice.
int QXMesh::ReadStructuralJoints(const std::vector<int>& rows) {
    int changed = 0;
    // A row names a joint by its number or its id: the joints under each.
    std::unordered_multimap<int, std::size_t> named;
    named.reserve(2 * joints_.size());
    for (std::size_t j = 0; j < joints_.size(); ++j) {
        named.emplace(joints_[j].number, j);
        // Entered once when id and number agree, or a single row would change the joint twice.
        if (joints_[j].id != joints_[j].number) named.emplace(joints_[j].id, j);
    }
    for (std::size_t r = 0; r + 5 <= rows.size(); r += 5) {
        const int number = rows[r];
        const int stage = rows[r + 4];
        if (!ValidStage(stage)) continue;
        const auto range = named.equal_range(number);
        for (auto it = range.first; it != range.second; ++it) {
            CMeshJointElement& joint = joints_[it->second];
            joint.SetStructuralInterface(true);
            joint.remove_stage = kJointNeverRemoved;
            joint.interface_liner = rows[r + 1];
            joint.liner_side1 = rows[r + 2];
            joint.liner_side2 = rows[r + 3];
            joint.install_stage = stage;
            ++changed;
        }
    }
    return changed;
}

// Flanks carry the same composite property but have joint_attached at 0, so among the liners of an
// expanded joint only the interface liner counts.
bool QXMesh::IsStructuralPropertyUsed(int property, bool of_liners) const {
    // A joint-attached liner carries its structural interface's definition
    // as its composite property.
    if (of_liners) {
        return std::any_of(liners_.begin(), liners_.end(), [&](const CMeshLinerElement& liner) {
            return liner.joint_attached != 0 && liner.composite_property == property;
        });
    }
    return std::any_of(joints_.begin(), joints_.end(), [&](const CMeshJointElement& joint) {
        return joint.IsStructuralInterface() && joint.property == property;
    });
}
