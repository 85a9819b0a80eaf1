/*
 * Checks the conversion of triangle meshes into quadrilaterals, both through whole mesh generation
 * and by direct calls of ConvertTrianglesToQuads on small hand-made inputs. A generated mesh is
 * read back as faces, where a quadrilateral is a pair of elements and a triangle a single one, and
 * the helpers at the top test orientation, convexity, sides per node and kept boundary segments on
 * them. The direct calls pass triangles and segments in a CQuadConversion and read the faces from
 * the same object. The last tests check the quality formulas and then run many outlines near the
 * origin and far from it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include "mesh/generator/mesh.h"
#include "mesh/generator/mesh_options.h"
#include "mesh/generator/quad_conversion.h"
#include "mesh/generator/tests/joint_fixtures.h"
#include "mesh/generator/tests/mesh_checks.h"
#include "mesh/generator/robust_predicates.h"
#include "mesh/generator/tests/random_models.h"
#include "mesh/generator/tests/shape_checks.h"
#include "framework/core/polygon.h"

namespace {

using shape_checks::Divided;
using shape_checks::Face;
using shape_checks::Faces;
using shape_checks::Ring;

int CountTriangles(const std::vector<Face>& faces) { return int(faces.size()) - shape_checks::CountQuads(faces); }

// Every face counter-clockwise, every quadrilateral convex.
void ExpectFacesCounterClockwise(const QXMesh& mesh) {
    for (const Face& f : Faces(mesh)) {
        EXPECT_GT(shape_checks::SignedArea(mesh, f.nodes), 0.0);
        // A triangle with positive area has no corner of 180 degrees or more, so the corner test
        // is needed for quadrilaterals alone.
        if (!f.quad()) continue;
        for (std::size_t i = 0; i < 4; ++i) {
            const double a = shape_checks::CornerDegrees(mesh, f.nodes, i);
            EXPECT_GT(a, 0.0);
            EXPECT_LT(a, 180.0) << "a quadrilateral that is not convex";
        }
    }
}

// No node off the boundaries with fewer than three face sides.
void ExpectNoInteriorDoublet(const QXMesh& mesh) {
    std::map<int, int> sides_at;
    for (const auto& [side, faces] : shape_checks::Sides(Faces(mesh))) {
        // Each side is held once however many faces share it, so both of its ends are counted once
        // per side.
        ++sides_at[side.first];
        ++sides_at[side.second];
    }
    for (const auto& [node, count] : sides_at) {
        // An interior node with two sides has just two faces, whose angles there add up to 360
        // degrees, so one of them is at least 180. A boundary node may have two sides, as at an
        // outline corner filled by one face.
        if (!mesh.IsBoundaryNode(node)) {
            EXPECT_GE(count, 3) << "node " << node;
        }
    }
}

// Every segment of the boundaries is a side of a face.
void ExpectBoundarySegmentsAreSides(const QXMesh& mesh) {
    const auto sides = shape_checks::Sides(Faces(mesh));
    auto chain = [&](const CMeshBoundary& b, bool closed) {
        const int n = b.count();
        // A closed chain of n nodes has n segments, the last one back to node 0; an open one has n
        // - 1, so 9 nodes give 8.
        for (int i = 0; i + (closed ? 0 : 1) < n; ++i) {
            const int p = b.nodes[std::size_t(i)], q = b.nodes[std::size_t((i + 1) % n)];
            EXPECT_TRUE(sides.count(shape_checks::Key(p, q))) << "segment " << p << "-" << q;
        }
    };
    chain(mesh.GetExternalBoundary(), true);
    for (int i = 0; i < mesh.GetInternalBoundaryCount(); ++i) chain(*mesh.GetInternalBoundary(i), false);
}

// Consistent, every face counter-clockwise, no interior doublet.
void ExpectQuadMesh(const QXMesh& mesh) {
    mesh_checks::ExpectConsistent(mesh);
    ExpectFacesCounterClockwise(mesh);
    ExpectNoInteriorDoublet(mesh);
}

std::map<int, DPoint> BoundaryNodes(const QXMesh& mesh) {
    std::map<int, DPoint> out;
    // Node numbers 0 to 3 are passed over. Keying by number lets a caller notice a renumbered node
    // as well as a moved one.
    for (int i = 4; i < mesh.GetNodeCount(); ++i) {
        if (mesh.IsBoundaryNode(i)) out[i] = shape_checks::At(mesh, i);
    }
    return out;
}

TEST(Quadrilaterals, AnEvenBoundaryLoopLeavesNoTriangle) {
    QXMesh mesh;
    ASSERT_TRUE(shape_checks::MeshSquare(mesh, 1, false, false));
    EXPECT_EQ(mesh.GetElementType(), kMeshElementQ4);
    const std::vector<Face> faces = Faces(mesh);
    EXPECT_GT(shape_checks::CountQuads(faces), 60);
    EXPECT_EQ(CountTriangles(faces), 0);
    ExpectQuadMesh(mesh);
}

TEST(Quadrilaterals, AnOddBoundaryLoopLeavesExactlyOneTriangle) {
    // 9 + 10 + 10 + 10 segments.
    QXMesh mesh;
    mesh.SetExternalBoundaryPoints(Divided({{0, 0}, {10, 0}, {10, 10}, {0, 10}}, {9, 10, 10, 10}), false);
    ASSERT_TRUE(mesh.GenerateMesh(kMeshTypeGraded, 1, 1.0, false)) << mesh.GetErrorText();
    const std::vector<Face> faces = Faces(mesh);
    EXPECT_EQ(CountTriangles(faces), 1);
    EXPECT_GT(shape_checks::CountQuads(faces), 60);
    ExpectQuadMesh(mesh);
}

TEST(Quadrilaterals, EachOddLoopOfSeveralLeavesItsTriangle) {
    // An odd outline and an odd opening: one triangle for each odd loop, the
    // outline, the ground round the opening and the opening's inside.
    QXMesh mesh;
    mesh.SetExternalBoundaryPoints(Divided({{0, 0}, {20, 0}, {20, 20}, {0, 20}}, {19, 20, 20, 20}), false);
    mesh.AddExcavationBoundaryPoints(Divided({{8, 8}, {12, 8}, {12, 12}, {8, 12}}, {4, 4, 4, 5}));
    ASSERT_TRUE(mesh.GenerateMesh(kMeshTypeGraded, 1, 1.0, false)) << mesh.GetErrorText();
    const std::vector<Face> faces = Faces(mesh);
    // The ground between the loops has 79 + 17 = 96 boundary sides, an even number that would
    // allow no triangle at all, yet each of its two odd loops keeps one. The opening's inside,
    // bounded by 17, holds the third.
    EXPECT_EQ(CountTriangles(faces), 3);
    int inside = 0;
    for (const Face& f : faces) inside += !f.quad() && f.first->inside_excavation ? 1 : 0;
    EXPECT_EQ(inside, 1);
    mesh_checks::ExpectConsistent(mesh);
    ExpectFacesCounterClockwise(mesh);
}

TEST(Quadrilaterals, ABoundaryCornerAbove144DegreesIsSplitAlongTheDiagonal) {
    // One quadrilateral with 160 degrees at its second corner.
    QXMesh mesh;
    CQuadConversion data;
    data.coordinates = {{0, 0}, {2, -0.35}, {4, 0}, {2, 3}};
    data.triangles = {{0, 1, 2}, {0, 2, 3}};
    data.segments = {{0, 1}, {1, 2}, {2, 3}, {3, 0}};
    ASSERT_TRUE(mesh.ConvertTrianglesToQuads(data, nullptr));
    ASSERT_EQ(data.faces.size(), 2u);
    std::set<std::pair<int, int>> diagonals;
    for (const std::array<int, 4>& f : data.faces) {
        EXPECT_EQ(f[0], f[1]) << "a triangle repeats its first corner";
        const std::set<int> corners(f.begin(), f.end());
        EXPECT_TRUE(corners.count(1) && corners.count(3)) << "both halves hold the diagonal from the wide corner";
    }
    // The same quadrilateral with 120 degrees there stays whole.
    CQuadConversion narrow;
    // Here 2 atan(2 / 1.1547) is 120 degrees, below the limit of 144.
    narrow.coordinates = {{0, 0}, {2, -1.1547}, {4, 0}, {2, 3}};
    narrow.triangles = {{0, 1, 2}, {0, 2, 3}};
    narrow.segments = {{0, 1}, {1, 2}, {2, 3}, {3, 0}};
    ASSERT_TRUE(mesh.ConvertTrianglesToQuads(narrow, nullptr));
    ASSERT_EQ(narrow.faces.size(), 1u);
    EXPECT_EQ(std::set<int>(narrow.faces[0].begin(), narrow.faces[0].end()).size(), 4u);
}

// The faces at the node at p: quadrilateral flags with their angles there.
std::vector<std::pair<bool, double>> FacesAt(const QXMesh& mesh, const DPoint& p) {
    const int node = shape_checks::NodeAt(mesh, p.x, p.y);
    std::vector<std::pair<bool, double>> out;
    for (const Face& f : Faces(mesh)) {
        for (std::size_t i = 0; i < f.nodes.size(); ++i) {
            // The angle is taken at the matched corner, so the angles returned for a boundary node
            // add up to the angle of the ground there.
            if (f.nodes[i] == node) out.emplace_back(f.quad(), shape_checks::CornerDegrees(mesh, f.nodes, i));
        }
    }
    return out;
}

TEST(Quadrilaterals, WideBoundaryCornersAreDividedByTheirExtraNodes) {
    // A pentagon whose top corner is 150 degrees, and one notched to 230.
    for (const auto& [top, least] : {std::pair<double, std::size_t>{11.34, 2}, {7.67, 3}}) {
        SCOPED_TRACE(top);
        QXMesh mesh;
        mesh.SetExternalBoundaryPoints(Ring({{0, 0}, {10, 0}, {10, 10}, {5, top}, {0, 10}}, 1.0), false);
        ASSERT_TRUE(mesh.GenerateMesh(kMeshTypeGraded, 1, 1.0, false)) << mesh.GetErrorText();
        const auto at = FacesAt(mesh, {5, top});
        // With no face allowed 135 degrees or more, 150 needs at least two faces. For 230 three
        // are expected, about 77 degrees each if evenly divided.
        EXPECT_GE(at.size(), least);
        double sum = 0.0;
        for (const auto& [quad, angle] : at) {
            EXPECT_TRUE(quad);
            EXPECT_LT(angle, 135.0);
            sum += angle;
        }
        // The sums follow from 2 atan(5 / 1.34) = 150 and 360 - 2 atan(5 / 2.33) = 230. The tops
        // are rounded to two decimals, which the tolerance has to cover.
        EXPECT_NEAR(sum, top > 10 ? 150.0 : 230.0, 0.2);
        mesh_checks::ExpectConsistent(mesh);
        ExpectFacesCounterClockwise(mesh);
    }
}

TEST(Quadrilaterals, BoundaryNodesStayWhereTheyWereAndOthersAreMadeAnew) {
    QXMesh mesh;
    mesh.SetExternalBoundaryPoints(Ring({{0, 0}, {30, 0}, {30, 20}, {0, 20}}, 1.0), false);
    mesh.AddExcavationBoundaryPoints(Ring({{10, 6}, {18, 6}, {18, 14}, {10, 14}}, 1.0));
    std::vector<DPoint> line;
    for (int k = 0; k <= 8; ++k) line.push_back({22.0, 6.0 + k});
    mesh.AddInternalBoundaryPoints(line, kLineKindMaterial);
    ASSERT_TRUE(mesh.GenerateMesh(kMeshTypeGraded, 0, 1.0, false)) << mesh.GetErrorText();
    const std::map<int, DPoint> before = BoundaryNodes(mesh);
    int interior_before = 0;
    for (int i = 4; i < mesh.GetNodeCount(); ++i) interior_before += mesh.IsBoundaryNode(i) ? 0 : 1;
    ASSERT_GT(interior_before, 100);
    // Boundary nodes come first.
    ASSERT_EQ(before.rbegin()->first, int(before.size()) + 3);

    mesh.QueueAllEdges();
    const int made = mesh.CreateQuadrilaterals(nullptr);
    // Marking follows the conversion because the marks are held by the elements, and the
    // conversion has just made new ones.
    mesh.MarkExcavatedElements();
    const std::vector<Face> faces = Faces(mesh);
    // The returned count is of elements, not faces: ten quadrilaterals and one triangle would give
    // 21.
    EXPECT_EQ(made, 2 * shape_checks::CountQuads(faces) + CountTriangles(faces));
    const std::map<int, DPoint> after = BoundaryNodes(mesh);
    ASSERT_EQ(after.size(), before.size());
    for (const auto& [node, p] : before) {
        ASSERT_TRUE(after.count(node)) << node;
        EXPECT_EQ(after.at(node).x, p.x);
        EXPECT_EQ(after.at(node).y, p.y);
    }
    // Numbers past the old boundary nodes must all be interior, so the conversion has not divided
    // a boundary segment with a new node.
    for (int i = int(before.size()) + 4; i < mesh.GetNodeCount(); ++i) EXPECT_FALSE(mesh.IsBoundaryNode(i));
    ExpectQuadMesh(mesh);
    ExpectBoundarySegmentsAreSides(mesh);
    EXPECT_GT(shape_checks::CountQuads(Faces(mesh)), 400);
}

TEST(Quadrilaterals, ExcavationsAreConvertedAndFlaggedAgain) {
    QXMesh mesh;
    mesh.SetExternalBoundaryPoints(Ring({{0, 0}, {20, 0}, {20, 20}, {0, 20}}, 1.0), false);
    const std::vector<DPoint> opening = Ring({{6, 6}, {14, 6}, {14, 14}, {6, 14}}, 1.0);
    mesh.AddExcavationBoundaryPoints(opening);
    ASSERT_TRUE(mesh.GenerateMesh(kMeshTypeGraded, 1, 1.0, false)) << mesh.GetErrorText();
    int inside = 0;
    for (const Face& f : Faces(mesh)) {
        double cx = 0.0, cy = 0.0;
        for (const int n : f.nodes) {
            cx += shape_checks::At(mesh, n).x / double(f.nodes.size());
            cy += shape_checks::At(mesh, n).y / double(f.nodes.size());
        }
        // The opening's segments stay sides of faces, so a face lies wholly in or wholly out and
        // the average of its corners decides which, with no tolerance at 6 and 14.
        const bool in = cx > 6 && cx < 14 && cy > 6 && cy < 14;
        EXPECT_EQ(bool(f.first->inside_excavation), in) << cx << "," << cy;
        if (f.second != nullptr) {
            EXPECT_EQ(f.second->inside_excavation, f.first->inside_excavation);
        }
        if (in) {
            ++inside;
            // The opening has 4 * 8 = 32 segments, an even loop, so no triangle is left in it.
            EXPECT_TRUE(f.quad());
        }
    }
    EXPECT_GE(inside, 16);
}

TEST(Quadrilaterals, MeshesWithReflexCornersInternalLinesAndJointsStayWhole) {
    {
        // An L with its 270-degree corner.
        QXMesh mesh;
        mesh.SetExternalBoundaryPoints(Ring({{0, 0}, {20, 0}, {20, 10}, {10, 10}, {10, 20}, {0, 20}}, 1.0), false);
        ASSERT_TRUE(mesh.GenerateMesh(kMeshTypeGraded, 1, 1.0, false)) << mesh.GetErrorText();
        mesh_checks::ExpectConsistent(mesh);
        ExpectFacesCounterClockwise(mesh);
        ExpectNoInteriorDoublet(mesh);
        // Three faces can share the 270 degrees at 90 each; with two, one of them would have 135
        // or more.
        EXPECT_GE(FacesAt(mesh, {10, 10}).size(), 3u);
    }
    {
        QXMesh mesh;
        std::vector<DPoint> joint;
        for (int k = 0; k <= 10; ++k) joint.push_back({double(k), 5});
        mesh.SetExternalBoundaryPoints(mesh_checks::SquareOutline(), false);
        mesh.AddInternalBoundaryPoints(joint, kLineKindJointOpen);
        ASSERT_TRUE(mesh.GenerateMesh(kMeshTypeGraded, 1, 1.0, false)) << mesh.GetErrorText();
        EXPECT_EQ(mesh.GetElementType(), kMeshElementQ4);
        // Eleven joint points from x = 0 to x = 10 make ten segments, with one joint element for
        // each.
        EXPECT_EQ(mesh.GetJointElementCount(), 10);
        mesh_checks::ExpectConsistent(mesh);
        mesh_checks::ExpectJointFans(mesh);
        ExpectFacesCounterClockwise(mesh);
        EXPECT_EQ(CountTriangles(Faces(mesh)), 0);
    }
}

TEST(Quadrilaterals, TheConversionKeepsTheAreaOfAwkwardInput) {
    QXMesh mesh;
    auto area = [](const CQuadConversion& d) {
        double sum = 0.0;
        for (const std::array<int, 4>& f : d.faces) {
            // Corner 3 is the apex of two signed triangles, 3-0-1 and 3-1-2. In a triangle face
            // corners 0 and 1 are equal, so the first part is zero and the second is the whole. A
            // clockwise face would be subtracted from the sum.
            const DPoint& a = d.coordinates[std::size_t(f[3])];
            for (int i = 0; i < 2; ++i) {
                const DPoint& p = d.coordinates[std::size_t(f[std::size_t(i)])];
                const DPoint& q = d.coordinates[std::size_t(f[std::size_t(i + 1)])];
                sum += ((p.x - a.x) * (q.y - a.y) - (p.y - a.y) * (q.x - a.x)) / 2.0;
            }
        }
        return sum;
    };
    // A single triangle: the odd loop is its own triangle.
    CQuadConversion one;
    one.coordinates = {{0, 0}, {1, 0}, {0, 1}};
    one.triangles = {{0, 1, 2}};
    one.segments = {{0, 1}, {1, 2}, {2, 0}};
    ASSERT_TRUE(mesh.ConvertTrianglesToQuads(one, nullptr));
    ASSERT_EQ(one.faces.size(), 1u);
    EXPECT_EQ(one.faces[0][0], one.faces[0][1]);
    EXPECT_NEAR(area(one), 0.5, 1e-12);

    // A fan of slivers under a long flat side.
    CQuadConversion thin;
    thin.coordinates = {{0, 0}, {100, 0}};
    for (int k = 0; k <= 10; ++k) thin.coordinates.push_back({10.0 * k, 0.01});
    // Each of these ten triangles has base 10 and height 0.01, so area 0.05. The one added after
    // the loop has 100 * 0.01 / 2 = 0.5, which brings the strip to 1.
    for (int k = 0; k < 10; ++k) thin.triangles.push_back({0, 2 + k + 1, 2 + k});
    thin.triangles.push_back({0, 1, 12});
    thin.segments = {{0, 1}, {1, 12}, {2, 0}};
    for (int k = 10; k > 0; --k) thin.segments.push_back({2 + k, 2 + k - 1});
    ASSERT_TRUE(mesh.ConvertTrianglesToQuads(thin, nullptr));
    EXPECT_NEAR(area(thin), 1.0, 1e-9);

    // Segments that are no edge of the triangles are left out.
    CQuadConversion off;
    off.coordinates = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    off.triangles = {{0, 1, 2}, {0, 2, 3}};
    off.segments = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {1, 3}};
    ASSERT_TRUE(mesh.ConvertTrianglesToQuads(off, nullptr));
    // The triangles share 0-2, which 1-3 crosses. The extra segment neither divides the square nor
    // stops the two triangles from being joined.
    EXPECT_EQ(off.faces.size(), 1u);
    EXPECT_NEAR(area(off), 1.0, 1e-12);
}

TEST(Quadrilaterals, InputThatIsNoSurfaceIsRefusedUntouched) {
    QXMesh mesh;
    // Two triangles on the same half-edge 0 to 1.
    CQuadConversion data;
    data.coordinates = {{0, 0}, {1, 0}, {0, 1}, {0.5, 2}};
    data.triangles = {{0, 1, 2}, {0, 1, 3}};
    const CQuadConversion copy = data;
    // In an oriented surface two triangles run along their shared edge in opposite directions.
    // Both of these go from 0 to 1, so the call must return false, with the vertex count unchanged
    // and no faces written.
    EXPECT_FALSE(mesh.ConvertTrianglesToQuads(data, nullptr));
    EXPECT_EQ(data.coordinates.size(), copy.coordinates.size());
    EXPECT_TRUE(data.faces.empty());
    // A corner outside the vertices.
    data.triangles = {{0, 1, 7}};
    EXPECT_FALSE(mesh.ConvertTrianglesToQuads(data, nullptr));
}

TEST(Quadrilaterals, NothingToConvertGivesZeroAndTriangles) {
    QXMesh empty;
    EXPECT_EQ(empty.CreateQuadrilaterals(nullptr), 0);
    // A model of one triangle: it stays, and the mesh says triangles.
    QXMesh mesh;
    mesh.SetExternalBoundaryPoints({{0, 0}, {4, 0}, {0, 3}}, false);
    ASSERT_TRUE(mesh.GenerateMesh(kMeshTypeNone, 1, 1.0, false)) << mesh.GetErrorText();
    const std::vector<Face> faces = Faces(mesh);
    EXPECT_EQ(shape_checks::CountQuads(faces), 0);
    // The element type follows what was made, not what was asked for: three segments are an odd
    // loop, and one triangle fills it.
    EXPECT_EQ(mesh.GetElementType(), kMeshElementT3);
    mesh_checks::ExpectConsistent(mesh);
}

TEST(Quadrilaterals, QualityMeasuresAsATable) {
    const double r3 = std::sqrt(3.0);
    // Quality is 4 r3 times the signed area over the sum of the squared sides. The equilateral row
    // has area r3 / 4 and sum 3, hence 1. For three equal points both are zero, and a bare
    // division would give NaN where 0 is expected.
    struct TriangleRow {
        DPoint a, b, c;
        double quality;
    };
    const TriangleRow triangles[] = {
        {{0, 0}, {1, 0}, {0.5, r3 / 2}, 1.0},         // equilateral
        {{0, 0}, {1, 0}, {0, 1}, r3 / 2},             // right isosceles: 4 r3 0.5 / 4
        {{0, 0}, {2, 0}, {1, 0}, 0.0},                // flat
        {{0, 0}, {0.5, r3 / 2}, {1, 0}, -1.0},        // clockwise
        {{0, 0}, {4, 0}, {0, 3}, 4 * r3 * 6 / 50.0},  // 3-4-5
        {{5, 5}, {5, 5}, {5, 5}, 0.0},                // one point
    };
    for (const TriangleRow& row : triangles) {
        EXPECT_NEAR(QuadTriangleQuality(row.a, row.b, row.c), row.quality, 1e-12);
    }
    // The corner triangles' qualities q1 <= q2 <= q3 <= q4 give q1 q2 / (q3 q4).
    struct QuadRow {
        DPoint a, b, c, d;
        double quality;
    };
    const QuadRow quads[] = {
        {{0, 0}, {1, 0}, {1, 1}, {0, 1}, 1.0},  // square
        {{0, 0}, {2, 0}, {2, 1}, {0, 1}, 1.0},  // rectangle: four equal corner triangles
        // 60-degree rhombus: 1 at the sharp corners, 3/5 at the blunt ones.
        {{0, 0}, {1, 0}, {1.5, r3 / 2}, {0.5, r3 / 2}, 0.36},
        // Right trapezoid: 0.3 r3, 6 r3 / 16, 2 r3 / 16 and r3 / 2 at a, b, c, d.
        {{0, 0}, {3, 0}, {1, 1}, {0, 1}, 0.2},
        {{0, 0}, {2, 0}, {0.2, 0.2}, {0, 2}, 0.0},  // a reflex corner
        {{0, 0}, {0, 1}, {1, 1}, {1, 0}, 0.0},      // clockwise
        {{0, 0}, {1, 0}, {2, 0}, {1, 1}, 0.0},      // a straight corner
    };
    // In units of r3 the trapezoid gives (0.125 * 0.3) / (0.375 * 0.5) = 0.2. The clockwise square
    // has four equal negative corner qualities, for which the ratio alone would be 1, so the sign
    // of the corners has to count as well.
    for (const QuadRow& row : quads) {
        EXPECT_NEAR(QuadQuality(row.a, row.b, row.c, row.d), row.quality, 1e-12) << row.c.x << "," << row.c.y;
    }
    // These are the corner triangles at a and c of the trapezoid. The first has area 1.5 and
    // squared sides 1 + 9 + 10, so 4 r3 * 1.5 / 20 = 0.3 r3.
    EXPECT_NEAR(QuadTriangleQuality({0, 1}, {0, 0}, {3, 0}), 0.3 * r3, 1e-12);
    EXPECT_NEAR(QuadTriangleQuality({3, 0}, {1, 1}, {0, 1}), 2 * r3 / 16, 1e-12);
    // Angles counter-clockwise from the first direction to the second.
    EXPECT_NEAR(QuadAngle({0, 0}, {1, 0}, {0, 1}), M_PI / 2, 1e-12);
    // Swapping the directions gives 270 degrees and not -90, as angles run from 0 towards a full
    // turn. Equal directions give exactly 0.
    EXPECT_NEAR(QuadAngle({0, 0}, {0, 1}, {1, 0}), 3 * M_PI / 2, 1e-12);
    EXPECT_NEAR(QuadAngle({0, 0}, {1, 0}, {-1, 0}), M_PI, 1e-12);
    EXPECT_EQ(QuadAngle({0, 0}, {1, 0}, {2, 0}), 0.0);
}

// Whatever the outline, every quadrilateral is convex at each corner by the
// exact orientation and every element lies where its marks say: its centroid
// inside the external boundary and in no opening unless it is marked so,
// with the same marks as its neighbour across every side that is no
// segment of those boundaries. The same holds far from the origin.
TEST(Quadrilaterals, EveryElementIsConvexAndWhereItsMarksSay) {
    using mesh_checks::DividedEvery;
    using random_models::Model;
    struct Case {
        std::string name;
        Model model;
    };
    std::vector<Case> cases;
    {
        // A spike narrower than its segments, whose straight left side the
        // 144-degree split would have cut along.
        Model m;
        const std::vector<DPoint> corners{{-1.6, 4.94}, {-5.19, -4.81}, {-2.99, -4.82}, {-2.44, -6.64}, {-1.98, -9.15}};
        const double steps[] = {1.55, 0.77, 0.42, 0.31, 1.4};
        for (std::size_t i = 0; i < corners.size(); ++i) {
            const DPoint& next = corners[(i + 1) % corners.size()];
            // The last point of a side is the first of the next, so it is dropped to keep each
            // corner single.
            const std::vector<DPoint> side = DividedEvery({corners[i], next}, steps[i], false);
            m.external.insert(m.external.end(), side.begin(), side.end() - 1);
        }
        cases.push_back({"thin sliver region", m});
    }
    {
        Model m;
        // The notch is 0.4 wide at the top and 5 deep, so the ground's angle at its tip (3, 1) is
        // 360 - 2 atan(0.2 / 5), about 355 degrees.
        m.external = DividedEvery({{0, 0}, {6, 0}, {6, 6}, {3.2, 6}, {3, 1}, {2.8, 6}, {0, 6}}, 0.4);
        cases.push_back({"reflex outer corner", m});
    }
    {
        // A circle 0.05 from the outline's side, whose segments are far longer.
        Model m;
        m.external = DividedEvery({{0, 0}, {10, 0}, {10, 10}, {0, 10}}, 0.7);
        std::vector<DPoint> opening;
        for (int i = 0; i < 40; ++i) {
            const double a = 2 * M_PI * i / 40;
            // The rightmost point is at 7.95 + 2 = 9.95 against the side at x = 10, and the 40
            // chords are about 0.31 long.
            opening.push_back({7.95 + 2 * std::cos(a), 5 + 2 * std::sin(a)});
        }
        m.openings.push_back(opening);
        cases.push_back({"hole close to the boundary", m});
    }
    // Seeds 65, 137, 208 and 268 once gave quadrilaterals with a reflex corner.
    for (const unsigned seed : {1u, 2u, 3u, 5u, 8u, 13u, 21u, 34u, 65u, 137u, 208u, 268u}) {
        cases.push_back({"outline " + std::to_string(seed), random_models::Outline(seed)});
    }
    for (const unsigned seed : {1u, 2u, 3u, 4u}) {
        cases.push_back({"layered " + std::to_string(seed), random_models::Layered(seed)});
    }
    for (const Case& c : cases) {
        // Near 4500000 neighbouring doubles are about 1e-9 apart, so the moved points are rounded
        // more coarsely and nearly flat corners are put to a harder test.
        for (const DPoint at : {DPoint{0, 0}, DPoint{500000, 4500000}}) {
            SCOPED_TRACE(testing::Message() << c.name << " at (" << at.x << ", " << at.y << ")");
            QXMesh mesh;
            ASSERT_TRUE(random_models::Generate(mesh, c.model, at, kMeshTypeGraded, 1, false)) << mesh.GetErrorText();
            EXPECT_EQ(mesh.GetElementType(), kMeshElementQ4);
            mesh_checks::ExpectConsistent(mesh);
            const std::vector<DPoint> external = random_models::Moved(c.model.external, at);
            std::vector<std::vector<DPoint>> openings;
            for (const std::vector<DPoint>& o : c.model.openings) openings.push_back(random_models::Moved(o, at));
            const std::vector<Face> faces = Faces(mesh);
            EXPECT_GT(shape_checks::CountQuads(faces), int(faces.size()) / 2);
            std::map<std::pair<int, int>, std::vector<int>> marks_on_side;
            for (const Face& f : faces) {
                const std::size_t n = f.nodes.size();
                for (std::size_t i = 0; i < n && f.quad(); ++i) {
                    const DPoint p = shape_checks::At(mesh, f.nodes[(i + n - 1) % n]);
                    const DPoint v = shape_checks::At(mesh, f.nodes[i]);
                    const DPoint q = shape_checks::At(mesh, f.nodes[(i + 1) % n]);
                    // The orientation is exact, so there is no tolerance: a straight corner yields
                    // 0 and fails.
                    EXPECT_GT(robust_predicates::Orient2d(p, v, q), 0.0)
                        << "a reflex or flat corner at " << v.x << ", " << v.y;
                }
                double dx = 0.0, dy = 0.0;
                const DPoint o = shape_checks::At(mesh, f.nodes[0]);
                for (const int node : f.nodes) {
                    // Offsets from the first corner are summed instead of the coordinates, which
                    // keeps digits that sums of numbers near 4500000 would lose.
                    dx += shape_checks::At(mesh, node).x - o.x;
                    dy += shape_checks::At(mesh, node).y - o.y;
                }
                const double cx = o.x + dx / double(n), cy = o.y + dy / double(n);
                bool in_opening = false;
                for (const std::vector<DPoint>& opening : openings) {
                    // The results are joined by or, so a centroid found in one opening stays in
                    // whatever the later ones give.
                    in_opening =
                        in_opening || PointInPolygonRaw(cx, cy, opening.size(), opening.data(), kEdgeNoTest, 0.0);
                }
                EXPECT_TRUE(PointInPolygonRaw(cx, cy, external.size(), external.data(), kEdgeNoTest, 0.0));
                EXPECT_EQ(in_opening, bool(f.first->inside_excavation)) << "centroid " << cx << ", " << cy;
                // Both marks are packed into one number so that they can be compared together.
                // With flags of 0 or 1, an opening adds 1 and the outside adds 2.
                const int marks = f.first->inside_excavation + 2 * f.first->outside;
                if (f.second) EXPECT_EQ(f.second->inside_excavation + 2 * f.second->outside, marks);
                for (std::size_t i = 0; i < n; ++i) {
                    marks_on_side[shape_checks::Key(f.nodes[i], f.nodes[(i + 1) % n])].push_back(marks);
                }
            }
            std::set<std::pair<int, int>> segments;
            auto add = [&](const CMeshBoundary& b) {
                for (int i = 0; i < b.count(); ++i) {
                    // The wrap to node 0 adds the closing segment of these closed boundaries.
                    // Internal lines are not added, so marks have to agree across them.
                    const int next = (i + 1) % b.count();
                    segments.insert(shape_checks::Key(b.nodes[std::size_t(i)], b.nodes[std::size_t(next)]));
                }
            };
            add(mesh.GetExternalBoundary());
            for (int i = 0; i < mesh.GetExcavationCount(); ++i) add(*mesh.GetExcavation(i));
            for (const auto& [side, marks] : marks_on_side) {
                // A side on the outline has one entry and no neighbour to compare with; a side
                // between two faces has one from each.
                if (marks.size() == 2 && !segments.count(side)) {
                    EXPECT_EQ(marks[0], marks[1]) << side.first << "-" << side.second;
                }
            }
        }
    }
}

}  // namespace
