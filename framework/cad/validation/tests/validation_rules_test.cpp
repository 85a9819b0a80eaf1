/*
 * Tests how a rule set selects entities for its rules, in which order it visits them, when it
 * stops and what it hands back, with little interest in the geometry itself. A subclass logs the
 * visited entities and lets a test change the drawing in the middle of a walk. Rules are added
 * first and then run: run stops at the first failure, while run_rules in report mode goes through
 * all the rules and gathers complaints in a results object. The last suite repeats one deletion
 * scenario for two ways of selecting entities.
 */
#include "framework/cad/validation/validation_rules.h"

#include <algorithm>
#include <functional>
#include <vector>

#include <gtest/gtest.h>

#include "framework/cad/drawing/entity_manager.h"
#include "framework/cad/validation/tests/validation_fixtures.h"

using namespace validation_test;

namespace {

constexpr int kVisit = 30;
// Has to remain a kind that the base rule set does not handle, since the tests below expect it to
// fail without a message.
constexpr int kUnknownKind = 25;

// An owner's rule set: kind 30 records the entities it is run for and lets the
// test act on each; every other unknown kind is left unhandled.
class RecordingRules : public GKT_ValidationRuleSet {
public:
    std::vector<CEntity*> visited;
    std::function<bool(CEntity*)> on_visit;

    // The base class answers for kinds other than kVisit, so handled is set here only for that
    // one. The entity is logged before the callback runs, so one that the callback removes still
    // appears in visited. Such a pointer may be compared but not followed. Without a callback the
    // visit passes.
    bool check_custom_rule(bool& handled, GKT_ValidationContext& context) override {
        if (context.rule->kind != kVisit) return GKT_ValidationRuleSet::check_custom_rule(handled, context);
        handled = true;
        visited.push_back(context.entity);
        return on_visit ? on_visit(context.entity) : true;
    }
};

class ValidationRuleSetTest : public ::testing::Test {
protected:
    GKT_EntityManager manager;
    RecordingRules rules;

    void SetUp() override { rules.set_entity_manager(&manager); }

