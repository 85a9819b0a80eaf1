#include "framework/cad/controls/graph_ctrl.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "plat/gdi.h"
#include "plat/image.h"
#include "platform/testing/image_probe.h"
#include "platform/testing/scripted_dialog_runner.h"

using plat::MouseInput;
using plat::fake::DialogDriver;
using plat::fake::ScriptedDialogRunner;

namespace {

using G = CGraphCtrl;

std::vector<G::Point> ys(std::initializer_list<double> values) {
    std::vector<G::Point> points;
    double x = 0;
    for (double y : values) points.push_back({x++, y});
    return points;
}

TEST(GraphCtrl, DecadeRanges) {
    struct Case {
        std::vector<G::Point> points;
        double low, high;
        int divisions;
        std::vector<std::string> labels;
    } cases[] = {
        {ys({0.5, 5, 50}), -1, 2, 2, {"1e-1", "1", "1e1", "1e2"}},
        {ys({2, 5}), 0, 1, 0, {"1", "1e1"}},
        {ys({10, 10}), 0, 2, 1, {"1", "1e1", "1e2"}},
        // Values a logarithm cannot take count for nothing.
        {ys({0, -3, 2.5e-3}), -3, -2, 0, {"1e-3", "1e-2"}},
    };
    for (const Case& c : cases) {
        G graph;
        graph.y_log = true;
        graph.y_range_fixed = true;
        graph.SetLogAxisRange(c.points);
        EXPECT_EQ(graph.y_range.low, c.low);
        EXPECT_EQ(graph.y_range.high, c.high);
        EXPECT_EQ(graph.y_divisions, c.divisions);
        EXPECT_EQ(graph.YLabels(), c.labels);
    }
    G untouched;
    untouched.SetLogAxisRange(ys({0, -1}));
    EXPECT_FALSE(untouched.y_nice);
    EXPECT_EQ(untouched.y_range.high, 1.0);
}

TEST(GraphCtrl, DataRanges) {
    G graph;
    graph.points = ys({3, 3});
    EXPECT_EQ(graph.YRange().low, 0.0) << "equal values: from 0";
    EXPECT_EQ(graph.YRange().high, 3.0);
    graph.points = ys({3});
    EXPECT_EQ(graph.YRange().high, 1.0) << "one point: the stored range";
    graph.points = {{0.4, 1}, {248.2, 2}};
    graph.SetLinearAxisRange(graph.points);
    EXPECT_LE(graph.x_range.low, 0.0);
    EXPECT_GE(graph.x_range.high, 249.0);
    EXPECT_EQ(graph.XLabels().front(), "0.00");
}

int curve_pixels(const G& graph) {
    plat::Image image(200, 150);
    plat::CairoDc dc(image);
    graph.Draw(dc, {200, 150});
    return plat::fake::count_colour(image, graph.curve_colour, image.bounds());
}

TEST(GraphCtrl, DrawsTheCurveOnlyFromTwoPointsAndSkipsWhatALogCannotShow) {
    G graph;
    graph.y_log = true;
    graph.points = {{0, 1e-5}};
    EXPECT_EQ(curve_pixels(graph), 0);
    graph.points = {{0, 1e-5}, {10, 1e-7}, {20, 1e-8}};
    graph.SetLogAxisRange(graph.points);
    EXPECT_GT(curve_pixels(graph), 20);
    graph.points.push_back({30, 0.0});
    graph.points.push_back({40, -1.0});
    EXPECT_GT(curve_pixels(graph), 20);
}

enum : int { IDD_GRAPH = 4470, IDC_GRAPH = 42 };

class GraphDialog : public plat::Dialog {
public:
    GraphDialog() : plat::Dialog(make()) {}
    bool OnInitDialog() override {
        DDX_GraphControl(this, IDC_GRAPH, graph);
        return plat::Dialog::OnInitDialog();
    }
    G graph;

private:
    static plat::DialogTemplate make() {
        plat::DialogTemplate t;
        t.id = IDD_GRAPH;
        t.size = {200, 150};
        t.add(plat::ControlKind::custom, IDC_GRAPH, "", 0, 0, 200, 150).class_name = G::kClassName;
        return t;
    }
};

// Where a point lies in the dialog's client area.
plat::Point on_dialog(DialogDriver& d, const G& graph, const G::Point& p) {
    const plat::DlgItem& item = *d.item(IDC_GRAPH);
    const plat::Rect client = item.GetClientRect();
    plat::Point at;
    EXPECT_TRUE(graph.ToClient(p, {client.width(), client.height()}, at));
    return {at.x + item.rect().left, at.y + item.rect().top};
}

// The middle point of three pressed on its marker, moved by the mouse and
// let go; what the graph holds then.
TEST(GraphCtrl, DraggingFollowsTheLocksTheFixedRangesAndTheOrder) {
    struct Case {
        const char* what;
        std::function<void(G&)> set_up;
        plat::Point by;  // pixels from the marker
        bool moves_x, moves_y;
    } cases[] = {
        {"free", [](G&) {}, {10, -10}, true, true},
        {"x locked", [](G& g) { g.points[1].x_locked = true; }, {10, -10}, false, true},
        {"y locked", [](G& g) { g.points[1].y_locked = true; }, {10, -10}, true, false},
        {"locked both ways: not picked",
         [](G& g) { g.points[1].x_locked = g.points[1].y_locked = true; }, {10, -10}, false, false},
        {"past the right neighbour with x kept increasing", [](G& g) { g.keep_x_increasing = true; }, {400, 0},
         false, false},
        {"before the left neighbour with x kept increasing", [](G& g) { g.keep_x_increasing = true; }, {-400, 0},
         false, false},
        {"within the neighbours with x kept increasing", [](G& g) { g.keep_x_increasing = true; }, {5, -5}, true,
         true},
        {"not draggable", [](G& g) { g.points_draggable = false; }, {10, -10}, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GraphDialog dialog;
        dialog.graph.x_range = {0, 100};
        dialog.graph.y_range = {0, 10};
        dialog.graph.x_range_fixed = dialog.graph.y_range_fixed = true;
        dialog.graph.points = {{10, 2}, {50, 5}, {90, 8}};
        c.set_up(dialog.graph);
        const G::Point before = dialog.graph.points[1];
        bool picked = false;
        ScriptedDialogRunner runner;
        runner.expect(IDD_GRAPH, [&](DialogDriver& d) {
            const plat::Point start = on_dialog(d, dialog.graph, before);
            d.mouse(MouseInput::Kind::left_down, start, plat::MK_LBUTTON);
            picked = dialog.graph.dragged_point == 1 && dialog.graph.points[1].selected;
            d.mouse(MouseInput::Kind::move, {start.x + c.by.x, start.y + c.by.y}, plat::MK_LBUTTON);
            d.mouse(MouseInput::Kind::left_up, {start.x + c.by.x, start.y + c.by.y});
        });
        dialog.DoModal();
        const G::Point after = dialog.graph.points[1];
        EXPECT_EQ(after.x != before.x, c.moves_x) << after.x;
        EXPECT_EQ(after.y != before.y, c.moves_y) << after.y;
        if (c.moves_x) EXPECT_GT(after.x, before.x);
        if (c.moves_y) EXPECT_GT(after.y, before.y);
        EXPECT_EQ(dialog.graph.dragged_point, -1) << "let go";
        EXPECT_FALSE(after.selected);
        const bool pickable = dialog.graph.points_draggable && !(before.x_locked && before.y_locked);
        EXPECT_EQ(picked, pickable);
    }
}

// A drag out of a fixed range stops at its end; on a logarithmic axis the
// point keeps its value as ten to the decade.
TEST(GraphCtrl, ADragStopsAtAFixedRangeAndWorksInDecadesOnALogAxis) {
    GraphDialog dialog;
    G& g = dialog.graph;
    g.x_range = {0, 100};
    g.y_range = {-9, -4};
    g.x_range_fixed = g.y_range_fixed = true;
    g.y_log = true;
    g.points = {{10, 1e-5}, {50, 1e-6}, {90, 1e-8}};
    ScriptedDialogRunner runner;
    double at_top = 0, lower = 0;
    runner.expect(IDD_GRAPH, [&](DialogDriver& d) {
        const plat::Point start = on_dialog(d, g, g.points[1]);
        const int top = d.item(IDC_GRAPH)->rect().top + 1;
        d.mouse(MouseInput::Kind::left_down, start, plat::MK_LBUTTON);
        // Above the plot area, inside the client.
        d.mouse(MouseInput::Kind::move, {start.x, top}, plat::MK_LBUTTON);
        at_top = g.points[1].y;
        d.mouse(MouseInput::Kind::move, {start.x, start.y + 10}, plat::MK_LBUTTON);
        lower = g.points[1].y;
        d.mouse(MouseInput::Kind::left_up, {start.x, start.y + 10});
    });
    dialog.DoModal();
    EXPECT_DOUBLE_EQ(at_top, 1e-4);
    EXPECT_LT(lower, 1e-6);
    EXPECT_GT(lower, 1e-9);
}

}  // namespace
