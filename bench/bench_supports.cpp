// Supports on a meshed model at real-world coordinates: a grid of 25 x 25
// excavations of 16 vertices inside an external box, a node at every
// excavation vertex, and a joint across the box's left margin from its
// bottom side to its top, whose ends on the box are coincident node pairs;
// the set-up's 100,000 elements give a uniform mesh of about 258,000.
//
// Nodal forces on the 10,000 excavation vertex nodes: normal to the
// boundary, so each node's segment is looked up among the 10,000 segments.
// The peers in the same run are the node selection from the same vertices
// alone and the same assignment with a fixed direction on any node (no
// segment looked up). Restraints: every segment of the external boundary
// restrained in X and Y in one step, the joint's copies with their
// originals. Each timed step includes the commit with its undo snapshot and
// must stay within a second.
//
// A bolt pattern of 10,001 bolts, one a metre along the 10 km floor of a
// meshed model at real-world coordinates, through the model view's Add Bolt
// Pattern with its dialog answered by a stand-in: the preview of the whole
// stretch on one mouse move, and the whole road (the command, the start
// vertex picked, the move, the click that places the bolts and commits them
// with their elements looked up and the undo snapshot). The peers in the
// same run are the preview of a tenth of the stretch, and the commit of
// the same bolts put into the model directly, without the tool. The road
// must stay within a second. The bolts at the floor's two corners lie on
// the sides and are taken out by the validation.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "app/dialog_providers.h"
#include "app/interactive_mode.h"
#include "app/product_app.h"
#include "app/product_resources.h"
#include "app/quarvel_doc.h"
#include "app/view/quarvel_view.h"
#include "bench/boundary_grid_document.h"
#include "bench/new_document.h"
#include "framework/cad/drawing/entity_manager.h"
#include "framework/cad/interaction/event.h"
#include "framework/entities/mark_pool.h"
#include "framework/entities/view_mapper.h"
#include "model/meshes/stage_mesh.h"
#include "model/objects/boundaries/bound_external.h"
#include "model/objects/boundaries/bound_joint.h"
#include "model/objects/boundaries/tests/boundary_fixtures.h"
#include "model/objects/loads/bolt.h"
#include "model/objects/loads/bolt_pattern.h"
#include "model/objects/settings/distributed_load.h"
#include "model/objects/settings/model_kinds.h"
#include "plat/command.h"
#include "plat/message_box.h"
#include "platform/testing/fake_window_host.h"

namespace {

constexpr int kColumns = 25, kRows = 25, kVertices = 16;

struct MeshedGrid : bench_document::BoundaryGridDocument {
    MeshedGrid() : BoundaryGridDocument(kColumns, kRows, kVertices, "quarvel_bench_supports") {
        // A message would stop the run: the last one becomes the error.
        plat::set_message_box_handler([this](const std::string& text, const std::string&, unsigned flags) {
            error = text;
            return plat::default_message_box_answer(flags);
        });
        const double top = bench_document::kGridY0 + kRows * bench_document::kPitch + 10;
        const double x = bench_document::kGridX0 - 5;
        // Open ends: the joint's end nodes on the box are doubled too.
        Add<CBound_Joint>(doc->get_entity_manager(), {{x, bench_document::kGridY0 - 10}, {x, top}})
            ->SetEndCondition(kEndsOpen);
        CModelData& setup = doc->GetSettings()->model_data();
        setup.mesh_type = kSettingsMeshUniform;
        setup.approximate_element_count = 100000;
        doc->GetChangeFlags().Clear();
        doc->GetChangeFlags().MarkGeometryEdited();
        if (!doc->CommitEdit("Add boundaries") || !doc->Discretize() || !doc->CreateMesh()) {
            if (error.empty()) error = "the grid could not be meshed";
            return;
        }
        doc->GetChangeFlags().Clear();
        doc->CommitEdit("Mesh");
        doc->GetToolSettings().nodal_force.load.magnitude1 = 10.0;
    }

