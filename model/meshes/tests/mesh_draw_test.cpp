/*
 * Builds small meshes by hand, draws them and checks what arrives at the drawing surface. Most
 * tests put nodes in through a RecordedView, set display switches on the mesh, call DrawMeshLayer
 * or DrawOverlayLayer with the view's dc and mapper, and compare the recorded calls, pens and
 * brushes with expected device points from RecordedView::Device. The recorded calls pile up, so a
 * test that draws twice into one view clears its dc in between. The last test compares pixels
 * instead: it draws one mesh into two images, in bands and in one pass, and wants them identical.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "model/meshes/fe_mesh.h"
#include "model/meshes/tests/hand_meshes.h"
#include "model/meshes/tests/recorded_view.h"
#include "plat/gdi.h"
#include "plat/image.h"

namespace mesh_draw_test {

using model_mesh_test::AddLooseTriangle;
using model_mesh_test::CentredAt;
using model_mesh_test::Flat;
using model_mesh_test::kMeshGrey;
using model_mesh_test::kPureBlue;
using model_mesh_test::kPureRed;
using model_mesh_test::RecordedView;

TEST(MeshDrawing, ElementsGoRoundTheirNodesInOrderAsOutlinesOrFills) {
    using P = std::array<double, 2>;
    // The outline is kept in model points, not node numbers, so one row serves both origins and
    // both ways of storing the elements.
    struct Case {
        const char* name;
        std::function<void(QXMesh&, RecordedView&)> build;
        std::vector<P> outline;  // model points in the drawn order
    };
    const std::vector<Case> cases = {
        {"3-noded triangle",
         [](QXMesh& m, RecordedView& v) { m.AddTriangle3(v.Node(m, 2, 2), v.Node(m, 6, 2), v.Node(m, 2, 6), 1, true); },
         {{2, 2}, {6, 2}, {2, 6}}},
        {"4-noded quadrilateral",
         [](QXMesh& m, RecordedView& v) {
             // C++ leaves the order of these four Node calls open, so the node numbers may differ
             // between compilers. The test holds all the same, because it compares positions only.
             m.AddQuad4(v.Node(m, 2, 2), v.Node(m, 6, 2), v.Node(m, 6, 6), v.Node(m, 2, 6), 1);
         },
         {{2, 2}, {6, 2}, {6, 6}, {2, 6}}},
        {"6-noded triangle: corner, midside, corner...",
         [](QXMesh& m, RecordedView& v) {
             // AddTriangle6 takes the three corners first and then the midsides of ab, bc and ca,
             // while the drawing has to weave them together: a, ab, b, bc, c, ca.
             const int a = v.Node(m, 2, 2), b = v.Node(m, 6, 2), c = v.Node(m, 2, 6);
             m.AddTriangle6(a, b, c, v.Node(m, 4, 2), v.Node(m, 4, 4), v.Node(m, 2, 4), 1, true);
         },
         {{2, 2}, {4, 2}, {6, 2}, {4, 4}, {2, 6}, {2, 4}}},
        {"8-noded quadrilateral: corner, midside, corner...",
         [](QXMesh& m, RecordedView& v) {
             // As with the 6-noded triangle, corners go in before midsides; the midsides follow
             // the sides ab, bc, cd and da.
             const int a = v.Node(m, 2, 2), b = v.Node(m, 6, 2), c = v.Node(m, 6, 6), d = v.Node(m, 2, 6);
             m.AddQuad8(a, b, c, d, v.Node(m, 4, 2), v.Node(m, 6, 4), v.Node(m, 4, 6), v.Node(m, 2, 4), 1);
         },
         {{2, 2}, {4, 2}, {6, 2}, {6, 4}, {6, 6}, {4, 6}, {2, 6}, {2, 4}}},
    };
    for (const Case& c : cases) {
        // RecordedView::Device is not told the origin, so the far case must land on the same
        // device points as the near one. Precision lost in the large coordinates would show up as
        // shifted points.
        for (const DPoint origin : {DPoint{0.0, 0.0}, DPoint{500000.0, 4500000.0}}) {
            for (const bool array : {false, true}) {
                SCOPED_TRACE(std::string(c.name) + (array ? ", from the element array" : "") +
                             (origin.x > 0 ? ", far from the origin" : ""));
                RecordedView view(false, 96, origin);
                CFEMesh mesh;
                c.build(mesh, view);
                // The same elements are drawn with and without the element array, and both ways
                // must give the same calls in the same node order.
                if (array) {
                    ASSERT_EQ(mesh.BuildElementArray(), 1);
                }
                std::vector<plat::Point> expected;
                for (const P& p : c.outline) expected.push_back(RecordedView::Device(p[0], p[1]));

                // Outlines: a closed line in the mesh's grey.
                mesh.DrawMeshLayer(view.dc, &view.mapper);
                // A polyline does not close itself, so the first point is expected again at the
                // end: four points for a 3-noded triangle. A polygon closes itself and is compared
                // below with the bare outline of three.
                std::vector<plat::Point> closed = expected;
                closed.push_back(expected.front());
                ASSERT_EQ(view.Calls("Polyline").size(), 1u);
                EXPECT_EQ(view.Calls("Polyline")[0].args, Flat(closed));
                EXPECT_EQ(view.Calls("Polyline")[0].colour, kMeshGrey);
                EXPECT_TRUE(view.Calls("Polygon").empty());

                // Fills without outlines: the polygon in the material's brush, no pen.
                view.dc.clear();
                mesh.display().material_fill = true;
                mesh.display().element_outlines = false;
                mesh.DrawMeshLayer(view.dc, &view.mapper);
                ASSERT_EQ(view.Calls("Polygon").size(), 1u);
                EXPECT_EQ(view.Calls("Polygon")[0].args, Flat(expected));
                EXPECT_EQ(view.BrushAt("Polygon", 0), mesh.GetMaterialBrush(1));
                // Polygon strokes its edge with the current pen, so only a null pen keeps an
                // outline off the fill when outlines are switched off.
                EXPECT_EQ(view.PenAt("Polygon", 0).style, plat::PS_NULL);
                EXPECT_TRUE(view.Calls("Polyline").empty());
            }
        }
    }
}

TEST(MeshDrawing, NumbersCountEveryElementOfTheModelWhetherDrawnOrNot) {
    // The third row shows the rule: the first triangle is outside and takes no number, the second
    // takes 1 although it is dug out and not drawn, so the third, the only one drawn, reads 2.
    struct Case {
        const char* name;
        int stage;
        bool first_outside;
        std::vector<std::string> numbers;  // as drawn, in order
        std::size_t elements;              // drawn
    };
    // The second triangle is dug out from stage 1 on.
    const std::vector<Case> cases = {
        {"all in place", 0, false, {"1", "2", "3"}, 3},
        {"the second dug out: the third keeps its number", 1, false, {"1", "3"}, 2},
        {"the first outside the model: not counted", 1, true, {"2"}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordedView view;
        CFEMesh mesh;
        std::vector<CMeshElement*> t;
        // Steps of 5 with sides of 4 keep the triangles apart: they span x from 2 to 6, 7 to 11
        // and 12 to 16.
        for (int k = 0; k < 3; ++k) {
            t.push_back(AddLooseTriangle(mesh, {2.0 + 5 * k, 2}, {6.0 + 5 * k, 2}, {2.0 + 5 * k, 6}));
        }
        // Material 0 stands for dug out. The triangle still exists at stage 0, which is why the
        // first row draws all three.
        mesh.SetTriangleMaterial(1, t[1], 0, true);
        t[0]->outside = c.first_outside ? 1 : 0;
        mesh.SetDisplayStage(c.stage);
        mesh.display().element_numbers = true;
        mesh.DrawMeshLayer(view.dc, &view.mapper);
        std::vector<std::string> numbers;
        for (const auto& [text, at] : view.Texts()) numbers.push_back(text);
        EXPECT_EQ(numbers, c.numbers);
        EXPECT_EQ(view.Calls("Polyline").size(), c.elements);
        // The last number is the third triangle's, centred on the integer
        // mean of its device corners, in dark red.
        const std::vector<RecordingDc::Call> texts = view.Calls("TextOut");
        ASSERT_FALSE(texts.empty());
        // Corners of the third triangle (k = 2): 2 + 10 = 12 and 6 + 10 = 16.
        const plat::Point a = RecordedView::Device(12, 2), b = RecordedView::Device(16, 2),
                          d = RecordedView::Device(12, 6);
        // The device corners are summed and divided as integers, so the centre is truncated to a
        // whole pixel. Averaging in model units and converting afterwards could land a pixel away.
        const plat::Point at = CentredAt({(a.x + b.x + d.x) / 3, (a.y + b.y + d.y) / 3}, c.numbers.back());
        EXPECT_EQ(texts.back().args, (std::vector<int>{at.x, at.y}));
        EXPECT_EQ(texts.back().colour, plat::rgb(128, 0, 0));
    }
}

TEST(MeshDrawing, MidsideMarkersAreSmallCirclesOnScreenAndATenthOfAMillimetreTimesFourOnPaper) {
    struct Case {
        const char* name;
        bool printing;
        int dpi;
        double scale;
        // On paper 0.4 mm at 300 dpi is 4.7 pixels, yet 4 is expected: the size is cut down, not
        // rounded. Half scale gives 2 there, whereas the screen keeps 2 at both full and half
        // scale.
        int radius;  // 0: no markers
        plat::Brush brush;
    };
    const plat::Brush white = plat::stock_brush(plat::WHITE_BRUSH);
    const std::vector<Case> cases = {
        {"screen", false, 96, 1.0, 2, white},
        {"screen, symbols at half size", false, 96, 0.5, 2, white},
        {"screen, symbols below half size: none", false, 96, 0.4, 0, white},
        {"paper at 300 dpi: 0.4 mm, filled", true, 300, 1.0, 4, plat::Brush::solid(kMeshGrey)},
        {"paper, symbols at half size", true, 300, 0.5, 2, plat::Brush::solid(kMeshGrey)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordedView view(c.printing, c.dpi);
        view.mapper.set_symbol_scale(c.scale);
        CFEMesh mesh;
        // Corners first, then the midsides of ab, bd and da. The markers are expected in that same
        // midside order further down.
        const int a = view.Node(mesh, 2, 2), b = view.Node(mesh, 6, 2), d = view.Node(mesh, 2, 6);
        const int ab = view.Node(mesh, 4, 2), bd = view.Node(mesh, 4, 4), da = view.Node(mesh, 2, 4);
        mesh.AddTriangle6(a, b, d, ab, bd, da, 1, true);
        mesh.display().midside_nodes = 1;
        mesh.DrawMeshLayer(view.dc, &view.mapper);
        const std::vector<RecordingDc::Call> markers = view.Calls("Ellipse");
        if (c.radius == 0) {
            EXPECT_TRUE(markers.empty());
            continue;
        }
        ASSERT_EQ(markers.size(), 3u);
        const int r = c.radius;
        std::vector<std::vector<int>> boxes;
        // An ellipse is recorded by its bounding box: left, top, right, bottom, at the radius on
        // either side of the midside node.
        for (const plat::Point p : {RecordedView::Device(4, 2), RecordedView::Device(4, 4), RecordedView::Device(2, 4)}) {
            boxes.push_back({p.x - r, p.y - r, p.x + r, p.y + r});
        }
        for (std::size_t i = 0; i < 3; ++i) {
            EXPECT_EQ(markers[i].args, boxes[i]);
            EXPECT_EQ(markers[i].colour, kMeshGrey);
            EXPECT_EQ(view.BrushAt("Ellipse", int(i)), c.brush);
        }
    }
}

TEST(MeshDrawing, NodeNumbersHangBelowTheirNodesFartherOnPaper) {
    for (const bool printing : {false, true}) {
        SCOPED_TRACE(printing ? "paper" : "screen");
        RecordedView view(printing, printing ? 300 : 96);
        CFEMesh mesh;
        // The nodes made one by one: the order a call reads its arguments in
        // is the compiler's, and the node numbers follow it.
        const int first = view.Node(mesh, 2, 2);
        const int second = view.Node(mesh, 6, 2);
        const int third = view.Node(mesh, 2, 6);
        mesh.AddTriangle3(first, second, third, 1, true);
        mesh.display().node_numbers = true;
        mesh.DrawOverlayLayer(view.dc, &view.mapper);
        // Only the drop depends on the device; the shift of 3 pixels to the left is the same on
        // paper and on screen.
        const int drop = printing ? 15 : 3;
        std::vector<std::pair<std::string, plat::Point>> expected;
        // The first node made here bears number 4, so the three run from 4 to 6 in the order they
        // were made.
        for (const auto& [node, x, y] : {std::tuple{4, 2, 2}, std::tuple{5, 6, 2}, std::tuple{6, 2, 6}}) {
            const plat::Point p = RecordedView::Device(x, y);
            expected.push_back({std::to_string(node), {p.x - 3, p.y + drop}});
        }
        EXPECT_EQ(view.Texts(), expected);
        for (const RecordingDc::Call& text : view.Calls("TextOut")) EXPECT_EQ(text.colour, kPureBlue);
        // Nothing else but the numbers.
        EXPECT_TRUE(view.Calls("Polyline").empty());
    }
}

TEST(MeshDrawing, PoorElementsAreHatchedAndTheWorstThreeBoxedWhereverTheyAre) {
    // A good triangle; a long thin one (side ratio 12, smallest angle 4.8
    // degrees); a flat one (largest angle 166 degrees), out of view or not.
    struct Case {
        const char* name;
        bool highlight;
        bool flat_one_out_of_view;
        bool found_first_poor;
        int hatched;
        int boxes;     // round each poor element (an ellipse in found mode)
        // Rows two and three have no coloured boxes because highlighting is off. The last row has
        // two: the flat triangle, which holds the largest angle, is not the found element and so
        // is left out.
        int worst;     // coloured boxes of the worst of each kind among those marked
    };
    const std::vector<Case> cases = {
        {"highlighted", true, false, false, 2, 2, 3},
        {"not highlighted: hatched only", false, false, false, 2, 0, 0},
        {"not highlighted, one out of view: neither hatched nor tracked", false, true, false, 1, 0, 0},
        {"highlighted, one out of view: still the worst of its kind", true, true, false, 1, 1, 3},
        {"the developer's found element alone, in an ellipse", true, false, true, 1, 1, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordedView view;
        CFEMesh mesh;
        // Nearly equilateral: a base of 4 and a height of 3.46. It must be neither hatched nor
        // boxed in any row.
        AddLooseTriangle(mesh, {2, 2}, {6, 2}, {4, 5.46});
        AddLooseTriangle(mesh, {2, 16}, {14, 16}, {2, 17});
        // A shift of 100 takes the flat triangle out of the view without changing its shape, so
        // its quality figures stay as they are.
        const double shift = c.flat_one_out_of_view ? 100.0 : 0.0;
        AddLooseTriangle(mesh, {10 + shift, 2}, {18 + shift, 2}, {14 + shift, 2.5});
        mesh.SetShowQuality(true);
        mesh.SetQualityHighlight(c.highlight);
        // Element 2 is the long thin triangle, the second one added.
        if (c.found_first_poor) mesh.AddFoundElement(2);
        mesh.DrawMeshLayer(view.dc, &view.mapper);

        int hatched = 0;
        const std::vector<RecordingDc::Call> polygons = view.Calls("Polygon");
        for (int i = 0; i < int(polygons.size()); ++i) {
            const plat::Brush brush = view.BrushAt("Polygon", i);
            // Adds one only when kind, pattern and colour all match, so a polygon filled in
            // another way does not count as hatched.
            hatched += brush.kind == plat::Brush::Kind::hatch && brush.hatch == plat::HS_DIAGCROSS &&
                       brush.colour == kPureRed;
        }
        EXPECT_EQ(hatched, c.hatched);
        // Counted by colour, because the boxes of the worst elements are rectangles too and would
        // otherwise be included.
        EXPECT_EQ(view.Count(c.found_first_poor ? "Ellipse" : "Rectangle", kPureBlue), c.boxes);
        // Grown by 0.2 inch: 19 pixels at 96 dpi.
        const std::vector<RecordingDc::Call> boxes = view.Calls(c.found_first_poor ? "Ellipse" : "Rectangle");
        if (c.boxes > 0) {
            // The first box belongs to the thin triangle, added before the flat one. Device y
            // grows downwards, so the model's upper edge at 17 gives the box's top and the lower
            // edge at 16 its bottom.
            const plat::Point low = RecordedView::Device(2, 16), high = RecordedView::Device(14, 17);
            // 0.2 inch at 96 dpi is 19.2, cut to 19; the ellipse round a found element grows by
            // twice that.
            const int grow = c.found_first_poor ? 38 : 19;
            EXPECT_EQ(boxes[0].args, (std::vector<int>{low.x - grow, high.y - grow, high.x + grow, low.y + grow}));
            EXPECT_EQ(view.PenAt(c.found_first_poor ? "Ellipse" : "Rectangle", 0).width, 3);
        }
        // Worst side ratio red and smallest angle yellow on the thin one, the
        // largest angle green on the flat one.
        const int worst = view.Count("Rectangle", kPureRed) + view.Count("Rectangle", plat::rgb(255, 255, 0)) +
                          view.Count("Rectangle", plat::rgb(0, 255, 0));
        EXPECT_EQ(worst, c.worst);
        // The checks below rely on all three coloured boxes being the last rectangles drawn, in
        // the order red, yellow, green, so rows with fewer stop here.
        if (c.worst < 3) continue;
        std::vector<RecordingDc::Call> rectangles = view.Calls("Rectangle");
        const RecordingDc::Call& green = rectangles.back();
        EXPECT_EQ(green.colour, plat::rgb(0, 255, 0));
        const plat::Point flat_low = RecordedView::Device(10 + shift, 2), flat_high = RecordedView::Device(18 + shift, 2.5);
        EXPECT_EQ(green.args, (std::vector<int>{flat_low.x - 19, flat_high.y - 19, flat_high.x + 19, flat_low.y + 19}));
        EXPECT_EQ(rectangles[rectangles.size() - 3].colour, kPureRed);
        EXPECT_EQ(rectangles[rectangles.size() - 2].colour, plat::rgb(255, 255, 0));
        // The thin triangle is worst in both respects, so its red and yellow boxes must coincide.
        EXPECT_EQ(rectangles[rectangles.size() - 3].args, rectangles[rectangles.size() - 2].args);
        EXPECT_EQ(view.PenAt("Rectangle", int(rectangles.size()) - 1).width, 5);
    }
}

TEST(MeshDrawing, SelectedNodesStayPureRedAndSeparateRegionsGetOrangeBoxes) {
    RecordedView view;
    // Grey mode is set before drawing to show that the selection's red is not turned to grey with
    // the rest.
    view.mapper.set_colour_mode(GKT_COLOUR_GREY);
    CFEMesh mesh;
    AddLooseTriangle(mesh, {2, 2}, {6, 2}, {2, 6});
    AddLooseTriangle(mesh, {12, 12}, {16, 12}, {12, 16});
    // The rectangle spans 1 to 7 both ways, which takes in the first triangle's three nodes and
    // leaves out the second triangle, starting at 12.
    mesh.SelectNodesInRect(1, 7, 7, 1, false);
    mesh.DrawOverlayLayer(view.dc, &view.mapper);
    // Last selected first, radius 4 at full symbol size.
    std::vector<std::vector<int>> rings;
    for (const auto& [x, y] : {std::pair{2, 6}, std::pair{6, 2}, std::pair{2, 2}}) {
        const plat::Point p = RecordedView::Device(x, y);
        rings.push_back({p.x - 4, p.y - 4, p.x + 4, p.y + 4});
    }
    std::vector<std::vector<int>> drawn;
    for (const RecordingDc::Call& e : view.Calls("Ellipse")) drawn.push_back(e.args);
    EXPECT_EQ(drawn, rings);
    EXPECT_EQ(view.Count("Ellipse", kPureRed), 3);

    // Two regions: boxed in orange; one region (the second triangle dug out): none.
    std::string message;
    ASSERT_TRUE(mesh.ContiguityCheck(2, false, message));
    view.dc.clear();
    // Back to normal colours, since the orange is compared exactly.
    view.mapper.set_colour_mode(GKT_COLOUR_NORMAL);
    mesh.DrawMeshLayer(view.dc, &view.mapper);
    EXPECT_EQ(view.Count("Rectangle", plat::rgb(255, 104, 32)), 2);
    EXPECT_EQ(view.PenAt("Rectangle", 0).width, 8);
    mesh.SetTriangleMaterial(1, mesh.GetFirstElement()->next, 0, true);
    // Run again after the material change, so that the regions reflect the second triangle being
    // gone at stage 1, the stage then displayed.
    ASSERT_TRUE(mesh.ContiguityCheck(2, false, message));
    mesh.SetDisplayStage(1);
    view.dc.clear();
    mesh.DrawMeshLayer(view.dc, &view.mapper);
    EXPECT_EQ(view.Count("Rectangle", plat::rgb(255, 104, 32)), 0);
}

// A Dc that draws everything itself, as one without bands does.
class OnePassDc : public plat::CairoDc {
public:
    using CairoDc::CairoDc;
    // Returning false without running the callback leaves DrawMeshLayer to draw the whole mesh
    // itself in one pass, which gives the reference image.
    bool DrawInRowBands(int, const std::vector<int>&, const std::function<void(plat::Dc&)>&) override { return false; }
};

// A large mesh's fills and outlines are drawn in bands of rows side by side:
// pixel for pixel as one pass draws them, solid and hatched materials,
// elements across the view's left side, at the origin and far from it.
TEST(MeshDrawing, LargeMeshesDrawnInBandsLandAsInOnePass) {
    // 70 by 40 cells of two triangles make 5600. The mesh has to stay large enough to be drawn in
    // bands; otherwise both images would come from the same path and the comparison would prove
    // nothing.
    constexpr int kColumns = 70, kRows = 40;
    for (const DPoint origin : {DPoint{0.0, 0.0}, DPoint{500000.0, 4500000.0}, DPoint{420000.0, 6100000.0}}) {
        for (const bool outlines : {true, false}) {
            SCOPED_TRACE(std::string(outlines ? "outlines" : "fills alone") + ", at " + std::to_string(origin.x) + ", " +
                         std::to_string(origin.y));
            RecordedView view(false, 96, origin);
            CFEMesh mesh;
            // Irregular triangles of two to a cell, in four materials.
            std::vector<int> node;
            // A fixed seed gives the same irregular mesh on each run, so a failure can be
            // repeated.
            std::uint32_t seed = 7;
            const auto jitter = [&seed] {
                // Unsigned arithmetic wraps by definition. Dropping the low 8 bits leaves 24, so
                // the quotient lies in 0 to 1, 1 excluded, and the result runs from -0.3 up to
                // just under 0.3 of a cell.
                seed = seed * 1664525u + 1013904223u;
                return double(seed >> 8) / double(1u << 24) * 0.6 - 0.3;
            };
            for (int j = 0; j <= kRows; ++j)
                for (int i = 0; i <= kColumns; ++i) {
                    // Nodes on the rim are not moved, so the mesh keeps straight sides and covers
                    // exactly x from -5 to 30 and y from 0 to 20.
                    const bool edge = i == 0 || j == 0 || i == kColumns || j == kRows;
                    node.push_back(view.Node(mesh, -5 + 0.5 * (i + (edge ? 0 : jitter())),
                                             0.5 * (j + (edge ? 0 : jitter()))));
                }
            // Nodes were pushed row by row, 71 to a row: at(3, 2) is entry 2 * 71 + 3 = 145.
            const auto at = [&](int i, int j) { return node[std::size_t(j * (kColumns + 1) + i)]; };
            for (int j = 0; j < kRows; ++j)
                for (int i = 0; i < kColumns; ++i) {
                    // Patches of 5 by 3 cells cycle through materials 1 to 4: cell (12, 7) gives 1
                    // + (2 + 2) % 4 = 1.
                    const int material = 1 + (i / 5 + j / 3) % 4;
                    mesh.AddTriangle3(at(i, j), at(i + 1, j), at(i + 1, j + 1), material, true);
                    mesh.AddTriangle3(at(i, j), at(i + 1, j + 1), at(i, j + 1), material, true);
                }
            ASSERT_GE(mesh.GetTriangleCount(), 2 * kColumns * kRows);
            // One material is hatched because a pattern must run on unbroken from band to band;
            // one that started afresh in each band would differ from the single pass.
            mesh.SetMaterialFill(3, plat::rgb(20, 180, 60), plat::HS_DIAGCROSS);
            mesh.display().material_fill = true;
            mesh.display().element_outlines = outlines;
            // 300 x 260 pixels over the model's 0..30 x 0..26: the mesh runs
            // from past the view's left side to its right one.
            view.mapper.set_world_origin(origin.x, origin.y + 26.0);
            view.mapper.set_world_size(30.0, 26.0);
            view.mapper.set_device_size(300, 260);
            plat::Image banded(300, 260), whole(300, 260);
            plat::CairoDc dc(banded);
            OnePassDc one(whole);
            mesh.DrawMeshLayer(dc, &view.mapper);
            mesh.DrawMeshLayer(one, &view.mapper);
            // Two blank images would also be equal, so more than half the pixels must be other
            // than white. The mesh covers 20 of the 26 units of height, about 77 percent, which
            // leaves room for gaps in the hatching.
            int filled = 0;
            for (int y = 0; y < 260; ++y)
                for (int x = 0; x < 300; ++x) filled += whole.pixel(x, y) != plat::rgb(255, 255, 255);
            EXPECT_GT(filled, 300 * 260 / 2);
            EXPECT_TRUE(banded.same_pixels(whole));
        }
    }
}

}  // namespace mesh_draw_test
