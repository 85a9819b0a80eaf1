// Discretize and Mesh on the tunnel model at real-world coordinates through
// the document. The bare tunnel (its two boundaries alone), at about 10,000,
// 100,000 and 1,000,000 elements: the discretization, the mesh built with
// its data carried over, and the commit with its undo snapshot, each timed.
// The peer in the same run is the generator alone on the same discretized
// boundaries; the document's share is everything but the generator, and its
// ratio to the generator's own time is the figure that must stay below 1.
// The data transfer (capture and apply) and the distributed loads happen
// inside the mesh's building; they are timed apart by doing them again on
// the mesh just built, which is the same work on the same data.
//
// The real model: the tunnel in 3 stages with a material boundary across it,
// two materials by region and the opening excavated at stage 3, a liner round
// the opening and four bolts installed at stage 3, a distributed load on the
// top, restraints on the bottom and the sides, a total head on the sides by
// finite-element groundwater and a piezometric line, all made through the
// document's and the view's commands as a user makes them. The Discretize
// and Mesh command runs whole (the model's mesh removed before each run, its
// data kept for the next one, as Remove Mesh does), with 3- and 6-noded
// triangles and quadrilaterals, from 10,000 to 400,000 elements, each phase
// timed by the command's own progress (ns_el_*: nanoseconds per element),
// then the first redraw of the model window; the generator alone on the same
// boundaries is the peer. Each figure is the least of three runs (the machine
// is shared). Beside them: the longest time the progress window went
// unpainted, the heap the new mesh holds once the command is done (per
// element), and, timed apart outside the command, the pore pressures of the
// piezometric line (what the first save computes) and the mesh quality
// statistics (what Show Mesh Quality computes).
#include <benchmark/benchmark.h>

