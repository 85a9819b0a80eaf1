#pragma once

#include <memory>
#include <string>
#include <vector>

#include "mesh/generator/element_triangle.h"

class CEntity;
class CProjectSettings;
class GKT_EntityManager;
class QXMesh;

// Owned copies of the boundaries, bolts, piezometric lines and discharge
// sections, taken before a command changes them.
using CBoundarySnapshot = std::vector<std::unique_ptr<CEntity>>;

// The model's filter slots 1 to 8.
void SetUpModelFilterSlots(GKT_EntityManager& manager);

// The line kind under which the mesher gets an internal boundary: stage 4,
// material 3, joints and structural interfaces by end condition (0 -> 2,
// 1 -> 7, 2 -> 8, 3 -> 9, any other -> 3); every internal line 3 without
// discretization. -1 for an entity that is no internal boundary.
int InternalLineKind(const CEntity& entity, bool with_discretization);

// Copies of every entity of the snapshot kinds, in the manager's order.
void SnapshotBoundaries(GKT_EntityManager& manager, CBoundarySnapshot& snapshot);
// With restore, the entities of the snapshot kinds are replaced by the
// copies (views not told): an empty snapshot leaves none. The snapshot is
// empty after.
void RestoreBoundaries(GKT_EntityManager& manager, CBoundarySnapshot& snapshot, bool restore);

// Repairs the boundaries' geometry: closed boundaries counter-clockwise,
// repeated vertices removed, internal lines outside the external boundary
// deleted, with the intersection flag crossings made vertices and shared
// segments resolved, and internal lines cut to the external boundary. The
// custom divisions of a discretized model are kept. When a rule fails every
// entity of the snapshot kinds is put back as it was and the answer is false
// with the rule's message (which may be empty).
bool ValidateBoundaries(GKT_EntityManager& manager, CProjectSettings* settings, bool intersection,
                        std::string& message);

// Hands the boundaries to the mesh: excavations, then the external boundary
// (the last in the manager's order), then the internal lines with their line
// kinds. With discretization each joint remembers its internal boundary.
void AddBoundariesToMesh(GKT_EntityManager& manager, QXMesh& mesh, bool with_discretization);

// The material-region mesh: the boundaries' plain vertices meshed without
// interior nodes into the mesh the caller passes (emptied first). False with
// the generator's reason in error.
bool BuildBoundaryMesh(GKT_EntityManager& manager, QXMesh& mesh, std::string& error);

// The material mesh's side of the per-stage material transfer: it takes the
// materials of a triangle copy of another mesh region by region.
class CMaterialTriangleTarget {
public:
    virtual ~CMaterialTriangleTarget() = default;
    virtual void CopyMaterialsFromTriangles(const std::vector<CElementTriangle>& triangles) = 0;
};

// Gives the material mesh the per-stage materials read with the model (the
// triangle array of the file, empty when it had none), else those of the
// mesh's triangles for the project's stage count. False when there was
// neither an array nor a mesh.
bool TransferMaterialsToMaterialMesh(const std::vector<CElementTriangle>& read_triangles,
                                     CMaterialTriangleTarget& material_mesh, const QXMesh* mesh,
                                     const CProjectSettings& settings);
