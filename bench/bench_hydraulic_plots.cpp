// The hydraulic dialogs' plots. A permeability curve of 50 points sampled for
// each built-in model, against the same 50 suctions put in a table without
// a formula. The Plot Function chart with 300 stage curves of 50 points
// painted, against the chart of one curve. The function editor's graph
// painted with 10,000 points, against the graph of 2 points (frame, grid and
// labels alone). The graph redrawn from a 10,000-row table (the rows read,
// then the paint), against reading the table alone.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "framework/cad/controls/chart_2d.h"
#include "framework/cad/controls/graph_ctrl.h"
#include "framework/cad/controls/row_edit_grid.h"
#include "framework/entities/poly_line.h"
#include "model/objects/settings/hydraulic_property.h"
#include "plat/gdi.h"
#include "plat/image.h"
#include "ui/properties/hydraulic_curves.h"

namespace {

using H = CHydraulicProperty;

constexpr plat::Size kChartSize{600, 520};
constexpr plat::Size kGraphSize{520, 420};

void BM_SamplePermeabilityCurve(benchmark::State& state) {
    H record;
    record.model = int(state.range(0));
    for (auto _ : state) {
        std::vector<CUserDefinedFunction::Point> curve;
        SamplePermeabilityCurve(curve, record, 20.0, 9.81);
        benchmark::DoNotOptimize(curve.data());
    }
}
BENCHMARK(BM_SamplePermeabilityCurve)
    ->Arg(H::kSimple)
    ->Arg(H::kFredlundXing)
    ->Arg(H::kVanGenuchten)
    ->Arg(H::kBrooksCorey)
    ->Arg(H::kGardner)
    ->Unit(benchmark::kMicrosecond);

// Peer: the 50 suctions of the same range with a constant permeability.
void BM_FiftyPointsWithoutAFormula(benchmark::State& state) {
    for (auto _ : state) {
        std::vector<CUserDefinedFunction::Point> curve;
        for (int i = 0; i < 50; ++i) curve.push_back({i * 4.0, 1e-7});
        benchmark::DoNotOptimize(curve.data());
    }
}
BENCHMARK(BM_FiftyPointsWithoutAFormula)->Unit(benchmark::kMicrosecond);

void fill_stage_chart(CChart2D& chart, int count) {
    chart.log_y = true;
    chart.x_title = "Matric Suction kPa";
    chart.y_title = "Permeability m/s";
    for (int s = 0; s < count; ++s) {
        H record;
        record.model = H::kVanGenuchten;
        record.ks = 1e-7 * (1.0 + s * 0.01);
        std::vector<CUserDefinedFunction::Point> curve;
        SamplePermeabilityCurve(curve, record, 20.0, 9.81);
        CChart2D::Series series;
        for (const auto& p : curve) series.points.push_back({p.x, p.y});
        series.label = "Stage " + std::to_string(s + 1);
        chart.series.push_back(std::move(series));
    }
}

void paint_chart(benchmark::State& state, int count) {
    CChart2D chart;
    fill_stage_chart(chart, count);
    plat::Image image(kChartSize.cx, kChartSize.cy);
    for (auto _ : state) {
        plat::CairoDc dc(image);
        chart.Draw(dc, kChartSize);
        benchmark::DoNotOptimize(image.pixel(1, 1));
    }
}

void BM_Chart300StageCurvesPainted(benchmark::State& state) { paint_chart(state, 300); }
BENCHMARK(BM_Chart300StageCurvesPainted)->Unit(benchmark::kMillisecond);

// Peer: the chart of one curve.
void BM_ChartOneCurvePainted(benchmark::State& state) { paint_chart(state, 1); }
BENCHMARK(BM_ChartOneCurvePainted)->Unit(benchmark::kMillisecond);

// Suction rising, permeability falling over five decades.
std::vector<CGraphCtrl::Point> falling(int count) {
    std::vector<CGraphCtrl::Point> points;
    for (int i = 0; i < count; ++i) points.push_back({i * 0.025, 1e-4 * std::pow(10.0, -5.0 * i / count)});
    return points;
}

void paint_graph(benchmark::State& state, int count) {
    CGraphCtrl graph;
    graph.y_log = true;
    graph.points = falling(count);
    graph.SetLogAxisRange(graph.points);
    graph.SetLinearAxisRange(graph.points);
    plat::Image image(kGraphSize.cx, kGraphSize.cy);
    for (auto _ : state) {
        plat::CairoDc dc(image);
        graph.Draw(dc, kGraphSize);
        benchmark::DoNotOptimize(image.pixel(1, 1));
    }
}

void BM_Graph10000PointsPainted(benchmark::State& state) { paint_graph(state, 10000); }
BENCHMARK(BM_Graph10000PointsPainted)->Unit(benchmark::kMillisecond);

// Peer: frame, grid and labels with a two-point curve.
void BM_GraphTwoPointsPainted(benchmark::State& state) { paint_graph(state, 2); }
BENCHMARK(BM_GraphTwoPointsPainted)->Unit(benchmark::kMillisecond);

void fill_table(CRowEditGrid& table, int rows) {
    table.SetColumnTitles("Matric Suction kPa", "Permeability m/s");
    std::vector<CPolyVertex> vertices;
    for (const CGraphCtrl::Point& p : falling(rows)) {
        CPolyVertex v;
        v.x = p.x;
        v.y = p.y;
        vertices.push_back(v);
    }
    table.SetPoints(vertices, false);
}

void BM_RedrawFromGrid10000Rows(benchmark::State& state) {
    CRowEditGrid table;
    fill_table(table, 10000);
    CGridLinkedGraph graph;
    graph.y_log = true;
    graph.SetGrid(&table);
    plat::Image image(kGraphSize.cx, kGraphSize.cy);
    for (auto _ : state) {
        graph.RedrawFromGrid();
        plat::CairoDc dc(image);
        graph.Draw(dc, kGraphSize);
        benchmark::DoNotOptimize(image.pixel(1, 1));
    }
    state.counters["points"] = double(graph.points.size());
}
BENCHMARK(BM_RedrawFromGrid10000Rows)->Unit(benchmark::kMillisecond);

// Peer: the rows read alone.
void BM_Read10000Rows(benchmark::State& state) {
    CRowEditGrid table;
    fill_table(table, 10000);
    for (auto _ : state) {
        std::vector<CPolyVertex> rows;
        table.GetPoints(rows, false);
        benchmark::DoNotOptimize(rows.data());
    }
}
BENCHMARK(BM_Read10000Rows)->Unit(benchmark::kMillisecond);

}  // namespace
