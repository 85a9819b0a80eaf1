/*
 * Checks the mesh's two segment queries and the polygon intersection helpers on small meshes whose
 * answers can be worked out by hand. Bolt and Section run one query each and pack its count,
 * element entries and piece end points into a Result, two points per element. The bolt query lists
 * pieces in the order the segment meets them, while the section query lists them by element entry,
 * and several tests depend on that difference. Many cases are repeated far from the origin, where
 * coordinate rounding is coarser. The last test compares the indexed search with a test of every
 * element on a generated mesh.
 */
#include <algorithm>
#include <cmath>
#include <random>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "framework/core/polygon.h"
#include "mesh/generator/mesh.h"

namespace {

// A mesh whose segment queries can test every element of the array instead
// of those the box index finds.
class ScanMesh : public QXMesh {
public:
    using QXMesh::SegmentElementVisit;
    using QXMesh::SetSegmentElementVisit;
};

// cols x rows unit squares from (x0, y0), each cut from its lower left to
// its upper right corner: square (i, j) gives entry 2 (j cols + i), the
// triangle below the cut, and the next entry, the one above it.
struct Grid {
    ScanMesh mesh;
    // Kept so that At can turn coordinates counted in unit squares into mesh coordinates; the
    // expected values can then be written the same way for every origin.
    double x0, y0;
    Grid(int cols, int rows, double ox = 0.0, double oy = 0.0) : x0(ox), y0(oy) {
        // Holds the numbers AddNode returns, indexed by column and row, so the triangles below do
        // not depend on where node numbering starts.
        std::vector<std::vector<int>> n(std::size_t(cols + 1), std::vector<int>(std::size_t(rows + 1)));
        for (int j = 0; j <= rows; ++j) {
            for (int i = 0; i <= cols; ++i) {
                n[std::size_t(i)][std::size_t(j)] = mesh.AddNode(ox + i, oy + j, false, false);
            }
        }
        for (int j = 0; j < rows; ++j) {
            for (int i = 0; i < cols; ++i) {
                const int ll = n[std::size_t(i)][std::size_t(j)], lr = n[std::size_t(i + 1)][std::size_t(j)];
                const int ur = n[std::size_t(i + 1)][std::size_t(j + 1)], ul = n[std::size_t(i)][std::size_t(j + 1)];
                // Both triangles run counter-clockwise. The order of these two calls fixes the
                // entry numbers the tests expect: with 3 columns, square (2, 1) gives entries 10
                // and 11.
                mesh.AddTriangle3(ll, lr, ur, 1, false);
                mesh.AddTriangle3(ll, ur, ul, 1, false);
            }
        }
    }
    DPoint At(double x, double y) const { return {x0 + x, y0 + y}; }
};

// One query's answer: piece k belongs to elements[k] and runs from points[2k] to points[2k + 1].
struct Result {
    int count = 0;
    std::vector<int> elements;
    std::vector<DPoint> points;
};

Result Bolt(QXMesh& mesh, const DPoint& a, const DPoint& b) {
    Result r;
    r.count = mesh.FindElementsAlongSegment(a.x, a.y, b.x, b.y, r.elements, r.points);
    return r;
}

Result Section(QXMesh& mesh, const DPoint& a, const DPoint& b) {
    Result r;
    r.count = mesh.FindSectionElements(a.x, a.y, b.x, b.y, r.elements, r.points);
    return r;
}

void ExpectPoint(const DPoint& got, const DPoint& want) {
    // The tolerance grows with the larger coordinate but never falls below 1e-9: near the origin
    // it is 1e-9, at coordinates of 1e6 it is 1e-3.
    const double tol = 1e-9 * std::max({1.0, std::fabs(want.x), std::fabs(want.y)});
    EXPECT_NEAR(got.x, want.x, tol);
    EXPECT_NEAR(got.y, want.y, tol);
}

void ExpectPoints(const std::vector<DPoint>& got, const std::vector<DPoint>& want) {
    // The fatal check leaves this helper before the loop, so lists of unequal length are not
    // indexed past their end; the calling test carries on.
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t k = 0; k < got.size(); ++k) {
        SCOPED_TRACE(k);
        ExpectPoint(got[k], want[k]);
    }
}

