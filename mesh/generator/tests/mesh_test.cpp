/*
 * Exercises the parts a mesh is built from: node numbering and extents, lookup by position, the
 * ring of edges around a node, archiving, and values kept by stage. Nodes are added first, edges
 * or triangles then join them by index, and the tests read rings, edge sides or extents back.
 * Indices 0 to 3 belong to bounding nodes that arrive with the first node added, so a test's own
 * nodes begin at 4, and many expected numbers rely on that.
 */
#include "mesh/generator/mesh.h"

#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "framework/core/geometry.h"
#include "plat/archive.h"

namespace {

// A mesh with a centre node 4 and its neighbours, joined by bare edges.
struct Star {
    QXMesh mesh;
    int centre;
    // The centre is the first node added, so it gets index 4 and the calls to Add give 5, 6 and so
    // on.
    explicit Star(double x = 0.0, double y = 0.0) { centre = mesh.AddNode(x, y, false, false); }
    int Add(double dx, double dy) {
        const CMeshNode* c = mesh.GetNode(centre);
        return mesh.AddNode(c->x() + dx, c->y() + dy, false, false);
    }
    std::vector<int> RingOrder() {
        std::vector<int> order;
        CMeshNeighbourIterator it = mesh.Neighbours(centre);
        int n;
        while (it.Next(n)) order.push_back(n);
        return order;
    }
};

// One call takes the count from 0 to 5, because the bounding nodes are made along with the first
// node. They are flagged as boundary but stay out of the extents, which would otherwise span 2e10.
TEST(Mesh, FirstNodeComesAfterTheFourBoundingNodes) {
    QXMesh mesh;
    EXPECT_EQ(mesh.GetNodeCount(), 0);
    EXPECT_EQ(mesh.AddNode(3.0, -2.0, false, false), 4);
    EXPECT_EQ(mesh.GetNodeCount(), 5);
    const double corners[4][2] = {{-1e10, -1e10}, {1e10, -1e10}, {1e10, 1e10}, {-1e10, 1e10}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(mesh.GetNode(i)->x(), corners[i][0]);
        EXPECT_EQ(mesh.GetNode(i)->y(), corners[i][1]);
        EXPECT_TRUE(mesh.IsBoundaryNode(i));
    }
    // The bounding nodes do not count in the extents.
    EXPECT_EQ(mesh.get_left(), 3.0);
    EXPECT_EQ(mesh.get_right(), 3.0);
    EXPECT_EQ(mesh.get_top(), -2.0);
    EXPECT_EQ(mesh.get_bottom(), -2.0);
    EXPECT_TRUE(mesh.IsChanged());
    EXPECT_EQ(mesh.AddNode(5.0, 1.0, true, false), 5);
    EXPECT_EQ(mesh.get_right(), 5.0);
    EXPECT_EQ(mesh.get_top(), 1.0);
    EXPECT_TRUE(mesh.IsBoundaryNode(5));
    EXPECT_FALSE(mesh.IsBoundaryNode(4));
    EXPECT_FALSE(mesh.IsBoundaryNode(6));
}

// A NaN or an infinity in either coordinate gives -1. The count stays 0, so a refused first node
// does not bring in the bounding nodes, and a refused move keeps the old position.
TEST(Mesh, RefusesNonFiniteCoordinates) {
    QXMesh mesh;
    const double bad[] = {std::nan(""), std::numeric_limits<double>::infinity(),
                          -std::numeric_limits<double>::infinity()};
    for (double v : bad) {
        EXPECT_EQ(mesh.AddNode(v, 0.0, false, false), -1);
        EXPECT_EQ(mesh.AddNode(0.0, v, false, false), -1);
    }
    EXPECT_EQ(mesh.GetNodeCount(), 0);
    mesh.AddNode(1.0, 1.0, false, false);
    EXPECT_FALSE(mesh.SetNodeXY(4, std::nan(""), 0.0));
    EXPECT_EQ(mesh.GetNode(4)->x(), 1.0);
}

// On an empty mesh even index 0 is out of range, as the bounding nodes do not exist yet. After one
// node the valid indices are 0 to 4.
TEST(Mesh, NodeQueriesOutsideTheArray) {
    QXMesh mesh;
    double x = 7, y = 7, v = 7;
    EXPECT_FALSE(mesh.GetNodeXY(0, x, y));
    mesh.AddNode(1.0, 2.0, false, false);
    mesh.GetNode(4)->value = 9.0;
    EXPECT_FALSE(mesh.GetNodeXY(-1, x, y));
    EXPECT_FALSE(mesh.GetNodeXYValue(5, x, y, v));
    EXPECT_TRUE(mesh.GetNodeXYValue(4, x, y, v));
    EXPECT_EQ(x, 1.0);
    EXPECT_EQ(y, 2.0);
    EXPECT_EQ(v, 9.0);
    EXPECT_EQ(mesh.GetNode(5), nullptr);
    EXPECT_FALSE(mesh.IsBoundaryNode(99));
    // There is no result to compare here; the call only has to return for a node that does not
    // exist.
    mesh.SetBoundaryFlag(99);
    EXPECT_EQ(mesh.FindEdge(4, 99), nullptr);
    EXPECT_EQ(mesh.FindOrCreateEdge(4, 99, nullptr), nullptr);
    EXPECT_EQ(mesh.FindOrCreateEdge(4, 4, nullptr), nullptr);
}

// An empty mesh gives a default box from (0, 0) to (40, 40). Otherwise the outputs are smallest x,
// smallest y, largest x and largest y, without the bounding nodes.
TEST(Mesh, NodeExtentsNeedFiveNodes) {
    QXMesh mesh;
    double a, b, c, d;
    mesh.GetNodeExtents(a, b, c, d);
    EXPECT_EQ(std::vector<double>({a, b, c, d}), std::vector<double>({0, 0, 40, 40}));
    mesh.AddNode(-1.0, 2.0, false, false);
    mesh.AddNode(3.0, 5.0, false, false);
    mesh.GetNodeExtents(a, b, c, d);
    EXPECT_EQ(std::vector<double>({a, b, c, d}), std::vector<double>({-1, 2, 3, 5}));
}

// The answer is the lowest matching index from first onward, not the nearest node. A negative
// tolerance selects the default one, and a negative first starts the search at 0.
TEST(Mesh, FindNodeAtAnswersTheSmallestCoincidingIndex) {
    QXMesh mesh;
    mesh.AddNode(1.0, 1.0, false, false);
    mesh.AddNode(1.0, 1.0, false, false);  // no duplicate check
    mesh.AddNode(1.0 + 5e-10, 1.0, false, false);
    mesh.AddNode(2.0, 1.0, false, false);
    EXPECT_EQ(mesh.GetNodeCount(), 8);
    struct Case {
        double x, y;
        int first;
        double tol;
        int found;
    };
    // Nodes 4 and 5 lie at (1, 1), node 6 is 5e-10 to their right and node 7 is at (2, 1). From
    // 1.0 + 1.2e-9 node 4 is out of reach, but node 6 is only 7e-10 away and is found. A distance
    // equal to the tolerance does not match: from 1.5 with 0.5, nodes 4 and 5 fail and node 6,
    // slightly nearer, is the answer.
    const Case cases[] = {
        {1.0, 1.0, 4, -1.0, 4},    {1.0, 1.0, 5, -1.0, 5},       {1.0, 1.0, 7, -1.0, -1},
        {1.0, 1.0, 0, 0.0, -1},    {1.0 + 9e-10, 1.0, 4, -1.0, 4}, {1.0 + 1.2e-9, 1.0, 4, -1.0, 6},
        {1.5, 1.0, 4, 0.5, 6},     {1.5, 1.0, 4, 0.5001, 4},     {1.9, 1.1, 5, 0.2, 7},
        {-1e10, -1e10, 0, -1.0, 0}, {1.0, 1.0, -3, -1.0, 4},       {1.0, 1.0, 99, -1.0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y << " from " << c.first << " tol " << c.tol);
        EXPECT_EQ(mesh.FindNodeAt(c.x, c.y, c.first, c.tol), c.found);
    }
}

// The index behind the query gives what a scan of the array gives, also after
// nodes are added and moved between queries.
TEST(Mesh, FindNodeAtAgreesWithAScan) {
    QXMesh mesh;
    std::mt19937 random(5);
    std::uniform_real_distribution<double> coordinate(-50.0, 50.0);
    std::uniform_int_distribution<int> pick(0, 1000);
    // The reference answer is a plain walk that clamps first to 0 and leaves the treatment of
    // tolerances such as -1 and 0 to CoordsCoincide.
    auto scan = [&](double x, double y, int first, double tol) {
        for (int i = std::max(first, 0); i < mesh.GetNodeCount(); ++i) {
            if (CoordsCoincide(mesh.GetNode(i)->x(), mesh.GetNode(i)->y(), x, y, tol)) return i;
        }
        return -1;
    };
    const double tolerances[] = {-1.0, 0.0, 1e-9, 0.01, 0.3, 5.0, 1e3};
    for (int round = 0; round < 3000; ++round) {
        const double x = std::round(coordinate(random) * 10.0) / 10.0;
        const double y = std::round(coordinate(random) * 10.0) / 10.0;
        mesh.AddNode(x, y, false, false);
        // A moved node must vanish from its old place in the index as well as appear at the new
        // one. The offset of 4 spares the bounding nodes, and the modulus is at least 1 because a
        // node was just added.
        if (round % 97 == 0) mesh.SetNodeXY(4 + pick(random) % (mesh.GetNodeCount() - 4), y, x);
        // Far outside the first nodes' box, so that the grid must grow.
        if (round == 1500) mesh.AddNode(1e6, -1e6, false, false);
        const int n = 4 + pick(random) % (mesh.GetNodeCount() - 4);
        const double qx = mesh.GetNode(n)->x() + (round % 3 == 0 ? 0.05 : 0.0);
        const double qy = mesh.GetNode(n)->y();
        const double tol = tolerances[round % 7];
        const int first = pick(random) % 8;
        ASSERT_EQ(mesh.FindNodeAt(qx, qy, first, tol), scan(qx, qy, first, tol)) << round;
    }
}

// Edges are sorted into the ring by direction, so the order of creation decides only the entry.
// Made as S, N, E, W, the ring reads S, E, N, W, and a later north-east edge lands between E and
// N.
TEST(Mesh, RingRunsCounterClockwiseWhateverTheOrderOfCreation) {
    enum { E, N, W, S };
    const double directions[4][2] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}};
    struct Case {
        std::vector<int> made;      // the order the edges are made in
        std::vector<int> ring;      // the order of the ring from its entry, the first edge made
        std::vector<int> with_ne;   // after an edge to the north-east
    };
    const Case cases[] = {
        {{E, N, W, S}, {E, N, W, S}, {E, 4, N, W, S}},
        {{S, N, E, W}, {S, E, N, W}, {S, E, 4, N, W}},
        {{W, E, S, N}, {W, S, E, N}, {W, S, E, 4, N}},
    };
    for (const Case& c : cases) {
        Star star;
        int node[4];
        for (int d = 0; d < 4; ++d) node[d] = star.Add(directions[d][0], directions[d][1]);
        for (int d : c.made) ASSERT_NE(star.mesh.FindOrCreateEdge(star.centre, node[d], nullptr), nullptr);
        auto names = [&](const std::vector<int>& order) {
            std::vector<int> out;
            // In the tables 4 stands for the north-east node. The centre is 4 and the four
            // directions took 5 to 8, so that node gets 9, or centre + 5.
            for (int d : order) out.push_back(d == 4 ? star.centre + 5 : node[d]);
            return out;
        };
        EXPECT_EQ(star.RingOrder(), names(c.ring));
        // The new edge runs from the new node, so the centre is its head.
        const int north_east = star.Add(1, 1);
        star.mesh.FindOrCreateEdge(north_east, star.centre, nullptr);
        EXPECT_EQ(star.RingOrder(), names(c.with_ne));
        CMeshEdge* after = nullptr;
        CMeshEdge* before = nullptr;
        // The direction (-1, -2) points between west and south. Add makes a node but no edge, so
        // the ring stays as it was.
        star.mesh.FindRingWedge(star.centre, star.Add(-1, -2), after, before);
        EXPECT_EQ(before->FarNode(star.centre), node[W]);
        EXPECT_EQ(after->FarNode(star.centre), node[S]);
    }
}

