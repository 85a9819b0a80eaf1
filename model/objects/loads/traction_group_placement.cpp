/*
 * Puts distributed loads on boundary segments as traction groups and keeps those groups in step
 * when the boundaries change. The free functions turn a line between two points, marked segments
 * or mesh edge loads into a load and a path, then hand both to a new group. Placement sets the
 * load, then the path, and finally writes links to the boundary segments. A refit goes the other
 * way: it reads the path back from those links, so they must still be there when it starts. A
 * group whose path cannot be rebuilt or whose load is zero is deleted by the bulk update.
 */
#include "model/objects/loads/traction_group_placement.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <map>
#include <unordered_set>
#include <vector>

#include "framework/cad/drawing/entity_iterators.h"
#include "framework/cad/drawing/entity_manager.h"
#include "framework/cad/validation/validation_rules.h"
#include "framework/core/point_list.h"
#include "framework/core/polygon.h"
#include "framework/entities/mark_pool.h"
#include "mesh/generator/edge_load.h"
#include "mesh/generator/mesh.h"
#include "model/objects/boundaries/boundary_sets.h"
#include "model/objects/settings/model_kinds.h"
#include "model/objects/loads/traction_boundary_lookup.h"
#include "model/objects/loads/traction_group.h"

namespace {

constexpr double kRadiansToDegrees = 57.29577951308232;

// A plain copy of the boundary's outline, closed like it.
void CopyOutline(const CPolyLine& boundary, bool closed, CPolyLine& copy) {
    // The crossing insertion is given this copy in place of the boundary, so vertices added while
    // cutting a line do not end up in the model's own outline.
    CPointList points;
    boundary.get_vertex_list(points);
    copy.set_vertex_list(points);
    copy.set_closed(closed);
}

bool BoxesMeet(const CEntity& a, const CEntity& b) {
    // The margin grows with the first box's coordinates and never drops below 1e-9: an edge at
    // 5000 gives 5e-6. Without it, a line lying exactly on a box edge could be rejected through
    // rounding.
    const double m = std::max({1e-9, 1e-9 * std::fabs(a.get_left()), 1e-9 * std::fabs(a.get_right()),
                               1e-9 * std::fabs(a.get_top()), 1e-9 * std::fabs(a.get_bottom())});
    return a.get_left() <= b.get_right() + m && b.get_left() <= a.get_right() + m &&
           a.get_bottom() <= b.get_top() + m && b.get_bottom() <= a.get_top() + m;
}

// The line's vertices with each run of coincident ones as one.
CPointList DistinctVertices(const CPolyLine& line) {
    CPointList points;
    for (int i = 0; i < line.get_vertex_count(); ++i) {
        const DPoint p = line.get_vertex_point(i);
        // Compares with the last point kept, not with all of them, so a path that returns to an
        // earlier point keeps both visits.
        if (points.is_empty() || !p.is_equal(points[points.get_count() - 1])) points.append(p);
    }
    return points;
}

// The line from first to second cut wherever it meets a boundary of filter
// slot 4; empty when a piece of it runs along no boundary segment.
CPointList LineAlongBoundaries(const DPoint& first, const DPoint& second, GKT_EntityManager& manager,
                               const CTractionBoundaryLookup& lookup) {
    // The line gathers vertices from one boundary to the next, so after the loop it is cut by all
    // the boundaries that passed the box test.
    CPolyLine line;
    line.set_vertex_list({first, second});
    std::vector<CEntity*> boundaries;
    CFilterSlotIterator(manager, kSlotBoundariesExceptJoints).CollectAll(boundaries);
    for (CEntity* e : boundaries) {
        const auto* boundary = dynamic_cast<const CPolyLine*>(e);
        if (!boundary || boundary->get_vertex_count() < 2 || !BoxesMeet(*boundary, line)) continue;
        CPolyLine copy;
        CopyOutline(*boundary, boundary->is_closed(), copy);
        InsertCrossingVertices(copy, line, false);
    }
    CPointList points = DistinctVertices(line);
    // Two coincident end points leave a single vertex, which is no path.
    if (points.get_count() < 2) return {};
    CQuarvelMeshablePoly* found = nullptr;
    int segment = -1;
    for (std::size_t k = 1; k < points.get_count(); ++k) {
        // One piece off the boundaries rejects the whole line. Only the success counts here; the
        // boundary and segment found are not used.
        if (!lookup.FindPathSegment(points[k - 1], points[k], found, segment)) return {};
    }
    return points;
}

bool PlaceBetweenPoints(const CDistributedLoad& load, const DPoint& first, const DPoint& second,
                        CProjectSettings& settings, GKT_EntityManager& manager, QXMesh* mesh) {
    CTractionBoundaryLookup lookup(manager);
    const CPointList path = LineAlongBoundaries(first, second, manager, lookup);
    // Tested before the group is created, so a rejected line leaves the manager as it was.
    if (path.is_empty()) return false;
    auto* group = new CQuarvel_TractionGroup;
    manager.add_entity(group, false);
    group->PlaceLoad(load, path, settings, lookup, mesh);
    return true;
}

int AddToMarkedSegments(const CDistributedLoad& load, bool flip_on_excavations, GKT_EntityManager& manager, int slot,
                        CProjectSettings& settings, QXMesh* mesh) {
    std::vector<CEntity*> boundaries;
    CFilterSlotIterator(manager, slot).CollectAll(boundaries);
    CTractionBoundaryLookup lookup(manager);
    // Ids of the groups made in this call. Placing a load can also link coincident segments of
    // other boundaries, and this set tells those from segments that carry an older group's
    // traction, which do get a new group.
    std::unordered_set<int> made;
    int lowest_free = 1;
    CDistributedLoad flipped;
    bool have_flipped = false;
    for (CEntity* e : boundaries) {
        auto* boundary = dynamic_cast<CQuarvelMeshablePoly*>(e);
        if (!boundary || boundary->get_vertex_count() == 0) continue;
        // An excavation's own side is its inside.
        const CDistributedLoad* used = &load;
        // Normal and local angle loads take their direction from the segment's side, so they alone
        // are turned over for an excavation. The other load types go on unchanged.
        if (flip_on_excavations && e->get_type_code() == kTypeExcavation &&
            (load.type == CDistributedLoad::kNormal || load.type == CDistributedLoad::kLocalAngle)) {
            // The turned copy is made once, at the first excavation that needs it, and then shared
            // by the rest.
            if (!have_flipped) {
                flipped = load;
                flipped.flip_angle = load.flip_angle ? 0 : 1;
                have_flipped = true;
            }
            used = &flipped;
        }
        for (int j = boundary->FirstSegment(); j <= boundary->get_last_index(); ++j) {
            if (!boundary->is_segment_marked(j)) continue;
            // Coincident with a segment loaded a moment ago.
            if (boundary->HasTraction(j) && made.count(boundary->GetSegmentTraction(j)->group_id)) continue;
            auto* group = new CQuarvel_TractionGroup;
            manager.add_entity(group, false);
            // Each marked segment gets a group of its own with a path of just that segment, even
            // where neighbouring segments are marked too.
            group->PlaceLoad(*used, {boundary->SegmentStart(j), boundary->SegmentEnd(j)}, settings, lookup, mesh,
                             lowest_free);
            // The next group is offered the id after this one as its lower limit: once 7 is given
            // out, the next call passes 8 and need not start again from 1.
            lowest_free = group->GetGroupId() + 1;
            made.insert(group->GetGroupId());
        }
    }
    return int(made.size());
}

// The load an old file kept on the mesh edges, at an angle from horizontal.
CDistributedLoad MeshEdgeLoad(double angle, double magnitude, const std::vector<double>& stage_factors) {
    CDistributedLoad load;
    load.type = CDistributedLoad::kGlobalAngle;
    load.angle = angle;
    load.magnitude1 = magnitude;
    load.magnitude2 = magnitude;
    load.triangular = 0;
    // No factors means a load that does not vary by stage.
    load.is_staged = stage_factors.empty() ? 0 : 1;
    if (!stage_factors.empty()) {
        // The last factor given is repeated to fill the array: factors 1 and 0.5 become 1, 0.5,
        // 0.5 and so on.
        for (std::size_t s = 0; s < load.stage_factors.size(); ++s)
            load.stage_factors[s] = stage_factors[std::min(s, stage_factors.size() - 1)];
    }
    return load;
}

// The load of the records on one edge: a lone record of stage 0 as it is,
// otherwise the first stage's sum in force with the later sums as factors.
// False when no stage carries a load.
bool LoadOfEdgeRecords(const std::vector<CEdgeLoad>& records, int stage_count, double& magnitude, double& angle,
                       std::vector<double>& factors) {
    factors.clear();
    magnitude = 0.0;
    angle = 0.0;
    // The factors stay empty on this path, which MeshEdgeLoad turns into an unstaged load.
    if (records.size() == 1 && records[0].stage == 0) {
        magnitude = std::hypot(records[0].qx_head, records[0].qy_head);
        angle = std::atan2(records[0].qy_head, records[0].qx_head) * kRadiansToDegrees;
        return magnitude != 0.0;
    }
    // At least one stage and at most the size of the factor table, so the indexing below holds for
    // whatever count comes in.
    const int k = std::clamp(stage_count, 1, int(kStageCount));
    std::vector<DPoint> sums(std::size_t(k), DPoint{0.0, 0.0});
    std::vector<bool> taken(std::size_t(k), false);
    for (const CEdgeLoad& r : records) {
        // The first record of each stage.
        if (r.stage < 0 || r.stage >= k || taken[std::size_t(r.stage)]) continue;
        taken[std::size_t(r.stage)] = true;
        sums[std::size_t(r.stage)] = {r.qx_head, r.qy_head};
    }
    // Each record is the change at its stage, so the load in force is the running sum. With (0,
    // -10) at stage 0 and (0, -5) at stage 1 the sums are (0, -10) and (0, -15).
    for (int s = 1; s < k; ++s) {
        sums[std::size_t(s)].x += sums[std::size_t(s - 1)].x;
        sums[std::size_t(s)].y += sums[std::size_t(s - 1)].y;
    }
    int first = 0;
    while (first < k && sums[std::size_t(first)].x == 0.0 && sums[std::size_t(first)].y == 0.0) ++first;
    // From here on the first sum is not zero, so the division below is defined.
    if (first == k) return false;
    const DPoint f = sums[std::size_t(first)];
    magnitude = std::hypot(f.x, f.y);
    angle = std::atan2(f.y, f.x) * kRadiansToDegrees;
    factors.assign(std::size_t(kStageCount), 0.0);
    // Factors are lengths relative to the first sum in force: sums of 10 and 15 give 1 and 1.5,
    // stages before the first get 0, and stages past the last one counted repeat its factor.
    for (int s = 0; s < kStageCount; ++s) {
        const DPoint v = sums[std::size_t(std::min(s, k - 1))];
        factors[std::size_t(s)] = std::hypot(v.x, v.y) / magnitude;
    }
    return magnitude != 0.0;
}

// Refit of one group: what its boundary links say of its path.
struct PathPosition {
    // Set once a link at this position covers another stretch than the first one did.
    bool split = false;
    // Says that the chained pieces run against the segment found first. It is set only for a group
    // with a single position.
    bool reversed = false;
    DPoint start, end;
    // The first segment found and the boundary it lies on.
    DPoint first_start, first_end;
    const CQuarvelMeshablePoly* first_boundary = nullptr;
    // These three run in parallel, one entry for each piece, and are filled only for a split
    // position. The first segment is held apart and joins them after all links are read.
    std::vector<DPoint> starts, ends;
    std::vector<const CQuarvelMeshablePoly*> owners;
};

// The pieces of one boundary: coincident boundaries describe the same
// stretch, and one of them may have been split where another was not. The
// boundary with the most pieces wins, the first segment's on a tie.
void KeepOneBoundarysPieces(PathPosition& p) {
    // Starting from the first segment's boundary and replacing it only on a strictly higher count
    // is what settles a tie. If A has 0 to 10 whole and B has 0 to 5 and 5 to 10, B wins with two
    // pieces.
    const CQuarvelMeshablePoly* best = p.first_boundary;
    std::size_t best_count = std::size_t(std::count(p.owners.begin(), p.owners.end(), best));
    for (const CQuarvelMeshablePoly* owner : p.owners) {
        const std::size_t n = std::size_t(std::count(p.owners.begin(), p.owners.end(), owner));
        if (n > best_count) {
            best = owner;
            best_count = n;
        }
    }
    // Packs the kept entries to the front in place. The write index never passes the read index,
    // so nothing is overwritten before it is read, and the three lists stay aligned.
    std::size_t kept = 0;
    for (std::size_t k = 0; k < p.owners.size(); ++k) {
        if (p.owners[k] != best) continue;
        p.starts[kept] = p.starts[k];
        p.ends[kept] = p.ends[k];
        p.owners[kept] = p.owners[k];
        ++kept;
    }
    p.starts.resize(kept);
    p.ends.resize(kept);
    p.owners.resize(kept);
}

bool Touches(const DPoint& p, const PathPosition& other) { return p.is_equal(other.start) || p.is_equal(other.end); }

}  // namespace

