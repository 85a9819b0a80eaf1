/*
 * Checks entities against geometric rules: orientation, duplicate vertices, zero length or area,
 * self crossing, direction in x, containment and overlapping segments. Methods that judge
 * context.entity return false without a report when its type does not suit the rule; a broken
 * condition is reported first. The orientation and duplicate checks change the polyline unless the
 * context is collecting, and then they only look. Where many segments meet, a box grid narrows the
 * candidates and an exact test decides, so the grid's margin must be wide enough to lose no pair.
 * The overlap check ignores the entity and gathers its own polylines from the rule's kinds.
 */
#include "framework/cad/validation/validation_rules.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "framework/cad/drawing/entity_manager.h"
#include "framework/cad/validation/validation_index.h"
#include "framework/cad/validation/validation_internal.h"
#include "framework/core/geometry.h"
#include "framework/core/point_list.h"
#include "framework/core/polygon.h"
#include "framework/entities/point_entity.h"
#include "framework/entities/poly_line.h"
#include "framework/entities/segment_calculators.h"
#include "plat/text.h"

using namespace validation;

namespace {

// Used for lengths and areas alike. A measure of exactly 1e-9 still passes; anything smaller
// counts as zero.
constexpr double kZeroMeasure = 1e-9;
// Below this many segments the plain pairwise loops are cheaper than a grid.
constexpr int kGridMinSegments = 32;

// Gives null for a null entity as well as for another class, so callers need to test only the
// result.
CPolyLine* as_polyline(CEntity* entity) { return dynamic_cast<CPolyLine*>(entity); }

struct Segment {
    DPoint a;
    DPoint b;
};

// Taking the minimum and maximum keeps the box ordered whichever way the segment runs: (3,1)-(0,2)
// gives left 0, bottom 1, right 3, top 2. A horizontal or vertical segment gives a box without
// height or width.
GKT_BoxGrid::Box box_of_segment(const DPoint& a, const DPoint& b) {
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

// The segments in the order the checks walk them: the one ending at each
// vertex, vertex 0 (the closing segment) only when closed.
void walk_segments(const CPolyLine& p, std::vector<Segment>& out) {
    out.clear();
    const int n = p.get_vertex_count();
    if (n < 2) return;
    // A closed square with vertices 0 to 3 yields 3-0, 0-1, 1-2, 2-3. A closed polyline of two
    // vertices yields its one segment twice, in opposite directions.
    if (p.is_closed()) out.push_back({p.get_vertex_point(n - 1), p.get_vertex_point(0)});
    for (int i = 1; i < n; ++i) out.push_back({p.get_vertex_point(i - 1), p.get_vertex_point(i)});
}

DPoint midpoint(const DPoint& a, const DPoint& b) { return {(a.x + b.x) / 2.0, (a.y + b.y) / 2.0}; }

// The trailing space belongs to the result, since callers put the entity's name straight behind
// it.
std::string another_if_same(const CEntity& a, const CEntity& b) {
    return a.get_type_code() == b.get_type_code() ? "another " : "";
}

// Steps 3 to 5 of the overlap test of an entity with one reference. The
// closing segment of a closed entity is part of its outline and is tested too.
bool polyline_overlaps(const CPolyLine& p, const CEntity& reference) {
    const int n = p.get_vertex_count();
    if (n == 0) return false;
    const GKT_BoxGrid::Box pb = box_of(p);
    const GKT_BoxGrid::Box rb = box_of(reference);
    const double margin = GKT_BoxGrid::margin_for(std::max(magnitude_of(pb), magnitude_of(rb)));
    const GKT_BoxGrid::Box grown{rb.left - margin, rb.bottom - margin, rb.right + margin, rb.top + margin};
    // Disjoint boxes allow neither a touch nor a midpoint inside.
    if (!GKT_BoxGrid::overlap(pb, grown)) return false;

    std::vector<Segment> edges;
    // Any other kind of reference leaves edges empty. No touch can be found then, and the probe at
    // the end of the function decides alone.
    if (const CPolyLine* r = dynamic_cast<const CPolyLine*>(&reference)) {
        const int m = r->get_vertex_count();
        for (int i = 1; i < m; ++i) edges.push_back({r->get_vertex_point(i - 1), r->get_vertex_point(i)});
        if (r->is_closed() && m >= 2) edges.push_back({r->get_vertex_point(m - 1), r->get_vertex_point(0)});
    }
    std::vector<Segment> segments;
    for (int k = 0; k + 1 < n; ++k) segments.push_back({p.get_vertex_point(k), p.get_vertex_point(k + 1)});
    // A single vertex gets no closing segment, which would have no length. The list stays empty
    // and the vertex itself is probed at the end.
    if (p.is_closed() && n >= 2) segments.push_back({p.get_vertex_point(n - 1), p.get_vertex_point(0)});

    GKT_BoxGrid grid;
    // The limit itself still uses the plain loop: 32 edges are walked one by one, 33 go into the
    // grid.
    const bool use_grid = edges.size() > std::size_t(kGridMinSegments);
    if (use_grid) {
        std::vector<GKT_BoxGrid::Box> boxes;
        boxes.reserve(edges.size());
        for (const Segment& e : edges) boxes.push_back(box_of_segment(e.a, e.b));
        grid.build(std::move(boxes), margin);
    }
    std::vector<std::uint32_t> hits;
    bool touch = false;
    CSegmentIntersection intersection;
    for (const Segment& s : segments) {
        const GKT_BoxGrid::Box sb = box_of_segment(s.a, s.b);
        // Returns true only when the intersection lies strictly between the ends of s. For s =
        // (0,0)-(2,0), an edge along x = 1 hits at (1,0) and ends the search, while an edge along
        // x = 2 hits at s.b and only sets touch. The box test applies to grid hits and to the
        // plain loop alike, so both ways send the same pairs to the exact test.
        auto test_edge = [&](const Segment& e) {
            if (!GKT_BoxGrid::overlap(GKT_BoxGrid::Box{sb.left - margin, sb.bottom - margin, sb.right + margin,
                                                        sb.top + margin},
                                      box_of_segment(e.a, e.b)))
                return false;
            intersection.set_first_segment(s.a, s.b);
            intersection.set_second_segment(e.a, e.b);
            if (!intersection.compute()) return false;
            touch = true;
            const DPoint x = intersection.get_point();
            return !x.is_equal(s.a) && !x.is_equal(s.b);
        };
        if (use_grid) {
            grid.query(sb, hits);
            for (std::uint32_t i : hits)
                if (test_edge(edges[i])) return true;
        } else {
            for (const Segment& e : edges)
                if (test_edge(e)) return true;
        }
    }
    if (touch) {
        // Between two vertices that lie on the outline, p may run inside or outside, so one probe
        // would not do and each segment is asked separately.
        for (const Segment& s : segments) {
            const DPoint m = midpoint(s.a, s.b);
            if (reference.contains_point(nullptr, m.x, m.y, false)) return true;
        }
        return false;
    }
    // With no touch at all, p cannot change sides, so the first segment's midpoint speaks for the
    // whole polyline.
    const DPoint m = n >= 2 ? midpoint(p.get_vertex_point(0), p.get_vertex_point(1)) : p.get_vertex_point(0);
    return reference.contains_point(nullptr, m.x, m.y, false);
}

// A coinciding consecutive pair, walking as the repair does.
bool has_duplicate_pair(const CPolyLine& p) {
    // Goes backwards, comparing each vertex with the one before it; vertex 0 is compared with the
    // last one, and only when closed. The break on d == 0 keeps a single vertex from being
    // compared with itself.
    for (int c = p.get_last_index(); c >= 0; --c) {
        int d = c - 1;
        if (c == 0) {
            if (!p.is_closed()) break;
            d = p.get_last_index();
            if (d == 0) break;
        }
        if (p.get_vertex_point(d).is_equal(p.get_vertex_point(c))) return true;
    }
    return false;
}

}  // namespace

// Deletes the later vertex of each coinciding pair. Returns false when a pair remains that cannot
// be removed without falling below the minimum; vertices deleted before that point stay deleted.
bool RemoveDuplicateVertices(CPolyLine& p) {
    const int minimum = p.is_closed() ? 3 : 2;
    // Walking backwards keeps the indices valid, as deleting c shifts only vertices already
    // handled. A run of equal vertices also collapses: A B B B loses index 3, then index 2, and
    // ends as A B.
    for (int c = p.get_last_index(); c >= 0; --c) {
        int d = c - 1;
        if (c == 0) {
            if (!p.is_closed()) break;
            d = p.get_last_index();
            if (d == 0) break;
        }
        if (!p.get_vertex_point(d).is_equal(p.get_vertex_point(c))) continue;
        // Checked before deleting: a closed polyline with four vertices and one duplicate is
        // reduced to three, while one with three vertices and a duplicate fails unchanged.
        if (p.get_vertex_count() <= minimum) return false;
        p.delete_vertex(c);
    }
    return true;
}

bool PolylineSelfOverlaps(const CPolyLine& p) {
    const int n = p.get_vertex_count();
    // A closed polyline of two vertices has to leave here, because its closing segment runs back
    // over its only other one and would count as an overlap.
    if (n <= 2) return false;
    // Every pair of distinct segments, the closing one included when closed.
    std::vector<Segment> segments;
    for (int k = 0; k + 1 < n; ++k) segments.push_back({p.get_vertex_point(k), p.get_vertex_point(k + 1)});
    if (p.is_closed()) segments.push_back({p.get_vertex_point(n - 1), p.get_vertex_point(0)});
    const std::size_t count = segments.size();
    if (count <= std::size_t(kGridMinSegments)) {
        // Neighbouring segments are compared too, which catches a line that doubles back, such as
        // (0,0), (2,0), (1,0), covering x from 1 to 2 twice. It requires that SegmentsOverlap does
        // not count a merely shared end point.
        for (std::size_t i = 0; i < count; ++i)
            for (std::size_t j = i + 1; j < count; ++j)
                if (SegmentsOverlap(segments[i].a, segments[i].b, segments[j].a, segments[j].b)) return true;
        return false;
    }
    std::vector<GKT_BoxGrid::Box> boxes;
    boxes.reserve(count);
    double magnitude = 0.0;
    for (const Segment& s : segments) {
        boxes.push_back(box_of_segment(s.a, s.b));
        magnitude = std::max(magnitude, magnitude_of(boxes.back()));
    }
    // The only exact test is the overlap's, within the coordinate tolerance.
    GKT_BoxGrid grid;
    // The boxes are passed without std::move, unlike in polyline_overlaps, because each of them
    // serves as a query below.
    grid.build(boxes, GKT_BoxGrid::coordinate_margin_for(magnitude));
    std::vector<std::uint32_t> hits;
    for (std::size_t i = 0; i < count; ++i) {
        grid.query(boxes[i], hits);
        // The condition j > i skips the segment itself, which its own box finds, and tests each
        // pair once.
        for (std::uint32_t j : hits)
            if (j > i && SegmentsOverlap(segments[i].a, segments[i].b, segments[j].a, segments[j].b)) return true;
    }
    return false;
}

bool GKT_ValidationRuleSet::check_counterclockwise(GKT_ValidationContext& context) {
    CPolyLine* p = as_polyline(context.entity);
    if (!p) return false;
    // An open polyline encloses nothing, so it has no orientation to judge and passes.
    if (!p->is_closed()) return true;
    // Repair mode sets the orientation without asking for the present one and therefore never
    // reports.
    if (!context.is_collecting()) {
        p->set_orientation(true);
        return true;
    }
    if (!p->is_clockwise()) return true;
    context.report(name_of(*p) + "'s vertices are not ordered counterclockwise.");
    return false;
}

bool GKT_ValidationRuleSet::check_duplicate_vertices(GKT_ValidationContext& context) {
    CPolyLine* p = as_polyline(context.entity);
    if (!p) return false;
    // While collecting, the polyline must not change, so any duplicate is reported, even one that
    // a repair could remove. When repairing, only a polyline left with too few distinct vertices
    // fails.
    const bool failed = context.is_collecting() ? has_duplicate_pair(*p) : !RemoveDuplicateVertices(*p);
    if (!failed) return true;
    context.report(plat::format_c("Duplicate vertices found in %s. This polyline must have at least %d "
                                  "non-duplicate vertices.",
                                  name_of(*p).c_str(), p->is_closed() ? 3 : 2));
    return false;
}

bool GKT_ValidationRuleSet::check_nonzero_length(GKT_ValidationContext& context) {
    CPolyLine* p = as_polyline(context.entity);
    if (!p) return false;
    // The closing segment counts only for a closed polyline. The comparison is written so that a
    // NaN length fails and is reported.
    if (p->get_length(p->is_closed()) >= kZeroMeasure) return true;
    context.report(name_of(*p) + " must have length greater than zero.");
    return false;
}

bool GKT_ValidationRuleSet::check_nonzero_area(GKT_ValidationContext& context) {
    CPolyLine* p = as_polyline(context.entity);
    // An open polyline fails without a message, as it has no area that could be measured.
    if (!p || !p->is_closed()) return false;
    if (p->get_area() >= kZeroMeasure) return true;
    context.report(name_of(*p) + " must have area greater than zero.");
    return false;
}

bool GKT_ValidationRuleSet::check_no_self_crossing(GKT_ValidationContext& context) {
    CPolyLine* p = as_polyline(context.entity);
    if (!p) return false;
    DPoint crossing;
    // The position of the crossing is not used; the message names only the polyline.
    if (!p->find_self_crossing(crossing)) return true;
    context.report(name_of(*p) + " cannot cross itself.");
    return false;
}

bool GKT_ValidationRuleSet::check_x_strictly_monotonic(GKT_ValidationContext& context) {
    CPolyLine* p = as_polyline(context.entity);
    if (!p) return false;
    // Both directions come back from one call, but only x counts for this rule.
    bool x = true, y = true;
    p->get_monotonic(x, y);
    if (x) return true;
    context.report(name_of(*p) +
                   " cannot reverse direction in X coordinate or have two points with the same X coordinate!");
    return false;
}

bool GKT_ValidationRuleSet::check_x_monotonic(GKT_ValidationContext& context) {
    CPolyLine* p = as_polyline(context.entity);
    if (!p) return false;
    // More lenient than the strict check above, whose message also rules out equal x values: 0, 1,
    // 1, 2 repeats a value but never turns back.
    if (!p->x_direction_reverses()) return true;
    context.report(name_of(*p) + " cannot reverse direction in X coordinate!");
    return false;
}

// Serves two opposite rules: with must_overlap a missing overlap is the failure, without it a
// found one is. Callers fill in either polyline or point; if both were given, the polyline would
// be used.
bool GKT_ValidationRuleSet::check_containment(GKT_ValidationContext& context, CEntity* reference, CPolyLine* polyline,
                                              C2DPoint* point, bool must_overlap) {
    CEntity* self = polyline ? static_cast<CEntity*>(polyline) : static_cast<CEntity*>(point);
    // An entity is not measured against itself, which matters when the reference kinds include its
    // own kind. A missing reference or subject passes too.
    if (!reference || !self || reference == self) return true;
    bool overlaps = false;
    if (polyline) {
        overlaps = polyline_overlaps(*polyline, *reference);
    } else {
        const DPoint p = point->get_point();
        overlaps = reference->contains_point(nullptr, p.x, p.y, true);
    }
    if (must_overlap) {
        if (overlaps) return true;
        context.report_for(self, name_of(*self) + " must be completely inside or cross " +
                                     another_if_same(*self, *reference) + name_of(*reference));
        return false;
    }
    if (!overlaps) return true;
    context.report_for(self, name_of(*self) + " cannot cross or be inside " + another_if_same(*self, *reference) +
                                 name_of(*reference));
    return false;
}

bool GKT_ValidationRuleSet::check_inside_or_crossing(GKT_ValidationContext& context) {
    CPolyLine* p = as_polyline(context.entity);
    C2DPoint* pt = p ? nullptr : dynamic_cast<C2DPoint*>(context.entity);
    if (!p && !pt) return false;
    std::vector<CEntity*> references;
    // With nothing to compare against, the rule counts as fulfilled. If there are several
    // references, only the first is used.
    if (!reference_entities(context, references) || references.empty()) return true;
    return check_containment(context, references.front(), p, pt, true);
}

bool GKT_ValidationRuleSet::check_not_crossing_or_inside(GKT_ValidationContext& context) {
    CPolyLine* p = as_polyline(context.entity);
    C2DPoint* pt = p ? nullptr : dynamic_cast<C2DPoint*>(context.entity);
    if (!p && !pt) return false;
    // References whose boxes stay apart from the entity's cannot be overlapped.
    std::vector<CEntity*> references;
    nearby_references(context, *context.entity, references);
    // Stops at the first reference that is overlapped, so an entity gets at most one complaint
    // from this rule, even while collecting.
    for (CEntity* r : references)
        if (!check_containment(context, r, p, pt, false)) return false;
    return true;
}

// A point or a non-polyline reference is settled by contains_point alone. For two polylines, the
// vertices are tested first, as that is cheap and often decides. Only then are copies cut at their
// crossings and the midpoints of the resulting segments tested.
bool GKT_ValidationRuleSet::check_completely_inside(GKT_ValidationContext& context) {
    CPolyLine* p = as_polyline(context.entity);
    C2DPoint* pt = p ? nullptr : dynamic_cast<C2DPoint*>(context.entity);
    if (!p && !pt) return false;
    std::vector<CEntity*> references;
    if (!reference_entities(context, references) || references.empty()) return true;
    CEntity* reference = references.front();
    const std::string message = name_of(*context.entity) + " must be completely inside " + name_of(*reference);
    auto fail = [&] {
        context.report(message);
        return false;
    };
    if (pt) {
        const DPoint q = pt->get_point();
        return reference->contains_point(nullptr, q.x, q.y, true) ? true : fail();
    }
    const CPolyLine* r = as_polyline(reference);
    if (!r) {
        // Without a vertex polygon only the entity's own test is left.
        for (int i = 0; i < p->get_vertex_count(); ++i) {
            const DPoint v = p->get_vertex_point(i);
            if (!reference->contains_point(nullptr, v.x, v.y, true)) return fail();
        }
        return true;
    }
    CPointList polygon;
    r->get_vertex_list(polygon);
    // Necessary but not sufficient: in a concave outline, a segment can leave and return between
    // two vertices that are both inside.
    for (int i = 0; i < p->get_vertex_count(); ++i) {
        const DPoint v = p->get_vertex_point(i);
        if (!PointInPolygon(v.x, v.y, polygon, kEdgeInside, 0.0)) return fail();
    }
    CPointList points;
    p->get_vertex_list(points);
    // The cutting is done on copies, because this check must leave both entities as they are, in
    // repair mode too.
    CPolyLine own;
    own.set_closed(p->is_closed());
    own.set_vertex_list(points);
    own.recalc_extents();
    CPolyLine outline;
    outline.set_closed(r->is_closed());
    outline.set_vertex_list(polygon);
    outline.recalc_extents();
    // The return value is ignored on purpose of the test alone: a copy that cannot be reduced
    // further is still used as it is. Duplicates go first so that crossings are sought between
    // segments with a length.
    RemoveDuplicateVertices(own);
    RemoveDuplicateVertices(outline);
    // After this, no piece of own passes through the outline, so its midpoint speaks for all of
    // it. Take a square from 0 to 3 with a notch over x 1 to 2, open at the top down to y = 1. The
    // segment (0.5,2)-(2.5,2) has both ends inside but is cut at (1,2) and (2,2), and the midpoint
    // (1.5,2) of the middle piece lies in the notch.
    InsertCrossingVertices(own, outline, true);
    std::vector<Segment> segments;
    walk_segments(own, segments);
    for (const Segment& s : segments) {
        const DPoint m = midpoint(s.a, s.b);
        // Uses the reference's own vertices and not the outline copy, which has had crossing
        // vertices added.
        if (!PointInPolygon(m.x, m.y, polygon, kEdgeInside, 0.0)) return fail();
    }
    return true;
}

bool GKT_ValidationRuleSet::check_no_segment_overlap(GKT_ValidationContext& context) {
    if (!context.rule) return false;
    const GKT_ValidationRule& rule = *context.rule;
    // Exactly two third kinds name a pair that may overlap each other. Any other number means no
    // exemption. Both must also be among the first kinds, otherwise the rule fails without a
    // message.
    const bool exempt_pair = rule.third_kinds.size() == 2;
    const int a = exempt_pair ? rule.third_kinds[0] : 0;
    const int b = exempt_pair ? rule.third_kinds[1] : 0;
    if (exempt_pair) {
        const GKT_KindList& f = rule.first_kinds;
        if (std::find(f.begin(), f.end(), a) == f.end() || std::find(f.begin(), f.end(), b) == f.end()) return false;
    }
    std::vector<CEntity*> collected;
    collect_kinds(rule.first_kinds, collected);
    // The second kinds are left out only in repair mode with m_first_kinds_only set.
    if (context.is_collecting() || !m_first_kinds_only) collect_kinds(rule.second_kinds, collected);
    std::vector<CPolyLine*> lines;
    for (CEntity* e : collected)
        if (CPolyLine* p = as_polyline(e)) lines.push_back(p);

    // Every walked segment of every polyline in one grid, so that each segment
    // meets only the segments near it; the first overlap found is the one the
    // pairwise walk in collection order finds first.
    struct Owned {
        std::uint32_t position;
        Segment segment;
    };
    std::vector<Owned> all;
    // Start of each polyline's segments in all, with one extra entry as the end of the last. An
    // open polyline of three vertices followed by a closed triangle gives 0, 2, 5, so the triangle
    // owns segments 2 to 4.
    std::vector<std::uint32_t> first_of(lines.size() + 1, 0);
    std::vector<Segment> walked;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        first_of[i] = std::uint32_t(all.size());
        walk_segments(*lines[i], walked);
        for (const Segment& s : walked) all.push_back({std::uint32_t(i), s});
    }
    first_of[lines.size()] = std::uint32_t(all.size());
    std::vector<GKT_BoxGrid::Box> boxes;
    boxes.reserve(all.size());
    double magnitude = 0.0;
    for (const Owned& o : all) {
        boxes.push_back(box_of_segment(o.segment.a, o.segment.b));
        magnitude = std::max(magnitude, magnitude_of(boxes.back()));
    }
    // Pairs go to the overlap test alone, within the coordinate tolerance.
    GKT_BoxGrid grid;
    grid.build(boxes, GKT_BoxGrid::coordinate_margin_for(magnitude));

