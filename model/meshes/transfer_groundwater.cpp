/*
 * Lays captured groundwater conditions on the model's present boundary segments in a given mesh.
 * ApplyGroundwater collects the segments and hands them to MatchSegments, which calls back the
 * rules here for a segment that equals a record, lies inside one or covers several. Each rule
 * turns the record's end, interior and edge lists into the direction of the segment, and SetAlong
 * finds the two end nodes and sets the conditions between them.
 */
#include <vector>

#include "mesh/generator/mesh.h"
#include "model/meshes/mesh_data_transfer.h"

namespace {

// The list as seen from the segment's other end: normal infiltration, which
// is signed by the direction along the boundary, changes sign.
CStagedGroundwater SeenAgainst(const CStagedGroundwater& list) {
    std::vector<CGroundwaterBC> stages(static_cast<std::size_t>(kStageCount));
    for (int s = 0; s < kStageCount; ++s) {
        // The sign is changed on a copy, so the record itself stays as captured and can serve
        // another segment.
        CGroundwaterBC bc = *list.GetAt(s);
        if (bc.type == kGroundwaterNormalInfiltration) bc.value = -bc.value;
        stages[std::size_t(s)] = bc;
    }
    CStagedGroundwater seen(CGroundwaterBC{});
    seen.SetFromArray(stages);
    return seen;
}

// Stages from stage_count on are not compared, so differences there do not keep two records from
// being joined.
bool SameUpToStageCount(const CStagedGroundwater& a, const CStagedGroundwater& b, int stage_count) {
    for (int s = 0; s < stage_count; ++s) {
        if (!a.GetAt(s)->IsSame(*b.GetAt(s))) return false;
    }
    return true;
}

class GroundwaterMatchRules final : public CSegmentMatchRules {
public:
    GroundwaterMatchRules(const std::vector<CSegmentGroundwaterRecord>& records, QXMesh& mesh, int stage_count)
        : records_(records), mesh_(mesh), stage_count_(stage_count) {}

    bool ApplyExact(int record, const CBoundarySegment& s, bool opposite) override {
        const CSegmentGroundwaterRecord& r = records_[std::size_t(record)];
        if (!opposite) return SetAlong(s, r.start_node, r.end_node, r.interior, r.first_edge);
        return SetAlong(s, r.end_node, r.start_node, r.interior, SeenAgainst(r.first_edge));
    }

    // An end of the segment that is not an end of the record lies in the record's interior and
    // takes the interior list. With a record from 0 to 10 and a segment from 4 to 10, the node at
    // 4 gets the interior list and the node at 10 the record's end list.
    bool ApplyInside(int record, const CBoundarySegment& s, const CInsideMatch& m) override {
        const CSegmentGroundwaterRecord& r = records_[std::size_t(record)];
        const CStagedGroundwater& first_end = m.opposite ? r.end_node : r.start_node;
        const CStagedGroundwater& second_end = m.opposite ? r.start_node : r.end_node;
        return SetAlong(s, m.first_at_end ? first_end : r.interior, m.second_at_end ? second_end : r.interior,
                        r.interior, m.opposite ? SeenAgainst(r.first_edge) : r.first_edge);
    }

    bool ApplyCovering(const CBoundarySegment& s, const std::vector<CCoveredRecord>& covered) override {
        int start = -1, end = -1;
        bool start_with = false, end_with = false;
        // A record runs with the segment when its start is at the segment's start
        // or its end at the segment's end; later records overwrite.
        for (const CCoveredRecord& c : covered) {
            if (c.start_at_new_start || c.end_at_new_start) {
                start = c.record;
                start_with = !c.end_at_new_start;
            }
            if (c.start_at_new_end || c.end_at_new_end) {
                end = c.record;
                end_with = c.end_at_new_end;
            }
        }
        // Both ends of the segment must be the end of some record; otherwise nothing is set.
        if (start < 0 || end < 0) return false;
        const CSegmentGroundwaterRecord& a = records_[std::size_t(start)];
        const CSegmentGroundwaterRecord& b = records_[std::size_t(end)];
        // Where the two records meet, they must say the same.
        const CStagedGroundwater& a_far = start_with ? a.end_node : a.start_node;
        const CStagedGroundwater& b_far = end_with ? b.start_node : b.end_node;
        // Both edge lists are put in the segment's direction before they are compared. An
        // infiltration of 2 in a record running with the segment and one of -2 in a record running
        // against it are the same flow, and would otherwise count as different.
        const CStagedGroundwater a_edge = start_with ? a.first_edge : SeenAgainst(a.first_edge);
        const CStagedGroundwater b_edge = end_with ? b.first_edge : SeenAgainst(b.first_edge);
        if (!SameUpToStageCount(a_far, b_far, stage_count_) ||
            !SameUpToStageCount(a.interior, b.interior, stage_count_) ||
            !SameUpToStageCount(a_edge, b_edge, stage_count_)) {
            return false;
        }
        return SetAlong(s, start_with ? a.start_node : a.end_node, end_with ? b.end_node : b.start_node, a.interior,
                        a_edge);
    }

private:
    bool SetAlong(const CBoundarySegment& s, const CStagedGroundwater& first, const CStagedGroundwater& second,
                  const CStagedGroundwater& interior, const CStagedGroundwater& edges) {
        const int m1 = CMeshDataTransfer::NodeAt(mesh_, s.start);
        // The second lookup is skipped when the first finds no node, and a missing node at either
        // end makes the rule fail before the mesh is changed.
        const int m2 = m1 < 0 ? -1 : CMeshDataTransfer::NodeAt(mesh_, s.end);
        if (m2 < 0) return false;
        return mesh_.SetGroundwaterBCAlongBoundary(m1, m2, stage_count_, first, second, interior, edges);
    }

    const std::vector<CSegmentGroundwaterRecord>& records_;
    QXMesh& mesh_;
    int stage_count_;
};

}  // namespace

int CMeshDataTransfer::ApplyGroundwater(QXMesh& mesh, int stage_count) {
    // With a stage count the model cannot have, every record counts as not placed and the list
    // stays untouched.
    if (!IsModelStageCount(stage_count)) return int(groundwater_.size());
    std::vector<CBoundarySegment> segments;
    WalkModelSegments(segments);
    GroundwaterMatchRules rules(groundwater_, mesh, stage_count);
    const CMatchResult result = MatchSegments(SegmentEndsOf(groundwater_), segments, rules, search_);
    // This has to follow the matching, because the rules refer to this same list by record index.
    KeepRecords(groundwater_, result.keep);
    return result.not_placed;
}
