/*
 * Exercises the groundwater boundary conditions of QXMesh, which are held as per-stage lists on
 * nodes and edges. Most tests build a small mesh, send it a command or a ready list, and read back
 * single stages on both sides of the point where a value should change. Conditions travel in two
 * directions: commands and imported lists write them along a path, while capture and collection
 * read them back, turning signs by the direction in which each edge is stored. Refused input is
 * tested by its return value and often by the mesh staying as it was. Stretches between two nodes
 * need a stored outline or line, unless the path itself is passed in, and collecting sides needs
 * the element array built first.
 */
#include <algorithm>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "mesh/generator/mesh.h"
#include "mesh/generator/tests/groundwater_fixtures.h"

namespace {

using namespace groundwater_fixtures;

// The command keeps the address of the condition, not a copy, so the condition must outlive the
// command. That is why the tests name their conditions in locals before calling this. Setting
// nodes_resolved to 1 makes the mesh take the node indices as given instead of looking up nodes at
// the command's points; the caller still has to fill in the indices.
CGroundwaterBCCommand Command(const CGroundwaterBC& condition, int stage, bool from_on = true) {
    CGroundwaterBCCommand c;
    c.nodes_resolved = 1;
    c.condition = &condition;
    c.stage = stage;
    c.from_stage_on = from_on ? 1 : 0;
    return c;
}

// Order matters to callers: the path runs from first to second, and the sign of a normal
// infiltration depends on it. The lifetime rule for the condition in Command holds here too.
CGroundwaterBCCommand Between(int first, int second, const CGroundwaterBC& condition, int stage, bool from_on = true) {
    CGroundwaterBCCommand c = Command(condition, stage, from_on);
    c.first_node = first;
    c.second_node = second;
    return c;
}

// The command starts at stage 2, so stage 1 must keep its old state while stages 2 and 304 show
// the new one, which covers both ends of an open stage range.
TEST(MeshGroundwater, TotalHeadAlongThreeSegmentsGoesToTheFourNodesAndClearsTheEdges) {
    Strip s;
    s.StoreOutline();
    const std::vector<int> path = s.Bottom();
    for (int i = 0; i < 3; ++i) {
        // The edges are filled beforehand so that clearing them can be seen: without this, an edge
        // reading none would prove nothing.
        s.Edge(path[std::size_t(i)], path[std::size_t(i + 1)])->EditGroundwater().SetAll(Vertical(2));
    }
    const CGroundwaterBC head = Head(7.5);
    CGroundwaterBCCommand command = Between(s.b[0], s.b[3], head, 2);
    ASSERT_TRUE(s.mesh.ApplyGroundwaterBCAlongPath(command));
    for (const int node : path) {
        SCOPED_TRACE(node);
        EXPECT_EQ(s.mesh.GetNode(node)->GetGroundwater(1).type, kGroundwaterNone);
        EXPECT_TRUE(Same(s.mesh.GetNode(node)->GetGroundwater(2), head));
        EXPECT_TRUE(Same(s.mesh.GetNode(node)->GetGroundwater(304), head));
    }
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const CMeshEdge* edge = s.Edge(path[std::size_t(i)], path[std::size_t(i + 1)]);
        EXPECT_TRUE(Same(edge->GetGroundwater(1), Vertical(2)));
        EXPECT_EQ(edge->GetGroundwater(2).type, kGroundwaterNone);
        EXPECT_EQ(edge->GetGroundwater(304).type, kGroundwaterNone);
    }
    // The top nodes are not on the path.
    EXPECT_EQ(s.mesh.GetNode(s.t[1])->GetGroundwaterList(), nullptr);
}

// A positive normal rate is stored with its sign turned on an edge that runs along the path and
// unchanged on one that runs against it. Normal(1) from b[0] to b[2] therefore becomes -1 on the
// first edge and 1 on the second, and capture undoes the same rule.
TEST(MeshGroundwater, NormalInfiltrationIsSignedByEachEdgesDirection) {
    Strip s;
    s.StoreOutline();
    // The expected signs below rest on these two directions, so the test stops here if the fixture
    // stores its edges otherwise.
    ASSERT_EQ(s.Edge(s.b[0], s.b[1])->tail, s.b[0]);
    ASSERT_EQ(s.Edge(s.b[1], s.b[2])->tail, s.b[2]);
    // Gives the interior node something to lose, so that the check for none after the command has
    // meaning.
    s.mesh.GetNode(s.b[1])->EditGroundwater().SetAll(Head(3));
    const CGroundwaterBC infiltration = Normal(1);
    CGroundwaterBCCommand command = Between(s.b[0], s.b[2], infiltration, 0);
    ASSERT_TRUE(s.mesh.ApplyGroundwaterBCAlongPath(command));
    // Along the path on the first edge, against it on the second.
    EXPECT_EQ(s.Edge(s.b[0], s.b[1])->GetGroundwater(0).value, -1.0);
    EXPECT_EQ(s.Edge(s.b[1], s.b[2])->GetGroundwater(0).value, 1.0);
    // An edge condition clears the nodes.
    EXPECT_EQ(s.mesh.GetNode(s.b[1])->GetGroundwater(0).type, kGroundwaterNone);

    CGroundwaterBCList first, second, interior, edges;
    // Both edges turn back into one rate of 1: the stored -1 is turned because its edge runs along
    // the path, the stored 1 is kept because its edge runs against it.
    s.mesh.GetGroundwaterBCAlongBoundary(s.b[0], s.b[2], first, second, interior, edges);
    EXPECT_TRUE(Same(*edges.GetAt(0), infiltration));
    EXPECT_TRUE(Same(*edges.GetAt(304), infiltration));
    // Captured from the other end, the stretch runs the other way.
    s.mesh.GetGroundwaterBCAlongBoundary(s.b[2], s.b[0], first, second, interior, edges);
    // The first edge met from this end is the one whose tail is b[2]. It now runs along the path,
    // so its stored 1 reads as -1.
    EXPECT_EQ(edges.GetAt(0)->value, -1.0);
}

