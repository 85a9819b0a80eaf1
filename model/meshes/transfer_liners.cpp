/*
 * Carries liners, liner moments and liner hinges from one mesh to another. The capture methods
 * read a mesh into records that hold coordinates, and the apply methods use these to find the
 * places in the mesh they are given. Liners are captured and laid by boundary segment, through
 * MatchSegments and the rules here, while moments and hinges sit at single points and are added
 * directly. The apply methods return the number of records that found no place. They also work on
 * the stored records themselves: the liner list goes through KeepRecords, and moment factors and
 * hinge stages are fitted to the stage count.
 */
#include <algorithm>
#include <array>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "framework/core/geometry.h"
#include "mesh/generator/mesh.h"
#include "model/meshes/mesh_data_transfer.h"
#include "model/objects/boundaries/meshable_poly.h"

namespace {

// A hinge that is never removed, as the mesh keeps it.
constexpr int kHingeNeverRemoved = -1;

// The first node fills the upper 32 bits and the last node the lower, so the key keeps the
// direction: nodes 3 and 7 give another key than 7 and 3. The casts through 32 bits keep the sign
// of a negative last node out of the upper half.
std::uint64_t LinerEndsKey(int first, int last) {
    return std::uint64_t(std::uint32_t(first)) << 32 | std::uint32_t(last);
}

// The members of the node's group of coincident nodes, or the node alone.
std::vector<int> NodeWithCopies(const QXMesh& mesh, int node) {
    std::vector<int> group;
    if (mesh.GetCoincidentGroup(node, group, true) == 0) group.assign(1, node);
    return group;
}

// The liners by their first and last node, each list in index order.
class LinerEndsIndex {
public:
    explicit LinerEndsIndex(const QXMesh& mesh) {
        for (int i = 0; i < mesh.GetLinerElementCount(); ++i) {
            const CMeshLinerElement& liner = *mesh.GetLinerElement(i);
            by_ends_[LinerEndsKey(liner.first_node, liner.last_node)].push_back(i);
        }
    }

    // The first liner not used yet from a node of `from` to a node of `to`; -1 when none.
    int FirstUnused(const std::vector<int>& from, const std::vector<int>& to,
                    const std::vector<std::uint8_t>& used) const {
        // Each list is in ascending order, so its first unused liner is its lowest and the inner
        // loop can stop there. Comparing with best then gives the lowest index over all pairs of
        // coincident nodes.
        int best = -1;
        for (const int a : from) {
            for (const int b : to) {
                const auto it = by_ends_.find(LinerEndsKey(a, b));
                if (it == by_ends_.end()) continue;
                for (const int i : it->second) {
                    if (used[std::size_t(i)]) continue;
                    if (best < 0 || i < best) best = i;
                    break;
                }
            }
        }
        return best;
    }

private:
    std::unordered_map<std::uint64_t, std::vector<int>> by_ends_;
};

// Places liner records on segments. A liner has the same property and presence along its whole
// length, so unlike conditions with separate end values, only the direction matters when a segment
// is part of a record.
class LinerMatchRules final : public CSegmentMatchRules {
public:
    LinerMatchRules(const std::vector<CLinerSegmentRecord>& records, QXMesh& mesh, int stage_count)
        : records_(records), mesh_(mesh), stage_count_(stage_count) {}

    bool ApplyExact(int record, const CBoundarySegment& s, bool opposite) override {
        return Lay(records_[std::size_t(record)], s, opposite);
    }

    bool ApplyInside(int record, const CBoundarySegment& s, const CInsideMatch& m) override {
        return Lay(records_[std::size_t(record)], s, m.opposite);
    }

    bool ApplyCovering(const CBoundarySegment& s, const std::vector<CCoveredRecord>& covered) override {
        int start = -1, end = -1;
        bool start_with = false;
        for (const CCoveredRecord& c : covered) {
            if (c.start_at_new_start || c.end_at_new_start) {
                start = c.record;
                start_with = !c.end_at_new_start;
            }
            // The direction of the record at the far end is not needed, since only the record at
            // the start is laid, with its own presence and orientation.
            if (c.start_at_new_end || c.end_at_new_end) end = c.record;
        }
        if (start < 0 || end < 0) return false;
        const CLinerSegmentRecord& a = records_[std::size_t(start)];
        const CLinerSegmentRecord& b = records_[std::size_t(end)];
        // Pieces of different liners make no one liner.
        if (a.property_index != b.property_index || a.composite != b.composite) return false;
        return Lay(a, s, !start_with);
    }

private:
    // The record's liner along the segment, turned round when it is met
    // against its own direction so that it keeps its orientation.
    bool Lay(const CLinerSegmentRecord& r, const CBoundarySegment& s, bool against) {
        // Two turns cancel out: a liner captured as reversed and met against its record's
        // direction is laid unreversed, and one turn alone lays it reversed.
        return CMeshDataTransfer::ApplyLinerSegment(r, s.start, s.end, mesh_, stage_count_,
                                                    (r.reversed != 0) != against);
    }

