#include <algorithm>
#include <limits>

#include "mesh/generator/mesh.h"
#include "mesh/generator/node_pair.h"

namespace {

bool ValidStage(int stage) { return stage >= 0 && stage < kStageCount; }
bool ValidLinerProperty(int property) { return property >= kFirstLinerProperty && property <= kLastLinerProperty; }
bool IsModelElement(const CMeshElement* element) { return element != nullptr && !element->outside; }

// The element on the right of the walk from node `from` along the edge, and on its left.
CMeshElement* RightOf(const CMeshEdge* edge, int from) { return edge->tail == from ? edge->right : edge->left; }
CMeshElement* LeftOf(const CMeshEdge* edge, int from) { return edge->tail == from ? edge->left : edge->right; }

// Side states of a path.
enum : int { kSideUndecided = 0, kSideOpen = 1, kSideMaterial = 2 };

}  // namespace

CMeshLinerElement::CMeshLinerElement() = default;
CMeshLinerElement::~CMeshLinerElement() = default;
CMeshLinerElement::CMeshLinerElement(CMeshLinerElement&&) noexcept = default;
CMeshLinerElement& CMeshLinerElement::operator=(CMeshLinerElement&&) noexcept = default;

CMeshLinerElement::CMeshLinerElement(const CMeshLinerElement& other)
    : number(other.number),
      first_node(other.first_node),
      last_node(other.last_node),
      first_base(other.first_base),
      last_base(other.last_base),
      composite_layer(other.composite_layer),
      composite_definition(other.composite_definition),
      composite_property(other.composite_property),
      layer_numbers(other.layer_numbers),
      base_liner(other.base_liner),
      slip_joint_number(other.slip_joint_number),
      first_midside(other.first_midside),
      second_midside(other.second_midside),
      added(other.added),
      joint_side(other.joint_side),
      joint_attached(other.joint_attached),
      joint_index(other.joint_index),
      presence(other.presence),
      property(other.property),
      mid_distance(other.mid_distance),
      start_distance(other.start_distance),
      end_distance(other.end_distance),
      changed(other.changed),
      spare(other.spare),
      stored_first(other.stored_first),
      stored_last(other.stored_last),
      stage_values_(other.stage_values_ ? std::make_unique<CLinerStageValues>(*other.stage_values_) : nullptr),
      left_(other.left_),
      right_(other.right_),
      elements_at_(other.elements_at_) {}

CMeshLinerElement& CMeshLinerElement::operator=(const CMeshLinerElement& other) {
    if (this != &other) {
        CMeshLinerElement copy(other);
        *this = std::move(copy);
    }
    return *this;
}

CLinerStageValues& CMeshLinerElement::EditStageValues() {
    if (!stage_values_) stage_values_ = std::make_unique<CLinerStageValues>();
    return *stage_values_;
}

CMeshJointResult::CMeshJointResult() {
    constexpr double kMissing = std::numeric_limits<double>::max();
    normal_stress.fill(kMissing);
    shear_stress.fill(kMissing);
    normal_displacement.fill(kMissing);
    shear_displacement.fill(kMissing);
    for (auto& node : node_values) node.fill({kMissing, kMissing});
}

// Lookups.

const CMeshLinerElement* QXMesh::GetLinerElement(int index) const {
    return index >= 0 && index < int(liners_.size()) ? &liners_[std::size_t(index)] : nullptr;
}

CMeshLinerElement* QXMesh::EditLinerElement(int index) {
    if (index < 0 || index >= int(liners_.size())) return nullptr;
    liner_index_.Clear();
    LinersEdited();
    return &liners_[std::size_t(index)];
}

const QXMesh::LinerIndex& QXMesh::Liners() const {
    if (!liner_index_.built) {
        liner_index_.Clear();
        MeshGuardAllocation([&] {
            liner_index_.built = true;
            for (int i = 0; i < int(liners_.size()); ++i) IndexLiner(i);
            return 0;
        });
    }
    return liner_index_;
}

void QXMesh::IndexLiner(int index) const {
    if (!liner_index_.built) return;
    const CMeshLinerElement& liner = liners_[std::size_t(index)];
    MeshGuardAllocation([&] {
        liner_index_.by_nodes.emplace(NodePairKey(liner.first_node, liner.last_node), index);
        liner_index_.by_base.emplace(NodePairKey(liner.first_base, liner.last_base), index);
        // An earlier liner with the number keeps it.
        liner_index_.by_number.emplace(liner.number, index);
        return 0;
    });
}

