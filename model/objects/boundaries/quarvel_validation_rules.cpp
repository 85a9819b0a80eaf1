#include "model/objects/boundaries/quarvel_validation_rules.h"

#include <memory>
#include <vector>

#include "framework/cad/drawing/entity_manager.h"
#include "framework/core/geometry.h"
#include "framework/core/polygon.h"
#include "framework/entities/poly_line.h"
#include "model/objects/settings/model_kinds.h"

const char* const kDischargeOutsideMessage = "Discharge sections cannot be placed outside of External Boundary";

namespace {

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

CPolyLine* CQuarvelValidationRules::external_boundary() const {
    GKT_EntityManager* manager = get_entity_manager();
    if (!manager) return nullptr;
    return dynamic_cast<CPolyLine*>(manager->filter_list_first(kSlotExternalBoundaries));
}

bool CQuarvelValidationRules::applies_once(const GKT_ValidationContext& context) {
    return context.rule && context.rule->mode == kRuleOnce && !context.rule->first_kinds.empty() &&
           !context.is_collecting();
}

bool CQuarvelValidationRules::check_custom_rule(bool& handled, GKT_ValidationContext& context) {
    handled = true;
    switch (context.rule ? context.rule->kind : -1) {
    case kRuleClipLineToExternal:
        return ClipLineToExternal(context);
    case kRuleDeleteOutsideExternal:
        return DeleteOutsideExternal(context);
    case kRuleCheckDischargeSections:
        return CheckDischargeSections(context, false);
    case kRuleFixDischargeSections:
        return CheckDischargeSections(context, true);
    default:
        handled = false;
        return true;
    }
}

bool CQuarvelValidationRules::ClipLineToExternal(GKT_ValidationContext& context) {
    auto* line = dynamic_cast<CPolyLine*>(context.entity);
    if (!line || line->get_vertex_count() != 2) return false;
    if (context.is_collecting()) return true;
    CPolyLine* external = external_boundary();
    if (!external) return true;
    std::unique_ptr<CPolyLine> polygon = temporary_copy(*external, true);
    InsertCrossingVertices(*polygon, *line, false);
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
    collect_kinds(context.rule->first_kinds, candidates);
    for (CEntity* e : candidates) {
        auto* line = dynamic_cast<CPolyLine*>(e);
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
        std::unique_ptr<CPolyLine> probe = temporary_copy(*line, false);
        InsertSelfIntersectionVertices(*probe);
        InsertCrossingVertices(*probe, *polygon, false);
        bool inside = false;
        for (int i = 0; i < probe->get_vertex_count() && !inside; ++i) {
            const DPoint p = probe->get_vertex_point(i);
            inside = PointInPolygon(p.x, p.y, outline, kEdgeInside, tolerance);
        }
        if (inside) continue;
        if (!fix) {
            context.report_for(e, kDischargeOutsideMessage);
            return false;
        }
        manager->remove_entity(e, false);
    }
    return true;
}