// Placement of one group.

void CQuarvel_TractionGroup::PlaceLoad(const CDistributedLoad& load, const CPointList& path,
                                       CProjectSettings& settings, CTractionBoundaryLookup& lookup, QXMesh* mesh,
                                       int lowest_free) {
    // The group id is settled by the end of this call: the bulk functions read it straight
    // afterwards. Load and path come first because the two later steps work from them.
    SetLoad(settings, load, lowest_free);
    SetPath(path);
    ApplyToSegments(settings, lookup, mesh);
    AssignToBoundarySegments(settings, lookup, mesh);
}

void CQuarvel_TractionGroup::SetImportedLoad(const DPoint& first, const DPoint& second, double total_head,
                                             CProjectSettings& settings, GKT_EntityManager& manager, QXMesh* mesh) {
    CDistributedLoad load;
    load.type = CDistributedLoad::kNormal;
    load.is_groundwater = 1;
    load.total_head = total_head;
    load.is_staged = 0;
    CPolyLine line;
    line.set_vertex_list({first, second});
    // Cuts the line at the first external boundary only, and does not require the pieces to lie on
    // it. Without such a boundary the line goes on uncut.
    if (const auto* external = dynamic_cast<const CPolyLine*>(manager.filter_list_first(kSlotExternalBoundaries))) {
        CPolyLine copy;
        CopyOutline(*external, true, copy);
        InsertCrossingVertices(copy, line, false);
    }
    CTractionBoundaryLookup lookup(manager);
    PlaceLoad(load, DistinctVertices(line), settings, lookup, mesh);
}