// The pieces join end to start from a to b, each inside its element.
void ExpectChain(QXMesh& mesh, const Result& r, const DPoint& a, const DPoint& b) {
    ASSERT_EQ(r.points.size(), 2 * r.elements.size());
    // An empty answer has to stop here, because front() and back() below need at least one point.
    ASSERT_GT(r.count, 0);
    ExpectPoint(r.points.front(), a);
    ExpectPoint(r.points.back(), b);
    // The end of piece k - 1 is point 2k - 1 and the start of piece k is point 2k; comparing them
    // finds both gaps and overlaps.
    for (std::size_t k = 1; k < r.elements.size(); ++k) ExpectPoint(r.points[2 * k], r.points[2 * k - 1]);
    // Elements are looked up by array entry below, so the array has to exist first; it is released
    // again at the end.
    mesh.BuildElementArray();
    for (std::size_t k = 0; k < r.elements.size(); ++k) {
        int nodes[8], material = 0;
        ASSERT_EQ(mesh.GetElementNodesRaw(r.elements[k], 0, material, nodes), 3);
        DPoint corners[3];
        for (int c = 0; c < 3; ++c) corners[c] = {mesh.GetNode(nodes[c])->x(), mesh.GetNode(nodes[c])->y()};
        const DPoint& p = r.points[2 * k];
        const DPoint& q = r.points[2 * k + 1];
        // The ends of a piece usually lie on the element's sides, where an inside test hangs on
        // rounding. A triangle is convex, so the middle of a piece that crosses it lies inside.
        const DPoint mid{(p.x + q.x) / 2, (p.y + q.y) / 2};
        EXPECT_TRUE(PointInPolygonRaw(mid.x, mid.y, 3, corners, 1, 0.0)) << "piece " << k;
    }
    mesh.FreeElementArray();
}

TEST(MeshSegmentQueries, SegmentAgainstOnePolygon) {
    // The first corner is repeated at the end, so four sides take five points, although the count
    // passed to the intersection is 4.
    const DPoint square[] = {{0, 0}, {2, 0}, {2, 2}, {0, 2}, {0, 0}};
    // A dart whose notch at (2, 1) points into it.
    const DPoint dart[] = {{2, 1}, {4, 0}, {2, 4}, {0, 0}, {2, 1}};
    struct Case {
        const char* name;
        const DPoint* polygon;
        DPoint a, b;
        // The number of distinct points expected, at most two: a corner where two sides report the
        // same point counts once, as in "touching a corner".
        int hits;
        std::vector<DPoint> points;
    };
    // Points are expected in the order of the polygon's sides, not along the segment. In "across"
    // the segment runs to the right, yet (2, 1) on the second side comes before (0, 1) on the
    // fourth. The dart's sides are met at x = 3, 3.75, 0.25 and 1 in turn, and 3.75 and 0.25 are
    // the farthest apart.
    const Case cases[] = {
        {"across", square, {-1, 1}, {3, 1}, 2, {{2, 1}, {0, 1}}},
        {"corner to corner", square, {0, 0}, {2, 2}, 2, {{0, 0}, {2, 2}}},
        {"touching a corner", square, {-1, 1}, {1, -1}, 1, {{0, 0}}},
        {"inside", square, {0.5, 0.5}, {1.5, 1.0}, 0, {}},
        {"along a side", square, {0, 0}, {2, 0}, 2, {{2, 0}, {0, 0}}},
        {"ending inside", square, {1, 1}, {3, 1}, 1, {{2, 1}}},
        {"four sides met: the farthest two", dart, {-1, 0.5}, {5, 0.5}, 2, {{3.75, 0.5}, {0.25, 0.5}}},
    };
    for (const double offset : {0.0, 1e6}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.name << " at " << offset);
            DPoint corners[5];
            for (int k = 0; k < 5; ++k) corners[k] = {c.polygon[k].x + offset, c.polygon[k].y + offset};
            // Filled with a value that no case expects, so a hit that is counted but not written
            // fails the comparison.
            double xs[2] = {-7, -7}, ys[2] = {-7, -7};
            ASSERT_EQ(QXMesh::IntersectSegmentWithPolygon(c.a.x + offset, c.a.y + offset, c.b.x + offset,
                                                          c.b.y + offset, 4, corners, xs, ys),
                      c.hits);
            for (int k = 0; k < c.hits; ++k) {
                const DPoint& want = c.points[std::size_t(k)];
                ExpectPoint({xs[k], ys[k]}, {want.x + offset, want.y + offset});
            }
        }
    }
}

