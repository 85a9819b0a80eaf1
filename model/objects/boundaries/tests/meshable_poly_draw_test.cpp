/*
 * Tests what a meshable boundary shows in the view (data tip, discretization points, load symbols
 * and their picking) and how it finds the mesh nodes of a segment. The display options decide what
 * is drawn, so the tests change them between draws and count pixels of a known colour on the
 * canvas. Some calls build on an earlier one: a data tip follows the window test that hit the
 * segment or vertex, and a commit follows a pick.
 */
#include <gtest/gtest.h>

#include <string>

#include "mesh/generator/mesh.h"
#include "model/objects/boundaries/bound_excavation.h"
#include "model/objects/boundaries/bound_joint.h"
#include "model/objects/settings/display_options.h"
#include "model/objects/settings/project_settings.h"
#include "model/objects/boundaries/tests/boundary_fixtures.h"
#include "model/objects/settings/tests/settings_hook.h"
#include "model/objects/tools/tests/tool_canvas.h"

namespace {

class MeshablePolyViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The mapper refers to these objects and does not copy them, so an option changed later in
        // a test takes effect at the next call.
        canvas.mapper.set_hook(&options, 0, true);
        canvas.mapper.set_hook(&hook, 1, true);
        SetVertices(box, {{5, 5}, {15, 5}, {15, 15}, {5, 15}});
        // Segment 1 is the bottom edge, from vertex 0 to vertex 1. Two points inside it make the
        // three divisions the data tip reports.
        box.set_segment_points(1, {{8, 5}, {12, 5}});
    }
    tool_test::Canvas canvas;
    CModelDisplayOptions options;
    settings_test::SettingsHook hook;
    CBound_Excavation box;
};

TEST_F(MeshablePolyViewTest, DataTipNamesTheSegmentDivisionsOrTheVertex) {
    std::string tip;
    // Around (10, 5), the middle of segment 1.
    ASSERT_TRUE(box.intersects_window(5.2, 9.8, 4.8, 10.2, &canvas.mapper, nullptr));
    box.get_data_tip_text({10, 5}, 0, &canvas.mapper, tip);
    EXPECT_EQ(tip, "Excavation boundary");  // not discretized: the type name alone
    hook.settings.SetDiscretized(true);
    box.get_data_tip_text({10, 5}, 0, &canvas.mapper, tip);
    EXPECT_EQ(tip, "Excavation boundary\nSegment discretizations:  3");
    // With a mesh present the division count drops out of the tip, though the settings still say
    // discretized.
    options.model_has_mesh = true;
    box.get_data_tip_text({10, 5}, 0, &canvas.mapper, tip);
    EXPECT_EQ(tip, "Excavation boundary");

    // The window's sides come in the order top, left, bottom, right.
    ASSERT_TRUE(box.intersects_window(15.2, 14.8, 14.8, 15.2, &canvas.mapper, nullptr));
    canvas.mapper.set_label_style(2, 0, 0xFFFFFF, 1);
    box.get_data_tip_text({15, 15}, 0, &canvas.mapper, tip);
    // The vertex number counts from 1: the corner (15, 15) has index 2 and is shown as 3.
    EXPECT_EQ(tip, "Excavation boundary\nVertex: 3\nCoordinates: 15.00, 15.00");

    CBound_Joint joint;
    SetVertices(joint, {{0, 0}, {1, 0}});
    joint.get_data_tip_text({0, 0}, 0, &canvas.mapper, tip);
    // No window test found a segment: no property, so the joint is absent.
    EXPECT_EQ(tip, "Joint is not present in this stage");
}

TEST_F(MeshablePolyViewTest, DiscretizationPointsHideUnderAMeshUnlessAsked) {
    const plat::Colour point_colour = box.get_segment_point_colour();
    // Pixels around the point (8, 5): device (80, 150).
    const plat::Rect around{75, 145, 86, 156};
    box.draw(canvas.dc, &canvas.mapper);
    // Kept as the reference for the third canvas, which must show exactly as many pixels, not just
    // some.
    const int shown = canvas.count(point_colour, around);
    EXPECT_GT(shown, 0);
    canvas.save("meshable_poly_points");

    // Each draw gets its own canvas, because pixels left from the one before would be counted
    // again.
    tool_test::Canvas second;
    second.mapper.set_hook(&options, 0, true);
    options.model_has_mesh = true;
    box.draw(second.dc, &second.mapper);
    EXPECT_EQ(second.count(point_colour, around), 0);

    tool_test::Canvas third;
    third.mapper.set_hook(&options, 0, true);
    options.discretizations_with_mesh = true;
    box.draw(third.dc, &third.mapper);
    EXPECT_EQ(third.count(point_colour, around), shown);
}

