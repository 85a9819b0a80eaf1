// The model's information report of a meshed model of six-noded triangles
// with 40 materials, 20 liners and 20 joints (200 liner and 200 joint
// elements), 10 bolts, 300 stages of material factors and an external
// boundary of 2,000 vertices, every coordinate listed: written to a
// recording target (per element, from 10,000 to 1,000,000 elements) and to
// the Info Viewer. The peers, in the same run: the mesh's quality statistics
// alone, which the report computes once, and one material's stage summary
// at 10 stages beside the same at 300 (a model has at most 305 stages).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cfloat>
#include <map>
#include <memory>
#include <vector>

#include "framework/cad/drawing/entity_manager.h"
#include "framework/cad/view/info_viewer.h"
#include "framework/core/units.h"
#include "model/meshes/stage_mesh.h"
#include "model/objects/boundaries/bound_external.h"
#include "model/objects/loads/bolt.h"
#include "model/objects/settings/project_settings.h"
#include "report/describers/material_description.h"
#include "report/quarvel_info_report.h"

namespace {

constexpr int kStages = 300;
constexpr int kBoundaryVertices = 2000;
constexpr int kBolts = 10;
constexpr int kSupportsPerKind = 200;

// Every material with factors in each of the model's stages.
void StageEveryMaterial(CProjectSettings& settings) {
    settings.analysis().SetNumStages(kStages);
    for (CMaterialProperties& m : settings.model_data().materials) {
        m.stage_factors_on = 1;
        for (int s = 0; s < kStages; ++s) {
            CMaterialStageFactors& f = m.stage_factors[std::size_t(s)];
            f.marked = 1;
            f.Factor(CMaterialStageFactors::kYoungsModulus) = 1.0 + 0.01 * s;
        }
    }
}

// A model of the element count: a grid of squares cut in two six-noded
// triangles each, the materials in turn; its boundary, bolts and settings.
struct ReportModel {
    GKT_EntityManager manager;
    CProjectSettings settings;
    GKT_Units units{kUnitsMetricMPa};
    std::unique_ptr<CStageMesh> mesh;

    explicit ReportModel(int elements) {
        StageEveryMaterial(settings);
        mesh = std::make_unique<CStageMesh>(nullptr);
        const int squares = elements / 2;
        int columns = 1;
        while (columns * columns * 2 < squares) ++columns;
        const int rows = (squares + columns - 1) / columns;
        // Corner nodes at even grid indices, midside nodes at the others.
        std::vector<int> node(std::size_t((2 * columns + 1) * (2 * rows + 1)));
        const auto at = [&](int i, int j) -> int& { return node[std::size_t(j * (2 * columns + 1) + i)]; };
        for (int j = 0; j <= 2 * rows; ++j)
            for (int i = 0; i <= 2 * columns; ++i) at(i, j) = mesh->AddNode(500000.0 + i, 4500000.0 + j, false, false);
        int material = 0;
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < columns && 2 * (r * columns + c) < elements; ++c) {
                const int i = 2 * c, j = 2 * r;
                const int id = material++ % CPropertyTables::kMaterialCount + 1;
                mesh->AddTriangle6(at(i, j), at(i + 2, j), at(i + 2, j + 2), at(i + 1, j), at(i + 2, j + 1),
                                   at(i + 1, j + 1), id, true);
                mesh->AddTriangle6(at(i, j), at(i + 2, j + 2), at(i, j + 2), at(i + 1, j + 1), at(i + 1, j + 2),
                                   at(i, j + 1), id, true);
            }
        mesh->MarkMaterialTableStale();
        // Liners along the bottom and joints along the top, every liner and
        // joint record in turn.
        const int supports = std::min(columns, kSupportsPerKind);
        for (int c = 0; c < supports; ++c) {
            mesh->SetLinerElement(at(2 * c, 0), at(2 * c + 2, 0), c % CPropertyTables::kTableCount + 1, 0, -1, false);
            mesh->AddJointElement(c + 1, c % CPropertyTables::kTableCount, at(2 * c, 2 * rows), at(2 * c + 2, 2 * rows),
                                  at(2 * c + 2, 2 * rows), at(2 * c, 2 * rows), -1, -1);
        }

        auto external = std::make_unique<CBound_External>();
        for (int k = 0; k < kBoundaryVertices; ++k) {
            CPolyVertex v;
            v.x = 500000.0 + k * 0.125;
            v.y = 4500000.0 - (k % 7) * 0.5;
            external->append_vertex(v);
        }
        manager.add_entity(external.release(), false);
        for (int b = 0; b < kBolts; ++b) {
            auto bolt = std::make_unique<CSupport_Bolts>();
            for (const double y : {0.0, 3.0}) {
                CPolyVertex v;
                v.x = 500000.0 + b;
                v.y = 4500000.0 + y;
                bolt->append_vertex(v);
            }
            bolt->SetPropertyIndex(b);
            bolt->change_state_flag(kOpSet, kStateMark25);
            manager.add_entity(bolt.release(), false);
        }
    }

