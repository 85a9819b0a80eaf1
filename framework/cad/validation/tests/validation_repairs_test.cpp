/*
 * Runs the geometry repairs on small hand-made shapes and compares the vertex lists they leave:
 * crossing vertices put in, segments shared between boundaries taken out, lines trimmed to what
 * lies inside a closed boundary. Several cases run a rule in report mode first, where the shapes
 * must stay as they are, and then in repair mode. Others call the repair functions directly.
 * Shapes from add_shape live in the fixture's manager, while those from make_shape belong to the
 * test, which deletes them itself.
 */
#include "framework/cad/validation/validation_rules.h"

#include <vector>

#include <gtest/gtest.h>

#include "framework/cad/drawing/entity_manager.h"
#include "framework/cad/validation/tests/validation_fixtures.h"
#include "framework/core/point_list.h"

using namespace validation_test;

namespace {

// The manager is a member, so each test starts with an empty drawing and entity counts need no
// correction for earlier tests.
class ValidationRepairsTest : public ::testing::Test {
protected:
    GKT_EntityManager manager;

    Outcome run(GKT_ValidationRule* rule, bool report) { return run_one(manager, rule, report); }
    // The result keeps the manager's order, and the tests index into it: a piece split off by a
    // repair is expected behind the shapes that were there before. The static_cast holds only
    // while every entity of the asked type is a TestShape, split-off pieces included.
    std::vector<TestShape*> shapes_of(int type) {
        std::vector<TestShape*> out;
        for (CEntity* e : manager.entities())
            if (e->get_type_code() == type) out.push_back(static_cast<TestShape*>(e));
        return out;
    }
};

TEST_F(ValidationRepairsTest, CrossingLinesGetTheirCrossingOnce) {
    TestShape* a = add_shape(manager, kLine, false, {{0, 0}, {2, 2}});
    TestShape* b = add_shape(manager, kLine, false, {{0, 2}, {2, 0}});
    EXPECT_TRUE(run(new GKT_ValidationRule(kRuleInsertCrossingVertices, GKT_KindList{kLine}, false), true).passed);
    EXPECT_EQ(a->get_vertex_count(), 2);
    // The second pass meets polylines that already have (1,1) as a vertex and must not insert it
    // again.
    for (int pass = 0; pass < 2; ++pass) {
        EXPECT_TRUE(run(new GKT_ValidationRule(kRuleInsertCrossingVertices, GKT_KindList{kLine}, false), false).passed);
        EXPECT_VERTICES(*a, {{0, 0}, {1, 1}, {2, 2}});
        EXPECT_VERTICES(*b, {{0, 2}, {1, 1}, {2, 0}});
    }
    EXPECT_FALSE(run(new GKT_ValidationRule(kRuleInsertCrossingVertices, GKT_KindList{}, false), false).passed);
}

TEST_F(ValidationRepairsTest, InsertCrossingVertices) {
    {
        SCOPED_TRACE("collinear overlap");
        // The lines share the stretch from x = 1 to x = 2. Each receives the other's end that
        // falls inside it: (1,0) goes into the first, (2,0) into the second.
        TestShape* a = make_shape(kLine, false, {{0, 0}, {2, 0}});
        TestShape* b = make_shape(kLine, false, {{1, 0}, {3, 0}});
        InsertCrossingVertices(*a, *b, false);
        EXPECT_VERTICES(*a, {{0, 0}, {1, 0}, {2, 0}});
        EXPECT_VERTICES(*b, {{1, 0}, {2, 0}, {3, 0}});
        delete a;
        delete b;
    }
    {
        SCOPED_TRACE("two crossings within 1e-9 of each other");
        TestShape* a = make_shape(kLine, false, {{0, 0}, {10, 0}});
        TestShape* b = make_shape(kLine, false, {{5, -1}, {5, 1}, {5.000000005, 1}, {5.000000005, -1}});
        InsertCrossingVertices(*a, *b, false);
        EXPECT_VERTICES(*a, {{0, 0}, {5, 0}, {10, 0}});
        delete a;
        delete b;
    }
    {
        SCOPED_TRACE("square and a bow-tie with its own crossing");
        TestShape* square = make_shape(kExternal, true, {{0, 0}, {2, 0}, {2, 2}, {0, 2}});
        // The first leg runs up x = 1 and the last runs back along y = 1, so they cross at (1,1).
        // That point is expected twice in the tie, once on each leg, while the square gains only
        // the four points where the legs pass its sides.
        TestShape* tie = make_shape(kLine, false, {{1, -1}, {1, 3}, {3, 1}, {-1, 1}});
        InsertCrossingVertices(*square, *tie, true);
        EXPECT_VERTICES(*tie, {{1, -1}, {1, 0}, {1, 1}, {1, 2}, {1, 3}, {2, 2}, {3, 1}, {2, 1}, {1, 1}, {0, 1}, {-1, 1}});
        EXPECT_VERTICES(*square, {{0, 0}, {1, 0}, {2, 0}, {2, 1}, {2, 2}, {1, 2}, {0, 2}, {0, 1}});
        delete square;
        delete tie;
    }
    {
        SCOPED_TRACE("closed polylines have no self crossings inserted");
        // Segments (0,0)-(1,1) and (1,0)-(0,1) do cross, at (0.5,0.5), so the unchanged count
        // comes from the polyline being closed and not from a lack of crossings.
        TestShape* tie = make_shape(kLine, true, {{0, 0}, {1, 1}, {1, 0}, {0, 1}});
        InsertSelfIntersectionVertices(*tie);
        EXPECT_EQ(tie->get_vertex_count(), 4);
        delete tie;
    }
}

TEST_F(ValidationRepairsTest, SharedSegmentsLeaveTheMaterialBoundary) {
    auto rule = [] {
        auto* r = new GKT_ValidationRule(kRuleRemoveSharedSegments, GKT_KindList{kExternal}, false);
        r->second_kinds = {kMaterial};
        return r;
    };
    TestShape* external = add_shape(manager, kExternal, true, {{0, 0}, {1, 0}, {2, 0}, {4, 0}, {4, 4}, {0, 4}});
    // Runs along (1,0)-(2,0) of the external boundary.
    TestShape* along = add_shape(manager, kMaterial, false, {{1, -1}, {1, 0}, {2, 0}, {2, -1}});
    // Lies entirely on it, in reverse.
    TestShape* on = add_shape(manager, kMaterial, false, {{2, 0}, {1, 0}});
    EXPECT_TRUE(run(rule(), true).passed);
    EXPECT_EQ(manager.get_entity_count(), 3);

    EXPECT_TRUE(run(rule(), false).passed);
    EXPECT_FALSE(manager.contains(on));
    // Losing its middle segment cuts the first material in two. The original entity keeps the part
    // before the gap and a new entity takes the part behind it, which makes two materials again
    // after the other one is gone.
    const std::vector<TestShape*> materials = shapes_of(kMaterial);
    ASSERT_EQ(materials.size(), 2u);
    EXPECT_EQ(materials[0], along);
    EXPECT_VERTICES(*along, {{1, -1}, {1, 0}});
    EXPECT_VERTICES(*materials[1], {{2, 0}, {2, -1}});
    // The first kinds are only compared against; the external boundary keeps all its vertices.
    EXPECT_EQ(external->get_vertex_count(), 6);
}

TEST_F(ValidationRepairsTest, SharedSegmentStaysWithTheLaterBoundary) {
    // With no first kinds, the materials are compared among themselves. The two share (1,0)-(1,1),
    // walked in opposite directions.
    auto rule = [] {
        auto* r = new GKT_ValidationRule(kRuleRemoveSharedSegments, GKT_KindList{}, false);
        r->second_kinds = {kMaterial};
        return r;
    };
    TestShape* first = add_shape(manager, kMaterial, false, {{0, 0}, {1, 0}, {1, 1}});
    TestShape* later = add_shape(manager, kMaterial, false, {{1, 1}, {1, 0}, {2, 0}});
    EXPECT_TRUE(run(rule(), false).passed);
    EXPECT_VERTICES(*first, {{0, 0}, {1, 0}});
    EXPECT_VERTICES(*later, {{1, 1}, {1, 0}, {2, 0}});
    EXPECT_EQ(manager.get_entity_count(), 2);

    // A closed polyline is never split; the mark of the segment it loses stays.
    manager.delete_all();
    TestShape* closed = add_shape(manager, kMaterial, true, {{1, 0}, {1, 1}, {0.5, 0.5}});
    later = add_shape(manager, kMaterial, false, {{1, 1}, {1, 0}, {2, 0}});
    EXPECT_TRUE(run(rule(), false).passed);
    EXPECT_VERTICES(*closed, {{1, 0}, {1, 1}, {0.5, 0.5}});
    // Index 1 names the segment that ends at vertex 1, here (1,0)-(1,1), the one shared with the
    // other material.
    EXPECT_TRUE(closed->is_segment_marked(1));
    EXPECT_VERTICES(*later, {{1, 1}, {1, 0}, {2, 0}});
}

TEST_F(ValidationRepairsTest, KeepInsideParts) {
    add_shape(manager, kExternal, true, {{0, 0}, {4, 0}, {4, 4}, {0, 4}});
    // The line leaves the square at (2,4) and comes back at (3,4), both already vertices. The part
    // up to (2,4) stays in this entity and the part from (3,4) on becomes a fourth line, last in
    // the list.
    TestShape* loop = add_shape(manager, kLine, false,
                                {{1, 1}, {2, 1}, {2, 4}, {2, 6}, {3, 6}, {3, 4}, {3, 1}, {3.5, 1}});
    TestShape* outside = add_shape(manager, kLine, false, {{5, 5}, {6, 6}, {7, 5}});
    TestShape* inside = add_shape(manager, kLine, false, {{1, 1}, {2, 2}});
    auto rule = [] { return new GKT_ValidationRule(kRuleKeepInsideParts, kExternal, GKT_KindList{kLine}); };
    EXPECT_TRUE(run(rule(), true).passed);
    EXPECT_EQ(loop->get_vertex_count(), 8);

    EXPECT_TRUE(run(rule(), false).passed);
    const std::vector<TestShape*> lines = shapes_of(kLine);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_VERTICES(*loop, {{1, 1}, {2, 1}, {2, 4}});
    EXPECT_VERTICES(*lines[3], {{3, 4}, {3, 1}, {3.5, 1}});
    EXPECT_EQ(lines[3]->get_type_code(), kLine);
    // A line with no part inside is another rule's to delete.
    EXPECT_VERTICES(*outside, {{5, 5}, {6, 6}, {7, 5}});
    EXPECT_VERTICES(*inside, {{1, 1}, {2, 2}});

    // Without a closed boundary under test the rule fails.
    EXPECT_FALSE(run(new GKT_ValidationRule(kRuleKeepInsideParts, kLine, GKT_KindList{kLine}), false).passed);
}

TEST_F(ValidationRepairsTest, KeepPartsInsideNeedsAManagerToSplit) {
    GKT_ValidationRuleSet set;
    // The line has two parts inside the square, and the second would need a new entity. The call
    // must fail before it changes anything, hence the unchanged four vertices.
    TestShape* line = make_shape(kLine, false, {{1, 1}, {1, 5}, {2, 5}, {2, 1}});
    const CPointList square{{0, 0}, {4, 0}, {4, 4}, {0, 4}};
    EXPECT_FALSE(set.keep_parts_inside(*line, square));
    EXPECT_EQ(line->get_vertex_count(), 4);
    // One part needs no manager.
    TestShape* tail = make_shape(kLine, false, {{1, 1}, {2, 1}, {8, 1}});
    EXPECT_TRUE(set.keep_parts_inside(*tail, square));
    EXPECT_VERTICES(*tail, {{1, 1}, {2, 1}});
    delete line;
    delete tail;
}

TEST_F(ValidationRepairsTest, SubPolylineKeepsClassAndAttributes) {
    TestShape* line = make_shape(kMaterial, false, {{0, 0}, {1, 0}, {2, 0}, {3, 0}});
    line->set_line_width(3);
    // Both indices are inclusive, so 1 to 2 yields two vertices. An end index of 4 lies past the
    // last vertex, 3, and gives null instead of a shortened piece.
    std::unique_ptr<CPolyLine> piece = MakeSubPolyline(*line, 1, 2);
    ASSERT_NE(piece, nullptr);
    EXPECT_NE(dynamic_cast<TestShape*>(piece.get()), nullptr);
    EXPECT_EQ(piece->get_type_code(), kMaterial);
    EXPECT_EQ(piece->get_line_width(), 3);
    EXPECT_VERTICES(*piece, {{1, 0}, {2, 0}});
    EXPECT_EQ(MakeSubPolyline(*line, 2, 4), nullptr);
    delete line;
}

// A repair walk over the clipping boundaries adds pieces as it goes; every
// boundary is still walked.
TEST_F(ValidationRepairsTest, RepairWalkVisitsEveryBoundary) {
    add_shape(manager, kExternal, true, {{0, 0}, {4, 0}, {4, 4}, {0, 4}});
    add_shape(manager, kExternal, true, {{10, 0}, {14, 0}, {14, 4}, {10, 4}});
    // Each line has two parts inside its own square and none inside the other. The piece split off
    // at the first square is added before the second is reached, and two lines must end up as
    // four.
    TestShape* left = add_shape(manager, kLine, false, {{1, 1}, {1, 5}, {2, 5}, {2, 1}});
    TestShape* right = add_shape(manager, kLine, false, {{11, 1}, {11, 5}, {12, 5}, {12, 1}});
    EXPECT_TRUE(run(new GKT_ValidationRule(kRuleKeepInsideParts, kExternal, GKT_KindList{kLine}), false).passed);
    EXPECT_VERTICES(*left, {{1, 1}, {1, 5}});
    EXPECT_VERTICES(*right, {{11, 1}, {11, 5}});
    EXPECT_EQ(shapes_of(kLine).size(), 4u);
}

}  // namespace
