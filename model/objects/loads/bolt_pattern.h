#pragma once

#include <memory>
#include <vector>

#include "framework/core/dpoint.h"
#include "framework/entities/entity.h"
#include "model/objects/loads/bolt.h"
#include "model/objects/settings/project_settings.h"
#include "model/objects/boundaries/segment_tracker.h"

class GKT_EntityManager;
class GKT_Event;
class GKT_PromptBar;
class GKT_ViewMapper;

// Places a row of bolts along a stretch of a boundary: one every spacing
// from the start vertex towards the mouse, normal to the boundary, radiating
// from a drill point or at a fixed angle. The document owns one; it is
// hidden and idle until Start, previews the bolts while the user tracks the
// stretch, and hands them to the entity manager on Commit. Never stored.
//
// The view's Add Bolt Pattern mode is HandleEvent: a drill point first (kind
// 1, typed or clicked), then a click that picks the start vertex, then mouse
// moves along the boundary and a click that places the bolts ("f" typed at
// the prompt flips kind-0 bolts, Escape cancels).
class CEnt_QuarvelBoltPattern : public CEntity {
    PLAT_DECLARE_DYNAMIC(CEnt_QuarvelBoltPattern, CEntity)

public:
    enum : int { kDrawOrder = 2014 };
    // The most bolts one pattern places: a spacing that could give more
    // along the model's longest boundary is refused.
    static constexpr int kMaxBolts = 100000;

    enum class State : int { idle = 0, drill_point = 1, start_vertex = 2, end_vertex = 3 };

    CEnt_QuarvelBoltPattern();
    ~CEnt_QuarvelBoltPattern() override;

    void draw(plat::Dc& dc, GKT_ViewMapper* mapper) override;

    // Back to idle: hidden, no drill point, no preview, the tracker reset.
    void Cancel();
    // Takes the dialog's values (the install stage preset by the view) and
    // shows the tool. A spacing or length that is not a positive number, a
    // spacing that would place an absurd number of bolts, or a bolt property
    // outside the table is refused with a message: the tool stays idle.
    bool Start(const CBoltPatternParams& params, const CProjectSettings* settings, GKT_EntityManager& manager);
    void SetDrillPoint(const DPoint& point);
    // The start vertex from the vertex selection of the slot's boundaries;
    // true when it is known.
    bool TakeStartVertex(GKT_EntityManager& manager, int slot);
    // Follows the mouse (point: in world units, on return snapped onto the
    // boundary) and rebuilds the preview; no stretch, no preview.
    void OnMouseMove(DPoint& point, const GKT_ViewMapper* mapper);
    // Hands the bolts of the current stretch to the manager and goes idle;
    // false, changing nothing, without a stretch, or (said why) when a bolt
    // would start at the drill point.
    bool Commit(GKT_EntityManager& manager);
    // Kind 0: puts the bolts on the other side of the boundary.
    void ToggleFlip();

    // The view's mode for the tool: true when the event was the tool's.
    // A placed pattern sets the result GKT_RESULT_COMPLETED (the view then
    // commits the document under GetActionName), Escape GKT_RESULT_CANCELLED.
    // Typed input is read from the prompt bar when there is one.
    bool HandleEvent(GKT_Event& event, GKT_EntityManager& manager, GKT_PromptBar* prompt_bar);
    static const char* GetActionName() { return "Add bolt pattern"; }

    State GetState() const;
    const CBoltPatternParams& GetParams() const { return params_; }
    bool HasDrillPoint() const { return drill_point_set_ != 0; }
    DPoint GetDrillPoint() const { return drill_point_; }
    const CEnt_SegmentTracker& GetTracker() const { return tracker_; }
    const std::vector<std::unique_ptr<CSupport_Bolts>>& GetPreview() const { return preview_; }

private:
    // The stretch with its end points; for kind 0 the flip is toggled when
    // the stretch runs against the boundary's order and again on an
    // excavation, and toggled says whether it ended up toggled.
    bool GetRange(CPolyLine& stretch, bool& toggled);
    // Bolts at 0, s, 2s, ... along the stretch; true when any was placed.
    bool Generate(const CPolyLine& tracked);
    // A bolt of the parameters at the distance along the segment, appended
    // to the preview; false when it has no ends.
    bool AddBoltAt(const CPolyLine& stretch, int segment, double distance);
    // The collar at the distance along the segment and the far end the
    // length away in the kind's direction; false for a segment without a
    // direction (normal kind) or without a drill point (drill point kind).
    bool ComputeBoltEnds(const CPolyLine& stretch, int segment, double distance, DPoint& collar, DPoint& far_end) const;
    // The stretch and its bolts anew, the user's flip kept.
    bool RebuildPreview();
    void ClearPreview() { preview_.clear(); }

    CBoltPatternParams params_;
    CEnt_SegmentTracker tracker_;
    std::uint8_t drill_point_set_ = 0;
    DPoint drill_point_;
    std::vector<std::unique_ptr<CSupport_Bolts>> preview_;
};