int QXMesh::FindLinerOnNodes(int a, int b) const {
    const auto range = Liners().by_nodes.equal_range(NodePairKey(a, b));
    int found = -1;
    for (auto it = range.first; it != range.second; ++it) {
        if (found < 0 || it->second < found) found = it->second;
    }
    return found;
}

int QXMesh::FindLinerByNumber(int number) const {
    const LinerIndex& index = Liners();
    const auto it = index.by_number.find(number);
    return it == index.by_number.end() ? -1 : it->second;
}

int QXMesh::FindLinerThroughEdge(int first, int last) const {
    int f = first, l = last;
    if (!FindEdgeBetweenNodes(f, l)) return -1;
    const int found = FindLinerOnNodes(f, l);
    if (found >= 0 || (f == first && l == last)) return found;
    // A liner read onto the other face of a joint lies on the pair as given.
    return FindLinerOnNodes(first, last);
}

const CPendingLiner* QXMesh::GetPendingLiner(int index) const {
    return index >= 0 && index < int(pending_liners_.size()) ? &pending_liners_[std::size_t(index)] : nullptr;
}

// Elements either side.

bool QXMesh::FindLinerEdgeElements(int first, int last, CMeshElement*& left, CMeshElement*& right) const {
    left = right = nullptr;
    int f = first, l = last;
    // The pair's own edge: on a joint the lookup through the copies could
    // answer the other face.
    CMeshEdge* edge = FindEdge(first, last);
    if (IsDeadEdge(edge) && !FindEdgeBetweenNodes(f, l, &edge)) return false;
    left = LeftOf(edge, f);
    right = RightOf(edge, f);
    return true;
}

void QXMesh::RefreshLinerElements(CMeshLinerElement& liner) const {
    if (liner.elements_at_ == element_changes_) return;
    FindLinerEdgeElements(liner.first_node, liner.last_node, liner.left_, liner.right_);
    liner.elements_at_ = element_changes_;
}

bool QXMesh::GetLinerEdgeElements(int index, CMeshElement*& left, CMeshElement*& right) const {
    left = right = nullptr;
    const CMeshLinerElement* liner = GetLinerElement(index);
    if (liner == nullptr) return false;
    if (liner->elements_at_ == element_changes_) {
        left = liner->left_;
        right = liner->right_;
    } else {
        FindLinerEdgeElements(liner->first_node, liner->last_node, left, right);
    }
    return true;
}

bool QXMesh::SetLinerEdgeElements(int index, CMeshElement* left, CMeshElement* right) {
    if (index < 0 || index >= int(liners_.size())) return false;
    CMeshLinerElement& liner = liners_[std::size_t(index)];
    liner.left_ = left;
    liner.right_ = right;
    liner.elements_at_ = element_changes_;
    return true;
}

// Presence and support.

bool QXMesh::IsLinerSupportedAtStage(int index, int stage) const {
    if (GetLinerElement(index) == nullptr || !ValidStage(stage)) return false;
    if (!GetAutoLinerRemoval()) return true;
    CMeshElement *left = nullptr, *right = nullptr;
    GetLinerEdgeElements(index, left, right);
    // An element outside the model is no ground: a liner on the external
    // boundary has one neighbour only.
    return !(IsModelElement(left) && IsModelElement(right) && left->materials.Get(stage) < 1 &&
             right->materials.Get(stage) < 1);
}

bool QXMesh::SetLinerInstallStage(int index, int stage) {
    if (GetLinerElement(index) == nullptr || !ValidStage(stage)) return false;
    CMeshLinerElement& liner = liners_[std::size_t(index)];
    RefreshLinerElements(liner);
    LinersEdited();
    std::fill(liner.presence.begin(), liner.presence.begin() + stage, std::uint8_t(0));
    std::fill(liner.presence.begin() + stage, liner.presence.end(), std::uint8_t(1));
    for (int s = stage; s < kStageCount; ++s) {
        if (IsLinerSupportedAtStage(index, s)) continue;
        std::fill(liner.presence.begin() + s, liner.presence.end(), std::uint8_t(0));
        return s != stage;
    }
    return true;
}

bool QXMesh::ClearLinerPresenceFrom(int index, int stage) {
    if (GetLinerElement(index) == nullptr || !ValidStage(stage)) return false;
    CMeshLinerElement& liner = liners_[std::size_t(index)];
    std::fill(liner.presence.begin() + stage, liner.presence.end(), std::uint8_t(0));
    LinersEdited();
    return true;
}

