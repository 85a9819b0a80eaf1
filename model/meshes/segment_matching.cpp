#include "model/meshes/segment_matching.h"

#include <algorithm>
#include <cmath>

#include "framework/core/geometry.h"
#include "mesh/generator/element_box_index.h"
#include "model/objects/boundaries/meshable_poly.h"
#include "model/objects/settings/model_kinds.h"

namespace {

bool IsFinitePoint(const DPoint& p) { return std::isfinite(p.x) && std::isfinite(p.y); }

double LargestCoordinate(const DPoint& p) { return std::max(std::fabs(p.x), std::fabs(p.y)); }

}  // namespace

double SegmentsTolerance(const std::vector<CBoundarySegment>& segments) {
    CSizeBox box;
    for (const CBoundarySegment& s : segments) {
        box.Add(s.start);
        box.Add(s.end);
    }
    return box.Tolerance();
}

namespace {

// How near 0 or 1 a place along a to b counts as an end: the length
// tolerance as a fraction of the segment's length.
double EndFraction(const DPoint& a, const DPoint& b, double tol) {
    const double length = std::hypot(b.x - a.x, b.y - a.y);
    return length > 2.0 * tol ? tol / length : 0.5;
}

// Where p falls along a to b with the tolerance; t stays as given for a
// segment shorter than the tolerance both ways.
bool PlaceOnSegment(const DPoint& p, const DPoint& a, const DPoint& b, double tol, double& t) {
    return IsPointOnSegment(p, a, b, &t, tol);
}

// Whether the kept segment holds both new ends: their places along it.
bool HoldsBothEnds(const CSegmentEnds& r, const CBoundarySegment& s, double tol, double& t1, double& t2) {
    t1 = 0.0;
    t2 = 1.0;
    return PlaceOnSegment(s.start, r.start, r.end, tol, t1) && PlaceOnSegment(s.end, r.start, r.end, tol, t2);
}

// Whether the kept segment lies on the new one, with where its ends fall.
bool LiesOn(const CSegmentEnds& r, int index, const CBoundarySegment& s, double tol, CCoveredRecord& covered) {
    double ta = 0.0, tb = 1.0;
    if (!PlaceOnSegment(r.start, s.start, s.end, tol, ta) || !PlaceOnSegment(r.end, s.start, s.end, tol, tb)) {
        return false;
    }
    const double dx = r.end.x - r.start.x, dy = r.end.y - r.start.y;
    const double end = EndFraction(s.start, s.end, tol);
    covered = {index, ta < end, tb < end, ta > 1.0 - end, tb > 1.0 - end, dx * dx + dy * dy};
    return true;
}

// The candidates of the three steps, found through indexes or by testing
// every record; both give the same records in the same order.
class KeptSegmentFinder {
public:
    KeptSegmentFinder(const std::vector<CSegmentEnds>& records, CSegmentSearch search, double tol)
        : records_(records), search_(search), tol_(tol) {
        if (search_ != CSegmentSearch::kIndexed) return;
        std::vector<DPoint> starts;
        starts.reserve(records_.size());
        for (const CSegmentEnds& r : records_) starts.push_back(r.start);
        starts_.Build(starts);
    }

