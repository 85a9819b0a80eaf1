/*
 * Keeps the model's boundaries in one ordered list, reads and writes them as keyed file blocks,
 * and carries them to the entity manager and the mesher. The type code of an entity decides which
 * class is created, which keyword is written and which mesher call takes its points. List order
 * matters: AddToMesh adds the boundaries in that order, and GetMeshNodesOfBoundary later counts
 * through the same order to find a boundary's nodes in the mesh, so the list must not be reordered
 * between the two.
 */
#include "model/objects/lists/boundary_list.h"

#include "framework/core/point_list.h"
#include "mesh/generator/mesh.h"
#include "model/objects/boundaries/bound_excavation.h"
#include "model/objects/boundaries/bound_external.h"
#include "model/objects/boundaries/bound_joint.h"
#include "model/objects/boundaries/bound_joint_mat_helper.h"
#include "model/objects/boundaries/meshable_poly.h"
#include "model/objects/settings/model_kinds.h"

namespace {

// The mesher's internal line kinds.
enum : int { kLineMaterial = 3, kLineStage = 4 };

// By a joint's end condition; any other value is taken as both ends closed.
int JointLineKind(int end_condition) {
    switch (end_condition) {
    case kEndsOpen: return 2;
    case kEndsClosed: return 7;
    case kEndFirstClosedLastOpen: return 8;
    case kEndFirstOpenLastClosed: return 9;
    default: return 7;
    }
}

// Must name the same types that AddToMesh hands to AddInternalBoundaryPoints; a type missing here
// would shift the ordinals of the internal lines after it.
bool IsInternalLine(int type) {
    return type == kTypeStage || type == kTypeMaterial || type == kTypeJoint || type == kTypeStructuralInterface;
}

// Copies the points into the vector type that the mesh calls take.
std::vector<DPoint> MeshPoints(const CQuarvelMeshablePoly& boundary, bool with_discretization) {
    CPointList points;
    boundary.GetMeshPoints(with_discretization, points);
    return std::vector<DPoint>(points.begin(), points.end());
}

}  // namespace

CBoundaryList::CBoundaryList() = default;

CBoundaryList::~CBoundaryList() { CBoundaryList::Clear(); }

// Built once, on the first call, and used for both reading and writing, so a changed keyword also
// changes which existing files can be read.
const GKT_NameCodeTable& CBoundaryList::Keywords() {
    static const GKT_NameCodeTable table = [] {
        GKT_NameCodeTable t;
        t.add(kTypeExternal, "external");
        t.add(kTypeExcavation, "excavation");
        t.add(kTypeMaterial, "material");
        t.add(kTypeStage, "stage");
        t.add(kTypeJoint, "joint");
        t.add(kTypeStructuralInterface, "pile_geotextile");
        return t;
    }();
    return table;
}

// Gives null for an unknown type code, which TransferKeyed turns into a read error.
std::unique_ptr<CQuarvelMeshablePoly> CBoundaryList::CreateBoundary(int type_code) {
    switch (type_code) {
    case kTypeExternal: return std::make_unique<CBound_External>();
    case kTypeExcavation: return std::make_unique<CBound_Excavation>();
    case kTypeMaterial: return std::make_unique<CBound_Material>();
    case kTypeStage: return std::make_unique<CBound_Stage>();
    case kTypeJoint: return std::make_unique<CBound_Joint>();
    case kTypeStructuralInterface: return std::make_unique<CEnt_StructuralInterface>();
    default: return nullptr;
    }
}

// Also puts the stage count back to 1, its value for a list without boundaries.
void CBoundaryList::Clear() {
    stage_count_ = 1;
    mesh_ordinals_.clear();
    CModelEntityList::Clear();
}