    // Every excavation vertex selected, and their nodes in the mesh's selection.
    void SelectVertexNodes() {
        for (CBound_Excavation* e : excavations)
            for (int i = 0; i < e->get_vertex_count(); ++i) e->set_vertex_flags(i, 1, 0);
        doc->SelectMeshNodesFromBoundaries();
    }

    // Every segment of the external boundary marked, as a window round the
    // model marks them.
    void MarkExternalSegments() {
        for (CEntity* e : doc->get_entity_manager().entities())
            if (e->get_type_code() == kTypeExternal)
                if (auto* line = dynamic_cast<CPolyLine*>(e))
                    for (int i = 0; i < line->get_vertex_count(); ++i) line->set_segment_marked(i, 1);
    }

    std::string error;
};

MeshedGrid* Ready(benchmark::State& state) {
    static MeshedGrid model;
    if (!model.error.empty()) {
        state.SkipWithError(model.error.c_str());
        return nullptr;
    }
    state.counters["elements"] = double(model.doc->GetStageMesh()->GetElementCount());
    return &model;
}

void BM_SelectVertexNodes(benchmark::State& state) {
    MeshedGrid* model = Ready(state);
    if (!model) return;
    for (auto _ : state) {
        model->SelectVertexNodes();
        benchmark::DoNotOptimize(model->doc->GetStageMesh()->GetSelectedNodes().data());
    }
    state.counters["nodes"] = double(model->doc->GetStageMesh()->GetSelectedNodes().size());
}
BENCHMARK(BM_SelectVertexNodes)->Unit(benchmark::kMillisecond);

// The forces with the tool's pick option and direction, the nodes selected
// anew (untimed) before each step.
void AddForces(benchmark::State& state, int pick, int direction) {
    MeshedGrid* model = Ready(state);
    if (!model) return;
    CToolSettings::NodalForceTool& tool = model->doc->GetToolSettings().nodal_force;
    tool.pick = pick;
    tool.load.type = direction;
    double nodes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        model->SelectVertexNodes();
        nodes = double(model->doc->GetStageMesh()->GetSelectedNodes().size());
        state.ResumeTiming();
        if (!model->doc->ApplyNodalForces(false)) {
            state.SkipWithError("no force was added");
            return;
        }
    }
    state.counters["nodes"] = nodes;
}

// Normal to the boundary: each node's segment looked up.
void BM_AddNormalForcesToBoundaryNodes(benchmark::State& state) { AddForces(state, 0, CDistributedLoad::kNormal); }
BENCHMARK(BM_AddNormalForcesToBoundaryNodes)->Iterations(3)->Unit(benchmark::kMillisecond);

// The peer: vertical forces on any node, no segment looked up.
void BM_AddVerticalForcesToAnyNodes(benchmark::State& state) { AddForces(state, 1, CDistributedLoad::kVertical); }
BENCHMARK(BM_AddVerticalForcesToAnyNodes)->Iterations(3)->Unit(benchmark::kMillisecond);

// Restrained in X and Y along every external segment, the marks set anew
// (untimed) before each step.
void BM_RestrainExternalSegments(benchmark::State& state) {
    MeshedGrid* model = Ready(state);
    if (!model) return;
    CToolSettings::RestraintTool& tool = model->doc->GetToolSettings().restraint;
    tool.pick_mode = 0;
    tool.option = 1;
    tool.restraint = kRestraintXY;
    for (auto _ : state) {
        state.PauseTiming();
        model->MarkExternalSegments();
        state.ResumeTiming();
        if (!model->doc->ApplyRestraints()) {
            state.SkipWithError("nothing was restrained");
            return;
        }
    }
    const CStageMesh& mesh = *model->doc->GetStageMesh();
    int restrained = 0, copies = 0;
    std::vector<int> group;
    for (int n = kFirstMeshNode; n < mesh.GetNodeCount(); ++n) {
        double dx = 0, dy = 0;
        if (mesh.GetNodeRestraint(n, dx, dy) != kRestraintXY) continue;
        ++restrained;
        copies += mesh.GetCoincidentGroup(n, group, false) > 0;
    }
    state.counters["restrained"] = restrained;
    state.counters["in coincident groups"] = copies;
}
BENCHMARK(BM_RestrainExternalSegments)->Iterations(3)->Unit(benchmark::kMillisecond);

