// The model document's commit on a model with finely divided boundaries and
// 500 bolts: the undo step alone, a geometry edit's whole commit (validation,
// the material regions from the boundaries, the bolts against them), the
// validation alone, and one undo with one redo. Each runs at two sizes; the
// ratio of their times per element shows whether the commit stays linear.
// The meshed cases run on the tunnel with both meshes of 10 stages and the
// 500 bolts: the snapshot (undo step alone, with its bytes), a geometry
// edit's commit, one undo and one redo; and a change of its stage count
// from 300 to 10 and back beside plain commits.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/quarvel_doc.h"
#include "bench/allocation_counter.h"
#include "bench/meshed_tunnel_document.h"
#include "bench/temp_folder.h"
#include "bench/tunnel_model.h"
#include "framework/cad/document/undo_manager.h"
#include "framework/cad/drawing/entity_manager.h"
#include "framework/core/zip_archive.h"
#include "model/file/model_file_service.h"
#include "framework/entities/polyline_input.h"
#include "model/meshes/material_mesh.h"
#include "model/objects/boundaries/bound_excavation.h"
#include "model/objects/boundaries/bound_external.h"
#include "model/objects/boundaries/boundary_sets.h"
#include "model/objects/loads/bolt.h"

namespace {

constexpr int kStages = 10;
constexpr int kBolts = 500;
// The origin of the real-world models.
constexpr double kX0 = 500000.0, kY0 = 4500000.0;

// 500 bolts above the opening.
void AddBolts(GKT_EntityManager& manager) {
    for (int i = 0; i < kBolts; ++i) {
        auto bolt = std::make_unique<CSupport_Bolts>();
        const double x = 10.0 + 80.0 * i / kBolts;
        for (const double y : {40.0, 55.0}) {
            CPolyVertex v;
            v.x = kX0 + x;
            v.y = kY0 + y;
            bolt->append_vertex(v);
        }
        manager.add_entity(bolt.release(), false);
    }
}

void Enter(GKT_EntityManager& manager, std::unique_ptr<CQuarvelMeshablePoly> boundary,
           const std::vector<DPoint>& points) {
    GKT_PolylineInput input;
    input.set_target(std::move(boundary));
    input.reset();
    for (const DPoint& p : points) input.add_vertex({kX0 + p.x, kY0 + p.y});
    input.move_rubber_vertex({kX0 + points.back().x + 1, kY0 + points.back().y + 1});
    manager.add_entity(input.take_target().release(), false);
}

// A document holding the tunnel whose boundaries are divided at the spacing,
// its regions built, and 500 bolts above the opening.
struct LargeModel {
    explicit LargeModel(double spacing) : folder("quarvel_bench_doc") {
        SetUndoTempFolderAndSettingsKey(undo, folder.path, std::string());
        services.undo_settings = &undo;
        doc = std::make_unique<CQuarvelDoc>(services);
        doc->GetSettings()->analysis().SetNumStages(kStages);
        GKT_EntityManager& manager = doc->get_entity_manager();
        const tunnel_model::Tunnel tunnel = tunnel_model::MakeTunnel(spacing);
        Enter(manager, std::make_unique<CBound_External>(), tunnel.outer);
        Enter(manager, std::make_unique<CBound_Excavation>(), tunnel.opening);
        AddBolts(manager);
        doc->GetChangeFlags().MarkGeometryEdited();
        if (!doc->CommitChanges(true, &error)) return;
        if (!doc->GetMaterialMesh()) {
            CMaterialMesh regions;
            regions.SetEntityManager(&manager);
            BuildBoundaryMesh(manager, regions, error);
            error = "the regions could not be built: " + error;
        }
    }

    bool Commit(bool geometry) {
        doc->GetChangeFlags().Clear();
        if (geometry) doc->GetChangeFlags().MarkGeometryEdited();
        return doc->CommitEdit("Edit");
    }
    int Elements() const { return doc->GetMaterialMesh() ? doc->GetMaterialMesh()->GetElementCount() : 0; }

