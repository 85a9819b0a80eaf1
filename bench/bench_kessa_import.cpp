// Kessa import: a groundwater mesh of 100,000 triangles at real-world
// coordinates read and applied to a new mesh, beside the groundwater input
// writer writing the same file; the generalized Hoek-Brown fits to 50
// strength points and to a strength curve, per fit and per objective
// evaluation; the import of a slope model by its exterior's size.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "bench/temp_folder.h"
#include "framework/cad/drawing/entity_manager.h"
#include "framework/core/units.h"
#include "exchange/kessa/kessa_gw_mesh_reader.h"
#include "exchange/kessa/kessa_importer.h"
#include "exchange/kessa/kessa_model.h"
#include "exchange/strength/generalized_hoek_brown.h"
#include "model/file/groundwater_input_writer.h"
#include "model/meshes/material_mesh.h"
#include "model/meshes/stage_mesh.h"
#include "model/objects/settings/project_settings.h"

namespace fs = std::filesystem;

namespace {

constexpr double kX0 = 500000.0, kY0 = 4500000.0;
// 224 x 224 squares of two triangles: 100,352 elements.
constexpr int kSquares = 224;

TempFolder& Folder() {
    static TempFolder folder("bench_kessa_import");
    return folder;
}

// The model written: a grid of 1 m squares, two materials, heads along the
// left and right sides, infiltration along the top, a flow in the middle.
struct GridModel {
    GridModel() {
        settings = new CProjectSettings;
        manager.add_entity(settings, false);
        settings->analysis().SetNumStages(1);
        settings->groundwater().method = CGroundwaterSettings::kFiniteElement;
        mesh = std::make_unique<CStageMesh>(&manager);
        const int row = kSquares + 1;
        for (int j = 0; j <= kSquares; ++j)
            for (int i = 0; i <= kSquares; ++i) mesh->AddNode(kX0 + i, kY0 + j, false, false);
        const auto node = [row](int i, int j) { return kFirstMeshNode + j * row + i; };
        for (int j = 0; j < kSquares; ++j) {
            for (int i = 0; i < kSquares; ++i) {
                const int material = i < kSquares / 2 ? 1 : 2;
                mesh->AddTriangle3(node(i, j), node(i + 1, j), node(i + 1, j + 1), material, false);
                mesh->AddTriangle3(node(i, j), node(i + 1, j + 1), node(i, j + 1), material, false);
            }
        }
        materials = std::make_unique<CMaterialMesh>();
        const double half = kSquares / 2.0, top = kSquares;
        for (const auto& [x, y] : {std::pair{0.0, 0.0}, {half, 0.0}, {half, top}, {0.0, top}, {top, 0.0}, {top, top}})
            materials->AddNode(kX0 + x, kY0 + y, true, false);
        materials->AddTriangle3(4, 5, 6, 1, false);
        materials->AddTriangle3(4, 6, 7, 1, false);
        materials->AddTriangle3(5, 8, 9, 2, false);
        materials->AddTriangle3(5, 9, 6, 2, false);
        for (int j = 0; j <= kSquares; ++j) {
            mesh->GetNode(node(0, j))->EditGroundwater().SetAll({kGroundwaterTotalHead, kY0 + 200.0, 0, 0});
            mesh->GetNode(node(kSquares, j))->EditGroundwater().SetAll({kGroundwaterZeroPressure, 0.0, 0, 0});
        }
        mesh->GetNode(node(kSquares / 2, kSquares / 2))->EditGroundwater().SetAll({kGroundwaterNodalFlow, 0.01, 0, 0});
        for (int i = 0; i < kSquares; ++i)
            mesh->FindEdge(node(i, kSquares), node(i + 1, kSquares))
                ->EditGroundwater()
                .SetAll({kGroundwaterVerticalInfiltration, 0.001, 0, 0});
    }

    bool Write(const fs::path& path) {
        CGroundwaterInputWriter writer;
        writer.SetMeshes(mesh.get(), materials.get());
        writer.SetProjectSettings(settings);
        return writer.Write(path);
    }