void CQuarvel_TractionGroup::SetFromMeshEdgeLoad(const DPoint& first, const DPoint& second, double angle,
                                                 double magnitude, const std::vector<double>& stage_factors,
                                                 CProjectSettings& settings, GKT_EntityManager& manager,
                                                 QXMesh* mesh) {
    CTractionBoundaryLookup lookup(manager);
    // The two points are taken as one path segment with no cutting at boundaries.
    PlaceLoad(MeshEdgeLoad(angle, magnitude, stage_factors), {first, second}, settings, lookup, mesh);
}

// Refit.

bool CQuarvel_TractionGroup::Refit(CProjectSettings& settings, GKT_EntityManager& manager, QXMesh* mesh) {
    // Builds a lookup for this one group. To refit many, use the overload that shares a lookup, as
    // UpdateTractionGroups does.
    CTractionBoundaryLookup lookup(manager);
    return Refit(settings, lookup, mesh);
}

bool CQuarvel_TractionGroup::Refit(CProjectSettings& settings, CTractionBoundaryLookup& lookup, QXMesh* mesh) {
    // The path must be read before any link is cleared, since the links are its only source.
    if (RebuildPathFromBoundaries(lookup)) {
        ApplyToSegments(settings, lookup, mesh);
        if (HasNonZeroLoad(settings.analysis().GetStageCount())) {
            // Old links go before new ones are written because positions can be renumbered: a lone
            // position 0 whose segment was split in two becomes positions 0 and 1.
            ClearFromBoundaries(lookup, nullptr);
            AssignToBoundarySegments(settings, lookup, nullptr);
            return true;
        }
    }
    // Reached when the path is lost or the load is zero. The boundaries are left without links to
    // this group, so the caller can delete it.
    ClearFromBoundaries(lookup, mesh);
    return false;
}