    // Why the model could not be made; empty when it was.
    std::string error;
    TempFolder folder;
    GKT_UndoSettings undo;
    GKT_DocServices services;
    std::unique_ptr<CQuarvelDoc> doc;
};

// The spacing that gives about the thousands of region elements: the
// regions have no inner nodes, so one element for each boundary vertex.
double SpacingFor(int thousands) { return 351.4 / (1000.0 * thousands); }

// The model of the benchmark's size; null, the run skipped with the reason,
// when it could not be made.
std::unique_ptr<LargeModel> MakeModel(benchmark::State& state) {
    auto model = std::make_unique<LargeModel>(SpacingFor(int(state.range(0))));
    if (model->error.empty()) return model;
    state.SkipWithError(model->error.c_str());
    return nullptr;
}

void Count(benchmark::State& state, const LargeModel& model) {
    state.counters["elements"] = model.Elements();
    state.counters["per_element"] = benchmark::Counter(
        double(model.Elements()), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// geometry false: the undo step alone; true: a geometry edit's whole commit.
void BM_Commit(benchmark::State& state, bool geometry) {
    const std::unique_ptr<LargeModel> model = MakeModel(state);
    if (!model) return;
    for (auto _ : state) benchmark::DoNotOptimize(model->Commit(geometry));
    Count(state, *model);
}

void BM_UndoRedo(benchmark::State& state) {
    const std::unique_ptr<LargeModel> model = MakeModel(state);
    if (!model) return;
    // Two steps: the undo reads the first one's snapshot back.
    model->Commit(false);
    model->Commit(false);
    for (auto _ : state) {
        model->doc->undo_redo(1, true);
        model->doc->undo_redo(1, false);
    }
    Count(state, *model);
}

// The validation alone, the first of the geometry commit's steps.
void BM_ValidateModel(benchmark::State& state) {
    const std::unique_ptr<LargeModel> model = MakeModel(state);
    if (!model) return;
    std::string message;
    for (auto _ : state) benchmark::DoNotOptimize(model->doc->ValidateModel(message));
    Count(state, *model);
}

// The meshed tunnel with its bolts, one undo step recorded; null, the run
// skipped with the reason, when it could not be made.
std::unique_ptr<bench_document::MeshedTunnelDocument> MakeMeshed(benchmark::State& state) {
    auto model = std::make_unique<bench_document::MeshedTunnelDocument>(double(state.range(0)), kStages,
                                                                        "quarvel_bench_meshed");
    if (model->error.empty()) {
        AddBolts(model->doc->get_entity_manager());
        if (model->doc->CommitEdit("Bolts")) return model;
        model->error = "the bolts could not be committed";
    }
    state.SkipWithError(model->error.c_str());
    return nullptr;
}

std::uintmax_t FolderBytes(const std::filesystem::path& folder) {
    std::uintmax_t bytes = 0;
    std::error_code ec;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder, ec))
        if (entry.is_regular_file(ec)) bytes += entry.file_size(ec);
    return bytes;
}

void CountMeshed(benchmark::State& state, const bench_document::MeshedTunnelDocument& model) {
    state.counters["elements"] = model.elements;
    state.counters["per_element"] = benchmark::Counter(
        double(model.elements), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// geometry false: the snapshot alone; true: a geometry edit's whole commit.
void BM_MeshedCommit(benchmark::State& state, bool geometry) {
    const auto model = MakeMeshed(state);
    if (!model) return;
    CQuarvelDoc& doc = *model->doc;
    std::uintmax_t before = FolderBytes(model->undo.temp_folder), added = 0;
    std::int64_t steps = 0;
    for (auto _ : state) {
        doc.GetChangeFlags().Clear();
        if (geometry) doc.GetChangeFlags().MarkGeometryEdited();
        if (!doc.CommitEdit("Edit")) {
            state.SkipWithError("the commit was refused");
            return;
        }
        ++steps;
        state.PauseTiming();
        const std::uintmax_t now = FolderBytes(model->undo.temp_folder);
        added += now > before ? now - before : 0;
        before = now;
        state.ResumeTiming();
    }
    CountMeshed(state, *model);
    if (steps) state.counters["snapshot_bytes"] = double(added) / double(steps);
}

// undo true: one undo of the last step; false: one redo of it.
void BM_MeshedUndoOrRedo(benchmark::State& state, bool undo) {
    const auto model = MakeMeshed(state);
    if (!model) return;
    CQuarvelDoc& doc = *model->doc;
    doc.CommitEdit("Edit");
    for (auto _ : state) {
        if (!undo) {
            state.PauseTiming();
            doc.undo_redo(1, true);
            state.ResumeTiming();
        }
        doc.undo_redo(1, undo);
        if (undo) {
            state.PauseTiming();
            doc.undo_redo(1, false);
            state.ResumeTiming();
        }
    }
    CountMeshed(state, *model);
}

// The baseline of the snapshot: writing as many bytes as one undo step adds
// to the undo folder, in one piece, into the same folder.
void BM_MeshedSnapshotBytesWritten(benchmark::State& state) {
    const auto model = MakeMeshed(state);
    if (!model) return;
    const std::uintmax_t before = FolderBytes(model->undo.temp_folder);
    model->doc->CommitEdit("Edit");
    const std::uintmax_t after = FolderBytes(model->undo.temp_folder);
    const std::string bytes(after > before ? after - before : 0, 'x');
    const std::filesystem::path file = model->undo.temp_folder / "baseline.bin";
    for (auto _ : state) {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), std::streamsize(bytes.size()));
        out.close();
        benchmark::DoNotOptimize(out.good());
    }
    CountMeshed(state, *model);
    state.counters["snapshot_bytes"] = double(bytes.size());
}

// Opening and saving the meshed tunnel through the document's own roads
// (File Open with its commit, Save, Save As ".fez" over an archive with
// results to carry), beside the model-file service's own save and read of
// the same model in the same run: the document's share is the ratio.
enum class FileRoad { doc_open, doc_save, doc_save_fez, service_open, service_save, service_save_fez };

std::string FileText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The archive holds stage results while the model is the same: the save
// carries them over.
bool AddResults(const std::filesystem::path& archive, const std::filesystem::path& scratch, int stages) {
    GKT_ZipArchive old(scratch), made(scratch);
    std::vector<std::string> names;
    if (!old.open(archive, GKT_ZipArchive::read_mode) || !old.list_entries(names, false)) return false;
    if (!made.open(archive, GKT_ZipArchive::write_mode)) return false;
    for (const std::string& name : names) {
        std::filesystem::path file;
        if (!old.extract_entry(name, file, true) || !made.add_file(file, name)) return false;
    }
    const std::string results(1 << 20, 'r');
    for (int s = 1; s <= stages; ++s) {
        const std::filesystem::path file = made.make_temp_path("txt");
        std::ofstream(file, std::ios::binary) << results;
        char name[32];
        std::snprintf(name, sizeof name, "model.r%02d", s);
        if (!made.add_file(file, name)) return false;
    }
    old.close();
    return made.close();
}

void BM_DocumentFileRoad(benchmark::State& state, FileRoad road) {
    const auto model = MakeMeshed(state);
    if (!model) return;
    CQuarvelDoc& doc = *model->doc;
    const std::filesystem::path fea = model->temp.path / "model.fea", fez = model->temp.path / "model.fez";
    const std::filesystem::path scratch = model->temp.path / "scratch";
    std::filesystem::create_directories(scratch);
    CModelFileService service(doc, scratch);
    if (!doc.DoSave(fea, false) || !doc.DoSave(fez, false) || !AddResults(fez, scratch, kStages)) {
        state.SkipWithError("the model could not be saved");
        return;
    }
    const std::size_t bytes = FileText(fea).size();
    long long peak = 0;
    for (auto _ : state) {
        const long long before = allocation_counter::g_current;
        allocation_counter::g_peak = before;
        bool done = true;
        switch (road) {
        case FileRoad::doc_save: done = doc.DoSave(fea, false); break;
        case FileRoad::doc_save_fez: done = doc.DoSave(fez, false); break;
        case FileRoad::service_save: done = service.WriteModelFile(fea, false); break;
        case FileRoad::service_save_fez: done = service.SaveCompressed(fez); break;
        case FileRoad::doc_open:
        case FileRoad::service_open: {
            state.PauseTiming();
            auto opened = std::make_unique<CQuarvelDoc>(model->services);
            opened->OnNewDocument();
            state.ResumeTiming();
            if (road == FileRoad::doc_open) {
                done = opened->OnOpenDocument(fea);
            } else {
                CModelFileService reading(*opened, scratch);
                done = reading.ReadModelFile(fea, false);
            }
            done = done && opened->GetStageMesh() != nullptr;
            state.PauseTiming();
            opened.reset();
            state.ResumeTiming();
            break;
        }
        }
        if (!done) {
            state.SkipWithError("the road failed");
            return;
        }
        peak = std::max(peak, allocation_counter::g_peak - before);
    }
    CountMeshed(state, *model);
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(bytes));
    state.counters["peak_bytes_per_element"] = double(peak) / std::max(model->elements, 1);
    if (road == FileRoad::doc_save_fez || road == FileRoad::service_save_fez) {
        GKT_ZipArchive archive(scratch);
        std::vector<std::string> names;
        archive.open(fez, GKT_ZipArchive::read_mode);
        archive.list_entries(names, false);
        state.counters["entries"] = double(names.size());
    }
}