TEST(MeshSegmentQueries, FarthestPairComesFirstAndTheFirstPairWinsATie) {
    double xs[] = {1, 0, 3, 0};
    double ys[] = {0, 0, 0, 2};
    // The chosen pair is moved to the front of the same arrays and keeps its order there: (3, 0)
    // was listed before (0, 2), so it comes first.
    QXMesh::KeepFarthestPair(xs, ys, 4);
    // (3, 0)-(0, 2), squared 13, beats (0, 0)-(3, 0) and (1, 0)-(3, 0), 9 and 4.
    EXPECT_EQ(xs[0], 3);
    EXPECT_EQ(xs[1], 0);
    EXPECT_EQ(ys[1], 2);
    // The corners of a unit square, listed so that both diagonals have squared length 2: (0,
    // 0)-(1, 1) is met first and has to stay in front of (0, 1)-(1, 0).
    double ties_x[] = {0, 1, 0, 1};
    double ties_y[] = {0, 1, 1, 0};
    QXMesh::KeepFarthestPair(ties_x, ties_y, 4);
    EXPECT_EQ(ties_x[0], 0);
    EXPECT_EQ(ties_y[0], 0);
    EXPECT_EQ(ties_x[1], 1);
    EXPECT_EQ(ties_y[1], 1);
}

TEST(MeshSegmentQueries, BoltEndingInsideAnElementEndsAtItsEndPoint) {
    for (const double offset : {0.0, 4.2e5}) {
        SCOPED_TRACE(offset);
        Grid g(3, 2, offset, 2 * offset);
        // From outside the mesh: the first piece starts on its left side.
        const DPoint a = g.At(-0.5, 0.25), b = g.At(2.3, 1.6);
        // The segment rises 1.35 over a run of 2.8, so from x = -0.5 it reaches the left side x =
        // 0 at y = 0.25 + 0.5 * 1.35 / 2.8, about 0.491. The part before that belongs to no
        // element and gives no piece.
        const Result r = Bolt(g.mesh, a, b);
        ExpectChain(g.mesh, r, g.At(0, 0.25 + 0.5 * 1.35 / 2.8), b);
        // The last element holds the end point: square (2, 1) above its cut.
        EXPECT_EQ(r.elements.back(), 2 * (1 * 3 + 2) + 1);
        // Started inside, at both ends.
        const Result inner = Bolt(g.mesh, g.At(0.2, 0.1), g.At(2.6, 1.2));
        ExpectChain(g.mesh, inner, g.At(0.2, 0.1), g.At(2.6, 1.2));
    }
}

TEST(MeshSegmentQueries, SegmentThroughANodeIsChainedWithoutAGap) {
    Grid g(2, 2, 1e6, 1e6);
    // Through the middle node (1, 1), which four more elements only touch.
    const DPoint a = g.At(0, 0.5), b = g.At(2, 1.5);
    const Result bolt = Bolt(g.mesh, a, b);
    ExpectChain(g.mesh, bolt, a, b);
    // In square (0, 0) the line lies above the cut, giving entry 1; in square (1, 1) it lies
    // below, giving entry 6. Entries 0, 3, 4 and 7 share only the node with it and must not add
    // pieces of zero length.
    EXPECT_EQ(bolt.elements, (std::vector<int>{1, 6}));
    ExpectPoints(bolt.points, {a, g.At(1, 1), g.At(1, 1), b});
    const Result section = Section(g.mesh, a, b);
    EXPECT_EQ(section.elements, (std::vector<int>{1, 6}));
    ExpectPoints(section.points, bolt.points);
}

