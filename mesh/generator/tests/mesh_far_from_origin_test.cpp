#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "framework/core/polygon.h"
#include "mesh/generator/mesh.h"
#include "mesh/generator/mesh_options.h"
#include "mesh/generator/tests/mesh_checks.h"
#include "tests/fixtures/mesh_point_sets.h"

namespace {

using mesh_checks::DividedEvery;

// A model's boundaries near the origin.
struct Model {
    std::vector<DPoint> external;
    std::vector<std::vector<DPoint>> openings;
    std::vector<std::pair<std::vector<DPoint>, int>> lines;  // points, line kind
};

// The models of the table at a boundary spacing. Where a model's outer
// sides are long, the spacing divides its features (opening, slope face,
// lines) and the outer sides stay coarser, as such models are drawn.
Model Tunnel(double s) {
    const int around = int(std::lround(2.0 * M_PI * 5.0 / s));
    return {DividedEvery({{0, 0}, {100, 0}, {100, 60}, {0, 60}}, 2.0), {mesh_point_sets::Circle(50, 30, 5, around)},
            {}};
}

Model BoxWithExcavation(double s) {
    const std::vector<DPoint> excavation{{1.75, 0.75}, {2.25, 0.75}, {2.25, 1.25}, {1.75, 1.25}};
    return {DividedEvery({{0, 0}, {4, 0}, {4, 2}, {0, 2}}, s), {DividedEvery(excavation, s)}, {}};
}

Model SlopeWithThreeMaterialLines(double s) {
    Model m;
    // The slope face from (10, 5) to (5, 9), divided at the spacing.
    m.external = DividedEvery({{0, 0}, {16, 0}, {16, 5}, {10, 5}}, 1.0, false);
    m.external.pop_back();
    for (const DPoint& p : DividedEvery({{10, 5}, {5, 9}}, s, false)) m.external.push_back(p);
    m.external.pop_back();
    for (const DPoint& p : DividedEvery({{5, 9}, {0, 9}, {0, 0}}, 1.0, false)) m.external.push_back(p);
    m.external.pop_back();
    m.lines.push_back({DividedEvery({{1, 2}, {15, 2}}, s, false), kLineKindMaterial});
    m.lines.push_back({DividedEvery({{1, 4}, {15, 3.5}}, s, false), kLineKindMaterial});
    m.lines.push_back({DividedEvery({{1, 7}, {6.5, 7}}, s, false), kLineKindMaterial});
    return m;
}

Model Jointed(double s) {
    const std::vector<DPoint> joint = DividedEvery({{0, 3}, {10, 3}}, s, false);
    return {DividedEvery({{0, 0}, {10, 0}, {10, 6}, {0, 6}}, 0.5), {}, {{joint, kLineKindJointOpen}}};
}

std::vector<DPoint> Moved(std::vector<DPoint> points, const DPoint& by) {
    for (DPoint& p : points) p = {p.x + by.x, p.y + by.y};
    return points;
}

struct Figures {
    int elements = 0;
    double smallest_angle = 180.0;  // degrees, of the elements of the model
    double median_smallest = 0.0;
};

// The smallest angle of the triangle, in degrees.
double SmallestAngle(const DPoint& a, const DPoint& b, const DPoint& c) {
    const DPoint corner[3] = {a, b, c};
    double smallest = 180.0;
    for (int i = 0; i < 3; ++i) {
        const DPoint& p = corner[i];
        const DPoint& q = corner[(i + 1) % 3];
        const DPoint& r = corner[(i + 2) % 3];
        const double ux = q.x - p.x, uy = q.y - p.y, vx = r.x - p.x, vy = r.y - p.y;
        const double angle = std::atan2(std::fabs(ux * vy - uy * vx), ux * vx + uy * vy) * 180.0 / M_PI;
        smallest = std::min(smallest, angle);
    }
    return smallest;
}

// Meshes the model moved by `at` and checks what must hold wherever it
// sits; answers the figures to compare between places.
Figures MeshAndCheck(const Model& model, const DPoint& at) {
    Figures figures;
    QXMesh mesh;
    mesh.SetExternalBoundaryPoints(Moved(model.external, at), false);
    std::vector<std::vector<DPoint>> openings;
    for (const std::vector<DPoint>& opening : model.openings) {
        openings.push_back(Moved(opening, at));
        mesh.AddExcavationBoundaryPoints(openings.back());
    }
    for (const auto& [points, kind] : model.lines) mesh.AddInternalBoundaryPoints(Moved(points, at), kind);
    EXPECT_TRUE(mesh.GenerateMesh(kMeshTypeGraded, 0, 1.0, false)) << mesh.GetErrorText();
    if (mesh.GetTriangleCount() == 0) return figures;

    // Every boundary segment an edge.
    auto chain = [&](const CMeshBoundary& b, bool closed) {
        const int n = b.count();
        int missing = 0;
        for (int i = 0; i + (closed ? 0 : 1) < n; ++i) {
            int p = b.nodes[std::size_t(i)], q = b.nodes[std::size_t((i + 1) % n)];
            if (!mesh.FindEdgeBetweenNodes(p, q)) ++missing;
        }
        EXPECT_EQ(missing, 0) << "boundary segments that are no edge";
    };
    chain(mesh.GetExternalBoundary(), true);
    for (int i = 0; i < mesh.GetExcavationCount(); ++i) chain(*mesh.GetExcavation(i), true);
    for (int i = 0; i < mesh.GetInternalBoundaryCount(); ++i) chain(*mesh.GetInternalBoundary(i), false);

    std::vector<double> smallest;
    int turned = 0, misplaced = 0;
    for (const CMeshElement* t : mesh_checks::Elements(mesh)) {
        if (!(mesh_checks::Area2(mesh, t->corners[0], t->corners[1], t->corners[2]) > 0.0L)) ++turned;
        if (t->outside) continue;
        // Measured from the place the model was moved to.
        DPoint c[3];
        for (int k = 0; k < 3; ++k) {
            const CMeshNode* n = mesh.GetNode(t->corners[std::size_t(k)]);
            c[k] = {n->x() - at.x, n->y() - at.y};
        }
        const double cx = (c[0].x + c[1].x + c[2].x) / 3.0 + at.x, cy = (c[0].y + c[1].y + c[2].y) / 3.0 + at.y;
        bool in_opening = false;
        for (const std::vector<DPoint>& opening : openings) {
            if (PointInPolygonRaw(cx, cy, opening.size(), opening.data(), kEdgeNoTest, 0.0)) in_opening = true;
        }
        if (in_opening != bool(t->inside_excavation)) ++misplaced;
        if (t->inside_excavation) continue;
        ++figures.elements;
        smallest.push_back(SmallestAngle(c[0], c[1], c[2]));
    }
    EXPECT_EQ(turned, 0) << "clockwise or flat triangles";
    EXPECT_EQ(misplaced, 0) << "elements marked against the openings";
    if (!smallest.empty()) {
        figures.smallest_angle = *std::min_element(smallest.begin(), smallest.end());
        std::nth_element(smallest.begin(), smallest.begin() + std::ptrdiff_t(smallest.size() / 2), smallest.end());
        figures.median_smallest = smallest[smallest.size() / 2];
    }
    return figures;
}

// The models engineers draw at map coordinates mesh there as at the origin:
// the same element count within 1%, smallest angle and median smallest
// angle within 1 degree, every boundary segment an edge, every triangle
// counter-clockwise and no element in an opening.
TEST(MeshFarFromOrigin, ModelsMeshAsAtTheOrigin) {
    struct Entry {
        const char* name;
        Model (*make)(double);
    };
    const Entry models[] = {
        {"tunnel", Tunnel},
        {"box with excavation", BoxWithExcavation},
        {"slope with three material lines", SlopeWithThreeMaterialLines},
        {"jointed", Jointed},
    };
    const DPoint places[] = {{4.2e5, 6.1e6}, {-5e5, 5e5}};
    for (const Entry& entry : models) {
        for (const double spacing : {0.5, 0.1, 0.05, 0.03}) {
            SCOPED_TRACE(testing::Message() << entry.name << " at spacing " << spacing);
            const Model model = entry.make(spacing);
            const Figures origin = MeshAndCheck(model, {0, 0});
            ASSERT_GT(origin.elements, 0);
            for (const DPoint& at : places) {
                SCOPED_TRACE(testing::Message() << "at (" << at.x << ", " << at.y << ")");
                const Figures far = MeshAndCheck(model, at);
                EXPECT_NEAR(far.elements, origin.elements, 0.01 * origin.elements);
                EXPECT_NEAR(far.smallest_angle, origin.smallest_angle, 1.0);
                EXPECT_NEAR(far.median_smallest, origin.median_smallest, 1.0);
            }
        }
    }
}

}  // namespace