// The 10 km by 40 m model, meshed, shown whole in a full-HD view whose
// program has the pattern's dialog answered: normal to the boundary, 2 m
// long, at the spacing asked for.
constexpr double kFloor = 10000.0, kHeight = 40.0;

struct LongFloor : bench_document::NewDocument {
    LongFloor() : NewDocument("quarvel_bench_bolt_pattern"), app(&store), view(&app) {
        plat::set_message_box_handler([this](const std::string& text, const std::string&, unsigned flags) {
            error = text;
            return plat::default_message_box_answer(flags);
        });
        GKT_EntityManager& manager = doc->get_entity_manager();
        EnterBoundary(manager, std::make_unique<CBound_External>(),
                      {at(0, 0), at(kFloor, 0), at(kFloor, kHeight), at(0, kHeight)});
        CModelData& setup = doc->GetSettings()->model_data();
        setup.mesh_type = kSettingsMeshUniform;
        setup.approximate_element_count = 20000;
        doc->GetChangeFlags().Clear();
        doc->GetChangeFlags().MarkGeometryEdited();
        if (!doc->CommitEdit("Add boundary") || !doc->Discretize() || !doc->CreateMesh()) {
            if (error.empty()) error = "the floor could not be meshed";
            return;
        }
        doc->GetChangeFlags().Clear();
        doc->CommitEdit("Mesh");
        app.dialogs().properties.add_bolt_pattern = [this](CPropertyDialogs::BoltPattern& dialog) {
            dialog.params.kind = CBoltPatternParams::kNormal;
            dialog.params.length = 2.0;
            dialog.params.spacing = spacing;
            return true;
        };
        view.attach_host(&host);
        doc->AddView(&view);
        view.OnInitialUpdate();
        view.get_mapper()->zoom_to_window(at(-100, 0).x, at(0, 600).y, at(kFloor + 100, 0).x, at(0, -600).y, &view,
                                          nullptr, true);
    }
    ~LongFloor() {
        doc->RemoveView(&view);
        view.attach_host(nullptr);
    }
    static DPoint at(double x, double y) { return {bench_document::kGridX0 + x, bench_document::kGridY0 + y}; }

    void send(int code, const DPoint& world, unsigned flags) {
        const plat::Point p = view.get_mapper()->world_to_device(world);
        GKT_Event event(&view, view.get_mapper(), code, flags, p.x, p.y);
        view.DispatchModeEvent(event);
    }
    // The command, and the floor's left corner picked as the start.
    bool start_pattern() {
        plat::execute_command(view, QV_CMD_ADD_BOLT_PATTERN);
        send(401, at(0, 0), plat::MK_LBUTTON);
        send(402, at(0, 0), 0);
        return doc->mode == int(InteractiveMode::AddBoltPattern) && doc->mode_state == 9;
    }
    // Out of the mode, which ends by the main frame's reset in the program.
    void end_pattern() {
        doc->GetBoltPattern()->Cancel();
        doc->RestoreBoundarySnapshot();
        doc->mode = doc->mode_state = 0;
        doc->GetChangeFlags().Clear();
    }
    // The bolts placed by the last iteration taken out again.
    void remove_bolts() {
        GKT_EntityManager& manager = doc->get_entity_manager();
        CEntityMark doomed;
        for (CEntity* e : manager.entities())
            if (e->get_type_code() == kTypeBolt) e->change_state_flag(kOpSet, doomed.get_id());
        manager.delete_marked(doomed.get_id(), false);
    }
    int bolts() const {
        int n = 0;
        for (const CEntity* e : doc->get_entity_manager().entities()) n += e->get_type_code() == kTypeBolt ? 1 : 0;
        return n;
    }

