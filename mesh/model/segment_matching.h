#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "framework/core/dpoint.h"

class CEntity;
class CQuarvelMeshablePoly;

// Matching the segments kept from an old model to the boundary segments of
// the current one, which may have been split, joined or reversed in between.

// One segment of a model boundary: segment `index` runs from vertex index - 1
// to vertex index; segment 0 exists only on a closed boundary and runs from
// the last vertex to vertex 0.
struct CBoundarySegment {
    const CQuarvelMeshablePoly* boundary = nullptr;
    int index = 0;
    // The boundary's type code.
    int type = 0;
    DPoint start;
    DPoint end;
};

// The segments of the boundaries in list order, each boundary's from vertex 0
// on; entities that are no boundary are passed over. The first external
// boundary of the list is the reference: an excavation segment whose two
// ends coincide with one of its segments, in either direction, is left out,
// since the external segment stands for it. A segment whose two ends
// coincide is left out too: it has no mesh edge to carry anything. Without
// an external boundary the list is empty and the answer false.
bool WalkBoundarySegments(const std::vector<CEntity*>& boundaries, std::vector<CBoundarySegment>& segments);

// Points answering which of them may coincide with a query point by
// DPoint::is_equal: every one that does, and perhaps a few more, in
// ascending index. Non-finite points are never answered.
class CPointCellIndex {
public:
    void Build(const std::vector<DPoint>& points);
    void Near(const DPoint& query, std::vector<int>& indices) const;

private:
    struct Entry {
        std::uint64_t cell;
        int index;
    };
    std::uint64_t CellKey(long long cx, long long cy) const;
    long long CellOf(double v) const;

    std::vector<Entry> entries_;
    double cell_ = 2e-9;
    double largest_ = 0.0;
};

// The length tolerance of on-segment tests among the segments: SizeTolerance
// of their box, the same for a model at the origin and at map coordinates.
double SegmentsTolerance(const std::vector<CBoundarySegment>& segments);

// The two ends of a kept segment.
struct CSegmentEnds {
    DPoint start;
    DPoint end;
};

template <class Record>
std::vector<CSegmentEnds> SegmentEndsOf(const std::vector<Record>& records) {
    std::vector<CSegmentEnds> ends;
    ends.reserve(records.size());
    for (const Record& r : records) ends.push_back({r.start, r.end});
    return ends;
}

// Drops the records whose keep flag is clear, keeping the others' order.
template <class Record>
void KeepRecords(std::vector<Record>& records, const std::vector<std::uint8_t>& keep) {
    std::size_t to = 0;
    for (std::size_t i = 0; i < records.size(); ++i) {
        if (keep[i]) {
            if (to != i) records[to] = std::move(records[i]);
            ++to;
        }
    }
    records.erase(records.begin() + std::ptrdiff_t(to), records.end());
}

// A new segment lying on kept segment R. t1 and t2 are the new start's and
// end's places along R (0 at R's start, 1 at its end); opposite when the new
// segment runs against R. Each of the new ends is at the end of R it
// corresponds to, or inside R.
struct CInsideMatch {
    double t1 = 0.0;
    double t2 = 1.0;
    bool opposite = false;
    bool first_at_end = false;
    bool second_at_end = false;
};

// A kept segment lying on a new one, with where its ends fall on it.
struct CCoveredRecord {
    int record = -1;
    bool start_at_new_start = false;
    bool end_at_new_start = false;
    bool start_at_new_end = false;
    bool end_at_new_end = false;
    // Its squared length.
    double length2 = 0.0;
};

// What each kind of kept data does with a match; each answers whether the
// data was put on the mesh.
class CSegmentMatchRules {
public:
    virtual ~CSegmentMatchRules() = default;
    // Both ends coincide with the record's, in its direction or against it.
    virtual bool ApplyExact(int record, const CBoundarySegment& segment, bool opposite) = 0;
    // The segment lies on the record.
    virtual bool ApplyInside(int record, const CBoundarySegment& segment, const CInsideMatch& match) = 0;
    // The records lying on the segment, as visited: from the last record to
    // the first. Never empty.
    virtual bool ApplyCovering(const CBoundarySegment& segment, const std::vector<CCoveredRecord>& covered) = 0;
};

// How the matching finds its candidates: through indexes of the records'
// ends and boxes, or by testing every record for every segment (the plain
// form that the indexes answer as).
enum class CSegmentSearch { kIndexed, kEveryRecord };

struct CMatchResult {
    // Per record: it stays kept.
    std::vector<std::uint8_t> keep;
    // Records that no rule put on the mesh.
    int not_placed = 0;
};

// The three steps over the segments of the walk:
// 1. exact: for each segment in order, the first record whose ends coincide
//    with the segment's in the same or the opposite direction; the record is
//    used up.
// 2. a segment inside a record: for each segment left, from the last to the
//    first, the first record left (whether it served a segment of this step
//    already or not) on which both ends lie; the records that served are
//    used up afterwards.
// 3. records inside a segment: for each segment still left, from the last to
//    the first, every record left that lies on it and served no segment of
//    this step yet; these records stay kept.
// On-segment tests take a length tolerance of the size of the segments' box
// (SizeTolerance), the same at the origin and at map coordinates; a place
// counts as an end when it lies within that length of it.
// Without segments nothing is matched and every record stays.
CMatchResult MatchSegments(const std::vector<CSegmentEnds>& records, const std::vector<CBoundarySegment>& segments,
                           CSegmentMatchRules& rules, CSegmentSearch search = CSegmentSearch::kIndexed);