TEST(MeshSegmentQueries, SegmentOnASharedEdgeStaysWithOneElement) {
    // The line y = 1 is the top of the lower row's upper triangles (1, 3)
    // and the bottom of the upper row's lower triangles (4, 6).
    struct Case {
        const char* name;
        int element, stage;  // excavated from the stage; -1 none
        int other, other_stage;
        std::vector<int> section;
        std::vector<DPoint> points;
    };
    const std::vector<DPoint> in_order = {{0, 1}, {1, 1}, {1, 1}, {2, 1}};
    // The two triangles on either side of a stretch compete for it, and the one excavated earlier
    // gives way. In the second case entry 1 goes at stage 3 and entry 4 at stage 5, so entry 4
    // takes the stretch from x = 0 to 1. It is then listed after entry 3, which holds x = 1 to 2,
    // because section pieces follow the entry order.
    const Case cases[] = {
        {"never excavated: the earlier-listed", -1, 0, -1, 0, {1, 3}, in_order},
        {"the earlier excavated first", 1, 3, 4, 5, {3, 4}, {{1, 1}, {2, 1}, {0, 1}, {1, 1}}},
        {"the later excavated first", 4, 2, 1, 5, {1, 3}, in_order},
        {"both at once: the later goes", 1, 2, 4, 2, {1, 3}, in_order},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh grid for each case, since the excavations set below stay in the elements'
        // materials.
        Grid g(2, 2);
        std::vector<CMeshElement*> triangles;
        CMeshElement* e = g.mesh.GetFirstElement();
        // The elements form a ring, so the walk ends on coming back to the first one rather than
        // at a null pointer.
        do {
            triangles.push_back(e);
            e = e->next;
        } while (e != g.mesh.GetFirstElement());
        if (c.element >= 0) triangles[std::size_t(c.element)]->materials.SetFrom(c.stage, 0);
        if (c.other >= 0) triangles[std::size_t(c.other)]->materials.SetFrom(c.other_stage, 0);
        const DPoint a{-0.5, 1}, b{2.5, 1};
        const Result section = Section(g.mesh, a, b);
        EXPECT_EQ(section.elements, c.section);
        ExpectPoints(section.points, c.points);
        // A bolt keeps the element met first, excavated or not.
        const Result bolt = Bolt(g.mesh, a, b);
        EXPECT_EQ(bolt.elements, (std::vector<int>{1, 3}));
        ExpectPoints(bolt.points, {{0, 1}, {1, 1}, {1, 1}, {2, 1}});
    }
}

