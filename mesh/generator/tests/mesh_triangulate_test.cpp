#include <cmath>
#include <functional>
#include <new>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "framework/core/progress.h"
#include "mesh/generator/mesh.h"
#include "mesh/generator/tests/mesh_checks.h"
#include "mesh/fixtures/mesh_point_sets.h"

namespace {

using mesh_point_sets::JitteredGrid;
using mesh_point_sets::Tunnel;
using mesh_point_sets::UniformRandom;

// A mesh that inserts in node-index order, and one whose cancel check or
// progress step fails after a number of calls.
class TestMesh : public QXMesh {
public:
    void UseIndexOrder() { SetInsertionOrder(InsertionOrder::kIndex); }
    void CheckCancel() override {
        if (cancel_after >= 0 && ++checks > cancel_after) throw CMeshException(kMeshCancelled);
    }
    void ProgressStep(int a, int b) override {
        QXMesh::ProgressStep(a, b);
        ++steps;
        if (out_of_memory_after >= 0 && steps > out_of_memory_after) throw std::bad_alloc();
    }
    int cancel_after = -1;
    int out_of_memory_after = -1;
    int checks = 0;
    int steps = 0;
};

void Fill(QXMesh& mesh, const std::vector<DPoint>& points) {
    for (const DPoint& p : points) ASSERT_GE(mesh.AddNode(p.x, p.y, false, false), 0);
}

// Triangulates the points and checks what every triangulation must give.
void ExpectSoundTriangulation(QXMesh& mesh, const std::vector<DPoint>& points, int coincident) {
    Fill(mesh, points);
    mesh.PlaceBoundingNodes();
    std::vector<DPoint> before;
    for (int i = 0; i < mesh.GetNodeCount(); ++i) before.push_back({mesh.GetNode(i)->x(), mesh.GetNode(i)->y()});
    mesh.Triangulate(nullptr);
    for (int i = 0; i < mesh.GetNodeCount(); ++i) {
        ASSERT_EQ(mesh.GetNode(i)->x(), before[std::size_t(i)].x) << i;
        ASSERT_EQ(mesh.GetNode(i)->y(), before[std::size_t(i)].y) << i;
    }
    mesh_checks::ExpectConsistent(mesh);
    mesh_checks::ExpectCoversBox(mesh);
    EXPECT_EQ(mesh_checks::CountNonDelaunayEdges(mesh), 0);
    EXPECT_EQ(mesh.GetUnconnectedNodeCount(), coincident);
    for (int i = 0; i < mesh.GetNodeCount(); ++i) {
        const bool left_out =
            std::find(mesh.GetUnconnectedNodes().begin(), mesh.GetUnconnectedNodes().end(), i) !=
            mesh.GetUnconnectedNodes().end();
        ASSERT_EQ(mesh.GetRingEntry(i) == nullptr, left_out) << i;
    }
    EXPECT_EQ(mesh.GetQueueHead(), nullptr);
}

std::vector<DPoint> Scaled(std::vector<DPoint> points, double factor, double offset) {
    for (DPoint& p : points) p = {p.x * factor + offset, p.y * factor + offset};
    return points;
}

std::vector<DPoint> RegularGrid(int side, double spacing, double x0, double y0) {
    std::vector<DPoint> points;
    for (int r = 0; r < side; ++r) {
        for (int c = 0; c < side; ++c) points.push_back({x0 + c * spacing, y0 + r * spacing});
    }
    return points;
}

struct PointSet {
    std::string name;
    std::vector<DPoint> points;
    int coincident;  // nodes that must be left without edges
};

std::vector<PointSet> DegenerateSets() {
    std::vector<PointSet> sets;
    sets.push_back({"one node", {{3, 4}}, 0});
    sets.push_back({"two nodes", {{3, 4}, {5, 4}}, 0});
    sets.push_back({"one node at the origin", {{0, 0}}, 0});
    std::vector<DPoint> line, diagonal, column;
    for (int i = 0; i < 60; ++i) {
        line.push_back({double(i), 0.0});
        diagonal.push_back({1.5 * i, 100.0 + 1.5 * i});
        column.push_back({-7.0, 0.25 * ((i * 37) % 60)});
    }
    sets.push_back({"nodes on a horizontal line", line, 0});
    sets.push_back({"nodes on a diagonal line", diagonal, 0});
    sets.push_back({"nodes on a vertical line out of order", column, 0});
    std::vector<DPoint> copies;
    for (int k = 0; k < 40; ++k) {
        for (DPoint p : {DPoint{1, 1}, DPoint{2, 1}, DPoint{1.5, 3}, DPoint{0, 0}}) copies.push_back(p);
    }
    sets.push_back({"many coincident nodes", copies, 156});
    sets.push_back({"regular grid", RegularGrid(25, 1.0, 0.0, 0.0), 0});
    sets.push_back({"regular grid at real-world coordinates", RegularGrid(20, 2.0, 512000.0, 6100000.0), 0});
    // Midpoints inserted after their grid: every one lies exactly on an edge or a corner's diagonal.
    std::vector<DPoint> midpoints = RegularGrid(12, 1.0, 0.0, 0.0);
    for (int r = 0; r < 11; ++r) {
        for (int c = 0; c < 11; ++c) {
            midpoints.push_back({c + 0.5, double(r)});
            midpoints.push_back({c + 0.5, r + 0.5});
        }
    }
    sets.push_back({"nodes exactly on edges", midpoints, 0});
    sets.push_back({"tiny coordinates", Scaled(UniformRandom(500), 1e-9, 0.0), 0});
    sets.push_back({"huge coordinates", Scaled(UniformRandom(500), 1e5, 0.0), 0});
    sets.push_back({"tiny regular grid", RegularGrid(20, 5e-8, 0.0, 0.0), 0});
    sets.push_back({"huge regular grid", RegularGrid(20, 4e6, 1e7, 1e7), 0});
    return sets;
}

TEST(MeshRandom, LinearCongruentialSequenceFromTheMeshSeed) {
    CMeshRandom random;
    EXPECT_EQ(random.GetState(), 1u);
    random.Seed(CMeshRandom::kMeshSeed);
    const std::uint32_t states[] = {2167486519u, 942051870u, 1289543785u};
    const int draws[] = {305, 14374, 19676};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(random.Uniform(), draws[i] / 32767.0);
        EXPECT_EQ(random.GetState(), states[i]);
    }
    // A new mesh starts from the seed.
    QXMesh mesh;
    EXPECT_EQ(mesh.GetRandom().Uniform(), 305 / 32767.0);
}