// The wedge rules for edges that point the same way or opposite ways.
TEST(Mesh, RingWedgeOfCollinearEdges) {
    struct Case {
        const char* name;
        std::vector<std::array<double, 2>> ring;  // made in this order
        std::array<double, 2> towards;
        int before, after;  // positions in ring
    };
    // Going counter-clockwise, before is the edge last passed and after is the next one. With
    // edges east and west, north lies between east and west, and south between west and east. A
    // direction lying on an edge counts as just past it, so (2, 0) gives east before and west
    // after. A single edge is both.
    const Case cases[] = {
        {"one edge", {{{1, 0}}}, {0, 1}, 0, 0},
        {"opposite, direction to the left", {{{1, 0}, {-1, 0}}}, {0, 1}, 0, 1},
        {"opposite, direction to the right", {{{1, 0}, {-1, 0}}}, {0, -1}, 1, 0},
        {"opposite, direction along the entry", {{{1, 0}, {-1, 0}}}, {2, 0}, 0, 1},
        {"opposite, direction along the other", {{{1, 0}, {-1, 0}}}, {-2, 0}, 1, 0},
        {"same way without triangles", {{{1, 0}, {2, 0}}}, {0, 1}, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Star star;
        std::vector<int> ends;
        for (const auto& d : c.ring) {
            ends.push_back(star.Add(d[0], d[1]));
            ASSERT_NE(star.mesh.FindOrCreateEdge(star.centre, ends.back(), nullptr), nullptr);
        }
        const int target = star.Add(c.towards[0], c.towards[1]);
        CMeshEdge* after = nullptr;
        CMeshEdge* before = nullptr;
        star.mesh.FindRingWedge(star.centre, target, after, before);
        ASSERT_NE(before, nullptr);
        EXPECT_EQ(before->FarNode(star.centre), ends[std::size_t(c.before)]);
        EXPECT_EQ(after->FarNode(star.centre), ends[std::size_t(c.after)]);
    }
    Star lonely;
    // This pointer is not null and is not followed, so finding null afterwards proves that the
    // call wrote both outputs.
    CMeshEdge* after = reinterpret_cast<CMeshEdge*>(1);
    CMeshEdge* before = after;
    lonely.mesh.FindRingWedge(lonely.centre, lonely.Add(1, 1), after, before);
    EXPECT_EQ(after, nullptr);
    EXPECT_EQ(before, nullptr);
}

// Two triangles have six sides and share one, which leaves five edges. The first triangle runs
// along the diagonal from c to a, which fixes its direction and puts that triangle on the left;
// the second runs from a to c and goes on the right.
TEST(Mesh, EdgeMetAgainByItsNeighbourGetsItAsRightElement) {
    QXMesh mesh;
    const int a = mesh.AddNode(0, 0, false, false), b = mesh.AddNode(1, 0, false, false);
    const int c = mesh.AddNode(1, 1, false, false), d = mesh.AddNode(0, 1, false, false);
    CMeshElement* t1 = mesh.CreateTriangleUnqueued(a, b, c, 0);
    CMeshElement* t2 = mesh.CreateTriangleUnqueued(a, c, d, 0);
    EXPECT_EQ(mesh.GetEdgeCount(), 5);
    CMeshEdge* diagonal = mesh.FindEdge(c, a);
    ASSERT_NE(diagonal, nullptr);
    EXPECT_EQ(diagonal, mesh.FindEdge(a, c));
    EXPECT_EQ(diagonal->tail, c);
    EXPECT_EQ(diagonal->left, t1);
    EXPECT_EQ(diagonal->right, t2);
}

// An iterator keeps its own place, so three outer steps with three inner ones give nine pairs.
// After the end it answers false until Restart takes it back to the first edge made.
TEST(Mesh, NeighbourWalksNestAndEndOnNodesWithoutRings) {
    Star star;
    std::vector<int> around;
    for (auto d : {std::array<double, 2>{1, 0}, {0, 1}, {-1, 0}}) {
        around.push_back(star.Add(d[0], d[1]));
        star.mesh.FindOrCreateEdge(star.centre, around.back(), nullptr);
    }
    const int lonely = star.Add(5, 5);
    std::vector<std::pair<int, int>> pairs;
    CMeshNeighbourIterator outer = star.mesh.Neighbours(star.centre);
    int n;
    CMeshEdge* edge = nullptr;
    while (outer.Next(n, &edge)) {
        EXPECT_TRUE(edge->Touches(n));
        // A walk abandoned halfway or nested does not disturb another.
        CMeshNeighbourIterator inner = star.mesh.Neighbours(star.centre);
        int m;
        while (inner.Next(m)) pairs.emplace_back(n, m);
        CMeshNeighbourIterator abandoned = star.mesh.Neighbours(star.centre);
        abandoned.Next(m);
    }
    EXPECT_EQ(pairs.size(), 9u);
    EXPECT_FALSE(outer.Next(n));
    outer.Restart();
    EXPECT_TRUE(outer.Next(n));
    EXPECT_EQ(n, around[0]);
    for (int node : {lonely, -1, 99}) {
        CMeshNeighbourIterator none = star.mesh.Neighbours(node);
        EXPECT_FALSE(none.Next(n));
        EXPECT_FALSE(none.Next(n));
    }
}

// The stored bytes equal those of a plain entity with the same name and extents, so nodes are not
// archived and the loaded mesh has none. The single node at (1, 1) makes all four extents 1.
TEST(Mesh, ArchiveFormIsTheEntityAndTheDrawOrder) {
    QXMesh mesh;
    mesh.set_name("analysis mesh");
    mesh.AddNode(1, 1, false, false);
    std::vector<std::uint8_t> buffer;
    {
        plat::Archive out(plat::Archive::Mode::store, buffer);
        mesh.Serialize(out);
    }
    CEntity plain;
    plain.set_name("analysis mesh");
    plain.set_extents(1, 1, 1, 1);
    std::vector<std::uint8_t> plain_buffer;
    {
        plat::Archive out(plat::Archive::Mode::store, plain_buffer);
        plain.Serialize(out);
    }
    EXPECT_EQ(buffer, plain_buffer);
    QXMesh loaded;
    plat::Archive in(plat::Archive::Mode::load, buffer);
    loaded.Serialize(in);
    EXPECT_EQ(loaded.get_name(), "analysis mesh");
    EXPECT_EQ(loaded.get_draw_order(), kMeshDrawOrder);
    EXPECT_EQ(loaded.GetNodeCount(), 0);
    EXPECT_TRUE(loaded.IsKindOf(&CEntity::class_info));
    EXPECT_NE(plat::ClassInfo::CreateObject("QXMesh"), nullptr);
}

// The base hooks give neutral answers, such as a stage mapping to itself. Calls without a check
// only have to return, even with a null argument. A new mesh is unchanged, yet its material table
// starts stale.
TEST(Mesh, BaseBehaviourOfTheHooks) {
    QXMesh mesh;
    EXPECT_EQ(mesh.MapStage(17), 17);
    EXPECT_FALSE(mesh.HasLiners());
    EXPECT_EQ(mesh.IncreaseElementDensity(0, 1, 1, 0), 0);
    EXPECT_EQ(mesh.GetElementCount(), 0);
    EXPECT_EQ(mesh.IsChanged(), 0);
    EXPECT_TRUE(mesh.IsMaterialTableStale());
    mesh.SetChanged(1);
    EXPECT_EQ(mesh.IsChanged(), 1);
    mesh.CheckCancel();
    mesh.ComputeQualityStatistics(nullptr);
    mesh.ContiguityProgress(1, 2, 1, 1);
    EXPECT_EQ(mesh.GetElementType(), kMeshElementT3);
    EXPECT_EQ(mesh.GetMeshType(), -1);
}

// Get calls answer defaults without creating a list; the Edit calls create it. Code that only
// reads should therefore stay with Get.
TEST(MeshNode, StagedListsCostNothingUntilWritten) {
    QXMesh mesh;
    mesh.AddNode(0, 0, false, false);
    CMeshNode& node = *mesh.GetNode(4);
    EXPECT_EQ(node.GetGroundwaterList(), nullptr);
    EXPECT_FALSE(node.HasStaging());
    EXPECT_EQ(node.GetGroundwater(300).type, kGroundwaterNone);
    EXPECT_EQ(*node.GetStaging().factor2.GetAt(3), 1.0);
    node.EditGroundwater().Set(2, true, CGroundwaterBC{kGroundwaterTotalHead, 4.0, 0, 0});
    node.EditStaging().staged = 1;
    EXPECT_EQ(node.GetGroundwater(1).type, kGroundwaterNone);
    EXPECT_EQ(node.GetGroundwater(2).value, 4.0);
    // A copied node has its own lists.
    CMeshNode copy(node);
    // Overwriting the original after the copy was made would lose the 4.0 below if the two shared
    // a list.
    node.EditGroundwater().SetAll(CGroundwaterBC{});
    EXPECT_EQ(copy.GetGroundwater(2).value, 4.0);
    EXPECT_EQ(copy.GetStaging().staged, 1);
}

// A displacement counts only along a restrained direction: dx of 1 is ignored under kRestraintY,
// while dy of 2 counts. HasPrescribedDisplacement also needs the staged flag.
TEST(MeshNode, DisplacementsByRestraintType) {
    struct Case {
        int type;
        double dx, dy;
        bool non_zero;
    };
    const Case cases[] = {{kRestraintX, 1, 0, true},  {kRestraintY, 1, 0, false}, {kRestraintXY, 1, 0, true},
                          {kRestraintY, 0, 2, true},  {kRestraintFree, 0, 0, false}, {kRestraintXY, 0, 0, false}};
    for (const Case& c : cases) {
        CMeshNode node(0, 0, false, false);
        // The type sits in the low byte. The byte above is filled too, so comparing the whole
        // field with a type would fail.
        node.restraint = std::uint16_t(c.type | (2 << 8));
        node.dx = c.dx;
        node.dy = c.dy;
        EXPECT_EQ(node.HasNonZeroDisplacement(), c.non_zero) << c.type << " " << c.dx << " " << c.dy;
        EXPECT_FALSE(node.HasPrescribedDisplacement());
        node.EditStaging().staged = 1;
        EXPECT_EQ(node.HasPrescribedDisplacement(), c.non_zero);
    }
}

// After SetFrom(10, 0) and Set(20, 5) the stages read 1 up to 9, then 0, with 5 at stage 20 alone
// and 0 again from 21.
TEST(ElementMaterials, RunsAnswerEveryStage) {
    CElementMaterials m;
    EXPECT_EQ(m.Get(0), 1);
    EXPECT_EQ(m.Get(304), 1);
    EXPECT_TRUE(m.IsUniform());
    m.SetFrom(10, 0);
    m.Set(20, 5);
    int all[kStageCount];
    m.CopyTo(all);
    for (int s = 0; s < kStageCount; ++s) {
        const int expected = s < 10 ? 1 : (s == 20 ? 5 : 0);
        ASSERT_EQ(all[s], expected) << s;
        ASSERT_EQ(m.Get(s), expected) << s;
    }
    // Undoing both changes must make the element uniform again, so neighbouring runs of equal
    // material may not count as different. The array copied earlier then restores the pattern.
    m.Set(20, 0);
    m.SetFrom(10, 1);
    EXPECT_TRUE(m.IsUniform());
    m.SetFromArray(all, kStageCount);
    EXPECT_EQ(m.Get(20), 5);
    m.SetAll(3);
    EXPECT_EQ(m.Get(20), 3);
    EXPECT_TRUE(m.IsUniform());
}

}  // namespace