    // A unit square from x to x + 1, counterclockwise unless asked otherwise. The tests use x
    // values at least 2 apart, so the squares never touch.
    TestShape* square(int type, double x, bool clockwise = false) {
        if (clockwise) return add_shape(manager, type, true, {{x, 0}, {x, 1}, {x + 1, 1}, {x + 1, 0}});
        return add_shape(manager, type, true, {{x, 0}, {x + 1, 0}, {x + 1, 1}, {x, 1}});
    }
};

TEST(ValidationRule, ConstructorsFillTheTable) {
    const GKT_ValidationRule none;
    EXPECT_EQ(none.kind, -1);
    EXPECT_EQ(none.target_kind, kRuleKindUnset);
    EXPECT_EQ(none.mode, kRuleOnce);

    // A plain kind as second argument becomes the target, which is walked entity by entity. A kind
    // list leaves the target unset, and the flag after it chooses between a walk over the first
    // kinds and a single run.
    const GKT_ValidationRule targeted(1, kMaterial);
    EXPECT_EQ(targeted.target_kind, kMaterial);
    EXPECT_EQ(targeted.mode, kRulePerTarget);

    EXPECT_EQ(GKT_ValidationRule(2, GKT_KindList{kMaterial}, true).mode, kRulePerFirstKind);
    EXPECT_EQ(GKT_ValidationRule(11, GKT_KindList{kMaterial}, false).mode, kRuleOnce);

    // The reference is stored in first_kinds here because the target already says what is walked.
    // When a list is walked, as in over_targets below, first_kinds is taken and the reference
    // moves to second_kinds. reference_kinds() returns the right list in both cases.
    const GKT_ValidationRule with_reference(7, kMaterial, kExternal);
    EXPECT_EQ(with_reference.first_kinds, GKT_KindList{kExternal});
    EXPECT_EQ(with_reference.reference_kinds(), GKT_KindList{kExternal});

    const GKT_ValidationRule over_targets(8, GKT_KindList{kMaterial, kLine}, kExternal);
    EXPECT_EQ(over_targets.mode, kRulePerFirstKind);
    EXPECT_EQ(over_targets.target_kind, kRuleKindUnset);
    EXPECT_EQ(over_targets.second_kinds, GKT_KindList{kExternal});
    EXPECT_EQ(over_targets.reference_kinds(), GKT_KindList{kExternal});

    GKT_ValidationRule listed(14, kExternal, GKT_KindList{kLine});
    EXPECT_EQ(listed.mode, kRulePerTarget);
    EXPECT_EQ(listed.first_kinds, GKT_KindList{kLine});
    listed.reset();
    EXPECT_EQ(listed.kind, -1);
    EXPECT_TRUE(listed.first_kinds.empty());
}

TEST_F(ValidationRuleSetTest, EmptyRuleSetPasses) {
    square(kMaterial, 0, true);
    std::string message = "before";
    // A non-null start value shows that run clears the pointer even when there is no rule to
    // execute. The message must be left alone in that case.
    TestShape stale;
    CEntity* out = &stale;
    EXPECT_TRUE(rules.run(message, &out));
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(message, "before");
}

TEST_F(ValidationRuleSetTest, ReportModeNeedsResults) {
    std::string message;
    EXPECT_FALSE(rules.run_rules(message, true, nullptr, nullptr));
}

TEST_F(ValidationRuleSetTest, RulesWithTheSameKindsWalkTheSameSelection) {
    TestShape* a = square(kMaterial, 0);
    TestShape* e = square(kExternal, 5);
    TestShape* b = square(kMaterial, 2);
    // The first rule adds a material; the second walks the marked entities of
    // the first again and does not see it, the third selects anew.
    TestShape* added = nullptr;
    // The test on added matters because later rules visit b again, and each of those visits would
    // otherwise add another square.
    rules.on_visit = [&](CEntity* visited) {
        if (visited == b && !added) added = square(kMaterial, 8);
        return true;
    };
    // This rule names the material kind through its list and the next one through its target. Both
    // come down to the same kinds, which is what lets the second reuse the selection.
    rules.add_rule(new GKT_ValidationRule(kVisit, GKT_KindList{kMaterial}, true));
    rules.add_rule(new GKT_ValidationRule(kVisit, kMaterial));
    rules.add_rule(new GKT_ValidationRule(kVisit, GKT_KindList{kExternal, kMaterial}, true));
    std::string message;
    ASSERT_TRUE(rules.run(message, nullptr));
    ASSERT_NE(added, nullptr);
    // The first two rules visit a and b each. The third visits all four entities, the added one
    // included, in the manager's order: 2 + 2 + 4 = 8.
    std::vector<CEntity*> expected{a, b, a, b};
    for (CEntity* x : manager.entities()) expected.push_back(x);
    EXPECT_EQ(rules.visited, expected);
    EXPECT_EQ(rules.visited.size(), 8u);
    EXPECT_NE(std::find(rules.visited.begin() + 4, rules.visited.end(), e), rules.visited.end());
}

TEST_F(ValidationRuleSetTest, SlotKindsWalkTheFilterSlot) {
    manager.set_filter_slot_kind(0, kMaterial);
    manager.set_filter_slot_kind(2, kExternal);
    TestShape* a = square(kMaterial, 0);
    TestShape* e = square(kExternal, 5);
    TestShape* b = square(kMaterial, 2);
    // A kind of zero or below names a filter slot by its negated value: 0 walks slot 0, the
    // materials, and -2 walks slot 2, the external boundary.
    rules.add_rule(new GKT_ValidationRule(kVisit, GKT_KindList{0}, true));
    rules.add_rule(new GKT_ValidationRule(kVisit, GKT_KindList{0}, true));
    rules.add_rule(new GKT_ValidationRule(kVisit, -2));
    std::string message;
    ASSERT_TRUE(rules.run(message, nullptr));
    EXPECT_EQ(rules.visited, (std::vector<CEntity*>{a, b, a, b, e}));
}

TEST_F(ValidationRuleSetTest, ReportModeRecordsEveryComplaintInRuleOrder) {
    // Two clockwise boundaries without length: each breaks rules 1 and 3.
    TestShape* a = add_shape(manager, kMaterial, true, {{0, 0}, {0, 0}, {0, 0}});
    TestShape* b = add_shape(manager, kExcavation, true, {{1, 1}, {1, 1}, {1, 1}});
    rules.add_rule(new GKT_ValidationRule(kRuleCounterclockwise, GKT_KindList{kMaterial, kExcavation}, true));
    rules.add_rule(new GKT_ValidationRule(kRuleNonzeroLength, GKT_KindList{kMaterial, kExcavation}, true));
    GKT_ValidationResults results;
    // Leftovers of an earlier run must be gone afterwards, from both lists. The lists run in
    // parallel: entities[i] is the entity that messages[i] complains about.
    results.messages.push_back("stale");
    results.entities.push_back(nullptr);
    std::string message;
    CEntity* failing = a;
    // The complaints are ordered by rule first and by entity second. The message and the failing
    // entity are not used for them: message stays empty and failing, set to a beforehand, comes
    // back null.
    EXPECT_FALSE(rules.run_rules(message, true, &results, &failing));
    EXPECT_EQ(failing, nullptr);
    EXPECT_EQ(results.messages, (std::vector<std::string>{
                                    "Material boundary's vertices are not ordered counterclockwise.",
                                    "Excavation boundary's vertices are not ordered counterclockwise.",
                                    "Material boundary must have length greater than zero.",
                                    "Excavation boundary must have length greater than zero.",
                                }));
    EXPECT_EQ(results.entities, (std::vector<CEntity*>{a, b, a, b}));
    EXPECT_EQ(message, "");
}

TEST_F(ValidationRuleSetTest, RepairModeStopsAtTheFirstFailingEntity) {
    square(kMaterial, 0);
    // All three vertices lie on y = 0, so the area is zero although the length is not. It is the
    // second of three materials, and the empty visited list at the end shows that the following
    // rule never started.
    TestShape* flat = add_shape(manager, kMaterial, true, {{2, 0}, {3, 0}, {4, 0}});
    square(kMaterial, 5);
    rules.add_rule(new GKT_ValidationRule(kRuleNonzeroArea, kMaterial));
    rules.add_rule(new GKT_ValidationRule(kVisit, GKT_KindList{kExternal, kMaterial}, true));
    std::string message;
    CEntity* failing = nullptr;
    EXPECT_FALSE(rules.run(message, &failing));
    EXPECT_EQ(failing, flat);
    EXPECT_EQ(message, "Material boundary must have area greater than zero.");
    EXPECT_TRUE(rules.visited.empty());
}

TEST_F(ValidationRuleSetTest, SilentFailureKeepsTheMessage) {
    TestShape* open = add_shape(manager, kLine, false, {{0, 0}, {1, 0}});
    TestPoint* point = add_point(manager, 0, 0);
    const struct {
        const char* name;
        int kind;
        int type;
        CEntity* entity;
    } cases[] = {
        {"open polyline under the area rule", kRuleNonzeroArea, kLine, open},
        {"point under a polyline rule", kRuleCounterclockwise, kPointType, point},
        {"unhandled owner kind", kUnknownKind, kLine, open},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        rules.clear();
        rules.add_rule(new GKT_ValidationRule(c.kind, c.type));
        std::string message = "kept";
        CEntity* failing = nullptr;
        EXPECT_FALSE(rules.run(message, &failing));
        EXPECT_EQ(message, "kept");
        EXPECT_EQ(failing, c.entity);
    }
}

TEST_F(ValidationRuleSetTest, UnhandledKindFailsEveryEntity) {
    TestShape* a = square(kMaterial, 0);
    TestShape* b = square(kMaterial, 2);
    GKT_ValidationRule rule(kUnknownKind, kMaterial);
    // check_one is called directly because a run would stop at the first failing entity and never
    // get to the second.
    for (CEntity* e : {static_cast<CEntity*>(a), static_cast<CEntity*>(b)}) {
        GKT_ValidationContext context;
        context.entity = e;
        context.rule = &rule;
        EXPECT_FALSE(rules.check_one(context));
    }
    // Without an entity the owner's answer stands.
    GKT_ValidationContext once;
    GKT_ValidationRule untargeted(kUnknownKind, GKT_KindList{}, false);
    once.rule = &untargeted;
    EXPECT_FALSE(rules.check_one(once));
}

TEST_F(ValidationRuleSetTest, OwnerKindsAreAnsweredByTheOwner) {
    TestShape* a = square(kMaterial, 0);
    TestShape* b = square(kMaterial, 2);
    rules.on_visit = [&](CEntity* e) { return e != b; };
    rules.add_rule(new GKT_ValidationRule(kVisit, kMaterial));
    GKT_ValidationResults results;
    std::string message;
    // Report mode goes on after a silent failure; nothing was recorded.
    EXPECT_TRUE(rules.run_rules(message, true, &results, nullptr));
    EXPECT_EQ(rules.visited, (std::vector<CEntity*>{a, b}));
    CEntity* failing = nullptr;
    EXPECT_FALSE(rules.run(message, &failing));
    EXPECT_EQ(failing, b);
}

TEST_F(ValidationRuleSetTest, RulesOfOtherModesAreSkipped) {
    square(kMaterial, 0);
    auto* rule = new GKT_ValidationRule(kVisit, kMaterial);
    // None of the modes the constructors set. The rule is passed over and counts as neither
    // visited nor failed.
    rule->mode = 3;
    rules.add_rule(rule);
    std::string message;
    EXPECT_TRUE(rules.run(message, nullptr));
    EXPECT_TRUE(rules.visited.empty());
}

// A repair that deletes entities while the walk goes on: the current one, one
// behind the cursor and one ahead. Every entity still there when the walk
// reaches it is visited exactly once.
class RepairWalkTest : public ValidationRuleSetTest, public ::testing::WithParamInterface<bool> {};

TEST_P(RepairWalkTest, DeletingDuringTheWalkSkipsNoEntity) {
    {
        const bool by_slot = GetParam();
        manager.delete_all();
        rules.clear();
        rules.visited.clear();
        // The slot gets its kind before the lines are added, so they enter it one by one as they
        // arrive.
        if (by_slot) manager.set_filter_slot_kind(3, kLine);
        std::vector<TestShape*> lines;
        for (int i = 0; i < 8; ++i) lines.push_back(add_shape(manager, kLine, false, {{double(i), 0}, {double(i), 1}}));
        std::vector<const CEntity*> deleted;
        auto remove = [&](CEntity* e) {
            deleted.push_back(e);
            manager.remove_entity(e, false);
        };
        // The callback only compares addresses, so it may go on through the remaining tests after
        // e itself has been removed.
        rules.on_visit = [&](CEntity* e) {
            if (e == lines[0]) remove(e);            // the first, while it is visited
            if (e == lines[3]) remove(lines[1]);     // one already visited
            if (e == lines[4]) remove(lines[6]);     // one not reached yet
            if (e == lines[5]) remove(e);            // the current one again
            return true;
        };
        rules.add_rule(by_slot ? new GKT_ValidationRule(kVisit, GKT_KindList{-3}, true)
                               : new GKT_ValidationRule(kVisit, kLine));
        std::string message;
        ASSERT_TRUE(rules.run(message, nullptr));
        // lines[6] is missing because it was removed during the visit to lines[4], ahead of the
        // walk. lines[1] is present because its removal came after its own visit. Four of the
        // eight are removed in total: 0, 1, 6 and 5.
        const std::vector<CEntity*> expected{lines[0], lines[1], lines[2], lines[3], lines[4], lines[5], lines[7]};
        EXPECT_EQ(rules.visited, expected);
        EXPECT_EQ(manager.get_entity_count(), 4);
    }
}

INSTANTIATE_TEST_SUITE_P(Walks, RepairWalkTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             // Becomes part of the test name, where GoogleTest accepts only
                             // letters, digits and underscores.
                             return info.param ? "FilterSlot" : "MarkedEntities";
                         });

}  // namespace
