/*
 * Checks node placement, graded and uniform, in a model with an outline, a circular opening and a
 * material line. EnterModel fills a mesh, one of the insert calls appends nodes after the boundary
 * nodes, and the tests read positions and flags back by node number. Placement has to repeat
 * exactly from one fresh mesh to the next, and a cancelled mesh has to work again once ClearMesh
 * has been called and the model entered anew.
 */
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "framework/core/progress.h"
#include "mesh/generator/mesh.h"
#include "mesh/generator/node_placement.h"
#include "mesh/fixtures/mesh_point_sets.h"

namespace {

// A mesh whose cancel check raises the cancel after a number of calls.
class CancellingMesh : public QXMesh {
public:
    void CheckCancel() override {
        // A negative cancel_after ends the condition before the increment, so checks counts only
        // while a limit is set. With a limit of 5 the sixth call throws.
        if (cancel_after >= 0 && ++checks > cancel_after) throw CMeshException(kMeshCancelled);
    }
    int cancel_after = -1;
    int checks = 0;
};

std::vector<DPoint> Rectangle(double x0, double y0, double x1, double y1, int per_side) {
    std::vector<DPoint> points;
    const double corners[5][2] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}, {x0, y0}};
    for (int s = 0; s < 4; ++s) {
        // i stops short of per_side, so each side leaves its end corner to the next side and no
        // point is doubled. EnterModel's 30 per side gives 120 points.
        for (int i = 0; i < per_side; ++i) {
            const double t = double(i) / per_side;
            points.push_back({corners[s][0] + t * (corners[s + 1][0] - corners[s][0]),
                              corners[s][1] + t * (corners[s + 1][1] - corners[s][1])});
        }
    }
    return points;
}

// A 20 x 12 rectangle with a circular opening and a material line.
void EnterModel(QXMesh& mesh, double dx = 0.0, double dy = 0.0) {
    mesh.AddExcavationBoundaryPoints(mesh_point_sets::Circle(dx + 10, dy + 6, 2, 24));
    mesh.SetExternalBoundaryPoints(Rectangle(dx, dy, dx + 20, dy + 12, 30), false);
    std::vector<DPoint> line;
    for (int i = 0; i <= 40; ++i) line.push_back({dx + 0.5 * i, dy + 9 + 0.0125 * i});
    mesh.AddInternalBoundaryPoints(line, 3);
}

std::vector<DPoint> NodesFrom(const QXMesh& mesh, int first) {
    std::vector<DPoint> nodes;
    for (int i = first; i < mesh.GetNodeCount(); ++i) nodes.push_back({mesh.GetNode(i)->x(), mesh.GetNode(i)->y()});
    return nodes;
}

}  // namespace

TEST(MeshPlace, PlacedNodesFollowTheBoundaryNodesAsOrdinaryNodes) {
    for (const bool graded : {true, false}) {
        SCOPED_TRACE(graded ? "graded" : "uniform");
        QXMesh mesh;
        EnterModel(mesh);
        const int boundary_end = mesh.GetNodeCount();
        GKT_ProgressStep step(nullptr, 1.0);
        EXPECT_TRUE(graded ? mesh.InsertGradedNodes(&step) : mesh.InsertUniformNodes());
        // More than 100 placed nodes are required first, as the loop below would check nothing if
        // none had been added.
        ASSERT_GT(mesh.GetNodeCount(), boundary_end + 100);
        for (int i = boundary_end; i < mesh.GetNodeCount(); ++i) {
            EXPECT_FALSE(mesh.GetNode(i)->boundary) << i;
            EXPECT_FALSE(mesh.GetNode(i)->midside) << i;
            const CMeshNode* n = mesh.GetNode(i);
            // Graded nodes keep clear of the segments; uniform ones of the nodes.
            if (graded) {
                EXPECT_FALSE(mesh.IsNearBoundary(n->x(), n->y())) << i;
            } else {
                double shortest, longest;
                const double spacing = mesh.GetBoundarySegmentLengths(shortest, longest);
                // Comparing with lower numbers only covers each pair once and includes the
                // boundary nodes.
                for (int j = kFirstMeshNode; j < i; ++j) {
                    ASSERT_GE(std::hypot(mesh.GetNode(j)->x() - n->x(), mesh.GetNode(j)->y() - n->y()), 0.5 * spacing);
                }
            }
        }
        // Two fresh meshes of the same model place the same nodes.
        QXMesh again;
        EnterModel(again);
        if (graded) {
            again.InsertGradedNodes(nullptr);
        } else {
            again.InsertUniformNodes();
        }
        // The graded runs differ in their progress step, one given and one null, so exact equality
        // also shows that progress has no influence on placement.
        const std::vector<DPoint> a = NodesFrom(mesh, 0), b = NodesFrom(again, 0);
        ASSERT_EQ(a.size(), b.size());
        for (std::size_t i = 0; i < a.size(); ++i) {
            EXPECT_EQ(a[i].x, b[i].x);
            EXPECT_EQ(a[i].y, b[i].y);
        }
    }
}

