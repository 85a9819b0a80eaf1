#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "mesh/generator/groundwater_bc.h"
#include "mesh/generator/staged_values.h"
#include "model/objects/groundwater/linear_head_params.h"
#include "model/objects/boundaries/meshable_poly.h"
#include "model/objects/boundaries/segment_tracker.h"

class GKT_EntityManager;
class GKT_Event;
class GKT_ViewMapper;
class QXMesh;

// Writes a total head that varies linearly along a stretch of boundary into
// the analysis mesh: the user picks the start vertex, follows a boundary
// with the mouse and clicks the end vertex. The heads at the two ends come
// from the dialog's values, once or per stage; in between they vary by
// elevation or by distance along the stretch. The view makes one tool per
// use, adds it to the entity manager and removes it afterwards; its own
// vertices hold the stretch. Never stored.
//
// The view's mode for it is HandleEvent: a click that picks the start
// vertex, mouse moves along the boundary, a click on the end vertex that
// writes the conditions; Escape cancels.
class CEnt_LinearlyVariedHead : public CQuarvelMeshablePoly {
    PLAT_DECLARE_DYNAMIC(CEnt_LinearlyVariedHead, CQuarvelMeshablePoly)

public:
    enum : int { kDrawOrder = 2016, kExtentsClass = 53 };

    // Before the dialog's values; waiting for the start vertex; following
    // the mouse to the end vertex. Applied and cancelled tools are idle.
    enum class State : int { idle = 0, start_vertex = 1, end_vertex = 2 };

    CEnt_LinearlyVariedHead();
    ~CEnt_LinearlyVariedHead() override;

    // The tracker, while the user picks.
    void draw(plat::Dc& dc, GKT_ViewMapper* mapper) override;
    void get_data_tip_text(const DPoint& point, int option, GKT_ViewMapper* mapper, std::string& text) const override;
    // No data tip; the product menu while grips are on.
    bool query_capability(const CEntityCapabilityRequest* request, GKT_ViewMapper* mapper,
                          int capability_id) const override;

    // Takes the dialog's values, starts picking afresh (the tracker reset,
    // no stretch) and answers whether the start vertex is known from the
    // vertex selection of the model's boundaries. The view calls it after
    // each pick until it answers true.
    bool SetParameters(GKT_EntityManager& manager, const CLinearHeadParams& params);
    // Follows the mouse (point: in world units; on return snapped onto the
    // boundary); the tool's vertices become the covered vertices, none
    // without a range.
    void OnMouseMove(DPoint& point, const GKT_ViewMapper* mapper);
    // The tool's vertices become the tracked stretch; false without a range
    // (or, when asked, without the end on a vertex).
    bool BuildStretch(bool require_vertex_end);
    // Writes the conditions for the stretch that ends on a vertex into the
    // mesh, for stages 0 to stage_count - 1: first the infiltration of the
    // boundary segments that meet the stretch is cleared, then every stretch
    // segment gets the heads of its ends. False, changing nothing, when the
    // end is not on a vertex or a head is not a number (said in a message).
    // Without a mesh nothing is written, and the result is still true.
    bool Apply(GKT_EntityManager& manager, QXMesh* mesh, int stage_count);

    // The parameter of each stretch vertex, 0 at the start and 1 at the end:
    // by elevation (every inner vertex 0 when the ends are level), or by
    // length along the stretch.
    std::vector<double> ComputeParameters() const;
    // The mesh edges of every boundary segment that ends at a stretch vertex
    // and is not a segment of the stretch lose their infiltration in every stage.
    void ClearAdjacentInfiltration(GKT_EntityManager& manager, QXMesh& mesh) const;
    // Every stretch segment's ends take their heads (per stage when staged
    // and there is more than one stage), the nodes between them the head of
    // its start to be interpolated, its edges no condition.
    void WriteConditions(QXMesh& mesh, int stage_count) const;

    // The view's mode: true when the event was the tool's. A stretch written
    // sets the result GKT_RESULT_COMPLETED (the view then removes the tool
    // and commits the document under GetActionName), Escape
    // GKT_RESULT_CANCELLED. The mesh is the analysis mesh, null when the
    // model has none; the stage count comes from the manager's settings.
    bool HandleEvent(GKT_Event& event, GKT_EntityManager& manager, QXMesh* mesh);
    static const char* GetActionName() { return "Set Linearly Varied Total Head"; }

    State GetState() const;
    bool IsPicking() const { return picking_ != 0; }
    const CLinearHeadParams& GetParams() const { return params_; }
    const CEnt_SegmentTracker& GetTracker() const { return tracker_; }

private:
    // The heads of the stretch vertex with parameter t: one condition for
    // every stage, or per stage.
    CStagedValues<CGroundwaterBC> HeadsAt(double t, int stage_count) const;
    bool HeadsAreNumbers(int stage_count) const;

    CEnt_SegmentTracker tracker_;
    std::uint8_t picking_ = 0;
    CLinearHeadParams params_;
};