// The properties in use on the meshed tunnel of 300 stages, beside the
// material-region mesh's own pass over its elements' stage runs that
// rebuilds its table of materials per stage: the least any answer reads.
void BM_CollectUsedProperties(benchmark::State& state, bool baseline) {
    bench_document::MeshedTunnelDocument model(double(state.range(0)), 300, "quarvel_bench_used");
    if (!model.error.empty()) {
        state.SkipWithError(model.error.c_str());
        return;
    }
    CQuarvelDoc& doc = *model.doc;
    CQuarvelDoc::UsedProperties used;
    used.materials.assign(41, 0);
    for (auto* list : {&used.joints, &used.bolts, &used.liners, &used.composites, &used.structurals})
        list->assign(20, 0);
    for (auto _ : state) {
        // A changed model: the mesh's table of materials per stage is built anew.
        state.PauseTiming();
        doc.GetMaterialMesh()->MarkMaterialTableStale();
        state.ResumeTiming();
        if (baseline) {
            benchmark::DoNotOptimize(doc.GetMaterialMesh()->IsMaterialPresent(1, 0));
        } else {
            doc.CollectUsedProperties(used);
            benchmark::DoNotOptimize(used.materials.data());
        }
    }
    CountMeshed(state, model);
}

// The meshed tunnel of 300 stages taken down to 10 stages and back, as
// Project Settings does it to the model (the stage-dependent records, the
// per-stage marks cleared beyond the last stage, the install stages, the
// commit with its snapshot), beside two plain commits of the same model.
void BM_ChangeStageCount(benchmark::State& state, bool baseline) {
    constexpr int kMany = 300, kFew = 10;
    bench_document::MeshedTunnelDocument model(double(state.range(0)), kMany, "quarvel_bench_stages");
    if (!model.error.empty()) {
        state.SkipWithError(model.error.c_str());
        return;
    }
    CQuarvelDoc& doc = *model.doc;
    AddBolts(doc.get_entity_manager());
    for (CEntity* e : doc.get_entity_manager().entities())
        if (auto* bolt = dynamic_cast<CSupport_Bolts*>(e)) bolt->SetRemoveStage(kMany);
    for (CMaterialProperties& material : doc.GetSettings()->model_data().materials) {
        material.stage_factors_on = 1;
        for (int s = 0; s < kMany; s += 7) material.stage_factors[std::size_t(s)].marked = 1;
    }
    if (!doc.CommitEdit("Bolts")) {
        state.SkipWithError("the bolts could not be committed");
        return;
    }
    const auto change_to = [&doc](int count) {
        CAnalysisSettings& analysis = doc.GetSettings()->analysis();
        const int old_count = analysis.GetStageCount();
        analysis.SetNumStages(count);
        doc.GetChangeFlags().pondedWater = 1;
        doc.ApplyStageCountChange(old_count);
        doc.ClearStageMarksFrom(count);
        doc.ClampInstallStages();
        return doc.CommitEdit("Project Settings");
    };
    for (auto _ : state) {
        const bool done = baseline ? doc.CommitEdit("Edit") && doc.CommitEdit("Edit")
                                   : change_to(kFew) && change_to(kMany);
        if (!done) {
            state.SkipWithError("the commit was refused");
            return;
        }
    }
    CountMeshed(state, model);
}

}  // namespace