// At map coordinates a node a few millimetres beside a section lies within
// the coordinates' tolerance of it, and a triangle of that node beyond the
// section reports the node as a crossing. The pieces still count each
// stretch of the section once: they run one after the other, and their
// lengths add up to the section's.
TEST(MeshSegmentQueries, SectionBesideANodeCountsEachStretchOnce) {
    for (const DPoint& origin : {DPoint{0, 0}, DPoint{5e5, 4.5e6}}) {
        SCOPED_TRACE(testing::Message() << "origin (" << origin.x << ", " << origin.y << ")");
        QXMesh mesh;
        // Takes coordinates relative to the origin, so the same shape is built at both places.
        auto node = [&](double x, double y) { return mesh.AddNode(origin.x + x, origin.y + y, false, false); };
        // The node 2.2 mm to the right of x = 25 and its triangles that the
        // section crosses, from below round the left to the one on its
        // right, which the section enters only well above the node.
        const int beside = node(25.002183695, 42.228990841);
        const int below_left = node(21.507361711, 41.124557224), below = node(25.403120714, 38.006154229);
        const int left = node(22.765930894, 44.031658676), above = node(24.985040773, 44.589740707);
        const int right = node(27.144470182, 44.188055730);
        mesh.AddTriangle3(beside, below_left, below, 1, false);
        mesh.AddTriangle3(below_left, beside, left, 1, false);
        mesh.AddTriangle3(left, beside, above, 1, false);
        mesh.AddTriangle3(beside, right, above, 1, false);
        const DPoint a{origin.x + 25.0, origin.y + 38.5}, b{origin.x + 25.0, origin.y + 44.5};
        const Result section = Section(mesh, a, b);
        // The second triangle holds only about 2.5 mm of the section, close to y = 42.23, so the
        // count is given as a lower bound; the checks on length and joins below do the exact work.
        EXPECT_GE(section.count, 3);
        std::vector<std::pair<double, double>> stretches;
        double length = 0.0;
        for (int k = 0; k < section.count; ++k) {
            const DPoint& p = section.points[std::size_t(2 * k)];
            const DPoint& q = section.points[std::size_t(2 * k + 1)];
            length += std::hypot(q.x - p.x, q.y - p.y);
            stretches.push_back({p.y - origin.y, q.y - origin.y});
        }
        // Through the node within the tolerance, the way is longer by far
        // less than a millimetre.
        EXPECT_NEAR(length, 6.0, 1e-4);
        // Section pieces come in element order, so they are sorted by their lower end before
        // neighbours are compared. Each pair is already (lower, upper), because the section runs
        // upwards and its pieces run the same way.
        std::sort(stretches.begin(), stretches.end());
        EXPECT_NEAR(stretches.front().first, 38.5, 1e-6);
        EXPECT_NEAR(stretches.back().second, 44.5, 1e-6);
        for (std::size_t k = 1; k < stretches.size(); ++k) {
            // A stretch counted twice would start below the previous end and a missing one above
            // it; either fails here.
            EXPECT_NEAR(stretches[k].first, stretches[k - 1].second, 1e-6) << k;
        }
    }
}

TEST(MeshSegmentQueries, ReversedSegmentGivesTheSamePiecesReversed) {
    Grid g(4, 3, -2e6, 3e5);
    const DPoint a = g.At(0.3, -0.4), b = g.At(3.9, 2.7);
    const Result forward = Bolt(g.mesh, a, b), backward = Bolt(g.mesh, b, a);
    ASSERT_GT(forward.count, 3);
    // Bolt pieces follow the segment, so turning it round reverses the element list. Reversing the
    // flat point list reverses the pieces and swaps the two ends of each at once.
    EXPECT_EQ(backward.elements, std::vector<int>(forward.elements.rbegin(), forward.elements.rend()));
    ExpectPoints(backward.points, std::vector<DPoint>(forward.points.rbegin(), forward.points.rend()));

    const Result section = Section(g.mesh, a, b), reversed = Section(g.mesh, b, a);
    // Section pieces are listed by element whichever way the segment runs, so only the ends within
    // each piece change places.
    EXPECT_EQ(reversed.elements, section.elements);
    ASSERT_EQ(reversed.points.size(), section.points.size());
    for (std::size_t k = 0; k < section.points.size(); k += 2) {
        SCOPED_TRACE(k);
        ExpectPoint(reversed.points[k], section.points[k + 1]);
        ExpectPoint(reversed.points[k + 1], section.points[k]);
        // Every section piece runs the segment's way.
        EXPECT_GT(section.points[k + 1].x, section.points[k].x);
        EXPECT_GT(section.points[k + 1].y, section.points[k].y);
    }
}