bool CQuarvel_TractionGroup::RebuildPathFromBoundaries(GKT_EntityManager& manager) {
    const CTractionBoundaryLookup lookup(manager);
    return RebuildPathFromBoundaries(lookup);
}

bool CQuarvel_TractionGroup::RebuildPathFromBoundaries(const CTractionBoundaryLookup& lookup) {
    const int n = segment_count_;
    if (n <= 0) return false;
    // By position on the path; only positions that have links take room,
    // whatever the count read from a file.
    std::map<int, PathPosition> positions;
    std::vector<CTractionBoundaryLookup::Link> links;
    lookup.LinkedSegments(group_id_, links);
    for (const CTractionBoundaryLookup::Link& link : links) {
        const CSegVertData_Traction* t = link.boundary->GetSegmentTraction(link.segment);
        const int pos = t->index_in_group;
        // A position outside the path contradicts the stored count, so the links cannot be relied
        // on for a rebuild.
        if (pos < 0 || pos >= n) return false;
        const DPoint j = link.boundary->SegmentStart(link.segment);
        const DPoint i = link.boundary->SegmentEnd(link.segment);
        // Turned into the direction of the path, so coincident boundaries drawn in opposite
        // directions give the same a and b and compare as equal.
        const DPoint a = t->same_direction ? j : i;
        const DPoint b = t->same_direction ? i : j;
        auto [it, first] = positions.try_emplace(pos);
        PathPosition& p = it->second;
        if (first) {
            p.start = p.first_start = a;
            p.end = p.first_end = b;
            p.first_boundary = link.boundary;
        } else if (!(a.is_equal(p.start) && b.is_equal(p.end))) {
            // Not a coincident boundary's copy: the segment was split.
            p.split = true;
            p.starts.push_back(a);
            p.ends.push_back(b);
            p.owners.push_back(link.boundary);
        }
    }
    // Both ends of the path must still be linked. A missing middle position is left to the joint
    // test below, which fails if the positions around it do not touch.
    if (!positions.count(0) || !positions.count(n - 1)) return false;
    for (auto& [pos, p] : positions) {
        if (!p.split) continue;
        p.starts.push_back(p.first_start);
        p.ends.push_back(p.first_end);
        p.owners.push_back(p.first_boundary);
        KeepOneBoundarysPieces(p);
        // All kept pieces share one owner, so the front entry tells whether the first segment's
        // boundary won.
        const bool has_first = p.owners.front() == p.first_boundary;
        if (!ChainPieces(p.starts, p.ends)) return false;
        // A lone position has no neighbour to say which way it runs: the
        // chain keeps the direction of the segment found first.
        if (n == 1 && has_first) {
            // The first segment is among the pieces here, so finding it turned round in the chain
            // shows that the chain runs backwards.
            for (std::size_t k = 0; k < p.starts.size() && !p.reversed; ++k)
                p.reversed = p.starts[k].is_equal(p.first_end) && p.ends[k].is_equal(p.first_start);
        } else if (n == 1) {
            // The winning boundary need not have a piece equal to the first segment, so overall
            // directions are compared. A chain of (10, 0) against a found (-10, 0) gives -100,
            // hence reversed.
            const DPoint chain{p.ends.back().x - p.starts.front().x, p.ends.back().y - p.starts.front().y};
            const DPoint found{p.first_end.x - p.first_start.x, p.first_end.y - p.first_start.y};
            p.reversed = chain.x * found.x + chain.y * found.y < 0.0;
        }
        // From now on the position spans the whole chain, so the joint test sees its outer ends
        // and not those of the first piece.
        p.start = p.starts.front();
        p.end = p.ends.back();
    }
    // Orientation: 1 from start to end, 0 the other way, from the joints
    // with the neighbouring positions found.
    std::vector<PathPosition*> found;
    for (auto& entry : positions) found.push_back(&entry.second);
    std::vector<bool> forward(found.size(), true);
    for (std::size_t k = 0; k < found.size(); ++k) {
        const PathPosition& p = *found[k];
        // The next position, or for the last the previous one: a position
        // runs forward when its end meets the next or its start the previous.
        const bool to_next = k + 1 < found.size();
        // For A to B followed by B to C, the first position meets the next with its end and the
        // second meets the previous with its start, so both run forward. A position touching its
        // neighbour at neither end breaks the path.
        if (to_next || k > 0) {
            const PathPosition& other = *found[to_next ? k + 1 : k - 1];
            if (Touches(p.start, other))
                forward[k] = !to_next;
            else if (Touches(p.end, other))
                forward[k] = to_next;
            else
                return false;
        }
        if (p.reversed) forward[k] = !forward[k];
    }
    CPointList points;
    // Only this first point is added on its own; afterwards each piece adds just its far end, so
    // joints are not doubled.
    points.append(forward[0] ? found[0]->start : found[0]->end);
    for (std::size_t k = 0; k < found.size(); ++k) {
        const PathPosition& p = *found[k];
        if (!p.split) {
            points.append(forward[k] ? p.end : p.start);
        } else if (forward[k]) {
            for (const DPoint& end : p.ends) points.append(end);
        } else {
            // Run backwards, the far end of a piece is its start. Pieces A to B and B to C thus
            // give C from the line above the loop, then B and A.
            for (std::size_t i = p.starts.size(); i-- > 0;) points.append(p.starts[i]);
        }
    }
    const int before = segment_count_;
    // Set before the intersection test because that test asks the path whether it is closed.
    SetPath(points);
    if (PolylineSelfIntersects(points, GetPath().is_closed())) {
        ClearPath();
        // Clearing the path must not lose the count, which the links' positions are checked
        // against.
        segment_count_ = before;
        return false;
    }
    return true;
}

