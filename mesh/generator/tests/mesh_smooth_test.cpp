#include <vector>

#include <gtest/gtest.h>

#include "mesh/generator/mesh.h"
#include "mesh/generator/tests/mesh_checks.h"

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

TEST(MeshSmooth, StopsOnTheRatioOfXToItsOwnValue) {
    // The same frame near the origin and at x = 1e6: the ratio to x is a
    // millionth as large there, and the sweeps stop after the first.
    struct Case {
        const char* name;
        double x0;
        bool beyond_ten_sweeps;
    };
    const Case cases[] = {{"near the origin", 0.0, true}, {"far from the origin", 1e6, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CountingMesh mesh;
        // Interior nodes squeezed to the left edge move right for many sweeps.
        Frame(mesh, c.x0, 0.05);
        mesh.steps = 0;
        mesh.SmoothMesh();
        EXPECT_EQ(mesh.steps > 0, c.beyond_ten_sweeps) << mesh.steps;
        EXPECT_LE(mesh.steps, 5);
    }
}

TEST(MeshSmooth, MovesTowardSmallerXAndToZeroEndAfterOneSweep) {
    struct Case {
        const char* name;
        double start_x;
    };
    // Neighbours at x = -1 and 1: the node's new x is exactly 0.
    const Case cases[] = {{"from positive x to 0", 0.5}, {"from 0 to 0", 0.0}, {"moving left", 0.4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QXMesh mesh;
        mesh.AddNode(-1, -1, true, false);
        mesh.AddNode(1, -1, true, false);
        mesh.AddNode(1, 1, true, false);
        mesh.AddNode(-1, 1, true, false);
        const int n = mesh.AddNode(c.start_x, 0.3, false, false);
        mesh.PlaceBoundingNodes();
        mesh.Triangulate(nullptr);
        mesh.SmoothMesh();
        EXPECT_EQ(mesh.GetNode(n)->x(), 0.0);
        EXPECT_EQ(mesh.GetNode(n)->y(), 0.0);
    }
}

}  // namespace
