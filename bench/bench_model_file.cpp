/*
 * Times writing and reading a finite-element model file of a tunnel, and the bookkeeping around
 * it, beside plain peers run on the same data. The benchmarks that need a mesh build a Model
 * outside the timed loop, taking state.range(0) as thousands of elements, and hand its document
 * and mesh to a writer, a reader or the model-file service. StagedModel and InterfaceModel add the
 * loads or boundary data that their parts of the file carry. Memory figures come from the global
 * allocation counters, whose peak has to be reset to the current level just before the measured
 * step. A SkipWithError before the loop keeps the loop from running, but the counters after it are
 * still computed, so their divisors are held at 1 or more.
 */
#include <benchmark/benchmark.h>

#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bench/allocation_counter.h"
#include "bench/temp_folder.h"
#include "bench/tunnel_model.h"
#include "framework/cad/drawing/entity_manager.h"
#include "framework/core/file_section.h"
#include "io/modelfile/model_file_context.h"
#include "io/modelfile/model_file_document.h"
#include "io/modelfile/model_file_reader.h"
#include "io/modelfile/model_file_service.h"
#include "io/modelfile/model_file_writer.h"
#include "io/modelfile/property_marks.h"
#include "mesh/generator/groundwater_lists.h"
#include "mesh/generator/mesh_boundary.h"
#include "mesh/generator/mesh_options.h"
#include "mesh/model/pore_pressure_calculator.h"
#include "mesh/model/stage_mesh.h"
#include "model/objects/groundwater/water_pressure_grid.h"
#include "model/objects/boundaries/bound_external.h"
#include "model/objects/boundaries/bound_joint_mat_helper.h"
#include "model/objects/boundaries/boundary_sets.h"
#include "model/objects/loads/bolt.h"
#include "model/objects/settings/project_settings.h"

namespace {

using tunnel_model::MakeTunnel;
using tunnel_model::Tunnel;

// Stage count given to every BenchDocument, and the number of "solve" lines ReadStaged puts in
// place of the stage blocks. The two must agree, or the shortened file would no longer match its
// own settings. BM_WriteFormulations raises its own document to 300.
constexpr int kStages = 10;
// About 176k triangles at this spacing.
constexpr double kBaseSpacing = 0.37, kBaseThousands = 176.0;

// The document as the writer sees it. Its pore-pressure step is the
// model's (from a water pressure grid over the tunnel, every stage), timed
// apart from the formatting.
class BenchDocument : public CModelFileDocument {
public:
    // The settings and the grid are handed to the manager as soon as they are made; the document
    // keeps only a plain pointer to the settings and none to the grid. The method chosen here is
    // what makes the pore-pressure step read the grid.
    BenchDocument() {
        SetUpModelFilterSlots(manager);
        settings = new CProjectSettings;
        manager.add_entity(settings, false);
        settings->analysis().SetNumStages(kStages);
        settings->groundwater().method = CGroundwaterSettings::kPorePressureGrid;
        auto* grid = new CEnt_WaterPressureGrid;
        manager.add_entity(grid, false);
        // The low bit of i picks the side and the high bit the height: 0 is (-10, -10), 1 is (110,
        // -10), 2 is (-10, 70) and 3 is (110, 70). The value is 0.8 at the two lower corners and
        // 0.1 at the two upper ones, so it changes with height and not from side to side.
        for (int i = 0; i < 4; ++i) grid->SetPoint(i, i % 2 ? 110 : -10, i / 2 ? 70 : -10, i / 2 ? 0.1 : 0.8);
    }
    GKT_EntityManager& GetEntityManager() override { return manager; }
    CProjectSettings& GetProjectSettings() override { return *settings; }
    bool GetAutoLinerRemoval() const override { return true; }
    // The leading :: is needed: without it the name would find this member and not the free
    // function. The mesh pointer is dereferenced unchecked, so it must be set before a writer
    // calls this. The time is added whether or not the computation succeeded.
    bool ComputePorePressures(bool element_values, std::string& error) override {
        const auto start = std::chrono::steady_clock::now();
        const bool computed = ::ComputePorePressures(*settings, manager, *mesh, element_values, error);
        ++pore_pressure_calls;
        pore_pressure_seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        return computed;
    }
    std::string GetVersionText() const override { return {}; }

    GKT_EntityManager manager;
    CProjectSettings* settings = nullptr;
    // Null until Model's constructor sets it. A document made by ServiceContext for an open leaves
    // it null, which works because that context computes the pressures from its own mesh pointer.
    CStageMesh* mesh = nullptr;
    int pore_pressure_calls = 0;
    // A running total over the document's life, never reset. WriteModelHead takes the difference
    // around one write to get that write's share.
    double pore_pressure_seconds = 0.0;
};

// The tunnel meshed with linear or quadratic triangles at about the
// thousands of elements asked for, its opening dug out at stage 3 and its
// upper layer changed at stage 6.
struct Model {
    // Declared before the mesh, so it is destroyed after it: the mesh is built with a pointer to
    // this document's entity manager.
    BenchDocument document;
    std::unique_ptr<CStageMesh> mesh;
    int elements = 0;
    // Stays false, with elements at 0, when mesh generation fails. Benchmarks test it before their
    // loop.
    bool made = false;