    // The first live record whose ends coincide with the segment's, and in
    // which direction; -1 when none.
    int Exact(const CBoundarySegment& s, const std::vector<std::uint8_t>& live, bool& opposite) {
        // Equal by the points' own test (which the start index answers for)
        // and within the length tolerance of the model's size.
        const auto coincide = [this](const DPoint& a, const DPoint& b) {
            return a.is_equal(b) && PointsCoincide(a, b, tol_);
        };
        const auto same = [&](int r) {
            return live[std::size_t(r)] && coincide(s.start, records_[std::size_t(r)].start) &&
                   coincide(s.end, records_[std::size_t(r)].end);
        };
        const auto reverse = [&](int r) {
            return live[std::size_t(r)] && coincide(s.end, records_[std::size_t(r)].start) &&
                   coincide(s.start, records_[std::size_t(r)].end);
        };
        if (search_ == CSegmentSearch::kEveryRecord) {
            for (int r = 0; r < int(records_.size()); ++r) {
                opposite = false;
                if (same(r)) return r;
                opposite = true;
                if (reverse(r)) return r;
            }
            return -1;
        }
        // A record of the same direction starts at the segment's start, one
        // of the opposite direction at its end.
        int first_same = -1, first_reverse = -1;
        starts_.Near(s.start, near_);
        for (const int r : near_) {
            if (same(r)) {
                first_same = r;
                break;
            }
        }
        starts_.Near(s.end, near_);
        for (const int r : near_) {
            if (first_same >= 0 && r > first_same) break;
            if (reverse(r)) {
                first_reverse = r;
                break;
            }
        }
        if (first_same < 0 && first_reverse < 0) return -1;
        opposite = first_same < 0 || (first_reverse >= 0 && first_reverse < first_same);
        return opposite ? first_reverse : first_same;
    }

    // The boxes of the live records, grown by their tolerances, for the
    // steps that follow.
    void IndexLive(const std::vector<std::uint8_t>& live) {
        if (search_ != CSegmentSearch::kIndexed) return;
        items_.clear();
        std::vector<CElementBoxIndex::Box> boxes;
        for (int r = 0; r < int(records_.size()); ++r) {
            const CSegmentEnds& e = records_[std::size_t(r)];
            if (!live[std::size_t(r)] || !IsFinitePoint(e.start) || !IsFinitePoint(e.end)) continue;
            const double tol = tol_;
            boxes.push_back({std::min(e.start.x, e.end.x) - tol, std::min(e.start.y, e.end.y) - tol,
                             std::max(e.start.x, e.end.x) + tol, std::max(e.start.y, e.end.y) + tol});
            items_.push_back(r);
        }
        boxes_.Build(std::move(boxes));
    }

    // The first live record on which both ends of the segment lie; -1 when none.
    int Inside(const CBoundarySegment& s, const std::vector<std::uint8_t>& live, double& t1, double& t2) {
        const auto holds = [&](int r) {
            return live[std::size_t(r)] && HoldsBothEnds(records_[std::size_t(r)], s, tol_, t1, t2);
        };
        if (search_ == CSegmentSearch::kEveryRecord) {
            for (int r = 0; r < int(records_.size()); ++r) {
                if (holds(r)) return r;
            }
            return -1;
        }
        if (!IsFinitePoint(s.start)) return -1;
        boxes_.Query(s.start.x, s.start.y, s.start.x, s.start.y, found_);
        for (const int item : found_) {
            if (holds(items_[std::size_t(item)])) return items_[std::size_t(item)];
        }
        return -1;
    }

    // Every live record not yet taken that lies on the segment, in record order.
    void Covered(const CBoundarySegment& s, const std::vector<std::uint8_t>& live,
                 const std::vector<std::uint8_t>& taken, std::vector<CCoveredRecord>& covered) {
        covered.clear();
        CCoveredRecord c;
        const auto add = [&](int r) {
            if (live[std::size_t(r)] && !taken[std::size_t(r)] && LiesOn(records_[std::size_t(r)], r, s, tol_, c)) {
                covered.push_back(c);
            }
        };
        if (search_ == CSegmentSearch::kEveryRecord) {
            for (int r = 0; r < int(records_.size()); ++r) add(r);
            return;
        }
        if (!IsFinitePoint(s.start) || !IsFinitePoint(s.end)) return;
        boxes_.Query(std::min(s.start.x, s.end.x), std::min(s.start.y, s.end.y), std::max(s.start.x, s.end.x),
                     std::max(s.start.y, s.end.y), found_);
        for (const int item : found_) add(items_[std::size_t(item)]);
    }

private:
    const std::vector<CSegmentEnds>& records_;
    CSegmentSearch search_;
    double tol_;
    CPointCellIndex starts_;
    CElementBoxIndex boxes_;
    // The record of each box; ascending, so the boxes' answers keep record order.
    std::vector<int> items_;
    std::vector<int> near_;
    std::vector<int> found_;
};

// Whether both ends of the segment coincide with those of an external
// segment, in either direction; on_external indexes the external starts.
bool IsOnExternalBoundary(const CBoundarySegment& s, const std::vector<CBoundarySegment>& external_segments,
                          const CPointCellIndex& on_external, std::vector<int>& near) {
    const auto external_runs = [&](const DPoint& from, const DPoint& to) {
        on_external.Near(from, near);
        for (const int k : near) {
            const CBoundarySegment& e = external_segments[std::size_t(k)];
            if (e.start.is_equal(from) && e.end.is_equal(to)) return true;
        }
        return false;
    };
    return external_runs(s.start, s.end) || external_runs(s.end, s.start);
}

}  // namespace

