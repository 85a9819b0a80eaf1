#include "mesh/generator/mesh.h"

#include <algorithm>

namespace {

// Nodes of a triangle's slots: corners, then midsides.
void TriangleSlots(const CMeshElement& t, CMeshElementRecord& record) {
    for (std::size_t k = 0; k < 3; ++k) {
        record.nodes[k] = t.corners[k];
        record.nodes[k + 3] = t.midsides[k];
        record.side_links[k] = t.corner_joints[k];
    }
}

void CopyMaterials(const CElementMaterials& from, CElementMaterials& to) {
    if (from.IsUniform()) {
        to.SetAll(from.Get(0));
        return;
    }
    int buffer[kStageCount];
    from.CopyTo(buffer);
    to.SetFromArray(buffer, kStageCount);
}

}  // namespace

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
        record.side_links = {t->corner_joints[0], t->corner_joints[1], half->corner_joints[0],
                             half->corner_joints[1]};
        record.joint_flag = std::uint8_t(t->joint_flag || half->joint_flag ? 1 : 0);
        record.second = half;
    } else {
        TriangleSlots(*t, record);
        record.joint_flag = t->joint_flag;
    }
    record.first = t;
    CopyMaterials(t->materials, record.materials);
}

int QXMesh::BuildElementArray() {
    FreeElementArray();
    if (nodes_.empty() || element_head_ == nullptr) return 0;
    const int count = GetElementCount();
    MeshGuardAllocation([&] {
        element_array_.resize(std::size_t(count));
        return 0;
    });
    int ring = 0;
    int entry = 0;
    CMeshElement* e = element_head_;
    do {
        e->ring_position = ring++;
        e->element_number = -1;
        if (!e->outside && e->pairing != 1 && entry < count) {
            e->element_number = entry;
            FillElementRecord(e, element_array_[std::size_t(entry++)]);
        }
        e = e->next;
    } while (e != element_head_);
    element_array_changes_ = element_changes_;
    RebuildNodeJointLists();
    return count;
}

void QXMesh::FreeElementArray() {
    element_array_.clear();
    element_array_.shrink_to_fit();
    if (CMeshElement* e = element_head_) {
        do {
            e->element_number = e->ring_position = -1;
            e = e->next;
        } while (e != element_head_);
    }
    for (CMeshNode& n : nodes_) {
        if (n.lists_) n.lists_->joint_elements.clear();
    }
}

int QXMesh::GetElementArrayCount() const { return IsElementArrayCurrent() ? int(element_array_.size()) : 0; }

const CMeshElementRecord* QXMesh::GetElementRecord(int entry) const {
    if (!IsElementArrayCurrent() || entry < 0 || entry >= int(element_array_.size())) return nullptr;
    return &element_array_[std::size_t(entry)];
}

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

int QXMesh::NodeCountOf(const CMeshElementRecord& r) const {
    switch (element_type_) {
    case kMeshElementQ4: return r.nodes[3] == -1 ? 3 : 4;
    case kMeshElementT6: return 6;
    case kMeshElementQ8: return r.nodes[6] == -1 ? 6 : 8;
    default: return 3;
    }
}

int QXMesh::GetElementNodesRaw(int entry, int stage, int& material, int* nodes) const {
    const CMeshElementRecord* r = GetElementRecord(entry);
    if (r == nullptr || nodes == nullptr || stage > kLastStage) return 0;
    material = r->materials.Get(std::max(stage, 0));
    std::copy(r->nodes.begin(), r->nodes.end(), nodes);
    return NodeCountOf(*r);
}

int QXMesh::GetElementNodes(int entry, int stage, int& material, int* nodes, bool master) const {
    const int count = GetElementNodesRaw(entry, stage, material, nodes);
    if (count == 0) return 0;
    if (master) {
        if (joint_flag_ != 0) {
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

void QXMesh::ReplaceJointSideNodes(const CMeshElementRecord&, int, int*, int) const {}

int QXMesh::GetStageNode(int node, bool, const int*, int) const { return node; }

void QXMesh::RebuildNodeJointLists() {}