// With an open stage range, removal goes through the list run by run and clears the stages holding
// a normal or vertical infiltration, leaving other conditions alone. With a single stage it clears
// that stage without looking at the type.
TEST(MeshGroundwater, RemovingInfiltrationFromAStageClearsOnlyWhereOneIsInForce) {
    Strip s;
    s.StoreOutline();
    const CGroundwaterBC any = kNone;
    auto remove = [&](int stage, bool from_on) {
        CGroundwaterBCCommand command = Between(s.b[0], s.b[1], any, stage, from_on);
        return s.mesh.RemoveEdgeInfiltration(command);
    };
    // Rebuilds the same list before each scenario, since the removals change the edge. The runs
    // are: none at 0, Normal(2) at 1 to 4, Vertical(4) at 5 to 8, and Head(1) from 9 on.
    auto fill = [&] {
        CGroundwaterBCList& list = s.Edge(s.b[0], s.b[1])->EditGroundwater();
        list.SetAll(kNone);
        list.Set(1, true, Normal(2));
        list.Set(5, true, Vertical(4));
        list.Set(9, true, Head(1));  // not an infiltration: it stays
        return &list;
    };
    const CMeshEdge* edge = s.Edge(s.b[0], s.b[1]);
    fill();
    EXPECT_TRUE(remove(3, true));
    for (int stage = 0; stage <= kLastStage; ++stage) {
        SCOPED_TRACE(stage);
        const CGroundwaterBC got = edge->GetGroundwater(stage);
        // Removal from 3 cuts the Normal(2) run in two: stages 1 and 2 stay, 3 and 4 are cleared.
        // The whole Vertical(4) run at 5 to 8 goes as well, and the head from 9 on survives.
        if (stage == 1 || stage == 2) {
            EXPECT_TRUE(Same(got, Normal(2)));
        } else if (stage >= 9) {
            EXPECT_TRUE(Same(got, Head(1)));
        } else {
            EXPECT_EQ(got.type, kGroundwaterNone);
        }
    }
    // One stage only: that stage, whatever it holds.
    fill();
    // Stage 6 lies inside the run from 5 to 8, so its neighbours on both sides must keep
    // Vertical(4).
    EXPECT_TRUE(remove(6, false));
    EXPECT_TRUE(Same(edge->GetGroundwater(5), Vertical(4)));
    EXPECT_EQ(edge->GetGroundwater(6).type, kGroundwaterNone);
    EXPECT_TRUE(Same(edge->GetGroundwater(7), Vertical(4)));
    // Stage 10 holds Head(1), which the open range kept above; the single-stage form clears it all
    // the same.
    EXPECT_TRUE(remove(10, false));
    EXPECT_EQ(edge->GetGroundwater(10).type, kGroundwaterNone);
    // Bad stages change nothing.
    EXPECT_FALSE(remove(-1, true));
    EXPECT_FALSE(remove(kStageCount, true));
    // The path form is given the same bad stage directly, past the command's own checks, and is
    // judged by the list: stage 1 still holds the rate that fill() put there.
    s.mesh.RemoveEdgeInfiltrationOnPath({s.b[0], s.b[1]}, kStageCount, true);
    EXPECT_TRUE(Same(edge->GetGroundwater(1), Normal(2)));
}

