/*
 * Tests the data a meshable boundary keeps for each segment, its discretization points and its
 * loads, while the boundary is written and read, reversed, split by a new vertex or matched with
 * others that share an edge. Segment i runs from vertex i - 1 to vertex i. Segment 0 closes the
 * outline from the last vertex back to the first, so an open line has none. Loads also carry a
 * flag that tells whether the segment runs the same way as the load's path, and operations that
 * turn a segment round must swap the end values and flip that flag together.
 */
#include "model/objects/boundaries/meshable_poly.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "framework/cad/drawing/entity_manager.h"
#include "framework/core/file_section.h"
#include "model/objects/boundaries/bound_excavation.h"
#include "model/objects/boundaries/bound_external.h"
#include "model/objects/boundaries/bound_joint.h"
#include "model/objects/boundaries/boundary_segment_index.h"
#include "model/objects/boundaries/boundary_sets.h"
#include "model/objects/settings/model_kinds.h"
#include "model/objects/boundaries/tests/boundary_fixtures.h"
#include "model/objects/settings/tests/keyed_record.h"

namespace {

// Puts a load on one segment with the same value in every entry of each list. The raw values are
// set one lower than the others, so a test can tell the two pairs apart: 10 and 11 give raw 9 and
// 10.
void SetLoad(CQuarvelMeshablePoly& line, int segment, double start, double end, int group, int index) {
    CSegVertData_Traction* t = line.GetSegmentTraction(segment);
    ASSERT_NE(t, nullptr);
    t->exists = 1;
    t->group_id = group;
    t->index_in_group = index;
    t->start_values.SetAll(start);
    t->end_values.SetAll(end);
    t->raw_start_values.SetAll(start - 1);
    t->raw_end_values.SetAll(end - 1);
}

// Makes an empty boundary of the same class as the given one through its runtime class, so one
// loop can read back every kind. The caller owns the result.
std::unique_ptr<CQuarvelMeshablePoly> Fresh(const CQuarvelMeshablePoly& like) {
    return std::unique_ptr<CQuarvelMeshablePoly>(
        dynamic_cast<CQuarvelMeshablePoly*>(like.GetRuntimeClass()->CreateObject().release()));
}

TEST(QuarvelMeshablePoly, EveryBoundaryClassReadsBackToTheSameText) {
    CBound_Excavation excavation;
    SetVertices(excavation, {{0, 0}, {4, 0}, {4, 3}});
    // Segment 0 runs from (4, 3) back to (0, 0), and these points divide it in thirds. They have
    // no short decimal form, so their text has to come back digit for digit.
    excavation.set_segment_points(0, {{2.6666666666666665, 2}, {1.3333333333333333, 1}});
    excavation.set_segment_points(2, {{4, 1.5}});
    SetLoad(excavation, 1, 2.5, -1, 7, 0);
    // New segment data starts with this flag at 1, so a 0 comes back only if it is really written
    // and read.
    excavation.GetSegmentTraction(1)->same_direction = 0;

    CBound_Material material;  // open: segments 1 and 2, no data at all
    SetVertices(material, {{1e6, 2e6}, {1e6 + 10, 2e6}, {1e6 + 10, 2e6 + 5}});

    CBound_Joint joint;
    SetVertices(joint, {{0, 0}, {5, 0}, {5, 5}});
    joint.SetEndCondition(3);
    joint.SetInstallStage(4);
    joint.SetSegmentProperty(1, 2);
    joint.SetSegmentProperty(2, -1);
    joint.set_segment_points(2, {{5, 2.5}});

    CEnt_StructuralInterface interface;
    SetVertices(interface, {{0, 0}, {1, 1}});
    interface.SetEndCondition(0);

    CBound_External external;
    SetVertices(external, {{-10, -10}, {10, -10}, {10, 10}, {-10, 10}});

    // Each boundary goes to text, into a new object and to text again. Equal texts cannot reveal a
    // field that is left out both times, which is why the searches below look for particular
    // lines.
    for (CQuarvelMeshablePoly* b :
         std::initializer_list<CQuarvelMeshablePoly*>{&excavation, &material, &joint, &interface, &external}) {
        SCOPED_TRACE(b->get_type_name(false));
        const std::string text = WriteKeyed(*b);
        std::unique_ptr<CQuarvelMeshablePoly> copy = Fresh(*b);
        ReadKeyed(text, *copy);
        EXPECT_EQ(WriteKeyed(*copy), text);
    }

    const std::string text = WriteKeyed(excavation);
    EXPECT_NE(text.find("disc on segment 0 start:"), std::string::npos);
    EXPECT_NE(text.find("traction on 1 start:"), std::string::npos);
    // With any load, every segment gets its block; an unloaded one says so.
    const std::size_t unloaded = text.find("traction on 0 start:");
    ASSERT_NE(unloaded, std::string::npos);
    // Both searches start at the block of segment 0. They meet at the same position only if the
    // first exists line after it says no.
    EXPECT_EQ(text.find("exists: no", unloaded), text.find("exists:", unloaded));
    const std::string joint_text = WriteKeyed(joint);
    // The order of the keys, the indent and the line ends are part of the format, so they are
    // matched in one piece.
    EXPECT_NE(joint_text.find("  end condition: 3\r\n  joint install stage: 4\r\n  vertices start:"),
              std::string::npos);
    EXPECT_NE(joint_text.find("segment 1 property: 2"), std::string::npos);
    EXPECT_NE(joint_text.find("segment 2 property: -1"), std::string::npos);
    // The joint is open and has no segment 0 to write a property for.
    EXPECT_EQ(joint_text.find("segment 0 property"), std::string::npos);
}

TEST(QuarvelMeshablePoly, OpenLineWritesNothingForSegmentZero) {
    CBound_Material line;
    SetVertices(line, {{0, 0}, {2, 0}, {2, 2}});
    line.set_segment_points(1, {{1, 0}});
    SetLoad(line, 1, 1, 2, 3, 0);
    const std::string text = WriteKeyed(line);
    EXPECT_EQ(text.find("disc on segment 0"), std::string::npos);
    EXPECT_EQ(text.find("traction on 0"), std::string::npos);
    EXPECT_NE(text.find("disc on segment 1 start:"), std::string::npos);
    // Only segment 1 has points, yet segment 2 gets a block too: once one segment is discretized,
    // every existing segment is written.
    EXPECT_NE(text.find("disc on segment 2 start:"), std::string::npos);

    CBound_Material bare;
    SetVertices(bare, {{0, 0}, {2, 0}});
    const std::string plain = WriteKeyed(bare);
    EXPECT_NE(plain.find("discretizations exist: no"), std::string::npos);
    EXPECT_NE(plain.find("tractions exist: no"), std::string::npos);
    EXPECT_EQ(plain.find("traction on"), std::string::npos);
    EXPECT_EQ(plain.find("disc on segment"), std::string::npos);
}

TEST(QuarvelMeshablePoly, MissingSameDirectionKeepsTheCurrentValue) {
    CBound_Material line;
    SetVertices(line, {{0, 0}, {2, 0}});
    SetLoad(line, 1, 1, 2, 3, 0);
    std::string text = WriteKeyed(line);
    const std::size_t at = text.find("same direction: yes\r\n");
    ASSERT_NE(at, std::string::npos);
    // The eight characters in front of the key go as well, so the whole line disappears and no
    // stray indent is left before the next one.
    text.erase(at - 8, 8 + std::string("same direction: yes\r\n").size());
    CBound_Material read;
    SetVertices(read, {{0, 0}, {2, 0}});
    read.GetSegmentTraction(1)->same_direction = 0;
    // Reading replaces the vertices, and with them the segment data.
    ReadKeyed(text, read);
    // The 0 set before reading is gone. The new vertices bring new segment data with the flag at
    // 1, and the missing line leaves that value alone.
    EXPECT_EQ(read.GetSegmentTraction(1)->same_direction, 1);
    EXPECT_EQ(read.GetSegmentTraction(1)->group_id, 3);
}

TEST(QuarvelMeshablePoly, DamagedRecordsAreRefusedAndChangeNothing) {
    CBound_Excavation good;
    SetVertices(good, {{0, 0}, {4, 0}, {4, 3}});
    good.set_segment_points(1, {{2, 0}});
    SetLoad(good, 2, 1, 2, 5, 1);
    const std::string text = WriteKeyed(good);
    // Every case spoils one spot of the same good record, so a refusal can only come from that
    // spot.
    auto replaced = [&](const std::string& from, const std::string& to) {
        return keyed_test::Replaced(text, from, to);
    };
    struct Case {
        const char* name;
        std::string text;
        // The key or problem that the refusal has to name.
        const char* message;
    };
    const Case cases[] = {
        {"no vertices", replaced("  vertices start:", "  corners start:"), "vertices"},
        {"disc on a segment it lacks", replaced("disc on segment 1 start:", "disc on segment 7 start:"),
         "disc on segment 7"},
        {"traction without exists", replaced("exists: yes", "present: yes"), "exists"},
        {"text for a number", replaced("group id: 5", "group id: five"), "group id"},
        {"non-finite point", replaced("0: 0, 0", "0: inf, 0"), "not a finite number"},
        {"count beyond the lines", replaced("num points: 3", "num points: 300"), "num points"},
        {"no segment data", replaced("segment vertex data start:", "segment data start:"), "segment vertex data"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CBound_Excavation target;
        // The target holds vertices and points unlike those of the record, so anything a refused
        // read had changed would stand out.
        SetVertices(target, {{9, 9}, {10, 9}, {10, 10}});
        target.set_segment_points(0, {{9.5, 9.5}});
        keyed_test::ExpectRefused(c.text, target, "boundary %d", c.message);
    }
}

TEST(QuarvelMeshablePoly, MeshPointsStartWithTheClosingSegment) {
    CBound_Excavation triangle;
    SetVertices(triangle, {{0, 0}, {3, 0}, {0, 3}});
    triangle.set_segment_points(0, {{0, 2}, {0, 1}});
    triangle.set_segment_points(1, {{1.5, 0}});
    CPointList points;
    triangle.GetMeshPoints(true, points);
    // The closing segment's own points come first, in its direction from (0, 3) down to (0, 0).
    // Then follow vertex 0, the point on segment 1, vertex 1 and, as segment 2 has no points,
    // vertex 2.
    const CPointList expected = {{0, 2}, {0, 1}, {0, 0}, {1.5, 0}, {3, 0}, {0, 3}};
    ASSERT_EQ(points.get_count(), expected.get_count());
    for (std::size_t i = 0; i < expected.get_count(); ++i) {
        EXPECT_EQ(points[i].x, expected[i].x);
        EXPECT_EQ(points[i].y, expected[i].y);
    }
    // Without the discretization only the vertices are returned. The list still held six points,
    // so a count of three also shows that it is replaced and not added to.
    triangle.GetMeshPoints(false, points);
    EXPECT_EQ(points.get_count(), 3u);

    CBound_Material open;
    SetVertices(open, {{0, 0}, {2, 0}});
    open.set_segment_points(1, {{1, 0}});
    open.GetMeshPoints(true, points);
    // An open line has no closing segment to begin with: the list starts at vertex 0 and holds two
    // vertices and one point.
    ASSERT_EQ(points.get_count(), 3u);
    EXPECT_EQ(points[0].x, 0.0);
    EXPECT_EQ(points[1].x, 1.0);
}

TEST(QuarvelMeshablePoly, ReversalKeepsEachLoadOnItsSegmentTurnedRound) {
    CBound_Material line;
    SetVertices(line, {{0, 0}, {1, 0}, {2, 0}, {3, 0}});
    SetLoad(line, 1, 10, 11, 1, 0);
    SetLoad(line, 3, 30, 31, 1, 2);
    line.set_segment_points(1, {{0.5, 0}});
    // With four vertices segment s becomes segment 4 - s, so 1 and 3 change places and 2 stays
    // where it is.
    line.reverse_vertices();
    // The segment 0-1 is now segment 3 (from vertex 2 at x 1 to vertex 3 at x 0).
    ASSERT_TRUE(line.HasTraction(3));
    const CSegVertData_Traction* t = line.GetSegmentTraction(3);
    EXPECT_EQ(*t->start_values.GetAt(0), 11);
    EXPECT_EQ(*t->end_values.GetAt(0), 10);
    // The raw values are swapped like the others: the raw end was 11 - 1 = 10 and is now the raw
    // start.
    EXPECT_EQ(*t->raw_start_values.GetAt(0), 10);
    // The segment now runs against the load's path, so the flag has flipped.
    EXPECT_EQ(t->same_direction, 0);
    // The load from segment 3 ran from 30 to 31 and now starts with 31. An entry other than the
    // first is read to show that the swap covers more than the first one.
    EXPECT_EQ(*line.GetSegmentTraction(1)->start_values.GetAt(5), 31);
    EXPECT_FALSE(line.HasTraction(2));
    EXPECT_EQ(line.get_segment_points(3).get_count(), 1u);
    // A second reversal undoes the first, in the values as well as the flag.
    line.reverse_vertices();
    EXPECT_EQ(line.GetSegmentTraction(1)->same_direction, 1);
    EXPECT_EQ(*line.GetSegmentTraction(1)->start_values.GetAt(0), 10);
}

TEST(QuarvelMeshablePoly, InsertedVertexSplitsTheLoadAndEmptiesTheDiscretization) {
    CBound_Excavation box;
    SetVertices(box, {{0, 0}, {4, 0}, {4, 4}, {0, 4}});
    SetLoad(box, 2, 5, 6, 9, 0);
    box.GetSegmentTraction(2)->same_direction = 0;
    box.set_segment_points(2, {{4, 2}});
    CPolyVertex v;
    v.x = 4;
    v.y = 2;
    // The new vertex takes index 2 and the old vertex 2 moves to 3, so the old segment 2 becomes
    // segments 2 and 3.
    box.insert_vertex(2, v);
    // Segments 2 (4,0)-(4,2) and 3 (4,2)-(4,4) carry the same load.
    for (int s : {2, 3}) {
        SCOPED_TRACE(s);
        ASSERT_TRUE(box.HasTraction(s));
        // The load is copied to both parts and not interpolated: the second part also starts with
        // 5, not with 5.5.
        EXPECT_EQ(*box.GetSegmentTraction(s)->start_values.GetAt(0), 5);
        EXPECT_EQ(box.GetSegmentTraction(s)->group_id, 9);
    }
    // Both parts run against the load's path as the whole did.
    EXPECT_EQ(box.GetSegmentTraction(2)->same_direction, 0);
    EXPECT_EQ(box.GetSegmentTraction(3)->same_direction, 0);
    // The old point (4, 2) is exactly where the new vertex lies, so the list does not carry over
    // to the part.
    EXPECT_TRUE(box.get_segment_points(2).is_empty());
    // Inserting after the last vertex splits the closing segment.
    SetLoad(box, 0, 7, 8, 4, 0);
    v.x = 0;
    v.y = 2;
    // Five vertices are there by now, so index 5 appends. The closing segment from (0, 4) to (0,
    // 0) becomes segment 5 down to (0, 2) and segment 0 for the rest.
    box.insert_vertex(5, v);
    EXPECT_TRUE(box.HasTraction(5));
    EXPECT_EQ(*box.GetSegmentTraction(5)->end_values.GetAt(0), 8);
}

TEST(QuarvelMeshablePoly, CoincidentSegmentsGetTheLoadInTheirOwnDirection) {
    GKT_EntityManager manager;
    SetUpModelFilterSlots(manager);
    auto* left = new CBound_Excavation;
    SetVertices(*left, {{1e6, 1e6}, {1e6 + 2, 1e6}, {1e6 + 2, 1e6 + 2}, {1e6, 1e6 + 2}});
    auto* right = new CBound_Excavation;  // shares (x+2, y)-(x+2, y+2), the other way round
    SetVertices(*right, {{1e6 + 2, 1e6 + 2}, {1e6 + 2, 1e6}, {1e6 + 4, 1e6}, {1e6 + 4, 1e6 + 2}});
    auto* same = new CBound_Material;  // runs the same way, twice: only the first counts
    SetVertices(*same, {{1e6 + 2, 1e6}, {1e6 + 2, 1e6 + 2}, {1e6 + 2, 1e6}, {1e6 + 2, 1e6 + 2}});
    manager.add_entity(left, false);
    manager.add_entity(right, false);
    manager.add_entity(same, false);

    std::vector<CQuarvelMeshablePoly*> found;
    std::vector<int> segments;
    // Segment 2 of the left box is its right side, running upward. The right box has that edge as
    // segment 1, running downward. The open line covers it with segments 1, 2 and 3 but is listed
    // once, and the left box does not list itself.
    ASSERT_TRUE(left->FindCoincidentSegments(manager, 2, found, segments));
    EXPECT_EQ(found, (std::vector<CQuarvelMeshablePoly*>{right, same}));
    EXPECT_EQ(segments, (std::vector<int>{1, 1}));
    // Nothing else lies on the bottom edge of the left box, so the search fails.
    EXPECT_FALSE(left->FindCoincidentSegments(manager, 1, found, segments));
    EXPECT_FALSE(same->FindCoincidentSegments(manager, 0, found, segments));  // open: no segment 0

    SetLoad(*left, 2, 3, 4, 2, 0);
    EXPECT_TRUE(left->CopyTractionToCoincidentSegments(manager, 2, CQuarvelMeshablePoly::kTractionChannel, 1));
    const CSegVertData_Traction* turned = right->GetSegmentTraction(1);
    // Load values are given along the segment, so 3 to 4 becomes 4 to 3 on a segment that runs the
    // other way, and its flag turns to 0. The line running the same way gets both unchanged.
    EXPECT_EQ(*turned->start_values.GetAt(0), 4);
    EXPECT_EQ(*turned->end_values.GetAt(0), 3);
    EXPECT_EQ(turned->same_direction, 0);
    // The copy also marks the segment that received the load.
    EXPECT_TRUE(right->is_segment_marked(1));
    EXPECT_EQ(*same->GetSegmentTraction(1)->start_values.GetAt(0), 3);
    EXPECT_EQ(same->GetSegmentTraction(1)->same_direction, 1);
    EXPECT_FALSE(left->CopyTractionToCoincidentSegments(manager, 2, CQuarvelMeshablePoly::kDiscretizationChannel, 1));
    EXPECT_FALSE(left->CopyTractionToCoincidentSegments(manager, 2, CQuarvelMeshablePoly::kTractionChannel, 3));
    EXPECT_FALSE(left->CopyTractionToCoincidentSegments(manager, 1, CQuarvelMeshablePoly::kTractionChannel, 2));

    // One index serves many queries with the same answers.
    const CBoundarySegmentIndex index(manager);
    ASSERT_TRUE(left->FindCoincidentSegments(index, 2, found, segments));
    EXPECT_EQ(found, (std::vector<CQuarvelMeshablePoly*>{right, same}));
}

TEST(QuarvelMeshablePoly, CoincidentVerticesAreSegmentEndsOfTheSlot) {
    GKT_EntityManager manager;
    SetUpModelFilterSlots(manager);
    auto* box = new CBound_Excavation;
    SetVertices(*box, {{0, 0}, {2, 0}, {2, 2}});
    auto* line = new CBound_Material;  // open: its segment 0 does not exist
    SetVertices(*line, {{2, 0}, {5, 0}, {5, 5}});
    manager.add_entity(box, false);
    manager.add_entity(line, false);
    std::vector<CEntity*> entities;
    std::vector<int> segments;
    // Vertex 1 of the box is (2, 0), which is also the start of the line. Unlike the search for
    // coincident segments, this one includes the boundary it is asked about.
    box->FindCoincidentVertices(1, manager, kSlotAllBoundaries, entities, segments);
    // The box's segments 1 (ends there) and 2 (starts there), the line's 1.
    EXPECT_EQ(entities, (std::vector<CEntity*>{box, box, line}));
    EXPECT_EQ(segments, (std::vector<int>{1, 2, 1}));
}

TEST(QuarvelMeshablePoly, WithoutOutlineTheLineHasNoExtentsAndMeetsNoWindow) {
    CBound_Material line;
    SetVertices(line, {{0, 0}, {10, 0}});
    // The window reaches from x -1 to 11 and from y -1 to 1, so it holds the whole line. The same
    // window must miss once the outline is off.
    EXPECT_TRUE(line.intersects_window(1, -1, -1, 11, nullptr, nullptr));
    line.SetOutline(false);
    EXPECT_FALSE(line.intersects_window(1, -1, -1, 11, nullptr, nullptr));
    GKT_ExtentsQuery query;
    // The call returns true although the line adds nothing, so the result does not tell whether
    // the box has grown.
    EXPECT_TRUE(line.add_to_extents(query));
    double l, t, r, b;
    query.get_box(l, t, r, b);
    EXPECT_GT(l, r);  // still the empty box
}

TEST(QuarvelMeshablePoly, ClearTractionsKeepsTheSameDirectionFlags) {
    CBound_Material line;
    SetVertices(line, {{0, 0}, {1, 0}, {2, 0}});
    SetLoad(line, 1, 1, 2, 3, 0);
    SetLoad(line, 2, -7, 2, 3, 1);
    line.GetSegmentTraction(2)->same_direction = 0;
    // The maximum is carried in and out: it is raised only by a larger magnitude, so one variable
    // can run over many boundaries.
    double max = 1.5;
    EXPECT_TRUE(line.GetMaxTractionMagnitude(max));
    // Magnitudes count without their sign, so -7 gives 7. The raw start value of -8 would have
    // given 8, which shows that raw values are not looked at.
    EXPECT_EQ(max, 7);
    line.ClearTractions();
    EXPECT_FALSE(line.HasTraction(1));
    EXPECT_EQ(line.GetSegmentTraction(2)->group_id, -1);
    // The flag describes how the segment runs, not the load on it, and so it outlives the load.
    EXPECT_EQ(line.GetSegmentTraction(2)->same_direction, 0);
    max = 1.5;
    // With no loads left the call reports false and leaves the caller's 1.5 as it was.
    EXPECT_FALSE(line.GetMaxTractionMagnitude(max));
    EXPECT_EQ(max, 1.5);
}

}  // namespace