    const std::vector<CLinerSegmentRecord>& records_;
    QXMesh& mesh_;
    int stage_count_;
};

// One record per item, with the position of the item's node.
template <class Item, class Record>
void KeepWithPositions(const QXMesh& mesh, const std::vector<Item>& items, Item Record::*item,
                       std::vector<Record>& records) {
    // Earlier records are replaced here, while CaptureLiners adds to its list.
    records.assign(items.size(), Record{});
    for (std::size_t i = 0; i < items.size(); ++i) {
        mesh.GetNodeXY(items[i].node, records[i].position.x, records[i].position.y);
        records[i].*item = items[i];
    }
}

}  // namespace

// Finds the liner of each boundary segment by looking up the segment's last mesh edge among the
// liners' end nodes. Nothing is recorded for a segment whose edge has no node at either end or no
// unused liner.
void CMeshDataTransfer::CaptureLiners(QXMesh& mesh, int stage_count) {
    if (mesh.GetLinerElementCount() == 0 || !IsModelStageCount(stage_count)) return;
    // One flag per liner, so that no liner is recorded for two segments, even where boundaries lie
    // on each other.
    std::vector<std::uint8_t> used(std::size_t(mesh.GetLinerElementCount()), 0);
    const LinerEndsIndex liners(mesh);
    std::vector<CEntity*> boundaries;
    CollectLinerBoundaries(boundaries);
    for (CEntity* e : boundaries) {
        const auto* b = dynamic_cast<const CQuarvelMeshablePoly*>(e);
        if (b == nullptr) continue;
        const double tol = b->has_undefined_extents()
                               ? -1.0
                               : RelativeTolerance4(b->get_bottom(), b->get_right(), b->get_top(), b->get_left());
        const int n = b->get_vertex_count();
        // Segment k ends at vertex k. In a closed boundary segment 0 runs from the last vertex to
        // vertex 0; an open one has no such segment and starts at 1.
        for (int k = b->is_closed() ? 0 : 1; k < n; ++k) {
            const DPoint p1 = b->get_vertex_point(k == 0 ? n - 1 : k - 1);
            const DPoint p2 = b->get_vertex_point(k);
            // The segment's last mesh edge: from its last discretization point to its end.
            const CPointList& points = b->get_segment_points(k);
            // Without discretization points the whole segment is one edge. For a segment from 0 to
            // 10 with points at 2.5, 5 and 7.5, the edge looked up runs from 7.5 to 10.
            const DPoint q = points.get_count() > 0 ? points[points.get_count() - 1] : p1;
            const int near_end = mesh.FindNodeAt(q.x, q.y, kFirstMeshNode, tol);
            const int end = mesh.FindNodeAt(p2.x, p2.y, kFirstMeshNode, tol);
            if (near_end < 0 || end < 0) continue;
            const std::vector<int> from = NodeWithCopies(mesh, near_end);
            const std::vector<int> to = NodeWithCopies(mesh, end);
            const int along = liners.FirstUnused(from, to, used);
            const int against = liners.FirstUnused(to, from, used);
            if (along < 0 && against < 0) continue;
            // When both directions have an unused liner, the one with the lower index is taken:
            // along 5 and against 3 gives the reversed liner 3. The other stays free for a later
            // segment.
            const bool reversed = along < 0 || (against >= 0 && against < along);
            const int index = reversed ? against : along;
            used[std::size_t(index)] = 1;
            const CMeshLinerElement& liner = *mesh.GetLinerElement(index);
            CLinerSegmentRecord record;
            record.start = p1;
            record.end = p2;
            record.composite = liner.IsComposite() ? 1 : 0;
            // The index is kept without the offset of its kind, which ApplyLinerSegment adds again
            // from the composite flag.
            record.property_index = liner.property - (record.composite ? kCompositeLinerOffset : kFirstLinerProperty);
            record.presence.assign(liner.presence.begin(), liner.presence.begin() + stage_count);
            record.reversed = reversed ? 1 : 0;
            liners_.push_back(std::move(record));
        }
    }
}

