#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "framework/core/file_section.h"
#include "mesh/generator/mesh.h"
#include "mesh/generator/mesh_options.h"
#include "mesh/generator/tests/joint_fixtures.h"
#include "mesh/generator/tests/mesh_checks.h"
#include "mesh/generator/tests/shape_checks.h"

namespace {

using shape_checks::Faces;
using shape_checks::NodeAt;
using shape_checks::Opening;

// The element array's centres (the mean of all an element's nodes).
std::vector<DPoint> Centres(QXMesh& mesh) {
    std::vector<DPoint> out;
    const int entries = mesh.BuildElementArray();
    for (int entry = 0; entry < entries; ++entry) {
        int material = 0;
        int nodes[8];
        const int count = mesh.GetElementNodesRaw(entry, 0, material, nodes);
        double x = 0.0, y = 0.0;
        for (int k = 0; k < count; ++k) {
            x += mesh.GetNode(nodes[k])->x() / count;
            y += mesh.GetNode(nodes[k])->y() / count;
        }
        out.push_back({x, y});
    }
    mesh.FreeElementArray();
    return out;
}

int CountIn(const std::vector<DPoint>& points, double left, double top, double right, double bottom) {
    return int(std::count_if(points.begin(), points.end(), [&](const DPoint& p) {
        return p.x >= left && p.x <= right && p.y >= bottom && p.y <= top;
    }));
}

TEST(Refinement, AWindowWithoutAnElementCentreChangesNothing) {
    QXMesh mesh;
    ASSERT_TRUE(shape_checks::MeshSquare(mesh, 0, false, false));
    const auto nodes = shape_checks::SortedPositions(mesh, false);
    const auto triangles = mesh_checks::TriangleSet(mesh);
    // Outside the mesh, on a boundary corner, and empty (left above right).
    for (const auto& w : std::vector<std::array<double, 4>>{{20, 30, 30, 20}, {0, 0, 0, 0}, {6, 4, 4, 6}}) {
        EXPECT_EQ(mesh.IncreaseElementDensity(w[0], w[1], w[2], w[3]), 0);
        EXPECT_EQ(shape_checks::SortedPositions(mesh, false), nodes);
        EXPECT_EQ(mesh_checks::TriangleSet(mesh), triangles) << "no regeneration";
        EXPECT_EQ(mesh.GetSnapshotNodeCount(), 0);
    }
}

TEST(Refinement, EveryElementWhoseCentreIsInTheWindowGetsANode) {
    for (const int quadrilateral : {0, 1}) {
        for (const bool midside : {false, true}) {
            SCOPED_TRACE(quadrilateral * 2 + midside);
            QXMesh mesh;
            ASSERT_TRUE(shape_checks::MeshSquare(mesh, quadrilateral, midside, true));
            const int type = mesh.GetElementType();
            const std::vector<DPoint> centres = Centres(mesh);
            const int inside = CountIn(centres, 1, 9, 3, 1);
            ASSERT_GT(inside, 4);
            int corners_before = 0;
            for (int i = 0; i < mesh.GetNodeCount(); ++i) corners_before += mesh.GetNode(i)->midside ? 0 : 1;
            EXPECT_EQ(mesh.IncreaseElementDensity(1, 9, 3, 1), 0);
            EXPECT_EQ(mesh.GetElementType(), type);
            if (quadrilateral == 0) {
                // Triangles keep every node and gain one per element in the window.
                int corners_after = 0;
                for (int i = 0; i < mesh.GetNodeCount(); ++i) corners_after += mesh.GetNode(i)->midside ? 0 : 1;
                EXPECT_EQ(corners_after, corners_before + inside);
                // (The regeneration smooths them with the other interior nodes.)
            }
            // The mesh is finer in the window than outside it.
            const std::vector<DPoint> after = Centres(mesh);
            EXPECT_GT(CountIn(after, 1, 9, 3, 1), inside);
            EXPECT_EQ(mesh.GetSnapshotNodeCount(), 0);
            mesh_checks::ExpectConsistent(mesh);
        }
    }
}

TEST(Refinement, AWindowOverTheWholeMesh) {
    QXMesh mesh;
    ASSERT_TRUE(shape_checks::MeshSquare(mesh, 0, false, false));
    const int nodes = mesh.GetNodeCount();
    const int elements = mesh.GetElementCount();
    EXPECT_EQ(mesh.IncreaseElementDensity(-100, 100, 100, -100), 0);
    EXPECT_EQ(mesh.GetNodeCount(), nodes + elements);
    mesh_checks::ExpectConsistent(mesh);
}

// A 10 x 10 square meshed with a generated region over its lower half
// (corners (0,0), (10,0), (10,5), (0,5), along an internal line at y = 5).
struct HalfMapped {
    QXMesh mesh;
    explicit HalfMapped(int quadrilateral) {
        std::vector<DPoint> line;
        for (int k = 0; k <= 10; ++k) line.push_back({double(k), 5});
        mesh.SetExternalBoundaryPoints(mesh_checks::SquareOutline(), false);
        mesh.AddInternalBoundaryPoints(line, kLineKindMaterial);
        EXPECT_TRUE(mesh.GenerateMesh(kMeshTypeGraded, quadrilateral, 1.0, false));
        int s1 = 0, s2 = 0;
        EXPECT_EQ(mesh.AddMappedRegion(s1, s2, NodeAt(mesh, 0, 0), NodeAt(mesh, 10, 0), NodeAt(mesh, 10, 5),
                                       NodeAt(mesh, 0, 5), false),
                  kMappedRegionDefined);
        EXPECT_TRUE(mesh.GenerateMappedMesh(1, s1, s2, true));
    }
};

int UnitSquares(const QXMesh& mesh) {
    int count = 0;
    for (const shape_checks::Face& f : Faces(mesh)) {
        if (f.quad() && std::fabs(shape_checks::SignedArea(mesh, f.nodes) - 1.0) < 1e-12) ++count;
    }
    return count;
}

TEST(Refinement, AWindowOverAGeneratedRegionRemovesIt) {
    HalfMapped m(1);
    ASSERT_EQ(m.mesh.GetMappedRegionCount(), 1);
    EXPECT_EQ(m.mesh.IncreaseElementDensity(3.2, 2.8, 3.8, 2.2), 0);
    EXPECT_EQ(m.mesh.GetMappedRegionCount(), 0);
    // The lower half is no longer the 10 x 5 grid of unit squares.
    EXPECT_LT(UnitSquares(m.mesh), 50);
    mesh_checks::ExpectConsistent(m.mesh);

    // A window above the line leaves the region.
    HalfMapped kept(1);
    EXPECT_EQ(kept.mesh.IncreaseElementDensity(3, 8, 4, 7), 0);
    EXPECT_EQ(kept.mesh.GetMappedRegionCount(), 1);
    EXPECT_GE(UnitSquares(kept.mesh), 50);
}

TEST(Refinement, AfterARegenerationWithRegionsBoundaryNodesComeFirst) {
    for (const int type : {kMeshElementT3, kMeshElementQ4, kMeshElementT6, kMeshElementQ8}) {
        SCOPED_TRACE(type);
        HalfMapped m(0);
        ASSERT_TRUE(m.mesh.RegenerateForElementType(type));
        EXPECT_EQ(m.mesh.GetSnapshotNodeCount() > 0, true) << "the copy stays until its next user";
        // Midside nodes come last of all and are boundary nodes only on a boundary.
        bool others = false;
        for (int i = 4; i < m.mesh.GetNodeCount(); ++i) {
            if (m.mesh.GetNode(i)->midside) break;
            if (!m.mesh.IsBoundaryNode(i)) others = true;
            EXPECT_FALSE(others && m.mesh.IsBoundaryNode(i)) << i;
        }
        EXPECT_EQ(m.mesh.GetInternalBoundaryCount(), 1) << "no region boundary left behind";
        mesh_checks::ExpectConsistent(m.mesh);
    }
}

TEST(Refinement, RegionNodesGoInOnePass) {
    HalfMapped m(0);
    // The region's elements go first, then the free nodes inside it.
    m.mesh.RemoveElementsInMappedRegion(0);
    const int nodes = m.mesh.GetNodeCount();
    m.mesh.RemoveNodesInMappedRegion(0, true);
    EXPECT_EQ(m.mesh.GetNodeCount(), nodes - 9 * 4);
    for (int i = 4; i < m.mesh.GetNodeCount(); ++i) {
        const CMeshNode* n = m.mesh.GetNode(i);
        EXPECT_FALSE(!m.mesh.IsBoundaryNode(i) && n->x() > 0 && n->x() < 10 && n->y() > 0 && n->y() < 5);
    }
    mesh_checks::ExpectConsistent(m.mesh);
    // The region's corners and sides follow the new numbers.
    const CMappedRegion* region = m.mesh.GetMappedRegion(0);
    EXPECT_EQ(m.mesh.GetNode(region->corner_nodes[2])->x(), 10.0);
    EXPECT_EQ(m.mesh.GetNode(region->corner_nodes[2])->y(), 5.0);
    for (const int n : region->side_nodes[2]) EXPECT_EQ(m.mesh.GetNode(n)->y(), 5.0);
}

// A generated region of the given corner points, its node fields 4 to 7.
std::string RegionText(int count, const std::string& corners) {
    return "1\n" + std::to_string(count) + "\n" + corners + "0\n0\n0\n0\n0\n0\n0\n0\n4 5 6 7 5 0 -1\n0 0 0 0\n";
}

TEST(Refinement, ARegionIsTestedWithoutARepeatedLastCorner) {
    QXMesh mesh;
    mesh.SetExternalBoundaryPoints({{0, 0}, {2, 0}, {2, 2}, {0, 2}}, false);
    auto read = [&](int count, const std::string& corners) {
        GKT_TextFile file;
        file.open_text(RegionText(count, corners));
        std::string error;
        EXPECT_TRUE(mesh.ReadMappedRegions(file, error)) << error;
    };
    // Four corners and the first again.
    read(5, "0 0\n2 0\n2 2\n0 2\n0 0\n");
    ASSERT_EQ(mesh.GetMappedRegionCount(), 1);
    mesh.RemoveMappedRegionsAtPoint(3, 1);
    EXPECT_EQ(mesh.GetMappedRegionCount(), 1);
    mesh.RemoveMappedRegionsAtPoint(1, 1);
    EXPECT_EQ(mesh.GetMappedRegionCount(), 0);
    // Three corners and the first again: a triangle.
    read(4, "0 0\n2 0\n0 2\n0 0\n");
    mesh.RemoveMappedRegionsAtPoint(1.5, 1.5);
    EXPECT_EQ(mesh.GetMappedRegionCount(), 1);
    mesh.RemoveMappedRegionsAtPoint(0.5, 0.5);
    EXPECT_EQ(mesh.GetMappedRegionCount(), 0);
    // Two corners left stop the scan: nothing is removed, not even a region
    // that holds the point.
    GKT_TextFile file;
    file.open_text(
        "2\n4\n0 0\n2 0\n2 2\n0 2\n0\n0\n0\n0\n0\n0\n0\n0\n4 5 6 7 5 0 -1\n0 0 0 0\n"
        "3\n0 0\n2 0\n0 0\n0\n0\n0\n0\n0\n0\n0\n0\n4 5 6 7 5 0 -1\n0 0 0 0\n");
    std::string error;
    ASSERT_TRUE(mesh.ReadMappedRegions(file, error)) << error;
    ASSERT_EQ(mesh.GetMappedRegionCount(), 2);
    mesh.RemoveMappedRegionsAtPoint(1, 1);
    EXPECT_EQ(mesh.GetMappedRegionCount(), 2);
}

}  // namespace
