#include <benchmark/benchmark.h>

#include <malloc.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench/temp_folder.h"
#include "bench/tunnel_model.h"
#include "framework/cad/drawing/entity_manager.h"
#include "mesh/generator/mesh_boundary.h"
#include "mesh/generator/mesh_options.h"
#include "model/meshes/centroid_index.h"
#include "model/meshes/material_mesh.h"
#include "model/meshes/stage_mesh.h"
#include "model/objects/boundaries/boundary_sets.h"
#include "model/objects/settings/project_settings.h"

namespace {

using tunnel_model::MeshTunnel;
using tunnel_model::SpacingForThousands;

constexpr int kStages = 10;
// The material mesh's spacing: about 2,000 triangles.
constexpr double kMaterialSpacing = 3.4;

// The regions' materials over the stages: the opening dug out at stage 3,
// the upper layer changed at stage 6.
void AssignMaterials(CMaterialMesh& mesh) {
    const auto at = [&](double x, double y, int material, int stage) {
        mesh.AssignMaterialToRegions(x - 0.01, y + 0.01, x + 0.01, y - 0.01, true, material, stage, true);
    };
    at(20, 15, 1, 0);
    at(20, 55, 2, 0);
    at(50, 30, 1, 0);
    at(50, 30, 0, 3);
    at(20, 55, 3, 6);
}

// The analysis mesh of T6 elements at about the thousands of elements asked
// for, with 10 stages of nodal pore pressures, and the material mesh.
struct Model {
    GKT_EntityManager manager;
    std::unique_ptr<CStageMesh> mesh;
    CMaterialMesh materials;
    int elements = 0;
    bool made = false;

    explicit Model(double thousands) {
        SetUpModelFilterSlots(manager);
        auto* settings = new CProjectSettings;
        manager.add_entity(settings, false);
        settings->analysis().SetNumStages(kStages);
        mesh = std::make_unique<CStageMesh>(&manager);
        if (!MeshTunnel(*mesh, SpacingForThousands(thousands), true)) return;
        if (!MeshTunnel(materials, kMaterialSpacing, false)) return;
        AssignMaterials(materials);
        for (int s = 0; s < kStages; ++s) {
            std::vector<double> values(std::size_t(mesh->GetNodeCount()));
            for (int i = kFirstMeshNode; i < mesh->GetNodeCount(); ++i) {
                values[std::size_t(i)] = 9.81 * (60.0 - mesh->GetNode(i)->y()) * (1.0 + 0.01 * s);
            }
            mesh->SetNodalPorePressures(s, std::move(values));
        }
        elements = mesh->GetElementCount();
        made = true;
    }
};

void SkipUnlessMade(benchmark::State& state, const Model& model) {
    if (!model.made) state.SkipWithError("the model did not mesh");
}

// The model's analysis mesh in a ".bin" of the folder.
std::filesystem::path SavedMesh(benchmark::State& state, const Model& model, const TempFolder& folder) {
    const std::filesystem::path file = folder.path / "model.bin";
    if (model.made && !model.mesh->SaveMesh(file)) state.SkipWithError("the mesh was not saved");
    return file;
}

// A material mesh as fine as the analysis mesh of the thousands of elements.
void MeshFine(benchmark::State& state, const Model& model, CMaterialMesh& fine) {
    if (model.made && !MeshTunnel(fine, SpacingForThousands(double(state.range(0))), false)) {
        state.SkipWithError("the fine mesh did not mesh");
    }
}

void PerElement(benchmark::State& state, int elements) {
    state.counters["elements"] = elements;
    state.counters["per_element"] =
        benchmark::Counter(double(elements), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// The ".bin" of an undo snapshot.
void BM_SaveAnalysisMesh(benchmark::State& state) {
    Model model(double(state.range(0)));
    SkipUnlessMade(state, model);
    TempFolder folder("bench_model_meshes");
    const std::filesystem::path file = folder.path / "model.bin";
    for (auto _ : state) {
        if (!model.mesh->SaveMesh(file)) state.SkipWithError(model.mesh->GetFileError().c_str());
    }
    PerElement(state, model.elements);
    if (model.made) {
        state.counters["file_bytes_per_element"] = double(std::filesystem::file_size(file)) / model.elements;
        state.counters["material_triangles"] = model.materials.GetElementCount();
    }
}
BENCHMARK(BM_SaveAnalysisMesh)->Arg(10)->Arg(30)->Arg(100)->Unit(benchmark::kMillisecond);

// A fresh analysis mesh rebuilt from the ".bin". Each load takes the pages
// that the one before gave back to the system: past the C library's trim
// threshold (about 10 MB of mesh here) the system's first touch of them
// grows into the time.
void LoadAnalysisMesh(benchmark::State& state) {
    Model model(double(state.range(0)));
    SkipUnlessMade(state, model);
    TempFolder folder("bench_model_meshes");
    const std::filesystem::path file = SavedMesh(state, model, folder);
    for (auto _ : state) {
        CStageMesh loaded(&model.manager);
        if (!loaded.LoadMesh(file)) state.SkipWithError(loaded.GetFileError().c_str());
        benchmark::DoNotOptimize(loaded.GetNodeCount());
    }
    PerElement(state, model.elements);
}
void BM_LoadAnalysisMesh(benchmark::State& state) { LoadAnalysisMesh(state); }
BENCHMARK(BM_LoadAnalysisMesh)->Arg(10)->Arg(30)->Arg(100)->Unit(benchmark::kMillisecond);

// The same with the freed memory kept by the process, as when an undo
// loads a mesh into the room of the one it replaced: the reader's own time.
void BM_LoadAnalysisMeshIntoKeptMemory(benchmark::State& state) {
    constexpr int kKeep = 1 << 30, kLargestMapThreshold = 32 * 1024 * 1024, kDefault = 128 * 1024;
    mallopt(M_TRIM_THRESHOLD, kKeep);
    mallopt(M_MMAP_THRESHOLD, kLargestMapThreshold);
    LoadAnalysisMesh(state);
    mallopt(M_TRIM_THRESHOLD, kDefault);
    mallopt(M_MMAP_THRESHOLD, kDefault);
}
BENCHMARK(BM_LoadAnalysisMeshIntoKeptMemory)->Arg(10)->Arg(30)->Arg(100)->Unit(benchmark::kMillisecond);

// Every element of the analysis mesh takes the materials of the material
// mesh's element at its centroid: through the grid, and by the plain scan
// that the grid answers alike (the peer).
void CopyMaterials(benchmark::State& state, CTriangleSearch search) {
    Model model(double(state.range(0)));
    SkipUnlessMade(state, model);
    for (auto _ : state) model.mesh->CopyMaterialsFrom(&model.materials, search);
    PerElement(state, model.elements);
}
void BM_CopyMaterialsFrom(benchmark::State& state) { CopyMaterials(state, CTriangleSearch::kIndexed); }
void BM_CopyMaterialsFromByScan(benchmark::State& state) { CopyMaterials(state, CTriangleSearch::kEveryTriangle); }
BENCHMARK(BM_CopyMaterialsFrom)->Arg(10)->Arg(30)->Arg(100)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CopyMaterialsFromByScan)->Arg(10)->Unit(benchmark::kMillisecond);

// A material mesh as fine as the analysis mesh takes, region by region, the
// triangles of the coarse one; and the coarse one those of the fine one,
// which makes the triangle search the larger part.
void CopyTriangles(benchmark::State& state, bool onto_fine, CTriangleSearch search) {
    Model model(double(state.range(0)));
    SkipUnlessMade(state, model);
    CMaterialMesh fine;
    MeshFine(state, model, fine);
    std::vector<CElementTriangle> triangles;
    (onto_fine ? model.materials : fine).GetElementTriangles(triangles, kStages);
    CMaterialMesh& target = onto_fine ? fine : model.materials;
    for (auto _ : state) target.CopyMaterialsFromTriangles(triangles, search);
    PerElement(state, onto_fine ? target.GetElementCount() : int(triangles.size()));
    state.counters["triangles"] = double(triangles.size());
}
void BM_CopyMaterialsFromTriangles(benchmark::State& state) { CopyTriangles(state, true, CTriangleSearch::kIndexed); }
void BM_CopyFineTrianglesOntoCoarse(benchmark::State& state) { CopyTriangles(state, false, CTriangleSearch::kIndexed); }
void BM_CopyFineTrianglesOntoCoarseByScan(benchmark::State& state) {
    CopyTriangles(state, false, CTriangleSearch::kEveryTriangle);
}
BENCHMARK(BM_CopyMaterialsFromTriangles)->Arg(10)->Arg(30)->Arg(100)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CopyFineTrianglesOntoCoarse)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CopyFineTrianglesOntoCoarseByScan)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond);

