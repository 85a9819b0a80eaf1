/*
 * Checks CKessaModel on small hand-made inputs: the ground surface and lower boundary taken from
 * an outer boundary, the point tolerances, segment chaining, vertex lookup and table defaults.
 * Helpers turn point lists into pairs so that results compare exactly. ChainSegments and
 * FindVertex also run on random sets against slow scans, which fix the expected order of matches.
 * The later tests read model text through KessaFile with a QXMesh attached, then check the nodes,
 * triangles and boundaries that arrive there. Some cases run both at the origin and at large
 * coordinates.
 */
#include <gtest/gtest.h>

#include <random>

#include "exchange/kessa/kessa_model.h"
#include "exchange/tests/kessa_test_file.h"
#include "mesh/generator/mesh.h"

namespace {

using XY = std::pair<double, double>;

// Pairs compare coordinate by coordinate without a tolerance, so a test fails when a function
// returns a point that is merely close to the right one, or the right points in another order.
std::vector<XY> Points(const CPointList& list) {
    std::vector<XY> out;
    for (const DPoint& p : list) out.emplace_back(p.x, p.y);
    return out;
}

std::vector<XY> Points(const std::vector<DPoint>& list) {
    std::vector<XY> out;
    for (const DPoint& p : list) out.emplace_back(p.x, p.y);
    return out;
}

// A model whose geometry info is the outer boundary through the points.
void SetBoundary(CKessaModel& m, const std::vector<DPoint>& points) {
    CKessaGeometryItem item;
    for (std::size_t i = 0; i < points.size(); ++i) {
        CKessaGeometryVertex v;
        v.Row = int(i) + 1;
        v.X = points[i].x;
        v.Y = points[i].y;
        item.Vertices.push_back(v);
    }
    m.GeometryInfo.assign(1, item);
}

std::vector<DPoint> Shifted(std::vector<DPoint> points, DPoint by) {
    for (DPoint& p : points) p.x += by.x, p.y += by.y;
    return points;
}

TEST(KessaGeometry, GroundSurfaceAndLowerBoundary) {
    // These whole numbers add without rounding in a double, so the shifted results can still be
    // compared exactly. The ground runs from the right top corner (10, 5) to the left one (0, 5),
    // the lower boundary from there down and round to (10, 5): both lists hold the two top
    // corners.
    for (const DPoint origin : {DPoint{0, 0}, DPoint{500000, 4500000}}) {
        struct Case {
            std::vector<DPoint> boundary, ground, lower;
        } cases[] = {
            // A rectangle counter-clockwise from its lower left corner, closed or not.
            {{{0, 0}, {10, 0}, {10, 5}, {0, 5}, {0, 0}}, {{10, 5}, {0, 5}}, {{0, 5}, {0, 0}, {10, 0}, {10, 5}}},
            {{{0, 0}, {10, 0}, {10, 5}, {0, 5}}, {{10, 5}, {0, 5}}, {{0, 5}, {0, 0}, {10, 0}, {10, 5}}},
            // Starting on the ground surface: the lower boundary wraps past the repeated first point.
            {{{5, 6}, {0, 5}, {0, 0}, {10, 0}, {10, 5}}, {{10, 5}, {5, 6}, {0, 5}}, {{0, 5}, {0, 0}, {10, 0}, {10, 5}}},
        };
        for (const Case& c : cases) {
            CKessaModel m;
            SetBoundary(m, Shifted(c.boundary, origin));
            CPointList ground, lower;
            ASSERT_TRUE(m.GetGroundSurface(ground));
            ASSERT_TRUE(m.GetLowerBoundary(lower));
            EXPECT_EQ(Points(ground), Points(Shifted(c.ground, origin)));
            EXPECT_EQ(Points(lower), Points(Shifted(c.lower, origin)));
        }
    }
    CKessaModel none;
    // The list starts with a point in it, so the emptiness check proves that a failing call clears
    // its output instead of leaving old points.
    CPointList out{{1, 1}};
    EXPECT_FALSE(none.GetGroundSurface(out));
    EXPECT_TRUE(out.is_empty());
    SetBoundary(none, {{3, 0}, {3, 5}});  // no width
    EXPECT_FALSE(none.GetLowerBoundary(out));
}

TEST(KessaGeometry, SurfaceEndsAndPointTests) {
    // The ends are not simply the extreme x values. On the right (10, 3) wins over (10, 0) because
    // it is higher. On the left (0.05, 12) wins over (0, 10): 0.05 is little against the width of
    // 10, so the point still counts as being at the edge and its height decides.
    const DPoint p[] = {{0, 0}, {0, 10}, {0.05, 12}, {10, 0}, {10, 3}};
    double lx, ly, rx, ry;
    ASSERT_TRUE(CKessaModel::FindSurfaceEnds(p, 5, lx, ly, rx, ry));
    EXPECT_EQ(lx, 0.05);
    EXPECT_EQ(ly, 12.0);
    EXPECT_EQ(rx, 10.0);
    EXPECT_EQ(ry, 3.0);
    EXPECT_FALSE(CKessaModel::FindSurfaceEnds(p, 0, lx, ly, rx, ry));

    // The tolerance grows with the coordinates: at 1e10 a gap of 10 is one part in 1e9 and passes,
    // a gap of 30 fails. At (500000, 4500000) the gap of 0.004 is 8e-9 of x but 0.9e-9 of y, so it
    // passes because the larger coordinate counts too. Near the origin PointsNear changes its
    // answer between 9e-7 and 1.1e-6.
    EXPECT_TRUE(CKessaModel::PointsEqual(1e10, 0, 1e10 + 10, 0));
    EXPECT_FALSE(CKessaModel::PointsEqual(1e10, 0, 1e10 + 30, 0));
    EXPECT_TRUE(CKessaModel::PointsNear(1e10, 0, 1e10 + 10, 0));
    EXPECT_TRUE(CKessaModel::PointsEqual(500000, 4500000, 500000.004, 4500000));
    EXPECT_FALSE(CKessaModel::PointsEqual(500000, 4500000, 500000.01, 4500000));
    EXPECT_TRUE(CKessaModel::PointsNear(0, 0, 9e-7, 0));
    EXPECT_FALSE(CKessaModel::PointsNear(0, 0, 1.1e-6, 0));
}

// The scan from the first segment after every match, as a reference.
void ChainByScan(const std::vector<DPoint>& a, const std::vector<DPoint>& b, std::vector<std::vector<XY>>& out) {
    const std::size_t n = a.size();
    std::vector<bool> taken(n);
    out.clear();
    for (std::size_t s = 0; s < n; ++s) {
        if (taken[s]) continue;
        taken[s] = true;
        std::vector<DPoint> chain{a[s], b[s]};
        // After a match k goes back to 0, since the new end may fit a segment passed over before;
        // each restart takes one more segment, so the loop ends. The tail is tried before the
        // head. With starts 1, 2, 0 and ends 2, 3, 1 the chain grows from 1-2 to 1-2-3 at the
        // tail, then to 0-1-2-3 at the head.
        for (std::size_t k = 0; k < n;) {
            if (!taken[k] && a[k].is_equal(chain.back())) {
                chain.push_back(b[k]), taken[k] = true, k = 0;
            } else if (!taken[k] && b[k].is_equal(chain.front())) {
                chain.insert(chain.begin(), a[k]), taken[k] = true, k = 0;
            } else {
                ++k;
            }
        }
        out.push_back(Points(chain));
    }
}

std::vector<std::vector<XY>> Chain(const std::vector<DPoint>& a, const std::vector<DPoint>& b) {
    std::vector<double> x1, y1, x2, y2;
    for (std::size_t i = 0; i < a.size(); ++i) x1.push_back(a[i].x), y1.push_back(a[i].y);
    for (std::size_t i = 0; i < b.size(); ++i) x2.push_back(b[i].x), y2.push_back(b[i].y);
    // At worst no segments join, so one list per segment is enough; count tells how many were
    // used. The arrays are parallel, so a and b must have the same length.
    std::vector<CPointList> chains(a.size());
    int count = 0;
    CKessaModel::ChainSegments(x1.data(), y1.data(), x2.data(), y2.data(), int(a.size()), chains.data(), count);
    std::vector<std::vector<XY>> out;
    for (int i = 0; i < count; ++i) out.push_back(Points(chains[std::size_t(i)]));
    return out;
}

// Segments join end to start, without being turned round. In the first case both end at (1, 0) and
// neither starts where the other ends, so they stay apart.
TEST(KessaGeometry, ChainSegments) {
    // The reversed segment starts a chain of its own.
    EXPECT_EQ(Chain({{0, 0}, {2, 0}}, {{1, 0}, {1, 0}}),
              (std::vector<std::vector<XY>>{{{0, 0}, {1, 0}}, {{2, 0}, {1, 0}}}));
    // Growing at the head and at the tail.
    EXPECT_EQ(Chain({{1, 0}, {2, 0}, {0, 0}}, {{2, 0}, {3, 0}, {1, 0}}),
              (std::vector<std::vector<XY>>{{{0, 0}, {1, 0}, {2, 0}, {3, 0}}}));
}

TEST(KessaGeometry, IndexedSearchesEqualTheScans) {
    std::mt19937 random(78);
    for (int set = 0; set < 1000; ++set) {
        // Few distinct end points, so chains meet, fork and close; every
        // other set far from the origin and with ends off by the tolerance.
        const bool far = set % 2 == 1;
        const double base_x = far ? 500000.0 : 0.0, base_y = far ? 4500000.0 : 0.0;
        // The 36 grid points serve up to 80 segment ends, so repeats are frequent. Jitter leaves
        // two ends on the same grid point 0, 0.9 or 1.8 tolerances apart: A may match B and B
        // match C while A and C differ, so the indexed search must choose the very match that the
        // scan meets first.
        std::uniform_int_distribution<int> grid(0, 5), count(1, 40), jitter(-1, 1);
        const int n = count(random);
        auto point = [&] {
            const double tol = far ? 4.5e-3 : 1e-9;
            return DPoint{base_x + grid(random) + jitter(random) * 0.9 * tol,
                          base_y + grid(random) + jitter(random) * 0.9 * tol};
        };
        std::vector<DPoint> a, b;
        for (int i = 0; i < n; ++i) a.push_back(point()), b.push_back(point());
        std::vector<std::vector<XY>> expected;
        ChainByScan(a, b, expected);
        ASSERT_EQ(Chain(a, b), expected) << "set " << set;

        CKessaModel m;
        m.Vertices.clear();
        for (const DPoint& p : a) m.AddVertex(p.x, p.y);
        for (int q = 0; q < 10; ++q) {
            const DPoint p = point();
            // The lowest match is expected: vertex numbers are the index in a plus 1, and -1 means
            // that no vertex matches.
            int first = -1;
            for (int i = 0; i < n && first < 0; ++i)
                if (p.is_equal(a[std::size_t(i)])) first = i + 1;
            ASSERT_EQ(m.FindVertex(p.x, p.y), first) << "set " << set;
        }
    }
}

TEST(KessaQueries, VerticesTablesAndCodes) {
    CKessaModel m;
    for (DPoint p : {DPoint{0, 0}, DPoint{1, 1}, DPoint{2, 2}, DPoint{1, 1}, DPoint{3, 3}, DPoint{4, 4},
                     DPoint{2, 2}})
        m.AddVertex(p.x, p.y);
    EXPECT_EQ(m.FindVertex(2, 2), 3);  // vertices 3 and 7 match
    EXPECT_EQ(m.FindVertex(9, 9), -1);
    // With vertex 3 moved away, 7 is the match left: the lookup must follow a changed vertex and
    // not answer from what it held before.
    m.SetVertex(3, 8, 8);
    EXPECT_EQ(m.FindVertex(2, 2), 7);
    double x = -1, y = -1;
    EXPECT_FALSE(m.GetVertexPoint(0, x, y));
    EXPECT_FALSE(m.GetVertexPoint(8, x, y));
    EXPECT_EQ(x, -1.0);
    EXPECT_EQ(m.GetVertexX(99), 0.0);
    EXPECT_EQ(m.GetVertexY(5), 3.0);

    m.SetMaterialCount(0);
    m.SetAnchorTypeCount(0);
    EXPECT_EQ(m.GetMaterial(0).Name, "Material");
    EXPECT_EQ(m.GetMaterial(0).Red, 255);
    EXPECT_EQ(m.GetAnchorType(3).Name, "Anchor");
    EXPECT_EQ(m.GetAnchorType(3).Red, 0);
    m.SetMaterialCount(-1);
    EXPECT_EQ(m.GetMaterialCount(), 0);
    m.SetMaterialCount(22);
    EXPECT_EQ(m.GetMaterial(40).Name, "Material 22");  // clamped to the last
    EXPECT_EQ(m.GetMaterial(20).Red, 255);             // entry 20 mod 20
    EXPECT_EQ(m.GetMaterial(20).Blue, 193);

    CKessaModel fresh;
    for (const char* units : {"imperial", "Imperial", "metric", ""}) {
        fresh.Units = units;
        EXPECT_EQ(fresh.GetUnitsCode(), std::string(units) == "imperial" ? 1 : 0) << units;
    }
    EXPECT_EQ(fresh.GetMaterialCount(), 20);
    EXPECT_EQ(fresh.GetAnchorTypeCount(), 20);
    EXPECT_EQ(fresh.AnchorTypes[19].Name, "Anchor 20");
    EXPECT_EQ(fresh.AnchorTypes[19].Green, 128);
    EXPECT_FALSE(fresh.AxisGiven);
    EXPECT_EQ(fresh.AxisPoint.x, DBL_MAX);
    fresh.SetAxisPoint(1, 2);
    EXPECT_TRUE(fresh.AxisGiven);
    EXPECT_FALSE(fresh.ReadWithSectionReader());
    EXPECT_FALSE(fresh.ReadWithSlopeInputReader());
    double xmin, xmax, ymin, ymax;
    EXPECT_FALSE(fresh.GetExteriorExtents(xmin, xmax, ymin, ymax));

    // Cell classes by the material's strength type.
    fresh.Materials[0].StrengthType = 3;
    fresh.Materials[1].StrengthType = 2;
    for (int tag : {1, 2, 3, 0, 21, -1}) fresh.Cells.push_back({3, tag, {}, {}});
    // Tag n means Materials[n - 1]. Tag 1 finds strength type 3 and gives class 1, tag 2 finds
    // type 2 and gives class 2, tag 3 finds a material left as it was and gives class 3. Tag 0
    // gives 0; tags 21 and -1, outside the 20 materials, give 3.
    const int classes[] = {1, 2, 3, 0, 3, 3};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(fresh.GetCellMaterialClass(i), classes[i]) << i;
    EXPECT_EQ(fresh.GetCellMaterialClass(6), -1);
}

TEST(KessaQueries, GeometryVertexNumbersInBoundaryOrder) {
    // Rows 1, 2, 3; row 1 followed by e1, row 3 by e3a and e3b.
    CKessaModel m;
    CKessaGeometryItem item;
    const int rows[] = {1, 0, 2, 3, 0, 0};
    const int numbers[] = {11, 91, 12, 13, 93, 94};
    for (int i = 0; i < 6; ++i) {
        CKessaGeometryVertex v;
        v.Row = rows[i];
        v.VertexNumber = numbers[i];
        item.Vertices.push_back(v);
    }
    m.GeometryInfo.push_back(item);
    // A vertex of row 0 lies on the side that ends at the row it follows in the list. 93 and 94
    // follow row 3, so they come between 12 and 13; 91 follows row 1, so it lies on the closing
    // side and comes last.
    std::vector<int> out;
    EXPECT_EQ(m.GetGeometryVertexNumbers(0, out), 6);
    EXPECT_EQ(out, (std::vector<int>{11, 12, 93, 94, 13, 91}));
}

TEST(KessaCellTransfer, CellsBecomeMeshTriangles) {
    for (const DPoint o : {DPoint{0, 0}, DPoint{500000, 4500000}}) {
        auto vertices = [&] {
            std::string text = "vertices\n";
            const DPoint p[] = {{0, 0}, {10, 0}, {10, 5}, {0, 5}, {20, 0}, {20, 5}};
            for (int i = 0; i < 6; ++i) {
                char line[128];
                std::snprintf(line, sizeof line, "%d x: %.17g y: %.17g\n", i + 1, o.x + p[i].x, o.y + p[i].y);
                text += line;
            }
            return text + "\n";
        };
        // The strength type decides what becomes of a quadrilateral cell: with 0 two triangles
        // replace it in the model, with 2 it stays one cell of four vertices while the mesh still
        // gets two triangles. Vertices that no cell uses make no node, so the first case counts 4
        // of the 6. The refused clockwise cell still leaves its three nodes.
        struct Case {
            const char* name;
            std::string cells;
            int strength_type;
            int triangles;
            int nodes;                // of the vertices of cells
            std::vector<int> counts;  // of the cells after the transfer
        } cases[] = {
            {"triangles", "cells\nvertices: [1,2,3] material: soil1\nvertices: [1,3,4] material: soil1\n", 0, 2, 4,
             {3, 3}},
            {"quadrilateral split", "cells\nvertices: [1,2,3,4] material: soil1\nvertices: [2,5,6] material: soil1\n",
             0, 3, 6, {3, 3, 3}},
            {"quadrilateral kept", "cells\nvertices: [1,2,3,4] material: soil1\n", 2, 2, 4, {4}},
            {"clockwise triangle refused", "cells\nvertices: [1,3,2] material: soil1\n", 0, 0, 3, {3}},
        };
        for (const Case& c : cases) {
            KessaFile file;
            CKessaModel m;
            QXMesh mesh;
            ASSERT_TRUE(file.Read(m, KessaText(vertices() + c.cells, "", "type: " + std::to_string(c.strength_type)),
                                  &mesh))
                << c.name;
            EXPECT_EQ(mesh.GetTriangleCount(), c.triangles) << c.name;
            std::vector<int> counts;
            for (const CKessaPolyline& cell : m.Cells) counts.push_back(cell.Count);
            EXPECT_EQ(counts, c.counts) << c.name;
            EXPECT_EQ(mesh.GetNodeCount(), kFirstMeshNode + c.nodes) << c.name;
            if (std::string(c.name) == "quadrilateral split") {
                // The two triangles of the quadrilateral come last, with its tag
                // and vertex numbers found at their corners.
                for (std::size_t i = 1; i < 3; ++i) {
                    EXPECT_EQ(m.Cells[i].Tag, 1);
                    for (int k = 0; k < 3; ++k) {
                        const int v = m.Cells[i].VertexNumbers[std::size_t(k)];
                        EXPECT_TRUE(v >= 1 && v <= 4) << v;
                    }
                }
                EXPECT_EQ(m.Cells[0].VertexNumbers[0], 2);
            }
        }
    }
}

TEST(KessaCellTransfer, GeometryInfoBecomesBoundaries) {
    // The internal line maps to the nodes of vertices 1, 2, none, 3: one
    // boundary of two nodes, none for the single node.
    KessaFile file;
    CKessaModel m;
    QXMesh mesh;
    // A geometry line opens with the kind of its item and a mark that is 1 on the item's last
    // line. Here four lines of kind 0 make the outer boundary and four of kind 2 the internal
    // line.
    ASSERT_TRUE(file.Read(m,
                          KessaText("vertices\n1 x: 0 y: 0\n2 x: 10 y: 0\n3 x: 10 y: 5\n4 x: 0 y: 5\n\ninterface\n"
                                    "geometry info\n0 0 0,0 0 0 0\n0 0 10,0 0 0 0\n0 0 10,5 0 0 0\n0 1 0,5 0 0 0\n"
                                    "2 0 0,0 0 0 0\n2 0 10,0 0 0 0\n2 0 7,7 0 0 0\n2 1 10,5 0 0 0\n"),
                          &mesh));
    ASSERT_EQ(m.GetGeometryItemCount(), 2);
    EXPECT_EQ(mesh.GetNodeCount(), kFirstMeshNode + 4);  // added for the boundaries
    EXPECT_EQ(mesh.GetInternalBoundaryCount(), 1);
    std::vector<int> nodes;
    mesh.GetInternalBoundaryNodes(0, nodes);
    EXPECT_EQ(nodes, (std::vector<int>{kFirstMeshNode, kFirstMeshNode + 1}));
    EXPECT_EQ(mesh.GetInternalBoundaryKind(0), 2);
    EXPECT_GE(mesh.GetExternalBoundaryNodes(nodes), 4);
}

}  // namespace
