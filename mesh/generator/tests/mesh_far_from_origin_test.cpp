#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "framework/core/polygon.h"
#include "mesh/generator/mesh.h"
#include "mesh/generator/mesh_options.h"
#include "mesh/generator/tests/mesh_checks.h"
#include "mesh/generator/tests/random_models.h"
#include "mesh/generator/tests/sample_models.h"
#include "mesh/generator/tests/shape_checks.h"

namespace {

using random_models::Model;
using random_models::Moved;
using sample_models::BoxWithExcavation;
using sample_models::Jointed;
using sample_models::SlopeWithThreeMaterialLines;
using sample_models::Tunnel;
using sample_models::TunnelWithMaterialLine;

// The element kinds of the mesh set-up: quadrilateral flag, midside flag.
struct Kind {
    const char* name;
    int quadrilateral;
    bool midside;
};
constexpr Kind kKinds[] = {
    {"3-noded triangles", 0, false},
    {"6-noded triangles", 0, true},
    {"4-noded quadrilaterals", 1, false},
    {"8-noded quadrilaterals", 1, true},
};

// Enters the model moved by `at`, its external boundary restrained as the
// document enters it, and generates its mesh.
void Generate(QXMesh& mesh, const Model& model, const DPoint& at, int mesh_type, const Kind& kind) {
    mesh.SetExternalBoundaryPoints(Moved(model.external, at), true);
    for (const std::vector<DPoint>& opening : model.openings) mesh.AddExcavationBoundaryPoints(Moved(opening, at));
    for (const auto& [points, kind_of_line] : model.lines) {
        mesh.AddInternalBoundaryPoints(Moved(points, at), kind_of_line);
    }
    EXPECT_TRUE(mesh.GenerateMesh(mesh_type, kind.quadrilateral, 1.0, kind.midside)) << mesh.GetErrorText();
}

struct Figures {
    int elements = 0;
    double smallest_angle = 180.0;  // degrees, of the elements of the model
    double median_smallest = 0.0;
};

// The angle at p between the directions to q and r, in degrees.
double AngleAt(const DPoint& p, const DPoint& q, const DPoint& r) {
    const double ux = q.x - p.x, uy = q.y - p.y, vx = r.x - p.x, vy = r.y - p.y;
    return std::atan2(std::fabs(ux * vy - uy * vx), ux * vx + uy * vy) * 180.0 / M_PI;
}

// The smallest angle of the triangle, in degrees.
double SmallestAngle(const DPoint& a, const DPoint& b, const DPoint& c) {
    return std::min({AngleAt(a, b, c), AngleAt(b, c, a), AngleAt(c, a, b)});
}

// Meshes the model moved by `at` and checks what must hold wherever it
// sits; answers the figures to compare between places.
Figures MeshAndCheck(const Model& model, const DPoint& at) {
    Figures figures;
    QXMesh mesh;
    Generate(mesh, model, at, kMeshTypeGraded, kKinds[0]);
    std::vector<std::vector<DPoint>> openings;
    for (const std::vector<DPoint>& opening : model.openings) openings.push_back(Moved(opening, at));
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

// The smallest corner angle of the faces in the ground (a quadrilateral
// whole, without its diagonal), in degrees, measured from `at`.
double SmallestFaceAngle(const QXMesh& mesh, const DPoint& at) {
    double smallest = 180.0;
    for (const shape_checks::Face& f : shape_checks::Faces(mesh, false)) {
        const std::size_t n = f.nodes.size();
        for (std::size_t i = 0; i < n; ++i) {
            auto place = [&](int node) { return DPoint{mesh.GetNode(node)->x() - at.x, mesh.GetNode(node)->y() - at.y}; };
            smallest = std::min(
                smallest, AngleAt(place(f.nodes[i]), place(f.nodes[(i + 1) % n]), place(f.nodes[(i + n - 1) % n])));
        }
    }
    return smallest;
}

// Every element kind gives far out the mesh it gives at the origin, moved:
// the same nodes in the same order at the same places (within a rounding of
// the far coordinates), the same elements with the same corners, pairing and
// midside nodes in the same order, and so the same smallest angle (to a
// ten-thousandth of a degree: the far coordinates' rounding over the
// shortest sides).
TEST(MeshFarFromOrigin, EveryElementKindGivesTheOriginsMeshMoved) {
    struct Entry {
        const char* name;
        Model model;
        int mesh_type;
    };
    const Entry models[] = {
        {"tunnel with a material line", TunnelWithMaterialLine(0.5), kMeshTypeUniform},
        {"box at 0.05", BoxWithExcavation(0.05), kMeshTypeGraded},
        {"slope with three material lines", SlopeWithThreeMaterialLines(0.05), kMeshTypeGraded},
        {"jointed", Jointed(0.1), kMeshTypeUniform},
    };
    const DPoint far{5e5, 4.5e6};
    for (const Entry& entry : models) {
        for (const Kind& kind : kKinds) {
            SCOPED_TRACE(testing::Message() << entry.name << ", " << kind.name);
            QXMesh origin, moved;
            Generate(origin, entry.model, {0, 0}, entry.mesh_type, kind);
            Generate(moved, entry.model, far, entry.mesh_type, kind);
            ASSERT_GT(origin.GetTriangleCount(), 0);
            EXPECT_EQ(moved.GetElementType(), origin.GetElementType());
            ASSERT_EQ(moved.GetNodeCount(), origin.GetNodeCount());
            ASSERT_EQ(moved.GetTriangleCount(), origin.GetTriangleCount());
            int misplaced = 0;
            for (int i = 4; i < origin.GetNodeCount(); ++i) {
                const CMeshNode* o = origin.GetNode(i);
                const CMeshNode* m = moved.GetNode(i);
                if (std::fabs(m->x() - far.x - o->x()) > 1e-6 || std::fabs(m->y() - far.y - o->y()) > 1e-6 ||
                    m->midside != o->midside) {
                    ++misplaced;
                }
            }
            EXPECT_EQ(misplaced, 0) << "nodes not at the origin's places moved";
            const std::vector<const CMeshElement*> a = mesh_checks::Elements(origin), b = mesh_checks::Elements(moved);
            ASSERT_EQ(a.size(), b.size());
            int unlike = 0;
            for (std::size_t i = 0; i < a.size(); ++i) {
                if (a[i]->corners != b[i]->corners || a[i]->pairing != b[i]->pairing ||
                    a[i]->midsides != b[i]->midsides || a[i]->outside != b[i]->outside ||
                    a[i]->inside_excavation != b[i]->inside_excavation) {
                    ++unlike;
                }
            }
            EXPECT_EQ(unlike, 0) << "elements unlike the origin's";
            EXPECT_NEAR(SmallestFaceAngle(moved, far), SmallestFaceAngle(origin, {0, 0}), 1e-4);
        }
    }
}

}  // namespace
