// Discretize and Mesh on the tunnel model at real-world coordinates through
// the document, at about 10,000, 100,000 and 1,000,000 elements (a uniform
// mesh of that many): the discretization, the mesh built with its data
// carried over, and the commit with its undo snapshot, each timed. The peer
// in the same run is the generator alone on the same discretized
// boundaries; the document's share is everything but the generator, and its
// ratio to the generator's own time is the figure that must stay below 1.
// The data transfer (capture and apply) and the distributed loads happen
// inside the mesh's building; they are timed apart by doing them again on
// the mesh just built, which is the same work on the same data.
#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "app/quarvel_doc.h"
#include "bench/new_document.h"
#include "bench/temp_folder.h"
#include "bench/tunnel_model.h"
#include "framework/cad/drawing/entity_manager.h"
#include "framework/cad/drawing/offscreen_buffer.h"
#include "mesh/generator/mesh_options.h"
#include "mesh/generator/spring_record.h"
#include "mesh/generator/staged_values.h"
#include "mesh/model/mesh_data_transfer.h"
#include "mesh/model/stage_mesh.h"
#include "model/objects/boundaries/bound_excavation.h"
#include "model/objects/boundaries/bound_external.h"
#include "model/objects/boundaries/boundary_sets.h"
#include "model/objects/boundaries/tests/boundary_fixtures.h"
#include "model/objects/settings/project_settings.h"
#include "plat/message_box.h"
#include "plat/registry_store.h"

namespace {

constexpr double kX0 = 500000.0, kY0 = 4500000.0;

using Clock = std::chrono::steady_clock;
double Seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

// A new model with the tunnel's two boundaries as drawn (its corners and
// the opening's outline), committed, for a uniform mesh of about n elements.
struct TunnelDocument : bench_document::NewDocument {
    explicit TunnelDocument(int elements) : NewDocument("quarvel_bench_mesh_commands") {
        CModelData& setup = doc->GetSettings()->model_data();
        setup.mesh_type = kSettingsMeshUniform;
        setup.approximate_element_count = elements;
        GKT_EntityManager& manager = doc->get_entity_manager();
        const tunnel_model::Tunnel tunnel = tunnel_model::Moved(tunnel_model::MakeTunnel(5.0), kX0, kY0);
        EnterBoundary(manager, std::make_unique<CBound_External>(), tunnel.outer);
        EnterBoundary(manager, std::make_unique<CBound_Excavation>(), tunnel.opening);
        doc->GetChangeFlags().Clear();
        doc->GetChangeFlags().MarkGeometryEdited();
        doc->CommitEdit("Add boundaries");
        drawn = tunnel;
    }

