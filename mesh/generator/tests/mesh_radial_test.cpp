#include "mesh/generator/mesh.h"

#include <cmath>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "mesh/generator/tests/mesh_checks.h"
#include "mesh/fixtures/mesh_point_sets.h"

namespace {

// The boundary of a w x h box from (x0, y0), counter-clockwise, n points a side.
std::vector<DPoint> Box(double x0, double y0, double w, double h, int n) {
    std::vector<DPoint> points;
    for (int i = 0; i < n; ++i) points.push_back({x0 + w * i / n, y0});
    for (int i = 0; i < n; ++i) points.push_back({x0 + w, y0 + h * i / n});
    for (int i = 0; i < n; ++i) points.push_back({x0 + w - w * i / n, y0 + h});
    for (int i = 0; i < n; ++i) points.push_back({x0, y0 + h - h * i / n});
    return points;
}

std::vector<DPoint> Reversed(std::vector<DPoint> points) { return {points.rbegin(), points.rend()}; }

struct Radial {
    QXMesh mesh;
    std::vector<int> excavation;
    std::string error;
    bool built = false;
    Radial(const std::vector<DPoint>& points, double factor, int quadrilaterals) {
        mesh.AddExcavationBoundaryPoints(points);
        mesh.GetExcavationBoundaryNodes(0, excavation);
        built = mesh.GenerateRadialMesh(factor, quadrilaterals, error);
    }
    int v() const { return int(excavation.size()); }
    int Slot(int s, int i) const { return kFirstMeshNode + s * v() + i; }
    double Distance(int a, int b) const {
        const CMeshNode* p = mesh.GetNode(a);
        const CMeshNode* q = mesh.GetNode(b);
        return std::hypot(q->x() - p->x(), q->y() - p->y());
    }
    int Slots() const { return (mesh.GetNodeCount() - kFirstMeshNode) / v(); }
};

TEST(MeshRadial, OuterRingLiesTheFactorTimesTheLargerSideAway) {
    struct Case {
        const char* name;
        double x0, y0;
        bool clockwise;
    };
    const Case cases[] = {
        {"at the origin", -5, -3, false},
        {"at real-world coordinates", 2.5e6, 7.1e6, false},
        {"clockwise", -5, -3, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<DPoint> points = Box(c.x0, c.y0, 10, 6, 4);
        if (c.clockwise) points = Reversed(points);
        Radial r(points, 3.0, 0);
        ASSERT_TRUE(r.built) << r.error;
        const int v = r.v();
        ASSERT_EQ(v, 16);

        // Slot 0 is the excavation, slot 1 the outer ring, which became the external boundary.
        std::vector<int> external;
        ASSERT_EQ(r.mesh.GetExternalBoundaryNodes(external), v);
        for (int i = 0; i < v; ++i) {
            EXPECT_EQ(r.excavation[std::size_t(i)], r.Slot(0, i));
            EXPECT_EQ(external[std::size_t(i)], r.Slot(1, i));
            EXPECT_NEAR(r.Distance(r.Slot(0, i), r.Slot(1, i)), 30.0, 1e-9 * (1 + std::fabs(c.x0) + std::fabs(c.y0)));
            EXPECT_TRUE(r.mesh.IsBoundaryNode(r.Slot(1, i)));
        }

        // The rings from the excavation out: slot 0, the rings between in
        // slots 2 and on (their point 0 below and left of the excavation's
        // lower-left corner; the rings inside follow), and slot 1. Steps grow
        // with the rings, each about the ring before's mean segment length.
        std::vector<int> rings = {0};
        for (int s = 2; s < r.Slots() && r.mesh.GetNode(r.Slot(s, 0))->x() < r.mesh.GetNode(r.Slot(0, 0))->x(); ++s)
            rings.push_back(s);
        rings.push_back(1);
        ASSERT_GE(rings.size(), 4u);
        double previous = 0.0;
        for (std::size_t k = 1; k < rings.size(); ++k) {
            SCOPED_TRACE(k);
            const double step = r.Distance(r.Slot(rings[k - 1], 0), r.Slot(rings[k], 0));
            double perimeter = 0.0;
            for (int i = 0; i < v; ++i)
                perimeter += r.Distance(r.Slot(rings[k - 1], i), r.Slot(rings[k - 1], (i + 1) % v));
            EXPECT_GT(step, previous);
            EXPECT_GT(step / (perimeter / v), 0.75);
            EXPECT_LT(step / (perimeter / v), 1.25);
            previous = step;
            if (k + 1 < rings.size()) {
                EXPECT_FALSE(r.mesh.IsBoundaryNode(r.Slot(rings[k], 0)));
            }
        }
        mesh_checks::ExpectConsistent(r.mesh);
    }
}

TEST(MeshRadial, InnerRingsKeepTheirPointsApartAtRealWorldCoordinates) {
    // 120 points around a circle of radius 1: the innermost of the 20 rings
    // inside has points 0.0027 apart, less than 1e-9 of the coordinates.
    for (const DPoint centre : {DPoint{0.0, 0.0}, DPoint{4.2e5, 6.1e6}}) {
        SCOPED_TRACE(centre.y);
        const std::vector<DPoint> circle = mesh_point_sets::Circle(centre.x, centre.y, 1.0, 120);
        Radial r(circle, 2.0, 0);
        ASSERT_TRUE(r.built) << r.error;
        mesh_checks::ExpectConsistent(r.mesh);
        const int middle = r.mesh.FindNodeAt(centre.x, centre.y, kFirstMeshNode, 1e-6);
        ASSERT_GE(middle, 0);
        CMeshNeighbourIterator it = r.mesh.Neighbours(middle);
        int fan = 0;
        for (int n; it.Next(n);) ++fan;
        EXPECT_EQ(fan, 120);
    }
}

TEST(MeshRadial, DiagonalsAlternateByPointParity) {
    Radial r(Box(0, 0, 10, 6, 4), 3.0, 0);
    ASSERT_TRUE(r.built) << r.error;
    const int v = r.v();
    // The first band: from the excavation (slot 0) to the first ring between (slot 2).
    for (int i = 0; i < v; ++i) {
        SCOPED_TRACE(i);
        const int n = (i + 1) % v;
        const bool even = i % 2 == 0;
        EXPECT_EQ(r.mesh.FindEdge(r.Slot(2, n), r.Slot(0, i)) != nullptr, even);
        EXPECT_EQ(r.mesh.FindEdge(r.Slot(2, i), r.Slot(0, n)) != nullptr, !even);
    }
    for (const CMeshElement* t : mesh_checks::Elements(r.mesh)) {
        EXPECT_EQ(t->pairing, 0);
        EXPECT_EQ(t->materials.Get(0), 1);
        EXPECT_EQ(t->materials.Get(kLastStage), 1);
        EXPECT_GT(r.mesh.CircumDiameterSquared(t->corners[0], t->corners[1], t->corners[2]), 0.0);
    }
}

TEST(MeshRadial, QuadrilateralsPairTheCellsButNotTheCentreFan) {
    for (const int quads : {0, 1}) {
        SCOPED_TRACE(quads);
        Radial r(Box(0, 0, 10, 6, 4), 3.0, quads);
        ASSERT_TRUE(r.built) << r.error;
        mesh_checks::ExpectConsistent(r.mesh);
        const int v = r.v();

        // The centre of the excavation's box is a node whose neighbours are the
        // innermost ring, joined by a fan of plain triangles.
        const int centre = r.mesh.FindNodeAt(5, 3, kFirstMeshNode, -1);
        ASSERT_GE(centre, 0);
        std::set<int> neighbours;
        CMeshNeighbourIterator it = r.mesh.Neighbours(centre);
        for (int n; it.Next(n);) neighbours.insert(n);
        EXPECT_EQ(int(neighbours.size()), v);
        int fan = 0, plus = 0, minus = 0;
        for (const CMeshElement* t : mesh_checks::Elements(r.mesh)) {
            const bool at_centre = t->corners[0] == centre || t->corners[1] == centre || t->corners[2] == centre;
            if (at_centre) {
                ++fan;
                EXPECT_EQ(t->pairing, 0);
            }
            plus += t->pairing == 1;
            minus += t->pairing == -1;
        }
        EXPECT_EQ(fan, v);
        EXPECT_EQ(plus, minus);
        EXPECT_EQ(plus > 0, quads != 0);
        EXPECT_EQ(r.mesh.GetElementCount(), r.mesh.GetTriangleCount() - plus);

        // Inside: floor(distance to point 0 / mean segment length) + 1 rings,
        // the innermost at 1/n of the way out from the centre.
        const double step = 32.0 / v;
        const int rings = int(std::floor(std::hypot(5.0, 3.0) / step)) + 1;
        for (const int n : neighbours) {
            const CMeshNode* p = r.mesh.GetNode(n);
            const double dx = p->x() - 5.0, dy = p->y() - 3.0;
            EXPECT_LE(std::fabs(dx), 5.0 / rings + 1e-9);
            EXPECT_LE(std::fabs(dy), 3.0 / rings + 1e-9);
            EXPECT_TRUE(std::fabs(std::fabs(dx) - 5.0 / rings) < 1e-9 || std::fabs(std::fabs(dy) - 3.0 / rings) < 1e-9);
        }
    }
}

TEST(MeshRadial, FirstRingThatOvershootsMakesTheExcavationTheExternalBoundary) {
    // Steps of 10 around a 10 x 10 square towards a target of 4: the first
    // ring would overshoot by 6, more than the 4 it falls short without it.
    Radial r(Box(0, 0, 10, 10, 1), 0.4, 0);
    ASSERT_TRUE(r.built) << r.error;
    std::vector<int> external;
    ASSERT_EQ(r.mesh.GetExternalBoundaryNodes(external), 4);
    EXPECT_EQ(external, r.excavation);
    // Only the inside is meshed: one ring, the excavation, and the fan.
    EXPECT_EQ(r.mesh.GetNodeCount(), kFirstMeshNode + 4 + 1);
    EXPECT_EQ(r.mesh.GetTriangleCount(), 4);
    mesh_checks::ExpectConsistent(r.mesh);

    // A target just past the first ring keeps it.
    Radial kept(Box(0, 0, 10, 10, 1), 0.6, 0);
    ASSERT_TRUE(kept.built) << kept.error;
    ASSERT_EQ(kept.mesh.GetExternalBoundaryNodes(external), 4);
    EXPECT_NEAR(kept.Distance(kept.Slot(0, 0), external[0]), 6.0, 1e-12);
}

TEST(MeshRadial, RefusesWhatItCannotBuild) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // A concave outline with its vertex (2, 1) at the centre of its box.
    const std::vector<DPoint> arrow = {{0, 0}, {4, 0}, {2, 1}, {4, 2}, {0, 2}};
    // A C-shape that the centre of its box cannot see whole.
    const std::vector<DPoint> hook = {{0, 0}, {10, 0}, {10, 2}, {2, 2}, {2, 8}, {10, 8}, {10, 10}, {0, 10}};
    struct Case {
        const char* name;
        std::vector<DPoint> points;
        double factor;
        bool external;
        const char* says;
    };
    const Case cases[] = {
        {"factor 0", Box(0, 0, 10, 6, 2), 0.0, false, "expansion factor"},
        {"negative factor", Box(0, 0, 10, 6, 2), -3.0, false, "expansion factor"},
        {"factor not a number", Box(0, 0, 10, 6, 2), nan, false, "expansion factor"},
        {"infinite factor", Box(0, 0, 10, 6, 2), inf, false, "expansion factor"},
        {"too large a factor", Box(0, 0, 10, 6, 500), 1e300, false, "nodes"},
        {"with an external boundary", Box(0, 0, 10, 6, 2), 3.0, true, "external boundary"},
        {"no excavation", {}, 3.0, false, "excavation"},
        {"vertex at the centre", arrow, 3.0, false, "centre"},
        {"not seen whole from the centre", hook, 3.0, false, "fold"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QXMesh mesh;
        if (c.external) mesh.SetExternalBoundaryPoints(Box(-50, -50, 100, 100, 1), false);
        if (!c.points.empty()) mesh.AddExcavationBoundaryPoints(c.points);
        const int nodes = mesh.GetNodeCount();
        std::string error;
        EXPECT_FALSE(mesh.GenerateRadialMesh(c.factor, 0, error));
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
        EXPECT_EQ(mesh.GetNodeCount(), nodes);
        EXPECT_EQ(mesh.GetTriangleCount(), 0);
    }
}

}  // namespace