// The ends carry heads 10 and 20, and an interior node gets 10 + 10 * r, where r is its share of
// the rise or of the distance. Elevation 2.5 out of 10 gives 12.5, and distance 3 out of 4 gives
// 17.5. When the ends are level or coincide there is nothing to divide by, and the first end's 10
// is used.
TEST(MeshGroundwater, TotalHeadsAreInterpolatedByElevationOrDistance) {
    struct Case {
        const char* name;
        std::vector<DPoint> nodes;  // first, interior ..., last
        int interpolation;
        std::vector<double> interior;
    };
    // In the case without length the two legs of the path are not zero, yet 10 is expected rather
    // than the 15 of a halfway point. The length that counts is thus the one between the ends, not
    // the sum of the legs. The last case repeats a halfway point at large coordinates, where 5 out
    // of 10 must still give exactly 15.
    const Case cases[] = {
        {"by elevation", {{0, 0}, {3, 2.5}, {1, 10}}, kHeadInterpolationElevation, {12.5}},
        {"by elevation, ends level", {{0, 4}, {1, 9}, {2, 4}}, kHeadInterpolationElevation, {10}},
        {"by distance", {{0, 0}, {3, 0}, {4, 0}}, kHeadInterpolationDistance, {17.5}},
        {"by distance, no length", {{5, 5}, {6, 6}, {5, 5}}, kHeadInterpolationDistance, {10}},
        {"far from the origin", {{6e5, 4e6}, {6e5 + 1, 4e6 + 5}, {6e5 + 2, 4e6 + 10}}, kHeadInterpolationElevation,
         {15}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QXMesh mesh;
        std::vector<int> path;
        for (const DPoint& p : c.nodes) path.push_back(mesh.AddNode(p.x, p.y, true, false));
        mesh.GetNode(path.front())->EditGroundwater().SetAll(Head(10, c.interpolation));
        mesh.GetNode(path.back())->EditGroundwater().SetAll(Head(20, c.interpolation));
        // An interior node is interpolated only in stages where it carries a total head with the
        // same mode as the ends, so it needs a placeholder head of 0 first. From stage 4 its mode
        // is none while the ends keep theirs, and the 0 must stay.
        for (std::size_t i = 1; i + 1 < path.size(); ++i) {
            CGroundwaterBCList& list = mesh.GetNode(path[i])->EditGroundwater();
            list.SetAll(Head(0, c.interpolation));
            list.Set(4, true, Head(0, kHeadInterpolationNone));  // the modes disagree from stage 4
        }
        // The count of 6 makes stage 5 the last one of the model, and later stages repeat it.
        mesh.InterpolateTotalHeadOnPath(path, 6);
        for (std::size_t i = 1; i + 1 < path.size(); ++i) {
            const CMeshNode* node = mesh.GetNode(path[i]);
            EXPECT_DOUBLE_EQ(node->GetGroundwater(0).value, c.interior[i - 1]);
            EXPECT_DOUBLE_EQ(node->GetGroundwater(3).value, c.interior[i - 1]);
            EXPECT_EQ(node->GetGroundwater(3).interpolation, c.interpolation);
            EXPECT_EQ(node->GetGroundwater(4).value, 0.0);
            // Stages past the model's take its last stage.
            EXPECT_EQ(node->GetGroundwater(300).value, 0.0);
            // Equal neighbouring stages share one run: stages 0 to 3 with the interpolated head,
            // and 4 onward with 0. A third run would mean that the interpolation had left equal
            // stages unmerged.
            EXPECT_EQ(node->GetGroundwaterList()->GetRunCount(), 2);
        }
        EXPECT_EQ(mesh.GetNode(path.back())->GetGroundwater(304).value, 20.0);
    }
}

// Two nodes define a stretch only if both lie on one straight run of a stored boundary. Applying,
// removing and capturing must agree on this, so each case puts the same pair through the three of
// them.
TEST(MeshGroundwater, StretchesRunAlongOneStraightRunOfABoundary) {
    struct Case {
        const char* name;
        int ring_start;  // where the stored outline's ring begins
        int first, second;
        std::vector<int> stretch;  // empty: refused
    };
    // This strip only supplies node indices for the table. Each case works on a strip of its own,
    // which is built the same way and so numbers its nodes alike.
    Strip s;
    const int under = s.mesh.GetNodeCount() - 1;
    const Case cases[] = {
        {"along the bottom", 0, s.b[0], s.b[3], s.Bottom()},
        {"across the ring's start", 1, s.b[0], s.b[3], s.Bottom()},
        {"backwards across the ring's start", 2, s.b[3], s.b[0], {s.b[3], s.b[2], s.b[1], s.b[0]}},
        {"round a corner", 0, s.b[0], s.t[3], {}},
        {"to a node off the boundaries", 0, s.b[0], under, {}},
        {"from a bounding node", 0, kBoundingNodeUpperLeft, s.b[1], {}},
        {"one node twice", 0, s.b[1], s.b[1], {}},
    };
    const CGroundwaterBC head = Head(4);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Strip strip;
        strip.StoreOutline(c.ring_start);
        CGroundwaterBCCommand command = Between(c.first, c.second, head, 0);
        // An empty expected stretch stands for a refusal, so one field gives both the return value
        // and the set of nodes that may change.
        EXPECT_EQ(strip.mesh.ApplyGroundwaterBCAlongPath(command), !c.stretch.empty());
        // Goes over the whole node array, not just the stretch, so that a refused command which
        // had already written to an end node would be caught.
        for (int node = 0; node < strip.mesh.GetNodeCount(); ++node) {
            const bool on = std::find(c.stretch.begin(), c.stretch.end(), node) != c.stretch.end();
            EXPECT_EQ(strip.mesh.GetNode(node)->GetGroundwater(0).type, on ? kGroundwaterTotalHead : kGroundwaterNone)
                << node;
        }
        CGroundwaterBCCommand removal = Between(c.first, c.second, kNone, 0);
        // Removal succeeds wherever the stretch exists, even though no edge here carries an
        // infiltration. The heads on the nodes stay, as the capture after it shows.
        EXPECT_EQ(strip.mesh.RemoveEdgeInfiltration(removal), !c.stretch.empty());
        CGroundwaterBCList first, second, interior, edges;
        strip.mesh.GetGroundwaterBCAlongBoundary(c.first, c.second, first, second, interior, edges);
        EXPECT_EQ(interior.GetAt(0)->type, c.stretch.empty() ? kGroundwaterNone : kGroundwaterTotalHead);
    }

    // Nodes looked up at the command's points; one off every node is refused.
    Strip strip;
    strip.StoreOutline();
    CGroundwaterBCCommand command = Command(head, 0);
    command.nodes_resolved = 0;
    command.x1 = 0;
    command.y1 = 1;
    command.x2 = 3;
    command.y2 = 1;
    ASSERT_TRUE(strip.mesh.ApplyGroundwaterBCAlongPath(command));
    EXPECT_EQ(strip.mesh.GetNode(strip.t[2])->GetGroundwater(0).type, kGroundwaterTotalHead);
    // A command keeps the nodes it has found, so the flag is reset to have the changed point
    // looked up. The point at x 2.5 falls halfway between two nodes.
    command.nodes_resolved = 0;
    command.x2 = 2.5;
    EXPECT_FALSE(strip.mesh.ApplyGroundwaterBCAlongPath(command));
    EXPECT_FALSE(strip.mesh.RemoveEdgeInfiltration(command));
    // A total head with an interpolation code is not a command's.
    const CGroundwaterBC interpolated = Head(4, kHeadInterpolationDistance);
    CGroundwaterBCCommand refused = Between(strip.b[0], strip.b[3], interpolated, 0);
    EXPECT_FALSE(strip.mesh.ApplyGroundwaterBCAlongPath(refused));
    // Earlier commands on this strip ran along the top, so a missing list at the bottom shows that
    // the refused command wrote nothing there.
    EXPECT_EQ(strip.mesh.GetNode(strip.b[1])->GetGroundwaterList(), nullptr);
}