// The baseline of the transfers: one walk round the element ring reading
// each element's sides, the elements across them and its corner nodes, the
// least any pass over the elements and their neighbours touches. Its time
// per element grows as the ring leaves the caches.
void BM_ElementRingWalk(benchmark::State& state) {
    Model model(double(state.range(0)));
    SkipUnlessMade(state, model);
    CMaterialMesh fine;
    MeshFine(state, model, fine);
    for (auto _ : state) {
        long long sum = 0;
        const CMeshElement* const head = fine.GetFirstElement();
        const CMeshElement* e = head;
        do {
            for (const CMeshEdge* edge : e->edges) {
                const CMeshElement* other = edge->left == e ? edge->right : edge->left;
                sum += other != nullptr ? other->outside : 0;
            }
            for (const int c : e->corners) sum += fine.GetNode(c)->boundary;
            e = e->next;
        } while (e != head);
        benchmark::DoNotOptimize(sum);
    }
    PerElement(state, fine.GetElementCount());
}
BENCHMARK(BM_ElementRingWalk)->Arg(10)->Arg(30)->Arg(100)->Unit(benchmark::kMillisecond);

// What the analysis mesh holds per element, the generator's mesh included.
void BM_AnalysisMeshBytesPerElement(benchmark::State& state) {
    Model model(double(state.range(0)));
    SkipUnlessMade(state, model);
    TempFolder folder("bench_model_meshes");
    const std::filesystem::path file = SavedMesh(state, model, folder);
    std::size_t before = 0, after = 0;
    for (auto _ : state) {
        before = std::size_t(mallinfo2().uordblks + mallinfo2().hblkhd);
        auto loaded = std::make_unique<CStageMesh>(&model.manager);
        loaded->LoadMesh(file);
        after = std::size_t(mallinfo2().uordblks + mallinfo2().hblkhd);
        benchmark::DoNotOptimize(loaded.get());
    }
    state.counters["elements"] = model.elements;
    state.counters["bytes_per_element"] = model.elements > 0 ? double(after - before) / model.elements : 0.0;
}
BENCHMARK(BM_AnalysisMeshBytesPerElement)->Arg(100)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
