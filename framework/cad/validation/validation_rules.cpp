#include "framework/cad/validation/validation_rules.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <optional>

#include "framework/cad/drawing/entity_iterators.h"
#include "framework/cad/drawing/entity_manager.h"
#include "framework/cad/validation/validation_index.h"
#include "framework/cad/validation/validation_internal.h"
#include "framework/entities/entity.h"
#include "framework/entities/mark_pool.h"

// Rules

GKT_ValidationRule::GKT_ValidationRule() { reset(); }

GKT_ValidationRule::GKT_ValidationRule(int kind_, int target) {
    reset();
    kind = kind_;
    target_kind = target;
    mode = kRulePerTarget;
}

GKT_ValidationRule::GKT_ValidationRule(int kind_, GKT_KindList kinds, bool per_entity) {
    reset();
    kind = kind_;
    first_kinds = std::move(kinds);
    mode = per_entity ? kRulePerFirstKind : kRuleOnce;
}

GKT_ValidationRule::GKT_ValidationRule(int kind_, int target, int reference) {
    reset();
    kind = kind_;
    target_kind = target;
    first_kinds = {reference};
    mode = kRulePerTarget;
}

GKT_ValidationRule::GKT_ValidationRule(int kind_, GKT_KindList targets, int reference) {
    reset();
    kind = kind_;
    first_kinds = std::move(targets);
    second_kinds = {reference};
    mode = kRulePerFirstKind;
}

GKT_ValidationRule::GKT_ValidationRule(int kind_, int target, GKT_KindList kinds) {
    reset();
    kind = kind_;
    target_kind = target;
    first_kinds = std::move(kinds);
    mode = kRulePerTarget;
}

GKT_ValidationRule::~GKT_ValidationRule() = default;

void GKT_ValidationRule::reset() {
    kind = -1;
    target_kind = kRuleKindUnset;
    first_kinds.clear();
    second_kinds.clear();
    third_kinds.clear();
    mode = kRuleOnce;
}

const GKT_KindList& GKT_ValidationRule::reference_kinds() const {
    return target_kind == kRuleKindUnset && mode == kRulePerFirstKind ? second_kinds : first_kinds;
}

// Context

void GKT_ValidationContext::report(const std::string& text) {
    if (collecting) {
        if (results) {
            results->messages.push_back(text);
            results->entities.push_back(entity);
        }
    } else if (message) {
        *message = text;
    }
}

void GKT_ValidationContext::report_for(CEntity* about, const std::string& text) {
    if (collecting) {
        if (results) {
            results->messages.push_back(text);
            results->entities.push_back(about);
        }
    } else {
        entity = about;
        if (message) *message = text;
    }
}

// Helpers shared by the checks and repairs

namespace validation {

bool is_slot_list(const GKT_KindList& kinds) { return kinds.size() == 1 && kinds[0] <= 0; }

std::string name_of(const CEntity& entity) { return entity.get_type_name(false); }

GKT_BoxGrid::Box box_of(const CEntity& entity) {
    return {entity.get_left(), entity.get_bottom(), entity.get_right(), entity.get_top()};
}

double magnitude_of(const GKT_BoxGrid::Box& b) {
    return std::max({std::fabs(b.left), std::fabs(b.right), std::fabs(b.bottom), std::fabs(b.top)});
}


}  // namespace validation

using namespace validation;

// The references of the rule now running, collected once per rule: kinds 6 to
// 8 look at the same references for every entity and change nothing.
struct GKT_ValidationRuleSet::ReferenceCache {
    const GKT_ValidationRule* rule = nullptr;
    bool any = false;
    std::vector<CEntity*> references;
    std::optional<GKT_BoxGrid> grid;
};

// Rule set

GKT_ValidationRuleSet::GKT_ValidationRuleSet() = default;
GKT_ValidationRuleSet::~GKT_ValidationRuleSet() = default;

void GKT_ValidationRuleSet::add_rule(GKT_ValidationRule* rule) {
    if (rule) m_rules.emplace_back(rule);
}