    tunnel_model::Tunnel drawn;
};

// The document's data transfer and distributed loads on its mesh, done again
// apart: seconds to capture, to apply and to apply the loads.
struct TransferTimes {
    double capture = 0, apply = 0, loads = 0;
};
TransferTimes TimeTransferAndLoads(CQuarvelDoc& doc) {
    TransferTimes t;
    CStageMesh& mesh = *doc.GetStageMesh();
    const int stages = doc.GetSettings()->analysis().GetStageCount();
    CMeshDataTransfer data;
    data.SetEntityManager(&doc.get_entity_manager());
    Clock::time_point start = Clock::now();
    data.Capture(mesh, stages);
    t.capture = Seconds(start);
    start = Clock::now();
    data.Apply(mesh, stages);
    t.apply = Seconds(start);
    start = Clock::now();
    doc.ApplyTractionsToMesh(false);
    t.loads = Seconds(start);
    return t;
}

// What the user put on the mesh: a force and a spring at every node of the
// external boundary and the opening, and liners along both.
void PutSupports(CStageMesh& mesh, const tunnel_model::Tunnel& tunnel) {
    std::array<std::uint8_t, kStageCount> presence;
    presence.fill(1);
    std::vector<int> nodes, opening;
    mesh.GetExternalBoundaryNodes(nodes);
    mesh.GetExcavationBoundaryNodes(0, opening);
    nodes.insert(nodes.end(), opening.begin(), opening.end());
    for (const int node : nodes) {
        mesh.SetNodalForce(node, 0, 1.0, -2.0);
        mesh.SetNodalSpring(node, 1e5, 1e5, 0.0, 0.0, 1, kStageCount, -1);
    }
    for (const std::vector<DPoint>* line : {&tunnel.outer, &tunnel.opening})
        for (std::size_t i = 0; i < line->size(); ++i)
            mesh.AddLinerAlongPath((*line)[i], (*line)[(i + 1) % line->size()], 1, presence.data(), false);
}

int ForceCount(const CStageMesh& mesh) {
    std::vector<CStageNodalLoad> forces;
    return mesh.GetNodalForcesAtStage(0, forces);
}

// Any message would stop a benchmark run: the last one is kept for the
// error that ends the run instead.
class KeptMessages {
public:
    KeptMessages()
        : before_(plat::set_message_box_handler([this](const std::string& text, const std::string&, unsigned flags) {
              last = text;
              return plat::default_message_box_answer(flags);
          })) {}
    ~KeptMessages() { plat::set_message_box_handler(before_); }
    KeptMessages(const KeptMessages&) = delete;
    KeptMessages& operator=(const KeptMessages&) = delete;

