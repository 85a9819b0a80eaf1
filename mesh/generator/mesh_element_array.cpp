/*
 * Builds the numbered array of finished elements from the element ring and answers questions about
 * their nodes, materials and marks. BuildElementArray numbers the elements, fills a record for
 * each and rebuilds the list of joints at each node. Queries by entry go through GetElementRecord,
 * which returns null when the array is not current. Node queries start from the nodes in the
 * record and, where joints exist, can exchange those on a joint for the ones that apply at the
 * requested stage.
 */
#include "mesh/generator/mesh.h"

#include <algorithm>
#include <vector>

namespace {

// Nodes of a triangle's slots: corners, then midsides.
void TriangleSlots(const CMeshElement& t, const std::array<int, 3>& corner_joints, CMeshElementRecord& record) {
    // Slot k + 3 holds the midside between corner k and the next corner, so the last one lies
    // between corners 2 and 0.
    for (std::size_t k = 0; k < 3; ++k) {
        record.nodes[k] = t.corners[k];
        record.nodes[k + 3] = t.midsides[k];
        record.side_links[k] = corner_joints[k];
    }
}

void CopyMaterials(const CElementMaterials& from, CElementMaterials& to) {
    // A uniform set is copied as one value, which avoids a pass through a buffer of all stages.
    if (from.IsUniform()) {
        to.SetAll(from.Get(0));
        return;
    }
    int buffer[kStageCount];
    from.CopyTo(buffer);
    to.SetFromArray(buffer, kStageCount);
}

}  // namespace

// Halves (a, b, c) and (c, d, a) give the nodes a, b, c, d and then the midsides of ab, bc, cd and
// da. The record is reset first, so a triangle leaves the remaining slots at their defaults and a
// mark set earlier does not survive a rebuild.
void QXMesh::FillElementRecord(CMeshElement* t, CMeshElementRecord& record) const {
    record = CMeshElementRecord();
    CMeshElement* half = t->pairing == -1 ? t->prev : nullptr;
    if (half != nullptr && half != t && half->pairing == 1) {
        // The -1 half's corners and the +1 half's second; the midsides and
        // corner links of each half's first two sides, so the diagonal has none.
        for (std::size_t k = 0; k < 3; ++k) record.nodes[k] = t->corners[k];
        record.nodes[3] = half->corners[1];
        record.nodes[4] = t->midsides[0];
        record.nodes[5] = t->midsides[1];
        record.nodes[6] = half->midsides[0];
        record.nodes[7] = half->midsides[1];
        const std::array<int, 3> joints = CornerJoints(t), half_joints = CornerJoints(half);
        record.side_links = {joints[0], joints[1], half_joints[0], half_joints[1]};
        record.joint_flag = std::uint8_t(t->joint_flag || half->joint_flag ? 1 : 0);
        record.second = half;
    } else {
        TriangleSlots(*t, CornerJoints(t), record);
        record.joint_flag = t->joint_flag;
    }
    record.first = t;
    CopyMaterials(t->materials, record.materials);
}

int QXMesh::BuildElementArray() {
    if (nodes_.empty() || element_head_ == nullptr) {
        FreeElementArray();
        return 0;
    }
    // One walk of the ring numbers every element in it and lists the
    // finished ones; the joint lists are rebuilt after it, so only the array
    // and the boxes go first. The array keeps its storage for the entries
    // that replace the old ones.
    element_array_.clear();
    element_boxes_.Clear();
    std::vector<CMeshElement*> finished;
    try {
        MeshGuardAllocation([&] {
            // The cleared array still has its capacity, which serves as the estimate for the
            // number of finished elements.
            finished.reserve(element_array_.capacity());
            int ring = 0;
            CMeshElement* e = element_head_;
            do {
                // Outside elements and +1 halves get a ring position too, but their element number
                // stays -1. A quadrilateral therefore takes one entry, that of its -1 half.
                e->ring_position = ring++;
                e->element_number = -1;
                if (!e->outside && e->pairing != 1) finished.push_back(e);
                e = e->next;
            } while (e != element_head_);
            element_array_.resize(finished.size());
            return 0;
        });
    } catch (...) {
        // No numbers of the array before may outlive it.
        FreeElementArray();
        throw;
    }
    for (std::size_t entry = 0; entry < finished.size(); ++entry) {
        finished[entry]->element_number = int(entry);
        FillElementRecord(finished[entry], element_array_[entry]);
    }
    // Ties the array to the present state of the elements. Linking or unlinking an element reports
    // a change, after which the array must be built again before its numbers are used.
    element_array_changes_ = element_changes_;
    RebuildNodeJointLists();
    return int(finished.size());
}