void GKT_ValidationRuleSet::clear() { m_rules.clear(); }

bool GKT_ValidationRuleSet::run(std::string& message, CEntity** failing) {
    return run_rules(message, false, nullptr, failing);
}

void GKT_ValidationRuleSet::drop_reference_cache() { m_reference_cache.reset(); }

void GKT_ValidationRuleSet::collect_kinds(const GKT_KindList& kinds, std::vector<CEntity*>& out) {
    if (!m_manager || kinds.empty()) return;
    if (is_slot_list(kinds)) {
        CFilterSlotIterator walk(*m_manager, -kinds[0]);
        for (CEntity* e = walk.First(); e; e = walk.Next()) out.push_back(e);
        return;
    }
    for (CEntity* e : m_manager->entities()) {
        if (std::find(kinds.begin(), kinds.end(), e->get_type_code()) != kinds.end()) out.push_back(e);
    }
}

bool GKT_ValidationRuleSet::reference_entities(const GKT_ValidationContext& context, std::vector<CEntity*>& out) {
    out.clear();
    if (!m_manager || !context.rule) return false;
    const GKT_KindList& kinds = context.rule->reference_kinds();
    if (kinds.size() != 1) return false;
    if (m_reference_cache && m_reference_cache->rule == context.rule) {
        out = m_reference_cache->references;
        return m_reference_cache->any;
    }
    if (kinds[0] > 0) {
        for (CEntity* e : m_manager->entities())
            if (e->get_type_code() == kinds[0]) out.push_back(e);
    } else {
        // The slot's members in manager order, without moving the slot's cursor,
        // which an enclosing walk may be using.
        CEntityMark mark;
        if (mark.has_slot()) {
            m_manager->mark_filter_slot(-kinds[0], mark.get_id());
            for (CEntity* e : m_manager->entities())
                if (e->test_state_flag(mark.get_id())) out.push_back(e);
            m_manager->clear_mark(mark.get_id());
        }
    }
    return true;
}

void GKT_ValidationRuleSet::nearby_references(const GKT_ValidationContext& context, const CEntity& entity,
                                              std::vector<CEntity*>& out) {
    if (m_reference_cache && m_reference_cache->rule == context.rule && m_reference_cache->grid) {
        std::vector<std::uint32_t> hits;
        m_reference_cache->grid->query(box_of(entity), hits);
        out.clear();
        for (std::uint32_t i : hits) out.push_back(m_reference_cache->references[i]);
        return;
    }
    reference_entities(context, out);
}