bool WalkBoundarySegments(const std::vector<CEntity*>& boundaries, std::vector<CBoundarySegment>& segments) {
    segments.clear();
    const CQuarvelMeshablePoly* external = nullptr;
    for (const CEntity* e : boundaries) {
        if (e != nullptr && e->get_type_code() == kTypeExternal) {
            external = dynamic_cast<const CQuarvelMeshablePoly*>(e);
            if (external != nullptr) break;
        }
    }
    if (external == nullptr) return false;

    const auto add_segments = [](const CQuarvelMeshablePoly& b, std::vector<CBoundarySegment>& out) {
        const int n = b.get_vertex_count();
        for (int i = b.is_closed() ? 0 : 1; i < n; ++i) {
            const DPoint start = b.get_vertex_point(i == 0 ? n - 1 : i - 1);
            const DPoint end = b.get_vertex_point(i);
            if (start.is_equal(end)) continue;
            out.push_back({&b, i, b.get_type_code(), start, end});
        }
    };
    std::vector<CBoundarySegment> external_segments;
    add_segments(*external, external_segments);
    std::vector<DPoint> external_starts;
    for (const CBoundarySegment& s : external_segments) external_starts.push_back(s.start);
    CPointCellIndex on_external;
    on_external.Build(external_starts);
    std::vector<int> near;

    std::vector<CBoundarySegment> own;
    for (const CEntity* e : boundaries) {
        const auto* b = dynamic_cast<const CQuarvelMeshablePoly*>(e);
        if (b == nullptr) continue;
        own.clear();
        add_segments(*b, own);
        for (const CBoundarySegment& s : own) {
            if (s.type == kTypeExcavation && IsOnExternalBoundary(s, external_segments, on_external, near)) continue;
            segments.push_back(s);
        }
    }
    return true;
}

void CPointCellIndex::Build(const std::vector<DPoint>& points) {
    entries_.clear();
    largest_ = 0.0;
    for (const DPoint& p : points) {
        if (IsFinitePoint(p)) largest_ = std::max(largest_, LargestCoordinate(p));
    }
    // No two points coincide farther apart than twice the tolerance of the
    // largest coordinate, and a cell is at least that wide.
    cell_ = 2.0 * std::max(1e-9, 1e-9 * largest_) * (1.0 + 1e-6);
    entries_.reserve(points.size());
    for (int i = 0; i < int(points.size()); ++i) {
        const DPoint& p = points[std::size_t(i)];
        if (IsFinitePoint(p)) entries_.push_back({CellKey(CellOf(p.x), CellOf(p.y)), i});
    }
    std::sort(entries_.begin(), entries_.end(),
              [](const Entry& a, const Entry& b) { return a.cell != b.cell ? a.cell < b.cell : a.index < b.index; });
}

long long CPointCellIndex::CellOf(double v) const { return static_cast<long long>(std::floor(v / cell_)); }

std::uint64_t CPointCellIndex::CellKey(long long cx, long long cy) const {
    // Coordinates stay within about 5e8 cells of the origin.
    const auto axis = [](long long c) { return std::uint64_t(std::uint32_t(c + (1LL << 31))); };
    return axis(cx) << 32 | axis(cy);
}

