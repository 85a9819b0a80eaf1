/*
 * Stores and answers which material a mesh triangle has at each stage, and derives connected
 * regions from it. Most setters mark the usage table stale, and the next presence query rebuilds
 * it from the finished elements. Region work goes through a ring table, which numbers the elements
 * along their circular list and records the neighbours across their sides and joints. Both the
 * region fill and the contiguity check flood over that table with an explicit stack, the first
 * stopping at boundaries, the second at triangles inactive in the stage.
 */
#include <algorithm>
#include <cstdio>
#include <unordered_map>

#include "framework/core/polygon.h"
#include "mesh/generator/mesh.h"
#include "mesh/generator/mesh_ring_table.h"
#include "mesh/generator/node_pair.h"
#include "plat/message_box.h"
#include "plat/types.h"

namespace {

bool ValidStage(int stage) { return stage >= 0 && stage < kStageCount; }
// Zero is a valid id here: it stands for no material, and the contiguity check counts such a
// triangle as inactive. The upper end is inclusive, since ids run from 1 to kMaterialCount.
bool ValidMaterial(int material) { return material >= 0 && material <= QXMesh::kMaterialCount; }
// Of a quadrilateral's two halves the +1 half is left out, so that the pair counts as one element,
// represented by its -1 half.
bool IsFinished(const CMeshElement* e) { return !e->outside && e->pairing != 1; }

void SetMaterial(CMeshElement* triangle, int stage, int material, bool later_stages) {
    if (later_stages) {
        triangle->materials.SetFrom(stage, material);
    } else {
        triangle->materials.Set(stage, material);
    }
}

}  // namespace

// Works in two passes: the first writes every element's position into its record, the second turns
// neighbour pointers into positions. They cannot be merged, because a neighbour may come later in
// the ring and would not have its number yet.
QXMesh::RingTable::RingTable(QXMesh& mesh) : mesh_(mesh) {
    MeshGuardAllocation([&] {
        if (CMeshElement* e = mesh.element_head_) {
            do {
                e->ring_position = int(ring_.size());
                ring_.push_back(e);
                e = e->next;
            } while (e != mesh.element_head_);
        }
        // A side without a triangle of its own may face a joint: the element
        // on the joint's other face is across it.
        std::unordered_map<std::uint64_t, CMeshElement*> across_joint;
        // The first nodes of a key are n2 and n4, in the corner order in which the lookup below
        // names a triangle's side. If two joints give the same key, emplace keeps the first one's
        // face.
        for (const CMeshJointElement& joint : mesh.joints_) {
            const int n1 = joint.GetCornerNode1(kJointAllStages), n2 = joint.GetCornerNode2(kJointAllStages);
            const int n3 = joint.GetCornerNode3(kJointAllStages), n4 = joint.GetCornerNode4(kJointAllStages);
            across_joint.emplace(OrderedNodePairKey(n2, n1), joint.faces[0]);
            across_joint.emplace(OrderedNodePairKey(n4, n3), joint.faces[1]);
        }
        neighbours_.resize(ring_.size());
        for (std::size_t pos = 0; pos < ring_.size(); ++pos) {
            const CMeshElement* t = ring_[pos];
            for (std::size_t k = 0; k < 3; ++k) {
                const CMeshEdge* edge = t->edges[k];
                const CMeshElement* other = edge == nullptr ? nullptr : edge->left == t ? edge->right : edge->left;
                if (other == nullptr && !across_joint.empty()) {
                    const auto it = across_joint.find(OrderedNodePairKey(t->corners[k], t->corners[(k + 1) % 3]));
                    if (it != across_joint.end()) other = it->second;
                }
                // Side k runs from corner k to corner k + 1, and its neighbour is stored at index
                // k. A side with nothing across it gets -1, which the floods test before indexing.
                neighbours_[pos][k] = other == nullptr ? -1 : other->ring_position;
            }
        }
        return 0;
    });
}

// While the element array is current, GetElementNeighbours reads ring_position directly, so the
// numbers stay. Otherwise they are reset to -1, so that no stale position outlives the table.
QXMesh::RingTable::~RingTable() {
    if (mesh_.IsElementArrayCurrent()) return;
    for (CMeshElement* e : ring_) e->ring_position = -1;
}

