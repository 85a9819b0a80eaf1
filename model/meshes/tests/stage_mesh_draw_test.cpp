/*
 * Draws small hand-built stage meshes onto a recording device context and checks the pixels, pens,
 * colours and texts of the calls that come out. A test builds a RecordedView and a CStageMesh,
 * adds joints, liners, loads or supports, sets the stage and switches, calls a draw method and
 * reads the recording back. The recording grows until it is cleared, so a view that is drawn again
 * is cleared first. Moments and hinges are staged through the view's options, restraints and
 * springs through SetDisplayStage on the mesh. Expected positions are device pixels, ten to a
 * model unit, with y running downwards.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "mesh/generator/mesh_options.h"
#include "model/meshes/stage_mesh.h"
#include "model/meshes/tests/hand_meshes.h"
#include "model/meshes/tests/recorded_view.h"

namespace stage_mesh_draw_test {

using model_mesh_test::AddLooseTriangle;
using model_mesh_test::CentredAt;
using model_mesh_test::kDarkGreen;
using model_mesh_test::kPureBlue;
using model_mesh_test::kPureRed;
using model_mesh_test::RecordedView;

using Placed = std::pair<std::string, plat::Point>;

// The text centred on the model point.
Placed CentredText(const std::string& text, double x, double y) {
    // Goes from the model point to its pixel and from there to the text's top-left corner, which
    // is what Texts() reports. "2" at (5, 10) is centred on pixel (50, 100), and 1 * 7 / 2 = 3 in
    // integers puts its corner at (47, 93).
    return {text, CentredAt(RecordedView::Device(x, y), text)};
}

// Compares whole strings, so "7" is not found inside a longer label such as "M = 7".
bool HasText(const RecordedView& view, const std::string& text) {
    for (const auto& [t, at] : view.Texts()) {
        if (t == text) return true;
    }
    return false;
}

// Takes one off the result of AppendLinerElement to get the index that EditLinerElement expects.
// No presence array is passed, so the install stage alone decides from when the liner is there.
int AddLiner(CStageMesh& mesh, int first, int last, int property, int install_stage, int number) {
    return mesh.AppendLinerElement(first, last, property, false, nullptr, install_stage, number) - 1;
}

// The triangle is element 1, so joints 1 to 3 take the numbers 2 to 4 and the liners follow from
// 5. An item that is absent at the stage gets no label but still uses up its number, which is why
// 4 and 6 are missing from the expected texts.
TEST(StageMeshDrawing, JointsAndLinersAreNumberedAfterTheElementsWithTheirSuffixes) {
    RecordedView view;
    CStageMesh mesh(nullptr);
    AddLooseTriangle(mesh, {2, 2}, {4, 2}, {2, 4});  // element 1
    const auto node = [&](double x, double y) { return view.Node(mesh, x, y); };
    // Joints 2 and 3 (a structural interface); the third is removed at stage 0.
    const int j1 = node(2, 10), j2 = node(8, 10), j3 = node(10, 14), j4 = node(16, 14), j5 = node(2, 18),
              j6 = node(6, 18);
    ASSERT_GT(mesh.AddJointElement(1, 1, j1, j2, j2, j1, -1, -1), 0);
    ASSERT_GT(mesh.AddJointElement(2, 1, j3, j4, j4, j3, -1, -1), 0);
    ASSERT_GT(mesh.AddJointElement(3, 1, j5, j6, j6, j5, -1, -1), 0);
    // GetJointRecord counts from 0 and SetJointRemoveStage from 1: this line marks the second
    // joint, which becomes "3 (temp)", while the 3 below means the third joint.
    mesh.GetJointRecord(1)->SetStructuralInterface(true);
    ASSERT_TRUE(mesh.SetJointRemoveStage(3, 0));
    // Liners from 3 joints + 1 element + 1 = 5 on, counted whether present or not.
    AddLiner(mesh, node(2, 6), node(8, 6), 1, 0, -1);    // 5
    AddLiner(mesh, node(2, 8), node(8, 8), 1, 1, -1);    // absent: no label
    AddLiner(mesh, node(10, 6), node(18, 6), 1, 0, -1);  // 7
    // This liner carries its own number, 42, which replaces the running one. The two side liners
    // below have -1, and their labels show the property they were given, 3 and 4.
    const int main = AddLiner(mesh, node(10, 16), node(18, 16), 1, 0, 42);
    const int side1 = AddLiner(mesh, node(2, 12), node(12, 12), 3, 0, -1);
    // Runs from right to left, so its label is measured from x = 12: 12 - 0.2 * 10 = 10. The side
    // 1 liner runs the other way and gets 2 + 0.7 * 10 = 9.
    const int side2 = AddLiner(mesh, node(12, 13), node(2, 13), 4, 0, -1);
    mesh.EditLinerElement(main)->joint_attached = 1;
    mesh.EditLinerElement(side1)->joint_side = 1;
    mesh.EditLinerElement(side2)->joint_side = 2;

    mesh.DrawJointAndLinerNumbers(view.dc, &view.mapper);
    const std::vector<Placed> expected = {
        CentredText("2", 5, 10),
        CentredText("3 (temp)", 13, 14),
        CentredText("5", 5, 6),
        CentredText("7", 14, 6),
        CentredText("42 (liner)", 12, 16),  // a quarter of the way
        CentredText("3 (+ve)", 9, 12),      // 0.7 of the way
        CentredText("4 (-ve)", 10, 13),     // 0.2 of the way
    };
    // The whole list is compared, so an extra label, a missing one or a different drawing order
    // fails as well as a wrong position.
    EXPECT_EQ(view.Texts(), expected);
    for (const RecordingDc::Call& text : view.Calls("TextOut")) EXPECT_EQ(text.colour, plat::rgb(128, 0, 0));
}

// The sign of the moment after staging picks the half of the circle, and zero counts as positive.
// Staging multiplies the moment by the factor of the view's stage: 5 * 0.5 = 2.5 in stage 1 and 5
// * -1 = -5 in stage 2, where both the label and the side of the arc change.
TEST(StageMeshDrawing, AMomentArcsRoundTheRightHalfUnlessNegativeAndAHingeIsARingWithADot) {
    struct Case {
        const char* name;
        double moment;
        bool staged;
        int stage;
        std::string label;
        bool right;
    };
    const std::vector<Case> cases = {
        {"positive", 5.0, false, 0, "M = 5", true},
        {"zero: as a positive one", 0.0, false, 0, "M = 0", true},
        {"negative", -5.0, false, 0, "M = -5", false},
        {"staged at half in the view's stage", 5.0, true, 1, "M = 2.5", true},
        {"staged turned round", 5.0, true, 2, "M = -5", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordedView view;
        CStageMesh mesh(nullptr);
        CLinerMoment moment;
        moment.node = view.Node(mesh, 5, 10, true);
        moment.moment = c.moment;
        moment.staged = c.staged ? 1 : 0;
        moment.factors[1] = 0.5;
        moment.factors[2] = -1.0;
        ASSERT_TRUE(mesh.AddLinerMoment(moment, false));
        // The moment's factor is looked up with the stage in the view's options, so it has to be
        // set before the drawing call.
        view.options.current_stage = c.stage;
        mesh.DrawLinerMoments(view.dc, &view.mapper);
        // 0.09 inch is 9 pixels: the arc from the bottom (50, 109) to the top
        // (50, 92) counter-clockwise is its right half.
        const std::vector<RecordingDc::Call> arcs = view.Calls("Arc");
        ASSERT_EQ(arcs.size(), 1u);
        // The first four numbers are the circle's box, the last four the start and end points of
        // the arc. With the node at pixel (50, 100) and a size of 9, the box runs from 50 - 9 + 1
        // = 42 to 50 + 9 = 59 across and from 92 to 109 down. Swapping start and end selects the
        // left half.
        const std::vector<int> bottom_to_top{42, 92, 59, 109, 50, 109, 50, 92};
        const std::vector<int> top_to_bottom{42, 92, 59, 109, 50, 92, 50, 109};
        EXPECT_EQ(arcs[0].args, c.right ? bottom_to_top : top_to_bottom);
        // 45 % of the green of 128 is left: 57.6, rounded to 58.
        EXPECT_EQ(arcs[0].colour, plat::rgb(0, 58, 0));  // dark green 55 % to black
        // The arrow at the top ends at the node's x, coming from its side.
        const std::vector<RecordingDc::Call> moves = view.Calls("MoveTo");
        ASSERT_FALSE(moves.empty());
        // The last stroke starts 9 pixels to one side of the node's x of 50, at 41 or 59, and runs
        // level to the top of the circle.
        EXPECT_EQ(moves.back().args, (std::vector<int>{c.right ? 41 : 59, 92}));
        EXPECT_EQ(view.Calls("LineTo").back().args, (std::vector<int>{50, 92}));
        const std::vector<RecordingDc::Call> labels = view.Calls("DrawText");
        ASSERT_EQ(labels.size(), 1u);
        EXPECT_EQ(labels[0].text, c.label);
        EXPECT_EQ(labels[0].colour, kDarkGreen);
        // The label lies on the same side as the arc. Its left edge is tested when it is on the
        // right and its right edge when it is on the left, so the whole box has to clear the
        // node's x.
        if (c.right) {
            EXPECT_GT(labels[0].args[0], 50);
        } else {
            EXPECT_LT(labels[0].args[2], 50);
        }
        EXPECT_LT(labels[0].args[3], 100);  // above the node
    }
}

// A hinge is drawn when its install stage is not after the view's stage and, if it is removable,
// its remove stage has not been reached. With 1 and 3 that leaves stages 1 and 2.
TEST(StageMeshDrawing, AHingeShowsFromItsInstallStageUntilItIsRemoved) {
    struct Case {
        const char* name;
        bool removable;
        std::vector<bool> shown;  // stages 0 to 4
    };
    const std::vector<Case> cases = {
        {"installed at stage 1, removed at 3", true, {false, true, true, false, false}},
        {"installed at stage 1 for good", false, {false, true, true, true, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordedView view;
        view.mapper.set_symbol_scale(0.5);
        CStageMesh mesh(nullptr);
        CLinerHinge hinge;
        hinge.node = view.Node(mesh, 5, 10, true);
        hinge.install_stage = 1;
        hinge.is_removed = c.removable ? 1 : 0;
        // Set in both cases, so the case without removal shows that the stage counts only when
        // is_removed is on.
        hinge.remove_stage = 3;
        ASSERT_TRUE(mesh.AddLinerHinge(hinge, false));
        for (int stage = 0; stage < 5; ++stage) {
            // Without this the circles of earlier stages would still be in the recording and the
            // count below would add them up.
            view.dc.clear();
            view.options.current_stage = stage;
            mesh.DrawLinerHinges(view.dc, &view.mapper);
            const std::vector<RecordingDc::Call> circles = view.Calls("Ellipse");
            // A visible hinge makes two ellipses, first the ring and then the dot. The dot has to
            // come second, or the white filling of the ring would cover it.
            ASSERT_EQ(circles.size(), c.shown[std::size_t(stage)] ? 2u : 0u) << "stage " << stage;
            if (circles.empty()) continue;
            // At half size: a white ring of half size 3, a dark green dot of 1.
            EXPECT_EQ(circles[0].args, (std::vector<int>{48, 98, 53, 103}));
            EXPECT_EQ(view.BrushAt("Ellipse", 0), plat::stock_brush(plat::WHITE_BRUSH));
            // The box follows the same rule as the ring: from centre - size + 1 to centre + size,
            // so a size of 1 gives 50 to 51.
            EXPECT_EQ(circles[1].args, (std::vector<int>{50, 100, 51, 101}));
            EXPECT_EQ(view.BrushAt("Ellipse", 1), plat::Brush::solid(kDarkGreen));
            EXPECT_EQ(circles[0].colour, kDarkGreen);
        }
    }
}

// What the restraint of a node looks like.
enum class Support { none, fixed, roller, displacement };

// Recognises the symbol from its traces in the recording, and the first match wins. A displacement
// needs both the text "D" and a blue polygon, a fixed support a red polygon of three points (six
// coordinates), and a roller a red ellipse. As the fixed support is tested first, a red ellipse
// drawn along with a triangle does not turn it into a roller.
Support SeenSupport(const RecordedView& view) {
    if (HasText(view, "D") && view.Count("Polygon", kPureBlue) > 0) return Support::displacement;
    for (const RecordingDc::Call& p : view.Calls("Polygon")) {
        if (p.colour == kPureRed && p.args.size() == 6) return Support::fixed;
    }
    if (view.Count("Ellipse", kPureRed) > 0) return Support::roller;
    return Support::none;
}

// What is left of a restraint follows from the directions still held and their displacements. With
// both directions held the label gives the pair, as in "0, -0.05"; with one it names the
// direction, as in "uy = 0.03". A single held direction without a displacement is a roller, and
// with nothing held there is no symbol at all.
TEST(StageMeshDrawing, ARestraintShowsWhatIsLeftOfItAtTheDisplayedStage) {
    struct Case {
        const char* name;
        int type;
        double dx, dy;
        bool staged, use_both;
        bool free_x, free_y;  // from stage 1 on
        int stage;
        Support seen;
        std::string label;  // empty: none
    };
    const std::vector<Case> cases = {
        {"fixed", kRestraintXY, 0, 0, false, false, false, false, 0, Support::fixed, ""},
        {"fixed with a settlement", kRestraintXY, 0, -0.05, true, true, false, false, 0, Support::displacement,
         "0, -0.05"},
        {"its y freed: a roller, its dx being 0", kRestraintXY, 0, -0.05, true, true, false, true, 1, Support::roller,
         ""},
        {"both freed: nothing", kRestraintXY, 0.01, 0.03, true, true, true, true, 1, Support::none, ""},
        {"x freed: the y displacement", kRestraintXY, 0.01, 0.03, true, true, true, false, 1, Support::displacement,
         "uy = 0.03"},
        {"x alone with a displacement", kRestraintX, 0.02, 0, true, false, true, false, 0, Support::displacement,
         "ux = 0.02"},
        {"x alone freed", kRestraintX, 0.02, 0, true, false, true, false, 1, Support::none, ""},
        {"y at half its displacement in stage 1", kRestraintY, 0, -0.04, true, false, false, false, 1,
         Support::displacement, "uy = -0.02"},
        {"y without a displacement", kRestraintY, 0, 0, false, false, false, false, 0, Support::roller, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordedView view;
        CStageMesh mesh(nullptr);
        const int node = view.Node(mesh, 10, 10, true);
        if (c.staged) {
            CStagedRestraint staging;
            staging.staged = 1;
            staging.use_both = c.use_both ? 1 : 0;
            // With use_both off, factor1 and free1 serve the one restrained direction, whichever
            // it is: a y restraint of -0.04 becomes -0.04 * 0.5 = -0.02 in stage 1. With use_both
            // on, the first set belongs to x and the second to y, and factor1 is put back to 1.0
            // below so that the displacements keep their full size.
            staging.factor1.Set(1, true, 0.5);
            staging.factor2.Set(1, true, 1.0);
            if (c.use_both) staging.factor1.Set(1, true, 1.0);
            // A restraint in y alone is also freed through free1, so the y flag is passed on here
            // when the two sets are not used separately.
            staging.free1.Set(1, true, std::uint8_t(c.free_x || (!c.use_both && c.free_y) ? 1 : 0));
            staging.free2.Set(1, true, std::uint8_t(c.free_y ? 1 : 0));
            ASSERT_TRUE(mesh.SetNodeRestraintStaged(node, c.type, c.dx, c.dy, staging));
        } else {
            ASSERT_TRUE(mesh.SetNodeRestraint(node, c.type, c.dx, c.dy, 0, false));
        }
        // Restraints take their stage from the mesh, not from the view's options, and are drawn
        // only with their display switch on.
        mesh.SetDisplayStage(c.stage);
        mesh.display().restraints = true;
        mesh.DrawMeshLayer(view.dc, &view.mapper);
        EXPECT_EQ(SeenSupport(view), c.seen);
        if (!c.label.empty()) {
            EXPECT_TRUE(HasText(view, c.label));
        }
        // A selected node shows its selection instead.
        mesh.SelectNodeAt(view.World(10, 10));
        // The support drawn before the selection has to leave the recording, or SeenSupport would
        // find it again.
        view.dc.clear();
        mesh.DrawMeshLayer(view.dc, &view.mapper);
        EXPECT_EQ(SeenSupport(view), Support::none);
    }
}

// Whether any edge load was drawn, and in which pen.
int LoadArrows(const RecordedView& view, plat::Colour pen) { return view.Count("Polygon", pen); }

// The limit is a ten-thousandth of the largest load but not less than 0.0001. A largest load of 10
// gives 0.001, so 0.002 is drawn; a largest load of 0.01 would give 0.000001, is held at 0.0001,
// and so hides 0.00001 but lets 0.0002 through.
TEST(StageMeshDrawing, EdgeLoadsBelowATenThousandthOfTheLargestAreNotDrawn) {
    struct Case {
        const char* name;
        double load;
        double largest;
        bool has_loads;
        bool water;
        bool dug_out;
        bool drawn;
    };
    const std::vector<Case> cases = {
        {"1e-5 against a largest load of 10: below 0.001", 1e-5, 10.0, true, false, false, false},
        {"1e-5 against 0.01: below the floor of 0.0001", 1e-5, 0.01, true, false, false, false},
        {"0.002 against 10", 0.002, 10.0, true, false, false, true},
        {"0.0002 against 0.01", 2e-4, 0.01, true, false, false, true},
        {"a groundwater load in blue", 5.0, 5.0, true, true, false, true},
        {"its element dug out", 5.0, 5.0, true, false, true, false},
        {"a model without loads", 5.0, 5.0, false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordedView view;
        CStageMesh mesh(nullptr);
        CMeshElement* t = AddLooseTriangle(mesh, {2, 2}, {12, 2}, {2, 12});
        const int a = t->corners[0], b = t->corners[1];
        const CStagedValues<double> ones(1.0);
        // The load goes in with a minus sign, so the drawn cases also show that its size is
        // compared with the limit and not its signed value.
        mesh.SetEdgeLoads(a, b, ones, ones, 0.0, -c.load, 2, c.water);
        // Excavates the only element at the loaded edge. The load itself stays set on the mesh,
        // yet nothing may be drawn for it.
        if (c.dug_out) mesh.SetTriangleMaterial(0, t, 0, true);
        view.hook.settings.SetHasLoads(c.has_loads);
        // The drawing takes the largest load from the options and does not work it out from the
        // mesh, whose only load here is c.load.
        view.options.largest_load_magnitude = c.largest;
        mesh.DrawOverlayLayer(view.dc, &view.mapper);
        const int arrows = LoadArrows(view, c.water ? kPureBlue : kPureRed);
        EXPECT_EQ(arrows > 0, c.drawn) << arrows;
    }
}

// The spring is installed in stage 2 and removed in stage 4, so it shows in stages 2 and 3. Its
// first two values are the stiffnesses and the next two the forces, as the two labels show.
TEST(StageMeshDrawing, ASpringShowsFromItsInstallStageToTheStageBeforeItsRemoval) {
    RecordedView view;
    CStageMesh mesh(nullptr);
    const int node = view.Node(mesh, 10, 10, true);
    ASSERT_TRUE(mesh.SetNodalSpring(node, 100.0, 0.0, 1.5, 0.0, 2, 4, 1));
    mesh.display().line_loads_and_springs = true;
    std::vector<bool> shown;
    for (int stage = 0; stage < 6; ++stage) {
        view.dc.clear();
        mesh.SetDisplayStage(stage);
        mesh.DrawOverlayLayer(view.dc, &view.mapper);
        // Noted before the continue below, so that all six stages end up in the list while the
        // label positions are looked at in stage 2 only.
        shown.push_back(HasText(view, "fx = 1.5, fy = 0"));
        if (stage != 2) continue;
        // 6 pixels above the node (100, 100); the stiffnesses 7 below it
        // without a vertical one.
        const std::vector<RecordingDc::Call> labels = view.Calls("DrawText");
        ASSERT_EQ(labels.size(), 2u);
        // The force label stands above the node, so its bottom edge is checked; the stiffness
        // label hangs below, so its top edge is.
        EXPECT_EQ(labels[0].args[3], 94);
        EXPECT_EQ(labels[0].colour, kPureBlue);
        EXPECT_EQ(labels[1].text, "kx = 100, ky = 0");
        EXPECT_EQ(labels[1].args[1], 107);
        EXPECT_EQ(labels[1].colour, plat::rgb(0, 0, 128));
    }
    EXPECT_EQ(shown, (std::vector<bool>{false, false, true, true, false, false}));
}

// One mesh holds both kinds of condition from the start, and between the two rounds only the
// groundwater switch changes. What vanishes in the second round is therefore hidden by the switch
// and not missing from the mesh.
TEST(StageMeshDrawing, TheGroundwaterModeShowsItsConditionsInsteadOfLoadsSupportsAndLinerConditions) {
    RecordedView view;
    CStageMesh mesh(nullptr);
    CMeshElement* t = AddLooseTriangle(mesh, {2, 2}, {12, 2}, {2, 12});
    const int a = t->corners[0], b = t->corners[1], c = t->corners[2];
    for (const int n : {a, b, c}) mesh.SetBoundaryFlag(n);
    const CStagedValues<double> ones(1.0);
    mesh.SetEdgeLoads(a, b, ones, ones, 0.0, -5.0, 1, false);
    view.hook.settings.SetHasLoads(true);
    view.options.largest_load_magnitude = 5.0;
    mesh.SetNodeRestraint(a, kRestraintXY, 0, 0, 0, false);
    // A remove stage of kStageCount lies past the last stage index, so the spring stays for good.
    mesh.SetNodalSpring(b, 100.0, 0.0, 1.0, 0.0, 0, kStageCount, 1);
    mesh.SetNodalForce(c, 0, 3.0, 0.0);
    CLinerMoment moment;
    moment.node = c;
    moment.moment = 2.0;
    ASSERT_TRUE(mesh.AddLinerMoment(moment, false));
    CGroundwaterBC head{kGroundwaterTotalHead, 7.0, 0, kHeadInterpolationNone};
    CGroundwaterBCCommand command;
    // The command names its node directly through first_node. It holds only a pointer to the
    // condition, so head has to outlive the call that applies it.
    command.nodes_resolved = 1;
    command.first_node = b;
    command.condition = &head;
    ASSERT_TRUE(mesh.ApplyNodalGroundwaterBC(command));
    CMeshDisplaySwitches& d = mesh.display();
    d.restraints = d.distributed_loads = d.line_loads_and_springs = true;

    for (const bool groundwater : {false, true}) {
        SCOPED_TRACE(groundwater ? "groundwater conditions" : "loads and supports");
        d.groundwater_conditions = groundwater;
        view.dc.clear();
        // Both layers are needed: supports come with the mesh layer, edge loads and springs with
        // the overlay.
        mesh.DrawMeshLayer(view.dc, &view.mapper);
        mesh.DrawOverlayLayer(view.dc, &view.mapper);
        // Red polygons come from several kinds of symbol. In the first round one of them is
        // enough; in the second a single one left over from any kind fails the test.
        EXPECT_EQ(view.Count("Polygon", kPureRed) > 0, !groundwater);  // supports, loads, forces
        EXPECT_EQ(HasText(view, "fx = 1, fy = 0"), !groundwater);
        EXPECT_EQ(HasText(view, "M = 2"), !groundwater);
        EXPECT_EQ(HasText(view, "7"), groundwater);  // the total head's value
    }
}

// Each end is pulled in by a fifth of the length of 10, which leaves 4 to 10. A plain liner is
// moved up by half its pen, 7 / 2 = 3 pixels, and an expanded interface side by the full 7. Labels
// sit in the middle at x = 70, except on interface sides, where they are a quarter of the way from
// the stored first node: 40 + 15 = 55 for side 1 and 100 - 15 = 85 for side 2, which is stored
// from the right.
TEST(StageMeshDrawing, LinersLieBesideTheirEdgeInTheColourOfTheirProperty) {
    // The liner from (2, 10) to (12, 10) is pulled in to (4, 10)-(10, 10):
    // device (40, 100)-(100, 100), with a pen of 7 pixels.
    struct Case {
        const char* name;
        int kind;  // 0 plain, 1 interface, 2 interface side 1, 3 interface side 2, 4 composite of 3 layers
        int property;
        bool expand;
        int install_stage;
        int shift;                  // of the drawn line, device pixels down
        std::string label;          // empty: none
        int label_x;
        int marks;                  // orientation marks drawn
        std::function<plat::Colour(const CPropertyTables&)> colour;
    };
    // Returns a function instead of a colour because the tables are filled only inside the loop,
    // after the cases are built. The index counts from 0, so property 3 reads liners[2].
    const auto liner = [](int i) { return [i](const CPropertyTables& t) { return t.liners[std::size_t(i)].colour; }; };
    const std::vector<Case> cases = {
        {"a liner: half its width beside the edge", 0, 3, false, 0, -3, "11", 70, 2, liner(2)},
        {"absent at the stage: lightened", 0, 3, false, 1, -3, "11", 70, 2,
         [](const CPropertyTables& t) { return GKT_ViewMapper::LightenColourTo(t.liners[2].colour, 0.85); }},
        {"an interface's own liner on the line", 1, 3, false, 0, 0, "12", 70, 0, liner(2)},
        {"an interface side, not expanded: on the line, unnumbered", 2, 3, false, 0, 0, "", 0, 0,
         [](const CPropertyTables& t) { return t.joints[2].colour; }},
        {"interface side 1 expanded: below, numbered by its joint", 2, 3, true, 0, 7, "31", 55, 0,
         [](const CPropertyTables& t) { return t.joints[2].colour; }},
        {"interface side 2 expanded: above, turned round", 3, 4, true, 0, -7, "32", 85, 2,
         [](const CPropertyTables& t) { return t.joints[3].colour; }},
        {"a composite liner of three layers: once", 4, 21, false, 0, -3, "11", 70, 2,
         [](const CPropertyTables& t) { return t.composite_properties[0].colour; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordedView view;
        CPropertyTables& tables = view.hook.settings.model_data();
        // Gives the rows distinct colours, so that the pen tells which table and row was used:
        // property 3 is (10, 20, 32) as a liner and (200, 0, 102) as a joint.
        for (std::size_t i = 0; i < tables.liners.size(); ++i) tables.liners[i].colour = plat::rgb(10, 20, int(30 + i));
        for (std::size_t i = 0; i < tables.joints.size(); ++i) tables.joints[i].colour = plat::rgb(200, 0, int(100 + i));
        tables.composite_properties[0].colour = plat::rgb(0, 99, 0);
        view.options.show_liner_numbers = true;
        view.options.expand_structural_interface = c.expand;
        CStageMesh mesh(nullptr);
        mesh.liner_orientation = true;
        const int a = view.Node(mesh, 2, 10), b = view.Node(mesh, 12, 10);
        int joint = -1;
        if (c.kind == 1 || c.kind == 2 || c.kind == 3) {
            ASSERT_GT(mesh.AddJointElement(1, 1, a, b, b, a, -1, -1), 0);
            mesh.GetJointRecord(0)->SetStructuralInterface(true);
            // Differ from the liner's own number of 11, so a label of "31" or "32" can only have
            // come from the joint.
            mesh.GetJointRecord(0)->liner_side1 = 31;
            mesh.GetJointRecord(0)->liner_side2 = 32;
            joint = 0;
        }
        // The writer stores side 2 from the last end to the first.
        const bool second = c.kind == 3;
        const int layers = c.kind == 4 ? 3 : 1;
        // A composite liner is stored as one element per layer on the same two nodes. The three
        // layers must still give one line and one label.
        for (int layer = 1; layer <= layers; ++layer) {
            const int i = AddLiner(mesh, second ? b : a, second ? a : b, c.property, c.install_stage, 11);
            CMeshLinerElement* l = mesh.EditLinerElement(i);
            l->number = c.kind == 1 ? 12 : 11;
            l->joint_index = joint;
            l->joint_attached = c.kind == 1 ? 1 : 0;
            l->joint_side = c.kind == 2 ? 1 : c.kind == 3 ? 2 : 0;
            l->composite_layer = c.kind == 4 ? layer : 0;
        }
        mesh.DrawLiners(view.dc, &view.mapper);

        const std::vector<RecordingDc::Call> lines = view.Calls("LineTo");
        ASSERT_GE(lines.size(), 1u);
        const std::vector<RecordingDc::Call> moves = view.Calls("MoveTo");
        // The line itself is expected first in the recording, ahead of the orientation marks. Side
        // 2 is stored from b to a, yet it is drawn from left to right like the others.
        EXPECT_EQ(moves[0].args, (std::vector<int>{40, 100 + c.shift}));
        EXPECT_EQ(lines[0].args, (std::vector<int>{100, 100 + c.shift}));
        const plat::Pen pen = view.PenAt("LineTo", 0);
        EXPECT_EQ(pen.width, 7);
        EXPECT_EQ(pen.style, plat::PS_SOLID | plat::PS_GEOMETRIC | plat::PS_ENDCAP_FLAT);
        EXPECT_EQ(pen.colour, c.colour(tables));
        // One line, the marks aside.
        EXPECT_EQ(std::count_if(moves.begin(), moves.end(), [&](const auto& m) { return m.args == moves[0].args; }), 1);
        // The marks come in two colours, so both counts are added up.
        EXPECT_EQ(view.Count("Ellipse", plat::rgb(128, 0, 0)) + view.Count("Ellipse", kDarkGreen), c.marks);
        const std::vector<RecordingDc::Call> labels = view.Calls("DrawText");
        if (c.label.empty()) {
            EXPECT_TRUE(labels.empty());
            continue;
        }
        ASSERT_EQ(labels.size(), 1u);
        EXPECT_EQ(labels[0].text, c.label);
        EXPECT_EQ(labels[0].colour, kDarkGreen);
        // For "11" in the middle of a plain liner the centre is (70, 97) and the corner (70 - 7,
        // 97 - 7) = (63, 90).
        const plat::Point at = CentredAt({c.label_x, 100 + c.shift}, c.label);
        EXPECT_EQ((std::vector<int>{labels[0].args[0], labels[0].args[1]}), (std::vector<int>{at.x, at.y}));
    }
}

// The boundary is a square of 10 with a point every 2.5. Each loop stops one short of the next
// corner, so the 16 points hold no duplicate, and 16 nodes are expected to get infinite
// restraints.
TEST(StageMeshDrawing, TheNodesOfInfiniteElementsPointAtTheirInfiniteNodes) {
    RecordedView view;
    CStageMesh mesh(nullptr);
    std::vector<DPoint> square;
    for (int i = 0; i < 4; ++i) square.push_back({5.0 + 2.5 * i, 5});
    for (int i = 0; i < 4; ++i) square.push_back({15, 5.0 + 2.5 * i});
    for (int i = 0; i < 4; ++i) square.push_back({15.0 - 2.5 * i, 15});
    for (int i = 0; i < 4; ++i) square.push_back({5, 15.0 - 2.5 * i});
    mesh.SetExternalBoundaryPoints(square, false);
    ASSERT_TRUE(mesh.GenerateMesh(kMeshTypeUniform, 0, 1.0, false));
    mesh.SetInfiniteElements(1);
    mesh.display().restraints = true;
    mesh.DrawRestraints(view.dc, &view.mapper);
    // Each node of kind 4 gets one red arrow whose shaft runs along its
    // infinite node's direction.
    int nodes = 0, along = 0;
    const std::vector<RecordingDc::Call> shafts = view.Calls("LineTo");
    const std::vector<RecordingDc::Call> starts = view.Calls("MoveTo");
    for (int n = kFirstMeshNode; n < mesh.GetNodeCount(); ++n) {
        if (mesh.GetRestraintType(n) != kRestraintInfinite) continue;
        double vx = 0.0, vy = 0.0;
        ASSERT_TRUE(mesh.GetInfiniteNodeVector(n, vx, vy));
        const plat::Point p = view.mapper.world_to_device(mesh.GetNode(n)->x(), mesh.GetNode(n)->y());
        // Pairs the k-th MoveTo with the k-th LineTo, which holds as long as each shaft is one
        // move followed by one line. A shaft belongs to the node on whose pixel it starts.
        for (std::size_t k = 0; k < starts.size() && k < shafts.size(); ++k) {
            if (starts[k].args != std::vector<int>{p.x, p.y}) continue;
            // Device y runs downwards, so it is negated to compare the shaft with the model
            // direction.
            const double dx = shafts[k].args[0] - p.x, dy = -(shafts[k].args[1] - p.y);
            // The cross product has to stay below a tenth of the shaft's length, which leaves room
            // for rounding to whole pixels; for a direction of length 1 that is just under 6
            // degrees. The dot product rules out an arrow that points the opposite way.
            along += std::fabs(dx * vy - dy * vx) < 2.0 * std::hypot(dx, dy) / 20 && dx * vx + dy * vy > 0;
        }
        ++nodes;
    }
    EXPECT_EQ(nodes, 16);
    // Together with the polygon count below this asks for one well-aimed shaft and one arrowhead
    // per node: a missing or a doubled arrow upsets the sums.
    EXPECT_EQ(along, nodes);
    EXPECT_EQ(view.Count("Polygon", kPureRed), nodes);
}

}  // namespace stage_mesh_draw_test