TEST(MeshGroundwater, TotalHeadsAlongABoundaryAreInterpolatedThroughItsMidsideNodes) {
    // "vert" from 10 to 20 over elevations 0 to 10 on a stored line.
    QXMesh column;
    const int bottom = column.AddNode(0, 0, true, false), middle = column.AddNode(0, 2.5, true, false);
    const int top = column.AddNode(0, 10, true, false);
    const int line[] = {bottom, middle, top};
    ASSERT_EQ(column.AddInternalBoundary(line, 3, kLineKindMaterial), 0);
    column.GetNode(bottom)->EditGroundwater().SetAll(Head(10, kHeadInterpolationElevation));
    column.GetNode(top)->EditGroundwater().SetAll(Head(20, kHeadInterpolationElevation));
    // The middle node needs a total head in the same mode as the ends to take part; its 0 is then
    // replaced by 10 + 10 * 2.5 / 10 = 12.5.
    column.GetNode(middle)->EditGroundwater().SetAll(Head(0, kHeadInterpolationElevation));
    column.InterpolateTotalHeadAlongBoundary(bottom, top, 1);
    EXPECT_DOUBLE_EQ(column.GetNode(middle)->GetGroundwater(0).value, 12.5);

    // A six-noded triangle: the stretch a - b holds its midside node.
    QXMesh quadratic;
    const int a = quadratic.AddNode(0, 0, true, false), b = quadratic.AddNode(4, 0, true, false);
    const int c = quadratic.AddNode(0, 4, true, false);
    const int ab = quadratic.AddNode(2, 0, true, true), bc = quadratic.AddNode(2, 2, true, true);
    const int ca = quadratic.AddNode(0, 2, true, true);
    ASSERT_NE(quadratic.AddTriangle6(a, b, c, ab, bc, ca, 1, false), nullptr);
    // The ring names the corners only. The stretch has to find the midside node through the
    // element's edge.
    const int ring[] = {a, b, c};
    quadratic.SetExternalBoundary(ring, 3, false);
    CGroundwaterBCList first(Head(10, kHeadInterpolationDistance)), second(Head(30, kHeadInterpolationDistance));
    // The first end's list also serves as the interior, which gives the midside node the right
    // type and mode before interpolation. At 2 out of 4 between heads 10 and 30 it ends with 20.
    ASSERT_TRUE(quadratic.SetGroundwaterBCAlongBoundary(a, b, 2, first, second, first, CGroundwaterBCList(kNone)));
    EXPECT_DOUBLE_EQ(quadratic.GetNode(ab)->GetGroundwater(1).value, 20.0);
    EXPECT_EQ(quadratic.GetNode(bc)->GetGroundwaterList(), nullptr);
    // Captured again, the interior is the midside node's list.
    CGroundwaterBCList e1, e2, interior, edges;
    quadratic.GetGroundwaterBCAlongBoundary(a, b, e1, e2, interior, edges);
    EXPECT_DOUBLE_EQ(interior.GetAt(0)->value, 20.0);
}

