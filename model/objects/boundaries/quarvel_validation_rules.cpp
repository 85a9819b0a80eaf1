/*
 * Runs the validation rules that compare model entities with the external boundary or, for
 * dangling ends, with the other boundaries. CheckRule picks the handler from the rule's kind, and
 * the handlers gather their entities by kind or take the one in the context. Where crossings must
 * become vertices, the outline is copied first so that the stored one gains none. Clipping edits
 * the context's line, two rules can remove entities from the manager, and the remaining checks
 * only report.
 */
#include "model/objects/boundaries/quarvel_validation_rules.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "framework/cad/drawing/entity_manager.h"
#include "framework/core/formatting.h"
#include "framework/core/geometry.h"
#include "framework/core/polygon.h"
#include "framework/entities/poly_line.h"
#include "mesh/generator/element_box_index.h"
#include "model/objects/settings/model_kinds.h"

const char* const kDischargeOutsideMessage = "Discharge sections cannot be placed outside of External Boundary";

std::string DanglingEndMessage(const CEntity& line, const DPoint& end) {
    return line.get_type_name(false) + " ending at (" + FormatRoundTrip(end.x) + ", " + FormatRoundTrip(end.y) +
           ") touches no other boundary there: it does not separate the regions on either side.";
}

namespace {

// Carries over the vertices alone; the closed state comes from the argument. The external boundary
// is copied as closed whatever its own flag says, so its closing segment takes part in crossings
// too. The caller owns the copy, which is not entered in the manager.
std::unique_ptr<CPolyLine> temporary_copy(const CPolyLine& line, bool closed) {
    auto copy = std::make_unique<CPolyLine>();
    copy->set_closed(closed);
    CPointList points;
    line.get_vertex_list(points);
    copy->set_vertex_list(points);
    return copy;
}

}  // namespace

CQuarvelValidationRules::~CQuarvelValidationRules() = default;

// Null without a manager, and also when the slot's first entity is not a polyline. Callers treat
// null as nothing to check.
CPolyLine* CQuarvelValidationRules::external_boundary() const {
    GKT_EntityManager* manager = get_entity_manager();
    if (!manager) return nullptr;
    return dynamic_cast<CPolyLine*>(manager->filter_list_first(kSlotExternalBoundaries));
}

// CheckDanglingEnds does not use this test, because it also runs while failures are being
// collected.
bool CQuarvelValidationRules::applies_once(const GKT_ValidationContext& context) {
    return context.rule && context.rule->mode == kRuleOnce && !context.rule->first_kinds.empty() &&
           !context.is_collecting();
}

bool CQuarvelValidationRules::check_custom_rule(bool& handled, GKT_ValidationContext& context) {
    return CheckRule(handled, context);
}

bool CQuarvelValidationRules::CheckRule(bool& handled, GKT_ValidationContext& context) {
    handled = true;
    // A context without a rule yields -1, which matches no case and ends as unhandled.
    switch (context.rule ? context.rule->kind : -1) {
    case kRuleClipLineToExternal:
        return ClipLineToExternal(context);
    case kRuleDeleteOutsideExternal:
        return DeleteOutsideExternal(context);
    case kRuleCheckDischargeSections:
        return CheckDischargeSections(context, false);
    case kRuleFixDischargeSections:
        return CheckDischargeSections(context, true);
    case kRuleCheckDanglingEnds:
        return CheckDanglingEnds(context);
    default:
        handled = false;
        return true;
    }
}

bool CQuarvelValidationRules::ClipLineToExternal(GKT_ValidationContext& context) {
    auto* line = dynamic_cast<CPolyLine*>(context.entity);
    if (!line || line->get_vertex_count() != 2) return false;
    // The shape test above comes first, so a wrong entity fails even while collecting; only the
    // cutting is skipped then.
    if (context.is_collecting()) return true;
    CPolyLine* external = external_boundary();
    if (!external) return true;
    std::unique_ptr<CPolyLine> polygon = temporary_copy(*external, true);
    InsertCrossingVertices(*polygon, *line, false);
    // More than two vertices means that a crossing was found. A line that crosses nothing keeps
    // its shape and passes, whether it lies inside or outside.
    if (line->get_vertex_count() > 2) {
        CPointList points;
        external->get_vertex_list(points);
        keep_parts_inside(*line, points);
    }
    return true;
}

bool CQuarvelValidationRules::DeleteOutsideExternal(GKT_ValidationContext& context) {
    if (!applies_once(context)) return true;
    CPolyLine* external = external_boundary();
    GKT_EntityManager* manager = get_entity_manager();
    if (!external || !manager) return true;
    std::vector<CEntity*> candidates;
    // The candidates are a list of their own, so removing entities from the manager does not
    // disturb the loop.
    collect_kinds(context.rule->first_kinds, candidates);
    for (CEntity* e : candidates) {
        auto* line = dynamic_cast<CPolyLine*>(e);
        // The rule's kinds may include the external boundary itself, which must not be tested
        // against itself and deleted.
        if (!line || line == external) continue;
        // A scratch context: the containment test words a failure that is no
        // failure of this rule.
        std::string ignored;
        GKT_ValidationContext probe;
        probe.rule = context.rule;
        probe.message = &ignored;
        if (check_containment(probe, external, line, nullptr, false)) manager->remove_entity(e, true);
    }
    return true;
}