    std::string last;

private:
    plat::MessageBoxHandler before_;
};

// The peer: the generator alone on the document's discretized boundaries,
// timed without their hand-over.
double GeneratorAlone(CQuarvelDoc& doc) {
    CStageMesh alone(&doc.get_entity_manager());
    AddBoundariesToMesh(doc.get_entity_manager(), alone, true);
    CMeshGenerationOptions options;
    MeshOptionsFromSettings(kSettingsMeshUniform, kSettingsElementT3, options);
    const Clock::time_point start = Clock::now();
    alone.GenerateMesh(options.mesh_type, options.quadrilateral, 0.0, options.midside);
    return Seconds(start);
}

void BM_DiscretizeAndMesh(benchmark::State& state) {
    KeptMessages said;
    TunnelDocument model(int(state.range(0)));
    CQuarvelDoc& doc = *model.doc;
    double discretize = 0, create = 0, commit = 0, generator = 0;
    TransferTimes transfer;
    int elements = 0;
    for (auto _ : state) {
        doc.ResetMeshAndDiscretization(false, true);
        doc.GetChangeFlags().Clear();
        const Clock::time_point t0 = Clock::now();
        const bool discretized = doc.Discretize();
        const double step_discretize = Seconds(t0);
        const Clock::time_point t1 = Clock::now();
        const bool meshed = discretized && doc.CreateMesh();
        const double step_create = Seconds(t1);
        const Clock::time_point t2 = Clock::now();
        doc.CommitEdit("Discretize and mesh model");
        const double step_commit = Seconds(t2);
        discretize += step_discretize;
        create += step_create;
        commit += step_commit;
        state.SetIterationTime(step_discretize + step_create + step_commit);
        if (!meshed) {
            state.SkipWithError(("the tunnel was not meshed: " + said.last).c_str());
            break;
        }
        elements = doc.GetStageMesh()->GetElementCount();

        generator += GeneratorAlone(doc);
        const TransferTimes again = TimeTransferAndLoads(doc);
        transfer.capture += again.capture;
        transfer.apply += again.apply;
        transfer.loads += again.loads;
    }
    const double runs = double(state.iterations());
    if (runs == 0) return;
    const double document = discretize + create + commit - generator;
    state.counters["elements"] = elements;
    state.counters["ms_discretize"] = 1e3 * discretize / runs;
    state.counters["ms_create_mesh"] = 1e3 * create / runs;
    state.counters["ms_transfer_apply"] = 1e3 * transfer.apply / runs;
    state.counters["ms_loads"] = 1e3 * transfer.loads / runs;
    state.counters["ms_commit"] = 1e3 * commit / runs;
    state.counters["ms_generator"] = 1e3 * generator / runs;
    state.counters["ms_document_share"] = 1e3 * document / runs;
    state.counters["document_to_generator"] = document / generator;
}

// Mesh on a meshed model: the old mesh's data recorded (the external
// boundary's restraints, forces, springs and liners on the boundaries),
// the new mesh built with it put back, and the commit. The generator alone
// on the same boundaries is the peer.
void BM_Remesh(benchmark::State& state) {
    KeptMessages said;
    TunnelDocument model(int(state.range(0)));
    CQuarvelDoc& doc = *model.doc;
    if (!doc.Discretize() || !doc.CreateMesh()) {
        state.SkipWithError(("the tunnel was not meshed: " + said.last).c_str());
        return;
    }
    PutSupports(*doc.GetStageMesh(), model.drawn);
    const int springs = doc.GetStageMesh()->GetSpringCount(), forces = ForceCount(*doc.GetStageMesh());
    const int liners = doc.GetStageMesh()->GetLinerElementCount();
    double document = 0, generator = 0, reset = 0, create = 0, commit = 0;
    TransferTimes transfer;
    for (auto _ : state) {
        doc.GetChangeFlags().Clear();
        const Clock::time_point t0 = Clock::now();
        doc.ResetMeshAndDiscretization(true, true);
        const double step_reset = Seconds(t0);
        const Clock::time_point t1 = Clock::now();
        const bool meshed = doc.CreateMesh();
        const double step_create = Seconds(t1);
        const Clock::time_point t2 = Clock::now();
        doc.CommitEdit("Mesh the model");
        const double step_commit = Seconds(t2);
        const double step = step_reset + step_create + step_commit;
        state.SetIterationTime(step);
        if (!meshed) {
            state.SkipWithError(("the tunnel was not meshed again: " + said.last).c_str());
            break;
        }
        const CStageMesh& mesh = *doc.GetStageMesh();
        if (mesh.GetSpringCount() != springs || ForceCount(mesh) != forces || mesh.GetLinerElementCount() != liners) {
            state.SkipWithError("the forces, springs or liners were not carried over");
            break;
        }
        const double own = GeneratorAlone(doc);
        generator += own;
        document += step - own;
        reset += step_reset;
        create += step_create;
        commit += step_commit;
        const TransferTimes again = TimeTransferAndLoads(doc);
        transfer.capture += again.capture;
        transfer.apply += again.apply;
        transfer.loads += again.loads;
    }
    const double runs = double(state.iterations());
    if (runs == 0 || generator <= 0) return;
    state.counters["elements"] = doc.GetStageMesh()->GetElementCount();
    state.counters["springs"] = springs;
    state.counters["forces"] = forces;
    state.counters["liners"] = liners;
    state.counters["ms_reset_capture"] = 1e3 * reset / runs;
    state.counters["ms_create_mesh"] = 1e3 * create / runs;
    state.counters["ms_transfer_capture"] = 1e3 * transfer.capture / runs;
    state.counters["ms_transfer_apply"] = 1e3 * transfer.apply / runs;
    state.counters["ms_loads"] = 1e3 * transfer.loads / runs;
    state.counters["ms_commit"] = 1e3 * commit / runs;
    state.counters["ms_generator"] = 1e3 * generator / runs;
    state.counters["ms_document_share"] = 1e3 * document / runs;
    state.counters["document_to_generator"] = document / generator;
}

}  // namespace

// Three runs at each size; the iteration time is the whole command.
BENCHMARK(BM_DiscretizeAndMesh)
    ->Arg(10000)
    ->Arg(100000)
    ->Arg(1000000)
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Remesh)->Arg(100000)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