// Skipping draws leaves the state the draws would, for counts of every bit
// pattern up past 32 bits (the state's period).
TEST(MeshRandom, SkippingDrawsLeavesTheStateTheDrawsWould) {
    for (const std::uint64_t draws : {0ull, 1ull, 2ull, 3ull, 7ull, 1000ull, 65537ull, (1ull << 20) + 3}) {
        SCOPED_TRACE(draws);
        CMeshRandom drawn, skipped;
        drawn.Seed(CMeshRandom::kMeshSeed);
        skipped.Seed(CMeshRandom::kMeshSeed);
        for (std::uint64_t k = 0; k < draws; ++k) drawn.Uniform();
        skipped.Skip(draws);
        EXPECT_EQ(skipped.GetState(), drawn.GetState());
    }
    // The sequence repeats after 2^32 draws.
    CMeshRandom random;
    random.Seed(77);
    random.Skip(1ull << 32);
    EXPECT_EQ(random.GetState(), 77u);
}

TEST(MeshTriangulate, CircumDiameterSquared) {
    QXMesh mesh;
    const int a = mesh.AddNode(0, 0, false, false), b = mesh.AddNode(1, 0, false, false);
    const int c = mesh.AddNode(0, 1, false, false), d = mesh.AddNode(2, 0, false, false);
    EXPECT_EQ(mesh.CircumDiameterSquared(a, b, c), 2.0);
    EXPECT_EQ(mesh.CircumDiameterSquared(b, c, a), 2.0);
    EXPECT_EQ(mesh.CircumDiameterSquared(a, c, b), -1.0);
    EXPECT_EQ(mesh.CircumDiameterSquared(a, b, d), -1.0);
}

