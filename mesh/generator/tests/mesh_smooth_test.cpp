#include <cmath>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "mesh/generator/mesh.h"
#include "mesh/generator/mesh_options.h"
#include "mesh/generator/tests/mesh_checks.h"
#include "mesh/fixtures/mesh_point_sets.h"

namespace {

class CountingMesh : public QXMesh {
public:
    int steps = 0;
    void ProgressStep(int a, int b) override {
        ++steps;
        QXMesh::ProgressStep(a, b);
    }
};

// A square frame of boundary nodes, 24 across, around a grid of interior
// nodes whose columns are spaced `spacing` from x0 + 1, triangulated.
void Frame(QXMesh& mesh, double x0, double spacing) {
    constexpr int kSide = 24;
    for (int i = 0; i <= kSide; ++i) {
        mesh.AddNode(x0 + i, 0, true, false);
        mesh.AddNode(x0 + i, kSide, true, false);
        if (i > 0 && i < kSide) {
            mesh.AddNode(x0, i, true, false);
            mesh.AddNode(x0 + kSide, i, true, false);
        }
    }
    for (int i = 0; i < kSide / 2; ++i) {
        for (int j = 1; j < kSide; j += 2) mesh.AddNode(x0 + 1 + i * spacing, j + 0.1 * (i % 2), false, false);
    }
    mesh.PlaceBoundingNodes();
    mesh.Triangulate(nullptr);
}

std::vector<DPoint> Points(const QXMesh& mesh) {
    std::vector<DPoint> out;
    for (int i = 0; i < mesh.GetNodeCount(); ++i) out.push_back({mesh.GetNode(i)->x(), mesh.GetNode(i)->y()});
    return out;
}

TEST(MeshSmooth, MovesOnlyInteriorNodesTowardsTheirNeighbours) {
    CountingMesh mesh;
    Frame(mesh, 0.0, 1.9);
    const std::vector<DPoint> before = Points(mesh);
    EXPECT_TRUE(mesh.SmoothMesh());
    const std::vector<DPoint> after = Points(mesh);
    int moved = 0;
    for (int i = 0; i < mesh.GetNodeCount(); ++i) {
        if (i < 4 || mesh.IsBoundaryNode(i)) {
            EXPECT_EQ(after[std::size_t(i)].x, before[std::size_t(i)].x) << i;
            EXPECT_EQ(after[std::size_t(i)].y, before[std::size_t(i)].y) << i;
        } else if (after[std::size_t(i)].x != before[std::size_t(i)].x) {
            ++moved;
        }
    }
    EXPECT_EQ(moved, 12 * 12);
    mesh_checks::ExpectConsistent(mesh);
}

// The sweeps stop when no node moves by 1e-4 of the mean length of its
// edges: a frame smooths alike near the origin and far from it (its grid
// settles slowly and takes every sweep), and a lone node at the mean of its
// neighbours stops the sweeps after the one that found it there.
TEST(MeshSmooth, SweepsAlikeWhereverTheModelSits) {
    CountingMesh at_origin;
    Frame(at_origin, 0.0, 1.9);
    at_origin.SmoothMesh();
    EXPECT_EQ(at_origin.GetSmoothingSweeps(), 50);
    const std::vector<DPoint> settled = Points(at_origin);
    for (const double x0 : {1e6, 4.2e5, -5e5}) {
        SCOPED_TRACE(x0);
        CountingMesh far;
        Frame(far, x0, 1.9);
        far.SmoothMesh();
        EXPECT_EQ(far.GetSmoothingSweeps(), 50);
        const std::vector<DPoint> moved = Points(far);
        for (int i = kFirstMeshNode; i < far.GetNodeCount(); ++i) {
            ASSERT_NEAR(moved[std::size_t(i)].x - x0, settled[std::size_t(i)].x, 1e-6) << i;
            ASSERT_NEAR(moved[std::size_t(i)].y, settled[std::size_t(i)].y, 1e-6) << i;
        }
    }
    for (const double x0 : {0.0, 1e6, 4.2e5, -5e5}) {
        SCOPED_TRACE(x0);
        QXMesh lone;
        for (const DPoint p : {DPoint{-1, -1}, DPoint{1, -1}, DPoint{1, 1}, DPoint{-1, 1}}) {
            lone.AddNode(x0 + p.x, p.y, true, false);
        }
        const int n = lone.AddNode(x0 + 0.5, 0.3, false, false);
        lone.PlaceBoundingNodes();
        lone.Triangulate(nullptr);
        lone.SmoothMesh();
        EXPECT_EQ(lone.GetSmoothingSweeps(), 2);
        EXPECT_EQ(lone.GetNode(n)->x(), x0);
        EXPECT_EQ(lone.GetNode(n)->y(), 0.0);
    }
}

using mesh_point_sets::Circle;

// Long undivided outer sides round finely divided openings: the mean of a
// node's neighbours can lie beyond the opening's boundary, where a move
// would turn triangles over. Such moves are not made, and a generation
// that answers true has every triangle counter-clockwise.
TEST(MeshSmooth, NoMoveTurnsATriangleOver) {
    struct Model {
        std::string name;
        std::vector<DPoint> outer;
        std::vector<std::vector<DPoint>> openings;
    };
    std::vector<Model> models;
    models.push_back({"100 x 60 by its corners, an opening of radius 5 in 85 points",
                      {{0, 0}, {100, 0}, {100, 60}, {0, 60}},
                      {Circle(50, 30, 5, 85)}});
    // Outer polygons of 5 to 9 corners, 40 to 60 from the centre, round one
    // to three openings of radius 2 to 5 divided every 0.2 to 0.5.
    std::mt19937 random(5);
    auto uniform = [&](double low, double high) {
        return low + (high - low) * (double(random()) / 4294967296.0);
    };
    for (int m = 0; m < 5; ++m) {
        Model model{"random model " + std::to_string(m), {}, {}};
        const int corners = 5 + int(random() % 5);
        for (int k = 0; k < corners; ++k) {
            const double t = 2.0 * M_PI * (k + uniform(-0.3, 0.3)) / corners;
            const double r = uniform(40, 60);
            model.outer.push_back({50 + r * std::cos(t), 50 + r * std::sin(t)});
        }
        const int openings = 1 + int(random() % 3);
        const DPoint centres[3] = {{50, 50}, {40, 45}, {58, 56}};
        for (int k = 0; k < openings; ++k) {
            const double r = k == 0 ? uniform(2, 5) : uniform(2, 3);
            const int n = int(2.0 * M_PI * r / uniform(0.1, 0.4));
            model.openings.push_back(Circle(centres[k].x, centres[k].y, r, n));
        }
        models.push_back(std::move(model));
    }
    for (const Model& model : models) {
        for (const int type : {kMeshTypeGraded, kMeshTypeUniform}) {
            SCOPED_TRACE(model.name + ", mesh type " + std::to_string(type));
            QXMesh mesh;
            mesh.SetExternalBoundaryPoints(model.outer, false);
            for (const std::vector<DPoint>& opening : model.openings) mesh.AddExcavationBoundaryPoints(opening);
            ASSERT_TRUE(mesh.GenerateMesh(type, 0, 1.0, false)) << mesh.GetErrorText();
            int turned = 0;
            for (const CMeshElement* t : mesh_checks::Elements(mesh)) {
                if (!(mesh_checks::Area2(mesh, t->corners[0], t->corners[1], t->corners[2]) > 0.0L)) ++turned;
            }
            EXPECT_EQ(turned, 0) << "of " << mesh.GetTriangleCount();
            mesh_checks::ExpectConsistent(mesh);
        }
    }
}

}  // namespace