bool CQuarvel_TractionGroup::ChainPieces(std::vector<DPoint>& starts, std::vector<DPoint>& ends) {
    if (starts.size() != ends.size()) return false;
    // A piece given twice, either way round, counts once.
    for (std::size_t k = starts.size(); k-- > 1;) {
        for (std::size_t e = 0; e < k; ++e) {
            const bool same = starts[k].is_equal(starts[e]) && ends[k].is_equal(ends[e]);
            const bool turned = starts[k].is_equal(ends[e]) && ends[k].is_equal(starts[e]);
            if (same || turned) {
                starts.erase(starts.begin() + std::ptrdiff_t(k));
                ends.erase(ends.begin() + std::ptrdiff_t(k));
                break;
            }
        }
    }
    const std::size_t count = starts.size();
    if (count == 0) return false;
    // A single piece is a chain of its own.
    if (count == 1) return true;
    // Counts the other pieces that have an end at p. In an open chain that is 1 at a joint and 0
    // at a free end.
    const auto touching = [&](const DPoint& p, std::size_t self) {
        int n = 0;
        for (std::size_t o = 0; o < count; ++o) {
            if (o != self && (starts[o].is_equal(p) || ends[o].is_equal(p))) ++n;
        }
        return n;
    };
    int chain_ends = 0;
    std::size_t first = count;
    bool first_free_at_end = false;
    for (std::size_t k = 0; k < count; ++k) {
        const int at_start = touching(starts[k], k);
        const int at_end = touching(ends[k], k);
        // More than one neighbour at a point is a branch, and none at either end is a loose piece;
        // neither can be put in a single order.
        if (at_start > 1 || at_end > 1 || (at_start == 0 && at_end == 0)) return false;
        if (at_start != 0 && at_end != 0) continue;
        ++chain_ends;
        if (first == count) {
            first = k;
            // If the free point is the piece's end, the piece must be turned so that the chain
            // starts there.
            first_free_at_end = at_end == 0;
        }
    }
    // A closed loop has no free end and two separate chains have four, so exactly two are
    // required.
    if (chain_ends != 2) return false;
    std::vector<DPoint> chained_starts, chained_ends;
    std::vector<bool> used(count, false);
    std::size_t k = first;
    bool turned = first_free_at_end;
    // Walks from the free end, turning pieces as needed. Pieces 5 to 10 and 5 to 0 start with the
    // first one turned, 10 to 5, and continue with 5 to 0.
    for (std::size_t placed = 0; placed < count; ++placed) {
        used[k] = true;
        chained_starts.push_back(turned ? ends[k] : starts[k]);
        chained_ends.push_back(turned ? starts[k] : ends[k]);
        if (placed + 1 == count) break;
        const DPoint last = chained_ends.back();
        std::size_t next = count;
        for (std::size_t o = 0; o < count && next == count; ++o) {
            if (used[o]) continue;
            if (starts[o].is_equal(last)) {
                next = o;
                turned = false;
            } else if (ends[o].is_equal(last)) {
                next = o;
                turned = true;
            }
        }
        // The rest closes on itself apart from the chain.
        if (next == count) return false;
        k = next;
    }
    starts = std::move(chained_starts);
    ends = std::move(chained_ends);
    return true;
}

