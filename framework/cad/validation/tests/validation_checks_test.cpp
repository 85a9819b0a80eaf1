/*
 * Runs geometry rules one at a time over small hand-built shapes and compares what comes back with
 * exact expectations. Shapes go into the fixture's manager, a newly allocated rule is run over
 * them, and the outcome is checked. In report mode the texts and entities are collected in the
 * results. In repair mode one message and one failing entity come back, and the orientation and
 * duplicate-vertex rules may also change the shape. Most tests use both modes on the same shape,
 * with the report run first where a repair would alter the geometry.
 */
#include "framework/cad/validation/validation_rules.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "framework/cad/drawing/entity_manager.h"
#include "framework/cad/validation/tests/validation_fixtures.h"
#include "framework/core/geometry.h"

using namespace validation_test;

namespace {

// GoogleTest builds a new fixture object for each test, so the manager starts empty every time.
// Cases looped inside one test share it, and have to clear away what the previous case added.
class ValidationChecksTest : public ::testing::Test {
protected:
    GKT_EntityManager manager;

    // The rule is allocated by the caller for this one run and handed on; the tests neither delete
    // it nor run it twice. Without a set, the run uses a temporary one with default settings. Pass
    // a set when a setting has to carry over from one run to the next.
    Outcome run(GKT_ValidationRule* rule, bool report, GKT_ValidationRuleSet* set = nullptr) {
        return run_one(manager, rule, report, set);
    }
    // The unit square (0,0)-(1,1) as an external boundary, counterclockwise.
    TestShape* unit_square(int type = kExternal) {
        return add_shape(manager, type, true, {{0, 0}, {1, 0}, {1, 1}, {0, 1}});
    }
};

// The vertices go up the left side first: the cross products of successive vertices are 0, -1, -1
// and 0, which gives a signed area of -1, hence clockwise.
TEST_F(ValidationChecksTest, ClockwiseSquareIsReversedOrReported) {
    TestShape* cw = add_shape(manager, kMaterial, true, {{0, 0}, {0, 1}, {1, 1}, {1, 0}});
    Outcome report = run(new GKT_ValidationRule(kRuleCounterclockwise, kMaterial), true);
    EXPECT_FALSE(report.passed);
    EXPECT_EQ(report.results.messages, std::vector<std::string>{"Material boundary's vertices are not ordered counterclockwise."});
    // Reporting must leave the shape as it was; the repair run below relies on the square still
    // being clockwise.
    EXPECT_TRUE(cw->is_clockwise());

    Outcome repair = run(new GKT_ValidationRule(kRuleCounterclockwise, kMaterial), false);
    EXPECT_TRUE(repair.passed);
    EXPECT_FALSE(cw->is_clockwise());
    // The repair reads the vertex list from its end, so the first vertex changes from (0,0) to
    // (1,0). A repair that kept the starting vertex would fail here, although the outline is the
    // same.
    EXPECT_VERTICES(*cw, {{1, 0}, {1, 1}, {0, 1}, {0, 0}});
    // Counterclockwise now: both modes pass and nothing moves.
    EXPECT_TRUE(run(new GKT_ValidationRule(kRuleCounterclockwise, kMaterial), true).passed);
    // Guards against a repair that reverses unconditionally, which would turn the square clockwise
    // again on the second run.
    EXPECT_TRUE(run(new GKT_ValidationRule(kRuleCounterclockwise, kMaterial), false).passed);
    EXPECT_VERTICES(*cw, {{1, 0}, {1, 1}, {0, 1}, {0, 0}});
}

// Reports and then repairs the same line. Report mode complains about a duplicate even where the
// repair can remove it; repair mode fails only when too few distinct vertices would remain.
TEST_F(ValidationChecksTest, DuplicateVertices) {
    struct Case {
        const char* name;
        bool closed;
        std::vector<DPoint> points;
        bool repair_passes;
        std::vector<DPoint> repaired;
        const char* message;  // report mode; empty: passes
    };
    // The texts differ only in the minimum: 2 vertices for an open line, 3 for a closed one.
    const char* open_msg = "Duplicate vertices found in Line. This polyline must have at least 2 non-duplicate vertices.";
    const char* closed_msg =
        "Duplicate vertices found in Line. This polyline must have at least 3 non-duplicate vertices.";
    // Only neighbouring vertices count as duplicates, and for a closed line the last and first are
    // neighbours too. The five-vertex square therefore loses its first (0,0) and keeps the last.
    // The closed triangle has just two distinct points, below the minimum of 3, so its repair
    // fails and the vertices stay as they were. The last case returns to (0,0) by way of (1,0) and
    // passes untouched.
    const Case cases[] = {
        {"two coinciding vertices", false, {{0, 0}, {0, 0}}, false, {{0, 0}, {0, 0}}, open_msg},
        {"closing vertex repeats the first", true, {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}}, true,
         {{1, 0}, {1, 1}, {0, 1}, {0, 0}}, closed_msg},
        {"zero-length middle segment", false, {{0, 0}, {1, 0}, {1, 0}, {2, 0}}, true, {{0, 0}, {1, 0}, {2, 0}},
         open_msg},
        {"within tolerance", false, {{0, 0}, {1, 0}, {1 + 1e-10, 0}}, true, {{0, 0}, {1, 0}}, open_msg},
        {"closed triangle collapsing", true, {{0, 0}, {1, 0}, {1, 0}}, false, {{0, 0}, {1, 0}, {1, 0}}, closed_msg},
        {"clean", false, {{0, 0}, {1, 0}, {0, 0}}, true, {{0, 0}, {1, 0}, {0, 0}}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the previous case's line, so that the messages and the failing entity can only
        // come from this case.
        manager.delete_all();
        TestShape* line = make_shape(kLine, c.closed, {});
        // The points are appended one by one because make_shape takes an initializer list, which a
        // vector cannot be turned into.
        for (const DPoint& p : c.points) line->append_point(p.x, p.y);
        manager.add_entity(line, false);
        Outcome report = run(new GKT_ValidationRule(kRuleDuplicateVertices, kLine), true);
        EXPECT_EQ(report.passed, *c.message == 0);
        EXPECT_EQ(report.results.messages, *c.message ? std::vector<std::string>{c.message} : std::vector<std::string>{});
        // The report run must not have removed anything, or the repair below would start from a
        // different line.
        EXPECT_VERTICES(*line, c.points);
        Outcome repair = run(new GKT_ValidationRule(kRuleDuplicateVertices, kLine), false);
        EXPECT_EQ(repair.passed, c.repair_passes);
        if (!c.repair_passes) {
            EXPECT_EQ(repair.message, c.message);
            EXPECT_EQ(repair.failing, line);
        }
        EXPECT_VERTICES(*line, c.repaired);
    }
}

// Covers rules that only judge a shape. Neither mode changes the vertices, so one line serves both
// runs of a case.
TEST_F(ValidationChecksTest, MeasureChecks) {
    struct Case {
        const char* name;
        int kind;
        bool closed;
        std::vector<DPoint> points;
        const char* message;  // empty: passes; null: fails without a message
    };
    // Length is taken over the whole line: (0,0), (0,0), (1,0) has length 1 and passes despite its
    // empty first segment. The bow-tie's segments (0,0)-(1,1) and (1,0)-(0,1) meet at (0.5,0.5).
    // Monotonic x may rise or fall: 3, 2, 1 passes even the strict rule, 0, 1, 1, 2 passes only
    // the loose one, and 0, 2, 1 turns back and fails.
    const Case cases[] = {
        {"all vertices coincide", kRuleNonzeroLength, false, {{2, 2}, {2, 2}, {2, 2}},
         "Line must have length greater than zero."},
        {"zero-length segment in a real line", kRuleNonzeroLength, false, {{0, 0}, {0, 0}, {1, 0}}, ""},
        {"flat closed polyline", kRuleNonzeroArea, true, {{0, 0}, {1, 0}, {2, 0}},
         "Line must have area greater than zero."},
        {"open polyline has no area", kRuleNonzeroArea, false, {{0, 0}, {1, 0}, {1, 1}}, nullptr},
        {"square", kRuleNonzeroArea, true, {{0, 0}, {1, 0}, {1, 1}, {0, 1}}, ""},
        {"bow-tie", kRuleNoSelfCrossing, true, {{0, 0}, {1, 1}, {1, 0}, {0, 1}}, "Line cannot cross itself."},
        {"square does not cross itself", kRuleNoSelfCrossing, true, {{0, 0}, {1, 0}, {1, 1}, {0, 1}}, ""},
        {"x repeats", kRuleXStrictlyMonotonic, false, {{0, 0}, {1, 0}, {1, 1}},
         "Line cannot reverse direction in X coordinate or have two points with the same X coordinate!"},
        {"x falls strictly", kRuleXStrictlyMonotonic, false, {{3, 0}, {2, 5}, {1, -1}}, ""},
        {"x reverses", kRuleXMonotonic, false, {{0, 0}, {2, 0}, {1, 1}},
         "Line cannot reverse direction in X coordinate!"},
        {"x repeats without reversing", kRuleXMonotonic, false, {{0, 0}, {1, 0}, {1, 1}, {2, 1}}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        manager.delete_all();
        TestShape* line = make_shape(kLine, c.closed, {});
        for (const DPoint& p : c.points) line->append_point(p.x, p.y);
        manager.add_entity(line, false);
        for (bool report : {true, false}) {
            SCOPED_TRACE(report ? "report" : "repair");
            Outcome o = run(new GKT_ValidationRule(c.kind, kLine), report);
            // Null is tested before the text is read. For the open polyline without area this is
            // false, so the report run is expected to pass and the repair run to fail with an
            // empty message.
            const bool passes = c.message && !*c.message;
            // A silent failure records nothing, so report mode passes.
            EXPECT_EQ(o.passed, passes || (report && !c.message));
            // A std::string must not be built from a null pointer, so a silent failure is compared
            // as an empty text.
            const std::string text = c.message ? c.message : "";
            if (report) {
                EXPECT_EQ(o.results.messages, text.empty() ? std::vector<std::string>{} : std::vector<std::string>{text});
            } else {
                EXPECT_EQ(o.message, text);
                if (!passes) {
                    // The failing entity is set for a silent failure as well, so it identifies the
                    // shape even when there is no text.
                    EXPECT_EQ(o.failing, line);
                }
            }
            EXPECT_VERTICES(*line, c.points);
        }
    }
}

// Runs two opposite rules on each case. The single overlaps flag gives both expectations: where
// one rule passes, the other must fail.
TEST_F(ValidationChecksTest, InsideOrCrossingAndNotCrossingOrInside) {
    struct Case {
        const char* name;
        int type;
        bool closed;
        std::vector<DPoint> points;
        bool overlaps;
    };
    // Contact alone is not overlap. The line (1,1)-(2,2) meets the square at a corner and
    // (0,0)-(1,0) lies on its bottom edge, yet both count as outside because no part of them
    // enters the interior.
    const Case cases[] = {
        {"line crossing the outline", kLine, false, {{0.5, 0.5}, {2, 0.5}}, true},
        {"line inside", kLine, false, {{0.2, 0.2}, {0.8, 0.8}}, true},
        {"line outside", kLine, false, {{2, 2}, {3, 3}}, false},
        {"line touching a corner from outside", kLine, false, {{1, 1}, {2, 2}}, false},
        {"line along the outline only", kLine, false, {{0, 0}, {1, 0}}, false},
        {"nested boundary", kMaterial, true, {{0.2, 0.2}, {0.8, 0.2}, {0.8, 0.8}, {0.2, 0.8}}, true},
        {"boundary crossing the outline", kMaterial, true, {{0.5, 0.5}, {2, 0.5}, {2, 2}, {0.5, 2}}, true},
        // Only its closing segment (2,0.5)-(-1,0.5) runs through the square.
        {"crossing with the closing segment only", kMaterial, true, {{-1, 0.5}, {-1, -1}, {2, -1}, {2, 0.5}}, true},
        {"boundary beside the square", kMaterial, true, {{2, 0}, {3, 0}, {3, 1}, {2, 1}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        manager.delete_all();
        // The reference square has to be added again for each case, since delete_all has just
        // removed it too.
        unit_square();
        TestShape* shape = make_shape(c.type, c.closed, {});
        for (const DPoint& p : c.points) shape->append_point(p.x, p.y);
        // make_shape worked out the extents while the shape had no vertices, so they are
        // recalculated now that the points are in.
        shape->recalc_extents();
        manager.add_entity(shape, false);
        const std::string name = name_for(c.type);
        for (bool report : {true, false}) {
            SCOPED_TRACE(report ? "report" : "repair");
            Outcome inside = run(new GKT_ValidationRule(kRuleInsideOrCrossing, c.type, kExternal), report);
            EXPECT_EQ(inside.passed, c.overlaps);
            const std::string must = name + " must be completely inside or cross External boundary";
            if (!c.overlaps) {
                // at(0) throws when no message was recorded, which fails the test instead of
                // reading past the end of an empty vector.
                EXPECT_EQ(report ? inside.results.messages.at(0) : inside.message, must);
            }
            Outcome outside = run(new GKT_ValidationRule(kRuleNotCrossingOrInside, c.type, kExternal), report);
            EXPECT_EQ(outside.passed, !c.overlaps);
            const std::string cannot = name + " cannot cross or be inside External boundary";
            if (c.overlaps) {
                EXPECT_EQ(report ? outside.results.messages.at(0) : outside.message, cannot);
            }
        }
        EXPECT_VERTICES(*shape, c.points);
    }
}

// Uses one type as both subject and reference, then checks points against two nested references.
TEST_F(ValidationChecksTest, ContainmentOfPointsAndOfTheSameType) {
    unit_square(kMaterial);
    TestShape* inner = add_shape(manager, kMaterial, true, {{0.2, 0.2}, {0.8, 0.2}, {0.8, 0.8}, {0.2, 0.8}});
    Outcome o = run(new GKT_ValidationRule(kRuleNotCrossingOrInside, kMaterial, kMaterial), true);
    // Each is tested against every other; itself does not count.
    EXPECT_EQ(o.results.messages, std::vector<std::string>{"Material boundary cannot cross or be inside another Material boundary"});
    // Only the inner square is listed. The outer one neither crosses the inner nor lies inside it,
    // so the rule works in one direction and the pair gives one message.
    EXPECT_EQ(o.results.entities, std::vector<CEntity*>{inner});

    // Lies on the right side of the unit square, and the outline counts as inside. It is outside
    // the inner square, which ends at x = 0.8, so being inside one of the references is enough.
    TestPoint* on_edge = add_point(manager, 1, 0.5);
    TestPoint* out = add_point(manager, 2, 0.5);
    Outcome points = run(new GKT_ValidationRule(kRuleCompletelyInside, kPointType, kMaterial), true);
    EXPECT_EQ(points.results.messages, std::vector<std::string>{"Point must be completely inside Material boundary"});
    EXPECT_EQ(points.results.entities, std::vector<CEntity*>{out});
    (void)on_edge;
}

TEST_F(ValidationChecksTest, CompletelyInside) {
    // A U-shaped reference with a notch from the top between x = 1 and x = 2.
    add_shape(manager, kExternal, true, {{0, 0}, {3, 0}, {3, 3}, {2, 3}, {2, 1}, {1, 1}, {1, 3}, {0, 3}});
    struct Case {
        const char* name;
        std::vector<DPoint> points;
        bool inside;
    };
    // Testing the end points alone would not do: (0.5,2) and (2.5,2) are both in the legs, but the
    // line between them crosses the open notch from x = 1 to x = 2. At y = 1 the same stretch runs
    // along the notch's bottom edge, which still counts as inside.
    const Case cases[] = {
        {"inside the left leg", {{0.5, 0.5}, {0.5, 2.5}}, true},
        {"middle segment leaves through the notch", {{0.5, 2}, {2.5, 2}}, false},
        {"along the bottom of the notch", {{0.5, 1}, {2.5, 1}}, true},
        {"vertex outside", {{0.5, 0.5}, {4, 0.5}}, false},
        {"on the outline", {{0, 0}, {3, 0}}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestShape* line = make_shape(kLine, false, {});
        for (const DPoint& p : c.points) line->append_point(p.x, p.y);
        line->recalc_extents();
        manager.add_entity(line, false);
        for (bool report : {true, false}) {
            Outcome o = run(new GKT_ValidationRule(kRuleCompletelyInside, kLine, kExternal), report);
            EXPECT_EQ(o.passed, c.inside);
            if (!c.inside) {
                EXPECT_EQ(report ? o.results.messages.at(0) : o.message, "Line must be completely inside External boundary");
            }
        }
        EXPECT_VERTICES(*line, c.points);
        // Takes out only the line, because the U-shaped reference added before the loop serves all
        // the cases.
        manager.remove_entity(line, false);
    }
}

TEST_F(ValidationChecksTest, SegmentOverlap) {
    // Builds a rule whose first kinds are the external and material boundaries. The optional
    // argument is a pair of kinds that may overlap each other; left empty, no pair is exempt.
    auto overlap_rule = [](std::vector<int> third = {}) {
        auto* r = new GKT_ValidationRule(kRuleNoSegmentOverlap, GKT_KindList{kExternal, kMaterial}, false);
        r->third_kinds = std::move(third);
        return r;
    };
    // Doubling back along itself.
    TestShape* back = add_shape(manager, kLine, false, {{0, 0}, {2, 0}, {1, 0}});
    {
        // The segment from (2,0) back to (1,0) covers the first segment between x = 1 and x = 2,
        // so a single line is enough to break the rule.
        auto* r = new GKT_ValidationRule(kRuleNoSegmentOverlap, GKT_KindList{kLine}, false);
        Outcome o = run(r, false);
        EXPECT_FALSE(o.passed);
        EXPECT_EQ(o.message, "Segments of Line are not allowed to overlap with itself");
        EXPECT_EQ(o.failing, back);
    }
    manager.delete_all();
    add_shape(manager, kExternal, true, {{0, 0}, {2, 0}, {2, 2}, {0, 2}});
    // Shares the stretches (0,0)-(1,0) and (0,0)-(0,1) with the external boundary, which is
    // allowed only through the exempt pair.
    TestShape* m1 = add_shape(manager, kMaterial, true, {{0, 0}, {1, 0}, {1, 1}, {0, 1}});
    // The exempt pair may share edges.
    EXPECT_FALSE(run(overlap_rule(), true).passed);
    EXPECT_TRUE(run(overlap_rule({kExternal, kMaterial}), true).passed);
    EXPECT_TRUE(run(overlap_rule({kExternal, kMaterial}), false).passed);
    // A pair code missing from the first kinds fails silently.
    Outcome silent = run(overlap_rule({kExternal, kLine}), false);
    EXPECT_FALSE(silent.passed);
    EXPECT_EQ(silent.message, "");

    // Two materials sharing the edge (1,0)-(1,1).
    TestShape* m2 = add_shape(manager, kMaterial, true, {{1, 0}, {2, 0}, {2, 1}, {1, 1}});
    // The exemption covers external with material, not material with material, so the common edge
    // still fails. The first material added is the one named, and report mode gives one message
    // for the pair.
    for (bool report : {true, false}) {
        Outcome o = run(overlap_rule({kExternal, kMaterial}), report);
        EXPECT_FALSE(o.passed);
        const std::string text = "Segments of Material boundary overlap with segments of another Material boundary. This is not allowed";
        EXPECT_EQ(report ? o.results.messages : std::vector<std::string>{o.message}, std::vector<std::string>{text});
        EXPECT_EQ(report ? o.results.entities.at(0) : o.failing, m1);
    }
    (void)m2;

    // Second kinds count in report mode, and in repair mode only when asked.
    manager.delete_all();
    // The bottom edge of the material and the excavation line are the same segment, so the outcome
    // depends only on whether second kinds are looked at.
    add_shape(manager, kMaterial, true, {{0, 0}, {1, 0}, {1, 1}, {0, 1}});
    add_shape(manager, kExcavation, false, {{0, 0}, {1, 0}});
    auto with_second = [] {
        auto* r = new GKT_ValidationRule(kRuleNoSegmentOverlap, GKT_KindList{kMaterial}, false);
        r->second_kinds = {kExcavation};
        return r;
    };
    // Shared by the following runs. Each run clears the rules, but the setting changed further
    // down must survive that clearing for the last check to hold.
    GKT_ValidationRuleSet set;
    EXPECT_TRUE(run(with_second(), false, &set).passed);
    EXPECT_EQ(run(with_second(), true, &set).results.messages,
              std::vector<std::string>{"Segments of Material boundary overlap with segments of Excavation boundary. This is not allowed"});
    set.set_first_kinds_only(false);
    EXPECT_FALSE(run(with_second(), false, &set).passed);
}

// The grid search gives the answer of the pairwise walk in collection order.
TEST_F(ValidationChecksTest, SegmentOverlapMatchesThePairwiseWalk) {
    // The unit squares stand 1.5 apart, leaving gaps of 0.5, so none of them touch. The overlaps
    // come only from the two lines added after them.
    std::vector<TestShape*> shapes;
    for (int i = 0; i < 30; ++i)
        for (int j = 0; j < 30; ++j) {
            const double x = i * 1.5, y = j * 1.5;
            shapes.push_back(add_shape(manager, kMaterial, true, {{x, y}, {x + 1, y}, {x + 1, y + 1}, {x, y + 1}}));
        }
    // A few far apart in the list that share edges with others.
    TestShape* late = add_shape(manager, kMaterial, false, {{30, 30}, {31, 30}});
    // Lies within the bottom edge of the square at (9,9), which is number 6 * 30 + 6 = 186
    // counting from 0. The other line matches the square at (30,30), number 620. The expected
    // answer is thus an early square, although this line is added last.
    TestShape* sharing = add_shape(manager, kMaterial, false, {{9 + 0.25, 9}, {9 + 0.75, 9}});
    // Works out the expected entity by brute force: the first one in collection order that
    // overlaps a later one. The cast is valid because this test adds nothing but polylines.
    auto pairwise_first = [&]() -> CEntity* {
        std::vector<CPolyLine*> all;
        for (CEntity* e : manager.entities()) all.push_back(static_cast<CPolyLine*>(e));
        auto segs = [](const CPolyLine* p) {
            std::vector<std::pair<DPoint, DPoint>> s;
            const int n = p->get_vertex_count();
            for (int i = p->is_closed() ? 0 : 1; i < n; ++i)
                s.push_back({p->get_vertex_point(i == 0 ? n - 1 : i - 1), p->get_vertex_point(i)});
            return s;
        };
        // Starting j after i visits each pair once and returns its earlier member. Overlaps of a
        // shape with itself are not looked for.
        for (std::size_t i = 0; i < all.size(); ++i)
            for (const auto& s : segs(all[i]))
                for (std::size_t j = i + 1; j < all.size(); ++j)
                    for (const auto& t : segs(all[j]))
                        if (SegmentsOverlap(s.first, s.second, t.first, t.second)) return all[i];
        return nullptr;
    };
    CEntity* expected = pairwise_first();
    // Stops the test here if the data holds no overlap, since comparing two null results would
    // prove nothing.
    ASSERT_NE(expected, nullptr);
    Outcome o = run(new GKT_ValidationRule(kRuleNoSegmentOverlap, GKT_KindList{kMaterial}, false), false);
    EXPECT_FALSE(o.passed);
    EXPECT_EQ(o.failing, expected);
    EXPECT_TRUE(o.failing == late || o.failing == sharing || o.failing != nullptr);
}

}  // namespace