// The list is refilled when the element change counter differs from the one it was built at. Its
// order is that of the ring, and its indices are the element numbers that
// SetTriangleMaterialFromStage takes. The returned reference shows the new contents after a
// refill, so pointers into it should not be kept across element changes.
const std::vector<CMeshElement*>& QXMesh::FinishedElements() const {
    if (finished_elements_at_ != element_changes_) {
        finished_elements_.clear();
        MeshGuardAllocation([&] {
            if (CMeshElement* e = element_head_) {
                do {
                    if (IsFinished(e)) finished_elements_.push_back(e);
                    e = e->next;
                } while (e != element_head_);
            }
            return 0;
        });
        finished_elements_at_ = element_changes_;
    }
    return finished_elements_;
}

// The usage table.

void QXMesh::RebuildMaterialTable() {
    if (!material_table_stale_) return;
    for (auto& row : material_table_) row.fill(0);
    if (CMeshElement* e = element_head_) {
        do {
            if (IsFinished(e)) {
                e->materials.ForEachRun([&](int first, int last, int material) {
                    // An id outside the table's materials (from a file) is never recorded.
                    if (material < 1 || material > kMaterialCount) return;
                    // A run of material 3 over stages 2 to 4 sets column 3 in rows 2, 3 and 4.
                    // Column 0 stays clear, as ids below 1 were turned away above.
                    for (int s = first; s <= last; ++s) material_table_[std::size_t(s)][std::size_t(material)] = 1;
                });
            }
            e = e->next;
        } while (e != element_head_);
    }
    material_table_stale_ = 0;
}

// A negative stage asks about all stages together. The call may rebuild the table first, which is
// why it is not const.
bool QXMesh::IsMaterialPresent(int material, int stage) {
    if (material < 1 || material > kMaterialCount || stage >= kStageCount) return false;
    RebuildMaterialTable();
    if (stage >= 0) return material_table_[std::size_t(stage)][std::size_t(material)] != 0;
    return std::any_of(material_table_.begin(), material_table_.end(),
                       [&](const auto& row) { return row[std::size_t(material)] != 0; });
}

// Scans the elements instead of the table, so it also answers for material 0 and for ids the table
// does not record. A negative stage again means any stage, and the scan ends at the first match.
bool QXMesh::IsMaterialUsed(int material, int stage) const {
    if (stage >= kStageCount) return false;
    for (const CMeshElement* e : FinishedElements()) {
        bool used = false;
        if (stage >= 0) {
            used = e->materials.Get(stage) == material;
        } else {
            e->materials.ForEachRun([&](int, int, int m) { used = used || m == material; });
        }
        if (used) return true;
    }
    return false;
}

// Setters.

bool QXMesh::SetElementMaterialFromStage(int entry, int material, int first_stage) {
    if (!ValidMaterial(material) || !ValidStage(first_stage)) return false;
    if (!IsElementArrayCurrent()) return SetTriangleMaterialFromStage(entry, material, first_stage);
    if (entry < 0 || entry >= int(element_array_.size())) return false;
    MarkMaterialTableStale();
    CMeshElementRecord& record = element_array_[std::size_t(entry)];
    // Either half may be null, as for an entry that is a single triangle.
    for (CMeshElement* half : {record.first, record.second}) {
        if (half != nullptr) half->materials.SetFrom(first_stage, material);
    }
    // The entry's copy answers GetElementMaterial: it must not keep the old id.
    record.materials.SetFrom(first_stage, material);
    return true;
}

bool QXMesh::SetTriangleMaterialFromStage(int element, int material, int first_stage) {
    if (!ValidMaterial(material) || !ValidStage(first_stage)) return false;
    SetChanged(1);
    const std::vector<CMeshElement*>& finished = FinishedElements();
    if (element < 0 || element >= int(finished.size())) return false;
    CMeshElement* t = finished[std::size_t(element)];
    t->materials.SetFrom(first_stage, material);
    // The finished list holds the -1 half of a quadrilateral, and its +1 half sits directly before
    // it in the ring. Both must get the material, or the element would be split between two.
    if (t->pairing == -1 && t->prev != nullptr && t->prev->pairing == 1) {
        t->prev->materials.SetFrom(first_stage, material);
    }
    return true;
}

// Changes the given triangle alone: the other half of a quadrilateral keeps its id unless the
// caller sets it too. With later_stages the material holds from the stage onwards, without it at
// that one stage.
bool QXMesh::SetTriangleMaterial(int stage, CMeshElement* triangle, int material, bool later_stages) {
    if (triangle == nullptr || !ValidMaterial(material) || !ValidStage(stage)) return false;
    MarkMaterialTableStale();
    SetMaterial(triangle, stage, material, later_stages);
    return true;
}

