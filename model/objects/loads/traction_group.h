#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "framework/core/dpoint.h"
#include "model/objects/boundaries/meshable_poly.h"
#include "model/objects/settings/project_settings.h"
#include "model/objects/boundaries/segment_tracker.h"

class CTractionBoundaryLookup;
class GKT_EntityManager;
class GKT_Event;
class GKT_FileSection;
class GKT_ViewMapper;
class QXMesh;

// One distributed load on a run of boundary segments, its path. The group
// keeps the path as a polyline of boundary vertices in the direction of the
// load, the load itself in the project settings' table under its group id,
// and its own polyline: the path with every discretization point of its
// segments, one segment per boundary element, whose traction data hold the
// staged magnitudes and directions. It links the boundary segments of its
// path to itself (group id, position on the path, direction), so that it
// finds its path again after the boundaries are edited, and writes the load
// onto the mesh edges of the path.
//
// Its own polyline is never drawn, only its load symbols; neither the path
// nor that polyline is saved: both are rebuilt from the boundary links.
class CQuarvel_TractionGroup : public CQuarvelMeshablePoly {
    // The run-time class names CEntity as its base.
    PLAT_DECLARE_DYNCREATE(CQuarvel_TractionGroup, CEntity)

public:
    enum : int { kDrawOrder = 2015, kExtentsClass = 53 };

    // The view's triangular-load mode: tracking from StartTracking to a
    // successful FinishTracking or an Escape.
    enum class State : int { idle = 0, start_vertex = 1, end_vertex = 2 };

    CQuarvel_TractionGroup();
    ~CQuarvel_TractionGroup() override;

    std::string get_type_name(bool plural) const override;
    void draw(plat::Dc& dc, GKT_ViewMapper* mapper) override;
    // "Distributed Load" or "Ponded Water Load", and in the data-tip mode
    // "Max" the load's description at the view's stage; the text is left as
    // it was when the settings or the load cannot be found.
    void get_data_tip_text(const DPoint& point, int option, GKT_ViewMapper* mapper, std::string& text) const override;
    bool query_capability(const CEntityCapabilityRequest* request, GKT_ViewMapper* mapper,
                          int capability_id) const override;
    // A hit on one of the group's load symbols marks or unmarks the whole
    // group (all its segments and its selection).
    bool apply_vertex_data(int mode, int operation, const DPoint& point, GKT_ViewMapper* mapper) override;
    void copy_from(const CEntity* source) override;

    // The load.

    // Gives the group the smallest positive id not yet in the table and
    // stores a copy of the load under it. lowest_free: an id below which
    // every positive id is taken (a caller making many groups passes the
    // last id + 1).
    void SetLoad(CProjectSettings& settings, const CDistributedLoad& load, int lowest_free = 1);
    int GetGroupId() const { return group_id_; }
    int GetSegmentCount() const { return segment_count_; }
    // Inverts the flip flag of the group's entry when its type has one
    // (normal, vertical, horizontal, angle to boundary); false otherwise.
    bool ToggleFlip(CProjectSettings& settings) const;

    // The path.

    const CQuarvelMeshablePoly& GetPath() const;
    // The path's vertices in the direction of the load; the segment count
    // follows.
    void SetPath(const CPointList& points);

    // Tracking with the mouse.

    // Empties the group and takes the start vertex from the vertex selection
    // of the slot's boundaries; true when it is known.
    bool StartTracking(GKT_EntityManager& manager, int slot);
    // The preview: the path to the snapped end (point: the mouse in world
    // units, on true the snapped end) with its magnitudes; the view's
    // largest load magnitude is raised to the path's. The table keeps the
    // load as it was. False, the path empty, without a stretch.
    bool OnMouseMove(DPoint& point, CProjectSettings& settings, GKT_ViewMapper* mapper);
    // Takes the tracked path (with its flip changes in the table), builds
    // the group's polyline and links the boundary segments; with a mesh the
    // load goes onto its edges. False, nothing changed, without a stretch.
    bool FinishTracking(CProjectSettings& settings, GKT_EntityManager& manager, QXMesh* mesh);
    // Tracking ends without a path.
    void CancelTracking();
    bool IsTracking() const { return tracking_ != 0; }
    const CEnt_SegmentTracker& GetTracker() const { return tracker_; }
    State GetState() const;

    // The view's triangular-load mode once the group, with its load, is in
    // the manager and StartTracking has been called: true when the event
    // was the tool's. A click picks the start vertex, then places the load
    // (result GKT_RESULT_COMPLETED: the view commits under GetActionName);
    // Escape ends tracking with GKT_RESULT_CANCELLED, and the view then
    // removes the group from the manager.
    bool HandleEvent(GKT_Event& event, GKT_EntityManager& manager, QXMesh* mesh);
    static const char* GetActionName() { return "Add Triangular Load"; }

    // The group's polyline, its loads and the boundary links.

