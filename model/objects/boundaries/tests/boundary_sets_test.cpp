/*
 * Exercises what works on the boundaries of a model as a set: the manager's filter slots, the
 * snapshot that puts boundaries back, and the validation rules that repair or refuse them. The
 * fixture sets up the slots and a settings entity; each test then adds boundaries, or plain
 * polylines carrying a type code, and runs one operation. Where a result must equal an earlier
 * state, Describe turns the whole manager into text before and after, so the comparison needs no
 * pointers to entities that the operation may have replaced.
 */
#include "model/objects/boundaries/boundary_sets.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "framework/cad/drawing/entity_manager.h"
#include "framework/entities/mark_pool.h"
#include "model/objects/boundaries/bound_excavation.h"
#include "model/objects/boundaries/bound_external.h"
#include "model/objects/boundaries/bound_joint.h"
#include "model/objects/boundaries/quarvel_validation_rules.h"
#include "model/objects/boundaries/tests/boundary_fixtures.h"
#include "model/objects/settings/model_kinds.h"
#include "model/objects/settings/project_settings.h"

namespace {

// A plain polyline standing for a model object of another subsystem.
CPolyLine* AddLine(GKT_EntityManager& manager, int type, const CPointList& points, bool closed = false) {
    // The type code set here makes the line a bolt, a discharge section or the like to the rules
    // and counts; its class stays CPolyLine, so a cast to a boundary class gives null.
    auto* line = new CPolyLine;
    line->set_type_code(type);
    line->set_closed(closed);
    SetVertices(*line, points);
    manager.add_entity(line, false);
    return line;
}

// Every entity of the manager with its vertices, as one text.
std::string Describe(GKT_EntityManager& manager) {
    std::string out;
    // Entities appear in the manager's order, so a changed order shows as a difference too. One
    // that is not a polyline, such as the settings, adds just its type code. std::to_string prints
    // six decimals, so a shift well below 1e-6 goes unnoticed.
    for (CEntity* e : manager.entities()) {
        out += std::to_string(e->get_type_code()) + ":";
        if (auto* line = dynamic_cast<CPolyLine*>(e)) {
            for (int i = 0; i < line->get_vertex_count(); ++i) {
                const DPoint p = line->get_vertex_point(i);
                out += " (" + std::to_string(p.x) + "," + std::to_string(p.y) + ")";
                // The division points of segment i follow vertex i in square brackets, which makes
                // lost or reordered points visible.
                for (const DPoint& q : line->get_segment_points(i))
                    out += "[" + std::to_string(q.x) + "," + std::to_string(q.y) + "]";
            }
        }
        out += "\n";
    }
    return out;
}

class BoundarySetsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The slots are set up while the manager is still empty, so the tests add their entities
        // with the slots in place. The manager owns the settings; the member is just a way to
        // reach them.
        SetUpModelFilterSlots(manager);
        settings = new CProjectSettings;
        manager.add_entity(settings, false);
    }
    GKT_EntityManager manager;
    CProjectSettings* settings = nullptr;
};

TEST_F(BoundarySetsTest, FilterSlotsHoldTheirKinds) {
    auto* external = Add<CBound_External>(manager, {{0, 0}, {10, 0}, {10, 10}, {0, 10}});
    auto* joint = Add<CBound_Joint>(manager, {{1, 1}, {2, 2}});
    auto* interface = Add<CEnt_StructuralInterface>(manager, {{1, 2}, {2, 3}});
    auto* excavation = Add<CBound_Excavation>(manager, {{4, 4}, {5, 4}, {5, 5}});
    AddLine(manager, kTypeBolt, {{1, 1}, {2, 1}});
    EXPECT_EQ(CProjectSettings::Find(manager), settings);
    EXPECT_EQ(manager.filter_list_first(kSlotExternalBoundaries), external);
    // The bolt is not counted. The slot without joints leaves out one of the four boundaries,
    // although CEnt_StructuralInterface derives from CBound_Joint as well: being a joint goes by
    // type code here, not by class.
    EXPECT_EQ(manager.filter_list_count(kSlotAllBoundaries), 4);
    EXPECT_EQ(manager.filter_list_count(kSlotBoundariesExceptJoints), 3);
    std::vector<CEntity*> all;
    // The manager remembers the position in the slot between the calls and returns null at the
    // end; entities come in the order they were added.
    for (CEntity* e = manager.filter_list_first(kSlotAllBoundaries); e; e = manager.filter_list_next(kSlotAllBoundaries))
        all.push_back(e);
    EXPECT_EQ(all, (std::vector<CEntity*>{external, joint, interface, excavation}));
}