TEST(MeshSegmentQueries, NonConvexQuadrilateralKeepsTheFarthestHits) {
    QXMesh mesh;
    // The same dart as in the polygon test, stored as one four-node element.
    const int a = mesh.AddNode(2, 1, false, false), b = mesh.AddNode(4, 0, false, false);
    const int c = mesh.AddNode(2, 4, false, false), d = mesh.AddNode(0, 0, false, false);
    ASSERT_NE(mesh.AddQuad4(a, b, c, d, 1), nullptr);
    const Result bolt = Bolt(mesh, {-1, 0.5}, {5, 0.5});
    EXPECT_EQ(bolt.elements, (std::vector<int>{0}));
    // One piece covers the whole way from 0.25 to 3.75, including the part from x = 1 to 3 that
    // lies under the notch, outside the element. Its ends follow the segment, unlike the side
    // order of the bare polygon intersection.
    ExpectPoints(bolt.points, {{0.25, 0.5}, {3.75, 0.5}});
    const Result section = Section(mesh, {5, 0.5}, {-1, 0.5});
    ExpectPoints(section.points, {{3.75, 0.5}, {0.25, 0.5}});
}

TEST(MeshSegmentQueries, SegmentsInsideOutsideAndDegenerate) {
    Grid g(2, 2, 1e6, -1e6);
    const double nan = std::nan("");
    struct Case {
        const char* name;
        DPoint a, b;
        int count;
    };
    const Case cases[] = {
        {"wholly inside one element", g.At(0.6, 0.2), g.At(0.9, 0.5), 1},
        {"outside the mesh", g.At(3, 3), g.At(4, 5), 0},
        {"passing beside the mesh", g.At(-1, 3), g.At(3, 2.5), 0},
        {"of zero length", g.At(0.6, 0.2), g.At(0.6, 0.2), 0},
        {"not a number", {nan, 0}, g.At(1, 1), 0},
        {"infinite", g.At(0.5, 0.5), {INFINITY, 0}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const bool section : {false, true}) {
            Result r;
            // Leftovers from an earlier query: a query has to replace the lists it is given, not
            // append to them, and has to empty the element list when it finds nothing.
            r.elements = {99};
            r.points = {{9, 9}};
            r.count = section ? g.mesh.FindSectionElements(c.a.x, c.a.y, c.b.x, c.b.y, r.elements, r.points)
                              : g.mesh.FindElementsAlongSegment(c.a.x, c.a.y, c.b.x, c.b.y, r.elements, r.points);
            EXPECT_EQ(r.count, c.count);
            EXPECT_EQ(int(r.elements.size()), c.count);
            // A segment inside one element crosses no side, so its own two ends have to become the
            // piece.
            if (c.count == 1) {
                EXPECT_EQ(r.elements[0], 0);
                ExpectPoints(r.points, {c.a, c.b});
            }
        }
    }
}

TEST(MeshSegmentQueries, ElementArrayIsBuiltForTheQueryAndLeftAsItWas) {
    Grid g(2, 2);
    std::vector<int> elements;
    std::vector<DPoint> points;
    ASSERT_EQ(g.mesh.GetElementArrayCount(), 0);
    // At y = 0.5 the line passes above and then below the cut in both squares of the lower row,
    // which makes four elements.
    EXPECT_EQ(g.mesh.FindElementsAlongSegment(-1, 0.5, 3, 0.5, elements, points), 4);
    EXPECT_EQ(g.mesh.GetElementArrayCount(), 0);
    ASSERT_EQ(g.mesh.BuildElementArray(), 8);
    // The mark shows whether the caller's array survives: a query that rebuilt or freed it would
    // lose the mark, even if the count came out the same.
    g.mesh.MarkElement(3);
    EXPECT_EQ(g.mesh.FindSectionElements(-1, 0.5, 3, 0.5, elements, points), 4);
    EXPECT_EQ(g.mesh.GetElementArrayCount(), 8);
    EXPECT_TRUE(g.mesh.IsElementMarked(3));
    // A node moved after a query is seen by the next one.
    ASSERT_TRUE(g.mesh.SetNodeXY(g.mesh.FindNodeAt(2, 0, kFirstMeshNode, -1), 5, 0));
    // Moving the node from (2, 0) to (5, 0) stretches entry 2 to the right: at y = 0.1 it now
    // reaches from x = 1.1 to 4.7. The segment lay outside the mesh before the move, so an answer
    // from old element bounds would be 0.
    EXPECT_EQ(g.mesh.FindSectionElements(2.5, 0.1, 2.6, 0.1, elements, points), 1);
}