// Setting a stretch writes the end lists, gives the interior nodes one common list, signs the
// edges and then interpolates. Since the interior heads are worked out again from the ends, a
// single captured interior list is enough to restore nodes whose heads differ.
TEST(MeshGroundwater, CapturedStretchIsPutBackAsItWas) {
    Strip s;
    s.StoreOutline();
    s.mesh.GetNode(s.b[0])->EditGroundwater().SetAll(Head(10, kHeadInterpolationDistance));
    s.mesh.GetNode(s.b[3])->EditGroundwater().SetAll(Head(16, kHeadInterpolationDistance));
    // This change lies beyond the stage count of 100 used below, so it must vanish: stage 250 then
    // repeats stage 99, which is still a total head.
    s.mesh.GetNode(s.b[0])->EditGroundwater().Set(200, true, kNone);
    // The interior takes the first end's list, as the total-head tool gives it.
    const CGroundwaterBCList first = *s.mesh.GetNode(s.b[0])->GetGroundwaterList();
    const CGroundwaterBCList second = *s.mesh.GetNode(s.b[3])->GetGroundwaterList();
    CGroundwaterBCList edges(kNone);
    edges.Set(50, true, Normal(3));
    ASSERT_TRUE(s.mesh.SetGroundwaterBCAlongBoundary(s.b[0], s.b[3], 100, first, second, first, edges));
    // Interpolated by distance in every stage below the count, cut after it.
    EXPECT_DOUBLE_EQ(s.mesh.GetNode(s.b[1])->GetGroundwater(0).value, 12.0);
    EXPECT_DOUBLE_EQ(s.mesh.GetNode(s.b[2])->GetGroundwater(99).value, 14.0);
    EXPECT_EQ(s.mesh.GetNode(s.b[0])->GetGroundwater(250).type, kGroundwaterTotalHead);
    EXPECT_EQ(s.Edge(s.b[0], s.b[1])->GetGroundwater(49).type, kGroundwaterNone);
    EXPECT_EQ(s.Edge(s.b[0], s.b[1])->GetGroundwater(50).value, -3.0);
    EXPECT_EQ(s.Edge(s.b[1], s.b[2])->GetGroundwater(50).value, 3.0);

    // Captured again and put back on a fresh strip, it reads the same.
    CGroundwaterBCList c1, c2, interior, captured_edges;
    s.mesh.GetGroundwaterBCAlongBoundary(s.b[0], s.b[3], c1, c2, interior, captured_edges);
    EXPECT_EQ(captured_edges.GetAt(60)->value, 3.0);
    Strip copy;
    copy.StoreOutline();
    ASSERT_TRUE(copy.mesh.SetGroundwaterBCAlongBoundary(copy.b[0], copy.b[3], 100, c1, c2, interior, captured_edges));
    for (int node = kFirstMeshNode; node < s.mesh.GetNodeCount(); ++node) {
        // The stages sit on both sides of the edges' change at 50, at the last stage below the
        // count, and at the far end that repeats it.
        for (const int stage : {0, 49, 50, 99, 304}) {
            SCOPED_TRACE(testing::Message() << "node " << node << " stage " << stage);
            EXPECT_TRUE(
                Same(copy.mesh.GetNode(node)->GetGroundwater(stage), s.mesh.GetNode(node)->GetGroundwater(stage)));
        }
    }

    // Refused: a bad stage count, bounding nodes, or no stretch (only the
    // ends take their lists); a missing edge skips the interpolation.
    EXPECT_FALSE(copy.mesh.SetGroundwaterBCAlongBoundary(copy.b[0], copy.b[3], 0, c1, c2, interior, edges));
    EXPECT_FALSE(copy.mesh.SetGroundwaterBCAlongBoundary(copy.b[0], copy.b[3], 306, c1, c2, interior, edges));
    EXPECT_FALSE(copy.mesh.SetGroundwaterBCAlongBoundary(kBoundingNodeLowerLeft, copy.b[3], 100, c1, c2, interior,
                                                         edges));
    EXPECT_EQ(copy.mesh.GetNode(kBoundingNodeLowerLeft)->GetGroundwaterList(), nullptr);
    // The two nodes are not on one straight run, so the call returns false although both ends have
    // taken their lists. A caller cannot read false as nothing changed.
    EXPECT_FALSE(copy.mesh.SetGroundwaterBCAlongBoundary(copy.t[0], copy.b[3], 100, c2, c2, c2, c2));
    EXPECT_EQ(copy.mesh.GetNode(copy.t[0])->GetGroundwater(60).value, 16.0);
    EXPECT_EQ(copy.mesh.GetNode(copy.t[1])->GetGroundwater(60).type, kGroundwaterNone);
    EXPECT_FALSE(copy.mesh.SetGroundwaterBCOnPath(copy.b[0], copy.b[3], {copy.b[0], copy.t[3], copy.b[3]}, 100, c1,
                                                  c2, first, edges));
    // The path's first step has no edge. The interior node still receives the list passed in, and
    // 10 is that list's own value rather than one interpolated between 10 and 16.
    EXPECT_EQ(copy.mesh.GetNode(copy.t[3])->GetGroundwater(0).value, 10.0);
}

// With no node between the ends, the interior list is worked out stage by stage from the two end
// lists: a shared condition is taken over, a difference gives none. No outline is stored, because
// the path is handed in directly.
TEST(MeshGroundwater, StretchWithoutInteriorNodesTakesWhatItsEndsShare) {
    Strip s;
    CGroundwaterBCList& a = s.mesh.GetNode(s.b[0])->EditGroundwater();
    CGroundwaterBCList& b = s.mesh.GetNode(s.b[1])->EditGroundwater();
    // Stage 0: zero pressure at both ends, whatever their values; from 3
    // the heads differ; from 6 both carry the same flow, which stays at the ends.
    a.SetAll({kGroundwaterZeroPressure, 1, 0, 0});
    b.SetAll({kGroundwaterZeroPressure, 2, 0, 0});
    a.Set(3, true, Head(4));
    b.Set(3, true, Head(5));
    a.Set(6, true, {kGroundwaterNodalFlow, 2, 0, 0});
    b.Set(6, true, {kGroundwaterNodalFlow, 2, 0, 0});
    a.Set(8, true, Head(9));
    b.Set(8, true, Head(9));
    CGroundwaterBCList first, second, interior, edges;
    s.mesh.GetGroundwaterBCOnPath(s.b[0], s.b[1], {s.b[0], s.b[1]}, first, second, interior, edges);
    // Zero pressure matches by type alone: the values 1 and 2 differ, yet the interior takes the
    // first end's condition. Stages 3 to 5 fail on heads 4 and 5, and from 8 both ends hold
    // Head(9).
    EXPECT_TRUE(Same(*interior.GetAt(0), *a.GetAt(0)));
    EXPECT_EQ(interior.GetAt(3)->type, kGroundwaterNone);
    EXPECT_EQ(interior.GetAt(6)->type, kGroundwaterNone);
    EXPECT_TRUE(Same(*interior.GetAt(8), Head(9)));
    EXPECT_TRUE(Same(*second.GetAt(6), *b.GetAt(6)));
    EXPECT_EQ(edges.GetAt(0)->type, kGroundwaterNone);
}

