/*
 * Answers two questions for the traction groups: which boundary segment joins two points, and
 * which segments are linked to a group. The constructor gathers the boundaries once and keeps
 * plain pointers to them, so they must outlive the lookup. Links are collected at the first
 * question that needs them and checked again when handed out. A group named to LinksChanged gets a
 * fresh walk of the boundaries instead, at each question from then on.
 */
#include "model/objects/loads/traction_boundary_lookup.h"

#include "framework/cad/drawing/entity_iterators.h"
#include "framework/cad/drawing/entity_manager.h"
#include "model/objects/boundaries/meshable_poly.h"
#include "model/objects/settings/model_kinds.h"

namespace {

bool IsLinkedTo(const CQuarvelMeshablePoly& boundary, int segment, int group_id) {
    if (!boundary.HasTraction(segment)) return false;
    return boundary.GetSegmentTraction(segment)->group_id == group_id;
}

}  // namespace

CTractionBoundaryLookup::CTractionBoundaryLookup(GKT_EntityManager& manager) : manager_(manager), index_(manager) {
    std::vector<CEntity*> entities;
    CFilterSlotIterator(manager, kSlotBoundariesExceptJoints).CollectAll(entities);
    for (CEntity* e : entities) {
        if (auto* b = dynamic_cast<CQuarvelMeshablePoly*>(e)) boundaries_.push_back(b);
    }
}

bool CTractionBoundaryLookup::FindPathSegment(const DPoint& a, const DPoint& b, CQuarvelMeshablePoly*& boundary,
                                              int& segment) const {
    // Slots 3 and 4 both keep the manager's order; slot 4 lacks the joints.
    index_.FindSegments(a, b, nullptr, found_);
    for (const CBoundarySegmentIndex::Match& m : found_) {
        // The index covers joints too; passing over them leaves the first other match as the
        // answer. Without one, boundary and segment keep the caller's values.
        if (m.entity->get_type_code() == kTypeJoint) continue;
        boundary = m.entity;
        segment = m.segment;
        return true;
    }
    return false;
}

void CTractionBoundaryLookup::CollectLinks() const {
    collected_ = true;
    links_.clear();
    for (CQuarvelMeshablePoly* b : boundaries_) {
        if (b->get_vertex_count() == 0) continue;
        for (int j = b->FirstSegment(); j <= b->get_last_index(); ++j) {
            if (b->HasTraction(j)) links_[b->GetSegmentTraction(j)->group_id].push_back({b, j});
        }
    }
}

void CTractionBoundaryLookup::LinkedSegments(int group_id, std::vector<Link>& out) const {
    out.clear();
    if (stale_.count(group_id)) {
        for (CQuarvelMeshablePoly* b : boundaries_) {
            if (b->get_vertex_count() == 0) continue;
            for (int j = b->FirstSegment(); j <= b->get_last_index(); ++j) {
                if (IsLinkedTo(*b, j, group_id)) out.push_back({b, j});
            }
        }
        return;
    }
    if (!collected_) CollectLinks();
    const auto it = links_.find(group_id);
    if (it == links_.end()) return;
    for (const Link& link : it->second) {
        // The collected list can be older than the links: a segment cleared since, or taken by
        // another group, no longer carries this id and is left out.
        if (IsLinkedTo(*link.boundary, link.segment, group_id)) out.push_back(link);
    }
}