// The box index answers as the test of every element does, on a graded mesh
// far from the origin, for segments of every length.
TEST(MeshSegmentQueries, IndexedQueriesAnswerAsTestingEveryElement) {
    ScanMesh mesh;
    const double ox = 6.3e5, oy = 5.2e6;
    std::vector<DPoint> outer, hole;
    // The outline is a 40 x 20 rectangle with a point every unit, counter-clockwise. Each loop
    // leaves out its last corner because the next loop starts with it, so no point is repeated.
    for (int i = 0; i < 40; ++i) outer.push_back({ox + i, oy});
    for (int i = 0; i < 20; ++i) outer.push_back({ox + 40, oy + i});
    for (int i = 40; i > 0; --i) outer.push_back({ox + i, oy + 20});
    for (int i = 20; i > 0; --i) outer.push_back({ox, oy + i});
    for (int i = 0; i < 24; ++i) {
        const double t = 2 * M_PI * i / 24;
        hole.push_back({ox + 20 + 4 * std::cos(t), oy + 10 + 4 * std::sin(t)});
    }
    mesh.AddExcavationBoundaryPoints(hole);
    mesh.SetExternalBoundaryPoints(outer, true);
    ASSERT_TRUE(mesh.GenerateMesh(kMeshTypeGraded, 0, 1.0, false)) << mesh.GetErrorText();
    // Besides asking for a mesh large enough to put the index to work, this builds the array once,
    // so the queries in the loop need not build their own.
    ASSERT_GT(mesh.BuildElementArray(), 1000);

    std::mt19937 random(29);
    // Starting points reach 3 beyond the rectangle on each side, so some segments begin outside
    // the mesh.
    std::uniform_real_distribution<double> x(-3, 43), y(-3, 23), length(0, 1);
    for (int q = 0; q < 250; ++q) {
        const double x1 = ox + x(random), y1 = oy + y(random);
        // Mostly short, some across the model; some through nodes.
        const double scale = q % 10 == 0 ? 50.0 : 3.0 * length(random);
        double x2 = x1 + scale * (length(random) - 0.5), y2 = y1 + scale * (length(random) - 0.5);
        if (q % 7 == 0) {
            const CMeshNode* node = mesh.GetNode(kFirstMeshNode + q);
            x2 = node->x();
            y2 = node->y();
        }
        for (const bool section : {false, true}) {
            SCOPED_TRACE(testing::Message() << "segment " << q << (section ? " section" : " bolt"));
            Result indexed, scanned;
            // Set on every pass, because the scan below leaves the mesh testing every element.
            mesh.SetSegmentElementVisit(ScanMesh::SegmentElementVisit::kIndexed);
            indexed.count = section ? mesh.FindSectionElements(x1, y1, x2, y2, indexed.elements, indexed.points)
                                    : mesh.FindElementsAlongSegment(x1, y1, x2, y2, indexed.elements, indexed.points);
            mesh.SetSegmentElementVisit(ScanMesh::SegmentElementVisit::kEveryElement);
            scanned.count = section ? mesh.FindSectionElements(x1, y1, x2, y2, scanned.elements, scanned.points)
                                    : mesh.FindElementsAlongSegment(x1, y1, x2, y2, scanned.elements, scanned.points);
            ASSERT_EQ(indexed.elements, scanned.elements);
            ASSERT_EQ(indexed.points.size(), scanned.points.size());
            for (std::size_t k = 0; k < indexed.points.size(); ++k) {
                // Compared exactly, without a tolerance: the index may only narrow down which
                // elements are tested, never alter a computed point.
                ASSERT_EQ(indexed.points[k].x, scanned.points[k].x);
                ASSERT_EQ(indexed.points[k].y, scanned.points[k].y);
            }
        }
    }
}

}  // namespace