// Each refused case spoils one thing in an otherwise acceptable command, so a failure points at a
// single rule.
TEST(MeshGroundwater, CommandsAreValidatedBeforeAnythingChanges) {
    Strip s;
    const CGroundwaterBC good = Head(2);
    const CGroundwaterBC bad_type{7, 0, 0, 0};
    const CGroundwaterBC bad_interpolation{kGroundwaterNodalFlow, 0, 0, 3};
    const CGroundwaterBC interpolated = Head(2, kHeadInterpolationElevation);
    const CGroundwaterBC infinite{kGroundwaterNodalFlow, INFINITY, 0, 0};
    struct Case {
        const char* name;
        const CGroundwaterBC* condition;
        int stage, first, second;
        // States whether the command needs a second node. The same -1 passes when it does not and
        // is refused when it does.
        bool with_second, valid;
    };
    // Equal to the node count, so it is the first index that no longer names a node.
    const int past = s.mesh.GetNodeCount();
    const Case cases[] = {
        {"valid", &good, 0, s.b[0], s.b[1], true, true},
        {"last stage", &good, kLastStage, s.b[0], -1, false, true},
        {"stage past the last", &good, kStageCount, s.b[0], s.b[1], true, false},
        {"negative stage", &good, -1, s.b[0], s.b[1], true, false},
        {"no condition", nullptr, 0, s.b[0], s.b[1], true, false},
        {"unknown code", &bad_type, 0, s.b[0], s.b[1], true, false},
        {"unknown interpolation", &bad_interpolation, 0, s.b[0], s.b[1], true, false},
        {"a command's total head is not interpolated", &interpolated, 0, s.b[0], s.b[1], true, false},
        {"infinite value", &infinite, 0, s.b[0], s.b[1], true, false},
        {"bounding node", &good, 0, 3, s.b[1], true, false},
        {"node past the array", &good, 0, past, s.b[1], true, false},
        {"second node missing", &good, 0, s.b[0], -1, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CGroundwaterBCCommand command;
        command.nodes_resolved = 1;
        command.condition = c.condition;
        command.stage = c.stage;
        command.first_node = c.first;
        command.second_node = c.second;
        EXPECT_EQ(s.mesh.ValidateGroundwaterBCCommand(command, c.with_second), c.valid);
    }
    // Unresolved nodes are found at the points and kept in the command.
    CGroundwaterBCCommand command = Command(good, 1);
    command.nodes_resolved = 0;
    command.x1 = 2;
    command.y1 = 1;
    // Off the node by far less than the mesh spacing, so this passes only because the lookup
    // allows a small tolerance.
    command.x2 = 3 + 1e-12;
    command.y2 = 0;
    EXPECT_TRUE(s.mesh.ValidateGroundwaterBCCommand(command, true));
    EXPECT_EQ(command.first_node, s.t[2]);
    EXPECT_EQ(command.second_node, s.b[3]);
    command.nodes_resolved = 0;
    command.x2 = 3.5;
    EXPECT_FALSE(s.mesh.ValidateGroundwaterBCCommand(command, true));
    // The index found by the earlier lookup is overwritten with -1 instead of being left behind as
    // a stale but plausible node.
    EXPECT_EQ(command.second_node, -1);
}

// The command carries a single stage here, so stages 3 and 5 on either side of stage 4 must stay
// none.
TEST(MeshGroundwater, NodalCommandSetsOneBoundaryNode) {
    Strip s;
    const int inside = s.mesh.AddNode(1.5, 0.5, false, false);
    const CGroundwaterBC flow{kGroundwaterNodalFlow, 0.25, 1, 0};
    CGroundwaterBCCommand command = Command(flow, 4, false);
    command.first_node = s.t[1];
    ASSERT_TRUE(s.mesh.ApplyNodalGroundwaterBC(command));
    EXPECT_EQ(s.mesh.GetNode(s.t[1])->GetGroundwater(3).type, kGroundwaterNone);
    EXPECT_TRUE(Same(s.mesh.GetNode(s.t[1])->GetGroundwater(4), flow));
    EXPECT_EQ(s.mesh.GetNode(s.t[1])->GetGroundwater(5).type, kGroundwaterNone);

    // Only the node differs from the command that has just succeeded, so the refusal comes from
    // the node not lying on a boundary.
    command.first_node = inside;
    EXPECT_FALSE(s.mesh.ApplyNodalGroundwaterBC(command));
    const CGroundwaterBC infiltration = Vertical(1);
    CGroundwaterBCCommand edge_condition = Command(infiltration, 0);
    // This node is on the boundary, but a vertical infiltration belongs to edges, so the type
    // alone causes the refusal.
    edge_condition.first_node = s.t[0];
    EXPECT_FALSE(s.mesh.ApplyNodalGroundwaterBC(edge_condition));
    EXPECT_EQ(s.mesh.GetNode(inside)->GetGroundwaterList(), nullptr);
    EXPECT_EQ(s.mesh.GetNode(s.t[0])->GetGroundwaterList(), nullptr);
}

// Collection turns edge conditions into flow components on element sides. A normal rate of 1 on
// the bottom gives qy 1 and qn 1, pointing into the element. Vertical rates count downward, so
// Vertical(2) there gives qy -2 and qn -2.
TEST(MeshGroundwater, InfiltrationIsCollectedOnTheSideOfTheElementThatCarriesIt) {
    Strip s(5e5, 4e6);
    const std::vector<CMeshElement*> triangles = s.Triangles();
    // Applied along the bottom, both edges give the same inward flow.
    const CGroundwaterBC normal = Normal(1);
    ASSERT_TRUE(s.mesh.ApplyGroundwaterBCOnPath({s.b[0], s.b[1], s.b[2]}, Command(normal, 0)));
    s.Edge(s.b[2], s.b[3])->EditGroundwater().SetAll(Vertical(2));
    // An edge inside the strip whose left element is excavated from stage 2.
    s.Edge(s.b[1], s.t[1])->EditGroundwater().SetAll(Vertical(3));
    // Material 0 marks the element as excavated. From stage 2 an edge beside it has to be carried
    // by its other element, if there is one.
    triangles[1]->materials.SetFrom(2, 0);

    std::vector<CInfiltrationSide> sides;
    EXPECT_EQ(s.mesh.CollectGroundwaterBCs(0, sides), 0);  // no element array
    ASSERT_EQ(s.mesh.BuildElementArray(), 6);
    struct Want {
        int element, side;
        double qx, qy, qn;
    };
    // Compares without relying on the order of collection, by sorting on element and then side.
    // The count is asserted first because the loop indexes the collected sides by the expected
    // ones; a failure there leaves this lambda, not the test.
    auto expect = [&](int stage, const std::vector<Want>& want) {
        SCOPED_TRACE(stage);
        ASSERT_EQ(s.mesh.CollectGroundwaterBCs(stage, sides), int(want.size()));
        std::vector<Want> got;
        for (const CInfiltrationSide& side : sides) got.push_back({side.element, side.side, side.qx, side.qy, side.qn});
        std::sort(got.begin(), got.end(), [](const Want& a, const Want& b) {
            return a.element != b.element ? a.element < b.element : a.side < b.side;
        });
        for (std::size_t k = 0; k < want.size(); ++k) {
            SCOPED_TRACE(k);
            EXPECT_EQ(got[k].element, want[k].element);
            EXPECT_EQ(got[k].side, want[k].side);
            EXPECT_NEAR(got[k].qx, want[k].qx, 1e-12);
            EXPECT_NEAR(got[k].qy, want[k].qy, 1e-12);
            EXPECT_NEAR(got[k].qn, want[k].qn, 1e-12);
        }
    };
    // Elements 1 to 6 are the strip's triangles: 1, 3, 5 below their cuts.
    // Vertical infiltration on the upright edge b1-t1 has no normal part.
    expect(0, {{1, 1, 0, 1, 1}, {1, 2, 0, -3, 0}, {3, 1, 0, 1, 1}, {5, 1, 0, -2, -2}});
    // Element 1 excavated: b1-t1 goes to element 4, against its side 3;
    // b0-b1 has no other element and is left out.
    expect(2, {{3, 1, 0, 1, 1}, {4, 3, 0, -3, 0}, {5, 1, 0, -2, -2}});
    EXPECT_EQ(s.mesh.CollectGroundwaterBCs(kStageCount, sides), 0);
}

TEST(MeshGroundwater, QuadrilateralSidesCountFromTheSecondHalf) {
    QXMesh mesh;
    const int a = mesh.AddNode(0, 0, true, false), b = mesh.AddNode(2, 0, true, false);
    const int c = mesh.AddNode(2, 1, true, false), d = mesh.AddNode(0, 1, true, false);
    mesh.AddQuad4(a, b, c, d, 1);
    struct Side {
        int p, q;
        double value;
    };
    // Each edge gets its own rate, so the rate identifies it after collection. Since a vertical
    // rate v is reported as qy -v, side 1 must read -1 and so on up to side 4 with -4, whichever
    // way the edges are stored.
    for (const Side& side : {Side{a, b, 1.0}, Side{b, c, 2.0}, Side{c, d, 3.0}, Side{d, a, 4.0}}) {
        mesh.FindEdge(side.p, side.q)->EditGroundwater().SetAll(Vertical(side.value));
    }
    ASSERT_EQ(mesh.BuildElementArray(), 1);
    std::vector<CInfiltrationSide> sides;
    ASSERT_EQ(mesh.CollectGroundwaterBCs(0, sides), 4);
    std::vector<std::pair<int, double>> got;
    for (const CInfiltrationSide& side : sides) {
        EXPECT_EQ(side.element, 1);
        EXPECT_EQ(side.seep, 1);
        got.push_back({side.side, side.qy});
    }
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, (std::vector<std::pair<int, double>>{{1, -1.0}, {2, -2.0}, {3, -3.0}, {4, -4.0}}));
}