TEST(QuarvelMeshablePoly, SegmentEndNodesAreTheFirstMeshEdge) {
    QXMesh mesh;
    const int a = mesh.AddNode(0, 0, true, false);
    const int p = mesh.AddNode(1, 0, true, false);
    const int b = mesh.AddNode(3, 0, true, false);
    CBound_Material line;
    SetVertices(line, {{0, 0}, {3, 0}});
    int first = -1, second = -1;
    ASSERT_TRUE(line.GetSegmentEndNodes(1, &mesh, first, second));
    EXPECT_EQ(first, a);
    EXPECT_EQ(second, b);
    // The first edge now ends at the first division point, x 1, and no longer at the vertex at x
    // 3. There is no node at x 2, and the call still succeeds, so only the first point needs one.
    line.set_segment_points(1, {{1, 0}, {2, 0}});
    ASSERT_TRUE(line.GetSegmentEndNodes(1, &mesh, first, second));
    EXPECT_EQ(second, p);
    EXPECT_FALSE(line.GetSegmentEndNodes(0, &mesh, first, second));  // open: no segment 0
    EXPECT_FALSE(line.GetSegmentEndNodes(1, nullptr, first, second));
    line.set_segment_points(1, {{1.5, 0}});  // no node there
    EXPECT_FALSE(line.GetSegmentEndNodes(1, &mesh, first, second));
}

}  // namespace

namespace {

TEST_F(MeshablePolyViewTest, TractionSymbolsOnlyOnALineThatShowsThem) {
    CBound_Material line;
    SetVertices(line, {{5, 10}, {15, 10}});
    CSegVertData_Traction* t = line.GetSegmentTraction(1);
    t->exists = 1;
    t->direction = {0, -1};
    t->start_values.SetAll(1.0);
    t->end_values.SetAll(1.0);
    options.largest_load_magnitude = 1.0;
    const plat::Rect above{0, 0, 200, 200};  // anywhere: the line itself is not red
    const plat::Colour red = plat::rgb(255, 0, 0);

    line.draw(canvas.dc, &canvas.mapper);
    EXPECT_EQ(canvas.count(red, above), 0);  // an ordinary boundary draws none

    line.SetShowTractions(true);
    line.SetOutline(false);  // the traction group's line: symbols without the line
    tool_test::Canvas shown;
    shown.mapper.set_hook(&options, 0, true);
    line.draw(shown.dc, &shown.mapper);
    EXPECT_GT(shown.count(red, above), 0);
    shown.save("meshable_poly_tractions");

    tool_test::Canvas hidden;
    hidden.mapper.set_hook(&options, 0, true);
    // This option hides the line's own load symbols even while its show flag is still on.
    options.boundary_conditions_shown = true;
    line.draw(hidden.dc, &hidden.mapper);
    EXPECT_EQ(hidden.count(red, above), 0);
}

}  // namespace

namespace {

TEST_F(MeshablePolyViewTest, APickedLoadSymbolTakesTheAttachedData) {
    CBound_Material line;
    SetVertices(line, {{5, 10}, {15, 10}});
    CSegVertData_Traction* t = line.GetSegmentTraction(1);
    t->exists = 1;
    t->direction = {0, -1};
    t->start_values.SetAll(1.0);
    t->end_values.SetAll(1.0);
    options.largest_load_magnitude = 1.0;
    line.SetShowTractions(true);
    line.draw(canvas.dc, &canvas.mapper);
    // The symbol's left leg runs down from (5, 10) at device x 50.
    const plat::Rect miss{94, 14, 107, 27};
    // The box lies around device (100, 20), which is world (10, 18), 8 units above the line and
    // away from the symbol. The commit that follows has no pick to act on, so the segment stays
    // unlinked.
    EXPECT_FALSE(line.pick_vertex_data(miss, &canvas.mapper));
    line.commit_vertex_data();
    EXPECT_FALSE(line.has_vertex_data_link(1));
    // Device (50, 130) is world (5, 7), 3 units below the line's start and so on the leg.
    const plat::Rect leg{44, 124, 57, 137};  // a pick box around (50, 130)
    ASSERT_TRUE(line.pick_vertex_data(leg, &canvas.mapper));
    EXPECT_EQ(line.GetPickedSegment(), 1);
    // The pick only remembers the segment; the link is there once it is committed.
    line.commit_vertex_data();
    EXPECT_TRUE(line.has_vertex_data_link(1));
    options.boundary_conditions_shown = true;
    // Symbols that are not drawn cannot be picked: the same box now misses.
    EXPECT_FALSE(line.pick_vertex_data(leg, &canvas.mapper));
}

}  // namespace