TEST(BoundarySets, LineKindsOfTheInternalBoundaries) {
    struct Case {
        const char* name;
        std::unique_ptr<CEntity> entity;
        int end_condition;
        int discretized;
        int plain;
    };
    // Builds a joint or an interface through their common base, CBound_Joint, which has the end
    // condition, and hands it on as a CEntity.
    auto joint = [](int condition, bool interface) {
        std::unique_ptr<CBound_Joint> j(interface ? new CEnt_StructuralInterface : new CBound_Joint);
        j->SetEndCondition(condition);
        return std::unique_ptr<CEntity>(j.release());
    };
    // When discretized, the end conditions 0 to 3 give the kinds 2, 7, 8 and 9, and an unknown one
    // such as 6 falls back to 3, the kind of a material line. Undiscretized, each internal line is
    // 3. An excavation is no internal line and gives -1 both ways.
    Case cases[] = {
        {"stage", std::make_unique<CBound_Stage>(), 0, 4, 3},
        {"material", std::make_unique<CBound_Material>(), 0, 3, 3},
        {"joint open", joint(0, false), 0, 2, 3},
        {"joint closed", joint(1, false), 1, 7, 3},
        {"joint first closed", joint(2, false), 2, 8, 3},
        {"joint first open", joint(3, false), 3, 9, 3},
        {"joint unknown", joint(6, false), 6, 3, 3},
        {"interface first open", joint(3, true), 3, 9, 3},
        {"excavation", std::make_unique<CBound_Excavation>(), 0, -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(InternalLineKind(*c.entity, true), c.discretized);
        EXPECT_EQ(InternalLineKind(*c.entity, false), c.plain);
    }
}

TEST_F(BoundarySetsTest, RestoringPutsBackEveryKindAsItWas) {
    auto* excavation = Add<CBound_Excavation>(manager, {{1, 1}, {2, 1}, {2, 2}});
    excavation->set_segment_points(1, {{1.5, 1}});
    AddLine(manager, kTypeBolt, {{0, 0}, {3, 3}});
    AddLine(manager, kTypeDischargeSection, {{0, 3}, {3, 0}});
    AddLine(manager, kTypePiezometricLine, {{0, 5}, {9, 5}});
    const std::string before = Describe(manager);
    CBoundarySnapshot snapshot;
    SnapshotBoundaries(manager, snapshot);
    // The excavation and three lines; the settings entity is in the manager too but does not go
    // into the snapshot.
    EXPECT_EQ(snapshot.size(), 4u);
    // Two kinds of damage to undo: a vertex moved and an entity taken out. The restored text must
    // match in vertices, division points and order.
    excavation->set_vertex(0, 7, 7);
    manager.remove_entity(manager.get_entity(2), false);
    RestoreBoundaries(manager, snapshot, true);
    EXPECT_TRUE(snapshot.empty());
    EXPECT_EQ(Describe(manager), before);

    SnapshotBoundaries(manager, snapshot);
    RestoreBoundaries(manager, snapshot, false);  // forgets the copies
    EXPECT_TRUE(snapshot.empty());
    EXPECT_EQ(Describe(manager), before);
}

// The boundaries put back carry no mark of the pass that copied them: a
// later pass holding the same mark deletes only what it marked itself.
TEST_F(BoundarySetsTest, RestoredBoundariesCarryNoPassMark) {
    Add<CBound_External>(manager, {{0, 0}, {10, 0}, {10, 10}, {0, 10}});
    Add<CBound_Excavation>(manager, {{1, 1}, {2, 1}, {2, 2}});
    CBoundarySnapshot snapshot;
    SnapshotBoundaries(manager, snapshot);
    RestoreBoundaries(manager, snapshot, true);
    // Added after the restore, so the snapshot never held it. If the restored boundaries still
    // carried a mark with the id that doomed gets, delete_marked would take them along with the
    // bolt and the count below would fall short of 2.
    CPolyLine* bolt = AddLine(manager, kTypeBolt, {{3, 3}, {4, 4}});
    CEntityMark doomed;
    bolt->change_state_flag(kOpSet, doomed.get_id());
    manager.delete_marked(doomed.get_id(), false);
    EXPECT_EQ(manager.filter_list_count(kSlotAllBoundaries), 2);
    EXPECT_NE(manager.filter_list_first(kSlotExternalBoundaries), nullptr);
}

TEST_F(BoundarySetsTest, ValidationRepairsTheBoundaries) {
    Add<CBound_External>(manager, {{0, 0}, {10, 0}, {10, 10}, {0, 10}});
    // Clockwise, with a repeated vertex.
    auto* excavation = Add<CBound_Excavation>(manager, {{4, 4}, {4, 6}, {4, 6}, {6, 6}, {6, 4}});
    auto* partly = Add<CBound_Material>(manager, {{5, 8}, {15, 8}});
    Add<CBound_Material>(manager, {{20, 20}, {30, 20}});  // wholly outside
    std::string message;
    // The crossing becomes a vertex only with the intersection rules.
    ASSERT_TRUE(ValidateBoundaries(manager, settings, true, message)) << message;
    // The pointers from before the run are read again, so a validation that succeeds has to repair
    // these objects in place. The excavation loses the second (4, 6), going from 5 vertices to 4,
    // and is turned around; the material line from x = 5 to 15 is cut at the external side x = 10.
    EXPECT_FALSE(excavation->is_clockwise());
    EXPECT_EQ(excavation->get_vertex_count(), 4);
    EXPECT_EQ(manager.count_entities(kAnyDrawOrder, kTypeMaterial, kAnyGroup), 1);
    ASSERT_EQ(partly->get_vertex_count(), 2);
    EXPECT_NEAR(partly->get_vertex_point(1).x, 10.0, 1e-9);
    EXPECT_NEAR(partly->get_vertex_point(0).x, 5.0, 1e-9);
}

TEST_F(BoundarySetsTest, AFailingRuleLeavesEverythingAsBeforeAndSaysWhy) {
    Add<CBound_External>(manager, {{0, 0}, {10, 0}, {10, 10}, {0, 10}});
    auto* excavation = Add<CBound_Excavation>(manager, {{4, 4}, {6, 4}, {6, 6}});
    excavation->set_segment_points(1, {{5, 4}});
    AddLine(manager, kTypeBolt, {{1, 1}, {2, 1}});
    AddLine(manager, kTypePiezometricLine, {{0, 5}, {9, 5}});
    AddLine(manager, kTypeDischargeSection, {{0, 3}, {3, 0}});
    // Two vertices cannot make a closed boundary: duplicate removal fails on it.
    Add<CBound_Excavation>(manager, {{7, 7}, {7, 7}, {8, 8}});
    // With the model flagged as discretized and a division point at (5, 4), the comparison also
    // shows whether a failed run loses the division.
    settings->SetDiscretized(true);
    const std::string before = Describe(manager);
    std::string message;
    EXPECT_FALSE(ValidateBoundaries(manager, settings, true, message));
    EXPECT_EQ(Describe(manager), before);
}

TEST(QuarvelValidationRules, UnknownKindsAreNotHandled) {
    CQuarvelValidationRules rules;
    GKT_ValidationRule rule(kRuleCheckDanglingEnds + 1, GKT_KindList{kTypeBolt}, false);
    GKT_ValidationContext context;
    context.rule = &rule;
    // Starts as true, so that a method which merely left the flag alone would be noticed. An
    // unknown kind is not a failure: the call returns true and clears the flag.
    bool handled = true;
    EXPECT_TRUE(rules.check_custom_rule(handled, context));
    EXPECT_FALSE(handled);
}

class ModelRulesTest : public BoundarySetsTest {
protected:
    // Uses a new rule set for each call, so rules from earlier calls do not run again. The set
    // takes over the rule; callers pass a new one and do not delete it.
    bool Run(GKT_ValidationRule* rule, std::string& message) {
        CQuarvelValidationRules rules;
        rules.set_entity_manager(&manager);
        rules.add_rule(rule);
        return rules.run(message, nullptr);
    }
};

// A material or stage line's end on another boundary, or on the line itself
// beyond its end segment, parts regions; each other end is named, and the
// check changes nothing.
TEST_F(ModelRulesTest, LineEndsThatTouchNoBoundaryAreNamed) {
    Add<CBound_External>(manager, {{0, 0}, {10, 0}, {10, 10}, {0, 10}});
    struct Case {
        const char* name;
        int type;
        CPointList line;
        std::vector<DPoint> loose;
    };
    // In the last case the line ends at (3, 5), which lies on its own first segment from (0, 5) to
    // (5, 5), so that end counts as attached.
    const Case cases[] = {
        {"across", kTypeMaterial, {{0, 5}, {10, 5}}, {}},
        {"on a side between its vertices", kTypeMaterial, {{5, 0}, {5, 5}, {10, 5}}, {}},
        {"one end inside", kTypeMaterial, {{0, 5}, {6, 5}}, {{6, 5}}},
        {"both ends inside", kTypeStage, {{2, 5}, {6, 5}}, {{2, 5}, {6, 5}}},
        {"closing on itself", kTypeMaterial, {{0, 5}, {5, 5}, {5, 8}, {3, 8}, {3, 5}}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CPolyLine* line = AddLine(manager, c.type, c.line);
        CQuarvelValidationRules rules;
        rules.set_entity_manager(&manager);
        auto* rule = new GKT_ValidationRule();
        rule->kind = kRuleCheckDanglingEnds;
        rule->mode = kRuleOnce;
        rule->first_kinds = {kTypeMaterial, kTypeStage};
        rules.add_rule(rule);
        std::string first;
        GKT_ValidationResults found;
        // With a results object the run gathers the message of each loose end instead of stopping
        // at the first; the case with both ends inside needs two.
        rules.run_rules(first, true, &found, nullptr);
        std::vector<std::string> expected;
        for (const DPoint& p : c.loose) expected.push_back(DanglingEndMessage(*line, p));
        EXPECT_EQ(found.messages, expected);
        EXPECT_EQ(rules.run(first, nullptr), c.loose.empty());
        EXPECT_EQ(VerticesOf(*line).size(), c.line.get_count()) << "nothing changed";
        // Without this, the next line could end on a leftover one: (6, 5) of the third case lies
        // on the line of the first, from (0, 5) to (10, 5), and would no longer be loose.
        manager.remove_entity(line, false);
    }
}

TEST_F(ModelRulesTest, BoltsAreCutAtTheExternalBoundary) {
    Add<CBound_External>(manager, {{0, 0}, {10, 0}, {10, 10}, {0, 10}});
    CPolyLine* crossing = AddLine(manager, kTypeBolt, {{5, 5}, {15, 5}});
    CPolyLine* inside = AddLine(manager, kTypeBolt, {{2, 2}, {3, 3}});
    std::string message;
    // Cutting moves the outer end from x = 15 to the side at x = 10 and keeps two vertices. It
    // neither splits nor deletes a bolt, so both are still counted.
    EXPECT_TRUE(Run(new GKT_ValidationRule(kRuleClipLineToExternal, kTypeBolt), message));
    ASSERT_EQ(crossing->get_vertex_count(), 2);
    EXPECT_NEAR(crossing->get_vertex_point(1).x, 10.0, 1e-9);
    EXPECT_EQ(inside->get_vertex_point(1).x, 3.0);
    EXPECT_EQ(manager.count_entities(kAnyDrawOrder, kTypeBolt, kAnyGroup), 2);
}

TEST_F(ModelRulesTest, DischargeSectionsMustReachTheModel) {
    Add<CBound_External>(manager, {{0, 0}, {10, 0}, {10, 10}, {0, 10}});
    AddLine(manager, kTypeDischargeSection, {{10, 5}, {20, 5}});  // touches at an end
    CPolyLine* outside = AddLine(manager, kTypeDischargeSection, {{20, 0}, {30, 0}});
    std::string message;
    CEntity* failing = nullptr;
    {
        // Run passes no place for the failing entity, so this check needs a rule set of its own.
        CQuarvelValidationRules rules;
        rules.set_entity_manager(&manager);
        rules.add_rule(new GKT_ValidationRule(kRuleCheckDischargeSections, GKT_KindList{kTypeDischargeSection}, false));
        EXPECT_FALSE(rules.run(message, &failing));
    }
    EXPECT_EQ(message, "Discharge sections cannot be placed outside of External Boundary");
    // Compared before the fix rule runs, because that rule leaves just one of the two sections in
    // the manager.
    EXPECT_EQ(failing, outside);
    EXPECT_TRUE(Run(new GKT_ValidationRule(kRuleFixDischargeSections, GKT_KindList{kTypeDischargeSection}, false),
                    message));
    EXPECT_EQ(manager.count_entities(kAnyDrawOrder, kTypeDischargeSection, kAnyGroup), 1);
}

TEST_F(ModelRulesTest, WithoutExternalBoundaryNothingChanges) {
    CPolyLine* bolt = AddLine(manager, kTypeBolt, {{5, 5}, {15, 5}});
    AddLine(manager, kTypeDischargeSection, {{20, 0}, {30, 0}});
    Add<CBound_Material>(manager, {{20, 20}, {30, 20}});
    const std::string before = Describe(manager);
    std::string message;
    EXPECT_TRUE(Run(new GKT_ValidationRule(kRuleClipLineToExternal, kTypeBolt), message));
    EXPECT_TRUE(Run(new GKT_ValidationRule(kRuleDeleteOutsideExternal, GKT_KindList{kTypeMaterial}, false), message));
    EXPECT_TRUE(Run(new GKT_ValidationRule(kRuleCheckDischargeSections, GKT_KindList{kTypeDischargeSection}, false),
                    message));
    EXPECT_TRUE(Run(new GKT_ValidationRule(kRuleFixDischargeSections, GKT_KindList{kTypeDischargeSection}, false),
                    message));
    EXPECT_EQ(Describe(manager), before);
    // The refusal comes although there is no external boundary to cut at, so the vertex count
    // matters even then. This has to follow the comparison above, as it changes the bolt.
    bolt->append_point(20, 5);  // three vertices: rule 17 refuses it
    EXPECT_FALSE(Run(new GKT_ValidationRule(kRuleClipLineToExternal, kTypeBolt), message));
}

}  // namespace
