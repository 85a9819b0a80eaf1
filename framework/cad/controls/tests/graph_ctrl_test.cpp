#include "framework/cad/controls/graph_ctrl.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "plat/gdi.h"
#include "plat/image.h"
#include "platform/testing/image_probe.h"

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

}  // namespace
