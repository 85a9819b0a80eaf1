// Reading a large Kessa model file (100,000 vertices, 50,000 four-vertex
// cells, 1,000 loads and a 10,000-row geometry info at real-world
// coordinates), beside reading the same file with std::getline and splitting
// every line at blanks; the time per line from 10,000 to 1,000,000 vertex
// lines; chaining 100,000 segments in 1,000 chains (and 10 times fewer and
// more); the cells' transfer to a mesh from 5,000 to 50,000 cells.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "bench/temp_folder.h"
#include "exchange/kessa/kessa_model.h"
#include "mesh/generator/mesh.h"

namespace fs = std::filesystem;

namespace {

constexpr double kX0 = 500000.0, kY0 = 4500000.0;
constexpr int kColumns = 250;  // vertices of a grid row

TempFolder& Folder() {
    static TempFolder folder("bench_kessa");
    return folder;
}

// A grid of vertices 1 m apart, `cells` quadrilaterals over it (strength
// type 2: kept whole, split into the mesh only), loads and a geometry info
// of rows along the grid's lower rows.
fs::path WriteModel(int vertices, int cells, int loads, int rows, int strength_type) {
    const fs::path path = Folder().path / ("m" + std::to_string(vertices) + "_" + std::to_string(cells) + "_" +
                                           std::to_string(strength_type) + ".kes");
    if (fs::exists(path)) return path;
    std::FILE* f = std::fopen(path.c_str(), "w");
    std::fprintf(f, "model description:\nversion: 6.0\ntitle: \"bench\"\nnummaterials: 1\nwater: groundwater\n\n");
    std::fprintf(f, "material types:\ntype: %d c: 5 phi: 30 uw: 20\n\nvertices\n", strength_type);
    for (int v = 0; v < vertices; ++v)
        std::fprintf(f, "%d x: %.17g y: %.17g\n", v + 1, kX0 + v % kColumns, kY0 + v / kColumns);
    std::fprintf(f, "\ncells\n");
    for (int c = 0, made = 0; made < cells; ++c) {
        if (c % kColumns == kColumns - 1) continue;  // the row's last vertex starts no cell
        const int a = c + 1, b = c + 2, d = c + 1 + kColumns, e = c + 2 + kColumns;
        std::fprintf(f, "vertices: [%d,%d,%d,%d] material: soil1\n", a, b, e, d);
        ++made;
    }
    std::fprintf(f, "\nforces\n");
    for (int l = 0; l < loads; ++l)
        std::fprintf(f, "type: 0 x1: %.17g y1: %.17g x2: %.17g y2: %.17g angle: -90 load: 10 load2: 12\n",
                     kX0 + l % 200, kY0 + 5, kX0 + l % 200 + 0.5, kY0 + 5);
    std::fprintf(f, "\ninterface\ngeometry info\n");
    for (int r = 0; r < rows; ++r)
        std::fprintf(f, "2 %d %.17g,%.17g 0 0 0\n", r % 100 == 99 ? 1 : 0, kX0 + r % kColumns, kY0 + r / kColumns);
    std::fprintf(f, "end\n");
    std::fclose(f);
    return path;
}

std::size_t Lines(const fs::path& path) {
    std::ifstream in(path);
    std::string line;
    std::size_t n = 0;
    while (std::getline(in, line)) ++n;
    return n;
}

void ReadKessa(benchmark::State& state, const fs::path& path, bool with_mesh) {
    for (auto _ : state) {
        CKessaModel model;
        QXMesh mesh;
        if (!model.Open(path) || !model.Read(with_mesh ? &mesh : nullptr)) state.SkipWithError("read failed");
        benchmark::DoNotOptimize(model.GetCellCount());
    }
    state.SetItemsProcessed(state.iterations() * std::int64_t(Lines(path)));
}

// The peer: every line read and cut into blank-delimited words.
void SplitLines(benchmark::State& state, const fs::path& path) {
    for (auto _ : state) {
        std::ifstream in(path);
        std::string line;
        std::vector<std::string> words;
        std::size_t count = 0;
        while (std::getline(in, line)) {
            words.clear();
            std::size_t start = 0;
            while (start < line.size()) {
                const std::size_t end = std::min(line.find(' ', start), line.size());
                if (end > start) words.emplace_back(line, start, end - start);
                start = end + 1;
            }
            count += words.size();
        }
        benchmark::DoNotOptimize(count);
    }
    state.SetItemsProcessed(state.iterations() * std::int64_t(Lines(path)));
}

void BM_ReadLargeModel(benchmark::State& state) { ReadKessa(state, WriteModel(100000, 50000, 1000, 10000, 2), false); }
void BM_ReadLargeModelWithMesh(benchmark::State& state) {
    ReadKessa(state, WriteModel(100000, 50000, 1000, 10000, 2), true);
}
void BM_GetlineSplitLargeModel(benchmark::State& state) { SplitLines(state, WriteModel(100000, 50000, 1000, 10000, 2)); }

// Vertex lines only: the cost per line.
void BM_ReadVertexLines(benchmark::State& state) {
    ReadKessa(state, WriteModel(int(state.range(0)), 0, 0, 0, 2), false);
}
void BM_GetlineSplitVertexLines(benchmark::State& state) { SplitLines(state, WriteModel(int(state.range(0)), 0, 0, 0, 2)); }

// Chains of 100 segments, in shuffled order.
void BM_ChainSegments(benchmark::State& state) {
    const int n = int(state.range(0));
    std::vector<int> order(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) order[std::size_t(i)] = i;
    std::shuffle(order.begin(), order.end(), std::mt19937(78));
    std::vector<double> x1, y1, x2, y2;
    for (int i : order) {
        const int chain = i / 100, k = i % 100;
        x1.push_back(kX0 + k), y1.push_back(kY0 + chain);
        x2.push_back(kX0 + k + 1), y2.push_back(kY0 + chain);
    }
    std::vector<CPointList> chains(static_cast<std::size_t>(n));
    for (auto _ : state) {
        int count = 0;
        CKessaModel::ChainSegments(x1.data(), y1.data(), x2.data(), y2.data(), n, chains.data(), count);
        if (count != n / 100) state.SkipWithError("wrong chain count");
    }
    state.SetItemsProcessed(state.iterations() * n);
}

// Quadrilaterals of strength type 0, each split through its own small mesh
// and replaced by its triangles; the read of the file is a small part.
void BM_TransferCells(benchmark::State& state) {
    const int cells = int(state.range(0));
    const fs::path path = WriteModel((cells / (kColumns - 1) + 2) * kColumns, cells, 0, 0, 0);
    for (auto _ : state) {
        CKessaModel model;
        QXMesh mesh;
        if (!model.Open(path) || !model.Read(&mesh)) state.SkipWithError("read failed");
        if (mesh.GetTriangleCount() != 2 * cells) state.SkipWithError("wrong triangle count");
    }
    state.SetItemsProcessed(state.iterations() * cells);
}

}  // namespace

BENCHMARK(BM_ReadLargeModel)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_GetlineSplitLargeModel)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_ReadLargeModelWithMesh)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadVertexLines)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GetlineSplitVertexLines)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ChainSegments)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TransferCells)->Arg(5000)->Arg(15000)->Arg(50000)->Unit(benchmark::kMillisecond);
