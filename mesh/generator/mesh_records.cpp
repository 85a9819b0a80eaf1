/*
 * Copies mesh nodes and gives nodes, edges and elements their rarely needed staged data. The Get
 * functions never allocate: where nothing was written they return a default or a shared empty
 * object. The Edit functions create the missing records and hand out a reference to write through.
 * An element's materials sit in one word, either the material itself or a pointer to a list of
 * changes. Single-stage and array writes are turned into runs again, and SetChanges picks the form
 * to store.
 */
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
    // A null pointer stays null, so a copied node gets only the records its source has.
    return p ? std::make_unique<T>(*p) : nullptr;
}

}  // namespace

CMeshNode::CMeshNode() = default;

CMeshNode::CMeshNode(double x, double y, bool boundary_flag, bool midside_flag)
    : boundary(boundary_flag ? 1 : 0),
      midside(midside_flag ? 1 : 0),
      x_(x),
      y_(y) {}

CMeshNode::~CMeshNode() = default;
CMeshNode::CMeshNode(CMeshNode&&) noexcept = default;
CMeshNode& CMeshNode::operator=(CMeshNode&&) noexcept = default;

// The records are held by unique_ptr, so each is cloned and the two nodes share nothing. A field
// added to the class must be added here too, or copies silently get its default.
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
      extras_(other.extras_ ? std::make_unique<Extras>(Extras{CopyOf(other.extras_->groundwater),
                                                              CopyOf(other.extras_->staging), other.extras_->lists})
                            : nullptr) {}