void QXMesh::ExcavateInteriorElements() {
    // The usage table goes stale with it like with every other setter.
    MarkMaterialTableStale();
    if (CMeshElement* e = element_head_) {
        do {
            if (e->inside_excavation) e->materials.SetAll(0);
            e = e->next;
        } while (e != element_head_);
    }
}

// Materials at a point.

const CMeshElement* QXMesh::FindModelTriangleAt(double x, double y, int edge_mode) const {
    if (const CMeshElement* e = element_head_) {
        do {
            if (!e->outside) {
                const DPoint& a = xy_[std::size_t(e->corners[0])];
                const DPoint& b = xy_[std::size_t(e->corners[1])];
                const DPoint& c = xy_[std::size_t(e->corners[2])];
                if (IsPointInTriangleBox(x, y, a, b, c) &&
                    PointInTriangleXY(a.x, a.y, b.x, b.y, c.x, c.y, x, y, edge_mode)) {
                    return e;
                }
            }
            e = e->next;
        } while (e != element_head_);
    }
    return nullptr;
}

// On failure material keeps the value the caller gave it, unlike GetMaterialsAtPoint, which writes
// zeros when no triangle holds the point.
bool QXMesh::GetMaterialAtPoint(double x, double y, int stage, int& material, int edge_mode) const {
    if (!ValidStage(stage)) return false;
    const CMeshElement* e = FindModelTriangleAt(x, y, edge_mode);
    if (e == nullptr) return false;
    material = e->materials.Get(stage);
    return true;
}

// The caller's array must have room for kStageCount values, also when nothing is found.
bool QXMesh::GetMaterialsAtPoint(double x, double y, int* materials) const {
    if (materials == nullptr) return false;
    if (const CMeshElement* e = FindModelTriangleAt(x, y, kEdgeInside)) {
        e->materials.CopyTo(materials);
        return true;
    }
    std::fill(materials, materials + kStageCount, 0);
    return false;
}

// Regions.

int QXMesh::GetElementNeighbours(const CMeshElement* triangle, int& n0, int& n1, int& n2) const {
    n0 = n1 = n2 = -1;
    if (triangle == nullptr) return 0;
    auto position = [&](const CMeshElement* e) {
        // The stored number is used only while the element array is current; otherwise the
        // position is counted along the ring, which costs up to a full walk per side.
        if (IsElementArrayCurrent() && e->ring_position >= 0) return e->ring_position;
        int at = 0;
        for (const CMeshElement* r = element_head_; r != nullptr; r = r->next, ++at) {
            if (r == e) return at;
            if (r->next == element_head_) break;
        }
        return -1;
    };
    int* out[3] = {&n0, &n1, &n2};
    int found = 0;
    for (std::size_t k = 0; k < 3; ++k) {
        const CMeshEdge* edge = triangle->edges[k];
        const CMeshElement* other = edge == nullptr ? nullptr : edge->left == triangle ? edge->right : edge->left;
        if (other == nullptr && !joints_.empty()) {
            other = FindElementAcrossJoint(triangle->corners[k], triangle->corners[(k + 1) % 3]);
        }
        if (other == nullptr) continue;
        *out[k] = position(other);
        if (*out[k] >= 0) ++found;
    }
    return found;
}

bool QXMesh::GetTriangleCorners(const CMeshElement* triangle, int& c0, int& c1, int& c2, int& pairing) const {
    if (triangle == nullptr) return false;
    c0 = triangle->corners[0];
    c1 = triangle->corners[1];
    c2 = triangle->corners[2];
    pairing = triangle->pairing;
    return true;
}

