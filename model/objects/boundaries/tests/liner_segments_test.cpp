#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "framework/cad/drawing/entity_manager.h"
#include "mesh/generator/liner_element.h"
#include "mesh/generator/mesh.h"
#include "mesh/generator/mesh_options.h"
#include "model/objects/boundaries/bound_external.h"
#include "model/objects/boundaries/bound_joint_mat_helper.h"
#include "model/objects/boundaries/boundary_sets.h"
#include "model/objects/boundaries/tests/boundary_fixtures.h"

namespace {

// Every segment divided into pieces of length 1.
void DivideAtUnitSteps(CQuarvelMeshablePoly& b) {
    for (int i = b.FirstSegment(); i <= b.get_last_index(); ++i) {
        const DPoint s = b.SegmentStart(i), e = b.SegmentEnd(i);
        const int n = int(std::lround(std::hypot(e.x - s.x, e.y - s.y)));
        CPointList points;
        for (int k = 1; k < n; ++k) points.append({s.x + (e.x - s.x) * k / n, s.y + (e.y - s.y) * k / n});
        b.set_segment_points(i, points);
    }
}

// The 10 x 10 square crossed at y 5 by a material boundary with a vertex
// at x 5, so segment 1 runs from x 0 to 5 and segment 2 from 5 to 10.
class MeshedMaterialLine : public ::testing::Test {
protected:
    void SetUp() override {
        SetUpModelFilterSlots(manager);
        auto* external = Add<CBound_External>(manager, square(0, 0, 10));
        line = Add<CBound_Material>(manager, {{0, 5}, {5, 5}, {10, 5}});
        DivideAtUnitSteps(*external);
        DivideAtUnitSteps(*line);
        AddBoundariesToMesh(manager, mesh, true);
        ASSERT_TRUE(mesh.GenerateMesh(kMeshTypeGraded, 0, 1.0, false)) << mesh.GetErrorText();
        for (int x = 0; x <= 10; ++x) {
            nodes.push_back(mesh.FindNodeAt(x, 5, kFirstMeshNode, -1.0));
            ASSERT_GE(nodes.back(), kFirstMeshNode);
        }
        ASSERT_NE(mesh.FindEdge(nodes[5], nodes[6]), nullptr);
    }
    void Mark(int segment, bool on) { line->set_segment_marked(segment, on ? 1 : 0); }
    GKT_EntityManager manager;
    CBound_Material* line = nullptr;
    QXMesh mesh;
    std::vector<int> nodes;  // the mesh nodes at x 0 to 10 on the line
};

class QuarvelMeshablePolyTest : public MeshedMaterialLine {};
class BoundJointMatHelperTest : public MeshedMaterialLine {};

TEST_F(QuarvelMeshablePolyTest, TheLinerOnTheFirstMarkedSegmentIsFound) {
    ASSERT_EQ(mesh.SetLinerElement(nodes[0], nodes[1], 7, 0, -1, false), 1);
    ASSERT_EQ(mesh.SetLinerElement(nodes[6], nodes[5], 4, 0, -1, false), 2);  // either order
    CMeshLinerElement liner;
    EXPECT_FALSE(line->FindLinerElementOnSegment(liner, &mesh));  // nothing marked
    Mark(2, true);
    ASSERT_TRUE(line->FindLinerElementOnSegment(liner, &mesh));
    EXPECT_EQ(liner.property, 4);
    Mark(1, true);
    ASSERT_TRUE(line->FindLinerElementOnSegment(liner, &mesh));
    EXPECT_EQ(liner.property, 7);
    EXPECT_FALSE(line->FindLinerElementOnSegment(liner, nullptr));

    // Only the first marked segment is looked at.
    ASSERT_TRUE(mesh.DeleteLinerElement(nodes[0], nodes[1]));
    liner.property = 0;
    EXPECT_FALSE(line->FindLinerElementOnSegment(liner, &mesh));
    EXPECT_EQ(liner.property, 0);

    // A mesh the boundary is not in has no nodes at its points.
    QXMesh other;
    other.SetExternalBoundaryPoints({{20, 20}, {24, 20}, {24, 24}, {20, 24}}, false);
    ASSERT_TRUE(other.GenerateMesh(kMeshTypeNone, 0, 0.0, false));
    Mark(1, false);
    EXPECT_FALSE(line->FindLinerElementOnSegment(liner, &other));
}

TEST_F(BoundJointMatHelperTest, SegmentsWithNoGroundOnEitherSideAndNoLinerAreHidden) {
    // The ground on both sides of segment 2 goes at stage 3.
    const CMeshElement* const head = mesh.GetFirstElement();
    const CMeshElement* e = head;
    do {
        double cx = 0;
        for (const int c : e->corners) cx += mesh.GetNode(c)->x() / 3.0;
        if (!e->outside && cx > 5) const_cast<CMeshElement*>(e)->materials.SetFrom(3, 0);
        e = e->next;
    } while (e != head);

    auto visible = [&] {
        return std::vector<bool>{line->is_segment_visible(0), line->is_segment_visible(1),
                                 line->is_segment_visible(2)};
    };
    line->MarkSegmentsOnMeshEdges(2, &mesh, false);
    EXPECT_EQ(visible(), (std::vector<bool>{false, true, true}));
    line->MarkSegmentsOnMeshEdges(3, &mesh, false);
    EXPECT_EQ(visible(), (std::vector<bool>{false, true, false}));
    line->MarkSegmentsOnMeshEdges(3, &mesh, true);  // kept
    EXPECT_EQ(visible(), (std::vector<bool>{false, true, true}));
    line->MarkSegmentsOnMeshEdges(3, &mesh, false);
    line->MarkSegmentsOnMeshEdges(3, nullptr, true);  // no mesh: as they were
    EXPECT_EQ(visible(), (std::vector<bool>{false, true, false}));

    // Liners hold the edges; every edge of the segment needs one.
    mesh.SetAutoLinerRemoval(false);
    for (int x = 5; x < 9; ++x) ASSERT_GT(mesh.SetLinerElement(nodes[x], nodes[x + 1], 1, 0, -1, false), 0);
    line->MarkSegmentsOnMeshEdges(3, &mesh, false);
    EXPECT_EQ(visible(), (std::vector<bool>{false, true, false}));
    ASSERT_GT(mesh.SetLinerElement(nodes[9], nodes[10], 1, 0, -1, false), 0);
    line->MarkSegmentsOnMeshEdges(3, &mesh, false);
    EXPECT_EQ(visible(), (std::vector<bool>{false, true, true}));
    // A liner removed from the stage on no longer holds its edge.
    ASSERT_TRUE(mesh.RemoveLinerElementFromStage(nodes[7], nodes[8], 3));
    line->MarkSegmentsOnMeshEdges(3, &mesh, false);
    EXPECT_EQ(visible(), (std::vector<bool>{false, true, false}));
}

}  // namespace