TEST(MeshGroundwater, ImportedListsAreAppliedWholeOrNotAtAll) {
    Strip s;
    ASSERT_TRUE(s.mesh.SetNodalGroundwaterBCsFromList({{s.t[0], Head(4)}, {s.b[3], {kGroundwaterUnknown, 0, 1, 0}}}));
    EXPECT_TRUE(Same(s.mesh.GetNode(s.t[0])->GetGroundwater(0), Head(4)));
    EXPECT_TRUE(Same(s.mesh.GetNode(s.t[0])->GetGroundwater(304), Head(4)));
    EXPECT_EQ(s.mesh.GetNode(s.b[3])->GetGroundwater(100).type, kGroundwaterUnknown);
    // The bad entries are a bounding node, an index one past the last node and an unknown
    // condition code. Each follows a good entry, so b[1] stays without a list only if the whole
    // list is checked before writing begins.
    for (const CNodalGroundwaterEntry& bad :
         {CNodalGroundwaterEntry{2, Head(1)}, {s.mesh.GetNodeCount(), Head(1)}, {s.b[0], {9, 0, 0, 0}}}) {
        EXPECT_FALSE(s.mesh.SetNodalGroundwaterBCsFromList({{s.b[1], Head(8)}, bad}));
        EXPECT_EQ(s.mesh.GetNode(s.b[1])->GetGroundwaterList(), nullptr);
    }

    // Positions skip the outside triangle: position 2 is the middle square's
    // lower triangle, whose side 1 runs against the edge b2 -> b1.
    ASSERT_TRUE(s.mesh.SetEdgeGroundwaterBCsFromList({
        {0, 1, 1, 0.0, 2.0, 0.0},   // vertical, qy 2
        {2, 1, 0, 1.0, 0.0, 5.0},   // normal, qn 5, edge against the side
        {1, 3, 0, 1.0, 0.0, -6.0},  // normal on t0 -> b0, which runs along the side
    }));
    // Import reverses what collection does: an upward qy of 2 is stored as a vertical rate of -2.
    // Reading stage 7 shows that an imported condition holds beyond stage 0.
    const CGroundwaterBC vertical = s.Edge(s.b[0], s.b[1])->GetGroundwater(7);
    EXPECT_EQ(vertical.type, kGroundwaterVerticalInfiltration);
    EXPECT_EQ(vertical.value, -2.0);
    EXPECT_EQ(vertical.seep, 1);
    // Here the edge runs against the side and qn 5 is stored unchanged. On the next edge, which
    // runs along its side, qn -6 is stored as 6.
    EXPECT_EQ(s.Edge(s.b[1], s.b[2])->GetGroundwater(7).value, 5.0);
    EXPECT_EQ(s.Edge(s.t[0], s.b[0])->GetGroundwater(7).value, 6.0);
    // Collected again they give the rates they came with.
    ASSERT_EQ(s.mesh.BuildElementArray(), 6);
    std::vector<CInfiltrationSide> sides;
    ASSERT_EQ(s.mesh.CollectGroundwaterBCs(0, sides), 3);
    // List positions start at 0 and element numbers at 1, so the entries at positions 0, 2 and 1
    // come back on elements 1, 3 and 2.
    for (const CInfiltrationSide& side : sides) {
        SCOPED_TRACE(side.element);
        if (side.element == 1 && side.side == 1) {
            EXPECT_EQ(side.qy, 2.0);
        }
        if (side.element == 3) {
            EXPECT_EQ(side.qn, 5.0);
        }
        if (side.element == 2) {
            EXPECT_EQ(side.qn, -6.0);
        }
    }

    // Each list begins with a valid entry that would turn the first edge's stored -2 into -9. The
    // edge keeping -2 shows that a bad later entry stops the earlier one too.
    const std::vector<CEdgeGroundwaterEntry> refused[] = {
        {{0, 1, 0, 0, 9, 0}, {6, 1, 0, 0, 1, 0}},  // position past the last
        {{0, 1, 0, 0, 9, 0}, {-1, 1, 0, 0, 1, 0}},
        {{0, 1, 0, 0, 9, 0}, {0, 4, 0, 0, 1, 0}},  // a triangle has three sides
        {{0, 1, 0, 0, 9, 0}, {0, 0, 0, 0, 1, 0}},
        {{0, 1, 0, 0, 9, 0}, {0, 2, 0, 0, NAN, 0}},
    };
    for (const auto& list : refused) {
        EXPECT_FALSE(s.mesh.SetEdgeGroundwaterBCsFromList(list));
        EXPECT_EQ(s.Edge(s.b[0], s.b[1])->GetGroundwater(0).value, -2.0);
    }
}