void QXMesh::ApplyLinerRemovalAfterMaterialChange() {
    if (!GetAutoLinerRemoval()) return;
    for (int i = 0; i < int(liners_.size()); ++i) {
        RefreshLinerElements(liners_[std::size_t(i)]);
        for (int s = 0; s < kStageCount; ++s) {
            if (IsLinerSupportedAtStage(i, s)) continue;
            ClearLinerPresenceFrom(i, s);
            break;
        }
    }
}

void QXMesh::ApplyLinerRemovalAtStage(int stage) {
    if (!GetAutoLinerRemoval() || !ValidStage(stage)) return;
    for (int i = 0; i < int(liners_.size()); ++i) {
        RefreshLinerElements(liners_[std::size_t(i)]);
        if (!IsLinerSupportedAtStage(i, stage)) ClearLinerPresenceFrom(i, stage);
    }
}

// Adding and changing liners.

int QXMesh::PushLiner(int number, int first, int last, int property) {
    const int index = MeshGuardAllocation([&] {
        CMeshLinerElement liner;
        liner.number = number;
        liner.first_node = liner.first_base = first;
        liner.last_node = liner.last_base = last;
        liner.property = property;
        liners_.push_back(std::move(liner));
        return int(liners_.size()) - 1;
    });
    RefreshLinerElements(liners_[std::size_t(index)]);
    IndexLiner(index);
    LinersEdited();
    return index;
}

int QXMesh::AppendLinerElement(int first, int last, int property, bool use_presence, const std::uint8_t* presence,
                               int start_stage, int number) {
    if (GetNode(first) == nullptr || GetNode(last) == nullptr || first == last || !ValidLinerProperty(property))
        return -1;
    if (use_presence ? presence == nullptr : !ValidStage(start_stage)) return -1;
    const int index = PushLiner(number, first, last, property);
    if (use_presence) {
        CMeshLinerElement& liner = liners_[std::size_t(index)];
        for (int s = 0; s < kStageCount; ++s) {
            liner.presence[std::size_t(s)] = presence[s] != 0 && IsLinerSupportedAtStage(index, s) ? 1 : 0;
        }
    } else {
        SetLinerInstallStage(index, start_stage);
    }
    return int(liners_.size());
}

int QXMesh::SetLinerElement(int first, int last, int property, int install_stage, int number, bool keep_pending) {
    if (!ValidLinerProperty(property) || !ValidStage(install_stage)) return -1;
    int f = first, l = last;
    if (!FindEdgeBetweenNodes(f, l)) {
        // Only a pair of two real nodes can get an edge later.
        if (keep_pending && first != last && first >= kFirstMeshNode && last >= kFirstMeshNode &&
            GetNode(first) != nullptr && GetNode(last) != nullptr) {
            MeshGuardAllocation([&] {
                pending_liners_.push_back({first, last, property, install_stage, number});
                pending_index_.emplace(OrderedNodePairKey(first, last), int(pending_liners_.size()) - 1);
                return 0;
            });
        }
        return -1;
    }
    const int found = number >= 0 ? FindLinerByNumber(number) : FindLinerThroughEdge(first, last);
    if (found >= 0) {
        liners_[std::size_t(found)].property = property;
        SetLinerInstallStage(found, install_stage);
        return int(liners_.size());
    }
    return AppendLinerElement(f, l, property, false, nullptr, install_stage, number);
}

bool QXMesh::AddLinerAlongPath(const DPoint& first, const DPoint& last, int property, const std::uint8_t* presence,
                               bool reverse) {
    if (presence == nullptr || !ValidLinerProperty(property)) return false;
    const int a = FindNodeAt(first.x, first.y, kFirstMeshNode, -1.0);
    const int b = a < 0 ? -1 : FindNodeAt(last.x, last.y, kFirstMeshNode, -1.0);
    if (b < 0) return false;
    std::vector<int> path;
    if (FindBoundaryNodePath(a, b, path, true, true, true, false, false) == 0) return false;
    for (std::size_t k = 0; k + 1 < path.size(); ++k) {
        int f = path[k], l = path[k + 1];
        if (!FindEdgeBetweenNodes(f, l)) continue;
        if (AppendLinerElement(f, l, property, true, presence, 0, -1) > 0 && reverse) {
            ReverseLiner(int(liners_.size()) - 1);
        }
    }
    return true;
}

int QXMesh::InstallLinerElementAtStage(int first, int last, int stage) {
    if (!ValidStage(stage)) return -1;
    const int index = FindLinerThroughEdge(first, last);
    if (index < 0) return -1;
    return SetLinerInstallStage(index, stage) ? 1 : 0;
}

bool QXMesh::RemoveLinerElementFromStage(int first, int last, int stage) {
    if (!ValidStage(stage)) return false;
    return ClearLinerPresenceFrom(FindLinerThroughEdge(first, last), stage);
}