// Groups made in bulk, the refit of all and the queries.

int AddUniformLoadToMarkedSegments(const CDistributedLoad& load, GKT_EntityManager& manager, int slot,
                                   CProjectSettings& settings, QXMesh* mesh) {
    // Loads from this function are turned over on excavations; the ponded water variant below
    // passes false and keeps one direction on all boundaries.
    return AddToMarkedSegments(load, true, manager, slot, settings, mesh);
}

int AddPondedWaterLoadToMarkedSegments(const CDistributedLoad& load, GKT_EntityManager& manager, int slot,
                                       CProjectSettings& settings, QXMesh* mesh) {
    return AddToMarkedSegments(load, false, manager, slot, settings, mesh);
}

bool AddLoadBetweenPoints(const DPoint& first, const DPoint& second, double angle, double magnitude_at_second,
                          double magnitude_at_first, CProjectSettings& settings, GKT_EntityManager& manager,
                          QXMesh* mesh) {
    CDistributedLoad load;
    load.type = CDistributedLoad::kGlobalAngle;
    load.angle = angle;
    load.is_staged = 0;
    // The parameters list the second point's magnitude before the first's, while magnitude1
    // belongs to the first point. With 10 at the first and 20 at the second the load is triangular
    // from 10 to 20.
    load.magnitude1 = magnitude_at_first;
    load.magnitude2 = magnitude_at_second;
    load.triangular = magnitude_at_first == magnitude_at_second ? 0 : 1;
    return PlaceBetweenPoints(load, first, second, settings, manager, mesh);
}

