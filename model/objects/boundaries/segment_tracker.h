#pragma once

#include <cstdint>
#include <vector>

#include "framework/core/dpoint.h"
#include "framework/entities/entity.h"

class CPolyLine;
class GKT_EntityManager;
class GKT_ViewMapper;

// Lets the user pick a stretch of an existing boundary with the mouse: a
// start vertex from the vertex selection, then the mouse along a boundary
// through it. The tracker snaps the end onto that boundary and keeps the
// vertices covered between start and end. Tools embed one, forward their
// mouse to it and read the stretch as a polyline; it changes the boundaries
// only by clearing the vertex selection it consumed.
//
// A boundary whose first and last vertices coincide counts as closed, its
// last vertex the same as vertex 0. Points coincide by DPoint::is_equal.
// Nearness to the mouse is the mapper's 12-pixel test.
class CEnt_SegmentTracker : public CEntity {
    PLAT_DECLARE_DYNCREATE(CEnt_SegmentTracker, CEntity)

public:
    enum : int { kDrawOrder = 2016 };

    // Where the user is: no start yet; a start with its candidate
    // boundaries; following a chosen boundary.
    enum class State : int { no_start = 0, start_set = 1, following = 2 };

    // A boundary through the start (not owned) and its vertex there.
    struct Candidate {
        CPolyLine* boundary = nullptr;
        int vertex = -1;
    };

    CEnt_SegmentTracker();
    ~CEnt_SegmentTracker() override;

    void draw(plat::Dc& dc, GKT_ViewMapper* mapper) override;
    void copy_from(const CEntity* source) override;

    void Reset();
    // Takes the start from the selected vertices of the slot's polylines and
    // deselects every selected vertex that is not at the start.
    void SyncStartWithSelection(GKT_EntityManager& manager, int slot);
    // True when the start is known, with one candidate per boundary through
    // it; the candidates' vertices are deselected. The owner calls it on a
    // reset tracker after each pick until it answers true.
    bool CollectStartCandidates(GKT_EntityManager& manager, int slot);
    // point: the mouse in world units; on true, the snapped end. False when
    // there is no usable range (the mouse has not left the start or came
    // back to it).
    bool OnMouseMove(DPoint& point, const GKT_ViewMapper* mapper);

    bool HasRange(bool require_vertex_end) const;
    // The stretch: the covered vertices, and with add_ends the end point
    // after them unless the end is a vertex or the range a full loop.
    // Without a range: empty and false, or with add_ends the start and the
    // end (the start twice when there is no end) and true.
    bool GetTrackedPolyline(CPolyLine& polyline, bool add_ends) const;
    // Whether the stretch runs against the boundary's vertex order.
    bool IsReversed() const;
    bool HasBoundary() const;
    // The chosen boundary's type code; -1 when none is chosen.
    int GetBoundaryTypeCode() const;
    // Null when none is chosen.
    const CPolyLine* GetBoundary() const;
    State GetState() const;

    DPoint GetStartPoint() const { return start_point_; }
    DPoint GetEndPoint() const { return end_point_; }
    bool IsStartSet() const { return start_set_ != 0; }
    bool IsEndOnVertex() const { return end_on_vertex_ != 0; }
    bool IsFullLoop() const { return full_loop_ != 0; }
    bool IsForward() const { return forward_ != 0; }
    const std::vector<Candidate>& GetCandidates() const { return candidates_; }
    const std::vector<DPoint>& GetPoints() const { return points_; }

private:
    // Makes the nearest candidate away from the mouse current and its
    // nearest point the end.
    bool ChooseBoundary(DPoint& point, const GKT_ViewMapper* mapper);
    // The covered vertices from the start towards the end: on the first pick
    // the shorter way round a closed boundary, when following the way taken.
    void RebuildRange(bool following);
    // Back to the start with the candidates kept.
    void DropBoundary();
    // The end at the nearest point on the boundary, or at its nearest vertex
    // when that is near the mouse.
    void SetEnd(const CPolyLine& boundary, const DPoint& nearest, bool at_vertex, const DPoint& mouse,
                const GKT_ViewMapper* mapper);

    DPoint start_point_;
    std::uint8_t start_set_ = 0;
    std::vector<Candidate> candidates_;
    std::int32_t current_ = -1;
    std::uint8_t forward_ = 1;
    DPoint end_point_;
    std::uint8_t end_on_vertex_ = 1;
    std::uint8_t full_loop_ = 0;
    std::vector<DPoint> points_;
};