TEST(MeshGroundwater, ClearingDisplaySwitchesAndMidsideNodes) {
    Strip s;
    ASSERT_TRUE(s.mesh.SetNodalGroundwaterBCsFromList({{s.t[0], Head(4)}}));
    s.Edge(s.b[0], s.b[1])->EditGroundwater().SetAll(Vertical(1));
    // The result is the number of nodes in the mesh, not of those that carried a condition: only
    // one node had been set.
    EXPECT_EQ(s.mesh.ClearGroundwaterBCs(), s.mesh.GetNodeCount());
    EXPECT_EQ(s.mesh.GetNode(s.t[0])->GetGroundwater(0).type, kGroundwaterNone);
    EXPECT_EQ(s.Edge(s.b[0], s.b[1])->GetGroundwaterList(), nullptr);

    for (int type = kGroundwaterTotalHead; type <= kGroundwaterVerticalInfiltration; ++type) {
        EXPECT_TRUE(s.mesh.IsGroundwaterSymbolShown(type));
    }
    s.mesh.SetDisplayFlags(true, false, true, false, true);
    // Indexed by type code, so it needs an entry for each code from kGroundwaterNone to
    // kGroundwaterVerticalInfiltration. Adding a type in that range without extending this array
    // would read past its end.
    const bool shown[] = {false, true, false, true, true, false, false};
    for (int type = kGroundwaterNone; type <= kGroundwaterVerticalInfiltration; ++type) {
        EXPECT_EQ(s.mesh.IsGroundwaterSymbolShown(type), shown[type]) << type;
    }

    // The strip's edges have no midside node, and -1 reports that; a null edge gives the same
    // answer below.
    EXPECT_EQ(s.mesh.GetEdgeMidsideNode(s.Edge(s.b[0], s.b[1])), -1);
    QXMesh quadratic;
    const int a = quadratic.AddNode(0, 0, true, false), b = quadratic.AddNode(2, 0, true, false);
    const int c = quadratic.AddNode(0, 2, true, false);
    const int ab = quadratic.AddNode(1, 0, true, true), bc = quadratic.AddNode(1, 1, false, true);
    const int ca = quadratic.AddNode(0, 1, true, true);
    ASSERT_NE(quadratic.AddTriangle6(a, b, c, ab, bc, ca, 1, false), nullptr);
    EXPECT_EQ(quadratic.GetEdgeMidsideNode(quadratic.FindEdge(a, b)), ab);
    EXPECT_EQ(quadratic.GetEdgeMidsideNode(nullptr), -1);
    // One midside node is inserted between each pair of neighbours, so three corners become five
    // nodes. A path over edges without midside nodes comes back unchanged.
    EXPECT_EQ(quadratic.PathWithMidsides({a, b, c}), (std::vector<int>{a, ab, b, bc, c}));
    EXPECT_EQ(s.mesh.PathWithMidsides(s.Bottom()), s.Bottom());
}

}  // namespace