    Model(double thousands, bool quadratic) {
        mesh = std::make_unique<CStageMesh>(&document.manager);
        document.mesh = mesh.get();
        // The triangle count goes with the inverse square of the spacing, hence the root. For 10
        // thousand elements the spacing is 0.37 * sqrt(17.6), about 1.55; for 100 thousand it is
        // 0.37 * sqrt(1.76), about 0.49.
        const Tunnel tunnel = MakeTunnel(kBaseSpacing * std::sqrt(kBaseThousands / thousands));
        mesh->SetExternalBoundaryPoints(tunnel.outer, true);
        mesh->AddExcavationBoundaryPoints(tunnel.opening);
        if (!mesh->GenerateMesh(kMeshTypeGraded, 0, 0.0, quadratic)) return;
        // The elements form a ring, so there is no null to stop at. The test stands at the end of
        // the body, after the step to the next element; at the top it would stop before the first
        // element was handled.
        for (CMeshElement* e = mesh->GetFirstElement();;) {
            const CMeshNode* a = mesh->GetNode(e->corners[0]);
            // Only the first corner decides, here and for the opening, so an element that
            // straddles a limit goes wholly to the side of that corner.
            if (a->y() > 45.0) e->materials.SetFrom(6, 3);
            if (std::hypot(a->x() - tunnel_model::kCentreX, a->y() - tunnel_model::kCentreY) < tunnel_model::kRadius)
                e->materials.SetFrom(3, 0);
            e = e->next;
            if (e == mesh->GetFirstElement()) break;
        }
        // The stage materials were changed directly in the elements, behind the mesh's back, so
        // its table of materials per stage has to be marked for rebuilding before anything asks
        // it.
        mesh->MarkMaterialTableStale();
        elements = mesh->GetElementCount();
        made = true;
    }
};

// The two flags together turn the count into time per element: the count is multiplied by the
// iterations, divided by the time, then inverted. With 100,000 elements and 10 iterations in 2 s
// that is 2 / 1,000,000, or 2 microseconds for each element, whatever number of iterations the
// library picked.
void PerElement(benchmark::State& state, int elements) {
    state.counters["elements"] = elements;
    state.counters["per_element"] =
        benchmark::Counter(double(elements), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// The peer of the readers: the text split into its lines and nothing more.
std::size_t CountLines(const std::string& text) {
    GKT_TextFile file;
    file.open_text(text);
    std::string line;
    std::size_t lines = 0;
    while (file.read_line(line)) ++lines;
    return lines;
}

// Makes a new file and writer for each call, so no state of an earlier write is reused. An empty
// string stands for a failed write; callers that check the result test for that.
std::string WriteHead(Model& model) {
    GKT_TextFile file;
    file.open_memory_write();
    CModelFileWriter writer(file, model.document, model.mesh.get(), false, GKT_Units(kUnitsMetricMPa));
    if (!writer.Write()) return {};
    return file.written_text();
}

// The settings, nodes and elements (and the interface part's head) of a
// user's save, into memory. The time is the writer's own: the document's
// pore-pressure step is taken off and reported apart.
void WriteModelHead(benchmark::State& state, bool quadratic) {
    Model model(double(state.range(0)), quadratic);
    if (!model.made) state.SkipWithError("the model did not mesh");
    std::size_t bytes = 0;
    double steps = 0.0;
    for (auto _ : state) {
        // Taken before the write, because the total also holds the steps of earlier iterations.
        const double step_before = model.document.pore_pressure_seconds;
        const auto start = std::chrono::steady_clock::now();
        const std::string text = WriteHead(model);
        const double whole = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const double step = model.document.pore_pressure_seconds - step_before;
        if (text.empty()) state.SkipWithError("the write failed");
        bytes = text.size();
        benchmark::DoNotOptimize(text.data());
        // A write of 50 ms with a pore-pressure step of 20 ms is reported as 30 ms, and the 20 ms
        // go into the pore_pressure_ms average. The value counts only because the registrations
        // below ask for UseManualTime.
        state.SetIterationTime(whole - step);
        steps += step;
    }
    PerElement(state, model.elements);
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(bytes));
    state.counters["file_bytes_per_element"] = double(bytes) / std::max(model.elements, 1);
    // The iteration count is 0 when the run was skipped before its loop; the lower limit of 1
    // avoids dividing by it.
    state.counters["pore_pressure_ms"] = 1e3 * steps / double(std::max<std::int64_t>(state.iterations(), 1));
}
void BM_WriteT3Head(benchmark::State& state) { WriteModelHead(state, false); }
void BM_WriteT6Head(benchmark::State& state) { WriteModelHead(state, true); }
BENCHMARK(BM_WriteT3Head)->Arg(10)->Arg(30)->Arg(100)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteT6Head)->Arg(10)->Arg(30)->Arg(100)->UseManualTime()->Unit(benchmark::kMillisecond);

// The same file read back into a new analysis mesh; with the reader's
// memory: its fixed tables, and per element its working memory at the peak
// beside the text and the mesh it fills.
void ReadModelHead(benchmark::State& state, bool quadratic) {
    Model model(double(state.range(0)), quadratic);
    if (!model.made) state.SkipWithError("the model did not mesh");
    const std::string text = WriteHead(model);
    long long fixed = 0, working = 0, mesh_bytes = 0;
    for (auto _ : state) {
        // The four readings split the memory. Say 100 MB are in use before, the text is 20 MB, 125
        // MB are in use after opening, the peak is 200 MB, and 160 MB remain once the reader is
        // gone. Then the fixed tables are 125 - 100 - 20 = 5, the mesh is 160 - 100 = 60 and the
        // working memory is 200 - 125 - 60 = 15 MB.
        const long long before = allocation_counter::g_current;
        CStageMesh mesh(&model.document.manager);
        // Held by pointer so that it can be destroyed inside the iteration while the mesh lives
        // on. As a plain local it would still be counted in mesh_bytes.
        auto reader = std::make_unique<CModelFileReader>(text, "model.fea", nullptr);
        const long long after_open = allocation_counter::g_current;
        // Lowers the peak to the present level, so that the peak read after Read belongs to the
        // reading and not to the opening or to an earlier iteration.
        allocation_counter::g_peak = after_open;
        if (!reader->Read(&mesh, nullptr, false)) state.SkipWithError(reader->GetErrorText().c_str());
        const long long peak = allocation_counter::g_peak;
        // Must come before mesh_bytes is taken: what is then still allocated beyond the starting
        // level is the mesh's own.
        reader.reset();
        mesh_bytes = allocation_counter::g_current - before;
        fixed = after_open - before - (long long)text.size();
        working = peak - after_open - mesh_bytes;
        benchmark::DoNotOptimize(mesh.GetNodeCount());
    }
    PerElement(state, model.elements);
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(text.size()));
    const double elements = std::max(model.elements, 1);
    state.counters["reader_tables_MB"] = double(fixed) / 1e6;
    state.counters["reader_working_bytes_per_element"] = double(working) / elements;
    state.counters["text_bytes_per_element"] = double(text.size()) / elements;
    state.counters["mesh_bytes_per_element"] = double(mesh_bytes) / elements;
}
void BM_ReadT3Head(benchmark::State& state) { ReadModelHead(state, false); }
void BM_ReadT6Head(benchmark::State& state) { ReadModelHead(state, true); }
// These use the library's own clock, so each iteration also includes destroying the mesh it
// filled.
BENCHMARK(BM_ReadT3Head)->Arg(10)->Arg(30)->Arg(100)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadT6Head)->Arg(10)->Arg(30)->Arg(100)->Unit(benchmark::kMillisecond);

