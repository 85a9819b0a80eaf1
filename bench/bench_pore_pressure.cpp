#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "bench/temp_folder.h"
#include "bench/tunnel_model.h"
#include "framework/cad/drawing/entity_manager.h"
#include "framework/core/file_section.h"
#include "framework/core/point_list.h"
#include "model/file/groundwater_input_writer.h"
#include "mesh/generator/groundwater_bc.h"
#include "mesh/generator/mesh_boundary.h"
#include "mesh/generator/mesh_options.h"
#include "model/meshes/material_mesh.h"
#include "model/meshes/pore_pressure_calculator.h"
#include "model/meshes/pore_pressure_interpolator.h"
#include "model/meshes/stage_mesh.h"
#include "model/objects/boundaries/boundary_sets.h"
#include "model/objects/groundwater/discharge_section.h"
#include "model/objects/groundwater/piezometric_line.h"
#include "model/objects/groundwater/water_pressure_grid.h"
#include "model/objects/settings/project_settings.h"
#include "plat/system.h"

namespace {

using tunnel_model::MeshTunnel;
using tunnel_model::SpacingForThousands;

constexpr int kStages = 10;
constexpr int kGridPoints = 1000;
// Where the model lies, as real models do.
constexpr double kX0 = 500000.0, kY0 = 4500000.0;
constexpr double kMaterialSpacing = 3.4;

DPoint At(double x, double y) { return {kX0 + x, kY0 + y}; }

// Ten stages on the six-noded analysis mesh of about n thousand elements:
// material 1 below the boundary under piezometric line 1 with the automatic
// Hu (line 3 from the sixth stage), material 2 above it with Ru, from the
// seventh stage material 3 under line 2 with a custom Hu; the opening dug
// out at the fourth stage. A water pressure grid of 1,000 points covers the
// model, and the finite-element groundwater has heads on the sides,
// infiltration on the top and two discharge sections.
struct Model {
    GKT_EntityManager manager;
    CProjectSettings* settings = nullptr;
    std::unique_ptr<CStageMesh> mesh;
    CMaterialMesh materials;
    int elements = 0;
    bool made = false;

    explicit Model(double thousands) {
        SetUpModelFilterSlots(manager);
        settings = new CProjectSettings;
        manager.add_entity(settings, false);
        settings->analysis().SetNumStages(kStages);
        mesh = std::make_unique<CStageMesh>(&manager);
        if (!MeshTunnel(*mesh, SpacingForThousands(thousands), true, kX0, kY0)) return;
        if (!MeshTunnel(materials, kMaterialSpacing, false, kX0, kY0)) return;
        const auto assign = [&](double x, double y, int material, int stage) {
            const DPoint p = At(x, y);
            materials.AssignMaterialToRegions(p.x - 0.01, p.y + 0.01, p.x + 0.01, p.y - 0.01, true, material, stage,
                                              true);
        };
        assign(20, 15, 1, 0);
        assign(20, 55, 2, 0);
        assign(50, 30, 1, 0);
        assign(50, 30, 0, 3);
        assign(20, 55, 3, 6);
        mesh->CopyMaterialsFrom(&materials);
        elements = mesh->GetElementCount();

        settings->groundwater().unit_weight_of_water = 9.81;
        std::vector<CMaterialProperties>& table = settings->model_data().materials;
        CMaterialProperties& lower = table[0];
        lower.staged_piezo = 1;
        for (int s = 0; s < kStages; ++s) lower.SetStagePiezoNumber(s, s < 5 ? 1 : 3);
        lower.hu_type = 1;
        lower.unit_weight = 0.025;
        lower.initial_loading = CMaterialProperties::kLoadingFieldStressAndBodyForce;
        CMaterialProperties& upper = table[1];
        upper.ru = 0.3;
        upper.unit_weight = 0.02;
        upper.initial_loading = CMaterialProperties::kLoadingFieldStressAndBodyForce;
        upper.use_grid_values = 0;
        CMaterialProperties& later = table[2];
        later.SetStagePiezoNumber(0, 2);
        later.hu = 0.8;
        later.unit_weight = 0.021;
        const std::vector<CPointList> lines = {
            CPointList{At(-1, 40), At(30, 38), At(70, 36), At(101, 30)},
            CPointList{At(-1, 58), At(50, 57), At(101, 56)},
            CPointList{At(-1, 42), At(50, 25), At(101, 35)},
        };
        for (std::size_t k = 0; k < lines.size(); ++k) {
            auto* line = new CPiezometricLineEntity;
            line->SetNumber(int(k) + 1);
            line->set_vertex_list(lines[k]);
            manager.add_entity(line, false);
        }

        auto* grid = new CEnt_WaterPressureGrid;
        manager.add_entity(grid, false);
        std::mt19937 random(11);
        std::uniform_real_distribution<double> unit(0.0, 1.0);
        for (int i = 0; i < kGridPoints; ++i) {
            const double x = -2.0 + 104.0 * unit(random), y = -2.0 + 64.0 * unit(random);
            const DPoint p = At(x, y);
            grid->SetPoint(i, p.x, p.y, 9.81 * (45.0 - y - 0.05 * x) + unit(random));
        }

        const CGroundwaterBC head{kGroundwaterTotalHead, kY0 + 40.0, 0, 0};
        const CGroundwaterBC zero{kGroundwaterZeroPressure, 0.0, 0, 0};
        const CGroundwaterBC rain{kGroundwaterNormalInfiltration, 1e-6, 1, 0};
        made = Along(At(0, 0), At(0, 60), head) && Along(At(100, 0), At(100, 60), zero) &&
               Along(At(0, 60), At(100, 60), rain);
        for (const CPointList& points : {CPointList{At(25, -5), At(25, 65)}, CPointList{At(-5, 20), At(105, 20)}}) {
            auto* section = new CDischargeSection;
            section->set_vertex_list(points);
            manager.add_entity(section, false);
        }
        NumberDischargeSections(manager);
    }

