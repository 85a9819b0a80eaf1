#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <random>
#include <vector>

#include "framework/core/polygon.h"
#include "mesh/generator/mesh.h"
#include "mesh/model/centroid_index.h"
#include "mesh/model/fe_mesh.h"
#include "mesh/model/material_mesh.h"

namespace {

double Unit(std::mt19937& random) { return double(random()) / 4294967296.0; }

// Random nodes in a 100 x 100 box from the corner, half of them on a grid of
// spacing 10 so that points fall on shared edges, triangulated.
void RandomMesh(QXMesh& mesh, DPoint corner, unsigned seed, int count) {
    std::mt19937 random(seed);
    for (int i = 0; i < count; ++i) {
        if (i % 2 == 0) {
            mesh.AddNode(corner.x + 10.0 * double(random() % 11), corner.y + 10.0 * double(random() % 11), false, false);
        } else {
            mesh.AddNode(corner.x + 100.0 * Unit(random), corner.y + 100.0 * Unit(random), false, false);
        }
    }
    mesh.PlaceBoundingNodes();
    mesh.Triangulate(nullptr);
}

// Points anywhere, on edges, at corners and at centroids of the mesh's elements.
std::vector<DPoint> QueryPoints(const QXMesh& mesh, DPoint corner, unsigned seed) {
    std::mt19937 random(seed);
    std::vector<DPoint> points;
    for (int i = 0; i < 300; ++i) points.push_back({corner.x - 20 + 140 * Unit(random), corner.y - 20 + 140 * Unit(random)});
    const CMeshElement* const head = mesh.GetFirstElement();
    const CMeshElement* e = head;
    int k = 0;
    do {
        const CMeshNode* a = mesh.GetNode(e->corners[0]);
        const CMeshNode* b = mesh.GetNode(e->corners[1]);
        const CMeshNode* c = mesh.GetNode(e->corners[2]);
        if (k++ % 3 == 0) {
            points.push_back({(a->x() + b->x()) / 2, (a->y() + b->y()) / 2});
            points.push_back({a->x(), a->y()});
            points.push_back({(a->x() + b->x() + c->x()) / 3, (a->y() + b->y() + c->y()) / 3});
        }
        e = e->next;
    } while (e != head);
    for (int i = 0; i <= 10; ++i) points.push_back({corner.x + 10.0 * i, corner.y + 5.0});
    // Beyond the bounding nodes.
    points.push_back({corner.x + 1e6, corner.y + 50.0});
    points.push_back({corner.x + 50.0, corner.y - 1e6});
    return points;
}

TEST(CentroidIndex, FindsTheSameSourceElementAsTheScanFromEveryStart) {
    for (const DPoint corner : {DPoint{0, 0}, DPoint{500000.0, 4500000.0}}) {
        for (const unsigned seed : {1u, 2u, 3u}) {
            SCOPED_TRACE(std::to_string(corner.x) + " seed " + std::to_string(seed));
            QXMesh source;
            RandomMesh(source, corner, seed, 400);
            const int count = source.BuildElementArray();
            ASSERT_GT(count, 300);
            const CCentroidIndex indexed(source, CTriangleSearch::kIndexed);
            const CCentroidIndex scanned(source, CTriangleSearch::kEveryTriangle);
            std::mt19937 random(seed);
            int on_edge = 0, outside = 0;
            for (const DPoint& p : QueryPoints(source, corner, seed)) {
                const int start = int(random() % unsigned(count));
                const int found = scanned.Find(p, start);
                EXPECT_EQ(indexed.Find(p, start), found) << p.x << "," << p.y << " from " << start;
                EXPECT_EQ(indexed.Find(p, 0), scanned.Find(p, 0)) << p.x << "," << p.y;
                on_edge += found >= 0 && scanned.Find(p, (found + 1) % count) != found;
                outside += found < 0;
            }
            // The cases that matter were met: points held by two elements,
            // points held by none.
            EXPECT_GT(on_edge, 50);
            EXPECT_GT(outside, 0);
        }
    }
}

TEST(CentroidIndex, TheCopyByCentroidGivesEveryElementWhatTheScanGives) {
    const DPoint corner{500000.0, 4500000.0};
    CFEMesh source;
    RandomMesh(source, corner, 6, 300);
    std::mt19937 random(6);
    for (int e = 0; e < source.GetElementCount(); ++e) {
        source.SetTriangleMaterialFromStage(e, 1 + int(random() % 40), 0);
        source.SetTriangleMaterialFromStage(e, int(random() % 41), 1 + int(random() % 300));
    }
    CFEMesh indexed, scanned;
    RandomMesh(indexed, {corner.x + 5, corner.y + 5}, 7, 500);
    RandomMesh(scanned, {corner.x + 5, corner.y + 5}, 7, 500);
    indexed.CopyMaterialsFrom(&source, CTriangleSearch::kIndexed);
    scanned.CopyMaterialsFrom(&source, CTriangleSearch::kEveryTriangle);
    std::vector<CElementTriangle> a, b;
    indexed.GetElementTriangles(a, kStageCount);
    scanned.GetElementTriangles(b, kStageCount);
    ASSERT_EQ(a.size(), b.size());
    int changed = 0;
    for (std::size_t k = 0; k < a.size(); ++k) {
        EXPECT_EQ(a[k].materials, b[k].materials) << k;
        changed += a[k].materials[0] != 1;
    }
    EXPECT_GT(changed, 100);
}

TEST(CentroidIndex, FindsTheSameTriangleOfAnArrayAsTheScan) {
    for (const unsigned seed : {4u, 5u}) {
        const DPoint corner{500000.0, 4500000.0};
        QXMesh first, second;
        RandomMesh(first, corner, seed, 200);
        RandomMesh(second, {corner.x + 30, corner.y + 30}, seed + 10, 200);
        // Two meshes over each other, some triangles without materials.
        std::vector<CElementTriangle> triangles, more;
        first.GetElementTriangles(triangles, 3);
        second.GetElementTriangles(more, 3);
        triangles.insert(triangles.end(), more.begin(), more.end());
        for (std::size_t k = 0; k < triangles.size(); k += 7) triangles[k].materials.clear();
        const CTriangleArrayIndex indexed(triangles, CTriangleSearch::kIndexed);
        const CTriangleArrayIndex scanned(triangles, CTriangleSearch::kEveryTriangle);
        int found = 0;
        for (const DPoint& p : QueryPoints(second, corner, seed)) {
            EXPECT_EQ(indexed.Find(p), scanned.Find(p)) << p.x << "," << p.y;
            found += scanned.Find(p) >= 0;
        }
        EXPECT_GT(found, 100);
        // The first points went to the scan, the later ones to the grid.
        EXPECT_TRUE(indexed.IsGridBuilt());

        // The whole transfer, indexed or by the scan.
        CMaterialMesh a, b;
        RandomMesh(a, {corner.x + 10, corner.y + 10}, seed + 20, 150);
        RandomMesh(b, {corner.x + 10, corner.y + 10}, seed + 20, 150);
        a.CopyMaterialsFromTriangles(triangles, CTriangleSearch::kIndexed);
        b.CopyMaterialsFromTriangles(triangles, CTriangleSearch::kEveryTriangle);
        std::vector<CElementTriangle> ta, tb;
        a.GetElementTriangles(ta, kStageCount);
        b.GetElementTriangles(tb, kStageCount);
        ASSERT_EQ(ta.size(), tb.size());
        for (std::size_t k = 0; k < ta.size(); ++k) EXPECT_EQ(ta[k].materials, tb[k].materials) << k;
    }
}

// A graded mesh at its worst: thousands of tiny triangles in a unit square
// and a ring of far nodes, so that a few hundred triangles reach across
// almost the whole box. The grid stays within its entries per triangle
// (a grid of one triangle per cell would list each long one in thousands of
// cells), and every triangle that holds a point is among its candidates.
TEST(CentroidIndex, AGradedMeshKeepsTheGridSmallAndFindsWhatTheScanFinds) {
    for (const DPoint corner : {DPoint{0, 0}, DPoint{500000.0, 4500000.0}}) {
        SCOPED_TRACE(corner.x);
        QXMesh mesh;
        std::mt19937 random(11);
        for (int i = 0; i < 3000; ++i) mesh.AddNode(corner.x + Unit(random), corner.y + Unit(random), false, false);
        for (int i = 0; i < 200; ++i) {
            const double a = 6.283185307179586 * i / 200.0;
            mesh.AddNode(corner.x + 1e4 * std::cos(a), corner.y + 1e4 * std::sin(a), false, false);
        }
        mesh.PlaceBoundingNodes();
        mesh.Triangulate(nullptr);
        const int count = mesh.BuildElementArray();
        ASSERT_GT(count, 5000);
        std::vector<CElementTriangle> elements;
        mesh.GetElementTriangles(elements, 1);
        std::vector<std::array<DPoint, 3>> triangles;
        for (const CElementTriangle& t : elements) triangles.push_back(t.corners);
        CTriangleGrid grid;
        grid.Build(triangles);
        EXPECT_LE(double(grid.EntryCount()), CTriangleGrid::kEntriesPerTriangle * double(triangles.size()));
        EXPECT_LE(grid.CellCount(), triangles.size() + 1);

        const CCentroidIndex indexed(mesh, CTriangleSearch::kIndexed);
        const CCentroidIndex scanned(mesh, CTriangleSearch::kEveryTriangle);
        std::vector<int> candidates;
        for (int i = 0; i < 400; ++i) {
            // Half among the tiny triangles, half anywhere in the ring.
            const DPoint p = i % 2 == 0 ? DPoint{corner.x + Unit(random), corner.y + Unit(random)}
                                        : DPoint{corner.x - 7e3 + 1.4e4 * Unit(random), corner.y - 7e3 + 1.4e4 * Unit(random)};
            grid.Candidates(p, candidates);
            for (std::size_t k = 0; k < triangles.size(); ++k) {
                const auto& t = triangles[k];
                if (PointInTriangle(t[0], t[1], t[2], p, kEdgeNoTest))
                    EXPECT_TRUE(std::binary_search(candidates.begin(), candidates.end(), int(k))) << k;
            }
            const int start = int(random() % unsigned(count));
            EXPECT_EQ(indexed.Find(p, start), scanned.Find(p, start)) << p.x << "," << p.y;
        }
    }
}

}  // namespace
