#pragma once

#include "framework/core/dpoint.h"

class CDistributedLoad;
class CProjectSettings;
class GKT_EntityManager;
class QXMesh;

// The ways of making traction groups besides tracking, the refit of every
// group after an edit, and the queries over all groups. Every group made
// here gets a new id and is added to the manager (views not told); with a
// mesh its load goes onto the mesh edges.

// One group per marked segment of the slot's boundaries (segment 0 only on
// closed ones); a marked segment that lies on one loaded in the same call
// gets none. On an excavation a normal or angle-to-boundary load is flipped
// for its groups; the caller's load stays as it is. Answers the groups made.
int AddUniformLoadToMarkedSegments(const CDistributedLoad& load, GKT_EntityManager& manager, int slot,
                                   CProjectSettings& settings, QXMesh* mesh);
// The same for a ponded-water load, never flipped.
int AddPondedWaterLoadToMarkedSegments(const CDistributedLoad& load, GKT_EntityManager& manager, int slot,
                                       CProjectSettings& settings, QXMesh* mesh);

// A load from the first point to the second along boundary segments (filter
// slot 4) at an angle from horizontal (degrees), varying linearly from the
// first magnitude to the second. False, nothing made, when the line between
// the points leaves the boundaries.
bool AddLoadBetweenPoints(const DPoint& first, const DPoint& second, double angle, double magnitude_at_second,
                          double magnitude_at_first, CProjectSettings& settings, GKT_EntityManager& manager,
                          QXMesh* mesh);
// A uniform load normal to the boundary between the points; false likewise.
bool AddImportedUniformLoad(const DPoint& first, const DPoint& second, double magnitude, CProjectSettings& settings,
                            GKT_EntityManager& manager, QXMesh* mesh);

// After an edit of the boundaries or the mesh: every group (filter slot 8),
// from the last to the first, rebuilt from its boundary links; a group whose
// path is gone or whose load is zero in every stage is deleted (views not
// told; its table entry stays). Answers the number deleted.
int UpdateTractionGroups(CProjectSettings& settings, GKT_EntityManager& manager, QXMesh* mesh);

bool HasTractionGroups(GKT_EntityManager& manager);
// max: the largest start or end value of any group in any stage, or the
// negative largest double; true when any group carries a load.
bool GetMaxTractionGroupMagnitude(GKT_EntityManager& manager, double& max);

// Distributed loads of old model files, which kept them only on the mesh:
// one traction group per segment of the external, excavation, material and
// stage boundaries whose first mesh edge carries a load (a segment lying on
// one loaded this way gets none). A load of stage 0 alone keeps its vector
// unstaged; any other becomes the first loaded stage's vector with stage
// factors. Nothing without a mesh; answers the groups made.
int RecreateTractionGroupsFromMesh(GKT_EntityManager& manager, CProjectSettings& settings, QXMesh* mesh);
