#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "framework/core/dpoint.h"
#include "mesh/generator/mesh.h"
#include "mesh/generator/mesh_boundary.h"
#include "mesh/generator/mesh_options.h"

namespace {

constexpr double kWidth = 200.0, kHeight = 100.0;
// Horizontal material lines across the model: every column crosses the
// same number of boundaries whatever the discretization.
constexpr int kLines = 9;

std::vector<DPoint> Side(double x0, double y0, double x1, double y1, double spacing, bool last) {
    std::vector<DPoint> out;
    const int n = std::max(1, int(std::lround(std::hypot(x1 - x0, y1 - y0) / spacing)));
    for (int i = 0; i < n; ++i) out.push_back({x0 + (x1 - x0) * i / n, y0 + (y1 - y0) * i / n});
    if (last) out.push_back({x1, y1});
    return out;
}

// The layered model meshed uniformly at the spacing; the boundary segment
// count grows as the spacing shrinks.
std::unique_ptr<QXMesh> LayeredMesh(double spacing, int& segments) {
    auto mesh = std::make_unique<QXMesh>();
    std::vector<DPoint> outer;
    const double sides[4][4] = {{0, 0, kWidth, 0}, {kWidth, 0, kWidth, kHeight}, {kWidth, kHeight, 0, kHeight},
                                {0, kHeight, 0, 0}};
    for (const auto& s : sides) {
        const std::vector<DPoint> part = Side(s[0], s[1], s[2], s[3], spacing, false);
        outer.insert(outer.end(), part.begin(), part.end());
    }
    mesh->SetExternalBoundaryPoints(outer, true);
    segments = int(outer.size());
    for (int k = 1; k <= kLines; ++k) {
        const double y = kHeight * k / (kLines + 1);
        const std::vector<DPoint> line = Side(0, y, kWidth, y, spacing, true);
        mesh->AddInternalBoundaryPoints(line, kLineKindMaterial);
        segments += int(line.size()) - 1;
    }
    if (!mesh->GenerateMesh(kMeshTypeUniform, 0, 0.0, false)) return nullptr;
    return mesh;
}

// The column above every node, as the pore-pressure calculation asks it:
// in node order, and column by column (the nodes by x). The work per query
// does not depend on the segment count; in node order the finer meshes also
// leave the cache between one query and the next, column by column they do not.
void ColumnAboveEveryNode(benchmark::State& state, bool by_column) {
    const double spacing = 8.0 / double(state.range(0));
    int segments = 0;
    const std::unique_ptr<QXMesh> mesh = LayeredMesh(spacing, segments);
    if (!mesh) {
        state.SkipWithError("the model did not mesh");
        return;
    }
    std::vector<int> order;
    for (int n = kFirstMeshNode; n < mesh->GetNodeCount(); ++n) order.push_back(n);
    if (by_column) {
        std::stable_sort(order.begin(), order.end(),
                         [&](int a, int b) { return mesh->GetNode(a)->x() < mesh->GetNode(b)->x(); });
    }
    std::vector<double> heights;
    std::vector<int> materials;
    for (auto _ : state) {
        for (const int n : order) {
            const CMeshNode* node = mesh->GetNode(n);
            mesh->GetColumnAbovePoint({node->x(), node->y()}, 0, heights, materials);
            benchmark::DoNotOptimize(heights.data());
        }
    }
    state.counters["segments"] = segments;
    state.counters["nodes"] = mesh->GetNodeCount();
    // Time per query: flat while the segment count grows.
    state.counters["per_query"] = benchmark::Counter(
        double(order.size()), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
void BM_ColumnAboveEveryNode(benchmark::State& state) { ColumnAboveEveryNode(state, false); }
void BM_ColumnAboveEveryNodeByColumn(benchmark::State& state) { ColumnAboveEveryNode(state, true); }
BENCHMARK(BM_ColumnAboveEveryNode)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ColumnAboveEveryNodeByColumn)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->Unit(benchmark::kMillisecond);

}  // namespace