void CMeshDataTransfer::CaptureLinerMoments(const QXMesh& mesh) {
    std::vector<CLinerMoment> moments;
    mesh.CopyLinerMoments(moments);
    KeepWithPositions(mesh, moments, &CLinerMomentRecord::moment, moments_);
}

void CMeshDataTransfer::CaptureLinerHinges(const QXMesh& mesh) {
    std::vector<CLinerHinge> hinges;
    mesh.CopyLinerHinges(hinges);
    KeepWithPositions(mesh, hinges, &CLinerHingeRecord::hinge, hinges_);
}

bool CMeshDataTransfer::ApplyLinerSegment(const CLinerSegmentRecord& record, const DPoint& p1, const DPoint& p2,
                                          QXMesh& mesh, int stage_count, bool reversed) {
    // Stages past those captured repeat the last one captured.
    std::array<std::uint8_t, kStageCount> presence{};
    // The count is limited by both the record and the model. With presence 0, 1, 1 and a stage
    // count of 5, n is 3 and the later stages get 1; with a stage count of 1, n is 1 and all
    // stages get 0. An empty record leaves every stage 0.
    const int n = std::min(std::clamp(stage_count, 0, kStageCount), int(record.presence.size()));
    if (n > 0) {
        std::copy(record.presence.begin(), record.presence.begin() + n, presence.begin());
        std::fill(presence.begin() + n, presence.end(), record.presence[std::size_t(n - 1)]);
    }
    const int number = record.property_index + (record.composite ? kCompositeLinerOffset : kFirstLinerProperty);
    return mesh.AddLinerAlongPath(p1, p2, number, presence.data(), reversed);
}

int CMeshDataTransfer::ApplyLiners(QXMesh& mesh, int stage_count) {
    if (!IsModelStageCount(stage_count)) return int(liners_.size());
    std::vector<CEntity*> boundaries;
    CollectLinerBoundaries(boundaries);
    std::vector<CBoundarySegment> segments;
    WalkBoundarySegments(boundaries, segments);
    LinerMatchRules rules(liners_, mesh, stage_count);
    const CMatchResult result = MatchSegments(SegmentEndsOf(liners_), segments, rules, search_);
    // The rules hold a reference to this list and use record indices, so it may change only after
    // matching.
    KeepRecords(liners_, result.keep);
    return result.not_placed;
}

int CMeshDataTransfer::ApplyLinerMoments(QXMesh& mesh, int stage_count) {
    if (!IsModelStageCount(stage_count)) return int(moments_.size());
    int not_placed = 0;
    for (CLinerMomentRecord& r : moments_) {
        std::array<double, kStageCount>& factors = r.moment.factors;
        // The factor of the model's last stage fills the rest of the array: with three stages,
        // factor 2 is copied to index 3 and on. This writes into the stored record, so the old
        // later factors are gone afterwards.
        std::fill(factors.begin() + stage_count, factors.end(), factors[std::size_t(stage_count - 1)]);
        if (!mesh.AddLinerMomentAtPoint(r.position, r.moment, true)) ++not_placed;
    }
    return not_placed;
}

int CMeshDataTransfer::ApplyLinerHinges(QXMesh& mesh, int stage_count) {
    if (!IsModelStageCount(stage_count)) return int(hinges_.size());
    int not_placed = 0;
    for (CLinerHingeRecord& r : hinges_) {
        // A hinge put in after the model's last stage has no stage to be in.
        if (r.hinge.install_stage >= stage_count) {
            ++not_placed;
            continue;
        }
        // A removal past the last stage does not happen in this model, so the hinge becomes one
        // that stays. With four stages, a hinge installed at 1 and removed at 5 is kept through
        // stage 3. The stored record is changed too.
        if (r.hinge.is_removed && r.hinge.remove_stage >= stage_count) {
            r.hinge.is_removed = 0;
            r.hinge.remove_stage = kHingeNeverRemoved;
        }
        if (!mesh.AddLinerHingeAtPoint(r.position, r.hinge, true)) ++not_placed;
    }
    return not_placed;
}