    void Prepare(CQuarvelInfoReport& report) {
        report.SetProjectSettings(&settings);
        report.SetUnits(&units);
        report.SetMesh(mesh.get());
        report.SetEntityManager(&manager);
        report.SetNumberFormat("%.3f");
        report.SetCoordinatesMode(kInfoCoordinatesAll);
    }
};

ReportModel& Model(int elements) {
    static std::map<int, std::unique_ptr<ReportModel>> models;
    std::unique_ptr<ReportModel>& model = models[elements];
    if (!model) model = std::make_unique<ReportModel>(elements);
    return *model;
}

// What write writes of the model's report, to a recording target once per
// iteration; the lines of the last one stay.
template <class Write>
void RecordEachIteration(benchmark::State& state, ReportModel& model, std::vector<GKT_InfoLine>& lines, Write write) {
    for (auto _ : state) {
        lines.clear();
        CQuarvelInfoReport report;
        model.Prepare(report);
        report.SetRecorder(&lines);
        write(report);
        benchmark::DoNotOptimize(lines.data());
    }
}

void BM_ReportToRecorder(benchmark::State& state) {
    ReportModel& model = Model(int(state.range(0)));
    std::vector<GKT_InfoLine> lines;
    RecordEachIteration(state, model, lines, [](CQuarvelInfoReport& report) { report.WriteAll(); });
    state.counters["lines"] = double(lines.size());
    const auto listed = [&](const char* prefix) {
        return double(std::count_if(lines.begin(), lines.end(),
                                    [&](const GKT_InfoLine& l) { return l.text.rfind(prefix, 0) == 0; }));
    };
    state.counters["materials"] = listed("Material: ");
    state.counters["liners"] = listed("Liner: ");
    state.counters["joints"] = listed("Joint: ");
    state.counters["per_element"] =
        benchmark::Counter(double(state.range(0)), benchmark::Counter::kIsIterationInvariantRate |
                                                       benchmark::Counter::kInvert);
}
BENCHMARK(BM_ReportToRecorder)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

// The sections of the report but the mesh and its quality.
void BM_ReportWithoutMeshSection(benchmark::State& state) {
    ReportModel& model = Model(int(state.range(0)));
    std::vector<GKT_InfoLine> lines;
    RecordEachIteration(state, model, lines, [](CQuarvelInfoReport& report) {
        report.WriteTitle();
        report.WriteAnalysisSettings();
        report.WriteLoading();
        report.WriteDisplacementReset();
        report.WriteMaterials();
        report.WriteLiners();
        report.WriteJoints();
        report.WriteCompositeLiners();
        report.WriteStructuralInterfaces();
        report.WriteBolts();
        report.WriteCoordinates();
    });
}
BENCHMARK(BM_ReportWithoutMeshSection)->Arg(100000)->Unit(benchmark::kMillisecond);

// The peer: the statistics the mesh section computes, with one division more.
void BM_QualityStatisticsAlone(benchmark::State& state) {
    ReportModel& model = Model(int(state.range(0)));
    model.mesh->SetQualityStatDivisions(11);
    for (auto _ : state) {
        CMeshQualityStatistics statistics;
        model.mesh->ComputeQualityStatistics(&statistics);
        benchmark::DoNotOptimize(statistics.poor_count);
    }
    model.mesh->SetQualityStatDivisions(10);
}
BENCHMARK(BM_QualityStatisticsAlone)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_ReportToViewer(benchmark::State& state) {
    ReportModel& model = Model(int(state.range(0)));
    for (auto _ : state) {
        CInfoViewer viewer;
        viewer.BeginRtf(false);
        CQuarvelInfoReport report;
        model.Prepare(report);
        report.WriteToViewer(&viewer);
        viewer.EndRtf();
        benchmark::DoNotOptimize(viewer.GetRtf().size());
    }
}
BENCHMARK(BM_ReportToViewer)->Arg(100000)->Unit(benchmark::kMillisecond);

// One material's description and its changes in each of its marked stages;
// the time per stage.
void BM_MaterialStageChanges(benchmark::State& state) {
    const int stages = int(state.range(0));
    CProjectSettings settings;
    settings.analysis().SetNumStages(stages);
    CMaterialProperties& m = settings.model_data().materials[0];
    m.stage_factors_on = 1;
    for (int s = 0; s < stages; ++s) {
        m.stage_factors[std::size_t(s)].marked = 1;
        m.stage_factors[std::size_t(s)].Factor(CMaterialStageFactors::kYoungsModulus) = 1.0 + 0.01 * s;
    }
    GKT_Units units(kUnitsMetricMPa);
    std::vector<GKT_InfoLine> lines;
    for (auto _ : state) {
        lines.clear();
        CQuarvelInfoReport report;
        report.SetProjectSettings(&settings);
        report.SetUnits(&units);
        report.SetRecorder(&lines);
        report.WriteMaterialStageChanges(&m, true, false, kDescribeAll, nullptr, DBL_MAX, DBL_MAX);
        benchmark::DoNotOptimize(lines.data());
    }
    state.counters["per_stage"] = benchmark::Counter(
        double(stages), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_MaterialStageChanges)->Arg(10)->Arg(300)->Unit(benchmark::kMicrosecond);

}  // namespace
