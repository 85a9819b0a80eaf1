/*
 * Takes one model through the whole chain: boundaries are entered, validated, discretized and
 * handed to the mesher, and the graded triangle mesh is then checked against them. The entity
 * manager carries the state between the steps, since the boundaries it holds receive the division
 * points that later become mesh nodes. Validation therefore has to come before discretization, and
 * discretization before meshing. The helpers walk the elements, list the points of each segment
 * and draw the result for comparison with a reviewed picture.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "framework/cad/drawing/entity_manager.h"
#include "framework/core/polygon.h"
#include "framework/core/units.h"
#include "framework/entities/view_mapper.h"
#include "mesh/generator/mesh.h"
#include "mesh/generator/mesh_options.h"
#include "model/objects/boundaries/bound_excavation.h"
#include "model/objects/boundaries/bound_external.h"
#include "model/objects/boundaries/bound_joint_mat_helper.h"
#include "model/objects/boundaries/boundary_sets.h"
#include "model/objects/boundaries/discretization.h"
#include "model/objects/boundaries/discretize_steps.h"
#include "model/objects/boundaries/tests/boundary_fixtures.h"
#include "model/objects/settings/model_kinds.h"
#include "model/objects/settings/project_settings.h"
#include "model/objects/tools/tests/tool_canvas.h"
#include "plat/gdi.h"
#include "plat/image.h"
#include "platform/testing/image_probe.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// The mesh's elements form a ring starting at the first.
template <class F>
void for_each_element(const QXMesh& mesh, F&& visit) {
    const CMeshElement* first = mesh.GetFirstElement();
    for (const CMeshElement* e = first; e;) {
        visit(*e);
        // Turns to null instead of visiting the first element a second time. In an empty mesh the
        // first element is null and the body never runs.
        e = e->next == first ? nullptr : e->next;
    }
}

// Every point of the boundary, vertices and discretization, in mesher order
// from the start of each segment to its end.
std::vector<std::vector<DPoint>> segment_sequences(const CQuarvelMeshablePoly& b) {
    std::vector<std::vector<DPoint>> out;
    for (int i = b.FirstSegment(); i <= b.get_last_index(); ++i) {
        // Both ends go in, so a vertex shared by two segments appears in both sequences, and a
        // segment without division points still yields one interval.
        std::vector<DPoint> seq{b.SegmentStart(i)};
        for (const DPoint& p : b.get_segment_points(i)) seq.push_back(p);
        seq.push_back(b.SegmentEnd(i));
        out.push_back(std::move(seq));
    }
    return out;
}

void draw_picture(GKT_EntityManager& manager, const QXMesh& mesh, const CModelData& setup, const std::string& name) {
    plat::Image image{800, 500, plat::rgb(255, 255, 255)};
    plat::CairoDc dc{image};
    GKT_Units units{kUnitsMetricMPa};
    GKT_ViewMapper mapper;
    mapper.attach(nullptr, &units, nullptr, nullptr, "Test");
    // The 110 by 70 window leaves a margin of 5 units around the 100 by 60 model.
    mapper.set_world_origin(-5.0, 65.0);
    mapper.set_world_size(110.0, 70.0);
    mapper.set_device_origin(0, 0);
    mapper.set_device_size(800, 500);
    mapper.set_dc(&dc);
    // Outlines only, so that each tile's count follows the elements' edges
    // there; the excavation's elements in their own colour.
    dc.SelectObject(plat::Brush::null());
    for_each_element(mesh, [&](const CMeshElement& e) {
        if (e.outside) return;
        dc.SelectObject(plat::Pen{plat::PS_SOLID, 1,
                                  e.inside_excavation ? plat::rgb(230, 140, 40) : plat::rgb(120, 150, 200)});
        std::vector<plat::Point> corners;
        for (int c : e.corners) corners.push_back(mapper.world_to_device(mesh.GetNode(c)->x(), mesh.GetNode(c)->y()));
        dc.Polygon(corners);
    });
    // The default regions, hatched, under the boundaries.
    CEnt_Discretization regions(&manager);
    std::string error;
    EXPECT_TRUE(SetAutomaticDiscretization(regions, setup, error)) << error;
    regions.show();
    regions.draw(dc, &mapper);
    for (CEntity* entity : manager.entities()) {
        if (auto* line = dynamic_cast<CPolyLine*>(entity)) {
            // This changes the entity itself, and the setting stays on after the drawing.
            line->set_show_segment_points(true);
            line->draw(dc, &mapper);
        }
    }
    std::vector<plat::Rect> tiles;
    // Four columns of 200 by four rows of 125 cover the 800 by 500 image exactly.
    for (int y = 0; y < 500; y += 125)
        for (int x = 0; x < 800; x += 200) tiles.push_back({x, y, x + 200, y + 125});
    tool_test::expect_like_reviewed_picture(image, name + ".png", tiles);
}

TEST(DiscretizeAndMesh, EnteredBoundariesAreValidatedDiscretizedAndMeshedGraded) {
    GKT_EntityManager manager;
    SetUpModelFilterSlots(manager);
    auto* settings = new CProjectSettings;
    manager.add_entity(settings, false);

    EnterBoundary(manager, std::make_unique<CBound_External>(), {{0, 0}, {100, 0}, {100, 60}, {0, 60}});
    // The excavation is entered clockwise; validation turns it round.
    std::vector<DPoint> circle;
    // The negative angle gives the clockwise order: k = 0 is (56, 30) and k = 6 is (50, 24), so
    // the outline first runs downwards.
    for (int k = 0; k < 24; ++k) circle.push_back({50 + 6 * std::cos(-2 * kPi * k / 24), 30 + 6 * std::sin(-2 * kPi * k / 24)});
    CQuarvelMeshablePoly& excavation = EnterBoundary(manager, std::make_unique<CBound_Excavation>(), circle);
    // The ends lie on the left and right sides of the external boundary, away from its vertices.
    // The line stays above the excavation, whose top is at y = 36.
    EnterBoundary(manager, std::make_unique<CBound_Material>(), {{0, 45}, {40, 47}, {100, 45}});
    ASSERT_TRUE(excavation.is_closed());
    // Without this precondition the check after validation would also pass if nothing had been
    // turned round.
    ASSERT_TRUE(excavation.is_clockwise());

    std::string message;
    ASSERT_TRUE(ValidateBoundaries(manager, settings, true, message)) << message;
    EXPECT_FALSE(excavation.is_clockwise());

    CEnt_Discretization entity(&manager);
    CEnt_Discretization store(&manager);
    std::string status;
    ASSERT_TRUE(Discretize(manager, entity, store, settings->model_data(), status)) << status;
    EXPECT_EQ(status.rfind("Discretizations:   Excavation: ", 0), 0u) << status;
    EXPECT_NE(status.find("  Material: "), std::string::npos) << status;
    // With 75 nodes asked for, each of the 24 sides gets 75 / 24 + 0.8 = 3.925, truncated to 3.
    // That makes 72, which the tolerance of 3 just admits.
    EXPECT_NEAR(entity.CountBoundaryElements(kTypeExcavation), 75, 3);

    QXMesh mesh;
    // Has to follow Discretize, so that the division points are on the boundaries when the mesh
    // takes them over.
    AddBoundariesToMesh(manager, mesh, true);
    CMeshGenerationOptions options;
    ASSERT_TRUE(MeshOptionsFromSettings(kSettingsMeshGraded, kSettingsElementT3, options));
    ASSERT_TRUE(mesh.GenerateMesh(options.mesh_type, options.quadrilateral, 0.0, options.midside)) << mesh.GetErrorText();

    // Every discretization point is a boundary node, every interval a mesh edge.
    int intervals = 0;
    for (CEntity* e : manager.entities()) {
        const auto* b = dynamic_cast<const CQuarvelMeshablePoly*>(e);
        if (!b) continue;
        for (const std::vector<DPoint>& seq : segment_sequences(*b)) {
            std::vector<int> nodes;
            for (const DPoint& p : seq) {
                const int node = mesh.FindNodeAt(p.x, p.y, kFirstMeshNode, -1.0);
                // Stops the test at a point without a node, since the number is used for further
                // lookups below.
                ASSERT_GE(node, kFirstMeshNode) << p.x << "," << p.y;
                EXPECT_TRUE(mesh.IsBoundaryNode(node)) << p.x << "," << p.y;
                nodes.push_back(node);
            }
            // A sequence of n points has n - 1 intervals. Pairs are taken only within one segment,
            // and the counter runs on across all boundaries.
            for (std::size_t k = 0; k + 1 < nodes.size(); ++k, ++intervals)
                EXPECT_NE(mesh.FindEdge(nodes[k], nodes[k + 1]), nullptr)
                    << seq[k].x << "," << seq[k].y << " - " << seq[k + 1].x << "," << seq[k + 1].y;
        }
    }
    // Guards against empty loops: with no boundaries or no points, the checks above would pass
    // without testing anything.
    EXPECT_GT(intervals, 150);

    // The elements inside the excavation, and only those, are flagged; together
    // they cover its area.
    CPointList outline;
    excavation.get_vertex_list(outline);
    double excavated = 0.0;
    int inside = 0, flagged = 0;
    for_each_element(mesh, [&](const CMeshElement& element) {
        const CMeshElement* e = &element;
        if (e->outside) return;
        const CMeshNode* a = mesh.GetNode(e->corners[0]);
        const CMeshNode* b = mesh.GetNode(e->corners[1]);
        const CMeshNode* c = mesh.GetNode(e->corners[2]);
        // The centroid lies strictly inside its triangle. As the outline's intervals are mesh
        // edges, no triangle straddles the outline, and the centroid decides for the whole
        // element.
        const double cx = (a->x() + b->x() + c->x()) / 3, cy = (a->y() + b->y() + c->y()) / 3;
        const bool in_excavation = PointInPolygon(cx, cy, outline, kEdgeNoTest, 0.0);
        EXPECT_EQ(e->inside_excavation != 0, in_excavation) << cx << "," << cy;
        inside += in_excavation;
        flagged += e->inside_excavation != 0;
        // Half the cross product of two sides is the triangle's area; fabs makes it independent of
        // the corner order.
        if (e->inside_excavation)
            excavated += std::fabs((b->x() - a->x()) * (c->y() - a->y()) - (c->x() - a->x()) * (b->y() - a->y())) / 2;
    });
    EXPECT_GT(flagged, 20);
    EXPECT_EQ(inside, flagged);
    // The area meant is that of the 24-sided polygon, about 111.8, not the circle's 113.1.
    // Straight sides let the triangles fill it exactly, so the tolerance only has to absorb
    // rounding.
    EXPECT_NEAR(excavated, excavation.get_area(), 1e-6 * excavation.get_area());

    draw_picture(manager, mesh, settings->model_data(), "discretize_and_mesh_graded_t3");
}

}  // namespace