// Floods from the triangle at the point and returns the number of triangles set, or 0 if the
// arguments are unusable or no triangle holds the point. A material below 1 is stored as 0, which
// removes the region from that stage.
int QXMesh::AssignRegionMaterialAt(double x, double y, int material, int stage, bool later_stages) {
    if (!ValidStage(stage) || material > kMaterialCount || element_head_ == nullptr) return 0;
    const int id = material < 1 ? 0 : material;
    const RingTable table(*this);
    int start = -1;
    for (int pos = 0; pos < table.size() && start < 0; ++pos) {
        const CMeshElement* t = table.at(pos);
        const DPoint& a = xy_[std::size_t(t->corners[0])];
        const DPoint& b = xy_[std::size_t(t->corners[1])];
        const DPoint& c = xy_[std::size_t(t->corners[2])];
        if (PointInTriangleXY(a.x, a.y, b.x, b.y, c.x, c.y, x, y, kEdgeNoTest)) start = pos;
    }
    if (start < 0) return 0;
    MarkMaterialTableStale();
    const bool with_copies = joint_flag_ > 0;
    // Nodes numbered below kFirstMeshNode are the bounding nodes, so a triangle with such a corner
    // lies at the rim around the model and the flood does not enter it.
    auto bounding_corner = [](const CMeshElement* t) {
        return std::any_of(t->corners.begin(), t->corners.end(), [](int c) { return c < kFirstMeshNode; });
    };
    const BoundaryPairIndex& boundaries = BoundaryPairs();
    auto on_boundary = [&](int a, int b) {
        return IsBoundaryNode(a) && IsBoundaryNode(b) && BoundaryBits(boundaries, a, b, with_copies) != 0;
    };
    int count = 0;
    MeshGuardAllocation([&] {
        std::vector<std::uint8_t> marked(std::size_t(table.size()), 0);
        std::vector<int> pending{start};
        marked[std::size_t(start)] = 1;
        while (!pending.empty()) {
            const int pos = pending.back();
            pending.pop_back();
            CMeshElement* t = table.at(pos);
            for (std::size_t k = 0; k < 3; ++k) {
                const int other = table.neighbours(pos)[k];
                if (other < 0 || marked[std::size_t(other)] || bounding_corner(table.at(other))) continue;
                // The neighbour stays unmarked here, because the flood may still reach it
                // legitimately through another of its sides that is no boundary.
                if (on_boundary(t->corners[k], t->corners[(k + 1) % 3])) continue;
                // Marking when pushed, not when popped, keeps a triangle from entering the stack
                // twice, so count equals the triangles changed.
                marked[std::size_t(other)] = 1;
                pending.push_back(other);
            }
            SetMaterial(t, stage, id, later_stages);
            ++count;
        }
        return 0;
    });
    // Runs after the flood, when the region's triangles already carry 0 at this stage.
    if (id < 1) ApplyLinerRemovalAtStage(stage);
    return count;
}

// The contiguity check.