// The peers in the same run: the lines of the same text split and nothing
// more, and the node and element lines formatted by plain snprintf.
void BM_SplitLinesOfT6Head(benchmark::State& state) {
    Model model(double(state.range(0)), true);
    const std::string text = WriteHead(model);
    for (auto _ : state) benchmark::DoNotOptimize(CountLines(text));
    PerElement(state, model.elements);
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(text.size()));
}
BENCHMARK(BM_SplitLinesOfT6Head)->Arg(100)->Unit(benchmark::kMillisecond);

void BM_SnprintfLinesOfT6Head(benchmark::State& state) {
    Model model(double(state.range(0)), true);
    // Gives GetElementNodes its access by index and returns the count. It is built once outside
    // the timing and released after the loop, so the loop measures formatting and the node
    // lookups.
    const int count = model.mesh->BuildElementArray();
    std::size_t bytes = 0;
    for (auto _ : state) {
        std::string out;
        char line[256];
        // Node numbering starts at kFirstMeshNode, not at 0, so the count from GetNodeCount is an
        // upper limit for the index and not the number of lines written.
        for (int i = kFirstMeshNode; i < model.mesh->GetNodeCount(); ++i) {
            const CMeshNode* n = model.mesh->GetNode(i);
            // The arguments are evaluated before append runs, so the buffer is filled by the time
            // it is copied. snprintf returns the length the whole line needs, which must therefore
            // stay below the 256 bytes of the buffer. The # flag keeps trailing zeros: 1.5 comes
            // out as 1.50000000000000, so lines do not shrink for round coordinates.
            out.append(line, std::size_t(std::snprintf(line, sizeof line, "%d x: %#.15g y: %#.15g\r\n", i, n->x(), n->y())));
        }
        std::array<int, 8> nodes{};
        for (int e = 0; e < count; ++e) {
            int material = 0;
            model.mesh->GetElementNodes(e, -1, material, nodes.data(), false);
            // The first three and the last three nodes are interleaved: an array of 10, 11, 12,
            // 20, 21, 22 is printed as [10,20,11,21,12,22]. Elements are indexed from 0 but
            // numbered from 1 in the text.
            out.append(line, std::size_t(std::snprintf(line, sizeof line,
                                                       "%d type: lst_element nodes: [%d,%d,%d,%d,%d,%d] material: rock%d\r\n",
                                                       e + 1, nodes[0], nodes[3], nodes[1], nodes[4], nodes[2], nodes[5],
                                                       material)));
        }
        bytes = out.size();
        benchmark::DoNotOptimize(out.data());
    }
    model.mesh->FreeElementArray();
    PerElement(state, model.elements);
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(bytes));
}
BENCHMARK(BM_SnprintfLinesOfT6Head)->Arg(100)->Unit(benchmark::kMillisecond);

// The in-use marks of 40 materials in 10 stages: one pass over the stage
// runs, against the plain scan of every element per material per stage.
void BM_MarkMaterialsInUse(benchmark::State& state) {
    Model model(double(state.range(0)), false);
    CPropertyMarks marks;
    for (auto _ : state) {
        // Without this only the first iteration would pay for building the mesh's table of
        // materials; later ones would find it ready and the time would fall short of a real pass.
        model.mesh->MarkMaterialTableStale();
        MarkMaterialsInUse(*model.mesh, kStages, 40, marks);
        benchmark::DoNotOptimize(marks.data());
    }
    PerElement(state, model.elements);
}
void BM_MarkMaterialsByScan(benchmark::State& state) {
    Model model(double(state.range(0)), false);
    CPropertyMarks marks(40);
    for (auto _ : state) {
        // The inner loop skips a material that is already marked, so marks left from the previous
        // iteration would leave it almost nothing to scan.
        std::fill(marks.begin(), marks.end(), 0);
        for (int k = 0; k < 40; ++k) {
            // Material numbers start at 1 and slots at 0, so material 1 is marks[0]. The loop over
            // the stages stops at the first stage that uses the material; one that is never used
            // costs all 10 queries, which is the dearest case.
            for (int s = 0; s < kStages && !marks[std::size_t(k)]; ++s) marks[std::size_t(k)] = model.mesh->IsMaterialUsed(k + 1, s);
        }
        // The first material counts as in use whatever the scan found.
        marks[0] = 1;
        benchmark::DoNotOptimize(marks.data());
    }
    PerElement(state, model.elements);
}
BENCHMARK(BM_MarkMaterialsInUse)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MarkMaterialsByScan)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond);