CMeshNode& CMeshNode::operator=(const CMeshNode& other) {
    if (this != &other) {
        // The copy is finished before this node changes, so a failed allocation leaves it as it
        // was.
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

CMeshNode::Extras& CMeshNode::EditExtras() {
    if (!extras_) extras_ = std::make_unique<Extras>();
    return *extras_;
}

CGroundwaterBC CMeshNode::GetGroundwater(int stage) const {
    const CStagedValues<CGroundwaterBC>* list = GetGroundwaterList();
    return list ? *list->GetAt(stage) : CGroundwaterBC{};
}

// Calling this is enough to make GetGroundwaterList return non-null, even if nothing is then
// written.
CStagedValues<CGroundwaterBC>& CMeshNode::EditGroundwater() {
    Extras& extras = EditExtras();
    if (!extras.groundwater) extras.groundwater = std::make_unique<CStagedValues<CGroundwaterBC>>(CGroundwaterBC{});
    return *extras.groundwater;
}

const CStagedRestraint& CMeshNode::GetStaging() const { return HasStaging() ? *extras_->staging : DefaultStaging(); }

CStagedRestraint& CMeshNode::EditStaging() {
    Extras& extras = EditExtras();
    if (!extras.staging) extras.staging = std::make_unique<CStagedRestraint>();
    return *extras.staging;
}

const std::vector<int>& CMeshNode::GetGroup() const { return extras_ ? extras_->lists.group : NoNodes(); }
std::vector<int>& CMeshNode::EditGroup() { return EditLists().group; }
const std::vector<int>& CMeshNode::GetJointElements() const {
    return extras_ ? extras_->lists.joint_elements : NoNodes();
}
std::vector<int>& CMeshNode::EditJointElements() { return EditLists().joint_elements; }

CMeshEdge::Extras& CMeshEdge::EditExtras() {
    if (!extras_) extras_ = std::make_unique<Extras>();
    return *extras_;
}

// A reference obtained earlier from an Edit function dangles once the record is freed.
void CMeshEdge::ReleaseEmptyExtras() {
    if (extras_ && !extras_->groundwater && extras_->loads.empty()) extras_.reset();
}

CGroundwaterBC CMeshEdge::GetGroundwater(int stage) const {
    const CStagedValues<CGroundwaterBC>* list = GetGroundwaterList();
    return list ? *list->GetAt(stage) : CGroundwaterBC{};
}

CStagedValues<CGroundwaterBC>& CMeshEdge::EditGroundwater() {
    Extras& extras = EditExtras();
    if (!extras.groundwater) extras.groundwater = std::make_unique<CStagedValues<CGroundwaterBC>>(CGroundwaterBC{});
    return *extras.groundwater;
}

// Only the list goes; the record stays, so references to its loads remain valid.
void CMeshEdge::ClearGroundwater() {
    if (extras_) extras_->groundwater.reset();
}

CElementMaterials::~CElementMaterials() { delete const_cast<Changed*>(changed()); }

// The source is reset to uniform 1, leaving a single owner for the Changed record.
CElementMaterials& CElementMaterials::operator=(CElementMaterials&& other) noexcept {
    if (this != &other) {
        delete const_cast<Changed*>(changed());
        word_ = other.word_;
        other.word_ = Uniform(1);
    }
    return *this;
}

const std::vector<CElementMaterials::Run>& CElementMaterials::NoChanges() {
    static const std::vector<Run> none;
    return none;
}

// Expects changes ascending by stage, each value unlike the one before. No changes means the
// uniform form: material 5 is stored as 5 * 2 + 1 = 11, and Base shifts it back.
void CElementMaterials::SetChanges(int base, std::vector<Run>&& changes) {
    if (changes.empty()) {
        delete const_cast<Changed*>(changed());
        word_ = Uniform(base);
    } else if (!IsUniform()) {
        Changed* c = const_cast<Changed*>(changed());
        c->base = base;
        c->changes = std::move(changes);
    } else {
        // An allocated record has an even address, so the low bit is clear and IsUniform tells it
        // from a material.
        word_ = reinterpret_cast<std::uintptr_t>(new Changed{base, std::move(changes)});
    }
}

// With base 1 and changes {3, 0}, {10, 2}, stage 5 takes the first change, stops at the second and
// gives 0.
int CElementMaterials::Get(int stage) const {
    int material = Base();
    for (const Run& run : Changes()) {
        if (run.first > stage) break;
        material = run.material;
    }
    return material;
}

void CElementMaterials::SetAll(int material) {
    if (!IsUniform()) delete const_cast<Changed*>(changed());
    word_ = Uniform(material);
}

void CElementMaterials::Set(int stage, int material) {
    if (stage < 0 || stage > kLastStage || Get(stage) == material) return;
    int all[kStageCount];
    CopyTo(all);
    // Going through the full array splits and merges runs as needed: stage 4 set to 7 on a uniform
    // 1 gives {4, 7}, {5, 1}.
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
    // Runs starting at the stage or later are overwritten entirely, so they go.
    changes.erase(std::remove_if(changes.begin(), changes.end(), [&](const Run& r) { return r.first >= stage; }),
                  changes.end());
    const int before = changes.empty() ? Base() : changes.back().material;
    // A run is added only where the value really changes. With base 1 and {3, 0}, {10, 2}, setting
    // 0 from stage 5 leaves just {3, 0}.
    if (before != material) changes.push_back({std::int16_t(stage), material});
    SetChanges(Base(), std::move(changes));
}

void CElementMaterials::SetFromArray(const int* materials, int count) {
    if (materials == nullptr || count < 1 || count > kStageCount) return;
    std::vector<Run> changes;
    int last = materials[0];
    // No run is written past count, so the last material given holds to the final stage.
    for (int s = 1; s < count; ++s) {
        if (materials[s] != last) {
            changes.push_back({std::int16_t(s), materials[s]});
            last = materials[s];
        }
    }
    SetChanges(materials[0], std::move(changes));
}

void CElementMaterials::CopyTo(int* materials) const {
    const std::vector<Run>& changes = Changes();
    int material = Base();
    std::size_t next = 0;
    for (int s = 0; s < kStageCount; ++s) {
        // Runs have distinct, ascending first stages, so at most one starts at each stage and a
        // single test is enough.
        if (next < changes.size() && changes[next].first == s) material = changes[next++].material;
        materials[s] = material;
    }
}

// Compares addresses, so a null edge matches the first side that is still unset.
int CMeshElement::SideOf(const CMeshEdge* edge) const {
    for (int s = 0; s < 3; ++s) {
        if (edges[s] == edge) return s;
    }
    return -1;
}