TEST(MeshPlace, FiltersReadTheStoredBoundaries) {
    QXMesh mesh;
    EnterModel(mesh);
    double shortest, longest;
    // The circle's chords are 2 x 2 sin(7.5 deg); the external segments 20/30 and 12/30.
    const double mean = mesh.GetBoundarySegmentLengths(shortest, longest);
    EXPECT_NEAR(shortest, 0.4, 1e-12);
    EXPECT_NEAR(longest, 20.0 / 30.0, 1e-12);
    EXPECT_GT(mean, shortest);
    // The material line is at 9 + 0.0125 * 30 = 9.375 where x is 15, so 9.3 is 0.075 below it. The
    // outside point is 3 away from the outline and so not near, yet it is refused: acceptance
    // depends on more than IsNearBoundary.
    struct Case { const char* name; double x, y; bool near; int accepted; };
    const Case cases[] = {
        {"open ground", 5, 4, false, 1},
        {"by the external boundary", 16.0 / 3.0, 0.1, true, 0},
        {"by the material line", 15, 9.3, true, 0},
        {"outside", -3, 4, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(mesh.IsNearBoundary(c.x, c.y), c.near);
        EXPECT_EQ(mesh.AcceptUniformPoint(c.x, c.y, 0.4), c.accepted);
    }
}

TEST(MeshPlace, GradedProgressEndsAtNineTenthsOfItsStep) {
    QXMesh mesh;
    EnterModel(mesh);
    GKT_ProgressStep step(nullptr, 1.0);
    mesh.InsertGradedNodes(&step);
    EXPECT_DOUBLE_EQ(step.contribution(true), 0.9);
}

TEST(MeshPlace, CancelMidwayLeavesAMeshThatPlacesAgain) {
    for (const bool graded : {true, false}) {
        SCOPED_TRACE(graded ? "graded" : "uniform");
        CancellingMesh mesh;
        // The model is entered outside the try block, so it must get by with at most five checks;
        // a throw from there would end the test.
        mesh.cancel_after = 5;
        EnterModel(mesh, 1e6, 2e6);
        const int boundary_end = mesh.GetNodeCount();
        try {
            graded ? mesh.InsertGradedNodes(nullptr) : mesh.InsertUniformNodes();
            FAIL() << "not cancelled";
        } catch (const CMeshException& e) {
            EXPECT_EQ(e.GetCode(), kMeshCancelled);
        }
        mesh.ClearMesh();
        // checks keeps its count through ClearMesh, so a limit left at 5 would throw on the next
        // check.
        mesh.cancel_after = -1;
        EnterModel(mesh, 1e6, 2e6);
        EXPECT_EQ(mesh.GetNodeCount(), boundary_end);
        graded ? mesh.InsertGradedNodes(nullptr) : mesh.InsertUniformNodes();
        QXMesh fresh;
        EnterModel(fresh, 1e6, 2e6);
        graded ? fresh.InsertGradedNodes(nullptr) : fresh.InsertUniformNodes();
        // Uniform nodes differ: the cancelled run has drawn its numbers.
        if (graded) {
            EXPECT_EQ(mesh.GetNodeCount(), fresh.GetNodeCount());
        } else {
            EXPECT_GT(mesh.GetNodeCount(), boundary_end);
        }
    }
}