// The repeated nodes of a solver input removed: one compaction, against one
// node at a time with a linear search for the node at its place.
struct Duplicates {
    // Also the number of nodes RemoveOneAtATime takes off the end, so Add must append exactly this
    // many.
    static constexpr int kCopies = 2000;
    explicit Duplicates(Model& model) : model(model) {}
    // Appends the copies behind the existing nodes, each at the place of a randomly picked
    // original. Both removals depend on being given the same load in each iteration, so the mesh
    // must be back at its original node count when this is called again.
    void Add(CModelFileData& data) {
        // A new generator with a fixed seed in each call: every iteration, and both ways of
        // removal, pick the same sequence for the same mesh.
        std::mt19937 random(5);
        const int original = model.mesh->GetNodeCount();
        for (int k = 0; k < kCopies; ++k) {
            // The range ends at the count taken before the loop, so a copy is made from an
            // original and never from another copy. With more than kFirstMeshNode nodes the
            // divisor is above 0.
            const int of = kFirstMeshNode + int(random() % unsigned(original - kFirstMeshNode));
            const int copy = model.mesh->AddNode(model.mesh->GetNode(of)->x(), model.mesh->GetNode(of)->y(), false, false);
            // Copies 0, 3, 6 up to 1998 get a force, 667 of the 2,000, so the removal also has
            // forces to hand over and not only nodes to drop.
            if (k % 3 == 0) model.mesh->SetNodalForce(copy, 1, 1.0, -1.0);
            data.AddJointNode(copy);
        }
    }
    Model& model;
};

// The plain removal: from the highest copy down, the forces to the group of
// the first node at its place found by a linear search, then one compaction
// per node.
void RemoveOneAtATime(QXMesh& mesh, int copies) {
    // Read once before the loop; the copies are taken to be the last nodes of the mesh.
    const int count = mesh.GetNodeCount();
    // Going down keeps the remaining indexes valid: with 10 nodes and 2 copies, node 9 goes first
    // and node 8 is still node 8 afterwards. Going up, each removal would shift the copies still
    // to come.
    for (int r = count - 1; r >= count - copies; --r) {
        const CMeshNode* node = mesh.GetNode(r);
        if (node->forces != nullptr) {
            int at = -1;
            // The search runs up from the lowest node and so meets the original before any copy.
            // It cannot come back empty, because node r itself lies in the range and coincides
            // with itself.
            for (int n = kFirstMeshNode; n < mesh.GetNodeCount() && at < 0; ++n) {
                if (CModelFileData::PointsCoincide({node->x(), node->y()}, {mesh.GetNode(n)->x(), mesh.GetNode(n)->y()}))
                    at = n;
            }
            // A member that already has forces keeps them; the copy's forces fill only members
            // without any. This must happen before the compaction, which takes node r and its
            // forces away.
            for (const int member : mesh.GetNode(at)->GetGroup()) {
                if (member >= 0 && mesh.GetNode(member)->forces == nullptr) mesh.CopyNodalForces(r, member);
            }
        }
        // The whole table is made again for each copy, so the cost is the number of copies times
        // the number of nodes. With r = 7 of 8 nodes, 0 to 6 keep their numbers and 7 gets -1,
        // which marks it for removal.
        std::vector<int> renumber(std::size_t(mesh.GetNodeCount()));
        for (int n = 0; n < mesh.GetNodeCount(); ++n) renumber[std::size_t(n)] = n < r ? n : n == r ? -1 : n - 1;
        mesh.CompactNodes(renumber);
    }
}

// Runs either way of removal on equal input. Adding the copies and creating and destroying the
// file data are kept outside the timing, so only the call of remove counts. That call has to take
// out every copy; otherwise the mesh would grow from one iteration to the next.
template <class Remove>
void RemoveDuplicates(benchmark::State& state, Remove remove) {
    Model model(double(state.range(0)), false);
    Duplicates duplicates(model);
    for (auto _ : state) {
        state.PauseTiming();
        auto data = std::make_unique<CModelFileData>();
        duplicates.Add(*data);
        state.ResumeTiming();
        remove(*data, *model.mesh);
        state.PauseTiming();
        data.reset();
        state.ResumeTiming();
    }
    state.counters["removed"] = Duplicates::kCopies;
}
void BM_RemoveDuplicateNodes(benchmark::State& state) {
    RemoveDuplicates(state, [](CModelFileData& data, QXMesh& mesh) { data.RemoveDuplicateNodes(mesh); });
}
void BM_RemoveDuplicateNodesOneAtATime(benchmark::State& state) {
    // The file data is ignored here: the plain way knows its nodes from their number at the end of
    // the mesh.
    RemoveDuplicates(state, [](CModelFileData&, QXMesh& mesh) { RemoveOneAtATime(mesh, Duplicates::kCopies); });
}
BENCHMARK(BM_RemoveDuplicateNodes)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RemoveDuplicateNodesOneAtATime)->Arg(10)->Unit(benchmark::kMillisecond);

// Joint element rows with their repeat check and a stage set by id: the
// indexes, against the plain scans of the rows.
void BM_JointElementRows(benchmark::State& state) {
    // Here the argument is the number of rows itself, not thousands of elements.
    const int rows = int(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        auto data = std::make_unique<CModelFileData>();
        state.ResumeTiming();
        for (int k = 0; k < rows; ++k) {
            // The corners move up by one with each row, so no two rows are equal and the repeat
            // check never shortens the work by rejecting a row.
            data->AddJointElement4(k, {4 + k, 5 + k, 6 + k, 7 + k}, 1);
            // The id k / 2 was added in this or an earlier step: row 5 sets the stage of id 2, and
            // row 0 that of id 0. The lookup thus succeeds each time while the rows are still
            // growing.
            data->SetJointElementInstallStage(k / 2, 1, nullptr);
        }
        benchmark::DoNotOptimize(data->GetJointElementCount());
        state.PauseTiming();
        data.reset();
        state.ResumeTiming();
    }
    state.counters["rows"] = rows;
}
void BM_JointElementRowsByScan(benchmark::State& state) {
    const int rows = int(state.range(0));
    for (auto _ : state) {
        std::vector<CJointElementRecord> records;
        for (int k = 0; k < rows; ++k) {
            const std::array<int, 4> corners{4 + k, 5 + k, 6 + k, 7 + k};
            // No row repeats, so each new one is compared with all rows before it: for 20,000 rows
            // that makes 20,000 * 19,999 / 2, about 200 million comparisons. Each ends at the
            // first corner, since those already differ.
            const bool repeated = std::any_of(records.begin(), records.end(), [&](const CJointElementRecord& r) {
                return std::equal(corners.begin(), corners.end(), r.nodes.begin());
            });
            if (!repeated) records.push_back({k, {corners[0], corners[1], corners[2], corners[3], -1, -1}});
            // Ids were added in rising order from 0, so the search stops after k / 2 + 1 records,
            // about half of those present.
            const auto first = std::find_if(records.begin(), records.end(), [&](const auto& r) { return r.id == k / 2; });
            if (first != records.end()) first->install_stage = 1;
        }
        benchmark::DoNotOptimize(records.size());
    }
    state.counters["rows"] = rows;
}
BENCHMARK(BM_JointElementRows)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JointElementRowsByScan)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond);

}  // namespace

