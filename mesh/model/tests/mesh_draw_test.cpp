/*
 * Draws small hand-built meshes into a recording device context and compares the calls it kept
 * with pixels, colours, pens and brushes worked out by hand. Each test makes a RecordedView, adds
 * nodes through it, sets display options on the mesh, draws one layer and reads the record back.
 * The view fixes a scale of 10 pixels to a model unit, so expected points need no call to the
 * mapper. The pen and brush of a shape are found by replaying the selections made before it. The
 * record grows until it is cleared, so a second drawing on the same view needs dc.clear() first.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "framework/core/units.h"
#include "framework/entities/view_mapper.h"
#include "mesh/model/stage_mesh.h"
#include "mesh/model/tests/hand_meshes.h"
#include "model/objects/settings/display_options.h"
#include "model/objects/settings/tests/settings_hook.h"
#include "platform/testing/recording_dc.h"

namespace mesh_draw_test {

using model_mesh_test::AddLooseTriangle;

constexpr plat::Colour kMeshGrey = plat::rgb(160, 160, 164);
constexpr plat::Colour kPureRed = plat::rgb(255, 0, 0);
constexpr plat::Colour kPureBlue = plat::rgb(0, 0, 255);
constexpr plat::Colour kDarkGreen = plat::rgb(0, 128, 0);

// A 200 x 200 pixel view of the model window 0..20 x 0..20 placed at the
// origin: model point (x, y) lands on pixel (10 x, 200 - 10 y).
struct RecordedView {
    // The parameter at moves the window and the nodes together, so a mesh near (500000, 4500000)
    // must land on the same pixels as one at zero. Coordinates that lost digits on the way to the
    // device would show up as shifted points.
    explicit RecordedView(bool printing = false, int dpi = 96, DPoint at = {0.0, 0.0})
        : dc({200, 200}, dpi), origin(at) {
        dc.set_printing(printing);
        mapper.attach(nullptr, &units, nullptr, nullptr, "Test");
        // The world origin is the window's top left corner, hence the added 20: device y grows
        // downwards while model y grows upwards. Model (0, 20) becomes pixel (0, 0) and model (0,
        // 0) becomes (0, 200).
        mapper.set_world_origin(origin.x, origin.y + 20.0);
        mapper.set_world_size(20.0, 20.0);
        mapper.set_device_origin(0, 0);
        mapper.set_device_size(200, 200);
        mapper.set_hook(&options, 0, true);
        mapper.set_hook(&hook, 1, true);
    }

    DPoint World(double x, double y) const { return {origin.x + x, origin.y + y}; }
    // Takes coordinates measured from the window's corner, not world ones, so the origin does not
    // enter. (2, 6) gives 10 * 2 = 20 and 200 - 10 * 6 = 140.
    static plat::Point Device(double x, double y) { return {int(std::lround(10 * x)), int(std::lround(200 - 10 * y))}; }
    // Adds the origin before storing and returns the node's index in the mesh, which the calls
    // that add elements need.
    int Node(QXMesh& mesh, double x, double y, bool boundary = false) {
        return mesh.AddNode(origin.x + x, origin.y + y, boundary, false);
    }

    // Returns copies in the order of drawing, so the result outlives a later dc.clear().
    std::vector<RecordingDc::Call> Calls(const std::string& name) const {
        std::vector<RecordingDc::Call> out;
        for (const RecordingDc::Call& c : dc.calls()) {
            if (c.name == name) out.push_back(c);
        }
        return out;
    }
    // The calls of the name drawn in the colour.
    int Count(const std::string& name, plat::Colour colour) const {
        int n = 0;
        for (const RecordingDc::Call& c : dc.calls()) n += c.name == name && c.colour == colour;
        return n;
    }
    // The brush selected when the call of the name and index was made.
    plat::Brush BrushAt(const std::string& name, int index) const {
        // Replays the record and remembers the last brush selected. Here seen counts the calls of
        // the name from 0. With fewer than index + 1 such calls the result is a default brush, so
        // the tests check the number of calls first.
        plat::Brush brush;
        int seen = 0;
        for (const RecordingDc::Call& c : dc.calls()) {
            if (c.name == "SelectBrush") brush = {plat::Brush::Kind(c.args[0]), c.colour, c.args[1]};
            if (c.name == name && seen++ == index) return brush;
        }
        return {};
    }
    plat::Pen PenAt(const std::string& name, int index) const {
        // The same replay for pens, whose fields are filled in another order: both numbers first
        // and the colour last, where a brush has its colour between the two numbers.
        plat::Pen pen;
        int seen = 0;
        for (const RecordingDc::Call& c : dc.calls()) {
            if (c.name == "SelectPen") pen = {c.args[0], c.args[1], c.colour};
            if (c.name == name && seen++ == index) return pen;
        }
        return {};
    }
    // Where each text's top-left corner went.
    std::vector<std::pair<std::string, plat::Point>> Texts() const {
        std::vector<std::pair<std::string, plat::Point>> out;
        for (const RecordingDc::Call& c : dc.calls()) {
            // Text may be put out by either call, and for both the first two arguments are read as
            // the position. The texts stay in drawing order, which the number tests rely on.
            if (c.name == "TextOut" || c.name == "DrawText") out.push_back({c.text, {c.args[0], c.args[1]}});
        }
        return out;
    }

    RecordingDc dc;
    GKT_Units units{kUnitsMetricMPa};
    GKT_ViewMapper mapper;
    CModelDisplayOptions options;
    settings_test::SettingsHook hook;
    DPoint origin;
};

std::vector<int> Flat(const std::vector<plat::Point>& points) {
    // Lays the points out as x, y, x, y, the form in which the record holds the arguments of a
    // polyline or polygon, so a whole shape compares at once, order included.
    std::vector<int> out;
    for (const plat::Point& p : points) {
        out.push_back(p.x);
        out.push_back(p.y);
    }
    return out;
}

// A text of n characters centred on the point, as the recording DC measures it.
plat::Point CentredAt(plat::Point centre, const std::string& text) {
    // The sums take 7 pixels for a character and 14 for a line. The width is halved in integers:
    // one character moves 3 pixels left, not 3.5, and three characters move 10.
    return {centre.x - int(text.size()) * 7 / 2, centre.y - 7};
}

TEST(MeshDrawing, ElementsGoRoundTheirNodesInOrderAsOutlinesOrFills) {
    using P = std::array<double, 2>;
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
             m.AddQuad4(v.Node(m, 2, 2), v.Node(m, 6, 2), v.Node(m, 6, 6), v.Node(m, 2, 6), 1);
         },
         {{2, 2}, {6, 2}, {6, 6}, {2, 6}}},
        {"6-noded triangle: corner, midside, corner...",
         [](QXMesh& m, RecordedView& v) {
             // The corners are passed first and the midside nodes after them, for the sides a-b,
             // b-c and c-a, while the drawn line must alternate between the two kinds. Drawn in
             // the order passed, the line would cross the element.
             const int a = v.Node(m, 2, 2), b = v.Node(m, 6, 2), c = v.Node(m, 2, 6);
             m.AddTriangle6(a, b, c, v.Node(m, 4, 2), v.Node(m, 4, 4), v.Node(m, 2, 4), 1, true);
         },
         {{2, 2}, {4, 2}, {6, 2}, {4, 4}, {2, 6}, {2, 4}}},
        {"8-noded quadrilateral: corner, midside, corner...",
         [](QXMesh& m, RecordedView& v) {
             const int a = v.Node(m, 2, 2), b = v.Node(m, 6, 2), c = v.Node(m, 6, 6), d = v.Node(m, 2, 6);
             m.AddQuad8(a, b, c, d, v.Node(m, 4, 2), v.Node(m, 6, 4), v.Node(m, 4, 6), v.Node(m, 2, 4), 1);
         },
         {{2, 2}, {4, 2}, {6, 2}, {6, 4}, {6, 6}, {4, 6}, {2, 6}, {2, 4}}},
    };
    for (const Case& c : cases) {
        for (const DPoint origin : {DPoint{0.0, 0.0}, DPoint{500000.0, 4500000.0}}) {
            for (const bool array : {false, true}) {
                SCOPED_TRACE(std::string(c.name) + (array ? ", from the element array" : "") +
                             (origin.x > 0 ? ", far from the origin" : ""));
                RecordedView view(false, 96, origin);
                CFEMesh mesh;
                c.build(mesh, view);
                // The drawing must come out the same whether or not the element array was built.
                // One element was added, so the count is 1.
                if (array) ASSERT_EQ(mesh.BuildElementArray(), 1);
                std::vector<plat::Point> expected;
                for (const P& p : c.outline) expected.push_back(RecordedView::Device(p[0], p[1]));

                // Outlines: a closed line in the mesh's grey.
                mesh.DrawMeshLayer(view.dc, &view.mapper);
                // A polyline does not close itself, so the first point is expected again at the
                // end: a triangle gives 4 points, which are 8 numbers. A polygon closes itself and
                // is compared with the open list further down.
                std::vector<plat::Point> closed = expected;
                closed.push_back(expected.front());
                ASSERT_EQ(view.Calls("Polyline").size(), 1u);
                EXPECT_EQ(view.Calls("Polyline")[0].args, Flat(closed));
                EXPECT_EQ(view.Calls("Polyline")[0].colour, kMeshGrey);
                EXPECT_TRUE(view.Calls("Polygon").empty());

                // Fills without outlines: the polygon in the material's brush, no pen.
                view.dc.clear();
                // The same mesh is drawn a second time with the record emptied, so the check that
                // no Polyline was made speaks of this drawing alone.
                mesh.display().material_fill = true;
                mesh.display().element_outlines = false;
                mesh.DrawMeshLayer(view.dc, &view.mapper);
                ASSERT_EQ(view.Calls("Polygon").size(), 1u);
                EXPECT_EQ(view.Calls("Polygon")[0].args, Flat(expected));
                EXPECT_EQ(view.BrushAt("Polygon", 0), mesh.GetMaterialBrush(1));
                // A polygon is also stroked with the selected pen, so only a null pen proves that
                // the fill brings no outline with it.
                EXPECT_EQ(view.PenAt("Polygon", 0).style, plat::PS_NULL);
                EXPECT_TRUE(view.Calls("Polyline").empty());
            }
        }
    }
}

// Three triangles stand side by side from x = 2, 7 and 12. One that is dug out is not drawn but
// still uses up a number, so the third stays 3. One outside the model uses none: with the first
// outside, the dug-out second takes 1 and the third is drawn as 2.
TEST(MeshDrawing, NumbersCountEveryElementOfTheModelWhetherDrawnOrNot) {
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
        for (int k = 0; k < 3; ++k) {
            t.push_back(AddLooseTriangle(mesh, {2.0 + 5 * k, 2}, {6.0 + 5 * k, 2}, {2.0 + 5 * k, 6}));
        }
        // Material 0 is what makes a triangle dug out. It is set for stage 1, so the display stage
        // alone decides whether the same mesh shows a gap.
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
        // The call to back() below needs at least one text; on an empty vector it would be
        // undefined behaviour and not a failed check.
        ASSERT_FALSE(texts.empty());
        const plat::Point a = RecordedView::Device(12, 2), b = RecordedView::Device(16, 2),
                          d = RecordedView::Device(12, 6);
        // The corners are (120, 180), (160, 180) and (120, 140), so the integer means are 400 / 3
        // = 133 and 500 / 3 = 166. One character centred there starts at (130, 159).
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
        const int a = view.Node(mesh, 2, 2), b = view.Node(mesh, 6, 2), d = view.Node(mesh, 2, 6);
        mesh.AddTriangle6(a, b, d, view.Node(mesh, 4, 2), view.Node(mesh, 4, 4), view.Node(mesh, 2, 4), 1, true);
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
        // The markers are expected in the order in which the midside nodes were passed. With
        // radius 2 the first one, at pixel (40, 180), has the box 38, 178, 42, 182.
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
        mesh.AddTriangle3(view.Node(mesh, 2, 2), view.Node(mesh, 6, 2), view.Node(mesh, 2, 6), 1, true);
        mesh.display().node_numbers = true;
        mesh.DrawOverlayLayer(view.dc, &view.mapper);
        // The node at pixel (20, 180) has its text at (17, 183) on screen and at (17, 195) on
        // paper. The drop is not the screen's scaled by the resolution, which would be about 9.
        const int drop = printing ? 15 : 3;
        std::vector<std::pair<std::string, plat::Point>> expected;
        // The numbers are the mesh's own node indices. The four bounding nodes come first, so the
        // first node added is 4.
        for (const auto& [node, x, y] : {std::tuple{4, 2, 2}, std::tuple{5, 6, 2}, std::tuple{6, 2, 6}}) {
            const plat::Point p = RecordedView::Device(x, y);
            // Half of one character's 7 pixels is 3 in integers. The y given is the top of the
            // text, not its centre.
            expected.push_back({std::to_string(node), {p.x - 3, p.y + drop}});
        }
        EXPECT_EQ(view.Texts(), expected);
        for (const RecordingDc::Call& text : view.Calls("TextOut")) EXPECT_EQ(text.colour, kPureBlue);
        // Nothing else but the numbers.
        EXPECT_TRUE(view.Calls("Polyline").empty());
    }
}

}  // namespace mesh_draw_test