bool QXMesh::ContiguityCheck(int stage_count, bool show, std::string& message) {
    FreeContiguityResults();
    if (stage_count < 1 || stage_count > kStageCount || element_head_ == nullptr) return false;
    const RingTable table(*this);
    const int count = table.size();
    // Reports progress about eight times a stage: 800 triangles give a step of 100. The lower
    // limit of 1 keeps the modulo below from dividing by zero when there are fewer than 8.
    const int every = std::max(1, count / 8);
    MeshGuardAllocation([&] {
        contiguity_regions_.assign(std::size_t(stage_count), {});
        // Read once from the triangles: each one's box (a quadrilateral's -1
        // half with the +1 half's fourth corner), whether it is active at
        // stage 0, and the positions whose activity flips at each stage.
        std::vector<ContiguityRegion> boxes(static_cast<std::size_t>(count));
        std::vector<std::uint8_t> active(static_cast<std::size_t>(count));
        std::vector<std::vector<int>> flips(static_cast<std::size_t>(stage_count));
        for (int pos = 0; pos < count; ++pos) {
            const CMeshElement* t = table.at(pos);
            const DPoint& first = xy_[std::size_t(t->corners[0])];
            ContiguityRegion& box = boxes[std::size_t(pos)];
            box = {first.x, first.y, first.x, first.y};
            auto grow = [&](int node) {
                const DPoint& p = xy_[std::size_t(node)];
                box.x_min = std::min(box.x_min, p.x);
                box.x_max = std::max(box.x_max, p.x);
                box.y_min = std::min(box.y_min, p.y);
                box.y_max = std::max(box.y_max, p.y);
            };
            for (const int c : t->corners) grow(c);
            if (t->pairing == -1 && t->prev != nullptr && t->prev != t && t->prev->pairing == 1) {
                grow(t->prev->corners[1]);
            }
            int was = -1;
            // Only changes between active and inactive are recorded, not changes of material. With
            // material 2 from stage 0, 5 from stage 4 and 0 from stage 7, the triangle starts
            // active, has no flip at 4 and one at 7. Runs that begin at or after stage_count are
            // ignored.
            t->materials.ForEachRun([&](int from, int, int material) {
                if (from >= stage_count) return;
                const int now = !t->outside && material > 0 ? 1 : 0;
                if (was < 0) {
                    active[std::size_t(pos)] = std::uint8_t(now);
                } else if (now != was) {
                    flips[std::size_t(from)].push_back(pos);
                }
                was = now;
            });
        }
        std::vector<std::uint8_t> held(static_cast<std::size_t>(count));
        std::vector<int> pending;
        for (int stage = 0; stage < stage_count; ++stage) {
            // The activity array carries over from stage to stage, so the stages must be handled
            // in ascending order and the flips applied even when nothing else is done.
            for (const int pos : flips[std::size_t(stage)]) active[std::size_t(pos)] ^= 1;
            std::vector<ContiguityRegion>& regions = contiguity_regions_[std::size_t(stage)];
            if (stage > 0 && flips[std::size_t(stage)].empty()) {
                // The same active triangles as the stage before: the same regions.
                for (int pos = 0; pos < count; pos += every) {
                    ContiguityProgress(8 * stage + pos / count, 8 * stage_count, stage + 1, stage_count);
                }
                regions = contiguity_regions_[std::size_t(stage - 1)];
            } else {
                std::fill(held.begin(), held.end(), std::uint8_t(0));
                for (int pos = 0; pos < count; ++pos) {
                    if (pos % every == 0) {
                        ContiguityProgress(8 * stage + pos / count, 8 * stage_count, stage + 1, stage_count);
                    }
                    // An active triangle that no earlier flood reached starts a new region, so the
                    // number of starts is the number of separate regions.
                    if (!active[std::size_t(pos)] || held[std::size_t(pos)]) continue;
                    ContiguityRegion box = boxes[std::size_t(pos)];
                    held[std::size_t(pos)] = 1;
                    pending.assign(1, pos);
                    while (!pending.empty()) {
                        const int at = pending.back();
                        pending.pop_back();
                        const ContiguityRegion& b = boxes[std::size_t(at)];
                        box.x_min = std::min(box.x_min, b.x_min);
                        box.x_max = std::max(box.x_max, b.x_max);
                        box.y_min = std::min(box.y_min, b.y_min);
                        box.y_max = std::max(box.y_max, b.y_max);
                        // These neighbours include those across joints, so two parts that meet at
                        // a joint count as one region.
                        for (const int other : table.neighbours(at)) {
                            if (other < 0 || !active[std::size_t(other)] || held[std::size_t(other)]) continue;
                            held[std::size_t(other)] = 1;
                            pending.push_back(other);
                        }
                    }
                    // What is kept is the region's bounding box, not its triangles; boxes of
                    // separate regions can overlap.
                    regions.push_back(box);
                }
            }
            // No active triangles at all is not reported either: a warning needs at least two
            // regions.
            if (regions.size() < 2) continue;
            if (message.empty()) {
                message = kContiguityWarning;
                if (stage_count > 1) message += kContiguityStagesHeader;
            }
            if (stage_count > 1) {
                char line[32];
                // Stages are numbered from 0 inside and from 1 in the text, so stage 0 appears as
                // "stage 1". The text needs at most 19 characters with its terminator, well within
                // the buffer.
                std::snprintf(line, sizeof line, "\nstage %d", stage + 1);
                message += line;
            }
        }
        return 0;
    });
    if (show) {
        if (!message.empty()) {
            plat::message_box(message, std::string(), plat::MB_OK | plat::MB_ICONERROR);
        } else {
            plat::message_box(stage_count == 1 ? kContiguousOneStage : kContiguousAllStages, std::string(),
                              plat::MB_OK | plat::MB_ICONINFORMATION);
        }
    }
    return true;
}

// Reads the results of the last contiguity check; with no results stored it answers false.
bool QXMesh::HasDisconnectedStages() const {
    return std::any_of(contiguity_regions_.begin(), contiguity_regions_.end(),
                       [](const std::vector<ContiguityRegion>& regions) { return regions.size() > 1; });
}

// A stage without results gets a shared empty list, so the reference is valid for any argument.
// The next check replaces the stored regions, so callers should not hold on to them.
const std::vector<QXMesh::ContiguityRegion>& QXMesh::GetContiguityRegions(int stage) const {
    static const std::vector<ContiguityRegion> none;
    return stage >= 0 && stage < int(contiguity_regions_.size()) ? contiguity_regions_[std::size_t(stage)] : none;
}

bool QXMesh::SetDisplayStage(int stage) {
    if (!ValidStage(stage)) return false;
    display_stage_ = stage;
    return true;
}