// The formulation blocks and every stage's property changes of a model with
// 40 staged materials (a record at each of 300 stages), 20 bolts of every
// kind, 20 staged liners and 20 staged joints in use, as the write makes
// them once the marks are known: the mesh size must not matter.
void BM_WriteFormulations(benchmark::State& state) {
    Model model(double(state.range(0)), false);
    if (!model.made) state.SkipWithError("the model did not mesh");
    CProjectSettings& settings = *model.document.settings;
    // Raised only after the mesh was made, so the elements still carry just the changes of stages
    // 3 and 6 while the property tables are filled for 300.
    settings.analysis().SetNumStages(300);
    CModelData& data = settings.model_data();
    for (CMaterialProperties& m : data.materials) {
        m.material_type = CMaterialProperties::kPlastic;
        m.stage_factors_on = 1;
        for (int s = 0; s < 300; ++s) m.stage_factors[std::size_t(s)].marked = 1;
    }
    CMeshElement* e = model.mesh->GetFirstElement();
    // One element for each k, taken from the start of the ring. The bolt type and the slip
    // criterion go through 0 to 4, so each of the five values is used four times.
    for (int k = 0; k < 20; ++k, e = e->next) {
        data.bolts[std::size_t(k)].bolt_type = k % 5;
        auto* bolt = new CSupport_Bolts;
        bolt->SetPropertyIndex(k);
        // The crossing count also follows k, so the first bolt has none and the last has 19.
        bolt->crossing_count = k;
        model.document.manager.add_entity(bolt, false);
        data.liners[std::size_t(k)].staged = 1;
        data.joints[std::size_t(k)].staged_slip = 1;
        data.joints[std::size_t(k)].slip_criterion = k % 5;
        for (int s = 0; s < 300; ++s) {
            data.liners[std::size_t(k)].stage_factors[std::size_t(s)].marked = 1;
            data.joints[std::size_t(k)].stage_factors[std::size_t(s)].defined = 1;
        }
        model.mesh->SetLinerElement(e->corners[0], e->corners[1], k + 1, 0, k + 1, false);
        // The liner and the joint lie on the same element side. The joint names the two corners
        // there and back again, so both of its faces share the same nodes; the last two places get
        // -1.
        model.mesh->AddJointElement(k + 1, k, e->corners[0], e->corners[1], e->corners[1], e->corners[0], -1, -1);
    }
    std::size_t bytes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        GKT_TextFile file;
        file.open_memory_write();
        CModelFileWriter writer(file, model.document, model.mesh.get(), false, GKT_Units(kUnitsImperialPsi));
        state.ResumeTiming();
        // The chain stops at the first part that fails, and the flag then also keeps the stage
        // loop and the closing factors from running. The order of the calls is the order of the
        // parts in the text.
        bool written = writer.WriteMaterialTypes() && writer.WriteBoltTypes() && writer.WriteTiebackTypes() &&
                       writer.WriteBeamTypes() && writer.WriteJointTypes() && writer.WriteElementTypes();
        for (int s = 0; s < 300 && written; ++s)
            written = writer.WriteJointChanges(s) && writer.WriteBeamChanges(s) && writer.WriteMaterialChanges(s);
        written = written && writer.WriteLinerStageFactors() && writer.WriteJointStageFactors();
        if (!written) state.SkipWithError("the write failed");
        bytes = file.written_text().size();
        benchmark::DoNotOptimize(file.written_text().data());
    }
    state.counters["elements"] = model.elements;
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(bytes));
}
BENCHMARK(BM_WriteFormulations)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond);

namespace {

// The tunnel's stage blocks in all 10 stages: gravity stresses with their
// weights, the boundary fixed, pore pressures in every stage and tractions
// on 2,000 element sides.
struct StagedModel : Model {
    explicit StagedModel(double thousands) : Model(thousands, false) {
        // Leaves made at false; the steps below need elements and nodes. At the end made is set
        // again, from the result of the pore pressures, so true means that both steps succeeded.
        if (!made) return;
        CProjectSettings& settings = *document.settings;
        settings.loading().field_stress_type = CLoadingSettings::kGravityFieldStress;
        settings.loading().gravity.ground_elevation = 70;
        settings.loading().gravity.unit_weight = 0.027;
        for (CMaterialProperties& m : settings.model_data().materials) {
            m.initial_loading = CMaterialProperties::kLoadingFieldStressAndBodyForce;
            m.unit_weight = 0.027;
        }
        for (int n = kFirstMeshNode; n < mesh->GetNodeCount(); ++n) {
            const CMeshNode* node = mesh->GetNode(n);
            // The margin of 0.01 catches nodes at x = -10, x = 110 and y = -10 despite rounding.
            // The top is not tested, so nodes there are left free unless they are on a side.
            if (node->x() <= -9.99 || node->x() >= 109.99 || node->y() <= -9.99)
                mesh->SetNodeRestraint(n, kRestraintXY, 0.0, 0.0, 255, false);
        }
        const int count = mesh->BuildElementArray();
        // A mesh with fewer than 2,000 elements gets one traction for each element it has. The
        // array built above must exist while elements are addressed by index.
        for (int e = 0; e < count && e < 2000; ++e) mesh->SetElementSideTraction(e, 1, 0, 0.0, -0.1, 0.0, -0.2, false);
        mesh->FreeElementArray();
        std::string error;
        // Calls the computation directly, so its time does not enter the document's own total, and
        // does it here so that the pressures are in the mesh before a writer is made.
        made = ::ComputePorePressures(settings, document.manager, *mesh, true, error);
    }
};

std::string WholeFile(StagedModel& model) {
    GKT_TextFile file;
    file.open_memory_write();
    CModelFileWriter writer(file, model.document, model.mesh.get(), false, GKT_Units(kUnitsMetricMPa));
    return writer.Write() ? file.written_text() : std::string();
}

}  // namespace