// Elements lose their number and ring position together with the array, and nodes lose their joint
// lists, so nothing keeps an index into the old entries.
void QXMesh::FreeElementArray() {
    element_array_.clear();
    element_array_.shrink_to_fit();
    element_boxes_.Clear();
    // In the order of memory: each element on its own.
    elements_.ForEachLive([](CMeshElement* e) { e->element_number = e->ring_position = -1; });
    for (CMeshNode& n : nodes_) {
        if (n.lists()) n.lists()->joint_elements.clear();
    }
}

// Zero can mean an array that is not current as well as one without elements.
int QXMesh::GetElementArrayCount() const { return IsElementArrayCurrent() ? int(element_array_.size()) : 0; }

const CMeshElementRecord* QXMesh::GetElementRecord(int entry) const {
    if (!IsElementArrayCurrent() || entry < 0 || entry >= int(element_array_.size())) return nullptr;
    return &element_array_[std::size_t(entry)];
}

// A negative stage reads stage 0, while one above kLastStage fails and leaves material unchanged.
bool QXMesh::GetElementMaterial(int stage, int entry, int& material) const {
    const CMeshElementRecord* r = GetElementRecord(entry);
    if (r == nullptr || stage > kLastStage) return false;
    material = r->materials.Get(std::max(stage, 0));
    return true;
}

bool QXMesh::GetElementStageMaterials(int entry, int* materials) const {
    const CMeshElementRecord* r = GetElementRecord(entry);
    if (r == nullptr || materials == nullptr) return false;
    r->materials.CopyTo(materials);
    return true;
}

// Meshes of quadrilaterals may also hold triangles. They are told apart by the first slot that
// only a quadrilateral fills: nodes[3] for Q4 and nodes[6] for Q8.
int QXMesh::NodeCountOf(const CMeshElementRecord& r) const {
    switch (element_type_) {
    case kMeshElementQ4: return r.nodes[3] == -1 ? 3 : 4;
    case kMeshElementT6: return 6;
    case kMeshElementQ8: return r.nodes[6] == -1 ? 6 : 8;
    default: return 3;
    }
}

// The whole node array of the record is copied, so the caller's buffer needs room for all its
// slots even if the returned count is 3.
int QXMesh::GetElementNodesRaw(int entry, int stage, int& material, int* nodes) const {
    const CMeshElementRecord* r = GetElementRecord(entry);
    if (r == nullptr || nodes == nullptr || stage > kLastStage) return 0;
    material = r->materials.Get(std::max(stage, 0));
    std::copy(r->nodes.begin(), r->nodes.end(), nodes);
    return NodeCountOf(*r);
}

// With master set, duplicates are replaced by their master nodes whatever the stage, including in
// slots past the count. Otherwise the nodes on joints are replaced by those of the stage. The
// entry was checked by the raw query, which is why the array can be indexed directly afterwards.
int QXMesh::GetElementNodes(int entry, int stage, int& material, int* nodes, bool master) const {
    const int count = GetElementNodesRaw(entry, stage, material, nodes);
    if (count == 0) return 0;
    if (master) {
        if (!joints_.empty()) {
            for (int k = 0; k < 8; ++k) {
                const CMeshNode* n = GetNode(nodes[k]);
                if (n != nullptr && n->duplicate && GetNode(n->master) != nullptr) nodes[k] = n->master;
            }
        }
        return count;
    }
    ReplaceJointSideNodes(element_array_[std::size_t(entry)], stage, nodes, count);
    return count;
}

// Builds a temporary record from the element itself, so it works without a current array. The
// count comes from the filled slots, not from the mesh's element type. The cast is there because a
// record keeps non-const pointers to its elements.
int QXMesh::GetElementDrawNodes(const CMeshElement* triangle, int stage, int* nodes) const {
    if (triangle == nullptr || nodes == nullptr || triangle->outside || triangle->pairing == 1) return 0;
    CMeshElementRecord record;
    FillElementRecord(const_cast<CMeshElement*>(triangle), record);
    std::copy(record.nodes.begin(), record.nodes.end(), nodes);
    const int count = int(std::count_if(record.nodes.begin(), record.nodes.end(), [](int n) { return n != -1; }));
    ReplaceJointSideNodes(record, stage, nodes, count);
    return count;
}

bool QXMesh::IsElementMarked(int entry) const {
    const CMeshElementRecord* r = GetElementRecord(entry);
    return r != nullptr && r->mark != 0;
}

void QXMesh::MarkElement(int entry) {
    if (GetElementRecord(entry) != nullptr) element_array_[std::size_t(entry)].mark = 1;
}

// The callback returns true to stop the search, and the result tells whether it did. The node must
// exist, because the list lookup uses it as an index without a check.
template <class Fn>
bool QXMesh::ForEachJointOfNode(int node, Fn&& fn) const {
    // The lists built with a current array name, in joint order, every
    // joint that uses the node; without one every joint is a candidate.
    if (IsElementArrayCurrent()) {
        for (int j : nodes_[std::size_t(node)].GetJointElements()) {
            if (fn(j, joints_[std::size_t(j)])) return true;
        }
        return false;
    }
    for (std::size_t j = 0; j < joints_.size(); ++j) {
        if (fn(int(j), joints_[j])) return true;
    }
    return false;
}