    // Rebuilds the group's polyline and its magnitudes from the path; the
    // load symbols are shown when a mesh was given.
    void ApplyToSegments(CProjectSettings& settings, GKT_EntityManager& manager, QXMesh* mesh);
    void ApplyToSegments(CProjectSettings& settings, CTractionBoundaryLookup& lookup, QXMesh* mesh);
    // Links the boundary segments along the path to the group; with a mesh
    // writes the load onto the mesh edges.
    void AssignToBoundarySegments(const CProjectSettings& settings, GKT_EntityManager& manager, QXMesh* mesh);
    void AssignToBoundarySegments(const CProjectSettings& settings, CTractionBoundaryLookup& lookup, QXMesh* mesh);
    // After the load was edited: new magnitudes, links and mesh loads.
    void Reapply(CProjectSettings& settings, GKT_EntityManager& manager, QXMesh* mesh);
    // Unlinks the group's boundary segments (filter slot 4); with a mesh
    // their edge loads are removed.
    void ClearFromBoundaries(GKT_EntityManager& manager, QXMesh* mesh);
    void ClearFromBoundaries(CTractionBoundaryLookup& lookup, QXMesh* mesh);
    // Segment links 1 .. n - 1: exists, position i - 1 and the group id.
    static void SetGroupOnSegments(CQuarvelMeshablePoly& polyline, int group_id);
    // The staged magnitudes and directions of the polyline's segments from
    // the group's load (the default load when the table has none).
    void ComputeMagnitudes(const CProjectSettings& settings, CQuarvelMeshablePoly& polyline, QXMesh* mesh) const;
    // Writes segment i's load onto the mesh edges between its end points
    // (after removing theirs); nothing when a node is missing.
    static void ApplySegmentLoadToMesh(QXMesh& mesh, CQuarvelMeshablePoly& polyline, int segment, int stage_count,
                                       bool water);
    // Whether any segment has a start or end value other than 0 in a stage
    // below the count.
    bool HasNonZeroLoad(int stage_count) const;
    // Attached-data index 1 on vertices 1 .. n - 1: the view's load selection.
    void MarkAllSegments();

    // Refit after an edit (for UpdateTractionGroups).

    // Rebuilds the path from the boundary links and the group from the path;
    // a group whose path is gone or whose load is zero in every stage is
    // unlinked (its mesh loads removed) and the answer is false.
    bool Refit(CProjectSettings& settings, GKT_EntityManager& manager, QXMesh* mesh);
    bool Refit(CProjectSettings& settings, CTractionBoundaryLookup& lookup, QXMesh* mesh);
    // The path from the links of the boundary segments (filter slot 4).
    bool RebuildPathFromBoundaries(GKT_EntityManager& manager);
    bool RebuildPathFromBoundaries(const CTractionBoundaryLookup& lookup);
    // Puts the pieces of one split path position into one chain, each in
    // chain direction; false when they are no single chain.
    static bool ChainPieces(std::vector<DPoint>& starts, std::vector<DPoint>& ends);

    // Groups the placement tools, the importers and the old-file reader create.

    // A new group's start: the load under a new id (lowest_free as for
    // SetLoad), the path, the group's polyline and the boundary links, and
    // with a mesh the load on its edges.
    void PlaceLoad(const CDistributedLoad& load, const CPointList& path, CProjectSettings& settings,
                   CTractionBoundaryLookup& lookup, QXMesh* mesh, int lowest_free = 1);

    // A ponded-water load between two points with a total head, the path
    // taking a vertex wherever it crosses the external boundary.
    void SetImportedLoad(const DPoint& first, const DPoint& second, double total_head, CProjectSettings& settings,
                         GKT_EntityManager& manager, QXMesh* mesh);
    // A load found on the mesh edges between two boundary points: at the
    // angle (degrees) with the magnitude, staged by the factors when any.
    void SetFromMeshEdgeLoad(const DPoint& first, const DPoint& second, double angle, double magnitude,
                             const std::vector<double>& stage_factors, CProjectSettings& settings,
                             GKT_EntityManager& manager, QXMesh* mesh);

    // The keyed record: "group id", "num segments" and the "settings"
    // sub-section with the load. Writing takes the load from the table (the
    // default load when it has none); reading refuses a group id or a
    // segment count below 1 and stores the load read under the id, replacing
    // an entry. A refused record changes neither the group nor the table.
    void TransferKeyed(GKT_FileSection& section, CDistributedLoadTable& table, int stage_count);

private:
    class Path;

    bool BuildPathFromTracker(CProjectSettings& settings, bool& flipped);
    // Empties the path; the segment count stays.
    void ClearPath();
    void BuildFromPath(const CTractionBoundaryLookup& lookup);
    // t(0) = 0, t(last) = 1 and for every inner vertex the length along the
    // path up to it over the whole length (0 on a path without length).
    static std::vector<double> ComputePathFractions(const CPointList& v);
    void ComputeLoadMagnitudes(const CDistributedLoad& load, bool staged, CQuarvelMeshablePoly& polyline) const;
    void ComputeWaterMagnitudes(const CDistributedLoad& load, bool staged, double unit_weight, int stage_count,
                                CQuarvelMeshablePoly& polyline, QXMesh* mesh) const;

    CEnt_SegmentTracker tracker_;
    std::int32_t group_id_ = -1;
    std::int32_t segment_count_ = 0;
    std::uint8_t tracking_ = 0;
    std::unique_ptr<Path> path_;
};