// The stage blocks alone, written by a writer made outside the timing; the
// head of the same model is its peer (BM_WriteT3Head).
void BM_WriteStageBlocks(benchmark::State& state) {
    StagedModel model(double(state.range(0)));
    if (!model.made) state.SkipWithError("the model did not mesh");
    std::size_t bytes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        GKT_TextFile file;
        file.open_memory_write();
        // Held by pointer so that its destruction can fall into the paused part as well; a local
        // would be destroyed at the end of the body with the clock running.
        auto writer = std::make_unique<CModelFileWriter>(file, model.document, model.mesh.get(), false,
                                                         GKT_Units(kUnitsMetricMPa));
        state.ResumeTiming();
        if (!writer->WriteStageData()) state.SkipWithError("the write failed");
        bytes = file.written_text().size();
        benchmark::DoNotOptimize(file.written_text().data());
        state.PauseTiming();
        writer.reset();
        state.ResumeTiming();
    }
    PerElement(state, model.elements);
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(bytes));
    state.counters["stage_bytes_per_element"] = double(bytes) / std::max(model.elements, 1);
}
BENCHMARK(BM_WriteStageBlocks)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond);

// The whole file read back with its stage blocks, and its peer in the same
// run: the same file with the stage blocks cut down to their "solve" lines.
// The difference is the stage blocks' reading.
void ReadStaged(benchmark::State& state, bool with_stage_blocks) {
    StagedModel model(double(state.range(0)));
    if (!model.made) state.SkipWithError("the model did not mesh");
    std::string text = WholeFile(model);
    // The stage blocks are taken to run from the first blank line after the element rows to the
    // line break before "quit". All three marks have to be in the text for the cut to be right.
    const std::size_t elements = text.find("\r\nelements:\r\n");
    const std::size_t from = text.find("\r\n\r\n", elements + 2);
    const std::size_t to = text.find("\r\nquit\r\n");
    const std::size_t stage_bytes = to - from;
    if (!with_stage_blocks) {
        std::string solves;
        // Each piece begins and ends with a line break. The first break ends the last element row,
        // and two pieces in a row leave an empty line between them, so the reader still meets one
        // "solve" for each of the 10 stages.
        for (int s = 0; s < kStages; ++s) solves += "\r\nsolve\r\n";
        text.replace(from, to - from, solves);
    }
    for (auto _ : state) {
        CStageMesh mesh(&model.document.manager);
        CModelFileReader reader(text, "model.fea", nullptr);
        if (!reader.Read(&mesh, nullptr, false)) state.SkipWithError(reader.GetErrorText().c_str());
        benchmark::DoNotOptimize(mesh.GetNodeCount());
    }
    PerElement(state, model.elements);
    // Only the stage blocks' bytes are counted although the time covers the whole file, so the
    // shortened run reports 0. The cost of the blocks is the difference between the two times, not
    // this rate.
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(with_stage_blocks ? stage_bytes : 0));
    state.counters["stage_bytes"] = double(stage_bytes);
}
void BM_ReadWithStageBlocks(benchmark::State& state) { ReadStaged(state, true); }
void BM_ReadWithoutStageBlocks(benchmark::State& state) { ReadStaged(state, false); }
BENCHMARK(BM_ReadWithStageBlocks)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadWithoutStageBlocks)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond);

