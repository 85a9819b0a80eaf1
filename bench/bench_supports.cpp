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
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "app/quarvel_doc.h"
#include "bench/boundary_grid_document.h"
#include "framework/cad/drawing/entity_manager.h"
#include "mesh/model/stage_mesh.h"
#include "model/objects/boundaries/bound_joint.h"
#include "model/objects/settings/distributed_load.h"
#include "model/objects/settings/model_kinds.h"
#include "plat/message_box.h"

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

}  // namespace
