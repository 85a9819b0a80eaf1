// The older Kessa formats at size, each at a tenth of its size and at full
// size so that the time per item shows whether it stays flat: a plain file of
// 50,000 quadrilateral cells whose outer boundary and shared sides come from
// the cells (beside the read of the same file alone), and a section file of
// three lines of 10,000 points each, meshed with one material below each
// line (beside meshing the same boundaries directly). Real-world
// coordinates throughout.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/temp_folder.h"
#include "exchange/kessa/kessa_model.h"
#include "mesh/generator/mesh.h"
#include "mesh/generator/staged_values.h"

namespace fs = std::filesystem;

namespace {

constexpr double kX0 = 500000.0, kY0 = 4500000.0;
constexpr int kColumns = 250;  // cells of a row

TempFolder& Folder() {
    static TempFolder folder("bench_older_imports");
    return folder;
}

// Rows of unit squares, each its own cell of four sides.
fs::path WritePlainFile(int cells) {
    const fs::path path = Folder().path / ("cells" + std::to_string(cells) + ".ked");
    if (fs::exists(path)) return path;
    const int rows = (cells + kColumns - 1) / kColumns;
    std::FILE* f = std::fopen(path.c_str(), "w");
    std::fprintf(f, "1.0\nbench\n0 0 0 0 %d 0 0 0 0 0 4 0 0 0 0 0 0\n0 25 9.81 10 0 0 0\n", cells);
    for (int k = 0; k < 10; ++k) std::fprintf(f, "-\nsoil %d\n0 0 5 30 20\n", k + 1);
    for (int c = 0; c < cells; ++c) {
        const double x = kX0 + c % kColumns, y = kY0 + c / kColumns;
        std::fprintf(f, "0 4 %d\n", c / kColumns % 10);
        std::fprintf(f, "%.17g %.17g\n%.17g %.17g\n%.17g %.17g\n%.17g %.17g\n%.17g %.17g\n", x, y, x + 1, y, x + 1,
                     y + 1, x, y + 1, x, y);
    }
    const double width = cells < kColumns ? cells : kColumns;
    std::fprintf(f, "%.17g %.17g\n%.17g %.17g\n%.17g %.17g\n%.17g %.17g\n%.17g %.17g\n", kX0, kY0, kX0 + width, kY0,
                 kX0 + width, kY0 + rows, kX0, kY0 + rows, kX0, kY0);
    std::fclose(f);
    return path;
}

void BM_PlainGeometryFromCells(benchmark::State& state) {
    const int cells = int(state.range(0));
    CKessaModel model;
    if (!model.Open(WritePlainFile(cells)) || !model.Read(nullptr)) state.SkipWithError("read failed");
    for (auto _ : state) {
        if (!model.BuildGeometryInfoFromCells()) state.SkipWithError("no outer boundary");
        benchmark::DoNotOptimize(model.GetGeometryItemCount());
    }
    state.SetItemsProcessed(state.iterations() * cells);
}

// The peer: the same file read without a mesh, so without the geometry.
void BM_PlainReadOnly(benchmark::State& state) {
    const int cells = int(state.range(0));
    const fs::path path = WritePlainFile(cells);
    for (auto _ : state) {
        CKessaModel model;
        if (!model.Open(path) || !model.Read(nullptr)) state.SkipWithError("read failed");
        benchmark::DoNotOptimize(model.GetCellCount());
    }
    state.SetItemsProcessed(state.iterations() * cells);
}

// The whole read with a mesh: the geometry, then the cells into the mesh.
void BM_PlainReadWithMesh(benchmark::State& state) {
    const int cells = int(state.range(0));
    const fs::path path = WritePlainFile(cells);
    for (auto _ : state) {
        CKessaModel model;
        QXMesh mesh;
        if (!model.Open(path) || !model.Read(&mesh)) state.SkipWithError("read failed");
        benchmark::DoNotOptimize(mesh.GetTriangleCount());
    }
    state.SetItemsProcessed(state.iterations() * cells);
}

// Three lines of n points from left to right: the surface, a layer
// boundary and the bottom, 1 m apart along x with a small zigzag.
double LineY(int line, int i) { return kY0 + 20.0 - 10.0 * line + ((i % 2) != 0 ? 0.25 : 0.0); }

// The POINT section ends at the point whose Number is its count, 1 here:
// the last point takes it and the others count from 2.
int PointNumber(int n, int line, int i) { return line == 2 && i == n - 1 ? 1 : line * n + i + 2; }

fs::path WriteSectionFile(int n) {
    const fs::path path = Folder().path / ("lines" + std::to_string(n) + ".kep");
    if (fs::exists(path)) return path;
    std::FILE* f = std::fopen(path.c_str(), "w");
    std::fprintf(f, "ANALYSIS\n1 2 0 9.81 0 0\nSOIL       02\n");
    for (int s = 0; s < 2; ++s) std::fprintf(f, "1 20 5 30 0 0 0 1\n0 0 0 0 0 0\n-\n-\nsoil%d\n", s + 1);
    std::fprintf(f, "POINT      001\n");
    for (int line = 0; line < 3; ++line)
        for (int i = 0; i < n; ++i)
            std::fprintf(f, "%d %.17g %.17g\n", PointNumber(n, line, i), kX0 + i, LineY(line, i));
    std::fprintf(f, "LINE       003\n");
    for (int line = 0; line < 3; ++line) {
        std::fprintf(f, "%d %d\n", line + 1, n);
        for (int i = 0; i < n; ++i) std::fprintf(f, "%d\n", PointNumber(n, line, i));
    }
    std::fclose(f);
    return path;
}

int ElementCount(QXMesh& mesh) { return mesh.BuildElementArray(); }

void BM_SectionMeshAndMaterials(benchmark::State& state) {
    const int n = int(state.range(0));
    const fs::path path = WriteSectionFile(n);
    for (auto _ : state) {
        CKessaModel model;
        QXMesh mesh;
        if (!model.Open(path) || !model.Read(&mesh)) state.SkipWithError(model.GetReadError().c_str());
        int materials[kStageCount] = {};
        if (!mesh.GetMaterialsAtPoint(kX0 + n / 2 + 0.5, kY0 + 5.0, materials) || materials[0] != 2)
            state.SkipWithError("no material below the layer line");
        benchmark::DoNotOptimize(ElementCount(mesh));
    }
    state.SetItemsProcessed(state.iterations() * 3 * n);
}

// The peer: the mesher on the same exterior and layer line, given directly.
void BM_SectionBoundariesMeshedDirectly(benchmark::State& state) {
    const int n = int(state.range(0));
    std::vector<DPoint> exterior, layer;
    for (int i = n - 1; i >= 0; --i) exterior.push_back({kX0 + i, LineY(0, i)});
    for (int i = 0; i < n; ++i) exterior.push_back({kX0 + i, LineY(2, i)});
    for (int i = 0; i < n; ++i) layer.push_back({kX0 + i, LineY(1, i)});
    for (auto _ : state) {
        QXMesh mesh;
        mesh.SetExternalBoundaryPoints(exterior, false);
        mesh.AddInternalBoundaryPoints(layer, 3);
        mesh.GenerateMesh(-1, 0, 0.0, false);
        benchmark::DoNotOptimize(ElementCount(mesh));
    }
    state.SetItemsProcessed(state.iterations() * 3 * n);
}

}  // namespace

BENCHMARK(BM_PlainGeometryFromCells)->Arg(5000)->Arg(50000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainReadOnly)->Arg(5000)->Arg(50000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainReadWithMesh)->Arg(5000)->Arg(50000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SectionMeshAndMaterials)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SectionBoundariesMeshedDirectly)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