namespace {

// The tunnel with what the interface part carries at scale: 40 materials
// with factors in each of the 10 stages, boundaries of 2,000 vertices (the
// outline and a material line across the model), and on every external
// boundary node a total head and a staged displacement.
struct InterfaceModel {
    Model model;
    explicit InterfaceModel(double thousands) : model(thousands, false) {
        // Without a mesh there are no boundary nodes to load, so made stays false here too, and
        // only the last step below can set it.
        if (!model.made) return;
        CModelData& data = model.document.settings->model_data();
        for (CMaterialProperties& m : data.materials) {
            m.stage_factors_on = 1;
            m.hydraulic_stage_factors_on = 1;
            for (int s = 0; s < kStages; ++s) {
                m.stage_factors[std::size_t(s)].marked = 1;
                // The factor falls by 0.01 per stage, from 1.0 at stage 0 to 0.91 at stage 9, so
                // no two stages carry the same value.
                m.stage_factors[std::size_t(s)].Factor(CMaterialStageFactors::kYoungsModulus) = 1.0 - 0.01 * s;
            }
        }
        // The same formula as in Model, so this outline is the one the mesh was generated from. A
        // change to one has to be made to the other.
        const Tunnel tunnel = MakeTunnel(kBaseSpacing * std::sqrt(kBaseThousands / thousands));
        auto* external = new CBound_External;
        CPointList outline;
        for (const DPoint& p : tunnel.outer) outline.append(p);
        external->set_vertex_list(outline);
        model.document.manager.add_entity(external, false);
        auto* material = new CBound_Material;
        CPointList across;
        // The material line gets what the outline leaves of the 2,000: an outline of 800 leaves
        // 1,200. The lower limit of 2 keeps rest - 1 in the next line from becoming 0.
        const int rest = std::max(2, 2000 - int(tunnel.outer.size()));
        // A shallow wave from x = 1 to x = 99 between y = 59 and 61, so its vertices do not lie on
        // one straight line.
        for (int k = 0; k < rest; ++k) across.append({1.0 + 98.0 * k / (rest - 1), 60.0 + std::sin(0.1 * k)});
        material->set_vertex_list(across);
        model.document.manager.add_entity(material, false);

        std::vector<int> nodes;
        model.mesh->GetExternalBoundaryNodes(nodes);
        std::vector<CNodalGroundwaterEntry> heads;
        CStagedRestraint staging;
        staging.staged = 1;
        // The heads are collected and set in one call after the loop, whose result decides made;
        // the restraints are set node by node.
        for (const int n : nodes) {
            heads.push_back({n, {kGroundwaterTotalHead, 70.0, 0, kHeadInterpolationNone}});
            model.mesh->SetNodeRestraintStaged(n, kRestraintXY, 0.0, 0.0, staging);
        }
        boundary_nodes = int(nodes.size());
        made = model.mesh->SetNodalGroundwaterBCsFromList(heads);
    }
    std::string WriteInterface() {
        GKT_TextFile file;
        file.open_memory_write();
        CModelFileWriter writer(file, model.document, model.mesh.get(), false, GKT_Units(kUnitsMetricMPa));
        if (!writer.WriteInterface()) return {};
        return file.written_text();
    }
    int boundary_nodes = 0;
    bool made = false;
};

void InterfaceCounters(benchmark::State& state, const InterfaceModel& m, std::size_t bytes) {
    // The time is related to the mesh's elements, though this part carries boundary nodes,
    // vertices and property tables. The boundary node count is reported beside it for that reason.
    PerElement(state, m.model.elements);
    state.counters["boundary_nodes"] = m.boundary_nodes;
    state.counters["interface_bytes"] = double(bytes);
}

// The interface part and its keyed blocks written, read back into the
// model's mesh, and the peer: the same text split into its lines.
void BM_WriteInterfacePart(benchmark::State& state) {
    InterfaceModel m(double(state.range(0)));
    if (!m.made) state.SkipWithError("the model was not made");
    std::size_t bytes = 0;
    for (auto _ : state) {
        const std::string text = m.WriteInterface();
        if (text.empty()) state.SkipWithError("the write failed");
        bytes = text.size();
        benchmark::DoNotOptimize(text.data());
    }
    InterfaceCounters(state, m, bytes);
}
BENCHMARK(BM_WriteInterfacePart)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond);

void BM_ReadInterfacePart(benchmark::State& state) {
    InterfaceModel m(double(state.range(0)));
    if (!m.made) state.SkipWithError("the model was not made");
    const std::string text = m.WriteInterface();
    for (auto _ : state) {
        CModelFileReader reader(text, "model.fea", nullptr);
        // Every iteration reads into the same mesh, the one the text was written from, so the
        // values read replace equal ones and the mesh is not rebuilt in between.
        if (!reader.ReadInterface(*m.model.mesh)) state.SkipWithError(reader.GetErrorText().c_str());
        benchmark::DoNotOptimize(reader.GetModelValues().table_sizes.data());
    }
    InterfaceCounters(state, m, text.size());
}
BENCHMARK(BM_ReadInterfacePart)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond);

void BM_SplitLinesOfInterfacePart(benchmark::State& state) {
    InterfaceModel m(double(state.range(0)));
    const std::string text = m.WriteInterface();
    for (auto _ : state) benchmark::DoNotOptimize(CountLines(text));
    InterfaceCounters(state, m, text.size());
}
BENCHMARK(BM_SplitLinesOfInterfacePart)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond);

}  // namespace

// Saving and opening through the model-file service: the project file put
// in place whole (written, synced, renamed) and read into a new document,
// and the same as a compressed project; against the plain writing (with a
// sync) and reading of the same bytes in the same run.
namespace {

// The saved model's document, or a new one that an open fills.
class ServiceContext : public CModelFileContext {
public:
    // Borrows the model's document and mesh, so the model must outlive the context. The other
    // constructor owns an empty document and has no mesh until an open delivers one.
    explicit ServiceContext(Model& model) : document_(&model.document), analysis_(model.mesh.get()) {}
    ServiceContext() : own_(std::make_unique<BenchDocument>()), document_(own_.get()) {}

    GKT_EntityManager& GetEntityManager() override { return document().manager; }
    CProjectSettings& GetProjectSettings() override { return *document().settings; }
    bool GetAutoLinerRemoval() const override { return true; }
    // Having no mesh counts as success, with nothing to compute. The call goes past BenchDocument,
    // so its counters do not include pressures computed for the service.
    bool ComputePorePressures(bool element_values, std::string& error) override {
        return analysis_ == nullptr || ::ComputePorePressures(*document().settings, document().manager, *analysis_,
                                                              element_values, error);
    }
    std::string GetVersionText() const override { return {}; }
    CStageMesh* GetAnalysisMesh() override { return analysis_; }
    CMaterialMesh* GetMaterialMesh() override { return nullptr; }
    CMaterialMesh* GetBeforeEditMaterialMesh() override { return nullptr; }
    GKT_Units& GetUnits() override { return units_; }
    bool UsesFEGroundwater() override { return false; }
    std::filesystem::path GetGroundwaterPath() const override { return {}; }
    void SetGroundwaterPath(const std::filesystem::path&) override {}
    void SelectUnitSystem(int code) override { units_.set_system(code); }
    void SetAutoLinerRemoval(bool) override {}
    // Only the analysis mesh is kept. The two material meshes arrive by value and are destroyed on
    // return, which fits the getters above that answer null for them. ModelFileRoad tests the
    // pointer stored here to see whether an open delivered a mesh.
    void TakeMeshes(CStageMesh* analysis, std::unique_ptr<CMaterialMesh>, std::unique_ptr<CMaterialMesh>) override {
        analysis_ = analysis;
    }

private:
    BenchDocument& document() { return *document_; }