    bool Along(const DPoint& a, const DPoint& b, const CGroundwaterBC& condition) {
        CGroundwaterBCCommand command;
        command.x1 = a.x, command.y1 = a.y, command.x2 = b.x, command.y2 = b.y;
        command.condition = &condition;
        return mesh->ApplyGroundwaterBCAlongPath(command);
    }
};

void SkipUnlessMade(benchmark::State& state, const Model& model) {
    if (!model.made) state.SkipWithError("the model did not mesh");
}

void PerElement(benchmark::State& state, int elements) {
    state.counters["elements"] = elements;
    state.counters["per_element"] =
        benchmark::Counter(double(elements), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// Every stage's pore pressures, node and element values; the time of a
// stage is the run's over the ten stages.
void Compute(benchmark::State& state, Model& model, const CPorePressureOptions& options) {
    std::string error;
    for (auto _ : state) {
        if (!ComputePorePressures(*model.settings, model.manager, *model.mesh, true, error, options)) {
            state.SkipWithError(error.c_str());
            break;
        }
    }
    PerElement(state, model.elements);
    state.counters["per_stage"] =
        benchmark::Counter(kStages, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// The line method: three piezometric lines and an Ru material.
void BM_PiezometricLines(benchmark::State& state) {
    Model model(double(state.range(0)));
    SkipUnlessMade(state, model);
    model.settings->groundwater().method = CGroundwaterSettings::kPiezometricLines;
    Compute(state, model, {});
}
BENCHMARK(BM_PiezometricLines)->Arg(10)->Arg(30)->Arg(100)->Unit(benchmark::kMillisecond);

// The grid of pore pressures by each interpolation method (the first
// argument); shared builds and indexes.
void GridMethod(benchmark::State& state, const CPorePressureOptions& options) {
    Model model(double(state.range(1)));
    SkipUnlessMade(state, model);
    model.settings->groundwater().method = CGroundwaterSettings::kPorePressureGrid;
    model.settings->groundwater().interpolation_method = int(state.range(0));
    Compute(state, model, options);
}
void BM_Grid(benchmark::State& state) { GridMethod(state, {}); }
BENCHMARK(BM_Grid)
    ->ArgsProduct({{0, 1, 2, 3, 4, 5, 6}, {10, 30, 100}})
    ->ArgNames({"method", "k"})
    ->Unit(benchmark::kMillisecond);

// The first stage alone: everything built for the run and every node asked.
void BM_GridFirstStage(benchmark::State& state) {
    Model model(double(state.range(1)));
    SkipUnlessMade(state, model);
    model.settings->analysis().SetNumStages(1);
    model.settings->groundwater().method = CGroundwaterSettings::kPorePressureGrid;
    model.settings->groundwater().interpolation_method = int(state.range(0));
    std::string error;
    for (auto _ : state) {
        if (!ComputePorePressures(*model.settings, model.manager, *model.mesh, true, error, {})) {
            state.SkipWithError(error.c_str());
            break;
        }
    }
    PerElement(state, model.elements);
}
BENCHMARK(BM_GridFirstStage)
    ->ArgsProduct({{0, 1, 2, 3, 4, 5, 6}, {10, 100}})
    ->ArgNames({"method", "k"})
    ->Unit(benchmark::kMillisecond);

// The global spline's first stage on 1, 2 and every core (the threads
// argument, 0 for every core); the one-thread run is the peer, and the
// values must equal its own, bit for bit.
void BM_SplineFirstStageThreads(benchmark::State& state) {
    Model model(double(state.range(0)));
    SkipUnlessMade(state, model);
    model.settings->analysis().SetNumStages(1);
    model.settings->groundwater().method = CGroundwaterSettings::kPorePressureGrid;
    model.settings->groundwater().interpolation_method = 0;
    CPorePressureOptions options;
    options.threads = int(state.range(1));
    std::string error;
    CPorePressureOptions one_thread;
    one_thread.threads = 1;
    std::vector<double> nodes, elements;
    if (model.made && ComputePorePressures(*model.settings, model.manager, *model.mesh, true, error, one_thread)) {
        nodes = model.mesh->GetNodalPorePressures(0);
        elements = model.mesh->GetElementPorePressures(0);
    }
    for (auto _ : state) {
        if (!ComputePorePressures(*model.settings, model.manager, *model.mesh, true, error, options)) {
            state.SkipWithError(error.c_str());
            break;
        }
    }
    PerElement(state, model.elements);
    const bool same = !nodes.empty() && nodes == model.mesh->GetNodalPorePressures(0) &&
                      elements == model.mesh->GetElementPorePressures(0);
    state.counters["same_as_one_thread"] = same ? 1 : 0;
    state.counters["threads"] =
        options.threads > 0 ? options.threads : plat::usable_processor_count();
}
BENCHMARK(BM_SplineFirstStageThreads)
    ->ArgsProduct({{10, 100}, {1, 2, 0}})
    ->ArgNames({"k", "threads"})
    ->Unit(benchmark::kMillisecond);

// The global spline alone over the grid's 1,000 points at 300,000 points
// (about the nodes and centroids of 100,000 elements): solved and asked
// point by point on one thread as before (path 0), or asked all at once
// on 1, 2 or every core (paths 1, 2 and 3); the values must equal path 0's.
void BM_SplinePointByPointOrAtOnce(benchmark::State& state) {
    const int path = int(state.range(0));
    std::mt19937 random(11);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::vector<double> grid;
    for (int i = 0; i < kGridPoints; ++i) {
        const double x = -2.0 + 104.0 * unit(random), y = -2.0 + 64.0 * unit(random);
        grid.insert(grid.end(), {x, y, 9.81 * (45.0 - y - 0.05 * x) + unit(random)});
    }
    std::vector<DPoint> queries(300000);
    for (DPoint& q : queries) q = At(100.0 * unit(random), 60.0 * unit(random));
    const auto ask = [&](int way, std::vector<double>& values) {
        CPorePressureInterpolator interpolator;
        interpolator.SetPrimaryMethod(CPorePressureInterpolator::kThinPlateSpline);
        interpolator.SetThreadCount(way == 3 ? 0 : std::max(1, way));
        for (std::size_t i = 0; i < grid.size(); i += 3) {
            const DPoint p = At(grid[i], grid[i + 1]);
            interpolator.AddPoint(p.x, p.y, grid[i + 2]);
        }
        values.assign(queries.size(), 0.0);
        if (way == 0) {
            for (std::size_t k = 0; k < queries.size(); ++k) {
                interpolator.Interpolate(queries[k].x, queries[k].y, values[k]);
            }
        } else {
            interpolator.InterpolateEach(queries.data(), queries.size(), values.data());
        }
    };
    std::vector<double> before, values;
    ask(0, before);
    for (auto _ : state) ask(path, values);
    state.counters["same_as_point_by_point"] = values == before ? 1 : 0;
}
BENCHMARK(BM_SplinePointByPointOrAtOnce)->DenseRange(0, 3)->ArgName("path")->Unit(benchmark::kMillisecond);

// The peer: every stage a new interpolator and every lookup a plain scan,
// on one thread, as the rules read; checked once to give the same values,
// bit for bit.
void BM_GridByPlainScans(benchmark::State& state) {
    const CPorePressureOptions plain{CPointSearch::kEveryPoint, false, 1};
    Model model(double(state.range(1)));
    SkipUnlessMade(state, model);
    model.settings->groundwater().method = CGroundwaterSettings::kPorePressureGrid;
    model.settings->groundwater().interpolation_method = int(state.range(0));
    std::string error;
    std::vector<std::vector<double>> indexed;
    if (model.made && ComputePorePressures(*model.settings, model.manager, *model.mesh, true, error, {})) {
        for (int s = 0; s < kStages; ++s) indexed.push_back(model.mesh->GetNodalPorePressures(s));
    }
    Compute(state, model, plain);
    bool same = int(indexed.size()) == kStages;
    for (int s = 0; s < kStages && same; ++s) same = indexed[std::size_t(s)] == model.mesh->GetNodalPorePressures(s);
    state.counters["same_as_indexed"] = same ? 1 : 0;
}
BENCHMARK(BM_GridByPlainScans)
    ->ArgsProduct({{0, 1, 2, 3, 4, 5, 6}, {10}})
    ->ArgNames({"method", "k"})
    ->Unit(benchmark::kMillisecond);
void BM_PiezometricLinesByPlainScans(benchmark::State& state) {
    Model model(double(state.range(0)));
    SkipUnlessMade(state, model);
    model.settings->groundwater().method = CGroundwaterSettings::kPiezometricLines;
    Compute(state, model, {CPointSearch::kEveryPoint, false, 1});
}
BENCHMARK(BM_PiezometricLinesByPlainScans)->Arg(10)->Unit(benchmark::kMillisecond);

// The groundwater input of the model with the finite-element groundwater:
// into memory (the formatting alone), and saved to its file.
void BM_GroundwaterInputInMemory(benchmark::State& state) {
    Model model(double(state.range(0)));
    SkipUnlessMade(state, model);
    model.settings->groundwater().method = CGroundwaterSettings::kFiniteElement;
    std::size_t bytes = 0;
    for (auto _ : state) {
        GKT_TextFile file;
        file.open_memory_write();
        CGroundwaterInputWriter writer;
        writer.SetMeshes(model.mesh.get(), &model.materials);
        writer.SetProjectSettings(model.settings);
        writer.SetEntityManager(&model.manager);
        if (!writer.WriteTo(file)) state.SkipWithError(writer.GetErrorText().c_str());
        bytes = file.written_text().size();
    }
    PerElement(state, model.elements);
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(bytes));
    state.counters["file_MB"] = double(bytes) / 1e6;
}
BENCHMARK(BM_GroundwaterInputInMemory)->Arg(10)->Arg(30)->Arg(100)->Unit(benchmark::kMillisecond);

void BM_GroundwaterInputSaved(benchmark::State& state) {
    Model model(double(state.range(0)));
    SkipUnlessMade(state, model);
    model.settings->groundwater().method = CGroundwaterSettings::kFiniteElement;
    TempFolder folder("bench_pore_pressure");
    const std::filesystem::path path = folder.path / "model.kgw";
    for (auto _ : state) {
        CGroundwaterInputWriter writer;
        writer.SetMeshes(model.mesh.get(), &model.materials);
        writer.SetProjectSettings(model.settings);
        writer.SetEntityManager(&model.manager);
        if (!writer.Write(path)) state.SkipWithError(writer.GetErrorText().c_str());
    }
    PerElement(state, model.elements);
    const double bytes = model.made ? double(std::filesystem::file_size(path)) : 0.0;
    state.SetBytesProcessed(std::int64_t(double(state.iterations()) * bytes));
    state.counters["file_MB"] = bytes / 1e6;
}
BENCHMARK(BM_GroundwaterInputSaved)->Arg(10)->Arg(30)->Arg(100)->Unit(benchmark::kMillisecond);

}  // namespace
