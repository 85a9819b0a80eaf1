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
