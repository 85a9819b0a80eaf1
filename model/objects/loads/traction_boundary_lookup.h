#pragma once

#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "framework/core/dpoint.h"
#include "model/objects/boundaries/boundary_segment_index.h"

class CQuarvelMeshablePoly;
class GKT_EntityManager;

// What the traction groups look up in the model's boundaries: the segments
// joining two points and the segments linked to a group. Built once for a
// run of group operations during which the boundaries' geometry stays as it
// is (their links may change), so that a run over many groups does not walk
// every boundary for every group.
class CTractionBoundaryLookup {
public:
    explicit CTractionBoundaryLookup(GKT_EntityManager& manager);

    GKT_EntityManager& manager() const { return manager_; }
    // Every boundary's segments (filter slot 3): the coincident segments.
    const CBoundarySegmentIndex& segments() const { return index_; }

    // The first segment, boundaries of filter slot 4 in the slot's order and
    // segments in index order, that runs from a to b or from b to a.
    bool FindPathSegment(const DPoint& a, const DPoint& b, CQuarvelMeshablePoly*& boundary, int& segment) const;

    struct Link {
        CQuarvelMeshablePoly* boundary;
        int segment;
    };
    // The segments of filter slot 4 whose traction is linked to the group
    // now, boundaries in the slot's order and segments in index order.
    void LinkedSegments(int group_id, std::vector<Link>& out) const;
    // The group's links were made anew: its next question walks the
    // boundaries again.
    void LinksChanged(int group_id) { stale_.insert(group_id); }

private:
    void CollectLinks() const;

    GKT_EntityManager& manager_;
    CBoundarySegmentIndex index_;
    std::vector<CQuarvelMeshablePoly*> boundaries_;  // filter slot 4
    mutable bool collected_ = false;
    // The links as they were when collected; a link another group took since
    // is dropped when asked for.
    mutable std::unordered_map<int, std::vector<Link>> links_;
    mutable std::unordered_set<int> stale_;
    mutable std::vector<CBoundarySegmentIndex::Match> found_;
};