bool CQuarvelValidationRules::CheckDischargeSections(GKT_ValidationContext& context, bool fix) {
    if (!applies_once(context)) return true;
    CPolyLine* external = external_boundary();
    GKT_EntityManager* manager = get_entity_manager();
    if (!external || !manager) return true;
    std::unique_ptr<CPolyLine> polygon = temporary_copy(*external, true);
    CPointList outline;
    external->get_vertex_list(outline);
    const double tolerance = PointsTolerance(outline);
    std::vector<CEntity*> sections;
    collect_kinds(context.rule->first_kinds, sections);
    for (CEntity* e : sections) {
        auto* line = dynamic_cast<CPolyLine*>(e);
        if (!line) continue;
        // Testing the section's own vertices alone would miss one that runs right across the
        // model. With an outline from (0, 0) to (10, 10), a section from (-5, 5) to (15, 5) has
        // both ends outside, but the crossings at (0, 5) and (10, 5) become vertices of the probe
        // and count as inside because they lie on the edge. The section itself is not changed.
        std::unique_ptr<CPolyLine> probe = temporary_copy(*line, false);
        InsertSelfIntersectionVertices(*probe);
        InsertCrossingVertices(*probe, *polygon, false);
        bool inside = false;
        for (int i = 0; i < probe->get_vertex_count() && !inside; ++i) {
            const DPoint p = probe->get_vertex_point(i);
            inside = PointInPolygon(p.x, p.y, outline, kEdgeInside, tolerance);
        }
        if (inside) continue;
        // Checking stops at the first section outside, while fixing goes on through all of them.
        if (!fix) {
            context.report_for(e, kDischargeOutsideMessage);
            return false;
        }
        manager->remove_entity(e, false);
    }
    return true;
}

bool CQuarvelValidationRules::CheckDanglingEnds(GKT_ValidationContext& context) {
    GKT_EntityManager* manager = get_entity_manager();
    if (!manager || !context.rule || context.rule->mode != kRuleOnce || context.rule->first_kinds.empty()) return true;
    std::vector<CEntity*> lines;
    collect_kinds(context.rule->first_kinds, lines);
    if (lines.empty()) return true;
    std::vector<CEntity*> boundaries;
    collect_kinds({kTypeExternal, kTypeExcavation, kTypeMaterial, kTypeStage, kTypeJoint, kTypeStructuralInterface},
                  boundaries);

    // Every segment of every boundary, indexed by its box.
    struct Segment {
        const CPolyLine* line;
        int end_vertex;  // the segment runs from the vertex before to this one
        DPoint a, b;
    };
    std::vector<Segment> segments;
    CSizeBox box;
    for (CEntity* e : boundaries) {
        const auto* line = dynamic_cast<const CPolyLine*>(e);
        if (!line) continue;
        const int n = line->get_vertex_count();
        for (int i = 0; i < n; ++i) box.Add(line->get_vertex_point(i));
        // A closed line starts at 0 to take in the segment from its last vertex back to the first:
        // four vertices give four segments when closed and three when open.
        for (int i = line->is_closed() ? 0 : 1; i < n; ++i) {
            const DPoint a = line->get_vertex_point(i == 0 ? n - 1 : i - 1), b = line->get_vertex_point(i);
            if (std::isfinite(a.x) && std::isfinite(a.y) && std::isfinite(b.x) && std::isfinite(b.y))
                segments.push_back({line, i, a, b});
        }
    }
    // One tolerance, taken from the extent of all the boundaries, serves both the widened boxes
    // and the exact test. Without the widening, the point query below could miss a segment that
    // lies within tolerance of the end.
    const double tol = box.Tolerance();
    std::vector<CElementBoxIndex::Box> boxes;
    boxes.reserve(segments.size());
    for (const Segment& s : segments)
        boxes.push_back({std::min(s.a.x, s.b.x) - tol, std::min(s.a.y, s.b.y) - tol, std::max(s.a.x, s.b.x) + tol,
                         std::max(s.a.y, s.b.y) + tol});
    CElementBoxIndex index;
    if (!boxes.empty()) index.Build(std::move(boxes));

    std::vector<int> found;
    const auto touches = [&](const CPolyLine& line, int vertex) {
        const DPoint p = line.get_vertex_point(vertex);
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || index.IsEmpty()) return false;
        // The line's own segments count beyond the one that ends at the end.
        const int own_segment = vertex == 0 ? 1 : vertex;
        index.Query(p.x, p.y, p.x, p.y, found);
        for (const int k : found) {
            const Segment& s = segments[std::size_t(k)];
            if (s.line == &line && s.end_vertex == own_segment) continue;
            // The index only narrows the choice by boxes; this decides whether the end really lies
            // on the segment.
            if (IsPointOnSegment(p, s.a, s.b, nullptr, tol)) return true;
        }
        return false;
    };
    bool passed = true;
    for (CEntity* e : lines) {
        auto* line = dynamic_cast<CPolyLine*>(e);
        if (!line || line->is_closed() || line->get_vertex_count() < 2) continue;
        for (const int end : {0, line->get_last_index()}) {
            if (touches(*line, end)) continue;
            context.report_for(e, DanglingEndMessage(*line, line->get_vertex_point(end)));
            passed = false;
            // While collecting, both ends of every line are tested, so one line can be reported
            // twice; otherwise the first loose end settles the result.
            if (!context.is_collecting()) return false;
        }
    }
    return passed;
}
