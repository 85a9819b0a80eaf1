#pragma once

#include <climits>
#include <memory>
#include <string>
#include <vector>

class C2DPoint;
class CEntity;
class CPointList;
class CPolyLine;
class GKT_EntityManager;
class GKT_ValidationRule;

// The framework's rule kinds; any other kind belongs to the rule set's owner.
enum : int {
    kRuleCounterclockwise = 1,
    kRuleDuplicateVertices = 2,
    kRuleNonzeroLength = 3,
    kRuleNonzeroArea = 4,
    kRuleNoSelfCrossing = 5,
    kRuleInsideOrCrossing = 6,
    kRuleNotCrossingOrInside = 7,
    kRuleCompletelyInside = 8,
    kRuleXStrictlyMonotonic = 9,
    kRuleXMonotonic = 10,
    kRuleNoSegmentOverlap = 11,
    kRuleInsertCrossingVertices = 12,
    kRuleRemoveSharedSegments = 13,
    kRuleKeepInsideParts = 14,
};

// Selection modes of a rule: once with no entity, once per entity of the target
// kind, once per entity of the first kinds.
enum : int { kRuleOnce = 0, kRulePerTarget = 1, kRulePerFirstKind = 2 };

// The unset target kind.
constexpr int kRuleKindUnset = INT_MAX;

// A kind list: a single element 0 or below names filter slot minus that value;
// otherwise every element is an entity type code.
using GKT_KindList = std::vector<int>;

// One geometry rule. The owner may fill the three lists directly after
// construction; the rule set owns it once added.
class GKT_ValidationRule {
public:
    GKT_ValidationRule();
    // Mode 1.
    GKT_ValidationRule(int kind, int target_kind);
    // Mode 2 when per_entity, else 0.
    GKT_ValidationRule(int kind, GKT_KindList kinds, bool per_entity);
    // Mode 1, the reference kind as the only first kind.
    GKT_ValidationRule(int kind, int target_kind, int reference_kind);
    // Mode 2 over the targets, the reference kind as the only second kind.
    GKT_ValidationRule(int kind, GKT_KindList target_kinds, int reference_kind);
    // Mode 1.
    GKT_ValidationRule(int kind, int target_kind, GKT_KindList kinds);
    virtual ~GKT_ValidationRule();

    // Kind -1, target unset, the lists emptied, mode 0.
    virtual void reset();

    // The one-element list that names the reference entities of kinds 6 to 8:
    // the second kinds for an untargeted rule of mode 2, else the first kinds.
    const GKT_KindList& reference_kinds() const;

    int kind = -1;
    int target_kind = kRuleKindUnset;
    GKT_KindList first_kinds;
    GKT_KindList second_kinds;
    GKT_KindList third_kinds;
    int mode = kRuleOnce;
};

// What report mode found: messages and the entities they concern (not owned),
// in the order found.
struct GKT_ValidationResults {
    std::vector<std::string> messages;
    std::vector<CEntity*> entities;

    void clear() {
        messages.clear();
        entities.clear();
    }
    std::size_t size() const { return messages.size(); }
};

// The record of one single check.
struct GKT_ValidationContext {
    // Null for rules of mode 0; a check may name the entity it complains about.
    CEntity* entity = nullptr;
    const GKT_ValidationRule* rule = nullptr;
    // Repair mode's message out.
    std::string* message = nullptr;
    // Report mode's results.
    GKT_ValidationResults* results = nullptr;
    bool collecting = false;

    // In report mode checks change no geometry and record every complaint.
    bool is_collecting() const { return collecting; }
    void report(const std::string& text);
    void report_for(CEntity* about, const std::string& text);
};

// An ordered list of geometry rules over the entities of an entity manager, run
// in repair mode (repair, stop at the first failure) or report mode (change
// nothing, record every complaint).
class GKT_ValidationRuleSet {
public:
    GKT_ValidationRuleSet();
    virtual ~GKT_ValidationRuleSet();
    GKT_ValidationRuleSet(const GKT_ValidationRuleSet&) = delete;
    GKT_ValidationRuleSet& operator=(const GKT_ValidationRuleSet&) = delete;

    // failing may be null. Report mode needs results; without them it answers
    // false at once.
    virtual bool run_rules(std::string& message, bool report, GKT_ValidationResults* results, CEntity** failing);
    // The owner's kinds. The framework's answer: not handled, false.
    virtual bool check_custom_rule(bool& handled, GKT_ValidationContext& context);
    // The framework's kinds 1 to 14; false for any other.
    virtual bool check_rule(GKT_ValidationContext& context);