bool AddImportedUniformLoad(const DPoint& first, const DPoint& second, double magnitude, CProjectSettings& settings,
                            GKT_EntityManager& manager, QXMesh* mesh) {
    CDistributedLoad load;
    load.type = CDistributedLoad::kNormal;
    // Equal magnitudes at both ends keep the load uniform however many pieces the line is cut
    // into.
    load.magnitude1 = magnitude;
    load.magnitude2 = magnitude;
    load.triangular = 0;
    load.is_staged = 0;
    return PlaceBetweenPoints(load, first, second, settings, manager, mesh);
}

int UpdateTractionGroups(CProjectSettings& settings, GKT_EntityManager& manager, QXMesh* mesh) {
    std::vector<CEntity*> groups;
    CFilterSlotIterator(manager, kSlotTractionGroups).CollectAll(groups);
    // The boundaries' geometry stays as it is while the groups are refitted.
    CTractionBoundaryLookup lookup(manager);
    std::vector<CEntity*> failed;
    for (auto it = groups.rbegin(); it != groups.rend(); ++it) {
        auto* group = dynamic_cast<CQuarvel_TractionGroup*>(*it);
        if (!group) continue;
        // Refit assigns the boundary links without passing the mesh, so the load is applied once
        // more with it afterwards. Failed groups are only collected here and deleted after the
        // loop.
        if (group->Refit(settings, lookup, mesh))
            group->ApplyToSegments(settings, lookup, mesh);
        else
            failed.push_back(group);
    }
    if (failed.empty()) return 0;
    // One pass over the manager for all of them.
    const CEntityMark mark;
    // Marks come from a limited pool. The mark is cleared first, so that entities still carrying
    // it from earlier use are not deleted along with the failed groups; without a free mark they
    // are removed one by one.
    if (mark.has_slot()) {
        manager.clear_mark(mark.get_id());
        for (CEntity* e : failed) manager.apply_mark_to_entity(e, kOpSet, mark.get_id());
        manager.delete_marked(mark.get_id(), false);
    } else {
        for (CEntity* e : failed) manager.remove_entity(e, false);
    }
    return int(failed.size());
}

