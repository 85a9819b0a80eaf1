#include "mesh/generator/mesh_records.h"

#include <algorithm>

namespace {

const CStagedRestraint& DefaultStaging() {
    static const CStagedRestraint staging;
    return staging;
}

const std::vector<int>& NoNodes() {
    static const std::vector<int> none;
    return none;
}

template <class T>
std::unique_ptr<T> CopyOf(const std::unique_ptr<T>& p) {
    return p ? std::make_unique<T>(*p) : nullptr;
}

}  // namespace

CMeshNode::CMeshNode() = default;

CMeshNode::CMeshNode(double x, double y, bool boundary_flag, bool midside_flag)
    : boundary(boundary_flag ? 1 : 0),
      midside(midside_flag ? 1 : 0),
      x_(x),
      y_(y),
      initial_x_(x),
      initial_y_(y) {}

CMeshNode::~CMeshNode() = default;
CMeshNode::CMeshNode(CMeshNode&&) noexcept = default;
CMeshNode& CMeshNode::operator=(CMeshNode&&) noexcept = default;

CMeshNode::CMeshNode(const CMeshNode& other)
    : dx(other.dx),
      dy(other.dy),
      value(other.value),
      forces(CopyOf(other.forces)),
      master(other.master),
      restraint(other.restraint),
      boundary(other.boundary),
      midside(other.midside),
      group_master(other.group_master),
      duplicate(other.duplicate),
      x_(other.x_),
      y_(other.y_),
      initial_x_(other.initial_x_),
      initial_y_(other.initial_y_),
      groundwater_(CopyOf(other.groundwater_)),
      staging_(CopyOf(other.staging_)),
      lists_(CopyOf(other.lists_)) {}

CMeshNode& CMeshNode::operator=(const CMeshNode& other) {
    if (this != &other) {
        CMeshNode copy(other);
        *this = std::move(copy);
    }
    return *this;
}

bool CMeshNode::HasNonZeroDisplacement() const {
    const int type = GetRestraintType();
    return ((type == kRestraintX || type == kRestraintXY) && dx != 0.0) || dy != 0.0;
}

bool CMeshNode::HasPrescribedDisplacement() const {
    return HasNonZeroDisplacement() && GetStaging().staged != 0;
}

CGroundwaterBC CMeshNode::GetGroundwater(int stage) const {
    return groundwater_ ? *groundwater_->GetAt(stage) : CGroundwaterBC{};
}

CStagedValues<CGroundwaterBC>& CMeshNode::EditGroundwater() {
    if (!groundwater_) groundwater_ = std::make_unique<CStagedValues<CGroundwaterBC>>(CGroundwaterBC{});
    return *groundwater_;
}

const CStagedRestraint& CMeshNode::GetStaging() const { return staging_ ? *staging_ : DefaultStaging(); }

CStagedRestraint& CMeshNode::EditStaging() {
    if (!staging_) staging_ = std::make_unique<CStagedRestraint>();
    return *staging_;
}

const std::vector<int>& CMeshNode::GetGroup() const { return lists_ ? lists_->group : NoNodes(); }
std::vector<int>& CMeshNode::EditGroup() { return EditLists().group; }
const std::vector<int>& CMeshNode::GetJointElements() const { return lists_ ? lists_->joint_elements : NoNodes(); }
std::vector<int>& CMeshNode::EditJointElements() { return EditLists().joint_elements; }

CMeshNode::Lists& CMeshNode::EditLists() {
    if (!lists_) lists_ = std::make_unique<Lists>();
    return *lists_;
}

CMeshEdge::~CMeshEdge() = default;

CGroundwaterBC CMeshEdge::GetGroundwater(int stage) const {
    return groundwater_ ? *groundwater_->GetAt(stage) : CGroundwaterBC{};
}

CStagedValues<CGroundwaterBC>& CMeshEdge::EditGroundwater() {
    if (!groundwater_) groundwater_ = std::make_unique<CStagedValues<CGroundwaterBC>>(CGroundwaterBC{});
    return *groundwater_;
}

const std::vector<CElementMaterials::Run>& CElementMaterials::NoChanges() {
    static const std::vector<Run> none;
    return none;
}

void CElementMaterials::SetChanges(std::vector<Run>&& changes) {
    if (changes.empty()) {
        changes_.reset();
    } else if (changes_) {
        *changes_ = std::move(changes);
    } else {
        changes_ = std::make_unique<std::vector<Run>>(std::move(changes));
    }
}

int CElementMaterials::Get(int stage) const {
    int material = base_;
    for (const Run& run : Changes()) {
        if (run.first > stage) break;
        material = run.material;
    }
    return material;
}

void CElementMaterials::SetAll(int material) {
    base_ = material;
    changes_.reset();
}

void CElementMaterials::Set(int stage, int material) {
    if (stage < 0 || stage > kLastStage || Get(stage) == material) return;
    int all[kStageCount];
    CopyTo(all);
    all[stage] = material;
    SetFromArray(all, kStageCount);
}

void CElementMaterials::SetFrom(int stage, int material) {
    if (stage <= 0) {
        SetAll(material);
        return;
    }
    if (stage > kLastStage) return;
    std::vector<Run> changes = Changes();
    changes.erase(std::remove_if(changes.begin(), changes.end(), [&](const Run& r) { return r.first >= stage; }),
                  changes.end());
    const int before = changes.empty() ? base_ : changes.back().material;
    if (before != material) changes.push_back({std::int16_t(stage), material});
    SetChanges(std::move(changes));
}

void CElementMaterials::SetFromArray(const int* materials, int count) {
    if (materials == nullptr || count < 1 || count > kStageCount) return;
    base_ = materials[0];
    std::vector<Run> changes;
    int last = base_;
    for (int s = 1; s < count; ++s) {
        if (materials[s] != last) {
            changes.push_back({std::int16_t(s), materials[s]});
            last = materials[s];
        }
    }
    SetChanges(std::move(changes));
}

void CElementMaterials::CopyTo(int* materials) const {
    const std::vector<Run>& changes = Changes();
    int material = base_;
    std::size_t next = 0;
    for (int s = 0; s < kStageCount; ++s) {
        if (next < changes.size() && changes[next].first == s) material = changes[next++].material;
        materials[s] = material;
    }
}

int CMeshElement::SideOf(const CMeshEdge* edge) const {
    for (int s = 0; s < 3; ++s) {
        if (edges[s] == edge) return s;
    }
    return -1;
}
