#pragma once

class CProjectSettings;
class GKT_EntityManager;
class QXMesh;

// Installs the joint elements of every joint and structural interface at the
// boundary's install stage, from the last boundary to the first, so that the
// first in the manager's order wins where two share a segment. A stage that
// is negative or not below the project's stage count (one stage without
// settings) becomes 0. The per-stage nodes are recomputed once at the end.
// Nothing without a mesh.
void ApplyJointInstallStagesToMesh(GKT_EntityManager& manager, const CProjectSettings* settings, QXMesh* mesh);

// Rebuilds the stage tables of every joint and structural interface, in the
// manager's order, from the material mesh. Nothing without a mesh.
void UpdateJointStagePresence(GKT_EntityManager& manager, QXMesh* material_mesh, bool plain_vertices);

// Tells the mesh, per joint segment, the first stage from the install stage
// on in which the segment is inactive, from that stage on its joint elements
// are removed. The joints go from the last to the first into one batch; the
// mesh then recomputes its per-stage nodes once, whether or not one changed.
void RegisterJointStagesInMesh(GKT_EntityManager& manager, QXMesh* mesh);
