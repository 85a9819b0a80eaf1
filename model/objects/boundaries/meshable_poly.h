#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "framework/core/cobject.h"
#include "framework/core/dpoint.h"
#include "framework/core/point_list.h"
#include "framework/entities/poly_line.h"
#include "mesh/generator/staged_values.h"

class CBoundarySegmentIndex;
class CMeshLinerElement;
class GKT_EntityManager;
class GKT_FileSection;
class QXMesh;

// The distributed-load data of one boundary segment (one per segment in the
// traction channel). Magnitudes are per stage, at the segment's start and end.
class CSegVertData_Traction : public GKT_CObject {
    PLAT_DECLARE_DYNCREATE(CSegVertData_Traction, GKT_CObject)

public:
    CSegVertData_Traction();

    // Copies everything but the same-direction flag, which says how this
    // segment runs against the group and so belongs to the target.
    void copy_from(const GKT_CObject* source) override;
    // For the segment seen the other way round: start and end values (raw
    // ones too) change places and the same-direction flag is inverted.
    void SwapEnds();

    std::uint8_t exists = 0;
    DPoint direction{0.0, 0.0};
    std::int32_t group_id = -1;
    std::int32_t index_in_group = -1;
    std::uint8_t same_direction = 1;
    CStagedValues<double> start_values;
    CStagedValues<double> end_values;
    // Before negative values are clipped to 0.
    CStagedValues<double> raw_start_values;
    CStagedValues<double> raw_end_values;
};

// The base of every model boundary and of the traction group's segment line: a
// polyline that keeps per segment the discretization points (channel 0) and the
// distributed-load data (channel 1). Segment i ends at vertex i; segment 0 is
// the closing segment and exists only when closed. Discretization points of a
// segment run from its start vertex towards its end vertex.
class CQuarvelMeshablePoly : public CPolyLine {
    PLAT_DECLARE_DYNCREATE(CQuarvelMeshablePoly, CPolyLine)

public:
    enum : int { kDiscretizationChannel = 0, kTractionChannel = 1 };
    enum : int { kDiscretizationChannelKind = 9, kTractionChannelKind = 10 };
    // Picked-value codes that mean nothing is picked.
    enum : int { kNothingPicked = -1, kNothingPicked2 = -2 };

    CQuarvelMeshablePoly();
    ~CQuarvelMeshablePoly() override;

    // Operations the meshable base adds, in declaration order.

    // The "segment vertex data" sub-section; subclasses append their own
    // sub-sections after calling this one.
    virtual void TransferSegmentData(GKT_FileSection& section);
    // The subclass's own keyed values, before the vertices; none here.
    virtual void TransferOwnValues(GKT_FileSection& section);

    // CEntity and CPolyLine operations.

    bool add_to_extents(GKT_ExtentsQuery& query) const override;
    void draw(plat::Dc& dc, GKT_ViewMapper* mapper) override;
    void get_data_tip_text(const DPoint& point, int option, GKT_ViewMapper* mapper, std::string& text) const override;
    bool pick_vertex_data(const plat::Rect& pick_box, GKT_ViewMapper* mapper) override;
    bool apply_vertex_data(int mode, int operation, const DPoint& point, GKT_ViewMapper* mapper) override;
    void commit_vertex_data() override;
    bool intersects_window(double top, double left, double bottom, double right, GKT_ViewMapper* mapper,
                           plat::Wnd* window) const override;
    void copy_from(const CEntity* source) override;
    void set_segment_points(int segment, const CPointList& points) override;
    void copy_segment_points(int segment, CPointList& points) const override;
    const CPointList& get_segment_points(int segment) const override;
    void data_on_insert(int vertex) override;
    void data_on_reverse(int channel) override;
    bool create_vertex_data(int channel, int vertex, CVertexDataItem& item) override;

    // Segment data.