    GKT_EntityManager manager;
    CProjectSettings* settings = nullptr;
    std::unique_ptr<CStageMesh> mesh;
    std::unique_ptr<CMaterialMesh> materials;
};

GridModel& Model() {
    static GridModel model;
    return model;
}

fs::path WrittenFile() {
    static const fs::path path = [] {
        const fs::path p = Folder().path / "grid.kgw";
        Model().Write(p);
        return p;
    }();
    return path;
}

// The peer: the writer of the file the reader reads.
void BM_GroundwaterInputWrite(benchmark::State& state) {
    GridModel& model = Model();
    const fs::path path = Folder().path / "written.kgw";
    for (auto _ : state) {
        if (!model.Write(path)) state.SkipWithError("write failed");
    }
    state.SetItemsProcessed(state.iterations() * model.mesh->GetTriangleCount());
}
BENCHMARK(BM_GroundwaterInputWrite)->Unit(benchmark::kMillisecond);

void BM_GwMeshReadAndApply(benchmark::State& state) {
    const fs::path path = WrittenFile();
    int elements = 0;
    for (auto _ : state) {
        CStageMesh mesh(nullptr);
        CKessaGwMeshReader reader(&mesh, false);
        if (!reader.Read(path)) state.SkipWithError("read failed");
        reader.ApplyToMesh();
        elements = mesh.GetTriangleCount();
    }
    state.SetItemsProcessed(state.iterations() * elements);
    state.counters["elements"] = elements;
}
BENCHMARK(BM_GwMeshReadAndApply)->Unit(benchmark::kMillisecond);

std::vector<CStrengthPoint> StrengthPoints(int count) {
    CGeneralizedHoekBrown source;
    source.SetInputs(50, 12, 60, 0);
    std::vector<CStrengthPoint> points;
    for (int i = 1; i <= count; ++i) {
        CStrengthPoint p{0.4 * i, 0.0};
        source.GetShearStrength(p.normal_stress, &p.shear_strength);
        // Scatter of a few percent, as measured data has.
        p.shear_strength *= 1.0 + 0.03 * std::sin(1.7 * i);
        points.push_back(p);
    }
    return points;
}

void CountFits(benchmark::State& state, std::int64_t evaluations, int converged) {
    state.counters["evaluations"] =
        benchmark::Counter(double(evaluations), benchmark::Counter::kAvgIterations);
    state.counters["per_evaluation"] =
        benchmark::Counter(double(evaluations), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["converged"] = benchmark::Counter(double(converged), benchmark::Counter::kAvgIterations);
}

void BM_FitToPoints50(benchmark::State& state) {
    const std::vector<CStrengthPoint> points = StrengthPoints(50);
    std::int64_t evaluations = 0;
    int converged = 0;
    for (auto _ : state) {
        CGeneralizedHoekBrown hb;
        double sigci = 10, mb = 0, s = 0, a = 0, sum = 0;
        converged += hb.FitToPoints(&sigci, &mb, &s, &a, &sum, 0.0, points) ? 1 : 0;
        evaluations += hb.GetLastFitEvaluations();
        benchmark::DoNotOptimize(sum);
    }
    CountFits(state, evaluations, converged);
}
BENCHMARK(BM_FitToPoints50)->Unit(benchmark::kMillisecond);

void BM_FitToCurve(benchmark::State& state) {
    std::int64_t evaluations = 0;
    int converged = 0;
    for (auto _ : state) {
        CGeneralizedHoekBrown hb;
        double sigci = 0, mb = 0, s = 0, a = 0, objective = 0;
        // tau = 1.2 (sigman + 0.5)^0.75 - 0.4 + sigman tan 5 degrees, from its zero to 20.
        converged += hb.FitToCurve(&sigci, &mb, &s, &a, 0.0, 20.0, 1.2, 0.75, -0.4, 0.5, 5.0 * M_PI / 180.0,
                                   &objective)
                         ? 1
                         : 0;
        evaluations += hb.GetLastFitEvaluations();
        benchmark::DoNotOptimize(objective);
    }
    CountFits(state, evaluations, converged);
}
BENCHMARK(BM_FitToCurve)->Unit(benchmark::kMillisecond);

}  // namespace

// The import of a slope model: an exterior of n vertices whose ground
// surface waves 50 times about a water table of 1,000 points (100
// crossings), 1,000 distributed loads; from 1,000 to 10,000 exterior
// vertices, beside the read of the same file alone.
namespace slope_import {

constexpr double kWidth = 2000.0, kHeight = 100.0, kWave = 5.0;

fs::path WriteSlope(int exterior) {
    const fs::path path = Folder().path / ("slope" + std::to_string(exterior) + ".kes");
    if (fs::exists(path)) return path;
    constexpr int kTablePoints = 1000, kLoads = 1000;
    std::FILE* f = std::fopen(path.c_str(), "w");
    std::fprintf(f, "model description:\nversion: 6.0\ntitle: \"bench\"\nnummaterials: 1\nwater: hu\n\n");
    std::fprintf(f, "material types:\ntype: 0 c: 5 phi: 30 uw: 20 wtable: 1\n\nvertices\n");
    for (int i = 0; i < kTablePoints; ++i)
        std::fprintf(f, "%d x: %.17g y: %.17g\n", i + 1, kX0 - 1.0 + (kWidth + 2.0) * i / (kTablePoints - 1),
                     kY0 + kHeight + 0.3 * kWave);
    std::fprintf(f, "\nwater table\nvertices: [");
    for (int i = 0; i < kTablePoints; ++i) std::fprintf(f, i ? ",%d" : "%d", i + 1);
    std::fprintf(f, "]\n\nforces\n");
    for (int l = 0; l < kLoads; ++l) {
        const double x = kWidth * (l + 0.25) / kLoads;
        std::fprintf(f, "type: 0 x1: %.17g y1: %.17g x2: %.17g y2: %.17g angle: 270 load: 10 load2: 12\n", kX0 + x,
                     kY0 + kHeight, kX0 + x + 0.5, kY0 + kHeight);
    }
    // The exterior: the base, then the ground surface from right to left.
    std::fprintf(f, "\ninterface\ngeometry info\n");
    std::fprintf(f, "0 0 %.17g,%.17g 0 0 1\n0 0 %.17g,%.17g 0 0 1\n", kX0, kY0, kX0 + kWidth, kY0);
    const int top = exterior - 2;
    for (int i = 0; i < top; ++i) {
        const double x = kWidth * (1.0 - double(i) / (top - 1));
        const double y = kHeight + kWave * std::sin(2.0 * std::numbers::pi * 50.0 * x / kWidth);
        std::fprintf(f, "0 %d %.17g,%.17g 0 0 1\n", i == top - 1 ? 1 : 0, kX0 + x, kY0 + y);
    }
    std::fprintf(f, "end\n");
    std::fclose(f);
    return path;
}

void BM_ImportSlope(benchmark::State& state) {
    const int exterior = int(state.range(0));
    const fs::path path = WriteSlope(exterior);
    for (auto _ : state) {
        state.PauseTiming();
        GKT_EntityManager manager;
        manager.add_entity(new CProjectSettings, false);
        GKT_Units units(kUnitsMetricKPa);
        CKessaModel model;
        CKessaImporter importer(manager, &model, units, nullptr);
        state.ResumeTiming();
        if (!model.Open(path) || !importer.Import(nullptr)) state.SkipWithError("the slope does not import");
        benchmark::DoNotOptimize(importer.ExteriorFound());
        state.PauseTiming();
        CPointList ground;
        importer.GetGroundSurfacePoints(ground);
        state.counters["ground points"] = double(ground.get_count());
        state.ResumeTiming();
    }
    state.counters["per exterior vertex"] =
        benchmark::Counter(double(exterior), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_ReadSlope(benchmark::State& state) {
    const int exterior = int(state.range(0));
    const fs::path path = WriteSlope(exterior);
    for (auto _ : state) {
        CKessaModel model;
        if (!model.Open(path) || !model.Read(nullptr)) state.SkipWithError("the slope does not read");
        benchmark::DoNotOptimize(model.GetGeometryItemCount());
    }
    state.counters["per exterior vertex"] =
        benchmark::Counter(double(exterior), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

BENCHMARK(BM_ImportSlope)->Arg(1000)->Arg(3000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadSlope)->Arg(1000)->Arg(3000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace slope_import