// The type keyword comes first in each block because the reader must know the class before it can
// create the object. On reading, make consumes the keyword; on writing, transfer puts it out. Both
// then continue with the boundary's own fields.
bool CBoundaryList::TransferKeyed(GKT_FileSection& section, std::string* error_text) {
    const auto make = [](GKT_FileSection& sub) -> std::unique_ptr<CEntity> {
        std::string keyword;
        sub.exchange_quoted_string("type", keyword, true);
        int code = 0;
        std::unique_ptr<CQuarvelMeshablePoly> boundary =
            Keywords().code_of(keyword, true, code) ? CreateBoundary(code) : nullptr;
        if (!boundary) sub.throw_error("Cannot create boundary of type \"" + keyword + "\"");
        return boundary;
    };
    const auto transfer = [](CEntity& e, GKT_FileSection& sub) {
        auto& boundary = static_cast<CQuarvelMeshablePoly&>(e);
        // Skipped on reading, where make has already taken the keyword from this block.
        if (!sub.is_reading()) {
            std::string keyword = Keywords().name_of(boundary.get_type_code());
            sub.exchange_quoted_string("type", keyword, true);
        }
        boundary.TransferKeyed(sub);
    };
    // The transfer can replace the entities with as many others, which the size test in
    // MeshOrdinals would not notice.
    mesh_ordinals_.clear();
    return TransferBlock(section, {"num boundaries", "boundary %d"}, make, transfer, error_text);
}

void CBoundaryList::CollectFromEntityManager(GKT_EntityManager& manager) {
    mesh_ordinals_.clear();
    CollectFromSlot(manager, kSlotAllBoundaries);
}

// Numbers the boundaries from 0 within each kind, in list order, before handing them over. Joints
// and structural interfaces share one counter: joint, stage, interface, joint gives the joints and
// the interface 0, 1 and 2, and the stage 0.
void CBoundaryList::MoveToEntityManager(GKT_EntityManager& manager) {
    int external = 0, excavation = 0, stage = 0, material = 0, joint = 0;
    for (CEntity* e : entities_) {
        switch (e->get_type_code()) {
        case kTypeExternal: static_cast<CBound_External*>(e)->SetNumber(external++); break;
        case kTypeExcavation: static_cast<CBound_Excavation*>(e)->SetNumber(excavation++); break;
        case kTypeStage: static_cast<CBound_Stage*>(e)->SetNumber(stage++); break;
        case kTypeMaterial: static_cast<CBound_Material*>(e)->SetNumber(material++); break;
        case kTypeJoint:
        case kTypeStructuralInterface: static_cast<CBound_Joint*>(e)->SetNumber(joint++); break;
        default: break;
        }
    }
    mesh_ordinals_.clear();
    CModelEntityList::MoveToEntityManager(manager);
}

// Null when there is no entity at the index or it is not a meshable boundary.
CQuarvelMeshablePoly* CBoundaryList::GetBoundary(int index) const {
    return dynamic_cast<CQuarvelMeshablePoly*>(GetEntity(index));
}

int CBoundaryList::GetModelBoundaryType(int index) const {
    const CEntity* e = GetEntity(index);
    switch (e ? e->get_type_code() : 0) {
    case kTypeExternal: return kReaderExternal;
    case kTypeExcavation: return kReaderExcavation;
    case kTypeMaterial: return kReaderMaterial;
    case kTypeStage: return kReaderStage;
    case kTypeJoint:
    case kTypeStructuralInterface: return kReaderJoint;
    default: return kReaderNone;
    }
}

// Empties the caller's list first, so an index without a boundary gives 0 and no points left from
// an earlier call.
int CBoundaryList::GetMeshPoints(int index, CPointList& points) const {
    points.remove_all();
    if (const CQuarvelMeshablePoly* b = GetBoundary(index)) b->GetMeshPoints(true, points);
    return int(points.get_count());
}

// Builds the whole point list just to count it, so a caller that also needs the points should call
// GetMeshPoints once and use its result.
int CBoundaryList::GetMeshPointCount(int index) const {
    CPointList points;
    return GetMeshPoints(index, points);
}

int CBoundaryList::GetJointEndCondition(int index) const {
    const CEntity* e = GetEntity(index);
    if (!e || e->get_type_code() != kTypeJoint) return 0;
    return static_cast<const CBound_Joint*>(e)->GetEndCondition();
}