bool HasTractionGroups(GKT_EntityManager& manager) { return manager.filter_list_count(kSlotTractionGroups) > 0; }

bool GetMaxTractionGroupMagnitude(GKT_EntityManager& manager, double& max) {
    // With no group to report a magnitude this value is what the caller gets, so the result must
    // be checked before max is used.
    max = -DBL_MAX;
    std::vector<CEntity*> groups;
    CFilterSlotIterator(manager, kSlotTractionGroups).CollectAll(groups);
    bool any = false;
    for (CEntity* e : groups) {
        // The call stands before the or, so it runs for each group. The other way round, the first
        // success would stop later groups from raising max.
        if (const auto* group = dynamic_cast<const CQuarvel_TractionGroup*>(e))
            any = group->GetMaxTractionMagnitude(max) || any;
    }
    return any;
}

int RecreateTractionGroupsFromMesh(GKT_EntityManager& manager, CProjectSettings& settings, QXMesh* mesh) {
    if (!mesh) return 0;
    // Gathered up front because the loop below adds groups to the manager, which would change the
    // entity list while it is being walked.
    std::vector<CQuarvelMeshablePoly*> boundaries;
    for (CEntity* e : manager.entities()) {
        const int type = e->get_type_code();
        if (type != kTypeExternal && type != kTypeExcavation && type != kTypeMaterial && type != kTypeStage) continue;
        if (auto* b = dynamic_cast<CQuarvelMeshablePoly*>(e)) boundaries.push_back(b);
    }
    CTractionBoundaryLookup lookup(manager);
    const int stage_count = settings.analysis().GetStageCount();
    std::unordered_set<int> made;
    int lowest_free = 1;
    std::vector<CEdgeLoad> records;
    std::vector<double> factors;
    for (CQuarvelMeshablePoly* boundary : boundaries) {
        if (boundary->get_vertex_count() == 0) continue;
        for (int j = boundary->FirstSegment(); j <= boundary->get_last_index(); ++j) {
            // A coincident segment of a boundary loaded a moment ago.
            if (boundary->HasTraction(j) && made.count(boundary->GetSegmentTraction(j)->group_id)) continue;
            int a = -1, b = -1;
            // A segment is skipped unless the mesh yields end nodes for it and edge loads between
            // them, so only edges that carry a load produce a group.
            if (!boundary->GetSegmentEndNodes(j, mesh, a, b)) continue;
            if (!mesh->GetEdgeLoadsBetween(a, b, records)) continue;
            double magnitude = 0.0, angle = 0.0;
            if (!LoadOfEdgeRecords(records, stage_count, magnitude, angle, factors)) continue;
            auto* group = new CQuarvel_TractionGroup;
            // The factors belong to this edge: LoadOfEdgeRecords empties them on each call, so
            // nothing carries over from the edge before.
            group->PlaceLoad(MeshEdgeLoad(angle, magnitude, factors),
                             {boundary->SegmentStart(j), boundary->SegmentEnd(j)}, settings, lookup, mesh,
                             lowest_free);
            manager.add_entity(group, false);
            lowest_free = group->GetGroupId() + 1;
            made.insert(group->GetGroupId());
        }
    }
    return int(made.size());
}