BENCHMARK_CAPTURE(BM_ChangeStageCount, two_plain_commits, true)->Arg(100)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ChangeStageCount, to_10_stages_and_back, false)->Arg(100)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_DocumentFileRoad, service_save, FileRoad::service_save)->Arg(100)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_DocumentFileRoad, doc_save, FileRoad::doc_save)->Arg(100)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_DocumentFileRoad, service_save_fez, FileRoad::service_save_fez)->Arg(100)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_DocumentFileRoad, doc_save_as_fez_with_results, FileRoad::doc_save_fez)->Arg(100)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_DocumentFileRoad, service_open, FileRoad::service_open)->Arg(100)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_DocumentFileRoad, doc_file_open_with_commit, FileRoad::doc_open)->Arg(100)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_CollectUsedProperties, material_table_rebuild_alone, true)->Arg(100)->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_CollectUsedProperties, collect_300_stages, false)->Arg(100)->Iterations(5)->Unit(benchmark::kMillisecond);

BENCHMARK(BM_MeshedSnapshotBytesWritten)->Arg(10)->Arg(100)->Arg(300)->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_MeshedCommit, snapshot, false)->Arg(10)->Arg(100)->Arg(300)->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_MeshedCommit, geometry_edited, true)->Arg(10)->Arg(100)->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_MeshedUndoOrRedo, undo, true)->Arg(10)->Arg(100)->Arg(300)->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_MeshedUndoOrRedo, redo, false)->Arg(10)->Arg(100)->Arg(300)->Iterations(5)->Unit(benchmark::kMillisecond);

BENCHMARK_CAPTURE(BM_Commit, undo_step_only, false)->Arg(1)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Commit, geometry_edited, true)->Arg(1)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ValidateModel)->Arg(1)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UndoRedo)->Arg(1)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond);
