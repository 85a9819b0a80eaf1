#pragma once

#include <memory>
#include <string>
#include <vector>

#include "framework/core/name_code_table.h"
#include "model/objects/lists/model_entity_lists.h"

class CPointList;
class CQuarvelMeshablePoly;
class QXMesh;

// The model's boundaries in the "v6 geometry" block: "num boundaries" and
// "boundary %d", each sub-section the boundary's "type" keyword and then its
// keyed record. The list also hands its boundaries to a mesh in list order
// and answers the model reader's questions about them by index.
class CBoundaryList : public CModelEntityList {
public:
    // The kinds the model reader gives its boundary rows.
    enum : int {
        kReaderNone = -1,
        kReaderExternal = 0,
        kReaderExcavation = 1,
        kReaderJoint = 2,
        kReaderMaterial = 3,
        kReaderStage = 4,
    };

    CBoundaryList();
    ~CBoundaryList() override;

    // The stage count the writer and reader set; 1 after Clear.
    void SetStageCount(int count) { stage_count_ = count; }
    int GetStageCount() const { return stage_count_; }

    void Clear() override;
    bool TransferKeyed(GKT_FileSection& section, std::string* error_text = nullptr) override;
    // Appends the boundaries of filter slot 3, in the slot's order.
    void CollectFromEntityManager(GKT_EntityManager& manager);
    // Numbers the boundaries in list order, separately per kind (joints and
    // structural interfaces together), then moves them into the manager.
    void MoveToEntityManager(GKT_EntityManager& manager) override;

    // A default boundary of the type, null for a type without a keyword.
    static std::unique_ptr<CQuarvelMeshablePoly> CreateBoundary(int type_code);
    // "external", "excavation", "material", "stage", "joint" and
    // "pile_geotextile" for the types 1003, 1002, 1005, 1004, 1007, 1006.
    static const GKT_NameCodeTable& Keywords();

    // Index queries; an index outside the list answers nothing (kReaderNone,
    // 0 points, null).
    CQuarvelMeshablePoly* GetBoundary(int index) const;
    int GetModelBoundaryType(int index) const;
    // The boundary's mesher points with its discretization.
    int GetMeshPointCount(int index) const;
    int GetMeshPoints(int index, CPointList& points) const;
    // A joint's (1007) end condition, 0 for every other boundary.
    int GetJointEndCondition(int index) const;
    // A joint's (1007) mesh joint id, -1 for every other boundary.
    int GetJointMeshId(int index) const;

    // Hands the boundaries to the mesh in list order: excavations,
    // the external boundary (unrestrained), and internal lines of kind 4
    // (stage), 3 (material) or 2, 7, 8, 9 by a joint's end condition (7 for
    // any other); each joint and interface keeps its internal boundary as
    // its mesh joint id, and an interface's is flagged.
    void AddToMesh(QXMesh& mesh, bool with_discretization);
    // The mesh nodes of the boundary at the index, as AddToMesh handed it to
    // the mesh; answers their count.
    int GetMeshNodesOfBoundary(const QXMesh& mesh, int index, std::vector<int>& nodes) const;

private:
    // Per boundary its place among the mesh's excavations or internal lines,
    // made on first use after the list changed.
    const std::vector<int>& MeshOrdinals() const;

    int stage_count_ = 1;
    mutable std::vector<int> mesh_ordinals_;
};