bool GKT_ValidationRuleSet::run_rules(std::string& message, bool report, GKT_ValidationResults* results,
                                      CEntity** failing) {
    if (report && !results) return false;
    if (report) results->clear();
    if (failing) *failing = nullptr;

    CEntityMark mark;
    // Seven nested passes at once is a programming error; without a mark the
    // run could select nothing and pass everything.
    assert(mark.has_slot());
    if (!mark.has_slot()) return false;
    const int mark_id = mark.get_id();
    if (m_manager) m_manager->clear_mark(mark_id);

    std::optional<GKT_KindList> current;
    struct CacheScope {
        GKT_ValidationRuleSet& set;
        ~CacheScope() { set.drop_reference_cache(); }
    } cache_scope{*this};

    for (const std::unique_ptr<GKT_ValidationRule>& owned : m_rules) {
        const GKT_ValidationRule& rule = *owned;
        drop_reference_cache();
        if (rule.mode == kRuleOnce) {
            GKT_ValidationContext context;
            context.rule = &rule;
            context.message = &message;
            context.results = results;
            context.collecting = report;
            if (!check_one(context) && !report) {
                if (failing) *failing = context.entity;
                return false;
            }
            continue;
        }
        if (rule.mode != kRulePerTarget && rule.mode != kRulePerFirstKind) continue;
        if (!m_manager) continue;

        const GKT_KindList kinds = rule.mode == kRulePerTarget ? GKT_KindList{rule.target_kind} : rule.first_kinds;
        const bool slot = is_slot_list(kinds);
        if (!current || *current != kinds) {
            current = kinds;
            if (!slot) {
                m_manager->clear_mark(mark_id);
                for (int type : kinds)
                    m_manager->mark_entities(kMarkTestAll, kOpSet, 0.0, 0.0, 0.0, 0.0, kAnyDrawOrder, type, kAnyGroup,
                                             mark_id, nullptr, nullptr);
            }
        }

        if (rule.kind >= kRuleInsideOrCrossing && rule.kind <= kRuleCompletelyInside) {
            auto cache = std::make_unique<ReferenceCache>();
            GKT_ValidationContext probe;
            probe.rule = &rule;
            cache->any = reference_entities(probe, cache->references);
            cache->rule = &rule;
            if (cache->references.size() > 16) {
                std::vector<GKT_BoxGrid::Box> boxes;
                double magnitude = 0.0;
                for (CEntity* e : cache->references) {
                    boxes.push_back(box_of(*e));
                    magnitude = std::max(magnitude, magnitude_of(boxes.back()));
                }
                cache->grid.emplace();
                cache->grid->build(std::move(boxes), GKT_BoxGrid::margin_for(magnitude));
            }
            m_reference_cache = std::move(cache);
        }

        CFilterSlotIterator slot_walk(*m_manager, slot ? -kinds[0] : 0);
        CMarkedEntityIterator mark_walk(*m_manager, mark_id);
        CEntity* e = slot ? slot_walk.First() : mark_walk.First();
        while (e) {
            GKT_ValidationContext context;
            context.entity = e;
            context.rule = &rule;
            context.message = &message;
            context.results = results;
            context.collecting = report;
            if (!check_one(context) && !report) {
                if (failing) *failing = context.entity;
                if (!slot) m_manager->set_mark_cursor(mark_id, 0);
                return false;
            }
            e = slot ? slot_walk.Next() : mark_walk.Next();
        }
    }
    if (m_manager) m_manager->clear_mark(mark_id);
    return report ? results->messages.empty() : true;
}

bool GKT_ValidationRuleSet::check_one(GKT_ValidationContext& context) {
    const int kind = context.rule ? context.rule->kind : -1;
    if (kind >= kRuleCounterclockwise && kind <= kRuleKeepInsideParts) return check_rule(context);
    bool handled = false;
    const bool result = check_custom_rule(handled, context);
    if (handled) return result;
    // The entity hook takes no context here: no entity class of this system
    // answers it with anything but false.
    if (context.entity) return context.entity->reserved_h(0);
    return result;
}

bool GKT_ValidationRuleSet::check_custom_rule(bool& handled, GKT_ValidationContext&) {
    handled = false;
    return false;
}

bool GKT_ValidationRuleSet::check_rule(GKT_ValidationContext& context) {
    if (!context.rule) return false;
    switch (context.rule->kind) {
        case kRuleCounterclockwise: return check_counterclockwise(context);
        case kRuleDuplicateVertices: return check_duplicate_vertices(context);
        case kRuleNonzeroLength: return check_nonzero_length(context);
        case kRuleNonzeroArea: return check_nonzero_area(context);
        case kRuleNoSelfCrossing: return check_no_self_crossing(context);
        case kRuleInsideOrCrossing: return check_inside_or_crossing(context);
        case kRuleNotCrossingOrInside: return check_not_crossing_or_inside(context);
        case kRuleCompletelyInside: return check_completely_inside(context);
        case kRuleXStrictlyMonotonic: return check_x_strictly_monotonic(context);
        case kRuleXMonotonic: return check_x_monotonic(context);
        case kRuleNoSegmentOverlap: return check_no_segment_overlap(context);
        case kRuleInsertCrossingVertices: return fix_insert_crossing_vertices(context);
        case kRuleRemoveSharedSegments: return fix_remove_shared_segments(context);
        case kRuleKeepInsideParts: return fix_keep_inside_parts(context);
        default: return false;
    }
}