bool QXMesh::IsNodeOfPresentJoint(int stage, int node) const {
    return ForEachJointOfNode(node, [&](int, const CMeshJointElement& joint) {
        if (!joint.IsPresentAtStage(stage)) return false;
        for (int t = 1; t <= 4; ++t) {
            if (joint.GetCornerNode(t, stage) == node) return true;
        }
        return false;
    });
}

// Finds which corner of the joint the node is at stage -1 and returns the node of that same corner
// at the given stage. An unknown joint, a node that is no corner, or a negative replacement gives
// the node back.
int QXMesh::JointCornerAtStage(int joint, int node, int stage) const {
    const CMeshJointElement* j = GetJointRecord(joint);
    if (j == nullptr) return node;
    for (int t = 1; t <= 4; ++t) {
        if (j->GetCornerNode(t, -1) == node) {
            const int replaced = j->GetCornerNode(t, stage);
            return replaced >= 0 ? replaced : node;
        }
    }
    return node;
}

// The first joint that has the node as a midside at stage -1 decides, and the search ends there
// even if it offers no replacement. In that case the node is returned unchanged.
int QXMesh::JointMidsideAtStage(int node, int stage) const {
    int result = node;
    ForEachJointOfNode(node, [&](int, const CMeshJointElement& joint) {
        int side1 = -1, side2 = -1;
        joint.GetMidsideNodes(-1, side1, side2);
        if (side1 != node && side2 != node) return false;
        int stage1 = -1, stage2 = -1;
        joint.GetMidsideNodes(stage, stage1, stage2);
        const int replaced = side1 == node ? stage1 : stage2;
        if (replaced >= 0) result = replaced;
        return true;
    });
    return result;
}

void QXMesh::ReplaceJointSideNodes(const CMeshElementRecord& record, int stage, int* nodes, int count) const {
    if (joints_.empty() || !record.joint_flag || stage < 0 || stage > kLastStage) return;
    const int corners = count == 4 || count == 8 ? 4 : 3;
    for (int k = 0; k < corners; ++k) {
        const int link = record.side_links[std::size_t(k)];
        const int node = nodes[k];
        // A node that is a corner of a joint present at this stage already applies and stays. Only
        // the others are exchanged through the joint linked to their corner.
        if (link < 0 || GetNode(node) == nullptr || IsNodeOfPresentJoint(stage, node)) continue;
        nodes[k] = JointCornerAtStage(link, node, stage);
    }
    if (!IsQuadratic()) return;
    // Midsides start at slot 3 in a triangle and slot 4 in a quadrilateral. They have no links of
    // their own, so their joint is searched by node.
    for (int k = corners; k < count && k < 8; ++k) {
        if (GetNode(nodes[k]) != nullptr) nodes[k] = JointMidsideAtStage(nodes[k], stage);
    }
}

// Does for a single node what ReplaceJointSideNodes does for a whole record. If given, side_links
// must have three entries; without it a corner node comes back unchanged.
int QXMesh::GetStageNode(int node, bool midside, const int* side_links, int stage) const {
    if (joints_.empty() || GetNode(node) == nullptr || stage < 0 || stage > kLastStage) return node;
    if (midside && IsQuadratic()) return JointMidsideAtStage(node, stage);
    if (side_links == nullptr || IsNodeOfPresentJoint(stage, node)) return node;
    int result = node;
    for (int k = 0; k < 3; ++k) {
        if (side_links[k] >= 0) result = JointCornerAtStage(side_links[k], node, stage);
    }
    return result;
}

// Joints are visited by index, so each list comes out in ascending joint order. Negative or
// unknown nodes are passed over by add.
void QXMesh::RebuildNodeJointLists() {
    for (CMeshNode& n : nodes_) {
        if (n.lists()) n.lists()->joint_elements.clear();
    }
    auto add = [&](int node, int joint) {
        if (GetNode(node) == nullptr) return;
        std::vector<int>& list = nodes_[std::size_t(node)].EditJointElements();
        // Each joint is added in one run: its number can only repeat at the end.
        if (list.empty() || list.back() != joint) list.push_back(joint);
    };
    MeshGuardAllocation([&] {
        for (int j = 0; j < int(joints_.size()); ++j) {
            const CMeshJointElement& joint = joints_[std::size_t(j)];
            joint.ForEachStageCornerRun([&](int node) { add(node, j); });
            if (IsQuadratic()) {
                int m1 = -1, m2 = -1;
                joint.GetMidsideNodes(-1, m1, m2);
                add(m1, j);
                add(m2, j);
            }
        }
        return 0;
    });
}