bool QXMesh::SetLinerPresence(int number, int stage, bool present, bool from_on) {
    if (!ValidStage(stage)) return false;
    const int index = FindLinerByNumber(number);
    if (index < 0) return false;
    CMeshLinerElement& liner = liners_[std::size_t(index)];
    const auto end = from_on ? liner.presence.end() : liner.presence.begin() + stage + 1;
    std::fill(liner.presence.begin() + stage, end, std::uint8_t(present ? 1 : 0));
    LinersEdited();
    return true;
}

bool QXMesh::SetLinerElementProperty(int first, int last, int property) {
    if (!ValidLinerProperty(property)) return false;
    const int index = FindLinerThroughEdge(first, last);
    if (index < 0) return false;
    liners_[std::size_t(index)].property = property;
    return true;
}

bool QXMesh::ReverseLiner(int index) {
    if (GetLinerElement(index) == nullptr) return false;
    CMeshLinerElement& liner = liners_[std::size_t(index)];
    // The pair keys do not depend on the order, so the lookups stay valid.
    std::swap(liner.first_node, liner.last_node);
    std::swap(liner.first_base, liner.last_base);
    std::swap(liner.left_, liner.right_);
    return true;
}

bool QXMesh::ReverseLinerElement(int first, int last) { return ReverseLiner(FindLinerThroughEdge(first, last)); }

void QXMesh::RemoveLinerAt(int index) {
    liners_.erase(liners_.begin() + index);
    liner_index_.Clear();
    LinersEdited();
    // Later liners move down by one: so do the references to them.
    auto renumber = [index](int& ref) {
        if (ref == index) {
            ref = -1;
        } else if (ref > index) {
            --ref;
        }
    };
    for (CMeshLinerElement& liner : liners_) renumber(liner.base_liner);
    for (CLinerChain& chain : liner_chains_) {
        for (int& liner : chain.liners) renumber(liner);
    }
}

bool QXMesh::DeleteLinerElement(int first, int last) {
    const int index = FindLinerThroughEdge(first, last);
    if (index < 0) return false;
    RemoveLinerAt(index);
    return true;
}

namespace {
bool LinerCountsAt(const CMeshLinerElement& liner, int stage) {
    return !liner.added && (stage < 0 || liner.IsPresentAt(stage));
}
}  // namespace

bool QXMesh::IsLinerPropertyUsed(int property, int stage) const {
    if (stage >= kStageCount) return false;
    return std::any_of(liners_.begin(), liners_.end(), [&](const CMeshLinerElement& liner) {
        return liner.property == property && LinerCountsAt(liner, stage);
    });
}

std::vector<char> QXMesh::UsedLinerProperties(int count, int stage) const {
    std::vector<char> used(std::size_t(std::max(count, 0)), 0);
    if (stage >= kStageCount) return used;
    for (const CMeshLinerElement& liner : liners_)
        if (liner.property >= 0 && liner.property < count && LinerCountsAt(liner, stage))
            used[std::size_t(liner.property)] = 1;
    return used;
}

// The reader's rows.

bool QXMesh::ReplaceLinerNodes(int old_first, int old_last, int new_first, int new_last) {
    auto mark_changed = [&](int index) {
        CMeshLinerElement& liner = liners_[std::size_t(index)];
        liner.changed = 1;
        liner.stored_first = old_first;
        liner.stored_last = old_last;
    };
    int index = -1;
    const auto range = Liners().by_nodes.equal_range(NodePairKey(old_first, old_last));
    for (auto it = range.first; it != range.second; ++it) {
        const CMeshLinerElement& liner = liners_[std::size_t(it->second)];
        if (liner.first_node == old_first && liner.last_node == old_last && (index < 0 || it->second < index))
            index = it->second;
    }
    if (index >= 0) {
        CMeshLinerElement& liner = liners_[std::size_t(index)];
        liner.first_node = liner.first_base = new_first;
        liner.last_node = liner.last_base = new_last;
        liner.elements_at_ = ~std::uint64_t(0);
        RefreshLinerElements(liner);
        liner_index_.Clear();
        mark_changed(index);
        return true;
    }
    std::vector<int> rows;
    const auto waiting = pending_index_.equal_range(OrderedNodePairKey(old_first, old_last));
    for (auto it = waiting.first; it != waiting.second; ++it) rows.push_back(it->second);
    std::sort(rows.begin(), rows.end());
    for (const int p : rows) {
        const CPendingLiner row = pending_liners_[std::size_t(p)];
        if (SetLinerElement(new_first, new_last, row.property, row.install_stage, row.number, false) < 0) continue;
        const int made = row.number >= 0 ? FindLinerByNumber(row.number) : FindLinerThroughEdge(new_first, new_last);
        if (made >= 0) mark_changed(made);
    }
    return false;
}

