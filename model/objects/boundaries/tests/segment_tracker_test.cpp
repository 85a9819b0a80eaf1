/*
 * Exercises the tracker that follows the mouse along a boundary from a picked start vertex. A test
 * adds boundaries, calls Pick to select vertices and collect them as start candidates, then sends
 * mouse moves and compares the tracked stretch. The moves share the tracker's state, so their
 * order matters: the first one away from the start settles boundary and direction, and later ones
 * extend or shorten that stretch. The canvas supplies the scale that turns pixel tolerances into
 * model units.
 */
#include "model/objects/boundaries/segment_tracker.h"

#include <gtest/gtest.h>

#include <vector>

#include "framework/cad/drawing/entity_iterators.h"
#include "framework/cad/drawing/entity_manager.h"
#include "model/objects/boundaries/bound_external.h"
#include "model/objects/boundaries/bound_joint_mat_helper.h"
#include "model/objects/boundaries/boundary_sets.h"
#include "model/objects/settings/model_kinds.h"
#include "model/objects/boundaries/tests/boundary_fixtures.h"
#include "model/objects/tools/tests/tool_canvas.h"

namespace {

// The model's boundaries on a 10-pixels-per-unit view (12 pixels: 1.2 units).
class SegmentTrackerTest : public testing::Test {
protected:
    SegmentTrackerTest() { SetUpModelFilterSlots(manager); }

    // Selects the vertices at the point, as the view's pick does, and lets
    // the tracker take them.
    bool Pick(const DPoint& at) {
        std::vector<CEntity*> boundaries;
        CFilterSlotIterator(manager, kSlotAllBoundaries).CollectAll(boundaries);
        for (CEntity* e : boundaries) {
            auto* line = static_cast<CPolyLine*>(e);
            for (int i = 0; i < line->get_vertex_count(); ++i)
                if (line->get_vertex_point(i).is_equal(at)) line->set_vertex_flags(i, 1, 0);
        }
        return tracker.CollectStartCandidates(manager, kSlotAllBoundaries);
    }
    bool Move(double x, double y) {
        // OnMouseMove writes the snapped position back into its argument, so it gets a local point
        // here. Tests that check the snapping call it directly.
        DPoint p{x, y};
        return tracker.OnMouseMove(p, &canvas.mapper);
    }
    // Returns the stretch as plain vertices; add_ends asks for the loose start and end points
    // besides the covered vertices.
    std::vector<DPoint> Tracked(bool add_ends) {
        CPolyLine line;
        tracker.GetTrackedPolyline(line, add_ends);
        return VerticesOf(line);
    }