#include <malloc.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "app/interactive_mode.h"
#include "app/mesh_command_progress.h"
#include "app/quarvel_doc.h"
#include "app/tool_settings.h"
#include "app/view/quarvel_view.h"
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
#include "mesh/model/fe_mesh.h"
#include "mesh/model/material_mesh.h"
#include "model/objects/boundaries/bound_excavation.h"
#include "model/objects/boundaries/bound_external.h"
#include "model/objects/boundaries/bound_joint_mat_helper.h"
#include "model/objects/boundaries/boundary_sets.h"
#include "model/objects/boundaries/tests/boundary_fixtures.h"
#include "model/objects/groundwater/piezometric_line.h"
#include "model/objects/loads/bolt.h"
#include "model/objects/loads/traction_group.h"
#include "model/objects/loads/traction_group_placement.h"
#include "model/objects/settings/model_kinds.h"
#include "model/objects/settings/project_settings.h"
#include "plat/gdi.h"
#include "plat/image.h"
#include "plat/message_box.h"
#include "plat/registry_store.h"
#include "platform/testing/fake_window_host.h"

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
double GeneratorAlone(CQuarvelDoc& doc, int element_type = kSettingsElementT3) {
    CStageMesh alone(&doc.get_entity_manager());
    AddBoundariesToMesh(doc.get_entity_manager(), alone, true);
    CMeshGenerationOptions options;
    MeshOptionsFromSettings(kSettingsMeshUniform, element_type, options);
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

// The real model (see the top), made through the document's and the view's
// commands, meshed once so that its liner, restraints and groundwater could
// be put on the mesh, and its mesh removed again with its data kept.
class RealModel : public bench_document::NewDocument {
public:
    static constexpr int kStages = 3;
    static constexpr int kBolts = 4;
    // The stage (0-based) the opening is excavated and the supports go in.
    static constexpr int kSupportStage = 2;

    RealModel(int elements, int element_type) : NewDocument("quarvel_bench_real_model") {
        Make(elements, element_type);
    }

    ~RealModel() {
        if (view.GetDocument() == doc.get()) doc->RemoveView(&view);
        view.attach_host(nullptr);
    }

    bool Make(int elements, int element_type) {
        CProjectSettings& settings = *doc->GetSettings();
        settings.analysis().SetNumStages(kStages);
        settings.groundwater().method = CGroundwaterSettings::kFiniteElement;
        CModelData& setup = settings.model_data();
        setup.mesh_type = kSettingsMeshUniform;
        setup.element_type = element_type;
        setup.approximate_element_count = elements;
        setup.materials[0].name = "Clay";
        setup.materials[1].name = "Rock";
        GKT_EntityManager& manager = doc->get_entity_manager();
        const tunnel_model::Tunnel tunnel = tunnel_model::Moved(tunnel_model::MakeTunnel(5.0), kX0, kY0);
        EnterBoundary(manager, std::make_unique<CBound_External>(), tunnel.outer);
        EnterBoundary(manager, std::make_unique<CBound_Excavation>(), tunnel.opening);
        EnterBoundary(manager, std::make_unique<CBound_Material>(), {At(0, 45), At(100, 45)});
        auto piezo = std::make_unique<CPiezometricLineEntity>();
        SetVertices(*piezo, {At(0, 50), At(100, 50)});
        piezo->SetNumber(settings.groundwater().Allocate());
        manager.add_entity(piezo.release(), false);
        for (int i = 0; i < kBolts; ++i) {
            const double a = tunnel_model::kPi * (0.25 + 0.5 * i);
            auto bolt = std::make_unique<CSupport_Bolts>();
            const double cx = tunnel_model::kCentreX, cy = tunnel_model::kCentreY;
            SetVertices(*bolt, {At(cx + 5.5 * std::cos(a), cy + 5.5 * std::sin(a)),
                                At(cx + 9.0 * std::cos(a), cy + 9.0 * std::sin(a))});
            manager.add_entity(bolt.release(), false);
        }
        doc->GetChangeFlags().Clear();
        doc->GetChangeFlags().MarkGeometryEdited();
        doc->GetChangeFlags().piezoNumbers = 1;
        if (!doc->CommitEdit("Add boundaries")) return Fail("the boundaries were refused");
        // A uniform load on the top, as Add Uniform Load puts it on the picked segments.
        CDistributedLoad load;
        load.type = CDistributedLoad::kNormal;
        load.magnitude1 = load.magnitude2 = 100.0;
        MarkSegments(kTypeExternal, [](const DPoint& a, const DPoint& b) { return a.y == kY0 + 60 && b.y == kY0 + 60; });
        if (AddUniformLoadToMarkedSegments(load, manager, kSlotBoundariesExceptJoints, settings, nullptr) == 0)
            return Fail("the load was not placed");
        doc->GetChangeFlags().loads = 1;
        doc->CommitEdit("Add Uniform Load");
        doc->CancelOperation();

        view.attach_host(&host);
        doc->AddView(&view);
        view.OnInitialUpdate();
        view.get_mapper()->set_visible_window(kX0 - 10, kY0 - 10, kX0 + 110, kY0 + 70);

        // The piezometric line in both materials.
        for (int m = 0; m < 2; ++m)
            setup.materials[std::size_t(m)].SetStagePiezoNumber(0, PiezoNumber(manager));
        const auto region = [&](double x, double y, int material, int stage) {
            return view.ApplyRegionMaterial(material, stage, true, true, At(x, y), {}, {}, false);
        };
        // Every region starts as the first material; the opening is filled
        // until it is excavated.
        // Off the region mesh's nodes and edges.
        const double cx = tunnel_model::kCentreX + 1.1, cy = tunnel_model::kCentreY + 0.7;
        if (!region(22, 53, 2, 0)) return Fail("the upper region was not assigned");
        region(cx, cy, 1, 0);
        if (!region(cx, cy, 0, kSupportStage)) return Fail("the opening was not excavated");
        for (CEntity* e : manager.entities())
            if (e->get_type_code() == kTypeBolt) e->change_state_flag(kOpSet, kStateSelected);
        if (!doc->InstallRemoveBolts(true, kSupportStage)) return Fail("the bolts were not installed");

        CMeshCommandProgress first;
        if (!doc->DiscretizeAndMeshModel(first)) return Fail("the model was not meshed");
        // The liner round the opening, put in at stage 3.
        MarkSegments(kTypeExcavation, [](const DPoint&, const DPoint&) { return true; });
        CLinerOperation liner;
        liner.install_stage = kSupportStage;
        if (!doc->ApplyLinerOperation(0, CQuarvelDoc::kLinerAdd, liner)) return Fail("the liner was not added");
        // Fixed at the bottom, on rollers at the sides.
        CToolSettings::RestraintTool& tool = doc->GetToolSettings().restraint;
        tool.pick_mode = 0;
        tool.option = 1;
        tool.restraint = 3;
        MarkSegments(kTypeExternal, [](const DPoint& a, const DPoint& b) { return a.y == kY0 && b.y == kY0; });
        if (!doc->ApplyRestraints()) return Fail("the bottom was not restrained");
        tool.restraint = 1;
        MarkSegments(kTypeExternal, OnASide);
        if (!doc->ApplyRestraints()) return Fail("the sides were not restrained");
        // A total head at the level of the piezometric line on both sides.
        doc->mode = int(InteractiveMode::GroundwaterBySegments);
        CToolSettings::GroundwaterTool& water = doc->GetToolSettings().groundwater;
        water.type = 1;
        water.value = kY0 + 50.0;
        MarkSegments(kTypeExternal, OnASide);
        if (!doc->SetGroundwaterCondition()) return Fail("the total head was not set");
        doc->mode = 0;
        liners = doc->GetStageMesh()->GetLinerElementCount();
        RemoveMesh();
        return true;
    }

    // Remove Mesh and Discretization, as the command does it: the mesh's
    // data kept for the next one.
    void RemoveMesh() {
        doc->ResetMeshAndDiscretization(false, true);
        doc->CommitEdit("Reset mesh and discretizations");
    }

    // The model window painted with its off-screen cache made anew.
    void Redraw() {
        doc->get_entity_manager().set_draw_cache_mode(kBufferStale);
        plat::CairoDc dc(screen);
        dc.IntersectClipRect(0, 0, kScreenWidth, kScreenHeight);
        view.paint(dc);
        benchmark::ClobberMemory();
    }

    static DPoint At(double x, double y) { return {kX0 + x, kY0 + y}; }

    std::string error;
    int liners = 0;
    static constexpr int kScreenWidth = 1920, kScreenHeight = 1080;
    FakeWindowHost host{plat::Size{kScreenWidth, kScreenHeight}};
    CQuarvelView view;
    plat::Image screen{kScreenWidth, kScreenHeight};

private:
    bool Fail(const std::string& why) {
        if (error.empty()) error = why;
        return false;
    }
    static bool OnASide(const DPoint& a, const DPoint& b) {
        return (a.x == kX0 && b.x == kX0) || (a.x == kX0 + 100 && b.x == kX0 + 100);
    }
    static int PiezoNumber(GKT_EntityManager& manager) {
        for (CEntity* e : manager.entities())
            if (const auto* line = dynamic_cast<const CPiezometricLineEntity*>(e)) return line->GetNumber();
        return 0;
    }
    // Marks the segments of the boundaries of the kind whose ends pass.
    template <class Test>
    void MarkSegments(int kind, Test test) {
        doc->get_entity_manager().clear_all_vertex_marks();
        for (CEntity* e : doc->get_entity_manager().entities()) {
            auto* line = dynamic_cast<CPolyLine*>(e);
            if (!line || e->get_type_code() != kind) continue;
            const int n = line->get_vertex_count();
            for (int i = line->is_closed() ? 0 : 1; i < n; ++i)
                if (test(line->get_vertex_point(i == 0 ? n - 1 : i - 1), line->get_vertex_point(i)))
                    line->set_segment_marked(i, 1);
        }
    }
};

// Seconds per element as nanoseconds.
double NsPerElement(double seconds, double runs, int elements) {
    return elements > 0 && runs > 0 ? 1e9 * seconds / runs / double(elements) : 0.0;
}

// The bytes the heap holds now.
long long HeldBytes() {
    const struct mallinfo2 now = mallinfo2();
    return (long long)(now.uordblks + now.hblkhd);
}

// The least of the runs, so that another program's burst on the machine
// does not count.
struct Least {
    double seconds = 0;
    bool any = false;
    void Take(double s) {
        seconds = any ? std::min(seconds, s) : s;
        any = true;
    }
};

void BM_RealModel(benchmark::State& state) {
    KeptMessages said;
    const int element_type = int(state.range(0));
    RealModel model(int(state.range(1)), element_type);
    if (!model.error.empty()) {
        state.SkipWithError((model.error + (said.last.empty() ? "" : ": " + said.last)).c_str());
        return;
    }
    CQuarvelDoc& doc = *model.doc;
    std::array<Least, kMeshCommandPhaseCount> phases{};
    Least command, redraw, generator, pore_pressures, quality;
    double unpainted = 0;
    int elements = 0;
    long long held_bytes = 0;
    for (auto _ : state) {
        CMeshCommandProgress progress;
        const long long held_before = HeldBytes();
        const Clock::time_point t0 = Clock::now();
        const bool meshed = doc.DiscretizeAndMeshModel(progress);
        const double step_command = Seconds(t0);
        held_bytes = std::max(held_bytes, HeldBytes() - held_before);
        const Clock::time_point t1 = Clock::now();
        model.Redraw();
        const double step_redraw = Seconds(t1);
        state.SetIterationTime(step_command + step_redraw);
        if (!meshed) {
            state.SkipWithError(("the real model was not meshed: " + said.last).c_str());
            break;
        }
        CStageMesh& mesh = *doc.GetStageMesh();
        const DPoint corner = RealModel::At(50, 0);
        if (mesh.GetLinerElementCount() != model.liners ||
            mesh.GetRestraintType(mesh.FindNodeAt(corner.x, corner.y, kFirstMeshNode, -1.0)) != 3) {
            state.SkipWithError("the liner or the restraints were not carried over");
            break;
        }
        elements = mesh.GetElementCount();
        command.Take(step_command);
        redraw.Take(step_redraw);
        for (int p = 0; p < kMeshCommandPhaseCount; ++p) phases[std::size_t(p)].Take(progress.Seconds(MeshCommandPhase(p)));
        unpainted = std::max(unpainted, progress.LongestUnpaintedSeconds());

        // Beside the command: the pore pressures of the piezometric line and
        // the quality statistics, on the mesh just made.
        CGroundwaterSettings& water = doc.GetSettings()->groundwater();
        water.method = CGroundwaterSettings::kPiezometricLines;
        std::string why;
        const Clock::time_point t2 = Clock::now();
        const bool computed = doc.ComputePorePressures(false, why);
        pore_pressures.Take(Seconds(t2));
        water.method = CGroundwaterSettings::kFiniteElement;
        if (!computed) {
            state.SkipWithError(("no pore pressures: " + why).c_str());
            break;
        }
        CMeshQualityStatistics statistics;
        const Clock::time_point t3 = Clock::now();
        doc.GetStageMesh()->ComputeQualityStatistics(&statistics);
        quality.Take(Seconds(t3));

        generator.Take(GeneratorAlone(doc, element_type));
        model.RemoveMesh();
    }
    if (!generator.any || generator.seconds <= 0) return;
    const auto per_element = [&](const Least& l) { return NsPerElement(l.seconds, 1, elements); };
    state.counters["elements"] = elements;
    state.counters["liners"] = model.liners;
    for (int p = 0; p < kMeshCommandPhaseCount; ++p)
        state.counters[std::string("ns_el_") + CMeshCommandProgress::PhaseName(MeshCommandPhase(p))] =
            per_element(phases[std::size_t(p)]);
    Least whole;
    whole.Take(command.seconds + redraw.seconds);
    state.counters["ns_el_redraw"] = per_element(redraw);
    state.counters["ns_el_whole"] = per_element(whole);
    state.counters["ns_el_generator_alone"] = per_element(generator);
    state.counters["ns_el_pore_pressures"] = per_element(pore_pressures);
    state.counters["ns_el_quality"] = per_element(quality);
    state.counters["ms_whole"] = 1e3 * whole.seconds;
    state.counters["ms_longest_unpainted"] = 1e3 * unpainted;
    state.counters["held_bytes_per_element"] = double(held_bytes) / double(std::max(elements, 1));
    state.counters["document_to_generator"] = (whole.seconds - generator.seconds) / generator.seconds;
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
// The real model by element type (3-noded triangles, 6-noded triangles,
// 4-noded quadrilaterals) and size; three runs each, the least of them kept.
BENCHMARK(BM_RealModel)
    ->ArgsProduct({{kSettingsElementT3, kSettingsElementT6, kSettingsElementQ4}, {10000, 25000, 100000, 400000}})
    ->ArgNames({"element_type", "elements"})
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