void CPointCellIndex::Near(const DPoint& query, std::vector<int>& indices) const {
    indices.clear();
    if (entries_.empty() || !IsFinitePoint(query)) return;
    // A query far beyond every point by its own tolerance meets none; nearer,
    // what it can meet lies in its cell or the cells around.
    const double reach = 2.0 * std::max(1e-9, 1e-9 * std::max(largest_, LargestCoordinate(query)));
    if (reach > cell_) return;
    const long long cx = CellOf(query.x), cy = CellOf(query.y);
    for (long long y = cy - 1; y <= cy + 1; ++y) {
        for (long long x = cx - 1; x <= cx + 1; ++x) {
            const std::uint64_t key = CellKey(x, y);
            auto it = std::lower_bound(entries_.begin(), entries_.end(), key,
                                       [](const Entry& e, std::uint64_t k) { return e.cell < k; });
            for (; it != entries_.end() && it->cell == key; ++it) indices.push_back(it->index);
        }
    }
    std::sort(indices.begin(), indices.end());
}

CMatchResult MatchSegments(const std::vector<CSegmentEnds>& records, const std::vector<CBoundarySegment>& segments,
                           CSegmentMatchRules& rules, CSegmentSearch search) {
    const std::size_t n = records.size();
    CMatchResult result;
    result.keep.assign(n, 1);
    if (segments.empty()) {
        result.not_placed = int(n);
        return result;
    }
    const double tol = SegmentsTolerance(segments);
    KeptSegmentFinder finder(records, search, tol);
    std::vector<std::uint8_t>& live = result.keep;

    // Step 1: exact matches use their record up.
    std::vector<int> unmatched;
    for (int k = 0; k < int(segments.size()); ++k) {
        const CBoundarySegment& s = segments[std::size_t(k)];
        bool opposite = false;
        const int r = finder.Exact(s, live, opposite);
        if (r < 0) {
            unmatched.push_back(k);
            continue;
        }
        if (!rules.ApplyExact(r, s, opposite)) ++result.not_placed;
        live[std::size_t(r)] = 0;
    }

    // Step 2: one record may serve several pieces; those that served go.
    finder.IndexLive(live);
    std::vector<std::uint8_t> served(n, 0), placed(n, 0);
    std::vector<int> left;
    for (auto k = unmatched.rbegin(); k != unmatched.rend(); ++k) {
        const CBoundarySegment& s = segments[std::size_t(*k)];
        CInsideMatch m;
        const int r = finder.Inside(s, live, m.t1, m.t2);
        if (r < 0) {
            left.push_back(*k);
            continue;
        }
        const double end = EndFraction(records[std::size_t(r)].start, records[std::size_t(r)].end, tol);
        m.opposite = m.t2 < m.t1;
        m.first_at_end = m.opposite ? m.t1 > 1.0 - end : m.t1 < end;
        m.second_at_end = m.opposite ? m.t2 < end : m.t2 > 1.0 - end;
        if (rules.ApplyInside(r, s, m)) placed[std::size_t(r)] = 1;
        served[std::size_t(r)] = 1;
    }
    for (std::size_t r = 0; r < n; ++r) {
        if (!served[r]) continue;
        live[r] = 0;
        if (!placed[r]) ++result.not_placed;
    }

    // Step 3: the records stay, each serving one segment at most.
    finder.IndexLive(live);
    std::fill(served.begin(), served.end(), 0);
    std::fill(placed.begin(), placed.end(), 0);
    std::vector<CCoveredRecord> covered;
    for (const int k : left) {  // already from the last to the first
        const CBoundarySegment& s = segments[std::size_t(k)];
        finder.Covered(s, live, served, covered);
        if (covered.empty()) continue;
        std::reverse(covered.begin(), covered.end());
        for (const CCoveredRecord& c : covered) served[std::size_t(c.record)] = 1;
        if (rules.ApplyCovering(s, covered)) {
            for (const CCoveredRecord& c : covered) placed[std::size_t(c.record)] = 1;
        }
    }
    for (std::size_t r = 0; r < n; ++r) {
        if (live[r] && !placed[r]) ++result.not_placed;
    }
    return result;
}