    GKT_EntityManager manager;
    tool_test::Canvas canvas;
    CEnt_SegmentTracker tracker;
};

const CPointList kSquare = square(2, 2, 16);  // (2,2) (18,2) (18,18) (2,18)

TEST_F(SegmentTrackerTest, WithoutASelectionThereIsNoStart) {
    Add<CBound_External>(manager, kSquare);
    EXPECT_EQ(tracker.get_type_code(), 1021);
    EXPECT_EQ(tracker.get_draw_order(), 2016);
    EXPECT_FALSE(tracker.CollectStartCandidates(manager, kSlotAllBoundaries));
    EXPECT_FALSE(tracker.IsStartSet());
    EXPECT_TRUE(IsUndefinedPoint(tracker.GetStartPoint()));
    EXPECT_EQ(tracker.GetState(), CEnt_SegmentTracker::State::no_start);
}

TEST_F(SegmentTrackerTest, AStartSharedByBoundariesGivesOneCandidateEachAndTheStartSwitchesBetweenThem) {
    CBound_External* external = Add<CBound_External>(manager, kSquare);
    CBound_Material* material = Add<CBound_Material>(manager, {{2, 2}, {10, 10}, {14, 10}});
    CBound_Stage* stage = Add<CBound_Stage>(manager, {{2, 2}, {2, -6}});
    material->set_vertex_flags(2, 1, 0);  // a stray selection elsewhere is dropped
    ASSERT_TRUE(Pick({2, 2}));
    EXPECT_FALSE(material->is_vertex_selected(2));
    ASSERT_EQ(tracker.GetCandidates().size(), 3u);
    EXPECT_EQ(tracker.GetCandidates()[0].boundary, external);
    EXPECT_EQ(tracker.GetCandidates()[1].boundary, material);
    EXPECT_EQ(tracker.GetCandidates()[2].boundary, stage);
    // Collecting uses up the selection: the flags are cleared once the candidates are held, so a
    // further Pick has to set them again.
    EXPECT_EQ(external->count_selected_vertices() + material->count_selected_vertices(), 0);
    EXPECT_EQ(tracker.GetState(), CEnt_SegmentTracker::State::start_set);

    // A mouse that has not left the start chooses nothing.
    EXPECT_FALSE(Move(2.5, 2.5));
    // (2.5, 2.5) is 0.5 units off in x and y, about 7 pixels and so within the 12 that count as
    // still on the start.
    EXPECT_FALSE(tracker.HasBoundary());
    // Without a boundary the end is the start itself, so the line has the same point twice.
    EXPECT_TRUE(Same(Tracked(true), {{2, 2}, {2, 2}}));

    // The point lies 0.3 units above the square's bottom side, while the material line leaves the
    // start diagonally.
    EXPECT_TRUE(Move(10, 2.3));
    EXPECT_EQ(tracker.GetBoundary(), external);
    EXPECT_TRUE(Move(18, 10));
    EXPECT_TRUE(Same(Tracked(true), {{2, 2}, {18, 2}, {18, 10}}));
    // Back over the start lets the boundary go ...
    EXPECT_FALSE(Move(2.3, 2.4));
    EXPECT_FALSE(tracker.HasBoundary());
    EXPECT_EQ(tracker.GetBoundaryTypeCode(), -1);
    // ... so that the next move may take another.
    EXPECT_TRUE(Move(10.2, 9.8));
    EXPECT_EQ(tracker.GetBoundary(), material);
    EXPECT_TRUE(Move(13.8, 10.3));
    EXPECT_EQ(tracker.GetBoundaryTypeCode(), kTypeMaterial);
    EXPECT_TRUE(Same(Tracked(true), {{2, 2}, {10, 10}, {14, 10}}));
    EXPECT_FALSE(Move(2, 2.5));
    EXPECT_TRUE(Move(2.2, -4));
    EXPECT_EQ(tracker.GetBoundary(), stage);
}

TEST_F(SegmentTrackerTest, AnOpenBoundaryClampsAtItsEndsAndTowardsLowerIndicesIsReversed) {
    Add<CBound_Material>(manager, {{2, 10}, {6, 10}, {10, 10}, {14, 10}, {18, 10}});
    ASSERT_TRUE(Pick({10, 10}));
    // The mouse is 1.5 units past the last vertex; the end stays on the boundary and the caller's
    // point becomes (18,10).
    DPoint beyond{19.5, 10.5};
    ASSERT_TRUE(tracker.OnMouseMove(beyond, &canvas.mapper));
    EXPECT_TRUE(beyond.is_equal({18, 10}));
    EXPECT_TRUE(tracker.IsEndOnVertex());
    EXPECT_TRUE(tracker.HasRange(true));
    EXPECT_TRUE(Same(Tracked(true), {{10, 10}, {14, 10}, {18, 10}}));
    EXPECT_FALSE(tracker.IsReversed());

    // One move crosses from one side of the start to the other. The boundary is kept, and the
    // points are rebuilt from the start towards the lower indices.
    DPoint before{-3, 9};
    ASSERT_TRUE(tracker.OnMouseMove(before, &canvas.mapper));
    EXPECT_TRUE(before.is_equal({2, 10}));
    EXPECT_TRUE(Same(Tracked(true), {{10, 10}, {6, 10}, {2, 10}}));
    EXPECT_TRUE(tracker.IsReversed());
    // Inside a segment the end is added after the covered vertices.
    ASSERT_TRUE(Move(4, 10.5));
    // (4,10) is 2 units, or 20 pixels, from the vertices on either side, too far to snap.
    EXPECT_FALSE(tracker.IsEndOnVertex());
    EXPECT_TRUE(Same(tracker.GetPoints(), {{10, 10}, {6, 10}}));
    EXPECT_TRUE(Same(Tracked(true), {{10, 10}, {6, 10}, {4, 10}}));
    EXPECT_TRUE(Same(Tracked(false), {{10, 10}, {6, 10}}));
}

TEST_F(SegmentTrackerTest, AnEndInsideTheFirstSegmentGivesStartAndEndOnly) {
    Add<CBound_Material>(manager, {{2, 10}, {10, 10}, {18, 10}});
    ASSERT_TRUE(Pick({2, 10}));
    ASSERT_TRUE(Move(6, 10.4));
    // Until a vertex beyond the start is covered the list stays empty; it does not hold the lone
    // start. Hence there is no range without the ends, and GetTrackedPolyline returns false.
    EXPECT_TRUE(tracker.GetPoints().empty());
    EXPECT_FALSE(tracker.HasRange(false));
    EXPECT_TRUE(Same(Tracked(true), {{2, 10}, {6, 10}}));
    CPolyLine line;
    EXPECT_FALSE(tracker.GetTrackedPolyline(line, false));
    EXPECT_EQ(line.get_vertex_count(), 0);
    EXPECT_FALSE(tracker.IsReversed());
}

TEST_F(SegmentTrackerTest, AClosedBoundaryTakesTheShorterWayFirstAndKeepsItUntilAFullLoop) {
    Add<CBound_External>(manager, kSquare);
    ASSERT_TRUE(Pick({2, 2}));
    // Up the left side: backwards is shorter; still in the first segment.
    ASSERT_TRUE(Move(2.3, 12));
    // Backwards the end (2,12) is 10 units from the start; forwards it is 16 + 16 + 16 + 6 = 54.
    EXPECT_TRUE(tracker.GetPoints().empty());
    EXPECT_TRUE(tracker.IsReversed());
    ASSERT_TRUE(Move(2.9, 17.5));  // within 12 pixels of the corner
    // The mouse is 0.9 and 0.5 units off the corner, about 10.3 pixels.
    EXPECT_TRUE(tracker.IsEndOnVertex());
    EXPECT_FALSE(tracker.IsForward());
    EXPECT_TRUE(Same(Tracked(true), {{2, 2}, {2, 18}}));
    ASSERT_TRUE(Move(17, 17.7));
    EXPECT_TRUE(Same(Tracked(true), {{2, 2}, {2, 18}, {18, 18}}));
    // Near the start the other way is now shorter; the direction stays.
    ASSERT_TRUE(Move(18.4, 5));
    // Forwards would now be 16 + 3 = 19 units against 16 + 16 + 13 = 45 backwards. Choosing anew
    // on each move would make the stretch jump to the other side.
    EXPECT_FALSE(tracker.IsForward());
    EXPECT_TRUE(Same(Tracked(true), {{2, 2}, {2, 18}, {18, 18}, {18, 5}}));
    ASSERT_TRUE(Move(18.2, 2.6));
    EXPECT_TRUE(Same(Tracked(true), {{2, 2}, {2, 18}, {18, 18}, {18, 2}}));
    // Onto the start from its neighbour: the loop closes and stays.
    DPoint onto{2.5, 2.4};
    // The end was on (18,2), the last corner before the start, so reaching the start completes the
    // round. In the shared-start test above, coming back along the first side released the
    // boundary instead.
    EXPECT_TRUE(tracker.OnMouseMove(onto, &canvas.mapper));
    EXPECT_TRUE(tracker.IsFullLoop());
    EXPECT_TRUE(Same(Tracked(true), {{2, 2}, {2, 18}, {18, 18}, {18, 2}, {2, 2}}));
    EXPECT_TRUE(Move(2.3, 2.2));
    EXPECT_TRUE(tracker.IsFullLoop());
    EXPECT_TRUE(tracker.IsReversed());
}

TEST_F(SegmentTrackerTest, EqualWaysRoundGoForward) {
    Add<CBound_External>(manager, kSquare);
    ASSERT_TRUE(Pick({2, 2}));
    // The opposite corner is 32 units away in either direction, which makes this the tie.
    ASSERT_TRUE(Move(18.3, 17.8));
    EXPECT_TRUE(tracker.IsForward());
    EXPECT_TRUE(Same(Tracked(true), {{2, 2}, {18, 2}, {18, 18}}));
}

TEST_F(SegmentTrackerTest, ABoundaryClosedByItsEndPointsLoopsOnceRound) {
    CBound_Material* ring = Add<CBound_Material>(manager, {{2, 2}, {18, 2}, {18, 18}, {2, 18}, {2, 2}});
    ASSERT_TRUE(Pick({2, 2}));
    // Vertices 0 and 4 coincide and were both flagged, yet the boundary must appear once, with
    // both flags cleared.
    ASSERT_EQ(tracker.GetCandidates().size(), 1u);
    EXPECT_EQ(ring->count_selected_vertices(), 0);
    // Walks round in steps because the first move fixes the direction. A jump straight to (2,18)
    // would go backwards, 16 units against 48, as the second half of this test shows.
    for (const DPoint& p : {DPoint{10, 2.2}, DPoint{18.2, 10}, DPoint{17.5, 17.6}, DPoint{2.4, 17.6}}) {
        ASSERT_TRUE(Move(p.x, p.y)) << p.x << ", " << p.y;
    }
    EXPECT_TRUE(Same(Tracked(true), {{2, 2}, {18, 2}, {18, 18}, {2, 18}}));
    EXPECT_TRUE(Move(2.3, 2.4));
    EXPECT_TRUE(tracker.IsFullLoop());
    EXPECT_TRUE(Same(Tracked(true), {{2, 2}, {18, 2}, {18, 18}, {2, 18}, {2, 2}}));

    // The other way round from the start, through the duplicated end.
    tracker.Reset();
    ASSERT_TRUE(Pick({2, 2}));
    ASSERT_TRUE(Move(2.4, 17.4));
    EXPECT_FALSE(tracker.IsForward());
    EXPECT_TRUE(Same(Tracked(true), {{2, 2}, {2, 18}}));
}

// Validation removes repeated vertices; until then the walk passes them as
// they are.
TEST_F(SegmentTrackerTest, CoincidentVerticesAreWalkedWithoutHarm) {
    Add<CBound_Material>(manager, {{2, 10}, {10, 10}, {10, 10}, {18, 10}});
    ASSERT_TRUE(Pick({10, 10}));
    // The pair at (10,10) gives one candidate. It starts at the first of the two: going forward
    // passes the second and repeats the point, going back does not.
    EXPECT_EQ(tracker.GetCandidates().size(), 1u);
    ASSERT_TRUE(Move(18.3, 10.2));
    EXPECT_TRUE(Same(Tracked(true), {{10, 10}, {10, 10}, {18, 10}}));
    ASSERT_TRUE(Move(2, 9.7));
    EXPECT_TRUE(Same(Tracked(true), {{10, 10}, {2, 10}}));
}

TEST_F(SegmentTrackerTest, CopiesCarryTheRangeAndResetForgetsIt) {
    Add<CBound_External>(manager, kSquare);
    ASSERT_TRUE(Pick({2, 2}));
    ASSERT_TRUE(Move(18.2, 10));
    CEnt_SegmentTracker copy;
    copy.copy_from(&tracker);
    EXPECT_EQ(copy.GetPoints().size(), tracker.GetPoints().size());
    EXPECT_TRUE(copy.GetEndPoint().is_equal(tracker.GetEndPoint()));
    // The copy refers to the same boundary entity, not to a duplicate of it.
    EXPECT_EQ(copy.GetBoundary(), tracker.GetBoundary());
    tracker.Reset();
    EXPECT_EQ(tracker.GetState(), CEnt_SegmentTracker::State::no_start);
    EXPECT_TRUE(tracker.GetPoints().empty());
    // With nothing tracked, these two return to true, the values a new start begins with.
    EXPECT_TRUE(tracker.IsEndOnVertex());
    EXPECT_TRUE(tracker.IsForward());
}

TEST_F(SegmentTrackerTest, DrawsTheStretchAndItsLoosePiece) {
    Add<CBound_External>(manager, kSquare);
    ASSERT_TRUE(Pick({2, 2}));
    ASSERT_TRUE(Move(18.3, 10));
    tracker.draw(canvas.dc, &canvas.mapper);
    const plat::Colour dark_red = plat::rgb(192, 0, 0);
    // The covered bottom side in dark red, the loose piece up the right side
    // dotted in red over white.
    EXPECT_GT(canvas.count(dark_red, {40, 175, 160, 182}), 100);
    EXPECT_GT(canvas.count(plat::rgb(255, 0, 0), {176, 110, 185, 170}), 10);
}

}  // namespace