// Gives -1 for anything but a plain joint, structural interfaces included. For a joint, the id is
// the one stored by AddToMesh.
int CBoundaryList::GetJointMeshId(int index) const {
    const CEntity* e = GetEntity(index);
    if (!e || e->get_type_code() != kTypeJoint) return -1;
    return static_cast<const CBound_Joint*>(e)->GetMeshJointId();
}

// Material, stage, joint and interface lines all go into the mesh's one sequence of internal
// boundaries, in list order, and excavations into their own. MeshOrdinals repeats this count, so a
// change to the branches here needs the same change there.
void CBoundaryList::AddToMesh(QXMesh& mesh, bool with_discretization) {
    for (CEntity* e : entities_) {
        const int type = e->get_type_code();
        auto* boundary = dynamic_cast<CQuarvelMeshablePoly*>(e);
        if (!boundary) continue;
        if (type == kTypeExcavation) {
            mesh.AddExcavationBoundaryPoints(MeshPoints(*boundary, with_discretization));
        } else if (type == kTypeExternal) {
            mesh.SetExternalBoundaryPoints(MeshPoints(*boundary, with_discretization), false);
        } else if (type == kTypeStage || type == kTypeMaterial) {
            mesh.AddInternalBoundaryPoints(MeshPoints(*boundary, with_discretization),
                                           type == kTypeStage ? kLineStage : kLineMaterial);
        } else if (type == kTypeJoint || type == kTypeStructuralInterface) {
            auto* joint = static_cast<CBound_Joint*>(e);
            // The returned index is kept on the joint, since later calls such as
            // ApplyJointInstallStagesToMesh address its elements by it.
            const int index = mesh.AddInternalBoundaryPoints(MeshPoints(*boundary, with_discretization),
                                                             JointLineKind(joint->GetEndCondition()));
            if (type == kTypeStructuralInterface) mesh.SetJointBoundaryFlag(index, 1);
            joint->SetMeshJointId(index);
        }
    }
}

// Gives for each entity the number of earlier ones in its mesh sequence. External, material,
// excavation, joint, excavation gives 0, 0, 0, 1, 1; the external's entry is not used. The result
// is cached and only its size is compared with the list, so code that swaps or reorders entities
// without changing their number must clear mesh_ordinals_.
const std::vector<int>& CBoundaryList::MeshOrdinals() const {
    if (mesh_ordinals_.size() == entities_.size()) return mesh_ordinals_;
    mesh_ordinals_.clear();
    mesh_ordinals_.reserve(entities_.size());
    int excavations = 0, internals = 0;
    for (const CEntity* e : entities_) {
        const int type = e->get_type_code();
        // Stored before the counters move on, so that the first of each sequence gets 0.
        mesh_ordinals_.push_back(type == kTypeExcavation ? excavations : internals);
        if (type == kTypeExcavation) ++excavations;
        if (IsInternalLine(type)) ++internals;
    }
    return mesh_ordinals_;
}

// Holds only for a mesh filled by AddToMesh from this list in its present order. Returns 0 with
// nodes empty when there is no entity at the index or its type has no place in the mesh.
int CBoundaryList::GetMeshNodesOfBoundary(const QXMesh& mesh, int index, std::vector<int>& nodes) const {
    nodes.clear();
    const CEntity* target = GetEntity(index);
    if (!target) return 0;
    // Excavations are the mesh's excavations and the internal lines its
    // internal boundaries, each counted in list order.
    const int ordinal = MeshOrdinals()[std::size_t(index)];
    const int type = target->get_type_code();
    if (type == kTypeExcavation) return mesh.GetExcavationBoundaryNodes(ordinal, nodes);
    // The mesh has a single external boundary, so no ordinal is needed.
    if (type == kTypeExternal) return mesh.GetExternalBoundaryNodes(nodes);
    if (IsInternalLine(type)) return mesh.GetInternalBoundaryNodes(ordinal, nodes);
    return 0;
}