TEST(MeshTriangulate, BoundingNodesLieTwoAndAHalfExtentsOut) {
    QXMesh mesh;
    mesh.AddNode(2, 1, false, false);
    mesh.PlaceBoundingNodes();
    EXPECT_NE(mesh.GetNode(0)->x(), -1e10) << "a single node still gets a box around it";
    mesh.AddNode(12, 5, false, false);
    mesh.AddNode(5, 3, false, false);
    mesh.PlaceBoundingNodes();
    const double expected[4][2] = {{-23, -9}, {37, -9}, {37, 15}, {-23, 15}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(mesh.GetNode(i)->x(), expected[i][0]);
        EXPECT_EQ(mesh.GetNode(i)->y(), expected[i][1]);
    }
    QXMesh only_bounding;
    only_bounding.AddNode(1, 1, false, false);
    only_bounding.ClearMesh();
    only_bounding.PlaceBoundingNodes();
    EXPECT_EQ(only_bounding.GetNodeCount(), 0);
}

// One distance tolerance per triangulation: 1e-9 of the larger side of the
// nodes' box, no more than 1e-9 of their largest coordinate and no less than
// the spacing of doubles there.
TEST(MeshTriangulate, DistanceToleranceComesFromTheModelsSize) {
    struct Case {
        const char* name;
        double x, y, w, h, tolerance;
    };
    const Case cases[] = {
        {"100 x 60 at the origin", 0, 0, 100, 60, 1e-7},
        {"100 x 60 far out", 4.2e5, 6.1e6, 100, 60, 1e-7},
        {"100 x 60 far out on the other side", -5e5, 5e5, 100, 60, 1e-7},
        {"100 x 60 round the origin", -50, -30, 100, 60, 5e-8},
        {"a millimetre wide", 0, 0, 1e-3, 5e-4, 1e-12},
        {"a micrometre wide far out", 4.2e5, 6.1e6, 1e-6, 1e-6, std::nextafter(6.1e6 + 1e-6, 1e7) - (6.1e6 + 1e-6)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QXMesh mesh;
        Fill(mesh, {{c.x, c.y}, {c.x + c.w, c.y}, {c.x + c.w, c.y + c.h}, {c.x, c.y + c.h},
                    {c.x + 0.3 * c.w, c.y + 0.6 * c.h}});
        mesh.PlaceBoundingNodes();
        mesh.Triangulate(nullptr);
        EXPECT_DOUBLE_EQ(mesh.GetDistanceTolerance(), c.tolerance);
        EXPECT_EQ(mesh.GetUnconnectedNodeCount(), 0);
        EXPECT_EQ(mesh.GetTriangleCount(), 2 * 9 - 4 - 2);
    }
}

// Points a few millimetres apart triangulate alike wherever the model
// sits: no node merges with a neighbour, no small triangle counts as flat,
// and the triangles are those of the same points at the origin.
TEST(MeshTriangulate, FinePointSetsGiveTheSameTrianglesFarFromTheOrigin) {
    const std::vector<std::pair<const char*, std::vector<DPoint>>> sets = {
        {"uniform random, 4.6 mm apart", Scaled(UniformRandom(3000), 2.5e-4, 0.0)},
        {"jittered grid, 3 mm apart", Scaled(JitteredGrid(2500), 3e-3, 0.0)},
    };
    for (const auto& [name, points] : sets) {
        QXMesh at_origin;
        ExpectSoundTriangulation(at_origin, points, 0);
        const auto triangles = mesh_checks::TriangleSet(at_origin);
        for (const DPoint shift : {DPoint{4.2e5, 6.1e6}, DPoint{-5e5, 5e5}}) {
            SCOPED_TRACE(std::string(name) + " at " + std::to_string(shift.x) + ", " + std::to_string(shift.y));
            std::vector<DPoint> moved = points;
            for (DPoint& p : moved) p = {p.x + shift.x, p.y + shift.y};
            QXMesh far;
            ExpectSoundTriangulation(far, moved, 0);
            EXPECT_EQ(mesh_checks::TriangleSet(far), triangles);
        }
    }
}

// Finding the triangle that holds a node takes a few steps from the last
// one inserted, also where nodes lie on or close to the sides of triangles:
// no search of the whole mesh, wherever the model sits.
TEST(MeshTriangulate, PointLocationStaysShortFarFromTheOrigin) {
    // The tunnel model at a tenth of its size: 10 x 6 with points 4 cm apart.
    const std::vector<DPoint> tunnel = Scaled(mesh_point_sets::Tunnel(20000), 0.1, 0.0);
    for (const DPoint shift : {DPoint{0, 0}, DPoint{4.2e5, 6.1e6}, DPoint{-5e5, 5e5}}) {
        SCOPED_TRACE(std::to_string(shift.x) + ", " + std::to_string(shift.y));
        std::vector<DPoint> moved = tunnel;
        for (DPoint& p : moved) p = {p.x + shift.x, p.y + shift.y};
        QXMesh mesh;
        ExpectSoundTriangulation(mesh, moved, 0);
        const double per_node = double(mesh.GetLocationSteps()) / double(moved.size());
        EXPECT_LT(per_node, 6.0);
    }
}

TEST(MeshTriangulate, NodeExactlyOnAnEdgeSplitsBothTriangles) {
    QXMesh mesh;
    for (auto p : {DPoint{0, 0}, DPoint{1, 0}, DPoint{1, 1}, DPoint{0, 1}, DPoint{0.5, 0.5}}) {
        mesh.AddNode(p.x, p.y, false, false);
    }
    mesh.CreateTriangleUnqueued(4, 5, 6, 0);
    mesh.CreateTriangleUnqueued(4, 6, 7, 0);
    EXPECT_EQ(mesh.InsertNode(8), 1);
    EXPECT_EQ(mesh.GetTriangleCount(), 4);
    EXPECT_EQ(mesh.FindEdge(4, 6), nullptr);
    for (const CMeshElement* t : mesh_checks::Elements(mesh)) {
        EXPECT_NE(std::find(t->corners.begin(), t->corners.end(), 8), t->corners.end());
    }
    mesh_checks::ExpectConsistent(mesh);
    // The node of the same place again is not inserted.
    const int again = mesh.AddNode(0.5, 0.5, false, false);
    EXPECT_EQ(mesh.InsertNode(again), 0);
    EXPECT_EQ(mesh.GetTriangleCount(), 4);
}

TEST(MeshTriangulate, UnitSquareGivesTwoTrianglesInside) {
    QXMesh mesh;
    ExpectSoundTriangulation(mesh, {{0, 0}, {1, 0}, {1, 1}, {0, 1}}, 0);
    const bool first = mesh.FindEdge(4, 6) != nullptr, second = mesh.FindEdge(5, 7) != nullptr;
    EXPECT_NE(first, second) << "exactly one diagonal";
    for (int i = 4; i < 8; ++i) EXPECT_NE(mesh.FindEdge(i, 4 + (i - 3) % 4), nullptr);
}

TEST(MeshTriangulate, NodeGivenTwiceIsInsertedOnce) {
    QXMesh mesh;
    ExpectSoundTriangulation(mesh, {{0, 0}, {4, 0}, {2, 3}, {4, 0}, {1, 1}}, 1);
    EXPECT_EQ(mesh.GetUnconnectedNodes(), std::vector<int>{7});
}

TEST(MeshTriangulate, InvariantsOnRandomPointSets) {
    for (unsigned seed : {1u, 2u, 3u}) {
        SCOPED_TRACE(seed);
        QXMesh random_mesh;
        ExpectSoundTriangulation(random_mesh, UniformRandom(3000, seed), 0);
        QXMesh grid_mesh;
        ExpectSoundTriangulation(grid_mesh, JitteredGrid(2500, seed), 0);
    }
    QXMesh tunnel;
    ExpectSoundTriangulation(tunnel, Tunnel(6000), 0);
}

TEST(MeshTriangulate, InvariantsOnDegeneratePointSets) {
    for (const PointSet& set : DegenerateSets()) {
        SCOPED_TRACE(set.name);
        QXMesh mesh;
        ExpectSoundTriangulation(mesh, set.points, set.coincident);
    }
}

TEST(MeshTriangulate, FreshMeshesGiveTheSameTriangulation) {
    const std::vector<DPoint> points = Tunnel(3000);
    QXMesh a, b;
    for (QXMesh* m : {&a, &b}) {
        Fill(*m, points);
        m->PlaceBoundingNodes();
        m->Triangulate(nullptr);
    }
    EXPECT_EQ(mesh_checks::TriangleList(a), mesh_checks::TriangleList(b));
    for (int n = 0; n < a.GetNodeCount(); ++n) {
        std::vector<int> ra, rb;
        int m;
        for (CMeshNeighbourIterator it = a.Neighbours(n); it.Next(m);) ra.push_back(m);
        for (CMeshNeighbourIterator it = b.Neighbours(n); it.Next(m);) rb.push_back(m);
        ASSERT_EQ(ra, rb) << n;
    }
}

TEST(MeshTriangulate, SecondTriangulationContinuesTheRandomSequence) {
    const std::vector<DPoint> points = UniformRandom(200);
    QXMesh mesh;
    Fill(mesh, points);
    mesh.PlaceBoundingNodes();
    CMeshRandom reference;
    reference.Seed(CMeshRandom::kMeshSeed);
    mesh.Triangulate(nullptr);
    for (int i = 0; i < 2 * mesh.GetNodeCount(); ++i) reference.Uniform();
    EXPECT_EQ(mesh.GetRandom().GetState(), reference.GetState());
    const auto first = mesh_checks::TriangleSet(mesh);
    mesh.Triangulate(nullptr);
    for (int i = 0; i < 2 * mesh.GetNodeCount(); ++i) reference.Uniform();
    EXPECT_EQ(mesh.GetRandom().GetState(), reference.GetState());
    // Other jitter, the same Delaunay triangulation of points in general position.
    EXPECT_EQ(mesh_checks::TriangleSet(mesh), first);
    mesh_checks::ExpectConsistent(mesh);
}

// Inserting in spatial order is only a faster road to the same triangles.
TEST(MeshTriangulate, SpatialOrderGivesTheTrianglesOfIndexOrder) {
    std::vector<PointSet> sets = DegenerateSets();
    sets.push_back({"uniform random", UniformRandom(4000), 0});
    sets.push_back({"jittered grid", JitteredGrid(4000), 0});
    sets.push_back({"tunnel", Tunnel(5000), 0});
    for (const PointSet& set : sets) {
        SCOPED_TRACE(set.name);
        QXMesh spatial;
        TestMesh by_index;
        by_index.UseIndexOrder();
        for (QXMesh* m : {static_cast<QXMesh*>(&spatial), static_cast<QXMesh*>(&by_index)}) {
            Fill(*m, set.points);
            m->PlaceBoundingNodes();
            m->Triangulate(nullptr);
        }
        EXPECT_EQ(mesh_checks::TriangleSet(spatial), mesh_checks::TriangleSet(by_index));
        EXPECT_EQ(spatial.GetUnconnectedNodes(), by_index.GetUnconnectedNodes());
    }
}

TEST(MeshTriangulate, CancelLeavesAMeshThatCanBeTriangulatedAgain) {
    const std::vector<DPoint> points = JitteredGrid(900);
    TestMesh mesh;
    Fill(mesh, points);
    mesh.PlaceBoundingNodes();
    mesh.cancel_after = 10;
    GKT_ProgressStep root = GKT_ProgressStep::construct_detached();
    GKT_ProgressStep step(&root, 50.0);
    try {
        mesh.Triangulate(&step);
        FAIL() << "no cancel";
    } catch (const CMeshException& e) {
        EXPECT_EQ(e.GetCode(), kMeshCancelled);
    }
    for (std::size_t i = 0; i < points.size(); ++i) {
        ASSERT_EQ(mesh.GetNode(int(i) + 4)->x(), points[i].x);
        ASSERT_EQ(mesh.GetNode(int(i) + 4)->y(), points[i].y);
    }
    mesh_checks::ExpectConsistent(mesh);
    mesh.cancel_after = -1;
    mesh.ClearElements();
    mesh.Triangulate(&step);
    mesh_checks::ExpectConsistent(mesh);
    mesh_checks::ExpectCoversBox(mesh);
    EXPECT_EQ(mesh.GetUnconnectedNodeCount(), 0);
    // Cleared and built again from nothing.
    mesh.ClearMesh();
    Fill(mesh, points);
    mesh.PlaceBoundingNodes();
    mesh.Triangulate(nullptr);
    mesh_checks::ExpectCoversBox(mesh);
}

// A triangulation cancelled while the nodes are numbered by insertion must
// leave nothing of that numbering behind: the next one gives the mesh that
// a mesh never cancelled gives, at the origin and far out alike.
TEST(MeshTriangulate, ATriangulationAfterACancelIsThatOfAFreshMesh) {
    struct Case {
        int cancel_after;
        double dx, dy;
    };
    const Case cases[] = {{0, 0.0, 0.0}, {4, 0.0, 0.0}, {30, 0.0, 0.0}, {4, 500000.0, 4500000.0},
                          {30, 500000.0, 4500000.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "cancel after " << c.cancel_after << " at " << c.dx);
        std::vector<DPoint> points = UniformRandom(1500);
        for (DPoint& p : points) p = {p.x + c.dx, p.y + c.dy};
        TestMesh fresh;
        Fill(fresh, points);
        fresh.PlaceBoundingNodes();
        fresh.Triangulate(nullptr);

        TestMesh mesh;
        Fill(mesh, points);
        mesh.PlaceBoundingNodes();
        mesh.cancel_after = c.cancel_after;
        GKT_ProgressStep root = GKT_ProgressStep::construct_detached();
        GKT_ProgressStep step(&root, 50.0);
        EXPECT_THROW(mesh.Triangulate(&step), CMeshException);
        mesh.cancel_after = -1;
        mesh.ClearElements();
        mesh.Triangulate(nullptr);
        mesh_checks::ExpectConsistent(mesh);
        EXPECT_EQ(mesh.GetUnconnectedNodeCount(), 0);
        EXPECT_EQ(mesh_checks::TriangleList(mesh), mesh_checks::TriangleList(fresh));
        for (int i = 0; i < mesh.GetNodeCount(); ++i) {
            ASSERT_EQ(mesh.GetNode(i)->x(), fresh.GetNode(i)->x()) << i;
            ASSERT_EQ(mesh.GetNode(i)->y(), fresh.GetNode(i)->y()) << i;
        }
    }
}

TEST(MeshTriangulate, FailedAllocationBecomesCodeZero) {
    TestMesh mesh;
    Fill(mesh, UniformRandom(300));
    mesh.PlaceBoundingNodes();
    mesh.out_of_memory_after = 3;
    try {
        mesh.Triangulate(nullptr);
        FAIL() << "no failure";
    } catch (const CMeshException& e) {
        EXPECT_EQ(e.GetCode(), kMeshAllocationFailure);
    }
    mesh_checks::ExpectConsistent(mesh);
}

TEST(MeshTriangulate, ProgressAdvancesEveryTwentyNodes) {
    struct Sink : CStatusSink {
        void set_status_text(const std::string& text) override { texts.push_back(text); }
        void begin_busy() override {}
        void end_busy() override {}
        std::vector<std::string> texts;
    } sink;
    TestMesh mesh;
    Fill(mesh, UniformRandom(96));  // 100 nodes with the bounding nodes
    mesh.PlaceBoundingNodes();
    mesh.SetStatusBar(&sink);
    mesh.ProgressText("Generating Mesh");
    GKT_ProgressStep root = GKT_ProgressStep::construct_detached();
    GKT_ProgressStep step(&root, 50.0);
    mesh.Triangulate(&step);
    // 0.2, 0.3, one per twenty nodes, 0.7 and 0.8.
    EXPECT_EQ(mesh.steps, 2 + 5 + 2);
    EXPECT_EQ(step.fraction(), 0.8);
    EXPECT_EQ(sink.texts.back(), "Generating Mesh.........");
    // Without a step only the node steps advance.
    mesh.steps = 0;
    mesh.Triangulate(nullptr);
    EXPECT_EQ(mesh.steps, 5);
}

TEST(MeshTriangulate, EmptyMeshesTriangulateToNothing) {
    QXMesh empty;
    empty.Triangulate(nullptr);
    EXPECT_EQ(empty.GetTriangleCount(), 0);
    QXMesh cleared;
    cleared.AddNode(1, 1, false, false);
    cleared.ClearMesh();
    cleared.Triangulate(nullptr);
    EXPECT_EQ(cleared.GetTriangleCount(), 0);
}

}  // namespace