    std::vector<std::uint32_t> hits;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        CPolyLine* p = lines[i];
        // The self test comes before the comparison with others, so a polyline with both faults is
        // reported for its own overlap. The exempt pair does not apply to it.
        if (PolylineSelfOverlaps(*p)) {
            context.report_for(p, "Segments of " + name_of(*p) + " are not allowed to overlap with itself");
            return false;
        }
        const int tp = p->get_type_code();
        for (std::uint32_t s = first_of[i]; s < first_of[i + 1]; ++s) {
            grid.query(boxes[s], hits);
            // Lowest position of an overlapping partner so far, with lines.size() meaning none.
            // The search runs through all hits because their order need not follow the polylines'.
            std::size_t best = lines.size();
            for (std::uint32_t h : hits) {
                // Earlier polylines are skipped because they were already compared with this one
                // in their own turn. Positions at or beyond best are skipped because they could
                // not improve the result, which saves the exact test.
                const std::size_t q = all[h].position;
                // An entity listed twice is not another entity: its overlaps
                // with itself are the self test's.
                if (q <= i || q >= best || lines[q] == p) continue;
                const int tq = lines[q]->get_type_code();
                if (exempt_pair && ((tp == a && tq == b) || (tp == b && tq == a))) continue;
                if (SegmentsOverlap(all[s].segment.a, all[s].segment.b, all[h].segment.a, all[h].segment.b)) best = q;
            }
            if (best < lines.size()) {
                const CPolyLine& other = *lines[best];
                // The complaint goes to the earlier polyline of the pair, and the check ends
                // there: one run reports at most one overlap, even while collecting.
                context.report_for(p, "Segments of " + name_of(*p) + " overlap with segments of " +
                                          another_if_same(*p, other) + name_of(other) + ". This is not allowed");
                return false;
            }
        }
    }
    return true;
}