    // Takes ownership; null is ignored.
    void add_rule(GKT_ValidationRule* rule);
    void add_rule(std::unique_ptr<GKT_ValidationRule> rule) { add_rule(rule.release()); }
    void clear();
    int get_rule_count() const { return int(m_rules.size()); }
    const GKT_ValidationRule* get_rule(int index) const { return m_rules[std::size_t(index)].get(); }

    // Not owned.
    void set_entity_manager(GKT_EntityManager* manager) { m_manager = manager; }
    GKT_EntityManager* get_entity_manager() const { return m_manager; }
    // Rule 11 in repair mode tests only the first kinds while this is set.
    void set_first_kinds_only(bool flag) { m_first_kinds_only = flag; }
    bool get_first_kinds_only() const { return m_first_kinds_only; }

    // Repair mode without results: how the program validates a model. On false
    // the message holds the text to show (it may be empty) and failing (may be
    // null) the entity.
    bool run(std::string& message, CEntity** failing);
    bool check_one(GKT_ValidationContext& context);

    // The entities a kind list names: a filter slot's list in its order, or the
    // entities of the types in the manager's order, each once.
    void collect_kinds(const GKT_KindList& kinds, std::vector<CEntity*>& out);

    // Checks of kinds 1 to 11.
    bool check_counterclockwise(GKT_ValidationContext& context);
    bool check_duplicate_vertices(GKT_ValidationContext& context);
    bool check_nonzero_length(GKT_ValidationContext& context);
    bool check_nonzero_area(GKT_ValidationContext& context);
    bool check_no_self_crossing(GKT_ValidationContext& context);
    bool check_inside_or_crossing(GKT_ValidationContext& context);
    bool check_not_crossing_or_inside(GKT_ValidationContext& context);
    bool check_completely_inside(GKT_ValidationContext& context);
    bool check_x_strictly_monotonic(GKT_ValidationContext& context);
    bool check_x_monotonic(GKT_ValidationContext& context);
    bool check_no_segment_overlap(GKT_ValidationContext& context);
    // The test of kinds 6 (must_overlap) and 7 of one entity, given as polyline
    // or point, against one reference; reports into the context on failure.
    bool check_containment(GKT_ValidationContext& context, CEntity* reference, CPolyLine* polyline, C2DPoint* point,
                           bool must_overlap);

    // Repairs of kinds 12 to 14; report mode passes and changes nothing.
    bool fix_insert_crossing_vertices(GKT_ValidationContext& context);
    bool fix_remove_shared_segments(GKT_ValidationContext& context);
    bool fix_keep_inside_parts(GKT_ValidationContext& context);
    // Keeps the parts of an open polyline whose segments lie inside the polygon;
    // further parts join the entity manager unannounced. True when it changed
    // anything. A split that needs the manager does nothing without one.
    bool keep_parts_inside(CPolyLine& polyline, const CPointList& polygon);

private:
    struct ReferenceCache;

    // The reference entities of a check of kinds 6 to 8 in manager order;
    // false when the rule names none.
    bool reference_entities(const GKT_ValidationContext& context, std::vector<CEntity*>& out);
    // The references whose boxes come near the entity's, in manager order.
    void nearby_references(const GKT_ValidationContext& context, const CEntity& entity,
                           std::vector<CEntity*>& out);
    void drop_reference_cache();

    std::vector<std::unique_ptr<GKT_ValidationRule>> m_rules;
    GKT_EntityManager* m_manager = nullptr;
    bool m_first_kinds_only = true;
    std::unique_ptr<ReferenceCache> m_reference_cache;
};

// Collinear segments of the polyline sharing more than an end point, adjacent
// ones included; false with two vertices or fewer.
bool PolylineSelfOverlaps(const CPolyLine& polyline);

// Deletes, from the last vertex down, each vertex that coincides with the one
// before it (on a closed polyline vertex 0 with the last). False, after the
// deletions made so far, when the minimum vertex count would be undercut.
bool RemoveDuplicateVertices(CPolyLine& polyline);

// Inserts into a and b a vertex wherever a segment of one crosses or touches
// the inside of a segment of the other; with self, open polylines first get
// their own crossings.
void InsertCrossingVertices(CPolyLine& a, CPolyLine& b, bool self);
// For an open polyline of more than two vertices: a vertex wherever two of its
// segments cross.
void InsertSelfIntersectionVertices(CPolyLine& polyline);

// A new entity of the polyline's class holding vertices first..last with their
// data; null when the class cannot be made.
std::unique_ptr<CPolyLine> MakeSubPolyline(const CPolyLine& polyline, int first, int last);
