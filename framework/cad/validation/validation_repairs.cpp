#include "framework/cad/validation/validation_rules.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "framework/cad/drawing/entity_manager.h"
#include "framework/cad/validation/validation_index.h"
#include "framework/cad/validation/validation_internal.h"
#include "framework/core/geometry.h"
#include "framework/core/point_list.h"
#include "framework/core/polygon.h"
#include "framework/entities/mark_pool.h"
#include "framework/entities/poly_line.h"

using namespace validation;

namespace {

// Below this many segment pairs the plain loops are cheaper than a grid.
constexpr std::size_t kGridMinPairs = 1024;
constexpr double kParameterGap = 1e-9;

CPolyLine* as_polyline(CEntity* entity) { return dynamic_cast<CPolyLine*>(entity); }

// A vertex to insert into the segment that starts at its list's vertex, with
// its parameter along that segment.
struct Record {
    CPolyVertex vertex;
    double t = 0.0;
};
using RecordLists = std::vector<std::vector<Record>>;

RecordLists make_lists(const CPolyLine& p) {
    RecordLists lists(std::size_t(p.get_vertex_count()));
    for (int i = 0; i < p.get_vertex_count(); ++i) lists[std::size_t(i)].push_back({p.get_vertex(i), 0.0});
    return lists;
}

void add_record(std::vector<Record>& list, const DPoint& point, double t) {
    auto place = std::upper_bound(list.begin(), list.end(), t, [](double v, const Record& r) { return v < r.t; });
    if (place != list.begin() && std::fabs(t - std::prev(place)->t) <= kParameterGap) return;
    Record r;
    r.vertex.x = point.x;
    r.vertex.y = point.y;
    r.vertex.set_flag_word(kVertexFlagsFromPoint);
    r.vertex.data_index = -1;
    r.t = t;
    list.insert(place, r);
}

void insert_records(CPolyLine& p, const RecordLists& lists) {
    const bool any = std::any_of(lists.begin(), lists.end(), [](const std::vector<Record>& l) { return l.size() > 1; });
    if (!any) return;
    // From the back, so that the vertex numbers still to come do not shift.
    for (int i = int(lists.size()) - 1; i >= 0; --i) {
        const std::vector<Record>& list = lists[std::size_t(i)];
        for (std::size_t k = list.size(); k-- > 1;) p.insert_vertex(i + 1, list[k].vertex);
    }
}

bool segment_of(const CPolyLine& p, int i, DPoint& a, DPoint& b) {
    const int n = p.get_vertex_count();
    if (i < 0 || i >= n) return false;
    if (i == n - 1 && !p.is_closed()) return false;
    a = p.get_vertex_point(i);
    b = p.get_vertex_point(i + 1 == n ? 0 : i + 1);
    return !a.is_equal(b);
}

GKT_BoxGrid::Box box_of_segment(const DPoint& a, const DPoint& b) {
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

void segment_pair(const CPolyLine& pa, int i, RecordLists& la, const CPolyLine& pb, int j, RecordLists& lb) {
    DPoint a1, a2, b1, b2;
    if (!segment_of(pa, i, a1, a2) || !segment_of(pb, j, b1, b2)) return;
    const double tol_a = RelativeTolerance4(a1.x, a1.y, a2.x, a2.y);
    const double tol_b = RelativeTolerance4(b1.x, b1.y, b2.x, b2.y);
    const double e = std::max(tol_a, tol_b);
    const GKT_BoxGrid::Box ba = box_of_segment(a1, a2);
    const GKT_BoxGrid::Box bb = box_of_segment(b1, b2);
    if (!GKT_BoxGrid::overlap({ba.left - e, ba.bottom - e, ba.right + e, ba.top + e},
                              {bb.left - e, bb.bottom - e, bb.right + e, bb.top + e}))
        return;
    double xi = 0.0, yi = 0.0, t = 0.0, u = 0.0;
    const int code = IntersectLines(a1.x, a1.y, a2.x, a2.y, b1.x, b1.y, b2.x, b2.y, xi, yi, t, 0.0, &u);
    if (code == kLinesParallel) {
        double s = -1.0;
        if (IsPointOnSegment(b1, a1, a2, &s, tol_a) && tol_a < s && s < 1.0 - tol_a && !b1.is_equal(a1) &&
            !b1.is_equal(a2))
            add_record(la[std::size_t(i)], b1, s);
        s = -1.0;
        if (IsPointOnSegment(b2, a1, a2, &s, tol_a) && tol_a < s && s < 1.0 - tol_a) add_record(la[std::size_t(i)], b2, s);
        s = -1.0;
        if (IsPointOnSegment(a1, b1, b2, &s, tol_b) && tol_b < s && s < 1.0 - tol_b) add_record(lb[std::size_t(j)], a1, s);
        s = -1.0;
        if (IsPointOnSegment(a2, b1, b2, &s, tol_b) && tol_b < s && s < 1.0 - tol_b) add_record(lb[std::size_t(j)], a2, s);
    } else if (code == kLinesMeetOnBoth) {
        const DPoint x{xi, yi};
        if (!x.is_equal(a1) && !x.is_equal(a2)) add_record(la[std::size_t(i)], x, t);
        if (!x.is_equal(b1) && !x.is_equal(b2)) add_record(lb[std::size_t(j)], x, u);
    }
}

// The grid of a polyline's segments, indexed by segment number.
void build_segment_grid(const CPolyLine& p, GKT_BoxGrid& grid) {
    std::vector<GKT_BoxGrid::Box> boxes;
    const int n = p.get_vertex_count();
    boxes.reserve(std::size_t(n));
    double magnitude = 0.0;
    for (int i = 0; i < n; ++i) {
        const DPoint a = p.get_vertex_point(i);
        const DPoint b = p.get_vertex_point(i + 1 == n ? 0 : i + 1);
        boxes.push_back(box_of_segment(a, b));
        magnitude = std::max(magnitude, magnitude_of(boxes.back()));
    }
    grid.build(std::move(boxes), GKT_BoxGrid::margin_for(magnitude));
}

// Runs of consecutive segments k (vertex k to k + 1) for which keep says yes,
// as vertex ranges.
template <typename Keep>
std::vector<std::pair<int, int>> runs_of(int segments, Keep keep) {
    std::vector<std::pair<int, int>> runs;
    int start = -1;
    for (int k = 0; k <= segments; ++k) {
        const bool in = k < segments && keep(k);
        if (in && start < 0) start = k;
        if (!in && start >= 0) {
            runs.emplace_back(start, k);
            start = -1;
        }
    }
    return runs;
}

// Replaces the polyline by its first run and adds the others as new entities;
// nothing changes when a piece cannot be made or would have no home.
bool split_into_runs(CPolyLine& p, const std::vector<std::pair<int, int>>& runs, GKT_EntityManager* manager) {
    if (runs.empty()) return false;
    if (runs.size() > 1 && !manager) return false;
    std::vector<std::unique_ptr<CPolyLine>> pieces;
    for (const auto& [first, last] : runs) {
        pieces.push_back(MakeSubPolyline(p, first, last));
        if (!pieces.back()) return false;
    }
    for (std::size_t k = 1; k < pieces.size(); ++k) {
        ClearTemporaryMarks(*pieces[k]);
        manager->add_entity(pieces[k].release(), false);
    }
    p.copy_from(pieces.front().get());
    return true;
}

}  // namespace

std::unique_ptr<CPolyLine> MakeSubPolyline(const CPolyLine& p, int first, int last) {
    if (first < 0 || last >= p.get_vertex_count() || first > last) return nullptr;
    std::unique_ptr<plat::Object> object = p.GetRuntimeClass()->CreateObject();
    CPolyLine* made = dynamic_cast<CPolyLine*>(object.get());
    if (!made) return nullptr;
    object.release();
    std::unique_ptr<CPolyLine> piece(made);
    piece->copy_from(&p);
    while (piece->get_last_index() > last) piece->delete_vertex(piece->get_last_index());
    for (int k = 0; k < first; ++k) piece->delete_vertex(0);
    return piece;
}

void InsertSelfIntersectionVertices(CPolyLine& p) {
    if (p.is_closed() || p.get_vertex_count() <= 2) return;
    RecordLists lists = make_lists(p);
    const int segments = p.get_vertex_count() - 1;
    if (std::size_t(segments) * std::size_t(segments) / 2 <= kGridMinPairs) {
        for (int i = 0; i < segments; ++i)
            for (int j = i + 1; j < segments; ++j) segment_pair(p, i, lists, p, j, lists);
    } else {
        GKT_BoxGrid grid;
        build_segment_grid(p, grid);
        std::vector<std::uint32_t> hits;
        for (int i = 0; i < segments; ++i) {
            DPoint a, b;
            if (!segment_of(p, i, a, b)) continue;
            grid.query(box_of_segment(a, b), hits);
            for (std::uint32_t j : hits)
                if (int(j) > i && int(j) < segments) segment_pair(p, i, lists, p, int(j), lists);
        }
    }
    insert_records(p, lists);
}

void InsertCrossingVertices(CPolyLine& a, CPolyLine& b, bool self) {
    if (&a == &b) {
        // One polyline against itself: only its own crossings exist.
        if (self) InsertSelfIntersectionVertices(a);
        return;
    }
    if (self) {
        if (a.is_open()) InsertSelfIntersectionVertices(a);
        if (b.is_open()) InsertSelfIntersectionVertices(b);
    }
    const GKT_BoxGrid::Box ba = box_of(a);
    const GKT_BoxGrid::Box bb = box_of(b);
    const double m = std::max(1e-9, 1e-9 * std::max(magnitude_of(ba), magnitude_of(bb)));
    if (!GKT_BoxGrid::overlap({ba.left - m, ba.bottom - m, ba.right + m, ba.top + m},
                              {bb.left - m, bb.bottom - m, bb.right + m, bb.top + m}))
        return;
    RecordLists la = make_lists(a);
    RecordLists lb = make_lists(b);
    const int na = a.get_vertex_count();
    const int nb = b.get_vertex_count();
    if (std::size_t(na) * std::size_t(nb) <= kGridMinPairs) {
        for (int i = 0; i < na; ++i)
            for (int j = 0; j < nb; ++j) segment_pair(a, i, la, b, j, lb);
    } else {
        GKT_BoxGrid grid;
        build_segment_grid(b, grid);
        std::vector<std::uint32_t> hits;
        for (int i = 0; i < na; ++i) {
            DPoint p, q;
            if (!segment_of(a, i, p, q)) continue;
            grid.query(box_of_segment(p, q), hits);
            for (std::uint32_t j : hits) segment_pair(a, i, la, b, int(j), lb);
        }
    }
    insert_records(a, la);
    insert_records(b, lb);
}

bool GKT_ValidationRuleSet::keep_parts_inside(CPolyLine& p, const CPointList& polygon) {
    if (p.is_closed()) return false;
    const int segments = p.get_vertex_count() - 1;
    if (segments < 1) return false;
    std::vector<char> inside(static_cast<std::size_t>(segments));
    bool all = true;
    for (int k = 0; k < segments; ++k) {
        const DPoint a = p.get_vertex_point(k);
        const DPoint b = p.get_vertex_point(k + 1);
        inside[std::size_t(k)] = PointInPolygon((a.x + b.x) / 2.0, (a.y + b.y) / 2.0, polygon, kEdgeInside, 0.0);
        all = all && inside[std::size_t(k)];
    }
    if (all) return false;
    // A line with no part inside is left to the rules that delete entities.
    return split_into_runs(p, runs_of(segments, [&](int k) { return inside[std::size_t(k)] != 0; }), m_manager);
}

bool GKT_ValidationRuleSet::fix_insert_crossing_vertices(GKT_ValidationContext& context) {
    if (context.is_collecting()) return true;
    if (!context.rule || context.rule->first_kinds.empty()) return false;
    std::vector<CEntity*> collected;
    collect_kinds(context.rule->first_kinds, collected);
    std::vector<CPolyLine*> lines;
    std::unordered_set<CPolyLine*> seen;
    for (CEntity* e : collected)
        if (CPolyLine* p = as_polyline(e); p && seen.insert(p).second) lines.push_back(p);
    for (CPolyLine* p : lines)
        if (p->is_open()) InsertSelfIntersectionVertices(*p);

    // Pairs whose boxes stay apart insert nothing; the grid leaves them out.
    std::vector<GKT_BoxGrid::Box> boxes;
    boxes.reserve(lines.size());
    double magnitude = 0.0;
    for (CPolyLine* p : lines) {
        boxes.push_back(box_of(*p));
        magnitude = std::max(magnitude, magnitude_of(boxes.back()));
    }
    GKT_BoxGrid grid;
    grid.build(boxes, GKT_BoxGrid::margin_for(magnitude));
    std::vector<std::uint32_t> hits;
    for (std::size_t k = 1; k < lines.size(); ++k) {
        grid.query(boxes[k], hits);
        for (auto it = hits.rbegin(); it != hits.rend(); ++it)
            if (*it < k) InsertCrossingVertices(*lines[k], *lines[*it], false);
    }
    return true;
}

bool GKT_ValidationRuleSet::fix_remove_shared_segments(GKT_ValidationContext& context) {
    if (context.is_collecting()) return true;
    if (!context.rule) return false;
    std::vector<CEntity*> first;
    std::vector<CEntity*> second;
    collect_kinds(context.rule->first_kinds, first);
    collect_kinds(context.rule->second_kinds, second);
    std::unordered_set<const CEntity*> dominant(first.begin(), first.end());
    std::vector<CPolyLine*> lines;
    for (CEntity* e : first)
        if (CPolyLine* p = as_polyline(e)) lines.push_back(p);
    for (CEntity* e : second)
        if (CPolyLine* p = as_polyline(e)) lines.push_back(p);

    // Rows of equal segments, found through the cell of their first end point:
    // equal points lie within two tolerances, so a point's row is in the 3 x 3
    // cells around it. Walking polylines and segments in collection order gives
    // each row its occurrences in the order the pairwise search finds them.
    double magnitude = 0.0;
    for (CPolyLine* p : lines) magnitude = std::max(magnitude, magnitude_of(box_of(*p)));
    const double cell = 4.0 * std::max(1e-9, 1e-9 * magnitude);
    struct Occurrence {
        CPolyLine* line;
        int index;
    };
    struct Row {
        DPoint p1;
        DPoint p2;
        std::vector<Occurrence> occurrences;
    };
    struct KeyHash {
        std::size_t operator()(const std::pair<std::int64_t, std::int64_t>& k) const {
            return std::hash<std::int64_t>()(k.first * 1000003 ^ k.second);
        }
    };
    std::vector<Row> rows;
    std::unordered_map<std::pair<std::int64_t, std::int64_t>, std::vector<int>, KeyHash> by_cell;
    auto key_of = [&](const DPoint& p) {
        return std::make_pair(std::int64_t(std::floor(p.x / cell)), std::int64_t(std::floor(p.y / cell)));
    };
    auto find_row = [&](const DPoint& a, const DPoint& b) {
        int best = -1;
        auto look = [&](const DPoint& near, const DPoint& far) {
            const auto k = key_of(near);
            for (std::int64_t dx = -1; dx <= 1; ++dx) {
                for (std::int64_t dy = -1; dy <= 1; ++dy) {
                    const auto it = by_cell.find({k.first + dx, k.second + dy});
                    if (it == by_cell.end()) continue;
                    for (int r : it->second) {
                        if (best >= 0 && r >= best) continue;
                        if (rows[std::size_t(r)].p1.is_equal(near) && rows[std::size_t(r)].p2.is_equal(far)) best = r;
                    }
                }
            }
        };
        look(a, b);
        look(b, a);
        return best;
    };
    for (CPolyLine* p : lines) {
        const int n = p->get_vertex_count();
        for (int i = p->is_closed() ? 0 : 1; i < n; ++i) {
            const DPoint a = p->get_vertex_point(i == 0 ? n - 1 : i - 1);
            const DPoint b = p->get_vertex_point(i);
            int r = find_row(a, b);
            if (r < 0) {
                r = int(rows.size());
                rows.push_back({a, b, {}});
                by_cell[key_of(a)].push_back(r);
            }
            rows[std::size_t(r)].occurrences.push_back({p, i});
        }
    }

    std::vector<CPolyLine*> unique;
    std::unordered_set<CPolyLine*> seen;
    for (CPolyLine* p : lines)
        if (seen.insert(p).second) unique.push_back(p);
    for (CPolyLine* p : unique) p->clear_segment_marks();
    for (Row& row : rows) {
        if (row.occurrences.size() < 2) continue;
        std::vector<Occurrence> kept;
        for (const Occurrence& o : row.occurrences) {
            const bool repeated = std::any_of(kept.begin(), kept.end(), [&](const Occurrence& k) {
                return k.line == o.line && k.index == o.index;
            });
            if (!repeated) kept.push_back(o);
        }
        const std::size_t before = kept.size();
        std::erase_if(kept, [&](const Occurrence& o) { return dominant.count(o.line) != 0; });
        if (kept.size() == before && !kept.empty()) kept.pop_back();
        for (const Occurrence& o : kept) o.line->set_segment_marked(o.index, 1);
    }

    for (CPolyLine* p : unique) {
        if (p->is_closed()) continue;
        const int marked = p->count_marked_segments();
        if (marked == 0) continue;
        if (marked + 1 == p->get_vertex_count()) {
            if (m_manager) m_manager->remove_entity(p, true);
            continue;
        }
        // Segment k runs from vertex k to k + 1 and carries its mark at k + 1.
        split_into_runs(*p, runs_of(p->get_vertex_count() - 1, [&](int k) { return !p->is_segment_marked(k + 1); }),
                        m_manager);
    }
    return true;
}

bool GKT_ValidationRuleSet::fix_keep_inside_parts(GKT_ValidationContext& context) {
    if (context.is_collecting()) return true;
    CPolyLine* boundary = as_polyline(context.entity);
    if (!boundary || !boundary->is_closed()) return false;
    if (!context.rule || context.rule->first_kinds.empty()) return false;
    std::vector<CEntity*> collected;
    collect_kinds(context.rule->first_kinds, collected);
    CPointList polygon;
    boundary->get_vertex_list(polygon);
    std::unordered_set<CPolyLine*> seen;
    for (CEntity* e : collected) {
        CPolyLine* p = as_polyline(e);
        if (p && p != boundary && p->is_open() && seen.insert(p).second) keep_parts_inside(*p, polygon);
    }
    return true;
}