void QXMesh::ClearPendingLiners() {
    pending_liners_.clear();
    pending_index_.clear();
}

void QXMesh::ClearLinerData() {
    liners_.clear();
    liner_index_.Clear();
    LinersEdited();
    composite_definitions_.clear();
    interface_definitions_.clear();
    liner_chains_.clear();
    joint_results_.clear();
    joint_result_index_.clear();
    ClearPendingLiners();
}

void QXMesh::RestoreChangedBeamNodes() {
    bool moved = false;
    for (CMeshLinerElement& liner : liners_) {
        if (!liner.changed) continue;
        liner.first_node = liner.stored_first;
        liner.last_node = liner.stored_last;
        liner.elements_at_ = ~std::uint64_t(0);
        RefreshLinerElements(liner);
        moved = true;
    }
    if (moved) liner_index_.Clear();
}

bool QXMesh::GetChangedBeamNodes(int index, int& current_first, int& current_last, int& stored_first,
                                 int& stored_last) const {
    const CMeshLinerElement* liner = GetLinerElement(index);
    if (liner == nullptr || !liner->changed) return false;
    current_first = liner->first_node;
    current_last = liner->last_node;
    stored_first = liner->stored_first;
    stored_last = liner->stored_last;
    return true;
}

// Sides of a boundary path.

void QXMesh::DecidePathSides(const std::vector<CMeshEdge*>& edges, const std::vector<int>& firsts, int stage,
                             int& side1, int& side2, int& material_edge) const {
    side1 = side2 = kSideUndecided;
    material_edge = -1;
    auto decide = [&](int& side, const CMeshElement* element, int edge) {
        // An element outside the model leaves the side to the next edge.
        if (side != kSideUndecided || element == nullptr || element->outside) return;
        if (element->materials.Get(stage) < 1) {
            side = kSideOpen;
        } else {
            side = kSideMaterial;
            material_edge = edge;
        }
    };
    for (std::size_t k = 0; k < edges.size() && k < firsts.size(); ++k) {
        decide(side1, RightOf(edges[k], firsts[k]), int(k));
        decide(side2, LeftOf(edges[k], firsts[k]), int(k));
    }
}

int QXMesh::GetExposedSides(int first, int last, int stage) const {
    if (!ValidStage(stage)) return -1;
    std::vector<int> firsts{first}, lasts{last};
    std::vector<CMeshEdge*> edges;
    if (CollectPathEdges(firsts, lasts, edges) == 0) return -1;
    int side1 = 0, side2 = 0, material_edge = -1;
    DecidePathSides(edges, firsts, stage, side1, side2, material_edge);
    return (side1 != kSideMaterial ? 1 : 0) + (side2 != kSideMaterial ? 2 : 0);
}

int QXMesh::GetPathExposureAtStage(int& first, int& last, int stage, std::vector<CMeshEdge*>& edges,
                                   std::vector<int>& firsts, std::vector<int>& lasts) const {
    if (!ValidStage(stage)) return 0;
    if (edges.empty()) {
        firsts.assign(1, first);
        lasts.assign(1, last);
        if (CollectPathEdges(firsts, lasts, edges) == 0) return 0;
    }
    int side1 = 0, side2 = 0, material_edge = -1;
    DecidePathSides(edges, firsts, stage, side1, side2, material_edge);
    if (material_edge >= 0) {
        first = firsts[std::size_t(material_edge)];
        last = lasts[std::size_t(material_edge)];
    }
    return (side1 == kSideMaterial ? 1 : 0) + (side2 == kSideMaterial ? 2 : 0);
}

bool QXMesh::FindMaterialSideOfPath(const DPoint& first, const DPoint& last, int& side) {
    int a = FindNodeAt(first.x, first.y, kFirstMeshNode, -1.0);
    int b = a < 0 ? -1 : FindNodeAt(last.x, last.y, kFirstMeshNode, -1.0);
    if (b < 0) return false;
    std::vector<CMeshEdge*> edges;
    std::vector<int> firsts, lasts;
    for (int s = 0; s < kStageCount; ++s) {
        const int code = GetPathExposureAtStage(a, b, s, edges, firsts, lasts);
        if (code == 1 || code == 2) {
            side = code;
            return true;
        }
        if (edges.empty()) return false;
    }
    return false;
}