    // Must stay declared before document_: members are initialised in this order, and the default
    // constructor takes document_ from it. It is empty when the document is borrowed.
    std::unique_ptr<BenchDocument> own_;
    BenchDocument* document_ = nullptr;
    CStageMesh* analysis_ = nullptr;
    GKT_Units units_{kUnitsMetricMPa};
};

// The bytes written and synced as one plain file, replacing nothing.
bool WritePlain(const std::filesystem::path& path, const std::string& bytes) {
    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (out == nullptr) return false;
    // The order matters: fflush moves the bytes from the stdio buffer to the system, and only then
    // can fsync put them on the disk. A short write or a failed flush skips the steps after it.
    bool written = std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size() && std::fflush(out) == 0 &&
                   ::fsync(::fileno(out)) == 0;
    // fclose stands first so that the file is closed even when the writing failed.
    return std::fclose(out) == 0 && written;
}

// A file that cannot be opened and an empty one both give an empty string; the open_plain road
// counts either as a failure.
std::string ReadPlain(const std::filesystem::path& path) {
    std::string text;
    if (std::FILE* in = std::fopen(path.c_str(), "rb")) {
        char buffer[1 << 16];
        while (const std::size_t n = std::fread(buffer, 1, sizeof buffer, in)) text.append(buffer, n);
        std::fclose(in);
    }
    return text;
}

// The bytes deflated as the archive stores an entry (raw deflate at the
// default level), with no file and no archive around them.
bool DeflatePlain(const std::string& bytes) {
    z_stream stream{};
    if (deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return false;
    // The bound is large enough for the whole result, so a single call with Z_FINISH can complete
    // and must return Z_STREAM_END. Anything else is reported as a failure.
    std::string out(deflateBound(&stream, uLong(bytes.size())), '\0');
    // zlib's input pointer is not const in its plain declaration; deflate only reads from it.
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    stream.avail_in = uInt(bytes.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = uInt(out.size());
    const int result = deflate(&stream, Z_FINISH);
    // Releases the stream before the result is judged, so nothing is left allocated when the
    // deflate did not finish.
    deflateEnd(&stream);
    benchmark::DoNotOptimize(out.data());
    return result == Z_STREAM_END;
}

enum class Road { save, save_plain, open, open_plain, save_compressed, open_compressed, deflate_plain };

// One body for all roads, so setup, memory reading and counters are the same and their figures can
// be set side by side.
void ModelFileRoad(benchmark::State& state, Road road) {
    Model model(double(state.range(0)), true);
    if (!model.made) state.SkipWithError("the model did not mesh");
    TempFolder folder("bench_model_file"), temp("bench_model_file_temp");
    const std::filesystem::path fea = folder.path / "model.fea", fez = folder.path / "model.fez";
    ServiceContext context(model);
    CModelFileService service(context, temp.path);
    // Both files exist before the loop: the open roads need them, and the service's saves
    // therefore replace a file in every iteration, the first included.
    if (!service.WriteModelFile(fea, false) || !service.SaveCompressed(fez)) state.SkipWithError("the save failed");
    // The plain peers work on exactly the bytes the service wrote, read back from its file.
    const std::string bytes = ReadPlain(fea);
    long long peak = 0;
    for (auto _ : state) {
        const long long before = allocation_counter::g_current;
        // With the peak set to the present level, the later difference is what the road needed on
        // top of the model already in memory. The largest value over the iterations is kept.
        allocation_counter::g_peak = before;
        bool done = true;
        switch (road) {
        case Road::save: done = service.WriteModelFile(fea, false); break;
        case Road::save_plain: done = WritePlain(folder.path / "plain.fea", bytes); break;
        case Road::save_compressed: done = service.SaveCompressed(fez); break;
        case Road::deflate_plain: done = DeflatePlain(bytes); break;
        case Road::open_plain: done = !ReadPlain(fea).empty(); break;
        case Road::open:
        case Road::open_compressed: {
            // Made anew for each open, and destroyed at the end of the case, so the time includes
            // taking the opened document down. The peak read after the switch is not lowered by
            // that.
            ServiceContext opened;
            CModelFileService opening(opened, temp.path);
            done = road == Road::open ? opening.ReadModelFile(fea, false) : opening.OpenCompressed(fez);
            done = done && opened.GetAnalysisMesh() != nullptr;
            break;
        }
        }
        if (!done) state.SkipWithError("the road failed");
        peak = std::max(peak, allocation_counter::g_peak - before);
    }
    PerElement(state, model.elements);
    // The uncompressed size is used for every road, the compressed ones too, so all rates refer to
    // the same amount of model text.
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(bytes.size()));
    state.counters["peak_MB"] = double(peak) / 1e6;
    state.counters["peak_bytes_per_element"] = double(peak) / std::max(model.elements, 1);
}
}  // namespace

void BM_SaveThroughService(benchmark::State& state) { ModelFileRoad(state, Road::save); }
void BM_SavePlainBytes(benchmark::State& state) { ModelFileRoad(state, Road::save_plain); }
void BM_SaveCompressed(benchmark::State& state) { ModelFileRoad(state, Road::save_compressed); }
void BM_OpenThroughService(benchmark::State& state) { ModelFileRoad(state, Road::open); }
void BM_ReadPlainBytes(benchmark::State& state) { ModelFileRoad(state, Road::open_plain); }
void BM_OpenCompressed(benchmark::State& state) { ModelFileRoad(state, Road::open_compressed); }
void BM_DeflatePlainBytes(benchmark::State& state) { ModelFileRoad(state, Road::deflate_plain); }
// Iterations(3) fixes the count in place of the library's own choice by running time, here and for
// the roads below.
BENCHMARK(BM_SaveThroughService)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SavePlainBytes)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SaveCompressed)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_OpenThroughService)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ReadPlainBytes)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_OpenCompressed)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond)->Iterations(3);
// The compressed save's peer: the plain save and this deflate of its bytes.
BENCHMARK(BM_DeflatePlainBytes)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond)->Iterations(3);