    // 1..last on an open line, 0..last on a closed one.
    bool IsValidSegment(int segment) const;
    // The first and last segment of the line: 1 or 0, and the last index.
    int FirstSegment() const { return is_closed() ? 0 : 1; }
    // Null for an invalid segment.
    CSegVertData_Traction* GetSegmentTraction(int segment);
    const CSegVertData_Traction* GetSegmentTraction(int segment) const;
    bool HasTraction(int segment) const;
    // Default load data on every segment; the same-direction flags stay.
    void ClearTractions();
    // Raises max to every absolute start and end value of every loaded
    // segment and stage (raw values aside); true when any segment is loaded.
    bool GetMaxTractionMagnitude(double& max) const;
    // Whether any segment has discretization points.
    bool HasDiscretization() const;
    // Empties the discretization points of every segment.
    void ClearDiscretization();
    // A segment's start and end points (previous vertex, vertex).
    DPoint SegmentStart(int segment) const;
    DPoint SegmentEnd(int segment) const { return get_vertex_point(segment); }

    bool GetShowTractions() const { return show_tractions_ != 0; }
    void SetShowTractions(bool on) { show_tractions_ = on ? 1 : 0; }
    bool GetOutline() const { return outline_ != 0; }
    // 0 keeps the line out of the extents and of window tests and undrawn.
    void SetOutline(bool on) { outline_ = on ? 1 : 0; }
    int GetPickedValue() const { return picked_value_; }
    int GetPickedSegment() const { return picked_segment_; }

    // The keyed form of the whole boundary inside the caller's section: own
    // values, "vertices", then "segment vertex data". Reading raises
    // GKT_FileSectionException on a missing or unreadable required value and
    // then leaves the boundary as it was.
    void TransferKeyed(GKT_FileSection& section);

    // The mesher's points: the vertices, or with discretization, per vertex i
    // the points of segment i and then vertex i (a closed line therefore
    // begins with its closing segment's points).
    void GetMeshPoints(bool with_discretization, CPointList& points) const;

    // The segments of the other boundaries (filter slot 3) that join the same
    // two points as segment s, one per boundary in the slot's order (the first
    // such segment of each). The index form serves callers that ask for many
    // segments; it must have been built from the same manager since its last
    // change. True when any was found.
    bool FindCoincidentSegments(GKT_EntityManager& manager, int segment, std::vector<CQuarvelMeshablePoly*>& entities,
                                std::vector<int>& segments) const;
    bool FindCoincidentSegments(const CBoundarySegmentIndex& index, int segment,
                                std::vector<CQuarvelMeshablePoly*>& entities, std::vector<int>& segments) const;
    // Copies channel item s (only the traction channel can be copied) onto
    // every coincident segment, turned round for one that runs the other way;
    // mode 0 clears, 1 sets, 2 keeps that segment's mark. False when none was
    // found, for another channel or another mode.
    bool CopyTractionToCoincidentSegments(GKT_EntityManager& manager, int segment, int channel, int mode);
    // The same over an index built from the boundaries since their last change.
    bool CopyTractionToCoincidentSegments(const CBoundarySegmentIndex& index, int segment, int channel, int mode);
    // Every segment of the slot's entities (this one included) that starts
    // or, failing that, ends at vertex v.
    void FindCoincidentVertices(int vertex, GKT_EntityManager& manager, int slot, std::vector<CEntity*>& entities,
                                std::vector<int>& segments) const;
    // The mesh nodes at the segment's start vertex and at its first
    // discretization point (its end vertex when it has none).
    bool GetSegmentEndNodes(int segment, QXMesh* mesh, int& first, int& second) const;
    // The liner on the first mesh edge of the first marked segment (only
    // that segment is looked at), copied into liner; false without a mesh, a
    // marked segment, its edge or a liner on it.
    bool FindLinerElementOnSegment(CMeshLinerElement& liner, QXMesh* stage_mesh) const;

protected:
    // The traction symbols of the loaded segments; mode 0 draws, 1 bounds,
    // 2 picks, 3 applies.
    struct TractionQuery {
        GKT_ViewMapper* mapper = nullptr;
        int mode = 0;
        int operation = kOpSet;
        plat::Rect bounds{2147483647, 2147483647, -2147483647, -2147483647};
        int value = 1;
        // Device pixels that a pick or an apply must meet.
        plat::Rect hit_box{0, 0, 0, 0};
    };
    bool TractionSymbolPass(plat::Dc* dc, TractionQuery& query);
    bool DrawTractions(plat::Dc& dc, GKT_ViewMapper* mapper);

private:
    std::int32_t picked_value_ = kNothingPicked;
    std::int32_t picked_segment_ = -1;
    std::uint8_t outline_ = 1;
    std::uint8_t show_tractions_ = 0;
};