    CQuarvelApp app;
    FakeWindowHost host{plat::Size{1920, 1080}};
    CQuarvelView view;
    double spacing = 1.0;
    std::string error;
};

LongFloor* ReadyFloor(benchmark::State& state) {
    static LongFloor model;
    if (!model.error.empty()) {
        state.SkipWithError(model.error.c_str());
        return nullptr;
    }
    state.counters["elements"] = double(model.doc->GetStageMesh()->GetElementCount());
    return &model;
}

// One mouse move at the far end of a stretch of the given length: the
// preview of all its bolts.
void PreviewStretch(benchmark::State& state, double length) {
    LongFloor* model = ReadyFloor(state);
    if (!model || !model->start_pattern()) {
        if (model) state.SkipWithError("the pattern did not start");
        return;
    }
    // The tracker first follows the floor from its start.
    model->send(405, LongFloor::at(std::min(length, 100.0), 1.0), 0);
    std::size_t preview = 0;
    bool near_end = false;
    for (auto _ : state) {
        near_end = !near_end;
        model->send(405, LongFloor::at(length - (near_end ? 0.0 : 0.5), 1.0), 0);
        preview = model->doc->GetBoltPattern()->GetPreview().size();
    }
    model->end_pattern();
    state.counters["bolts"] = double(preview);
}
void BM_BoltPatternPreviewOf10000(benchmark::State& state) { PreviewStretch(state, kFloor); }
BENCHMARK(BM_BoltPatternPreviewOf10000)->Unit(benchmark::kMillisecond);
// Peer: a tenth of the stretch.
void BM_BoltPatternPreviewOf1000(benchmark::State& state) { PreviewStretch(state, kFloor / 10); }
BENCHMARK(BM_BoltPatternPreviewOf1000)->Unit(benchmark::kMillisecond);

// The whole road of the user: command, start, move, click.
void BM_BoltPatternPlaceAndCommit(benchmark::State& state) {
    LongFloor* model = ReadyFloor(state);
    if (!model) return;
    int placed = 0;
    for (auto _ : state) {
        state.PauseTiming();
        model->remove_bolts();
        state.ResumeTiming();
        if (!model->start_pattern()) {
            state.SkipWithError("the pattern did not start");
            return;
        }
        model->send(405, LongFloor::at(100, 1.0), 0);
        model->send(405, LongFloor::at(kFloor, 1.0), 0);
        model->send(401, LongFloor::at(kFloor, 1.0), plat::MK_LBUTTON);
        placed = model->bolts();
        state.PauseTiming();
        model->end_pattern();
        state.ResumeTiming();
        // The bolts at the floor's corners lie on the sides, and validation takes them out.
        if (placed < 9999) {
            state.SkipWithError("the bolts were not placed");
            return;
        }
    }
    state.counters["bolts"] = double(placed);
}
BENCHMARK(BM_BoltPatternPlaceAndCommit)->Iterations(3)->Unit(benchmark::kMillisecond);

// Peer: the same bolts put into the model and committed, without the tool.
void BM_BoltsCommittedWithoutTheTool(benchmark::State& state) {
    LongFloor* model = ReadyFloor(state);
    if (!model) return;
    int placed = 0;
    for (auto _ : state) {
        state.PauseTiming();
        model->remove_bolts();
        state.ResumeTiming();
        GKT_EntityManager& manager = model->doc->get_entity_manager();
        for (int i = 0; i <= int(kFloor); ++i) {
            auto bolt = std::make_unique<CSupport_Bolts>();
            bolt->SetRemoveStage(1);
            bolt->set_vertex_list({LongFloor::at(i, 0), LongFloor::at(i, 2)});
            manager.add_entity(bolt.release(), false);
        }
        model->doc->GetChangeFlags().validate = 1;
        model->doc->CommitEdit("Add bolts");
        placed = model->bolts();
    }
    state.counters["bolts"] = double(placed);
}
BENCHMARK(BM_BoltsCommittedWithoutTheTool)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
